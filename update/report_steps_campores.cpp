// The value labels of the field catalogue (INF\campores.dbf) that the company listing and the
// due-date listings show: the chart-of-accounts plans of the company list and the charged party
// of a due date. Labels the user may have changed are kept unless the release renames them.
#include <array>
#include <string_view>

#include "update/report_steps.h"
#include "update/report_steps_internal.h"
#include "update/run_state.h"
#include "update/steps.h"

namespace xb::update {

namespace {

// What to do with a label row that is already there (kSetLabel writes the release's RESULTA, kKeep
// leaves the user's text) and with one that is not (kAppend adds it, kNothing leaves it absent).
enum class WhenFound { kSetLabel, kKeep };
enum class WhenMissing { kNothing, kAppend };

struct LabelRow {
  std::string_view tabla;
  std::string_view campo;
  std::string_view valor;
  std::string_view resulta;
  WhenFound found;
  WhenMissing missing;
};

// Row EMPRESA/PLAN/"1", when found, gets RESULTA "Normal" whatever it held; EMPRESA/PLAN/"3", when
// found, keeps its label and gets "Otra empre" only when it is added.
constexpr std::array<LabelRow, 12> kLabels = {{
    {"EMPRESA", "PLAN", "1", "Normal", WhenFound::kSetLabel, WhenMissing::kNothing},
    {"EMPRESA", "PLAN", "2", "Abreviado", WhenFound::kSetLabel, WhenMissing::kNothing},
    {"EMPRESA", "PLAN", "3", "Otra empre", WhenFound::kKeep, WhenMissing::kAppend},
    {"EMPRESA", "PLAN", "4", "Personal", WhenFound::kSetLabel, WhenMissing::kNothing},
    {"EMPRESA", "PLAN", "5", "N PGC Est", WhenFound::kKeep, WhenMissing::kAppend},
    {"EMPRESA", "PLAN", "6", "N PGC Abre", WhenFound::kKeep, WhenMissing::kAppend},
    {"EMPRESA", "PLAN", "7", "N PGC Pers", WhenFound::kKeep, WhenMissing::kAppend},
    {"EMPRESA", "PLAN", "8", "N PGC pyme", WhenFound::kKeep, WhenMissing::kAppend},
    {"VENCI", "CCARGO", "E", "Empresa", WhenFound::kKeep, WhenMissing::kAppend},
    {"VENCI", "CCARGO", "C", "Cliente", WhenFound::kKeep, WhenMissing::kAppend},
    {"VENCI", "CCARGO", "P", "Proveedor", WhenFound::kKeep, WhenMissing::kAppend},
    {"VENCI", "CCARGO", "", "", WhenFound::kKeep, WhenMissing::kAppend},
}};

}  // namespace

void UPDATEINFORMEEMPRESASTOVARO() {
  KeepSelectedArea keep;
  auto campores = StepTable::Open(InfFile("campores.dbf"), /*exclusive=*/true, 1, "campores");
  if (campores == nullptr) return;
  for (const LabelRow& row : kLabels) {
    // LocateRow starts from the first record for each label, so every label costs a scan; if a
    // TABLA/CAMPO/VALOR combination appears more than once, only its first record is relabelled.
    const bool found = LocateRow(*campores, [&] {
      return TrimmedIs(campores->Get("TABLA"), row.tabla) &&
             TrimmedIs(campores->Get("CAMPO"), row.campo) &&
             TrimmedIs(campores->Get("VALOR"), row.valor);
    });
    // A found kKeep row and a missing kNothing row both leave the table untouched.
    if (found && row.found == WhenFound::kSetLabel) {
      campores->Put("RESULTA", Value::Text(row.resulta));
    } else if (!found && row.missing == WhenMissing::kAppend) {
      AppendRow(*campores, {{"TABLA", Value::Text(row.tabla)},
                            {"CAMPO", Value::Text(row.campo)},
                            {"VALOR", Value::Text(row.valor)},
                            {"RESULTA", Value::Text(row.resulta)}});
    }
  }
  // Indexes are rebuilt once, after all puts and appends.
  campores->RebuildIndexes();
}

void LISTEMPRESASR04() {
  // Runs only for the top and middle editions; basic and no edition skip it.
  if (Run().top || Run().middle) UPDATEINFORMEEMPRESASTOVARO();
}

}  // namespace xb::update
