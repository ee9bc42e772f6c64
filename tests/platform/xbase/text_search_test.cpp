// TextSearch and FindLastIn give the places std::string_view's find and rfind give, for short
// and long needles alike; AT, RAT, STRTRAN and "$" find long needles through them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xbase/text_search.h"
#include "tests/platform/xbase/expression_fixture.h"

namespace xb {
namespace {

// Texts over a two-letter alphabet, where a needle's borders (the places a scan must fall back
// to) are many: every text of length 12, and needles cut from them and from near misses.
std::string TextOfBits(uint32_t bits, std::size_t length) {
  std::string s;
  for (std::size_t i = 0; i < length; ++i) s += (bits >> i) & 1 ? 'b' : 'a';
  return s;
}

TEST(TextSearchTest, FindsWhatFindFinds) {
  const std::string needles[] = {"a", "ab", "aaaaaaaab", "abababab", "abababababa", "aabaabaaab",
                                 "baaaaaaaaa", "abbabbabba", "aaaaaaaaaaaa", "bbbbbbbbbbbbb"};
  for (uint32_t bits = 0; bits < (1u << 12); ++bits) {
    const std::string text = TextOfBits(bits, 12);
    for (const std::string& needle : needles) {
      const TextSearch search(needle);
      for (std::size_t from = 0; from <= text.size(); from += 3) {
        ASSERT_EQ(search.FindIn(text, from), std::string_view(text).find(needle, from))
            << "needle " << needle << " in " << text << " from " << from;
      }
      ASSERT_EQ(FindLastIn(text, needle), std::string_view(text).rfind(needle))
          << "needle " << needle << " in " << text;
    }
  }
}

TEST(TextSearchTest, LongNeedlesInLongTexts) {
  const std::string as(100000, 'a');
  struct Row {
    const char* name;
    std::string text;
    std::string needle;
    std::size_t first;
  } rows[] = {
      {"a near miss at every place", as, std::string(1000, 'a') + "b", std::string::npos},
      {"found at the end", as + "b", std::string(1000, 'a') + "b", as.size() - 1000},
      {"found at the start", "b" + as, "b" + std::string(1000, 'a'), 0},
      {"the whole text", as, as, 0},
      {"longer than the text", as, as + "a", std::string::npos},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(TextSearch(r.needle).FindIn(r.text), r.first) << r.name;
    EXPECT_EQ(FindLastIn(r.text, r.needle), std::string_view(r.text).rfind(r.needle)) << r.name;
  }
}

using TextSearchByNameTest = expr_test::ExpressionTest;

TEST_F(TextSearchByNameTest, FunctionsAndOperatorFindLongNeedles) {
  Memvars().Public("cTexto", Value::Text(std::string(5000, 'a') + "b" + std::string(5000, 'a')));
  Memvars().Public("cAguja", Value::Text(std::string(20, 'a') + "b"));
  Memvars().Public("cFalta", Value::Text(std::string(20, 'a') + "c"));
  struct Row {
    const char* expression;
    const char* expected;
  } rows[] = {
      {"AT(cAguja, cTexto)", "4981"},
      {"AT(cFalta, cTexto)", "0"},
      {"RAT('b' + LEFT(cAguja, 20), cTexto)", "5001"},
      {"cAguja $ cTexto", ".t."},
      {"cFalta $ cTexto", ".f."},
      {"LEN(STRTRAN(cTexto, cAguja, 'x'))", "9981"},
  };
  for (const Row& r : rows) EXPECT_EQ(CVALTOCHAR(Eval(r.expression)), r.expected) << r.expression;
}

}  // namespace
}  // namespace xb
