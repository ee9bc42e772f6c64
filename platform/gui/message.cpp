/*
 * Keeps each context's message queue and runs its loops. PostMessage appends to the posted deque,
 * SendMessage calls a procedure at once or goes through the remote port, and PeekInternal picks
 * the next message: posted ones first, then the quit request, then WM_PAINT made on demand, then
 * due timers. GetMessageUntil wraps PeekInternal with the idle hook, a wait on the display and
 * starvation counting. RunMessageLoop and ProcessPendingMessages offer each message to menu,
 * accelerator and dialog routing before TranslateMessage and DispatchMessage. PushLoop and PopLoop
 * must pair around every loop so that depth, loops and strikes stay in step, and the Inject
 * functions update key state before posting input.
 */
#include "platform/gui/message.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>

#include "platform/gui/display.h"
#include "platform/gui/menu_internal.h"
#include "platform/gui/message_port.h"
#include "platform/gui/timer.h"
#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"
#include "platform/os/clock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/text.h"

namespace xb::gui {
namespace {

// The loop's own state: posted messages, the quit request, the running loops and the hooks.
struct MessageQueueState {
  // Posted messages in arrival order; TranslateMessage pushes its character to the front so it is
  // taken next.
  std::deque<Msg> posted;
  // The quit request lives outside the deque, so WM_QUIT comes only after every matching posted
  // message; a second PostQuitMessage before it is taken just replaces the code.
  bool quit = false;
  int quit_code = 0;
  // Time of the last message taken by GetMessageUntil or handed to DispatchMessage; GetMessageTime
  // reads it.
  uint64_t current_time = 0;
  // Raised by PushLoop and lowered by PopLoop; RunMessageLoop pushes itself, so a top-level loop
  // counts as depth 1.
  int depth = 0;
  std::vector<Hwnd> loops;  // windows of the running modal loops, innermost last
  // Runs parallel to loops: one counter per running loop, pushed and popped with it.
  std::vector<int> strikes;  // starvations of each running loop
  IdleHook idle;
  StarvationHandler starvation;
  // Keys are upper-cased names, so lookups ignore case.
  std::map<std::string, uint32_t> registered;
  // Advanced after each new name; once it passes 0xFFFF no new names are accepted.
  uint32_t next_registered = kFirstRegisteredMessage;
};

// One queue state per context, reached through CurrentContext, so separate contexts never see each
// other's messages.
constinit ContextSlot<MessageQueueState> kMessageQueueSlot("message queue");
MessageQueueState& MessageQueue() { return CurrentContext().Get(kMessageQueueSlot); }

// A filter of 0 takes every window; otherwise it takes the filter window itself or any window
// IsChild reports under it.
bool Matches(Hwnd filter, Hwnd hwnd) {
  return filter == 0 || hwnd == filter || IsChild(filter, hwnd);
}

// Finds the next message without waiting. Order: posted, quit, paint, timer.
bool PeekInternal(Msg* out, Hwnd filter, bool remove) {
  MessageQueueState& q = MessageQueue();
  // Only a removing look sweeps and serves other processes, so HasPendingMessages and PM_NOREMOVE
  // peeks do not run remote handlers.
  if (remove) {
    internal::Sweep();
    // Messages sent by other processes are handled first, as Windows handles sent messages.
    internal::ServeMessagePort();
  }
  // Display input is pulled in only when the deque is empty, so earlier posts stay ahead of new
  // input.
  if (q.posted.empty()) CurrentDisplay().PumpInput();
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    // Messages for hwnd 0 belong to the loop itself and pass any filter.
    if (!Matches(filter, it->hwnd) && it->hwnd != 0) continue;
    if (it->hwnd != 0 && !IsWindow(it->hwnd)) {
      // The window went away after the message was posted; drop it.
      if (remove) {
        // Erasing invalidates the iterator, so the scan restarts from the front; each restart has
        // removed one stale message, so the recursion ends.
        q.posted.erase(it);
        return PeekInternal(out, filter, remove);
      }
      continue;
    }
    *out = *it;
    // The message is copied out before it is erased.
    if (remove) q.posted.erase(it);
    return true;
  }
  // The quit request ignores the filter and is consumed only by a removing look.
  if (q.quit) {
    *out = Msg{0, WM_QUIT, static_cast<WParam>(q.quit_code), 0, 0, {}};
    if (remove) q.quit = false;
    return true;
  }
  // The guard bounds the loop in case WM_NCPAINT handlers keep dirtying frames; when it runs out,
  // the search goes on to timers.
  for (int guard = 0; guard < 100000; ++guard) {
    const Hwnd h = internal::NextWindowToPaint(filter);
    if (h == 0) break;
    internal::WindowRecord* w = internal::Find(h);
    // A dirty frame is painted here by a direct WM_NCPAINT, even during a non-removing look, and
    // then the next window is asked for.
    if (w->nc_dirty) {
      w->nc_dirty = false;
      SendMessage(h, WM_NCPAINT, 1, 0);
      continue;
    }
    *out = Msg{h, WM_PAINT, 0, 0, os::CurrentClock().TickMillis(), GetCursorPos()};
    return true;
  }
  return TakeDueTimer(os::CurrentClock().TickMillis(), filter, out, remove);
}

// The first starvation of a loop that has a window cancels that dialog; any later one, or one with
// no window, ends the loops with code 1. For example, times 1 posts IDCANCEL and times 2 posts
// WM_QUIT.
void DefaultStarvation(Hwnd loop_window, int times) {
  std::string title = loop_window != 0 ? GetWindowText(loop_window) : std::string();
  std::fprintf(stderr, "gui: the message loop of \"%s\" waits for input that cannot come; %s\n",
               Utf8FromCp1252(title).c_str(),
               times == 1 && loop_window != 0 ? "cancelling it" : "ending the loops");
  if (times == 1 && loop_window != 0) {
    PostMessage(loop_window, WM_COMMAND, MakeWParam(IDCANCEL, 0), 0);
  } else {
    PostQuitMessage(1);
  }
}

}  // namespace

namespace internal {

// Searches from the innermost loop outwards and skips windows destroyed since their loop began;
// returns 0 when none remains.
Hwnd InnermostLoopWindow() {
  const MessageQueueState& q = MessageQueue();
  for (auto it = q.loops.rbegin(); it != q.loops.rend(); ++it) {
    if (IsWindow(*it)) return *it;
  }
  return 0;
}

void PushLoop(Hwnd hwnd) {
  MessageQueue().loops.push_back(hwnd);
  MessageQueue().strikes.push_back(0);
  ++MessageQueue().depth;
}

void PopLoop() {
  if (!MessageQueue().loops.empty()) MessageQueue().loops.pop_back();
  if (!MessageQueue().strikes.empty()) MessageQueue().strikes.pop_back();
  --MessageQueue().depth;
}

}  // namespace internal

// For a remote window only the returned value is passed back; the answered flag is dropped here.
LResult SendMessage(Hwnd hwnd, uint32_t msg, WParam w, LParam l) {
  if (IsRemoteWindow(hwnd)) {
    bool answered = false;
    return internal::SendToRemote(hwnd, msg, w, l, kCrossProcessSendTimeoutMillis, &answered);
  }
  return internal::CallProc(hwnd, msg, w, l);
}

// hwnd 0 is accepted as a message for the loop itself; the tick and cursor position are stamped at
// posting.
bool PostMessage(Hwnd hwnd, uint32_t msg, WParam w, LParam l) {
  if (hwnd != 0 && !IsWindow(hwnd)) return false;
  MessageQueue().posted.push_back(
      Msg{hwnd, msg, w, l, os::CurrentClock().TickMillis(), GetCursorPos()});
  return true;
}

void PostQuitMessage(int exit_code) {
  MessageQueue().quit = true;
  MessageQueue().quit_code = exit_code;
}

bool PeekMessage(Msg* msg, Hwnd filter, uint32_t flags) {
  Msg local;
  // A null msg is allowed because a local receives the message, so callers can peek just to test
  // or to discard.
  if (msg == nullptr) msg = &local;
  return PeekInternal(msg, filter, (flags & PM_REMOVE) != 0);
}

// Looks without removing, yet a dirty frame can still get WM_NCPAINT and display input can still
// be pumped on the way.
bool HasPendingMessages() {
  Msg m;
  return PeekInternal(&m, 0, false);
}

bool GetMessage(Msg* msg, Hwnd filter) { return internal::GetMessageUntil(msg, filter, nullptr); }

namespace internal {

// Returns false only for WM_QUIT; returns true with an empty Msg when done reports that the loop
// has finished.
bool GetMessageUntil(Msg* msg, Hwnd filter, const std::function<bool()>& done) {
  MessageQueueState& q = MessageQueue();
  Msg local;
  if (msg == nullptr) msg = &local;
  int starved = 0;
  for (;;) {
    if (PeekInternal(msg, filter, true)) {
      q.current_time = msg->time;
      return msg->message != WM_QUIT;
    }
    // What ended the loop may have happened while pending messages ran outside it (a handler
    // that pumped them); there is nothing to wait for then.
    if (done && done()) {
      *msg = Msg{};
      return true;
    }
    if (q.idle) {
      // Loops nested inside the hook run it again: a hook may open a dialog whose own hook waits.
      IdleHook hook = q.idle;
      hook();
      Msg probe;
      // Whatever the hook posted or finished is handled before any wait.
      if (PeekInternal(&probe, filter, false)) continue;
      if (done && done()) continue;
    }
    // True from WaitForInput means something may have arrived, so the look starts again without
    // counting a starvation.
    if (CurrentDisplay().WaitForInput(NextTimerDue())) continue;
    // A loop's starvations count over its whole life: one that was cancelled and starves again
    // cannot end by itself.
    starved = q.strikes.empty() ? starved + 1 : ++q.strikes.back();
    // This cap holds whatever the handler does, so a handler that ignores starvation cannot keep
    // the loop waiting.
    if (starved >= 100) {
      PostQuitMessage(1);
      continue;
    }
    // An empty handler means the default one.
    StarvationHandler handler = q.starvation ? q.starvation : StarvationHandler(DefaultStarvation);
    handler(internal::InnermostLoopWindow(), starved);
  }
}

}  // namespace internal

// With Ctrl, a letter gives its control code ('C' gives 3). Shift keeps a letter upper case,
// otherwise it is lowered, and digits type only without Ctrl and ignore Shift. The character goes
// to the front of the queue, so it follows its key-down at once.
bool TranslateMessage(const Msg& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  if (msg.lParam & kKeyTypedByDisplay) return false;  // its characters are queued already
  const int vk = static_cast<int>(msg.wParam);
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  int ch = -1;
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) {
      ch = vk - 'A' + 1;
    } else {
      ch = shift ? vk : vk - 'A' + 'a';
    }
  } else if (vk >= '0' && vk <= '9' && !ctrl) {
    ch = vk;
  } else if (vk == VK_SPACE) {
    ch = ' ';
  } else if (vk == VK_RETURN) {
    ch = '\r';
  } else if (vk == VK_ESCAPE) {
    ch = 27;
  } else if (vk == VK_TAB) {
    ch = '\t';
  } else if (vk == VK_BACK) {
    ch = 8;
  }
  if (ch < 0) return false;
  Msg m = msg;
  m.message = msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  m.wParam = static_cast<WParam>(ch);
  MessageQueue().posted.push_front(m);
  return true;
}

LResult DispatchMessage(const Msg& msg) {
  MessageQueue().current_time = msg.time;
  // A timer message whose lParam holds a callback runs the callback and never reaches a window
  // procedure.
  if (msg.message == WM_TIMER && msg.lParam != 0) {
    RunTimerCallback(msg);
    return 0;
  }
  // Messages for the loop itself (hwnd 0) have no procedure and give 0.
  if (msg.hwnd == 0) return 0;
  if (msg.message == WM_PAINT) {
    const LResult r = SendMessage(msg.hwnd, WM_PAINT, 0, 0);
    Rect pending;
    // A procedure that does not validate would be painted forever.
    if (GetUpdateRect(msg.hwnd, &pending)) ValidateRect(msg.hwnd, nullptr);
    return r;
  }
  return SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

// Pushes itself with window 0 so that its starvations are counted; the exit code is WM_QUIT's
// wParam.
int RunMessageLoop() {
  internal::PushLoop(0);
  Msg msg;
  while (GetMessage(&msg, 0)) {
    // Each router returns true when it has taken the message; only messages none of them took are
    // translated and dispatched.
    if (!internal::RouteThroughMenu(msg) && !internal::TranslateLoopAccelerators(msg) &&
        !internal::RouteThroughDialog(msg)) {
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
  }
  internal::PopLoop();
  return static_cast<int>(msg.wParam);
}

// Stops after 100000 messages, so posts made by handlers cannot keep it running, and flushes the
// display before returning.
int ProcessPendingMessages() {
  int handled = 0;
  Msg msg;
  while (handled < 100000 && PeekInternal(&msg, 0, true)) {
    if (msg.message == WM_QUIT) {
      // Leave it for the loop that is to end.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!internal::RouteThroughMenu(msg) && !internal::TranslateLoopAccelerators(msg) &&
        !internal::RouteThroughDialog(msg)) {
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
    ++handled;
  }
  CurrentDisplay().Flush();
  return handled;
}

uint64_t GetMessageTime() { return MessageQueue().current_time; }

// Names that differ only in case share a number. The first name gets 0xC000 and a new one 0xC001,
// "refresh" after "Refresh" gets the same number, and past 0xFFFF new names get 0.
uint32_t RegisterWindowMessage(std::string_view name) {
  if (name.empty()) return 0;
  MessageQueueState& q = MessageQueue();
  const std::string key = ToUpper(name);
  const auto it = q.registered.find(key);
  if (it != q.registered.end()) return it->second;
  if (q.next_registered > 0xFFFF) return 0;
  const uint32_t n = q.next_registered++;
  q.registered[key] = n;
  return n;
}

// Swaps in the handler and returns the old one; an empty handler brings back the default.
StarvationHandler SetStarvationHandler(StarvationHandler handler) {
  StarvationHandler old = std::move(MessageQueue().starvation);
  MessageQueue().starvation = std::move(handler);
  return old;
}

int LoopDepth() { return MessageQueue().depth; }

// Swaps in the hook and returns the old one so that callers can restore it.
IdleHook SetIdleHook(IdleHook hook) {
  IdleHook old = std::move(MessageQueue().idle);
  MessageQueue().idle = std::move(hook);
  return old;
}

// ---------------------------------------------------------------------------------------------
// Input.

namespace {
// GetKeyState is negative while a key is down; each pressed button or modifier sets its MK_ bit.
WParam MouseKeyFlags() {
  WParam f = 0;
  if (GetKeyState(VK_LBUTTON) < 0) f |= MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) < 0) f |= MK_RBUTTON;
  if (GetKeyState(VK_MBUTTON) < 0) f |= MK_MBUTTON;
  if (GetKeyState(VK_SHIFT) < 0) f |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) f |= MK_CONTROL;
  return f;
}
}  // namespace

namespace {
// The key state is set before a target is sought, so it changes even when no window gets the
// message.
void PostKey(int vk, bool down, LParam extra) {
  SetKeyDown(vk, down);
  // Alt pressed and released alone enters the menu bar (window_default_proc.cpp).
  bool& alt_alone = internal::MenuTable().alt_alone;
  // Any other key pressed after Alt clears alt_alone, so only Alt down followed by Alt up marks
  // the release.
  if (down) {
    alt_alone = vk == VK_MENU;
  } else if (vk == VK_MENU && alt_alone) {
    alt_alone = false;
    extra |= internal::kAltReleasedAlone;
  }
  Hwnd target = GetFocus();
  if (target == 0) target = GetActiveWindow();
  if (target == 0) return;
  const bool alt = GetKeyState(VK_MENU) < 0;
  // F10 and Alt itself give system key messages even without Alt held.
  const bool sys = alt || vk == VK_F10 || vk == VK_MENU;
  const uint32_t m = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // Bit 0 is a repeat count of 1, bit 29 marks Alt held, and bits 30 and 31 mark a release;
  // releasing a key while Alt is down, for example, gives 1 | 1<<29 | 3<<30.
  LParam data = 1 | extra;
  if (alt) data |= 1 << 29;
  if (!down) data |= static_cast<LParam>(3) << 30;
  PostMessage(target, m, static_cast<WParam>(vk), data);
}
}  // namespace

void InjectKey(int vk, bool down) { PostKey(vk, down, 0); }

// With vk 0 only characters are posted. The key-down is marked only when text follows, so
// TranslateMessage still adds characters for a key that has no text.
void InjectKeyWithText(int vk, std::string_view cp1252) {
  if (vk != 0) PostKey(vk, true, cp1252.empty() ? 0 : kKeyTypedByDisplay);
  for (char c : cp1252) InjectChar(static_cast<unsigned char>(c));
}

void InjectChar(unsigned char c) {
  Hwnd target = GetFocus();
  if (target == 0) target = GetActiveWindow();
  if (target == 0) return;
  // lParam 1 is a repeat count of 1.
  PostMessage(target, WM_CHAR, c, 1);
}

void InjectMouse(uint32_t message, Point screen, WParam keys) {
  // Cursor and button state are updated first, so they change even when the event reaches no
  // window.
  SetCursorPos(screen.x, screen.y);
  switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: SetKeyDown(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: SetKeyDown(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: SetKeyDown(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: SetKeyDown(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: SetKeyDown(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetKeyDown(VK_MBUTTON, false); break;
    default: break;
  }
  // During an own-thumb drag, moves and the release go to the drag and to no window.
  if (internal::OwnThumbDragging() && (message == WM_MOUSEMOVE || message == WM_LBUTTONUP)) {
    internal::OwnThumbMouse(message, screen);  // a window's own scroll-bar thumb is dragged
    return;
  }
  // A window holding the capture gets everything, whether it is enabled or not.
  Hwnd target = GetCapture();
  if (target == 0) {
    target = WindowFromPoint(screen);
    if (target == 0 || !IsWindowEnabled(target)) return;
    if (!IsWindowEnabled(GetAncestorRoot(target))) return;  // a modal dialog holds its owner
  }
  const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                     message == WM_MBUTTONDOWN || message == WM_LBUTTONDBLCLK;
  // A pop-up menu is never activated: its owner stays active while it is used.
  if (press && GetActiveWindow() != GetAncestorRoot(target) &&
      !internal::IsPopupMenuWindow(GetAncestorRoot(target))) {
    SetActiveWindow(GetAncestorRoot(target));
  }
  // A second press soon after and near the first, on a window whose class asks for double
  // clicks, is a double click (Windows' 500 ms and 4 x 4 pixels).
  internal::InputState::LastClick& last = internal::InputDevices().last_click;
  // For example, a press at (100,100) at tick 1000 is stored. One at (102,99) at tick 1400 on the
  // same window becomes WM_LBUTTONDBLCLK and clears last.hwnd, so a third press starts a new pair.
  if (message == WM_LBUTTONDOWN) {
    const uint64_t now = os::CurrentClock().TickMillis();
    const internal::WindowRecord* w = internal::Find(target);
    const bool wants = w != nullptr && (w->cls->style & CS_DBLCLKS) != 0;
    if (wants && last.hwnd == target && now - last.tick <= 500 &&
        std::abs(screen.x - last.at.x) <= 2 && std::abs(screen.y - last.at.y) <= 2) {
      message = WM_LBUTTONDBLCLK;
      last.hwnd = 0;
    } else {
      last = {target, now, screen};
    }
  }
  // Presses on a window's frame (caption, close box, its own scroll bars) are non-client
  // messages with the hit-test code and the screen point.
  if (GetCapture() == 0 && (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
                            message == WM_LBUTTONDBLCLK)) {
    const LResult hit = SendMessage(target, WM_NCHITTEST, 0, MakeLParam(screen.x, screen.y));
    if (hit != HTCLIENT && hit != HTTRANSPARENT && hit != HTNOWHERE) {
      const uint32_t nc = message == WM_LBUTTONDOWN   ? WM_NCLBUTTONDOWN
                          : message == WM_LBUTTONUP   ? WM_NCLBUTTONUP
                                                      : WM_NCLBUTTONDBLCLK;
      PostMessage(target, nc, static_cast<WParam>(hit), MakeLParam(screen.x, screen.y));
      return;
    }
  }
  // Client messages carry client coordinates, while frame messages carry screen coordinates.
  const Point p = ScreenToClient(target, screen);
  PostMessage(target, message, MouseKeyFlags() | keys, MakeLParam(p.x, p.y));
}

}  // namespace xb::gui
