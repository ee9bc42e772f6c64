// The company steps on a generated data root of each edition at the releases that call them,
// in the driver's order: no runtime error, no message, and every index of the company's tables
// agreeing with its records afterwards.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/data/system_functions.h"
#include "sample/sample_data.h"
#include "tests/update/company_fixture.h"
#include "update/run_state.h"
#include "update/steps.h"

namespace xb::update::testing {
namespace {

constexpr const char* kSampleRoot = "C:\\SAMPLE";

struct SampleCase {
  const char* name;
  sample::Edition edition;
  int release;
  std::function<void()> steps;  // on company 001, as the driver calls them
};

void CopyBabeltra() {
  framework::QZCOPYFILE(std::string(kSampleRoot) + "\\emp\\babeltra.dbf",
                        std::string(kSampleRoot) + "\\Emp001\\babeltra.dbf");
}

class CompanySampleTest : public CompanyStepsTest {
 protected:
  // Generates the data root and opens its company list on company 001.
  void Prepare(const SampleCase& c) {
    db::Areas().CloseAll();
    std::filesystem::remove_all(drive_ + "/SAMPLE");
    sample::SampleOptions options;
    options.edition = c.edition;
    options.release = c.release;
    options.companies = 2;
    options.entries = 20;
    std::string error;
    ASSERT_TRUE(sample::GenerateDataRoot(options, drive_ + "/SAMPLE", &error)) << error;
    ResetRun();
    update::Run().root = kSampleRoot;
    SetEdition(c.edition == sample::Edition::kTop      ? Edition::kTop
               : c.edition == sample::Edition::kMiddle ? Edition::kMiddle
                                                       : Edition::kBasic);
    SetReleaseFlag(c.release, true);
    db::UseOptions use;
    use.new_area = true;
    use.alias = "Empresa";
    ASSERT_TRUE(db::Areas().Use(std::string(kSampleRoot) + "\\emp\\Empresa.dbf", use));
    db::Areas().Current()->GoTop();
  }

  // Every table of the company folder with an index file whose index disagrees with its records.
  std::string IndexProblems() {
    std::string out;
    const std::string folder = LinuxPath(std::string(kSampleRoot) + "\\Emp001");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".cdx" && entry.path().extension() != ".CDX") continue;
      const std::string table = std::string(kSampleRoot) + "\\Emp001\\" +
                                entry.path().stem().string() + ".dbf";
      if (!Exists(table)) continue;
      const std::string problems = Indexes(table).problems;
      if (!problems.empty()) out += name + ": " + problems + "\n";
    }
    return out;
  }
};

TEST_F(CompanySampleTest, StepsRunCleanOnGeneratedDataRoots) {
  const std::vector<SampleCase> cases = {
      {"top, release 1", sample::Edition::kTop, 1,
       [] {
         CopyBabeltra();
         ACTM303_M390(kSampleRoot, "Empresa");
         ACTVENCIMIENTOSR02("Empresa");
         ACTDIARIOR03("Empresa");
         ACTHISTORICOBABEL(kSampleRoot, "Empresa");
         BORRAPERIODICOSERROR(kSampleRoot, "Empresa");
         ACTUALIZAPERIODICOS(kSampleRoot, "Empresa");
         MODBABELTRA(kSampleRoot, "Empresa");
       }},
      {"middle, release 2", sample::Edition::kMiddle, 2,
       [] {
         CopyBabeltra();
         ACTVENCIMIENTOSR02("Empresa");
         ACTDIARIOR03("Empresa");
         ACTHISTORICOBABEL(kSampleRoot, "Empresa");
         BORRAPERIODICOSERROR(kSampleRoot, "Empresa");
         ACTUALIZAPERIODICOS(kSampleRoot, "Empresa");
         MODBABELTRA(kSampleRoot, "Empresa");
       }},
      {"top, release 3", sample::Edition::kTop, 3,
       [] {
         CopyBabeltra();
         ACTDIARIOR04("Empresa");
         ACTVENCIMIENTOS("Empresa");
         ACTHISTORICOBABEL(kSampleRoot, "Empresa");
         BORRAPERIODICOSERROR(kSampleRoot, "Empresa");
         ACTUALIZAPERIODICOS(kSampleRoot, "Empresa");
         MODBABELTRA(kSampleRoot, "Empresa");
       }},
      {"basic, release 3", sample::Edition::kBasic, 3,
       [] {
         KUDREL_INTEGRACION_TASA_CONVER_A_CERO("Empresa");
         const std::string folder = std::string(kSampleRoot) + "\\emp001\\";
         KUDREL_INTEGRACION_CTAS_ESPECIALES(kSampleRoot, folder, Value::Int(3));
         KUDREL_INTEGRACION_TABLAS_TOVARO_NSTRL(kSampleRoot, folder);
         KUDREL_INTEGRACION_DIARIO_TOVARO_NSTRL(kSampleRoot, folder);
         CopyBabeltra();
         MODBABELTRA(kSampleRoot, "Empresa");
       }},
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c);
    if (HasFatalFailure()) return;
    errors_.clear();
    messages_.shown.clear();
    c.steps();
    EXPECT_EQ(Errors(), "");
    EXPECT_TRUE(Shown().empty()) << (Shown().empty() ? "" : Shown()[0]);
    EXPECT_EQ(db::Areas().Current()->alias(), "EMPRESA");
    EXPECT_EQ(IndexProblems(), "");
    // The steps did their work: three codes more than the global table, and outside the basic
    // edition the due dates in the new structure.
    EXPECT_EQ(Read(std::string(kSampleRoot) + "\\Emp001\\babeltra.dbf").size(),
              Read(std::string(kSampleRoot) + "\\emp\\babeltra.dbf").size() + 3);
    if (c.edition != sample::Edition::kBasic) {
      const auto fields = FieldNames(std::string(kSampleRoot) + "\\Emp001\\venci.dbf");
      EXPECT_EQ(std::count(fields.begin(), fields.end(), "CCARGO"), 1);
    }
  }
}

}  // namespace
}  // namespace xb::update::testing
