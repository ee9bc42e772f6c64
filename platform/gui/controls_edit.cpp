#include <algorithm>
#include <cstring>

#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"
#include "platform/xbase/text.h"

namespace xb::gui {
namespace {

using internal::ExtraOf;

struct EditState : internal::WindowExtra {
  int anchor = 0;  // the fixed end of the selection
  int caret = 0;   // the moving end, where the caret is
  int scroll = 0;  // pixels of text scrolled out at the left
  int limit = 30000;
  char password = 0;
  bool focused = false;
  bool modified = false;
  bool selecting = false;  // mouse held
};

std::shared_ptr<EditState> StateOf(Hwnd hwnd) {
  auto s = ExtraOf<EditState>(hwnd);
  if (!s && IsWindow(hwnd)) {
    s = std::make_shared<EditState>();
    if (GetWindowLong(hwnd, GWL_STYLE) & ES_PASSWORD) s->password = '*';
    internal::SetExtra(hwnd, s);
  }
  return s;
}

uint32_t StyleOf(Hwnd hwnd) { return static_cast<uint32_t>(GetWindowLong(hwnd, GWL_STYLE)); }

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

void Clamp(EditState& s, int size) {
  s.anchor = std::clamp(s.anchor, 0, size);
  s.caret = std::clamp(s.caret, 0, size);
}

// Text area inside the control (one pixel margin as Windows leaves).
Rect TextArea(Hwnd hwnd) { return GetClientRect(hwnd).Inflate(-1, -1); }

int TextWidth(Hwnd hwnd, std::string_view s) { return FontForWindow(hwnd)->TextWidth(s); }

// Keeps the caret visible in a one-line field.
void ScrollToCaret(Hwnd hwnd, EditState& s) {
  if (StyleOf(hwnd) & ES_MULTILINE) return;
  const std::string shown = Shown(s, TextOf(hwnd));
  const int x = TextWidth(hwnd, std::string_view(shown).substr(0, static_cast<size_t>(s.caret)));
  const int w = std::max(1, TextArea(hwnd).Width() - 1);
  if (x - s.scroll > w) s.scroll = x - w;
  if (x < s.scroll) s.scroll = std::max(0, x - w / 3);
}

// The character position nearest to pixel x of the text area.
int PositionAt(Hwnd hwnd, const EditState& s, int x) {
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

void Changed(Hwnd hwnd, EditState& s) {
  s.modified = true;
  ScrollToCaret(hwnd, s);
  InvalidateRect(hwnd, nullptr, true);
  internal::NotifyParent(hwnd, EN_UPDATE);
  internal::NotifyParent(hwnd, EN_CHANGE);
}

// Replaces the selection with `insert` (already filtered); false when nothing changed.
bool ReplaceSelection(Hwnd hwnd, EditState& s, std::string insert) {
  std::string text = TextOf(hwnd);
  Clamp(s, static_cast<int>(text.size()));
  const int a = SelStart(s);
  const int b = SelEnd(s);
  const int room = s.limit - (static_cast<int>(text.size()) - (b - a));
  if (static_cast<int>(insert.size()) > room) {
    insert.resize(static_cast<size_t>(std::max(0, room)));
    internal::NotifyParent(hwnd, EN_MAXTEXT);
    if (insert.empty() && a == b) return false;
  }
  text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), insert);
  StoreText(hwnd, std::move(text));
  s.anchor = s.caret = a + static_cast<int>(insert.size());
  return true;
}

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
  dc.IntersectClipRect(area);
  const int full = TextWidth(hwnd, shown);
  int x = area.left - s.scroll;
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
  if (s.focused) {
    const int cx =
        x + TextWidth(hwnd, std::string_view(shown).substr(0, static_cast<size_t>(s.caret)));
    const BrushPtr caret = CreateSolidBrush(kBlack);
    FillRect(dc, Rect{cx, y, cx + 1, y + h}, *caret);
  }
}

LResult EditProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  auto s = StateOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  const uint32_t style = StyleOf(hwnd);
  switch (msg) {
    case WM_PAINT: {
      PaintStruct ps;
      Dc dc = BeginPaint(hwnd, &ps);
      Paint(hwnd, dc, *s);
      EndPaint(hwnd, ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETTEXT: {
      const LResult r = DefWindowProc(hwnd, msg, wp, lp);
      s->anchor = s->caret = 0;
      s->scroll = 0;
      s->modified = false;
      InvalidateRect(hwnd, nullptr, true);
      internal::NotifyParent(hwnd, EN_CHANGE);
      return r;
    }
    case WM_GETDLGCODE: {
      LResult code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if ((style & ES_MULTILINE) && (style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(hwnd, nullptr, true);
      internal::NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      s->selecting = false;
      InvalidateRect(hwnd, nullptr, true);
      internal::NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      const int pos = PositionAt(hwnd, *s, XFromLParam(lp) - TextArea(hwnd).left);
      s->caret = pos;
      if (!(wp & MK_SHIFT)) s->anchor = pos;
      s->selecting = true;
      SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, true);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->selecting) {
        s->caret = PositionAt(hwnd, *s, XFromLParam(lp) - TextArea(hwnd).left);
        ScrollToCaret(hwnd, *s);
        InvalidateRect(hwnd, nullptr, true);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->selecting) {
        s->selecting = false;
        ReleaseCapture();
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      s->anchor = 0;
      s->caret = static_cast<int>(TextOf(hwnd).size());
      InvalidateRect(hwnd, nullptr, true);
      return 0;
    case WM_KEYDOWN: {
      const int size = static_cast<int>(TextOf(hwnd).size());
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      Clamp(*s, size);
      int to = -1;
      switch (static_cast<int>(wp)) {
        case VK_LEFT:
          to = (!shift && s->anchor != s->caret) ? SelStart(*s) : std::max(0, s->caret - 1);
          break;
        case VK_RIGHT:
          to = (!shift && s->anchor != s->caret) ? SelEnd(*s) : std::min(size, s->caret + 1);
          break;
        case VK_HOME: to = 0; break;
        case VK_END: to = size; break;
        case VK_DELETE:
          if (style & ES_READONLY) return 0;
          if (s->anchor == s->caret) {
            if (s->caret >= size) return 0;
            s->anchor = s->caret + 1;
          }
          if (ReplaceSelection(hwnd, *s, "")) Changed(hwnd, *s);
          return 0;
        default:
          return 0;
      }
      s->caret = to;
      if (!shift) s->anchor = to;
      ScrollToCaret(hwnd, *s);
      InvalidateRect(hwnd, nullptr, true);
      return 0;
    }
    case WM_CHAR: {
      const auto c = static_cast<unsigned char>(wp);
      if (c == 1) {  // Ctrl+A
        s->anchor = 0;
        s->caret = static_cast<int>(TextOf(hwnd).size());
        InvalidateRect(hwnd, nullptr, true);
        return 0;
      }
      if (style & ES_READONLY) return 0;
      if (c == 8) {
        Clamp(*s, static_cast<int>(TextOf(hwnd).size()));
        if (s->anchor == s->caret) {
          if (s->caret == 0) return 0;
          s->anchor = s->caret - 1;
        }
        if (ReplaceSelection(hwnd, *s, "")) Changed(hwnd, *s);
        return 0;
      }
      if (c == '\r') {
        if ((style & ES_MULTILINE) && ReplaceSelection(hwnd, *s, "\r\n")) Changed(hwnd, *s);
        return 0;
      }
      if (c < 32 || c == 127) return 0;
      const std::string in = Filter(hwnd, std::string(1, static_cast<char>(c)));
      if (in.empty()) return 0;
      if (ReplaceSelection(hwnd, *s, in)) Changed(hwnd, *s);
      return 0;
    }
    case EM_GETSEL: {
      const int a = SelStart(*s);
      const int b = SelEnd(*s);
      if (wp != 0) *reinterpret_cast<uint32_t*>(wp) = static_cast<uint32_t>(a);
      if (lp != 0) *reinterpret_cast<uint32_t*>(lp) = static_cast<uint32_t>(b);
      return MakeLParam(a, b);
    }
    case EM_SETSEL: {
      const int size = static_cast<int>(TextOf(hwnd).size());
      int a = static_cast<int>(static_cast<intptr_t>(wp));
      int b = static_cast<int>(lp);
      if (a == -1) {
        s->anchor = s->caret;  // remove the selection, keep the caret
      } else {
        if (b < 0 || b > size) b = size;
        a = std::clamp(a, 0, size);
        s->anchor = a;
        s->caret = b;
      }
      ScrollToCaret(hwnd, *s);
      InvalidateRect(hwnd, nullptr, true);
      return 0;
    }
    case EM_REPLACESEL: {
      const char* text = reinterpret_cast<const char*>(lp);
      if (ReplaceSelection(hwnd, *s, Filter(hwnd, text == nullptr ? "" : text))) {
        Changed(hwnd, *s);
      }
      return 0;
    }
    case EM_LIMITTEXT:
      s->limit = wp == 0 ? 0x7FFFFFFE : static_cast<int>(wp);
      return 0;
    case EM_SETPASSWORDCHAR:
      s->password = static_cast<char>(wp);
      InvalidateRect(hwnd, nullptr, true);
      return 0;
    case EM_GETPASSWORDCHAR:
      return static_cast<unsigned char>(s->password);
    case EM_SETREADONLY: {
      uint32_t st = style;
      if (wp) st |= ES_READONLY;
      else st &= ~ES_READONLY;
      SetWindowLong(hwnd, GWL_STYLE, static_cast<intptr_t>(st));
      InvalidateRect(hwnd, nullptr, true);
      return 1;
    }
    case EM_GETLINECOUNT: {
      const std::string text = TextOf(hwnd);
      return 1 + static_cast<LResult>(std::count(text.begin(), text.end(), '\n'));
    }
    case WM_ENABLE:
    case WM_SETFONT:
      InvalidateRect(hwnd, nullptr, true);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wp, lp);
  }
}

}  // namespace

std::pair<int, int> GetEditSelection(Hwnd hwnd) {
  auto s = ExtraOf<EditState>(hwnd);
  if (!s) return {0, 0};
  return {SelStart(*s), SelEnd(*s)};
}

int GetEditCaret(Hwnd hwnd) {
  auto s = ExtraOf<EditState>(hwnd);
  return s ? s->caret : 0;
}

bool GetEditModified(Hwnd hwnd) {
  auto s = ExtraOf<EditState>(hwnd);
  return s && s->modified;
}

std::string GetEditDisplayText(Hwnd hwnd) {
  auto s = ExtraOf<EditState>(hwnd);
  if (!s) return {};
  return Shown(*s, TextOf(hwnd));
}

namespace internal {
void RegisterEditClass() {
  WindowClass wc;
  wc.name = kEditClass;
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.proc = EditProc;
  wc.cursor = IDC_IBEAM;
  RegisterClass(wc);
}
}  // namespace internal

}  // namespace xb::gui
