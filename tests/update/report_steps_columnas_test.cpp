// The retitled amortisation columns (MODINFORMESAMOR2 in columnas, MODINFORMESAMOR3 in dInfo3).
#include "tests/update/report_fixture.h"
#include "update/steps.h"

namespace xb::update::testing::report {
namespace {

struct ColumnSeed {
  const char* informe;
  int idcol;
  int tipocol;
};

class ReportColumnasTest : public ReportStepsTest {
 protected:
  void MakeColumns(std::string_view file, const std::vector<ColumnSeed>& seeds) {
    std::vector<Row> rows;
    for (const ColumnSeed& s : seeds) {
      rows.push_back({{"INFORME", T(s.informe)},
                      {"IDCOL", N(s.idcol)},
                      {"TIPOCOL", N(s.tipocol)},
                      {"TITULO", T("Antes")},
                      {"DESCRIPC", T("Antes")},
                      {"DATOS", T("Antes")}});
    }
    MakeTable(file, kColumnas, rows, kColumnasTags);
  }
};

TEST_F(ReportColumnasTest, EachTableRetitlesTheAccumulatedAmountAtItsOwnPosition) {
  // AMOINVENT3 keeps the column at 4 in columnas and at 9 in dInfo3; a column of another type
  // at the same position, and the other table's position, stay as they are.
  const std::vector<ColumnSeed> seeds = {{"AMOINVENT3", 4, 1}, {"AMOINVENT3", 9, 1},
                                         {"AMOINVENT3", 4, 2}, {"AMOINVENT8", 6, 1},
                                         {"AMOINVENT9", 6, 1}, {"AMOINVENT1", 8, 1}};
  struct Case {
    const char* file;
    void (*step)();
    std::string titles;
  };
  const Case cases[] = {
      {"C:\\DATA\\INF\\columnas.dbf", MODINFORMESAMOR2,
       "Imp. Amort. Ac.|Antes|Antes|Imp. Amort. Ac.|Antes|Antes"},
      {"C:\\DATA\\INF\\dInfo3.dbf", MODINFORMESAMOR3,
       "Antes|Imp. Amort. Ac.|Antes|Imp. Amort. Ac.|Antes|Antes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MakeColumns(c.file, seeds);
    c.step();
    EXPECT_EQ(Column(c.file, "TITULO"), c.titles);
    std::string described = c.titles;
    for (size_t at; (at = described.find("Imp. Amort. Ac.")) != std::string::npos;) {
      described.replace(at, 15, "Importe amortizado acumulado");
    }
    EXPECT_EQ(Column(c.file, "DESCRIPC"), described);
    EXPECT_EQ(Column(c.file, "DATOS"), described);
    EXPECT_EQ(IndexProblems(c.file, 1), "");
  }
  EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace xb::update::testing::report
