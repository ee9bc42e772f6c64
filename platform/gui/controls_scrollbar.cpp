// The scroll-bar control ("ScrollBar"): 32-bit range, page and position, a thumb sized by the
// page, thumb drags and held arrows and page areas that repeat.
#include <algorithm>
#include <cstdint>

#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"
#include "platform/gui/timer.h"

namespace xb::gui {
namespace {

using internal::ExtraOf;
using Values = internal::WindowRecord::ScrollRange;

// The one timer id this control uses for held arrows and page areas; OnTimer ignores every other
// id.
constexpr uintptr_t kRepeatTimer = 1;
// The first repeat fires after this delay; OnTimer then re-arms the timer at kRepeatEveryMs, so a
// held arrow scrolls once, pauses 400 ms, then scrolls every 50 ms.
constexpr uint32_t kRepeatDelayMs = 400;  // before a held part starts repeating
constexpr uint32_t kRepeatEveryMs = 50;
// Shortest thumb in pixels, unless the shaft itself is shorter; ThumbLength clamps to
// min(kMinThumb, shaft_len) so the thumb always fits.
constexpr int kMinThumb = 8;

// Per-window state kept as the window's extra. v holds range, page and position plus the drag
// fields tracking and track; track_code is -1 whenever no arrow or page area is held.
struct ScrollState : internal::WindowExtra {
  Values v;
  int grab = 0;         // where in the thumb the drag took it, in pixels along the bar
  int track_code = -1;  // the arrow or page code held down
  Point mouse;          // the mouse while a part is held
};

// Attaches a fresh state on first use. For a handle that is no longer a window it returns null,
// and ScrollProc then falls back to DefWindowProc.
std::shared_ptr<ScrollState> ScrollOf(Hwnd hwnd) {
  auto s = ExtraOf<ScrollState>(hwnd);
  if (!s && IsWindow(hwnd)) {
    s = std::make_shared<ScrollState>();
    internal::SetExtra(hwnd, s);
  }
  return s;
}

bool Vertical(Hwnd hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0; }

// Recomputed from the client rectangle and the values on every paint, press and move; nothing here
// is cached.
struct ScrollParts {
  Rect up;     // first arrow
  Rect down;   // second arrow
  Rect shaft;  // between the arrows
  Rect thumb;  // empty when the bar cannot scroll
  int shaft_start = 0;
  int shaft_len = 0;
  int thumb_len = 0;
};

// The thumb takes the page's share of the shaft, in 64-bit so max - min + 1 cannot overflow.
// Example: shaft 100, range 0..99, page 25 gives 100 * 25 / 100 = 25. With page 0 the thumb is
// square (the bar's thickness), capped at the shaft length.
int ThumbLength(const Values& v, int thick, int shaft_len) {
  if (v.page == 0) return std::min(thick, shaft_len);
  const int64_t span = static_cast<int64_t>(v.max) - v.min + 1;
  const int64_t len = static_cast<int64_t>(shaft_len) * v.page / std::max<int64_t>(1, span);
  return static_cast<int>(std::clamp<int64_t>(len, std::min(kMinThumb, shaft_len), shaft_len));
}

// The thumb's offset in the shaft for a position.
int ThumbOffset(const Values& v, int pos, int room) {
  // Maps the position linearly onto the room the thumb can travel. Example: room 75, min 0, top
  // 75, pos 30 gives 30. With no room or no span the thumb sits at the shaft start.
  const int64_t top = internal::MaxScrollPos(v);
  if (top <= v.min || room <= 0) return 0;
  return static_cast<int>(static_cast<int64_t>(room) * (pos - v.min) / (top - v.min));
}

// Arrows are squares of the bar's thickness, shrunk to half the length when the bar is short so
// both fit. Example: a vertical bar 16 wide and 20 tall gets 10-pixel arrows and a 0-pixel shaft,
// so no thumb.
ScrollParts PartsOf(Hwnd hwnd, const ScrollState& s) {
  const Rect c = GetClientRect(hwnd);
  const bool vert = Vertical(hwnd);
  const int len = vert ? c.Height() : c.Width();
  const int thick = vert ? c.Width() : c.Height();
  const int arrow = std::min(thick, len / 2);
  ScrollParts p;
  if (vert) {
    p.up = Rect{0, 0, c.right, arrow};
    p.down = Rect{0, c.bottom - arrow, c.right, c.bottom};
    p.shaft = Rect{0, arrow, c.right, c.bottom - arrow};
  } else {
    p.up = Rect{0, 0, arrow, c.bottom};
    p.down = Rect{c.right - arrow, 0, c.right, c.bottom};
    p.shaft = Rect{arrow, 0, c.right - arrow, c.bottom};
  }
  p.shaft_start = arrow;
  p.shaft_len = std::max(0, len - 2 * arrow);
  // The thumb rectangle stays empty here; OnPaint skips drawing an empty thumb and presses cannot
  // land on it.
  if (!internal::ScrollRangeScrolls(s.v) || p.shaft_len <= 0) return p;
  p.thumb_len = ThumbLength(s.v, thick, p.shaft_len);
  // While dragging, the thumb follows track rather than pos, so it moves before the parent answers
  // by setting the position.
  const int off = ThumbOffset(s.v, s.v.tracking ? s.v.track : s.v.pos, p.shaft_len - p.thumb_len);
  const int t0 = p.shaft_start + off;
  p.thumb = vert ? Rect{0, t0, c.right, t0 + p.thumb_len} : Rect{t0, 0, t0 + p.thumb_len, c.bottom};
  return p;
}

// Without a parent nothing is sent. The bar's own handle goes in lParam so the parent can tell
// which bar scrolled.
void SendScroll(Hwnd hwnd, int code, int pos = 0) {
  const Hwnd parent = GetParent(hwnd);
  if (parent == 0) return;
  // The position travels in 16 bits, as on Windows; SIF_TRACKPOS gives all of it.
  SendMessage(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL,
              MakeWParam(static_cast<uint16_t>(code), static_cast<uint16_t>(pos & 0xFFFF)),
              static_cast<LParam>(hwnd));
}

// The mark is four one-pixel rows 1, 3, 5 and 7 pixels wide, centred in the box; for the first
// arrow the narrow row is nearest the bar's start, so it points up or left.
void DrawArrow(Dc& dc, Rect r, bool vert, bool first, bool enabled) {
  DrawFrameControl(dc, r, kDfcButton, kDfcsButtonPush);
  const BrushPtr mark = CreateSolidBrush(GetSysColor(enabled ? kColorBtnText : kColorGrayText));
  const int cx = r.left + r.Width() / 2;
  const int cy = r.top + r.Height() / 2;
  for (int i = 0; i < 4; ++i) {
    if (vert) {
      const int y = first ? cy - 2 + i : cy + 1 - i;
      FillRect(dc, Rect{cx - i, y, cx + i + 1, y + 1}, *mark);
    } else {
      const int x = first ? cx - 2 + i : cx + 1 - i;
      FillRect(dc, Rect{x, cy - i, x + 1, cy + i + 1}, *mark);
    }
  }
}

// The position the thumb stands for when its start is at pixel `at` along the bar.
int TrackPosAt(const ScrollState& s, const ScrollParts& p, int at) {
  // Inverse of ThumbOffset, rounded to the nearest position by adding room / 2. Example: room 50,
  // min 0, top 100, thumb start 26 pixels into the shaft gives (2600 + 25) / 50 = 52. The clamp
  // pins drags past either end at min or top.
  const int room = p.shaft_len - p.thumb_len;
  const int64_t top = internal::MaxScrollPos(s.v);
  if (room <= 0 || top <= s.v.min) return s.v.min;
  const int64_t off = std::clamp(at - p.shaft_start, 0, room);
  return static_cast<int>(s.v.min + (off * (top - s.v.min) + room / 2) / room);
}

// One message as the scroll bar's handlers see it.
struct ScrollCall {
  Hwnd hwnd;
  ScrollState& s;
  uint32_t msg;
  WParam wp;
  LParam lp;
};

Point PointOf(const ScrollCall& c) { return {XFromLParam(c.lp), YFromLParam(c.lp)}; }
int Along(const ScrollCall& c, Point p) { return Vertical(c.hwnd) ? p.y : p.x; }

LResult Repaint(const ScrollCall& c) {
  InvalidateRect(c.hwnd, nullptr, true);
  return 0;
}

// The shaft brush comes from ControlColors with WM_CTLCOLORSCROLLBAR. Arrows are drawn grey and
// the thumb is left out when the window is disabled or the range cannot scroll.
LResult OnPaint(const ScrollCall& c) {
  PaintStruct ps;
  Dc dc = BeginPaint(c.hwnd, &ps);
  const Brush* brush = internal::ControlColors(c.hwnd, dc, WM_CTLCOLORSCROLLBAR);
  const ScrollParts p = PartsOf(c.hwnd, c.s);
  FillRect(dc, p.shaft, *brush);
  const bool vert = Vertical(c.hwnd);
  const bool enabled = IsWindowEnabled(c.hwnd) && internal::ScrollRangeScrolls(c.s.v);
  DrawArrow(dc, p.up, vert, true, enabled);
  DrawArrow(dc, p.down, vert, false, enabled);
  if (enabled && !p.thumb.IsEmpty()) {
    Rect t = p.thumb;
    DrawFrameControl(dc, t, kDfcButton, kDfcsButtonPush);
  }
  EndPaint(c.hwnd, ps);
  return 0;
}

// Whether the held part still applies where the mouse is: an arrow under the mouse, a page area
// the thumb has not yet reached.
bool HoldStillApplies(const ScrollCall& c) {
  // Re-checked on every timer tick, so a held page area stops repeating once the thumb reaches the
  // mouse, and a held arrow pauses while the mouse is off it.
  const ScrollParts p = PartsOf(c.hwnd, c.s);
  const Point m = c.s.mouse;
  switch (c.s.track_code) {
    case SB_LINEUP: return p.up.Contains(m);
    case SB_LINEDOWN: return p.down.Contains(m);
    case SB_PAGEUP:
      return p.shaft.Contains(m) && Along(c, m) < (Vertical(c.hwnd) ? p.thumb.top : p.thumb.left);
    case SB_PAGEDOWN:
      return p.shaft.Contains(m) &&
             Along(c, m) >= (Vertical(c.hwnd) ? p.thumb.bottom : p.thumb.right);
    default: return false;
  }
}

// A press on an arrow or the shaft scrolls by a line or a page and repeats while held; on the
// thumb it starts a drag.
LResult OnButtonDown(const ScrollCall& c) {
  // Presses on a bar that cannot scroll are ignored and take no capture.
  if (!internal::ScrollRangeScrolls(c.s.v)) return 0;
  const Point pt = PointOf(c);
  const ScrollParts p = PartsOf(c.hwnd, c.s);
  // Capture keeps moves and the release coming here when the mouse leaves the bar.
  SetCapture(c.hwnd);
  c.s.mouse = pt;
  // A press on the thumb starts a drag at the current position; grab keeps the pointer's offset
  // within the thumb so the thumb does not jump. Nothing is sent to the parent until the mouse
  // moves.
  if (p.thumb.Contains(pt)) {
    c.s.v.tracking = true;
    c.s.v.track = c.s.v.pos;
    c.s.grab = Along(c, pt) - (Vertical(c.hwnd) ? p.thumb.top : p.thumb.left);
    return 0;
  }
  if (p.up.Contains(pt)) {
    c.s.track_code = SB_LINEUP;
  } else if (p.down.Contains(pt)) {
    c.s.track_code = SB_LINEDOWN;
  } else {
    // The thumb was ruled out above, so a shaft press is either before it (page up) or after it
    // (page down).
    const bool before = Along(c, pt) < (Vertical(c.hwnd) ? p.thumb.top : p.thumb.left);
    c.s.track_code = before ? SB_PAGEUP : SB_PAGEDOWN;
  }
  // The first scroll goes out at once; the timer then adds repeats.
  SendScroll(c.hwnd, c.s.track_code);
  SetTimer(c.hwnd, kRepeatTimer, kRepeatDelayMs);
  return 0;
}

LResult OnTimer(const ScrollCall& c) {
  if (c.wp != kRepeatTimer) return 0;
  // A tick arriving after the hold ended only stops the timer.
  if (c.s.track_code < 0) {
    KillTimer(c.hwnd, kRepeatTimer);
    return 0;
  }
  if (HoldStillApplies(c)) SendScroll(c.hwnd, c.s.track_code);
  // SendScroll runs parent code that may destroy the window or end the hold, so the timer is
  // re-armed only when both still stand.
  if (IsWindow(c.hwnd) && c.s.track_code >= 0) SetTimer(c.hwnd, kRepeatTimer, kRepeatEveryMs);
  return 0;
}

LResult OnMouseMove(const ScrollCall& c) {
  // Stored even when not dragging, so HoldStillApplies sees where the mouse is.
  c.s.mouse = PointOf(c);
  if (!c.s.v.tracking) return 0;
  const ScrollParts p = PartsOf(c.hwnd, c.s);
  const int track = TrackPosAt(c.s, p, Along(c, c.s.mouse) - c.s.grab);
  // A move that changes no position sends nothing, so the parent is not flooded with repeats.
  if (track == c.s.v.track) return 0;
  c.s.v.track = track;
  InvalidateRect(c.hwnd, nullptr, true);
  SendScroll(c.hwnd, SB_THUMBTRACK, track);
  return 0;
}

void EndHold(const ScrollCall& c) {
  KillTimer(c.hwnd, kRepeatTimer);
  if (GetCapture() == c.hwnd) ReleaseCapture();
}

// The bar never sets pos itself; after SB_THUMBPOSITION the parent must set it, otherwise the
// repaint puts the thumb back at the old position.
LResult OnButtonUp(const ScrollCall& c) {
  if (c.s.v.tracking) {
    SendScroll(c.hwnd, SB_THUMBPOSITION, c.s.v.track);  // SIF_TRACKPOS still answers the drag
    c.s.v.tracking = false;
    EndHold(c);
    SendScroll(c.hwnd, SB_ENDSCROLL);
    return Repaint(c);
  }
  if (c.s.track_code >= 0) {
    c.s.track_code = -1;
    EndHold(c);
    SendScroll(c.hwnd, SB_ENDSCROLL);
  }
  return 0;
}

// Losing capture to another window ends any drag or hold without notifying the parent; a capture
// change that leaves capture here is ignored.
LResult OnCaptureChanged(const ScrollCall& c) {
  if (GetCapture() == c.hwnd) return 0;
  c.s.track_code = -1;
  c.s.v.tracking = false;
  KillTimer(c.hwnd, kRepeatTimer);
  return Repaint(c);
}

// The scroll code of a key; -1 for a key that does not scroll.
int ScrollCodeOfKey(int vk) {
  switch (vk) {
    case VK_UP: case VK_LEFT: return SB_LINEUP;
    case VK_DOWN: case VK_RIGHT: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    default: return -1;
  }
}

// Each key sends its code and at once SB_ENDSCROLL; the bar does not move itself.
LResult OnKeyDown(const ScrollCall& c) {
  const int code = ScrollCodeOfKey(static_cast<int>(c.wp));
  if (code >= 0) {
    SendScroll(c.hwnd, code);
    SendScroll(c.hwnd, SB_ENDSCROLL);
  }
  return 0;
}

// Returns the position after ApplyScrollInfo has applied the fields that fMask selects.
LResult SetValues(const ScrollCall& c, const ScrollInfo& info, bool redraw) {
  internal::ApplyScrollInfo(c.s.v, info);
  if (redraw) InvalidateRect(c.hwnd, nullptr, true);
  return c.s.v.pos;
}

LResult OnSetRange(const ScrollCall& c) {
  ScrollInfo info;
  info.fMask = SIF_RANGE;
  // Going through intptr_t keeps a negative minimum negative: -5 sent as a WParam comes back as
  // -5.
  info.nMin = static_cast<int>(static_cast<intptr_t>(c.wp));
  info.nMax = static_cast<int>(c.lp);
  SetValues(c, info, c.msg == SBM_SETRANGEREDRAW);
  return 0;
}

// Either pointer may be 0 to skip that end.
LResult OnGetRange(const ScrollCall& c) {
  if (c.wp != 0) *reinterpret_cast<int*>(c.wp) = c.s.v.min;
  if (c.lp != 0) *reinterpret_cast<int*>(c.lp) = c.s.v.max;
  return 0;
}

LResult OnSetPos(const ScrollCall& c) {
  const int old = c.s.v.pos;
  ScrollInfo info;
  info.fMask = SIF_POS;
  info.nPos = static_cast<int>(static_cast<intptr_t>(c.wp));
  SetValues(c, info, c.lp != 0);
  // Returns the position before the change, as SBM_SETPOS does; a nonzero lParam asks for a
  // redraw.
  return old;
}

LResult OnSetScrollInfo(const ScrollCall& c) {
  const auto* info = reinterpret_cast<const ScrollInfo*>(c.lp);
  // A null ScrollInfo changes nothing and just reports the position.
  if (info == nullptr) return c.s.v.pos;
  return SetValues(c, *info, c.wp != 0);
}

LResult OnGetScrollInfo(const ScrollCall& c) {
  auto* info = reinterpret_cast<ScrollInfo*>(c.lp);
  if (info == nullptr) return 0;
  internal::ReadScrollInfo(c.s.v, info);
  return 1;
}

LResult ScrollProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  auto s = ScrollOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  const ScrollCall c{hwnd, *s, msg, wp, lp};
  switch (msg) {
    case WM_PAINT: return OnPaint(c);
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    // The class asks for double clicks, so a fast second click arrives as WM_LBUTTONDBLCLK;
    // treating it as a press keeps every click scrolling.
    case WM_LBUTTONDBLCLK: return OnButtonDown(c);
    case WM_MOUSEMOVE: return OnMouseMove(c);
    case WM_LBUTTONUP: return OnButtonUp(c);
    case WM_CAPTURECHANGED: return OnCaptureChanged(c);
    case WM_TIMER: return OnTimer(c);
    case WM_KEYDOWN: return OnKeyDown(c);
    // Asking for arrow keys stops a dialog from using them to move focus away.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: return OnSetRange(c);
    case SBM_GETRANGE: return OnGetRange(c);
    case SBM_SETPOS: return OnSetPos(c);
    case SBM_GETPOS: return s->v.pos;
    case SBM_SETSCROLLINFO: return OnSetScrollInfo(c);
    case SBM_GETSCROLLINFO: return OnGetScrollInfo(c);
    case WM_SIZE:
    case WM_ENABLE: return Repaint(c);
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

}  // namespace

void SetScrollBarRange(Hwnd hwnd, int min, int max, bool redraw) {
  // min travels through WParam and comes back out through the intptr_t cast in OnSetRange.
  SendMessage(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WParam>(min), max);
}

void SetScrollBarPos(Hwnd hwnd, int pos, bool redraw) {
  SendMessage(hwnd, SBM_SETPOS, static_cast<WParam>(pos), redraw ? 1 : 0);
}

int GetScrollBarPos(Hwnd hwnd) { return static_cast<int>(SendMessage(hwnd, SBM_GETPOS)); }

namespace internal {
void RegisterScrollBarClass() {
  WindowClass wc;
  wc.name = kScrollBarClass;
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.proc = ScrollProc;
  RegisterClass(wc);
}
}  // namespace internal

}  // namespace xb::gui
