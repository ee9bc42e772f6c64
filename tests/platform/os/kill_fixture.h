// A stop of a piece of work at a chosen change, in a child process, for tests that look at what a
// kill leaves on the disk.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "platform/os/env.h"
#include "platform/os/fault_env.h"

namespace xb::os::testing {

// Runs `work` in a child process whose environment kills it just before its `change`-th change
// (FaultInjectionEnv::KillAtChange). True when the work ended before that change (the child exited
// by itself), false when it was killed; anything else fails the test.
inline bool FinishesBeforeAKillAtChange(int change, const std::function<void()>& work) {
  const pid_t pid = fork();
  EXPECT_GE(pid, 0);
  if (pid < 0) return true;
  if (pid == 0) {
    FaultInjectionEnv faults(CurrentEnv());
    ScopedEnv use(faults);
    faults.KillAtChange(change);
    work();
    _exit(0);
  }
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  if (WIFEXITED(status)) return true;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "change " << change;
  return false;
}

}  // namespace xb::os::testing
