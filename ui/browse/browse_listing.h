// The browse listing: what a browse shows printed as a columnar report, one column per browse
// column and one line per row of its source from the first to the last, shown in the report
// preview. The report class (TDTREPORT) lives above the browses and is made by name; a program
// without it gets a runtime error naming it.
//
// What the report is given: the title (default: the owner window's title), the heading
// "Fecha: <today>, Hora: <hh:mm:ss>", the page footer "Talvane QZ - Página" and the page number
// in ten characters, no fonts or pens, no summary, the screen as its device, the name
// "Impresión". A column is as many characters wide as its width in pixels holds the letter "B"
// in the browse font. A machine without a printer gets no report, not even a preview: the user
// is told "No hay impresora instalada." and the browse stays as it was.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/xbase/value.h"

namespace xb::ui {

class TWBrowse;

// One column of a listing.
struct ListingColumn {
  Value heading;  // a text; an empty one prints as a single blank
  int width = 80;  // pixels, as the browse shows the column
  // The column's value on line `line` (0 = the first) while it is being printed.
  std::function<Value(int line)> value;
  bool blank = false;  // prints blank: an image reference or a tree's picture handle
};

// Prints `columns` over the browse's source through the report preview: the source goes to its
// top (bGoTop), each line after the first moves it one row (Skip(1)); an array source prints as
// many lines as it has elements, any other while a skip moves one row (nothing when the browse
// counts no rows). Afterwards the source is back on the record, element or node it was on and
// the browse is repainted. `title` nil: the owner window's title.
void PrintBrowseListing(TWBrowse& browse, const Value& title, std::vector<ListingColumn> columns);

// The columns of a browse's own rows (bLine): headings from aHeaders (a blank where there are
// fewer), widths from aColSizes, to which widths of 80 pixels are added (and kept) until there
// is one per value; a column whose value on the current row is an array, or a number in tree
// mode, prints blank. The row's values are computed once per printed line.
std::vector<ListingColumn> BrowseListingColumns(TWBrowse& browse);

}  // namespace xb::ui
