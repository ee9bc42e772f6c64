/*
 * Exercises the update module's utilities called directly as C++ functions: copying and moving
 * files with their refusal rules, a move whose rename fails across devices through an injected
 * fault environment, path trimming, reading the company record, recreating a table, erasing an
 * index file, appending records by field position with and without the second progress meter, and
 * building index tags. Each test runs on the base fixture's temporary root with a manual clock
 * installed for its length, so the wait inside LCREARDBF can be measured on that clock. Runtime
 * errors land in errors_ and message boxes in messages_.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/data/table_open.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/clock.h"
#include "platform/os/cp1252.h"
#include "platform/os/env.h"
#include "platform/os/fault_env.h"
#include "platform/xbase/function_table.h"
#include "update/progress.h"
#include "update/run_state.h"
#include "update/utilities.h"
#include "update_fixture.h"

namespace xb::update {
namespace {

class UtilitiesTest : public testing::UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    clock_ = std::make_unique<os::ScopedClock>(manual_);
  }
  void TearDown() override {
    // Released before the base TearDown, undoing SetUp in reverse order.
    clock_.reset();
    UpdateTest::TearDown();
  }
  // A table of clients with an index on CODIGO.
  void WriteClients(std::string_view relative, const std::vector<std::string>& codes) {
    std::vector<testing::Record> rows;
    // Each code gets NOMBRE "Cliente " plus the code, e.g. C1 gives "Cliente C1".
    for (const auto& c : codes) rows.push_back({Value::Text(c), Value::Text("Cliente " + c)});
    MakeTable(relative, {{"CODIGO", 'C', 6, 0}, {"NOMBRE", 'C', 20, 0}}, rows);
  }
  db::WorkArea* Open(std::string_view relative, std::string_view alias) {
    db::UseOptions options;
    options.new_area = true;
    options.alias = std::string(alias);
    if (!db::Areas().Use(Win(relative), options)) return nullptr;
    return db::Areas().Current();
  }

  os::ManualClock manual_;
  std::unique_ptr<os::ScopedClock> clock_;
};

TEST_F(UtilitiesTest, CopyFileHonoursFailIfExists) {
  struct Case {
    const char* name;
    bool target_exists;
    bool fail_if_exists;
    bool result;
    const char* target_after;
  };
  // The fail flag matters only when the target exists; that is the one case that returns false and
  // keeps the old contents.
  const std::vector<Case> cases = {
      {"new target", false, false, true, "SOURCE"},
      {"new target, fail flag", false, true, true, "SOURCE"},
      {"existing target replaced", true, false, true, "SOURCE"},
      {"existing target kept", true, true, false, "TARGET"},
  };
  for (const Case& c : cases) {
    WriteFile("emp/a.txt", "SOURCE");
    // The target is removed first so each case starts from the state its own flag asks for.
    std::filesystem::remove(Path("emp/b.txt"));
    if (c.target_exists) WriteFile("emp/b.txt", "TARGET");
    // The target's folder is written EMP while the folder on disk is emp; the check on emp/b.txt
    // needs COPYFILE to reach that folder regardless of case.
    EXPECT_EQ(COPYFILE(Win("emp/a.txt"), Win("EMP/b.txt"), c.fail_if_exists), c.result) << c.name;
    EXPECT_EQ(ReadFile("emp/b.txt"), c.target_after) << c.name;
  }
  // A missing source fails and leaves no target behind.
  EXPECT_FALSE(COPYFILE(Win("emp/missing.txt"), Win("emp/c.txt"), false));
  EXPECT_FALSE(Exists("emp/c.txt"));
}

TEST_F(UtilitiesTest, MoveFileNeverReplacesTheTarget) {
  WriteFile("tmp/page1.htm", "ONE");
  WriteFile("tmp/page2.htm", "TWO");
  // A move onto an existing file fails and leaves both files as they were.
  EXPECT_FALSE(MOVEFILE(Win("tmp/page1.htm"), Win("tmp/page2.htm")));
  EXPECT_EQ(ReadFile("tmp/page1.htm"), "ONE");
  EXPECT_EQ(ReadFile("tmp/page2.htm"), "TWO");
  EXPECT_TRUE(MOVEFILE(Win("tmp/page1.htm"), Win("inf/page1.htm")));
  EXPECT_FALSE(Exists("tmp/page1.htm"));
  EXPECT_EQ(ReadFile("inf/page1.htm"), "ONE");
  // page1.htm has already been moved away, so this source no longer exists.
  EXPECT_FALSE(MOVEFILE(Win("tmp/page1.htm"), Win("inf/other.htm")));
  // By name, with the unused third argument.
  std::vector<Value> args = {Value::Text(Win("inf/page1.htm")), Value::Text(Win("tmp/x.htm")),
                             Value::Logical(true)};
  // Through the function table, as stored expressions call it; the move is from inf/page1.htm to
  // tmp/x.htm, and the third argument changes nothing.
  EXPECT_TRUE(Functions().Find("MOVEFILE")->fn(Args(args)).logical());
}

TEST_F(UtilitiesTest, MoveFileAcrossFileSystemsCopiesAndErases) {
  struct Case {
    const char* name;
    bool source_erase_fails;
    bool moved;
  };
  for (const Case& c : {Case{"copy and erase", false, true},
                        Case{"source cannot be erased", true, false}}) {
    WriteFile("tmp/page.htm", "PAGE");
    // The target is removed so each case starts without it.
    std::filesystem::remove(Path("inf/page.htm"));
    os::FaultInjectionEnv faults(os::CurrentEnv());
    os::ScopedEnv use(faults);
    // The first rename fails as on different devices, which sends MOVEFILE to copy and then erase;
    // in the second case the first erase fails too.
    faults.FailNth(os::FaultOp::kRename, 1, os::OsError::kNotSameDevice);
    if (c.source_erase_fails) {
      faults.FailNth(os::FaultOp::kErase, 1, os::OsError::kSharingViolation);
    }
    EXPECT_EQ(MOVEFILE(Win("tmp/page.htm"), Win("inf/page.htm")), c.moved) << c.name;
    // When the erase fails the source stays and no copy is left at the target.
    EXPECT_EQ(Exists("tmp/page.htm"), !c.moved) << c.name;
    EXPECT_EQ(Exists("inf/page.htm"), c.moved) << c.name;
    if (c.moved) {
      EXPECT_EQ(ReadFile("inf/page.htm"), "PAGE") << c.name;
    }
  }
}

TEST_F(UtilitiesTest, CurDirQzTrimsBothEnds) {
  // Only the spaces go; the trailing backslash stays.
  EXPECT_EQ(CURDIRQZ("  C:\\LEDGORA\\  "), "C:\\LEDGORA\\");
  EXPECT_EQ(CURDIRQZ(""), "");
}

TEST_F(UtilitiesTest, AEmpresaReadsTheCompanyRecordAndKeepsTheSelection) {
  WriteCompanies({{"0001", 4}, {"0002", 7}});
  OpenCompanies();
  // Empresa is left on record 2, and Clientes is then opened as the current area.
  db::Areas().Current()->GoTo(2);
  WriteClients("emp/clientes.dbf", {"C1"});
  ASSERT_NE(Open("emp/clientes.dbf", "Clientes"), nullptr);
  const int selected = db::Areas().current();
  const Value record = AEMPRESA();
  ASSERT_TRUE(record.IsArray());
  ASSERT_EQ(record.array()->items.size(), 4u);
  // The array is read from record 2 of Empresa (COD "0002", PLAN 7), not from the current area.
  EXPECT_EQ(record.array()->items[0].text(), "0002");
  EXPECT_EQ(record.array()->items[1].num(), 7);
  EXPECT_EQ(db::Areas().current(), selected);

  db::Areas().CloseAll();
  // With Empresa closed, the result is nil and exactly one error reaches the handler.
  EXPECT_TRUE(AEMPRESA().IsNil());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].description, "Alias does not exist");
}

TEST_F(UtilitiesTest, LCrearDbfOnAnExistingTableLosesRecordsAndIndex) {
  WriteClients("emp/clientes.dbf", {"C1", "C2"});
  db::WorkArea* area = Open("emp/clientes.dbf", "Clientes");
  ASSERT_NE(area, nullptr);
  db::IndexOnSpec spec;
  spec.tag = "CODIGO";
  spec.key = "CODIGO";
  ASSERT_TRUE(db::IndexOn(*area, spec).ok());
  // Closed so LCREARDBF finds the table and its index file free.
  db::Areas().CloseAll();
  ASSERT_TRUE(Exists("emp/clientes.cdx"));

  // Each entry is {name, type, length, decimals}; CODIGO widens to 8 and SALDO is added.
  const Value structure = Value::NewArray(
      {Value::NewArray({Value::Text("CODIGO"), Value::Text("C"), Value::Int(8), Value::Int(0)}),
       Value::NewArray({Value::Text("SALDO"), Value::Text("N"), Value::Int(12), Value::Int(2)})});
  // The table already exists here, which is when the half-second wait happens.
  const uint64_t before = manual_.TickMillis();
  EXPECT_TRUE(LCREARDBF(Win("emp/clientes"), structure));
  EXPECT_GE(manual_.TickMillis() - before, 500u);  // the half-second wait
  EXPECT_FALSE(Exists("emp/clientes.cdx"));
  area = Open("emp/clientes.dbf", "Clientes");
  ASSERT_NE(area, nullptr);
  // The recreated table is empty, has the two new fields and no order, since its index file was
  // erased.
  EXPECT_EQ(area->RecCount(), 0u);
  EXPECT_EQ(area->FieldCount(), 2);
  EXPECT_EQ(area->OrderCount(), 0);
  db::Areas().CloseAll();

  // A new table: no wait, created.
  EXPECT_TRUE(LCREARDBF(Win("emp/nueva"), structure));
  // Either case of the extension is accepted for the new file.
  EXPECT_TRUE(Exists("emp/nueva.Dbf") || Exists("emp/nueva.dbf"));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(UtilitiesTest, CheckUseErasesOnlyTheIndexFile) {
  // Only the presence of the three files afterwards is checked, so their contents need not be real
  // tables.
  WriteFile("emp/clientes.dbf", "D");
  WriteFile("emp/clientes.cdx", "I");
  WriteFile("emp/clientes.fpt", "M");
  CHECKUSE(Win("emp/clientes.dbf"));
  EXPECT_FALSE(Exists("emp/clientes.cdx"));
  EXPECT_TRUE(Exists("emp/clientes.dbf"));
  EXPECT_TRUE(Exists("emp/clientes.fpt"));
  // The index file is already gone by this second call.
  CHECKUSE(Win("emp/clientes.dbf"));  // missing: silent
  EXPECT_TRUE(errors_.empty());
}

TEST_F(UtilitiesTest, LAnadeRegCopiesByPositionWithTheSecondMeter) {
  // Same types, different field names and order: position decides.
  MakeTable("emp/origen.dbf", {{"NOMBRE", 'C', 10, 0}, {"CODIGO", 'C', 4, 0}},
            {{Value::Text("Ana"), Value::Text("A1")},
             {Value::Text("Borrado"), Value::Text("B2")},
             {Value::Text("Carla"), Value::Text("C3")}},
            {1});
  // Origen record 2 (Borrado) is deleted and, with SET DELETED on, not copied: destino goes from
  // one row to three, Ana and Carla following Z0.
  MakeTable("emp/destino.dbf", {{"CODIGO", 'C', 4, 0}, {"NOMBRE", 'C', 10, 0}},
            {{Value::Text("Z0"), Value::Text("Previo")}});
  // Kept as the second meter's display while LANADEREG runs, so its frames can be checked.
  RecordingMeterDisplay display;
  SecondMeter().SetDisplay(&display);
  EXPECT_TRUE(LANADEREG(Win("emp/origen.dbf"), Win("emp/destino.dbf"), "Copiando"));
  SecondMeter().SetDisplay(nullptr);
  // LANADEREG closes both tables it opened.
  EXPECT_TRUE(db::Areas().InUse().empty());
  const auto rows = ReadTable("emp/destino.dbf");
  ASSERT_EQ(rows.size(), 3u);
  // Ana from NOMBRE C(10) lands in CODIGO C(4) as "Ana ", A1 from CODIGO C(4) lands in NOMBRE
  // C(10) as "A1" and eight spaces, and Carla is cut to "Carl".
  EXPECT_EQ(rows[1][0].text(), "Ana ");  // NOMBRE went into the first field, cut to its width
  EXPECT_EQ(rows[1][1].text(), "A1        ");
  EXPECT_EQ(rows[2][0].text(), "Carl");
  EXPECT_EQ(SecondMeter().caption(), "Copiando");
  // The meter's total and value are 3, the number of origen's records with the deleted one
  // included.
  EXPECT_EQ(SecondMeter().total(), 3);
  EXPECT_EQ(SecondMeter().value(), 3);
  ASSERT_FALSE(display.frames.empty());

  // Without meter: the second meter is left alone.
  SecondMeter().Reset();
  EXPECT_TRUE(LANADEREGSINMETER(Win("emp/origen.dbf"), Win("emp/destino.dbf")));
  // Two more rows, Ana and Carla again, take destino from three to five.
  EXPECT_EQ(ReadTable("emp/destino.dbf").size(), 5u);
  EXPECT_EQ(SecondMeter().total(), 0);
  EXPECT_EQ(SecondMeter().caption(), "");
}

TEST_F(UtilitiesTest, LAnadeRegFailsWhenEitherTableDoesNotOpen) {
  MakeTable("emp/destino.dbf", {{"CODIGO", 'C', 4, 0}}, {});
  MakeTable("emp/origen.dbf", {{"CODIGO", 'C', 4, 0}}, {{Value::Text("A1")}});
  struct Case {
    const char* name;
    const char* source;
    const char* target;
  };
  for (const Case& c : {Case{"source missing", "emp/nada.dbf", "emp/destino.dbf"},
                        Case{"target missing", "emp/origen.dbf", "emp/nada.dbf"}}) {
    messages_->shown.clear();
    // Each failed open shows one message and adds one to skipped_work.
    const int skipped = update::Run().skipped_work;
    EXPECT_FALSE(LANADEREG(Win(c.source), Win(c.target), "x")) << c.name;
    EXPECT_TRUE(db::Areas().InUse().empty()) << c.name;
    EXPECT_EQ(messages_->shown.size(), 1u) << c.name;
    EXPECT_EQ(update::Run().skipped_work, skipped + 1) << c.name << ": the run is left unstamped";
  }
  // Neither failure appended anything to destino.
  EXPECT_TRUE(ReadTable("emp/destino.dbf").empty());
}

TEST_F(UtilitiesTest, CreaIndiceTagsAndFlags) {
  WriteClients("emp/clientes.dbf", {"C3", "C1", "C2", "C1"});
  struct Case {
    const char* name;
    IndexRequest request;
    const char* bag;      // the index file that must exist afterwards
    uint32_t first_recno;  // GO TOP in the new order
    uint32_t keys;
  };
  // IndexRequest holds alias, key, index name, unique, clear order and separate file in that
  // order, as the by-name test writes CREAINDICE's arguments. Codigo.cdx becomes the tag Codigo;
  // the unique tag keeps 3 of the 4 keys; and record 2 comes first in every order, since C1 and
  // "Cliente C1" are the smallest keys.
  const std::vector<Case> cases = {
      {"structural", {"Clientes", "CODIGO", "Codigo.cdx", false, false, false}, "emp/clientes.cdx",
       2, 4},
      {"unique", {"Clientes", "CODIGO", "Unico", true, false, false}, "emp/clientes.cdx", 2, 3},
      {"separate file", {"", "NOMBRE", "emp/porNombre.cdx", false, true, true},
       "emp/porNombre.cdx", 2, 4},
  };
  for (const Case& c : cases) {
    db::Areas().CloseAll();
    db::WorkArea* area = Open("emp/clientes.dbf", "Clientes");
    ASSERT_NE(area, nullptr);
    // Otra is opened after Clientes so it is current, and CREAINDICE has to reach Clientes by
    // alias and then leave Otra selected.
    WriteClients("emp/otra.dbf", {"X"});
    ASSERT_NE(Open("emp/otra.dbf", "Otra"), nullptr);
    // An empty alias means the current area, so Clientes is selected for the separate-file case.
    if (c.request.alias.empty()) db::Areas().SelectAlias("Clientes");
    const int selected = db::Areas().current();
    IndexRequest request = c.request;
    // The separate bag is named by its full Windows path; its file name, porNombre, becomes the
    // tag.
    if (c.request.separate_file) request.index_name = Win(c.bag);
    CREAINDICE(request);
    EXPECT_EQ(db::Areas().current(), selected) << c.name;
    EXPECT_TRUE(Exists(c.bag)) << c.name;
    const int order = area->CurrentOrder();
    ASSERT_GT(order, 0) << c.name;
    const std::string expected_tag = c.request.separate_file ? "porNombre"
                                     : c.request.unique      ? "Unico"
                                                             : "Codigo";
    // Tag names are compared in CP1252 ignoring case.
    EXPECT_TRUE(os::Cp1252EqualsIgnoreCase(area->OrderAt(order)->TagName(), expected_tag)) << c.name;
    EXPECT_EQ(area->OrderAt(order)->KeyCount(), c.keys) << c.name;
    EXPECT_EQ(area->RecNo(), c.first_recno) << c.name;
  }
  EXPECT_TRUE(errors_.empty());
}

}  // namespace
}  // namespace xb::update
