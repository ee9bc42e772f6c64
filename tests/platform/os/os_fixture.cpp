#include "tests/platform/os/os_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/os/paths.h"

namespace xb::os::testing {

namespace fs = std::filesystem;

void TempFolderTest::SetUp() {
  std::string templ = (fs::temp_directory_path() / "xb_os_XXXXXX").string();
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  root_ = templ;
  saved_cwd_ = fs::current_path().string();
}

void TempFolderTest::TearDown() {
  fs::current_path(saved_cwd_);
  ClearDriveRoots();
  std::error_code ignored;
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

std::string TempFolderTest::Path(std::string_view relative) const {
  return relative.empty() ? root_ : root_ + "/" + std::string(relative);
}

void TempFolderTest::WriteFile(std::string_view relative, std::string_view contents) {
  const fs::path path = Path(relative);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  ASSERT_TRUE(out.good()) << path;
}

void TempFolderTest::MakeFolder(std::string_view relative) { fs::create_directories(Path(relative)); }

std::string TempFolderTest::ReadFile(std::string_view relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  if (!in) return "<missing>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempFolderTest::Exists(std::string_view relative) const { return fs::exists(Path(relative)); }

std::string TempFolderTest::Listing(std::string_view relative_folder) const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Path(relative_folder))) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
  return out;
}

Result<std::unique_ptr<File>> TempFolderTest::Open(std::string_view relative, Access access,
                                                   Share share, Disposition disposition) {
  return CurrentEnv().Open(Path(relative), OpenOptions{access, share, disposition});
}

ChildHolder::ChildHolder(const std::string& path, const Plan& plan) {
  int up[2], down[2];
  if (pipe(up) != 0 || pipe(down) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // Drop the descriptors inherited from the parent: they share the parent's open file
    // descriptions, whose locks would otherwise live on in the child.
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != up[1] && fd != down[0]) close(fd);
    }
    int code = 0;
    Result<std::unique_ptr<File>> file = Env::Default().Open(path, plan.options);
    if (!file.ok()) {
      code = file.status().os_code();
    } else if (plan.lock) {
      code = (*file)->LockRange(plan.lock_offset, plan.lock_length, plan.lock_kind, false).os_code();
    }
    const unsigned char report = static_cast<unsigned char>(code);
    if (write(up[1], &report, 1) != 1) _exit(2);
    char go;
    (void)!read(down[0], &go, 1);  // the parent's Release (or its end)
    _exit(0);
  }
  close(up[1]);
  close(down[0]);
  to_child_ = down[1];
  unsigned char report = 255;
  if (read(up[0], &report, 1) == 1) code_ = report;
  close(up[0]);
}

ChildHolder::~ChildHolder() { Release(); }

void ChildHolder::Release() {
  if (pid_ <= 0) return;
  const char go = 'g';
  (void)!write(to_child_, &go, 1);
  close(to_child_);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

void ChildHolder::Crash() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  close(to_child_);
  pid_ = -1;
}

}  // namespace xb::os::testing
