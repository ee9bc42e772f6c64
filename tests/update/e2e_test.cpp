// The update tool end to end: generated data roots of every edition and release, the tool run on
// them as its own process, and the roots read back: stamped, templates erased, indexes agreeing
// with their tables, the new structures in place, and a second run that repeats only the steps
// that run on every run.
#include <algorithm>
#include <filesystem>

#include "tests/update/e2e_fixture.h"

namespace xb::update::testing::e2e {
namespace {

namespace fs = std::filesystem;
using sample::Edition;

struct Config {
  const char* name;
  Edition edition;
  int release;  // 0: none
};

// Every table whose index disagrees with its records, as one text for the failure message.
std::string Describe(const std::map<std::string, std::vector<std::string>>& problems) {
  std::string out;
  for (const auto& [table, list] : problems) out += "\n  " + table + ": " + list.front();
  return out;
}

TEST_F(EndToEndTest, EveryEditionAndReleaseEndsStampedWithSoundTables) {
  // Releases 6, 9 and 10 are in CompanyBabeltraIndexAgreesAfterTheCopy below, a release the tool
  // does not know in AnUnknownReleaseIsReportedAndChangesNothing.
  const Config configs[] = {
      {"top 1", Edition::kTop, 1},       {"top 3", Edition::kTop, 3},
      {"top 8", Edition::kTop, 8},       {"middle 2", Edition::kMiddle, 2},
      {"middle 4", Edition::kMiddle, 4}, {"middle 5", Edition::kMiddle, 5},
      {"basic 1", Edition::kBasic, 1},   {"basic 3", Edition::kBasic, 3},
      {"basic 7", Edition::kBasic, 7},
  };
  for (const auto& c : configs) {
    const std::string root = Generate(c.edition, c.release, 3, 60);
    const auto version_before = Records(root, VersionTable(c.edition));
    const UpdateRun run = RunUpdate(root);
    ASSERT_EQ(run.exit_code, 0) << c.name << ":\n" << run.output;
    // The terminal shows the first meter as it reaches the last company.
    EXPECT_NE(run.output.find("Actualizando empresa  003: "), std::string::npos)
        << c.name << ":\n" << run.output;

    // The stamp: date and release; the text of the release and the old folder stay.
    const auto version = Records(root, VersionTable(c.edition));
    ASSERT_EQ(version.size(), 1u) << c.name;
    EXPECT_EQ(version[0]["FECHA"], "20110801") << c.name;
    EXPECT_EQ(version[0]["RELEASE"], "10") << c.name;
    EXPECT_EQ(version[0]["VERSION"], version_before[0]["VERSION"]) << c.name;
    EXPECT_EQ(version[0]["CPATHACT"], version_before[0]["CPATHACT"]) << c.name;

    // The scratch templates are gone; the due-date template only outside the basic edition.
    EXPECT_FALSE(fs::exists(root + "/TMP/columnas.dbf")) << c.name;
    EXPECT_FALSE(fs::exists(root + "/TMP/columnas.cdx")) << c.name;
    EXPECT_EQ(fs::exists(root + "/TMP/venci.dbf"), c.edition == Edition::kBasic) << c.name;

    const auto problems = IndexProblemsUnder(root);
    EXPECT_TRUE(problems.empty()) << c.name << ":" << Describe(problems);
  }
  EXPECT_TRUE(errors_.empty()) << errors_.front().description;
}

TEST_F(EndToEndTest, ATopEditionRootAtRelease1EndsWithRelease10Structures) {
  const std::string root = Generate(Edition::kTop, 1, 2, 80);
  const UpdateRun run = RunUpdate(root);
  ASSERT_EQ(run.exit_code, 0) << run.output;

  // Due dates rebuilt through the template: the bearer as one letter, the expense total.
  const auto venci = Fields(root, "EMP001/venci.dbf");
  ASSERT_TRUE(venci.count("CCARGO"));
  EXPECT_EQ(venci.at("CCARGO").width, 1);
  EXPECT_TRUE(venci.count("IMPGASTVEN"));
  for (const auto& r : Records(root, "EMP001/venci.dbf")) {
    EXPECT_EQ(r["CCARGO"], "");
    EXPECT_EQ(r["IMPGASTVEN"], r["EURO"]);  // no expenses before release 2
  }
  // The tax forms and the operation-code history come from the new release.
  EXPECT_TRUE(Fields(root, "EMP001/Mod303.dbf").count("BASE22"));
  EXPECT_EQ(Tags(root, "EMP001/Mod303.dbf"), std::vector<std::string>{"PERIODO"});
  EXPECT_EQ(Tags(root, "EMP001/HBABELC.dbf"), (std::vector<std::string>{"NCODHS", "CFECHAS"}));
  EXPECT_EQ(Records(root, "EMP001/HBABELC.dbf").size(), Records(root, "TMP/HBABELC.DBF").size());
  // The operation codes: the global ones, then the three the update adds.
  const auto global = Records(root, "EMP/babeltra.dbf");
  const auto company = Records(root, "EMP001/Babeltra.dbf");
  ASSERT_EQ(company.size(), global.size() + 3);
  EXPECT_EQ(company[global.size()]["COD_EX"], "54");
  EXPECT_EQ(company[global.size() + 2]["COD_EX"], "53");
  // The global company data takes the template's structure with its own records.
  EXPECT_TRUE(Fields(root, "EMP/datempre.dbf").count("EMAIL"));
  EXPECT_EQ(Records(root, "EMP/datempre.dbf").size(), 2u);

  // The report definitions of the previous installation are back, with the new texts.
  bool user_listing = false, old_text = false, new_text = false;
  for (const auto& r : Records(root, "INF/Informes.dbf")) {
    user_listing |= r["INFORME"] == "USRVENTAS";
    old_text |= r["DESCRIPC"] == "Listado de Facturas Emitidas";
    new_text |= r["DESCRIPC"] == "Listado de Facturas Expedidas";
  }
  EXPECT_TRUE(user_listing);
  EXPECT_FALSE(old_text);
  EXPECT_TRUE(new_text);
  for (const auto& r : Records(root, "INF/Cabed.dbf")) {
    if (r.deleted) continue;
    EXPECT_NE(r["TEXTO"], "Ledgora. Grupo QZ");
    EXPECT_NE(r["TEXTO"], "Ledgora. QZ Grupo Talvane");
  }
  // Field catalogue rows of releases 2 to 4.
  int rows_349 = 0;
  for (const auto& r : Records(root, "INF/campos.dbf")) rows_349 += r["TABLA"] == "LSDOC349";
  EXPECT_EQ(rows_349, 23);
}

// A second run copies the global operation codes over the companies' again and appends the
// release's codes where absent: nothing changes, and no code is lost or doubled.
TEST_F(EndToEndTest, ASecondRunChangesNothing) {
  const std::string root = Generate(Edition::kMiddle, 3, 2, 60);
  ASSERT_EQ(RunUpdate(root).exit_code, 0);
  const RootSnapshot first = Snapshot(root);
  const UpdateRun again = RunUpdate(root);
  ASSERT_EQ(again.exit_code, 0) << again.output;
  for (const auto& table : Changed(first, Snapshot(root))) ADD_FAILURE() << table << " changed";
  EXPECT_EQ(Records(root, "EMP001/Babeltra.dbf").size(),
            Records(root, "EMP/babeltra.dbf").size() + 3);
}

// The driver copies the global babeltra.dbf over each company's on every run, and only the .dbf:
// when no later step rebuilds the company's index (releases 6, 9, 10, none, and every second
// run), the index still describes the replaced records. Enable when the copy keeps the index in
// step with the table.
TEST_F(EndToEndTest, CompanyBabeltraIndexAgreesAfterTheCopy) {
  const Config configs[] = {{"top 6", Edition::kTop, 6},
                            {"middle 10", Edition::kMiddle, 10},
                            {"basic 9", Edition::kBasic, 9}};
  for (const auto& c : configs) {
    const std::string root = Generate(c.edition, c.release, 2, 20);
    ASSERT_EQ(RunUpdate(root).exit_code, 0) << c.name;
    const auto problems = IndexProblemsUnder(root);
    EXPECT_TRUE(problems.empty()) << c.name << ":" << Describe(problems);
  }
}

// A root named relative to the current folder is the same root: the run changes its current
// folder, so it works with the absolute path.
TEST_F(EndToEndTest, ARootRelativeToTheCurrentFolderIsUpdated) {
  const std::string root = Generate(Edition::kTop, 9, 1, 10);
  const std::filesystem::path here = std::filesystem::current_path();
  const std::filesystem::path path(root);
  std::filesystem::current_path(path.parent_path());
  const UpdateRun run = RunUpdate(path.filename().string() + "/");
  std::filesystem::current_path(here);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(Records(root, VersionTable(Edition::kTop))[0]["FECHA"], "20110801");
}

// A data set whose version record names no release of 2011 the tool knows (a build between two
// releases) has nothing the tool knows how to convert: it says so and leaves every table as it was,
// the version table unstamped, with exit code 2.
TEST_F(EndToEndTest, AnUnknownReleaseIsReportedAndChangesNothing) {
  const std::string root = Generate(Edition::kTop, 0, 2, 30);
  const RootSnapshot before = Snapshot(root);
  const UpdateRun run = RunUpdate(root);
  EXPECT_EQ(run.exit_code, 2) << run.output;
  EXPECT_NE(run.output.find("La tabla de versión Versiont.dbf dice VERSION \"2011.09a\" y FECHA "
                            "01-07-11, que no es ninguna de las versiones de 2011 que esta "
                            "actualización conoce: no se ha actualizado nada."),
            std::string::npos)
      << run.output;
  for (const auto& table : Changed(before, Snapshot(root))) ADD_FAILURE() << table << " changed";
  EXPECT_TRUE(fs::exists(root + "/TMP/columnas.dbf"));
}

TEST_F(EndToEndTest, AnEmptyCompanyListStillGetsTheSharedStepsTheStampAndTheErasures) {
  const std::string root = Generate(Edition::kMiddle, 2, 0, 0);
  ASSERT_EQ(RunUpdate(root).exit_code, 0);
  EXPECT_EQ(Records(root, VersionTable(Edition::kMiddle))[0]["FECHA"], "20110801");
  EXPECT_FALSE(fs::exists(root + "/TMP/columnas.dbf"));
  EXPECT_FALSE(fs::exists(root + "/TMP/venci.dbf"));
  // Release 2 receives the due-date fields of the field catalogue.
  int venci_rows = 0;
  for (const auto& r : Records(root, "INF/campos.dbf")) venci_rows += r["TABLA"] == "VENCI";
  EXPECT_EQ(venci_rows, 22);
  const auto problems = IndexProblemsUnder(root);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
}

}  // namespace
}  // namespace xb::update::testing::e2e
