// The update driver ACTUALIZA and the small helpers the update module shares to call functions by
// name and to read fields by name.
#pragma once

#include <string_view>
#include <vector>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}
namespace xb::db {
class WorkArea;
}

namespace xb::update {

// ACTUALIZA(cRoot, cGlobalFolder): brings every company, the report definitions and the global
// tables of the data set at `root` to release 10, under the run state (run_state.h), with the
// company list open exclusive under "Empresa". `global_folder` (root + "\emp\") is accepted and
// not used. In this order:
//   1. first meter total := record count of "Empresa" (deleted records included);
//   2. basic and R04: KUDREL_INTEGRACION_TASA_CONVER_A_CERO;
//   3. for each visible company record, from the first in the current order:
//      caption "Actualizando empresa  " + COD, the counter as the meter's value, repaint;
//      basic and R04: KUDREL_INTEGRACION_CTAS_ESPECIALES, _TABLAS_TOVARO_NSTRL,
//        _DIARIO_TOVARO_NSTRL (company folder root + "\emp" + COD + "\");
//      always: QZCOPYFILE root\emp\babeltra.dbf over root\Emp<COD>\babeltra.dbf;
//      top and R02: ACTM303_M390;
//      not basic: R03 ACTVENCIMIENTOSR02, R03 ACTDIARIOR03; release 3, 4 or 5 ACTDIARIOR04 and,
//        for release 3, ACTVENCIMIENTOS; R06 ACTHISTORICOBABEL, BORRAPERIODICOSERROR,
//        ACTUALIZAPERIODICOS;
//      not LKUDREL() and R09: MODBABELTRA;
//   4. not basic: R02 ACTINFORMESMASTER; R03 ACTINFORMESR02, BORRARCONFIGURACION; R04
//      MODINFORMES; R06 MODINFORMESAMOR1, 2, 3;
//   5. every edition: R04 ACTPREINMPRESO347_R04, LISTMODELO349R04, LISTEMPRESASR04; R06
//      MODDATAEMP; R09 MODLSIVAREP;
//   6. the version stamp: FECHA 01-08-11 and RELEASE "10" in the first record of the version
//      table (opened shared through LNETUSE, 3 seconds, alias "Version"); skipped after
//      LNETUSE's message when it does not open. When a step of this run could not open one of
//      its tables (Run().unopened_tables > 0) there is no stamp: an alert "Atención" says so and
//      the error level becomes kIncompleteRunExitCode, so the next run does the work again;
//   7. erases root\tmp\columnas.dbf and columnas.cdx, and for non-basic data sets venci.dbf;
//   8. first meter value := its total, repaint;
//   9. done flag set; the progress dialog (if any) is ended.
// Steps are called by name (steps.h). A runtime error in a step goes to the error handler;
// nothing is rolled back.
void ACTUALIZA(std::string_view root, std::string_view global_folder);

// The error level (the process's exit code) of a run that left the data set unstamped because
// some table could not be opened.
inline constexpr int kIncompleteRunExitCode = 2;

// Calls the function registered under `name` with `args` and returns its result. A name that is
// not registered raises "Undefined function" (GENCODE 12, SUBCODE 1001, OPERATION the name) and
// gives nil.
Value CallByName(std::string_view name, std::vector<Value> args);

// The value of field `name` in the current record of `area`. A field the table does not have
// raises "Variable does not exist" (GENCODE 14, SUBCODE 1003) and gives nil.
Value ReadField(db::WorkArea& area, std::string_view name);
// Writes `value` into field `name` of the current record of `area`; a missing field raises as
// ReadField does. Returns whether the value was stored.
bool WriteField(db::WorkArea& area, std::string_view name, const Value& value);

// Registers ACTUALIZA.
void RegisterDriverFunctions(FunctionTable& table);

}  // namespace xb::update
