// The keys of a bulk build: TagDef (what INDEX ON defines), KeyList (keys and record numbers kept
// flat, sorted in the order of [C1] of cdx_file.h) and TagBuild (a definition with its keys).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/cdx_keys.h"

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

// The keys of one tag for a bulk build, kept flat: key_len bytes per key.
class KeyList {
 public:
  explicit KeyList(int key_len) : key_len_(key_len) {}
  int key_len() const { return key_len_; }
  std::size_t size() const { return recnos_.size(); }
  // REQUIRES: key.size() == key_len().
  void Add(std::string_view key, uint32_t recno);
  // Sorts by key, then record number [C1]; with `unique` keeps the first record of each key.
  void Sort(bool unique);
  std::string_view key(std::size_t i) const {
    return {reinterpret_cast<const char*>(bytes_.data()) + i * key_len_, static_cast<size_t>(key_len_)};
  }
  uint32_t recno(std::size_t i) const { return recnos_[i]; }
  void Reserve(std::size_t n);

 private:
  int key_len_;
  std::vector<uint8_t> bytes_;
  std::vector<uint32_t> recnos_;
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
