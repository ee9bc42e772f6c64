// The panel link's text helpers as the records use them and stored expressions call them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/services/panel_texts.h"
#include "platform/xbase/expression.h"

namespace xb::framework {
namespace {

Value Texts(std::vector<std::string> items) {
  std::vector<Value> values;
  for (auto& t : items) values.push_back(Value::Text(std::move(t)));
  return Value::NewArray(std::move(values));
}

// Each case checks both directions: escaping gives the expected form and unescaping that form
// gives the text back. Going by the cases, only ASCII letters stay as they are, while digits, the
// dot, blanks and high bytes become a percent sign and two hex digits, so "1" becomes "%31".
TEST(PanelTextsTest, EscapingKeepsOnlyAsciiLettersAndComesBack) {
  struct Case {
    const char* name;
    std::string text;
    std::string escaped;
  };
  const Case cases[] = {
      {"a file name", "Informe 1.pdf", "Informe%20%31%2Epdf"},
      {"parameters a b", "a b", "a%20b"},
      {"accented and high characters", "a\xF1\xE9", "a%F1%E9"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QZCC_ESCAPE(c.text), c.escaped) << c.name;
    EXPECT_EQ(QZCC_UNESCAPE(c.escaped), c.text) << c.name;
  }
  // Unescaping also reads "+" as a blank, so for text that holds a plus sign it is not the exact
  // inverse of escaping.
  EXPECT_EQ(QZCC_UNESCAPE("a+b"), "a b");
  // Hex digits are taken in either case, and the decoded plus is then read as a blank like a
  // literal one.
  EXPECT_EQ(QZCC_UNESCAPE("%2b%2B"), "  ") << "a plus that came escaped becomes a blank too";
  EXPECT_EQ(QZCC_UNESCAPE("100%"), "100%") << "a percent sign without two digits is kept";
}

// Empty tokens and tokens of blanks alone are dropped, and an empty source gives an empty vector,
// not one empty element.
TEST(PanelTextsTest, AddressListsSkipEmptyTokens) {
  EXPECT_EQ(STRING2ARRAY("a@x,,b@y, ,c@z", ","),
            (std::vector<std::string>{"a@x", "b@y", "c@z"}));
  EXPECT_EQ(STRING2ARRAY("", ","), std::vector<std::string>{});
  struct Case {
    const char* name;
    Value items;
    int width;
    std::string expected;
  };
  // The two addresses joined by ";" are 18 characters, so padding to 256 adds 238 blanks and a
  // width of 20 adds two.
  const std::string two = "ana@x.es;luis@y.es";
  const Case cases[] = {
      {"one element holding two addresses", Texts({"ana@x.es, luis@y.es"}), 256,
       two + std::string(256 - two.size(), ' ')},
      {"addresses after an empty one", Texts({"ana@x.es,,luis@y.es"}), 20, two + "  "},
      {"elements trimmed and joined", Texts({" ana@x.es ", "luis@y.es "}), 18, two},
      {"cut to the width", Texts({"ana@x.es", "luis@y.es"}), 8, "ana@x.es"},
      {"an empty array is empty, not padded", Value::NewArray(), 256, ""},
  };
  // Each element is split on commas too, trimmed, joined with ";" and then padded or cut to the
  // width. An empty array stays empty instead of being padded.
  for (const Case& c : cases) EXPECT_EQ(ARRAY2STRING(c.items, c.width), c.expected) << c.name;
  // Through the expression evaluator: "a@x;b@y" is 7 characters, so a width of 8 adds one blank.
  EXPECT_EQ(expr::Evaluate("ARRAY2STRING({\"a@x\", \"b@y\"}, 8)").text(), "a@x;b@y ");
}

TEST(PanelTextsTest, AttachmentsAreGroupedByFolderInOrderOfFirstAppearance) {
  struct Case {
    const char* name;
    Value files;
    std::string expected;
  };
  const Case cases[] = {
      {"two folders", Texts({"c:\\docs\\a.pdf", "d:\\c.txt", "C:\\DOCS\\b.pdf"}),
       "<DIR C:\\DOCS\\>A.PDF;B.PDF</DIR><DIR D:\\>C.TXT</DIR>"},
      {"a parent after its sub-folder", Texts({"c:\\docs\\sub\\b.pdf", "c:\\docs\\a.pdf"}),
       "<DIR C:\\DOCS\\SUB\\>B.PDF</DIR><DIR C:\\DOCS\\>A.PDF</DIR>"},
      {"a drive without folder and a bare name", Texts({"e:x.doc", "y.doc"}),
       "<DIR E:\\>X.DOC</DIR><DIR \\>Y.DOC</DIR>"},
      {"one element with commas", Texts({"c:\\a.txt,c:\\b.txt"}), "<DIR C:\\>A.TXT;B.TXT</DIR>"},
      {"none", Value::NewArray(), ""},
  };
  // Paths are upper-cased and grouped case-insensitively by folder, in the order each folder first
  // appears. A drive with no folder becomes "E:\" and a bare name falls under "\".
  for (const Case& c : cases) EXPECT_EQ(ARRAY2XML(c.files), c.expected) << c.name;
}

}  // namespace
}  // namespace xb::framework
