#include "platform/xbase/number_format.h"

#include <gtest/gtest.h>

#include "platform/xbase/ops.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "tests/platform/xbase/runtime_fixture.h"

namespace xb {
namespace {

using runtime_test::Call;
using runtime_test::D;
using runtime_test::N;
using runtime_test::T;

TEST(NumberFormatTest, Str) {
  struct Row {
    const char* name;
    Value n;
    Value width;
    Value decimals;
    const char* expected;
  } rows[] = {
      {"integer literal", N(123), {}, {}, "       123"},
      {"literal with a decimal", N(1.5), {}, {}, "         1.5"},
      {"field N(10,2)", Value::Num(12.5, 7, 2), {}, {}, "     12.50"},
      {"computed quotient", Divide(N(10), N(3)), {}, {}, "         3.33"},
      {"width and decimals", N(3.14159), N(8), N(2), "    3.14"},
      {"width alone means no decimals", N(3.7), N(5), {}, "    4"},
      {"half away from zero", N(2.675), N(6), N(2), "  2.68"},
      {"half away from zero, negative", N(-2.5), N(4), {}, "  -3"},
      {"1.005 to two places", N(1.005), N(5), N(2), " 1.01"},
      {"overflow", N(1234567), N(5), {}, "*****"},
      {"sign needs room", N(-50), N(2), {}, "**"},
      {"sign fits", N(-5), N(2), {}, "-5"},
      {"negative that rounds to zero", N(-0.001), N(6), N(2), "  0.00"},
      {"zero width is the default width", N(5), N(0), {}, "         5"},
      {"big integer", N(123456789012.0), N(15), {}, "   123456789012"},
      {"rounding carries into a new digit", N(999.995), N(8), N(2), " 1000.00"},
      {"half at the 15th digit", N(123456.785), N(10), N(2), " 123456.79"},
      {"just below half", N(0.0049999999), N(5), N(2), " 0.00"},
      {"half of the last place", N(0.005), N(5), N(2), " 0.01"},
      {"every digit past the last place", N(1.5e-20), N(5), N(2), " 0.00"},
      {"small fraction, many places", N(0.000123456), N(12), N(9), " 0.000123456"},
      {"leading zeros of the fraction", N(-12.0625), N(9), N(4), " -12.0625"},
      {"fraction too precise for 18 digits", N(4503599627370495.5), N(22), N(3),
       "  4503599627370500.000"},
      {"many places", N(1.25), N(22), N(20), "1.25000000000000000000"},
  };
  for (const Row& r : rows) {
    const Value s = Call("STR", {r.n, r.width, r.decimals});
    ASSERT_TRUE(s.IsText()) << r.name;
    EXPECT_EQ(s.text(), r.expected) << r.name;
  }
}

TEST(NumberFormatTest, StrOfNonFiniteIsAsterisks) {
  EXPECT_EQ(StrOf(1.0 / 0.0, 4, 0), "****");
}

TEST(NumberFormatTest, Round) {
  struct Row {
    double v;
    int decimals;
    double expected;
  } rows[] = {
      {2.675, 2, 2.68}, {-2.675, 2, -2.68}, {1.005, 2, 1.01}, {1250, -2, 1300},
      {-0.5, 0, -1},    {2.5, 0, 3},        {1.23456, 3, 1.235}, {0.1 + 0.2, 1, 0.3},
  };
  for (const Row& r : rows) {
    const Value v = Call("ROUND", {N(r.v), N(r.decimals)});
    EXPECT_DOUBLE_EQ(v.num(), r.expected) << r.v << " to " << r.decimals;
    EXPECT_EQ(v.number().decimals, r.decimals > 0 ? r.decimals : 0) << r.v;
  }
}

TEST(NumberFormatTest, Val) {
  struct Row {
    const char* text;
    double value;
    int decimals;
  } rows[] = {
      {"12.50", 12.5, 2}, {"  -3", -3, 0}, {"abc", 0, 0},  {"1,5", 1, 0},
      {"", 0, 0},         {"7.", 7, 0},    {"1.2.3", 1.2, 1}, {"+42x", 42, 0},
  };
  for (const Row& r : rows) {
    const Value v = Call("VAL", {T(r.text)});
    EXPECT_DOUBLE_EQ(v.num(), r.value) << '"' << r.text << '"';
    EXPECT_EQ(v.number().decimals, r.decimals) << '"' << r.text << '"';
  }
  EXPECT_EQ(Call("STR", {Call("VAL", {T("5")})}).text(), "  5") << "VAL has at least 3 digits";
}

TEST(NumberFormatTest, TransformNumbersWithTheSystemsPictures) {
  struct Row {
    const char* name;
    double value;
    const char* picture;
    const char* expected;
  } rows[] = {
      {"resolution", 1024, "@E 9,999", "1.024"},
      {"small resolution", 256, "@E 9,999", "  256"},
      {"colours", 16777216, "@E 99,999,999", "16.777.216"},
      {"colours, fewer", 65536, "@E 99,999,999", "    65.536"},
      {"memory", 1024, "@E 999,999", "  1.024"},
      {"file size", 1234567, "9,999,999 bytes", "1,234,567 bytes"},
      {"small file size", 512, "9,999,999 bytes", "      512 bytes"},
      {"record number", 42, "99999", "   42"},
      {"two digits", 7, "99", " 7"},
      {"overflow", 150, "99", "**"},
      {"three digits", 30, "999", " 30"},
      {"one decimal", 12.5, "999.9", " 12.5"},
      {"one decimal, rounded", 12.25, "999.9", " 12.3"},
      {"below one", 0.5, "999.9", "  0.5"},
      {"four digits", 2011, "9999", "2011"},
      {"twelve digits", 123456789012.0, "999999999999", "123456789012"},
      {"three decimals", 12345.678, "99999999.999", "   12345.678"},
      {"European decimals", 1234.56, "@E 9,999.99", "1.234,56"},
      {"negative", -5, "999", " -5"},
      {"negative without room", -1234, "9,999", "*,***"},
      {"overflow keeps the literals", 123456789, "9,999,999 bytes", "*,***,*** bytes"},
      {"overflow with decimals", 1000, "999.9", "***.*"},
      {"zero as blanks", 0, "@Z 999", "   "},
      {"no template", 12.5, "", "        12.5"},
      {"no template, European", 1234.5, "@E", "      1234,5"},
      {"left-justified", 42, "@B 9999", "42  "},
      {"asterisk fill", 42, "***9", "**42"},
      {"date-shaped template", 15062011, "99-99-9999", "15-06-2011"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Transform(N(r.value), r.picture), r.expected) << r.name;
  }
}

TEST(NumberFormatTest, TransformTextsDatesAndLogicals) {
  ScopedSets sets;
  EXPECT_EQ(Transform(T("peña"_w), "@!"), "PEÑA"_w);
  EXPECT_EQ(Transform(T("secret"), "@K"), "secret");
  EXPECT_EQ(Transform(T("abcdef"), "!!!"), "ABC");
  EXPECT_EQ(Transform(T("ab"), "!!!!"), "AB");
  EXPECT_EQ(Transform(T("12345678"), "@R 99-99-9999"), "12-34-5678");
  EXPECT_EQ(Transform(T("12345678"), "99-99-9999"), "12-45-78");
  Sets().date_format = "dd-mm-yyyy";
  EXPECT_EQ(Transform(D(2011, 6, 15), "99-99-9999"), "15-06-2011");
  EXPECT_EQ(Transform(D(2011, 6, 15), "@E"), "15/06/11");
  EXPECT_EQ(Transform(Value::FromDate(Date()), ""), "  -  -    ");
  EXPECT_EQ(Transform(Value::Logical(true), ""), "T");
  EXPECT_EQ(Transform(Value::Logical(false), "Y"), "N");
  EXPECT_EQ(Transform(Value(), "999"), "");
}

}  // namespace
}  // namespace xb

namespace xb {
namespace {

TEST(NumberFormatTest, ANumberFromCppHasTheDecimalsOfItsShortestForm) {
  struct Row {
    double v;
    int width;
    int decimals;
  } rows[] = {
      {2, 10, 0},      {1.5, 10, 1},   {0.25, 10, 2}, {-12.75, 10, 2},
      {0.1 + 0.2, 10, 1}, {1e10, 20, 0}, {123.456, 10, 3},
  };
  for (const Row& r : rows) {
    const Number n = Value::Num(r.v).number();
    EXPECT_EQ(n.width, r.width) << r.v;
    EXPECT_EQ(n.decimals, r.decimals) << r.v;
  }
}

}  // namespace
}  // namespace xb
