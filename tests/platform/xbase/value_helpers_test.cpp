/*
 * Checks the helper functions both called directly from C++ and, for most, by name through Call,
 * so both paths must agree. DebugLines swaps in a debug sink that collects lines and puts the
 * previous sink back when it goes out of scope. The tests of random answers (NUMERO, NRANDOM,
 * FECHA, CADENA) install a ManualClock and advance it on every round, so each call reads a new
 * time while runs still repeat.
 */
#include "platform/xbase/value_helpers.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/xbase/debug_output.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "tests/platform/xbase/runtime_fixture.h"

namespace xb {
namespace {

using runtime_test::A;
using runtime_test::Block;
using runtime_test::Call;
using runtime_test::D;
using runtime_test::L;
using runtime_test::N;
using runtime_test::T;

// Collects the debug-output lines written while it lives.
class DebugLines {
 public:
  DebugLines() {
    previous_ = SetDebugSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  // The previous sink is moved back in, so nested collectors restore in reverse order.
  ~DebugLines() { SetDebugSink(std::move(previous_)); }
  std::vector<std::string> lines;

 private:
  DebugSink previous_;
};

// A number with decimals shows them only when it has a fraction. Num(12, 7, 2) prints "12", but
// 12.5 prints "12.50". A literal keeps its own digits, so 1.5 prints "1.5", while a quotient gets
// two: 10/4 is "2.50" and 1/3 is "0.33".
TEST(CvaltocharTest, TextFormOfEveryType) {
  ScopedSets sets;
  Sets().date_format = "dd-mm-yy";
  struct Row {
    const char* name;
    Value v;
    const char* expected;
  } rows[] = {
      {".T.", L(true), ".t."},
      {".F.", L(false), ".f."},
      {"the array {1, 2}", A({N(1), N(2)}), "{ ... }"},
      {"no value", Value(), ""},
      {"15", N(15), "15"},
      {"empty date under dd-mm-yy", Value::FromDate(Date()), "  -  -  "},
      {"a date", D(2011, 8, 1), "01-08-11"},
      {"text", T("  abc "), "  abc "},
      {"memo", Value::Memo("m"), "m"},
      {"negative whole number", N(-3), "-3"},
      {"whole number of a field with decimals", Value::Num(12, 7, 2), "12"},
      {"field value with decimals", Value::Num(12.5, 7, 2), "12.50"},
      {"literal with one decimal", N(1.5), "1.5"},
      {"computed quotient", Divide(N(10), N(4)), "2.50"},
      {"computed quotient, recurring", Divide(N(1), N(3)), "0.33"},
      {"big whole number", N(123456789012.0), "123456789012"},
      {"code block", Block([](std::vector<Value>&) { return Value(); }), "{|| ... }"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(CVALTOCHAR(r.v), r.expected) << r.name;
    EXPECT_EQ(Call("CVALTOCHAR", {r.v}).text(), r.expected) << r.name;
  }
}

// Keeps each character of the second text that occurs in the first, in the second text's order and
// with repeats. Against "abc", the set "cxaa" gives "caa". A non-text argument on either side
// gives "".
TEST(ValueHelpersTest, Charin) {
  const std::string found = CHARIN(T("Nombre y apellidos"), T(" ./"));
  EXPECT_EQ(found, " ");
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(CHARIN(N(5), T("abc")), "");
  EXPECT_EQ(Call("CHARIN", {T("abc"), N(5)}).text(), "");
  EXPECT_EQ(CHARIN(T("abc"), T("cxaa")), "caa") << "in the order of the characters, repeats kept";
  EXPECT_EQ(CHARIN(T(""), T("a")), "");
  EXPECT_EQ(CHARIN(T("se\xF1or \xE1"), T("\xE1x\xF1\xE9")), "\xE1\xF1") << "letters past ASCII";
}

// Blanks are trimmed and a backslash is added only when the path lacks one.
TEST(ValueHelpersTest, Securepath) {
  EXPECT_EQ(SECUREPATH("  C:\\Datos  "), "C:\\Datos\\");
  EXPECT_EQ(SECUREPATH("C:\\"), "C:\\");
  EXPECT_EQ(Call("SECUREPATH", {T(" D:\\x ")}).text(), "D:\\x\\");
}

// HUNGARA lower-cases the first letter and the tail but keeps the second letter capital: "NTOP"
// gives "nTop". CLEANSYMBOLS drops blanks and punctuation and strips accents, and with true it
// capitalises each following word.
TEST(ValueHelpersTest, HungaraAndCleansymbols) {
  EXPECT_EQ(HUNGARA("ACONTROLS"), "aControls");
  EXPECT_EQ(HUNGARA("NTOP"), "nTop");
  EXPECT_EQ(HUNGARA("X"), "x");
  EXPECT_EQ(CLEANSYMBOLS("Nombre del cliente", true), "NombreDelCliente");
  EXPECT_EQ(CLEANSYMBOLS("Nombre del cliente"), "Nombredelcliente");
  EXPECT_EQ(CLEANSYMBOLS("Año fiscal: Ñandú-2011 ÄÖü"_w, true), "AnoFiscalNandu2011AOu");
  EXPECT_EQ(Call("CLEANSYMBOLS", {T("a b"), L(true)}).text(), "aB");
}

TEST(ValueHelpersTest, Strtrim) {
  EXPECT_EQ(STRTRIM(N(1.5)), "1.5");
  EXPECT_EQ(STRTRIM(N(42)), "42");
  EXPECT_EQ(STRTRIM(Divide(N(10), N(4))), "2.50");
  EXPECT_EQ(Call("STRTRIM", {Value::Num(-7.25, 7, 2)}).text(), "-7.25");
}

// Each call with the range reversed writes one debug line and answers 0, so the count goes from 1
// to 2.
TEST(ValueHelpersTest, NumeroWithTheRangeReversedWritesTheDiagnosticAndAnswersZero) {
  DebugLines debug;
  const Value v = NUMERO(5, 1);
  EXPECT_EQ(v.num(), 0);
  ASSERT_EQ(debug.lines.size(), 1u);
  EXPECT_EQ(debug.lines[0],
            "El número destino          1 debe ser mayor que el origen         5"_w);
  EXPECT_EQ(Call("NUMERO", {N(5), N(1)}).num(), 0);
  EXPECT_EQ(debug.lines.size(), 2u);
}

TEST(ValueHelpersTest, NumeroStaysInItsRangeWithItsDecimals) {
  os::ManualClock clock({2011, 8, 1, 12LL * 3600 * 1000000});
  os::ScopedClock scoped(clock);
  for (int i = 0; i < 500; ++i) {
    clock.Advance(1237);
    const Value v = Call("NUMERO", {N(1), N(2), N(2)});
    ASSERT_GE(v.num(), 1.0) << i;
    ASSERT_LE(v.num(), 2.0) << i;
    ASSERT_EQ(v.number().decimals, 2) << i;
    // Multiplying by 100 must give a whole number, so there are no hidden digits past the second
    // decimal.
    ASSERT_DOUBLE_EQ(v.num() * 100, std::round(v.num() * 100)) << i;
    const Value whole = Call("NUMERO", {N(3)});  // 3 to 30, no decimals
    ASSERT_GE(whole.num(), 3) << i;
    ASSERT_LE(whole.num(), 30) << i;
    ASSERT_EQ(whole.num(), std::trunc(whole.num())) << i;
  }
}

// NRANDOM(3) answers from 0 to 3 inclusive, and 2000 varied clock steps must reach both ends. With
// no argument, NRANDOM stays within 0..65535.
TEST(ValueHelpersTest, NrandomRange) {
  os::ManualClock clock({2011, 8, 1, 10LL * 3600 * 1000000});
  os::ScopedClock scoped(clock);
  bool saw_low = false, saw_high = false;
  for (int i = 0; i < 2000; ++i) {
    clock.Advance(10 + i % 97);
    const int64_t r = NRANDOM(3);
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 3);
    saw_low = saw_low || r == 0;
    saw_high = saw_high || r == 3;
    const double big = Call("NRANDOM").num();
    ASSERT_GE(big, 0);
    ASSERT_LE(big, 65535);
  }
  EXPECT_TRUE(saw_low && saw_high) << "both ends occur";
  clock.Set({2011, 8, 2, 0});
  EXPECT_EQ(NRANDOM(100), 0) << "at midnight exactly";
  EXPECT_EQ(NRANDOM(-5), 0);
}

// With no arguments, FECHA picks a date in 2000..2099. With two dates, it picks from that range
// inclusive.
TEST(ValueHelpersTest, FechaStaysInItsRange) {
  os::ManualClock clock({2011, 8, 1, 10LL * 3600 * 1000000});
  os::ScopedClock scoped(clock);
  for (int i = 0; i < 300; ++i) {
    clock.Advance(333);
    const Date d = FECHA();
    ASSERT_GE(d, Date::FromYmd(2000, 1, 1));
    ASSERT_LE(d, Date::FromYmd(2099, 12, 31));
    const Date e = Call("FECHA", {D(2011, 1, 1), D(2011, 1, 10)}).date();
    ASSERT_GE(e, Date::FromYmd(2011, 1, 1));
    ASSERT_LE(e, Date::FromYmd(2011, 1, 10));
  }
}

TEST(ValueHelpersTest, CadenaEdgeCases) {
  os::ManualClock clock({2011, 8, 1, 10LL * 3600 * 1000000});
  os::ScopedClock scoped(clock);
  EXPECT_EQ(Call("CADENA", {N(10), L(false), L(false), L(false), L(false), L(true), L(false),
                            L(false), L(false)})
                .text(),
            "ñ"_w)
      << "no class enabled, one position reserved for the ñ";
  for (int i = 0; i < 200; ++i) {
    clock.Advance(71);
    const std::string upper = CADENA(10, true, false, false, false, false, false, false, false);
    ASSERT_EQ(upper.size(), 10u);
    for (char c : upper) ASSERT_TRUE(c >= 'A' && c <= 'Z') << upper;

    const std::string both = CADENA(8, false, false, true, false, true, true, false, false);
    ASSERT_EQ(both.size(), 8u);
    ASSERT_EQ(both.substr(0, 2), "çñ"_w) << "ç in front of ñ";

    const std::string blanks = CADENA(20, true, true, false, false, false, false, true, false);
    ASSERT_EQ(blanks.size(), 19u) << "one blank fewer than reserved";
    ASSERT_NE(blanks[0], ' ') << "never a blank in front";

    const std::string accent = CADENA(5, false, false, true, false, false, false, false, true);
    ASSERT_TRUE(accent.size() == 4 || accent.size() == 5) << accent;
    if (accent.size() == 5) {
      ASSERT_NE(std::string("áéíóúÁÉÍÓÚ"_w).find(accent[0]), std::string::npos) << accent;
    }
  }
}

// A day missing from the target month gives an empty date: 31 January has no 31 February, and 31
// March has none in February either. Moving from December rolls the year over.
TEST(ValueHelpersTest, MesmasAndMesmenos) {
  EXPECT_TRUE(MESMAS(Date::FromYmd(2011, 1, 31)).empty());
  EXPECT_EQ(MESMAS(Date::FromYmd(2011, 12, 15)), Date::FromYmd(2012, 1, 15));
  EXPECT_EQ(MESMENOS(Date::FromYmd(2011, 1, 15)), Date::FromYmd(2010, 12, 15));
  EXPECT_EQ(Call("MESMENOS", {D(2011, 3, 31)}).date(), Date());
  EXPECT_EQ(Call("MESMAS", {D(2011, 6, 30)}).date(), Date::FromYmd(2011, 7, 30));
  EXPECT_TRUE(Call("STOREINFO", {N(1), N(2)}).IsNil());
}

// Characters outside 0-9 and a-f are not refused, and give the values pinned here.
TEST(ConversionHelpersTest, Nhex) {
  EXPECT_EQ(NHEX("2f"), 47);
  EXPECT_EQ(NHEX("2F"), 47);
  EXPECT_EQ(NHEX(""), 0);
  EXPECT_EQ(NHEX("G"), 16);
  EXPECT_EQ(NHEX("."), -2);
  EXPECT_EQ(Call("NHEX", {T("ff")}).num(), 255);
}

// A negative or infinite number gives "". HEXVAL takes one digit, 0..15, so 16 gives "".
TEST(ConversionHelpersTest, DectohexAndHexval) {
  EXPECT_EQ(DECTOHEX(255), "FF");
  EXPECT_EQ(DECTOHEX(16), "10");
  EXPECT_EQ(DECTOHEX(256), "100");
  EXPECT_EQ(DECTOHEX(0), "0");
  EXPECT_EQ(DECTOHEX(-1), "");
  EXPECT_EQ(DECTOHEX(1.0 / 0.0), "");
  EXPECT_EQ(Call("DECTOHEX", {N(4095)}).text(), "FFF");
  EXPECT_EQ(HEXVAL(10), "A");
  EXPECT_EQ(HEXVAL(16), "");
}

// UVALBLANK answers the blank of the argument's type. A text becomes blanks of its length, a
// number becomes 0 with its decimals kept, so STR shows "0.00" in ten places. An array gives nil.
TEST(ConversionHelpersTest, Uvalblank) {
  EXPECT_EQ(UVALBLANK(T("ABC")).text(), "   ");
  const Value zero = UVALBLANK(N(12.50));
  ASSERT_TRUE(zero.IsNumber());
  EXPECT_EQ(zero.num(), 0);
  EXPECT_EQ(UVALBLANK(Value::Num(12.50, 7, 2)).number().decimals, 2);
  EXPECT_EQ(CVALTOCHAR(Call("STR", {UVALBLANK(Value::Num(12.50, 7, 2))})), "      0.00");
  EXPECT_TRUE(UVALBLANK(A({N(1)})).IsNil());
  EXPECT_FALSE(UVALBLANK(L(true)).logical());
  EXPECT_TRUE(UVALBLANK(D(2011, 8, 1)).date().empty());
  EXPECT_TRUE(UVALBLANK(Value::Memo("ab")).IsMemo());
}

}  // namespace
}  // namespace xb
