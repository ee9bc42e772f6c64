// The cell painter and cell geometry of the column browses.
#include "ui/browse/cell_paint.h"

#include <map>
#include <string>

#include "platform/gui/bmp.h"
#include "platform/gui/color.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/resource.h"
#include "platform/os/paths.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/value_helpers.h"
#include "ui/browse/browse_strip.h"

namespace xb::ui {
namespace cell_paint {

// Any non-number, nil included, gives the fallback; a number is truncated toward zero by the cast,
// so 2.9 gives 2 and -2.9 gives -2.
int Num(const Value& v, int fallback = 0) {
  return v.IsNumber() ? static_cast<int>(v.num()) : fallback;
}

// Lines as Windows draws them: without their end point.
void Line(gui::Dc& dc, int x1, int y1, int x2, int y2) {
  gui::MoveTo(dc, x1, y1);
  gui::LineTo(dc, x2, y2);
}

// A closed frame through the four corners of `r` (right and bottom included).
void Frame(gui::Dc& dc, const gui::Rect& r, const gui::PenPtr& pen) {
  // The pen is selected only for the five segments and the previous pen is put back. Starting at
  // the bottom-left corner and ending there closes the frame exactly, because each LineTo leaves
  // out its end point.
  const gui::PenPtr old = dc.SelectObject(pen);
  gui::MoveTo(dc, r.left, r.bottom);
  gui::LineTo(dc, r.right, r.bottom);
  gui::LineTo(dc, r.right, r.top);
  gui::LineTo(dc, r.left, r.top);
  gui::LineTo(dc, r.left, r.bottom);
  dc.SelectObject(old);
}

// The images that cells name by file or resource, loaded once. A failed load is not kept, so
// the next paint tries again.
gui::BitmapPtr NamedImage(const Value& name, int kind) {
  // Keyed by how the name is read plus the name as text, so a file "a" and a resource named "a"
  // are separate entries. The map is allocated once and never deleted.
  static auto* cache = new std::map<std::string, gui::BitmapPtr>;
  // Kinds up to 10, zero and negatives included, read a file; 12 reads a named resource; every
  // other kind (11, 13 and up) reads a numbered resource.
  const char* how = kind <= 10 ? "file:" : kind == 12 ? "name:" : "number:";
  const std::string key = how + CVALTOCHAR(name);
  if (auto it = cache->find(key); it != cache->end()) return it->second;
  gui::BitmapPtr loaded;
  if (kind <= 10) {
    // An empty or non-text name loads nothing, so it is neither cached nor drawn.
    if (name.IsText() && !name.text().empty()) {
      const auto path = os::ResolvePath(name.text());
      if (path.ok()) loaded = gui::ReadBmpFile(path.value()).bitmap;
    }
  } else if (kind == 12) {
    if (name.IsText()) loaded = gui::LoadBitmap(gui::ResourceName(name.text()));
  } else {
    // Only the low 16 bits of the number serve as the resource id: 65537 loads resource 1.
    loaded = gui::LoadBitmap(gui::ResourceName(Num(name) & 0xFFFF));
  }
  if (loaded != nullptr) (*cache)[key] = loaded;
  return loaded;
}

// Where an image of w x h lies in the content box: centred, or at the box's top or left edge
// when it is larger (halves truncated toward zero).
gui::Point Centred(const gui::Rect& box, int w, int h) {
  const int cw = box.Width(), ch = box.Height();
  // Example: a box 17 high and an image 10 high give y = top + 8 - 5 = top + 3.
  const int y = h > ch ? box.top : box.top + ch / 2 - h / 2;
  const int x = w >= cw ? box.left : box.left + cw / 2 - w / 2;
  return {x, y};
}

// An image of the browse strip: its area copied out, the background connected to its top-left
// pixel recoloured to the cell's back colour, drawn centred and cut to the cell.
void DrawStripReference(gui::Dc& dc, const gui::BitmapPtr& strip, const Value& reference,
                        const gui::Rect& box, gui::ColorRef back) {
  const auto& r = reference.array()->items;
  // Slot, width and height in that order; a missing width or height becomes 0 and stops the
  // drawing below.
  const int slot = Num(r[0]);
  const int w = Num(r.size() > 1 ? r[1] : Value());
  const int h = Num(r.size() > 2 ? r[2] : Value());
  if (strip == nullptr || slot < 1 || w <= 0 || h <= 0) return;
  const int cw = box.Width(), ch = box.Height();
  const gui::Point at = Centred(box, w, h);
  // The destination is one pixel left of the centred point and one row shorter than v. A 20-high
  // image in a 16-high box gets v = 17 and is drawn 16 rows high, the box's height; a 10-high
  // image is drawn 9 high.
  const int u = w > cw ? cw + 1 : w;
  const int v = h > ch ? ch + 1 : h;
  // v must be at least 2 so that the drawn height v - 1 is positive.
  if (u <= 0 || v <= 1) return;
  gui::Dc source = gui::Dc::CreateCompatible(&dc);
  source.SelectObject(strip);
  gui::Dc work = gui::Dc::CreateCompatible(&dc);
  work.SelectObject(gui::CreateBitmap(w, h));
  // Slot n starts at x = (n - 1) * kStripSlotWidth + 1 in the strip, so slot 3 copies from 2 *
  // kStripSlotWidth + 1.
  gui::BitBlt(work, 0, 0, w, h, &source, (slot - 1) * kStripSlotWidth + 1, 0, gui::kSrcCopy);
  // The flood fill paints with the work DC's selected brush, so the back-colour brush must be
  // selected first. Every pixel connected to (0, 0) that has that pixel's colour becomes the back
  // colour.
  work.SelectObject(gui::CreateSolidBrush(back));
  gui::ExtFloodFill(work, 0, 0, gui::GetPixel(work, 0, 0), gui::kFloodFillSurface);
  gui::StretchBlt(dc, at.x - 1, at.y, u, v - 1, &work, 0, 0, w, h, gui::kSrcCopy);
}

}  // namespace cell_paint

using cell_paint::Num;

int CellRowHeight(gui::Hwnd hwnd, const gui::FontPtr& font, int hline) {
  // A compatible memory DC only measures. Example: a text height of 13 with hline 2 gives 13 + 2 +
  // 1 = 16.
  gui::Dc dc = gui::Dc::CreateCompatible();
  dc.SelectObject(font != nullptr ? font : gui::FontForWindow(hwnd));
  return gui::GetTextMetrics(dc).height + hline + 1;
}

void TCDRAWCELL(gui::Hwnd hwnd, gui::Dc* given, const CellPaint& cell) {
  // Without a given DC, the window's own DC is taken; otherwise all drawing goes to the given one.
  gui::Dc own = given == nullptr ? gui::GetDC(hwnd) : gui::Dc::CreateCompatible();
  gui::Dc& dc = given != nullptr ? *given : own;
  // SaveDc and RestoreDc bracket both exits, so the font, colours and background mode set here do
  // not stay on the DC.
  dc.SaveDc();
  if (cell.font != nullptr) dc.SelectObject(cell.font);
  const gui::Rect client = gui::GetClientRect(hwnd);
  // Same formula as CellRowHeight, but measured with the DC's font once cell.font is selected.
  const int height = gui::GetTextMetrics(dc).height + cell.hline + 1;
  dc.SetTextColor(cell.text);
  dc.SetBkColor(cell.back);
  const int top = cell.row * height;
  // Example: with height 16, row 5 ends at 96; if the client bottom is 90 the cell is skipped, so
  // a partly visible row is never painted.
  if (top + height > client.bottom || cell.left > client.right) {
    dc.RestoreDc();
    return;
  }
  const int bottom = top + height;
  const int left = cell.left;
  // The cell's own right end; the fill runs two pixels further, under the next cell.
  const int right = cell.width >= 0 && left + cell.width <= client.right ? left + cell.width
                                                                        : client.right;
  gui::FillRect(dc, gui::Rect{left, top, right + 2, bottom}, *gui::CreateSolidBrush(cell.back));
  // The content box is inset two pixels on each side; text and images are placed within it.
  gui::Rect box{left + 2, top, right - 2, bottom};
  const bool header = cell.row == 0;

  if (cell.image) {
    const Value& v = cell.value;
    // Three items or fewer make a strip reference; a longer array must hold the name at index 3
    // and the kind at index 4.
    if (v.IsArray() && v.array()->items.size() <= 3) {
      cell_paint::DrawStripReference(dc, cell.strip, v, box, cell.back);
    } else if (v.IsArray()) {
      const auto& items = v.array()->items;
      if (const gui::BitmapPtr bmp = cell_paint::NamedImage(items[3], Num(items[4]))) {
        const gui::Point at = cell_paint::Centred(box, bmp->width(), bmp->height());
        // The colour of the bitmap's top-left pixel is left out, letting the fill show through.
        gui::DrawBitmapTransparent(dc, *bmp, at.x, at.y, bmp->Pixel(0, 0));
      }
    } else if (v.IsNumber()) {
      gui::FillRect(dc, box, *gui::CreateSolidBrush(cell.back));
      if (const gui::BitmapPtr bmp = gui::BitmapFrom(static_cast<gui::Hgdi>(v.num()))) {
        // Drawn at its own size from the box's top-left corner, not centred.
        gui::DrawBitmapTransparent(dc, *bmp, box.left, box.top, bmp->Pixel(0, 0));
      }
    }
  } else {
    gui::Rect text_box = box;
    // The text of data rows sits one pixel lower; the header's text stays in the box.
    if (!header) {
      text_box.top += 1;
      text_box.bottom += 1;
    }
    // Any align other than 1 or 2 is left-aligned.
    const unsigned align = cell.align == 1   ? gui::kDtCenter
                           : cell.align == 2 ? gui::kDtRight
                                             : gui::kDtLeft;
    // The text is drawn over the fill without painting its own background.
    dc.SetBkMode(gui::kTransparent);
    // kDtNoPrefix shows '&' as itself; kDtSingleLine with kDtVCenter centres the text vertically.
    gui::DrawText(dc, CVALTOCHAR(cell.value), text_box,
                  align | gui::kDtSingleLine | gui::kDtVCenter | gui::kDtNoPrefix);
  }

  // The lines. The cell covers x in [left, right) and y in [top, bottom).
  const gui::PenPtr black = gui::GetStockPen(gui::kBlackPen);
  const gui::PenPtr shadow =
      gui::CreatePen(gui::kPsSolid, 1, gui::GetSysColor(gui::kColorBtnShadow));
  const gui::PenPtr light =
      gui::CreatePen(gui::kPsSolid, 1, gui::GetSysColor(gui::kColorBtnHighlight));
  if (cell.line_style == kCellRaised) {
    // A header cell keeps its outer pixel for the black frame around it.
    const int inset = header ? 1 : 0;
    // The shadow runs along the bottom and right and the highlight along the top and left. A
    // header's rectangle is one pixel smaller on the right and bottom.
    const gui::Rect r{left, top, right - 1 - inset, bottom - 1 - inset};
    gui::PenPtr old = dc.SelectObject(shadow);
    gui::MoveTo(dc, r.left, r.bottom);
    gui::LineTo(dc, r.right, r.bottom);
    // The line stops at top - 1 because LineTo leaves out its end point, so the right edge reaches
    // the top row.
    gui::LineTo(dc, r.right, r.top - 1);
    dc.SelectObject(light);
    gui::MoveTo(dc, r.right, r.top);
    gui::LineTo(dc, r.left, r.top);
    gui::LineTo(dc, r.left, r.bottom);
    dc.SelectObject(old);
  } else if (cell.line_style != kCellNoLines && !header) {
    // The frame starts one pixel left of the cell, over the previous cell's last column, except at
    // x = 0.
    const gui::Rect r{left > 0 ? left - 1 : left, top, right - 1, bottom};
    if (cell.line_style == kCellDotted) {
      cell_paint::Frame(dc, r, gui::CreatePen(gui::kPsDot, 1, gui::kBlack));
    } else if (cell.line_style == kCellShadowFrame) {
      cell_paint::Frame(dc, r, shadow);
    } else {
      cell_paint::Frame(dc, r, black);
    }
  }
  // Every header cell gets a black frame one pixel up and to the left, whatever its line style.
  if (header) {
    cell_paint::Frame(dc, gui::Rect{left - 1, top - 1, right - 1, bottom - 1}, black);
  }
  dc.RestoreDc();
}

int NTCWROW(gui::Hwnd hwnd, int y, const gui::FontPtr& font, int hline) {
  const int height = CellRowHeight(hwnd, font, hline);
  // Integer division: with rows 16 high, y = 40 gives row 2. A non-positive height gives row 0
  // instead of dividing by zero.
  return height > 0 ? y / height : 0;
}

gui::Rect ATCBRWPOSRECT(gui::Hwnd hwnd, int row, int left, int width, const gui::FontPtr& font,
                        int hline) {
  const gui::Rect window = gui::GetWindowRect(hwnd);
  const int height = CellRowHeight(hwnd, font, hline);
  gui::Rect r;
  // Example: window top 100, row 3, height 16 give top 149 and bottom 165.
  r.top = window.top + row * height + 1;
  r.bottom = r.top + height;
  r.left = window.left + left;
  r.right = r.left + width;
  // Example: window left 0, left 380, width 100 and window right 450 give right 432.
  if (r.right >= window.right) r.right = window.right - 18;
  return r;
}

void TCScrollRows(gui::Hwnd hwnd, int rows, const gui::FontPtr& font, int hline) {
  const int height = CellRowHeight(hwnd, font, hline);
  const gui::Rect client = gui::GetClientRect(hwnd);
  if (height <= 0 || rows == 0) return;
  // The count of whole data rows below the header. A client bottom of 100 and height 16 give (100
  // - 16) / 16 = 5, so the area runs from y 16 to 96.
  const int whole = (client.bottom - height) / height;
  const gui::Rect area{client.left, height, client.right, height + whole * height};
  // The same rectangle serves as scroll and clip area, so the header and the partial last row stay
  // still.
  gui::ScrollWindowEx(hwnd, 0, -rows * height, &area, &area, nullptr, 0);
}

namespace cell_paint {

// Handles arrive as numbers; a non-number gives handle 0.
gui::FontPtr FontArg(const Value& v) { return gui::FontFrom(static_cast<gui::Hgdi>(Num(v))); }
gui::Hwnd HwndArg(const Value& v) { return static_cast<gui::Hwnd>(Num(v)); }

}  // namespace cell_paint

void RegisterCellPaintFunctions(FunctionTable& table) {
  using cell_paint::FontArg;
  using cell_paint::HwndArg;
  // TCDRAWCELL(hWnd, hDC, nRow, nCol, nWidth, uData, nAlign, nClrFore, nClrBack, hFont,
  //            nBitmap, , nLineStyle, nHLine, hBmpBrw)
  table.Register("TCDRAWCELL", [](Args a) -> Value {
    CellPaint c;
    c.row = Num(a[2]);
    c.left = Num(a[3]);
    // A missing or non-number width becomes -1, meaning up to the client's right edge.
    c.width = Num(a[4], -1);
    c.value = a[5];
    c.align = Num(a[6]);
    c.text = static_cast<gui::ColorRef>(a.size() < 8 ? 0 : Num(a[7]));
    // The back colour defaults to 16777215 whether the argument is absent or not a number.
    c.back = static_cast<gui::ColorRef>(a.size() < 9 ? 16777215 : Num(a[8], 16777215));
    c.font = FontArg(a[9]);
    c.image = Num(a[10]) != 0;
    c.line_style = Num(a[12]);
    c.hline = Num(a[13]);
    c.strip = gui::BitmapFrom(static_cast<gui::Hgdi>(Num(a[14])));
    TCDRAWCELL(HwndArg(a[0]), gui::DcFrom(static_cast<gui::Hgdi>(Num(a[1]))), c);
    return Value();
  });
  table.Register("NTCWROW", [](Args a) -> Value {
    // Argument 1 is not read; y, font and extra height are arguments 2 to 4.
    return Value::Int(NTCWROW(HwndArg(a[0]), Num(a[2]), FontArg(a[3]), Num(a[4])));
  });
  table.Register("ATCBRWPOSRECT", [](Args a) -> Value {
    const gui::Rect r = ATCBRWPOSRECT(HwndArg(a[0]), Num(a[1]), Num(a[2]), Num(a[3]),
                                      FontArg(a[4]), Num(a[5]));
    // The array order is top, left, bottom, right.
    return Value::NewArray(
        {Value::Int(r.top), Value::Int(r.left), Value::Int(r.bottom), Value::Int(r.right)});
  });
  table.Register("TCSCROLLROWS", [](Args a) -> Value {
    TCScrollRows(HwndArg(a[0]), Num(a[1]), FontArg(a[2]), Num(a[3]));
    return Value();
  });
}

}  // namespace xb::ui
