// Consistency checks of a compound index, at two levels:
//   - the tree of a tag on its own (CheckTagTree): every page decodes, the stored free space of
//     each leaf matches its contents, all leaves lie at one depth, keys rise across the whole tag
//     (key, then record number), each interior entry holds its child's last key, sibling links
//     agree in both directions and the leaf chain is exactly the leaves under the root, no page
//     is reached twice, a UNIQUE tag holds each key once;
//   - the keys against what the records say (CompareTagKeys): the index layer computes, from the
//     table, the keys the tag must hold, and the check lists every difference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/cdx_file.h"

namespace xb::db {

struct TagCheck {
  uint64_t keys = 0;    // keys found in the leaves
  uint64_t pages = 0;   // pages reached from the root
  int depth = 0;        // levels, 1 for a lone root leaf
  std::vector<std::string> problems;  // empty when the tree is sound
  bool ok() const { return problems.empty(); }
};

// Checks the tree of `tag`. Problems are collected (at most `max_problems`) rather than
// returned as the first error; the result never throws and reads no page twice.
TagCheck CheckTagTree(CdxTag& tag, std::size_t max_problems = 50);

// Compares the keys the tag holds with `expected` (sorted as KeyList::Sort leaves them) and
// appends each difference ("record 12: key missing", "record 7: key held but not expected") to
// `problems`, at most `max_problems` of them.
void CompareTagKeys(CdxTag& tag, const KeyList& expected, std::vector<std::string>* problems,
                    std::size_t max_problems = 50);

}  // namespace xb::db
