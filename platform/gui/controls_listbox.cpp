// The list box: a column of text items with one selected, scrolled by rows. Items are kept in
// the control (text and a number of the caller's), drawn by the control or by the owner
// (LBS_OWNERDRAWFIXED), and chosen with the keyboard, the mouse and the wheel. When the list was
// created with WS_VSCROLL its scroll bar shows only while the items overflow the window.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"
#include "platform/gui/controls_list.h"
#include "platform/xbase/text.h"

namespace xb::gui {
namespace {

using internal::ExtraOf;
using internal::StyleOf;
using internal::ListOwner;

// One entry of the list: its text, and the caller's number set by LB_SETITEMDATA, or the item
// itself when the list keeps no strings.
struct ListItem {
  std::string text;
  uintptr_t data = 0;
};

// Per-window state, created on first use by ListStateOf and shared by every handler; sel is -1
// when nothing is selected, and top is the index of the first row shown, kept within 0..MaxTop by
// UpdateScrollBar.
struct ListState : internal::WindowExtra {
  std::vector<ListItem> items;
  int sel = -1;
  int caret = 0;  // the item with the focus rectangle
  int top = 0;
  int item_height = 0;  // 0: the font's height
  bool wants_bar = false;
  bool focused = false;
  bool tracking = false;  // the mouse was pressed on it and is captured
  int sel_at_press = -1;
  bool owner_set = false;
  ListOwner owner;
  int asked_height = -1;  // the window height its maker gave (integral height shrinks from it)
  bool fitting = false;   // the list is setting its own height
};

// Returns the window's list state, creating it on first use from the window's style; the owner's
// flags are read only here, so changing the style later does not change them.
std::shared_ptr<ListState> ListStateOf(Hwnd hwnd) {
  auto s = ExtraOf<ListState>(hwnd);
  if (!s && IsWindow(hwnd)) {
    s = std::make_shared<ListState>();
    const uint32_t style = StyleOf(hwnd);
    s->wants_bar = (style & WS_VSCROLL) != 0;
    s->owner.owner_draw = (style & LBS_OWNERDRAWFIXED) != 0;
    // Without LBS_OWNERDRAWFIXED a list always keeps strings; an owner-drawn list keeps them only
    // with LBS_HASSTRINGS, and otherwise stores each added value as item data.
    s->owner.has_strings = !s->owner.owner_draw || (style & LBS_HASSTRINGS) != 0;
    s->owner.sorted = (style & LBS_SORT) != 0;
    s->owner.notify_changes = (style & LBS_NOTIFY) != 0;
    internal::SetExtra(hwnd, s);
  }
  return s;
}

// The owner as the list sees it now (a plain list's parent may change).
ListOwner OwnerOf(Hwnd hwnd, const ListState& s) {
  ListOwner o = s.owner;
  // Until SetListOwner is called, the fields that name the owner are worked out again on each
  // call, so a new parent or id is picked up; the flags still come from s.owner.
  if (!s.owner_set) {
    o.notify = GetParent(hwnd);
    o.id = GetDlgCtrlID(hwnd);
    o.ctl_type = ODT_LISTBOX;
    o.item = hwnd;
  }
  return o;
}

int Count(const ListState& s) { return static_cast<int>(s.items.size()); }

// Row height: a set height (LB_SETITEMHEIGHT or an earlier measure) wins; otherwise the font
// height, or, for an owner-drawn list, what the owner answers to WM_MEASUREITEM, which is then
// cached.
int ItemHeight(Hwnd hwnd, ListState& s) {
  if (s.item_height > 0) return s.item_height;
  const int font_height = std::max(1, FontForWindow(hwnd)->metrics().height);
  if (!s.owner.owner_draw) return font_height;
  // A pop-up list has nobody to ask until it is given its owner (a combo box's list, while the
  // combo box is being made).
  if (!s.owner_set && !(StyleOf(hwnd) & WS_CHILD)) return font_height;
  // An owner-drawn list asks its owner once, as Windows does for LBS_OWNERDRAWFIXED.
  const ListOwner o = OwnerOf(hwnd, s);
  MeasureItemStruct mis;
  mis.CtlType = o.ctl_type;
  mis.CtlID = static_cast<uint32_t>(o.id);
  // The owner is offered the font height and may change it; if there is no window to ask, the font
  // height is kept.
  mis.itemHeight = static_cast<uint32_t>(font_height);
  if (o.notify != 0) {
    SendMessage(o.notify, WM_MEASUREITEM, static_cast<WParam>(o.id), reinterpret_cast<LParam>(&mis));
  }
  // Kept within 1..255, the same range that LB_SETITEMHEIGHT accepts; a row height of 0 would
  // divide by zero in VisibleRows and ItemAt.
  s.item_height = std::clamp(static_cast<int>(mis.itemHeight), 1, 255);
  return s.item_height;
}

// Whole rows that fit in the client area (at least one).
int VisibleRows(Hwnd hwnd, ListState& s) {
  // Rounds down, so a partly shown last row does not count: a client area 100 high with 16-pixel
  // rows gives 6.
  return std::max(1, GetClientRect(hwnd).Height() / ItemHeight(hwnd, s));
}

// The largest top that still fills the window, e.g. 10 items and 6 visible rows give 4; 0 when all
// items fit.
int MaxTop(Hwnd hwnd, ListState& s) { return std::max(0, Count(s) - VisibleRows(hwnd, s)); }

// Shows or hides the scroll bar as the items overflow, and sets its range and position.
void UpdateScrollBar(Hwnd hwnd, ListState& s) {
  // Clamping top here is what keeps every scrolling path (wheel, scroll bar, SB_BOTTOM,
  // LB_SETTOPINDEX) in range, since they change top freely and then call Changed.
  s.top = std::clamp(s.top, 0, MaxTop(hwnd, s));
  // wants_bar holds whether WS_VSCROLL was in the creation style; the live style bit is then
  // toggled, so it cannot be used to decide this.
  if (!s.wants_bar) return;
  const bool need = Count(s) > VisibleRows(hwnd, s);
  const uint32_t style = StyleOf(hwnd);
  if (need != ((style & WS_VSCROLL) != 0)) {
    SetWindowLong(hwnd, GWL_STYLE,
                  static_cast<intptr_t>(need ? style | WS_VSCROLL : style & ~WS_VSCROLL));
    InvalidateRect(hwnd, nullptr, true);
  }
  SetScrollRange(hwnd, SB_VERT, 0, MaxTop(hwnd, s), true);
  SetScrollPos(hwnd, SB_VERT, s.top, true);
}

// Common tail after any change to items, selection, top or size: the scroll bar is brought up to
// date and, unless LBS_NOREDRAW, the whole list is repainted.
void Changed(Hwnd hwnd, ListState& s) {
  UpdateScrollBar(hwnd, s);
  if (!(StyleOf(hwnd) & LBS_NOREDRAW)) InvalidateRect(hwnd, nullptr, true);
}

// Moves top by the least amount that puts the row on screen: with 6 rows and top 0, index 8 sets
// top to 3.
void EnsureVisible(Hwnd hwnd, ListState& s, int index) {
  if (index < 0) return;
  const int rows = VisibleRows(hwnd, s);
  if (index < s.top) s.top = index;
  if (index >= s.top + rows) s.top = index - rows + 1;
}

// Sends WM_COMMAND with the id and code to the owner, as the owner handle; nothing is sent when
// there is no owner window or when notifications are off (a plain list without LBS_NOTIFY).
void Notify(Hwnd hwnd, ListState& s, uint16_t code) {
  const ListOwner o = OwnerOf(hwnd, s);
  if (!o.notify_changes || o.notify == 0) return;
  SendMessage(o.notify, WM_COMMAND, MakeWParam(static_cast<uint16_t>(o.id), code),
              static_cast<LParam>(o.item));
}

// Selects an item as the user did (keyboard or mouse): shown, and reported when it changed.
bool UserSelect(Hwnd hwnd, ListState& s, int index, bool notify) {
  // An index out of range is clamped, so -1 from KeyTarget selects the first item and n selects
  // the last; an empty list or LBS_NOSEL changes nothing.
  if (Count(s) == 0 || (StyleOf(hwnd) & LBS_NOSEL)) return false;
  index = std::clamp(index, 0, Count(s) - 1);
  const bool changed = index != s.sel;
  s.sel = s.caret = index;
  EnsureVisible(hwnd, s, index);
  Changed(hwnd, s);
  if (changed && notify) Notify(hwnd, s, LBN_SELCHANGE);
  return changed;
}

// Maps a client point to an item by row: with top 5 and rows 16 high, y 40 gives 5 + 2 = 7; points
// outside the client area or below the last item give -1.
int ItemAt(Hwnd hwnd, ListState& s, Point p) {
  if (!GetClientRect(hwnd).Contains(p)) return -1;
  const int index = s.top + p.y / ItemHeight(hwnd, s);
  return index < Count(s) ? index : -1;
}

// Where a key moves the selection; -1 for a key that does not move it.
int KeyTarget(Hwnd hwnd, ListState& s, int vk) {
  const int n = Count(s);
  if (n == 0) return -1;
  // Moves count from the selection, or from the caret when nothing is selected.
  const int from = s.sel >= 0 ? s.sel : s.caret;
  // A page is one row less than the visible rows, so one row stays in view; at least 1.
  const int page = std::max(1, VisibleRows(hwnd, s) - 1);
  switch (vk) {
    // Up from item 0 gives -1, which callers treat as a move to 0 for VK_UP and VK_PRIOR; with no
    // selection, the arrows go to the first item.
    case VK_UP: case VK_LEFT: return s.sel < 0 ? 0 : from - 1;
    case VK_DOWN: case VK_RIGHT: return s.sel < 0 ? 0 : from + 1;
    case VK_HOME: return 0;
    case VK_END: return n - 1;
    case VK_PRIOR: return from - page;
    case VK_NEXT: return from + page;
    default: return -1;
  }
}

// Case-insensitive prefix test; with exact set the lengths must match too, so it becomes a
// whole-string comparison.
bool EqualNoCasePrefix(std::string_view text, std::string_view prefix, bool exact) {
  if (text.size() < prefix.size() || (exact && text.size() != prefix.size())) return false;
  return ToUpper(text.substr(0, prefix.size())) == ToUpper(prefix);
}

// LB_FINDSTRING(EXACT): the first item after `start` (wrapping) whose text starts with or equals
// `what`, without regard to case; items without text compare their data.
LResult Find(const ListState& s, WParam start, LParam what, bool exact, bool has_strings) {
  const int n = Count(s);
  if (n == 0) return LB_ERR;
  // start is the index after which the search begins; -1 starts at item 0, and so does any value
  // below -1 or past the end.
  const int from = static_cast<int>(static_cast<intptr_t>(start));
  // With 5 items and start 3, the search looks at 4, 0, 1, 2, 3, so the item at start is checked
  // last.
  const int first = (from < -1 || from >= n) ? 0 : from + 1;
  for (int k = 0; k < n; ++k) {
    const ListItem& item = s.items[static_cast<size_t>((first + k) % n)];
    const bool hit = has_strings
                         ? EqualNoCasePrefix(item.text, reinterpret_cast<const char*>(what), exact)
                         : item.data == static_cast<uintptr_t>(what);
    if (hit) return (first + k) % n;
  }
  return LB_ERR;
}

// The place of a new item: its index, or at the end (-1), or sorted.
int InsertAt(ListState& s, int index, ListItem item) {
  const int n = Count(s);
  if (index < 0 || index > n) index = n;
  s.items.insert(s.items.begin() + index, std::move(item));
  if (s.sel >= index) ++s.sel;
  return index;
}

// Case-insensitive place after every item that sorts at or before the text, so equal texts keep
// the order they were added in.
int SortedPlace(const ListState& s, const std::string& text) {
  const std::string key = ToUpper(text);
  int i = 0;
  while (i < Count(s) && ToUpper(s.items[static_cast<size_t>(i)].text) <= key) ++i;
  return i;
}

// Draws one row: an owner-drawn list hands the whole row to the owner through WM_DRAWITEM, and any
// other list fills the selected row with the highlight colour and draws the text in one line.
void PaintItem(Hwnd hwnd, Dc& dc, ListState& s, int index, const Rect& r) {
  const ListItem& item = s.items[static_cast<size_t>(index)];
  const bool selected = index == s.sel;
  const bool enabled = IsWindowEnabled(hwnd);
  if (s.owner.owner_draw) {
    const ListOwner o = OwnerOf(hwnd, s);
    DrawItemStruct dis;
    dis.CtlType = o.ctl_type;
    dis.CtlID = static_cast<uint32_t>(o.id);
    dis.itemID = static_cast<uint32_t>(index);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (selected ? ODS_SELECTED : 0) | (enabled ? 0 : ODS_DISABLED) |
                    (s.focused && index == s.caret ? ODS_FOCUS : 0);
    dis.hwndItem = o.item;  // a combo box's list draws its items as the combo box's
    // hDC carries the address of the Dc being painted, valid only for the duration of the
    // WM_DRAWITEM call.
    dis.hDC = reinterpret_cast<uintptr_t>(&dc);
    dis.left = r.left;
    dis.top = r.top;
    dis.right = r.right;
    dis.bottom = r.bottom;
    dis.itemData = item.data;
    if (o.notify != 0) {
      SendMessage(o.notify, WM_DRAWITEM, static_cast<WParam>(o.id), reinterpret_cast<LParam>(&dis));
    }
    return;
  }
  if (selected) {
    FillRect(dc, r, *internal::SysBrushFor(kColorHighlight));
    dc.SetTextColor(GetSysColor(kColorHighlightText));
  }
  // Text is inset 2 pixels on the left and 1 on the right of the row.
  Rect text_rect{r.left + 2, r.top, r.right - 1, r.bottom};
  unsigned flags = kDtSingleLine | kDtVCenter | kDtNoPrefix;
  if (StyleOf(hwnd) & LBS_USETABSTOPS) flags |= kDtExpandTabs;
  DrawText(dc, item.text, text_rect, flags);
}

// Fills the client area with the brush from WM_CTLCOLORLISTBOX, then draws rows from top until the
// items or the client area run out.
void Paint(Hwnd hwnd, Dc& dc, ListState& s) {
  const Rect client = GetClientRect(hwnd);
  const Brush* brush = internal::ControlColors(hwnd, dc, WM_CTLCOLORLISTBOX);
  FillRect(dc, client, *brush);
  internal::SelectWindowFont(hwnd, dc);
  dc.SetBkMode(kTransparent);
  if (!IsWindowEnabled(hwnd)) dc.SetTextColor(GetSysColor(kColorGrayText));
  // The base colour (grey when disabled) is saved and restored before each row, because a selected
  // row switches to the highlight text colour.
  const ColorRef text_color = dc.text_color();
  const int h = ItemHeight(hwnd, s);
  for (int i = s.top, y = 0; i < Count(s) && y < client.bottom; ++i, y += h) {
    const Rect r{0, y, client.right, y + h};
    dc.SetTextColor(text_color);
    PaintItem(hwnd, dc, s, i, r);
    if (s.focused && i == s.caret && !s.owner.owner_draw) DrawFocusRect(dc, r);
  }
  // A focused empty list still shows a focus rectangle one row high at the top.
  if (s.focused && Count(s) == 0) DrawFocusRect(dc, Rect{0, 0, client.right, h});
}

// One message as the list's handlers see it.
struct ListCall {
  Hwnd hwnd;
  ListState& s;
  uint32_t msg;
  WParam wp;
  LParam lp;
};

// The scroll bar is set up once at creation, so a list created with WS_VSCROLL but with no items
// hides it at once.
LResult OnCreate(const ListCall& c) {
  UpdateScrollBar(c.hwnd, c.s);
  return DefWindowProc(c.hwnd, c.msg, c.wp, c.lp);
}

LResult OnPaint(const ListCall& c) {
  PaintStruct ps;
  Dc dc = BeginPaint(c.hwnd, &ps);
  Paint(c.hwnd, dc, c.s);
  EndPaint(c.hwnd, ps);
  return 0;
}

// Handles LB_ADDSTRING and LB_INSERTSTRING: lp is the text, or with no strings the item data; a
// null text adds an empty item. Returns the new index.
LResult OnAddString(const ListCall& c) {
  ListItem item;
  if (c.s.owner.has_strings) {
    const char* text = reinterpret_cast<const char*>(c.lp);
    item.text = text == nullptr ? "" : text;
  } else {
    item.data = static_cast<uintptr_t>(c.lp);
  }
  int at = -1;
  // LB_INSERTSTRING goes to its given place even in a sorted list; wp -1 appends, and any other
  // value outside 0..count is refused.
  if (c.msg == LB_INSERTSTRING) {
    at = static_cast<int>(static_cast<intptr_t>(c.wp));
    if (at < -1 || at > Count(c.s)) return LB_ERR;
  } else if (c.s.owner.sorted && c.s.owner.has_strings) {
    at = SortedPlace(c.s, item.text);
  }
  const int index = InsertAt(c.s, at, std::move(item));
  Changed(c.hwnd, c.s);
  return index;
}

// Returns the number of items left; deleting the selected item clears the selection, and later
// items move down by one.
LResult OnDeleteString(const ListCall& c) {
  const auto index = static_cast<int>(static_cast<intptr_t>(c.wp));
  if (index < 0 || index >= Count(c.s)) return LB_ERR;
  c.s.items.erase(c.s.items.begin() + index);
  if (c.s.sel == index) {
    c.s.sel = -1;
  } else if (c.s.sel > index) {
    --c.s.sel;
  }
  // The caret is kept inside the remaining items, or at 0 when the list is empty.
  c.s.caret = std::clamp(c.s.caret, 0, std::max(0, Count(c.s) - 1));
  Changed(c.hwnd, c.s);
  return Count(c.s);
}

LResult OnResetContent(const ListCall& c) {
  c.s.items.clear();
  c.s.sel = -1;
  c.s.caret = 0;
  c.s.top = 0;
  Changed(c.hwnd, c.s);
  return 0;
}

// Any index outside the items, -1 included, clears the selection.
LResult OnSetCurSel(const ListCall& c) {
  const auto index = static_cast<int>(static_cast<intptr_t>(c.wp));
  if (index < 0 || index >= Count(c.s)) {
    c.s.sel = -1;
    Changed(c.hwnd, c.s);
    return LB_ERR;  // -1 clears the selection and answers LB_ERR, as on Windows
  }
  c.s.sel = c.s.caret = index;
  EnsureVisible(c.hwnd, c.s, index);
  Changed(c.hwnd, c.s);
  return index;
}

const ListItem* ItemOf(const ListCall& c) {
  const auto index = static_cast<int>(static_cast<intptr_t>(c.wp));
  if (index < 0 || index >= Count(c.s)) return nullptr;
  return &c.s.items[static_cast<size_t>(index)];
}

// Copies the item's text with a terminating zero into the caller's buffer and returns the length
// without it; with no strings it copies the data value and returns its size in bytes.
LResult OnGetText(const ListCall& c) {
  const ListItem* item = ItemOf(c);
  if (item == nullptr) return LB_ERR;
  if (!c.s.owner.has_strings) {
    if (c.lp != 0) std::memcpy(reinterpret_cast<void*>(c.lp), &item->data, sizeof item->data);
    return sizeof item->data;
  }
  if (c.lp != 0) {
    char* out = reinterpret_cast<char*>(c.lp);
    std::memcpy(out, item->text.data(), item->text.size());
    out[item->text.size()] = '\0';
  }
  return static_cast<LResult>(item->text.size());
}

LResult OnGetTextLen(const ListCall& c) {
  const ListItem* item = ItemOf(c);
  if (item == nullptr) return LB_ERR;
  return c.s.owner.has_strings ? static_cast<LResult>(item->text.size())
                               : static_cast<LResult>(sizeof item->data);
}

// Finds the item as LB_FINDSTRING does and selects it through LB_SETCURSEL, which scrolls it into
// view and returns its index.
LResult OnSelectString(const ListCall& c) {
  const LResult found = Find(c.s, c.wp, c.lp, false, c.s.owner.has_strings);
  if (found == LB_ERR) return LB_ERR;
  return SendMessage(c.hwnd, LB_SETCURSEL, static_cast<WParam>(found), 0);
}

LResult OnSetTopIndex(const ListCall& c) {
  const auto index = static_cast<int>(static_cast<intptr_t>(c.wp));
  // Index 0 is accepted on an empty list; Changed then clamps top to MaxTop, so a large index only
  // scrolls as far as the end.
  if (index < 0 || index >= std::max(1, Count(c.s))) return LB_ERR;
  c.s.top = index;
  Changed(c.hwnd, c.s);
  return 0;
}

// The row's rectangle in client coordinates, counted from top, so a row above top gets a negative
// y and one below the window a y past its bottom.
LResult OnGetItemRect(const ListCall& c) {
  const auto index = static_cast<int>(static_cast<intptr_t>(c.wp));
  if (index < 0 || index >= Count(c.s) || c.lp == 0) return LB_ERR;
  const int h = ItemHeight(c.hwnd, c.s);
  const int y = (index - c.s.top) * h;
  *reinterpret_cast<Rect*>(c.lp) = Rect{0, y, GetClientRect(c.hwnd).right, y + h};
  return 1;
}

LResult OnSetItemData(const ListCall& c) {
  const auto index = static_cast<int>(static_cast<intptr_t>(c.wp));
  if (index < 0 || index >= Count(c.s)) return LB_ERR;
  c.s.items[static_cast<size_t>(index)].data = static_cast<uintptr_t>(c.lp);
  return 1;
}

LResult OnSetItemHeight(const ListCall& c) {
  // Only the low 16 bits of lp are read; the accepted range 1..255 matches the one ItemHeight
  // uses.
  const int h = static_cast<int>(c.lp & 0xFFFF);
  if (h <= 0 || h > 255) return LB_ERR;
  c.s.item_height = h;
  Changed(c.hwnd, c.s);
  return 0;
}

// VK_UP and VK_PRIOR may give a negative target at the start of the list; they still reach
// UserSelect, which clamps it to item 0, while other keys with no target are ignored.
LResult OnKeyDown(const ListCall& c) {
  const int to = KeyTarget(c.hwnd, c.s, static_cast<int>(c.wp));
  if (to >= 0 || static_cast<int>(c.wp) == VK_UP || static_cast<int>(c.wp) == VK_PRIOR) {
    if (Count(c.s) > 0) UserSelect(c.hwnd, c.s, to, true);
  }
  return 0;
}

// A typed character selects the next item that starts with it.
LResult OnChar(const ListCall& c) {
  const auto ch = static_cast<char>(c.wp);
  // Control characters and space are ignored, as is any character in a list without strings.
  if (static_cast<unsigned char>(ch) <= ' ' || !c.s.owner.has_strings) return 0;
  const std::string prefix(1, ch);
  // The search starts after the selected item, so typing the same letter again moves to the next
  // match and wraps around; with nothing selected it starts at item 0.
  const LResult found = Find(c.s, static_cast<WParam>(c.s.sel), reinterpret_cast<LParam>(
                                                                    prefix.c_str()),
                             false, true);
  if (found != LB_ERR) UserSelect(c.hwnd, c.s, static_cast<int>(found), true);
  return 0;
}

// A press selects at once without notifying; LBN_SELCHANGE is sent on release, compared with the
// selection saved here, so a drag reports one change.
LResult OnLeftButtonDown(const ListCall& c) {
  if (GetFocus() != c.hwnd) SetFocus(c.hwnd);
  c.s.sel_at_press = c.s.sel;
  const int index = ItemAt(c.hwnd, c.s, Point{XFromLParam(c.lp), YFromLParam(c.lp)});
  if (index >= 0) UserSelect(c.hwnd, c.s, index, false);
  c.s.tracking = true;
  SetCapture(c.hwnd);
  return 0;
}

// Dragging with the button held moves the selection, scrolling when the mouse leaves the list.
LResult OnMouseMove(const ListCall& c) {
  if (!c.s.tracking || Count(c.s) == 0) return 0;
  const int y = YFromLParam(c.lp);
  const int h = ItemHeight(c.hwnd, c.s);
  int index = c.s.top + (y < 0 ? -1 : y / h);
  const int last_row = c.s.top + VisibleRows(c.hwnd, c.s) - 1;
  if (y >= GetClientRect(c.hwnd).bottom) index = last_row + 1;
  UserSelect(c.hwnd, c.s, index, false);
  return 0;
}

// Ends a press started in the list; a release without that press is ignored.
LResult OnLeftButtonUp(const ListCall& c) {
  if (!c.s.tracking) return 0;
  c.s.tracking = false;
  ReleaseCapture();
  if (c.s.sel != c.s.sel_at_press && c.s.sel >= 0) Notify(c.hwnd, c.s, LBN_SELCHANGE);
  return 0;
}

// The second click of a double click selects the item and reports LBN_SELCHANGE if it changed,
// then always LBN_DBLCLK; a double click below the items does nothing.
LResult OnDoubleClick(const ListCall& c) {
  const int index = ItemAt(c.hwnd, c.s, Point{XFromLParam(c.lp), YFromLParam(c.lp)});
  if (index < 0) return 0;
  if (UserSelect(c.hwnd, c.s, index, false)) Notify(c.hwnd, c.s, LBN_SELCHANGE);
  Notify(c.hwnd, c.s, LBN_DBLCLK);
  return 0;
}

// Three rows a notch of the wheel (WHEEL_DELTA = 120), as Windows' default.
LResult OnMouseWheel(const ListCall& c) {
  // The wheel delta is the signed high word of wp; forward (positive) moves top toward the first
  // item.
  const int delta = static_cast<int16_t>(HiWord(c.wp));
  // One notch of 120 gives -3 rows; a delta of 30 gives -90 / 120 = 0 and is ignored, since the
  // division truncates.
  const int rows = -delta * 3 / 120;
  if (rows == 0) return 0;
  c.s.top += rows;
  Changed(c.hwnd, c.s);
  return 0;
}

LResult OnVScroll(const ListCall& c) {
  // Same page size as the page keys: visible rows minus one, at least 1.
  const int page = std::max(1, VisibleRows(c.hwnd, c.s) - 1);
  switch (static_cast<int>(LoWord(c.wp))) {
    case SB_LINEUP: --c.s.top; break;
    case SB_LINEDOWN: ++c.s.top; break;
    case SB_PAGEUP: c.s.top -= page; break;
    case SB_PAGEDOWN: c.s.top += page; break;
    case SB_TOP: c.s.top = 0; break;
    // Past the end on purpose; Changed clamps top to MaxTop.
    case SB_BOTTOM: c.s.top = Count(c.s); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // The notification carries 16 bits; the bar's track position all of them.
      ScrollInfo si;
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(c.hwnd, SB_VERT, &si);
      c.s.top = si.nTrackPos;
      break;
    }
    default: return 0;
  }
  Changed(c.hwnd, c.s);
  return 0;
}

// Repaints so the focus rectangle or ODS_FOCUS follows the focus, and tells the owner with
// LBN_SETFOCUS or LBN_KILLFOCUS.
LResult OnFocus(const ListCall& c, bool focused) {
  c.s.focused = focused;
  InvalidateRect(c.hwnd, nullptr, true);
  Notify(c.hwnd, c.s, focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
  return 0;
}

LResult Redraw(const ListCall& c) {
  Changed(c.hwnd, c.s);
  return DefWindowProc(c.hwnd, c.msg, c.wp, c.lp);
}

// Integral height: a list box on a window (not a combo box's pop-up list) shows whole rows only,
// so its height shrinks to the last whole row, from the height it was given, unless it is
// LBS_NOINTEGRALHEIGHT.
void FitWholeRows(Hwnd hwnd, ListState& s) {
  const uint32_t style = StyleOf(hwnd);
  // fitting stops the SetWindowPos below from fitting again when it re-enters through WM_SIZE.
  if (s.fitting || !(style & WS_CHILD) || (style & LBS_NOINTEGRALHEIGHT)) return;
  const Rect wr = GetWindowRect(hwnd);
  // asked_height is the height to fit from, so repeated fits (e.g. after a font change) start from
  // what the maker gave and not from an already shrunk height.
  if (s.asked_height < 0) s.asked_height = wr.Height();
  const int frame = wr.Height() - GetClientRect(hwnd).Height();
  const int client = s.asked_height - frame;
  const int row = ItemHeight(hwnd, s);
  // A client area that holds at most one row is left as it is.
  if (client <= row) return;
  const int fitted = frame + client / row * row;
  if (fitted == wr.Height()) return;
  s.fitting = true;
  SetWindowPos(hwnd, 0, 0, 0, wr.Width(), fitted, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  s.fitting = false;
}

// A size from outside becomes the new asked height; a size set by FitWholeRows itself is only
// redrawn.
LResult OnSize(const ListCall& c) {
  if (!c.s.fitting) {
    c.s.asked_height = GetWindowRect(c.hwnd).Height();
    FitWholeRows(c.hwnd, c.s);
  }
  return Redraw(c);
}

// A new font can change the row height, so the list is fitted again from the asked height.
LResult OnSetFont(const ListCall& c) {
  const LResult r = Redraw(c);
  FitWholeRows(c.hwnd, c.s);
  return r;
}

// Every message first gets the window's state; without one (the window is gone) it goes to the
// default procedure.
LResult ListProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  auto s = ListStateOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  const ListCall c{hwnd, *s, msg, wp, lp};
  switch (msg) {
    case WM_CREATE: return OnCreate(c);
    case WM_PAINT: return OnPaint(c);
    // Paint fills the whole background itself, so erasing is skipped.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: return OnFocus(c, true);
    case WM_KILLFOCUS: return OnFocus(c, false);
    case WM_KEYDOWN: return OnKeyDown(c);
    case WM_CHAR: return OnChar(c);
    case WM_LBUTTONDOWN: return OnLeftButtonDown(c);
    case WM_MOUSEMOVE: return OnMouseMove(c);
    case WM_LBUTTONUP: return OnLeftButtonUp(c);
    case WM_LBUTTONDBLCLK: return OnDoubleClick(c);
    case WM_MOUSEWHEEL: return OnMouseWheel(c);
    case WM_VSCROLL: return OnVScroll(c);
    case WM_SIZE: return OnSize(c);
    case WM_SETFONT: return OnSetFont(c);
    case WM_ENABLE: return Redraw(c);
    case LB_ADDSTRING:
    case LB_INSERTSTRING: return OnAddString(c);
    case LB_DELETESTRING: return OnDeleteString(c);
    case LB_RESETCONTENT: return OnResetContent(c);
    case LB_SETCURSEL: return OnSetCurSel(c);
    case LB_GETCURSEL: return s->sel;
    // 1 when wp is the selected item, 0 for any other valid item.
    case LB_GETSEL: return ItemOf(c) == nullptr ? LB_ERR : (s->sel == static_cast<int>(wp));
    case LB_GETTEXT: return OnGetText(c);
    case LB_GETTEXTLEN: return OnGetTextLen(c);
    case LB_GETCOUNT: return Count(*s);
    case LB_SELECTSTRING: return OnSelectString(c);
    case LB_FINDSTRING: return Find(*s, wp, lp, false, s->owner.has_strings);
    case LB_FINDSTRINGEXACT: return Find(*s, wp, lp, true, s->owner.has_strings);
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX: return OnSetTopIndex(c);
    case LB_GETITEMRECT: return OnGetItemRect(c);
    case LB_GETITEMDATA: return ItemOf(c) == nullptr ? LB_ERR
                                                     : static_cast<LResult>(ItemOf(c)->data);
    case LB_SETITEMDATA: return OnSetItemData(c);
    case LB_GETCARETINDEX: return s->caret;
    case LB_SETITEMHEIGHT: return OnSetItemHeight(c);
    case LB_GETITEMHEIGHT: return ItemHeight(hwnd, *s);
    case LB_ITEMFROMPOINT: {
      const int index = ItemAt(hwnd, *s, Point{XFromLParam(lp), YFromLParam(lp)});
      // A point that hits no item gives the item count in the low word with 1 in the high word.
      return index >= 0 ? index : MakeLParam(Count(*s), 1);
    }
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

}  // namespace

namespace internal {

// Makes the list report as the given owner from now on; the cached row height is cleared so an
// owner-drawn list measures again with its new owner.
void SetListOwner(Hwnd list, const ListOwner& owner) {
  if (auto s = ListStateOf(list)) {
    s->owner = owner;
    s->owner_set = true;
    s->item_height = 0;
  }
}

// Unlike ListItemHeight, these two do not create state for a window that has none; they give -1 or
// false instead.
int ListItemAt(Hwnd list, Point client) {
  auto s = ExtraOf<ListState>(list);
  return s ? ItemAt(list, *s, client) : -1;
}

int ListItemHeight(Hwnd list) {
  auto s = ListStateOf(list);
  return s ? ItemHeight(list, *s) : 0;
}

// Moves the selection by a key the way WM_KEYDOWN does, but sends no notification, leaving the
// report to the caller.
bool ListMoveByKey(Hwnd list, int vk) {
  auto s = ExtraOf<ListState>(list);
  if (!s || Count(*s) == 0) return false;
  const int to = KeyTarget(list, *s, vk);
  if (to < 0 && vk != VK_UP && vk != VK_PRIOR) return false;
  return UserSelect(list, *s, to, false);
}

void RegisterListBoxClass() {
  WindowClass wc;
  wc.name = kListBoxClass;
  // CS_DBLCLKS is what makes the window get WM_LBUTTONDBLCLK, which OnDoubleClick handles.
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.proc = ListProc;
  RegisterClass(wc);
}

}  // namespace internal

}  // namespace xb::gui
