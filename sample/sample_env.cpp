#include "sample/sample_env.h"

#include <fcntl.h>
#include <unistd.h>

namespace xb::sample {
namespace {

// Forwards to the real file; Sync is skipped. ReplaceWith keeps its own sync of the new file.
class NoSyncFile final : public os::File {
 public:
  explicit NoSyncFile(std::unique_ptr<os::File> base) : base_(std::move(base)) {}
  const std::string& path() const override { return base_->path(); }
  os::Access access() const override { return base_->access(); }
  os::Share share() const override { return base_->share(); }
  os::Result<size_t> ReadAt(uint64_t offset, void* buffer, size_t n) override {
    return base_->ReadAt(offset, buffer, n);
  }
  os::Status WriteAt(uint64_t offset, const void* data, size_t n) override {
    return base_->WriteAt(offset, data, n);
  }
  os::Result<uint64_t> Size() override { return base_->Size(); }
  os::Status Truncate(uint64_t size) override { return base_->Truncate(size); }
  os::Status Sync() override { return os::Status::Ok(); }
  os::Status LockRange(uint64_t offset, uint64_t length, os::LockKind kind, bool wait) override {
    return base_->LockRange(offset, length, kind, wait);
  }
  os::Status UnlockRange(uint64_t offset, uint64_t length) override {
    return base_->UnlockRange(offset, length);
  }
  os::Status ReplaceWith(const std::string& new_path) override {
    return base_->ReplaceWith(new_path);
  }
  os::Status Close() override { return base_->Close(); }

 private:
  std::unique_ptr<os::File> base_;
};

}  // namespace

os::Result<std::unique_ptr<os::File>> NoSyncEnv::Open(const std::string& path,
                                                      const os::OpenOptions& options) {
  auto file = base_.Open(path, options);
  if (!file.ok()) return file.status();
  return std::unique_ptr<os::File>(std::make_unique<NoSyncFile>(std::move(*file)));
}

void SyncFileSystem(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

}  // namespace xb::sample
