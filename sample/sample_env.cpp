#include "sample/sample_env.h"

#include <fcntl.h>
#include <unistd.h>

namespace xb::sample {
namespace {

// Forwards to the real file; Sync is skipped. ReplaceWith keeps its own sync of the new file.
class NoSyncFile final : public os::FileWrapper {
 public:
  explicit NoSyncFile(std::unique_ptr<os::File> base) : FileWrapper(std::move(base)) {}
  os::Status Sync() override { return os::Status::Ok(); }
  os::Status SyncBehind() override { return os::Status::Ok(); }
};

}  // namespace

os::Result<std::unique_ptr<os::File>> NoSyncEnv::Open(const std::string& path,
                                                      const os::OpenOptions& options) {
  auto file = EnvWrapper::Open(path, options);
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
