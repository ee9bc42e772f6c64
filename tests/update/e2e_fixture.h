// End-to-end fixture of the update tool: generated data roots (the sample generator), the tool
// run on them as its own process (`ledgora-update` in $XB_BIN, else beside the test program), and
// the tables read back in xbase-dump's form so that roots can be compared before and after.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/xbase/error.h"
#include "sample/root_inspect.h"
#include "sample/sample_data.h"
#include "tests/sample/sample_fixture.h"

namespace xb::update::testing {

// Relative table path -> its dump.
using RootSnapshot = std::map<std::string, std::string>;

struct UpdateRun {
  int exit_code = -1;  // -1 when the tool did not end by itself (killed at the time-out)
  std::string output;  // stdout and stderr together
};

// The test's folder (dir_), its generated data roots (Generate) and the runtime errors of this
// process while reading them (errors_) come from the sample tests' fixture.
class EndToEndTest : public sample::testing::SampleRootTest {
 protected:
  // With `on_disk`, the test's folder is on the disk rather than in memory.
  explicit EndToEndTest(bool on_disk = false) : SampleRootTest("xb_e2e_", on_disk) {}

  // Runs `ledgora-update root` with no input (message boxes find nobody to answer them) and a
  // time-out of `seconds`.
  UpdateRun RunUpdate(const std::string& root, int seconds = 120);

  // The dump of every table under `root`.
  static RootSnapshot Snapshot(const std::string& root);
  // Tables whose dump differs between the snapshots, or that only one of them has.
  static std::vector<std::string> Changed(const RootSnapshot& before, const RootSnapshot& after);
  // Tables under `root` whose indexes disagree with their records (relative path -> problems).
  static std::map<std::string, std::vector<std::string>> IndexProblemsUnder(
      const std::string& root);
  // Records of `relative` under `root` (a failure when unreadable).
  static std::vector<sample::Record> Records(const std::string& root, const std::string& relative);
  static std::map<std::string, db::FieldDesc> Fields(const std::string& root,
                                                     const std::string& relative);
  static std::vector<std::string> Tags(const std::string& root, const std::string& relative);
  // The relative path of the company's version table of `edition`.
  static std::string VersionTable(sample::Edition edition) {
    return "EMP/" + std::string(sample::VersionTableName(edition));
  }

  // The folder of the project's programs.
  static std::string ProgramFolder();
};

}  // namespace xb::update::testing
