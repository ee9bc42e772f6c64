/*
 * Forks a child that opens a file through Env::Default with the plan's options and may lock a byte
 * range. The child sends its result code as one byte up one pipe, then blocks reading a second
 * pipe. The constructor waits for that byte, so code() is set once construction returns. Release
 * writes to the second pipe and reaps the child, while Crash kills it; both set pid_ to -1, so the
 * destructor's Release then does nothing.
 */
#include "tests/platform/os/os_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/os/paths.h"

namespace xb::os::testing {

namespace fs = std::filesystem;

ChildHolder::ChildHolder(const std::string& path, const Plan& plan) {
  int up[2], down[2];
  if (pipe(up) != 0 || pipe(down) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // Drop the descriptors inherited from the parent: they share the parent's open file
    // descriptions, whose locks would otherwise live on in the child.
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != up[1] && fd != down[0]) close(fd);
    }
    int code = 0;
    Result<std::unique_ptr<File>> file = Env::Default().Open(path, plan.options);
    if (!file.ok()) {
      code = file.status().os_code();
    } else if (plan.lock) {
      code = (*file)->LockRange(plan.lock_offset, plan.lock_length, plan.lock_kind, false).os_code();
    }
    const unsigned char report = static_cast<unsigned char>(code);
    if (write(up[1], &report, 1) != 1) _exit(2);
    char go;
    (void)!read(down[0], &go, 1);  // the parent's Release (or its end)
    _exit(0);
  }
  close(up[1]);
  close(down[0]);
  to_child_ = down[1];
  unsigned char report = 255;
  // If the child dies before reporting, this read sees end of file and code_ stays -1.
  if (read(up[0], &report, 1) == 1) code_ = report;
  close(up[0]);
}

ChildHolder::~ChildHolder() { Release(); }

void ChildHolder::Release() {
  if (pid_ <= 0) return;
  const char go = 'g';
  (void)!write(to_child_, &go, 1);
  close(to_child_);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

void ChildHolder::Crash() {
  if (pid_ <= 0) return;
  // SIGKILL lets the child run no cleanup, so anything it held is freed only when the kernel ends
  // the process.
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  close(to_child_);
  pid_ = -1;
}

}  // namespace xb::os::testing
