// Registration of every public function of the framework's data and start-up folder.
#pragma once

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// Registers, under their upper-case names, the start-up procedure and settings accessors, the
// system and file functions, the working date, the session values and the handle budget.
void RegisterFrameworkDataFunctions(FunctionTable& table);

}  // namespace xb::framework
