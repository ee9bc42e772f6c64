#include "ui/window/window.h"

#include <unordered_map>
#include <utility>

#include "platform/db/workarea.h"
#include "platform/gui/message.h"
#include "platform/xbase/context.h"
#include "ui/window/dialog.h"
#include "ui/kit/menu_draw.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "platform/xbase/codeblock.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/value_helpers.h"
#include "platform/gui/dialog.h"
#include "platform/gui/bmp.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/menu.h"

namespace xb::ui {
namespace {

constinit ContextSlot<ControlCentreLink> kLinkSlot("control centre link");
ControlCentreLink& Link() { return CurrentContext().Get(kLinkSlot); }

constinit ContextSlot<ScriptHook> kScriptSlot("script hook");
ScriptHook& Script() { return CurrentContext().Get(kScriptSlot); }

// The module's window state in one object: the window list is declared last so that it goes
// first at exit, while the handle map that the windows' destructors touch still exists.
struct Registry {
  // Handle -> object, for every window of our classes (linked or not: a modal dialog is not in
  // the window list but its messages must still find it).
  std::unordered_map<gui::Hwnd, TWindow*> handles;
  std::vector<std::shared_ptr<TWindow>> list;
};

constinit ContextSlot<Registry> kWindowRegistrySlot("window objects");
Registry& WindowRegistry() { return CurrentContext().Get(kWindowRegistrySlot); }

std::vector<std::shared_ptr<TWindow>>& WindowList() { return WindowRegistry().list; }
std::unordered_map<gui::Hwnd, TWindow*>& Handles() { return WindowRegistry().handles; }

struct DefaultWindowHeld {
  TWindow* value = nullptr;
};
constinit ContextSlot<DefaultWindowHeld> kDefaultWindowSlot("default window");
TWindow*& DefaultWindow() { return CurrentContext().Get(kDefaultWindowSlot).value; }

constinit ContextSlot<std::weak_ptr<TWindow>> kMainWindowSlot("main window");
std::weak_ptr<TWindow>& MainWindow() { return CurrentContext().Get(kMainWindowSlot); }

constinit ContextSlot<HelpHook> kHelpSlot("help hook");
HelpHook& Help() { return CurrentContext().Get(kHelpSlot); }

constinit ContextSlot<HostLook> kHostLookSlot("host look");
HostLook& Host() { return CurrentContext().Get(kHostLookSlot); }

// The module's flags: the dark look, a window activation in progress, the direct mode.
struct WindowFlags {
  bool black_look = false;
  bool activating = false;
  bool direct_mode = false;
};
constinit ContextSlot<WindowFlags> kFlagsSlot("window flags");
WindowFlags& Flags() { return CurrentContext().Get(kFlagsSlot); }

bool CtrlHeld() { return gui::GetKeyState(gui::VK_CONTROL) < 0; }

// The row and column of a mouse message's lParam.
int MouseRow(gui::LParam l) { return static_cast<int16_t>(gui::HiWord(static_cast<uintptr_t>(l))); }
int MouseCol(gui::LParam l) { return static_cast<int16_t>(gui::LoWord(static_cast<uintptr_t>(l))); }

bool IsCtlColor(uint32_t msg) {
  return msg >= gui::WM_CTLCOLORMSGBOX && msg <= gui::WM_CTLCOLORSTATIC &&
         msg != gui::WM_CTLCOLORDLG;
}

}  // namespace

ControlCentreLink SetControlCentreLink(ControlCentreLink link) {
  return std::exchange(Link(), std::move(link));
}

gui::LResult DispatchCopyData(gui::LParam record) {
  const ControlCentreLink& link = Link();
  if (!link.record_code) return 0;
  const int code = link.record_code(record);
  switch (code) {
    case 1001:
      if (link.mail_spool) link.mail_spool(record);
      break;
    case 1003:
    case 1005:
    case 1006:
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
HostLook SetHostLook(HostLook host) { return std::exchange(Host(), std::move(host)); }

ScriptHook SetScriptHook(ScriptHook hook) { return std::exchange(Script(), std::move(hook)); }

void RunScriptHook(TWindow& window, gui::LParam l) {
  if (Script()) Script()(0, 0, window, l);
}

TWindow::TWindow() {
  nClrPane = gui::GetSysColor(gui::kColorWindow);
  nClrText = 0xFFFFFF;
  nMsgScript = gui::RegisterWindowMessage(kScriptMessageName);
}

TWindow::~TWindow() {
  if (hWnd != 0) Handles().erase(hWnd);
  if (DefaultWindow() == this) DefaultWindow() = nullptr;
  if (menu_bar_brush_ != 0) gui::DeleteObject(menu_bar_brush_);
}

const ClassInfo& TWindow::WindowClass() {
  static const ClassInfo info = [] {
    ClassInfo c =
      ClassInfo("TWINDOW")
          .Data("hWnd", [](Object& self) { return Value::Int(static_cast<TWindow&>(self).hWnd); })
          .Bind<&TWindow::nTop>("nTop")
          .Bind<&TWindow::nLeft>("nLeft")
          .Bind<&TWindow::nBottom>("nBottom")
          .Bind<&TWindow::nRight>("nRight")
          .Bind<&TWindow::cCaption>("cCaption")
          .Data("oMsgBar",
                [](Object& self) {
                  const auto& bar = static_cast<TWindow&>(self).oMsgBar;
                  return bar ? Value::FromObject(bar) : Value();
                },
                [](Object& self, const Value& v) {
                  static_cast<TWindow&>(self).oMsgBar =
                      v.IsObject() ? std::dynamic_pointer_cast<TMsgBar>(v.object()) : nullptr;
                })
          .Data("oBar",
                [](Object& self) {
                  const auto& bar = static_cast<TWindow&>(self).oBar;
                  return bar ? Value::FromObject(bar) : Value();
                })
          .Data("oTop",
                [](Object& self) {
                  const auto& bar = static_cast<TWindow&>(self).oTop;
                  return bar ? Value::FromObject(bar) : Value();
                })
          .Data("oLeft",
                [](Object& self) {
                  const auto& bar = static_cast<TWindow&>(self).oLeft;
                  return bar ? Value::FromObject(bar) : Value();
                })
          .Data("oRight",
                [](Object& self) {
                  const auto& bar = static_cast<TWindow&>(self).oRight;
                  return bar ? Value::FromObject(bar) : Value();
                })
          .Data("oBottom",
                [](Object& self) {
                  const auto& bar = static_cast<TWindow&>(self).oBottom;
                  return bar ? Value::FromObject(bar) : Value();
                })
          .Data("nClrText",
                [](Object& self) { return Value::Int(static_cast<TWindow&>(self).nClrText); })
          .Data("nClrPane",
                [](Object& self) { return Value::Int(static_cast<TWindow&>(self).nClrPane); })
          .Bind<&TWindow::nResult>("nResult")
          .Bind<&TWindow::nLastKey>("nLastKey")
          .Bind<&TWindow::lVisible>("lVisible")
          .Bind<&TWindow::lFocused>("lFocused")
          .Bind<&TWindow::lClassic>("lClassic")
          .Data("nMsgScript",
                [](Object& self) { return Value::Int(static_cast<TWindow&>(self).nMsgScript); })
          .Bind<&TWindow::cToolTipEx>("cToolTipEx")
          .Bind<&TWindow::cBmpLeft>("cBmpLeft")
          .Bind<&TWindow::cBmpFoot>("cBmpFoot")
          .Bind<&TWindow::cFoot>("cFoot")
          .Bind<&TWindow::cVarName>("cVarName")
          .Bind<&TWindow::cMsg>("cMsg")
          .Bind<&TWindow::nHelpId>("nHelpId")
          .Bind<&TWindow::lActive>("lActive")
          .Bind<&TWindow::lLog>("lLog")
          .Bind<&TWindow::lDashBoard>("lDashBoard")
          .Bind<&TWindow::lFullScreen>("lFullScreen")
          .Bind<&TWindow::lFondo>("lFondo")
          .Bind<&TWindow::cMsgInfo>("cMsgInfo")
          .Data("cToolTip", [](Object& self) { return static_cast<TWindow&>(self).cToolTip; },
                [](Object& self, const Value& v) { static_cast<TWindow&>(self).cToolTip = v; })
          .Data("Cargo", [](Object& self) { return static_cast<TWindow&>(self).Cargo; },
                [](Object& self, const Value& v) { static_cast<TWindow&>(self).Cargo = v; })
          .Data("bLClicked", [](Object& self) { return static_cast<TWindow&>(self).bLClicked; },
                [](Object& self, const Value& v) { static_cast<TWindow&>(self).bLClicked = v; })
          .Data("bRClicked", [](Object& self) { return static_cast<TWindow&>(self).bRClicked; },
                [](Object& self, const Value& v) { static_cast<TWindow&>(self).bRClicked = v; })
          .Data("nToolTip", [](Object&) { return Value::Int(TWindow::nToolTip); },
                [](Object&, const Value& v) {
                  if (v.IsNumber()) TWindow::nToolTip = static_cast<int>(v.num());
                })
          .Method("End",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(
                        static_cast<TWindow&>(self).End(static_cast<int>(args[0].AsNumber(0))));
                  })
          .Method("cTitle",
                  [](Object& self, Args args) -> Value {
                    auto& w = static_cast<TWindow&>(self);
                    if (args[0].IsText()) w.cTitle(args[0].text());
                    return Value::Text(w.cTitle());
                  })
          .Method("Refresh",
                  [](Object& self, Args args) -> Value {
                    static_cast<TWindow&>(self).Refresh(args[0].AsLogical(true));
                    return {};
                  })
          .Method("Move",
                  [](Object& self, Args args) -> Value {
                    static_cast<TWindow&>(self).Move(
                        static_cast<int>(args[0].AsNumber(0)), static_cast<int>(args[1].AsNumber(0)),
                        static_cast<int>(args[2].AsNumber(0)), static_cast<int>(args[3].AsNumber(0)),
                        args[4].AsLogical(true));
                    return {};
                  })
          .Method("Center",
                  [](Object& self, Args) -> Value {
                    static_cast<TWindow&>(self).Center();
                    return {};
                  })
          .Method("Show",
                  [](Object& self, Args) -> Value {
                    static_cast<TWindow&>(self).Show();
                    return {};
                  })
          .Method("Hide",
                  [](Object& self, Args) -> Value {
                    static_cast<TWindow&>(self).Hide();
                    return {};
                  })
          .Method("nWidth",
                  [](Object& self, Args) -> Value {
                    return Value::Int(static_cast<TWindow&>(self).nWidth());
                  })
          .Method("nHeight",
                  [](Object& self, Args) -> Value {
                    return Value::Int(static_cast<TWindow&>(self).nHeight());
                  })
          .Method("ShowToolTip",
                  [](Object& self, Args args) -> Value {
                    static_cast<TWindow&>(self).ShowToolTip(
                        args[0].IsNumber() ? std::optional<int>(static_cast<int>(args[0].num())) : std::nullopt,
                        args[1].IsNumber() ? std::optional<int>(static_cast<int>(args[1].num())) : std::nullopt,
                        args[2].IsText() ? std::optional<std::string>(args[2].text()) : std::nullopt);
                    return {};
                  })
          .Method("ShowToolTip2",
                  [](Object& self, Args args) -> Value {
                    static_cast<TWindow&>(self).ShowToolTip2(
                        args[0].IsNumber() ? std::optional<int>(static_cast<int>(args[0].num())) : std::nullopt,
                        args[1].IsNumber() ? std::optional<int>(static_cast<int>(args[1].num())) : std::nullopt,
                        args[2].IsText() ? std::optional<std::string>(args[2].text()) : std::nullopt);
                    return {};
                  })
          .Method("CheckToolTip",
                  [](Object& self, Args) -> Value {
                    static_cast<TWindow&>(self).CheckToolTip();
                    return {};
                  })
          .Method("DestroyToolTip",
                  [](Object& self, Args) -> Value {
                    static_cast<TWindow&>(self).DestroyToolTip();
                    return {};
                  })
          .Method("GoNextCtrl",
                  [](Object& self, Args args) -> Value {
                    return Value::Int(static_cast<TWindow&>(self).GoNextCtrl(
                        static_cast<gui::Hwnd>(args[0].AsNumber(0))));
                  })
          .Method("GoPrevCtrl",
                  [](Object& self, Args args) -> Value {
                    return Value::Int(static_cast<TWindow&>(self).GoPrevCtrl(
                        static_cast<gui::Hwnd>(args[0].AsNumber(0))));
                  })
          .Method("FirstActiveCtrl",
                  [](Object& self, Args) -> Value {
                    return Value::Int(static_cast<TWindow&>(self).FirstActiveCtrl());
                  })
          .Method("LastActiveCtrl",
                  [](Object& self, Args) -> Value {
                    return Value::Int(static_cast<TWindow&>(self).LastActiveCtrl());
                  })
          .Method("HelpTopic",
                  [](Object& self, Args) -> Value {
                    static_cast<TWindow&>(self).HelpTopic();
                    return {};
                  })
          .Method("SaveToText",
                  [](Object& self, Args) -> Value {
                    return Value::Text(static_cast<TWindow&>(self).SaveToText());
                  })
          .Method("Save",
                  [](Object& self, Args) -> Value {
                    return Value::Text(static_cast<TWindow&>(self).Save());
                  })
          .Method("Load",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(static_cast<TWindow&>(self).Load(args[0].AsText()));
                  })
          .Method("SaveFile",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(static_cast<TWindow&>(self).SaveFile(std::string(args[0].AsText())));
                  })
          .Method("LoadFile",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(static_cast<TWindow&>(self).LoadFile(std::string(args[0].AsText())));
                  })
          .Method("GenDbf",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(static_cast<TWindow&>(self).GenDbf(args[0].AsText()));
                  })
          .Method("cGenPrg",
                  [](Object& self, Args) -> Value {
                    return Value::Text(static_cast<TWindow&>(self).cGenPrg());
                  })
          .Method("SetBlackLook",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(static_cast<TWindow&>(self).SetBlackLook(
                        args[0].AsLogical(true), args[1].AsLogical(false)));
                  })
          .Method("SetMenuBarInfo",
                  [](Object& self, Args args) -> Value {
                    return Value::Int(static_cast<TWindow&>(self).SetMenuBarInfo(
                        static_cast<gui::ColorRef>(args[0].AsNumber(3487029)),
                        args[1].IsNumber() ? std::optional<int>(static_cast<int>(args[1].num()))
                                           : std::nullopt));
                  })
          .Method("SetColor",
                  [](Object& self, Args args) -> Value {
                    auto& w = static_cast<TWindow&>(self);
                    w.SetColor(static_cast<gui::ColorRef>(args[0].AsNumber(w.nClrText)),
                               static_cast<gui::ColorRef>(args[1].AsNumber(w.nClrPane)));
                    return {};
                  })
          .Method("SetMsg", [](Object& self, Args args) -> Value {
            static_cast<TWindow&>(self).SetMsg(args[0].AsText());
            return {};
          });
    AddRoleMethods(c);
    AddEventMethods(c);
    return c;
  }();
  return info;
}

const ClassInfo& TWindow::Class() const { return WindowClass(); }

void TWindow::Register(std::string_view class_name) {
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

TWindow* TWindow::FromHwnd(gui::Hwnd hwnd) {
  auto it = Handles().find(hwnd);
  return it == Handles().end() ? nullptr : it->second;
}

void TWindow::AttachHandle(gui::Hwnd hwnd) {
  hWnd = hwnd;
  if (hwnd != 0) Handles()[hwnd] = this;
}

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
  int top = o.top, left = o.left, bottom = o.bottom, right = o.right;
  if (!o.pixel) top *= 16, left *= 8, bottom *= 16, right *= 8;
  window->nTop = top, window->nLeft = left, window->nBottom = bottom, window->nRight = right;
  window->cCaption = o.title;
  window->nStyle = o.style != 0 ? o.style : DefaultStyle(o);
  window->oWnd = o.owner;
  window->oIcon = o.icon;
  window->SetColor(o.clr_text, o.clr_pane.value_or(gui::GetSysColor(gui::kColorWindow)));
  if (o.brush != nullptr) window->oBrush = o.brush;
  Register("TWindow");
  gui::Hwnd parent = 0;
  uint32_t style = window->nStyle;
  if (o.owner != nullptr && o.owner->hWnd != 0) {
    parent = o.owner->hWnd;
    style = (style & ~gui::WS_POPUP) | gui::WS_CHILD;
  }
  const gui::Hwnd hwnd = gui::CreateWindowEx(0, "TWindow", window->cCaption, style, left, top,
                                             right - left + 1, bottom - top + 1, parent);
  if (hwnd == 0) {
    WNDCREATEERROR("TWindow", window->cCaption);
    return nullptr;
  }
  window->AttachHandle(hwnd);
  window->Link();
  if (o.menu) window->SetMenu(o.menu);
  SETWNDDEFAULT(window.get());
  return window;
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
  int cmd = gui::SW_HIDE;
  if (!mode.empty() && std::string_view("NORMAL").starts_with(mode)) cmd = gui::SW_SHOWNORMAL;
  else if (!mode.empty() && std::string_view("ICONIZED").starts_with(mode)) cmd = gui::SW_SHOWMINIMIZED;
  else if (!mode.empty() && std::string_view("MAXIMIZED").starts_with(mode)) cmd = gui::SW_SHOWMAXIMIZED;
  gui::ShowWindow(hWnd, cmd);
  gui::UpdateWindow(hWnd);
  lVisible = true;
  if (MainWindow().expired() && gui::LoopDepth() == 0) {
    MainWindow() = std::static_pointer_cast<TWindow>(shared_from_this());
  }
  if (init) init(*this);
  if (bInit) bInit(*this);
  ReSize();
  Flags().activating = false;
}

bool TWindow::End(int result) {
  if (bValid && !bValid()) return false;
  nResult = result;
  if (hWnd != 0) gui::DestroyWindow(hWnd);
  return true;
}

gui::LResult TWindow::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  if (msg == gui::WM_COPYDATA) return DispatchCopyData(l);
  if (msg == nMsgScript && nMsgScript != 0 && w == kScriptStart) {
    RunScriptHook(*this, l);
    return 0;
  }
  return mHandleEvent(msg, w, l);
}

gui::LResult TWindow::mHandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  if (IsCtlColor(msg)) {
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
      break;
    case gui::WM_SYSCOMMAND:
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
      MButtonDown(static_cast<int16_t>(gui::HiWord(static_cast<uintptr_t>(l))),
                  static_cast<int16_t>(gui::LoWord(static_cast<uintptr_t>(l))), w);
      return 0;
    case gui::WM_LBUTTONDOWN:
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
      }
      break;
    case gui::WM_MENUCHAR: {
      const int position = KitMenuChar(gui::LoWord(static_cast<uintptr_t>(w)), static_cast<gui::Hmenu>(l));
      if (position >= 0) return static_cast<gui::LResult>(gui::MakeWParam(static_cast<uint16_t>(position), gui::MNC_EXECUTE));
      break;
    }
    case gui::WM_DRAWITEM:
      if (l != 0 && DrawItem(w, l) != 0) return 1;
      break;
    case gui::WM_MEASUREITEM:
      if (l != 0 && MeasureItem(w, l) != 0) return 1;
      break;
    case gui::WM_ERASEBKGND:
      if (w != 0 && EraseBkGnd(*reinterpret_cast<gui::Dc*>(w))) return 1;
      break;
    case gui::WM_PAINT: {
      gui::PaintStruct ps;
      gui::Dc dc = gui::BeginPaint(hWnd, &ps);
      const gui::Rect& r = ps.rcPaint;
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
      if (GETTOOLTIP() != 0 && gui::GetParent(GETTOOLTIP()) == old) DestroyToolTip();
      Destroy();
      Handles().erase(old);
      hWnd = 0;
      return DefaultHandling(msg, w, l);
    }
    default:
      break;
  }
  return DefaultHandling(msg, w, l);
}

void TWindow::SetMenu(std::shared_ptr<TMenu> menu) {
  if (oMenu && oMenu != menu) oMenu->oWnd = nullptr;
  oMenu = std::move(menu);
  if (oMenu) {
    oMenu->SetTo(this);
  } else if (hWnd != 0) {
    gui::SetMenu(hWnd, 0);
  }
}

void TWindow::MenuOperation(std::string_view name) {
  using Operation = void (TWindow::*)();
  static constexpr std::pair<std::string_view, Operation> kOperations[] = {
      {"UnDo", &TWindow::UnDo},     {"ReDo", &TWindow::ReDo},
      {"Cut", &TWindow::Cut},       {"Copy", &TWindow::Copy},
      {"Paste", &TWindow::Paste},   {"Delete", &TWindow::Delete},
      {"SelectAll", &TWindow::SelectAll}, {"Find", &TWindow::Find},
      {"FindNext", &TWindow::FindNext},   {"Replace", &TWindow::Replace},
      {"Properties", &TWindow::Properties}, {"Print", &TWindow::Print}};
  if (name == "End") {
    End();
    return;
  }
  for (const auto& [operation, method] : kOperations) {
    if (operation == name) {
      (this->*method)();
      return;
    }
  }
}

void TWindow::MenuSelect(int id, uint32_t flags, gui::Hmenu menu) {
  cMsg.clear();
  oMItemSelect = Value();
  if (!(flags == 0xFFFF && menu == 0)) {  // else the menu closed
    for (TMenu* m : {oMenu.get(), oPopup.get()}) {
      if (m == nullptr) continue;
      const int key = (flags & gui::MF_POPUP) ? static_cast<int>(gui::GetSubMenu(menu, id)) : id;
      if (auto item = m->GetMenuItem(key)) {
        cMsg = item->cMsg;
        oMItemSelect = Value::FromObject(item);
        break;
      }
    }
  }
  SetMsg(cMsg);
}

void TWindow::InitMenuPopup(gui::Hmenu popup) {
  for (TMenu* m : {oMenu.get(), oPopup.get()}) {
    if (m == nullptr) continue;
    if (m->hMenu == popup) {
      m->Initiate();
      return;
    }
    if (auto item = m->GetMenuItem(static_cast<int>(popup))) {
      if (auto sub = item->SubMenu()) sub->Initiate();
      return;
    }
  }
}

gui::LResult TWindow::DefaultHandling(uint32_t msg, gui::WParam w, gui::LParam l) {
  return gui::DefWindowProc(hWnd, msg, w, l);
}

gui::LResult TWindow::Command(gui::WParam w, gui::LParam l) {
  const int code = gui::HiWord(w);
  const int id = gui::LoWord(w);
  if (l == 0) return 0;
  const gui::Hwnd control = static_cast<gui::Hwnd>(l);
  // The kit's notifications to its controls: click, selection, and code 8.
  if (code == 0) return gui::SendMessage(control, 2048, 0, 0);
  if (code == 8) return gui::SendMessage(control, 2066, 0, 0);
  if (code == 1) return gui::SendMessage(control, 2053, 0, 0);
  if (code == 7) {
    gui::SendMessage(control, gui::RegisterWindowMessage("FM_OPENUP"), 0, 0);
  }
  (void)id;
  return 0;
}

gui::LResult TWindow::CtlColor(gui::Hwnd control, gui::Dc* dc) {
  TControl* object = ControlOfHwnd(control);
  const std::string cls = ToUpper(gui::GetClassName(control));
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
  if (object == nullptr || object->Brush() == nullptr) return 0;
  if (dc != nullptr) {
    dc->SetBkMode(gui::kOpaque);
    if (object->nClrPane.IsNumber()) dc->SetBkColor(static_cast<gui::ColorRef>(object->nClrPane.num()));
    if (object->nClrText.IsNumber()) dc->SetTextColor(static_cast<gui::ColorRef>(object->nClrText.num()));
  }
  return reinterpret_cast<gui::LResult>(object->Brush().get());
}

gui::LResult TWindow::KeyChar(int key, gui::LParam flags) {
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
  if (key == gui::VK_TAB) {
    TWindow* inside = oWnd != nullptr ? oWnd : this;
    const gui::Hwnd from = oWnd != nullptr ? hWnd : gui::GetFocus();
    if (shift) inside->GoPrevCtrl(from);
    else inside->GoNextCtrl(from);
    return 1;
  }
  if (CtrlHeld() && (key == gui::VK_F4 || key == gui::VK_F6) && IsKindOf("TMDICHILD") &&
      oWnd != nullptr && oWnd->hWnd != 0) {
    return gui::SendMessage(oWnd->hWnd, gui::WM_KEYDOWN, static_cast<gui::WParam>(key), flags) | 1;
  }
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
  if (oWnd != nullptr && oWnd->hWnd != 0 && hWnd != 0 && gui::GetParent(hWnd) == oWnd->hWnd) {
    return oWnd->KeyDown(key, flags);
  }
  return 0;
}

void TWindow::SetKey(int key, std::function<void(int key)> block) {
  if (block) key_blocks_[key] = std::move(block);
  else key_blocks_.erase(key);
}

gui::LResult TWindow::SysCommand(gui::WParam w, gui::LParam l) {
  const uint32_t cmd = static_cast<uint32_t>(w) & 0xFFF0;
  if (cmd == gui::SC_KEYMENU) {
    if (auto it = key_blocks_.find(gui::VK_F10); it != key_blocks_.end() && it->second) {
      it->second(gui::VK_F10);
      return 1;
    }
    return 0;
  }
  if (w < 61440) {
    if (oSysMenu && oSysMenu->Command(static_cast<int>(w))) return 1;
    return 0;
  }
  if (cmd == gui::SC_CLOSE) {
    End(gui::IDCANCEL);
    return 1;
  }
  (void)l;
  return 0;
}

gui::LResult TWindow::MouseMove(int row, int col, gui::WParam keys) {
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

gui::LResult TWindow::DrawItem(gui::WParam w, gui::LParam l) {
  const auto& dis = *reinterpret_cast<const gui::DrawItemStruct*>(l);
  if (dis.CtlType == gui::ODT_MENU || w == 0) {
    // Menu items: the pop-up menu, the system menu, then the window's menu.
    for (TMenu* m : {oPopup.get(), oSysMenu.get(), oMenu.get()}) {
      if (m == nullptr) continue;
      auto item = m->GetMenuItem(static_cast<int>(dis.itemID));
      if (item == nullptr) continue;
      if (Host().draw_menu_item) {
        return Host().draw_menu_item(dis, item->cPrompt, item->SubMenu() != nullptr) ? 1 : 0;
      }
      break;
    }
    // Without the host's drawing, the kit draws its own menu items.
    return DrawKitMenuItem(dis) ? 1 : 0;
  }
  TControl* control = ControlOfId(static_cast<int>(dis.CtlID));
  if (control != nullptr && control->DrawItem(dis)) return 1;
  if (control != nullptr && control->hWnd != 0) {
    return gui::SendMessage(control->hWnd, kKitCommand, w, l);
  }
  return 0;
}

gui::LResult TWindow::MeasureItem(gui::WParam, gui::LParam l) {
  auto* mis = reinterpret_cast<gui::MeasureItemStruct*>(l);
  if (mis->CtlType == gui::ODT_MENU) {
    // The host's menu items (the dark look) are measured by their prompts; else the kit's own.
    if (!Host().draw_menu_item) return MeasureKitMenuItem(mis) ? 1 : 0;
    for (TMenu* m : {oPopup.get(), oSysMenu.get(), oMenu.get()}) {
      if (m == nullptr) continue;
      auto item = m->GetMenuItem(static_cast<int>(mis->itemID));
      if (item == nullptr) continue;
      std::string plain;
      for (char c : item->cPrompt) {
        if (c != '&') plain += c;
      }
      gui::Dc dc = gui::GetDC(0);
      int width = gui::GetTextExtentPoint32(dc, plain).cx + 20;
      if (item->bAction.IsBlock()) width += 20;
      mis->itemWidth = static_cast<uint32_t>(width);
      return 1;
    }
    return 0;
  }
  TControl* control = ControlOfId(static_cast<int>(mis->CtlID));
  return control != nullptr && control->FillMeasure(mis) ? 1 : 0;
}

bool TWindow::Destroy() {
  UnLink();
  if (WNDMAIN().get() == this) gui::PostQuitMessage(0);
  if (DefaultWindow() == this) DefaultWindow() = nullptr;
  return true;
}

gui::Hwnd TWindow::GoNextCtrl(gui::Hwnd from) {
  if (hWnd == 0) return 0;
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
  return hWnd != 0 ? gui::GetNextDlgTabItem(hWnd, 0, false) : 0;
}

gui::Hwnd TWindow::LastActiveCtrl() const {
  return hWnd != 0 ? gui::GetNextDlgTabItem(hWnd, 0, true) : 0;
}

void TWindow::HelpTopic() { ShowHelp(nHelpId); }

void TWindow::ShowHelp(int topic) {
  if (Help()) Help()(*this, topic);
}

void TWindow::ControlFocused(TControl* control, gui::Hwnd) {
  if (control == nullptr) return;
  hCtlFocus = control->hWnd;
  ctl_focus_ = std::static_pointer_cast<TControl>(control->shared_from_this());
}

TControl* TWindow::LastFocusedControl() const {
  auto control = ctl_focus_.lock();
  return control != nullptr && control->hWnd != 0 ? control.get() : nullptr;
}

void TWindow::ReSize() {
  if (oMsgBar != nullptr) oMsgBar->Adjust();
  // The button bar follows its side.
  if (oBar != nullptr && oBar->hWnd != 0) gui::SendMessage(oBar->hWnd, kKitAdjust);
  if (oClient != nullptr && oClient->hWnd != 0 && hWnd != 0) {
    gui::Rect r = gui::GetClientRect(hWnd);
    if (oMsgBar != nullptr && oMsgBar->hWnd != 0) {
      r.bottom -= gui::GetWindowRect(oMsgBar->hWnd).Height();
    }
    oClient->Move(r.top, r.left, r.Width(), r.Height(), true);
  }
}

void TWindow::Move(int top, int left, int width, int height, bool repaint) {
  if (width == 0) width = nWidth();
  if (height == 0) height = nHeight();
  nTop = top, nLeft = left, nBottom = top + height - 1, nRight = left + width - 1;
  if (hWnd != 0) gui::MoveWindow(hWnd, left, top, width, height, repaint);
}

void TWindow::Center() {
  if (hWnd == 0) return;
  const gui::Rect r = gui::GetWindowRect(hWnd);
  Move((gui::GetSystemMetrics(gui::SM_CYSCREEN) - r.Height()) / 2,
       (gui::GetSystemMetrics(gui::SM_CXSCREEN) - r.Width()) / 2, r.Width(), r.Height());
}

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
  if (oBrush == nullptr || hWnd == 0) return false;
  gui::FillRect(dc, gui::GetClientRect(hWnd), *oBrush);
  return true;
}

gui::LResult TWindow::Paint(gui::Dc& dc, const gui::PaintStruct& ps) {
  if (bPainted) return bPainted(dc, ps);
  return 0;
}

void TWindow::GotFocus() {
  lFocused = true;
  // The focus goes back to the control that had it, else to the first one.
  if (hWnd != 0) {
    TControl* last = LastFocusedControl();
    const gui::Hwnd target = last != nullptr ? last->hWnd : FirstActiveCtrl();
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
  oBrush = gui::CreateSolidBrush(pane);
}

void TWindow::SetFont(std::shared_ptr<kit::TFont> font) {
  oFont = std::move(font);
  if (hWnd != 0 && oFont != nullptr) gui::SetWindowFont(hWnd, oFont->hFont(), true);
}

std::shared_ptr<kit::TFont> TWindow::GetFont() {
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
  if (control->nId == 0) {
    int next = 100;
    while (ControlOfId(next) != nullptr) ++next;
    control->nId = next;
  } else if (ControlOfId(control->nId) != nullptr) {
    Error error;
    error.subsystem = "FiveWin";
    error.description = "Duplicated Id";
    std::string number = std::to_string(control->nId);
    if (number.size() < 6) number.insert(0, 6 - number.size(), ' ');
    error.operation = "No: " + number;
    error.severity = kSevError;
    RaiseError(error);
    return;
  }
  control->hWnd = 0;
  control->oWnd = this;
  aControls.push_back(std::move(control));
}

std::shared_ptr<TControl>* TWindow::BarSlot(int side) {
  std::shared_ptr<TControl>* slots[] = {&oBar, &oTop, &oLeft, &oRight, &oBottom};
  return side >= 0 && side < 5 ? slots[side] : nullptr;
}

void TWindow::SetMsg(std::string_view text) {
  if (oMsgBar != nullptr) oMsgBar->SetMsg(text);
}

void TWindow::AddControl(std::shared_ptr<TControl> control) {
  if (control == nullptr) return;
  control->oWnd = this;
  aControls.push_back(std::move(control));
}

void TWindow::Link() {
  auto self = std::static_pointer_cast<TWindow>(shared_from_this());
  for (auto& slot : WindowList()) {
    if (slot == self) return;
  }
  for (auto& slot : WindowList()) {
    if (slot == nullptr) {
      slot = self;
      return;
    }
  }
  WindowList().push_back(self);
}

void TWindow::UnLink() {
  for (auto& slot : WindowList()) {
    if (slot.get() == this) slot.reset();
  }
}

namespace {

// The properties the kit saves (aProperties) that are plain values.
Value PropertyOf(const TWindow& w, std::string_view name) {
  if (name == "cTitle") return Value::Text(w.cTitle());
  if (name == "cVarName") return Value::Text(w.cVarName);
  if (name == "nClrText") return Value::Int(w.nClrText);
  if (name == "nClrPane") return Value::Int(w.nClrPane);
  if (name == "nTop") return Value::Int(w.nTop);
  if (name == "nLeft") return Value::Int(w.nLeft);
  if (name == "nWidth") return Value::Int(w.nWidth());
  if (name == "nHeight") return Value::Int(w.nHeight());
  if (name == "Cargo") return w.Cargo;
  return Value();
}

constexpr std::string_view kProperties[] = {"cTitle", "cVarName", "nClrText", "nClrPane", "nTop",
                                            "nLeft",  "nWidth",   "nHeight",  "Cargo"};

}  // namespace

std::string TWindow::SaveToText() const {
  std::string out = "CLASS " + std::string(ClassName()) + "\r\n";
  for (std::string_view name : kProperties) {
    const Value v = PropertyOf(*this, name);
    if (v.IsNil()) continue;
    out += std::string(name) + "=" + std::string(1, v.TypeLetter()) + CVALTOCHAR(v) + "\r\n";
  }
  return out;
}

bool TWindow::Load(std::string_view text) {
  size_t start = 0;
  bool first = true;
  int width = nWidth(), height = nHeight();
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      first = false;
      if (line != "CLASS " + std::string(ClassName())) return false;
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq + 1 >= line.size()) continue;
    const std::string_view name = line.substr(0, eq);
    const char type = line[eq + 1];
    const std::string value(line.substr(eq + 2));
    const int number = type == 'N' ? std::atoi(value.c_str()) : 0;
    if (name == "cTitle") cTitle(value);
    else if (name == "cVarName") cVarName = value;
    else if (name == "nClrText") SetColor(static_cast<gui::ColorRef>(number), nClrPane);
    else if (name == "nClrPane") SetColor(nClrText, static_cast<gui::ColorRef>(number));
    else if (name == "nTop") nTop = number;
    else if (name == "nLeft") nLeft = number;
    else if (name == "nWidth") width = number;
    else if (name == "nHeight") height = number;
    else if (name == "Cargo") Cargo = type == 'N' ? Value::Int(number) : Value::Text(value);
  }
  Move(nTop, nLeft, width, height);
  return !first;
}

bool TWindow::SaveFile(const std::string& path) const {
  std::string name = path;
  if (name.find('.') == std::string::npos) name += ".ffm";
  return os::WriteFileAtomically(name, SaveToText()).ok();
}

bool TWindow::GenDbf(std::string_view file) const {
  db::WorkAreas& areas = db::Areas();
  const std::vector<db::FieldSpec> structure = {
      {"NAME", 'C', 10, 0}, {"TYPE", 'C', 1, 0}, {"VALUE", 'C', 254, 0}};
  if (!areas.Create(file, structure)) return false;
  const int previous = areas.current();
  db::UseOptions options;
  options.new_area = true;
  options.alias = "__GENDBF";
  if (!areas.Use(file, options)) {
    areas.Select(previous);
    return false;
  }
  const int area_number = areas.current();
  db::WorkArea& area = *areas.Current();
  bool written = true;
  for (std::string_view name : kProperties) {
    const Value v = PropertyOf(*this, name);
    if (v.IsNil()) continue;
    written = area.Append() && area.PutField(0, Value::Text(name)) &&
              area.PutField(1, Value::Text(std::string(1, v.TypeLetter()))) &&
              area.PutField(2, Value::Text(CVALTOCHAR(v).substr(0, 254)));
    if (!written) break;
  }
  areas.Close(area_number);
  areas.Select(previous);
  return written;
}

bool TWindow::LoadFile(const std::string& path) {
  auto text = os::ReadWholeFile(path);
  if (!text.ok()) return false;
  return Load(text.value());
}

std::string TWindow::cGenPrg() const {
  std::string out = "\r\n DEFINE WINDOW oWnd FROM " + std::to_string(nTop) + ", " +
                    std::to_string(nLeft) + " TO " + std::to_string(nBottom) + ", " +
                    std::to_string(nRight) + " PIXEL TITLE \"" + cTitle() + "\"\r\n";
  for (const auto& control : aControls) {
    if (control != nullptr && control->Class().Find("CGENPRG") != nullptr) {
      out += control->Send("cGenPrg").AsText();
    }
  }
  out += "\r\n ACTIVATE WINDOW oWnd\r\n";
  return out;
}

bool TWindow::SetBlackLook(bool on, bool force) {
  if (on == Flags().black_look && !force) return false;
  Flags().black_look = on;
  if (oMenu && oMenu->hMenu != 0) RESETMENUMETRICS(oMenu->hMenu);
  if (on) {
    SetMenuBarInfo(3487029, 32);
  } else {
    SetMenuBarInfo(16777215);
  }
  if (Host().apply) Host().apply(*this, on);
  if (hWnd != 0 && oMenu) gui::DrawMenuBar(hWnd);
  if (Host().store) Host().store(on);
  return on;
}

int TWindow::SetMenuBarInfo(gui::ColorRef colour, std::optional<int> height) {
  if (!oMenu) return 0;
  nMenuBarColor = colour;
  if (height) nMenuBarHeight = *height;
  // The bar (not its pop-ups) is filled with a brush of the colour; the previous one goes.
  if (oMenu->hMenu != 0) {
    const uint32_t brush = SETCOLORMENUBAR(hWnd, oMenu->hMenu, colour, false);
    if (menu_bar_brush_ != 0 && menu_bar_brush_ != brush) gui::DeleteObject(menu_bar_brush_);
    menu_bar_brush_ = brush;
  } else if (hWnd != 0) {
    gui::DrawMenuBar(hWnd);
  }
  return 0;
}

uint32_t SETCOLORMENUBAR(gui::Hwnd window, gui::Hmenu menu, gui::ColorRef colour, bool submenus,
                         std::string_view bitmap_file) {
  gui::BrushPtr brush;
  if (!bitmap_file.empty()) {
    if (auto path = os::ResolvePath(bitmap_file); path.ok()) {
      if (const gui::ImageResult picture = gui::ReadBmpFile(path.value()); picture.ok()) {
        brush = gui::CreatePatternBrush(*picture.bitmap);
      }
    }
  }
  if (brush == nullptr) brush = gui::CreateSolidBrush(colour);
  gui::MenuInfo info;
  info.fMask = gui::MIM_BACKGROUND | (submenus ? gui::MIM_APPLYTOSUBMENUS : 0);
  info.hbrBack = gui::HandleOf(brush);
  if (!gui::SetMenuInfo(menu, info)) {
    gui::DeleteObject(info.hbrBack);
    return 0;
  }
  if (window != 0) gui::DrawMenuBar(window);
  return info.hbrBack;
}

void RESETMENUMETRICS(gui::Hmenu menu) {
  for (int position = gui::GetMenuItemCount(menu) - 1; position >= 0; --position) {
    gui::MenuItemInfo item;
    item.fMask = gui::MIIM_BITMAP;
    const auto at = static_cast<uint32_t>(position);
    if (gui::GetMenuItemInfo(menu, at, true, &item)) gui::SetMenuItemInfo(menu, at, true, item);
  }
}

namespace {

// The system's text for why a window could not be made: the window system fails for an unknown
// class or a bad parent.
std::string CreationErrorText(std::string_view class_name) {
  if (!gui::IsClassRegistered(class_name)) return "Cannot find window class.";
  return "Invalid window handle.";
}

}  // namespace

void WNDCREATEERROR(std::string_view class_name, std::string_view caption) {
  Error error;
  error.subsystem = "FiveWin";
  error.description = "Cannot create window or control";
  error.severity = kSevError;
  error.operation = "\r\nClass: " + std::string(class_name) + "\r\nCaption: " +
                    std::string(caption) + "\r\nSystem Error: " + CreationErrorText(class_name);
  RaiseError(error);
}

bool REGISTERCLASS(std::string_view name, uint32_t style, gui::WndProc proc, gui::Cursor cursor,
                   std::optional<gui::ColorRef> background) {
  gui::WindowClass wc;
  wc.name = std::string(name);
  wc.style = style;
  wc.proc = proc ? std::move(proc) : gui::WndProc(&gui::DefWindowProc);
  wc.cursor = cursor != 0 ? cursor : gui::IDC_ARROW;
  wc.background = gui::CreateSolidBrush(background.value_or(gui::GetSysColor(gui::kColorWindow)));
  return gui::RegisterClass(wc);
}

bool LBLACKLOOK() { return Flags().black_look; }

bool ActivationInProgress() { return Flags().activating; }

int SETLOOK(int look) {
  if (!Flags().activating) {
    if (auto main = WNDMAIN()) main->SetBlackLook(look == 2);
  }
  gui::EnumWindows([](gui::Hwnd h) {
    if (gui::GetWindowText(h) == "INFORMACIONEXTENDIDA") gui::ShowWindow(h, gui::SW_HIDE);
    return true;
  });
  return 0;
}

bool LDIRECTMODE(std::optional<bool> value) {
  const bool old = Flags().direct_mode;
  if (value) Flags().direct_mode = *value;
  return old;
}

namespace {

// A window's parent chain as WNDPARENTS reads it.
std::vector<gui::Hwnd> ParentChain(gui::Hwnd h) {
  std::vector<gui::Hwnd> chain;
  while (h != 0) {
    const std::string cls = ToUpper(gui::GetClassName(h));
    if (cls.find("BROWSE") != std::string::npos) break;
    chain.push_back(h);
    const gui::Hwnd parent = gui::GetParent(h);
    if ((parent == 0 && cls == "#32770") || cls == "TMDICHILD" || cls == "TWINDOW") break;
    h = parent;
  }
  return chain;
}

}  // namespace

bool WNDPARENTS(gui::Hwnd a, gui::Hwnd b) {
  const std::vector<gui::Hwnd> ca = ParentChain(a), cb = ParentChain(b);
  for (gui::Hwnd x : ca) {
    for (gui::Hwnd y : cb) {
      if (x == y) return true;
    }
  }
  return false;
}

const std::vector<std::shared_ptr<TWindow>>& GETALLWIN() { return WindowList(); }

int NWINDOWS() { return static_cast<int>(WindowList().size()); }

std::shared_ptr<TWindow> OWNDFROMHWND(gui::Hwnd hwnd) {
  for (const auto& slot : WindowList()) {
    if (slot != nullptr && slot->hWnd == hwnd && hwnd != 0) return slot;
  }
  return nullptr;
}

std::shared_ptr<TWindow> WNDMAIN() { return MainWindow().lock(); }

void SETWNDDEFAULT(TWindow* window) {
  DefaultWindow() = window;
  // New controls without an owner go on this window.
  SetDefaultOwnerLookup([]() -> ControlOwner* { return GETWNDDEFAULT(); });
}

TWindow* GETWNDDEFAULT() { return DefaultWindow(); }

uint32_t REGISTERWINDOWMESSAGE(std::string_view name) { return gui::RegisterWindowMessage(name); }

int NRES() {
  const int width = gui::GetSystemMetrics(gui::SM_CXSCREEN);
  return width > 1000 ? 1 : width > 700 ? 2 : 3;
}

Value READVAR() {
  const gui::Hwnd focus = gui::GetFocus();
  if (focus == 0) return Value();
  for (const auto& window : GETALLWIN()) {
    if (window && window->hWnd == focus && window->ClassName() == "TGET") {
      return Value::FromObject(window);
    }
  }
  // The kit's entry fields are controls, not windows of the list: the focused one answers.
  if (TControl* control = TControl::FromHwnd(focus); control != nullptr && control->IsKindOf("TGET")) {
    return Value::FromObject(control->shared_from_this());
  }
  return Value();
}

void RegisterWindowObjectFunctions(FunctionTable& table) {
  table.Register("GETALLWIN", [](Args) -> Value {
    std::vector<Value> items;
    for (const auto& slot : GETALLWIN()) {
      items.push_back(slot ? Value::FromObject(slot) : Value::Int(0));
    }
    return Value::NewArray(std::move(items));
  });
  table.Register("NWINDOWS", [](Args) -> Value { return Value::Int(NWINDOWS()); });
  table.Register("REGISTERWINDOWMESSAGE", [](Args args) -> Value {
    return Value::Int(args[0].IsText() ? REGISTERWINDOWMESSAGE(args[0].text()) : 0);
  });
  table.Register("NRES", [](Args) -> Value { return Value::Int(NRES()); });
  RegisterWindowRoleFunctions(table);
  RegisterWindowEventFunctions(table);
  table.Register("READVAR", [](Args) -> Value { return READVAR(); });
  // Class functions: an object to send New to.
  table.Register("TDIALOG", [](Args) -> Value { return Value::FromObject(std::make_shared<TDialog>()); });
  // Nothing loads a background picture for dialogs, so these answer "none".
  table.Register("HFONDO", [](Args) -> Value { return Value::Int(0); });
  table.Register("GETTRANSP", [](Args) -> Value {
    return Value::Int(static_cast<int64_t>(reinterpret_cast<uintptr_t>(GETTRANSP().get())));
  });
  table.Register("RELEASEFONDO", [](Args) -> Value {
    RELEASEFONDO();
    return Value();
  });
  table.Register("XRESALLFREE", [](Args) -> Value {
    XRESALLFREE();
    return Value();
  });
  table.Register("WNDMAIN", [](Args) -> Value {
    auto main = WNDMAIN();
    return main ? Value::FromObject(main) : Value();
  });
  table.Register("OWNDFROMHWND", [](Args args) -> Value {
    auto w = OWNDFROMHWND(static_cast<gui::Hwnd>(args[0].AsNumber(0)));
    return w ? Value::FromObject(w) : Value();
  });
  table.Register("GETWNDDEFAULT", [](Args) -> Value {
    TWindow* w = GETWNDDEFAULT();
    return w ? Value::FromObject(w->shared_from_this()) : Value();
  });
  table.Register("SETWNDDEFAULT", [](Args args) -> Value {
    SETWNDDEFAULT(args[0].IsObject() ? dynamic_cast<TWindow*>(args[0].object().get()) : nullptr);
    return Value();
  });
  table.Register("WNDCREATEERROR", [](Args args) -> Value {
    WNDCREATEERROR(args[0].AsText(), args[1].AsText());
    return Value();
  });
  table.Register("REGISTERCLASS", [](Args args) -> Value {
    if (!args[0].IsText()) return Value::Logical(false);
    return Value::Logical(REGISTERCLASS(args[0].text(), static_cast<uint32_t>(args[1].AsNumber(0))));
  });
  table.Register("SETCOLORMENUBAR", [](Args args) -> Value {
    return Value::Int(SETCOLORMENUBAR(static_cast<gui::Hwnd>(args[0].AsNumber(0)),
                                      static_cast<gui::Hmenu>(args[1].AsNumber(0)),
                                      static_cast<gui::ColorRef>(args[2].AsNumber(0)),
                                      args[3].AsLogical(false), args[4].AsText()));
  });
  table.Register("RESETMENUMETRICS", [](Args args) -> Value {
    RESETMENUMETRICS(static_cast<gui::Hmenu>(args[0].AsNumber(0)));
    return Value();
  });
  table.Register("LBLACKLOOK", [](Args) -> Value { return Value::Logical(LBLACKLOOK()); });
  table.Register("_SETLOOK", [](Args args) -> Value {
    return Value::Int(SETLOOK(static_cast<int>(args[0].AsNumber(0))));
  });
  table.Register("LDIRECTMODE", [](Args args) -> Value {
    return Value::Logical(LDIRECTMODE(args[0].IsLogical() ? std::optional<bool>(args[0].logical())
                                                          : std::nullopt));
  });
  table.Register("WNDPARENTS", [](Args args) -> Value {
    return Value::Logical(WNDPARENTS(static_cast<gui::Hwnd>(args[0].AsNumber(0)),
                                     static_cast<gui::Hwnd>(args[1].AsNumber(0))));
  });
  table.Register("GETTOOLTIP", [](Args) -> Value { return Value::Int(GETTOOLTIP()); });
  table.Register("OINSPECT", [](Args args) -> Value {
    OINSPECT(args[0]);
    return Value();
  });
  table.Register("OINSPECT2", [](Args args) -> Value {
    OINSPECT2(args[0]);
    return Value();
  });
  table.Register("MSGRUNHIDE", [](Args args) -> Value {
    const Value block = args[2];
    MSGRUNHIDE(args[0].IsText() ? std::string_view(args[0].text()) : "Please, wait...",
               args[1].IsText() ? std::string_view(args[1].text()) : "",
               block.IsBlock() ? std::function<void(TWindow&)>([block](TWindow& w) {
                 EvalValue(block, {Value::FromObject(w.shared_from_this())});
               })
                               : std::function<void(TWindow&)>());
    return Value();
  });
  table.Register("MSGWAITHIDE", [](Args args) -> Value {
    MSGWAITHIDE(args[0].IsText() ? std::string_view(args[0].text()) : "Please, wait...",
                args[1].IsText() ? std::string_view(args[1].text()) : "",
                args[2].IsNumber() ? args[2].num() : 4);
    return Value();
  });
  table.Register("__LFONDO", [](Args) -> Value { return Value::Logical(false); });
}

}  // namespace xb::ui
