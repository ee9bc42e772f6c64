// The report access map: one user's access level to each of the hosting product's report
// definitions, set over the tree of report categories and sub-categories (dialog 20046), and the
// access test the host makes when a report is opened.
//
// The tables are those of the report folder (CPATHINFORME()): "Categor" (CATEGORIA, DESCRIPC,
// INFDOC "I" for report categories, PRODUCTOS), "SubCat" (CATEGORIA, SUBCAT, DESCRIPC, PRODUCTOS)
// and "Informes" (INFORME, CATEGORIA, SUBCAT, DESCRIPC, PRODUCTOS, ACCESO1 of 200 characters and
// ACCESO2). PRODUCTOS is an expression deciding whether the entry exists in the running product
// (empty: always). A report's access text is ACCESO1 followed by ACCESO2 without blanks: slots of
// a 2-character user code and a level, "2" full, "1" read only, "0" none; written back, its first
// 200 characters go to ACCESO1 and the rest to ACCESO2.
//
// Where the map differs from the letter of the system: a save whose access text would not fit
// ACCESO1 and ACCESO2 is refused whole with a message naming the report, and saving locks every
// record it changes before it writes any (a refused lock leaves every record as it was and the
// map open).
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// USRINFORMES(oBrwUsers, cUsersAlias): the access map of the users table's current user. The
// supervisor is refused with "El Supervisor no es configurable"; otherwise the user is remembered
// for CACCESOINFORME, the three tables are opened exclusive through a view and the map is shown.
// True unless refused.
bool USRINFORMES(const Value& users_browse, std::string_view users_alias);

// CACCESOINFORME(cAlias, [cReport], [lSelectedUser], [lSeek]): the access level character of a
// report for the user USRINFORMES remembered (lSelectedUser) or the logged-in one; "2" for the
// supervisor and in the basic edition, "0" for a user without a slot. With lSeek the area is
// first positioned on the upper-cased cReport (default: the current record's INFORME) in its
// current order.
std::string CACCESOINFORME(std::string_view alias, const Value& report = {},
                           bool selected_user = false, bool seek = false);

// The user USRINFORMES remembers ("" before the first call).
std::string ReportMapUser();

// Registers USRINFORMES and CACCESOINFORME.
void RegisterReportAccessFunctions(FunctionTable& table);

}  // namespace xb::framework
