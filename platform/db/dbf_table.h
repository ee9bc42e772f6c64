// DbfTable: one open DBF table file and its FPT memo file, at the level of files: header, field
// descriptors, records, memo values, lock bytes, and the rewrites (ZAP, PACK, restructure) that
// replace the whole file atomically. Work areas (aliases, navigation, filters, orders) sit on top.
//
// Layout, in short (the folder's README.md has the full description):
//   0      32-byte header: version byte, last-update date Y M D, record count (uint32 LE),
//          header length (uint16 LE), record length (uint16 LE), flags at 28 (0x01 production
//          index, 0x02 memo), code-page mark at 29 (0x03 = Windows-1252)
//   32     one 32-byte descriptor per field, then 0x0D; Visual FoxPro tables add 263 zero bytes
//   header length: the records, each one delete-flag byte (' ' live, '*' deleted) and the fields
//   after the last record: one 0x1A byte
//
// Invariants (cited in the dbf_*.cpp files as [Tn]):
//  [T1] No byte read from disk is trusted: Open checks the header, every descriptor and the file
//       size before any record is read; every memo pointer is checked when followed.
//  [T2] The header's record count is the commit point: a record exists once the count includes
//       it. A writer writes the record first and the count after it, so a crash in between leaves
//       bytes past the count that the next append overwrites, never a half record inside it.
//       The disk may take a file's pages in any order, so a count that counts more records than
//       the header last held is written only after the records (and the memos they point to)
//       have been flushed: a power loss leaves the old count with or without the new records,
//       or the new count with them, never the new count alone. That costs one flush of the memo
//       file and one of the table per header write that raises the count (per Flush, Close or
//       COMMIT in exclusive use, per append in shared use), none per record. FlushBehind hands
//       the four steps (memo flushed, table flushed, header written, table flushed) to the
//       write-behind queue as one commit that holds the table's name (DbfIo::CommitBehind).
//       A file holding fewer whole records than its header declares has lost data outside the
//       engine: Open reports it as damage and writes nothing (the integrity repair is the tool).
//  [T3] A record is written whole, with one write (alone, or in a stretch of its block), at
//       header_length + (recno - 1) * record_length. A record counted on the disk is written over
//       only after the memos written to new blocks since the memo file's last flush are flushed
//       (fpt_file.h [F6]), so that it never points to blocks a power loss took away.
//  [T4] Appending: take the append lock (shared use), re-read the header's count, write the
//       record and the 0x1A after it with one write, flush it (and the memo file), then write the
//       new count [T2], release. In exclusive use the count is written by Flush/Close (and by
//       every rewrite), after the flush of the records it counts.
//  [T5] In shared use the record count is refreshed from the file on RefreshRecordCount(), on
//       every append and on every lock; it is never kept across a lock release as the truth.
//  [T6] Records are read through a cache of blocks of about 32 KB (up to 32 MB of them in
//       exclusive use, four in shared use, where a block not in the cache is read at first only
//       for the 4 KB around the record asked for). In exclusive use a changed record waits in its block
//       and is written (with the block's other changes, one write) when the block leaves the
//       cache, by WriteDeferred() and by Flush/Close, before the header. In exclusive use the cache is always
//       valid (this handle is the only writer; its own writes update it). In shared use the cache
//       is dropped whenever this handle takes or releases a lock, refreshes the record count, or
//       is asked by ReadRecord(..., fresh=true): a record read under its lock is read from disk.
//       A write by any other handle of this process also makes the cache stale. Reads without a
//       lock and without `fresh` may see another process's change up to one cache block late
//       (positioning commands such as GOTO pass fresh=true; SKIP loops use the cache).
//  [T7] Lock bytes, one byte each, taken with open-file-description locks so they hold between
//       processes and between two handles of one process; nothing is written for a lock:
//         record r:          offset 0x7FFFFFFE - r
//         append / header:   offset 0x7FFFFFFE
//         whole table:       0x40000000 .. 0x7FFFFFFE (covers all record bytes and the header byte)
//       So at most 0x3FFFFFFE records, and the file lock excludes every record and append lock.
//  [T8] ZAP, PACK and restructure build the new table (and memo file) beside the old one under a
//       temporary name and move it into place with an atomic rename, memo file first: a crash at
//       any moment leaves the old table or the new one whole. They need the table exclusive. A
//       table or memo file that is a symbolic link keeps it: the new file is built beside the
//       file the link leads to and renamed over that file, with its mode and owner.
//  [T9] A value that does not fit its numeric field is refused (kDataWidth) and the record
//       buffer is left unchanged; a text longer than its field is cut to the field's width.
//  [T10] The deleted records (DeletedRecords) are known in memory only, never stored: read once,
//       then kept by every write of this handle (a record written, appended, written in a block),
//       each updating the set only after its bytes are stored (or kept back [T6]); a failed write
//       and every rewrite or reload drop the set, and the next call reads it again. So the set is
//       what this handle's reads give. In exclusive use this handle is the only writer; in
//       shared use the set is offered only against a witness of the other handles' changes (the
//       structural index, cdx_file.h [C8]) and read again from the file whenever it saw one.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "platform/db/record_set.h"
#include "platform/db/status.h"
#include "platform/xbase/value.h"

namespace xb::db {

class DbfIo;
class FptFile;

// The version byte (byte 0) of the tables we read and write.
enum class TableVersion : uint8_t {
  kDbase3 = 0x03,      // dBase III / FoxPro without memo
  kDbase3Memo = 0x83,  // dBase III with memo (memos kept in an .fpt here, 10-character pointers)
  kFoxPro2 = 0xF5,     // FoxPro 2.x with .fpt memo
  kVfp = 0x30,         // Visual FoxPro
  kVfpAutoinc = 0x31,  // Visual FoxPro with an auto-increment field
  kVfpVarchar = 0x32,  // Visual FoxPro with Varchar/Varbinary
};

inline constexpr uint8_t kFlagProductionIndex = 0x01;
inline constexpr uint8_t kFlagMemo = 0x02;
inline constexpr uint8_t kCodePage1252 = 0x03;

// Field flags (descriptor byte 18, Visual FoxPro).
inline constexpr uint8_t kFieldSystem = 0x01;
inline constexpr uint8_t kFieldNullable = 0x02;
inline constexpr uint8_t kFieldBinary = 0x04;

inline constexpr int64_t kLockHeaderOffset = 0x7FFFFFFE;
inline constexpr int64_t kLockFileStart = 0x40000000;
inline constexpr uint32_t kMaxRecords = 0x3FFFFFFE;

// One field as the table declares it.
struct FieldDesc {
  std::string name;    // upper case as stored, at most 10 characters
  char type = 'C';     // C N F D L M G P W I B Y T V Q 0
  uint8_t width = 0;   // bytes in the record
  uint8_t decimals = 0;
  uint32_t offset = 0;  // offset inside the record; the delete flag is at 0
  uint8_t flags = 0;    // kField* bits
  int null_bit = -1;    // bit in _NullFlags that marks NULL, -1 when not nullable
  int varlen_bit = -1;  // bit in _NullFlags that marks a short V/Q value
  bool IsMemo() const { return type == 'M' || type == 'G' || type == 'P' || type == 'W'; }
};

// The number the bytes of an N or F field hold, as GetValue reads them (blank gives 0).
double FieldNumber(std::string_view bytes);

// A field to create: name (cut to 10 characters, upper-cased), type, width, decimals.
// Width is ignored for D (8), L (1), I (4), B/Y/T (8) and M/G/W (10 or 4 by table version).
struct FieldSpec {
  std::string name;
  char type = 'C';
  int width = 0;
  int decimals = 0;
  bool nullable = false;  // Visual FoxPro tables only
};

struct OpenOptions {
  bool exclusive = false;  // deny every other opener (else shared: others may read and write)
  bool read_only = false;
};

struct CreateOptions {
  TableVersion version = TableVersion::kFoxPro2;  // kDbase3 is used instead when no memo field
  uint32_t memo_block_size = 64;
  uint8_t code_page = kCodePage1252;
};

class DbfTable {
 public:
  ~DbfTable();
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  // Opens `path` (a Linux path; Windows paths are mapped by the caller through the OS layer) and
  // its memo file (same name, extension .fpt, found without regard to case) when the table has
  // memo fields. Fails with kOsError (2 missing, 3 folder missing, 5 denied, 32 held exclusive
  // elsewhere or, for an exclusive open, open anywhere), kCorrupt naming what is wrong [T1][T2].
  static Result<std::unique_ptr<DbfTable>> Open(const std::string& path, OpenOptions options = {});

  // Creates a new empty table (and memo file when a field needs one), replacing any file of that
  // name, and returns it open exclusive. Names are cut to 10 characters and upper-cased. Fails
  // with kInvalid for a bad structure (no fields, a repeated name, a bad type or width, a record
  // longer than 65,500 bytes) and kOsError when the file cannot be created.
  static Result<std::unique_ptr<DbfTable>> Create(const std::string& path,
                                                  const std::vector<FieldSpec>& fields,
                                                  CreateOptions options = {});

  const std::string& path() const { return path_; }
  TableVersion version() const { return version_; }
  bool IsVfp() const;
  bool exclusive() const { return options_.exclusive; }
  bool read_only() const { return options_.read_only; }

  // Fields, in record order (the _NullFlags system field is not listed).
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const FieldDesc& Field(int index) const { return fields_[index]; }
  const std::vector<FieldDesc>& Fields() const { return fields_; }
  // Index of the field named `name` (without regard to case, trailing blanks ignored), or -1.
  int FieldIndex(std::string_view name) const;
  // The structure as FieldSpecs (for COPY STRUCTURE and restructure).
  std::vector<FieldSpec> Structure() const;

  uint32_t header_length() const { return header_length_; }
  uint32_t record_length() const { return record_length_; }
  bool HasMemo() const { return memo_ != nullptr; }
  FptFile* memo() { return memo_.get(); }

  // The record count in use [T2][T5]: as last read; RefreshRecordCount() re-reads it.
  uint32_t RecordCount() const { return record_count_; }
  Status RefreshRecordCount();

  // Header byte 28, bit 0x01: the table has a production (structural) index.
  bool HasProductionIndex() const { return (flags_ & kFlagProductionIndex) != 0; }
  // Sets or clears it in the header now. REQUIRES: writable.
  Status SetProductionIndex(bool on);
  uint8_t code_page() const { return code_page_; }
  // Last-update date from the header (empty when the bytes are not a date).
  Date LastUpdate() const { return last_update_; }

  // ---- Records. A record buffer holds record_length() bytes; byte 0 is the delete flag. ----

  // A blank record: live, spaces in C/N/F/D/L and 10-byte memo pointers, zero bytes elsewhere.
  std::string BlankRecord() const;
  // Copies record `recno` (1..RecordCount()) into `out`. `fresh` bypasses the read cache [T6].
  // Fails with kCorrupt when the record lies past the end of the file.
  Status ReadRecord(uint32_t recno, std::string& out, bool fresh = false);
  // Reads `count` records from `first` on with one read into `out` (resized to hold them; a
  // buffer kept between calls is reused), for scans of the whole table such as index builds.
  // Changed records this handle keeps back are written first [T6]. Fails like ReadRecord.
  Status ReadRecords(uint32_t first, uint32_t count, std::string& out);
  // Writes a whole record [T3]. REQUIRES: 1 <= recno <= RecordCount(), writable, and in shared
  // use the record's lock or the file lock held by the caller (the work area checks).
  Status WriteRecord(uint32_t recno, std::string_view record);
  // Appends `record` [T4] and returns its record number. Fails with kLockFailed when another
  // handle holds the append or file lock.
  Result<uint32_t> AppendRecord(std::string_view record);
  // Writes the changed records an exclusive handle keeps back [T6] (Flush does it first).
  Status WriteDeferred();
  // Appends whole records (a multiple of the record length) with one write; the count is written
  // by Flush/Close as for any exclusive append. REQUIRES: open exclusive and writable.
  Status AppendMany(std::string_view records);
  // Writes whole records from `first` on (a multiple of the record length) with one write, for
  // passes that change a table block by block. Changed records kept back are written first and
  // the read cache is dropped, so no cached block holds the old bytes. REQUIRES: open exclusive
  // and writable; the records exist.
  Status WriteRecords(uint32_t first, std::string_view records);

  // The records marked deleted [T10], read whole on the first call (every record once) and kept
  // by this handle's writes. In shared use only with `witness`, a stamp that changes whenever
  // another handle may have changed a deleted flag (cdx_file.h [C8]), taken under a lock that
  // the caller holds while it uses the set: the set is read again when the stamp or the record
  // count changed. nullptr in shared use without one. Fails like ReadRecords.
  Result<const RecordSet*> DeletedRecords(std::optional<uint64_t> witness = std::nullopt);

  static bool IsDeleted(std::string_view record) { return !record.empty() && record[0] == '*'; }
  static void SetDeleted(std::string& record, bool deleted) { record[0] = deleted ? '*' : ' '; }

  // The bytes of field `index` inside `record` (no copy; borrows the buffer).
  std::string_view FieldBytes(int index, std::string_view record) const {
    return record.substr(fields_[index].offset, fields_[index].width);
  }
  // The value of field `index` as xBase gives it: C text (trailing blanks kept), N/F number with
  // the field's width and decimals, D date, L logical (blank or '?' is .F.), M/G/P/W memo text
  // read from the memo file, I/B/Y numbers, T a text YYYYMMDDhhmmss, a NULL field nil. Fails with
  // kCorrupt only for a memo pointer that is damaged [T1].
  Result<Value> GetValue(int index, std::string_view record);
  // GetValue of a field that is not a memo field, which cannot fail (a memo field gives nil).
  Value PlainValue(int index, std::string_view record) const;
  // Puts `value` into field `index` of `record` [T9]. A memo value is written to the memo file at
  // once (in place when it fits, else appended) and the record gets the new pointer; the record
  // itself is written by WriteRecord/AppendRecord. Nil stores blank (NULL in a nullable field).
  // Fails with kDataType for a value of the wrong type, kDataWidth for a number that does not fit.
  Status SetValue(int index, const Value& value, std::string& record);

  // ---- Locks [T7]. Non-blocking: kLockFailed when another handle holds a conflicting lock. ----
  Status LockRecord(uint32_t recno);
  Status UnlockRecord(uint32_t recno);
  bool HoldsRecordLock(uint32_t recno) const;
  Status LockFile();
  Status UnlockFile();
  bool HoldsFileLock() const { return file_locked_; }
  Status LockAppend();
  Status UnlockAppend();
  // Releases every record lock and the file lock.
  Status UnlockAll();

  // Writes the header (record count, last-update date from the clock, flags) when this handle
  // changed the table, and flushes to stable storage. A header that counts records it did not
  // count before is written only once they and the memo file are flushed [T2].
  Status Flush();
  // Writes what Flush writes and hands the flush to the write-behind queue
  // (platform/os/write_behind.h): the memo file's, then the table's, so that no record reaches
  // the disk before the memos it points to. With write-behind off it is Flush. A header that
  // raises the count goes with them as one queued commit (DbfIo::CommitBehind): the memo file
  // flushed, the table flushed, the header written and flushed. The commit holds the table's
  // name until it is done, so an open of the table waits for it and never reads the old count,
  // and a later header write of this handle waits for it, so the older count never lands over
  // a newer one. The table's file (and memo file) stay open, with their share locks, until the
  // commit is done.
  Status FlushBehind();
  // Flushes and closes. Called by the destructor (which cannot report failures).
  Status Close();
  // FlushBehind and closes: the handle goes at once, and its locks with it unless a commit of
  // the count is queued (they go when it is done). For a writer whose next step needs the
  // table's bytes on the disk only by the next barrier.
  Status CloseBehind();

  // ---- Rewrites [T8]. REQUIRE: open exclusive and writable. The table stays open and usable. ----

  // Removes every record (and every memo).
  Status Zap();
  // Removes deleted records and copies only the live records' memos into a fresh memo file.
  // `progress`, when given, is called with (records done, total).
  Status Pack(const std::function<void(uint32_t, uint32_t)>& progress = {});
  // Gives the table the structure `fields`, keeping its records: fields are matched by name and
  // converted as COPY/APPEND FROM does (ConvertValue); fields not in the old structure are blank.
  // A value that no longer fits (a number too wide) fails with kDataWidth naming the record, and
  // the table is left as it was.
  Status Restructure(const std::vector<FieldSpec>& fields);

  // The names of a new table file and of its structural index built beside the table at `path`
  // ("<stem>_xbnew.dbf", "<stem>_xbnew.cdx"), to be moved into place by ReplaceFiles. The
  // table's next open for writing removes them while no journal names them.
  static std::string NewTablePath(const std::string& path);
  static std::string NewIndexPath(const std::string& path);
  // Puts complete new files in place of the table at `path` and of files that go with it (its
  // memo, its structural index) as one change [T8]: `moves` lists (new file, target) pairs in the
  // table's folder. The new files' bytes reach the disk, then a journal listing the moves, then
  // the moves: a crash at any moment leaves every old file, or a journal that the table's next
  // open finishes. With write-behind on (platform/os/write_behind.h) the work is queued and its
  // names held until it is done; a failure then comes from the next barrier. On a failure before
  // the journal the targets keep their files and the new files are removed.
  // REQUIRES: no handle has the table or any file named open.
  static Status ReplaceFiles(const std::string& path,
                             const std::vector<std::pair<std::string, std::string>>& moves);

  // Creates an empty table at `dest` with this table's structure (COPY STRUCTURE).
  Status CopyStructure(const std::string& dest, bool production_index = false) const;

  // Converts `value` from another table's field to what field `index` of this table can hold,
  // as xBase does when copying by field name: numbers <-> texts (STR with the number's own
  // width / VAL), dates <-> texts (DTOS / STOD), logicals <-> texts ("T"/"F"; T t Y y read as
  // true); texts and memos into each other; any other combination gives nil (left blank).
  Value ConvertValue(int index, const Value& value) const;

 private:
  DbfTable();
  Status Load();
  Status ReadHeaderCount(uint32_t& header_count, int64_t& file_size);
  Status WriteHeader();
  // Writes the records kept back and the header when it changed; when the header raises the
  // record count, the records and memos are flushed before it is written [T2].
  Status WriteBack();
  // Whether the header this handle would write counts records the file's header does not count
  // yet, in a file whose count must follow its records' flush [T2].
  bool RaisesCount() const;
  // The header's first 8 bytes as written now: the type, today's date (also put in `today`) and
  // the record count.
  std::string HeaderHead(Date& today) const;
  // Flushes the memo file, then the table: what a count about to be written will make reachable.
  Status FlushCountedRecords();
  // [T3] Before records from `first` on are written over: when one of them is counted on the
  // disk, the memos written to new blocks since the memo file's last flush are flushed, so that
  // no record reaches the disk pointing to blocks it does not hold (fpt_file.h [F6]).
  Status FlushMemosBeforeRewrite(uint32_t first);
  // Closes the handles after the flush `flushed` (its status is returned).
  Status CloseWith(Status flushed);
  void DropCache();
  Status RequireRewrite(const char* what) const;
  Status CheckOpen() const;
  bool IsNull(const FieldDesc& f, std::string_view record) const;
  Value DecodeValue(const FieldDesc& f, std::string_view record) const;
  Result<Value> ReadMemoValue(const FieldDesc& f, std::string_view bytes);
  Status Rewrite(const std::vector<FieldSpec>* structure,
                 const std::function<Status(DbfTable&)>& fill);

  std::string path_;
  OpenOptions options_;
  std::unique_ptr<DbfIo> io_;
  std::unique_ptr<FptFile> memo_;
  TableVersion version_ = TableVersion::kDbase3;
  std::vector<FieldDesc> fields_;
  // Field numbers by the names as stored (upper case); other spellings are looked for one by one.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> field_by_name_;
  int null_flags_offset_ = -1;  // offset of _NullFlags in the record, -1 when none
  int null_flags_width_ = 0;
  std::string raw_header_;      // header bytes as read (kept for rewrites)
  uint32_t header_length_ = 0;
  uint32_t record_length_ = 0;
  uint32_t record_count_ = 0;
  uint8_t flags_ = 0;
  uint8_t code_page_ = 0;
  Date last_update_;
  bool header_dirty_ = false;
  // The record count the file's header holds as this handle last wrote or read it [T2].
  uint32_t count_on_disk_ = 0;
  // False for a new file built under a temporary name and flushed before it is renamed into place
  // (the rewrites [T8]): nothing can reach its count before its records, so no flush is needed
  // between them.
  bool ordered_count_ = true;

  // Record cache [T6]: blocks of records_per_block_ consecutive records, by block number.
  struct CachedBlock {
    uint32_t first = 0;  // record number of the block's first record
    uint32_t count = 0;  // records held (the last block of the table may be short)
    uint64_t used = 0;   // cache_clock_ at the last read
    // Records [changed_first, changed_end) of the block (0-based) changed and not yet written.
    uint32_t changed_first = 0, changed_end = 0;
    char* bytes = nullptr;  // room for RecordsPerBlock() records, from arena_
  };
  // The blocks' memory: slots of one size carved from chunks that grow to 2 MB (asked for in huge
  // pages, so that a walk in index order over a large table does not miss the address cache at
  // every record). Slots come back when their block leaves the cache; a new size forgets them.
  class BlockArena {
   public:
    char* Take(std::size_t bytes);
    void Give(char* slot) { free_.push_back(slot); }
   private:
    struct ChunkFree {
      void operator()(char* p) const { std::free(p); }
    };
    std::vector<std::unique_ptr<char, ChunkFree>> chunks_;
    std::vector<char*> free_;
    std::size_t slot_bytes_ = 0;
    char* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t next_chunk_ = 0;
  };
  BlockArena arena_;
  Status DeferWrite(uint32_t recno, std::string_view record);
  Status WriteDeferred(CachedBlock& block);
  size_t deferred_records_ = 0;
  uint32_t RecordsPerBlock() const;
  CachedBlock* FindBlock(uint32_t recno);
  Result<CachedBlock*> BlockFor(uint32_t recno);
  Result<CachedBlock*> FillCache(uint32_t recno);
  std::unordered_map<uint32_t, CachedBlock> cache_;
  CachedBlock* last_block_ = nullptr;  // the block found last, and its number
  uint32_t last_block_number_ = 0;
  uint64_t cache_clock_ = 0;
  uint64_t cache_generation_ = 0;

  // [T10]
  void NoteWritten(uint32_t first, std::string_view records);
  RecordSet deleted_;
  bool deleted_known_ = false;
  uint64_t deleted_witness_ = 0;  // the witness's stamp when the set was read (shared use)

  std::vector<uint32_t> record_locks_;
  bool file_locked_ = false;
  bool append_locked_ = false;
};

}  // namespace xb::db
