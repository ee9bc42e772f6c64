// Test data for the script editor's entry fields: series of numbers, texts and dates, random or
// regular, generated from the user's choices in the dialogs "nserie", "cserie" and "dserie"
// (GENSERIES), a list of values edited as text in the dialog "D8" (EDITSTR), and a text shown in
// the desktop's text viewer (EDIT).
//
// A series asked without repeats stops when no new value comes any more: a range that holds
// fewer distinct values than were asked gives those it holds, and the user is told how many.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/os/status.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}
namespace xb::ui {
class TListBox;
class TWindow;
}  // namespace xb::ui

namespace xb::tools {

struct NumberSeriesRequest {
  int count = 1;
  double from = 0, to = 0;
  int decimals = 0;
  double step = 1;  // in units of the last decimal place
  bool random = false, sorted = false, descending = false, no_repeats = false;
};

struct TextSeriesRequest {
  int count = 1;
  int length = 10;
  bool sorted = false, descending = false;
  bool upper = false, lower = false, digits = false, symbols = false;
  bool enye = false, cedilla = false, blanks = false, accent = false;
  bool no_repeats = false;
};

struct DateSeriesRequest {
  int count = 1;
  Date from, to;
  bool sorted = false, descending = false, no_repeats = false;
  bool two_digit_years = false;  // "dd-mm-yy"; else the date format in force
};

struct Series {
  std::vector<std::string> values;
  // Asked without repeats, fewer distinct values came than were asked for.
  bool short_of_distinct = false;
  // How many distinct values the range holds when that is known (numbers and dates), else 0.
  double range_size = 0;
};

// The series, each value as its text: numbers without blanks with the chosen decimals, texts
// without trailing blanks, dates in the chosen format.
Series NumberSeries(const NumberSeriesRequest& request);
Series TextSeries(const TextSeriesRequest& request);
Series DateSeries(const DateSeriesRequest& request);
// The values one a line, each ended by a carriage return and a line feed.
std::string SeriesText(const std::vector<std::string>& values);

// GENSERIES (cType, nMaxLen): the dialog of the type ("N", "C", else dates) and, once accepted,
// the series as text; "" when cancelled. A series that came short of distinct values says so in
// a message box ("Aviso") before it is answered.
std::string GENSERIES(std::string_view type, int max_len);

// EDITSTR (oList, cType, nWidth): the list's values as text in the dialog "D8"; accepted, the
// list holds the text's non-empty lines (lines longer than `width` wrap, each cut to it) and
// those are answered; cancelled, the list's values as they were.
std::vector<std::string> EDITSTR(ui::TListBox& list, std::string_view type, int width);

// EDIT (cText): writes the text to a new file "tmp<n>.tmp" in a folder of the program's own and
// shows it in the desktop's text viewer. The files are erased by EraseEditFiles (the script
// editor's window calls it when it closes) and when the program ends.
os::Status EDIT(std::string_view text);
void EraseEditFiles();

// Registers GENSERIES and EDIT by name.
void RegisterSeriesFunctions(FunctionTable& table);

}  // namespace xb::tools
