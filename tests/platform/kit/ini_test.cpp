// TIni: entries read with the type of their default, written as text, removed; by name from
// expressions as the framework's printer notice uses it.
#include "platform/kit/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/env.h"
#include "platform/os/fault_env.h"
#include "platform/os/paths.h"
#include "platform/xbase/function_table.h"
#include "tests/platform/os/temp_folder_fixture.h"

namespace xb::kit {
namespace {

class TIniTest : public os::testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The temporary folder becomes the current directory, so the relative ".\\" paths handed to
    // TIni resolve inside it.
    std::filesystem::current_path(root_);
  }
};

TEST_F(TIniTest, ReadsWithTheTypeOfTheDefault) {
  // The file has CRLF lines and upper-case names, while the lookups below use "Info" and
  // lower-case entries, so names match whatever their case.
  WriteFile("InitPrn.QZ",
            "[INFO]\r\nSHOW01=SI\r\nn=12.5abc\r\nl=.T.\r\nf=no\r\nd=01-08-11\r\n");
  auto ini = TIni::New(".\\InitPrn.QZ");
  // The default decides the answer's type: a number default reads only the leading numeric part
  // ("12.5abc" gives 12.5), a logical default is true for ".T." and "SI" and false for other text,
  // and a missing entry answers the default itself.
  struct Case {
    const char* name;
    const char* entry;
    Value dflt;
    Value expected;
  } cases[] = {
      {"text", "show01", Value::Text("NO"), Value::Text("SI")},
      {"missing gives the default", "show02", Value::Text("NO"), Value::Text("NO")},
      {"number reads its leading digits", "n", Value::Int(0), Value::Num(12.5)},
      {"logical .T.", "l", Value::Logical(false), Value::Logical(true)},
      {"logical other text", "f", Value::Logical(true), Value::Logical(false)},
      {"missing number", "nada", Value::Int(7), Value::Int(7)},
      {"logical SI", "show01", Value::Logical(false), Value::Logical(true)},
      {"date", "d", Value::FromDate(Date()), Value::FromDate(Date::FromYmd(2011, 8, 1))},
  };
  for (const Case& c : cases) {
    const Value got = ini->Get("Info", c.entry, c.dflt);
    // The types are compared first, so the accessor chosen below is valid for both values.
    ASSERT_EQ(got.type(), c.expected.type()) << c.name;
    if (got.IsText()) {
      EXPECT_EQ(got.text(), c.expected.text()) << c.name;
    } else if (got.IsNumber()) {
      EXPECT_DOUBLE_EQ(got.num(), c.expected.num()) << c.name;
    } else if (got.IsLogical()) {
      EXPECT_EQ(got.logical(), c.expected.logical()) << c.name;
    } else if (got.IsDate()) {
      // A date is only checked for being filled, because how the text is parsed depends on the
      // date format set when the test runs.
      EXPECT_FALSE(got.date().empty()) << c.name << ": read in the date format in force";
    }
  }
}

TEST_F(TIniTest, WritesAndRemovesByName) {
  RegisterIniFunctions(Functions());
  std::vector<Value> none;
  const Value cls = Functions().Find("TINI")->fn(Args(none));
  std::vector<Value> file = {Value::Text(".\\InitPrn.QZ")};
  const Value ini = cls.object()->Send("New", Args(file));
  ASSERT_TRUE(ini.IsObject());
  // cIniFile keeps the path exactly as given, not resolved against the current folder.
  EXPECT_EQ(ini.object()->GetData("cIniFile").text(), ".\\InitPrn.QZ");

  std::vector<Value> get = {Value::Text("INFO"), Value::Text("SHOW01"), Value::Text("NO")};
  // The file does not exist yet, so Get answers the default, and the check that follows shows a
  // read leaves no file behind.
  EXPECT_EQ(ini.object()->Send("Get", Args(get)).text(), "NO");
  EXPECT_FALSE(Exists("InitPrn.QZ")) << "reading creates nothing";

  std::vector<Value> set = {Value::Text("INFO"), Value::Text("SHOW01"), Value::Text("SI")};
  // The first Set creates the file and its section; a number default is written as its text, so
  // Int(3) becomes "n=3", after the earlier entry.
  EXPECT_TRUE(ini.object()->Send("Set", Args(set)).logical());
  std::vector<Value> set_number = {Value::Text("INFO"), Value::Text("n"), Value::Int(3)};
  EXPECT_TRUE(ini.object()->Send("Set", Args(set_number)).logical());
  EXPECT_EQ(ReadFile("InitPrn.QZ"), "[INFO]\r\nSHOW01=SI\r\nn=3\r\n");
  EXPECT_EQ(ini.object()->Send("Get", Args(get)).text(), "SI");

  std::vector<Value> del = {Value::Text("info"), Value::Text("show01")};
  // The names are passed in lower case yet remove the upper-case entry, and the section stays with
  // its other entry.
  EXPECT_TRUE(ini.object()->Send("DelEntry", Args(del)).logical());
  EXPECT_EQ(ReadFile("InitPrn.QZ"), "[INFO]\r\nn=3\r\n");
  std::vector<Value> del_section = {Value::Text("INFO")};
  EXPECT_TRUE(ini.object()->Send("DelSection", Args(del_section)).logical());
  // Removing the only section leaves an empty file rather than no file.
  EXPECT_EQ(ReadFile("InitPrn.QZ"), "");
}

TEST_F(TIniTest, AFailedWriteAnswersFalseAndKeepsTheFile) {
  WriteFile("a.ini", "[A]\r\nk=1\r\n");
  // The folder "nada" does not exist, so the write cannot happen and Set answers false.
  auto ini = TIni::New(".\\nada\\a.ini");
  EXPECT_FALSE(ini->Set("A", "k", Value::Text("2")));
  auto bad = TIni::New(".\\a.ini");
  // A value with a CR LF inside would split into two lines of the file, so Set refuses it and
  // writes nothing.
  EXPECT_FALSE(bad->Set("A", "k", Value::Text("two\r\nlines")));
  EXPECT_EQ(ReadFile("a.ini"), "[A]\r\nk=1\r\n");
  {
    // The fault-injecting environment wraps the current one and is in force only inside this
    // block; FailNth(kWrite, 1) is armed again before each removal so each has its write fail.
    os::FaultInjectionEnv faults(os::CurrentEnv());
    os::ScopedEnv use(faults);
    faults.FailNth(os::FaultOp::kWrite, 1);
    EXPECT_FALSE(bad->DelEntry("A", "k")) << "a removal that cannot be written";
    faults.FailNth(os::FaultOp::kWrite, 1);
    EXPECT_FALSE(bad->DelSection("A"));
  }
  // Outside the block the usual environment is back, and the file still holds its first contents
  // after all four failed changes.
  EXPECT_EQ(ReadFile("a.ini"), "[A]\r\nk=1\r\n");
}

}  // namespace
}  // namespace xb::kit
