// The access-incident report of the users window, REPORTINCACCESO: a dialog asks the order (by
// date, by user), the kind (all, correct accesses, refused, cancelled) and the ranges of users and
// dates; Accept copies the records chosen into the window's temporary table (DOREPORTINCACCESO)
// and prints it through the listing engine (SELLISTAR with LSTINCACCESO).
//
//   (o) Por fecha            ( ) Por usuario
//   (o) Todas                ( ) Accesos correctos
//   ( ) Accesos rechazados   ( ) Cancelados
//   Desde usuario:           [00]
//   Supervisor               Ana
//   Hasta usuario:           [01]
//   Desde fecha:             [01-08-11]
//   Hasta fecha:             [05-08-11]
//   [ Aceptar ] [ Cancelar ] [ Ayuda ]
#pragma once

#include <string>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}
namespace xb::ui {
class TWindow;
}

namespace xb::framework {

// The users window's tables the report reads, by alias.
struct IncidentReportTables {
  std::string users;  // Usuarios, in the window's current order
  std::string log;    // the incident log
  std::string temp;   // the temporary table of the log's structure (emptied and filled)
};

// REPORTINCACCESO(oBrowse): dialog 20090 over `owner`. It starts with the log's first and last
// dates (date order) and the codes of the users table's first and last rows (its current order;
// the table keeps its record), their names under the codes. A code must be a user ("Usuario no
// existe", the focus stays); the last date must not be earlier than the first (the focus stays);
// Accept checks both again whichever fields were visited, disables the dialog, runs the report and
// closes it. Afterwards the users table goes to its top and `browse` (an object) is refreshed.
// Returns whether the report ran; false without a dialog when a table is not open.
bool REPORTINCACCESO(const IncidentReportTables& tables, const Value& browse = {},
                     ui::TWindow* owner = nullptr);

// Registers REPORTINCACCESO(oBrowse, cUsersAlias, cLogAlias, cTempAlias).
void RegisterIncidentReportFunctions(FunctionTable& table);

}  // namespace xb::framework
