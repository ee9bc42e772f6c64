// The self-check's probes: the fixed answers of the 32-bit platform, the processor flags, drives,
// diskettes, the Windows version families, and secret environment values masked.
#include "framework/data/system_probes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/os/paths.h"
#include "tests/framework/data/data_fixture.h"

namespace xb::framework::testing {

// A machine described by the test.
class FakeProbes final : public SystemProbeSource {
 public:
  // Each override hands back the public field below it, so a test reshapes the machine by
  // assigning a field between calls; the fixture's ScopedSystemProbes makes the probe functions
  // read from this object.
  WindowsVersion Version() override { return version; }
  int ProcessorType() override { return processor; }
  std::string WindowsFolder() override { return windows; }
  // A letter absent from `drives` answers kDriveUnknown, so a test lists only the drives it
  // checks.
  int DriveType(char letter) override {
    auto it = drives.find(letter);
    return it == drives.end() ? kDriveUnknown : it->second;
  }
  // An unlisted drive answers {0, 0}; DrivesAndDiskettes gives C: 1024 * 1024 and 4096 * 1024 and
  // expects BYTESDISCO to return exactly that pair, 1048576 and 4194304.
  std::pair<double, double> DriveBytes(char letter) override {
    auto it = bytes.find(letter);
    return it == bytes.end() ? std::pair<double, double>{0, 0} : it->second;
  }
  // nullopt is a drive whose diskette gives no answer; TIPODISKETTE is expected to show
  // "Desconocida" for it, as it does for B: below.
  std::optional<int> DisketteMedia(char letter) override {
    auto it = media.find(letter);
    return it == media.end() ? std::nullopt : std::optional<int>(it->second);
  }
  std::vector<std::string> Environment() override { return environment; }
  double LargestFreeBlock() override { return free_block; }

  WindowsVersion version;
  // The default 586 is what FixedAnswersOfThePlatform expects CPUTYPE to report as 5.
  int processor = 586;
  std::string windows = "C:\\WINDOWS";
  std::map<char, int> drives;
  std::map<char, std::pair<double, double>> bytes;
  std::map<char, int> media;
  std::vector<std::string> environment;
  // GETFREEBLOCK is expected to return this figure unchanged.
  double free_block = 2097152;
};

namespace {

// Each test gets a fresh fake. Members are built in declaration order and destroyed in reverse, so
// `use_` is built from an already constructed `fake_` and is destroyed before it.
class Probes : public ::testing::Test {
 protected:
  FakeProbes fake_;
  ScopedSystemProbes use_{fake_};
};

// GETFREERES gives 75 for both arguments tried, whatever the fake says. VERSIONES takes 1-based
// slot numbers: slots 1 and 4 map to items[0] and items[3], and slot 2 is left nil.
TEST_F(Probes, FixedAnswersOfThePlatform) {
  EXPECT_EQ(GETFREERES(1), 75);
  EXPECT_EQ(GETFREERES(2), 75);
  EXPECT_EQ(GETNTAREAS(), 1);
  EXPECT_EQ(CPUTYPE(), 5);
  EXPECT_EQ(GETFREEBLOCK(), 2097152);
  // Four nil slots; VERSIONES writes into the array this handle refers to, so its answers are read
  // back through `values`.
  const Value values = Value::NewArray(std::vector<Value>(4));
  VERSIONES(values, 1, 4);
  EXPECT_EQ(values.array()->items[0].text(), "5.1");
  EXPECT_EQ(values.array()->items[3].text(), "7.0") << "MS-DOS is always 7.0";
  EXPECT_TRUE(values.array()->items[1].IsNil());
  VERSIONES(values, 9, 0);  // slots outside the array change nothing
  // Slots 9 and 0 both lie outside 1..4, and the unchanged size shows the array is not grown to
  // reach them.
  EXPECT_EQ(values.array()->items.size(), 4u);
}

// 386, 486 and 586 map to 3, 4 and 5; the two other types tried, 686 and 0, both get 65535.
TEST_F(Probes, ProcessorFlags) {
  const std::pair<int, int> cases[] = {{386, 3}, {486, 4}, {586, 5}, {686, 65535}, {0, 65535}};
  for (auto [type, flags] : cases) {
    SCOPED_TRACE(type);
    fake_.processor = type;
    EXPECT_EQ(WINDOWSFLAGS(), flags);
  }
}

TEST_F(Probes, WindowsFolderIsCut) {
  EXPECT_EQ(DIRWINDOWS(), "C:\\WINDOWS");
  // "C:\\" is three characters, so the folder is 203 characters long and DIRWINDOWS is expected to
  // cut it to 145.
  fake_.windows = "C:\\" + std::string(200, 'W');
  EXPECT_EQ(DIRWINDOWS().size(), 145u);
}

TEST_F(Probes, DrivesAndDiskettes) {
  // TIPODISCO counts letters from 0: 0 is A:, 2 is C:, and 1 (B:) is left unlisted.
  fake_.drives = {{'A', kDriveRemovable}, {'C', kDriveFixed}, {'D', kDriveCdRom}};
  fake_.media = {{'A', 2}};
  fake_.bytes = {{'C', {1024.0 * 1024, 4096.0 * 1024}}};
  EXPECT_EQ(TIPODISCO(0), kDriveRemovable);
  EXPECT_EQ(TIPODISCO(2), kDriveFixed);
  EXPECT_EQ(TIPODISCO(1), kDriveUnknown);
  EXPECT_EQ(TIPODISCO(26), kDriveUnknown) << "past Z:";
  EXPECT_EQ(TIPODISCO(-1), kDriveUnknown);
  EXPECT_EQ(BYTESDISCO(2), (std::pair<double, double>{1048576, 4194304}));
  // GETDRVT32 takes a root path and accepts a lower-case letter. The CD-ROM checks that follow
  // tolerate spaces after or before the letter, and text without a drive letter answers false.
  EXPECT_EQ(GETDRVT32("d:\\"), kDriveCdRom);
  EXPECT_TRUE(LISCDROM("D: "));
  EXPECT_TRUE(ISCDR32("  D:"));
  EXPECT_FALSE(LISCDROM("C: "));
  EXPECT_FALSE(LISCDROM("sin unidad"));

  // Types 1, 2, 5 and 6 each have their own label; type 3 is not among them and falls to
  // "Desconocida".
  const std::pair<int, const char*> media[] = {{1, "5 1/4\" 1,2 MBytes"},
                                               {2, "3 1/2\" 1,44 MBytes"},
                                               {5, "3 1/2\" 720 kBytes"},
                                               {6, "5 1/4\" 360 kBytes"},
                                               {3, "Desconocida"}};
  for (auto [type, text] : media) {
    SCOPED_TRACE(type);
    fake_.media['A'] = type;
    EXPECT_EQ(TIPODISKETTE(0), text);
  }
  // B: has no `media` entry, so DisketteMedia answers nullopt.
  EXPECT_EQ(TIPODISKETTE(1), "Desconocida") << "a drive that does not answer";
}

// NWINVERSION numbers the families 0 to 6, and a version past XP gets no number at all.
TEST_F(Probes, WindowsFamilies) {
  struct Case {
    const char* name;
    WindowsVersion version;
    std::optional<int> number;
    bool is_32bit;
  };
  const Case cases[] = {
      {"Win32s", {kPlatformWin32s, 3, 10}, 0, false},
      {"Windows 95", {kPlatformWin95, 4, 0}, 1, false},
      {"Windows 98", {kPlatformWin95, 4, 10}, 2, false},
      {"Windows Me", {kPlatformWin95, 4, 90}, 3, true},
      {"NT 3.51", {kPlatformNt, 3, 51}, 0, true},
      {"NT 4", {kPlatformNt, 4, 0}, 4, true},
      {"Windows 2000", {kPlatformNt, 5, 0}, 5, true},
      {"Windows XP", {kPlatformNt, 5, 1}, 6, true},
      {"a later Windows", {kPlatformNt, 6, 1}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.version = c.version;
    EXPECT_EQ(NWINVERSION(), c.number);
    // std::optional orders nullopt before every value, so `c.number >= 1` is false for it; the
    // later Windows therefore counts as none of the families, and Win32s (0) is not 9x either.
    EXPECT_EQ(LISWIN9X(), c.number >= 1 && c.number <= 3);
    EXPECT_EQ(LISWINNT4(), c.number == 4);
    EXPECT_EQ(LISWIN2000(), c.number == 5);
    EXPECT_EQ(LISWINXP(), c.number == 6);
    // The 32-bit flag does not follow the number: Windows 95 and 98 are false, while Me and all NT
    // versions are true.
    EXPECT_EQ(LIS32BIT(), c.is_32bit);
  }
}

// Masking looks only at the name before the first '=': an empty value stays empty, a secret word
// inside a value stays visible, and entries that start with '=' or have no '=' pass through as
// they are. In a URL, only the user and password part is replaced.
TEST_F(Probes, SecretEnvironmentValuesAreMasked) {
  struct Case {
    const char* entry;
    const char* shown;
  };
  const Case cases[] = {
      {"PATH=/usr/bin", "PATH=/usr/bin"},
      {"DB_PASSWORD=hunter2", "DB_PASSWORD=********"},
      {"PGPASS=x", "PGPASS=********"},
      {"OLDPWD=/home/ana", "OLDPWD=/home/ana"},
      {"LEDGORA_CLAVE=k1", "LEDGORA_CLAVE=********"},
      {"CONTRASE\xD1" "A=k2", "CONTRASE\xD1" "A=********"},
      {"XDG_SESSION_CLASS=user", "XDG_SESSION_CLASS=user"},
      {"DATABASE_URL=postgres://conta:hunter2@db/libros", "DATABASE_URL=postgres://********@db/libros"},
      {"NOTA=\xF1" "and\xFA" "-1 dice", "NOTA=******** dice"},
      {"api_token=abc", "api_token=********"},
      {"AWS_SECRET_ACCESS_KEY=k", "AWS_SECRET_ACCESS_KEY=********"},
      {"SSH_AUTH_SOCK=/tmp/s", "SSH_AUTH_SOCK=********"},
      {"GIT_CREDENTIALS=c", "GIT_CREDENTIALS=********"},
      {"EMPTY_PASSWORD=", "EMPTY_PASSWORD="},
      {"HOME=/home/ana=pass", "HOME=/home/ana=pass"},
      {"=C:=C:\\", "=C:=C:\\"},
      {"NOEQUALS", "NOEQUALS"},
  };
  // The fake keeps insertion order, and GETDOSENV is expected to answer in that same order, one
  // result per entry.
  for (const Case& c : cases) fake_.environment.push_back(c.entry);
  // A secret of the real environment (UTF-8) met in a string of the self-check (Windows-1252).
  const os::testing::ScopedEnvironmentVariable secret("XB_PROBES_TEST_PASSWORD", "ñandú-1");
  const std::vector<std::string> shown = GETDOSENV();
  // Checking the count first keeps the loop below from indexing past `shown`.
  ASSERT_EQ(shown.size(), std::size(cases));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(cases[i].entry);
    EXPECT_EQ(shown[i], cases[i].shown);
  }
}

// Of 200 entries only the first 128 come back, in order, so the last one is V127.
TEST_F(Probes, AtMost128EnvironmentStrings) {
  for (int i = 0; i < 200; ++i) fake_.environment.push_back("V" + std::to_string(i) + "=1");
  const std::vector<std::string> shown = GETDOSENV();
  ASSERT_EQ(shown.size(), 128u);
  EXPECT_EQ(shown.back(), "V127=1");
}

// No fake is installed here, so the probes answer from the real system and from the drive roots
// that DriveTest sets up.
class LinuxProbes : public DriveTest {};

TEST_F(LinuxProbes, ConfiguredDrivesAreFixedDisksWithTheirSpace) {
  EXPECT_EQ(TIPODISCO(2), kDriveFixed) << "C: is a folder on a local disk";
  EXPECT_EQ(TIPODISCO(25), kDriveUnknown) << "Z: is not configured";
  const auto [free_bytes, total] = BYTESDISCO(2);
  EXPECT_GT(total, 0);
  EXPECT_LE(free_bytes, total);
  // A drive whose root folder does not exist reports kDriveNoRoot, not kDriveUnknown.
  os::SetDriveRoot('Q', Path("no-such-folder"));
  EXPECT_EQ(TIPODISCO('Q' - 'A'), kDriveNoRoot);
  // No diskette drive answers on this platform, so A: gets the unknown label.
  EXPECT_EQ(TIPODISKETTE(0), "Desconocida");
  EXPECT_GT(GETFREEBLOCK(), 0);
}

}  // namespace
}  // namespace xb::framework::testing
