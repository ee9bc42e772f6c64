// FaultInjectionEnv: an Env that forwards to another and fails chosen operations, so tests can
// sweep faults through a write path ("fail the 1st write, then the 2nd, ...") and force each open
// error code (tests run as root, where permissions never deny).
//
//   FaultInjectionEnv faults(Env::Default());
//   ScopedEnv use(faults);
//   faults.FailNth(FaultOp::kWrite, 3);        // the third write from now fails with 29
//   faults.ForceOpenError("*/emp/*.dbf", OsError::kSharingViolation);
//
// Counting and failing are per operation kind; counts start at 0 on construction and on Reset.
// Thread-safe.
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/env.h"

namespace xb::os {

enum class FaultOp {
  kWrite,     // File::WriteAt / Write
  kSync,      // File::Sync and Env::SyncFolder
  kRename,    // Env::Rename and File::ReplaceWith
  kTruncate,  // File::Truncate
  kErase,     // Env::Erase
};
inline constexpr int kFaultOpCount = 5;

class FaultInjectionEnv final : public EnvWrapper {
 public:
  // Forwards to `base`, which must outlive this object and every file opened through it.
  explicit FaultInjectionEnv(Env& base);
  ~FaultInjectionEnv() override;

  // The `n`-th (1-based) operation of kind `op` counted from now fails with `code` without being
  // done. With `sticky`, every later operation of every kind in FaultOp fails too, as if the
  // machine had stopped there (a crash: nothing more reaches the disk). Replaces an earlier plan
  // for `op`.
  void FailNth(FaultOp op, int n, OsError code = OsError::kWriteFault, bool sticky = false);
  // Opens of Linux paths matching `path_pattern` ('*' any run, '?' one character, without regard
  // to ASCII case, over the whole path) fail with `code` (2, 3, 4, 5, 32, ...).
  void ForceOpenError(std::string path_pattern, OsError code);
  // Kills the process (SIGKILL) just before its `n`-th change (1-based, counted from now): a
  // change is a write, truncate, rename or erase, or an open that may create the file. Syncs are
  // not changes: what a killed process wrote is in the file system all the same. Between two
  // changes the files on disk stay as they are, so stopping a program before each change in turn
  // visits every state a crash can leave, whatever the speed of the machine.
  // With `while_queued`, the kill comes at the first change from the `n`-th on at which
  // write-behind work is queued or running (write_behind.h): a stop with flushes and renames still
  // outstanding; a process that queues nothing after it is not killed.
  void KillAtChange(int n, bool while_queued = false);
  // The changes attempted since construction or Reset.
  int Changes() const;
  // From now on, appends one line to `out` for every change and every flush (File::Sync,
  // File::SyncBehind, Env::SyncFolder) asked of this env, in the order they are asked, from every
  // thread: "<outstanding> <operation> <path>", where <outstanding> is the number of write-behind
  // items queued or running at that moment (WriteBehindQueued) and <operation> one of create,
  // write, truncate, rename (the target's path), erase, sync. A flush handed to write-behind is
  // logged when it is handed over; the queued part of a replacement made through this env (its
  // flush, rename and folder flush) is logged when a worker does it. `out` must stay open while
  // the env is used.
  void LogOperationsTo(std::FILE* out);
  // Forgets every plan and forced error and sets the counts to 0.
  void Reset();

  // How many operations of kind `op` were attempted since construction or Reset (failed ones too).
  int Count(FaultOp op) const;
  // Whether a planned failure has fired.
  bool Fired() const;

  // The calls that write or open fault; every other call goes straight to the base env.
  Result<std::unique_ptr<File>> Open(const std::string& path, const OpenOptions& options) override;
  Status Erase(const std::string& path) override;
  Status Rename(const std::string& from, const std::string& to, bool replace) override;
  Status SyncFolder(const std::string& path) override;

  // Counts an operation of kind `op` on `path` and returns the failure planned for it, if any
  // (used by the files this env opens).
  Status Check(FaultOp op, const std::string& path);

 private:
  struct Plan {
    int remaining = 0;  // 0: no plan
    OsError code = OsError::kNone;
    bool sticky = false;
  };
  struct ForcedOpen {
    std::string pattern;
    OsError code;
  };

  // Counts a change (mu_ held) and kills the process at the planned one.
  void CountChange();
  // Appends the operation to the log, if any (mu_ held).
  void Log(const char* operation, const std::string& path);

  mutable std::mutex mu_;
  int counts_[kFaultOpCount] = {};
  int changes_ = 0;
  int kill_at_change_ = 0;  // 0: no kill planned
  bool kill_while_queued_ = false;
  Plan plans_[kFaultOpCount];
  std::vector<ForcedOpen> forced_opens_;
  bool crashed_ = false;
  OsError crash_code_ = OsError::kNone;
  bool fired_ = false;
  std::FILE* log_ = nullptr;
};

// Crash points for tests that run a whole program as a child process. When the environment
// variable XB_CRASH_AT_CHANGE holds a number n >= 1, the process's environment becomes a
// FaultInjectionEnv over Env::Default() that kills the process just before its n-th change (see
// KillAtChange; with XB_CRASH_WHILE_QUEUED=1 too, at the first change from the n-th on at which
// write-behind work is outstanding); when XB_CHANGE_COUNT_FILE names a file, the number of changes the process made is
// written into it (as decimal text) when the process exits normally; when XB_OPERATION_LOG names
// a file, the process's changes and flushes are logged into it as LogOperationsTo says (complete
// when the process exits normally). Without any of them nothing changes. Call once, at the start of main, before any file is opened.
void InstallCrashPointsFromEnvironment();

}  // namespace xb::os
