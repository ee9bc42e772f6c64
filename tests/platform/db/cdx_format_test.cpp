// Page codecs and key encodings of the compound index, checked byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/db/cdx_format.h"
#include "platform/db/cdx_keys.h"
#include "platform/db/cdx_tree_builder.h"
#include "platform/os/file.h"
#include "platform/os/files.h"
#include "tests/platform/db/dbf_table_fixture.h"

namespace xb::db {
namespace {

using cdx::Node;

// Writes each byte as two lower-case hex digits with a space between bytes, so {0x03, 0xDB} gives
// "03 db".
std::string Hex(const uint8_t* p, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}
std::string Hex(const std::string& s) { return Hex(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

// Keys go in the order given, each padded or cut to key_len by EncodeCharacter; callers list them
// sorted because the leaf is not sorted here.
Node LeafOf(int key_len, const std::vector<std::pair<std::string, uint32_t>>& keys) {
  Node n;
  n.leaf = true;
  n.key_len = key_len;
  for (const auto& [k, r] : keys) {
    const std::string padded = EncodeCharacter(k, key_len);
    n.Insert(n.size(), reinterpret_cast<const uint8_t*>(padded.data()), r);
  }
  return n;
}

TEST(CdxFormat, LeafOfKnownKeysGivesKnownBytes) {
  Node n = LeafOf(8, {{"AB", 1}, {"ABC", 2}, {"B", 3}});
  n.root = true;
  uint8_t page[cdx::kPageSize];
  ASSERT_TRUE(cdx::EncodePage(n, ' ', page));
  // attributes 3, 3 keys, no siblings, 475 bytes free, record mask 0xFFFF, dup/trail masks 0x0F,
  // 16/4/4 bits in 3-byte entries.
  EXPECT_EQ(Hex(page, 24), "03 00 03 00 ff ff ff ff ff ff ff ff db 01 ff ff 00 00 0f 0f 10 04 04 03");
  // "AB": record 1, dup 0, trail 6; "ABC": record 2, shares "AB", trail 5; "B": record 3, trail 7.
  EXPECT_EQ(Hex(page + 24, 9), "01 00 60 02 00 52 03 00 70");
  // The pool from the page end backwards: "AB", then "C", then "B".
  EXPECT_EQ(std::string(reinterpret_cast<char*>(page) + 508, 4), "BCAB");
  // The entries end at 24 + 3 × 3 = 33 and the four pool bytes start at 512 − 4 = 508, so the 475
  // bytes between them must be zero.
  EXPECT_TRUE(std::all_of(page + 33, page + 508, [](uint8_t b) { return b == 0; }));

  Node back;
  ASSERT_TRUE(cdx::DecodePage(page, 8, ' ', &back).ok());
  EXPECT_EQ(back.keys, n.keys);
  EXPECT_EQ(back.recnos, n.recnos);
  // The free count read back is the same 512 − 24 − 9 − 4 = 475 that the header stored as "db 01".
  EXPECT_EQ(back.stored_free, 475);
}

TEST(CdxFormat, LayoutWidensEntriesForLargeRecordNumbers) {
  struct Row {
    const char* name;
    int key_len;
    uint32_t max_recno;
    int rec, dup, entry;
  } rows[] = {
      {"directory", 10, 0x9A00, 16, 4, 3},
      {"name30_small", 30, 25, 14, 5, 3},
      {"key20_million", 20, 1000000, 22, 5, 4},
      {"key240", 240, 255, 8, 8, 3},
      {"key240_more", 240, 256, 16, 8, 4},
      {"logical", 1, 0xFFFFFFFF, 38, 1, 5},
  };
  // Every row fills whole bytes: entry_bytes × 8 = rec_bits + 2 × dup_bits, e.g. 16 + 4 + 4 = 24
  // bits for 3 bytes. dup_bits is the fewest bits that count up to key_len (10 needs 4, 30 needs
  // 5, 240 needs 8). Record number 256 needs more than 8 bits, so key240_more widens to 4 bytes.
  for (const Row& r : rows) {
    const cdx::LeafLayout l = cdx::ChooseLeafLayout(r.key_len, r.max_recno);
    EXPECT_EQ(l.rec_bits, r.rec) << r.name;
    EXPECT_EQ(l.dup_bits, r.dup) << r.name;
    EXPECT_EQ(l.trail_bits, r.dup) << r.name;
    EXPECT_EQ(l.entry_bytes, r.entry) << r.name;
  }
}

TEST(CdxFormat, RecordNumbersAboveSixteenBitsRoundTrip) {
  Node n = LeafOf(10, {{"A", 70000}, {"A", 16777215}, {"B", 1}});
  uint8_t page[cdx::kPageSize];
  ASSERT_TRUE(cdx::EncodePage(n, ' ', page));
  // Byte 23 of the header holds the entry size. 16777215 needs 24 record bits, plus 4 + 4 for a
  // 10-byte key, which is 32 bits.
  EXPECT_EQ(page[23], 4);  // the entry grew to 4 bytes
  Node back;
  ASSERT_TRUE(cdx::DecodePage(page, 10, ' ', &back).ok());
  EXPECT_EQ(back.recnos, n.recnos);
}

// A leaf's record numbers read without its keys: the lowest from an entry on, its right sibling,
// and the page refused as DecodePage refuses it.
TEST(CdxFormat, LeafRecordNumbersWithoutTheKeys) {
  Node n = LeafOf(10, {{"A", 70000}, {"A", 16777215}, {"B", 9}, {"C", 12}});
  n.right = 4096;
  uint8_t page[cdx::kPageSize];
  ASSERT_TRUE(cdx::EncodePage(n, ' ', page));
  const struct {
    int from;
    uint32_t lowest;
  } cases[] = {{0, 9}, {1, 9}, {3, 12}, {4, UINT32_MAX}};
  for (const auto& c : cases) {
    uint32_t lowest = 0, right = 0;
    ASSERT_TRUE(cdx::LeafLowestRecord(page, c.from, &lowest, &right).ok());
    EXPECT_EQ(lowest, c.lowest) << c.from;
    EXPECT_EQ(right, 4096u);
  }
  // The same bytes DamagedPagesAreRefusedWithAReason corrupts: attributes, the high byte of the
  // key count and the entry size.
  for (const auto& [offset, value] : {std::pair<std::size_t, uint8_t>{0, 0x40}, {3, 0x10}, {23, 0}}) {
    uint8_t damaged[cdx::kPageSize];
    std::memcpy(damaged, page, sizeof damaged);
    damaged[offset] = value;
    uint32_t lowest = 0, right = 0;
    EXPECT_FALSE(cdx::LeafLowestRecord(damaged, 0, &lowest, &right).ok()) << offset;
  }
  // An interior page is refused too, since it has no leaf entries to read record numbers from.
  Node in;
  in.leaf = false;
  in.key_len = 10;
  in.Insert(0, reinterpret_cast<const uint8_t*>("ABCDEFGHIJ"), 1, 512);
  ASSERT_TRUE(cdx::EncodePage(in, ' ', page));
  uint32_t lowest = 0, right = 0;
  EXPECT_FALSE(cdx::LeafLowestRecord(page, 0, &lowest, &right).ok());
}

TEST(CdxFormat, NumericKeysCompressTrailingZeroBytes) {
  Node n;
  n.key_len = 8;
  for (double v : {0.0, 1.0, 2.0, 2.5}) {
    const std::string k = EncodeDouble(v);
    n.Insert(n.size(), reinterpret_cast<const uint8_t*>(k.data()), n.size() + 1);
  }
  uint8_t page[cdx::kPageSize];
  ASSERT_TRUE(cdx::EncodePage(n, 0, page));
  // EncodeDouble leaves small whole numbers with long runs of zero bytes, so with pad 0 the trail
  // count drops them. Four keys fit under 44 bytes where the full keys alone would need 32.
  EXPECT_LT(cdx::LeafBytes(n, 0), 24u + 4 * 3 + 8);  // far fewer than 32 key bytes stored
  Node back;
  ASSERT_TRUE(cdx::DecodePage(page, 8, 0, &back).ok());
  EXPECT_EQ(back.keys, n.keys);
}

TEST(CdxFormat, InteriorPageRoundTripsWithBigEndianNumbers) {
  Node n;
  n.leaf = false;
  n.key_len = 4;
  n.Insert(0, reinterpret_cast<const uint8_t*>("ABCD"), 0x01020304, 0x400);
  n.left = 0x600;
  uint8_t page[cdx::kPageSize];
  ASSERT_TRUE(cdx::EncodePage(n, ' ', page));
  // Attributes 0 and one key, left 0x600 and no right sibling (both little-endian), then the key
  // bytes, its record 0x01020304 and child 0x400, both stored big-endian.
  EXPECT_EQ(Hex(page, 12 + 12), "00 00 01 00 00 06 00 00 ff ff ff ff 41 42 43 44 01 02 03 04 00 00 04 00");
  // An interior entry is the key plus a 4-byte record and a 4-byte child, so (512 − 12) / (10 + 8)
  // = 27 and 500 / 248 = 2, rounded down.
  EXPECT_EQ(cdx::InteriorCapacity(10), 27);
  EXPECT_EQ(cdx::InteriorCapacity(240), 2);
  Node back;
  ASSERT_TRUE(cdx::DecodePage(page, 4, ' ', &back).ok());
  EXPECT_EQ(back.children, n.children);
  EXPECT_EQ(back.recnos, n.recnos);
}

TEST(CdxFormat, DamagedPagesAreRefusedWithAReason) {
  Node n = LeafOf(8, {{"AB", 1}, {"ABC", 2}, {"B", 3}});
  uint8_t good[cdx::kPageSize];
  ASSERT_TRUE(cdx::EncodePage(n, ' ', good));
  struct Row {
    const char* name;
    std::size_t offset;
    uint8_t value;
    const char* says;
  } rows[] = {
      {"attributes", 0, 0x40, "attributes"},
      {"too_many_keys", 3, 0x10, "more than fit"},
      {"entry_bytes_zero", 23, 0, "layout"},
      {"bits_exceed_entry", 20, 30, "layout"},
      {"dup_plus_trail_too_big", 26, 0x9F, "compression"},
      {"pool_overlaps_entries", 2, 120, "overlaps"},
  };
  // Each row changes one byte of a good copy. Offset 20 sets record bits to 30, which no longer
  // fit a 3-byte entry with 4 + 4. Offset 26 is the first entry's dup/trail byte, and 0x9F gives
  // dup 15 plus trail 9 for an 8-byte key. Offset 2 makes the key count 120.
  for (const Row& r : rows) {
    uint8_t page[cdx::kPageSize];
    std::memcpy(page, good, sizeof page);
    page[r.offset] = r.value;
    Node out;
    const Status s = cdx::DecodePage(page, 8, ' ', &out);
    ASSERT_FALSE(s.ok()) << r.name;
    EXPECT_NE(s.message().find(r.says), std::string::npos) << r.name << ": " << s.message();
  }
  // An interior page whose child points into the header.
  Node in;
  in.leaf = false;
  in.key_len = 8;
  // Child 0 would send a reader to offset 0, which is header space and not a page.
  in.Insert(0, reinterpret_cast<const uint8_t*>("ABCDEFGH"), 1, 0);
  uint8_t page[cdx::kPageSize];
  ASSERT_TRUE(cdx::EncodePage(in, ' ', page));
  Node out;
  EXPECT_FALSE(cdx::DecodePage(page, 8, ' ', &out).ok());
}

TEST(CdxFormat, HeaderRoundTripsExpressionsAndFlags) {
  cdx::Header h;
  h.root = 0xA00;
  h.key_len = 30;
  h.options = cdx::kOptCompact | cdx::kOptCompound | cdx::kOptFor | cdx::kOptUnique;
  h.descending = true;
  h.key_expr = "UPPER(NAME)";
  h.for_expr = "QTY > 0";
  uint8_t bytes[cdx::kHeaderSize];
  cdx::EncodeHeader(h, bytes);
  // key at 0 (12 bytes with its NUL), FOR at 12 (8 bytes), descending order.
  EXPECT_EQ(Hex(bytes + 502, 10), "01 00 0c 00 08 00 00 00 0c 00");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes) + 512), "UPPER(NAME)");
  cdx::Header back;
  ASSERT_TRUE(cdx::DecodeHeader(bytes, &back).ok());
  EXPECT_EQ(back.key_expr, h.key_expr);
  EXPECT_EQ(back.for_expr, h.for_expr);
  EXPECT_TRUE(back.descending);
  EXPECT_EQ(back.options, h.options);
  EXPECT_EQ(back.root, h.root);

  // Key length 0x7FFF reaches far beyond the expression pool.
  bytes[510] = 0xFF;  // key expression length past the pool
  bytes[511] = 0x7F;
  EXPECT_FALSE(cdx::DecodeHeader(bytes, &back).ok());
  // The key length field goes back to its good 12 first, so the second refusal can only come from
  // the zeroed key length.
  bytes[510] = 12;
  bytes[511] = 0;
  bytes[12] = 0;  // key length 0
  EXPECT_FALSE(cdx::DecodeHeader(bytes, &back).ok());
}

TEST(CdxFormat, PeerDirectoryLeafReencodesToTheSameBytes) {
  // The file comes from the peer data folder. Its page at 0x400 is a leaf of 10-byte keys, the
  // same key length as the "directory" layout row.
  const std::string file = testing::ReadBytes(testing::PeerDir() + "/small.cdx");
  ASSERT_GE(file.size(), 0x600u);
  const auto* page = reinterpret_cast<const uint8_t*>(file.data()) + 0x400;
  Node n;
  ASSERT_TRUE(cdx::DecodePage(page, 10, ' ', &n).ok());
  ASSERT_EQ(n.size(), 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(n.key(0)), 10), "AMTACT    ");
  uint8_t again[cdx::kPageSize];
  ASSERT_TRUE(cdx::EncodePage(n, ' ', again));
  // The whole page is compared, free bytes included, so the encoder must write zeros and pick the
  // same layout as the file it was read from.
  EXPECT_EQ(Hex(again, cdx::kPageSize), Hex(page, cdx::kPageSize));
}

// The counts of shared leading bytes and trailing pad bytes, taken eight bytes at a time, agree
// with counting byte by byte for every key length and every place a difference can fall.
TEST(CdxFormat, DupAndTrailCountsAgreeWithCountingByteByByte) {
  std::mt19937 rng(3);
  // Blanks appear twice so pad runs are common, and 0 and 0xFF test the other pad and the top byte
  // value.
  const uint8_t alphabet[] = {' ', ' ', ' ', 'A', 0, 0xFF};
  for (int key_len : {1, 2, 7, 8, 9, 15, 16, 17, 24, 31, 40, 100, 240}) {
    SCOPED_TRACE(key_len);
    for (int round = 0; round < 400; ++round) {
      std::vector<uint8_t> a(key_len), b(key_len);
      for (auto& c : a) c = alphabet[rng() % sizeof alphabet];
      // b shares a random lead with a, then differs or not; often it ends in a run of pads.
      const int shared = static_cast<int>(rng() % (key_len + 1));
      for (int i = 0; i < key_len; ++i) b[i] = i < shared ? a[i] : alphabet[rng() % sizeof alphabet];
      // Blanks may overwrite part of the shared lead, so the trail count can overlap it.
      if (rng() % 2) std::fill(b.end() - static_cast<int>(rng() % (key_len + 1)), b.end(), ' ');
      for (uint8_t pad : {uint8_t{' '}, uint8_t{0}}) {
        int trail = 0;
        while (trail < key_len && b[key_len - 1 - trail] == pad) ++trail;
        ASSERT_EQ(cdx::TrailCount(b.data(), key_len, pad), trail);
        int dup = 0;
        while (dup < key_len - trail && a[dup] == b[dup]) ++dup;
        ASSERT_EQ(cdx::DupCount(a.data(), b.data(), key_len, trail), dup);
      }
    }
  }
}

// A tree built from keys in order fills each leaf until the next key does not fit, whatever the
// keys share, however many pad bytes they end in and wherever record numbers need wider entries;
// every leaf holds the bytes encoding its keys gives.
TEST(CdxFormat, TreeBuilderFillsEachLeafUntilTheNextKeyDoesNotFit) {
  testing::ScratchDir dir;
  constexpr int kKeyLen = 20;
  std::mt19937 rng(9);
  std::vector<std::pair<std::string, uint32_t>> entries;
  for (int i = 0; i < 30000; ++i) {
    // Keys with long shared leads and trailing blanks of every length.
    std::string key = "CUENTA" + std::to_string(rng() % 40);
    key += std::string(rng() % 6, static_cast<char>('a' + rng() % 3));
    // Record numbers mostly small, some past 8, 16 and 24 bits: entries widen within a leaf.
    const uint32_t shifts[] = {6, 7, 8, 9, 15, 16, 17, 23, 24, 25, 29};
    const uint32_t recno = 1 + static_cast<uint32_t>(rng() % (1u << shifts[rng() % 11]));
    entries.emplace_back(EncodeCharacter(key, kKeyLen), recno);
  }
  // Sorting orders by key bytes, then record number; unique then drops repeated key and record
  // pairs, since the builder takes each pair once.
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());

  auto created = os::CreateFileBeside(dir.File("tree.cdx"));
  ASSERT_TRUE(created.ok());
  os::File* file = created.value().file.get();
  {
    PageSink sink(file, "tree.cdx");
    TreeBuilder builder(&sink, kKeyLen, ' ');
    for (const auto& [key, recno] : entries) {
      ASSERT_TRUE(builder.Add(reinterpret_cast<const uint8_t*>(key.data()), recno).ok());
    }
    uint32_t root = 0;
    ASSERT_TRUE(builder.Finish(&root).ok());
    ASSERT_TRUE(sink.Flush().ok());
  }
  // The leaves come first, one after another.
  std::size_t next = 0;  // the entry the next leaf starts with
  std::vector<uint8_t> page(cdx::kPageSize), again(cdx::kPageSize);
  // Pages are read from offset 0 on, because the builder writes the leaves first. The loop ends at
  // the leaf whose right sibling is kNoPage.
  for (uint64_t offset = 0;; offset += cdx::kPageSize) {
    SCOPED_TRACE(offset);
    auto read = file->ReadAt(offset, page.data(), page.size());
    ASSERT_TRUE(read.ok() && read.value() == page.size());
    Node leaf;
    ASSERT_TRUE(cdx::DecodePage(page.data(), kKeyLen, ' ', &leaf).ok());
    ASSERT_TRUE(leaf.leaf);
    for (int i = 0; i < leaf.size(); ++i, ++next) {
      ASSERT_LT(next, entries.size());
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(leaf.key(i)), kKeyLen), entries[next].first);
      ASSERT_EQ(leaf.recnos[i], entries[next].second);
    }
    ASSERT_TRUE(cdx::EncodePage(leaf, ' ', again.data()));
    ASSERT_EQ(again, page);
    if (leaf.right == cdx::kNoPage) break;
    ASSERT_LT(next, entries.size());
    // Adding the entry that starts the next leaf must overflow the page; if it still fitted, the
    // builder closed the leaf too early.
    leaf.Insert(leaf.size(), reinterpret_cast<const uint8_t*>(entries[next].first.data()), entries[next].second);
    ASSERT_GT(cdx::LeafBytes(leaf, ' '), cdx::kPageSize) << "the next key would have fitted";
  }
  // The leaf chain must hold every entry exactly once, in order.
  EXPECT_EQ(next, entries.size());
  (void)file->Close();
}

TEST(CdxKeys, EncodingsMatchTheFormat) {
  struct Row {
    const char* name;
    Value value;
    KeyShape shape;
    const char* hex;
  } rows[] = {
      {"negative_number", Value::Num(-100.25), {KeyType::kNumeric, 8}, "3f a6 ef ff ff ff ff ff"},
      {"zero", Value::Num(0), {KeyType::kNumeric, 8}, "80 00 00 00 00 00 00 00"},
      {"minus_zero", Value::Num(-0.0), {KeyType::kNumeric, 8}, "80 00 00 00 00 00 00 00"},
      {"date", Value::FromDate(Date::FromYmd(2024, 1, 1)), {KeyType::kDate, 8}, "c1 42 c5 4b 80 00 00 00"},
      {"empty_date", Value::FromDate(Date()), {KeyType::kDate, 8}, "80 00 00 00 00 00 00 00"},
      {"logical_true", Value::Logical(true), {KeyType::kLogical, 1}, "54"},
      {"text_padded", Value::Text("ab"), {KeyType::kCharacter, 4}, "61 62 20 20"},
      {"text_cut", Value::Text("abcdef"), {KeyType::kCharacter, 3}, "61 62 63"},
  };
  // Zero and minus zero encode alike, as does an empty date. Text is padded with blanks to the key
  // length or cut to it.
  for (const Row& r : rows) {
    auto key = EncodeKey(r.value, r.shape);
    ASSERT_TRUE(key.has_value()) << r.name;
    EXPECT_EQ(Hex(*key), r.hex) << r.name;
  }
  // A text value has no numeric key, and a text longer than 240 bytes has no key shape at all.
  EXPECT_FALSE(EncodeKey(Value::Text("x"), {KeyType::kNumeric, 8}).has_value());
  EXPECT_FALSE(KeyShapeOf(Value::Text(std::string(241, 'x'))).has_value());
  EXPECT_EQ(DescribeKey(EncodeDouble(-100.25), KeyType::kNumeric), "-100.25");
}

TEST(CdxKeys, NumberBytesSortAsTheNumbers) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> dist(-1e9, 1e9);
  // The extremes and the smallest magnitudes on both sides of zero sit next to 2000 random values,
  // so the sign and exponent handling are all tested.
  std::vector<double> values = {0.0, -0.5, 0.5, -1e300, 1e300, 1e-300, -1e-300};
  for (int i = 0; i < 2000; ++i) values.push_back(dist(rng));
  std::vector<double> by_bytes = values;
  std::sort(by_bytes.begin(), by_bytes.end(),
            [](double a, double b) { return EncodeDouble(a) < EncodeDouble(b); });
  std::sort(values.begin(), values.end());
  EXPECT_EQ(by_bytes, values);
  // Decoding must give back the exact double, not just one that sorts the same.
  for (double v : values) EXPECT_EQ(DecodeDouble(EncodeDouble(v)), v);
}

}  // namespace
}  // namespace xb::db
