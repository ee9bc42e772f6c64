// Tables replaced by copies and indexed afresh (Mod303, m390a, the Babel history), the operation
// codes added to Babeltra, and the tag creation they use.
#include <string>
#include <vector>

#include "framework/data/table_open.h"
#include "platform/xbase/text.h"
#include "tests/platform/os/kill_fixture.h"
#include "tests/update/company_fixture.h"
#include "update/company_steps.h"
#include "update/progress.h"
#include "update/steps.h"

namespace xb::update::testing {
namespace {

class CompanyBabelTest : public CompanyStepsTest {
 protected:
  std::vector<std::string> Column(std::string_view file, const char* field) {
    std::vector<std::string> out;
    for (const Row& row : Read(file)) {
      const Value& v = row.at(field);
      if (v.IsNumber()) {
        out.push_back(std::to_string(static_cast<long long>(v.num())));
      } else {
        std::string s = v.text();
        s.erase(s.find_last_not_of(' ') + 1);
        out.push_back(s);
      }
    }
    return out;
  }
  // The tax forms as ACTM303_M390 finds them: the master copies in emp\, whose Mod303 has an
  // index of its own, and the company's, with an index over its one old row.
  void MakeTaxForms() {
    const testing::Structure mod303 = {{"PERIODO", 'C', 2}, {"EJERCICIO", 'N', 4}};
    MakeTable("C:\\DATA\\emp\\Mod303.dbf", mod303,
              {{{"PERIODO", T("4T")}, {"EJERCICIO", N(2011)}},
               {{"PERIODO", T("1T")}, {"EJERCICIO", N(2011)}}},
              {{"EJERCI", "EJERCICIO"}});
    MakeTable("C:\\DATA\\emp\\m390a.dbf", {{"CASILLA", 'C', 3}}, {{{"CASILLA", T("001")}}});
    MakeTable("C:\\DATA\\Emp001\\Mod303.dbf", mod303, {{{"PERIODO", T("XX")}}},
              {{"VIEJO", "EJERCICIO"}});
    MakeTable("C:\\DATA\\Emp001\\m390a.dbf", {{"CASILLA", 'C', 3}}, {{{"CASILLA", T("old")}}});
  }
};

TEST_F(CompanyBabelTest, TaxFormTablesReplacedAndIndexedByPeriod) {
  MakeTaxForms();

  ACTM303_M390(kRoot, "Empresa");

  EXPECT_EQ(Column("C:\\DATA\\Emp001\\Mod303.dbf", "PERIODO"),
            (std::vector<std::string>{"4T", "1T"}));
  EXPECT_EQ(Column("C:\\DATA\\Emp001\\m390a.dbf", "CASILLA"), std::vector<std::string>{"001"});
  const auto indexes = Indexes("C:\\DATA\\Emp001\\Mod303.dbf");
  EXPECT_EQ(indexes.tags, std::vector<std::string>{"PERIODO:Periodo"});
  EXPECT_EQ(indexes.problems, "");
  EXPECT_EQ(Errors(), "");
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(db::Areas().Current()->alias(), "EMPRESA");
}

// A master copy that announces an index of its own: a stop anywhere leaves the company's table
// opening with an index that agrees with it, or without one; never the copy announcing the
// company's old index (which describes the old records) or the one just erased.
TEST_F(CompanyBabelTest, AStopAnywhereWhileAFormIsReplacedLeavesItsIndexAgreeing) {
  bool finished = false;
  int kills = 0;
  for (int change = 1; change < 80 && !finished; ++change) {
    MakeTaxForms();
    finished = os::testing::FinishesBeforeAKillAtChange(change, [] { ACTM303_M390(kRoot, "Empresa"); });
    if (!finished) ++kills;
    EXPECT_EQ(Indexes("C:\\DATA\\Emp001\\Mod303.dbf").problems, "") << "stopped before change " << change;
  }
  EXPECT_TRUE(finished) << "the step ends within the changes tried";
  EXPECT_GE(kills, 3);
  EXPECT_EQ(Indexes("C:\\DATA\\Emp001\\Mod303.dbf").tags, std::vector<std::string>{"PERIODO:Periodo"});
}

TEST_F(CompanyBabelTest, BabelHistoryReplacedByTheTemplatesAndIndexed) {
  const testing::Structure headers = {{"NCODH", 'N', 6}, {"CFECHA", 'C', 8}};
  const testing::Structure lines = {{"NCODH", 'N', 6}, {"LINEA", 'N', 3}};
  MakeTable("C:\\DATA\\tmp\\HBABELC.DBF", headers,
            {{{"NCODH", N(2)}, {"CFECHA", T("20110301")}}, {{"NCODH", N(1)}, {"CFECHA", T("20110101")}}});
  MakeTable("C:\\DATA\\tmp\\HBABELD.DBF", lines, {{{"NCODH", N(1)}, {"LINEA", N(1)}}});
  MakeTable("C:\\DATA\\Emp001\\HBabelC.dbf", headers, {{{"NCODH", N(77)}}}, {{"OTRO", "CFECHA"}});
  MakeTable("C:\\DATA\\Emp001\\HBabelD.dbf", lines, {{{"NCODH", N(77)}}}, {{"OTRO", "LINEA"}});

  ACTHISTORICOBABEL(kRoot, "Empresa");

  EXPECT_EQ(Column("C:\\DATA\\Emp001\\HBabelC.dbf", "NCODH"), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(Column("C:\\DATA\\Emp001\\HBabelD.dbf", "NCODH"), std::vector<std::string>{"1"});
  const auto c = Indexes("C:\\DATA\\Emp001\\HBabelC.dbf");
  EXPECT_EQ(c.tags, (std::vector<std::string>{"NCODHS:NCODH", "CFECHAS:CFECHA"}));
  EXPECT_EQ(c.problems, "");
  const auto d = Indexes("C:\\DATA\\Emp001\\HBabelD.dbf");
  EXPECT_EQ(d.tags, std::vector<std::string>{"NCODHS:NCODH"});
  EXPECT_EQ(d.problems, "");
  EXPECT_EQ(Errors(), "");
  EXPECT_TRUE(Shown().empty());
}

class CompanyBabeltraTest : public CompanyBabelTest {
 protected:
  static constexpr const char* kBabeltra = "C:\\DATA\\Emp001\\babeltra.dbf";
  void SetUp() override {
    CompanyBabelTest::SetUp();
    // As the driver leaves it: the global table's rows, the company's index file.
    MakeTable(kBabeltra,
              {{"COD_EX", 'C', 2}, {"DESCRIP", 'C', 70}, {"COD_INT", 'C', 2}, {"OPBIEN", 'C', 1}},
              {{{"COD_EX", T("01")}, {"DESCRIP", T("Operaciones interiores")}, {"COD_INT", T("A")}},
               {{"COD_EX", T("52")}, {"DESCRIP", T("Otra")}, {"COD_INT", T("Z")}, {"OPBIEN", T("1")}}},
              {{"COD_EX", "COD_EX"}});
  }
};

TEST_F(CompanyBabeltraTest, ThreeOperationCodesAppendedAfterTheGlobalRows) {
  MODBABELTRA(kRoot, "Empresa");
  EXPECT_EQ(Column(kBabeltra, "COD_EX"), (std::vector<std::string>{"01", "52", "54", "55", "53"}));
  const std::vector<Row> rows = Read(kBabeltra);
  struct Expected {
    const char* descrip;
    const char* cod_int;
    const char* opbien;
  };
  const Expected expected[] = {
      {"Entregas intraco. ex tras import ex (importador identificado)", "M ", " "},
      {"Entregas intraco. ex tras import ex (repr fiscal)", "H ", " "},
      {"Deducibles agencias de viajes", " B", "2"},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    std::string descrip = rows[2 + i].at("DESCRIP").text();
    descrip.erase(descrip.find_last_not_of(' ') + 1);
    EXPECT_EQ(descrip, expected[i].descrip);
    EXPECT_EQ(rows[2 + i].at("COD_INT").text(), expected[i].cod_int);
    EXPECT_EQ(rows[2 + i].at("OPBIEN").text(), expected[i].opbien);
  }
  EXPECT_EQ(Indexes(kBabeltra).problems, "");
  EXPECT_EQ(Errors(), "");
}

// The codes are appended only where absent: a second run, or a global table that already holds
// one of them, adds no duplicate.
TEST_F(CompanyBabeltraTest, ACodeAlreadyThereIsNotAppendedAgain) {
  MODBABELTRA(kRoot, "Empresa");
  MODBABELTRA(kRoot, "Empresa");
  EXPECT_EQ(Column(kBabeltra, "COD_EX"), (std::vector<std::string>{"01", "52", "54", "55", "53"}));
  EXPECT_EQ(Indexes(kBabeltra).problems, "");
  EXPECT_EQ(Errors(), "");
}

TEST_F(CompanyBabeltraTest, ACompanyWithoutIndexFileGetsTheCodesAllTheSame) {
  Erase("C:\\DATA\\Emp001\\babeltra.cdx");
  MODBABELTRA(kRoot, "Empresa");
  EXPECT_EQ(Read(kBabeltra).size(), 5u);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Errors(), "");
}

TEST_F(CompanyBabelTest, IndexDataMovesTheMeterOnlyWithAStep) {
  MakeTable("C:\\DATA\\Emp001\\Datos.dbf", {{"CLAVE", 'C', 4}}, {{{"CLAVE", T("b")}}, {{"CLAVE", T("a")}}});
  ASSERT_TRUE(framework::LNETUSE("C:\\DATA\\Emp001\\Datos.dbf", true, 1, "Datos"));
  UpdateMeter meter("PROCESO PARCIAL");
  meter.SetTotal(2);
  struct Case {
    const char* name;
    int step;
    int step_after;
    int64_t meter_after;
  };
  const Case cases[] = {{"step 0", 0, 1, 1}, {"step 1", 1, 2, 2}, {"no step", -1, -1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedPumpCounter pumps;
    int step = c.step;
    INDEXDATA(std::string("T") + std::to_string(c.step + 1), "Datos", "CLAVE", &meter, &step);
    EXPECT_EQ(step, c.step_after);
    EXPECT_EQ(meter.value(), c.meter_after);
    EXPECT_GE(pumps.count, 1);
  }
  EXPECT_EQ(db::Areas().Current()->RecNo(), 2u);  // the new tag controls: "a" first
  INDEXDATA("MALA", "Datos", "CLAVE +");
  EXPECT_NE(Errors(), "");
}

}  // namespace
}  // namespace xb::update::testing
