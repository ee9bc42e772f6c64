// Tables written by an independent engine are read exactly: every field of every record, deleted
// marks and memos, against the expected lines that came with them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/db/dbf_table.h"
#include "tests/platform/db/dbf_table_fixture.h"

namespace xb::db::testing {
namespace {

std::vector<std::string> ExpectedLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

class PeerTableTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PeerTableTest, EveryRecordReadsAsExpected) {
  const std::string base = PeerDir() + "/" + GetParam();
  const std::vector<std::string> expected = ExpectedLines(base + ".records.txt");
  ASSERT_GT(expected.size(), 1u) << "missing " << base << ".records.txt";
  for (bool exclusive : {false, true}) {
    auto table = OpenOrDie(base + ".dbf", {.exclusive = exclusive, .read_only = true});
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->version(), TableVersion::kFoxPro2);
    EXPECT_TRUE(table->HasProductionIndex());
    const std::vector<std::string> got = DumpLines(*table);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i], expected[i]) << GetParam() << " line " << i + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Peer, PeerTableTest,
                         ::testing::Values("small", "mixed", "mixed_incr", "flexmemo"));

// A peer table changed here keeps every other record and memo as it was, and the changed memo
// reads back (the writer's own memo header variant is left alone).
TEST(PeerTableWrite, ChangedMemoAndRecordReadBackOthersUnchanged) {
  ScratchDir dir;
  for (const char* ext : {".dbf", ".fpt"}) {
    WriteBytes(dir.File(std::string("flexmemo") + ext),
               ReadBytes(PeerDir() + "/flexmemo" + ext));
  }
  const std::string path = dir.File("flexmemo.dbf");
  std::vector<std::string> before = DumpLines(path);
  const std::string fpt_header_tail = ReadBytes(dir.File("flexmemo.fpt")).substr(8, 1016);
  {
    auto t = OpenOrDie(path, {.exclusive = false});
    ASSERT_NE(t, nullptr);
    std::string rec;
    ASSERT_TRUE(t->LockRecord(3).ok());
    ASSERT_TRUE(t->ReadRecord(3, rec).ok());
    const int notes = t->FieldIndex("notes");
    ASSERT_TRUE(t->SetValue(notes, Value::Memo(std::string(300, 'z')), rec).ok());
    ASSERT_TRUE(t->WriteRecord(3, rec).ok());
    ASSERT_TRUE(t->UnlockRecord(3).ok());
  }
  std::vector<std::string> after = DumpLines(path);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    if (i == 3) {
      EXPECT_EQ(after[i].substr(after[i].rfind('|') + 1), std::string(300, 'z'));
    } else {
      EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
    }
  }
  EXPECT_EQ(ReadBytes(dir.File("flexmemo.fpt")).substr(8, 1016), fpt_header_tail);
}

}  // namespace
}  // namespace xb::db::testing
