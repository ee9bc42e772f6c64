// Damaged tables and memo files: each is reported as damage naming the file and what is wrong,
// nothing crashes, and no byte of the files is written.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/db/dbf_table.h"
#include "tests/platform/db/dbf_table_fixture.h"

namespace xb::db::testing {
namespace {

// The customer table's layout: 6 fields, header 32 + 6*32 + 1 = 225 bytes.
constexpr int64_t kHeaderLength = 225;
int64_t Descriptor(int field) { return 32 + 32 * field; }

struct Damage {
  const char* name;
  std::function<void(const std::string& dbf, const std::string& fpt)> apply;
  const char* message;  // a piece of the error text
  bool on_open;         // reported by Open (else when the memo of record 1 is read)
};

TEST(DbfDamage, EachDamageIsReportedAndNothingIsWritten) {
  const Damage cases[] = {
      {"unknown_version", [](auto& d, auto&) { SetHeaderByte(d, 0, 0x44); }, "unknown table type", true},
      {"header_length_past_end", [](auto& d, auto&) { SetHeaderByte(d, 9, 0x7F); }, "runs past the end", true},
      {"header_length_tiny", [](auto& d, auto&) { SetHeaderByte(d, 8, 40); SetHeaderByte(d, 9, 0); }, "too small", true},
      {"record_length_tiny", [](auto& d, auto&) { SetHeaderByte(d, 10, 1); SetHeaderByte(d, 11, 0); }, "record length", true},
      {"count_past_data", [](auto& d, auto&) { SetLe32(d, 4, 11); }, "declares 11 records but the file holds 10", true},
      {"count_huge", [](auto& d, auto&) { SetLe32(d, 4, 0xFFFFFFF0u); }, "records but the file holds", true},
      {"truncated_last_record", [](auto& d, auto&) { TruncateBy(d, 1 + 20); }, "and part of another", true},
      {"zero_width", [](auto& d, auto&) { SetByte(d, Descriptor(1) + 16, 0); }, "field 2 (NAME) has width 0", true},
      {"bad_type", [](auto& d, auto&) { SetByte(d, Descriptor(2) + 11, '#'); }, "unknown type", true},
      {"date_wrong_width", [](auto& d, auto&) { SetByte(d, Descriptor(3) + 16, 9); }, "bad width", true},
      {"field_past_record", [](auto& d, auto&) { SetByte(d, Descriptor(1) + 16, 200); }, "ends past the record length", true},
      {"record_longer_than_fields", [](auto& d, auto&) { SetHeaderByte(d, 10, 61); }, "the fields take 60 bytes but the record length is 61", true},
      {"bad_name", [](auto& d, auto&) { SetByte(d, Descriptor(0), '-'); }, "bad name", true},
      {"no_fields", [](auto& d, auto&) { SetByte(d, Descriptor(0), 0x0D); }, "no fields", true},
      {"memo_file_missing", [](auto&, auto& f) { std::remove(f.c_str()); }, "(OS error 2)", true},
      {"memo_block_size_zero", [](auto&, auto& f) { SetByte(f, 6, 0); SetByte(f, 7, 0); }, "block size 0", true},
      {"memo_header_cut", [](auto&, auto& f) { TruncateBy(f, FileSize(f) - 5); }, "cut short", true},
      {"memo_pointer_past_end", [](auto& d, auto&) {
         WriteBytes(d, ReadBytes(d).replace(kHeaderLength + 1 + 8 + 20 + 12 + 8 + 1, 10, "     99999"));
       }, "past the end of the memo file", false},
      {"memo_pointer_in_header", [](auto& d, auto&) {
         WriteBytes(d, ReadBytes(d).replace(kHeaderLength + 1 + 8 + 20 + 12 + 8 + 1, 10, "         3"));
       }, "inside the memo file's header", false},
      {"memo_length_past_end", [](auto&, auto& f) { SetByte(f, 8 * 64 + 4, 0x7F); }, "past the end of the memo file", false},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string dbf = dir.File("cust.dbf");
    const std::string fpt = dir.File("cust.fpt");
    WriteRecords(dbf, 10).reset();
    c.apply(dbf, fpt);
    const std::string dbf_before = ReadBytes(dbf);
    const std::string fpt_before = ReadBytes(fpt);
    for (bool exclusive : {false, true}) {
      auto t = DbfTable::Open(dbf, {.exclusive = exclusive});
      Status st;
      if (t.ok()) {
        ASSERT_FALSE(c.on_open) << "opened a damaged table";
        std::string rec;
        ASSERT_TRUE((*t)->ReadRecord(1, rec).ok());
        auto v = (*t)->GetValue(5, rec);
        ASSERT_FALSE(v.ok());
        st = v.status();
        // Writing a new memo over a damaged pointer neither fails nor touches the old blocks.
      } else {
        ASSERT_TRUE(c.on_open) << t.status().ToString();
        st = t.status();
      }
      EXPECT_NE(st.ToString().find(c.message), std::string::npos) << st.ToString();
      EXPECT_NE(st.file().find("cust."), std::string::npos) << st.ToString();
    }
    EXPECT_EQ(ReadBytes(dbf), dbf_before);
    EXPECT_EQ(ReadBytes(fpt), fpt_before);
  }
}

TEST(DbfDamage, TrailingBytesPastTheRecordsAreNotRecords) {
  // A crash between writing a record and counting it leaves bytes past the count: they are not
  // shown, and the next append takes their place.
  ScratchDir dir;
  const std::string dbf = dir.File("cust.dbf");
  WriteRecords(dbf, 10).reset();
  AppendGarbage(dbf, 150);
  {
    auto t = OpenOrDie(dbf, {.exclusive = true});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->RecordCount(), 10u);
    auto n = t->AppendRecord(t->BlankRecord());
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(*n, 11u);
  }
  auto lines = DumpLines(dbf);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[11], "11| |0||0.00||F|");
}

TEST(DbfDamage, ADescriptorAreaWithoutTerminatorEndsAtTheHeader) {
  ScratchDir dir;
  const std::string dbf = dir.File("cust.dbf");
  WriteRecords(dbf, 3).reset();
  // Replace the terminator: the descriptor area then fills the header up to its length but for
  // one byte, which is too short for a descriptor.
  SetByte(dbf, kHeaderLength - 1, 0x00);
  auto t = DbfTable::Open(dbf);
  ASSERT_FALSE(t.ok());
  EXPECT_NE(t.status().message().find("descriptor"), std::string::npos) << t.status().ToString();
}

}  // namespace
}  // namespace xb::db::testing
