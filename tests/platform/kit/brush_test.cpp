// TBrush, TPen and TCursor: what each asks the window system for, by name, and what a brush paints.
#include "platform/kit/brush.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/gdi.h"

namespace xb::kit {
namespace {

// The colour a brush paints at (x, y) of an 8 x 8 white bitmap.
gui::ColorRef PaintedAt(const TBrush& brush, int x, int y) {
  auto bitmap = std::make_shared<gui::Bitmap>(8, 8, gui::kWhite);
  gui::Dc dc = gui::Dc::CreateCompatible();
  dc.SelectObject(bitmap);
  gui::FillRect(dc, gui::Rect{0, 0, 8, 8}, *brush.hBrush());
  return bitmap->Pixel(x, y);
}

TEST(BrushTest, NamedHatchedPatternAndSolidBrushes) {
  constexpr gui::ColorRef kRed = gui::Rgb(255, 0, 0);
  struct Case {
    std::string_view name;
    std::string style;
    gui::BrushStyle expected;
  };
  const Case cases[] = {
      {"hollow", "NULL", gui::BrushStyle::kNull},
      {"tab strip dots", "TABS", gui::BrushStyle::kPattern},
      {"hatch by name, any case", "diagCross", gui::BrushStyle::kHatched},
      {"no style is solid", "", gui::BrushStyle::kSolid},
      {"unknown style is solid", "PLAID", gui::BrushStyle::kSolid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto brush = TBrush::New(c.style, kRed);
    ASSERT_NE(brush->hBrush(), nullptr);
    EXPECT_EQ(brush->hBrush()->style(), c.expected);
  }
  EXPECT_EQ(PaintedAt(*TBrush::New("", kRed), 3, 3), kRed);
  EXPECT_EQ(PaintedAt(*TBrush::New("NULL", kRed), 3, 3), gui::kWhite) << "hollow paints nothing";
  // The tab strip's dots alternate white with the button face.
  auto tabs = TBrush::New("TABS", 0);
  EXPECT_NE(PaintedAt(*tabs, 0, 0), PaintedAt(*tabs, 1, 0));
  EXPECT_EQ(PaintedAt(*tabs, 0, 0), PaintedAt(*tabs, 1, 1));
}

TEST(BrushTest, PatternFromABitmapAndAMissingPicture) {
  gui::Bitmap picture(2, 2, gui::Rgb(0, 0, 255));
  picture.SetPixel(1, 1, gui::Rgb(0, 255, 0));
  auto brush = TBrush::New("", 0, nullptr, picture.Clone());
  EXPECT_EQ(brush->hBrush()->style(), gui::BrushStyle::kPattern);
  EXPECT_EQ(PaintedAt(*brush, 3, 3), gui::Rgb(0, 255, 0));
  // A picture that is not there gives a solid brush of the colour, never no brush.
  const gui::ResourceName missing("NO_SUCH_PICTURE");
  auto fallback = TBrush::New("", gui::Rgb(1, 2, 3), &missing);
  EXPECT_EQ(fallback->hBrush()->style(), gui::BrushStyle::kSolid);
  fallback->End();
  EXPECT_EQ(fallback->hBrush(), nullptr);
}

TEST(PenTest, StyleWidthAndColour) {
  auto pen = TPen::New(gui::kPsDot, 0, gui::Rgb(9, 8, 7));
  EXPECT_EQ(pen->nWidth(), 1) << "a width below 1 is 1";
  ASSERT_NE(pen->hPen(), nullptr);
  EXPECT_EQ(pen->hPen()->style(), gui::kPsDot);
  EXPECT_EQ(pen->hPen()->color(), gui::Rgb(9, 8, 7));
}

TEST(CursorTest, SystemCursorsAndTheProgramsHand) {
  struct Case {
    std::string_view name;
    std::string res;
    gui::Cursor expected;
  };
  const Case cases[] = {
      {"arrow", "ARROW", gui::IDC_ARROW},
      {"hourglass", "wait", gui::IDC_WAIT},
      {"west-east sizing", "SIZEWE", kIdcSizeWE},
      {"hand resource", "Hand", gui::IDC_HAND},
      {"unknown resource: none", "NOPE", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TCursor::New(c.res)->hCursor(), c.expected);
  }
  TCursor::New("WAIT")->Set();
  EXPECT_EQ(gui::GetCursor(), gui::IDC_WAIT);
}

}  // namespace
}  // namespace xb::kit
