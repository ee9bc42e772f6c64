/*
 * Runs a private Xvfb as a child process. First Start checks that an Xvfb binary is reachable
 * through PATH. Then it forks, and the child execs Xvfb with a pipe on which Xvfb writes the
 * display number it chose. The parent reads that number into the name ":N". The destructor sends
 * SIGTERM and waits for the process to exit.
 */
#include "platform/gui/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace xb::gui {

namespace {

bool XvfbInstalled() {
  const char* path = std::getenv("PATH");
  // Without PATH, /usr/bin and /bin are searched.
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t at = 0;
  // Each colon-separated entry is tried in turn. An empty entry gives "/Xvfb". The loop ends once
  // `at` passes the string's end.
  while (at <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::string file = dirs.substr(at, end - at) + "/Xvfb";
    if (::access(file.c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

std::unique_ptr<XvfbServer> XvfbServer::Start(std::string* error, int width, int height) {
  if (!XvfbInstalled()) {
    *error = "Xvfb is not installed: run scripts/setup (Debian package xvfb)";
    return nullptr;
  }
  int fds[2];
  if (::pipe(fds) != 0) {
    *error = "cannot make a pipe for Xvfb";
    return nullptr;
  }
  // For example, 1280 and 1024 give "1280x1024x24".
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const pid_t pid = ::fork();
  if (pid < 0) {
    *error = "cannot start Xvfb (fork failed)";
    return nullptr;
  }
  if (pid == 0) {
    ::close(fds[0]);
    // Xvfb picks a free display number itself and writes it to the descriptor.
    const std::string fd = std::to_string(fds[1]);
    // Xvfb's output goes to /dev/null. If that cannot be opened, the output is left as it is.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
             "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // Digits are read one byte at a time until a newline, end of file, or 20 seconds without data.
  while (::poll(&p, 1, 20000) > 0) {
    char c = 0;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  // If no number arrived, the child is stopped and reaped so no process is left behind.
  if (number.empty()) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    *error = "Xvfb did not start";
    return nullptr;
  }
  return std::unique_ptr<XvfbServer>(new XvfbServer(pid, ":" + number));
}

// SIGTERM, then a wait until the child is reaped.
XvfbServer::~XvfbServer() {
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace xb::gui
