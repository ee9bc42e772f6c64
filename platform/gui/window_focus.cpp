// Keyboard focus, activation of top-level windows and the mouse capture. A top-level window
// remembers the child that had the focus when it was left, and gets it back when activated.
#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"
#include "platform/xbase/context.h"

namespace xb::gui {

using internal::Find;
using internal::FocusOwners;
using internal::WindowRecord;

namespace internal {

// Each context gets its own FocusState through this slot, and FocusOwners reads the current
// context's copy, so each context keeps its own focus, active window and capture.
constinit ContextSlot<FocusState> kFocusOwnersSlot("focus, active window and capture");
FocusState& FocusOwners() { return CurrentContext().Get(kFocusOwnersSlot); }

void DropFocusFrom(Hwnd hwnd) {
  FocusState& f = FocusOwners();
  // Acts only when the focus is `hwnd` itself or one of its descendants.
  if (f.focus != 0 && (f.focus == hwnd || IsChild(hwnd, f.focus))) {
    // Remembered so that activating the top-level window again can give it back.
    if (WindowRecord* root = Find(GetAncestorRoot(f.focus));
        root != nullptr && f.focus != root->hwnd) {
      // Skipped when the top-level window itself had the focus, so last_focus only ever names a
      // child.
      root->last_focus = f.focus;
    }
    WindowRecord* w = Find(hwnd);
    Hwnd next = 0;
    // A child hands the focus to its top-level window; when `hwnd` is itself top-level (or already
    // gone) the focus goes to nobody.
    if (w != nullptr && w->IsChild()) next = GetAncestorRoot(hwnd);
    SetFocus(next);
  }
  // Checked on its own, so the capture is released even when the focus was elsewhere.
  if (f.capture != 0 && (f.capture == hwnd || IsChild(hwnd, f.capture))) ReleaseCapture();
}

namespace {
// The owner when it can take the activation, else the front-most visible, enabled window.
Hwnd NextToActivate(Hwnd leaving) {
  if (WindowRecord* w = Find(leaving)) {
    // The owner wins only while it is both visible and enabled; otherwise the search falls through
    // to the z-order.
    if (w->owner != 0 && IsWindowVisible(w->owner) && IsWindowEnabled(w->owner)) return w->owner;
  }
  for (Hwnd h : WindowRegistry().top_levels) {
    // top_levels runs front first, so the first visible, enabled window other than `leaving` is
    // the front-most one.
    if (h != leaving && IsWindowVisible(h) && IsWindowEnabled(h)) return h;
  }
  return 0;
}
}  // namespace

void ActivateSomeoneElse(Hwnd leaving) {
  FocusState& f = FocusOwners();
  // Nothing to hand over unless `leaving` is the active window right now.
  if (f.active != leaving) return;
  if (const Hwnd next = NextToActivate(leaving); next != 0) {
    // SetActiveWindow sends `leaving` its own deactivation messages, so nothing more is needed
    // here.
    SetActiveWindow(next);
    return;
  }
  // No other window can take it: activation is cleared first, and then `leaving` gets the
  // deactivation messages by hand.
  f.active = 0;
  SendMessage(leaving, WM_NCACTIVATE, 0, 0);
  SendMessage(leaving, WM_ACTIVATE, WA_INACTIVE, 0);
  if (f.focus != 0 && (f.focus == leaving || IsChild(leaving, f.focus))) SetFocus(0);
}

}  // namespace internal

Hwnd SetFocus(Hwnd hwnd) {
  internal::FocusState& f = FocusOwners();
  const Hwnd old = f.focus;
  // Giving the focus to its current owner sends no messages.
  if (hwnd == old) return old;
  if (hwnd != 0) {
    const WindowRecord* w = Find(hwnd);
    // An unknown, disabled or dying window refuses the focus; 0 is returned and the focus stays
    // where it was.
    if (w == nullptr || (w->style & WS_DISABLED) || w->destroying) return 0;
    const Hwnd root = GetAncestorRoot(hwnd);
    if (f.active != root) {
      if (IsIconic(root)) return 0;
      // Focus inside an inactive top-level window activates it first; a minimized one refuses.
      SetActiveWindow(root);
      // WM_ACTIVATE handlers may already have set this focus, so it is not given a second time.
      if (f.focus == hwnd) return old;
    }
  }
  // Set before WM_KILLFOCUS, so GetFocus in the old window's handler already reports the new
  // owner.
  f.focus = hwnd;
  if (Find(old) != nullptr) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
  // The WM_KILLFOCUS handler may have moved the focus or destroyed `hwnd`; WM_SETFOCUS goes out
  // only if neither happened.
  if (hwnd != 0 && f.focus == hwnd && Find(hwnd) != nullptr) {
    SendMessage(hwnd, WM_SETFOCUS, Find(old) != nullptr ? old : 0, 0);
  }
  return Find(old) != nullptr ? old : 0;
}

Hwnd GetFocus() {
  internal::FocusState& f = FocusOwners();
  // A destroyed owner is cleared here, when it is read.
  if (f.focus != 0 && Find(f.focus) == nullptr) f.focus = 0;
  return f.focus;
}

Hwnd SetActiveWindow(Hwnd hwnd) {
  internal::FocusState& f = FocusOwners();
  // Any window stands for its top-level window; 0 deactivates without activating anything.
  const Hwnd root = hwnd == 0 ? 0 : GetAncestorRoot(hwnd);
  const Hwnd old = Find(f.active) != nullptr ? f.active : 0;
  if (root == old) return old;
  if (old != 0) {
    if (WindowRecord* ow = Find(old)) {
      // The focused descendant is kept in the old window's last_focus before it stops being
      // active.
      if (f.focus != 0 && IsChild(old, f.focus)) ow->last_focus = f.focus;
    }
  }
  // Set before any message, so handlers of the deactivation see the new active window.
  f.active = root;
  if (root != 0) BringWindowToTop(root);
  if (old != 0) {
    SendMessage(old, WM_NCACTIVATE, 0, 0);
    SendMessage(old, WM_ACTIVATE, MakeWParam(WA_INACTIVE, 0), static_cast<LParam>(root));
  }
  // The old window's WM_ACTIVATE handler may have activated another window; then `root` gets no
  // activation messages.
  if (root != 0 && f.active == root) {
    SendMessage(root, WM_NCACTIVATE, 1, 0);
    SendMessage(root, WM_ACTIVATE, MakeWParam(WA_ACTIVE, 0), static_cast<LParam>(old));
  }
  return old;
}

Hwnd GetActiveWindow() {
  internal::FocusState& f = FocusOwners();
  if (f.active != 0 && Find(f.active) == nullptr) f.active = 0;
  return f.active;
}

Hwnd GetForegroundWindow() { return GetActiveWindow(); }

// False only for an unknown handle; the activation itself goes through SetActiveWindow.
bool SetForegroundWindow(Hwnd hwnd) {
  if (Find(hwnd) == nullptr) return false;
  SetActiveWindow(hwnd);
  return true;
}

Hwnd SetCapture(Hwnd hwnd) {
  internal::FocusState& f = FocusOwners();
  const Hwnd old = Find(f.capture) != nullptr ? f.capture : 0;
  // An unknown window leaves the capture as it is and returns the current holder.
  if (Find(hwnd) == nullptr) return old;
  f.capture = hwnd;
  // The previous holder learns who took the capture; retaking it with the same window sends
  // nothing.
  if (old != 0 && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LParam>(hwnd));
  return old;
}

bool ReleaseCapture() {
  internal::FocusState& f = FocusOwners();
  const Hwnd old = f.capture;
  // Cleared before WM_CAPTURECHANGED, so the handler already sees no capture; returns true even
  // when nothing was held.
  f.capture = 0;
  if (Find(old) != nullptr) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

Hwnd GetCapture() {
  internal::FocusState& f = FocusOwners();
  if (f.capture != 0 && Find(f.capture) == nullptr) f.capture = 0;
  return f.capture;
}

}  // namespace xb::gui
