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

// One message as the scroll bar's handlers see it.
struct ScrollCall {
  Hwnd hwnd;
  ScrollState& s;
  uint32_t msg;
  WParam wp;
  LParam lp;
};

Point PointOf(const ScrollCall& c) { return {XFromLParam(c.lp), YFromLParam(c.lp)}; }

LResult OnScrollPaint(const ScrollCall& c) {
  PaintStruct ps;
  Dc dc = BeginPaint(c.hwnd, &ps);
  const Brush* brush = internal::ControlColors(c.hwnd, dc, WM_CTLCOLORSCROLLBAR);
  const ScrollParts p = PartsOf(c.hwnd, c.s);
  FillRect(dc, p.shaft, *brush);
  const bool vert = Vertical(c.hwnd);
  const bool enabled = IsWindowEnabled(c.hwnd) && c.s.max > c.s.min;
  DrawArrow(dc, p.up, vert, true, enabled);
  DrawArrow(dc, p.down, vert, false, enabled);
  if (enabled) {
    Rect t = p.thumb;
    DrawFrameControl(dc, t, kDfcButton, kDfcsButtonPush);
  }
  EndPaint(c.hwnd, ps);
  return 0;
}

// A press on an arrow or the shaft scrolls by a line or a page; on the thumb it starts a drag.
LResult OnScrollButtonDown(const ScrollCall& c) {
  if (c.s.max <= c.s.min) return 0;
  const Point pt = PointOf(c);
  const ScrollParts p = PartsOf(c.hwnd, c.s);
  const bool vert = Vertical(c.hwnd);
  SetCapture(c.hwnd);
  if (p.up.Contains(pt)) {
    c.s.track_code = SB_LINEUP;
  } else if (p.down.Contains(pt)) {
    c.s.track_code = SB_LINEDOWN;
  } else if (p.thumb.Contains(pt)) {
    c.s.tracking = true;
    return 0;
  } else {
    const bool before = vert ? pt.y < p.thumb.top : pt.x < p.thumb.left;
    c.s.track_code = before ? SB_PAGEUP : SB_PAGEDOWN;
  }
  SendScroll(c.hwnd, c.s.track_code);
  return 0;
}

LResult OnScrollMouseMove(const ScrollCall& c) {
  if (c.s.tracking) SendScroll(c.hwnd, SB_THUMBTRACK, PosAt(c.hwnd, c.s, PointOf(c)));
  return 0;
}

LResult OnScrollButtonUp(const ScrollCall& c) {
  if (c.s.tracking) {
    c.s.tracking = false;
    ReleaseCapture();
    SendScroll(c.hwnd, SB_THUMBPOSITION, PosAt(c.hwnd, c.s, PointOf(c)));
    SendScroll(c.hwnd, SB_ENDSCROLL);
  } else if (c.s.track_code >= 0) {
    c.s.track_code = -1;
    ReleaseCapture();
    SendScroll(c.hwnd, SB_ENDSCROLL);
  }
  return 0;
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

LResult OnScrollKeyDown(const ScrollCall& c) {
  const int code = ScrollCodeOfKey(static_cast<int>(c.wp));
  if (code >= 0) {
    SendScroll(c.hwnd, code);
    SendScroll(c.hwnd, SB_ENDSCROLL);
  }
  return 0;
}

LResult OnScrollSetRange(const ScrollCall& c) {
  c.s.min = static_cast<int>(static_cast<intptr_t>(c.wp));
  c.s.max = std::max(c.s.min, static_cast<int>(c.lp));
  c.s.pos = std::clamp(c.s.pos, c.s.min, c.s.max);
  if (c.msg == SBM_SETRANGEREDRAW) InvalidateRect(c.hwnd, nullptr, true);
  return 0;
}

LResult OnScrollGetRange(const ScrollCall& c) {
  if (c.wp != 0) *reinterpret_cast<int*>(c.wp) = c.s.min;
  if (c.lp != 0) *reinterpret_cast<int*>(c.lp) = c.s.max;
  return 0;
}

LResult OnScrollSetPos(const ScrollCall& c) {
  const int old = c.s.pos;
  c.s.pos = std::clamp(static_cast<int>(static_cast<intptr_t>(c.wp)), c.s.min, c.s.max);
  if (c.lp != 0) InvalidateRect(c.hwnd, nullptr, true);
  return old;
}

LResult OnScrollEnable(const ScrollCall& c) {
  InvalidateRect(c.hwnd, nullptr, true);
  return 0;
}

LResult ScrollProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  auto s = ScrollOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  const ScrollCall c{hwnd, *s, msg, wp, lp};
  switch (msg) {
    case WM_PAINT: return OnScrollPaint(c);
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: return OnScrollButtonDown(c);
    case WM_MOUSEMOVE: return OnScrollMouseMove(c);
    case WM_LBUTTONUP: return OnScrollButtonUp(c);
    case WM_KEYDOWN: return OnScrollKeyDown(c);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: return OnScrollSetRange(c);
    case SBM_GETRANGE: return OnScrollGetRange(c);
    case SBM_SETPOS: return OnScrollSetPos(c);
    case SBM_GETPOS: return s->pos;
    case WM_ENABLE: return OnScrollEnable(c);
    default: return DefWindowProc(hwnd, msg, wp, lp);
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

// One message as the meter's handlers see it.
struct ProgressCall {
  Hwnd hwnd;
  ProgressState& s;
  uint32_t msg;
  WParam wp;
  LParam lp;
};

int WParamInt(const ProgressCall& c) { return static_cast<int>(static_cast<intptr_t>(c.wp)); }

LResult Repaint(const ProgressCall& c) {
  InvalidateRect(c.hwnd, nullptr, false);
  return 0;
}

// The text in the text colour over the pane, in the bar-text colour over the bar.
void PaintMeterText(const ProgressCall& c, Dc& dc, const Rect& client, const Rect& done,
                    const Rect& rest) {
  const std::string text = MeterText(c.hwnd, c.s);
  if (text.empty()) return;
  internal::SelectWindowFont(c.hwnd, dc);
  dc.SetBkMode(kTransparent);
  const unsigned flags = kDtCenter | kDtVCenter | kDtSingleLine | kDtNoPrefix;
  dc.SaveDc();
  dc.IntersectClipRect(rest);
  dc.SetTextColor(c.s.colors.text);
  Rect r = client;
  DrawText(dc, text, r, flags);
  dc.RestoreDc(-1);
  if (done.Width() > 0) {
    dc.SaveDc();
    dc.IntersectClipRect(done);
    dc.SetTextColor(c.s.colors.bar_text);
    Rect r2 = client;
    DrawText(dc, text, r2, flags);
    dc.RestoreDc(-1);
  }
}

LResult OnProgressPaint(const ProgressCall& c) {
  PaintStruct ps;
  Dc dc = BeginPaint(c.hwnd, &ps);
  const Rect client = GetClientRect(c.hwnd);
  const BrushPtr pane = CreateSolidBrush(c.s.colors.pane);
  const BrushPtr bar = CreateSolidBrush(c.s.colors.bar);
  const int range = c.s.max - c.s.min;
  const int filled = range <= 0 ? 0
                                : static_cast<int>(static_cast<int64_t>(client.Width()) *
                                                   (c.s.pos - c.s.min) / range);
  const Rect done{client.left, client.top, client.left + filled, client.bottom};
  const Rect rest{client.left + filled, client.top, client.right, client.bottom};
  FillRect(dc, rest, *pane);
  FillRect(dc, done, *bar);
  PaintMeterText(c, dc, client, done, rest);
  EndPaint(c.hwnd, ps);
  return 0;
}

LResult OnProgressSetText(const ProgressCall& c) {
  const LResult r = DefWindowProc(c.hwnd, c.msg, c.wp, c.lp);
  InvalidateRect(c.hwnd, nullptr, false);
  return r;
}

LResult SetRange(const ProgressCall& c, int min, int max) {
  const LResult old = MakeLParam(c.s.min, c.s.max);
  c.s.min = min;
  c.s.max = std::max(min, max);
  c.s.pos = std::clamp(c.s.pos, c.s.min, c.s.max);
  InvalidateRect(c.hwnd, nullptr, false);
  return old;
}

// PBM_SETRANGE: two 16-bit bounds in lParam.
LResult OnSetRange16(const ProgressCall& c) {
  return SetRange(c, static_cast<int16_t>(c.lp & 0xFFFF),
                  static_cast<int16_t>((c.lp >> 16) & 0xFFFF));
}

LResult OnSetRange32(const ProgressCall& c) {
  return SetRange(c, WParamInt(c), static_cast<int>(c.lp));
}

LResult MoveTo(const ProgressCall& c, int pos) {
  const int old = c.s.pos;
  SetPos(c.hwnd, c.s, pos);
  return old;
}

LResult OnSetStep(const ProgressCall& c) {
  const int old = c.s.step;
  c.s.step = WParamInt(c);
  return old;
}

LResult OnStepIt(const ProgressCall& c) {
  int next = c.s.pos + c.s.step;
  if (next > c.s.max) next = c.s.min + (next - c.s.max);  // wraps, as Windows does
  return MoveTo(c, next);
}

LResult SetColor(const ProgressCall& c, ColorRef& field) {
  const ColorRef old = field;
  field = static_cast<ColorRef>(c.lp);
  InvalidateRect(c.hwnd, nullptr, false);
  return old;
}

LResult ProgressProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  auto s = ProgressOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  const ProgressCall c{hwnd, *s, msg, wp, lp};
  switch (msg) {
    case WM_PAINT: return OnProgressPaint(c);
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: return OnProgressSetText(c);
    case PBM_SETRANGE: return OnSetRange16(c);
    case PBM_SETRANGE32: return OnSetRange32(c);
    case PBM_GETRANGE: return wp ? s->min : s->max;
    case PBM_SETPOS: return MoveTo(c, WParamInt(c));
    case PBM_DELTAPOS: return MoveTo(c, s->pos + WParamInt(c));
    case PBM_SETSTEP: return OnSetStep(c);
    case PBM_STEPIT: return OnStepIt(c);
    case PBM_GETPOS: return s->pos;
    case PBM_SETBARCOLOR: return SetColor(c, s->colors.bar);
    case PBM_SETBKCOLOR: return SetColor(c, s->colors.pane);
    case WM_SETFONT: return Repaint(c);
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return DefWindowProc(hwnd, msg, wp, lp);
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
void RegisterListBoxClass();
void RegisterComboBoxClass();

void RegisterControlClasses() {
  RegisterStaticClass();
  RegisterButtonClass();
  RegisterEditClass();
  RegisterListBoxClass();
  RegisterComboBoxClass();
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
