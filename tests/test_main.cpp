#include "tests/test_main.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/xbase/context.h"

namespace {

// Runs before each test's fixture is made, so that the fixture builds on a fresh context.
class ResetBeforeEachTest final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { xb::ResetContext(); }
};

}  // namespace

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
