/*
 * Checks the update program's entry point and the pieces it relies on. It covers how VERSION and
 * FECHA map to a release and to its predicates, how the previous data root is taken from CPATHACT,
 * and when the progress meters repaint and pump events. It also covers how MAIN picks the edition,
 * reads the version record, opens the company list and runs the per-company steps under a progress
 * dialog. EntryTest swaps the dialog factory for one that builds RecordingDialog, so tests can
 * count dialogs and see what Activate received. The fixture's message and error recorders and
 * ScopedStepRecorder show what MAIN reported and which steps ran, in order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/data/startup.h"
#include "platform/db/db_errors.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/env.h"
#include "platform/os/fault_env.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "step_recorder.h"
#include "ui/look/appearance.h"
#include "update/driver.h"
#include "update/entry.h"
#include "update/progress_dialog.h"
#include "update/run_state.h"
#include "update_fixture.h"

namespace xb::update {
namespace {

using testing::ScopedStepRecorder;

// ---- Release flags, predicates and the previous root. ----

TEST(ReleaseDetection, ReleaseOfVersionAndFecha) {
  // Each row pairs a VERSION value and a FECHA date with the release ReleaseOf must return, where
  // 0 means none. The zero rows show that VERSION must be text containing 2011 and that FECHA must
  // be one of the release dates; an empty date or an unlisted day such as 2011-01-02 gives 0.
  struct Case {
    const char* name;
    Value version;
    Value fecha;
    int release;
  };
  const std::vector<Case> cases = {
      {"release 1", Value::Text("Ledgora 2011"), Value::FromDate(Date::FromYmd(2010, 9, 1)), 1},
      {"release 5", Value::Text("2011.05"), Value::FromDate(Date::FromYmd(2011, 3, 11)), 5},
      {"release 6", Value::Text("V2011"), Value::FromDate(Date::FromYmd(2011, 4, 4)), 6},
      {"release 10", Value::Text("2011"), Value::FromDate(Date::FromYmd(2011, 8, 1)), 10},
      {"no 2011 in VERSION", Value::Text("Ledgora 2010"),
       Value::FromDate(Date::FromYmd(2011, 1, 1)), 0},
      {"unlisted date", Value::Text("2011"), Value::FromDate(Date::FromYmd(2011, 1, 2)), 0},
      {"empty date", Value::Text("2011"), Value::FromDate(Date()), 0},
      {"VERSION not text", Value::Int(2011), Value::FromDate(Date::FromYmd(2011, 1, 1)), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReleaseOf(c.version, c.fecha), c.release) << c.name;
  }
}

// Read across, each expected string gives R02 to R09 for one release. Release 2, for example,
// gives "011111": every predicate but R02 holds. R09 holds for releases 1 to 5 and 7 to 8, but not
// for 6, 9 or 10.
TEST(ReleaseDetection, PredicatesByRelease) {
  // R02 R03 R04 R05 R06 R09, for releases 0 (none) to 10.
  const std::vector<std::string> expected = {
      "000000",  // none
      "111111", "011111", "001111", "000111", "000011",
      "000000",  // release 6: nothing, R09 included
      "000001", "000001", "000000", "000000",
  };
  const char* names[] = {"LVERSIONES_ANTERIORES_2011_R02", "LVERSIONES_ANTERIORES_2011_R03",
                         "LVERSIONES_ANTERIORES_2011_R04", "LVERSIONES_ANTERIORES_2011_R05",
                         "LVERSIONES_ANTERIORES_2011_R06", "LVERSIONES_ANTERIORES_2011_R09"};
  FunctionTable table;
  RegisterRunStateFunctions(table);
  // expected is indexed by release, so it must hold one string for each value from 0 to
  // kReleaseCount.
  for (int release = 0; release <= kReleaseCount; ++release) {
    // Clears the flag set by the previous pass, so exactly one release flag, or none, is set when
    // the predicates are read.
    ResetRun();
    if (release != 0) SetReleaseFlag(release, true);
    std::string got;
    for (const char* name : names) {
      // Reaches each predicate through the function table by name, the way script code calls it.
      got += table.Find(name)->fn(Args({})).logical() ? '1' : '0';
    }
    EXPECT_EQ(got, expected[release]) << "release " << release;
    std::string direct;
    // The same predicates called directly must agree with the table entries.
    for (bool b : {LVERSIONES_ANTERIORES_2011_R02(), LVERSIONES_ANTERIORES_2011_R03(),
                   LVERSIONES_ANTERIORES_2011_R04(), LVERSIONES_ANTERIORES_2011_R05(),
                   LVERSIONES_ANTERIORES_2011_R06(), LVERSIONES_ANTERIORES_2011_R09()}) {
      direct += b ? '1' : '0';
    }
    EXPECT_EQ(direct, expected[release]) << "release " << release;
  }
  // Leaves no release flag set for later tests.
  ResetRun();
}

TEST(ReleaseDetection, PreviousRootFromCpathact) {
  struct Case {
    const char* cpathact;
    const char* root;
  };
  // Only the final EMP folder goes, with or without its backslash: a root under a folder named
  // EMP keeps it.
  // Only the final EMP folder goes, with or without its backslash: a root under a folder named
  // EMP keeps it.
  for (const Case& c : std::vector<Case>{{"c:\\old\\emp\\", "C:\\OLD"},
                                         {"C:\\OLD\\EMP", "C:\\OLD"},
                                         {"  d:\\ledgora\\Emp\\   ", "D:\\LEDGORA"},
                                         {"\\\\srv\\emp\\datos\\emp\\", "\\\\SRV\\EMP\\DATOS"},
                                         {"c:\\emp\\ledgora\\emp", "C:\\EMP\\LEDGORA"},
                                         {"c:\\old\\empresa\\", "C:\\OLD\\EMPRESA\\"},
                                         {"", ""}}) {
    // The root comes back upper-cased with surrounding spaces dropped. A last folder named EMPRESA
    // is not an EMP folder, so it stays along with its trailing backslash.
    EXPECT_EQ(PreviousRootOf(Value::Text(c.cpathact)), c.root) << c.cpathact;
  }
  // A missing value is treated like an empty path and gives an empty root.
  EXPECT_EQ(PreviousRootOf(Value()), "");
}

TEST(ProductIdentity, ConstantTextsByName) {
  FunctionTable table;
  RegisterRunStateFunctions(table);
  // These entries return fixed texts, whatever the run state.
  EXPECT_EQ(table.Find("__PRODUCT")->fn(Args({})).text(), "LEDGORA");
  EXPECT_EQ(table.Find("APPMAINEXENAME")->fn(Args({})).text(), "LEDGORAW.EXE");
}

// ---- The meters. ----

TEST(Meter, RepaintsAndDispatchesFromOnePercentOfItsTotalWhenTheShownMeterChanges) {
  // At total 1000, 1% is 10 records. Values 0 to 9 repaint nothing, and each later repaint also
  // pumps pending events once, except Refresh.
  UpdateMeter meter("PROCESO PARCIAL");
  RecordingMeterDisplay display;
  meter.SetDisplay(&display);
  // Counts the event pumps the meter makes while this scope lasts.
  ScopedPumpCounter pumps;
  meter.SetTotal(1000);
  meter.SetValue(9);  // 0.9%: stored only
  EXPECT_EQ(meter.value(), 9);
  EXPECT_TRUE(display.frames.empty());
  EXPECT_EQ(pumps.count, 0);
  meter.SetValue(10);  // 1%
  EXPECT_EQ(display.frames.size(), 1u);
  EXPECT_EQ(pumps.count, 1);
  for (int i = 0; i < 9; ++i) meter.Advance();  // 1.9%: still 1% shown, stored only
  EXPECT_EQ(meter.value(), 19);
  EXPECT_EQ(display.frames.size(), 1u);
  EXPECT_EQ(pumps.count, 1);
  meter.Advance();  // 2%
  EXPECT_EQ(display.frames.size(), 2u);
  EXPECT_EQ(pumps.count, 2);
  EXPECT_EQ(display.frames.back().value, 20);
  // The percentage stays at 2% (21 of 1000), but a new caption still forces a frame.
  meter.SetCaption("Otra tabla");  // the same percentage under a new caption is shown
  meter.Advance();
  ASSERT_EQ(display.frames.size(), 3u);
  EXPECT_EQ(display.frames.back().caption, "Otra tabla");
  EXPECT_EQ(pumps.count, 3);
  // With the new total, 22 of 500 is 4% (22 * 100 / 500 = 4.4, truncated), which differs from the
  // 2% shown, so it repaints and pumps.
  meter.SetTotal(500);  // a new total, 4%
  meter.Advance();
  EXPECT_EQ(display.frames.size(), 4u);
  // Refresh repaints the current frame without pumping, so pumps stays at 4.
  meter.Refresh();  // repaints, dispatches nothing
  EXPECT_EQ(display.frames.size(), 5u);
  EXPECT_EQ(pumps.count, 4);
  EXPECT_EQ(display.frames.back().value, 22);
  EXPECT_EQ(meter.Percent(), 4);

  // A display bound anew and a meter reset start from nothing shown.
  RecordingMeterDisplay other;
  // Value 23 is still 4%, yet a newly bound display gets a frame because it has shown nothing.
  meter.SetDisplay(&other);
  meter.Advance();
  EXPECT_EQ(other.frames.size(), 1u);
  // Reset forgets what was shown, so 23 of 500 (4% again) repaints and pumps. That is the sixth
  // pump.
  meter.Reset();
  meter.SetTotal(500);
  meter.SetValue(23);
  EXPECT_EQ(other.frames.size(), 2u);
  EXPECT_EQ(pumps.count, 6);
}

// A step advances its meter once a record: the meter paints the first value of each percentage it
// shows and nothing else, whatever the total, and a value set back to another percentage is shown.
TEST(Meter, AdvancedRecordByRecordPaintsEachPercentageOnce) {
  // The totals include 7, where every record is a new percentage, and 12347, where 1% is first
  // reached at value 124 (124 * 100 = 12400 >= 12347).
  for (const int64_t total : {int64_t{7}, int64_t{100}, int64_t{1000}, int64_t{12347}}) {
    SCOPED_TRACE(total);
    UpdateMeter meter("PROCESO PARCIAL");
    RecordingMeterDisplay display;
    meter.SetDisplay(&display);
    meter.SetTotal(total);
    std::vector<int64_t> expected;
    int shown = -1;
    // Runs three records past the total. The percentage is clamped at 100, so the extra values
    // paint nothing.
    for (int64_t value = 1; value <= total + 3; ++value) {
      meter.Advance();
      const int percent = static_cast<int>(std::min<int64_t>(100, value * 100 / total));
      // Mirrors the meter's rule: a value paints only once it reaches 1% of the total and only
      // when its clamped percentage differs from the last one painted.
      if (value * 100 >= total && percent != shown) {
        expected.push_back(value);
        shown = percent;
      }
    }
    std::vector<int64_t> painted;
    for (const RecordingMeterDisplay::Frame& frame : display.frames) painted.push_back(frame.value);
    EXPECT_EQ(painted, expected);
    // Going back from 100% to 50% is a new percentage, so it repaints.
    meter.SetValue(total / 2);
    EXPECT_EQ(display.frames.back().value, total / 2);
  }
}

TEST(Meter, TerminalDisplayWritesChangedLines) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  UpdateMeter meter("PROCESO TOTAL ACTUALIZACION");
  TerminalMeterDisplay display(out);
  meter.SetDisplay(&display);
  // At total 200, value 50 is 25%, which writes the first line.
  meter.SetTotal(200);
  meter.SetCaption("Actualizando empresa  0001");
  meter.SetValue(50);
  meter.Refresh();  // unchanged: no new line
  // A line is written only when the percentage moves into another ten. So 29% after 25% writes
  // nothing, and 30% does.
  meter.SetValue(59);  // 29%: same tenth, no new line
  meter.SetValue(60);  // 30%
  // A caption change alone writes nothing. The new caption shows up on the next line written, here
  // at 100%.
  meter.SetCaption("Recuperando Informes de versión anterior "_w);
  meter.SetValue(200);
  std::rewind(out);
  // Reads at most 4096 bytes, then shrinks the string to the number of bytes actually read.
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  EXPECT_EQ(text,
            "PROCESO TOTAL ACTUALIZACION  25%  Actualizando empresa  0001\n"
            "PROCESO TOTAL ACTUALIZACION  30%  Actualizando empresa  0001\n"
            "PROCESO TOTAL ACTUALIZACION 100%  Recuperando Informes de versión anterior \n");
}

TEST(Meter, TerminalDialogRunsTheStartActionOnceAndShowsTheMeters) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  UpdateMeter first("PROCESO TOTAL ACTUALIZACION");
  UpdateMeter second("PROCESO PARCIAL");
  int starts = 0;
  {
    ProgressDialogSpec spec;
    spec.first_meter = &first;
    spec.second_meter = &second;
    TerminalProgressDialog dialog(spec, out);
    dialog.Activate(
        [&] {
          ++starts;
          first.SetTotal(2);
          first.SetCaption("Actualizando empresa  0001");
          first.SetValue(1);
          second.SetTotal(10);
          second.SetValue(10);
          dialog.End();
        },
        [] { return false; });
    EXPECT_TRUE(dialog.ended());
  }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(first.display(), nullptr);  // unbound with the dialog
  EXPECT_EQ(second.display(), nullptr);
  std::rewind(out);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  // The dialog writes a heading line and then one line per meter. The second meter has no caption,
  // so its line ends right after the percentage.
  EXPECT_EQ(text,
            "Proceso de Revisión\n"
            "PROCESO TOTAL ACTUALIZACION  50%  Actualizando empresa  0001\n"
            "PROCESO PARCIAL 100%  \n");
}

// ---- Edition detection and MAIN. ----

class RecordingDialog : public ProgressDialog {
 public:
  explicit RecordingDialog(const ProgressDialogSpec& spec) : spec_(spec) {}
  // Asks may_close before and after running start, so a test can see whether closing is allowed
  // while the work runs.
  void Activate(std::function<void()> start, std::function<bool()> may_close) override {
    activated = true;
    closable_before = may_close();
    start();
    closable_after = may_close();
  }
  void End() override { ++ends; }
  ProgressDialogSpec spec_;
  bool activated = false;
  // The defaults are the opposite of what a correct MAIN yields, so a dialog never activated
  // cannot pass DialogContract by chance.
  bool closable_before = true;
  bool closable_after = false;
  int ends = 0;
};

class EntryTest : public testing::UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    // Every dialog MAIN asks for is a RecordingDialog. The factory keeps a raw pointer to it,
    // while the caller holds ownership through the returned unique_ptr.
    previous_factory_ = SetProgressDialogFactory([this](const ProgressDialogSpec& spec) {
      auto dialog = std::make_unique<RecordingDialog>(spec);
      dialog_ = dialog.get();
      ++dialogs_;
      return dialog;
    });
  }
  void TearDown() override {
    // Puts back the factory saved in SetUp. This also drops any factory a test installed itself.
    SetProgressDialogFactory(std::move(previous_factory_));
    UpdateTest::TearDown();
  }
  RecordingDialog* dialog_ = nullptr;  // valid only inside MAIN
  int dialogs_ = 0;

 private:
  // The factory that was in force before SetUp, restored in TearDown.
  ProgressDialogFactory previous_factory_;
};

TEST_F(EntryTest, EditionFromTheVersionTablePresent) {
  struct Case {
    const char* name;
    std::vector<const char*> files;
    Edition edition;
    const char* table;
  };
  // Top wins over middle, and middle over basic. The file name is found in any letter case but
  // reported in one spelling. With no version table at all, the edition is basic and the table
  // name is Versionk.dbf.
  const std::vector<Case> cases = {
      {"both top and middle", {"Versiont.dbf", "Versionn.dbf"}, Edition::kTop, "Versiont.dbf"},
      {"top, upper case", {"VERSIONT.DBF"}, Edition::kTop, "Versiont.dbf"},
      {"middle", {"Versionn.dbf", "Versionk.dbf"}, Edition::kMiddle, "Versionn.dbf"},
      {"basic", {"Versionk.dbf"}, Edition::kBasic, "Versionk.dbf"},
      {"none at all", {}, Edition::kBasic, "Versionk.dbf"},
  };
  for (const Case& c : cases) {
    // Removes every spelling before each case, so files from the previous case do not change the
    // result.
    for (const char* f : {"Versiont.dbf", "Versionn.dbf", "Versionk.dbf", "VERSIONT.DBF"}) {
      std::filesystem::remove(Path(std::string("emp/") + f));
    }
    for (const char* f : c.files) WriteFile(std::string("emp/") + f, "x");
    std::string table;
    EXPECT_EQ(DetectEdition(root(), &table), c.edition) << c.name;
    EXPECT_EQ(table, c.table) << c.name;
  }
}

TEST_F(EntryTest, WithoutArgumentFailsOnTheFirstPathBeforeOpeningAnything) {
  // With no argument, building the first path fails in its "+" before any table is opened or any
  // dialog is made. The result is exactly one argument error.
  MAIN(Value());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gencode, kGenArg);
  EXPECT_EQ(errors_[0].subcode, 1081);
  EXPECT_EQ(errors_[0].operation, "+");
  EXPECT_TRUE(db::Areas().InUse().empty());
  EXPECT_EQ(dialogs_, 0);
}

TEST_F(EntryTest, CompanyListMissingShowsTheMessageAndChangesNothing) {
  // FECHA 2011-01-01 makes this release 2, which the last check relies on. The company list is
  // never written, so opening it fails.
  WriteVersionTable("Versionn.dbf", "2011", Date::FromYmd(2011, 1, 1));
  ScopedStepRecorder recorder;
  MAIN(Value::Text(root()));
  // LNETUSE's message, then why nothing was done; the run ends unstamped with exit code 2.
  ASSERT_EQ(messages_->shown.size(), 2u);
  EXPECT_EQ(messages_->shown[0].kind, framework::MessageBox::kStop);
  EXPECT_NE(messages_->shown[0].text.find("Empresa.dbf."), std::string::npos);
  EXPECT_NE(messages_->shown[1].text.find("No se ha podido abrir la lista de empresas"),
            std::string::npos);
  EXPECT_EQ(ErrorLevel(), kIncompleteRunExitCode);
  EXPECT_EQ(dialogs_, 0);
  EXPECT_TRUE(recorder.calls.empty());
  // The third field of the version record still holds the value WriteVersionTable wrote; a stamped
  // record would read "10  ".
  EXPECT_EQ(ReadTable("emp/Versionn.dbf")[0][2].text(), "1   ");  // not stamped
  EXPECT_TRUE(errors_.empty());
  // The release flag was read all the same.
  EXPECT_TRUE(ReleaseFlag(2));
}

TEST_F(EntryTest, CompanyListHeldByAnotherProgramChangesNothing) {
  WriteVersionTable("Versiont.dbf", "2011", Date::FromYmd(2010, 9, 1));
  WriteCompanies({{"0001"}});
  os::FaultInjectionEnv faults(os::CurrentEnv());
  os::ScopedEnv use(faults);
  // Makes opening the company list fail as if another program held it.
  faults.ForceOpenError("*/emp/empresa.dbf", os::OsError::kSharingViolation);
  ScopedStepRecorder recorder;
  MAIN(Value::Text(root()));
  ASSERT_EQ(messages_->shown.size(), 2u);
  EXPECT_EQ(messages_->shown[0].kind, framework::MessageBox::kAlert);
  EXPECT_EQ(messages_->shown[0].title, "Acceso denegado");
  EXPECT_EQ(ErrorLevel(), kIncompleteRunExitCode);
  EXPECT_EQ(dialogs_, 0);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(db::Areas().InUse().empty());
  EXPECT_EQ(ReadTable("emp/Versiont.dbf")[0][2].text(), "1   ");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(EntryTest, BasicWithoutVersionTableRunsWithoutReleaseFlags) {
  WriteCompanies({{"0001"}});
  WriteFile("emp/babeltra.dbf", "B");
  ScopedStepRecorder recorder;
  MAIN(Value::Text(root()));
  EXPECT_TRUE(update::Run().basic);
  EXPECT_EQ(update::Run().version_table, "Versionk.dbf");
  // With no version table, no release is recognised, so no release flag is set.
  for (int n = 1; n <= kReleaseCount; ++n) EXPECT_FALSE(ReleaseFlag(n)) << n;
  // LNETUSE's message for the missing version table, twice: reading and stamping; then why the
  // data set stays unstamped.
  ASSERT_EQ(messages_->shown.size(), 3u);
  EXPECT_NE(messages_->shown[0].text.find("Versionk.dbf."), std::string::npos);
  EXPECT_NE(messages_->shown[2].text.find("No se ha podido marcar la versión"_w),
            std::string::npos);
  EXPECT_EQ(ErrorLevel(), kIncompleteRunExitCode);
  // The per-company steps still run once for the single company. MODLSIVAREP is not among them
  // when no release flag is set.
  EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"QZCOPYFILE", "MODBABELTRA"}));
  // The run counts as done even though the exit code reports it incomplete.
  EXPECT_TRUE(update::Run().done);
}

// A version table that is there but cannot be read would make the run take the data set for
// another release: nothing is migrated, nothing stamped, and the run ends with exit code 2.
TEST_F(EntryTest, AVersionTableThatCannotBeReadStopsTheRunBeforeAnyStep) {
  WriteVersionTable("Versiont.dbf", "2011", Date::FromYmd(2010, 9, 1));
  WriteCompanies({{"0001"}});
  os::FaultInjectionEnv faults(os::CurrentEnv());
  os::ScopedEnv use(faults);
  // The table exists, but opening it fails, so its VERSION and FECHA cannot be read.
  faults.ForceOpenError("*/emp/versiont.dbf", os::OsError::kSharingViolation);
  ScopedStepRecorder recorder;
  MAIN(Value::Text(root()));
  ASSERT_EQ(messages_->shown.size(), 2u);
  EXPECT_EQ(messages_->shown[0].title, "Acceso denegado");
  EXPECT_NE(messages_->shown[1].text.find("No se ha podido leer la tabla de versión"_w),
            std::string::npos);
  EXPECT_EQ(ErrorLevel(), kIncompleteRunExitCode);
  EXPECT_EQ(dialogs_, 0);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(db::Areas().InUse().empty());
}

// What the version record says decides whether the run goes on: a release of 2011 the tool knows
// (steps or none) or a later one does; a record that names no known release, or no record at all,
// is reported and nothing runs: no step, no dialog, no stamp, exit code 2.
TEST_F(EntryTest, AVersionRecordThatNamesNoKnownReleaseStopsTheRun) {
  struct Case {
    const char* name;
    const char* version;
    Date fecha;
    bool no_record;
    bool runs;
    std::string message;  // what the box says, when the run stops
  };
  // The text every stopping case ends with, after the sentence that quotes the record.
  const std::string stops(", que no es ninguna de las versiones de 2011 que esta actualización "
                            "conoce: no se ha actualizado nada.\n\rRevise la instalación y vuelva "
                            "a ejecutar la actualización."_w);
  // The stopping messages print FECHA as dd-mm-yy, so 2011-07-01 shows as 01-07-11, and an empty
  // date as "vacía".
  const Case cases[] = {
      {"release 1", "2011.01", Date::FromYmd(2010, 9, 1), false, true, ""},
      {"release 6, which has no steps", "2011.06", Date::FromYmd(2011, 4, 4), false, true, ""},
      {"a later release", "2012.01", Date::FromYmd(2012, 2, 1), false, true, ""},
      {"a date between two releases", "2011.09a", Date::FromYmd(2011, 7, 1), false, false,
       std::string("La tabla de versión Versiont.dbf dice VERSION \"2011.09a\" y FECHA 01-07-11"_w) + stops},
      {"a release's date without 2011", "2010.12", Date::FromYmd(2010, 9, 1), false, false,
       std::string("La tabla de versión Versiont.dbf dice VERSION \"2010.12\" y FECHA 01-09-10"_w) + stops},
      {"before the first release", "2011", Date::FromYmd(2010, 6, 1), false, false,
       std::string("La tabla de versión Versiont.dbf dice VERSION \"2011\" y FECHA 01-06-10"_w) + stops},
      {"an empty date", "2011", Date(), false, false,
       std::string("La tabla de versión Versiont.dbf dice VERSION \"2011\" y FECHA vacía"_w) + stops},
      {"no record", "", Date(), true, false,
       std::string("La tabla de versión no tiene ningún registro: no se ha actualizado nada.\n\r"
                   "Revise la instalación y vuelva a ejecutar la actualización."_w)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is shared by all cases, so the exit code, the messages and the dialog count are
    // reset before each one.
    SetErrorLevel(0);
    messages_->shown.clear();
    dialogs_ = 0;
    WriteVersionTable("Versiont.dbf", c.version, c.fecha, "3");
    // Zaps the freshly written table, so it exists but holds no record.
    if (c.no_record) {
      ASSERT_TRUE(db::Areas().Use(Path("emp/Versiont.dbf"), {.new_area = true}));
      ASSERT_TRUE(db::Areas().Current()->Zap());
      db::Areas().CloseAll();
    }
    WriteCompanies({{"0001"}});
    WriteFile("emp/babeltra.dbf", "B");
    // A byte-for-byte snapshot: a stopped run must leave the version table exactly as it was.
    const std::string version_before = ReadFile("emp/Versiont.dbf");
    ScopedStepRecorder recorder;
    MAIN(Value::Text(root()));
    EXPECT_TRUE(errors_.empty());
    // A run that goes on makes one dialog and at least one step call. A stopped run makes neither.
    EXPECT_EQ(dialogs_, c.runs ? 1 : 0);
    EXPECT_EQ(recorder.calls.empty(), !c.runs);
    if (c.runs) {
      EXPECT_TRUE(messages_->shown.empty());
      EXPECT_EQ(ErrorLevel(), 0);
      continue;
    }
    ASSERT_EQ(messages_->shown.size(), 1u);
    EXPECT_EQ(messages_->shown[0].kind, framework::MessageBox::kAlert);
    EXPECT_EQ(messages_->shown[0].title, "Atención"_w);
    EXPECT_EQ(messages_->shown[0].text, c.message);
    EXPECT_EQ(ErrorLevel(), kIncompleteRunExitCode);
    EXPECT_EQ(ReadFile("emp/Versiont.dbf"), version_before);
    EXPECT_TRUE(db::Areas().InUse().empty());
  }
}

TEST_F(EntryTest, FullRunUnderTheDialog) {
  // FECHA 2011-04-25 makes this release 7, and the CPATHACT value in the last argument supplies
  // the previous root.
  WriteVersionTable("Versiont.dbf", "Ledgora 2011", Date::FromYmd(2011, 4, 25), "7",
                    "c:\\ledgora\\emp\\");
  WriteCompanies({{"0001"}, {"0002"}});
  WriteFile("emp/babeltra.dbf", "B");
  ScopedStepRecorder recorder;
  // Set false here so the check after MAIN shows that MAIN turns it on.
  framework::LTOVARO(Value::Logical(false));
  MAIN(Value::Text(root()));

  EXPECT_TRUE(errors_.empty());
  EXPECT_TRUE(messages_->shown.empty());
  EXPECT_EQ(dialogs_, 1);
  EXPECT_TRUE(update::Run().top);
  EXPECT_TRUE(ReleaseFlag(7));
  EXPECT_EQ(update::Run().previous_root, "C:\\LEDGORA");
  EXPECT_TRUE(framework::LTOVARO().AsLogical(false));
  EXPECT_FALSE(ui::LCLASSIC().AsLogical(true));
  EXPECT_EQ(Sets().codepage, "ESWIN");
  EXPECT_EQ(db::DefaultDriver(), "ADS");
  EXPECT_EQ(Sets().epoch, 1920);  // ARRANQUE's, after MAIN's 1950
  // Each company gets QZCOPYFILE and MODBABELTRA in turn. MODLSIVAREP runs once, after the last
  // company.
  EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"QZCOPYFILE", "MODBABELTRA", "QZCOPYFILE",
                                                        "MODBABELTRA", "MODLSIVAREP"}));
  // The version record is stamped with "10  ", overwriting the "7" it was written with.
  EXPECT_EQ(ReadTable("emp/Versiont.dbf")[0][2].text(), "10  ");
  // The company list is closed when MAIN returns; the meters were the dialog's.
  EXPECT_EQ(db::Areas().AreaOf("Empresa"), 0);
  EXPECT_TRUE(update::Run().done);
  // The first meter counts companies: 2 of 2 when the run ends.
  EXPECT_EQ(FirstMeter().value(), 2);
  EXPECT_EQ(FirstMeter().total(), 2);
}

TEST_F(EntryTest, CompaniesRunInTheFirstOrderOfTheCompanyList) {
  WriteVersionTable("Versionn.dbf", "2011", Date::FromYmd(2011, 5, 12));
  WriteCompanies({{"0001"}, {"0003"}, {"0002"}});
  // Adds a descending index on COD to the company list. MAIN must then visit the companies in that
  // order, not in record order.
  OpenCompanies();
  db::IndexOnSpec spec;
  spec.tag = "CODDESC";
  spec.key = "COD";
  spec.descending = true;
  ASSERT_TRUE(db::IndexOn(*db::Areas().Current(), spec).ok());
  db::Areas().CloseAll();
  ScopedStepRecorder recorder;
  MAIN(Value::Text(root()));
  std::vector<std::string> cods;
  for (const auto& call : recorder.calls) {
    // MODBABELTRA runs once per company, so its calls give the order in which companies were
    // visited.
    if (call.name == "MODBABELTRA") cods.push_back(call.cod);
  }
  EXPECT_EQ(cods, (std::vector<std::string>{"0003", "0002", "0001"}));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(EntryTest, DialogContract) {
  WriteVersionTable("Versionn.dbf", "2011", Date::FromYmd(2011, 8, 1));
  WriteCompanies({{"0001"}});
  ScopedStepRecorder recorder;
  int ends = -1;
  bool activated = false, before = true, after = false;
  ProgressDialogSpec spec;
  // Copies the spec while MAIN is running, because dialog_ points to a dialog that is destroyed
  // before MAIN returns.
  recorder.on_call["QZCOPYFILE"] = [&](const testing::RecordedCall&) {
    spec = dialog_->spec_;
  };
  SetProgressDialogFactory([&](const ProgressDialogSpec& s) {
    // Probe copies what it recorded into the test's locals in its destructor, because the dialog
    // does not outlive MAIN.
    struct Probe : RecordingDialog {
      using RecordingDialog::RecordingDialog;
      int* ends_out;
      bool *activated_out, *before_out, *after_out;
      ~Probe() override {
        *ends_out = ends;
        *activated_out = activated;
        *before_out = closable_before;
        *after_out = closable_after;
      }
    };
    auto dialog = std::make_unique<Probe>(s);
    dialog->ends_out = &ends;
    dialog->activated_out = &activated;
    dialog->before_out = &before;
    dialog->after_out = &after;
    dialog_ = dialog.get();
    return dialog;
  });
  MAIN(Value::Text(root()));
  EXPECT_TRUE(activated);
  // Before start runs, may_close returns false. After start returns, it allows closing.
  EXPECT_FALSE(before);  // closing refused while the driver has not finished
  EXPECT_TRUE(after);
  // MAIN ends the dialog exactly once.
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(spec.first_meter, &FirstMeter());
  EXPECT_EQ(spec.second_meter, &SecondMeter());
  EXPECT_EQ(spec.font_name, framework::CFONTNAME());
  EXPECT_EQ(spec.font_height, framework::NFONTHSIZE());
}

}  // namespace
}  // namespace xb::update
