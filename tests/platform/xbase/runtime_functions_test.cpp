/*
 * Calls the runtime's built-in functions by name through the fixture's Call helper and checks what
 * they answer. The areas covered are text slicing, padding and memo-line wrapping, numeric
 * answers, and EMPTY and VALTYPE over every value type. Errors for wrong or oversized arguments
 * are caught by an ErrorRecorder. Clock readings come from a ManualClock, and the array functions
 * change their argument in place. The file also covers SET options and the purity each name gets
 * from RegisterRuntimeFunctions. Most tests are tables of named rows, and tests that touch options
 * or the clock hold a ScopedSets or ScopedClock for their length.
 */
#include "platform/xbase/runtime_functions.h"

#include <gtest/gtest.h>

#include "platform/os/clock.h"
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
using runtime_test::ErrorRecorder;
using runtime_test::L;
using runtime_test::N;
using runtime_test::T;

TEST(RuntimeFunctionsTest, TextFunctions) {
  struct Row {
    const char* name;
    const char* fn;
    std::vector<Value> args;
    // Compared byte for byte, so the trailing blanks of the PADR and MEMOLINE rows count.
    std::string expected;
  } rows[] = {
      {"substr from the end", "SUBSTR", {T("abcdef"), N(-2)}, "ef"},
      {"substr middle", "SUBSTR", {T("abcdef"), N(2), N(3)}, "bcd"},
      {"substr past the end", "SUBSTR", {T("abc"), N(5)}, ""},
      {"substr from 0", "SUBSTR", {T("abc"), N(0), N(2)}, "ab"},
      {"substr far before the start", "SUBSTR", {T("abc"), N(-10), N(2)}, "ab"},
      {"substr count too long", "SUBSTR", {T("abc"), N(2), N(10)}, "bc"},
      {"left", "LEFT", {T("abc"), N(2)}, "ab"},
      {"left negative", "LEFT", {T("abc"), N(-1)}, ""},
      {"right", "RIGHT", {T("abc"), N(2)}, "bc"},
      {"right longer", "RIGHT", {T("abc"), N(9)}, "abc"},
      {"strtran removes", "STRTRAN", {T("a.b.c"), T(".")}, "abc"},
      {"strtran from the 2nd, once", "STRTRAN", {T("aaa"), T("a"), T("b"), N(2), N(1)}, "aba"},
      {"padr", "PADR", {T("ab"), N(4)}, "ab  "},
      {"padr cuts", "PADR", {T("abcdef"), N(3)}, "abc"},
      {"padl of a number", "PADL", {N(5), N(3)}, "  5"},
      {"padc with a fill", "PADC", {T("ab"), N(5), T("*")}, "*ab**"},
      {"replicate", "REPLICATE", {T("ab"), N(3)}, "ababab"},
      {"space", "SPACE", {N(3)}, "   "},
      {"chr", "CHR", {N(65)}, "A"},
      {"chr wraps", "CHR", {N(321)}, "A"},
      {"upper", "UPPER", {T("peña"_w)}, std::string("PEÑA"_w)},
      {"lower", "LOWER", {T("ÁRBOL Ü"_w)}, std::string("árbol ü"_w)},
      {"alltrim", "ALLTRIM", {T("  a b  ")}, "a b"},
      {"ltrim", "LTRIM", {T("  a ")}, "a "},
      {"rtrim", "RTRIM", {T(" a  ")}, " a"},
      {"trim", "TRIM", {T(" a  ")}, " a"},
      {"i2bin", "I2BIN", {N(-2)}, std::string("\xFE\xFF", 2)},
      {"memoline wraps at a blank", "MEMOLINE", {T("uno dos tres cuatro"), N(8), N(2)}, "tres    "},
      {"memoline cuts a long word", "MEMOLINE", {T("abcdefghij"), N(4), N(3)}, "ij  "},
      {"memoline hard return", "MEMOLINE", {T("a\r\nb"), N(3), N(2)}, "b  "},
      {"memoline tab", "MEMOLINE", {T("a\tb"), N(6), N(1), N(4)}, "a   b "},
      {"memoline past the end", "MEMOLINE", {T("a"), N(3), N(2)}, ""},
  };
  for (const Row& r : rows) {
    const Value v = Call(r.fn, r.args);
    // ASSERT rather than EXPECT, so text() is never read from an answer of another type.
    ASSERT_TRUE(v.IsText()) << r.name;
    EXPECT_EQ(v.text(), r.expected) << r.name;
  }
}

// AT and RAT answer 1-based places, with 0 for a missing or empty needle. MOD's result takes the
// divisor's sign: -3 mod 2 is 1, 3 mod -2 is -1, -1 mod 3 is 2. A zero divisor gives back the
// dividend, 3.
TEST(RuntimeFunctionsTest, NumberAnswers) {
  struct Row {
    const char* name;
    const char* fn;
    std::vector<Value> args;
    double expected;
  } rows[] = {
      {"at", "AT", {T("b"), T("abc")}, 2},
      {"at empty needle", "AT", {T(""), T("abc")}, 0},
      {"at missing", "AT", {T("x"), T("abc")}, 0},
      {"rat", "RAT", {T("a"), T("abca")}, 4},
      {"asc", "ASC", {T("A")}, 65},
      {"asc of ñ", "ASC", {T("ñ"_w)}, 241},
      {"asc of empty", "ASC", {T("")}, 0},
      {"len of text", "LEN", {T("abc")}, 3},
      {"len of array", "LEN", {A({N(1), N(2)})}, 2},
      {"bin2i", "BIN2I", {T(std::string("\xFE\xFF", 2))}, -2},
      {"bin2i of i2bin", "BIN2I", {Call("I2BIN", {N(1000)})}, 1000},
      {"mlcount", "MLCOUNT", {T("uno dos tres cuatro"), N(8)}, 3},
      {"mlcount ignores a final return", "MLCOUNT", {T("a\r\nb\r\n"), N(10)}, 2},
      {"mlcount of empty", "MLCOUNT", {T(""), N(10)}, 0},
      {"int", "INT", {N(-3.7)}, -3},
      {"abs", "ABS", {N(-3.5)}, 3.5},
      {"max", "MAX", {N(2), N(5)}, 5},
      {"min", "MIN", {N(2), N(5)}, 2},
      {"mod, divisor's sign", "MOD", {N(-3), N(2)}, 1},
      {"mod, negative divisor", "MOD", {N(3), N(-2)}, -1},
      {"mod by zero", "MOD", {N(3), N(0)}, 3},
      {"mod -1, 3", "MOD", {N(-1), N(3)}, 2},
  };
  for (const Row& r : rows) {
    const Value v = Call(r.fn, r.args);
    ASSERT_TRUE(v.IsNumber()) << r.name;
    EXPECT_DOUBLE_EQ(v.num(), r.expected) << r.name;
  }
  // INT sets the decimals count to 0 as well as dropping the fraction.
  EXPECT_EQ(Call("INT", {N(3.7)}).number().decimals, 0);
  // MAX compares dates too and answers a date, not a number.
  EXPECT_EQ(Call("MAX", {D(2011, 1, 1), D(2011, 2, 1)}).date(), Date::FromYmd(2011, 2, 1));
}

// Blanks, tabs and line ends all count as empty text, but 0.01 is not an empty number. A code
// block is never empty.
TEST(RuntimeFunctionsTest, EmptyAndValtype) {
  struct Row {
    const char* name;
    Value v;
    bool empty;
    const char* type;
  } rows[] = {
      {"nil", Value(), true, "U"},
      {"blanks", T(" \t\r\n"), true, "C"},
      {"text", T(" a"), false, "C"},
      {"memo", Value::Memo(""), true, "M"},
      {"zero", N(0), true, "N"},
      {"number", N(0.01), false, "N"},
      {"empty date", Value::FromDate(Date()), true, "D"},
      {"date", D(2011, 8, 1), false, "D"},
      {"false", L(false), true, "L"},
      {"true", L(true), false, "L"},
      {"empty array", A({}), true, "A"},
      {"array", A({Value()}), false, "A"},
      {"block", Block([](std::vector<Value>&) { return Value(); }), false, "B"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Call("EMPTY", {r.v}).logical(), r.empty) << r.name;
    EXPECT_EQ(Call("VALTYPE", {r.v}).text(), r.type) << r.name;
  }
}

// The recorder's Substitute answer "x" becomes SUBSTR's result once its number first argument
// raises the error. The error keeps the arguments as given, so args[0] is still the number 5.
TEST(RuntimeFunctionsTest, WrongArgumentsRaiseTheFunctionsArgumentError) {
  ErrorRecorder recorder(ErrorRecorder::Substitute(T("x")));
  EXPECT_EQ(Call("SUBSTR", {N(5), N(1)}).text(), "x");
  ASSERT_EQ(recorder.errors.size(), 1u);
  const Error& e = recorder.errors[0];
  EXPECT_EQ(e.gencode, kGenArg);
  EXPECT_EQ(e.subcode, 1110);
  EXPECT_EQ(e.operation, "SUBSTR");
  EXPECT_EQ(e.description, "Argument error");
  ASSERT_EQ(e.args.size(), 2u);
  EXPECT_EQ(e.args[0].num(), 5);
  for (const char* fn : {"UPPER", "STR", "VAL", "CTOD", "DTOC", "LEN", "ROUND", "YEAR"}) {
    // Cleared for each name, so the count of one proves that each function raises exactly one
    // error for two logicals.
    recorder.errors.clear();
    Call(fn, {L(true), L(true)});
    ASSERT_EQ(recorder.errors.size(), 1u) << fn;
    EXPECT_EQ(recorder.errors[0].operation, fn);
  }
}

// Each call answers nil and records one error. Only the first (REPLICATE) and third (ASIZE)
// gencodes are pinned.
TEST(RuntimeFunctionsTest, HugeTextsAndArraysAreRefused) {
  ErrorRecorder recorder;
  EXPECT_TRUE(Call("REPLICATE", {T("ab"), N(1e12)}).IsNil());
  EXPECT_TRUE(Call("SPACE", {N(1e12)}).IsNil());
  EXPECT_TRUE(Call("ASIZE", {A({}), N(1e12)}).IsNil());
  ASSERT_EQ(recorder.errors.size(), 3u);
  EXPECT_EQ(recorder.errors[0].gencode, kGenStrOverflow);
  EXPECT_EQ(recorder.errors[2].gencode, kGenBound);
}

// The clock's fourth field is microseconds since midnight: (9*3600 + 30*60 + 15) = 34215 s plus
// 250000 µs gives SECONDS 34215.25, with 2 decimals.
TEST(RuntimeFunctionsTest, DateAndTimeReadTheProcessClock) {
  os::ManualClock clock({2011, 8, 1, (9LL * 3600 + 30 * 60 + 15) * 1000000 + 250000});
  os::ScopedClock scoped(clock);
  EXPECT_EQ(Call("DATE").date(), Date::FromYmd(2011, 8, 1));
  EXPECT_EQ(Call("TIME").text(), "09:30:15");
  EXPECT_DOUBLE_EQ(Call("SECONDS").num(), 34215.25);
  EXPECT_EQ(Call("SECONDS").number().decimals, 2);
  // Advance takes milliseconds here: 15 * 3600 * 1000 is fifteen hours, taking 09:30:15 to
  // 00:30:15 of the next day.
  clock.Advance(15LL * 3600 * 1000);  // past midnight
  EXPECT_EQ(Call("DATE").date(), Date::FromYmd(2011, 8, 2));
  EXPECT_EQ(Call("TIME").text(), "00:30:15");
}

// 2011-08-01 is a Monday, and DOW answers 2 for it. The names come back in Spanish, and an empty
// date gives 0 and empty names rather than an error.
TEST(RuntimeFunctionsTest, DatePartsAndSpanishNames) {
  const Value monday = D(2011, 8, 1);
  EXPECT_EQ(Call("DAY", {monday}).num(), 1);
  EXPECT_EQ(Call("MONTH", {monday}).num(), 8);
  EXPECT_EQ(Call("YEAR", {monday}).num(), 2011);
  // STR of a year answers five characters, one leading blank.
  EXPECT_EQ(Call("STR", {Call("YEAR", {monday})}).text(), " 2011");
  EXPECT_EQ(Call("DOW", {monday}).num(), 2);
  EXPECT_EQ(Call("CDOW", {monday}).text(), "Lunes");
  EXPECT_EQ(Call("CDOW", {D(2011, 8, 3)}).text(), "Miércoles"_w);
  EXPECT_EQ(Call("CDOW", {D(2011, 8, 7)}).text(), "Domingo");
  EXPECT_EQ(Call("CMONTH", {monday}).text(), "Agosto");
  EXPECT_EQ(Call("CMONTH", {D(2011, 1, 1)}).text(), "Enero");
  const Value empty = Value::FromDate(Date());
  EXPECT_EQ(Call("DAY", {empty}).num(), 0);
  EXPECT_EQ(Call("DOW", {empty}).num(), 0);
  EXPECT_EQ(Call("CDOW", {empty}).text(), "");
  EXPECT_EQ(Call("CMONTH", {empty}).text(), "");
}

// -999 stands in the output for every item that is not a number, such as the nil slots that AINS
// and ADEL leave.
std::vector<double> Numbers(const Value& array) {
  std::vector<double> out;
  for (const Value& v : array.array()->items) out.push_back(v.IsNumber() ? v.num() : -999);
  return out;
}

// The Value handed to Call refers to the same array as a, so each change shows through a. AINS and
// ADEL keep the length: AINS at 2 pushes the last item off, and ADEL at 1 leaves a nil at the end.
TEST(RuntimeFunctionsTest, ArraysGrowShrinkAndShift) {
  Value a = A({N(1), N(2), N(3)});
  EXPECT_EQ(Call("AADD", {a, N(4)}).num(), 4);
  EXPECT_EQ(Numbers(a), (std::vector<double>{1, 2, 3, 4}));
  Call("AINS", {a, N(2)});
  EXPECT_EQ(Numbers(a), (std::vector<double>{1, -999, 2, 3}));
  Call("ADEL", {a, N(1)});
  EXPECT_EQ(Numbers(a), (std::vector<double>{-999, 2, 3, -999}));
  // AFILL with start 2 and count 2 writes 7 into items 2 and 3 only.
  Call("AFILL", {a, N(7), N(2), N(2)});
  EXPECT_EQ(Numbers(a), (std::vector<double>{-999, 7, 7, -999}));
  Call("ASIZE", {a, N(2)});
  EXPECT_EQ(Numbers(a), (std::vector<double>{-999, 7}));
  Call("AINS", {a, N(5)});  // out of range: nothing happens
  EXPECT_EQ(Numbers(a), (std::vector<double>{-999, 7}));
}

// Without exact comparison, "abc" matches "ab" as a prefix, so the first hit is item 2. Under
// EXACT, only item 4 matches. With a block, ASCAN answers the first item for which the block is
// true. Start 3 with count 1 checks only the date in item 3, so it answers 0.
TEST(RuntimeFunctionsTest, AscanByValueAndByBlock) {
  ScopedSets sets;
  const Value a = A({N(1), T("abc"), D(2011, 8, 1), T("ab")});
  EXPECT_EQ(Call("ASCAN", {a, T("ab")}).num(), 2) << "non-exact = under SET EXACT OFF";
  Sets().exact = true;
  EXPECT_EQ(Call("ASCAN", {a, T("ab")}).num(), 4);
  EXPECT_EQ(Call("ASCAN", {a, D(2011, 8, 1)}).num(), 3);
  EXPECT_EQ(Call("ASCAN", {a, N(9)}).num(), 0);
  EXPECT_EQ(Call("ASCAN", {a, N(1), N(2)}).num(), 0) << "from the second item";
  const Value is_text = Block([](std::vector<Value>& args) { return L(args[0].IsText()); });
  EXPECT_EQ(Call("ASCAN", {a, is_text}).num(), 2);
  EXPECT_EQ(Call("ASCAN", {a, is_text, N(3)}).num(), 4);
  EXPECT_EQ(Call("ASCAN", {a, is_text, N(3), N(1)}).num(), 0);
}

// The block answers true when its first argument must come first. Start 2 with count 2 sorts only
// items 2 and 3 of {9, 3, 2, 1}, giving {9, 2, 3, 1}.
TEST(RuntimeFunctionsTest, AsortDefaultOrderAndBlock) {
  const Value numbers = A({N(3), N(1), N(2)});
  Call("ASORT", {numbers});
  EXPECT_EQ(Numbers(numbers), (std::vector<double>{1, 2, 3}));
  const Value descending = Block([](std::vector<Value>& args) {
    return L(args[0].num() > args[1].num());
  });
  Call("ASORT", {numbers, Value(), Value(), descending});
  EXPECT_EQ(Numbers(numbers), (std::vector<double>{3, 2, 1}));
  const Value part = A({N(9), N(3), N(2), N(1)});
  Call("ASORT", {part, N(2), N(2)});
  EXPECT_EQ(Numbers(part), (std::vector<double>{9, 2, 3, 1}));

  // The expected order puts "Ñu" before "Oso", which plain Windows-1252 byte order would not,
  // while capitals still come before lower-case words.
  const Value words = A({T("Peña"_w), T("pena"), T("Pena"), T("Ñu"_w), T("Oso")});
  Call("ASORT", {words});
  std::vector<std::string> sorted;
  // Converted back to UTF-8 so that the expected list can be written as plain literals.
  for (const Value& v : words.array()->items) sorted.push_back(Utf8FromCp1252(v.text()));
  EXPECT_EQ(sorted, (std::vector<std::string>{"Ñu", "Oso", "Pena", "Peña", "pena"}));
}

// A block that is true for every pair breaks any ordering. ASORT must still end with the same 100
// items. The values i % 7 over 0..99 are 14 full runs summing to 21 each (294), plus 0 and 1 for
// 98 and 99, giving 295.
TEST(RuntimeFunctionsTest, AsortSurvivesAnInconsistentBlock) {
  std::vector<Value> items;
  for (int i = 0; i < 100; ++i) items.push_back(N(i % 7));
  const Value a = A(items);
  Call("ASORT", {a, Value(), Value(), Block([](std::vector<Value>&) { return L(true); })});
  ASSERT_EQ(a.array()->items.size(), 100u);
  double sum = 0;
  for (const Value& v : a.array()->items) sum += v.num();
  EXPECT_EQ(sum, 3 * 14 * 7 + (0 + 1) * 1) << "every item is still there";
}

TEST(RuntimeFunctionsTest, AevalAndAclone) {
  const Value inner = A({N(1)});
  const Value a = A({inner, N(2)});
  std::vector<double> positions;
  // AEVAL passes the item and its 1-based position, so the positions seen are 1 and 2.
  Call("AEVAL", {a, Block([&positions](std::vector<Value>& args) {
                   positions.push_back(args[1].num());
                   return Value();
                 })});
  EXPECT_EQ(positions, (std::vector<double>{1, 2}));

  const Value copy = Call("ACLONE", {a});
  copy.array()->items[0].array()->items[0] = N(99);
  EXPECT_EQ(inner.array()->items[0].num(), 1) << "nested arrays are copied too";

  const Value self = A({N(1)});
  self.array()->items.push_back(self);  // an array that holds itself
  const Value self_copy = Call("ACLONE", {self});
  // ACLONE maps an array already being copied to its copy, so the copy's cycle points at the copy,
  // not at the source.
  EXPECT_EQ(self_copy.array()->items[1].array(), self_copy.array());
  self.array()->items.clear();  // break the cycle so that it is freed
  // The copy holds a cycle of its own and needs the same clearing.
  self_copy.array()->items.clear();
}

// SET answers the option's value before the change. Option 1 is EXACT, 4 is the date format, 5 the
// epoch and 35 wrap, which also takes the text "ON". With no new value, option 3 just reports 2.
// An unknown option, 99, answers nil.
TEST(RuntimeFunctionsTest, SetChangesOptionsAndAnswersTheOldValue) {
  ScopedSets sets;
  EXPECT_FALSE(Call("SET", {N(1), L(true)}).logical());
  EXPECT_TRUE(Sets().exact);
  EXPECT_EQ(Call("SET", {N(4), T("dd-mm-yy")}).text(), "mm/dd/yy");
  EXPECT_EQ(Sets().date_format, "dd-mm-yy");
  EXPECT_EQ(Call("SET", {N(5), N(1920)}).num(), 1900);
  EXPECT_EQ(Sets().epoch, 1920);
  EXPECT_TRUE(Call("SET", {N(35), T("ON")}).IsLogical());
  EXPECT_TRUE(Sets().wrap);
  EXPECT_EQ(Call("SET", {N(3)}).num(), 2);
  EXPECT_FALSE(Call("SETCENTURY", {L(true)}).logical());
  EXPECT_TRUE(Sets().century);
  EXPECT_TRUE(Call("SET", {N(99), L(true)}).IsNil());
}

// Find answers nullptr for an unregistered name, so it is asserted first. The impure list holds
// functions that change their arguments or options, or draw random numbers.
TEST(RuntimeFunctionsTest, PurityOfRegisteredFunctions) {
  FunctionTable table;
  RegisterRuntimeFunctions(table);
  for (const char* fn : {"STR", "SUBSTR", "DTOS", "UPPER", "CVALTOCHAR", "DATE", "EMPTY"}) {
    ASSERT_NE(table.Find(fn), nullptr) << fn;
    EXPECT_EQ(table.Find(fn)->purity, Purity::kPure) << fn;
  }
  for (const char* fn : {"AADD", "ASORT", "AEVAL", "SET", "NRANDOM", "NUMERO"}) {
    ASSERT_NE(table.Find(fn), nullptr) << fn;
    EXPECT_EQ(table.Find(fn)->purity, Purity::kImpure) << fn;
  }
}

}  // namespace
}  // namespace xb
