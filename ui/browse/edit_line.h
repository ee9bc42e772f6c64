// LEDITLINE: a one-row editor over a browse's current row; SETRSIZES: its layout.
#pragma once

#include <vector>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TControl;
class TDialog;
class TWBrowse;

// What SETRSIZES lays out: the editor's dialog, its header labels and fields (one per column,
// null for a column without one), its accept button, the columns' widths, the row height, the
// place of the row (screen), the editor's width, whether the dialog has a caption, whether it
// sits above the row, the header font's height.
struct EditLineLayout {
  TDialog* dialog = nullptr;
  std::vector<TControl*> headers, fields;
  TControl* button = nullptr;
  std::vector<int> widths;
  int row_height = 0, top = 0, left = 0, width = 0, header_height = 0;
  bool titled = false, above = false;
};

// SETRSIZES: the fields at (offset, x) with the column's width and the row height + 8, offset 1
// or the header height + 5; the headers at (1, x); x the sum of the earlier widths + 2 each; the
// button at (offset, width + 13), 20 wide; the dialog at (top - 4, left), width + 43 wide and
// row height + 19 + offset high (plus the caption less 1 when titled), moved above the row by
// its height - 4 when `above`.
void SETRSIZES(const EditLineLayout& layout);
// By name: SETRSIZES(oDlg, aGets, aSays, oBtn, aWidths, nRowHeight, nTop, nLeft, lTitled, lAbove,
// nHeaderHeight), the editor's width the sum of aWidths, no headers for an empty aSays.

// LEDITLINE(oBrw, aValues, bMakeGets, bMakeGetsAlt, cTitle, bWhen, bValid, aHeaders, nTop,
// lAbove): bWhen false answers false showing nothing; otherwise the editor (bMakeGets, else
// bMakeGetsAlt, is called with the dialog, an array of LEN(aValues) empty slots to fill with one
// field each, and the field font); true only when its accept button closed it with every field
// valid (LCHKVALID).
bool LEDITLINE(TWBrowse& browse, const Value& values, const Value& make_gets,
               const Value& make_gets_alt, const Value& title, const Value& when,
               const Value& valid, const Value& headers, const Value& top, const Value& above);

void RegisterEditLineFunctions(FunctionTable& table);

}  // namespace xb::ui
