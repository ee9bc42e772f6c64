// TWBrowse: the painting of the header, the rows, the current row, the grid and cell images.
#include <algorithm>
#include <cmath>

#include "platform/db/workarea.h"
#include "platform/gui/gdi_handles.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/value_helpers.h"
#include "ui/browse/browse_strip.h"
#include "ui/browse/wbrowse.h"
#include "ui/look/btnbmp.h"

namespace xb::ui {
namespace wbrowse_paint {

// Casts the number to int, so a fraction is cut toward zero (2.9 gives 2). Anything that is not a
// number gives the fallback.
int Number(const Value& v, int fallback = 0) {
  return v.IsNumber() ? static_cast<int>(v.num()) : fallback;
}

// An image reference of the browse strip: {slot, width, height}, all numbers.
bool IsImageReference(const Value& v) {
  // Only an array of exactly three numbers counts as a reference. A longer array, or one with a
  // text in it, is painted as an ordinary value.
  if (!v.IsArray()) return false;
  const auto& items = v.array()->items;
  return items.size() == 3 && items[0].IsNumber() && items[1].IsNumber() && items[2].IsNumber();
}

// Windows draws a line without its end point.
void Segment(gui::Dc& dc, int x1, int y1, int x2, int y2) {
  // LineTo leaves out its end pixel, so a segment from (0,5) to (0,0) colours rows 5 down to 1.
  gui::MoveTo(dc, x1, y1);
  gui::LineTo(dc, x2, y2);
}

}  // namespace wbrowse_paint

using wbrowse_paint::Number;

void WNDBOXQZ(gui::Dc& dc, int top, int left, int bottom, int right, const gui::PenPtr& pen) {
  const gui::PenPtr old = dc.SelectObject(pen);
  // Draws the left edge up, then the top edge to the right, then the bottom edge. The right edge
  // runs up to top - 1 so that its excluded end falls past the top row, and the corner pixel
  // (right, top), which the top edge skipped, is drawn.
  wbrowse_paint::Segment(dc, left, bottom, left, top);
  gui::LineTo(dc, right, top);
  wbrowse_paint::Segment(dc, left, bottom, right, bottom);
  gui::LineTo(dc, right, top - 1);
  dc.SelectObject(old);
}

gui::FontPtr TWBrowse::PaintFont() const {
  // The font is picked in this order: the browse's own font, then the owner window's font, then
  // the window's font, then the stock default GUI font when there is no window.
  if (oFont != nullptr) return oFont->hFont();
  if (oWnd != nullptr) {
    if (const auto font = oWnd->OwnerFont()) return font->hFont();
  }
  return hWnd != 0 ? gui::FontForWindow(hWnd) : gui::GetStockFont(gui::kDefaultGuiFont);
}

int TWBrowse::TextHeight() const {
  // A compatible memory DC lets the height be measured even before the window exists.
  gui::Dc dc = gui::Dc::CreateCompatible();
  dc.SelectObject(PaintFont());
  return gui::GetTextMetrics(dc).height;
}

// Example: a text height of 13 and an nHLine of 1 give rows of 15 pixels.
int TWBrowse::nHRow() { return TextHeight() + 1 + nHLine; }

int TWBrowse::nRowCount() {
  if (hWnd == 0) return 0;
  const int height = nHRow();
  if (height <= 0) return 0;
  // Whole rows only, less one for the header. A 200-pixel client with 15-pixel rows gives 13 - 1 =
  // 12.
  const int rows = gui::GetClientRect(hWnd).Height() / height - (lNoHead ? 0 : 1);
  return std::max(0, rows);
}

std::vector<int> TWBrowse::GetColSizes() {
  // A block is evaluated on every call. Entries that are not numbers become width 0.
  const Value sizes = aColSizes.IsBlock() ? EvalValue(aColSizes) : aColSizes;
  std::vector<int> widths;
  if (sizes.IsArray()) {
    for (const Value& v : sizes.array()->items) widths.push_back(Number(v));
  }
  return widths;
}

void TWBrowse::WithDc(const std::function<void(gui::Dc&)>& draw) {
  // Inside Paint, every drawing goes to the paint DC. Outside it, a window DC is taken for the one
  // drawing.
  if (paint_dc_ != nullptr) {
    draw(*paint_dc_);
    return;
  }
  if (hWnd == 0 || !gui::IsWindow(hWnd)) return;
  gui::Dc dc = gui::GetDC(hWnd);
  draw(dc);
}

void TWBrowse::Paint(gui::Dc& dc) {
  // Set for the duration of the paint, so that DrawLine and DrawSelect, called from
  // PaintFullBrowse, draw into this same DC.
  paint_dc_ = &dc;
  PaintFullBrowse(dc);
  paint_dc_ = nullptr;
}

void TWBrowse::PaintFullBrowse(gui::Dc& dc) {
  const int length = LogicLen();
  // The horizontal bar is only handled when Cargo is nil and the browse is not a tree.
  PaintBars(length, Cargo.IsNil() && !lTree);
  if (lIconView) {
    DrawIcons();
    return;
  }
  db::WorkArea* area = Area();
  const gui::Rect client = gui::GetClientRect(hWnd);
  const LineArgs header = HeaderLine();
  if (!lNoHead) PaintLine(dc, header);
  // Must run before PaintRows, so that the stripes start again from nPRow 1 on every paint.
  PaintRowColours();
  const int painted = PaintRows(length);
  // The flat look's stripes and grid go on below the data, to the bottom of the window (its
  // last, partly shown row too).
  const int height = nHRow();
  // The header takes one row. Five painted rows of 15 pixels under a header cover 90 pixels.
  int covered = lNoHead ? painted * height : (painted + 1) * height;
  if (!lClassic && nLineStyle != 3) {
    // Each blank line gets one empty text per column (at least one), so its column boxes and pane
    // fill are drawn like those of a data line.
    const int values = std::max<int>(1, static_cast<int>(GetColSizes().size()));
    for (int row = painted + 1; covered < client.bottom; ++row) {
      LineArgs blank;
      blank.row = row;
      blank.values = std::vector<Value>(values, Value::Text(""));
      blank.widths = GetColSizes();
      blank.first_col = nColPos;
      blank.text = lAlterClr ? nClrText : nxClrText;
      blank.pane = nClrPane;
      blank.tree = aColSizes.IsBlock();
      blank.hline = nHLine;
      blank.line_colour = nClrLine();
      blank.skip_color = bSkipColor;
      PaintLine(dc, blank);
      covered += height;
    }
  }
  if (covered < client.bottom) {
    // The classic look leaves the rest of the window in the pane colour.
    const gui::Rect rest{client.left, covered, client.right, client.bottom};
    // A block in nXClrPane is evaluated. A value that is not a number falls back to the
    // button-face colour.
    gui::FillRect(dc, rest, *gui::CreateSolidBrush(static_cast<gui::ColorRef>(Number(
                               nXClrPane.IsBlock() ? EvalValue(nXClrPane) : nXClrPane,
                               static_cast<int>(gui::GetSysColor(gui::kColorBtnFace))))));
  }
  // The current row is painted again over its ordinary line in the selection colours.
  if (painted > 0) DrawSelect();
  // Read after PaintRows has moved the area back to the current record.
  if (area != nullptr) {
    lHitTop = area->Bof();
    lHitBottom = area->Eof();
  }
}

// The vertical bar follows the length whenever it changed; the horizontal one the columns.
void TWBrowse::PaintBars(int length, bool horizontal) {
  // The range is only set when the length differs from shown_length_.
  if (length != shown_length_) SetVScrollRange(length);
  if (hWnd != 0 && horizontal && (nStyle & gui::WS_HSCROLL) != 0) {
    int lo = 0, hi = 0;
    gui::GetScrollRange(hWnd, gui::SB_HORZ, &lo, &hi);
    const int columns = std::max(1, ColumnCount());
    // The range becomes 1..columns, and is set only when its upper bound differs.
    if (hi != columns) gui::SetScrollRange(hWnd, gui::SB_HORZ, 1, columns, true);
  }
}

// The paint's row colours: each painted line advances nPRow, whose stripe set gives the line's
// colours (a column browse keeps its own colours).
void TWBrowse::PaintRowColours() {
  nPRow = 1;
  if (lTCB) return;
  // PaintLine evaluates this block after each line, so the colour blocks below see the next line's
  // stripe number.
  bSkipColor = SelfBlock([](TWBrowse& b, Args) -> Value { return Value::Int(++b.nPRow); });
  nClrText = SelfBlock([](TWBrowse& b, Args) -> Value {
    return b.GetPColor(Value(), Value::Int(b.nPRow));
  });
  nClrPane = SelfBlock([](TWBrowse& b, Args) -> Value {
    return b.GetPColor(Value::Int(b.nPRow), Value());
  });
}

int TWBrowse::PaintRows(int length) {
  db::WorkArea* area = Area();
  // The area steps back one record and, unless that step reached the start, forward again.
  if (nRowPos == 1 && area != nullptr && !area->Eof()) {
    area->Skip(-1);
    if (!area->Bof()) area->Skip(1);
  }
  nLen = length;
  const int rows = nRowCount();
  int painted = 0;
  if (nLen > 0 && rows > 0) {
    // The current record is shown on row nRowPos, unless fewer rows lie above it.
    const int above = Skip(1 - nRowPos);
    nRowPos = std::clamp(1 - above, 1, std::max(1, rows));
    // offset is the net move from the current record, so Skip(-offset) returns to it. For example,
    // -1 plus 4 steps forward gives 3, and Skip(-3) goes back.
    int offset = above;
    for (int row = 1;; ++row) {
      DrawLine(row);
      painted = row;
      if (row >= rows) break;
      const int moved = Skip(1);
      // A step of less than one record means the data ended, so no more rows are painted.
      if (moved < 1) break;
      offset += moved;
    }
    Skip(-offset);
    if (nLen < nRowPos) nRowPos = nLen;
  }
  return painted;
}

std::vector<Value> TWBrowse::RowValues() {
  // bLine is passed the browse itself. A result that is not an array gives no values, so the line
  // gets its pane fill but no cells.
  const Value v = EvalIf(bLine, {Value::FromObject(shared_from_this())});
  return v.IsArray() ? v.array()->items : std::vector<Value>{};
}

void TWBrowse::DrawLine(int row) {
  if (lTCB) return;
  LineArgs a;
  // A row of 0 or less means the current row here, not the header.
  a.row = row > 0 ? row : nRowPos;
  a.values = RowValues();
  a.widths = GetColSizes();
  a.first_col = nColPos;
  a.text = lAlterClr ? nClrText : nxClrText;
  a.pane = nClrPane;
  a.tree = aColSizes.IsBlock();
  a.hline = nHLine;
  a.line_colour = nClrLine();
  a.skip_color = bSkipColor;
  WithDc([&](gui::Dc& dc) { PaintLine(dc, a); });
}

void TWBrowse::DrawSelect() {
  if (lTCB) return;
  LineArgs a;
  a.row = nRowPos;
  a.values = RowValues();
  a.widths = GetColSizes();
  a.first_col = nColPos;
  // The pane is the focused or the unfocused selection colour.
  a.pane = Value::Int(lFocused ? nClrBackFocus : nClrBackFocusNoFocused);
  a.tree = aColSizes.IsBlock();
  a.hline = nHLine;
  a.line_colour = nClrLine();
  a.skip_color = bSkipColor;
  // In cell style, lDrawingSel makes PaintLine fill only the active column's cell and give that
  // cell nClrForeFocus text. The other cells are drawn in the row's text colour over what is
  // already there.
  if (lCellStyle) {
    lDrawingSel = true;
    a.text = lAlterClr ? nClrText : nxClrText;
    WithDc([&](gui::Dc& dc) { PaintLine(dc, a); });
    lDrawingSel = false;
  } else {
    a.text = Value::Int(nClrForeFocus);
    WithDc([&](gui::Dc& dc) { PaintLine(dc, a); });
  }
}

// The line painter (wBrwLineEx): one line of cells, the header when a.row is 0.
void TWBrowse::PaintLine(gui::Dc& dc, LineArgs a) {
  // This sets the member, which later nHRow calls see. This line's a.hline keeps the value it was
  // given.
  if (lTree) nHLine = 0;
  if (aJustify.IsArray()) {
    for (Value& j : aJustify.array()->items) {
      // Entries in the shared array that are not logical are replaced by false, which means
      // left-justified.
      if (!j.IsLogical()) j = Value::Logical(false);
    }
  }
  const gui::ColorRef line_colour = static_cast<gui::ColorRef>(
      Number(a.line_colour, static_cast<int>(gui::GetSysColor(gui::kColorBtnShadow))));
  const gui::PenPtr pen = gui::CreatePen(gui::kPsSolid, 1, line_colour);
  if (a.pane.IsBlock()) a.pane = EvalValue(a.pane);
  if (a.text.IsBlock()) a.text = EvalValue(a.text);
  const gui::ColorRef pane = static_cast<gui::ColorRef>(Number(a.pane, 16777215));
  const gui::ColorRef text = static_cast<gui::ColorRef>(Number(a.text, 0));

  dc.SaveDc();
  dc.SetBkMode(gui::kTransparent);
  dc.SetBkColor(pane);
  dc.SelectObject(PaintFont());
  const int text_height = gui::GetTextMetrics(dc).height;
  const bool header = a.row == 0;
  // A header under lNoHead gets height 0, so nothing of it is drawn. With lNoHead set, data row 1
  // starts at y = 0.
  const int height = header && lNoHead ? 0 : text_height + 1 + a.hline;
  const int top = height * (lNoHead ? a.row - 1 : a.row);
  const int bottom = top + height;
  const gui::Rect client = gui::GetClientRect(hWnd);
  const int width = client.right;
  auto width_of = [&](int col) {
    return col >= 1 && col <= static_cast<int>(a.widths.size()) ? a.widths[col - 1] : 0;
  };
  const gui::BrushPtr pane_brush = gui::CreateSolidBrush(pane);
  if (lDrawingSel && lCellStyle && nColAct > 0) {
    int left = 0;
    // Sums the widths of the scrolled-past columns before the active one. With first_col 2,
    // nColAct 4 and widths 50,60,70,80, the cell spans 130 to 210.
    for (int c = a.first_col; c < nColAct; ++c) left += width_of(c);
    const gui::Rect cell{client.left + left, top, client.left + left + width_of(nColAct), bottom};
    gui::FillRect(dc, cell, *pane_brush);
  } else {
    gui::FillRect(dc, gui::Rect{client.left, top, client.right, bottom}, *pane_brush);
  }
  const unsigned flags = gui::kDtSingleLine | gui::kDtVCenter | gui::kDtNoPrefix |
                         (header ? gui::kDtWordEllipsis : 0u);
  const std::vector<Value>& justify =
      aJustify.IsArray() ? aJustify.array()->items : std::vector<Value>{};
  const int count = static_cast<int>(a.values.size());
  int previous_right = -1;
  // Cells are laid left to right from x = 0. With a first width of 50, the first cell spans 0..49
  // and the next starts at 50.
  for (int col = std::max(1, a.first_col); col <= count; ++col) {
    const int w = width_of(col);
    const int left = previous_right + 1;
    if (left > width) break;
    int right = std::min(left + w - 1, width);
    // The last value's cell reaches the right edge of the window.
    if (col == count) right = width;
    const Value& value = a.values[col - 1];
    dc.SetTextColor(lDrawingSel && lCellStyle && col == nColAct
                        ? static_cast<gui::ColorRef>(nClrForeFocus)
                        : text);
    if (wbrowse_paint::IsImageReference(value)) {
      DrawStripImage(dc, value, top, left, bottom, right);
    } else if (a.tree && value.IsNumber()) {
      // In a tree, a number is a bitmap handle. The bitmap is drawn with the colour of its
      // top-left pixel left out.
      if (const gui::BitmapPtr bmp = gui::BitmapFrom(static_cast<gui::Hgdi>(value.num()))) {
        gui::DrawBitmapTransparent(dc, *bmp, left, top, bmp->Pixel(0, 0));
      }
    } else if (a.tree) {
      gui::Rect box{left + 2, top, right - 2, bottom};
      gui::DrawText(dc, CVALTOCHAR(value), box, flags);
    } else {
      const bool right_justified = col - 1 < static_cast<int>(justify.size()) &&
                                   justify[col - 1].IsLogical() && justify[col - 1].logical();
      const bool pressed = header && col == a.pressed;
      // A pressed header cell's text moves one pixel down and right; a right-justified data
      // cell's text lies so too.
      const bool shifted = right_justified != pressed;
      gui::Rect box = shifted ? gui::Rect{left + 3, top + 1, right - 1, bottom + 1}
                              : gui::Rect{left + 2, top, right - 2, bottom};
      gui::DrawText(dc, CVALTOCHAR(value), box,
                    flags | (right_justified ? gui::kDtRight : gui::kDtLeft));
    }
    if (!a.tree) {
      if (header) {
        // A pressed header cell gets a sunken edge. Every other header cell gets the line-coloured
        // box and a raised box.
        if (col == a.pressed) {
          gui::Rect sunken{left - 1, top - 1, left + w - 1, bottom - 1};
          gui::DrawEdge(dc, sunken, gui::kEdgeSunken, gui::kBfRect);
        } else {
          WNDBOXQZ(dc, top - 1, left - 1, bottom, right, pen);
          WNDBOXRAISED(dc, top, left, bottom - 1, right - 1);
        }
      } else if (nLineStyle == 5) {
        WNDBOXQZ(dc, top - 1, left - 1, bottom, right, pen);
      } else if (nLineStyle == 4) {
        dc.SetTextColor(gui::kBlack);
        const gui::PenPtr dotted = gui::CreatePen(gui::kPsDot, 1, gui::kBlack);
        WNDBOXQZ(dc, top - 1, left - 1, bottom, right, dotted);
      }
    }
    previous_right = right;
  }
  dc.RestoreDc();
  // Runs after RestoreDc, advancing the stripe number for the next line.
  if (a.skip_color.IsBlock()) EvalValue(a.skip_color);
}

// A cell image: the strip's area from one pixel left of the stored image, shrunk to the cell
// when larger, drawn centred with the colour of its top-left pixel (the strip's white) left out.
void TWBrowse::DrawStripImage(gui::Dc& dc, const Value& reference, int top, int left,
                              int bottom, int right) {
  const auto& r = reference.array()->items;
  const int slot = Number(r[0]);
  const int image_w = Number(r[1]);
  const int image_h = Number(r[2]);
  const gui::BitmapPtr strip = BrowseStrip();
  if (strip == nullptr || slot < 1 || image_w <= 0 || image_h <= 0) return;
  // The image is clipped to the cell size. The StretchBlt below shrinks the whole image into that
  // size rather than cropping it.
  const int work_w = std::min(image_w, right - left);
  const int work_h = std::min(image_h, bottom - top);
  if (work_w <= 0 || work_h <= 0) return;
  gui::Dc source = gui::Dc::CreateCompatible(&dc);
  source.SelectObject(strip);
  gui::Dc work = gui::Dc::CreateCompatible(&dc);
  work.SelectObject(gui::CreateBitmap(work_w, work_h));
  // Slot n starts at x = (n - 1) * kStripSlotWidth, so slot 3 begins two slot widths in.
  gui::StretchBlt(work, 0, 0, work_w, work_h, &source, (slot - 1) * kStripSlotWidth, 0, image_w,
                  image_h, gui::kSrcCopy);
  const gui::ColorRef transparent = gui::GetPixel(work, 0, 0);
  // Centred and cut toward zero. A cell from 15 to 30 with a 10-pixel image gives 15 + 7.5 - 5 =
  // 17.5, which becomes 17.
  const int y = static_cast<int>(std::trunc(top + (bottom - top) / 2.0 - work_h / 2.0));
  const int x = static_cast<int>(std::trunc(left + (right - left) / 2.0 - work_w / 2.0));
  gui::TransparentBlt(dc, x, y, work_w, work_h, work, 0, 0, work_w, work_h, transparent);
}

// ---- the icon view (kept from the kit; nothing in the system switches it on)

void TWBrowse::DrawIcons() {
  WithDc([&](gui::Dc& dc) {
    const gui::Rect client = gui::GetClientRect(hWnd);
    gui::FillRect(dc, client, *gui::CreateSolidBrush(static_cast<gui::ColorRef>(
                                  Number(nClrPane, 16777215))));
    // Icons sit on a grid of 50-pixel cells with a 10-pixel margin.
    const int across = client.Width() / 50, down = client.Height() / 50;
    const gui::FontPtr font = gui::CreateFont("Ms Sans Serif", -11);
    int shown = 0, x = 10, y = 10;
    const gui::IconPtr icon = gui::LoadStockIcon(gui::IDI_APPLICATION);
    for (int n = 0; n < across * down; ++n) {
      if (icon != nullptr) gui::DrawIcon(dc, x, y, *icon);
      std::string caption = bIconText.IsBlock() ? CVALTOCHAR(EvalValue(bIconText))
                                                : std::to_string(IsWorkArea() ? Area()->RecNo() : nAt);
      dc.SaveDc();
      dc.SelectObject(font);
      dc.SetTextColor(gui::kWhite);
      dc.SetBkMode(gui::kOpaque);
      dc.SetBkColor(8388608);
      gui::Rect box{x - 10, y + 34, x + 42, y + 48};
      gui::DrawText(dc, caption, box, gui::kDtCenter | gui::kDtSingleLine | gui::kDtNoPrefix);
      dc.RestoreDc();
      ++shown;
      if (Skip(1) < 1) break;
      x += 50;
      // A new row of icons starts once x comes within 32 pixels of the right edge.
      if (x >= client.Width() - 32) {
        x = 10;
        y += 50;
      }
    }
    // Moves back over the records drawn, to the first one shown.
    Skip(-(shown - 1));
  });
}

int TWBrowse::nAtIcon(int row, int col) {
  if (hWnd == 0) return 0;
  const gui::Rect client = gui::GetClientRect(hWnd);
  const int across = std::max(1, client.Width() / 50);
  const int cx = (col - 10) / 50, cy = (row - 10) / 50;
  // Points in the margin, or outside the 32-pixel square at the top-left of each cell, give 0.
  // With across 4, the point col 70, row 65 gives 1 * 4 + 1 + 1 = 6.
  if (col < 10 || row < 10 || (col - 10) % 50 > 32 || (row - 10) % 50 > 32) return 0;
  return cy * across + cx + 1;
}

void TWBrowse::DrawIcon(int n, bool focused) {
  if (n < 1) return;
  WithDc([&](gui::Dc& dc) {
    const gui::Rect client = gui::GetClientRect(hWnd);
    const int across = std::max(1, client.Width() / 50);
    const int x = 10 + ((n - 1) % across) * 50, y = 10 + ((n - 1) / across) * 50;
    // Nothing is drawn unless focused is set.
    if (focused) gui::DrawFocusRect(dc, gui::Rect{x - 2, y - 2, x + 34, y + 34});
  });
}

}  // namespace xb::ui
