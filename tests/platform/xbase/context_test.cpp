// The runtime's context and the program's set-up: a missing module stops the set-up and is named;
// one reset puts back what the set-up left; a context of one's own leaves the program's alone.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/os/ini_file.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"
#include "platform/xbase/error.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/memvar.h"
#include "platform/xbase/program.h"
#include "platform/xbase/sets.h"

namespace xb::context_test {

// The two functions return different texts, so CallText shows which registration of MARKER is in
// force.
Value Marker(Args) { return Value::Text("from the program"); }
Value Replacement(Args) { return Value::Text("from a test"); }

// The hook sets decimals to 4, not the default, so a later check of decimals shows whether the
// hook ran.
Module MarkerModule() {
  return {.name = "marker",
          .needs = {"runtime"},
          .register_functions = [](FunctionTable& t) { t.Register("MARKER", Marker); },
          .install_hooks = [] { Sets().decimals = 4; }};
}

// A name that is missing, or registered with no body, gives "<undefined>". Otherwise the function
// is called with no arguments.
std::string CallText(std::string_view name) {
  const FunctionInfo* f = Functions().Find(name);
  if (f == nullptr || f->fn == nullptr) return "<undefined>";
  std::vector<Value> none;
  return f->fn(Args(std::span<Value>(none))).text();
}

TEST(ProgramSetUpTest, AMissingModuleIsNamedAndNothingIsSetUp) {
  struct Row {
    const char* name;
    std::vector<Module> modules;
    std::string error;
  };
  // The module that is needed is either absent or listed after the one that needs it. Both give
  // the same message, so the order of the list matters.
  const std::vector<Row> rows = {
      {"need absent", {MarkerModule()},
       "module \"marker\" needs module \"runtime\", which this program does not set up before it"},
      {"need listed after", {MarkerModule(), RuntimeModule()},
       "module \"marker\" needs module \"runtime\", which this program does not set up before it"},
      {"expressions without the runtime", {expr::ExpressionModule()},
       "module \"expressions\" needs module \"runtime\", which this program does not set up "
       "before it"},
  };
  // Set-up runs in a context of the test's own, so the failing rows and the registrations leave
  // the program's context as it was.
  Context own;
  ScopedContext scoped(own);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SetUpProgram(row.modules), row.error);
    // After each failure nothing is half set up: MARKER is not registered and the context records
    // no modules.
    EXPECT_EQ(Functions().Find("MARKER"), nullptr);
    EXPECT_TRUE(own.modules().empty());
  }
  // An empty text means success. The same two modules work when runtime comes first.
  EXPECT_EQ(SetUpProgram({RuntimeModule(), MarkerModule()}), "");
  EXPECT_EQ(CallText("MARKER"), "from the program");
  EXPECT_EQ(Sets().decimals, 4);
}

TEST(ContextTest, ResetPutsBackWhatTheSetUpLeft) {
  Context own;
  ScopedContext scoped(own);
  ASSERT_EQ(SetUpProgram({RuntimeModule(), MarkerModule()}), "");
  os::ManualClock clock;
  os::CurrentOsState().clock = &clock;
  os::SetDriveRoot('C', "/tmp");
  Functions().Register("MARKER", Replacement);
  Sets().decimals = 7;
  Sets().exact = true;
  Memvars().Public("NCOUNT", Value::Int(3));
  SetErrorHandler([](Error&) { return ErrorAnswer{}; });
  SetErrorLevel(2);
  SetNetErr(true);
  os::SetWindowsFolder("/tmp");
  expr::SetWorkBudget(1);

  // Every change made above must be undone by this single call.
  ResetContext();

  EXPECT_EQ(CallText("MARKER"), "from the program");
  // The value is 4, not the default, so the reset runs the module's hooks again instead of only
  // clearing the sets.
  EXPECT_EQ(Sets().decimals, 4) << "the module's hook runs again";
  EXPECT_FALSE(Sets().exact);
  EXPECT_FALSE(Memvars().Exists("NCOUNT"));
  EXPECT_EQ(ErrorLevel(), 0);
  EXPECT_FALSE(NetErr());
  EXPECT_NE(&os::CurrentClock(), static_cast<os::Clock*>(&clock));
  EXPECT_EQ(os::DriveRoot('C'), "");
  EXPECT_EQ(os::WindowsFolder(), "");
  int errors = 0;
  SetErrorHandler([&errors](Error&) {
    ++errors;
    return ErrorAnswer{};
  });
  // The work budget was set to 1 before the reset. Two calls that run with no error show the reset
  // restored the budget.
  const expr::CompileResult calls = expr::Compile("LEN('a') + LEN('bc')");
  ASSERT_TRUE(calls.ok());
  EXPECT_EQ(calls.expression->Eval().num(), 3);
  EXPECT_EQ(errors, 0) << "the call budget goes with the reset";
}

// Each destruction is counted, which shows when a context drops the state it keeps in a slot.
struct Counter {
  int value = 0;
  static int destroyed;
  ~Counter() { ++destroyed; }
};
int Counter::destroyed = 0;
constinit ContextSlot<Counter> kCounter("test counter");

TEST(ContextTest, SlotsAreEachContextsOwnAndGoWithTheReset) {
  Counter::destroyed = 0;
  // The value is written in the program's context before the test's own context takes over.
  CurrentContext().Get(kCounter).value = 5;
  Sets().decimals = 6;
  {
    Context own;
    ScopedContext scoped(own);
    EXPECT_EQ(CurrentContext().Get(kCounter).value, 0);
    EXPECT_EQ(Sets().decimals, SetOptions().decimals);
    CurrentContext().Get(kCounter).value = 9;
  }
  // Leaving the scope destroys the own context's Counter only, and the program's Counter still
  // holds 5.
  EXPECT_EQ(Counter::destroyed, 1) << "the own context's state goes with it";
  EXPECT_EQ(CurrentContext().Get(kCounter).value, 5);
  EXPECT_EQ(Sets().decimals, 6);
  // The reset destroys the program's Counter too, and the next Get finds a new one at 0.
  ResetContext();
  EXPECT_EQ(Counter::destroyed, 2);
  EXPECT_EQ(CurrentContext().Get(kCounter).value, 0);
}

TEST(ContextTest, AMemoryVariableFoundInOneContextIsNotReadInAnother) {
  Memvars().Public("CNAME", Value::Text("outer"));
  const expr::CompileResult read = expr::Compile("CNAME");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.expression->Eval().text(), "outer");
  Context own;
  ScopedContext scoped(own);
  ASSERT_EQ(SetUpProgram({RuntimeModule(), expr::ExpressionModule()}), "");
  Memvars().Public("CNAME", Value::Text("inner"));
  // The same compiled name reads the context that is current when it runs, not the one where it
  // first found CNAME.
  EXPECT_EQ(read.expression->Eval().text(), "inner");
}

}  // namespace xb::context_test
