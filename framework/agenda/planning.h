// The planning calendar: named yearly plannings, each giving every day of its year a day type
// ("A" national holiday, "B" local holiday, "C" working day, "D" Saturday, "E" Sunday, or one of
// the colours "H" to "R" the user may name).
//
// Tables, both in CPATHSTART():
//   PlannWin.dbf  cTitulo C 35 (unique, compared upper-cased), cAnio C 4, Mes1 ... Mes12 C 31
//                 (character d is day d's key; blank: no type, and past the month's last day).
//                 Tags "PlanWTit" on Upper( cTitulo ) and "PlanWAni" on cAnio.
//   ConcPlan.dbf  cConcep C 20, nColor N 12, cClave C 1; tag "PlanWCon" on cClave. A new table
//                 gets the sixteen default day types (DefaultDayTypes()).
// Every tag covers the records that are not deleted.
//
// PLANNWIN opens the window " Planning" (the list of plannings with its button bar); the editor
// (planning_editor.h) shows one year as 12 month rows by 31 day columns.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/gui/color.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

inline constexpr int kPlanningMonths = 12;
inline constexpr int kPlanningDays = 31;
inline constexpr int kPlanningHelpId = 999000008;

// One planning as the editor holds it: title (35), year (4), the twelve month strings (31 each).
struct PlanningRecord {
  std::string title;
  std::string year;
  std::array<std::string, kPlanningMonths> months;
};

// ---- the calendar

// Whether day/month/year is a date (year 1 to 9999, the Gregorian calendar: 2012 and 2000 have
// a 29 February, 2100 has not).
bool PlanningDayValid(int year, int month, int day);
// The weekday letter of a valid date, Monday first: "LMXJVSD".
char PlanningWeekdayLetter(int year, int month, int day);
// CREACAL: the twelve month strings of a new year: "C" on every valid date, "D" on Saturdays,
// "E" on Sundays, blanks after the month's last day.
std::array<std::string, kPlanningMonths> CREACAL(int year);

// ---- the tables

std::vector<db::FieldSpec> PlannWinStructure();
std::vector<db::FieldSpec> ConcPlanStructure();

struct DayType {
  char key;
  std::string_view name;  // UTF-8
  gui::ColorRef colour;
};
// The rows a new ConcPlan receives, in key order.
const std::vector<DayType>& DefaultDayTypes();
// Day types whose key is before "H" keep their names.
inline bool DayTypeRenamable(char key) { return key >= 'H'; }

// The sixteen colours a day type may have, each with the resource name of its swatch bitmap.
struct PlanningSwatch {
  std::string_view resource;
  gui::ColorRef colour;
};
const std::array<PlanningSwatch, 16>& PlanningSwatches();
// The swatch resource of a colour; "" for a colour that is none of the sixteen.
std::string_view SwatchOf(gui::ColorRef colour);

// The Windows paths of the two tables: CPATHSTART() + "PlannWin.dbf" / "ConcPlan.dbf".
std::string PlannWinFile();
std::string ConcPlanFile();

// CREAPLANNWIN(): a missing PlannWin.dbf is created (an old index of it erased first) with its
// two tags; a missing ConcPlan.dbf is created with its tag and the default rows; then every table
// whose index file is missing is opened exclusive and given its tags. A table that cannot be
// created or opened exclusive keeps its state, after the opener's message. Nothing is half made:
// a new table's rows and tags are written while it is held exclusive.
void CREAPLANNWIN();

// PLANNWIN(): the menu check for "PlannWin" (when the window is open, the check closes it and
// nothing else happens); CREAPLANNWIN when a table or index file is missing; a view of PlannWin
// (tags "PlanWTit", "PlanWAni") and ConcPlan (tag "PlanWCon"); the menu item checked; the window
// opened. True.
bool PLANNWIN();

// Registers PLANNWIN, CREAPLANNWIN, CREACOMPBMP and COPIABITS.
void RegisterPlanningFunctions(FunctionTable& table);

}  // namespace xb::framework
