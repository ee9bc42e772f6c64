// TFont: the request reaches the window system's font as Windows' LOGFONT takes it, and the
// object answers by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/font.h"
#include "platform/xbase/function_table.h"

namespace xb::kit {
namespace {

// Each case builds a font through TFont::New and reads back the LOGFONT-shaped record its
// window-system handle holds, so every requested field must arrive unchanged.
TEST(TFontTest, RequestBecomesTheWindowSystemsFont) {
  struct Case {
    std::string_view name;
    std::string_view face;
    int width, height;
    bool bold, italic;
  };
  // Heights keep their sign: a negative height such as -11 asks for the em height and a positive
  // one such as 16 for the cell height, so both kinds are covered.
  const Case cases[] = {
      {"the dialog font", "MS Sans Serif", 0, -11, false, false},
      {"a bold cell height", "Arial", 0, 16, true, false},
      {"italic with a width", "Times New Roman", 7, -14, false, true},
  };
  for (const Case& c : cases) {
    auto font = TFont::New(c.face, c.width, c.height, c.bold, c.italic);
    const gui::LogFont& lf = font->hFont()->log_font();
    EXPECT_EQ(lf.face, c.face) << c.name;
    EXPECT_EQ(lf.height, c.height) << c.name;
    EXPECT_EQ(lf.width, c.width) << c.name;
    EXPECT_EQ(lf.weight, c.bold ? gui::kFwBold : gui::kFwNormal) << c.name;
    EXPECT_EQ(lf.italic, c.italic) << c.name;
    // Only negative heights are compared with TextHeight: for -14 the em is 14 dots, and a line
    // measured with the font must be taller than that.
    if (c.height < 0) {
      EXPECT_GT(font->TextHeight(), -c.height) << c.name << ": a line is taller than its em";
    }
  }
}

TEST(TFontTest, NewByName) {
  // TFONT is found by name in the shared function table, so the kit functions are registered
  // before the lookup.
  RegisterKitFunctions(Functions());
  std::vector<Value> none;
  // With no arguments TFONT answers the class object, and New then takes face, width, height and
  // bold in that order.
  const Value object = Functions().Find("TFONT")->fn(Args(none));
  ASSERT_TRUE(object.IsObject());
  std::vector<Value> args = {Value::Text("Arial"), Value::Int(0), Value::Int(-12),
                             Value::Logical(true)};
  const Value font = object.object()->Send("New", Args(args));
  ASSERT_TRUE(font.IsObject());
  EXPECT_EQ(font.object()->GetData("cFaceName").text(), "Arial");
  EXPECT_EQ(font.object()->GetData("nHeight").num(), -12);
  EXPECT_TRUE(font.object()->GetData("lBold").logical());
}

}  // namespace
}  // namespace xb::kit
