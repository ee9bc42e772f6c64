/*
 * TWindow is the base top-level window. Setup turns the options into pixels and a style, registers
 * the shared "TWindow" class, whose procedure finds the object by handle and calls HandleEvent,
 * and then creates and attaches the native window. HandleEvent takes the control-centre copy-data
 * records and the script message first. mHandleEvent then hands each other message to a virtual
 * handler (commands, keys, mouse, paint, scrolling, focus, destruction), falling back to
 * DefaultHandling. Shared state (the control-centre link, the script and help hooks, the
 * activation and direct-mode flags) lives in slots of the current context. Controls live in
 * aControls and are found by handle or id for colours, notifications and focus.
 */
#include "ui/window/window.h"

#include <utility>

#include "platform/gui/dialog.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/menu.h"
#include "platform/gui/message.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/error.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "ui/kit/menu_draw.h"
#include "ui/window/window_registry.h"

namespace xb::ui {

using window_registry::DefaultWindow;
using window_registry::Handles;
using window_registry::MainWindow;

namespace {

// Each hook is kept in a slot of the current context rather than in a plain global, and the
// setters below swap it and return the previous one.
constinit ContextSlot<ControlCentreLink> kLinkSlot("control centre link");
ControlCentreLink& Link() { return CurrentContext().Get(kLinkSlot); }

constinit ContextSlot<ScriptHook> kScriptSlot("script hook");
ScriptHook& Script() { return CurrentContext().Get(kScriptSlot); }

constinit ContextSlot<HelpHook> kHelpSlot("help hook");
HelpHook& Help() { return CurrentContext().Get(kHelpSlot); }

// The module's flags: a window activation in progress, the direct mode.
struct WindowFlags {
  // This is true only while Activate runs; ActivationInProgress reports it.
  bool activating = false;
  bool direct_mode = false;
};
constinit ContextSlot<WindowFlags> kFlagsSlot("window flags");
WindowFlags& Flags() { return CurrentContext().Get(kFlagsSlot); }

// GetKeyState returns a negative value while the key is held down.
bool CtrlHeld() { return gui::GetKeyState(gui::VK_CONTROL) < 0; }

// The row and column of a mouse message's lParam.
int MouseRow(gui::LParam l) { return static_cast<int16_t>(gui::HiWord(static_cast<uintptr_t>(l))); }
int MouseCol(gui::LParam l) { return static_cast<int16_t>(gui::LoWord(static_cast<uintptr_t>(l))); }

bool IsCtlColor(uint32_t msg) {
  // This covers the range of control-colour messages, except the dialog's, which gets default
  // handling.
  return msg >= gui::WM_CTLCOLORMSGBOX && msg <= gui::WM_CTLCOLORSTATIC &&
         msg != gui::WM_CTLCOLORDLG;
}

}  // namespace

ControlCentreLink SetControlCentreLink(ControlCentreLink link) {
  // The previous link is returned so that a caller can put it back.
  return std::exchange(Link(), std::move(link));
}

// A record is ignored unless a record_code decoder is set and the sender passes from_panel when
// that test is given. The decoded code selects at most one handler. Unknown codes and missing
// handlers are skipped, and the answer is always 0.
gui::LResult DispatchCopyData(gui::WParam sender, gui::LParam record) {
  const ControlCentreLink& link = Link();
  if (!link.record_code) return 0;
  if (link.from_panel && !link.from_panel(sender)) return 0;
  const int code = link.record_code(record);
  switch (code) {
    case 1001:
      if (link.mail_spool) link.mail_spool(record);
      break;
    case 1003:
    case 1005:
    case 1006:
      // These three codes share one spool handler, which receives the code so it can tell them
      // apart.
      if (link.exec_spool) link.exec_spool(code, record);
      break;
    case 1012:
      if (link.close_app) link.close_app();
      break;
    default:
      break;
  }
  return 0;
}

HelpHook SetHelpHook(HelpHook hook) { return std::exchange(Help(), std::move(hook)); }

ScriptHook SetScriptHook(ScriptHook hook) { return std::exchange(Script(), std::move(hook)); }

void RunScriptHook(TWindow& window, gui::LParam l) {
  // The hook gets 0 for its first two arguments, then the window and the message's lParam.
  if (Script()) Script()(0, 0, window, l);
}

TWindow::TWindow() {
  nClrPane = gui::GetSysColor(gui::kColorWindow);
  nClrText = 0xFFFFFF;
  // The name is registered with the window system, so every window gets the same message number
  // and HandleEvent can compare against it.
  nMsgScript = gui::RegisterWindowMessage(kScriptMessageName);
}

TWindow::~TWindow() {
  // The handle's entry and the default-window pointer are dropped, so nothing keeps a pointer to
  // the freed object.
  if (hWnd != 0) Handles().erase(hWnd);
  if (DefaultWindow() == this) DefaultWindow() = nullptr;
  if (menu_bar_brush_ != 0) gui::DeleteObject(menu_bar_brush_);
}

void TWindow::Register(std::string_view class_name) {
  // The class is registered once per process, and later windows reuse it. Its procedure falls back
  // to DefWindowProc for any handle FromHwnd cannot map to an object.
  if (gui::IsClassRegistered(class_name)) return;
  gui::WindowClass wc;
  wc.name = std::string(class_name);
  wc.style = gui::CS_VREDRAW | gui::CS_HREDRAW | gui::CS_DBLCLKS | gui::CS_GLOBALCLASS;
  wc.proc = [](gui::Hwnd hwnd, uint32_t msg, gui::WParam w, gui::LParam l) -> gui::LResult {
    TWindow* window = FromHwnd(hwnd);
    if (window == nullptr) return gui::DefWindowProc(hwnd, msg, w, l);
    return window->HandleEvent(msg, w, l);
  };
  gui::RegisterClass(wc);
  lRegistered = true;
}

// The border name is compared in upper case. For example, border "none" with a caption and system
// menu gives WS_CLIPCHILDREN, WS_POPUP, WS_CAPTION and WS_SYSMENU. Border names other than NONE
// and SINGLE add nothing.
uint32_t TWindow::DefaultStyle(const NewOptions& o) {
  uint32_t style = gui::WS_CLIPCHILDREN;
  const std::string border = ToUpper(o.border);
  if (border == "NONE") style |= gui::WS_POPUP;
  if (border == "SINGLE") style |= gui::WS_THICKFRAME;
  if (o.caption) {
    style |= gui::WS_CAPTION;
    if (o.sysmenu) style |= gui::WS_SYSMENU;
    if (o.minimize) style |= gui::WS_MINIMIZEBOX;
    if (o.maximize) style |= gui::WS_MAXIMIZEBOX;
  }
  if (o.vscroll) style |= gui::WS_VSCROLL;
  if (o.hscroll) style |= gui::WS_HSCROLL;
  return style;
}

std::shared_ptr<TWindow> TWindow::New(const NewOptions& o) {
  auto window = std::make_shared<TWindow>();
  return window->Setup(o) ? window : nullptr;
}

bool TWindow::Setup(const NewOptions& o) {
  TWindow* window = this;
  int top = o.top, left = o.left, bottom = o.bottom, right = o.right;
  // Grid units are 16-pixel rows and 8-pixel columns, so row 2 and column 10 become top 32 and
  // left 80.
  if (!o.pixel) top *= 16, left *= 8, bottom *= 16, right *= 8;
  window->nTop = top, window->nLeft = left, window->nBottom = bottom, window->nRight = right;
  window->cCaption = o.title;
  // A non-zero style replaces DefaultStyle completely, including its caption and scroll-bar bits.
  window->nStyle = o.style != 0 ? o.style : DefaultStyle(o);
  window->oWnd = o.owner;
  window->oIcon = o.icon;
  // SetColor creates a solid brush of the pane colour. An explicit brush then replaces it.
  window->SetColor(o.clr_text, o.clr_pane.value_or(gui::GetSysColor(gui::kColorWindow)));
  if (o.brush != nullptr) window->oBrush = o.brush;
  Register("TWindow");
  gui::Hwnd parent = 0;
  uint32_t style = window->nStyle;
  // With an owner that has a handle, the window is created as its child: WS_POPUP is dropped and
  // WS_CHILD added. nStyle keeps the style as asked.
  if (o.owner != nullptr && o.owner->hWnd != 0) {
    parent = o.owner->hWnd;
    style = (style & ~gui::WS_POPUP) | gui::WS_CHILD;
  }
  // The bounds are inclusive, so left 80 and right 399 give a width of 320.
  const gui::Hwnd hwnd = gui::CreateWindowEx(0, "TWindow", window->cCaption, style, left, top,
                                             right - left + 1, bottom - top + 1, parent);
  // On failure a creation error is raised, Setup returns false, and New returns null.
  if (hwnd == 0) {
    WNDCREATEERROR("TWindow", window->cCaption);
    return false;
  }
  window->AttachHandle(hwnd);
  window->Link();
  if (o.menu) window->SetMenu(o.menu);
  // Scroll-bar objects are made from the style actually used, so a style without the bits gets
  // none.
  if (style & gui::WS_VSCROLL) oVScroll = TScrollBar::WinNew(hwnd, /*vertical=*/true);
  if (style & gui::WS_HSCROLL) oHScroll = TScrollBar::WinNew(hwnd, /*vertical=*/false);
  SETWNDDEFAULT(window);
  return true;
}

std::shared_ptr<TWindow> TWindow::New(int top, int left, int bottom, int right,
                                      std::string_view title, uint32_t style, bool pixel) {
  NewOptions o;
  o.top = top, o.left = left, o.bottom = bottom, o.right = right;
  o.title = std::string(title);
  o.style = style;
  o.pixel = pixel;
  return New(o);
}

void TWindow::Activate(std::string_view show, std::function<void(TWindow&)> init) {
  Flags().activating = true;
  nResult = 0;
  if (bLog) bLog(*this);
  const std::string mode = ToUpper(show);
  // The mode is matched by prefix in upper case: "max" means maximized, "ICON" minimized and "N"
  // normal. Empty or unmatched modes hide the window.
  int cmd = gui::SW_HIDE;
  if (!mode.empty() && std::string_view("NORMAL").starts_with(mode)) cmd = gui::SW_SHOWNORMAL;
  else if (!mode.empty() && std::string_view("ICONIZED").starts_with(mode)) cmd = gui::SW_SHOWMINIMIZED;
  else if (!mode.empty() && std::string_view("MAXIMIZED").starts_with(mode)) cmd = gui::SW_SHOWMAXIMIZED;
  gui::ShowWindow(hWnd, cmd);
  gui::UpdateWindow(hWnd);
  lVisible = true;
  // The first window activated while no message loop is running, and while no main window is
  // alive, becomes the main window. Destroy later ends the application when that window is
  // destroyed.
  if (MainWindow().expired() && gui::LoopDepth() == 0) {
    MainWindow() = std::static_pointer_cast<TWindow>(shared_from_this());
  }
  // The caller's init runs before bInit, and both run before ReSize, so controls they add are laid
  // out.
  if (init) init(*this);
  if (bInit) bInit(*this);
  ReSize();
  Flags().activating = false;
}

bool TWindow::End(int result) {
  // A bValid block returning false vetoes the close and leaves the window open. Otherwise nResult
  // is set before destruction, so it can be read afterwards.
  if (bValid && !bValid()) return false;
  nResult = result;
  if (hWnd != 0) gui::DestroyWindow(hWnd);
  return true;
}

gui::LResult TWindow::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  if (msg == gui::WM_COPYDATA) return DispatchCopyData(w, l);
  // The script message is taken only when its registration gave a number and wParam is
  // kScriptStart. Other wParam values go on to mHandleEvent.
  if (msg == nMsgScript && nMsgScript != 0 && w == kScriptStart) {
    RunScriptHook(*this, l);
    return 0;
  }
  return mHandleEvent(msg, w, l);
}

gui::LResult TWindow::mHandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  if (IsCtlColor(msg)) {
    // For these messages lParam is the control's handle and wParam the device context.
    return CtlColor(static_cast<gui::Hwnd>(l), reinterpret_cast<gui::Dc*>(w));
  }
  switch (msg) {
    case gui::WM_COMMAND:
      // A menu command: the bar's item runs its action.
      if (l == 0 && gui::HiWord(w) <= 1 && oMenu && oMenu->Command(gui::LoWord(w))) return 0;
      return Command(w, l);
    case gui::WM_MENUSELECT:
      MenuSelect(gui::LoWord(w), gui::HiWord(w), static_cast<gui::Hmenu>(l));
      return 0;
    case gui::WM_INITMENUPOPUP:
      InitMenuPopup(static_cast<gui::Hmenu>(w));
      return 0;
    case gui::WM_SIZE:
      // The bars keep to their sides; the client control fills the rest.
      ReSize();
      if (bResized.IsBlock()) {
        // The block gets the size type, then the new client width and height from the low and high
        // words of lParam.
        EvalIf(bResized, {Value::Int(static_cast<int64_t>(w)),
                          Value::Int(gui::LoWord(static_cast<uintptr_t>(l))),
                          Value::Int(gui::HiWord(static_cast<uintptr_t>(l)))});
      }
      break;
    case gui::WM_SYSCOMMAND:
      // A non-zero answer means the command was handled, so the default action (for example the
      // default close) is skipped.
      if (SysCommand(w, l) != 0) return 0;
      break;
    case gui::WM_MOUSEMOVE:
      MouseMove(static_cast<int16_t>(gui::HiWord(static_cast<uintptr_t>(l))),
                static_cast<int16_t>(gui::LoWord(static_cast<uintptr_t>(l))), w);
      break;
    case gui::WM_NCMOUSEMOVE:
      NcMouseMove();
      break;
    case gui::WM_MBUTTONDOWN:
      // The middle button's press returns without default handling, unlike the other button-down
      // messages below.
      MButtonDown(static_cast<int16_t>(gui::HiWord(static_cast<uintptr_t>(l))),
                  static_cast<int16_t>(gui::LoWord(static_cast<uintptr_t>(l))), w);
      return 0;
    case gui::WM_LBUTTONDOWN:
      // Left and right presses only run their blocks, and the message then still gets default
      // handling.
      if (bLClicked.IsBlock()) {
        EvalIf(bLClicked, {Value::Int(static_cast<int16_t>(gui::HiWord(static_cast<uintptr_t>(l)))),
                           Value::Int(static_cast<int16_t>(gui::LoWord(static_cast<uintptr_t>(l)))),
                           Value::Int(static_cast<int64_t>(w))});
      }
      break;
    case gui::WM_RBUTTONDOWN:
      if (bRClicked.IsBlock()) {
        EvalIf(bRClicked, {Value::Int(static_cast<int16_t>(gui::HiWord(static_cast<uintptr_t>(l)))),
                           Value::Int(static_cast<int16_t>(gui::LoWord(static_cast<uintptr_t>(l)))),
                           Value::Int(static_cast<int64_t>(w))});
      }
      break;
    case gui::WM_LBUTTONDBLCLK:
      if (bLDblClick.IsBlock()) {
        EvalIf(bLDblClick, {Value::Int(MouseRow(l)), Value::Int(MouseCol(l)),
                            Value::Int(static_cast<int64_t>(w))});
      }
      break;
    case gui::WM_LBUTTONUP:
      LButtonUp(MouseRow(l), MouseCol(l), w);
      break;
    case gui::WM_MBUTTONUP:
      MButtonUp(MouseRow(l), MouseCol(l), w);
      break;
    case gui::WM_RBUTTONUP:
      RButtonUp(MouseRow(l), MouseCol(l), w);
      break;
    case gui::WM_MOUSEWHEEL:
      MouseWheel(MouseRow(l), MouseCol(l), w);
      break;
    case gui::WM_MOVE:
      Moved(MouseRow(l), MouseCol(l));
      break;
    case gui::WM_NCACTIVATE:
      NcActivate(w != 0);
      break;
    case gui::WM_NCPAINT:
      NcPaint();
      break;
    case kWmPaletteChanged:
      return PaletteChanged(static_cast<gui::Hwnd>(w));
    case kWmQueryNewPalette:
      return QueryNewPalette();
    case kWmQueryDragIcon:
      return QueryDragIcon();
    case gui::WM_TIMER:
      return Timer(static_cast<uintptr_t>(w));
    case kWmTaskBar:
      TaskBar(w, l);
      return 0;
    case gui::WM_GETMINMAXINFO:
      GetMinMaxInfo(l);
      break;
    case kWmDdeInitiate:
      return DdeInitiate(static_cast<gui::Hwnd>(w), l);
    case kWmDdeExecute:
      return DdeExecute(static_cast<gui::Hwnd>(w), l);
    case kWmDdeTerminate:
      DdeTerminate(static_cast<gui::Hwnd>(w));
      return 0;
    case kWmDdeAck:
      return 0;
    case kWmAsyncSelect:
      AsyncSelect(w, l);
      return 0;
    case kWmCommNotify:
      CommNotify(w, l);
      return 0;
    case gui::WM_NOTIFY:
      return Notify(w, l);
    case gui::WM_HSCROLL:
    case gui::WM_VSCROLL:
      // A scroll-bar control's notification goes to its object.
      if (l != 0) {
        if (TControl* control = ControlOfHwnd(static_cast<gui::Hwnd>(l))) {
          const int code = gui::LoWord(w);
          const int pos = static_cast<int16_t>(gui::HiWord(w));
          if (msg == gui::WM_VSCROLL) control->VScroll(code, pos);
          else control->HScroll(code, pos);
          return 0;
        }
      } else if (TScrollBar* bar = (msg == gui::WM_VSCROLL ? oVScroll : oHScroll).get()) {
        // The window's own bar.
        bar->VScroll(gui::LoWord(w), static_cast<int16_t>(gui::HiWord(w)));
        return 0;
      }
      break;
    case gui::WM_MENUCHAR:
      if (gui::LResult r = 0; KitMenuMessage(msg, w, l, &r)) return r;
      break;
    case gui::WM_DRAWITEM:
      if (l != 0 && DrawItem(w, l) != 0) return 1;
      break;
    case gui::WM_MEASUREITEM:
      if (l != 0 && MeasureItem(w, l) != 0) return 1;
      break;
    case gui::WM_ERASEBKGND:
      // wParam is the device context. When EraseBkGnd fills the background, 1 is returned so the
      // default erase is skipped.
      if (w != 0 && EraseBkGnd(*reinterpret_cast<gui::Dc*>(w))) return 1;
      break;
    case gui::WM_PAINT: {
      gui::PaintStruct ps;
      gui::Dc dc = gui::BeginPaint(hWnd, &ps);
      const gui::Rect& r = ps.rcPaint;
      // cPS holds the paint rectangle as "top,left,bottom,right", for example "0,0,200,300", only
      // while Paint runs.
      cPS = std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) +
            "," + std::to_string(r.right);
      Paint(dc, ps);
      cPS.clear();
      gui::EndPaint(hWnd, ps);
      return 0;
    }
    case gui::WM_CHAR:
      return KeyChar(static_cast<int>(w), l);
    case gui::WM_KEYDOWN:
      if (KeyDown(static_cast<int>(w), l) != 0) return 0;
      break;
    case gui::WM_SETFOCUS:
      GotFocus();
      break;
    case gui::WM_KILLFOCUS:
      KillFocus(static_cast<gui::Hwnd>(w));
      break;
    case gui::WM_NCDESTROY: {
      // The window list may hold the last reference: the object lives until this message ends.
      const std::shared_ptr<Object> keep = weak_from_this().lock();
      const gui::Hwnd old = hWnd;
      // A tooltip is destroyed only when this window is its parent.
      if (GETTOOLTIP() != 0 && gui::GetParent(GETTOOLTIP()) == old) DestroyToolTip();
      Destroy();
      Handles().erase(old);
      // Zeroing hWnd makes later calls such as Show, Refresh or Move leave the native window
      // alone.
      hWnd = 0;
      return DefaultHandling(msg, w, l);
    }
    default:
      break;
  }
  return DefaultHandling(msg, w, l);
}

gui::LResult TWindow::DefaultHandling(uint32_t msg, gui::WParam w, gui::LParam l) {
  return gui::DefWindowProc(hWnd, msg, w, l);
}

gui::LResult TWindow::Command(gui::WParam w, gui::LParam l) {
  const int code = gui::HiWord(w);
  const int id = gui::LoWord(w);
  // Only control notifications are handled here, since a zero lParam carries no control. The
  // control's own answer to the forwarded message is returned.
  if (l == 0) return 0;
  const gui::Hwnd control = static_cast<gui::Hwnd>(l);
  // The kit's notifications to its controls: click, selection, and code 8.
  if (code == 0) return gui::SendMessage(control, 2048, 0, 0);
  if (code == 8) return gui::SendMessage(control, 2066, 0, 0);
  if (code == 1) return gui::SendMessage(control, 2053, 0, 0);
  // For code 7 the registered message is sent and 0 returned. Other codes give 0.
  if (code == 7) {
    gui::SendMessage(control, gui::RegisterWindowMessage("FM_OPENUP"), 0, 0);
  }
  (void)id;
  return 0;
}

gui::LResult TWindow::CtlColor(gui::Hwnd control, gui::Dc* dc) {
  TControl* object = ControlOfHwnd(control);
  const std::string cls = ToUpper(gui::GetClassName(control));
  // Static and button controls are drawn transparently, with the control's own colours where it
  // has numbers and the window's otherwise. They get the window's brush.
  if (cls == "STATIC" || cls == "BUTTON") {
    if (dc != nullptr) {
      dc->SetBkMode(gui::kTransparent);
      const bool has_pane = object != nullptr && object->nClrPane.IsNumber();
      const bool has_text = object != nullptr && object->nClrText.IsNumber();
      dc->SetBkColor(has_pane ? static_cast<gui::ColorRef>(object->nClrPane.num()) : nClrPane);
      dc->SetTextColor(has_text ? static_cast<gui::ColorRef>(object->nClrText.num()) : nClrText);
    }
    return reinterpret_cast<gui::LResult>(oBrush.get());
  }
  // Other controls are coloured only when they have their own brush. Returning 0 leaves their
  // colours to default handling.
  if (object == nullptr || object->Brush() == nullptr) return 0;
  if (dc != nullptr) {
    dc->SetBkMode(gui::kOpaque);
    if (object->nClrPane.IsNumber()) dc->SetBkColor(static_cast<gui::ColorRef>(object->nClrPane.num()));
    if (object->nClrText.IsNumber()) dc->SetTextColor(static_cast<gui::ColorRef>(object->nClrText.num()));
  }
  return reinterpret_cast<gui::LResult>(object->Brush().get());
}

gui::LResult TWindow::KeyChar(int key, gui::LParam flags) {
  // The order is: an extended key's SetKey block, then bKeyChar, then Esc forwarded to the owner
  // window, then default handling.
  nLastKey = key;
  // An extended key (its key data has bit 24) runs the block set for it.
  if ((static_cast<uint64_t>(flags) & 16777216u) != 0) {
    if (auto it = key_blocks_.find(key); it != key_blocks_.end() && it->second) {
      it->second(key);
      return 0;
    }
  }
  if (bKeyChar) {
    bKeyChar(key);
    return 0;
  }
  if (key == gui::VK_ESCAPE && oWnd != nullptr && oWnd->hWnd != 0) {
    return gui::SendMessage(oWnd->hWnd, gui::WM_CHAR, static_cast<gui::WParam>(key), flags);
  }
  return DefaultHandling(gui::WM_CHAR, static_cast<gui::WParam>(key), flags);
}

gui::LResult TWindow::KeyDown(int key, gui::LParam flags) {
  nLastKey = key;
  const bool shift = gui::GetKeyState(gui::VK_SHIFT) < 0;
  // For a child window (oWnd set), Tab moves among the owner's controls starting from this window.
  // A top-level window starts from the current focus. Shift reverses the direction.
  if (key == gui::VK_TAB) {
    TWindow* inside = oWnd != nullptr ? oWnd : this;
    const gui::Hwnd from = oWnd != nullptr ? hWnd : gui::GetFocus();
    if (shift) inside->GoPrevCtrl(from);
    else inside->GoNextCtrl(from);
    return 1;
  }
  if (CtrlHeld() && (key == gui::VK_F4 || key == gui::VK_F6) && IsKindOf("TMDICHILD") &&
      oWnd != nullptr && oWnd->hWnd != 0) {
    // OR-ing in 1 makes the result non-zero, so the key counts as handled whatever the parent
    // answered.
    return gui::SendMessage(oWnd->hWnd, gui::WM_KEYDOWN, static_cast<gui::WParam>(key), flags) | 1;
  }
  // A key bound with SetKey comes before F1 help and the other key callbacks.
  if (auto it = key_blocks_.find(key); it != key_blocks_.end() && it->second) {
    it->second(key);
    return 1;
  }
  if (key == gui::VK_F1) {
    HelpF1();
    return 1;
  }
  if (OnKeyDown) {
    OnKeyDown(key, flags);
    return 1;
  }
  if (bKeyDown) {
    bKeyDown(key);
    return 1;
  }
  // The key is passed up only when the owner is the real parent. A zero answer lets mHandleEvent
  // apply default handling.
  if (oWnd != nullptr && oWnd->hWnd != 0 && hWnd != 0 && gui::GetParent(hWnd) == oWnd->hWnd) {
    return oWnd->KeyDown(key, flags);
  }
  return 0;
}

void TWindow::SetKey(int key, std::function<void(int key)> block) {
  // An empty function removes the key's binding.
  if (block) key_blocks_[key] = std::move(block);
  else key_blocks_.erase(key);
}

bool TWindow::ControlTakesKeyMenu(gui::LParam letter) {
  // The dialog manager has looked for the letter among the controls' texts; a control that
  // marks its letters otherwise (the tabs of a strip) gets it before the menu bar does.
  for (const std::shared_ptr<TControl>& c : std::vector(aControls)) {
    if (c->hWnd != 0 && gui::IsWindowVisible(c->hWnd) && gui::IsWindowEnabled(c->hWnd) &&
        c->SysCommand(static_cast<int>(gui::SC_KEYMENU), static_cast<int>(gui::LoWord(letter)), 0)) {
      return true;
    }
  }
  return false;
}

gui::LResult TWindow::SysCommand(gui::WParam w, gui::LParam l) {
  // The low four bits of a system command are masked off before comparing.
  const uint32_t cmd = static_cast<uint32_t>(w) & 0xFFF0;
  if (cmd == gui::SC_KEYMENU && l != 0 && ControlTakesKeyMenu(l)) return 1;
  // When no control takes the letter, a SetKey block for F10 runs instead of the menu. Answering 0
  // lets default handling open the menu bar.
  if (cmd == gui::SC_KEYMENU) {
    if (auto it = key_blocks_.find(gui::VK_F10); it != key_blocks_.end() && it->second) {
      it->second(gui::VK_F10);
      return 1;
    }
    return 0;
  }
  // Values below 61440 go to oSysMenu's Command.
  if (w < 61440) {
    if (oSysMenu && oSysMenu->Command(static_cast<int>(w))) return 1;
    return 0;
  }
  if (cmd == gui::SC_CLOSE) {
    // Closing goes through End with IDCANCEL, so bValid can keep the window open. Answering 1
    // stops the default close either way.
    End(gui::IDCANCEL);
    return 1;
  }
  (void)l;
  return 0;
}

gui::LResult TWindow::MouseMove(int row, int col, gui::WParam keys) {
  // The cursor is reset on every move, to oCursor or the arrow, before the status message, tooltip
  // and both callbacks.
  gui::SetCursor(oCursor != 0 ? oCursor : gui::LoadCursor(gui::IDC_ARROW));
  SetMsg(cMsg);
  CheckToolTip();
  if (OnMouseMove) OnMouseMove(row, col, keys);
  if (bMMoved) bMMoved(row, col, keys);
  return 0;
}

void TWindow::MButtonDown(int row, int col, gui::WParam keys) {
  if (bMButtonDown) bMButtonDown(row, col, keys);
}

gui::LResult TWindow::Notify(gui::WParam w, gui::LParam l) {
  // A bNotify block takes every notification. Otherwise the listed codes become a message that is
  // sent only when the control's class defines it.
  if (bNotify) return bNotify(w, l);
  if (l == 0) return 0;
  const auto& hdr = *reinterpret_cast<const gui::NmHdr*>(l);
  std::string_view message;
  if (hdr.code == 103 || hdr.code == -402) message = "SelChanged";
  if (hdr.code == -759) message = "Changed";
  if (message.empty()) return 0;
  if (TControl* control = ControlOfHwnd(hdr.hwndFrom)) {
    if (control->Class().Find(ToUpper(message)) != nullptr) control->Send(message);
  }
  return 0;
}

bool TWindow::Destroy() {
  UnLink();
  // Destroying the main window posts the quit message, which ends the message loop.
  if (WNDMAIN().get() == this) gui::PostQuitMessage(0);
  if (DefaultWindow() == this) DefaultWindow() = nullptr;
  return true;
}

gui::Hwnd TWindow::GoNextCtrl(gui::Hwnd from) {
  if (hWnd == 0) return 0;
  // The window system's tab order is used, and 0 is returned without moving focus when there is no
  // other item.
  const gui::Hwnd next = gui::GetNextDlgTabItem(hWnd, from, false);
  if (next != 0) gui::SetFocus(next);
  return next;
}

gui::Hwnd TWindow::GoPrevCtrl(gui::Hwnd from) {
  if (hWnd == 0) return 0;
  const gui::Hwnd prev = gui::GetNextDlgTabItem(hWnd, from, true);
  if (prev != 0) gui::SetFocus(prev);
  return prev;
}

gui::Hwnd TWindow::FirstActiveCtrl() const {
  // Starting from no item, the forward search gives the first tab stop and the backward one gives
  // the last.
  return hWnd != 0 ? gui::GetNextDlgTabItem(hWnd, 0, false) : 0;
}

gui::Hwnd TWindow::LastActiveCtrl() const {
  return hWnd != 0 ? gui::GetNextDlgTabItem(hWnd, 0, true) : 0;
}

void TWindow::HelpTopic() { ShowHelp(nHelpId); }

bool TWindow::ControlHelp(TControl* control) {
  // The control's own help topic is used when it is non-zero, else the window's.
  ShowHelp(control != nullptr && control->nHelpId != 0 ? control->nHelpId : nHelpId);
  return true;
}

void TWindow::ShowHelp(int topic) {
  if (Help()) Help()(*this, topic);
}

void TWindow::ControlFocused(TControl* control, gui::Hwnd) {
  if (control == nullptr) return;
  hCtlFocus = control->hWnd;
  // The control is held by a weak reference, so a destroyed control is not kept alive.
  ctl_focus_ = std::static_pointer_cast<TControl>(control->shared_from_this());
}

TControl* TWindow::LastFocusedControl() const {
  auto control = ctl_focus_.lock();
  // A control that still exists but has lost its handle counts as none.
  return control != nullptr && control->hWnd != 0 ? control.get() : nullptr;
}

void TWindow::ReSize() {
  if (oMsgBar != nullptr) oMsgBar->Adjust();
  // The button bar follows its side.
  if (oBar != nullptr && oBar->hWnd != 0) gui::SendMessage(oBar->hWnd, kKitAdjust);
  // The client control fills the client area minus the message bar's height. For example, a
  // 640x480 client with a 22-pixel bar gives the client control 640x458 at the top-left.
  if (oClient != nullptr && oClient->hWnd != 0 && hWnd != 0) {
    gui::Rect r = gui::GetClientRect(hWnd);
    if (oMsgBar != nullptr && oMsgBar->hWnd != 0) {
      r.bottom -= gui::GetWindowRect(oMsgBar->hWnd).Height();
    }
    oClient->Move(r.top, r.left, r.Width(), r.Height(), true);
  }
}

void TWindow::Move(int top, int left, int width, int height, bool repaint) {
  // A zero width or height keeps the current one, and the stored bounds stay inclusive.
  if (width == 0) width = nWidth();
  if (height == 0) height = nHeight();
  nTop = top, nLeft = left, nBottom = top + height - 1, nRight = left + width - 1;
  if (hWnd != 0) gui::MoveWindow(hWnd, left, top, width, height, repaint);
}

void TWindow::Center() {
  if (hWnd == 0) return;
  const gui::Rect r = gui::GetWindowRect(hWnd);
  // The window is centred on the screen: a 400x300 window on a 1920x1080 screen goes to top 390
  // and left 760.
  Move((gui::GetSystemMetrics(gui::SM_CYSCREEN) - r.Height()) / 2,
       (gui::GetSystemMetrics(gui::SM_CXSCREEN) - r.Width()) / 2, r.Width(), r.Height());
}

// The live caption is read while the window exists, else the stored one.
std::string TWindow::cTitle() const { return hWnd != 0 ? gui::GetWindowText(hWnd) : cCaption; }

void TWindow::cTitle(std::string_view title) {
  cCaption = std::string(title);
  if (hWnd != 0) gui::SetWindowText(hWnd, cCaption);
}

void TWindow::Show() {
  if (hWnd != 0) gui::ShowWindow(hWnd, gui::SW_SHOW);
}

void TWindow::Hide() {
  if (hWnd != 0) gui::ShowWindow(hWnd, gui::SW_HIDE);
}

void TWindow::Refresh(bool erase) {
  if (hWnd != 0) gui::InvalidateRect(hWnd, nullptr, erase);
}

bool TWindow::IsOwnChild(gui::Hwnd hwnd) const { return hwnd != 0 && gui::GetParent(hwnd) == hWnd; }

bool TWindow::EraseBkGnd(gui::Dc& dc) {
  // Without a brush or a handle, false leaves the erase to default handling.
  if (oBrush == nullptr || hWnd == 0) return false;
  gui::FillRect(dc, gui::GetClientRect(hWnd), *oBrush);
  return true;
}

gui::LResult TWindow::Paint(gui::Dc& dc, const gui::PaintStruct& ps) {
  // Without a bPainted block nothing is drawn beyond what BeginPaint validates.
  if (bPainted) return bPainted(dc, ps);
  return 0;
}

void TWindow::GotFocus() {
  lFocused = true;
  // The focus goes back to the control that had it, else to the first one.
  if (hWnd != 0) {
    TControl* last = LastFocusedControl();
    const gui::Hwnd target = last != nullptr ? last->hWnd : FirstActiveCtrl();
    // Focus is restored only to a direct child of this window.
    if (target != 0 && IsOwnChild(target)) gui::SetFocus(target);
  }
  if (bGotFocus) bGotFocus();
}

void TWindow::LostFocus() {
  lFocused = false;
  if (bLostFocus) bLostFocus();
}

void TWindow::SetColor(gui::ColorRef text, gui::ColorRef pane) {
  nClrText = text;
  nClrPane = pane;
  // Each call creates a new brush that replaces oBrush.
  oBrush = gui::CreateSolidBrush(pane);
}

void TWindow::SetFont(std::shared_ptr<kit::TFont> font) {
  oFont = std::move(font);
  if (hWnd != 0 && oFont != nullptr) gui::SetWindowFont(hWnd, oFont->hFont(), true);
}

std::shared_ptr<kit::TFont> TWindow::GetFont() {
  // The font comes from the window, then its owner, then the native window's font, then a System
  // font.
  if (oFont != nullptr) return oFont;
  if (oWnd != nullptr && oWnd->oFont != nullptr) return oWnd->oFont;
  if (hWnd != 0) {
    if (gui::FontPtr f = gui::GetWindowFont(hWnd)) return kit::TFont::FromFont(std::move(f));
  }
  return kit::TFont::New("System", 0, -12);
}

TControl* TWindow::ControlOfHwnd(gui::Hwnd child) const {
  TControl* found = nullptr;
  for (const auto& control : aControls) {
    // Handles are compared on their low 16 bits only, and the last matching control in the list
    // wins.
    if (control != nullptr && (control->hWnd & 0xFFFF) == (child & 0xFFFF) && control->hWnd != 0) {
      found = control.get();
    }
  }
  return found;
}

TControl* TWindow::ControlOfId(int id) const {
  for (const auto& control : aControls) {
    if (control != nullptr && control->nId == id) return control.get();
  }
  return nullptr;
}

void TWindow::DefControl(std::shared_ptr<TControl> control) {
  if (control == nullptr) return;
  // A control without an id gets the first free one from 100 up: with 100 and 101 taken it gets
  // 102.
  if (control->nId == 0) {
    int next = 100;
    while (ControlOfId(next) != nullptr) ++next;
    control->nId = next;
  } else if (ControlOfId(control->nId) != nullptr) {
    Error error;
    error.subsystem = kGuiSubsystem;
    error.description = "Duplicated Id";
    std::string number = std::to_string(control->nId);
    // The id is padded to six characters, so id 105 reads "No:    105". The duplicate control is
    // not added.
    if (number.size() < 6) number.insert(0, 6 - number.size(), ' ');
    error.operation = "No: " + number;
    error.severity = kSevError;
    RaiseError(error);
    return;
  }
  // The handle is reset, so the control is created later by its window.
  control->hWnd = 0;
  control->oWnd = this;
  aControls.push_back(std::move(control));
}

std::shared_ptr<TControl>* TWindow::BarSlot(int side) {
  // Sides 0 to 4 pick the button bar, top, left, right and bottom slots. Any other side gives
  // null.
  std::shared_ptr<TControl>* slots[] = {&oBar, &oTop, &oLeft, &oRight, &oBottom};
  return side >= 0 && side < 5 ? slots[side] : nullptr;
}

std::optional<gui::Size> TWindow::OwnerPlannedClientSize() const {
  // Empty or inverted bounds give no size. Otherwise the style's frame is subtracted and clamped
  // at 0.
  if (nRight <= nLeft || nBottom <= nTop) return std::nullopt;
  const gui::Rect frame = gui::AdjustWindowRectEx(gui::Rect{0, 0, 0, 0}, nStyle, 0);
  return gui::Size{std::max(0, nRight - nLeft + 1 - frame.Width()),
                   std::max(0, nBottom - nTop + 1 - frame.Height())};
}

void TWindow::SetMsg(std::string_view text) {
  if (oMsgBar != nullptr) oMsgBar->SetMsg(text);
}

void TWindow::AddControl(std::shared_ptr<TControl> control) {
  // Unlike DefControl, no id is assigned or checked, and the control's handle is kept.
  if (control == nullptr) return;
  control->oWnd = this;
  aControls.push_back(std::move(control));
}

namespace {

// The system's text for why a window could not be made: the window system fails for an unknown
// class or a bad parent.
std::string CreationErrorText(std::string_view class_name) {
  // An unregistered class gives the class message; a registered one is taken to have a bad parent.
  if (!gui::IsClassRegistered(class_name)) return "Cannot find window class.";
  return "Invalid window handle.";
}

}  // namespace

void WNDCREATEERROR(std::string_view class_name, std::string_view caption) {
  Error error;
  error.subsystem = kGuiSubsystem;
  error.description = "Cannot create window or control";
  error.severity = kSevError;
  // Each part of the operation text starts on its own CR LF line.
  error.operation = "\r\nClass: " + std::string(class_name) + "\r\nCaption: " +
                    std::string(caption) + "\r\nSystem Error: " + CreationErrorText(class_name);
  RaiseError(error);
}

bool REGISTERCLASS(std::string_view name, uint32_t style, gui::WndProc proc, gui::Cursor cursor,
                   std::optional<gui::ColorRef> background) {
  gui::WindowClass wc;
  wc.name = std::string(name);
  wc.style = style;
  // Defaults: DefWindowProc as the procedure, the arrow cursor, and the system window colour as
  // the background brush.
  wc.proc = proc ? std::move(proc) : gui::WndProc(&gui::DefWindowProc);
  wc.cursor = cursor != 0 ? cursor : gui::IDC_ARROW;
  wc.background = gui::CreateSolidBrush(background.value_or(gui::GetSysColor(gui::kColorWindow)));
  return gui::RegisterClass(wc);
}

bool ActivationInProgress() { return Flags().activating; }

bool LDIRECTMODE(std::optional<bool> value) {
  // The previous value is returned, and the flag changes only when a value is given.
  const bool old = Flags().direct_mode;
  if (value) Flags().direct_mode = *value;
  return old;
}

}  // namespace xb::ui
