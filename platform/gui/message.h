// Messages: sending (a direct call of the window's procedure), posting (the queue), the loop's
// getters, registered messages and the "process pending messages" call.
//
// The loop finds messages in this order, as Windows does: posted messages (input included) in
// the order they were posted, then WM_PAINT for windows that need painting (a parent before its
// children), then WM_TIMER for timers whose time has come on the process clock
// (platform/os/clock.h). Messages that other processes send (message_port.h) are handled before
// any of these when the loop looks. When nothing is waiting, GetMessage lets the display wait for
// input, for the next timer or for another process's message; a manual clock is advanced to that
// timer instead of sleeping. A loop that can never receive anything again (no input, no timer) is
// "starved": see SetStarvationHandler.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/gui/geometry.h"
#include "platform/gui/message_ids.h"

namespace xb::gui {

struct Msg {
  Hwnd hwnd = 0;
  uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  uint64_t time = 0;  // the clock's tick count when posted
  Point pt;           // the cursor position then
};

// Calls the window's procedure now and returns its answer; 0 when `hwnd` is no window. A window
// of another process (message_port.h) gets WM_COPYDATA only; the call waits for its answer at
// most kCrossProcessSendTimeoutMillis and answers 0 when none comes.
LResult SendMessage(Hwnd hwnd, uint32_t msg, WParam w = 0, LParam l = 0);
// Queues the message; false when `hwnd` is neither 0 (a message for the loop itself) nor a window.
bool PostMessage(Hwnd hwnd, uint32_t msg, WParam w = 0, LParam l = 0);
// Queues WM_QUIT with the exit code. Every loop that gets it ends; a nested (modal) loop puts it
// back so that the loops around it end too.
void PostQuitMessage(int exit_code);

// GetMessage: waits for the next message; false when it is WM_QUIT.
bool GetMessage(Msg* msg, Hwnd filter = 0);
// PeekMessage flags.
inline constexpr uint32_t PM_NOREMOVE = 0x0;
inline constexpr uint32_t PM_REMOVE = 0x1;
// PeekMessage: the next message without waiting; false when none.
bool PeekMessage(Msg* msg, Hwnd filter, uint32_t flags);
// Generates WM_CHAR from a WM_KEYDOWN of a key that types a character (posted next).
bool TranslateMessage(const Msg& msg);
// Hands the message to its window's procedure (WM_TIMER with a callback: to the callback).
LResult DispatchMessage(const Msg& msg);
// Runs the loop until WM_QUIT; returns its exit code.
int RunMessageLoop();
// Dispatches every message already waiting (posted, paints, due timers) and returns without
// waiting: the runtime's "let pending messages run". Keyboard messages for a dialog go through
// its dialog navigation. Returns the number of messages handled.
int ProcessPendingMessages();
// Whether any message (posted, paint or due timer) is waiting.
bool HasPendingMessages();
// The post time of the message being handled.
uint64_t GetMessageTime();

// RegisterWindowMessage: the same number for the same name (compared without case) for the life
// of the process, counting from 0xC000; 0 for an empty name or when the range is used up.
uint32_t RegisterWindowMessage(std::string_view name);

// What a starved loop does; `times` counts the starvations of one wait. The default handler writes
// a line to stderr naming the loop's window and ends it: it posts IDCANCEL to a dialog the first
// time, then WM_QUIT. The test driver installs its own. A loop starved 100 times in one wait ends
// with WM_QUIT whatever the handler does. Returns the previous handler.
using StarvationHandler = std::function<void(Hwnd loop_window, int times)>;
StarvationHandler SetStarvationHandler(StarvationHandler handler);

// The depth of nested message loops running now (0 outside any loop).
int LoopDepth();

// Input, as a display or the test driver delivers it. Keys go to the focus window (the active
// window when nothing has the focus), with WM_SYSKEYDOWN while Alt is down; the key state is
// updated at once. Mouse messages go to the window that captured the mouse, else to the window
// under the screen point (nothing when it or its top-level window is disabled; labels and frames
// answering HTTRANSPARENT let it through); a button press activates the top-level window. A left
// press on a window's frame (caption, close box, its own scroll bars) becomes WM_NCLBUTTONDOWN /
// WM_NCLBUTTONUP with the hit-test code and the screen point. A second press on a CS_DBLCLKS
// window within 500 ms and 2 pixels is WM_LBUTTONDBLCLK. `keys` adds MK_ flags to the key state's.
void InjectKey(int vk, bool down);
// A key pressed on a display whose input method works out the characters (Windows-1252) itself:
// WM_KEYDOWN as InjectKey (none when `vk` is 0), marked with kKeyTypedByDisplay so that
// TranslateMessage adds nothing, then WM_CHAR for each character.
void InjectKeyWithText(int vk, std::string_view cp1252);
// A bit of a key message's lParam that Windows leaves reserved: the display has queued the
// key's characters already.
inline constexpr LParam kKeyTypedByDisplay = static_cast<LParam>(1) << 25;
void InjectChar(unsigned char c);
void InjectMouse(uint32_t message, Point screen, WParam keys = 0);

// Called by each loop when it has handled everything and is about to wait: the test driver's
// hooks run here. Returns the previous hook.
using IdleHook = std::function<void()>;
IdleHook SetIdleHook(IdleHook hook);

}  // namespace xb::gui
