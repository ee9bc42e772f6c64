#include <cstring>

#include "platform/db/cdx_file.h"
#include "platform/db/cdx_internal.h"
#include "platform/os/coding.h"
#include "platform/os/file.h"

namespace xb::db {

using namespace cdx_internal;

// ---------------------------------------------------------------------------------------------
// Being-changed mark [C7]
//
// A handle that changes the index (or whose table is about to be written) first sets the mark in
// the compound header and holds the writer-alive byte shared; a clean close writes every page,
// syncs, and clears the mark when it is the last live writer. Bytes 480-487 of the compound
// header are unused by the format (zero in files written by other engines of the family, which
// ignore them when reading); the writer-alive byte lies below the index lock byte, where no
// engine locks.

namespace {

constexpr uint64_t kWriterAliveByte = 0x7FFFFFFD;
constexpr uint64_t kMarkAt = 480;  // "XBCH", then the number of writers that set it (uint32 LE)
constexpr uint8_t kMarkSignature[4] = {'X', 'B', 'C', 'H'};

bool MarkSet(const uint8_t* mark) { return std::memcmp(mark, kMarkSignature, 4) == 0; }

}  // namespace

Status CdxFile::DetectStoppedWriter() {
  stopped_writer_ = false;
  CdxReadGuard guard(*this);  // a writer sets and clears the mark under the write lock
  if (!guard.status().ok()) return guard.status();
  uint8_t mark[8];
  auto r = file_->ReadAt(kMarkAt, mark, sizeof mark);
  if (!r.ok()) return FromOs(r.status(), path_);
  if (r.value() != sizeof mark || !MarkSet(mark)) return Status::Ok();
  // A live writer holds the byte shared: the exclusive try fails. A handle that cannot take an
  // exclusive lock at all (a file nobody can write) cannot have a live writer either.
  os::Status l = file_->LockRange(kWriterAliveByte, 1, os::LockKind::kExclusive, false);
  if (l.ok()) {
    (void)file_->UnlockRange(kWriterAliveByte, 1);
  } else if (l.os_code() == static_cast<int>(os::OsError::kLockViolation)) {
    return Status::Ok();
  }
  stopped_writer_ = true;
  return Status::Ok();
}

Status CdxFile::BeginChanging() {
  if (read_only()) return Status::Make(StatusCode::kReadOnly, path_, "index opened read-only");
  if (!file_) return Status::Os(6, path_, "index file closed");
  // Alive first: an opener that then finds the mark set sees this writer alive.
  os::Status alive = file_->LockRange(kWriterAliveByte, 1, os::LockKind::kShared, true);
  if (!alive.ok()) return FromOs(alive, path_);
  XB_DB_RETURN_IF_ERROR(LockForMark());
  Status s = [&]() -> Status {
    uint8_t mark[8] = {};
    auto r = file_->ReadAt(kMarkAt, mark, sizeof mark);
    if (!r.ok()) return FromOs(r.status(), path_);
    const uint32_t writers = r.value() == sizeof mark && MarkSet(mark) ? os::DecodeFixed32(mark + 4) : 0;
    std::memcpy(mark, kMarkSignature, 4);
    os::EncodeFixed32(mark + 4, writers + 1);
    os::Status w = file_->WriteAt(kMarkAt, mark, sizeof mark);
    if (w.ok()) w = file_->Sync();
    return w.ok() ? Status::Ok() : FromOs(w, path_);
  }();
  UnlockForMark();
  if (!s.ok()) {
    (void)file_->UnlockRange(kWriterAliveByte, 1);
    return s;
  }
  changing_ = true;
  return Status::Ok();
}

Status CdxFile::EndChanging() {
  if (!changing_) return Status::Ok();
  changing_ = false;
  if (!file_) return Status::Ok();
  // Pages first, on the disk, then the mark [C7].
  Status s = Flush();
  if (s.ok()) {
    os::Status y = file_->Sync();
    if (!y.ok()) s = FromOs(y, path_);
  }
  if (s.ok()) s = LockForMark();
  if (s.ok()) {
    // The last live writer takes the alive byte exclusively (converting its own shared lock).
    const bool last = file_->LockRange(kWriterAliveByte, 1, os::LockKind::kExclusive, false).ok();
    uint8_t mark[8] = {};
    auto r = file_->ReadAt(kMarkAt, mark, sizeof mark);
    if (!r.ok()) {
      s = FromOs(r.status(), path_);
    } else if (r.value() == sizeof mark && MarkSet(mark)) {
      const uint32_t writers = os::DecodeFixed32(mark + 4);
      // More writers counted than live ones: one stopped, and the mark stays for the next open.
      if (last && writers <= 1) {
        std::memset(mark, 0, sizeof mark);
      } else {
        os::EncodeFixed32(mark + 4, writers > 1 ? writers - 1 : writers);
      }
      os::Status w = file_->WriteAt(kMarkAt, mark, sizeof mark);
      if (!w.ok()) s = FromOs(w, path_);
    }
    UnlockForMark();
  }
  (void)file_->UnlockRange(kWriterAliveByte, 1);
  return s;
}

void CdxFile::LeaveMarkSet() {
  if (!changing_) return;
  changing_ = false;
  if (file_) (void)file_->UnlockRange(kWriterAliveByte, 1);
}

void CdxFile::AfterRewrite(bool replaced) {
  if (replaced) {
    // The new file holds no mark, and this handle's locks went with the old one.
    changing_ = false;
    stopped_writer_ = false;
  } else if (changing_ && file_) {
    // A reopened handle lost its locks: this writer is still alive.
    (void)file_->LockRange(kWriterAliveByte, 1, os::LockKind::kShared, true);
  }
}

}  // namespace xb::db
