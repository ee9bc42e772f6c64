// The tree view's drawing: the dotted lines between items, the plus and minus buttons, the
// pictures and the labels of the shown rows.
#include "platform/gui/controls_treeview_items.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"
#include "platform/gui/timer.h"
#include "platform/xbase/text.h"

namespace xb::gui::treeview {

using internal::StyleOf;

// ---------------------------------------------------------------------------------------------
// Drawing.

// Dotted lines as the tree draws them: every other pixel, on the even squares of the grid.
void DottedLine(Dc& dc, int x0, int y0, int x1, int y1, const Brush& brush) {
  // Vertical case: a pixel is set only where x + y is even, so vertical and horizontal lines share
  // one checkerboard and meet cleanly. The end is exclusive; for example, x0 = 10 with y running
  // from 4 to 8 sets y = 4 and 6.
  if (x0 == x1) {
    for (int y = std::min(y0, y1); y < std::max(y0, y1); ++y) {
      if (((x0 + y) & 1) == 0) FillRect(dc, Rect{x0, y, x0 + 1, y + 1}, brush);
    }
  } else {
    for (int x = std::min(x0, x1); x < std::max(x0, x1); ++x) {
      if (((x + y0) & 1) == 0) FillRect(dc, Rect{x, y0, x + 1, y0 + 1}, brush);
    }
  }
}

// Colours and brushes made once per WM_PAINT and handed to every row, so each row does not create
// its own.
struct PaintTools {
  ColorRef back;
  ColorRef fore;
  BrushPtr line;
  BrushPtr window;
  BrushPtr frame;
  BrushPtr mark;
  int text_height;
};

// Draws a row's stub from the centre of its indent column to the image, its vertical segment, and
// a segment for each ancestor whose siblings continue below, so the lines of deeper rows join
// those of the rows above.
void PaintLines(Hwnd hwnd, TreeState& s, Dc& dc, int row, const RowBox& b, const PaintTools& t) {
  const Row& r = Rows(s)[static_cast<size_t>(row)];
  const int cy = b.y + b.height / 2;
  const int cx = b.column - s.indent / 2;
  const bool first_root = r.level == 0 && Sibling(s, r.item, -1) == 0;
  const bool has_next = Sibling(s, r.item, 1) != 0;
  DottedLine(dc, cx, cy, b.column - 1, cy, *t.line);
  // The vertical segment starts at the row's middle for the first root item, since nothing is
  // above it, and otherwise at the row's top. It runs to the bottom when a next sibling follows,
  // else to the middle plus one pixel. For example, a last child with y 32 and height 16 gets a
  // segment from 32 to 41.
  DottedLine(dc, cx, first_root ? cy : b.y, cx, has_next ? b.y + b.height : cy + 1, *t.line);
  // The lines of the ancestors whose siblings continue below.
  HTreeItem a = s.nodes[r.item].parent;
  // Each step up to a parent is one level shallower. The walk stops at the root or after level 0.
  for (int level = r.level - 1; level >= 0 && a != TVI_ROOT; --level) {
    // Without lines at root, level 0 has no column, so depth 0 draws nothing. With lines at root,
    // every depth shifts one column right.
    const int depth = level + (LinesAtRoot(hwnd) ? 1 : 0);
    if (depth > 0 && Sibling(s, a, 1) != 0) {
      // The centre of that ancestor's column, moved by the horizontal scroll. For example, indent
      // 19 at depth 2 gives 38 - 9 = 29, minus `left`.
      const int ax = depth * s.indent - s.indent / 2 - s.left;
      DottedLine(dc, ax, b.y, ax, b.y + b.height, *t.line);
    }
    a = s.nodes[a].parent;
  }
}

// A 9 x 9 box centred on (cx, cy), since the right and bottom are exclusive. A 5-pixel horizontal
// bar always shows; the vertical bar is added only when collapsed, turning the minus into a plus.
void PaintButton(const Node& n, Dc& dc, int cx, int cy, const PaintTools& t) {
  const Rect box{cx - 4, cy - 4, cx + 5, cy + 5};
  FillRect(dc, box, *t.window);
  FrameRect(dc, box, *t.frame);
  FillRect(dc, Rect{cx - 2, cy, cx + 3, cy + 1}, *t.mark);
  if (!Expanded(n)) FillRect(dc, Rect{cx, cy - 2, cx + 1, cy + 3}, *t.mark);
}

void PaintRow(Hwnd hwnd, TreeState& s, Dc& dc, int row, const PaintTools& t) {
  const uint32_t style = StyleOf(hwnd);
  const RowBox b = BoxOf(hwnd, s, row);
  const HTreeItem h = RowItem(s, row);
  const Node& n = s.nodes[h];
  if (b.has_column && (style & TVS_HASLINES)) PaintLines(hwnd, s, dc, row, b, t);
  if (b.has_column && (style & TVS_HASBUTTONS) && HasChildren(n)) {
    PaintButton(n, dc, b.column - s.indent / 2, b.y + b.height / 2, t);
  }
  // The caret item is the selection; it is drawn with its selected image and may get the
  // highlight.
  const bool selected = h == s.caret;
  if (s.images != 0 && b.image.Width() > 0) {
    const Size isz = ImageSize(s);
    ImageList_Draw(s.images, selected ? n.selected_image : n.image, dc, b.image.left,
                   b.y + (b.height - isz.cy) / 2, ILD_TRANSPARENT);
  }
  // The highlight shows for the selection while focused, or always with TVS_SHOWSELALWAYS, and for
  // the drop target. Focus or the drop target gives the strong highlight colours; an unfocused
  // selection gets the button face colours.
  const bool shown = (selected && (s.focused || (style & TVS_SHOWSELALWAYS))) || h == s.drop;
  ColorRef fg = t.fore;
  if (shown) {
    const bool strong = s.focused || h == s.drop;
    const BrushPtr b2 = CreateSolidBrush(GetSysColor(strong ? kColorHighlight : kColorBtnFace));
    FillRect(dc, b.label, *b2);
    fg = strong ? GetSysColor(kColorHighlightText) : GetSysColor(kColorBtnText);
  }
  dc.SetTextColor(fg);
  // The text sits 2 pixels inside the label box and is centred vertically on the row's height.
  TextOut(dc, b.label.left + 2, b.y + (b.height - t.text_height) / 2, n.text);
  if (selected && s.focused) DrawFocusRect(dc, b.label);
}

// Clears the whole client area to the background, then paints each row from `top` that can show.
LResult Paint(Hwnd hwnd, TreeState& s) {
  PaintStruct ps;
  Dc dc = BeginPaint(hwnd, &ps);
  PaintTools t;
  t.back = s.back != CLR_NONE ? s.back : GetSysColor(kColorWindow);
  t.fore = s.fore != CLR_NONE ? s.fore : GetSysColor(kColorWindowText);
  t.line = CreateSolidBrush(GetSysColor(kColorGrayText));
  t.window = CreateSolidBrush(t.back);
  t.frame = CreateSolidBrush(GetSysColor(kColorGrayText));
  t.mark = CreateSolidBrush(t.fore);
  const Rect client = GetClientRect(hwnd);
  FillRect(dc, client, *t.window);
  internal::SelectWindowFont(hwnd, dc);
  dc.SetBkMode(kTransparent);
  t.text_height = FontForWindow(hwnd)->metrics().height;
  const int count = static_cast<int>(Rows(s).size());
  // One row more than fit whole, for a partly shown last row, but never past the row count. For
  // example, a client height of 100 with rows of 16 paints 7 rows from `top`.
  const int last = std::min(count, s.top + client.Height() / ItemHeight(hwnd, s) + 1);
  for (int row = s.top; row < last; ++row) PaintRow(hwnd, s, dc, row, t);
  EndPaint(hwnd, ps);
  return 0;
}

}  // namespace xb::gui::treeview
