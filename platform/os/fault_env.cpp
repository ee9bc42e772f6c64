#include "platform/os/fault_env.h"


namespace xb::os {
namespace {

// '*' and '?' over the whole text, ASCII case ignored; iterative with one back-track point.
bool GlobMatch(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A file opened through a FaultInjectionEnv: every write, sync, truncate and replace asks the env
// first.
class FaultFile final : public File {
 public:
  FaultFile(std::unique_ptr<File> base, FaultInjectionEnv& env) : base_(std::move(base)), env_(env) {}

  const std::string& path() const override { return base_->path(); }
  Access access() const override { return base_->access(); }
  Share share() const override { return base_->share(); }
  Result<size_t> ReadAt(uint64_t offset, void* buffer, size_t n) override {
    return base_->ReadAt(offset, buffer, n);
  }
  Status WriteAt(uint64_t offset, const void* data, size_t n) override {
    XB_OS_RETURN_IF_ERROR(env_.Check(FaultOp::kWrite, path()));
    return base_->WriteAt(offset, data, n);
  }
  Result<uint64_t> Size() override { return base_->Size(); }
  Status Truncate(uint64_t size) override {
    XB_OS_RETURN_IF_ERROR(env_.Check(FaultOp::kTruncate, path()));
    return base_->Truncate(size);
  }
  Status Sync() override {
    XB_OS_RETURN_IF_ERROR(env_.Check(FaultOp::kSync, path()));
    return base_->Sync();
  }
  Status LockRange(uint64_t offset, uint64_t length, LockKind kind, bool wait) override {
    return base_->LockRange(offset, length, kind, wait);
  }
  Status UnlockRange(uint64_t offset, uint64_t length) override {
    return base_->UnlockRange(offset, length);
  }
  Status ReplaceWith(const std::string& new_path) override {
    XB_OS_RETURN_IF_ERROR(env_.Check(FaultOp::kRename, path()));
    Status s = base_->ReplaceWith(new_path);
    if (s.ok()) Seek(0);
    return s;
  }
  Status Close() override { return base_->Close(); }

 private:
  std::unique_ptr<File> base_;
  FaultInjectionEnv& env_;
};

}  // namespace

FaultInjectionEnv::FaultInjectionEnv(Env& base) : base_(base) {}
FaultInjectionEnv::~FaultInjectionEnv() = default;

void FaultInjectionEnv::FailNth(FaultOp op, int n, OsError code, bool sticky) {
  assert(n >= 1 && code != OsError::kNone);
  std::lock_guard<std::mutex> lock(mu_);
  plans_[static_cast<int>(op)] = Plan{n, code, sticky};
}

void FaultInjectionEnv::ForceOpenError(std::string path_pattern, OsError code) {
  assert(code != OsError::kNone);
  std::lock_guard<std::mutex> lock(mu_);
  forced_opens_.push_back({std::move(path_pattern), code});
}

void FaultInjectionEnv::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  for (int i = 0; i < kFaultOpCount; ++i) {
    counts_[i] = 0;
    plans_[i] = Plan{};
  }
  forced_opens_.clear();
  crashed_ = false;
  crash_code_ = OsError::kNone;
  fired_ = false;
}

int FaultInjectionEnv::Count(FaultOp op) const {
  std::lock_guard<std::mutex> lock(mu_);
  return counts_[static_cast<int>(op)];
}

bool FaultInjectionEnv::Fired() const {
  std::lock_guard<std::mutex> lock(mu_);
  return fired_;
}

Status FaultInjectionEnv::Check(FaultOp op, const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  const int i = static_cast<int>(op);
  ++counts_[i];
  if (crashed_) return Status::Error(crash_code_, path, "injected fault (after a crash)");
  Plan& plan = plans_[i];
  if (plan.remaining == 0 || --plan.remaining > 0) return Status::Ok();
  fired_ = true;
  if (plan.sticky) {
    crashed_ = true;
    crash_code_ = plan.code;
  }
  return Status::Error(plan.code, path, "injected fault");
}

Result<std::unique_ptr<File>> FaultInjectionEnv::Open(const std::string& path,
                                                      const OpenOptions& options) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (const ForcedOpen& forced : forced_opens_) {
      if (GlobMatch(forced.pattern, path)) {
        return Status::Error(forced.code, path, "open: injected fault");
      }
    }
  }
  Result<std::unique_ptr<File>> file = base_.Open(path, options);
  if (!file.ok()) return file.status();
  return std::unique_ptr<File>(std::make_unique<FaultFile>(std::move(*file), *this));
}

Result<FileInfo> FaultInjectionEnv::Stat(const std::string& path) { return base_.Stat(path); }
bool FaultInjectionEnv::IsOpenElsewhere(const std::string& path) {
  return base_.IsOpenElsewhere(path);
}
Status FaultInjectionEnv::Erase(const std::string& path) {
  XB_OS_RETURN_IF_ERROR(Check(FaultOp::kErase, path));
  return base_.Erase(path);
}
Status FaultInjectionEnv::Rename(const std::string& from, const std::string& to, bool replace) {
  XB_OS_RETURN_IF_ERROR(Check(FaultOp::kRename, to));
  return base_.Rename(from, to, replace);
}
Status FaultInjectionEnv::CreateFolder(const std::string& path) { return base_.CreateFolder(path); }
Status FaultInjectionEnv::RemoveFolder(const std::string& path) { return base_.RemoveFolder(path); }
Status FaultInjectionEnv::SyncFolder(const std::string& path) {
  XB_OS_RETURN_IF_ERROR(Check(FaultOp::kSync, path));
  return base_.SyncFolder(path);
}
Result<std::vector<FolderEntry>> FaultInjectionEnv::ListFolder(const std::string& path) {
  return base_.ListFolder(path);
}
Status FaultInjectionEnv::SetModified(const std::string& path, int64_t unix_micros) {
  return base_.SetModified(path, unix_micros);
}
Result<std::string> FaultInjectionEnv::CurrentFolder() { return base_.CurrentFolder(); }
Status FaultInjectionEnv::SetCurrentFolder(const std::string& path) {
  return base_.SetCurrentFolder(path);
}
Result<std::string> FaultInjectionEnv::ExecutableFolder() { return base_.ExecutableFolder(); }
Clock& FaultInjectionEnv::clock() { return base_.clock(); }
std::string FaultInjectionEnv::UserName() { return base_.UserName(); }
std::string FaultInjectionEnv::HostName() { return base_.HostName(); }
int FaultInjectionEnv::ProcessId() { return base_.ProcessId(); }
Result<std::unique_ptr<Process>> FaultInjectionEnv::Spawn(const std::vector<std::string>& argv) {
  return base_.Spawn(argv);
}

}  // namespace xb::os
