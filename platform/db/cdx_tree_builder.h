// The block builder of a whole-file rewrite [C3 of cdx_file.h]: PageSink appends pages to the new
// file through one reused buffer written in big blocks; TreeBuilder lays out one tag's tree from
// keys given in order. Leaves fill left to right until the next key does not fit and are written
// one after another; then each interior level is built from the last keys of the level below,
// every page full but the last, until one page (the root) is left. So every page of a tree is
// written once, in file order, and a tree takes no memory beyond its pages' last keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/db/cdx_format.h"
#include "platform/db/status.h"

namespace xb::os {
class File;
}

namespace xb::db {

class PageSink {
 public:
  // Appends at `start` of `file` (borrowed), whose path `path` failures name.
  PageSink(os::File* file, std::string path, uint64_t start = 0);
  // Where the next appended bytes go.
  uint64_t tail() const { return buffer_start_ + used_; }
  // Zeroed room for `n` bytes at tail(), valid until the next call. REQUIRES: n <= 1 MiB.
  Result<uint8_t*> Append(std::size_t n);
  // Writes `n` bytes at `offset`, which lies before tail() (a header reserved earlier).
  Status WriteAt(uint64_t offset, const uint8_t* bytes, std::size_t n);
  // Writes what the buffer holds.
  Status Flush();

 private:
  os::File* file_;
  std::string path_;
  std::vector<uint8_t> buffer_;
  uint64_t buffer_start_;
  std::size_t used_ = 0;
};

class TreeBuilder {
 public:
  TreeBuilder(PageSink* sink, int key_len, uint8_t pad);

  // The next key in order [C1].
  Status Add(const uint8_t* key, uint32_t recno);
  // Writes the last leaf and the interior levels; *root is the root page's offset.
  Status Finish(uint32_t* root);

 private:
  // What adding a key to the open leaf costs: its counts, the bytes it adds to the pool and the
  // size of every entry of the leaf with it.
  struct Cost {
    int dup = 0;
    int trail = 0;
    std::size_t fresh = 0;
    int entry_bytes = 0;
  };
  // Whether (key, recno) still fits the open leaf; *cost says what it costs.
  bool Fits(const uint8_t* key, uint32_t recno, Cost* cost) const;
  // Sets entry_bytes_ and rec_limit_ for a leaf whose largest record number is `max_recno`.
  void SetLayout(uint32_t max_recno);
  // Writes the open leaf at the sink's tail; `more` when another leaf follows it.
  Status WriteLeaf(bool more);
  // Writes one level of pages over `entries` (key, record, child each) and leaves there the
  // entries of the level above; *root is set when the level is one page.
  Status WriteLevel(std::vector<uint8_t>& entries, uint32_t* root);

  PageSink* sink_;
  int key_len_;
  uint8_t pad_;
  cdx::Node leaf_;
  std::size_t pool_ = 0;
  uint32_t max_recno_ = 0;
  int entry_bytes_ = 0;
  uint32_t rec_limit_ = 0;  // the largest record number entries of entry_bytes_ hold
  // The open leaf's counts per key (as DupCount and TrailCount give them).
  uint8_t dups_[cdx::kMaxLeafKeys];
  uint8_t trails_[cdx::kMaxLeafKeys];
  uint32_t prev_leaf_ = cdx::kNoPage;
  // Per written page of the level being built upon: its last key, record and offset.
  std::vector<uint8_t> uppers_;
};

}  // namespace xb::db
