// Fixtures for tests that work on generated data roots: a fresh folder per test, roots generated
// into it, and readers that look at a root's tables the way a test wants to compare them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/xbase/error.h"
#include "sample/root_inspect.h"
#include "sample/sample_data.h"

namespace xb::sample::testing {

// The readers of root_inspect.h, failing the test (and giving an empty result) when the table
// cannot be read.
std::vector<Record> Records(const std::string& path);
std::map<std::string, db::FieldDesc> Fields(const std::string& path);
std::vector<std::string> Tags(const std::string& path);

class SampleRootTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Generates a root in a new sub-folder of the test folder and returns its path.
  std::string Generate(Edition edition, int release, int companies = 2, int entries = 40);
  std::string Generate(const SampleOptions& options);

  std::string dir_;  // the test's own folder
  std::vector<Error> errors_;

 private:
  ErrorHandler previous_;
  int roots_ = 0;
};

}  // namespace xb::sample::testing
