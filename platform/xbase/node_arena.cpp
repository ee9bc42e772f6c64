/*
 * Bump-allocates objects from a chain of heap blocks, each headed by a link to the block made
 * before; block sizes double from 1 KiB up to 64 KiB. Objects with a destructor carry a Cleanup
 * record, and the records form a newest-first list that the destructor runs before any block is
 * freed. Unmake rewinds only the newest allocation.
 */
#include "platform/xbase/node_arena.h"

#include <cstring>

namespace xb::expr {

struct NodeArena::Block {
  Block* next;
};

namespace {
// The objects of a block start past its header, aligned for any of them.
constexpr std::size_t kBlockHeader =
    (sizeof(void*) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
    alignof(std::max_align_t);
}  // namespace

NodeArena::~NodeArena() {
  // Records and objects live inside the blocks, so they must be destroyed before the blocks are
  // freed.
  for (Cleanup* c = cleanups_; c != nullptr; c = c->next) c->destroy(c->object);
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    ::operator delete(static_cast<void*>(blocks_));
    blocks_ = next;
  }
}

void* NodeArena::AllocateInNewBlock(std::size_t size) {
  // A request larger than the planned block gets a block of exactly its own size plus the header.
  const std::size_t bytes = std::max(next_block_size_, kBlockHeader + size);
  auto* block = static_cast<Block*>(::operator new(bytes));
  block->next = blocks_;
  blocks_ = block;
  // With the first block at 1024 bytes, later ones are 2048, 4096, and so on up to 65536, then
  // stay there.
  next_block_size_ = std::min(next_block_size_ * 2, kLargestBlockSize);
  char* at = reinterpret_cast<char*>(block) + kBlockHeader;
  next_ = at + size;
  end_ = reinterpret_cast<char*>(block) + bytes;
  return at;
}

void NodeArena::Unmake(const void* object) {
  // After one Unmake newest_ is null, so a second call for the same object does nothing.
  if (object == nullptr || object != newest_) return;
  // Trivially destructible objects have no record, so the head record is destroyed only when it
  // belongs to this object.
  if (cleanups_ != nullptr && cleanups_->object == object) {
    Cleanup* c = cleanups_;
    cleanups_ = c->next;
    c->destroy(c->object);
  }
  next_ = newest_start_;
  newest_ = nullptr;
}

std::string_view NodeArena::Copy(std::string_view text) {
  if (text.empty()) return {};
  char* at = static_cast<char*>(Allocate(text.size(), 1));
  std::memcpy(at, text.data(), text.size());
  newest_ = nullptr;  // Unmake must not give these bytes back
  return {at, text.size()};
}

}  // namespace xb::expr
