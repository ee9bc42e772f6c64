// Page search blocks: a decoded page laid out again for searching, one block per page, kept in the
// file's page table beside the decoded page (cdx_page_cache.cpp). Used by the descents of a tag
// and by cursors; a block is dropped whenever its page may change and rebuilt on the next visit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/db/cdx_file.h"
#include "platform/os/coding.h"

namespace xb::db {

namespace cdx_internal {

// Page blocks. A page that a descent or a cursor passes is kept, beside its cdx::Node, as one
// block reached straight from the page table (CdxFile::PageTable), so that a search follows no
// pointer and touches few cache lines, all of which the step above asks for at once:
//   0-7      entry count n (bits 0-31), right sibling (bits 32-63)
//   8-15     key length k (bits 0-15), number p of leading bytes every key of the page shares
//            (bits 16-31), 1 for a leaf (bit 32), byte at which the keys begin (bits 40-63)
//   16       the p shared bytes, zero-padded to a multiple of 8
//   then     n record numbers and, in an interior page, n child offsets (uint32), padded to 8
//   then     each key without its shared bytes, k - p bytes apiece, and 8 zero bytes
// A target is compared with the shared bytes once per page, then with each key by bytes p to
// p + 7 as one big-endian number, and only when those are equal by the bytes after them.
constexpr std::size_t kSharedAt = 16;

// The high `n` bytes (n <= 8) of a big-endian word.
inline uint64_t HighBytes(std::size_t n) { return n >= 8 ? ~uint64_t{0} : ~(~uint64_t{0} >> (8 * n)); }

// The first n bytes of a and b compared as unsigned bytes: <0, 0, >0. Reads whole words, so both
// must be readable up to n + 7.
inline int CompareRange(const uint8_t* a, const uint8_t* b, std::size_t n) {
  for (std::size_t at = 0; at < n; at += 8) {
    const uint64_t keep = HighBytes(n - at);
    const uint64_t x = os::DecodeBigEndian64(a + at) & keep;
    const uint64_t y = os::DecodeBigEndian64(b + at) & keep;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

class PageView {
 public:
  explicit PageView(const uint8_t* block) : b_(block), w0_(os::DecodeFixed64(block)), w1_(os::DecodeFixed64(block + 8)) {}

  int size() const { return static_cast<int>(static_cast<uint32_t>(w0_)); }
  uint32_t right() const { return static_cast<uint32_t>(w0_ >> 32); }
  int key_len() const { return static_cast<int>(w1_ & 0xFFFF); }
  std::size_t shared() const { return static_cast<std::size_t>((w1_ >> 16) & 0xFFFF); }
  bool leaf() const { return ((w1_ >> 32) & 1) != 0; }
  const uint8_t* shared_bytes() const { return b_ + kSharedAt; }
  const uint8_t* recnos() const { return b_ + kSharedAt + (shared() + 7) / 8 * 8; }
  uint32_t recno(int i) const { return os::DecodeFixed32(recnos() + 4 * static_cast<std::size_t>(i)); }
  uint32_t child(int i) const { return os::DecodeFixed32(recnos() + 4 * static_cast<std::size_t>(size() + i)); }
  // Key i without its first shared() bytes.
  const uint8_t* rest(int i) const { return b_ + (w1_ >> 40) + static_cast<std::size_t>(i) * stride(); }
  std::size_t stride() const { return static_cast<std::size_t>(key_len()) - shared(); }
  // Writes key i in full (key_len() bytes) to out.
  void CopyKey(int i, char* out) const {
    std::memcpy(out, shared_bytes(), shared());
    std::memcpy(out + shared(), rest(i), stride());
  }

 private:
  const uint8_t* b_;
  uint64_t w0_;
  uint64_t w1_;
};

// Where a block's parts begin, for a page of n keys of k bytes sharing their first p bytes.
struct BlockLayout {
  std::size_t links_at;
  std::size_t keys_at;
  std::size_t bytes;

  BlockLayout(std::size_t n, std::size_t k, std::size_t p, bool leaf)
      : links_at(kSharedAt + (p + 7) / 8 * 8),
        keys_at(links_at + ((leaf ? 4 : 8) * n + 7) / 8 * 8),
        bytes(keys_at + n * (k - p) + 8) {}
};

// Leading bytes that every key of `node` shares.
std::size_t SharedBytes(const cdx::Node& node);
// Writes the block of `node` at b (zeroed, `layout.bytes` long).
void FillBlock(const cdx::Node& node, std::size_t shared, const BlockLayout& layout, uint8_t* b);

// Asks the processor to start loading [p, p + n) now: a search then waits for one round of
// memory instead of one per probe.
inline void Prefetch(const void* p, std::size_t n) {
  const char* b = static_cast<const char*>(p);
  for (std::size_t at = 0; at < n; at += 64) __builtin_prefetch(b + at);
}

}  // namespace cdx_internal

// Where a descent goes: the first entry that is not "before" the target.
struct CdxTag::Target {
  using PageView = cdx_internal::PageView;
  enum Mode { kFirst, kLast, kPrefixLess, kPrefixLessEq, kEntry };
  Mode mode;
  std::size_t len = 0;  // bytes compared (the prefix length, or the key length for kEntry)
  uint32_t recno = 0;
  uint8_t bytes[cdx::kMaxKeyLen + 8];  // the first len bytes, then zeros (compares read words)

  explicit Target(Mode m) : mode(m) {}
  Target(Mode m, const uint8_t* b, std::size_t n, uint32_t r) : mode(m), len(n), recno(r) {
    std::memcpy(bytes, b, n);
    std::memset(bytes + n, 0, 8);
  }

  // The first entry of `page` that is not before the target. Entries are in order [C1], so
  // "before" holds for a leading run of them.
  int Search(const PageView& page) const {
    const int n = page.size();
    if (mode == kFirst || n == 0) return 0;
    if (mode == kLast) return n;
    // Every key starts with the page's shared bytes: when the target differs there, it is
    // before or after all of them.
    const std::size_t p = page.shared();
    const int c = cdx_internal::CompareRange(page.shared_bytes(), bytes, std::min(p, len));
    if (c != 0) return c < 0 ? n : 0;
    // Bytes p to p + 7 of key and target (as far as the target goes) as numbers; the word read
    // from a key may run into the next key, or the block's zero end, past what `keep` keeps.
    const uint64_t keep = len > p ? cdx_internal::HighBytes(len - p) : 0;
    const uint64_t head = len > p ? os::DecodeBigEndian64(bytes + p) & keep : 0;
    const bool tail = len > p + 8;
    const std::size_t stride = page.stride();
    const uint8_t* rest = page.rest(0);
    auto key_rest = [&](int i) { return rest + static_cast<std::size_t>(i) * stride; };
    auto head_of = [&](int i) { return os::DecodeBigEndian64(key_rest(i)) & keep; };
    // Entry i, whose bytes p to p + 7 equal the target's, against the target.
    auto before_on_tie = [&](int i) {
      const int t = tail ? cdx_internal::CompareRange(key_rest(i) + 8, bytes + p + 8, len - p - 8) : 0;
      return t != 0 ? t < 0 : BeforeOnTie(page, i);
    };
    // The answer lies in [lo, hi]. Halving a long page first, then counting the entries of the
    // rest whose bytes p to p + 7 are below the target's (their cache lines are all on their way;
    // counting has no branch to mispredict); then the run of equal ones the rest of the compare
    // puts before the target.
    int lo = 0, hi = n;
    while (hi - lo > 16) {
      const int mid = (lo + hi) / 2;
      const uint64_t h = head_of(mid);
      if (h < head || (h == head && before_on_tie(mid))) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    int at = lo;
    for (int i = lo; i < hi; ++i) at += head_of(i) < head ? 1 : 0;
    while (at < hi && head_of(at) == head && before_on_tie(at)) ++at;
    return at;
  }

 private:
  // Entry i, whose first len bytes equal the target's, against the target.
  bool BeforeOnTie(const PageView& page, int i) const {
    switch (mode) {
      case kPrefixLess: return false;
      case kPrefixLessEq: return true;
      case kEntry: return page.recno(i) < recno;
      default: return false;
    }
  }
};

inline Status CdxTag::GetBlock(uint32_t offset, const uint8_t** block) {
  const uint8_t* cached = file_->FindBlock(offset);
  if (cached != nullptr && cdx_internal::PageView(cached).key_len() == key_len()) {
    *block = cached;
    return Status::Ok();
  }
  return LoadBlock(offset, block);
}

}  // namespace xb::db
