// The company-table steps' own helpers that the steps and the hosting product call by name. The
// steps themselves are declared in steps.h, with the arguments the driver passes; they live in
// company_steps_*.cpp, one component per file:
//   - company_steps_kudrel.cpp     the basic edition's integration of the higher-edition tables
//                                  (conversion rates, special accounts, templates, journal);
//   - company_steps_diario.cpp     the special accounts and the journal corrections (ACTDIARIOR03,
//                                  ACTDIARIOR04);
//   - company_steps_venci.cpp      the due dates rebuilt through the template TMP\venci.dbf;
//   - company_steps_babel.cpp      tables replaced by copies and re-indexed (Mod303, m390a, the
//                                  Babel history) and the operation codes of Babeltra;
//   - company_steps_periodicos.cpp the periodic entries.
//
// Every step opens its tables through LNETUSE (a failed open shows LNETUSE's message and the step
// does no further work on that table), closes them before it returns, and leaves the selected
// work area and the company list's record as it found them.
#pragma once

#include <string_view>

#include "platform/xbase/value.h"
#include "update/progress.h"

namespace xb::update {

// LPLANNIC(nPlan): whether the chart-of-accounts plan `plan` is a new plan: at least 3 for a
// basic-edition data set, at least 5 otherwise. A plan that is not a number raises the runtime's
// argument error for >= and gives false.
bool LPLANNIC(const Value& plan);

// ACARGACTASESPECIALES(cAlias): the special accounts of the current company of the company list
// `empresa_alias`: its TCta.dbf opened exclusive (alias "Tcta", first order), an array as long
// as the table's record count (deleted records included) whose element i is CUENTA of the i-th
// visible record; the elements beyond the visible records hold the blank CUENTA. The table is
// closed again. An empty array when the table cannot be opened (LNETUSE has shown its message).
Value ACARGACTASESPECIALES(std::string_view empresa_alias);

// INDEXDATA(cTag, cTable, cKey, oMeter, nStep): creates the tag `tag` with the key compiled from
// `key` in the structural index of the current work area, over all records, not unique, and makes
// it the controlling order (the area goes to the top); `table` is not used. Then dispatches the
// pending window messages and, when `meter` is given and *step is 0 or more, adds 1 to *step and
// sets the meter to it. A failure (a key that does not compile, a file that cannot be written)
// raises a create error.
void INDEXDATA(std::string_view tag, std::string_view table, std::string_view key,
               UpdateMeter* meter = nullptr, int* step = nullptr);

}  // namespace xb::update
