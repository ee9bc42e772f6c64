/*
 * Drives the GUI from tests. The constructor records the windows already shown, then installs an
 * idle hook, a message-box hook and a starvation handler, and keeps the previous ones so the
 * destructor can restore them. On each idle pass, newly visible windows are recorded and handed to
 * the hooks queued by WhenWindowOpens, in order. Each message box is recorded and answered from
 * the queue that AnswerBox fills. The input helpers inject mouse, character and key events and
 * pump pending messages after each one, so their effects have happened before the call returns.
 */
#include "platform/gui/test_driver.h"

#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"
#include "platform/gui/dialog.h"
#include "platform/gui/png.h"
#include "platform/gui/window_internal.h"
#include "platform/os/clock.h"
#include "platform/xbase/text.h"

namespace xb::gui {
namespace {

// Captions compare without ampersands and case, so "&Open" matches "OPEN".
std::string Plain(std::string_view caption) {
  return ToUpper(internal::StripAmpersands(caption));
}

}  // namespace

TestDriver::TestDriver() {
  // Windows already on the screen are not "opening".
  EnumWindows([this](Hwnd h) {
    seen_.insert(h);
    return true;
  });
  previous_idle_ = SetIdleHook([this] { OnIdle(); });
  previous_box_hook_ =
      SetMessageBoxHook([this](const MessageBoxRequest& box) { return OnBox(box); });
  // Records the starving loop's window text, or an empty string when there is no window. The first
  // report for a loop window posts IDCANCEL to it. Any later report, or a report without a window,
  // quits with code 1.
  previous_starvation_ = SetStarvationHandler([this](Hwnd loop, int times) {
    starved_.push_back(loop != 0 ? GetWindowText(loop) : std::string());
    if (times == 1 && loop != 0) {
      PostMessage(loop, WM_COMMAND, MakeWParam(IDCANCEL, 0), 0);
    } else {
      PostQuitMessage(1);
    }
  });
}

// Puts back the hooks the constructor replaced, so the ones in place before this driver work
// again.
TestDriver::~TestDriver() {
  SetIdleHook(std::move(previous_idle_));
  SetMessageBoxHook(std::move(previous_box_hook_));
  SetStarvationHandler(std::move(previous_starvation_));
}

void TestDriver::OnIdle() {
  std::vector<Hwnd> fresh;
  EnumWindows([&](Hwnd h) {
    if (IsWindowVisible(h) && seen_.count(h) == 0) fresh.push_back(h);
    return true;
  });
  // Oldest first: z-order lists the newest in front.
  for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) {
    seen_.insert(*it);
    opened_.push_back(*it);
    // A window with no waiting hook is still recorded in opened_.
    if (open_hooks_.empty()) continue;
    // The hook is taken off the queue before it runs, so a hook that queues another hook or pumps
    // messages finds the queue already consistent.
    std::function<void(Hwnd)> hook = std::move(open_hooks_.front());
    open_hooks_.pop_front();
    hook(*it);
  }
}

std::optional<int> TestDriver::OnBox(const MessageBoxRequest& box) {
  boxes_.push_back(box);
  // With no queued answer, the box is counted as unanswered and no result is given.
  if (answers_.empty()) {
    ++unanswered_;
    return std::nullopt;
  }
  const auto answer = answers_.front();
  answers_.pop_front();
  // A numeric answer is returned as given, whatever the buttons are.
  if (const int* r = std::get_if<int>(&answer)) return *r;
  const std::string wanted = Plain(std::get<std::string>(answer));
  // A caption answer picks the result of the matching button: AnswerBox("&No") matches a "No"
  // button. If no button matches, cancel_result is returned.
  for (size_t i = 0; i < box.buttons.size() && i < box.results.size(); ++i) {
    if (Plain(box.buttons[i]) == wanted) return box.results[i];
  }
  return box.cancel_result;
}

void TestDriver::WhenWindowOpens(std::function<void(Hwnd)> hook) {
  // Only windows that appear from now on count: the test's own windows are already there.
  EnumWindows([this](Hwnd h) {
    // Windows already visible are marked as seen now, so OnIdle does not hand them to this hook.
    if (IsWindowVisible(h) && seen_.insert(h).second) opened_.push_back(h);
    return true;
  });
  open_hooks_.push_back(std::move(hook));
}

Hwnd TestDriver::CurrentDialog() const {
  // The innermost modal loop's window comes first; without one, the active window is used.
  if (Hwnd h = internal::InnermostLoopWindow()) return h;
  return GetActiveWindow();
}

Hwnd TestDriver::FindById(Hwnd parent, int id) const {
  Hwnd found = 0;
  // Stops at the first child that matches in enumeration order; 0 means none matched.
  EnumChildWindows(parent, [&](Hwnd h) {
    if (GetDlgCtrlID(h) == id) {
      found = h;
      return false;
    }
    return true;
  });
  return found;
}

Hwnd TestDriver::FindByCaption(Hwnd parent, std::string_view caption) const {
  const std::string wanted = Plain(caption);
  Hwnd found = 0;
  EnumChildWindows(parent, [&](Hwnd h) {
    if (Plain(GetWindowText(h)) == wanted) {
      found = h;
      return false;
    }
    return true;
  });
  return found;
}

Hwnd TestDriver::FindByClass(Hwnd parent, std::string_view class_name) const {
  Hwnd found = 0;
  EnumChildWindows(parent, [&](Hwnd h) {
    if (internal::IsClass(h, class_name)) {
      found = h;
      return false;
    }
    return true;
  });
  return found;
}

void TestDriver::PostMouse(uint32_t msg, Hwnd hwnd, Point client) {
  InjectMouse(msg, ClientToScreen(hwnd, client));
}

void TestDriver::ClickAt(Hwnd hwnd, Point client) {
  PostMouse(WM_LBUTTONDOWN, hwnd, client);
  Pump();
  PostMouse(WM_LBUTTONUP, hwnd, client);
  Pump();
}

void TestDriver::PressAt(Hwnd hwnd, Point client) {
  PostMouse(WM_LBUTTONDOWN, hwnd, client);
  Pump();
}

void TestDriver::MoveTo(Hwnd hwnd, Point client) {
  PostMouse(WM_MOUSEMOVE, hwnd, client);
  Pump();
}

void TestDriver::ReleaseAt(Hwnd hwnd, Point client) {
  PostMouse(WM_LBUTTONUP, hwnd, client);
  Pump();
}

void TestDriver::Click(Hwnd hwnd) {
  const Rect c = GetClientRect(hwnd);
  // Clicks the centre of the client area: a 100 x 40 client area is clicked at (50, 20).
  ClickAt(hwnd, Point{c.Width() / 2, c.Height() / 2});
}

void TestDriver::DoubleClickAt(Hwnd hwnd, Point client) {
  // Two clicks at once: the window gets WM_LBUTTONDBLCLK when its class asks for double clicks.
  ClickAt(hwnd, client);
  ClickAt(hwnd, client);
}

void TestDriver::Type(Hwnd hwnd, std::string_view text) {
  // Clicks the control first when it lacks focus, so the characters go to it.
  if (GetFocus() != hwnd) Click(hwnd);
  for (char c : text) {
    // The cast to unsigned char keeps bytes above 127 from turning negative.
    InjectChar(static_cast<unsigned char>(c));
    Pump();
  }
}

void TestDriver::HoldKey(int vk, bool down) { SetKeyDown(vk, down); }

void TestDriver::PressKey(int vk, bool shift, bool ctrl, bool alt) {
  // Modifiers go down before the key and come up in reverse order after it.
  if (shift) SetKeyDown(VK_SHIFT, true);
  if (ctrl) SetKeyDown(VK_CONTROL, true);
  if (alt) SetKeyDown(VK_MENU, true);
  InjectKey(vk, true);
  Pump();
  InjectKey(vk, false);
  Pump();
  if (alt) SetKeyDown(VK_MENU, false);
  if (ctrl) SetKeyDown(VK_CONTROL, false);
  if (shift) SetKeyDown(VK_SHIFT, false);
}

void TestDriver::AdvanceClock(uint64_t millis) {
  // Pumping after the sleep processes whatever the clock's advance made due.
  os::CurrentClock().Sleep(millis);
  Pump();
}

void TestDriver::Pump() { ProcessPendingMessages(); }

std::string TestDriver::Text(Hwnd hwnd) const { return GetWindowText(hwnd); }

bool TestDriver::IsChecked(Hwnd hwnd) const {
  return SendMessage(hwnd, BM_GETCHECK) == BST_CHECKED;
}

bool TestDriver::IsEnabled(Hwnd hwnd) const { return IsWindowEnabled(hwnd); }
bool TestDriver::IsVisible(Hwnd hwnd) const { return IsWindowVisible(hwnd); }
bool TestDriver::HasFocus(Hwnd hwnd) const { return GetFocus() == hwnd; }

ColorRef TestDriver::Pixel(Hwnd hwnd, int x, int y) {
  if (!IsWindow(hwnd)) return kInvalidColor;
  // Painting pending updates from the root window first makes the surface current before it is
  // read.
  UpdateWindow(GetAncestorRoot(hwnd));
  const BitmapPtr surface = GetWindowSurface(hwnd);
  if (!surface || !GetClientRect(hwnd).Contains({x, y})) return kInvalidColor;
  // The client point is offset by the client origin within the surface before the pixel is read.
  const Point o = internal::ClientOriginInSurface(hwnd);
  surface->Flush();
  return surface->Pixel(o.x + x, o.y + y);
}

BitmapPtr TestDriver::Capture(Hwnd hwnd) { return CaptureWindow(hwnd); }

std::string TestDriver::SavePng(Hwnd hwnd, const std::string& path) {
  return SaveWindowPng(hwnd, path);
}

void TestDriver::AnswerBox(int result) { answers_.emplace_back(result); }
void TestDriver::AnswerBox(std::string_view caption) { answers_.emplace_back(std::string(caption)); }

}  // namespace xb::gui
