// The values that describe the logged-in user, kept behind accessors for the whole run. They are
// unset (nil) before the first login; the login fills them.
#pragma once

#include <string>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// CCODUSUARIO([cCode]): the user code of the per-user files. In the top edition (LTOVARO() true)
// it stores a given code and returns the stored one (nil while unset); in any other edition it
// stores and returns "00" whatever it is given.
Value CCODUSUARIO(const Value& code = {});

// CCODUSER([cCode]): stores a given code, then hands the stored code to the hosting product's
// SETUSER (when one is registered in the function table) on every call, and returns it. Nil
// before the first login.
Value CCODUSER(const Value& code = {});

// CUSUARIO(): the name of the logged-in user; nil before the first login. Read only for the
// system's code; the login stores it with SetUserName.
Value CUSUARIO();
void SetUserName(const Value& name);

// LISTACTIL([lFlag]): touch-screen mode; stores a given flag and returns the stored one, false
// while unset.
Value LISTACTIL(const Value& flag = {});

// Registers CCODUSUARIO, CCODUSER, CUSUARIO and LISTACTIL.
void RegisterLoggedUserFunctions(FunctionTable& table);

}  // namespace xb::framework
