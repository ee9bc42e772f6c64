/*
 * REPORTINCACCESO builds and runs the report dialog. It reads the log's first and last dates and
 * the users' first and last codes as starting values. Each dialog value lives in a Variable whose
 * shared Value is read and written through a native block, and the gets and radio groups of the
 * template are bound to these blocks. Accept takes any pending typing, checks the codes with
 * LEXIST and the dates' order, fills an IncidentSelection, and passes it to DOREPORTINCACCESO and
 * then to PrintIncidentReport. RegisterIncidentReportFunctions exposes it by name with the aliases
 * trimmed.
 */
#include "framework/users/incident_report.h"

#include <functional>
#include <memory>
#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/validators.h"
#include "framework/users/incident_log.h"
#include "framework/users/users_files.h"
#include "platform/db/workarea.h"
#include "platform/gui/message.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/object.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/say.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace incident_report {

// Resource number of the dialog template; the constants after it are the ids of its controls.
constexpr int kDialog = 20090;
constexpr int kByDate = 91, kByUser = 92;
constexpr int kAll = 93, kCorrect = 94, kRefused = 95, kCancelled = 96;
constexpr int kNameFrom = 88, kNameTo = 89;
constexpr int kCodeFrom = 101, kCodeTo = 102, kDateFrom = 103, kDateTo = 104;
constexpr int kAccept = 550, kCancel = 551, kHelp = 540;
constexpr int kUserNameField = 2;  // cNombre
constexpr std::string_view kNoSuchUser = "Usuario no existe";

// A variable of the dialog with its get/set block.
struct Variable {
  // Shared so that the block, the validation closures and Accept all see one value; the block
  // holds its own copy of the pointer, not a reference to the Variable.
  std::shared_ptr<Value> value;
  Value block;
  explicit Variable(Value initial) : value(std::make_shared<Value>(std::move(initial))) {
    block = Value::FromBlock(MakeNativeBlock([v = value](Args a) {
      // A call with a non-nil first argument sets the value; every call answers the current value,
      // so a nil argument only reads it.
      if (a.size() > 0 && !a[0].IsNil()) *v = a[0];
      return *v;
    }));
  }
};

// Name of the user with this code, trimmed, found by an exact seek in order 1; the empty string
// when no row matches.
std::string NameOf(db::WorkArea& users, const Value& code) {
  KeepPlace kept(users);
  users.SetOrder(1);
  if (!users.Seek(code, /*soft=*/false)) return {};
  return std::string(TrimBlanks(FieldNamed(users, "cNombre").AsText()));
}

// Field `name` of the first and of the last record of `area` in its current order; the area
// keeps its record.
std::pair<Value, Value> FirstAndLast(db::WorkArea& area, std::string_view name) {
  const db::WorkArea::Position kept = area.Save();
  area.GoTop();
  Value first = FieldNamed(area, name);
  area.GoBottom();
  Value last = FieldNamed(area, name);
  area.Restore(kept);
  return {std::move(first), std::move(last)};
}

// Redefines the template's get `id` through a 14-slot argument array: slot 0 the id, 1 the
// variable's block, 2 the dialog, 4 the picture only when one is given, 5 a valid clause that
// wraps `valid`; the other slots stay nil.
std::shared_ptr<ui::TGet> EntryField(ui::TDialog& dialog, int id, const Variable& variable,
                                     std::string_view picture, std::function<bool()> valid) {
  auto get = std::make_shared<ui::TGet>();
  std::vector<Value> args(14);
  args[0] = Value::Int(id);
  args[1] = variable.block;
  args[2] = Value::FromObject(dialog.shared_from_this());
  if (!picture.empty()) args[4] = Value::Text(std::string(picture));
  args[5] = Value::FromBlock(
      MakeNativeBlock([valid = std::move(valid)](Args) { return Value::Logical(valid()); }));
  get->ReDefine(Args(args));
  return get;
}

// The same for a radio group: slot 0 the block, 1 the dialog, 3 the ids in option order, so option
// 1 is the first id.
std::shared_ptr<ui::TRadMenu> RadioGroup(ui::TDialog& dialog, const Variable& variable,
                                         std::vector<Value> ids) {
  auto menu = std::make_shared<ui::TRadMenu>();
  std::vector<Value> args(11);
  args[0] = variable.block;
  args[1] = Value::FromObject(dialog.shared_from_this());
  args[3] = Value::NewArray(std::move(ids));
  menu->ReDefine(Args(args));
  return menu;
}

// Fails only when both are non-empty dates and `to` is before `from`. Equal dates pass. For
// example, from 05-08-11 to 01-08-11 fails, and from 05-08-11 to 05-08-11 passes.
bool DatesInOrder(const Value& from, const Value& to) {
  return !from.IsDate() || !to.IsDate() || from.date().empty() || to.date().empty() ||
         Compare(to, from) >= 0;
}

}  // namespace incident_report

bool REPORTINCACCESO(const IncidentReportTables& tables, const Value& browse,
                     ui::TWindow* owner) {
  using namespace incident_report;
  db::WorkArea* users = AreaNamed(tables.users);
  db::WorkArea* log = AreaNamed(tables.log);
  // The temporary table is only checked for here; later it is reached by its alias.
  if (users == nullptr || log == nullptr || AreaNamed(tables.temp) == nullptr) return false;

  // Order 1 of the log is used as its date order, so FirstAndLast gives the earliest and latest
  // FECHA; the users table stays in its current order.
  log->SetOrder(1);
  const auto [first_date, last_date] = FirstAndLast(*log, "FECHA");
  const auto [first_code, last_code] = FirstAndLast(*users, "cCodigo");
  // Both radio variables start at option 1: by date, all kinds.
  Variable order(Value::Int(1)), kind(Value::Int(1));
  Variable code_from(first_code), code_to(last_code);
  Variable date_from(first_date), date_to(last_date);

  ui::TDialog::Options options;
  options.resource = gui::ResourceName(kDialog);
  options.font = DialogFont();
  options.owner = owner != nullptr ? owner : MainWindow().get();
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();

  const auto order_radios = RadioGroup(*dlg, order, {Value::Int(kByDate), Value::Int(kByUser)});
  const auto kind_radios = RadioGroup(
      *dlg, kind,
      {Value::Int(kAll), Value::Int(kCorrect), Value::Int(kRefused), Value::Int(kCancelled)});
  const std::string users_alias = tables.users;
  std::vector<std::shared_ptr<ui::TSay>> names;
  for (const auto& [label, code] : {std::pair{kNameFrom, &code_from}, {kNameTo, &code_to}}) {
    // Each name is computed once from the starting code, and its label's block answers that fixed
    // text; the label is also handed to LEXIST below.
    const Value name = Value::Text(NameOf(*users, *code->value));
    names.push_back(ui::TSay::ReDefine(label, [name] { return name; }, dlg));
  }
  // Makes a valid clause for a code field. It reads the shared value when called, so it checks
  // what is held then, and it copies the alias so it does not depend on `tables`.
  const auto user_exists = [users_alias](const Variable& code,
                                          const std::shared_ptr<ui::TSay>& say) {
    return [users_alias, value = code.value, say] {
      return LEXIST(*value, users_alias, 1, kNoSuchUser, kUserNameField, Value::FromObject(say));
    };
  };
  std::vector<std::shared_ptr<ui::TGet>> fields;
  fields.push_back(EntryField(*dlg, kCodeFrom, code_from, "@!", user_exists(code_from, names[0])));
  fields.push_back(EntryField(*dlg, kCodeTo, code_to, "@!", user_exists(code_to, names[1])));
  fields.push_back(EntryField(*dlg, kDateFrom, date_from, "", [] { return true; }));
  // Only the last date is checked against the first; the first date accepts anything.
  fields.push_back(EntryField(*dlg, kDateTo, date_to, "", [&date_from, &date_to] {
    return DatesInOrder(*date_from.value, *date_to.value);
  }));

  bool ran = false;
  std::vector<std::shared_ptr<ui::TButton>> buttons;
  buttons.push_back(ActionButton(*dlg, kAccept, [&] {
    // A field keeps its typing until it loses the focus, and Accept may be pressed without
    // leaving it: take it, then check every field, visited or not.
    for (const auto& field : fields) {
      if (field->oGet->changed()) field->oGet->Assign();
    }
    // The checks run in order and stop at the first failure. The focus goes to that field: index 0
    // or 1 for a code, index 3 (the last date) for the dates. For example, a bad "from" code
    // focuses field 0 even when the dates are also wrong.
    const bool from_ok = user_exists(code_from, names[0])();
    const bool to_ok = from_ok && user_exists(code_to, names[1])();
    const bool all_ok = to_ok && DatesInOrder(*date_from.value, *date_to.value);
    if (!all_ok) {
      fields[!from_ok ? 0 : !to_ok ? 1 : 3]->SetFocus();
      return;
    }
    IncidentSelection s;
    // Any option other than 2 counts as by date; an option below 1 falls back to kind 1 (all).
    s.order = order_radios->nOption() == 2 ? 2 : 1;
    s.kind = kind_radios->nOption() >= 1 ? kind_radios->nOption() : 1;
    s.code_from = std::string(code_from.value->AsText());
    s.code_to = std::string(code_to.value->AsText());
    s.date_from = *date_from.value;
    s.date_to = *date_to.value;
    // The dialog is disabled while the copy and the print run and is then ended with 1. Only this
    // path sets `ran`, so Cancel and Help give false.
    dlg->Disable();
    DOREPORTINCACCESO(tables.log, tables.temp, s);
    PrintIncidentReport(tables.temp, IncidentSubtitle(s));
    ran = true;
    dlg->End(1);
  }));
  // Cancel ends the dialog with 2. Help sends F1 to the dialog as a key press and leaves the
  // dialog open.
  buttons.push_back(ActionButton(*dlg, kCancel, [dlg] { dlg->End(2); }, /*cancels=*/true));
  buttons.push_back(ActionButton(
      *dlg, kHelp, [dlg] { gui::SendMessage(dlg->hWnd, gui::WM_KEYDOWN, gui::VK_F1, 0); },
      /*cancels=*/true));

  ui::TDialog::ActivateOptions activate;
  activate.centered = true;
  // Activate returns once the dialog has ended. Then the users table goes to its top and the
  // browse, when it is an object, is sent Refresh, whether or not the report ran.
  dialog->Activate(activate);

  users->GoTop();
  if (browse.IsObject() && browse.object() != nullptr) browse.object()->Send("Refresh");
  return ran;
}

void RegisterIncidentReportFunctions(FunctionTable& table) {
  // a[0] is the browse and a[1] to a[3] are the aliases, trimmed of blanks. No owner is passed, so
  // the main window owns the dialog.
  table.Register("REPORTINCACCESO", [](Args a) {
    IncidentReportTables tables;
    tables.users = std::string(TrimBlanks(a[1].AsText()));
    tables.log = std::string(TrimBlanks(a[2].AsText()));
    tables.temp = std::string(TrimBlanks(a[3].AsText()));
    return Value::Logical(REPORTINCACCESO(tables, a[0]));
  });
}

}  // namespace xb::framework
