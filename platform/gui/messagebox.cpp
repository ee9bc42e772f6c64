/*
 * Builds a message box from a MessageBox type, offers it to the context's hook and then to the
 * display, and shows it as a modal dialog made in memory only when neither answers.
 * MessageBoxRequestFor turns the type bits into captions, answers, a way-out answer and a default
 * button. ShowMessageBox creates the dialog, whose procedure, BoxProc, lays it out on
 * WM_INITDIALOG through LayOutBox and ends it through AnswerCommand. Button i gets control id
 * kFirstButtonId + i, which is how a WM_COMMAND maps back to results[i]. The hook lives in a
 * per-context slot, so each context has its own.
 */
#include "platform/gui/messagebox.h"

#include <algorithm>

#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"
#include "platform/gui/dialog.h"
#include "platform/xbase/context.h"
#include "platform/xbase/text.h"

namespace xb::gui {
namespace {

using namespace xb::literals;

// One hook per context: Hook() returns a reference to the slot's value, so assigning through it
// replaces the hook for the current context only.
constinit ContextSlot<MessageBoxHook> kHookSlot("message box hook");
MessageBoxHook& Hook() { return CurrentContext().Get(kHookSlot); }

// Buttons get ids 100, 101 and so on, in order. The icon and label use 0xFFFF, outside that range,
// so their notifications never match a button.
constexpr int kFirstButtonId = 100;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kGap = 6;
constexpr int kMargin = 12;

// Only the icon bits count: MB_YESNO | MB_ICONQUESTION (0x24) masks to 0x20 and gives
// IDI_QUESTION. Any other value under the mask gives 0, meaning no icon.
int IconFor(uint32_t type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return 0;
  }
}

// Sizes and centres the box for its text and buttons and makes its icon, label and buttons.
void LayOutBox(const MessageBoxRequest& box, Hwnd dlg) {
  const FontPtr font = FontForWindow(dlg);
  // The icon takes a 32-pixel square at the margin and pushes the text right by 32 plus a margin.
  const int icon_size = box.icon != 0 ? 32 : 0;
  const int text_left = kMargin + (icon_size != 0 ? icon_size + kMargin : 0);
  // Text size: word-wrapped at 400 pixels, as measured by the drawing layer.
  Dc dc = GetDC(dlg);
  dc.SelectObject(font);
  Rect text_rect{0, 0, 400, 0};
  DrawText(dc, box.text, text_rect, kDtWordBreak | kDtCalcRect | kDtNoPrefix | kDtExpandTabs);
  // The width is at least 1 and the height at least one line of the font, so an empty text still
  // gets a one-line label.
  const int text_w = std::max(text_rect.Width(), 1);
  const int text_h = std::max(text_rect.Height(), font->metrics().height);
  const int n = static_cast<int>(box.buttons.size());
  const int buttons_w = n * kButtonWidth + (n - 1) * kGap;
  const int body_h = std::max(icon_size, text_h);
  // Example: no icon, text measured 200x16, two buttons. Then buttons_w = 2*75 + 6 = 156, client_w
  // = max(12+200+12, 156+24) = 224 and client_h = 12+16+12+23+12 = 75. The buttons start at
  // (224-156)/2 = 34.
  const int client_w = std::max(text_left + text_w + kMargin, buttons_w + 2 * kMargin);
  const int client_h = kMargin + body_h + kMargin + kButtonHeight + kMargin;
  // The client size is grown to a window size by the dialog's own style and extended style, and
  // that window is then centred on the screen; the false tells MoveWindow not to repaint.
  const Rect window = AdjustWindowRectEx(
      Rect{0, 0, client_w, client_h}, static_cast<uint32_t>(GetWindowLong(dlg, GWL_STYLE)),
      static_cast<uint32_t>(GetWindowLong(dlg, GWL_EXSTYLE)));
  const int x = (GetSystemMetrics(SM_CXSCREEN) - window.Width()) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - window.Height()) / 2;
  MoveWindow(dlg, x, y, window.Width(), window.Height(), false);
  if (box.icon != 0) {
    const Hwnd icon = CreateWindow(kStaticClass, "", WS_CHILD | WS_VISIBLE | SS_ICON, kMargin,
                                   kMargin, 32, 32, dlg, 0xFFFF);
    SetStaticIcon(icon, box.icon);
  }
  // A text shorter than the icon is centred against it vertically.
  const int text_top = kMargin + (body_h - text_h) / 2;
  const Hwnd label = CreateWindow(kStaticClass, box.text,
                                  WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, text_left,
                                  text_top, text_w, text_h, dlg, 0xFFFF);
  SetWindowFont(label, font, false);
  const int left = (client_w - buttons_w) / 2;
  const int top = client_h - kMargin - kButtonHeight;
  // Only the first button carries WS_GROUP, so all the buttons form one group for dialog
  // navigation; the default one gets BS_DEFPUSHBUTTON.
  for (int i = 0; i < n; ++i) {
    const bool is_default = i == box.default_button;
    const Hwnd b = CreateWindow(
        kButtonClass, box.buttons[static_cast<size_t>(i)],
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0u) |
            (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
        left + i * (kButtonWidth + kGap), top, kButtonWidth, kButtonHeight, dlg,
        kFirstButtonId + i);
    SetWindowFont(b, font, false);
  }
  // DM_SETDEFID makes Enter press the default button; SetDialogFocus also puts the keyboard focus
  // on that button.
  SendMessage(dlg, DM_SETDEFID, static_cast<WParam>(kFirstButtonId + box.default_button));
  SetDialogFocus(dlg, GetDlgItem(dlg, kFirstButtonId + box.default_button));
}

// A button ends the box with its answer; IDCANCEL (Esc, the close box) with the cancel answer
// when the box has one.
void AnswerCommand(const MessageBoxRequest& box, Hwnd dlg, int id) {
  // A button id maps back to its index: id 101 is results[1], which is IDNO in a Yes/No box.
  const int index = id - kFirstButtonId;
  if (index >= 0 && index < static_cast<int>(box.results.size())) {
    EndDialog(dlg, box.results[static_cast<size_t>(index)]);
  } else if (id == IDCANCEL && box.cancel_result != 0) {
    EndDialog(dlg, box.cancel_result);
  }
}

// The dialog of a box: laid out on WM_INITDIALOG, ended by its buttons.
intptr_t BoxProc(const MessageBoxRequest& box, Hwnd dlg, uint32_t msg, WParam wp, LParam) {
  switch (msg) {
    case WM_INITDIALOG:
      LayOutBox(box, dlg);
      return 0;  // the focus is set
    case WM_COMMAND:
      // The low word of wParam is the control id. Returning 1 marks every command as handled,
      // including the ignored ones.
      AnswerCommand(box, dlg, LoWord(wp));
      return 1;
    default:
      return 0;
  }
}

}  // namespace

MessageBoxRequest MessageBoxRequestFor(std::string_view text, std::string_view caption,
                                       uint32_t type) {
  MessageBoxRequest box;
  box.kind = "MessageBox";
  box.title = std::string(caption);
  box.text = std::string(text);
  box.icon = IconFor(type);
  // Any low-nibble value outside 1..5, MB_OK included, gives the single Aceptar button, whose way
  // out is IDOK.
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      box.buttons = {"Aceptar", "Cancelar"};
      box.results = {IDOK, IDCANCEL};
      box.cancel_result = IDCANCEL;
      break;
    case MB_ABORTRETRYIGNORE:
      box.buttons = {"&Anular", "&Reintentar", "&Omitir"};
      box.results = {IDABORT, IDRETRY, IDIGNORE};
      box.cancel_result = 0;
      break;
    case MB_YESNOCANCEL:
      box.buttons = {std::string("&Sí"_w), "&No", "Cancelar"};
      box.results = {IDYES, IDNO, IDCANCEL};
      box.cancel_result = IDCANCEL;
      break;
    case MB_YESNO:
      box.buttons = {std::string("&Sí"_w), "&No"};
      box.results = {IDYES, IDNO};
      box.cancel_result = 0;
      break;
    case MB_RETRYCANCEL:
      box.buttons = {"&Reintentar", "Cancelar"};
      box.results = {IDRETRY, IDCANCEL};
      box.cancel_result = IDCANCEL;
      break;
    default:
      box.buttons = {"Aceptar"};
      box.results = {IDOK};
      box.cancel_result = IDOK;
      break;
  }
  // The default button is the index held in bits 8-11: MB_DEFBUTTON2 gives 1. A number past the
  // last button is clamped to it, so MB_DEFBUTTON3 on MB_YESNO gives 1.
  const int def = static_cast<int>((type & MB_DEFMASK) >> 8);
  box.default_button = std::clamp(def, 0, static_cast<int>(box.buttons.size()) - 1);
  return box;
}

std::optional<int> OfferMessageBox(const MessageBoxRequest& box) {
  if (Hook()) {
    // The hook is copied before the call, so a hook that calls SetMessageBoxHook while running
    // does not destroy the function being executed. An empty answer falls through to the display.
    MessageBoxHook hook = Hook();
    if (std::optional<int> answer = hook(box)) return answer;
  }
  // The display's answer, or nothing; the caller then shows a dialog.
  return CurrentDisplay().AnswerMessageBox(box);
}

int ShowMessageBox(Hwnd owner, const MessageBoxRequest& box) {
  if (std::optional<int> answer = OfferMessageBox(box)) return *answer;
  // A request without buttons is answered with its way-out answer instead of a dialog, so
  // LayOutBox is never reached with zero buttons from here.
  if (box.buttons.empty()) return box.cancel_result;
  const uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  // The dialog procedure holds its own copy of the request and does not depend on the caller's
  // reference.
  const MessageBoxRequest copy = box;
  // The 200x100 rectangle is only a starting size; LayOutBox resizes and centres the box on
  // WM_INITDIALOG.
  const Hwnd dlg = CreateDialogInMemory(
      box.title, style, Rect{0, 0, 200, 100}, GetStockFont(kDefaultGuiFont), owner,
      [copy](Hwnd h, uint32_t m, WParam w, LParam l) { return BoxProc(copy, h, m, w, l); });
  // When the dialog cannot be made, the box counts as closed with its way-out answer.
  if (dlg == 0) return box.cancel_result;
  // RunModalDialog gives back the value passed to EndDialog; the dialog is destroyed only after
  // the modal loop has returned.
  const intptr_t r = RunModalDialog(dlg);
  DestroyWindow(dlg);
  return static_cast<int>(r);
}

int MessageBox(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  // The beep gets only the icon bits of the type, and it sounds before any hook or display sees
  // the box.
  MessageBeep(type & MB_ICONMASK);
  return ShowMessageBox(owner, MessageBoxRequestFor(text, caption, type));
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  // The previous hook is handed back so a test can restore it; installing an empty hook turns the
  // seam off.
  MessageBoxHook old = std::move(Hook());
  Hook() = std::move(hook);
  return old;
}

}  // namespace xb::gui
