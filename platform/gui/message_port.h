// Messages between processes. A process that opens its port becomes reachable by the other
// processes of the same user that opened theirs: FindWindow finds their top-level windows by
// class and title, and SendMessage sends WM_COPYDATA to them, synchronously, as it does to a
// window of the process.
//
// The port is a Unix-domain socket (SOCK_SEQPACKET, one message a packet) named after the process
// id in the user's port folder: "ledgora" under $XDG_RUNTIME_DIR when that is a folder of the
// user's own with mode 0700, else "/tmp/ledgora-<uid>", made with mode 0700 and refused unless it
// is a folder (not a link) of the user's that nobody else may enter. The folder's sockets are the
// registry of windows: a lookup asks each process in turn for a top-level window of that class and
// title. Every connection, in both directions, is checked with SO_PEERCRED: a peer of another
// user is refused, and a peer whose process id is not the one its socket is named after too.
//
// A window of another process has a handle of its own here (the high bit set: `IsRemoteWindow`),
// the same for as long as this process runs. The wParam of an incoming WM_COPYDATA, which names
// the window that sends the record, is read as a window of the sending process (the process the
// kernel names, not one the record claims), so a receiver can tell who sent it by comparing
// handles. The record's bytes live for the length of the call, as on Windows.
//
// Only WM_COPYDATA crosses: a remote window is sent nothing else (the answer is 0), and an
// incoming message of any other number is answered 0 without reaching a window. A record holds at
// most kMaxCopyDataBytes bytes.
//
// Delivery: a message from another process reaches its window while this process looks for
// messages (GetMessage, PeekMessage with PM_REMOVE, ProcessPendingMessages, every modal loop) or
// waits in a SendMessage of its own to another process, which serves incoming messages meanwhile
// as Windows does, so two processes may send to each other from inside their handlers. Each
// message loop (off-screen, terminal, X11) waits on the port beside its display and timers.
//
// The sender waits for the answer at most the send's time-out, in real time (the other side is
// a real process); a time-out, a process that has gone or a refused peer answer 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/message_ids.h"
#include "platform/os/status.h"

namespace xb::gui {

inline constexpr size_t kMaxCopyDataBytes = 64 * 1024;
// How long SendMessage waits for another process's answer.
inline constexpr uint32_t kCrossProcessSendTimeoutMillis = 10000;

// Opens this process's port (nothing when it is open already). Fails when the port folder cannot
// be made or is not private, or the socket cannot be made; the status says why. ResetContext
// and CloseMessagePort close it and remove its socket.
os::Status OpenMessagePort();
void CloseMessagePort();
bool MessagePortIsOpen();
// The folder of the ports (the rules above), "" when it cannot be named.
std::string MessagePortFolder();

// Whether `hwnd` is this process's handle of a window of another process.
bool IsRemoteWindow(Hwnd hwnd);
// The process id of the process a window belongs to: this process's for its own windows, the
// other's for a remote one, 0 for no window.
int WindowProcessId(Hwnd hwnd);
// This process's handle of window `hwnd` of process `pid` (0 when `hwnd` is 0; `hwnd` itself
// when `pid` is this process). Nothing is asked of the other process.
Hwnd RemoteWindow(int pid, Hwnd hwnd);
// While a message from another process is handled: that process's id; else 0.
int SendingProcessId();

// SendMessage with a time-out for a remote window; a window of this process is sent the message
// directly. False when the window does not answer in time (or is gone); `result` gets the answer.
bool SendMessageTimeout(Hwnd hwnd, uint32_t msg, WParam w, LParam l, uint32_t timeout_millis,
                        LResult* result);

namespace internal {
// The loops' side (message.cpp, display*.cpp).
// Answers the messages that other processes have sent, without waiting. Returns how many.
int ServeMessagePort();
// Waits until the port or `fd` (-1: none) can be read, or `timeout_millis` pass (-1: no limit).
// Returns whether something can be read. Without an open port it waits on `fd` alone.
bool WaitForPortOr(int fd, int timeout_millis);
// The display's wait with the port open: waits for the port, `fd` (-1: none) or the clock's
// `deadline_tick` (none: no timer). Under the system clock the wait is in real time. Under
// another clock (a test's) time passes only when told: the port and `fd` are looked at without
// waiting and the clock is moved to the deadline; with no deadline they are waited on for at most
// kPortWaitUnderTestClockMillis of real time. False when nothing came and nothing can.
inline constexpr int kPortWaitUnderTestClockMillis = 10000;
bool WaitOnPortUntil(int fd, std::optional<uint64_t> deadline_tick);
// The remote side of FindWindow: the first top-level window of that class and title of another
// process, 0 when none (or the port is closed).
Hwnd FindRemoteWindow(std::string_view class_name, std::string_view title);
// The remote side of SendMessage.
LResult SendToRemote(Hwnd hwnd, uint32_t msg, WParam w, LParam l, uint32_t timeout_millis,
                     bool* answered);
}  // namespace internal

}  // namespace xb::gui
