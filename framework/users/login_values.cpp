/*
 * Keeps the login's values in one LoginValues record held in a slot of the current context,
 * reached through TheLogin(), so every accessor here reads and writes that same record.
 * INITSTATICS resets the record, together with the user codes, the user name and the touch flag.
 * LCONFIG and LHACERLOGOUT turn an unset (nil) flag into false, while ASPVERSION and CFILEVER
 * return whatever was stored. QZ_AUSUARIO keeps the logged-in user's Config row as an array and
 * either patches one element of it or reloads it from the table. The machine's questions read the
 * current folder and the environment, and every function is registered by name.
 */
#include "framework/users/login_values.h"

#include <utility>
#include <vector>

#include "framework/data/record_arrays.h"
#include "framework/data/startup.h"
#include "framework/data/logged_user.h"
#include "platform/db/workarea.h"
#include "platform/os/env.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace {

struct LoginValues {
  Value version_pairs;
  Value version_file;
  Value config_row;
  Value config_in_use;
  Value logout_due;
  std::string users_alias, config_alias;
};

constinit ContextSlot<LoginValues> kLoginValues("login values");
LoginValues& TheLogin() { return CurrentContext().Get(kLoginValues); }

// Caps both the names GETUSERNAME and GETCOMPUTERNAME return and the buffer QZCURDRIVE reads the
// current folder into.
constexpr std::size_t kNameBuffer = 255;

std::string CutName(std::string name) {
  // The conversion to Windows-1252 comes before the cut, so the 255-character limit applies to the
  // converted text.
  name = Cp1252FromUtf8(name);
  if (name.size() > kNameBuffer) name.resize(kNameBuffer);
  return name;
}

Value InitStaticsFn(Args) {
  INITSTATICS();
  return {};
}
Value AspVersionFn(Args) { return ASPVERSION(); }
Value FileVerFn(Args) { return CFILEVER(); }
Value ConfigFn(Args a) { return LCONFIG(a[0]); }
Value HacerLogoutFn(Args) { return LHACERLOGOUT(); }
Value SetHacerLogoutFn(Args a) {
  // With no argument, or with nil, the flag stored is true, matching the header's default of .T.
  return SETLHACERLOGOUT(a.size() == 0 || a[0].IsNil() ? Value::Logical(true) : a[0]);
}
Value AUsuarioFn(Args a) { return QZ_AUSUARIO(a[0], a[1], a[2], a[3]); }
Value CurDriveFn(Args) { return Value::Text(QZCURDRIVE()); }
Value UserNameFn(Args) { return Value::Text(GETUSERNAME()); }
Value ComputerNameFn(Args) { return Value::Text(GETCOMPUTERNAME()); }

}  // namespace

void INITSTATICS() {
  // A code that is already set survives the reset; only a nil code becomes "00".
  if (CCODUSUARIO().IsNil()) CCODUSUARIO(Value::Text("00"));
  if (CCODUSER().IsNil()) CCODUSER(Value::Text("00"));
  SetUserName(Value::Text("Inactivo"));
  LoginValues& v = TheLogin();
  v.version_pairs = Value::NewArray();
  v.config_row = Value::NewArray({Value::Text("00")});
  v.config_in_use = Value::Logical(false);
  v.users_alias.clear();
  v.config_alias.clear();
  v.version_file = Value::Text("");
  v.logout_due = Value::Logical(false);
  LISTACTIL(Value::Logical(false));
}

Value ASPVERSION() { return TheLogin().version_pairs; }
void SetAspVersion(const Value& pairs) { TheLogin().version_pairs = pairs; }

Value CFILEVER() { return TheLogin().version_file; }
void SetFileVer(const Value& file) { TheLogin().version_file = file; }

Value LCONFIG(const Value& flag) {
  LoginValues& v = TheLogin();
  // A nil flag only reads the stored value; any other value replaces it.
  if (!flag.IsNil()) v.config_in_use = flag;
  return v.config_in_use.IsNil() ? Value::Logical(false) : v.config_in_use;
}

Value LHACERLOGOUT() {
  const Value& due = TheLogin().logout_due;
  return due.IsNil() ? Value::Logical(false) : due;
}
Value SETLHACERLOGOUT(const Value& flag) {
  TheLogin().logout_due = flag;
  return flag;
}

const std::string& LoginUsersAlias() { return TheLogin().users_alias; }
const std::string& LoginConfigAlias() { return TheLogin().config_alias; }
void SetLoginAliases(std::string users, std::string config) {
  TheLogin().users_alias = std::move(users);
  TheLogin().config_alias = std::move(config);
}

Value QZ_AUSUARIO(const Value& reload, const Value& field, const Value& value,
                  const Value& config_alias) {
  LoginValues& v = TheLogin();
  // A stored value that is not an array counts as length 0, so no patch can apply and the code
  // falls through to a reload or a fresh row.
  const std::size_t stored = v.config_row.IsArray() ? v.config_row.array()->items.size() : 0;
  const double n = field.IsNumber() ? field.num() : 0;
  // Element 1, the user code, can never be patched here. For a stored row of 5 and field 3,
  // items[2] takes the value; field 1, 0 or 6 falls through to the other branches.
  if (n > 1 && n <= static_cast<double>(stored)) {
    v.config_row.array()->items[static_cast<std::size_t>(n) - 1] = value;
  } else if (reload.AsLogical(false)) {
    const std::string alias =
        config_alias.IsText() ? std::string(TrimBlanks(config_alias.text())) : v.config_alias;
    const Value code = CCODUSER();
    const int number = alias.empty() ? 0 : db::Areas().AreaOf(alias);
    Value row;
    if (db::WorkArea* area = db::Areas().At(number)) {
      // The Config area is made current for the seek and the reads, since ACAMPOSLEE and
      // ACAMPOSBLANK take no alias.
      db::ScopedCurrent selected(number);
      if (area->Seek(code, /*soft=*/false)) {
        row = ACAMPOSLEE();
      } else {
        row = ACAMPOSBLANK();
        if (row.IsArray() && !row.array()->items.empty()) row.array()->items[0] = code;
      }
    } else {
      // When no area is found for the alias, the row holds only the user code.
      row = Value::NewArray({code});
    }
    v.config_row = row;
  } else if (!v.config_row.IsArray()) {
    v.config_row = Value::NewArray({CCODUSER()});
  }
  return v.config_row;
}

std::string QZCURDRIVE() {
  std::string buffer(kNameBuffer, ' ');
  const int length = GETCURRENTDIRECTORY(static_cast<int>(kNameBuffer), buffer);
  // A length of zero or less means the folder could not be read, and the result is "".
  if (length <= 0) return {};
  const std::string folder = buffer.substr(0, static_cast<std::size_t>(length));
  // The letter before the first colon is returned, so "c:\work" gives "C", while a path with no
  // colon gives "".
  const std::size_t colon = folder.find(':');
  if (colon == std::string::npos) return {};
  return ToUpper(folder.substr(0, colon));
}

std::string GETUSERNAME() { return CutName(os::CurrentEnv().UserName()); }
std::string GETCOMPUTERNAME() { return CutName(os::CurrentEnv().HostName()); }

void RegisterLoginValueFunctions(FunctionTable& table) {
  table.Register("INITSTATICS", InitStaticsFn);
  table.Register("ASPVERSION", AspVersionFn);
  table.Register("CFILEVER", FileVerFn);
  table.Register("LCONFIG", ConfigFn);
  table.Register("LHACERLOGOUT", HacerLogoutFn);
  table.Register("SETLHACERLOGOUT", SetHacerLogoutFn);
  table.Register("QZ_AUSUARIO", AUsuarioFn);
  table.Register("QZCURDRIVE", CurDriveFn);
  table.Register("GETUSERNAME", UserNameFn);
  table.Register("GETCOMPUTERNAME", ComputerNameFn);
}

}  // namespace xb::framework
