// TCColumn: one column of a column browse (cbrowse.h): its heading, data block, picture,
// alignment, width, colours, edit flags, order tag and footing.
#pragma once

#include <memory>
#include <string>

#include "platform/xbase/object.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TCColumn : public Object {
 public:
  // New(cHeading, bData, cPicture, bClrFore, bClrBack, cAlign, nWidth, lBitMap, lEdit, cMsg,
  //     bValid, cError, lNoLite, cOrder, cFooting, nEditMove): cAlign is "LEFT", "CENTER" or
  //     "RIGHT" (or the alignment's number: 0 left, 1 centred, 2 right); a missing alignment is
  //     right for a column whose data is a number, else left; nWidth in pixels (default: the
  //     width of the longer of the heading and the data shown, in the default font).
  static std::shared_ptr<TCColumn> New(Args args, std::shared_ptr<TCColumn> into = nullptr);
  const ClassInfo& Class() const override;
  static const ClassInfo& ColumnClass();

  // The cell's value: bData evaluated (nil when there is no block).
  Value Data() const;
  // The cell's text: the value through cPicture when there is one, else as text.
  std::string Text(const Value& value) const;

  Value cHeading;          // heading (any value, shown as text)
  Value bData;             // get/set block: evaluated without argument it reads, with one it writes
  Value cData;             // the data block's source text, when known
  Value cPicture;
  Value bClrFore, bClrBack;  // colours: a number, or a block evaluated with (row, column)
  int nAlign = 0;          // 0 left, 1 centred, 2 right
  int nWidth = 0;          // pixels
  bool lBitMap = false;    // the cells hold images (cell_paint.h)
  bool lEdit = false;
  bool lNoLite = false;    // the current row leaves this cell in its own colours
  Value cMsg, bValid, cError;
  Value cOrder;            // the order tag that sorts by this column
  Value cFooting;          // the footer's text (a text, or a block answering it)
  Value bPrevEdit, bPostEdit;
  int nEditMove = 0;       // after an edit: 1 right, 2 down, 3 left, 4 up
  bool lFixLite = false;
  Value Cargo;
  Value OnEdit;
  // The editing browse's (qzbrowse.h): bWhen says whether a cell may be edited now; bPicture
  // gives the picture in place of cPicture; bPostGet is told the editor once it is built;
  // bChange, the look-up block, shows the "Lupa" picture beside the editor.
  Value bWhen, bPicture, bPostGet, bChange;
};

void RegisterColumnFunctions(FunctionTable& table);

}  // namespace xb::ui
