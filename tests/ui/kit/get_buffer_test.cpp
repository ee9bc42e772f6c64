// The entry field's edit buffer: pictures, keys, numbers entered right to left, dates that must
// name a real day, and what reaches the variable.
#include "ui/kit/get_buffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/xbase/codeblock.h"
#include "platform/xbase/sets.h"
#include "tests/ui/kit/kit_fixture.h"

namespace xb::ui {
namespace {

using test::Variable;

// Types `keys` into a buffer: '\b' Backspace, '\x7f' Delete, '<' '>' the arrows, '^' Home,
// '$' End, '~' Insert; everything else is typed.
void Feed(GetBuffer& buffer, std::string_view keys) {
  // One char per key; typed chars go to Type as unsigned so bytes above 127 stay positive.
  for (char k : keys) {
    switch (k) {
      case '\b': buffer.BackSpace(); break;
      case '\x7f': buffer.Delete(); break;
      case '<': buffer.Left(); break;
      case '>': buffer.Right(); break;
      case '^': buffer.Home(); break;
      case '$': buffer.End(); break;
      case '~': buffer.ToggleInsert(); break;
      default: buffer.Type(static_cast<unsigned char>(k)); break;
    }
  }
}

TEST(GetBufferTest, TextPicturesShapeWhatIsTypedAndStored) {
  struct Case {
    std::string_view name;
    std::string value;
    std::string picture;
    std::string keys;
    std::string buffer;
    std::string stored;
  };
  // Each case types keys over value with picture, then checks the edit buffer and what Assign
  // writes. "@R 99-99" over "1234" shows "12-34"; "56" overwrites two digits, "56-34", stored
  // "5634" without the literal. ">>\b" takes out the 'b' at index 1 and pads the end: "acd ". With
  // "XXX" over "ABCDEF" only three places are edited, yet the tail "DEF" is stored.
  const Case cases[] = {
      {"plain overwrite", "abcde", "", "XY", "XYcde", "XYcde"},
      {"@! upper-cases", "     ", "@!", "a\xF1o", "A\xD1O  ", "A\xD1O  "},
      {"9 refuses letters", "    ", "9999", "1a2b", "12  ", "12  "},
      {"A refuses digits", "   ", "AAA", "a1b", "ab ", "ab "},
      {"N takes letters and digits", "   ", "NNN", "a-1", "a1 ", "a1 "},
      {"! upper-cases one place", "   ", "!XX", "abc", "Abc", "Abc"},
      {"@R literals shown, not stored", "1234", "@R 99-99", "56", "56-34", "5634"},
      {"@R cursor skips literals", "    ", "@R 99-99", "1234", "12-34", "1234"},
      {"literal without @R is part of the value", "12-34", "99-99", "5", "52-34", "52-34"},
      {"@K clears on the first key", "hello", "@K", "H", "H    ", "H    "},
      {"insert shifts the rest right", "abcd", "", "~X", "Xabc", "Xabc"},
      {"backspace closes the gap", "abcd", "", ">>\b", "acd ", "acd "},
      {"delete at the cursor", "abcd", "", "\x7f", "bcd ", "bcd "},
      {"end goes after the last character", "ab  ", "", "$Z", "abZ ", "abZ "},
      {"full field takes no more", "ab", "", "xyz", "xy", "xy"},
      {"text beyond the template is kept", "ABCDEF", "XXX", "z", "zBC", "zBCDEF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The variable's value lives in a shared cell; var.block is the get/set block the buffer reads
    // from and Assign writes through.
    Variable var{Value::Text(c.value)};
    GetBuffer buffer(var.block, c.picture);
    Feed(buffer, c.keys);
    EXPECT_EQ(buffer.buffer(), c.buffer);
    // Assign reports whether the buffer could be stored; every text case must succeed.
    ASSERT_TRUE(buffer.Assign());
    EXPECT_EQ(var.cell->text(), c.stored);
  }
}

TEST(GetBufferTest, NumbersAreEnteredRightToLeft) {
  struct Case {
    std::string_view name;
    double value;
    int width, decimals;
    std::string picture;
    std::string keys;
    std::string shown;
    double stored;
  };
  // Digits enter at the right of the integer part until '.' or ',', then fill the decimals: "12.5"
  // gives 12.50. An existing 17 grows to 175 with a 5. Width 3 keeps "123" of "12345" and has no
  // room for the minus. Picture "999.99" overrides width 10 and zero decimals, giving "  9.99".
  const Case cases[] = {
      {"digits come in at the right", 0, 6, 2, "", "123", "   123.00", 123},
      {"point moves on to the decimals", 0, 6, 2, "", "12.5", "    12.50", 12.5},
      {"comma works as the point", 0, 6, 2, "", "7,25", "     7.25", 7.25},
      {"minus changes the sign", 0, 6, 2, "", "42-", "   -42.00", -42},
      {"backspace takes the last digit", 0, 6, 0, "", "123\b", "    12", 12},
      {"backspace leaves the decimals", 0, 6, 2, "", "1.25\b\b\b", "     1.00", 1},
      {"existing value grows", 17, 6, 0, "", "5", "   175", 175},
      {"no more digits than places", 0, 3, 0, "", "12345", "123", 123},
      {"the sign needs a place", 0, 3, 0, "", "123-", "123", 123},
      {"no decimals: the point is refused", 0, 4, 0, "", "1.5", "  15", 15},
      {"picture decides the places", 0, 10, 0, "999.99", "9.99", "  9.99", 9.99},
      {"delete clears", 55, 4, 0, "", "\x7f", "   0", 0},
      {"@K: the first key starts afresh", 55, 4, 0, "@K", "7", "   7", 7},
      {"leading zeros add nothing", 0, 4, 0, "", "007", "   7", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Width and decimals of the Value fix the buffer's layout.
    Variable var{Value::Num(c.value, c.width, c.decimals)};
    GetBuffer buffer(var.block, c.picture);
    Feed(buffer, c.keys);
    EXPECT_EQ(buffer.buffer(), c.shown);
    ASSERT_TRUE(buffer.Assign());
    EXPECT_DOUBLE_EQ(var.cell->num(), c.stored);
  }
}

// With @Z a zero shows as blanks, while the edit buffer still holds a right-aligned "0" to edit
// from.
TEST(GetBufferTest, ZeroShowsBlankWithZOnlyWhenNotEdited) {
  Variable var{Value::Num(0, 5, 0)};
  GetBuffer buffer(var.block, "@Z");
  EXPECT_EQ(buffer.DisplayText(), "     ");
  EXPECT_EQ(buffer.buffer(), "    0");
}

TEST(GetBufferTest, DatesMustNameARealDay) {
  // ScopedSets puts the global settings back afterwards; the format fixes the separators the
  // cursor skips.
  ScopedSets sets;
  Sets().date_format = "dd/mm/yyyy";
  struct Case {
    std::string_view name;
    std::string keys;
    std::string buffer;
    bool valid;
    Date stored;
  };
  // The 'a' in "3a1122024" is refused, leaving the first case's digits; eight Deletes blank every
  // digit, and a blank buffer assigns the empty Date().
  const Case cases[] = {
      {"a real day", "31122024", "31/12/2024", true, Date::FromYmd(2024, 12, 31)},
      {"the cursor skips the separators", "01022011", "01/02/2011", true, Date::FromYmd(2011, 2, 1)},
      {"digits only", "3a1122024", "31/12/2024", true, Date::FromYmd(2024, 12, 31)},
      {"no such day", "31022011", "31/02/2011", false, Date()},
      {"blank is the empty date", "\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f", "  /  /    ", true, Date()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A known starting date shows whether a refused Assign left the variable alone.
    const Date before = Date::FromYmd(2000, 1, 1);
    Variable var{Value::FromDate(before)};
    GetBuffer buffer(var.block, "");
    Feed(buffer, c.keys);
    EXPECT_EQ(buffer.buffer(), c.buffer);
    EXPECT_EQ(buffer.Assign(), c.valid);
    // A refused buffer leaves the variable as it was.
    EXPECT_EQ(var.cell->date(), c.valid ? c.stored : before);
  }
}

TEST(GetBufferTest, LogicalsTakeOnlyTheirLetters) {
  struct Case {
    std::string_view name;
    std::string picture;
    std::string keys;
    std::string buffer;
    bool stored;
  };
  // A T/F field takes y as yes, shown Y, and keeps F for x; picture "Y" makes a Y/N field that
  // ignores t and s.
  const Case cases[] = {
      {"T/F field takes y as yes", "", "y", "Y", true},
      {"T/F field refuses x", "", "x", "F", false},
      {"Y/N field refuses t", "Y", "t", "N", false},
      {"Y/N field takes only Y and N", "Y", "sY", "Y", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Variable var{Value::Logical(false)};
    GetBuffer buffer(var.block, c.picture);
    Feed(buffer, c.keys);
    EXPECT_EQ(buffer.buffer(), c.buffer);
    ASSERT_TRUE(buffer.Assign());
    EXPECT_EQ(var.cell->logical(), c.stored);
  }
}

TEST(GetBufferTest, PasteTypesFromTheStartAndSkipsMatchingLiterals) {
  Variable var{Value::Text("      ")};
  GetBuffer buffer(var.block, "99-99-99");
  // The first paste's dashes match the picture's literals and are passed over. The second replaces
  // the buffer from the start: a and b are refused by 9, 1 and 2 fill the first places, the rest
  // blank with literals kept.
  buffer.Paste("12-34-56");
  EXPECT_EQ(buffer.buffer(), "12-34-56");
  buffer.Paste("ab12");
  EXPECT_EQ(buffer.buffer(), "12-  -  ");
}

}  // namespace
}  // namespace xb::ui
