// The field catalogue of the listings (INF\campos.dbf): the rows the new release's listings need
// are added when missing, and a few rows get their width, label or value-list flag corrected.
// A row is known by its table and position (TABLA, ORDEN), or by its table and field for the
// tax-form 349 listing, whose positions may differ between installations.
#include <array>
#include <string_view>

#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"
#include "update/report_steps.h"
#include "update/report_steps_internal.h"
#include "update/steps.h"

namespace xb::update {

namespace {

// One catalogue record as appended: each member fills the column of the same upper-case name, and
// divisa is written only when the row is appended with names.
struct CatalogueRow {
  std::string_view tabla;
  int orden;
  std::string_view campo;
  std::string_view tipo;
  int longitud;
  int decimal;
  std::string_view descripc;
  std::string_view mascara;
  int anchomax;
  std::string_view divisa;
};

// The due dates' expense columns.
constexpr std::array<CatalogueRow, 6> kDueDateExpenseRows = {{
    {"VENCI", 20, "IMPGASTO", "N", 16, 2, "Importe gasto", "cPictConstante()", 16, ""},
    {"VENCI", 21, "IMPGASTVEN", "N", 16, 2, "Importe de vencimiento con gasto",
     "cPictConstante()", 16, ""},
    {"VENCI", 22, "CCARGO", "C", 1, 0, "Cargo", "", 1, ""},
    {"LSVENCIM", 21, "IMPGASTO", "N", 16, 2, "Importe gasto", "cPictConstante()", 16, ""},
    {"LSVENCIM", 22, "IMPGASTVEN", "N", 16, 2, "Importe de vencimiento con gasto",
     "cPictConstante()", 16, ""},
    {"LSVENCIM", 23, "CCARGO", "C", 9, 0, "Cargo", "", 9, ""},
}};

// The rectification columns of the tax-form 349 listing.
constexpr std::array<CatalogueRow, 5> kModel349Rows = {{
    {"LSDOC349", 19, "R_CEJERC", "C", 4, 0, "Ejercicio de rectificación"_w, "", 4, ""},
    {"LSDOC349", 20, "R_CPERIODO", "C", 2, 0, "Periodo de rectificación"_w, "", 2, ""},
    {"LSDOC349", 21, "R_BIMPREC", "N", 16, 2, "BI Rectificada", "cPictMoneda()", 16, "P"},
    {"LSDOC349", 22, "R_BIMPDEC", "N", 16, 2, "BI Declarada ant.", "cPictMoneda()", 16, "P"},
    {"LSDOC349", 23, "CCODPAIS", "C", 2, 0, "Código país"_w, "", 2, ""},
}};

// Every step opens the catalogue exclusively this way, and a step whose open returns nullptr
// changes nothing.
std::unique_ptr<StepTable> OpenCatalogue() {
  return StepTable::Open(InfFile("campos.dbf"), /*exclusive=*/true, 1, "campos");
}

// Whether the current row of the catalogue is row `orden` of `tabla`.
bool IsRow(StepTable& campos, std::string_view tabla, int orden) {
  // TABLA is compared without blanks, while ORDEN is compared by value as a number.
  return TrimmedIs(campos.Get("TABLA"), tabla) && Equal(campos.Get("ORDEN"), Value::Int(orden));
}

bool LocateByPosition(StepTable& campos, std::string_view tabla, int orden) {
  return LocateRow(campos, [&] { return IsRow(campos, tabla, orden); });
}

// AppendRow leaves every field it is not given blank, so without with_names DIVISA, FUNCTIT and
// PRODUCTOS stay blank; with it they are written onto the appended record afterwards. Every
// appended row is visible ("S") and starts with VALORES false.
void AppendCatalogueRow(StepTable& campos, const CatalogueRow& row, bool with_names) {
  AppendRow(campos, {{"TABLA", Value::Text(row.tabla)},
                     {"ORDEN", Value::Int(row.orden)},
                     {"CAMPO", Value::Text(row.campo)},
                     {"TIPO", Value::Text(row.tipo)},
                     {"LONGITUD", Value::Int(row.longitud)},
                     {"DECIMAL", Value::Int(row.decimal)},
                     {"DESCRIPC", Value::Text(row.descripc)},
                     {"VISIBLE", Value::Text("S")},
                     {"MASCARA", Value::Text(row.mascara)},
                     {"ANCHOMAX", Value::Int(row.anchomax)},
                     {"VALORES", Value::Logical(false)}});
  if (with_names) {
    campos.Put("DIVISA", Value::Text(row.divisa));
    campos.Put("FUNCTIT", Value::Text(""));
    campos.Put("PRODUCTOS", Value::Text(""));
  }
}

}  // namespace

void ACTINFORMESR02() {
  KeepSelectedArea keep;
  auto campos = OpenCatalogue();
  if (campos == nullptr) return;
  for (const CatalogueRow& row : kDueDateExpenseRows) {
    // The match is by position only: if (VENCI, 20) already holds some other field, nothing is
    // appended there.
    if (!LocateByPosition(*campos, row.tabla, row.orden)) {
      AppendCatalogueRow(*campos, row, /*with_names=*/false);
    }
  }
  campos->RebuildIndexes();
}

void LISTMODELO349R04() {
  KeepSelectedArea keep;
  auto campos = OpenCatalogue();
  if (campos == nullptr) return;
  for (const CatalogueRow& row : kModel349Rows) {
    // ORDEN is ignored here, so an existing R_CEJERC at any position prevents the append; an
    // appended row still takes the position listed in kModel349Rows.
    const bool found = LocateRow(*campos, [&] {
      return TrimmedIs(campos->Get("TABLA"), row.tabla) &&
             TrimmedIs(campos->Get("CAMPO"), row.campo);
    });
    if (!found) AppendCatalogueRow(*campos, row, /*with_names=*/true);
  }
  campos->RebuildIndexes();
}

void MODINFORMES() {
  KeepSelectedArea keep;
  auto campos = OpenCatalogue();
  if (campos == nullptr) return;
  // Gives position 22 of VENCI the one-character width that ACTINFORMESR02 appends for it, and
  // turns VALORES on, which appended rows start with off.
  if (LocateByPosition(*campos, "VENCI", 22)) {
    campos->Put("LONGITUD", Value::Int(1));
    campos->Put("ANCHOMAX", Value::Int(1));
    campos->Put("VALORES", Value::Logical(true));
  }
  // Whatever field sits at position 15 of LSDOC347 gets width 4 and the label "Ejercicio".
  if (LocateByPosition(*campos, "LSDOC347", 15)) {
    campos->Put("LONGITUD", Value::Int(4));
    campos->Put("ANCHOMAX", Value::Int(4));
    campos->Put("DESCRIPC", Value::Text("Ejercicio"));
  }
  campos->RebuildIndexes();
}

void MODLSIVAREP() {
  KeepSelectedArea keep;
  auto campos = OpenCatalogue();
  if (campos == nullptr) return;
  if (LocateByPosition(*campos, "LSIVAREP", 11)) {
    // LONGITUD and ANCHOMAX are kept equal, as in every row these steps append.
    campos->Put("LONGITUD", Value::Int(2));
    campos->Put("ANCHOMAX", Value::Int(2));
  }
  campos->RebuildIndexes();
}

void MODINFORMESAMOR1() {
  KeepSelectedArea keep;
  auto campos = OpenCatalogue();
  if (campos == nullptr) return;
  // Both positions get the same label; a position that is not found is skipped without adding
  // anything.
  for (const auto& [tabla, orden] : {std::pair<std::string_view, int>{"AMOHIS", 4},
                                     std::pair<std::string_view, int>{"AMOINV", 37}}) {
    if (LocateByPosition(*campos, tabla, orden)) {
      campos->Put("DESCRIPC", Value::Text("Imp. Amort. Ac. ejercicio"));
    }
  }
  campos->RebuildIndexes();
}

}  // namespace xb::update
