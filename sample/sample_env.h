// An environment for writing a new data root quickly: it forwards everything to the process's
// environment but skips the per-file syncs (a root is written in one go into a new folder and is
// thrown away whole when the generator fails). The generator syncs the file system once at the
// end instead.
#pragma once

#include "platform/os/env.h"

namespace xb::sample {

class NoSyncEnv final : public os::Env {
 public:
  // `base` must outlive this object and every file opened through it.
  explicit NoSyncEnv(os::Env& base) : base_(base) {}

  os::Result<std::unique_ptr<os::File>> Open(const std::string& path,
                                             const os::OpenOptions& options) override;
  os::Result<os::FileInfo> Stat(const std::string& path) override { return base_.Stat(path); }
  bool IsOpenElsewhere(const std::string& path) override { return base_.IsOpenElsewhere(path); }
  os::Status Erase(const std::string& path) override { return base_.Erase(path); }
  os::Status Rename(const std::string& from, const std::string& to, bool replace) override {
    return base_.Rename(from, to, replace);
  }
  os::Status CreateFolder(const std::string& path) override { return base_.CreateFolder(path); }
  os::Status RemoveFolder(const std::string& path) override { return base_.RemoveFolder(path); }
  os::Status SyncFolder(const std::string&) override { return os::Status::Ok(); }
  os::Result<std::vector<os::FolderEntry>> ListFolder(const std::string& path) override {
    return base_.ListFolder(path);
  }
  os::Status SetModified(const std::string& path, int64_t unix_micros) override {
    return base_.SetModified(path, unix_micros);
  }
  os::Result<std::string> CurrentFolder() override { return base_.CurrentFolder(); }
  os::Status SetCurrentFolder(const std::string& path) override {
    return base_.SetCurrentFolder(path);
  }
  os::Result<std::string> ExecutableFolder() override { return base_.ExecutableFolder(); }
  os::Clock& clock() override { return base_.clock(); }
  std::string UserName() override { return base_.UserName(); }
  std::string HostName() override { return base_.HostName(); }
  int ProcessId() override { return base_.ProcessId(); }
  os::Result<std::unique_ptr<os::Process>> Spawn(const std::vector<std::string>& argv) override {
    return base_.Spawn(argv);
  }

 private:
  os::Env& base_;
};

// Forces everything written to the file system holding `path` to the disk (syncfs).
void SyncFileSystem(const std::string& path);

}  // namespace xb::sample
