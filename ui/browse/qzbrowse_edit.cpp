// TQZBrowse: editing a cell under its record lock, the cell editor's place, the row editor.
#include <algorithm>

#include "platform/db/workarea.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "ui/browse/cell_editors.h"
#include "ui/browse/cell_paint.h"
#include "ui/browse/qzbrowse.h"
#include "ui/window/message_boxes.h"
#include "ui/window/window.h"

namespace xb::ui {
namespace qzbrowse_edit {

// Whether `edited` can be stored where `original` was read: a value of the same type (a nil
// original takes any), a number within the original's width and decimals.
bool FitsCell(const Value& original, const Value& edited) {
  if (original.IsNil()) return true;
  if (original.TypeLetter() != edited.TypeLetter()) return false;
  if (!edited.IsNumber()) return true;
  const Number& shape = original.number();
  const int width = shape.width + (shape.decimals > 0 ? shape.decimals + 1 : 0);
  return StrOf(edited.num(), width, shape.decimals).find('*') == std::string::npos;
}

int ColourOf(const Value& v, int fallback) {
  const Value c = v.IsBlock() ? EvalValue(v) : v;
  return c.IsNumber() ? static_cast<int>(c.num()) : fallback;
}

}  // namespace qzbrowse_edit

bool TQZBrowse::lEditCol(int column, Value* value, const Value& picture, const Value& valid,
                         const Value& text, const Value& pane, const Value& message,
                         const Value& error) {
  (void)error;  // the kit's get shows no error text of its own
  if (value == nullptr || hWnd == 0 || LogicLen() == 0) return false;
  TCColumn* c = Column(column);
  if (c == nullptr) return false;
  TWindow* owner = dynamic_cast<TWindow*>(oWnd);
  // The value's type is the cell's as the work area holds it.
  const Value current = CellValue(*c);
  if (current.IsMemo() || value->IsMemo()) {
    return MemoEdit(value, "Editar: " + CVALTOCHAR(c->cHeading), owner);
  }
  nHLine = 0;
  // The cell's left edge: the frozen columns before it, then the columns from nColPos on. A
  // column out of sight has no cell to edit over.
  int left = -1;
  for (const Shown& s : ShownColumns()) {
    if (s.column == column) left = s.left;
  }
  if (left < 0) return false;
  CellEditor e;
  e.cell = ATCBRWPOSRECT(hWnd, nRowPos, left, c->nWidth, CellFont(), 0);
  e.owner = owner;
  e.font = CellEditorFont(kit::TFont::FromFont(CellFont()));
  e.picture = picture;
  e.valid = valid;
  e.message = message;
  e.clr_text = qzbrowse_edit::ColourOf(text, nEClrFore);
  e.clr_pane = qzbrowse_edit::ColourOf(pane, nEClrBack);
  e.lookup = c->bChange;
  e.post_get = c->bPostGet;
  e.logic_drop = lLogicDrop;
  return RunCellEditor(e, value);
}

void TQZBrowse::MoveAfterEdit(int direction) {
  switch (direction) {
    case 1: GoRight(); break;
    case 2: GoDown(); break;
    case 3: GoLeft(); break;
    case 4: GoUp(); break;
    default: break;
  }
}

void TQZBrowse::EditCurrentCell(int column, bool by_key) {
  TCColumn* c = Column(column);
  if (c == nullptr || hWnd == 0) return;
  const std::shared_ptr<Object> keep = shared_from_this();
  const Value self = Value::FromObject(keep);
  if (lCellBrw) nCell = column;
  // 1. The lock before the editor: a refused lock opens no editor.
  db::WorkArea* area = Area();
  uint32_t recno = 0;
  bool locked_here = false;
  if (!LockForEdit("Registro en uso", "Reintente", &recno, &locked_here)) return;
  // 2. The value as stored now, under the lock.
  const Value original = InArea(c->bData);
  EvalIf(c->bPrevEdit, {original, self});
  Value value = original;
  const bool accepted = lEditCol(column, &value, PictureOf(*c), c->bValid, Value::Int(nEClrFore),
                                 Value::Int(nEClrBack), c->cMsg, c->cError);
  // 3. The store, only of a value the cell can hold.
  bool stored = false;
  if (accepted) {
    if (qzbrowse_edit::FitsCell(original, value)) {
      InArea(c->bData, {value});
      if (area != nullptr) area->Commit();
      stored = true;
    } else {
      MSGSTOP(
          Value::Text(Cp1252FromUtf8("El valor \"") + std::string(TrimBlanks(CVALTOCHAR(value))) +
                      Cp1252FromUtf8("\" no es válido para ") + CVALTOCHAR(c->cHeading)),
          Value::Text("Valor no aceptado"));
    }
  }
  // 4. The lock goes whatever happened; then the post-edit block.
  if (locked_here) area->UnlockRecord(recno);
  if (stored && (by_key || area != nullptr)) EvalIf(c->bPostEdit, {value, self});
  DrawSelect();
  if (accepted && (by_key || (area != nullptr && stored))) MoveAfterEdit(c->nEditMove);
}

bool TQZBrowse::lEditLine(const Value& columns, const Value& make, const Value& make_alt,
                          const Value& valid) {
  if (hWnd == 0 || LogicLen() == 0) return false;
  const int count = columns.IsArray() ? static_cast<int>(columns.array()->items.size()) : 0;
  RowEditor r;
  nHLine = 0;
  // The first cell of the current row gives the top, the left and the row's height.
  r.first_cell =
      ATCBRWPOSRECT(hWnd, nRowPos, 0, Column(1) != nullptr ? Column(1)->nWidth : 0, CellFont(), 0);
  for (int i = 1; i <= count; ++i) {
    TCColumn* c = Column(i);
    r.widths.push_back(c != nullptr ? c->nWidth : 0);
    r.editable.push_back(c != nullptr && c->lEdit);
  }
  r.owner = dynamic_cast<TWindow*>(oWnd);
  r.make = make.IsBlock() ? make : make_alt;
  r.valid = valid;
  return RunRowEditor(r);
}

}  // namespace xb::ui
