#include "platform/db/cdx_file.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <numeric>
#include <thread>

#include <sys/mman.h>

#include "platform/os/env.h"
#include "platform/os/file.h"
#include "platform/os/files.h"

namespace xb::db {

using cdx::kNoPage;
using cdx::kPageSize;
using cdx::Node;

namespace {

constexpr uint64_t kIndexLockByte = 0x7FFFFFFE;
constexpr int kMaxDepth = 64;

int CompareEntry(const uint8_t* a, uint32_t ra, const uint8_t* b, uint32_t rb, int k) {
  const int c = std::memcmp(a, b, static_cast<std::size_t>(k));
  if (c != 0) return c;
  return ra < rb ? -1 : ra > rb ? 1 : 0;
}

const uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string TrimName(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return std::string(s.substr(0, n));
}

Status FromOs(const os::Status& s, const std::string& path) {
  return Status::Os(s.os_code(), path, s.detail());
}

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

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline uint64_t LoadBe64(const uint8_t* p) { return __builtin_bswap64(Load64(p)); }
inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

// The high `n` bytes (n <= 8) of a big-endian word.
inline uint64_t HighBytes(std::size_t n) { return n >= 8 ? ~uint64_t{0} : ~(~uint64_t{0} >> (8 * n)); }

// The first n bytes of a and b compared as unsigned bytes: <0, 0, >0. Reads whole words, so both
// must be readable up to n + 7.
inline int CompareRange(const uint8_t* a, const uint8_t* b, std::size_t n) {
  for (std::size_t at = 0; at < n; at += 8) {
    const uint64_t keep = HighBytes(n - at);
    const uint64_t x = LoadBe64(a + at) & keep;
    const uint64_t y = LoadBe64(b + at) & keep;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

class PageView {
 public:
  explicit PageView(const uint8_t* block) : b_(block), w0_(Load64(block)), w1_(Load64(block + 8)) {}

  int size() const { return static_cast<int>(static_cast<uint32_t>(w0_)); }
  uint32_t right() const { return static_cast<uint32_t>(w0_ >> 32); }
  int key_len() const { return static_cast<int>(w1_ & 0xFFFF); }
  std::size_t shared() const { return static_cast<std::size_t>((w1_ >> 16) & 0xFFFF); }
  bool leaf() const { return ((w1_ >> 32) & 1) != 0; }
  const uint8_t* shared_bytes() const { return b_ + kSharedAt; }
  const uint8_t* recnos() const { return b_ + kSharedAt + (shared() + 7) / 8 * 8; }
  uint32_t recno(int i) const { return Load32(recnos() + 4 * static_cast<std::size_t>(i)); }
  uint32_t child(int i) const { return Load32(recnos() + 4 * static_cast<std::size_t>(size() + i)); }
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

// Writes the block of `node` at b (zeroed, `layout.bytes` long).
void FillBlock(const Node& node, std::size_t shared, const BlockLayout& layout, uint8_t* b) {
  const auto n = static_cast<std::size_t>(node.size());
  const auto k = static_cast<std::size_t>(node.key_len);
  Store64(b, static_cast<uint64_t>(n) | static_cast<uint64_t>(node.right) << 32);
  Store64(b + 8, static_cast<uint64_t>(k) | static_cast<uint64_t>(shared) << 16 |
                     static_cast<uint64_t>(node.leaf ? 1 : 0) << 32 | static_cast<uint64_t>(layout.keys_at) << 40);
  if (shared > 0) std::memcpy(b + kSharedAt, node.key(0), shared);
  for (std::size_t i = 0; i < n; ++i) {
    Store32(b + layout.links_at + 4 * i, node.recnos[i]);
    if (!node.leaf) Store32(b + layout.links_at + 4 * (n + i), node.children[i]);
    std::memcpy(b + layout.keys_at + i * (k - shared), node.key(static_cast<int>(i)) + shared, k - shared);
  }
}

// Asks the processor to start loading [p, p + n) now: a search then waits for one round of
// memory instead of one per probe.
inline void Prefetch(const void* p, std::size_t n) {
  const char* b = static_cast<const char*>(p);
  for (std::size_t at = 0; at < n; at += 64) __builtin_prefetch(b + at);
}

// Builds one tree bottom-up from keys given in order (section "fast path" of the README):
// pages fill left to right until the next key does not fit; each full page hands its last key
// to the level above.
class TreeBuilder {
 public:
  TreeBuilder(std::string* image, int key_len, uint8_t pad)
      : image_(image), key_len_(key_len), pad_(pad) {}

  void Add(const uint8_t* key, uint32_t recno) { AddAt(0, key, recno, kNoPage); }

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
      const Node& n = levels_[level].node;
      const int last = n.size() - 1;
      std::vector<uint8_t> key(n.key(last), n.key(last) + key_len_);
      const uint32_t recno = n.recnos[last];
      AddAt(level + 1, key.data(), recno, levels_[level].offset);
    }
  }

 private:
  struct Level {
    Node node;
    uint32_t offset = kNoPage;
    std::size_t pool = 0;
    uint32_t max_recno = 0;
    int entry_bytes = 3;
  };

  uint32_t Alloc() {
    const auto off = static_cast<uint32_t>(image_->size());
    image_->resize(image_->size() + kPageSize);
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
    return bytes <= kPageSize;
  }

  void AddAt(std::size_t level, const uint8_t* key, uint32_t recno, uint32_t child) {
    if (level == levels_.size()) NewLevel(level);
    std::size_t fresh = 0;
    int entry_bytes = 0;
    if (!Fits(levels_[level], key, recno, &fresh, &entry_bytes)) {
      const uint32_t next = Alloc();
      levels_[level].node.right = next;
      Write(levels_[level]);
      const Node& full = levels_[level].node;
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
      l.node.right = kNoPage;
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

}  // namespace

// ---------------------------------------------------------------------------------------------
// KeyList

void KeyList::Add(std::string_view key, uint32_t recno) {
  bytes_.insert(bytes_.end(), key.begin(), key.end());
  recnos_.push_back(recno);
}

void KeyList::Reserve(std::size_t n) {
  bytes_.reserve(n * static_cast<std::size_t>(key_len_));
  recnos_.reserve(n);
}

void KeyList::Sort(bool unique) {
  const std::size_t n = recnos_.size();
  const auto k = static_cast<std::size_t>(key_len_);
  const uint8_t* base = bytes_.data();
  // Sorting (first 24 key bytes as three numbers, position, record) items keeps nearly every
  // comparison inside one small array; only keys that share their first 24 bytes look at the rest.
  struct Item {
    uint64_t word[3];
    uint32_t index;
    uint32_t recno;
  };
  auto word = [&](const uint8_t* key, std::size_t from) {
    uint64_t h = 0;
    for (std::size_t b = from; b < from + 8; ++b) h = (h << 8) | (b < k ? key[b] : 0);
    return h;
  };
  std::vector<Item> items(n);
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t* key = base + i * k;
    items[i] = {{word(key, 0), word(key, 8), word(key, 16)}, static_cast<uint32_t>(i), recnos_[i]};
  }
  auto less = [&](const Item& a, const Item& b) {
    if (a.word[0] != b.word[0]) return a.word[0] < b.word[0];
    if (a.word[1] != b.word[1]) return a.word[1] < b.word[1];
    if (a.word[2] != b.word[2]) return a.word[2] < b.word[2];
    if (k > 24) {
      const int c = std::memcmp(base + a.index * k + 24, base + b.index * k + 24, k - 24);
      if (c != 0) return c < 0;
    }
    return a.recno < b.recno;
  };
  // Keys added in record order (as every rebuild adds them) are sorted by radix passes of 16 bits
  // over their first 24 bytes, least significant first; the passes are stable, so equal keys keep
  // their record order, and a pass in which every item has the same digit is left out (keys often
  // share whole stretches of bytes). What the 24 bytes leave equal, and keys added in any other
  // order, are sorted by comparison.
  bool in_record_order = true;
  for (std::size_t i = 1; i < n && in_record_order; ++i) in_record_order = recnos_[i - 1] < recnos_[i];
  if (in_record_order && n > 1) {
    std::vector<Item> spare(n);
    std::vector<uint32_t> count(1 << 16);
    for (int w = 2; w >= 0; --w) {
      for (int shift = 0; shift < 64; shift += 16) {
        auto digit = [&](const Item& item) { return static_cast<uint32_t>(item.word[w] >> shift) & 0xFFFF; };
        std::fill(count.begin(), count.end(), 0);
        for (const Item& item : items) ++count[digit(item)];
        if (count[digit(items[0])] == n) continue;
        uint32_t at = 0;
        for (uint32_t& c : count) {
          const uint32_t here = c;
          c = at;
          at += here;
        }
        for (const Item& item : items) spare[count[digit(item)]++] = item;
        items.swap(spare);
      }
    }
    if (k > 24) {
      auto same_prefix = [](const Item& a, const Item& b) {
        return a.word[0] == b.word[0] && a.word[1] == b.word[1] && a.word[2] == b.word[2];
      };
      for (std::size_t run = 0; run < n;) {
        std::size_t end = run + 1;
        while (end < n && same_prefix(items[end], items[run])) ++end;
        if (end - run > 1) {
          std::sort(items.begin() + static_cast<std::ptrdiff_t>(run), items.begin() + static_cast<std::ptrdiff_t>(end), less);
        }
        run = end;
      }
    }
  } else {
    std::sort(items.begin(), items.end(), less);
  }
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> recnos;
  bytes.resize(bytes_.size());
  recnos.reserve(n);
  uint8_t* out = bytes.data();
  const uint8_t* last = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t* key = base + items[i].index * k;
    if (unique && last != nullptr && std::memcmp(last, key, k) == 0) continue;
    std::memcpy(out, key, k);
    last = out;
    out += k;
    recnos.push_back(items[i].recno);
  }
  bytes.resize(static_cast<std::size_t>(out - bytes.data()));
  bytes_ = std::move(bytes);
  recnos_ = std::move(recnos);
}

// ---------------------------------------------------------------------------------------------
// CdxTag

CdxTag::CdxTag(CdxFile* file, std::string name, uint32_t header_offset, cdx::Header header)
    : file_(file), name_(std::move(name)), header_offset_(header_offset), header_(std::move(header)) {}

void CdxTag::SetKeyType(KeyType type) {
  if (type == key_type_) return;
  key_type_ = type;
  // Cached pages were decoded with the old pad byte.
  file_->DropCaches();
}

bool CdxTag::updatable() const {
  return header_.collation.empty() || header_.collation == "MACHINE";
}

Status CdxTag::CorruptAt(uint32_t offset, const std::string& what) const {
  return file_->Corrupt(name_, offset, what);
}

Status CdxTag::LoadNode(uint32_t offset, const Node** node) {
  // [C2] Pages lie on page boundaries past the compound header and inside the file.
  if (offset == kNoPage || offset % kPageSize != 0 || offset < cdx::kHeaderSize ||
      offset / kPageSize >= file_->page_limit()) {
    return CorruptAt(offset, "page offset outside the file");
  }
  uint8_t page[kPageSize];
  XB_DB_RETURN_IF_ERROR(file_->ReadPage(offset, page));
  Node decoded;
  Status s = cdx::DecodePage(page, key_len(), pad(), &decoded);
  if (!s.ok()) return CorruptAt(offset, s.message());
  *node = file_->PutNode(offset, std::move(decoded));
  return Status::Ok();
}

// Where a descent goes: the first entry that is not "before" the target.
struct CdxTag::Target {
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
    const int c = CompareRange(page.shared_bytes(), bytes, std::min(p, len));
    if (c != 0) return c < 0 ? n : 0;
    // Bytes p to p + 7 of key and target (as far as the target goes) as numbers; the word read
    // from a key may run into the next key, or the block's zero end, past what `keep` keeps.
    const uint64_t keep = len > p ? HighBytes(len - p) : 0;
    const uint64_t head = len > p ? LoadBe64(bytes + p) & keep : 0;
    const bool tail = len > p + 8;
    const std::size_t stride = page.stride();
    const uint8_t* rest = page.rest(0);
    auto key_rest = [&](int i) { return rest + static_cast<std::size_t>(i) * stride; };
    auto head_of = [&](int i) { return LoadBe64(key_rest(i)) & keep; };
    // Entry i, whose bytes p to p + 7 equal the target's, against the target.
    auto before_on_tie = [&](int i) {
      const int t = tail ? CompareRange(key_rest(i) + 8, bytes + p + 8, len - p - 8) : 0;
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

inline Status CdxTag::GetBlock(uint32_t offset, const uint8_t** block) {
  const uint8_t* cached = file_->FindBlock(offset);
  if (cached != nullptr && PageView(cached).key_len() == key_len()) {
    *block = cached;
    return Status::Ok();
  }
  return LoadBlock(offset, block);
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

Status CdxTag::Insert(std::string_view key, uint32_t recno, bool* inserted) {
  assert(key.size() == static_cast<std::size_t>(key_len()));
  if (inserted) *inserted = false;
  if (!updatable()) {
    return CorruptAt(header_offset_, "collation \"" + header_.collation + "\" cannot be updated");
  }
  XB_DB_RETURN_IF_ERROR(file_->BeginWrite());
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
    XB_DB_RETURN_IF_ERROR(Descend(key, recno, &path));
    Node* leaf = file_->CachedNode(path.back().offset);
    const int at = path.back().index;
    if (at < leaf->size() && CompareEntry(leaf->key(at), leaf->recnos[at], Bytes(key), recno, key_len()) == 0) {
      return Status::Ok();  // already there
    }
    leaf->Insert(at, Bytes(key), recno);
    file_->MarkDirty(path.back().offset, this);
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
    node = file_->CachedNode(off);
    Node right;
    right.leaf = node->leaf;
    right.key_len = k;
    node->MoveTail(split, &right);
    right.left = off;
    right.right = node->right;
    XB_DB_RETURN_IF_ERROR(SetLink(node->right, &Node::left, new_off));
    node->right = new_off;
    const bool was_root = node->root;
    node->root = false;
    const Node* right_node = file_->PutNode(new_off, std::move(right));
    file_->MarkDirty(off, this);
    file_->MarkDirty(new_off, this);
    const int ll = node->size() - 1;
    const int rl = right_node->size() - 1;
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
    parent->SetEntry(pi, node->key(ll), node->recnos[ll]);
    parent->Insert(pi + 1, right_node->key(rl), right_node->recnos[rl], new_off);
    file_->MarkDirty(path[level - 1].offset, this);
  }
  return Status::Ok();
}

Status CdxTag::Remove(std::string_view key, uint32_t recno, bool* removed) {
  assert(key.size() == static_cast<std::size_t>(key_len()));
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
      if (level == 0) {
        if (!node->leaf) {  // an empty interior root becomes an empty leaf root
          node->leaf = true;
          node->children.clear();
          file_->MarkDirty(off, this);
        }
        break;
      }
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
      if (pi + 1 < parent->size()) {
        const uint32_t right_off = parent->children[pi + 1];
        const Node* right = nullptr;
        XB_DB_RETURN_IF_ERROR(GetNode(right_off, &right));
        if (right->leaf && node->right == right_off) {
          Node merged = *node;
          for (int i = 0; i < right->size(); ++i) merged.Insert(merged.size(), right->key(i), right->recnos[i]);
          if (cdx::LeafBytes(merged, pad()) <= kPageSize) {
            merged.right = right->right;
            XB_DB_RETURN_IF_ERROR(SetLink(right->right, &Node::left, off));
            *file_->CachedNode(off) = std::move(merged);
            node = file_->CachedNode(off);
            file_->FreePage(right_off);
            parent = file_->CachedNode(path[level - 1].offset);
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

// ---------------------------------------------------------------------------------------------
// CdxCursor

void CdxCursor::SetOffEnd(bool past_end) {
  valid_ = false;
  past_end_ = past_end;
  leaf_ = kNoPage;
  generation_ = tag_->generation();
}

// Positions on entry `index` of leaf `leaf`, moving right past the leaf's end.
Status CdxCursor::Load(uint32_t leaf, int index) {
  const uint64_t limit = tag_->file().page_limit();
  for (uint64_t steps = 0; leaf != kNoPage; ++steps) {
    if (steps > limit) return tag_->CorruptAt(leaf, "leaf chain loops");
    const uint8_t* block = nullptr;
    XB_DB_RETURN_IF_ERROR(tag_->GetBlock(leaf, &block));
    const PageView n(block);
    if (!n.leaf()) return tag_->CorruptAt(leaf, "sibling of a leaf is not a leaf");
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
  return Load(path.back().offset, 0);
}

Status CdxCursor::Last() {
  CdxReadGuard g(tag_->file());
  XB_DB_RETURN_IF_ERROR(g.status());
  std::vector<CdxPathStep> path;
  XB_DB_RETURN_IF_ERROR(tag_->DescendTo(CdxTag::Target(CdxTag::Target::kLast), &path));
  leaf_ = path.back().offset;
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
  if (!valid_) return past_end_ ? Status::Ok() : First();
  if (generation_ != tag_->generation()) {
    bool exact = false;
    XB_DB_RETURN_IF_ERROR(Resync(&exact));
    if (!exact) return Status::Ok();  // already on the entry after the vanished one
  }
  return Load(leaf_, index_ + 1);
}

Status CdxCursor::Prev() {
  CdxReadGuard g(tag_->file());
  XB_DB_RETURN_IF_ERROR(g.status());
  if (!valid_) return past_end_ ? Last() : Status::Ok();
  if (generation_ != tag_->generation()) {
    bool exact = false;
    XB_DB_RETURN_IF_ERROR(Resync(&exact));
    if (!valid_) return Last();
  }
  uint32_t leaf = leaf_;
  int index = index_ - 1;
  const uint64_t limit = tag_->file().page_limit();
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
  if (!valid_) return Status::Ok();
  if (generation_ != tag_->generation()) {
    bool exact = false;
    XB_DB_RETURN_IF_ERROR(Resync(&exact));
    if (!valid_) return Status::Ok();
  }
  XB_DB_RETURN_IF_ERROR(tag_->LeafIndex());
  const auto it = tag_->leaf_position_.find(leaf_);
  if (it == tag_->leaf_position_.end()) return tag_->CorruptAt(leaf_, "leaf not in the leaf chain");
  *n = tag_->leaf_prefix_[it->second] + static_cast<uint64_t>(index_) + 1;
  return Status::Ok();
}

bool CdxCursor::Matches(std::string_view prefix) const {
  if (!valid_) return false;
  const std::size_t n = std::min(prefix.size(), key_.size());
  return std::memcmp(key_.data(), prefix.data(), n) == 0;
}

// ---------------------------------------------------------------------------------------------
// CdxFile

CdxFile::CdxFile(std::string path, CdxOpenOptions options) : path_(std::move(path)), options_(options) {}

CdxFile::~CdxFile() { (void)Close(); }

Status CdxFile::Corrupt(const std::string& tag, uint32_t offset, const std::string& what) const {
  std::string message = "index damaged";
  if (!tag.empty()) message += ", tag " + tag;
  message += ": " + what;
  return Status::Corrupt(path_, message, offset == kNoPage ? -1 : static_cast<int64_t>(offset));
}

Result<std::unique_ptr<CdxFile>> CdxFile::Open(const std::string& path, CdxOpenOptions options) {
  std::unique_ptr<CdxFile> f(new CdxFile(path, options));
  os::OpenOptions o;
  o.access = options.read_only ? os::Access::kRead : os::Access::kReadWrite;
  o.share = options.shared ? os::Share::kDenyNone : (options.read_only ? os::Share::kDenyWrite : os::Share::kExclusive);
  auto opened = os::CurrentEnv().Open(path, o);
  if (!opened.ok()) return FromOs(opened.status(), path);
  f->file_ = std::move(opened.value());
  Status s = f->Load();
  if (s.ok()) s = f->DetectStoppedWriter();  // [C7]
  if (!s.ok()) return s;
  return f;
}

Status CdxFile::Load() {
  tags_.clear();
  directory_.reset();
  damaged_tags_.clear();
  nodes_.clear();
  dirty_nodes_.clear();
  dirty_raw_.clear();
  dirty_headers_.clear();
  compound_dirty_ = false;
  auto size = file_->Size();
  if (!size.ok()) return FromOs(size.status(), path_);
  file_size_ = size.value();
  if (file_size_ < cdx::kHeaderSize + kPageSize) return Corrupt("", 0, "file shorter than a header and a page");
  uint8_t head[cdx::kHeaderSize];
  XB_DB_RETURN_IF_ERROR(ReadPage(0, head));
  XB_DB_RETURN_IF_ERROR(ReadPage(kPageSize, head + kPageSize));
  Status s = cdx::DecodeHeader(head, &compound_);
  if (!s.ok()) return Corrupt("", 0, "compound header: " + s.message());
  std::memcpy(seen_stamp_, head + 4, 8);
  directory_.reset(new CdxTag(this, "(tag directory)", 0, compound_));
  CdxCursor c(directory_.get());
  struct Entry {
    std::string name;
    uint32_t offset;
  };
  std::vector<Entry> entries;
  XB_DB_RETURN_IF_ERROR(c.First());
  for (; c.valid(); ) {
    if (entries.size() > page_limit()) return Corrupt("", compound_.root, "tag directory loops");
    entries.push_back({UpperAscii(TrimName(c.key())), c.recno()});
    XB_DB_RETURN_IF_ERROR(c.Next());
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
  for (const Entry& e : entries) {
    cdx::Header h;
    Status hs;
    if (e.offset % kPageSize != 0 || e.offset < cdx::kHeaderSize ||
        static_cast<uint64_t>(e.offset) + cdx::kHeaderSize > file_size_) {
      hs = Status::Corrupt("", "header offset outside the file");
    } else {
      hs = ReadPage(e.offset, head);
      if (hs.ok()) hs = ReadPage(e.offset + kPageSize, head + kPageSize);
      if (hs.ok()) hs = cdx::DecodeHeader(head, &h);
    }
    if (!hs.ok()) {
      damaged_tags_.push_back(e.name);
      continue;
    }
    tags_.emplace_back(new CdxTag(this, e.name, e.offset, std::move(h)));
  }
  return Status::Ok();
}

CdxTag* CdxFile::FindTag(std::string_view name) {
  const std::string upper = UpperAscii(TrimName(name));
  for (auto& t : tags_) {
    if (t->name() == upper) return t.get();
  }
  return nullptr;
}

Status CdxFile::ReadPage(uint32_t offset, uint8_t* page) {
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
  const std::size_t units = (e.block_bytes + kBlockAlign - 1) / kBlockAlign;
  if (units >= free_.size()) free_.resize(units + 1, nullptr);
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
  if (units < free_.size() && free_[units] != nullptr) {
    block = free_[units];
    std::memcpy(&free_[units], block, sizeof(uint8_t*));
  } else {
    if (chunk_left_ < room) {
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
  entries_[page].block_bytes = static_cast<uint32_t>(bytes);
  return block;
}

Node* CdxFile::PutNode(uint32_t offset, Node node) {
  const std::size_t page = offset / kPageSize;
  if (page >= nodes_.size()) nodes_.resize(std::max<std::size_t>(page + 1, nodes_.size() * 2));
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
  dirty_nodes_[offset] = tag;
  dirty_raw_.erase(offset);
}

void CdxFile::MarkHeaderDirty(CdxTag* tag) {
  if (std::find(dirty_headers_.begin(), dirty_headers_.end(), tag) == dirty_headers_.end()) {
    dirty_headers_.push_back(tag);
  }
}

Status CdxFile::AllocPage(uint32_t* offset) {
  const uint32_t head = compound_.free_list;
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
    compound_.free_list = cdx::Get32(page);
    compound_dirty_ = true;
    dirty_raw_.erase(head);
    if (head / kPageSize < nodes_.size()) nodes_.Drop(head / kPageSize);
    *offset = head;
    return Status::Ok();
  }
  file_size_ = (file_size_ + kPageSize - 1) / kPageSize * kPageSize;
  *offset = static_cast<uint32_t>(file_size_);
  file_size_ += kPageSize;
  return Status::Ok();
}

void CdxFile::FreePage(uint32_t offset) {
  if (offset / kPageSize < nodes_.size()) nodes_.Drop(offset / kPageSize);
  dirty_nodes_.erase(offset);
  std::vector<uint8_t> page(kPageSize, 0);
  const uint32_t head = compound_.free_list == kNoPage ? 0 : compound_.free_list;
  cdx::Put32(page.data(), head);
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
    if (!cdx::EncodePage(*node, tag->pad(), page)) return Corrupt(tag->name(), offset, "page overflow on write");
    node->stored_free = cdx::Get16(page + 12);
    os::Status s = file_->WriteAt(offset, page, kPageSize);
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
    cdx::Put32(root, tag->header_.root);
    os::Status s = file_->WriteAt(tag->header_offset(), root, 4);
    if (!s.ok()) return FromOs(s, path_);
  }
  dirty_headers_.clear();
  if (compound_dirty_) {
    uint8_t free_list[4];
    cdx::Put32(free_list, compound_.free_list);
    os::Status s = file_->WriteAt(4, free_list, 4);
    if (!s.ok()) return FromOs(s, path_);
    std::memcpy(seen_stamp_, free_list, 4);
    compound_dirty_ = false;
  }
  return Status::Ok();
}

void CdxFile::DropCaches() {
  // Pages changed here and not yet written stay.
  for (std::size_t page = 0; page < nodes_.size(); ++page) {
    nodes_.DropBlock(page);
    if (nodes_[page].node && dirty_nodes_.count(static_cast<uint32_t>(page * kPageSize)) == 0) {
      nodes_[page].node.reset();
    }
  }
  for (auto& t : tags_) ++t->generation_;
  if (directory_) ++directory_->generation_;
}

// [C5] Another process changed the file when bytes 4-11 of the compound header moved.
Status CdxFile::CheckFresh() {
  uint8_t stamp[12];
  auto r = file_->ReadAt(0, stamp, sizeof stamp);
  if (!r.ok()) return FromOs(r.status(), path_);
  if (r.value() != sizeof stamp) return Corrupt("", 0, "compound header cut short");
  if (std::memcmp(stamp + 4, seen_stamp_, 8) == 0) return Status::Ok();
  std::memcpy(seen_stamp_, stamp + 4, 8);
  compound_.free_list = cdx::Get32(stamp + 4);
  compound_.change_count = cdx::Get32Be(stamp + 8);
  auto size = file_->Size();
  if (!size.ok()) return FromOs(size.status(), path_);
  file_size_ = size.value();
  DropCaches();
  for (auto& t : tags_) {
    uint8_t root[4];
    auto rr = file_->ReadAt(t->header_offset(), root, 4);
    if (!rr.ok()) return FromOs(rr.status(), path_);
    t->header_.root = cdx::Get32(root);
  }
  return Status::Ok();
}

Status CdxFile::BeginRead() {
  if (options_.shared && read_depth_ == 0 && write_depth_ == 0) {
    os::Status s = file_->LockRange(kIndexLockByte, 1, os::LockKind::kShared, true);
    if (!s.ok()) return FromOs(s, path_);
    Status f = CheckFresh();
    if (!f.ok()) {
      (void)file_->UnlockRange(kIndexLockByte, 1);
      return f;
    }
  }
  ++read_depth_;
  return Status::Ok();
}

void CdxFile::EndRead() {
  --read_depth_;
  if (options_.shared && read_depth_ == 0 && write_depth_ == 0) (void)file_->UnlockRange(kIndexLockByte, 1);
}

Status CdxFile::BeginWrite() {
  if (read_only()) return Status::Make(StatusCode::kReadOnly, path_, "index opened read-only");
  if (!changing_) XB_DB_RETURN_IF_ERROR(BeginChanging());  // [C7] before the first page write
  if (options_.shared && write_depth_ == 0) {
    os::Status s = file_->LockRange(kIndexLockByte, 1, os::LockKind::kExclusive, true);
    if (!s.ok()) return FromOs(s, path_);
    if (read_depth_ == 0) {
      Status f = CheckFresh();
      if (!f.ok()) {
        (void)file_->UnlockRange(kIndexLockByte, 1);
        return f;
      }
    }
  }
  ++write_depth_;
  return Status::Ok();
}

Status CdxFile::EndWrite() {
  if (--write_depth_ > 0) return Status::Ok();
  Status s = Flush();
  if (options_.shared) {
    if (s.ok()) {
      ++compound_.change_count;
      uint8_t stamp[8];
      cdx::Put32(stamp, compound_.free_list);
      cdx::Put32Be(stamp + 4, compound_.change_count);
      os::Status w = file_->WriteAt(4, stamp, 8);
      if (!w.ok()) s = FromOs(w, path_);
      std::memcpy(seen_stamp_, stamp, 8);
    }
    if (read_depth_ > 0) {
      (void)file_->LockRange(kIndexLockByte, 1, os::LockKind::kShared, true);
    } else {
      (void)file_->UnlockRange(kIndexLockByte, 1);
    }
  }
  return s;
}

namespace {

// Sorts the key lists of the tags that are not sorted yet. Large ones are sorted side by side,
// each on a thread of its own: a list is its own data and sorting it touches nothing else.
void SortKeyLists(std::vector<TagBuild>& tags) {
  constexpr std::size_t kWorthAThread = 20000;
  std::vector<TagBuild*> large;
  for (TagBuild& t : tags) {
    if (t.keys_sorted) continue;
    if (t.keys.size() >= kWorthAThread) {
      large.push_back(&t);
    } else {
      t.keys.Sort(t.def.unique);
      t.keys_sorted = true;
    }
  }
  if (large.size() < 2) {
    for (TagBuild* t : large) t->keys.Sort(t->def.unique);
  } else {
    std::vector<std::exception_ptr> failed(large.size());
    std::vector<std::thread> sorters;
    for (std::size_t i = 1; i < large.size(); ++i) {
      sorters.emplace_back([t = large[i], &failure = failed[i]] {
        try {
          t->keys.Sort(t->def.unique);
        } catch (...) {
          failure = std::current_exception();
        }
      });
    }
    try {
      large[0]->keys.Sort(large[0]->def.unique);
    } catch (...) {
      failed[0] = std::current_exception();
    }
    for (std::thread& sorter : sorters) sorter.join();
    for (const std::exception_ptr& failure : failed) {
      if (failure) std::rethrow_exception(failure);
    }
  }
  for (TagBuild* t : large) t->keys_sorted = true;
}

}  // namespace

Status CdxFile::BuildImage(std::vector<TagBuild>& tags, std::string* image) {
  image->assign(cdx::kHeaderSize, '\0');
  // Room for every page up front: leaves hold at least (512 - 24) / (K + 8) keys each, and the
  // interior levels add at most half as many pages again.
  std::size_t pages = 2;
  for (const TagBuild& t : tags) {
    const std::size_t per_leaf = (kPageSize - cdx::kLeafHeaderSize) / (static_cast<std::size_t>(t.keys.key_len()) + 8);
    pages += 4 + (t.keys.size() / per_leaf + 1) * 3 / 2;
  }
  image->reserve(pages * kPageSize + cdx::kHeaderSize);
  struct DirEntry {
    std::string name;
    uint32_t offset;
  };
  SortKeyLists(tags);
  std::vector<DirEntry> dir;
  for (TagBuild& t : tags) {
    const std::string name = UpperAscii(TrimName(t.def.name));
    if (name.empty() || name.size() > static_cast<std::size_t>(cdx::kDirectoryKeyLen)) {
      return Status::Make(StatusCode::kInvalid, "", "tag name \"" + t.def.name + "\" must have 1 to 10 characters");
    }
    for (const DirEntry& d : dir) {
      if (d.name == name) return Status::Make(StatusCode::kInvalid, "", "tag " + name + " defined twice");
    }
    const int k = t.def.shape.length;
    if (k < 1 || k > cdx::kMaxKeyLen || t.keys.key_len() != k) {
      return Status::Make(StatusCode::kInvalid, "", "tag " + name + ": key length " + std::to_string(k) + " out of range");
    }
    if (!cdx::ExpressionsFit(t.def.key_expr, t.def.for_expr)) {
      return Status::Make(StatusCode::kInvalid, "", "tag " + name + ": expressions too long");
    }
    if (!t.keys_sorted) t.keys.Sort(t.def.unique);
    const auto header_offset = static_cast<uint32_t>(image->size());
    image->resize(image->size() + cdx::kHeaderSize);
    TreeBuilder b(image, k, PadByte(t.def.shape.type));
    for (std::size_t i = 0; i < t.keys.size(); ++i) b.Add(Bytes(t.keys.key(i)), t.keys.recno(i));
    cdx::Header h;
    h.root = b.Finish();
    h.key_len = static_cast<uint16_t>(k);
    h.options = cdx::kOptCompact | cdx::kOptCompound | (t.def.unique ? cdx::kOptUnique : 0) |
                (t.def.for_expr.empty() ? 0 : cdx::kOptFor);
    h.descending = t.def.descending;
    h.key_expr = t.def.key_expr;
    h.for_expr = t.def.for_expr;
    cdx::EncodeHeader(h, reinterpret_cast<uint8_t*>(image->data()) + header_offset);
    dir.push_back({name, header_offset});
  }
  std::sort(dir.begin(), dir.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  TreeBuilder b(image, cdx::kDirectoryKeyLen, ' ');
  for (const DirEntry& d : dir) {
    const std::string key = EncodeCharacter(d.name, cdx::kDirectoryKeyLen);
    b.Add(Bytes(key), d.offset);
  }
  cdx::Header compound;
  compound.root = b.Finish();
  compound.key_len = cdx::kDirectoryKeyLen;
  compound.options = cdx::kOptCompact | cdx::kOptCompound | cdx::kOptDirectory;
  cdx::EncodeHeader(compound, reinterpret_cast<uint8_t*>(image->data()));
  return Status::Ok();
}

namespace {

// Writes `image` to a new file beside `path`; returns its name.
Result<std::string> WriteBeside(const std::string& path, const std::string& image) {
  auto created = os::CreateFileBeside(path);
  if (!created.ok()) return FromOs(created.status(), path);
  os::NewFile nf = std::move(created.value());
  os::Status s = nf.file->WriteAt(0, image.data(), image.size());
  if (s.ok()) s = nf.file->Sync();
  os::Status c = nf.file->Close();
  if (s.ok()) s = c;
  if (!s.ok()) {
    (void)os::EraseFile(nf.path);
    return FromOs(s, path);
  }
  return nf.path;
}

}  // namespace

Result<std::unique_ptr<CdxFile>> CdxFile::Create(const std::string& path, std::vector<TagBuild> tags,
                                                 CdxOpenOptions options) {
  std::string image;
  Status s = BuildImage(tags, &image);
  if (!s.ok()) return Status::Make(s.code(), path, s.message());
  auto tmp = WriteBeside(path, image);
  if (!tmp.ok()) return tmp.status();
  os::Status r = os::ReplaceFile(tmp.value(), path);
  if (!r.ok()) {
    (void)os::EraseFile(tmp.value());
    return FromOs(r, path);
  }
  return Open(path, options);
}

Status CdxFile::Rewrite(std::vector<TagBuild> tags) {
  if (read_only()) return Status::Make(StatusCode::kReadOnly, path_, "index opened read-only");
  std::string image;
  Status s = BuildImage(tags, &image);
  if (!s.ok()) return Status::Make(s.code(), path_, s.message());
  auto tmp = WriteBeside(path_, image);
  if (!tmp.ok()) return tmp.status();
  os::Status r;
  if (file_->share() == os::Share::kExclusive) {
    r = file_->ReplaceWith(tmp.value());
  } else {
    // Shared: the replacement succeeds only when no other handle has the file open.
    (void)file_->Close();
    r = os::ReplaceFile(tmp.value(), path_);
    os::OpenOptions o;
    o.access = os::Access::kReadWrite;
    o.share = os::Share::kDenyNone;
    auto reopened = os::CurrentEnv().Open(path_, o);
    if (!reopened.ok()) return FromOs(reopened.status(), path_);
    file_ = std::move(reopened.value());
  }
  if (!r.ok()) {
    (void)os::EraseFile(tmp.value());
    AfterRewrite(false);
    return FromOs(r, path_);
  }
  AfterRewrite(true);
  return Load();
}

// ---------------------------------------------------------------------------------------------
// Being-changed mark [C7]
//
// A handle that changes the index (or whose table is about to be written) first sets the mark in
// the compound header and holds the writer-alive byte shared; a clean close writes every page,
// syncs, and clears the mark when it is the last live writer. Bytes 480-487 of the compound
// header are unused by the format (zero in files written by other engines of the family, which
// ignore them when reading); the writer-alive byte lies below the index lock byte, where no
// engine locks.

namespace {

constexpr uint64_t kWriterAliveByte = 0x7FFFFFFD;
constexpr uint64_t kMarkAt = 480;  // "XBCH", then the number of writers that set it (uint32 LE)
constexpr uint8_t kMarkSignature[4] = {'X', 'B', 'C', 'H'};

bool MarkSet(const uint8_t* mark) { return std::memcmp(mark, kMarkSignature, 4) == 0; }

}  // namespace

Status CdxFile::LockForMark() {
  if (!options_.shared || write_depth_ > 0) return Status::Ok();  // exclusive, or already held
  os::Status s = file_->LockRange(kIndexLockByte, 1, os::LockKind::kExclusive, true);
  return s.ok() ? Status::Ok() : FromOs(s, path_);
}

void CdxFile::UnlockForMark() {
  if (!options_.shared || write_depth_ > 0) return;
  if (read_depth_ > 0) {
    (void)file_->LockRange(kIndexLockByte, 1, os::LockKind::kShared, true);
  } else {
    (void)file_->UnlockRange(kIndexLockByte, 1);
  }
}

Status CdxFile::DetectStoppedWriter() {
  stopped_writer_ = false;
  CdxReadGuard guard(*this);  // a writer sets and clears the mark under the write lock
  if (!guard.status().ok()) return guard.status();
  uint8_t mark[8];
  auto r = file_->ReadAt(kMarkAt, mark, sizeof mark);
  if (!r.ok()) return FromOs(r.status(), path_);
  if (r.value() != sizeof mark || !MarkSet(mark)) return Status::Ok();
  // A live writer holds the byte shared: the exclusive try fails. A handle that cannot take an
  // exclusive lock at all (a file nobody can write) cannot have a live writer either.
  os::Status l = file_->LockRange(kWriterAliveByte, 1, os::LockKind::kExclusive, false);
  if (l.ok()) {
    (void)file_->UnlockRange(kWriterAliveByte, 1);
  } else if (l.os_code() == static_cast<int>(os::OsError::kLockViolation)) {
    return Status::Ok();
  }
  stopped_writer_ = true;
  return Status::Ok();
}

Status CdxFile::BeginChanging() {
  if (read_only()) return Status::Make(StatusCode::kReadOnly, path_, "index opened read-only");
  if (!file_) return Status::Os(6, path_, "index file closed");
  // Alive first: an opener that then finds the mark set sees this writer alive.
  os::Status alive = file_->LockRange(kWriterAliveByte, 1, os::LockKind::kShared, true);
  if (!alive.ok()) return FromOs(alive, path_);
  XB_DB_RETURN_IF_ERROR(LockForMark());
  Status s = [&]() -> Status {
    uint8_t mark[8] = {};
    auto r = file_->ReadAt(kMarkAt, mark, sizeof mark);
    if (!r.ok()) return FromOs(r.status(), path_);
    const uint32_t writers = r.value() == sizeof mark && MarkSet(mark) ? cdx::Get32(mark + 4) : 0;
    std::memcpy(mark, kMarkSignature, 4);
    cdx::Put32(mark + 4, writers + 1);
    os::Status w = file_->WriteAt(kMarkAt, mark, sizeof mark);
    if (w.ok()) w = file_->Sync();
    return w.ok() ? Status::Ok() : FromOs(w, path_);
  }();
  UnlockForMark();
  if (!s.ok()) {
    (void)file_->UnlockRange(kWriterAliveByte, 1);
    return s;
  }
  changing_ = true;
  return Status::Ok();
}

Status CdxFile::EndChanging() {
  if (!changing_) return Status::Ok();
  changing_ = false;
  if (!file_) return Status::Ok();
  // Pages first, on the disk, then the mark [C7].
  Status s = Flush();
  if (s.ok()) {
    os::Status y = file_->Sync();
    if (!y.ok()) s = FromOs(y, path_);
  }
  if (s.ok()) s = LockForMark();
  if (s.ok()) {
    // The last live writer takes the alive byte exclusively (converting its own shared lock).
    const bool last = file_->LockRange(kWriterAliveByte, 1, os::LockKind::kExclusive, false).ok();
    uint8_t mark[8] = {};
    auto r = file_->ReadAt(kMarkAt, mark, sizeof mark);
    if (!r.ok()) {
      s = FromOs(r.status(), path_);
    } else if (r.value() == sizeof mark && MarkSet(mark)) {
      const uint32_t writers = cdx::Get32(mark + 4);
      // More writers counted than live ones: one stopped, and the mark stays for the next open.
      if (last && writers <= 1) {
        std::memset(mark, 0, sizeof mark);
      } else {
        cdx::Put32(mark + 4, writers > 1 ? writers - 1 : writers);
      }
      os::Status w = file_->WriteAt(kMarkAt, mark, sizeof mark);
      if (!w.ok()) s = FromOs(w, path_);
    }
    UnlockForMark();
  }
  (void)file_->UnlockRange(kWriterAliveByte, 1);
  return s;
}

void CdxFile::LeaveMarkSet() {
  if (!changing_) return;
  changing_ = false;
  if (file_) (void)file_->UnlockRange(kWriterAliveByte, 1);
}

void CdxFile::AfterRewrite(bool replaced) {
  if (replaced) {
    // The new file holds no mark, and this handle's locks went with the old one.
    changing_ = false;
    stopped_writer_ = false;
  } else if (changing_ && file_) {
    // A reopened handle lost its locks: this writer is still alive.
    (void)file_->LockRange(kWriterAliveByte, 1, os::LockKind::kShared, true);
  }
}

Status CdxFile::Close() {
  if (!file_) return Status::Ok();
  Status s = read_only() ? Status::Ok() : Flush();
  Status e = EndChanging();
  os::Status c = file_->Close();
  file_.reset();
  if (!s.ok()) return s;
  if (!e.ok()) return e;
  return c.ok() ? Status::Ok() : FromOs(c, path_);
}

}  // namespace xb::db
