// Expressions that used to end the process: each must come back as the runtime's error through
// the handler, and the runtime must go on working afterwards.
#include <string>

#include <gtest/gtest.h>

#include "platform/xbase/error.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/memory.h"
#include "platform/xbase/sets.h"
#include "tests/platform/xbase/expression_fixture.h"
#include "tests/platform/xbase/runtime_fixture.h"

namespace xb {
namespace {

using expr_test::ExpressionTest;
using runtime_test::ErrorRecorder;
using runtime_test::T;

class RuntimeLimitsTest : public ExpressionTest {};

// Sets a small memory cap, above what the process holds now, for its lifetime.
class MemoryCap {
 public:
  explicit MemoryCap(std::size_t headroom) : previous_(MemoryLimit()) {
    SetMemoryLimit(HeapInUse() + headroom);
  }
  ~MemoryCap() { SetMemoryLimit(previous_); }
  MemoryCap(const MemoryCap&) = delete;
  MemoryCap& operator=(const MemoryCap&) = delete;

 private:
  std::size_t previous_;
};

TEST_F(RuntimeLimitsTest, DateFormatWithALongRunOfLetters) {
  Sets().date_format = std::string(18, 'd') + "/mm/" + std::string(20, 'y');
  EXPECT_EQ(Eval("DTOC(STOD('20111005'))").text(),
            "000000000000000005/10/00000000000000002011");
  Sets().date_format = "dd/mm/yy";
  EXPECT_EQ(Eval("DTOC(STOD('20111005'))").text(), "05/10/11");
}

TEST_F(RuntimeLimitsTest, TypeOfATextThatNamesItself) {
  Memvars().Public("cTipo", T("TYPE(cTipo)"));
  EXPECT_EQ(Eval("TYPE(cTipo)").text(), "C");
  Memvars().Public("cJunto", T("TYPE(cJunto) + 'x'"));
  EXPECT_EQ(Eval("TYPE(cJunto)").text(), "C");
  // The depth count came back down: ordinary nesting still works.
  EXPECT_EQ(Eval("EVAL({|| EVAL({|| 1 + 1})})").num(), 2);
}

TEST_F(RuntimeLimitsTest, DeepRecursionUnderABreakingHandlerLeavesTheDepthCount) {
  Memvars().Public("bRec", Value());
  Eval("bRec := {|| EVAL(bRec)}");
  for (int round = 0; round < 3; ++round) {
    const ErrorHandler previous = SetErrorHandler([](Error&) -> ErrorAnswer { throw Break{}; });
    const auto recovered = Recover([&] { Eval("EVAL(bRec)"); });
    SetErrorHandler(previous);
    EXPECT_TRUE(recovered.has_value()) << round;
  }
  EXPECT_EQ(Eval("EVAL({|| EVAL({|| 3})})").num(), 3);
}

TEST_F(RuntimeLimitsTest, MemoryThatAnExpressionPilesUp) {
  struct Row {
    const char* name;
    const char* expression;
  } rows[] = {
      {"a long text copied into many items", "AFILL(ASIZE({}, 100000), REPLICATE('x', 100000))"},
      {"items added in a loop", "AEVAL(ASIZE({}, 100000), {|x, i| AADD(aKeep, SPACE(100000))})"},
      {"items assigned in a loop", "AEVAL(aKeep := ASIZE({}, 100000), {|x, i| aKeep[i] := SPACE(100000)})"},
      {"an array grown too far", "ASIZE({}, 16000000)"},
      {"a text joined to itself", "AEVAL(ASIZE({}, 100), {|| cKeep := cKeep + cKeep})"},
  };
  for (const Row& r : rows) {
    Memvars().Public("aKeep", Value::NewArray());
    Memvars().Public("cKeep", T(std::string(4096, 'x')));
    {
      MemoryCap cap(64u << 20);
      ErrorRecorder recorder;
      Eval(r.expression);
      ASSERT_FALSE(recorder.errors.empty()) << r.name;
      const Error& e = recorder.errors[0];
      EXPECT_EQ(e.gencode, kGenMem) << r.name << ": " << e.description;
      EXPECT_EQ(e.description, "Memory low") << r.name;
      EXPECT_EQ(e.subsystem, "BASE") << r.name;
      Memvars().Clear();
    }
    EXPECT_EQ(Eval("LEN(SPACE(1000))").num(), 1000) << r.name;
  }
}

TEST_F(RuntimeLimitsTest, CallBudgetStopsARunawayLoop) {
  expr::SetCallBudget(10000);
  ErrorRecorder recorder;
  Eval("AEVAL(ASIZE({}, 1000), {|| AEVAL(ASIZE({}, 1000), {|| 0})})");
  expr::SetCallBudget(0);
  ASSERT_FALSE(recorder.errors.empty());
  EXPECT_EQ(recorder.errors[0].gencode, kGenComplex);
  EXPECT_EQ(recorder.errors[0].description, "Operation too complex");
  recorder.errors.clear();
  EXPECT_EQ(Eval("LEN(SPACE(3))").num(), 3);
  EXPECT_TRUE(recorder.errors.empty());
}

}  // namespace
}  // namespace xb
