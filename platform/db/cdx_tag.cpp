/*
 * Keeps one tag's B-tree of fixed-length keys paired with record numbers. It reads and checks
 * pages into the file's node cache, inserts and removes entries, and counts keys by their position
 * in leaf order. An update descends to a leaf, recording a path of (page, index) steps, changes
 * the leaf, then walks that path back up: it splits pages that overflow, frees or merges pages
 * that empty or thin out, and copies each page's last entry into its parent as the separator. Each
 * change bumps generation_, which makes the leaf index (leaf offsets and running key counts) used
 * by the counting and listing methods rebuild on its next use. Writes run between BeginWrite and
 * EndWrite, and page loads must happen inside a read bracket.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/db/cdx_file.h"
#include "platform/db/cdx_internal.h"
#include "platform/db/cdx_search_block.h"
#include "platform/os/debug_check.h"

namespace xb::db {

using cdx::kNoPage;
using cdx::kPageSize;
using cdx::Node;
using namespace cdx_internal;

CdxTag::CdxTag(CdxFile* file, std::string name, uint32_t header_offset, cdx::Header header)
    : file_(file), name_(std::move(name)), header_offset_(header_offset), header_(std::move(header)) {}

void CdxTag::SetKeyType(KeyType type) {
  // Setting the type it already has returns here, so the cached pages survive.
  if (type == key_type_) return;
  key_type_ = type;
  // Cached pages were decoded with the old pad byte.
  file_->DropCaches();
}

// Only tags with no collation name, or with MACHINE, take inserts and removals; Insert and Remove
// refuse others with a corruption status that names the collation.
bool CdxTag::updatable() const {
  return header_.collation.empty() || header_.collation == "MACHINE";
}

Status CdxTag::CorruptAt(uint32_t offset, const std::string& what) const {
  return file_->Corrupt(name_, offset, what);
}

// Reads, decodes and caches the page at `offset`; *node points at the copy the file keeps (from
// PutNode), not at a local. Offset kNoPage, an unaligned offset, one inside the header, or one at
// or past page_limit() pages is reported as corruption before any read.
Status CdxTag::LoadNode(uint32_t offset, const Node** node) {
  XB_DCHECK(file_->InReadBracket());  // [C5]
  // [C2] Pages lie on page boundaries past the compound header and inside the file.
  if (offset == kNoPage || offset % kPageSize != 0 || offset < cdx::kHeaderSize ||
      offset / kPageSize >= file_->page_limit()) {
    return CorruptAt(offset, "page offset outside the file");
  }
  uint8_t page[kPageSize];
  XB_DB_RETURN_IF_ERROR(file_->ReadPage(offset, page));
  Node decoded;
  Status s = cdx::DecodePage(page, key_len(), pad(), &decoded);
  // A page that does not decode with this tag's key length and pad is reported as corruption at
  // its offset, carrying the decoder's message.
  if (!s.ok()) return CorruptAt(offset, s.message());
  *node = file_->PutNode(offset, std::move(decoded));
  return Status::Ok();
}

// Finds the smallest record number on the leaf chain from `leaf` to its end, starting at entry
// `from` of the first leaf and at entry 0 of every later one; an empty chain yields UINT32_MAX.
// Cached leaves are read from their nodes, so unwritten changes count. Other leaves are scanned
// from raw pages without entering the cache.
Status CdxTag::LowestRecordOfLeaves(uint32_t leaf, int from, uint32_t* lowest) {
  XB_DCHECK(file_->InReadBracket());  // [C5]
  // A freshly built tag lies leaf after leaf: reading 64 KiB at a time takes most of them at once.
  constexpr std::size_t kRunBytes = std::size_t{64} << 10;
  std::vector<uint8_t> run;
  uint32_t run_at = 0;
  uint32_t low = UINT32_MAX;
  const uint64_t limit = file_->page_limit();
  for (uint64_t steps = 0; leaf != kNoPage; ++steps) {
    // More steps than the file has pages means some leaf was visited twice, so the chain loops.
    if (steps > limit) return CorruptAt(leaf, "leaf chain loops");
    if (leaf % kPageSize != 0 || leaf < cdx::kHeaderSize || leaf / kPageSize >= limit) {
      return CorruptAt(leaf, "page offset outside the file");
    }
    uint32_t right = kNoPage;
    if (const Node* n = file_->FindNode(leaf)) {
      if (!n->leaf) return CorruptAt(leaf, "sibling of a leaf is not a leaf");
      for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < n->recnos.size(); ++i) {
        low = std::min(low, n->recnos[i]);
      }
      right = n->right;
    } else {
      // The current run holds this leaf only if the leaf lies at or after run_at and within
      // run.size() bytes of it. Otherwise a new run is read starting at this leaf, so leaves that
      // follow one another on disk come from one read.
      if (run.empty() || leaf < run_at || leaf - run_at >= run.size()) {
        XB_DB_RETURN_IF_ERROR(file_->ReadPages(leaf, kRunBytes, &run));
        run_at = leaf;
      }
      uint32_t page_low = UINT32_MAX;
      Status s = cdx::LeafLowestRecord(run.data() + (leaf - run_at), from, &page_low, &right);
      if (!s.ok()) return CorruptAt(leaf, s.message());
      low = std::min(low, page_low);
    }
    leaf = right;
    // Only the first leaf skips entries.
    from = 0;
  }
  *lowest = low;
  return Status::Ok();
}

// Adds (key, recno); *inserted becomes true only when an entry was really added. A unique tag
// keeps only the lowest record number per key. Example: with key A held by record 9, inserting (A,
// 4) removes (A, 9) and adds (A, 4), while inserting (A, 12) adds nothing.
Status CdxTag::Insert(std::string_view key, uint32_t recno, bool* inserted) {
  XB_DCHECK(key.size() == static_cast<std::size_t>(key_len()));
  if (inserted) *inserted = false;
  if (!updatable()) {
    return CorruptAt(header_offset_, "collation \"" + header_.collation + "\" cannot be updated");
  }
  XB_DB_RETURN_IF_ERROR(file_->BeginWrite());
  // The body runs in a lambda so that EndWrite is reached on every path; an error from the body
  // wins over one from EndWrite.
  Status s = [&]() -> Status {
    if (unique()) {
      CdxCursor c(this);
      XB_DB_RETURN_IF_ERROR(c.SeekPrefix(key));
      if (c.valid() && c.key() == key) {
        if (c.recno() <= recno) return Status::Ok();
        const std::string old_key(c.key());
        XB_DB_RETURN_IF_ERROR(Remove(old_key, c.recno()));
      }
    }
    std::vector<PathStep> path;
    // path.back() ends at the leaf and the index where (key, recno) belongs, which is also where
    // an equal entry would already sit.
    XB_DB_RETURN_IF_ERROR(Descend(key, recno, &path));
    Node* leaf = file_->CachedNode(path.back().offset);
    const int at = path.back().index;
    if (at < leaf->size() && CompareEntry(leaf->key(at), leaf->recnos[at], Bytes(key), recno, key_len()) == 0) {
      return Status::Ok();  // already there
    }
    leaf->Insert(at, Bytes(key), recno);
    file_->MarkDirty(path.back().offset, this);
    // Bumping generation_ makes LeafIndex and VisibleIndex rebuild before their next use.
    ++generation_;
    if (inserted) *inserted = true;
    return FixUpAfterChange(path);
  }();
  Status e = file_->EndWrite();
  return s.ok() ? e : s;
}

// Sets one sibling link (`link`: &Node::left or &Node::right) of the page at `page` to `to`,
// loading the page first; nothing when `page` is kNoPage.
Status CdxTag::SetLink(uint32_t page, uint32_t Node::*link, uint32_t to) {
  if (page == kNoPage) return Status::Ok();
  const Node* loaded = nullptr;
  XB_DB_RETURN_IF_ERROR(GetNode(page, &loaded));
  // GetNode has put the page in the cache; the link is written through CachedNode, the mutable
  // copy.
  file_->CachedNode(page)->*link = to;
  file_->MarkDirty(page, this);
  return Status::Ok();
}

// Makes the separator in the parent of the page at path[level] that page's last entry. The
// page holds at least one entry.
void CdxTag::RefreshSeparator(const std::vector<PathStep>& path, int level) {
  const Node* node = file_->CachedNode(path[level].offset);
  Node* parent = file_->CachedNode(path[level - 1].offset);
  const int pi = path[level - 1].index;
  const int last = node->size() - 1;
  // path[level - 1].index is the parent entry that leads to this page. That entry is rewritten,
  // and the parent marked dirty, only when its key or recno differs.
  if (CompareEntry(parent->key(pi), parent->recnos[pi], node->key(last), node->recnos[last],
                   key_len()) != 0) {
    parent->SetEntry(pi, node->key(last), node->recnos[last]);
    file_->MarkDirty(path[level - 1].offset, this);
  }
}

// After the page at the end of `path` changed: splits every page that no longer fits and makes
// each parent's separator the last key of its child, up to the root (a root split makes a new root).
Status CdxTag::FixUpAfterChange(std::vector<PathStep>& path) {
  const int k = key_len();
  for (int level = static_cast<int>(path.size()) - 1; level >= 0; --level) {
    const uint32_t off = path[level].offset;
    Node* node = file_->CachedNode(off);
    // Leaves fit by encoded bytes, which depend on how keys compress against their neighbours;
    // interior pages fit by entry count.
    const bool fits = node->leaf ? cdx::LeafBytes(*node, pad()) <= kPageSize
                                 : node->size() <= cdx::InteriorCapacity(k);
    if (fits) {
      if (level > 0 && node->size() > 0) RefreshSeparator(path, level);
      continue;
    }
    // Split: the left half stays, the right half goes to a new page. Leaves split where both
    // halves' bytes are closest to even.
    int split = node->size() / 2;
    if (node->leaf) {
      while (split > 1 && cdx::LeafBytes(*node, pad(), split, node->size()) > kPageSize) --split;
      while (split < node->size() - 1 && cdx::LeafBytes(*node, pad(), 0, split) > kPageSize) ++split;
    }
    uint32_t new_off = 0;
    XB_DB_RETURN_IF_ERROR(file_->AllocPage(&new_off));
    // node is looked up again after AllocPage, as after the second allocation below, so no cache
    // pointer is held across an allocation.
    node = file_->CachedNode(off);
    Node right;
    right.leaf = node->leaf;
    right.key_len = k;
    node->MoveTail(split, &right);
    // The new page slots in between this page and its old right sibling: its links point to both,
    // and that sibling's left link and this page's right link are turned to it.
    right.left = off;
    right.right = node->right;
    XB_DB_RETURN_IF_ERROR(SetLink(node->right, &Node::left, new_off));
    node->right = new_off;
    const bool was_root = node->root;
    node->root = false;
    // PutNode takes `right` by move; right_node points at the cached copy.
    const Node* right_node = file_->PutNode(new_off, std::move(right));
    file_->MarkDirty(off, this);
    file_->MarkDirty(new_off, this);
    const int ll = node->size() - 1;
    const int rl = right_node->size() - 1;
    // Splitting the top of the path leaves no parent to take the new page. A fresh interior root
    // therefore gets two entries, each the last entry of one half, and the header points at it;
    // nothing above needs fixing, so the walk ends.
    if (was_root || level == 0) {
      uint32_t root_off = 0;
      XB_DB_RETURN_IF_ERROR(file_->AllocPage(&root_off));
      node = file_->CachedNode(off);
      right_node = file_->CachedNode(new_off);
      Node root;
      root.leaf = false;
      root.root = true;
      root.key_len = k;
      root.Insert(0, node->key(ll), node->recnos[ll], off);
      root.Insert(1, right_node->key(rl), right_node->recnos[rl], new_off);
      file_->PutNode(root_off, std::move(root));
      file_->MarkDirty(root_off, this);
      header_.root = root_off;
      file_->MarkHeaderDirty(this);
      return Status::Ok();
    }
    Node* parent = file_->CachedNode(path[level - 1].offset);
    const int pi = path[level - 1].index;
    // The parent entry for this page takes the left half's new last entry, and the right half's
    // last entry is inserted after it, leading to new_off. The next iteration then checks whether
    // the parent itself overflows.
    parent->SetEntry(pi, node->key(ll), node->recnos[ll]);
    parent->Insert(pi + 1, right_node->key(rl), right_node->recnos[rl], new_off);
    file_->MarkDirty(path[level - 1].offset, this);
  }
  return Status::Ok();
}

// Removes exactly (key, recno); *removed becomes true only when it was there. A missing entry
// leaves the tree and generation_ unchanged, though BeginWrite and EndWrite still run.
Status CdxTag::Remove(std::string_view key, uint32_t recno, bool* removed) {
  XB_DCHECK(key.size() == static_cast<std::size_t>(key_len()));
  if (removed) *removed = false;
  if (!updatable()) {
    return CorruptAt(header_offset_, "collation \"" + header_.collation + "\" cannot be updated");
  }
  XB_DB_RETURN_IF_ERROR(file_->BeginWrite());
  Status s = [&]() -> Status {
    std::vector<PathStep> path;
    XB_DB_RETURN_IF_ERROR(Descend(key, recno, &path));
    Node* leaf = file_->CachedNode(path.back().offset);
    const int at = path.back().index;
    if (at >= leaf->size() ||
        CompareEntry(leaf->key(at), leaf->recnos[at], Bytes(key), recno, key_len()) != 0) {
      return Status::Ok();
    }
    leaf->Erase(at);
    file_->MarkDirty(path.back().offset, this);
    ++generation_;
    if (removed) *removed = true;
    return RemoveAt(path);
  }();
  Status e = file_->EndWrite();
  return s.ok() ? e : s;
}

// After an entry left the page at the end of `path`: frees pages that became empty (unlinking
// them from their siblings and their parent), refreshes separators, and lets a root with a
// single child hand the root over to it.
Status CdxTag::RemoveAt(std::vector<PathStep>& path) {
  for (int level = static_cast<int>(path.size()) - 1; level >= 0; --level) {
    const uint32_t off = path[level].offset;
    Node* node = file_->CachedNode(off);
    if (node->size() == 0) {
      // The walk stops at the root, which stays the tree's only page. An interior root with no
      // entries has no children, so it becomes an empty leaf.
      if (level == 0) {
        if (!node->leaf) {  // an empty interior root becomes an empty leaf root
          node->leaf = true;
          node->children.clear();
          file_->MarkDirty(off, this);
        }
        break;
      }
      // An emptied page below the root is unlinked from both siblings, freed, and its entry erased
      // from the parent. The next iteration examines that parent, so emptiness can climb several
      // levels.
      const uint32_t left = node->left, right = node->right;
      XB_DB_RETURN_IF_ERROR(SetLink(left, &Node::right, right));
      XB_DB_RETURN_IF_ERROR(SetLink(right, &Node::left, left));
      file_->FreePage(off);
      Node* parent = file_->CachedNode(path[level - 1].offset);
      parent->Erase(path[level - 1].index);
      file_->MarkDirty(path[level - 1].offset, this);
      continue;
    }
    if (level > 0 && node->leaf && cdx::LeafBytes(*node, pad()) < kPageSize / 2) {
      // A leaf less than half full takes in its right sibling (same parent) when both fit in one
      // page, so deletions do not leave the tree full of sparse pages.
      Node* parent = file_->CachedNode(path[level - 1].offset);
      const int pi = path[level - 1].index;
      // Only a right sibling under the same parent is considered, so a merge touches one parent
      // entry list.
      if (pi + 1 < parent->size()) {
        const uint32_t right_off = parent->children[pi + 1];
        const Node* right = nullptr;
        XB_DB_RETURN_IF_ERROR(GetNode(right_off, &right));
        if (right->leaf && node->right == right_off) {
          // The merge is built in a copy; if the combined entries exceed a page, nothing changes.
          Node merged = *node;
          for (int i = 0; i < right->size(); ++i) merged.Insert(merged.size(), right->key(i), right->recnos[i]);
          if (cdx::LeafBytes(merged, pad()) <= kPageSize) {
            merged.right = right->right;
            XB_DB_RETURN_IF_ERROR(SetLink(right->right, &Node::left, off));
            *file_->CachedNode(off) = std::move(merged);
            node = file_->CachedNode(off);
            file_->FreePage(right_off);
            parent = file_->CachedNode(path[level - 1].offset);
            // After the sibling's entry is erased, entry pi leads to the merged page.
            // RefreshSeparator below then sets it to the merged page's last entry, the sibling's
            // former last entry.
            parent->Erase(pi + 1);
            file_->MarkDirty(off, this);
            file_->MarkDirty(path[level - 1].offset, this);
          }
        }
      }
    }
    if (level > 0) RefreshSeparator(path, level);
  }
  // A root with one child hands the root over to it.
  for (int guard = 0; guard < kMaxDepth; ++guard) {
    const Node* root = nullptr;
    XB_DB_RETURN_IF_ERROR(GetNode(header_.root, &root));
    if (root->leaf || root->size() != 1) break;
    const uint32_t child = root->children[0];
    const Node* c = nullptr;
    XB_DB_RETURN_IF_ERROR(GetNode(child, &c));
    file_->CachedNode(child)->root = true;
    file_->MarkDirty(child, this);
    file_->FreePage(header_.root);
    header_.root = child;
    file_->MarkHeaderDirty(this);
  }
  return Status::Ok();
}

// Lists the leaves in chain order from the leftmost one. leaf_offsets_[p] is leaf p's page,
// leaf_position_ maps a page to p, and leaf_prefix_[p] counts the keys before leaf p, with one
// extra element for the total. Example: leaves of 3, 0 and 2 keys give {0, 3, 3, 5}.
Status CdxTag::LeafIndex() {
  if (leaf_index_generation_ == generation_) return Status::Ok();
  leaf_offsets_.clear();
  leaf_prefix_.clear();
  leaf_position_.clear();
  std::vector<PathStep> path;
  XB_DB_RETURN_IF_ERROR(DescendTo(Target(Target::kFirst), &path));
  uint32_t off = path.back().offset;
  uint64_t total = 0;
  const uint64_t limit = file_->page_limit();
  while (off != kNoPage) {
    // A chain with more leaves than the file has pages must revisit one.
    if (leaf_offsets_.size() > limit) return CorruptAt(off, "leaf chain loops");
    const Node* n = nullptr;
    XB_DB_RETURN_IF_ERROR(GetNode(off, &n));
    if (!n->leaf) return CorruptAt(off, "sibling of a leaf is not a leaf");
    leaf_position_[off] = leaf_offsets_.size();
    leaf_offsets_.push_back(off);
    leaf_prefix_.push_back(total);
    total += static_cast<uint64_t>(n->size());
    off = n->right;
  }
  leaf_prefix_.push_back(total);
  leaf_index_generation_ = generation_;
  return Status::Ok();
}

// visible_prefix_ parallels leaf_prefix_ but counts only entries whose record is not in `hidden`.
// It is reused while the leaf index's generation and hidden.version() both stay the same.
Status CdxTag::VisibleIndex(const RecordSet& hidden) {
  XB_DB_RETURN_IF_ERROR(LeafIndex());
  if (visible_index_generation_ == leaf_index_generation_ && visible_index_version_ == hidden.version() &&
      visible_prefix_.size() == leaf_prefix_.size()) {
    return Status::Ok();
  }
  visible_prefix_.assign(leaf_prefix_.size(), 0);
  uint64_t total = 0;
  for (std::size_t p = 0; p < leaf_offsets_.size(); ++p) {
    visible_prefix_[p] = total;
    const Node* n = nullptr;
    XB_DB_RETURN_IF_ERROR(GetNode(leaf_offsets_[p], &n));
    for (uint32_t recno : n->recnos) total += hidden.Contains(recno) ? 0 : 1;
  }
  visible_prefix_.back() = total;
  visible_index_generation_ = leaf_index_generation_;
  visible_index_version_ = hidden.version();
  return Status::Ok();
}

// Key numbers count from 1 in leaf order. With leaf_prefix_ {0, 3, 3, 5}, k = 4 finds nothing >= 4
// before the total, so p = 2, the leaf holding keys 4 and 5; k = 3 stops at index 1, so p = 0. k
// must be at least 1, because 0 would stop at index 0 and wrap p.
std::size_t CdxTag::LeafOfKeyNo(uint64_t k) const {
  // The last leaf p with leaf_prefix_[p] < k (empty leaves share their prefix with the next).
  const auto it = std::lower_bound(leaf_prefix_.begin(), leaf_prefix_.end() - 1, k);
  return static_cast<std::size_t>(it - leaf_prefix_.begin()) - 1;
}

// *n becomes how many of the first k keys have records outside `hidden`. It is the visible count
// before k's leaf plus a scan of that leaf's first k - leaf_prefix_[p] entries; in the example, k
// = 4 scans one entry of leaf 2.
Status CdxTag::VisibleKeysUpTo(const RecordSet& hidden, uint64_t k, uint64_t* n) {
  CdxReadGuard g(*file_);
  XB_DB_RETURN_IF_ERROR(g.status());
  XB_DB_RETURN_IF_ERROR(VisibleIndex(hidden));
  *n = 0;
  if (k == 0) return Status::Ok();
  XB_DCHECK(k <= leaf_prefix_.back());
  const std::size_t p = LeafOfKeyNo(k);
  const Node* leaf = nullptr;
  XB_DB_RETURN_IF_ERROR(GetNode(leaf_offsets_[p], &leaf));
  uint64_t visible = visible_prefix_[p];
  const uint64_t upto = k - leaf_prefix_[p];
  for (uint64_t i = 0; i < upto; ++i) visible += hidden.Contains(leaf->recnos[i]) ? 0 : 1;
  *n = visible;
  return Status::Ok();
}

// The inverse of VisibleKeysUpTo: *k becomes the key number of the n-th visible key, or 0 when n
// is 0 or larger than the visible total.
Status CdxTag::KeyNoOfVisible(const RecordSet& hidden, uint64_t n, uint64_t* k) {
  CdxReadGuard g(*file_);
  XB_DB_RETURN_IF_ERROR(g.status());
  XB_DB_RETURN_IF_ERROR(VisibleIndex(hidden));
  *k = 0;
  if (n == 0 || n > visible_prefix_.back()) return Status::Ok();
  // The leaf p with visible_prefix_[p] < n <= visible_prefix_[p + 1].
  const auto it = std::lower_bound(visible_prefix_.begin(), visible_prefix_.end() - 1, n);
  const std::size_t p = static_cast<std::size_t>(it - visible_prefix_.begin()) - 1;
  const Node* leaf = nullptr;
  XB_DB_RETURN_IF_ERROR(GetNode(leaf_offsets_[p], &leaf));
  // left counts down the visible entries still to pass in leaf p. The entry that brings it to zero
  // is numbered leaf_prefix_[p] + i + 1, since key numbers start at 1.
  uint64_t left = n - visible_prefix_[p];
  for (std::size_t i = 0; i < leaf->recnos.size(); ++i) {
    if (hidden.Contains(leaf->recnos[i])) continue;
    if (--left == 0) {
      *k = leaf_prefix_[p] + i + 1;
      return Status::Ok();
    }
  }
  // The counts say leaf p holds at least `left` visible entries, so running out means the leaf no
  // longer matches them.
  return CorruptAt(leaf_offsets_[p], "leaf changed while it was counted");
}

Status CdxTag::KeyCount(uint64_t* count) {
  CdxReadGuard g(*file_);
  XB_DB_RETURN_IF_ERROR(g.status());
  XB_DB_RETURN_IF_ERROR(LeafIndex());
  *count = leaf_prefix_.back();
  return Status::Ok();
}

Status CdxTag::ReadAll(KeyList* out) {
  CdxReadGuard g(*file_);
  XB_DB_RETURN_IF_ERROR(g.status());
  XB_DB_RETURN_IF_ERROR(LeafIndex());
  *out = KeyList(key_len());
  out->Reserve(leaf_prefix_.back());
  for (uint32_t off : leaf_offsets_) {
    const Node* n = nullptr;
    XB_DB_RETURN_IF_ERROR(GetNode(off, &n));
    for (int i = 0; i < n->size(); ++i) {
      out->Add({reinterpret_cast<const char*>(n->key(i)), static_cast<std::size_t>(key_len())}, n->recnos[i]);
    }
  }
  return Status::Ok();
}

}  // namespace xb::db
