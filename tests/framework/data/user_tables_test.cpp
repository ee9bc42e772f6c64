// Upkeep of the framework's tables: a deleted user's tables erased, the macros table packed and
// indexed anew by SDEINDEX with the other modules' steps called in order when their tables exist,
// the driver query, and the hourglass while a tag is built.
#include "framework/data/user_tables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/busy_cursor.h"
#include "framework/data/record_arrays.h"
#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "platform/db/db_errors.h"
#include "platform/db/index_order.h"
#include "platform/os/fault_env.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/table_fixture.h"
#include "tests/platform/os/kill_fixture.h"

namespace xb::framework::testing {
namespace {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class UserTables : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    Calls().clear();
    CPATHSTART(Value::Text("C:\\START\\"));
    MakeFolder("START");
  }

  // The macros table with its index (tag VIEJO over NOMBRE), as SDEINDEX finds it; its third
  // record is deleted.
  void MakeIndexedMacros() {
    MakeTable(kMacros, {{"NOMBRE", 'C', 10, 0}},
              {{Value::Text("beta")}, {Value::Text("alfa")}, {Value::Text("borrada")}}, {3});
    ASSERT_TRUE(db::Areas().Use(kMacros, Options("MAKING", /*shared=*/false)));
    db::IndexOnSpec spec;
    spec.tag = "VIEJO";
    spec.key = "NOMBRE";
    ASSERT_TRUE(db::IndexOn(*db::Areas().Current(), spec).ok());
    db::Areas().CloseCurrent();
  }
  static constexpr const char* kMacros = "C:\\START\\MACROS.DBF";
};

TEST_F(UserTables, ADeletedUsersTablesAreErasedAndNobodyElses) {
  for (const char* name : {"GesVen01.dbf", "GesPrn01.dbf", "GesPrn01.cdx", "GesVen02.dbf",
                           "GesPrn02.dbf", "GesPrn02.cdx"}) {
    WriteFile(std::string("START/") + name, "x");
  }
  DELVENDBF(" 01 ");
  EXPECT_EQ(Listing("START"), "GesPrn01.cdx,GesPrn01.dbf,GesPrn02.cdx,GesPrn02.dbf,GesVen02.dbf");
  DELIMPRDBF("01");
  EXPECT_EQ(Listing("START"), "GesPrn02.cdx,GesPrn02.dbf,GesVen02.dbf");
  DELIMPRDBF("07");  // nothing to erase: nothing happens
  EXPECT_EQ(Listing("START"), "GesPrn02.cdx,GesPrn02.dbf,GesVen02.dbf");
}

TEST_F(UserTables, TheDriverQueryAlwaysAnswersDbfcdx) {
  db::RegisterDriver("SIX");
  EXPECT_EQ(XDBSETDRIVER(), "DBFCDX");
  EXPECT_EQ(db::DefaultDriver(), "ADS");
  EXPECT_EQ(XDBSETDRIVER(Value::Logical(true)), "DBFCDX");
  EXPECT_EQ(db::DefaultDriver(), "SIX");
}

TEST_F(UserTables, SdeIndexRebuildsTheMacrosAndRunsTheStepsWhoseTablesExist) {
  struct Step {
    const char* name;
    NativeFunction fn;
  };
  const Step steps[] = {
      {"NTXAGENDA", [](Args) { return Calls().push_back("NTXAGENDA"), Value(); }},
      {"CREAPLANNWIN", [](Args) { return Calls().push_back("CREAPLANNWIN"), Value(); }},
      {"QZW_CREAUSUARIOS",
       [](Args a) {
         Calls().push_back(std::string("QZW_CREAUSUARIOS ") + (a[0].logical() ? "T" : "F") +
                           (a[1].logical() ? "T" : "F"));
         return Value();
       }},
      {"NTXCONFBRW", [](Args) { return Calls().push_back("NTXCONFBRW"), Value(); }},
      {"NTXIMPRDBF", [](Args) { return Calls().push_back("NTXIMPRDBF"), Value(); }},
      {"NTXMAPAS", [](Args) { return Calls().push_back("NTXMAPAS"), Value(); }},
      {"DICTREINDEX",
       [](Args a) { return Calls().push_back("DICTREINDEX " + a[0].text()), Value(); }},
      {"CCODUSER", [](Args) { return Value::Text("05 "); }},
  };
  std::vector<std::unique_ptr<ScopedFunction>> registered;
  for (const Step& s : steps) registered.push_back(std::make_unique<ScopedFunction>(s.name, s.fn));
  CPATHINFORME(Value::Text("C:\\INF\\"));
  MakeIndexedMacros();
  WriteFile("START/CnfBrw05.Dbf", "x");
  WriteFile("START/MapaCF05.Dbf", "x");  // without MapaCV05 the maps are skipped
  WriteFile("INF/Tablas.dbf", "x");

  SDEINDEX();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"NTXAGENDA", "CREAPLANNWIN", "QZW_CREAUSUARIOS FT",
                                               "NTXCONFBRW", "DICTREINDEX C:\\INF\\"}));
  EXPECT_TRUE(db::Areas().InUse().empty()) << "the macros table is closed again";
  db::WorkArea& macros = Open("C:\\START\\MACROS.DBF", "MACROS");
  EXPECT_EQ(macros.RecCount(), 2u) << "packed";
  ASSERT_EQ(macros.OrderCount(), 1);
  EXPECT_EQ(macros.OrderAt(1)->TagName(), "NOMBRE");
  EXPECT_EQ(macros.OrderAt(1)->KeyExpression(), "Upper(Nombre)");
  macros.SetOrder(1);
  macros.GoTop();
  EXPECT_EQ(macros.GetField(0).text(), "alfa      ");
  EXPECT_TRUE(messages_.shown.empty());
}

// A stop at any change of the rebuild leaves a macros table that opens, and whose index, when it
// has one, holds a key for every record; a power loss cannot take back the header's flag once the
// index file is erased, since it is flushed before.
TEST_F(UserTables, AStopAnywhereInTheMacrosRebuildLeavesATableThatOpensWithAnAgreeingIndex) {
  const std::string file = kMacros;
  bool finished = false;
  int kills = 0;
  for (int change = 1; change < 60 && !finished; ++change) {
    MakeIndexedMacros();
    finished = os::testing::FinishesBeforeAKillAtChange(change, [] { SDEINDEX(); });
    if (!finished) ++kills;
    SCOPED_TRACE("stopped before change " + std::to_string(change));
    ASSERT_TRUE(db::Areas().Use(file, Options("MACROS", /*shared=*/false)))
        << (messages_.shown.empty() ? std::string() : messages_.shown.back().text);
    db::WorkArea& macros = *db::Areas().Current();
    if (macros.OrderCount() > 0) {
      macros.SetOrder(1);
      uint32_t keys = 0;
      for (macros.GoTop(); !macros.Eof(); macros.Skip()) ++keys;
      EXPECT_EQ(keys, macros.RecCount()) << "the index disagrees with its table";
    }
    db::Areas().CloseAll();
  }
  EXPECT_TRUE(finished) << "the rebuild ends within the changes tried";
  EXPECT_GE(kills, 3);
  EXPECT_TRUE(messages_.shown.empty());

  // The order on the disk: the flag's write flushed before the index file is erased.
  MakeIndexedMacros();
  char* log_text = nullptr;
  size_t log_size = 0;
  std::FILE* log = open_memstream(&log_text, &log_size);
  ASSERT_NE(log, nullptr);
  {
    os::FaultInjectionEnv faults(os::CurrentEnv());
    os::ScopedEnv use(faults);
    faults.LogOperationsTo(log);
    SDEINDEX();
  }
  std::fclose(log);
  const std::string operations = ToLower(std::string(log_text, log_size));
  std::free(log_text);
  const std::string table = ToLower(Path("START/MACROS.DBF"));
  const size_t erase = operations.find(" erase " + ToLower(Path("START/MACROS.cdx")));
  ASSERT_NE(erase, std::string::npos) << operations;
  const size_t flag = operations.rfind(" write " + table, erase);
  ASSERT_NE(flag, std::string::npos) << "the flag is cleared before the index goes\n" << operations;
  EXPECT_LT(operations.find(" sync " + table, flag), erase)
      << "the flag is flushed before the index goes\n" << operations;
}

TEST_F(UserTables, ATagOverLiveRecordsIsBuiltUnderTheHourglass) {
  MakeTable("C:\\DATA\\LISTA.DBF", {{"NOMBRE", 'C', 10, 0}}, {{Value::Text("uno")}});
  Open("C:\\DATA\\LISTA.DBF", "LISTA", /*exclusive=*/true);
  static std::vector<bool> shown;
  shown.clear();
  SetBusyCursorHook([](bool busy) { shown.push_back(busy); });
  LIB_INDEXDATA("NOMBRE", "NOMBRE");
  SetBusyCursorHook(nullptr);
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace xb::framework::testing
