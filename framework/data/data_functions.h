// Registration of every public function of the framework's data and start-up folder.
#pragma once

#include "platform/xbase/program.h"

namespace xb::framework {

// Registers, under their upper-case names, the start-up procedure and settings accessors, the
// system and file functions, the working date, the session values, the logged-in user's values
// and the handle budget.
void RegisterFrameworkDataFunctions(FunctionTable& table);

// The module "framework data" (needs "table engine"): the functions above.
Module FrameworkDataModule();

}  // namespace xb::framework
