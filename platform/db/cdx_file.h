// CdxFile: one open compound index file (.cdx) as a set of tags, each a B+tree of (key bytes,
// record number) pairs; CdxTag: one tag; CdxCursor: a position in a tag. This layer knows keys
// only as bytes: computing a record's key from its fields is the index layer's business
// (index_order.h).
//
// Invariants (cited in the cdx_*.cpp files as [Cn]):
//  [C1] Keys are ordered by memcmp over the tag's key length, equal keys by record number. A
//       DESCENDING tag is stored in the same ascending order; only navigation reverses it.
//  [C2] No byte read from the file is trusted: every page is checked when decoded, offsets must lie
//       on page boundaries inside the file, walks are bounded by the number of pages, and a damaged
//       page makes the operation fail with kCorrupt naming the file, the tag and the offset.
//  [C3] Whole-file rewrites (creating a tag, destroying one, REINDEX) build the complete new file
//       beside the old one and move it into place atomically: a crash leaves the old index or the
//       new one. Rewritten files hold every tree bottom-up with full leaves and an empty free list.
//  [C4] Incremental changes (Insert, Remove) change pages in memory and write them on Flush (which
//       the outermost BeginWrite/EndWrite bracket does when it ends). A full page splits in two; a
//       leaf less than half full takes in its right sibling when both fit one page; an emptied
//       page leaves its parent. Freed pages go to the free list in the compound header; new pages
//       come from there before the file is extended.
//  [C5] Shared use: every read takes a shared lock and every change an exclusive lock on byte
//       0x7FFFFFFE of the .cdx. On taking it, the compound header's free-list head and change
//       counter are compared with the values seen last; when they differ, every cached page is
//       dropped. Releasing a write lock bumps the change counter (big-endian, bytes 8-11).
//  [C6] A cursor remembers its key and record; when the tag changed under it (a change here or,
//       in shared use, elsewhere) it finds its place again by that pair.
//  [C7] The "being changed" mark: bytes 480-487 of the compound header ("XBCH" and the number of
//       writers that set it, uint32 LE), set, written and synced before a handle's first change
//       of a session (and before its table's first write: the index layer calls MarkChanging),
//       kept while the handle changes things, and cleared on a clean close once every page is
//       written and synced, by the last live writer. While a handle has the mark set it holds a
//       shared lock on the writer-alive byte 0x7FFFFFFD of the .cdx; the lock goes with the
//       process. An open that finds the mark set and can take that byte exclusively knows a writer
//       stopped in the middle of a session (left_by_stopped_writer()): the trees may not match the
//       table, and the index layer rebuilds the whole file from the tag definitions when it may
//       write. A whole-file rewrite [C3] leaves no mark.
//  [C8] The structural index witnesses its table's deleted flags in shared use: every handle of
//       this engine opens it with the table, and before it writes a record whose deleted flag
//       changes it takes the exclusive lock [C5] and writes a bumped change counter at once
//       (BeginTableChange), the record written before the lock goes. A handle that reads the
//       table's deleted flags under the shared lock and finds, on a later look under it, that no
//       other handle changed the file since (others_stamp() unchanged) knows that no flag
//       changed either: a writer that stopped in between bumped the counter before writing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/cdx_format.h"
#include "platform/db/cdx_key_list.h"
#include "platform/db/cdx_keys.h"
#include "platform/db/record_set.h"
#include "platform/db/status.h"

namespace xb::os {
class File;
}

namespace xb::db {

class CdxFile;

// One level of a descent: a page and the entry index taken in it.
struct CdxPathStep {
  uint32_t offset;
  int index;
};

class CdxTag {
 public:
  CdxTag(const CdxTag&) = delete;
  CdxTag& operator=(const CdxTag&) = delete;

  const std::string& name() const { return name_; }
  const cdx::Header& header() const { return header_; }
  uint32_t header_offset() const { return header_offset_; }
  int key_len() const { return header_.key_len; }
  bool unique() const { return (header_.options & cdx::kOptUnique) != 0; }
  bool descending() const { return header_.descending; }
  const std::string& key_expr() const { return header_.key_expr; }
  const std::string& for_expr() const { return header_.for_expr; }
  CdxFile& file() { return *file_; }

  // The key type decides the pad byte leaves compress away; the file does not record it, so the
  // opener sets it from the key expression's value (character until told otherwise).
  KeyType key_type() const { return key_type_; }
  void SetKeyType(KeyType type);
  // False when the tag's collation is one this engine does not compute (its keys can be read and
  // walked, not changed).
  bool updatable() const;

  // Inserts (key, recno). In a UNIQUE tag only the lowest record of a key stays: when the key is
  // already held by a lower record nothing changes and *inserted is false; a higher one is
  // replaced. REQUIRES: key.size() == key_len(), the file writable.
  Status Insert(std::string_view key, uint32_t recno, bool* inserted = nullptr);
  // Removes (key, recno); *removed says whether it was there.
  Status Remove(std::string_view key, uint32_t recno, bool* removed = nullptr);
  // Number of keys, counted over the leaves (no record is read).
  Status KeyCount(uint64_t* count);
  // Every key in order [C1], for rewrites and checks.
  Status ReadAll(KeyList* out);

  // Counts that leave out the keys of the records in `hidden` (a table's deleted records), read
  // from the leaves' record numbers and `hidden` alone (no record is read). Per leaf the number
  // of keys left is kept until the tag or `hidden` changes (RecordSet::version), so each call
  // costs a binary search and one leaf.
  // *n: how many of the keys numbered 1..k (ascending, k <= KeyCount) are not hidden.
  Status VisibleKeysUpTo(const RecordSet& hidden, uint64_t k, uint64_t* n);
  // *k: the key number of the n-th key (1-based, ascending) that is not hidden; 0 when fewer.
  Status KeyNoOfVisible(const RecordSet& hidden, uint64_t n, uint64_t* k);

  // Internal use by CdxFile, CdxCursor and the checker: the decoded page at `offset`.
  inline Status GetNode(uint32_t offset, const cdx::Node** node);
  uint8_t pad() const { return PadByte(key_type_); }
  uint64_t generation() const { return generation_; }
  uint32_t root() const { return header_.root; }
  Status CorruptAt(uint32_t offset, const std::string& what) const;

 private:
  friend class CdxFile;
  friend class CdxCursor;
  CdxTag(CdxFile* file, std::string name, uint32_t header_offset, cdx::Header header);

  using PathStep = CdxPathStep;
  struct Target;  // where a descent goes (cdx_search_block.h)
  // Descends to the leaf where (key, recno) belongs; path[i] = page and entry index per level.
  Status Descend(std::string_view key, uint32_t recno, std::vector<PathStep>* path);
  Status DescendTo(const Target& target, std::vector<PathStep>* path);
  // The search block of the page at `offset` (built from its decoded page when missing); fails
  // like GetNode, and when the page was decoded for a tag of another key length.
  Status GetBlock(uint32_t offset, const uint8_t** block);
  Status LoadBlock(uint32_t offset, const uint8_t** block);
  Status FixUpAfterChange(std::vector<PathStep>& path);
  Status RemoveAt(std::vector<PathStep>& path);
  void RefreshSeparator(const std::vector<PathStep>& path, int level);
  Status SetLink(uint32_t page, uint32_t cdx::Node::*link, uint32_t to);
  Status LeafIndex();  // rebuilds leaf_offsets_/leaf_prefix_ when stale
  Status VisibleIndex(const RecordSet& hidden);  // then visible_prefix_ for `hidden`
  // The leaf holding key number k (1 <= k <= KeyCount), by its place in leaf_offsets_.
  std::size_t LeafOfKeyNo(uint64_t k) const;
  Status LoadNode(uint32_t offset, const cdx::Node** node);  // reads and decodes a page
  // The lowest record number of the leaves from `leaf` (its entries from `from` on) to the end of
  // the leaf chain, UINT32_MAX when they hold none. Pages not in the page table are read a run at
  // a time and only their record numbers decoded; nothing is added to the page table.
  Status LowestRecordOfLeaves(uint32_t leaf, int from, uint32_t* lowest);

  CdxFile* file_;
  std::string name_;
  uint32_t header_offset_;
  cdx::Header header_;
  KeyType key_type_ = KeyType::kCharacter;
  uint64_t generation_ = 1;
  // Leaves in order with the number of keys before each, for KeyNo and KeyCount.
  uint64_t leaf_index_generation_ = 0;
  std::vector<uint32_t> leaf_offsets_;
  std::vector<uint64_t> leaf_prefix_;
  std::unordered_map<uint32_t, std::size_t> leaf_position_;
  // Per leaf the number of keys before it whose record is not hidden, for the leaf index of
  // visible_index_generation_ and the hidden set of version visible_index_version_.
  uint64_t visible_index_generation_ = 0;
  uint64_t visible_index_version_ = 0;
  std::vector<uint64_t> visible_prefix_;
};

// A position in a tag, in ascending key order [C1] (the index layer reverses it for DESCENDING).
// After a call the cursor is on a key (valid()) or off one end of the tag.
class CdxCursor {
 public:
  explicit CdxCursor(CdxTag* tag) : tag_(tag) {}

  Status First();
  Status Last();
  Status Next();
  Status Prev();
  // The first key whose first prefix.size() bytes are >= prefix (or, with `after`, > prefix).
  Status SeekPrefix(std::string_view prefix, bool after = false);
  // The first entry >= (key, recno) [C1].
  Status SeekEntry(std::string_view key, uint32_t recno);
  // Key number n (1-based) of the ascending order; off the end when n is 0 or too large.
  Status GoToKeyNo(uint64_t n);
  // The 1-based key number of the current entry, 0 when off the ends.
  Status KeyNo(uint64_t* n);
  // The lowest record number of the entries from the current one to the end of the tag (read
  // from the leaves; the cursor stays); 0 when off the ends.
  Status LowestRecordToEnd(uint32_t* lowest);

  bool valid() const { return valid_; }
  // Valid and the tag unchanged since the cursor was placed (its entry is surely still there).
  bool current() const { return valid_ && generation_ == tag_->generation(); }
  std::string_view key() const { return key_; }  // REQUIRES: valid()
  uint32_t recno() const { return recno_; }      // REQUIRES: valid()
  // Whether the current key begins with `prefix`. False when off the ends.
  bool Matches(std::string_view prefix) const;

 private:
  Status Load(uint32_t leaf, int index);
  Status Resync(bool* exact);  // [C6]
  // Whether the cursor is still on an entry, found again first when the tag changed since.
  Status StillOnEntry(bool* on);
  void SetOffEnd(bool past_end);

  CdxTag* tag_;
  bool valid_ = false;
  bool past_end_ = true;  // when not valid: off the far end (true) or before the first key
  uint32_t leaf_ = cdx::kNoPage;
  int index_ = 0;
  std::string key_;
  uint32_t recno_ = 0;
  uint64_t generation_ = 0;
  std::vector<CdxPathStep> path_;  // scratch for descents
};

struct CdxOpenOptions {
  bool read_only = false;
  bool shared = false;  // others may have the file open and change it [C5]
};

class CdxFile {
 public:
  ~CdxFile();
  CdxFile(const CdxFile&) = delete;
  CdxFile& operator=(const CdxFile&) = delete;

  // Opens an existing index file and reads its tag directory and tag headers. Fails with
  // kOsError when the file cannot be opened, kCorrupt when the compound header or the directory
  // is damaged. A tag whose own header is damaged is left out and reported by damaged_tags().
  static Result<std::unique_ptr<CdxFile>> Open(const std::string& path, CdxOpenOptions options = {});
  // Writes a new index file holding `tags` (keys sorted here unless keys_sorted), replacing any
  // file of that name atomically [C3], and opens it.
  static Result<std::unique_ptr<CdxFile>> Create(const std::string& path, std::vector<TagBuild> tags,
                                                 CdxOpenOptions options = {});

  const std::string& path() const { return path_; }
  bool read_only() const { return options_.read_only; }
  bool shared() const { return options_.shared; }

  // Tags in creation order (ascending header offset), as orders 1..n.
  int TagCount() const { return static_cast<int>(tags_.size()); }
  CdxTag* Tag(int i) { return tags_[i].get(); }
  // The tag named `name` without regard to case; nullptr when none.
  CdxTag* FindTag(std::string_view name);
  // Names of directory entries whose headers could not be read.
  const std::vector<std::string>& damaged_tags() const { return damaged_tags_; }

  // Rewrites the whole file [C3] with `tags` (the new definitions and keys), replacing every tag.
  // Pointers to tags and cursors of this file are invalid afterwards. Fails with kOsError 32 when
  // another handle has the file open.
  Status Rewrite(std::vector<TagBuild> tags);

  // Shared-use guards [C5]; they nest. Without `shared` they only flush at the outermost end.
  Status BeginRead();
  void EndRead();
  Status BeginWrite();
  Status EndWrite();  // flushes and, shared, bumps the counter before unlocking
  // Writes every changed page and header now.
  Status Flush();

  // ---- Witnessing the table's deleted flags [C8] (shared use) ----
  // A number that changes whenever this handle finds the file changed by another handle [C5],
  // unique among every index handle of the process. Read inside a bracket it is current.
  uint64_t others_stamp() const { return others_stamp_; }
  // Around this handle's write of a record whose deleted flag changes: the exclusive lock, and
  // the change counter bumped and written before the record is. Fails (nothing held) when the
  // lock or the write fails: the record must not be written then. Nothing without `shared`.
  Status BeginTableChange();
  void EndTableChange();

  // ---- The "being changed" mark and the writer-alive lock byte [C7] ----
  // Whether the open found the mark set with no live writer: a writer stopped in the middle of
  // a session. Cleared by a whole-file rewrite.
  bool left_by_stopped_writer() const { return stopped_writer_; }
  // Whether this handle has the mark set (a changing session is open).
  bool changing() const { return changing_; }
  // Sets the mark before this handle's first change: takes the writer-alive byte shared, counts
  // this writer in the compound header's mark and syncs the file. Nothing (no system call) once
  // set. Fails with kReadOnly on a read-only handle, kOsError when the write or sync fails.
  Status MarkChanging() { return changing_ ? Status::Ok() : BeginChanging(); }
  // Ends this handle's changing session: writes every changed page, syncs the file, and clears
  // the mark when no other live writer holds the writer-alive byte and no writer stopped
  // meanwhile (else counts this writer out and leaves the mark). Nothing when not changing.
  // A failure leaves the mark set (the next open for writing rebuilds the file).
  Status EndChanging();
  // Ends the changing session without clearing the mark (the table's own final write failed, so
  // the keys may be ahead of it): the next open for writing rebuilds the file.
  void LeaveMarkSet();
  // Ends the changing session and closes the file; the destructor does the same.
  Status Close();

  // Internal use by CdxTag.
  Status ReadPage(uint32_t offset, uint8_t* page);
  // The pages from `offset` on, as ReadPage gives them, up to `max_bytes` and the end of the file
  // (whole pages, at least the first one).
  Status ReadPages(uint32_t offset, std::size_t max_bytes, std::vector<uint8_t>* pages);
  Status AllocPage(uint32_t* offset);
  void FreePage(uint32_t offset);
  // The page may be changed through the returned pointer: its search block is dropped.
  cdx::Node* CachedNode(uint32_t offset) {
    const std::size_t page = offset / cdx::kPageSize;
    if (page >= nodes_.size()) return nullptr;
    nodes_.DropBlock(page);
    return nodes_[page].node.get();
  }
  cdx::Node* PutNode(uint32_t offset, cdx::Node node);
  void MarkDirty(uint32_t offset, CdxTag* tag);
  void MarkHeaderDirty(CdxTag* tag);
  uint64_t page_limit() const { return file_size_ / cdx::kPageSize; }
  Status Corrupt(const std::string& tag, uint32_t offset, const std::string& what) const;
  // Forgets every decoded page (a tag's pad byte changed, or another process changed the file).
  void DropCaches();
  // Whether pages may be read now: exclusive use, or inside a read or write bracket [C5].
  bool InReadBracket() const { return !options_.shared || read_depth_ > 0 || write_depth_ > 0; }
  // Whether pages may be changed now: inside a write bracket [C4][C5].
  bool InWriteBracket() const { return write_depth_ > 0; }

 private:
  friend class CdxTag;
  // The page table: per page number (offset / 512) the decoded page and, once a descent or a
  // cursor has passed it, the same page laid out for searching in one block (layout in
  // cdx_search_block.h). A block is built from its page and dropped whenever the page may change.
  // Blocks live in chunks that the kernel may back with huge pages, so that descents through
  // megabytes of them do not also wait for the processor's address translation.
  class PageTable {
   public:
    struct Entry {
      std::unique_ptr<cdx::Node> node;
      uint8_t* block = nullptr;  // 64-byte aligned, inside chunks_
      uint32_t block_bytes = 0;
    };
    PageTable() = default;
    PageTable(const PageTable&) = delete;
    PageTable& operator=(const PageTable&) = delete;
    ~PageTable() = default;

    std::size_t size() const { return entries_.size(); }
    Entry& operator[](std::size_t page) { return entries_[page]; }
    const Entry& operator[](std::size_t page) const { return entries_[page]; }
    void resize(std::size_t n);
    void clear();  // forgets every page and block
    void DropBlock(std::size_t page) {
      if (entries_[page].block != nullptr) FreeBlock(page);
    }
    void Drop(std::size_t page) {  // the page and its block
      DropBlock(page);
      entries_[page].node.reset();
    }
    // Zeroed room for the block of `page` (its old block dropped). REQUIRES: page < size().
    uint8_t* NewBlock(std::size_t page, std::size_t bytes);

   private:
    struct ChunkFree {
      void operator()(uint8_t* chunk) const;
    };
    void FreeBlock(std::size_t page);

    std::vector<Entry> entries_;
    std::vector<std::unique_ptr<uint8_t, ChunkFree>> chunks_;
    uint8_t* chunk_next_ = nullptr;  // unused room at the end of the last chunk
    std::size_t chunk_left_ = 0;
    std::size_t next_chunk_bytes_ = 0;
    std::vector<uint8_t*> free_;  // per size in 64-byte units: freed blocks, linked through their first bytes
  };

  CdxFile(std::string path, CdxOpenOptions options);
  const cdx::Node* FindNode(uint32_t offset) const {
    const std::size_t page = offset / cdx::kPageSize;
    return page < nodes_.size() ? nodes_[page].node.get() : nullptr;
  }
  const uint8_t* FindBlock(uint32_t offset) const {
    const std::size_t page = offset / cdx::kPageSize;
    if (offset % cdx::kPageSize != 0 || page >= nodes_.size()) return nullptr;
    return nodes_[page].block;
  }
  // REQUIRES: the page at `offset` is decoded.
  uint8_t* NewBlock(uint32_t offset, std::size_t bytes) { return nodes_.NewBlock(offset / cdx::kPageSize, bytes); }
  // Starts loading the search block of the page at `offset` into the processor's cache, when
  // there is one: a descent then waits for one round of memory per page.
  void PrefetchBlock(uint32_t offset) const;
  Status Load();
  Status CheckFresh();
  // Writes the index holding `tags` (sorted here unless keys_sorted) to a new file beside `path`
  // and returns the new file's name, unsynced (the replacement syncs it); nothing is left
  // behind on failure.
  static Result<std::string> WriteBeside(const std::string& path, std::vector<TagBuild>& tags);

  std::string path_;
  CdxOpenOptions options_;
  std::unique_ptr<os::File> file_;
  uint64_t file_size_ = 0;
  cdx::Header compound_;
  std::vector<std::unique_ptr<CdxTag>> tags_;
  std::unique_ptr<CdxTag> directory_;
  std::vector<std::string> damaged_tags_;
  // Decoded pages and their search blocks by page number (offset / 512).
  PageTable nodes_;
  std::unordered_map<uint32_t, CdxTag*> dirty_nodes_;
  std::unordered_map<uint32_t, std::vector<uint8_t>> dirty_raw_;  // freed pages
  std::vector<CdxTag*> dirty_headers_;
  bool compound_dirty_ = false;
  uint8_t seen_stamp_[8] = {};  // bytes 4-11 of the compound header as last seen [C5]
  uint64_t others_stamp_ = NewOthersStamp();  // [C8]
  static uint64_t NewOthersStamp() {
    static uint64_t next = 0;
    return ++next;
  }
  // Writes bytes 4-11 of the compound header with the change counter bumped [C5].
  Status WriteBumpedStamp();
  // Shared use, no write bracket open: the exclusive lock, with the changes of others taken in
  // when no read bracket did; nothing held when it fails. Dropped back to what an open read
  // bracket holds.
  Status TakeWriteLock();
  void DropWriteLock();
  int read_depth_ = 0;
  int write_depth_ = 0;

  // ---- The "being changed" mark [C7] (cdx_change_mark.cpp) ----
  Status BeginChanging();
  // At open: whether the mark is set with no live writer (sets stopped_writer_).
  Status DetectStoppedWriter();
  // After the file was replaced (`replaced`) or reopened by a failed rewrite.
  void AfterRewrite(bool replaced);
  // Takes the index lock for a change of the mark (shared use; the bracket may already hold it).
  Status LockForMark();
  void UnlockForMark();
  bool changing_ = false;
  bool stopped_writer_ = false;
};

// Guards for the nesting read/write brackets of CdxFile.
class CdxReadGuard {
 public:
  explicit CdxReadGuard(CdxFile& f) : file_(f), status_(f.BeginRead()) {}
  ~CdxReadGuard() {
    if (status_.ok()) file_.EndRead();
  }
  const Status& status() const { return status_; }

 private:
  CdxFile& file_;
  Status status_;
};

inline Status CdxTag::GetNode(uint32_t offset, const cdx::Node** node) {
  if (const cdx::Node* cached = file_->FindNode(offset)) {
    // A page is decoded for the tag that reached it first. In a sound file no page belongs to two
    // tags; a damaged one may link a page into tags of other key lengths, whose keys would then
    // be read past the decoded ones.
    if (cached->key_len != key_len()) {
      return CorruptAt(offset, "page belongs to a tag of another key length");
    }
    *node = cached;
    return Status::Ok();
  }
  return LoadNode(offset, node);
}

}  // namespace xb::db
