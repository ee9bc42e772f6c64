// TWBrowse: moving through the data by keys, mouse, wheel and scroll bars; column resizing.
#include <algorithm>

#include "platform/db/workarea.h"
#include "platform/gui/message.h"
#include "ui/browse/wbrowse.h"
#include "ui/window/window.h"

namespace xb::ui {
namespace wbrowse_move {

constexpr int kSizeWeCursor = 32644;  // IDC_SIZEWE
// The header click's tone: 10000 Hz for one tick of the runtime's clock (1/18.2 s).
constexpr uint32_t kHeaderClickHz = 10000;
constexpr uint32_t kHeaderClickMs = 55;

Value Self(TWBrowse& b) { return Value::FromObject(b.shared_from_this()); }

}  // namespace wbrowse_move

using wbrowse_move::kHeaderClickHz;
using wbrowse_move::kHeaderClickMs;
using wbrowse_move::Self;

// ---- the vertical bar: positions 1..length, the current row's place

bool TWBrowse::HasVScroll() const {
  // Reads the window's actual style, while the range and position setters below check nStyle.
  return hWnd != 0 && (static_cast<uint32_t>(gui::GetWindowLong(hWnd, gui::GWL_STYLE)) &
                       gui::WS_VSCROLL) != 0;
}

void TWBrowse::SetVScrollRange(int length) {
  // The length is kept even without a bar, since VScrollMax reads it. The range is 1..length, or
  // 0..0 for an empty source, and the stored position is clamped into it; length 50 with position
  // 60 gives 50.
  shown_length_ = length;
  if (hWnd == 0 || (nStyle & gui::WS_VSCROLL) == 0) return;
  gui::ScrollInfo si;
  si.fMask = gui::SIF_RANGE | gui::SIF_PAGE | gui::SIF_POS;
  si.nMin = std::min(1, length);
  si.nMax = std::max(0, length);
  si.nPage = 0;
  vpos_ = std::clamp(vpos_, si.nMin, std::max(si.nMin, si.nMax));
  si.nPos = vpos_;
  gui::SetScrollInfo(hWnd, gui::SB_VERT, si, true);
}

int TWBrowse::VScrollPos() const { return vpos_; }

int TWBrowse::VScrollMax() const { return std::max(shown_length_, 0); }

void TWBrowse::VScrollTo(int pos) {
  // Clamped to 1..length, or 0..1 when the length is 0, so GoUp and GoDown can step it past an end
  // without leaving the range.
  vpos_ = std::clamp(pos, std::min(1, VScrollMax()), std::max(1, VScrollMax()));
  if (hWnd != 0 && (nStyle & gui::WS_VSCROLL) != 0) {
    gui::ScrollInfo si;
    si.fMask = gui::SIF_POS;
    si.nPos = vpos_;
    gui::SetScrollInfo(hWnd, gui::SB_VERT, si, true);
  }
}

void TWBrowse::VScrollMove(int delta) { VScrollTo(vpos_ + delta); }

void TWBrowse::HScrollTo(int pos) {
  if (hWnd != 0 && !lTree) gui::SetScrollPos(hWnd, gui::SB_HORZ, pos, true);
}

void TWBrowse::Repaint() {
  if (hWnd == 0) return;
  gui::InvalidateRect(hWnd, nullptr, false);
  gui::UpdateWindow(hWnd);
}

// Called before each key, scroll and click move. It notes the current row in nPRow and, unless
// lTCB is set, replaces bSkipColor and both colours with blocks that read nPRow when rows are
// painted.
void TWBrowse::HoldRowColours() {
  nPRow = nRowPos;
  if (lTCB) return;
  bSkipColor = SelfBlock([](TWBrowse& b, Args) -> Value { return Value::Int(b.nPRow); });
  nClrText = SelfBlock([](TWBrowse& b, Args) -> Value {
    return b.GetPColor(Value(), Value::Int(b.nPRow));
  });
  nClrPane = SelfBlock([](TWBrowse& b, Args) -> Value {
    return b.GetPColor(Value::Int(b.nPRow), Value());
  });
}

// The data rows scrolled by one row height: dir -1 moves them up (a move down at the last row),
// +1 down. The header stays; only the uncovered row is painted afterwards.
void TWBrowse::ScrollOneRow(int dir) {
  if (hWnd == 0) return;
  const int height = nHRow();
  const gui::Rect client = gui::GetClientRect(hWnd);
  gui::Rect clip{client.left, lNoHead ? 0 : height, client.right, client.bottom};
  if (dir > 0) {
    // Moving down, the rows that fall off the bottom must not leave a part row behind.
    const int rows = (clip.bottom - clip.top) / height;
    clip.bottom = clip.top + rows * height;
  } else {
    clip.bottom = clip.top + nRowCount() * height;
  }
  gui::ScrollWindowEx(hWnd, 0, dir * height, &clip, &clip, nullptr, gui::SW_ERASE);
}

// With draw false, as PageUp uses it, nothing is painted and bChange is not run. A failed skip
// sets lHitTop, and at row 1 the screen scrolls down instead of the row number changing. The bar
// steps back even when the skip fails; VScrollTo keeps it in range.
void TWBrowse::GoUp(bool draw) {
  if (LogicLen() < 1 || lHitTop) return;
  if (draw) DrawLine();
  if (Skip(-1) == -1) {
    lHitBottom = false;
    if (nRowPos > 1) {
      --nRowPos;
    } else {
      UC();
      if (draw) ScrollOneRow(+1);
    }
  } else {
    lHitTop = true;
  }
  if (draw) DrawSelect();
  VScrollMove(-1);
  if (draw) EvalIf(bChange, {Self(*this)});
}

void TWBrowse::GoDown(bool draw) {
  if ((LogicLen() < 1 && !lTree) || lHitBottom) return;
  if (draw) DrawLine();
  if (Skip(1) == 1) {
    lHitTop = false;
    if (nRowPos < nRowCount()) {
      ++nRowPos;
    } else {
      DC();
      if (draw) ScrollOneRow(-1);
    }
  } else {
    lHitBottom = true;
  }
  if (draw) DrawSelect();
  VScrollMove(+1);
  if (draw) EvalIf(bChange, {Self(*this)});
}

void TWBrowse::GoLeft() {
  // In cell style the active column moves left alone while that column is shown. Otherwise the
  // first shown column scrolls back with it, neither going below 1.
  if (nColAct <= 1) return;
  if (lCellStyle && IsColVisible(nColAct - 1)) {
    --nColAct;
  } else {
    nColPos = std::max(1, nColPos - 1);
    nColAct = std::max(1, nColAct - 1);
  }
  Repaint();
  HScrollTo(nColAct);
}

void TWBrowse::GoRight() {
  const int columns = ColumnCount();
  if (nColAct >= columns) return;
  ++nColAct;
  while (!IsColVisible(nColAct) && nColPos < nColAct) ++nColPos;
  if (!lCellStyle) nColPos = nColAct;
  Repaint();
  HScrollTo(nColAct);
}

void TWBrowse::GoTop() {
  // Returns at once when lHitTop is already set, so callers that must move clear it first (see
  // VScroll).
  if (LogicLen() < 1 || lHitTop) return;
  EvalIf(bGoTop);
  lHitTop = true;
  lHitBottom = false;
  nRowPos = 1;
  ResetColor();
  nPRow = 0;
  Repaint();
  VScrollTo(1);
  EvalIf(bChange, {Self(*this)});
}

void TWBrowse::GoBottom() {
  const int length = LogicLen();
  if (length < 1 || lHitBottom) return;
  lHitTop = false;
  EvalIf(bGoBottom);
  // Example: 5 records and 10 rows put the record on row 5, while 500 records put it on the last
  // row. The bar's range is reset when the length has changed.
  nRowPos = std::min(length, nRowCount());
  // Every row above the last keeps the pattern's colour set of its screen row.
  Repaint();
  lHitBottom = true;
  if (shown_length_ != length) SetVScrollRange(length);
  VScrollTo(length);
  EvalIf(bChange, {Self(*this)});
}

void TWBrowse::PageUp(int lines) {
  // Moves the record up to n rows without painting. If the top was not reached, the screen row is
  // restored, so the record moves but stays on the same line: from row 4 of 10, with 100 records
  // above, it goes up 10 and stays on row 4.
  const int n = lines > 0 ? lines : nRowCount();
  const int row = nRowPos;
  for (int i = 0; i < n && !lHitTop; ++i) GoUp(false);
  if (!lHitTop) nRowPos = row;
  Repaint();
  EvalIf(bChange, {Self(*this)});
}

void TWBrowse::PageDown(int lines) {
  if (LogicLen() < 1) return;
  const int n = lines > 0 ? lines : nRowCount();
  const int row = nRowPos;
  for (int i = 0; i < n && !lHitBottom; ++i) GoDown(false);
  if (!lHitBottom) nRowPos = row;
  Repaint();
  EvalIf(bChange, {Self(*this)});
}

// Redraws from the top while keeping the current record, which is looked for among the first
// nRowCount records. Found there, it takes the row of its place, so the 3rd record goes to row 3.
// Past a full screen it is gone to and the old row is kept; when the source ends first, it is gone
// back to.
void TWBrowse::UpStable() {
  count_valid_ = false;
  db::WorkArea* area = Area();
  const int row = nRowPos;
  int keep = 0;
  if (area != nullptr) {
    const db::ScopedCurrent current(area->number());
    keep = RECLOGIC();
  }
  nRowPos = 1;
  GoTop();
  lHitTop = lHitBottom = false;
  if (area != nullptr) {
    int count = 1;
    bool placed = false;
    while (!area->Eof()) {
      if (count > nRowCount()) {
        area->GoTo(keep);
        nRowPos = row;
        placed = true;
        break;
      }
      // The kept record stays current, on its row: the paint draws the rows above it.
      if (static_cast<int>(area->RecNo()) == keep) {
        nRowPos = count;
        placed = true;
        break;
      }
      area->Skip(1);
      ++count;
    }
    if (!placed && keep > 0) area->GoTo(keep);
  }
  SetVScrollRange(LogicLen());
  EvalIf(bChange, {Self(*this)});
  Repaint();
}

// ---- keys

bool TWBrowse::KeyDown(int key, gui::LParam flags) {
  HoldRowColours();
  const bool ctrl = gui::GetKeyState(gui::VK_CONTROL) < 0;
  switch (key) {
    case gui::VK_UP: GoUp(); return true;
    case gui::VK_DOWN: GoDown(); return true;
    case gui::VK_LEFT: GoLeft(); return true;
    case gui::VK_RIGHT: GoRight(); return true;
    case gui::VK_HOME: GoTop(); return true;
    case gui::VK_END: GoBottom(); return true;
    // Ctrl with Page Up or Page Down goes to the top or bottom instead of paging.
    case gui::VK_PRIOR:
      if (ctrl) GoTop();
      else PageUp();
      return true;
    case gui::VK_NEXT:
      if (ctrl) GoBottom();
      else PageDown();
      return true;
    default:
      return TControl::KeyDown(key, flags);
  }
}

bool TWBrowse::KeyChar(int key, gui::LParam flags) {
  HoldRowColours();
  if (key == 18 || key == 3) {  // Ctrl+R, Ctrl+C: a page on the vertical bar
    if (HasVScroll()) VScroll(key == 18 ? gui::SB_PAGEUP : gui::SB_PAGEDOWN, 0);
    return true;
  }
  return TControl::KeyChar(key, flags);
}

gui::LResult TWBrowse::GetDlgCode(gui::LResult own) {
  // Asks for every key while enabled, so arrows, Enter and Tab reach the browse instead of moving
  // the dialog's focus.
  return hWnd != 0 && gui::IsWindowEnabled(hWnd) ? gui::DLGC_WANTALLKEYS : 0;
}

// Called from WM_GETDLGCODE with the key in w. The owner window's nLastKey gets Up, Down, Enter or
// Tab, and 0 for any other key, unless the owner is validating.
void TWBrowse::NoteOwnersLastKey(int key) {
  auto* owner = dynamic_cast<TWindow*>(oWnd);
  if (owner == nullptr || owner->lValidating) return;
  const bool kept = key == gui::VK_UP || key == gui::VK_DOWN || key == gui::VK_RETURN ||
                    key == gui::VK_TAB;
  owner->nLastKey = kept ? key : 0;
}

// ---- scroll bars

void TWBrowse::VScroll(int code, int pos) {
  if (!HasVScroll()) return;
  if (hWnd != gui::GetFocus()) gui::SetFocus(hWnd);
  HoldRowColours();
  switch (code) {
    case gui::SB_LINEUP: GoUp(); break;
    case gui::SB_LINEDOWN: GoDown(); break;
    case gui::SB_PAGEUP: PageUp(); break;
    case gui::SB_PAGEDOWN: PageDown(); break;
    case gui::SB_TOP: GoTop(); break;
    case gui::SB_BOTTOM: GoBottom(); break;
    case gui::SB_THUMBPOSITION: {
      const int length = LogicLen();
      if (length < 1) return;
      // The thumb's place is the bar's 32-bit track position; the message carries 16 bits.
      gui::ScrollInfo si;
      si.fMask = gui::SIF_TRACKPOS | gui::SIF_RANGE;
      int p = pos;
      int lo = 1, hi = length;
      if (gui::GetScrollInfo(hWnd, gui::SB_VERT, &si)) {
        // The 16-bit pos is replaced by the track position when their low 16 bits agree. A thumb
        // at 70000 arrives as 4464, and 70000 & 0xFFFF is 4464, so 70000 is used.
        if ((si.nTrackPos & 0xFFFF) == (pos & 0xFFFF)) p = si.nTrackPos;
        lo = si.nMin;
        hi = si.nMax;
      }
      // lHitTop and lHitBottom are cleared first, or GoTop and GoBottom would return at once.
      if (p <= 1) {
        lHitTop = false;
        GoTop();
      } else if (p >= hi) {
        lHitBottom = false;
        GoBottom();
      } else {
        const gui::Cursor old = gui::SetCursor(gui::LoadCursor(gui::IDC_WAIT));
        // GoToRow is tried first. When it fails, the record moves by the distance between the
        // thumb and the bar's stored position.
        if (!GoToRow(p, lo, hi)) Skip(p - VScrollPos());
        gui::SetCursor(old);
        lHitTop = lHitBottom = false;
      }
      VScrollTo(p);
      const int rows = nRowCount();
      // Near either end the row follows the thumb: within rows of the top it is row 1. Near the
      // bottom, rows 10, length 100, hi 100 and p 95 give row 10 - 5 = 5.
      if (p - lo < rows) nRowPos = 1;
      if (hi - p < std::min(rows, length)) nRowPos = std::min(rows, length) - (hi - p);
      nRowPos = std::clamp(nRowPos, 1, std::max(1, rows));
      Repaint();
      EvalIf(bChange, {Self(*this)});
      break;
    }
    default:
      break;
  }
}

void TWBrowse::HScroll(int code, int pos) {
  if (oGet.IsObject()) oGet.object()->Send("End");
  oGet = Value();
  const int columns = std::max(1, ColumnCount());
  switch (code) {
    case gui::SB_LINEUP: GoLeft(); return;
    case gui::SB_LINEDOWN: GoRight(); return;
    case gui::SB_PAGEUP: {
      // Page left moves the first shown column back until the old first column no longer fits, or
      // to column 1, and makes it active.
      const int c = nColPos;
      while (nColPos > 1 && (IsColVisible(c) || nColPos == c)) --nColPos;
      nColAct = nColPos;
      break;
    }
    case gui::SB_PAGEDOWN: {
      // Page right steps past the columns that fit from the first shown one. The first that does
      // not fit becomes both first and active.
      int c = nColPos;
      while (c < columns && (IsColVisible(c) || c == nColPos)) ++c;
      nColPos = nColAct = c;
      break;
    }
    case gui::SB_THUMBPOSITION:
      nColPos = nColAct = std::clamp(pos, 1, columns);
      break;
    case gui::SB_TOP: nColPos = nColAct = 1; break;
    case gui::SB_BOTTOM: nColPos = nColAct = columns; break;
    default: return;
  }
  HScrollTo(nColAct);
  Repaint();
}

// ---- mouse

void TWBrowse::MouseWheel(int keys, int delta, int x, int y) {
  // The wheel's position comes in screen coordinates. In the bottom fifth of the client area it
  // scrolls columns, elsewhere rows, and a positive delta moves up or left.
  const gui::Point client = gui::ScreenToClient(hWnd, {x, y});
  const int height = gui::GetClientRect(hWnd).Height();
  if (client.y > 0.8 * height) {
    KeyDown(delta > 0 ? gui::VK_LEFT : gui::VK_RIGHT, 0);
  } else {
    KeyDown(delta > 0 ? gui::VK_UP : gui::VK_DOWN, 0);
  }
}

// An x at or left of 0 gives nColPos - 1. Otherwise the result is the first shown column whose
// right edge reaches x, or the last column beyond them. Example: widths {40, 60, 80} and nColPos
// 1: x 50 gives 2 and x 500 gives 3.
int TWBrowse::nAtCol(int x) {
  const std::vector<int> widths = GetColSizes();
  const int count = static_cast<int>(widths.size());
  if (x <= 0) return nColPos - 1;
  int sum = 0, col = nColPos;
  for (; col <= count; ++col) {
    sum += widths[col - 1];
    if (sum >= x || col == count) break;
  }
  return std::min(col, std::max(count, nColPos));
}

// A column is visible only when every shown column up to and including it fits in the client
// width. A column left of nColPos or past the last one is not visible, and with no window one of
// positive width never fits.
bool TWBrowse::IsColVisible(int column) {
  if (column < nColPos) return false;
  const std::vector<int> widths = GetColSizes();
  const int usable = (hWnd != 0 ? gui::GetClientRect(hWnd).Width() : 0);
  int sum = 0;
  for (int c = nColPos; c <= column && c <= static_cast<int>(widths.size()); ++c) {
    sum += widths[c - 1];
    if (sum > usable) return false;
  }
  return column <= static_cast<int>(widths.size());
}

// The column whose right edge lies within a pixel of x (0 for none).
int TWBrowse::EdgeAt(int x) {
  const std::vector<int> widths = GetColSizes();
  int edge = 0;
  for (int c = nColPos; c <= static_cast<int>(widths.size()); ++c) {
    edge += widths[c - 1];
    // Example: widths {40, 60} and nColPos 1: an x from 39 to 41 gives 1 and x 100 gives 2. The
    // walk stops once an edge passes x + 1.
    if (std::abs(x - edge) <= 1) return c;
    if (edge > x + 1) break;
  }
  return 0;
}

int TWBrowse::RowAt(int y) {
  const int height = nHRow();
  // Row 0 is the header, and without a header data rows start at 1. Example: row height 20 and y
  // 45 give 2 with a header and 3 without.
  return (height > 0 ? y / height : 0) + (lNoHead ? 1 : 0);
}

bool TWBrowse::LButtonDown(int row, int col, gui::WParam keys) {
  // Drag mode passes clicks straight to TControl. An empty source does too, unless the click is on
  // the header line.
  if (lDrag) return TControl::LButtonDown(row, col, keys);
  const int line = RowAt(row);
  const int length = LogicLen();
  if (length < 1 && line != 0) return TControl::LButtonDown(row, col, keys);
  if (lMChange) {
    if (const int column = EdgeAt(col)) {
      VertLineStart(col, column);
      return true;
    }
  }
  if (hWnd != gui::GetFocus()) gui::SetFocus(hWnd);
  if (line == 0 && !lNoHead) {
    const int column = nAtCol(col);
    const bool has_action = aActions.IsArray() && column >= 1 &&
                            column <= static_cast<int>(aActions.array()->items.size()) &&
                            !aActions.array()->items[column - 1].IsNil();
    // A header with an action is drawn pressed, beeps, runs the action with the browse and the
    // click's point, and is drawn released. A header without one only beeps.
    if (has_action) {
      PaintHeader(column);
      gui::Beep(kHeaderClickHz, kHeaderClickMs);
      EvalIf(aActions.array()->items[column - 1],
             {Self(*this), Value::Int(row), Value::Int(col)});
      PaintHeader(0);
    } else {
      gui::MessageBeep(0);
    }
  } else if (line >= 1 && line <= nRowCount() && line != nRowPos) {
    HoldRowColours();
    DrawLine();
    const int moved = Skip(line - nRowPos);
    nRowPos += moved;
    VScrollMove(moved);
    if (lCellStyle) {
      nColAct = std::max(1, nAtCol(col));
      HScrollTo(nColAct);
    }
    DrawSelect();
    lHitTop = lHitBottom = false;
    EvalIf(bChange, {Self(*this)});
  } else if (lCellStyle) {
    nColAct = std::max(1, nAtCol(col));
    HScrollTo(nColAct);
    Repaint();
  }
  TControl::LButtonDown(row, col, keys);
  return true;
}

TWBrowse::LineArgs TWBrowse::HeaderLine() {
  LineArgs header;
  header.row = 0;
  header.header = true;
  header.values = aHeaders.IsArray() ? aHeaders.array()->items : std::vector<Value>{};
  header.widths = GetColSizes();
  header.first_col = nColPos;
  header.text = Value::Int(nClrForeHead);
  header.pane = Value::Int(nClrBackHead);
  header.hline = nHLine;
  return header;
}

void TWBrowse::PaintHeader(int pressed) {
  if (lNoHead) return;
  LineArgs header = HeaderLine();
  header.pressed = pressed;
  WithDc([&](gui::Dc& dc) { PaintLine(dc, header); });
}

bool TWBrowse::LButtonUp(int row, int col, gui::WParam keys) {
  if (lDrag) return TControl::LButtonUp(row, col, keys);
  if (lCaptured) {
    gui::ReleaseCapture();
    VertLineEnd();
  }
  return TControl::LButtonUp(row, col, keys);
}

bool TWBrowse::MouseMove(int row, int col, gui::WParam keys) {
  if (lDrag) return TControl::MouseMove(row, col, keys);
  // While resizing, the sizing cursor and the guide follow the mouse. Over an edge with lMChange
  // set, only the cursor changes.
  if (lCaptured) {
    gui::SetCursor(wbrowse_move::kSizeWeCursor);
    VertLineMove(col);
    return true;
  }
  if (lMChange && EdgeAt(col) != 0) {
    gui::SetCursor(wbrowse_move::kSizeWeCursor);
    return true;
  }
  return TControl::MouseMove(row, col, keys);
}

bool TWBrowse::LDblClick(int row, int col, gui::WParam keys) {
  // A double click acts only on the current row of a non-empty source. With lAutoEdit it edits the
  // clicked column.
  if (RowAt(row) != nRowPos || LogicLen() < 1) return false;
  if (lAutoEdit) {
    Edit(std::max(1, nAtCol(col)));
    return true;
  }
  return TControl::LDblClick(row, col, keys);
}

void TWBrowse::GotFocus(gui::Hwnd previous) {
  TControl::GotFocus(previous);
  if (nLen > 0 && !cAlias.empty() && !lIconView) DrawSelect();
}

void TWBrowse::LostFocus(gui::Hwnd next) {
  TControl::LostFocus(next);
  if (nLen > 0 && !cAlias.empty() && !lIconView) DrawSelect();
}

void TWBrowse::ReSize(int width, int height) {
  // The row is kept within the new row count. cColor is rebuilt as alternating '1' and '2' for
  // nRowCount + 4 rows, and never fewer than 100.
  nRowPos = std::clamp(nRowPos, 1, std::max(1, nRowCount()));
  const int rows = std::max(nRowCount() + 4, 100);
  cColor.clear();
  for (int i = 0; i < rows; ++i) cColor.push_back(i % 2 == 0 ? '1' : '2');
  TControl::ReSize(width, height);
}

// ---- column resizing

void TWBrowse::VertLineStart(int x, int column) {
  const std::vector<int> widths = GetColSizes();
  int left = 0;
  for (int c = nColPos; c < column && c <= static_cast<int>(widths.size()); ++c) {
    left += widths[c - 1];
  }
  // The guide cannot go left of the column's left edge plus 5. from is where the press began, and
  // guide 0 means no guide is drawn yet.
  resize_ = Resize{column, x, left + 5, 0};
  lCaptured = true;
  gui::SetCapture(hWnd);
}

void TWBrowse::VertLineMove(int x) {
  x = std::max(x, resize_.min);
  const int height = gui::GetClientRect(hWnd).Height();
  WithDc([&](gui::Dc& dc) {
    // Inverting the same strip again erases it, so the old guide is removed before the new one is
    // drawn. Within 2 pixels of the left edge no guide is drawn.
    if (resize_.guide != 0) {
      gui::InvertRect(dc, gui::Rect{resize_.guide - 2, 0, resize_.guide + 2, height});
    }
    resize_.guide = 0;
    if (x - 2 > 0) {
      gui::InvertRect(dc, gui::Rect{x - 2, 0, x + 2, height});
      resize_.guide = x;
    }
  });
}

void TWBrowse::VertLineEnd() {
  lCaptured = false;
  const int column = resize_.column;
  if (column >= 1 && resize_.guide != 0 && aColSizes.IsArray() &&
      column <= static_cast<int>(aColSizes.array()->items.size())) {
    Value& w = aColSizes.array()->items[column - 1];
    // The column grows by how far the guide moved, with 5 as the least width: width 60, pressed at
    // 100 and released at 130, gives 90. A release with no guide drawn leaves the width as it was.
    const int width = (w.IsNumber() ? static_cast<int>(w.num()) : 0) + resize_.guide - resize_.from;
    w = Value::Int(std::max(width, 5));
  }
  resize_ = Resize{};
  Refresh();
}

// ---- layout

void TWBrowse::AdjClient() {
  if (oWnd == nullptr || oWnd->OwnerHwnd() == 0 || hWnd == 0) return;
  const gui::Rect client = gui::GetClientRect(oWnd->OwnerHwnd());
  // The browse fills the owner's client area less its bars. The owner's bar sits on the side its
  // nMode names (1 top, 2 left, 3 right, 4 bottom), and on the top when nMode is not a number.
  int top = -1, left = 0, width = client.Width(), height = client.Height();
  // A bar is recorded both as the owner's bar and in the slot of its side: it is taken off once.
  std::shared_ptr<TControl>* const bar = oWnd->BarSlot(0);
  if (bar != nullptr && *bar != nullptr) {
    const TControl& b = **bar;
    const Value mode = const_cast<TControl&>(b).GetData("nMode");
    switch (mode.IsNumber() ? static_cast<int>(mode.num()) : 1) {
      case 1: top += b.nHeight() - 1; height -= b.nHeight() + 1; break;
      case 2: left = b.nWidth() - 2; width -= b.nWidth() - 2; break;
      case 3: width -= b.nWidth() - 2; break;
      case 4: height -= b.nHeight() - 2; break;
      default: break;
    }
  }
  if (const gui::Hwnd msgbar = oWnd->MsgBarHwnd()) {
    height -= gui::GetClientRect(msgbar).Height() - 4;
  }
  for (int side = 1; side <= 4; ++side) {
    std::shared_ptr<TControl>* slot = oWnd->BarSlot(side);
    if (slot == nullptr || *slot == nullptr) continue;
    if (bar != nullptr && *bar == *slot) continue;
    const TControl& c = **slot;
    switch (side) {
      case 1: top += c.nHeight(); height -= c.nHeight(); break;
      case 2: left += c.nWidth() - 2; width -= c.nWidth() - 2; break;
      case 3: width -= c.nWidth() - 2; break;
      case 4: height -= c.nHeight(); break;
      default: break;
    }
  }
  Move(top, left, width, height);
}

gui::LResult TWBrowse::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  switch (msg) {
    case gui::WM_VSCROLL:
      // Scroll messages with a zero lParam come from the window's own bars and are handled here.
      // Other scroll messages go on to TControl.
      if (l == 0) {
        VScroll(gui::LoWord(w), gui::HiWord(w));
        return 0;
      }
      break;
    case gui::WM_HSCROLL:
      if (l == 0) {
        HScroll(gui::LoWord(w), gui::HiWord(w));
        return 0;
      }
      break;
    case gui::WM_GETDLGCODE:
      NoteOwnersLastKey(static_cast<int>(w));
      break;
    case gui::WM_MOUSEWHEEL:
      MouseWheel(gui::LoWord(w), static_cast<int16_t>(gui::HiWord(w)),
                 static_cast<int16_t>(gui::LoWord(static_cast<uintptr_t>(l))),
                 static_cast<int16_t>(gui::HiWord(static_cast<uintptr_t>(l))));
      return 0;
    default:
      break;
  }
  return TControl::HandleEvent(msg, w, l);
}

}  // namespace xb::ui
