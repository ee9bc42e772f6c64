/*
 * Describes the module "agenda", which needs "menus" and "services"; its registration hook adds
 * the functions of the agenda tables, address book, contact import, labels and planning to the
 * function table.
 */
#include "framework/agenda/agenda_module.h"

#include "framework/agenda/address_book.h"
#include "framework/agenda/address_labels.h"
#include "framework/agenda/agenda_tables.h"
#include "framework/agenda/contact_import.h"
#include "framework/agenda/planning.h"

namespace xb::framework {

namespace {

void RegisterAgendaFunctions(FunctionTable& table) {
  RegisterAgendaTableFunctions(table);
  RegisterAddressBookFunctions(table);
  RegisterContactImportFunctions(table);
  RegisterAddressLabelFunctions(table);
  RegisterPlanningFunctions(table);
}

}  // namespace

Module AgendaModule() {
  return {.name = "agenda",
          .needs = {"menus", "services"},
          .register_functions = RegisterAgendaFunctions};
}

}  // namespace xb::framework
