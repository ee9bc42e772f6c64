/*
 * Tests ARRANQUE with the folders of drive C: arranged through the DriveTest fixture. It covers
 * the start path ARRANQUE records, the folder it moves to, and the SET options, print
 * destinations, handle budget and hand cursor it sets up. Further tests cover the Windows-style
 * current-directory calls, the debug message box and the registration of every public function.
 * Several tests call ARRANQUE more than once, because each call resets shared settings such as the
 * top-edition flag and the print destinations.
 */
#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/data/data_functions.h"
#include "framework/data/handle_budget.h"
#include "framework/data/message_hook.h"
#include "framework/data/startup.h"
#include "framework/data/working_date.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/object.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/data_fixture.h"

namespace xb::framework {
namespace {

using testing::DriveTest;

Value T(std::string_view s) { return Value::Text(s); }
Value L(bool b) { return Value::Logical(b); }

// Calls a registered function by name, as a stored expression does.
Value Call(std::string_view name, std::vector<Value>& args) {
  // Built once on first use: a private table holding the framework data functions, so calls go
  // through the same name lookup a stored expression uses.
  static FunctionTable* table = [] {
    static FunctionTable t;
    RegisterFrameworkDataFunctions(t);
    return &t;
  }();
  const FunctionInfo* f = table->Find(name);
  EXPECT_NE(f, nullptr) << name << " is not registered";
  // A missing name fails the EXPECT_NE above and is answered with nil instead of calling through a
  // null entry.
  return f == nullptr ? Value() : f->fn(Args(std::span<Value>(args)));
}

class StartupTest : public DriveTest {};

TEST_F(StartupTest, StartPathAndCurrentFolder) {
  struct Case {
    const char* name;
    const char* start_in;    // folder of drive C: the program starts in
    const char* exe_in;      // folder of drive C: holding the executable
    Value argument;          // start path given to ARRANQUE
    const char* start_path;  // CPATHSTART() afterwards
  };
  const Case cases[] = {
      {"started in C:\\WORK, executable in C:\\PROG", "WORK", "PROG", Value(), "\\WORK\\"},
      {"started at the root of the drive", "", "PROG", Value(), ".\\"},
      {"started two folders down", "DATA/WORK", "PROG", Value(), "\\DATA\\WORK\\"},
      {"argument kept as given", "WORK", "PROG", T("C:\\DATOS\\"), "C:\\DATOS\\"},
      {"argument ending in two backslashes", "WORK", "PROG", T("C:\\DATOS\\\\"), "C:\\DATOS\\"},
      {"trimmed argument ending in two backslashes", "WORK", "PROG", T(" C:\\D\\\\  "), "C:\\D\\"},
      {"argument with blanks otherwise kept", "WORK", "PROG", T(" C:\\D\\ "), " C:\\D\\ "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFolder(c.exe_in);
    StartIn(c.start_in);
    ExecutableIn(c.exe_in);
    // ARRANQUE returns false in each case and moves the current folder to the executable's folder.
    EXPECT_EQ(ARRANQUE(c.argument).logical(), false);
    EXPECT_EQ(CPATHSTART().text(), c.start_path);
    EXPECT_EQ(CurrentFolderOnC(), c.exe_in);
  }
}

TEST_F(StartupTest, CurrentFolderReadsBackAsWindowsFolder) {
  MakeFolder("PROG");
  StartIn("WORK");
  ExecutableIn("PROG");
  ARRANQUE();
  std::string buffer(255, ' ');
  // C:\PROG is 7 characters. It is written with a terminating zero into the first 8 positions, and
  // the string keeps its full length of 255.
  const int length = GETCURRENTDIRECTORY(255, buffer);
  EXPECT_EQ(length, 7);
  EXPECT_EQ(buffer.substr(0, 8), std::string("C:\\PROG\0", 8));
  EXPECT_EQ(buffer.size(), 255u) << "the rest of the buffer stays";
  // The start path, relative to the current drive, still names the start folder.
  EXPECT_TRUE(Exists("WORK"));
  // CPATHSTART is \WORK\, relative to the current drive, so changing to it returns 1 and lands
  // back in WORK.
  EXPECT_EQ(SETCURRENTDIRECTORY(CPATHSTART().text()), 1);
  EXPECT_EQ(CurrentFolderOnC(), "WORK");
}

TEST_F(StartupTest, MissingExecutableFolderLeavesCurrentFolder) {
  StartIn("WORK");
  // The executable's folder does not exist, so the move fails and the start folder stays current.
  ExecutableIn("GONE");
  ARRANQUE();
  EXPECT_EQ(CurrentFolderOnC(), "WORK");
  EXPECT_EQ(CPATHSTART().text(), "\\WORK\\");
}

TEST_F(StartupTest, RuntimeEnvironmentAfterStartUp) {
  MakeFolder("PROG");
  ExecutableIn("PROG");
  // Resets every SET option and turns EXACT off, so the test can see which options ARRANQUE leaves
  // untouched.
  Sets() = SetOptions();
  Sets().exact = false;
  ARRANQUE();
  const SetOptions& s = Sets();
  EXPECT_FALSE(s.confirm);
  EXPECT_EQ(s.date_format, "dd-mm-yy");
  EXPECT_TRUE(s.deleted);
  EXPECT_TRUE(s.escape);
  EXPECT_TRUE(s.exclusive);
  EXPECT_TRUE(s.intensity);
  EXPECT_FALSE(s.scoreboard);
  EXPECT_TRUE(s.wrap);
  EXPECT_EQ(s.epoch, 1920);
  EXPECT_FALSE(s.exact) << "SET EXACT is left as it was";
  EXPECT_EQ(DSETDATE().date(), Date::FromYmd(2011, 8, 1)) << "working date is today";

  // With CENTURY on, a second start-up widens the date format to four-digit years.
  Sets().century = true;
  ARRANQUE();
  EXPECT_EQ(Sets().date_format, "dd-mm-yyyy");
}

TEST_F(StartupTest, SettingsAfterStartUp) {
  MakeFolder("PROG");
  ExecutableIn("PROG");
  // Paths and flags stored before start-up are cleared by it. Only ARRANQUE's second and third
  // arguments turn the top edition and LKUDREL on.
  CPATHINFORME(T("C:\\INF\\"));
  CPATHEXE(T("C:\\PROG\\"));
  CPATHDBFDELEGACION(T("C:\\DELEG\\"));
  LKUDREL(L(true));
  ARRANQUE();
  EXPECT_EQ(CPATHINFORME().text(), "") << "a caller that needs the report folder must set it";
  EXPECT_EQ(CPATHEXE().text(), "");
  EXPECT_EQ(CPATHDBFDELEGACION().text(), "");
  EXPECT_FALSE(LKUDREL().logical());
  EXPECT_FALSE(LTOVARO().logical());
  EXPECT_TRUE(LDEST_PANTALLA().logical());
  EXPECT_TRUE(LDEST_IMPRESORA().logical());
  EXPECT_TRUE(LDEST_FICHERO().logical());
  EXPECT_TRUE(LDEST_HTML().logical());

  ARRANQUE(Value(), L(true), L(true));
  EXPECT_TRUE(LTOVARO().logical());
  EXPECT_TRUE(LKUDREL().logical());
}

TEST_F(StartupTest, HandleBudgetIsWhatWasGranted) {
  MakeFolder("PROG");
  ExecutableIn("PROG");
  // The budget is zeroed first, so the value read afterwards can only come from ARRANQUE.
  NHANDLERS(Value::Int(0));
  ARRANQUE();
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  // An unlimited hard limit becomes 1e9, so min(2000, hard) gives the 2000 requested; a finite
  // hard limit below 2000 caps the grant instead.
  const double hard = limit.rlim_max == RLIM_INFINITY ? 1e9 : static_cast<double>(limit.rlim_max);
  EXPECT_EQ(NHANDLERS().num(), std::min(2000.0, hard));
  EXPECT_GE(static_cast<double>(limit.rlim_cur), NHANDLERS().num()) << "the limit was raised";
}

TEST_F(StartupTest, NetworkAndTopEditionAreOneSetting) {
  // LTOVARO and LNETWORK read and write one shared value, so a change through either one is seen
  // through the other.
  LTOVARO(L(true));
  EXPECT_TRUE(LNETWORK().logical());
  LNETWORK(L(false));
  EXPECT_FALSE(LTOVARO().logical());
  EXPECT_FALSE(LNETWORK(Value()).logical()) << "nil reads without storing";
}

TEST_F(StartupTest, SpreadsheetDestinationFollowsTopEditionWhenRecomputed) {
  MakeFolder("PROG");
  ExecutableIn("PROG");
  // A second argument of true turns the top edition on, which enables the spreadsheet destination.
  ARRANQUE(Value(), L(true));
  EXPECT_TRUE(LDEST_EXCEL().logical());

  ARRANQUE();  // resets the shared flag, as MAIN knows
  EXPECT_FALSE(LTOVARO().logical());
  EXPECT_FALSE(LDEST_EXCEL().logical());

  // Changing the flag alone leaves the destinations as they were. UPDATEPRINTINGOPTIONS recomputes
  // them, and only the spreadsheet destination follows the flag while HTML stays on.
  LTOVARO(L(true));
  EXPECT_FALSE(LDEST_EXCEL().logical()) << "not recomputed yet";
  UPDATEPRINTINGOPTIONS();
  EXPECT_TRUE(LDEST_EXCEL().logical());
  LTOVARO(L(false));
  UPDATEPRINTINGOPTIONS();
  EXPECT_FALSE(LDEST_EXCEL().logical());
  EXPECT_TRUE(LDEST_HTML().logical());
}

TEST_F(StartupTest, HandCursorComesFromTheLoader) {
  MakeFolder("PROG");
  ExecutableIn("PROG");
  std::vector<std::string> asked;
  // Swaps in a loader that records each name asked for, and puts the previous loader back after
  // start-up.
  CursorLoader previous = SetCursorLoader([&](std::string_view name) {
    asked.emplace_back(name);
    return T("cursor");
  });
  ARRANQUE();
  SetCursorLoader(std::move(previous));
  EXPECT_EQ(asked, std::vector<std::string>{"HAND"});
  EXPECT_EQ(OHAND().text(), "cursor");

  // With the previous loader back in place, start-up leaves the hand cursor nil.
  ARRANQUE();
  EXPECT_TRUE(OHAND().IsNil()) << "no kit, no cursor";
}

// Builds a dynamic object of the given class with an empty oCursor member, shaped like a control.
std::shared_ptr<DynamicObject> Control(std::string_view class_name) {
  auto control = std::make_shared<DynamicObject>(class_name);
  control->AddMember("oCursor");
  return control;
}

TEST_F(StartupTest, HandCursorGoesToButtonsOnly) {
  MakeFolder("PROG");
  ExecutableIn("PROG");
  CursorLoader previous = SetCursorLoader([](std::string_view) { return T("hand"); });
  ARRANQUE();
  SetCursorLoader(std::move(previous));

  auto button = Control("TBUTTON");
  auto bitmap_button = Control("TBTNBMP");
  auto label = Control("TSAY");
  const Value controls = Value::NewArray({Value::FromObject(button), Value::FromObject(label),
                                          T("not a control"), Value::FromObject(bitmap_button)});
  // Only the TBUTTON and TBTNBMP objects get the cursor; the TSAY object and the plain text are
  // skipped, and the call still returns true.
  EXPECT_TRUE(OCURSORHAND(controls));
  EXPECT_EQ(button->FindMember("oCursor")->AsText(), "hand");
  EXPECT_EQ(bitmap_button->FindMember("oCursor")->AsText(), "hand");
  EXPECT_TRUE(label->FindMember("oCursor")->IsNil());

  // With remove set, the cursor goes back to nil. A non-object argument is accepted and also
  // returns true.
  EXPECT_TRUE(OCURSORHAND(Value::FromObject(button), /*remove=*/true));
  EXPECT_TRUE(button->FindMember("oCursor")->IsNil());
  EXPECT_TRUE(OCURSORHAND(Value::Int(5)));
}

TEST_F(StartupTest, CurrentDirectoryThroughTheFunctionTable) {
  StartIn("WORK");
  // A buffer too short: the length needed (terminator included) and the buffer untouched.
  std::vector<Value> args = {Value::Int(5), T("xxxxx")};
  // C:\WORK is 7 characters, so 8 are needed with the terminator, and the 5-character buffer is
  // not written.
  EXPECT_EQ(Call("GETCURRENTDIRECTORY", args).num(), 8);
  EXPECT_EQ(args[1].text(), "xxxxx");

  args = {Value::Int(260), T(std::string(20, ' '))};
  EXPECT_EQ(Call("GETCURRENTDIRECTORY", args).num(), 7);
  EXPECT_EQ(args[1].text().substr(0, 7), "C:\\WORK");

  // At the root the directory is C:\, 3 characters long.
  StartIn("");
  std::string buffer(10, ' ');
  EXPECT_EQ(GETCURRENTDIRECTORY(10, buffer), 3);
  EXPECT_EQ(buffer.substr(0, 3), "C:\\");

  args = {T("C:\\nowhere")};
  // A failed change returns 0 and leaves the current folder. The later call finds the folder Prog
  // even though the case differs.
  EXPECT_EQ(Call("SETCURRENTDIRECTORY", args).num(), 0);
  EXPECT_EQ(CurrentFolderOnC(), "");
  MakeFolder("Prog");
  args = {T("c:\\PROG")};
  EXPECT_EQ(Call("SETCURRENTDIRECTORY", args).num(), 1);
  EXPECT_EQ(CurrentFolderOnC(), "Prog");
}

TEST_F(StartupTest, DefaultDialogFont) {
  EXPECT_EQ(CFONTNAME(), "MS Sans Serif");
  EXPECT_EQ(NFONTVSIZE(), 0);
  EXPECT_EQ(NFONTHSIZE(), -11);
}

TEST_F(StartupTest, DebugMessageDefaultsItsTexts) {
  ScopedMessageRecorder boxes;
  MSGDEBUG();
  MSGDEBUG(T("Traza"), T("Depuración"_w));
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].kind, MessageBox::kInfo);
  // With no arguments, both text and title default to ".", and LCONTROLQZ reads true afterwards.
  EXPECT_EQ(boxes.shown[0].text, ".");
  EXPECT_EQ(boxes.shown[0].title, ".");
  EXPECT_EQ(boxes.shown[1].text, "Traza");
  EXPECT_EQ(boxes.shown[1].title, "Depuración"_w);
  EXPECT_TRUE(LCONTROLQZ());
}

TEST_F(StartupTest, EveryPublicFunctionIsRegistered) {
  // A fresh table, so only RegisterFrameworkDataFunctions can have put these names there.
  FunctionTable table;
  RegisterFrameworkDataFunctions(table);
  for (const char* name :
       {"ARRANQUE", "CPATHSTART", "CPATHEXE", "CPATHINFORME", "CPATHDBFDELEGACION", "LNETWORK",
        "LTOVARO", "LKUDREL", "OHAND", "LDEST_PANTALLA", "LDEST_IMPRESORA", "LDEST_FICHERO",
        "LDEST_HTML", "LDEST_EXCEL", "UPDATEPRINTINGOPTIONS", "CFONTNAME", "NFONTVSIZE",
        "NFONTHSIZE", "OCURSORHAND", "GETCURRENTDIRECTORY", "SETCURRENTDIRECTORY",
        "GETPATHSHORT", "MSGDEBUG", "LCONTROLQZ", "QZCOPYFILE", "PATHCORTO",
        "GETDEFAULTFONTNAME", "GETDEFAULTFONTHEIGHT", "NSYSSIZE", "DSETDATE", "CMES",
        "DADDMONTHS", "CEMPCODIGO", "QZ_LPRIMERO", "NERRORCODE", "NHANDLERS", "CCODUSUARIO",
        "CCODUSER", "CUSUARIO", "LISTACTIL"}) {
    EXPECT_NE(table.Find(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace xb::framework
