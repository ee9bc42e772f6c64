/*
 * Runs the update tool as a separate shell process and reads the tables of a data root back so
 * that runs can be compared. RunUpdate wraps the tool in `timeout` and collects its combined
 * output through a file in the test folder. Snapshot dumps every table, and Changed compares two
 * such snapshots. The other helpers join the root with a relative table path and pass it to the
 * sample inspection functions.
 */
#include "tests/update/e2e_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sample/root_inspect.h"
#include "tests/test_main.h"

namespace xb::update::testing {

namespace fs = std::filesystem;

std::string EndToEndTest::ProgramFolder() { return test_program::ProgramsFolder(); }

UpdateRun EndToEndTest::RunUpdate(const std::string& root, int seconds) {
  const std::string out_file = dir_ + "/update_output.txt";
  // The tool splits its command line at blanks; the test folders have none. It shows itself on
  // the terminal, also where an X display is at hand.
  const std::string command = "XB_DISPLAY=terminal timeout " + std::to_string(seconds) + " " +
                              ProgramFolder() +
                              "/ledgora-update " + root + " </dev/null >" + out_file + " 2>&1";
  // `std::system` returns a wait status, not an exit code. `timeout` exits with 124 when it kills
  // the tool, so exit_code is left at -1 in that case.
  const int status = std::system(command.c_str());
  UpdateRun run;
  if (WIFEXITED(status) && WEXITSTATUS(status) != 124) run.exit_code = WEXITSTATUS(status);
  // The `>` redirection truncates the file, so only this run's output is read back.
  std::ifstream in(out_file);
  std::ostringstream text;
  text << in.rdbuf();
  run.output = text.str();
  return run;
}

RootSnapshot EndToEndTest::Snapshot(const std::string& root) {
  RootSnapshot out;
  for (const auto& table : sample::TablesUnder(root)) {
    auto dump = sample::DumpTable(root + "/" + table);
    // An unreadable table is stored as its error text instead of aborting. A table that becomes
    // unreadable then shows up in Changed.
    out[table] = dump.ok() ? *dump : "unreadable: " + dump.status().ToString();
  }
  return out;
}

std::vector<std::string> EndToEndTest::Changed(const RootSnapshot& before,
                                               const RootSnapshot& after) {
  std::vector<std::string> out;
  // This loop finds tables that differ or were removed. The next loop finds tables that were
  // added. Each table is listed at most once.
  for (const auto& [table, dump] : before) {
    const auto it = after.find(table);
    if (it == after.end() || it->second != dump) out.push_back(table);
  }
  for (const auto& [table, dump] : after) {
    if (!before.count(table)) out.push_back(table);
  }
  return out;
}

std::map<std::string, std::vector<std::string>> EndToEndTest::IndexProblemsUnder(
    const std::string& root) {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& table : sample::TablesUnder(root)) {
    auto problems = sample::IndexProblems(root + "/" + table);
    // Only tables with problems get an entry, so an empty map means every index agrees with its
    // table.
    if (!problems.empty()) out[table] = std::move(problems);
  }
  return out;
}

std::vector<sample::Record> EndToEndTest::Records(const std::string& root,
                                                  const std::string& relative) {
  return sample::testing::Records(root + "/" + relative);
}

std::map<std::string, db::FieldDesc> EndToEndTest::Fields(const std::string& root,
                                                          const std::string& relative) {
  return sample::testing::Fields(root + "/" + relative);
}

std::vector<std::string> EndToEndTest::Tags(const std::string& root, const std::string& relative) {
  return sample::testing::Tags(root + "/" + relative);
}

}  // namespace xb::update::testing
