// Registration of every public function of the framework's users folder.
#pragma once

#include "platform/xbase/program.h"

namespace xb::framework {

// Registers the product identification functions.
void RegisterFrameworkUsersFunctions(FunctionTable& table);

// The module "framework users" (needs "framework data"): the functions above.
Module FrameworkUsersModule();

}  // namespace xb::framework
