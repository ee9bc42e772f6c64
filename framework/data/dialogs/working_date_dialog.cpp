/*
 * Shows a pixel-placed dialog for changing the working date. It holds a date get bound to a shared
 * value, a calendar button that asks a date picker by name, and accept and cancel buttons. Before
 * the dialog the main window's message bar switches to four-digit years, and after it back to two.
 * Only an accepted, non-empty date is stored with DSETDATE, and the working date is read again as
 * the result.
 */
#include "framework/data/dialogs/working_date_dialog.h"

#include <memory>
#include <span>
#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/working_date.h"
#include "platform/gui/color.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/msgbar.h"
#include "ui/look/btnbmp.h"
#include "ui/look/say.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace {

constexpr int kWorkingDateHelpTopic = 999001001;

std::shared_ptr<ui::TMsgBar> MessageBarOf(ui::TWindow* window) {
  // A null window has no message bar; then only the date format changes.
  return window == nullptr ? nullptr : window->oMsgBar;
}

// The bar's indicators go off while the date format changes and come back on after it.
void ShowYearsAs(ui::TWindow* main, const char* format, bool with_clock) {
  std::shared_ptr<ui::TMsgBar> bar = MessageBarOf(main);
  if (bar != nullptr) {
    // The clock is switched only when asked, so the call made after the dialog leaves it as it is.
    if (with_clock) bar->ClockOff();
    bar->DateOff();
    bar->KeybOff();
  }
  Sets().date_format = format;
  if (bar != nullptr) {
    bar->KeybOn();
    bar->DateOn();
    if (with_clock) bar->ClockOn();
    bar->Refresh();
  }
}

Value Block(std::function<Value(Args)> fn) { return Value::FromBlock(MakeNativeBlock(std::move(fn))); }

}  // namespace

Value DGETDATE(ui::TWindow* owner) {
  // A definite "0" refuses before anything is shown or the bar is touched; any other answer, or no
  // CACCESOMENU at all, goes on.
  if (const auto access = CallIfRegistered("CACCESOMENU", {Value::Text("dGetDate")});
      access && access->IsText() && TrimBlanks(access->text()) == "0") {
    return Value::Logical(false);
  }
  const std::shared_ptr<ui::TWindow> main = MainWindow();
  if (owner == nullptr) owner = main.get();
  const Value working = DSETDATE();
  // The edit value starts from the working date, or from an empty date when none is set. The get
  // and the calendar block share it.
  auto edit = std::make_shared<Value>(working.IsDate() ? working : Value::FromDate(Date()));

  ShowYearsAs(main.get(), "dd-mm-yyyy", /*with_clock=*/true);

  ui::TDialog::Options options;
  options.top = 100;
  options.left = 150;
  options.bottom = 200;
  options.right = 350;
  options.pixel = true;
  options.title = std::string(" Cambio fecha de trabajo");
  options.style = gui::DS_MODALFRAME | gui::WS_VISIBLE | gui::WS_POPUP | gui::WS_CAPTION |
                  gui::WS_SYSMENU;
  options.owner = owner;
  options.font = DialogFont();
  options.help_id = kWorkingDateHelpTopic;
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();
  const Value self = Value::FromObject(dialog);

  ui::TSay::NewOptions label;
  label.row = 12;
  label.col = 10;
  label.pixel = true;
  label.width = 70;
  label.height = 16;
  label.text = kDarkBlue;
  label.get = [] { return Value::Text("Nueva fecha"); };

  auto field = std::make_shared<ui::TGet>();
  {
    std::vector<Value> args(20);
    args[0] = Value::Int(8);
    args[1] = Value::Int(82);
    // Called with an argument, the block stores what the get typed; without one it returns the
    // current value.
    args[2] = Block([edit](Args a) {
      if (a.size() > 0) *edit = a[0];
      return *edit;
    });
    args[3] = self;
    args[4] = Value::Int(80);
    args[5] = Value::Int(22);
    // The picture fits the four-digit year format that was set just before.
    args[6] = Value::Text("99-99-9999");
    args[8] = Value::Int(gui::GetSysColor(gui::kColorWindowText));
    args[9] = Value::Int(gui::GetSysColor(gui::kColorWindow));
    args[13] = Value::Logical(true);
    field->New(Args(std::span<Value>(args)));
  }

  auto button = [&](int row, int col, int width, const char* caption, Value action) {
    std::vector<Value> args(17);
    args[0] = Value::Int(row);
    args[1] = Value::Int(col);
    args[2] = Value::Text(caption);
    args[3] = self;
    args[4] = std::move(action);
    args[5] = Value::Int(width);
    args[6] = Value::Int(22);
    args[10] = Value::Logical(true);
    auto control = std::make_shared<ui::TButton>();
    control->New(Args(std::span<Value>(args)));
    return control;
  };
  // The calendar button: the picture "lupaDate"; the picker lives with the date controls and is
  // asked by name.
  auto calendar = std::make_shared<ui::TBtnBmp>();
  {
    std::vector<Value> args(20);
    args[0] = Value::Int(8);
    args[1] = Value::Int(166);
    args[2] = Value::Int(22);
    args[3] = Value::Int(22);
    args[4] = Value::Text("lupaDate");
    args[8] = Block([edit, field](Args) {
      const auto picked = CallIfRegistered(
          "QZ_MSGDATE", {*edit, Value::Text("Seleccione fecha"), Value::FromObject(field)});
      // Only a date answer replaces the field; a missing picker or a pick that gives no date
      // leaves it as it was.
      if (picked && picked->IsDate()) field->SetValue(*picked);
      return Value();
    });
    args[9] = self;
    calendar->cToolTip = "Calendario";
    calendar->New(Args(std::span<Value>(args)));
  }
  bool accepted = false;
  // This is the only place that sets accepted, so Cancel or closing the window keeps it false.
  button(44, 14, 80, "&Aceptar", Block([dlg, &accepted](Args) {
           accepted = true;
           dlg->End(1);
           return Value();
         }));
  button(44, 104, 80, "&Cancelar", Block([dlg](Args) {
           dlg->End(2);
           return Value();
         }));

  ui::TDialog::ActivateOptions activate;
  activate.centered = true;
  // The label is made on the live dialog (a label made before its dialog has a window waits
  // for a template item of its id, which a dialog built in memory does not have).
  activate.init = [&label](ui::TDialog& live) {
    ui::TSay::New(&live, label);
    return true;
  };
  dialog->Activate(activate);

  // An accepted field that was emptied keeps the old working date.
  if (accepted && edit->IsDate() && !edit->date().empty()) DSETDATE(*edit);
  ShowYearsAs(main.get(), "dd-mm-yy", /*with_clock=*/false);
  // The working date is read again, so the result is the new date when one was stored and the
  // previous date otherwise.
  return DSETDATE();
}

void RegisterWorkingDateDialogFunctions(FunctionTable& table) {
  table.Register("DGETDATE", [](Args a) -> Value {
    ui::TWindow* owner = nullptr;
    // An argument that is not a window object leaves owner null, and DGETDATE then uses the main
    // window.
    if (a[0].IsObject()) owner = dynamic_cast<ui::TWindow*>(a[0].object().get());
    return DGETDATE(owner);
  });
}

}  // namespace xb::framework
