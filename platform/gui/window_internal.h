// The window system's private state, shared by its .cpp files (windows, messages, timers,
// dialogs, controls). Not for use outside platform/gui.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/message.h"
#include "platform/gui/window.h"

namespace xb::gui::internal {

struct ClassRecord {
  std::string name;
  std::string key;  // upper case
  uint32_t style = 0;
  WndProcPtr proc;
  BrushPtr background;
  Cursor cursor = IDC_ARROW;
};

// State kept by a built-in control (button, edit, ...) or a dialog. The window holds it through a
// shared pointer and the control's procedure copies that pointer for the length of a call, so a
// handler that destroys the control does not pull the state from under it.
struct WindowExtra {
  virtual ~WindowExtra() = default;
};

struct WindowRecord {
  Hwnd hwnd = 0;
  std::shared_ptr<const ClassRecord> cls;
  WndProcPtr proc;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  Hwnd parent = 0;  // children only
  Hwnd owner = 0;   // top-level windows only
  int id = 0;
  std::string text;
  Rect rect;  // window rectangle: parent's client coordinates for a child, screen otherwise
  std::vector<Hwnd> children;  // z-order, front first
  Rect update;                 // client coordinates; empty = nothing to paint
  bool erase = false;
  bool nc_dirty = true;
  bool destroyed = false;
  bool destroying = false;
  FontPtr font;
  intptr_t user_data = 0;
  intptr_t msg_result = 0;
  std::map<std::string, intptr_t> props;
  Cursor cursor = IDC_ARROW;
  BitmapPtr surface;  // top-level windows only
  std::shared_ptr<WindowExtra> extra;
  Hwnd last_focus = 0;  // top-level: the child that had the focus when it was deactivated
  struct ScrollRange {
    int min = 0;
    int max = 100;
    int pos = 0;
  };
  ScrollRange scroll[2];  // SB_HORZ, SB_VERT

  bool IsChild() const { return (style & WS_CHILD) != 0; }
};

struct State {
  std::vector<std::unique_ptr<WindowRecord>> slots = std::vector<std::unique_ptr<WindowRecord>>(1);
  std::deque<uint16_t> free_slots;
  uint32_t generation = 0;
  std::vector<Hwnd> top_levels;  // z-order, front first
  std::map<std::string, std::shared_ptr<const ClassRecord>> classes;
  Hwnd focus = 0;
  Hwnd active = 0;
  Hwnd capture = 0;
  Cursor cursor = IDC_ARROW;
  Point cursor_pos;
  uint8_t keys[256] = {};
  uint32_t last_beep = 0xFFFFFFFF;
  int live = 0;
  bool builtins_registered = false;
};

State& S();
// The live window of a handle; nullptr for 0, a stale or a destroyed handle.
WindowRecord* Find(Hwnd hwnd);
// Frees the records of destroyed windows (the loop calls it between messages).
void Sweep();
// Registers the built-in classes (static, button, edit, scroll bar, progress, dialog) once.
void EnsureBuiltinClasses();
void RegisterControlClasses();  // controls_*.cpp
void RegisterDialogClass();     // dialog.cpp

// Non-client metrics of a window: client rectangle within its window rectangle (window coords).
Rect ClientAreaInWindow(const WindowRecord& w);
// The window's client origin in its top-level window's surface, and the part of that surface
// the client area may draw on (clipped by every ancestor's client area).
Point ClientOriginInSurface(Hwnd hwnd);
Point WindowOriginInSurface(const WindowRecord& w);
Rect VisibleWindowInSurface(const WindowRecord& w);
Rect VisibleClientInSurface(Hwnd hwnd);
// Whether any window waits for painting; the first one in painting order (parents first).
Hwnd NextWindowToPaint(Hwnd filter);
// Calls the procedure of the window (holding the procedure for the length of the call).
LResult CallProc(Hwnd hwnd, uint32_t msg, WParam w, LParam l);

// Extra state helpers.
template <typename T>
std::shared_ptr<T> ExtraOf(Hwnd hwnd) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return nullptr;
  return std::dynamic_pointer_cast<T>(w->extra);
}
void SetExtra(Hwnd hwnd, std::shared_ptr<WindowExtra> extra);

// Modal loops and dialogs (dialog.cpp): the window of the innermost loop, if any.
Hwnd InnermostLoopWindow();
// GetMessage for a loop that ends when `done` says so: returns WM_NULL instead of waiting once
// `done()` is true.
bool GetMessageUntil(Msg* msg, Hwnd filter, const std::function<bool()>& done);
void PushLoop(Hwnd hwnd);
void PopLoop();
// Sends a keyboard message through the dialog navigation of the dialog that holds its window,
// when there is one. Returns true when handled that way.
bool RouteThroughDialog(const Msg& msg);

// Notifications for the display (display.cpp).
void NotifyShown(Hwnd top, bool shown);
void NotifyPainted(Hwnd hwnd);
void NotifyDestroyed(Hwnd hwnd);

}  // namespace xb::gui::internal
