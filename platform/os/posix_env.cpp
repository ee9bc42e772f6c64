// The real environment: Linux system calls behind the Env and File interfaces.
//
// Windows sharing and byte-range locks are emulated with open-file-description (OFD) locks, which
// belong to one open of a file (not to the process), so two handles of one process conflict as
// two processes do, and a handle's locks go when it closes. Invariants:
//
//  1. Every File owns one open file description of its own: opened with O_CLOEXEC, never dup'ed.
//     Its locks are its own and are released when it closes (or the process dies).
//  2. The bytes from kReservedLockBase (0x7FFFFFFF00000000) upward are never data. Four of them
//     are the share bytes of the file:
//        base + 0  gate       held exclusively (waiting) around every share decision and every
//                             change of the name that reaches the file (invariants 5 and 7);
//        base + 1  open       every open handle holds it shared; a Share::kExclusive handle holds
//                             it exclusively;
//        base + 2  writer     every handle with write access holds it shared;
//        base + 3  deny-write every Share::kDenyWrite handle holds it shared.
//     Record locks (File::LockRange) lie wholly below the base and never touch these bytes.
//  3. An open fails with 32 when its open-byte lock conflicts (an exclusive holder exists, or it
//     wants exclusive and any holder exists), when it asks kDenyWrite and another handle holds the
//     writer byte, or when it asks write access and another handle holds the deny-write byte.
//  4. The underlying descriptor is opened read-write whenever the file system allows it, whatever
//     access was asked (File enforces the access), because exclusive locks need a writable
//     descriptor. A file that cannot be opened for writing (read-only file system, a running
//     program) is opened read-only: such a handle takes no gate and cannot be exclusive (5).
//  5. An open checks (3) and takes its share locks while holding the gate, so the check and the
//     taking are one step for every process. The gate is held for a few system calls only.
//  6. After taking its share locks, an open checks that the path still names the file (the same
//     device and inode) it locked; if not (erased, renamed or replaced meanwhile) it starts over.
//     So a handle never holds a file that is no longer reachable under its name.
//  7. Erase, rename and rename-over hold the gate and an exclusive lock on the open byte of each
//     file whose name they change or remove; failing to get that lock means a holder exists (32).
//     The locks are kept until the name change is done, so no open slips in between.
//  8. File::ReplaceWith takes the gate and every share lock of the handle on the new file before
//     renaming it over the target, so the target's name never reaches an unlocked file; only then
//     does the handle drop the old file.
//  9. A whole-file replacement (rename over an existing file, File::ReplaceWith) gives the new file
//     the replaced file's mode, and its owner and group as far as the process may, before the
//     rename: the name never reaches the new file with other permissions. It replaces the file a
//     link leads to, never the link (Env::FinalPath): the new file is made beside that file.
// 10. No wait is unbounded: a program outside the system may hold any byte (a whole-file POSIX
//     lock covers them all) for as long as it likes. The gate is held for a few system calls
//     only, so it is tried for 3 seconds; a waiting range lock (File::LockRange with `wait`: the
//     index's lock byte) for 10 seconds. Then the operation fails as a sharing violation (32:
//     the open is refused as for a file held elsewhere) or a lock violation.
// 11. With write-behind on (write_behind.h), File::ReplaceWith takes the new file's gate and share
//     locks and turns the handle to it at once, while the old file keeps the target's name, held
//     exclusively by its own descriptor so that nobody opens it; the queued part syncs the new
//     file, takes both gates (invariant 8), renames, closes the old descriptor and syncs the
//     folder. File::SyncBehind flushes through a description of its own that holds no lock.
// 12. Every call of the environment on a name first waits for the queued work that renames it
//     (write_behind.h [B3]), and a rename of a file for its queued flushes too, so nothing is
//     renamed into place before its bytes are on the disk; a listing does not wait (its callers
//     that look names up do). The queue's own calls do not wait.
//
// Files with a read-only mode (no write permission bits) behave as files with the Windows
// read-only attribute: opening them for writing and erasing them fail with 5, even for root.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/env.h"
#include "platform/os/io_counts.h"
#include "platform/os/paths.h"
#include "platform/os/write_behind.h"

extern char** environ;

namespace xb::os {
namespace {

constexpr off_t kGateByte = static_cast<off_t>(kReservedLockBase + 0);
constexpr off_t kOpenByte = static_cast<off_t>(kReservedLockBase + 1);
constexpr off_t kWriterByte = static_cast<off_t>(kReservedLockBase + 2);
constexpr off_t kDenyWriteByte = static_cast<off_t>(kReservedLockBase + 3);

// How often an open starts over when the name moved to another file meanwhile (invariant 6).
constexpr int kMaxOpenAttempts = 16;

bool HasWrite(Access access) { return access != Access::kRead; }

bool IsLockConflict(int err) { return err == EAGAIN || err == EACCES; }

// How long a waiting lock is tried before it gives up as held (invariant 10).
constexpr int64_t kGateWaitMicros = 3'000'000;
constexpr int64_t kRangeWaitMicros = 10'000'000;

int64_t MonotonicMicros() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// Takes, converts or releases an OFD lock; returns 0 or the errno. With `wait_micros` > 0 a lock
// held elsewhere is tried again, more and more sparsely, for that long (invariant 10); EAGAIN when
// it is still held then.
int OfdLock(int fd, short type, off_t start, off_t length, int64_t wait_micros) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  lock.l_pid = 0;
  const int64_t deadline = wait_micros > 0 ? MonotonicMicros() + wait_micros : 0;
  int64_t pause = 50;
  for (;;) {
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
    const int err = errno;
    if (err == EINTR) continue;
    if (wait_micros <= 0 || !IsLockConflict(err)) return err;
    if (MonotonicMicros() >= deadline) return EAGAIN;
    usleep(static_cast<useconds_t>(pause));
    pause = std::min<int64_t>(pause * 2, 20'000);
  }
}

int OfdLock(int fd, short type, off_t start, off_t length, bool wait) {
  return OfdLock(fd, type, start, length, wait ? kGateWaitMicros : int64_t{0});
}

// Whether another open file description holds a lock on the byte at `start` that conflicts with
// a lock of `type`. Asks without taking anything, so any descriptor will do.
bool OthersHold(int fd, short type, off_t start) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = 1;
  lock.l_pid = 0;
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

Status Sharing(const std::string& path, const char* what) {
  return Status::Error(OsError::kSharingViolation, path, what);
}

// A gate that could not be taken: held elsewhere past the wait (invariant 10), the file is
// treated as held by another handle.
Status GateStatus(int err, const std::string& path) {
  if (IsLockConflict(err)) return Sharing(path, "the file's gate is held elsewhere");
  return Status::FromErrno(err, "lock", path);
}

// Whether `path` still names the file open on `fd` (invariant 6).
bool StillNamed(int fd, const std::string& path) {
  struct stat by_fd, by_name;
  if (fstat(fd, &by_fd) != 0 || stat(path.c_str(), &by_name) != 0) return false;
  return by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}

// Env::FinalPath.
Result<std::string> FinalPathOf(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    if (errno == ENOENT) return Status::Error(OsError::kFileNotFound, path, "the link leads to nothing");
    return Status::FromErrno(errno, "follow link", path);
  }
  std::string final_path(resolved);
  free(resolved);
  return final_path;
}

// Invariant 12: waits for the queued work that renames `path`, or the file it leads to when it is
// a link (write_behind.h [B3]).
void AwaitRenames(const std::string& path, bool flushes_too = false) {
  if (WriteBehindQueued() == 0) return;
  WaitForRenames(path, flushes_too);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
  Result<std::string> final_path = FinalPathOf(path);
  if (final_path.ok() && *final_path != path) WaitForRenames(*final_path, flushes_too);
}

// Invariant 9: gives the file open on `fd` the mode of the file `old` describes, and its owner and
// group as far as the process may (the owner needs privilege; the group only membership).
Status TakeOverPermissions(int fd, const struct stat& old, const std::string& path) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  if (fchmod(fd, old.st_mode & 07777) != 0) return Status::FromErrno(errno, "set mode", path);
  return Status::Ok();
}

// A descriptor of a file whose name is about to change, holding the gate and the open byte
// exclusively (invariant 7). Closing it releases both.
class NameLock {
 public:
  NameLock() = default;
  NameLock(const NameLock&) = delete;
  NameLock& operator=(const NameLock&) = delete;
  ~NameLock() { Release(); }

  // Fails with 2/3 when missing, 32 when a handle holds the file.
  Status Take(const std::string& path) {
    for (int attempt = 0; attempt < kMaxOpenAttempts; ++attempt) {
      fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
      if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY)) {
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd_ >= 0) {
          // Without a writable descriptor nothing can be locked; at least refuse when a handle
          // is known to hold the file.
          if (OthersHold(fd_, F_WRLCK, kOpenByte)) return Sharing(path, "the file is open");
          return Status::Ok();
        }
      }
      if (fd_ < 0) return Status::FromErrno(errno, "open", path);
      const int err = OfdLock(fd_, F_WRLCK, kGateByte, 1, /*wait=*/true);
      if (err != 0) return GateStatus(err, path);
      if (OfdLock(fd_, F_WRLCK, kOpenByte, 1, false) != 0) {
        Release();
        return Sharing(path, "the file is open");
      }
      if (StillNamed(fd_, path)) return Status::Ok();
      Release();
    }
    return Sharing(path, "the file keeps changing");
  }

  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// For operations on folders a missing name is a missing path (3), as Windows says.
Status FolderError(int err, std::string_view operation, const std::string& path) {
  if (err == ENOENT) return Status::Error(OsError::kPathNotFound, path, std::string(operation) + ": " + std::strerror(err));
  return Status::FromErrno(err, operation, path);
}

// Forces the entries of `folder` to the disk (Env::SyncFolder).
Status SyncFolderAt(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FolderError(errno, "open folder", folder);
  CountIo(ProcessIoCounts().syncs);
  const int err = fsync(fd) != 0 ? errno : 0;
  close(fd);
  if (err != 0) return Status::FromErrno(err, "sync folder", folder);
  return Status::Ok();
}

// Forces the entries of the folder holding `path` to the disk (a rename in it).
Status SyncFolderOf(const std::string& path) { return SyncFolderAt(LinuxFolderOf(path)); }

// The queued part of a replacement (invariant 11): the new file's bytes to the disk, then, under
// the gates of both files, the rename over the target and the old file's descriptor closed. On a
// failure the target keeps its old file and the new one is erased. The folder's sync follows as
// an item of its own (QueueRenameOver).
Status FinishReplace(int old_fd, int flush_fd, const std::string& new_path,
                     const std::string& target) {
  auto fail = [&](Status s) {
    unlink(new_path.c_str());
    close(old_fd);
    close(flush_fd);
    return s;
  };
  CountIo(ProcessIoCounts().syncs);
  if (fsync(flush_fd) != 0) return fail(Status::FromErrno(errno, "sync", new_path));
  int err = OfdLock(old_fd, F_WRLCK, kGateByte, 1, true);
  if (err != 0) return fail(GateStatus(err, target));
  err = OfdLock(flush_fd, F_WRLCK, kGateByte, 1, true);
  if (err != 0) return fail(GateStatus(err, new_path));
  if (rename(new_path.c_str(), target.c_str()) != 0) {
    return fail(Status::FromErrno(errno, "rename", new_path));
  }
  close(old_fd);
  close(flush_fd);
  return Status::Ok();
}

// Queues FinishReplace (write_behind.h [B1]-[B3]): the rename holds every name given (`held`:
// the handle's own name, the file it holds, the new file) until it is done; the folder's sync is
// queued after it and holds no name, so that the program waits for a rename and not for the sync
// that makes it durable.
Status QueueRenameOver(int old_fd, int flush_fd, const std::string& new_path,
                       const std::string& target, std::vector<std::string> held) {
  Status renamed = RunOrQueue({held, held,
                               [old_fd, flush_fd, new_path, target] {
                                 return FinishReplace(old_fd, flush_fd, new_path, target);
                               },
                               [old_fd, flush_fd] {
                                 close(old_fd);
                                 close(flush_fd);
                               }});
  if (!renamed.ok()) return renamed;
  return RunOrQueue({{target}, {}, [target] { return SyncFolderOf(target); }, {}});
}

class PosixFile final : public File {
 public:
  PosixFile(int fd, std::string path, OpenOptions options, bool writable_fd)
      : fd_(fd), path_(std::move(path)), options_(options), writable_fd_(writable_fd) {}
  ~PosixFile() override { Close(); }

  const std::string& path() const override { return path_; }
  Access access() const override { return options_.access; }
  Share share() const override { return options_.share; }

  Result<size_t> ReadAt(uint64_t offset, void* buffer, size_t n) override {
    if (fd_ < 0) return Closed();
    if (options_.access == Access::kWrite) {
      return Status::Error(OsError::kAccessDenied, path_, "read: opened for writing only");
    }
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < n) {
      const ssize_t got = pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        Status s = Status::FromErrno(errno, "read", path_);
        if (s.code() == OsError::kGenFailure) s = Status::Error(OsError::kReadFault, path_, s.detail());
        return s;
      }
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }

  Status WriteAt(uint64_t offset, const void* data, size_t n) override {
    if (fd_ < 0) return Closed();
    if (!HasWrite(options_.access)) {
      return Status::Error(OsError::kAccessDenied, path_, "write: opened for reading only");
    }
    size_t done = 0;
    const auto* in = static_cast<const char*>(data);
    while (done < n) {
      const ssize_t put = pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
      if (put < 0) {
        if (errno == EINTR) continue;
        Status s = Status::FromErrno(errno, "write", path_);
        if (s.code() == OsError::kGenFailure) s = Status::Error(OsError::kWriteFault, path_, s.detail());
        return s;
      }
      done += static_cast<size_t>(put);
    }
    return Status::Ok();
  }

  Status CopyFrom(File& source) override {
    auto* from = dynamic_cast<PosixFile*>(&source);
    if (fd_ < 0 || from == nullptr || from->fd_ < 0 || !HasWrite(options_.access) ||
        from->options_.access == Access::kWrite) {
      return File::CopyFrom(source);
    }
    // copy_file_range moves the bytes inside the kernel. Where it cannot (another file system
    // kind, an old kernel) nothing has been written yet, and the chunked copy does it all.
    loff_t in = 0, out = 0;
    for (;;) {
      const ssize_t moved = copy_file_range(from->fd_, &in, fd_, &out, std::size_t{1} << 30, 0);
      if (moved == 0) return Status::Ok();
      if (moved > 0) continue;
      if (errno == EINTR) continue;
      if (out == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
        return File::CopyFrom(source);
      }
      Status s = Status::FromErrno(errno, "copy", path_);
      if (s.code() == OsError::kGenFailure) s = Status::Error(OsError::kWriteFault, path_, s.detail());
      return s;
    }
  }

  Result<uint64_t> Size() override {
    if (fd_ < 0) return Closed();
    struct stat st;
    if (fstat(fd_, &st) != 0) return Status::FromErrno(errno, "stat", path_);
    return static_cast<uint64_t>(st.st_size);
  }

  Status Truncate(uint64_t size) override {
    if (fd_ < 0) return Closed();
    if (!HasWrite(options_.access)) {
      return Status::Error(OsError::kAccessDenied, path_, "truncate: opened for reading only");
    }
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0) return Status::FromErrno(errno, "truncate", path_);
    return Status::Ok();
  }

  Status Sync() override {
    if (fd_ < 0) return Closed();
    CountIo(ProcessIoCounts().syncs);
    if (fsync(fd_) != 0) return Status::FromErrno(errno, "sync", path_);
    return Status::Ok();
  }

  Status LockRange(uint64_t offset, uint64_t length, LockKind kind, bool wait) override {
    if (fd_ < 0) return Closed();
    if (length == 0 || offset >= kReservedLockBase || length > kReservedLockBase - offset) {
      return Status::Error(OsError::kInvalidParameter, path_, "lock: range out of bounds");
    }
    if (kind == LockKind::kExclusive && !writable_fd_) {
      return Status::Error(OsError::kAccessDenied, path_, "lock: the file cannot be written");
    }
    const int err = OfdLock(fd_, kind == LockKind::kExclusive ? F_WRLCK : F_RDLCK,
                            static_cast<off_t>(offset), static_cast<off_t>(length),
                            wait ? kRangeWaitMicros : int64_t{0});
    if (err == 0) return Status::Ok();
    if (IsLockConflict(err)) return Status::Error(OsError::kLockViolation, path_, "lock: held by another handle");
    return Status::FromErrno(err, "lock", path_);
  }

  Status UnlockRange(uint64_t offset, uint64_t length) override {
    if (fd_ < 0) return Closed();
    if (length == 0 || offset >= kReservedLockBase || length > kReservedLockBase - offset) {
      return Status::Error(OsError::kInvalidParameter, path_, "unlock: range out of bounds");
    }
    const int err = OfdLock(fd_, F_UNLCK, static_cast<off_t>(offset), static_cast<off_t>(length), false);
    if (err != 0) return Status::FromErrno(err, "unlock", path_);
    return Status::Ok();
  }

  Status SyncBehind() override {
    if (fd_ < 0) return Closed();
    if (!WriteBehindOn()) return Sync();
    // A description of its own (write_behind.h [B3]): this handle may be closed, and its locks
    // go, before the flush; a description without locks holds no share.
    const int flush_fd =
        open(("/proc/self/fd/" + std::to_string(fd_)).c_str(), O_RDONLY | O_CLOEXEC);
    if (flush_fd < 0) return Sync();
    return RunOrQueue({{path_}, {}, [flush_fd, path = path_] {
                         CountIo(ProcessIoCounts().syncs);
                         const int err = fsync(flush_fd) != 0 ? errno : 0;
                         close(flush_fd);
                         return err != 0 ? Status::FromErrno(err, "sync", path) : Status::Ok();
                       },
                       [flush_fd] { close(flush_fd); }});
  }

  Status ReplaceWith(const std::string& new_path) override {
    assert(options_.share == Share::kExclusive);
    if (fd_ < 0) return Closed();
    if (options_.share != Share::kExclusive || !writable_fd_) {
      return Status::Error(OsError::kAccessDenied, path_, "replace: the handle is not exclusive");
    }
    const bool behind = WriteBehindOn();
    // A rename of this handle's own still queued puts its file under its name first (invariant
    // 12); waited for before any gate is taken here, since that rename takes them.
    if (behind) AwaitRenames(path_);
    const int nfd = open(new_path.c_str(), O_RDWR | O_CLOEXEC);
    if (nfd < 0) return Status::FromErrno(errno, "open", new_path);
    auto fail = [&](Status s) {
      close(nfd);  // drops every lock taken on the new file
      OfdLock(fd_, F_UNLCK, kGateByte, 1, false);
      return s;
    };
    CountIo(ProcessIoCounts().opens);
    if (!behind) {
      CountIo(ProcessIoCounts().syncs);
      if (fsync(nfd) != 0) return fail(Status::FromErrno(errno, "sync", new_path));
    }
    // Invariant 8: gate of both files, then the new file's share locks, then the rename.
    int err = OfdLock(fd_, F_WRLCK, kGateByte, 1, true);
    if (err != 0) return fail(GateStatus(err, path_));
    err = OfdLock(nfd, F_WRLCK, kGateByte, 1, true);
    if (err != 0) return fail(GateStatus(err, new_path));
    if (OfdLock(nfd, F_WRLCK, kOpenByte, 1, false) != 0) {
      return fail(Sharing(new_path, "replace: the new file is open"));
    }
    if (HasWrite(options_.access)) OfdLock(nfd, F_RDLCK, kWriterByte, 1, false);
    // Invariant 9: the file this handle holds, also when its name is a link.
    Result<std::string> target = FinalPathOf(path_);
    if (!target.ok()) return fail(target.status());
    if (!StillNamed(fd_, *target)) return fail(Sharing(path_, "replace: the name leads to another file"));
    struct stat old;
    if (fstat(fd_, &old) != 0) return fail(Status::FromErrno(errno, "stat", path_));
    if (Status s = TakeOverPermissions(nfd, old, new_path); !s.ok()) return fail(s);
    if (!behind) {
      if (rename(new_path.c_str(), target->c_str()) != 0) {
        return fail(Status::FromErrno(errno, "rename", new_path));
      }
      const int old_fd = fd_;
      fd_ = nfd;
      OfdLock(fd_, F_UNLCK, kGateByte, 1, false);
      close(old_fd);
      Seek(0);
      // The rename is done; a failed folder sync only weakens durability of the name change.
      return SyncFolderOf(*target);
    }
    // Invariant 11: the handle turns to the new file now; the old file keeps the target's name,
    // held exclusively by its descriptor, until the queued rename. The queue syncs and renames
    // through a description of the new file of its own, which closing this handle leaves open.
    const int flush_fd = open(new_path.c_str(), O_RDWR | O_CLOEXEC);
    if (flush_fd < 0) return fail(Status::FromErrno(errno, "open", new_path));
    const int old_fd = fd_;
    fd_ = nfd;
    OfdLock(old_fd, F_UNLCK, kGateByte, 1, false);
    OfdLock(fd_, F_UNLCK, kGateByte, 1, false);
    Seek(0);
    return QueueRenameOver(old_fd, flush_fd, new_path, *target, {path_, *target, new_path});
  }

  Status Close() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return Status::Ok();
  }

 private:
  Status Closed() const { return Status::Error(OsError::kInvalidHandle, path_, "the file is closed"); }

  int fd_;
  std::string path_;
  OpenOptions options_;
  bool writable_fd_;
};

class PosixProcess final : public Process {
 public:
  explicit PosixProcess(pid_t pid) : pid_(pid) {}
  ~PosixProcess() override {
    if (!reaped_) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }

  int pid() const override { return pid_; }

  Result<int> Wait() override {
    if (reaped_) return exit_code_;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) return Status::FromErrno(errno, "wait", std::to_string(pid_));
    }
    reaped_ = true;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exit_code_;
  }

  Status Kill() override {
    if (reaped_) return Status::Ok();
    if (kill(pid_, SIGKILL) != 0) return Status::FromErrno(errno, "kill", std::to_string(pid_));
    return Status::Ok();
  }

 private:
  pid_t pid_;
  bool reaped_ = false;
  int exit_code_ = 0;
};

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kFile;
  if (S_ISDIR(mode)) return FileKind::kFolder;
  return FileKind::kOther;
}

class PosixEnv final : public Env {
 public:
  Result<std::unique_ptr<File>> Open(const std::string& path, const OpenOptions& options) override {
    AwaitRenames(path);  // invariant 12
    int create = 0;
    switch (options.disposition) {
      case Disposition::kOpenExisting: break;
      case Disposition::kCreateNew: create = O_CREAT | O_EXCL; break;
      case Disposition::kCreateAlways:
      case Disposition::kOpenAlways: create = O_CREAT; break;
    }
    for (int attempt = 0; attempt < kMaxOpenAttempts; ++attempt) {
      bool writable_fd = true;
      int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | create, 0666);
      if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY) &&
          !HasWrite(options.access)) {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | create, 0666);
        writable_fd = false;
      }
      if (fd < 0) {
        // EISDIR: a folder opened as a file is access denied on Windows.
        return Status::FromErrno(errno, "open", path);
      }
      CountIo(ProcessIoCounts().opens);
      Status s = TakeShare(fd, path, options, writable_fd);
      if (!s.ok()) {
        close(fd);
        if (s.detail() == kMoved) continue;  // invariant 6: start over with what the name reaches
        return s;
      }
      if (options.disposition == Disposition::kCreateAlways && ftruncate(fd, 0) != 0) {
        s = Status::FromErrno(errno, "truncate", path);
        close(fd);
        return s;
      }
      if (writable_fd) OfdLock(fd, F_UNLCK, kGateByte, 1, false);
      return std::unique_ptr<File>(std::make_unique<PosixFile>(fd, path, options, writable_fd));
    }
    return Sharing(path, "open: the file keeps changing");
  }

  Result<FileInfo> Stat(const std::string& path) override {
    AwaitRenames(path);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return Status::FromErrno(errno, "stat", path);
    FileInfo info;
    info.kind = KindOf(st.st_mode);
    info.size = info.kind == FileKind::kFolder ? 0 : static_cast<uint64_t>(st.st_size);
    info.modified_unix_micros =
        static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000 + st.st_mtim.tv_nsec / 1000;
    info.read_only = (st.st_mode & 0222) == 0;
    return info;
  }

  Result<std::string> FinalPath(const std::string& path) override { return FinalPathOf(path); }

  bool IsOpenElsewhere(const std::string& path) override {
    AwaitRenames(path);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = OthersHold(fd, F_WRLCK, kOpenByte);
    close(fd);
    return held;
  }

  Status Erase(const std::string& path) override {
    AwaitRenames(path);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return Status::FromErrno(errno, "erase", path);
    if (S_ISDIR(st.st_mode)) return Status::Error(OsError::kAccessDenied, path, "erase: a folder");
    if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
      return Status::Error(OsError::kAccessDenied, path, "erase: the file is read-only");
    }
    NameLock lock;
    if (S_ISREG(st.st_mode)) XB_OS_RETURN_IF_ERROR(lock.Take(path));
    if (unlink(path.c_str()) != 0) return Status::FromErrno(errno, "erase", path);
    return Status::Ok();
  }

  Status Rename(const std::string& from, const std::string& to, bool replace) override {
    AwaitRenames(from, /*flushes_too=*/true);
    AwaitRenames(to);
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) return Status::FromErrno(errno, "rename", from);
    NameLock from_lock, to_lock;
    struct stat target;
    const bool target_exists = lstat(to.c_str(), &target) == 0;
    if (target_exists) {
      if (!replace) return Status::Error(OsError::kAlreadyExists, to, "rename: the target exists");
      if (S_ISDIR(target.st_mode)) return Status::Error(OsError::kAccessDenied, to, "rename: the target is a folder");
      if ((target.st_mode & 0222) == 0) return Status::Error(OsError::kAccessDenied, to, "rename: the target is read-only");
    }
    const bool lock_from = S_ISREG(st.st_mode);
    const bool lock_to = target_exists && S_ISREG(target.st_mode);
    if (lock_to && target.st_dev == st.st_dev && target.st_ino == st.st_ino) {
      return Status::Error(OsError::kAlreadyExists, to, "rename: the target is the same file");
    }
    // Two gates are taken in inode order, so two renames never wait for each other in a circle.
    const bool to_first = lock_to && lock_from && target.st_ino < st.st_ino;
    if (to_first) XB_OS_RETURN_IF_ERROR(to_lock.Take(to));
    if (lock_from) XB_OS_RETURN_IF_ERROR(from_lock.Take(from));
    if (lock_to && !to_first) XB_OS_RETURN_IF_ERROR(to_lock.Take(to));
    if (replace) {
      if (lock_to) {
        const int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return Status::FromErrno(errno, "open", from);
        const Status taken = TakeOverPermissions(fd, target, from);
        close(fd);
        XB_OS_RETURN_IF_ERROR(taken);
      }
      if (rename(from.c_str(), to.c_str()) != 0) return Status::FromErrno(errno, "rename", to);
      return Status::Ok();
    }
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
      const int err = errno;
      if (err == EEXIST) return Status::Error(OsError::kAlreadyExists, to, "rename: the target exists");
      if (err != EINVAL && err != ENOSYS) return Status::FromErrno(err, "rename", to);
      // A file system without RENAME_NOREPLACE: link and unlink keep "never replace".
      if (link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) return Status::Error(OsError::kAlreadyExists, to, "rename: the target exists");
        return Status::FromErrno(errno, "rename", to);
      }
      if (unlink(from.c_str()) != 0) return Status::FromErrno(errno, "rename", from);
    }
    return Status::Ok();
  }

  Status CreateFolder(const std::string& path) override {
    if (mkdir(path.c_str(), 0777) == 0) return Status::Ok();
    if (errno == EEXIST) return Status::Error(OsError::kAlreadyExists, path, "make folder: the name exists");
    return FolderError(errno, "make folder", path);
  }

  Status RemoveFolder(const std::string& path) override {
    WaitForRenamesIn(path);
    if (rmdir(path.c_str()) == 0) return Status::Ok();
    if (errno == EEXIST) return Status::Error(OsError::kDirNotEmpty, path, "remove folder: not empty");
    return FolderError(errno, "remove folder", path);
  }

  Status SyncFolder(const std::string& path) override { return SyncFolderAt(path); }

  Result<std::vector<FolderEntry>> ListFolder(const std::string& path) override {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return FolderError(errno, "list folder", path);
    std::vector<FolderEntry> entries;
    // readdir reports its own failure only through errno: it is cleared before each call, so that
    // what a look at one entry left there (a link pointing nowhere) fails no listing.
    int err = 0;
    for (;;) {
      errno = 0;
      const dirent* e = readdir(dir);
      if (e == nullptr) {
        err = errno;
        break;
      }
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      FolderEntry entry;
      entry.name = name;
      if (e->d_type == DT_REG) {
        entry.kind = FileKind::kFile;
      } else if (e->d_type == DT_DIR) {
        entry.kind = FileKind::kFolder;
      } else if (e->d_type == DT_CHR || e->d_type == DT_BLK || e->d_type == DT_FIFO ||
                 e->d_type == DT_SOCK) {
        entry.kind = FileKind::kOther;  // known without a look (a folder like /dev holds hundreds)
      } else {
        // A link or a file system without d_type: follow it; a link to nothing is "other".
        struct stat st;
        const std::string full = path + (path.ends_with('/') ? "" : "/") + name;
        entry.kind = stat(full.c_str(), &st) == 0 ? KindOf(st.st_mode) : FileKind::kOther;
      }
      entries.push_back(std::move(entry));
    }
    closedir(dir);
    if (err != 0) return Status::FromErrno(err, "list folder", path);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
  }

  Status SetModified(const std::string& path, int64_t unix_micros) override {
    AwaitRenames(path);
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(unix_micros / 1000000);
    times[1].tv_nsec = static_cast<long>(unix_micros % 1000000) * 1000;
    if (times[1].tv_nsec < 0) {
      times[1].tv_nsec += 1000000000;
      times[1].tv_sec -= 1;
    }
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return Status::FromErrno(errno, "set time", path);
    return Status::Ok();
  }

  Result<std::string> CurrentFolder() override {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) return Status::FromErrno(errno, "current folder", "");
    return std::string(buffer);
  }

  Status SetCurrentFolder(const std::string& path) override {
    if (chdir(path.c_str()) != 0) return FolderError(errno, "change folder", path);
    return Status::Ok();
  }

  Result<std::string> ExecutablePath() override {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n < 0) return Status::FromErrno(errno, "executable", "/proc/self/exe");
    return std::string(buffer, static_cast<size_t>(n));
  }

  std::string UserName() override {
    struct passwd pw;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &pw, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
      return found->pw_name;
    }
    const char* user = std::getenv("USER");
    return user != nullptr ? user : "";
  }

  std::string HostName() override {
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) return "";
    return buffer;
  }

  int ProcessId() override { return static_cast<int>(getpid()); }

  Result<std::unique_ptr<Process>> Spawn(const std::vector<std::string>& argv) override {
    if (argv.empty()) return Status::Error(OsError::kInvalidParameter, "", "spawn: no program");
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (err != 0) return Status::FromErrno(err, "spawn", argv[0]);
    return std::unique_ptr<Process>(std::make_unique<PosixProcess>(pid));
  }

 private:
  static constexpr const char* kMoved = "open: the name moved to another file";

  // Invariants 3, 5 and 6. On success the gate is still held (when writable) and released by the
  // caller once a created file is emptied. A failure with detail kMoved asks for a new attempt.
  static Status TakeShare(int fd, const std::string& path, const OpenOptions& options, bool writable_fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return Status::FromErrno(errno, "stat", path);
    if (S_ISDIR(st.st_mode)) return Status::Error(OsError::kAccessDenied, path, "open: a folder");
    if (HasWrite(options.access) && (st.st_mode & 0222) == 0) {
      return Status::Error(OsError::kAccessDenied, path, "open: the file is read-only");
    }
    if (!writable_fd) {
      if (options.share == Share::kExclusive) {
        return Status::Error(OsError::kAccessDenied, path, "open: the file cannot be locked exclusively");
      }
      if (OfdLock(fd, F_RDLCK, kOpenByte, 1, false) != 0) return Sharing(path, "open: held exclusively");
      if (options.share == Share::kDenyWrite && OthersHold(fd, F_WRLCK, kWriterByte)) {
        return Sharing(path, "open: another handle writes");
      }
      if (options.share == Share::kDenyWrite) OfdLock(fd, F_RDLCK, kDenyWriteByte, 1, false);
    } else {
      int err = OfdLock(fd, F_WRLCK, kGateByte, 1, /*wait=*/true);
      if (err != 0) return GateStatus(err, path);
      const bool exclusive = options.share == Share::kExclusive;
      err = OfdLock(fd, exclusive ? F_WRLCK : F_RDLCK, kOpenByte, 1, false);
      if (err != 0) {
        if (IsLockConflict(err)) return Sharing(path, exclusive ? "open: the file is open" : "open: held exclusively");
        return Status::FromErrno(err, "lock", path);
      }
      if (options.share == Share::kDenyWrite && OthersHold(fd, F_WRLCK, kWriterByte)) {
        return Sharing(path, "open: another handle writes");
      }
      if (HasWrite(options.access) && OthersHold(fd, F_WRLCK, kDenyWriteByte)) {
        return Sharing(path, "open: another handle denies writing");
      }
      if (HasWrite(options.access)) OfdLock(fd, F_RDLCK, kWriterByte, 1, false);
      if (options.share == Share::kDenyWrite) OfdLock(fd, F_RDLCK, kDenyWriteByte, 1, false);
    }
    if (!StillNamed(fd, path)) return Status::Error(OsError::kGenFailure, path, kMoved);
    return Status::Ok();
  }
};

}  // namespace

Env& Env::Default() {
  // Never destroyed: the work queued behind the program (write_behind.h) still renames and
  // syncs through it while the process's exit takes its static objects down.
  static PosixEnv* const env = new PosixEnv;
  return *env;
}

}  // namespace xb::os
