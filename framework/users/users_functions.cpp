#include "framework/users/users_functions.h"

#include "framework/users/product_info.h"

namespace xb::framework {

void RegisterFrameworkUsersFunctions(FunctionTable& table) {
  RegisterProductInfoFunctions(table);
}

Module FrameworkUsersModule() {
  return {.name = "framework users",
          .needs = {"framework data"},
          .register_functions = RegisterFrameworkUsersFunctions};
}

}  // namespace xb::framework
