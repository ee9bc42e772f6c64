// The date picker QZ_MSGDATE: a small modal calendar from which the user picks a date with the
// mouse (a long date text, a weekday header, six weeks of day buttons, a menu bar for today,
// previous or next month or year, and adding or subtracting days), and MSGGET, the one-value
// input box it asks the number of days with. Month and day names are Spanish.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/program.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TDialog;
class TMenu;
class TGet;

// Day text colours.
inline constexpr int kDayToday = 255;          // red
inline constexpr int kDaySelected = 16711680;  // blue
inline constexpr int kDayOfMonth = 0;          // black
inline constexpr int kDayOtherMonth = 8421504; // grey

// DDATETOSTRING(dDate): "Martes, 15 Marzo 2011" (the day right-aligned in two characters:
// "Martes,  1 Marzo 2011"). Windows-1252. "" for the empty date.
std::string DDATETOSTRING(Date date);

// The first day the grid shows for a month: its first day, moved back to a Monday.
Date CalendarGridStart(Date any_day_of_month);
// The colour rule of a day button.
int CalendarDayColour(Date day, Date today, Date selected, int shown_month);
// The date a move gives. Modes: 1 previous month, 2 next month, 3 previous year, 4 next year,
// 5 add `days`, 6 subtract `days`; a day the new month lacks becomes its last day (31 January
// plus a month is 28 or 29 February).
Date CalendarMove(Date base, int mode, int days = 0);

// The picker while it is open.
class DatePicker;

// QZ_MSGDATE([dDate = today], [cTitle = "Seleccione una fecha"], [oGet]): the chosen date when
// the picker ends with result 1, else the date exactly as passed (nil when none). With an entry
// field its value becomes the chosen date, or on cancel the selected date, and it is repainted.
Value QZ_MSGDATE(const Value& date = {}, const Value& title = {}, TGet* get = nullptr);

// MOVECALENDAR(oDlg, nMode, bSetDate): moves the open picker from the pressed day (today when
// none is pressed): modes as CalendarMove, 5 and 6 asking the number of days with MSGGET("Días",
// "Sumar :" / "Restar :"). Redraws the long date and the day buttons; passes the new date to
// `set_date`.
void MOVECALENDAR(DatePicker& picker, int mode, const std::function<void(Date)>& set_date);

// BUILDMENU(oDlg, bSetDate): the picker's menu bar ("&Hoy", "An&t.", "&Sig.", "+/-",
// "&Aceptar").
std::shared_ptr<TMenu> BUILDMENU(DatePicker& picker, const std::function<void(Date)>& set_date);

// MSGGET(cTitle, [cPrompt = ""], @uValue): a small box with the prompt, an entry field on a copy
// of *value and the button "&A". True when accepted (*value then holds what was typed).
bool MSGGET(std::string_view title, std::string_view prompt, Value* value);

// What a test sees of an open picker (the dialog, the day buttons in creation order).
struct DatePickerView {
  TDialog* dialog = nullptr;
  std::string long_date;
  std::vector<std::string> weekdays;
  struct Day {
    Date date;
    std::string caption;
    int colour = 0;
    bool pressed = false;
    std::string tooltip;
    int hwnd = 0;
  };
  std::vector<Day> days;
};
// Runs `hook` once the next picker is open (tests), with the picker and a reader of its state.
using DatePickerHook = std::function<void(DatePicker& picker, DatePickerView view)>;
void OnNextDatePicker(DatePickerHook hook);
DatePickerView ViewOf(DatePicker& picker);
// Clicks day button n (0-based) of an open picker, as the mouse does.
void ClickDay(DatePicker& picker, int n);

// Registers QZ_MSGDATE, DDATETOSTRING, MSGGET, and MOVECALENDAR and BUILDMENU on an open
// picker's dialog.
void RegisterDatePickerFunctions(FunctionTable& table);

// The module "look dialogs" (needs "look" and "window layer"): the functions above.
Module LookDialogsModule();

}  // namespace xb::ui
