#include "platform/xbase/text.h"

#include <gtest/gtest.h>

namespace xb {
namespace {

TEST(TextTest, LiteralsBecomeWindows1252AtCompileTime) {
  constexpr std::string_view s = "Atención ñ €"_w;
  static_assert(s.size() == 12);
  EXPECT_EQ(s, std::string_view("Atenci\xF3n \xF1 \x80"));
}

TEST(TextTest, Utf8RoundTripKeepsEveryByte) {
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(Cp1252FromUtf8(Utf8FromCp1252(all)), all);
}

TEST(TextTest, CaseMappingCoversSpanishLetters) {
  EXPECT_EQ(ToUpper("áéíóúñüç"_w), "ÁÉÍÓÚÑÜÇ"_w);
  EXPECT_EQ(ToLower("ÁÉÍÓÚÑÜÇ"_w), "áéíóúñüç"_w);
  EXPECT_EQ(ToUpper("ß×÷µ"_w), "ß×÷µ"_w);
  EXPECT_EQ(ToUpper("ÿšœž"_w), "ŸŠŒŽ"_w);
}

TEST(TextTest, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(Cp1252FromUtf8("a\xE2\x86\x92z"), "a?z");  // →
}

}  // namespace
}  // namespace xb
