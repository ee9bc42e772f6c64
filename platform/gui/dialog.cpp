/*
 * Implements dialogs on top of ordinary windows: a window of the dialog class carries a
 * DialogState holding its procedure, saved focus, default id and end result. CreateDialogIndirect
 * makes the hidden window and its controls from a template, sends WM_INITDIALOG and only then
 * shows it. DefDlgProc gives each message to the dialog procedure first and falls back to the
 * default handlers. RunModalDialog runs a nested message loop until EndDialog marks the state
 * ended. RouteThroughDialog and IsDialogMessage turn keys into tab, arrow, Enter, Escape and
 * mnemonic navigation before normal dispatch.
 */
#include "platform/gui/dialog.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"
#include "platform/gui/menu_internal.h"
#include "platform/xbase/text.h"

namespace xb::gui {
namespace {

// `ended` and `result` are set by EndDialog and read by the modal loop and DialogEnded. A `def_id`
// of 0 means the default button is looked up among the controls. `modal` decides whether EndDialog
// hides the window or wakes the loop.
struct DialogState : internal::WindowExtra {
  DlgProc proc;
  bool ended = false;
  intptr_t result = 0;
  int def_id = 0;
  Hwnd saved_focus = 0;
  bool modal = false;
};

std::shared_ptr<DialogState> DialogStateOf(Hwnd hwnd) { return internal::ExtraOf<DialogState>(hwnd); }

// Messages whose answer is the dialog procedure's return value rather than DWL_MSGRESULT.
bool ReturnsDirectly(uint32_t msg) {
  // For these messages a nonzero return is itself the answer, for example a brush for the
  // WM_CTLCOLOR range; for all others it only means "handled".
  return msg == WM_INITDIALOG || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) ||
         msg == WM_QUERYENDSESSION;
}

// Every dialog-class window goes through DefDlgProc, including one made without the dialog
// functions, which has no state.
LResult DialogClassProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  return DefDlgProc(hwnd, msg, wp, lp);
}

bool CanTakeFocus(Hwnd h) {
  return IsWindowVisible(h) && IsWindowEnabled(h);
}

std::vector<Hwnd> Controls(Hwnd dlg) {
  std::vector<Hwnd> out;
  // Only direct children, in window order. Controls inside controls are not included.
  for (Hwnd h = GetWindow(dlg, GW_CHILD); h != 0; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
  return out;
}

// Prefers the first tab stop. If there is none, it takes the first visible, enabled control that
// is not static, and returns 0 if nothing qualifies.
Hwnd FirstFocusable(Hwnd dlg) {
  Hwnd h = GetNextDlgTabItem(dlg, 0, false);
  if (h == 0) {
    for (Hwnd c : Controls(dlg)) {
      if (CanTakeFocus(c) && !(SendMessage(c, WM_GETDLGCODE) & DLGC_STATIC)) return c;
    }
  }
  return h;
}

bool IsPushButton(Hwnd h) {
  return (SendMessage(h, WM_GETDLGCODE) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

int DefaultId(Hwnd dlg) {
  const LResult r = SendMessage(dlg, DM_GETDEFID);
  // DM_GETDEFID's answer carries DC_HASDEFID in the high word and the id in the low word. Without
  // it, IDOK is used.
  if (HiWord(static_cast<uintptr_t>(r)) == DC_HASDEFID) return LoWord(static_cast<uintptr_t>(r));
  return IDOK;
}

void Command(Hwnd dlg, int id) {
  // Imitates a click on control `id`. The handle is 0 when no control has that id, but the command
  // is still sent.
  SendMessage(dlg, WM_COMMAND, MakeWParam(static_cast<uint16_t>(id), BN_CLICKED),
              static_cast<LParam>(GetDlgItem(dlg, id)));
}

// The control whose accelerator is `c` (lower case), searching after the focused one.
Hwnd ControlForMnemonic(Hwnd dlg, char c) {
  // The search starts just after the focused control and wraps around, so repeated presses cycle
  // among controls sharing a letter. For example, with four controls and focus on index 2, the
  // order is 3, 0, 1, 2. If focus is not a direct child, it starts at 0.
  const std::vector<Hwnd> all = Controls(dlg);
  if (all.empty()) return 0;
  const Hwnd focus = GetFocus();
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == focus) start = i + 1;
  }
  for (size_t k = 0; k < all.size(); ++k) {
    const Hwnd h = all[(start + k) % all.size()];
    if (!CanTakeFocus(h)) continue;
    // Static text with SS_NOPREFIX shows '&' literally, and edits hold user text, so neither can
    // own a mnemonic.
    if (internal::IsClass(h, kStaticClass) && (internal::StyleOf(h) & SS_NOPREFIX)) continue;
    if (internal::IsClass(h, kEditClass)) continue;
    if (internal::MnemonicOf(GetWindowText(h)) == c) return h;
  }
  return 0;
}

bool HandleMnemonic(Hwnd dlg, char c) {
  const Hwnd h = ControlForMnemonic(dlg, ToLower(c));
  if (h == 0) return false;
  const LResult code = SendMessage(h, WM_GETDLGCODE);
  if (code & DLGC_STATIC) {
    // A label moves the focus to the control after it.
    const Hwnd next = GetNextDlgTabItem(dlg, h, false);
    if (next != 0) SetDialogFocus(dlg, next);
    return true;
  }
  if (code & DLGC_BUTTON) {
    // Push buttons are clicked without taking the focus; check boxes and radio buttons take it
    // first, then are clicked.
    if (!IsPushButton(h)) SetDialogFocus(dlg, h);
    SendMessage(h, BM_CLICK);
    return true;
  }
  SetDialogFocus(dlg, h);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool IsDialog(Hwnd hwnd) { return DialogStateOf(hwnd) != nullptr; }

namespace {

// One message as the dialog's default handlers see it; `st` is null for a dialog-class window
// made without the dialog functions.
struct DialogCall {
  Hwnd dlg;
  DialogState* st;
  uint32_t msg;
  WParam wp;
  LParam lp;
};

// The dialog procedure's answer when it handled the message.
std::optional<LResult> AskDialogProc(Hwnd dlg, DialogState& st, uint32_t msg, WParam wp,
                                     LParam lp) {
  // Cleared first, so a procedure that handles a message without setting DWL_MSGRESULT answers 0,
  // not a stale value.
  SetWindowLong(dlg, DWL_MSGRESULT, 0);
  DlgProc proc = st.proc;  // a copy: the procedure may end and destroy the dialog
  // A zero return means unhandled, and DefDlgProc goes on to its own handling.
  const intptr_t handled = proc(dlg, msg, wp, lp);
  if (handled == 0) return std::nullopt;
  if (ReturnsDirectly(msg)) return handled;
  // The procedure may have destroyed the dialog, and then there is no DWL_MSGRESULT left to read.
  return IsWindow(dlg) ? GetWindowLong(dlg, DWL_MSGRESULT) : 0;
}

LResult OnEraseBackground(const DialogCall& c) {
  // wParam carries a pointer to the Dc; without one nothing is drawn and 0 says the background was
  // not erased.
  if (c.wp == 0) return 0;
  Dc& dc = *reinterpret_cast<Dc*>(c.wp);
  LResult b = SendMessage(c.dlg, WM_CTLCOLORDLG, c.wp, static_cast<LParam>(c.dlg));
  // The dialog procedure's brush wins. DefWindowProc gives the default brush when the procedure
  // answers 0.
  if (b == 0) b = DefWindowProc(c.dlg, WM_CTLCOLORDLG, c.wp, static_cast<LParam>(c.dlg));
  FillRect(dc, GetClientRect(c.dlg), *reinterpret_cast<const Brush*>(b));
  return 1;
}

LResult OnClose(const DialogCall& c) {
  // Close is turned into a Cancel command, so the dialog procedure decides whether the dialog
  // ends.
  Command(c.dlg, IDCANCEL);
  return 0;
}

// The control that gets the focus back: the one that had it, else the first that can take it.
Hwnd FocusToRestore(const DialogCall& c) {
  Hwnd f = c.st->saved_focus;
  // The saved control is used only while it is still a child that can take focus; otherwise it
  // falls back to the first focusable control.
  if (!IsChild(c.dlg, f) || !CanTakeFocus(f)) f = FirstFocusable(c.dlg);
  return f;
}

LResult OnActivate(const DialogCall& c) {
  // On deactivation the focused child is remembered, so the next activation returns focus there. A
  // dialog with no focusable control focuses itself.
  if (LoWord(c.wp) == WA_INACTIVE) {
    const Hwnd f = GetFocus();
    if (IsChild(c.dlg, f)) c.st->saved_focus = f;
    return 0;
  }
  const Hwnd f = FocusToRestore(c);
  SetFocus(f != 0 ? f : c.dlg);
  return 0;
}

LResult OnSetFocus(const DialogCall& c) {
  if (const Hwnd f = FocusToRestore(c); f != 0) SetFocus(f);
  return 0;
}

LResult OnGetDefId(const DialogCall& c) {
  // An id set through DM_SETDEFID wins. Otherwise the first BS_DEFPUSHBUTTON child is used, and 0
  // means no default, which makes DefaultId fall back to IDOK.
  if (c.st != nullptr && c.st->def_id != 0) return MakeLParam(c.st->def_id, DC_HASDEFID);
  for (Hwnd h : Controls(c.dlg)) {
    if (internal::IsClass(h, kButtonClass) && (internal::StyleOf(h) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      return MakeLParam(GetDlgCtrlID(h), DC_HASDEFID);
    }
  }
  return 0;
}

LResult OnSetDefId(const DialogCall& c) {
  // A dialog without state ignores the id but still answers 1.
  if (c.st != nullptr) c.st->def_id = static_cast<int>(c.wp);
  return 1;
}

// lParam != 0: wParam is the control; else the next (wParam 0) or previous tab stop.
LResult OnNextControl(const DialogCall& c) {
  // A nonzero wParam in the tab-order case means the previous stop.
  const Hwnd target = c.lp != 0 ? static_cast<Hwnd>(c.wp)
                                : GetNextDlgTabItem(c.dlg, GetFocus(), c.wp != 0);
  if (target != 0) SetDialogFocus(c.dlg, target);
  return 0;
}

}  // namespace

// The dialog procedure is asked first, and only an unhandled message reaches the default handlers
// below. WM_ACTIVATE and WM_SETFOCUS need the state's saved focus, so without state they go to
// DefWindowProc.
LResult DefDlgProc(Hwnd dlg, uint32_t msg, WParam wp, LParam lp) {
  auto st = DialogStateOf(dlg);
  if (st && st->proc) {
    if (const std::optional<LResult> answer = AskDialogProc(dlg, *st, msg, wp, lp)) {
      return *answer;
    }
    // An unhandled message may still have destroyed the dialog, and the default handlers must not
    // touch it then.
    if (!IsWindow(dlg)) return 0;
  }
  const DialogCall c{dlg, st.get(), msg, wp, lp};
  switch (msg) {
    case WM_ERASEBKGND: return OnEraseBackground(c);
    case WM_CLOSE: return OnClose(c);
    case WM_ACTIVATE:
      if (st) return OnActivate(c);
      break;
    case WM_SETFOCUS:
      if (st) return OnSetFocus(c);
      break;
    // Focus loss and WM_GETDLGCODE are swallowed here rather than passed to DefWindowProc.
    case WM_KILLFOCUS: return 0;
    case DM_GETDEFID: return OnGetDefId(c);
    case DM_SETDEFID: return OnSetDefId(c);
    case WM_NEXTDLGCTL: return OnNextControl(c);
    case WM_GETDLGCODE: return 0;
    default: break;
  }
  return DefWindowProc(dlg, msg, wp, lp);
}

namespace internal {
void RegisterDialogClass() {
  WindowClass wc;
  wc.name = kDialogClass;
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.proc = DialogClassProc;
  RegisterClass(wc);
}
}  // namespace internal

namespace {

Hwnd MakeDialogWindow(std::string_view title, uint32_t style, uint32_t ex_style, Rect rect,
                      Hwnd owner, DlgProc proc, FontPtr font) {
  internal::EnsureBuiltinClasses();
  if (style & DS_MODALFRAME) ex_style |= WS_EX_DLGMODALFRAME;
  auto state = std::make_shared<DialogState>();
  state->proc = std::move(proc);
  // The dialog procedure sees its messages from WM_INITDIALOG on, as on Windows.
  const Hwnd h = CreateWindowEx(ex_style, kDialogClass, title, style & ~WS_VISIBLE, rect.left,
                                rect.top, rect.Width(), rect.Height(), owner, 0);
  if (h == 0) return 0;
  // A state already attached during creation is kept; otherwise the new one carrying the procedure
  // is attached here.
  if (!DialogStateOf(h)) internal::SetExtra(h, state);
  if (font) SetWindowFont(h, font, false);
  return h;
}

// Sends WM_INITDIALOG and remembers where the focus goes.
void InitDialog(Hwnd dlg, LParam init_param) {
  const Hwnd first = FirstFocusable(dlg);
  // WM_INITDIALOG's wParam is the control that would get the focus.
  const LResult r = SendMessage(dlg, WM_INITDIALOG, first, init_param);
  auto st = DialogStateOf(dlg);
  if (!st || !IsWindow(dlg)) return;
  // A nonzero answer means the procedure leaves focus to the dialog: the first focusable control
  // is found again, since the procedure may have changed the controls, and an edit there gets all
  // its text selected. A zero answer means the procedure placed focus itself, and it is kept if it
  // is inside the dialog. Focus is only recorded here; activation applies it.
  if (r != 0) {
    st->saved_focus = FirstFocusable(dlg);
    if (st->saved_focus != 0 && internal::IsClass(st->saved_focus, kEditClass)) {
      SendMessage(st->saved_focus, EM_SETSEL, 0, -1);
    }
  } else if (IsChild(dlg, GetFocus())) {
    st->saved_focus = GetFocus();
  }
}

Rect Centred(Rect r) {
  // For example, a 1024-pixel-wide screen and a 300-pixel-wide window give x = 362.
  const int x = (GetSystemMetrics(SM_CXSCREEN) - r.Width()) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - r.Height()) / 2;
  return Rect{x, y, x + r.Width(), y + r.Height()};
}

}  // namespace

Hwnd CreateDialogIndirect(const DialogTemplate& tpl, Hwnd owner, DlgProc proc,
                          LParam init_param) {
  internal::EnsureBuiltinClasses();
  FontPtr font;
  if (!tpl.font_face.empty()) {
    font = CreateFont(tpl.font_face, tpl.FontHeight(), tpl.font_weight, tpl.font_italic);
  } else {
    font = GetStockFont(kSystemFont);
  }
  // The template's rectangle is the client area in pixels. AdjustWindowRectEx grows it to the full
  // window for the chosen style.
  const Rect client_px = tpl.ToPixels(tpl.rect);
  uint32_t ex_style = tpl.ex_style;
  if (tpl.style & DS_MODALFRAME) ex_style |= WS_EX_DLGMODALFRAME;
  // A child dialog (a page inside another window) lives in its owner's client area.
  const bool child = (tpl.style & WS_CHILD) != 0 && IsWindow(owner);
  const uint32_t style = child ? tpl.style : tpl.style & ~WS_CHILD;
  Rect window = AdjustWindowRectEx(Rect{0, 0, client_px.Width(), client_px.Height()}, style,
                                   ex_style);
  Point at{client_px.left, client_px.top};
  // A top-level dialog's position is relative to its owner's client area unless DS_ABSALIGN makes
  // it screen coordinates.
  if (owner != 0 && !child && !(tpl.style & DS_ABSALIGN)) at = ClientToScreen(owner, at);
  Rect placed{at.x, at.y, at.x + window.Width(), at.y + window.Height()};
  if ((tpl.style & DS_CENTER) && !child) placed = Centred(placed);
  const Hwnd dlg = MakeDialogWindow(tpl.caption, style, ex_style, placed, owner, std::move(proc),
                                    font);
  if (dlg == 0) return 0;
  // Controls are created in template order, which gives their window order and so the tab order.
  // If any one fails, the whole dialog is destroyed and 0 returned.
  for (const DialogItem& item : tpl.items) {
    const Rect r = tpl.ToPixels(item.rect);
    uint32_t item_style = item.style | WS_CHILD;
    uint32_t item_ex = item.ex_style;
    ApplyDialogControlEdge(item.class_name, &item_style, &item_ex);
    const Hwnd c = CreateWindowEx(item_ex, item.class_name, item.caption, item_style, r.left,
                                  r.top, r.Width(), r.Height(), dlg, item.id);
    if (c == 0) {
      DestroyWindow(dlg);
      return 0;
    }
    SetWindowFont(c, font, false);
  }
  InitDialog(dlg, init_param);
  // The procedure may have destroyed the dialog during WM_INITDIALOG.
  if (!IsWindow(dlg)) return 0;
  if (tpl.style & WS_VISIBLE) ShowWindow(dlg, SW_SHOW);
  return dlg;
}

Hwnd CreateDialogParam(const ResourceName& name, Hwnd owner, DlgProc proc, LParam init_param) {
  const DialogTemplate* tpl = FindDialogTemplate(name);
  if (tpl == nullptr) return 0;
  return CreateDialogIndirect(*tpl, owner, std::move(proc), init_param);
}

Hwnd CreateDialogInMemory(std::string_view title, uint32_t style, Rect window_rect, FontPtr font,
                          Hwnd owner, DlgProc proc, LParam init_param) {
  const Hwnd dlg = MakeDialogWindow(title, style & ~WS_CHILD, 0, window_rect, owner,
                                    std::move(proc), std::move(font));
  if (dlg == 0) return 0;
  InitDialog(dlg, init_param);
  return IsWindow(dlg) ? dlg : 0;
}

// Disables the owner, shows the dialog unless it already ended, and pumps messages, letting menus
// and dialog keys claim them first, until EndDialog or destruction. It then hides the dialog,
// re-enables and reactivates the owner, and returns the result, or -1 for a window that is not a
// dialog.
intptr_t RunModalDialog(Hwnd dlg) {
  auto st = DialogStateOf(dlg);
  if (!st) return -1;
  st->modal = true;
  const Hwnd owner = GetParent(dlg);
  const bool owner_was_enabled = owner != 0 && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, false);
  if (!st->ended && !IsWindowVisible(dlg)) ShowWindow(dlg, SW_SHOW);
  internal::PushLoop(dlg);
  bool quit = false;
  Msg msg;
  while (!st->ended && IsWindow(dlg)) {
    // A false return is taken as WM_QUIT, whose exit code is posted again.
    if (!internal::GetMessageUntil(&msg, 0, [&st, dlg] { return st->ended || !IsWindow(dlg); })) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the loops around this one end too
      quit = true;
      break;
    }
    if (!internal::RouteThroughMenu(msg) && !internal::RouteThroughDialog(msg)) {
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
  }
  internal::PopLoop();
  // An ended dialog returns its EndDialog result, and a quit without an end gives IDCANCEL. A
  // dialog destroyed without ending returns the stored result, 0 unless set.
  const intptr_t result = st->ended ? st->result : (quit ? IDCANCEL : st->result);
  if (IsWindow(dlg)) ShowWindow(dlg, SW_HIDE);
  // The owner is re-enabled before SetActiveWindow, since a disabled window cannot be activated.
  if (owner_was_enabled && IsWindow(owner)) EnableWindow(owner, true);
  if (owner != 0 && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
  return result;
}

intptr_t DialogBoxIndirect(const DialogTemplate& tpl, Hwnd owner, DlgProc proc,
                           LParam init_param) {
  // The template is copied with WS_VISIBLE cleared, so RunModalDialog shows the dialog only once
  // it runs. The dialog is destroyed afterwards, and a failed creation gives -1.
  DialogTemplate hidden = tpl;
  hidden.style &= ~WS_VISIBLE;
  const Hwnd dlg = CreateDialogIndirect(hidden, owner, std::move(proc), init_param);
  if (dlg == 0) return -1;
  const intptr_t r = RunModalDialog(dlg);
  DestroyWindow(dlg);
  return r;
}

intptr_t DialogBoxParam(const ResourceName& name, Hwnd owner, DlgProc proc, LParam init_param) {
  const DialogTemplate* tpl = FindDialogTemplate(name);
  if (tpl == nullptr) return -1;
  return DialogBoxIndirect(*tpl, owner, std::move(proc), init_param);
}

bool EndDialog(Hwnd dlg, intptr_t result) {
  // A window without dialog state gives false. A modeless dialog is only hidden, never destroyed.
  // A modal one is woken with WM_NULL so its loop rechecks `ended`.
  auto st = DialogStateOf(dlg);
  if (!st) return false;
  st->ended = true;
  st->result = result;
  if (!st->modal) {
    ShowWindow(dlg, SW_HIDE);
  } else {
    PostMessage(dlg, WM_NULL);  // wakes a loop that is waiting
  }
  return true;
}

bool DialogEnded(Hwnd dlg, intptr_t* result) {
  auto st = DialogStateOf(dlg);
  if (!st || !st->ended) return false;
  if (result != nullptr) *result = st->result;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Keyboard handling.

void SetDialogFocus(Hwnd dlg, Hwnd ctl) {
  if (ctl == 0) return;
  SetFocus(ctl);
  // Controls reporting DLGC_HASSETSEL get all their text selected. The control is recorded as the
  // saved focus so reactivation returns there.
  if (SendMessage(ctl, WM_GETDLGCODE) & DLGC_HASSETSEL) SendMessage(ctl, EM_SETSEL, 0, -1);
  if (auto st = DialogStateOf(dlg)) st->saved_focus = ctl;
}

Hwnd GetNextDlgTabItem(Hwnd dlg, Hwnd ctl, bool previous) {
  // For previous, the list is reversed and searched forward. With `ctl` 0 or not found, the search
  // starts at the first control in that direction. It wraps, so `ctl` itself comes last and is
  // returned only when no other tab stop can take focus. For example, with A, B, C and `ctl` B,
  // the order is C, A, B.
  std::vector<Hwnd> all = Controls(dlg);
  if (all.empty()) return 0;
  if (previous) std::reverse(all.begin(), all.end());
  size_t start = 0;
  // `ctl` may be a grandchild (a control inside a control); step from its dialog-level ancestor.
  Hwnd level = ctl;
  while (level != 0 && GetParent(level) != dlg && IsChild(dlg, level)) level = GetParent(level);
  const auto it = std::find(all.begin(), all.end(), level);
  if (it != all.end()) start = static_cast<size_t>(it - all.begin()) + 1;
  for (size_t k = 0; k < all.size(); ++k) {
    const Hwnd h = all[(start + k) % all.size()];
    if (h == level && k + 1 < all.size()) continue;
    if ((internal::StyleOf(h) & WS_TABSTOP) && CanTakeFocus(h)) return h;
  }
  return 0;
}

Hwnd GetNextDlgGroupItem(Hwnd dlg, Hwnd ctl, bool previous) {
  // The group runs from the nearest WS_GROUP control at or before `ctl` up to, not including, the
  // next WS_GROUP control. For example, A(group) B C D(group) with `ctl` C gives A, B, C. A
  // control that is not a direct child gives 0.
  const std::vector<Hwnd> all = Controls(dlg);
  const auto self = std::find(all.begin(), all.end(), ctl);
  if (self == all.end()) return 0;
  auto first = self;
  while (first != all.begin() && !(internal::StyleOf(*first) & WS_GROUP)) --first;
  auto last = self + 1;
  while (last != all.end() && !(internal::StyleOf(*last) & WS_GROUP)) ++last;
  std::vector<Hwnd> group(first, last);
  if (previous) std::reverse(group.begin(), group.end());
  const size_t at = static_cast<size_t>(std::find(group.begin(), group.end(), ctl) - group.begin());
  // Starting at 1 wraps round to `ctl` itself last. If no control can take focus, `ctl` is
  // returned.
  for (size_t k = 1; k <= group.size(); ++k) {
    const Hwnd h = group[(at + k) % group.size()];
    if (CanTakeFocus(h)) return h;
  }
  return ctl;
}

namespace {

// Tab and Shift+Tab: the next or previous tab stop.
bool TabKey(Hwnd dlg) {
  // GetKeyState is negative while Shift is down, which reverses the direction.
  const Hwnd next = GetNextDlgTabItem(dlg, GetFocus(), GetKeyState(VK_SHIFT) < 0);
  if (next != 0) SetDialogFocus(dlg, next);
  return true;
}

// Arrows: the next or previous control of the group; an automatic radio button is checked as
// it gets the focus.
bool ArrowKey(Hwnd dlg, WParam vk) {
  const bool prev = vk == static_cast<WParam>(VK_LEFT) || vk == static_cast<WParam>(VK_UP);
  const Hwnd next = GetNextDlgGroupItem(dlg, GetFocus(), prev);
  // A group with nothing else to move to still consumes the key.
  if (next == 0 || next == GetFocus()) return true;
  SetDialogFocus(dlg, next);
  const uint32_t type = internal::StyleOf(next) & BS_TYPEMASK;
  if (internal::IsClass(next, kButtonClass) && type == BS_AUTORADIOBUTTON) {
    SendMessage(next, BM_CLICK);
  }
  return true;
}

// Enter: the focused push button, else the default one, else IDOK; a disabled one beeps. The
// focused button is named by its own handle: buttons made without an id share id 0, and the
// first of them is not the one the user is on.
bool EnterKey(Hwnd dlg) {
  const Hwnd focus = GetFocus();
  if (focus != 0 && IsChild(dlg, focus) && IsPushButton(focus)) {
    // The WM_COMMAND names the focused button by its handle as well as its id.
    SendMessage(dlg, WM_COMMAND, MakeWParam(static_cast<uint16_t>(GetDlgCtrlID(focus)), BN_CLICKED),
                static_cast<LParam>(focus));
    return true;
  }
  const int id = DefaultId(dlg);
  const Hwnd button = GetDlgItem(dlg, id);
  // A missing default button still gets its command sent; only an existing disabled one is refused
  // with a beep.
  if (button != 0 && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return true;
  }
  Command(dlg, id);
  return true;
}

bool EscapeKey(Hwnd dlg) {
  Command(dlg, IDCANCEL);
  return true;
}

// The dialog's own use of a key, unless the focused control asked for it (WM_GETDLGCODE);
// false when the key goes to the control.
bool NavigationKey(Hwnd dlg, WParam vk, LResult code) {
  const bool wants_all = (code & DLGC_WANTALLKEYS) != 0;
  switch (static_cast<int>(vk)) {
    case VK_TAB: return !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) && TabKey(dlg);
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: return !(code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) && ArrowKey(dlg, vk);
    case VK_RETURN: return !wants_all && EnterKey(dlg);
    case VK_ESCAPE: return !wants_all && EscapeKey(dlg);
    default: return false;
  }
}

bool DialogKeyDown(Hwnd dlg, const Msg& msg) {
  Msg copy = msg;
  // The control gets a copy of the message through lParam, so it can judge the key before
  // answering.
  const LResult code =
      SendMessage(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LParam>(&copy));
  if (NavigationKey(dlg, msg.wParam, code)) return true;
  // Keys the dialog does not take are translated, which makes WM_CHAR, and sent to the control.
  TranslateMessage(msg);
  DispatchMessage(msg);
  return true;
}

bool DialogChar(Hwnd dlg, const Msg& msg) {
  const LResult code = SendMessage(msg.hwnd, WM_GETDLGCODE, msg.wParam, 0);
  const auto c = static_cast<unsigned char>(msg.wParam);
  const bool wants_all = (code & DLGC_WANTALLKEYS) != 0;
  // Tab, Enter and Esc were handled as keys.
  if (!wants_all && (c == '\t' || c == '\r' || c == 27)) return true;
  // A printable character that the control does not want is tried as a mnemonic and is consumed
  // even when no control matches.
  if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) && c > ' ') {
    HandleMnemonic(dlg, static_cast<char>(c));
    return true;
  }
  DispatchMessage(msg);
  return true;
}

bool DialogSysChar(Hwnd dlg, const Msg& msg) {
  // Alt+letter without a matching control is dispatched normally.
  if (!HandleMnemonic(dlg, static_cast<char>(msg.wParam))) DispatchMessage(msg);
  return true;
}

}  // namespace

bool IsDialogMessage(Hwnd dlg, const Msg& msg) {
  // Only dialogs, and only messages for the dialog or one of its descendants, are taken. Every
  // taken message returns true, because non-key messages are dispatched here too.
  if (!IsDialog(dlg)) return false;
  if (msg.hwnd != dlg && !IsChild(dlg, msg.hwnd)) return false;
  switch (msg.message) {
    case WM_KEYDOWN: return DialogKeyDown(dlg, msg);
    case WM_CHAR: return DialogChar(dlg, msg);
    case WM_SYSCHAR: return DialogSysChar(dlg, msg);
    default:
      TranslateMessage(msg);  // Alt+letter becomes WM_SYSCHAR
      DispatchMessage(msg);
      return true;
  }
}

namespace internal {

bool RouteThroughDialog(const Msg& msg) {
  // Only keyboard messages, from WM_KEYDOWN through WM_SYSCHAR, are routed.
  if (msg.message < WM_KEYDOWN || msg.message > WM_SYSCHAR || msg.hwnd == 0) return false;
  // The outermost dialog that holds the window handles its keys.
  Hwnd dlg = 0;
  // Climbs parents only while the window is a child, so it stops at the top-level window. The last
  // dialog seen is the outermost, so a dialog page inside a dialog defers to the outer one.
  for (Hwnd h = msg.hwnd; h != 0; h = (GetWindowLong(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : 0) {
    if (IsDialog(h)) dlg = h;
  }
  if (dlg == 0) return false;
  return IsDialogMessage(dlg, msg);
}

}  // namespace internal

// ---------------------------------------------------------------------------------------------
// Controls by id.

Hwnd GetDlgItem(Hwnd dlg, int id) {
  // Searches direct children only and returns the first match, which matters for controls sharing
  // id 0.
  for (Hwnd h = GetWindow(dlg, GW_CHILD); h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(h) == id) return h;
  }
  return 0;
}

bool SetDlgItemText(Hwnd dlg, int id, std::string_view text) {
  const Hwnd h = GetDlgItem(dlg, id);
  return h != 0 && SetWindowText(h, text);
}

std::string GetDlgItemText(Hwnd dlg, int id) { return GetWindowText(GetDlgItem(dlg, id)); }

bool SetDlgItemInt(Hwnd dlg, int id, int value) {
  return SetDlgItemText(dlg, id, std::to_string(value));
}

int GetDlgItemInt(Hwnd dlg, int id, bool* ok) {
  const std::string text = GetDlgItemText(dlg, id);
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The whole text must be digits after any leading spaces and sign that strtol accepts. For
  // example, "12" gives 12, while "" or "12a" gives 0 and `ok` false.
  const bool good = !text.empty() && end != nullptr && *end == '\0';
  if (ok != nullptr) *ok = good;
  return good ? static_cast<int>(v) : 0;
}

LResult SendDlgItemMessage(Hwnd dlg, int id, uint32_t msg, WParam w, LParam l) {
  const Hwnd h = GetDlgItem(dlg, id);
  return h == 0 ? 0 : SendMessage(h, msg, w, l);
}

bool CheckDlgButton(Hwnd dlg, int id, int check) {
  const Hwnd h = GetDlgItem(dlg, id);
  // A missing control gives false; otherwise BM_SETCHECK is sent and true returned whatever the
  // control does with it.
  if (h == 0) return false;
  SendMessage(h, BM_SETCHECK, static_cast<WParam>(check));
  return true;
}

int IsDlgButtonChecked(Hwnd dlg, int id) {
  return static_cast<int>(SendDlgItemMessage(dlg, id, BM_GETCHECK));
}

bool CheckRadioButton(Hwnd dlg, int first, int last, int check) {
  bool found = false;
  // Every existing control in first..last is set, checked only for `check`. The result says
  // whether `check` was one of the existing ids.
  for (int id = first; id <= last; ++id) {
    const Hwnd h = GetDlgItem(dlg, id);
    if (h == 0) continue;
    found = found || id == check;
    SendMessage(h, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED);
  }
  return found;
}

void ApplyDialogControlEdge(std::string_view class_name, uint32_t* style, uint32_t* ex_style) {
  // Edit, list box and tree view controls with WS_BORDER get a client edge instead. The class name
  // is compared in upper case, so any spelling matches.
  if (!(*style & WS_BORDER)) return;
  const std::string cls = ToUpper(class_name);
  if (cls == "EDIT" || cls == "LISTBOX" || cls == "SYSTREEVIEW32") {
    *style &= ~WS_BORDER;
    *ex_style |= WS_EX_CLIENTEDGE;
  }
}

}  // namespace xb::gui
