// The migration steps that the update driver (ACTUALIZA) applies, with the arguments it passes.
//
// How the driver reaches them: by name, through the runtime's function table, as every public
// function of the system is reached. ACTUALIZA looks each step up with Functions().Find(name) at
// the moment it runs it; a step that is not registered is a runtime error ("Undefined function",
// GENCODE 12, naming the step) handed to the error handler. Tests replace any step by
// registering a recorder under its name.
//
// Each step file registers its steps in one function declared below and called by
// RegisterUpdateFunctions (update_functions.h):
//   - company_steps*.cpp  defines RegisterCompanyStepFunctions (company-table steps);
//   - report_steps*.cpp   defines RegisterReportStepFunctions  (report-definition steps);
//   - global_steps*.cpp   defines RegisterGlobalStepFunctions  (global-table steps).
//
// Arguments as the driver passes them: `empresa_alias` is "Empresa", the company list open and
// current on the company's record (a step must leave its record pointer where it found it);
// `root` is the data root without trailing backslash; `company_folder` is
// root + "\emp" + COD + "\" with COD as stored; `plan` is the company's PLAN field.
#pragma once

#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::update {

// ---- Company-table steps (company_steps*.cpp). ----
void KUDREL_INTEGRACION_TASA_CONVER_A_CERO(std::string_view empresa_alias);
void KUDREL_INTEGRACION_CTAS_ESPECIALES(std::string_view root, std::string_view company_folder,
                                        const Value& plan);
void KUDREL_INTEGRACION_TABLAS_TOVARO_NSTRL(std::string_view root, std::string_view company_folder);
void KUDREL_INTEGRACION_DIARIO_TOVARO_NSTRL(std::string_view root, std::string_view company_folder);
void ACTM303_M390(std::string_view root, std::string_view empresa_alias);
void ACTVENCIMIENTOSR02(std::string_view empresa_alias);
void ACTDIARIOR03(std::string_view empresa_alias);
void ACTDIARIOR04(std::string_view empresa_alias);
void ACTVENCIMIENTOS(std::string_view empresa_alias);
void ACTHISTORICOBABEL(std::string_view root, std::string_view empresa_alias);
void BORRAPERIODICOSERROR(std::string_view root, std::string_view empresa_alias);
void ACTUALIZAPERIODICOS(std::string_view root, std::string_view empresa_alias);
void MODBABELTRA(std::string_view root, std::string_view empresa_alias);

// ---- Report-definition and global-table steps (report_steps*.cpp, global_steps*.cpp). ----
void ACTINFORMESMASTER();
void ACTINFORMESR02();
bool BORRARCONFIGURACION(std::string_view root);  // always true
void MODINFORMES();
void MODINFORMESAMOR1();
void MODINFORMESAMOR2();
void MODINFORMESAMOR3();
void ACTPREINMPRESO347_R04();
void LISTMODELO349R04();
void LISTEMPRESASR04();
void MODDATAEMP();
void MODLSIVAREP();

// Register the steps of each step file under their names.
void RegisterCompanyStepFunctions(FunctionTable& table);
void RegisterReportStepFunctions(FunctionTable& table);
void RegisterGlobalStepFunctions(FunctionTable& table);

}  // namespace xb::update
