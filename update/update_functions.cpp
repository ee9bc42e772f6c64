/*
 * Builds the update tool's function table. MAIN is wrapped here, and each other group registers
 * its own names: driver, run state, utilities and the three step files. UpdateModule hands that
 * registration to the program as the module "update".
 */
#include "update/update_functions.h"

#include "platform/xbase/function_table.h"
#include "update/driver.h"
#include "update/entry.h"
#include "update/run_state.h"
#include "update/steps.h"
#include "update/utilities.h"

namespace xb::update {
namespace {

// Only the first runtime argument reaches MAIN, and the call always yields nil.
Value MainFn(Args args) {
  MAIN(args[0]);
  return Value();
}

}  // namespace

void RegisterUpdateFunctions(FunctionTable& table) {
  table.Register("MAIN", MainFn);
  RegisterDriverFunctions(table);
  RegisterRunStateFunctions(table);
  RegisterUtilityFunctions(table);
  RegisterCompanyStepFunctions(table);
  RegisterReportStepFunctions(table);
  RegisterGlobalStepFunctions(table);
}

Module UpdateModule() {
  return {.name = "update",
          .needs = {"table engine", "framework data", "look"},
          .register_functions = RegisterUpdateFunctions};
}

}  // namespace xb::update
