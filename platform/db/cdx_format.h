// The page codecs of the compact compound index (.cdx): headers, interior pages and compressed
// leaf pages. Pure functions over byte buffers; nothing here touches a file.
//
// Layout in brief (the folder's README.md has the full description):
//   - the file is a sequence of 512-byte pages addressed by byte offset; 0xFFFFFFFF = none;
//   - offset 0 holds the 1024-byte compound header, whose tree (the tag directory) maps tag names
//     to the offsets of the tags' own 1024-byte headers;
//   - every tree is a B+tree: interior pages hold, per child, the child's last key, its record
//     number (big-endian) and the child offset (big-endian); leaf pages hold all keys, each as a
//     packed entry (record number, count of bytes shared with the previous key, count of pad bytes
//     at the end) and the remaining key bytes in a pool filled from the end of the page.
// Keys compare as unsigned bytes over the tag's key length; equal keys by record number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/status.h"

namespace xb::db::cdx {

inline constexpr std::size_t kPageSize = 512;
inline constexpr std::size_t kHeaderSize = 1024;
inline constexpr uint32_t kNoPage = 0xFFFFFFFF;
inline constexpr int kMaxKeyLen = 240;
inline constexpr int kDirectoryKeyLen = 10;
inline constexpr std::size_t kLeafHeaderSize = 24;
inline constexpr std::size_t kInteriorHeaderSize = 12;
inline constexpr std::size_t kExpressionPoolSize = 512;

// Option bits of a header (byte 14).
inline constexpr uint8_t kOptUnique = 0x01;
inline constexpr uint8_t kOptCandidate = 0x04;
inline constexpr uint8_t kOptFor = 0x08;
inline constexpr uint8_t kOptCompact = 0x20;
inline constexpr uint8_t kOptCompound = 0x40;
inline constexpr uint8_t kOptDirectory = 0x80;

// Page attribute bits (bytes 0-1 of every tree page).
inline constexpr uint16_t kAttrRoot = 1;
inline constexpr uint16_t kAttrLeaf = 2;

// A compound header or tag header (1024 bytes).
struct Header {
  uint32_t root = kNoPage;
  uint32_t free_list = 0;     // meaningful in the compound header only; 0 or kNoPage = empty
  uint32_t change_count = 0;  // stored big-endian
  uint16_t key_len = 0;
  uint8_t options = kOptCompact | kOptCompound;
  uint8_t signature = 1;
  std::string collation;  // trimmed of NULs; empty or "MACHINE" is plain byte order
  bool descending = false;
  std::string key_expr;
  std::string for_expr;
};

// Decodes 1024 bytes at `p`. Fails (kCorrupt, no file named: the caller adds it) when the key length or the expression offsets are out of range.
Status DecodeHeader(const uint8_t* p, Header* out);
// Writes 1024 bytes at `p`. REQUIRES: key_expr and for_expr with their NULs fit in 512 bytes.
void EncodeHeader(const Header& h, uint8_t* p);
// True when both expressions fit in the header's expression pool.
bool ExpressionsFit(const std::string& key_expr, const std::string& for_expr);

// A decoded tree page. Keys are stored full length, one after another.
struct Node {
  bool leaf = true;
  bool root = false;
  uint32_t left = kNoPage;
  uint32_t right = kNoPage;
  int key_len = 0;
  std::vector<uint8_t> keys;       // size() * key_len bytes
  std::vector<uint32_t> recnos;    // one per key
  std::vector<uint32_t> children;  // interior only, one per key
  uint16_t stored_free = 0;        // leaf only: the free-space field as read (for checking)

  int size() const { return static_cast<int>(recnos.size()); }
  const uint8_t* key(int i) const { return keys.data() + static_cast<std::size_t>(i) * key_len; }
  uint8_t* key(int i) { return keys.data() + static_cast<std::size_t>(i) * key_len; }
  void Insert(int i, const uint8_t* key, uint32_t recno, uint32_t child = kNoPage);
  void Erase(int i);
  // Replaces key and record number of entry i.
  void SetEntry(int i, const uint8_t* key, uint32_t recno);
  // Moves entries [from, size) to the end of `other` (same kind of page).
  void MoveTail(int from, Node* other);
};

// Bit widths of a leaf's packed entries.
struct LeafLayout {
  int rec_bits = 0;
  int dup_bits = 0;
  int trail_bits = 0;
  int entry_bytes = 0;
};

// The layout a writer uses for key length `key_len` when the page's largest record number is
// `max_recno`: dup and trail counts get as many bits as `key_len` needs, entries are at least 3
// bytes, the record number takes the remaining bits.
LeafLayout ChooseLeafLayout(int key_len, uint32_t max_recno);

// Number of trailing `pad` bytes in a key.
int TrailCount(const uint8_t* key, int key_len, uint8_t pad);
// Bytes shared by a and b at the front, capped so that the key's own trail still fits.
int DupCount(const uint8_t* prev, const uint8_t* key, int key_len, int trail);

// Bytes a leaf holding `node`'s keys needs, header included (at most kPageSize to fit).
std::size_t LeafBytes(const Node& node, uint8_t pad);
// The same for the keys [from, to) of `node` alone.
std::size_t LeafBytes(const Node& node, uint8_t pad, int from, int to);
// Interior entries per page for this key length.
int InteriorCapacity(int key_len);

// Decodes a tree page of a tag with key length `key_len` whose pad byte is `pad`. Fails on any
// inconsistency (attributes, counts, bit widths, pool overlapping the entries).
Status DecodePage(const uint8_t* page, int key_len, uint8_t pad, Node* out);
// The record numbers of a leaf page without its keys: the lowest of entries [from, count) in
// *lowest (UINT32_MAX when there are none) and the right sibling in *right. Fails as DecodePage
// does on the attributes, the count and the entries' layout, and on a page that is not a leaf.
Status LeafLowestRecord(const uint8_t* page, int from, uint32_t* lowest, uint32_t* right);
// Encodes `node` into 512 bytes. Returns false (page untouched) when a leaf does not fit or an
// interior page holds more than InteriorCapacity entries.
bool EncodePage(const Node& node, uint8_t pad, uint8_t* page);
// Encodes a leaf whose keys' counts are known: dups[i] and trails[i] as DupCount and TrailCount
// give them (dups[0] == 0), `pool_bytes` the sum of their remaining bytes, `max_recno` the largest
// record number. The same bytes as EncodePage; false (page untouched) when it does not fit.
bool EncodeLeaf(const Node& node, const uint8_t* dups, const uint8_t* trails, std::size_t pool_bytes,
                uint32_t max_recno, uint8_t* page);
// The most keys a leaf can hold (entries of at least 3 bytes).
inline constexpr int kMaxLeafKeys = static_cast<int>((kPageSize - kLeafHeaderSize) / 3);

}  // namespace xb::db::cdx
