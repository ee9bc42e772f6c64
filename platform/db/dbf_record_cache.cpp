#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "platform/db/dbf_internal.h"
#include "platform/db/dbf_io.h"
#include "platform/db/dbf_table.h"
#include "platform/os/coding.h"
#include "platform/os/debug_check.h"
#include "platform/os/io_counts.h"

namespace xb::db {

using namespace dbf_internal;

uint64_t dbf_internal::g_write_generation = 0;

// ---------------------------------------------------------------------------------------------
// Records

std::string DbfTable::BlankRecord() const {
  std::string r(record_length_, ' ');
  for (const auto& f : fields_) {
    bool zero = f.type == 'I' || f.type == 'B' || f.type == 'Y' || f.type == 'T' ||
                f.type == 'V' || f.type == 'Q' || (f.IsMemo() && f.width == 4);
    if (zero) std::fill_n(r.begin() + f.offset, f.width, '\0');
  }
  if (null_flags_offset_ >= 0) std::fill_n(r.begin() + null_flags_offset_, null_flags_width_, '\0');
  return r;
}

void DbfTable::DropCache() {
  XB_DCHECK(deferred_records_ == 0);
  for (auto& [number, block] : cache_) arena_.Give(block.bytes);
  cache_.clear();
  last_block_ = nullptr;
}

// Writes every deferred record, block by block in file order, each block's changed stretch with
// one write.
Status DbfTable::WriteDeferred() {
  if (deferred_records_ == 0) return Status::Ok();
  std::vector<CachedBlock*> changed;
  for (auto& [number, block] : cache_) {
    if (block.changed_end > block.changed_first) changed.push_back(&block);
  }
  std::sort(changed.begin(), changed.end(), [](const CachedBlock* a, const CachedBlock* b) { return a->first < b->first; });
  for (CachedBlock* block : changed) XB_DB_RETURN_IF_ERROR(WriteDeferred(*block));
  deferred_records_ = 0;
  return Status::Ok();
}

Status DbfTable::FlushMemosBeforeRewrite(uint32_t first) {
  // Records past the count on the disk are reached only through a commit, which flushes the memo
  // file first [T2].
  if (!memo_ || first > count_on_disk_) return Status::Ok();
  return memo_->FlushNewBlocks();
}

Status DbfTable::WriteDeferred(CachedBlock& block) {
  if (block.changed_end <= block.changed_first) return Status::Ok();
  const uint32_t first = block.first + block.changed_first;
  XB_DB_RETURN_IF_ERROR(FlushMemosBeforeRewrite(first));
  const int64_t offset = header_length_ + int64_t{first - 1} * record_length_;
  Status st = io_->WriteAt(offset, block.bytes + size_t{block.changed_first} * record_length_,
                           size_t{block.changed_end - block.changed_first} * record_length_);  // [T3]
  if (!st.ok()) return st.WithRecord(first);
  block.changed_first = block.changed_end = 0;
  return Status::Ok();
}

char* DbfTable::BlockArena::Take(std::size_t bytes) {
  constexpr std::size_t kAlign = 64;
  constexpr std::size_t kHugeChunk = std::size_t{2} << 20;
  bytes = (bytes + kAlign - 1) / kAlign * kAlign;
  if (bytes != slot_bytes_) {  // another record length: start over
    chunks_.clear();
    free_.clear();
    slot_bytes_ = bytes;
    left_ = 0;
    next_chunk_ = 0;
  }
  if (!free_.empty()) {
    char* slot = free_.back();
    free_.pop_back();
    return slot;
  }
  if (left_ < bytes) {
    next_chunk_ = next_chunk_ == 0 ? 4 * bytes : std::min(2 * next_chunk_, std::max(kHugeChunk, bytes));
    const std::size_t align = next_chunk_ >= kHugeChunk ? kHugeChunk : kAlign;
    const std::size_t size = (next_chunk_ + align - 1) / align * align;
    char* chunk = static_cast<char*>(std::aligned_alloc(align, size));
    if (chunk == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (align == kHugeChunk) (void)madvise(chunk, size, MADV_HUGEPAGE);
#endif
    chunks_.emplace_back(chunk);
    next_ = chunk;
    left_ = size;
  }
  char* slot = next_;
  next_ += bytes;
  left_ -= bytes;
  return slot;
}

uint32_t DbfTable::RecordsPerBlock() const {
  return std::max<uint32_t>(1, static_cast<uint32_t>(kBlockBytes / std::max<uint32_t>(1, record_length_)));
}

DbfTable::CachedBlock* DbfTable::FindBlock(uint32_t recno) {
  const uint32_t number = (recno - 1) / RecordsPerBlock();
  if (last_block_ != nullptr && last_block_number_ == number) return last_block_;
  auto it = cache_.find(number);
  if (it == cache_.end()) return nullptr;
  last_block_ = &it->second;
  last_block_number_ = number;
  return last_block_;
}

// The cached block holding `recno`, read when it is not there (or ends before it).
Result<DbfTable::CachedBlock*> DbfTable::BlockFor(uint32_t recno) {
  CachedBlock* block = FindBlock(recno);
  if (block == nullptr || recno < block->first || recno >= block->first + block->count) {
    auto filled = FillCache(recno);
    if (!filled.ok()) return filled.status();
    block = filled.value();
  }
  block->used = ++cache_clock_;
  return block;
}

// Reads the block holding `recno` (every record of it the table has) into the cache, making room
// by dropping the block used longest ago. In shared use the cache holds a few blocks, and a walk
// in key order meets another block at nearly every record: a block not in the cache is read only
// for the stretch of about kStretchBytes around `recno`; met again (a walk in record order), it
// is read whole.
Result<DbfTable::CachedBlock*> DbfTable::FillCache(uint32_t recno) {
  const uint32_t per_block = RecordsPerBlock();
  const uint32_t number = (recno - 1) / per_block;
  const size_t max_blocks = options_.exclusive ? kExclusiveCacheBytes / kBlockBytes : kSharedCacheBlocks;
  const bool cached = cache_.count(number) != 0;
  uint32_t first = number * per_block + 1;
  uint32_t wanted = per_block;
  const auto per_stretch = std::max<uint32_t>(1, static_cast<uint32_t>(kStretchBytes / record_length_));
  if (!options_.exclusive && !cached && per_stretch < per_block) {
    first += (recno - first) / per_stretch * per_stretch;
    wanted = per_stretch;
  }
  if (!cached && cache_.size() >= max_blocks) {
    auto oldest = std::min_element(cache_.begin(), cache_.end(),
                                   [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    XB_DB_RETURN_IF_ERROR(WriteDeferred(oldest->second));
    arena_.Give(oldest->second.bytes);
    cache_.erase(oldest);
  }
  last_block_ = nullptr;
  CachedBlock& block = cache_[number];
  XB_DB_RETURN_IF_ERROR(WriteDeferred(block));  // a block read again keeps its changes
  block.first = first;
  block.count = 0;
  const uint32_t n = std::min(wanted, record_count_ - block.first + 1);
  if (block.bytes == nullptr) block.bytes = arena_.Take(size_t{per_block} * record_length_);
  const int64_t offset = header_length_ + int64_t{block.first - 1} * record_length_;
  size_t got = 0;
  Status st = io_->ReadAt(offset, block.bytes, size_t{n} * record_length_, got);
  if (st.ok() && got < size_t{recno - block.first + 1} * record_length_) {
    // The file shrank under us (cut by something outside the engine).
    st = Status::Corrupt(path_, "record " + std::to_string(recno) + " lies past the end of the file",
                         header_length_ + int64_t{recno - 1} * record_length_, recno);
  }
  if (!st.ok()) {
    arena_.Give(block.bytes);
    cache_.erase(number);
    return st;
  }
  block.count = static_cast<uint32_t>(got / record_length_);
  cache_generation_ = g_write_generation;
  return &block;
}

Status DbfTable::CheckOpen() const {
  if (io_) return Status::Ok();
  return Status::Make(StatusCode::kIoError, path_, "the table was closed by a failed rewrite");
}

Status DbfTable::ReadRecord(uint32_t recno, std::string& out, bool fresh) {
  if (!io_) return CheckOpen();
  if (recno < 1 || recno > record_count_) {
    return Status::Make(StatusCode::kInvalid, path_,
                        "record " + std::to_string(recno) + " does not exist")
        .WithRecord(recno);
  }
  // [T6]
  if (!options_.exclusive && (fresh || cache_generation_ != g_write_generation)) DropCache();
  auto block = BlockFor(recno);
  if (!block.ok()) return block.status();
  os::CountIo(os::ProcessIoCounts().records_read);
  out.assign(block.value()->bytes + size_t{recno - block.value()->first} * record_length_, record_length_);
  return Status::Ok();
}

Status DbfTable::ReadRecords(uint32_t first, uint32_t count, std::string& out) {
  if (!io_) return CheckOpen();
  if (count == 0) {
    out.clear();
    return Status::Ok();
  }
  if (first < 1 || first > record_count_ || count > record_count_ - first + 1) {
    return Status::Make(StatusCode::kInvalid, path_, "records " + std::to_string(first) + " to " +
                                                         std::to_string(uint64_t{first} + count - 1) + " do not exist");
  }
  XB_DB_RETURN_IF_ERROR(WriteDeferred());
  const std::size_t bytes = std::size_t{count} * record_length_;
  out.resize(bytes);  // a buffer reused between calls keeps its memory
  size_t got = 0;
  XB_DB_RETURN_IF_ERROR(io_->ReadAt(header_length_ + int64_t{first - 1} * record_length_, out.data(), bytes, got));
  if (got < bytes) {
    return Status::Corrupt(path_, "the file ends inside record " + std::to_string(first + got / record_length_),
                           header_length_ + int64_t{first - 1} * record_length_ + static_cast<int64_t>(got),
                           first + got / record_length_);
  }
  os::ProcessIoCounts().records_read.fetch_add(count, std::memory_order_relaxed);
  return Status::Ok();
}

Status DbfTable::WriteRecord(uint32_t recno, std::string_view record) {
  XB_DCHECK(record.size() == record_length_);
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  if (options_.read_only) return Status::Make(StatusCode::kReadOnly, path_, "the table is read-only");
  if (recno < 1 || recno > record_count_) {
    return Status::Make(StatusCode::kInvalid, path_,
                        "record " + std::to_string(recno) + " does not exist")
        .WithRecord(recno);
  }
  if (options_.exclusive) {
    Status st = DeferWrite(recno, record);
    // Kept back or written, the record now reads with its new bytes [T10].
    if (st.ok()) {
      NoteWritten(recno, record);
    } else {
      deleted_known_ = false;
    }
    return st;
  }
  XB_DCHECK(file_locked_ || HoldsRecordLock(recno));  // [T7] shared: the caller holds a lock
  if (Status flushed = FlushMemosBeforeRewrite(recno); !flushed.ok()) return flushed.WithRecord(recno);
  const int64_t offset = header_length_ + int64_t{recno - 1} * record_length_;
  Status st = io_->WriteAt(offset, record.data(), record.size());  // [T3]
  if (!st.ok()) {
    DropCache();
    deleted_known_ = false;  // [T10]
    return st.WithRecord(recno);
  }
  NoteWritten(recno, record);
  if (CachedBlock* block = FindBlock(recno);
      block != nullptr && recno >= block->first && recno < block->first + block->count) {
    std::memcpy(block->bytes + size_t{recno - block->first} * record_length_, record.data(),
                record_length_);
  }
  if (!options_.exclusive) cache_generation_ = ++g_write_generation;
  header_dirty_ = true;
  return Status::Ok();
}

// In exclusive use nobody else reads the file: a changed record waits in its cache block and the
// block's changed stretch is written when the block leaves the cache, when the changes waiting
// pass kDeferredBytes, or by Flush (COMMIT, close, every rewrite).
Status DbfTable::DeferWrite(uint32_t recno, std::string_view record) {
  auto found = BlockFor(recno);
  if (!found.ok()) return found.status();
  CachedBlock* block = found.value();
  const uint32_t at = recno - block->first;
  std::memcpy(block->bytes + size_t{at} * record_length_, record.data(), record_length_);
  if (block->changed_end <= block->changed_first) {
    block->changed_first = at;
    block->changed_end = at + 1;
  } else {
    block->changed_first = std::min(block->changed_first, at);
    block->changed_end = std::max(block->changed_end, at + 1);
  }
  header_dirty_ = true;
  if (++deferred_records_ * record_length_ >= kDeferredBytes) return WriteDeferred();
  return Status::Ok();
}

Result<uint32_t> DbfTable::AppendRecord(std::string_view record) {
  XB_DCHECK(record.size() == record_length_);
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  if (options_.read_only) return Status::Make(StatusCode::kReadOnly, path_, "the table is read-only");
  // [T4] the append lock, unless this handle already holds it or the file lock.
  const bool take_lock = !options_.exclusive && !file_locked_ && !append_locked_;
  if (take_lock && !io_->TryLock(kLockHeaderOffset, 1, true)) {
    return Status::Make(StatusCode::kLockFailed, path_, "the table is locked for appending");
  }
  struct Release {
    DbfIo* io;
    bool on;
    ~Release() {
      if (on) io->Unlock(kLockHeaderOffset, 1);
    }
  } release{io_.get(), take_lock};
  if (!options_.exclusive) XB_DB_RETURN_IF_ERROR(RefreshRecordCount());
  if (record_count_ >= kMaxRecords) {
    return Status::Make(StatusCode::kIoError, path_, "the table is full");
  }
  const uint32_t recno = record_count_ + 1;
  const int64_t offset = header_length_ + int64_t{recno - 1} * record_length_;
  std::string buf;
  buf.reserve(record.size() + 1);
  buf.append(record);
  buf.push_back(kEof);
  Status st = io_->WriteAt(offset, buf.data(), buf.size());
  if (!st.ok()) {
    deleted_known_ = false;  // [T10]
    return st.WithRecord(recno);
  }
  record_count_ = recno;
  if (options_.exclusive) {
    header_dirty_ = true;  // written by Flush/Close; the file already holds the record
  } else {
    // [T2] the record (and the memos it points to) on the disk before the count that counts it.
    char c[4];
    os::EncodeFixed32(c, recno);
    st = FlushCountedRecords();
    if (st.ok()) st = io_->WriteAt(4, c, 4);
    if (st.ok()) count_on_disk_ = recno;
    if (!st.ok()) {
      record_count_ = recno - 1;  // the record is not committed until the count says so [T2]
      deleted_known_ = false;     // [T10]
      return st.WithRecord(recno);
    }
    header_dirty_ = true;
  }
  // The block that ends where the new record goes takes it too.
  if (CachedBlock* block = FindBlock(recno);
      block != nullptr && block->first + block->count == recno) {
    std::memcpy(block->bytes + size_t{block->count} * record_length_, record.data(),
                record_length_);
    ++block->count;
  }
  if (!options_.exclusive) cache_generation_ = ++g_write_generation;
  NoteWritten(recno, record);
  return recno;
}

Status DbfTable::AppendMany(std::string_view records) {
  XB_DCHECK(options_.exclusive && records.size() % record_length_ == 0);
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  XB_DB_RETURN_IF_ERROR(WriteDeferred());
  if (options_.read_only) return Status::Make(StatusCode::kReadOnly, path_, "the table is read-only");
  if (records.empty()) return Status::Ok();
  const uint64_t n = records.size() / record_length_;
  if (record_count_ + n > kMaxRecords) return Status::Make(StatusCode::kIoError, path_, "the table is full");
  std::string buf;
  buf.reserve(records.size() + 1);
  buf.append(records);
  buf.push_back(kEof);
  const int64_t offset = header_length_ + int64_t{record_count_} * record_length_;
  if (Status st = io_->WriteAt(offset, buf.data(), buf.size()); !st.ok()) {
    deleted_known_ = false;  // [T10]
    return st;
  }
  const uint32_t first = record_count_ + 1;
  record_count_ += static_cast<uint32_t>(n);
  header_dirty_ = true;
  DropCache();
  NoteWritten(first, records);
  return Status::Ok();
}

Status DbfTable::WriteRecords(uint32_t first, std::string_view records) {
  XB_DCHECK(options_.exclusive && records.size() % record_length_ == 0);
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  if (options_.read_only) return Status::Make(StatusCode::kReadOnly, path_, "the table is read-only");
  const uint64_t n = records.size() / record_length_;
  if (first < 1 || first + n - 1 > record_count_) {
    return Status::Make(StatusCode::kInvalid, path_, "records " + std::to_string(first) + " to " +
                                                         std::to_string(first + n - 1) + " do not exist");
  }
  XB_DB_RETURN_IF_ERROR(WriteDeferred());
  DropCache();
  if (Status flushed = FlushMemosBeforeRewrite(first); !flushed.ok()) return flushed.WithRecord(first);
  const int64_t offset = header_length_ + int64_t{first - 1} * record_length_;
  Status st = io_->WriteAt(offset, records.data(), records.size());  // [T3]
  if (!st.ok()) {
    deleted_known_ = false;  // [T10]
    return st.WithRecord(first);
  }
  header_dirty_ = true;
  NoteWritten(first, records);
  return Status::Ok();
}

// [T10] `records` (whole records from `first` on) are stored: the set follows their flags.
void DbfTable::NoteWritten(uint32_t first, std::string_view records) {
  if (!deleted_known_) return;
  // Records appended by others in between (shared use) are not known here.
  if (first > deleted_.limit() + 1) {
    deleted_known_ = false;
    return;
  }
  const auto n = static_cast<uint32_t>(records.size() / record_length_);
  if (first + n - 1 > deleted_.limit()) deleted_.Resize(first + n - 1);
  for (uint32_t i = 0; i < n; ++i) {
    deleted_.Set(first + i, IsDeleted(records.substr(size_t{i} * record_length_, record_length_)));
  }
}

Result<const RecordSet*> DbfTable::DeletedRecords(std::optional<uint64_t> witness) {
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  if (!options_.exclusive) {
    // Another handle may delete or recall a record: only a witness of its changes tells.
    if (!witness) return static_cast<const RecordSet*>(nullptr);
    XB_DB_RETURN_IF_ERROR(RefreshRecordCount());
    if (deleted_witness_ != *witness) deleted_known_ = false;
  }
  if (deleted_known_ && deleted_.limit() == record_count_) return &deleted_;
  RecordSet set;
  set.Resize(record_count_);
  const uint32_t per_read = std::max<uint32_t>(1, static_cast<uint32_t>(kBulkBytes / record_length_));
  std::string block;
  for (uint32_t first = 1; first <= record_count_; first += per_read) {
    const uint32_t n = std::min(per_read, record_count_ - first + 1);
    XB_DB_RETURN_IF_ERROR(ReadRecords(first, n, block));
    for (uint32_t i = 0; i < n; ++i) {
      if (block[size_t{i} * record_length_] == '*') set.Set(first + i, true);
    }
  }
  deleted_ = std::move(set);
  deleted_known_ = true;
  deleted_witness_ = witness.value_or(0);
  return &deleted_;
}

}  // namespace xb::db
