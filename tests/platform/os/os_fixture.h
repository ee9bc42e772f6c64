// Test fixtures of the operating-system layer: a temporary folder per test, files written and read
// by relative name, and a child process that holds a file open or locked until told to let go.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/os/env.h"
#include "platform/os/file.h"

namespace xb::os::testing {

// A fresh folder under the system's temporary folder, erased with everything in it afterwards.
// The current folder and the drive roots are restored too.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The Linux path of `relative` ("emp/Empresa.dbf") inside the temporary folder.
  std::string Path(std::string_view relative) const;
  // Writes `contents` as the whole file (making its folders), bypassing the layer under test.
  void WriteFile(std::string_view relative, std::string_view contents);
  void MakeFolder(std::string_view relative);
  // The file's contents, or "<missing>" when it cannot be read.
  std::string ReadFile(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  // Names in a folder of the temporary folder, sorted, joined by ','.
  std::string Listing(std::string_view relative_folder = "") const;

  // Opens through the current environment.
  Result<std::unique_ptr<File>> Open(std::string_view relative, Access access, Share share,
                                     Disposition disposition = Disposition::kOpenExisting);

  std::string root_;

 private:
  std::string saved_cwd_;
};

// A forked child that opens a file (and optionally locks a byte range) and keeps it until
// Release() or destruction. The child reports whether its open and lock succeeded.
class ChildHolder {
 public:
  struct Plan {
    OpenOptions options;
    bool lock = false;
    uint64_t lock_offset = 0;
    uint64_t lock_length = 1;
    LockKind lock_kind = LockKind::kExclusive;
  };
  ChildHolder(const std::string& path, const Plan& plan);
  ~ChildHolder();
  ChildHolder(const ChildHolder&) = delete;
  ChildHolder& operator=(const ChildHolder&) = delete;

  // The Windows code of the child's open (or lock) failure, 0 when it holds what it was asked.
  int code() const { return code_; }
  // Tells the child to let go and waits until it has ended.
  void Release();
  // Ends the child with SIGKILL without closing anything (a crash), and waits for it.
  void Crash();

 private:
  int pid_ = -1;
  int to_child_ = -1;
  int code_ = -1;
};

}  // namespace xb::os::testing
