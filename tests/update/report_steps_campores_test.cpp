// The value labels of campores (UPDATEINFORMEEMPRESASTOVARO, LISTEMPRESASR04).
#include "tests/update/report_fixture.h"
#include "update/report_steps.h"
#include "update/steps.h"

namespace xb::update::testing::report {
namespace {

constexpr const char* kCamporesFile = "C:\\DATA\\INF\\campores.dbf";

Row Label(std::string_view tabla, std::string_view campo, std::string_view valor,
          std::string_view resulta) {
  // Every field is stored as text, VALOR included, so an empty valor is a real key.
  return {{"TABLA", T(tabla)}, {"CAMPO", T(campo)}, {"VALOR", T(valor)}, {"RESULTA", T(resulta)}};
}

class ReportCamporesTest : public ReportStepsTest {
 protected:
  // Rows are listed in file order as TABLA/CAMPO/VALOR=RESULTA; trailing blanks are trimmed and
  // leading blanks kept, so " VENCI" stays visible.
  std::string Labels() {
    std::string out;
    for (const Row& row : Read(kCamporesFile)) {
      auto trim = [](const Value& v) {
        std::string s = v.text();
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
      };
      out += trim(row.at("TABLA")) + "/" + trim(row.at("CAMPO")) + "/" + trim(row.at("VALOR")) +
             "=" + trim(row.at("RESULTA")) + ";";
    }
    return out;
  }
};

TEST_F(ReportCamporesTest, EmptyTableGetsTheLabelsThatAreAppendedWhenMissing) {
  MakeTable(kCamporesFile, kCampores, {}, kCamporesTags);
  UPDATEINFORMEEMPRESASTOVARO();
  // Nine rows are appended in this order: PLAN 3 and 5 to 8 for EMPRESA, then E, C, P and an empty
  // value for VENCI CCARGO.
  EXPECT_EQ(Labels(),
            "EMPRESA/PLAN/3=Otra empre;EMPRESA/PLAN/5=N PGC Est;EMPRESA/PLAN/6=N PGC Abre;"
            "EMPRESA/PLAN/7=N PGC Pers;EMPRESA/PLAN/8=N PGC pyme;VENCI/CCARGO/E=Empresa;"
            "VENCI/CCARGO/C=Cliente;VENCI/CCARGO/P=Proveedor;VENCI/CCARGO/=;");
  EXPECT_EQ(IndexProblems(kCamporesFile, 1), "");
}

TEST_F(ReportCamporesTest, ExistingLabelsAreRenamedOrKeptAsTheirRowSays) {
  MakeTable(kCamporesFile, kCampores,
            {Label("EMPRESA", "PLAN", "1", "Viejo"), Label("EMPRESA", "PLAN", "2", "Viejo"),
             Label("EMPRESA", "PLAN", "3", "Mio"), Label("EMPRESA", "PLAN", "4", "Viejo"),
             Label("EMPRESA", "PLAN", "5", "Mio"), Label("EMPRESA", "PLAN", "6", "Mio"),
             Label("EMPRESA", "PLAN", "7", "Mio"), Label("EMPRESA", "PLAN", "8", "Mio"),
             Label(" VENCI", "CCARGO", "E", "Mio"), Label("VENCI", "CCARGO", "C", "Mio"),
             Label("VENCI", "CCARGO", "P", "Mio"), Label("VENCI", "CCARGO", "", "Mio"),
             Label("VENCI", "CCARGO", "e", "Otro")},
            kCamporesTags);
  UPDATEINFORMEEMPRESASTOVARO();
  // PLAN 1, 2 and 4 are overwritten whatever they held. PLAN 3 and 5 to 8 keep "Mio". The " VENCI"
  // row with its leading blank still counts as present, so no E row is appended. Lowercase "e" is
  // a separate row and is left alone.
  EXPECT_EQ(Labels(),
            "EMPRESA/PLAN/1=Normal;EMPRESA/PLAN/2=Abreviado;EMPRESA/PLAN/3=Mio;"
            "EMPRESA/PLAN/4=Personal;EMPRESA/PLAN/5=Mio;EMPRESA/PLAN/6=Mio;EMPRESA/PLAN/7=Mio;"
            "EMPRESA/PLAN/8=Mio; VENCI/CCARGO/E=Mio;VENCI/CCARGO/C=Mio;VENCI/CCARGO/P=Mio;"
            "VENCI/CCARGO/=Mio;VENCI/CCARGO/e=Otro;");
}

TEST_F(ReportCamporesTest, CompanyListingLabelsAreWrittenOnlyForTheTopAndMiddleEditions) {
  struct Case {
    const char* name;
    Edition edition;
    size_t rows;
  };
  for (const Case& c : {Case{"top", Edition::kTop, 9}, Case{"middle", Edition::kMiddle, 9},
                        Case{"basic", Edition::kBasic, 0}}) {
    SCOPED_TRACE(c.name);
    // The table is rebuilt empty for each case, so the counts do not add up across cases.
    MakeTable(kCamporesFile, kCampores, {}, kCamporesTags);
    SetEdition(c.edition);
    LISTEMPRESASR04();
    EXPECT_EQ(Read(kCamporesFile).size(), c.rows);
  }
}

}  // namespace
}  // namespace xb::update::testing::report
