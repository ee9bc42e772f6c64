// The keys of a bulk build: TagDef (what INDEX ON defines), KeyList (keys and record numbers kept
// flat, sorted in the order of [C1] of cdx_file.h) and TagBuild (a definition with its keys).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/cdx_keys.h"
#include "platform/db/status.h"
#include "platform/os/coding.h"

namespace xb::db {

// What INDEX ON defines for a tag.
struct TagDef {
  std::string name;  // stored upper case, at most 10 characters
  std::string key_expr;
  std::string for_expr;  // empty: no FOR condition
  KeyShape shape;
  bool unique = false;
  bool descending = false;
};

// The keys of one tag for a bulk build, kept flat as fixed-width entries: the key's bytes, then
// the record number big-endian, so that comparing two entries byte by byte is the order of [C1].
// A list told to (SpillPast) keeps at most a budget of entries in memory: a full buffer is
// sorted and written to a run file beside the index, the buffer is reused, and a Reader merges
// the runs, so a table ten times larger does not take ten times the memory.
class KeyList {
 public:
  explicit KeyList(int key_len) : key_len_(key_len), width_(static_cast<std::size_t>(key_len) + 4) {}
  int key_len() const { return key_len_; }
  // Entries held, in memory and in runs (before a UNIQUE list's repeats across runs are dropped).
  std::size_t size() const { return used_ / width_ + spilled_; }
  // REQUIRES: key.size() == key_len().
  void Add(std::string_view key, uint32_t recno) { Add(reinterpret_cast<const uint8_t*>(key.data()), recno); }
  void Add(const uint8_t* key, uint32_t recno) { std::memcpy(AddEntry(recno), key, static_cast<std::size_t>(key_len_)); }
  // Adds an entry for `recno` and returns where its key_len() key bytes go (valid until the next
  // call): a build writes each key in place.
  uint8_t* AddEntry(uint32_t recno) {
    if (used_ + width_ > capacity_) Grow();
    uint8_t* entry = entries_.get() + used_;
    used_ += width_;
    os::EncodeBigEndian32(entry + key_len_, recno);
    return entry;
  }
  // Sorts by key, then record number [C1]; with `unique` keeps the first record of each key.
  void Sort(bool unique);
  // Entry i of a list that never spilled. REQUIRES: !spilled(), i < size().
  std::string_view key(std::size_t i) const {
    return {reinterpret_cast<const char*>(entries_.get()) + i * width_, static_cast<size_t>(key_len_)};
  }
  uint32_t recno(std::size_t i) const;
  void Reserve(std::size_t n);

  // When the entries in memory and the room sorting them takes would pass `budget` bytes, sorted
  // runs go to files created beside `path`
  // (removed when the list goes). A failure to write one is kept in status() and the entries
  // stay in memory.
  void SpillPast(std::size_t budget, std::string path);
  bool spilled() const { return spilled_ > 0; }
  const Status& status() const { return status_; }

  // Reads a sorted list in order, merging its runs; with `unique` only the first entry of each
  // key. REQUIRES: Sort() called after the last Add; the list outlives the reader.
  class Reader {
   public:
    Reader(const KeyList& list, bool unique);
    ~Reader();
    // The next entry: its key (key_len() bytes, valid until the next call) and record number.
    // False at the end or on a failure to read a run (status()).
    bool Next(const uint8_t** key, uint32_t* recno);
    const Status& status() const { return status_; }

   private:
    struct Source;
    bool Advance(Source& s);
    const KeyList& list_;
    bool unique_;
    std::vector<Source> sources_;
    std::vector<uint8_t> last_;
    bool have_last_ = false;
    Status status_;
  };

 private:
  struct Run;
  // Makes room for one more entry, first writing the entries to a run when past the budget.
  void Grow();
  // Moves the entries to a buffer of `capacity` bytes (not zeroed: every entry is written whole).
  void Reallocate(std::size_t capacity);
  void SpillRun();

  int key_len_;
  std::size_t width_;
  // The entries in memory: the first used_ of capacity_ bytes.
  std::unique_ptr<uint8_t[]> entries_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::size_t budget_ = 0;  // 0: never spill
  std::string spill_beside_;
  std::vector<std::shared_ptr<Run>> runs_;
  std::size_t spilled_ = 0;
  Status status_;
};

// One tag's definition and its keys, for a whole-file rewrite.
struct TagBuild {
  TagDef def;
  KeyList keys{1};
  bool keys_sorted = false;  // true when keys are already sorted (and unique-filtered)
};

// Sorts the key lists of `tags` that are not sorted yet (and drops the repeats of UNIQUE tags);
// large lists are sorted side by side on threads of their own. Sets keys_sorted on each.
void SortKeyLists(std::vector<TagBuild>& tags);

}  // namespace xb::db
