#include "platform/db/cdx_search_block.h"

#include <string>

#include "platform/db/cdx_internal.h"

namespace xb::db {

using cdx::kNoPage;
using cdx::kPageSize;
using cdx::Node;

namespace cdx_internal {

// Leading bytes that every key of `node` shares. Keys are in order [C1], but a damaged page's
// may not be, so every key is looked at.
std::size_t SharedBytes(const Node& node) {
  std::size_t shared = node.size() == 0 ? 0 : static_cast<std::size_t>(node.key_len);
  for (int i = 1; i < node.size() && shared > 0; ++i) {
    std::size_t s = 0;
    while (s < shared && node.key(0)[s] == node.key(i)[s]) ++s;
    shared = s;
  }
  return shared;
}

void FillBlock(const Node& node, std::size_t shared, const BlockLayout& layout, uint8_t* b) {
  const auto n = static_cast<std::size_t>(node.size());
  const auto k = static_cast<std::size_t>(node.key_len);
  os::EncodeFixed64(b, static_cast<uint64_t>(n) | static_cast<uint64_t>(node.right) << 32);
  os::EncodeFixed64(b + 8, static_cast<uint64_t>(k) | static_cast<uint64_t>(shared) << 16 |
                     static_cast<uint64_t>(node.leaf ? 1 : 0) << 32 | static_cast<uint64_t>(layout.keys_at) << 40);
  if (shared > 0) std::memcpy(b + kSharedAt, node.key(0), shared);
  for (std::size_t i = 0; i < n; ++i) {
    os::EncodeFixed32(b + layout.links_at + 4 * i, node.recnos[i]);
    if (!node.leaf) os::EncodeFixed32(b + layout.links_at + 4 * (n + i), node.children[i]);
    std::memcpy(b + layout.keys_at + i * (k - shared), node.key(static_cast<int>(i)) + shared, k - shared);
  }
}

}  // namespace cdx_internal

using namespace cdx_internal;

Status CdxTag::LoadBlock(uint32_t offset, const uint8_t** block) {
  if (const uint8_t* cached = file_->FindBlock(offset)) {
    // Built for a tag of another key length: the page is shared by two trees.
    return CorruptAt(offset,
                     "page belongs to a tag of key length " + std::to_string(PageView(cached).key_len()));
  }
  const Node* node = nullptr;
  XB_DB_RETURN_IF_ERROR(GetNode(offset, &node));
  if (node->key_len != key_len()) {
    return CorruptAt(offset, "page belongs to a tag of key length " + std::to_string(node->key_len));
  }
  const std::size_t shared = SharedBytes(*node);
  const BlockLayout layout(static_cast<std::size_t>(node->size()), static_cast<std::size_t>(node->key_len), shared,
                           node->leaf);
  uint8_t* b = file_->NewBlock(offset, layout.bytes);
  FillBlock(*node, shared, layout, b);
  *block = b;
  return Status::Ok();
}

// Descends from the root to the leaf holding the first entry that is not before the target. In
// each interior page the first entry whose separator (the child's last key) is not before the
// target leads down; when every separator is before it, the last child does (the position is
// then past the end of that leaf).
Status CdxTag::DescendTo(const Target& target, std::vector<PathStep>* path) {
  path->clear();
  uint32_t offset = root();
  file_->PrefetchBlock(offset);
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    const uint8_t* block = nullptr;
    XB_DB_RETURN_IF_ERROR(GetBlock(offset, &block));
    const PageView page(block);
    const int n = page.size();
    if (!page.leaf() && n == 0) return CorruptAt(offset, "interior page without keys");
    int at = target.Search(page);
    if (page.leaf()) {
      path->push_back({offset, at});
      return Status::Ok();
    }
    if (at == n) at = n - 1;
    path->push_back({offset, at});
    offset = page.child(at);
    file_->PrefetchBlock(offset);
  }
  return CorruptAt(root(), "tree deeper than " + std::to_string(kMaxDepth) + " levels");
}

Status CdxTag::Descend(std::string_view key, uint32_t recno, std::vector<PathStep>* path) {
  return DescendTo(Target(Target::kEntry, Bytes(key), static_cast<std::size_t>(key_len()), recno), path);
}

}  // namespace xb::db
