#include <algorithm>

#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"

namespace xb::gui {
namespace {

using internal::ExtraOf;

struct ButtonState : internal::WindowExtra {
  int check = BST_UNCHECKED;
  bool pushed = false;     // drawn pressed (mouse held inside, or Space held)
  bool tracking = false;   // the mouse was pressed on it and is captured
  bool space_down = false;
  bool focused = false;
  BitmapPtr image;
};

std::shared_ptr<ButtonState> StateOf(Hwnd hwnd) {
  auto s = ExtraOf<ButtonState>(hwnd);
  if (!s && IsWindow(hwnd)) {
    s = std::make_shared<ButtonState>();
    internal::SetExtra(hwnd, s);
  }
  return s;
}

uint32_t TypeOf(Hwnd hwnd) {
  return static_cast<uint32_t>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

bool IsPush(uint32_t type) {
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_USERBUTTON ||
         type == BS_OWNERDRAW;
}
bool IsRadio(uint32_t type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheck(uint32_t type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
         type == BS_AUTO3STATE;
}

// The radio buttons of the group that holds `hwnd`: the siblings from the one with WS_GROUP at or
// before it up to the next WS_GROUP.
std::vector<Hwnd> RadioGroup(Hwnd hwnd) {
  std::vector<Hwnd> siblings;
  for (Hwnd h = GetWindow(hwnd, GW_HWNDFIRST); h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
    siblings.push_back(h);
  }
  const auto self = std::find(siblings.begin(), siblings.end(), hwnd);
  if (self == siblings.end()) return {hwnd};
  auto first = self;
  while (first != siblings.begin() && !(GetWindowLong(*first, GWL_STYLE) & WS_GROUP)) --first;
  std::vector<Hwnd> group;
  for (auto it = first; it != siblings.end(); ++it) {
    if (it != first && (GetWindowLong(*it, GWL_STYLE) & WS_GROUP)) break;
    if (internal::IsClass(*it, kButtonClass) && IsRadio(TypeOf(*it))) group.push_back(*it);
  }
  return group;
}

void Click(Hwnd hwnd) {
  auto s = StateOf(hwnd);
  if (!s) return;
  const uint32_t type = TypeOf(hwnd);
  if (type == BS_AUTOCHECKBOX) {
    s->check = s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    InvalidateRect(hwnd, nullptr, true);
  } else if (type == BS_AUTO3STATE) {
    s->check = (s->check + 1) % 3;
    InvalidateRect(hwnd, nullptr, true);
  } else if (type == BS_AUTORADIOBUTTON) {
    for (Hwnd other : RadioGroup(hwnd)) {
      if (other != hwnd) SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
  }
  internal::NotifyParent(hwnd, BN_CLICKED);
}

void SetPushed(Hwnd hwnd, ButtonState& s, bool pushed) {
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  InvalidateRect(hwnd, nullptr, true);
}

// Whether this push button is the one Enter would press: it has the focus, or it is the dialog's
// default button and no other push button has the focus.
bool LooksDefault(Hwnd hwnd, const ButtonState& s) {
  const uint32_t type = TypeOf(hwnd);
  if (s.focused) return true;
  if (type != BS_DEFPUSHBUTTON) return false;
  const Hwnd focus = GetFocus();
  if (focus != 0 && focus != hwnd && internal::IsClass(focus, kButtonClass) &&
      IsPush(TypeOf(focus)) && GetParent(focus) == GetParent(hwnd)) {
    return false;
  }
  return true;
}

void DrawLabel(Hwnd hwnd, Dc& dc, Rect r, unsigned flags, const std::string& text) {
  if (IsWindowEnabled(hwnd)) {
    DrawText(dc, text, r, flags);
  } else {
    // The embossed look of disabled text, placed where DrawText would put it.
    Rect calc = r;
    DrawText(dc, text, calc, (flags & ~(kDtVCenter | kDtBottom)) | kDtCalcRect);
    int x = r.left;
    if (flags & kDtCenter) x = r.left + (r.Width() - calc.Width()) / 2;
    else if (flags & kDtRight) x = r.right - calc.Width();
    int y = r.top;
    if (flags & kDtVCenter) y = r.top + (r.Height() - calc.Height()) / 2;
    DrawStateText(dc, nullptr, text, x, y, calc.Width(), calc.Height(),
                  kDstPrefixText | kDssDisabled);
  }
}

void PaintPush(Hwnd hwnd, Dc& dc, ButtonState& s) {
  Rect r = GetClientRect(hwnd);
  internal::ControlColors(hwnd, dc, WM_CTLCOLORBTN);
  const BrushPtr face = CreateSolidBrush(GetSysColor(kColorBtnFace));
  const BrushPtr frame = CreateSolidBrush(GetSysColor(kColorWindowFrame));
  const bool is_default = LooksDefault(hwnd, s) && IsWindowEnabled(hwnd);
  if (is_default) {
    FrameRect(dc, r, *frame);
    r = r.Inflate(-1, -1);
  }
  if (s.pushed) {
    const BrushPtr shadow = CreateSolidBrush(GetSysColor(kColorBtnShadow));
    FrameRect(dc, r, *shadow);
    FillRect(dc, r.Inflate(-1, -1), *face);
  } else {
    DrawFrameControl(dc, r, kDfcButton, kDfcsButtonPush);
  }
  Rect label = GetClientRect(hwnd).Inflate(-4, -4);
  if (s.pushed) label = label.Offset(1, 1);
  if (s.image) {
    const int x = label.left + (label.Width() - s.image->width()) / 2;
    const int y = label.top + (label.Height() - s.image->height()) / 2;
    DrawBitmap(dc, *s.image, x, y);
  } else {
    internal::SelectWindowFont(hwnd, dc);
    dc.SetBkMode(kTransparent);
    dc.SetTextColor(GetSysColor(kColorBtnText));
    const auto style = static_cast<uint32_t>(GetWindowLong(hwnd, GWL_STYLE));
    unsigned flags = kDtCenter | kDtVCenter | kDtSingleLine;
    if (style & BS_MULTILINE) flags = kDtCenter | kDtWordBreak;
    DrawLabel(hwnd, dc, label, flags, GetWindowText(hwnd));
  }
  if (s.focused) DrawFocusRect(dc, GetClientRect(hwnd).Inflate(-4, -4));
}

void PaintCheckOrRadio(Hwnd hwnd, Dc& dc, ButtonState& s, bool radio) {
  const Rect client = GetClientRect(hwnd);
  const Brush* brush = internal::ControlColors(hwnd, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, client, *brush);
  const auto style = static_cast<uint32_t>(GetWindowLong(hwnd, GWL_STYLE));
  const bool left_text = (style & BS_LEFTTEXT) != 0;
  constexpr int kBox = 13;
  const int top = client.top + (client.Height() - kBox) / 2;
  Rect box{left_text ? client.right - kBox : client.left, top,
           left_text ? client.right : client.left + kBox, top + kBox};
  unsigned state = radio ? kDfcsButtonRadio : kDfcsButtonCheck;
  if (s.check == BST_CHECKED || s.check == BST_INDETERMINATE) state |= kDfcsChecked;
  if (s.pushed) state |= kDfcsPushed;
  if (!IsWindowEnabled(hwnd) || s.check == BST_INDETERMINATE) state |= kDfcsInactive;
  DrawFrameControl(dc, box, kDfcButton, state);
  internal::SelectWindowFont(hwnd, dc);
  if (dc.bk_mode() == kOpaque && brush->style() == BrushStyle::kNull) dc.SetBkMode(kTransparent);
  Rect label = left_text ? Rect{client.left, client.top, client.right - kBox - 4, client.bottom}
                         : Rect{client.left + kBox + 4, client.top, client.right, client.bottom};
  const std::string text = GetWindowText(hwnd);
  DrawLabel(hwnd, dc, label, kDtLeft | kDtVCenter | kDtSingleLine, text);
  if (s.focused) {
    Rect calc = label;
    DrawText(dc, text, calc, kDtLeft | kDtSingleLine | kDtCalcRect);
    const int h = calc.Height();
    Rect focus{label.left - 1, label.top + (label.Height() - h) / 2 - 1,
               std::min(label.right, label.left + calc.Width() + 1),
               label.top + (label.Height() - h) / 2 + h + 1};
    DrawFocusRect(dc, focus);
  }
}

void PaintGroup(Hwnd hwnd, Dc& dc) {
  const Rect client = GetClientRect(hwnd);
  const Brush* brush = internal::ControlColors(hwnd, dc, WM_CTLCOLORSTATIC);
  internal::SelectWindowFont(hwnd, dc);
  const std::string text = GetWindowText(hwnd);
  const TextMetrics tm = GetTextMetrics(dc);
  Rect frame{client.left, client.top + tm.height / 2, client.right, client.bottom};
  DrawEdge(dc, frame, kEdgeEtched, kBfRect);
  if (text.empty()) return;
  Rect calc{0, 0, client.Width(), tm.height};
  DrawText(dc, text, calc, kDtSingleLine | kDtCalcRect);
  Rect label{client.left + 8, client.top, client.left + 8 + calc.Width() + 4,
             client.top + tm.height};
  FillRect(dc, label, *brush);
  if (dc.bk_mode() == kOpaque && brush->style() == BrushStyle::kNull) dc.SetBkMode(kTransparent);
  Rect text_rect = label.Offset(2, 0);
  DrawLabel(hwnd, dc, text_rect, kDtLeft | kDtSingleLine, text);
}

void PaintOwnerDraw(Hwnd hwnd, Dc& dc, ButtonState& s) {
  DrawItemStruct dis;
  dis.CtlType = 4;  // ODT_BUTTON
  dis.CtlID = static_cast<uint32_t>(GetDlgCtrlID(hwnd));
  dis.itemAction = 1;
  dis.itemState = (s.pushed ? 1u : 0u) | (s.focused ? 0x10u : 0u) |
                  (IsWindowEnabled(hwnd) ? 0u : 4u);  // ODS_SELECTED, ODS_FOCUS, ODS_DISABLED
  dis.hwndItem = hwnd;
  dis.hDC = reinterpret_cast<uintptr_t>(&dc);
  const Rect c = GetClientRect(hwnd);
  dis.right = c.right;
  dis.bottom = c.bottom;
  SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LParam>(&dis));
}

LResult ButtonProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  auto s = StateOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  const uint32_t type = TypeOf(hwnd);
  switch (msg) {
    case WM_PAINT: {
      PaintStruct ps;
      Dc dc = BeginPaint(hwnd, &ps);
      if (type == BS_OWNERDRAW) PaintOwnerDraw(hwnd, dc, *s);
      else if (type == BS_GROUPBOX) PaintGroup(hwnd, dc);
      else if (IsCheck(type)) PaintCheckOrRadio(hwnd, dc, *s, false);
      else if (IsRadio(type)) PaintCheckOrRadio(hwnd, dc, *s, true);
      else PaintPush(hwnd, dc, *s);
      EndPaint(hwnd, ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_NCHITTEST:
      if (type == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProc(hwnd, msg, wp, lp);
    case WM_GETDLGCODE:
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (IsPush(type)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (type == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      SetCapture(hwnd);
      s->tracking = true;
      SetPushed(hwnd, *s, true);
      return 0;
    case WM_MOUSEMOVE:
      if (s->tracking) {
        SetPushed(hwnd, *s, GetClientRect(hwnd).Contains({XFromLParam(lp), YFromLParam(lp)}));
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        s->tracking = false;
        const bool inside = GetClientRect(hwnd).Contains({XFromLParam(lp), YFromLParam(lp)});
        ReleaseCapture();
        SetPushed(hwnd, *s, false);
        if (inside) Click(hwnd);
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (s->tracking && static_cast<Hwnd>(lp) != hwnd) {
        s->tracking = false;
        SetPushed(hwnd, *s, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == static_cast<WParam>(VK_SPACE) && type != BS_GROUPBOX) {
        s->space_down = true;
        SetPushed(hwnd, *s, true);
        return 0;
      }
      return DefWindowProc(hwnd, msg, wp, lp);
    case WM_KEYUP:
      if (wp == static_cast<WParam>(VK_SPACE) && s->space_down) {
        s->space_down = false;
        SetPushed(hwnd, *s, false);
        Click(hwnd);
        return 0;
      }
      return DefWindowProc(hwnd, msg, wp, lp);
    case WM_CHAR:
      return 0;  // Space is handled on the key; other characters do nothing here
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(hwnd, nullptr, true);
      // The push buttons of the dialog show which one Enter presses now.
      if (IsPush(type)) {
        for (Hwnd h = GetWindow(hwnd, GW_HWNDFIRST); h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
          if (h != hwnd && internal::IsClass(h, kButtonClass)) InvalidateRect(h, nullptr, true);
        }
      }
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      s->space_down = false;
      if (s->tracking) {
        s->tracking = false;
        ReleaseCapture();
      }
      s->pushed = false;
      InvalidateRect(hwnd, nullptr, true);
      if (IsPush(type)) {
        for (Hwnd h = GetWindow(hwnd, GW_HWNDFIRST); h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
          if (h != hwnd && internal::IsClass(h, kButtonClass)) InvalidateRect(h, nullptr, true);
        }
      }
      return 0;
    case WM_ENABLE:
    case WM_SETFONT:
      InvalidateRect(hwnd, nullptr, true);
      return 0;
    case WM_SETTEXT: {
      const LResult r = DefWindowProc(hwnd, msg, wp, lp);
      InvalidateRect(hwnd, nullptr, true);
      return r;
    }
    case BM_GETCHECK:
      return s->check;
    case BM_SETCHECK: {
      int v = static_cast<int>(wp);
      if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) v = BST_CHECKED;
      if (IsPush(type) || type == BS_GROUPBOX) return 0;
      if (s->check != v) {
        s->check = v;
        InvalidateRect(hwnd, nullptr, true);
      }
      // A checked radio button is the one Tab stops at in its group.
      if (IsRadio(type)) {
        auto style = static_cast<uint32_t>(GetWindowLong(hwnd, GWL_STYLE));
        if (v == BST_CHECKED) style |= WS_TABSTOP;
        else style &= ~WS_TABSTOP;
        SetWindowLong(hwnd, GWL_STYLE, static_cast<intptr_t>(style));
      }
      return 0;
    }
    case BM_GETSTATE:
      return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(hwnd, *s, wp != 0);
      return 0;
    case BM_SETSTYLE: {
      const auto style = static_cast<uint32_t>(GetWindowLong(hwnd, GWL_STYLE));
      SetWindowLong(hwnd, GWL_STYLE,
                    static_cast<intptr_t>((style & ~0xFFFFu) | (static_cast<uint32_t>(wp) & 0xFFFF)));
      if (lp != 0) InvalidateRect(hwnd, nullptr, true);
      return 0;
    }
    case BM_CLICK:
      if (IsWindowEnabled(hwnd)) Click(hwnd);
      return 0;
    case BM_GETIMAGE:
      return s->image ? reinterpret_cast<LResult>(s->image.get()) : 0;
    default:
      return DefWindowProc(hwnd, msg, wp, lp);
  }
}

}  // namespace

void SetButtonImage(Hwnd hwnd, BitmapPtr image) {
  auto s = StateOf(hwnd);
  if (!s) return;
  s->image = std::move(image);
  InvalidateRect(hwnd, nullptr, true);
}

namespace internal {
void RegisterButtonClass() {
  WindowClass wc;
  wc.name = kButtonClass;
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.proc = ButtonProc;
  RegisterClass(wc);
}
}  // namespace internal

}  // namespace xb::gui
