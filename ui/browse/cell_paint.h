// The cell painter and cell geometry of the column browses: TCDRAWCELL paints one cell (its
// background, its text or image, its lines), NTCWROW finds the row under a y position,
// ATCBRWPOSRECT gives a cell's screen rectangle for an editor laid over it, TCScrollRows moves
// the data rows of a browse window.
//
// One row geometry for all four: the row height is the text height of the font in use plus the
// extra row height plus 1; row 0 is the header and row r starts r row heights below the top of
// the client area.
//
// Cell values in image mode:
//   {slot, width, height}      an image of the browse strip (browse_strip.h), centred in the
//                              cell, shrunk to it, its background recoloured to the cell's;
//   {..., ..., ..., name, kind} an image loaded by name: kind up to 10 a bitmap file, 12 a
//                              bitmap resource by name, any other kind the bitmap resource whose
//                              number is `name`; drawn at its own size, centred, transparent. Each
//                              is loaded once and kept for the next paints (an image that failed to
//                              load is tried again at its next paint);
//   a number                   a bitmap handle (gdi_handles.h), drawn at the cell's top-left
//                              corner with the colour of its top-left pixel left out.
#pragma once

#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

// Line styles of a cell.
inline constexpr int kCellNoLines = 0;
inline constexpr int kCellBlackFrame = 1;
inline constexpr int kCellShadowFrame = 2;
inline constexpr int kCellRaised = 3;
inline constexpr int kCellDotted = 4;

struct CellPaint {
  int row = 0;             // 0: the header
  int left = 0;            // the cell's left x in client pixels
  int width = -1;          // -1: up to the right edge of the client area
  Value value;             // the text (any value, shown as text) or the image
  int align = 0;           // 0 left, 1 centred, 2 right
  gui::ColorRef text = 0;
  gui::ColorRef back = 16777215;
  gui::FontPtr font;       // nullptr: the DC's font
  bool image = false;      // the value is an image
  int line_style = kCellNoLines;
  int hline = 0;           // extra row height
  gui::BitmapPtr strip;    // the browse strip, for strip images
};

// TCDRAWCELL: paints one cell of window `hwnd` on `dc` (nullptr: a DC of the window). A cell
// whose row does not fit whole in the client area, or that starts right of it, is not painted.
void TCDRAWCELL(gui::Hwnd hwnd, gui::Dc* dc, const CellPaint& cell);
// The row height of `font` (nullptr: the window's font) with `hline` extra pixels.
int CellRowHeight(gui::Hwnd hwnd, const gui::FontPtr& font, int hline);
// NTCWROW: the row under the client y (0 = the header).
int NTCWROW(gui::Hwnd hwnd, int y, const gui::FontPtr& font, int hline);
// ATCBRWPOSRECT: the screen rectangle of a cell, measured from the window rectangle: top =
// window top + row * row height + 1, bottom = top + row height, left = window left + `left`,
// right = left + `width`, or window right - 18 when that would reach or pass the window's right.
gui::Rect ATCBRWPOSRECT(gui::Hwnd hwnd, int row, int left, int width, const gui::FontPtr& font,
                        int hline);
// TCScrollRows: scrolls the client area up by `rows` row heights (down when negative), within the
// area below the header row cut to whole rows; nothing is erased or repainted.
void TCScrollRows(gui::Hwnd hwnd, int rows, const gui::FontPtr& font, int hline);

// TCDRAWCELL, NTCWROW, ATCBRWPOSRECT and TCSCROLLROWS by name, with handles for windows, device
// contexts, fonts and bitmaps.
void RegisterCellPaintFunctions(FunctionTable& table);

}  // namespace xb::ui
