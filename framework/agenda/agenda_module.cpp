#include "framework/agenda/agenda_module.h"

namespace xb::framework {

namespace {

void RegisterAgendaFunctions(FunctionTable& table) {
  static_cast<void>(table);
}

}  // namespace

Module AgendaModule() {
  return {.name = "agenda",
          .needs = {"menus", "services"},
          .register_functions = RegisterAgendaFunctions};
}

}  // namespace xb::framework
