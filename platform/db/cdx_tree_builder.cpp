/*
 * Writes a new tag bottom-up from entries handed in sorted order. TreeBuilder packs entries into
 * one leaf at a time, tracking the bytes the encoded leaf will take, and appends each full leaf to
 * a PageSink. Every leaf except a lone root leaves its last entry and page offset in uppers_.
 * Finish writes the last leaf, then builds interior levels from those entries, each level feeding
 * the next, until one page, the root, remains. PageSink gathers appended pages in memory and
 * writes them at buffer_start_, so pages land one after another and neighbour links follow from
 * offsets.
 */
#include "platform/db/cdx_tree_builder.h"

#include <algorithm>
#include <cstring>

#include "platform/db/cdx_internal.h"
#include "platform/os/coding.h"
#include "platform/os/file.h"

namespace xb::db {

using cdx::kNoPage;
using cdx::kPageSize;
using cdx::Node;

namespace {

// The buffer grows from the first to the second as pages come (a small index takes little), then
// is written each time it is full.
constexpr std::size_t kFirstSinkBytes = std::size_t{16} << 10;
constexpr std::size_t kSinkBytes = std::size_t{1} << 20;

}  // namespace

PageSink::PageSink(os::File* file, std::string path, uint64_t start)
    : file_(file), path_(std::move(path)), buffer_start_(start) {}

// Returns n zeroed bytes at the buffer's end. The buffer doubles, growing to at least 16 KiB and
// to used_ + n, but never past 1 MiB. Once it is capped, a request that does not fit flushes
// first. Resizing can move the buffer, so an earlier pointer is good only until the next Append.
Result<uint8_t*> PageSink::Append(std::size_t n) {
  if (used_ + n > buffer_.size() && buffer_.size() < kSinkBytes) {
    buffer_.resize(std::min(kSinkBytes, std::max({buffer_.size() * 2, used_ + n, kFirstSinkBytes})));
  }
  if (used_ + n > buffer_.size()) XB_DB_RETURN_IF_ERROR(Flush());
  uint8_t* room = buffer_.data() + used_;
  std::memset(room, 0, n);
  used_ += n;
  return room;
}

Status PageSink::WriteAt(uint64_t offset, const uint8_t* bytes, std::size_t n) {
  // Offsets at or past buffer_start_ are still in memory and are patched there; earlier ones have
  // already been flushed, so they are written to the file.
  if (offset >= buffer_start_) {
    std::memcpy(buffer_.data() + (offset - buffer_start_), bytes, n);
    return Status::Ok();
  }
  os::Status s = file_->WriteAt(offset, bytes, n);
  return s.ok() ? Status::Ok() : cdx_internal::FromOs(s, path_);
}

Status PageSink::Flush() {
  if (used_ == 0) return Status::Ok();
  os::Status s = file_->WriteAt(buffer_start_, buffer_.data(), used_);
  if (!s.ok()) return cdx_internal::FromOs(s, path_);
  // The flushed bytes now lie before buffer_start_, so the buffer starts over at the file offset
  // that follows them.
  buffer_start_ += used_;
  used_ = 0;
  return Status::Ok();
}

TreeBuilder::TreeBuilder(PageSink* sink, int key_len, uint8_t pad) : sink_(sink), key_len_(key_len), pad_(pad) {
  leaf_.leaf = true;
  leaf_.key_len = key_len;
  SetLayout(0);
}

void TreeBuilder::SetLayout(uint32_t max_recno) {
  const cdx::LeafLayout l = cdx::ChooseLeafLayout(key_len_, max_recno);
  entry_bytes_ = l.entry_bytes;
  // rec_limit_ is the largest record number the layout holds, 2^rec_bits - 1; at 32 or more bits
  // it is the full 32-bit range, which avoids shifting by 32.
  rec_limit_ = l.rec_bits >= 32 ? 0xFFFFFFFFu : (1u << l.rec_bits) - 1;
}

// Prices the entry against the leaf as it stands. Trailing pad bytes and bytes shared with the
// previous key are not stored, so only `fresh` bytes join the pool, and every entry costs
// entry_bytes. It returns true when the header, n + 1 entries and the grown pool fit in a page.
bool TreeBuilder::Fits(const uint8_t* key, uint32_t recno, Cost* cost) const {
  const int n = leaf_.size();
  cost->trail = cdx::TrailCount(key, key_len_, pad_);
  cost->dup = n == 0 ? 0 : cdx::DupCount(leaf_.key(n - 1), key, key_len_, cost->trail);
  cost->fresh = static_cast<std::size_t>(key_len_ - cost->dup - cost->trail);
  // The layout changes only when the record number needs more bits than the entries hold.
  cost->entry_bytes =
      recno > rec_limit_ ? cdx::ChooseLeafLayout(key_len_, std::max(recno, max_recno_)).entry_bytes : entry_bytes_;
  const std::size_t bytes = cdx::kLeafHeaderSize +
                            static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(cost->entry_bytes) + pool_ +
                            cost->fresh;
  return bytes <= kPageSize;
}

Status TreeBuilder::Add(const uint8_t* key, uint32_t recno) {
  Cost cost;
  if (!Fits(key, recno, &cost)) {
    XB_DB_RETURN_IF_ERROR(WriteLeaf(true));
    // Against the emptied leaf there is no previous key, so dup is 0 and every byte but the
    // trailing pad is fresh.
    Fits(key, recno, &cost);
  }
  const int n = leaf_.size();
  dups_[n] = static_cast<uint8_t>(cost.dup);
  trails_[n] = static_cast<uint8_t>(cost.trail);
  leaf_.keys.insert(leaf_.keys.end(), key, key + key_len_);
  leaf_.recnos.push_back(recno);
  pool_ += cost.fresh;
  if (recno > max_recno_) {
    max_recno_ = recno;
    // Wider record numbers may need wider entries, so later Fits calls price entries at the new
    // layout's width.
    if (recno > rec_limit_) SetLayout(recno);
  }
  return Status::Ok();
}

// The leaf goes at the sink's tail. With more to come, its right link is the very next page,
// because the next page appended is the next leaf. A leaf that is both first and last is the root;
// any other records (last key, recno, offset) in uppers_, key_len_ + 8 bytes each.
Status TreeBuilder::WriteLeaf(bool more) {
  const auto offset = static_cast<uint32_t>(sink_->tail());
  leaf_.left = prev_leaf_;
  leaf_.right = more ? offset + static_cast<uint32_t>(kPageSize) : kNoPage;
  leaf_.root = !more && prev_leaf_ == kNoPage;
  auto page = sink_->Append(kPageSize);
  if (!page.ok()) return page.status();
  const bool ok = cdx::EncodeLeaf(leaf_, dups_, trails_, pool_, max_recno_, page.value());
  (void)ok;  // fits by construction
  if (!leaf_.root) {
    const int last = leaf_.size() - 1;
    const std::size_t at = uppers_.size();
    uppers_.resize(at + static_cast<std::size_t>(key_len_) + 8);
    std::memcpy(uppers_.data() + at, leaf_.key(last), static_cast<std::size_t>(key_len_));
    os::EncodeFixed32(uppers_.data() + at + key_len_, leaf_.recnos[last]);
    os::EncodeFixed32(uppers_.data() + at + key_len_ + 4, offset);
  }
  prev_leaf_ = offset;
  leaf_.keys.clear();
  leaf_.recnos.clear();
  pool_ = 0;
  max_recno_ = 0;
  SetLayout(0);
  return Status::Ok();
}

// Turns packed (key, recno, child) entries into as few interior pages as capacity allows, written
// one after another so their links are offsets a page apart. `entries` is then replaced by one
// entry per page. Example: 7 entries at capacity 3 make pages of 3, 3 and 1, leaving 3 entries.
Status TreeBuilder::WriteLevel(std::vector<uint8_t>& entries, uint32_t* root) {
  const std::size_t w = static_cast<std::size_t>(key_len_) + 8;
  const std::size_t n = entries.size() / w;
  const auto capacity = static_cast<std::size_t>(cdx::InteriorCapacity(key_len_));
  const std::size_t pages = (n + capacity - 1) / capacity;
  std::vector<uint8_t> next;
  next.reserve(pages * w);
  Node page;
  page.leaf = false;
  page.key_len = key_len_;
  for (std::size_t p = 0; p < pages; ++p) {
    const auto offset = static_cast<uint32_t>(sink_->tail());
    page.keys.clear();
    page.recnos.clear();
    page.children.clear();
    const std::size_t from = p * capacity, to = std::min(n, from + capacity);
    for (std::size_t i = from; i < to; ++i) {
      const uint8_t* e = entries.data() + i * w;
      page.keys.insert(page.keys.end(), e, e + key_len_);
      page.recnos.push_back(os::DecodeFixed32(e + key_len_));
      page.children.push_back(os::DecodeFixed32(e + key_len_ + 4));
    }
    page.left = p == 0 ? kNoPage : offset - static_cast<uint32_t>(kPageSize);
    page.right = p + 1 < pages ? offset + static_cast<uint32_t>(kPageSize) : kNoPage;
    page.root = pages == 1;
    auto room = sink_->Append(kPageSize);
    if (!room.ok()) return room.status();
    const bool ok = cdx::EncodePage(page, pad_, room.value());
    (void)ok;  // at most InteriorCapacity entries
    const uint8_t* last = entries.data() + (to - 1) * w;
    const std::size_t at = next.size();
    next.resize(at + w);
    // Key and recno are copied, and this page's offset takes the child offset's place.
    std::memcpy(next.data() + at, last, w - 4);
    os::EncodeFixed32(next.data() + at + w - 4, offset);
    if (pages == 1) *root = offset;
  }
  entries.swap(next);
  return Status::Ok();
}

Status TreeBuilder::Finish(uint32_t* root) {
  const bool only_leaf = prev_leaf_ == kNoPage;
  const auto last_leaf = static_cast<uint32_t>(sink_->tail());
  XB_DB_RETURN_IF_ERROR(WriteLeaf(false));
  // With no earlier leaf, the one just written is the root, and no interior level is needed.
  if (only_leaf) {
    *root = last_leaf;
    return Status::Ok();
  }
  for (;;) {
    // This is decided before WriteLevel swaps in the next level: when the current entries fit one
    // page, this write produces the root.
    const bool done = uppers_.size() / (static_cast<std::size_t>(key_len_) + 8) <=
                      static_cast<std::size_t>(cdx::InteriorCapacity(key_len_));
    XB_DB_RETURN_IF_ERROR(WriteLevel(uppers_, root));
    if (done) return Status::Ok();
  }
}

}  // namespace xb::db
