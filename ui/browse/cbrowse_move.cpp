// TCBrowse: moving by keys, mouse and scroll bars (frozen columns, cell mode), the incremental
// seek, and the dragging of columns and column edges on the header.
#include <algorithm>
#include <cctype>

#include "platform/db/order.h"
#include "platform/db/workarea.h"
#include "platform/gui/message.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/sets.h"
#include "ui/browse/cbrowse.h"
#include "ui/browse/cell_paint.h"

namespace xb::ui {
namespace cbrowse_move {

// The cursor id is passed to SetCursor as a number, where the other cursors here are loaded with
// LoadCursor.
constexpr int kSizeWeCursor = 32644;  // IDC_SIZEWE
constexpr int kEdgeReach = 2;         // a press this close to a column edge drags the edge
constexpr int kNoDropMargin = 16;     // a column dropped over the last pixels stays where it was
// The narrowest width, in pixels, that a dragged column edge can leave. The guide while moving and
// the width set on release both respect it.
constexpr int kMinWidth = 5;

// Wraps this browse as an object value, the one argument that the seek and change blocks receive
// here.
Value Self(TCBrowse& b) { return Value::FromObject(b.shared_from_this()); }

// The date seek text's empty form: the date format with every letter a blank (" / / ").
std::string DateMask() {
  std::string mask = Sets().date_format;
  // Only letters are blanked, so separators stay in place: a format "dd/mm/yyyy" gives "  /  /
  // ", which Seek then fills digit by digit from the left.
  for (char& c : mask) {
    if (std::isalpha(static_cast<unsigned char>(c))) c = ' ';
  }
  return mask;
}

}  // namespace cbrowse_move

using cbrowse_move::Self;

// ---- rows

void TCBrowse::ClearSeek() {
  // The single-row and page moves call this before moving, so the next typed character starts a
  // new key. The seek-change block is told so any display of the key can follow.
  ResetSeek();
  EvalIf(bSeekChange, {Self(*this)});
}

void TCBrowse::GoUp(bool draw) {
  ClearSeek();
  TWBrowse::GoUp(draw);
}

void TCBrowse::GoDown(bool draw) {
  ClearSeek();
  TWBrowse::GoDown(draw);
}

void TCBrowse::GoTop() {
  // In cell mode, HiliteCell makes nCell the active column and repaints the current row as
  // selected after the base move.
  TWBrowse::GoTop();
  if (lCellBrw) HiliteCell();
}

void TCBrowse::GoBottom() {
  TWBrowse::GoBottom();
  if (lCellBrw) HiliteCell();
}

void TCBrowse::PageUp(int lines) {
  ClearSeek();
  TWBrowse::PageUp(lines);
}

void TCBrowse::PageDown(int lines) {
  ClearSeek();
  TWBrowse::PageDown(lines);
}

void TCBrowse::Reset() {
  // Goes back to the first row slot and to the first column after the frozen ones: with nFreeze 2,
  // nColPos becomes 3 and the cell goes back to 1.
  nRowPos = 1;
  nColPos = nFreeze + 1;
  nCell = 1;
  lHitTop = lHitBottom = false;
  // The scroll range is set again from the logical length, which may have changed since it was
  // last set.
  SetVScrollRange(LogicLen());
  Refresh();
}

void TCBrowse::ResetBarPos() {
  // Without a window or a vertical scroll bar there is no bar to place.
  if (hWnd == 0 || lNoVScroll) return;
  int pos = nAt;
  if (db::WorkArea* area = Area()) {
    // The bar position is the key number when an order is active and the record number otherwise;
    // without a work area nAt is used.
    pos = area->CurrentOrder() > 0 ? static_cast<int>(area->KeyNo(true))
                                   : static_cast<int>(area->RecNo());
  }
  const int length = LogicLen();
  // The range is set again only when the length differs from shown_length_.
  if (length != shown_length_) SetVScrollRange(length);
  VScrollTo(pos);
  // When the position is above the current row slot, the slot is pulled up to it: record 2 while
  // on slot 5 gives nRowPos 2, since only one record lies above it.
  if (pos >= 1 && pos < nRowPos) nRowPos = pos;
}

// ---- columns

int TCBrowse::nAtCol(int x) {
  const std::vector<Shown> shown = ShownColumns();
  if (shown.empty()) return 0;
  // The shown columns are walked left to right. The last one has width -1 (from ShownColumns), so
  // it takes every x past the others: widths 50 and 80 from x 0 give the second column for x 60 or
  // 500. No shown columns gives 0.
  for (const Shown& s : shown) {
    if (s.width < 0 || x < s.left + s.width) return s.column;
  }
  return shown.back().column;
}

bool TCBrowse::IsColVisible(int column) {
  // Columns that are out of range, and scrolled-away columns between the frozen ones and nColPos,
  // are never visible.
  if (hWnd == 0 || column < 1 || column > ColumnCount()) return false;
  if (column > nFreeze && column < nColPos) return false;
  const int width = gui::GetClientRect(hWnd).Width();
  for (const Shown& s : ShownColumns()) {
    // A column counts as visible only when its whole width fits in the client area, not just its
    // left edge.
    if (s.column == column) return s.left + Column(column)->nWidth <= width;
  }
  return false;
}

void TCBrowse::GoLeft() {
  // In cell mode the cell moves and can reach the frozen columns. If it lands on a scrolled-away
  // column, nColPos follows it so that it shows.
  if (lCellBrw) {
    if (nCell <= 1) return;
    --nCell;
    if (nCell > nFreeze && nCell < nColPos) nColPos = nCell;
    nColAct = nCell;
  } else {
    // In row mode the scroll position moves, stopping at the first column after the frozen ones.
    if (nColPos <= nFreeze + 1) return;
    --nColPos;
    nColAct = nColPos;
  }
  Repaint();
  HScrollTo(lCellBrw ? nCell : nColPos);
}

void TCBrowse::GoRight() {
  const int count = ColumnCount();
  if (lCellBrw) {
    if (nCell >= count) return;
    ++nCell;
    // The scroll position advances one column at a time until the new cell fits entirely, and
    // never past the cell itself.
    if (nCell > nFreeze) {
      while (!IsColVisible(nCell) && nColPos < nCell) ++nColPos;
    }
    nColAct = nCell;
  } else {
    if (nColPos >= count) return;
    // The max keeps nColPos past the frozen columns even if it had fallen behind them.
    nColPos = std::max(nColPos + 1, nFreeze + 1);
    nColAct = nColPos;
  }
  Repaint();
  HScrollTo(lCellBrw ? nCell : nColPos);
}

void TCBrowse::HScroll(int code, int pos) {
  // count is at least 1 and first never exceeds it, so the clamp below always has a valid range,
  // even with no columns.
  const int count = std::max(1, ColumnCount());
  const int first = std::min(nFreeze + 1, count);
  switch (code) {
    case gui::SB_LINEUP: GoLeft(); return;
    case gui::SB_LINEDOWN: GoRight(); return;
    case gui::SB_PAGEUP: {
      // Scrolls left at least one column, and on until the column that was first is pushed off the
      // right edge, but never before first.
      const int from = nColPos;
      while (nColPos > first && (IsColVisible(from) || nColPos == from)) --nColPos;
      break;
    }
    case gui::SB_PAGEDOWN: {
      // Skips the columns that are now fully visible (always at least the current first one), so
      // the first column not fully shown becomes the new first.
      int c = nColPos;
      while (c < count && (IsColVisible(c) || c == nColPos)) ++c;
      nColPos = c;
      break;
    }
    case gui::SB_THUMBPOSITION: nColPos = std::clamp(pos, first, count); break;
    case gui::SB_TOP: nColPos = first; break;
    case gui::SB_BOTTOM: nColPos = count; break;
    default: return;
  }
  // In cell mode the cell follows the scrolled position so that it stays on screen.
  if (lCellBrw) nCell = nColPos;
  nColAct = lCellBrw ? nCell : nColPos;
  HScrollTo(nColAct);
  Repaint();
}

// ---- keys

bool TCBrowse::KeyDown(int key, gui::LParam flags) {
  // Enter edits the current cell only in cell mode, with no drag in progress, an editable column
  // and at least one row; any other case goes to the base class.
  if (key == gui::VK_RETURN && lCellBrw && !lDrag) {
    const TCColumn* column = Column(nCell);
    if (column != nullptr && column->lEdit && LogicLen() > 0) {
      EditCell(nCell);
      return true;
    }
  }
  return TWBrowse::KeyDown(key, flags);
}

bool TCBrowse::KeyChar(int key, gui::LParam flags) {
  // Backspace (8) and printable ASCII go to the incremental seek only when the browse is on a work
  // area with a column order; array browses never seek.
  if ((key == 8 || (key >= 32 && key <= 126)) && cAlias != kArrayAlias && nColOrder > 0 &&
      IsWorkArea()) {
    nPRow = nRowPos;
    Seek(key);
    return true;
  }
  return TWBrowse::KeyChar(key, flags);
}

// ---- the incremental seek

void TCBrowse::ResetSeek() { cSeek = cOrderType == "D" ? cbrowse_move::DateMask() : ""; }

// A 500 Hz tone for one clock tick (55 ms).
void TCBrowse::SeekTone() { gui::Beep(500, 55); }

void TCBrowse::Seek(int key) {
  db::WorkArea* area = Area();
  // Nothing is sought without an area, a column order, or an active index in the area.
  if (area == nullptr || nColOrder == 0 || area->CurrentOrder() == 0) return;
  // The text before this key is kept so that a failed seek can put it back.
  const std::string before = cSeek;
  const char typed = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  Value target;
  if (cOrderType == "N") {
    // Numeric orders take only digits and backspace; any other key is ignored without a tone, and
    // the text is sought as a number.
    if (key == 8) {
      if (!cSeek.empty()) cSeek.pop_back();
    } else if (typed >= '0' && typed <= '9') {
      cSeek.push_back(typed);
    } else {
      return;
    }
    target = ValOf(cSeek);
  } else if (cOrderType == "D") {
    if (cSeek.empty()) cSeek = cbrowse_move::DateMask();
    const std::string mask = cbrowse_move::DateMask();
    if (key == 8) {
      // Backspace scans from the end for the last filled blank of the mask, so separators are
      // never erased: "12/05/    " becomes "12/0 /    ".
      for (std::size_t i = cSeek.size(); i-- > 0;) {
        if (mask[i] == ' ' && cSeek[i] != ' ') {
          cSeek[i] = ' ';
          break;
        }
      }
    } else if (typed >= '0' && typed <= '9') {
      // A digit fills the first blank left; a key on a full date is ignored.
      const std::size_t free = cSeek.find(' ');
      if (free == std::string::npos) return;
      cSeek[free] = typed;
    } else {
      return;
    }
    // A date is sought once it is whole.
    if (cSeek.find(' ') != std::string::npos) {
      // While the date is partial, only the seek-change block is told and the record does not
      // move.
      EvalIf(bSeekChange, {Self(*this)});
      return;
    }
    target = Value::FromDate(DateFromText(cSeek));
  } else {
    if (key == 8) {
      if (!cSeek.empty()) cSeek.pop_back();
    } else {
      // Letters are added upper-cased. The cap applies only to character orders whose key length
      // was recorded; a key past it sounds the tone and is dropped.
      if (cOrderType == "C" && key_length_ > 0 &&
          static_cast<int>(cSeek.size()) >= key_length_) {
        SeekTone();
        return;
      }
      cSeek.push_back(typed);
    }
    target = Value::Text(cSeek);
  }
  // The position is saved before the soft seek so that it can be restored.
  const db::WorkArea::Position saved = area->Save();
  const bool found = area->Seek(target, /*soft=*/true);
  const bool text = cOrderType != "N" && cOrderType != "D";
  // Running off the end fails for every type; for text keys an inexact soft match fails too, so
  // the typed prefix must exist. On failure the record and the text go back and only the
  // seek-change block runs.
  if (area->Eof() || (text && !found)) {
    SeekTone();
    area->Restore(saved);
    cSeek = before;
    EvalIf(bSeekChange, {Self(*this)});
    return;
  }
  // On success the record has moved, so the hit flags are cleared, the bar is placed from the new
  // position, and both the seek-change and the change blocks run.
  lHitTop = lHitBottom = false;
  ResetBarPos();
  Repaint();
  EvalIf(bSeekChange, {Self(*this)});
  EvalIf(bChange, {Self(*this)});
}

// The column's order tag made the area's order; the key's type and length recorded.
void TCBrowse::ActivateOrder(int column) {
  TCColumn* c = Column(column);
  db::WorkArea* area = Area();
  if (c == nullptr || area == nullptr || !c->cOrder.IsText() || c->cOrder.text().empty()) return;
  const int order = area->OrderByTag(c->cOrder.text());
  // A tag the area does not know leaves the order, type and seek text unchanged.
  if (order <= 0) return;
  area->SetOrder(order);
  nColOrder = column;
  // Character with no length is the default, kept when the key expression does not compile.
  cOrderType = "C";
  key_length_ = 0;
  if (const db::Order* o = area->OrderAt(order)) {
    // The key expression is evaluated on the current record with this area made current, and its
    // result gives the type: a text of 8 characters gives "C" and key_length_ 8.
    const db::ScopedCurrent current(area->number());
    if (const BlockRef key = expr::CompileBlock(o->KeyExpression())) {
      const Value v = key->Eval({});
      cOrderType = v.IsNumber() ? "N" : v.IsDate() ? "D" : v.IsLogical() ? "L" : "C";
      if (v.IsText()) key_length_ = static_cast<int>(v.text().size());
    }
  }
  // The seek text is reset only after the type is known, so a date order starts from the blank
  // mask.
  ResetSeek();
}

bool TCBrowse::SetOrder(int column) {
  TCColumn* c = Column(column);
  // Columns without a tag text are refused with false. Otherwise the order is activated, the
  // context is saved when lAutoCtx is set, and the browse is placed and redrawn.
  if (c == nullptr || !c->cOrder.IsText() || c->cOrder.text().empty()) return false;
  ActivateOrder(column);
  if (lAutoCtx) SaveContext();
  // The bar is placed after the order change because the key number depends on the active order.
  ResetBarPos();
  UpStable();
  Refresh();
  return true;
}

// ---- mouse

bool TCBrowse::LButtonDown(int row, int col, gui::WParam keys) {
  if (lDrag) return TControl::LButtonDown(row, col, keys);
  nHLine = 0;
  const int line = RowAt(row);
  if (hWnd != gui::GetFocus()) gui::SetFocus(hWnd);
  // Row 0 is the header. A press within kEdgeReach pixels of a column's right edge starts resizing
  // that column; otherwise it starts moving the column under the pointer. The mouse is captured in
  // both cases so that the release comes back here.
  if (line == 0) {
    for (const Shown& s : ShownColumns()) {
      const int edge = s.left + Column(s.column)->nWidth;
      if (std::abs(col - edge) <= cbrowse_move::kEdgeReach) {
        lLineDrag = true;
        // drag_ keeps the press x, the column and its left; the new width is measured from that
        // left on release.
        drag_ = Drag{col, 0, s.column, s.left};
        gui::SetCapture(hWnd);
        DragGuide(col);
        return true;
      }
    }
    if (const int column = nAtCol(col)) {
      lColDrag = true;
      nDragCol = column;
      drag_ = Drag{col, 0, column, 0};
      gui::SetCapture(hWnd);
      gui::SetCursor(gui::LoadCursor(gui::IDC_SIZEALL));
    }
    return true;
  }
  // With no rows, a press on the data area goes straight to the base control.
  if (LogicLen() < 1) return TControl::LButtonDown(row, col, keys);
  if (line >= 1 && line <= nRowCount()) {
    // A press on another row paints the old row plain, then skips the difference. Skip may move
    // fewer rows than asked, so nRowPos grows by what was actually moved.
    if (line != nRowPos) {
      HoldRowColours();
      ClearSeek();
      DrawLine();
      const int moved = Skip(line - nRowPos);
      nRowPos += moved;
      VScrollMove(moved);
      lHitTop = lHitBottom = false;
    }
    if (lCellBrw) {
      // In cell mode the cell becomes the column under the pointer, at least 1.
      nCell = std::max(1, nAtCol(col));
      nColAct = nCell;
      HScrollTo(nCell);
    }
    DrawSelect();
    EvalIf(bChange, {Self(*this)});
  }
  TControl::LButtonDown(row, col, keys);
  return true;
}

void TCBrowse::DragGuide(int x) {
  const int height = gui::GetClientRect(hWnd).Height();
  WithDc([&](gui::Dc& dc) {
    // The guide is drawn by inversion, so the old one is inverted back first and only one guide
    // shows. A guide of 0 means none has been drawn yet.
    if (drag_.guide != 0) {
      gui::InvertRect(dc, gui::Rect{drag_.guide - 1, 0, drag_.guide + 1, height});
    }
    drag_.guide = x;
    gui::InvertRect(dc, gui::Rect{x - 1, 0, x + 1, height});
  });
}

bool TCBrowse::LButtonUp(int row, int col, gui::WParam keys) {
  if (lDrag) return TControl::LButtonUp(row, col, keys);
  if (lLineDrag) {
    lLineDrag = false;
    gui::ReleaseCapture();
    if (TCColumn* c = Column(drag_.column)) {
      // The width is the release x minus the column's left, at least kMinWidth: a column at left
      // 100 released at 160 gets 60, and released at 102 gets 5.
      c->nWidth = std::max(cbrowse_move::kMinWidth, col - drag_.left);
      KeepWidths();
    }
    drag_ = Drag{};
    Refresh();
    return true;
  }
  if (lColDrag) {
    lColDrag = false;
    gui::ReleaseCapture();
    const gui::Rect client = gui::GetClientRect(hWnd);
    const int from = nDragCol;
    nDragCol = 0;
    drag_ = Drag{};
    // A drop counts only inside the client area and left of its last kNoDropMargin pixels.
    // Anywhere else, or on the same column, the columns stay where they are.
    const bool inside = col >= 0 && col < client.right - cbrowse_move::kNoDropMargin &&
                        row >= 0 && row < client.bottom;
    const int to = inside ? nAtCol(col) : 0;
    if (to != 0 && to != from) Exchange(from, to);
    gui::SetCursor(gui::LoadCursor(gui::IDC_ARROW));
    return true;
  }
  return TControl::LButtonUp(row, col, keys);
}

bool TCBrowse::MouseMove(int row, int col, gui::WParam keys) {
  if (lDrag) return TControl::MouseMove(row, col, keys);
  nHLine = 0;
  if (lLineDrag) {
    gui::SetCursor(cbrowse_move::kSizeWeCursor);
    // The guide never goes left of the column's left plus kMinWidth, matching the width that is
    // set on release.
    DragGuide(std::max(col, drag_.left + cbrowse_move::kMinWidth));
    return true;
  }
  if (lColDrag) {
    gui::SetCursor(gui::LoadCursor(gui::IDC_SIZEALL));
    return true;
  }
  // Over the header with no drag going on, the cursor shows whether a press would resize a column
  // (near an edge) or move one.
  if (RowAt(row) == 0) {
    for (const Shown& s : ShownColumns()) {
      if (std::abs(col - (s.left + Column(s.column)->nWidth)) <= cbrowse_move::kEdgeReach) {
        gui::SetCursor(cbrowse_move::kSizeWeCursor);
        return true;
      }
    }
    gui::SetCursor(gui::LoadCursor(gui::IDC_HAND));
    return true;
  }
  return TControl::MouseMove(row, col, keys);
}

bool TCBrowse::LDblClick(int row, int col, gui::WParam keys) {
  nHLine = 0;
  const int line = RowAt(row);
  if (line == 0) {
    // A double click on a header sets that column's order; columns without a tag are refused.
    SetOrder(nAtCol(col));
    return true;
  }
  // Only the current row is acted on; double clicks elsewhere, or on an empty browse, return
  // false.
  if (line != nRowPos || LogicLen() < 1) return false;
  const int column = nAtCol(col);
  const TCColumn* c = Column(column);
  // An editable column is edited directly only when no double-click block is set; otherwise the
  // base control handles the double click.
  if (c != nullptr && c->lEdit && !bLDblClick.IsBlock()) {
    EditCell(column);
    return true;
  }
  return TControl::LDblClick(row, col, keys);
}

}  // namespace xb::ui
