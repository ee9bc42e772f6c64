// Registration of every public function of the framework's users folder.
#pragma once

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// Registers the logged-in user's accessors and the product identification functions.
void RegisterFrameworkUsersFunctions(FunctionTable& table);

}  // namespace xb::framework
