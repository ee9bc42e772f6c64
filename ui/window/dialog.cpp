#include "ui/window/dialog.h"

#include <utility>

#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/error.h"
#include "platform/xbase/text.h"
#include "ui/look/appearance.h"

namespace xb::ui {
namespace {

struct NestingHeld {
  int value = 0;
};
constinit ContextSlot<NestingHeld> kNestingSlot("dialog nesting");
int& Nesting() { return CurrentContext().Get(kNestingSlot).value; }

constexpr uint32_t kKitSelect = 2053;

void RaiseCannotCreate(const TDialog& dialog) {
  Error error;
  error.subsystem = "FiveWin";
  error.subcode = 3;
  error.severity = kSevCatastrophic;
  error.description = "Cannot create Dialog Box";
  error.operation = dialog.cResName ? "\r\nResource: " + dialog.cResName->ToString()
                                    : "\r\nTitle: " + dialog.cCaption;
  RaiseError(error);
}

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
  dialog->lClassic = LCLASSIC().AsLogical(false);
  // The flat look paints every dialog in its own colour, whatever background was asked for.
  if (!dialog->lClassic) {
    dialog->SetColor(o.clr_text, kFlatDialogColor);
  } else {
    dialog->SetColor(o.clr_text, o.clr_pane.value_or(gui::GetSysColor(gui::kColorBtnFace)));
  }
  if (!pixel) {
    top = static_cast<int>(top * 15.1);
    bottom = static_cast<int>(bottom * 15.1);
    left = static_cast<int>(left * 7.9);
    right = static_cast<int>(right * 7.9);
  }
  dialog->nTop = top, dialog->nLeft = left, dialog->nBottom = bottom, dialog->nRight = right;
  SETWNDDEFAULT(dialog);
}

namespace {

// A block of an expression as the C++ callbacks the dialog keeps; nil gives none.
std::function<bool()> LogicalBlock(const Value& block) {
  if (!block.IsBlock()) return {};
  return [block] { return EvalValue(block).AsLogical(true); };
}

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
  o.valid = LogicalBlock(args[4]);
  o.modal = args[5].AsLogical(true);
  if (args[6].IsBlock()) {
    const Value block = args[6];
    o.init = [block](TDialog& d) {
      const Value r = EvalValue(block, {Value::FromObject(d.shared_from_this())});
      return !r.IsLogical() || r.logical();
    };
  }
  o.when = LogicalBlock(args[8]);
  dialog.Activate(o);
  return {};
}

}  // namespace

const ClassInfo& TDialog::DialogClass() {
  static const ClassInfo info =
      ClassInfo("TDIALOG", &TWindow::WindowClass())
          .Bind<&TDialog::lCentered>("lCentered")
          .Bind<&TDialog::lModal>("lModal")
          .Bind<&TDialog::lModify>("lModify")
          .Bind<&TDialog::lValidEsc>("lValidEsc")
          .Bind<&TDialog::lHelpIcon>("lHelpIcon")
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
          .Method("New", NewByName)
          .Method("Activate", ActivateByName);
  return info;
}

const ClassInfo& TDialog::Class() const { return DialogClass(); }

void TDialog::Activate(const ActivateOptions& o) {
  ++Nesting();
  struct Leave {
    ~Leave() { --Nesting(); }
  } leave;

  gui::Hwnd parent = 0;
  if (oWnd != nullptr) {
    parent = oWnd->hWnd;
  } else if (Nesting() > 1 || gui::LoopDepth() > 0) {
    parent = gui::GetActiveWindow();
  } else if (auto main = WNDMAIN()) {
    parent = main->hWnd;
  }

  bValid = o.valid;
  bPainted = o.painted;
  lCentered = o.centered;
  lModal = o.modal;
  nResult = 0;
  lVisible = true;
  if (o.when && !o.when()) {
    nResult = gui::IDCANCEL;
    lVisible = false;
    return;
  }
  auto init = o.init;
  auto self = std::static_pointer_cast<TDialog>(shared_from_this());
  init_ = init ? std::function<bool()>([this, init] { return init(*this); })
               : std::function<bool()>();
  gui::DlgProc proc = [self](gui::Hwnd hwnd, uint32_t msg, gui::WParam w,
                             gui::LParam l) -> intptr_t {
    if (msg == gui::WM_INITDIALOG) self->AttachHandle(hwnd);
    return self->HandleEvent(msg, w, l);
  };

  const gui::DialogTemplate* tpl = cResName ? gui::FindDialogTemplate(*cResName) : nullptr;
  if (cResName && tpl == nullptr) {
    lVisible = false;
    RaiseCannotCreate(*this);
    return;
  }
  from_template_ = tpl != nullptr;
  if (lModal) {
    intptr_t result = -1;
    if (tpl != nullptr) {
      gui::DialogTemplate hidden = *tpl;
      hidden.style &= ~gui::WS_VISIBLE;
      result = gui::DialogBoxIndirect(hidden, parent, proc);
    } else {
      const gui::Rect r{nLeft, nTop, nRight, nBottom};
      const gui::Hwnd dlg = gui::CreateDialogInMemory(
          cCaption, nStyle, r, oFont ? oFont->hFont() : nullptr, parent, proc);
      if (dlg != 0) {
        result = gui::RunModalDialog(dlg);
        gui::DestroyWindow(dlg);
      }
    }
    lVisible = false;
    if (result == -1) {
      RaiseCannotCreate(*this);
      return;
    }
    nResult = static_cast<int>(result);
    return;
  }
  gui::Hwnd dlg = 0;
  if (tpl != nullptr) {
    dlg = gui::CreateDialogIndirect(*tpl, parent, proc);
  } else {
    const gui::Rect r{nLeft, nTop, nRight, nBottom};
    dlg = gui::CreateDialogInMemory(cCaption, nStyle, r, oFont ? oFont->hFont() : nullptr,
                                    parent, proc);
  }
  if (dlg == 0) {
    lVisible = false;
    RaiseCannotCreate(*this);
    return;
  }
  gui::ShowWindow(dlg, gui::SW_SHOW);
}

bool TDialog::Initiate(gui::Hwnd dlg) {
  AttachHandle(dlg);
  if (!lModal) Link();
  if (oFont == nullptr) {
    oFont = GetFont();
  } else {
    SetFont(oFont);
    // The children take the dialog's font.
    for (gui::Hwnd c = gui::GetWindow(dlg, gui::GW_CHILD); c != 0;
         c = gui::GetWindow(c, gui::GW_HWNDNEXT)) {
      gui::SetWindowFont(c, oFont->hFont(), true);
    }
  }
  for (const auto& control : aControls) control->Initiate(dlg);
  if (from_template_) {
    // Template dialogs are laid out for the maker's font; the same factor widens every one.
    const gui::Rect wr = gui::GetWindowRect(dlg);
    constexpr uint32_t kQuiet = gui::SWP_NOZORDER | gui::SWP_NOACTIVATE | gui::SWP_NOREDRAW;
    gui::SetWindowPos(dlg, 0, 0, 0, static_cast<int>(wr.Width() * kTemplateWidening),
                      wr.Height(), kQuiet | gui::SWP_NOMOVE);
    for (gui::Hwnd c = gui::GetWindow(dlg, gui::GW_CHILD); c != 0;
         c = gui::GetWindow(c, gui::GW_HWNDNEXT)) {
      const gui::Rect r = gui::MapWindowRect(0, dlg, gui::GetWindowRect(c));
      gui::SetWindowPos(c, 0, static_cast<int>(r.left * kTemplateWidening), r.top,
                        static_cast<int>(r.Width() * kTemplateWidening), r.Height(), kQuiet);
    }
  }
  const gui::Rect wr = gui::GetWindowRect(dlg);
  if (lCentered) {
    const int x = (gui::GetSystemMetrics(gui::SM_CXSCREEN) - wr.Width()) / 2;
    const int y = (gui::GetSystemMetrics(gui::SM_CYSCREEN) - wr.Height()) / 2;
    gui::SetWindowPos(dlg, 0, x, y, 0, 0,
                      gui::SWP_NOSIZE | gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
  }
  if (!cCaption.empty()) gui::SetWindowText(dlg, cCaption);
  if (init_ && !init_()) return false;
  return true;
}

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
  if (msg == nMsgScript && nMsgScript != 0 && w == kScriptStart) {
    RunScriptHook(*this, l);
    return 1;
  }
  switch (msg) {
    case gui::WM_COPYDATA:
      return DispatchCopyData(l);
    case gui::WM_INITDIALOG:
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
      if (!lModal) {
        if (bValid && !bValid()) return 1;
        nResult = static_cast<int>(w);
        lVisible = false;
        gui::DestroyWindow(hWnd);
        return 1;
      }
      return 0;
    default:
      break;
  }
  return TWindow::mHandleEvent(msg, w, l);
}

gui::LResult TDialog::DefaultHandling(uint32_t, gui::WParam, gui::LParam) {
  return 0;  // the dialog manager's default handling follows
}

bool TDialog::End(int result) {
  if (!lModal) {
    if (hWnd != 0) gui::PostMessage(hWnd, gui::WM_CLOSE, static_cast<gui::WParam>(result));
    return true;
  }
  if (bValid && !bValid()) return false;
  nResult = result;
  if (hWnd != 0) gui::EndDialog(hWnd, result);
  return true;
}

gui::LResult TDialog::Command(gui::WParam w, gui::LParam l) {
  const int code = gui::HiWord(w);
  const int id = gui::LoWord(w);
  const auto control = static_cast<gui::Hwnd>(l);
  if (code == 0 && id != 0) {
    TControl* object = ControlOfId(id);
    if (control != 0 && id != gui::IDCANCEL) {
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
  if (code == 1 && control != 0) gui::SendMessage(control, kKitSelect, 0, 0);
  if (code == 8 && control != 0) gui::SendMessage(control, kKitCloseUp, 0, 0);
  if (code == 7 && control != 0) {
    gui::SendMessage(control, gui::RegisterWindowMessage("FM_OPENUP"), 0, 0);
  }
  return 1;
}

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
    if (is_say && cls == "BUTTON") {
      if (dc != nullptr) {
        dc->SetBkMode(gui::kOpaque);
        dc->SetBkColor(nClrPane);
        dc->SetTextColor(nClrText);
        if (oBrush) gui::FillRect(*dc, gui::GetClientRect(control), *oBrush);
      }
      return dialog_brush;
    }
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
    if (lValidEsc) return 0;
    if (IsDialogLikeOwner(oWnd)) {
      End(gui::IDCANCEL);
      return 0;
    }
  }
  return TWindow::KeyChar(key, flags);
}

}  // namespace xb::ui
