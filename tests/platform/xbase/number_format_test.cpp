/*
 * Tests the number built-ins (STR, ROUND, VAL) through the registered function table and the
 * direct formatters StrOf, WriteStr, FixedDigits and Transform. DecimalStr is a reference
 * formatter written on decimal text. ExpectDecimalStr checks all three direct formatters against
 * it. The checks run over hand-picked rows, a sweep of cent amounts and their halves, and a seeded
 * random set. Transform is tested on numbers, texts, dates and logicals with the pictures a system
 * screen uses. The last test pins the width and decimals that Value::Num gives a plain C++ double.
 */
#include "platform/xbase/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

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
  // An empty Value is an omitted argument. With no width, the text is the number's width plus the
  // point and decimals, so Value::Num(12.5, 7, 2) gives 7+1+2 = 10 characters, and N(1.5) gives
  // 12.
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
    // Each row goes through the registered STR, as an expression would call it.
    const Value s = Call("STR", {r.n, r.width, r.decimals});
    ASSERT_TRUE(s.IsText()) << r.name;
    EXPECT_EQ(s.text(), r.expected) << r.name;
  }
}

TEST(NumberFormatTest, StrOfNonFiniteIsAsterisks) {
  // Infinity fills the width with asterisks, the same as an overflow.
  EXPECT_EQ(StrOf(1.0 / 0.0, 4, 0), "****");
}

// STR(v, width, decimals) worked out in decimal text: the 15 significant digits printf gives for
// |v|, rounded half up at the last wanted place. Every way StrOf takes must give this text.
std::string DecimalStr(double v, int width, int decimals) {
  // NaN also fails isfinite, so it is printed as asterisks like infinity.
  if (!std::isfinite(v)) return std::string(static_cast<size_t>(width), '*');
  char buf[64];
  // "%.14e" gives one digit, a point, 14 digits and an exponent, which is 15 significant digits.
  // For example, 2.675 prints as 2.67500000000000e+00, so the binary value just below the half is
  // already gone.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
  const char* e = std::strchr(buf, 'e');
  // The digit string drops the point: buf[0], then everything from buf+2 up to the 'e'.
  const std::string digits = std::string(1, buf[0]) + std::string(buf + 2, static_cast<size_t>(e - buf - 2));
  // Exponent plus one gives the position of the point within the digits. 2.675 gives 1, and 0.005
  // (exponent -3) gives -2.
  const int point = std::atoi(e + 1) + 1;  // digits before the decimal point
  std::string whole = "0", fraction;
  if (point <= 0) {
    // A point at or before the first digit needs -point leading zeros. 0.005 becomes fraction "00"
    // followed by "500000000000000".
    fraction = std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (point >= static_cast<int>(digits.size())) {
    // A point past the 15 digits pads the whole part with zeros. 1e19 has point 20, so 5 zeros
    // follow the 15 digits.
    whole = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    whole = digits.substr(0, static_cast<size_t>(point));
    fraction = digits.substr(static_cast<size_t>(point));
  }
  // Padding to at least decimals+1 characters makes sure the rounding digit at index `decimals`
  // always exists, even for 42 with 4 decimals.
  fraction.resize(std::max(fraction.size(), static_cast<size_t>(decimals) + 1), '0');
  std::string number = whole + fraction.substr(0, static_cast<size_t>(decimals));
  // This rounds half up on the text of |v|, which is half away from zero for the signed value.
  // 2.675 at 2 places sees '5' after "267", so it becomes "268".
  if (fraction[static_cast<size_t>(decimals)] >= '5') {
    int i = static_cast<int>(number.size()) - 1;
    while (i >= 0 && number[static_cast<size_t>(i)] == '9') number[static_cast<size_t>(i--)] = '0';
    if (i < 0) number.insert(number.begin(), '1');
    else ++number[static_cast<size_t>(i)];
  }
  // The whole part's length is recomputed after the carry, since it may have grown by one digit.
  const size_t whole_length = number.size() - static_cast<size_t>(decimals);
  whole = number.substr(0, whole_length);
  // Leading zeros are stripped but one "0" is kept, so 0.125 prints "0.13", not ".13".
  whole = whole.find_first_not_of('0') == std::string::npos ? "0" : whole.substr(whole.find_first_not_of('0'));
  std::string text = decimals > 0 ? whole + "." + number.substr(whole_length) : whole;
  // The minus sign appears only if a nonzero digit survives. -0.004 at 2 places and -0.0 both
  // print "0.00" with no sign.
  if (v < 0 && text.find_first_not_of("0.") != std::string::npos) text.insert(text.begin(), '-');
  // The sign counts toward the width. -7 in width 1 needs 2 characters, so it prints "*".
  if (static_cast<int>(text.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

// StrOf, WriteStr and FixedDigits against the decimal text, for one number.
void ExpectDecimalStr(double v, int width, int decimals) {
  const std::string want = DecimalStr(v, width, decimals);
  ASSERT_EQ(StrOf(v, width, decimals), want) << v << " in " << width << "," << decimals;
  // The buffer starts as '#', a character STR never writes. After an overflow the test can then
  // prove WriteStr returned false without touching the buffer.
  std::string out(static_cast<size_t>(width), '#');
  const bool fits = want.find('*') == std::string::npos;
  ASSERT_EQ(WriteStr(v, width, decimals, out.data()), fits) << v << " in " << width << "," << decimals;
  ASSERT_EQ(out, fits ? want : std::string(static_cast<size_t>(width), '#'))
      << "WriteStr " << v << " in " << width << "," << decimals;
  if (std::isfinite(v)) {
    // FixedDigits is expected to give the unsigned digits with no padding. Width 40 is enough for
    // the random set's largest case: about 1e19 with 17 decimals needs 38 characters.
    const std::string wide = DecimalStr(std::fabs(v), 40, decimals);
    ASSERT_EQ(FixedDigits(v, decimals), wide.substr(wide.find_first_not_of(' ')))
        << "FixedDigits " << v << " to " << decimals;
  }
}

TEST(NumberFormatTest, StrRoundsTheFifteenDigitDecimalHalfAwayFromZero) {
  struct Row {
    const char* name;
    double v;
    int width;
    int decimals;
  } rows[] = {
      {"amount", 1234.56, 16, 2},
      {"negative amount", -98765.43, 16, 2},
      {"negative zero", -0.0, 16, 2},
      {"negative that rounds to zero", -0.004, 16, 2},
      {"negative that rounds away from zero", -0.005, 16, 2},
      {"binary just below a half", 2.675, 16, 2},
      {"binary just above a half", 1.115, 16, 2},
      {"exact half", 0.125, 8, 2},
      {"exact half, no decimals", 2.5, 4, 0},
      {"half at the 15th digit", 123456.785, 10, 2},
      {"sum of two amounts", 0.1 + 0.2, 16, 2},
      {"carry into a new digit", 99999.995, 9, 2},
      {"carry that no longer fits", 99999.995, 8, 2},
      {"exactly the width", 9999999999999.99, 16, 2},
      {"one digit too wide", 99999999999999.9, 16, 2},
      {"sign takes the last place", -9999999999999.99, 17, 2},
      {"sign does not fit", -9999999999999.99, 16, 2},
      {"width one", 7, 1, 0},
      {"width one, negative", -7, 1, 0},
      {"15 digits of units", 999999999999.999, 20, 3},
      {"beyond 15 digits of units", 123456789012345.67, 20, 2},
      {"beyond 18 digits", 1e19, 20, 0},
      {"whole number with decimals", 42, 10, 4},
      {"many decimals", 1.0 / 3, 20, 15},
      {"more than 15 decimals", 1.0 / 3, 22, 18},
      {"tiny", 1e-300, 16, 2},
      {"tiny negative", -1e-300, 16, 2},
      {"infinite", HUGE_VAL, 16, 2},
      {"not a number", std::nan(""), 16, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ExpectDecimalStr(r.v, r.width, r.decimals);
  }
}

TEST(NumberFormatTest, StrAgreesWithTheDecimalTextOverAmountsAndRandomNumbers) {
  // Amounts of cents and their halves, as the update sums and writes them.
  for (int64_t k = -300000; k <= 300000; k += 7) {
    ExpectDecimalStr(static_cast<double>(k) / 100, 16, 2);
    ExpectDecimalStr(static_cast<double>(k) * 0.005, 16, 2);
    ExpectDecimalStr(static_cast<double>(k) / 1000 + 12345.0, 16, 2);
    ExpectDecimalStr(static_cast<double>(k) / 100 + static_cast<double>(k % 977) / 100, 16, 2);
  }
  // A fixed seed keeps the run repeatable. Values range from about 1e-12 to 1e19. The second call
  // uses width 10, so many values overflow to asterisks and exercise that path.
  std::mt19937_64 random(20261217);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-12, 18), places(0, 17);
  for (int i = 0; i < 200000; ++i) {
    const double v = mantissa(random) * std::pow(10.0, exponent(random));
    const int decimals = places(random);
    ExpectDecimalStr(v, 20, decimals);
    ExpectDecimalStr(v, 10, decimals < 8 ? decimals : 8);
  }
}

TEST(NumberFormatTest, WriteStrRefusesAWidthBelowOne) {
  char out[2] = {'#', '#'};
  // Width 0 is refused outright: the result is false and the buffer keeps its '#'.
  EXPECT_FALSE(WriteStr(5, 0, 0, out));
  EXPECT_EQ(out[0], '#');
}

// Negative decimals round to tens, hundreds and so on: 1250 to -2 places gives 1300, half away
// from zero. The result keeps max(decimals, 0) decimals.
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

// VAL skips leading blanks, takes a sign, and stops at the first character that cannot continue
// the number. "1,5" gives 1, "1.2.3" gives 1.2 with 1 decimal, "7." gives 0 decimals, and text
// with no digits gives 0.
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

// "@E" swaps the comma and the point. On overflow, each digit slot becomes '*' but literals such
// as ',' and " bytes" stay. "@Z" blanks a zero, "@B" left-justifies, and a leading "*" fills with
// asterisks.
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
  // ScopedSets restores the settings changed below, such as date_format.
  ScopedSets sets;
  EXPECT_EQ(Transform(T("peña"_w), "@!"), "PEÑA"_w);
  EXPECT_EQ(Transform(T("secret"), "@K"), "secret");
  EXPECT_EQ(Transform(T("abcdef"), "!!!"), "ABC");
  EXPECT_EQ(Transform(T("ab"), "!!!!"), "AB");
  EXPECT_EQ(Transform(T("12345678"), "@R 99-99-9999"), "12-34-5678");
  // Without "@R", the literals of the picture overwrite text characters instead of being inserted.
  // In "12345678", the '3' and the '6' are replaced by '-', which gives "12-45-78".
  EXPECT_EQ(Transform(T("12345678"), "99-99-9999"), "12-45-78");
  Sets().date_format = "dd-mm-yyyy";
  EXPECT_EQ(Transform(D(2011, 6, 15), "99-99-9999"), "15-06-2011");
  EXPECT_EQ(Transform(D(2011, 6, 15), "@E"), "15/06/11");
  // An empty date prints only the literals of the date format, in the shape of a date.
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
    // In these rows, width stays 10 until the integer part needs more digits: 1e10 has 11 digits
    // and gets width 20. 0.1+0.2 gets 1 decimal.
    const Number n = Value::Num(r.v).number();
    EXPECT_EQ(n.width, r.width) << r.v;
    EXPECT_EQ(n.decimals, r.decimals) << r.v;
  }
}

}  // namespace
}  // namespace xb
