// Laying out and drawing menus: the bar in a window's frame and the pop-ups. The measures are
// the classic look's (platform/gui/README.md, "Menus"): bar rows of SM_CYMENU pixels with items
// of the text width + 16; pop-up items 17 pixels high (separators 9) with an 18-pixel check
// column on the left, the text from x 25, the accelerators right-aligned in a column that ends
// at the 18-pixel submenu-arrow column on the right.
#include <algorithm>

#include "platform/gui/gdi_handles.h"
#include "platform/gui/menu_internal.h"
#include "platform/gui/window_internal.h"

namespace xb::gui::internal {

namespace {

// Both sides are padded, so a bar item is its label's width plus 16: a 30-pixel label gives a
// 46-pixel item.
constexpr int kBarPad = 8;        // each side of a bar item's text
constexpr int kItemHeight = 17;   // a pop-up text item
constexpr int kSepHeight = 9;     // a pop-up separator
constexpr int kCheckColumn = 18;  // the check mark's column, before the text
// The 7 pixels between the end of the 18-pixel check column and x 25 keep the check mark off the
// text.
constexpr int kTextIndent = 25;   // where a pop-up item's text starts (owner-drawn ones too)
constexpr int kArrowColumn = 18;  // the submenu arrow's column, after the text
constexpr int kAccelGap = 12;     // between the longest text and the accelerator column
// LayOutPopup adds this gap before each column that starts with MF_MENUBARBREAK, and PaintPopup
// draws the column's etched line inside it.
constexpr int kBreakGap = 4;      // between the columns of a pop-up with MF_MENUBARBREAK

// Text before and after the tab.
std::string Label(const std::string& text) { return text.substr(0, text.find('\t')); }
// "&Open\tCtrl+O" gives "Ctrl+O" here and "&Open" from Label; with no tab this returns an empty
// string, while Label returns the whole text, because substr(0, npos) keeps everything.
std::string Accelerator(const std::string& text) {
  const size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// The width of a text as drawn with its "&" marks.
int TextWidth(Dc& dc, const std::string& text) {
  // The measurement starts from a zero rectangle, so the width read back is exactly the extent
  // that kDtCalcRect wrote into it.
  Rect r{0, 0, 0, 0};
  DrawText(dc, text, r, kDtSingleLine | kDtCalcRect);
  return r.Width();
}

// This selects the same font that PaintMenuBar and PaintPopup select, so measured widths match
// drawn ones.
Dc MeasuringDc() {
  Dc dc = Dc::CreateCompatible();
  dc.SelectObject(MenuFont());
  return dc;
}

// The stock numbers 2 to 5 all take the 16 by 14 size of the bar buttons. Any other number is
// looked up as a GDI bitmap; an unknown one measures 0 by 0, which leaves a bar item only its 4
// pixels of padding.
Size BitmapSize(uintptr_t bitmap) {
  if (bitmap == HBMMENU_SYSTEM) return {18, 18};
  if (bitmap >= HBMMENU_MBAR_RESTORE && bitmap <= HBMMENU_MBAR_CLOSE) return {16, 14};
  if (BitmapPtr b = BitmapFrom(static_cast<Hgdi>(bitmap))) return {b->width(), b->height()};
  return {0, 0};
}

// Owner-drawn items are measured by their owner.
Size MeasureOwnerDrawn(Hwnd owner, const MenuItemRecord& it) {
  MeasureItemStruct mis;
  mis.CtlType = ODT_MENU;
  mis.itemID = it.sub != 0 ? it.sub : it.id;
  mis.itemData = it.data;
  mis.itemHeight = kItemHeight;
  if (owner != 0) SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LParam>(&mis));
  return {static_cast<int>(mis.itemWidth), static_cast<int>(mis.itemHeight)};
}

// The system box is a 14 by 14 square inset 2 pixels into its area. The other stock pictures are a
// 16 by 14 push button centred vertically, with a glyph drawn around its centre (cx, cy).
void DrawStockBitmap(Dc& dc, uintptr_t bitmap, const Rect& r) {
  const BrushPtr text = CreateSolidBrush(GetSysColor(kColorBtnText));
  if (bitmap == HBMMENU_SYSTEM) {
    // A small window: frame, caption band and a white client.
    Rect box{r.left + 2, r.top + 2, r.left + 16, r.top + 16};
    FillRect(dc, box, *CreateSolidBrush(GetSysColor(kColorWindow)));
    FrameRect(dc, box, *text);
    FillRect(dc, Rect{box.left, box.top, box.right, box.top + 4},
             *CreateSolidBrush(GetSysColor(kColorActiveCaption)));
    return;
  }
  // Vertical centring: in a 19-pixel row the button's top is r.top + 2 and its bottom r.top + 16.
  Rect box{r.left, r.top + (r.Height() - 14) / 2, r.left + 16, r.top + (r.Height() - 14) / 2 + 14};
  DrawFrameControl(dc, box, kDfcButton, kDfcsButtonPush);
  const int cx = box.left + 8;
  const int cy = box.top + 7;
  if (bitmap == HBMMENU_MBAR_CLOSE) {
    // Two diagonals of seven 2 by 1 steps each form the close button's cross: one runs down from
    // (cx-4, cy-4), the other up from (cx-4, cy+2).
    for (int i = 0; i < 7; ++i) {
      FillRect(dc, Rect{cx - 4 + i, cy - 4 + i, cx - 2 + i, cy - 3 + i}, *text);
      FillRect(dc, Rect{cx - 4 + i, cy + 2 - i, cx - 2 + i, cy + 3 - i}, *text);
    }
  } else if (bitmap == HBMMENU_MBAR_MINIMIZE) {
    // The minimise glyph is a 6 by 2 bar just below the centre.
    FillRect(dc, Rect{cx - 4, cy + 2, cx + 2, cy + 4}, *text);
  } else {
    // The restore glyph is two overlapping frames, the back one shifted up and to the right.
    FrameRect(dc, Rect{cx - 2, cy - 5, cx + 4, cy}, *text);
    FrameRect(dc, Rect{cx - 5, cy - 2, cx + 1, cy + 4}, *text);
  }
}

void DrawItemBitmap(Dc& dc, uintptr_t bitmap, const Rect& r) {
  // Numbers from HBMMENU_SYSTEM to HBMMENU_MBAR_CLOSE take the stock drawing. Anything else is
  // drawn only if it resolves to a GDI bitmap, left-aligned and centred vertically.
  if (bitmap >= HBMMENU_SYSTEM && bitmap <= HBMMENU_MBAR_CLOSE) {
    DrawStockBitmap(dc, bitmap, r);
  } else if (BitmapPtr b = BitmapFrom(static_cast<Hgdi>(bitmap))) {
    DrawBitmap(dc, *b, r.left, r.top + (r.Height() - b->height()) / 2);
  }
}

// Asks the owner to draw an owner-drawn item.
void OwnerDraw(Dc& dc, Hwnd owner, Hmenu menu, const MenuItemRecord& it, const Rect& r,
               bool selected) {
  DrawItemStruct dis;
  dis.CtlType = ODT_MENU;
  dis.itemID = it.sub != 0 ? it.sub : it.id;
  dis.itemAction = ODA_DRAWENTIRE;
  // The item's MF_ state bits are translated one by one into the ODS_ bits the owner reads.
  dis.itemState = (selected ? ODS_SELECTED : 0) | ((it.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                  ((it.flags & MF_DISABLED) ? ODS_DISABLED : 0) |
                  ((it.flags & MF_CHECKED) ? ODS_CHECKED : 0);
  dis.hwndItem = menu;
  // The owner receives the Dc's address, which points at this caller's Dc only while SendMessage
  // runs.
  dis.hDC = reinterpret_cast<uintptr_t>(&dc);
  dis.left = r.left;
  dis.top = r.top;
  dis.right = r.right;
  dis.bottom = r.bottom;
  dis.itemData = it.data;
  SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LParam>(&dis));
}

// The mark is centred in the check column. The radio mark overlays a 4 by 6 block on a 6 by 4
// block, giving a rounded dot.
void DrawCheck(Dc& dc, const Rect& r, bool radio, ColorRef color) {
  const BrushPtr b = CreateSolidBrush(color);
  const int cx = r.left + kCheckColumn / 2;
  const int cy = r.top + r.Height() / 2;
  if (radio) {
    FillRect(dc, Rect{cx - 2, cy - 3, cx + 2, cy + 3}, *b);
    FillRect(dc, Rect{cx - 3, cy - 2, cx + 3, cy + 2}, *b);
    return;
  }
  // A tick: down three pixels, then up to the right, three pixels thick.
  for (int i = 0; i < 7; ++i) {
    // For i = 0 to 2 y steps down from cy-1 to cy+1; for i = 3 to 6 it climbs cy, cy-1, cy-2,
    // cy-3. Each step is one pixel wide and three high.
    const int y = i < 3 ? cy - 1 + i : cy + 1 - (i - 2);
    FillRect(dc, Rect{cx - 3 + i, y, cx - 2 + i, y + 3}, *b);
  }
}

void DrawArrow(Dc& dc, const Rect& r, ColorRef color) {
  const BrushPtr b = CreateSolidBrush(color);
  // Four one-pixel columns of heights 7, 5, 3 and 1, starting 11 pixels from the right edge, form
  // a right-pointing triangle.
  const int x = r.right - kArrowColumn / 2 - 2;
  const int cy = r.top + r.Height() / 2;
  for (int i = 0; i < 4; ++i) FillRect(dc, Rect{x + i, cy - 3 + i, x + i + 1, cy + 4 - i}, *b);
}

using BarCache = BarLayoutCache;

// Items flow left to right in rows of SM_CYMENU pixels; separators get width 0. A row ends on a
// break flag or when the next item would pass `width`, but never while it is empty, so an item
// wider than the bar stands alone. With width 200 and items of 80, 80 and 60, the third starts a
// second row and the height is two rows.
void LayOutBar(Hmenu menu, int width, BarCache* out) {
  out->items.clear();
  const MenuRecord* m = FindMenu(menu);
  const int row_h = GetSystemMetrics(SM_CYMENU);
  if (m == nullptr) {
    out->height = 0;
    return;
  }
  Dc dc = MeasuringDc();
  int x = 0;
  int y = 0;
  std::vector<size_t> row;  // the items of the row being laid out
  // The shift equals the space left after the row's last item, so the first MF_HELP item and
  // everything after it end flush with the right edge. A row that already overflows (shift not
  // above 0) stays as it is.
  auto end_row = [&] {
    // A help item and those after it go to the right end of the row.
    size_t first_help = row.size();
    for (size_t k = 0; k < row.size(); ++k) {
      if (m->items[row[k]].flags & MF_HELP) {
        first_help = k;
        break;
      }
    }
    if (first_help < row.size()) {
      const int shift = width - out->items[row.back()].right;
      if (shift > 0) {
        for (size_t k = first_help; k < row.size(); ++k) {
          out->items[row[k]].left += shift;
          out->items[row[k]].right += shift;
        }
      }
    }
    row.clear();
  };
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItemRecord& it = m->items[i];
    int w = 0;
    if (it.flags & MF_BITMAP) {
      w = BitmapSize(it.bitmap).cx + 4;
    } else if (it.flags & MF_OWNERDRAW) {
      w = MeasureOwnerDrawn(0, it).cx;
    } else if (!it.IsSeparator()) {
      w = TextWidth(dc, Label(it.text)) + 2 * kBarPad;
    }
    const bool breaks = (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK)) != 0;
    if (!row.empty() && (breaks || x + w > width)) {
      end_row();
      x = 0;
      y += row_h;
    }
    out->items.push_back(Rect{x, y, x + w, y + row_h});
    row.push_back(i);
    x += w;
  }
  end_row();
  // A menu with no items still takes one row.
  out->height = m->items.empty() ? row_h : y + row_h;
}

// Each window keeps one cached layout. It is rebuilt when the menu, the width or the table's
// generation differs, so a change of generation invalidates every window's cache at once.
const BarCache& BarLayoutOf(Hwnd hwnd, Hmenu menu, int width) {
  MenuTableState& t = MenuTable();
  BarCache& c = t.bar_layouts[hwnd];
  if (c.menu != menu || c.width != width || c.generation != t.generation) {
    c.menu = menu;
    c.width = width;
    c.generation = t.generation;
    LayOutBar(menu, width, &c);
  }
  return c;
}

// The bar's left, top and width in window coordinates.
Rect BarArea(const WindowRecord& w) {
  const int frame = FrameWidth(w);
  int top = frame;
  if ((w.style & WS_CAPTION) == WS_CAPTION) top += GetSystemMetrics(SM_CYCAPTION);
  return Rect{frame, top, w.rect.Width() - frame, top};
}

}  // namespace

// The font is created once on first use and shared by every measurement and drawing here.
FontPtr MenuFont() {
  static const FontPtr font = CreateFont("MS Sans Serif", -11);
  return font;
}

// "&&" is a literal ampersand and is skipped, so "&&Save &As" yields 'a'. Only ASCII capitals are
// lowered, and a lone '&' at the end yields 0 because the loop needs a following character.
char MnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    const char c = text[i + 1];
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return 0;
}

// The menu's own brush is used only when it is set and still resolves; otherwise the system menu
// colour is used.
BrushPtr MenuBackground(Hmenu menu) {
  const MenuRecord* m = FindMenu(menu);
  if (m != nullptr && m->back_brush != 0) {
    if (BrushPtr b = BrushFrom(m->back_brush)) return b;
  }
  return GetSysColorBrush(kColorMenu);
}

// The bar spans the window's width minus the frame on both sides, clamped to 0.
int MenuBarHeightOf(Hwnd hwnd, int width) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr || w->IsChild()) return 0;
  const Hmenu menu = GetMenu(hwnd);
  if (menu == 0) return 0;
  const Rect area = BarArea(*w);
  return BarLayoutOf(hwnd, menu, std::max(0, area.Width())).height;
}

Rect BarRect(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr || w->IsChild() || GetMenu(hwnd) == 0) return {};
  Rect area = BarArea(*w);
  area.bottom = area.top + MenuBarHeightOf(hwnd, w->rect.Width());
  return area;
}

// The cached rectangles are relative to the bar, so they are shifted by the bar's origin into
// window coordinates.
std::vector<Rect> BarItemRects(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  const Hmenu menu = GetMenu(hwnd);
  if (w == nullptr || menu == 0) return {};
  const Rect area = BarArea(*w);
  std::vector<Rect> rects = BarLayoutOf(hwnd, menu, std::max(0, area.Width())).items;
  for (Rect& r : rects) r = r.Offset(area.left, area.top);
  return rects;
}

// `selected` is a bar index, and -1 or any out-of-range value selects nothing. MF_HILITE items are
// drawn pressed too: a sunken edge with the text moved down and right by one pixel.
void PaintMenuBar(Dc& dc, Hwnd hwnd, int selected) {
  const Hmenu menu = GetMenu(hwnd);
  const Rect bar = BarRect(hwnd);
  if (menu == 0 || bar.IsEmpty()) return;
  FillRect(dc, bar, *MenuBackground(menu));
  const std::vector<Rect> rects = BarItemRects(hwnd);
  const MenuRecord* m = FindMenu(menu);
  dc.SelectObject(MenuFont());
  dc.SetBkMode(kTransparent);
  for (size_t i = 0; i < rects.size() && i < m->items.size(); ++i) {
    // The item is copied rather than referenced because an owner's WM_DRAWITEM handler may change
    // or destroy the menu.
    const MenuItemRecord it = m->items[i];
    Rect r = rects[i];
    const bool sel = static_cast<int>(i) == selected || (it.flags & MF_HILITE);
    if (it.flags & MF_OWNERDRAW) {
      OwnerDraw(dc, hwnd, menu, it, r, sel);
      // The menu is looked up again after the owner's handler runs, and painting stops if the menu
      // is gone.
      m = FindMenu(menu);
      if (m == nullptr) return;
      continue;
    }
    if (it.flags & MF_BITMAP) {
      DrawItemBitmap(dc, it.bitmap, r.Offset(2, 0));
      continue;
    }
    if (it.IsSeparator()) continue;
    if (sel) {
      Rect edge = r;
      DrawEdge(dc, edge, kBdrSunkenOuter, kBfRect);
    }
    const int shift = sel ? 1 : 0;
    Rect tr = r.Offset(shift, shift);
    if (it.IsGrayed()) {
      // DrawStateText takes a point rather than a rectangle, so the label's extent is measured to
      // centre it by hand.
      const Size ext = [&] {
        Rect c{0, 0, 0, 0};
        DrawText(dc, Label(it.text), c, kDtSingleLine | kDtCalcRect);
        return Size{c.Width(), c.Height()};
      }();
      DrawStateText(dc, nullptr, Label(it.text), tr.left + (tr.Width() - ext.cx) / 2,
                    tr.top + (tr.Height() - ext.cy) / 2, 0, 0, kDstPrefixText | kDssDisabled);
    } else {
      dc.SetTextColor(GetSysColor(kColorMenuText));
      DrawText(dc, Label(it.text), tr, kDtCenter | kDtVCenter | kDtSingleLine);
    }
  }
}

// Items are split into columns at each break flag. A column's width is 25 + widest label + (12 +
// widest accelerator, when any) + 18: a 60-pixel label with a 40-pixel accelerator gives 155, and
// without an accelerator 103. An owner-drawn item widens its column to at least its measured width
// plus 18.
PopupLayout LayOutPopup(Hmenu menu, Hwnd owner) {
  PopupLayout out;
  const MenuRecord* m = FindMenu(menu);
  if (m == nullptr) return out;
  Dc dc = MeasuringDc();
  // Columns: the items between breaks. Each column is as wide as its widest text plus the
  // accelerator column.
  struct Column {
    size_t first = 0, last = 0;  // [first, last)
    bool bar = false;            // started by MF_MENUBARBREAK
  };
  std::vector<Column> cols;
  for (size_t i = 0; i < m->items.size(); ++i) {
    // Item 0 always opens a column, but it never counts as a bar break, so no gap or line is
    // placed at the left edge.
    if (i == 0 || (m->items[i].flags & (MF_MENUBREAK | MF_MENUBARBREAK))) {
      cols.push_back({i, i, (m->items[i].flags & MF_MENUBARBREAK) != 0 && i > 0});
    }
    cols.back().last = i + 1;
  }
  out.items.resize(m->items.size());
  int x = 0;
  int height = 0;
  for (const Column& c : cols) {
    if (c.bar) x += kBreakGap;
    int label_w = 0;
    int accel_w = 0;
    int owner_w = 0;
    std::vector<int> heights;
    for (size_t i = c.first; i < c.last; ++i) {
      const MenuItemRecord& it = m->items[i];
      int h = kItemHeight;
      if (it.IsSeparator()) {
        h = kSepHeight;
      } else if (it.flags & MF_OWNERDRAW) {
        const Size s = MeasureOwnerDrawn(owner, it);
        owner_w = std::max(owner_w, s.cx + kCheckColumn);
        h = s.cy;
      } else if (it.flags & MF_BITMAP) {
        const Size s = BitmapSize(it.bitmap);
        label_w = std::max(label_w, s.cx);
        // A bitmap item gets 1 pixel above and below, but is never shorter than a text row.
        h = std::max(kItemHeight, s.cy + 2);
      } else {
        label_w = std::max(label_w, TextWidth(dc, Label(it.text)));
        const std::string acc = Accelerator(it.text);
        if (!acc.empty()) accel_w = std::max(accel_w, TextWidth(dc, acc));
      }
      heights.push_back(h);
    }
    int w = kTextIndent + label_w + (accel_w > 0 ? kAccelGap + accel_w : 0) + kArrowColumn;
    w = std::max(w, owner_w);
    int y = 0;
    for (size_t i = c.first; i < c.last; ++i) {
      const int h = heights[i - c.first];
      out.items[i] = Rect{x, y, x + w, y + h};
      y += h;
    }
    // Columns are laid out independently from y 0, so the pop-up is as tall as its tallest column.
    height = std::max(height, y);
    x += w;
  }
  out.client = Size{x, height};
  return out;
}

void PaintPopup(Dc& dc, Hmenu menu, Hwnd owner, const PopupLayout& layout, int selected) {
  const MenuRecord* m = FindMenu(menu);
  if (m == nullptr) return;
  FillRect(dc, Rect{0, 0, layout.client.cx, layout.client.cy}, *MenuBackground(menu));
  dc.SelectObject(MenuFont());
  dc.SetBkMode(kTransparent);
  for (size_t i = 0; i < m->items.size() && i < layout.items.size(); ++i) {
    const MenuItemRecord it = m->items[i];
    const Rect r = layout.items[i];
    // Separators are never drawn highlighted, even when `selected` points at one.
    const bool sel = static_cast<int>(i) == selected && !it.IsSeparator();
    // The etched line is 2 pixels wide and drawn inside the 4-pixel gap that LayOutPopup left
    // before the column.
    if (it.flags & MF_MENUBARBREAK && r.left > 0) {
      Rect line{r.left - kBreakGap + 1, 0, r.left - kBreakGap + 3, layout.client.cy};
      DrawEdge(dc, line, kEdgeEtched, kBfLeft);
    }
    if (it.flags & MF_OWNERDRAW) {
      OwnerDraw(dc, owner, menu, it, r, sel);
      m = FindMenu(menu);
      if (m == nullptr) return;
      continue;
    }
    if (it.IsSeparator()) {
      Rect line{r.left + 1, r.top + r.Height() / 2 - 1, r.right - 1, r.top + r.Height() / 2 + 1};
      DrawEdge(dc, line, kEdgeEtched, kBfTop);
      continue;
    }
    ColorRef text = GetSysColor(kColorMenuText);
    if (sel) {
      FillRect(dc, r, *GetSysColorBrush(kColorHighlight));
      // A selected grayed item is drawn in gray text on the highlight instead of the embossed
      // disabled look.
      text = GetSysColor(it.IsGrayed() ? kColorGrayText : kColorHighlightText);
    }
    if (it.flags & MF_CHECKED) DrawCheck(dc, r, (it.flags & MFT_RADIOCHECK) != 0, text);
    if (it.flags & MF_BITMAP) {
      DrawItemBitmap(dc, it.bitmap, Rect{r.left + kCheckColumn, r.top, r.right, r.bottom});
      continue;
    }
    const std::string label = Label(it.text);
    const std::string acc = Accelerator(it.text);
    // The accelerator ends where the arrow column starts, so the keys of a column line up on
    // their right.
    const int acc_x = r.right - kArrowColumn - TextWidth(dc, acc);
    // The text's top is centred using the font height because DrawStateText, like on the bar,
    // takes a point rather than a rectangle.
    if (it.IsGrayed() && !sel) {
      const int ty = r.top + (r.Height() - GetTextMetrics(dc).height) / 2;
      DrawStateText(dc, nullptr, label, r.left + kTextIndent, ty, 0, 0,
                    kDstPrefixText | kDssDisabled);
      if (!acc.empty()) {
        DrawStateText(dc, nullptr, acc, acc_x, ty, 0, 0, kDstPrefixText | kDssDisabled);
      }
    } else {
      dc.SetTextColor(text);
      Rect tr{r.left + kTextIndent, r.top, r.right - kArrowColumn, r.bottom};
      DrawText(dc, label, tr, kDtLeft | kDtVCenter | kDtSingleLine);
      if (!acc.empty()) {
        Rect ar{acc_x, r.top, r.right - kArrowColumn, r.bottom};
        DrawText(dc, acc, ar, kDtLeft | kDtVCenter | kDtSingleLine);
      }
    }
    // Every item with a submenu gets the arrow, in the same colour as its text.
    if (it.sub != 0) DrawArrow(dc, r, text);
  }
}

}  // namespace xb::gui::internal
