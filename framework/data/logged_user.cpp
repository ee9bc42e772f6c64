/*
 * Keeps the logged-in user's file code, code, name and touch-screen flag in one LoggedUser held in
 * a slot of the current context, and registers script wrappers that forward their first argument
 * to the setter-getters below. CCODUSUARIO reads the edition flag through LTOVARO from the
 * start-up settings. CCODUSER looks up a SETUSER function by name on every call and hands it the
 * stored code.
 */
#include "framework/data/logged_user.h"

#include <vector>

#include "framework/data/startup.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"

namespace xb::framework {
namespace {

struct LoggedUser {
  Value file_code;
  Value code;
  Value name;
  Value touch;
};

constinit ContextSlot<LoggedUser> kTheLoggedUser("logged user");
LoggedUser& TheLoggedUser() { return CurrentContext().Get(kTheLoggedUser); }

Value FileCodeFn(Args args) { return CCODUSUARIO(args[0]); }
Value CodeFn(Args args) { return CCODUSER(args[0]); }
Value NameFn(Args) { return CUSUARIO(); }
Value TouchFn(Args args) { return LISTACTIL(args[0]); }

}  // namespace

Value CCODUSUARIO(const Value& code) {
  LoggedUser& u = TheLoggedUser();
  // An unset edition flag counts as false, so before ARRANQUE stores one every call stores and
  // returns "00".
  if (LTOVARO().AsLogical(false)) {
    if (!code.IsNil()) u.file_code = code;
  } else {
    u.file_code = Value::Text("00");
  }
  return u.file_code;
}

Value CCODUSER(const Value& code) {
  LoggedUser& u = TheLoggedUser();
  if (!code.IsNil()) u.code = code;
  // The hosting product sits above this folder; it answers through the function table.
  if (const FunctionInfo* set_user = Functions().Find("SETUSER")) {
    // SETUSER receives the stored code even when no code was given, which is nil before the first
    // login.
    std::vector<Value> args = {u.code};
    set_user->fn(Args(std::span<Value>(args)));
  }
  return u.code;
}

Value CUSUARIO() { return TheLoggedUser().name; }
void SetUserName(const Value& name) { TheLoggedUser().name = name; }

Value LISTACTIL(const Value& flag) {
  LoggedUser& u = TheLoggedUser();
  if (!flag.IsNil()) u.touch = flag;
  // The stored value stays nil; only the returned value becomes false.
  return u.touch.IsNil() ? Value::Logical(false) : u.touch;
}

void RegisterLoggedUserFunctions(FunctionTable& table) {
  table.Register("CCODUSUARIO", FileCodeFn);
  table.Register("CCODUSER", CodeFn);
  table.Register("CUSUARIO", NameFn);
  table.Register("LISTACTIL", TouchFn);
}

}  // namespace xb::framework
