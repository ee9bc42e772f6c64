// Showing, hiding, enabling, minimising and maximising windows.
#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"

namespace xb::gui {

using internal::Find;
using internal::WindowRecord;

namespace {

bool Hide(Hwnd hwnd) {
  // WM_SHOWWINDOW goes out before the style changes. If the handler destroys the window, hiding
  // counts as done.
  SendMessage(hwnd, WM_SHOWWINDOW, 0, 0);
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return true;
  w->style &= ~WS_VISIBLE;
  internal::InvalidateUnder(*w);
  // Focus leaves the window. A top-level window also hands activation to another window.
  internal::DropFocusFrom(hwnd);
  if (!w->IsChild()) {
    internal::ActivateSomeoneElse(hwnd);
    internal::NotifyShown(hwnd, false);
  }
  return true;
}

// Any other command leaves the minimise and maximise bits as they are.
void SetSizeState(WindowRecord& w, int cmd) {
  if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED) {
    w.style = (w.style | WS_MINIMIZE) & ~WS_MAXIMIZE;
  } else if (cmd == SW_MAXIMIZE) {
    w.style = (w.style | WS_MAXIMIZE) & ~WS_MINIMIZE;
  } else if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) {
    w.style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  }
}

// False when the window went away on WM_SHOWWINDOW.
bool Show(Hwnd hwnd) {
  SendMessage(hwnd, WM_SHOWWINDOW, 1, 0);
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return false;
  w->style |= WS_VISIBLE;
  // The surface is made before the tree is invalidated, so there is something to paint into.
  internal::EnsureSurface(*w);
  internal::InvalidateTree(hwnd);
  if (!w->IsChild()) internal::NotifyShown(hwnd, true);
  return true;
}

}  // namespace

bool ShowWindow(Hwnd hwnd, int cmd) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return false;
  const bool was_visible = (w->style & WS_VISIBLE) != 0;
  // Returns the previous visibility. SW_HIDE on a hidden window does nothing.
  if (cmd == SW_HIDE) return was_visible && Hide(hwnd);
  SetSizeState(*w, cmd);
  // An already visible window only gets its size bits changed here.
  if (!was_visible && !Show(hwnd)) return false;
  // Looked up again because Show sent a message whose handler may have destroyed the window.
  w = Find(hwnd);
  // Only a top-level, enabled window is activated, and not for SW_SHOWNA or SW_SHOWNOACTIVATE.
  if (w != nullptr && !w->IsChild() && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE &&
      !(w->style & WS_DISABLED)) {
    SetActiveWindow(hwnd);
  }
  return was_visible;
}

// Visible only if the window and every parent up to its top-level window have WS_VISIBLE. A broken
// chain counts as not visible.
bool IsWindowVisible(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  while (w != nullptr) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (!w->IsChild()) return true;
    w = Find(w->parent);
  }
  return false;
}

bool EnableWindow(Hwnd hwnd, bool enable) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return false;
  const bool was_disabled = (w->style & WS_DISABLED) != 0;
  // No change means no message. The result is the previous disabled state.
  if (was_disabled == !enable) return was_disabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
  }
  // Focus is dropped before WM_ENABLE so the handler never sees a disabled window holding focus.
  if (!enable) internal::DropFocusFrom(hwnd);
  SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
  InvalidateRect(hwnd, nullptr, true);
  return was_disabled;
}

bool IsWindowEnabled(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  return w != nullptr && !(w->style & WS_DISABLED);
}

bool IsIconic(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  return w != nullptr && (w->style & WS_MINIMIZE);
}

bool IsZoomed(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  return w != nullptr && (w->style & WS_MAXIMIZE);
}

}  // namespace xb::gui
