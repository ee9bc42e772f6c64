// Windows sharing and byte-range locks, between two handles of this process and between processes.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/os/files.h"
#include "tests/platform/os/os_fixture.h"

namespace xb::os {
namespace {

using testing::ChildHolder;
using testing::TempFolderTest;

constexpr OpenOptions kReadShared{Access::kRead, Share::kDenyNone, Disposition::kOpenExisting};
constexpr OpenOptions kWriteShared{Access::kReadWrite, Share::kDenyNone, Disposition::kOpenExisting};
constexpr OpenOptions kReadDenyWrite{Access::kRead, Share::kDenyWrite, Disposition::kOpenExisting};
constexpr OpenOptions kWriteDenyWrite{Access::kReadWrite, Share::kDenyWrite, Disposition::kOpenExisting};
constexpr OpenOptions kExclusive{Access::kReadWrite, Share::kExclusive, Disposition::kOpenExisting};
constexpr OpenOptions kReadExclusive{Access::kRead, Share::kExclusive, Disposition::kOpenExisting};

struct ShareCase {
  const char* name;
  OpenOptions first;
  OpenOptions second;
  bool second_opens;
};

const ShareCase kShareCases[] = {
    {"exclusive denies a reader", kExclusive, kReadShared, false},
    {"exclusive read denies a writer", kReadExclusive, kWriteShared, false},
    {"a reader denies exclusive", kReadShared, kExclusive, false},
    {"a writer denies exclusive", kWriteShared, kReadExclusive, false},
    {"two shared writers", kWriteShared, kWriteShared, true},
    {"deny-write admits a reader", kReadDenyWrite, kReadShared, true},
    {"deny-write refuses a writer", kReadDenyWrite, kWriteShared, false},
    {"a writer refuses deny-write", kWriteShared, kReadDenyWrite, false},
    {"two deny-write readers", kReadDenyWrite, kReadDenyWrite, true},
    {"a writer that denies writing to others", kWriteDenyWrite, kReadShared, true},
    {"deny-write writer refuses another writer", kWriteDenyWrite, kWriteShared, false},
    {"a reader admits deny-write", kReadShared, kReadDenyWrite, true},
};

class ShareTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    WriteFile("Empresa.dbf", "records");
    path_ = Path("Empresa.dbf");
  }
  Result<std::unique_ptr<File>> OpenWith(const OpenOptions& options) {
    return CurrentEnv().Open(path_, options);
  }
  static ChildHolder::Plan Holding(const OpenOptions& options) {
    ChildHolder::Plan plan;
    plan.options = options;
    return plan;
  }
  static ChildHolder::Plan Locking(uint64_t offset, uint64_t length, LockKind kind) {
    ChildHolder::Plan plan;
    plan.options = kWriteShared;
    plan.lock = true;
    plan.lock_offset = offset;
    plan.lock_length = length;
    plan.lock_kind = kind;
    return plan;
  }

  std::string path_;
};

TEST_F(ShareTest, TwoHandlesOfOneProcessShareAsOnWindows) {
  for (const ShareCase& c : kShareCases) {
    Result<std::unique_ptr<File>> first = OpenWith(c.first);
    ASSERT_TRUE(first.ok()) << c.name;
    Result<std::unique_ptr<File>> second = OpenWith(c.second);
    EXPECT_EQ(second.ok(), c.second_opens) << c.name;
    if (!second.ok()) {
      EXPECT_EQ(second.status().code(), OsError::kSharingViolation) << c.name;
      first->reset();  // closing the first handle lets the second in
      EXPECT_TRUE(OpenWith(c.second).ok()) << c.name << " (after close)";
    }
  }
}

TEST_F(ShareTest, HandlesOfTwoProcessesShareAsOnWindows) {
  for (const ShareCase& c : kShareCases) {
    ChildHolder child(path_, Holding(c.first));
    ASSERT_EQ(child.code(), 0) << c.name;
    Result<std::unique_ptr<File>> second = OpenWith(c.second);
    EXPECT_EQ(second.ok(), c.second_opens) << c.name;
    if (!second.ok()) {
      EXPECT_EQ(second.status().code(), OsError::kSharingViolation) << c.name;
      child.Release();
      EXPECT_TRUE(OpenWith(c.second).ok()) << c.name << " (after the child let go)";
    }
  }
}

TEST_F(ShareTest, AChildIsRefusedWhatThisProcessHoldsExclusively) {
  Result<std::unique_ptr<File>> mine = OpenWith(kExclusive);
  ASSERT_TRUE(mine.ok());
  ChildHolder child(path_, Holding(kReadShared));
  EXPECT_EQ(child.code(), 32);
}

TEST_F(ShareTest, ACrashedHolderReleasesEverything) {
  ChildHolder child(path_, Holding(kExclusive));
  ASSERT_EQ(child.code(), 0);
  EXPECT_EQ(OpenWith(kReadShared).status().code(), OsError::kSharingViolation);
  child.Crash();
  EXPECT_TRUE(OpenWith(kExclusive).ok());
}

TEST_F(ShareTest, NameChangesRefuseAFileOpenInAnotherProcess) {
  WriteFile("Other.dbf", "other");
  ChildHolder child(path_, Holding(kReadShared));
  ASSERT_EQ(child.code(), 0);
  EXPECT_TRUE(CurrentEnv().IsOpenElsewhere(path_));
  EXPECT_EQ(EraseFile(path_).code(), OsError::kSharingViolation);
  EXPECT_EQ(MoveFile(path_, Path("Moved.dbf")).code(), OsError::kSharingViolation);
  EXPECT_EQ(CopyFile(Path("Other.dbf"), path_).code(), OsError::kSharingViolation);
  EXPECT_EQ(WriteFileAtomically(path_, "new").code(), OsError::kSharingViolation);
  EXPECT_EQ(ReadFile("Empresa.dbf"), "records");
  child.Release();
  EXPECT_FALSE(CurrentEnv().IsOpenElsewhere(path_));
  EXPECT_TRUE(CopyFile(Path("Other.dbf"), path_).ok());
  EXPECT_TRUE(EraseFile(path_).ok());
}

TEST_F(ShareTest, RangeLocksConflictBetweenHandlesOfOneProcess) {
  auto a = *OpenWith(kWriteShared);
  auto b = *OpenWith(kWriteShared);
  struct Case {
    const char* name;
    uint64_t a_offset, a_length;
    LockKind a_kind;
    uint64_t b_offset, b_length;
    LockKind b_kind;
    bool b_locks;
  } cases[] = {
      {"same record exclusive", 1000, 1, LockKind::kExclusive, 1000, 1, LockKind::kExclusive, false},
      {"exclusive against shared", 1000, 1, LockKind::kExclusive, 1000, 1, LockKind::kShared, false},
      {"two shared", 1000, 10, LockKind::kShared, 1005, 10, LockKind::kShared, true},
      {"overlapping ranges", 1000, 10, LockKind::kExclusive, 1009, 5, LockKind::kShared, false},
      {"adjacent ranges", 1000, 10, LockKind::kExclusive, 1010, 5, LockKind::kExclusive, true},
      {"far offsets", 0x7FFFFFFEULL - 5, 1, LockKind::kExclusive, 0x7FFFFFFEULL - 5, 1,
       LockKind::kExclusive, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(a->LockRange(c.a_offset, c.a_length, c.a_kind, false).ok()) << c.name;
    Status s = b->LockRange(c.b_offset, c.b_length, c.b_kind, false);
    EXPECT_EQ(s.ok(), c.b_locks) << c.name;
    if (!s.ok()) {
      EXPECT_EQ(s.code(), OsError::kLockViolation) << c.name;
    }
    ASSERT_TRUE(a->UnlockRange(c.a_offset, c.a_length).ok());
    ASSERT_TRUE(b->UnlockRange(c.b_offset, c.b_length).ok());
    EXPECT_TRUE(b->LockRange(c.b_offset, c.b_length, LockKind::kExclusive, false).ok())
        << c.name << " (after unlock)";
    ASSERT_TRUE(b->UnlockRange(c.b_offset, c.b_length).ok());
  }
  // Range locks do not disturb sharing, and closing a handle drops its locks.
  ASSERT_TRUE(a->LockRange(0, 1, LockKind::kExclusive, false).ok());
  EXPECT_TRUE(OpenWith(kWriteShared).ok());
  a.reset();
  EXPECT_TRUE(b->LockRange(0, 1, LockKind::kExclusive, false).ok());
}

TEST_F(ShareTest, RangeLocksConflictBetweenProcessesAndAWaitEndsWhenTheHolderLetsGo) {
  ChildHolder child(path_, Locking(500, 1, LockKind::kExclusive));
  ASSERT_EQ(child.code(), 0);
  auto mine = *OpenWith(kWriteShared);
  EXPECT_EQ(mine->LockRange(500, 1, LockKind::kShared, false).code(), OsError::kLockViolation);
  EXPECT_TRUE(mine->LockRange(501, 1, LockKind::kExclusive, false).ok());
  std::thread releaser([&child] { child.Release(); });
  EXPECT_TRUE(mine->LockRange(500, 1, LockKind::kExclusive, /*wait=*/true).ok());
  releaser.join();
  ChildHolder refused(path_, Locking(500, 1, LockKind::kShared));
  EXPECT_EQ(refused.code(), 33);
}

// Adds one to the counter in `path` under an exclusive open, retrying while another holder has the
// file. Every `replace_every`-th turn (0: never) the new value goes in by replacing the whole file
// through the handle instead of writing in place. Returns false on any unexpected failure.
bool IncrementExclusively(const std::string& path, int turn, int replace_every) {
  for (;;) {
    Result<std::unique_ptr<File>> file =
        Env::Default().Open(path, {Access::kReadWrite, Share::kExclusive, Disposition::kOpenExisting});
    if (!file.ok()) {
      if (file.status().code() != OsError::kSharingViolation) return false;
      sched_yield();
      continue;
    }
    char buffer[32] = {};
    Result<size_t> got = (*file)->ReadAt(0, buffer, sizeof buffer - 1);
    if (!got.ok()) return false;
    const std::string next = std::to_string(std::atol(buffer) + 1);
    if (replace_every > 0 && turn % replace_every == 0) {
      Result<NewFile> fresh = CreateFileBeside(path);
      if (!fresh.ok() || !fresh->file->Write(next).ok()) return false;
      fresh->file.reset();
      return (*file)->ReplaceWith(fresh->path).ok();
    }
    return (*file)->Truncate(0).ok() && (*file)->WriteAt(0, next.data(), next.size()).ok();
  }
}

TEST_F(ShareTest, ExclusiveHoldersNeverOverlapWhileTheFileIsReplaced) {
  constexpr int kTurns = 300;
  WriteFile("Counter.dbf", "0");
  const std::string counter = Path("Counter.dbf");
  const pid_t pid = fork();
  if (pid == 0) {
    bool ok = true;
    for (int turn = 1; turn <= kTurns && ok; ++turn) ok = IncrementExclusively(counter, turn, 7);
    _exit(ok ? 0 : 1);
  }
  ASSERT_GT(pid, 0);
  bool ok = true;
  for (int turn = 1; turn <= kTurns && ok; ++turn) ok = IncrementExclusively(counter, turn, 5);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile("Counter.dbf"), std::to_string(2 * kTurns)) << "an increment was lost";
  EXPECT_EQ(Listing(), "Counter.dbf,Empresa.dbf") << "no replacement was left behind";
}

TEST_F(ShareTest, RangeLocksOutsideTheDataAreRefused) {
  auto mine = *OpenWith(kWriteShared);
  EXPECT_EQ(mine->LockRange(kReservedLockBase, 1, LockKind::kExclusive, false).code(),
            OsError::kInvalidParameter);
}

}  // namespace
}  // namespace xb::os
