/*
 * Implements the Button window class: push buttons, check boxes, three-state boxes, radio buttons,
 * group boxes and owner-drawn buttons, told apart by the BS_ type bits of the style. Each window
 * carries a ButtonState created lazily by ButtonStateOf; ButtonProc packs each message into a
 * ButtonCall and hands it to a small handler. A mouse press captures the mouse and tracks whether
 * the pointer stays inside, and Space does the same through key down and key up; both end in
 * Click, which toggles the auto types, unchecks the rest of a radio group and sends BN_CLICKED.
 * Painting picks one of four painters by type, and only the push painter shows an image set by
 * SetButtonImage.
 */
#include <algorithm>

#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"

namespace xb::gui {
namespace {

using internal::ExtraOf;

struct ButtonState : internal::WindowExtra {
  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE; OnSetCheck turns indeterminate into checked
  // for types that are not three-state, and it never changes this for push buttons or group boxes.
  int check = BST_UNCHECKED;
  bool pushed = false;     // drawn pressed (mouse held inside, or Space held)
  bool tracking = false;   // the mouse was pressed on it and is captured
  // Set by a Space key-down, so only a key-up that follows one clicks; cleared on focus loss, so a
  // release after the focus moved away does nothing.
  bool space_down = false;
  // Kept from WM_SETFOCUS / WM_KILLFOCUS; drives the focus rectangle and the default-button look.
  bool focused = false;
  // Drawn centred in place of the caption, and only by the push-button painter.
  BitmapPtr image;
};

// Unlike the progress meter, state is created for any existing window whose messages come here,
// not only Button-class windows; it is null only for a window that no longer exists.
std::shared_ptr<ButtonState> ButtonStateOf(Hwnd hwnd) {
  auto s = ExtraOf<ButtonState>(hwnd);
  if (!s && IsWindow(hwnd)) {
    s = std::make_shared<ButtonState>();
    internal::SetExtra(hwnd, s);
  }
  return s;
}

// The button's kind is the style masked with BS_TYPEMASK; every kind test below compares against
// this value.
uint32_t TypeOf(Hwnd hwnd) {
  return static_cast<uint32_t>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

// BS_USERBUTTON and BS_OWNERDRAW count as push types: BM_SETCHECK leaves them alone, and their
// focus changes redraw sibling buttons.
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
  // Collects every sibling in window order, because the group's first member is found by walking
  // back from the button.
  std::vector<Hwnd> siblings;
  for (Hwnd h = GetWindow(hwnd, GW_HWNDFIRST); h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
    siblings.push_back(h);
  }
  const auto self = std::find(siblings.begin(), siblings.end(), hwnd);
  // A button missing from its own sibling list is treated as a group of its own.
  if (self == siblings.end()) return {hwnd};
  auto first = self;
  while (first != siblings.begin() && !(GetWindowLong(*first, GWL_STYLE) & WS_GROUP)) --first;
  std::vector<Hwnd> group;
  for (auto it = first; it != siblings.end(); ++it) {
    // The next WS_GROUP sibling starts another group; other controls in between are skipped, not
    // boundaries. Example: A (radio, WS_GROUP), B (radio), C (static), D (radio), E (radio,
    // WS_GROUP): for D the group is A, B, D.
    if (it != first && (GetWindowLong(*it, GWL_STYLE) & WS_GROUP)) break;
    if (internal::IsClass(*it, kButtonClass) && IsRadio(TypeOf(*it))) group.push_back(*it);
  }
  return group;
}

// Only the auto types change state: BS_AUTO3STATE cycles unchecked, checked, indeterminate,
// unchecked. BS_CHECKBOX, BS_3STATE, BS_RADIOBUTTON and push types only notify and leave the state
// to the parent.
void Click(Hwnd hwnd) {
  auto s = ButtonStateOf(hwnd);
  if (!s) return;
  const uint32_t type = TypeOf(hwnd);
  if (type == BS_AUTOCHECKBOX) {
    s->check = s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    InvalidateRect(hwnd, nullptr, true);
  } else if (type == BS_AUTO3STATE) {
    s->check = (s->check + 1) % 3;
    InvalidateRect(hwnd, nullptr, true);
  } else if (type == BS_AUTORADIOBUTTON) {
    // The others are unchecked through BM_SETCHECK, so each also repaints and loses WS_TABSTOP in
    // OnSetCheck; the clicked button is checked last and gains it.
    for (Hwnd other : RadioGroup(hwnd)) {
      if (other != hwnd) SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
  }
  // Sent for every type, including those whose state did not change.
  internal::NotifyParent(hwnd, BN_CLICKED);
}

// Repaints only on a change, so mouse moves inside a pressed button do not repaint each time.
void SetPushed(Hwnd hwnd, ButtonState& s, bool pushed) {
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  InvalidateRect(hwnd, nullptr, true);
}

// Whether this push button is the one Enter would press: it has the focus, or it is the dialog's
// default button and no other push button has the focus.
bool LooksDefault(Hwnd hwnd, const ButtonState& s) {
  // A focused button always looks default, even a plain BS_PUSHBUTTON. A BS_DEFPUSHBUTTON loses
  // the look only to a focused push button with the same parent; focus in an edit or check box
  // leaves it default.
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
    // Measures the text without vertical alignment, because its position is worked out below.
    // Example: a rectangle 100 wide, text 40 wide, kDtCenter: x = left + 30.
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
  // A disabled button never gets the default frame; an enabled default one gets a 1-pixel
  // window-frame border, and the rest is drawn one pixel further in.
  const bool is_default = LooksDefault(hwnd, s) && IsWindowEnabled(hwnd);
  if (is_default) {
    FrameRect(dc, r, *frame);
    r = r.Inflate(-1, -1);
  }
  // The pressed look is flat, a shadow outline around a face fill, in place of the raised frame.
  if (s.pushed) {
    const BrushPtr shadow = CreateSolidBrush(GetSysColor(kColorBtnShadow));
    FrameRect(dc, r, *shadow);
    FillRect(dc, r.Inflate(-1, -1), *face);
  } else {
    DrawFrameControl(dc, r, kDfcButton, kDfcsButtonPush);
  }
  // The caption keeps clear of the focus rectangle at the sides; above and below only the 3-D
  // frame bounds it, so that a low button still shows its whole line.
  Rect label = GetClientRect(hwnd).Inflate(-4, -2);
  // Caption or image shifts one pixel down and right while pressed, so it seems to sink.
  if (s.pushed) label = label.Offset(1, 1);
  if (s.image) {
    // An image wider or taller than the label area gets a negative offset and overhangs both sides
    // equally.
    const int x = label.left + (label.Width() - s.image->width()) / 2;
    const int y = label.top + (label.Height() - s.image->height()) / 2;
    DrawBitmap(dc, *s.image, x, y);
  } else {
    internal::SelectWindowFont(hwnd, dc);
    dc.SetBkMode(kTransparent);
    dc.SetTextColor(GetSysColor(kColorBtnText));
    const auto style = static_cast<uint32_t>(GetWindowLong(hwnd, GWL_STYLE));
    unsigned flags = kDtCenter | kDtVCenter | kDtSingleLine;
    // BS_MULTILINE drops the single-line and vertical-centring flags, so wrapped text starts at
    // the label's top.
    if (style & BS_MULTILINE) flags = kDtCenter | kDtWordBreak;
    DrawLabel(hwnd, dc, label, flags, GetWindowText(hwnd));
  }
  // The focus rectangle sits 4 pixels in from the client edge, whether or not the default frame is
  // drawn.
  if (s.focused) DrawFocusRect(dc, GetClientRect(hwnd).Inflate(-4, -4));
}

void PaintCheckOrRadio(Hwnd hwnd, Dc& dc, ButtonState& s, bool radio) {
  const Rect client = GetClientRect(hwnd);
  const Brush* brush = internal::ControlColors(hwnd, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, client, *brush);
  const auto style = static_cast<uint32_t>(GetWindowLong(hwnd, GWL_STYLE));
  const bool left_text = (style & BS_LEFTTEXT) != 0;
  constexpr int kBox = 13;
  // The 13-pixel box is centred vertically, at the right with BS_LEFTTEXT and at the left
  // otherwise; the label takes the rest less a 4-pixel gap. Client 100 x 20: top 3, box 0..13,
  // label from 17.
  const int top = client.top + (client.Height() - kBox) / 2;
  Rect box{left_text ? client.right - kBox : client.left, top,
           left_text ? client.right : client.left + kBox, top + kBox};
  unsigned state = radio ? kDfcsButtonRadio : kDfcsButtonCheck;
  if (s.check == BST_CHECKED || s.check == BST_INDETERMINATE) state |= kDfcsChecked;
  if (s.pushed) state |= kDfcsPushed;
  // Indeterminate is drawn as checked but greyed, like a disabled box.
  if (!IsWindowEnabled(hwnd) || s.check == BST_INDETERMINATE) state |= kDfcsInactive;
  DrawFrameControl(dc, box, kDfcButton, state);
  internal::SelectWindowFont(hwnd, dc);
  // With a null brush from the parent, an opaque DC would paint a background block behind the
  // text, so the mode is switched to transparent.
  if (dc.bk_mode() == kOpaque && brush->style() == BrushStyle::kNull) dc.SetBkMode(kTransparent);
  Rect label = left_text ? Rect{client.left, client.top, client.right - kBox - 4, client.bottom}
                         : Rect{client.left + kBox + 4, client.top, client.right, client.bottom};
  const std::string text = GetWindowText(hwnd);
  DrawLabel(hwnd, dc, label, kDtLeft | kDtVCenter | kDtSingleLine, text);
  if (s.focused) {
    Rect calc = label;
    // The focus rectangle hugs the measured text with a 1-pixel margin and never passes the
    // label's right edge.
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
  // The frame starts half a text line down, so the caption's middle lies on its top edge.
  Rect frame{client.left, client.top + tm.height / 2, client.right, client.bottom};
  DrawEdge(dc, frame, kEdgeEtched, kBfRect);
  if (text.empty()) return;
  Rect calc{0, 0, client.Width(), tm.height};
  DrawText(dc, text, calc, kDtSingleLine | kDtCalcRect);
  // The caption's backing rectangle starts 8 pixels in and is 4 wider than the text; filling it
  // with the parent's brush breaks the frame line behind the caption, and the text is drawn 2
  // pixels in.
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
  // Carries the address of this function's Dc, which lives only for the WM_DRAWITEM call; the
  // parent must draw before SendMessage returns.
  dis.hDC = reinterpret_cast<uintptr_t>(&dc);
  const Rect c = GetClientRect(hwnd);
  dis.right = c.right;
  dis.bottom = c.bottom;
  SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LParam>(&dis));
}

// One message as the button's handlers see it.
struct ButtonCall {
  // Bundles one message with the button's state and kind, read once per message; s refers to state
  // that ButtonProc's shared_ptr keeps alive during the call.
  Hwnd hwnd;
  ButtonState& s;
  uint32_t type;
  uint32_t msg;
  WParam wp;
  LParam lp;
};

LResult Default(const ButtonCall& c) { return DefWindowProc(c.hwnd, c.msg, c.wp, c.lp); }

LResult Redraw(const ButtonCall& c) {
  InvalidateRect(c.hwnd, nullptr, true);
  return 0;
}

bool Inside(const ButtonCall& c) {
  // Reads the point from lParam, so it is meaningful only for mouse messages.
  return GetClientRect(c.hwnd).Contains({XFromLParam(c.lp), YFromLParam(c.lp)});
}

// The push buttons of the dialog show which one Enter presses now.
void RedrawSiblingButtons(Hwnd hwnd) {
  for (Hwnd h = GetWindow(hwnd, GW_HWNDFIRST); h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
    // Each button repaints, because which one looks default depends on which push button has the
    // focus.
    if (h != hwnd && internal::IsClass(h, kButtonClass)) InvalidateRect(h, nullptr, true);
  }
}

LResult OnPaint(const ButtonCall& c) {
  PaintStruct ps;
  Dc dc = BeginPaint(c.hwnd, &ps);
  if (c.type == BS_OWNERDRAW) {
    PaintOwnerDraw(c.hwnd, dc, c.s);
  } else if (c.type == BS_GROUPBOX) {
    PaintGroup(c.hwnd, dc);
  } else if (IsCheck(c.type)) {
    PaintCheckOrRadio(c.hwnd, dc, c.s, false);
  } else if (IsRadio(c.type)) {
    PaintCheckOrRadio(c.hwnd, dc, c.s, true);
  } else {
    PaintPush(c.hwnd, dc, c.s);
  }
  EndPaint(c.hwnd, ps);
  return 0;
}

LResult OnNcHitTest(const ButtonCall& c) {
  // A group box lets hits pass to the windows beneath it, so the controls inside it get the
  // clicks.
  return c.type == BS_GROUPBOX ? HTTRANSPARENT : Default(c);
}

LResult OnGetDlgCode(const ButtonCall& c) {
  if (c.type == BS_GROUPBOX) return DLGC_STATIC;
  if (IsRadio(c.type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  // Only BS_DEFPUSHBUTTON reports itself as the default; other push types, owner-drawn included,
  // report DLGC_UNDEFPUSHBUTTON, and check boxes only DLGC_BUTTON.
  if (c.type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (IsPush(c.type)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  return DLGC_BUTTON;
}

LResult OnLeftButtonDown(const ButtonCall& c) {
  if (c.type == BS_GROUPBOX) return 0;
  // Takes the focus and captures the mouse, so the release arrives even when it happens outside
  // the button.
  SetFocus(c.hwnd);
  SetCapture(c.hwnd);
  c.s.tracking = true;
  SetPushed(c.hwnd, c.s, true);
  return 0;
}

LResult OnMouseMove(const ButtonCall& c) {
  // While tracking, the pressed look follows whether the pointer is inside.
  if (c.s.tracking) SetPushed(c.hwnd, c.s, Inside(c));
  return 0;
}

LResult OnLeftButtonUp(const ButtonCall& c) {
  if (!c.s.tracking) return 0;
  c.s.tracking = false;
  // Inside is read before the capture is released, and tracking is cleared first, so a
  // capture-change message arriving during the release finds nothing to cancel. A release outside
  // ends the press without a click.
  const bool inside = Inside(c);
  ReleaseCapture();
  SetPushed(c.hwnd, c.s, false);
  if (inside) Click(c.hwnd);
  return 0;
}

LResult OnCaptureChanged(const ButtonCall& c) {
  // Losing the capture to another window cancels the press without a click; an lParam naming this
  // window is ignored.
  if (c.s.tracking && static_cast<Hwnd>(c.lp) != c.hwnd) {
    c.s.tracking = false;
    SetPushed(c.hwnd, c.s, false);
  }
  return 0;
}

LResult OnKeyDown(const ButtonCall& c) {
  // Only Space presses, and not on a group box; other keys go to the default handler. Repeated
  // key-downs keep it pressed without a repaint.
  if (c.wp != static_cast<WParam>(VK_SPACE) || c.type == BS_GROUPBOX) return Default(c);
  c.s.space_down = true;
  SetPushed(c.hwnd, c.s, true);
  return 0;
}

LResult OnKeyUp(const ButtonCall& c) {
  // A key-up with no matching key-down here goes to the default handler and never clicks.
  if (c.wp != static_cast<WParam>(VK_SPACE) || !c.s.space_down) return Default(c);
  c.s.space_down = false;
  SetPushed(c.hwnd, c.s, false);
  Click(c.hwnd);
  return 0;
}

LResult OnSetFocus(const ButtonCall& c) {
  c.s.focused = true;
  InvalidateRect(c.hwnd, nullptr, true);
  if (IsPush(c.type)) RedrawSiblingButtons(c.hwnd);
  return 0;
}

LResult OnKillFocus(const ButtonCall& c) {
  c.s.focused = false;
  // Clears every pending press, so a button losing the focus mid-press ends unpressed and a later
  // release cannot click it.
  c.s.space_down = false;
  if (c.s.tracking) {
    c.s.tracking = false;
    ReleaseCapture();
  }
  c.s.pushed = false;
  InvalidateRect(c.hwnd, nullptr, true);
  if (IsPush(c.type)) RedrawSiblingButtons(c.hwnd);
  return 0;
}

LResult OnSetText(const ButtonCall& c) {
  const LResult r = Default(c);
  InvalidateRect(c.hwnd, nullptr, true);
  return r;
}

LResult OnSetCheck(const ButtonCall& c) {
  int v = static_cast<int>(c.wp);
  // BST_INDETERMINATE becomes checked on types that are not three-state; push buttons and group
  // boxes then ignore the message altogether.
  if (v == BST_INDETERMINATE && c.type != BS_3STATE && c.type != BS_AUTO3STATE) v = BST_CHECKED;
  if (IsPush(c.type) || c.type == BS_GROUPBOX) return 0;
  if (c.s.check != v) {
    c.s.check = v;
    InvalidateRect(c.hwnd, nullptr, true);
  }
  // A checked radio button is the one Tab stops at in its group.
  if (IsRadio(c.type)) {
    auto style = static_cast<uint32_t>(GetWindowLong(c.hwnd, GWL_STYLE));
    if (v == BST_CHECKED) {
      style |= WS_TABSTOP;
    } else {
      style &= ~WS_TABSTOP;
    }
    SetWindowLong(c.hwnd, GWL_STYLE, static_cast<intptr_t>(style));
  }
  return 0;
}

LResult OnGetState(const ButtonCall& c) {
  // The check value combined with flags: a checked, focused, unpressed box returns BST_CHECKED |
  // BST_FOCUS.
  return c.s.check | (c.s.pushed ? BST_PUSHED : 0) | (c.s.focused ? BST_FOCUS : 0);
}

LResult OnSetState(const ButtonCall& c) {
  // Changes only the pressed look; it never clicks and never changes the check.
  SetPushed(c.hwnd, c.s, c.wp != 0);
  return 0;
}

LResult OnSetStyle(const ButtonCall& c) {
  const auto style = static_cast<uint32_t>(GetWindowLong(c.hwnd, GWL_STYLE));
  // Replaces the low 16 bits of the style (kind and BS_ flags) and keeps the high word; the new
  // kind applies from the next message, and a nonzero lParam repaints.
  SetWindowLong(c.hwnd, GWL_STYLE,
                static_cast<intptr_t>((style & ~0xFFFFu) | (static_cast<uint32_t>(c.wp) & 0xFFFF)));
  if (c.lp != 0) InvalidateRect(c.hwnd, nullptr, true);
  return 0;
}

LResult OnClick(const ButtonCall& c) {
  // Nothing happens on a disabled button; an enabled one goes through the same Click as the mouse,
  // without the pressed look.
  if (IsWindowEnabled(c.hwnd)) Click(c.hwnd);
  return 0;
}

LResult OnGetImage(const ButtonCall& c) {
  // Returns the address of a bitmap the button still holds; it stays valid only while that image
  // remains set.
  return c.s.image ? reinterpret_cast<LResult>(c.s.image.get()) : 0;
}

LResult ButtonProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  auto s = ButtonStateOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  const ButtonCall c{hwnd, *s, TypeOf(hwnd), msg, wp, lp};
  switch (msg) {
    case WM_PAINT: return OnPaint(c);
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: return OnNcHitTest(c);
    case WM_GETDLGCODE: return OnGetDlgCode(c);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnLeftButtonDown(c);
    case WM_MOUSEMOVE: return OnMouseMove(c);
    case WM_LBUTTONUP: return OnLeftButtonUp(c);
    case WM_CAPTURECHANGED: return OnCaptureChanged(c);
    case WM_KEYDOWN: return OnKeyDown(c);
    case WM_KEYUP: return OnKeyUp(c);
    case WM_CHAR: return 0;  // Space is handled on the key; other characters do nothing here
    case WM_SETFOCUS: return OnSetFocus(c);
    case WM_KILLFOCUS: return OnKillFocus(c);
    case WM_ENABLE:
    case WM_SETFONT: return Redraw(c);
    case WM_SETTEXT: return OnSetText(c);
    case BM_GETCHECK: return s->check;
    case BM_SETCHECK: return OnSetCheck(c);
    case BM_GETSTATE: return OnGetState(c);
    case BM_SETSTATE: return OnSetState(c);
    case BM_SETSTYLE: return OnSetStyle(c);
    case BM_CLICK: return OnClick(c);
    case BM_GETIMAGE: return OnGetImage(c);
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

}  // namespace

// Replacing the image drops the button's hold on the old one; nullptr makes a push button show its
// caption again.
void SetButtonImage(Hwnd hwnd, BitmapPtr image) {
  auto s = ButtonStateOf(hwnd);
  if (!s) return;
  s->image = std::move(image);
  InvalidateRect(hwnd, nullptr, true);
}

namespace internal {
void RegisterButtonClass() {
  WindowClass wc;
  wc.name = kButtonClass;
  // CS_DBLCLKS makes a quick second press arrive as WM_LBUTTONDBLCLK, which ButtonProc handles as
  // an ordinary press.
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.proc = ButtonProc;
  RegisterClass(wc);
}
}  // namespace internal

}  // namespace xb::gui
