// Test fixtures of the operating-system layer: a temporary folder per test, files written and read
// by relative name (temp_folder_fixture.h), and a child process that holds a file open or locked
// until told to let go.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/os/env.h"
#include "platform/os/file.h"
#include "tests/platform/os/temp_folder_fixture.h"

namespace xb::os::testing {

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
