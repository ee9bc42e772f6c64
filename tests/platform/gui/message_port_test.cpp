// Messages between processes: the port folder's rules, finding another process's window,
// WM_COPYDATA both ways through the loops, sends served while waiting, time-outs, and the peers
// that are not heard (another user, a socket not of the process it is named after). The other
// process is the panel stand-in (tests/stand_in).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/gui/message_port.h"
#include "tests/platform/gui/window_fixture.h"
#include "tests/stand_in/stand_in.h"

namespace xb::gui::testing {
namespace {

using stand_in::PrivateRuntimeFolder;
using stand_in::SendRecord;
using stand_in::StandIn;

// TearDown runs GuiTest's teardown and then closes the port, so a port one test opened does not
// carry into the next; runtime_ provides the private folder that XDG_RUNTIME_DIR points to.
class MessagePortTest : public GuiTest {
 protected:
  void TearDown() override {
    GuiTest::TearDown();
    CloseMessagePort();
  }

  // A window of ours that keeps the WM_COPYDATA records it gets.
  struct Received {
    int count = 0;
    WParam sender = 0;
    int sending_process = 0;
    uint32_t code = 0;
    std::string bytes;
  };
  // got is captured by reference and must outlive the window's use. Each WM_COPYDATA counts,
  // overwrites the fields with the latest record, and is answered with 55.
  Hwnd MakeReceiver(Received& got) {
    return MakeWindow([&got](Hwnd, uint32_t m, WParam w, LParam l) -> std::optional<LResult> {
      if (m != WM_COPYDATA) return std::nullopt;
      const auto* record = reinterpret_cast<const CopyDataStruct*>(l);
      ++got.count;
      got.sender = w;
      // Read inside the handler, where it names the process that sent the record; the test checks
      // it is 0 again outside.
      got.sending_process = SendingProcessId();
      got.code = static_cast<uint32_t>(record->dwData);
      got.bytes.assign(static_cast<const char*>(record->lpData), record->cbData);
      return 55;
    });
  }

  // Runs the loop until `done` or ten seconds have passed in real time.
  static void LoopUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      Msg m;
      if (PeekMessage(&m, 0, PM_REMOVE)) {
        DispatchMessage(m);
      } else {
        // With nothing queued it waits on the port for at most 50 ms instead of spinning, so
        // records from another process can still arrive.
        internal::WaitForPortOr(-1, 50);
      }
    }
  }

  PrivateRuntimeFolder runtime_;
};

TEST_F(MessagePortTest, PortFolderIsThePrivateRuntimeFolderOrOneOfOurOwn) {
  // Every rejected runtime folder falls back to this per-user folder under /tmp, named with the
  // uid.
  const std::string fallback = "/tmp/ledgora-" + std::to_string(::getuid());
  const std::string open_folder = runtime_.path() + "/abierta";
  ::mkdir(open_folder.c_str(), 0755);
  ::chmod(open_folder.c_str(), 0755);
  const std::string link = runtime_.path() + "/enlace";
  // A link is rejected even though it leads to the private folder itself.
  std::filesystem::create_directory_symlink(runtime_.path(), link);
  struct Case {
    const char* name;
    std::optional<std::string> runtime;
    std::string expected;
  };
  const Case cases[] = {
      {"a private runtime folder holds them", runtime_.path(), runtime_.path() + "/ledgora"},
      {"a runtime folder others may enter is passed over", open_folder, fallback},
      {"a link is passed over", link, fallback},
      {"a relative name is passed over", std::string("relativa"), fallback},
      {"no runtime folder", std::nullopt, fallback},
  };
  for (const Case& c : cases) {
    if (c.runtime) {
      ::setenv("XDG_RUNTIME_DIR", c.runtime->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    // Each case sets or clears XDG_RUNTIME_DIR before the call, so the folder is expected to be
    // worked out again on every call.
    EXPECT_EQ(MessagePortFolder(), c.expected) << c.name;
  }
  ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
}

TEST_F(MessagePortTest, OpeningMakesAPrivateSocketAndClosingRemovesIt) {
  ASSERT_TRUE(OpenMessagePort().ok());
  const std::string folder = MessagePortFolder();
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  // The port folder is expected to be 0700, owner only; the socket inside is named after this
  // process's pid.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::string socket_path = folder + "/" + std::to_string(::getpid()) + ".sock";
  ASSERT_EQ(::lstat(socket_path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  CloseMessagePort();
  EXPECT_FALSE(MessagePortIsOpen());
  // Closing must unlink the socket file as well as mark the port closed.
  EXPECT_NE(::lstat(socket_path.c_str(), &st), 0);
}

TEST_F(MessagePortTest, APortFolderOthersMayEnterIsRefused) {
  const std::string folder = MessagePortFolder();
  // A folder created beforehand with 0755 must make the open fail with kAccessDenied and leave no
  // socket in it.
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ::chmod(folder.c_str(), 0755);
  const os::Status s = OpenMessagePort();
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.code(), os::OsError::kAccessDenied);
  EXPECT_FALSE(MessagePortIsOpen());
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(MessagePortTest, FindsTheOtherProcessWindowAndSendsItARecord) {
  auto panel = StandIn::Start({"--answer", "7"});
  ASSERT_NE(panel, nullptr);
  const Hwnd found = panel->window();
  EXPECT_TRUE(IsRemoteWindow(found));
  EXPECT_EQ(WindowProcessId(found), panel->pid());
  // A second lookup by class and title gives back the same handle.
  EXPECT_EQ(FindWindow(stand_in::kPanelClass, stand_in::PanelTitle()), found)
      << "the same window keeps its handle";
  EXPECT_EQ(FindWindow(stand_in::kPanelClass, "Otro"), 0u);

  // Five bytes with a NUL and high bytes, built with an explicit length so the NUL stays in; an
  // empty record follows.
  const std::string bytes("a\0b\xFF\xE9", 5);
  EXPECT_EQ(SendRecord(found, 1234, bytes), 7);
  EXPECT_EQ(SendRecord(found, 1235, ""), 7);
  const auto records = panel->Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].code, 1234u);
  EXPECT_EQ(records[0].bytes, bytes);
  EXPECT_EQ(records[1].code, 1235u);
  EXPECT_EQ(records[1].bytes, "");

  CloseMessagePort();
  EXPECT_EQ(FindWindow(stand_in::kPanelClass, stand_in::PanelTitle()), 0u)
      << "without a port of its own a process does not look at the others";
}

TEST_F(MessagePortTest, OnlyCopyDataCrossesToAnotherProcess) {
  auto panel = StandIn::Start();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(SendMessage(panel->window(), WM_SETTEXT, 0, 0), 0);
  EXPECT_EQ(SendMessage(panel->window(), WM_COPYDATA, 0, 0), 0);
  EXPECT_TRUE(panel->Records().empty());
}

TEST_F(MessagePortTest, ARecordFromTheOtherProcessReachesOurWindowThroughTheLoop) {
  auto panel = StandIn::Start();
  ASSERT_NE(panel, nullptr);
  Received got;
  const Hwnd ours = MakeReceiver(got);
  // The record only reaches our window when our loop dispatches it, hence the count of 0 before
  // LoopUntil.
  panel->SendToUs(ours, 77, std::string("hola\0", 5));
  EXPECT_EQ(got.count, 0) << "it is sent after the stand-in answered";
  LoopUntil([&] { return got.count > 0; });
  ASSERT_EQ(got.count, 1);
  EXPECT_EQ(got.code, 77u);
  EXPECT_EQ(got.bytes, std::string("hola\0", 5));
  EXPECT_EQ(got.sender, panel->window()) << "wParam names the sending window";
  EXPECT_EQ(got.sending_process, panel->pid());
  EXPECT_EQ(SendingProcessId(), 0);
}

TEST_F(MessagePortTest, AMessageLoopWithNothingElseToWaitForWaitsOnThePort) {
  auto panel = StandIn::Start();
  ASSERT_NE(panel, nullptr);
  int received = 0;
  const Hwnd ours = MakeWindow([&](Hwnd, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m != WM_COPYDATA) return std::nullopt;
    ++received;
    PostQuitMessage(5);
    return 0;
  });
  // Dispatching the new window's paints leaves nothing queued, so RunMessageLoop can only end
  // through the record, whose handler posts quit code 5.
  ProcessPendingMessages();  // the window's paints
  panel->SendToUs(ours, 79, "");
  EXPECT_EQ(RunMessageLoop(), 5) << "the loop ended before the record came";
  EXPECT_EQ(received, 1);
}

TEST_F(MessagePortTest, AProcessWaitingForItsAnswerIsSentToMeanwhile) {
  auto panel = StandIn::Start();
  ASSERT_NE(panel, nullptr);
  Received got;
  const Hwnd ours = MakeReceiver(got);
  panel->SendToUs(ours, 78, "x", /*at_once=*/true);
  EXPECT_EQ(got.count, 1) << "our window was sent the record while we waited for the answer";
  EXPECT_EQ(got.code, 78u);
}

TEST_F(MessagePortTest, AnAnswerThatDoesNotComeInTimeIsZeroAndTheNextSendWorks) {
  auto panel = StandIn::Start({"--answer", "9"});
  ASSERT_NE(panel, nullptr);
  // The record carries 1500; the send must give up on its 200 ms time-out, well before 1400 ms,
  // and set result to 0.
  const std::string wait = stand_in::U32Bytes(1500);
  CopyDataStruct record{9004, static_cast<uint32_t>(wait.size()), wait.data()};
  LResult result = -1;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SendMessageTimeout(panel->window(), WM_COPYDATA, 0,
                                  reinterpret_cast<LParam>(&record), 200, &result));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(SendRecord(panel->window(), 5, "z"), 9);
  ASSERT_EQ(panel->Records().size(), 1u);
}

// Writes `packet` on a new connection to `path` and answers whether an answer came back.
bool SendRawPacket(const std::string& path, const std::string& packet) {
  // SOCK_SEQPACKET keeps packet boundaries, so one send carries the whole packet and one recv
  // reads one answer.
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) return false;
  ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
  pollfd p{fd, POLLIN, 0};
  char answer[64];
  // Counts as answered only if a reply arrives within 3 s and recv returns bytes; a closed
  // connection makes recv return 0, which counts as no answer.
  const bool answered = ::poll(&p, 1, 3000) > 0 && ::recv(fd, answer, sizeof(answer), 0) > 0;
  ::close(fd);
  return answered;
}

std::string SendPacketFor(Hwnd to, uint32_t code) {
  // A well-formed send packet: the magic, then fields naming window `to`, WM_COPYDATA and `code`,
  // with an empty record.
  std::string p = "LWM1" + stand_in::U32Bytes(2) + stand_in::U32Bytes(to) +
                  stand_in::U32Bytes(WM_COPYDATA) + stand_in::U32Bytes(0) +
                  stand_in::U32Bytes(0) + stand_in::U32Bytes(code) + stand_in::U32Bytes(0) +
                  stand_in::U32Bytes(0);
  return p;
}

// Sends `packet` to `path` from a child process running as `uid` while this process runs its
// loop; whether the child got an answer.
bool AnsweredFromChild(const std::string& path, const std::string& packet, uid_t uid) {
  const pid_t child = ::fork();
  if (child == 0) {
    // The group is set to the same number before the user, while the child still can; any failure
    // exits 3, which the parent reports as the child not running.
    if (uid != ::getuid() && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(3);
    ::_exit(SendRawPacket(path, packet) ? 1 : 0);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The parent keeps dispatching and waiting on the port while the child runs, since this process
  // must serve the child's packet; it stops after 10 s.
  while (::waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
    ProcessPendingMessages();
    internal::WaitForPortOr(-1, 20);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 3) << "the child could not run";
  // The exit code carries the result: 1 only when the child got a reply.
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST_F(MessagePortTest, AProcessOfAnotherUserIsNotHeard) {
  // Starting a process as another user needs root.
  if (::getuid() != 0) GTEST_SKIP() << "needs to start a process of another user";
  ASSERT_TRUE(OpenMessagePort().ok());
  Received got;
  const Hwnd ours = MakeReceiver(got);
  const std::string folder = MessagePortFolder();
  const std::string path = folder + "/" + std::to_string(::getpid()) + ".sock";
  const std::string packet = SendPacketFor(ours, 4321);
  // A packet from our own user is answered and reaches the window once.
  EXPECT_TRUE(AnsweredFromChild(path, packet, ::getuid())) << "our own user is heard";
  EXPECT_EQ(got.count, 1);
  // Let the other user reach the socket: the port must refuse it by its credentials alone.
  ::chmod(runtime_.path().c_str(), 0711);
  ::chmod(folder.c_str(), 0711);
  ::chmod(path.c_str(), 0777);
  // 65534 gives the child a different uid, so the socket's file permissions no longer keep it out.
  EXPECT_FALSE(AnsweredFromChild(path, packet, 65534)) << "the other user's record was answered";
  EXPECT_EQ(got.count, 1) << "the other user's record reached the window";
  ::chmod(runtime_.path().c_str(), 0700);
  ::chmod(folder.c_str(), 0700);
}

// A packet that does not hold what it says is a broken peer: it gets no answer and nothing of it
// reaches a window, and the port goes on serving the others.
TEST_F(MessagePortTest, APacketThatDoesNotHoldWhatItSaysIsNotAnswered) {
  ASSERT_TRUE(OpenMessagePort().ok());
  Received got;
  const Hwnd ours = MakeReceiver(got);
  const std::string path = MessagePortFolder() + "/" + std::to_string(::getpid()) + ".sock";
  // Keeps the first 32 bytes of a good packet; the first two cases append a length and three bytes
  // that disagree with it.
  const std::string header = SendPacketFor(ours, 4321).substr(0, 32);
  const struct {
    const char* name;
    std::string packet;
  } kBroken[] = {
      {"a record longer than its bytes", header + stand_in::U32Bytes(100) + "abc"},
      {"a record shorter than its bytes", header + stand_in::U32Bytes(1) + "abc"},
      {"another magic", "LWM2" + SendPacketFor(ours, 4321).substr(4)},
      {"a lookup whose lengths disagree",
       "LWM1" + stand_in::U32Bytes(1) + stand_in::U32Bytes(5) + stand_in::U32Bytes(5) + "abc"},
  };
  for (const auto& c : kBroken) {
    SCOPED_TRACE(c.name);
    // No broken packet may get a reply or reach the window; the good packet sent afterwards shows
    // the port still serves.
    EXPECT_FALSE(AnsweredFromChild(path, c.packet, ::getuid()));
    EXPECT_EQ(got.count, 0);
  }
  EXPECT_TRUE(AnsweredFromChild(path, SendPacketFor(ours, 4321), ::getuid()));
  EXPECT_EQ(got.count, 1);
  EXPECT_EQ(got.code, 4321u);
}

TEST_F(MessagePortTest, ASocketNotOfTheProcessItIsNamedAfterIsNotAsked) {
  ASSERT_TRUE(OpenMessagePort().ok());
  // A socket named after a process that does not hold it, which would answer any lookup.
  const std::string path = MessagePortFolder() + "/999999999.sock";
  const int listener = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  // Accepts one connection within 5 s and answers any request with a fixed reply, so only the pid
  // check can keep the lookup from using it.
  std::thread impostor([listener] {
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return;
    const int fd = ::accept(listener, nullptr, nullptr);
    char request[256];
    pollfd q{fd, POLLIN, 0};
    if (::poll(&q, 1, 3000) > 0 && ::recv(fd, request, sizeof(request), 0) > 0) {
      const std::string found = "LWM1" + stand_in::U32Bytes(3) + stand_in::U32Bytes(0x1234) +
                                stand_in::U32Bytes(0);
      ::send(fd, found.data(), found.size(), MSG_NOSIGNAL);
    }
    ::close(fd);
  });
  // The lookup must return 0 without taking the reply; join then waits for the thread to finish
  // its polls.
  EXPECT_EQ(FindWindow("Cualquiera", "Nada"), 0u);
  impostor.join();
  ::close(listener);
  ::unlink(path.c_str());
}

TEST_F(MessagePortTest, ASocketIsRemovedOnlyOnceItsProcessHasEnded) {
  ASSERT_TRUE(OpenMessagePort().ok());
  // sleep gives a pid that stays alive while a socket named after it is bound but never listens.
  auto sleeper = os::Env::Default().Spawn({"sleep", "30"});
  ASSERT_TRUE(sleeper.ok());
  // A process between binding its socket and listening on it refuses connections for a moment.
  const std::string path = MessagePortFolder() + "/" + std::to_string((*sleeper)->pid()) + ".sock";
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)), 0);
  // The connection is refused, yet the lookup must leave the file, since its pid is alive.
  EXPECT_EQ(FindWindow("Cualquiera", "Nada"), 0u);
  EXPECT_TRUE(std::filesystem::exists(path)) << "the socket of a live process was removed";
  (*sleeper)->Kill();
  (*sleeper)->Wait();
  // With the process ended, the next lookup is expected to remove its socket.
  EXPECT_EQ(FindWindow("Cualquiera", "Nada"), 0u);
  EXPECT_FALSE(std::filesystem::exists(path)) << "the socket of an ended process stayed";
  ::close(fd);
}

}  // namespace
}  // namespace xb::gui::testing
