// The environment: everything the program asks of the operating system goes through one Env
// object (files, share checks and locks, folders, the clock, user and host names, processes), so
// tests can replace it: FaultInjectionEnv (fault_env.h) fails the n-th write, sync or rename and
// forces open errors.
//
// Paths given to an Env are Linux paths in UTF-8, as ResolvePath (paths.h) returns them. Every
// failure is a Status with a Windows code (status.h). Compound operations (copy, atomic replace,
// wildcard listing) are built on these in files.h, so a wrapping Env sees each of their steps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/file.h"
#include "platform/os/status.h"

namespace xb::os {

enum class FileKind { kFile, kFolder, kOther };

struct FileInfo {
  FileKind kind = FileKind::kFile;
  uint64_t size = 0;                // bytes (0 for folders)
  int64_t modified_unix_micros = 0;  // last write, microseconds since 1970-01-01 UTC
  bool read_only = false;           // nobody may write it (no write permission bits)
};

struct FolderEntry {
  std::string name;  // UTF-8, as on disk; never "." or ".."
  FileKind kind = FileKind::kFile;
};

// A child process started by Env::Spawn.
class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // Kills the child if it still runs and reaps it.
  virtual ~Process() = default;

  virtual int pid() const = 0;
  // Waits for the child to end; returns its exit code (128 + signal number when killed).
  virtual Result<int> Wait() = 0;
  // Sends SIGKILL (a crash, for tests).
  virtual Status Kill() = 0;
};

class Env {
 public:
  Env() = default;
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;
  virtual ~Env() = default;

  // The real environment of the process. Never null, lives for the whole run.
  static Env& Default();

  // Opens `path` as `options` say; the caller owns the handle. Fails with 2 or 3 (missing file
  // or folder), 4 (too many open files), 5 (access denied: a folder, a read-only file opened for
  // writing, permissions), 32 (sharing violation), 80 (kCreateNew over an existing file).
  virtual Result<std::unique_ptr<File>> Open(const std::string& path,
                                             const OpenOptions& options) = 0;

  // Facts about `path`; fails with 2 (or 3) when it does not exist.
  virtual Result<FileInfo> Stat(const std::string& path) = 0;
  bool FileExists(const std::string& path);    // a file (not a folder) is there
  bool FolderExists(const std::string& path);  // a folder is there
  // The file that a write through `path` reaches: `path` itself unless its last name is a
  // symbolic link, else the file the links lead to (every link followed, as an absolute path).
  // A name that does not exist comes back as given, so a new file keeps it. Fails with 2 when a
  // link leads to nothing, 1921 when links lead round in a circle. Whole-file rewrites put their
  // new file beside this path and rename it over this path, so that a table that is a link keeps
  // its link and the file it leads to gets the new contents.
  virtual Result<std::string> FinalPath(const std::string& path) = 0;

  // Whether another handle, in this process or another, has `path` open (any share mode).
  // False when the file does not exist.
  virtual bool IsOpenElsewhere(const std::string& path) = 0;

  // Erases a file. Fails with 2/3 when missing, 5 for a folder or a read-only file, 32 when any
  // handle has it open.
  virtual Status Erase(const std::string& path) = 0;
  // Renames `from` to `to`. Without `replace`, fails with 183 when `to` exists; with it, an
  // existing file `to` is replaced in one atomic step, and the file that takes its place gets its
  // mode and, as far as the process may give them, its owner and group. A link `to` is itself
  // replaced (callers that mean the file behind it pass FinalPath(to)). Fails with 2/3 when
  // `from` is missing, 32 when `from` or an existing `to` is open by any handle, 17 across file
  // systems.
  virtual Status Rename(const std::string& from, const std::string& to, bool replace) = 0;
  // Makes one folder (its parent must exist: else 3). Fails with 183 when the name exists.
  virtual Status CreateFolder(const std::string& path) = 0;
  // Removes an empty folder. Fails with 145 when it is not empty, 2/3 when missing.
  virtual Status RemoveFolder(const std::string& path) = 0;
  // Forces the folder's entries (a rename, a new file) to the disk.
  virtual Status SyncFolder(const std::string& path) = 0;
  // The entries of a folder in byte order of their names. Fails with 3 when the folder is missing.
  virtual Result<std::vector<FolderEntry>> ListFolder(const std::string& path) = 0;
  // Sets a file's last-write time (microseconds since 1970 UTC).
  virtual Status SetModified(const std::string& path, int64_t unix_micros) = 0;

  // The current folder of the process (absolute), and changing it (3 when missing).
  virtual Result<std::string> CurrentFolder() = 0;
  virtual Status SetCurrentFolder(const std::string& path) = 0;
  // The running program's file (from /proc/self/exe), and its folder without a trailing '/'.
  virtual Result<std::string> ExecutablePath() = 0;
  virtual Result<std::string> ExecutableFolder();

  // The clock every wait and date goes through (CurrentClock() unless a test says otherwise).
  virtual Clock& clock() { return CurrentClock(); }
  // The login name of the user running the program, and the machine's host name.
  virtual std::string UserName() = 0;
  virtual std::string HostName() = 0;
  virtual int ProcessId() = 0;
  // Starts `argv[0]` (looked up in PATH when it has no '/') with `argv`; the caller owns the child.
  // Fails with 2 (3 when its folder is missing) when the program cannot be started. The child
  // inherits no File: every descriptor of this layer is close-on-exec.
  virtual Result<std::unique_ptr<Process>> Spawn(const std::vector<std::string>& argv) = 0;
};

// An environment that forwards every call to `base`; a subclass overrides the calls it changes
// (a test env that moves the executable's folder, one that skips syncs). `base` must outlive
// this object and every file opened through it.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env& base) : base_(base) {}

  Env& base() const { return base_; }

  Result<std::unique_ptr<File>> Open(const std::string& path,
                                     const OpenOptions& options) override {
    return base_.Open(path, options);
  }
  Result<FileInfo> Stat(const std::string& path) override { return base_.Stat(path); }
  Result<std::string> FinalPath(const std::string& path) override {
    return base_.FinalPath(path);
  }
  bool IsOpenElsewhere(const std::string& path) override { return base_.IsOpenElsewhere(path); }
  Status Erase(const std::string& path) override { return base_.Erase(path); }
  Status Rename(const std::string& from, const std::string& to, bool replace) override {
    return base_.Rename(from, to, replace);
  }
  Status CreateFolder(const std::string& path) override { return base_.CreateFolder(path); }
  Status RemoveFolder(const std::string& path) override { return base_.RemoveFolder(path); }
  Status SyncFolder(const std::string& path) override { return base_.SyncFolder(path); }
  Result<std::vector<FolderEntry>> ListFolder(const std::string& path) override {
    return base_.ListFolder(path);
  }
  Status SetModified(const std::string& path, int64_t unix_micros) override {
    return base_.SetModified(path, unix_micros);
  }
  Result<std::string> CurrentFolder() override { return base_.CurrentFolder(); }
  Status SetCurrentFolder(const std::string& path) override {
    return base_.SetCurrentFolder(path);
  }
  Result<std::string> ExecutablePath() override { return base_.ExecutablePath(); }
  Result<std::string> ExecutableFolder() override { return base_.ExecutableFolder(); }
  Clock& clock() override { return base_.clock(); }
  std::string UserName() override { return base_.UserName(); }
  std::string HostName() override { return base_.HostName(); }
  int ProcessId() override { return base_.ProcessId(); }
  Result<std::unique_ptr<Process>> Spawn(const std::vector<std::string>& argv) override {
    return base_.Spawn(argv);
  }

 private:
  Env& base_;
};

// The environment in use: Env::Default() unless a ScopedEnv replaced it. Never null.
Env& CurrentEnv();

// Replaces the process-wide environment for as long as the guard lives (tests).
class ScopedEnv {
 public:
  explicit ScopedEnv(Env& env);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  Env* previous_;
};

}  // namespace xb::os
