#include "framework/data/dialogs/data_dialogs.h"

#include "framework/data/dialogs/get_title.h"

namespace xb::framework {

void RegisterDataDialogFunctions(FunctionTable& table) {
  ui::RegisterGetTitleFunctions(table);
}

Module DataDialogsModule() {
  return {.name = "data dialogs",
          .needs = {"window layer", "ui kit"},
          .register_functions = RegisterDataDialogFunctions};
}

}  // namespace xb::framework
