/*
 * Tests the operator functions on Values directly: the width and decimals each arithmetic operator
 * gives, text concatenation and minus, and date arithmetic. It also covers the errors raised for
 * mismatched operands and zero divisors, and how a handler's substitute becomes the result. Text
 * equality and ordering are tested under SET EXACT and the Spanish collation. ScopedSets guards
 * the tests that change Sets(), and ErrorRecorder captures each error raised.
 */
#include "platform/xbase/ops.h"

#include <gtest/gtest.h>

#include "platform/xbase/collation.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "tests/platform/xbase/runtime_fixture.h"

namespace xb {
namespace {

using runtime_test::D;
using runtime_test::ErrorRecorder;
using runtime_test::N;
using runtime_test::T;

void ExpectNumber(const Value& v, double value, int decimals, const char* row) {
  ASSERT_TRUE(v.IsNumber()) << row;
  EXPECT_DOUBLE_EQ(v.num(), value) << row;
  EXPECT_EQ(v.number().decimals, decimals) << row;
  // Every result checked here is expected to have width 10, the width N gives.
  EXPECT_EQ(v.number().width, 10) << row;
}

TEST(OpsTest, ArithmeticKeepsTheDecimalsXbaseGivesEachOperator) {
  ScopedSets sets;
  // + and - take the larger decimals (1 and 2 give 2), and * sums them (1+2 = 3). / and ^ take SET
  // DECIMALS, which these rows expect to be 2.
  ExpectNumber(Add(N(1.5), N(2.25)), 3.75, 2, "+ takes the larger decimals");
  ExpectNumber(Subtract(N(10), N(0.125)), 9.875, 3, "- takes the larger decimals");
  ExpectNumber(Multiply(N(2.5), N(1.25)), 3.125, 3, "* sums the decimals");
  ExpectNumber(Divide(N(10), N(4)), 2.5, 2, "/ gets SET DECIMALS");
  ExpectNumber(Modulo(N(7), N(3)), 1, 0, "%");
  ExpectNumber(Modulo(N(-7), N(3)), -1, 0, "% has the dividend's sign");
  ExpectNumber(Power(N(2), N(10)), 1024, 2, "^ gets SET DECIMALS");
  Sets().decimals = 4;
  ExpectNumber(Divide(N(1), N(3)), 1.0 / 3, 4, "/ under SET DECIMALS 4");
  const Value field = Value::Num(12.5, 7, 2);  // N(10,2)
  // Negate keeps its operand's width and decimals, here 7 and 2, unlike the binary operators.
  const Value neg = Negate(field);
  EXPECT_EQ(neg.num(), -12.5);
  EXPECT_EQ(neg.number().width, 7);
  EXPECT_EQ(neg.number().decimals, 2);
  // 1.8e10 has 11 integer digits, more than width 10, so the width becomes 20.
  EXPECT_EQ(Add(N(9e9), N(9e9)).number().width, 20);
}

TEST(OpsTest, TextsConcatenateAndMinusMovesTrailingBlanksToTheEnd) {
  EXPECT_EQ(Add(T("ab "), T("cd")).text(), "ab cd");
  // Minus on texts joins them with the left text's trailing blanks moved to the end: "ab  " minus
  // "cd" gives "abcd  ".
  EXPECT_EQ(Subtract(T("ab  "), T("cd")).text(), "abcd  ");
  EXPECT_EQ(Subtract(T("   "), T("x")).text(), "x   ");
  ErrorRecorder recorder;
  // Two halves of kMaxTextLength/2+1 sum to at least kMaxTextLength+1, over the limit. The result
  // is NIL with one kGenStrOverflow error.
  const Value half = T(std::string(kMaxTextLength / 2 + 1, 'x'));
  EXPECT_TRUE(Add(half, half).IsNil());
  ASSERT_EQ(recorder.errors.size(), 1u);
  EXPECT_EQ(recorder.errors[0].gencode, kGenStrOverflow);
}

TEST(OpsTest, DateArithmetic) {
  EXPECT_EQ(Add(D(2011, 1, 31), N(1)).date(), Date::FromYmd(2011, 2, 1));
  // A number plus a date works with the operands in either order.
  EXPECT_EQ(Add(N(365), D(2011, 1, 1)).date(), Date::FromYmd(2012, 1, 1));
  EXPECT_EQ(Subtract(D(2011, 3, 1), N(1)).date(), Date::FromYmd(2011, 2, 28));
  ExpectNumber(Subtract(D(2011, 8, 1), D(2011, 1, 1)), 212, 0, "date - date");
  // An empty date absorbs arithmetic. A result outside the calendar also becomes the empty date,
  // with no error.
  EXPECT_TRUE(Add(Value::FromDate(Date()), N(5)).date().empty()) << "the empty date stays empty";
  EXPECT_TRUE(Add(D(9999, 12, 31), N(1)).date().empty()) << "past the calendar";
  EXPECT_TRUE(Subtract(D(2011, 1, 1), N(1e300)).date().empty()) << "far past the calendar";
}

TEST(OpsTest, MismatchedOperandsRaiseTheOperatorsArgumentError) {
  struct Row {
    const char* name;
    Value (*op)(const Value&, const Value&);
    int subcode;
    const char* operation;
  } rows[] = {
      {"plus", Add, 1081, "+"},       {"minus", Subtract, 1082, "-"},
      {"times", Multiply, 1083, "*"}, {"divide", Divide, 1084, "/"},
      {"modulo", Modulo, 1085, "%"},  {"power", Power, 1088, "^"},
  };
  for (const Row& row : rows) {
    ErrorRecorder recorder;
    // Each operator has its own subcode and names its symbol as the operation. Both operands are
    // recorded as args.
    EXPECT_TRUE(row.op(T("a"), N(1)).IsNil()) << row.name;
    ASSERT_EQ(recorder.errors.size(), 1u) << row.name;
    const Error& e = recorder.errors[0];
    EXPECT_EQ(e.gencode, kGenArg) << row.name;
    EXPECT_EQ(e.subsystem, "BASE") << row.name;
    EXPECT_EQ(e.subcode, row.subcode) << row.name;
    EXPECT_EQ(e.description, "Argument error") << row.name;
    EXPECT_EQ(e.operation, row.operation) << row.name;
    ASSERT_EQ(e.args.size(), 2u) << row.name;
    EXPECT_EQ(e.args[0].text(), "a") << row.name;
  }
  ErrorRecorder substitute(ErrorRecorder::Substitute(N(7)));
  // When the handler answers with a substitute, that value is the result: NIL + 1 gives 7.
  EXPECT_EQ(Add(Value(), N(1)).num(), 7) << "the handler's substitute is the result";
}

TEST(OpsTest, DivisionByZeroRaisesZeroDivisorAndTakesTheSubstitute) {
  // The handler answers 0, so both calls return 0. / raises subcode 1340 and % raises 1341.
  ErrorRecorder recorder(ErrorRecorder::Substitute(N(0)));
  EXPECT_EQ(Divide(N(10), N(0)).num(), 0);
  EXPECT_EQ(Modulo(N(10), N(0)).num(), 0);
  ASSERT_EQ(recorder.errors.size(), 2u);
  EXPECT_EQ(recorder.errors[0].gencode, kGenZeroDiv);
  EXPECT_EQ(recorder.errors[0].subcode, 1340);
  EXPECT_EQ(recorder.errors[0].description, "Zero divisor");
  EXPECT_TRUE(recorder.errors[0].can_substitute);
  EXPECT_EQ(recorder.errors[1].subcode, 1341);
}

TEST(OpsTest, EqualityOfTextsFollowsSetExact) {
  struct Row {
    const char* a;
    const char* b;
    bool equal_off;   // = under SET EXACT OFF
    bool equal_on;    // = under SET EXACT ON
    bool exact;       // ==
  } rows[] = {
      {"abc", "ab", true, false, false},
      {"ab", "abc", false, false, false},
      {"abc", "", true, false, false},
      {"", "abc", false, false, false},
      {"", "", true, true, true},
      {"ab ", "ab", true, true, false},
      {"ab", "ab ", false, true, false},
      {"ab", "ab", true, true, true},
      {"Ab", "ab", false, false, false},
  };
  ScopedSets sets;
  for (const Row& r : rows) {
    const std::string row = std::string("\"") + r.a + "\" vs \"" + r.b + "\"";
    Sets().exact = false;
    EXPECT_EQ(Equal(T(r.a), T(r.b)), r.equal_off) << row;
    EXPECT_EQ(NotEqual(T(r.a), T(r.b)), !r.equal_off) << row;
    EXPECT_EQ(ExactEqual(T(r.a), T(r.b)), r.exact) << row;
    Sets().exact = true;
    EXPECT_EQ(Equal(T(r.a), T(r.b)), r.equal_on) << row;
    EXPECT_EQ(ExactEqual(T(r.a), T(r.b)), r.exact) << row;
  }
}

TEST(OpsTest, EqualityOfOtherTypes) {
  ErrorRecorder recorder;
  // NIL equals only NIL, and comparing it with a number gives false without raising an error.
  EXPECT_TRUE(Equal(Value(), Value()));
  EXPECT_FALSE(Equal(Value(), N(0)));
  EXPECT_TRUE(NotEqual(N(0), Value()));
  EXPECT_TRUE(Equal(N(1.0), N(1)));
  EXPECT_TRUE(Equal(D(2011, 8, 1), D(2011, 8, 1)));
  EXPECT_TRUE(Equal(Value::Logical(false), Value::Logical(false)));
  EXPECT_TRUE(recorder.errors.empty());
  const Value a = runtime_test::A({N(1)});
  // == on arrays is identity: the same array is equal to itself, but an array with equal contents
  // is not.
  EXPECT_TRUE(ExactEqual(a, a));
  EXPECT_FALSE(ExactEqual(a, runtime_test::A({N(1)})));
  EXPECT_TRUE(recorder.errors.empty());
  // A number against a text raises 1071, and the default answer makes = false.
  EXPECT_FALSE(Equal(N(1), T("1")));
  ASSERT_EQ(recorder.errors.size(), 1u);
  EXPECT_EQ(recorder.errors[0].subcode, 1071);
}

TEST(OpsTest, TextsOrderByTheSpanishCollation) {
  // Each row: a < b.
  struct Row {
    std::string_view a, b;
  } rows[] = {
      {"A"_w, "Á"_w}, {"Á"_w, "B"_w}, {"N"_w, "Ñ"_w}, {"Ñ"_w, "O"_w}, {"U"_w, "Ú"_w},
      {"Ú"_w, "Ü"_w}, {"Ü"_w, "V"_w}, {"Z"_w, "a"_w}, {"n"_w, "ñ"_w}, {"ñ"_w, "o"_w},
      {"ABD"_w, "abc"_w}, {"Pena"_w, "Penz"_w}, {"Penz"_w, "Peña"_w}, {"9"_w, "A"_w},
      {" "_w, "0"_w}, {"z"_w, "Ç"_w}, {"ab"_w, "abc"_w},
  };
  ScopedSets sets;
  for (const Row& r : rows) {
    // The rows are Windows-1252 text (_w); they are converted to UTF-8 only for the failure
    // message.
    const std::string row = Utf8FromCp1252(r.a) + " < " + Utf8FromCp1252(r.b);
    EXPECT_EQ(Compare(T(r.a), T(r.b)), -1) << row;
    EXPECT_TRUE(Less(T(r.a), T(r.b))) << row;
    EXPECT_FALSE(GreaterEqual(T(r.a), T(r.b))) << row;
    EXPECT_EQ(CollateTexts(r.b, r.a), 1) << row;
  }
  Sets().codepage = "EN";
  // With another codepage the comparison is by byte, where Ñ sorts after O.
  EXPECT_EQ(Compare(T("Ñ"_w), T("O"_w)), 1) << "byte order without ESWIN";
}

TEST(OpsTest, OrderingOfTextsHonoursSetExact) {
  ScopedSets sets;
  // With EXACT off, only the right text's length is compared, so "abc" vs "ab" gives 0: <= is true
  // and > is false.
  EXPECT_EQ(Compare(T("abc"), T("ab")), 0) << "only the right text's length counts";
  EXPECT_TRUE(LessEqual(T("abc"), T("ab")));
  EXPECT_FALSE(Greater(T("abc"), T("ab")));
  Sets().exact = true;
  EXPECT_EQ(Compare(T("abc"), T("ab")), 1);
  EXPECT_EQ(Compare(T("ab  "), T("ab")), 0) << "trailing blanks do not count";
  EXPECT_EQ(Compare(T("ab"), T("ab!")), -1);
}

TEST(OpsTest, OrderingOfNumbersDatesAndLogicals) {
  EXPECT_EQ(Compare(N(-1), N(0.5)), -1);
  // The empty date sorts before every real date.
  EXPECT_EQ(Compare(Value::FromDate(Date()), D(1900, 1, 1)), -1) << "the empty date sorts first";
  EXPECT_EQ(Compare(D(2011, 8, 1), D(2011, 7, 31)), 1);
  EXPECT_TRUE(Less(Value::Logical(false), Value::Logical(true)));
}

TEST(OpsTest, ComparingMismatchedTypesRaisesTheOperatorsError) {
  struct Row {
    const char* name;
    bool (*op)(const Value&, const Value&);
    int subcode;
  } rows[] = {{"<", Less, 1073}, {"<=", LessEqual, 1074}, {">", Greater, 1075},
              {">=", GreaterEqual, 1076}, {"<>", NotEqual, 1072}, {"==", ExactEqual, 1070}};
  for (const Row& row : rows) {
    // The handler answers true, so every comparison returns true despite the mismatch. The
    // operation is the operator's symbol.
    ErrorRecorder recorder(ErrorRecorder::Substitute(Value::Logical(true)));
    EXPECT_TRUE(row.op(T("a"), D(2011, 1, 1))) << row.name << ": the substitute is the answer";
    ASSERT_EQ(recorder.errors.size(), 1u) << row.name;
    EXPECT_EQ(recorder.errors[0].subcode, row.subcode) << row.name;
    EXPECT_EQ(recorder.errors[0].operation, row.name) << row.name;
  }
}

TEST(OpsTest, ContainsAndConditions) {
  ErrorRecorder recorder;
  EXPECT_TRUE(Contains(T("b"), T("abc")));
  EXPECT_FALSE(Contains(T("d"), T("abc")));
  // The empty text is not contained in any text. IsTrue on a non-logical raises kGenArg and gives
  // false. A number on the left of Contains raises 1109.
  EXPECT_FALSE(Contains(T(""), T("abc")));
  EXPECT_TRUE(IsTrue(Value::Logical(true)));
  EXPECT_TRUE(recorder.errors.empty());
  EXPECT_FALSE(IsTrue(N(1)));
  EXPECT_FALSE(Contains(N(1), T("1")));
  ASSERT_EQ(recorder.errors.size(), 2u);
  EXPECT_EQ(recorder.errors[0].gencode, kGenArg);
  EXPECT_EQ(recorder.errors[1].subcode, 1109);
}

}  // namespace
}  // namespace xb
