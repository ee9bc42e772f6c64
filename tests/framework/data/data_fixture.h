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

namespace xb::framework::testing {

// Forwards to the real environment, except that the executable's folder is the one it is told.
class MovedExecutableEnv final : public os::Env {
 public:
  explicit MovedExecutableEnv(os::Env& base) : base_(base) {}
  void set_executable_folder(std::string folder) { exe_ = std::move(folder); }

  os::Result<std::unique_ptr<os::File>> Open(const std::string& p,
                                             const os::OpenOptions& o) override {
    return base_.Open(p, o);
  }
  os::Result<os::FileInfo> Stat(const std::string& p) override { return base_.Stat(p); }
  bool IsOpenElsewhere(const std::string& p) override { return base_.IsOpenElsewhere(p); }
  os::Status Erase(const std::string& p) override { return base_.Erase(p); }
  os::Status Rename(const std::string& f, const std::string& t, bool r) override {
    return base_.Rename(f, t, r);
  }
  os::Status CreateFolder(const std::string& p) override { return base_.CreateFolder(p); }
  os::Status RemoveFolder(const std::string& p) override { return base_.RemoveFolder(p); }
  os::Status SyncFolder(const std::string& p) override { return base_.SyncFolder(p); }
  os::Result<std::vector<os::FolderEntry>> ListFolder(const std::string& p) override {
    return base_.ListFolder(p);
  }
  os::Status SetModified(const std::string& p, int64_t t) override {
    return base_.SetModified(p, t);
  }
  os::Result<std::string> CurrentFolder() override { return base_.CurrentFolder(); }
  os::Status SetCurrentFolder(const std::string& p) override { return base_.SetCurrentFolder(p); }
  os::Result<std::string> ExecutableFolder() override {
    if (exe_) return *exe_;
    return base_.ExecutableFolder();
  }
  os::Clock& clock() override { return base_.clock(); }
  std::string UserName() override { return base_.UserName(); }
  std::string HostName() override { return base_.HostName(); }
  int ProcessId() override { return base_.ProcessId(); }
  os::Result<std::unique_ptr<os::Process>> Spawn(const std::vector<std::string>& argv) override {
    return base_.Spawn(argv);
  }

 private:
  os::Env& base_;
  std::optional<std::string> exe_;
};

// A temporary folder that is drive C: ("C:\" is root_), with the current folder, the drive roots,
// the SET options and the clock restored after the test.
class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The Linux path of `relative` ("WORK/x.dbf") on drive C:.
  std::string Path(std::string_view relative) const;
  void WriteFile(std::string_view relative, std::string_view contents);
  void MakeFolder(std::string_view relative);
  // The file's contents, or "<missing>".
  std::string ReadFile(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  // The names in a folder of drive C:, sorted, joined by ','.
  std::string Listing(std::string_view relative_folder) const;
  // Moves the process into the folder `relative` of drive C: ("" is the drive's root).
  void StartIn(std::string_view relative);
  // Where the executable seems to be: the folder `relative` of drive C:.
  void ExecutableIn(std::string_view relative);
  // The current folder, relative to drive C: ("" for its root, "<elsewhere>" outside it).
  std::string CurrentFolderOnC() const;

  std::string root_;
  MovedExecutableEnv env_{os::Env::Default()};
  os::ManualClock clock_{os::WallTime{2011, 8, 1, 9LL * 3600 * 1000000}};

 private:
  std::string saved_cwd_;
  std::unique_ptr<os::ScopedEnv> use_env_;
  std::unique_ptr<os::ScopedClock> use_clock_;
  std::unique_ptr<ScopedSets> saved_sets_;
};

// -- implementation

inline void DriveTest::SetUp() {
  saved_cwd_ = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "xb_framework_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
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
  std::filesystem::current_path(saved_cwd_);
  os::ClearDriveRoots();
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

inline std::string DriveTest::Path(std::string_view relative) const {
  return relative.empty() ? root_ : root_ + "/" + std::string(relative);
}

inline void DriveTest::WriteFile(std::string_view relative, std::string_view contents) {
  const std::filesystem::path p = Path(relative);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << contents;
}

inline void DriveTest::MakeFolder(std::string_view relative) {
  std::filesystem::create_directories(Path(relative));
}

inline std::string DriveTest::ReadFile(std::string_view relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  if (!in) return "<missing>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool DriveTest::Exists(std::string_view relative) const {
  return std::filesystem::exists(Path(relative));
}

inline std::string DriveTest::Listing(std::string_view relative_folder) const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Path(relative_folder))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
  return out;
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
