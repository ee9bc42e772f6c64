// The combo box: a selection field with a button that drops a list below it. CBS_DROPDOWNLIST
// shows the chosen item; CBS_DROPDOWN holds an edit control (the standard one, subclassed so
// that the list keys reach the combo box). The list is a pop-up list box owned by the dialog;
// while it is down the combo box holds the mouse capture, so a click anywhere either picks an
// item or closes the list.
//
// As on Windows, the height given at creation is the field and the dropped list together; the
// window itself takes the field's height (the font's height and the edges).
#include <algorithm>
#include <memory>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"
#include "platform/gui/controls_list.h"

namespace xb::gui {
namespace {

using internal::ExtraOf;
using internal::StyleOf;

constexpr int kEditId = 1001;  // the edit part's id, as Windows numbers it
constexpr int kButtonWidth = 16;

struct ComboState : internal::WindowExtra {
  Hwnd list = 0;
  Hwnd edit = 0;
  int drop_height = 0;  // field and list, as created
  bool dropped = false;
  bool focused = false;
  bool pressed_to_drop = false;  // the press that dropped the list; its release picks nothing
  int sel_at_drop = -1;
  bool setting_text = false;  // the combo itself is changing the edit's text
};

uint32_t KindOf(Hwnd hwnd) { return StyleOf(hwnd) & CBS_TYPEMASK; }

std::shared_ptr<ComboState> ComboStateOf(Hwnd hwnd) {
  auto s = ExtraOf<ComboState>(hwnd);
  if (!s && IsWindow(hwnd)) {
    s = std::make_shared<ComboState>();
    internal::SetExtra(hwnd, s);
  }
  return s;
}

int FieldHeight(Hwnd hwnd) { return FontForWindow(hwnd)->metrics().height + 8; }

Rect ButtonRect(Hwnd hwnd) {
  const Rect c = GetClientRect(hwnd);
  return Rect{c.right - 2 - kButtonWidth, 2, c.right - 2, c.bottom - 2};
}

Rect FieldRect(Hwnd hwnd) {
  const Rect c = GetClientRect(hwnd);
  return Rect{2, 2, ButtonRect(hwnd).left, c.bottom - 2};
}

int Selection(Hwnd hwnd, const ComboState& s) {
  if (s.dropped) return s.sel_at_drop;
  return static_cast<int>(SendMessage(s.list, LB_GETCURSEL));
}

std::string ItemText(const ComboState& s, int index) {
  const LResult n = SendMessage(s.list, LB_GETTEXTLEN, static_cast<WParam>(index));
  if (n < 0) return {};
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  SendMessage(s.list, LB_GETTEXT, static_cast<WParam>(index), reinterpret_cast<LParam>(buf.data()));
  buf.resize(static_cast<size_t>(n));
  return buf;
}

// The field shows the selected item: the window's text, and the edit's for CBS_DROPDOWN.
void ShowSelection(Hwnd hwnd, ComboState& s) {
  const int sel = static_cast<int>(SendMessage(s.list, LB_GETCURSEL));
  const std::string text = sel >= 0 ? ItemText(s, sel) : std::string();
  if (internal::WindowRecord* w = internal::Find(hwnd)) w->text = text;
  if (s.edit != 0) {
    s.setting_text = true;
    SetWindowText(s.edit, text);
    SendMessage(s.edit, EM_SETSEL, 0, -1);
    s.setting_text = false;
  } else if (sel < 0 && KindOf(hwnd) == CBS_DROPDOWN) {
    // nothing: the edit keeps what was typed
  }
  InvalidateRect(hwnd, nullptr, true);
}

// The list's place: below the combo box, or above it when the screen ends first.
Rect DropRect(Hwnd hwnd, const ComboState& s) {
  const Rect wr = GetWindowRect(hwnd);
  const int rows_wanted = std::max<LResult>(1, SendMessage(s.list, LB_GETCOUNT));
  const int ih = internal::ListItemHeight(s.list);
  int rows = (s.drop_height - wr.Height() - 2) / std::max(1, ih);
  if (rows < 1) rows = 8;  // created without room for a list: a usable one all the same
  rows = std::min<int>(rows, static_cast<int>(rows_wanted));
  const int height = rows * ih + 2;
  int top = wr.bottom;
  if (top + height > GetSystemMetrics(SM_CYSCREEN) && wr.top - height >= 0) top = wr.top - height;
  return Rect{wr.left, top, wr.right, top + height};
}

void Drop(Hwnd hwnd, ComboState& s) {
  if (s.dropped || s.list == 0) return;
  internal::NotifyParent(hwnd, CBN_DROPDOWN);
  if (!IsWindow(hwnd)) return;
  s.sel_at_drop = static_cast<int>(SendMessage(s.list, LB_GETCURSEL));
  const Rect r = DropRect(hwnd, s);
  SetWindowPos(s.list, HWND_TOP, r.left, r.top, r.Width(), r.Height(), SWP_NOACTIVATE);
  SendMessage(s.list, WM_SIZE, SIZE_RESTORED, 0);
  SendMessage(s.list, LB_SETTOPINDEX, 0, 0);  // from the top, scrolled to the selection
  if (s.sel_at_drop >= 0) SendMessage(s.list, LB_SETCURSEL, static_cast<WParam>(s.sel_at_drop));
  ShowWindow(s.list, SW_SHOWNA);
  s.dropped = true;
  SetCapture(hwnd);
  InvalidateRect(hwnd, nullptr, true);
}

// Closes the list. Accepted: its highlighted item becomes the selection (CBN_SELENDOK, then
// CBN_CLOSEUP, then CBN_SELCHANGE when it changed); otherwise the selection stays as it was
// (CBN_SELENDCANCEL, CBN_CLOSEUP).
void CloseUp(Hwnd hwnd, ComboState& s, bool accept) {
  if (!s.dropped) return;
  s.dropped = false;
  s.pressed_to_drop = false;
  ShowWindow(s.list, SW_HIDE);
  if (GetCapture() == hwnd) ReleaseCapture();
  const int before = s.sel_at_drop;
  int after = static_cast<int>(SendMessage(s.list, LB_GETCURSEL));
  if (!accept) {
    SendMessage(s.list, LB_SETCURSEL, static_cast<WParam>(before));
    after = before;
  }
  InvalidateRect(hwnd, nullptr, true);
  internal::NotifyParent(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (!IsWindow(hwnd)) return;
  internal::NotifyParent(hwnd, CBN_CLOSEUP);
  if (!IsWindow(hwnd)) return;
  if (after != before) {
    ShowSelection(hwnd, s);
    internal::NotifyParent(hwnd, CBN_SELCHANGE);
  }
}

// A selection moved by the keyboard with the list up: shown in the list only.
// With the list closed: it is the selection at once.
void MoveByKey(Hwnd hwnd, ComboState& s, int vk) {
  if (!internal::ListMoveByKey(s.list, vk) || s.dropped) return;
  ShowSelection(hwnd, s);
  internal::NotifyParent(hwnd, CBN_SELCHANGE);
}

void PaintButton(Hwnd hwnd, Dc& dc, const ComboState& s) {
  Rect b = ButtonRect(hwnd);
  DrawFrameControl(dc, b, kDfcButton, kDfcsButtonPush | (s.dropped ? kDfcsPushed : 0));
  const BrushPtr mark = CreateSolidBrush(
      GetSysColor(IsWindowEnabled(hwnd) ? kColorBtnText : kColorGrayText));
  const int d = s.dropped ? 1 : 0;
  const int cx = b.left + b.Width() / 2 + d;
  const int cy = b.top + b.Height() / 2 - 1 + d;
  for (int i = 0; i < 4; ++i) {
    FillRect(dc, Rect{cx - 3 + i, cy + i - 1, cx + 4 - i, cy + i}, *mark);
  }
}

// The field of a CBS_DROPDOWNLIST: the selected item, highlighted while the box has the focus.
void PaintField(Hwnd hwnd, Dc& dc, const ComboState& s) {
  const Rect field = FieldRect(hwnd).Inflate(-1, -1);
  const int sel = Selection(hwnd, s);
  const bool highlight = s.focused && !s.dropped;
  if (StyleOf(hwnd) & CBS_OWNERDRAWFIXED) {
    DrawItemStruct dis;
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = static_cast<uint32_t>(GetDlgCtrlID(hwnd));
    dis.itemID = static_cast<uint32_t>(sel);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0) |
                    (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = reinterpret_cast<uintptr_t>(&dc);
    dis.left = field.left;
    dis.top = field.top;
    dis.right = field.right;
    dis.bottom = field.bottom;
    if (sel >= 0) {
      dis.itemData = static_cast<uintptr_t>(
          SendMessage(s.list, LB_GETITEMDATA, static_cast<WParam>(sel)));
    }
    SendMessage(GetParent(hwnd), WM_DRAWITEM, static_cast<WParam>(dis.CtlID),
                reinterpret_cast<LParam>(&dis));
    return;
  }
  if (highlight) {
    FillRect(dc, field, *internal::SysBrushFor(kColorHighlight));
    dc.SetTextColor(GetSysColor(kColorHighlightText));
  }
  if (!IsWindowEnabled(hwnd)) dc.SetTextColor(GetSysColor(kColorGrayText));
  if (sel >= 0) {
    Rect text_rect{field.left + 2, field.top, field.right - 1, field.bottom};
    DrawText(dc, ItemText(s, sel), text_rect, kDtSingleLine | kDtVCenter | kDtNoPrefix);
  }
  if (highlight) DrawFocusRect(dc, field);
}

void Paint(Hwnd hwnd, Dc& dc, const ComboState& s) {
  const Rect client = GetClientRect(hwnd);
  const Brush* brush = internal::ControlColors(hwnd, dc, WM_CTLCOLORLISTBOX);
  FillRect(dc, client, *brush);
  Rect edge = client;
  DrawEdge(dc, edge, kEdgeSunken, kBfRect);
  internal::SelectWindowFont(hwnd, dc);
  dc.SetBkMode(kTransparent);
  if (KindOf(hwnd) == CBS_DROPDOWNLIST) PaintField(hwnd, dc, s);
  PaintButton(hwnd, dc, s);
}

// One message as the combo's handlers see it.
struct ComboCall {
  Hwnd hwnd;
  ComboState& s;
  uint32_t msg;
  WParam wp;
  LParam lp;
};

LResult OnCreate(const ComboCall& c);

LResult OnPaint(const ComboCall& c) {
  PaintStruct ps;
  Dc dc = BeginPaint(c.hwnd, &ps);
  Paint(c.hwnd, dc, c.s);
  EndPaint(c.hwnd, ps);
  return 0;
}

// The field's height follows the font; the edit part fills the field.
void Layout(Hwnd hwnd, ComboState& s) {
  const Rect wr = GetWindowRect(hwnd);
  const int h = FieldHeight(hwnd);
  if (wr.Height() != h) {
    SetWindowPos(hwnd, 0, 0, 0, wr.Width(), h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (s.edit != 0) {
    const Rect f = FieldRect(hwnd);
    MoveWindow(s.edit, f.left + 1, f.top + 1, f.Width() - 2, f.Height() - 2, true);
  }
}

LResult OnSetFont(const ComboCall& c) {
  FontPtr font = GetWindowFont(c.hwnd);
  if (font) {
    SetWindowFont(c.s.list, font, false);
    if (c.s.edit != 0) SetWindowFont(c.s.edit, font, false);
  }
  Layout(c.hwnd, c.s);
  InvalidateRect(c.hwnd, nullptr, true);
  return 0;
}

LResult OnLeftButtonDown(const ComboCall& c) {
  const Point p{XFromLParam(c.lp), YFromLParam(c.lp)};
  if (!c.s.dropped) {
    const bool on_button = ButtonRect(c.hwnd).Contains(p);
    if (c.s.edit != 0 && !on_button) return 0;
    SetFocus(c.s.edit != 0 ? c.s.edit : c.hwnd);
    Drop(c.hwnd, c.s);
    c.s.pressed_to_drop = true;
    return 0;
  }
  const Point screen = ClientToScreen(c.hwnd, p);
  const Rect lr = GetWindowRect(c.s.list);
  if (lr.Contains(screen)) {
    const Point lp = ScreenToClient(c.s.list, screen);
    if (GetClientRect(c.s.list).Contains(lp)) {
      const int index = internal::ListItemAt(c.s.list, lp);
      if (index >= 0) SendMessage(c.s.list, LB_SETCURSEL, static_cast<WParam>(index));
    } else {
      // The list's scroll bar: arrows at its ends, pages between.
      const int y = screen.y - lr.top;
      const int code = y < kButtonWidth                  ? SB_LINEUP
                       : y >= lr.Height() - kButtonWidth ? SB_LINEDOWN
                       : y < lr.Height() / 2             ? SB_PAGEUP
                                                         : SB_PAGEDOWN;
      SendMessage(c.s.list, WM_VSCROLL, static_cast<WParam>(code), 0);
    }
    return 0;
  }
  CloseUp(c.hwnd, c.s, false);  // a press on the box itself or anywhere else
  return 0;
}

// With the list down the item under the mouse is highlighted.
LResult OnMouseMove(const ComboCall& c) {
  if (!c.s.dropped) return 0;
  const Point screen = ClientToScreen(c.hwnd, {XFromLParam(c.lp), YFromLParam(c.lp)});
  const int index = internal::ListItemAt(c.s.list, ScreenToClient(c.s.list, screen));
  if (index >= 0) SendMessage(c.s.list, LB_SETCURSEL, static_cast<WParam>(index));
  return 0;
}

LResult OnLeftButtonUp(const ComboCall& c) {
  if (!c.s.dropped) return 0;
  const Point screen = ClientToScreen(c.hwnd, {XFromLParam(c.lp), YFromLParam(c.lp)});
  const int index = internal::ListItemAt(c.s.list, ScreenToClient(c.s.list, screen));
  if (index >= 0) {
    SendMessage(c.s.list, LB_SETCURSEL, static_cast<WParam>(index));
    CloseUp(c.hwnd, c.s, true);
  }
  c.s.pressed_to_drop = false;
  return 0;
}

LResult OnMouseWheel(const ComboCall& c) {
  if (c.s.dropped) return SendMessage(c.s.list, WM_MOUSEWHEEL, c.wp, c.lp);
  MoveByKey(c.hwnd, c.s, static_cast<int16_t>(HiWord(c.wp)) > 0 ? VK_UP : VK_DOWN);
  return 0;
}

LResult ToggleDrop(const ComboCall& c) {
  if (c.s.dropped) {
    CloseUp(c.hwnd, c.s, true);
  } else {
    Drop(c.hwnd, c.s);
  }
  return 0;
}

LResult OnKeyDown(const ComboCall& c) {
  const int vk = static_cast<int>(c.wp);
  switch (vk) {
    case VK_F4: return ToggleDrop(c);
    case VK_RETURN:
      CloseUp(c.hwnd, c.s, true);
      return 0;
    case VK_ESCAPE:
      CloseUp(c.hwnd, c.s, false);
      return 0;
    case VK_UP: case VK_DOWN: case VK_PRIOR: case VK_NEXT:
      MoveByKey(c.hwnd, c.s, vk);
      return 0;
    case VK_HOME: case VK_END:
      if (c.s.edit == 0) MoveByKey(c.hwnd, c.s, vk);
      return 0;
    default: return 0;
  }
}

LResult OnSysKeyDown(const ComboCall& c) {
  if (c.wp == static_cast<WParam>(VK_DOWN) || c.wp == static_cast<WParam>(VK_UP)) {
    return ToggleDrop(c);
  }
  return DefWindowProc(c.hwnd, c.msg, c.wp, c.lp);
}

// A typed character picks the next item that starts with it (CBS_DROPDOWNLIST).
LResult OnChar(const ComboCall& c) {
  if (c.s.edit != 0) return 0;
  const LResult before = SendMessage(c.s.list, LB_GETCURSEL);
  SendMessage(c.s.list, WM_CHAR, c.wp, c.lp);
  if (!c.s.dropped && SendMessage(c.s.list, LB_GETCURSEL) != before) {
    ShowSelection(c.hwnd, c.s);
    internal::NotifyParent(c.hwnd, CBN_SELCHANGE);
  }
  return 0;
}

LResult OnGetDlgCode(const ComboCall& c) {
  return DLGC_WANTARROWS | DLGC_WANTCHARS | (c.s.dropped ? DLGC_WANTALLKEYS : 0);
}

// The focus left the combo box and its edit part: the list closes as it was.
void FocusLeft(Hwnd hwnd, ComboState& s, Hwnd to) {
  if (to == hwnd || (s.edit != 0 && to == s.edit)) return;
  CloseUp(hwnd, s, false);
  if (s.focused) {
    s.focused = false;
    InvalidateRect(hwnd, nullptr, true);
    internal::NotifyParent(hwnd, CBN_KILLFOCUS);
  }
}

LResult OnSetFocus(const ComboCall& c) {
  if (c.s.edit != 0) {
    SetFocus(c.s.edit);
    SendMessage(c.s.edit, EM_SETSEL, 0, -1);
    return 0;
  }
  if (!c.s.focused) {
    c.s.focused = true;
    InvalidateRect(c.hwnd, nullptr, true);
    internal::NotifyParent(c.hwnd, CBN_SETFOCUS);
  }
  return 0;
}

// The edit part's notifications: typing becomes CBN_EDITCHANGE, focus the combo's own.
LResult OnCommand(const ComboCall& c) {
  if (c.s.edit == 0 || static_cast<Hwnd>(c.lp) != c.s.edit) return 0;
  switch (HiWord(c.wp)) {
    case EN_CHANGE:
      if (internal::WindowRecord* w = internal::Find(c.hwnd)) w->text = GetWindowText(c.s.edit);
      if (!c.s.setting_text) internal::NotifyParent(c.hwnd, CBN_EDITCHANGE);
      return 0;
    case EN_UPDATE:
      if (!c.s.setting_text) internal::NotifyParent(c.hwnd, CBN_EDITUPDATE);
      return 0;
    case EN_SETFOCUS:
      if (!c.s.focused) {
        c.s.focused = true;
        internal::NotifyParent(c.hwnd, CBN_SETFOCUS);
      }
      return 0;
    default: return 0;
  }
}

LResult OnSetText(const ComboCall& c) {
  const LResult r = DefWindowProc(c.hwnd, c.msg, c.wp, c.lp);
  if (c.s.edit != 0) {
    c.s.setting_text = true;
    SetWindowText(c.s.edit, GetWindowText(c.hwnd));
    c.s.setting_text = false;
  }
  InvalidateRect(c.hwnd, nullptr, true);
  return r;
}

// Item messages go to the list; those that change the selection show it in the field.
LResult ToList(const ComboCall& c, uint32_t lb_msg) {
  const LResult r = SendMessage(c.s.list, lb_msg, c.wp, c.lp);
  if (lb_msg == LB_SETCURSEL || lb_msg == LB_SELECTSTRING || lb_msg == LB_RESETCONTENT ||
      lb_msg == LB_DELETESTRING) {
    if (c.s.dropped) c.s.sel_at_drop = static_cast<int>(SendMessage(c.s.list, LB_GETCURSEL));
    ShowSelection(c.hwnd, c.s);
  }
  return r;
}

LResult OnGetDroppedRect(const ComboCall& c) {
  if (c.lp == 0) return CB_ERR;
  *reinterpret_cast<Rect*>(c.lp) = c.s.dropped ? GetWindowRect(c.s.list) : DropRect(c.hwnd, c.s);
  return 1;
}

LResult OnDestroy(const ComboCall& c) {
  if (GetCapture() == c.hwnd) ReleaseCapture();
  c.s.dropped = false;
  if (c.s.list != 0) DestroyWindow(c.s.list);
  c.s.list = 0;
  return DefWindowProc(c.hwnd, c.msg, c.wp, c.lp);
}

LResult ComboProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  auto s = ComboStateOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  const ComboCall c{hwnd, *s, msg, wp, lp};
  if (s->list == 0 && msg != WM_CREATE) return DefWindowProc(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_CREATE: return OnCreate(c);
    case WM_DESTROY: return OnDestroy(c);
    case WM_PAINT: return OnPaint(c);
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT: return OnSetFont(c);
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, true); return 0;
    case WM_SETTEXT: return OnSetText(c);
    case WM_GETDLGCODE: return OnGetDlgCode(c);
    case WM_SETFOCUS: return OnSetFocus(c);
    case WM_KILLFOCUS: FocusLeft(hwnd, *s, static_cast<Hwnd>(wp)); return 0;
    case WM_CAPTURECHANGED:
      if (s->dropped && static_cast<Hwnd>(lp) != hwnd) CloseUp(hwnd, *s, false);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnLeftButtonDown(c);
    case WM_MOUSEMOVE: return OnMouseMove(c);
    case WM_LBUTTONUP: return OnLeftButtonUp(c);
    case WM_MOUSEWHEEL: return OnMouseWheel(c);
    case WM_KEYDOWN: return OnKeyDown(c);
    case WM_SYSKEYDOWN: return OnSysKeyDown(c);
    case WM_CHAR: return OnChar(c);
    case WM_COMMAND: return OnCommand(c);
    case CB_ADDSTRING: return ToList(c, LB_ADDSTRING);
    case CB_INSERTSTRING: return ToList(c, LB_INSERTSTRING);
    case CB_DELETESTRING: return ToList(c, LB_DELETESTRING);
    case CB_RESETCONTENT: return ToList(c, LB_RESETCONTENT);
    case CB_GETCOUNT: return ToList(c, LB_GETCOUNT);
    case CB_GETCURSEL: return Selection(hwnd, *s);
    case CB_SETCURSEL: return ToList(c, LB_SETCURSEL);
    case CB_SELECTSTRING: return ToList(c, LB_SELECTSTRING);
    case CB_GETLBTEXT: return ToList(c, LB_GETTEXT);
    case CB_GETLBTEXTLEN: return ToList(c, LB_GETTEXTLEN);
    case CB_FINDSTRING: return ToList(c, LB_FINDSTRING);
    case CB_FINDSTRINGEXACT: return ToList(c, LB_FINDSTRINGEXACT);
    case CB_GETITEMDATA: return ToList(c, LB_GETITEMDATA);
    case CB_SETITEMDATA: return ToList(c, LB_SETITEMDATA);
    case CB_GETITEMHEIGHT: return ToList(c, LB_GETITEMHEIGHT);
    case CB_SETITEMHEIGHT: return ToList(c, LB_SETITEMHEIGHT);
    case CB_SHOWDROPDOWN:
      if (wp) {
        Drop(hwnd, *s);
      } else {
        CloseUp(hwnd, *s, false);
      }
      return 1;
    case CB_GETDROPPEDSTATE: return s->dropped ? 1 : 0;
    case CB_GETDROPPEDCONTROLRECT: return OnGetDroppedRect(c);
    case CB_LIMITTEXT: return s->edit != 0 ? SendMessage(s->edit, EM_LIMITTEXT, wp, 0) : 1;
    case CB_GETEDITSEL: return s->edit != 0 ? SendMessage(s->edit, EM_GETSEL, wp, lp) : CB_ERR;
    case CB_SETEDITSEL:
      return s->edit != 0 ? SendMessage(s->edit, EM_SETSEL, static_cast<WParam>(LoWord(
                                                                static_cast<uintptr_t>(lp))),
                                        HiWord(static_cast<uintptr_t>(lp)))
                          : CB_ERR;
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

// The edit part passes the combo box the keys of the list: F4 and Alt+arrows drop it, arrows and
// page keys move the selection, Enter and Esc close it while it is down.
void SubclassEdit(Hwnd combo, Hwnd edit) {
  auto old = std::make_shared<WndProcPtr>();
  *old = SetWindowProc(edit, [combo, old](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
    const auto s = ExtraOf<ComboState>(combo);
    const bool dropped = s && s->dropped;
    const int vk = static_cast<int>(w);
    if (m == WM_KEYDOWN && (vk == VK_F4 || vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR ||
                            vk == VK_NEXT || (dropped && (vk == VK_RETURN || vk == VK_ESCAPE)))) {
      return SendMessage(combo, m, w, l);
    }
    if (m == WM_SYSKEYDOWN && (vk == VK_DOWN || vk == VK_UP)) return SendMessage(combo, m, w, l);
    if (m == WM_CHAR && dropped && (w == '\r' || w == 27)) return 0;
    if (m == WM_GETDLGCODE) {
      return CallWindowProc(*old, h, m, w, l) | (dropped ? DLGC_WANTALLKEYS : 0);
    }
    if (m == WM_KILLFOCUS && s) {
      const LResult r = CallWindowProc(*old, h, m, w, l);
      FocusLeft(combo, *s, static_cast<Hwnd>(w));
      return r;
    }
    return CallWindowProc(*old, h, m, w, l);
  });
}

LResult OnCreate(const ComboCall& c) {
  const auto* cs = reinterpret_cast<const CreateStruct*>(c.lp);
  // WS_VSCROLL in a combo box's style is meant for its list, which always has one.
  const uint32_t style = StyleOf(c.hwnd) & ~(WS_VSCROLL | WS_HSCROLL);
  SetWindowLong(c.hwnd, GWL_STYLE, static_cast<intptr_t>(style));
  c.s.drop_height = cs != nullptr ? cs->cy : 0;
  uint32_t list_style = WS_POPUP | WS_BORDER | WS_VSCROLL;
  if (style & CBS_OWNERDRAWFIXED) list_style |= LBS_OWNERDRAWFIXED;
  if (style & CBS_HASSTRINGS) list_style |= LBS_HASSTRINGS;
  if (style & CBS_SORT) list_style |= LBS_SORT;
  c.s.list = CreateWindowEx(WS_EX_TOOLWINDOW, kListBoxClass, "", list_style, 0, 0, 10, 10,
                            GetAncestorRoot(c.hwnd));
  if (c.s.list == 0) return -1;
  internal::ListOwner owner;
  owner.notify = GetParent(c.hwnd);
  owner.id = GetDlgCtrlID(c.hwnd);
  owner.ctl_type = ODT_COMBOBOX;
  owner.item = c.hwnd;
  owner.owner_draw = (style & CBS_OWNERDRAWFIXED) != 0;
  owner.has_strings = !owner.owner_draw || (style & CBS_HASSTRINGS) != 0;
  owner.sorted = (style & CBS_SORT) != 0;
  owner.notify_changes = false;
  internal::SetListOwner(c.s.list, owner);
  if ((style & CBS_TYPEMASK) != CBS_DROPDOWNLIST) {
    uint32_t edit_style = WS_CHILD | WS_VISIBLE;
    if (style & CBS_AUTOHSCROLL) edit_style |= ES_AUTOHSCROLL;
    c.s.edit = CreateWindowEx(0, kEditClass, cs != nullptr ? cs->name : std::string_view(),
                              edit_style, 0, 0, 10, 10, c.hwnd, kEditId);
    SubclassEdit(c.hwnd, c.s.edit);
  }
  Layout(c.hwnd, c.s);
  return 0;
}

}  // namespace

bool GetComboBoxInfo(Hwnd hwnd, ComboBoxInfo* info) {
  const auto s = ExtraOf<ComboState>(hwnd);
  if (!s || info == nullptr) return false;
  info->rcItem = FieldRect(hwnd);
  info->rcButton = ButtonRect(hwnd);
  info->dropped = s->dropped;
  info->hwndCombo = hwnd;
  info->hwndItem = s->edit;
  info->hwndList = s->list;
  return true;
}

namespace internal {
void RegisterComboBoxClass() {
  WindowClass wc;
  wc.name = kComboBoxClass;
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.proc = ComboProc;
  RegisterClass(wc);
}
}  // namespace internal

}  // namespace xb::gui
