/*
 * Adds, modifies, shows, deletes and frees rows of the users table, and keeps each user's row in
 * the configuration table. LINSMODUSER fills a UserData from the current row (FromRow), or with a
 * fresh code from CNEWCODIGO, and binds the dialog's controls to its members. On accept it runs
 * every field's check again and hands the data to SAVUSER, which appends a locked row (mode 1) or
 * locks the current row (mode 2), encrypts the password and answer, and takes the group's access
 * strings and expiry values as the group choice decides. The table aliases live in a State held in
 * the current context, set by SetUsersWindowTables and read through UsersWindowTables. Each write
 * goes through the registered LNETRECLOCK or LNETRECADD and ends with Commit and Unlock.
 */
#include "framework/menus/user_dialog.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/dialogs/record_dialogs.h"
#include "framework/data/logged_user.h"
#include "framework/data/startup.h"
#include "framework/data/user_tables.h"
#include "framework/data/validators.h"
#include "framework/menus/layouts.h"
#include "framework/menus/main_menu.h"
#include "framework/users/dialog_fields.h"
#include "framework/users/login_values.h"
#include "framework/users/password_dialog.h"
#include "framework/users/scrambler.h"
#include "framework/users/users_files.h"
#include "framework/users/users_tables.h"
#include "platform/db/workarea.h"
#include "platform/gui/color.h"
#include "platform/gui/dialog.h"
#include "platform/gui/window.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/say.h"
#include "ui/look/appearance.h"
#include "ui/look/appearance_tables.h"
#include "ui/look/bitmap.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {
namespace user_dialog {

using namespace xb::literals;

// Control ids of the user dialog's resource; kGroupName is the say that shows the chosen group's
// description.
constexpr int kCode = 100, kName = 110, kPassword = 120, kGroup = 130, kGroupName = 90;
constexpr int kEnabled = 140, kDisabled = 150, kChangePassword = 160, kExpires = 170;
constexpr int kDays = 180, kWarning = 190, kSetPassword = 200, kMagnifier = 600;
constexpr int kSeeDesktop = 91, kPersonaliseDesktop = 92, kExclusiveCustomers = 93,
              kSupportService = 94;
constexpr int kAccept = 550, kCancel = 551, kHelp = 540;
// The key code that, typed in the group field, opens the group chooser instead of entering a
// character.
constexpr int kPlusKey = 43;
// The position in a user's own access string that, at "2", keeps an ordinary user off the
// security fields even when adding.
constexpr std::size_t kSecurityLockPosition = 166;
// Every code, name and group is padded to these widths before seeks and writes, so a key typed as
// one character still matches a stored two-character code.
constexpr std::size_t kCodeWidth = 2, kNameWidth = 25, kGroupWidth = 3;
constexpr std::string_view kSupervisorOnly =
    "Sólo el usuario Supervisor puede modificar o visualizar sus datos."_w;

// Holds the table aliases the users window works on; SetUsersWindowTables replaces it whole.
struct State {
  UsersTables tables;
};
// Shared() returns the State stored under this slot in the current context.
constinit ContextSlot<State> kState("users window tables");
State& Shared() { return CurrentContext().Get(kState); }

// Trimmed drops surrounding blanks; Upper also upper-cases, so group comparisons ignore both case
// and padding.
std::string Trimmed(const Value& v) { return std::string(TrimBlanks(v.AsText())); }
std::string Upper(std::string_view s) { return ToUpper(TrimBlanks(s)); }

void Stop(std::string_view text, std::string_view title) {
  ui::MSGSTOP(Value::Text(std::string(text)), Value::Text(std::string(title)));
}

// The browse's own area when it has one, else the area named by the users alias. Null when neither
// exists, and every caller checks for that before use.
db::WorkArea* UsersOf(ui::TWBrowse* browse) {
  if (browse != nullptr) {
    if (db::WorkArea* area = browse->Area()) return area;
  }
  return AreaNamed(Shared().tables.users);
}

// Skips a browse that is absent or has no window yet. Otherwise it forgets its count and
// restabilises before redrawing, after an append or delete changed the rows.
void Refresh(ui::TWBrowse* browse) {
  if (browse == nullptr || browse->hWnd == 0) return;
  browse->ForgetCount();
  browse->UpStable();
  browse->Refresh();
}

// Locks the area's current record through the framework's lock (by name, as every caller of the
// lock reaches it), with its message when refused.
bool LockRow(db::WorkArea& area) {
  // The area is made the selected one for the call, as every registered lock reaches it. A nil or
  // non-logical result counts as refused.
  db::ScopedCurrent selected(area.number());
  return CallRegisteredOrNil("LNETRECLOCK").AsLogical(false);
}

// Appends a record locked (the area moves to it).
bool AppendRow(db::WorkArea& area) {
  // Same selection as LockRow. Success leaves the new row locked, and the caller must Unlock it.
  db::ScopedCurrent selected(area.number());
  return CallRegisteredOrNil("LNETRECADD").AsLogical(false);
}

// Writes the fields and commits; false when a field could not be written.
bool WriteFields(db::WorkArea& area, const std::vector<std::pair<std::string_view, Value>>& fields) {
  // ok gathers every result: each field is still tried after one fails, and Commit runs either
  // way.
  bool ok = true;
  for (const auto& [name, value] : fields) {
    const int index = area.FieldIndex(name);
    if (index < 0) continue;  // an older table without the field
    // The call stands before `&& ok`, so an earlier failure never skips this write.
    ok = area.PutField(index, value) && ok;
  }
  area.Commit();
  return ok;
}

// The group's row in GrpUser: true and the table on it when the code (trimmed, upper case) is a
// group's.
bool SeekGroup(db::WorkArea& groups, std::string_view code) {
  // An empty code never seeks, so a blank group always counts as none.
  const std::string key = Upper(code);
  if (key.empty()) return false;
  // Order 1 is left set on the groups area; the callers wrap the call in KeepPlace.
  groups.SetOrder(1);
  return groups.Seek(Value::Text(PadTo(key, kGroupWidth)), /*soft=*/false);
}

// The trimmed DESCRIPC of the group's row. Empty when the groups table is not open or the code is
// unknown.
std::string GroupName(std::string_view code) {
  db::WorkArea* groups = AreaNamed(Shared().tables.groups);
  if (groups == nullptr) return {};
  KeepPlace kept(*groups);
  if (!SeekGroup(*groups, code)) return {};
  return Trimmed(FieldNamed(*groups, "DESCRIPC"));
}

// The current user's own access string in use (field "ACCESOS" + QZ_NACCESO()).
std::string OwnAccess(db::WorkArea& users) {
  // Seeks the logged user's padded code in order 1 and returns empty when it is not found. The set
  // number from QZ_NACCESO picks the field: 2 reads "ACCESOS2".
  KeepPlace kept(users);
  users.SetOrder(1);
  if (!users.Seek(Value::Text(PadTo(Trimmed(CCODUSER()), kCodeWidth)), false)) return {};
  return std::string(FieldNamed(users, "ACCESOS" + std::to_string(QZ_NACCESO())).AsText());
}

std::string CurrentCode() { return Trimmed(CCODUSER()); }

// Does nothing for a missing control or one whose window does not exist yet, so it can run before
// and during the dialog.
void Able(ui::TControl* control, bool enabled) {
  if (control == nullptr || control->hWnd == 0) return;
  if (enabled) {
    control->Enable();
  } else {
    control->Disable();
  }
}

// The running dialog's controls that LHEREDA and HIDECTRLUSERS act on.
struct Controls {
  // Any of these may be null: group and personalise are never made in the basic edition.
  std::shared_ptr<ui::TGet> code, name, password, group, days, warning;
  std::shared_ptr<ui::TRadMenu> state;
  std::shared_ptr<ui::TCheckBox> change_password, expires, see, personalise, exclusive, support;
  std::shared_ptr<ui::TSay> group_name;
};

// LHEREDA: the group's expiry values into the dialog when the group changed (or lForce); without
// a group and lForce, 30 days with 7 of warning. Nothing while the CHGPASS check is inactive.
void LHEREDA(UserData& d, Controls& c, bool force, std::string& last_group) {
  // The CHGPASS check being enabled stands for the security fields being editable. Once
  // HIDECTRLUSERS disabled it, nothing is inherited.
  if (!c.change_password || c.change_password->hWnd == 0 ||
      !gui::IsWindowEnabled(c.change_password->hWnd)) {
    return;
  }
  const std::string group = Upper(d.group);
  // An unchanged group without force does nothing, so the days the user edited survive a revisit
  // of the group field.
  if (group == Upper(last_group) && !force) return;
  last_group = group;
  db::WorkArea* groups = AreaNamed(Shared().tables.groups);
  bool found = false;
  if (groups != nullptr) {
    KeepPlace kept(*groups);
    if (SeekGroup(*groups, group)) {
      found = true;
      // A found group's days and warning replace the dialog's. Its expiry flag is copied only when
      // not forced, because a forced call comes from ticking that box itself.
      d.days = static_cast<int>(FieldNamed(*groups, "DIASVIGEN").AsNumber());
      d.warning = static_cast<int>(FieldNamed(*groups, "PREAVISO").AsNumber());
      if (!force) d.expires = FieldNamed(*groups, "CADUCAPAS").AsLogical(false);
    }
  }
  // Ticking "expires" with no group, or with an unknown one, gives 30 days with 7 of warning.
  if (!found && force) {
    d.days = 30;
    d.warning = 7;
  }
  // The gets re-read the members just changed.
  for (const auto& field : {c.days, c.warning}) {
    if (field) field->Refresh();
  }
  if (c.expires) c.expires->Refresh();
}

// HIDECTRLUSERS: the security fields disabled and painted as such.
void HIDECTRLUSERS(Controls& c) {
  // The radio menu's items are disabled one by one, since each is its own control.
  if (c.state) {
    for (const auto& radio : c.state->aItems) Able(radio.get(), false);
  }
  Able(c.change_password.get(), false);
  Able(c.expires.get(), false);
  Able(c.days.get(), false);
  Able(c.warning.get(), false);
  // After disabling, the entries are painted as read-only too.
  for (ui::TControl* control : std::initializer_list<ui::TControl*>{
           c.change_password.get(), c.expires.get(), c.days.get(), c.warning.get()}) {
    PaintEntry(control, false);
  }
}

UserData FromRow(db::WorkArea& users) {
  UserData d;
  // The code is trimmed before padding, so a stored code with stray blanks still shows as exactly
  // two characters.
  d.code = PadTo(Trimmed(FieldNamed(users, "cCodigo")), kCodeWidth);
  d.name = PadTo(FieldNamed(users, "cNombre").AsText(), kNameWidth);
  // Password and answer are decrypted with CDESENCRIPTA200, registered with RememberSecret and
  // padded to the widths their gets expect.
  d.password = PadTo(CDESENCRIPTA200(FieldNamed(users, "cClave").AsText()), kPasswordWidth);
  RememberSecret(d.password);
  d.group = PadTo(FieldNamed(users, "Grupo").AsText(), kGroupWidth);
  const std::string state = Trimmed(FieldNamed(users, "ESTADO"));
  // ESTADO "1" or empty reads as enabled (1); any other text reads as disabled (2), the radio's
  // two positions.
  d.state = state == "1" || state.empty() ? 1 : 2;
  d.change_password = FieldNamed(users, "CHGPASS").AsLogical(false);
  d.expires = FieldNamed(users, "CADUCAPAS").AsLogical(false);
  d.days = static_cast<int>(FieldNamed(users, "DIASVIGEN").AsNumber());
  d.warning = static_cast<int>(FieldNamed(users, "PREAVISO").AsNumber());
  d.question = PadTo(FieldNamed(users, "PREGUNTA").AsText(), kAnswerWidth);
  d.answer = PadTo(CDESENCRIPTA200(FieldNamed(users, "RESPUESTA").AsText()), kAnswerWidth);
  RememberSecret(d.answer);
  d.see_desktop = FieldNamed(users, "LVERESCTLV").AsLogical(false);
  d.personalise_desktop = FieldNamed(users, "LPERESCTLV").AsLogical(false);
  d.exclusive_customers = FieldNamed(users, "LEXCLIENT").AsLogical(false);
  d.support_service = FieldNamed(users, "LTLVNRESP").AsLogical(false);
  return d;
}

// Whether the group may be given by the current user to a row whose group is `stored`.
bool GroupAllowed(std::string_view group, std::string_view stored) {
  // Only moving a row into the administrators group needs the right. A row already in that group,
  // or any other group, always passes.
  if (Upper(group) != kAdministratorsGroup || Upper(stored) == kAdministratorsGroup) return true;
  return MayAssignAdministrators();
}

}  // namespace user_dialog

const UsersTables& UsersWindowTables() { return user_dialog::Shared().tables; }

// The users alias reaches SetUsersWindowAlias before the State takes the tables.
void SetUsersWindowTables(UsersTables tables) {
  SetUsersWindowAlias(tables.users);
  user_dialog::Shared().tables = std::move(tables);
}

// Positions 0 to 14 are the ones FromArray reads back, and the order is what script callers of
// SAVUSER rely on.
Value UserData::ToArray() const {
  return Value::NewArray(
      {Value::Text(code), Value::Text(name), Value::Text(password), Value::Text(group),
       Value::Int(state), Value::Logical(change_password), Value::Logical(expires),
       Value::Int(days), Value::Int(warning), Value::Text(question), Value::Text(answer),
       Value::Logical(see_desktop), Value::Logical(personalise_desktop),
       Value::Logical(exclusive_customers), Value::Logical(support_service)});
}

UserData UserData::FromArray(const Value& array) {
  UserData d;
  if (!array.IsArray()) return d;
  const auto& a = array.array()->items;
  // A missing position reads as an empty Value, so a short or empty array takes the defaults
  // below.
  const auto at = [&a](std::size_t i) { return i < a.size() ? a[i] : Value(); };
  d.code = PadTo(at(0).AsText(), user_dialog::kCodeWidth);
  d.name = PadTo(at(1).AsText(), user_dialog::kNameWidth);
  d.password = PadTo(at(2).AsText(), kPasswordWidth);
  d.group = PadTo(at(3).AsText(), user_dialog::kGroupWidth);
  // A non-number state is enabled (1). Logical defaults are true for change_password and the four
  // desktop and service flags, false for expires.
  d.state = at(4).IsNumber() ? static_cast<int>(at(4).AsNumber()) : 1;
  d.change_password = at(5).AsLogical(true);
  d.expires = at(6).AsLogical(false);
  d.days = at(7).IsNumber() ? static_cast<int>(at(7).AsNumber()) : 0;
  d.warning = at(8).IsNumber() ? static_cast<int>(at(8).AsNumber()) : 0;
  d.question = PadTo(at(9).AsText(), kAnswerWidth);
  d.answer = PadTo(at(10).AsText(), kAnswerWidth);
  d.see_desktop = at(11).AsLogical(true);
  d.personalise_desktop = at(12).AsLogical(true);
  d.exclusive_customers = at(13).AsLogical(true);
  d.support_service = at(14).AsLogical(true);
  return d;
}

// The supervisor always may. Anyone else may only when IsAdministratorIn finds the logged user an
// administrator in the users table, and never when that table is not open.
bool MayAssignAdministrators() {
  const std::string me = user_dialog::CurrentCode();
  if (me == kSupervisorCode) return true;
  db::WorkArea* users = AreaNamed(UsersWindowTables().users);
  return users != nullptr && IsAdministratorIn(*users, CCODUSER());
}

std::string CNEWCODIGO(std::string_view users_alias) {
  db::WorkArea* users = AreaNamed(users_alias);
  if (users == nullptr) return {};
  KeepPlace kept(*users);
  users->SetOrder(1);
  // The last row in code order. An empty table starts from the supervisor's code, so the first
  // code handed out comes after it.
  users->GoBottom();
  const std::string last = users->Eof() ? std::string(kSupervisorCode)
                                        : PadTo(user_dialog::Trimmed(FieldNamed(*users, "cCodigo")),
                                                user_dialog::kCodeWidth);
  const auto place = [](char c) { return kUserCodeAlphabet.find(c); };
  // Each character's position in kUserCodeAlphabet. Either one missing sends the code to the
  // search below.
  const std::size_t first = place(last[0]), second = place(last[1]);
  const std::size_t size = kUserCodeAlphabet.size();
  // Counts like a two-digit number in the alphabet. Last code alphabet[i],alphabet[j] with j below
  // size-1 gives alphabet[i],alphabet[j+1]; with j = size-1 it carries to
  // alphabet[i+1],alphabet[0].
  if (first != std::string_view::npos && second != std::string_view::npos &&
      !(first == size - 1 && second == size - 1)) {
    std::string next = last;
    if (second + 1 < size) {
      next[1] = kUserCodeAlphabet[second + 1];
    } else {
      next[0] = kUserCodeAlphabet[first + 1];
      next[1] = kUserCodeAlphabet[0];
    }
    return next;
  }
  // Past the last code (or a code outside the alphabet): the first nobody has.
  for (char a : kUserCodeAlphabet) {
    for (char b : kUserCodeAlphabet) {
      const std::string code{a, b};
      if (code == kSupervisorCode) continue;
      if (!users->Seek(Value::Text(code), /*soft=*/false)) return code;
    }
  }
  return {};
}

bool SAVUSER(ui::TWBrowse* browse, const UserData& d, int mode) {
  using namespace user_dialog;
  const UsersTables& t = UsersWindowTables();
  db::WorkArea* users = UsersOf(browse);
  db::WorkArea* groups = AreaNamed(t.groups);
  // Mode 1 appends and mode 2 modifies the current row. Any other mode, a missing users area, or a
  // modify at end of file returns false with nothing written.
  if (users == nullptr || (mode != 1 && mode != 2) || (mode == 2 && users->Eof())) return false;
  // Only a modify has a stored group; a new user is compared against none.
  const std::string stored_group = mode == 2 ? Trimmed(FieldNamed(*users, "Grupo")) : "";
  if (!GroupAllowed(d.group, stored_group)) {
    Stop(kOnlyAdminsAssignAdmins, "Atención"_w);
    return false;
  }
  const std::string group = Upper(d.group);
  // True only for a non-empty code found in the groups table. The lambda's KeepPlace restores the
  // groups area after the probe.
  const bool group_exists = groups != nullptr && !group.empty() && [&] {
    KeepPlace kept(*groups);
    return SeekGroup(*groups, group);
  }();
  // The group's row, read before any write.
  std::vector<Value> group_access(4);
  Value group_expires, group_days, group_warning;
  if (group_exists) {
    KeepPlace kept(*groups);
    SeekGroup(*groups, group);
    for (int i = 0; i < 4; ++i)
      group_access[i] = FieldNamed(*groups, "ACCESOS" + std::to_string(i + 1));
    group_expires = FieldNamed(*groups, "CADUCAPAS");
    group_days = FieldNamed(*groups, "DIASVIGEN");
    group_warning = FieldNamed(*groups, "PREAVISO");
  }
  // The answer is trimmed before padding, the password is not. Both pass through CENCRIPTA200 in
  // the fields below.
  const std::string password = PadTo(d.password, kPasswordWidth);
  const std::string answer = PadTo(TrimBlanks(d.answer), kAnswerWidth);
  RememberSecret(password);
  RememberSecret(answer);
  // A disabled user is stored with ESTADO "2" and TRY 0, an enabled one with "1" and TRY 3.
  const bool enabled = d.state != 2;
  // Fields written in both modes. DFECHA is stamped with today's date on every save.
  std::vector<std::pair<std::string_view, Value>> fields = {
      {"cNombre", Value::Text(PadTo(d.name, kNameWidth))},
      {"cClave", Value::Text(CENCRIPTA200(password))},
      {"ESTADO", Value::Text(enabled ? "1" : "2")},
      {"CHGPASS", Value::Logical(d.change_password)},
      {"PREGUNTA", Value::Text(PadTo(d.question, kAnswerWidth))},
      {"RESPUESTA", Value::Text(CENCRIPTA200(answer))},
      {"DFECHA", TodayValue()},
      {"TRY", Value::Int(enabled ? 3 : 0)},
      {"LVERESCTLV", Value::Logical(d.see_desktop)},
      {"LPERESCTLV", Value::Logical(d.personalise_desktop)},
      {"LEXCLIENT", Value::Logical(d.exclusive_customers)},
      {"LTLVNRESP", Value::Logical(d.support_service)},
  };
  const std::string code = PadTo(TrimBlanks(d.code), kCodeWidth);

  if (mode == 1) {
    // A code LNOUSER refuses ends the add before any row is appended.
    if (!LNOUSER(Value::Text(code))) return false;
    fields.insert(fields.begin(), {"cCodigo", Value::Text(code)});
    fields.push_back({"lLogo", Value::Logical(true)});
    fields.push_back({"lActivo", Value::Logical(false)});
    // An unknown or blank group is stored as three blanks.
    fields.push_back({"Grupo", Value::Text(group_exists ? PadTo(group, kGroupWidth)
                                                        : std::string(kGroupWidth, ' '))});
    // Each of the four access sets: the group's stored string when the group exists, else
    // kAccessStringLength zeros.
    for (int i = 0; i < 4; ++i) {
      fields.push_back({i == 0   ? "Accesos1"
                        : i == 1 ? "Accesos2"
                        : i == 2 ? "Accesos3"
                                 : "Accesos4",
                        group_exists ? group_access[i]
                                     : Value::Text(std::string(kAccessStringLength, '0'))});
    }
    // A new user keeps the dialog's expiry values even when a group was given.
    fields.push_back({"CADUCAPAS", Value::Logical(d.expires)});
    fields.push_back({"DIASVIGEN", Value::Int(d.days)});
    fields.push_back({"PREAVISO", Value::Int(d.warning)});
    fields.push_back({"LOOK2010", Value::Logical(false)});
    // The appended row stays locked until the Unlock below. When a write fails it is deleted and
    // committed first.
    if (!AppendRow(*users)) return false;
    const bool written = WriteFields(*users, fields);
    if (!written) {
      // No half-made user stays behind.
      users->Delete();
      users->Commit();
    }
    // Unlock comes before any message, in both outcomes.
    users->Unlock();
    if (!written) {
      ui::MSGSTOP(Value::Text("No se pudo grabar el usuario " + std::string(TrimBlanks(code))),
                  Value::Text("Atención"_w));
      return false;
    }
    // Only after a successful add: colours are stored under the code, and with LCONFIG a
    // configuration row is added and CONFIGUSER opened in mode 1, skipping its supervisor checks.
    ui::SAVECOLORS(t.colorw, /*new_row=*/true, Value::Text(code), t.fonts);
    if (LCONFIG().AsLogical(false) && SAVECONFIG(code)) CONFIGUSER(browse, t.config, 1);
    Refresh(browse);
    return true;
  }

  // Modify: the questions come before the lock, which is then held only for the writes.
  bool take_from_group = false;
  if (group_exists && group != Upper(stored_group)) {
    // Only a change to a different existing group asks. Answering no to keeping the current rights
    // takes the group's.
    take_from_group = !ui::MSGYESNO(
        Value::Text(
            "Se ha cambiado la asignación de grupo para este usuario. ¿Desea conservar sus "
            "permisos y configuración actuales?"_w),
        Value::Text("Atención"_w));
  }
  fields.push_back({"Grupo", Value::Text(group_exists ? PadTo(group, kGroupWidth)
                                                      : std::string(kGroupWidth, ' '))});
  std::string access_field;
  if (take_from_group) {
    // Only the access set in use is replaced. QZ_NACCESO() is clamped to 1..4, so 0 writes
    // ACCESOS1 and 7 writes ACCESOS4.
    const int set = std::clamp(QZ_NACCESO(), 1, 4);
    access_field = "ACCESOS" + std::to_string(set);
    fields.push_back({access_field, group_access[set - 1]});
    fields.push_back({"CADUCAPAS", group_expires});
    fields.push_back({"DIASVIGEN", group_days});
    fields.push_back({"PREAVISO", group_warning});
  } else if (!(group_exists && group != Upper(stored_group))) {
    // No new group: the dialog's expiry values (a kept group's stay as they are stored).
    fields.push_back({"CADUCAPAS", Value::Logical(d.expires)});
    fields.push_back({"DIASVIGEN", Value::Int(d.days)});
    fields.push_back({"PREAVISO", Value::Int(d.warning)});
  }
  // A refused lock has already shown its message through LNETRECLOCK, and nothing is written.
  if (!LockRow(*users)) return false;
  const bool written = WriteFields(*users, fields);
  users->Unlock();
  if (!written) {
    ui::MSGSTOP(Value::Text("No se pudo grabar el usuario " + std::string(TrimBlanks(code))),
                Value::Text("Atención"_w));
    return false;
  }
  Refresh(browse);
  return true;
}

// Mode 1 adds, 3 only shows; any other mode runs as a modify. Returns true only when accept saved
// through SAVUSER.
bool LINSMODUSER(ui::TWBrowse* browse, int mode, ui::TWindow* window) {
  using namespace user_dialog;
  const UsersTables& t = UsersWindowTables();
  db::WorkArea* users = UsersOf(browse);
  if (users == nullptr) return false;
  // Modify and view need a current row.
  if (mode != 1 && users->Eof()) return false;
  const bool viewing = mode == 3;
  const std::string me = CurrentCode();
  const std::string row_code = mode == 1 ? "" : Trimmed(FieldNamed(*users, "cCodigo"));
  const bool supervisor_row = row_code == kSupervisorCode;
  // Only the supervisor may open the supervisor's own row, in any mode but add.
  if (supervisor_row && me != kSupervisorCode) {
    Stop(kSupervisorOnly, " Atención"_w);
    return false;
  }

  UserData d;
  // The position a cancelled add returns to.
  const db::WorkArea::Position start = users->Save();
  if (mode == 1) {
    d.code = CNEWCODIGO(t.users);
    if (d.code.empty()) {
      Stop(kNoFreeCodes, "Atención"_w);
      return false;
    }
    // A new user's text members start as blanks of full width, the buffers the gets edit.
    d.name.assign(kNameWidth, ' ');
    d.password.assign(kPasswordWidth, ' ');
    d.group.assign(kGroupWidth, ' ');
    d.question.assign(kAnswerWidth, ' ');
    d.answer.assign(kAnswerWidth, ' ');
  } else {
    d = FromRow(*users);
  }
  // The group as loaded. Each later choice is checked against it by GroupAllowed.
  const std::string stored_group = d.group;
  std::string group_name = Trimmed(Value::Text(GroupName(d.group)));
  if (group_name.empty()) group_name = "Sin asignar";

  // Rights of the current user.
  const bool rights = MayAssignAdministrators();
  // A user without the administrators right who modifies a row must give the old password in
  // DEFPASS.
  const bool ask_old = !rights && mode == 2;
  const std::string own = OwnAccess(*users);
  // Position 166 is 1-based, hence the -1. A shorter string never locks anyone out, and holders of
  // the right never are.
  const bool locked_out =
      !rights && own.size() >= kSecurityLockPosition && own[kSecurityLockPosition - 1] == '2';
  // The security fields are editable when not viewing and either adding or holding the right on a
  // non-supervisor row, unless locked out. So an ordinary user adding gets them unless the '2' is
  // set.
  const bool security = !viewing && (mode == 1 || (rights && !supervisor_row)) && !locked_out;
  const bool top = LTOVARO().AsLogical(false);
  const bool basic = LKUDREL().AsLogical(false);

  ui::TDialog::Options options;
  // The basic edition uses the layout without groups, so the group field, its say and the
  // magnifier are never made.
  options.resource = gui::ResourceName(basic ? kUserDialogNoGroups : kUserDialog);
  options.title = mode == 1   ? std::string(" Añadir usuario"_w)
                  : mode == 2 ? std::string(" Modificar usuario")
                              : std::string(" Visualizar usuario");
  options.owner = window;
  options.font = DialogFont();
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();

  Controls c;
  std::string last_group = d.group;
  std::string shown_password(TrimBlanks(d.password));
  c.code = TextField(*dlg, kCode, &d.code, false, {}, {}, "@!");
  c.name = TextField(*dlg, kName, &d.name, false, [&d] {
    return LNOTEMPTY(Value::Text(d.name));
  });
  // The password shows masked, one mask character a character; it changes only through 200.
  c.password = std::make_shared<ui::TGet>();
  {
    // ReDefine's arguments by position: 0 the id, 1 the block that yields the masked text, 2 the
    // dialog; the rest stay empty.
    std::vector<Value> args(14);
    args[0] = Value::Int(kPassword);
    args[1] = NativeBlock([&shown_password](Args) { return Value::Text(shown_password); });
    args[2] = Value::FromObject(dialog);
    c.password->ReDefine(Args(args));
  }
  // Holds the magnifier bitmap so it lives as long as the dialog.
  std::vector<std::shared_ptr<ui::TControl>> keep;
  std::function<void()> expiry_fields;  // 180 and 190 editable only while 170 is ticked
  // The group field's check. A blank group is accepted and clears the name. Otherwise the group
  // must exist (LEXIST shows "Grupo NO existe") and pass GroupAllowed, and then the name, the
  // inherited expiry and the editable state are refreshed.
  const auto check_group = [&]() -> bool {
    const std::string group = Upper(d.group);
    if (group.empty()) {
      group_name.clear();
      if (c.group_name) c.group_name->Refresh();
      LHEREDA(d, c, false, last_group);
      // expiry_fields is assigned further down, before the dialog runs, so it is set by the time
      // this check can fire.
      expiry_fields();
      return true;
    }
    if (!LEXIST(Value::Text(PadTo(group, kGroupWidth)), t.groups, 1, "Grupo NO existe")) {
      return false;
    }
    if (!GroupAllowed(group, stored_group)) {
      Stop(kOnlyAdminsAssignAdmins, "Atención"_w);
      return false;
    }
    group_name = GroupName(group);
    if (c.group_name) c.group_name->Refresh();
    LHEREDA(d, c, false, last_group);
    expiry_fields();
    return true;
  };
  // Passes the group get so GRPUSER can fill and check the field; browse is captured by value.
  const auto choose_group = [&, browse] {
    // The groups dialog in select mode puts the chosen code into the field and checks it.
    CallRegisteredOrNil("GRPUSER",
                        {browse != nullptr ? Value::FromObject(browse->shared_from_this()) : Value(),
                         Value::FromObject(dlg->shared_from_this()), Value::Logical(true),
                         Value::Int(kPlusKey),
                         c.group ? Value::FromObject(c.group) : Value()});
  };
  if (!basic) {
    c.group = TextField(*dlg, kGroup, &d.group, false, check_group, {}, "@!");
    // The plus key opens the chooser and returns false so the character is not typed. Any other
    // key returns nil.
    c.group->bKeyChar = NativeBlock([choose_group](Args a) {
      if (a.size() > 0 && a[0].AsNumber() == kPlusKey) {
        choose_group();
        return Value::Logical(false);
      }
      return Value();
    });
    c.group_name = ui::TSay::ReDefine(kGroupName, [&group_name] { return Value::Text(group_name); },
                                      dlg);
    auto magnifier = ui::TBitmap::ReDefine(kMagnifier, Value::Text("Lupa"), "", dlg,
                                           /*scroll=*/false, /*stretch=*/false,
                                           /*transparent=*/true);
    if (magnifier) {
      magnifier->bLClicked = NativeBlock([choose_group](Args) {
        choose_group();
        return Value();
      });
      keep.push_back(magnifier);
    }
  }
  auto state = std::make_shared<ui::TRadMenu>();
  {
    std::vector<Value> args(11);
    // A number argument sets d.state; the block always returns the current state.
    args[0] = NativeBlock([&d](Args a) {
      if (a.size() > 0 && a[0].IsNumber()) d.state = static_cast<int>(a[0].AsNumber());
      return Value::Int(d.state);
    });
    args[1] = Value::FromObject(dialog);
    // The items 140 and 150 take states 1 and 2, in that order.
    args[3] = Value::NewArray({Value::Int(kEnabled), Value::Int(kDisabled)});
    state->ReDefine(Args(args));
  }
  c.state = state;
  c.change_password = BoundCheckBox(*dlg, kChangePassword, &d.change_password);
  c.expires = BoundCheckBox(*dlg, kExpires, &d.expires);
  // Days allow up to three digits, warning up to two; a negative number of days is refused.
  c.days = NumberField(*dlg, kDays, &d.days, "999", [&d] { return d.days >= 0; });
  c.warning = NumberField(*dlg, kWarning, &d.warning, "99", [&d, &c] {
    // A warning above the days or below zero shows DIASAVISONOVALIDOS and resets to 0. With 10
    // days, a warning of 12 is refused.
    if (d.warning > d.days || d.warning < 0) {
      DIASAVISONOVALIDOS();
      d.warning = 0;
      c.warning->SetValue(Value::Int(0));
      return false;
    }
    return true;
  });
  // Days and warning are editable only while "expires" is ticked and security holds; otherwise
  // they are disabled and painted read-only.
  expiry_fields = [&] {
    const bool editable = d.expires && security;
    for (const auto& field : {c.days, c.warning}) {
      Able(field.get(), editable);
      PaintEntry(field.get(), editable);
      field->Refresh();
    }
  };
  // Ticking forces inheritance from the group (or 30 and 7 without one); unticking zeroes both.
  c.expires->bChange = NativeBlock([&](Args) {
    if (d.expires) {
      LHEREDA(d, c, /*force=*/true, last_group);
    } else {
      d.days = 0;
      d.warning = 0;
    }
    expiry_fields();
    return Value();
  });
  c.see = BoundCheckBox(*dlg, kSeeDesktop, &d.see_desktop);
  if (!basic) c.personalise = BoundCheckBox(*dlg, kPersonaliseDesktop, &d.personalise_desktop);
  c.exclusive = BoundCheckBox(*dlg, kExclusiveCustomers, &d.exclusive_customers);
  c.support = BoundCheckBox(*dlg, kSupportService, &d.support_service);
  c.see->bChange = NativeBlock([&](Args) {
    // With LTOVARO and a non-supervisor row, unticking "see" also clears "personalise" and
    // disables it; ticking "see" enables it again.
    if (top && !supervisor_row && c.personalise) {
      if (!d.see_desktop) {
        d.personalise_desktop = false;
        c.personalise->Refresh();
      }
      Able(c.personalise.get(), d.see_desktop);
    }
    return Value();
  });

  std::vector<std::shared_ptr<ui::TButton>> buttons;
  buttons.push_back(ActionButton(*dlg, kSetPassword, [&] {
    if (viewing) return;
    // The users area is put back after DEFPASS, whichever row it was left on.
    const db::WorkArea::Position here = users->Save();
    // A new user's password replaces none: DEFPASS reads no other user's row.
    if (mode == 1) users->GoTo(users->table().RecordCount() + 1);
    DefPassRequest r;
    r.parent = dlg;
    r.question = TrimBlanks(d.code) == kSupervisorCode;
    r.mode = mode;
    r.ask_old = ask_old;
    r.users_alias = t.users;
    const Value result = DEFPASS(r);
    users->Restore(here);
    // A result shorter than four items leaves the data unchanged. Otherwise item 0 is the
    // password, 2 the question and 3 the answer.
    if (!result.IsArray() || result.array()->items.size() < 4) return;
    const auto& v = result.array()->items;
    d.password = PadTo(v[0].AsText(), kPasswordWidth);
    d.question = PadTo(v[2].AsText(), kAnswerWidth);
    d.answer = PadTo(v[3].AsText(), kAnswerWidth);
    shown_password = std::string(TrimBlanks(d.password));
    c.password->SetValue(Value::Text(shown_password));
  }));
  bool saved = false;
  buttons.push_back(ActionButton(*dlg, kAccept, [&] {
    if (viewing) {
      dlg->End(1);
      return;
    }
    for (const auto& field : {c.name, c.group, c.days, c.warning}) TakeTyping(field);
    // No save happens without a password, which only the set-password button can give.
    if (TrimBlanks(d.password).empty()) {
      ui::MSGINFO(Value::Text("Es necesario definir una contraseña válida para el usuario"_w),
                  Value::Text("Atención"_w));
      return;
    }
    // Every field's check, visited or not.
    if (!LNOTEMPTY(Value::Text(d.name))) {
      c.name->SetFocus();
      return;
    }
    if (c.group && !check_group()) {
      c.group->SetFocus();
      return;
    }
    // Same rule as the warning field's check, for a warning never visited.
    if (d.warning > d.days || d.warning < 0) {
      DIASAVISONOVALIDOS();
      d.warning = 0;
      c.warning->SetValue(Value::Int(0));
      c.warning->SetFocus();
      return;
    }
    // A failed save keeps the dialog open; saved turns true only after SAVUSER succeeds.
    if (!SAVUSER(browse, d, mode)) return;
    saved = true;
    dlg->End(1);
  }));
  buttons.push_back(ActionButton(
      *dlg, kCancel,
      [&] {
        // Only an add returns the area to where the dialog found it.
        if (mode == 1) users->Restore(start);
        dlg->End(2);
      },
      /*cancels=*/true));
  buttons.push_back(ActionButton(
      *dlg, kHelp, [dlg] { gui::SendMessage(dlg->hWnd, gui::WM_KEYDOWN, gui::VK_F1, 0); },
      /*cancels=*/true));

  ui::TDialog::ActivateOptions activate;
  activate.centered = true;
  // Runs once the dialog's window exists, since Able and PaintEntry skip controls without a
  // window.
  activate.init = [&](ui::TDialog& live) {
    // The code and password are never typed in: the password changes only through the set-password
    // button.
    Able(c.code.get(), false);
    Able(c.password.get(), false);
    if (supervisor_row || !security) HIDECTRLUSERS(c);
    expiry_fields();
    // The group is editable except when viewing or on the supervisor's row.
    if (c.group) Able(c.group.get(), !viewing && !supervisor_row);
    if (viewing) {
      for (ui::TControl* control : std::initializer_list<ui::TControl*>{
               c.code.get(), c.name.get(), c.password.get(), c.group.get()}) {
        PaintEntry(control, false);
      }
      Able(c.name.get(), false);
      if (auto b = gui::GetDlgItem(live.hWnd, kSetPassword)) gui::EnableWindow(b, false);
    }
    if (c.personalise) {
      if (!top) {
        c.personalise->Hide();
      } else {
        Able(c.personalise.get(), security && d.see_desktop);
      }
    }
    const bool supervisor_user = me == kSupervisorCode;
    // The desktop and service permissions: as the security fields; the supervisor also when
    // modifying.
    const bool permissions = !viewing && (security || (supervisor_user && mode == 2));
    // Only a logged supervisor ever gets these three enabled. An administrator adding has
    // permissions true but finds them disabled.
    Able(c.see.get(), permissions && supervisor_user);
    Able(c.exclusive.get(), permissions && supervisor_user);
    Able(c.support.get(), permissions && supervisor_user);
    if (c.personalise && top && !supervisor_user) Able(c.personalise.get(), false);
    if (!viewing) c.name->SetFocus();
    return false;
  };
  dialog->Activate(activate);
  // The DEFPASS result is cleared whether the dialog saved or not.
  ClearDefPassResult();
  Refresh(browse);
  return saved;
}

// Refuses the logged user's own row and the supervisor's. It locks the row, runs LDELRECORD with
// users selected, and on success removes the user's other data keyed by code.
bool DELUSER(ui::TWBrowse* browse) {
  using namespace user_dialog;
  const UsersTables& t = UsersWindowTables();
  db::WorkArea* users = UsersOf(browse);
  if (users == nullptr || users->Eof()) return false;
  const std::string code = Trimmed(FieldNamed(*users, "cCodigo"));
  if (code == CurrentCode()) {
    Stop("No se puede eliminar el usuario activo", "Acceso denegado");
    return false;
  }
  if (code == kSupervisorCode) {
    Stop("El Supervisor no puede ser eliminado", "Eliminación denegada"_w);
    return false;
  }
  if (!LockRow(*users)) return false;
  bool deleted = false;
  {
    db::ScopedCurrent selected(users->number());
    deleted = LDELRECORD(browse != nullptr ? Value::FromObject(browse->shared_from_this())
                                           : Value());
  }
  users->Unlock();
  // A refused delete returns right after unlocking, and none of the user's other data is removed.
  if (!deleted) return false;
  users->Commit();
  DELIMPRDBF(code);
  DELVENDBF(code);
  DELCONFBRW(Value::Text(code));
  DELMAPAS(code);
  ui::DELCOLORES(Value::Text(code), t.colorw);
  if (LCONFIG().AsLogical(false)) DELCONFIG(code, t.config);
  Refresh(browse);
  return true;
}

// Clears lActivo on the current row. Only when LISADMIN allows it, and never on the logged user's
// own row.
bool GETFREE(ui::TWBrowse* browse) {
  using namespace user_dialog;
  db::WorkArea* users = UsersOf(browse);
  if (users == nullptr || users->Eof()) return false;
  if (!LISADMIN()) {
    Stop("Sólo un administrador puede liberar usuarios."_w, "Acceso denegado");
    return false;
  }
  if (Trimmed(FieldNamed(*users, "cCodigo")) == CurrentCode()) {
    Stop("No se puede liberar el usuario activo", "Acceso denegado");
    return false;
  }
  if (!LockRow(*users)) return false;
  const bool written = WriteFields(*users, {{"lActivo", Value::Logical(false)}});
  users->Unlock();
  // The browse is refreshed and focused whether or not the write succeeded.
  if (browse != nullptr && browse->hWnd != 0) {
    browse->Refresh();
    browse->SetFocus();
  }
  return written;
}

// Appends a configuration row holding only the padded code and unlocks it. A failed append writes
// nothing and returns false.
bool SAVECONFIG(std::string_view code) {
  db::WorkArea* config = AreaNamed(UsersWindowTables().config);
  if (config == nullptr) return false;
  if (!user_dialog::AppendRow(*config)) return false;
  const bool written = user_dialog::WriteFields(
      *config, {{"cCodigo", Value::Text(PadTo(TrimBlanks(code), user_dialog::kCodeWidth))}});
  config->Unlock();
  return written;
}

// Seeks the padded code in order 1 and deletes only that first match. Returns false when it is not
// found or the lock is refused.
bool DELCONFIG(std::string_view code, std::string_view config_alias) {
  db::WorkArea* config = AreaNamed(config_alias);
  if (config == nullptr) return false;
  config->SetOrder(1);
  if (!config->Seek(Value::Text(PadTo(TrimBlanks(code), user_dialog::kCodeWidth)), false)) {
    return false;
  }
  if (!user_dialog::LockRow(*config)) return false;
  config->Delete();
  config->Commit();
  config->Unlock();
  return true;
}

bool CONFIGUSER(ui::TWBrowse* browse, std::string_view config_alias, int mode) {
  using namespace user_dialog;
  db::WorkArea* users = UsersOf(browse);
  db::WorkArea* config = AreaNamed(config_alias);
  if (users == nullptr || config == nullptr || users->Eof()) return false;
  const std::string code = Trimmed(FieldNamed(*users, "cCodigo"));
  // Mode 1 (straight after an add) skips these checks. Otherwise a non-supervisor gets
  // kSupervisorOnly on the supervisor's row, and the supervisor gets "not configurable".
  if (mode != 1) {
    if (code == kSupervisorCode && CurrentCode() != kSupervisorCode) {
      Stop(kSupervisorOnly, " Atención"_w);
      return false;
    }
    if (code == kSupervisorCode) {
      Stop("El Supervisor no es configurable", "Acceso denegado");
      return false;
    }
  }
  config->SetOrder(1);
  if (!config->Seek(Value::Text(PadTo(code, kCodeWidth)), false)) {
    // A user without its row (made before the table): it gets one now.
    if (!SAVECONFIG(code)) return false;
    if (!config->Seek(Value::Text(PadTo(code, kCodeWidth)), false)) return false;
  }
  // The row stays locked while QZ_USERCONFIG runs with the configuration area selected, then it is
  // committed.
  if (!LockRow(*config)) return false;
  {
    db::ScopedCurrent selected(config->number());
    CallRegisteredOrNil("QZ_USERCONFIG", {Value::Text(std::string(config_alias))});
  }
  config->Commit();
  config->Unlock();
  // When the logged user's own configuration was edited, QZ_AUSUARIO is called with true and the
  // configuration alias.
  if (code == CurrentCode()) {
    QZ_AUSUARIO(Value::Logical(true), {}, {}, Value::Text(std::string(config_alias)));
  }
  return true;
}

namespace user_dialog {
// Null for a value that is not an object, or an object that is not a browse.
ui::TWBrowse* BrowseOf(const Value& v) {
  return v.IsObject() ? dynamic_cast<ui::TWBrowse*>(v.object().get()) : nullptr;
}
}  // namespace user_dialog

// Arguments by position. LINSMODUSER's mode defaults to 3 (view) when not a number. SAVUSER takes
// the data array at 1 and the mode at 3, and a non-number mode becomes 0, which SAVUSER refuses.
// CONFIGUSER's mode defaults to 0, which keeps its supervisor checks.
void RegisterUserDialogFunctions(FunctionTable& table) {
  using user_dialog::BrowseOf;
  table.Register("CNEWCODIGO", [](Args a) { return Value::Text(CNEWCODIGO(TrimBlanks(a[0].AsText()))); });
  table.Register("LINSMODUSER", [](Args a) {
    ui::TWindow* window =
        a[2].IsObject() ? dynamic_cast<ui::TWindow*>(a[2].object().get()) : nullptr;
    return Value::Logical(
        LINSMODUSER(BrowseOf(a[0]), a[1].IsNumber() ? static_cast<int>(a[1].AsNumber()) : 3, window));
  });
  table.Register("SAVUSER", [](Args a) {
    return Value::Logical(SAVUSER(BrowseOf(a[0]), UserData::FromArray(a[1]),
                                  a[3].IsNumber() ? static_cast<int>(a[3].AsNumber()) : 0));
  });
  table.Register("DELUSER", [](Args a) { return Value::Logical(DELUSER(BrowseOf(a[0]))); });
  table.Register("GETFREE", [](Args a) { return Value::Logical(GETFREE(BrowseOf(a[0]))); });
  table.Register("CONFIGUSER", [](Args a) {
    return Value::Logical(CONFIGUSER(BrowseOf(a[0]), TrimBlanks(a[1].AsText()),
                                     a[2].IsNumber() ? static_cast<int>(a[2].AsNumber()) : 0));
  });
  table.Register("SAVECONFIG",
                 [](Args a) { return Value::Logical(SAVECONFIG(TrimBlanks(a[0].AsText()))); });
  table.Register("DELCONFIG", [](Args a) {
    return Value::Logical(DELCONFIG(TrimBlanks(a[0].AsText()), TrimBlanks(a[1].AsText())));
  });
}

}  // namespace xb::framework
