// Registration of every public function of the framework's users folder.
#pragma once

#include "platform/xbase/program.h"

namespace xb::framework {

// Registers the product identification functions, the login values, the scrambler, the users
// tables, the incident log, the password rules, the exit and logout functions and the neutral
// listing hooks.
void RegisterFrameworkUsersFunctions(FunctionTable& table);

// The module "framework users" (needs "framework data" and "window layer"): the
// functions above.
Module FrameworkUsersModule();

}  // namespace xb::framework
