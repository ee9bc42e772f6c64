/*
 * Collects the registrations of the sibling dialog files into one pass over the function table,
 * and describes them as a module whose only install step is the record dialogs' hooks.
 */
#include "framework/data/dialogs/data_dialogs.h"

#include "framework/data/dialogs/get_title.h"
#include "framework/data/dialogs/mdi_area.h"
#include "framework/data/dialogs/record_dialogs.h"
#include "framework/data/dialogs/self_check.h"
#include "framework/data/dialogs/working_date_dialog.h"

namespace xb::framework {

void RegisterDataDialogFunctions(FunctionTable& table) {
  ui::RegisterGetTitleFunctions(table);
  RegisterWorkingDateDialogFunctions(table);
  RegisterSelfCheckFunctions(table);
  RegisterMdiAreaFunctions(table);
  RegisterRecordDialogFunctions(table);
}

// The loader is given the registration and hook functions by pointer; "window layer" and "ui kit"
// are listed as this module's needs.
Module DataDialogsModule() {
  return {.name = "data dialogs",
          .needs = {"window layer", "ui kit"},
          .register_functions = RegisterDataDialogFunctions,
          .install_hooks = InstallRecordDialogHooks};
}

}  // namespace xb::framework
