// The tab control: the tabs' widths from their texts, the row scrolled by its first shown tab.
#include "platform/gui/controls_tab.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"

namespace xb::gui {
namespace {

using internal::ExtraOf;

// A tab's width is its text width (ampersands removed) plus twice this, plus icon width + 3 when
// it shows an icon.
constexpr int kPadding = 6;     // each side of a tab's text
constexpr int kRowLeft = 2;     // where the first tab starts
// The chosen tab grows by this much to the left, right and top; TotalWidth adds it once for the
// overhang at the row's end.
constexpr int kRaise = 2;       // how much larger the chosen tab is drawn
constexpr int kArrowWidth = 16;  // each scroll arrow

// state is changed and read only through dwStateMask; param is kept for the caller and never
// interpreted.
struct Tab {
  std::string text;
  int image = -1;
  uint32_t state = 0;
  LParam param = 0;
};

// sel is -1 when no tab is chosen. Tabs before first are laid out at negative x, off the left of
// the row.
struct TabState : internal::WindowExtra {
  std::vector<Tab> tabs;
  int sel = -1;
  int first = 0;  // the first tab shown when the row is scrolled
  HImageList images = 0;
  bool focused = false;
};

// State is created only for windows of the tab class; any other window gets null and plain
// DefWindowProc handling.
std::shared_ptr<TabState> TabStateOf(Hwnd hwnd) {
  auto s = ExtraOf<TabState>(hwnd);
  if (!s && internal::IsClass(hwnd, kTabControlClass)) {
    s = std::make_shared<TabState>();
    internal::SetExtra(hwnd, s);
  }
  return s;
}

int Count(const TabState& s) { return static_cast<int>(s.tabs.size()); }

// The row is as tall as the larger of the font height and the icon height, plus 6; icy stays 0
// when the image list gives no size.
int RowHeight(Hwnd hwnd, const TabState& s) {
  int icy = 0;
  ImageList_GetIconSize(s.images, nullptr, &icy);
  return std::max(FontForWindow(hwnd)->metrics().height, icy) + 6;
}

// Example: text 40 pixels wide with a 16-pixel icon gives 40 + 12 + 16 + 3 = 71.
int TabWidth(Hwnd hwnd, const TabState& s, int i) {
  const Tab& t = s.tabs[static_cast<size_t>(i)];
  int w = FontForWindow(hwnd)->TextWidth(internal::StripAmpersands(t.text)) + 2 * kPadding;
  int icx = 0;
  if (t.image >= 0 && ImageList_GetIconSize(s.images, &icx, nullptr)) w += icx + 3;
  return w;
}

int TotalWidth(Hwnd hwnd, const TabState& s) {
  int w = kRowLeft;
  for (int i = 0; i < Count(s); ++i) w += TabWidth(hwnd, s, i);
  return w + kRaise;
}

bool NeedsArrows(Hwnd hwnd, const TabState& s) {
  return TotalWidth(hwnd, s) > GetClientRect(hwnd).Width();
}

// The two arrow buttons (left, right) at the right end of the row.
std::pair<Rect, Rect> Arrows(Hwnd hwnd, const TabState& s) {
  const Rect c = GetClientRect(hwnd);
  const int h = RowHeight(hwnd, s) - 2;
  const Rect right{c.right - kArrowWidth, 0, c.right, h};
  const Rect left{right.left - kArrowWidth, 0, right.left, h};
  return {left, right};
}

// Tab i's rectangle (the unraised one), counted from the first shown tab.
Rect TabRect(Hwnd hwnd, const TabState& s, int i) {
  // Widths are summed from first, in either direction. Example: first 2 and tab 1 60 wide put tab
  // 1 at x = 2 - 60 = -58.
  int x = kRowLeft;
  if (i >= s.first) {
    for (int k = s.first; k < i; ++k) x += TabWidth(hwnd, s, k);
  } else {
    for (int k = i; k < s.first; ++k) x -= TabWidth(hwnd, s, k);
  }
  const int h = RowHeight(hwnd, s);
  return Rect{x, kRaise, x + TabWidth(hwnd, s, i), h};
}

// The right end of the row the tabs may use.
int RowEnd(Hwnd hwnd, const TabState& s) {
  return NeedsArrows(hwnd, s) ? Arrows(hwnd, s).first.left : GetClientRect(hwnd).right;
}

Rect PageArea(Hwnd hwnd, const TabState& s, Rect r) {
  // The display area inside the body's border: 4 pixels in at the sides and bottom, starting 2
  // pixels below the row.
  return Rect{r.left + 4, r.top + RowHeight(hwnd, s) + 2, r.right - 4, r.bottom - 4};
}

int TabAt(Hwnd hwnd, const TabState& s, Point p) {
  // Points on the arrows or to their right hit no tab. The chosen tab's hit area is widened by
  // kRaise and taken up to y = 0 to match how it is drawn.
  if (p.x >= RowEnd(hwnd, s)) return -1;
  for (int i = s.first; i < Count(s); ++i) {
    Rect r = TabRect(hwnd, s, i);
    if (i == s.sel) r = Rect{r.left - kRaise, 0, r.right + kRaise, r.bottom};
    if (r.Contains(p)) return i;
  }
  return -1;
}

// Scrolls the row so that tab i shows whole.
void ShowTab(Hwnd hwnd, TabState& s, int i) {
  if (i < 0 || i >= Count(s)) return;
  // A tab left of the view becomes the first shown; otherwise first advances until the tab's
  // raised right edge fits before RowEnd, stopping at the tab itself so a tab wider than the row
  // is still shown at the start.
  if (i < s.first) s.first = i;
  const int end = RowEnd(hwnd, s);
  while (s.first < i && TabRect(hwnd, s, i).right + kRaise > end) ++s.first;
}

// ---------------------------------------------------------------------------------------------
// Drawing.

struct Pens {
  BrushPtr light;
  BrushPtr shadow;
  BrushPtr dark;
  BrushPtr face;
};

// The chosen tab also reaches one pixel lower, covering the body's top line so it joins the page.
// Edges are light on the left and top with a cut corner pixel, dark and shadow on the right, and
// none along the bottom.
void PaintTab(Hwnd hwnd, const TabState& s, Dc& dc, int i, const Pens& p) {
  Rect r = TabRect(hwnd, s, i);
  const bool chosen = i == s.sel;
  if (chosen) r = Rect{r.left - kRaise, r.top - kRaise, r.right + kRaise, r.bottom + 1};
  FillRect(dc, Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom}, *p.face);
  FillRect(dc, Rect{r.left, r.top + 2, r.left + 1, r.bottom}, *p.light);
  FillRect(dc, Rect{r.left + 1, r.top + 1, r.left + 2, r.top + 2}, *p.light);
  FillRect(dc, Rect{r.left + 2, r.top, r.right - 2, r.top + 1}, *p.light);
  FillRect(dc, Rect{r.right - 2, r.top + 1, r.right - 1, r.top + 2}, *p.dark);
  FillRect(dc, Rect{r.right - 1, r.top + 2, r.right, r.bottom}, *p.dark);
  FillRect(dc, Rect{r.right - 2, r.top + 2, r.right - 1, r.bottom}, *p.shadow);
  const Tab& t = s.tabs[static_cast<size_t>(i)];
  Rect text = r;
  text.top += chosen ? 1 : 2;
  int icx = 0;
  int icy = 0;
  // The icon sits kPadding in from the left, centred vertically; the text is then centred in what
  // is left.
  if (t.image >= 0 && ImageList_GetIconSize(s.images, &icx, &icy)) {
    ImageList_Draw(s.images, t.image, dc, r.left + kPadding,
                   text.top + (text.Height() - icy) / 2, ILD_TRANSPARENT);
    text.left += icx + 3;
  }
  dc.SetTextColor(GetSysColor(IsWindowEnabled(hwnd) ? kColorBtnText : kColorGrayText));
  DrawText(dc, t.text, text, kDtCenter | kDtVCenter | kDtSingleLine);
  if (chosen && s.focused) {
    DrawFocusRect(dc, Rect{r.left + 3, r.top + 3, r.right - 3, r.bottom - 2});
  }
}

// The same four-row triangle as the scroll bar's arrows, pointing left or right.
void PaintArrow(Dc& dc, Rect box, bool left, bool enabled) {
  DrawFrameControl(dc, box, kDfcButton, kDfcsButtonPush);
  const BrushPtr mark = CreateSolidBrush(GetSysColor(enabled ? kColorBtnText : kColorGrayText));
  const int cx = box.left + box.Width() / 2;
  const int cy = box.top + box.Height() / 2;
  for (int i = 0; i < 4; ++i) {
    const int x = left ? cx - 2 + i : cx + 1 - i;
    FillRect(dc, Rect{x, cy - i, x + 1, cy + i + 1}, *mark);
  }
}

LResult Paint(Hwnd hwnd, TabState& s) {
  PaintStruct ps;
  Dc dc = BeginPaint(hwnd, &ps);
  Pens p{CreateSolidBrush(GetSysColor(kColorBtnHighlight)),
         CreateSolidBrush(GetSysColor(kColorBtnShadow)),
         CreateSolidBrush(GetSysColor(kColor3dDkShadow)),
         CreateSolidBrush(GetSysColor(kColorBtnFace))};
  // The face fill covers everything; the body frame below the row then gets light top and left
  // lines and shadow and dark right and bottom lines.
  const Rect c = GetClientRect(hwnd);
  FillRect(dc, c, *p.face);
  const Rect body{c.left, RowHeight(hwnd, s), c.right, c.bottom};
  FillRect(dc, Rect{body.left, body.top, body.right - 1, body.top + 1}, *p.light);
  FillRect(dc, Rect{body.left, body.top, body.left + 1, body.bottom - 1}, *p.light);
  FillRect(dc, Rect{body.right - 2, body.top + 1, body.right - 1, body.bottom - 1}, *p.shadow);
  FillRect(dc, Rect{body.left + 1, body.bottom - 2, body.right - 1, body.bottom - 1}, *p.shadow);
  FillRect(dc, Rect{body.right - 1, body.top, body.right, body.bottom}, *p.dark);
  FillRect(dc, Rect{body.left, body.bottom - 1, body.right, body.bottom}, *p.dark);
  internal::SelectWindowFont(hwnd, dc);
  dc.SetBkMode(kTransparent);
  const int end = RowEnd(hwnd, s);
  // Clipping to RowEnd keeps tabs from drawing under the arrows; RestoreDc removes the clip before
  // the arrows are painted.
  dc.SaveDc();
  dc.IntersectClipRect(Rect{0, 0, end, c.bottom});
  for (int i = s.first; i < Count(s); ++i) {
    if (i != s.sel) PaintTab(hwnd, s, dc, i, p);
  }
  // The chosen tab is painted last so its raised edges overlap its neighbours; if scrolled off to
  // the left it is not painted.
  if (s.sel >= s.first && s.sel < Count(s)) PaintTab(hwnd, s, dc, s.sel, p);
  dc.RestoreDc(-1);
  if (NeedsArrows(hwnd, s)) {
    const auto [left, right] = Arrows(hwnd, s);
    PaintArrow(dc, left, true, s.first > 0);
    // The left arrow is enabled while tabs are hidden on the left, the right one while the last
    // tab ends past the row.
    PaintArrow(dc, right, false, TabRect(hwnd, s, Count(s) - 1).right > end);
  }
  EndPaint(hwnd, ps);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Messages.

struct TabCall {
  Hwnd hwnd;
  TabState& s;
  uint32_t msg;
  WParam wp;
  LParam lp;
};

// The index travels as a signed value, so -1 stays negative and fails the range checks.
int Index(const TabCall& c) { return static_cast<int>(static_cast<intptr_t>(c.wp)); }

LResult Redraw(const TabCall& c) {
  InvalidateRect(c.hwnd, nullptr, true);
  return 0;
}

// The user's choice of a tab: the parent may refuse it.
bool UserSelect(const TabCall& c, int i) {
  // Out-of-range or already-chosen indexes do nothing, so keys at either end have no effect. A
  // nonzero TCN_SELCHANGING answer refuses the choice, and the notification may destroy the
  // window, which is checked before the state is touched.
  if (i < 0 || i >= Count(c.s) || i == c.s.sel) return false;
  NmHdr hdr;
  if (internal::NotifyParentOf(c.hwnd, &hdr, TCN_SELCHANGING) != 0 || !IsWindow(c.hwnd)) {
    return false;
  }
  c.s.sel = i;
  ShowTab(c.hwnd, c.s, i);
  InvalidateRect(c.hwnd, nullptr, true);
  internal::NotifyParentOf(c.hwnd, &hdr, TCN_SELCHANGE);
  return true;
}

void TakeFields(Tab& t, const TcItem& it) {
  if ((it.mask & TCIF_TEXT) && it.pszText != nullptr) t.text = it.pszText;
  if (it.mask & TCIF_IMAGE) t.image = it.iImage;
  if (it.mask & TCIF_PARAM) t.param = it.lParam;
  // Only bits in dwStateMask change. Example: state 01, mask 11, dwState 10 gives 10.
  if (it.mask & TCIF_STATE) t.state = (t.state & ~it.dwStateMask) | (it.dwState & it.dwStateMask);
}

LResult OnInsert(const TabCall& c) {
  const auto* it = reinterpret_cast<const TcItem*>(c.lp);
  if (it == nullptr || Index(c) < 0) return -1;
  // An index past the end appends; a negative index or a null item is refused with -1. The index
  // actually used is returned.
  const int at = std::min(Index(c), Count(c.s));
  Tab t;
  TakeFields(t, *it);
  c.s.tabs.insert(c.s.tabs.begin() + at, std::move(t));
  // A chosen tab at or after the insertion point shifts right, so the same tab stays chosen.
  if (c.s.sel >= at) ++c.s.sel;
  if (c.s.sel < 0) c.s.sel = 0;  // the first tab is chosen, as on Windows
  Redraw(c);
  return at;
}

LResult OnDelete(const TabCall& c) {
  const int i = Index(c);
  if (i < 0 || i >= Count(c.s)) return 0;
  c.s.tabs.erase(c.s.tabs.begin() + i);
  if (c.s.sel == i) {
    c.s.sel = -1;  // no tab is chosen until the program chooses one, as on Windows
  } else if (c.s.sel > i) {
    --c.s.sel;
  }
  // Keeps first a valid index, 0 when no tabs remain.
  c.s.first = std::clamp(c.s.first, 0, std::max(0, Count(c.s) - 1));
  Redraw(c);
  return 1;
}

LResult OnGetItem(const TabCall& c) {
  auto* it = reinterpret_cast<TcItem*>(c.lp);
  const int i = Index(c);
  if (it == nullptr || i < 0 || i >= Count(c.s)) return 0;
  const Tab& t = c.s.tabs[static_cast<size_t>(i)];
  if ((it->mask & TCIF_TEXT) && it->pszText != nullptr && it->cchTextMax > 0) {
    // The text is cut to cchTextMax - 1 bytes and always terminated. Example: cchTextMax 4 and
    // "Settings" give "Set".
    const size_t len = std::min(static_cast<size_t>(it->cchTextMax - 1), t.text.size());
    std::memcpy(it->pszText, t.text.data(), len);
    it->pszText[len] = '\0';
  }
  if (it->mask & TCIF_IMAGE) it->iImage = t.image;
  if (it->mask & TCIF_PARAM) it->lParam = t.param;
  if (it->mask & TCIF_STATE) it->dwState = t.state & it->dwStateMask;
  return 1;
}

LResult OnSetItem(const TabCall& c) {
  const auto* it = reinterpret_cast<const TcItem*>(c.lp);
  const int i = Index(c);
  if (it == nullptr || i < 0 || i >= Count(c.s)) return 0;
  TakeFields(c.s.tabs[static_cast<size_t>(i)], *it);
  Redraw(c);
  return 1;
}

// Unlike a user's choice this sends no notifications and cannot be refused; it returns the
// previous choice, or -1 for a bad index.
LResult OnSetCurSel(const TabCall& c) {
  const int old = c.s.sel;
  const int i = Index(c);
  if (i < 0 || i >= Count(c.s)) return -1;
  c.s.sel = i;
  ShowTab(c.hwnd, c.s, i);
  Redraw(c);
  return old;
}

LResult OnGetItemRect(const TabCall& c) {
  auto* r = reinterpret_cast<Rect*>(c.lp);
  const int i = Index(c);
  if (r == nullptr || i < 0 || i >= Count(c.s)) return 0;
  *r = TabRect(c.hwnd, c.s, i);
  return 1;
}

LResult OnHitTest(const TabCall& c) {
  auto* ht = reinterpret_cast<TcHitTestInfo*>(c.lp);
  if (ht == nullptr) return -1;
  const int i = TabAt(c.hwnd, c.s, ht->pt);
  ht->flags = i < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
  return i;
}

LResult OnAdjustRect(const TabCall& c) {
  auto* r = reinterpret_cast<Rect*>(c.lp);
  if (r == nullptr) return 0;
  // A nonzero wParam turns a display area into the window rectangle, undoing PageArea. Example:
  // row 22 and display top 30 give window top 30 - 22 - 2 = 6.
  if (c.wp != 0) {
    const int h = RowHeight(c.hwnd, c.s);
    *r = Rect{r->left - 4, r->top - h - 2, r->right + 4, r->bottom + 4};
  } else {
    *r = PageArea(c.hwnd, c.s, *r);
  }
  return 0;
}

LResult OnButtonDown(const TabCall& c) {
  const Point p{XFromLParam(c.lp), YFromLParam(c.lp)};
  if (NeedsArrows(c.hwnd, c.s)) {
    const auto [left, right] = Arrows(c.hwnd, c.s);
    if (left.Contains(p) || right.Contains(p)) {
      // Each arrow press scrolls by one tab; right only while the last tab still ends past the
      // row. An arrow press never chooses a tab.
      const bool more = TabRect(c.hwnd, c.s, Count(c.s) - 1).right > RowEnd(c.hwnd, c.s);
      if (left.Contains(p) && c.s.first > 0) --c.s.first;
      if (right.Contains(p) && more) ++c.s.first;
      return Redraw(c);
    }
  }
  const int i = TabAt(c.hwnd, c.s, p);
  if (i < 0) return 0;
  // Focus is taken before the choice, so the chosen tab is drawn with its focus rectangle.
  if (!(GetWindowLong(c.hwnd, GWL_STYLE) & TCS_FOCUSNEVER)) SetFocus(c.hwnd);
  UserSelect(c, i);
  return 0;
}

LResult OnKeyDown(const TabCall& c) {
  NmTcKeyDown nk;
  nk.wVKey = static_cast<uint16_t>(c.wp);
  // The parent sees every key first and may destroy the window, which is checked before the tabs
  // are read.
  internal::NotifyParentOf(c.hwnd, &nk.hdr, TCN_KEYDOWN);
  if (!IsWindow(c.hwnd) || Count(c.s) == 0) return 0;
  const int n = Count(c.s);
  // With no tab chosen, keys act as though tab 0 were, so Right chooses tab 1.
  const int sel = std::max(0, c.s.sel);
  switch (static_cast<int>(c.wp)) {
    case VK_LEFT: UserSelect(c, sel - 1); break;
    case VK_RIGHT: UserSelect(c, sel + 1); break;
    case VK_HOME: UserSelect(c, 0); break;
    case VK_END: UserSelect(c, n - 1); break;
    case VK_TAB:
      if (GetKeyState(VK_CONTROL) < 0) {
        // Ctrl+Tab cycles with wrap-around. Example: 3 tabs, sel 2 gives (2 + 1) % 3 = 0; with
        // Shift, sel 0 gives (0 + 3 - 1) % 3 = 2.
        UserSelect(c, GetKeyState(VK_SHIFT) < 0 ? (sel + n - 1) % n : (sel + 1) % n);
      }
      break;
    default: break;
  }
  return 0;
}

LResult OnGetDlgCode(const TabCall& c) {
  LResult code = DLGC_WANTARROWS;
  // Tab is claimed only with Ctrl held, so plain Tab still moves focus through a dialog.
  if (c.wp == static_cast<WParam>(VK_TAB) && GetKeyState(VK_CONTROL) < 0) code |= DLGC_WANTTAB;
  return code;
}

LResult OnFocus(const TabCall& c, bool focused) {
  c.s.focused = focused;
  return Redraw(c);
}

// The image list handle is only stored, not owned; the previous one is returned to the caller.
LResult SetImages(const TabCall& c) {
  const HImageList old = c.s.images;
  c.s.images = static_cast<HImageList>(c.lp);
  Redraw(c);
  return static_cast<LResult>(old);
}

LResult TabProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  auto s = TabStateOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  const TabCall c{hwnd, *s, msg, wp, lp};
  switch (msg) {
    case WM_PAINT: return Paint(hwnd, *s);
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return OnGetDlgCode(c);
    case WM_SETFOCUS: return OnFocus(c, true);
    case WM_KILLFOCUS: return OnFocus(c, false);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnButtonDown(c);
    case WM_KEYDOWN: return OnKeyDown(c);
    case WM_SIZE:
    case WM_SETFONT:
    case WM_ENABLE: return Redraw(c);
    case TCM_GETIMAGELIST: return static_cast<LResult>(s->images);
    case TCM_SETIMAGELIST: return SetImages(c);
    case TCM_GETITEMCOUNT: return Count(*s);
    case TCM_GETITEM: return OnGetItem(c);
    case TCM_SETITEM: return OnSetItem(c);
    case TCM_INSERTITEM: return OnInsert(c);
    case TCM_DELETEITEM: return OnDelete(c);
    case TCM_DELETEALLITEMS:
      s->tabs.clear();
      s->sel = -1;
      s->first = 0;
      Redraw(c);
      return 1;
    case TCM_GETITEMRECT: return OnGetItemRect(c);
    case TCM_GETCURSEL: return s->sel;
    case TCM_SETCURSEL: return OnSetCurSel(c);
    case TCM_HITTEST: return OnHitTest(c);
    case TCM_ADJUSTRECT: return OnAdjustRect(c);
    case TCM_GETCURFOCUS: return s->sel;
    case TCM_SETCURFOCUS: return OnSetCurSel(c);
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

}  // namespace

int TabCtrl_InsertText(Hwnd tab, int index, const char* text) {
  TcItem it;
  it.mask = TCIF_TEXT;
  // TcItem's text pointer is non-const; OnInsert only reads from it.
  it.pszText = const_cast<char*>(text);
  return static_cast<int>(
      SendMessage(tab, TCM_INSERTITEM, static_cast<WParam>(index), reinterpret_cast<LParam>(&it)));
}

namespace internal {
void RegisterTabControlClass() {
  WindowClass wc;
  wc.name = kTabControlClass;
  // Double clicks are asked for and handled as ordinary presses, so quick clicks on the arrows
  // each scroll.
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.proc = TabProc;
  RegisterClass(wc);
}
}  // namespace internal

}  // namespace xb::gui
