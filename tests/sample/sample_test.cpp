// The sample-data generator: its command line, the roots it writes (they open, their indexes
// check out, their structures and contents are those of the release asked for), determinism, and
// what it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/db/workarea.h"
#include "platform/os/paths.h"
#include "platform/xbase/text.h"
#include "tests/sample/sample_fixture.h"
#include "tests/test_main.h"

namespace xb::sample::testing {
namespace {

namespace fs = std::filesystem;

// ---- Command line. ----

TEST(SampleArguments, ParsesTheOptionsOrSaysWhatIsWrong) {
  // One parse case: `expected` is compared only when both the parser and the row say ok, and
  // `error` is searched for in the message only when parsing fails.
  struct Row {
    const char* name;
    std::vector<std::string> args;
    bool ok;
    SampleOptions expected;
    const char* error;  // a part of the message when !ok
  };
  // The equals-form row shows the defaults: without --companies and --entries the options hold 2
  // and 100, and "--release=none" parses to release 0, while a literal "0" is refused as a bad
  // release.
  const Row rows[] = {
      {"all options",
       {"--edition", "middle", "--release", "3", "--companies", "4", "--entries", "7", "/tmp/r"},
       true,
       {Edition::kMiddle, 3, 4, 7},
       ""},
      {"equals form, any order",
       {"/tmp/r", "--release=none", "--edition=basic"},
       true,
       {Edition::kBasic, 0, 2, 100},
       ""},
      {"sizes zero",
       {"--edition", "top", "--release", "10", "--companies", "0", "--entries", "0", "d"},
       true,
       {Edition::kTop, 10, 0, 0},
       ""},
      {"no edition", {"--release", "1", "d"}, false, {}, "--edition is required"},
      {"no release", {"--edition", "top", "d"}, false, {}, "--release is required"},
      {"no folder", {"--edition", "top", "--release", "1"}, false, {}, "no folder"},
      {"two folders",
       {"--edition", "top", "--release", "1", "a", "b"},
       false,
       {},
       "more than one folder"},
      {"unknown edition",
       {"--edition", "gold", "--release", "1", "d"},
       false,
       {},
       "unknown edition"},
      {"release 0", {"--edition", "top", "--release", "0", "d"}, false, {}, "bad release"},
      {"release 11", {"--edition", "top", "--release", "11", "d"}, false, {}, "bad release"},
      {"release not a number",
       {"--edition", "top", "--release", "5x", "d"},
       false,
       {},
       "bad release"},
      {"negative companies",
       {"--edition", "top", "--release", "1", "--companies", "-1", "d"},
       false,
       {},
       "bad company count"},
      {"too many companies",
       {"--edition", "top", "--release", "1", "--companies", "1000", "d"},
       false,
       {},
       "bad company count"},
      {"value missing", {"--edition", "top", "d", "--release"}, false, {}, "needs a value"},
      {"unknown option",
       {"--edition", "top", "--release", "1", "--size", "3", "d"},
       false,
       {},
       "unknown option --size"},
  };
  for (const auto& row : rows) {
    SampleOptions options;
    std::string dir, error;
    // ParseArguments fills options, the folder and the error text, and returns whether the
    // arguments were accepted.
    const bool ok = ParseArguments(row.args, &options, &dir, &error);
    EXPECT_EQ(ok, row.ok) << row.name << ": " << error;
    // A mismatch between the parser and the row has already failed above; the fields are only
    // compared when both agree on success, and the message only when parsing failed.
    if (ok && row.ok) {
      EXPECT_EQ(options.edition, row.expected.edition) << row.name;
      EXPECT_EQ(options.release, row.expected.release) << row.name;
      EXPECT_EQ(options.companies, row.expected.companies) << row.name;
      EXPECT_EQ(options.entries, row.expected.entries) << row.name;
    } else if (!ok) {
      EXPECT_NE(error.find(row.error), std::string::npos) << row.name << ": " << error;
    }
  }
}

// Runs ledgora-sample with `args`; returns the exit code and puts stderr in `err`.
int RunCommand(const std::string& args, std::string* err) {
  const std::string program = test_program::ProgramsFolder() + "/ledgora-sample";
  // The file name carries this process's id, so test processes running at the same time never
  // share one stderr file.
  const std::string err_file =
      fs::temp_directory_path() / ("xb_sample_err_" + std::to_string(getpid()));
  // std::system returns a wait status, decoded below, and the shell redirection "2>" sends the
  // program's stderr to the file.
  const int status = std::system((program + " " + args + " 2>" + err_file).c_str());
  std::ifstream in(err_file);
  std::ostringstream text;
  text << in.rdbuf();
  *err = text.str();
  fs::remove(err_file);
  // A command ended by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SampleCommand, ExitCodeTellsWrittenRefusedOrMisused) {
  char tmpl[] = "/tmp/xb_sample_cmd_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  fs::create_directories(dir + "/full");
  // A file that the refused run must leave untouched, both its content and its presence.
  std::ofstream(dir + "/full/keep.txt") << "mine";
  struct Row {
    const char* name;
    std::string args;
    int code;
    const char* says;
  };
  // Exit code 2 means misuse (with the usage text), 1 means a refusal such as a non-empty folder,
  // and 0 means the root was written.
  const Row rows[] = {
      {"no arguments", "", 2, "usage: ledgora-sample --edition top|middle|basic"},
      {"bad edition", "--edition gold --release 1 " + dir + "/a", 2, "usage: ledgora-sample"},
      {"release 11", "--edition top --release 11 " + dir + "/a", 2, "usage: ledgora-sample"},
      {"folder not empty", "--edition top --release 1 " + dir + "/full", 1, "is not empty"},
      {"written", "--edition basic --release 2 --companies 1 --entries 5 " + dir + "/ok", 0, ""},
  };
  for (const auto& row : rows) {
    std::string err;
    EXPECT_EQ(RunCommand(row.args, &err), row.code) << row.name << ": " << err;
    // An empty `says` is found in any text, so the written row checks only its exit code.
    EXPECT_NE(err.find(row.says), std::string::npos) << row.name << ": " << err;
  }
  // The written row used the basic edition, whose version table is Versionk.dbf.
  EXPECT_TRUE(fs::exists(dir + "/ok/EMP/Versionk.dbf"));
  // Runs refused for bad arguments leave no folder behind.
  EXPECT_FALSE(fs::exists(dir + "/a"));
  std::ifstream kept(dir + "/full/keep.txt");
  std::string mine;
  kept >> mine;
  EXPECT_EQ(mine, "mine");
  // The first entry listed in the busy folder is still the file placed there before the runs.
  EXPECT_EQ(fs::directory_iterator(dir + "/full")->path().filename(), "keep.txt");
  fs::remove_all(dir);
}

// ---- Generated roots. ----

using SampleRoot = SampleRootTest;

struct Config {
  const char* name;
  Edition edition;
  int release;
};

// Release 0 stands for "none", as the parser gives for "--release=none".
const Config kConfigs[] = {
    {"top 1", Edition::kTop, 1},     {"middle 3", Edition::kMiddle, 3},
    {"basic 2", Edition::kBasic, 2}, {"basic 5", Edition::kBasic, 5},
    {"top 6", Edition::kTop, 6},     {"middle 10", Edition::kMiddle, 10},
    {"top none", Edition::kTop, 0},
};

TEST_F(SampleRoot, EveryTableOpensWithItsIndexAndTheIndexesCheckOut) {
  for (const auto& config : kConfigs) {
    // Each configuration gets its own root, with 3 companies and 60 journal entries.
    const std::string root = Generate(config.edition, config.release, 3, 60);
    int tables = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      std::string ext = entry.path().extension().string();
      // Extensions are compared in lower case because some tables are named in upper case, such as
      // HBABELC.DBF.
      std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
      if (ext != ".dbf") continue;
      ++tables;
      // problems.front() in the failure message is evaluated only when the expectation fails, that
      // is when the list is not empty.
      const auto problems = IndexProblems(entry.path().string());
      EXPECT_TRUE(problems.empty())
          << config.name << ": " << entry.path() << ": " << problems.front();
      // A table claims a structural index exactly when it has one.
      fs::path cdx = entry.path();
      // The structural index is the table's sibling with the same stem and the .cdx extension.
      cdx.replace_extension(".cdx");
      EXPECT_EQ(!Tags(entry.path().string()).empty(), fs::exists(cdx))
          << config.name << ": " << entry.path();
    }
    // Every configuration must produce more than 60 tables.
    EXPECT_GT(tables, 60) << config.name;
    // errors_ accumulates across all configurations, so any error from any root fails here.
    EXPECT_TRUE(errors_.empty()) << config.name << ": " << errors_.front().description;
  }
}

TEST_F(SampleRoot, EveryFolderAndTableTheUpdateReachesIsThere) {
  for (const auto& config : kConfigs) {
    // Two companies give EMP001 and EMP002, both of which appear below.
    const std::string root = Generate(config.edition, config.release, 2, 10);
    std::vector<std::string> expected = {
        "EMP/Empresa.dbf",   "EMP/babeltra.dbf",        "EMP/Mod303.dbf",      "EMP/m390a.dbf",
        "EMP/WDocum.dbf",    "EMP/datempre.dbf",        "EMP/CnfInf.dbf",      "TMP/venci.dbf",
        "TMP/HBABELC.DBF",   "TMP/HBABELD.DBF",         "TMP/columnas.dbf",    "TMP/columnas.cdx",
        "TMP/datempre.dbf",  "ANTERIOR/INF/campos.dbf", "EMP002/Diario.dbf",   "EMP002/SubCta.dbf",
        "EMP002/TCta.dbf",   "EMP002/venci.dbf",        "EMP002/Babeltra.dbf", "EMP002/HBABELC.dbf",
        "EMP002/HBABELD.dbf"};
    // The version table's name depends on the edition.
    expected.push_back("EMP/" + std::string(VersionTableName(config.edition)));
    for (const char* t :
         {"Informes", "Columnas", "campos", "campores", "Condicio", "Recol", "Cnfcolum", "Inicial",
          "Categor", "Fonts", "SubCat", "Cabeh", "Cabed", "dInfo3"}) {
      expected.push_back(std::string("INF/") + t + ".dbf");
      // campores and dInfo3 are expected in INF only; their presence under ANTERIOR/INF is not
      // checked.
      if (std::string(t) != "campores" && std::string(t) != "dInfo3") {
        expected.push_back(std::string("ANTERIOR/INF/") + t + ".dbf");
      }
    }
    for (const char* t :
         {"AmoInv", "AsiPrnic", "Subnic", "AmoHis", "AmoSeg", "balofnap", "balofnas", "balofnnp",
          "balofnns", "balofnpp", "balofnps", "DatMov", "MovPerC", "MovPerD", "RatPyG", "RatSit",
          "SbBloque", "SegActiv", "SegGeogr"}) {
      expected.push_back(std::string("TMP/") + t + ".dbf");
      // A basic-edition company receives them with the integration of release 4.
      const bool in_company =
          config.edition != Edition::kBasic || config.release >= 4 || config.release == 0;
      const std::string company = std::string("EMP001/") + t + ".dbf";
      // Comparing with in_company checks absence as well as presence.
      EXPECT_EQ(fs::exists(root + "/" + company), in_company) << config.name << ": " << company;
    }
    if (config.edition == Edition::kTop) expected.push_back("EMP001/Mod303.dbf");
    for (const auto& file : expected) {
      EXPECT_TRUE(fs::exists(root + "/" + file)) << config.name << ": " << file;
    }
    EXPECT_EQ(fs::exists(root + "/EMP001/Mod303.dbf"), config.edition == Edition::kTop)
        << config.name;
    // Only the edition's own version table.
    int version_tables = 0;
    // Each existing table adds 1, so exactly one of the three names may exist.
    for (Edition e : {Edition::kTop, Edition::kMiddle, Edition::kBasic}) {
      version_tables += fs::exists(root + "/EMP/" + std::string(VersionTableName(e)));
    }
    EXPECT_EQ(version_tables, 1) << config.name;
  }
}

TEST_F(SampleRoot, StructuresAreThoseOfTheRelease) {
  struct Row {
    const char* name;
    Edition edition;
    int release;
    const char* file;
    const char* field;
    // For example a width of 0 for IMPGASTO in release 1 means the field must be absent.
    int width;  // 0: the table must not have the field
  };
  const Row rows[] = {
      {"venci 1 lacks IMPGASTO", Edition::kTop, 1, "EMP001/venci.dbf", "IMPGASTO", 0},
      {"venci 1 lacks CCARGO", Edition::kTop, 1, "EMP001/venci.dbf", "CCARGO", 0},
      {"venci 2 has IMPGASTO", Edition::kMiddle, 2, "EMP001/venci.dbf", "IMPGASTO", 16},
      {"venci 2 has CODGASTO", Edition::kMiddle, 2, "EMP001/venci.dbf", "CODGASTO", 12},
      {"venci 2 lacks IMPGASTVEN", Edition::kMiddle, 2, "EMP001/venci.dbf", "IMPGASTVEN", 0},
      {"venci 3 CCARGO as a word", Edition::kMiddle, 3, "EMP001/venci.dbf", "CCARGO", 9},
      {"venci 4 CCARGO one letter", Edition::kTop, 4, "EMP001/venci.dbf", "CCARGO", 1},
      {"template venci CCARGO", Edition::kTop, 1, "TMP/venci.dbf", "CCARGO", 1},
      {"template venci IMPGASTVEN", Edition::kTop, 1, "TMP/venci.dbf", "IMPGASTVEN", 16},
      {"datempre 5 lacks EMAIL", Edition::kTop, 5, "EMP/datempre.dbf", "EMAIL", 0},
      {"datempre 6 has EMAIL", Edition::kTop, 6, "EMP/datempre.dbf", "EMAIL", 60},
      {"template datempre EMAIL", Edition::kBasic, 1, "TMP/datempre.dbf", "EMAIL", 60},
      {"company Mod303 1 old", Edition::kTop, 1, "EMP001/Mod303.dbf", "BASE22", 0},
      {"company Mod303 2 new", Edition::kTop, 2, "EMP001/Mod303.dbf", "BASE22", 16},
      {"global Mod303 new", Edition::kTop, 1, "EMP/Mod303.dbf", "BASE22", 16},
      {"journal has the cash fields", Edition::kBasic, 1, "EMP001/Diario.dbf", "METALIMP", 16},
      {"journal NOCONV", Edition::kBasic, 1, "EMP001/Diario.dbf", "NOCONV", 1},
      {"periodic lines ASIEN text", Edition::kTop, 5, "EMP001/MovPerD.dbf", "ASIEN", 6},
      {"babeltra long description", Edition::kTop, 7, "EMP/babeltra.dbf", "DESCRIP", 80},
      {"campores RESULTA", Edition::kTop, 3, "INF/campores.dbf", "RESULTA", 10},
      {"version CPATHACT", Edition::kTop, 3, "EMP/Versiont.dbf", "CPATHACT", 150},
  };
  // Rows with the same edition and release share one root, generated the first time the pair
  // appears.
  std::map<std::pair<Edition, int>, std::string> roots;
  for (const auto& row : rows) {
    auto& root = roots[{row.edition, row.release}];
    // One company and 10 entries are enough, since every row reads EMP001 or the global folders.
    if (root.empty()) root = Generate(row.edition, row.release, 1, 10);
    const auto fields = Fields(root + "/" + row.file);
    const auto it = fields.find(row.field);
    if (row.width == 0) {
      EXPECT_EQ(it, fields.end()) << row.name;
    } else {
      // ASSERT stops the test here, because dereferencing `it` below needs the field to exist.
      ASSERT_NE(it, fields.end()) << row.name;
      EXPECT_EQ(it->second.width, row.width) << row.name;
    }
  }
}

TEST_F(SampleRoot, IndexTagsAreThoseTheStepsRebuildAndSeek) {
  struct Row {
    const char* name;
    int release;
    const char* file;
    std::vector<std::string> tags;
  };
  const Row rows[] = {
      {"journal", 1, "EMP001/Diario.dbf", {"FECHA", "ASIEN", "SUBCTA"}},
      {"subaccounts", 1, "EMP001/SubCta.dbf", {"COD", "TITULO", "NIF"}},
      {"special accounts", 1, "EMP001/TCta.dbf", {"TIPO"}},
      {"periodic lines", 1, "EMP001/MovPerD.dbf", {"CODMOVPER", "SUBCTA", "ASIEN"}},
      {"history before 6", 5, "EMP001/HBABELC.dbf", {"NCODH"}},
      {"history from 6", 6, "EMP001/HBABELC.dbf", {"NCODHS", "CFECHAS"}},
      {"history lines from 6", 6, "EMP001/HBABELD.dbf", {"NCODHS"}},
      {"company 303", 2, "EMP001/Mod303.dbf", {"PERIODO"}},
      {"global 303 has none", 2, "EMP/Mod303.dbf", {}},
      {"history template has none", 2, "TMP/HBABELC.DBF", {}},
      {"due-date template", 2, "TMP/venci.dbf", {"FECHA", "COD", "DOCUMENTO"}},
      {"column template", 2, "TMP/columnas.dbf", {"INFORME"}},
  };
  // Every row uses the top edition, so roots are shared by release alone.
  std::map<int, std::string> roots;
  for (const auto& row : rows) {
    auto& root = roots[row.release];
    if (root.empty()) root = Generate(Edition::kTop, row.release, 1, 10);
    auto tags = Tags(root + "/" + row.file);
    // Tag names are upper-cased before comparing; the vector comparison still requires the listed
    // order.
    for (auto& t : tags) t = ToUpper(t);
    EXPECT_EQ(tags, row.tags) << row.name;
  }
}

TEST_F(SampleRoot, VersionTableNamesTheReleaseAndThePreviousInstallation) {
  struct Row {
    const char* name;
    Edition edition;
    int release;
    const char* table;
    const char* fecha;
  };
  const Row rows[] = {
      {"top 1", Edition::kTop, 1, "Versiont.dbf", "20100901"},
      {"middle 5", Edition::kMiddle, 5, "Versionn.dbf", "20110311"},
      {"basic 9", Edition::kBasic, 9, "Versionk.dbf", "20110615"},
      {"top 10", Edition::kTop, 10, "Versiont.dbf", "20110801"},
      {"middle none", Edition::kMiddle, 0, "Versionn.dbf", "20110701"},
  };
  for (const auto& row : rows) {
    const std::string root = Generate(row.edition, row.release, 1, 5);
    // The version table must hold exactly one record, checked before v is read.
    const auto records = Records(root + "/EMP/" + row.table);
    ASSERT_EQ(records.size(), 1u) << row.name;
    const Record& v = records[0];
    EXPECT_NE(v["VERSION"].find("2011"), std::string::npos) << row.name;
    EXPECT_EQ(v["FECHA"], row.fecha) << row.name;
    // With release 0 the date of the previous installation must match no release date 1 to 10.
    if (row.release == 0) {
      for (int r = 1; r <= 10; ++r) {
        int y, m, d;
        ReleaseDate(r).ToYmd(y, m, d);
        // The date is built as YYYYMMDD; for instance 2011, 3, 11 gives 20110000 + 300 + 11 =
        // 20110311, the form FECHA holds.
        EXPECT_NE(v["FECHA"], std::to_string(y * 10000 + m * 100 + d)) << row.name;
      }
    }
    // The update takes CPATHACT, upper-cases it and removes "\EMP\": that must name ANTERIOR.
    std::string previous = ToUpper(v["CPATHACT"]);
    // The test requires CPATHACT to contain "\EMP\" once upper-cased, and erase(at, 5) removes
    // those five characters.
    const auto at = previous.find("\\EMP\\");
    ASSERT_NE(at, std::string::npos) << row.name << ": " << previous;
    previous.erase(at, 5);
    // CAMPOS.DBF is looked up in upper case, so the resolved path matching campos.dbf under the
    // root shows the lookup finds the file whatever its case.
    auto resolved = os::ResolvePath(previous + "\\INF\\CAMPOS.DBF");
    ASSERT_TRUE(resolved.ok()) << row.name;
    EXPECT_EQ(fs::path(*resolved), fs::path(root) / "ANTERIOR/INF/campos.dbf") << row.name;
  }
}

TEST_F(SampleRoot, ContentsHoldWhatTheStepsLookFor) {
  // Four roots cover an old top release, a basic release before the integration of release 4, and
  // middle releases on both sides of release 6.
  const std::string top1 = Generate(Edition::kTop, 1, 3, 120);
  const std::string basic3 = Generate(Edition::kBasic, 3, 2, 40);
  const std::string mid5 = Generate(Edition::kMiddle, 5, 2, 120);
  const std::string mid6 = Generate(Edition::kMiddle, 6, 2, 40);

  // Company list: three companies and one deleted record without a folder.
  const auto empresa = Records(top1 + "/EMP/Empresa.dbf");
  // Three live companies plus one deleted record make four.
  ASSERT_EQ(empresa.size(), 4u);
  EXPECT_TRUE(empresa[3].deleted);
  // COD is appended to "EMP" to name the company folder; the deleted company's folder must not
  // exist.
  EXPECT_FALSE(fs::exists(top1 + "/EMP" + empresa[3]["COD"]));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(fs::exists(top1 + "/EMP" + empresa[i]["COD"]));

  // Special accounts: input and output VAT first; a basic company before the integration has
  // only the first six types.
  const auto tcta = Records(top1 + "/EMP001/TCta.dbf");
  ASSERT_GE(tcta.size(), 2u);
  EXPECT_EQ(tcta[0]["CUENTA"], "472");
  EXPECT_EQ(tcta[1]["CUENTA"], "477");
  // Basic release 3 is before the integration of release 4, so its company has only the first six
  // special-account types.
  EXPECT_EQ(Records(basic3 + "/EMP001/TCta.dbf").size(), 6u);
  EXPECT_EQ(Records(basic3 + "/EMP/Empresa.dbf")[0]["TASACONVER"], "166.386000");

  // Journal: entries on both sides of 01-01-2011, on the intra-community accounts with the
  // old register marks at release 1, and with stale cash marks at release 5.
  int before = 0, after = 0, intra_marked = 0, stale_cash = 0;
  for (const char* company : {"/EMP001", "/EMP002", "/EMP003"}) {
    for (const auto& r : Records(top1 + company + "/Diario.dbf")) {
      (r["FECHA"] < "20110101" ? before : after)++;
      if (r["FECHA"] >= "20110101" && r["L340"] == "T" &&
          (r["SUBCTA"] == "472000000100" || r["SUBCTA"] == "477000000200")) {
        ++intra_marked;
      }
    }
  }
  EXPECT_GT(before, 0);
  EXPECT_GT(after, 0);
  EXPECT_GT(intra_marked, 0);
  for (const auto& r : Records(mid5 + "/EMP001/Diario.dbf")) {
    // A cash mark on any subaccount other than these two counts as stale.
    if (r["METAL"] == "T" && r["SUBCTA"] != "430000000003" && r["SUBCTA"] != "430000000006") {
      ++stale_cash;
    }
  }
  EXPECT_GT(stale_cash, 0);

  // Periodic entries: headers without lines before release 6, none from 6 on.
  auto orphans = [](const std::string& root) {
    const auto lines = Records(root + "/EMP001/MovPerD.dbf");
    int n = 0;
    for (const auto& h : Records(root + "/EMP001/MovPerC.dbf")) {
      if (h["CODMOVPER"].empty()) continue;
      // none_of yields a bool, which adds 1 for each header without lines.
      n += std::none_of(lines.begin(), lines.end(),
                        [&](const Record& l) { return l["CODMOVPER"] == h["CODMOVPER"]; });
    }
    return n;
  };
  EXPECT_EQ(orphans(mid5), 2);
  EXPECT_EQ(orphans(mid6), 0);

  // Report definitions: right after the installation, release 1's installed columns equal the
  // new master record for record; release 5's do not.
  const auto master = Records(top1 + "/TMP/columnas.dbf");
  const auto installed1 = Records(top1 + "/INF/Columnas.dbf");
  // Equal counts are required first, so the per-record comparison stays in range.
  ASSERT_EQ(master.size(), installed1.size());
  for (std::size_t i = 0; i < master.size(); ++i) {
    EXPECT_EQ(master[i].fields, installed1[i].fields) << "record " << i + 1;
  }
  const auto installed5 = Records(mid5 + "/INF/Columnas.dbf");
  // Any record of release 5 whose fields differ from the master makes std::equal false.
  EXPECT_FALSE(std::equal(master.begin(), master.end(), installed5.begin(),
                          [](const Record& a, const Record& b) { return a.fields == b.fields; }));
  // The previous installation holds the texts that the recovery renames.
  bool emitidas = false;
  for (const auto& r : Records(top1 + "/ANTERIOR/INF/Informes.dbf")) {
    // |= keeps the flag true once a matching description is found.
    emitidas |= r["DESCRIPC"] == "Listado de Facturas Emitidas";
  }
  EXPECT_TRUE(emitidas);

  // No error may reach the fixture's handler while these roots are generated and read.
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SampleRoot, SameArgumentsGiveTheSameBytes) {
  // The fields are edition, release, companies and entries, in that order.
  SampleOptions options{Edition::kTop, 1, 3, 150};
  const std::string root = dir_ + "/same";
  std::string error;
  ASSERT_TRUE(GenerateDataRoot(options, root, &error)) << error;
  const auto first = FilesUnder(root);
  // The folder is removed so that the second run writes to the same path, which would be refused
  // if it were not empty.
  fs::remove_all(root);
  ASSERT_TRUE(GenerateDataRoot(options, root, &error)) << error;
  const auto second = FilesUnder(root);
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [file, bytes] : first) {
    const auto it = second.find(file);
    ASSERT_NE(it, second.end()) << file;
    // Each file of the first run must exist in the second with identical bytes.
    EXPECT_TRUE(it->second == bytes) << file << " differs";
  }
  // The size options change the journal, not the report definitions.
  options.entries = 20;
  const std::string smaller = dir_ + "/smaller";
  ASSERT_TRUE(GenerateDataRoot(options, smaller, &error)) << error;
  const auto third = FilesUnder(smaller);
  EXPECT_NE(third.at("EMP001/Diario.dbf"), first.at("EMP001/Diario.dbf"));
  EXPECT_EQ(third.at("INF/campos.dbf"), first.at("INF/campos.dbf"));
}

TEST_F(SampleRoot, RefusesToWriteOverAFolderAndLeavesNothingHalfWritten) {
  // A folder with something in it is not touched.
  fs::create_directories(dir_ + "/busy");
  std::ofstream(dir_ + "/busy/Empresa.dbf") << "not mine";
  std::string error;
  // The default options are used; the existing file makes the folder count as not empty.
  EXPECT_FALSE(GenerateDataRoot({}, dir_ + "/busy", &error));
  EXPECT_NE(error.find("is not empty"), std::string::npos) << error;
  // The refused run leaves the folder holding only its original file.
  EXPECT_EQ(FilesUnder(dir_ + "/busy").size(), 1u);

  // A folder whose path does not fit CPATHACT fails part-way: nothing stays behind.
  const std::string deep = dir_ + "/" + std::string(150, 'x');
  EXPECT_FALSE(GenerateDataRoot({}, deep, &error));
  EXPECT_NE(error.find("CPATHACT"), std::string::npos) << error;
  // The folder generation created is removed on failure.
  EXPECT_FALSE(fs::exists(deep));

  // An empty folder that exists is used, and emptied again on failure.
  fs::create_directories(deep);
  // The same failure on a folder that already existed keeps the folder but leaves it empty.
  EXPECT_FALSE(GenerateDataRoot({}, deep, &error));
  EXPECT_TRUE(fs::exists(deep));
  EXPECT_TRUE(fs::is_empty(deep));
  // No work area stays open after the failed runs.
  EXPECT_TRUE(db::Areas().InUse().empty());
}

}  // namespace
}  // namespace xb::sample::testing
