// The basic edition's integration of the higher-edition tables: conversion rates cleared, the
// special accounts completed for the company's chart of accounts, the higher-edition tables
// brought from the templates, and the journal's conversion mark cleared.
#include <array>
#include <string>

#include "framework/data/locks.h"
#include "framework/data/message_hook.h"
#include "framework/data/table_open.h"
#include "platform/db/dbf_table.h"
#include "platform/os/paths.h"
#include "framework/data/system_functions.h"
#include "platform/db/db_errors.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"
#include "update/company_steps.h"
#include "update/company_tables.h"
#include "update/run_state.h"
#include "update/steps.h"

namespace xb::update {

namespace {

struct SpecialAccount {
  int tipo;
  std::string_view titulo;
  std::string_view cuenta;
};

constexpr std::array<SpecialAccount, 12> kOldPlanAccounts = {{
    {1, "IVA Soportado"_w, "472"},
    {2, "IVA Repercutido"_w, "477"},
    {3, "Recargo de Equivalencia"_w, "475"},
    {4, "Pérdidas y Ganancias"_w, "129"},
    {5, "Beneficio Año Anterior"_w, "120"},
    {6, "Pérdidas Año Anterior"_w, "121"},
    {7, "Diferencias negativas de cambio"_w, "6681"},
    {8, "Diferencias positivas de cambio"_w, "7681"},
    {9, "Diferencias positivas moneda extranjera"_w, "136"},
    {10, "Diferencias negativas redondeos euro"_w, "6690"},
    {11, "Diferencias positivas redondeos euro"_w, "7690"},
    {12, "Diferencias redondeo euro Asi. Apertura"_w, "555"},
}};

constexpr std::array<SpecialAccount, 11> kNewPlanAccounts = {{
    {1, "IVA Soportado"_w, "472"},
    {2, "IVA Repercutido"_w, "477"},
    {3, "Recargo de Equivalencia"_w, "475"},
    {4, "Pérdidas y Ganancias"_w, "129"},
    {5, "Beneficio Año Anterior"_w, "120"},
    {6, "Pérdidas Año Anterior"_w, "121"},
    {7, "Diferencias negativas de cambio"_w, "668"},
    {8, "Diferencias positivas de cambio"_w, "768"},
    {9, "Diferencias negativas"_w, "669"},
    {10, "Diferencias positivas"_w, "769"},
    {11, "Diferencias redondeo euro Asi. Apertura"_w, "555"},
}};

// The tables of the higher editions, in the order they are brought from TMP\.
constexpr std::array<std::string_view, 19> kHigherEditionTables = {
    "AmoInv",   "AsiPrnic", "Subnic",   "AmoHis",   "AmoSeg",   "balofnap", "balofnas",
    "balofnnp", "balofnns", "balofnpp", "balofnps", "DatMov",   "MovPerC",  "MovPerD",
    "RatPyG",   "RatSit",   "SbBloque", "SegActiv", "SegGeogr",
};

// Whether a visible record of `tcta` has TIPO `tipo`, searched from the first record.
bool HasType(StepTable& tcta, int tipo) {
  db::WorkArea& area = tcta.area();
  for (area.GoTop(); !area.Eof(); area.Skip(1)) {
    if (Equal(tcta.Get("TIPO"), Value::Int(tipo))) return true;
  }
  return false;
}

template <size_t N>
void CompleteAccounts(StepTable& tcta, const std::array<SpecialAccount, N>& accounts) {
  for (const SpecialAccount& account : accounts) {
    if (HasType(tcta, account.tipo)) continue;
    if (!tcta.area().Append()) continue;
    tcta.Put("TIPO", Value::Int(account.tipo));
    tcta.Put("TITULO", Value::Text(account.titulo));
    tcta.Put("CUENTA", Value::Text(account.cuenta));
  }
}

// Gives the company table `target` the structure of the template `source` (Windows paths),
// keeping its records: fields are matched by name, as the due-date steps carry them. The rewrite
// is whole or not at all. On failure the user is told, the work counts as skipped and false is
// returned.
bool GiveTemplateStructure(const std::string& source, const std::string& target) {
  os::Result<std::string> source_path = os::ResolvePath(source);
  os::Result<std::string> target_path = os::ResolvePath(target);
  db::Status status = db::Status::Ok();
  if (source_path.ok() && target_path.ok()) {
    auto model = db::DbfTable::Open(source_path.value(), {.exclusive = false, .read_only = true});
    auto own = db::DbfTable::Open(target_path.value(), {.exclusive = true, .read_only = false});
    if (!model.ok()) {
      status = model.status();
    } else if (!own.ok()) {
      status = own.status();
    } else {
      status = own.value()->Restructure(model.value()->Structure());
      if (status.ok()) status = own.value()->Close();
    }
  }
  if (source_path.ok() && target_path.ok() && status.ok()) return true;
  NoteSkippedWork();
  framework::MSGSTOP(std::string("No se ha podido dar a la tabla "_w) + target +
                         std::string(" la estructura de "_w) + source + ".",
                     "Atención"_w);
  return false;
}

}  // namespace

bool LPLANNIC(const Value& plan) {
  return GreaterEqual(plan, Value::Int(Run().basic ? 3 : 5));
}

void KUDREL_INTEGRACION_TASA_CONVER_A_CERO(std::string_view empresa_alias) {
  KeepSelectedArea keep;
  const int number = db::Areas().AreaOf(empresa_alias);
  if (!db::Areas().SelectAlias(empresa_alias)) return;
  db::WorkArea& list = *db::Areas().At(number);
  const int field = list.FieldIndex("TASACONVER");
  if (field < 0) {
    db::RaiseBaseError(kGenNoVar, 1003, "Variable does not exist", "TASACONVER");
    return;
  }
  // The driver walks the list after this step: its position is put back.
  const db::WorkArea::Position position = list.Save();
  for (uint32_t recno : VisibleRecords(list)) {
    list.GoTo(recno);
    list.PutField(field, Value::Int(0));
  }
  // COMMIT writes the pending record, which Restore would reload without writing, and flushes the
  // list: it stays open for the whole run, so no close flushes it before the stamp, and a power
  // failure after the stamp must not take the cleared rates with it.
  list.Commit();
  list.Restore(position);
}

void KUDREL_INTEGRACION_CTAS_ESPECIALES(std::string_view /*root*/, std::string_view company_folder,
                                        const Value& plan) {
  KeepSelectedArea keep;
  const bool new_plan = LPLANNIC(plan);
  auto tcta = StepTable::Open(std::string(company_folder) + "TCta", /*exclusive=*/true, 1, "TCta");
  if (tcta == nullptr) return;
  if (new_plan) {
    CompleteAccounts(*tcta, kNewPlanAccounts);
  } else {
    CompleteAccounts(*tcta, kOldPlanAccounts);
  }
}

void KUDREL_INTEGRACION_TABLAS_TOVARO_NSTRL(std::string_view root, std::string_view company_folder) {
  for (std::string_view name : kHigherEditionTables) {
    const std::string file = std::string(name) + ".dbf";
    const std::string source = std::string(root) + "\\tmp\\" + file;
    const std::string target = std::string(company_folder) + file;
    if (framework::WindowsFileExists(target)) {
      // A company that already keeps such a table keeps its records: they are brought into the
      // template's structure. Only an empty one is replaced.
      const KeepSelectedArea keep;
      auto own = StepTable::Open(target, /*exclusive=*/true, 3, "Destino");
      if (own == nullptr) continue;  // its records cannot be seen: nothing is replaced
      const bool has_records = own->area().RecCount() > 0;
      own->Close();
      if (has_records) {
        if (GiveTemplateStructure(source, target)) RebuildIndexOfCopy(target, "Destino");
        continue;
      }
    }
    // Only the table comes over: a template built with an index must still open in the company,
    // where its index file is not (the product indexes it on first use), and an index the
    // company had is rebuilt over the new records.
    if (CopyForStep(source, target)) RebuildIndexOfCopy(target, "Destino");
  }
}

void KUDREL_INTEGRACION_DIARIO_TOVARO_NSTRL(std::string_view /*root*/,
                                            std::string_view company_folder) {
  KeepSelectedArea keep;
  auto diario =
      StepTable::Open(std::string(company_folder) + "diario.dbf", /*exclusive=*/false, 3, "diario");
  if (diario == nullptr) return;
  db::WorkArea& area = diario->area();
  // The journal is open shared: each record is written under its own lock, so a record another
  // program holds is reported (LNETRECLOCK's message) and left as it is instead of failing the
  // write.
  for (uint32_t recno : VisibleRecords(area)) {
    area.GoTo(recno);
    if (!framework::LNETRECLOCK()) {
      NoteSkippedWork();
      continue;
    }
    diario->Put("NOCONV", Value::Logical(false));
    area.Unlock();
  }
}

}  // namespace xb::update
