/*
 * Manages user groups: the groups window, the form for one group, adding, modifying and deleting
 * group rows, picking a group into a caller's get, and a small code-and-description editor placed
 * on another window (MNGGRP). GRPUSER opens a dialog with a browse over the users window's groups
 * table whose buttons call LINSMODGRP, which dispatches to AddGroup, ModifyGroup, DeleteGroup or
 * SelectGroup and then refreshes the browse. AddGroup and ModifyGroup go through GroupForm, which
 * edits a GroupRow that ReadRow and WriteRow move to and from the current record. After a
 * modification, CopyGroupToUsers can push the group's access strings and expiry values into its
 * users.
 */
#include "framework/menus/user_groups.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/dialogs/record_dialogs.h"
#include "framework/data/locks.h"
#include "framework/data/validators.h"
#include "framework/menus/access_map.h"
#include "framework/menus/layout_windows.h"
#include "framework/menus/layouts.h"
#include "framework/menus/report_rights.h"
#include "framework/menus/users_window_tables.h"
#include "framework/users/dialog_fields.h"
#include "framework/users/password_dialog.h"
#include "framework/users/scrambler.h"
#include "framework/users/users_files.h"
#include "framework/users/users_tables.h"
#include "platform/db/workarea.h"
#include "platform/gui/dialog.h"
#include "platform/gui/resource.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/say.h"
#include "ui/look/appearance.h"
#include "ui/look/bar_keys.h"
#include "ui/look/btnbmp.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {
namespace user_groups {

using namespace xb::literals;

// Dialog template ids, then control ids within them; kPlusKey is the character code of '+'.
constexpr int kGroupsDialog = 20035, kGroupDialog = 20216;
constexpr int kBrowse = 300, kGroupsLabel = 80, kOptionsLabel = 81;
constexpr int kCode = 100, kDescription = 110, kExpires = 120, kDays = 130, kWarning = 140;
constexpr int kPlusKey = 43;
// Codes are padded to 3 characters and descriptions to 25, so form fields always hold their full
// width.
constexpr std::size_t kCodeWidth = 3, kDescriptionWidth = 25;

// A group's row as its form edits it.
struct GroupRow {
  // A new row starts blank at full width, with 30 days and a 7-day warning: the same values the
  // expiry box restores when it is ticked.
  std::string code = std::string(kCodeWidth, ' ');
  std::string description = std::string(kDescriptionWidth, ' ');
  bool expires = false;
  int days = 30, warning = 7;

  // The defaulted equality lets ModifyGroup skip the write when the form returns the row
  // unchanged.
  bool operator==(const GroupRow&) const = default;
};

// Reads the current record; missing or non-numeric days and warning read as 0, not as the struct's
// defaults.
GroupRow ReadRow(db::WorkArea& groups) {
  GroupRow row;
  row.code = PadTo(FieldNamed(groups, "CODIGO").AsText(), kCodeWidth);
  row.description = PadTo(FieldNamed(groups, "DESCRIPC").AsText(), kDescriptionWidth);
  row.expires = FieldNamed(groups, "CADUCAPAS").AsLogical(false);
  row.days = static_cast<int>(FieldNamed(groups, "DIASVIGEN").AsNumber(0));
  row.warning = static_cast<int>(FieldNamed(groups, "PREAVISO").AsNumber(0));
  return row;
}

// Writes into the current record, so the caller must have it appended or locked; the code is
// stored upper-cased.
void WriteRow(db::WorkArea& groups, const GroupRow& row) {
  PutNamed(groups, "CODIGO", Value::Text(ToUpper(row.code)));
  PutNamed(groups, "DESCRIPC", Value::Text(row.description));
  PutNamed(groups, "CADUCAPAS", Value::Logical(row.expires));
  PutNamed(groups, "DIASVIGEN", Value::Int(row.days));
  PutNamed(groups, "PREAVISO", Value::Int(row.warning));
}

// The group's four access strings, copied to its users; AddGroup fills each with
// kAccessStringLength zeros.
constexpr std::array<std::string_view, 4> kAccessFields = {"ACCESOS1", "ACCESOS2", "ACCESOS3",
                                                           "ACCESOS4"};
constexpr std::array<std::string_view, 3> kExpiryFields = {"CADUCAPAS", "DIASVIGEN", "PREAVISO"};

// A valid code is exactly 3 characters with no blank inside, e.g. "01" (2 characters) or "0 1" are
// refused.
bool IsGroupCode(std::string_view trimmed) {
  return trimmed.size() == kCodeWidth && trimmed.find(' ') == std::string_view::npos;
}

// Null when the value is not an object or not a browse, which callers treat as nothing to do.
ui::TWBrowse* BrowseOf(const Value& browse) {
  return browse.IsObject() ? dynamic_cast<ui::TWBrowse*>(browse.object().get()) : nullptr;
}

ui::TWindow* WindowOf(const Value& window) {
  return window.IsObject() ? dynamic_cast<ui::TWindow*>(window.object().get()) : nullptr;
}

void SendIfObject(const Value& object, std::string_view message) {
  if (object.IsObject() && object.object() != nullptr) object.object()->Send(message);
}

// The days and warning fields editable (and painted so) or not.
void SetEditable(ui::TGet& field, bool editable) {
  if (editable) {
    field.Enable();
  } else {
    field.Disable();
  }
  PaintEntry(&field, editable);
  field.Refresh();
}

// The days' check: at least 0 and above the warning.
bool DaysAccepted(const GroupRow& row) {
  // Example: 30 days with a 7-day warning passes; 7 with 7 does not, and the result of
  // DIASAVISONOVALIDOS() decides.
  if (row.days >= 0 && row.days > row.warning) return true;
  return DIASAVISONOVALIDOS();
}
// The warning's check: at least 0 and below the days; a refused value becomes 0.
bool WarningAccepted(GroupRow& row) {
  // Example: 30 days with a 30-day warning is refused and the warning becomes 0; the result is
  // false whatever DIASAVISONOVALIDOS() returns.
  if (row.warning >= 0 && row.warning < row.days) return true;
  DIASAVISONOVALIDOS();
  row.warning = 0;
  return false;
}

// The form of one group (template 20216); true when accepted, `row` then holding the values.
bool GroupForm(ui::TWindow* owner, GroupMode mode, GroupRow& row, const std::string& groups_alias) {
  const bool adding = mode == GroupMode::kAdd;
  // The administrators' group, when modified, keeps its expiry box and day fields disabled.
  const bool fixed_expiry = !adding && TrimBlanks(row.code) == kAdministratorsGroup;
  ui::TDialog::Options o;
  o.resource = gui::ResourceName(kGroupDialog);
  o.title = adding ? "Añadir grupo de usuarios"_w : "Modificar grupo de usuarios"_w;
  o.owner = owner;
  o.font = DialogFont();
  auto dialog = ui::TDialog::New(o);
  ui::TDialog* dlg = dialog.get();

  std::vector<std::shared_ptr<ui::TControl>> controls;
  // The code's validator exists only when adding, and checks both its form and that no group has
  // it yet.
  auto code = TextField(*dlg, kCode, &row.code, false,
                        adding ? std::function<bool()>([&row, &groups_alias] {
                          return GroupCodeAccepted(Value::Text(row.code), groups_alias);
                        })
                               : std::function<bool()>(),
                        {}, "@!");
  auto description = TextField(*dlg, kDescription, &row.description, false);
  auto days = NumberField(*dlg, kDays, &row.days, "999", [&row] { return DaysAccepted(row); });
  ui::TGet* days_field = days.get();
  // Declared before the warning field exists because its own validator captures it by reference;
  // it is set just after, before the dialog runs.
  ui::TGet* warning_field = nullptr;
  auto warning = NumberField(*dlg, kWarning, &row.warning, "99", [&row, &warning_field] {
    if (WarningAccepted(row)) return true;
    warning_field->Refresh();
    return false;
  });
  warning_field = warning.get();
  auto expires = BoundCheckBox(*dlg, kExpires, &row.expires);
  // Ticking the box resets days and warning to 30 and 7, clearing it sets both to 0; values typed
  // before are lost either way.
  expires->bChange = NativeBlock([&row, days_field, warning_field](Args) {
    row.days = row.expires ? 30 : 0;
    row.warning = row.expires ? 7 : 0;
    days_field->Refresh();
    warning_field->Refresh();
    SetEditable(*days_field, row.expires);
    SetEditable(*warning_field, row.expires);
    return Value();
  });
  // The controls are held here until the form returns.
  controls.insert(controls.end(), {code, description, days, warning, expires});
  // The accept action first takes pending typing into the row, then repeats the field checks,
  // focusing the first failing field; only when all pass does the dialog end with 1.
  for (auto& b : StandardButtons(*dlg, [&] {
         for (const auto& field : {code, description, days, warning}) TakeTyping(field);
         if (adding && !GroupCodeAccepted(Value::Text(row.code), groups_alias)) {
           code->SetFocus();
           return;
         }
         if (row.expires && !DaysAccepted(row)) {
           days_field->SetFocus();
           return;
         }
         if (row.expires && !WarningAccepted(row)) {
           warning_field->Refresh();
           warning_field->SetFocus();
           return;
         }
         dlg->End(1);
       })) {
    controls.push_back(b);
  }

  ui::TDialog::ActivateOptions a;
  a.centered = true;
  // When modifying the code cannot change, since it identifies the group and its users.
  a.init = [&](ui::TDialog&) {
    if (!adding) code->Disable();
    if (fixed_expiry) expires->Disable();
    SetEditable(*days_field, row.expires && !fixed_expiry);
    SetEditable(*warning_field, row.expires && !fixed_expiry);
    return true;
  };
  dialog->Activate(a);
  return dialog->nResult == 1;
}

// Writes the group's four access strings and its expiry values into every user of the group,
// all of them locked first.
void CopyGroupToUsers(db::WorkArea& groups) {
  // Returns without writing when the users table is not available. The values are taken from the
  // current group record before the users area is touched, access fields first, then expiry, and
  // the writer reads them back in that same order.
  TableForScope users(WindowUsersTable(), "Usuarios");
  if (users.area() == nullptr) return;
  std::vector<Value> values;
  for (std::string_view f : kAccessFields) values.push_back(FieldNamed(groups, f));
  for (std::string_view f : kExpiryFields) values.push_back(FieldNamed(groups, f));
  db::WorkArea& area = *users.area();
  const std::vector<uint32_t> records =
      UsersOfGroup(area, TrimBlanks(FieldNamed(groups, "CODIGO").AsText()));
  WriteLockedRecords(area, records, [&](std::size_t) {
    std::size_t i = 0;
    for (std::string_view f : kAccessFields) PutNamed(area, f, values[i++]);
    for (std::string_view f : kExpiryFields) PutNamed(area, f, values[i++]);
  });
}

// Nothing is appended when the form is cancelled.
bool AddGroup(ui::TWBrowse& browse, db::WorkArea& groups) {
  GroupRow row;
  if (!GroupForm(WindowOf(Value::FromObject(browse.shared_from_this())), GroupMode::kAdd, row,
                 groups.alias())) {
    return false;
  }
  // LNETRECADD takes no alias, so the groups area is made current for it and the previous
  // selection restored afterwards, whether or not it appended.
  const int selected = db::Areas().Select(db::Areas().AreaOf(groups.alias()));
  const bool appended = LNETRECADD();
  if (appended) {
    WriteRow(groups, row);
    for (std::string_view f : kAccessFields) {
      PutNamed(groups, f, Value::Text(std::string(kAccessStringLength, '0')));
    }
    groups.Commit();
    groups.UnlockRecord(groups.RecNo());
  }
  db::Areas().Select(selected);
  return appended;
}

// Returns false, writing nothing, when the form is cancelled or the row comes back unchanged.
bool ModifyGroup(ui::TWBrowse& browse, db::WorkArea& groups) {
  const uint32_t recno = groups.RecNo();
  const GroupRow stored = ReadRow(groups);
  GroupRow row = stored;
  if (!GroupForm(WindowOf(Value::FromObject(browse.shared_from_this())), GroupMode::kModify, row,
                 groups.alias()) ||
      row == stored) {
    return false;
  }
  if (!WriteLockedRecords(groups, {recno}, [&](std::size_t) { WriteRow(groups, row); })) {
    return false;
  }
  // When confirmed, the group's record is made current again because CopyGroupToUsers reads the
  // group's values from the current record.
  if (MSGACTUALIZARPERMISOS()) {
    groups.GoTo(recno);
    CopyGroupToUsers(groups);
  }
  groups.GoTop();
  return true;
}

// The administrators' group is never deleted, nor a group that still has users; without the users
// table nothing is deleted.
bool DeleteGroup(ui::TWBrowse& browse, db::WorkArea& groups) {
  const std::string code = ToUpper(TrimBlanks(FieldNamed(groups, "CODIGO").AsText()));
  if (code == kAdministratorsGroup) {
    ui::MSGSTOP(Value::Text("El grupo Administradores no puede eliminarse"),
                Value::Text("Atención"_w));
    return false;
  }
  {
    // The users table is held only for the check and released before the group's record is locked.
    TableForScope users(WindowUsersTable(), "Usuarios");
    if (users.area() == nullptr) return false;
    if (!UsersOfGroup(*users.area(), code).empty()) {
      ui::MSGSTOP(Value::Text("No es posible eliminar este grupo de usuarios.\n\r"
                              "Existen usuarios asignados a este grupo"),
                  Value::Text("Atención"_w));
      return false;
    }
  }
  const uint32_t recno = groups.RecNo();
  if (!LockRecordsForSave(groups, {recno})) return false;
  const bool deleted = LDELRECORD(Value::FromObject(browse.shared_from_this()));
  // The record is committed and unlocked whether or not LDELRECORD deleted it.
  groups.Commit();
  groups.UnlockRecord(recno);
  return deleted;
}

// Puts the current group's code into the get, repaints it, runs its validation and focuses it;
// false when there is no get object.
bool SelectGroup(db::WorkArea& groups, const Value& get) {
  if (!get.IsObject() || get.object() == nullptr) return false;
  ObjectRef object = get.object();
  Value code = FieldNamed(groups, "CODIGO");
  object->Send("VarPut", Args(std::span<Value>(&code, 1)));
  object->Send("Refresh");
  object->Send("lValid");
  object->Send("SetFocus");
  return true;
}

}  // namespace user_groups

// Example: "ab" trims to 2 characters and is refused without a lookup; "abc" becomes "ABC" and is
// accepted only when LNOTEXIST finds no such code in the groups table under order 1, showing
// "Grupo ya existe" otherwise.
bool GroupCodeAccepted(const Value& code, std::string_view groups_alias) {
  using namespace user_groups;
  const std::string text = ToUpper(code.AsText());
  if (!IsGroupCode(TrimBlanks(text))) return false;
  return LNOTEXIST(Value::Text(PadTo(TrimBlanks(text), kCodeWidth)), groups_alias, 1,
                   "Grupo ya existe");
}

// False without a browse area, and for any mode but adding when the browse is past its last row.
bool LINSMODGRP(const Value& groups_browse, GroupMode mode, const Value& get) {
  using namespace user_groups;
  ui::TWBrowse* browse = BrowseOf(groups_browse);
  db::WorkArea* groups = browse != nullptr ? browse->Area() : nullptr;
  if (groups == nullptr) return false;
  if (mode != GroupMode::kAdd && groups->Eof()) return false;
  // Selection returns here, before the users table's place is kept and before the browse is
  // refreshed.
  if (mode == GroupMode::kSelect) return SelectGroup(*groups, get);

  db::WorkArea* users = WindowUsersTable();
  // The users table's place is restored when this function returns, after the group operation and
  // the refresh.
  std::optional<KeepPlace> users_kept;
  if (users != nullptr) users_kept.emplace(*users);
  bool done = false;
  switch (mode) {
    case GroupMode::kAdd: done = AddGroup(*browse, *groups); break;
    case GroupMode::kModify: done = ModifyGroup(*browse, *groups); break;
    case GroupMode::kDelete: done = DeleteGroup(*browse, *groups); break;
    case GroupMode::kSelect: break;
  }
  // The browse is recounted and repainted whatever the operation's result.
  browse->ForgetCount();
  browse->UpStable();
  browse->Refresh();
  return done;
}

bool GRPUSER(const Value& users_browse, const Value& parent, bool select, const Value& key,
             const Value& get) {
  using namespace user_groups;
  (void)users_browse;
  // In select mode a numeric key other than '+' only focuses the get and reports true; no dialog
  // opens.
  if (select && key.IsNumber() && static_cast<int>(key.num()) != kPlusKey) {
    SendIfObject(get, "SetFocus");
    return true;
  }
  TableForScope groups_table(WindowGroupsTable(), "GrpUser");
  db::WorkArea* groups = groups_table.area();
  // Without a groups table the result is the same as after the dialog: true for managing, false
  // for selecting.
  if (groups == nullptr) return !select;
  std::optional<KeepPlace> kept;
  // Managing restores the groups table's place afterwards; selecting starts from the first group
  // in code order and keeps the position it ends on.
  if (!select) kept.emplace(*groups);
  groups->SetOrder(1);
  if (select) groups->GoTop();

  ui::TDialog::Options o;
  o.resource = gui::ResourceName(kGroupsDialog);
  o.title = " Grupos de usuarios";
  o.owner = WindowOf(parent);
  o.font = DialogFont();
  std::shared_ptr<ui::TDialog> dialog = CONFDLGNEW(o);
  ui::TDialog* dlg = dialog.get();

  std::shared_ptr<ui::TWBrowse> browse;
  // Selects the current group into the get unless the browse is past its last row, then closes the
  // dialog with 1.
  const auto select_and_close = [&browse, groups, &get, dlg] {
    if (!groups->Eof()) LINSMODGRP(Value::FromObject(browse), GroupMode::kSelect, get);
    dlg->End(1);
  };
  {
    // CONFBRWREDEFINE takes 24 positional arguments: control id, a block returning code and
    // description for each row, the dialog, headers, column widths, at position 9 a block that
    // runs select_and_close, and at 17 the groups alias.
    std::vector<Value> args(24);
    args[0] = Value::Int(kBrowse);
    args[1] = NativeBlock([groups](Args) {
      return Value::NewArray({FieldNamed(*groups, "CODIGO"), FieldNamed(*groups, "DESCRIPC")});
    });
    args[2] = Value::FromObject(dialog);
    args[3] = Value::NewArray({Value::Text("Código"_w), Value::Text("Descripción"_w)});
    args[4] = Value::NewArray({Value::Int(40), Value::Int(200)});
    args[9] = NativeBlock([&select_and_close](Args) {
      select_and_close();
      return Value();
    });
    args[17] = Value::Text(groups->alias());
    browse = CONFBRWREDEFINE(Args(std::span<Value>(args)));
  }
  const Value browse_value = Value::FromObject(browse);

  std::vector<std::shared_ptr<ui::TControl>> controls;
  // One hotkey letter per button, in button order, so ACTKEYS and the popup menu map a letter to
  // the button at the same position.
  std::string letters;
  std::vector<Value> buttons;
  const auto add = [&](char letter, int id, std::string_view picture, std::string_view tooltip,
                       std::string_view caption, std::function<void()> action) {
    auto button = ui::TemplatePictureButton(Value::FromObject(dialog), id,
                                            {picture, "", tooltip, caption}, std::move(action));
    controls.push_back(button);
    buttons.push_back(Value::FromObject(button));
    letters += letter;
  };
  if (select) {
    add('S', 201, "PBMPSEL1", "(S)eleccionar grupo de usuarios", "Seleccionar",
        select_and_close);
  } else {
    add('A', 201, "PBMPADD1", "(A)ñadir grupo de usuarios"_w, "Añadir"_w,
        [&] { LINSMODGRP(browse_value, GroupMode::kAdd); });
    add('M', 202, "PBMPMOD1", "(M)odificar grupo de usuarios", "Modificar",
        [&] { LINSMODGRP(browse_value, GroupMode::kModify); });
    add('E', 203, "PBMPDEL1", "(E)liminar grupo de usuarios", "Eliminar",
        [&] { LINSMODGRP(browse_value, GroupMode::kDelete); });
    add('P', 204, "PBMPMAP1", "(P) Mapa de acceso", "Mapa",
        [&] { MAPUSER(browse_value, MapKind::kGroup); });
    add('F', 205, "PBMPFON1", "(F)uente, seleccionar fuente de trabajo", "Fuente",
        [&] { ui::SELFON(*browse); });
    add('S', 206, "PBMPEND1", "(S)alir y cerrar ventana de usuarios", "Salir",
        [dlg] { dlg->End(2); });
  }
  const Value button_list = Value::NewArray(buttons);
  // Enter acts as Select in select mode and as Modify otherwise.
  const std::string enter_letter = select ? "S" : "M";
  browse->bKeyChar = NativeBlock([button_list, letters, enter_letter](Args a) {
    ui::ACTKEYS(static_cast<int>(a[0].AsNumber(0)), button_list, letters, enter_letter);
    return Value();
  });
  browse->bRClicked = NativeBlock([button_list, letters, &browse](Args a) {
    ui::POPUPMENU(static_cast<int>(a[0].AsNumber(0)), static_cast<int>(a[1].AsNumber(0)),
                  browse->hWnd, button_list, letters);
    return Value();
  });
  std::vector<std::shared_ptr<ui::TSay>> labels;
  for (int id : {kGroupsLabel, kOptionsLabel}) {
    labels.push_back(ui::TSay::ReDefine(id, {}, dlg));
  }

  ui::TDialog::ActivateOptions a;
  a.centered = true;
  a.init = [&](ui::TDialog&) {
    if (select) {
      // Select mode creates only button 201, so the template's other buttons and both labels are
      // hidden.
      for (int id : {202, 203, 204, 205, 206}) gui::ShowWindow(gui::GetDlgItem(dlg->hWnd, id), gui::SW_HIDE);
      for (auto& label : labels) label->Hide();
    }
    return true;
  };
  // CONFBROWSE runs on the browse when the dialog closes.
  a.valid = [&] {
    CONFBROWSE(*dlg, {browse.get()});
    return true;
  };
  dialog->Activate(a);
  // The groups table's place is restored before focus returns to the get (select mode) or the
  // parent window.
  kept.reset();
  SendIfObject(select ? get : parent, "SetFocus");
  return !select;
}

// Returns early when the window is not an object, the data is not an array of at least 2 items, or
// the window cannot own controls; in that last case the two items have already been padded.
void MNGGRP(const Value& window, const Value& gets, const Value& font, const Value& data,
            GroupMode mode) {
  using namespace user_groups;
  if (!window.IsObject() || !data.IsArray() || data.array()->items.size() < 2) return;
  auto values = data.array();
  // A get/set block over one data item: a text argument is stored padded to the width, and the
  // item is returned either way.
  const auto field_block = [values](std::size_t i, std::size_t width) {
    return NativeBlock([values, i, width](Args a) {
      if (a.size() > 0 && a[0].IsText()) values->items[i] = Value::Text(PadTo(a[0].text(), width));
      return values->items[i];
    });
  };
  values->items[0] = Value::Text(PadTo(values->items[0].AsText(), kCodeWidth));
  values->items[1] = Value::Text(PadTo(values->items[1].AsText(), kDescriptionWidth));
  auto* owner = dynamic_cast<ui::ControlOwner*>(window.object().get());
  if (owner == nullptr) return;
  const auto label = [&](int row, std::string text) {
    ui::TSay::NewOptions o;
    o.row = row;
    o.col = 1;
    o.get = [text] { return Value::Text(text); };
    if (font.IsObject()) o.font = std::dynamic_pointer_cast<kit::TFont>(font.object());
    return ui::TSay::New(owner, o);
  };
  const auto field = [&](int row, Value block, std::string picture, Value valid) {
    auto get = std::make_shared<ui::TGet>();
    std::vector<Value> args(21);
    args[0] = Value::Int(row);
    args[1] = Value::Int(14);
    args[2] = std::move(block);
    args[3] = window;
    args[6] = Value::Text(std::move(picture));
    args[7] = std::move(valid);
    args[10] = font;
    get->New(Args(std::span<Value>(args)));
    return get;
  };
  label(1, std::string("Código:"_w));
  label(2, std::string("Descripción:"_w));
  Value valid;
  // Only when adding is the code validated, against the groups table open at the time the check
  // runs.
  if (mode == GroupMode::kAdd) {
    valid = NativeBlock([values](Args) {
      db::WorkArea* groups = WindowGroupsTable();
      return Value::Logical(groups != nullptr && GroupCodeAccepted(values->items[0], groups->alias()));
    });
  }
  auto code = field(1, field_block(0, kCodeWidth), "@!", valid);
  auto description = field(2, field_block(1, kDescriptionWidth), "", {});
  if (mode != GroupMode::kAdd) code->Disable();
  // The caller's array of gets is replaced by the two new fields, code then description.
  if (gets.IsArray()) {
    auto list = gets.array();
    list->items = {Value::FromObject(code), Value::FromObject(description)};
  }
}

void RegisterUserGroupsFunctions(FunctionTable& table) {
  table.Register("GRPUSER", [](Args a) {
    return Value::Logical(GRPUSER(a[0], a[1], a[2].AsLogical(false), a[3], a[4]));
  });
  table.Register("LINSMODGRP", [](Args a) {
    // Missing mode means 1; numbers 1 to 4 are passed on as the GroupMode of that value, any other
    // number gives false.
    const int mode = static_cast<int>(a[1].AsNumber(1));
    if (mode < 1 || mode > 4) return Value::Logical(false);
    return Value::Logical(LINSMODGRP(a[0], static_cast<GroupMode>(mode), a[2]));
  });
  table.Register("MNGGRP", [](Args a) -> Value {
    // Mode 1 edits a new group; any other value, or none given, edits an existing one with its
    // code disabled.
    const int mode = static_cast<int>(a[4].AsNumber(1));
    MNGGRP(a[0], a[1], a[2], a[3], mode == 1 ? GroupMode::kAdd : GroupMode::kModify);
    return {};
  });
}

}  // namespace xb::framework
