/*
 * Keeps a DbfTable's record, file and append locks as byte-range locks on its file through DbfIo,
 * counted down from kLockHeaderOffset: record n locks the byte at kLockHeaderOffset - n, the
 * append lock the byte at kLockHeaderOffset, and the file lock the range from kLockFileStart
 * through kLockHeaderOffset. In exclusive use no OS lock is taken and only the flags change. Each
 * new OS lock drops the record cache and rereads the record count, releasing the lock if that
 * reread fails.
 */
#include <algorithm>

#include "platform/db/dbf_internal.h"
#include "platform/db/dbf_io.h"
#include "platform/db/dbf_table.h"

namespace xb::db {

using namespace dbf_internal;

// ---------------------------------------------------------------------------------------------
// Locks [T7]

Status DbfTable::LockRecord(uint32_t recno) {
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  // A record already held, or covered by the file lock, returns at once, so a duplicate request
  // adds no second entry.
  if (HoldsRecordLock(recno) || file_locked_) return Status::Ok();
  if (!options_.exclusive) {
    // The check is against kMaxRecords, not the current count, so a record not yet appended can be
    // locked.
    if (recno < 1 || recno > kMaxRecords) {
      return Status::Make(StatusCode::kInvalid, path_, "no such record to lock").WithRecord(recno);
    }
    // A read-only handle takes a shared lock and a writer takes an exclusive one.
    if (!io_->TryLock(kLockHeaderOffset - recno, 1, !options_.read_only)) {
      return Status::Make(StatusCode::kLockFailed, path_, "the record is locked by another user")
          .WithRecord(recno);
    }
    DropCache();  // [T6] a record read under its lock comes from the file
    Status st = RefreshRecordCount();
    if (!st.ok()) {
      io_->Unlock(kLockHeaderOffset - recno, 1);
      return st;
    }
  }
  record_locks_.push_back(recno);
  return Status::Ok();
}

Status DbfTable::UnlockRecord(uint32_t recno) {
  auto it = std::find(record_locks_.begin(), record_locks_.end(), recno);
  // Unlocking a record that is not held succeeds and does nothing.
  if (it == record_locks_.end()) return Status::Ok();
  record_locks_.erase(it);
  // Under the file lock no byte was taken for the record, so there is nothing to release.
  if (!options_.exclusive && !file_locked_) {
    io_->Unlock(kLockHeaderOffset - recno, 1);
    DropCache();
  }
  return Status::Ok();
}

bool DbfTable::HoldsRecordLock(uint32_t recno) const {
  return file_locked_ ||
         std::find(record_locks_.begin(), record_locks_.end(), recno) != record_locks_.end();
}

Status DbfTable::LockFile() {
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  if (file_locked_) return Status::Ok();
  if (!options_.exclusive) {
    // Example: the length kLockHeaderOffset - kLockFileStart + 1 reaches through kLockHeaderOffset
    // inclusive, covering every record byte and the append byte.
    if (!io_->TryLock(kLockFileStart, kLockHeaderOffset - kLockFileStart + 1, !options_.read_only)) {
      return Status::Make(StatusCode::kLockFailed, path_, "the table is locked by another user");
    }
    DropCache();
    Status st = RefreshRecordCount();
    if (!st.ok()) {
      io_->Unlock(kLockFileStart, kLockHeaderOffset - kLockFileStart + 1);
      return st;
    }
  }
  // The file lock covers every record lock this handle held; they end with it.
  record_locks_.clear();
  file_locked_ = true;
  return Status::Ok();
}

Status DbfTable::UnlockFile() {
  if (!file_locked_) return Status::Ok();
  file_locked_ = false;
  if (!options_.exclusive) {
    io_->Unlock(kLockFileStart, kLockHeaderOffset - kLockFileStart + 1);
    // The range covered the append byte too; keep an explicitly taken append lock.
    if (append_locked_) io_->TryLock(kLockHeaderOffset, 1, true);
    DropCache();
  }
  return Status::Ok();
}

Status DbfTable::LockAppend() {
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  if (append_locked_) return Status::Ok();
  // Under the file lock the append byte is already held, so only the flag is set.
  if (!options_.exclusive && !file_locked_) {
    if (!io_->TryLock(kLockHeaderOffset, 1, !options_.read_only)) {
      return Status::Make(StatusCode::kLockFailed, path_, "the table is locked for appending");
    }
    DropCache();
    Status st = RefreshRecordCount();
    if (!st.ok()) {
      io_->Unlock(kLockHeaderOffset, 1);
      return st;
    }
  }
  append_locked_ = true;
  return Status::Ok();
}

Status DbfTable::UnlockAppend() {
  if (!append_locked_) return Status::Ok();
  append_locked_ = false;
  if (!options_.exclusive && !file_locked_) io_->Unlock(kLockHeaderOffset, 1);
  return Status::Ok();
}

Status DbfTable::UnlockAll() {
  // A copy is iterated because UnlockRecord erases from record_locks_; the append lock is left as
  // it is.
  std::vector<uint32_t> held = record_locks_;
  for (uint32_t r : held) UnlockRecord(r);
  return UnlockFile();
}

}  // namespace xb::db
