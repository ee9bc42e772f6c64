/*
 * Reads and writes memo values in an FPT memo file or a dBase III (DBT) one, through DbfIo. Open
 * and Create set next_free_ and block_size_ from the header. ReadTyped and ReadDbt follow a block
 * number, checking it against the file's size. Write stores a value in its old blocks when it
 * fits, else after the end of the file under the allocation lock, data before the header's
 * next-free. new_blocks_ marks appended blocks not yet flushed; Sync and FlushNewBlocks clear it,
 * so the table can flush memos before it counts records that point to them.
 */
#include "platform/db/fpt_file.h"

#include <algorithm>

#include "platform/db/dbf_io.h"
#include "platform/os/coding.h"
#include "platform/os/debug_check.h"

namespace xb::db {

namespace {

// The first block wholly past the header: the header size rounded up to whole blocks.
uint32_t FirstDataBlock(uint32_t block_size) {
  return (kFptHeaderSize + block_size - 1) / block_size;
}

// Blocks a memo of `length` bytes takes: the FPT block header or the DBT end mark beside it.
uint64_t BlocksFor(uint64_t length, uint32_t block_size, MemoFormat format = MemoFormat::kFpt) {
  // An FPT memo carries an 8-byte block header (type, length); a DBT memo ends with two 0x1A
  // bytes. Example: 100 bytes in 64-byte FPT blocks take (100 + 8 + 63) / 64 = 2 blocks.
  const uint64_t extra = format == MemoFormat::kDbt ? 2 : 8;
  return (length + extra + block_size - 1) / block_size;
}

}  // namespace

FptFile::FptFile(std::string path, std::unique_ptr<DbfIo> io, bool exclusive, bool read_only,
                 MemoFormat format)
    : path_(std::move(path)),
      io_(std::move(io)),
      exclusive_(exclusive),
      read_only_(read_only),
      format_(format) {}

FptFile::~FptFile() = default;

Result<std::unique_ptr<FptFile>> FptFile::Open(const std::string& path, bool exclusive,
                                               bool read_only, MemoFormat format) {
  // A read-only open asks for no write access; `exclusive` is passed on to DbfIo's sharing.
  auto io = DbfIo::Open(path, !read_only, exclusive);
  if (!io.ok()) return io.status();
  std::unique_ptr<FptFile> f(
      new FptFile(path, std::move(io).value(), exclusive, read_only, format));
  XB_DB_RETURN_IF_ERROR(f->ReadHeader());
  return f;
}

Result<std::unique_ptr<FptFile>> FptFile::Create(const std::string& path, uint32_t block_size,
                                                 MemoFormat format) {
  // DBT blocks are always the header's size, whatever was asked, so the range check below checks
  // that size.
  if (format == MemoFormat::kDbt) block_size = kFptHeaderSize;
  // The FPT header keeps the block size in 16 bits (bytes 6-7), so larger sizes cannot be stored.
  if (block_size == 0 || block_size > 0xFFFF) {
    return Status::Make(StatusCode::kInvalid, path,
                        "memo block size " + std::to_string(block_size) + " is not 1..65535");
  }
  auto io = DbfIo::Create(path);
  if (!io.ok()) return io.status();
  // A new memo file is always exclusive and writable.
  std::unique_ptr<FptFile> f(new FptFile(path, std::move(io).value(), true, false, format));
  std::string header(kFptHeaderSize, '\0');
  f->block_size_ = block_size;
  f->next_free_ = FirstDataBlock(block_size);
  // DBT keeps next-free in the fixed 32-bit encoding; FPT keeps it big-endian at 0 and the block
  // size big-endian at 6, leaving bytes 4-5 zero.
  if (format == MemoFormat::kDbt) {
    os::EncodeFixed32(header.data(), f->next_free_);
    header[16] = 0x03;  // dBase III
  } else {
    os::EncodeBigEndian32(header.data(), f->next_free_);
    os::EncodeBigEndian16(header.data() + 6, static_cast<uint16_t>(block_size));
  }
  XB_DB_RETURN_IF_ERROR(f->io_->WriteAt(0, header.data(), header.size()));
  return f;
}

Status FptFile::ReadHeader() {
  char h[8];
  size_t got = 0;
  XB_DB_RETURN_IF_ERROR(io_->ReadAt(0, h, sizeof h, got));
  // Only the first 8 bytes are needed: next-free, then (FPT) the block size.
  if (got < sizeof h) return Status::Corrupt(path_, "the memo file's header is cut short", 0);
  if (format_ == MemoFormat::kDbt) {
    next_free_ = os::DecodeFixed32(h);
    block_size_ = kFptHeaderSize;
    return Status::Ok();
  }
  next_free_ = os::DecodeBigEndian32(h);
  // Bytes 4-5 are zero in a sound file; some writers fill them, so only 6-7 are the size.
  block_size_ = os::DecodeBigEndian16(h + 6);
  // Block size 0 is refused because every offset is multiplied by it and BlocksFor divides by it.
  if (block_size_ == 0) return Status::Corrupt(path_, "the memo file declares block size 0", 6);
  return Status::Ok();
}

Result<int64_t> FptFile::Size() { return io_->Size(); }

Result<std::string> FptFile::Read(uint32_t block) {
  std::string data;
  MemoType type;
  XB_DB_RETURN_IF_ERROR(ReadTyped(block, data, type));
  return data;
}

Status FptFile::ReadTyped(uint32_t block, std::string& data, MemoType& type) {
  data.clear();
  type = MemoType::kText;
  // Pointer 0 means no memo: empty text.
  if (block == 0) return Status::Ok();
  if (format_ == MemoFormat::kDbt) return ReadDbt(block, data);
  // [F1] the block and its whole length must lie inside the file, past the header.
  const int64_t offset = int64_t{block} * block_size_;
  if (offset < kFptHeaderSize) {
    return Status::Corrupt(path_, "memo block " + std::to_string(block) +
                                      " lies inside the memo file's header", offset);
  }
  auto size = io_->Size();
  if (!size.ok()) return size.status();
  // The 8-byte block header must lie inside the file before its length is believed.
  if (offset + 8 > *size) {
    return Status::Corrupt(path_, "memo block " + std::to_string(block) +
                                      " lies past the end of the memo file", offset);
  }
  char h[8];
  size_t got = 0;
  XB_DB_RETURN_IF_ERROR(io_->ReadAt(offset, h, sizeof h, got));
  if (got < sizeof h) {
    return Status::Corrupt(path_, "memo block " + std::to_string(block) + " is cut short", offset);
  }
  const uint32_t length = os::DecodeBigEndian32(h + 4);
  // The declared length is checked against the file's size before `data` is sized, so a damaged
  // length fails here instead of asking for memory.
  if (offset + 8 + int64_t{length} > *size) {
    return Status::Corrupt(path_, "memo at block " + std::to_string(block) + " declares " +
                                      std::to_string(length) +
                                      " bytes, past the end of the memo file", offset + 4);
  }
  type = static_cast<MemoType>(os::DecodeBigEndian32(h));
  data.resize(length);
  XB_DB_RETURN_IF_ERROR(io_->ReadAt(offset + 8, data.data(), length, got));
  if (got < length) {
    return Status::Corrupt(path_, "memo at block " + std::to_string(block) + " is cut short",
                           offset + 8);
  }
  return Status::Ok();
}

// A dBase III memo runs from its block to the first 0x1A (the end of the file also ends it).
Status FptFile::ReadDbt(uint32_t block, std::string& data) {
  const int64_t offset = int64_t{block} * block_size_;
  auto size = io_->Size();
  if (!size.ok()) return size.status();
  if (offset >= *size) {
    return Status::Corrupt(path_, "memo block " + std::to_string(block) +
                                      " lies past the end of the memo file", offset);
  }
  char buf[4096];
  // Read in 4 KB pieces until the first 0x1A; without one the memo runs to the end of the file.
  for (int64_t at = offset; at < *size;) {
    size_t got = 0;
    XB_DB_RETURN_IF_ERROR(io_->ReadAt(at, buf, sizeof buf, got));
    // A read giving nothing ends the loop even if the file shrank after Size().
    if (got == 0) break;
    for (size_t i = 0; i < got; ++i) {
      if (buf[i] == 0x1A) {
        data.append(buf, i);
        return Status::Ok();
      }
    }
    data.append(buf, got);
    at += static_cast<int64_t>(got);
  }
  return Status::Ok();
}

// Only the 4-byte next-free is rewritten; the block size stays as it is.
Status FptFile::WriteHeaderNextFree(uint32_t next_free) {
  char nf[4];
  if (format_ == MemoFormat::kDbt) {
    os::EncodeFixed32(nf, next_free);
  } else {
    os::EncodeBigEndian32(nf, next_free);
  }
  return io_->WriteAt(0, nf, sizeof nf);
}

Status FptFile::LockAlloc() {
  // An exclusive handle is the only allocator and takes no lock; a shared one takes one byte at
  // kFptLockOffset without waiting.
  if (exclusive_) return Status::Ok();
  if (!io_->TryLock(kFptLockOffset, 1, true)) {
    return Status::Make(StatusCode::kLockFailed, path_, "the memo file is locked by another user");
  }
  return Status::Ok();
}

void FptFile::UnlockAlloc() {
  if (!exclusive_) io_->Unlock(kFptLockOffset, 1);
}

Result<uint32_t> FptFile::Write(std::string_view data, uint32_t old_block, MemoType type) {
  if (read_only_) return Status::Make(StatusCode::kReadOnly, path_, "the memo file is read-only");
  if (data.empty()) return uint32_t{0};  // [F5]
  if (data.size() > 0x7FFFFFF0u) {
    return Status::Make(StatusCode::kDataWidth, path_, "memo too long");
  }
  const bool dbt = format_ == MemoFormat::kDbt;
  if (dbt && data.find('\x1A') != std::string_view::npos) {
    return Status::Make(StatusCode::kDataType, path_, "a dBase III memo cannot hold byte 0x1A");
  }
  const uint64_t need = BlocksFor(data.size(), block_size_, format_);
  // The buffer is whole zeroed blocks, so an appended memo's last block ends in zeros.
  std::string buf(need * block_size_, '\0');
  // `used` counts only the bytes that carry the memo: header and text for FPT, text and end marks
  // for DBT.
  size_t used = data.size() + 8;
  if (dbt) {
    std::copy(data.begin(), data.end(), buf.begin());
    buf[data.size()] = buf[data.size() + 1] = 0x1A;
    used = data.size() + 2;
  } else {
    os::EncodeBigEndian32(buf.data(), static_cast<uint32_t>(type));
    os::EncodeBigEndian32(buf.data() + 4, static_cast<uint32_t>(data.size()));
    std::copy(data.begin(), data.end(), buf.begin() + 8);
  }

  if (old_block != 0) {
    // [F3] in place when the new text fits the blocks the old one had.
    std::string old;
    MemoType old_type;
    // The old value is read to learn how many blocks it had. Example: old 100 bytes = 2 blocks of
    // 64; new 110 bytes = 2 blocks, kept in place; new 130 bytes = 3 blocks, appended.
    Status st = ReadTyped(old_block, old, old_type);
    if (st.ok() && BlocksFor(old.size(), block_size_, format_) >= need) {
      // Only the bytes that carry the memo are written; the rest of its blocks keep their bytes.
      XB_DB_RETURN_IF_ERROR(io_->WriteAt(int64_t{old_block} * block_size_, buf.data(), used));
      return old_block;
    }
    // A damaged old pointer is not reused: the memo goes to fresh blocks.
  }

  XB_DB_RETURN_IF_ERROR(LockAlloc());  // [F4]
  struct Unlocker {
    FptFile* f;
    ~Unlocker() { f->UnlockAlloc(); }
  } unlocker{this};
  // In shared use another handle may have moved next-free, so it is read again under the lock.
  if (!exclusive_) XB_DB_RETURN_IF_ERROR(ReadHeader());
  auto size = io_->Size();
  if (!size.ok()) return size.status();
  // Never allocate below the end of the file or inside the header, even when a damaged header
  // says so: existing memos are never overwritten by a new one.
  uint64_t block = std::max<uint64_t>(next_free_, FirstDataBlock(block_size_));
  block = std::max<uint64_t>(block, (static_cast<uint64_t>(*size) + block_size_ - 1) / block_size_);
  // Byte offsets must stay under 2 GB and block numbers within 32 bits.
  if ((block + need) * block_size_ > 0x7FFFFFFFu || block + need > 0xFFFFFFFFu) {
    return Status::Make(StatusCode::kIoError, path_, "the memo file is full (2 GB)");
  }
  // [F2] data first, then the header's next-free.
  new_blocks_ = true;  // [F6]
  XB_DB_RETURN_IF_ERROR(io_->WriteAt(static_cast<int64_t>(block * block_size_), buf.data(),
                                     buf.size()));
  XB_DB_RETURN_IF_ERROR(WriteHeaderNextFree(static_cast<uint32_t>(block + need)));
  // next_free_ changes only after the header write succeeded.
  next_free_ = static_cast<uint32_t>(block + need);
  return static_cast<uint32_t>(block);
}

Status FptFile::Sync() {
  XB_DB_RETURN_IF_ERROR(io_->Sync());
  // After a completed flush no appended block is unflushed.
  new_blocks_ = false;
  return Status::Ok();
}

Status FptFile::FlushNewBlocks() {
  if (!new_blocks_) return Status::Ok();
  // A flush already queued, or a commit (DbfIo::CommitBehind), must be done, not just asked.
  XB_DB_RETURN_IF_ERROR(io_->SyncNow());
  new_blocks_ = false;
  return Status::Ok();
}

// A queued flush does not clear new_blocks_, so a later FlushNewBlocks still waits for a real
// flush.
Status FptFile::SyncBehind() { return io_->SyncBehind(); }

Status FptFile::ReplaceWith(const std::string& new_path) {
  XB_DCHECK(exclusive_);
  XB_DB_RETURN_IF_ERROR(io_->ReplaceWith(new_path));
  // The new file may hold a different next-free and block size, so the header is read again.
  return ReadHeader();
}

}  // namespace xb::db
