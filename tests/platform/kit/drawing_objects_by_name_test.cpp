// TBrush, TPen and TCursor made by name, as stored expressions make them ("TBRUSH():New(...)"):
// the arguments by position, their defaults, and the data members that code reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/bmp.h"
#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "platform/kit/brush.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "tests/platform/os/temp_folder_fixture.h"

namespace xb::kit {
namespace drawing_objects_by_name {

// A case pairs an expression text with its expected value. Only the type is compared, plus the
// text, number or logical value when the result is one of those.
struct Case {
  const char* name;
  const char* expression;
  Value expected;
};

// Each expression is evaluated on its own. A type mismatch fails the assertion and returns from
// this helper, so the cases after it are not checked.
void ExpectEach(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value got = expr::Evaluate(c.expression);
    ASSERT_EQ(got.type(), c.expected.type()) << c.expression;
    if (got.IsText()) {
      EXPECT_EQ(got.text(), c.expected.text()) << c.expression;
    } else if (got.IsNumber()) {
      EXPECT_EQ(got.num(), c.expected.num()) << c.expression;
    } else if (got.IsLogical()) {
      EXPECT_EQ(got.logical(), c.expected.logical()) << c.expression;
    }
  }
}

TEST(DrawingObjectsByName, BrushesPensAndCursorsTakeTheirArgumentsByPosition) {
  // Notable points: the brush style and the cursor name are kept in upper case, a missing colour
  // is 0, a width of 0 becomes 1, and the cursor number 32649 is stored as the name HAND.
  ExpectEach({
      {"brush style, upper case", "TBRUSH():New('null', 255):cStyle", Value::Text("NULL")},
      {"brush colour", "TBRUSH():New('', 12345):nRGBColor", Value::Int(12345)},
      {"a brush always has a handle", "TBRUSH():New('PLAID', 1):hBrush != 0", Value::Logical(true)},
      {"brush without colour is black", "TBRUSH():New('DIAGCROSS'):nRGBColor", Value::Int(0)},
      {"pen style", "TPEN():New(2, 3, 255):nStyle", Value::Int(2)},
      {"pen width", "TPEN():New(2, 3, 255):nWidth", Value::Int(3)},
      {"pen colour", "TPEN():New(2, 3, 255):nColor", Value::Int(255)},
      {"a pen of width 0 is 1 wide", "TPEN():New(0, 0, 0):nWidth", Value::Int(1)},
      {"pen defaults: solid", "TPEN():New():nStyle", Value::Int(gui::kPsSolid)},
      {"pen defaults: one wide", "TPEN():New():nWidth", Value::Int(1)},
      {"cursor by name", "TCURSOR():New('wait'):hCursor", Value::Int(gui::IDC_WAIT)},
      {"cursor name kept upper case", "TCURSOR():New('hand'):cResName", Value::Text("HAND")},
      {"unknown cursor has no handle", "TCURSOR():New('NOPE'):hCursor", Value::Int(0)},
      {"no name is the arrow", "TCURSOR():New():hCursor", Value::Int(gui::IDC_ARROW)},
      {"a system cursor by number", "TCURSOR():New(32649):cResName", Value::Text("HAND")},
  });
}

// The current folder is the temporary root, so '.\\fondo.bmp' in the expression names the file
// written there.
class BrushFromFileByName : public os::testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::filesystem::current_path(root_);
  }
};

TEST_F(BrushFromFileByName, APictureFileGivesAPatternBrushAndAMissingOneASolidBrush) {
  gui::Bitmap picture(2, 2, gui::Rgb(0, 0, 255));
  picture.SetPixel(1, 1, gui::Rgb(0, 255, 0));
  // An empty string from `WriteBmpFile` means it succeeded.
  ASSERT_EQ(gui::WriteBmpFile(Path("fondo.bmp"), picture), "");
  const Value pattern = expr::Evaluate("TBRUSH():New('', 255, '.\\fondo.bmp')");
  ASSERT_TRUE(pattern.IsObject());
  // The object inside the returned value must be a TBrush for its handle to be inspected.
  auto* brush = dynamic_cast<TBrush*>(pattern.object().get());
  ASSERT_NE(brush, nullptr);
  ASSERT_NE(brush->hBrush(), nullptr);
  EXPECT_EQ(brush->hBrush()->style(), gui::BrushStyle::kPattern);

  const Value solid = expr::Evaluate("TBRUSH():New('', 255, '.\\nohay.bmp')");
  // If the expression gives no TBrush, `dynamic_cast` yields null and the ASSERT below stops the
  // test.
  auto* fallback = dynamic_cast<TBrush*>(solid.object().get());
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->hBrush()->style(), gui::BrushStyle::kSolid)
      << "a picture that does not load gives a solid brush of the colour";
}

}  // namespace drawing_objects_by_name
}  // namespace xb::kit
