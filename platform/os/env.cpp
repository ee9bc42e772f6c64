#include "platform/os/env.h"

#include "platform/os/process_state.h"

namespace xb::os {
bool Env::FileExists(const std::string& path) {
  Result<FileInfo> info = Stat(path);
  return info.ok() && info->kind != FileKind::kFolder;
}

bool Env::FolderExists(const std::string& path) {
  Result<FileInfo> info = Stat(path);
  return info.ok() && info->kind == FileKind::kFolder;
}

Env& CurrentEnv() {
  Env* env = CurrentOsState().env;
  return env != nullptr ? *env : Env::Default();
}

ScopedEnv::ScopedEnv(Env& env) : previous_(CurrentOsState().env) { CurrentOsState().env = &env; }
ScopedEnv::~ScopedEnv() { CurrentOsState().env = previous_; }

}  // namespace xb::os
