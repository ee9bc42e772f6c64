/*
 * Makes the update steps callable by name: RegisterCompanyStepFunctions puts a wrapper for each
 * step into a FunctionTable under the step's own name. Each wrapper reads its positional Args,
 * mostly as text, and calls the step. Only LPLANNIC and ACARGACTASESPECIALES return a result; the
 * other wrappers return nil. INDEXDATA is defined here: it builds an index tag on the current work
 * area and then moves an optional progress meter on by one.
 */
#include "update/company_steps.h"

#include "platform/db/db_errors.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/xbase/function_table.h"
#include "update/progress.h"
#include "update/steps.h"

namespace xb::update {

// The table name is not used: the tag is built on whatever work area is current.
void INDEXDATA(std::string_view tag, std::string_view /*table*/, std::string_view key,
               UpdateMeter* meter, int* step) {
  db::WorkArea* area = db::Areas().Current();
  if (area == nullptr) {
    // With no work area, this raises the error and returns without dispatching messages or moving
    // the meter.
    db::RaiseBaseError(kGenNoTable, 2001, "Workarea not in use", "INDEXDATA");
    return;
  }
  db::IndexOnSpec spec;
  spec.tag = std::string(tag);
  spec.key = std::string(key);
  const db::Status status = db::IndexOn(*area, spec);
  if (status.ok()) {
    area->GoTop();
  } else {
    db::RaiseTableError(kGenCreate, status, area->driver(), "ORDCREATE");
  }
  DispatchPendingMessages();
  // The meter moves only when both the meter and the step are given and the step is not negative;
  // for example, a step of 3 becomes 4 and is shown.
  if (meter != nullptr && step != nullptr && *step >= 0) {
    ++*step;
    meter->SetValue(*step);
  }
}

namespace {

std::string_view Text(const Args& args, size_t i) { return args[i].AsText(); }

Value TasaConverFn(Args a) {
  KUDREL_INTEGRACION_TASA_CONVER_A_CERO(Text(a, 0));
  return {};
}
Value CtasEspecialesFn(Args a) {
  KUDREL_INTEGRACION_CTAS_ESPECIALES(Text(a, 0), Text(a, 1), a[2]);
  return {};
}
Value TablasFn(Args a) {
  KUDREL_INTEGRACION_TABLAS_TOVARO_NSTRL(Text(a, 0), Text(a, 1));
  return {};
}
Value DiarioTovaroFn(Args a) {
  KUDREL_INTEGRACION_DIARIO_TOVARO_NSTRL(Text(a, 0), Text(a, 1));
  return {};
}
Value Act303Fn(Args a) {
  ACTM303_M390(Text(a, 0), Text(a, 1));
  return {};
}
Value VenciR02Fn(Args a) {
  ACTVENCIMIENTOSR02(Text(a, 0));
  return {};
}
Value DiarioR03Fn(Args a) {
  ACTDIARIOR03(Text(a, 0));
  return {};
}
Value DiarioR04Fn(Args a) {
  ACTDIARIOR04(Text(a, 0));
  return {};
}
Value VenciFn(Args a) {
  ACTVENCIMIENTOS(Text(a, 0));
  return {};
}
Value HistoricoBabelFn(Args a) {
  ACTHISTORICOBABEL(Text(a, 0), Text(a, 1));
  return {};
}
Value BorraPeriodicosFn(Args a) {
  BORRAPERIODICOSERROR(Text(a, 0), Text(a, 1));
  return {};
}
Value ActPeriodicosFn(Args a) {
  ACTUALIZAPERIODICOS(Text(a, 0), Text(a, 1));
  return {};
}
Value ModBabeltraFn(Args a) {
  MODBABELTRA(Text(a, 0), Text(a, 1));
  return {};
}
// This is the only wrapper that passes its argument as a raw Value and turns the step's boolean
// into a logical result.
Value PlanNicFn(Args a) { return Value::Logical(LPLANNIC(a[0])); }
Value CtasFn(Args a) { return ACARGACTASESPECIALES(Text(a, 0)); }
// Called by name there is no meter object to pass; the tag is made all the same.
Value IndexDataFn(Args a) {
  INDEXDATA(Text(a, 0), Text(a, 1), Text(a, 2));
  return {};
}

}  // namespace

// Each name is registered as the name of the function it calls, so a step called by name reaches
// the same code as a direct call.
void RegisterCompanyStepFunctions(FunctionTable& table) {
  table.Register("KUDREL_INTEGRACION_TASA_CONVER_A_CERO", TasaConverFn);
  table.Register("KUDREL_INTEGRACION_CTAS_ESPECIALES", CtasEspecialesFn);
  table.Register("KUDREL_INTEGRACION_TABLAS_TOVARO_NSTRL", TablasFn);
  table.Register("KUDREL_INTEGRACION_DIARIO_TOVARO_NSTRL", DiarioTovaroFn);
  table.Register("ACTM303_M390", Act303Fn);
  table.Register("ACTVENCIMIENTOSR02", VenciR02Fn);
  table.Register("ACTDIARIOR03", DiarioR03Fn);
  table.Register("ACTDIARIOR04", DiarioR04Fn);
  table.Register("ACTVENCIMIENTOS", VenciFn);
  table.Register("ACTHISTORICOBABEL", HistoricoBabelFn);
  table.Register("BORRAPERIODICOSERROR", BorraPeriodicosFn);
  table.Register("ACTUALIZAPERIODICOS", ActPeriodicosFn);
  table.Register("MODBABELTRA", ModBabeltraFn);
  table.Register("LPLANNIC", PlanNicFn);
  table.Register("ACARGACTASESPECIALES", CtasFn);
  table.Register("INDEXDATA", IndexDataFn);
}

}  // namespace xb::update
