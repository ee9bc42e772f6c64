// The 32-bit values of scroll bars (range, page, position, track position), kept alike for a
// window's own bars and for the scroll-bar control.
#include <algorithm>
#include <cstdint>

#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"
#include "platform/xbase/context.h"

namespace xb::gui {

using internal::Find;
using internal::WindowRecord;

namespace internal {

// Gives the highest position at which a full page still fits: max − page + 1, never below min. For
// example, min 0, max 99, page 10 gives 90, and page 200 gives 0. With page 0 the answer is max.
// The 64-bit sum keeps extreme ints from overflowing.
int MaxScrollPos(const WindowRecord::ScrollRange& r) {
  if (r.page == 0) return r.max;
  const int64_t top = static_cast<int64_t>(r.max) - static_cast<int64_t>(r.page) + 1;
  return static_cast<int>(std::max<int64_t>(r.min, top));
}

// A range scrolls only when it holds more than one value and the page does not cover all of it.
// For example, with min 0 and max 99 the span is 100: page 100 does not scroll, page 99 does.
bool ScrollRangeScrolls(const WindowRecord::ScrollRange& r) {
  if (r.max <= r.min) return false;
  const int64_t span = static_cast<int64_t>(r.max) - r.min + 1;
  return r.page == 0 || static_cast<int64_t>(r.page) < span;
}

void ApplyScrollInfo(WindowRecord::ScrollRange& r, const ScrollInfo& info) {
  if (info.fMask & SIF_RANGE) {
    r.min = info.nMin;
    // A maximum below the minimum is raised to the minimum, so min ≤ max always holds.
    r.max = std::max(info.nMin, info.nMax);
  }
  if (info.fMask & SIF_PAGE) {
    // A page larger than the range counts as the whole range, as Windows keeps it.
    const int64_t span = static_cast<int64_t>(r.max) - r.min + 1;
    r.page = static_cast<uint32_t>(std::min<int64_t>(info.nPage, span));
  }
  if (info.fMask & SIF_POS) r.pos = info.nPos;
  // The position is clamped on every call, even without SIF_POS, so shrinking the range or growing
  // the page pulls the position back in. The track position follows the position except during a
  // thumb drag.
  r.pos = std::clamp(r.pos, r.min, MaxScrollPos(r));
  if (!r.tracking) r.track = r.pos;
}

void ReadScrollInfo(const WindowRecord::ScrollRange& r, ScrollInfo* info) {
  if (info->fMask & SIF_RANGE) {
    info->nMin = r.min;
    info->nMax = r.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = r.page;
  if (info->fMask & SIF_POS) info->nPos = r.pos;
  // Outside a drag, the track position answers the plain position.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = r.tracking ? r.track : r.pos;
}

namespace {

// There is one drag per context. The lengths are pixels along the bar, shaft_start is measured
// from the window rectangle's edge, and grab is where in the thumb the pointer took hold.
struct ThumbDrag {
  Hwnd hwnd = 0;  // 0: no drag
  int bar = SB_VERT;
  int shaft_start = 0;
  int shaft_len = 0;
  int thumb_len = 0;
  int grab = 0;
};

constinit ContextSlot<ThumbDrag> kThumbDragSlot("scroll thumb drag");
ThumbDrag& Drag() { return CurrentContext().Get(kThumbDragSlot); }

void SendOwnScroll(Hwnd hwnd, int bar, int code, int pos) {
  // Only the low 16 bits of the position travel in wParam. A handler needing the full 32-bit value
  // can ask GetScrollInfo for SIF_TRACKPOS.
  SendMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
              MakeWParam(static_cast<uint16_t>(code), static_cast<uint16_t>(pos & 0xFFFF)), 0);
}

}  // namespace

void StartOwnThumbDrag(Hwnd hwnd, int bar, int shaft_start, int shaft_len, int thumb_len,
                       int grab) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return;
  // This replaces any earlier drag state. Tracking starts at the current position.
  Drag() = ThumbDrag{hwnd, bar, shaft_start, shaft_len, thumb_len, grab};
  w->scroll[bar].tracking = true;
  w->scroll[bar].track = w->scroll[bar].pos;
}

bool OwnThumbDragging() { return Drag().hwnd != 0; }

void OwnThumbMouse(uint32_t message, Point screen) {
  // A copy, because the handlers of the messages sent below may start or end a drag.
  const ThumbDrag d = Drag();
  WindowRecord* w = Find(d.hwnd);
  // If the window is gone, the drag is dropped without any message.
  if (w == nullptr) {
    Drag() = ThumbDrag{};
    return;
  }
  WindowRecord::ScrollRange& r = w->scroll[d.bar];
  if (message == WM_MOUSEMOVE) {
    const Rect wr = GetWindowRect(d.hwnd);
    const int along = d.bar == SB_VERT ? screen.y - wr.top : screen.x - wr.left;
    const int room = d.shaft_len - d.thumb_len;
    const int64_t top = MaxScrollPos(r);
    // The pointer's offset into the free room of the shaft, clamped to that room.
    const int64_t off = std::clamp(along - d.grab - d.shaft_start, 0, std::max(0, room));
    // The offset is scaled to the range and rounded to nearest. For example, shaft 100 and thumb
    // 20 give a room of 80; with min 0 and top 90, an offset of 41 gives (41·90 + 40) / 80 = 46.
    const int track = room <= 0 || top <= r.min
                          ? r.min
                          : static_cast<int>(r.min + (off * (top - r.min) + room / 2) / room);
    // No message is sent unless the track position actually moved.
    if (track == r.track) return;
    r.track = track;
    w->nc_dirty = true;
    SendOwnScroll(d.hwnd, d.bar, SB_THUMBTRACK, track);
  } else if (message == WM_LBUTTONUP) {
    SendOwnScroll(d.hwnd, d.bar, SB_THUMBPOSITION, r.track);  // SIF_TRACKPOS still answers
    // The drag is cleared and the window looked up again, since the SB_THUMBPOSITION handler may
    // have destroyed it. SB_ENDSCROLL follows after tracking has ended.
    Drag() = ThumbDrag{};
    if (WindowRecord* again = Find(d.hwnd)) {
      again->scroll[d.bar].tracking = false;
      again->nc_dirty = true;
    }
    SendOwnScroll(d.hwnd, d.bar, SB_ENDSCROLL, 0);
  }
}

}  // namespace internal

namespace {

// Shows or hides a window's own bar by its style; the client area changes, so the window hears
// WM_SIZE and is drawn again.
void ShowOwnBar(Hwnd hwnd, WindowRecord& w, int bar, bool show) {
  const uint32_t bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  // Nothing happens when the bar is already in the requested state.
  if (((w.style & bit) != 0) == show) return;
  w.style = show ? (w.style | bit) : (w.style & ~bit);
  w.nc_dirty = true;
  internal::InvalidateTree(hwnd);
  const Rect c = GetClientRect(hwnd);
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MakeLParam(c.Width(), c.Height()));
}

}  // namespace

int SetScrollInfo(Hwnd hwnd, int bar, const ScrollInfo& info, bool redraw) {
  if (bar == SB_CTL) {
    // The control gets the redraw flag in wParam and the structure's address in lParam.
    return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw ? 1 : 0,
                                        reinterpret_cast<LParam>(&info)));
  }
  WindowRecord* w = Find(hwnd);
  if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  WindowRecord::ScrollRange& r = w->scroll[bar];
  internal::ApplyScrollInfo(r, info);
  // The returned position is the clamped one this call set. It is read before ShowOwnBar sends
  // WM_SIZE, after which the record may have changed or gone.
  const int pos = r.pos;
  if (info.fMask & (SIF_RANGE | SIF_PAGE)) {
    const bool scrolls = internal::ScrollRangeScrolls(r);
    // Under SIF_DISABLENOSCROLL, a bar that no longer scrolls is left as it is rather than hidden.
    // A bar that scrolls is always shown.
    if (scrolls || !(info.fMask & SIF_DISABLENOSCROLL)) ShowOwnBar(hwnd, *w, bar, scrolls);
  }
  // The window is looked up again because the WM_SIZE handler may have destroyed it.
  if (WindowRecord* again = Find(hwnd); again != nullptr && redraw) again->nc_dirty = true;
  return pos;
}

bool GetScrollInfo(Hwnd hwnd, int bar, ScrollInfo* info) {
  // A null structure fails before anything is sent.
  if (info == nullptr) return false;
  if (bar == SB_CTL) {
    return SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LParam>(info)) != 0;
  }
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return false;
  internal::ReadScrollInfo(w->scroll[bar], info);
  return true;
}

}  // namespace xb::gui
