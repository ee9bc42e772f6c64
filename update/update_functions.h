// Registration of every public function of the update tool.
#pragma once

namespace xb {
class FunctionTable;
}

namespace xb::update {

// Registers, under their upper-case names: MAIN and ACTUALIZA, the release predicates and the
// product identity, the update-module utilities, the host hooks, and the migration steps of
// every step file (steps.h).
void RegisterUpdateFunctions(FunctionTable& table);

}  // namespace xb::update
