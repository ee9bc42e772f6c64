/*
 * Test fixtures for generated data roots. Each reader of a root's tables turns a failed read into
 * a test failure that names the path, and returns an empty value. SetUp makes a fresh temporary
 * folder, starts the table engine, registers the runtime functions and installs an error handler
 * that records every error. TearDown closes every work area, restores the previous handler and
 * removes the folder. Generate builds each root in a new numbered sub-folder.
 */
#include "tests/sample/sample_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/db/workarea.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/text.h"

namespace xb::sample::testing {

namespace fs = std::filesystem;

std::vector<Record> Records(const std::string& path) {
  auto records = ReadRecords(path);
  // A failed read is reported but does not stop the test, so callers get an empty vector and their
  // own checks fail on it.
  if (!records.ok()) {
    ADD_FAILURE() << path << ": " << records.status().ToString();
    return {};
  }
  return *records;
}

std::map<std::string, db::FieldDesc> Fields(const std::string& path) {
  auto fields = FieldsOf(path);
  if (!fields.ok()) {
    ADD_FAILURE() << path << ": " << fields.status().ToString();
    return {};
  }
  return *fields;
}

std::vector<std::string> Tags(const std::string& path) {
  auto tags = TagsOf(path);
  if (!tags.ok()) {
    ADD_FAILURE() << path << ": " << tags.status().ToString();
    return {};
  }
  return *tags;
}

void SampleRootTest::SetUp() {
  // Roots are written to memory when the machine offers it: the engine syncs every index it
  // rewrites, and these tests write many roots.
  std::string tmpl =
      (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/xb_sample_XXXXXX");
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  dir_ = tmpl;
  db::InitTableEngine();
  RegisterRuntimeFunctions(Functions());
  // Each error is kept in errors_ for tests to inspect; open and create failures also raise the
  // net-error flag, which TearDown clears.
  previous_ = SetErrorHandler([this](Error& e) -> ErrorAnswer {
    errors_.push_back(e);
    if (e.gencode == kGenOpen || e.gencode == kGenCreate) SetNetErr(true);
    return {};
  });
}

void SampleRootTest::TearDown() {
  // Areas are closed before the folder is removed, so no table stays open on files being deleted.
  db::Areas().CloseAll();
  SetErrorHandler(previous_);
  SetNetErr(false);
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string SampleRootTest::Generate(Edition edition, int release, int companies, int entries) {
  SampleOptions options;
  options.edition = edition;
  options.release = release;
  options.companies = companies;
  options.entries = entries;
  return Generate(options);
}

std::string SampleRootTest::Generate(const SampleOptions& options) {
  // The pre-increment gives root1, root2 and so on, so every call in one test writes into a new
  // folder.
  const std::string root = dir_ + "/root" + std::to_string(++roots_);
  std::string error;
  EXPECT_TRUE(GenerateDataRoot(options, root, &error)) << error;
  return root;
}

}  // namespace xb::sample::testing
