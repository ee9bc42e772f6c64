/*
 * Encodes and decodes the on-disk pieces of the index: tag and compound headers with their
 * expression pool, interior pages, and compacted leaf pages. An interior page stores each entry as
 * the full key, then a big-endian record number and child offset. A leaf entry packs the record
 * number, the count of leading bytes shared with the previous key, and the count of trailing pad
 * bytes into entry_bytes bytes. The rest of each key is packed downward from the page end.
 * Decoders check every count, mask and offset against the page before using it [C2]. Encoders
 * return false when a node does not fit one page, and Node's edit helpers keep keys, recnos and
 * children parallel.
 */
#include "platform/db/cdx_format.h"

#include <algorithm>
#include <cstring>

#include "platform/os/coding.h"

namespace xb::db::cdx {

namespace {

// These errors carry an empty path; the layers above turn them into messages that name the file.
Status Corrupt(std::string message) { return Status::Corrupt("", std::move(message)); }

// Byte offsets inside the header block; the expression pool starts at kPoolAt and pool positions
// are relative to it.
constexpr std::size_t kCollationAt = 494;
constexpr std::size_t kCollationLen = 8;
constexpr std::size_t kOrderAt = 502;
constexpr std::size_t kForPosAt = 504;
constexpr std::size_t kForLenAt = 506;
constexpr std::size_t kKeyPosAt = 508;
constexpr std::size_t kKeyLenAt = 510;
constexpr std::size_t kPoolAt = 512;

// The number of significant bits of v: 10 gives 4, 1 gives 1, 0 gives 0.
int BitsFor(uint32_t v) {
  int bits = 0;
  while (v != 0) {
    ++bits;
    v >>= 1;
  }
  return bits;
}

// Reads the NUL-terminated text stored at [pos, pos + len) of the expression pool.
bool ReadExpression(const uint8_t* p, uint16_t pos, uint16_t len, std::string* out) {
  out->clear();
  // A length of 0 or 1 is an empty expression (at most the terminating NUL); only the position is
  // checked then.
  if (len <= 1) return len == 0 || pos <= kExpressionPoolSize;
  // The sum is taken in size_t, so two large uint16 values cannot wrap around to pass the check.
  if (static_cast<std::size_t>(pos) + len > kExpressionPoolSize) return false;
  const uint8_t* s = p + kPoolAt + pos;
  // strnlen stops at the first NUL or at len, so text without a terminator is cut at the stored
  // length.
  const std::size_t n = strnlen(reinterpret_cast<const char*>(s), len);
  out->assign(reinterpret_cast<const char*>(s), n);
  return true;
}

}  // namespace

Status DecodeHeader(const uint8_t* p, Header* out) {
  Header h;
  h.root = os::DecodeFixed32(p);
  h.free_list = os::DecodeFixed32(p + 4);
  // The change counter is big-endian, unlike the other fields, as [C5] relies on.
  h.change_count = os::DecodeBigEndian32(p + 8);
  h.key_len = os::DecodeFixed16(p + 12);
  h.options = p[14];
  h.signature = p[15];
  // The key length sizes every key copy during decoding, so 0 or anything above kMaxKeyLen is
  // refused here.
  if (h.key_len == 0 || h.key_len > kMaxKeyLen) {
    return Corrupt("key length " + std::to_string(h.key_len) + " out of range");
  }
  if (h.root != kNoPage && h.root % kPageSize != 0) {
    return Corrupt("root offset " + std::to_string(h.root) + " not on a page boundary");
  }
  // The collation name ends at the first NUL or after 8 bytes.
  for (std::size_t i = 0; i < kCollationLen; ++i) {
    const char c = static_cast<char>(p[kCollationAt + i]);
    if (c == 0) break;
    h.collation.push_back(c);
  }
  // Some writers use one byte of the collation area as a private flag; only letters count.
  if (h.collation.size() < 2) h.collation.clear();
  // Any nonzero order word counts as descending.
  h.descending = os::DecodeFixed16(p + kOrderAt) != 0;
  if (!ReadExpression(p, os::DecodeFixed16(p + kKeyPosAt), os::DecodeFixed16(p + kKeyLenAt), &h.key_expr) ||
      !ReadExpression(p, os::DecodeFixed16(p + kForPosAt), os::DecodeFixed16(p + kForLenAt), &h.for_expr)) {
    return Corrupt("expression area damaged");
  }
  *out = std::move(h);
  return Status::Ok();
}

bool ExpressionsFit(const std::string& key_expr, const std::string& for_expr) {
  // The 2 covers the NUL after each expression: a 100-byte key expression and an empty FOR need
  // 102 bytes of pool.
  return key_expr.size() + for_expr.size() + 2 <= kExpressionPoolSize;
}

void EncodeHeader(const Header& h, uint8_t* p) {
  // Zero-filling supplies each expression's NUL terminator and clears every field not set below.
  std::memset(p, 0, kHeaderSize);
  os::EncodeFixed32(p, h.root);
  os::EncodeFixed32(p + 4, h.free_list);
  os::EncodeBigEndian32(p + 8, h.change_count);
  os::EncodeFixed16(p + 12, h.key_len);
  p[14] = h.options;
  p[15] = h.signature;
  std::memcpy(p + kCollationAt, h.collation.data(), std::min(h.collation.size(), kCollationLen));
  os::EncodeFixed16(p + kOrderAt, h.descending ? 1 : 0);
  // Stored lengths include the NUL. For key "NAME" the key text sits at pool position 0 with
  // length 5, and the FOR text starts at position 5.
  const auto key_len = static_cast<uint16_t>(h.key_expr.size() + 1);
  const auto for_len = static_cast<uint16_t>(h.for_expr.size() + 1);
  os::EncodeFixed16(p + kKeyPosAt, 0);
  os::EncodeFixed16(p + kKeyLenAt, key_len);
  os::EncodeFixed16(p + kForPosAt, key_len);
  os::EncodeFixed16(p + kForLenAt, for_len);
  std::memcpy(p + kPoolAt, h.key_expr.data(), h.key_expr.size());
  std::memcpy(p + kPoolAt + key_len, h.for_expr.data(), h.for_expr.size());
}

void Node::Insert(int i, const uint8_t* k, uint32_t recno, uint32_t child) {
  // Keys are one flat array, entry i at i * key_len.
  keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(i) * key_len, k, k + key_len);
  recnos.insert(recnos.begin() + i, recno);
  // Leaf nodes carry no children array, so only interior nodes touch it.
  if (!leaf) children.insert(children.begin() + i, child);
}

void Node::SetEntry(int i, const uint8_t* k, uint32_t recno) {
  std::memcpy(key(i), k, static_cast<std::size_t>(key_len));
  recnos[i] = recno;
}

void Node::Erase(int i) {
  auto at = keys.begin() + static_cast<std::ptrdiff_t>(i) * key_len;
  keys.erase(at, at + key_len);
  recnos.erase(recnos.begin() + i);
  if (!leaf) children.erase(children.begin() + i);
}

// Moves the entries from `from` onward onto the end of `other`, then truncates this node there;
// all three arrays move together.
void Node::MoveTail(int from, Node* other) {
  other->keys.insert(other->keys.end(), keys.begin() + static_cast<std::ptrdiff_t>(from) * key_len,
                     keys.end());
  keys.resize(static_cast<std::size_t>(from) * key_len);
  other->recnos.insert(other->recnos.end(), recnos.begin() + from, recnos.end());
  recnos.resize(from);
  if (!leaf) {
    other->children.insert(other->children.end(), children.begin() + from, children.end());
    children.resize(from);
  }
}

LeafLayout ChooseLeafLayout(int key_len, uint32_t max_recno) {
  LeafLayout l;
  // The duplicate and trailing counts each need enough bits to hold key_len; the record number
  // gets the rest of the entry.
  l.dup_bits = l.trail_bits = BitsFor(static_cast<uint32_t>(key_len));
  const int need = std::max(1, BitsFor(max_recno));
  l.entry_bytes = 3;
  while (8 * l.entry_bytes - l.dup_bits - l.trail_bits < need) ++l.entry_bytes;
  l.rec_bits = 8 * l.entry_bytes - l.dup_bits - l.trail_bits;
  return l;
}

int TrailCount(const uint8_t* key, int key_len, uint8_t pad) {
  // Eight bytes at a time from the end, then byte by byte.
  const uint64_t pads = 0x0101010101010101ull * pad;
  int n = 0;
  while (n + 8 <= key_len) {
    const uint64_t diff = os::DecodeFixed64(key + key_len - n - 8) ^ pads;
    // Little-endian: the key's last byte is the word's highest.
    if (diff != 0) return n + __builtin_clzll(diff) / 8;
    n += 8;
  }
  while (n < key_len && key[key_len - 1 - n] == pad) ++n;
  return n;
}

int DupCount(const uint8_t* prev, const uint8_t* key, int key_len, int trail) {
  // The shared prefix stops before the trailing pad bytes, so dup + trail never exceeds key_len.
  const int cap = key_len - trail;
  int n = 0;
  while (n + 8 <= cap) {
    const uint64_t diff = os::DecodeFixed64(prev + n) ^ os::DecodeFixed64(key + n);
    // On a little-endian load the key's first byte is the lowest, so trailing zero bits / 8 gives
    // the equal leading bytes.
    if (diff != 0) return n + __builtin_ctzll(diff) / 8;
    n += 8;
  }
  while (n < cap && prev[n] == key[n]) ++n;
  return n;
}

namespace {

// Pool bytes of all keys and the largest record number.
std::size_t PoolBytes(const Node& node, uint8_t pad, int from, int to, uint32_t* max_recno) {
  const int k = node.key_len;
  std::size_t pool = 0;
  uint32_t max = 0;
  for (int i = from; i < to; ++i) {
    const int trail = TrailCount(node.key(i), k, pad);
    // The first key of the range stores no shared prefix, matching how EncodePage and DecodePage
    // treat entry 0.
    const int dup = i == from ? 0 : DupCount(node.key(i - 1), node.key(i), k, trail);
    pool += static_cast<std::size_t>(k - dup - trail);
    max = std::max(max, node.recnos[i]);
  }
  *max_recno = max;
  return pool;
}

}  // namespace

std::size_t LeafBytes(const Node& node, uint8_t pad, int from, int to) {
  uint32_t max_recno = 0;
  const std::size_t pool = PoolBytes(node, pad, from, to, &max_recno);
  const LeafLayout l = ChooseLeafLayout(node.key_len, max_recno);
  // The same arithmetic EncodeLeaf uses, so a caller can test whether a range of entries fits a
  // page before encoding it.
  return kLeafHeaderSize + static_cast<std::size_t>(to - from) * l.entry_bytes + pool;
}

std::size_t LeafBytes(const Node& node, uint8_t pad) { return LeafBytes(node, pad, 0, node.size()); }

int InteriorCapacity(int key_len) {
  // Each interior entry takes the key plus 4 bytes of record number and 4 bytes of child offset.
  return static_cast<int>((kPageSize - kInteriorHeaderSize) / (static_cast<std::size_t>(key_len) + 8));
}

namespace {

// The entry layout of a leaf holding `count` entries (bytes 14-23 of its header), checked.
struct StoredLeafLayout {
  uint32_t rec_mask = 0;
  uint8_t dup_mask = 0, trail_mask = 0;
  int rec_bits = 0, dup_bits = 0, trail_bits = 0, e_bytes = 0;
};

Status ReadLeafLayout(const uint8_t* page, int count, StoredLeafLayout* out) {
  StoredLeafLayout l;
  l.rec_mask = os::DecodeFixed32(page + 14);
  l.dup_mask = page[18];
  l.trail_mask = page[19];
  l.rec_bits = page[20];
  l.dup_bits = page[21];
  l.trail_bits = page[22];
  l.e_bytes = page[23];
  // Bounding the widths keeps every shift and mask inside the 64-bit entry value that DecodePage
  // assembles.
  if (l.e_bytes < 1 || l.e_bytes > 8 || l.rec_bits + l.dup_bits + l.trail_bits > 8 * l.e_bytes ||
      l.rec_bits > 32 || l.dup_bits > 8 || l.trail_bits > 8) {
    return Corrupt("leaf entry layout invalid");
  }
  // The entry array alone must fit the page before any entry is read.
  if (kLeafHeaderSize + static_cast<std::size_t>(count) * l.e_bytes > kPageSize) {
    return Corrupt("leaf holds " + std::to_string(count) + " keys, more than fit");
  }
  *out = l;
  return Status::Ok();
}

}  // namespace

Status DecodePage(const uint8_t* page, int key_len, uint8_t pad, Node* out) {
  const uint16_t attr = os::DecodeFixed16(page);
  // Bit 4 marks pages written by a batch build in some engines; it carries no meaning for us.
  if ((attr & ~(kAttrRoot | kAttrLeaf | 4u)) != 0) {
    return Corrupt("page attributes " + std::to_string(attr) + " invalid");
  }
  const int count = os::DecodeFixed16(page + 2);
  Node n;
  n.leaf = (attr & kAttrLeaf) != 0;
  n.root = (attr & kAttrRoot) != 0;
  n.left = os::DecodeFixed32(page + 4);
  n.right = os::DecodeFixed32(page + 8);
  n.key_len = key_len;
  const auto k = static_cast<std::size_t>(key_len);
  if (!n.leaf) {
    // The count is checked against capacity first, so the entry loop cannot read past the page.
    if (count > InteriorCapacity(key_len)) {
      return Corrupt("interior page holds " + std::to_string(count) + " keys, more than fit");
    }
    n.keys.resize(count * k);
    n.recnos.resize(count);
    n.children.resize(count);
    const uint8_t* e = page + kInteriorHeaderSize;
    for (int i = 0; i < count; ++i, e += k + 8) {
      std::memcpy(n.key(i), e, k);
      n.recnos[i] = os::DecodeBigEndian32(e + k);
      n.children[i] = os::DecodeBigEndian32(e + k + 4);
      // Offset 0 holds the compound header, so a child pointing there, or off a page boundary, is
      // refused [C2].
      if (n.children[i] % kPageSize != 0 || n.children[i] == 0) {
        return Corrupt("child offset " + std::to_string(n.children[i]) + " invalid");
      }
    }
    *out = std::move(n);
    return Status::Ok();
  }
  // The stored free-byte count is kept as read; the key text is bounded below, not by this value.
  n.stored_free = os::DecodeFixed16(page + 12);
  StoredLeafLayout layout;
  XB_DB_RETURN_IF_ERROR(ReadLeafLayout(page, count, &layout));
  const uint32_t rec_mask = layout.rec_mask;
  const uint8_t dup_mask = layout.dup_mask;
  const uint8_t trail_mask = layout.trail_mask;
  const int rec_bits = layout.rec_bits;
  const int dup_bits = layout.dup_bits;
  const int e_bytes = layout.e_bytes;
  const std::size_t entries_end = kLeafHeaderSize + static_cast<std::size_t>(count) * e_bytes;
  n.keys.resize(count * k);
  n.recnos.resize(count);
  std::size_t pool = kPageSize;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = page + kLeafHeaderSize + static_cast<std::size_t>(i) * e_bytes;
    uint64_t v = 0;
    // The entry is assembled little-endian from its highest byte down; e_bytes is at most 8, so it
    // fits in 64 bits.
    for (int b = e_bytes - 1; b >= 0; --b) v = (v << 8) | e[b];
    // The masks and widths come from the page's own header, not from ChooseLeafLayout, so leaves
    // written with other layouts decode too.
    const uint32_t recno = static_cast<uint32_t>(v & rec_mask);
    int dup = static_cast<int>((v >> rec_bits) & dup_mask);
    const int trail = static_cast<int>((v >> (rec_bits + dup_bits)) & trail_mask);
    // Entry 0 has no previous key to share bytes with, whatever its field says.
    if (i == 0) dup = 0;
    if (dup + trail > key_len) {
      return Corrupt("leaf key " + std::to_string(i) + " has impossible compression counts");
    }
    const std::size_t fresh = k - dup - trail;
    // Key text grows downward from the page end; a key whose text would reach the entry array
    // means the counts are damaged.
    if (pool < entries_end + fresh) {
      return Corrupt("leaf key text overlaps the entry array");
    }
    pool -= fresh;
    uint8_t* key = n.key(i);
    // The shared bytes come from the previous decoded key, which is why entries are decoded
    // strictly in order.
    if (dup > 0) std::memcpy(key, n.key(i - 1), dup);
    std::memcpy(key + dup, page + pool, fresh);
    std::memset(key + dup + fresh, pad, trail);
    n.recnos[i] = recno;
  }
  *out = std::move(n);
  return Status::Ok();
}

Status LeafLowestRecord(const uint8_t* page, int from, uint32_t* lowest, uint32_t* right) {
  const uint16_t attr = os::DecodeFixed16(page);
  if ((attr & ~(kAttrRoot | kAttrLeaf | 4u)) != 0) {
    return Corrupt("page attributes " + std::to_string(attr) + " invalid");
  }
  if ((attr & kAttrLeaf) == 0) return Corrupt("sibling of a leaf is not a leaf");
  const int count = os::DecodeFixed16(page + 2);
  *right = os::DecodeFixed32(page + 8);
  StoredLeafLayout layout;
  XB_DB_RETURN_IF_ERROR(ReadLeafLayout(page, count, &layout));
  uint32_t low = UINT32_MAX;
  // Only record fields are decoded; a negative `from` counts as 0, and a `from` at or past count
  // yields UINT32_MAX.
  for (int i = std::max(from, 0); i < count; ++i) {
    const uint8_t* e = page + kLeafHeaderSize + static_cast<std::size_t>(i) * layout.e_bytes;
    uint64_t v = 0;
    for (int b = layout.e_bytes - 1; b >= 0; --b) v = (v << 8) | e[b];
    // The right link was returned before the scan, so a caller can follow the leaf chain run by
    // run.
    low = std::min(low, static_cast<uint32_t>(v & layout.rec_mask));
  }
  *lowest = low;
  return Status::Ok();
}

bool EncodePage(const Node& node, uint8_t pad, uint8_t* page) {
  const int k = node.key_len;
  const auto kk = static_cast<std::size_t>(k);
  const auto attr = static_cast<uint16_t>((node.root ? kAttrRoot : 0) | (node.leaf ? kAttrLeaf : 0));
  if (!node.leaf) {
    if (node.size() > InteriorCapacity(k)) return false;
    std::memset(page, 0, kPageSize);
    os::EncodeFixed16(page, attr);
    os::EncodeFixed16(page + 2, static_cast<uint16_t>(node.size()));
    os::EncodeFixed32(page + 4, node.left);
    os::EncodeFixed32(page + 8, node.right);
    uint8_t* e = page + kInteriorHeaderSize;
    for (int i = 0; i < node.size(); ++i, e += kk + 8) {
      std::memcpy(e, node.key(i), kk);
      os::EncodeBigEndian32(e + kk, node.recnos[i]);
      os::EncodeBigEndian32(e + kk + 4, node.children[i]);
    }
    return true;
  }
  // The per-entry dups and trails arrays are sized by kMaxLeafKeys, so larger leaves are refused
  // before they are filled.
  if (node.size() > kMaxLeafKeys) return false;
  uint8_t dups[kMaxLeafKeys], trails[kMaxLeafKeys];
  std::size_t pool_bytes = 0;
  uint32_t max_recno = 0;
  for (int i = 0; i < node.size(); ++i) {
    const int trail = TrailCount(node.key(i), k, pad);
    const int dup = i == 0 ? 0 : DupCount(node.key(i - 1), node.key(i), k, trail);
    dups[i] = static_cast<uint8_t>(dup);
    trails[i] = static_cast<uint8_t>(trail);
    pool_bytes += static_cast<std::size_t>(k - dup - trail);
    max_recno = std::max(max_recno, node.recnos[i]);
  }
  // One pass computes both compression counts and the sizes; EncodeLeaf decides whether the result
  // fits.
  return EncodeLeaf(node, dups, trails, pool_bytes, max_recno, page);
}

bool EncodeLeaf(const Node& node, const uint8_t* dups, const uint8_t* trails, std::size_t pool_bytes,
                uint32_t max_recno, uint8_t* page) {
  const int k = node.key_len;
  const auto attr = static_cast<uint16_t>((node.root ? kAttrRoot : 0) | kAttrLeaf);
  const LeafLayout l = ChooseLeafLayout(k, max_recno);
  const std::size_t used =
      kLeafHeaderSize + static_cast<std::size_t>(node.size()) * l.entry_bytes + pool_bytes;
  // A leaf that does not fit returns false before the page is touched.
  if (used > kPageSize) return false;
  std::memset(page, 0, kPageSize);
  os::EncodeFixed16(page, attr);
  os::EncodeFixed16(page + 2, static_cast<uint16_t>(node.size()));
  os::EncodeFixed32(page + 4, node.left);
  os::EncodeFixed32(page + 8, node.right);
  os::EncodeFixed16(page + 12, static_cast<uint16_t>(kPageSize - used));
  // A 32-bit record field gets a full mask directly, since shifting 1u by 32 is undefined.
  os::EncodeFixed32(page + 14, l.rec_bits >= 32 ? 0xFFFFFFFFu : ((1u << l.rec_bits) - 1));
  page[18] = static_cast<uint8_t>((1u << l.dup_bits) - 1);
  page[19] = static_cast<uint8_t>((1u << l.trail_bits) - 1);
  page[20] = static_cast<uint8_t>(l.rec_bits);
  page[21] = static_cast<uint8_t>(l.dup_bits);
  page[22] = static_cast<uint8_t>(l.trail_bits);
  page[23] = static_cast<uint8_t>(l.entry_bytes);
  std::size_t pool = kPageSize;
  uint8_t* e = page + kLeafHeaderSize;
  for (int i = 0; i < node.size(); ++i, e += l.entry_bytes) {
    const int dup = dups[i], trail = trails[i];
    const auto fresh = static_cast<std::size_t>(k - dup - trail);
    // `used` <= kPageSize guarantees that the downward-growing text never meets the entry array
    // growing upward.
    pool -= fresh;
    std::memcpy(page + pool, node.key(i) + dup, fresh);
    const uint64_t v = static_cast<uint64_t>(node.recnos[i]) |
                       (static_cast<uint64_t>(dup) << l.rec_bits) |
                       (static_cast<uint64_t>(trail) << (l.rec_bits + l.dup_bits));
    // Little-endian: the entry is the low entry_bytes bytes of v (the page has room past it).
    uint8_t bytes[8];
    os::EncodeFixed64(bytes, v);
    std::memcpy(e, bytes, static_cast<std::size_t>(l.entry_bytes));
  }
  return true;
}

}  // namespace xb::db::cdx
