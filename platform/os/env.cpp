/*
 * Implements the Env helpers built on Stat and ExecutablePath, and the process-wide choice of Env
 * kept in CurrentOsState().
 */
#include "platform/os/env.h"

#include "platform/os/process_state.h"

namespace xb::os {
bool Env::FileExists(const std::string& path) {
  Result<FileInfo> info = Stat(path);
  // Anything that is not a folder counts, kOther included; a failed Stat gives false.
  return info.ok() && info->kind != FileKind::kFolder;
}

bool Env::FolderExists(const std::string& path) {
  Result<FileInfo> info = Stat(path);
  return info.ok() && info->kind == FileKind::kFolder;
}

Result<std::string> Env::ExecutableFolder() {
  Result<std::string> exe = ExecutablePath();
  if (!exe.ok()) return exe;
  const std::size_t slash = exe->find_last_of('/');
  // "/usr/bin/xb" gives "/usr/bin", "/xb" gives "/", a bare name gives ".".
  if (slash == std::string::npos) return std::string(".");
  return slash == 0 ? std::string("/") : exe->substr(0, slash);
}

Env& CurrentEnv() {
  Env* env = CurrentOsState().env;
  return env != nullptr ? *env : Env::Default();
}

// Saves the env in use so the destructor puts it back; guards nest when destroyed in reverse
// order.
ScopedEnv::ScopedEnv(Env& env) : previous_(CurrentOsState().env) { CurrentOsState().env = &env; }
ScopedEnv::~ScopedEnv() { CurrentOsState().env = previous_; }

}  // namespace xb::os
