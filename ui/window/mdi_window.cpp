/*
 * Builds the kit's MDI windows on the system's MDI support. TMdiFrame::New makes a top-level
 * window, then a system MDI client child wrapped in a TMdiClient whose erasing is hooked to use
 * the client's own brush. Every frame operation (tile, cascade, next, arrange, iconize, close all)
 * is a message to that client or to the children it lists. Unhandled frame messages and menu
 * commands go to DefFrameProc with the client's handle. TMdiChild::New creates a document window
 * inside that client; Activate makes it the active child, and End closes it through WM_MDIDESTROY
 * only after its valid block agrees.
 */
#include "ui/window/mdi_window.h"

#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/xbase/text.h"

namespace xb::ui {

namespace {

constexpr uint32_t kFirstChildId = 0xFF00;  // the window menu's entries (the kit's number)

// A positive position is 1-based: position 2 gives the bar's submenu at index 1. With 0 or less
// the bar is scanned: entries without a submenu are skipped, and the first submenu whose text
// matches either prompt wins. Otherwise the last submenu seen is returned, or 0 when the bar has
// none.
gui::Hmenu FindWindowMenu(gui::Hmenu bar, int position) {
  const int n = gui::GetMenuItemCount(bar);
  if (position > 0) return gui::GetSubMenu(bar, position - 1);
  gui::Hmenu last = 0;
  for (int i = 0; i < n; ++i) {
    const gui::Hmenu sub = gui::GetSubMenu(bar, i);
    if (sub == 0) continue;
    last = sub;
    // The match is exact and includes the ampersand, so "Window" or "W&indow" is not taken.
    const std::string text = gui::GetMenuString(bar, static_cast<uint32_t>(i), gui::MF_BYPOSITION);
    if (text == "&Window" || text == "&Ventana") return sub;
  }
  return last;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TMdiClient.

const ClassInfo& TMdiClient::Class() const {
  static const ClassInfo info = ClassInfo("TMDICLIENT", &TWindow::WindowClass());
  return info;
}

// Walks the client's direct children in z order (GW_CHILD, then GW_HWNDNEXT) and keeps only those
// with WS_EX_MDICHILD, so the client's other child windows are left out. The result is a snapshot,
// so callers that close or minimize children are not disturbed as windows disappear.
std::vector<gui::Hwnd> TMdiClient::Children() const {
  std::vector<gui::Hwnd> out;
  for (gui::Hwnd h = gui::GetWindow(hWnd, gui::GW_CHILD); h != 0;
       h = gui::GetWindow(h, gui::GW_HWNDNEXT)) {
    if (gui::GetWindowLong(h, gui::GWL_EXSTYLE) & gui::WS_EX_MDICHILD) out.push_back(h);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// TMdiFrame.

const ClassInfo& TMdiFrame::Class() const {
  // Built once, on the first call. It gives scripts oWndClient (nil while the frame has no client)
  // and Tile, Cascade and CloseAll, each returning nil; Tile here always tiles vertically.
  static const ClassInfo info =
      ClassInfo("TMDIFRAME", &TWindow::WindowClass())
          .Data("oWndClient",
                [](Object& self) {
                  auto& c = static_cast<TMdiFrame&>(self).oWndClient;
                  return c ? Value::FromObject(c) : Value();
                })
          .Method("Tile", [](Object& self, Args) -> Value {
            static_cast<TMdiFrame&>(self).Tile();
            return {};
          })
          .Method("Cascade", [](Object& self, Args) -> Value {
            static_cast<TMdiFrame&>(self).Cascade();
            return {};
          })
          .Method("CloseAll", [](Object& self, Args) -> Value {
            static_cast<TMdiFrame&>(self).CloseAll();
            return {};
          });
  return info;
}

std::shared_ptr<TMdiFrame> TMdiFrame::New(int top, int left, int bottom, int right,
                                          std::string_view title, uint32_t style,
                                          std::shared_ptr<TMenu> menu, bool pixel,
                                          int window_menu_pos) {
  auto frame = std::make_shared<TMdiFrame>();
  // Rows are 16 pixels and columns 8. For example 2, 5, 20, 60 become 32, 40, 320, 480, and the
  // window below is 441 wide and 289 tall, because both edges are inclusive.
  if (!pixel) top *= 16, left *= 8, bottom *= 16, right *= 8;
  frame->nTop = top, frame->nLeft = left, frame->nBottom = bottom, frame->nRight = right;
  frame->cCaption = std::string(title);
  // A style of 0 takes the default overlapped window that clips its children.
  frame->nStyle = style != 0 ? style : gui::WS_CLIPCHILDREN | gui::WS_OVERLAPPEDWINDOW;
  Register("TMdiFrame");
  const gui::Hwnd hwnd = gui::CreateWindowEx(0, "TMdiFrame", frame->cCaption, frame->nStyle, left,
                                             top, right - left + 1, bottom - top + 1, 0);
  if (hwnd == 0) return nullptr;
  frame->AttachHandle(hwnd);
  frame->Link();
  if (menu) frame->SetMenu(menu);
  gui::ClientCreateStruct ccs;
  // Without a menu the client gets no window menu; with one, the client lists its children there,
  // under ids counted from kFirstChildId.
  ccs.hWindowMenu = menu ? FindWindowMenu(menu->hMenu, window_menu_pos) : 0;
  ccs.idFirstChild = kFirstChildId;
  // The client starts out covering the frame's whole client area as it is at creation.
  const gui::Rect r = gui::GetClientRect(hwnd);
  // The client shows scroll bars while a child lies outside it, so that none is out of reach.
  const gui::Hwnd client = gui::CreateWindowEx(
      0, gui::kMdiClientClass, "",
      gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_CLIPCHILDREN | gui::WS_HSCROLL | gui::WS_VSCROLL,
      0, 0, r.Width(), r.Height(), hwnd, 0, &ccs);
  if (client == 0) return nullptr;
  // The client's oWnd is a plain pointer back to the frame.
  frame->oWndClient = std::make_shared<TMdiClient>();
  frame->oWndClient->hWnd = client;
  frame->oWndClient->oWnd = frame.get();
  // Once the client has a colour of its own (SetColor: the desktop colour of the user's look) it
  // erases in it; until then in the class's.
  auto class_proc = std::make_shared<gui::WndProcPtr>();
  std::weak_ptr<TMdiClient> weak_client = frame->oWndClient;
  *class_proc = gui::SetWindowProc(
      client, [weak_client, class_proc](gui::Hwnd h, uint32_t msg, gui::WParam w,
                                        gui::LParam l) -> gui::LResult {
        // For WM_ERASEBKGND, w carries the device context. Returning 1 reports the background as
        // erased, so the class procedure does not paint over the fill.
        if (msg == gui::WM_ERASEBKGND && w != 0) {
          const std::shared_ptr<TMdiClient> object = weak_client.lock();
          if (object != nullptr && object->oBrush != nullptr) {
            gui::FillRect(*reinterpret_cast<gui::Dc*>(w), gui::GetClientRect(h), *object->oBrush);
            return 1;
          }
        }
        return gui::CallWindowProc(*class_proc, h, msg, w, l);
      });
  SETWNDDEFAULT(frame.get());
  return frame;
}

// Like the other operations here, this expects oWndClient to be set, as it is on any frame New
// returned.
void TMdiFrame::Tile(bool vertical) {
  gui::SendMessage(oWndClient->hWnd, gui::WM_MDITILE,
                   vertical ? gui::MDITILE_VERTICAL : gui::MDITILE_HORIZONTAL);
}

void TMdiFrame::Cascade() { gui::SendMessage(oWndClient->hWnd, gui::WM_MDICASCADE); }
void TMdiFrame::NextWindow() { gui::SendMessage(oWndClient->hWnd, gui::WM_MDINEXT); }
void TMdiFrame::ArrangeIcons() { gui::SendMessage(oWndClient->hWnd, gui::WM_MDIICONARRANGE); }

void TMdiFrame::IconizeAll() {
  for (gui::Hwnd h : oWndClient->Children()) {
    gui::SendMessage(h, gui::WM_SYSCOMMAND, gui::SC_MINIMIZE);
  }
}

// A child closed earlier in the loop may take others with it, so each handle is checked before the
// message is sent.
void TMdiFrame::CloseAll() {
  for (gui::Hwnd h : oWndClient->Children()) {
    // Each child may refuse (its valid block).
    if (gui::IsWindow(h)) gui::SendMessage(h, gui::WM_SYSCOMMAND, gui::SC_CLOSE);
  }
}

// A frame without a client counts 0 children.
int TMdiFrame::MdiChildCount() const {
  return oWndClient ? static_cast<int>(oWndClient->Children().size()) : 0;
}

// "Tile" tiles vertically and "TileHorizontal" horizontally; any other name goes to TWindow.
void TMdiFrame::MenuOperation(std::string_view name) {
  if (name == "Tile") Tile(true);
  else if (name == "TileHorizontal") Tile(false);
  else if (name == "Cascade") Cascade();
  else if (name == "NextWindow") NextWindow();
  else if (name == "ArrangeIcons") ArrangeIcons();
  else if (name == "IconizeAll") IconizeAll();
  else if (name == "CloseAll") CloseAll();
  else TWindow::MenuOperation(name);
}

// A command with l != 0 comes from a control and goes to TWindow. Menu and accelerator commands go
// to DefFrameProc with the client, so that picks in the window menu reach the system's MDI
// handling.
gui::LResult TMdiFrame::Command(gui::WParam w, gui::LParam l) {
  if (l != 0) return TWindow::Command(w, l);
  return gui::DefFrameProc(hWnd, oWndClient ? oWndClient->hWnd : 0, gui::WM_COMMAND, w, l);
}

gui::LResult TMdiFrame::SysCommand(gui::WParam w, gui::LParam l) {
  // Alt with a letter: the controls of the active document window (a tab strip above its browse)
  // before the frame's own and its menu bar.
  if ((w & 0xFFF0) == gui::SC_KEYMENU && l != 0 && oWndClient && oWndClient->hWnd != 0) {
    const auto active =
        static_cast<gui::Hwnd>(gui::SendMessage(oWndClient->hWnd, gui::WM_MDIGETACTIVE));
    // When the active child's control takes the letter, returning 1 keeps the frame's menu bar
    // from opening.
    if (TWindow* child = FromHwnd(active); child != nullptr && child->ControlTakesKeyMenu(l)) {
      return 1;
    }
  }
  return TWindow::SysCommand(w, l);
}

gui::LResult TMdiFrame::DefaultHandling(uint32_t msg, gui::WParam w, gui::LParam l) {
  return gui::DefFrameProc(hWnd, oWndClient ? oWndClient->hWnd : 0, msg, w, l);
}

// ---------------------------------------------------------------------------------------------
// TMdiChild.

const ClassInfo& TMdiChild::Class() const {
  static const ClassInfo info = ClassInfo("TMDICHILD", &TWindow::WindowClass());
  return info;
}

std::shared_ptr<TMdiChild> TMdiChild::New(int top, int left, int bottom, int right,
                                          std::string_view title, uint32_t style,
                                          std::shared_ptr<TMenu> menu, TMdiFrame* frame,
                                          bool pixel) {
  if (frame == nullptr || !frame->oWndClient) return nullptr;
  // The class is registered on the first New. Its procedure passes messages to DefMDIChildProc
  // until a TWindow is attached to the handle, and to that window's HandleEvent afterwards.
  if (!gui::IsClassRegistered("TMdiChild")) {
    gui::WindowClass wc;
    wc.name = "TMdiChild";
    wc.style = gui::CS_VREDRAW | gui::CS_HREDRAW | gui::CS_DBLCLKS | gui::CS_GLOBALCLASS;
    wc.proc = [](gui::Hwnd hwnd, uint32_t msg, gui::WParam w, gui::LParam l) -> gui::LResult {
      TWindow* window = FromHwnd(hwnd);
      if (window == nullptr) return gui::DefMDIChildProc(hwnd, msg, w, l);
      return window->HandleEvent(msg, w, l);
    };
    gui::RegisterClass(wc);
  }
  auto child = std::make_shared<TMdiChild>();
  // Only `top` is tested. When it is CW_USEDEFAULT, all four coordinates are passed as
  // CW_USEDEFAULT and none is scaled.
  const bool deflt = top == gui::CW_USEDEFAULT;
  if (!pixel && !deflt) top *= 16, left *= 8, bottom *= 16, right *= 8;
  child->nTop = top, child->nLeft = left, child->nBottom = bottom, child->nRight = right;
  child->cCaption = std::string(title);
  child->nStyle = style;
  child->oFrame = frame;
  child->oWnd = frame;
  child->SetColor(gui::GetSysColor(gui::kColorWindowText), gui::GetSysColor(gui::kColorWindow));
  // Created hidden so that Activate shows it the way it is asked.
  const gui::Hwnd hwnd = gui::CreateMDIWindow(
      "TMdiChild", child->cCaption, style, deflt ? gui::CW_USEDEFAULT : left,
      deflt ? gui::CW_USEDEFAULT : top, deflt ? gui::CW_USEDEFAULT : right - left + 1,
      deflt ? gui::CW_USEDEFAULT : bottom - top + 1, frame->oWndClient->hWnd);
  if (hwnd == 0) return nullptr;
  child->AttachHandle(hwnd);
  child->Link();
  // The menu is only stored on the child; the frame's bar is not changed here.
  if (menu) child->oMenu = menu;
  return child;
}

// The mode is upper-cased and taken as a prefix, so "i", "Icon" and "ICONIZED" minimize, and "m"
// maximizes. An empty mode, "NORMAL" or any other text leaves the size as it is; the empty case is
// excluded because every text starts with "".
void TMdiChild::Activate(std::string_view show, std::function<void(TWindow&)> init) {
  // Clears any result left by an earlier End.
  nResult = 0;
  const std::string mode = ToUpper(show);
  const gui::Hwnd client = gui::GetParent(hWnd);
  gui::SendMessage(client, gui::WM_MDIACTIVATE, hWnd);
  if (!mode.empty() && std::string_view("ICONIZED").starts_with(mode)) {
    gui::SendMessage(hWnd, gui::WM_SYSCOMMAND, gui::SC_MINIMIZE);
  } else if (!mode.empty() && std::string_view("MAXIMIZED").starts_with(mode)) {
    gui::SendMessage(hWnd, gui::WM_SYSCOMMAND, gui::SC_MAXIMIZE);
  }
  lVisible = true;
  // The caller's init runs before the window's own bInit block.
  if (init) init(*this);
  if (bInit) bInit(*this);
}

// When bValid returns false, the window stays open, nResult keeps its old value and End returns
// false. Otherwise nResult is set before the client is asked to destroy the child.
bool TMdiChild::End(int result) {
  if (bValid && !bValid()) return false;
  nResult = result;
  if (hWnd != 0) gui::SendMessage(gui::GetParent(hWnd), gui::WM_MDIDESTROY, hWnd);
  return true;
}

gui::LResult TMdiChild::DefaultHandling(uint32_t msg, gui::WParam w, gui::LParam l) {
  // The close box and Ctrl+F4 end the child through its valid block.
  if (msg == gui::WM_CLOSE) {
    // Returns 0 whether End refused or not, so a refused close leaves the window open.
    End();
    return 0;
  }
  return gui::DefMDIChildProc(hWnd, msg, w, l);
}

}  // namespace xb::ui
