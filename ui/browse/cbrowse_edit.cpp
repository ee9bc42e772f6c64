// TCBrowse: in-place editing of a cell. Over a work area the record is locked before the editor
// opens and the editor starts from the record as stored under that lock, so a change another
// user made meanwhile is never overwritten by a value read before it.
#include <algorithm>

#include "platform/db/workarea.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/value_helpers.h"
#include "ui/browse/cbrowse.h"
#include "ui/browse/cell_editors.h"
#include "ui/browse/cell_paint.h"
#include "ui/window/message_boxes.h"
#include "ui/window/window.h"

namespace xb::ui {
namespace cbrowse_edit {

constexpr int kMinEditorFontHeight = 14;

}  // namespace cbrowse_edit

gui::Rect TCBrowse::CellRect(int column) {
  nHLine = 0;
  for (const Shown& s : ShownColumns()) {
    if (s.column != column) continue;
    const int width = s.width >= 0 ? s.width : gui::GetClientRect(hWnd).right - s.left;
    const gui::Rect screen = ATCBRWPOSRECT(hWnd, nRowPos, s.left, width, CellFont(), 0);
    const gui::Point origin = gui::ClientToScreen(hWnd, {0, 0});
    // TWBrowse's editor lays itself one pixel below the rectangle's top.
    return gui::Rect{screen.left - origin.x, screen.top - origin.y - 1, screen.right - origin.x,
                     screen.bottom - origin.y - 1};
  }
  return gui::Rect{};
}

bool TCBrowse::lEditCol(int column, Value* value, const Value& picture, const Value& valid,
                        const Value& text, const Value& pane, const Value& items,
                        const Value& lookup) {
  if (value == nullptr) return false;
  if (value->IsMemo()) {
    const TCColumn* c = Column(column);
    return MemoEdit(value, "Editing: " + (c != nullptr ? CVALTOCHAR(c->cHeading) : ""),
                    dynamic_cast<TWindow*>(oWnd));
  }
  // The editor's font: the browse's, at least 14 pixels high.
  const std::shared_ptr<kit::TFont> font = oFont;
  if (font != nullptr && font->nHeight() < cbrowse_edit::kMinEditorFontHeight) {
    oFont = kit::TFont::New(font->cFaceName(), 0, -cbrowse_edit::kMinEditorFontHeight,
                            font->lBold(), font->lItalic(), false);
  }
  const Value clr_text = text.IsNil() ? Value::Int(nEClrFore) : text;
  const Value clr_pane = pane.IsNil() ? Value::Int(nEClrBack) : pane;
  Value choices = items;
  if (value->IsLogical() && lLogicDrop && !items.IsArray()) {
    choices = Value::NewArray({Value::Text("Yes"), Value::Text("No")});
  }
  const bool accepted =
      TWBrowse::lEditCol(column, value, picture, valid, clr_text, clr_pane, choices, lookup);
  oFont = font;
  return accepted;
}

bool TCBrowse::LockForEdit(std::string_view text, std::string_view title, uint32_t* recno,
                           bool* taken) {
  *taken = false;
  db::WorkArea* area = Area();
  if (area == nullptr) return true;
  *recno = area->RecNo();
  if (area->HoldsRecordLock(*recno)) return true;
  if (!area->LockRecord(*recno)) {
    MSGSTOP(Value::Text(text), Value::Text(title));
    return false;
  }
  *taken = true;
  return true;
}

void TCBrowse::EditCell(int column) {
  TCColumn* c = Column(column);
  if (c == nullptr || !c->lEdit || hWnd == 0) return;
  const std::shared_ptr<Object> keep = shared_from_this();
  if (lCellBrw) nCell = column;
  db::WorkArea* area = Area();
  uint32_t recno = 0;
  bool locked_here = false;
  // The lock comes first: refused, no editor opens and nothing is written.
  if (!LockForEdit("Record in use", "Please, try again", &recno, &locked_here)) return;
  // Read under the lock: the editor starts from the record as it is stored now.
  Value value = c->Data();
  EvalIf(c->bPrevEdit, {value, Value::FromObject(keep)});
  const bool accepted = lEditCol(column, &value, c->cPicture, c->bValid);
  if (accepted) {
    EvalValue(c->bData, {value});
    if (area != nullptr) area->Commit();
  }
  if (locked_here) area->UnlockRecord(recno);
  if (!accepted) {
    DrawSelect();
    return;
  }
  EvalIf(c->bPostEdit, {value, Value::FromObject(keep)});
  DrawSelect();
  switch (c->nEditMove) {
    case 1: GoRight(); break;
    case 2: GoDown(); break;
    case 3: GoLeft(); break;
    case 4: GoUp(); break;
    default: break;
  }
}

}  // namespace xb::ui
