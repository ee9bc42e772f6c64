// TQZBrowse: its class by name, its cells read in the work area, its moves and keys.
#include "ui/browse/qzbrowse.h"

#include "platform/db/workarea.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "ui/browse/cell_paint.h"

namespace xb::ui {
namespace qzbrowse {

// The cast assumes `self` is a TQZBrowse; it is used only by methods of the TQZBROWSE class.
TQZBrowse& B(Object& self) { return static_cast<TQZBrowse&>(self); }

// The text a frozen column's current cell shows in.
constexpr gui::ColorRef kWhite = 16777215;

}  // namespace qzbrowse

bool TQZBrowse::lRegistered = false;

Value TQZBrowse::InArea(const Value& block, std::vector<Value> args) {
  if (!block.IsBlock()) return Value();
  db::WorkArea* area = Area();
  // With no work area the block runs in whichever area is current. A non-block answers nil.
  if (area == nullptr) return EvalValue(block, std::move(args));
  db::ScopedCurrent here(area->number());
  return EvalValue(block, std::move(args));
}

Value TQZBrowse::PictureOf(TCColumn& column) {
  return column.bPicture.IsBlock() ? InArea(column.bPicture) : column.cPicture;
}

Value TQZBrowse::CellValue(TCColumn& column) { return InArea(column.bData); }

std::string TQZBrowse::CellText(TCColumn& column, const Value& value) {
  const Value picture = PictureOf(column);
  // A picture that is not text, or is empty, falls back to CVALTOCHAR.
  if (picture.IsText() && !picture.text().empty()) return Transform(value, picture.text());
  return CVALTOCHAR(value);
}

void TQZBrowse::CellPainted(int position, bool selected, CellPaint* cell) {
  // This applies to the selected row only; with nFreeze 2 it is the cell at position 2.
  if (selected && position == nFreeze) cell->text = qzbrowse::kWhite;
}

void TQZBrowse::DrawLine(int row) {
  // The editing browse advances no row colours while it paints.
  const Value advance = bSkipColor;
  // The block is cleared only for the base paint and is put back afterwards, so other users of
  // bSkipColor still find it.
  bSkipColor = Value();
  TCBrowse::DrawLine(row);
  bSkipColor = advance;
}

bool TQZBrowse::CanEdit(int column) {
  TCColumn* c = Column(column);
  if (c == nullptr || !c->lEdit) return false;
  // No bWhen means editable. A result that is not logical counts as no.
  return !c->bWhen.IsBlock() || InArea(c->bWhen).AsLogical(false);
}

void TQZBrowse::GoLeft() {
  // With nFreeze 1 and nCell 2, the cell to the left is frozen, so nothing moves and bChange is
  // not told.
  if (lCellBrw && nCell - 1 <= nFreeze) return;
  TCBrowse::GoLeft();
  // bChange is told even when the base move changed nothing.
  if (lCellBrw) EvalIf(bChange, {Value::FromObject(shared_from_this())});
}

void TQZBrowse::GoRight() {
  TCBrowse::GoRight();
  if (lCellBrw) EvalIf(bChange, {Value::FromObject(shared_from_this())});
}

bool TQZBrowse::KeyDown(int key, gui::LParam flags) {
  if (key != gui::VK_RETURN) return TCBrowse::KeyDown(key, flags);
  // Enter edits only in cell mode, while not dragging, with no double-click block, on a non-empty
  // browse, and on a cell that CanEdit allows.
  if (lCellBrw && !lDrag && !bLDblClick.IsBlock() && LogicLen() > 0 && CanEdit(nCell)) {
    EditCurrentCell(nCell, /*by_key=*/true);
  }
  // Every Enter counts as handled, also when nothing was edited.
  return true;
}

bool TQZBrowse::KeyChar(int key, gui::LParam flags) {
  const Value told = bKeyChar;
  if (told.IsBlock() && key != gui::VK_RETURN) {
    EvalValue(told, {Value::Int(key), Value::Int(static_cast<int>(flags))});
  }
  // The block is told once: the kit's character handling below would tell it again.
  bKeyChar = Value();
  const bool handled = TCBrowse::KeyChar(key, flags);
  // The block is put back for the next character.
  bKeyChar = told;
  return handled;
}

bool TQZBrowse::LDblClick(int row, int col, gui::WParam keys) {
  // nHLine is cleared on every double click.
  nHLine = 0;
  const int line = RowAt(row);
  // The header row, a row other than the current one, or an empty browse are handled by the base
  // class.
  if (line == 0 || line != nRowPos || LogicLen() < 1) return TCBrowse::LDblClick(row, col, keys);
  const int column = nAtCol(col);
  if (!bLDblClick.IsBlock() && CanEdit(column)) {
    EditCurrentCell(column, /*by_key=*/false);
    return true;
  }
  // This is reached also when the cell may not be edited. bLDblClick, when set, gets the click's
  // row, column and key flags.
  EvalIf(bLDblClick, {Value::Int(row), Value::Int(col), Value::Int(static_cast<int>(keys))});
  return true;
}

bool TQZBrowse::LButtonDown(int row, int col, gui::WParam keys) {
  const int line = RowAt(row);
  const bool on_data = !lDrag && line >= 1 && line <= nRowCount() && LogicLen() > 0;
  // In cell mode the clicked column, at least 1, becomes the target; otherwise the current cell
  // stays.
  const int cell = on_data && lCellBrw ? std::max(1, nAtCol(col)) : nCell;
  const bool moves = on_data && (line != nRowPos || cell != nCell);
  if (!moves) return TCBrowse::LButtonDown(row, col, keys);
  // The row left behind is painted in its own colours before the move.
  DrawLine();
  const Value change = bChange;
  // bChange is blanked while the base class handles the click, so it is told only once, after the
  // move, with the browse.
  bChange = Value();
  const bool handled = TCBrowse::LButtonDown(row, col, keys);
  bChange = change;
  EvalIf(bChange, {Value::FromObject(shared_from_this())});
  return handled;
}

const ClassInfo& TQZBrowse::EditingBrowseClass() {
  // lEditCol and the event methods by name reach the overrides through the column browse's.
  static const ClassInfo info =
      ClassInfo("TQZBROWSE", &TCBrowse::ColumnBrowseClass())
          .Method("lEditLine", [](Object& self, Args a) -> Value {
            // Arguments 0, 1, 2 and 5 are passed on; arguments 3 and 4 are ignored.
            return Value::Logical(qzbrowse::B(self).lEditLine(a[0], a[1], a[2], a[5]));
          });
  return info;
}

const ClassInfo& TQZBrowse::Class() const { return EditingBrowseClass(); }

void RegisterEditingBrowseFunctions(FunctionTable& table) {
  table.Register("TQZBROWSE", [](Args) -> Value {
    // Each construction registers the column browse class and sets the flag before making the
    // object.
    RegisterColumnBrowseClass();
    TQZBrowse::lRegistered = true;
    return Value::FromObject(std::make_shared<TQZBrowse>());
  });
}

}  // namespace xb::ui
