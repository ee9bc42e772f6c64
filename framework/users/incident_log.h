// The login-incident log INCACC (CPATHSTART() + "INCACC.DBF", index "INCACC.CDX" with the tags
// "INC_FECHA" on DToS( FECHA ) and "INC_CODIGO" on CODIGO): one record per outcome of a login
// attempt, with the user, the machine's user and name, the date and time and a reason; a user's
// first successful access is marked by a start-up record ("PUESTAENMARCHA", flag 4) before it.
// The log only grows. Also the last user of this computer, the report's selection and its line
// writer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// FLAG values.
inline constexpr int kIncidentAccess = 1;
inline constexpr int kIncidentRefused = 2;
inline constexpr int kIncidentCancelled = 3;
inline constexpr int kIncidentStartUp = 4;

std::vector<db::FieldSpec> IncAccStructure();

// LCHECKINCACCTABLES(): creates INCACC when missing (erasing a stray index) and its index when
// missing. Returns true.
bool LCHECKINCACCTABLES();

// REGINCACCESO(cCode, cName, cReason, [nAttempt]): appends the incident record for the reason
// ("ACCESO", "INTENTOS" with or without the attempt number, "CANCEL", "DISABLE", "INCORRECTA",
// "CADUCA"; any other: empty MOTIVO, FLAG 0), with CCODEMP the user's UltEmpresa (" " without a
// row). Before the first "ACCESO" of a code the log has seen, a start-up record goes first and the
// start-up flag is set. False, writing nothing, when the log and Usuarios cannot be opened (shared,
// one view) or the record cannot be appended.
bool REGINCACCESO(const Value& code, const Value& name, const Value& reason,
                  const Value& attempt = {});

// ACTIVADAPUESTAENMARCHA(): whether a start-up record was written in this run (since the last
// DESACTIVAPUESTAENMARCHA). DESACTIVAPUESTAENMARCHA(): clears it; returns 0.
bool ACTIVADAPUESTAENMARCHA();
int DESACTIVAPUESTAENMARCHA();

// ALASTLOGINUSER(): {code, name} of the last successful access from this computer (the log read
// backwards in record order, MACHNAME against GETCOMPUTERNAME()); {"00", "Supervisor"} when the
// log cannot be opened or holds none.
Value ALASTLOGINUSER();

// What the access-incident report selects.
struct IncidentSelection {
  int order = 1;  // 1 by date, 2 by user
  int kind = 1;   // 1 all, 2 correct accesses, 3 refused, 4 cancelled
  std::string code_from, code_to;
  Value date_from, date_to;
};
// DOREPORTINCACCESO: empties the temporary table and copies into it, from the soft-sought start of
// the log in the order chosen to its end, every record within both ranges and (kinds 2 to 4) of
// FLAG kind - 1; the temporary table ends at its top.
void DOREPORTINCACCESO(std::string_view log_alias, std::string_view temp_alias,
                       const IncidentSelection& selection);
// The report's subtitle: "De usuario .. a usuario ... De fecha .. a fecha ... Ordenado por ...".
std::string IncidentSubtitle(const IncidentSelection& selection);
// Prints the temporary table through the host's listing engine (SELLISTAR), LSTINCACCESO writing
// its lines.
void PrintIncidentReport(std::string_view temp_alias, const std::string& subtitle);
// LSTINCACCESO(nEvent, @nRow, @nPage): the listing engine's call back while PrintIncidentReport
// runs (1 page header, 2 line, 4 header, 5 line for other outputs, 17 to the top).
void LSTINCACCESO(int event, Value& row, Value& page);

// Registers the functions above by name.
void RegisterIncidentLogFunctions(FunctionTable& table);

}  // namespace xb::framework
