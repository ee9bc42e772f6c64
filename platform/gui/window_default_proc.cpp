// DefWindowProc: the default answer to every message. Each message has its own short handler;
// the switch only routes.
#include <algorithm>
#include <cstring>

#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"
#include "platform/gui/menu_internal.h"

namespace xb::gui {

using internal::Find;
using internal::WindowRecord;

namespace {

// One message as a handler sees it: the live window's record and the parameters.
struct Call {
  Hwnd hwnd;
  WindowRecord& w;
  uint32_t msg;
  WParam wp;
  LParam lp;
};

LResult OnClose(const Call& c) {
  DestroyWindow(c.hwnd);
  return 0;
}

LResult OnPaint(const Call& c) {
  PaintStruct ps;
  Dc dc = BeginPaint(c.hwnd, &ps);
  EndPaint(c.hwnd, ps);
  return 0;
}

LResult OnNcPaint(const Call& c) {
  internal::PaintNonClient(c.hwnd);
  return 0;
}

LResult OnEraseBackground(const Call& c) {
  if (!c.w.cls->background || c.wp == 0) return 0;
  Dc& dc = *reinterpret_cast<Dc*>(c.wp);
  FillRect(dc, GetClientRect(c.hwnd), *c.w.cls->background);
  return 1;
}

LResult OnSetText(const Call& c) {
  const char* text = reinterpret_cast<const char*>(c.lp);
  c.w.text = text == nullptr ? std::string() : std::string(text);
  if ((c.w.style & WS_CAPTION) == WS_CAPTION) c.w.nc_dirty = true;
  return 1;
}

LResult OnGetText(const Call& c) {
  char* buf = reinterpret_cast<char*>(c.lp);
  if (buf == nullptr || c.wp == 0) return 0;
  const size_t n = std::min<size_t>(c.w.text.size(), c.wp - 1);
  std::memcpy(buf, c.w.text.data(), n);
  buf[n] = '\0';
  return static_cast<LResult>(n);
}

LResult OnGetTextLength(const Call& c) { return static_cast<LResult>(c.w.text.size()); }

LResult OnGetFont(const Call& c) { return reinterpret_cast<LResult>(c.w.font.get()); }

LResult OnNcHitTest(const Call& c) {
  return internal::HitTest(c.hwnd, Point{XFromLParam(c.lp), YFromLParam(c.lp)});
}

LResult OnNcLeftButtonDown(const Call& c) {
  internal::PressOnFrame(c.hwnd, c.wp, c.lp);
  return 0;
}

// A double click on the caption's icon closes the window.
LResult OnNcLeftButtonDoubleClick(const Call& c) {
  if (c.wp == static_cast<WParam>(HTSYSMENU)) {
    SendMessage(c.hwnd, WM_SYSCOMMAND, SC_CLOSE, c.lp);
    return 0;
  }
  return OnNcLeftButtonDown(c);
}

LResult OnSetCursor(const Call& c) {
  if (LoWord(static_cast<uintptr_t>(c.lp)) == HTCLIENT) {
    SetCursor(c.w.cursor);
    return 1;
  }
  SetCursor(IDC_ARROW);
  return 0;
}

LResult OnSysCommand(const Call& c) {
  switch (c.wp & 0xFFF0) {
    case SC_KEYMENU:
      // A child had its chance (a tab strip's accelerators); the menu is the top window's.
      if (static_cast<uint32_t>(GetWindowLong(c.hwnd, GWL_STYLE)) & WS_CHILD) {
        SendMessage(GetAncestorRoot(c.hwnd), WM_SYSCOMMAND, c.wp, c.lp);
      } else {
        internal::StartKeyboardMenu(c.hwnd, static_cast<int>(c.lp));
      }
      return 0;
    case SC_MOUSEMENU: internal::StartSystemMenuFromPress(c.hwnd, internal::CaptionIconOnScreen(c.hwnd)); return 0;
    case SC_MOVE:
    case SC_SIZE: internal::MoveOrSizeByKeyboard(c.hwnd, (c.wp & 0xFFF0) == SC_SIZE); return 0;
    case SC_CLOSE: SendMessage(c.hwnd, WM_CLOSE); return 0;
    case SC_MINIMIZE: ShowWindow(c.hwnd, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(c.hwnd, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(c.hwnd, SW_RESTORE); return 0;
    default: return 0;
  }
}

// Alt+F4 closes the top-level window; F10 enters its menu bar.
LResult OnSysKeyDown(const Call& c) {
  if (c.wp == static_cast<WParam>(VK_F4)) {
    PostMessage(GetAncestorRoot(c.hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (c.wp == static_cast<WParam>(VK_F10)) {
    SendMessage(GetAncestorRoot(c.hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
  }
  return 0;
}

// Alt released with nothing pressed meanwhile enters the menu bar.
LResult OnSysKeyUp(const Call& c) {
  if (c.wp == static_cast<WParam>(VK_MENU) && (c.lp & internal::kAltReleasedAlone)) {
    SendMessage(GetAncestorRoot(c.hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
  }
  return 0;
}

// Alt+letter is first the keyboard-menu command of the window that has it (a control may own
// the letter), then, by that command's default, the bar item of that mnemonic; Alt+Space the
// system menu.
LResult OnSysChar(const Call& c) {
  if (c.wp == static_cast<WParam>(VK_ESCAPE) || c.wp == static_cast<WParam>('\r')) return 0;
  SendMessage(c.hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LParam>(c.wp));
  return 0;
}

LResult OnActivate(const Call& c) {
  if (LoWord(c.wp) == WA_INACTIVE || IsIconic(c.hwnd)) return 0;
  const Hwnd focus = GetFocus();
  if (focus == c.hwnd || IsChild(c.hwnd, focus)) return 0;
  // Back to the child that had the focus when the window was left, when it still can.
  const Hwnd last = c.w.last_focus;
  if (last != 0 && IsChild(c.hwnd, last) && IsWindowVisible(last) && IsWindowEnabled(last)) {
    SetFocus(last);
  } else {
    SetFocus(c.hwnd);
  }
  return 0;
}

LResult OnNcActivate(const Call& c) {
  c.w.nc_dirty = true;
  return 1;
}

// The system colours: window colours for edits and lists, the scroll-bar colour for scroll
// bars, button face for the rest.
LResult OnControlColor(const Call& c) {
  if (c.wp == 0) return 0;
  Dc& dc = *reinterpret_cast<Dc*>(c.wp);
  int back = kColorBtnFace;
  if (c.msg == WM_CTLCOLOREDIT || c.msg == WM_CTLCOLORLISTBOX) back = kColorWindow;
  if (c.msg == WM_CTLCOLORSCROLLBAR) back = kColorScrollBar;
  dc.SetTextColor(GetSysColor(back == kColorWindow ? kColorWindowText : kColorBtnText));
  dc.SetBkColor(GetSysColor(back));
  return reinterpret_cast<LResult>(internal::SysBrushFor(back));
}

// Context menus and help go up to the parent.
LResult OnAskParent(const Call& c) {
  if (c.w.IsChild()) return SendMessage(c.w.parent, c.msg, c.wp, c.lp);
  return 0;
}

}  // namespace

LResult DefWindowProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return 0;
  const Call c{hwnd, *w, msg, wp, lp};
  switch (msg) {
    case WM_NCCREATE: return 1;
    case WM_CLOSE: return OnClose(c);
    case WM_PAINT: return OnPaint(c);
    case WM_NCPAINT: return OnNcPaint(c);
    case WM_ERASEBKGND: return OnEraseBackground(c);
    case WM_SETTEXT: return OnSetText(c);
    case WM_GETTEXT: return OnGetText(c);
    case WM_GETTEXTLENGTH: return OnGetTextLength(c);
    case WM_GETFONT: return OnGetFont(c);
    case WM_NCHITTEST: return OnNcHitTest(c);
    case WM_NCLBUTTONDOWN: return OnNcLeftButtonDown(c);
    case WM_NCLBUTTONDBLCLK: return OnNcLeftButtonDoubleClick(c);
    case WM_SETCURSOR: return OnSetCursor(c);
    case WM_SYSCOMMAND: return OnSysCommand(c);
    case WM_SYSKEYDOWN: return OnSysKeyDown(c);
    case WM_SYSKEYUP: return OnSysKeyUp(c);
    case WM_SYSCHAR: return OnSysChar(c);
    case WM_ACTIVATE: return OnActivate(c);
    case WM_NCACTIVATE: return OnNcActivate(c);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR: return OnControlColor(c);
    case WM_QUERYENDSESSION: return 1;
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    case WM_CONTEXTMENU:
    case WM_HELP: return OnAskParent(c);
    default: return 0;
  }
}

}  // namespace xb::gui
