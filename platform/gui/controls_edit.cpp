/*
 * Implements the one-line edit control, passing multi-line windows on to their own procedure. Each
 * window's EditState holds the selection as anchor and caret, the horizontal scroll, the limit,
 * the mask character and one undo step, while the text lives in the window record. Key, character,
 * mouse and EM_ messages go through EditProc to handlers that change the selection or call
 * ReplaceSelection. After that, Changed scrolls, repaints and sends EN_UPDATE then EN_CHANGE. The
 * public getters at the end read the multi-line state first and this state second.
 */
#include <algorithm>
#include <cstring>

#include "platform/gui/clipboard.h"
#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"
#include "platform/xbase/text.h"

namespace xb::gui {
// The one-line edit; the multi-line mode lives in controls_edit_multiline.cpp.
namespace line_edit {
namespace {

using internal::ExtraOf;
using internal::StyleOf;

// Anchor and caret are character offsets into the stored text; SelStart and SelEnd order them, so
// a selection can run either way.
struct EditState : internal::WindowExtra {
  int anchor = 0;  // the fixed end of the selection
  int caret = 0;   // the moving end, where the caret is
  int scroll = 0;  // pixels of text scrolled out at the left
  // Counts characters; ReplaceSelection trims insertions to fit it.
  int limit = 30000;
  // Zero shows the text as typed; any other value is drawn once for each character.
  char password = 0;
  bool focused = false;
  bool modified = false;
  bool selecting = false;  // mouse held
  internal::UndoStep undo;
};

// Creates the state on first use. An ES_PASSWORD style then starts the mask as '*'.
std::shared_ptr<EditState> EditStateOf(Hwnd hwnd) {
  auto s = ExtraOf<EditState>(hwnd);
  if (!s && IsWindow(hwnd)) {
    s = std::make_shared<EditState>();
    if (GetWindowLong(hwnd, GWL_STYLE) & ES_PASSWORD) s->password = '*';
    internal::SetExtra(hwnd, s);
  }
  return s;
}

std::string TextOf(Hwnd hwnd) {
  internal::WindowRecord* w = internal::Find(hwnd);
  return w == nullptr ? std::string() : w->text;
}

void StoreText(Hwnd hwnd, std::string text) {
  if (internal::WindowRecord* w = internal::Find(hwnd)) w->text = std::move(text);
}

std::string Shown(const EditState& s, const std::string& text) {
  if (s.password != 0) return std::string(text.size(), s.password);
  return text;
}

int SelStart(const EditState& s) { return std::min(s.anchor, s.caret); }
int SelEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

// The text can shrink under the selection, for example through WM_SETTEXT, so offsets are pulled
// back into 0..size before they index it.
void Clamp(EditState& s, int size) {
  s.anchor = std::clamp(s.anchor, 0, size);
  s.caret = std::clamp(s.caret, 0, size);
}

// Text area inside the control (one pixel margin as Windows leaves).
Rect TextArea(Hwnd hwnd) { return GetClientRect(hwnd).Inflate(-1, -1); }

int TextWidth(Hwnd hwnd, std::string_view s) { return FontForWindow(hwnd)->TextWidth(s); }

// Keeps the caret visible in a one-line field.
void ScrollToCaret(Hwnd hwnd, EditState& s) {
  // Example: caret at pixel 120 in a 100-pixel area with scroll 0 moves scroll to 20. Moving the
  // caret back to pixel 10 gives max(0, 10 - 33), so scroll returns to 0.
  if (StyleOf(hwnd) & ES_MULTILINE) return;
  const std::string shown = Shown(s, TextOf(hwnd));
  const int x = TextWidth(hwnd, std::string_view(shown).substr(0, static_cast<size_t>(s.caret)));
  const int w = std::max(1, TextArea(hwnd).Width() - 1);
  if (x - s.scroll > w) s.scroll = x - w;
  if (x < s.scroll) s.scroll = std::max(0, x - w / 3);
}

// The character position nearest to pixel x of the text area.
int PositionAt(Hwnd hwnd, const EditState& s, int x) {
  // x is relative to the text area's left edge, and callers subtract that edge. With 8-pixel
  // characters and no scroll, x 3 gives 0 and x 5 gives 1, because position i is chosen while x
  // lies left of the middle of character i.
  const std::string shown = Shown(s, TextOf(hwnd));
  int acc = -s.scroll;
  const FontPtr font = FontForWindow(hwnd);
  for (size_t i = 0; i < shown.size(); ++i) {
    const int cw = font->CharWidth(static_cast<unsigned char>(shown[i]));
    if (x < acc + cw / 2) return static_cast<int>(i);
    acc += cw;
  }
  return static_cast<int>(shown.size());
}

// Every changing edit ends here, so the parent sees EN_UPDATE before EN_CHANGE, and both only
// after the text is stored.
void Changed(Hwnd hwnd, EditState& s) {
  s.modified = true;
  ScrollToCaret(hwnd, s);
  InvalidateRect(hwnd, nullptr, true);
  internal::NotifyParent(hwnd, EN_UPDATE);
  internal::NotifyParent(hwnd, EN_CHANGE);
}

// Replaces the selection with `insert` (already filtered); false when nothing changed. The change
// joins the undo step as `kind` says.
bool ReplaceSelection(Hwnd hwnd, EditState& s, std::string insert,
                      internal::EditKind kind = internal::EditKind::kStep) {
  std::string text = TextOf(hwnd);
  Clamp(s, static_cast<int>(text.size()));
  const int a = SelStart(s);
  const int b = SelEnd(s);
  // Room counts the selection as freed. Example: limit 10, text 8, selection 2, so room is 4 and a
  // 6-character insert is cut to 4 with EN_MAXTEXT.
  const int room = s.limit - (static_cast<int>(text.size()) - (b - a));
  if (static_cast<int>(insert.size()) > room) {
    insert.resize(static_cast<size_t>(std::max(0, room)));
    internal::NotifyParent(hwnd, EN_MAXTEXT);
    // When room is negative the insert is emptied; a selection is still removed, but with no
    // selection nothing changes.
    if (insert.empty() && a == b) return false;
  }
  if (a == b && insert.empty()) {
    // An EM_REPLACESEL that may not be undone still empties the undo buffer, even though the text
    // stays the same.
    if (kind == internal::EditKind::kNoUndo) s.undo = internal::UndoStep{};
    return false;
  }
  internal::RecordUndo(s.undo, kind, a, text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)),
                       static_cast<int>(insert.size()));
  text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), insert);
  StoreText(hwnd, std::move(text));
  s.anchor = s.caret = a + static_cast<int>(insert.size());
  return true;
}

// Ends a typing or deleting run: the next change is a step of its own.
void CloseUndoRun(EditState& s) { s.undo.run = internal::EditKind::kStep; }

// Puts back what the undo step took away, selected, and keeps the inverse step (a second undo
// redoes). False with nothing to undo.
bool Undo(Hwnd hwnd, EditState& s) {
  // Example: text "xyzQRw" and step pos 3, inserted 2, removed "ab". "QR" is taken and "ab" is put
  // back, giving "xyzabw" with 3..5 selected. The new step removes "ab" and restores "QR", so a
  // second undo redoes.
  if (!s.undo.has) return false;
  std::string text = TextOf(hwnd);
  const int size = static_cast<int>(text.size());
  // The clamps keep substr and replace in range when the text no longer matches the step's
  // offsets.
  const int pos = std::clamp(s.undo.pos, 0, size);
  const int inserted = std::clamp(s.undo.inserted, 0, size - pos);
  std::string taken = text.substr(static_cast<size_t>(pos), static_cast<size_t>(inserted));
  const std::string back = std::move(s.undo.removed);
  text.replace(static_cast<size_t>(pos), static_cast<size_t>(inserted), back);
  StoreText(hwnd, std::move(text));
  s.undo = internal::UndoStep{true, pos, static_cast<int>(back.size()), std::move(taken),
                              internal::EditKind::kStep};
  s.anchor = pos;
  s.caret = pos + static_cast<int>(back.size());
  Changed(hwnd, s);
  return true;
}

// Applied to typed and pasted text. ES_NUMBER drops any non-digit, and ES_LOWERCASE wins over
// ES_UPPERCASE because it runs second.
std::string Filter(Hwnd hwnd, std::string_view in) {
  const uint32_t style = StyleOf(hwnd);
  std::string out;
  for (char c : in) {
    if (style & ES_NUMBER && !(c >= '0' && c <= '9')) continue;
    if (style & ES_UPPERCASE) c = ToUpper(c);
    if (style & ES_LOWERCASE) c = ToLower(c);
    out += c;
  }
  return out;
}

void Paint(Hwnd hwnd, Dc& dc, EditState& s) {
  const uint32_t style = StyleOf(hwnd);
  const bool read_only = (style & ES_READONLY) != 0;
  const bool enabled = IsWindowEnabled(hwnd);
  // A read-only or disabled field asks for static colours, as Windows edit controls do.
  const Brush* brush = internal::ControlColors(
      hwnd, dc, (read_only || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  const Rect client = GetClientRect(hwnd);
  FillRect(dc, client, *brush);
  internal::SelectWindowFont(hwnd, dc);
  if (!enabled) dc.SetTextColor(GetSysColor(kColorGrayText));
  dc.SetBkMode(kTransparent);
  const std::string text = TextOf(hwnd);
  Rect area = TextArea(hwnd);
  if (style & ES_MULTILINE) {
    Rect r = area;
    DrawText(dc, text, r, kDtWordBreak | kDtNoPrefix | kDtExpandTabs | kDtEditControl);
    return;
  }
  const std::string shown = Shown(s, text);
  Clamp(s, static_cast<int>(shown.size()));
  // Clipping keeps scrolled-out text from drawing over the one-pixel margin.
  dc.IntersectClipRect(area);
  const int full = TextWidth(hwnd, shown);
  int x = area.left - s.scroll;
  // Centring and right alignment apply only while the whole text fits; a longer text falls back to
  // the scrolled left alignment.
  if ((style & ES_CENTER) == ES_CENTER && full < area.Width()) {
    x = area.left + (area.Width() - full) / 2;
  } else if ((style & ES_RIGHT) && !(style & ES_CENTER) && full < area.Width()) {
    x = area.right - full - 1;
  }
  const int h = FontForWindow(hwnd)->metrics().height;
  const int y = area.top + std::max(0, (area.Height() - h) / 2 - 0);
  TextOut(dc, x, y, shown);
  const int a = SelStart(s);
  const int b = SelEnd(s);
  // The selected part is filled and drawn a second time in highlight colours over the first pass.
  // A field without focus hides its selection unless it has ES_NOHIDESEL.
  if (a != b && (s.focused || (style & ES_NOHIDESEL))) {
    const int sx = x + TextWidth(hwnd, std::string_view(shown).substr(0, static_cast<size_t>(a)));
    const std::string_view part =
        std::string_view(shown).substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
    const Rect sel{sx, y, sx + TextWidth(hwnd, part), y + h};
    const BrushPtr hl = CreateSolidBrush(GetSysColor(kColorHighlight));
    FillRect(dc, sel, *hl);
    dc.SetTextColor(GetSysColor(kColorHighlightText));
    TextOut(dc, sx, y, part);
  }
  // The caret is a one-pixel black bar, drawn only while the field has focus.
  if (s.focused) {
    const int cx =
        x + TextWidth(hwnd, std::string_view(shown).substr(0, static_cast<size_t>(s.caret)));
    const BrushPtr caret = CreateSolidBrush(kBlack);
    FillRect(dc, Rect{cx, y, cx + 1, y + h}, *caret);
  }
}

// One message as the edit's handlers see it.
using EditCall = internal::EditMessage<EditState>;
using internal::Redraw;

LResult OnPaint(const EditCall& c) {
  PaintStruct ps;
  Dc dc = BeginPaint(c.hwnd, &ps);
  Paint(c.hwnd, dc, c.s);
  EndPaint(c.hwnd, ps);
  return 0;
}

// Any caller's text resets selection, scroll, modified flag and undo. It sends EN_CHANGE but not
// EN_UPDATE, and the combo box relies on its setting_text flag to keep this from reaching its
// parent as CBN_EDITCHANGE.
LResult OnSetText(const EditCall& c) {
  const LResult r = DefWindowProc(c.hwnd, c.msg, c.wp, c.lp);
  c.s.anchor = c.s.caret = 0;
  c.s.scroll = 0;
  c.s.modified = false;
  c.s.undo = internal::UndoStep{};
  InvalidateRect(c.hwnd, nullptr, true);
  internal::NotifyParent(c.hwnd, EN_CHANGE);
  return r;
}

LResult OnGetDlgCode(const EditCall& c) {
  // A one-line field leaves Tab and Enter to the dialog; only ES_MULTILINE with ES_WANTRETURN asks
  // for every key.
  LResult code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if ((c.style & ES_MULTILINE) && (c.style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
  return code;
}

LResult OnSetFocus(const EditCall& c) {
  c.s.focused = true;
  InvalidateRect(c.hwnd, nullptr, true);
  internal::NotifyParent(c.hwnd, EN_SETFOCUS);
  return 0;
}

LResult OnKillFocus(const EditCall& c) {
  c.s.focused = false;
  c.s.selecting = false;
  InvalidateRect(c.hwnd, nullptr, true);
  internal::NotifyParent(c.hwnd, EN_KILLFOCUS);
  return 0;
}

// Shift extends from the old anchor. The capture keeps drag messages coming when the mouse leaves
// the field. Closing the undo run makes typing after a click a new step.
LResult OnLeftButtonDown(const EditCall& c) {
  SetFocus(c.hwnd);
  CloseUndoRun(c.s);
  const int pos = PositionAt(c.hwnd, c.s, XFromLParam(c.lp) - TextArea(c.hwnd).left);
  c.s.caret = pos;
  if (!(c.wp & MK_SHIFT)) c.s.anchor = pos;
  c.s.selecting = true;
  SetCapture(c.hwnd);
  return Redraw(c);
}

LResult OnMouseMove(const EditCall& c) {
  if (!c.s.selecting) return 0;
  c.s.caret = PositionAt(c.hwnd, c.s, XFromLParam(c.lp) - TextArea(c.hwnd).left);
  ScrollToCaret(c.hwnd, c.s);
  return Redraw(c);
}

LResult OnLeftButtonUp(const EditCall& c) {
  if (c.s.selecting) {
    c.s.selecting = false;
    ReleaseCapture();
  }
  return 0;
}

LResult SelectAll(const EditCall& c) {
  CloseUndoRun(c.s);
  c.s.anchor = 0;
  c.s.caret = static_cast<int>(TextOf(c.hwnd).size());
  return Redraw(c);
}

// Delete: the selection, else the character after the caret.
LResult DeleteForward(const EditCall& c, int size) {
  // With no selection the selection is widened one character to the right, and ReplaceSelection
  // removes it. The kDeleting kind joins repeated Delete presses into one undo step.
  if (c.style & ES_READONLY) return 0;
  internal::EditKind kind = internal::EditKind::kStep;
  if (c.s.anchor == c.s.caret) {
    if (c.s.caret >= size) return 0;
    c.s.anchor = c.s.caret + 1;
    kind = internal::EditKind::kDeleting;
  }
  if (ReplaceSelection(c.hwnd, c.s, "", kind)) Changed(c.hwnd, c.s);
  return 0;
}

// The clipboard. A password field gives nothing away; a pasted text stops at its first line
// break, as a one-line field takes it.
LResult Copy(const EditCall& c) {
  // A masked field never copies, so its text cannot be read through the clipboard.
  if (c.s.password != 0 || c.s.anchor == c.s.caret) return 0;
  const std::string text = TextOf(c.hwnd);
  Clamp(c.s, static_cast<int>(text.size()));
  WriteClipboardText(c.hwnd, std::string_view(text).substr(
                                 static_cast<size_t>(SelStart(c.s)),
                                 static_cast<size_t>(SelEnd(c.s) - SelStart(c.s))));
  return 0;
}

LResult Cut(const EditCall& c) {
  if (c.s.password != 0 || (c.style & ES_READONLY) || c.s.anchor == c.s.caret) return 0;
  Copy(c);
  if (ReplaceSelection(c.hwnd, c.s, "")) Changed(c.hwnd, c.s);
  return 0;
}

LResult Paste(const EditCall& c) {
  if (c.style & ES_READONLY) return 0;
  std::string text = ReadClipboardText(c.hwnd);
  // find_first_of gives npos when there is no line break, so min keeps the whole text.
  text.resize(std::min(text.size(), text.find_first_of("\r\n")));
  text = Filter(c.hwnd, text);
  if (!text.empty() && ReplaceSelection(c.hwnd, c.s, text)) Changed(c.hwnd, c.s);
  return 0;
}

LResult Clear(const EditCall& c) {
  if (!(c.style & ES_READONLY) && c.s.anchor != c.s.caret &&
      ReplaceSelection(c.hwnd, c.s, "")) {
    Changed(c.hwnd, c.s);
  }
  return 0;
}

// Where a caret key moves the caret; -1 for a key that does not move it.
int CaretTarget(const EditState& s, int vk, int size, bool shift) {
  switch (vk) {
    // Without Shift, Left or Right on a selection collapses it to the matching end instead of
    // moving one character.
    case VK_LEFT: return (!shift && s.anchor != s.caret) ? SelStart(s) : std::max(0, s.caret - 1);
    case VK_RIGHT: return (!shift && s.anchor != s.caret) ? SelEnd(s) : std::min(size, s.caret + 1);
    case VK_HOME: return 0;
    case VK_END: return size;
    default: return -1;
  }
}

LResult OnKeyDown(const EditCall& c) {
  const int size = static_cast<int>(TextOf(c.hwnd).size());
  // GetKeyState's value is negative while the key is held.
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  Clamp(c.s, size);
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  // Ctrl+Insert copies, Shift+Insert pastes and Shift+Delete cuts; they are checked before plain
  // Delete.
  if (c.wp == static_cast<WParam>(VK_INSERT) && ctrl) return Copy(c);
  if (c.wp == static_cast<WParam>(VK_INSERT) && shift) return Paste(c);
  if (c.wp == static_cast<WParam>(VK_DELETE) && shift) return Cut(c);
  if (c.wp == static_cast<WParam>(VK_DELETE)) return DeleteForward(c, size);
  const int to = CaretTarget(c.s, static_cast<int>(c.wp), size, shift);
  if (to < 0) return 0;
  CloseUndoRun(c.s);
  c.s.caret = to;
  if (!shift) c.s.anchor = to;
  ScrollToCaret(c.hwnd, c.s);
  return Redraw(c);
}

// Backspace: the selection, else the character before the caret.
LResult DeleteBackward(const EditCall& c) {
  Clamp(c.s, static_cast<int>(TextOf(c.hwnd).size()));
  internal::EditKind kind = internal::EditKind::kStep;
  if (c.s.anchor == c.s.caret) {
    if (c.s.caret == 0) return 0;
    c.s.anchor = c.s.caret - 1;
    // The kTyping kind lets Backspace shrink the typing run, so typing and erasing at the caret
    // undo as one step.
    kind = internal::EditKind::kTyping;
  }
  if (ReplaceSelection(c.hwnd, c.s, "", kind)) Changed(c.hwnd, c.s);
  return 0;
}

LResult OnChar(const EditCall& c) {
  const auto ch = static_cast<unsigned char>(c.wp);
  // Control characters from Ctrl combinations arrive here as WM_CHAR; copying and selecting still
  // work in a read-only field.
  if (ch == 1) return SelectAll(c);  // Ctrl+A
  if (ch == 3) return Copy(c);       // Ctrl+C
  if (ch == 22) return Paste(c);     // Ctrl+V
  if (ch == 24) return Cut(c);       // Ctrl+X
  if (c.style & ES_READONLY) return 0;
  if (ch == 26) {  // Ctrl+Z
    Undo(c.hwnd, c.s);
    return 0;
  }
  if (ch == 8) return DeleteBackward(c);
  // Enter adds nothing to a one-line field.
  if (ch == '\r') {
    if ((c.style & ES_MULTILINE) && ReplaceSelection(c.hwnd, c.s, "\r\n")) Changed(c.hwnd, c.s);
    return 0;
  }
  // Any other control character and DEL are dropped, so only printable text reaches Filter.
  if (ch < 32 || ch == 127) return 0;
  const std::string in = Filter(c.hwnd, std::string(1, static_cast<char>(ch)));
  if (in.empty()) return 0;
  if (ReplaceSelection(c.hwnd, c.s, in, internal::EditKind::kTyping)) Changed(c.hwnd, c.s);
  return 0;
}

LResult OnGetSel(const EditCall& c) {
  const int a = SelStart(c.s);
  const int b = SelEnd(c.s);
  // Each pointer is written only when it is non-zero; the return packs start and end as well.
  if (c.wp != 0) *reinterpret_cast<uint32_t*>(c.wp) = static_cast<uint32_t>(a);
  if (c.lp != 0) *reinterpret_cast<uint32_t*>(c.lp) = static_cast<uint32_t>(b);
  return MakeLParam(a, b);
}

LResult OnSetSel(const EditCall& c) {
  const int size = static_cast<int>(TextOf(c.hwnd).size());
  int a = static_cast<int>(static_cast<intptr_t>(c.wp));
  int b = static_cast<int>(c.lp);
  CloseUndoRun(c.s);
  // Start -1 drops the selection and keeps the caret. An end below 0 or past the text means the
  // end, so (0, -1) selects all, as the combo box asks.
  if (a == -1) {
    c.s.anchor = c.s.caret;  // remove the selection, keep the caret
  } else {
    if (b < 0 || b > size) b = size;
    a = std::clamp(a, 0, size);
    c.s.anchor = a;
    c.s.caret = b;
  }
  ScrollToCaret(c.hwnd, c.s);
  return Redraw(c);
}

LResult OnReplaceSel(const EditCall& c) {
  const char* text = reinterpret_cast<const char*>(c.lp);
  // A non-zero wp makes the replacement one undo step; zero empties the undo buffer.
  const auto kind = c.wp != 0 ? internal::EditKind::kStep : internal::EditKind::kNoUndo;
  if (ReplaceSelection(c.hwnd, c.s, Filter(c.hwnd, text == nullptr ? "" : text), kind)) {
    Changed(c.hwnd, c.s);
  }
  return 0;
}

LResult OnLimitText(const EditCall& c) {
  // Zero asks for the largest limit. A smaller limit does not shorten text already there; it only
  // stops later insertions.
  c.s.limit = c.wp == 0 ? 0x7FFFFFFE : static_cast<int>(c.wp);
  return 0;
}

LResult OnSetPasswordChar(const EditCall& c) {
  c.s.password = static_cast<char>(c.wp);
  return Redraw(c);
}

LResult OnSetReadOnly(const EditCall& c) {
  uint32_t st = c.style;
  if (c.wp) {
    st |= ES_READONLY;
  } else {
    st &= ~ES_READONLY;
  }
  SetWindowLong(c.hwnd, GWL_STYLE, static_cast<intptr_t>(st));
  InvalidateRect(c.hwnd, nullptr, true);
  return 1;
}

LResult OnGetLineCount(const EditCall& c) {
  const std::string text = TextOf(c.hwnd);
  // One more than the count of '\n'; a one-line field normally answers 1.
  return 1 + static_cast<LResult>(std::count(text.begin(), text.end(), '\n'));
}

LResult EditProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  // Multi-line windows are sent on before any state is made, so they never get an EditState.
  if (StyleOf(hwnd) & ES_MULTILINE) return internal::MultiLineEditProc(hwnd, msg, wp, lp);
  auto s = EditStateOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  const EditCall c{hwnd, *s, StyleOf(hwnd), msg, wp, lp};
  switch (msg) {
    case WM_PAINT: return OnPaint(c);
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: return OnSetText(c);
    case WM_GETDLGCODE: return OnGetDlgCode(c);
    case WM_SETFOCUS: return OnSetFocus(c);
    case WM_KILLFOCUS: return OnKillFocus(c);
    case WM_LBUTTONDOWN: return OnLeftButtonDown(c);
    case WM_MOUSEMOVE: return OnMouseMove(c);
    case WM_LBUTTONUP: return OnLeftButtonUp(c);
    case WM_LBUTTONDBLCLK: return SelectAll(c);
    case WM_KEYDOWN: return OnKeyDown(c);
    case WM_CHAR: return OnChar(c);
    case EM_GETSEL: return OnGetSel(c);
    case EM_SETSEL: return OnSetSel(c);
    case EM_REPLACESEL: return OnReplaceSel(c);
    case EM_LIMITTEXT: return OnLimitText(c);
    case EM_SETPASSWORDCHAR: return OnSetPasswordChar(c);
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(s->password);
    case EM_SETREADONLY: return OnSetReadOnly(c);
    case EM_GETLINECOUNT: return OnGetLineCount(c);
    case EM_CANUNDO: return s->undo.has ? 1 : 0;
    case WM_UNDO:
    case EM_UNDO: return Undo(hwnd, *s) ? 1 : 0;
    case EM_EMPTYUNDOBUFFER: s->undo = internal::UndoStep{}; return 0;
    case WM_COPY: return Copy(c);
    case WM_CUT: return Cut(c);
    case WM_PASTE: return Paste(c);
    case WM_CLEAR: return Clear(c);
    case WM_ENABLE:
    case WM_SETFONT: return Redraw(c);
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

}  // namespace
}  // namespace line_edit

std::pair<int, int> GetEditSelection(Hwnd hwnd) {
  int anchor = 0;
  int caret = 0;
  bool modified = false;
  // Each getter asks the multi-line state first, then the one-line state, and answers zero or
  // false for a window with neither.
  if (internal::MultiLineEditSelection(hwnd, &anchor, &caret, &modified)) {
    return {std::min(anchor, caret), std::max(anchor, caret)};
  }
  auto s = internal::ExtraOf<line_edit::EditState>(hwnd);
  if (!s) return {0, 0};
  return {line_edit::SelStart(*s), line_edit::SelEnd(*s)};
}

int GetEditCaret(Hwnd hwnd) {
  int anchor = 0;
  int caret = 0;
  bool modified = false;
  if (internal::MultiLineEditSelection(hwnd, &anchor, &caret, &modified)) return caret;
  auto s = internal::ExtraOf<line_edit::EditState>(hwnd);
  return s ? s->caret : 0;
}

bool GetEditModified(Hwnd hwnd) {
  int anchor = 0;
  int caret = 0;
  bool modified = false;
  if (internal::MultiLineEditSelection(hwnd, &anchor, &caret, &modified)) return modified;
  auto s = internal::ExtraOf<line_edit::EditState>(hwnd);
  return s && s->modified;
}

std::string GetEditDisplayText(Hwnd hwnd) {
  if (internal::StyleOf(hwnd) & ES_MULTILINE) return line_edit::TextOf(hwnd);
  auto s = internal::ExtraOf<line_edit::EditState>(hwnd);
  if (!s) return {};
  // A masked field shows its mask characters, not the stored text.
  return line_edit::Shown(*s, line_edit::TextOf(hwnd));
}

namespace internal {
void RegisterEditClass() {
  WindowClass wc;
  wc.name = kEditClass;
  // CS_DBLCLKS makes the window receive WM_LBUTTONDBLCLK, which EditProc answers by selecting all.
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.proc = line_edit::EditProc;
  wc.cursor = IDC_IBEAM;
  RegisterClass(wc);
}
}  // namespace internal

}  // namespace xb::gui
