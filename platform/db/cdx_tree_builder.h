// TreeBuilder: the block builder of a whole-file rewrite [C3 of cdx_file.h]. It lays out one tag's
// tree bottom-up in a file image from keys given in order: leaves fill left to right until the
// next key does not fit, each full page hands its last key to the level above.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/cdx_format.h"

namespace xb::db {

class TreeBuilder {
 public:
  TreeBuilder(std::string* image, int key_len, uint8_t pad)
      : image_(image), key_len_(key_len), pad_(pad) {}

  void Add(const uint8_t* key, uint32_t recno) { AddAt(0, key, recno, cdx::kNoPage); }

  // Writes the open pages and returns the root offset.
  uint32_t Finish() {
    if (levels_.empty()) {
      Level& l = NewLevel(0);
      l.node.root = true;
      Write(l);
      return l.offset;
    }
    for (std::size_t level = 0;; ++level) {
      if (level + 1 == levels_.size()) {
        levels_[level].node.root = true;
        Write(levels_[level]);
        return levels_[level].offset;
      }
      Write(levels_[level]);
      const cdx::Node& n = levels_[level].node;
      const int last = n.size() - 1;
      std::vector<uint8_t> key(n.key(last), n.key(last) + key_len_);
      const uint32_t recno = n.recnos[last];
      AddAt(level + 1, key.data(), recno, levels_[level].offset);
    }
  }

 private:
  struct Level {
    cdx::Node node;
    uint32_t offset = cdx::kNoPage;
    std::size_t pool = 0;
    uint32_t max_recno = 0;
    int entry_bytes = 3;
  };

  uint32_t Alloc() {
    const auto off = static_cast<uint32_t>(image_->size());
    image_->resize(image_->size() + cdx::kPageSize);
    return off;
  }

  Level& NewLevel(std::size_t level) {
    Level l;
    l.node.leaf = level == 0;
    l.node.key_len = key_len_;
    l.offset = Alloc();
    l.entry_bytes = cdx::ChooseLeafLayout(key_len_, 0).entry_bytes;
    levels_.push_back(std::move(l));
    return levels_.back();
  }

  void Write(const Level& l) {
    const bool ok = cdx::EncodePage(l.node, pad_, reinterpret_cast<uint8_t*>(image_->data()) + l.offset);
    (void)ok;  // fits by construction
  }

  bool Fits(const Level& l, const uint8_t* key, uint32_t recno, std::size_t* fresh, int* entry_bytes) const {
    if (!l.node.leaf) return l.node.size() < cdx::InteriorCapacity(key_len_);
    const int trail = cdx::TrailCount(key, key_len_, pad_);
    const int n = l.node.size();
    const int dup = n == 0 ? 0 : cdx::DupCount(l.node.key(n - 1), key, key_len_, trail);
    *fresh = static_cast<std::size_t>(key_len_ - dup - trail);
    *entry_bytes = recno > l.max_recno
                       ? cdx::ChooseLeafLayout(key_len_, recno).entry_bytes
                       : l.entry_bytes;
    const std::size_t bytes = cdx::kLeafHeaderSize +
                              static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(*entry_bytes) +
                              l.pool + *fresh;
    return bytes <= cdx::kPageSize;
  }

  void AddAt(std::size_t level, const uint8_t* key, uint32_t recno, uint32_t child) {
    if (level == levels_.size()) NewLevel(level);
    std::size_t fresh = 0;
    int entry_bytes = 0;
    if (!Fits(levels_[level], key, recno, &fresh, &entry_bytes)) {
      const uint32_t next = Alloc();
      levels_[level].node.right = next;
      Write(levels_[level]);
      const cdx::Node& full = levels_[level].node;
      const int last = full.size() - 1;
      std::vector<uint8_t> last_key(full.key(last), full.key(last) + key_len_);
      const uint32_t last_recno = full.recnos[last];
      const uint32_t full_offset = levels_[level].offset;
      AddAt(level + 1, last_key.data(), last_recno, full_offset);
      Level& l = levels_[level];
      l.node.keys.clear();
      l.node.recnos.clear();
      l.node.children.clear();
      l.node.left = full_offset;
      l.node.right = cdx::kNoPage;
      l.offset = next;
      l.pool = 0;
      l.max_recno = 0;
      l.entry_bytes = cdx::ChooseLeafLayout(key_len_, 0).entry_bytes;
      Fits(l, key, recno, &fresh, &entry_bytes);
    }
    Level& l = levels_[level];
    l.node.keys.insert(l.node.keys.end(), key, key + key_len_);
    l.node.recnos.push_back(recno);
    if (!l.node.leaf) l.node.children.push_back(child);
    l.pool += fresh;
    l.max_recno = std::max(l.max_recno, recno);
    l.entry_bytes = entry_bytes == 0 ? l.entry_bytes : entry_bytes;
  }

  std::string* image_;
  int key_len_;
  uint8_t pad_;
  std::vector<Level> levels_;
};

}  // namespace xb::db
