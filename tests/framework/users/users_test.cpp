/*
 * Tests the framework's user-level functions. They cover the brand colour picked from a product
 * name, which edition line the installed data set shows through marker files near the executable,
 * and which product the executables in the current folder name. They also cover a rename that
 * refuses to overwrite, and that each of these four functions is registered in a function table.
 * The file tests run on a drive fixture that writes files under drive C: and places the
 * executable.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/users/product_info.h"
#include "framework/users/users_functions.h"
#include "platform/xbase/function_table.h"
#include "tests/framework/data/data_fixture.h"

namespace xb::framework {
namespace {

TEST(ProductInfo, BrandColourOfProductNames) {
  struct Case {
    const char* name;
    int colour;
  };
  // "Ledgora" in any case, with a suffix, and the shorter "ledgo" share one colour, while "Ledg",
  // other names and the empty string get the other one.
  const Case cases[] = {{"Ledgora", 2433483},     {"LEDGORA 2011", 2433483}, {"ledgo", 2433483},
                        {"Ledg", 6915072},        {"Otro producto", 6915072}, {"", 6915072}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NCLRTEXTPRODUCT(c.name), c.colour);
  }
}

// Gives each file test a scratch drive through the fixture's Path, MakeFolder, WriteFile,
// ReadFile, Exists, ExecutableIn and StartIn helpers.
class ProductFilesTest : public testing::DriveTest {};

TEST_F(ProductFilesTest, EditionOfTheInstalledDataSet) {
  struct Case {
    const char* name;
    std::vector<const char*> files;  // relative to drive C:; the executable is in C:\LEDGORA\BIN
    int line;
  };
  // A folder named emp or dbf only counts when it holds nul.txt (the last case has none and gives
  // 0). With Versionk and Versiont both beside the executable the answer is Versionk's 1, and in
  // the fourth case the Versiont marker in BIN does not change the answer from 1.
  const Case cases[] = {
      {"nothing installed", {}, 0},
      {"marker beside the executable", {"LEDGORA/BIN/Versiont.dbf"}, 3},
      {"emp below the executable", {"LEDGORA/BIN/emp/nul.txt", "LEDGORA/BIN/emp/versionn.dbf"}, 2},
      {"emp beside the executable's folder",
       {"LEDGORA/emp/nul.txt", "LEDGORA/emp/Versionk.dbf", "LEDGORA/BIN/Versiont.dbf"}, 1},
      {"dbf beside the executable's folder", {"LEDGORA/dbf/nul.txt", "LEDGORA/dbf/VERSIONF.DBF"}, 4},
      {"first marker in order decides",
       {"LEDGORA/BIN/Versiont.dbf", "LEDGORA/BIN/Versionk.dbf"}, 1},
      {"emp without nul.txt is not looked at", {"LEDGORA/BIN/emp/Versiont.dbf"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty LEDGORA tree, so no marker from an earlier case can decide
    // the next one, and BIN is made again because the executable is placed in it.
    std::filesystem::remove_all(Path("LEDGORA"));
    MakeFolder("LEDGORA/BIN");
    for (const char* f : c.files) WriteFile(f, "");
    ExecutableIn("LEDGORA/BIN");
    EXPECT_EQ(NLINEAFROMDBF(), c.line);
  }
}

TEST_F(ProductFilesTest, ProductFromTheExecutablesInTheCurrentFolder) {
  StartIn("PROG");
  // With no executable in PROG the product is 0; one LedgoraW.exe, even empty, is enough to give
  // 1.
  EXPECT_EQ(NPRODUCTFROMEXE(), 0);
  WriteFile("PROG/LedgoraW.exe", "");
  EXPECT_EQ(NPRODUCTFROMEXE(), 1);
}

TEST_F(ProductFilesTest, RenameFile) {
  WriteFile("EMP/Old.dbf", "rows");
  WriteFile("EMP/Taken.dbf", "other");
  // A rename onto an existing file and a rename of a missing file both give -1 and change nothing,
  // which the later reads confirm: Taken.dbf keeps "other".
  EXPECT_EQ(FRENAMEFILE("C:\\EMP\\Old.dbf", "C:\\EMP\\Taken.dbf"), -1);
  EXPECT_EQ(FRENAMEFILE("C:\\EMP\\Missing.dbf", "C:\\EMP\\New.dbf"), -1);
  EXPECT_EQ(FRENAMEFILE("C:\\EMP\\Old.dbf", "C:\\EMP\\New.dbf"), 0);
  EXPECT_EQ(ReadFile("EMP/New.dbf"), "rows");
  EXPECT_EQ(ReadFile("EMP/Taken.dbf"), "other");
  EXPECT_FALSE(Exists("EMP/Old.dbf"));
}

TEST(UsersFunctions, EveryPublicFunctionIsRegistered) {
  FunctionTable table;
  RegisterFrameworkUsersFunctions(table);
  // Looked up by these upper-case names; a null from Find means the name was never registered.
  for (const char* name : {"NPRODUCTFROMEXE", "NLINEAFROMDBF", "NCLRTEXTPRODUCT", "FRENAMEFILE"}) {
    EXPECT_NE(table.Find(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace xb::framework
