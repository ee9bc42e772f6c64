// The window system's private state and the helpers its .cpp files share (windows, messages,
// timers, dialogs, controls, displays). Not for use outside platform/gui.
//
// The state sits in three structs, each behind one accessor that says what it returns:
//  - WindowRegistry(): the handle table, the window records, the top-level z-order and the
//    registered classes (window_registry.cpp);
//  - FocusOwners(): which window has the keyboard focus, which top-level window is active and
//    which window holds the mouse capture (window_focus.cpp);
//  - InputDevices(): the keyboard and mouse as the loop has seen them (window_input_state.cpp).
// The message queue (message.cpp, MessageQueue()) and the timers (timer.cpp, TimerList()) keep
// theirs beside their code.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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
  IconPtr icon;  // the caption's icon; nullptr: the application's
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
    uint32_t page = 0;
    int track = 0;          // the thumb's position while it is dragged
    bool tracking = false;
  };
  ScrollRange scroll[2];  // SB_HORZ, SB_VERT

  bool IsChild() const { return (style & WS_CHILD) != 0; }
};

// Every window and class of the process. A handle is (generation << 16) | slot; a slot is reused
// only after the loop has swept the record of the window that held it.
struct WindowRegistryState {
  std::vector<std::unique_ptr<WindowRecord>> slots = std::vector<std::unique_ptr<WindowRecord>>(1);
  std::deque<uint16_t> free_slots;
  std::vector<uint16_t> pending_free;  // slots of destroyed windows, freed by Sweep
  uint32_t generation = 0;
  int live = 0;
  std::vector<Hwnd> top_levels;  // z-order, front first
  std::map<std::string, std::shared_ptr<const ClassRecord>> classes;  // by upper-case name
  bool builtins_registered = false;
};

struct FocusState {
  Hwnd focus = 0;
  Hwnd active = 0;
  Hwnd capture = 0;
};

struct InputState {
  uint8_t keys[256] = {};  // bit 7 down, bit 0 toggled
  Cursor cursor = IDC_ARROW;
  Point cursor_pos;
  uint32_t last_beep = 0xFFFFFFFF;
  Tone last_tone;
  struct LastClick {
    Hwnd hwnd = 0;
    uint64_t tick = 0;
    Point at;
  } last_click;  // the left press a second one may make a double click of
};

WindowRegistryState& WindowRegistry();
FocusState& FocusOwners();
InputState& InputDevices();

// ---------------------------------------------------------------------------------------------
// Handles and records (window_registry.cpp).

// The live window of a handle; nullptr for 0, a stale or a destroyed handle.
WindowRecord* Find(Hwnd hwnd);
// Gives the record a handle and keeps it; 0 when every slot is taken.
Hwnd AllocateHandle(std::unique_ptr<WindowRecord> rec);
// Marks a destroyed window's slot to be freed by the next Sweep.
void ReleaseHandle(Hwnd hwnd);
// Frees the records of destroyed windows (the loop calls it between messages).
void Sweep();
void SetExtra(Hwnd hwnd, std::shared_ptr<WindowExtra> extra);
// Calls the procedure of the window (holding the procedure for the length of the call).
LResult CallProc(Hwnd hwnd, uint32_t msg, WParam w, LParam l);

template <typename T>
std::shared_ptr<T> ExtraOf(Hwnd hwnd) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return nullptr;
  return std::dynamic_pointer_cast<T>(w->extra);
}

// Class names compare without regard to case.
std::string ClassKey(std::string_view name);
bool EqualNoCase(std::string_view a, std::string_view b);

// ---------------------------------------------------------------------------------------------
// Classes (window_classes.cpp).

// Registers the built-in classes (static, button, edit, scroll bar, progress, dialog) once.
void EnsureBuiltinClasses();
void RegisterControlClasses();  // controls_*.cpp
void RegisterDialogClass();     // dialog.cpp

// ---------------------------------------------------------------------------------------------
// The window tree (window_tree.cpp).

// The list a window sits in: its parent's children, or the top-level windows. nullptr when the
// parent is gone.
std::vector<Hwnd>* ZList(const WindowRecord& w);
void RemoveFromZOrder(WindowRecord& w);

// ---------------------------------------------------------------------------------------------
// Geometry (window_geometry.cpp).

// Non-client metrics of a window: client rectangle within its window rectangle (window coords).
// The width of the window's frame on each side, from its border styles.
int FrameWidth(const WindowRecord& w);
Rect ClientAreaInWindow(const WindowRecord& w);
// The window's client origin in its top-level window's surface, and the part of that surface
// the client area may draw on (clipped by every ancestor's client area).
Point ClientOriginInSurface(Hwnd hwnd);
Point WindowOriginInSurface(const WindowRecord& w);
Rect VisibleWindowInSurface(const WindowRecord& w);
Rect VisibleClientInSurface(Hwnd hwnd);

// ---------------------------------------------------------------------------------------------
// Invalidation and painting (window_paint.cpp).

// The window and every descendant: frame and whole client area to paint, background erased.
void InvalidateTree(Hwnd hwnd);
// The part of `hwnd`'s client area that `r` (client coordinates) covers, and the children under
// it.
void InvalidateClientPart(Hwnd hwnd, const Rect& r, bool erase);
// The children of `w` under `part` (w's client coordinates), frames and client parts.
void InvalidateChildrenUnder(const WindowRecord& w, const Rect& part);
// What a child covered in its parent (it moved, hid or went away).
void InvalidateUnder(const WindowRecord& w);
// A top-level window's surface, made or resized to its window rectangle.
void EnsureSurface(WindowRecord& w);
// Whether any window waits for painting; the first one in painting order (parents first).
Hwnd NextWindowToPaint(Hwnd filter);

// ---------------------------------------------------------------------------------------------
// Focus and activation (window_focus.cpp).

// Focus left a window that is going away, hiding or being disabled: it goes to its top-level
// window (or nobody); the capture is released when the window or a child held it.
void DropFocusFrom(Hwnd hwnd);
// A top-level window stopped being active: activate its owner or the front-most visible one.
void ActivateSomeoneElse(Hwnd leaving);

// ---------------------------------------------------------------------------------------------
// The frame (window_nonclient.cpp).

// Draws the frame, caption, close box, edges and the window's own scroll bars.
void PaintNonClient(Hwnd hwnd);
// WM_NCHITTEST's answer for a screen point.
LResult HitTest(Hwnd hwnd, Point screen);
// A left press on the frame (WM_NCLBUTTONDOWN's hit-test code and screen point): close box,
// scroll-bar parts, caption.
void PressOnFrame(Hwnd hwnd, WParam hit, LParam screen_point);
// The caption's icon (HTSYSMENU) on the screen; empty when the caption shows none.
Rect CaptionIconOnScreen(Hwnd hwnd);

// ---------------------------------------------------------------------------------------------
// Scroll-bar values (window_scrollinfo.cpp), shared by the scroll-bar control and the window's
// own bars.

// The highest position the range and page allow.
int MaxScrollPos(const WindowRecord::ScrollRange& r);
// Applies the fields of `info` its mask names; the position is kept within the range.
void ApplyScrollInfo(WindowRecord::ScrollRange& r, const ScrollInfo& info);
void ReadScrollInfo(const WindowRecord::ScrollRange& r, ScrollInfo* info);
// Whether the bar can scroll at all (a page smaller than the range).
bool ScrollRangeScrolls(const WindowRecord::ScrollRange& r);
// The thumb of a window's own bar dragged with the mouse: started by a press on it (window
// coordinates along the bar: where the shaft starts, its length, the thumb's length and where
// in the thumb the mouse took it). While it lasts the mouse's moves and its release go to
// OwnThumbMouse (InjectMouse hands them over), which sends SB_THUMBTRACK, then
// SB_THUMBPOSITION and SB_ENDSCROLL, to the window.
void StartOwnThumbDrag(Hwnd hwnd, int bar, int shaft_start, int shaft_len, int thumb_len,
                       int grab);
bool OwnThumbDragging();
void OwnThumbMouse(uint32_t message, Point screen);
// The system colour's brush, kept for the process (WM_CTLCOLOR* answers must outlive the call).
const Brush* SysBrushFor(int index);

// ---------------------------------------------------------------------------------------------
// Modal loops and dialogs (message.cpp, dialog.cpp).

// The window of the innermost loop, if any.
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
void NotifyFramePainted(Hwnd hwnd);
void NotifyDestroyed(Hwnd hwnd);

}  // namespace xb::gui::internal
