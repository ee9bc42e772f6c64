// Low-level file handles with Windows sharing semantics.
//
// A File is one open of one file. Sharing is decided at open time as Windows does, between
// processes and between two handles of one process alike:
//   - Share::kExclusive (deny all): the open fails with 32 when anybody else has the file open,
//     and every later open by anybody fails with 32 while it stays open;
//   - Share::kDenyWrite: fails with 32 when another holder has the file open for writing; later
//     opens for writing fail with 32;
//   - Share::kDenyNone: conflicts only with the two above.
// Byte-range locks (LockRange) conflict between handles in the same way, also between two handles
// of one process; they are advisory (they stop other locks, not reads or writes), as the table
// engines of this family use them. Both are built on Linux open-file-description locks on byte
// ranges far past any real data; the numbered invariants are at the top of posix_env.cpp and
// every range at or above kReservedLockBase is the layer's own.
//
// Files are made by an Env (env.h); a File is not copyable and closes when destroyed. A child made
// with a bare fork() shares its parent's handles, and so their locks, until it closes them. Every
// operation returns a Status carrying a Windows code (status.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/os/status.h"

namespace xb::os {

enum class Access { kRead, kWrite, kReadWrite };

enum class Share { kExclusive, kDenyWrite, kDenyNone };

// What to do about an existing or missing file (CreateFile's dispositions).
enum class Disposition {
  kOpenExisting,  // fails with 2 (3 when the folder is missing) when the file does not exist
  kCreateNew,     // fails with 80 when the file exists
  kCreateAlways,  // creates, or empties an existing file once the share check has passed
  kOpenAlways,    // opens, creating an empty file when missing
};

struct OpenOptions {
  Access access = Access::kReadWrite;
  Share share = Share::kDenyNone;
  Disposition disposition = Disposition::kOpenExisting;
};

enum class LockKind { kShared, kExclusive };

// Byte-range locks must lie wholly below this offset; the layer keeps the ranges from here up.
inline constexpr uint64_t kReservedLockBase = 0x7FFFFFFF00000000ULL;

class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // Closes the file if still open; every lock of this handle is released.
  virtual ~File() = default;

  // The Linux path the file was opened by (after ReplaceWith: still the same path).
  virtual const std::string& path() const = 0;
  virtual Access access() const = 0;
  virtual Share share() const = 0;

  // Reads up to `n` bytes at `offset` into `buffer`; returns how many were read (fewer only at
  // the end of the file; 0 at or past it). Fails with 5 on a handle opened for writing only.
  virtual Result<size_t> ReadAt(uint64_t offset, void* buffer, size_t n) = 0;
  // Writes all `n` bytes at `offset` (extending the file as needed). Fails with 5 on a read-only
  // handle, 112 when the disk is full, 29 on other write failures; a failed write may have
  // written part of the bytes.
  virtual Status WriteAt(uint64_t offset, const void* data, size_t n) = 0;

  // Reads and writes at the handle's position, which they advance (the position starts at 0).
  Result<size_t> Read(void* buffer, size_t n);
  Status Write(const void* data, size_t n);
  Status Write(std::string_view data) { return Write(data.data(), data.size()); }
  void Seek(uint64_t position) { position_ = position; }
  uint64_t Tell() const { return position_; }

  // Writes the whole of `source` (from its first byte to its end) into this file from offset 0,
  // as ReadAt and WriteAt in turn would. A file of the system's own copies inside the kernel when
  // both are (no bytes pass through the process); any other file, and a wrapper whatever it wraps,
  // reads and writes in chunks through its own ReadAt and WriteAt.
  virtual Status CopyFrom(File& source);

  // The file's size in bytes.
  virtual Result<uint64_t> Size() = 0;
  // Cuts or extends (with zero bytes) the file to `size` bytes. Fails with 5 on a read-only handle.
  virtual Status Truncate(uint64_t size) = 0;
  // Forces the file's data and size to the disk.
  virtual Status Sync() = 0;
  // The same for a writer done with the file for now: at once, or, with write-behind on
  // (write_behind.h), later, in order with the other queued work on this file, before the next
  // barrier. The handle stays usable and may be closed at once; its locks are its own as ever.
  // This default flushes at once.
  virtual Status SyncBehind() { return Sync(); }

  // Locks [offset, offset + length) for this handle. A shared lock conflicts with exclusive locks
  // of other handles, an exclusive one with any lock of other handles. With `wait` false a conflict
  // fails at once with 33 (lock violation); with `wait` true the call blocks until the range is
  // free (no time-out: callers retry with wait false and the clock instead when they need one).
  // Locks of one handle on overlapping ranges merge, and a new lock over a range this handle
  // already holds converts it (shared to exclusive and back), as POSIX locks do.
  // A range that is empty or reaches kReservedLockBase fails with kInvalidParameter.
  virtual Status LockRange(uint64_t offset, uint64_t length, LockKind kind, bool wait) = 0;
  // Releases whatever this handle holds in [offset, offset + length); unlocking a range not held
  // is not an error.
  virtual Status UnlockRange(uint64_t offset, uint64_t length) = 0;

  // Replaces the file's contents by the file at `new_path` while this handle keeps the file:
  //   1. `new_path` is synced to the disk;
  //   2. it is locked for this handle as this handle's share demands, before anybody can reach it
  //      under the target's name, and given the old file's mode, owner and group (as far as the
  //      process may give them);
  //   3. it is renamed over the target, the file this handle holds (the file a link leads to when
  //      the handle was opened through one; the link stays) (an atomic step: a crash before it
  //      leaves the old file and a stray `new_path`, a crash after it the new file);
  //   4. the folder is synced, the old file's handle closed;
  // afterwards this handle reads and writes the new file, its position is 0 and its byte-range
  // locks are gone (take them again). Nobody else can open the target between the steps. With
  // write-behind on, steps 1, 3 and 4 are queued (write_behind.h [B1]-[B3]): the handle turns to
  // the new file at once, the old file keeps the target's name, held by this process, until the
  // rename, and a failure of the queued steps comes from the next barrier.
  // REQUIRES: the handle is open with Share::kExclusive; `new_path` is in the folder of the file
  // it holds (TempPathBeside(path())), is not open elsewhere, and is complete. On failure before
  // step 3 the target is unchanged and
  // `new_path` is left for the caller to erase.
  virtual Status ReplaceWith(const std::string& new_path) = 0;

  // Closes the handle (releasing its locks); later calls fail with 6. Closing twice is harmless.
  virtual Status Close() = 0;

 private:
  uint64_t position_ = 0;
};

// A file that forwards every call to the file it owns; a subclass overrides the calls it changes
// (a file that skips syncs, one that fails the n-th write). The position is this handle's own, so
// a successful ReplaceWith sets it to 0 as the contract above says.
class FileWrapper : public File {
 public:
  explicit FileWrapper(std::unique_ptr<File> base) : base_(std::move(base)) {}

  const std::string& path() const override { return base_->path(); }
  Access access() const override { return base_->access(); }
  Share share() const override { return base_->share(); }
  Result<size_t> ReadAt(uint64_t offset, void* buffer, size_t n) override {
    return base_->ReadAt(offset, buffer, n);
  }
  Status WriteAt(uint64_t offset, const void* data, size_t n) override {
    return base_->WriteAt(offset, data, n);
  }
  Result<uint64_t> Size() override { return base_->Size(); }
  Status Truncate(uint64_t size) override { return base_->Truncate(size); }
  Status Sync() override { return base_->Sync(); }
  Status SyncBehind() override { return base_->SyncBehind(); }
  Status LockRange(uint64_t offset, uint64_t length, LockKind kind, bool wait) override {
    return base_->LockRange(offset, length, kind, wait);
  }
  Status UnlockRange(uint64_t offset, uint64_t length) override {
    return base_->UnlockRange(offset, length);
  }
  Status ReplaceWith(const std::string& new_path) override {
    Status s = base_->ReplaceWith(new_path);
    if (s.ok()) Seek(0);
    return s;
  }
  Status Close() override { return base_->Close(); }

 private:
  std::unique_ptr<File> base_;
};

}  // namespace xb::os
