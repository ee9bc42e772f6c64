// The global-table steps: the pre-printed 347 forms withdrawn from WDocum, datempre given the
// release's structure, and the configuration files erased.
#include "tests/update/report_fixture.h"
#include "update/global_steps.h"
#include "update/steps.h"

namespace xb::update::testing::report {
namespace {

// Windows-style paths that the report fixture resolves on the host.
constexpr const char* kWDocum = "C:\\DATA\\EMP\\WDocum.dbf";
constexpr const char* kDatempre = "C:\\DATA\\EMP\\datempre.dbf";
// The template whose structure MODDATAEMP gives to the company data table.
constexpr const char* kDatempreTemplate = "C:\\DATA\\TMP\\datempre.dbf";

const Structure kWDocumStructure = {{"CTIPO", 'C', 4}, {"DESCRIP", 'C', 40}, {"FORMATO", 'M', 10}};
const Structure kOldDatempre = {{"COD", 'C', 3}, {"NOMBRE", 'C', 40}};
// The template's structure: the old one plus EMAIL.
const Structure kNewDatempre = {{"COD", 'C', 3}, {"NOMBRE", 'C', 40}, {"EMAIL", 'C', 60}};
const std::vector<Tag> kDatempreTags = {{"COD", "COD"}};

using GlobalStepsTest = ReportStepsTest;

// Only a CTIPO starting with "47" counts. "1470" and " 47", with its leading space, do not.
TEST_F(GlobalStepsTest, FormsWhoseTypeBeginsWith47AreDeletedAndNotPacked) {
  MakeTable(kWDocum, kWDocumStructure,
            {{{"CTIPO", T("47")}, {"FORMATO", Value::Memo("a")}},
             {{"CTIPO", T("4701")}},
             {{"CTIPO", T("1470")}},
             {{"CTIPO", T(" 47")}},
             {{"CTIPO", T("390")}}},
            {{"CTIPO", "CTIPO"}});
  ACTPREINMPRESO347_R04();
  // Column shows deleted records with a leading "*". The two "47" forms are still in the file, so
  // nothing was packed, and the index still matches the table.
  EXPECT_EQ(Column(kWDocum, "CTIPO"), "*47|*4701|1470| 47|390");
  EXPECT_EQ(IndexProblems(kWDocum, 1), "");
  EXPECT_EQ(Errors(), "");
}

TEST_F(GlobalStepsTest, CompanyDataTakesTheTemplatesStructureWithItsOwnRecords) {
  MakeTable(kDatempre, kOldDatempre,
            {{{"COD", T("001")}, {"NOMBRE", T("Primera")}},
             {{"COD", T("002")}, {"NOMBRE", T("Borrada")}, {"_DELETED", kDeleted}},
             {{"COD", T("003")}, {"NOMBRE", T("Tercera")}}},
            kDatempreTags);
  MakeTable(kDatempreTemplate, kNewDatempre,
            {{{"COD", T("999")}, {"NOMBRE", T("Modelo")}, {"EMAIL", T("x@y")}}}, kDatempreTags);
  MODDATAEMP();
  // The deleted record 002 is gone, and the template's own record 999 was not copied in.
  const std::vector<Row> rows = Read(kDatempre);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].count("EMAIL"), 1u);
  EXPECT_EQ(Column(kDatempre, "NOMBRE"), "Primera|Tercera");
  // Kept records get the new EMAIL field, empty.
  EXPECT_EQ(Column(kDatempre, "EMAIL"), "|");
  EXPECT_EQ(IndexProblems(kDatempre, 1), "");
  EXPECT_EQ(Errors(), "");
  EXPECT_TRUE(Shown().empty());
}

TEST_F(GlobalStepsTest, CompanyDataThatCannotBeReadKeepsItsRecordsAndStructure) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    bool error;    // a runtime error reached the handler
    bool message;  // the user was told with the open message
  };
  const Case cases[] = {
      {"damaged",
       [this] {
         // Cuts 30 bytes off the table, so opening it raises a runtime error.
         std::filesystem::resize_file(LinuxPath(kDatempre),
                                      std::filesystem::file_size(LinuxPath(kDatempre)) - 30);
       },
       true, false},
      {"held elsewhere",
       [this] {
         // Keeps the table open in another area, so MODDATAEMP's own open fails with the open
         // message.
         db::UseOptions hold;
         hold.new_area = true;
         hold.alias = "HOLDER";
         ASSERT_TRUE(db::Areas().Use(kDatempre, hold));
       },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors_.clear();
    messages_.shown.clear();
    MakeTable(kDatempre, kOldDatempre,
              {{{"COD", T("001")}, {"NOMBRE", T("Primera")}},
               {{"COD", T("002")}, {"NOMBRE", T("Segunda")}}});
    MakeTable(kDatempreTemplate, kNewDatempre, {}, kDatempreTags);
    const auto before = std::filesystem::file_size(LinuxPath(kDatempre));
    c.spoil();
    MODDATAEMP();
    // Also closes HOLDER, so the next case can rewrite the table.
    db::Areas().CloseAll();
    // In both cases the file keeps its size: only the 30 bytes cut by spoil are missing.
    EXPECT_EQ(std::filesystem::file_size(LinuxPath(kDatempre)), before - (c.error ? 30 : 0));
    EXPECT_EQ(!Errors().empty(), c.error) << Errors();
    EXPECT_EQ(Shown().size(), c.message ? 1u : 0u);
  }
}

TEST_F(GlobalStepsTest, CompanyDataIsCreatedFromTheTemplateWhenThereIsNone) {
  MakeTable(kDatempreTemplate, kNewDatempre, {{{"COD", T("999")}}}, kDatempreTags);
  MODDATAEMP();
  // The template's record is not carried over: the new table starts empty.
  EXPECT_EQ(Read(kDatempre).size(), 0u);
  // Only the table file is copied: the new table opens, without an index of its own.
  EXPECT_EQ(IndexProblems(kDatempre, 0), "");
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Errors(), "");
}

TEST_F(GlobalStepsTest, MissingTemplateLeavesTheCompanyDataAsItIs) {
  MakeTable(kDatempre, kOldDatempre, {{{"COD", T("001")}}}, kDatempreTags);
  MODDATAEMP();
  EXPECT_EQ(Column(kDatempre, "COD"), "001");
  ASSERT_EQ(Shown().size(), 1u);
  // The open message names the missing template.
  EXPECT_NE(Shown()[0].find("Datempre.dbf."), std::string::npos) << Shown()[0];
}

TEST_F(GlobalStepsTest, ConfigurationFilesAreErased) {
  // Files in EMP whose names start with CNF are erased, in any case and with any extension, bare
  // "Cnf" included. XCNF, CN and Empresa are kept.
  for (const char* name : {"CNFINF.dbf", "cnfbrw01.cdx", "Cnf", "CNF.TXT", "XCNF.dbf",
                           "Empresa.dbf", "CN.dbf"}) {
    WriteFile(std::string("C:\\DATA\\EMP\\") + name, "x");
  }
  WriteFile("C:\\DATA\\INF\\CNFINF.dbf", "x");
  EXPECT_TRUE(BORRARCONFIGURACION("C:\\DATA"));
  std::vector<std::string> left;
  // Lists the host folder that holds C:\DATA\EMP.
  for (const auto& entry : std::filesystem::directory_iterator(drive_ + "/DATA/EMP")) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"CN.dbf", "Empresa.dbf", "XCNF.dbf"}));
  // Only the EMP folder is cleaned. The CNF file under INF stays.
  EXPECT_TRUE(Exists("C:\\DATA\\INF\\CNFINF.dbf"));

  WriteFile("C:\\DATA\\EMP\\CNFX.dbf", "x");
  EXPECT_TRUE(BORRARCONFIGURACION347());  // the run's data root
  EXPECT_FALSE(Exists("C:\\DATA\\EMP\\CNFX.dbf"));
  // A root that does not exist still counts as success.
  EXPECT_TRUE(BORRARCONFIGURACION("C:\\NOWHERE"));
}

}  // namespace
}  // namespace xb::update::testing::report
