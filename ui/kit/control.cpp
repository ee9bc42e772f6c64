/*
 * Provides the base of the kit's controls: it ties a window handle to its object and turns that
 * window's messages into virtual event methods that run the control's script blocks. A control
 * gets its window in one of two ways. Create makes it when the owner already has a window.
 * Initiate picks it by nId from a dialog built from a template, and it may subclass that window so
 * messages reach Dispatch. HandleEvent routes each message: design mode takes mouse messages for
 * dragging first, then focus, key, mouse, paint and the kit's private messages go to their
 * handlers, and anything left goes to the default procedure. GetDC and ReleaseDC share one counted
 * device context, which OnPaint borrows during a paint.
 */
#include "ui/kit/control.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "platform/gui/dialog.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/message.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/error.h"

namespace xb::ui {
namespace {

// Handle -> object of the kit classes' windows and of subclassed windows. A window handle is
// unique among live windows, and Detach runs before a control object goes, so no entry outlives
// its object.
std::unordered_map<gui::Hwnd, TControl*>& Attached() {
  // A function-local static, so the map exists on first use whatever order statics are initialised
  // in.
  static std::unordered_map<gui::Hwnd, TControl*> map;
  return map;
}

// The cast to int16_t keeps the sign, so a captured mouse above or left of the client area gives
// negatives: a word of 0xFFF6 becomes -10. Row is y and column is x.
int MouseRow(gui::LParam l) { return static_cast<int16_t>(gui::HiWord(static_cast<uintptr_t>(l))); }
int MouseCol(gui::LParam l) { return static_cast<int16_t>(gui::LoWord(static_cast<uintptr_t>(l))); }

void RaiseCannotCreate() {
  Error error;
  error.subsystem = kGuiSubsystem;
  error.subcode = 2;
  error.severity = kSevError;
  error.description = "Cannot create window or control";
  RaiseError(error);
}

// Whether two windows share their top-level window (a focus move inside one dialog).
bool SameRoot(gui::Hwnd a, gui::Hwnd b) {
  // A zero handle, such as focus going to no window, never counts as sharing a root.
  return a != 0 && b != 0 && gui::GetAncestorRoot(a) == gui::GetAncestorRoot(b);
}

}  // namespace

namespace {
DefaultOwnerLookup& OwnerLookup() {
  // Null until SetDefaultOwnerLookup runs; while it is null, DefaultControlOwner returns nullptr.
  static DefaultOwnerLookup lookup = nullptr;
  return lookup;
}
}  // namespace

void SetDefaultOwnerLookup(DefaultOwnerLookup lookup) { OwnerLookup() = lookup; }

ControlOwner* DefaultControlOwner() { return OwnerLookup() != nullptr ? OwnerLookup()() : nullptr; }

ControlOwner* OwnerArg(const Value& v) {
  if (v.IsObject()) {
    // An object that is not a ControlOwner falls through to the default owner, just as a
    // non-object does.
    if (auto* owner = dynamic_cast<ControlOwner*>(v.object().get())) return owner;
  }
  return DefaultControlOwner();
}

int NumArg(const Value& v, int fallback) {
  if (!v.IsNumber()) return fallback;
  const double n = v.num();
  // NaN is caught first because converting it is undefined. Other values are clamped to the int
  // range, so 1e12 gives INT_MAX, and then truncated toward zero, so 3.7 gives 3 and -3.7 gives
  // -3.
  if (std::isnan(n)) return fallback;
  return static_cast<int>(std::clamp(n, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

std::string TextArg(const Value& v, std::string_view fallback) {
  return v.IsText() ? v.text() : std::string(fallback);
}

std::shared_ptr<kit::TFont> FontArg(const Value& v) {
  // An object that is not a TFont gives nullptr through the cast.
  return v.IsObject() ? std::dynamic_pointer_cast<kit::TFont>(v.object()) : nullptr;
}

Value EvalIf(const Value& block, std::vector<Value> args) {
  // A field that holds no block gives an empty Value. Callers then read it through IsLogical or
  // AsLogical defaults.
  if (!block.IsBlock()) return {};
  return EvalValue(block, std::move(args));
}

TControl::~TControl() {
  // The DC is released first, then the handle's map entry is dropped, so FromHwnd can no longer
  // return this object.
  if (hdc_ != 0) gui::DeleteDc(hdc_);
  Detach();
  // A window that outlives its object gets its class procedure back: nothing may reach the
  // object after it is gone.
  if (hWnd != 0 && old_proc_ != nullptr && gui::IsWindow(hWnd)) gui::SetWindowProc(hWnd, *old_proc_);
}

namespace {

// The kit's event methods by name, as the window's messages call them; each reaches the control's
// own override. Mouse: row, column, key flags; keys: key, flags; focus and initiation: the other
// window's handle.
template <bool (TControl::*Handler)(int, int, gui::WParam)>
Value MouseEventByName(Object& self, Args a) {
  // Missing or non-number arguments become 0 through NumArg.
  return Value::Logical((static_cast<TControl&>(self).*Handler)(
      NumArg(a[0], 0), NumArg(a[1], 0), static_cast<gui::WParam>(NumArg(a[2], 0))));
}
template <bool (TControl::*Handler)(int, gui::LParam)>
Value KeyEventByName(Object& self, Args a) {
  return Value::Logical((static_cast<TControl&>(self).*Handler)(
      NumArg(a[0], 0), static_cast<gui::LParam>(NumArg(a[1], 0))));
}
template <void (TControl::*Handler)(gui::Hwnd)>
Value HandleEventByName(Object& self, Args a) {
  (static_cast<TControl&>(self).*Handler)(static_cast<gui::Hwnd>(NumArg(a[0], 0)));
  return {};
}
template <void (TControl::*Handler)()>
Value PlainEventByName(Object& self, Args) {
  (static_cast<TControl&>(self).*Handler)();
  return {};
}

}  // namespace

// Built once, on first call; Class() returns it for TControl.
const ClassInfo& TControl::ControlClass() {
  static const ClassInfo info =
      ClassInfo("TCONTROL")
          .Data("hWnd", [](Object& self) { return Value::Int(static_cast<TControl&>(self).hWnd); })
          .Data("hDC", [](Object& self) { return Value::Int(static_cast<TControl&>(self).hDC()); })
          .Bind<&TControl::nPaintCount>("nPaintCount")
          .Method("GetDC",
                  [](Object& self, Args) -> Value {
                    // Each GetDC raises nPaintCount, so a script must pair it with ReleaseDC
                    // before the DC is freed.
                    return Value::Int(static_cast<TControl&>(self).GetDC());
                  })
          .Method("ReleaseDC",
                  [](Object& self, Args) -> Value {
                    static_cast<TControl&>(self).ReleaseDC();
                    return {};
                  })
          .Bind<&TControl::aControls>("aControls")
          .Bind<&TControl::oVScroll>("oVScroll")
          .Bind<&TControl::oHScroll>("oHScroll")
          .Bind<&TControl::nId>("nId")
          .Bind<&TControl::nTop>("nTop")
          .Bind<&TControl::nLeft>("nLeft")
          .Bind<&TControl::nBottom>("nBottom")
          .Bind<&TControl::nRight>("nRight")
          .Data("nStyle", [](Object& self) { return Value::Int(static_cast<TControl&>(self).nStyle); })
          .Bind<&TControl::nHelpId>("nHelpId")
          .Bind<&TControl::nClrText>("nClrText")
          .Bind<&TControl::nClrPane>("nClrPane")
          .Bind<&TControl::cCaption>("cCaption")
          .Bind<&TControl::cToolTip>("cToolTip")
          .Bind<&TControl::cMsg>("cMsg")
          .Bind<&TControl::lClassic>("lClassic")
          .Bind<&TControl::lUpdate>("lUpdate")
          .Bind<&TControl::lDrag>("lDrag")
          .Bind<&TControl::lCaptured>("lCaptured")
          .Bind<&TControl::lFocused>("lFocused")
          .Bind<&TControl::lVisible>("lVisible")
          .Bind<&TControl::lDesign>("lDesign")
          .Bind<&TControl::l97Look>("l97Look")
          .Bind<&TControl::bWhen>("bWhen")
          .Bind<&TControl::bValid>("bValid")
          .Bind<&TControl::bChange>("bChange")
          .Bind<&TControl::bLClicked>("bLClicked")
          .Bind<&TControl::bRClicked>("bRClicked")
          .Bind<&TControl::bLDblClick>("bLDblClick")
          .Bind<&TControl::bLButtonUp>("bLButtonUp")
          .Bind<&TControl::bMMoved>("bMMoved")
          .Bind<&TControl::bKeyDown>("bKeyDown")
          .Bind<&TControl::bKeyChar>("bKeyChar")
          .Bind<&TControl::bGotFocus>("bGotFocus")
          .Bind<&TControl::bLostFocus>("bLostFocus")
          .Bind<&TControl::bPainted>("bPainted")
          .Bind<&TControl::bDropOver>("bDropOver")
          .Bind<&TControl::Cargo>("Cargo")
          .Data("oFont",
                [](Object& self) {
                  const auto& f = static_cast<TControl&>(self).oFont;
                  return f ? Value::FromObject(f) : Value();
                },
                [](Object& self, const Value& v) {
                  // A non-object value is ignored, so this setter never clears the font. An object
                  // that is not a TFont sets a null font.
                  if (v.IsObject()) {
                    static_cast<TControl&>(self).SetFont(
                        std::dynamic_pointer_cast<kit::TFont>(v.object()));
                  }
                })
          .Data("oCursor",
                [](Object& self) {
                  const auto& c = static_cast<TControl&>(self).oCursor;
                  return c ? Value::FromObject(c) : Value();
                },
                [](Object& self, const Value& v) {
                  // Any non-object, or an object that is not a TCursor, clears the cursor.
                  static_cast<TControl&>(self).oCursor =
                      v.IsObject() ? std::dynamic_pointer_cast<kit::TCursor>(v.object()) : nullptr;
                })
          .Method("Refresh",
                  [](Object& self, Args) -> Value {
                    static_cast<TControl&>(self).Refresh();
                    return {};
                  })
          .Method("SetColor",
                  [](Object& self, Args args) -> Value {
                    auto& c = static_cast<TControl&>(self);
                    // Missing arguments default to 0 for the text and 0xFFFFFF for the pane.
                    c.SetColor(static_cast<gui::ColorRef>(args[0].AsNumber(0)),
                               static_cast<gui::ColorRef>(args[1].AsNumber(0xFFFFFF)));
                    return {};
                  })
          .Method("SetFocus",
                  [](Object& self, Args) -> Value {
                    static_cast<TControl&>(self).SetFocus();
                    return {};
                  })
          // The kit's event methods by name.
          .Method("LButtonDown", MouseEventByName<&TControl::LButtonDown>)
          .Method("LButtonUp", MouseEventByName<&TControl::LButtonUp>)
          .Method("RButtonDown", MouseEventByName<&TControl::RButtonDown>)
          .Method("MouseMove", MouseEventByName<&TControl::MouseMove>)
          .Method("KeyDown", KeyEventByName<&TControl::KeyDown>)
          .Method("KeyChar", KeyEventByName<&TControl::KeyChar>)
          .Method("GotFocus", HandleEventByName<&TControl::GotFocus>)
          .Method("LostFocus", HandleEventByName<&TControl::LostFocus>)
          .Method("Change", PlainEventByName<&TControl::Change>)
          .Method("CloseUp", PlainEventByName<&TControl::CloseUp>)
          .Method("ReSize", [](Object& self, Args a) -> Value {
            // Width and height are read from the second and third arguments; the first is not
            // read.
            static_cast<TControl&>(self).ReSize(NumArg(a[1], 0), NumArg(a[2], 0));
            return {};
          })
          .Method("Initiate", HandleEventByName<&TControl::Initiate>)
          .Method("End", PlainEventByName<&TControl::End>)
          // Paint(hDC): draws on a numbered device context (the one hDC names while painting).
          .Method("Paint", [](Object& self, Args a) -> Value {
            // The number is looked up among the kit's registered DCs. An unknown number gives
            // null, and nothing is painted.
            if (gui::Dc* dc = gui::DcFrom(static_cast<gui::Hgdi>(NumArg(a[0], 0)))) {
              static_cast<TControl&>(self).Paint(*dc);
            }
            return {};
          })
          .Method("SetText",
                  [](Object& self, Args args) -> Value {
                    static_cast<TControl&>(self).SetText(args[0].IsText() ? args[0].text() : "");
                    return {};
                  })
          .Method("GetText",
                  [](Object& self, Args) -> Value {
                    return Value::Text(static_cast<TControl&>(self).GetText());
                  })
          .Method("Enable",
                  [](Object& self, Args) -> Value {
                    static_cast<TControl&>(self).Enable();
                    return {};
                  })
          .Method("Disable",
                  [](Object& self, Args) -> Value {
                    static_cast<TControl&>(self).Disable();
                    return {};
                  })
          .Method("Show",
                  [](Object& self, Args) -> Value {
                    static_cast<TControl&>(self).Show();
                    return {};
                  })
          .Method("Hide",
                  [](Object& self, Args) -> Value {
                    static_cast<TControl&>(self).Hide();
                    return {};
                  })
          .Method("Move",
                  [](Object& self, Args args) -> Value {
                    // Arguments are top, left, width and height in pixels, then repaint (default
                    // true). A width or height of 0 or less keeps the current size.
                    static_cast<TControl&>(self).Move(
                        static_cast<int>(args[0].AsNumber(0)), static_cast<int>(args[1].AsNumber(0)),
                        static_cast<int>(args[2].AsNumber(0)), static_cast<int>(args[3].AsNumber(0)),
                        args[4].AsLogical(true));
                    return {};
                  })
          .Method("lValid",
                  [](Object& self, Args) -> Value {
                    return Value::Logical(static_cast<TControl&>(self).lValid());
                  })
          .Method("lWhen",
                  [](Object& self, Args) -> Value {
                    return Value::Logical(static_cast<TControl&>(self).lWhen());
                  })
          .Method("Click",
                  [](Object& self, Args) -> Value {
                    static_cast<TControl&>(self).Click();
                    return {};
                  })
          .Method("Default",
                  [](Object& self, Args) -> Value {
                    static_cast<TControl&>(self).Default();
                    return {};
                  })
          .Method("End", [](Object& self, Args) -> Value {
            static_cast<TControl&>(self).End();
            return {};
          });
  return info;
}

const ClassInfo& TControl::Class() const { return ControlClass(); }

// Binds the object to a window that a dialog template already made, using the dialog and nId.
void TControl::Initiate(gui::Hwnd dlg) {
  hWnd = gui::GetDlgItem(dlg, nId);
  // The template had no such item, but the object was made by New, so its own window is created
  // now instead.
  if (hWnd == 0 && made_by_new_) {
    Create();
    return;
  }
  if (hWnd == 0) return;
  // The screen rectangle is mapped into the dialog's client coordinates. The bounds are inclusive,
  // so a rect with right 110 and bottom 40 gives nRight 109 and nBottom 39.
  const gui::Rect r = gui::MapWindowRect(0, dlg, gui::GetWindowRect(hWnd));
  nTop = r.top;
  nLeft = r.left;
  nBottom = r.bottom - 1;
  nRight = r.right - 1;
  nStyle = static_cast<uint32_t>(gui::GetWindowLong(hWnd, gui::GWL_STYLE));
  Attach();
  // The old_proc_ check keeps a second Initiate from subclassing again. Doing so would store the
  // control's own procedure as the default, and CallDefault would then call back into Dispatch.
  if (Subclasses() && old_proc_ == nullptr) {
    const gui::Hwnd me = hWnd;
    // The lambda captures this; the destructor puts the old procedure back before the object goes.
    old_proc_ = gui::SetWindowProc(me, [this](gui::Hwnd, uint32_t msg, gui::WParam w,
                                              gui::LParam l) { return Dispatch(msg, w, l); });
  }
  // false skips a redraw, since the dialog is still being set up.
  if (oFont != nullptr) gui::SetWindowFont(hWnd, oFont->hFont(), false);
  Default();
}

bool TControl::Create(std::string_view class_name) {
  const gui::Hwnd parent = oWnd != nullptr ? oWnd->OwnerHwnd() : 0;
  // With no owner, or an owner with no window yet, it returns false without raising an error.
  if (parent == 0) return false;
  const std::string cls(class_name.empty() ? WndClassName() : class_name);
  // WS_CHILD is always added, whatever nStyle holds.
  uint32_t style = nStyle | gui::WS_CHILD;
  uint32_t ex_style = 0;
  // On a dialog parent, the style and extended style are adjusted for the window class before
  // creation.
  if (gui::IsDialog(parent)) gui::ApplyDialogControlEdge(cls, &style, &ex_style);
  // The size comes from the inclusive bounds through nWidth() and nHeight().
  hWnd = gui::CreateWindowEx(ex_style, cls, cCaption, style, nLeft, nTop, nWidth(), nHeight(),
                             parent, nId);
  if (hWnd == 0) {
    RaiseCannotCreate();
    return false;
  }
  // A control with no font of its own takes its owner's font.
  if (oFont == nullptr && oWnd != nullptr) oFont = oWnd->OwnerFont();
  if (oFont != nullptr) gui::SetWindowFont(hWnd, oFont->hFont(), false);
  Attach();
  if (Subclasses()) {
    old_proc_ = gui::SetWindowProc(hWnd, [this](gui::Hwnd, uint32_t msg, gui::WParam w,
                                                gui::LParam l) { return Dispatch(msg, w, l); });
  }
  Default();
  return true;
}

// Called after a script's New. made_by_new_ lets a later Initiate create the window when the
// template has no matching item.
void TControl::Register(const std::shared_ptr<TControl>& self) {
  if (oWnd == nullptr) return;
  made_by_new_ = true;
  // An owner that already has a window gets the control created and added at once. Otherwise the
  // control goes to DefControl.
  if (oWnd->OwnerHwnd() != 0) {
    if (Create()) oWnd->AddControl(self);
    return;
  }
  oWnd->DefControl(self);
}

void TControl::ColorsFrom(const Value& text, const Value& pane) {
  // When neither argument is a number, the colors stay as they are.
  if (!text.IsNumber() && !pane.IsNumber()) return;
  // A missing text color comes from the owner, or from the system when there is no owner. For
  // example, text 255 with pane NIL gives SetColor(255, the system window color).
  const gui::ColorRef t = text.IsNumber() ? static_cast<gui::ColorRef>(text.num())
                          : oWnd != nullptr ? oWnd->OwnerClrText()
                                            : gui::GetSysColor(gui::kColorWindowText);
  const gui::ColorRef p = pane.IsNumber() ? static_cast<gui::ColorRef>(pane.num())
                                          : gui::GetSysColor(gui::kColorWindow);
  SetColor(t, p);
}

void TControl::PlaceAt(int row, int col, int width, int height, bool pixel) {
  // Without pixel, rows are 14 px and columns 8 px. Row 2, column 5 gives top 28 and left 40, and
  // width 80, height 20 then gives right 119 and bottom 47.
  nTop = pixel ? row : row * 14;
  nLeft = pixel ? col : col * 8;
  nBottom = nTop + height - 1;
  nRight = nLeft + width - 1;
}

gui::LResult TControl::CallDefault(uint32_t msg, gui::WParam w, gui::LParam l) {
  // A subclassed window gets its class's own procedure; a kit class window gets the system
  // default.
  if (old_proc_ != nullptr) return gui::CallWindowProc(old_proc_, hWnd, msg, w, l);
  return gui::DefWindowProc(hWnd, msg, w, l);
}

gui::Hgdi TControl::GetDC() {
  // One DC is created lazily and shared by nested callers; nPaintCount counts the uses still open.
  if (hdc_ == 0) {
    // With no live window it returns 0 and leaves the count unchanged.
    if (hWnd == 0 || !gui::IsWindow(hWnd)) return 0;
    hdc_ = gui::RegisterDc(gui::GetDC(hWnd));
  }
  ++nPaintCount;
  return hdc_;
}

void TControl::ReleaseDC() {
  // Extra ReleaseDC calls stop at zero, and the DC is freed only when the last use ends.
  if (nPaintCount > 0) --nPaintCount;
  if (nPaintCount == 0 && hdc_ != 0) {
    gui::DeleteDc(hdc_);
    hdc_ = 0;
  }
}

gui::LResult TControl::OnPaint(uint32_t msg, gui::WParam w, gui::LParam l) {
  gui::LResult r = 0;
  // A subclassed window paints itself through its class procedure. This branch is reached only in
  // design mode, for the dots.
  if (old_proc_ != nullptr) {
    r = CallDefault(msg, w, l);
  } else {
    // hDC is the paint's while it lasts; a DC taken before comes back after.
    const gui::Hgdi outer = hdc_;
    const int outer_count = nPaintCount;
    gui::PaintStruct ps;
    hdc_ = gui::RegisterDc(gui::BeginPaint(hWnd, &ps));
    // The count is set to 1, so a GetDC and ReleaseDC pair inside Paint goes 2 and back to 1 and
    // never frees the paint's DC.
    nPaintCount = 1;
    if (gui::Dc* dc = gui::DcFrom(hdc_)) Paint(*dc);
    gui::DeleteDc(hdc_);
    hdc_ = outer;
    nPaintCount = outer_count;
    // hWnd is checked again because handlers run during Paint can clear it.
    if (hWnd != 0) gui::EndPaint(hWnd, ps);
  }
  // The dots are drawn after the control's own painting, so they stay on top.
  if (InDesign() && hWnd != 0 && gui::IsWindow(hWnd)) PaintDesignDots();
  return r;
}

namespace {
constexpr int kDotSize = 4;
constexpr int kMinDesignSide = 8;
}  // namespace

void TControl::PaintDesignDots() {
  gui::Dc dc = gui::GetDC(hWnd);
  const gui::Rect c = gui::GetClientRect(hWnd);
  const gui::BrushPtr black = gui::CreateSolidBrush(gui::Rgb(0, 0, 0));
  // Three positions per axis. For a client 100 px wide, x is 0, 48 and 96.
  const int xs[] = {c.left, (c.left + c.right - kDotSize) / 2, c.right - kDotSize};
  const int ys[] = {c.top, (c.top + c.bottom - kDotSize) / 2, c.bottom - kDotSize};
  for (int y : ys) {
    for (int x : xs) {
      // The centre is skipped, which leaves eight dots around the edges.
      if (x == xs[1] && y == ys[1]) continue;
      gui::FillRect(dc, gui::Rect{x, y, x + kDotSize, y + kDotSize}, *black);
    }
  }
}

std::optional<gui::LResult> TControl::DesignEvent(uint32_t msg, gui::WParam, gui::LParam l) {
  switch (msg) {
    case gui::WM_NCHITTEST: return gui::HTCLIENT;  // a label's press comes here too
    case gui::WM_LBUTTONDOWN:
    case gui::WM_LBUTTONDBLCLK: {
      const gui::Point p{gui::XFromLParam(l), gui::YFromLParam(l)};
      const gui::Rect c = gui::GetClientRect(hWnd);
      // A press within two dot sizes of the bottom-right corner resizes. For a 100×40 client, that
      // means x ≥ 92 and y ≥ 32.
      drag_.resize = p.x >= c.right - 2 * kDotSize && p.y >= c.bottom - 2 * kDotSize;
      drag_.from = gui::ClientToScreen(hWnd, p);
      // The start is kept in the parent's client coordinates, the same space Move uses.
      drag_.start = gui::MapWindowRect(0, gui::GetParent(hWnd), gui::GetWindowRect(hWnd));
      gui::SetCapture(hWnd);
      lCaptured = true;
      return 0;
    }
    case gui::WM_MOUSEMOVE: {
      // A move with no press returns nullopt, so it goes on to normal handling.
      if (!lCaptured) return std::nullopt;
      const gui::Point now = gui::ClientToScreen(hWnd, {gui::XFromLParam(l), gui::YFromLParam(l)});
      const int dx = now.x - drag_.from.x;
      const int dy = now.y - drag_.from.y;
      const gui::Rect& s = drag_.start;
      if (drag_.resize) {
        // The top-left stays fixed and each side keeps at least 8 px: a start width of 50 dragged
        // by dx -60 gives 8.
        Move(s.top, s.left, std::max(kMinDesignSide, s.Width() + dx),
             std::max(kMinDesignSide, s.Height() + dy));
      } else {
        Move(s.top + dy, s.left + dx, s.Width(), s.Height());
      }
      return 0;
    }
    case gui::WM_LBUTTONUP:
      if (!lCaptured) return std::nullopt;
      lCaptured = false;
      // Capture is released only if this window still holds it.
      if (gui::GetCapture() == hWnd) gui::ReleaseCapture();
      return 0;
    default: return std::nullopt;
  }
}

gui::LResult TControl::Dispatch(uint32_t msg, gui::WParam w, gui::LParam l) {
  // Holds a reference for the whole handling, since a block can drop the last one, for example by
  // ending the control's window.
  const std::shared_ptr<Object> keep = weak_from_this().lock();
  return HandleEvent(msg, w, l);
}

gui::LResult TControl::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  // A design handler's result ends the message; nullopt lets it go on to normal handling.
  if (InDesign() && hWnd != 0) {
    if (const std::optional<gui::LResult> r = DesignEvent(msg, w, l)) return *r;
  }
  switch (msg) {
    case gui::WM_PAINT:
      // A subclassed control paints through its class procedure. In design mode it still goes
      // through OnPaint so the dots are added.
      if (old_proc_ == nullptr || InDesign()) return OnPaint(msg, w, l);
      break;
    case gui::WM_ERASEBKGND:
      if (old_proc_ == nullptr) return 1;  // Paint covers the whole control
      break;
    case gui::WM_SETFOCUS: {
      // The default runs first, so the window already has focus when GotFocus runs its blocks.
      const gui::LResult r = CallDefault(msg, w, l);
      GotFocus(static_cast<gui::Hwnd>(w));
      return r;
    }
    case gui::WM_KILLFOCUS: {
      const gui::LResult r = CallDefault(msg, w, l);
      LostFocus(static_cast<gui::Hwnd>(w));
      return r;
    }
    case gui::WM_KEYDOWN:
      // true means a block swallowed the key, so the window never sees it.
      if (KeyDown(static_cast<int>(w), l)) return 0;
      // F1 unless a block took it: the control's help, through its owner.
      if (w == static_cast<gui::WParam>(gui::VK_F1) && oWnd != nullptr && oWnd->ControlHelp(this)) {
        return 0;
      }
      break;
    case gui::WM_CHAR:
      if (KeyChar(static_cast<int>(w), l)) return 0;
      break;
    case gui::WM_LBUTTONDOWN:
      if (LButtonDown(MouseRow(l), MouseCol(l), w)) return 0;
      break;
    case gui::WM_LBUTTONUP:
      if (LButtonUp(MouseRow(l), MouseCol(l), w)) return 0;
      break;
    case gui::WM_LBUTTONDBLCLK:
      if (LDblClick(MouseRow(l), MouseCol(l), w)) return 0;
      break;
    case gui::WM_RBUTTONDOWN:
      if (RButtonDown(MouseRow(l), MouseCol(l), w)) return 0;
      break;
    case gui::WM_MOUSEMOVE:
      // The control's cursor while the mouse is over it.
      if (oCursor != nullptr && oCursor->hCursor() != 0) oCursor->Set();
      if (oWnd != nullptr) oWnd->ControlHovered(this);
      if (MouseMove(MouseRow(l), MouseCol(l), w)) return 0;
      break;
    case gui::WM_SETCURSOR:
      if (oCursor != nullptr && oCursor->hCursor() != 0) {
        oCursor->Set();
        return 1;
      }
      break;
    case gui::WM_GETDLGCODE:
      // A nonzero nDlgCode replaces the class's answer.
      return GetDlgCode(CallDefault(msg, w, l));
    case gui::WM_SIZE:
      // The low word is the new client width and the high word the height.
      ReSize(gui::LoWord(static_cast<uintptr_t>(l)), gui::HiWord(static_cast<uintptr_t>(l)));
      break;
    case kKitClick:
      Click();
      return 0;
    case kKitChange:
      Change();
      return 0;
    case kKitCloseUp:
      CloseUp();
      return 0;
    case kKitRefocus:
      // refocusing_ makes GotFocus skip the When check, so focus sent back after a failed Valid is
      // not passed on again.
      refocusing_ = true;
      gui::SetFocus(hWnd);
      refocusing_ = false;
      return 0;
    case kKitSkip: {
      const gui::Hwnd dlg = gui::GetParent(hWnd);
      // A nonzero w steps to the previous item; zero steps to the next.
      const gui::Hwnd next = gui::GetNextDlgTabItem(dlg, hWnd, w != 0);
      // Focus moves only when there is another item to take it.
      if (next != 0 && next != hWnd) gui::SetFocus(next);
      return 0;
    }
    case gui::WM_DESTROY:
      Destroy();
      break;
    case gui::WM_NCDESTROY: {
      // The default runs first while the handle is still valid. Then everything tied to the window
      // is cleared; a zero hWnd makes later calls skip window work.
      const gui::LResult r = CallDefault(msg, w, l);
      if (hdc_ != 0) gui::DeleteDc(hdc_);  // a DC of a window that is gone
      hdc_ = 0;
      nPaintCount = 0;
      Detach();
      hWnd = 0;
      old_proc_ = nullptr;
      return r;
    }
    default:
      break;
  }
  return CallDefault(msg, w, l);
}

void TControl::Refresh() {
  if (hWnd == 0 || !gui::IsWindow(hWnd)) return;
  // The whole area is marked for erasing, and UpdateWindow paints it now rather than on a later
  // pass.
  gui::InvalidateRect(hWnd, nullptr, true);
  gui::UpdateWindow(hWnd);
}

void TControl::SetColor(gui::ColorRef text, gui::ColorRef pane) {
  nClrText = Value::Int(text);
  nClrPane = Value::Int(pane);
  // The brush is replaced on each call.
  oBrush = gui::CreateSolidBrush(pane);
  if (hWnd != 0 && gui::IsWindow(hWnd)) gui::InvalidateRect(hWnd, nullptr, true);
}

void TControl::SetFont(std::shared_ptr<kit::TFont> font) {
  oFont = std::move(font);
  if (hWnd != 0 && oFont != nullptr) gui::SetWindowFont(hWnd, oFont->hFont(), true);
}

void TControl::SetText(std::string_view text) {
  // The caption is kept even without a window; Create uses it as the window text.
  cCaption = std::string(text);
  if (hWnd != 0) gui::SetWindowText(hWnd, text);
}

std::string TControl::GetText() const {
  return hWnd != 0 ? gui::GetWindowText(hWnd) : cCaption;
}

void TControl::GotFocus(gui::Hwnd previous) {
  lFocused = true;
  // When the When block refuses focus, focus is passed on by posting kKitSkip, which is handled
  // after this message ends.
  if (!refocusing_ && !lWhen()) {
    // Passed on after this message: the direction is the user's (Shift+Tab goes back).
    const bool back = gui::GetKeyState(gui::VK_SHIFT) < 0;
    gui::PostMessage(hWnd, kKitSkip, back ? 1 : 0);
    return;
  }
  // Shows the control's message on the owner's message line.
  if (oWnd != nullptr) oWnd->SetMsg(cMsg);
  if (oWnd != nullptr) oWnd->ControlFocused(this, previous);
  EvalIf(bGotFocus, {Value::FromObject(shared_from_this())});
}

void TControl::LostFocus(gui::Hwnd next) {
  lFocused = false;
  EvalIf(bLostFocus, {Value::FromObject(shared_from_this())});
  // The owner's message is cleared only when this control had one to show.
  if (oWnd != nullptr && !cMsg.empty()) oWnd->SetMsg("");
  // Only a move to another control of the same window asks the valid block: a message box or
  // another application may take the focus without it.
  const TControl* target = FromHwnd(next);
  // A target whose lCancelsValid is true lets focus leave without the Valid check.
  if (target != nullptr && target->lCancelsValid()) return;
  // Focus going to nothing, to this window or to another top-level window skips validation. When
  // Valid fails, kKitRefocus is posted so focus comes back after this message.
  if (next != 0 && next != hWnd && SameRoot(next, hWnd) && bValid.IsBlock() && !lValid()) {
    gui::PostMessage(hWnd, kKitRefocus);
  }
}

bool TControl::KeyDown(int key, gui::LParam flags) {
  if (!bKeyDown.IsBlock()) return false;
  const Value r = EvalIf(bKeyDown, {Value::Int(key), Value::Int(flags), Value::FromObject(shared_from_this())});
  // A block returning false gives true (the key is swallowed); anything else passes the key on.
  return r.IsLogical() ? !r.logical() : false;
}

bool TControl::KeyChar(int key, gui::LParam flags) {
  if (!bKeyChar.IsBlock()) return false;
  const Value r = EvalIf(bKeyChar, {Value::Int(key), Value::Int(flags), Value::FromObject(shared_from_this())});
  // A block answering false swallows the key (the kit's convention for key filters).
  return r.IsLogical() && !r.logical();
}

bool TControl::LButtonDown(int row, int col, gui::WParam keys) {
  // A new press clears lCaptured.
  lCaptured = false;
  if (bLClicked.IsBlock()) {
    EvalIf(bLClicked, {Value::Int(row), Value::Int(col), Value::Int(keys), Value::FromObject(shared_from_this())});
  }
  // Returns false, so the window's default press handling still runs after the block.
  return false;
}

bool TControl::LButtonUp(int row, int col, gui::WParam keys) {
  if (bLButtonUp.IsBlock()) {
    EvalIf(bLButtonUp, {Value::Int(row), Value::Int(col), Value::Int(keys), Value::FromObject(shared_from_this())});
  }
  return false;
}

bool TControl::LDblClick(int row, int col, gui::WParam keys) {
  if (!bLDblClick.IsBlock()) return false;
  EvalIf(bLDblClick, {Value::Int(row), Value::Int(col), Value::Int(keys), Value::FromObject(shared_from_this())});
  return false;
}

bool TControl::RButtonDown(int row, int col, gui::WParam keys) {
  if (!bRClicked.IsBlock()) return false;
  EvalIf(bRClicked, {Value::Int(row), Value::Int(col), Value::Int(keys), Value::FromObject(shared_from_this())});
  // Returns true once a block has run, so the default right-button handling is skipped.
  return true;
}

bool TControl::MouseMove(int row, int col, gui::WParam keys) {
  if (!bMMoved.IsBlock()) return false;
  EvalIf(bMMoved, {Value::Int(row), Value::Int(col), Value::Int(keys), Value::FromObject(shared_from_this())});
  return false;
}

// Does nothing in the base; kKitClick messages call it.
void TControl::Click() {}

gui::LResult TControl::GetDlgCode(gui::LResult own) {
  return nDlgCode != 0 ? nDlgCode : own;
}

void TControl::ReSize(int width, int height) {
  // The position is read relative to the owner's window, so all three must exist.
  if (hWnd == 0 || oWnd == nullptr || oWnd->OwnerHwnd() == 0) return;
  const gui::Rect r = gui::MapWindowRect(0, oWnd->OwnerHwnd(), gui::GetWindowRect(hWnd));
  nTop = r.top;
  nLeft = r.left;
  // Width and height come from WM_SIZE: top 10 with height 20 gives nBottom 29.
  nBottom = r.top + height - 1;
  nRight = r.left + width - 1;
}

void TControl::End() {
  // WM_NCDESTROY then detaches the object and clears hWnd.
  if (hWnd != 0 && gui::IsWindow(hWnd)) gui::DestroyWindow(hWnd);
}

bool TControl::lWhen() {
  if (!bWhen.IsBlock()) return true;
  // Anything that is not logical counts as true, so a block returning NIL allows focus.
  return EvalIf(bWhen, {Value::FromObject(shared_from_this())}).AsLogical(true);
}

bool TControl::lValid() {
  if (!bValid.IsBlock()) return true;
  return EvalIf(bValid, {Value::FromObject(shared_from_this())}).AsLogical(true);
}

void TControl::SetFocus() {
  if (hWnd != 0) gui::SetFocus(hWnd);
}

void TControl::Enable() {
  if (hWnd != 0) gui::EnableWindow(hWnd, true);
}

void TControl::Disable() {
  if (hWnd != 0) gui::EnableWindow(hWnd, false);
}

void TControl::Show() {
  lVisible = true;
  // SW_SHOWNA shows the window without activating it.
  if (hWnd != 0) gui::ShowWindow(hWnd, gui::SW_SHOWNA);
}

void TControl::Hide() {
  lVisible = false;
  if (hWnd != 0) gui::ShowWindow(hWnd, gui::SW_HIDE);
}

void TControl::Move(int top, int left, int width, int height, bool repaint) {
  // A width of 0 or less keeps the current size: Move(5, 5, 0, 0) only repositions.
  if (width <= 0) width = nWidth();
  if (height <= 0) height = nHeight();
  nTop = top;
  nLeft = left;
  nBottom = top + height - 1;
  nRight = left + width - 1;
  if (hWnd != 0) gui::MoveWindow(hWnd, left, top, width, height, repaint);
}

gui::DialogItem TControl::cToChar(std::string_view class_name, gui::Size base) const {
  gui::DialogItem item;
  item.class_name = std::string(class_name.empty() ? ItemClassName() : class_name);
  item.id = nId;
  item.caption = cCaption;
  item.style = nStyle | gui::WS_CHILD;
  // Pixels to dialog units: x by 4 / base width, y by 8 / base height (MapDialogRect reversed).
  const int bx = std::max(1, base.cx), by = std::max(1, base.cy);
  item.rect = {gui::MulDiv(nLeft, 4, bx), gui::MulDiv(nTop, 8, by),
               gui::MulDiv(nRight + 1, 4, bx), gui::MulDiv(nBottom + 1, 8, by)};
  return item;
}

TControl* TControl::FromHwnd(gui::Hwnd hwnd) {
  auto it = Attached().find(hwnd);
  return it == Attached().end() ? nullptr : it->second;
}

bool TControl::RegisterKitClass(std::string_view name, uint32_t style) {
  // Returns false when the class is already registered, so false also means the class was
  // registered earlier.
  if (gui::IsClassRegistered(name)) return false;
  gui::WindowClass wc;
  wc.name = std::string(name);
  wc.style = style;
  // Every kit class shares one procedure that finds its control by handle.
  wc.proc = WindowProcFor();
  return gui::RegisterClass(wc);
}

gui::WndProc TControl::WindowProcFor() {
  return [](gui::Hwnd hwnd, uint32_t msg, gui::WParam w, gui::LParam l) -> gui::LResult {
    TControl* control = FromHwnd(hwnd);
    // Kit class windows have no old procedure, so the last message only detaches and clears the
    // handle.
    if (msg == gui::WM_NCDESTROY && control != nullptr) {
      control->Detach();
      control->hWnd = 0;
      return gui::DefWindowProc(hwnd, msg, w, l);
    }
    if (control == nullptr) {
      // Before Initiate (the template made the window) the control paints nothing of its own.
      if (msg == gui::WM_PAINT) {
        gui::PaintStruct ps;
        gui::BeginPaint(hwnd, &ps);
        gui::EndPaint(hwnd, ps);
        return 0;
      }
      return gui::DefWindowProc(hwnd, msg, w, l);
    }
    // Dispatch keeps the object alive while the message is handled.
    return control->Dispatch(msg, w, l);
  };
}

void TControl::Attach() {
  // A later Attach of another object to the same handle replaces the entry.
  if (hWnd != 0) Attached()[hWnd] = this;
}

void TControl::Detach() {
  // Entries are matched by object, not by hWnd, so they go even after hWnd has been cleared or
  // changed.
  for (auto it = Attached().begin(); it != Attached().end();) {
    it = it->second == this ? Attached().erase(it) : std::next(it);
  }
}

}  // namespace xb::ui
