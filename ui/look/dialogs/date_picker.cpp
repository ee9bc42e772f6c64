/*
 * A modal calendar dialog and the small one-value input box it asks with, plus their registration
 * as script functions. QZ_MSGDATE builds a DatePicker on its own stack, lists it in OpenPickers
 * for the dialog's lifetime, and creates 42 DayButtons before the dialog opens. Once the dialog
 * has a window, its init step adds the long-date label, the weekday header and the menu bar. Menu
 * items call MOVECALENDAR, which takes the pressed button's date, computes CalendarMove, refills
 * the grid through Fill and stores the new date as the result. A day click or the menu's "&Hoy" or
 * "&Aceptar" ends the dialog with 1, which QZ_MSGDATE reads as accept.
 */
#include "ui/look/dialogs/date_picker.h"

#include "ui/look/dialogs/colours.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "framework/data/startup.h"
#include "platform/gui/color.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message.h"
#include "platform/gui/window.h"
#include "platform/kit/brush.h"
#include "platform/os/clock.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/menu.h"
#include "ui/look/appearance.h"
#include "ui/look/say.h"
#include "ui/window/dialog.h"

namespace xb::ui {

using namespace xb::literals;

namespace {

constexpr const char* kDayButtonClass = "TQZDayBtn";
// Columns are placed as (14*i-12)*kUnit for i = 1..7, so the lefts are 4, 32, ... 172 and each
// button is 12*kUnit-1 = 23 pixels wide.
constexpr int kUnit = 2;      // the picker's columns and the input box, in pixels
// Row r = 2..7 has its top at 36+(r-2)*18, so the last row starts at 126; each button is 16 pixels
// high, leaving 2 pixels between rows.
constexpr int kGridTop = 36;  // the day rows: 18 pixels apart, under the weekday header
constexpr int kRowStep = 18;
constexpr int kWeeks = 6;

const std::array<std::string_view, 7> kWeekdayHeader = {"Lun", "Mar", "Mie", "Jue",
                                                        "Vie", "Sab", "Dom"};

// With dow 1..7 the index (dow-1)%7 runs 0..6, so Sunday maps to "Domingo".
std::string_view WeekdayName(int dow) {  // 1 = Sunday
  static const std::array<std::string_view, 7> names = {
      "Domingo", "Lunes", "Martes", "Miércoles"_w, "Jueves", "Viernes", "Sábado"_w};
  return names[(dow - 1) % 7];
}

std::string_view MonthName(int month) {
  static const std::array<std::string_view, 12> names = {
      "Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
      "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
  return names[(month - 1) % 12];
}

Date Today() {
  const os::WallTime now = os::CurrentClock().Now();
  return Date::FromYmd(now.year, now.month, now.day);
}

// Adding through the Julian day number lets Date handle month and year boundaries.
Date AddDays(Date d, int n) { return Date::FromJulian(d.julian() + n); }

int MonthOf(Date d) {
  int y, m, day;
  d.ToYmd(y, m, day);
  return m;
}

// "%2d" pads single digits to two characters (5 gives " 5"), matching the padding of
// DDATETOSTRING.
std::string DayCaption(Date d) {
  int y, m, day;
  d.ToYmd(y, m, day);
  char text[8];
  std::snprintf(text, sizeof text, "%2d", day);
  return text;
}

}  // namespace

// Named (not file-local) because DatePicker, declared in the header, holds them.
namespace date_picker_grid {

// A day of the grid: a flat button drawn raised, or sunken while pressed, with its day number in
// the colour of the rule.
class DayButton : public TControl {
 public:
  std::string_view WndClassName() const override { return kDayButtonClass; }
  void Paint(gui::Dc& dc) override {
    gui::Rect r = gui::GetClientRect(hWnd);
    gui::FillRect(dc, r, *gui::GetSysColorBrush(gui::kColorBtnFace));
    gui::Rect edge = r;
    gui::DrawEdge(dc, edge, pressed ? gui::kEdgeSunken : gui::kEdgeRaised, gui::kBfRect);
    if (oFont != nullptr) dc.SelectObject(oFont->hFont());
    dc.SetBkMode(gui::kTransparent);
    dc.SetTextColor(static_cast<gui::ColorRef>(colour));
    gui::DrawText(dc, cCaption, r, gui::kDtCenter | gui::kDtVCenter | gui::kDtSingleLine);
  }
  // Any left-button release on the button runs on_click, whatever its position; ClickDay takes the
  // same path.
  bool LButtonUp(int row, int col, gui::WParam keys) override {
    if (on_click) {
      auto click = on_click;  // the dialog may end (and this button go) during the click
      click();
    }
    return true;
  }
  // Written by Fill; when the button is clicked, this is the date the picker returns.
  Date date;
  int colour = 0;
  // Fill sets this only on the button whose date it was given; MOVECALENDAR reads it as the base
  // of a move.
  bool pressed = false;
  std::function<void()> on_click;
};

}  // namespace date_picker_grid

namespace {

using date_picker_grid::DayButton;

void RegisterDayButtonClass() {
  TControl::RegisterKitClass(kDayButtonClass);
}

// At most one hook waits; bStart empties it with std::exchange, so it runs for one picker only.
DatePickerHook& PendingPickerHook() {
  static DatePickerHook hook;
  return hook;
}

// The pickers open now, innermost last, for MOVECALENDAR and BUILDMENU by name (they name the
// picker by its dialog).
std::vector<DatePicker*>& OpenPickers() {
  static std::vector<DatePicker*> pickers;
  return pickers;
}

// Keeps a stack-allocated picker listed in OpenPickers only while QZ_MSGDATE runs, so script
// lookups never reach a finished picker.
class PickerOpen {
 public:
  explicit PickerOpen(DatePicker* picker) : picker_(picker) { OpenPickers().push_back(picker); }
  ~PickerOpen() { std::erase(OpenPickers(), picker_); }
  PickerOpen(const PickerOpen&) = delete;
  PickerOpen& operator=(const PickerOpen&) = delete;

 private:
  DatePicker* picker_;
};

}  // namespace

// selected is the date the picker opened on; result is what an accept returns, changed by day
// clicks, moves and "&Hoy".
class DatePicker {
 public:
  std::shared_ptr<TDialog> dialog;
  std::shared_ptr<TSay> long_date;              // cargo "FECHA"
  std::vector<std::shared_ptr<TSay>> weekdays;  // cargo "DIAS"
  std::vector<std::shared_ptr<DayButton>> days;
  Date selected, result;
  std::shared_ptr<kit::TFont> font;

  // Dates, captions, colours, pressed state and tooltips of the grid for `date`.
  void Fill(Date date) {
    const Date today = Today();
    const int month = MonthOf(date);
    // Example: for 15 March 2011, 1 March is a Tuesday, so the grid runs from Monday 28 February
    // through 10 April (42 days).
    Date day = CalendarGridStart(date);
    for (const auto& button : days) {
      button->date = day;
      button->Cargo = Value::FromDate(day);
      button->cCaption = DayCaption(day);
      // Before the dialog is activated no window exists, so only cCaption is set and the window
      // takes it when created.
      if (button->hWnd != 0) gui::SetWindowText(button->hWnd, button->cCaption);
      button->colour = CalendarDayColour(day, today, date, month);
      button->pressed = day == date;
      // Today wins over the selected day, as it does in CalendarDayColour.
      button->cToolTip = day == today ? "Hoy" : day == date ? "Selección"_w : "";
      day = AddDays(day, 1);
    }
  }
};

// Builds the weekday name, ", ", the day padded to two characters, the month name and the year
// with four zero-padded digits.
std::string DDATETOSTRING(Date date) {
  if (date.empty()) return {};
  int y, m, d;
  date.ToYmd(y, m, d);
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, "%2d", d);
  std::string text(WeekdayName(date.DayOfWeek()));
  text += ", ";
  text += numbers;
  text += " ";
  text += MonthName(m);
  std::snprintf(numbers, sizeof numbers, " %04d", y);
  return text + numbers;
}

Date CalendarGridStart(Date any_day) {
  int y, m, d;
  any_day.ToYmd(y, m, d);
  Date day = Date::FromYmd(y, m, 1);
  while (day.DayOfWeek() != 2) day = AddDays(day, -1);  // 2 = Monday
  return day;
}

int CalendarDayColour(Date day, Date today, Date selected, int shown_month) {
  // Today comes first, then the selected day; any other day is coloured by whether it belongs to
  // the month shown.
  if (day == today) return kDayToday;
  if (day == selected) return kDaySelected;
  return MonthOf(day) == shown_month ? kDayOfMonth : kDayOtherMonth;
}

Date CalendarMove(Date base, int mode, int days) {
  // Modes 5 and 6 shift by days first and then fall through the switch unchanged; modes outside
  // 1..6 return base.
  if (mode == 5) base = AddDays(base, days);
  if (mode == 6) base = AddDays(base, -days);
  int y, m, d;
  base.ToYmd(y, m, d);
  switch (mode) {
    case 1:
      if (--m < 1) {
        m = 12;
        --y;
      }
      break;
    case 2:
      if (++m > 12) {
        m = 1;
        ++y;
      }
      break;
    case 3:
      --y;
      break;
    case 4:
      ++y;
      break;
    default:
      break;
  }
  Date moved = Date::FromYmd(y, m, d);
  while (moved.empty() && d > 1) moved = Date::FromYmd(y, m, --d);
  return moved;
}

void MOVECALENDAR(DatePicker& picker, int mode, const std::function<void(Date)>& set_date) {
  Date base = Today();
  for (const auto& button : picker.days) {
    if (button->pressed) {
      base = button->date;
      // The flag is cleared here because Fill sets it again on the moved date.
      button->pressed = false;
      break;
    }
  }
  int days = 0;
  if (mode == 5 || mode == 6) {
    Value n = Value::Int(0);
    // If the box is cancelled, n keeps 0, so modes 5 and 6 then redraw the same date.
    MSGGET("Días"_w, mode == 5 ? "Sumar :" : "Restar :", &n);
    days = static_cast<int>(n.AsNumber(0));
  }
  const Date moved = CalendarMove(base, mode, days);
  // An empty date leaves the labels and the grid untouched.
  if (moved.empty()) return;
  picker.long_date->VarPut(Value::Text(DDATETOSTRING(moved)));
  picker.Fill(moved);
  for (const auto& button : picker.days) button->Refresh();
  picker.long_date->Refresh();
  // In QZ_MSGDATE this stores the new date as the result, so a later accept returns it.
  if (set_date) set_date(moved);
}

std::shared_ptr<TMenu> BUILDMENU(DatePicker& picker, const std::function<void(Date)>& set_date) {
  TDialog* dialog = picker.dialog.get();
  auto bar = TMenu::New(false, dialog);
  // Each item's action captures the picker by reference, so the menu must not outlive the picker.
  auto move = [&picker, set_date](int mode) {
    return ActionBlock([&picker, set_date, mode] { MOVECALENDAR(picker, mode, set_date); });
  };
  auto submenu = [&](std::string_view prompt, std::string_view first, int first_mode,
                     std::string_view second, int second_mode) {
    auto menu = TMenu::New(true, dialog);
    menu->Add(TMenuItem::New(first, {}, false, true, move(first_mode)));
    menu->Add(TMenuItem::New(second, {}, false, true, move(second_mode)));
    bar->Add(TMenuItem::NewPopup(prompt, menu), true);
  };
  // Stores today as the result before ending with 1, so QZ_MSGDATE returns today.
  bar->Add(TMenuItem::New("&Hoy", {}, false, true, ActionBlock([dialog, set_date] {
                            if (set_date) set_date(Today());
                            dialog->End(1);
                          })),
           true);
  submenu("An&t.", "&Mes", 1, "&Año"_w, 3);
  submenu("&Sig.", "&Mes", 2, "&Año"_w, 4);
  submenu("+/-", "&Sumar días"_w, 5, "&Restar días"_w, 6);
  // Ends with 1 keeping the current result: the opening date, or the last move.
  bar->Add(TMenuItem::New("&Aceptar", {}, false, true, ActionBlock([dialog] { dialog->End(1); })), true);
  return bar;
}

Value QZ_MSGDATE(const Value& date, const Value& title_arg, TGet* get) {
  RegisterDayButtonClass();
  DatePicker picker;
  const PickerOpen open(&picker);
  // A non-date or empty argument opens the picker on today.
  picker.selected = date.IsDate() && !date.date().empty() ? date.date() : Today();
  picker.result = picker.selected;
  const std::string title =
      title_arg.IsText() ? std::string(title_arg.text()) : std::string("Seleccione una fecha");
  // The system font's face, 8 pixels high.
  const gui::FontPtr system_font = gui::GetStockFont(gui::kSystemFont);
  picker.font = kit::TFont::New(
      system_font != nullptr ? system_font->log_font().face : framework::CFONTNAME(), 0, -8);
  const std::shared_ptr<kit::TCursor> hand = kit::TCursor::New("HAND");

  TDialog::Options options;
  options.title = title;
  options.pixel = true;
  options.width = 200;
  options.height = 190;
  options.font = picker.font;
  picker.dialog = TDialog::New(options);
  TDialog& dialog = *picker.dialog;

  // Six rows of seven in creation order, so day index n is (r-2)*7+(i-1), the index ClickDay and
  // the view use.
  for (int r = 2; r <= kWeeks + 1; ++r) {
    for (int i = 1; i <= 7; ++i) {
      auto button = std::make_shared<DayButton>();
      button->oWnd = &dialog;
      button->nStyle = gui::WS_CHILD | gui::WS_VISIBLE;
      button->nTop = kGridTop + (r - 2) * kRowStep;
      button->nLeft = (14 * i - 12) * kUnit;
      button->nBottom = button->nTop + kRowStep - 2;
      button->nRight = button->nLeft + 12 * kUnit - 1;
      button->oFont = picker.font;
      button->oCursor = hand;
      DayButton* self = button.get();
      // A raw pointer is enough here because picker.days owns the button for as long as the dialog
      // runs.
      button->on_click = [&picker, self] {
        picker.result = self->date;
        picker.dialog->End(1);
      };
      button->Register(button);
      picker.days.push_back(button);
    }
  }
  // Filled before activation, so the buttons already have their dates and captions when their
  // windows are made.
  picker.Fill(picker.selected);

  const auto set_date = [&picker](Date d) { picker.result = d; };
  dialog.bStart = [&picker] {
    if (DatePickerHook hook = std::exchange(PendingPickerHook(), nullptr)) hook(picker, ViewOf(picker));
  };
  TDialog::ActivateOptions activate;
  activate.centered = true;
  // The labels are made on the dialog's window as soon as it has one.
  activate.init = [&picker, set_date](TDialog& d) {
    TSay::NewOptions label;
    label.row = 2;
    label.col = 10;
    label.width = 180;
    label.height = 16;
    label.pixel = true;
    label.font = picker.font;
    label.text = static_cast<gui::ColorRef>(kDaySelected);
    // A flat label on a dialog shows its own colour only on a background of its own.
    if (!LCLASSIC().AsLogical(false)) label.back = kFlatDialogColor;
    // The text is captured once, at the opening date; later changes reach the label through VarPut
    // in MOVECALENDAR.
    const std::string long_text = DDATETOSTRING(picker.result);
    label.get = [long_text] { return Value::Text(long_text); };
    picker.long_date = TSay::New(&d, label);
    picker.long_date->Cargo = Value::Text("FECHA");
    // The weekday labels use the day buttons' column formula and width, so each header sits over
    // its column.
    for (int i = 1; i <= 7; ++i) {
      TSay::NewOptions w;
      w.row = 20;
      w.col = (14 * i - 12) * kUnit;
      w.width = 12 * kUnit;
      w.height = 14;
      w.pixel = true;
      w.centered = true;
      w.font = picker.font;
      w.text = static_cast<gui::ColorRef>(kDayToday);
      w.back = label.back;
      const std::string caption(kWeekdayHeader[i - 1]);
      w.get = [caption] { return Value::Text(caption); };
      auto say = TSay::New(&d, w);
      say->Cargo = Value::Text("DIAS");
      picker.weekdays.push_back(say);
    }
    // The menu is built here because its actions need the dialog to exist.
    d.SetMenu(BUILDMENU(picker, set_date));
    return true;
  };
  // The Enter key reaching the dialog puts the result back to the date the picker opened on.
  const Date opened_on = picker.selected;
  dialog.bKeyChar = [&picker, opened_on](int key) {
    if (key == 13) {
      gui::ProcessPendingMessages();
      // After this, whatever the menu moves set, an accept following an Enter keystroke returns
      // the opening date.
      picker.result = opened_on;
    }
  };
  dialog.Activate(activate);
  const bool accepted = dialog.nResult == 1;
  if (get != nullptr) {
    // An entry field gets the chosen date on accept, else the opening date; the returned value on
    // cancel is the argument exactly as given.
    get->VarPut(Value::FromDate(accepted ? picker.result : picker.selected));
    get->Refresh();
  }
  return accepted ? Value::FromDate(picker.result) : date;
}

// The entry edits a local copy, so *value changes only after "&A" ends the dialog with 1.
bool MSGGET(std::string_view title, std::string_view prompt, Value* value) {
  TDialog::Options options;
  options.title = std::string(title);
  options.pixel = true;
  options.width = 112;
  options.height = 52;
  options.style = gui::WS_POPUP | gui::DS_MODALFRAME;
  options.font =
      kit::TFont::New(framework::CFONTNAME(), framework::NFONTVSIZE(), framework::NFONTHSIZE());
  auto dialog = TDialog::New(options);
  Value copy = value != nullptr ? *value : Value();

  auto get = std::make_shared<TGet>();
  std::array<Value, 20> g;
  g[0] = Value::Int(12 * kUnit);
  g[1] = Value::Int(5 * kUnit);
  // Called with a non-nil argument, the block stores it in copy; either way it returns copy, so
  // typing only changes the copy.
  g[2] = Value::FromBlock(MakeNativeBlock([&copy](Args args) {
    if (args.size() > 0 && !args[0].IsNil()) copy = args[0];
    return copy;
  }));
  g[3] = Value::FromObject(dialog);
  g[4] = Value::Int(25 * kUnit);
  g[5] = Value::Int(11 * kUnit);
  g[13] = Value::Logical(true);  // pixels
  g[18] = Value::Logical(true);  // right-aligned
  get->New(Args(std::span<Value>(g)));

  auto button = std::make_shared<TButton>();
  std::array<Value, 11> b;
  b[0] = Value::Int(12 * kUnit);
  b[1] = Value::Int(36 * kUnit);
  b[2] = Value::Text("&A");
  b[3] = Value::FromObject(dialog);
  TDialog* d = dialog.get();
  b[4] = ActionBlock([d] { d->End(1); });
  b[5] = Value::Int(15 * kUnit);
  b[6] = Value::Int(10 * kUnit);
  b[9] = Value::Logical(true);   // default button
  b[10] = Value::Logical(true);  // pixels
  button->New(Args(std::span<Value>(b)));

  TDialog::ActivateOptions activate;
  activate.centered = true;
  activate.init = [&](TDialog& shown) {
    TSay::NewOptions label;
    label.row = 2 * kUnit;
    label.col = 5 * kUnit;
    label.width = 29 * kUnit;
    label.height = 8 * kUnit;
    label.pixel = true;
    const std::string prompt_text(prompt);
    label.get = [prompt_text] { return Value::Text(prompt_text); };
    TSay::New(&shown, label);

    return true;
  };
  dialog->Activate(activate);
  // On cancel *value keeps what the caller passed.
  if (dialog->nResult != 1) return false;
  if (value != nullptr) *value = copy;
  return true;
}

void OnNextDatePicker(DatePickerHook hook) { PendingPickerHook() = std::move(hook); }

DatePickerView ViewOf(DatePicker& picker) {
  DatePickerView view;
  view.dialog = picker.dialog.get();
  view.long_date = picker.long_date->GetText();
  for (const auto& w : picker.weekdays) view.weekdays.push_back(w->GetText());
  for (const auto& b : picker.days) {
    // The caption comes from the window when one exists, else from cCaption.
    view.days.push_back({b->date, b->hWnd != 0 ? gui::GetWindowText(b->hWnd) : b->cCaption,
                         b->colour, b->pressed, b->cToolTip, static_cast<int>(b->hWnd)});
  }
  return view;
}

void ClickDay(DatePicker& picker, int n) {
  // Out-of-range indexes do nothing.
  if (n < 0 || n >= static_cast<int>(picker.days.size())) return;
  picker.days[n]->LButtonUp(2, 2, 0);
}

namespace {

// The open picker of a dialog object an expression names; null when it is none.
DatePicker* PickerOfDialog(const Value& dialog) {
  if (!dialog.IsObject()) return nullptr;
  for (DatePicker* picker : OpenPickers()) {
    if (picker->dialog.get() == dialog.object().get()) return picker;
  }
  return nullptr;
}

// The block an expression gives for the picker's result date.
std::function<void(Date)> DateBlock(const Value& block) {
  // A non-block gives an empty function, and MOVECALENDAR and BUILDMENU skip empty callbacks.
  if (!block.IsBlock()) return {};
  return [block](Date d) { EvalValue(block, {Value::FromDate(d)}); };
}

}  // namespace

void RegisterDatePickerFunctions(FunctionTable& table) {
  // MOVECALENDAR(oDlg, nMode, bSetDate) and BUILDMENU(oDlg, bSetDate) on an open picker's dialog;
  // nothing (nil) for any other dialog.
  table.Register("MOVECALENDAR", [](Args args) -> Value {
    if (DatePicker* picker = PickerOfDialog(args[0])) {
      MOVECALENDAR(*picker, static_cast<int>(args[1].AsNumber(0)), DateBlock(args[2]));
    }
    return Value();
  });
  table.Register("BUILDMENU", [](Args args) -> Value {
    DatePicker* picker = PickerOfDialog(args[0]);
    return picker != nullptr ? Value::FromObject(BUILDMENU(*picker, DateBlock(args[1]))) : Value();
  });
  table.Register("DDATETOSTRING", [](Args args) -> Value {
    return Value::Text(DDATETOSTRING(args[0].IsDate() ? args[0].date() : Date()));
  });
  table.Register("QZ_MSGDATE", [](Args args) -> Value {
    // Anything other than a TGet object passes no entry field.
    TGet* get = args[2].IsObject() ? dynamic_cast<TGet*>(args[2].object().get()) : nullptr;
    return QZ_MSGDATE(args[0], args[1], get);
  });
  table.Register("MSGGET", [](Args args) -> Value {
    Value value = args[2];
    const bool ok = MSGGET(args[0].AsText(), args[1].AsText(), &value);
    // The typed value is written back to the third argument only on accept.
    if (ok && args.size() > 2) args.at(2) = value;
    return Value::Logical(ok);
  });
}

// Registers both this file's functions and those of the colours dialogs under one module.
Module LookDialogsModule() {
  return {.name = "look dialogs",
          .needs = {"look", "window layer"},
          .register_functions = [](FunctionTable& table) {
            RegisterDatePickerFunctions(table);
            RegisterColoursFunctions(table);
          }};
}

}  // namespace xb::ui
