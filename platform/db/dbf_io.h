// DbfIo: the file handle under a table or memo file, a thin layer over the OS layer's File
// (platform/os/file.h) that speaks this folder's Status: positioned reads and writes, size, sync,
// byte-range locks of this handle (they hold between processes and between two handles of one
// process), Windows share modes, and the atomic replace used by rewrites. Everything goes through
// the current Env, so a FaultInjectionEnv sees every write, sync and rename of the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/db/status.h"

namespace xb::os {
class File;
}

namespace xb::db {

class DbfIo {
 public:
  ~DbfIo();
  DbfIo(const DbfIo&) = delete;
  DbfIo& operator=(const DbfIo&) = delete;

  // Opens an existing file. `exclusive` denies every other opener; a shared open allows other
  // readers and writers. Fails with kOsError: 2 missing, 3 folder missing, 4 too many files,
  // 5 denied, 32 in use (held exclusive elsewhere, or open anywhere for an exclusive open).
  static Result<std::unique_ptr<DbfIo>> Open(const std::string& path, bool writable,
                                             bool exclusive);
  // Creates or empties `path`, opened writable and exclusive (32 when it is open elsewhere; the
  // file is then left as it was).
  static Result<std::unique_ptr<DbfIo>> Create(const std::string& path);

  const std::string& path() const { return path_; }

  // Reads up to `n` bytes at `offset`; `got` receives how many were read (less at end of file).
  Status ReadAt(int64_t offset, char* buf, size_t n, size_t& got);
  // Writes all `n` bytes at `offset` or fails (kIoError with the OS code).
  Status WriteAt(int64_t offset, const char* buf, size_t n);
  Result<int64_t> Size();
  Status Truncate(int64_t size);
  // Flushes this handle's writes to the storage; a handle that has written nothing since its
  // last sync (or since it was opened) has nothing to flush and makes no call.
  Status Sync();
  // The same for a writer done with the file for now: queued with write-behind on
  // (platform/os/write_behind.h), at once otherwise.
  Status SyncBehind();
  // Commits what was written before: flushes `first` (when given and written since its last
  // flush) and this file, writes `bytes` at `offset` and flushes this file again, so that the
  // bytes reach the disk only after everything written before them in both files. With
  // write-behind on the four steps are one queued item, run after the work queued earlier on
  // either file [B2], that holds this file's name until it is done [B3]: an open of the name
  // waits for it and so never reads the bytes from before. The item keeps both files open (and
  // this handle's share locks held) until it is done, also when the handles close before. Off,
  // it is done at once. A later write of the same bytes through this handle first calls
  // WaitForCommit, so that it is not overwritten by the older bytes.
  Status CommitBehind(DbfIo* first, int64_t offset, std::string bytes);
  // Returns once no commit of this file is queued or running.
  void WaitForCommit();
  // Sync, done once every flush and commit of this file already queued is done: the file's
  // bytes written so far are on the disk when it returns.
  Status SyncNow();

  // Non-blocking byte-range lock of this handle; false when another handle holds a conflicting
  // lock. `exclusive` false takes a shared lock.
  bool TryLock(int64_t offset, int64_t length, bool exclusive);
  void Unlock(int64_t offset, int64_t length);

  // Puts the complete, closed file `new_path` (same folder) in place of this handle's file in one
  // atomic rename; this handle then reads and writes the new file and has no locks.
  // REQUIRES: opened exclusive.
  Status ReplaceWith(const std::string& new_path);
  // The same for a target nobody holds open (a memo file that did not exist before).
  static Status ReplaceFile(const std::string& new_path, const std::string& target);
  // Writes `contents` as the whole of a small file, synced (the rewrite journal).
  static Status WriteSmallFile(const std::string& path, const std::string& contents);
  // The whole of a small file, or an error.
  static Result<std::string> ReadSmallFile(const std::string& path);
  static bool Exists(const std::string& path);
  // The folder of a Linux path, without the final '/' ("." for a bare name).
  static std::string FolderOf(const std::string& path);
  // Copies the whole file `from` onto `to` (os::CopyFile: a complete copy or nothing).
  static Status CopyFile(const std::string& from, const std::string& to);
  // The file a write through `path` reaches (os::Env::FinalPath): `path` unless it is a link;
  // `path` too when the link leads nowhere (the rewrite that asks then fails on it).
  static std::string FinalPath(const std::string& path);
  // Removes a file; a missing one is not an error (other failures are ignored: callers use this
  // only for files no table refers to).
  static void Remove(const std::string& path);
  // `path` when it exists, else a file in the same folder whose name equals its name without
  // regard to case, else `path` itself.
  static std::string FindCaseInsensitive(const std::string& path);

 private:
  DbfIo(std::string path, std::unique_ptr<os::File> file);
  std::string path_;
  std::shared_ptr<os::File> file_;  // shared with a queued commit until it is done
  bool unsynced_ = false;  // written (or truncated, or created) since the last sync
};

}  // namespace xb::db
