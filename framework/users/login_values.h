// The values of the login that the rest of the framework reads, behind their accessors: the
// version pairs and file the login was given, the logged-in user's configuration row, whether the
// configuration table is in use, whether a logout is due, and the aliases of the tables the login
// opened. INITSTATICS resets them (with the logged-in user's code, name and touch mode) at the
// start of every login dialog. Also the machine's questions the log and the login ask
// (QZCURDRIVE, GETUSERNAME, GETCOMPUTERNAME).
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// INITSTATICS(): CCODUSUARIO and CCODUSER keep a code already set, else "00"; the user name
// becomes "Inactivo"; ASPVERSION {}; QZ_AUSUARIO {"00"}; LCONFIG false; the login's aliases "";
// CFILEVER ""; LHACERLOGOUT false; LISTACTIL false.
void INITSTATICS();

// ASPVERSION(): the first record of the version table read at login, as {field name, value}
// pairs (nil before the first login). The login stores it with SetAspVersion.
Value ASPVERSION();
void SetAspVersion(const Value& pairs);

// CFILEVER(): the version table given to the login ("" after the reset, nil before).
Value CFILEVER();
void SetFileVer(const Value& file);

// LCONFIG([lFlag]): whether the per-user configuration table Config is in use; stores a given
// flag. False while unset.
Value LCONFIG(const Value& flag = {});

// LHACERLOGOUT(): whether a logout is due (false while unset). SETLHACERLOGOUT([lFlag = .T.])
// stores the flag and returns it.
Value LHACERLOGOUT();
Value SETLHACERLOGOUT(const Value& flag = Value::Logical(true));

// The aliases of Usuarios and Config that the login opened ("" when none).
const std::string& LoginUsersAlias();
const std::string& LoginConfigAlias();
void SetLoginAliases(std::string users, std::string config);

// QZ_AUSUARIO([lReload], [nField], [xValue], [cConfigAlias]): the user's Config row as an array by
// field position. 1 < nField <= its length: element nField := xValue. Else with lReload: the row
// of CCODUSER() sought in the table under cConfigAlias (default the login's), read field by
// field, or a blank row with element 1 := CCODUSER() when there is none (or no such table). Else
// {CCODUSER()} when nothing is stored. Returns the stored array.
Value QZ_AUSUARIO(const Value& reload = {}, const Value& field = {}, const Value& value = {},
                  const Value& config_alias = {});

// QZCURDRIVE(): the drive letter of the current folder in upper case ("C"), "" without one.
std::string QZCURDRIVE();
// GETUSERNAME(), GETCOMPUTERNAME(): the user running the program and the machine's name (cut to
// 255 characters, Windows-1252); "" when the system does not tell.
std::string GETUSERNAME();
std::string GETCOMPUTERNAME();

// Registers the functions above by name (SETASPVERSION and the aliases are not public).
void RegisterLoginValueFunctions(FunctionTable& table);

}  // namespace xb::framework
