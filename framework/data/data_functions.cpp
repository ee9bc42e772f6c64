/*
 * Gathers the registration calls of the data folder's function groups into one entry point, and
 * wraps that entry point as a module that declares the table engine as its dependency.
 */
#include "framework/data/data_functions.h"

#include "framework/data/handle_budget.h"
#include "framework/data/host_functions.h"
#include "framework/data/integrity_check.h"
#include "framework/data/locks.h"
#include "framework/data/logged_user.h"
#include "framework/data/record_arrays.h"
#include "framework/data/session.h"
#include "framework/data/startup.h"
#include "framework/data/system_functions.h"
#include "framework/data/table_open.h"
#include "framework/data/user_tables.h"
#include "framework/data/views.h"
#include "framework/data/working_date.h"
#include "framework/data/validators.h"
#include "framework/data/text_helpers.h"
#include "framework/data/system_probes.h"

namespace xb::framework {

// Each Register* call adds its own group to the same table, in the order listed here; nothing is
// registered until this function runs with a table.
void RegisterFrameworkDataFunctions(FunctionTable& table) {
  RegisterStartupFunctions(table);
  RegisterSystemFunctions(table);
  RegisterWorkingDateFunctions(table);
  RegisterSessionFunctions(table);
  RegisterLoggedUserFunctions(table);
  RegisterHandleBudgetFunctions(table);
  RegisterTableOpenFunctions(table);
  RegisterLockFunctions(table);
  RegisterRecordArrayFunctions(table);
  RegisterViewFunctions(table);
  RegisterIntegrityCheckFunctions(table);
  RegisterUserTableFunctions(table);
  RegisterValidatorFunctions(table);
  RegisterTextHelperFunctions(table);
  RegisterSystemProbeFunctions(table);
  RegisterHostFunctions(table);
}

// The module holds only its name, its dependency by name and the registration function; building
// it calls no registration.
Module FrameworkDataModule() {
  return {.name = "framework data",
          .needs = {"table engine"},
          .register_functions = RegisterFrameworkDataFunctions};
}

}  // namespace xb::framework
