/*
 * Gathers the users folder's registration functions into one call and wraps that call as a module
 * that names the modules it needs.
 */
#include "framework/users/users_functions.h"

#include "framework/users/exit_dialogs.h"
#include "framework/users/exit_logout.h"
#include "framework/users/incident_log.h"
#include "framework/users/incident_report.h"
#include "framework/users/link_controls.h"
#include "framework/users/listing_hooks.h"
#include "framework/users/login.h"
#include "framework/users/login_values.h"
#include "framework/users/password_dialog.h"
#include "framework/users/product_info.h"
#include "framework/users/scrambler.h"
#include "framework/users/user_finder.h"
#include "framework/users/users_tables.h"

namespace xb::framework {

// Each call adds its own functions to the same table; the user finder's come last.
void RegisterFrameworkUsersFunctions(FunctionTable& table) {
  RegisterProductInfoFunctions(table);
  RegisterLoginValueFunctions(table);
  RegisterScramblerFunctions(table);
  RegisterUsersTableFunctions(table);
  RegisterIncidentLogFunctions(table);
  RegisterIncidentReportFunctions(table);
  RegisterPasswordFunctions(table);
  RegisterExitLogoutFunctions(table);
  RegisterExitDialogFunctions(table);
  RegisterListingHookFunctions(table);
  RegisterLinkControlFunctions(table);
  RegisterLoginFunctions(table);
  RegisterOlderLoginFunctions(table);
  RegisterUserFinderFunctions(table);
}

// RegisterFrameworkUsersFunctions is passed by pointer here, not called.
Module FrameworkUsersModule() {
  return {.name = "framework users",
          .needs = {"framework data", "window layer"},
          .register_functions = RegisterFrameworkUsersFunctions};
}

}  // namespace xb::framework
