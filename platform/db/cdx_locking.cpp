/*
 * Brackets the shared index file's reads and writes with a lock on one byte, and detects other
 * processes' changes through the eight bytes at offset 4 (the free-page list and a change count).
 * Read and write brackets nest through depth counters: only the outermost Begin takes the lock and
 * only the last End releases or downgrades it. Taking the lock runs CheckFresh, which reloads the
 * free list, file size and tag roots and drops caches when the stamp moved. A finished write
 * flushes and bumps the count so that other handles see the change.
 */
#include <cstring>

#include "platform/db/cdx_file.h"
#include "platform/db/cdx_internal.h"
#include "platform/os/coding.h"
#include "platform/os/file.h"
#include "platform/os/debug_check.h"

namespace xb::db {

using namespace cdx_internal;

// [C5] Another process changed the file when bytes 4-11 of the compound header moved.
Status CdxFile::CheckFresh() {
  uint8_t stamp[12];
  auto r = file_->ReadAt(0, stamp, sizeof stamp);
  if (!r.ok()) return FromOs(r.status(), path_);
  if (r.value() != sizeof stamp) return Corrupt("", 0, "compound header cut short");
  // An unchanged stamp means the cached pages and roots still match the file.
  if (std::memcmp(stamp + 4, seen_stamp_, 8) == 0) return Status::Ok();
  std::memcpy(seen_stamp_, stamp + 4, 8);
  others_stamp_ = NewOthersStamp();  // [C8]
  // The free list is read little-endian and the change count big-endian, matching how
  // WriteBumpedStamp writes them.
  compound_.free_list = os::DecodeFixed32(stamp + 4);
  compound_.change_count = os::DecodeBigEndian32(stamp + 8);
  auto size = file_->Size();
  if (!size.ok()) return FromOs(size.status(), path_);
  file_size_ = size.value();
  DropCaches();
  // Each tag's root is read again from its header, since the cached root may be stale.
  for (auto& t : tags_) {
    uint8_t root[4];
    auto rr = file_->ReadAt(t->header_offset(), root, 4);
    if (!rr.ok()) return FromOs(rr.status(), path_);
    t->header_.root = os::DecodeFixed32(root);
  }
  return Status::Ok();
}

Status CdxFile::BeginRead() {
  // Only the outermost bracket locks; under an open write bracket the exclusive lock already
  // covers reads.
  if (options_.shared && read_depth_ == 0 && write_depth_ == 0) {
    os::Status s = file_->LockRange(kIndexLockByte, 1, os::LockKind::kShared, true);
    if (!s.ok()) return FromOs(s, path_);
    Status f = CheckFresh();
    if (!f.ok()) {
      (void)file_->UnlockRange(kIndexLockByte, 1);
      return f;
    }
  }
  // The depth grows even when unshared, so EndRead's check stays balanced.
  ++read_depth_;
  return Status::Ok();
}

void CdxFile::EndRead() {
  XB_DCHECK(read_depth_ > 0);
  --read_depth_;
  if (options_.shared && read_depth_ == 0 && write_depth_ == 0) (void)file_->UnlockRange(kIndexLockByte, 1);
}

Status CdxFile::BeginWrite() {
  if (read_only()) return Status::Make(StatusCode::kReadOnly, path_, "index opened read-only");
  if (!changing_) XB_DB_RETURN_IF_ERROR(BeginChanging());  // [C7] before the first page write
  if (options_.shared && write_depth_ == 0) XB_DB_RETURN_IF_ERROR(TakeWriteLock());
  ++write_depth_;
  return Status::Ok();
}

Status CdxFile::TakeWriteLock() {
  os::Status s = file_->LockRange(kIndexLockByte, 1, os::LockKind::kExclusive, true);
  if (!s.ok()) return FromOs(s, path_);
  if (read_depth_ > 0) return Status::Ok();  // the read bracket took the changes of others in
  Status f = CheckFresh();
  if (!f.ok()) (void)file_->UnlockRange(kIndexLockByte, 1);
  return f;
}

void CdxFile::DropWriteLock() {
  // A read bracket still open keeps a shared lock; otherwise the byte is released.
  if (read_depth_ > 0) {
    (void)file_->LockRange(kIndexLockByte, 1, os::LockKind::kShared, true);
  } else {
    (void)file_->UnlockRange(kIndexLockByte, 1);
  }
}

Status CdxFile::EndWrite() {
  XB_DCHECK(write_depth_ > 0);
  // Nested writes return here, so only the outermost EndWrite flushes.
  if (--write_depth_ > 0) return Status::Ok();
  Status s = Flush();
  if (options_.shared) {
    // The stamp is bumped only after a good flush, while the lock is dropped either way.
    if (s.ok()) s = WriteBumpedStamp();
    DropWriteLock();
  }
  return s;
}

Status CdxFile::WriteBumpedStamp() {
  ++compound_.change_count;
  uint8_t stamp[8];
  os::EncodeFixed32(stamp, compound_.free_list);
  os::EncodeBigEndian32(stamp + 4, compound_.change_count);
  os::Status w = file_->WriteAt(4, stamp, 8);
  // Recording the written stamp keeps this handle's own write from looking like another's change
  // in CheckFresh.
  std::memcpy(seen_stamp_, stamp, 8);
  return w.ok() ? Status::Ok() : FromOs(w, path_);
}

// [C8] The lock as BeginWrite takes it, without the "being changed" mark: no page changes.
Status CdxFile::BeginTableChange() {
  if (!options_.shared) return Status::Ok();
  if (read_only()) return Status::Make(StatusCode::kReadOnly, path_, "index opened read-only");
  // Changes of others are taken in first, so that bumping does not hide them from this handle.
  if (write_depth_ == 0) XB_DB_RETURN_IF_ERROR(TakeWriteLock());
  if (Status st = WriteBumpedStamp(); !st.ok()) {
    // The lock is dropped only when this call took it.
    if (write_depth_ == 0) DropWriteLock();
    return st;
  }
  ++write_depth_;
  return Status::Ok();
}

void CdxFile::EndTableChange() {
  if (!options_.shared) return;
  XB_DCHECK(write_depth_ > 0);
  if (--write_depth_ == 0) DropWriteLock();
}

Status CdxFile::LockForMark() {
  // No freshness check and no stamp bump happen here; UnlockForMark skips under the same
  // conditions, so the pair stays balanced.
  if (!options_.shared || write_depth_ > 0) return Status::Ok();  // exclusive, or already held
  os::Status s = file_->LockRange(kIndexLockByte, 1, os::LockKind::kExclusive, true);
  return s.ok() ? Status::Ok() : FromOs(s, path_);
}

void CdxFile::UnlockForMark() {
  if (!options_.shared || write_depth_ > 0) return;
  DropWriteLock();
}

}  // namespace xb::db
