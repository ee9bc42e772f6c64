// The edit control's multi-line mode (ES_MULTILINE). The text lives in the window's record as
// for every window; beside it the control keeps where each shown line starts. An edit re-wraps
// only the paragraphs it touched (a paragraph ends at a line break) and shifts the starts of the
// lines after them, so typing into a long text costs the length of its paragraph, not of the
// whole text.
//
// Lines: a paragraph ends with "\r\n" (what Enter types) or a lone "\n". Without ES_AUTOHSCROLL
// a paragraph wraps at the width of the text area, after the last blank that fits (a word
// longer than the line is broken between characters); with it the view scrolls sideways
// instead. The caret never stands between "\r" and "\n".
//
// Undo: one step, as Windows' edit control keeps it. A step is where a change started, how many
// characters it put there and the text it took away. Typing at the end of the last typed run,
// Backspace at its end and Delete at its start grow the same step; moving the caret, a click, a
// selection set by a message, the clipboard keys and EM_REPLACESEL start a new one. Undoing a
// step swaps the text back and keeps the inverse step, so a second undo redoes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/clipboard.h"
#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"
#include "platform/xbase/text.h"

namespace xb::gui {
namespace {

using internal::EditKind;
using internal::ExtraOf;
using internal::StyleOf;
using internal::RecordUndo;
using internal::UndoStep;

constexpr int kDefaultLimit = 30000;  // Windows' limit until EM_LIMITTEXT
constexpr int kWheelLines = 3;
constexpr int kTabChars = 8;  // tab stops every eight average characters

struct MultiState : internal::WindowExtra {
  int anchor = 0;
  int caret = 0;
  int top = 0;      // the first line shown
  int xscroll = 0;  // pixels scrolled out at the left (ES_AUTOHSCROLL)
  int desired_x = -1;  // the column Up and Down keep, in pixels
  int limit = kDefaultLimit;
  bool focused = false;
  bool modified = false;
  bool selecting = false;
  std::vector<int> starts{0};  // where each shown line starts
  int wrap_width = -1;         // the width the lines were wrapped at (-1: not wrapped)
  UndoStep undo;
};

std::string& TextRef(Hwnd hwnd) {
  static std::string none;
  internal::WindowRecord* w = internal::Find(hwnd);
  if (w == nullptr) {
    none.clear();
    return none;
  }
  return w->text;
}

int Size(Hwnd hwnd) { return static_cast<int>(TextRef(hwnd).size()); }

Rect TextArea(Hwnd hwnd) {
  const Rect c = GetClientRect(hwnd);
  return Rect{c.left + 1, c.top + 1, std::max(c.left + 1, c.right - 1), c.bottom};
}

bool Wraps(Hwnd hwnd) { return !(StyleOf(hwnd) & (ES_AUTOHSCROLL | WS_HSCROLL)); }

int LineHeight(Hwnd hwnd) { return std::max(1, FontForWindow(hwnd)->metrics().height); }

int PageLines(Hwnd hwnd) { return std::max(1, TextArea(hwnd).Height() / LineHeight(hwnd)); }

// The pixel advance of character c at x (tabs go to the next stop).
struct Measure {
  FontPtr font;
  int tab;
  explicit Measure(Hwnd hwnd)
      : font(FontForWindow(hwnd)), tab(std::max(1, kTabChars * font->metrics().ave_char_width)) {}
  int Advance(int x, char c) const {
    if (c == '\t') return (x / tab + 1) * tab - x;
    return font->CharWidth(static_cast<unsigned char>(c));
  }
};

// ---------------------------------------------------------------------------------------------
// Lines.

int LineCount(const MultiState& s) { return static_cast<int>(s.starts.size()); }

// The line holding character position `pos` (a position at a wrap belongs to the next line).
int LineOf(const MultiState& s, int pos) {
  auto it = std::upper_bound(s.starts.begin(), s.starts.end(), pos);
  return static_cast<int>(it - s.starts.begin()) - 1;
}

// The end of a line's characters, without its line break.
int LineEnd(Hwnd hwnd, const MultiState& s, int line) {
  const std::string& t = TextRef(hwnd);
  int end = line + 1 < LineCount(s) ? s.starts[static_cast<size_t>(line) + 1]
                                    : static_cast<int>(t.size());
  const int start = s.starts[static_cast<size_t>(line)];
  if (end > start && t[static_cast<size_t>(end) - 1] == '\n') {
    --end;
    if (end > start && t[static_cast<size_t>(end) - 1] == '\r') --end;
  }
  return end;
}

// Wraps the paragraphs in [from, to) of the text (from is a paragraph start, to the start of the
// paragraph after them or the text's end) into line starts.
void WrapRange(Hwnd hwnd, const std::string& t, int from, int to, bool last_is_open, int width,
               std::vector<int>* out) {
  const Measure m(hwnd);
  int line_start = from;
  int x = 0;
  int last_blank = -1;  // the position after the last blank of the line
  for (int i = from; i < to; ++i) {
    const char c = t[static_cast<size_t>(i)];
    if (c == '\n') {
      out->push_back(line_start);
      line_start = i + 1;
      x = 0;
      last_blank = -1;
      continue;
    }
    if (c == '\r') continue;
    const int w = m.Advance(x, c);
    if (width > 0 && x + w > width && i > line_start && c != ' ') {
      const int brk = last_blank > line_start ? last_blank : i;
      out->push_back(line_start);
      line_start = brk;
      x = 0;
      for (int k = brk; k < i; ++k) x += m.Advance(x, t[static_cast<size_t>(k)]);
      last_blank = -1;
    }
    x += w;
    if (c == ' ' || c == '\t') last_blank = i + 1;
  }
  if (line_start < to || last_is_open) out->push_back(line_start);
}

int WrapWidth(Hwnd hwnd) { return Wraps(hwnd) ? std::max(1, TextArea(hwnd).Width() - 1) : 0; }

void LayoutAll(Hwnd hwnd, MultiState& s) {
  const std::string& t = TextRef(hwnd);
  s.starts.clear();
  s.wrap_width = WrapWidth(hwnd);
  WrapRange(hwnd, t, 0, static_cast<int>(t.size()), true, s.wrap_width, &s.starts);
}

// The paragraph start at or before `pos`.
int ParagraphStart(const std::string& t, int pos) {
  if (pos <= 0) return 0;
  const size_t nl = t.rfind('\n', static_cast<size_t>(pos) - 1);
  return nl == std::string::npos ? 0 : static_cast<int>(nl) + 1;
}

// After [a, a + removed) became [a, a + inserted): re-wraps the paragraphs touched, shifts the
// rest.
void Relayout(Hwnd hwnd, MultiState& s, int a, int removed, int inserted) {
  const std::string& t = TextRef(hwnd);
  if (s.wrap_width != WrapWidth(hwnd)) {
    LayoutAll(hwnd, s);
    return;
  }
  const int delta = inserted - removed;
  const int from = ParagraphStart(t, a);
  const size_t nl = t.find('\n', static_cast<size_t>(a + inserted));
  const bool to_end = nl == std::string::npos;
  const int to = to_end ? static_cast<int>(t.size()) : static_cast<int>(nl) + 1;
  const auto first = std::lower_bound(s.starts.begin(), s.starts.end(), from);
  const auto last = to_end ? s.starts.end()
                           : std::lower_bound(first, s.starts.end(), to - delta);
  std::vector<int> fresh;
  WrapRange(hwnd, t, from, to, to_end, s.wrap_width, &fresh);
  const size_t keep_before = static_cast<size_t>(first - s.starts.begin());
  std::vector<int> tail(last, s.starts.end());
  for (int& v : tail) v += delta;
  s.starts.resize(keep_before);
  s.starts.insert(s.starts.end(), fresh.begin(), fresh.end());
  s.starts.insert(s.starts.end(), tail.begin(), tail.end());
  if (s.starts.empty()) s.starts.push_back(0);
}

// The pixel x of position `pos` in its line (from the line's start).
int XOf(Hwnd hwnd, const MultiState& s, int line, int pos) {
  const std::string& t = TextRef(hwnd);
  const Measure m(hwnd);
  int x = 0;
  for (int i = s.starts[static_cast<size_t>(line)]; i < pos; ++i) {
    x += m.Advance(x, t[static_cast<size_t>(i)]);
  }
  return x;
}

// The position in `line` nearest to pixel x (from the line's start).
int PosAtX(Hwnd hwnd, const MultiState& s, int line, int x) {
  const std::string& t = TextRef(hwnd);
  const Measure m(hwnd);
  const int end = LineEnd(hwnd, s, line);
  int acc = 0;
  for (int i = s.starts[static_cast<size_t>(line)]; i < end; ++i) {
    const int w = m.Advance(acc, t[static_cast<size_t>(i)]);
    if (x < acc + w / 2) return i;
    acc += w;
  }
  return end;
}

// ---------------------------------------------------------------------------------------------
// Scrolling.

void UpdateScrollBars(Hwnd hwnd, MultiState& s) {
  if (!(StyleOf(hwnd) & WS_VSCROLL)) return;
  ScrollInfo si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  si.nMax = LineCount(s) - 1;
  si.nPage = static_cast<uint32_t>(PageLines(hwnd));
  si.nPos = s.top;
  SetScrollInfo(hwnd, SB_VERT, si, true);
}

void SetTop(Hwnd hwnd, MultiState& s, int top) {
  top = std::clamp(top, 0, std::max(0, LineCount(s) - 1));
  if (top != s.top) {
    s.top = top;
    InvalidateRect(hwnd, nullptr, true);
  }
  UpdateScrollBars(hwnd, s);
}

void ScrollToCaret(Hwnd hwnd, MultiState& s) {
  const int line = LineOf(s, s.caret);
  const int page = PageLines(hwnd);
  int top = s.top;
  if (line < top) top = line;
  if (line >= top + page) top = line - page + 1;
  SetTop(hwnd, s, top);
  if (!Wraps(hwnd)) {
    const int x = XOf(hwnd, s, line, s.caret);
    const int w = std::max(1, TextArea(hwnd).Width() - 1);
    const int old = s.xscroll;
    if (x - s.xscroll > w) s.xscroll = x - w + w / 4;
    if (x < s.xscroll) s.xscroll = std::max(0, x - w / 4);
    if (old != s.xscroll) InvalidateRect(hwnd, nullptr, true);
  }
}

// ---------------------------------------------------------------------------------------------
// Changing the text.

int SelStart(const MultiState& s) { return std::min(s.anchor, s.caret); }
int SelEnd(const MultiState& s) { return std::max(s.anchor, s.caret); }

// A position never stands between "\r" and "\n".
int Settle(Hwnd hwnd, int pos, bool forward) {
  const std::string& t = TextRef(hwnd);
  pos = std::clamp(pos, 0, static_cast<int>(t.size()));
  if (pos > 0 && pos < static_cast<int>(t.size()) && t[static_cast<size_t>(pos) - 1] == '\r' &&
      t[static_cast<size_t>(pos)] == '\n') {
    return forward ? pos + 1 : pos - 1;
  }
  return pos;
}

std::string Filter(Hwnd hwnd, std::string_view in) {
  const uint32_t style = StyleOf(hwnd);
  std::string out;
  out.reserve(in.size());
  for (char c : in) {
    if (c == '\0') break;
    if (style & ES_UPPERCASE) c = ToUpper(c);
    if (style & ES_LOWERCASE) c = ToLower(c);
    out += c;
  }
  return out;
}

// Replaces the selection; false when nothing changed. A text past the limit is cut (EN_MAXTEXT).
bool ReplaceSelection(Hwnd hwnd, MultiState& s, std::string insert, EditKind kind) {
  std::string& t = TextRef(hwnd);
  const int size = static_cast<int>(t.size());
  s.anchor = std::clamp(s.anchor, 0, size);
  s.caret = std::clamp(s.caret, 0, size);
  const int a = SelStart(s);
  const int b = SelEnd(s);
  const int room = s.limit - (size - (b - a));
  if (static_cast<int>(insert.size()) > room) {
    insert.resize(static_cast<size_t>(std::max(0, room)));
    if (!insert.empty() && insert.back() == '\r') insert.pop_back();  // never half a break
    internal::NotifyParent(hwnd, EN_MAXTEXT);
    if (insert.empty() && a == b) return false;
  }
  if (a == b && insert.empty()) {
    if (kind == EditKind::kNoUndo) s.undo = UndoStep{};
    return false;
  }
  RecordUndo(s.undo, kind, a, t.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)),
             static_cast<int>(insert.size()));
  t.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), insert);
  s.anchor = s.caret = a + static_cast<int>(insert.size());
  Relayout(hwnd, s, a, b - a, static_cast<int>(insert.size()));
  return true;
}

void Changed(Hwnd hwnd, MultiState& s) {
  s.modified = true;
  s.desired_x = -1;
  ScrollToCaret(hwnd, s);
  UpdateScrollBars(hwnd, s);
  InvalidateRect(hwnd, nullptr, true);
  internal::NotifyParent(hwnd, EN_UPDATE);
  internal::NotifyParent(hwnd, EN_CHANGE);
}

void Replace(Hwnd hwnd, MultiState& s, std::string insert, EditKind kind = EditKind::kStep) {
  if (ReplaceSelection(hwnd, s, std::move(insert), kind)) Changed(hwnd, s);
}

// Ends the typing or deleting run, so that the next change is a step of its own.
void CloseUndoRun(MultiState& s) { s.undo.run = EditKind::kStep; }

// Puts back what the undo step took away and keeps the inverse step; the text put back is
// selected. The limit does not apply, as the text was there before.
bool Undo(Hwnd hwnd, MultiState& s) {
  if (!s.undo.has) return false;
  std::string& t = TextRef(hwnd);
  const int size = static_cast<int>(t.size());
  const int pos = std::clamp(s.undo.pos, 0, size);
  const int inserted = std::clamp(s.undo.inserted, 0, size - pos);
  std::string taken = t.substr(static_cast<size_t>(pos), static_cast<size_t>(inserted));
  const std::string back = std::move(s.undo.removed);
  t.replace(static_cast<size_t>(pos), static_cast<size_t>(inserted), back);
  s.undo = UndoStep{true, pos, static_cast<int>(back.size()), std::move(taken), EditKind::kStep};
  s.anchor = pos;
  s.caret = pos + static_cast<int>(back.size());
  Relayout(hwnd, s, pos, inserted, static_cast<int>(back.size()));
  Changed(hwnd, s);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing.

// One line's characters from x0, tabs at their stops.
void DrawLineText(Dc& dc, Hwnd hwnd, int x0, int y, std::string_view line) {
  const Measure m(hwnd);
  int x = 0;
  int run_x = 0;
  size_t run = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\t') {
      if (i > run) TextOut(dc, x0 + run_x, y, line.substr(run, i - run));
      x += m.Advance(x, '\t');
      run = i + 1;
      run_x = x;
    } else {
      x += m.Advance(x, line[i]);
    }
  }
  if (run < line.size()) TextOut(dc, x0 + run_x, y, line.substr(run));
}

LResult Paint(Hwnd hwnd, MultiState& s) {
  PaintStruct ps;
  Dc dc = BeginPaint(hwnd, &ps);
  const uint32_t style = StyleOf(hwnd);
  const bool enabled = IsWindowEnabled(hwnd);
  const Brush* brush = internal::ControlColors(
      hwnd, dc, ((style & ES_READONLY) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(dc, GetClientRect(hwnd), *brush);
  internal::SelectWindowFont(hwnd, dc);
  if (!enabled) dc.SetTextColor(GetSysColor(kColorGrayText));
  const ColorRef normal = dc.text_color();
  dc.SetBkMode(kTransparent);
  const Rect area = TextArea(hwnd);
  dc.IntersectClipRect(area);
  const std::string& t = TextRef(hwnd);
  const int lh = LineHeight(hwnd);
  const int a = SelStart(s);
  const int b = SelEnd(s);
  const bool show_sel = a != b && (s.focused || (style & ES_NOHIDESEL));
  const int last = std::min(LineCount(s), s.top + PageLines(hwnd) + 1);
  const BrushPtr hl = CreateSolidBrush(GetSysColor(kColorHighlight));
  for (int line = s.top; line < last; ++line) {
    const int start = s.starts[static_cast<size_t>(line)];
    const int end = LineEnd(hwnd, s, line);
    const int y = area.top + (line - s.top) * lh;
    const int x0 = area.left - s.xscroll;
    const std::string_view text(t.data() + start, static_cast<size_t>(end - start));
    dc.SetTextColor(normal);
    DrawLineText(dc, hwnd, x0, y, text);
    if (show_sel && b > start && a <= end) {
      const int sa = std::max(a, start);
      const int sb = std::min(b, end);
      int right = x0 + XOf(hwnd, s, line, sb);
      if (b > end) right += 4;  // the line break is selected too
      const Rect sel{x0 + XOf(hwnd, s, line, sa), y, right, y + lh};
      dc.SaveDc();
      dc.IntersectClipRect(sel);
      FillRect(dc, sel, *hl);
      dc.SetTextColor(GetSysColor(kColorHighlightText));
      DrawLineText(dc, hwnd, x0, y, text);
      dc.RestoreDc(-1);
    }
  }
  if (s.focused) {
    const int line = LineOf(s, s.caret);
    if (line >= s.top && line < last) {
      const int x = area.left - s.xscroll + XOf(hwnd, s, line, s.caret);
      const int y = area.top + (line - s.top) * lh;
      const BrushPtr caret = CreateSolidBrush(kBlack);
      FillRect(dc, Rect{x, y, x + 1, y + lh}, *caret);
    }
  }
  EndPaint(hwnd, ps);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Messages.

using EditCall = internal::EditMessage<MultiState>;
using internal::Redraw;

LResult Relayout(const EditCall& c) {
  LayoutAll(c.hwnd, c.s);
  SetTop(c.hwnd, c.s, c.s.top);
  return Redraw(c);
}

// WM_SETTEXT: no EN_CHANGE for a multi-line edit, as on Windows.
LResult OnSetText(const EditCall& c) {
  const LResult r = DefWindowProc(c.hwnd, c.msg, c.wp, c.lp);
  c.s.anchor = c.s.caret = 0;
  c.s.top = 0;
  c.s.xscroll = 0;
  c.s.modified = false;
  c.s.desired_x = -1;
  c.s.undo = UndoStep{};
  return Relayout(c) + r;
}

// In a dialog Enter types a line break only with ES_WANTRETURN (else it is the default
// button's), Ctrl+Tab types a tab; Tab and Esc stay the dialog's.
LResult OnGetDlgCode(const EditCall& c) {
  LResult code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  const auto key = static_cast<int>(c.wp);
  if (key == VK_RETURN && (c.style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
  if (key == VK_TAB && GetKeyState(VK_CONTROL) < 0) code |= DLGC_WANTALLKEYS;
  return code;
}

LResult OnFocus(const EditCall& c, bool focused) {
  c.s.focused = focused;
  if (!focused) c.s.selecting = false;
  internal::NotifyParent(c.hwnd, focused ? EN_SETFOCUS : EN_KILLFOCUS);
  return Redraw(c);
}

// The character position under a client point (lines above or below the view scroll).
int PosAtPoint(const EditCall& c, Point p) {
  const Rect area = TextArea(c.hwnd);
  int line = c.s.top + (p.y - area.top) / LineHeight(c.hwnd);
  if (p.y < area.top) line = c.s.top - 1;
  line = std::clamp(line, 0, LineCount(c.s) - 1);
  return PosAtX(c.hwnd, c.s, line, p.x - area.left + c.s.xscroll);
}

Point PointOf(const EditCall& c) { return {XFromLParam(c.lp), YFromLParam(c.lp)}; }

LResult OnButtonDown(const EditCall& c) {
  SetFocus(c.hwnd);
  CloseUndoRun(c.s);
  const int pos = PosAtPoint(c, PointOf(c));
  c.s.caret = pos;
  if (!(c.wp & MK_SHIFT)) c.s.anchor = pos;
  c.s.desired_x = -1;
  c.s.selecting = true;
  SetCapture(c.hwnd);
  ScrollToCaret(c.hwnd, c.s);
  return Redraw(c);
}

LResult OnMouseMove(const EditCall& c) {
  if (!c.s.selecting) return 0;
  c.s.caret = PosAtPoint(c, PointOf(c));
  ScrollToCaret(c.hwnd, c.s);
  return Redraw(c);
}

LResult OnButtonUp(const EditCall& c) {
  if (c.s.selecting) {
    c.s.selecting = false;
    ReleaseCapture();
  }
  return 0;
}

bool IsWordChar(char ch) {
  return ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n';
}

// A double click selects the word under the mouse.
LResult OnDoubleClick(const EditCall& c) {
  const std::string& t = TextRef(c.hwnd);
  int a = PosAtPoint(c, PointOf(c));
  int b = a;
  while (a > 0 && IsWordChar(t[static_cast<size_t>(a) - 1])) --a;
  while (b < static_cast<int>(t.size()) && IsWordChar(t[static_cast<size_t>(b)])) ++b;
  c.s.anchor = a;
  c.s.caret = b;
  return Redraw(c);
}

int WordLeft(const std::string& t, int pos) {
  while (pos > 0 && !IsWordChar(t[static_cast<size_t>(pos) - 1])) --pos;
  while (pos > 0 && IsWordChar(t[static_cast<size_t>(pos) - 1])) --pos;
  return pos;
}

int WordRight(const std::string& t, int pos) {
  const int n = static_cast<int>(t.size());
  while (pos < n && IsWordChar(t[static_cast<size_t>(pos)])) ++pos;
  while (pos < n && !IsWordChar(t[static_cast<size_t>(pos)])) ++pos;
  return pos;
}

// The caret `lines` lines up or down, at the column Up and Down keep.
int LineMove(const EditCall& c, int lines) {
  const int line = LineOf(c.s, c.s.caret);
  if (c.s.desired_x < 0) c.s.desired_x = XOf(c.hwnd, c.s, line, c.s.caret);
  const int to = std::clamp(line + lines, 0, LineCount(c.s) - 1);
  return PosAtX(c.hwnd, c.s, to, c.s.desired_x);
}

// Where a caret key moves the caret; -1 for a key that does not move it.
int CaretTarget(const EditCall& c, int vk, bool shift, bool ctrl) {
  const std::string& t = TextRef(c.hwnd);
  const int size = static_cast<int>(t.size());
  const bool collapse = !shift && c.s.anchor != c.s.caret;
  const int line = LineOf(c.s, c.s.caret);
  switch (vk) {
    case VK_LEFT:
      if (ctrl) return WordLeft(t, c.s.caret);
      return collapse ? SelStart(c.s) : Settle(c.hwnd, c.s.caret - 1, false);
    case VK_RIGHT:
      if (ctrl) return WordRight(t, c.s.caret);
      return collapse ? SelEnd(c.s) : Settle(c.hwnd, c.s.caret + 1, true);
    case VK_UP: return LineMove(c, -1);
    case VK_DOWN: return LineMove(c, 1);
    case VK_PRIOR: return LineMove(c, -PageLines(c.hwnd));
    case VK_NEXT: return LineMove(c, PageLines(c.hwnd));
    case VK_HOME: return ctrl ? 0 : c.s.starts[static_cast<size_t>(line)];
    case VK_END: return ctrl ? size : LineEnd(c.hwnd, c.s, line);
    default: return -1;
  }
}

bool ReadOnly(const EditCall& c) { return (StyleOf(c.hwnd) & ES_READONLY) != 0; }

LResult Copy(const EditCall& c) {
  if (c.s.anchor == c.s.caret) return 0;
  const std::string& t = TextRef(c.hwnd);
  WriteClipboardText(c.hwnd, std::string_view(t).substr(static_cast<size_t>(SelStart(c.s)),
                                                        static_cast<size_t>(SelEnd(c.s) - SelStart(c.s))));
  return 0;
}

LResult Cut(const EditCall& c) {
  if (ReadOnly(c) || c.s.anchor == c.s.caret) return 0;
  Copy(c);
  Replace(c.hwnd, c.s, "");
  return 0;
}

LResult Paste(const EditCall& c) {
  if (ReadOnly(c)) return 0;
  const std::string text = Filter(c.hwnd, ReadClipboardText(c.hwnd));
  if (!text.empty()) Replace(c.hwnd, c.s, text);
  return 0;
}

LResult Clear(const EditCall& c) {
  if (!ReadOnly(c) && c.s.anchor != c.s.caret) Replace(c.hwnd, c.s, "");
  return 0;
}

LResult DeleteForward(const EditCall& c) {
  if (ReadOnly(c)) return 0;
  EditKind kind = EditKind::kStep;
  if (c.s.anchor == c.s.caret) {
    if (c.s.caret >= Size(c.hwnd)) return 0;
    kind = EditKind::kDeleting;
    c.s.anchor = Settle(c.hwnd, c.s.caret + 1, true);
    const std::string& t = TextRef(c.hwnd);
    if (t[static_cast<size_t>(c.s.caret)] == '\r' && c.s.anchor == c.s.caret + 1 &&
        c.s.anchor < Size(c.hwnd) && t[static_cast<size_t>(c.s.anchor)] == '\n') {
      ++c.s.anchor;  // a whole line break
    }
  }
  Replace(c.hwnd, c.s, "", kind);
  return 0;
}

LResult DeleteBackward(const EditCall& c) {
  EditKind kind = EditKind::kStep;
  if (c.s.anchor == c.s.caret) {
    if (c.s.caret == 0) return 0;
    kind = EditKind::kTyping;
    c.s.anchor = Settle(c.hwnd, c.s.caret - 1, false);
  }
  Replace(c.hwnd, c.s, "", kind);
  return 0;
}

LResult OnKeyDown(const EditCall& c) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const int vk = static_cast<int>(c.wp);
  if (vk == VK_INSERT && ctrl) return Copy(c);
  if (vk == VK_INSERT && shift) return Paste(c);
  if (vk == VK_DELETE && shift) return Cut(c);
  if (vk == VK_DELETE) return DeleteForward(c);
  const int to = CaretTarget(c, vk, shift, ctrl);
  if (to < 0) return 0;
  CloseUndoRun(c.s);
  const bool vertical = vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT;
  if (!vertical) c.s.desired_x = -1;
  c.s.caret = to;
  if (!shift) c.s.anchor = to;
  if (vk == VK_PRIOR || vk == VK_NEXT) {
    SetTop(c.hwnd, c.s, c.s.top + (vk == VK_NEXT ? 1 : -1) * PageLines(c.hwnd));
  }
  ScrollToCaret(c.hwnd, c.s);
  return Redraw(c);
}

LResult OnChar(const EditCall& c) {
  const auto ch = static_cast<unsigned char>(c.wp);
  switch (ch) {
    case 1: {  // Ctrl+A
      CloseUndoRun(c.s);
      c.s.anchor = 0;
      c.s.caret = Size(c.hwnd);
      return Redraw(c);
    }
    case 3: return Copy(c);    // Ctrl+C
    case 22: return Paste(c);  // Ctrl+V
    case 24: return Cut(c);    // Ctrl+X
    default: break;
  }
  if (ReadOnly(c)) return 0;
  if (ch == 8) return DeleteBackward(c);
  if (ch == 26) {  // Ctrl+Z
    Undo(c.hwnd, c.s);
    return 0;
  }
  if (ch == '\r') {
    Replace(c.hwnd, c.s, "\r\n", EditKind::kTyping);
    return 0;
  }
  if ((ch < 32 && ch != '\t') || ch == 127) return 0;
  const std::string in = Filter(c.hwnd, std::string(1, static_cast<char>(ch)));
  if (!in.empty()) Replace(c.hwnd, c.s, in, EditKind::kTyping);
  return 0;
}

LResult OnGetSel(const EditCall& c) {
  const int a = SelStart(c.s);
  const int b = SelEnd(c.s);
  if (c.wp != 0) *reinterpret_cast<uint32_t*>(c.wp) = static_cast<uint32_t>(a);
  if (c.lp != 0) *reinterpret_cast<uint32_t*>(c.lp) = static_cast<uint32_t>(b);
  return MakeLParam(std::min(a, 0xFFFF), std::min(b, 0xFFFF));
}

LResult OnSetSel(const EditCall& c) {
  const int size = Size(c.hwnd);
  int a = static_cast<int>(static_cast<intptr_t>(c.wp));
  int b = static_cast<int>(c.lp);
  CloseUndoRun(c.s);
  if (a == -1) {
    c.s.anchor = c.s.caret;
  } else {
    if (b < 0 || b > size) b = size;
    c.s.anchor = Settle(c.hwnd, a, false);
    c.s.caret = Settle(c.hwnd, b, true);
  }
  c.s.desired_x = -1;
  ScrollToCaret(c.hwnd, c.s);
  return Redraw(c);
}

LResult OnReplaceSel(const EditCall& c) {
  const char* text = reinterpret_cast<const char*>(c.lp);
  Replace(c.hwnd, c.s, Filter(c.hwnd, text == nullptr ? "" : text),
          c.wp != 0 ? EditKind::kStep : EditKind::kNoUndo);
  return 0;
}

// A line number from wParam: -1 is the caret's line.
int LineArg(const EditCall& c) {
  const auto line = static_cast<int>(static_cast<intptr_t>(c.wp));
  return line < 0 ? LineOf(c.s, c.s.caret) : line;
}

LResult OnLineIndex(const EditCall& c) {
  const int line = LineArg(c);
  return line < LineCount(c.s) ? c.s.starts[static_cast<size_t>(line)] : -1;
}

LResult OnLineFromChar(const EditCall& c) {
  const auto pos = static_cast<int>(static_cast<intptr_t>(c.wp));
  return LineOf(c.s, pos < 0 ? SelStart(c.s) : std::min(pos, Size(c.hwnd)));
}

// EM_LINELENGTH takes a character position; -1: the characters of the selected lines that are
// not selected.
LResult OnLineLength(const EditCall& c) {
  const auto pos = static_cast<int>(static_cast<intptr_t>(c.wp));
  if (pos < 0) {
    const int first = LineOf(c.s, SelStart(c.s));
    const int last = LineOf(c.s, SelEnd(c.s));
    return (SelStart(c.s) - c.s.starts[static_cast<size_t>(first)]) +
           (LineEnd(c.hwnd, c.s, last) - SelEnd(c.s));
  }
  const int line = LineOf(c.s, std::min(pos, Size(c.hwnd)));
  return LineEnd(c.hwnd, c.s, line) - c.s.starts[static_cast<size_t>(line)];
}

// EM_GETLINE: the buffer's first 16 bits say its size; the line is copied without a NUL.
LResult OnGetLine(const EditCall& c) {
  auto* buf = reinterpret_cast<char*>(c.lp);
  const auto line = static_cast<int>(static_cast<intptr_t>(c.wp));
  if (buf == nullptr || line < 0 || line >= LineCount(c.s)) return 0;
  uint16_t room = 0;
  std::memcpy(&room, buf, sizeof room);
  const int start = c.s.starts[static_cast<size_t>(line)];
  const int len = std::min<int>(room, LineEnd(c.hwnd, c.s, line) - start);
  std::memcpy(buf, TextRef(c.hwnd).data() + start, static_cast<size_t>(len));
  return len;
}

LResult OnLineScroll(const EditCall& c) {
  const auto cols = static_cast<int>(static_cast<intptr_t>(c.wp));
  if (cols != 0 && !Wraps(c.hwnd)) {
    const int ave = FontForWindow(c.hwnd)->metrics().ave_char_width;
    c.s.xscroll = std::max(0, c.s.xscroll + cols * ave);
    InvalidateRect(c.hwnd, nullptr, true);
  }
  SetTop(c.hwnd, c.s, c.s.top + static_cast<int>(c.lp));
  return 1;
}

// The new first line for a scroll code (WM_VSCROLL, EM_SCROLL).
int TopFor(const EditCall& c, int code) {
  const int page = PageLines(c.hwnd);
  switch (code) {
    case SB_LINEUP: return c.s.top - 1;
    case SB_LINEDOWN: return c.s.top + 1;
    case SB_PAGEUP: return c.s.top - page;
    case SB_PAGEDOWN: return c.s.top + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return LineCount(c.s) - page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      ScrollInfo si;
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(c.hwnd, SB_VERT, &si);
      return si.nTrackPos;
    }
    default: return c.s.top;
  }
}

LResult OnVScroll(const EditCall& c) {
  const int old = c.s.top;
  SetTop(c.hwnd, c.s, std::min(TopFor(c, LoWord(c.wp)), std::max(0, LineCount(c.s) - PageLines(c.hwnd))));
  if (c.s.top != old) internal::NotifyParent(c.hwnd, EN_VSCROLL);
  return 0;
}

// EM_SCROLL: the lines scrolled in the low word, true in the high one.
LResult OnScroll(const EditCall& c) {
  const int code = static_cast<int>(c.wp);
  if (code > SB_PAGEDOWN) return 0;
  const int old = c.s.top;
  SetTop(c.hwnd, c.s, std::min(TopFor(c, code), std::max(0, LineCount(c.s) - PageLines(c.hwnd))));
  return MakeLParam(c.s.top - old, 1);
}

LResult OnMouseWheel(const EditCall& c) {
  const int notches = static_cast<int16_t>(HiWord(c.wp)) / 120;
  SetTop(c.hwnd, c.s, std::min(c.s.top - notches * kWheelLines,
                               std::max(0, LineCount(c.s) - PageLines(c.hwnd))));
  return 0;
}

LResult OnLimitText(const EditCall& c) {
  c.s.limit = c.wp == 0 ? 0x7FFFFFFE : static_cast<int>(c.wp);
  return 0;
}

LResult OnSetReadOnly(const EditCall& c) {
  uint32_t st = c.style;
  st = c.wp ? (st | ES_READONLY) : (st & ~ES_READONLY);
  SetWindowLong(c.hwnd, GWL_STYLE, static_cast<intptr_t>(st));
  Redraw(c);
  return 1;
}

LResult OnGetRect(const EditCall& c) {
  if (c.lp != 0) *reinterpret_cast<Rect*>(c.lp) = TextArea(c.hwnd);
  return 0;
}

LResult OnSetModify(const EditCall& c) {
  c.s.modified = c.wp != 0;
  return 0;
}

}  // namespace

namespace internal {

std::shared_ptr<MultiState> MultiStateOf(Hwnd hwnd) {
  auto s = ExtraOf<MultiState>(hwnd);
  if (!s && IsWindow(hwnd)) {
    s = std::make_shared<MultiState>();
    SetExtra(hwnd, s);
    LayoutAll(hwnd, *s);
  }
  return s;
}

LResult MultiLineEditProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  auto s = MultiStateOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  const EditCall c{hwnd, *s, StyleOf(hwnd), msg, wp, lp};
  switch (msg) {
    case WM_PAINT: return Paint(hwnd, *s);
    case WM_ERASEBKGND: return 1;
    case WM_CREATE: return Relayout(c);
    case WM_SETTEXT: return OnSetText(c);
    case WM_GETDLGCODE: return OnGetDlgCode(c);
    case WM_SETFOCUS: return OnFocus(c, true);
    case WM_KILLFOCUS: return OnFocus(c, false);
    case WM_LBUTTONDOWN: return OnButtonDown(c);
    case WM_MOUSEMOVE: return OnMouseMove(c);
    case WM_LBUTTONUP: return OnButtonUp(c);
    case WM_LBUTTONDBLCLK: return OnDoubleClick(c);
    case WM_KEYDOWN: return OnKeyDown(c);
    case WM_CHAR: return OnChar(c);
    case WM_VSCROLL: return OnVScroll(c);
    case WM_MOUSEWHEEL: return OnMouseWheel(c);
    case WM_CUT: return Cut(c);
    case WM_COPY: return Copy(c);
    case WM_PASTE: return Paste(c);
    case WM_CLEAR: return Clear(c);
    case WM_SIZE:
    case WM_SETFONT: return Relayout(c);
    case WM_ENABLE: return Redraw(c);
    case EM_GETSEL: return OnGetSel(c);
    case EM_SETSEL: return OnSetSel(c);
    case EM_GETRECT: return OnGetRect(c);
    case EM_SCROLL: return OnScroll(c);
    case EM_LINESCROLL: return OnLineScroll(c);
    case EM_SCROLLCARET: ScrollToCaret(hwnd, *s); return 1;
    case EM_GETMODIFY: return s->modified ? 1 : 0;
    case EM_SETMODIFY: return OnSetModify(c);
    case EM_GETLINECOUNT: return LineCount(*s);
    case EM_LINEINDEX: return OnLineIndex(c);
    case EM_LINELENGTH: return OnLineLength(c);
    case EM_REPLACESEL: return OnReplaceSel(c);
    case EM_GETLINE: return OnGetLine(c);
    case EM_LIMITTEXT: return OnLimitText(c);
    case EM_GETLIMITTEXT: return s->limit;
    case EM_LINEFROMCHAR: return OnLineFromChar(c);
    case EM_GETFIRSTVISIBLELINE: return s->top;
    case EM_SETREADONLY: return OnSetReadOnly(c);
    case EM_CANUNDO: return s->undo.has ? 1 : 0;
    case WM_UNDO:
    case EM_UNDO: Undo(hwnd, *s); return 1;  // a multi-line edit always answers TRUE
    case EM_EMPTYUNDOBUFFER: s->undo = UndoStep{}; return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

bool MultiLineEditSelection(Hwnd hwnd, int* anchor, int* caret, bool* modified) {
  auto s = ExtraOf<MultiState>(hwnd);
  if (!s) return false;
  *anchor = s->anchor;
  *caret = s->caret;
  *modified = s->modified;
  return true;
}

}  // namespace internal

}  // namespace xb::gui
