// BREAK and recovery points, the shadow call stack, NETERR() and ERRORLEVEL().
#include "platform/xbase/error.h"

#include <gtest/gtest.h>

#include "platform/xbase/call_stack.h"
#include "platform/xbase/memvar.h"
#include "tests/platform/xbase/expression_fixture.h"

namespace xb::expr_test {
namespace {

using runtime_test::ErrorRecorder;

// Recover runs its body and gives the value passed to BREAK, or nothing when the body finishes;
// the steps after the BREAK in the same comma list never run, so nDespues is never created.
TEST_F(ExpressionTest, BreakLeavesForTheNearestRecoveryPointWithItsValue) {
  std::optional<Value> broke = Recover([&] {
    Evaluate("nAntes := 1, Break( 'salida' ), nDespues := 2");
  });
  ASSERT_TRUE(broke.has_value());
  EXPECT_EQ(broke->text(), "salida");
  EXPECT_TRUE(Memvars().Exists("nAntes"));
  EXPECT_FALSE(Memvars().Exists("nDespues"));

  EXPECT_FALSE(Recover([&] { Evaluate("1 + 1"); }).has_value());

  // The inner recovery point takes the BREAK; the outer body goes on.
  bool went_on = false;
  std::optional<Value> outer = Recover([&] {
    std::optional<Value> inner = Recover([&] { Evaluate("Break( 7 )"); });
    EXPECT_EQ(inner->num(), 7);
    went_on = true;
  });
  EXPECT_FALSE(outer.has_value());
  EXPECT_TRUE(went_on);
}

// The checks after the loop show that each CallFrame, each PrivateScope and the Clientes->
// selection are undone as the BREAK passes out through them.
TEST_F(ExpressionTest, BreakUnwindsFramesPrivatesAndAreaSelection) {
  host_.Open("Clientes", {{"NOMBRE", Value::Text("Ana")}});
  const int second = host_.Open("Proveed", {{"NOMBRE", Value::Text("Acme")}});
  // The depth is taken before any frame is pushed, so it can be compared once every Recover has
  // returned.
  const std::size_t depth = CallDepth();
  Recover([&] {
    CallFrame frame("LNETUSE", 10);
    PrivateScope scope;
    Memvars().Private("cTemporal", Value::Text("x"));
    Evaluate("Clientes->( Eval( {|| Break( NOMBRE )} ) )");
  });
  // A BREAK while the arguments of a call are being evaluated (the first one already built),
  // with few arguments and with many.
  for (const char* text : {"Len( NOMBRE + Space( 40 ), Break( 'en argumento' ) )",
                           "Len( NOMBRE + Space( 40 ), Break( 'en argumento' ), 3, 4, 5 )"}) {
    std::optional<Value> broke = Recover([&] {
      CallFrame frame("ACTUALIZA", 1);
      Evaluate(text);
    });
    ASSERT_TRUE(broke.has_value()) << text;
    EXPECT_EQ(broke->text(), "en argumento");
  }
  EXPECT_EQ(CallDepth(), depth);
  EXPECT_EQ(CallDepth(), depth);
  EXPECT_EQ(host_.CurrentArea(), second);
  EXPECT_FALSE(Memvars().Exists("cTemporal"));
}

// Describes each frame in CallStackSnapshot's order as NAME(line), then its parameters as
// CVALTOCHAR gives them, and ends each frame with a semicolon; the test below expects the
// innermost frame first.
Value StackSeenByCallee(Args) {
  std::string names;
  for (const FrameInfo& f : CallStackSnapshot()) {
    names += f.name + "(" + std::to_string(f.line) + ")";
    for (const Value& p : f.params) names += " " + CVALTOCHAR(p);
    names += ";";
  }
  return Value::Text(names);
}

TEST_F(ExpressionTest, CallStackNamesEachLevel) {
  Functions().Register("PEEKSTACK", StackSeenByCallee);
  CallFrame outer("MAIN", 3);
  CallFrame inner("LNETUSE", 0);
  inner.SetLine(42);
  // ProcName( 5 ) is past the outermost frame, so it gives an empty text.
  EXPECT_EQ(Show("ProcName( 0 ) + '/' + ProcName( 1 ) + '/' + ProcName( 5 )"), "LNETUSE/MAIN/");
  // ProcLine() is 42, from SetLine, and ProcLine( 1 ) is MAIN's 3, so the sum 45 shows as text.
  EXPECT_EQ(Show("ProcLine() + ProcLine( 1 )"), "45");
  EXPECT_EQ(Show("PeekStack( 'Empresa', 2 )"), "PEEKSTACK(0) Empresa 2;LNETUSE(42);MAIN(3);");
  EXPECT_EQ(ProcName(0), "LNETUSE");
  EXPECT_EQ(ProcLine(1), 3);
}

TEST_F(ExpressionTest, NetErrAndErrorLevelAnswerTheirFormerSetting) {
  // Both settings are reset before and after because they outlast the expression that sets them;
  // NetErr( .T. ) answers the former .f. and leaves .t. behind.
  SetNetErr(false);
  EXPECT_EQ(Show("NetErr( .T. )"), ".f.");
  EXPECT_TRUE(NetErr());
  EXPECT_EQ(Show("NetErr()"), ".t.");
  SetNetErr(false);

  SetErrorLevel(0);
  EXPECT_EQ(Show("ErrorLevel( 1 )"), "0");
  EXPECT_EQ(ErrorLevel(), 1);
  EXPECT_EQ(Show("ErrorLevel()"), "1");
  SetErrorLevel(0);
}

TEST_F(ExpressionTest, HandlerAnswersBecomeTheResult) {
  {
    // The handler's 0 replaces the failed division, so 0 + 1 gives 1.
    ErrorRecorder errors(ErrorRecorder::Substitute(Value::Num(0)));
    EXPECT_EQ(Show("10 / 0 + 1"), "1");
  }
  {
    ErrorRecorder errors;  // default: the failed operation gives nil
    EXPECT_EQ(Show("ValType( nosuchvar )"), "U");
    EXPECT_EQ(errors.errors.size(), 1u);
  }
}

}  // namespace
}  // namespace xb::expr_test
