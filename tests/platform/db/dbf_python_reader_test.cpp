// Tables written here, with every field type, read identically by an independent reader: the
// Debian python3-dbf module, run through a small script that prints what it reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/db/dbf_table.h"
#include "tests/platform/db/dbf_table_fixture.h"

namespace xb::db::testing {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

std::string ScriptPath(const char* name = "read_with_python_dbf.py") {
  const char* data = std::getenv("XB_TEST_DATA");
  return std::string(data ? data : "tests/data") + "/../platform/db/" + name;
}

bool PythonDbfAvailable() {
  std::string cmd = std::string(kPython) + " -c 'import dbf' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

std::vector<std::string> ReadWithPython(const std::string& table) {
  std::string cmd = std::string(kPython) + " " + ScriptPath() + " '" + table + "' 2>&1";
  std::vector<std::string> lines;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return lines;
  std::string all;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) all.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << all;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t nl = all.find('\n', pos);
    if (nl == std::string::npos) nl = all.size();
    lines.push_back(all.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return lines;
}

// The independent reader is part of the set-up (scripts/setup): without it these tests fail
// rather than pass unseen.
class DbfPythonReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PythonDbfAvailable())
        << "python3 cannot import dbf: scripts/setup installs it (Debian package python3-dbf)";
  }
};

void ExpectSameReading(const std::string& path) {
  auto ours = DumpLines(path);
  auto theirs = ReadWithPython(path);
  ASSERT_EQ(theirs.size(), ours.size()) << (theirs.empty() ? "" : theirs.back());
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(theirs[i], ours[i]) << "line " << i + 1;
}

TEST_F(DbfPythonReader, FoxPro2TableReadsTheSame) {
  ScratchDir dir;
  const std::string path = dir.File("cust.dbf");
  {
    auto t = WriteRecords(path, 40, 6);
    std::string rec;
    // Memos of every size class and bytes that need care.
    const std::string memos[] = {"x", std::string(56, 'e'), std::string(57, 'f'),
                                 std::string(3000, 'g'), "tab\there|pipe\\back\r\nline \xD1\xE9"};
    for (uint32_t r = 1; r <= 5; ++r) {
      ASSERT_TRUE(t->ReadRecord(r, rec).ok());
      ASSERT_TRUE(t->SetValue(5, Value::Memo(memos[r - 1]), rec).ok());
      ASSERT_TRUE(t->SetValue(2, Value::Num(-0.5 * r, 3, 2), rec).ok());
      ASSERT_TRUE(t->WriteRecord(r, rec).ok());
    }
    ASSERT_TRUE(t->Close().ok());
  }
  ExpectSameReading(path);
}

TEST_F(DbfPythonReader, DbaseIIITableWithDbtMemosReadsTheSame) {
  ScratchDir dir;
  const std::string path = dir.File("d3.dbf");
  {
    auto t = WriteRecords(path, 30, 7, {.version = TableVersion::kDbase3Memo});
    ASSERT_TRUE(t->Close().ok());
  }
  EXPECT_EQ(FileSize(dir.File("d3.dbt")) % 512, 0);
  ExpectSameReading(path);
}

// The nullable field comes first: python3-dbf numbers NULL bits by field position rather than
// among the nullable fields, so only the first field's bit means the same to both readers.
TEST_F(DbfPythonReader, VisualFoxProTableWithEveryTypeReadsTheSame) {
  ScratchDir dir;
  const std::string path = dir.File("vfp.dbf");
  {
    auto t = DbfTable::Create(path,
                              {{"OPT", 'C', 4, 0, true}, {"NAME", 'C', 12}, {"AMOUNT", 'N', 12, 2}, {"RATE", 'F', 10, 4},
                               {"DDATE", 'D'}, {"ACTIVE", 'L'}, {"NOTES", 'M'}, {"QTY", 'I'},
                               {"RATIO", 'B', 8, 3}, {"PRICE", 'Y'}, {"STAMP", 'T'}},
                              {.version = TableVersion::kVfp});
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    DbfTable& table = **t;
    for (int r = 1; r <= 25; ++r) {
      std::string rec = table.BlankRecord();
      auto set = [&](int f, const Value& v) {
        Status st = table.SetValue(f, v, rec);
        ASSERT_TRUE(st.ok()) << st.ToString();
      };
      set(1, Value::Text("Nombre " + std::to_string(r) + (r % 3 ? "" : "\xD1")));
      set(2, Value::Num(r * 1234.56 - 9000, 9, 2));
      set(3, Value::Num(r / 8.0, 5, 4));
      if (r % 4) set(4, Value::FromDate(Date::FromYmd(1990 + r, r % 12 + 1, r)));
      set(5, Value::Logical(r % 2 == 1));
      if (r % 5) set(6, Value::Memo(std::string(r * 13, static_cast<char>('a' + r))));
      set(7, Value::Num(r % 2 ? -r * 100000 : r, 10, 0));
      set(8, Value::Num(r * 0.125, 10, 3));
      set(9, Value::Num(r * 10.5 - 100, 10, 4));
      if (r % 3) set(10, Value::Text("2024022913453" + std::to_string(r % 10)));
      set(0, r % 2 ? Value() : Value::Text("ab"));
      if (r % 7 == 0) DbfTable::SetDeleted(rec, true);
      ASSERT_TRUE(table.AppendRecord(rec).ok());
    }
    ASSERT_TRUE(table.Close().ok());
  }
  ExpectSameReading(path);
}

// The other way round: tables python3-dbf writes (its own memo block size, its own _NullFlags
// name, no memo flag in byte 28) read here as python3-dbf reads them.
TEST_F(DbfPythonReader, TablesWrittenByPythonDbfReadTheSameHere) {
  for (const char* kind : {"fp", "vfp"}) {
    SCOPED_TRACE(kind);
    ScratchDir dir;
    const std::string path = dir.File(std::string(kind) + ".dbf");
    std::string cmd = std::string(kPython) + " " + ScriptPath("write_with_python_dbf.py") + " " +
                      kind + " '" + path + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ExpectSameReading(path);
  }
}

}  // namespace
}  // namespace xb::db::testing
