/*
 * Reads index pages and keeps their in-memory forms and pending writes. ReadPage and ReadPages
 * read the file but overlay dirty_raw_, the raw bytes of freed pages not yet written. The page
 * table nodes_ is indexed by offset / kPageSize and holds each page's decoded Node and its search
 * block; blocks are carved from growing chunks and recycled through per-size free lists. Changes
 * recorded by MarkDirty, FreePage, AllocPage and MarkHeaderDirty must happen inside a write
 * bracket. Flush writes them in a fixed order: nodes, raw pages, tag roots, then the free-list
 * head.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

#include "platform/db/cdx_file.h"
#include "platform/db/cdx_internal.h"
#include "platform/db/cdx_search_block.h"
#include "platform/os/coding.h"
#include "platform/os/file.h"
#include "platform/os/debug_check.h"

namespace xb::db {

using cdx::kNoPage;
using cdx::kPageSize;
using cdx::Node;
using namespace cdx_internal;

Status CdxFile::ReadPage(uint32_t offset, uint8_t* page) {
  // A freed page still pending reads as its free-list link, not as its old contents on disk.
  auto pending = dirty_raw_.find(offset);
  if (pending != dirty_raw_.end()) {
    std::memcpy(page, pending->second.data(), kPageSize);
    return Status::Ok();
  }
  auto r = file_->ReadAt(offset, page, kPageSize);
  if (!r.ok()) return FromOs(r.status(), path_);
  if (r.value() != kPageSize) return Corrupt("", offset, "page cut short by the end of the file");
  return Status::Ok();
}

Status CdxFile::ReadPages(uint32_t offset, std::size_t max_bytes, std::vector<uint8_t>* pages) {
  // At least one page is asked for even when max_bytes is smaller, clipped to file_size_, and then
  // rounded down to whole pages.
  const uint64_t end = std::min<uint64_t>(file_size_, uint64_t{offset} + std::max(max_bytes, kPageSize));
  const std::size_t bytes = end > offset ? static_cast<std::size_t>((end - offset) / kPageSize * kPageSize) : 0;
  if (bytes == 0) return Corrupt("", offset, "page cut short by the end of the file");
  pages->resize(bytes);
  auto r = file_->ReadAt(offset, pages->data(), bytes);
  if (!r.ok()) return FromOs(r.status(), path_);
  if (r.value() < kPageSize) return Corrupt("", offset, "page cut short by the end of the file");
  // A short read is trimmed to whole pages; a read of under one page was refused above.
  pages->resize(r.value() / kPageSize * kPageSize);
  // Any pending raw page inside the range replaces what was read from disk.
  for (const auto& [at, raw] : dirty_raw_) {
    if (at >= offset && at - offset < pages->size()) std::memcpy(pages->data() + (at - offset), raw.data(), kPageSize);
  }
  return Status::Ok();
}

// The page table's blocks come from chunks growing from 64 KiB to 2 MiB; the 2 MiB ones are
// aligned so that the kernel may map each with one huge page. A dropped block goes to the free
// list of its size and is reused.
namespace {
constexpr std::size_t kBlockAlign = 64;
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;
constexpr std::size_t kHugeChunk = std::size_t{2} << 20;
}  // namespace

void CdxFile::PageTable::ChunkFree::operator()(uint8_t* chunk) const { std::free(chunk); }

void CdxFile::PageTable::resize(std::size_t n) {
  // Blocks past the new size go back to the free lists before their entries disappear.
  for (std::size_t page = n; page < entries_.size(); ++page) DropBlock(page);
  entries_.resize(n);
}

void CdxFile::PageTable::clear() {
  entries_.clear();
  free_.clear();
  chunks_.clear();
  chunk_next_ = nullptr;
  chunk_left_ = 0;
  next_chunk_bytes_ = 0;
}

void CdxFile::PageTable::FreeBlock(std::size_t page) {
  Entry& e = entries_[page];
  // The size class is the byte count in 64-byte units rounded up: 100 bytes gives 2 units (128
  // bytes).
  const std::size_t units = (e.block_bytes + kBlockAlign - 1) / kBlockAlign;
  if (units >= free_.size()) free_.resize(units + 1, nullptr);
  // A free block's first pointer-sized bytes hold the next block of its class, which makes an
  // intrusive list; memcpy avoids any alignment demand on the block.
  std::memcpy(e.block, &free_[units], sizeof(uint8_t*));
  free_[units] = e.block;
  e.block = nullptr;
  e.block_bytes = 0;
}

uint8_t* CdxFile::PageTable::NewBlock(std::size_t page, std::size_t bytes) {
  DropBlock(page);
  const std::size_t units = (bytes + kBlockAlign - 1) / kBlockAlign;
  const std::size_t room = units * kBlockAlign;
  uint8_t* block = nullptr;
  // The head of the matching class is reused first, and its stored link becomes the new head.
  if (units < free_.size() && free_[units] != nullptr) {
    block = free_[units];
    std::memcpy(&free_[units], block, sizeof(uint8_t*));
  } else {
    if (chunk_left_ < room) {
      // Chunk sizes double from 64 KiB: 64, 128, 256, 512 KiB, 1 MiB, then 2 MiB for the sixth
      // chunk and every chunk after it. A block larger than the step gets a chunk of its own size,
      // and what was left of the previous chunk is not used again.
      next_chunk_bytes_ = next_chunk_bytes_ == 0 ? kFirstChunk : std::min(2 * next_chunk_bytes_, kHugeChunk);
      const std::size_t size = std::max(next_chunk_bytes_, room);
      const std::size_t align = size >= kHugeChunk ? kHugeChunk : kBlockAlign;
      std::unique_ptr<uint8_t, ChunkFree> chunk(
          static_cast<uint8_t*>(std::aligned_alloc(align, (size + align - 1) / align * align)));
      if (!chunk) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
      if (align == kHugeChunk) (void)madvise(chunk.get(), size, MADV_HUGEPAGE);
#endif
      chunks_.push_back(std::move(chunk));
      chunk_next_ = chunks_.back().get();
      chunk_left_ = size;
    }
    block = chunk_next_;
    chunk_next_ += room;
    chunk_left_ -= room;
  }
  std::memset(block, 0, room);
  entries_[page].block = block;
  // The requested size is kept, not the rounded room; FreeBlock derives the same class from it.
  entries_[page].block_bytes = static_cast<uint32_t>(bytes);
  return block;
}

Node* CdxFile::PutNode(uint32_t offset, Node node) {
  const std::size_t page = offset / kPageSize;
  // The table at least doubles, so growing page by page stays cheap.
  if (page >= nodes_.size()) nodes_.resize(std::max<std::size_t>(page + 1, nodes_.size() * 2));
  // The old search block was built from the previous node and would no longer match it.
  nodes_.DropBlock(page);
  nodes_[page].node = std::make_unique<Node>(std::move(node));
  return nodes_[page].node.get();
}

void CdxFile::PrefetchBlock(uint32_t offset) const {
  const std::size_t page = offset / kPageSize;
  if (page < nodes_.size() && nodes_[page].block != nullptr) {
    Prefetch(nodes_[page].block, nodes_[page].block_bytes);
  }
}

void CdxFile::MarkDirty(uint32_t offset, CdxTag* tag) {
  XB_DCHECK(InWriteBracket());  // [C4][C5]
  dirty_nodes_[offset] = tag;
  // Without this, a page freed and then reused would have its pending link bytes written over the
  // new node, since Flush writes raw pages after nodes.
  dirty_raw_.erase(offset);
}

void CdxFile::MarkHeaderDirty(CdxTag* tag) {
  XB_DCHECK(InWriteBracket());
  if (std::find(dirty_headers_.begin(), dirty_headers_.end(), tag) == dirty_headers_.end()) {
    dirty_headers_.push_back(tag);
  }
}

Status CdxFile::AllocPage(uint32_t* offset) {
  XB_DCHECK(InWriteBracket());
  const uint32_t head = compound_.free_list;
  // Both 0 and kNoPage mean an empty free list, and the file grows instead.
  if (head != 0 && head != kNoPage) {
    if (head % kPageSize != 0 || head < cdx::kHeaderSize || head / kPageSize >= page_limit()) {
      return Corrupt("", 0, "free-page list points outside the file");
    }
    // A page still decoded here is in use (freeing one forgets it): reusing it would overwrite
    // a live page, and the split asking for room would lose the page it is splitting.
    if (head / kPageSize < nodes_.size() && nodes_[head / kPageSize].node) {
      return Corrupt("", head, "free-page list points at a page in use");
    }
    uint8_t page[kPageSize];
    XB_DB_RETURN_IF_ERROR(ReadPage(head, page));
    // A freed page's first four bytes link to the next free page, so the head moves down the list.
    compound_.free_list = os::DecodeFixed32(page);
    compound_dirty_ = true;
    // The pending link write and any stale cache entry go, because the page is about to be
    // rewritten as a node.
    dirty_raw_.erase(head);
    if (head / kPageSize < nodes_.size()) nodes_.Drop(head / kPageSize);
    *offset = head;
    return Status::Ok();
  }
  // With kPageSize P, a file of 1.5P is rounded to 2P, the new page sits at 2P and the size
  // becomes 3P.
  file_size_ = (file_size_ + kPageSize - 1) / kPageSize * kPageSize;
  *offset = static_cast<uint32_t>(file_size_);
  file_size_ += kPageSize;
  return Status::Ok();
}

void CdxFile::FreePage(uint32_t offset) {
  XB_DCHECK(InWriteBracket());
  if (offset / kPageSize < nodes_.size()) nodes_.Drop(offset / kPageSize);
  dirty_nodes_.erase(offset);
  std::vector<uint8_t> page(kPageSize, 0);
  // The page is pushed onto the list head, with kNoPage stored on disk as 0.
  const uint32_t head = compound_.free_list == kNoPage ? 0 : compound_.free_list;
  os::EncodeFixed32(page.data(), head);
  dirty_raw_[offset] = std::move(page);
  compound_.free_list = offset;
  compound_dirty_ = true;
}

Status CdxFile::Flush() {
  if (read_only()) return Status::Ok();
  uint8_t page[kPageSize];
  for (const auto& [offset, tag] : dirty_nodes_) {
    Node* node = CachedNode(offset);
    if (node == nullptr) continue;
    // The free-byte count is read back from the encoded page, so the node knows its on-disk room.
    if (!cdx::EncodePage(*node, tag->pad(), page)) return Corrupt(tag->name(), offset, "page overflow on write");
    node->stored_free = os::DecodeFixed16(page + 12);
    os::Status s = file_->WriteAt(offset, page, kPageSize);
    // An error returns before the set is cleared, so its entries stay marked for the next Flush.
    if (!s.ok()) return FromOs(s, path_);
  }
  dirty_nodes_.clear();
  for (const auto& [offset, bytes] : dirty_raw_) {
    os::Status s = file_->WriteAt(offset, bytes.data(), kPageSize);
    if (!s.ok()) return FromOs(s, path_);
  }
  dirty_raw_.clear();
  for (CdxTag* tag : dirty_headers_) {
    uint8_t root[4];
    os::EncodeFixed32(root, tag->header_.root);
    os::Status s = file_->WriteAt(tag->header_offset(), root, 4);
    if (!s.ok()) return FromOs(s, path_);
  }
  dirty_headers_.clear();
  if (compound_dirty_) {
    uint8_t free_list[4];
    os::EncodeFixed32(free_list, compound_.free_list);
    os::Status s = file_->WriteAt(4, free_list, 4);
    if (!s.ok()) return FromOs(s, path_);
    // Updating the seen stamp's free-list half keeps this write from looking like another handle's
    // change.
    std::memcpy(seen_stamp_, free_list, 4);
    compound_dirty_ = false;
  }
  return Status::Ok();
}

void CdxFile::DropCaches() {
  // Pages changed here and not yet written stay.
  for (std::size_t page = 0; page < nodes_.size(); ++page) {
    // Every search block goes, while decoded nodes are kept only where unwritten changes live.
    nodes_.DropBlock(page);
    if (nodes_[page].node && dirty_nodes_.count(static_cast<uint32_t>(page * kPageSize)) == 0) {
      nodes_[page].node.reset();
    }
  }
  // The generation counters move so that anything holding results from before can tell they are
  // out of date.
  for (auto& t : tags_) ++t->generation_;
  if (directory_) ++directory_->generation_;
}

}  // namespace xb::db
