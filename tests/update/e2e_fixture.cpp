#include "tests/update/e2e_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/db/workarea.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"

namespace xb::update::testing {

namespace fs = std::filesystem;

void EndToEndTest::SetUp() {
  // In memory when the machine offers it: the engine syncs every rewrite.
  std::string tmpl =
      (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/xb_e2e_XXXXXX");
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  dir_ = tmpl;
  db::InitTableEngine();
  RegisterRuntimeFunctions(Functions());
  previous_ = SetErrorHandler([this](Error& e) -> ErrorAnswer {
    errors_.push_back(e);
    if (e.gencode == kGenOpen || e.gencode == kGenCreate) SetNetErr(true);
    return {};
  });
}

void EndToEndTest::TearDown() {
  db::Areas().CloseAll();
  SetErrorHandler(previous_);
  SetNetErr(false);
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string EndToEndTest::Generate(sample::Edition edition, int release, int companies,
                                   int entries) {
  sample::SampleOptions options;
  options.edition = edition;
  options.release = release;
  options.companies = companies;
  options.entries = entries;
  const std::string root = dir_ + "/root" + std::to_string(++roots_);
  std::string error;
  EXPECT_TRUE(sample::GenerateDataRoot(options, root, &error)) << error;
  return root;
}

std::string EndToEndTest::ProgramFolder() {
  if (const char* bin = std::getenv("XB_BIN")) return bin;
  return fs::read_symlink("/proc/self/exe").parent_path().string();
}

UpdateRun EndToEndTest::RunUpdate(const std::string& root, int seconds) {
  const std::string out_file = dir_ + "/update_output.txt";
  // The tool splits its command line at blanks; the test folders have none.
  const std::string command = "timeout " + std::to_string(seconds) + " " + ProgramFolder() +
                              "/ledgora-update " + root + " </dev/null >" + out_file + " 2>&1";
  const int status = std::system(command.c_str());
  UpdateRun run;
  if (WIFEXITED(status) && WEXITSTATUS(status) != 124) run.exit_code = WEXITSTATUS(status);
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
    out[table] = dump.ok() ? *dump : "unreadable: " + dump.status().ToString();
  }
  return out;
}

std::vector<std::string> EndToEndTest::Changed(const RootSnapshot& before,
                                               const RootSnapshot& after) {
  std::vector<std::string> out;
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
    if (!problems.empty()) out[table] = std::move(problems);
  }
  return out;
}

std::vector<sample::Record> EndToEndTest::Records(const std::string& root,
                                                  const std::string& relative) {
  auto records = sample::ReadRecords(root + "/" + relative);
  if (!records.ok()) {
    ADD_FAILURE() << relative << ": " << records.status().ToString();
    return {};
  }
  return *records;
}

std::map<std::string, db::FieldDesc> EndToEndTest::Fields(const std::string& root,
                                                          const std::string& relative) {
  auto fields = sample::FieldsOf(root + "/" + relative);
  if (!fields.ok()) {
    ADD_FAILURE() << relative << ": " << fields.status().ToString();
    return {};
  }
  return *fields;
}

std::vector<std::string> EndToEndTest::Tags(const std::string& root, const std::string& relative) {
  auto tags = sample::TagsOf(root + "/" + relative);
  if (!tags.ok()) {
    ADD_FAILURE() << relative << ": " << tags.status().ToString();
    return {};
  }
  return *tags;
}

}  // namespace xb::update::testing
