// The classic xBase answers of the built-ins at their edges: wide integers, widths of 0, the
// decimals of computed results, pictures that overflow or outrun their text, padding of values
// that are not texts, and the functions that stored expressions reach by name.
#include <gtest/gtest.h>

#include "platform/xbase/error_object.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "tests/platform/xbase/expression_fixture.h"
#include "tests/platform/xbase/runtime_fixture.h"

namespace xb {
namespace {

using expr_test::ExpressionTest;
using runtime_test::Call;
using runtime_test::D;
using runtime_test::ErrorRecorder;
using runtime_test::L;
using runtime_test::N;
using runtime_test::T;

class ClassicResultsTest : public ExpressionTest {};

// Each row is an expression and the text the classic runtime shows for it.
TEST_F(ClassicResultsTest, TextOfExpressions) {
  ScopedSets sets;
  Sets().date_format = "dd/mm/yyyy";
  Sets().epoch = 1920;
  struct Row {
    const char* name;
    const char* expression;
    std::string expected;
  } rows[] = {
      // Integers of ten digits and more.
      {"ten digits", "STR(1234567890)", "1234567890"},
      {"negative ten digits", "STR(-1234567890)", "         -1234567890"},
      {"negative nine digits", "STR(-123456789)", "-123456789"},
      {"eleven digits", "STR(12345678901)", "         12345678901"},
      {"negative ten digits computed", "STR(0 - 1234567890)", "         -1234567890"},
      // A width of 0 or less is the default width.
      {"width 0", "STR(5, 0)", "         5"},
      {"negative width", "STR(5, -3)", "         5"},
      {"width 0 with decimals", "STR(2.5, 0, 1)", "       2.5"},
      // The decimals of computed results.
      {"mod of integers", "STR(MOD(7, 3))", "         1.00"},
      {"mod of decimals", "STR(MOD(7.5, 2))", "         1.50"},
      // "@E" with separators: the sign beside the digits.
      {"@E sign at a separator", "TRANSFORM(-123456, '@E 999,999,999')", "   -123.456"},
      {"@E sign at a separator, decimals", "TRANSFORM(-123, '@E 9,999.99')", " -123,00"},
      {"@E sign in a digit place", "TRANSFORM(-1234, '@E 999,999')", " -1.234"},
      {"@E positive", "TRANSFORM(1234.5, '@E 999,999.99')", "  1.234,50"},
      // Overflow: separators and the point stay among the asterisks.
      {"overflow keeps the point", "TRANSFORM(12345, '999.99')", "***.**"},
      {"overflow keeps separators", "TRANSFORM(1234567, '9,999.99')", "*,***.**"},
      {"overflow under @E", "TRANSFORM(1234567, '@E 9,999.99')", "*.***,**"},
      {"negative overflow", "TRANSFORM(-999, '999')", "***"},
      {"overflow keeps literals", "TRANSFORM(1234, '99 Kb')", "** Kb"},
      // A text shorter than its picture ends the result.
      {"text shorter than its picture", "TRANSFORM('ab', 'XXXXX')", "ab"},
      {"@R stops where the text ends", "TRANSFORM('12', '@R 99-99')", "12"},
      {"@R inserts while the text lasts", "TRANSFORM('1234', '@R 99-99')", "12-34"},
      {"upper-case slots", "TRANSFORM('ab', '!!!')", "AB"},
      {"picture shorter than the text", "TRANSFORM('abcdef', 'XX')", "ab"},
      // Padding values that are not texts.
      {"padr of true", "PADR(.T., 3)", "T  "},
      {"padl of false", "PADL(.F., 3)", "  F"},
      {"padc of true", "PADC(.T., 3)", " T "},
      {"padr of nil", "PADR(NIL, 3)", ""},
      {"padl of an array", "PADL({1}, 3)", ""},
      {"padr of a number", "PADR(12, 4)", "12  "},
      // RIGHT raises nothing; LEFT keeps its argument error (see below).
      {"right of a number", "RIGHT(12345, 2)", ""},
      {"right of nil", "RIGHT(NIL, 2)", ""},
      // STRTRAN with a count of 0 replaces every occurrence.
      {"strtran count 0", "STRTRAN('a.b.c', '.', '-', 1, 0)", "a-b-c"},
      {"strtran count 1", "STRTRAN('a.b.c', '.', '-', 1, 1)", "a-b.c"},
      {"strtran from the 2nd, count 0", "STRTRAN('a.b.c', '.', '-', 2, 0)", "a.b-c"},
      // What the trims take away.
      {"ltrim takes tabs and returns", "LTRIM(CHR(9) + CHR(13) + CHR(10) + ' a ')", "a "},
      {"alltrim takes leading tabs", "ALLTRIM(CHR(9) + ' a ' + CHR(9))", "a \t"},
      {"rtrim takes only blanks", "RTRIM(' a' + CHR(9) + ' ')", " a\t"},
      // A year below 100 typed with four digits lands in the epoch's window.
      {"ctod 4-digit year below 100", "DTOC(CTOD('05/10/0011'))", "05/10/2011"},
      {"ctod 4-digit year 0099", "DTOC(CTOD('05/10/0099'))", "05/10/1999"},
      {"ctod 2-digit year", "DTOC(CTOD('05/10/11'))", "05/10/2011"},
      {"ctod 4-digit year", "DTOC(CTOD('05/10/1911'))", "05/10/1911"},
      {"ctod year 100", "DTOC(CTOD('05/10/0100'))", "05/10/0100"},
      // The functions added for stored expressions.
      {"strzero", "STRZERO(42, 5)", "00042"},
      {"strzero negative", "STRZERO(-42, 5)", "-0042"},
      {"strzero decimals", "STRZERO(3.5, 6, 2)", "003.50"},
      {"strzero default width", "STRZERO(7)", "0000000007"},
      {"strzero overflow", "STRZERO(123456, 3)", "***"},
  };
  for (const Row& r : rows) {
    const Value v = Eval(r.expression);
    ASSERT_TRUE(v.IsText()) << r.name;
    EXPECT_EQ(v.text(), r.expected) << r.name;
  }
}

TEST_F(ClassicResultsTest, DecimalsOfComputedResults) {
  ScopedSets sets;
  struct Row {
    const char* name;
    const char* expression;
    int fixed;  // SET FIXED
    int decimals;
    double value;
  } rows[] = {
      {"mod takes SET DECIMALS", "MOD(7, 3)", 0, 2, 1},
      {"mod of wide decimals", "MOD(7.125, 2)", 0, 2, 1.125},
      {"val keeps three", "VAL('1.125')", 0, 3, 1.125},
      {"val under SET FIXED rounds", "VAL('1.125')", 1, 2, 1.13},
      {"val under SET FIXED widens", "VAL('7')", 1, 2, 7},
  };
  for (const Row& r : rows) {
    Sets().fixed = r.fixed != 0;
    const Value v = Eval(r.expression);
    ASSERT_TRUE(v.IsNumber()) << r.name;
    EXPECT_EQ(v.number().decimals, r.decimals) << r.name;
    EXPECT_DOUBLE_EQ(v.num(), r.value) << r.name;
  }
}

TEST_F(ClassicResultsTest, LeftOfANonTextKeepsItsArgumentError) {
  ErrorRecorder recorder;
  EXPECT_TRUE(Call("LEFT", {N(12345), N(2)}).IsNil());
  ASSERT_EQ(recorder.errors.size(), 1u);
  EXPECT_EQ(recorder.errors[0].subcode, 1124);
  EXPECT_EQ(Call("RIGHT", {N(12345), N(2)}).text(), "");
  EXPECT_EQ(recorder.errors.size(), 1u);
}

TEST_F(ClassicResultsTest, CharacterClasses) {
  struct Row {
    const char* name;
    Value text;
    bool alpha, upper, lower, digit;
  } rows[] = {
      {"upper letter", T("Abc"), true, true, false, false},
      {"lower letter", T("abc"), true, false, true, false},
      {"accented upper", T("Ñu"_w), true, true, false, false},
      {"accented lower", T("ñu"_w), true, false, true, false},
      {"digit", T("7a"), false, false, false, true},
      {"blank", T(" a"), false, false, false, false},
      {"empty", T(""), false, false, false, false},
      {"not a text", N(7), false, false, false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Call("ISALPHA", {r.text}).logical(), r.alpha) << r.name;
    EXPECT_EQ(Call("ISUPPER", {r.text}).logical(), r.upper) << r.name;
    EXPECT_EQ(Call("ISLOWER", {r.text}).logical(), r.lower) << r.name;
    EXPECT_EQ(Call("ISDIGIT", {r.text}).logical(), r.digit) << r.name;
  }
}

TEST_F(ClassicResultsTest, ErrorNewMakesAnErrorObjectToFill) {
  const Value e = Eval("ERRORNEW()");
  ASSERT_TRUE(e.IsObject());
  ASSERT_NE(ErrorOf(e), nullptr);
  EXPECT_EQ(Eval("ERRORNEW():SubSystem").text(), "BASE");
  Memvars().Public("oErr", e);
  Eval("oErr:Description := 'Fallo propio'");
  EXPECT_EQ(ErrorOf(e)->description, "Fallo propio");
}

}  // namespace
}  // namespace xb
