// The report-definition and global-table steps over a generated data root at release 1 (top
// edition) with its previous installation, in the order the driver runs them: every table the
// steps touch is the product's, and what they leave is checked where it shows.
#include "platform/xbase/text.h"
#include "sample/sample_data.h"
#include "tests/update/report_fixture.h"
#include "update/entry.h"
#include "update/steps.h"

namespace xb::update::testing::report {
namespace {

class ReportSampleTest : public ReportStepsTest {
 protected:
  void Generate(int release) {
    const std::string dir = drive_ + "/sample";
    sample::SampleOptions options;
    options.edition = sample::Edition::kTop;
    options.release = release;
    options.companies = 1;
    options.entries = 10;
    std::string error;
    ASSERT_TRUE(sample::GenerateDataRoot(options, dir, &error)) << error;
    std::string root = sample::WindowsFormOf(dir);
    while (!root.empty() && root.back() == '\\') root.pop_back();
    update::Run().root = root;
    update::Run().previous_root =
        PreviousRootOf(Value::Text(sample::WindowsFormOf(dir + "/ANTERIOR/EMP/")));
    SetEdition(Edition::kTop);
  }
  std::string In(std::string_view relative) { return update::Run().root + "\\" + std::string(relative); }

  // The shared steps of a release-1 data set, in the driver's order.
  void RunSharedSteps() {
    ACTINFORMESMASTER();
    ACTINFORMESR02();
    BORRARCONFIGURACION(update::Run().root);
    MODINFORMES();
    MODINFORMESAMOR1();
    MODINFORMESAMOR2();
    MODINFORMESAMOR3();
    ACTPREINMPRESO347_R04();
    LISTMODELO349R04();
    LISTEMPRESASR04();
    MODDATAEMP();
    MODLSIVAREP();
  }
};

TEST_F(ReportSampleTest, ReleaseOneDataSetGetsItsDefinitionsBackAndEveryCorrection) {
  Generate(1);
  const std::string informes = In("INF\\Informes.dbf");
  const std::string before = Column(In("ANTERIOR\\INF\\Informes.dbf"), "INFORME");
  RunSharedSteps();
  EXPECT_EQ(Errors(), "");
  EXPECT_TRUE(Shown().empty()) << Shown()[0];

  // The previous installation's listings are back, renamed.
  EXPECT_EQ(Column(informes, "INFORME"), before);
  EXPECT_NE(Column(informes, "DESCRIPC").find("Listado de Facturas Expedidas"),
            std::string::npos);
  EXPECT_EQ(Column(informes, "DESCRIPC").find("Listado de Facturas Emitidas"), std::string::npos);
  EXPECT_EQ(Column(In("INF\\Cabed.dbf"), "TEXTO").find("Ledgora. Grupo QZ"), std::string::npos);
  // The catalogue has its new rows once.
  const std::string campos = Column(In("INF\\campos.dbf"), "CAMPO");
  for (const char* field : {"IMPGASTVEN", "R_BIMPREC", "CCODPAIS"}) {
    EXPECT_NE(campos.find(field), std::string::npos) << field;
  }
  EXPECT_NE(Column(In("INF\\campores.dbf"), "RESULTA").find("N PGC pyme"), std::string::npos);
  // Global tables.
  EXPECT_EQ(Column(In("EMP\\WDocum.dbf"), "CTIPO").find("|47"), std::string::npos);
  EXPECT_FALSE(Exists(In("EMP\\CnfInf.dbf")));
  const std::vector<Row> datempre = Read(In("EMP\\datempre.dbf"));
  ASSERT_FALSE(datempre.empty());
  EXPECT_EQ(datempre[0].count("EMAIL"), 1u);
  // Every table the steps rewrote opens with an index that agrees with its records.
  for (const char* table : {"INF\\Informes.dbf", "INF\\Columnas.dbf", "INF\\campos.dbf",
                            "INF\\campores.dbf", "INF\\dInfo3.dbf", "INF\\Cabeh.dbf",
                            "INF\\Cabed.dbf", "INF\\Inicial.dbf", "EMP\\WDocum.dbf"}) {
    const std::string file = In(table);
    db::UseOptions options;
    options.new_area = true;
    options.alias = "CHECKED";
    ASSERT_TRUE(db::Areas().Use(file, options)) << table;
    std::string problems;
    for (const std::string& p : db::CheckIndexes(*db::Areas().Current())) problems += p + ";";
    db::Areas().CloseCurrent();
    EXPECT_EQ(problems, "") << table;
  }

  // A second run changes nothing more in the catalogue.
  const size_t rows = Read(In("INF\\campos.dbf")).size();
  ACTINFORMESR02();
  LISTMODELO349R04();
  EXPECT_EQ(Read(In("INF\\campos.dbf")).size(), rows);
}

}  // namespace
}  // namespace xb::update::testing::report
