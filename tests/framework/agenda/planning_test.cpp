// The planning calendar: the year fill (leap Februaries), the tables made for a fresh folder and
// their lost indexes rebuilt, the window and its menu check, the editor driven through the
// message loop (clicks, Shift-click ranges across months, the blink on its timer, view mode,
// the duplicate title checked again at the save, refused locks), every field of the stored
// rows, the day-type names and the swatches of their colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/agenda/planning.h"
#include "framework/data/user_tables.h"
#include "platform/db/workarea.h"
#include "platform/gui/color.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/message.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/framework/agenda/planning_fixture.h"
#include "ui/browse/wbrowse.h"

namespace xb::framework::testing {
namespace {

using namespace xb::literals;

// ---- the calendar

TEST(PlanningCalendar, YearFill) {
  // One year to fill: the February length it must have and the expected January string, one letter
  // per day. The weekday letter S becomes day type D, the letter D becomes E, and any other
  // weekday becomes C.
  struct Case {
    const char* name;
    int year;
    int february_days;
    const char* january;  // Mes1 as stored
  };
  // Each year starts January on a different weekday. 2012 starts on a Sunday (E) and 2000 on a
  // Saturday (D). 2100 starts on a Friday (C, then D on the 2nd) and 2026 on a Thursday (D on the
  // 3rd). 2000 and 2100 check both century rules of the leap year.
  const Case cases[] = {
      {"2012, leap", 2012, 29, "ECCCCCDECCCCCDECCCCCDECCCCCDECC"},
      {"2000, leap by the 400 rule", 2000, 29, "DECCCCCDECCCCCDECCCCCDECCCCCDEC"},
      {"2100, not leap", 2100, 28, "CDECCCCCDECCCCCDECCCCCDECCCCCDE"},
      {"2026", 2026, 28, "CCDECCCCCDECCCCCDECCCCCDECCCCCD"},
  };
  for (const Case& c : cases) {
    // Names the failing year in any assertion below.
    SCOPED_TRACE(c.name);
    // CREACAL returns twelve month strings, index 0 for January, each read below by day minus one.
    const auto months = CREACAL(c.year);
    EXPECT_EQ(months[0], c.january);
    const std::string& feb = months[1];
    // February keeps all 31 positions. In a leap year the first blank is at index 29 (day 30), so
    // the tail is 31 − 29 = 2 blanks. In 2100 it is at 28 with 3 blanks.
    ASSERT_EQ(feb.size(), 31u);
    EXPECT_EQ(feb.find_first_of(' '), static_cast<std::size_t>(c.february_days));
    EXPECT_EQ(feb.substr(static_cast<std::size_t>(c.february_days)),
              std::string(static_cast<std::size_t>(31 - c.february_days), ' '));
    // Cross-checks every position of every month against the two calendar helpers, so the January
    // strings above need not spell out the other months.
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= 31; ++d) {
        const char key = months[m - 1][d - 1];
        if (!PlanningDayValid(c.year, m, d)) {
          EXPECT_EQ(key, ' ') << m << "/" << d;
          continue;
        }
        const char letter = PlanningWeekdayLetter(c.year, m, d);
        // For 1 January 2012 the helper must give D, which the string stores as E, the first
        // letter of the 2012 case.
        EXPECT_EQ(key, letter == 'S' ? 'D' : letter == 'D' ? 'E' : 'C') << m << "/" << d;
      }
    }
  }
  // 18 December 2026 is a Friday and 29 February 2012 a Wednesday. Both letters come from the
  // helper, not from a stored string.
  EXPECT_EQ(PlanningWeekdayLetter(2026, 12, 18), 'V');
  EXPECT_EQ(PlanningWeekdayLetter(2012, 2, 29), 'X');
  // 30 February in a leap year and 31 April are refused, the kind of day that leaves a blank in
  // the stored months.
  EXPECT_FALSE(PlanningDayValid(2012, 2, 30));
  EXPECT_FALSE(PlanningDayValid(2011, 4, 31));
}

// ---- the tables

class PlanningTables : public PlanningTest {
 protected:
  // Tag name -> key expression of the table's production index.
  std::vector<std::pair<std::string, std::string>> Tags(const std::string& table) {
    std::vector<std::pair<std::string, std::string>> tags;
    // Opens the table under its own alias and reads the orders it came with. Order numbers run
    // from 1 to OrderCount.
    db::WorkArea& area = Open(table, "TAGS");
    // Both parts are upper-cased, so the comparison does not depend on how the tag was spelt when
    // made.
    for (int i = 1; i <= area.OrderCount(); ++i)
      tags.emplace_back(ToUpper(area.OrderAt(i)->TagName()),
                        ToUpper(area.OrderAt(i)->KeyExpression()));
    // Closes the area that Open made current before the list is returned.
    db::Areas().CloseCurrent();
    return tags;
  }
};

// A fresh folder end to end: both tables with their tags, an empty planning table with its
// fourteen fields, and the sixteen day types written into ConcPlan.
TEST_F(PlanningTables, FreshFolderGetsBothTablesTheirTagsAndTheDayTypes) {
  // Through the framework reindex, which calls the planning's step by name.
  ASSERT_TRUE(Functions().Find("CREAPLANNWIN") != nullptr);
  SDEINDEX();
  using Tag = std::pair<std::string, std::string>;
  // Tags come back by order number. The title tag indexes UPPER(CTITULO), which is why title
  // lookups elsewhere seek in capitals.
  EXPECT_EQ(Tags("C:\\DATA\\PlannWin.dbf"),
            (std::vector<Tag>{{"PLANWTIT", "UPPER( CTITULO )"}, {"PLANWANI", "CANIO"}}));
  EXPECT_EQ(Tags("C:\\DATA\\ConcPlan.dbf"), (std::vector<Tag>{{"PLANWCON", "CCLAVE"}}));

  db::WorkArea& plannings = Open("C:\\DATA\\PlannWin.dbf", "P");
  EXPECT_EQ(plannings.RecCount(), 0u);
  std::vector<std::string> fields;
  for (int i = 0; i < plannings.FieldCount(); ++i)
    fields.emplace_back(plannings.table().Field(i).name);
  // Title and year, then one field per month, MES1 for January through MES12.
  EXPECT_EQ(fields, (std::vector<std::string>{"CTITULO", "CANIO", "MES1", "MES2", "MES3", "MES4",
                                              "MES5", "MES6", "MES7", "MES8", "MES9", "MES10",
                                              "MES11", "MES12"}));
  db::Areas().CloseCurrent();

  db::WorkArea& types = Open("C:\\DATA\\ConcPlan.dbf", "C");
  // Order 0 is record order, so the rows come back as appended: the five named types A to E, then
  // H to R with no name.
  types.SetOrder(0);
  std::vector<std::tuple<std::string, std::string, int64_t>> rows;
  for (types.GoTop(); !types.Eof(); types.Skip(1)) {
    // The key is read as stored, the name with its blanks trimmed and the colour as a whole
    // number.
    rows.emplace_back(std::string(types.GetField(types.FieldIndex("cClave")).AsText()),
                      std::string(TrimBlanks(types.GetField(types.FieldIndex("cConcep")).AsText())),
                      static_cast<int64_t>(types.GetField(types.FieldIndex("nColor")).num()));
  }
  using Row = std::tuple<std::string, std::string, int64_t>;
  // Sixteen rows, with no F or G. The colours of C and D are the ones the editor's cells show for
  // weekdays and Saturdays.
  EXPECT_EQ(rows, (std::vector<Row>{{"A", "Festivo nacional", 128},
                                    {"B", "Festivo local", 65535},
                                    {"C", "Laborales", 8421504},
                                    {"D", std::string("Sábado"_w), 16711680},
                                    {"E", "Domingo", 8388608},
                                    {"H", "", 0},
                                    {"I", "", 8388736},
                                    {"J", "", 16711935},
                                    {"K", "", 8421376},
                                    {"L", "", 16776960},
                                    {"M", "", 255},
                                    {"N", "", 32768},
                                    {"O", "", 65280},
                                    {"P", "", 16777215},
                                    {"Q", "", 12632256},
                                    {"R", "", 32896}}));
  db::Areas().CloseCurrent();
  // No ConcPlan.new file is left in the data folder once the tables are made.
  EXPECT_FALSE(std::filesystem::exists(Path("DATA/ConcPlan.new")));
}

TEST_F(PlanningTables, LostIndexesAreRebuiltWithTheRowsKept) {
  CREAPLANNWIN();
  AddPlanningAsAnotherUser("Sede central", 2012);
  // Taken before the indexes go, to compare titles and month strings with the rows after the
  // rebuild.
  const std::vector<StoredPlanning> before = Plannings();
  std::filesystem::remove(Path("DATA/PlannWin.cdx"));
  std::filesystem::remove(Path("DATA/ConcPlan.cdx"));
  // The second run finds the tables but not their indexes, and must build them again without
  // losing the row.
  CREAPLANNWIN();
  EXPECT_TRUE(std::filesystem::exists(Path("DATA/PlannWin.cdx")));
  EXPECT_TRUE(std::filesystem::exists(Path("DATA/ConcPlan.cdx")));
  const std::vector<StoredPlanning> after = Plannings();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].title, before[0].title);
  EXPECT_EQ(after[0].months, before[0].months);
  db::WorkArea& area = Open("C:\\DATA\\PlannWin.dbf", "SEEK");
  area.SetOrder(area.OrderByTag("PlanWTit"));
  // Seeks in capitals because the PlanWTit key is the upper-cased title. A hit proves the rebuilt
  // tag is in use, not only present on disk.
  EXPECT_TRUE(area.Seek(Value::Text("SEDE CENTRAL"), false));
  db::Areas().CloseCurrent();
  // A rebuild that the folder allows raises no message box.
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PlanningTables, TableHeldElsewhereKeepsItsState) {
  CREAPLANNWIN();
  std::filesystem::remove(Path("DATA/ConcPlan.cdx"));
  // Another handle holds ConcPlan.dbf exclusively while its index is missing.
  ExclusiveHolder holder(Path("DATA/ConcPlan.dbf"));
  ASSERT_TRUE(holder.holding());
  CREAPLANNWIN();
  // The index stays missing, since the rebuild needs the table to itself.
  EXPECT_FALSE(std::filesystem::exists(Path("DATA/ConcPlan.cdx")));
  ASSERT_EQ(Boxes().size(), 1u);
  // The message spells the file as Concplan.dbf, with only its first letter capital, not as
  // written in the path.
  EXPECT_EQ(Boxes()[0], "Es necesario tener acceso exclusivo al fichero Concplan.dbf. Revise los "
                       "procesos abiertos");
}

// ---- the window

TEST_F(PlanningTest, WindowOpensWithItsCheckMarkAndTheMenuClosesIt) {
  MakeMenu('2');
  CREAPLANNWIN();
  // Stored in this order, Zaragoza is record 1 and Almería record 2.
  AddPlanningAsAnotherUser("Zaragoza", 2011);
  AddPlanningAsAnotherUser(std::string("Almería"_w), 2012);
  // PLANNWIN opens the window, and Pump lets its messages run before the checks.
  PLANNWIN();
  driver_.Pump();
  const gui::Hwnd window = PlanningWindow();
  ASSERT_NE(window, 0u);
  ASSERT_NE(OptionItem(), nullptr);
  EXPECT_TRUE(OptionItem()->lChecked);
  KeepPng(window, "planning_window.png");
  // In title order, on the first: Almería.
  db::WorkArea* area = db::Areas().At(db::Areas().AreaOf("PlannWin1"));
  ASSERT_NE(area, nullptr);
  // Record 2, because Almería sorts before Zaragoza under the title tag even though it was added
  // second.
  EXPECT_EQ(area->RecNo(), 2u);
  EXPECT_EQ(area->CurrentOrder(), area->OrderByTag("PlanWTit"));
  PLANNWIN();  // the option again closes the window
  driver_.Pump();
  EXPECT_EQ(PlanningWindow(), 0u);
  // Closing the window clears the check mark that opening set.
  EXPECT_FALSE(OptionItem()->lChecked);
  EXPECT_TRUE(Boxes().empty());
}

// ---- the editor

TEST_F(PlanningTest, NewPlanningForALeapYearStoresEveryField) {
  MakeMenu('2');
  CREAPLANNWIN();
  // The letter picks the editor's mode as these tests use it: 'A' for a new planning, 'M' to
  // modify, 'Z' to view. The callback gets the editor dialog.
  WithEditor('A', [&](gui::Hwnd dlg) {
    TypeNewPlanning(dlg, "Oficina de Huesca", "2012");
    // 29 February has its Wednesday; 30 and 31 are no days.
    EXPECT_EQ(CellColour(dlg, 2, 29), gui::ColorRef{8421504});
    EXPECT_EQ(CellColour(dlg, 2, 30), gui::ColorRef{12632256});
    EXPECT_EQ(CellColour(dlg, 3, 3), gui::ColorRef{16711680});  // a Saturday
    KeepPng(dlg, "planning_editor.png");
    // Control 550 ends the editor, and in a new planning it stores the row.
    driver_.Click(driver_.FindById(dlg, 550));
  });
  const std::vector<StoredPlanning> rows = Plannings();
  ASSERT_EQ(rows.size(), 1u);
  // Titles are stored in 35 characters: 17 for the title plus 18 blanks.
  EXPECT_EQ(rows[0].title, "Oficina de Huesca" + std::string(18, ' '));
  EXPECT_EQ(rows[0].year, "2012");
  // Nothing was clicked, so every month must equal the freshly filled calendar.
  const auto expected = CREACAL(2012);
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(rows[0].months[m - 1], expected[m - 1]) << "Mes" << m;
  // Days 30 and 31 of February stay blank in the stored Mes2.
  EXPECT_EQ(rows[0].months[1].substr(29), "  ");
  EXPECT_FALSE(rows[0].deleted);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PlanningTest, ClicksAndAShiftClickRangeAcrossMonths) {
  MakeMenu('2');
  CREAPLANNWIN();
  WithEditor('A', [&](gui::Hwnd dlg) {
    TypeNewPlanning(dlg, "Rangos", "2012");
    // The list starts on "A", national holiday (128).
    ClickCell(dlg, 3, 3, /*shift=*/true);
    EXPECT_EQ(CellColour(dlg, 3, 3), gui::ColorRef{128});
    // The start blinks on its timer: white, then its colour again.
    driver_.AdvanceClock(750);
    EXPECT_EQ(CellColour(dlg, 3, 3), gui::kWhite);
    driver_.AdvanceClock(750);
    EXPECT_EQ(CellColour(dlg, 3, 3), gui::ColorRef{128});
    // The second corner up and to the left: February and March, days 1 to 3.
    ClickCell(dlg, 2, 1, /*shift=*/true);
    for (const auto& [m, d] : std::vector<std::pair<int, int>>{{2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}})
      EXPECT_EQ(CellColour(dlg, m, d), gui::ColorRef{128}) << m << "/" << d;
    // 4 February lies between 1 February and 3 March as dates but outside the rectangle, so it
    // keeps its Saturday colour.
    EXPECT_EQ(CellColour(dlg, 2, 4), gui::ColorRef{16711680});  // Saturday 4 February untouched
    // The blink has stopped.
    driver_.AdvanceClock(750);
    // Completing the range stopped the timer, so this tick would otherwise have shown white.
    EXPECT_EQ(CellColour(dlg, 3, 3), gui::ColorRef{128});
    // A plain click marks one day; 30 February is no day.
    ClickCell(dlg, 5, 10);
    // Clicking 30 February changes nothing, and the cell keeps the no-day colour.
    ClickCell(dlg, 2, 30);
    EXPECT_EQ(CellColour(dlg, 2, 30), gui::ColorRef{12632256});
    // Leaving the year field again on the same year keeps the painted days.
    TypeInto(dlg, 102, "2012");
    driver_.PressKey(gui::VK_TAB);
    EXPECT_EQ(CellColour(dlg, 5, 10), gui::ColorRef{128});
    KeepPng(dlg, "planning_range.png");
    driver_.Click(driver_.FindById(dlg, 550));
  });
  const std::vector<StoredPlanning> rows = Plannings();
  ASSERT_EQ(rows.size(), 1u);
  auto expected = CREACAL(2012);
  // Months are indexed from 0: [1] and [2] are February and March, and [4][9] is 10 May.
  for (int d = 1; d <= 3; ++d) expected[1][d - 1] = expected[2][d - 1] = 'A';
  expected[4][9] = 'A';
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(rows[0].months[m - 1], expected[m - 1]) << "Mes" << m;
}

TEST_F(PlanningTest, PlainClickAbandonsAPendingRange) {
  MakeMenu('2');
  CREAPLANNWIN();
  WithEditor('A', [&](gui::Hwnd dlg) {
    TypeNewPlanning(dlg, "Abandono", "2012");
    // A Shift-click on 5 June starts a range, and one tick later the start is showing white.
    ClickCell(dlg, 6, 5, /*shift=*/true);
    driver_.AdvanceClock(750);
    ClickCell(dlg, 7, 9);  // abandons: nothing marked, the start cell as the picture has it
    // After the abandon, the start shows its own workday colour again, neither white nor type A's
    // colour.
    EXPECT_EQ(CellColour(dlg, 6, 5), gui::ColorRef{8421504});
    EXPECT_EQ(CellColour(dlg, 7, 9), gui::ColorRef{8421504});
    // A further tick changes nothing, because the blink stopped with the abandoned range.
    driver_.AdvanceClock(750);
    EXPECT_EQ(CellColour(dlg, 6, 5), gui::ColorRef{8421504});
    driver_.Click(driver_.FindById(dlg, 550));
  });
  const std::vector<StoredPlanning> rows = Plannings();
  ASSERT_EQ(rows.size(), 1u);
  const auto year = CREACAL(2012);
  // The stored months equal the fresh calendar, so neither the abandoned start nor the plain click
  // reached the row.
  EXPECT_EQ(rows[0].months, std::vector<std::string>(year.begin(), year.end()));
}

TEST_F(PlanningTest, ViewModeChangesNoDayAndWritesNothing) {
  MakeMenu('2');
  CREAPLANNWIN();
  AddPlanningAsAnotherUser("Consulta", 2012);
  // Remembered to show below that the editor never rewrote the table file.
  const auto before = std::filesystem::last_write_time(Path("DATA/PlannWin.dbf"));
  const std::vector<StoredPlanning> rows_before = Plannings();
  WithEditor('Z', [&](gui::Hwnd dlg) {
    // In view mode the type list 107, the title field 103 and control 551 are disabled. 550 stays
    // usable and closes the editor.
    EXPECT_FALSE(driver_.IsEnabled(driver_.FindById(dlg, 551)));
    EXPECT_FALSE(driver_.IsEnabled(driver_.FindById(dlg, 107)));
    EXPECT_FALSE(driver_.IsEnabled(driver_.FindById(dlg, 103)));
    // A click and a Shift-click range across January and February, which in the other modes would
    // paint the selected type.
    ClickCell(dlg, 1, 2);
    ClickCell(dlg, 1, 5, true);
    ClickCell(dlg, 2, 8, true);
    EXPECT_EQ(CellColour(dlg, 1, 2), gui::ColorRef{8421504});
    EXPECT_EQ(CellColour(dlg, 2, 7), gui::ColorRef{8421504});
    driver_.Click(driver_.FindById(dlg, 550));
  });
  EXPECT_EQ(Plannings().size(), 1u);
  EXPECT_EQ(Plannings()[0].months, rows_before[0].months);
  // An unchanged write time shows the file was not rewritten, not only that the months still
  // match.
  EXPECT_EQ(std::filesystem::last_write_time(Path("DATA/PlannWin.dbf")), before);
}

TEST_F(PlanningTest, ModifyStoresTheDaysUnderTheLockAndReleasesIt) {
  MakeMenu('2');
  CREAPLANNWIN();
  AddPlanningAsAnotherUser("Cambios", 2011);
  WithEditor('M', [&](gui::Hwnd dlg) {
    // Modify mode keeps the title 103 and the year 102 disabled, so only the days can change.
    EXPECT_FALSE(driver_.IsEnabled(driver_.FindById(dlg, 103)));
    EXPECT_FALSE(driver_.IsEnabled(driver_.FindById(dlg, 102)));
    // A second alias on the same table stands for another user.
    db::WorkArea& other = Open("C:\\DATA\\PlannWin.dbf", "OTHER");
    other.GoTo(1);
    EXPECT_FALSE(other.RLock());  // held by the editor
    db::Areas().CloseCurrent();
    // 25 December, index [11][24] in the expected months below.
    ClickCell(dlg, 12, 25);
    driver_.Click(driver_.FindById(dlg, 550));
  });
  const std::vector<StoredPlanning> rows = Plannings();
  ASSERT_EQ(rows.size(), 1u);
  auto expected = CREACAL(2011);
  expected[11][24] = 'A';
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(rows[0].months[m - 1], expected[m - 1]) << "Mes" << m;
  // The title is kept as stored: 7 characters plus 28 blanks.
  EXPECT_EQ(rows[0].title, "Cambios" + std::string(28, ' '));
  db::WorkArea& other = Open("C:\\DATA\\PlannWin.dbf", "OTHER");
  other.GoTo(1);
  EXPECT_TRUE(other.RLock());  // released when the editor closed
  db::Areas().CloseCurrent();
}

TEST_F(PlanningTest, ARowLockedElsewhereOpensNoEditor) {
  MakeMenu('2');
  CREAPLANNWIN();
  AddPlanningAsAnotherUser("Ocupado", 2012);
  PLANNWIN();
  driver_.Pump();
  // Open selects the new area, so the window's area number is kept here and selected again before
  // the key press.
  const int selected = db::Areas().current();
  db::WorkArea& other = Open("C:\\DATA\\PlannWin.dbf", "OTHER");
  other.GoTo(1);
  ASSERT_TRUE(other.RLock());
  db::Areas().Select(selected);
  // Windows opened from here on are the ones the key press caused.
  const std::size_t windows = driver_.opened().size();
  gui::SetFocus(driver_.FindByClass(PlanningWindow(), "TWBrowse"));
  // M on the browse asks to modify the current row, the one the other alias has locked.
  driver_.PressKey('M');
  for (std::size_t i = windows; i < driver_.opened().size(); ++i)
    EXPECT_NE(driver_.Text(driver_.opened()[i]), " Planning") << "the editor opened";
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], std::string("El registro que se intenta procesar está bloqueado"_w));
}

TEST_F(PlanningTest, DuplicateTitleRefusedWhenLeftAndAgainAtTheSave) {
  MakeMenu('2');
  CREAPLANNWIN();
  AddPlanningAsAnotherUser("Existente", 2012);
  WithEditor('A', [&](gui::Hwnd dlg) {
    // Leaving the field: the same title in other case is refused.
    TypeInto(dlg, 103, "EXISTENTE");
    driver_.PressKey(gui::VK_TAB);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Planning Duplicado");
    // The box's title is read from the driver's own record of boxes.
    EXPECT_EQ(driver_.boxes()[0].title, "Valor no aceptado");
    // After the refusal the focus stays in the title field.
    EXPECT_TRUE(driver_.HasFocus(driver_.FindById(dlg, 103)));
    // A free title passes; then another user saves it before our save.
    TypeInto(dlg, 103, "Existente 2");
    TypeInto(dlg, 102, "2013");
    driver_.PressKey(gui::VK_TAB);
    // Still one box: the free title and the year 2013 were accepted when left.
    ASSERT_EQ(Boxes().size(), 1u);
    // The same title is stored after the field check but before the save.
    AddPlanningAsAnotherUser("Existente 2", 2013);
    driver_.Click(driver_.FindById(dlg, 550));
    // The save repeats the check and finds the row added in between.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], "Planning Duplicado");
    EXPECT_NE(gui::IsWindow(dlg), false);  // still open: the user may change the title
    // 551 leaves the editor without storing anything.
    driver_.Click(driver_.FindById(dlg, 551));
  });
  const std::vector<StoredPlanning> rows = Plannings();
  ASSERT_EQ(rows.size(), 2u);  // the two of the other user, nothing of ours
  // rows[1] is the other user's second row, in record order.
  EXPECT_EQ(rows[1].year, "2013");
}

TEST_F(PlanningTest, RefusedAppendWritesNothingAndKeepsTheEditor) {
  MakeMenu('2');
  CREAPLANNWIN();
  WithEditor('A', [&](gui::Hwnd dlg) {
    TypeNewPlanning(dlg, "Bloqueada", "2012");
    // The editor's area, selected again after the locking area is opened.
    const int selected = db::Areas().current();
    db::WorkArea& other = Open("C:\\DATA\\PlannWin.dbf", "OTHER");
    // A file lock held by another alias makes the editor's append fail.
    ASSERT_TRUE(other.FLock());
    db::Areas().Select(selected);
    driver_.Click(driver_.FindById(dlg, 550));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], std::string("El fichero que se intenta procesar está bloqueado"_w));
    // The editor stays open after the refusal, so the same save can be tried again.
    EXPECT_TRUE(gui::IsWindow(dlg));
    // Closing the locking area releases its file lock before the second save.
    db::Areas().Select(other.number());
    db::Areas().CloseCurrent();
    db::Areas().Select(selected);
    driver_.Click(driver_.FindById(dlg, 550));  // free again: saved
  });
  const std::vector<StoredPlanning> rows = Plannings();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].year, "2012");
}

// ---- day types

// The list's row `row` (1 = the first under the header) at the middle of column `column`.
gui::Point ListRow(gui::Hwnd list, int row, int column) {
  // The control object behind the window is needed, since only a TWBrowse gives its row height and
  // column widths.
  auto* browse = dynamic_cast<ui::TWBrowse*>(ui::TControl::FromHwnd(list));
  EXPECT_NE(browse, nullptr);
  // The expectation above records the failure, and the origin is returned so the caller can go on.
  if (browse == nullptr) return {};
  const int height = browse->nHRow();
  const std::vector<int> widths = browse->GetColSizes();
  // Column 1 is aimed at its middle, and any other column 20 pixels into the second column. A
  // first column 40 wide gives x 20 or 60.
  const int x = column == 1 ? widths[0] / 2 : widths[0] + 20;
  // Row 0 is the header, taken as one row high. With a row height of 18, row 3 gives y = 3 × 18 +
  // 9 = 63.
  return {x, row * height + height / 2};
}

TEST_F(PlanningTest, TheListShowsEachDayTypeWithTheSwatchOfItsColour) {
  MakeMenu('2');
  CREAPLANNWIN();
  WithEditor('A', [&](gui::Hwnd dlg) {
    const gui::Hwnd list = driver_.FindById(dlg, 107);
    struct Row {
      int row;
      gui::ColorRef colour;
    };
    for (const Row& r : {Row{1, 128}, Row{2, 65535}, Row{3, 8421504}, Row{4, 16711680},
                         Row{5, 8388608}, Row{6, 0}, Row{7, 8388736}, Row{8, 16711935}}) {
      const gui::Point p = ListRow(list, r.row, 1);
      EXPECT_EQ(driver_.Pixel(list, p.x, p.y), r.colour) << "row " << r.row;
    }
    // The five fixed colours' legends.
    const gui::ColorRef legends[] = {128, 65535, 8421504, 16711680, 8388608};
    for (int i = 0; i < 5; ++i) {
      const gui::Hwnd legend = driver_.FindById(dlg, 400 + i);
      const gui::Rect r = gui::GetClientRect(legend);
      // Each legend is sampled at the centre of its client area.
      EXPECT_EQ(driver_.Pixel(legend, r.Width() / 2, r.Height() / 2), legends[i]) << 400 + i;
    }
    driver_.Click(driver_.FindById(dlg, 551));
  });
}

TEST_F(PlanningTest, DayTypesFromHOnTakeANewNameTheFixedOnesDoNot) {
  MakeMenu('2');
  CREAPLANNWIN();
  WithEditor('A', [&](gui::Hwnd dlg) {
    const gui::Hwnd list = driver_.FindById(dlg, 107);
    const std::size_t windows = driver_.opened().size();
    driver_.AdvanceClock(1000);
    // Row 3 is type C, hit in its second column past the swatch. A fixed type opens no window, so
    // the count is unchanged.
    driver_.DoubleClickAt(list, ListRow(list, 3, 2));  // "C", Laborales
    EXPECT_EQ(driver_.opened().size(), windows);
    driver_.AdvanceClock(1000);
    bool edited = false;
    // The hook runs when the next window opens. It goes to the start of the field, types the new
    // name and confirms.
    driver_.WhenWindowOpens([&](gui::Hwnd) {
      edited = true;
      driver_.PressKey(gui::VK_HOME);
      driver_.Type(gui::GetFocus(), "Vacaciones");
      driver_.PressKey(gui::VK_RETURN);
    });
    // Row 6 is type H, the first type that takes a name.
    driver_.DoubleClickAt(list, ListRow(list, 6, 2));  // "H"
    EXPECT_TRUE(edited);
    KeepPng(dlg, "planning_daytypes.png");
    driver_.Click(driver_.FindById(dlg, 551));
  });
  db::WorkArea& types = Open("C:\\DATA\\ConcPlan.dbf", "CHECK");
  types.SetOrder(types.OrderByTag("PlanWCon"));
  ASSERT_TRUE(types.Seek(Value::Text("H"), false));
  // Names are stored in 20 characters: 10 for Vacaciones plus 10 blanks. The colour stays 0.
  EXPECT_EQ(types.GetField(types.FieldIndex("cConcep")).AsText(), "Vacaciones" + std::string(10, ' '));
  EXPECT_EQ(types.GetField(types.FieldIndex("nColor")).num(), 0);
  ASSERT_TRUE(types.Seek(Value::Text("C"), false));
  // The double click on C wrote nothing.
  EXPECT_EQ(TrimBlanks(types.GetField(types.FieldIndex("cConcep")).AsText()), "Laborales");
  db::Areas().CloseCurrent();
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PlanningTest, ANameRefusedItsLockIsNotStored) {
  MakeMenu('2');
  CREAPLANNWIN();
  // The current area before Open, selected again so that the editor works on its own area.
  const int selected = db::Areas().current();
  db::WorkArea& other = Open("C:\\DATA\\ConcPlan.dbf", "OTHER");
  // Record 7 in record order is type I, the row the list shows seventh.
  other.GoTo(7);  // "I"
  ASSERT_TRUE(other.RLock());
  db::Areas().Select(selected);
  WithEditor('A', [&](gui::Hwnd dlg) {
    const gui::Hwnd list = driver_.FindById(dlg, 107);
    driver_.AdvanceClock(1000);
    driver_.WhenWindowOpens([&](gui::Hwnd) {
      driver_.PressKey(gui::VK_HOME);
      driver_.Type(gui::GetFocus(), "Turno de noche");
      driver_.PressKey(gui::VK_RETURN);
    });
    // Double-clicking row 7 asks to rename type I, whose record the other alias holds.
    driver_.DoubleClickAt(list, ListRow(list, 7, 2));
    driver_.Click(driver_.FindById(dlg, 551));
  });
  // The lock's message is the only box, and the typed name is dropped.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], std::string("El registro que se intenta procesar está bloqueado"_w));
  // Unlocked and closed before reading, so the check sees what is stored.
  other.Unlock();
  db::Areas().Select(other.number());
  db::Areas().CloseCurrent();
  db::WorkArea& types = Open("C:\\DATA\\ConcPlan.dbf", "CHECK");
  types.GoTo(7);
  // I's name is still 20 blanks.
  EXPECT_EQ(types.GetField(types.FieldIndex("cConcep")).AsText(), std::string(20, ' '));
  db::Areas().CloseCurrent();
  EXPECT_TRUE(fatal_.empty()) << "no write was tried without the lock";
}

// ---- delete and find

TEST_F(PlanningTest, DeleteUnderTheLockAfterTheConfirmation) {
  MakeMenu('2');
  CREAPLANNWIN();
  AddPlanningAsAnotherUser("Borrar", 2012);
  AddPlanningAsAnotherUser("Guardar", 2012);
  // Each window that opens is noted; the confirmation is closed, or accepted once `confirm`.
  std::vector<std::string> asked;
  bool confirm = false;
  const auto answer = [&](gui::Hwnd dlg) {
    asked.push_back(driver_.Text(dlg));
    // 552 accepts and 553 closes. A window without the chosen button is only noted.
    if (const gui::Hwnd button = driver_.FindById(dlg, confirm ? 552 : 553)) driver_.Click(button);
  };
  // Held elsewhere: the lock's message, nothing deleted.
  {
    const int selected = db::Areas().current();
    db::WorkArea& other = Open("C:\\DATA\\PlannWin.dbf", "OTHER");
    other.GoTo(1);
    ASSERT_TRUE(other.RLock());
    db::Areas().Select(selected);
    PLANNWIN();
    driver_.Pump();
    gui::SetFocus(driver_.FindByClass(PlanningWindow(), "TWBrowse"));
    // Two hooks: the lock's message, and the confirmation should it (wrongly) come.
    for (int i = 0; i < 2; ++i) driver_.WhenWindowOpens(answer);
    // E on the browse asks to delete the current row, record 1, which the other alias holds.
    driver_.PressKey('E');
    for (const std::string& caption : asked)
      EXPECT_NE(caption, "Eliminar registro") << "the deletion asked without the lock";
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], std::string("El registro que se intenta procesar está bloqueado"_w));
    db::Areas().Select(other.number());
    db::Areas().CloseCurrent();
    db::Areas().Select(selected);
  }
  // Record 1, Borrar, still carries no deletion mark.
  EXPECT_FALSE(Plannings()[0].deleted);
  EXPECT_TRUE(fatal_.empty()) << "no deletion was tried without the lock";
  confirm = true;  // the second hook, still waiting, answers the confirmation
  // The lock is gone now, so the deletion asks for confirmation and the waiting hook accepts it.
  driver_.PressKey('E');
  const std::vector<StoredPlanning> rows = Plannings();
  ASSERT_EQ(rows.size(), 2u);
  // Only Borrar, record 1, is marked, and Guardar stays.
  EXPECT_TRUE(rows[0].deleted);
  EXPECT_FALSE(rows[1].deleted);
  db::WorkArea& other = Open("C:\\DATA\\PlannWin.dbf", "OTHER");
  other.GoTo(1);
  EXPECT_TRUE(other.RLock());  // unlocked after the deletion
  db::Areas().CloseCurrent();
}

TEST_F(PlanningTest, FindByTitleOrYear) {
  MakeMenu('2');
  CREAPLANNWIN();
  AddPlanningAsAnotherUser("Madrid", 2011);
  AddPlanningAsAnotherUser("Teruel", 2013);
  AddPlanningAsAnotherUser("Burgos", 2012);
  PLANNWIN();
  driver_.Pump();
  const gui::Hwnd browse = driver_.FindByClass(PlanningWindow(), "TWBrowse");
  db::WorkArea* area = db::Areas().At(db::Areas().AreaOf("PlannWin1"));
  ASSERT_NE(area, nullptr);
  struct Case {
    const char* name;
    bool by_year;
    const char* text;
    uint32_t recno;  // 0: not found
  };
  // Stored in the order Madrid, Teruel, Burgos, so the record numbers are 1, 2 and 3, and title
  // order puts Burgos first.
  const Case cases[] = {{"title in lower case", false, "teruel", 2},
                        {"year", true, "2012", 3},
                        {"missing title", false, "Soria", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    area->SetOrder(area->OrderByTag("PlanWTit"));
    area->GoTop();  // Burgos
    const std::size_t boxes = Boxes().size();
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      // 102 switches the search to the year. The text field 104 then starts as 4 blanks, against
      // 35 for a title.
      if (c.by_year) driver_.Click(driver_.FindById(dlg, 102));
      EXPECT_EQ(driver_.Text(driver_.FindById(dlg, 104)), std::string(c.by_year ? 4 : 35, ' '));
      TypeInto(dlg, 104, c.text);
      driver_.Click(driver_.FindById(dlg, 550));
      // On a miss the hook also clicks 551 on the same dialog after the search.
      if (c.recno == 0) driver_.Click(driver_.FindById(dlg, 551));
    });
    gui::SetFocus(browse);
    driver_.PressKey('L');
    if (c.recno == 0) {
      ASSERT_EQ(Boxes().size(), boxes + 1);
      EXPECT_EQ(Boxes().back(), "Registro no localizado");
      EXPECT_EQ(area->RecNo(), 3u);  // back on Burgos, in title order
      EXPECT_EQ(area->CurrentOrder(), area->OrderByTag("PlanWTit"));
    } else {
      EXPECT_EQ(Boxes().size(), boxes);
      // A hit moves to the found record. Teruel is record 2 though typed in lower case, and 2012
      // finds Burgos at record 3.
      EXPECT_EQ(area->RecNo(), c.recno);
    }
  }
}

// ---- the picture's two native calls, by name

TEST_F(PlanningTest, CreaCompBmpAndCopiaBitsByName) {
  // Two memory device contexts, registered so they can be passed as numbers to the functions
  // called by name.
  const gui::Hgdi source = gui::RegisterDc(gui::Dc::CreateCompatible());
  const gui::Hgdi target = gui::RegisterDc(gui::Dc::CreateCompatible());
  // The arguments are the context to match, width 12 and height 8. The result is the new bitmap's
  // handle as a number.
  const Value made = CallRegisteredOrNil("CREACOMPBMP", {Value::Int(source), Value::Int(12), Value::Int(8)});
  const gui::BitmapPtr picture = gui::BitmapFrom(static_cast<gui::Hgdi>(made.AsNumber(0)));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width(), 12);
  EXPECT_EQ(picture->height(), 8);
  // Selected into the source so that the fill below paints the new bitmap.
  gui::SelectObject(source, static_cast<gui::Hgdi>(made.AsNumber(0)));
  gui::FillRect(*gui::DcFrom(source), {0, 0, 12, 8}, *gui::CreateSolidBrush(128));
  // A 20 × 20 white target to copy onto.
  const gui::BitmapPtr screen = gui::CreateBitmap(20, 20);
  gui::DcFrom(target)->SelectObject(screen);
  gui::FillRect(*gui::DcFrom(target), {0, 0, 20, 20}, *gui::CreateSolidBrush(gui::kWhite));
  // Copies a 4 × 3 block from source (0, 0) to target (5, 6), and the call returns nil.
  EXPECT_TRUE(CallRegisteredOrNil("COPIABITS", {Value::Int(target), Value::Int(5), Value::Int(6),
                                                Value::Int(4), Value::Int(3), Value::Int(source),
                                                Value::Int(0), Value::Int(0),
                                                Value::Int(gui::kSrcCopy)})
                  .IsNil());
  // The block covers x 5 to 8 and y 6 to 8. (5, 6) and (8, 8) are its corners, while (9, 6) and
  // (5, 9) lie just outside.
  EXPECT_EQ(gui::GetPixel(*gui::DcFrom(target), 5, 6), gui::ColorRef{128});
  EXPECT_EQ(gui::GetPixel(*gui::DcFrom(target), 8, 8), gui::ColorRef{128});
  EXPECT_EQ(gui::GetPixel(*gui::DcFrom(target), 9, 6), gui::kWhite);
  EXPECT_EQ(gui::GetPixel(*gui::DcFrom(target), 5, 9), gui::kWhite);
  // Both contexts and the bitmap are released at the end.
  gui::DeleteDc(source);
  gui::DeleteDc(target);
  gui::DeleteObject(static_cast<gui::Hgdi>(made.AsNumber(0)));
}

}  // namespace
}  // namespace xb::framework::testing
