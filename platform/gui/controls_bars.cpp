// The progress meter, and the registration of every built-in control class.
#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/gui/color.h"
#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"
#include "platform/xbase/text.h"

namespace xb::gui {
namespace {

using internal::ExtraOf;

// ---------------------------------------------------------------------------------------------
// Progress meter.

struct ProgressState : internal::WindowExtra {
  // The range starts as 0..100 at position 0; SetRange keeps min <= max and clamps pos into it,
  // and SetPos clamps too, so painting never sees a position outside the range.
  int min = 0;
  int max = 100;
  int pos = 0;
  // The amount PBM_STEPIT adds; PBM_SETSTEP replaces it with any int, negative or zero included.
  int step = 10;
  // When true, MeterText appends the percentage to the caption; only SetProgressShowsPercent
  // changes it.
  bool show_percent = true;
  ProgressColors colors{GetSysColor(kColorBtnFace), GetSysColor(kColorBtnText),
                        GetSysColor(kColorHighlight), GetSysColor(kColorHighlightText)};
};

// Returns the attached state, creating it on first use, but only for windows of the progress
// class; any other window without state gets null, so ProgressProc falls back to DefWindowProc and
// the public setters do nothing.
std::shared_ptr<ProgressState> ProgressOf(Hwnd hwnd) {
  auto s = ExtraOf<ProgressState>(hwnd);
  if (!s && internal::IsClass(hwnd, kProgressClass)) {
    s = std::make_shared<ProgressState>();
    internal::SetExtra(hwnd, s);
  }
  return s;
}

// Truncated integer percentage; the 64-bit product keeps (pos - min) * 100 from overflowing on
// wide ranges. Example: min 0, max 200, pos 50 gives 5000 / 200 = 25. An empty or inverted range
// gives 0 instead of a division by zero.
int Percent(int min, int max, int pos) {
  if (max <= min) return 0;
  return static_cast<int>((static_cast<int64_t>(pos - min) * 100) / (max - min));
}

// The caption, then the percentage, with a space only when there is a caption: "Copying" at 25%
// gives "Copying 25%", and no caption gives "25%".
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

// Clamping comes before the comparison, so repeated requests past the same bound cause no repaint.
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

// Reads wParam as a signed int, so negative deltas and steps keep their sign.
int WParamInt(const ProgressCall& c) { return static_cast<int>(static_cast<intptr_t>(c.wp)); }

LResult Repaint(const ProgressCall& c) {
  InvalidateRect(c.hwnd, nullptr, false);
  return 0;
}

// The text in the text colour over the pane, in the bar-text colour over the bar (each made
// readable on what it is written over).
void PaintMeterText(const ProgressCall& c, Dc& dc, const Rect& client, const Rect& done,
                    const Rect& rest) {
  // Both passes lay the text out over the whole client rectangle and differ only in clip and
  // colour, so text that straddles the bar's edge joins without a seam.
  const std::string text = MeterText(c.hwnd, c.s);
  if (text.empty()) return;
  internal::SelectWindowFont(c.hwnd, dc);
  dc.SetBkMode(kTransparent);
  const unsigned flags = kDtCenter | kDtVCenter | kDtSingleLine | kDtNoPrefix;
  // SaveDc / RestoreDc(-1) undo each pass's clip and colour, so the second pass is not clipped to
  // the first one's rectangle.
  dc.SaveDc();
  dc.IntersectClipRect(rest);
  dc.SetTextColor(ReadableTextColor(c.s.colors.text, c.s.colors.pane));
  Rect r = client;
  DrawText(dc, text, r, flags);
  dc.RestoreDc(-1);
  // At the minimum the done rectangle has no width and the second pass is skipped.
  if (done.Width() > 0) {
    dc.SaveDc();
    dc.IntersectClipRect(done);
    dc.SetTextColor(ReadableTextColor(c.s.colors.bar_text, c.s.colors.bar));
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
  // The bar's width is the client width scaled by how far pos is through the range, in 64-bit
  // math: width 200, range 0..100, pos 30 gives 60 pixels.
  const int range = c.s.max - c.s.min;
  const int filled = range <= 0 ? 0
                                : static_cast<int>(static_cast<int64_t>(client.Width()) *
                                                   (c.s.pos - c.s.min) / range);
  const Rect done{client.left, client.top, client.left + filled, client.bottom};
  const Rect rest{client.left + filled, client.top, client.right, client.bottom};
  // The two fills cover the whole client area, which is why WM_ERASEBKGND can report the erase as
  // done without drawing.
  FillRect(dc, rest, *pane);
  FillRect(dc, done, *bar);
  PaintMeterText(c, dc, client, done, rest);
  EndPaint(c.hwnd, ps);
  return 0;
}

// The default handler stores the caption first; the repaint follows because the caption is part of
// the meter text.
LResult OnProgressSetText(const ProgressCall& c) {
  const LResult r = DefWindowProc(c.hwnd, c.msg, c.wp, c.lp);
  InvalidateRect(c.hwnd, nullptr, false);
  return r;
}

// Returns the previous bounds packed with MakeLParam (min low, max high); a max below min is
// raised to min, and the position is clamped into the new range.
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
  // Each half is read as int16_t, so a word above 0x7FFF becomes negative: a low word of 0xFFFF
  // gives min -1.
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
  // A step past max carries the excess round from min: min 0, max 100, pos 95, step 10 gives 105,
  // then 0 + 5 = 5. A step larger than the range or a negative step ends clamped by SetPos.
  int next = c.s.pos + c.s.step;
  if (next > c.s.max) next = c.s.min + (next - c.s.max);  // wraps, as Windows does
  return MoveTo(c, next);
}

// Takes the colour from lParam and returns the previous one, so a caller can put it back.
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
    // A nonzero wParam asks for the lower bound, zero for the upper.
    case PBM_GETRANGE: return wp ? s->min : s->max;
    case PBM_SETPOS: return MoveTo(c, WParamInt(c));
    // A relative move; the result is still clamped to the range.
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

namespace {
// A function-local static, so the map exists before the first registration whatever the order of
// static initialization. Keys are upper-cased class names, so lookups ignore case.
std::map<std::string, ProgressReader>& Readers() {
  static std::map<std::string, ProgressReader> readers;
  return readers;
}
}  // namespace

// Registering the same class name again replaces the earlier reader.
void RegisterProgressReader(std::string_view class_name, ProgressReader reader) {
  Readers()[ToUpper(class_name)] = std::move(reader);
}

// The empty check avoids fetching the class name when no reader is registered.
bool IsProgressControl(Hwnd hwnd) {
  if (internal::IsClass(hwnd, kProgressClass)) return true;
  return !Readers().empty() && IsWindow(hwnd) && Readers().count(ToUpper(GetClassName(hwnd))) != 0;
}

// A reader registered for the window's class takes precedence over built-in state; if it reports
// failure, whatever it filled in is discarded and defaults are returned. Windows with neither a
// reader nor progress state also get defaults.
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
void RegisterScrollBarClass();
void RegisterTreeViewClass();
void RegisterTabControlClass();
void RegisterToolTipClass();

// Registers each built-in class in turn, then the progress class, whose procedure and state live
// in this file.
void RegisterControlClasses() {
  RegisterStaticClass();
  RegisterButtonClass();
  RegisterEditClass();
  RegisterListBoxClass();
  RegisterComboBoxClass();
  RegisterScrollBarClass();
  RegisterTreeViewClass();
  RegisterTabControlClass();
  RegisterToolTipClass();
  WindowClass pb;
  pb.name = kProgressClass;
  pb.style = CS_GLOBALCLASS;
  pb.proc = ProgressProc;
  RegisterClass(pb);
}

}  // namespace internal

}  // namespace xb::gui
