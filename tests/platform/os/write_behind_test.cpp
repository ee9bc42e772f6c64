// Write-behind: replacements and flushes queued to a few threads while the program goes on. The
// program meets every replaced name as replaced, a failure of the queued part comes from the next
// barrier and leaves the old file, and the process's exit waits for what it queued.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "platform/os/fault_env.h"
#include "platform/os/file.h"
#include "platform/os/files.h"
#include "platform/os/write_behind.h"
#include "tests/platform/os/os_fixture.h"

namespace xb::os {
namespace {

using testing::TempFolderTest;

// Each test turns write-behind on with workers slowed down, so that its items are still queued
// when the test looks, and off again (after a barrier) when it ends.
class WriteBehindTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    EnableWriteBehind(2);
    SetWriteBehindDelayForTesting(kDelayMicros);
  }
  void TearDown() override {
    (void)DisableWriteBehind();
    TempFolderTest::TearDown();
  }

  static constexpr int kDelayMicros = 100000;
};

// [B3]: a replaced file's name leads to the new file for every later call of the program, by its
// exact name, by a name in another case and in a wildcard listing, although the rename is queued.
TEST_F(WriteBehindTest, TheProgramMeetsAQueuedReplacementAsDone) {
  WriteFile("emp/Venci.dbf", "old");
  WriteFile("emp/Babel.dbf", "old babel");
  WriteFile("src.dbf", "copied");
  ASSERT_TRUE(WriteFileAtomically(Path("emp/Venci.dbf"), "new").ok());
  ASSERT_TRUE(CopyFile(Path("src.dbf"), Path("emp/Babel.dbf")).ok());
  EXPECT_GT(WriteBehindQueued(), 0u) << "nothing was queued";
  Result<std::string> read = ReadWholeFile(Path("emp/Venci.dbf"));
  ASSERT_TRUE(read.ok()) << read.status().ToString();
  EXPECT_EQ(*read, "new");
  Result<std::string> resolved = ResolvePath(Path("EMP/BABEL.DBF"));
  ASSERT_TRUE(resolved.ok()) << resolved.status().ToString();
  read = ReadWholeFile(*resolved);
  ASSERT_TRUE(read.ok()) << read.status().ToString();
  EXPECT_EQ(*read, "copied");
  Result<std::vector<FoundFile>> found = FindFiles(Path("emp/*.*"));
  ASSERT_TRUE(found.ok()) << found.status().ToString();
  EXPECT_EQ(found->size(), 2u) << "a temporary file was listed";
  EXPECT_TRUE(WriteBehindBarrier().ok());
  EXPECT_EQ(WriteBehindQueued(), 0u);
  EXPECT_EQ(Listing("emp"), "Babel.dbf,Venci.dbf");
}

// [B3]: a file new in its folder, its rename into place still queued, is found by a name in
// another case and listed by a wildcard (the folder holds only its temporary name yet); and a
// folder whose only new file never comes, its flush having failed, is empty to the program.
TEST_F(WriteBehindTest, AFileNewInItsFolderIsThereForTheProgramBeforeItsRename) {
  WriteFile("src.dbf", "copied");
  WriteFile("emp/Old.dbf", "old");
  WriteFile("inf/Old.dbf", "old");
  // One after the other: a lookup that waits for one rename would let the other be made meanwhile.
  ASSERT_TRUE(CopyFile(Path("src.dbf"), Path("emp/New.dbf")).ok());
  EXPECT_GT(WriteBehindQueued(), 0u) << "nothing was queued";
  Result<std::string> resolved = ResolvePath(Path("EMP/NEW.DBF"));
  ASSERT_TRUE(resolved.ok()) << resolved.status().ToString();
  EXPECT_EQ(*resolved, Path("emp/New.dbf"));
  ASSERT_TRUE(WriteBehindBarrier().ok());
  ASSERT_TRUE(CopyFile(Path("src.dbf"), Path("inf/New.dbf")).ok());
  EXPECT_GT(WriteBehindQueued(), 0u) << "nothing was queued";
  Result<std::vector<FoundFile>> found = FindFiles(Path("inf/*.dbf"));
  ASSERT_TRUE(found.ok()) << found.status().ToString();
  std::string names;
  for (const FoundFile& f : *found) names += (names.empty() ? "" : ",") + f.name;
  EXPECT_EQ(names, "New.dbf,Old.dbf");

  FaultInjectionEnv faults(Env::Default());
  ScopedEnv use(faults);
  faults.FailNth(FaultOp::kSync, 1, OsError::kDiskFull);
  ASSERT_TRUE(CurrentEnv().CreateFolder(Path("new")).ok());
  EXPECT_TRUE(WriteFileAtomically(Path("new/Empresa.dbf"), "never there").ok());
  const Status removed = CurrentEnv().RemoveFolder(Path("new"));
  EXPECT_TRUE(removed.ok()) << removed.ToString();
  EXPECT_EQ(WriteBehindBarrier().code(), OsError::kDiskFull);
}

// A handle's own replacement turns the handle to the new file at once; another open of the name
// meets the new file too.
TEST_F(WriteBehindTest, AHoldersQueuedReplaceIsSeenThroughTheHandleAndTheName) {
  WriteFile("t.dbf", "old contents");
  Result<std::unique_ptr<File>> held =
      CurrentEnv().Open(Path("t.dbf"), {Access::kReadWrite, Share::kExclusive,
                                        Disposition::kOpenExisting});
  ASSERT_TRUE(held.ok()) << held.status().ToString();
  Result<NewFile> fresh = CreateFileBeside(Path("t.dbf"));
  ASSERT_TRUE(fresh.ok()) << fresh.status().ToString();
  ASSERT_TRUE(fresh->file->Write("new").ok());
  ASSERT_TRUE(fresh->file->Close().ok());
  ASSERT_TRUE((*held)->ReplaceWith(fresh->path).ok());
  EXPECT_GT(WriteBehindQueued(), 0u) << "nothing was queued";
  std::string through_handle(3, '\0');
  Result<size_t> got = (*held)->ReadAt(0, through_handle.data(), through_handle.size());
  ASSERT_TRUE(got.ok()) << got.status().ToString();
  EXPECT_EQ(through_handle, "new");
  ASSERT_TRUE((*held)->Close().ok());
  Result<std::string> read = ReadWholeFile(Path("t.dbf"));
  ASSERT_TRUE(read.ok()) << read.status().ToString();
  EXPECT_EQ(*read, "new");
  EXPECT_TRUE(WriteBehindBarrier().ok());
  EXPECT_EQ(Listing(""), "t.dbf");
}

// [B2]: items that name a common file run in the order they were queued, although the first
// takes longer and another worker is free; OrderFlushes ties the queues of two files so.
TEST_F(WriteBehindTest, ItemsOnACommonFileRunInTheirQueueOrder) {
  struct Case {
    const char* name;
    std::string first_file, then_file;
    bool tied;
  };
  const Case cases[] = {
      {"the same file", Path("t.dbf"), Path("t.dbf"), false},
      {"a memo file flushed before its table", Path("t.fpt"), Path("t.dbf"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex mu;
    std::string done;
    auto note = [&](char what) {
      std::lock_guard<std::mutex> lock(mu);
      done += what;
    };
    ASSERT_TRUE(RunOrQueue({{c.first_file}, {}, [&] {
                              usleep(3 * kDelayMicros);
                              note('1');
                              return Status::Ok();
                            }}).ok());
    if (c.tied) OrderFlushes(c.first_file, c.then_file);
    ASSERT_TRUE(RunOrQueue({{c.then_file}, {}, [&] {
                              note('2');
                              return Status::Ok();
                            }}).ok());
    EXPECT_TRUE(WriteBehindBarrier().ok());
    EXPECT_EQ(done, "12");
  }
}

// [B4], [B5]: the queued flush of a new file fails; the call that queued it had returned Ok, the
// barrier reports the failure once, the target keeps its old file, no temporary file is left,
// and a later replacement of the same file queued behind the failed one is not made either.
TEST_F(WriteBehindTest, AFailedQueuedFlushComesFromTheBarrierAndLeavesTheOldFile) {
  WriteFile("emp/Empresa.dbf", "old");
  FaultInjectionEnv faults(Env::Default());
  ScopedEnv use(faults);
  faults.FailNth(FaultOp::kSync, 1, OsError::kDiskFull);
  EXPECT_TRUE(WriteFileAtomically(Path("emp/Empresa.dbf"), "first").ok());
  EXPECT_TRUE(WriteFileAtomically(Path("emp/Empresa.dbf"), "second").ok());
  const Status barrier = WriteBehindBarrier();
  EXPECT_TRUE(faults.Fired());
  EXPECT_EQ(barrier.code(), OsError::kDiskFull) << barrier.ToString();
  EXPECT_EQ(ReadFile("emp/Empresa.dbf"), "old");
  EXPECT_EQ(Listing("emp"), "Empresa.dbf");
  // The failure is reported once; what is queued after the barrier runs again.
  EXPECT_TRUE(WriteBehindBarrier().ok());
  EXPECT_TRUE(WriteFileAtomically(Path("emp/Empresa.dbf"), "third").ok());
  EXPECT_TRUE(WriteBehindBarrier().ok());
  EXPECT_EQ(ReadFile("emp/Empresa.dbf"), "third");
}

// [B8]: a process that ends with replacements queued makes them before it is gone. The child
// turns write-behind on itself (the threads of a process are not forked with it).
class WriteBehindExitTest : public TempFolderTest {};

TEST_F(WriteBehindExitTest, TheProcessExitWaitsForTheQueuedWork) {
  WriteFile("Empresa.dbf", "old");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    EnableWriteBehind(2);
    SetWriteBehindDelayForTesting(100000);
    const bool queued = WriteFileAtomically(Path("Empresa.dbf"), "new").ok() &&
                        WriteBehindQueued() > 0;
    std::exit(queued ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child queued nothing";
  EXPECT_EQ(ReadFile("Empresa.dbf"), "new");
  EXPECT_EQ(Listing(""), "Empresa.dbf");
}

}  // namespace
}  // namespace xb::os
