/*
 * Shows the framework's modal message boxes for the script functions _ALERT, MSGINFO, MSGSTOP,
 * MSGALERT, MSGYESNO, MSGNOYES and MSGRETRYCANCEL. Alert turns the script arguments into a
 * BoxState and first offers the request to gui::OfferMessageBox; only when that gives no answer
 * does RunBoxDialog build a dialog in memory. That dialog's init lays it out through FillDialog
 * and LayoutMessageBox and creates one push button per caption. Each button ends the dialog with
 * its 1-based number, and an optional one-shot timer ends it with 0; PaintBox draws the text and
 * icon on each paint. The wrappers fix the captions, title and type, and turn the number into the
 * value their script form returns.
 */
#include "ui/window/message_boxes.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "framework/data/startup.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/display.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/timer.h"
#include "platform/gui/window.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "platform/xbase/codeblock.h"
#include "ui/kit/button.h"
#include "ui/window/dialog.h"

namespace xb::ui {
namespace {

using namespace xb::literals;

constexpr uintptr_t kTimeoutTimerId = 1;

// Looked up with type - 1. Alert keeps type within 1..4, so the index stays within 0..3.
struct BoxType {
  int icon;
  uint32_t sound;
};
// Indexed by type 1..4: stop, question, exclamation, information.
constexpr BoxType kBoxTypes[] = {
    {gui::IDI_HAND, 48}, {gui::IDI_QUESTION, 32}, {gui::IDI_EXCLAMATION, 64},
    {gui::IDI_ASTERISK, 0}};

// The touch-screen setting belongs to the users folder above this one; it is read by name so
// that the message boxes do not depend on it (false until that folder registers it).
bool TouchScreen() { return CallRegisteredOrNil("LISTACTIL", {}).AsLogical(false); }

// The lines FILLDLG measures: as many as the text has when wrapped at 254 characters, each taken
// from the text wrapped at 79 characters (MLCOUNT and MEMOLINE of the runtime). A program that has
// not registered the runtime's functions gets the text's hard lines.
std::vector<std::string> MeasuredLines(std::string_view text) {
  // Without the runtime, the text is split on '\n', one trailing '\r' is dropped from each line
  // and blanks are trimmed. For example "a\r\nbb\n" gives "a", "bb" and an empty last line.
  std::vector<std::string> lines;
  if (Functions().Find("MLCOUNT") == nullptr || Functions().Find("MEMOLINE") == nullptr) {
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == '\n') {
        std::string_view line = text.substr(start, i - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(std::string(TrimBlanks(line)));
        start = i + 1;
      }
    }
    return lines;
  }
  const Value t = Value::Text(text);
  // A count that is not a number is taken as 0 lines.
  const int count = static_cast<int>(CallRegisteredOrNil("MLCOUNT", {t, Value::Int(254)}).AsNumber(0));
  for (int i = 1; i <= count; ++i) {
    lines.push_back(
        std::string(TrimBlanks(CallRegisteredOrNil("MEMOLINE", {t, Value::Int(79), Value::Int(i)}).AsText())));
  }
  return lines;
}

// Everything one box needs while it is shown. Each call owns its own.
struct BoxState {
  std::string text;
  std::vector<std::string> captions;
  int type = 1;
  // Set only when the buttons argument was a number; it is the timeout in seconds.
  std::optional<double> seconds;
  gui::FontPtr font;
  std::shared_ptr<kit::TFont> kit_font;
  int font_height = 0;  // F: the font's height asked for, as a positive number of pixels
  gui::IconPtr icon;
  MessageBoxLayout layout;
  // Stays 0 on a timeout or on any close other than a button.
  int pressed = 0;
  bool timer_running = false;
};

// Can be called any number of times; the timer is killed only while it is marked running.
void StopTimer(BoxState& box, gui::Hwnd dlg) {
  if (box.timer_running) gui::KillTimer(dlg, kTimeoutTimerId);
  box.timer_running = false;
}

// FILLDLG: lays the box out and creates its buttons (the kit's push buttons).
void FillDialog(BoxState& box, TDialog& dialog) {
  const gui::Hwnd dlg = dialog.hWnd;
  // Prefers the height RunBoxDialog asked for over the height the font reports.
  const int f = box.font_height != 0 ? box.font_height : box.font->metrics().height;
  gui::Dc dc = gui::GetDC(dlg);
  dc.SelectObject(box.font);
  box.layout = LayoutMessageBox(dc, box.text, box.captions, f, TouchScreen());
  const MessageBoxLayout& lay = box.layout;
  // Centres the box on the screen. On a 1024-pixel-wide screen with a 503-pixel window, x = 521 /
  // 2 = 260.
  const int x = (gui::GetSystemMetrics(gui::SM_CXSCREEN) - lay.window_width) / 2;
  const int y = (gui::GetSystemMetrics(gui::SM_CYSCREEN) - lay.window_height) / 2;
  gui::MoveWindow(dlg, x, y, lay.window_width, lay.window_height, false);
  box.icon = gui::LoadStockIcon(kBoxTypes[box.type - 1].icon);
  // Passed as the button's owner, so each button is created on this dialog.
  const Value owner = Value::FromObject(dialog.shared_from_this());
  std::shared_ptr<TButton> first;
  for (size_t i = 0; i < box.captions.size(); ++i) {
    const gui::Rect& r = lay.buttons[i];
    const int number = static_cast<int>(i) + 1;
    TDialog* d = &dialog;
    // The button stores its number before ending the dialog and stops the timer, so a timeout
    // cannot end the dialog a second time with 0.
    const Value action = Value::FromBlock(MakeNativeBlock([&box, d, number](Args) -> Value {
      box.pressed = number;
      StopTimer(box, d->hWnd);
      d->End(number);
      return Value();
    }));
    // The button's arguments are positional: top, left, caption, owner, action, width and height,
    // the font at 8 and true at 10; every other slot stays nil.
    std::vector<Value> args(17);
    args[0] = Value::Int(r.top);
    args[1] = Value::Int(r.left);
    args[2] = Value::Text(box.captions[i]);
    args[3] = owner;
    args[4] = action;
    args[5] = Value::Int(r.right - r.left);
    args[6] = Value::Int(r.bottom - r.top);
    args[8] = Value::FromObject(box.kit_font);
    args[10] = Value::Logical(true);
    auto button = std::make_shared<TButton>();
    button->New(Args(std::span<Value>(args)));
    if (i == 0) first = button;
  }
  if (box.seconds) {
    // Negative seconds give 0 ms; 2.5 seconds gives 2500.
    const auto millis = static_cast<uint32_t>(std::max(0.0, *box.seconds * 1000));
    box.timer_running = true;
    TDialog* d = &dialog;
    gui::SetOneShotTimer(dlg, kTimeoutTimerId, millis,
                         [&box, d](gui::Hwnd h, uintptr_t, uint64_t) {
                           StopTimer(box, h);
                           d->End(0);
                         });
  }
  // Only a single button gets the focus here; for that case the init block returns false.
  if (box.captions.size() == 1 && first != nullptr && first->hWnd != 0) {
    gui::SetDialogFocus(dlg, first->hWnd);
  }
}

// PINTAMSG: the text and the icon, over the dialog's background.
gui::LResult PaintBox(BoxState& box, gui::Dc& dc) {
  // Transparent, so the dialog's background shows under the text.
  dc.SetBkMode(gui::kTransparent);
  dc.SelectObject(box.font);
  gui::Rect r = box.layout.text_rect;
  gui::DrawText(dc, box.text, r, gui::kDtWordBreak);
  if (box.icon) gui::DrawIcon(dc, box.layout.icon_at.x, box.layout.icon_at.y, *box.icon);
  return 0;
}

// Shows the box as a dialog of the system (TDialog, built in memory); the pressed button's
// number, 0 when closed otherwise.
int RunBoxDialog(BoxState& box, std::string_view title) {
  gui::LogFont lf;
  lf.face = "Ms Sans Serif";
  // NFONTHSIZE goes into the height and NFONTVSIZE into the width.
  lf.height = framework::NFONTHSIZE();
  lf.width = framework::NFONTVSIZE();
  box.font = gui::CreateFont(lf);
  box.kit_font = kit::TFont::FromFont(box.font);
  // Log-font heights may be negative, so the absolute value is kept as the height in pixels.
  box.font_height = std::abs(lf.height);
  TDialog::Options o;
  o.title = std::string(title);
  o.font = box.kit_font;
  auto dialog = TDialog::New(o);
  dialog->lLog = false;
  dialog->lHelpIcon = false;
  TDialog::ActivateOptions a;
  // Not centred by the dialog, since FillDialog centres the box on the screen itself.
  a.centered = false;
  const int sound = static_cast<int>(kBoxTypes[box.type - 1].sound);
  // Beeps with the type's sound, then lays out and fills the dialog.
  a.init = [&box, sound](TDialog& d) {
    gui::MessageBeep(static_cast<uint32_t>(sound));
    FillDialog(box, d);
    return box.captions.size() != 1;
  };
  a.painted = [&box](gui::Dc& dc, const gui::PaintStruct&) { return PaintBox(box, dc); };
  dialog->Activate(a);
  // Stops a timer that is still running once the dialog is over, so its callback, which refers to
  // `box`, cannot fire afterwards.
  if (dialog->hWnd != 0) StopTimer(box, dialog->hWnd);
  box.font = nullptr;
  box.icon = nullptr;
  return box.pressed;
}

// _ALERT under the name of the function that asked for the box.
int Alert(std::string_view kind, const Value& text, const Value& buttons, const Value& title,
          const Value& type) {
  BoxState box;
  // Text that is not a string is shown as " ", and ';' becomes a line break.
  box.text = MessageBoxText(text.IsText() ? std::string_view(text.text()) : " ");
  bool buttons_given = false;
  // A non-empty array gives the captions and a number gives the timeout in seconds. Anything else
  // counts as no buttons given.
  if (buttons.IsArray() && buttons.array() && !buttons.array()->items.empty()) {
    buttons_given = true;
    for (const Value& caption : buttons.array()->items) box.captions.push_back(CVALTOCHAR(caption));
  } else if (buttons.IsNumber()) {
    buttons_given = true;
    box.seconds = buttons.num();
  }
  if (box.captions.empty()) box.captions.push_back("&Aceptar");
  // Only an array with two or more captions defaults to type 2. A number, an empty array or a
  // single caption defaults to type 1.
  const bool many = buttons.IsArray() && box.captions.size() > 1;
  box.type = type.IsNumber() ? static_cast<int>(type.num()) : (many ? 2 : 1);
  // A type outside 1..4 falls back to 1.
  if (box.type < 1 || box.type > 4) box.type = 1;
  const std::string box_title =
      title.IsText() ? title.text() : std::string("Atención"_w);

  gui::MessageBoxRequest request;
  request.kind = std::string(kind);
  request.title = box_title;
  request.text = box.text;
  request.buttons = box.captions;
  // Button i answers i + 1, and cancelling answers 0.
  for (size_t i = 0; i < box.captions.size(); ++i) request.results.push_back(static_cast<int>(i) + 1);
  request.default_button = 0;
  request.icon = kBoxTypes[box.type - 1].icon;
  request.cancel_result = 0;
  // For example 1.5 seconds gives 1500 ms, and a negative value gives 0.
  if (box.seconds) request.timeout_millis = static_cast<uint64_t>(std::max(0.0, *box.seconds) * 1000);

  int pressed = 0;
  // On the offered path the beep sounds here, since only the dialog path beeps in its init. An
  // answer outside 1..n becomes 0.
  if (const std::optional<int> answer = gui::OfferMessageBox(request)) {
    gui::MessageBeep(kBoxTypes[box.type - 1].sound);
    pressed = *answer >= 1 && *answer <= static_cast<int>(box.captions.size()) ? *answer : 0;
  } else {
    pressed = RunBoxDialog(box, box_title);
  }
  // Without buttons or seconds the result is always 0: ALERT("Hi") returns 0 even when its single
  // button was pressed.
  return buttons_given ? pressed : 0;
}

Value Captions(std::initializer_list<std::string_view> captions) {
  std::vector<Value> items;
  for (std::string_view c : captions) items.push_back(Value::Text(c));
  return Value::NewArray(std::move(items));
}

Value TitleOr(const Value& title, std::string_view fallback) {
  return title.IsText() ? title : Value::Text(fallback);
}

// The value is always converted to text and the captions are always a non-empty array, so the
// wrappers return the pressed button's number.
int Wrapper(std::string_view kind, const Value& value, const Value& title,
            std::string_view default_title, std::initializer_list<std::string_view> captions,
            int type) {
  return Alert(kind, Value::Text(CVALTOCHAR(value)), Captions(captions),
               TitleOr(title, default_title), Value::Int(type));
}

// The registered forms.
Value AlertFn(Args a) { return Value::Int(ALERT(a[0], a[1], a[2], a[3])); }
Value MsgInfoFn(Args a) {
  MSGINFO(a[0], a[1]);
  return Value();
}
Value MsgStopFn(Args a) { return Value::Int(MSGSTOP(a[0], a[1])); }
Value MsgAlertFn(Args a) { return Value::Int(MSGALERT(a[0], a[1])); }
Value MsgYesNoFn(Args a) { return Value::Logical(MSGYESNO(a[0], a[1])); }
Value MsgNoYesFn(Args a) { return Value::Logical(MSGNOYES(a[0], a[1])); }
Value MsgRetryCancelFn(Args a) { return Value::Logical(MSGRETRYCANCEL(a[0], a[1])); }

}  // namespace

// Turns a "\n\r" pair into "\r\n" and every ';' into "\r\n", and copies everything else, including
// "\r\n" and a lone "\n". For example "a;b" becomes "a\r\nb".
std::string MessageBoxText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\r') {
      out += "\r\n";
      ++i;
    } else if (text[i] == ';') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

MessageBoxLayout LayoutMessageBox(gui::Dc& dc, std::string_view text,
                                  const std::vector<std::string>& captions, int line_height,
                                  bool touch_screen) {
  MessageBoxLayout lay;
  // The line unit is the font height plus 3, or plus 21 on a touch screen: 13 gives 16 or 34.
  const int l = line_height + (touch_screen ? 21 : 3);
  lay.line_unit = l;
  int widest = 0;
  for (const std::string& line : MeasuredLines(text)) {
    widest = std::max(widest, gui::GetTextExtentPoint32(dc, line).cx);
  }
  lay.text_width = std::min(widest + 10, 375);
  int widest_caption = 0;
  for (const std::string& caption : captions) {
    widest_caption = std::max(widest_caption, gui::GetTextExtentPoint32(dc, caption).cx);
  }
  lay.button_width = widest_caption + 40;
  lay.button_height = l + 8;
  const int n = static_cast<int>(captions.size());
  const int span = (lay.button_width + 10) * n;
  lay.client_width = std::max(lay.text_width + 120, span + 80);
  lay.window_width = lay.client_width + 8;
  gui::Rect calc{1, 1, lay.text_width, 30};
  // DrawText with kDtCalcRect returns the height of the text wrapped at text_width; 15 pixels are
  // added to it.
  lay.text_height = gui::DrawText(dc, text, calc, gui::kDtCalcRect | gui::kDtWordBreak) + 15;
  lay.client_height = 3 * l + lay.text_height + 4 + (l + 8);
  lay.window_height = lay.client_height + gui::GetSystemMetrics(gui::SM_CYCAPTION);
  // The text starts at x = 70, to the right of the icon drawn at x = 18, and one line unit below
  // the icon.
  lay.text_rect = gui::Rect{70, 2 * l, 70 + lay.text_width, 2 * l + lay.text_height};
  lay.icon_at = gui::Point{18, l};
  // Leaves one line unit under the buttons. With client_height 104 and l = 16, top = 104 - 16 - 24
  // = 64.
  const int top = lay.client_height - l - (l + 8);
  for (int i = 0; i < n; ++i) {
    const int k = n - i;  // 1 for the last button
    // Buttons are right-aligned with 10-pixel gaps. With two 90-pixel buttons in width 330, they
    // span 130..220 and 230..320.
    const int left = lay.client_width - (lay.button_width + 10) * k;
    lay.buttons.push_back(gui::Rect{left, top, left + lay.button_width, top + lay.button_height});
  }
  return lay;
}

int ALERT(const Value& text, const Value& buttons, const Value& title, const Value& type) {
  return Alert("_ALERT", text, buttons, title, type);
}

void MSGINFO(const Value& value, const Value& title) {
  Wrapper("MSGINFO", value, title, "Información"_w, {"Aceptar"}, 4);
}
int MSGSTOP(const Value& value, const Value& title) {
  return Wrapper("MSGSTOP", value, title, "Información"_w, {"Aceptar"}, 1);
}
int MSGALERT(const Value& value, const Value& title) {
  return Wrapper("MSGALERT", value, title, "Información"_w, {"Aceptar"}, 3);
}
bool MSGYESNO(const Value& value, const Value& title) {
  // True only when the first caption was pressed; a timeout or a close gives false.
  return Wrapper("MSGYESNO", value, title, "Información"_w, {"&Sí"_w, "&No"}, 2) == 1;
}
bool MSGNOYES(const Value& value, const Value& title) {
  return Wrapper("MSGNOYES", value, title, "Atención"_w, {"&No", "&Sí"_w}, 2) == 1;
}
bool MSGRETRYCANCEL(const Value& value, const Value& title) {
  return Wrapper("MSGRETRYCANCEL", value, title, "Atención"_w, {"&Reintentar", "Cancelar"}, 2) ==
         1;
}

// The script names each function is called by; each entry converts the result of the function
// above it into a script value.
void RegisterMessageBoxFunctions(FunctionTable& table) {
  table.Register("_ALERT", AlertFn);
  table.Register("MSGINFO", MsgInfoFn);
  table.Register("MSGSTOP", MsgStopFn);
  table.Register("MSGALERT", MsgAlertFn);
  table.Register("MSGYESNO", MsgYesNoFn);
  table.Register("MSGNOYES", MsgNoYesFn);
  table.Register("MSGRETRYCANCEL", MsgRetryCancelFn);
}

}  // namespace xb::ui
