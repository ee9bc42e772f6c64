// FptFile: the memo file beside a table: NAME.fpt, or NAME.dbt for dBase III tables (0x83).
// FPT layout, in short (the folder's README.md has the full description):
//   bytes 0-3   next free block (uint32 big-endian): where the next new memo goes
//   bytes 6-7   block size (uint16 big-endian); bytes 4-5 are zero
//   bytes 8-511 unused (another writer may keep its own data there; we keep it untouched)
//   block b     starts at b * block_size: type (uint32 BE, 1 = text), length (uint32 BE), data
// A memo takes ceil((length + 8) / block_size) consecutive blocks. Blocks inside the 512-byte
// header are never used.
// DBT layout (dBase III): bytes 0-3 next free block (uint32 little-endian), blocks of 512 bytes,
// block 0 the header; a memo is its bytes ended by 0x1A 0x1A, so it cannot hold a 0x1A byte.
//
// Invariants (cited in fpt_file.cpp as [Fn]):
//  [F1] Every read checks that the block lies past the header and that block + 8 + length lies
//       inside the file; anything else is reported as damage naming the block, never trusted.
//  [F2] A new memo is written at next-free first, then the header's next-free is advanced: a crash
//       in between leaves dead space, never two memos sharing blocks.
//  [F3] A changed memo that still fits in the blocks it had is rewritten in place; otherwise it
//       is appended ([F2]) and its old blocks become dead space until the table is packed.
//  [F4] In shared use, allocation (reading and advancing next-free) happens under the memo lock:
//       one byte at offset 0x40000000 of the memo file, taken exclusively.
//  [F5] An empty memo is stored as block 0 (no memo); nothing is allocated for it.
//  [F6] A memo written to new blocks ([F2], [F3]) reaches the disk before any record that points
//       to it can: the table flushes them (FlushNewBlocks) before it writes a record over one the
//       header already counts, and before a count that makes new records reachable (its commit).
//       A power loss may then leave a record with its old memo pointer (the new blocks dead
//       space) but never a pointer to blocks the disk lost. A memo rewritten in place needs no
//       order: the record points to the same blocks either way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/status.h"

namespace xb::db {

class DbfIo;  // the file handle underneath (dbf_io.h)

inline constexpr uint32_t kFptHeaderSize = 512;
inline constexpr uint32_t kFptDefaultBlockSize = 64;
inline constexpr int64_t kFptLockOffset = 0x40000000;

enum class MemoFormat { kFpt, kDbt };

// Memo block types.
enum class MemoType : uint32_t { kPicture = 0, kText = 1, kObject = 2 };

class FptFile {
 public:
  ~FptFile();
  FptFile(const FptFile&) = delete;
  FptFile& operator=(const FptFile&) = delete;

  // Opens an existing memo file. `exclusive` denies every other opener; `read_only` opens for
  // reading only. Fails with the OS code (2 missing, 5 denied, 32 in use) or kCorrupt when the
  // header is unreadable or declares block size 0.
  static Result<std::unique_ptr<FptFile>> Open(const std::string& path, bool exclusive,
                                               bool read_only,
                                               MemoFormat format = MemoFormat::kFpt);
  // Creates (or truncates) a memo file with an empty 512-byte header and the given block size
  // (1..65535; 64 is the usual one). The file is opened exclusive.
  // A DBT file always has 512-byte blocks.
  static Result<std::unique_ptr<FptFile>> Create(const std::string& path,
                                                 uint32_t block_size = kFptDefaultBlockSize,
                                                 MemoFormat format = MemoFormat::kFpt);

  const std::string& path() const { return path_; }
  uint32_t block_size() const { return block_size_; }
  MemoFormat format() const { return format_; }

  // The data of the memo at `block` (0 gives the empty text). Fails with kCorrupt naming the
  // block when it points outside the file or its length runs past the end [F1].
  Result<std::string> Read(uint32_t block);
  // Reads the memo's type as well.
  Status ReadTyped(uint32_t block, std::string& data, MemoType& type);

  // Stores `data` as the new contents of a memo that was at `old_block` (0 when it had none) and
  // returns the block it now starts at: 0 for empty data [F5], `old_block` when it fitted in
  // place [F3], else a newly allocated block [F2]. REQUIRES: opened writable. A DBT memo
  // holding a 0x1A byte is refused (kDataType): it would read back cut short.
  Result<uint32_t> Write(std::string_view data, uint32_t old_block,
                         MemoType type = MemoType::kText);

  // The header's next-free block as last read (re-read under the memo lock before allocating).
  uint32_t next_free() const { return next_free_; }
  // The file's size in bytes.
  Result<int64_t> Size();

  // Flushes written data to stable storage.
  Status Sync();
  // The same, queued with write-behind on (DbfIo::SyncBehind).
  Status SyncBehind();
  // [F6] Flushes the file when a memo went to new blocks since its last flush (after any flush of
  // it already queued); nothing otherwise.
  Status FlushNewBlocks();

  // The file handle, for a commit of the table that must follow this file's flush
  // (DbfIo::CommitBehind).
  DbfIo& io() { return *io_; }

  // Puts the complete, closed memo file `new_path` in place of this one atomically and reads its
  // header. REQUIRES: opened exclusive.
  Status ReplaceWith(const std::string& new_path);

 private:
  FptFile(std::string path, std::unique_ptr<DbfIo> io, bool exclusive, bool read_only,
          MemoFormat format);
  Status ReadDbt(uint32_t block, std::string& data);
  Status WriteHeaderNextFree(uint32_t next_free);
  Status ReadHeader();
  Status LockAlloc();
  void UnlockAlloc();

  std::string path_;
  std::unique_ptr<DbfIo> io_;
  bool exclusive_;
  bool read_only_;
  MemoFormat format_;
  uint32_t block_size_ = kFptDefaultBlockSize;
  uint32_t next_free_ = 0;
  bool new_blocks_ = false;  // a memo went to new blocks since the last flush done here [F6]
};

}  // namespace xb::db
