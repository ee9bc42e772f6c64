// An environment for writing a new data root quickly: it forwards everything to the process's
// environment but skips the per-file syncs (a root is written in one go into a new folder and is
// thrown away whole when the generator fails). The generator syncs the file system once at the
// end instead.
#pragma once

#include "platform/os/env.h"

namespace xb::sample {

class NoSyncEnv final : public os::EnvWrapper {
 public:
  // `base` must outlive this object and every file opened through it.
  explicit NoSyncEnv(os::Env& base) : EnvWrapper(base) {}

  os::Result<std::unique_ptr<os::File>> Open(const std::string& path,
                                             const os::OpenOptions& options) override;
  os::Status SyncFolder(const std::string&) override { return os::Status::Ok(); }
};

// Forces everything written to the file system holding `path` to the disk (syncfs).
void SyncFileSystem(const std::string& path);

}  // namespace xb::sample
