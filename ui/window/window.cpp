#include "ui/window/window.h"

#include <unordered_map>
#include <utility>

#include "platform/gui/message.h"
#include "platform/xbase/context.h"
#include "ui/window/dialog.h"
#include "ui/kit/menu_draw.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"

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
}

const ClassInfo& TWindow::WindowClass() {
  static const ClassInfo info =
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
          .Method("End", [](Object& self, Args args) -> Value {
            return Value::Logical(
                static_cast<TWindow&>(self).End(static_cast<int>(args[0].AsNumber(0))));
          });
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
}

TWindow* TWindow::FromHwnd(gui::Hwnd hwnd) {
  auto it = Handles().find(hwnd);
  return it == Handles().end() ? nullptr : it->second;
}

void TWindow::AttachHandle(gui::Hwnd hwnd) {
  hWnd = hwnd;
  if (hwnd != 0) Handles()[hwnd] = this;
}

std::shared_ptr<TWindow> TWindow::New(int top, int left, int bottom, int right,
                                      std::string_view title, uint32_t style, bool pixel) {
  auto window = std::make_shared<TWindow>();
  if (!pixel) top *= 16, left *= 8, bottom *= 16, right *= 8;
  window->nTop = top, window->nLeft = left, window->nBottom = bottom, window->nRight = right;
  window->cCaption = std::string(title);
  window->nStyle = style != 0 ? style
                              : gui::WS_CLIPCHILDREN | gui::WS_OVERLAPPEDWINDOW;
  window->SetColor(window->nClrText, window->nClrPane);
  Register("TWindow");
  // The object is reachable from its handle before the first message arrives.
  const gui::Hwnd hwnd = gui::CreateWindowEx(0, "TWindow", window->cCaption, window->nStyle,
                                             left, top, right - left + 1, bottom - top + 1, 0);
  if (hwnd == 0) return nullptr;
  window->AttachHandle(hwnd);
  window->Link();
  SETWNDDEFAULT(window.get());
  return window;
}

void TWindow::Activate(std::string_view show, std::function<void(TWindow&)> init) {
  nResult = 0;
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
      // The message bar keeps to the bottom of the client area.
      if (oMsgBar != nullptr) oMsgBar->Adjust();
      // The button bar follows its side.
      if (oBar != nullptr && oBar->hWnd != 0) gui::SendMessage(oBar->hWnd, kKitAdjust);
      break;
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
      if (l != 0) {
        const auto& dis = *reinterpret_cast<const gui::DrawItemStruct*>(l);
        TControl* control = dis.CtlType != gui::ODT_MENU ? ControlOfId(static_cast<int>(dis.CtlID)) : nullptr;
        if (control != nullptr && control->DrawItem(dis)) return 1;
        if (dis.CtlType == gui::ODT_MENU && DrawKitMenuItem(dis)) return 1;
      }
      break;
    case gui::WM_MEASUREITEM:
      if (l != 0) {
        auto* mis = reinterpret_cast<gui::MeasureItemStruct*>(l);
        TControl* control = mis->CtlType != gui::ODT_MENU ? ControlOfId(static_cast<int>(mis->CtlID)) : nullptr;
        if (control != nullptr && control->FillMeasure(mis)) return 1;
        if (mis->CtlType == gui::ODT_MENU && MeasureKitMenuItem(mis)) return 1;
      }
      break;
    case gui::WM_ERASEBKGND:
      if (w != 0 && EraseBkGnd(*reinterpret_cast<gui::Dc*>(w))) return 1;
      break;
    case gui::WM_PAINT: {
      gui::PaintStruct ps;
      gui::Dc dc = gui::BeginPaint(hWnd, &ps);
      Paint(dc, ps);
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
      LostFocus();
      break;
    case gui::WM_NCDESTROY: {
      // The window list may hold the last reference: the object lives until this message ends.
      const std::shared_ptr<Object> keep = weak_from_this().lock();
      const gui::Hwnd old = hWnd;
      UnLink();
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
  if (name == "End") End();
}

void TWindow::MenuSelect(int id, uint32_t flags, gui::Hmenu menu) {
  cMsg.clear();
  if (!(flags == 0xFFFF && menu == 0)) {  // else the menu closed
    for (TMenu* m : {oMenu.get(), oPopup.get()}) {
      if (m == nullptr) continue;
      const int key = (flags & gui::MF_POPUP) ? static_cast<int>(gui::GetSubMenu(menu, id)) : id;
      if (auto item = m->GetMenuItem(key)) {
        cMsg = item->cMsg;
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
  return 0;
}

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
  table.Register("READVAR", [](Args) -> Value { return READVAR(); });
  // Class functions: an object to send New to.
  table.Register("TDIALOG", [](Args) -> Value { return Value::FromObject(std::make_shared<TDialog>()); });
  // Nothing loads a background picture for dialogs, so these answer "none".
  table.Register("HFONDO", [](Args) -> Value { return Value::Int(0); });
  table.Register("__LFONDO", [](Args) -> Value { return Value::Logical(false); });
}

}  // namespace xb::ui
