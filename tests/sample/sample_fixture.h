// Fixtures for tests that work on generated data roots: a fresh folder per test, roots generated
// into it, and readers that look at a root's tables the way a test wants to compare them.
// Header-only, so the update tool's end-to-end tests build on it too.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/db/workarea.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "sample/root_inspect.h"
#include "sample/sample_data.h"

namespace xb::sample::testing {

// The value of a reader of root_inspect.h, or a test failure naming `path` and an empty value
// when the table cannot be read.
template <typename T>
T ValueOrFail(db::Result<T> result, const std::string& path) {
  if (!result.ok()) {
    ADD_FAILURE() << path << ": " << result.status().ToString();
    return {};
  }
  return std::move(result).value();
}

// The readers of root_inspect.h, failing the test (and giving an empty result) when the table
// cannot be read.
inline std::vector<Record> Records(const std::string& path) {
  return ValueOrFail(ReadRecords(path), path);
}
inline std::map<std::string, db::FieldDesc> Fields(const std::string& path) {
  return ValueOrFail(FieldsOf(path), path);
}
inline std::vector<std::string> Tags(const std::string& path) {
  return ValueOrFail(TagsOf(path), path);
}

// A data root without companies (its global tables only), generated once for a whole suite by
// fixtures that copy the tables they use, and removed with the suite.
class SuiteDataRoot {
 public:
  // The root's path; empty when it could not be generated (the fixture's SetUp asserts it).
  std::string Generate(const char* prefix) {
    std::string tmpl = "/tmp/" + std::string(prefix) + "XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) return {};
    folder_ = tmpl;
    SampleOptions options;
    options.companies = 0;
    options.entries = 0;
    return GenerateDataRoot(options, folder_ + "/root") ? folder_ + "/root" : std::string();
  }
  void Remove() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }

 private:
  std::string folder_;
};

class SampleRootTest : public ::testing::Test {
 protected:
  // `prefix` names the test's folder ("xb_sample_" gives /dev/shm/xb_sample_Ab12Cd); with
  // `on_disk` the folder is made in /tmp even when the machine offers memory.
  explicit SampleRootTest(const char* prefix = "xb_sample_", bool on_disk = false)
      : prefix_(prefix), on_disk_(on_disk) {}

  void SetUp() override {
    // Roots are written to memory when the machine offers it: the engine syncs every index it
    // rewrites, and these tests write many roots.
    std::string tmpl = (!on_disk_ && access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/") +
                       std::string(prefix_) + "XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    previous_ = SetErrorHandler([this](Error& e) -> ErrorAnswer {
      errors_.push_back(e);
      if (e.gencode == kGenOpen || e.gencode == kGenCreate) SetNetErr(true);
      return {};
    });
  }

  void TearDown() override {
    db::Areas().CloseAll();
    SetErrorHandler(previous_);
    SetNetErr(false);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Generates a root in a new sub-folder of the test folder and returns its path.
  std::string Generate(Edition edition, int release, int companies = 2, int entries = 40) {
    SampleOptions options;
    options.edition = edition;
    options.release = release;
    options.companies = companies;
    options.entries = entries;
    return Generate(options);
  }
  std::string Generate(const SampleOptions& options) {
    const std::string root = dir_ + "/root" + std::to_string(++roots_);
    std::string error;
    EXPECT_TRUE(GenerateDataRoot(options, root, &error)) << error;
    return root;
  }

  std::string dir_;  // the test's own folder
  std::vector<Error> errors_;

 private:
  const char* prefix_;
  bool on_disk_;
  ErrorHandler previous_;
  int roots_ = 0;
};

}  // namespace xb::sample::testing
