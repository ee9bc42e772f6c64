// The scroll bar and the progress meter.
#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"
#include "platform/xbase/text.h"

namespace xb::gui {
namespace {

using internal::ExtraOf;

// ---------------------------------------------------------------------------------------------
// Scroll bar.

struct ScrollState : internal::WindowExtra {
  int min = 0;
  int max = 100;
  int pos = 0;
  bool tracking = false;  // dragging the thumb
  int track_code = -1;    // the arrow or page code held down
};

std::shared_ptr<ScrollState> ScrollOf(Hwnd hwnd) {
  auto s = ExtraOf<ScrollState>(hwnd);
  if (!s && IsWindow(hwnd)) {
    s = std::make_shared<ScrollState>();
    internal::SetExtra(hwnd, s);
  }
  return s;
}

bool Vertical(Hwnd hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0; }

struct ScrollParts {
  Rect up;     // first arrow
  Rect down;   // second arrow
  Rect shaft;  // between the arrows
  Rect thumb;
};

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
  const int shaft_len = vert ? p.shaft.Height() : p.shaft.Width();
  const int thumb = std::min(thick, shaft_len);
  const int range = s.max - s.min;
  const int off = range <= 0 ? 0 : (shaft_len - thumb) * (s.pos - s.min) / range;
  if (vert) {
    p.thumb = Rect{0, p.shaft.top + off, c.right, p.shaft.top + off + thumb};
  } else {
    p.thumb = Rect{p.shaft.left + off, 0, p.shaft.left + off + thumb, c.bottom};
  }
  return p;
}

void SendScroll(Hwnd hwnd, int code, int pos = 0) {
  const Hwnd parent = GetParent(hwnd);
  if (parent == 0) return;
  SendMessage(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL,
              MakeWParam(static_cast<uint16_t>(code), static_cast<uint16_t>(pos)),
              static_cast<LParam>(hwnd));
}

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

int PosAt(Hwnd hwnd, const ScrollState& s, Point p) {
  const ScrollParts parts = PartsOf(hwnd, s);
  const bool vert = Vertical(hwnd);
  const int thumb = vert ? parts.thumb.Height() : parts.thumb.Width();
  const int start = vert ? parts.shaft.top : parts.shaft.left;
  const int len = (vert ? parts.shaft.Height() : parts.shaft.Width()) - thumb;
  if (len <= 0) return s.min;
  const int at = (vert ? p.y : p.x) - start - thumb / 2;
  return std::clamp(s.min + at * (s.max - s.min) / len, s.min, s.max);
}

LResult ScrollProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  auto s = ScrollOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_PAINT: {
      PaintStruct ps;
      Dc dc = BeginPaint(hwnd, &ps);
      const Brush* brush = internal::ControlColors(hwnd, dc, WM_CTLCOLORSCROLLBAR);
      const ScrollParts p = PartsOf(hwnd, *s);
      FillRect(dc, p.shaft, *brush);
      const bool vert = Vertical(hwnd);
      const bool enabled = IsWindowEnabled(hwnd) && s->max > s->min;
      DrawArrow(dc, p.up, vert, true, enabled);
      DrawArrow(dc, p.down, vert, false, enabled);
      if (enabled) {
        Rect t = p.thumb;
        DrawFrameControl(dc, t, kDfcButton, kDfcsButtonPush);
      }
      EndPaint(hwnd, ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN: {
      if (s->max <= s->min) return 0;
      const Point pt{XFromLParam(lp), YFromLParam(lp)};
      const ScrollParts p = PartsOf(hwnd, *s);
      const bool vert = Vertical(hwnd);
      SetCapture(hwnd);
      if (p.up.Contains(pt)) {
        s->track_code = SB_LINEUP;
      } else if (p.down.Contains(pt)) {
        s->track_code = SB_LINEDOWN;
      } else if (p.thumb.Contains(pt)) {
        s->tracking = true;
        return 0;
      } else {
        const bool before = vert ? pt.y < p.thumb.top : pt.x < p.thumb.left;
        s->track_code = before ? SB_PAGEUP : SB_PAGEDOWN;
      }
      SendScroll(hwnd, s->track_code);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->tracking) {
        SendScroll(hwnd, SB_THUMBTRACK, PosAt(hwnd, *s, {XFromLParam(lp), YFromLParam(lp)}));
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        s->tracking = false;
        ReleaseCapture();
        SendScroll(hwnd, SB_THUMBPOSITION, PosAt(hwnd, *s, {XFromLParam(lp), YFromLParam(lp)}));
        SendScroll(hwnd, SB_ENDSCROLL);
      } else if (s->track_code >= 0) {
        s->track_code = -1;
        ReleaseCapture();
        SendScroll(hwnd, SB_ENDSCROLL);
      }
      return 0;
    case WM_KEYDOWN: {
      int code = -1;
      switch (static_cast<int>(wp)) {
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
      }
      if (code >= 0) {
        SendScroll(hwnd, code);
        SendScroll(hwnd, SB_ENDSCROLL);
      }
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
      s->min = static_cast<int>(static_cast<intptr_t>(wp));
      s->max = std::max(s->min, static_cast<int>(lp));
      s->pos = std::clamp(s->pos, s->min, s->max);
      if (msg == SBM_SETRANGEREDRAW) InvalidateRect(hwnd, nullptr, true);
      return 0;
    case SBM_GETRANGE:
      if (wp != 0) *reinterpret_cast<int*>(wp) = s->min;
      if (lp != 0) *reinterpret_cast<int*>(lp) = s->max;
      return 0;
    case SBM_SETPOS: {
      const int old = s->pos;
      s->pos = std::clamp(static_cast<int>(static_cast<intptr_t>(wp)), s->min, s->max);
      if (lp != 0) InvalidateRect(hwnd, nullptr, true);
      return old;
    }
    case SBM_GETPOS:
      return s->pos;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, true);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wp, lp);
  }
}

// ---------------------------------------------------------------------------------------------
// Progress meter.

struct ProgressState : internal::WindowExtra {
  int min = 0;
  int max = 100;
  int pos = 0;
  int step = 10;
  bool show_percent = true;
  ProgressColors colors{GetSysColor(kColorBtnFace), GetSysColor(kColorBtnText),
                        GetSysColor(kColorHighlight), GetSysColor(kColorHighlightText)};
};

std::shared_ptr<ProgressState> ProgressOf(Hwnd hwnd) {
  auto s = ExtraOf<ProgressState>(hwnd);
  if (!s && internal::IsClass(hwnd, kProgressClass)) {
    s = std::make_shared<ProgressState>();
    internal::SetExtra(hwnd, s);
  }
  return s;
}

int Percent(int min, int max, int pos) {
  if (max <= min) return 0;
  return static_cast<int>((static_cast<int64_t>(pos - min) * 100) / (max - min));
}

std::string MeterText(Hwnd hwnd, const ProgressState& s) {
  std::string text = GetWindowText(hwnd);
  if (s.show_percent) {
    char pct[16];
    std::snprintf(pct, sizeof pct, "%d%%", Percent(s.min, s.max, s.pos));
    if (!text.empty()) text += ' ';
    text += pct;
  }
  return text;
}

void SetPos(Hwnd hwnd, ProgressState& s, int pos) {
  pos = std::clamp(pos, s.min, s.max);
  if (pos == s.pos) return;
  s.pos = pos;
  InvalidateRect(hwnd, nullptr, false);
}

LResult ProgressProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  auto s = ProgressOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_PAINT: {
      PaintStruct ps;
      Dc dc = BeginPaint(hwnd, &ps);
      const Rect c = GetClientRect(hwnd);
      const BrushPtr pane = CreateSolidBrush(s->colors.pane);
      const BrushPtr bar = CreateSolidBrush(s->colors.bar);
      const int range = s->max - s->min;
      const int filled = range <= 0 ? 0
                                    : static_cast<int>(static_cast<int64_t>(c.Width()) *
                                                       (s->pos - s->min) / range);
      const Rect done{c.left, c.top, c.left + filled, c.bottom};
      const Rect rest{c.left + filled, c.top, c.right, c.bottom};
      FillRect(dc, rest, *pane);
      FillRect(dc, done, *bar);
      const std::string text = MeterText(hwnd, *s);
      if (!text.empty()) {
        internal::SelectWindowFont(hwnd, dc);
        dc.SetBkMode(kTransparent);
        const unsigned flags = kDtCenter | kDtVCenter | kDtSingleLine | kDtNoPrefix;
        // The text in the text colour over the pane, in the bar-text colour over the bar.
        dc.SaveDc();
        dc.IntersectClipRect(rest);
        dc.SetTextColor(s->colors.text);
        Rect r = c;
        DrawText(dc, text, r, flags);
        dc.RestoreDc(-1);
        if (filled > 0) {
          dc.SaveDc();
          dc.IntersectClipRect(done);
          dc.SetTextColor(s->colors.bar_text);
          Rect r2 = c;
          DrawText(dc, text, r2, flags);
          dc.RestoreDc(-1);
        }
      }
      EndPaint(hwnd, ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETTEXT: {
      const LResult r = DefWindowProc(hwnd, msg, wp, lp);
      InvalidateRect(hwnd, nullptr, false);
      return r;
    }
    case PBM_SETRANGE: {
      const LResult old = MakeLParam(s->min, s->max);
      s->min = static_cast<int16_t>(lp & 0xFFFF);
      s->max = static_cast<int16_t>((lp >> 16) & 0xFFFF);
      if (s->max < s->min) s->max = s->min;
      s->pos = std::clamp(s->pos, s->min, s->max);
      InvalidateRect(hwnd, nullptr, false);
      return old;
    }
    case PBM_SETRANGE32: {
      const LResult old = MakeLParam(s->min, s->max);
      s->min = static_cast<int>(static_cast<intptr_t>(wp));
      s->max = std::max(s->min, static_cast<int>(lp));
      s->pos = std::clamp(s->pos, s->min, s->max);
      InvalidateRect(hwnd, nullptr, false);
      return old;
    }
    case PBM_GETRANGE:
      return wp ? s->min : s->max;
    case PBM_SETPOS: {
      const int old = s->pos;
      SetPos(hwnd, *s, static_cast<int>(static_cast<intptr_t>(wp)));
      return old;
    }
    case PBM_DELTAPOS: {
      const int old = s->pos;
      SetPos(hwnd, *s, s->pos + static_cast<int>(static_cast<intptr_t>(wp)));
      return old;
    }
    case PBM_SETSTEP: {
      const int old = s->step;
      s->step = static_cast<int>(static_cast<intptr_t>(wp));
      return old;
    }
    case PBM_STEPIT: {
      const int old = s->pos;
      int next = s->pos + s->step;
      if (next > s->max) next = s->min + (next - s->max);  // wraps, as Windows does
      SetPos(hwnd, *s, next);
      return old;
    }
    case PBM_GETPOS:
      return s->pos;
    case PBM_SETBARCOLOR: {
      const ColorRef old = s->colors.bar;
      s->colors.bar = static_cast<ColorRef>(lp);
      InvalidateRect(hwnd, nullptr, false);
      return old;
    }
    case PBM_SETBKCOLOR: {
      const ColorRef old = s->colors.pane;
      s->colors.pane = static_cast<ColorRef>(lp);
      InvalidateRect(hwnd, nullptr, false);
      return old;
    }
    case WM_SETFONT:
      InvalidateRect(hwnd, nullptr, false);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    default:
      return DefWindowProc(hwnd, msg, wp, lp);
  }
}

}  // namespace

void SetScrollBarRange(Hwnd hwnd, int min, int max, bool redraw) {
  SendMessage(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WParam>(min), max);
}

void SetScrollBarPos(Hwnd hwnd, int pos, bool redraw) {
  SendMessage(hwnd, SBM_SETPOS, static_cast<WParam>(pos), redraw ? 1 : 0);
}

int GetScrollBarPos(Hwnd hwnd) { return static_cast<int>(SendMessage(hwnd, SBM_GETPOS)); }

namespace {
std::map<std::string, ProgressReader>& Readers() {
  static std::map<std::string, ProgressReader> readers;
  return readers;
}
}  // namespace

void RegisterProgressReader(std::string_view class_name, ProgressReader reader) {
  Readers()[ToUpper(class_name)] = std::move(reader);
}

bool IsProgressControl(Hwnd hwnd) {
  if (internal::IsClass(hwnd, kProgressClass)) return true;
  return !Readers().empty() && IsWindow(hwnd) && Readers().count(ToUpper(GetClassName(hwnd))) != 0;
}

ProgressInfo GetProgressInfo(Hwnd hwnd) {
  ProgressInfo info;
  if (!Readers().empty() && IsWindow(hwnd)) {
    auto it = Readers().find(ToUpper(GetClassName(hwnd)));
    if (it != Readers().end()) {
      ProgressReader reader = it->second;
      if (!reader(hwnd, &info)) info = ProgressInfo{};
      return info;
    }
  }
  auto s = ProgressOf(hwnd);
  if (!s) return info;
  info.min = s->min;
  info.max = s->max;
  info.pos = s->pos;
  info.caption = GetWindowText(hwnd);
  info.show_percent = s->show_percent;
  info.colors = s->colors;
  return info;
}

int ProgressPercent(const ProgressInfo& info) { return Percent(info.min, info.max, info.pos); }

void SetProgressColors(Hwnd hwnd, const ProgressColors& colors) {
  if (auto s = ProgressOf(hwnd)) {
    s->colors = colors;
    InvalidateRect(hwnd, nullptr, false);
  }
}

void SetProgressShowsPercent(Hwnd hwnd, bool show) {
  if (auto s = ProgressOf(hwnd)) {
    s->show_percent = show;
    InvalidateRect(hwnd, nullptr, false);
  }
}

namespace internal {

void RegisterStaticClass();
void RegisterButtonClass();
void RegisterEditClass();

void RegisterControlClasses() {
  RegisterStaticClass();
  RegisterButtonClass();
  RegisterEditClass();
  WindowClass sb;
  sb.name = kScrollBarClass;
  sb.style = CS_GLOBALCLASS | CS_DBLCLKS;
  sb.proc = ScrollProc;
  RegisterClass(sb);
  WindowClass pb;
  pb.name = kProgressClass;
  pb.style = CS_GLOBALCLASS;
  pb.proc = ProgressProc;
  RegisterClass(pb);
}

}  // namespace internal

}  // namespace xb::gui
