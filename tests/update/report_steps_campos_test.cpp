// The field catalogue steps: ACTINFORMESR02, LISTMODELO349R04, MODINFORMES, MODLSIVAREP and
// MODINFORMESAMOR1 on INF\campos.dbf.
#include <functional>

#include "platform/xbase/text.h"
#include "tests/update/report_fixture.h"
#include "update/steps.h"

namespace xb::update::testing::report {
namespace {

constexpr const char* kCamposFile = "C:\\DATA\\INF\\campos.dbf";

class ReportCamposTest : public ReportStepsTest {
 protected:
  void MakeCampos(const std::vector<Row>& rows) { MakeTable(kCamposFile, kCampos, rows, kCamposTags); }
  // Only the key fields are filled; every other field keeps its blank default unless a test sets
  // it.
  static Row Field(std::string_view tabla, int orden, std::string_view campo) {
    return {{"TABLA", T(tabla)}, {"ORDEN", N(orden)}, {"CAMPO", T(campo)}};
  }
  // The rows of the catalogue as "TABLA/ORDEN/CAMPO".
  std::vector<std::string> Keys() {
    std::vector<std::string> out;
    for (const Row& row : Read(kCamposFile)) {
      std::string tabla = row.at("TABLA").text();
      std::string campo = row.at("CAMPO").text();
      while (!tabla.empty() && tabla.back() == ' ') tabla.pop_back();
      while (!campo.empty() && campo.back() == ' ') campo.pop_back();
      // A deleted row gets a trailing "*"; rows come in file order.
      out.push_back(tabla + "/" + std::to_string(static_cast<int>(row.at("ORDEN").num())) + "/" +
                    campo + (row.count("_DELETED") ? "*" : ""));
    }
    return out;
  }
};

std::string Trim(const Value& v) {
  // Non-text values give "", so the comparison fails plainly instead of reading a number as text.
  std::string s = v.IsText() ? v.text() : "";
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST_F(ReportCamposTest, DueDateExpenseRowsAreAppendedWithEveryListedField) {
  MakeCampos({Field("VENCI", 1, "FECHA")});
  ACTINFORMESR02();

  const std::vector<Row> rows = Read(kCamposFile);
  // The existing VENCI/1/FECHA row plus six appended rows make seven.
  ASSERT_EQ(rows.size(), 7u);
  struct Expected {
    const char* tabla;
    int orden;
    const char* campo;
    const char* tipo;
    int longitud, decimal;
    const char* descripc;
    const char* mascara;
    int anchomax;
  };
  const Expected expected[] = {
      {"VENCI", 20, "IMPGASTO", "N", 16, 2, "Importe gasto", "cPictConstante()", 16},
      {"VENCI", 21, "IMPGASTVEN", "N", 16, 2, "Importe de vencimiento con gasto",
       "cPictConstante()", 16},
      {"VENCI", 22, "CCARGO", "C", 1, 0, "Cargo", "", 1},
      {"LSVENCIM", 21, "IMPGASTO", "N", 16, 2, "Importe gasto", "cPictConstante()", 16},
      {"LSVENCIM", 22, "IMPGASTVEN", "N", 16, 2, "Importe de vencimiento con gasto",
       "cPictConstante()", 16},
      {"LSVENCIM", 23, "CCARGO", "C", 9, 0, "Cargo", "", 9},
  };
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(expected[i].campo + std::string(" of ") + expected[i].tabla);
    // i + 1 skips the pre-existing row at index 0, since appended rows follow it in order.
    const Row& row = rows[i + 1];
    EXPECT_EQ(Trim(row.at("TABLA")), expected[i].tabla);
    EXPECT_EQ(row.at("ORDEN").num(), expected[i].orden);
    EXPECT_EQ(Trim(row.at("CAMPO")), expected[i].campo);
    EXPECT_EQ(Trim(row.at("TIPO")), expected[i].tipo);
    EXPECT_EQ(row.at("LONGITUD").num(), expected[i].longitud);
    EXPECT_EQ(row.at("DECIMAL").num(), expected[i].decimal);
    EXPECT_EQ(Trim(row.at("DESCRIPC")), expected[i].descripc);
    EXPECT_EQ(Trim(row.at("MASCARA")), expected[i].mascara);
    EXPECT_EQ(row.at("ANCHOMAX").num(), expected[i].anchomax);
    EXPECT_EQ(Trim(row.at("VISIBLE")), "S");
    EXPECT_FALSE(row.at("VALORES").logical());
    EXPECT_EQ(Trim(row.at("DIVISA")), "");
    EXPECT_EQ(Trim(row.at("FUNCTIT")), "");
  }
  EXPECT_EQ(IndexProblems(kCamposFile, 2), "");
  EXPECT_EQ(Errors(), "");
}

TEST_F(ReportCamposTest, DueDateRowKnownByTableAndPositionIsNotAppendedAgain) {
  // VENCI 20 holds another field; a deleted VENCI 21 does not count; LSVENCIM 23 is padded.
  MakeCampos({Field("VENCI", 20, "OTRO"),
              [] {
                Row r = Field("VENCI", 21, "IMPGASTVEN");
                r["_DELETED"] = kDeleted;
                return r;
              }(),
              Field("  LSVENCIM", 23, "CCARGO")});
  ACTINFORMESR02();
  EXPECT_EQ(Keys(), (std::vector<std::string>{"VENCI/20/OTRO", "VENCI/21/IMPGASTVEN*",
                                              "  LSVENCIM/23/CCARGO", "VENCI/21/IMPGASTVEN",
                                              "VENCI/22/CCARGO", "LSVENCIM/21/IMPGASTO",
                                              "LSVENCIM/22/IMPGASTVEN"}));
  // Running again adds nothing, so the row count stays at 7.
  ACTINFORMESR02();  // a second run finds every row
  EXPECT_EQ(Keys().size(), 7u);
}

TEST_F(ReportCamposTest, Model349RowsAreKnownByTableAndField) {
  MakeCampos({Field("LSDOC349", 5, "R_CEJERC"), Field("LSDOC347", 20, "R_CPERIODO")});
  LISTMODELO349R04();
  // LSDOC349/5/R_CEJERC already exists, so nothing is added for it. R_CPERIODO exists only under
  // LSDOC347, which does not count for LSDOC349, so four rows at positions 20 to 23 are appended.
  EXPECT_EQ(Keys(), (std::vector<std::string>{"LSDOC349/5/R_CEJERC", "LSDOC347/20/R_CPERIODO",
                                              "LSDOC349/20/R_CPERIODO", "LSDOC349/21/R_BIMPREC",
                                              "LSDOC349/22/R_BIMPDEC", "LSDOC349/23/CCODPAIS"}));
  const std::vector<Row> rows = Read(kCamposFile);
  // rows[2] is the first appended row, after the two given ones.
  EXPECT_EQ(Trim(rows[2].at("DESCRIPC")), std::string("Periodo de rectificación"_w));
  EXPECT_EQ(Trim(rows[3].at("DESCRIPC")), "BI Rectificada");
  EXPECT_EQ(Trim(rows[3].at("MASCARA")), "cPictMoneda()");
  EXPECT_EQ(Trim(rows[3].at("DIVISA")), "P");
  EXPECT_EQ(Trim(rows[4].at("DESCRIPC")), "BI Declarada ant.");
  EXPECT_EQ(Trim(rows[5].at("DESCRIPC")), std::string("Código país"_w));
  EXPECT_EQ(rows[5].at("LONGITUD").num(), 2);
  EXPECT_EQ(Trim(rows[5].at("DIVISA")), "");
  EXPECT_EQ(Trim(rows[5].at("VISIBLE")), "S");
  EXPECT_EQ(IndexProblems(kCamposFile, 2), "");
}

// The corrections of single rows: each row of the table names the step, the row it corrects and
// what the row holds afterwards; a row that is not there makes the step change nothing.
TEST_F(ReportCamposTest, CorrectionsChangeOnlyTheRowTheyName) {
  struct Case {
    const char* name;
    std::function<void()> step;
    Row target;
    // Same table, another position: it must never change.
    Row neighbour;  // same table, another position: never changed
    // Only these fields of the target are checked.
    Row after;      // the fields of the target afterwards
  };
  const Case cases[] = {
      {"MODINFORMES due-date charge", MODINFORMES, Field("VENCI", 22, "CCARGO"),
       Field("VENCI", 23, "X"), {{"LONGITUD", N(1)}, {"ANCHOMAX", N(1)}, {"VALORES", L(true)}}},
      {"MODINFORMES form 347 year", MODINFORMES, Field("LSDOC347", 15, "EJER"),
       Field("LSDOC347", 16, "X"),
       {{"LONGITUD", N(4)}, {"ANCHOMAX", N(4)}, {"DESCRIPC", T("Ejercicio")}}},
      {"MODLSIVAREP", MODLSIVAREP, Field("LSIVAREP", 11, "TIPO"), Field("LSIVAREP", 12, "X"),
       {{"LONGITUD", N(2)}, {"ANCHOMAX", N(2)}}},
      {"MODINFORMESAMOR1 history", MODINFORMESAMOR1, Field("AMOHIS", 4, "IMPORTE"),
       Field("AMOHIS", 37, "X"), {{"DESCRIPC", T("Imp. Amort. Ac. ejercicio")}}},
      {"MODINFORMESAMOR1 inventory", MODINFORMESAMOR1, Field("AMOINV", 37, "AMORACUM"),
       Field("AMOINV", 4, "X"), {{"DESCRIPC", T("Imp. Amort. Ac. ejercicio")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Row target = c.target;
    // 9 and "Antes" differ from every expected value, so a change that was not made cannot pass
    // unnoticed.
    target["LONGITUD"] = N(9);
    target["ANCHOMAX"] = N(9);
    target["DESCRIPC"] = T("Antes");
    Row neighbour = c.neighbour;
    neighbour["LONGITUD"] = N(9);
    neighbour["DESCRIPC"] = T("Antes");
    // The neighbour is written first, so in file order rows[0] is the neighbour and rows[1] the
    // target.
    MakeCampos({neighbour, target});
    c.step();
    const std::vector<Row> rows = Read(kCamposFile);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("LONGITUD").num(), 9);
    EXPECT_EQ(Trim(rows[0].at("DESCRIPC")), "Antes");
    // Each expected value is compared according to its own type: text is trimmed first, logicals
    // are compared as logicals, and anything else as a number.
    for (const auto& [field, value] : c.after) {
      if (value.IsText()) {
        EXPECT_EQ(Trim(rows[1].at(field)), value.text()) << field;
      } else if (value.IsLogical()) {
        EXPECT_EQ(rows[1].at(field).logical(), value.logical()) << field;
      } else {
        EXPECT_EQ(rows[1].at(field).num(), value.num()) << field;
      }
    }
    EXPECT_EQ(IndexProblems(kCamposFile, 2), "");

    // With only the neighbour present, the step must neither change it nor append the missing
    // target.
    MakeCampos({neighbour});  // without the row: nothing changes, nothing is added
    c.step();
    ASSERT_EQ(Read(kCamposFile).size(), 1u);
    EXPECT_EQ(Read(kCamposFile)[0].at("LONGITUD").num(), 9);
  }
  EXPECT_EQ(Errors(), "");
}

TEST_F(ReportCamposTest, MissingCatalogueShowsTheOpenMessageAndCreatesNothing) {
  // No campos.dbf was ever created under INF.
  ACTINFORMESR02();
  ASSERT_EQ(Shown().size(), 1u);
  // Exactly one message box is recorded, and its text names Campos.dbf.
  EXPECT_NE(Shown()[0].find("Campos.dbf."), std::string::npos) << Shown()[0];
  EXPECT_FALSE(Exists(kCamposFile));
  // The missing table produces only the message; no error code is left set.
  EXPECT_EQ(framework::NERRORCODE().num(), 0);
}

}  // namespace
}  // namespace xb::update::testing::report
