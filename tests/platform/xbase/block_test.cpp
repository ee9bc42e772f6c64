// Code blocks compiled from text and written in C++, and memvars.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/xbase/codeblock.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/memvar.h"
#include "tests/platform/xbase/expression_fixture.h"

namespace xb::expr_test {
namespace {

using runtime_test::ErrorRecorder;

Value Call(const BlockRef& block, std::vector<Value> args = {}) {
  return block->Eval(std::move(args));
}

TEST_F(ExpressionTest, BlocksTakeParametersAndReturnTheirLastExpression) {
  BlockRef add = CompileBlock("{|a, b| a + b}");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(Call(add, {Value::Num(2), Value::Num(3)}).num(), 5);
  EXPECT_EQ(add->Source(), "{|a, b| a + b}");
  // Missing arguments are nil; extra ones are ignored.
  BlockRef kind = CompileBlock("{|a, b| ValType( b )}");
  EXPECT_EQ(Call(kind, {Value::Num(1)}).text(), "U");
  EXPECT_EQ(Call(kind, {Value::Num(1), Value::Text("x"), Value::Num(3)}).text(), "C");
  // Several expressions in order; a parameter may be assigned.
  BlockRef steps = CompileBlock("{|x| x := x * 2, x := x + 1, x}");
  EXPECT_EQ(Call(steps, {Value::Num(5)}).num(), 11);
  EXPECT_TRUE(Call(CompileBlock("{||}")).IsNil());
}

TEST_F(ExpressionTest, StoredActionsBecomeBlocks) {
  struct Case {
    const char* text;
    const char* result;
    const char* source;
  };
  const Case cases[] = {
      // A menu action is stored as "{ ||" + action + "}".
      {"{ ||nValor := 5, nValor * 2}", "10", "{ ||nValor := 5, nValor * 2}"},
      {"  {|| 'a' + 'b' }  ", "ab", "{|| 'a' + 'b' }"},
      // A report function is stored as a bare expression.
      {"Upper( 'x' ) + Str( 1, 1 )", "X1", "{|| Upper( 'x' ) + Str( 1, 1 ) }"},
      {"{|| 1 }[1]", "", ""},  // not a block literal alone: the body of a block, giving nil
  };
  for (const Case& c : cases) {
    ErrorRecorder errors;
    BlockRef b = CompileBlock(c.text);
    ASSERT_NE(b, nullptr) << c.text;
    EXPECT_EQ(CVALTOCHAR(Call(b)), c.result) << c.text;
    if (*c.source != '\0') {
      EXPECT_EQ(b->Source(), c.source) << c.text;
    }
  }
}

TEST_F(ExpressionTest, ABlockThatDoesNotCompileRaisesItsError) {
  ErrorRecorder errors;
  EXPECT_EQ(CompileBlock("{ ||Agenda(}"), nullptr);
  ASSERT_EQ(errors.errors.size(), 1u);
  EXPECT_EQ(errors.errors[0].gencode, kGenSyntax);
}

TEST_F(ExpressionTest, NestedBlocksKeepTheOuterParameters) {
  BlockRef adder = CompileBlock("{|x| {|y| x + y}}");
  Value add10 = Call(adder, {Value::Num(10)});
  Value add20 = Call(adder, {Value::Num(20)});
  ASSERT_TRUE(add10.IsBlock());
  // Each inner block keeps its own x, after the outer block has returned.
  EXPECT_EQ(Call(add10.block(), {Value::Num(5)}).num(), 15);
  EXPECT_EQ(Call(add20.block(), {Value::Num(5)}).num(), 25);
  // An inner block that assigns the outer parameter changes what the outer block sees.
  BlockRef counter = CompileBlock("{|n| b := {|| n := n + 1}, Eval( b ), Eval( b ), n}");
  EXPECT_EQ(Call(counter, {Value::Num(0)}).num(), 2);
  // Three levels.
  EXPECT_EQ(CVALTOCHAR(Evaluate("Eval( Eval( Eval( {|a| {|b| {|c| a + b + c}}}, 'x' ), 'y' ), 'z' )")),
            "xyz");
}

// A block keeps the compiled code it runs, whatever made it and whatever became of that since.
TEST_F(ExpressionTest, BlocksOutliveTheCompileThatMadeThem) {
  struct Case {
    const char* name;
    BlockRef (*make)();
  };
  const Case cases[] = {
      {"a block literal evaluated once",
       [] { return Evaluate("{|x| x + cTail}").block(); }},
      {"a stored action", [] { return CompileBlock("cArg + cTail"); }},
      {"the inner block of a block that is gone",
       [] {
         BlockRef outer = CompileBlock("{|x| {|| x + cTail}}");
         return outer->Eval({Value::Text("arg")}).block();
       }},
      {"a block from a macro whose text changed",
       [] {
         Memvars().Public("cMacro", Value::Text("{|x| x + cTail}"));
         ExpressionRef e = Compile("&cMacro").expression;
         Value block = e->Eval();
         Memvars().Set("cMacro", Value::Text("{|x| 'another text'}"));
         e->Eval();  // compiles the new text in place of the old one
         return block.block();
       }},
  };
  Memvars().Public("cTail", Value::Text("!"));
  Memvars().Public("cArg", Value::Text("arg"));
  for (const Case& c : cases) {
    BlockRef block = c.make();
    ASSERT_NE(block, nullptr) << c.name;
    // Other compiles take the memory anything freed by now left.
    for (int i = 0; i < 20; ++i) Evaluate("{|a, b| a + b + Str( 1 )}");
    EXPECT_EQ(CVALTOCHAR(Call(block, {Value::Text("arg")})), "arg!") << c.name;
  }
}

BlockRef& HeldAction() {
  static BlockRef action;
  return action;
}

TEST_F(ExpressionTest, ABlockMayReleaseItselfWhileItRuns) {
  // As a menu action that rebuilds the menu holding it: the menu holds the only reference.
  Functions().Register("DROPACTION", [](Args) {
    HeldAction().reset();
    return Value();
  });
  HeldAction() = CompileBlock("{|x| y := {|| x * 10}, DropAction(), Eval( y ) + Len( 'abc' )}");
  CodeBlock* running = HeldAction().get();
  EXPECT_EQ(running->Eval({Value::Num(4)}).num(), 43);
  EXPECT_EQ(HeldAction(), nullptr);
}

TEST_F(ExpressionTest, NativeBlocksAndEval) {
  BlockRef twice = MakeNativeBlock([](Args a) { return Value::Num(a[0].AsNumber() * 2); });
  Memvars().Public("bTwice", Value::FromBlock(twice));
  EXPECT_EQ(Eval("Eval( bTwice, 21 )").num(), 42);
  EXPECT_EQ(Eval("bTwice:Eval( 4 )").num(), 8);
  EXPECT_EQ(EvalValue(Value::FromBlock(twice), {Value::Num(1)}).num(), 2);
  ErrorRecorder errors;
  EXPECT_TRUE(Eval("Eval( 5 )").IsNil());
  ASSERT_EQ(errors.errors.size(), 1u);
  EXPECT_EQ(errors.errors[0].gencode, kGenNoMethod);
}

TEST_F(ExpressionTest, CallsByNameAndActionBlocks) {
  EXPECT_FALSE(CallIfRegistered("NOSUCHSTEP").has_value());
  EXPECT_TRUE(CallRegisteredOrNil("NOSUCHSTEP", {Value::Num(1)}).IsNil());
  Functions().Register("EMPTYSTEP", nullptr);  // a name registered without a body is missing
  EXPECT_FALSE(CallIfRegistered("EMPTYSTEP").has_value());
  EXPECT_TRUE(CallRegisteredOrNil("EMPTYSTEP").IsNil());
  Functions().Register("ADDUP", [](Args a) { return Value::Num(a[0].AsNumber() + a[1].AsNumber()); });
  const std::optional<Value> sum = CallIfRegistered("AddUp", {Value::Num(2), Value::Num(3)});
  ASSERT_TRUE(sum.has_value());
  EXPECT_EQ(sum->num(), 5);
  EXPECT_EQ(CallRegisteredOrNil("addup", {Value::Num(1), Value::Num(1)}).num(), 2);

  int runs = 0;
  const Value action = ActionBlock([&runs] { ++runs; });
  EXPECT_TRUE(EvalValue(action, {Value::Num(9)}).IsNil());
  EXPECT_EQ(runs, 1);
}

TEST_F(ExpressionTest, RunawayRecursionIsAnErrorNotACrash) {
  ErrorRecorder errors;
  Eval("bLoop := {|| Eval( bLoop )}, Eval( bLoop )");
  ASSERT_FALSE(errors.errors.empty());
  EXPECT_EQ(errors.errors[0].gencode, kGenLimit);
}

TEST(MemvarTest, PrivatesHideAndScopesRelease) {
  MemvarTable& m = Memvars();
  m.Clear();
  m.Public("cEmpresa", Value::Text("uno"));
  EXPECT_EQ(m.Get("CEMPRESA").text(), "uno");
  m.Public("cEmpresa", Value::Text("dos"));  // already visible: unchanged
  EXPECT_EQ(m.Get("cempresa").text(), "uno");
  {
    PrivateScope scope;
    m.Private("cEmpresa", Value::Text("privada"));
    m.Set("nNueva", Value::Num(1));  // an undeclared name becomes private here
    EXPECT_EQ(m.Get("cEmpresa").text(), "privada");
    EXPECT_TRUE(m.Exists("NNUEVA"));
  }
  EXPECT_EQ(m.Get("cEmpresa").text(), "uno");
  EXPECT_FALSE(m.Exists("nNueva"));
  EXPECT_TRUE(m.Release("cEmpresa"));
  EXPECT_FALSE(m.Exists("cEmpresa"));
  EXPECT_FALSE(m.Release("cEmpresa"));
  EXPECT_TRUE(m.Get("cEmpresa").IsNil());
}

TEST_F(ExpressionTest, CompiledNamesSeeMemvarsCreatedAndReleasedLater) {
  ExpressionRef e = Compile("cValor").expression;
  {
    PrivateScope scope;
    Memvars().Private("cValor", Value::Text("a"));
    EXPECT_EQ(e->Eval().text(), "a");
    Memvars().Private("cValor", Value::Text("b"));
    EXPECT_EQ(e->Eval().text(), "b");
  }
  Memvars().Public("cValor", Value::Text("c"));
  EXPECT_EQ(e->Eval().text(), "c");
}

}  // namespace
}  // namespace xb::expr_test
