/*
 * Sets the program up with the folder's modules and, when set-up returns an error text, prints it
 * and exits with 3 before any test runs. Otherwise it appends a listener that resets the context
 * at each test's start, then runs all tests.
 */
#include "tests/test_main.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/os/env.h"
#include "platform/xbase/context.h"

namespace {

// Runs before each test's fixture is made, so that the fixture builds on a fresh context.
class ResetBeforeEachTest final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { xb::ResetContext(); }
};

}  // namespace

std::string xb::test_program::ProgramsFolder() {
  // $XB_BIN wins over the executable's folder, and "." is used when that folder cannot be found.
  if (const char* bin = std::getenv("XB_BIN")) return bin;
  const os::Result<std::string> folder = os::Env::Default().ExecutableFolder();
  return folder.ok() ? *folder : std::string(".");
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::string error = xb::SetUpProgram(xb::test_program::TestProgramModules());
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 3;
  }
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
  return RUN_ALL_TESTS();
}
