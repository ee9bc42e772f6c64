// The test seam of the window system. A TestDriver, while it lives, drives windows as a user
// would and reads what they show:
//  - hooks run when a new window appears (the first moment its loop has nothing to do), so a test
//    can answer a modal dialog from inside its loop;
//  - controls are found by id or by caption, clicked (mouse press and release), typed into, and
//    keys pressed on the focused window; every action then lets pending messages run;
//  - message boxes are answered from a queue, and every box offered is recorded (kind, title,
//    text, buttons);
//  - pictures: the image of any window as a bitmap or a PNG file, and pixel probes in client
//    coordinates (everything waiting to be painted is painted first);
//  - time: AdvanceClock moves the process clock (a ManualClock in tests) and lets the timers
//    that came due run.
// Only one driver may live at a time. Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/color.h"
#include "platform/gui/display.h"
#include "platform/gui/message.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/window.h"

namespace xb::gui {

class TestDriver {
 public:
  TestDriver();
  ~TestDriver();
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  // --- Windows appearing.
  // Queues a hook for the next top-level window that appears after this call (windows already
  // shown do not count; hooks are taken in order).
  void WhenWindowOpens(std::function<void(Hwnd)> hook);
  // The top-level windows seen appearing, in order.
  const std::vector<Hwnd>& opened() const { return opened_; }
  // The window of the innermost running modal loop, else the active window.
  Hwnd CurrentDialog() const;

  // --- Finding controls (any depth below `parent`; 0 when none).
  Hwnd FindById(Hwnd parent, int id) const;
  // Compares without the "&" marks and without regard to case.
  Hwnd FindByCaption(Hwnd parent, std::string_view caption) const;
  // The first descendant of that class.
  Hwnd FindByClass(Hwnd parent, std::string_view class_name) const;

  // --- Acting.
  void Click(Hwnd hwnd);                // left button pressed and released at the centre
  void ClickAt(Hwnd hwnd, Point client);
  void DoubleClickAt(Hwnd hwnd, Point client);
  // The left button's parts one at a time (a drag, a held button), and a move of the mouse;
  // each lets pending messages run.
  void PressAt(Hwnd hwnd, Point client);
  void MoveTo(Hwnd hwnd, Point client);
  void ReleaseAt(Hwnd hwnd, Point client);
  // Gives the control the focus by clicking it when it has not got it, then types the characters.
  void Type(Hwnd hwnd, std::string_view text);
  // Presses and releases a key on the focused window, with the modifiers held meanwhile.
  void PressKey(int vk, bool shift = false, bool ctrl = false, bool alt = false);
  // Holds or releases a modifier (the key state only; no message).
  void HoldKey(int vk, bool down);
  // Moves the process clock on and lets the due timers run.
  void AdvanceClock(uint64_t millis);
  // Lets every pending message run.
  void Pump();

  // --- Reading.
  std::string Text(Hwnd hwnd) const;
  bool IsChecked(Hwnd hwnd) const;
  bool IsEnabled(Hwnd hwnd) const;
  bool IsVisible(Hwnd hwnd) const;
  bool HasFocus(Hwnd hwnd) const;
  // The colour at a client point of the window after everything pending is painted.
  ColorRef Pixel(Hwnd hwnd, int x, int y);
  // The image of the whole window (frame included), painted first.
  BitmapPtr Capture(Hwnd hwnd);
  // Writes Capture(hwnd) as a PNG; returns "" or the reason of the failure.
  std::string SavePng(Hwnd hwnd, const std::string& path);

  // --- Message boxes.
  // Queues an answer for the next box: a result (IDYES, or a 1-based button number for boxes
  // whose results are button numbers) or a button caption ("&Sí" or "Sí").
  void AnswerBox(int result);
  void AnswerBox(std::string_view caption);
  // Every box offered while the driver lived, answered or not.
  const std::vector<MessageBoxRequest>& boxes() const { return boxes_; }
  // Boxes that found the queue empty (they were then shown as windows).
  int unanswered_boxes() const { return unanswered_; }
  int pending_answers() const { return static_cast<int>(answers_.size()); }

  // --- Loops that had nothing to wait for (each one was cancelled: see message.h).
  const std::vector<std::string>& starved_loops() const { return starved_; }

 private:
  void OnIdle();
  std::optional<int> OnBox(const MessageBoxRequest& box);
  void PostMouse(uint32_t msg, Hwnd hwnd, Point client);

  std::deque<std::function<void(Hwnd)>> open_hooks_;
  std::set<Hwnd> seen_;
  std::vector<Hwnd> opened_;
  std::deque<std::variant<int, std::string>> answers_;
  std::vector<MessageBoxRequest> boxes_;
  int unanswered_ = 0;
  std::vector<std::string> starved_;
  IdleHook previous_idle_;
  MessageBoxHook previous_box_hook_;
  StarvationHandler previous_starvation_;
};

}  // namespace xb::gui
