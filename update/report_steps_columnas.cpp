// The amortisation listings' accumulated-amount column retitled, in the listing columns
// (INF\columnas.dbf) and in their third-level copy (INF\dInfo3.dbf), where some listings keep the
// column at another position.
#include <array>
#include <string_view>

#include "platform/xbase/ops.h"
#include "update/report_steps.h"
#include "update/report_steps_internal.h"
#include "update/steps.h"

namespace xb::update {

namespace {

// The listing and the IDCOL of its accumulated-amount column in each of the two tables; for
// AMOINVENT3 the positions differ (4 in columnas, 9 in dInfo3).
struct AmortisationColumn {
  std::string_view informe;
  int idcol_columnas;
  int idcol_dinfo3;
};

constexpr std::array<AmortisationColumn, 8> kColumns = {{
    {"AMOINVENT1", 7, 7},
    {"AMOINVENT2", 14, 14},
    {"AMOINVENT3", 4, 9},
    {"AMOINVENT4", 7, 7},
    {"AMOINVENT5", 16, 16},
    {"AMOINVENT6", 7, 7},
    {"AMOINVENT7", 8, 8},
    {"AMOINVENT8", 6, 6},
}};

// idcol is a pointer to member that selects which of the two positions to match, so one loop
// serves both tables. A row must also have TIPOCOL 1; rows not found are left alone, and found
// ones have TITULO, DESCRIPC and DATOS overwritten.
void Retitle(std::string_view file, std::string_view alias, int AmortisationColumn::*idcol) {
  KeepSelectedArea keep;
  auto table = StepTable::Open(InfFile(file), /*exclusive=*/true, 1, alias);
  if (table == nullptr) return;
  for (const AmortisationColumn& column : kColumns) {
    const bool found = LocateRow(*table, [&] {
      return TrimmedIs(table->Get("INFORME"), column.informe) &&
             Equal(table->Get("IDCOL"), Value::Int(column.*idcol)) &&
             Equal(table->Get("TIPOCOL"), Value::Int(1));
    });
    if (!found) continue;
    table->Put("TITULO", Value::Text("Imp. Amort. Ac."));
    table->Put("DESCRIPC", Value::Text("Importe amortizado acumulado"));
    table->Put("DATOS", Value::Text("Importe amortizado acumulado"));
  }
  table->RebuildIndexes();
}

}  // namespace

void MODINFORMESAMOR2() {
  Retitle("columnas.dbf", "columnas", &AmortisationColumn::idcol_columnas);
}

void MODINFORMESAMOR3() { Retitle("dInfo3.dbf", "dInfo3", &AmortisationColumn::idcol_dinfo3); }

}  // namespace xb::update
