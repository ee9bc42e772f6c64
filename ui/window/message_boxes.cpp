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
#include "ui/look/appearance.h"

namespace xb::ui {
namespace {

using namespace xb::literals;

constexpr int kFirstButtonId = 100;
constexpr uintptr_t kTimeoutTimerId = 1;
// The dialog background of the flat look.
constexpr gui::ColorRef kFlatDialogBackground = 13292503;

struct BoxType {
  int icon;
  uint32_t sound;
};
// Indexed by type 1..4: stop, question, exclamation, information.
constexpr BoxType kBoxTypes[] = {
    {gui::IDI_HAND, 48}, {gui::IDI_QUESTION, 32}, {gui::IDI_EXCLAMATION, 64},
    {gui::IDI_ASTERISK, 0}};

// Calls a runtime function by name; nil when it is not registered.
Value CallByName(std::string_view name, std::vector<Value> args) {
  const FunctionInfo* fn = Functions().Find(name);
  if (fn == nullptr || fn->fn == nullptr) return Value();
  return fn->fn(Args(std::span<Value>(args)));
}

// The touch-screen setting belongs to the users folder above this one; it is read by name so
// that the message boxes do not depend on it (false until that folder registers it).
bool TouchScreen() { return CallByName("LISTACTIL", {}).AsLogical(false); }

// The lines FILLDLG measures: as many as the text has when wrapped at 254 characters, each taken
// from the text wrapped at 79 characters (MLCOUNT and MEMOLINE of the runtime). A program that has
// not registered the runtime's functions gets the text's hard lines.
std::vector<std::string> MeasuredLines(std::string_view text) {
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
  const int count = static_cast<int>(CallByName("MLCOUNT", {t, Value::Int(254)}).AsNumber(0));
  for (int i = 1; i <= count; ++i) {
    lines.push_back(
        std::string(TrimBlanks(CallByName("MEMOLINE", {t, Value::Int(79), Value::Int(i)}).AsText())));
  }
  return lines;
}

// Everything one box needs while it is shown. Each call owns its own.
struct BoxState {
  std::string text;
  std::vector<std::string> captions;
  int type = 1;
  std::optional<double> seconds;
  gui::FontPtr font;
  int font_height = 0;  // F: the font's height asked for, as a positive number of pixels
  gui::IconPtr icon;
  gui::BrushPtr background;
  MessageBoxLayout layout;
  int pressed = 0;
  bool timer_running = false;
};

void StopTimer(BoxState& box, gui::Hwnd dlg) {
  if (box.timer_running) gui::KillTimer(dlg, kTimeoutTimerId);
  box.timer_running = false;
}

// FILLDLG: lays the box out and creates its buttons.
intptr_t FillDialog(BoxState& box, gui::Hwnd dlg) {
  const int f = box.font_height != 0 ? box.font_height : box.font->metrics().height;
  gui::Dc dc = gui::GetDC(dlg);
  dc.SelectObject(box.font);
  box.layout = LayoutMessageBox(dc, box.text, box.captions, f, TouchScreen());
  const MessageBoxLayout& lay = box.layout;
  const int x = (gui::GetSystemMetrics(gui::SM_CXSCREEN) - lay.window_width) / 2;
  const int y = (gui::GetSystemMetrics(gui::SM_CYSCREEN) - lay.window_height) / 2;
  gui::MoveWindow(dlg, x, y, lay.window_width, lay.window_height, false);
  box.icon = gui::LoadStockIcon(kBoxTypes[box.type - 1].icon);
  for (size_t i = 0; i < box.captions.size(); ++i) {
    const gui::Rect& r = lay.buttons[i];
    const gui::Hwnd button = gui::CreateWindow(
        gui::kButtonClass, box.captions[i],
        gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP | gui::BS_PUSHBUTTON, r.left, r.top,
        r.right - r.left, r.bottom - r.top, dlg, kFirstButtonId + static_cast<int>(i));
    gui::SetWindowFont(button, box.font, false);
  }
  if (box.seconds) {
    const auto millis = static_cast<uint32_t>(std::max(0.0, *box.seconds * 1000));
    box.timer_running = true;
    gui::SetOneShotTimer(dlg, kTimeoutTimerId, millis,
                         [&box](gui::Hwnd h, uintptr_t, uint64_t) {
                           StopTimer(box, h);
                           gui::EndDialog(h, 0);
                         });
  }
  if (box.captions.size() == 1) {
    gui::SetDialogFocus(dlg, gui::GetDlgItem(dlg, kFirstButtonId));
    return 0;
  }
  return 1;
}

// PINTAMSG: the text and the icon, over the dialog's background.
void PaintBox(BoxState& box, gui::Hwnd dlg) {
  gui::PaintStruct ps;
  gui::Dc dc = gui::BeginPaint(dlg, &ps);
  dc.SetBkMode(gui::kTransparent);
  dc.SelectObject(box.font);
  gui::Rect r = box.layout.text_rect;
  gui::DrawText(dc, box.text, r, gui::kDtWordBreak);
  if (box.icon) gui::DrawIcon(dc, box.layout.icon_at.x, box.layout.icon_at.y, *box.icon);
  gui::EndPaint(dlg, ps);
}

intptr_t BoxProc(BoxState& box, gui::Hwnd dlg, uint32_t msg, gui::WParam wp) {
  switch (msg) {
    case gui::WM_INITDIALOG:
      gui::MessageBeep(kBoxTypes[box.type - 1].sound);
      return FillDialog(box, dlg);
    case gui::WM_PAINT:
      PaintBox(box, dlg);
      return 1;
    case gui::WM_CTLCOLORDLG:
      if (box.background) return reinterpret_cast<intptr_t>(box.background.get());
      return 0;
    case gui::WM_COMMAND: {
      const int id = gui::LoWord(wp);
      const int index = id - kFirstButtonId;
      if (index >= 0 && index < static_cast<int>(box.captions.size())) {
        box.pressed = index + 1;
        StopTimer(box, dlg);
        gui::EndDialog(dlg, box.pressed);
      } else if (id == gui::IDCANCEL) {
        StopTimer(box, dlg);
        gui::EndDialog(dlg, 0);
      }
      return 1;
    }
    default:
      return 0;
  }
}

// Shows the box as a dialog of ours; the pressed button's number, 0 when closed otherwise.
int RunBoxDialog(BoxState& box, std::string_view title) {
  gui::LogFont lf;
  lf.face = "Ms Sans Serif";
  lf.height = framework::NFONTHSIZE();
  lf.width = framework::NFONTVSIZE();
  box.font = gui::CreateFont(lf);
  box.font_height = std::abs(lf.height);
  if (!LCLASSIC().AsLogical(false)) box.background = gui::CreateSolidBrush(kFlatDialogBackground);
  const gui::Hwnd dlg = gui::CreateDialogInMemory(
      title, gui::WS_POPUP | gui::WS_CAPTION | gui::WS_SYSMENU | gui::DS_MODALFRAME,
      gui::Rect{0, 0, 200, 100}, box.font, gui::GetActiveWindow(),
      [&box](gui::Hwnd h, uint32_t msg, gui::WParam wp, gui::LParam) {
        return BoxProc(box, h, msg, wp);
      });
  if (dlg == 0) return 0;
  const intptr_t result = gui::RunModalDialog(dlg);
  StopTimer(box, dlg);
  gui::DestroyWindow(dlg);
  return result > 0 && result <= static_cast<intptr_t>(box.captions.size())
             ? static_cast<int>(result)
             : 0;
}

// _ALERT under the name of the function that asked for the box.
int Alert(std::string_view kind, const Value& text, const Value& buttons, const Value& title,
          const Value& type) {
  BoxState box;
  box.text = MessageBoxText(text.IsText() ? std::string_view(text.text()) : " ");
  bool buttons_given = false;
  if (buttons.IsArray() && buttons.array() && !buttons.array()->items.empty()) {
    buttons_given = true;
    for (const Value& caption : buttons.array()->items) box.captions.push_back(CVALTOCHAR(caption));
  } else if (buttons.IsNumber()) {
    buttons_given = true;
    box.seconds = buttons.num();
  }
  if (box.captions.empty()) box.captions.push_back("&Aceptar");
  const bool many = buttons.IsArray() && box.captions.size() > 1;
  box.type = type.IsNumber() ? static_cast<int>(type.num()) : (many ? 2 : 1);
  if (box.type < 1 || box.type > 4) box.type = 1;
  const std::string box_title =
      title.IsText() ? title.text() : std::string("Atención"_w);

  gui::MessageBoxRequest request;
  request.kind = std::string(kind);
  request.title = box_title;
  request.text = box.text;
  request.buttons = box.captions;
  for (size_t i = 0; i < box.captions.size(); ++i) request.results.push_back(static_cast<int>(i) + 1);
  request.default_button = 0;
  request.icon = kBoxTypes[box.type - 1].icon;
  request.cancel_result = 0;

  int pressed = 0;
  if (const std::optional<int> answer = gui::OfferMessageBox(request)) {
    gui::MessageBeep(kBoxTypes[box.type - 1].sound);
    pressed = *answer >= 1 && *answer <= static_cast<int>(box.captions.size()) ? *answer : 0;
  } else {
    pressed = RunBoxDialog(box, box_title);
  }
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
  lay.text_height = gui::DrawText(dc, text, calc, gui::kDtCalcRect | gui::kDtWordBreak) + 15;
  lay.client_height = 3 * l + lay.text_height + 4 + (l + 8);
  lay.window_height = lay.client_height + gui::GetSystemMetrics(gui::SM_CYCAPTION);
  lay.text_rect = gui::Rect{70, 2 * l, 70 + lay.text_width, 2 * l + lay.text_height};
  lay.icon_at = gui::Point{18, l};
  const int top = lay.client_height - l - (l + 8);
  for (int i = 0; i < n; ++i) {
    const int k = n - i;  // 1 for the last button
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
  return Wrapper("MSGYESNO", value, title, "Información"_w, {"&Sí"_w, "&No"}, 2) == 1;
}
bool MSGNOYES(const Value& value, const Value& title) {
  return Wrapper("MSGNOYES", value, title, "Atención"_w, {"&No", "&Sí"_w}, 2) == 1;
}
bool MSGRETRYCANCEL(const Value& value, const Value& title) {
  return Wrapper("MSGRETRYCANCEL", value, title, "Atención"_w, {"&Reintentar", "Cancelar"}, 2) ==
         1;
}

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
