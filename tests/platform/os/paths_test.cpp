/*
 * Checks how Windows-style paths map onto the Linux file system and how names are handled in
 * Windows-1252. ResolvePathTest builds a tree in the temporary folder, maps drive C to it with
 * SetDriveRoot, and sets the process's working folder per case, so drive, rooted and relative
 * forms all land in that tree. ResolvePath must pick existing names whatever their case and keep
 * the asked spelling for parts that do not exist. The other tests cover splitting and joining,
 * wildcard matching, FindFiles and the code-page conversions.
 */
#include "platform/os/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/os/cp1252.h"
#include "platform/os/files.h"
#include "tests/platform/os/os_fixture.h"

namespace xb::os {
namespace {

using testing::TempFolderTest;

// A data folder as the system spells it in many ways: "\emp\", "\Emp\", "\EMP\".
class ResolvePathTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    WriteFile("root/emp/Empresa.dbf", "x");
    WriteFile("root/EMP01/Diario.dbf", "x");
    MakeFolder("root/inf");
    // The tests ask for this folder in Windows-1252 and in another case, so resolution must
    // convert the name before comparing.
    MakeFolder("root/A\xC3\xB1o");  // "Año" in UTF-8 on disk
    SetDriveRoot('C', root_);
  }
  // Changes the working folder of the whole process; an empty relative name means the temporary
  // folder itself.
  void Cd(std::string_view relative) { std::filesystem::current_path(Path(relative)); }
};

TEST_F(ResolvePathTest, MapsWindowsPathsToExistingNamesWhateverTheirCase) {
  struct Case {
    const char* name;
    const char* cwd;  // relative to the temporary folder
    std::string windows;
    std::string expected;  // relative to the temporary folder ("" is the folder itself)
  } cases[] = {
      {"upper case", "", "C:\\ROOT\\EMP\\EMPRESA.DBF", "root/emp/Empresa.dbf"},
      {"lower drive, mixed separators", "", "c:/Root\\emp/empresa.dbf", "root/emp/Empresa.dbf"},
      {"run of separators", "", "C:\\\\root\\\\emp\\\\Empresa.dbf", "root/emp/Empresa.dbf"},
      {"trailing backslash", "", "C:\\ROOT\\EMP\\", "root/emp"},
      {"dot and dot-dot", "", "C:\\root\\emp\\..\\INF\\.\\", "root/inf"},
      {"dot-dot stops at the drive root", "", "C:\\..\\..\\root", "root"},
      {"drive root", "root/emp", "C:\\", ""},
      {"new file keeps its case", "", "C:\\ROOT\\emp\\Nueva.DBF", "root/emp/Nueva.DBF"},
      {"new folders keep their case", "", "C:\\root\\NEWDIR\\Sub\\a.txt", "root/NEWDIR/Sub/a.txt"},
      {"company folder", "", "C:\\root\\emp01\\DIARIO.dbf", "root/EMP01/Diario.dbf"},
      {"accented letter in another case", "", "C:\\ROOT\\A\xD1O", "root/A\xC3\xB1o"},
      {"trailing period of the name", "", "C:\\root\\emp\\empresa.dbf.", "root/emp/Empresa.dbf"},
      {"backslash is the current drive's root", "root/emp", "\\", ""},
      {"rooted without drive", "root/emp", "\\Root\\Inf", "root/inf"},
      {"dot is the current folder", "root/emp", ".", "root/emp"},
      {"dot-dot is its parent", "root/emp", "..", "root"},
      {"relative", "root", "EMP\\EMPRESA.dbf", "root/emp/Empresa.dbf"},
      {"relative with dot-dot", "root/inf", "..\\Emp\\empresa.DBF", "root/emp/Empresa.dbf"},
      {"drive-relative on the current drive", "root/emp", "C:empresa.dbf", "root/emp/Empresa.dbf"},
  };
  // Each case sets its working folder first, because the drive-less, rooted, dot and "C:name"
  // forms resolve against it. For example, "..\Emp\empresa.DBF" from root/inf goes up to root and
  // finds root/emp/Empresa.dbf.
  for (const auto& c : cases) {
    Cd(c.cwd);
    Result<std::string> got = ResolvePath(c.windows);
    ASSERT_TRUE(got.ok()) << c.name << ": " << got.status().ToString();
    EXPECT_EQ(*got, Path(c.expected)) << c.name;
  }
}

TEST_F(ResolvePathTest, PathsWithoutADriveRootStartAtTheLinuxRoot) {
  // With no drive mapped, an absolute Linux path still has each part matched without regard to
  // case.
  ClearDriveRoots();
  Result<std::string> got = ResolvePath(Path("ROOT/Emp/EMPRESA.DBF"));
  ASSERT_TRUE(got.ok()) << got.status().ToString();
  EXPECT_EQ(*got, Path("root/emp/Empresa.dbf"));
}

// Among names differing only in case, the exact spelling wins; otherwise byte order decides. For
// "daTA" the candidates sort DATA, Data, data, because 'A' (0x41) comes before 'a' (0x61) in the
// second byte, so DATA is chosen.
TEST_F(ResolvePathTest, NamesDifferingOnlyInCasePreferTheExactSpellingThenByteOrder) {
  MakeFolder("dup/data");
  MakeFolder("dup/Data");
  MakeFolder("dup/DATA");
  struct Case {
    const char* name;
    const char* windows;
    const char* expected;
  } cases[] = {
      {"exact lower", "C:\\dup\\data", "dup/data"},
      {"exact mixed", "C:\\dup\\Data", "dup/Data"},
      {"no exact: first in byte order", "C:\\dup\\daTA", "dup/DATA"},
  };
  for (const auto& c : cases) {
    Result<std::string> got = ResolvePath(c.windows);
    ASSERT_TRUE(got.ok()) << c.name;
    EXPECT_EQ(*got, Path(c.expected)) << c.name;
  }
}

// A symbolic link whose name differs only in case from a table's counts as what it leads to: one
// that leads nowhere (an editor's or another program's leftover) never hides the table.
TEST_F(ResolvePathTest, ALinkToNothingNeverHidesAFileOfTheSameNameInAnotherCase) {
  // BABELTRA.DBF sorts before Babeltra.dbf, and DIARIO.DBF is the exact spelling asked, yet in
  // both cases the real file beats the dangling link. A dangling link is chosen only when nothing
  // else matches.
  WriteFile("links/Babeltra.dbf", "x");
  WriteFile("links/Diario.dbf", "x");
  WriteFile("links/elsewhere/Real.dbf", "x");
  std::filesystem::create_symlink(Path("nowhere/a"), Path("links/BABELTRA.DBF"));
  std::filesystem::create_symlink(Path("nowhere/b"), Path("links/DIARIO.DBF"));
  std::filesystem::create_symlink(Path("nowhere/c"), Path("links/SOLO.DBF"));
  std::filesystem::create_symlink(Path("links/elsewhere/Real.dbf"), Path("links/ENLACE.DBF"));
  std::filesystem::create_symlink(Path("nowhere/d"), Path("links/Enlace.dbf"));
  struct Case {
    const char* name;
    const char* windows;
    const char* expected;
  } cases[] = {
      {"the link sorts first", "C:\\links\\babeltra.dbf", "links/Babeltra.dbf"},
      {"the link is spelt as asked", "C:\\links\\DIARIO.DBF", "links/Diario.dbf"},
      {"nothing else matches", "C:\\links\\solo.dbf", "links/SOLO.DBF"},
      {"a link to a file counts as the file", "C:\\links\\enlace.dbf", "links/ENLACE.DBF"},
  };
  for (const auto& c : cases) {
    Result<std::string> got = ResolvePath(c.windows);
    ASSERT_TRUE(got.ok()) << c.name;
    EXPECT_EQ(*got, Path(c.expected)) << c.name;
  }
}

// A drive letter with no root mapped, and an empty path, are not found. A wildcard, a colon after
// the drive part, or "|" makes the name invalid.
TEST_F(ResolvePathTest, RefusesUnknownDrivesEmptyPathsAndForbiddenCharacters) {
  struct Case {
    const char* name;
    const char* windows;
    OsError code;
  } cases[] = {
      {"drive without folder", "Q:\\data\\emp", OsError::kPathNotFound},
      {"empty path", "", OsError::kPathNotFound},
      {"wildcard in a name", "C:\\root\\emp\\*.dbf", OsError::kInvalidName},
      {"colon inside", "C:\\root\\a:b", OsError::kInvalidName},
      {"pipe", "C:\\root\\a|b", OsError::kInvalidName},
  };
  for (const auto& c : cases) {
    Result<std::string> got = ResolvePath(c.windows);
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(got.status().code(), c.code) << c.name;
  }
}

// FolderOf keeps the trailing separator, or the bare "C:". ExtensionOf takes only the last dot, so
// "archive.tar.gz" gives ".gz" and base "archive.tar". A path ending in a separator has an empty
// file name.
TEST(PathHelpersTest, SplitAndJoinWindowsPaths) {
  struct Case {
    const char* path;
    const char* folder;
    const char* file;
    const char* extension;
    const char* base;
  } cases[] = {
      {"c:\\data\\emp\\empresa.dbf", "c:\\data\\emp\\", "empresa.dbf", ".dbf", "empresa"},
      {"root/emp\\Empresa.DBF", "root/emp\\", "Empresa.DBF", ".DBF", "Empresa"},
      {"C:x.cdx", "C:", "x.cdx", ".cdx", "x"},
      {"archive.tar.gz", "", "archive.tar.gz", ".gz", "archive.tar"},
      {"\\EMP\\", "\\EMP\\", "", "", ""},
      {"README", "", "README", "", "README"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(FileNameOf(c.path), c.file) << c.path;
    EXPECT_EQ(ExtensionOf(c.path), c.extension) << c.path;
    EXPECT_EQ(BaseNameOf(c.path), c.base) << c.path;
  }
  // WithExtension replaces an existing extension or appends one.
  EXPECT_EQ(WithExtension("c:\\emp\\Empresa.dbf", ".cdx"), "c:\\emp\\Empresa.cdx");
  EXPECT_EQ(WithExtension("c:\\emp\\Empresa", ".fpt"), "c:\\emp\\Empresa.fpt");
  // JoinPath adds a backslash only when needed and drops a leading one on the name. It adds none
  // after a bare drive and returns the name alone for an empty folder.
  EXPECT_EQ(JoinPath("c:\\data", "emp"), "c:\\data\\emp");
  EXPECT_EQ(JoinPath("c:\\data\\", "\\emp"), "c:\\data\\emp");
  EXPECT_EQ(JoinPath("C:", "emp"), "C:emp");
  EXPECT_EQ(JoinPath("", "emp"), "emp");
}

// "*.*" also matches names without a dot, while "*." matches only those. Each "?" needs exactly
// one character, the pattern must cover the whole name, and letters compare without regard to
// case.
TEST(WildcardMatchTest, FollowsWindowsRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "Empresa.dbf", true},
      {"*.*", "README", true},
      {"*", "a.b.c", true},
      {"CNF*.*", "cnf001.dbf", true},
      {"CNF*.*", "CNF1", true},
      {"CNF*.*", "XCNF.dbf", false},
      {"*.dbf", "EMPRESA.DBF", true},
      {"*.dbf", "empresa.dbf.bak", false},
      {"*.dbf", "empresa.cdx", false},
      {"EMP??.DBF", "emp01.dbf", true},
      {"EMP??.DBF", "emp1.dbf", false},
      {"*.", "README", true},
      {"*.", "a.txt", false},
      {"a\xF1o.*", "A\xD1O.DBF", true},  // Windows-1252 accented letters ignore case too
      {"Empresa.dbf", "EMPRESA.DBF", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
  }
  EXPECT_TRUE(HasWildcards("CNF*.*"));
  EXPECT_FALSE(HasWildcards("CNF.dbf"));
}

class FindFilesTest : public TempFolderTest {};

// FindFiles lists only files: CNFDIR matches the pattern but is left out. Results come in byte
// order, so upper-case CNF3 precedes cnf2.cdx, and sizes come from each file's info.
TEST_F(FindFilesTest, ListsMatchingFilesWithoutRegardToCase) {
  WriteFile("emp/CNF1.dbf", "1");
  WriteFile("emp/cnf2.cdx", "22");
  WriteFile("emp/CNF3", "333");
  WriteFile("emp/other.dbf", "");
  MakeFolder("emp/CNFDIR");
  SetDriveRoot('C', root_);
  Result<std::vector<FoundFile>> found = FindFiles("C:\\EMP\\cnf*.*");
  ASSERT_TRUE(found.ok()) << found.status().ToString();
  std::string names;
  for (const FoundFile& f : *found) names += f.name + "=" + std::to_string(f.info.size) + " ";
  EXPECT_EQ(names, "CNF1.dbf=1 CNF3=3 cnf2.cdx=2 ");
  // linux_path holds the name as it is spelt on disk.
  EXPECT_EQ((*found)[0].linux_path, Path("emp/CNF1.dbf"));

  Result<std::vector<FoundFile>> none = FindFiles("C:\\EMP\\*.txt");
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());

  // A missing folder is an error, while a folder with no matching file gives an empty list.
  Result<std::vector<FoundFile>> missing = FindFiles("C:\\NOFOLDER\\*.*");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.status().code(), OsError::kPathNotFound);
}

TEST_F(FindFilesTest, ReturnsNamesInWindows1252) {
  WriteFile("A\xC3\xB1o.dbf", "");  // "Año.dbf" in UTF-8 on disk
  SetDriveRoot('C', root_);
  Result<std::vector<FoundFile>> found = FindFiles("C:\\a\xF1o.*");
  ASSERT_TRUE(found.ok());
  ASSERT_EQ(found->size(), 1u);
  // The name is UTF-8 on disk but comes back in Windows-1252, keeping its own case.
  EXPECT_EQ((*found)[0].name, "A\xF1o.dbf");
}

// The round trip holds for all 256 bytes, so even bytes the code page leaves unassigned must get a
// UTF-8 form that maps back.
TEST(Cp1252Test, EveryByteSurvivesTheTripThroughUtf8) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(Cp1252FromUtf8(Utf8FromCp1252(all)), all);
  EXPECT_EQ(Utf8FromCp1252("\x80"), "\xE2\x82\xAC");                 // euro sign
  EXPECT_EQ(Cp1252FromUtf8("Atenci\xC3\xB3n"), "Atenci\xF3n");
  // A character outside the code page becomes one "?". The overlong two-byte form is refused the
  // same way rather than read as "/".
  EXPECT_EQ(Cp1252FromUtf8("\xE4\xB8\xAD"), "?");                   // not in the code page
  EXPECT_EQ(Cp1252FromUtf8("\xC0\xAF"), "?");                       // overlong '/'
  EXPECT_TRUE(Cp1252EqualsIgnoreCase("A\xF1O \x9A\xFF", "a\xD1o \x8A\x9F"));
  // Case folding works byte for byte, so one letter never matches two.
  EXPECT_FALSE(Cp1252EqualsIgnoreCase("\xDF", "SS"));
  // Letters above 0x7F are raised too, while 0xDF and the digit stay as they are.
  EXPECT_EQ(Cp1252UpperText("a\xF1o \x9A\xFF \xDF 1z"), "A\xD1O \x8A\x9F \xDF 1Z");
  EXPECT_EQ(Cp1252UpperText(""), "");
}

}  // namespace
}  // namespace xb::os
