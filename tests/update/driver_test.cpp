/*
 * Runs the update driver ACTUALIZA against a prepared data set and checks what it does: which
 * migration steps run and in what order for each edition and release, their arguments, the
 * progress meter, the stamping of the version table, the erasure of templates, the copy of
 * babeltra and the exit level. Each test calls Prepare first, which writes the company list, the
 * version table and the global babeltra, resets the run state and leaves the company list open. A
 * ScopedStepRecorder then intercepts named steps, so their calls and positions are recorded. Steps
 * named to the recorder do their real work.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "framework/data/message_hook.h"
#include "framework/data/startup.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/fault_env.h"
#include "platform/os/files.h"
#include "platform/os/write_behind.h"
#include "platform/xbase/error.h"
#include "platform/xbase/text.h"
#include "step_recorder.h"
#include "update/driver.h"
#include "update/entry.h"
#include "update/progress_dialog.h"
#include "update/run_state.h"
#include "update_fixture.h"

namespace xb::update {
namespace {

using testing::Company;
using testing::ScopedStepRecorder;

// Splits a space-separated list of step names. `>>` skips runs of whitespace, so the trailing
// spaces in the constants below add no empty names: "A B " gives {"A","B"} and "" gives an empty
// vector.
std::vector<std::string> Seq(std::string_view names) {
  std::vector<std::string> out;
  std::istringstream in{std::string(names)};
  for (std::string name; in >> name;) out.push_back(name);
  return out;
}

// Used only in trace labels. Any edition other than kTop or kMiddle is reported as "basic".
const char* EditionName(Edition e) {
  return e == Edition::kTop ? "top" : e == Edition::kMiddle ? "middle" : "basic";
}

// Each edition has its own version table. Prepare writes it and points Run().version_table at it,
// which is why the stamp tests read emp/Versiont.dbf for top, Versionn for middle and Versionk for
// basic.
std::string VersionTableOf(Edition e) {
  return e == Edition::kTop ? "Versiont.dbf" : e == Edition::kMiddle ? "Versionn.dbf" : "Versionk.dbf";
}

// Activate calls `start` at once and ignores the second callback, so the whole driver runs inside
// Activate. End only counts, so a test can check the dialog was ended exactly once, including on
// failed runs.
class CountingDialog : public ProgressDialog {
 public:
  void Activate(std::function<void()> start, std::function<bool()>) override { start(); }
  void End() override { ++ends; }
  int ends = 0;
};

// Every test calls Prepare before RunDriver. Tests that loop over cases call CloseAll first, so
// areas opened in one iteration do not carry into the next.
class DriverTest : public testing::UpdateTest {
 protected:
  // A data set of `edition` at `release` (0: none) with `companies`, the company list open.
  void Prepare(Edition edition, int release, const std::vector<Company>& companies) {
    // Company records are written before anything opens them; OpenCompanies at the end leaves the
    // list open and current for the driver.
    WriteCompanies(companies);
    // Release 0 means no recognised release. It gets a fixed 2009 date and, below, no release
    // flag, which is why its table row expects only the copy and MODBABELTRA.
    const Date fecha = release != 0 ? ReleaseDate(release) : Date::FromYmd(2009, 1, 1);
    // The record's RELEASE is "1". The unstamped cases below expect it back as "1   ", padded to
    // the field's width of 4.
    WriteVersionTable(VersionTableOf(edition), "Ledgora 2011", fecha, "1", "C:\\OLD\\EMP\\");
    // The global babeltra holds "02" before "01". The index test further down walks them as
    // "01","02", which shows the copied records were put in key order by a rebuilt index.
    MakeTable("emp/babeltra.dbf", {{"COD", 'C', 4, 0}}, {{Value::Text("02")}, {Value::Text("01")}});
    // The run state is reset before root and version_table are set on it, so each Prepare starts
    // from the same run fields.
    ResetRun();
    update::Run().root = root();
    update::Run().version_table = VersionTableOf(edition);
    SetEdition(edition);
    if (release != 0) SetReleaseFlag(release, true);
    OpenCompanies();
  }
  // The second argument is the shared emp folder with a trailing backslash. The expected copy
  // source below, root + "\\emp\\babeltra.dbf", is built from that folder.
  void RunDriver() { ACTUALIZA(root(), root() + "\\emp\\"); }
};

// What each release gives, per company and after the loop, by edition.
struct ReleaseRow {
  // Release 0 stands for any data set whose release is not recognised.
  int release;  // 0: no recognised release
  // The step sequence run once for each company, one string per edition. The expected list repeats
  // it per company, in company order.
  std::string company_top, company_middle, company_basic;
  // Steps run once after the company loop. Top and middle share one list; basic has its own.
  std::string shared_top_middle, shared_basic;
};

// The constants end in a space so they can be concatenated with further names without merging two
// names into one.
const std::string kR06 = "ACTHISTORICOBABEL BORRAPERIODICOSERROR ACTUALIZAPERIODICOS ";
const std::string kKudrel =
    "KUDREL_INTEGRACION_CTAS_ESPECIALES KUDREL_INTEGRACION_TABLAS_TOVARO_NSTRL "
    "KUDREL_INTEGRACION_DIARIO_TOVARO_NSTRL ";
const std::string kAmor = "MODINFORMESAMOR1 MODINFORMESAMOR2 MODINFORMESAMOR3 ";
const std::string kStep5R04 = "ACTPREINMPRESO347_R04 LISTMODELO349R04 LISTEMPRESASR04 ";

// Expected steps by release. For top at release 1 with two companies, the expected run is
// company_top twice, then shared_top_middle. Releases 6, 9, 10 and 0 run only the copy and
// MODBABELTRA per company and no shared steps.
const std::vector<ReleaseRow> kReleaseRows = {
    {1, "QZCOPYFILE ACTM303_M390 ACTVENCIMIENTOSR02 ACTDIARIOR03 " + kR06 + "MODBABELTRA",
     "QZCOPYFILE ACTVENCIMIENTOSR02 ACTDIARIOR03 " + kR06 + "MODBABELTRA",
     kKudrel + "QZCOPYFILE MODBABELTRA",
     "ACTINFORMESMASTER ACTINFORMESR02 BORRARCONFIGURACION MODINFORMES " + kAmor + kStep5R04 +
         "MODDATAEMP MODLSIVAREP",
     kStep5R04 + "MODDATAEMP MODLSIVAREP"},
    {2, "QZCOPYFILE ACTVENCIMIENTOSR02 ACTDIARIOR03 " + kR06 + "MODBABELTRA",
     "QZCOPYFILE ACTVENCIMIENTOSR02 ACTDIARIOR03 " + kR06 + "MODBABELTRA",
     kKudrel + "QZCOPYFILE MODBABELTRA",
     "ACTINFORMESR02 BORRARCONFIGURACION MODINFORMES " + kAmor + kStep5R04 +
         "MODDATAEMP MODLSIVAREP",
     kStep5R04 + "MODDATAEMP MODLSIVAREP"},
    {3, "QZCOPYFILE ACTDIARIOR04 ACTVENCIMIENTOS " + kR06 + "MODBABELTRA",
     "QZCOPYFILE ACTDIARIOR04 ACTVENCIMIENTOS " + kR06 + "MODBABELTRA",
     kKudrel + "QZCOPYFILE MODBABELTRA",
     "MODINFORMES " + kAmor + kStep5R04 + "MODDATAEMP MODLSIVAREP",
     kStep5R04 + "MODDATAEMP MODLSIVAREP"},
    {4, "QZCOPYFILE ACTDIARIOR04 " + kR06 + "MODBABELTRA",
     "QZCOPYFILE ACTDIARIOR04 " + kR06 + "MODBABELTRA", "QZCOPYFILE MODBABELTRA",
     kAmor + "MODDATAEMP MODLSIVAREP", "MODDATAEMP MODLSIVAREP"},
    {5, "QZCOPYFILE ACTDIARIOR04 " + kR06 + "MODBABELTRA",
     "QZCOPYFILE ACTDIARIOR04 " + kR06 + "MODBABELTRA", "QZCOPYFILE MODBABELTRA",
     kAmor + "MODDATAEMP MODLSIVAREP", "MODDATAEMP MODLSIVAREP"},
    {6, "QZCOPYFILE MODBABELTRA", "QZCOPYFILE MODBABELTRA", "QZCOPYFILE MODBABELTRA", "",
     ""},
    {7, "QZCOPYFILE MODBABELTRA", "QZCOPYFILE MODBABELTRA", "QZCOPYFILE MODBABELTRA",
     "MODLSIVAREP", "MODLSIVAREP"},
    {8, "QZCOPYFILE MODBABELTRA", "QZCOPYFILE MODBABELTRA", "QZCOPYFILE MODBABELTRA",
     "MODLSIVAREP", "MODLSIVAREP"},
    {9, "QZCOPYFILE MODBABELTRA", "QZCOPYFILE MODBABELTRA", "QZCOPYFILE MODBABELTRA", "",
     ""},
    {10, "QZCOPYFILE MODBABELTRA", "QZCOPYFILE MODBABELTRA", "QZCOPYFILE MODBABELTRA", "",
     ""},
    {0, "QZCOPYFILE MODBABELTRA", "QZCOPYFILE MODBABELTRA", "QZCOPYFILE MODBABELTRA", "",
     ""},
};

TEST_F(DriverTest, StepsInOrderForEveryEditionAndRelease) {
  for (const ReleaseRow& row : kReleaseRows) {
    for (Edition edition : {Edition::kTop, Edition::kMiddle, Edition::kBasic}) {
      const std::string name =
          std::string(EditionName(edition)) + " at release " + std::to_string(row.release);
      SCOPED_TRACE(name);
      // Prepare opens the company list again, so whatever the previous edition and release left
      // open is closed first.
      db::Areas().CloseAll();
      Prepare(edition, row.release, {{"0001"}, {"0002"}});
      ScopedStepRecorder recorder;
      RunDriver();

      std::vector<std::string> expected;
      const bool basic = edition == Edition::kBasic;
      // Only the basic edition at releases 1 to 3 runs this step. It runs once, before the first
      // company, not once per company.
      if (basic && row.release >= 1 && row.release <= 3) {
        expected.push_back("KUDREL_INTEGRACION_TASA_CONVER_A_CERO");
      }
      const std::string& company = edition == Edition::kTop      ? row.company_top
                                   : edition == Edition::kMiddle ? row.company_middle
                                                                 : row.company_basic;
      // Two, because Prepare was given two companies.
      for (int c = 0; c < 2; ++c) {
        for (const std::string& step : Seq(company)) expected.push_back(step);
      }
      for (const std::string& step : Seq(basic ? row.shared_basic : row.shared_top_middle)) {
        expected.push_back(step);
      }
      // The comparison covers the whole sequence, so a step out of order, missing or repeated
      // fails the case.
      EXPECT_EQ(recorder.Names(), expected);
      EXPECT_TRUE(errors_.empty());
    }
  }
}

// The arguments the steps receive, and where the company list stands when they run.
TEST_F(DriverTest, StepsReceiveRootAliasAndFolderOnTheCompanyRecord) {
  for (Edition edition : {Edition::kTop, Edition::kBasic}) {
    SCOPED_TRACE(EditionName(edition));
    db::Areas().CloseAll();
    // The second value of each company is the plan expected at KUDREL_INTEGRACION_CTAS_ESPECIALES:
    // 3 for "0001", 2 for "A 7 ". The code "A 7 " keeps its inner and trailing spaces in the
    // folder paths built from it.
    Prepare(edition, 1, {{"0001", 3}, {"A 7 ", 2}});
    ScopedStepRecorder recorder;
    RunDriver();
    int per_company = 0;
    for (const auto& call : recorder.calls) {
      const std::string& n = call.name;
      SCOPED_TRACE(n + " of " + call.cod);
      // "Empresa" is the alias of the company list.
      if (n == "KUDREL_INTEGRACION_TASA_CONVER_A_CERO") {
        EXPECT_EQ(call.args, (std::vector<std::string>{"Empresa"}));
      } else if (n == "KUDREL_INTEGRACION_CTAS_ESPECIALES") {
        ++per_company;
        // The plan comes from the company's own record, so it differs between the two companies.
        const std::string plan = call.cod == "0001" ? "3" : "2";
        EXPECT_EQ(call.args,
                  (std::vector<std::string>{root(), root() + "\\emp" + call.cod + "\\", plan}));
      } else if (n == "KUDREL_INTEGRACION_TABLAS_TOVARO_NSTRL" ||
                 n == "KUDREL_INTEGRACION_DIARIO_TOVARO_NSTRL") {
        EXPECT_EQ(call.args, (std::vector<std::string>{root(), root() + "\\emp" + call.cod + "\\"}));
      } else if (n == "QZCOPYFILE") {
        // The source is the lowercase "emp" folder; the target is the company's folder "Emp"
        // followed by its code, spaces included.
        EXPECT_EQ(call.args, (std::vector<std::string>{root() + "\\emp\\babeltra.dbf",
                                                       root() + "\\Emp" + call.cod +
                                                           "\\babeltra.dbf"}));
      } else if (n == "ACTM303_M390" || n == "ACTHISTORICOBABEL" || n == "MODBABELTRA" ||
                 n == "BORRAPERIODICOSERROR" || n == "ACTUALIZAPERIODICOS") {
        EXPECT_EQ(call.args, (std::vector<std::string>{root(), "Empresa"}));
      } else if (n == "ACTVENCIMIENTOSR02" || n == "ACTDIARIOR03") {
        EXPECT_EQ(call.args, (std::vector<std::string>{"Empresa"}));
      } else if (n == "BORRARCONFIGURACION") {
        EXPECT_EQ(call.args, (std::vector<std::string>{root()}));
      } else {
        EXPECT_TRUE(call.args.empty());
      }
    }
    // Per-company steps see the company they are for: record 1 "0001", record 2 "A 7 ".
    for (const auto& call : recorder.calls) {
      if (call.name == "QZCOPYFILE") {
        // The company list must stand on the company's own record when its copy runs: record 1 for
        // "0001", record 2 for "A 7 ".
        EXPECT_EQ(call.recno, call.cod == "0001" ? 1u : 2u);
      }
    }
    // Only basic at release 1 runs CTAS_ESPECIALES, once for each of the two companies. Top never
    // runs it.
    EXPECT_EQ(per_company, edition == Edition::kBasic ? 2 : 0);
  }
}

TEST_F(DriverTest, DeletedCompaniesAreSkippedButCountedInTheMeter) {
  // The third value marks "0002" as deleted. Its copy must not run, but the meter total still
  // counts three companies.
  Prepare(Edition::kMiddle, 7, {{"0001"}, {"0002", 1, true}, {"0003"}});
  RecordingMeterDisplay display;
  // The display is detached again at 307, before it goes out of scope at the end of the test.
  FirstMeter().SetDisplay(&display);
  ScopedStepRecorder recorder;
  RunDriver();
  FirstMeter().SetDisplay(nullptr);

  std::vector<std::string> cods;
  for (const auto& call : recorder.calls) {
    if (call.name == "QZCOPYFILE") cods.push_back(call.cod);
  }
  EXPECT_EQ(cods, (std::vector<std::string>{"0001", "0003"}));
  // Distinct frames: one per company, then the filled meter.
  std::vector<std::pair<std::string, int64_t>> frames;
  // The display can receive the same frame many times, so only changes are kept. The meter total
  // stays 3 throughout, deleted company included.
  for (const auto& f : display.frames) {
    EXPECT_EQ(f.total, 3);
    std::pair<std::string, int64_t> frame{f.caption, f.value};
    if (frames.empty() || frames.back() != frame) frames.push_back(frame);
  }
  const std::string caption = std::string("Actualizando empresa  "_w);
  // The caption names the company being updated. The values go 1 for "0001", 2 for "0003", then 3
  // when the meter is filled after the loop.
  EXPECT_EQ(frames, (std::vector<std::pair<std::string, int64_t>>{
                        {caption + "0001", 1}, {caption + "0003", 2}, {caption + "0003", 3}}));
  EXPECT_EQ(FirstMeter().value(), 3);
}

TEST_F(DriverTest, FinalMeterValueIsTheTotalAtThatMoment) {
  // The report recovery reuses the first meter with total 3.
  Prepare(Edition::kTop, 1, {{"0001"}, {"0002"}, {"0003"}, {"0004"}});
  ScopedStepRecorder recorder;
  // ACTINFORMESMASTER is a shared step for top at release 1, so it runs after the company loop. At
  // that point the hook shrinks the total from 4 to 3, and the final value must follow that total,
  // 3, not the four companies.
  recorder.on_call["ACTINFORMESMASTER"] = [](const testing::RecordedCall&) {
    FirstMeter().SetTotal(3);
    FirstMeter().SetValue(2);
  };
  RunDriver();
  EXPECT_EQ(FirstMeter().total(), 3);
  EXPECT_EQ(FirstMeter().value(), 3);
}

TEST_F(DriverTest, EmptyCompanyListStillRunsSharedStepsStampAndErasures) {
  // With no companies, top at release 4 runs only the shared list kAmor plus MODDATAEMP and
  // MODLSIVAREP. The run still erases the template, stamps RELEASE "10  " and leaves the meter at
  // 0 of 0.
  Prepare(Edition::kTop, 4, {});
  WriteFile("tmp/columnas.dbf", "x");
  ScopedStepRecorder recorder;
  RunDriver();
  EXPECT_EQ(recorder.Names(), Seq(kAmor + "MODDATAEMP MODLSIVAREP"));
  EXPECT_FALSE(Exists("tmp/columnas.dbf"));
  EXPECT_EQ(ReadTable("emp/Versiont.dbf")[0][2].text(), "10  ");
  EXPECT_EQ(FirstMeter().total(), 0);
  EXPECT_EQ(FirstMeter().value(), 0);
  EXPECT_TRUE(update::Run().done);
}

TEST_F(DriverTest, StampsFechaAndReleaseOnly) {
  Prepare(Edition::kMiddle, 2, {{"0001"}});
  ScopedStepRecorder recorder;
  RunDriver();
  const auto rows = ReadTable("emp/Versionn.dbf");
  ASSERT_EQ(rows.size(), 1u);
  // Prepare wrote these two fields. The stamp changes only FECHA and RELEASE and keeps their
  // padding to the field widths.
  EXPECT_EQ(rows[0][0].text(), "Ledgora 2011        ");          // VERSION untouched
  EXPECT_EQ(rows[0][1].date(), Date::FromYmd(2011, 8, 1));       // FECHA 01-08-11
  EXPECT_EQ(rows[0][2].text(), "10  ");                          // RELEASE
  EXPECT_EQ(rows[0][3].text().substr(0, 11), "C:\\OLD\\EMP\\");  // CPATHACT untouched
  // The version table is closed again and the company list is still open and current.
  EXPECT_EQ(db::Areas().AreaOf("Version"), 0);
  EXPECT_EQ(db::Areas().current(), db::Areas().AreaOf("Empresa"));
}

TEST_F(DriverTest, MissingVersionTableLeavesTheDataSetUnstamped) {
  Prepare(Edition::kTop, 3, {{"0001"}});
  // Removed after Prepare, so the driver starts with a run state that names a version table that
  // no longer exists.
  std::filesystem::remove(Path("emp/Versiont.dbf"));
  WriteFile("tmp/columnas.cdx", "x");
  ScopedStepRecorder recorder;
  CountingDialog dialog;
  update::Run().dialog = &dialog;
  RunDriver();
  // First a stop naming the missing table, then the notice that the version could not be marked.
  ASSERT_EQ(messages_->shown.size(), 2u);
  EXPECT_EQ(messages_->shown[0].kind, framework::MessageBox::kStop);
  EXPECT_NE(messages_->shown[0].text.find("Versiont.dbf."), std::string::npos);
  EXPECT_NE(messages_->shown[1].text.find("No se ha podido marcar la versión"_w), std::string::npos);
  // The next run needs the release's templates.
  EXPECT_TRUE(Exists("tmp/columnas.cdx"));
  EXPECT_EQ(ErrorLevel(), kIncompleteRunExitCode);
  EXPECT_TRUE(update::Run().done);
  EXPECT_EQ(dialog.ends, 1);
  EXPECT_TRUE(errors_.empty());
}

// A version table emptied while the run went on (MAIN found its record) is not stamped: the run
// says why and ends unstamped, the templates kept for the next run.
TEST_F(DriverTest, AVersionTableEmptiedDuringTheRunIsNotStamped) {
  Prepare(Edition::kTop, 9, {{"0001"}});
  WriteFile("tmp/columnas.cdx", "x");
  ScopedStepRecorder recorder;
  // The hook empties the version table while the company steps run. The driver reads the record
  // only after that, finds none and reports it with an alert.
  recorder.on_call["MODBABELTRA"] = [&](const testing::RecordedCall&) {
    db::UseOptions options;
    options.new_area = true;
    options.alias = "EMPTIER";
    ASSERT_TRUE(db::Areas().Use(Path("emp/Versiont.dbf"), options));
    ASSERT_TRUE(db::Areas().Current()->Zap());
    db::Areas().CloseCurrent();
  };
  RunDriver();
  ASSERT_EQ(messages_->shown.size(), 1u);
  EXPECT_EQ(messages_->shown[0].kind, framework::MessageBox::kAlert);
  EXPECT_NE(messages_->shown[0].text.find("La tabla de versión no tiene ningún registro"_w),
            std::string::npos);
  EXPECT_TRUE(ReadTable("emp/Versiont.dbf").empty());
  EXPECT_TRUE(Exists("tmp/columnas.cdx"));
  EXPECT_EQ(ErrorLevel(), kIncompleteRunExitCode);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DriverTest, AnEmptyVersionTableLeavesTheDataSetUnstamped) {
  Prepare(Edition::kTop, 3, {{"0001"}});
  // The version table as the release writes it, without its record.
  MakeTable("emp/Versiont.dbf",
            {{"VERSION", 'C', 20, 0}, {"FECHA", 'D', 8, 0}, {"RELEASE", 'C', 4, 0},
             {"CPATHACT", 'C', 60, 0}},
            {});
  WriteFile("tmp/columnas.cdx", "x");
  ScopedStepRecorder recorder;
  CountingDialog dialog;
  update::Run().dialog = &dialog;
  RunDriver();
  ASSERT_FALSE(messages_->shown.empty());
  EXPECT_NE(messages_->shown.back().text.find("La tabla de versión no tiene ningún registro"_w),
            std::string::npos);
  EXPECT_TRUE(ReadTable("emp/Versiont.dbf").empty()) << "nothing is stamped into it";
  EXPECT_TRUE(Exists("tmp/columnas.cdx")) << "the next run needs the release's templates";
  EXPECT_EQ(ErrorLevel(), kIncompleteRunExitCode);
  EXPECT_TRUE(update::Run().done);
}

// A step that could not open one of its tables has skipped that work, and a stamped data set
// never runs it again: such a run leaves the version table as it was, says so and ends with an
// error level a script can see. The rest of the run goes on as usual.
TEST_F(DriverTest, ARunThatCouldNotOpenACompanyTableIsNotStamped) {
  struct Case {
    const char* name;
    // When true, the company's babeltra is opened under another alias before the run, so
    // MODBABELTRA cannot get it for itself.
    bool held;  // the company's babeltra is open in another area
  };
  const std::string alert(
      "No se han podido actualizar todas las tablas: la versión de los datos no se ha marcado "
      "como actualizada.\n\rCierre los programas que las usan y vuelva a ejecutar la "
      "actualización."_w);
  for (const Case& c : {Case{"every table opened", false}, Case{"babeltra held", true}}) {
    SCOPED_TRACE(c.name);
    db::Areas().CloseAll();
    // The error level is reset per case, so the first case does not see what an earlier test left
    // behind.
    SetErrorLevel(0);
    Prepare(Edition::kTop, 8, {{"0001"}});
    messages_->shown.clear();
    MakeFolder("Emp0001");
    // An empty company babeltra. When MODBABELTRA can open it, the real step fills it with 3
    // records, as checked at 485.
    MakeTable("Emp0001/Babeltra.dbf",
              {{"COD_EX", 'C', 2, 0}, {"DESCRIP", 'C', 80, 0}, {"COD_INT", 'C', 2, 0},
               {"OPBIEN", 'C', 1, 0}},
              {});
    if (c.held) {
      db::UseOptions hold;
      hold.new_area = true;
      hold.alias = "HOLDER";
      ASSERT_TRUE(db::Areas().Use(Path("Emp0001/Babeltra.dbf"), hold));
      // The company list is made current again after the holding area was opened, as the driver
      // expects.
      db::Areas().SelectAlias("Empresa");
    }
    WriteFile("tmp/columnas.dbf", "template");
    // MODBABELTRA is named, so it runs for real against the held or free table.
    ScopedStepRecorder recorder({"MODBABELTRA"});
    CountingDialog dialog;
    update::Run().dialog = &dialog;
    RunDriver();
    update::Run().dialog = nullptr;

    const auto version = ReadTable("emp/Versiont.dbf");
    ASSERT_EQ(version.size(), 1u);
    // A held table leaves Prepare's release date and RELEASE "1   ". A free table gets the stamp
    // date and "10  ".
    EXPECT_EQ(version[0][1].date(), c.held ? ReleaseDate(8) : Date::FromYmd(2011, 8, 1));
    EXPECT_EQ(version[0][2].text(), c.held ? "1   " : "10  ");
    EXPECT_EQ(ErrorLevel(), c.held ? kIncompleteRunExitCode : 0);
    if (c.held) {
      // LNETUSE's own message for the babeltra, then the run's.
      ASSERT_EQ(messages_->shown.size(), 2u);
      EXPECT_EQ(messages_->shown[1].kind, framework::MessageBox::kAlert);
      EXPECT_EQ(messages_->shown[1].text, alert);
      EXPECT_EQ(messages_->shown[1].title, "Atención"_w);
    } else {
      EXPECT_TRUE(messages_->shown.empty());
    }
    EXPECT_EQ(ReadTable("Emp0001/Babeltra.dbf").size(), c.held ? 0u : 3u);
    // An unstamped data set keeps the release's templates for the next run.
    EXPECT_EQ(Exists("tmp/columnas.dbf"), c.held);
    EXPECT_TRUE(update::Run().done);
    EXPECT_EQ(dialog.ends, 1);
    EXPECT_TRUE(errors_.empty());
  }
  // Later tests expect the error level to start at 0.
  SetErrorLevel(0);
}

// With the flushes and renames queued, a replacement whose flush failed after its step had gone
// on is no change on the disk: the run says which file, leaves the data set unstamped with the
// templates kept for the next run, and the file keeps what it held.
TEST_F(DriverTest, AChangeThatDidNotReachTheDiskLeavesTheDataSetUnstamped) {
  Prepare(Edition::kTop, 8, {{"0001"}});
  WriteFile("tmp/columnas.dbf", "template");
  WriteFile("emp/Notas.txt", "old");
  // Wraps the default environment, so a failure can be injected into one sync while every other
  // operation still goes to the disk.
  os::FaultInjectionEnv faults(os::Env::Default());
  {
    os::ScopedEnv use(faults);
    // One write-behind worker with a long delay, so the step's replacement of Notas.txt is queued
    // and flushed later, by the driver, rather than at once.
    os::EnableWriteBehind(1);
    os::SetWriteBehindDelayForTesting(20000);
    ScopedStepRecorder recorder;
    recorder.on_call["MODBABELTRA"] = [&](const testing::RecordedCall&) {
      // The barrier flushes what is already queued, so the sync fault armed next falls on the
      // Notas.txt write rather than on an earlier one.
      ASSERT_TRUE(os::WriteBehindBarrier().ok());
      faults.FailNth(os::FaultOp::kSync, 1, os::OsError::kDiskFull);
      // Queued: the step learns nothing of the failure.
      EXPECT_TRUE(os::WriteFileAtomically(Path("emp/Notas.txt"), "new").ok());
    };
    RunDriver();
    // Write-behind is switched off inside the scope, before the fault environment stops being
    // used.
    EXPECT_TRUE(os::DisableWriteBehind().ok());
  }
  EXPECT_TRUE(faults.Fired());
  ASSERT_EQ(messages_->shown.size(), 2u);
  EXPECT_EQ(messages_->shown[0].kind, framework::MessageBox::kStop);
  // rfind with a start of 0 can only match at position 0, so this checks that the message begins
  // with that text.
  EXPECT_EQ(messages_->shown[0].text.rfind(
                "No se han podido guardar en el disco los cambios del fichero "_w, 0),
            0u)
      << messages_->shown[0].text;
  EXPECT_NE(messages_->shown[0].text.find("Notas.txt"), std::string::npos)
      << messages_->shown[0].text;
  EXPECT_EQ(messages_->shown[1].kind, framework::MessageBox::kAlert);
  const auto version = ReadTable("emp/Versiont.dbf");
  ASSERT_EQ(version.size(), 1u);
  EXPECT_EQ(version[0][2].text(), "1   ");
  EXPECT_TRUE(Exists("tmp/columnas.dbf"));
  // Because the flush failed, the rename never happened and the file still holds its old content.
  EXPECT_EQ(ReadFile("emp/Notas.txt"), "old");
  EXPECT_EQ(ErrorLevel(), kIncompleteRunExitCode);
  SetErrorLevel(0);
}

TEST_F(DriverTest, ErasesTheTemplatesVenciOnlyOutsideTheBasicEdition) {
  struct Case {
    Edition edition;
    bool venci_stays;
  };
  // Only basic keeps venci.dbf. Every edition erases columnas.dbf and .cdx, and leaves venci.cdx
  // and otra.dbf.
  for (const Case& c : {Case{Edition::kTop, false}, Case{Edition::kMiddle, false},
                        Case{Edition::kBasic, true}}) {
    SCOPED_TRACE(EditionName(c.edition));
    db::Areas().CloseAll();
    Prepare(c.edition, 0, {{"0001"}});
    for (const char* f : {"tmp/columnas.dbf", "tmp/columnas.cdx", "tmp/venci.dbf",
                          "tmp/venci.cdx", "tmp/otra.dbf"}) {
      WriteFile(f, "template");
    }
    ScopedStepRecorder recorder;
    RunDriver();
    EXPECT_FALSE(Exists("tmp/columnas.dbf"));
    EXPECT_FALSE(Exists("tmp/columnas.cdx"));
    EXPECT_EQ(Exists("tmp/venci.dbf"), c.venci_stays);
    EXPECT_TRUE(Exists("tmp/venci.cdx"));
    EXPECT_TRUE(Exists("tmp/otra.dbf"));
  }
}

// A copy that fails (here its target is a folder) leaves that company's operation codes as they
// were: the user is told which file was not copied and the data set stays unstamped.
TEST_F(DriverTest, CopiesBabeltraIntoEveryCompanyAndReportsAFailedCopy) {
  Prepare(Edition::kBasic, 0, {{"0001"}, {"0002"}});
  // Old content, so the test can see the copy overwrite it byte for byte.
  WriteFile("Emp0001/babeltra.dbf", "OLD");
  // A folder where the target file should be makes the copy into Emp0002 fail.
  MakeFolder("Emp0002/babeltra.dbf");
  ScopedStepRecorder recorder({"QZCOPYFILE"});  // the real copy
  RunDriver();
  EXPECT_EQ(ReadFile("Emp0001/babeltra.dbf"), ReadFile("emp/babeltra.dbf"));
  // The copy brings over the table file only; no index file appears next to it.
  EXPECT_FALSE(Exists("Emp0001/babeltra.cdx"));
  ASSERT_GE(messages_->shown.size(), 1u);
  EXPECT_NE(messages_->shown[0].text.find("No se ha podido copiar el fichero "), std::string::npos)
      << messages_->shown[0].text;
  EXPECT_NE(messages_->shown[0].text.find("Emp0002\\babeltra.dbf"), std::string::npos);
  EXPECT_EQ(ErrorLevel(), kIncompleteRunExitCode);
  // Versionk because the edition is basic. The release is still Prepare's "1".
  EXPECT_EQ(ReadTable("emp/Versionk.dbf")[0][2].text(), "1   ");  // not stamped
  EXPECT_TRUE(errors_.empty());
  EXPECT_TRUE(update::Run().done);
}

TEST_F(DriverTest, TheCompanyBabeltraIndexIsRebuiltFromTheCopiedRecords) {
  Prepare(Edition::kTop, 0, {{"0001"}});
  MakeFolder("Emp0001");
  // The company's old records 53, 54 and 55 carry a COD tag. After the copy, the index must hold
  // only the copied codes, proving it was rebuilt rather than kept.
  MakeTable("Emp0001/babeltra.dbf", {{"COD", 'C', 4, 0}},
            {{Value::Text("53")}, {Value::Text("54")}, {Value::Text("55")}});
  {
    db::UseOptions options;
    options.new_area = true;
    options.alias = "OLDBABEL";
    ASSERT_TRUE(db::Areas().Use(Path("Emp0001/babeltra.dbf"), options));
    db::IndexOnSpec spec;
    spec.tag = "COD";
    spec.key = "COD";
    ASSERT_TRUE(db::IndexOn(*db::Areas().Current(), spec).ok());
    db::Areas().Close(db::Areas().current());
    db::Areas().SelectAlias("Empresa");
  }
  ScopedStepRecorder recorder({"QZCOPYFILE"});
  RunDriver();

  db::UseOptions options;
  options.new_area = true;
  options.alias = "NEWBABEL";
  ASSERT_TRUE(db::Areas().Use(Path("Emp0001/babeltra.dbf"), options));
  db::WorkArea& area = *db::Areas().Current();
  // Order 1 is the COD tag. Walking it gives "01  ","02  ", padded to the field width 4, in key
  // order although the copy holds "02" first.
  area.SetOrder(1);
  std::vector<std::string> walked;
  for (area.GoTop(); !area.Eof(); area.Skip(1)) walked.push_back(area.GetField(0).text());
  EXPECT_EQ(walked, (std::vector<std::string>{"01  ", "02  "}));
  // Two keys: the three old keys are gone.
  EXPECT_EQ(area.KeyCount(false), 2u);
  EXPECT_TRUE(messages_->shown.empty());
  EXPECT_TRUE(errors_.empty());
}

// The copy of the global operation codes drops the codes the release adds: they are appended
// again on every run, whatever the release and the framework's edition flags.
TEST_F(DriverTest, TheNewOperationCodesAreBroughtBackOnEveryRun) {
  for (const int release : {8, 10}) {
    SCOPED_TRACE(release);
    db::Areas().CloseAll();
    Prepare(Edition::kTop, release, {{"0001"}});
    // The framework flag is set to true, yet the expected steps include no KUDREL step, because
    // top runs none at these releases.
    framework::LKUDREL(Value::Logical(true));
    ScopedStepRecorder recorder;
    RunDriver();
    framework::LKUDREL(Value::Logical(false));
    EXPECT_EQ(recorder.Names(),
              Seq(release == 8 ? "QZCOPYFILE MODBABELTRA MODLSIVAREP" : "QZCOPYFILE MODBABELTRA"));
  }
}

TEST_F(DriverTest, EndsTheDialogOnceDone) {
  Prepare(Edition::kTop, 0, {{"0001"}});
  CountingDialog dialog;
  update::Run().dialog = &dialog;
  // Starts true, so the test also fails if the hook never runs.
  bool done_during_steps = true;
  ScopedStepRecorder recorder;
  recorder.on_call["QZCOPYFILE"] = [&](const testing::RecordedCall&) {
    done_during_steps = update::Run().done;
  };
  RunDriver();
  EXPECT_FALSE(done_during_steps);
  EXPECT_TRUE(update::Run().done);
  EXPECT_EQ(dialog.ends, 1);
}

TEST_F(DriverTest, AStepThatIsNotRegisteredIsARuntimeError) {
  // Calling an unregistered name goes to the error handler as an undefined-function error, with
  // the name as the operation.
  CallByName("NO_SUCH_MIGRATION_STEP", {});
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gencode, kGenNoFunc);
  EXPECT_EQ(errors_[0].description, "Undefined function");
  EXPECT_EQ(errors_[0].operation, "NO_SUCH_MIGRATION_STEP");
}

TEST_F(DriverTest, RegisteredUnderItsName) {
  Prepare(Edition::kMiddle, 0, {{"0001"}});
  ScopedStepRecorder recorder;
  // Looks up the driver in the function registry and calls it with the same two text arguments
  // RunDriver passes. Middle at release 0 gives only the copy and MODBABELTRA.
  const FunctionInfo* f = Functions().Find("ACTUALIZA");
  ASSERT_NE(f, nullptr);
  std::vector<Value> args = {Value::Text(root()), Value::Text(root() + "\\emp\\")};
  f->fn(Args(args));
  EXPECT_TRUE(update::Run().done);
  EXPECT_EQ(recorder.Names(), Seq("QZCOPYFILE MODBABELTRA"));
}

}  // namespace
}  // namespace xb::update
