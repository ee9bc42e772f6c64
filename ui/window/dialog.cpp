/*
 * TDialog sets up a modal or modeless dialog and runs it. New and Define fill its fields, and
 * ApplyLook picks its colours from the look. Activate picks a parent and chooses a template: a
 * named resource first, then a cResData script, then one built from the controls by cToChar. The
 * dialog procedure attaches the handle on WM_INITDIALOG and routes every message to HandleEvent.
 * HandleEvent calls Initiate for layout, font, placement and the init block, and Command routes
 * clicks after validating the control that had the focus. Per-context slots hold the nesting
 * count, the live modeless dialogs and the flat look's hollow brush.
 */
#include "ui/window/dialog.h"

#include <malloc.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/os/cp1252.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/window/message_boxes.h"

namespace xb::ui {
namespace {

// Counts dialogs whose Activate is running in this context; Activate raises it on entry and its
// Leave guard lowers it on every return path.
struct NestingHeld {
  int value = 0;
};
constinit ContextSlot<NestingHeld> kNestingSlot("dialog nesting");
int& Nesting() { return CurrentContext().Get(kNestingSlot).value; }

constexpr uint32_t kKitSelect = 2053;

// The error's operation names the dialog's resource when it has one, otherwise its caption.
void RaiseCannotCreate(const TDialog& dialog) {
  Error error;
  error.subsystem = kGuiSubsystem;
  error.subcode = 3;
  error.severity = kSevCatastrophic;
  error.description = "Cannot create Dialog Box";
  error.operation = dialog.cResName ? "\r\nResource: " + dialog.cResName->ToString()
                                    : "\r\nTitle: " + dialog.cCaption;
  RaiseError(error);
}

// A null owner counts as dialog-like, so KeyChar ends an ownerless dialog on Esc just as one owned
// by a dialog, MDI child or MDI frame.
bool IsDialogLikeOwner(const TWindow* owner) {
  if (owner == nullptr) return true;
  const ClassInfo& cls = owner->Class();
  return cls.IsKindOf("TDIALOG") || cls.IsKindOf("TMDICHILD") || cls.IsKindOf("TMDIFRAME");
}

}  // namespace

int TDialog::NestingCount() { return Nesting(); }

std::shared_ptr<TDialog> TDialog::New(const Options& o) {
  auto dialog = std::make_shared<TDialog>();
  dialog->Setup(o);
  return dialog;
}

// A nonzero width or height switches to pixels and stores them as bottom and right, not as sizes
// added to top and left: width 300, height 200 gives nRight 300 and nBottom 200 whatever top and
// left are.
void TDialog::Setup(const Options& o) {
  TDialog* dialog = this;
  int top = o.top, left = o.left, bottom = o.bottom, right = o.right;
  bool pixel = o.pixel;
  if (o.width != 0 || o.height != 0) {
    pixel = true;
    bottom = o.height;
    right = o.width;
  }
  dialog->cResName = o.resource;
  dialog->cCaption = o.title;
  dialog->nStyle = o.style != 0 ? o.style
                                : gui::DS_MODALFRAME | gui::WS_POPUP | gui::WS_CAPTION |
                                      gui::WS_SYSMENU;
  dialog->oWnd = o.owner;
  dialog->oFont = o.font;
  dialog->nHelpId = o.help_id;
  dialog->lModify = true;
  dialog->lVisible = false;
  dialog->nResult = 0;
  dialog->nLastKey = 0;
  dialog->oIcon = o.icon;
  dialog->cBmpFondo = o.bmp_fondo;
  dialog->lVbx = o.vbx;
  // Without a pane colour the classic look gets the system button-face colour.
  ApplyLook(o.clr_text, o.clr_pane.value_or(gui::GetSysColor(gui::kColorBtnFace)), o.brush);
  if (!pixel) {
    // Rows and columns become pixels by truncation: top 2 gives 30 (2 x 15.1 = 30.2) and right 40
    // gives 316.
    top = static_cast<int>(top * 15.1);
    bottom = static_cast<int>(bottom * 15.1);
    left = static_cast<int>(left * 7.9);
    right = static_cast<int>(right * 7.9);
  }
  dialog->nTop = top, dialog->nLeft = left, dialog->nBottom = bottom, dialog->nRight = right;
  FinishSetup();
}

// Sets lClassic first, since CtlColor and Initiate branch on it later. The requested brush is kept
// in oBrushGiven in either look; only the classic look makes it the painting brush.
void TDialog::ApplyLook(gui::ColorRef text, gui::ColorRef pane, gui::BrushPtr brush) {
  lClassic = ClassicLook();
  // The flat look paints every dialog in its own colour, whatever background was asked for.
  if (!lClassic) {
    SetColor(text, kFlatDialogColor);
  } else {
    SetColor(text, pane);
    if (brush != nullptr) oBrush = brush;
  }
  oBrushGiven = std::move(brush);
}

// Shared tail of Setup and SetupDefine; the registered script message id it stores is what
// HandleEvent compares against, and a zero id never matches.
void TDialog::FinishSetup() {
  // There is no VBX support to start: the request gets the kit's notice.
  if (lVbx) MSGALERT(Value::Text("VBX support not available"));
  Register("TDialog");
  SETWNDDEFAULT(this);
  nMsgScript = gui::RegisterWindowMessage(kScriptMessageName);
}

std::shared_ptr<TDialog> TDialog::Define(const DefineOptions& o) {
  auto dialog = std::make_shared<TDialog>();
  dialog->SetupDefine(o);
  return dialog;
}

// Unlike Setup, the coordinates are stored as given, with no row/column scaling, and owner, font,
// icon, help id and resource are left as they were.
void TDialog::SetupDefine(const DefineOptions& o) {
  cCaption = o.title;
  nStyle = o.style != 0 ? o.style
                        : gui::DS_MODALFRAME | gui::WS_POPUP | gui::WS_CAPTION | gui::WS_SYSMENU;
  lModify = true;
  lVisible = false;
  nResult = 0;
  nLastKey = 0;
  cBmpFondo = o.bmp_fondo;
  lVbx = o.vbx;
  ApplyLook(o.clr_text, o.clr_pane, o.brush);
  nTop = o.top, nLeft = o.left, nBottom = o.bottom, nRight = o.right;
  FinishSetup();
}

namespace {

// Non-numbers take the fallback; numbers are truncated toward zero, so 2.9 gives 2.
int IntArg(const Value& v, int fallback) {
  return v.IsNumber() ? static_cast<int>(v.num()) : fallback;
}

// TDIALOG():New(nTop, nLeft, nBottom, nRight, cTitle, cResName, hResources, lVbx, nStyle,
// nClrText, nClrBack, oBrush, oWnd, lPixel, oIcon, oFont, nHelpId, nWidth, nHeight).
Value NewByName(Object& self, Args args) {
  TDialog::Options o;
  o.top = IntArg(args[0], 0);
  o.left = IntArg(args[1], 0);
  o.bottom = IntArg(args[2], 10);
  o.right = IntArg(args[3], 40);
  if (args[4].IsText()) o.title = args[4].text();
  // An empty name means no resource; a number names the template by id.
  if (args[5].IsText() && !args[5].text().empty()) o.resource = gui::ResourceName(args[5].text());
  if (args[5].IsNumber()) o.resource = gui::ResourceName(IntArg(args[5], 0));
  o.style = static_cast<uint32_t>(IntArg(args[8], 0));
  o.clr_text = static_cast<gui::ColorRef>(IntArg(args[9], 0));
  if (args[10].IsNumber()) o.clr_pane = static_cast<gui::ColorRef>(IntArg(args[10], 0));
  if (args[12].IsObject()) o.owner = dynamic_cast<TWindow*>(args[12].object().get());
  o.pixel = args[13].AsLogical(false);
  if (args[15].IsObject()) o.font = std::dynamic_pointer_cast<kit::TFont>(args[15].object());
  o.help_id = IntArg(args[16], 0);
  o.width = IntArg(args[17], 0);
  o.height = IntArg(args[18], 0);
  static_cast<TDialog&>(self).Setup(o);
  return Value::FromObject(self.shared_from_this());
}

// :Activate(bLClicked, bMoved, bPainted, lCentered, bValid, lModal, bInit, bRClicked, bWhen).
Value ActivateByName(Object& self, Args args) {
  auto& dialog = static_cast<TDialog&>(self);
  TDialog::ActivateOptions o;
  o.centered = args[3].AsLogical(false);
  o.valid = LogicalCallback(args[4]);
  o.modal = args[5].AsLogical(true);
  if (args[6].IsBlock()) {
    const Value block = args[6];
    // A block result that is not logical counts as success, so only an explicit false makes
    // Initiate fail.
    o.init = [block](TDialog& d) {
      const Value r = EvalValue(block, {Value::FromObject(d.shared_from_this())});
      return !r.IsLogical() || r.logical();
    };
  }
  // bWhen is stored on the dialog, so a later Activate without one reuses the earlier block.
  if (!args[8].IsNil()) dialog.bWhen = args[8];
  o.when = LogicalCallback(dialog.bWhen);
  o.l_clicked = args[0];
  o.moved = args[1];
  if (args[2].IsBlock()) {
    const Value block = args[2];
    auto* d = &dialog;
    o.painted = [block, d](gui::Dc&, const gui::PaintStruct&) -> gui::LResult {
      // The painted block gets two nils and then the dialog.
      EvalValue(block, {Value(), Value(), Value::FromObject(d->shared_from_this())});
      return 0;
    };
  }
  o.r_clicked = args[7];
  dialog.Activate(o);
  return {};
}

// :Define(nTop, nLeft, nBottom, nRight, cTitle, nStyle, lVbx, nClrText, nClrBack, oBrush,
// cBmpFondo).
Value DefineByName(Object& self, Args args) {
  TDialog::DefineOptions o;
  o.top = IntArg(args[0], 0);
  o.left = IntArg(args[1], 0);
  o.bottom = IntArg(args[2], 0);
  o.right = IntArg(args[3], 0);
  if (args[4].IsText()) o.title = args[4].text();
  o.style = static_cast<uint32_t>(IntArg(args[5], 0));
  o.vbx = args[6].AsLogical(false);
  o.clr_text = static_cast<gui::ColorRef>(IntArg(args[7], 0));
  o.clr_pane = static_cast<gui::ColorRef>(IntArg(args[8], 12632256));
  if (args[10].IsText()) o.bmp_fondo = args[10].text();
  static_cast<TDialog&>(self).SetupDefine(o);
  return Value::FromObject(self.shared_from_this());
}

}  // namespace

const ClassInfo& TDialog::DialogClass() {
  // Built once on first use; the getters and setters bridge optional and callable members to
  // script values.
  static const ClassInfo info = [] {
    ClassInfo c =
      ClassInfo("TDIALOG", &TWindow::WindowClass())
          .Bind<&TDialog::lCentered>("lCentered")
          .Bind<&TDialog::lModal>("lModal")
          .Bind<&TDialog::lModify>("lModify")
          .Bind<&TDialog::lValidEsc>("lValidEsc")
          .Data("lHelpIcon",
                [](Object& self) {
                  const auto& v = static_cast<TDialog&>(self).lHelpIcon;
                  // An unset lHelpIcon reads as nil, distinct from false.
                  return v ? Value::Logical(*v) : Value();
                },
                [](Object& self, const Value& v) {
                  static_cast<TDialog&>(self).lHelpIcon =
                      v.IsLogical() ? std::optional<bool>(v.logical()) : std::nullopt;
                })
          .Data("cResName",
                [](Object& self) {
                  const auto& name = static_cast<TDialog&>(self).cResName;
                  if (!name) return Value();
                  return name->is_number() ? Value::Int(name->id) : Value::Text(name->name);
                })
          .Data(
              "bStart", [](Object&) { return Value(); },
              [](Object& self, const Value& block) {
                auto& dialog = static_cast<TDialog&>(self);
                if (!block.IsBlock()) {
                  dialog.bStart = nullptr;
                  return;
                }
                dialog.bStart = [block] { EvalValue(block); };
              })
          .Data("cResData",
                [](Object& self) {
                  const auto& dialog = static_cast<TDialog&>(self);
                  return dialog.cResData ? Value::Text(dialog.cResDataText) : Value();
                },
                [](Object& self, const Value& v) {
                  auto& dialog = static_cast<TDialog&>(self);
                  if (v.IsText()) {
                    // SetResData stores the text even when it fails to parse, so cResData then
                    // reads back the script while Activate has no parsed template from it.
                    dialog.SetResData(v.text());
                  } else {
                    dialog.cResData.reset();
                    dialog.cResDataText.clear();
                  }
                })
          .Bind<&TDialog::cBmpFondo>("cBmpFondo")
          .Bind<&TDialog::cMsgInfo>("cMsgInfo")
          .Bind<&TDialog::lBmpFondo>("lBmpFondo")
          .Bind<&TDialog::nLastID>("nLastID")
          .Method("New", NewByName)
          .Method("Define", DefineByName)
          .Method("End",
                  [](Object& self, Args args) -> Value {
                    // Without a number the dialog ends with IDCANCEL.
                    return Value::Logical(static_cast<TDialog&>(self).End(
                        IntArg(args[0], gui::IDCANCEL)));
                  })
          .Method("Activate", ActivateByName)
          .Method("GetItem",
                  [](Object& self, Args args) -> Value {
                    return Value::Int(static_cast<TDialog&>(self).GetItem(IntArg(args[0], 0)));
                  })
          .Method("GetHotPos",
                  [](Object& self, Args args) -> Value {
                    return Value::Int(static_cast<TDialog&>(self).GetHotPos(
                        IntArg(args[0], 0), static_cast<gui::Hwnd>(IntArg(args[1], 0))));
                  })
          .Method("AdjTop",
                  [](Object& self, Args) -> Value {
                    static_cast<TDialog&>(self).AdjTop();
                    return {};
                  })
          .Method("ChangeFocus",
                  [](Object& self, Args) -> Value {
                    static_cast<TDialog&>(self).ChangeFocus();
                    return {};
                  })
          .Method("SetControl",
                  [](Object& self, Args args) -> Value {
                    // A non-object argument leaves the client control unchanged.
                    if (args[0].IsObject()) {
                      static_cast<TDialog&>(self).SetControl(
                          std::dynamic_pointer_cast<TControl>(args[0].object()));
                    }
                    return {};
                  })
          .Method("Help95", [](Object& self, Args) -> Value {
            static_cast<TDialog&>(self).Help95();
            return {};
          });
    AddNamedDialogMethods(c);
    return c;
  }();
  return info;
}

const ClassInfo& TDialog::Class() const { return DialogClass(); }

namespace {

// The kit's table of modeless dialogs with controls.
struct ModelessHeld {
  std::vector<gui::Hwnd> dialogs;
};
constinit ContextSlot<ModelessHeld> kModelessSlot("modeless dialogs");
// Drops handles that are no longer windows on every access, so the count Activate checks reflects
// only dialogs still open.
std::vector<gui::Hwnd>& Modeless() {
  auto& list = CurrentContext().Get(kModelessSlot).dialogs;
  std::erase_if(list, [](gui::Hwnd h) { return !gui::IsWindow(h); });
  return list;
}

constexpr const char* kTooManyModeless = "Not possible to create more non-modal Dialogs";

// The flat look's shared hollow brush and the (never loaded) background picture.
struct FondoHeld {
  gui::BrushPtr hollow;
  gui::BitmapPtr picture;
};
constinit ContextSlot<FondoHeld> kFondoSlot("dialog background");
FondoHeld& Fondo() { return CurrentContext().Get(kFondoSlot); }

}  // namespace

// Fetches the stock null brush once; GETTRANSP gives null until the first flat-look dialog has
// been initiated.
void GETFONDO(TDialog&) {
  if (Fondo().hollow == nullptr) Fondo().hollow = gui::GetStockBrush(gui::kNullBrush);
}
gui::BrushPtr GETTRANSP() { return Fondo().hollow; }
// Clearing both makes the next GETFONDO fetch the brush again.
void RELEASEFONDO() {
  Fondo().picture = nullptr;
  Fondo().hollow = nullptr;
}
void XRESALLFREE() { RELEASEFONDO(); }

// Only for a dialog built from its own coordinates: left 20, right 316, top 30, bottom 151 plans
// 296 x 121; a resource dialog or an empty or inverted rectangle gives nothing.
std::optional<gui::Size> TDialog::OwnerPlannedClientSize() const {
  if (cResName.has_value() || nRight <= nLeft || nBottom <= nTop) return std::nullopt;
  return gui::Size{nRight - nLeft, nBottom - nTop};
}

gui::DialogTemplate TDialog::cToChar(gui::Hwnd parent) const {
  gui::DialogTemplate tpl;
  // Pixel coordinates relative to the parent's window rectangle become dialog units (x * 4 / base
  // width, y * 8 / base height): with base units 8 x 16 and the parent at 0,0, nLeft 80 gives 40
  // and nTop 32 gives 16. Base units are clamped to 1 so the division cannot be by zero.
  const gui::Size base = gui::GetDialogBaseUnits();
  const gui::Rect pr = parent != 0 ? gui::GetWindowRect(parent) : gui::Rect{};
  const int bx = std::max(1, base.cx), by = std::max(1, base.cy);
  tpl.rect = {(nLeft - pr.left) * 4 / bx, (nTop - pr.top) * 8 / by,
              (nRight - pr.left) * 4 / bx, (nBottom - pr.top) * 8 / by};
  tpl.caption = cCaption;
  // The caption is padded with a space to an even length.
  if (tpl.caption.size() % 2 != 0) tpl.caption += ' ';
  // The visible bit is cleared so the window shows only after Initiate has placed it.
  tpl.style = nStyle & ~gui::WS_VISIBLE;
  for (const auto& control : aControls) {
    // A control without a place of its own (bound by id, ReDefine) is not laid out here.
    if (control == nullptr || control->nRight <= control->nLeft || control->nBottom <= control->nTop) {
      continue;
    }
    gui::DialogItem item = control->cToChar("", base);
    tpl.items.push_back(std::move(item));
  }
  return tpl;
}

void TDialog::Activate(const ActivateOptions& o) {
  ++Nesting();
  struct Leave {
    ~Leave() { --Nesting(); }
  } leave;

  // The parent is the owner's window; failing that, the active window while another dialog or a
  // message loop is running; failing that, the main window; otherwise none.
  gui::Hwnd parent = 0;
  if (oWnd != nullptr) {
    parent = oWnd->hWnd;
  } else if (Nesting() > 1 || gui::LoopDepth() > 0) {
    parent = gui::GetActiveWindow();
  } else if (auto main = WNDMAIN()) {
    parent = main->hWnd;
  }

  bValid = o.valid;
  if (o.painted) bPainted = o.painted;
  if (!o.l_clicked.IsNil()) bLClicked = o.l_clicked;
  if (!o.moved.IsNil()) bMoved = o.moved;
  if (!o.r_clicked.IsNil()) bRClicked = o.r_clicked;
  lCentered = o.centered;
  lModal = o.modal;
  nResult = 0;
  lVisible = true;
  cOResName = cResName;
  // A false bWhen leaves without creating a window and with result IDCANCEL.
  if (o.when && !o.when()) {
    nResult = gui::IDCANCEL;
    lVisible = false;
    return;
  }
  // Only controls that already have windows are enabled or disabled here.
  for (const auto& control : aControls) {
    if (control == nullptr || control->hWnd == 0) continue;
    gui::EnableWindow(control->hWnd, control->lWhen());
  }
  auto init = o.init;
  // The dialog procedure holds this shared pointer, which keeps the object alive for as long as
  // the window can send it messages.
  auto self = std::static_pointer_cast<TDialog>(shared_from_this());
  init_ = init ? std::function<bool()>([this, init] { return init(*this); })
               : std::function<bool()>();
  gui::DlgProc proc = [self](gui::Hwnd hwnd, uint32_t msg, gui::WParam w,
                             gui::LParam l) -> intptr_t {
    // The handle is attached before HandleEvent runs, so Initiate, reached through WM_INITDIALOG,
    // already finds hWnd set.
    if (msg == gui::WM_INITDIALOG) self->AttachHandle(hwnd);
    return self->HandleEvent(msg, w, l);
  };

  const gui::DialogTemplate* found = cResName ? gui::FindDialogTemplate(*cResName) : nullptr;
  // A resource name with no matching template raises instead of falling back to cResData or a
  // built template.
  if (cResName && found == nullptr) {
    lVisible = false;
    RaiseCannotCreate(*this);
    return;
  }
  from_template_ = found != nullptr;
  // A dialog without a template is built from its controls.
  gui::DialogTemplate tpl = found != nullptr ? *found : cResData ? *cResData : cToChar(parent);
  tpl.style &= ~gui::WS_VISIBLE;
  if (lModal) {
    // Returns only after the dialog has ended; -1 means the window could not be created.
    const intptr_t result = gui::DialogBoxIndirect(tpl, parent, proc);
    lVisible = false;
    if (result == -1) {
      RaiseCannotCreate(*this);
      return;
    }
    nResult = static_cast<int>(result);
    return;
  }
  const bool has_controls = !aControls.empty();
  // Only modeless dialogs with controls count toward kMaxModelessDialogs and enter the list.
  if (has_controls && static_cast<int>(Modeless().size()) >= kMaxModelessDialogs) {
    lVisible = false;
    MSGALERT(Value::Text(kTooManyModeless));
    return;
  }
  const gui::Hwnd dlg = gui::CreateDialogIndirect(tpl, parent, proc);
  if (dlg == 0) {
    lVisible = false;
    RaiseCannotCreate(*this);
    return;
  }
  if (has_controls) Modeless().push_back(dlg);
  gui::ShowWindow(dlg, gui::SW_SHOW);
}

// Runs on WM_INITDIALOG. It attaches the window, sets the font, initiates each control, widens
// template dialogs and places the window, then runs the init block. A false init result returns
// false before Help95 and the icon, and HandleEvent answers 0.
bool TDialog::Initiate(gui::Hwnd dlg) {
  AttachHandle(dlg);
  // Only modeless dialogs are linked.
  if (!lModal) Link();
  if (lVbx) MSGALERT(Value::Text("Error on VBX's initialization"));
  // Without a font of its own the dialog adopts the window's current font; with one, that font is
  // applied.
  if (oFont == nullptr) {
    oFont = GetFont();
  } else {
    SetFont(oFont);
  }
  // The inspector of this dialog on Ctrl + the middle button.
  bMButtonDown = [this](int, int, gui::WParam) {
    OINSPECT(Value::FromObject(shared_from_this()));
  };
  if (!lClassic) GETFONDO(*this);
  for (const auto& control : aControls) control->Initiate(dlg);
  if (from_template_) {
    // Template dialogs are laid out for the maker's font; the same factor widens every one.
    const gui::Rect wr = gui::GetWindowRect(dlg);
    constexpr uint32_t kQuiet = gui::SWP_NOZORDER | gui::SWP_NOACTIVATE | gui::SWP_NOREDRAW;
    // Widening scales the dialog's width and each child's left edge and width by the same factor;
    // heights and tops stay.
    gui::SetWindowPos(dlg, 0, 0, 0, static_cast<int>(wr.Width() * kTemplateWidening),
                      wr.Height(), kQuiet | gui::SWP_NOMOVE);
    for (gui::Hwnd c = gui::GetWindow(dlg, gui::GW_CHILD); c != 0;
         c = gui::GetWindow(c, gui::GW_HWNDNEXT)) {
      // Child rectangles come in screen coordinates and are mapped into the dialog's client
      // coordinates before being scaled.
      const gui::Rect r = gui::MapWindowRect(0, dlg, gui::GetWindowRect(c));
      gui::SetWindowPos(c, 0, static_cast<int>(r.left * kTemplateWidening), r.top,
                        static_cast<int>(r.Width() * kTemplateWidening), r.Height(), kQuiet);
    }
  }
  const gui::Rect wr = gui::GetWindowRect(dlg);
  if (lCentered) {
    // With a 1024-pixel-wide screen and a 300-pixel dialog, x is (1024 - 300) / 2 = 362.
    const int x = (gui::GetSystemMetrics(gui::SM_CXSCREEN) - wr.Width()) / 2;
    const int y = (gui::GetSystemMetrics(gui::SM_CYSCREEN) - wr.Height()) / 2;
    gui::SetWindowPos(dlg, 0, x, y, 0, 0,
                      gui::SWP_NOSIZE | gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
  } else if (!from_template_ && !cResData) {
    gui::SetWindowPos(dlg, 0, nLeft, nTop, 0, 0,
                      gui::SWP_NOSIZE | gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
  }
  if (!cCaption.empty()) gui::SetWindowText(dlg, cCaption);
  if (bLog) bLog(*this);
  if (init_ && !init_()) return false;
  Help95();
  if (oIcon != nullptr) gui::SetWindowIcon(dlg, oIcon);
  return true;
}

// The paint completes before bStart, so the one-shot start action runs once the dialog has been
// drawn.
gui::LResult TDialog::Display() {
  gui::PaintStruct ps;
  {
    gui::Dc dc = gui::BeginPaint(hWnd, &ps);
    Paint(dc, ps);
    gui::EndPaint(hWnd, ps);
  }
  ++nPaintCount;
  // Taken out before it runs: a paint while it runs (it may let messages through) only paints.
  if (bStart) {
    std::function<void()> action = std::exchange(bStart, nullptr);
    action();
  }
  return 0;
}

gui::LResult TDialog::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  // Registered message ids are not constants, so this check precedes the switch; the zero guard
  // keeps an unregistered id from matching.
  if (msg == nMsgScript && nMsgScript != 0 && w == kScriptStart) {
    RunScriptHook(*this, l);
    return 1;
  }
  switch (msg) {
    case gui::WM_COPYDATA:
      return DispatchCopyData(w, l);
    case gui::WM_INITDIALOG:
      // Initiate's result becomes the WM_INITDIALOG answer.
      return Initiate(hWnd) ? 1 : 0;
    case gui::WM_PAINT:
      Display();
      return 1;
    case gui::WM_MENUCHAR: {
      // A dialog answers through its message result (the owner-drawn items of the kit's menus).
      const gui::LResult answer = TWindow::mHandleEvent(msg, w, l);
      if (answer == 0) return 0;
      gui::SetWindowLong(hWnd, gui::DWL_MSGRESULT, static_cast<intptr_t>(answer));
      return 1;
    }
    case gui::WM_CLOSE:
      // The close message's wParam carries the result that End posted for a modeless dialog.
      return Close(static_cast<int>(w)) ? 1 : 0;
    case gui::WM_QUERYENDSESSION:
      return QueryEndSession() ? 1 : 0;
    case gui::WM_HELP:
      Help(gui::GetFocus(), l);
      return 1;
    case kKitFocus:
      // The kit's change-focus message: the focus moves to the next control.
      gui::SendMessage(hWnd, gui::WM_NEXTDLGCTL, 0, 0);
      return 1;
    default:
      break;
  }
  return TWindow::mHandleEvent(msg, w, l);
}

gui::LResult TDialog::DefaultHandling(uint32_t, gui::WParam, gui::LParam) {
  return 0;  // the dialog manager's default handling follows
}

// A modal dialog declines here (answer 0, default handling); a modeless one whose bValid fails
// stays open but reports the message handled.
bool TDialog::Close(int result) {
  if (lModal) return false;
  if (bValid && !bValid()) return true;
  nResult = result;
  lVisible = false;
  gui::DestroyWindow(hWnd);
  return true;
}

// Reports true only for a modeless dialog.
bool TDialog::Destroy() {
  TWindow::Destroy();
  return !lModal;
}

bool TDialog::End(int result) {
  // A modeless dialog closes through a posted WM_CLOSE, so bValid runs in Close rather than here,
  // and the call returns true before the window is gone.
  if (!lModal) {
    if (hWnd != 0) gui::PostMessage(hWnd, gui::WM_CLOSE, static_cast<gui::WParam>(result));
    CollectRuntimeMemory();
    return true;
  }
  // A modal dialog validates here: a false bValid keeps it open and End returns false.
  if (bValid && !bValid()) return false;
  nResult = result;
  if (hWnd != 0) gui::EndDialog(hWnd, result);
  CollectRuntimeMemory();
  return true;
}

void CollectRuntimeMemory() {
  // The runtime's values go as their last reference does; what is left to collect is the heap
  // they freed, handed back to the system.
  malloc_trim(0);
}

// The text is kept and the old template dropped before parsing, so a failed parse leaves
// cResDataText set and cResData empty. The script is converted from cp1252 to UTF-8 and parsed
// with an include resolver that finds nothing.
bool TDialog::SetResData(std::string_view script) {
  cResDataText = std::string(script);
  cResData.reset();
  const auto parsed = gui::ResourceModule::Parse(
      "cResData", os::Utf8FromCp1252(script),
      [](std::string_view) -> std::optional<std::string> { return std::nullopt; });
  if (!parsed.ok()) return false;
  // The template's name is the script's first word: a number or a name.
  const size_t start = script.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  // For a one-word script find_first_of gives npos and substr clamps to the end: "  100" gives
  // "100", an id; "MYDLG DIALOG ..." gives the name "MYDLG".
  const std::string_view word = script.substr(start, script.find_first_of(" \t\r\n", start) - start);
  const bool digits = !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
  const gui::ResourceName name = digits ? gui::ResourceName(std::atoi(std::string(word).c_str()))
                                        : gui::ResourceName(word);
  const gui::DialogTemplate* found = parsed.module->FindDialog(name);
  if (found == nullptr) return false;
  cResData = *found;
  return true;
}

void TDialog::GotFocus() {
  lFocused = true;
  if (bGotFocus) bGotFocus();
}

bool TDialog::QueryEndSession() {
  End();
  return true;
}

// Remembers, weakly, the previous control when it belongs to this dialog, so Command can validate
// it after the clicked control has already taken the focus.
void TDialog::ControlFocused(TControl* control, gui::Hwnd previous) {
  TWindow::ControlFocused(control, previous);
  TControl* before = TControl::FromHwnd(previous);
  if (before != nullptr && before != control && before->oWnd == this) {
    focus_before_ = std::static_pointer_cast<TControl>(before->shared_from_this());
  }
}

gui::LResult TDialog::Command(gui::WParam w, gui::LParam l) {
  const int code = gui::HiWord(w);
  const int id = gui::LoWord(w);
  const auto control = static_cast<gui::Hwnd>(l);
  // A pop-up menu, then the window's menu, gets the command first.
  if (oPopup && oPopup->Command(id)) return 1;
  if (control == 0 && oMenu && oMenu->Command(id)) return 1;
  if (code == 0 && (id != 0 || control != 0)) {
    // A control made on the open dialog may have no id of its own: its handle finds it.
    TControl* object = id != 0 ? ControlOfId(id) : nullptr;
    if (object == nullptr && control != 0) object = ControlOfHwnd(control);
    // A control's click, except cancel, first validates the focused control: if it fails, the
    // focus returns to it and the click is not delivered. A control with lCancelsValid skips the
    // check.
    if (control != 0 && id != gui::IDCANCEL) {
      // The control that had the focus is validated before the clicked one gets the click.
      TControl* focused = LastFocusedControl();
      if (focused != nullptr && focused == object) focused = focus_before_.lock().get();
      const bool cancels = object != nullptr && object->lCancelsValid();
      if (focused != nullptr && focused != object && !cancels && focused->hWnd != 0 &&
          !focused->lValid()) {
        gui::SetFocus(focused->hWnd);
        return 1;
      }
      if (object != nullptr && object->hWnd != 0) {
        gui::SendMessage(object->hWnd, kKitClick, 0, 0);
      } else if (id == gui::IDOK) {
        End(gui::IDOK);
      }
      return 1;
    }
    // Enter without a button of id 1 moves on; Esc and the close box end with 2.
    if (id == gui::IDOK) {
      gui::SendMessage(hWnd, gui::WM_NEXTDLGCTL, 0, 0);
    } else if (object != nullptr && object->hWnd != 0 && id != gui::IDCANCEL) {
      gui::SendMessage(object->hWnd, kKitClick, 0, 0);
    } else {
      End(gui::IDCANCEL);
    }
    return 1;
  }
  // Notification codes 1, 8 and 7 are forwarded to the sending control as kit messages; FM_OPENUP
  // is registered by name on each use, which yields the same id.
  if (code == 1 && control != 0) gui::SendMessage(control, kKitSelect, 0, 0);
  if (code == 8 && control != 0) gui::SendMessage(control, kKitCloseUp, 0, 0);
  if (code == 7 && control != 0) {
    gui::SendMessage(control, gui::RegisterWindowMessage("FM_OPENUP"), 0, 0);
  }
  // Ids 15001 and 15000 run bZip and bUnZip when they are set.
  if (id == 15001 && bZip) bZip();
  if (id == 15000 && bUnZip) bUnZip();
  return 1;
}

namespace {

struct EntryColours {
  gui::ColorRef text, back;
};

// The flat look's colours of an entry field or combo box without colours of its own, from the
// appearance settings (called by name; they belong to the look above this layer): NCLRENA1 and
// NCLRENA2 while it takes input, NCLRDISA1 and NCLRDISA2 while it is disabled or read-only.
// Nothing while the settings are unset.
std::optional<EntryColours> EntryColoursOf(gui::Hwnd control, const std::string& cls) {
  // A combo box counts as taking input whenever it is enabled; only an edit also checks its
  // read-only style.
  const auto style = static_cast<uint32_t>(gui::GetWindowLong(control, gui::GWL_STYLE));
  const bool input = gui::IsWindowEnabled(control) && !(cls == "EDIT" && (style & gui::ES_READONLY));
  const Value text = CallRegisteredOrNil(input ? "NCLRENA1" : "NCLRDISA1");
  const Value back = CallRegisteredOrNil(input ? "NCLRENA2" : "NCLRDISA2");
  // A setting that is set alone keeps the system colour for the other: NCLRENA1 a number and
  // NCLRENA2 nil gives that text on the window colour.
  if (!text.IsNumber() && !back.IsNumber()) return std::nullopt;
  const gui::ColorRef system_back =
      gui::GetSysColor(input ? gui::kColorWindow : gui::kColorBtnFace);
  const gui::ColorRef system_text =
      gui::GetSysColor(input ? gui::kColorWindowText : gui::kColorGrayText);
  return EntryColours{
      text.IsNumber() ? static_cast<gui::ColorRef>(text.num()) : system_text,
      back.IsNumber() ? static_cast<gui::ColorRef>(back.num()) : system_back};
}

}  // namespace

// Answers with a brush handle as the message result; with a null dc only the brush is chosen.
// Static and button controls get the dialog's colours unless their object has its own.
gui::LResult TDialog::CtlColor(gui::Hwnd control, gui::Dc* dc) {
  TControl* object = ControlOfHwnd(control);
  const std::string cls = ToUpper(gui::GetClassName(control));
  const auto dialog_brush = reinterpret_cast<gui::LResult>(oBrush.get());
  if (cls == "STATIC" || cls == "BUTTON") {
    if (object == nullptr) {
      if (dc != nullptr) {
        dc->SetBkMode(gui::kTransparent);
        dc->SetBkColor(nClrPane);
        dc->SetTextColor(nClrText);
      }
      return dialog_brush;
    }
    const gui::ColorRef text = object->nClrText.IsNumber()
                                   ? static_cast<gui::ColorRef>(object->nClrText.num())
                                   : nClrText;
    if (dc != nullptr) dc->SetTextColor(text);
    const bool is_say = object->ClassName() == "TSAY";
    // A TSAY made as a button is filled with the dialog brush and drawn opaque, so its text does
    // not overlay stale pixels.
    if (is_say && cls == "BUTTON") {
      if (dc != nullptr) {
        dc->SetBkMode(gui::kOpaque);
        dc->SetBkColor(nClrPane);
        dc->SetTextColor(nClrText);
        if (oBrush) gui::FillRect(*dc, gui::GetClientRect(control), *oBrush);
      }
      return dialog_brush;
    }
    // A TSAY whose pane is exactly 0 draws opaque with that background and its own brush.
    if (is_say && object->nClrPane.IsNumber() && object->nClrPane.num() == 0) {
      if (dc != nullptr) {
        dc->SetBkMode(gui::kOpaque);
        dc->SetBkColor(0);
      }
      return reinterpret_cast<gui::LResult>(object->Brush().get());
    }
    if (dc != nullptr) {
      dc->SetBkMode(gui::kTransparent);
      dc->SetBkColor(nClrPane);
    }
    return dialog_brush;
  }
  const bool own_colours =
      object != nullptr && (object->nClrText.IsNumber() || object->nClrPane.IsNumber());
  if (!lClassic && !own_colours && (cls == "EDIT" || cls == "COMBOBOX")) {
    if (const std::optional<EntryColours> entry = EntryColoursOf(control, cls)) {
      // Brushes are cached per background colour in entry_brushes_: created on first use and
      // reused by every later entry with that colour.
      gui::BrushPtr& brush = entry_brushes_[entry->back];
      if (brush == nullptr) brush = gui::CreateSolidBrush(entry->back);
      if (dc != nullptr) {
        dc->SetBkMode(gui::kOpaque);
        dc->SetBkColor(entry->back);
        dc->SetTextColor(entry->text);
      }
      return reinterpret_cast<gui::LResult>(brush.get());
    }
  }
  // An unknown non-static control gets 0, leaving its colours to the system.
  if (object == nullptr) return 0;
  if (dc != nullptr) {
    dc->SetBkMode(gui::kOpaque);
    if (object->nClrPane.IsNumber()) dc->SetBkColor(static_cast<gui::ColorRef>(object->nClrPane.num()));
    if (object->nClrText.IsNumber()) dc->SetTextColor(static_cast<gui::ColorRef>(object->nClrText.num()));
  }
  return reinterpret_cast<gui::LResult>(object->Brush().get());
}

gui::LResult TDialog::KeyChar(int key, gui::LParam flags) {
  if (key == gui::VK_ESCAPE) {
    // With lValidEsc set, Esc is consumed without ending the dialog.
    if (lValidEsc) return 0;
    if (IsDialogLikeOwner(oWnd)) {
      End(gui::IDCANCEL);
      return 0;
    }
  }
  return TWindow::KeyChar(key, flags);
}

gui::LResult TDialog::MouseMove(int row, int col, gui::WParam keys) {
  // Only while lHelpIcon is explicitly false, which Help sets after showing a topic, is the cursor
  // reset on each move.
  if (lHelpIcon.has_value() && !*lHelpIcon) {
    gui::SetCursor(oCursor != 0 ? oCursor : gui::LoadCursor(gui::IDC_ARROW));
  }
  SetMsg(cMsg);
  CheckToolTip();
  if (bMMoved) bMMoved(row, col, keys);
  return 0;
}

void TDialog::SetFont(std::shared_ptr<kit::TFont> font) {
  // The previous font is captured before TWindow::SetFont replaces it; a dialog without an earlier
  // font or without a window leaves its children alone.
  const std::shared_ptr<kit::TFont> earlier = oFont;
  TWindow::SetFont(std::move(font));
  // The children get the font the dialog had when the call began.
  if (earlier == nullptr || hWnd == 0) return;
  for (gui::Hwnd c = gui::GetWindow(hWnd, gui::GW_CHILD); c != 0;
       c = gui::GetWindow(c, gui::GW_HWNDNEXT)) {
    gui::SetWindowFont(c, earlier->hFont(), true);
  }
}

gui::LResult TDialog::SysCommand(gui::WParam w, gui::LParam l) {
  // The low four bits of a system command are masked off before comparing, as the system command
  // convention requires.
  if ((w & 0xFFF0) == gui::SC_CONTEXTHELP) {
    lHelpIcon = true;
    return 0;  // the system goes on into its help mode
  }
  return TWindow::SysCommand(w, l);
}

// An unset flag becomes true; the context-help box is added only while it is true and the window
// exists, and false leaves the style as it is.
void TDialog::Help95() {
  if (!lHelpIcon.has_value()) lHelpIcon = true;
  if (*lHelpIcon && hWnd != 0) {
    const auto ex = static_cast<uint32_t>(gui::GetWindowLong(hWnd, gui::GWL_EXSTYLE));
    gui::SetWindowLong(hWnd, gui::GWL_EXSTYLE, static_cast<intptr_t>(ex | gui::WS_EX_CONTEXTHELP));
  }
}

void TDialog::Help(gui::Hwnd hwnd, gui::LParam) {
  lHelpIcon = false;
  // The dialog's help id, replaced by that of the control with the asked-for handle when that id
  // is nonzero.
  int topic = nHelpId;
  for (const auto& control : aControls) {
    if (control != nullptr && control->hWnd != 0 && control->hWnd == hwnd && control->nHelpId != 0) {
      topic = control->nHelpId;
    }
  }
  ShowHelp(topic);
}

bool TDialog::ControlHelp(TControl* control) {
  Help(control != nullptr ? control->hWnd : 0, 0);
  return true;
}

gui::Hwnd TDialog::GetItem(int id) const { return hWnd != 0 ? gui::GetDlgItem(hWnd, id) : 0; }

// Looks through the enabled children, except `except`, in window order for an '&' before the key's
// letter, ignoring case. A hit on a static label answers with the next non-static sibling: for a
// label "&Name:" followed by an edit, 'n' gives the edit. Nothing found gives 0.
gui::Hwnd TDialog::GetHotPos(int ch, gui::Hwnd except) const {
  if (hWnd == 0) return 0;
  const char wanted = ToLower(static_cast<char>(ch));
  for (gui::Hwnd c = gui::GetWindow(hWnd, gui::GW_CHILD); c != 0;
       c = gui::GetWindow(c, gui::GW_HWNDNEXT)) {
    if (c == except || !gui::IsWindowEnabled(c)) continue;
    const std::string text = gui::GetWindowText(c);
    bool hit = false;
    // The bound keeps text[i + 1] in range, so a trailing '&' matches nothing.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] == '&' && ToLower(text[i + 1]) == wanted) hit = true;
    }
    if (!hit) continue;
    if (ToUpper(gui::GetClassName(c)) != "STATIC") return c;
    for (gui::Hwnd n = gui::GetWindow(c, gui::GW_HWNDNEXT); n != 0;
         n = gui::GetWindow(n, gui::GW_HWNDNEXT)) {
      if (ToUpper(gui::GetClassName(n)) != "STATIC") return n;
    }
    return 0;
  }
  return 0;
}

void TDialog::AdjTop() {
  const gui::Hwnd parent = hWnd != 0 ? gui::GetParent(hWnd) : 0;
  if (parent == 0) return;
  const gui::Rect client = gui::GetClientRect(parent);
  const gui::Rect mine = gui::GetWindowRect(hWnd);
  // Without SWP_NOMOVE this also moves the dialog to the parent's top-left corner; its width
  // becomes the parent's client width and its height stays.
  gui::SetWindowPos(hWnd, 0, 0, 0, client.Width(), mine.Height(),
                    gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
}

void TDialog::ChangeFocus() {
  // Posted, so the focus moves only after the current message is handled, through kKitFocus in
  // HandleEvent.
  if (hWnd != 0) gui::PostMessage(hWnd, kKitFocus, 0, 0);
}

void TDialog::SetControl(std::shared_ptr<TControl> control) {
  // The new client control is laid out by the ReSize that follows.
  oClient = std::move(control);
  ReSize();
}

}  // namespace xb::ui
