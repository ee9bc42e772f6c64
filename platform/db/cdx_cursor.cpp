/*
 * Moves a cursor over the leaf entries of one tag. Seeks go down from the root through the tag to
 * a leaf position, and Load copies the key and record number out of the page, so the cursor keeps
 * its place without holding the page. generation_ remembers the tag's generation at the last load.
 * When the tag has changed since then, Next, Prev and StillOnEntry first seek the saved key and
 * record number again. Key numbers come from the tag's leaf index: prefix counts of keys per leaf,
 * in chain order.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/db/cdx_file.h"
#include "platform/db/cdx_internal.h"
#include "platform/db/cdx_search_block.h"

namespace xb::db {

using cdx::kNoPage;
using cdx::kPageSize;
using cdx::Node;
using namespace cdx_internal;

// past_end says which end the cursor fell off (true after the last entry, false before the first),
// which decides what a later Next or Prev does.
void CdxCursor::SetOffEnd(bool past_end) {
  valid_ = false;
  past_end_ = past_end;
  leaf_ = kNoPage;
  generation_ = tag_->generation();
}

// Positions on entry `index` of leaf `leaf`, moving right past the leaf's end.
Status CdxCursor::Load(uint32_t leaf, int index) {
  // Right links are followed for at most page_limit steps, so a looping chain is reported as
  // damage instead of hanging.
  const uint64_t limit = tag_->file().page_limit();
  for (uint64_t steps = 0; leaf != kNoPage; ++steps) {
    if (steps > limit) return tag_->CorruptAt(leaf, "leaf chain loops");
    const uint8_t* block = nullptr;
    XB_DB_RETURN_IF_ERROR(tag_->GetBlock(leaf, &block));
    const PageView n(block);
    if (!n.leaf()) return tag_->CorruptAt(leaf, "sibling of a leaf is not a leaf");
    // An index at or beyond this leaf's size moves on to entry 0 of the right sibling, which also
    // skips empty leaves. For example, index 5 on a 5-entry leaf lands on the next leaf's first
    // entry.
    if (index < n.size()) {
      valid_ = true;
      leaf_ = leaf;
      index_ = index;
      key_.resize(static_cast<std::size_t>(tag_->key_len()));
      n.CopyKey(index, key_.data());
      recno_ = n.recno(index);
      generation_ = tag_->generation();
      return Status::Ok();
    }
    leaf = n.right();
    index = 0;
  }
  SetOffEnd(true);
  return Status::Ok();
}

Status CdxCursor::First() {
  CdxReadGuard g(tag_->file());
  XB_DB_RETURN_IF_ERROR(g.status());
  std::vector<CdxPathStep> path;
  XB_DB_RETURN_IF_ERROR(tag_->DescendTo(CdxTag::Target(CdxTag::Target::kFirst), &path));
  // Load starts at entry 0 of the leftmost leaf and moves right if that leaf is empty.
  return Load(path.back().offset, 0);
}

Status CdxCursor::Last() {
  CdxReadGuard g(tag_->file());
  XB_DB_RETURN_IF_ERROR(g.status());
  std::vector<CdxPathStep> path;
  XB_DB_RETURN_IF_ERROR(tag_->DescendTo(CdxTag::Target(CdxTag::Target::kLast), &path));
  leaf_ = path.back().offset;
  // Last aims one past the final entry and lets Prev step back, so empty leaves at the right end
  // are crossed leftward.
  index_ = path.back().index;  // one past the last entry of the last leaf
  valid_ = true;
  generation_ = tag_->generation();
  return Prev();
}

Status CdxCursor::SeekPrefix(std::string_view prefix, bool after) {
  CdxReadGuard g(tag_->file());
  XB_DB_RETURN_IF_ERROR(g.status());
  const std::size_t n = std::min(prefix.size(), static_cast<std::size_t>(tag_->key_len()));
  const uint8_t* p = Bytes(prefix);
  using Target = CdxTag::Target;
  XB_DB_RETURN_IF_ERROR(tag_->DescendTo(Target(after ? Target::kPrefixLessEq : Target::kPrefixLess, p, n, 0), &path_));
  return Load(path_.back().offset, path_.back().index);
}

Status CdxCursor::SeekEntry(std::string_view key, uint32_t recno) {
  CdxReadGuard g(tag_->file());
  XB_DB_RETURN_IF_ERROR(g.status());
  std::vector<CdxPathStep> path;
  XB_DB_RETURN_IF_ERROR(tag_->Descend(key, recno, &path));
  return Load(path.back().offset, path.back().index);
}

// The key and record are copied because SeekEntry overwrites them. exact is true only if that same
// entry still exists; otherwise the cursor sits where the entry would sort, or past the end.
Status CdxCursor::Resync(bool* exact) {
  *exact = false;
  const std::string key = key_;
  const uint32_t recno = recno_;
  XB_DB_RETURN_IF_ERROR(SeekEntry(key, recno));
  *exact = valid_ && key_ == key && recno_ == recno;
  return Status::Ok();
}

Status CdxCursor::Next() {
  CdxReadGuard g(tag_->file());
  XB_DB_RETURN_IF_ERROR(g.status());
  // A cursor before the start steps to the first entry; one past the end stays there.
  if (!valid_) return past_end_ ? Status::Ok() : First();
  if (generation_ != tag_->generation()) {
    bool exact = false;
    XB_DB_RETURN_IF_ERROR(Resync(&exact));
    // When the entry has gone, the seek has already landed on its successor, so stepping again
    // would skip an entry.
    if (!exact) return Status::Ok();  // already on the entry after the vanished one
  }
  return Load(leaf_, index_ + 1);
}

// After a resync the cursor counts as on an entry even if it is now the vanished entry's
// successor.
Status CdxCursor::StillOnEntry(bool* on) {
  *on = false;
  if (!valid_) return Status::Ok();
  if (generation_ != tag_->generation()) {
    bool exact = false;
    XB_DB_RETURN_IF_ERROR(Resync(&exact));
  }
  *on = valid_;
  return Status::Ok();
}

Status CdxCursor::LowestRecordToEnd(uint32_t* lowest) {
  *lowest = 0;
  CdxReadGuard g(tag_->file());
  XB_DB_RETURN_IF_ERROR(g.status());
  bool on = false;
  XB_DB_RETURN_IF_ERROR(StillOnEntry(&on));
  if (!on) return Status::Ok();
  uint32_t low = UINT32_MAX;
  XB_DB_RETURN_IF_ERROR(tag_->LowestRecordOfLeaves(leaf_, index_, &low));
  *lowest = low == UINT32_MAX ? 0 : low;
  return Status::Ok();
}

Status CdxCursor::Prev() {
  CdxReadGuard g(tag_->file());
  XB_DB_RETURN_IF_ERROR(g.status());
  // Prev from past the end goes to the last entry; a cursor before the first entry stays put.
  if (!valid_) return past_end_ ? Last() : Status::Ok();
  if (generation_ != tag_->generation()) {
    bool exact = false;
    XB_DB_RETURN_IF_ERROR(Resync(&exact));
    // If the resync ran off the right end, the entry's predecessor is the last entry. If it landed
    // on the successor, the step below reaches that predecessor.
    if (!valid_) return Last();
  }
  uint32_t leaf = leaf_;
  int index = index_ - 1;
  const uint64_t limit = tag_->file().page_limit();
  // The loop keeps walking left while the index is negative, so empty leaves (size - 1 = -1) are
  // crossed.
  for (uint64_t steps = 0; index < 0; ++steps) {
    if (steps > limit) return tag_->CorruptAt(leaf, "leaf chain loops");
    const Node* n = nullptr;
    XB_DB_RETURN_IF_ERROR(tag_->GetNode(leaf, &n));
    leaf = n->left;
    if (leaf == kNoPage) {
      SetOffEnd(false);
      return Status::Ok();
    }
    const Node* l = nullptr;
    XB_DB_RETURN_IF_ERROR(tag_->GetNode(leaf, &l));
    if (!l->leaf) return tag_->CorruptAt(leaf, "sibling of a leaf is not a leaf");
    index = l->size() - 1;
  }
  return Load(leaf, index);
}

Status CdxCursor::GoToKeyNo(uint64_t n) {
  CdxReadGuard g(tag_->file());
  XB_DB_RETURN_IF_ERROR(g.status());
  XB_DB_RETURN_IF_ERROR(tag_->LeafIndex());
  const auto& prefix = tag_->leaf_prefix_;
  // Key numbers start at 1 and prefix.back() is the total. 0 puts the cursor before the start, and
  // anything above the total puts it past the end.
  if (n == 0 || n > prefix.back()) {
    SetOffEnd(n != 0);
    return Status::Ok();
  }
  // The leaf p with prefix[p] < n <= prefix[p + 1].
  const auto it = std::lower_bound(prefix.begin(), prefix.end() - 1, n);
  std::size_t p = static_cast<std::size_t>(it - prefix.begin()) - 1;
  while (p + 1 < prefix.size() && prefix[p + 1] < n) ++p;
  return Load(tag_->leaf_offsets_[p], static_cast<int>(n - prefix[p] - 1));
}

Status CdxCursor::KeyNo(uint64_t* n) {
  CdxReadGuard g(tag_->file());
  XB_DB_RETURN_IF_ERROR(g.status());
  *n = 0;
  bool on = false;
  XB_DB_RETURN_IF_ERROR(StillOnEntry(&on));
  if (!on) return Status::Ok();
  XB_DB_RETURN_IF_ERROR(tag_->LeafIndex());
  const auto it = tag_->leaf_position_.find(leaf_);
  if (it == tag_->leaf_position_.end()) return tag_->CorruptAt(leaf_, "leaf not in the leaf chain");
  *n = tag_->leaf_prefix_[it->second] + static_cast<uint64_t>(index_) + 1;
  return Status::Ok();
}

bool CdxCursor::Matches(std::string_view prefix) const {
  if (!valid_) return false;
  // Only the shorter of the prefix and the key is compared, so an empty prefix matches any valid
  // entry.
  const std::size_t n = std::min(prefix.size(), key_.size());
  return std::memcmp(key_.data(), prefix.data(), n) == 0;
}

}  // namespace xb::db
