/*
 * Checks IniText, the in-memory profile text, and the Windows-style profile calls that work on
 * files. Parse never fails and Serialize gives back the parsed bytes exactly, while Set, DeleteKey
 * and DeleteSection change only the lines they touch. Set refuses names and values that would read
 * back differently. The file tests run in a temporary folder and resolve ".\\" paths against the
 * current directory. They also swap in a FaultInjectionEnv to show that a failed write leaves the
 * old file and no temporary file. The Windows folder setting decides where WIN.INI and bare names
 * resolve.
 */
#include "platform/os/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>

#include "platform/os/fault_env.h"
#include "tests/platform/os/temp_folder_fixture.h"

namespace xb::os {
namespace {

using testing::TempFolderTest;

TEST(IniTextTest, ReadsAsWindowsProfileCalls) {
  // The text mixes comments, a key before any section, blanks, quotes, duplicate keys and
  // sections, junk after a section's ']', Latin-1 letters, and no line end on the last line.
  const std::string file =
      "; comment line\r\n"
      "orphan=before any section\r\n"
      "[Info]\r\n"
      "  ShowA1 = SI  \r\n"
      "quoted=\"  padded  \"\r\n"
      "single='x'\r\n"
      "halfquote=\"x\r\n"
      "empty=\r\n"
      "bare\r\n"
      "eq=a=b\r\n"
      ";Hidden=1\r\n"
      "dup=first\r\n"
      "dup=second\r\n"
      "[ Spaced Section ]   trailing junk\r\n"
      "k=v\r\n"
      "[info]\r\n"
      "late=in the second section of that name\r\n"
      "[\xD1" "and\xFA]\r\n"
      "A\xF1o=2011";  // no line end at the end of the file
  const IniText ini = IniText::Parse(file);
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
  } cases[] = {
      {"blanks around key and value", "INFO", "showa1", "SI"},
      {"quotes kept blanks inside", "Info", "quoted", "  padded  "},
      {"single quotes", "Info", "single", "x"},
      {"one quote stays", "Info", "halfquote", "\"x"},
      {"empty value", "Info", "empty", ""},
      {"line without =", "Info", "bare", ""},
      {"value with =", "Info", "eq", "a=b"},
      {"commented key", "Info", ";Hidden", std::nullopt},
      {"first of two keys", "Info", "dup", "first"},
      {"key before any section", "", "orphan", std::nullopt},
      {"section name trimmed", "spaced section", "K", "v"},
      {"second section of a name is not searched", "Info", "late", std::nullopt},
      {"accented letters fold", "\xF1" "AND\xDA", "a\xD1o", "2011"},
      {"missing key", "Info", "nothing", std::nullopt},
      {"missing section", "Nada", "ShowA1", std::nullopt},
  };
  for (const Case& c : cases) {
    // Get matches section and key without regard to case, including the accented Latin-1 letters,
    // and returns nullopt rather than a default when nothing is found.
    EXPECT_EQ(ini.Get(c.section, c.key), c.expected) << c.name;
  }
  // Only the first spelling of a section name is listed ("Info", not "info"), in file order and
  // trimmed of blanks.
  EXPECT_EQ(ini.SectionNames(),
            (std::vector<std::string>{"Info", "Spaced Section", "\xD1" "and\xFA"}));
  // KeyNames gathers keys from both sections named Info and lists dup once. It omits ";Hidden" and
  // the orphan, yet includes "late", which Get never finds.
  EXPECT_EQ(ini.KeyNames("info"), (std::vector<std::string>{"ShowA1", "quoted", "single",
                                                            "halfquote", "empty", "bare", "eq",
                                                            "dup", "late"}));
  EXPECT_EQ(ini.Serialize(), file) << "parsing and writing back changes nothing";
}

TEST(IniTextTest, EditsKeepEveryOtherByte) {
  const std::string file = "; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n";
  struct Case {
    const char* name;
    std::function<void(IniText&)> edit;
    std::string expected;
  } cases[] = {
      {"replace a value, key keeps its spelling",
       [](IniText& i) { ASSERT_TRUE(i.Set("a", "X", "9").ok()); },
       "; keep me\r\n[A]\r\nx=9\r\n\r\n[B]\r\ny=2\r\n"},
      {"new key after the section's last entry, before the blank line",
       [](IniText& i) { ASSERT_TRUE(i.Set("A", "z", "3").ok()); },
       "; keep me\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
      {"new section at the end",
       [](IniText& i) { ASSERT_TRUE(i.Set("C", "w", "4").ok()); },
       "; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n"},
      {"value that needs quotes to read back",
       [](IniText& i) { ASSERT_TRUE(i.Set("B", "y", " sp ").ok()); },
       "; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=\" sp \"\r\n"},
      {"delete a key", [](IniText& i) { EXPECT_TRUE(i.DeleteKey("a", "X")); },
       "; keep me\r\n[A]\r\n\r\n[B]\r\ny=2\r\n"},
      {"delete a section", [](IniText& i) { EXPECT_TRUE(i.DeleteSection("a")); },
       "; keep me\r\n[B]\r\ny=2\r\n"},
      {"delete a missing key", [](IniText& i) { EXPECT_FALSE(i.DeleteKey("A", "q")); }, file},
  };
  for (const Case& c : cases) {
    // Each case parses a fresh copy of the file so that edits do not pile up.
    IniText ini = IniText::Parse(file);
    c.edit(ini);
    EXPECT_EQ(ini.Serialize(), c.expected) << c.name;
  }
}

TEST(IniTextTest, NewLinesFollowTheFileAndAFileWithoutFinalLineEnd) {
  // The new line takes the file's LF ending, and the last line gets its missing line end before
  // the new line is added.
  IniText lf = IniText::Parse("[A]\nx=1");
  ASSERT_TRUE(lf.Set("A", "y", "2").ok());
  EXPECT_EQ(lf.Serialize(), "[A]\nx=1\ny=2\n");
  // An empty file has no line end to follow, so CRLF is used.
  IniText none = IniText::Parse("");
  ASSERT_TRUE(none.Set("S", "k", "v").ok());
  EXPECT_EQ(none.Serialize(), "[S]\r\nk=v\r\n");
}

TEST(IniTextTest, RefusesNamesAndValuesThatWouldReadBackOtherwise) {
  struct Case {
    const char* name;
    std::string section, key, value;
  } cases[] = {
      {"empty section", "  ", "k", "v"},
      {"section with ]", "a]b", "k", "v"},
      {"section with a line break", "a\nb", "k", "v"},
      {"empty key", "S", " ", "v"},
      {"key with =", "S", "a=b", "v"},
      {"key that opens a section", "S", "[x", "v"},
      {"key that is a comment", "S", ";x", "v"},
      {"value with CR", "S", "k", "a\rb"},
      {"value with LF", "S", "k", "a\nb"},
  };
  for (const Case& c : cases) {
    // Each refused Set must return kInvalidParameter and leave the parsed text as it was.
    IniText ini = IniText::Parse("[S]\r\nk=old\r\n");
    Status s = ini.Set(c.section, c.key, c.value);
    EXPECT_EQ(s.code(), OsError::kInvalidParameter) << c.name;
    EXPECT_EQ(ini.Serialize(), "[S]\r\nk=old\r\n") << c.name;
  }
}

// Hostile files: whatever the bytes, parsing never fails, writing back gives the same bytes, and a
// value set reads back exactly.
TEST(IniTextTest, HostileBytesRoundTrip) {
  // A fixed seed makes a failing round repeat the same way.
  std::mt19937 rng(20111);
  const std::string alphabet = std::string("[]=;'\" \t\r\nabcAB\xD1\xF1", 18) + std::string(1, '\0') +
                               "\x1A\xFF";
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int n = static_cast<int>(rng() % 200);
    for (int i = 0; i < n; ++i) bytes.push_back(alphabet[rng() % alphabet.size()]);
    // Every 50th round adds a 70000-byte line.
    if (round % 50 == 0) bytes += std::string(70000, 'x');  // a very long line
    IniText ini = IniText::Parse(bytes);
    ASSERT_EQ(ini.Serialize(), bytes) << "round " << round;
    std::string value;
    // The value is 0 to 11 bytes long, with CR and LF left out because Set refuses them.
    for (int i = static_cast<int>(rng() % 12); i > 0; --i) {
      char c = alphabet[rng() % alphabet.size()];
      if (c != '\r' && c != '\n') value.push_back(c);
    }
    ASSERT_TRUE(ini.Set("Secci\xF3n", "Clave", value).ok()) << "round " << round;
    const std::string written = ini.Serialize();
    // The value is read back under an upper-case spelling, so the folding of the accented letter
    // is checked too.
    EXPECT_EQ(IniText::Parse(written).Get("SECCI\xD3N", "clave"), value) << "round " << round;
  }
}

class IniFileTest : public TempFolderTest {};

TEST_F(IniFileTest, WritesAndReadsThroughWindowsPaths) {
  // Paths of the form ".\\name" resolve against the current directory, so the test moves into its
  // own folder first.
  std::filesystem::current_path(root_);
  // The default "NO  " comes back with its trailing blanks removed.
  EXPECT_EQ(GetPrivateProfileString("INFO", "SHOW01", "NO  ", ".\\InitPrn.QZ"), "NO")
      << "default with its trailing blanks removed";
  EXPECT_FALSE(Exists("InitPrn.QZ")) << "a read creates nothing";
  ASSERT_TRUE(WritePrivateProfileString("INFO", "SHOW01", "SI", ".\\InitPrn.QZ").ok());
  EXPECT_EQ(ReadFile("InitPrn.QZ"), "[INFO]\r\nSHOW01=SI\r\n");
  EXPECT_EQ(GetPrivateProfileString("info", "show01", "NO", ".\\initprn.qz"), "SI");
  // A nullopt value deletes the key. A nullopt key, two lines below, deletes the whole section and
  // leaves an empty file.
  ASSERT_TRUE(WritePrivateProfileString("INFO", "SHOW01", std::nullopt, ".\\InitPrn.QZ").ok());
  EXPECT_EQ(ReadFile("InitPrn.QZ"), "[INFO]\r\n");
  ASSERT_TRUE(WritePrivateProfileString("INFO", std::nullopt, std::nullopt, ".\\InitPrn.QZ").ok());
  EXPECT_EQ(ReadFile("InitPrn.QZ"), "");
  EXPECT_EQ(Listing(), "InitPrn.QZ") << "no temporary file left";
}

TEST_F(IniFileTest, DeletingFromAMissingFileCreatesNothing) {
  std::filesystem::current_path(root_);
  // Deleting a key or a section from a file that does not exist succeeds without creating the
  // file.
  EXPECT_TRUE(WritePrivateProfileString("A", "k", std::nullopt, ".\\x.ini").ok());
  EXPECT_TRUE(WritePrivateProfileString("A", std::nullopt, std::nullopt, ".\\x.ini").ok());
  EXPECT_FALSE(Exists("x.ini"));
}

TEST_F(IniFileTest, FailuresLeaveTheFileAsItWas) {
  std::filesystem::current_path(root_);
  WriteFile("a.ini", "[A]\r\nk=1\r\n");
  MakeFolder("folder.ini");
  struct Case {
    const char* name;
    const char* path;
    OsError code;
  } cases[] = {
      {"missing folder", ".\\nada\\a.ini", OsError::kPathNotFound},
      {"a folder in its place", ".\\folder.ini", OsError::kAccessDenied},
      {"bare name without a Windows folder", "win.ini", OsError::kPathNotFound},
  };
  for (const Case& c : cases) {
    Status s = WritePrivateProfileString("A", "k", "2", c.path);
    EXPECT_EQ(s.code(), c.code) << c.name << ": " << s.ToString();
    // After each failed write, a read of the same path gives the default, so nothing was created.
    EXPECT_EQ(GetPrivateProfileString("A", "k", "dflt", c.path), "dflt") << c.name;
  }
  // Each write step failing in turn keeps the old file and leaves no temporary file.
  FaultInjectionEnv faulty(Env::Default());
  // For this scope, faulty becomes the current environment used by the profile calls.
  ScopedEnv scoped(faulty);
  for (FaultOp op : {FaultOp::kWrite, FaultOp::kSync, FaultOp::kRename}) {
    // Reset clears the previous round's failure, and FailNth(op, 1) makes the first call of that
    // operation fail.
    faulty.Reset();
    faulty.FailNth(op, 1);
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "2", ".\\a.ini").ok());
    EXPECT_EQ(ReadFile("a.ini"), "[A]\r\nk=1\r\n");
    EXPECT_EQ(Listing(), "a.ini,folder.ini") << "no temporary file left";
  }
}

TEST_F(IniFileTest, TheWindowsProfileLivesInTheWindowsFolder) {
  MakeFolder("WINDOWS");
  WriteFile("WINDOWS/WIN.INI", "[windows]\r\ndevice=PDF,winspool,Ne00:\r\n");
  // Bare names and the Windows profile resolve in this folder. It is cleared at the end, because
  // the "bare name without a Windows folder" case depends on no folder being set.
  SetWindowsFolder(Path("WINDOWS"));
  EXPECT_EQ(GetProfileString("Windows", "Device", ""), "PDF,winspool,Ne00:");
  // "win.ini" is a bare name, so it is looked for in the Windows folder, where WIN.INI is found
  // without regard to case.
  EXPECT_EQ(GetPrivateProfileInt("windows", "missing", 7, "win.ini"), 7);
  ASSERT_TRUE(WriteProfileString("windows", "Spooler", "yes").ok());
  EXPECT_EQ(ReadFile("WINDOWS/WIN.INI"), "[windows]\r\ndevice=PDF,winspool,Ne00:\r\nSpooler=yes\r\n")
      << "the existing file found without regard to case";
  SetWindowsFolder("");
}

TEST_F(IniFileTest, NumbersReadAsGetPrivateProfileInt) {
  std::filesystem::current_path(root_);
  WriteFile("n.ini", "[N]\r\na=42\r\nb=-7x\r\nc=abc\r\nd=99999999999\r\n");
  struct Case {
    const char* key;
    int expected;
  } cases[] = {{"a", 42}, {"b", -7}, {"c", 0}, {"d", 0x7FFFFFFF}, {"e", 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetPrivateProfileInt("N", c.key, 5, ".\\n.ini"), c.expected) << c.key;
  }
}

}  // namespace
}  // namespace xb::os
