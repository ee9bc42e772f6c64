// The dynamic library call: libraries known by our table load, others fail as a missing DLL;
// entry points run our functions; an unknown entry point is a runtime error naming it.
#include "platform/kit/dll_call.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/xbase/context.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "tests/platform/os/temp_folder_fixture.h"

namespace xb::kit {
namespace {

// The current folder is the temporary root, so relative paths such as ".\\Destino" resolve inside
// it. The DLL functions are registered in the table that `Call` searches.
class DllCallTest : public os::testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::filesystem::current_path(root_);
    RegisterDllFunctions(Functions());
  }
  // `Find`'s result is used without a check, so only registered names may be passed.
  Value Call(const char* name, std::vector<Value> args) {
    return Functions().Find(name)->fn(Args(args));
  }
};

// A name loads whatever its case, with or without ".dll" and behind a folder path. A handle above
// 32 means a load; 2 means a missing library.
TEST_F(DllCallTest, LibrariesLoadByAnySpellingOfTheirName) {
  struct Case {
    const char* name;
    bool loads;
  } cases[] = {
      {"Kernel32", true},
      {"KERNEL32.DLL", true},
      {"C:\\WINDOWS\\SYSTEM\\kernel32.dll", true},
      {"User32.dll", true},
      {"mapi32.dll", false},
      {"hhctrl.ocx", false},
      {"EncDecFL.dll", false},
  };
  for (const Case& c : cases) {
    const int handle = LoadLibrary(c.name);
    if (c.loads) {
      EXPECT_GT(handle, 32) << c.name;
      EXPECT_TRUE(FreeLibrary(handle)) << c.name;
    } else {
      EXPECT_EQ(handle, 2) << c.name << ": a missing library, as Windows reports one";
    }
  }
  // A loaded handle plus one is not a library, so freeing it fails.
  EXPECT_FALSE(FreeLibrary(LoadLibrary("Kernel32") + 1)) << "not a library handle";
}

TEST_F(DllCallTest, KernelFileCallsWorkOnWindowsPaths) {
  const int lib = Call("LOADLIBRARY", {Value::Text("Kernel32.dll")}).num();
  const int create_dir = Call("GETPROCADDRESS", {Value::Int(lib), Value::Text("CreateDirectoryA")}).num();
  const int create_file = Call("GETPROCADDRESS", {Value::Int(lib), Value::Text("CreateFileA")}).num();
  const int close = Call("GETPROCADDRESS", {Value::Int(lib), Value::Text("CloseHandle")}).num();
  const int erase = Call("GETPROCADDRESS", {Value::Int(lib), Value::Text("DeleteFileA")}).num();
  EXPECT_TRUE(Call("CALLDLL", {Value::Int(create_dir), Value::Text(".\\Destino"), Value::Int(0)}).logical());
  EXPECT_TRUE(Exists("Destino"));
  // As the HTML output tests a folder: create always, normal attributes, then close and erase.
  const Value handle = Call("CALLDLL", {Value::Int(create_file), Value::Text(".\\destino\\\\~TEST.TST"),
                                        Value::Int(0), Value::Int(0), Value::Int(0), Value::Int(2),
                                        Value::Int(128), Value::Int(0)});
  ASSERT_NE(handle.num(), -1);
  EXPECT_TRUE(Exists("Destino/~TEST.TST"));
  EXPECT_TRUE(Call("CALLDLL", {Value::Int(close), handle}).logical());
  // Closing the same handle a second time answers false.
  EXPECT_FALSE(Call("CALLDLL", {Value::Int(close), handle}).logical()) << "closed once";
  // Deleting works with a different spelling of the name.
  EXPECT_TRUE(Call("CALLDLL", {Value::Int(erase), Value::Text(".\\Destino\\~test.tst")}).logical());
  EXPECT_FALSE(Exists("Destino/~TEST.TST"));
  // Creation mode 3 on a folder that does not exist gives -1.
  const Value missing = Call("CALLDLL", {Value::Int(create_file), Value::Text(".\\nada\\x.tst"),
                                         Value::Int(0), Value::Int(0), Value::Int(0), Value::Int(3),
                                         Value::Int(128), Value::Int(0)});
  EXPECT_EQ(missing.num(), -1);
  EXPECT_TRUE(Call("FREELIBRARY", {Value::Int(lib)}).logical());
  EXPECT_EQ(Call("GETPROCADDRESS", {Value::Int(lib), Value::Text("CloseHandle")}).num(), 0)
      << "a freed library answers no entry point";
}

// A reset forgets every loaded handle, so an old handle no longer frees. Loading again still finds
// the built-in entry points.
TEST_F(DllCallTest, TheContextsResetForgetsLoads) {
  const int lib = LoadLibrary("Kernel32");
  ASSERT_NE(lib, 0);
  ResetContext();
  EXPECT_FALSE(FreeLibrary(lib));
  EXPECT_NE(GetProcAddress(LoadLibrary("Kernel32"), "GetTickCount"), 0) << "the built-ins stay";
}

TEST_F(DllCallTest, DriveTypes) {
  os::SetDriveRoot('C', root_);
  struct Case {
    const char* root;
    int type;
  } cases[] = {
      {"C:\\", 3},       // a drive with a folder: fixed
      {"c:\\", 3},
      {"D:\\", 1},       // no folder for the drive: no root folder
      {"C:\\nada\\", 1},
  };
  for (const Case& c : cases) {
    std::vector<Value> args = {Value::Text(c.root)};
    // A drive letter in either case with an existing folder gives 3. A drive without a folder, or
    // a folder that does not exist, gives 1.
    EXPECT_EQ(CallDll("Kernel32", "GetDriveTypeA", Args(args)).num(), c.type) << c.root;
  }
}

TEST_F(DllCallTest, OurOwnEntriesAndUnknownOnes) {
  RegisterDllFunction("EncDecFL.dll", "Encripta", [](Args a) -> Value {
    return Value::Text("<" + std::string(a[0].AsText()) + ">");
  });
  std::vector<Value> args = {Value::Text("abc")};
  // The entry registered under "EncDecFL.dll" is found by "encdecfl".
  EXPECT_EQ(CallDll("encdecfl", "Encripta", Args(args)).text(), "<abc>");

  std::vector<Error> raised;
  // The handler substitutes 0, so each failing call returns 0 instead of stopping the test, and
  // the raised errors are kept.
  ErrorHandler previous = SetErrorHandler([&](Error& e) {
    raised.push_back(e);
    return ErrorAnswer{ErrorAnswer::kSubstitute, Value::Int(0)};
  });
  const int lib = LoadLibrary("Kernel32");
  // `GetProcAddress` answers a nonzero address even for an entry with no function behind it, so
  // the error comes only when it is called.
  const int proc = GetProcAddress(lib, "GetDiskFreeSpaceExA");
  EXPECT_NE(proc, 0);
  std::vector<Value> none;
  EXPECT_EQ(CallDll(proc, Args(none)).num(), 0);
  // A number that was never handed out as an entry point raises an error as well.
  EXPECT_EQ(CallDll(4711, Args(none)).num(), 0);
  // The previous handler is restored before the assertions, so a failing assertion cannot leave
  // the test handler installed.
  SetErrorHandler(previous);
  ASSERT_EQ(raised.size(), 2u);
  EXPECT_EQ(raised[0].description, "Entry point not found");
  // The operation names the library in upper case, then "!" and the entry.
  EXPECT_EQ(raised[0].operation, "KERNEL32!GetDiskFreeSpaceExA");
  EXPECT_EQ(raised[0].gencode, kGenNoFunc);
}

}  // namespace
}  // namespace xb::kit
