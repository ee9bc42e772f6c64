/*
 * Opens a table file, checks its header and field descriptors once in Load, and keeps the header's
 * record count and date in step with the records on disk. Open first finishes a journaled rewrite,
 * or, when writable, removes leftover new-file names; then Load parses the 32-byte header, the
 * descriptors and the null-flag bits, and opens the memo file when any field needs one. When the
 * count rises under exclusive, ordered use, the memo file and then the records are synced before
 * the header, either at once in WriteBack or queued as one commit in FlushBehind. Close and
 * CloseBehind both end in CloseWith, which releases locks, handles and the cache and returns the
 * flush status.
 */
#include "platform/db/dbf_table.h"

#include <cstring>

#include "platform/db/dbf_internal.h"
#include "platform/db/dbf_io.h"
#include "platform/db/fpt_file.h"
#include "platform/os/clock.h"
#include "platform/os/coding.h"
#include "platform/os/write_behind.h"
#include "platform/xbase/text.h"

namespace xb::db {

using namespace dbf_internal;

// Only the low byte of v is shown, as "0x" plus two upper-case digits: 245 gives "0xF5".
std::string dbf_internal::Hex2(unsigned v) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[(v >> 4) & 15] + kDigits[v & 15];
}

// The extension's case follows the first letter of the table's own: "T.DBF" leads to "T.FPT",
// "t.dbf" to "t.fpt"; the result is then matched case-insensitively against the files that exist.
std::string dbf_internal::MemoPathFor(const std::string& dbf_path, bool dbt) {
  size_t slash = dbf_path.rfind('/');
  size_t dot = dbf_path.rfind('.');
  std::string stem = dbf_path;
  bool upper = false;
  // A dot counts only after the last slash, so "a.b/t" keeps its whole path as the stem and gets
  // lower-case ".fpt" or ".dbt".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    stem = dbf_path.substr(0, dot);
    upper = dot + 1 < dbf_path.size() && dbf_path[dot + 1] >= 'A' && dbf_path[dot + 1] <= 'Z';
  }
  const char* ext = dbt ? (upper ? ".DBT" : ".dbt") : (upper ? ".FPT" : ".fpt");
  return DbfIo::FindCaseInsensitive(stem + ext);
}

DbfTable::DbfTable() = default;

// Close's status is dropped here; callers that need to see a failed final flush call Close
// themselves first.
DbfTable::~DbfTable() { Close(); }

bool DbfTable::IsVfp() const { return IsVfpVersion(static_cast<uint8_t>(version_)); }

// ---------------------------------------------------------------------------------------------
// Opening

Result<std::unique_ptr<DbfTable>> DbfTable::Open(const std::string& path, OpenOptions options) {
  // The table opens writable unless read_only, and exclusive as the options ask.
  auto io = DbfIo::Open(path, !options.read_only, options.exclusive);
  if (!io.ok()) return io.status();
  // A rewrite interrupted by a crash is finished before the table is read [T8]. Holding the
  // open proves no other handle is inside a rewrite (a rewrite holds the table exclusive).
  if (DbfIo::Exists(JournalPath(path))) {
    // The handle is dropped before the roll forward, because the journaled moves replace the file
    // at this path; the path is then opened again.
    io->reset();
    XB_DB_RETURN_IF_ERROR(RollForward(path));
    io = DbfIo::Open(path, !options.read_only, options.exclusive);
    if (!io.ok()) return io.status();
  } else if (!options.read_only) {
    // Leftovers of a rewrite that never reached its journal are not part of any table.
    DbfIo::Remove(NewDbfPath(path));
    DbfIo::Remove(NewFptPath(path));
    DbfIo::Remove(NewFptPath(path, true));
    DbfIo::Remove(NewCdxPath(path));
  }
  std::unique_ptr<DbfTable> t(new DbfTable());
  t->path_ = path;
  t->options_ = options;
  t->io_ = std::move(io).value();
  XB_DB_RETURN_IF_ERROR(t->Load());
  return t;
}

// [T1] Everything the rest of the class relies on is checked here once.
Status DbfTable::Load() {
  // Everything derived from the header is reset first, so a reload after a rewrite keeps nothing
  // of the old structure.
  fields_.clear();
  field_by_name_.clear();
  null_flags_offset_ = -1;
  null_flags_width_ = 0;
  DropCache();
  auto size = io_->Size();
  if (!size.ok()) return size.status();
  char h[32];
  size_t got = 0;
  XB_DB_RETURN_IF_ERROR(io_->ReadAt(0, h, sizeof h, got));
  if (got < sizeof h) {
    return Status::Corrupt(path_, "the file is too short to hold a table header (" +
                                      std::to_string(*size) + " bytes)", 0);
  }
  const auto version = static_cast<uint8_t>(h[0]);
  if (!KnownVersion(version)) {
    return Status::Corrupt(path_, "unknown table type " + Hex2(version), 0);
  }
  version_ = static_cast<TableVersion>(version);
  header_length_ = os::DecodeFixed16(h + 8);
  record_length_ = os::DecodeFixed16(h + 10);
  const uint32_t header_count = os::DecodeFixed32(h + 4);
  flags_ = static_cast<uint8_t>(h[28]);
  code_page_ = static_cast<uint8_t>(h[29]);
  {
    int yy = static_cast<unsigned char>(h[1]);
    // Byte 1 holds years two ways: below 80 it means 2000+yy (24 gives 2024), 80 to 99 means
    // 1900+yy, and 100 or more means 1900+yy (124 gives 2024), which matches both ways HeaderHead
    // writes it.
    int year = yy >= 100 ? 1900 + yy : (yy < 80 ? 2000 + yy : 1900 + yy);
    last_update_ = Date::FromYmd(year, static_cast<unsigned char>(h[2]),
                                 static_cast<unsigned char>(h[3]));
  }
  // 32 bytes of header, one 32-byte descriptor and the terminator byte make the 65-byte minimum.
  if (header_length_ < 32 + 32 + 1) {
    return Status::Corrupt(path_, "header length " + std::to_string(header_length_) +
                                      " is too small for one field", 8);
  }
  if (header_length_ > *size) {
    return Status::Corrupt(path_, "header length " + std::to_string(header_length_) +
                                      " runs past the end of the file (" +
                                      std::to_string(*size) + " bytes)", 8);
  }
  // Fields start at offset 1, so the shortest record is that leading byte plus one one-byte field.
  if (record_length_ < 2) {
    return Status::Corrupt(path_, "record length " + std::to_string(record_length_) +
                                      " is too small", 10);
  }
  raw_header_.assign(header_length_, '\0');
  XB_DB_RETURN_IF_ERROR(io_->ReadAt(0, raw_header_.data(), header_length_, got));
  if (got < header_length_) return Status::Corrupt(path_, "the header is cut short", got);

  // Descriptors until 0x0D (or the end of the header).
  const bool vfp = IsVfp();
  uint32_t offset = 1;
  // The variable-length bits and the nullable bits share this one counter, handed out in
  // descriptor order.
  int bit = 0;
  uint32_t pos = 32;
  for (; pos < header_length_; pos += 32) {
    const char* d = raw_header_.data() + pos;
    if (d[0] == 0x0D) break;  // a descriptor area that fills the header exactly is accepted
    if (pos + 32 > header_length_) {
      return Status::Corrupt(path_, "field descriptor runs past the header length", pos);
    }
    FieldDesc f;
    size_t n = 0;
    while (n < 11 && d[n] != '\0') ++n;
    f.name.assign(d, n);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    f.type = static_cast<char>(ToUpper(d[11]));
    f.width = static_cast<uint8_t>(d[16]);
    f.decimals = static_cast<uint8_t>(d[17]);
    // Field flags are read only in VFP tables; elsewhere byte 18 is ignored.
    f.flags = vfp ? static_cast<uint8_t>(d[18]) : 0;
    f.offset = offset;
    const std::string which = "field " + std::to_string(fields_.size() + 1) +
                              (f.name.empty() ? std::string() : " (" + f.name + ")");
    bool name_ok = !f.name.empty();
    for (char c : f.name) name_ok = name_ok && ValidNameChar(c);
    if (!name_ok) return Status::Corrupt(path_, which + " has a bad name", pos);
    if (f.width == 0) return Status::Corrupt(path_, which + " has width 0", pos + 16);
    switch (CheckDescriptor(f)) {
      case DescriptorCheck::kOk: break;
      case DescriptorCheck::kUnknownType:
        return Status::Corrupt(path_, which + " has unknown type " + Hex2(
                                          static_cast<unsigned char>(d[11])), pos + 11);
      case DescriptorCheck::kBadWidth:
        return Status::Corrupt(path_, which + " of type " + std::string(1, f.type) +
                                          " has a bad width " + std::to_string(f.width) + "," +
                                          std::to_string(f.decimals), pos + 16);
    }
    // With a record length of 10, a field at offset 1 may be at most 9 wide: 1 + 10 > 10 fails.
    if (offset + f.width > record_length_) {
      return Status::Corrupt(path_, which + " ends past the record length " +
                                        std::to_string(record_length_), pos + 16);
    }
    offset += f.width;
    // The '0' field only locates the null-flag bytes; it is left out of fields_, so field indexes
    // skip it.
    if (f.type == '0') {
      null_flags_offset_ = static_cast<int>(f.offset);
      null_flags_width_ = f.width;
      continue;
    }
    // A nullable V or Q field takes two bits, its variable-length bit first: as the first such
    // field it gets bits 0 and 1.
    if (f.type == 'V' || f.type == 'Q') f.varlen_bit = vfp ? bit++ : -1;
    if (vfp && (f.flags & kFieldNullable)) f.null_bit = bit++;
    fields_.push_back(std::move(f));
  }
  if (fields_.empty()) return Status::Corrupt(path_, "the table declares no fields", 32);
  // emplace keeps the first of two fields with the same name, so FieldIndex finds the earlier one.
  for (std::size_t i = 0; i < fields_.size(); ++i) field_by_name_.emplace(fields_[i].name, static_cast<int>(i));
  // Since offset began at 1, the widths must sum to record_length_ - 1 exactly.
  if (offset != record_length_) {
    // Misaligned fields would be read without a word; a record with unexplained bytes is damage.
    return Status::Corrupt(path_, "the fields take " + std::to_string(offset) +
                                      " bytes but the record length is " +
                                      std::to_string(record_length_), 10);
  }
  // The bits handed out must fit in the _NullFlags field: 9 bits need a width of at least 2.
  if (bit > 0 && (null_flags_offset_ < 0 || bit > null_flags_width_ * 8)) {
    return Status::Corrupt(path_, "nullable fields without room in _NullFlags", 32);
  }
  if (bit == 0) {
    // Flags that nothing allocated bits for are ignored.
    for (auto& f : fields_) f.null_bit = f.varlen_bit = -1;
  }

  // [T2] the header's count must be backed by whole records in the file.
  const uint64_t data = static_cast<uint64_t>(*size) - header_length_;
  // A 1000-byte file with a 200-byte header and 40-byte records holds 20 whole records, so a count
  // of 21 is rejected; a larger file than the count needs is accepted.
  const uint64_t whole = data / record_length_;
  if (whole < header_count) {
    return Status::Corrupt(path_, "the header declares " + std::to_string(header_count) +
                                      " records but the file holds " + std::to_string(whole) +
                                      (data % record_length_ ? " and part of another" : ""),
                           4);
  }
  if (header_count > kMaxRecords) {
    return Status::Corrupt(path_, "record count " + std::to_string(header_count) +
                                      " is past the limit", 4);
  }
  record_count_ = header_count;
  deleted_known_ = false;  // [T10] read again on the next DeletedRecords()
  count_on_disk_ = header_count;

  bool needs_memo = false;
  for (const auto& f : fields_) needs_memo = needs_memo || f.IsMemo();
  memo_.reset();
  // The memo file opens with the table's exclusive and read-only settings; when it cannot be
  // opened the whole Load fails.
  if (needs_memo) {
    const bool dbt = version_ == TableVersion::kDbase3Memo;
    auto memo = FptFile::Open(MemoPathFor(path_, dbt), options_.exclusive, options_.read_only,
                              dbt ? MemoFormat::kDbt : MemoFormat::kFpt);
    if (!memo.ok()) return memo.status();
    memo_ = std::move(memo).value();
  }
  return Status::Ok();
}

// The exact name is tried in the map first, then a case-insensitive scan; -1 means no field
// matches.
int DbfTable::FieldIndex(std::string_view name) const {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // Names come upper case nearly always, as the file stores them.
  if (auto it = field_by_name_.find(name); it != field_by_name_.end()) return it->second;
  for (size_t i = 0; i < fields_.size(); ++i) {
    const std::string& f = fields_[i].name;
    if (f.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < f.size() && same; ++k) same = ToUpper(f[k]) == ToUpper(name[k]);
    if (same) return static_cast<int>(i);
  }
  return -1;
}

std::vector<FieldSpec> DbfTable::Structure() const {
  std::vector<FieldSpec> out;
  for (const auto& f : fields_) {
    // A field counts as nullable only when Load gave it a null bit, so flags in a table without
    // _NullFlags room are not reported.
    out.push_back(FieldSpec{f.name, f.type, f.width, f.decimals, f.null_bit >= 0});
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Header

Status DbfTable::ReadHeaderCount(uint32_t& header_count, int64_t& file_size) {
  char c[4];
  size_t got = 0;
  XB_DB_RETURN_IF_ERROR(io_->ReadAt(4, c, sizeof c, got));
  if (got < sizeof c) return Status::Corrupt(path_, "the header is cut short", 4);
  header_count = os::DecodeFixed32(c);
  auto size = io_->Size();
  if (!size.ok()) return size.status();
  file_size = *size;
  // The min keeps the subtraction from wrapping when the file has shrunk below the header length.
  const uint64_t whole = (static_cast<uint64_t>(file_size) - std::min<uint64_t>(
                              header_length_, static_cast<uint64_t>(file_size))) /
                         record_length_;
  if (whole < header_count || header_count > kMaxRecords) {  // [T2]
    return Status::Corrupt(path_, "the header declares " + std::to_string(header_count) +
                                      " records but the file holds " + std::to_string(whole), 4);
  }
  return Status::Ok();
}

Status DbfTable::RefreshRecordCount() {
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  // Deferred records are written first, so the count read back includes them.
  XB_DB_RETURN_IF_ERROR(WriteDeferred());
  uint32_t count = 0;
  int64_t size = 0;
  XB_DB_RETURN_IF_ERROR(ReadHeaderCount(count, size));
  // Cached records are dropped only when another handle changed the count.
  if (count != record_count_) DropCache();
  record_count_ = count;
  count_on_disk_ = count;
  return Status::Ok();
}

std::string DbfTable::HeaderHead(Date& today) const {
  const os::WallTime now = os::CurrentClock().Now();
  today = Date::FromYmd(now.year, now.month, now.day);
  std::string h(8, '\0');
  h[0] = static_cast<char>(version_);
  // For 2024 a VFP table writes 24 and any other 124; Load reads both back as 2024.
  h[1] = static_cast<char>(IsVfp() ? now.year % 100 : now.year - 1900);
  h[2] = static_cast<char>(now.month);
  h[3] = static_cast<char>(now.day);
  os::EncodeFixed32(h.data() + 4, record_count_);
  return h;
}

Status DbfTable::WriteHeader() {
  Date today;
  const std::string h = HeaderHead(today);
  // Only an exclusive handle writes all eight bytes; count_on_disk_ follows only then.
  if (options_.exclusive) {
    io_->WaitForCommit();  // an older count queued by FlushBehind never lands over this one
    XB_DB_RETURN_IF_ERROR(io_->WriteAt(0, h.data(), 8));
    count_on_disk_ = record_count_;
  } else {
    // In shared use the count belongs to whoever holds the append lock [T4]; only the date here.
    XB_DB_RETURN_IF_ERROR(io_->WriteAt(1, h.data() + 1, 3));
  }
  last_update_ = today;
  header_dirty_ = false;
  return Status::Ok();
}

Status DbfTable::SetProductionIndex(bool on) {
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  if (options_.read_only) return Status::Make(StatusCode::kReadOnly, path_, "the table is read-only");
  // Only the production-index bit changes; when it already has the asked value nothing is written.
  uint8_t flags = on ? (flags_ | kFlagProductionIndex) : (flags_ & ~kFlagProductionIndex);
  if (flags == flags_) return Status::Ok();
  char b = static_cast<char>(flags);
  XB_DB_RETURN_IF_ERROR(io_->WriteAt(28, &b, 1));
  flags_ = flags;
  // raw_header_ is updated too, so a same-structure Rewrite copies the current flag into the new
  // table.
  raw_header_[28] = b;
  return Status::Ok();
}

bool DbfTable::RaisesCount() const {
  // A lowered or unchanged count needs no sync before the header; nor does a shared handle, which
  // never writes the count.
  return header_dirty_ && !options_.read_only && options_.exclusive && ordered_count_ &&
         record_count_ > count_on_disk_;
}

Status DbfTable::WriteBack() {
  XB_DB_RETURN_IF_ERROR(WriteDeferred());
  if (!header_dirty_ || options_.read_only) return Status::Ok();
  // [T2] the records a raised count makes reachable reach the disk before the count can.
  if (RaisesCount()) XB_DB_RETURN_IF_ERROR(FlushCountedRecords());
  return WriteHeader();
}

Status DbfTable::FlushCountedRecords() {
  // The memos first: no record reaches the disk before the memos it points to.
  if (memo_) XB_DB_RETURN_IF_ERROR(memo_->Sync());
  return io_->Sync();
}

Status DbfTable::Flush() {
  // A closed table flushes as a no-op.
  if (!io_) return Status::Ok();
  XB_DB_RETURN_IF_ERROR(WriteBack());
  if (options_.read_only) return Status::Ok();
  // After the header, the memo file and the table are synced again so the header itself reaches
  // the disk.
  return FlushCountedRecords();
}

Status DbfTable::FlushBehind() {
  if (!io_) return Status::Ok();
  XB_DB_RETURN_IF_ERROR(WriteDeferred());
  if (RaisesCount()) {
    // [T2] one commit, queued: the memo file's flush, the table's, then the header and its flush.
    Date today;
    std::string head = HeaderHead(today);
    XB_DB_RETURN_IF_ERROR(io_->CommitBehind(memo_ ? &memo_->io() : nullptr, 0, std::move(head)));
    // count_on_disk_ moves at queue time; WriteHeader waits for this commit before writing a later
    // count.
    count_on_disk_ = record_count_;
    last_update_ = today;
    header_dirty_ = false;
    return Status::Ok();
  }
  XB_DB_RETURN_IF_ERROR(WriteBack());
  if (options_.read_only) return Status::Ok();
  if (memo_) {
    XB_DB_RETURN_IF_ERROR(memo_->SyncBehind());
    // The memo file's queued flush is ordered before the table's, as in FlushCountedRecords.
    os::OrderFlushes(memo_->path(), path_);
  }
  return io_->SyncBehind();
}

Status DbfTable::Close() { return CloseWith(Flush()); }

Status DbfTable::CloseBehind() {
  if (!io_) return Status::Ok();
  return CloseWith(FlushBehind());
}

// The status comes from a flush already run; the handles are released whether or not it succeeded,
// and it is returned unchanged.
Status DbfTable::CloseWith(Status st) {
  if (!io_) return Status::Ok();
  UnlockAll();
  if (append_locked_) UnlockAppend();
  memo_.reset();
  io_.reset();
  deferred_records_ = 0;  // lost with the handle when Flush could not write them (st says so)
  DropCache();
  return st;
}

}  // namespace xb::db
