// Registration of every public function of the update tool.
#pragma once

#include "platform/xbase/program.h"

namespace xb::update {

// Registers, under their upper-case names: MAIN and ACTUALIZA, the release predicates and the
// product identity, the update-module utilities, the host hooks, and the migration steps of
// every step file (steps.h).
void RegisterUpdateFunctions(FunctionTable& table);

// The module "update" (needs "table engine", "framework data" and "look"): the functions above.
Module UpdateModule();

}  // namespace xb::update
