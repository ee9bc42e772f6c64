/*
 * Implements TGet, a one-line edit field whose text lives in a GetBuffer (oGet) built from a
 * set/get block and a picture, and TMultiGet, a multi-line edit bound straight to a set/get block.
 * TGet takes the keys, typed characters, clipboard messages and spinner scrolls itself and edits
 * the buffer; ShowBuffer then writes the buffer back to the window (the raw buffer while focused,
 * the display text otherwise). Losing the focus assigns a changed buffer to the variable, and a
 * buffer that cannot be assigned keeps the focus by posting kKitRefocus. TMultiGet lets the edit
 * control do the editing and writes the window text to its variable only in LostFocus, when the
 * control reports a modification. New registers either control with its owner, ReDefine binds it
 * to a dialog template through DefControl, and the class tables and RegisterGetFunctions expose
 * both to the runtime.
 */
#include "ui/kit/get.h"

#include <algorithm>
#include <utility>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/ops.h"
#include "ui/kit/clipboard.h"

namespace xb::ui {
namespace {

// Ctrl with a letter arrives in WM_CHAR as the letter's place in the alphabet: A 1, C 3, V 22, X
// 24.
constexpr int kCtrlV = 22, kCtrlX = 24, kCtrlC = 3, kCtrlA = 1;

// GetKeyState sets the high bit of its result while the key is down, so a down key reads negative.
bool CtrlDown() { return gui::GetKeyState(gui::VK_CONTROL) < 0; }
bool ShiftDown() { return gui::GetKeyState(gui::VK_SHIFT) < 0; }

// The width of `chars` characters of the control's font ("B" wide), plus the frame.
int WidthFor(const std::shared_ptr<kit::TFont>& font, int chars) {
  // Without a font each character counts 8 pixels. For example, a "B" 7 pixels wide and 10
  // characters give 7 * 10 + 8 = 78. An empty buffer still counts one character.
  const int per = font != nullptr ? std::max(1, font->TextWidth("B")) : 8;
  return per * std::max(1, chars) + 8;
}

// The font's text height plus 8 for the frame; 14 + 8 = 22 without a font.
int LineHeight(const std::shared_ptr<kit::TFont>& font) {
  return (font != nullptr ? font->TextHeight() : 14) + 8;
}

// Moves the focus from `hwnd` to the next (or previous) control of its dialog.
void FocusNeighbour(gui::Hwnd hwnd, bool previous) {
  // The parent is taken as the dialog. The neighbour is skipped when it is 0, or when it is the
  // field itself because the field is the only tab stop.
  const gui::Hwnd dlg = gui::GetParent(hwnd);
  const gui::Hwnd next = gui::GetNextDlgTabItem(dlg, hwnd, previous);
  if (next != 0 && next != hwnd) gui::SetFocus(next);
}

}  // namespace

// A new buffer replaces any earlier one, so a second New or ReDefine starts from the variable
// again. A picture that is not text becomes "".
void TGet::Setup(const Value& set_get, const Value& picture) {
  cPicture = TextArg(picture);
  oGet = std::make_shared<GetBuffer>(set_get, cPicture);
}

// Argument slots: 0 row, 1 column, 2 set/get, 3 owner, 4 width, 5 height, 6 picture, 7 valid, 8-9
// colours, 10 font, 11 design, 12 cursor, 13 pixel, 14 message, 15 update, 16 when, 17 centre, 18
// right, 19 change, 20 read-only, 21 password, 22 no border, 23 help id, 24 spinner, 25-28
// up/down/min/max blocks.
void TGet::New(Args args) {
  oWnd = OwnerArg(args[3]);
  Setup(args[2], args[6]);
  bValid = args[7];
  oFont = FontArg(args[10]);
  // The owner's font is taken here so that the default width and height below measure the font the
  // field will show.
  if (oFont == nullptr && oWnd != nullptr) oFont = oWnd->OwnerFont();
  lDesign = args[11].AsLogical(false);
  if (args[12].IsObject()) oCursor = std::dynamic_pointer_cast<kit::TCursor>(args[12].object());
  cMsg = TextArg(args[14]);
  lUpdate = args[15].AsLogical(false);
  bWhen = args[16];
  lCenter = args[17].AsLogical(false);
  lRight = args[18].AsLogical(false);
  bChange = args[19];
  lReadOnly = args[20].AsLogical(false);
  lPassword = args[21].AsLogical(false);
  const bool no_border = args[22].AsLogical(false);
  nHelpId = NumArg(args[23], 0);
  lSpinner = args[24].AsLogical(false);
  bUp = args[25];
  bDown = args[26];
  bMin = args[27];
  bMax = args[28];
  // The default width fits the buffer's length, which already has the picture's shape.
  const int width = NumArg(args[4], WidthFor(oFont, static_cast<int>(oGet->buffer().size())));
  const int height = NumArg(args[5], LineHeight(oFont));
  PlaceAt(NumArg(args[0], 0), NumArg(args[1], 0), width, height, args[13].AsLogical(false));
  // Right alignment wins when both right and centre are asked for.
  nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP | gui::ES_AUTOHSCROLL |
           (no_border ? 0 : gui::WS_BORDER) | (lPassword ? gui::ES_PASSWORD : 0) |
           (lRight ? gui::ES_RIGHT : lCenter ? gui::ES_CENTER : 0) |
           (lReadOnly ? gui::ES_READONLY : 0);
  ColorsFrom(args[8], args[9]);
  // shared_from_this needs the object to be owned by a shared_ptr already, as RegisterGetFunctions
  // makes it.
  Register(std::static_pointer_cast<TControl>(shared_from_this()));
}

// Argument slots: 0 id, 1 set/get, 2 owner, 3 help id, 4 picture, 5 valid, 6-7 colours, 8 font, 9
// cursor, 10 message, 11 update, 12 when, 13 change, 14 read-only, 15 spinner, 16-19
// up/down/min/max. There is no password slot; Initiate reads it from the template. Without an
// owner the control is never bound.
void TGet::ReDefine(Args args) {
  nId = NumArg(args[0], 0);
  oWnd = OwnerArg(args[2]);
  Setup(args[1], args[4]);
  nHelpId = NumArg(args[3], 0);
  bValid = args[5];
  oFont = FontArg(args[8]);
  if (args[9].IsObject()) oCursor = std::dynamic_pointer_cast<kit::TCursor>(args[9].object());
  cMsg = TextArg(args[10]);
  lUpdate = args[11].AsLogical(false);
  bWhen = args[12];
  bChange = args[13];
  lReadOnly = args[14].AsLogical(false);
  lSpinner = args[15].AsLogical(false);
  bUp = args[16];
  bDown = args[17];
  bMin = args[18];
  bMax = args[19];
  ColorsFrom(args[6], args[7]);
  if (oWnd != nullptr) oWnd->DefControl(std::static_pointer_cast<TControl>(shared_from_this()));
}

void TGet::Initiate(gui::Hwnd dlg) {
  TControl::Initiate(dlg);
  if (hWnd == 0) return;
  // The template's real style replaces nStyle. An ES_PASSWORD there makes the field a password
  // field, so Copy refuses it as well.
  nStyle = static_cast<uint32_t>(gui::GetWindowLong(hWnd, gui::GWL_STYLE));
  lPassword = lPassword || (nStyle & gui::ES_PASSWORD) != 0;
}

void TGet::Default() {
  if (hWnd == 0) return;
  // A template field may lack ES_READONLY, so read-only is set on the live window too.
  if (lReadOnly) gui::SendMessage(hWnd, gui::EM_SETREADONLY, 1);
  // hSpinner keeps a second Default from adding the scroll bar again. With range 0..2 and position
  // 1, neither arrow is at an end, and HandleEvent never moves the position.
  if (lSpinner && hSpinner == 0) {
    // The spinner is the field's own vertical scroll bar: its arrows, beside the text.
    const auto style = static_cast<uint32_t>(gui::GetWindowLong(hWnd, gui::GWL_STYLE));
    gui::SetWindowLong(hWnd, gui::GWL_STYLE, style | gui::WS_VSCROLL);
    gui::SetScrollRange(hWnd, gui::SB_VERT, 0, 2, false);
    gui::SetScrollPos(hWnd, gui::SB_VERT, 1, false);
    hSpinner = hWnd;
    gui::InvalidateRect(hWnd, nullptr, true);
  }
  ShowBuffer();
}

void TGet::ShowBuffer() {
  if (hWnd == 0) return;
  const bool focused = gui::GetFocus() == hWnd;
  const std::string text = focused ? oGet->buffer() : oGet->DisplayText();
  // The text is only set when it differs, so an unchanged field is not rewritten.
  if (gui::GetWindowText(hWnd) != text) gui::SetWindowText(hWnd, text);
  // With the focus the caret stays in view; without it the field shows its text from the first
  // character, however far the caret had scrolled it (a padded value selected whole by Tab).
  const int caret = focused ? oGet->pos() : 0;
  gui::SendMessage(hWnd, gui::EM_SETSEL, caret, caret);
  // Any rewrite drops a SelectAll, so Delete no longer treats the field as wholly selected.
  all_selected_ = false;
}

void TGet::Refresh() {
  oGet->UpdateBuffer();
  ShowBuffer();
}

// A focused window shows the raw buffer; an unfocused one shows the display text.
std::string TGet::cText() const { return hWnd != 0 ? gui::GetWindowText(hWnd) : oGet->buffer(); }

void TGet::SetValue(const Value& value) {
  oGet->VarPut(value);
  Refresh();
}

gui::LResult TGet::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  // A zero lParam marks the window's own scroll bar (the spinner), not a scroll-bar control. The
  // message is answered here, so the bar's position stays at 1.
  if (msg == gui::WM_VSCROLL && hSpinner != 0 && l == 0) {
    const int code = gui::LoWord(w);
    if (code == gui::SB_LINEUP) Up();
    if (code == gui::SB_LINEDOWN) Down();
    return 0;
  }
  // The clipboard messages go through the buffer too, and returning 0 keeps the edit control from
  // changing the text itself.
  if (msg == gui::WM_PASTE) {
    Paste(TClipboard::GetText());
    return 0;
  }
  if (msg == gui::WM_CUT) {
    Cut();
    return 0;
  }
  if (msg == gui::WM_COPY) {
    Copy();
    return 0;
  }
  // With the window gone, the next window's Default adds the spinner again.
  if (msg == gui::WM_DESTROY) hSpinner = 0;
  return TControl::HandleEvent(msg, w, l);
}

void TGet::GotFocus(gui::Hwnd previous) {
  TControl::GotFocus(previous);
  ShowBuffer();
}

void TGet::LostFocus(gui::Hwnd next) {
  // Stays is true when the focus moves to a window with the same root; a focus leaving the
  // application is never called back.
  const bool stays = next != 0 && gui::GetAncestorRoot(next) == gui::GetAncestorRoot(hWnd);
  bool refused = false;
  if (oGet->changed()) {
    // A buffer that is no value (a date of no real day) stays in the field, and so does the focus.
    if (!oGet->Assign()) {
      refused = true;
    } else {
      oGet->UpdateBuffer();
      oGet->set_changed(true);
    }
  }
  // A refused buffer skips the base LostFocus, so the valid and lost-focus blocks do not run. The
  // field is marked unfocused and takes the focus back only inside its own window.
  if (refused) {
    lFocused = false;
    if (stays) gui::PostMessage(hWnd, kKitRefocus);
    return;
  }
  TControl::LostFocus(next);
  ShowBuffer();
}

bool TGet::lValid() {
  // The valid block reads the variable, so it gets what was typed first; a text that is no
  // value (a day that does not exist) is not valid.
  if (oGet->changed() ? !oGet->Assign() : oGet->Unformatted().IsNil()) return false;
  return TControl::lValid();
}

gui::LResult TGet::GetDlgCode(gui::LResult own) {
  if (nDlgCode != 0) return nDlgCode;
  // Characters and arrows go to the field instead of the dialog's navigation. Tab and Return are
  // left to the dialog.
  return own | gui::DLGC_WANTCHARS | gui::DLGC_WANTARROWS;
}

bool TGet::KeyDown(int key, gui::LParam flags) {
  // The base KeyDown (bKeyDown and the like) may take the key first.
  if (TControl::KeyDown(key, flags)) return true;
  const bool shift = ShiftDown(), ctrl = CtrlDown();
  bool moved = false;
  switch (key) {
    case gui::VK_LEFT:
      // Shift with an arrow, Home or End is left to the edit control; without Shift the buffer's
      // cursor moves and ShowBuffer places the caret there.
      if (shift) return false;  // the edit control extends its selection
      moved = oGet->Left();
      break;
    case gui::VK_RIGHT:
      if (shift) return false;
      moved = oGet->Right();
      break;
    case gui::VK_HOME:
      if (shift) return false;
      moved = oGet->Home();
      break;
    case gui::VK_END:
      if (shift) return false;
      moved = oGet->End();
      break;
    case gui::VK_UP:
      // Without a spinner Up and Down move to the previous and next control, as Shift+Tab and Tab
      // do.
      if (lSpinner) Up();
      else FocusNeighbour(hWnd, true);
      return true;
    case gui::VK_DOWN:
      if (lSpinner) Down();
      else FocusNeighbour(hWnd, false);
      return true;
    case gui::VK_INSERT:
      // Shift+Insert pastes, Ctrl+Insert copies, and Insert alone switches the buffer's insert
      // mode.
      if (shift) Paste(TClipboard::GetText());
      else if (ctrl) Copy();
      else oGet->ToggleInsert();
      return true;
    case gui::VK_DELETE:
      if (lReadOnly) return true;
      if (shift) {
        Cut();
        return true;
      }
      // With any selection, or after SelectAll, the whole buffer is cleared and marked changed;
      // otherwise Delete removes at the buffer's cursor.
      if (all_selected_ || gui::GetEditSelection(hWnd).second > gui::GetEditSelection(hWnd).first) {
        oGet->Clear();
        oGet->set_changed(true);
      } else {
        oGet->Delete();
      }
      ShowBuffer();
      return true;
    default:
      return false;
  }
  (void)moved;
  ShowBuffer();
  return true;
}

bool TGet::KeyChar(int key, gui::LParam flags) {
  if (TControl::KeyChar(key, flags)) return true;
  switch (key) {
    case gui::VK_TAB:
    case gui::VK_RETURN:
    case gui::VK_ESCAPE:
      // Returning false lets the dialog handle these keys.
      return false;  // the dialog's keys
    case kCtrlC:
      Copy();
      return true;
    case kCtrlV:
      if (!lReadOnly) Paste(TClipboard::GetText());
      return true;
    case kCtrlX:
      if (!lReadOnly) Cut();
      return true;
    case kCtrlA:
      SelectAll();
      return true;
    case gui::VK_BACK:
      if (!lReadOnly) {
        const auto sel = gui::GetEditSelection(hWnd);
        // A selection at least as long as the buffer clears it: buffer 8, selection 0..8 clears,
        // 2..5 backspaces. The sel.second > 0 test keeps an empty selection on an empty buffer
        // (0..0) from counting as whole.
        if (sel.second - sel.first >= static_cast<int>(oGet->buffer().size()) && sel.second > 0) {
          oGet->Clear();
          oGet->set_changed(true);
        } else {
          oGet->BackSpace();
        }
        ShowBuffer();
      }
      return true;
    default:
      break;
  }
  // Other control characters and codes above 255 are swallowed unseen.
  if (key < 32 || key > 255) return true;
  if (lReadOnly) return true;
  // bChange gets the key, the flags and the field; only a logical false drops the character.
  if (bChange.IsBlock()) {
    const Value r = EvalValue(bChange, {Value::Int(key), Value::Int(flags),
                                        Value::FromObject(shared_from_this())});
    if (r.IsLogical() && !r.logical()) return true;
  }
  const auto sel = gui::GetEditSelection(hWnd);
  // A selection covering the whole field, as after Tab, is cleared before the character goes in.
  if (sel.second - sel.first >= static_cast<int>(oGet->buffer().size()) && sel.second > 0) {
    oGet->Clear();  // typing over the whole field starts it afresh
  }
  // Type refusing the character only beeps. Returning true keeps the edit control from inserting
  // it, so the text changes only through ShowBuffer.
  if (!oGet->Type(static_cast<unsigned char>(key))) gui::MessageBeep(0);
  ShowBuffer();
  return true;
}

bool TGet::LButtonUp(int row, int col, gui::WParam keys) {
  // The edit control still handles the button itself (the false below); the buffer's cursor
  // follows only a plain click, not a drag selection.
  TControl::LButtonUp(row, col, keys);
  // After the edit control placed its caret: the buffer's cursor follows (on an editable place).
  const auto sel = gui::GetEditSelection(hWnd);
  if (sel.first == sel.second) {
    // SetPos may put the cursor elsewhere than the click, so the caret is moved to the buffer's
    // position.
    oGet->SetPos(gui::GetEditCaret(hWnd));
    gui::SendMessage(hWnd, gui::EM_SETSEL, oGet->pos(), oGet->pos());
  }
  return false;
}

void TGet::SelectAll() {
  if (hWnd == 0) return;
  // all_selected_ lets Delete clear the field even if the edit control's selection is later lost.
  gui::SendMessage(hWnd, gui::EM_SETSEL, 0, static_cast<gui::LParam>(oGet->buffer().size()));
  all_selected_ = true;
}

void TGet::Paste(std::string_view text) {
  if (lReadOnly) return;
  oGet->Paste(text);
  ShowBuffer();
}

void TGet::Copy() {
  if (lPassword) return;  // a password never leaves its field
  const auto sel = gui::GetEditSelection(hWnd);
  const std::string& shown = oGet->buffer();
  // The selection indexes the raw buffer, which a focused field shows. For example, "12345" with
  // 1..3 copies "23"; an empty or out-of-range selection copies all of it.
  std::string text = sel.second > sel.first && sel.second <= static_cast<int>(shown.size())
                         ? shown.substr(sel.first, sel.second - sel.first)
                         : shown;
  TClipboard::SetText(text);
}

void TGet::Cut() {
  // Cut copies first, even when read-only. It then clears the whole buffer, not only the
  // selection.
  Copy();
  if (lReadOnly) return;
  oGet->Clear();
  oGet->set_changed(true);
  ShowBuffer();
}

void TGet::Step(int direction) {
  if (lReadOnly) return;
  // An up or down block replaces the built-in step; it gets the field and Refresh shows the
  // result.
  const Value& block = direction > 0 ? bUp : bDown;
  if (block.IsBlock()) {
    EvalValue(block, {Value::FromObject(shared_from_this())});
    Refresh();
    return;
  }
  // The field's own value, as typed so far.
  const Value current = oGet->Unformatted();
  Value next;
  if (current.IsNumber()) {
    const Number& n = current.number();
    // Numbers step by one, keeping width and decimals. Dates step by one day, and an empty date
    // does not step. Any other value leaves the field alone.
    next = Value::Num(n.value + direction, n.width, n.decimals);
  } else if (current.IsDate() && current.date() != Date()) {
    next = Value::FromDate(Date::FromJulian(current.date().julian() + direction));
  } else {
    return;
  }
  // Min is applied before max, so max wins if the two cross.
  if (bMin.IsBlock()) {
    const Value low = EvalValue(bMin);
    if (Compare(next, low) < 0) next = low;
  }
  if (bMax.IsBlock()) {
    const Value high = EvalValue(bMax);
    if (Compare(next, high) > 0) next = high;
  }
  // A limit keeps the field's width and decimals.
  if (next.IsNumber() && current.IsNumber()) {
    next = Value::Num(next.num(), current.number().width, current.number().decimals);
  }
  // The variable is written first and the buffer rebuilt from it; changed marks the edit for
  // LostFocus and lValid.
  oGet->VarPut(next);
  oGet->UpdateBuffer();
  oGet->set_changed(true);
  ShowBuffer();
}

void TGet::Up() { Step(1); }
void TGet::Down() { Step(-1); }

const ClassInfo& TGet::Class() const {
  // New and ReDefine return the object itself. oGet and lChanged are read-only; reading cText
  // gives the text, and writing it sets the value.
  static const ClassInfo info =
      ClassInfo("TGET", &TControl::ControlClass())
          .Data("oGet", [](Object& self) { return Value::FromObject(static_cast<TGet&>(self).oGet); })
          .Bind<&TGet::cPicture>("cPicture")
          .Bind<&TGet::lReadOnly>("lReadOnly")
          .Bind<&TGet::lPassword>("lPassword")
          .Bind<&TGet::lSpinner>("lSpinner")
          .Bind<&TGet::bUp>("bUp")
          .Bind<&TGet::bDown>("bDown")
          .Bind<&TGet::bMin>("bMin")
          .Bind<&TGet::bMax>("bMax")
          .Data("lChanged", [](Object& self) { return Value::Logical(static_cast<TGet&>(self).lChanged()); })
          .Data("cText", [](Object& self) { return Value::Text(static_cast<TGet&>(self).cText()); },
                [](Object& self, const Value& v) { static_cast<TGet&>(self).SetValue(v); })
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    static_cast<TGet&>(self).New(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("ReDefine",
                  [](Object& self, Args args) -> Value {
                    static_cast<TGet&>(self).ReDefine(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("VarGet", [](Object& self, Args) -> Value { return static_cast<TGet&>(self).VarGet(); })
          .Method("VarPut",
                  [](Object& self, Args args) -> Value {
                    static_cast<TGet&>(self).VarPut(args[0]);
                    return {};
                  })
          .Method("cText",
                  [](Object& self, Args args) -> Value {
                    auto& get = static_cast<TGet&>(self);
                    // A nil or missing argument only reads the text.
                    if (args.size() > 0 && !args[0].IsNil()) get.SetValue(args[0]);
                    return Value::Text(get.cText());
                  })
          .Method("SelectAll",
                  [](Object& self, Args) -> Value {
                    static_cast<TGet&>(self).SelectAll();
                    return {};
                  })
          .Method("Paste",
                  [](Object& self, Args args) -> Value {
                    auto& get = static_cast<TGet&>(self);
                    // Without a text argument the clipboard's text is pasted.
                    get.Paste(args[0].IsText() ? args[0].text() : TClipboard::GetText());
                    return {};
                  })
          .Method("Up", [](Object& self, Args) -> Value {
            static_cast<TGet&>(self).Up();
            return {};
          })
          .Method("Down", [](Object& self, Args) -> Value {
            static_cast<TGet&>(self).Down();
            return {};
          });
  return info;
}

// -- TMultiGet

void TMultiGet::New(Args args) {
  // Argument slots: 0 row, 1 column, 2 set/get, 3 owner, 4 width (200), 5 height (100), 6 font, 7
  // horizontal scroll, 8-9 colours, 10 cursor, 11 pixel, 12 message, 13 update, 14 when, 15
  // centre, 16 change, 17 read-only, 18 valid, 19 design.
  oWnd = OwnerArg(args[3]);
  bSetGet = args[2];
  oFont = FontArg(args[6]);
  if (oFont == nullptr && oWnd != nullptr) oFont = oWnd->OwnerFont();
  const bool hscroll = args[7].AsLogical(false);
  if (args[10].IsObject()) oCursor = std::dynamic_pointer_cast<kit::TCursor>(args[10].object());
  cMsg = TextArg(args[12]);
  lUpdate = args[13].AsLogical(false);
  bWhen = args[14];
  const bool center = args[15].AsLogical(false);
  bChange = args[16];
  lReadOnly = args[17].AsLogical(false);
  bValid = args[18];
  lDesign = args[19].AsLogical(false);
  PlaceAt(NumArg(args[0], 0), NumArg(args[1], 0), NumArg(args[4], 200), NumArg(args[5], 100),
          args[11].AsLogical(false));
  // ES_WANTRETURN makes Enter start a new line instead of pressing the dialog's default button.
  nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP | gui::WS_BORDER | gui::WS_VSCROLL |
           gui::ES_MULTILINE | gui::ES_WANTRETURN | gui::ES_AUTOVSCROLL |
           (hscroll ? gui::WS_HSCROLL | gui::ES_AUTOHSCROLL : 0) | (center ? gui::ES_CENTER : 0) |
           (lReadOnly ? gui::ES_READONLY : 0);
  ColorsFrom(args[8], args[9]);
  Register(std::static_pointer_cast<TControl>(shared_from_this()));
}

// Argument slots: 0 id, 1 set/get, 2 owner, 3 help id, 4 font, 5 cursor, 6 message, 7 update, 8
// when, 9 change, 10 read-only, 11 valid.
void TMultiGet::ReDefine(Args args) {
  nId = NumArg(args[0], 0);
  bSetGet = args[1];
  oWnd = OwnerArg(args[2]);
  nHelpId = NumArg(args[3], 0);
  oFont = FontArg(args[4]);
  if (args[5].IsObject()) oCursor = std::dynamic_pointer_cast<kit::TCursor>(args[5].object());
  cMsg = TextArg(args[6]);
  lUpdate = args[7].AsLogical(false);
  bWhen = args[8];
  bChange = args[9];
  lReadOnly = args[10].AsLogical(false);
  bValid = args[11];
  if (oWnd != nullptr) oWnd->DefControl(std::static_pointer_cast<TControl>(shared_from_this()));
}

// Without a set/get block EvalIf gives nil, and Refresh then shows an empty text.
Value TMultiGet::VarGet() const { return EvalIf(bSetGet); }

void TMultiGet::VarPut(const Value& value) {
  if (bSetGet.IsBlock()) EvalValue(bSetGet, {value});
}

void TMultiGet::Default() {
  if (hWnd == 0) return;
  if (lReadOnly) gui::SendMessage(hWnd, gui::EM_SETREADONLY, 1);
  Refresh();
}

void TMultiGet::Refresh() {
  if (hWnd == 0) return;
  const Value v = VarGet();
  // Any value that is not text shows as an empty text.
  gui::SetWindowText(hWnd, v.IsText() ? v.text() : std::string());
}

void TMultiGet::LostFocus(gui::Hwnd next) {
  // The text is only written back when the edit control reports a change. A memo variable stays a
  // memo.
  if (hWnd != 0 && gui::GetEditModified(hWnd)) {
    const Value old = VarGet();
    std::string text = gui::GetWindowText(hWnd);
    VarPut(old.IsMemo() ? Value::Memo(std::move(text)) : Value::Text(std::move(text)));
  }
  TControl::LostFocus(next);
}

bool TMultiGet::KeyDown(int key, gui::LParam flags) {
  if (TControl::KeyDown(key, flags)) return true;
  // Shift+Insert pastes the clipboard, and Delete goes through Erase so that a CR LF pair is
  // removed as one.
  if (key == gui::VK_INSERT && ShiftDown()) {
    Paste();
    return true;
  }
  if (key == gui::VK_DELETE) {
    Erase();
    return true;
  }
  return false;
}

bool TMultiGet::KeyChar(int key, gui::LParam flags) {
  if (TControl::KeyChar(key, flags)) return true;
  switch (key) {
    case kCtrlV:
      Paste();
      return true;
    case kCtrlX:
      Cut();
      return true;
    case kCtrlC: {
      const auto sel = gui::GetEditSelection(hWnd);
      const std::string text = gui::GetWindowText(hWnd);
      // Only a selection is copied; an empty selection leaves the clipboard as it was.
      if (sel.second > sel.first) TClipboard::SetText(text.substr(sel.first, sel.second - sel.first));
      return true;
    }
    default:
      return false;
  }
}

void TMultiGet::Paste() {
  if (lReadOnly || hWnd == 0) return;
  const std::string text = TClipboard::GetText();
  // wParam 1 makes the replacement undoable in the edit control.
  gui::SendMessage(hWnd, gui::EM_REPLACESEL, 1, reinterpret_cast<gui::LParam>(text.c_str()));
}

void TMultiGet::Cut() {
  if (hWnd == 0) return;
  const auto sel = gui::GetEditSelection(hWnd);
  // Without a selection Cut does nothing at all.
  if (sel.second <= sel.first) return;
  const std::string text = gui::GetWindowText(hWnd);
  TClipboard::SetText(text.substr(sel.first, sel.second - sel.first));
  if (!lReadOnly) Erase();
}

void TMultiGet::Erase() {
  if (lReadOnly || hWnd == 0) return;
  auto sel = gui::GetEditSelection(hWnd);
  const int size = gui::GetWindowTextLength(hWnd);
  if (sel.first == sel.second) {
    if (sel.first >= size) return;
    // A CR LF pair goes as one.
    const std::string text = gui::GetWindowText(hWnd);
    // For example, in "ab\r\ncd" with the caret at 2, positions 2..4 are selected, so the line
    // break goes whole.
    const int n = (text[sel.first] == '\r' && sel.first + 1 < size && text[sel.first + 1] == '\n') ? 2 : 1;
    gui::SendMessage(hWnd, gui::EM_SETSEL, sel.first, sel.first + n);
  }
  // Replacing the selection with an empty text deletes it.
  gui::SendMessage(hWnd, gui::EM_REPLACESEL, 1, reinterpret_cast<gui::LParam>(""));
}

const ClassInfo& TMultiGet::Class() const { return MultiGetClass(); }

const ClassInfo& TMultiGet::MultiGetClass() {
  static const ClassInfo info =
      ClassInfo("TMULTIGET", &TControl::ControlClass())
          .Bind<&TMultiGet::lReadOnly>("lReadOnly")
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    static_cast<TMultiGet&>(self).New(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("ReDefine",
                  [](Object& self, Args args) -> Value {
                    static_cast<TMultiGet&>(self).ReDefine(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("VarGet", [](Object& self, Args) -> Value { return static_cast<TMultiGet&>(self).VarGet(); })
          .Method("VarPut", [](Object& self, Args args) -> Value {
            static_cast<TMultiGet&>(self).VarPut(args[0]);
            return {};
          });
  return info;
}

void RegisterGetFunctions(FunctionTable& table) {
  // The bare objects made here are filled in by a later New or ReDefine. The shared_ptr ownership
  // is what their shared_from_this needs.
  table.Register("TGET", [](Args) -> Value { return Value::FromObject(std::make_shared<TGet>()); });
  table.Register("TMULTIGET",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TMultiGet>()); });
}

}  // namespace xb::ui
