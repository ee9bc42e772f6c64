#include "framework/users/users_functions.h"

#include "framework/users/logged_user.h"
#include "framework/users/product_info.h"

namespace xb::framework {

void RegisterFrameworkUsersFunctions(FunctionTable& table) {
  RegisterLoggedUserFunctions(table);
  RegisterProductInfoFunctions(table);
}

}  // namespace xb::framework
