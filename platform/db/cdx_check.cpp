/*
 * Checks one tag of a compound index on two levels: its tree alone, and its keys against an
 * expected list. A recursive Walker visits the tree from the root and checks each page's root
 * mark, the depth of each leaf, each leaf's stored free space, key order (key bytes, then record
 * number) and whether each interior entry matches its child's last key. It also records the leaves
 * in the order it reaches them, so that CheckTagTree can then check the sibling links against that
 * order. CompareTagKeys merges the tag's sorted keys with an expected sorted list. Problems are
 * collected as text up to a cap rather than stopping at the first one.
 */
#include "platform/db/cdx_check.h"

#include <cstring>
#include <unordered_set>

namespace xb::db {

using cdx::kNoPage;
using cdx::kPageSize;
using cdx::Node;

namespace {

// State shared by the whole recursive visit. seen catches pages reached twice, leaves keeps leaf
// order for the later sibling-link check, and last_key/last_recno carry the previous entry from
// one leaf to the next, so order is checked across the whole tag and not just within one page.
struct Walker {
  CdxTag& tag;
  TagCheck& out;
  std::size_t max_problems;
  std::unordered_set<uint32_t> seen;
  std::vector<uint32_t> leaves;  // in key order, as reached from the root
  int leaf_depth = -1;
  std::string last_key;
  uint32_t last_recno = 0;
  bool have_last = false;

  // Problems past max_problems are dropped, but the visit itself carries on; the counters in out
  // (pages, keys) keep rising.
  void Problem(uint32_t offset, const std::string& what) {
    if (out.problems.size() < max_problems) {
      out.problems.push_back("tag " + tag.name() + ", page " + std::to_string(offset) + ": " + what);
    }
  }

  // Visits the subtree at `offset`; on return *last_key/*last_recno hold its last entry.
  bool Visit(uint32_t offset, int depth, bool is_root, std::string* sub_last, uint32_t* sub_recno) {
    // A deeper path is taken as damage or a cycle in the child links; returning false stops the
    // descent there.
    if (depth > 64) {
      Problem(offset, "tree deeper than 64 levels");
      return false;
    }
    // insert reports false when the offset was already visited, which catches both subtrees shared
    // by two parents and cycles.
    if (!seen.insert(offset).second) {
      Problem(offset, "page reached twice");
      return false;
    }
    ++out.pages;
    const Node* node = nullptr;
    Status s = tag.GetNode(offset, &node);
    if (!s.ok()) {
      Problem(offset, s.message());
      return false;
    }
    if (node->root != is_root) Problem(offset, is_root ? "root page lacks the root mark" : "inner page marked as root");
    const int k = tag.key_len();
    if (node->leaf) {
      // The first leaf reached fixes the expected depth, and every later leaf is compared with it.
      if (leaf_depth < 0) leaf_depth = depth;
      if (leaf_depth != depth) Problem(offset, "leaf at depth " + std::to_string(depth) + ", others at " + std::to_string(leaf_depth));
      const std::size_t used = cdx::LeafBytes(*node, tag.pad());
      // The comparison is made only when the contents fit the page; otherwise kPageSize - used
      // would wrap as an unsigned value.
      if (used <= kPageSize && node->stored_free != kPageSize - used) {
        Problem(offset, "free space says " + std::to_string(node->stored_free) + ", contents leave " +
                            std::to_string(kPageSize - used));
      }
      leaves.push_back(offset);
      for (int i = 0; i < node->size(); ++i) {
        std::string key(reinterpret_cast<const char*>(node->key(i)), static_cast<std::size_t>(k));
        const uint32_t recno = node->recnos[i];
        if (recno == 0) Problem(offset, "key " + std::to_string(i) + " has record number 0");
        if (have_last) {
          const int c = std::memcmp(last_key.data(), key.data(), static_cast<std::size_t>(k));
          // Entries must rise by key, then by record number, so the same (key, record) twice
          // counts as out of order; for example ("AB", 7) after ("AB", 7) is reported here, not as
          // a unique-tag duplicate.
          if (c > 0 || (c == 0 && last_recno >= recno)) {
            Problem(offset, "key " + std::to_string(i) + " (record " + std::to_string(recno) + ") out of order");
          } else if (c == 0 && tag.unique()) {
            Problem(offset, "unique tag holds a key twice (records " + std::to_string(last_recno) + " and " +
                                std::to_string(recno) + ")");
          }
        }
        last_key = std::move(key);
        last_recno = recno;
        have_last = true;
        ++out.keys;
      }
      // Only a leaf with entries reports a last entry. An empty leaf returns false, so its parent
      // skips the separator check, and it is a problem only below the root, because an empty tag
      // is a lone empty root leaf.
      if (node->size() > 0) {
        *sub_last = last_key;
        *sub_recno = last_recno;
        return true;
      }
      if (!is_root) Problem(offset, "empty leaf below the root");
      return false;
    }
    if (node->size() == 0) {
      Problem(offset, "interior page without keys");
      return false;
    }
    bool any = false;
    for (int i = 0; i < node->size(); ++i) {
      // Copy what we need: visiting children may load pages into the same cache.
      const uint32_t child = node->children[i];
      // The separator and child are copied before recursing because the node pointer may no longer
      // point at this page once children have been loaded.
      const std::string sep(reinterpret_cast<const char*>(node->key(i)), static_cast<std::size_t>(k));
      const uint32_t sep_recno = node->recnos[i];
      std::string child_last;
      uint32_t child_recno = 0;
      // The child reports its last entry only when it has one. sub_last is overwritten on each
      // success, so after the loop it holds the last entry of the last non-empty child.
      if (Visit(child, depth + 1, false, &child_last, &child_recno)) {
        any = true;
        if (child_last != sep || child_recno != sep_recno) {
          Problem(offset, "entry " + std::to_string(i) + " does not hold the last key of its child");
        }
        *sub_last = child_last;
        *sub_recno = child_recno;
      }
      // Once the cap is reached, the whole walk unwinds without visiting more pages.
      if (!out.problems.empty() && out.problems.size() >= max_problems) return false;
      // The pointer is fetched again before the next entry is read, since visiting the child may
      // have evicted this page.
      Status again = tag.GetNode(offset, &node);  // the cache may have been dropped and refilled
      if (!again.ok()) return false;
    }
    return any;
  }
};

}  // namespace

TagCheck CheckTagTree(CdxTag& tag, std::size_t max_problems) {
  TagCheck out;
  CdxReadGuard guard(tag.file());
  if (!guard.status().ok()) {
    out.problems.push_back(guard.status().ToString());
    return out;
  }
  // Pages changed in memory are checked as they will be written.
  if (!tag.file().read_only()) {
    Status s = tag.file().Flush();
    if (!s.ok()) out.problems.push_back(s.ToString());
  }
  // Aggregate initialisation, in member order.
  Walker w{tag, out, max_problems, {}, {}, -1, {}, 0, false};
  std::string last;
  uint32_t last_recno = 0;
  // The root starts at depth 1, so a tag that is a single root leaf reports depth 1, and 0 means
  // no leaf was reached.
  w.Visit(tag.root(), 1, true, &last, &last_recno);
  out.depth = w.leaf_depth < 0 ? 0 : w.leaf_depth;
  // The sibling chain must visit exactly the leaves found from the root, in the same order.
  uint32_t prev = kNoPage;
  // The first leaf must have no left sibling, the last no right sibling, and each link must name
  // its neighbour in walk order; the check stops quietly at a page that cannot be read.
  for (std::size_t i = 0; i < w.leaves.size(); ++i) {
    const Node* n = nullptr;
    if (!tag.GetNode(w.leaves[i], &n).ok()) break;
    if (n->left != prev) w.Problem(w.leaves[i], "left sibling link wrong");
    const uint32_t want_right = i + 1 < w.leaves.size() ? w.leaves[i + 1] : kNoPage;
    if (n->right != want_right) w.Problem(w.leaves[i], "right sibling link wrong");
    prev = w.leaves[i];
  }
  return out;
}

void CompareTagKeys(CdxTag& tag, const KeyList& expected, std::vector<std::string>* problems,
                    std::size_t max_problems) {
  KeyList held(tag.key_len());
  Status s = tag.ReadAll(&held);
  if (!s.ok()) {
    problems->push_back(s.ToString());
    return;
  }
  // The cap counts only the problems this call adds, not those already in the vector.
  const std::size_t start = problems->size();
  auto add = [&](const std::string& p) {
    if (problems->size() - start < max_problems) problems->push_back("tag " + tag.name() + ", " + p);
  };
  std::size_t i = 0, j = 0;
  // This is a two-way merge. For example, held (A,1),(B,2) against expected (A,1),(C,3): A
  // matches, B sorts before C so record 2 is "held but not expected", then held runs out so record
  // 3 is "missing".
  while (i < held.size() || j < expected.size()) {
    int c;
    if (i == held.size()) {
      c = 1;
    } else if (j == expected.size()) {
      c = -1;
    } else {
      c = held.key(i).compare(expected.key(j));
      // Equal key bytes are ordered by record number, matching the order in which KeyList::Sort
      // leaves entries.
      if (c == 0) c = held.recno(i) < expected.recno(j) ? -1 : held.recno(i) > expected.recno(j) ? 1 : 0;
    }
    if (c == 0) {
      ++i;
      ++j;
    } else if (c < 0) {
      add("record " + std::to_string(held.recno(i)) + ": key \"" + DescribeKey(held.key(i), tag.key_type()) +
          "\" held but not expected");
      ++i;
    } else {
      add("record " + std::to_string(expected.recno(j)) + ": key \"" +
          DescribeKey(expected.key(j), tag.key_type()) + "\" missing");
      ++j;
    }
  }
}

}  // namespace xb::db
