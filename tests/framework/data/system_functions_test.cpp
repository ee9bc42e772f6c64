/*
 * Tests the file and system helpers. QZCOPYFILE must replace one target file, and fail without
 * change when the source, target folder or name is bad or the target is held open without sharing.
 * Other tests cover PATHCORTO and GETPATHSHORT, the Windows form of Linux folders, the replaceable
 * GUI facts and the file-handle grant. OtherProgramHolding forks a child that opens the file
 * exclusively and waits on a pipe until the parent destroys the object, so the hold comes from a
 * separate process.
 */
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "framework/data/startup.h"
#include "framework/data/system_functions.h"
#include "platform/os/env.h"
#include "platform/os/file.h"
#include "platform/os/paths.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/data_fixture.h"

namespace xb::framework {
namespace {

using testing::DriveTest;

// Another program that holds a file open without sharing until it is destroyed.
class OtherProgramHolding {
 public:
  // Two pipes: through ready, the child reports whether its exclusive open worked; it then blocks
  // reading release until the parent closes its end. If a pipe cannot be made, pid_ stays -1 and
  // held() is false.
  explicit OtherProgramHolding(const std::string& path) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Only the parent may hold the write end of `release`, or the child would never see it close.
      close(ready[0]);
      close(release[1]);
      os::OpenOptions options;
      options.share = os::Share::kExclusive;
      auto file = os::Env::Default().Open(path, options);
      const char ok = file.ok() ? '1' : '0';
      (void)!write(ready[1], &ok, 1);
      char unused;
      (void)!read(release[0], &unused, 1);
      // _exit ends the child without running exit handlers or flushing output buffers copied from
      // the parent by fork.
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char ok = '0';
    // Blocks until the child has tried its open, so held() is settled once the constructor
    // returns. A failed read counts as not held.
    held_ = read(ready[0], &ok, 1) == 1 && ok == '1';
    close(ready[0]);
  }
  ~OtherProgramHolding() {
    if (release_ >= 0) close(release_);  // the child's read ends and it exits
    // Waits for the child so it does not linger after the object is gone.
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  OtherProgramHolding(const OtherProgramHolding&) = delete;
  OtherProgramHolding& operator=(const OtherProgramHolding&) = delete;
  bool held() const { return held_; }

 private:
  int pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

class FileFunctionsTest : public DriveTest {
 protected:
  // Holds the file open as another program would, without sharing.
  std::unique_ptr<os::File> HoldWithoutSharing(std::string_view relative) {
    os::OpenOptions options;
    options.access = os::Access::kReadWrite;
    options.share = os::Share::kExclusive;
    // Opened from this process through the current environment, unlike the forked hold above.
    auto file = os::CurrentEnv().Open(Path(relative), options);
    EXPECT_TRUE(file.ok()) << file.status().ToString();
    // On failure the test is already marked failed, and nullptr is returned.
    return file.ok() ? std::move(file).value() : nullptr;
  }
};

TEST_F(FileFunctionsTest, CopyReplacesAWritableTarget) {
  WriteFile("TMP/venci.dbf", "new template");
  WriteFile("EMP001/Venci.dbf", "old table");
  WriteFile("EMP001/Venci.cdx", "old index");
  // The paths differ in case from the files on disk and still resolve; only the named .dbf is
  // replaced.
  EXPECT_TRUE(QZCOPYFILE("C:\\tmp\\VENCI.DBF", "C:\\Emp001\\venci.dbf"));
  EXPECT_EQ(ReadFile("EMP001/Venci.dbf"), "new template");
  EXPECT_EQ(ReadFile("EMP001/Venci.cdx"), "old index") << "only the file named is copied";
}

TEST_F(FileFunctionsTest, CopyFailuresLeaveTheTarget) {
  struct Case {
    const char* name;
    const char* source;
    const char* target;
  };
  // Every case must fail and leave EMP001/Diario.dbf as it was, and no case may create the missing
  // EMP999 folder.
  const Case cases[] = {
      {"missing source", "C:\\TMP\\none.dbf", "C:\\EMP001\\Diario.dbf"},
      {"missing target folder", "C:\\TMP\\diario.dbf", "C:\\EMP999\\Diario.dbf"},
      {"empty source", "", "C:\\EMP001\\Diario.dbf"},
      {"empty target", "C:\\TMP\\diario.dbf", ""},
      {"forbidden character", "C:\\TMP\\diario.dbf", "C:\\EMP001\\Dia|rio.dbf"},
  };
  WriteFile("TMP/diario.dbf", "template");
  WriteFile("EMP001/Diario.dbf", "journal");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(QZCOPYFILE(c.source, c.target));
    EXPECT_EQ(ReadFile("EMP001/Diario.dbf"), "journal");
    EXPECT_FALSE(Exists("EMP999"));
  }
}

TEST_F(FileFunctionsTest, CopyOntoATargetHeldWithoutSharingFails) {
  WriteFile("TMP/subcta.dbf", "template");
  WriteFile("EMP001/SubCta.dbf", "accounts");
  auto held = HoldWithoutSharing("EMP001/SubCta.dbf");
  EXPECT_FALSE(QZCOPYFILE("C:\\TMP\\subcta.dbf", "C:\\EMP001\\SubCta.dbf"));
  // The hold is released before reading back; after that, the same copy succeeds.
  held.reset();
  EXPECT_EQ(ReadFile("EMP001/SubCta.dbf"), "accounts");
  EXPECT_TRUE(QZCOPYFILE("C:\\TMP\\subcta.dbf", "C:\\EMP001\\SubCta.dbf")) << "once let go";
  EXPECT_EQ(ReadFile("EMP001/SubCta.dbf"), "template");
}

TEST_F(FileFunctionsTest, CopyOntoATargetAnotherProgramHoldsFails) {
  WriteFile("TMP/venci.dbf", "template");
  WriteFile("EMP001/Venci.dbf", "due dates");
  {
    OtherProgramHolding other(Path("EMP001/Venci.dbf"));
    ASSERT_TRUE(other.held());
    EXPECT_FALSE(QZCOPYFILE("C:\\TMP\\venci.dbf", "C:\\EMP001\\Venci.dbf"));
    EXPECT_EQ(ReadFile("EMP001/Venci.dbf"), "due dates");
  }
  EXPECT_TRUE(QZCOPYFILE("C:\\TMP\\venci.dbf", "C:\\EMP001\\Venci.dbf"));
  EXPECT_EQ(Listing("EMP001"), "Venci.dbf") << "no temporary file left";
}

TEST_F(FileFunctionsTest, ShortPathOfExistingAndMissingPaths) {
  WriteFile("Datos Largos/Empresa.dbf", "x");
  // The buffer holds 259 characters and the terminator: paths of exactly 259 and 260.
  const std::string folder(200, 'd');
  WriteFile(folder + "/" + std::string(55, 'f'), "x");
  WriteFile(folder + "/" + std::string(56, 'f'), "x");
  // 3 for C:\, plus 200, plus 1 backslash, plus 55 gives 259 characters; one_over has 56 and so
  // reaches 260.
  const std::string fits = "C:\\" + folder + "\\" + std::string(55, 'f');
  const std::string one_over = "C:\\" + folder + "\\" + std::string(56, 'f');
  ASSERT_EQ(fits.size(), 259u);
  struct Case {
    const char* name;
    const char* path;
    const char* expected;
  };
  const std::string too_long = "C:\\" + std::string(300, 'a');
  // Existing paths come back as given, keeping the caller's case. Missing, empty or overlong paths
  // give an empty string.
  const Case cases[] = {
      {"existing folder", "C:\\Datos Largos", "C:\\Datos Largos"},
      {"existing file, other case", "c:\\DATOS LARGOS\\empresa.DBF",
       "c:\\DATOS LARGOS\\empresa.DBF"},
      {"missing folder", "C:\\NoExiste", ""},
      {"missing file", "C:\\Datos Largos\\Nada.dbf", ""},
      {"empty path", "", ""},
      {"longer than the buffer", too_long.c_str(), ""},
      {"259 characters fit", fits.c_str(), fits.c_str()},
      {"260 characters do not", one_over.c_str(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PATHCORTO(c.path), c.expected);
  }
  EXPECT_EQ(GETPATHSHORT("C:\\Datos Largos  "), "C:\\Datos Largos") << "blanks trimmed";
}

TEST_F(FileFunctionsTest, WindowsFormOfLinuxFolders) {
  // Maps drive D: to the data folder under the C: root, so folders under data fall under both
  // drives.
  os::SetDriveRoot('D', Path("data"));
  struct Case {
    const char* name;
    std::string folder;
    std::string expected;
  };
  // data/EMP lies under both roots, and the longer root, D:, wins. A folder under no drive keeps
  // its path with backslashes and no drive letter.
  const Case cases[] = {
      {"root of C:", Path(""), "C:\\"},
      {"folder on C:", Path("PROG"), "C:\\PROG"},
      {"longest drive root wins", Path("data/EMP"), "D:\\EMP"},
      {"root of D:", Path("data"), "D:\\"},
      {"under no drive", "/usr/lib", "\\usr\\lib"},
      {"Linux root", "/", "\\"},
      {"accented name", Path("Compañía"), "C:\\" + std::string("Compañía"_w)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WindowsFolderOf(c.folder), c.expected);
  }
}

TEST(SystemFacts, DefaultsAreTheWindowSystemsAndCanBeReplaced) {
  EXPECT_EQ(GETDEFAULTFONTNAME(), "MS Sans Serif");
  EXPECT_EQ(GETDEFAULTFONTHEIGHT(), -11);
  EXPECT_EQ(NSYSSIZE(4), 19);
  EXPECT_EQ(NSYSSIZE(7), 3);
  EXPECT_EQ(NSYSSIZE(8), 3);
  EXPECT_EQ(NSYSSIZE(999), 0);

  // SetGuiFacts replaces the font name, height and size function. In the second call the nullptr
  // leaves the installed function in place.
  SetGuiFacts({"Tahoma", -13, [](int index) { return index * 10; }});
  EXPECT_EQ(CFONTNAME(), "Tahoma");
  EXPECT_EQ(NFONTHSIZE(), -13);
  EXPECT_EQ(NSYSSIZE(4), 40);
  SetGuiFacts({"MS Sans Serif", -11, nullptr});
  EXPECT_EQ(NSYSSIZE(4), 40) << "an empty member keeps what is there";
}

TEST(FileHandles, GrantedIsTheOpenFileLimitCappedAtTheRequest) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const int granted = GrantFileHandles(2000);
  rlimit after{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &after), 0);
  // The grant is 2000 unless the hard limit is finite and lower, in which case it equals that
  // limit. Either way, the soft limit afterwards is at least the grant.
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= 2000) {
    EXPECT_EQ(granted, 2000);
  } else {
    EXPECT_EQ(granted, static_cast<int>(limit.rlim_max));
  }
  EXPECT_TRUE(after.rlim_cur == RLIM_INFINITY || after.rlim_cur >= static_cast<rlim_t>(granted));
  // Requests below the limit are granted exactly as asked, zero included.
  EXPECT_EQ(GrantFileHandles(16), 16) << "a smaller request is granted as asked";
  EXPECT_EQ(GrantFileHandles(0), 0);
}

}  // namespace
}  // namespace xb::framework
