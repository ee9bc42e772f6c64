// The due dates rebuilt through the template TMP\venci.dbf (releases 1-2 and release 3).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/os/fault_env.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"
#include "tests/update/company_fixture.h"
#include "update/company_tables.h"
#include "update/progress.h"
#include "update/run_state.h"
#include "update/steps.h"

namespace xb::update::testing {
namespace {

// The fields every structure of the due dates has.
Structure CommonFields() {
  // The 24 fields shared by the old and new structures; each test adds its own extras through
  // With.
  return {{"FECHA", 'D', 8},     {"COD", 'C', 10},       {"ACPA", 'C', 1},
          {"CONTRA", 'C', 10},   {"CONCEPTO", 'C', 30},  {"PTA", 'N', 12, 2},
          {"TIPO", 'C', 1},      {"PREPROCESO", 'L', 1}, {"ESTADO", 'C', 1},
          {"DOCUMENTO", 'C', 10}, {"IMPMONEX", 'N', 12, 2}, {"CODDIVISA", 'C', 3},
          {"MONEDAUSO", 'C', 1}, {"LBILLVANE", 'L', 1},  {"FECHAPAG", 'D', 8},
          {"REMESA", 'N', 6},    {"NCOBRO", 'N', 6},     {"NPAGARE", 'C', 10},
          {"EURO", 'N', 12, 2},  {"NUMRECFAC", 'N', 6},  {"METALIMP", 'N', 12, 2},
          {"METALEJE", 'N', 4},  {"IMPGASTO", 'N', 12, 2}, {"CODGASTO", 'C', 10}};
}
// s is taken by value, so the extras are appended to a copy and the structure passed in is not
// changed.
Structure With(Structure s, const Structure& more) {
  s.insert(s.end(), more.begin(), more.end());
  return s;
}

// A due date with every common field set from `n`, plus `more`.
Row DueDate(int n, Row more = {}) {
  // n drives the date and several values. DueDate(3) has FECHA 2011-01-03, COD "43000003", PTA 103
  // and FECHAPAG 2011-06-03, so n must be a valid day in both January and June, 1 to 30. IMPGASTO
  // 10 and EURO 2.5 are the same in every row.
  Row row = {{"FECHA", D(2011, 1, n)},      {"COD", T("4300000" + std::to_string(n))},
             {"ACPA", T("C")},              {"CONTRA", T("5720000001")},
             {"CONCEPTO", T("Factura " + std::to_string(n))}, {"PTA", N(100 + n)},
             {"TIPO", T("R")},              {"PREPROCESO", L(true)},
             {"ESTADO", T("P")},            {"DOCUMENTO", T("F-" + std::to_string(n))},
             {"IMPMONEX", N(n)},            {"CODDIVISA", T("USD")},
             {"MONEDAUSO", T("E")},         {"LBILLVANE", L(true)},
             {"FECHAPAG", D(2011, 6, n)},   {"REMESA", N(7)},
             {"NCOBRO", N(n)},              {"NPAGARE", T("P" + std::to_string(n))},
             {"EURO", N(2.5)},              {"NUMRECFAC", N(n)},
             {"METALIMP", N(3)},            {"METALEJE", N(2011)},
             {"IMPGASTO", N(10)},           {"CODGASTO", T("6260000001")}};
  // Entries in more replace common values or add fields, such as CCARGO or the "_DELETED" mark.
  for (auto& [k, v] : more) row[k] = v;
  return row;
}

// Fixture for both due-date steps, holding the template in the TMP folder and company 001's table.
class CompanyVenciTest : public CompanyStepsTest {
 protected:
  static constexpr const char* kTemplate = "C:\\DATA\\tmp\\venci.dbf";
  static constexpr const char* kVenci = "C:\\DATA\\Emp001\\venci.dbf";

  void SetUp() override {
    CompanyStepsTest::SetUp();
    // Frames sent to the second meter are recorded, so tests can check the last value it showed.
    SecondMeter().SetDisplay(&display_);
  }
  // Trailing blanks are trimmed, so a field of blanks gives "".
  std::string Text(const Row& row, const char* field) {
    std::string s = row.at(field).text();
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  RecordingMeterDisplay display_;
};

// ---- ACTVENCIMIENTOSR02 ----

TEST_F(CompanyVenciTest, ReleaseTwoCarriesLiveDueDatesIntoTheNewStructure) {
  // The company holds due date 3, a deleted due date 1 and due date 2 with no expense, plus a
  // field VIEJO that the template lacks.
  MakeTable(kVenci, With(CommonFields(), {{"VIEJO", 'C', 5}}),
            {DueDate(3, {{"VIEJO", T("a")}}),
             DueDate(1, {{"_DELETED", kDeleted}}),
             DueDate(2, {{"IMPGASTO", N(0)}, {"EURO", N(0)}})},
            {{"FECHA", "FECHA"}});
  MakeTable(kTemplate,
            With(CommonFields(), {{"IMPGASTVEN", 'N', 12, 2}, {"CCARGO", 'C', 9}}),
            {DueDate(9, {{"CCARGO", T("CLIENTE")}})});  // the previous company's

  ACTVENCIMIENTOSR02("Empresa");

  const std::vector<std::string> fields = FieldNames(kVenci);
  // The table now has the template's fields: VIEJO is gone and IMPGASTVEN is there.
  EXPECT_EQ(std::count(fields.begin(), fields.end(), "VIEJO"), 0);
  EXPECT_EQ(std::count(fields.begin(), fields.end(), "IMPGASTVEN"), 1);
  const std::vector<Row> rows = Read(kVenci);
  // The deleted due date is not carried. The live ones keep their stored order, 3 then 2, not date
  // order.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("IMPGASTVEN").num(), 12.5);  // IMPGASTO + EURO
  // Due date 2 had IMPGASTO 0 and EURO 0, so its sum is 0.
  EXPECT_EQ(rows[1].at("IMPGASTVEN").num(), 0);
  // The template's CLIENTE record is not carried, and the old structure had no CCARGO, so every
  // CCARGO is blank.
  for (const Row& row : rows) EXPECT_EQ(Text(row, "CCARGO"), "");
  const Row original = DueDate(3);
  for (const char* field : {"FECHA", "CONCEPTO", "PTA", "LBILLVANE", "FECHAPAG", "CODGASTO"}) {
    SCOPED_TRACE(field);
    // Trimmed text is the fallback where values are not exactly equal, for instance when their
    // padding differs.
    EXPECT_TRUE(ExactEqual(rows[0].at(field), original.at(field)) ||
                Text(rows[0], field) == Text(original, field));
  }
  // The company's index, rebuilt over the new records.
  const auto indexes = Indexes(kVenci);
  EXPECT_EQ(indexes.tags, std::vector<std::string>{"FECHA:FECHA"});
  EXPECT_EQ(indexes.problems, "");
  // The second meter counted the template's records.
  EXPECT_EQ(SecondMeter().caption(), "Actualizando VENCIMIENTOS  : .\\EMP001");
  // Total and value are both 2, the number of live due dates; the deleted one is not counted.
  EXPECT_EQ(SecondMeter().total(), 2);
  EXPECT_EQ(SecondMeter().value(), 2);
  ASSERT_FALSE(display_.frames.empty());
  // The last frame shown also reached 2.
  EXPECT_EQ(display_.frames.back().value, 2);
  // The new table is built beside the company's: the template keeps what it held.
  const std::vector<Row> template_rows = Read(kTemplate);
  ASSERT_EQ(template_rows.size(), 1u);
  EXPECT_EQ(Text(template_rows[0], "CCARGO"), "CLIENTE");
  EXPECT_EQ(Errors(), "");
  EXPECT_TRUE(Shown().empty());
  // The current area is back on the company list.
  EXPECT_EQ(db::Areas().Current()->alias(), "EMPRESA");
}

// The company's index keeps its own tags over the new records, whether the template's index has
// the same tags (that index, built over the same records, takes its place) or others.
TEST_F(CompanyVenciTest, ReleaseTwoKeepsTheCompanysIndexTagsWhateverTheTemplatesIndex) {
  struct Case {
    const char* name;
    std::vector<Tag> template_tags;
  };
  // In the second case the template indexes COD and FECHAPAG, yet the company's table ends with
  // only its own FECHA tag.
  const Case cases[] = {
      {"the template's index has the company's tags", {{"FECHA", "FECHA"}}},
      {"the template's index has other tags", {{"COD", "COD"}, {"FECHA", "DTOS(FECHAPAG)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both index files are erased at the start of each case, so the first case's tags cannot carry
    // into the second.
    for (const char* index : {"C:\\DATA\\Emp001\\venci.cdx", "C:\\DATA\\tmp\\venci.cdx"}) {
      EraseWindowsFile(index);
    }
    MakeTable(kVenci, CommonFields(), {DueDate(3), DueDate(1), DueDate(2)}, {{"FECHA", "FECHA"}});
    MakeTable(kTemplate, With(CommonFields(), {{"IMPGASTVEN", 'N', 12, 2}, {"CCARGO", 'C', 9}}),
              {}, c.template_tags);

    ACTVENCIMIENTOSR02("Empresa");

    EXPECT_EQ(Read(kVenci).size(), 3u);
    const auto indexes = Indexes(kVenci);
    EXPECT_EQ(indexes.tags, std::vector<std::string>{"FECHA:FECHA"});
    EXPECT_EQ(indexes.problems, "");
    EXPECT_EQ(Errors(), "");
    EXPECT_TRUE(Shown().empty());
  }
}

TEST_F(CompanyVenciTest, ReleaseTwoGivesACompanyWithoutDueDatesTheEmptyTable) {
  MakeTable(kTemplate, With(CommonFields(), {{"IMPGASTVEN", 'N', 12, 2}, {"CCARGO", 'C', 9}}),
            {DueDate(9)});
  ACTVENCIMIENTOSR02("Empresa");
  // The company gets the table, empty: the template's due date 9 is not carried.
  EXPECT_TRUE(Exists(kVenci));
  EXPECT_EQ(Read(kVenci).size(), 0u);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Errors(), "");
}

TEST_F(CompanyVenciTest, ReleaseTwoKeepsDueDatesItCannotRead) {
  MakeTable(kVenci, CommonFields(), {DueDate(1), DueDate(2)});
  MakeTable(kTemplate, With(CommonFields(), {{"IMPGASTVEN", 'N', 12, 2}, {"CCARGO", 'C', 9}}),
            {});
  db::OpenOptions exclusive;
  exclusive.exclusive = true;
  // A second handle opens the company's table exclusively, standing in for another program that
  // holds it.
  auto other = db::DbfTable::Open(LinuxPath(kVenci), exclusive);
  ASSERT_TRUE(other.ok());

  ACTVENCIMIENTOSR02("Empresa");

  other.value().reset();
  EXPECT_EQ(Read(kVenci).size(), 2u);
  const std::vector<std::string> fields = FieldNames(kVenci);
  EXPECT_EQ(std::count(fields.begin(), fields.end(), "IMPGASTVEN"), 0);  // not replaced
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], std::string("Acceso denegado|Es necesario tener acceso exclusivo al "
                                    "fichero Venci.dbf. Revise los procesos abiertos"_w));
  // The step reports the denial once and leaves no error code set.
  EXPECT_EQ(framework::NERRORCODE().num(), 0);
  EXPECT_EQ(Errors(), "");
}

// A template that cannot be emptied still holds the previous company's due dates: the company's
// table is kept as it is, and the run counts the work as not done.
TEST_F(CompanyVenciTest, KeepsDueDatesWhenTheTemplateCannotBeEmptied) {
  // The same failure is tried on both steps, and each pass rebuilds both tables.
  for (void (*step)(std::string_view) : {ACTVENCIMIENTOSR02, ACTVENCIMIENTOS}) {
    SCOPED_TRACE(step == ACTVENCIMIENTOS ? "release three" : "release two");
    MakeTable(kVenci, CommonFields(), {DueDate(1), DueDate(2)});
    MakeTable(kTemplate, With(CommonFields(), {{"IMPGASTVEN", 'N', 12, 2}, {"CCARGO", 'C', 9}}),
              {DueDate(9)});  // the previous company's
    // Reset so that the check below sees only this pass's skipped work.
    update::Run().skipped_work = 0;
    {
      os::FaultInjectionEnv faults(os::Env::Default());
      os::ScopedEnv use(faults);
      // Only the first write fails; writes after it succeed again.
      faults.FailNth(os::FaultOp::kWrite, 1, os::OsError::kWriteFault);
      step("Empresa");
      // Areas are closed while the faulty environment is still installed.
      db::Areas().CloseAll();
      // The fault must actually have been hit, or the pass proves nothing.
      ASSERT_TRUE(faults.Fired());
    }
    // The errors and messages from the failure are discarded, because this test checks only the
    // table.
    errors_.clear();
    messages_.shown.clear();
    const std::vector<Row> rows = Read(kVenci);
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::string> fields = FieldNames(kVenci);
    EXPECT_EQ(std::count(fields.begin(), fields.end(), "IMPGASTVEN"), 0);  // not replaced
    EXPECT_GT(update::Run().skipped_work, 0);
    // CloseAll also closed the company list, so it is reopened on company 001 for the next pass.
    OpenCompanyList({{{"COD", T("001")}}});
  }
}

TEST_F(CompanyVenciTest, ReleaseTwoWithoutTemplateChangesNothing) {
  MakeTable(kVenci, CommonFields(), {DueDate(1)});
  ACTVENCIMIENTOSR02("Empresa");
  EXPECT_EQ(Shown().size(), 1u);  // TMP\venci.dbf not found
  EXPECT_EQ(Read(kVenci).size(), 1u);
  // The meter is never given a caption, so the step stops before its conversion begins.
  EXPECT_EQ(SecondMeter().caption(), "");
}

// ---- ACTVENCIMIENTOS ----

TEST_F(CompanyVenciTest, ReleaseThreeCodesTheChargedPartyRecordByRecord) {
  struct Case {
    const char* name;
    Row row;
    const char* ccargo;
    const char* codgasto;
  };
  // Traced per case: EMPRESA, CLIENTE and PROVEEDOR become E, C and P once case and blanks are set
  // aside, and BANCO becomes blank. A due date with IMPGASTO 0 loses both its charged party and
  // CODGASTO, even when it said EMPRESA.
  const std::vector<Case> cases = {
      {"company", DueDate(1, {{"CCARGO", T("EMPRESA")}}), "E", "6260000001"},
      {"customer", DueDate(2, {{"CCARGO", T("CLIENTE")}}), "C", "6260000001"},
      // The old text is read without regard to case or trailing blanks: no due date loses its
      // charged party.
      {"supplier in lower case", DueDate(3, {{"CCARGO", T("proveedor ")}}), "P", "6260000001"},
      {"customer in mixed case", DueDate(4, {{"CCARGO", T("Cliente")}}), "C", "6260000001"},
      {"leading blanks", DueDate(5, {{"CCARGO", T("  CLIENTE")}}), "C", "6260000001"},
      {"anything else", DueDate(6, {{"CCARGO", T("BANCO")}}), "", "6260000001"},
      {"no expense", DueDate(7, {{"CCARGO", T("EMPRESA")}, {"IMPGASTO", N(0)}}), "", ""},
  };
  // Stored out of date order, plus a deleted one: the template gets the live ones by date.
  std::vector<Row> rows;
  // The rows are stored in reverse, so dates run from day 7 down to day 1, with the deleted day 8
  // last. Each row also carries IMPGASTVEN 7 and VIEJO.
  for (auto it = cases.rbegin(); it != cases.rend(); ++it) {
    Row row = it->row;
    row["IMPGASTVEN"] = N(7);
    row["VIEJO"] = T("x");
    rows.push_back(row);
  }
  rows.push_back(DueDate(8, {{"_DELETED", kDeleted}}));
  MakeTable(kVenci,
            With(CommonFields(), {{"IMPGASTVEN", 'N', 12, 2}, {"CCARGO", 'C', 9}, {"VIEJO", 'C', 1}}),
            rows, {{"FECHA", "FECHA"}});
  // The template narrows CCARGO to one character and adds NUEVO, so the one-letter codes fit.
  MakeTable(kTemplate,
            With(CommonFields(), {{"IMPGASTVEN", 'N', 12, 2}, {"CCARGO", 'C', 1}, {"NUEVO", 'C', 3}}),
            {DueDate(9)});

  ACTVENCIMIENTOS("Empresa");

  const std::vector<Row> after = Read(kVenci);
  ASSERT_EQ(after.size(), cases.size());
  // Case i has day i + 1, so once the rows are ordered by date, after[i] belongs to cases[i].
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_TRUE(ExactEqual(after[i].at("FECHA"), cases[i].row.at("FECHA")));
    EXPECT_EQ(Text(after[i], "CCARGO"), cases[i].ccargo);
    EXPECT_EQ(Text(after[i], "CODGASTO"), cases[i].codgasto);
    EXPECT_EQ(after[i].at("IMPGASTVEN").num(), 7);  // kept in every case
    EXPECT_EQ(Text(after[i], "CONCEPTO"), Text(cases[i].row, "CONCEPTO"));
    EXPECT_EQ(after[i].at("LBILLVANE").logical(), true);
    // NUEVO did not exist in the old table, so it is blank.
    EXPECT_EQ(Text(after[i], "NUEVO"), "");
  }
  const std::vector<std::string> fields = FieldNames(kVenci);
  EXPECT_EQ(std::count(fields.begin(), fields.end(), "VIEJO"), 0);
  EXPECT_EQ(Indexes(kVenci).problems, "");
  EXPECT_EQ(Indexes(kVenci).tags, std::vector<std::string>{"FECHA:FECHA"});
  // Total: every record of the company's table; value: the live ones.
  EXPECT_EQ(SecondMeter().caption(), "Actualizando VENCIMIENTOS  : .\\EMP001");
  EXPECT_EQ(SecondMeter().total(), 8);
  EXPECT_EQ(SecondMeter().value(), 7);
  EXPECT_EQ(Errors(), "");
  EXPECT_TRUE(Shown().empty());
}

// A run stopped after the due dates were converted starts again from the beginning with the same
// release: each due-date step then meets its own output and must leave it as it is.
TEST_F(CompanyVenciTest, StepRunAgainOnConvertedDueDatesChangesNothing) {
  struct Case {
    const char* name;
    void (*step)(std::string_view);
  };
  const Case cases[] = {{"release two", ACTVENCIMIENTOSR02}, {"release three", ACTVENCIMIENTOS}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The input is already in the converted structure, holding each kind of charged-party text and
    // one due date without expense.
    MakeTable(kVenci, With(CommonFields(), {{"IMPGASTVEN", 'N', 12, 2}, {"CCARGO", 'C', 9}}),
              {DueDate(1, {{"CCARGO", T("EMPRESA")}}), DueDate(2, {{"CCARGO", T("CLIENTE")}}),
               DueDate(3, {{"CCARGO", T("PROVEEDOR")}}), DueDate(4, {{"CCARGO", T("BANCO")}}),
               DueDate(5, {{"CCARGO", T("CLIENTE")}, {"IMPGASTO", N(0)}})},
              {{"FECHA", "FECHA"}});
    MakeTable(kTemplate, With(CommonFields(), {{"IMPGASTVEN", 'N', 12, 2}, {"CCARGO", 'C', 1}}),
              {});
    c.step("Empresa");
    const std::vector<Row> first = Read(kVenci);
    // The second run must reproduce every field of the first run exactly, so a one-letter code
    // such as "E" must read back as the same party.
    c.step("Empresa");
    const std::vector<Row> second = Read(kVenci);

    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
      SCOPED_TRACE("due date " + std::to_string(i + 1));
      for (const auto& [field, value] : first[i]) {
        EXPECT_TRUE(ExactEqual(second[i].at(field), value)) << field;
      }
    }
    // For release three the codes are still E, C and P after the second run, not blanked as
    // unknown text.
    if (c.step == ACTVENCIMIENTOS) {
      EXPECT_EQ(Text(second[0], "CCARGO"), "E");
      EXPECT_EQ(Text(second[1], "CCARGO"), "C");
      EXPECT_EQ(Text(second[2], "CCARGO"), "P");
    }
    EXPECT_EQ(Indexes(kVenci).problems, "");
    EXPECT_EQ(Errors(), "");
    EXPECT_TRUE(Shown().empty());
  }
}

// With no company table the step shows one message. The template keeps its due date 9, no
// venci.dbf appears, and no area is left open under the alias Tenci.
TEST_F(CompanyVenciTest, ReleaseThreeWithoutCompanyTableLeavesTheTemplate) {
  MakeTable(kTemplate, With(CommonFields(), {{"IMPGASTVEN", 'N', 12, 2}, {"CCARGO", 'C', 1}}),
            {DueDate(9)});
  ACTVENCIMIENTOS("Empresa");
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Read(kTemplate).size(), 1u);
  EXPECT_FALSE(Exists(kVenci));
  EXPECT_EQ(db::Areas().AreaOf("Tenci"), 0);
}

// A crash at any write of the step leaves the company's due dates whole: the old table or the
// new one, never a mixture or a short table.
TEST_F(CompanyVenciTest, CrashAtAnyWriteLeavesOldOrNewDueDates) {
  const testing::Structure old_structure =
      With(CommonFields(), {{"IMPGASTVEN", 'N', 12, 2}, {"CCARGO", 'C', 9}});
  const testing::Structure new_structure =
      With(CommonFields(), {{"IMPGASTVEN", 'N', 12, 2}, {"CCARGO", 'C', 1}, {"NUEVO", 'C', 3}});
  // The sweep makes write n and every later write fail, for n = 1, 2, 3 and on, rebuilding both
  // tables each time, until n passes the step's last write.
  for (int n = 1;; ++n) {
    SCOPED_TRACE("crash at write " + std::to_string(n));
    MakeTable(kVenci, old_structure,
              {DueDate(1, {{"CCARGO", T("EMPRESA")}}), DueDate(2, {{"CCARGO", T("CLIENTE")}}),
               DueDate(3, {{"CCARGO", T("PROVEEDOR")}})},
              {{"FECHA", "FECHA"}});
    MakeTable(kTemplate, new_structure, {});
    bool fired = false;
    {
      os::FaultInjectionEnv faults(os::Env::Default());
      os::ScopedEnv use(faults);
      faults.FailNth(os::FaultOp::kWrite, n, os::OsError::kWriteFault, /*sticky=*/true);
      ACTVENCIMIENTOS("Empresa");
      db::Areas().CloseAll();
      fired = faults.Fired();
    }
    errors_.clear();
    messages_.shown.clear();
    const std::vector<Row> rows = Read(kVenci);
    const std::vector<std::string> fields = FieldNames(kVenci);
    // The presence of NUEVO shows which structure the table has, and so which CCARGO text due date
    // 2 must carry.
    const bool is_new = std::count(fields.begin(), fields.end(), "NUEVO") == 1;
    // All three due dates must be there, whichever structure the table ends with.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Text(rows[1], "CCARGO"), is_new ? "C" : "CLIENTE");
    if (!fired) {
      EXPECT_TRUE(is_new);  // the sweep has passed every write of the step
      EXPECT_GT(n, 5);  // the step writes the template, the copy and the index
      break;
    }
    // Reopened because CloseAll closed the company list that the next pass needs.
    OpenCompanyList({{{"COD", T("001")}}});
  }
}

}  // namespace
}  // namespace xb::update::testing
