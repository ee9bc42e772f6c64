// The header bytes a table carries after it is created and changed: version, last-update date
// from the clock, record count, header and record lengths, flags, code-page mark, descriptors,
// the terminator, the Visual FoxPro backlink area and the end-of-file byte.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/coding.h"
#include "platform/db/dbf_table.h"
#include "platform/os/clock.h"
#include "tests/platform/db/dbf_table_fixture.h"

namespace xb::db::testing {
namespace {

// Decodes a little-endian number of n bytes at the given offset. Any n other than 2 reads 4 bytes.
uint32_t Le(const std::string& b, size_t at, int n) {
  return n == 2 ? os::DecodeFixed16(b.data() + at) : os::DecodeFixed32(b.data() + at);
}

struct Layout {
  const char* name;
  TableVersion version;
  std::vector<FieldSpec> fields;
  uint8_t version_byte;
  // The expected value is 126 (years since 1900) for the dBase and FoxPro versions, and 26 for the
  // Visual FoxPro cases.
  uint8_t year_byte;  // for 2026
  uint32_t header_length;
  uint32_t record_length;
  uint8_t flags;
};

TEST(DbfHeader, CreatedAndChangedTablesCarryTheRightHeader) {
  // The clock starts on March 9 and moves to November 28 after Create. The header date must
  // therefore come from the last change, not from creation. The clock is set back after each close
  // so the next case is again created on March 9.
  os::ManualClock clock({2026, 3, 9, 0});
  os::ScopedClock use(clock);
  // Record lengths are the widths plus one deletion byte. For example, dbase3 is 1+5+6 = 12, and
  // vfp_null is 1+2 plus the one-byte hidden null-flags field, 4. Header lengths are 32 + 32 per
  // descriptor + 1, plus 263 for Visual FoxPro.
  const Layout cases[] = {
      {"dbase3", TableVersion::kFoxPro2, {{"A", 'C', 5}, {"N", 'N', 6, 2}}, 0x03, 126, 32 + 64 + 1, 12, 0},
      {"foxpro2_memo", TableVersion::kFoxPro2, {{"A", 'C', 5}, {"M", 'M'}}, 0xF5, 126, 32 + 64 + 1, 16, 0},
      {"dbase3_memo", TableVersion::kDbase3Memo, {{"M", 'M'}}, 0x83, 126, 32 + 32 + 1, 11, 0},
      {"vfp", TableVersion::kVfp, {{"A", 'C', 5}, {"I", 'I'}}, 0x30, 26, 32 + 64 + 1 + 263, 10, 0},
      {"vfp_memo", TableVersion::kVfp, {{"M", 'M'}, {"T", 'T'}}, 0x30, 26, 32 + 64 + 1 + 263, 13, 0x02},
      {"vfp_null", TableVersion::kVfp, {{"A", 'C', 2, 0, true}}, 0x30, 26, 32 + 64 + 1 + 263, 4, 0},
  };
  for (const Layout& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.File("t.dbf");
    {
      auto t = DbfTable::Create(path, c.fields, {.version = c.version});
      ASSERT_TRUE(t.ok()) << t.status().ToString();
      clock.Set({2026, 11, 28, 0});
      for (int i = 0; i < 3; ++i) ASSERT_TRUE((*t)->AppendRecord((*t)->BlankRecord()).ok());
      ASSERT_TRUE((*t)->SetProductionIndex(true).ok());
      ASSERT_TRUE((*t)->Close().ok());
      clock.Set({2026, 3, 9, 0});
    }
    const std::string b = ReadBytes(path);
    EXPECT_EQ(uint8_t(b[0]), c.version_byte);
    EXPECT_EQ(uint8_t(b[1]), c.year_byte);
    EXPECT_EQ(b[2], 11);
    EXPECT_EQ(b[3], 28);
    EXPECT_EQ(Le(b, 4, 4), 3u);
    EXPECT_EQ(Le(b, 8, 2), c.header_length);
    EXPECT_EQ(Le(b, 10, 2), c.record_length);
    // A production index adds 0x01 to the flags byte at offset 28. vfp_memo keeps its 0x02 memo
    // bit next to it.
    EXPECT_EQ(uint8_t(b[28]), c.flags | 0x01);
    EXPECT_EQ(b[29], 0x03);
    // A nullable field makes the table carry an extra hidden descriptor, so vfp_null has two
    // descriptors for one field.
    const size_t descriptors = c.fields.size() + (c.name == std::string("vfp_null") ? 1 : 0);
    EXPECT_EQ(b[32 + 32 * descriptors], 0x0D);
    if (c.version == TableVersion::kVfp) {
      EXPECT_EQ(b.substr(32 + 32 * descriptors + 1, 263), std::string(263, '\0'));
    }
    // The file is the header, the three records and one end-of-file byte.
    EXPECT_EQ(b.size(), c.header_length + 3 * c.record_length + 1);
    EXPECT_EQ(b.back(), 0x1A);
    auto t = OpenOrDie(path);
    EXPECT_EQ(t->LastUpdate(), Date::FromYmd(2026, 11, 28));
    EXPECT_TRUE(t->HasProductionIndex());
    ASSERT_TRUE(t->SetProductionIndex(false).ok());
    // The file is read while the reopened table is still open, so clearing the index flag must
    // reach byte 28 without a close.
    EXPECT_EQ(uint8_t(ReadBytes(path)[28]), c.flags);
  }
}

TEST(DbfHeader, VisualFoxProDescriptorsCarryOffsetsAndFlags) {
  ScratchDir dir;
  const std::string path = dir.File("v.dbf");
  auto t = DbfTable::Create(path, {{"NAME", 'C', 7}, {"QTY", 'N', 5, 0, true}, {"M", 'M'}},
                            {.version = TableVersion::kVfp});
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE((*t)->Close().ok());
  const std::string b = ReadBytes(path);
  // Offsets count from the deletion byte and grow by the previous width: 1, 1+7 = 8, 8+5 = 13 and
  // 13+4 = 17. A Visual FoxPro memo is 4 bytes wide.
  struct Row { size_t field; uint32_t offset; uint8_t width; uint8_t flags; const char* name; } rows[] = {
      {0, 1, 7, 0, "NAME"}, {1, 8, 5, 0x02, "QTY"}, {2, 13, 4, 0, "M"}, {3, 17, 1, 0x05, "_NullFlags"}};
  for (const Row& r : rows) {
    const size_t d = 32 + 32 * r.field;
    EXPECT_EQ(b.substr(d, std::string(r.name).size()), r.name);
    EXPECT_EQ(Le(b, d + 12, 4), r.offset) << r.name;
    EXPECT_EQ(uint8_t(b[d + 16]), r.width) << r.name;
    EXPECT_EQ(uint8_t(b[d + 18]), r.flags) << r.name;
  }
  EXPECT_EQ(uint8_t(b[28]), 0x02);
}

// The default open is shared, and an append there must update the count and the end mark on disk
// before any close.
TEST(DbfHeader, AppendInSharedUseCountsAtOnce) {
  ScratchDir dir;
  const std::string path = dir.File("cust.dbf");
  WriteRecords(path, 2).reset();
  auto t = OpenOrDie(path);
  ASSERT_TRUE(t->AppendRecord(t->BlankRecord()).ok());
  // Another process looking at the file now sees three records and the end mark after them.
  const std::string b = ReadBytes(path);
  EXPECT_EQ(Le(b, 4, 4), 3u);
  EXPECT_EQ(b.size(), 225u + 3 * t->record_length() + 1);
  EXPECT_EQ(b.back(), 0x1A);
}

}  // namespace
}  // namespace xb::db::testing
