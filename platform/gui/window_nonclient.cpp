// The frame of a window: borders, caption and its boxes (close, maximise, minimise), client edges and the window's own
// scroll bars; how a point on it is named (hit test) and what a press there does.
#include <algorithm>
#include <cstdint>
#include <span>
#include <map>

#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"
#include "platform/gui/menu_internal.h"

namespace xb::gui {

using internal::Find;
using internal::SysBrushFor;
using internal::WindowRecord;

namespace internal {

// Brushes handed out as WM_CTLCOLOR answers must outlive the call; these stay for the process.
const Brush* SysBrushFor(int index) {
  static std::map<int, std::pair<ColorRef, BrushPtr>> cache;
  auto& slot = cache[index];
  const ColorRef c = GetSysColor(index);
  if (!slot.second || slot.first != c) {
    static std::vector<BrushPtr> retired;  // earlier answers may still be in use
    if (slot.second) retired.push_back(slot.second);
    slot = {c, CreateSolidBrush(c)};
  }
  return slot.second.get();
}

}  // namespace internal

namespace {

constexpr int kCaptionIconSide = 16;

// Whether the caption shows the icon that opens the system menu: a window with a caption and a
// system menu, unless it has a dialog's modal frame or is a tool window.
bool ShowsCaptionIcon(const WindowRecord& w) {
  return (w.style & WS_CAPTION) == WS_CAPTION && (w.style & WS_SYSMENU) &&
         !(w.ex_style & (WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW));
}

// The rectangle inside a window's border, in window coordinates.
Rect InsideBorder(const WindowRecord& w) {
  const Rect whole{0, 0, w.rect.Width(), w.rect.Height()};
  const int b = internal::FrameWidth(w);
  return whole.Inflate(-b, -b);
}

// A window's own scroll bar, in window coordinates, and its parts.
struct BarParts {
  Rect bar;
  Rect first;  // up / left arrow
  Rect last;   // down / right arrow
  Rect thumb;  // empty when the range is empty
};

BarParts PartsOfBar(const WindowRecord& w, int bar) {
  const Rect c = internal::ClientAreaInWindow(w);
  const int t = GetSystemMetrics(SM_CXVSCROLL);
  BarParts p;
  const bool vert = bar == SB_VERT;
  p.bar = vert ? Rect{c.right, c.top, c.right + t, c.bottom}
               : Rect{c.left, c.bottom, c.right, c.bottom + t};
  const int len = vert ? p.bar.Height() : p.bar.Width();
  const int arrow = std::min(t, len / 2);
  if (vert) {
    p.first = Rect{p.bar.left, p.bar.top, p.bar.right, p.bar.top + arrow};
    p.last = Rect{p.bar.left, p.bar.bottom - arrow, p.bar.right, p.bar.bottom};
  } else {
    p.first = Rect{p.bar.left, p.bar.top, p.bar.left + arrow, p.bar.bottom};
    p.last = Rect{p.bar.right - arrow, p.bar.top, p.bar.right, p.bar.bottom};
  }
  const WindowRecord::ScrollRange& r = w.scroll[vert ? 1 : 0];
  const int shaft = len - 2 * arrow;
  if (internal::ScrollRangeScrolls(r) && shaft > t) {
    // With a page the thumb is as long as the page is of the range; 32-bit positions are
    // scaled in 64 bits.
    const int64_t span = static_cast<int64_t>(r.max) - r.min + 1;
    const int thumb = r.page == 0 ? t
                                  : static_cast<int>(std::clamp<int64_t>(
                                        static_cast<int64_t>(shaft) * r.page / span, 8, shaft));
    const int64_t top = internal::MaxScrollPos(r);
    const int at = r.tracking ? r.track : r.pos;
    const int off = top <= r.min ? 0
                                 : static_cast<int>(static_cast<int64_t>(shaft - thumb) *
                                                    (at - r.min) / (top - r.min));
    p.thumb = vert ? Rect{p.bar.left, p.first.bottom + off, p.bar.right,
                          p.first.bottom + off + thumb}
                   : Rect{p.first.right + off, p.bar.top, p.first.right + off + thumb,
                          p.bar.bottom};
  }
  return p;
}

void PaintBar(Dc& dc, const BarParts& p, bool vert) {
  FillRect(dc, p.bar, *SysBrushFor(kColorScrollBar));
  const BrushPtr mark = CreateSolidBrush(GetSysColor(kColorBtnText));
  for (int k = 0; k < 2; ++k) {
    Rect box = k == 0 ? p.first : p.last;
    DrawFrameControl(dc, box, kDfcButton, kDfcsButtonPush);
    const int cx = box.left + box.Width() / 2;
    const int cy = box.top + box.Height() / 2;
    for (int i = 0; i < 4; ++i) {
      if (vert) {
        const int y = k == 0 ? cy - 2 + i : cy + 1 - i;
        FillRect(dc, Rect{cx - i, y, cx + i + 1, y + 1}, *mark);
      } else {
        const int x = k == 0 ? cx - 2 + i : cx + 1 - i;
        FillRect(dc, Rect{x, cy - i, x + 1, cy + i + 1}, *mark);
      }
    }
  }
  if (!p.thumb.IsEmpty()) {
    Rect t = p.thumb;
    DrawFrameControl(dc, t, kDfcButton, kDfcsButtonPush);
  }
}

// The border of the style; returns what is left inside it.
Rect PaintBorder(Dc& dc, Rect r, uint32_t style, uint32_t ex) {
  if (style & WS_THICKFRAME) {
    DrawEdge(dc, r, kEdgeRaised, kBfRect | kBfAdjust);
    FrameRect(dc, r, *SysBrushFor(kColorActiveBorder));
    r = r.Inflate(-1, -1);
    FrameRect(dc, r, *SysBrushFor(kColorBtnFace));
    r = r.Inflate(-1, -1);
  } else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    DrawEdge(dc, r, kEdgeRaised, kBfRect | kBfAdjust);
    FrameRect(dc, r, *SysBrushFor(kColorBtnFace));
    r = r.Inflate(-1, -1);
  } else if (style & WS_BORDER) {
    FrameRect(dc, r, *SysBrushFor(kColorWindowFrame));
    r = r.Inflate(-1, -1);
  }
  return r;
}

// The caption's buttons, right to left: close, then maximise (or restore) and minimise, 16 x 14
// pixels each in a bar of 18 rows, two pixels apart from the close box, the other two side by
// side. Windows with a caption and a system menu have the close box; top-level windows and MDI
// children with a minimise or a maximise box have both of those, the one not asked for greyed.
struct CaptionButtons {
  Rect close, max, min;  // empty when absent
  bool max_enabled = false;
  bool min_enabled = false;
};

CaptionButtons CaptionButtonsIn(const WindowRecord& w, const Rect& inside) {
  CaptionButtons b;
  if ((w.style & WS_CAPTION) != WS_CAPTION || !(w.style & WS_SYSMENU)) return b;
  const int top = inside.top + 2;
  const int bottom = inside.top + GetSystemMetrics(SM_CYCAPTION) - 3;
  b.close = Rect{inside.right - 18, top, inside.right - 2, bottom};
  // WS_MINIMIZEBOX and WS_MAXIMIZEBOX are WS_GROUP and WS_TABSTOP on a child control.
  const bool framed = !w.IsChild() || (w.ex_style & WS_EX_MDICHILD);
  const bool tool = (w.ex_style & WS_EX_TOOLWINDOW) != 0;
  if (framed && !tool && (w.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
    b.max = Rect{b.close.left - 2 - 16, top, b.close.left - 2, bottom};
    b.min = Rect{b.max.left - 16, top, b.max.left, bottom};
    b.max_enabled = (w.style & WS_MAXIMIZEBOX) != 0;
    b.min_enabled = (w.style & WS_MINIMIZEBOX) != 0;
  }
  return b;
}

// A caption button's glyph is drawn from filled runs; a greyed one in the highlight colour one
// pixel right and down, then in the shadow colour, as disabled pictures are.
struct GlyphRun {
  int x, y, w, h;
};

void PaintCaptionButton(Dc& dc, const Rect& box, std::span<const GlyphRun> glyph,
                        bool enabled) {
  FillRect(dc, box, *SysBrushFor(kColorBtnFace));
  Rect edge = box;
  DrawEdge(dc, edge, kEdgeRaised, kBfRect);
  auto runs = [&](int shift, const Brush& brush) {
    for (const GlyphRun& g : glyph) {
      const int x = box.left + g.x + shift;
      const int y = box.top + g.y + shift;
      FillRect(dc, Rect{x, y, x + g.w, y + g.h}, brush);
    }
  };
  if (enabled) {
    runs(0, *SysBrushFor(kColorBtnText));
  } else {
    runs(1, *SysBrushFor(kColorBtnHighlight));
    runs(0, *SysBrushFor(kColorBtnShadow));
  }
}

void PaintCloseBox(Dc& dc, const Rect& box) {
  FillRect(dc, box, *SysBrushFor(kColorBtnFace));
  Rect edge = box;
  DrawEdge(dc, edge, kEdgeRaised, kBfRect);
  const BrushPtr mark = CreateSolidBrush(GetSysColor(kColorBtnText));
  for (int i = 0; i < 8; ++i) {
    const int x0 = box.left + 4 + i;
    FillRect(dc, Rect{x0, box.top + 3 + i, x0 + 1, box.top + 4 + i}, *mark);
    FillRect(dc, Rect{x0, box.bottom - 4 - i, x0 + 1, box.bottom - 3 - i}, *mark);
  }
}

// Minimise: a bar along the bottom. Maximise: a window with a thick top edge. Restore: two
// such windows, the front one lower left.
constexpr GlyphRun kMinimiseGlyph[] = {{4, 9, 6, 2}};
constexpr GlyphRun kMaximiseGlyph[] = {
    {3, 2, 9, 2}, {3, 4, 1, 6}, {11, 4, 1, 6}, {3, 10, 9, 1}};
constexpr GlyphRun kRestoreGlyph[] = {
    {5, 2, 6, 2}, {5, 4, 1, 1}, {10, 4, 1, 4}, {9, 7, 1, 1},
    {3, 5, 6, 2}, {3, 7, 1, 4}, {8, 7, 1, 4}, {3, 10, 6, 1}};

// A minimised window's minimise box restores it, a maximised one's maximise box does.
void PaintCaptionButtons(Dc& dc, const CaptionButtons& b, uint32_t style) {
  if (!b.close.IsEmpty()) PaintCloseBox(dc, b.close);
  if (b.max.IsEmpty()) return;
  PaintCaptionButton(dc, b.min, (style & WS_MINIMIZE) ? std::span<const GlyphRun>(kRestoreGlyph)
                                               : std::span<const GlyphRun>(kMinimiseGlyph),
                     b.min_enabled);
  PaintCaptionButton(dc, b.max, (style & WS_MAXIMIZE) ? std::span<const GlyphRun>(kRestoreGlyph)
                                               : std::span<const GlyphRun>(kMaximiseGlyph),
                     b.max_enabled);
}

// The caption's icon: the application's icon at half size (16 x 16), made once.
const Icon& SmallApplicationIcon() {
  static const IconPtr small = [] {
    auto icon = std::make_shared<Icon>();
    const IconPtr big = LoadStockIcon(kIdiApplication);
    const int n = kCaptionIconSide;
    icon->color = std::make_shared<Bitmap>(n, n, kBlack);
    icon->mask = std::make_shared<Bitmap>(n, n, kWhite, true);
    if (big && big->color && big->mask) {
      const Size sz = big->color->size();
      for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
          const int sx = x * sz.cx / n;
          const int sy = y * sz.cy / n;
          icon->color->SetPixel(x, y, big->color->Pixel(sx, sy));
          icon->mask->SetPixel(x, y, big->mask->Pixel(sx, sy));
        }
      }
    }
    return IconPtr(icon);
  }();
  return *small;
}

// The caption's icon box inside the caption bar (the rectangle inside the border).
Rect CaptionIconIn(const Rect& inside) {
  return Rect{inside.left + 2, inside.top + 1, inside.left + 2 + kCaptionIconSide,
              inside.top + 1 + kCaptionIconSide};
}

void PaintCaption(Dc& dc, const WindowRecord& w, const Rect& r, const std::string& title,
                  bool active) {
  const int ch = GetSystemMetrics(SM_CYCAPTION);
  Rect bar{r.left, r.top, r.right, r.top + ch - 1};
  FillRect(dc, bar, *SysBrushFor(active ? kColorActiveCaption : kColorInactiveCaption));
  Rect line{r.left, r.top + ch - 1, r.right, r.top + ch};
  FillRect(dc, line, *SysBrushFor(kColorBtnFace));
  static const FontPtr caption_font = CreateFont("MS Sans Serif", -11, kFwBold);
  dc.SelectObject(caption_font);
  dc.SetBkMode(kTransparent);
  dc.SetTextColor(GetSysColor(active ? kColorCaptionText : kColorInactiveCaptionText));
  const CaptionButtons buttons = CaptionButtonsIn(w, r);
  const Rect& leftmost = !buttons.min.IsEmpty() ? buttons.min : buttons.close;
  Rect text_rect{bar.left + 4, bar.top, leftmost.IsEmpty() ? bar.right - 2 : leftmost.left - 2,
                 bar.bottom};
  if (ShowsCaptionIcon(w)) {
    const Rect box = CaptionIconIn(r);
    if (w.icon != nullptr) {
      DrawIconEx(dc, box.left, box.top, *w.icon, kCaptionIconSide, kCaptionIconSide);
    } else {
      DrawIcon(dc, box.left, box.top, SmallApplicationIcon());
    }
    text_rect.left = box.right + 2;
  }
  DrawText(dc, title, text_rect,
           kDtLeft | kDtVCenter | kDtSingleLine | kDtNoPrefix | kDtEndEllipsis);
  PaintCaptionButtons(dc, buttons, w.style);
}

void PaintClientEdge(Dc& dc, const Rect& client, uint32_t ex) {
  if (ex & WS_EX_CLIENTEDGE) {
    Rect e = client.Inflate(2, 2);
    DrawEdge(dc, e, kEdgeSunken, kBfRect);
  } else if (ex & WS_EX_STATICEDGE) {
    Rect e = client.Inflate(1, 1);
    DrawEdge(dc, e, kBdrSunkenOuter, kBfRect);
  }
}

void PaintOwnBars(Dc& dc, const WindowRecord& w, const Rect& client, uint32_t style) {
  if (style & WS_VSCROLL) PaintBar(dc, PartsOfBar(w, SB_VERT), true);
  if (style & WS_HSCROLL) PaintBar(dc, PartsOfBar(w, SB_HORZ), false);
  if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
    const int t = GetSystemMetrics(SM_CXVSCROLL);
    FillRect(dc, Rect{client.right, client.bottom, client.right + t, client.bottom + t},
             *SysBrushFor(kColorBtnFace));
  }
}

// A press on a window's own scroll bar: a line or a page up or down, or a drag of the thumb.
void PressOnOwnBar(Hwnd hwnd, const WindowRecord& w, bool vert, Point screen) {
  const BarParts p = PartsOfBar(w, vert ? SB_VERT : SB_HORZ);
  const Rect wr = GetWindowRect(hwnd);
  const Point local{screen.x - wr.left, screen.y - wr.top};
  int code = -1;
  if (p.first.Contains(local)) {
    code = SB_LINEUP;
  } else if (p.last.Contains(local)) {
    code = SB_LINEDOWN;
  } else if (!p.thumb.IsEmpty() && !p.thumb.Contains(local)) {
    const bool before = vert ? local.y < p.thumb.top : local.x < p.thumb.left;
    code = before ? SB_PAGEUP : SB_PAGEDOWN;
  } else if (!p.thumb.IsEmpty()) {
    const int shaft_start = vert ? p.first.bottom : p.first.right;
    const int shaft_end = vert ? p.last.top : p.last.left;
    const int thumb_start = vert ? p.thumb.top : p.thumb.left;
    internal::StartOwnThumbDrag(hwnd, vert ? SB_VERT : SB_HORZ, shaft_start,
                                shaft_end - shaft_start,
                                vert ? p.thumb.Height() : p.thumb.Width(),
                                (vert ? local.y : local.x) - thumb_start);
    return;
  }
  if (code < 0) return;
  const uint32_t m = vert ? WM_VSCROLL : WM_HSCROLL;
  SendMessage(hwnd, m, static_cast<WParam>(code), 0);
  SendMessage(hwnd, m, static_cast<WParam>(SB_ENDSCROLL), 0);
}

}  // namespace

namespace internal {

void PaintNonClient(Hwnd hwnd) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return;
  const uint32_t style = w->style;
  const uint32_t ex = w->ex_style;
  const std::string title = w->text;
  const Rect client = ClientAreaInWindow(*w);
  const Rect whole{0, 0, w->rect.Width(), w->rect.Height()};
  const bool active = (ex & WS_EX_MDICHILD) ? IsActiveMdiChild(hwnd) : GetActiveWindow() == hwnd;
  Dc dc = GetWindowDC(hwnd);
  const Rect inside = PaintBorder(dc, whole, style, ex);
  if ((style & WS_CAPTION) == WS_CAPTION) PaintCaption(dc, *w, inside, title, active);
  if (!(style & WS_CHILD)) PaintMenuBar(dc, hwnd, SelectedBarItem(hwnd));
  PaintClientEdge(dc, client, ex);
  if (WindowRecord* again = Find(hwnd)) PaintOwnBars(dc, *again, client, style);
  NotifyFramePainted(hwnd);
}

Rect CaptionIconOnScreen(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr || !ShowsCaptionIcon(*w)) return {};
  const Rect wr = GetWindowRect(hwnd);
  return CaptionIconIn(InsideBorder(*w)).Offset(wr.left, wr.top);
}

LResult HitTest(Hwnd hwnd, Point screen) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return HTNOWHERE;
  const Rect wr = GetWindowRect(hwnd);
  if (!wr.Contains(screen)) return HTNOWHERE;
  const Point local{screen.x - wr.left, screen.y - wr.top};
  const Rect client = ClientAreaInWindow(*w);
  if (client.Contains(local)) return HTCLIENT;
  if (!w->IsChild() && BarRect(hwnd).Contains(local)) return HTMENU;
  if ((w->style & WS_VSCROLL) && PartsOfBar(*w, SB_VERT).bar.Contains(local)) return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && PartsOfBar(*w, SB_HORZ).bar.Contains(local)) return HTHSCROLL;
  if ((w->style & WS_CAPTION) == WS_CAPTION && local.y < client.top) {
    const CaptionButtons buttons = CaptionButtonsIn(*w, InsideBorder(*w));
    if (buttons.close.Contains(local)) return HTCLOSE;
    if (buttons.max.Contains(local)) return HTMAXBUTTON;
    if (buttons.min.Contains(local)) return HTMINBUTTON;
    if (ShowsCaptionIcon(*w) && CaptionIconIn(InsideBorder(*w)).Contains(local)) return HTSYSMENU;
    return HTCAPTION;
  }
  return HTBORDER;
}

void PressOnFrame(Hwnd hwnd, WParam hit, LParam screen_point) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return;
  const Point screen{XFromLParam(screen_point), YFromLParam(screen_point)};
  const CaptionButtons buttons = CaptionButtonsIn(*w, InsideBorder(*w));
  if (hit == static_cast<WParam>(HTCLOSE)) {
    SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, screen_point);
  } else if (hit == static_cast<WParam>(HTMAXBUTTON)) {
    if (buttons.max_enabled) {
      SendMessage(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE,
                  screen_point);
    }
  } else if (hit == static_cast<WParam>(HTMINBUTTON)) {
    if (buttons.min_enabled) {
      SendMessage(hwnd, WM_SYSCOMMAND, (w->style & WS_MINIMIZE) ? SC_RESTORE : SC_MINIMIZE,
                  screen_point);
    }
  } else if (hit == static_cast<WParam>(HTVSCROLL) || hit == static_cast<WParam>(HTHSCROLL)) {
    PressOnOwnBar(hwnd, *w, hit == static_cast<WParam>(HTVSCROLL), screen);
  } else if (hit == static_cast<WParam>(HTCAPTION)) {
    SetActiveWindow(hwnd);
  } else if (hit == static_cast<WParam>(HTSYSMENU)) {
    if (!(w->style & WS_CHILD)) SetActiveWindow(hwnd);
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, screen_point);
  } else if (hit == static_cast<WParam>(HTMENU)) {
    StartMenuFromPress(hwnd, screen);
  }
}

}  // namespace internal

// ---------------------------------------------------------------------------------------------
// A window's own scroll bars, or a scroll-bar control (SB_CTL) through its messages.

bool SetScrollRange(Hwnd hwnd, int bar, int min, int max, bool redraw) {
  if (bar == SB_CTL) {
    SendMessage(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WParam>(min), max);
    return IsWindow(hwnd);
  }
  WindowRecord* w = Find(hwnd);
  if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return false;
  WindowRecord::ScrollRange& r = w->scroll[bar];
  r.min = min;
  r.max = std::max(min, max);
  r.pos = std::clamp(r.pos, r.min, r.max);
  if (redraw) w->nc_dirty = true;
  return true;
}

bool GetScrollRange(Hwnd hwnd, int bar, int* min, int* max) {
  if (bar == SB_CTL) {
    SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WParam>(min), reinterpret_cast<LParam>(max));
    return IsWindow(hwnd);
  }
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return false;
  if (min != nullptr) *min = w->scroll[bar].min;
  if (max != nullptr) *max = w->scroll[bar].max;
  return true;
}

int SetScrollPos(Hwnd hwnd, int bar, int pos, bool redraw) {
  if (bar == SB_CTL) {
    return static_cast<int>(
        SendMessage(hwnd, SBM_SETPOS, static_cast<WParam>(pos), redraw ? 1 : 0));
  }
  WindowRecord* w = Find(hwnd);
  if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  WindowRecord::ScrollRange& r = w->scroll[bar];
  const int old = r.pos;
  r.pos = std::clamp(pos, r.min, r.max);
  if (redraw) w->nc_dirty = true;
  return old;
}

int GetScrollPos(Hwnd hwnd, int bar) {
  if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_GETPOS));
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  return w->scroll[bar].pos;
}

}  // namespace xb::gui
