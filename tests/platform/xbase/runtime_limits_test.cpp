// Expressions that used to end the process: each must come back as the runtime's error through
// the handler, and the runtime must go on working afterwards.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/xbase/error.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/memory.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/value_helpers.h"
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
      {"a shared text changed in each item",
       "AEVAL(aKeep := ASIZE({}, 100000), {|x, i| aKeep[i] := cKeep + 'x'})"},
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

TEST_F(RuntimeLimitsTest, EqualTextsFilledIntoManyItemsShareTheirBytes) {
  struct Row {
    const char* name;
    const char* expression;
  } rows[] = {
      {"filled", "aKeep := AFILL(ASIZE({}, 100000), REPLICATE('x', 1000000))"},
      {"added in a loop", "AEVAL(ASIZE({}, 100000), {|| AADD(aKeep, cKeep)})"},
      {"assigned in a loop", "AEVAL(aKeep := ASIZE({}, 100000), {|x, i| aKeep[i] := cKeep})"},
      {"copied with the array", "aKeep := ACLONE(AFILL(ASIZE({}, 100000), cKeep))"},
  };
  for (const Row& r : rows) {
    Memvars().Public("aKeep", Value::NewArray());
    Memvars().Public("cKeep", T(std::string(1000000, 'x')));
    {
      // A hundred thousand copies of a megabyte would take a hundred gigabytes.
      MemoryCap cap(64u << 20);
      ErrorRecorder recorder;
      Eval(r.expression);
      EXPECT_TRUE(recorder.errors.empty()) << r.name << ": " << recorder.errors[0].description;
      EXPECT_EQ(Eval("LEN(aKeep)").num(), 100000) << r.name;
      EXPECT_EQ(Eval("LEN(aKeep[100000])").num(), 1000000) << r.name;
      // Changing one item leaves the others as they were.
      Eval("aKeep[7] := aKeep[7] + 'y'");
      EXPECT_EQ(Eval("RIGHT(aKeep[7], 2) + RIGHT(aKeep[8], 2) + RIGHT(aKeep[6], 1)").text(),
                "xyxxx")
          << r.name;
      Memvars().Clear();
    }
  }
}

TEST_F(RuntimeLimitsTest, AppendingToATextLeavesItsCopiesAsTheyWere) {
  struct Row {
    const char* name;
    std::size_t length;  // of the text appended to
    std::string more;    // "" appends the text to itself
  } rows[] = {
      {"short", 10, "abc"},
      {"short, growing long", kSharedTextLength - 1, "abc"},
      {"long", kSharedTextLength, "abc"},
      {"long, to itself", kSharedTextLength + 7, ""},
      {"short, to itself", 12, ""},
  };
  for (const Row& r : rows) {
    std::string original(r.length, 'a');
    original.back() = 'z';
    Value text = T(original);
    const Value copy = text;
    const std::string more = r.more.empty() ? original : r.more;
    text.AppendText(r.more.empty() ? std::string_view(text.text()) : std::string_view(r.more));
    EXPECT_EQ(text.text(), original + more) << r.name;
    EXPECT_EQ(copy.text(), original) << r.name;
    // And the other way round: the copy appended to leaves the first.
    Value again = text;
    again.AppendText("!");
    EXPECT_EQ(text.text(), original + more) << r.name;
    EXPECT_EQ(again.text(), original + more + "!") << r.name;
  }
  Value memo = Value::Memo(std::string(kSharedTextLength - 1, 'm'));
  memo.AppendText("m");
  EXPECT_TRUE(memo.IsMemo()) << "a memo stays one when it grows long";
  EXPECT_EQ(memo.TypeLetter(), 'M');
}

TEST_F(RuntimeLimitsTest, WorkBudgetStopsARunawayLoop) {
  expr::SetWorkBudget(10000);
  ErrorRecorder recorder;
  Eval("AEVAL(ASIZE({}, 1000), {|| AEVAL(ASIZE({}, 1000), {|| 0})})");
  expr::SetWorkBudget(0);
  ASSERT_FALSE(recorder.errors.empty());
  EXPECT_EQ(recorder.errors[0].gencode, kGenComplex);
  EXPECT_EQ(recorder.errors[0].description, "Operation too complex");
  recorder.errors.clear();
  EXPECT_EQ(Eval("LEN(SPACE(3))").num(), 3);
  EXPECT_TRUE(recorder.errors.empty());
}

// A call, an operator or a macro over a long text or a long array is work in proportion, and so
// are every send, every error and the date format a conversion follows: with a budget of 100 units (100 KiB of text), none of these may
// run to its end, though each makes only a few calls.
TEST_F(RuntimeLimitsTest, WorkBudgetWeighsTheDataAsWellAsTheCalls) {
  // A run of the same term.
  auto Repeated = [](std::string_view term, std::string_view join, int times) {
    std::string s(term);
    for (int i = 1; i < times; ++i) s.append(join).append(term);
    return s;
  };
  struct Row {
    const char* name;
    std::string expression;
  } rows[] = {
      {"a long text given to a function", "MLCOUNT(cLargo)"},
      {"a long text given back", "SPACE(200000)"},
      {"a long text given to a method", "oErr:Description := cLargo"},
      {"a long text given back by a method", "oErr:Description"},
      {"a long array given to a function", "ASCAN(aLarga, 'x')"},
      {"an array of long texts", "ASCAN(aTextos, 'x')"},
      {"a comparison of long texts", "cLargo == cLargo .AND. cLargo < cLargo"},
      {"a long text joined", "'x' + cLargo + 'y'"},
      {"a shared text extended", "cLargo + 'y'"},
      {"a macro of a long text", "&cSuma"},
      {"sends", "(" + Repeated("oErr:GenCode", ", ", 150) + ")"},
      {"a date read under a long date format", "CTOD('05-10-11')"},
      {"errors, then a call", "(" + Repeated("-'a'", ", ", 150) + ", LEN('a'))"},
  };
  for (const Row& r : rows) {
    Memvars().Public("cLargo", T(std::string(200000, 'x')));
    Memvars().Public("aLarga", A(std::vector<Value>(20000, N(1))));
    Memvars().Public("aTextos", A(std::vector<Value>(100, T(std::string(4000, 'x')))));
    Memvars().Public("cSuma", T(Repeated("1", "+", 100000)));
    Memvars().Public("oErr", Eval("ERRORNEW()"));
    Eval("oErr:Description := cLargo");
    ScopedSets sets;
    Sets().date_format = std::string(200000, 'd');
    expr::SetWorkBudget(100);
    ErrorRecorder recorder;
    Eval(r.expression);
    expr::SetWorkBudget(0);
    bool stopped = false;
    for (const Error& e : recorder.errors) stopped = stopped || e.gencode == kGenComplex;
    EXPECT_TRUE(stopped) << r.name;
    Memvars().Clear();
  }
}

}  // namespace
}  // namespace xb

namespace xb {
namespace {

using RuntimeLimitsDeathTest = RuntimeLimitsTest;

// In a child process whose address space is what it maps now plus the row's room (as under
// "ulimit -v"), each row runs its expression (or, without one, C++ code outside any expression
// that allocates) under a handler that prints every error and answers with the default. An
// allocation that fails must come back as "Memory low", never as an abort. Texts and arrays of
// 48 megabytes or more are mapped on their own, so the rooms below are the heap's.
TEST_F(RuntimeLimitsDeathTest, AllocationsUnderAnAddressSpaceLimitEndInMemoryLow) {
  if (SanitizerHeap()) GTEST_SKIP() << "the sanitizer's heap takes no address-space limit";
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Row {
    const char* name;
    std::size_t room_mb;
    bool cap_from_limit;     // false: a cap far above the limit, so the allocation itself fails
    const char* expression;  // nullptr: C++ code outside any expression allocates
    int exit_code;
    const char* stderr_pattern;
  } rows[] = {
      {"equal texts share their bytes", 256, true,
       "LEN(AFILL(ASIZE({}, 100000), REPLICATE('x', 60000000)))", 0, "^result 100000\n$"},
      // 144 MB fit in the room but not under half of it.
      {"the cap follows the limit", 256, true, "LEN(ASIZE({}, 3000000))", 0,
       "^error 11 Memory low: ASIZE\n"},
      {"a function's allocation fails", 256, false, "LEN(ASIZE({}, 6000000))", 0,
       "^error 11 Memory low: ASIZE\n"},
      {"an operator's allocation fails", 100, false,
       "(cMucho := REPLICATE('x', 60000000), LEN(cMucho + 'x'))", 0,
       "^error 11 Memory low: expression\n"},
      {"a block's operator fails", 100, false,
       "(cMucho := REPLICATE('x', 60000000), AEVAL({1}, {|| LEN(cMucho + 'x')}))", 0,
       "^error 11 Memory low: block evaluation\n"},
      {"a method's allocation fails", 150, false,
       "(cMucho := REPLICATE('x', 60000000), oErr := ERRORNEW(), oErr:Description := cMucho, "
       "LEN(oErr:Description))",
       0, "^error 11 Memory low: DESCRIPTION\n"},
      {"C++ code that nothing guards", 256, false, nullptr, 1,
       "^error 11 Memory low: memory allocation\n$"},
  };
  for (const Row& r : rows) {
    EXPECT_EXIT(
        {
          rlimit limit{};
          getrlimit(RLIMIT_AS, &limit);
          limit.rlim_cur = AddressSpaceInUse() + (r.room_mb << 20);
          if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(9);
          SetMemoryLimit(r.cap_from_limit ? 0 : std::size_t{1} << 40);
          SetErrorHandler([](Error& e) -> ErrorAnswer {
            std::fprintf(stderr, "error %d %s: %s\n", e.gencode, e.description.c_str(),
                         e.operation.c_str());
            return {};
          });
          if (r.expression == nullptr) {
            // A callback that may not throw (a destructor, a C library's callback) allocates.
            [&]() noexcept {
              std::vector<char> big(r.room_mb << 21);
              std::fprintf(stderr, "allocated %zu\n", big.size());
            }();
            std::_Exit(8);
          }
          const Value result = Eval(r.expression);
          std::fprintf(stderr, "result %s\n", CVALTOCHAR(result).c_str());
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(r.exit_code), r.stderr_pattern)
        << r.name;
  }
}

}  // namespace
}  // namespace xb
