// TCBrowse: the painting of the header, the rows, the current row and the footers, cell by cell
// through the cell painter; the erasing of the background.
#include <algorithm>

#include "platform/db/workarea.h"
#include "platform/gui/gdi_handles.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/value_helpers.h"
#include "ui/browse/browse_strip.h"
#include "ui/browse/cbrowse.h"
#include "ui/browse/cell_paint.h"
#include "ui/look/appearance.h"

namespace xb::ui {
namespace cbrowse_paint {

// The header background that is forced into nClrBackHead when the classic look is on.
constexpr int kClassicHeaderBack = 12632256;
constexpr int kUnfocusedBar = 8421504;

// A colour member: a number, or a block evaluated with `args`.
gui::ColorRef Colour(const Value& v, int fallback, std::vector<Value> args = {}) {
  // A block colour is evaluated each time it is painted. Any result that is not a number, such as
  // nil, falls back: a block returning nil for a cell gives the fallback.
  const Value c = v.IsBlock() ? EvalValue(v, std::move(args)) : v;
  return static_cast<gui::ColorRef>(c.IsNumber() ? static_cast<int>(c.num()) : fallback);
}

}  // namespace cbrowse_paint

using cbrowse_paint::Colour;

gui::FontPtr TCBrowse::CellFont() const { return PaintFont(); }

int TCBrowse::nRowCount() {
  nHLine = 0;
  // One row less when footers are shown, since the footer line takes the last row; the count is
  // never below 0.
  return std::max(0, TWBrowse::nRowCount() - (lFooting ? 1 : 0));
}

std::vector<TCBrowse::Shown> TCBrowse::ShownColumns() {
  std::vector<Shown> shown;
  const int count = ColumnCount();
  const int width = hWnd != 0 ? gui::GetClientRect(hWnd).Width() : 0;
  int x = 0;
  // Each column starts at the running x. Adding stops once x has passed the client width, so the
  // column that crosses the right edge is still included. Without a window the width is 0, so only
  // the first column is added.
  auto add = [&](int c) {
    if (x > width) return false;
    const TCColumn* column = Column(c);
    shown.push_back(Shown{c, x, column != nullptr ? column->nWidth : 0});
    x += shown.back().width;
    return true;
  };
  // The frozen columns come first from column 1, then the scrolled columns from nColPos, never
  // from inside the frozen range.
  for (int c = 1; c <= std::min(nFreeze, count); ++c) {
    if (!add(c)) break;
  }
  for (int c = std::max(nColPos, nFreeze + 1); c <= count; ++c) {
    if (!add(c)) break;
  }
  // The last shown column gets width -1, which nAtCol treats as reaching past any x.
  if (!shown.empty()) shown.back().width = -1;
  return shown;
}

void TCBrowse::Paint(gui::Dc& dc) {
  nHLine = 0;
  // paint_dc_ points at the paint DC only for the length of this call, and is cleared at its end.
  paint_dc_ = &dc;
  const int length = LogicLen();
  PaintBars(length, !lNoHScroll);
  db::WorkArea* area = Area();
  DrawHeaders();
  PaintRowColours();
  const int painted = PaintRows(length);
  const int rows = nRowCount();
  // Below the rows (and above the footers) the pane colour.
  const gui::Rect client = gui::GetClientRect(hWnd);
  const int height = nHRow();
  const int from = (painted + 1) * height;
  const int to = lFooting ? (rows + 1) * height : client.bottom;
  if (from < to) {
    gui::FillRect(dc, gui::Rect{client.left, from, client.right, to},
                  *gui::CreateSolidBrush(Colour(nClrPane, 16777215)));
  }
  // With footers on line rows + 1, any space left below them is filled as well.
  if (lFooting && (rows + 2) * height < client.bottom) {
    gui::FillRect(dc, gui::Rect{client.left, (rows + 2) * height, client.right, client.bottom},
                  *gui::CreateSolidBrush(Colour(nClrPane, 16777215)));
  }
  if (painted > 0) DrawSelect();
  if (area != nullptr) {
    // The hit flags are read from the area after painting, as Bof and Eof.
    lHitTop = area->Bof();
    lHitBottom = area->Eof();
  }
  paint_dc_ = nullptr;
}

void TCBrowse::DrawHeaders() {
  nHLine = 0;
  WithDc([&](gui::Dc& dc) {
    PaintCells(dc, 0, false, true, false);
    if (lFooting) PaintCells(dc, nRowCount() + 1, false, false, true);
  });
}

void TCBrowse::DrawLine(int row) {
  nHLine = 0;
  // A row of 0 or less means the current row. The skip-colour block runs only when a row was
  // given.
  const int at = row > 0 ? row : nRowPos;
  WithDc([&](gui::Dc& dc) { PaintCells(dc, at, false, false, false); });
  if (row > 0 && bSkipColor.IsBlock()) EvalValue(bSkipColor);
}

void TCBrowse::DrawSelect() {
  nHLine = 0;
  // The current row is painted without a highlight when lNoLiteBar is set, or when the browse has
  // no focus and lNoGrayBar is set.
  if (lNoLiteBar || (!lFocused && lNoGrayBar)) {
    WithDc([&](gui::Dc& dc) { PaintCells(dc, nRowPos, false, false, false); });
    return;
  }
  WithDc([&](gui::Dc& dc) { PaintCells(dc, nRowPos, true, false, false); });
}

void TCBrowse::HiliteCell() {
  if (hWnd == 0) return;
  nColAct = nCell;
  DrawSelect();
}

// One line of cells: the header (header), the footers (footer), or the data row `row` holding
// the current record, highlighted when `selected`.
void TCBrowse::PaintCells(gui::Dc& dc, int row, bool selected, bool header, bool footer) {
  // With the classic look, the header colours are overwritten in the members themselves, so they
  // stay changed after painting.
  const bool classic = LCLASSIC().AsLogical(false);
  if (header && classic) {
    nClrForeHead = 0;
    nClrBackHead = cbrowse_paint::kClassicHeaderBack;
  }
  const gui::BitmapPtr strip = BrowseStrip();
  const gui::FontPtr font = CellFont();
  const gui::ColorRef text = Colour(nClrText, 0);
  const gui::ColorRef pane = Colour(nClrPane, 16777215);
  // The highlight background depends on whether the browse has the focus.
  const gui::ColorRef focus_back =
      static_cast<gui::ColorRef>(lFocused ? nClrBackFocus : nClrBackFocusNoFocused);
  int position = 0;
  for (const Shown& s : ShownColumns()) {
    TCColumn* column = Column(s.column);
    if (column == nullptr) continue;
    // position counts only columns that exist, so it can differ from s.column; it is the number
    // that CellPainted gets.
    ++position;
    CellPaint cell;
    cell.row = row;
    cell.left = s.left;
    cell.width = s.width;
    cell.align = column->nAlign;
    cell.font = font;
    cell.hline = 0;
    cell.strip = strip;
    if (header) {
      cell.value = column->cHeading;
      // The ordered column's header uses its own colours, except in the classic look.
      const bool ordered = s.column == nColOrder && !classic;
      cell.text = ordered ? Colour(nOClrForeHead, 65535) : static_cast<gui::ColorRef>(nClrForeHead);
      cell.back = ordered ? Colour(nOClrBackHead, 8421376) : static_cast<gui::ColorRef>(nClrBackHead);
      cell.line_style = kCellRaised;
    } else if (footer) {
      // A footer may be a block, evaluated on each paint; a nil footer shows as empty text.
      cell.value = column->cFooting.IsBlock() ? EvalValue(column->cFooting) : column->cFooting;
      if (cell.value.IsNil()) cell.value = Value::Text("");
      cell.text = Colour(nClrFFoot, nClrForeHead);
      cell.back = Colour(nClrBFoot, nClrBackHead);
      cell.line_style = kCellRaised;
    } else {
      const Value value = CellValue(*column);
      // On the selected row, column 1 shows the cursor bitmap in place of its value when
      // hBmpCursor is a nonzero number.
      if (selected && s.column == 1 && hBmpCursor.IsNumber() && hBmpCursor.num() != 0) {
        cell.image = true;
        cell.value = hBmpCursor;
      } else if (column->lBitMap) {
        cell.image = true;
        cell.value = value;
        // A number in a bitmap column picks from aBitmaps by a 1-based index, so 2 picks the
        // second entry. Out of range, the number itself is passed on.
        if (value.IsNumber() && aBitmaps.IsArray()) {
          const auto& bitmaps = aBitmaps.array()->items;
          const int n = static_cast<int>(value.num());
          if (n >= 1 && n <= static_cast<int>(bitmaps.size())) cell.value = bitmaps[n - 1];
        }
      } else {
        cell.value = Value::Text(CellText(*column, value));
      }
      // The per-column colour blocks receive the row and the column, so colours can vary by cell.
      const std::vector<Value> where = {Value::Int(row), Value::Int(s.column)};
      cell.text = column->bClrFore.IsNil() ? text : Colour(column->bClrFore, 0, where);
      cell.back = column->bClrBack.IsNil() ? pane : Colour(column->bClrBack, 16777215, where);
      cell.line_style = nLineStyle;
      // In cell mode only the current cell is lit, and columns with lNoLite are never lit.
      const bool lit = selected && !column->lNoLite && (!lCellBrw || s.column == nCell);
      if (lit) {
        cell.text = static_cast<gui::ColorRef>(nClrForeFocus);
        cell.back = focus_back;
      }
      // CellPainted can still change the cell after all of its colours are chosen.
      CellPainted(position, selected, &cell);
    }
    TCDRAWCELL(hWnd, &dc, cell);
  }
}

// The rows move with the row scroller; the footers, which it moves too, are painted again.
void TCBrowse::ScrollOneRow(int dir) {
  if (hWnd == 0) return;
  nHLine = 0;
  TCScrollRows(hWnd, -dir, CellFont(), 0);
  if (lFooting) {
    WithDc([&](gui::Dc& dc) { PaintCells(dc, nRowCount() + 1, false, false, true); });
  }
}

gui::LResult TCBrowse::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  if (msg == gui::WM_ERASEBKGND && hWnd != 0) {
    const gui::Rect client = gui::GetClientRect(hWnd);
    // When the registered LLOOK07 function returns true, the background uses a fixed colour;
    // otherwise it uses the pane colour.
    const gui::ColorRef colour = CallRegisteredOrNil("LLOOK07").AsLogical(false)
                                     ? gui::ColorRef{16777215}
                                     : Colour(nClrPane, 16777215);
    // The rectangle is handed over as {top, left, bottom, right}.
    const Value rect = Value::NewArray({Value::Int(client.top), Value::Int(client.left),
                                        Value::Int(client.bottom), Value::Int(client.right)});
    // The DC is registered so that a host function can receive it as a number; it is deleted on
    // both paths.
    const gui::Hgdi dc = gui::RegisterDc(gui::GetDC(hWnd));
    if (!CallIfRegistered("FILLSOLIDRECT", {Value::Int(dc), rect, Value::Int(colour)})) {
      // No host: the fill it would make.
      if (gui::Dc* own = gui::DcFrom(dc)) {
        gui::FillRect(*own, client, *gui::CreateSolidBrush(colour));
      }
    }
    gui::DeleteDc(dc);
    // Returning 1 reports the background as erased, so the default erase does not run.
    return 1;
  }
  return TWBrowse::HandleEvent(msg, w, l);
}

}  // namespace xb::ui
