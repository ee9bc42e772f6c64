// TQZBrowse: the editing browse, the data-entry grid of the framework's screens. A column browse
// (cbrowse.h; made with TCBrowse's New or ReDefine, no members of its own) whose cells the user
// edits in place: Enter (in cell mode) or a double click opens an editor exactly over the cell
// (cell_editors.h: a TGet2, with the "Lupa" picture when the column has a look-up block, a
// "Si" / "No" choice for logical cells with lLogicDrop, the memo editor for memos); lEditLine
// opens one control per column over the whole row.
//
// Its columns (TCColumn) add bWhen (the cell is edited only while it says yes), bPicture (the
// picture, evaluated in the browse's work area, in place of cPicture), bPostGet (told the editor
// once built) and bChange (the look-up block). Values are read and stored with the browse's work
// area selected.
//
// Writing a cell of a work area:
//  1. the record is locked before the editor opens; a lock refused shows MSGSTOP "Registro en
//     uso" titled "Reintente", and no editor opens;
//  2. the value is read under the lock, so the editor starts from the record as stored now;
//  3. an accepted value is stored through the column's data block and committed, unless it is
//     of another type than the cell's or a number too wide for it (MSGSTOP titled "Valor no
//     aceptado": the field keeps its value);
//  4. the lock is released in every case, then the post-edit block runs.
// After an accepted edit the current cell moves in the column's direction (nEditMove 1 right,
// 2 down, 3 left, 4 up): by Enter whether or not the value could be stored; by a double click
// only after a store in a work area, never for an array (where the post-edit block is not run
// either).
#pragma once

#include <memory>

#include "ui/browse/cbrowse.h"

namespace xb::ui {

class TQZBrowse : public TCBrowse {
 public:
  const ClassInfo& Class() const override;
  static const ClassInfo& EditingBrowseClass();

  // Cell mode: never into the frozen columns (nothing happens when the cell to the left is the
  // last frozen one); bChange is told the browse after the move. Otherwise as TCBrowse.
  void GoLeft() override;
  void GoRight() override;
  // The cell editor (see the top of this file). lEditCol(column, @value, picture, valid, text
  // colour, back colour, message, error text): false at once on an empty browse; the colours
  // default to nEClrFore / nEClrBack. True when the edit was accepted; `value` changes only then.
  bool lEditCol(int column, Value* value, const Value& picture = {}, const Value& valid = {},
                const Value& text = {}, const Value& pane = {}, const Value& message = {},
                const Value& error = {}) override;
  // Enter in cell mode on a cell that may be edited now (lEdit, bWhen, no bLDblClick) edits it;
  // any other Enter does nothing; other keys are TCBrowse's.
  bool KeyDown(int key, gui::LParam flags) override;
  // bKeyChar is told every character but Enter first; then TCBrowse's (the incremental seek).
  bool KeyChar(int key, gui::LParam flags) override;
  // On the current row: edits the cell under x when it may be edited now and there is no
  // bLDblClick, else evaluates bLDblClick with (y, x, flags); on the header: TCBrowse's.
  bool LDblClick(int row, int col, gui::WParam keys) override;
  // A click that moves to another row or cell repaints the current row first and tells bChange
  // the browse afterwards, also when only the cell changed.
  bool LButtonDown(int row, int col, gui::WParam keys) override;
  // As TCBrowse's, without the row-advance block.
  void DrawLine(int row = 0) override;
  // lEditLine(columns, bMakeGets, bMakeGetsAlt, -, -, bValid): the row editor over the current
  // row, one control per entry of `columns` (cell_editors.h RunRowEditor). True when accepted.
  bool lEditLine(const Value& columns, const Value& make, const Value& make_alt,
                 const Value& valid);

  static bool lRegistered;

 protected:
  Value CellValue(TCColumn& column) override;
  std::string CellText(TCColumn& column, const Value& value) override;
  // The current row's cell at the position of the last frozen column shows white text.
  void CellPainted(int position, bool selected, CellPaint* cell) override;

 private:
  // Whether column `column` may be edited now: lEdit and its bWhen saying yes.
  bool CanEdit(int column);
  // Edits the current row's cell of `column`; by_key: Enter's rules of moving, else a double
  // click's.
  void EditCurrentCell(int column, bool by_key);
  // `block` evaluated with `args` while the browse's work area is selected.
  Value InArea(const Value& block, std::vector<Value> args = {});
  // The picture of a column: bPicture evaluated in the work area, else cPicture.
  Value PictureOf(TCColumn& column);
  void MoveAfterEdit(int direction);
};

// Registers TQZBROWSE (an object to send TCBrowse's New / ReDefine to).
void RegisterEditingBrowseFunctions(FunctionTable& table);

}  // namespace xb::ui
