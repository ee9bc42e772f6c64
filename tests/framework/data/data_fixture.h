// Fixtures of the framework's data and start-up tests: a temporary folder that stands for drive
// C:, the current folder and the executable's folder placed where a case wants them, and the
// process-wide state (SET options, clock, drive roots, current folder) restored afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/env.h"
#include "platform/os/paths.h"
#include "platform/xbase/sets.h"
#include "tests/platform/os/temp_folder_fixture.h"

namespace xb::framework::testing {

// Forwards to the real environment, except that the executable's folder is the one it is told.
class MovedExecutableEnv final : public os::EnvWrapper {
 public:
  explicit MovedExecutableEnv(os::Env& base) : EnvWrapper(base) {}
  void set_executable_folder(std::string folder) { exe_ = std::move(folder); }

  os::Result<std::string> ExecutableFolder() override {
    if (exe_) return *exe_;
    return EnvWrapper::ExecutableFolder();
  }

 private:
  std::optional<std::string> exe_;
};

// A temporary folder that is drive C: ("C:\" is root_), with the current folder, the drive roots,
// the SET options and the clock restored after the test.
class DriveTest : public os::testing::TempFolderTest {
 protected:
  DriveTest() : TempFolderTest("xb_framework_") {}
  void SetUp() override;
  void TearDown() override;

  // Moves the process into the folder `relative` of drive C: ("" is the drive's root).
  void StartIn(std::string_view relative);
  // Where the executable seems to be: the folder `relative` of drive C:.
  void ExecutableIn(std::string_view relative);
  // The current folder, relative to drive C: ("" for its root, "<elsewhere>" outside it).
  std::string CurrentFolderOnC() const;

  MovedExecutableEnv env_{os::Env::Default()};
  os::ManualClock clock_{os::WallTime{2011, 8, 1, 9LL * 3600 * 1000000}};

 private:
  std::unique_ptr<os::ScopedEnv> use_env_;
  std::unique_ptr<os::ScopedClock> use_clock_;
  std::unique_ptr<ScopedSets> saved_sets_;
};

// -- implementation

inline void DriveTest::SetUp() {
  ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
  os::ClearDriveRoots();
  os::SetDriveRoot('C', root_);
  use_env_ = std::make_unique<os::ScopedEnv>(env_);
  use_clock_ = std::make_unique<os::ScopedClock>(clock_);
  saved_sets_ = std::make_unique<ScopedSets>();
}

inline void DriveTest::TearDown() {
  saved_sets_.reset();
  use_clock_.reset();
  use_env_.reset();
  TempFolderTest::TearDown();
}

inline void DriveTest::StartIn(std::string_view relative) {
  MakeFolder(relative);
  std::filesystem::current_path(Path(relative));
}

inline void DriveTest::ExecutableIn(std::string_view relative) {
  env_.set_executable_folder(Path(relative));
}

inline std::string DriveTest::CurrentFolderOnC() const {
  const std::string here = std::filesystem::current_path().string();
  if (here == root_) return "";
  if (here.rfind(root_ + "/", 0) == 0) return here.substr(root_.size() + 1);
  return "<elsewhere>";
}

}  // namespace xb::framework::testing
