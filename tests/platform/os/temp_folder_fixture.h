// A fresh folder per test under the system's temporary folder, with files written and read by
// relative name; the folder is erased with everything in it afterwards, and the current folder
// and the drive roots are restored. Header-only, so the fixtures of the layers above (the
// framework's drive C:) build on it too.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/env.h"
#include "platform/os/file.h"
#include "platform/os/paths.h"

namespace xb::os::testing {

// Sets an environment variable (or unsets it, given nullptr) for the life of the object.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    value != nullptr ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnvironmentVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class TempFolderTest : public ::testing::Test {
 protected:
  // `prefix` names the temporary folder ("xb_os_" gives /tmp/xb_os_Ab12Cd).
  explicit TempFolderTest(const char* prefix = "xb_os_") : prefix_(prefix) {}

  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / prefix_).string() + "XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
    saved_cwd_ = std::filesystem::current_path().string();
  }

  void TearDown() override {
    std::filesystem::current_path(saved_cwd_);
    ClearDriveRoots();
    std::error_code ignored;
    // A case may have taken the write permission away; the folder still goes.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
  }

  // The Linux path of `relative` ("emp/Empresa.dbf") inside the temporary folder.
  std::string Path(std::string_view relative) const {
    return relative.empty() ? root_ : root_ + "/" + std::string(relative);
  }
  // Writes `contents` as the whole file (making its folders), bypassing the layer under test.
  void WriteFile(std::string_view relative, std::string_view contents) {
    const std::filesystem::path path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    ASSERT_TRUE(out.good()) << path;
  }
  void MakeFolder(std::string_view relative) {
    std::filesystem::create_directories(Path(relative));
  }
  // The file's contents, or "<missing>" when it cannot be read.
  std::string ReadFile(std::string_view relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(std::string_view relative) const { return std::filesystem::exists(Path(relative)); }
  // Names in a folder of the temporary folder, sorted, joined by ','.
  std::string Listing(std::string_view relative_folder = "") const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path(relative_folder))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
  }

  // Opens through the current environment.
  Result<std::unique_ptr<File>> Open(std::string_view relative, Access access, Share share,
                                     Disposition disposition = Disposition::kOpenExisting) {
    return CurrentEnv().Open(Path(relative), OpenOptions{access, share, disposition});
  }

  std::string root_;

 private:
  const char* prefix_;
  std::string saved_cwd_;
};

}  // namespace xb::os::testing
