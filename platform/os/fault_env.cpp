/*
 * Wraps a base Env so tests can fail chosen operations or kill the process at a chosen change.
 * Every write, truncate, sync, rename and erase, whether made on a FaultFile or on the env itself,
 * passes through Check before being forwarded. Check counts it per kind, logs it, counts it as a
 * change unless it is a sync, and fails it when a FailNth plan says so. Open first matches the
 * forced-error patterns, counts creating opens as changes, then wraps the opened file in a
 * FaultFile. InstallCrashPointsFromEnvironment installs one such env for the whole process from
 * environment variables.
 */
#include "platform/os/fault_env.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "platform/os/paths.h"
#include "platform/os/write_behind.h"

namespace xb::os {
namespace {

// The text with ASCII letters in lower case: forced-open patterns ignore ASCII case only.
std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Adding 32 moves 'A'..'Z' to 'a'..'z'; every other byte, Windows-1252 accents included,
    // stays.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

// A file opened through a FaultInjectionEnv: every write, sync, truncate and replace asks the env
// first.
class FaultFile final : public FileWrapper {
 public:
  FaultFile(std::unique_ptr<File> base, FaultInjectionEnv& env)
      : FileWrapper(std::move(base)), env_(env) {}

  // Reads are not checked; only operations that change the file are.
  Status WriteAt(uint64_t offset, const void* data, size_t n) override {
    XB_OS_RETURN_IF_ERROR(env_.Check(FaultOp::kWrite, path()));
    return FileWrapper::WriteAt(offset, data, n);
  }
  Status Truncate(uint64_t size) override {
    XB_OS_RETURN_IF_ERROR(env_.Check(FaultOp::kTruncate, path()));
    return FileWrapper::Truncate(size);
  }
  Status Sync() override {
    XB_OS_RETURN_IF_ERROR(env_.Check(FaultOp::kSync, path()));
    return FileWrapper::Sync();
  }
  // Counts as a sync, like Sync, so FailNth(kSync, n) covers both.
  Status SyncBehind() override {
    XB_OS_RETURN_IF_ERROR(env_.Check(FaultOp::kSync, path()));
    return FileWrapper::SyncBehind();
  }
  // Counts as a rename, the same kind as Env::Rename.
  Status ReplaceWith(const std::string& new_path) override {
    XB_OS_RETURN_IF_ERROR(env_.Check(FaultOp::kRename, path()));
    return FileWrapper::ReplaceWith(new_path);
  }

 private:
  FaultInjectionEnv& env_;
};

}  // namespace

FaultInjectionEnv::FaultInjectionEnv(Env& base) : EnvWrapper(base) {}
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

void FaultInjectionEnv::KillAtChange(int n, bool while_queued) {
  assert(n >= 1);
  std::lock_guard<std::mutex> lock(mu_);
  // The target counts from the changes made so far. With 5 changes already, KillAtChange(2) kills
  // at change 7.
  kill_at_change_ = changes_ + n;
  kill_while_queued_ = while_queued;
}

int FaultInjectionEnv::Changes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return changes_;
}

void FaultInjectionEnv::LogOperationsTo(std::FILE* out) {
  std::lock_guard<std::mutex> lock(mu_);
  log_ = out;
}

// The caller holds mu_. Each line gives the write-behind queue length, the operation and the path.
void FaultInjectionEnv::Log(const char* operation, const std::string& path) {
  if (log_ == nullptr) return;
  std::fprintf(log_, "%zu %s %s\n", WriteBehindQueued(), operation, path.c_str());
}

// The caller holds mu_. A kill_at_change_ of 0 means no kill is planned. The kill comes before the
// change is forwarded, so the change that triggers it never reaches the base env.
void FaultInjectionEnv::CountChange() {
  ++changes_;
  if (kill_at_change_ == 0 || changes_ < kill_at_change_) return;
  if (!kill_while_queued_) {
    if (changes_ == kill_at_change_) raise(SIGKILL);
  } else if (WriteBehindQueued() > 0) {
    raise(SIGKILL);
  }
}

// log_ is kept, so logging goes on across a reset.
void FaultInjectionEnv::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  changes_ = 0;
  kill_at_change_ = 0;
  kill_while_queued_ = false;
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
  // The count and the change are taken before the crash and plan checks, so operations that fail
  // are still counted.
  ++counts_[i];
  static constexpr const char* kLogNames[kFaultOpCount] = {"write", "sync", "rename", "truncate",
                                                           "erase"};
  Log(kLogNames[i], path);
  if (op != FaultOp::kSync) CountChange();
  if (crashed_) return Status::Error(crash_code_, path, "injected fault (after a crash)");
  Plan& plan = plans_[i];
  // A remaining of 0 means no plan. FailNth(kWrite, 3, ...) lets writes 1 and 2 pass and fails
  // write 3; after that the plan is spent.
  if (plan.remaining == 0 || --plan.remaining > 0) return Status::Ok();
  fired_ = true;
  // A sticky failure marks the env crashed, and every later checked operation of any kind fails
  // with the same code.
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
    // Patterns are tried in the order they were added; the first match wins. A forced failure is
    // not counted as a change.
    for (const ForcedOpen& forced : forced_opens_) {
      if (GlobMatch(AsciiLower(forced.pattern), AsciiLower(path))) {
        return Status::Error(forced.code, path, "open: injected fault");
      }
    }
    // Any disposition other than kOpenExisting may create the file, so it is counted even if the
    // open then fails.
    if (options.disposition != Disposition::kOpenExisting) {
      Log("create", path);
      CountChange();
    }
  }
  Result<std::unique_ptr<File>> file = EnvWrapper::Open(path, options);
  if (!file.ok()) return file.status();
  return std::unique_ptr<File>(std::make_unique<FaultFile>(std::move(*file), *this));
}

Status FaultInjectionEnv::Erase(const std::string& path) {
  XB_OS_RETURN_IF_ERROR(Check(FaultOp::kErase, path));
  return EnvWrapper::Erase(path);
}
Status FaultInjectionEnv::Rename(const std::string& from, const std::string& to, bool replace) {
  // Checked and logged under the target path.
  XB_OS_RETURN_IF_ERROR(Check(FaultOp::kRename, to));
  return EnvWrapper::Rename(from, to, replace);
}
Status FaultInjectionEnv::SyncFolder(const std::string& path) {
  XB_OS_RETURN_IF_ERROR(Check(FaultOp::kSync, path));
  return EnvWrapper::SyncFolder(path);
}

namespace {

FaultInjectionEnv* crash_env = nullptr;
std::string* change_count_file = nullptr;
std::FILE* operation_log = nullptr;

// Registered with atexit, so the count is written only on a normal exit; a SIGKILL crash leaves no
// file.
void WriteChangeCount() {
  if (crash_env == nullptr || change_count_file == nullptr) return;
  if (std::FILE* out = std::fopen(change_count_file->c_str(), "w")) {
    std::fprintf(out, "%d\n", crash_env->Changes());
    std::fclose(out);
  }
}

// The log stays open: a static object's table closed later on the way out may still be logged.
void FlushOperationLog() {
  if (operation_log != nullptr) std::fflush(operation_log);
}

bool CrashVariableSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

void InstallCrashPointsFromEnvironment() {
  const char* at = std::getenv("XB_CRASH_AT_CHANGE");
  const char* count_file = std::getenv("XB_CHANGE_COUNT_FILE");
  const char* log_file = std::getenv("XB_OPERATION_LOG");
  // With none of the three variables set to a non-empty value, the real environment stays in
  // place.
  if (!CrashVariableSet("XB_CRASH_AT_CHANGE") && !CrashVariableSet("XB_CHANGE_COUNT_FILE") &&
      !CrashVariableSet("XB_OPERATION_LOG")) {
    return;
  }
  // A second call does nothing, so one env stays installed.
  if (crash_env != nullptr) return;
  // Both live until the process ends: files opened through the env outlive main.
  crash_env = new FaultInjectionEnv(Env::Default());
  // The guard is never destroyed, so this env stays current for the rest of the run.
  new ScopedEnv(*crash_env);
  if (CrashVariableSet("XB_CRASH_AT_CHANGE")) {
    // Text that is not a number parses as 0, and values below 1 plan no kill.
    const long n = std::strtol(at, nullptr, 10);
    // Only the exact value "1" selects the while-queued mode.
    const char* while_queued = std::getenv("XB_CRASH_WHILE_QUEUED");
    if (n >= 1) {
      crash_env->KillAtChange(static_cast<int>(n),
                              while_queued != nullptr && std::string_view(while_queued) == "1");
    }
  }
  if (CrashVariableSet("XB_CHANGE_COUNT_FILE")) {
    change_count_file = new std::string(count_file);
    std::atexit(WriteChangeCount);
  }
  if (CrashVariableSet("XB_OPERATION_LOG")) {
    // "w" truncates any earlier log. When the file cannot be opened, nothing is logged.
    operation_log = std::fopen(log_file, "w");
    if (operation_log != nullptr) {
      crash_env->LogOperationsTo(operation_log);
      std::atexit(FlushOperationLog);
    }
  }
}

}  // namespace xb::os
