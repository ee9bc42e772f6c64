// Tooltips: the tools in a list, the tip's window shown and hidden by two timers (the delay
// before showing and the time it stays).
#include "platform/gui/controls_tooltip.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"
#include "platform/gui/timer.h"
#include "platform/os/clock.h"

namespace xb::gui {
namespace {

using internal::ExtraOf;

// Timer ids on the tooltip's own window. OnTimer kills the show and pop timers as soon as they
// fire, so each fires once; the leave timer keeps firing until MouseOver kills it.
constexpr uintptr_t kShowTimer = 1;
constexpr uintptr_t kPopTimer = 2;
constexpr uintptr_t kLeaveTimer = 3;  // looks whether the mouse is still on the tool
constexpr uint32_t kLeaveCheckMs = 100;
// A hover tip's top sits this far below the mouse, or half as far for a balloon. Show also uses it
// to flip a tip that would leave the bottom of the screen so it sits above the mouse.
constexpr int kBelowCursor = 20;  // the tip's top under the mouse (the cursor's height)
constexpr int kStem = 13;         // a balloon's stem
// Show moves a balloon left by this much so that the stem, drawn this far from the balloon's left
// edge, lands on the requested point.
constexpr int kStemInset = 16;    // where the stem leaves the balloon

// One registered tool, keyed by the (hwnd, id) pair. With callback set, text is left empty and the
// text is asked for through TTN_GETDISPINFO on each show, with param passed in the request.
struct Tool {
  uint32_t flags = 0;
  Hwnd hwnd = 0;
  uintptr_t id = 0;
  Rect rect;
  std::string text;
  bool callback = false;
  LParam param = 0;
};

// Per-window tooltip state. current, shown and suppressed are indexes into tools, with -1 for
// none, and OnDelTool keeps them in step when a tool is removed. delays is indexed by TTDT_*, and
// entry 0 only answers TTM_GETDELAYTIME. text is what TipSize measures and Paint draws, and only
// Show sets it.
struct TipState : internal::WindowExtra {
  std::vector<Tool> tools;
  int current = -1;     // the tool under the mouse
  int shown = -1;       // the tool whose tip shows
  int suppressed = -1;  // a press hid its tip: not again until the mouse leaves it
  bool active = true;
  int max_width = -1;
  std::array<uint32_t, 4> delays{0, 100, 5000, 500};  // by TTDT_*: -, reshow, autopop, initial
  uint64_t last_hidden = 0;
  bool ever_hidden = false;
  Point mouse;  // screen
  Point track;  // screen
  ColorRef back = GetSysColor(kColorInfoBk);
  ColorRef fore = GetSysColor(kColorInfoText);
  std::set<Hwnd> subclassed;
  std::string text;  // what the tip shows
};

// Creates the state on first use, but only for windows of the tooltip class. Any other window gets
// null, and TipProc then passes its messages to DefWindowProc.
std::shared_ptr<TipState> TipStateOf(Hwnd hwnd) {
  auto s = ExtraOf<TipState>(hwnd);
  if (!s && internal::IsClass(hwnd, kToolTipClass)) {
    s = std::make_shared<TipState>();
    internal::SetExtra(hwnd, s);
  }
  return s;
}

bool Balloon(Hwnd hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & TTS_BALLOON) != 0; }

// A tool is matched on both its window and its uId, so the same uId may appear once per window. A
// null ToolInfo finds nothing.
int FindTool(const TipState& s, const ToolInfo* ti) {
  if (ti == nullptr) return -1;
  for (size_t i = 0; i < s.tools.size(); ++i) {
    if (s.tools[i].hwnd == ti->hwnd && s.tools[i].id == ti->uId) return static_cast<int>(i);
  }
  return -1;
}

Hwnd ToolWindow(const Tool& t) {
  return (t.flags & TTF_IDISHWND) ? static_cast<Hwnd>(t.id) : t.hwnd;
}

// The tool under a point of window `hwnd`'s client area.
int ToolAt(const TipState& s, Hwnd hwnd, Point client) {
  for (size_t i = 0; i < s.tools.size(); ++i) {
    const Tool& t = s.tools[i];
    if (t.flags & TTF_TRACK) continue;
    if (ToolWindow(t) != hwnd) continue;
    const Rect area = (t.flags & TTF_IDISHWND) ? GetClientRect(hwnd) : t.rect;
    if (area.Contains(client)) return static_cast<int>(i);
  }
  return -1;
}

// The header is filled in even when the tool's window is gone; only the send is skipped then.
void NotifyTool(Hwnd tip, const Tool& t, NmHdr* hdr, int code) {
  hdr->hwndFrom = tip;
  hdr->idFrom = t.id;
  hdr->code = code;
  if (IsWindow(t.hwnd)) SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LParam>(hdr));
}

// A callback window may point lpszText at its own string, which is copied, or fill szText. If it
// does neither, szText stays zero-filled and the text is empty, so Show shows nothing.
std::string TextOf(Hwnd tip, const Tool& t) {
  if (!t.callback) return t.text;
  NmTtDispInfo di;
  di.lParam = t.param;
  NotifyTool(tip, t, &di.hdr, TTN_GETDISPINFO);
  if (di.lpszText != nullptr && di.lpszText != LPSTR_TEXTCALLBACK) return di.lpszText;
  // Ends szText in a NUL in case the window filled all 80 bytes, so at most 79 characters are
  // read.
  di.szText[sizeof di.szText - 1] = '\0';
  return di.szText;
}

unsigned TextFlags(Hwnd hwnd, const TipState& s) {
  unsigned f = kDtLeft | kDtNoPrefix | kDtExpandTabs;
  if (s.max_width > 0) f |= kDtWordBreak;
  // '&' prefixes are processed unless the window has TTS_NOPREFIX, which is the only case that
  // keeps kDtNoPrefix.
  if (!(GetWindowLong(hwnd, GWL_STYLE) & TTS_NOPREFIX)) f &= ~kDtNoPrefix;
  return f;
}

Size Margins(Hwnd hwnd) { return Balloon(hwnd) ? Size{8, 6} : Size{3, 2}; }

// The tip's window size for its text.
Size TipSize(Hwnd hwnd, const TipState& s) {
  Dc dc = GetDC(hwnd);
  internal::SelectWindowFont(hwnd, dc);
  Rect r{0, 0, s.max_width > 0 ? s.max_width : 4000, 0};
  DrawText(dc, s.text, r, TextFlags(hwnd, s) | kDtCalcRect);
  const Size m = Margins(hwnd);
  Size size{r.Width() + 2 * m.cx + 2, r.Height() + 2 * m.cy + 2};
  if (Balloon(hwnd)) size.cy += kStem;
  return size;
}

// Kills the pop timer even when no tip is shown. The hide time it records lets MouseOver pick the
// short reshow delay.
void Hide(Hwnd hwnd, TipState& s) {
  KillTimer(hwnd, kPopTimer);
  if (s.shown < 0) return;
  const int was = s.shown;
  s.shown = -1;
  ShowWindow(hwnd, SW_HIDE);
  s.last_hidden = os::CurrentClock().TickMillis();
  s.ever_hidden = true;
  // TTN_POP is sent only while the index still names a tool. OnDelTool calls Hide before erasing,
  // so the tool being deleted still gets it.
  if (was < static_cast<int>(s.tools.size())) {
    NmHdr hdr;
    NotifyTool(hwnd, s.tools[static_cast<size_t>(was)], &hdr, TTN_POP);
  }
}

// Shows tool i's tip with its top-left (or a balloon's stem) at `at` (screen), kept on the
// screen.
void Show(Hwnd hwnd, TipState& s, int i, Point at) {
  const Tool& t = s.tools[static_cast<size_t>(i)];
  s.text = TextOf(hwnd, t);
  if (s.text.empty() || !IsWindow(hwnd)) return;
  SetWindowText(hwnd, s.text);
  const Size size = TipSize(hwnd, s);
  Point p = at;
  if (Balloon(hwnd)) p.x -= kStemInset;
  const int sw = GetSystemMetrics(SM_CXSCREEN);
  const int sh = GetSystemMetrics(SM_CYSCREEN);
  // Keeps the tip inside the screen width. If the tip would run past the bottom, it goes above the
  // point instead. Example: screen 768 high, at.y 760, height 19 gives y = 760 − 19 − 20 = 721.
  p.x = std::clamp(p.x, 0, std::max(0, sw - size.cx));
  if (p.y + size.cy > sh) p.y = std::max(0, at.y - size.cy - kBelowCursor);
  s.shown = i;
  SetWindowPos(hwnd, HWND_TOP, p.x, p.y, size.cx, size.cy,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(hwnd, nullptr, true);
  NmHdr hdr;
  NotifyTool(hwnd, t, &hdr, TTN_SHOW);
  // Only hover tips time out. A tracking tip stays until TTM_TRACKACTIVATE turns it off, TTM_POP
  // arrives or the tooltip is deactivated. Calling Show again for a shown tip sets this timer
  // again.
  if (!(t.flags & TTF_TRACK)) SetTimer(hwnd, kPopTimer, s.delays[TTDT_AUTOPOP]);
}

// Where a hover tip goes: below the mouse, or centred below the tool with TTF_CENTERTIP.
Point HoverPlace(Hwnd hwnd, const TipState& s, const Tool& t) {
  if (Balloon(hwnd)) return {s.mouse.x, s.mouse.y + kBelowCursor / 2};
  if (t.flags & TTF_CENTERTIP) {
    const Hwnd w = ToolWindow(t);
    const Rect area = (t.flags & TTF_IDISHWND) ? GetClientRect(w) : t.rect;
    const Point bottom = ClientToScreen(w, Point{area.left + area.Width() / 2, area.bottom});
    return {bottom.x - TipSize(hwnd, s).cx / 2, bottom.y};
  }
  return {s.mouse.x, s.mouse.y + kBelowCursor};
}

// ---------------------------------------------------------------------------------------------
// Drawing.

LResult Paint(Hwnd hwnd, TipState& s) {
  PaintStruct ps;
  Dc dc = BeginPaint(hwnd, &ps);
  const Rect c = GetClientRect(hwnd);
  const BrushPtr back = CreateSolidBrush(s.back);
  const BrushPtr frame = CreateSolidBrush(GetSysColor(kColorWindowFrame));
  Rect body = c;
  if (Balloon(hwnd)) {
    const BrushPtr face = CreateSolidBrush(GetSysColor(kColorBtnFace));
    FillRect(dc, c, *face);  // the corners and around the stem
    body.top += kStem;
    dc.SelectObject(CreatePen(kPsSolid, 1, GetSysColor(kColorWindowFrame)));
    dc.SelectObject(back);
    RoundRect(dc, body.left, body.top, body.right, body.bottom, 12, 12);
    const Point stem[] = {{kStemInset, body.top}, {kStemInset, 0},
                          {kStemInset + kStem, body.top}};
    Polygon(dc, stem);
    FillRect(dc, Rect{kStemInset + 1, body.top, kStemInset + kStem - 1, body.top + 1}, *back);
  } else {
    FillRect(dc, c, *back);
    FrameRect(dc, c, *frame);
  }
  internal::SelectWindowFont(hwnd, dc);
  dc.SetBkMode(kTransparent);
  dc.SetTextColor(s.fore);
  const Size m = Margins(hwnd);
  Rect text{body.left + 1 + m.cx, body.top + 1 + m.cy, body.right - 1 - m.cx,
            body.bottom - 1 - m.cy};
  DrawText(dc, s.text, text, TextFlags(hwnd, s));
  EndPaint(hwnd, ps);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Messages.

struct TipCall {
  Hwnd hwnd;
  TipState& s;
  uint32_t msg;
  WParam wp;
  LParam lp;
};

const ToolInfo* InfoOf(const TipCall& c) { return reinterpret_cast<const ToolInfo*>(c.lp); }

// Mouse moves, the wheel, and every message id from WM_LBUTTONDOWN through WM_MBUTTONUP.
bool IsMouseMessage(uint32_t m) {
  return m == WM_MOUSEMOVE || (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONUP) || m == WM_MOUSEWHEEL;
}

// Lets the tooltip see the mouse messages of a tool's window.
void Subclass(Hwnd tip, TipState& s, Hwnd target) {
  if (!IsWindow(target) || !s.subclassed.insert(target).second) return;
  auto previous = std::make_shared<WndProcPtr>();
  *previous = SetWindowProc(target, [tip, previous](Hwnd h, uint32_t m, WParam w, LParam l) {
    if (IsMouseMessage(m) && IsWindow(tip)) {
      Msg msg;
      msg.hwnd = h;
      msg.message = m;
      msg.wParam = w;
      msg.lParam = l;
      SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LParam>(&msg));
    }
    return CallWindowProc(*previous, h, m, w, l);
  });
}

// Returns 0 for a null record or a duplicate (hwnd, uId) pair and 1 once the tool is added. A
// plain text is copied at this point.
LResult OnAddTool(const TipCall& c) {
  const ToolInfo* ti = InfoOf(c);
  if (ti == nullptr || FindTool(c.s, ti) >= 0) return 0;
  Tool t;
  t.flags = ti->uFlags;
  t.hwnd = ti->hwnd;
  t.id = ti->uId;
  t.rect = ti->rect;
  t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
  if (!t.callback && ti->lpszText != nullptr) t.text = ti->lpszText;
  t.param = ti->lParam;
  c.s.tools.push_back(std::move(t));
  if (ti->uFlags & TTF_SUBCLASS) Subclass(c.hwnd, c.s, ToolWindow(c.s.tools.back()));
  return 1;
}

LResult OnDelTool(const TipCall& c) {
  const int i = FindTool(c.s, InfoOf(c));
  if (i < 0) return 0;
  if (c.s.shown == i) Hide(c.hwnd, c.s);
  c.s.tools.erase(c.s.tools.begin() + i);
  // Example: deleting index 2 turns 2 into -1 and 3 into 2, and leaves 1 as it was.
  const auto shift = [i](int& k) { k = k == i ? -1 : (k > i ? k - 1 : k); };
  shift(c.s.current);
  shift(c.s.shown);
  shift(c.s.suppressed);
  return 0;
}

LResult OnUpdateText(const TipCall& c) {
  const ToolInfo* ti = InfoOf(c);
  const int i = FindTool(c.s, ti);
  if (i < 0) return 0;
  Tool& t = c.s.tools[static_cast<size_t>(i)];
  t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
  t.text = (t.callback || ti->lpszText == nullptr) ? std::string() : std::string(ti->lpszText);
  // A shown tip is shown again from its current window position. A balloon adds kStemInset back
  // because Show subtracts it; the size is measured again and may be clamped.
  if (c.s.shown == i) {
    const Rect r = GetWindowRect(c.hwnd);
    Show(c.hwnd, c.s, i, Balloon(c.hwnd) ? Point{r.left + kStemInset, r.top} : Point{r.left, r.top});
  }
  return 0;
}

LResult OnNewToolRect(const TipCall& c) {
  const int i = FindTool(c.s, InfoOf(c));
  if (i >= 0) c.s.tools[static_cast<size_t>(i)].rect = InfoOf(c)->rect;
  return 0;
}

// Copies the stored text, which is empty for a callback tool. Example: wParam 0 and a
// 100-character text copy 79 characters and a NUL.
LResult OnGetText(const TipCall& c) {
  auto* ti = reinterpret_cast<ToolInfo*>(c.lp);
  const int i = FindTool(c.s, ti);
  if (i < 0 || ti->lpszText == nullptr) return 0;
  // wParam is the buffer's size in characters; without one, the 80 of a dispinfo's szText.
  const size_t room = c.wp != 0 ? c.wp : sizeof(NmTtDispInfo{}.szText);
  const std::string& text = c.s.tools[static_cast<size_t>(i)].text;
  const size_t n = std::min(text.size(), room - 1);
  std::memcpy(ti->lpszText, text.data(), n);
  ti->lpszText[n] = '\0';
  return 0;
}

// A change of tool hides any tip. Suppression ends once the mouse is on no tool or on a tool other
// than the suppressed one. While the mouse is over a tool, the leave timer polls every 100 ms.
void MouseOver(const TipCall& c, int tool) {
  if (tool != c.s.current) {
    if (c.s.shown >= 0) Hide(c.hwnd, c.s);
    c.s.current = tool;
    if (tool < 0 || tool != c.s.suppressed) c.s.suppressed = -1;
    // The tool's window hears nothing once the mouse has left it: look now and then.
    if (tool >= 0) {
      SetTimer(c.hwnd, kLeaveTimer, kLeaveCheckMs);
    } else {
      KillTimer(c.hwnd, kLeaveTimer);
    }
  }
  // The show timer is not armed when the mouse is on no tool, on a suppressed tool, over a tip
  // already showing, or while the tooltip is inactive.
  if (tool < 0 || tool == c.s.suppressed || c.s.shown >= 0 || !c.s.active) {
    KillTimer(c.hwnd, kShowTimer);
    return;
  }
  // A tip hidden less than the autopop delay ago makes the next one come quickly. Example: with
  // the default delays, a tip hidden 2 s ago means 100 ms instead of 500 ms. ever_hidden keeps a
  // zero last_hidden from counting.
  const bool recent = c.s.ever_hidden &&
                      os::CurrentClock().TickMillis() - c.s.last_hidden < c.s.delays[TTDT_AUTOPOP];
  SetOneShotTimer(c.hwnd, kShowTimer, recent ? c.s.delays[TTDT_RESHOW]
                                             : c.s.delays[TTDT_INITIAL]);
}

// Ignores null records, messages that are not mouse messages, and windows that are gone. Moves go
// to MouseOver. Presses and the wheel hide the tip and suppress the tool they happened over.
LResult OnRelay(const TipCall& c) {
  const auto* m = reinterpret_cast<const Msg*>(c.lp);
  if (m == nullptr || !IsMouseMessage(m->message) || !IsWindow(m->hwnd)) return 0;
  const Point client{XFromLParam(m->lParam), YFromLParam(m->lParam)};
  if (m->message == WM_MOUSEWHEEL) {
    c.s.mouse = client;  // the wheel carries screen coordinates
  } else {
    c.s.mouse = ClientToScreen(m->hwnd, client);
  }
  const int tool = ToolAt(c.s, m->hwnd, client);
  if (m->message == WM_MOUSEMOVE) {
    MouseOver(c, tool);
    return 0;
  }
  // A press or the wheel puts the tip away until the mouse leaves the tool.
  KillTimer(c.hwnd, kShowTimer);
  Hide(c.hwnd, c.s);
  c.s.current = tool;
  c.s.suppressed = tool;
  return 0;
}

// The tool under the cursor now, wherever it is.
int ToolUnderCursor(const TipState& s) {
  const Point pt = GetCursorPos();
  const Hwnd under = WindowFromPoint(pt);
  if (under == 0) return -1;
  return ToolAt(s, under, ScreenToClient(under, pt));
}

// The show timer acts only while the tooltip is active, over a tool, and with no tip shown. The
// pop timer suppresses the timed-out tool, so it does not come back until the mouse leaves it.
LResult OnTimer(const TipCall& c) {
  if (c.wp == kLeaveTimer) {
    const int tool = ToolUnderCursor(c.s);
    if (tool != c.s.current) MouseOver(c, tool);
    return 0;
  }
  KillTimer(c.hwnd, c.wp);
  if (c.wp == kShowTimer) {
    if (c.s.active && c.s.current >= 0 && c.s.shown < 0) {
      Show(c.hwnd, c.s, c.s.current, HoverPlace(c.hwnd, c.s, c.s.tools[static_cast<size_t>(c.s.current)]));
    }
  } else if (c.wp == kPopTimer) {
    c.s.suppressed = c.s.shown;
    Hide(c.hwnd, c.s);
  }
  return 0;
}

LResult OnActivate(const TipCall& c) {
  c.s.active = c.wp != 0;
  if (!c.s.active) {
    KillTimer(c.hwnd, kShowTimer);
    Hide(c.hwnd, c.s);
  }
  return 0;
}

// Shows any matched tool at once at the last TTM_TRACKPOSITION point, not only TTF_TRACK tools.
// Turning it off hides the tip only if that tool's tip is the one shown.
LResult OnTrackActivate(const TipCall& c) {
  const int i = FindTool(c.s, InfoOf(c));
  if (i < 0) return 0;
  if (c.wp != 0) {
    Show(c.hwnd, c.s, i, c.s.track);
  } else if (c.s.shown == i) {
    Hide(c.hwnd, c.s);
  }
  return 0;
}

// The point is stored even when nothing shows. A shown tracking tip moves by being shown again,
// which fetches its text again and sends TTN_SHOW again.
LResult OnTrackPosition(const TipCall& c) {
  c.s.track = Point{XFromLParam(c.lp), YFromLParam(c.lp)};
  if (c.s.shown >= 0 && (c.s.tools[static_cast<size_t>(c.s.shown)].flags & TTF_TRACK)) {
    Show(c.hwnd, c.s, c.s.shown, c.s.track);
  }
  return 0;
}

// Only the low 16 bits of lParam count. TTDT_AUTOMATIC derives all three delays, using 500 for a
// negative value. Example: 400 gives reshow 80, autopop 4000, initial 400. A wParam above
// TTDT_INITIAL is ignored.
LResult OnSetDelay(const TipCall& c) {
  const auto ms = static_cast<uint32_t>(c.lp & 0xFFFF);
  if (c.wp == TTDT_AUTOMATIC) {
    const uint32_t initial = static_cast<int16_t>(c.lp & 0xFFFF) < 0 ? 500 : ms;
    c.s.delays = {0, initial / 5, initial * 10, initial};
  } else if (c.wp <= TTDT_INITIAL) {
    c.s.delays[c.wp] = ms;
  }
  return 0;
}

// A width of 0 or less turns wrapping off in TextFlags and TipSize.
LResult OnSetMaxWidth(const TipCall& c) {
  const int old = c.s.max_width;
  c.s.max_width = static_cast<int>(c.lp);
  return old;
}

LResult SetColor(const TipCall& c, ColorRef& field) {
  field = static_cast<ColorRef>(c.wp);
  InvalidateRect(c.hwnd, nullptr, true);
  return 0;
}

// Erasing is skipped because Paint covers the whole client area. HTTRANSPARENT passes clicks
// through to the windows below, and MA_NOACTIVATE keeps a click from activating the tip.
LResult TipProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  auto s = TipStateOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  const TipCall c{hwnd, *s, msg, wp, lp};
  switch (msg) {
    case WM_PAINT: return Paint(hwnd, *s);
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return 3;  // MA_NOACTIVATE
    case WM_TIMER: return OnTimer(c);
    case TTM_ACTIVATE: return OnActivate(c);
    case TTM_SETDELAYTIME: return OnSetDelay(c);
    case TTM_GETDELAYTIME: return wp <= TTDT_INITIAL ? s->delays[wp] : 0;
    case TTM_ADDTOOL: return OnAddTool(c);
    case TTM_DELTOOL: return OnDelTool(c);
    case TTM_NEWTOOLRECT: return OnNewToolRect(c);
    case TTM_RELAYEVENT: return OnRelay(c);
    case TTM_GETTEXT: return OnGetText(c);
    case TTM_UPDATETIPTEXT: return OnUpdateText(c);
    case TTM_GETTOOLCOUNT: return static_cast<LResult>(s->tools.size());
    case TTM_TRACKACTIVATE: return OnTrackActivate(c);
    case TTM_TRACKPOSITION: return OnTrackPosition(c);
    case TTM_SETTIPBKCOLOR: return SetColor(c, s->back);
    case TTM_SETTIPTEXTCOLOR: return SetColor(c, s->fore);
    case TTM_SETMAXTIPWIDTH: return OnSetMaxWidth(c);
    case TTM_GETMAXTIPWIDTH: return s->max_width;
    case TTM_POP:
      KillTimer(hwnd, kShowTimer);
      Hide(hwnd, *s);
      return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

}  // namespace

namespace internal {
// CS_GLOBALCLASS makes the class visible to any module creating a "tooltips_class32" window.
void RegisterToolTipClass() {
  WindowClass wc;
  wc.name = kToolTipClass;
  wc.style = CS_GLOBALCLASS;
  wc.proc = TipProc;
  RegisterClass(wc);
}
}  // namespace internal

}  // namespace xb::gui
