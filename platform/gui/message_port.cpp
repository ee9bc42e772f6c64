// The port of messages between processes (message_port.h).
//
// Packets, all numbers little-endian, each one SOCK_SEQPACKET message:
//   request  "LWM1" u32 kind: 1 find  -> u32 class length, u32 title length, the two texts
//                             2 send  -> u32 window, u32 message, u32 wParam, u32 0,
//                                        u64 dwData, u32 cbData, the record's bytes
//   answer   "LWM1" u32 kind: 3 found (i64 the window, 0 for none), 4 answered (i64 the result)
// A connection carries requests from the process that opened it and answers back, innermost
// first: a request sent while the other side handles one of ours is answered before it.
#include "platform/gui/message_port.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gui/message.h"
#include "platform/gui/window.h"
#include "platform/os/clock.h"
#include "platform/os/coding.h"
#include "platform/xbase/context.h"

namespace xb::gui {
namespace {

// Every packet starts with this value as its first u32. A request or answer that lacks it makes
// the receiving side close the link.
constexpr uint32_t kPortMagic = 0x314D574C;  // "LWM1"
constexpr uint32_t kKindFind = 1;
constexpr uint32_t kKindSend = 2;
constexpr uint32_t kKindFound = 3;
constexpr uint32_t kKindAnswered = 4;
// The fixed part of a send request is magic, kind, window, message, wParam, a zero u32, the u64
// dwData and the u32 cbData: 6*4 + 8 + 4 = 36 bytes before the record's bytes.
constexpr size_t kSendHeader = 36;
// The largest packet either side accepts. A send request carrying kMaxCopyDataBytes of record
// fills it exactly, and ReceivePacket treats anything longer as a broken peer.
constexpr size_t kMaxPacket = kSendHeader + kMaxCopyDataBytes;
// Handles with this bit set name a window in another process. The other bits hold an index into
// MessagePortState::remote plus one, so local handles must stay below this bit.
constexpr Hwnd kRemoteBit = 0x80000000u;
// How long a lookup waits for each process's answer.
constexpr int kFindTimeoutMillis = 2000;

// Held by shared pointer, so a link closed through one reference shows fd -1 to every loop that
// holds another.
struct PortLink {
  int fd = -1;
  int pid = 0;  // the process at the other end
  // Calling it twice is harmless: the second call finds fd at -1 and does nothing.
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};
using PortLinkPtr = std::shared_ptr<PortLink>;

// State per context: the listening socket, the links in both directions, and the table that turns
// (process, window) pairs into handles usable here.
struct MessagePortState {
  int listen_fd = -1;
  std::string path;
  std::vector<PortLinkPtr> incoming;      // accepted: requests come in on them
  std::map<int, PortLinkPtr> outgoing;    // by process id: our requests go out on them
  // Only grows: entries are never removed, and Close does not clear it, so a remote handle keeps
  // its meaning for the life of the state.
  std::vector<std::pair<int, Hwnd>> remote;  // index + 1 is the low part of the handle
  // The reverse of remote, so the same pair always maps to the same handle.
  std::map<std::pair<int, Hwnd>, Hwnd> remote_handles;
  // Pushed and popped around each WM_COPYDATA delivered from another process, so nested deliveries
  // report the innermost sender.
  std::vector<int> sending;  // processes whose messages are being handled, innermost last

  MessagePortState() = default;
  MessagePortState(const MessagePortState&) = delete;
  MessagePortState& operator=(const MessagePortState&) = delete;
  ~MessagePortState() { Close(); }

  // Closes every link and the listener, then removes the socket file. The remote tables and
  // sending are left as they are.
  void Close() {
    for (auto& link : incoming) link->Close();
    for (auto& [pid, link] : outgoing) link->Close();
    incoming.clear();
    outgoing.clear();
    if (listen_fd >= 0) {
      ::close(listen_fd);
      listen_fd = -1;
      ::unlink(path.c_str());
    }
  }
};

constinit ContextSlot<MessagePortState> kMessagePortSlot("message port");
// Each context gets its own listener, links and handle table.
MessagePortState& Port() { return CurrentContext().Get(kMessagePortSlot); }

void PutU32(std::string& out, uint32_t v) {
  char bytes[4];
  os::EncodeFixed32(bytes, v);
  out.append(bytes, sizeof bytes);
}
void PutU64(std::string& out, uint64_t v) {
  char bytes[8];
  os::EncodeFixed64(bytes, v);
  out.append(bytes, sizeof bytes);
}

// A folder only this user may enter: a real folder (not a link), ours, no rights for others.
bool IsPrivateFolder(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  // lstat makes a symbolic link fail S_ISDIR. The mask 077 rejects any group or other permission
  // bit: 0700 passes, 0750 fails.
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

os::Status MakePrivateFolder(const std::string& path) {
  // EEXIST is accepted so an existing folder is reused; the check below decides whether it may be
  // used.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return os::Status::FromErrno(errno, "mkdir", path);
  }
  // A folder just made is checked too, because an existing path of another kind, or the umask, can
  // leave it not private.
  if (!IsPrivateFolder(path)) {
    return os::Status::Error(os::OsError::kAccessDenied, path,
                             "the port folder is not a private folder of this user");
  }
  return os::Status::Ok();
}

std::string SocketPath(const std::string& folder, int pid) {
  // The socket name carries the owner's process id, e.g. pid 4242 gives folder/4242.sock.
  // OtherPorts parses that id back out.
  return folder + "/" + std::to_string(pid) + ".sock";
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  // sun_path needs room for the terminating NUL, so a path exactly sizeof(sun_path) bytes long is
  // refused.
  if (path.size() >= sizeof(addr->sun_path)) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The peer's credentials; false unless it runs as this user (and, when `pid` is not 0, is that
// process).
bool PeerIsOurs(int fd, int pid, int* peer_pid) {
  ucred cred{};
  socklen_t len = sizeof(cred);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  if (cred.uid != ::getuid()) return false;
  // For outgoing links the expected pid must match, so a socket file whose name differs from its
  // listener's pid is not used.
  if (pid != 0 && cred.pid != pid) return false;
  if (peer_pid != nullptr) *peer_pid = cred.pid;
  return true;
}

// Sends the whole packet as one seqpacket message. A failed or partial send closes the link and
// returns false.
bool SendPacket(PortLink& link, const std::string& packet) {
  if (link.fd < 0) return false;
  for (;;) {
    const ssize_t n = ::send(link.fd, packet.data(), packet.size(), MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(packet.size())) return true;
    if (n < 0 && errno == EINTR) continue;
    // On EAGAIN it waits up to a second for room and tries again. A poll that times out or fails
    // falls through to closing the link.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{link.fd, POLLOUT, 0};
      if (::poll(&p, 1, 1000) > 0) continue;
    }
    link.Close();
    return false;
  }
}

enum class Received { kPacket, kNothing, kClosed };

// Reads one packet without waiting. A packet longer than any request is a broken peer.
Received ReceivePacket(PortLink& link, std::vector<unsigned char>& buffer) {
  if (link.fd < 0) return Received::kClosed;
  // Sized one byte past kMaxPacket, so an oversized message shows up as n > kMaxPacket or
  // MSG_TRUNC instead of fitting silently.
  buffer.resize(kMaxPacket + 1);
  iovec iov{buffer.data(), buffer.size()};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  ssize_t n;
  do {
    n = ::recvmsg(link.fd, &msg, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Received::kNothing;
  // n == 0 is the peer closing. That, any error other than EAGAIN, truncation and oversize all end
  // the link.
  if (n <= 0 || (msg.msg_flags & MSG_TRUNC) != 0 || static_cast<size_t>(n) > kMaxPacket) {
    link.Close();
    return Received::kClosed;
  }
  buffer.resize(static_cast<size_t>(n));
  return Received::kPacket;
}

// Answers are always 16 bytes (magic, kind, 64-bit value); AwaitAnswer accepts only exactly this
// size.
std::string Answer(uint32_t kind, int64_t value) {
  std::string out;
  PutU32(out, kPortMagic);
  PutU32(out, kind);
  PutU64(out, static_cast<uint64_t>(value));
  return out;
}

void AcceptWaiting() {
  MessagePortState& port = Port();
  if (port.listen_fd < 0) return;
  for (;;) {
    // Accepts connections until accept4 fails, which is EAGAIN once the nonblocking listener is
    // drained. The new links are nonblocking too.
    const int fd = ::accept4(port.listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    int peer_pid = 0;
    // A pid of 0 accepts any process of this user. The peer's pid is recorded so its requests can
    // be attributed to it.
    if (!PeerIsOurs(fd, 0, &peer_pid)) {
      ::close(fd);  // another user's process: not a word
      continue;
    }
    auto link = std::make_shared<PortLink>();
    link->fd = fd;
    link->pid = peer_pid;
    port.incoming.push_back(std::move(link));
  }
}

// Answers one request of `link`'s process.
void HandleRequest(const PortLinkPtr& link, const std::vector<unsigned char>& packet) {
  // A malformed request is never answered; the link is closed instead, so the peer's AwaitAnswer
  // sees kClosed.
  if (packet.size() < 8 || os::DecodeFixed32(packet.data()) != kPortMagic) {
    link->Close();
    return;
  }
  const unsigned char* p = packet.data();
  const uint32_t kind = os::DecodeFixed32(p + 4);
  if (kind == kKindFind && packet.size() >= 16) {
    const size_t class_len = os::DecodeFixed32(p + 8);
    const size_t title_len = os::DecodeFixed32(p + 12);
    // The two lengths must account exactly for the rest of the packet: a 30-byte packet with class
    // length 10 needs title length 4.
    if (class_len + title_len != packet.size() - 16) {
      link->Close();
      return;
    }
    const std::string_view class_name(reinterpret_cast<const char*>(p + 16), class_len);
    const std::string_view title(reinterpret_cast<const char*>(p + 16 + class_len), title_len);
    // With no parent and no previous window, this searches this process's windows. 0 is sent when
    // none matches.
    SendPacket(*link, Answer(kKindFound, FindWindowEx(0, 0, class_name, title)));
    return;
  }
  if (kind == kKindSend && packet.size() >= kSendHeader) {
    // Window, message and sender are read as u32; the u32 at offset 20 is not read.
    const Hwnd target = os::DecodeFixed32(p + 8);
    const uint32_t msg = os::DecodeFixed32(p + 12);
    const Hwnd sender_window = os::DecodeFixed32(p + 16);
    CopyDataStruct record;
    record.dwData = static_cast<uintptr_t>(os::DecodeFixed64(p + 24));
    record.cbData = os::DecodeFixed32(p + 32);
    if (record.cbData != packet.size() - kSendHeader) {
      link->Close();
      return;
    }
    record.lpData = record.cbData == 0 ? nullptr : p + kSendHeader;
    LResult result = 0;
    // Only WM_COPYDATA to an existing local window is delivered. Anything else is answered with 0,
    // so the sender still gets its answer.
    if (msg == WM_COPYDATA && !IsRemoteWindow(target) && IsWindow(target)) {
      // The sender's window becomes a remote handle here, so the window procedure can send back to
      // it with SendMessageTimeout.
      const WParam w = RemoteWindow(link->pid, sender_window);
      // Pushed before and popped after the synchronous SendMessage, so SendingProcessId gives this
      // peer's pid only during the delivery.
      Port().sending.push_back(link->pid);
      result = SendMessage(target, WM_COPYDATA, w, reinterpret_cast<LParam>(&record));
      Port().sending.pop_back();
    }
    SendPacket(*link, Answer(kKindAnswered, result));
    return;
  }
  link->Close();
}

// The link to process `pid`, connected and checked; nullptr when it cannot be had.
PortLinkPtr LinkTo(int pid) {
  MessagePortState& port = Port();
  // A cached link whose fd has been closed is dropped, and a fresh connection is tried.
  if (auto it = port.outgoing.find(pid); it != port.outgoing.end()) {
    if (it->second->fd >= 0) return it->second;
    port.outgoing.erase(it);
  }
  const std::string path = SocketPath(MessagePortFolder(), pid);
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) return nullptr;
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
    // A socket nobody listens on is what a process that ended left behind (a live one may be
    // between binding and listening: its socket stays).
    if (errno == ECONNREFUSED && ::kill(pid, 0) != 0 && errno == ESRCH) ::unlink(path.c_str());
    ::close(fd);
    return nullptr;
  }
  // The listener must be a process of this user whose pid matches the file name.
  if (!PeerIsOurs(fd, pid, nullptr)) {
    ::close(fd);
    return nullptr;
  }
  auto link = std::make_shared<PortLink>();
  link->fd = fd;
  link->pid = pid;
  // Made without SOCK_NONBLOCK, so sends may block. Reads still never wait, because ReceivePacket
  // passes MSG_DONTWAIT.
  port.outgoing[pid] = link;
  return link;
}

// Waits for the answer of `kind` on `link`, answering what other processes send meanwhile.
// A time-out closes the link: an answer that comes later has nobody to go to.
bool AwaitAnswer(const PortLinkPtr& link, uint32_t kind, int timeout_millis, int64_t* value) {
  using SteadyClock = std::chrono::steady_clock;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeout_millis);
  std::vector<unsigned char> packet;
  for (;;) {
    switch (ReceivePacket(*link, packet)) {
      case Received::kPacket:
        // An answer of the wrong size, magic or kind counts as a broken peer: the link is closed
        // and the caller gets false.
        if (packet.size() != 16 || os::DecodeFixed32(packet.data()) != kPortMagic ||
            os::DecodeFixed32(packet.data() + 4) != kind) {
          link->Close();
          return false;
        }
        *value = static_cast<int64_t>(os::DecodeFixed64(packet.data() + 8));
        return true;
      case Received::kClosed:
        return false;
      case Received::kNothing:
        break;
    }
    // Incoming requests are served while waiting, so two processes sending to each other at once
    // do not wait on each other. A nested request is answered before ours, which gives the
    // innermost-first order.
    internal::ServeMessagePort();
    if (link->fd < 0) return false;  // a handler in between gave up on it
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - SteadyClock::now());
    // The deadline counts from the call, so time spent serving other processes is charged against
    // it.
    if (left.count() <= 0) {
      link->Close();
      return false;
    }
    // Wakes on an answer on this link, on a new connection or on an incoming request, whichever
    // comes first.
    internal::WaitForPortOr(link->fd, static_cast<int>(left.count()));
  }
}

// The process ids of the other ports in the folder, in ascending order.
std::vector<int> OtherPorts() {
  std::vector<int> pids;
  const std::string folder = MessagePortFolder();
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return pids;
  const int self = ::getpid();
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    // A name needs at least one character before ".sock". At most nine digits keeps atoi within
    // int.
    if (name.size() <= 5 || !name.ends_with(".sock")) continue;
    const std::string digits(name.substr(0, name.size() - 5));
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    const int pid = std::atoi(digits.c_str());
    // Our own socket is skipped. Sockets left by processes that have ended stay in the list;
    // LinkTo fails on them and removes their files.
    if (pid > 0 && pid != self) pids.push_back(pid);
  }
  ::closedir(dir);
  // Ascending order makes FindRemoteWindow ask the processes in a fixed order, lowest pid first.
  std::sort(pids.begin(), pids.end());
  return pids;
}

}  // namespace

std::string MessagePortFolder() {
  // XDG_RUNTIME_DIR is used only when it is absolute and already private. Otherwise a folder per
  // uid under /tmp is used, which MakePrivateFolder checks before use.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime)) {
    return std::string(runtime) + "/ledgora";
  }
  return "/tmp/ledgora-" + std::to_string(::getuid());
}

os::Status OpenMessagePort() {
  MessagePortState& port = Port();
  // Opening an open port does nothing.
  if (port.listen_fd >= 0) return os::Status::Ok();
  const std::string folder = MessagePortFolder();
  if (os::Status s = MakePrivateFolder(folder); !s.ok()) return s;
  const std::string path = SocketPath(folder, ::getpid());
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) {
    return os::Status::Error(os::OsError::kFilenameTooLong, path, "socket path too long");
  }
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return os::Status::FromErrno(errno, "socket", path);
  ::unlink(path.c_str());  // an earlier process of this id left it
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::listen(fd, 64) != 0) {
    const int err = errno;
    ::close(fd);
    // errno is saved because close may overwrite it. A failure in listen is also reported as
    // "bind".
    return os::Status::FromErrno(err, "bind", path);
  }
  port.listen_fd = fd;
  port.path = path;
  return os::Status::Ok();
}

void CloseMessagePort() { Port().Close(); }

bool MessagePortIsOpen() { return Port().listen_fd >= 0; }

bool IsRemoteWindow(Hwnd hwnd) { return (hwnd & kRemoteBit) != 0; }

int WindowProcessId(Hwnd hwnd) {
  if (IsRemoteWindow(hwnd)) {
    // An index of 0, or one past the table, gives 0. For example, kRemoteBit|3 with two entries
    // yields 0.
    const size_t index = hwnd & ~kRemoteBit;
    const auto& remote = Port().remote;
    return index >= 1 && index <= remote.size() ? remote[index - 1].first : 0;
  }
  return IsWindow(hwnd) ? ::getpid() : 0;
}

// Maps a window of process pid to a handle usable here. 0 stays 0, and our own windows keep their
// handle. The first new pair gets kRemoteBit|1, the next kRemoteBit|2, and a repeated pair gets
// its existing handle.
Hwnd RemoteWindow(int pid, Hwnd hwnd) {
  if (hwnd == 0) return 0;
  if (pid == ::getpid()) return hwnd;
  MessagePortState& port = Port();
  const auto key = std::make_pair(pid, hwnd);
  if (auto it = port.remote_handles.find(key); it != port.remote_handles.end()) return it->second;
  port.remote.push_back(key);
  const Hwnd handle = kRemoteBit | static_cast<Hwnd>(port.remote.size());
  port.remote_handles[key] = handle;
  return handle;
}

int SendingProcessId() {
  const auto& sending = Port().sending;
  // 0 when no delivery from another process is in progress.
  return sending.empty() ? 0 : sending.back();
}

// Returns whether the message was delivered: for a local handle, whether the window exists; for a
// remote one, whether an answer came in time. The time-out applies only to remote windows, since
// local sends run synchronously.
bool SendMessageTimeout(Hwnd hwnd, uint32_t msg, WParam w, LParam l, uint32_t timeout_millis,
                        LResult* result) {
  LResult r = 0;
  bool answered = true;
  if (IsRemoteWindow(hwnd)) {
    r = internal::SendToRemote(hwnd, msg, w, l, timeout_millis, &answered);
  } else {
    answered = IsWindow(hwnd);
    r = SendMessage(hwnd, msg, w, l);
  }
  if (result != nullptr) *result = r;
  return answered;
}

namespace internal {

// Accepts new connections, then handles every request already waiting on each incoming link
// without blocking, and returns how many it handled.
int ServeMessagePort() {
  MessagePortState& port = Port();
  if (port.listen_fd < 0) return 0;
  AcceptWaiting();
  int served = 0;
  std::vector<unsigned char> packet;
  // A handler may serve the port again (a modal loop) or close it: work on a copy of the list.
  const std::vector<PortLinkPtr> links = port.incoming;
  for (const PortLinkPtr& link : links) {
    while (link->fd >= 0 && ReceivePacket(*link, packet) == Received::kPacket) {
      HandleRequest(link, packet);
      ++served;
    }
  }
  // Port() is read again because a handler may have changed the state. Closed links are dropped
  // here.
  std::erase_if(Port().incoming, [](const PortLinkPtr& link) { return link->fd < 0; });
  return served;
}

// Waits until fd, the listener or an incoming link is readable, or the time-out ends; -1 waits
// without limit. Returns true if something became readable.
bool WaitForPortOr(int fd, int timeout_millis) {
  std::vector<pollfd> fds;
  if (fd >= 0) fds.push_back({fd, POLLIN, 0});
  const MessagePortState& port = Port();
  if (port.listen_fd >= 0) {
    fds.push_back({port.listen_fd, POLLIN, 0});
    for (const PortLinkPtr& link : port.incoming) {
      if (link->fd >= 0) fds.push_back({link->fd, POLLIN, 0});
    }
  }
  if (fds.empty()) {
    // With nothing to poll it still sleeps for the time-out; a time-out of 0 or less returns at
    // once.
    if (timeout_millis > 0) ::poll(nullptr, 0, timeout_millis);
    return false;
  }
  int n;
  do {
    n = ::poll(fds.data(), fds.size(), timeout_millis);
  } while (n < 0 && errno == EINTR);
  return n > 0;
}

bool WaitOnPortUntil(int fd, std::optional<uint64_t> deadline_tick) {
  os::Clock& clock = os::CurrentClock();
  // With the real clock, the deadline becomes a poll time-out capped at 2^30 ms, and a past
  // deadline gives 0. Deadline 5000 with now at 4200 waits at most 800 ms.
  if (dynamic_cast<os::SystemClock*>(&clock) != nullptr) {
    int timeout = -1;
    if (deadline_tick) {
      const uint64_t now = clock.TickMillis();
      timeout = *deadline_tick > now
                    ? static_cast<int>(std::min<uint64_t>(*deadline_tick - now, 1u << 30))
                    : 0;
    }
    WaitForPortOr(fd, timeout);
    return true;
  }
  // Under another clock, the port is checked once without waiting. If nothing is ready, that clock
  // is slept up to the deadline.
  if (deadline_tick) {
    if (WaitForPortOr(fd, 0)) return true;
    const uint64_t now = clock.TickMillis();
    if (*deadline_tick > now) clock.Sleep(*deadline_tick - now);
    return true;
  }
  // With no deadline under another clock, the wait is bounded by kPortWaitUnderTestClockMillis.
  return WaitForPortOr(fd, kPortWaitUnderTestClockMillis);
}

// Asks each other port in turn and returns a handle for the first positive answer. Each process
// may take up to kFindTimeoutMillis, so several silent processes add up.
Hwnd FindRemoteWindow(std::string_view class_name, std::string_view title) {
  if (!MessagePortIsOpen()) return 0;
  std::string request;
  PutU32(request, kPortMagic);
  PutU32(request, kKindFind);
  PutU32(request, static_cast<uint32_t>(class_name.size()));
  PutU32(request, static_cast<uint32_t>(title.size()));
  request.append(class_name);
  request.append(title);
  // The receiver would refuse a request longer than kMaxPacket, so none is sent.
  if (request.size() > kMaxPacket) return 0;
  for (const int pid : OtherPorts()) {
    const PortLinkPtr link = LinkTo(pid);
    if (link == nullptr || !SendPacket(*link, request)) continue;
    int64_t found = 0;
    // Answers outside 1..0x7FFFFFFF count as none, which keeps kRemoteBit clear in the handle
    // received.
    if (AwaitAnswer(link, kKindFound, kFindTimeoutMillis, &found) && found > 0 &&
        found <= 0x7FFFFFFF) {
      return RemoteWindow(pid, static_cast<Hwnd>(found));
    }
  }
  return 0;
}

LResult SendToRemote(Hwnd hwnd, uint32_t msg, WParam w, LParam l, uint32_t timeout_millis,
                     bool* answered) {
  *answered = false;
  const int pid = WindowProcessId(hwnd);
  // Only WM_COPYDATA with a record goes to another process. Because WindowProcessId gives 0 for an
  // index outside the table, the index used below is in range.
  if (pid == 0 || msg != WM_COPYDATA || l == 0) return 0;
  const auto* record = reinterpret_cast<const CopyDataStruct*>(l);
  if (record->cbData > kMaxCopyDataBytes || (record->cbData > 0 && record->lpData == nullptr)) {
    return 0;
  }
  const Hwnd target = Port().remote[(hwnd & ~kRemoteBit) - 1].second;
  std::string request;
  request.reserve(kSendHeader + record->cbData);
  PutU32(request, kPortMagic);
  PutU32(request, kKindSend);
  PutU32(request, target);
  PutU32(request, msg);
  // wParam goes as 32 bits. The receiver ignores it and hands its window procedure a handle for
  // the sender's window instead.
  PutU32(request, static_cast<uint32_t>(w));
  PutU32(request, 0);
  PutU64(request, static_cast<uint64_t>(record->dwData));
  PutU32(request, record->cbData);
  request.append(static_cast<const char*>(record->lpData), record->cbData);
  const PortLinkPtr link = LinkTo(pid);
  if (link == nullptr || !SendPacket(*link, request)) return 0;
  int64_t result = 0;
  // Capped at 2^30 ms so the time-out fits an int.
  const int timeout = static_cast<int>(std::min<uint32_t>(timeout_millis, 1u << 30));
  // On a time-out or a closed link the result is 0 and answered stays false.
  if (!AwaitAnswer(link, kKindAnswered, timeout, &result)) return 0;
  *answered = true;
  return static_cast<LResult>(result);
}

}  // namespace internal

}  // namespace xb::gui
