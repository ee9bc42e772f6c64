#include "platform/os/env.h"

namespace xb::os {
namespace {
Env* g_env = nullptr;
}  // namespace

bool Env::FileExists(const std::string& path) {
  Result<FileInfo> info = Stat(path);
  return info.ok() && info->kind != FileKind::kFolder;
}

bool Env::FolderExists(const std::string& path) {
  Result<FileInfo> info = Stat(path);
  return info.ok() && info->kind == FileKind::kFolder;
}

Env& CurrentEnv() { return g_env != nullptr ? *g_env : Env::Default(); }

ScopedEnv::ScopedEnv(Env& env) : previous_(g_env) { g_env = &env; }
ScopedEnv::~ScopedEnv() { g_env = previous_; }

}  // namespace xb::os
