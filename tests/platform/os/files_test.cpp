/*
 * Tests the file layer inside a temporary folder: opening under access, share and disposition
 * rules; handle reads, writes and truncation; copy, move and erase; folders; bounded reads;
 * per-user state and private temporary folders; and spawning processes. Failures are checked by
 * the OsError code and by the path carried in the returned status. A fault-injecting environment
 * wraps the default one to force errors on matching paths, and a forked child lowers its handle
 * limit to reach the too-many-open-files error. Copies are checked to land whole or leave the
 * target as it was, with no temporary file left behind.
 */
#include "platform/os/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/os/fault_env.h"
#include "tests/platform/os/os_fixture.h"

namespace xb::os {
namespace {

using testing::ScopedEnvironmentVariable;
using testing::TempFolderTest;

class FilesTest : public TempFolderTest {
 protected:
  // Opens a path relative to the temporary folder. On failure it records a non-fatal test error
  // and returns null.
  std::unique_ptr<File> MustOpen(std::string_view relative, Access access, Share share) {
    Result<std::unique_ptr<File>> file = Open(relative, access, share);
    EXPECT_TRUE(file.ok()) << relative << ": " << file.status().ToString();
    return file.ok() ? std::move(*file) : nullptr;
  }
  // Mode 0444 grants read to everyone and write to no one, so opening the file for writing is
  // refused.
  void MakeReadOnly(std::string_view relative) { chmod(Path(relative).c_str(), 0444); }
};

TEST_F(FilesTest, OpenFailuresCarryTheWindowsCode) {
  WriteFile("emp/Empresa.dbf", "data");
  WriteFile("emp/ReadOnly.dbf", "data");
  MakeReadOnly("emp/ReadOnly.dbf");
  struct Case {
    const char* name;
    const char* file;
    Access access;
    Disposition disposition;
    OsError code;
  } cases[] = {
      {"missing file", "emp/Nada.dbf", Access::kRead, Disposition::kOpenExisting, OsError::kFileNotFound},
      {"missing folder", "nada/Empresa.dbf", Access::kRead, Disposition::kOpenExisting, OsError::kPathNotFound},
      {"create in a missing folder", "nada/x.dbf", Access::kReadWrite, Disposition::kCreateAlways, OsError::kPathNotFound},
      {"a folder", "emp", Access::kRead, Disposition::kOpenExisting, OsError::kAccessDenied},
      {"read-only file for writing", "emp/ReadOnly.dbf", Access::kReadWrite, Disposition::kOpenExisting, OsError::kAccessDenied},
      {"create new over an existing file", "emp/Empresa.dbf", Access::kReadWrite, Disposition::kCreateNew, OsError::kFileExists},
  };
  for (const auto& c : cases) {
    Result<std::unique_ptr<File>> file = Open(c.file, c.access, Share::kDenyNone, c.disposition);
    ASSERT_FALSE(file.ok()) << c.name;
    EXPECT_EQ(file.status().code(), c.code) << c.name << ": " << file.status().ToString();
    // The status carries the full path that was asked for, not the relative name.
    EXPECT_EQ(file.status().path(), Path(c.file)) << c.name;
  }
  // The read-only file still opens for reading.
  EXPECT_TRUE(Open("emp/ReadOnly.dbf", Access::kRead, Share::kDenyNone).ok());
}

TEST_F(FilesTest, RunningOutOfHandlesIsTooManyOpenFiles) {
  WriteFile("a.dbf", "");
  const std::string path = Path("a.dbf");
  // The child process takes the lowered limit and the open handles, so the test process keeps its
  // own.
  const pid_t pid = fork();
  if (pid == 0) {
    // The limit of 32 is below the 64 opens, so an open fails before the loop can finish.
    const rlimit limit{32, 32};
    setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<std::unique_ptr<File>> files;
    for (int i = 0; i < 64; ++i) {
      Result<std::unique_ptr<File>> file =
          Env::Default().Open(path, {Access::kRead, Share::kDenyNone, Disposition::kOpenExisting});
      // The child exits with the failing open's OS code. The parent expects 4, the
      // too-many-open-files code the test names, while an exit of 0 would mean no open failed.
      if (!file.ok()) _exit(file.status().os_code());
      files.push_back(std::move(*file));
    }
    _exit(0);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4);
}

TEST_F(FilesTest, ForcedOpenErrorsReachTheCaller) {
  WriteFile("emp/Empresa.dbf", "data");
  const OsError codes[] = {OsError::kFileNotFound, OsError::kPathNotFound, OsError::kTooManyOpenFiles,
                           OsError::kAccessDenied, OsError::kSharingViolation};
  for (OsError code : codes) {
    FaultInjectionEnv faults(Env::Default());
    ScopedEnv use(faults);
    // The uppercase pattern matches the mixed-case path opened below, so the match ignores case,
    // and the leading "*" stands for the temporary folder in front.
    faults.ForceOpenError("*/EMP/EMPRESA.DBF", code);
    Result<std::unique_ptr<File>> file = Open("emp/Empresa.dbf", Access::kRead, Share::kDenyNone);
    ASSERT_FALSE(file.ok()) << static_cast<int>(code);
    EXPECT_EQ(file.status().code(), code);
    WriteFile("emp/Other.dbf", "");
    EXPECT_TRUE(Open("emp/Other.dbf", Access::kRead, Share::kDenyNone).ok()) << "only matching paths fail";
  }
}

TEST_F(FilesTest, DispositionsCreateOpenAndEmpty) {
  WriteFile("a.dbf", "old contents");
  {
    // Create-always over an existing file leaves it empty.
    auto file = CurrentEnv().Open(Path("a.dbf"), {Access::kReadWrite, Share::kExclusive, Disposition::kCreateAlways});
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(*(*file)->Size(), 0u);
  }
  {
    // b.dbf does not exist yet, so open-always creates it.
    auto file = CurrentEnv().Open(Path("b.dbf"), {Access::kReadWrite, Share::kDenyNone, Disposition::kOpenAlways});
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE((*file)->Write("new").ok());
  }
  {
    auto file = CurrentEnv().Open(Path("b.dbf"), {Access::kReadWrite, Share::kDenyNone, Disposition::kOpenAlways});
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(*(*file)->Size(), 3u) << "open-always keeps an existing file";
  }
  // A create-always that fails its share check leaves the file as it was.
  WriteFile("c.dbf", "keep");
  auto holder = MustOpen("c.dbf", Access::kRead, Share::kDenyNone);
  // The exclusive share conflicts with `holder`, so the open fails before create-always could
  // empty the file.
  auto second = CurrentEnv().Open(Path("c.dbf"), {Access::kReadWrite, Share::kExclusive, Disposition::kCreateAlways});
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.status().code(), OsError::kSharingViolation);
  EXPECT_EQ(ReadFile("c.dbf"), "keep");
}

TEST_F(FilesTest, HandlesReadWriteTruncateAndRefuseWhatTheirAccessLacks) {
  WriteFile("t.dbf", "0123456789");
  auto rw = MustOpen("t.dbf", Access::kReadWrite, Share::kDenyNone);
  char buffer[16] = {};
  // A 16-byte read at offset 8 of a 10-byte file gets only the 2 bytes left.
  Result<size_t> got = rw->ReadAt(8, buffer, sizeof buffer);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(std::string(buffer, *got), "89") << "a read past the end is short";
  EXPECT_EQ(*rw->ReadAt(100, buffer, 4), 0u);
  // Writing at offset 12 of a 10-byte file fills offsets 10 and 11 with zero bytes.
  ASSERT_TRUE(rw->WriteAt(12, "AB", 2).ok());
  EXPECT_EQ(ReadFile("t.dbf"), std::string("0123456789\0\0AB", 14));
  // Write starts at the sought position and moves it by the bytes written: 2 + 2 = 4.
  rw->Seek(2);
  ASSERT_TRUE(rw->Write("xy").ok());
  EXPECT_EQ(rw->Tell(), 4u);
  // Truncating to 5 keeps "01xy" and the original '4'.
  ASSERT_TRUE(rw->Truncate(5).ok());
  ASSERT_TRUE(rw->Sync().ok());
  EXPECT_EQ(ReadFile("t.dbf"), "01xy4");

  auto reader = MustOpen("t.dbf", Access::kRead, Share::kDenyNone);
  // A read-only handle refuses writes and truncation even though the file itself is writable.
  EXPECT_EQ(reader->WriteAt(0, "z", 1).code(), OsError::kAccessDenied);
  EXPECT_EQ(reader->Truncate(0).code(), OsError::kAccessDenied);
  auto writer = MustOpen("t.dbf", Access::kWrite, Share::kDenyNone);
  EXPECT_EQ(writer->ReadAt(0, buffer, 1).status().code(), OsError::kAccessDenied);
  ASSERT_TRUE(writer->Close().ok());
  // After Close the handle object remains, but its operations report an invalid handle.
  EXPECT_EQ(writer->WriteAt(0, "z", 1).code(), OsError::kInvalidHandle);
}

TEST_F(FilesTest, CopyReplacesTheTargetAndKeepsTheSourceTime) {
  WriteFile("src/Empresa.dbf", "new contents");
  WriteFile("dst/Empresa.dbf", "old");
  WriteFile("dst/Empresa.cdx", "index");
  // The time is in microseconds since the Unix epoch, and the copy must take it from the source.
  ASSERT_TRUE(CurrentEnv().SetModified(Path("src/Empresa.dbf"), 1300000000LL * 1000000).ok());
  ASSERT_TRUE(CopyFile(Path("src/Empresa.dbf"), Path("dst/Empresa.dbf")).ok());
  EXPECT_EQ(ReadFile("dst/Empresa.dbf"), "new contents");
  EXPECT_EQ(ReadFile("dst/Empresa.cdx"), "index") << "only the file named is copied";
  EXPECT_EQ(Listing("dst"), "Empresa.cdx,Empresa.dbf") << "no temporary file is left";
  EXPECT_EQ(CurrentEnv().Stat(Path("dst/Empresa.dbf"))->modified_unix_micros, 1300000000LL * 1000000);
  const WallTime date = LocalWallTime(1300000000LL * 1000000);  // 2011-03-13 07:06:40 UTC
  // year * 100 + month packs the local year and month into one number for a single comparison.
  EXPECT_EQ(date.year * 100 + date.month, 201103);
  ASSERT_TRUE(CopyFile(Path("src/Empresa.dbf"), Path("dst/New.dbf")).ok());
  EXPECT_EQ(ReadFile("dst/New.dbf"), "new contents");
}

// However large or small, a copy holds the source's bytes exactly (the kernel copies between the
// system's own files; the chunked copy takes over wherever it cannot).
TEST_F(FilesTest, CopyHoldsTheSourceByteForByte) {
  std::string large;
  // The size is 1 MiB plus 17 bytes, and the bytes vary with their position, so a misplaced or
  // dropped block of bytes would show in the comparison.
  for (std::size_t i = 0; i < (std::size_t{1} << 20) + 17; ++i) large.push_back(static_cast<char>(i * 131 % 251));
  for (const std::string& contents : {std::string(), std::string("x"), large}) {
    SCOPED_TRACE(contents.size());
    WriteFile("src/a.dbf", contents);
    // The 3 MiB target is larger than any source, so a copy that did not replace it whole would
    // leave trailing 'o's.
    WriteFile("dst/a.dbf", std::string(3 << 20, 'o'));
    ASSERT_TRUE(CopyFile(Path("src/a.dbf"), Path("dst/a.dbf")).ok());
    // EXPECT_TRUE with == keeps a megabyte-long mismatch out of the failure message.
    EXPECT_TRUE(ReadFile("dst/a.dbf") == contents);
  }
}

TEST_F(FilesTest, CopyFailuresLeaveTheTargetAsItWas) {
  WriteFile("src/a.dbf", "new");
  WriteFile("dst/a.dbf", "old");
  WriteFile("dst/ro.dbf", "old");
  MakeReadOnly("dst/ro.dbf");
  // This held handle keeps dst/a.dbf busy, so the first case fails with a sharing violation.
  auto held_elsewhere = MustOpen("dst/a.dbf", Access::kRead, Share::kDenyNone);
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    OsError code;
  } cases[] = {
      {"target open by another handle", "src/a.dbf", "dst/a.dbf", OsError::kSharingViolation},
      {"missing source", "src/none.dbf", "dst/b.dbf", OsError::kFileNotFound},
      {"missing source folder", "none/a.dbf", "dst/b.dbf", OsError::kPathNotFound},
      {"missing target folder", "src/a.dbf", "none/a.dbf", OsError::kPathNotFound},
      {"read-only target", "src/a.dbf", "dst/ro.dbf", OsError::kAccessDenied},
      {"onto a folder", "src/a.dbf", "dst", OsError::kAccessDenied},
      {"onto itself", "src/a.dbf", "src/a.dbf", OsError::kSharingViolation},
  };
  for (const auto& c : cases) {
    Status s = CopyFile(Path(c.from), Path(c.to));
    EXPECT_EQ(s.code(), c.code) << c.name << ": " << s.ToString();
  }
  // After every failed case, no file in either folder has changed and none has been added.
  EXPECT_EQ(ReadFile("dst/a.dbf"), "old");
  EXPECT_EQ(ReadFile("src/a.dbf"), "new");
  EXPECT_EQ(Listing("dst"), "a.dbf,ro.dbf");
  EXPECT_EQ(Listing("src"), "a.dbf");
}

// An edit of the copy is in it when it takes the target's name; a failed edit leaves the target
// as it was and no temporary file.
TEST_F(FilesTest, ACopysEditIsMadeBeforeItTakesTheTargetsName) {
  WriteFile("src/a.dbf", "new contents");
  WriteFile("dst/a.dbf", "old");
  // The edit runs on the copy before it takes the target's name, so the target shows the edited
  // first byte.
  ASSERT_TRUE(CopyFile(Path("src/a.dbf"), Path("dst/a.dbf"), [](File& copy) {
                return copy.WriteAt(0, "N", 1);
              }).ok());
  EXPECT_EQ(ReadFile("dst/a.dbf"), "New contents");
  EXPECT_EQ(ReadFile("src/a.dbf"), "new contents");

  WriteFile("dst/a.dbf", "old");
  // The edit's error becomes the copy's status, and the copy never replaces the target.
  const Status s = CopyFile(Path("src/a.dbf"), Path("dst/a.dbf"), [](File& copy) {
    return Status::Error(OsError::kWriteFault, copy.path(), "refused");
  });
  EXPECT_EQ(s.code(), OsError::kWriteFault);
  EXPECT_EQ(ReadFile("dst/a.dbf"), "old");
  EXPECT_EQ(Listing("dst"), "a.dbf") << "no temporary file is left";
}

TEST_F(FilesTest, CopyReadsASourceOpenSharedButNotOneHeldExclusively) {
  WriteFile("a.dbf", "contents");
  {
    // A holder that denies no sharing still lets the copy read the source.
    auto shared = MustOpen("a.dbf", Access::kReadWrite, Share::kDenyNone);
    EXPECT_TRUE(CopyFile(Path("a.dbf"), Path("b.dbf")).ok());
  }
  auto exclusive = MustOpen("a.dbf", Access::kReadWrite, Share::kExclusive);
  // The exclusive holder blocks the read, and no partial c.dbf is made.
  EXPECT_EQ(CopyFile(Path("a.dbf"), Path("c.dbf")).code(), OsError::kSharingViolation);
  EXPECT_FALSE(Exists("c.dbf"));
}

TEST_F(FilesTest, MoveNeverReplacesAndEraseRefusesOpenFiles) {
  WriteFile("a.dbf", "a");
  WriteFile("b.dbf", "b");
  WriteFile("ro.dbf", "r");
  MakeReadOnly("ro.dbf");
  // Moving onto an existing file is refused with already-exists instead of replacing it.
  EXPECT_EQ(MoveFile(Path("a.dbf"), Path("b.dbf")).code(), OsError::kAlreadyExists);
  EXPECT_EQ(MoveFile(Path("none.dbf"), Path("c.dbf")).code(), OsError::kFileNotFound);
  {
    auto open = MustOpen("a.dbf", Access::kRead, Share::kDenyNone);
    EXPECT_EQ(MoveFile(Path("a.dbf"), Path("c.dbf")).code(), OsError::kSharingViolation);
    EXPECT_EQ(EraseFile(Path("a.dbf")).code(), OsError::kSharingViolation);
    // A rename onto a.dbf fails with a sharing violation while a.dbf is held open.
    EXPECT_EQ(CurrentEnv().Rename(Path("b.dbf"), Path("a.dbf"), true).code(),
              OsError::kSharingViolation) << "renaming over an open file";
  }
  ASSERT_TRUE(MoveFile(Path("a.dbf"), Path("sub.dbf")).ok());
  EXPECT_EQ(ReadFile("sub.dbf"), "a");
  EXPECT_EQ(EraseFile(Path("ro.dbf")).code(), OsError::kAccessDenied);
  EXPECT_EQ(EraseFile(Path("none.dbf")).code(), OsError::kFileNotFound);
  EXPECT_EQ(EraseFile(Path("none/x.dbf")).code(), OsError::kPathNotFound);
  ASSERT_TRUE(EraseFile(Path("sub.dbf")).ok());
  EXPECT_FALSE(Exists("sub.dbf"));
}

// A link that points nowhere (an editor's lock file) is one entry of its own kind: the listing,
// and the lookup of the other names without regard to case, go on.
TEST_F(FilesTest, ADanglingLinkFailsNoListing) {
  ASSERT_TRUE(CreateFolders(Path("d")).ok());
  WriteFile("d/HBABELC.dbf", "x");
  // The link points to a file that does not exist.
  ASSERT_EQ(symlink(Path("d/nowhere").c_str(), Path("d/.~lock.HBABELC.dbf#").c_str()), 0);
  Result<std::vector<FolderEntry>> entries = CurrentEnv().ListFolder(Path("d"));
  ASSERT_TRUE(entries.ok()) << entries.status().ToString();
  // Both the file and the dangling link are listed, and the order the test expects puts the link
  // first.
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].kind, FileKind::kOther);
  EXPECT_EQ((*entries)[1].kind, FileKind::kFile);
  // A lookup under another case still finds the real file beside the link.
  Result<std::string> found = ResolvePath(Path("d") + "/hbabelc.DBF");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value(), Path("d/HBABELC.dbf"));
}

TEST_F(FilesTest, FoldersAreMadeListedAndRemoved) {
  Env& env = CurrentEnv();
  ASSERT_TRUE(CreateFolders(Path("a/b/c")).ok());
  // CreateFolders accepts a path that already exists, while the single-level CreateFolder below
  // reports both an existing folder and a missing parent.
  ASSERT_TRUE(CreateFolders(Path("a/b/c")).ok()) << "an existing folder is no error";
  EXPECT_EQ(env.CreateFolder(Path("a")).code(), OsError::kAlreadyExists);
  EXPECT_EQ(env.CreateFolder(Path("x/y")).code(), OsError::kPathNotFound);
  WriteFile("a/file.txt", "");
  Result<std::vector<FolderEntry>> entries = env.ListFolder(Path("a"));
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].name, "b");
  EXPECT_EQ((*entries)[0].kind, FileKind::kFolder);
  EXPECT_EQ((*entries)[1].kind, FileKind::kFile);
  EXPECT_EQ(env.ListFolder(Path("none")).status().code(), OsError::kPathNotFound);
  // A folder that still holds entries is not removed.
  EXPECT_EQ(env.RemoveFolder(Path("a")).code(), OsError::kDirNotEmpty);
  EXPECT_TRUE(env.RemoveFolder(Path("a/b/c")).ok());
  EXPECT_TRUE(env.FolderExists(Path("a/b")));
  EXPECT_FALSE(env.FileExists(Path("a/b")));
  EXPECT_TRUE(env.FileExists(Path("a/file.txt")));
}

TEST_F(FilesTest, CurrentAndExecutableFolders) {
  Env& env = CurrentEnv();
  // Path("") is the temporary folder itself.
  ASSERT_TRUE(env.SetCurrentFolder(Path("")).ok());
  EXPECT_EQ(*env.CurrentFolder(), root_);
  EXPECT_EQ(env.SetCurrentFolder(Path("none")).code(), OsError::kPathNotFound);
  Result<std::string> exe = env.ExecutableFolder();
  ASSERT_TRUE(exe.ok());
  // The test program's file, os_test, is looked for in the folder reported for the executable.
  EXPECT_TRUE(env.FileExists(*exe + "/os_test")) << *exe;
}

TEST_F(FilesTest, BoundedReadsStopAtTheirBound) {
  WriteFile("short", std::string(10, 'a'));
  WriteFile("exact", std::string(16, 'b'));
  WriteFile("over", std::string(17, 'c'));
  struct Case {
    const char* name;
    std::string path;
    OsError code;
    size_t size;  // of what is read, when read
  };
  // The bound is 16. Sizes 10 and 16 are read, and 17 is too large.
  const Case cases[] = {
      {"shorter than the bound", Path("short"), OsError::kNone, 10},
      {"exactly the bound", Path("exact"), OsError::kNone, 16},
      {"one byte past it", Path("over"), OsError::kFileTooLarge, 0},
      {"a device that never ends", "/dev/zero", OsError::kFileTooLarge, 0},
      {"a missing file", Path("none"), OsError::kFileNotFound, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<std::string> read = ReadWholeFile(c.path, 16);
    EXPECT_EQ(read.status().code(), c.code);
    if (read.ok()) {
      EXPECT_EQ(read->size(), c.size);
    }
  }
  // ReadFileHead reads at most the given count, and a shorter file comes back whole.
  EXPECT_EQ(*ReadFileHead("/dev/zero", 100), std::string(100, '\0'));
  EXPECT_EQ(*ReadFileHead(Path("short"), 4), "aaaa");
  EXPECT_EQ(*ReadFileHead(Path("short"), 100), std::string(10, 'a'));
}

TEST(UserFoldersTest, StateFolderFollowsXdgThenHome) {
  struct Case {
    const char* name;
    const char* xdg;
    const char* home;
    std::string folder;
  };
  // An absolute XDG_STATE_HOME is used with the given name appended. A relative one is ignored in
  // favour of HOME/.local/state, and with no usable base the result is empty.
  const Case cases[] = {
      {"XDG_STATE_HOME", "/var/estado", "/home/ana", "/var/estado/ledgora"},
      {"a relative XDG_STATE_HOME counts for nothing", "estado", "/home/ana",
       "/home/ana/.local/state/ledgora"},
      {"HOME alone", nullptr, "/home/ana", "/home/ana/.local/state/ledgora"},
      {"neither", nullptr, "home", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnvironmentVariable xdg("XDG_STATE_HOME", c.xdg);
    ScopedEnvironmentVariable home("HOME", c.home);
    EXPECT_EQ(UserStateFolder("ledgora"), c.folder);
  }
}

TEST_F(FilesTest, PrivateTempFoldersAreNewAndClosedToOthers) {
  // std::optional lets the variable be set twice, because emplace destroys the first guard before
  // it builds the second.
  std::optional<ScopedEnvironmentVariable> tmp;
  tmp.emplace("TMPDIR", root_.c_str());
  const Result<std::string> first = MakePrivateTempFolder("ledgora-");
  const Result<std::string> second = MakePrivateTempFolder("ledgora-");
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  ASSERT_TRUE(second.ok());
  // Two calls give distinct folders, each made under TMPDIR with the given prefix.
  EXPECT_NE(*first, *second);
  EXPECT_EQ(first->rfind(root_ + "/ledgora-", 0), 0u) << *first;
  struct stat info {};
  ASSERT_EQ(stat(first->c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // Mode 0700 gives the owner all access and everyone else none.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  tmp.emplace("TMPDIR", Path("none").c_str());
  // A TMPDIR naming a missing folder fails with path-not-found.
  EXPECT_EQ(MakePrivateTempFolder("ledgora-").status().code(), OsError::kPathNotFound);
}

TEST(EnvTest, KnowsTheUserTheHostAndRunsPrograms) {
  Env& env = Env::Default();
  EXPECT_FALSE(env.UserName().empty());
  EXPECT_FALSE(env.HostName().empty());
  EXPECT_EQ(env.ProcessId(), static_cast<int>(getpid()));
  Result<std::unique_ptr<Process>> child = env.Spawn({"sh", "-c", "exit 3"});
  ASSERT_TRUE(child.ok()) << child.status().ToString();
  // Wait returns the child's exit code, 3 here.
  EXPECT_EQ(*(*child)->Wait(), 3);
  Result<std::unique_ptr<Process>> sleeper = env.Spawn({"sleep", "30"});
  ASSERT_TRUE(sleeper.ok());
  ASSERT_TRUE((*sleeper)->Kill().ok());
  // A child killed by a signal is reported as 128 plus the signal number, and 9 is SIGKILL.
  EXPECT_EQ(*(*sleeper)->Wait(), 128 + 9);
  // A missing program fails at Spawn itself with file-not-found.
  EXPECT_EQ(env.Spawn({"/bin/no-such-program"}).status().code(), OsError::kFileNotFound);
}

}  // namespace
}  // namespace xb::os
