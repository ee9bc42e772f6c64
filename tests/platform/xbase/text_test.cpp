/*
 * Checks the Windows-1252 text layer. It covers the _w literal suffix, which encodes at compile
 * time, and the UTF-8 round trip. Also covered are case mapping with Spanish letters, ASCII-only
 * upper case, the trim family and the question mark that replaces characters with no Windows-1252
 * byte.
 */
#include "platform/xbase/text.h"

#include <gtest/gtest.h>

namespace xb {
namespace {

TEST(TextTest, LiteralsBecomeWindows1252AtCompileTime) {
  constexpr std::string_view s = "Atención ñ €"_w;
  // Twelve bytes for twelve characters: each accented letter and the euro sign take one byte, not
  // their UTF-8 length.
  static_assert(s.size() == 12);
  EXPECT_EQ(s, std::string_view("Atenci\xF3n \xF1 \x80"));
}

TEST(TextTest, Utf8RoundTripKeepsEveryByte) {
  std::string all;
  // Every byte but zero goes through the round trip.
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(Cp1252FromUtf8(Utf8FromCp1252(all)), all);
}

TEST(TextTest, CaseMappingCoversSpanishLetters) {
  EXPECT_EQ(ToUpper("áéíóúñüç"_w), "ÁÉÍÓÚÑÜÇ"_w);
  EXPECT_EQ(ToLower("ÁÉÍÓÚÑÜÇ"_w), "áéíóúñüç"_w);
  // Characters without a distinct capital in the code page come back unchanged.
  EXPECT_EQ(ToUpper("ß×÷µ"_w), "ß×÷µ"_w);
  EXPECT_EQ(ToUpper("ÿšœž"_w), "ŸŠŒŽ"_w);
}

TEST(TextTest, AsciiUpperCaseLeavesAccentedLettersAlone) {
  EXPECT_EQ(ToUpperAscii("fecha_año"_w), "FECHA_AñO"_w);
  EXPECT_EQ(ToUpperAscii('z'), 'Z');
  EXPECT_EQ(ToUpperAscii('\xE1'), '\xE1');
}

TEST(TextTest, TrimsTakeTheirOwnCharacters) {
  struct Case {
    const char* name;
    std::string_view (*trim)(std::string_view);
    std::string_view in;
    std::string_view out;
  };
  // Blanks mean spaces only. White space means space, tab, CR and LF, so vertical tab and form
  // feed are kept.
  const Case cases[] = {
      {"blanks, both ends", TrimBlanks, "  a b  ", "a b"},
      {"blanks keep tabs and line ends", TrimBlanks, "\t a \r\n", "\t a \r\n"},
      {"blanks of all blanks", TrimBlanks, "   ", ""},
      {"blanks of nothing", TrimBlanks, "", ""},
      {"leading blanks only", TrimLeadingBlanks, "  a  ", "a  "},
      {"trailing blanks only", TrimTrailingBlanks, "  a  ", "  a"},
      {"trailing blanks keep a tab", TrimTrailingBlanks, "a\t ", "a\t"},
      {"white space, both ends", TrimWhiteSpace, "\r\n\t a b \t\r\n", "a b"},
      {"white space of all white space", TrimWhiteSpace, " \t\r\n", ""},
      {"leading white space only", TrimLeadingWhiteSpace, "\t\n a \t", "a \t"},
      {"white space keeps other controls", TrimWhiteSpace, "\x0B" "a\f", "\x0B" "a\f"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.trim(c.in), c.out) << c.name;
  EXPECT_TRUE(IsAllWhiteSpace(" \t\r\n"));
  // An empty text counts as all white space.
  EXPECT_TRUE(IsAllWhiteSpace(""));
  EXPECT_FALSE(IsAllWhiteSpace(" \t.\r\n"));
}

TEST(TextTest, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(Cp1252FromUtf8("a\xE2\x86\x92z"), "a?z");  // →
}

}  // namespace
}  // namespace xb
