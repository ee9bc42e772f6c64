// The users window's work on one user: the user dialog (LINSMODUSER: add, modify, view, with
// LHEREDA and HIDECTRLUSERS), its save (SAVUSER), the next free code (CNEWCODIGO), the deletion
// with the user's own files (DELUSER), the release (GETFREE) and the per-user configuration row
// (CONFIGUSER, SAVECONFIG, DELCONFIG). They work on the tables the users window opened
// (UsersWindowTables), which it holds exclusive, so their record locks are taken for form's sake
// and a refused one still writes nothing.
//
//   Código:        [01]                 Nombre:  [Ana                      ]
//   Contraseña:    [********]  [Contraseña]
//   Grupo:         [000] (lupa)  Administradores
//   (o) Activo   ( ) Inactivo   [x] Cambiar contraseña   [ ] Caduca la contraseña
//   Días de vigencia: [  0]     Días de preaviso: [ 0]
//   [x] Ver escritorio  [x] Personalizar escritorio  [x] Clientes exclusivos  [x] Responde
//   [Aceptar] [Cancelar] [Ayuda]
//
// Only the supervisor or an administrator (group "000") may put a user into the administrators'
// group: anyone else is refused with kOnlyAdminsAssignAdmins, in the dialog and in SAVUSER.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/xbase/text.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}
namespace xb::ui {
class TWBrowse;
class TWindow;
}  // namespace xb::ui

namespace xb::framework {

// The aliases of the users window's tables ("" when the window is not open; config "" also
// without LCONFIG()).
struct UsersTables {
  std::string users, colorw, menu, groups, fonts, log, temp, config;
};
const UsersTables& UsersWindowTables();
// Set by the users window while it is open (and by tests that open the tables themselves); also
// names the users table for LNOUSER and LISADMIN.
void SetUsersWindowTables(UsersTables tables);

inline constexpr int kUserDialog = 20077;         // with groups
inline constexpr int kUserDialogNoGroups = 20078;  // the basic edition's
inline constexpr std::string_view kOnlyAdminsAssignAdmins =
    "Sólo el Supervisor o un administrador pueden asignar el grupo Administradores."_w;
inline constexpr std::string_view kNoFreeCodes = "No quedan códigos de usuario libres."_w;

// The user dialog's data, in the order of its array (aData).
struct UserData {
  std::string code;      // 2
  std::string name;      // 25
  std::string password;  // 20, plain
  std::string group;     // 3
  int state = 1;         // 1 enabled, 2 disabled
  bool change_password = true;
  bool expires = false;
  int days = 0;
  int warning = 0;
  std::string question;  // 200
  std::string answer;    // 200, plain
  bool see_desktop = true, personalise_desktop = true, exclusive_customers = true,
       support_service = true;

  Value ToArray() const;
  static UserData FromArray(const Value& array);
};

// CNEWCODIGO(cAlias): the code after the last one in code order (its second character advanced
// through "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"; after "Z" the first advanced and the second
// "0"); "01" for an empty table. After "ZZ" the first code nobody has, from "01" on; "" when every
// code is taken. The table keeps its order and record.
std::string CNEWCODIGO(std::string_view users_alias);

// LINSMODUSER(oBrowse, nMode, oWindow): the user dialog on the browse's users table, mode 1 add,
// 2 modify, 3 view (modify and view on the current row). True when a row was saved.
bool LINSMODUSER(ui::TWBrowse* browse, int mode, ui::TWindow* window);

// SAVUSER(oBrowse, aData, -, nMode): writes the dialog's data: mode 1 appends the user (access
// strings from its group, "0" x 255 without one; its colour row; its Config row, whose
// configuration then opens), mode 2 rewrites the current row (a new group asks whether to keep
// the user's permissions: "no" takes the group's current access string and expiry values).
// False, writing nothing, when the row cannot be locked or appended, when the code is taken
// (mode 1), or when the group is "000" and the current user may not assign it.
bool SAVUSER(ui::TWBrowse* browse, const UserData& data, int mode);

// DELUSER(oBrowse): deletes the current row after confirmation, with its files: printer table,
// "GesVen" table, browse layouts, map tables, colour row and Config row. Refused for the current
// user and for the supervisor. True when deleted.
bool DELUSER(ui::TWBrowse* browse);

// GETFREE(oBrowse): an administrator marks the current row not logged in (lActivo false); not
// its own row.
bool GETFREE(ui::TWBrowse* browse);

// CONFIGUSER(oBrowse, cConfigAlias, [nMode]): the host's editor (QZ_USERCONFIG) over the current
// user's Config row under its lock; the current user's configuration is reloaded afterwards.
// Unless nMode is 1 the supervisor's row is refused.
bool CONFIGUSER(ui::TWBrowse* browse, std::string_view config_alias, int mode = 0);
// SAVECONFIG(cCode): appends the user's Config row (the window's Config table).
bool SAVECONFIG(std::string_view code);
// DELCONFIG(cCode, cConfigAlias): deletes the user's Config row when there is one.
bool DELCONFIG(std::string_view code, std::string_view config_alias);

// Whether the current user (CCODUSER()) is the supervisor or in the administrators' group of the
// window's users table: who may assign the group "000".
bool MayAssignAdministrators();

// Registers the functions above by name.
void RegisterUserDialogFunctions(FunctionTable& table);

}  // namespace xb::framework
