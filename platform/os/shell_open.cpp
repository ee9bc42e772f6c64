#include "platform/os/shell_open.h"

#include <mutex>
#include <thread>

#include "platform/os/default_apps.h"
#include "platform/os/env.h"

namespace xb::os {
namespace {

std::mutex& OpenerMutex() {
  static std::mutex mutex;
  return mutex;
}
std::string& Opener() {
  static std::string program = "xdg-open";
  return program;
}

}  // namespace

void SetShellOpener(std::string program) {
  std::lock_guard lock(OpenerMutex());
  Opener() = std::move(program);
}

std::string ShellOpener() {
  std::lock_guard lock(OpenerMutex());
  return Opener();
}

Status ShellOpen(std::string_view target) {
  if (target.empty() || target.front() == '-') {
    return Status::Error(OsError::kInvalidParameter, std::string(target), "open: not a target");
  }
  for (unsigned char c : target) {
    if (c < 32 || c == 127) {
      return Status::Error(OsError::kInvalidParameter, "", "open: a control character in the target");
    }
  }
  // The opener returns at once (it hands the target to the desktop).
  return StartProgram({ShellOpener(), std::string(target)});
}

Status OpenTextViewer(const std::string& linux_path) {
  if (linux_path.empty() || linux_path.front() != '/') {
    return Status::Error(OsError::kInvalidParameter, linux_path, "text viewer: not an absolute path");
  }
  for (unsigned char c : linux_path) {
    if (c < 32 || c == 127) {
      return Status::Error(OsError::kInvalidParameter, "", "text viewer: a control character in the path");
    }
  }
  if (!CurrentEnv().FileExists(linux_path)) {
    return Status::Error(OsError::kFileNotFound, linux_path, "text viewer: no such file");
  }
  const Result<std::string> viewer = DefaultApplicationForType("text/plain");
  return StartProgram({viewer.ok() ? viewer.value() : ShellOpener(), linux_path});
}

Status StartProgram(const std::vector<std::string>& argv) {
  Result<std::unique_ptr<Process>> child = CurrentEnv().Spawn(argv);
  if (!child.ok()) return child.status();
  // Its exit is collected aside so that no zombie stays.
  std::thread([process = std::move(child.value())]() mutable { (void)process->Wait(); }).detach();
  return Status::Ok();
}

}  // namespace xb::os
