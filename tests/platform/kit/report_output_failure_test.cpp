// A report whose text file cannot be written: Play answers false with the reason, and no part of
// the report is left where it was to go.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/kit/report.h"
#include "platform/os/env.h"
#include "platform/os/fault_env.h"
#include "platform/xbase/codeblock.h"
#include "tests/platform/os/temp_folder_fixture.h"

namespace xb::kit {
namespace report_output_failure {

// Each case builds a fresh report whose output names a file under the fixture's folder through
// Path.
class ReportOutputFailure : public os::testing::TempFolderTest {
 protected:
  // A one-column report of three numbered lines.
  static std::shared_ptr<TReport> ThreeLines() {
    auto report = std::make_shared<TReport>();
    auto line = std::make_shared<int>(1);
    auto column = std::make_shared<TRColumn>();
    column->aTitle = {Value::Text("Linea")};
    column->aData = {Value::FromBlock(MakeNativeBlock([line](Args) {
      return Value::Text("linea " + std::to_string(*line));
    }))};
    column->nWidth = 10;
    report->aColumns = {column};
    report->bWhile = Value::FromBlock(MakeNativeBlock([line](Args) { return Value::Logical(*line <= 3); }));
    report->bSkip = Value::FromBlock(MakeNativeBlock([line](Args) {
      ++*line;
      return Value();
    }));
    return report;
  }
};

TEST_F(ReportOutputFailure, ATextFileThatCannotBeWrittenFailsThePlay) {
  struct Case {
    const char* name;
    std::string file;
    bool disk_full;
  };
  const Case cases[] = {
      {"its folder is missing", "nohay/listado.txt", false},
      {"the disk fills", "listado.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fault environment wraps the current one, and `use` makes it current for this case only,
    // so a fault set in one iteration does not reach the next.
    os::FaultInjectionEnv faults(os::CurrentEnv());
    os::ScopedEnv use(faults);
    // The missing-folder case needs no injected fault, because its file cannot be created at all;
    // only the full-disk case fails the first write.
    if (c.disk_full) faults.FailNth(os::FaultOp::kWrite, 1, os::OsError::kDiskFull);
    auto report = ThreeLines();
    report->SetOutput(MakeTextFileOutput(Path(c.file), 20));
    EXPECT_FALSE(report->Play());
    EXPECT_FALSE(report->status().ok());
    // Whichever way the write fails, no partial file may remain at the destination.
    EXPECT_FALSE(std::filesystem::exists(Path(c.file)));
  }
  // Once the loop ends, with no fault environment in force, the same report to the same kind of
  // path succeeds. This shows each failure came from its case.
  auto report = ThreeLines();
  report->SetOutput(MakeTextFileOutput(Path("listado.txt"), 20));
  EXPECT_TRUE(report->Play()) << report->status().ToString();
  EXPECT_NE(ReadFile("listado.txt").find("linea 3"), std::string::npos);
}

}  // namespace report_output_failure
}  // namespace xb::kit
