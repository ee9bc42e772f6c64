/*
 * Checks the shape and fill primitives against pixels of a Canvas: exclusive right and bottom
 * edges, pen and brush roles, dashes, XOR drawing, focus rectangles, flood fills, hatch and
 * pattern alignment, origins, clipping, saved DC state and the system colour table.
 */
#include <gtest/gtest.h>

#include "platform/gui/gdi.h"
#include "tests/platform/gui/gdi_canvas.h"

namespace xb::gui {
namespace {

using testing::Canvas;
using testing::Hex;
using testing::kBlue;
using testing::kGreen;
using testing::kLime;
using testing::kRed;


// Right and bottom are exclusive: x 30 and y 25 stay white.
TEST(GdiShapes, FillRectCoversLeftTopButNotRightBottom) {
  Canvas c;
  FillRect(c.dc, {10, 20, 30, 25}, *CreateSolidBrush(kRed));
  EXPECT_EQ(c.At(10, 20), kRed);
  EXPECT_EQ(c.At(29, 24), kRed);
  EXPECT_EQ(c.At(30, 24), kWhite);
  EXPECT_EQ(c.At(29, 25), kWhite);
  EXPECT_EQ(c.InkBox(), (Rect{10, 20, 30, 25}));
}

// The start point is drawn and the end point is not, so a line from 15 leftwards to 5 inks x 6 to
// 15, and the diagonal to (10,10) stops at (9,9).
TEST(GdiShapes, LineToLeavesOutTheEndPointAndMovesThePosition) {
  struct Case {
    const char* name;
    Point from, to;
    Rect ink;
  } cases[] = {
      {"horizontal", {5, 5}, {15, 5}, {5, 5, 15, 6}},
      {"leftwards", {15, 5}, {5, 5}, {6, 5, 16, 6}},
      {"vertical", {7, 2}, {7, 12}, {7, 2, 8, 12}},
      {"diagonal", {0, 0}, {10, 10}, {0, 0, 10, 10}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas c(32, 32);
    c.dc.SelectObject(CreatePen(kPsSolid, 1, kBlue));
    MoveTo(c.dc, k.from.x, k.from.y);
    LineTo(c.dc, k.to.x, k.to.y);
    EXPECT_EQ(c.InkBox(), k.ink);
    EXPECT_EQ(c.At(k.to.x, k.to.y), kWhite);
    EXPECT_EQ(c.dc.current_position(), k.to);
  }
}

// The 1-pixel outline fills the box's last column 19 and last row 15, and the brush fills only the
// pixels inside it.
TEST(GdiShapes, RectangleOutlinesWithThePenInsideTheBoxAndFillsWithTheBrush) {
  Canvas c;
  c.dc.SelectObject(CreatePen(kPsSolid, 1, kBlue));
  c.dc.SelectObject(CreateSolidBrush(kRed));
  Rectangle(c.dc, 10, 10, 20, 16);
  EXPECT_EQ(c.InkBox(), (Rect{10, 10, 20, 16}));
  EXPECT_EQ(c.At(10, 10), kBlue);
  EXPECT_EQ(c.At(19, 15), kBlue);
  EXPECT_EQ(c.At(19, 12), kBlue);
  EXPECT_EQ(c.At(11, 11), kRed);
  EXPECT_EQ(c.At(18, 14), kRed);
}

// With no outline the fill ends one pixel early on the right and bottom: {10,10,19,15}.
TEST(GdiShapes, ShapesWithoutAPenAreOnePixelSmaller) {
  Canvas c;
  c.dc.SelectObject(GetStockPen(kNullPen));
  c.dc.SelectObject(CreateSolidBrush(kRed));
  Rectangle(c.dc, 10, 10, 20, 16);
  EXPECT_EQ(c.InkBox(), (Rect{10, 10, 19, 15}));
}

// No pen is selected, so the outline at (10,10) shows the DC's default pen as black.
TEST(GdiShapes, NullBrushLeavesTheInsideAlone) {
  Canvas c;
  c.dc.SelectObject(GetStockBrush(kNullBrush));
  Rectangle(c.dc, 10, 10, 20, 20);
  EXPECT_EQ(c.At(10, 10), kBlack);
  EXPECT_EQ(c.At(15, 15), kWhite);
}

// The box corners lie outside the ellipse, while the midpoints of the left and top edges lie on
// its outline.
TEST(GdiShapes, EllipseFillsItsCentreAndLeavesTheBoxCorners) {
  Canvas c;
  c.dc.SelectObject(CreatePen(kPsSolid, 1, kBlue));
  c.dc.SelectObject(CreateSolidBrush(kRed));
  Ellipse(c.dc, 10, 10, 50, 30);
  EXPECT_EQ(c.InkBox(), (Rect{10, 10, 50, 30}));
  EXPECT_EQ(c.At(30, 20), kRed);
  EXPECT_EQ(c.At(10, 10), kWhite);
  EXPECT_EQ(c.At(49, 29), kWhite);
  EXPECT_EQ(c.At(10, 20), kBlue);  // the leftmost point of the outline
  EXPECT_EQ(c.At(30, 10), kBlue);  // the top
}

// The default black pen marks the middle of each edge, while the 10x10 rounding clears the box
// corner.
TEST(GdiShapes, RoundRectRoundsOnlyItsCorners) {
  Canvas c;
  c.dc.SelectObject(CreateSolidBrush(kRed));
  RoundRect(c.dc, 10, 10, 50, 40, 10, 10);
  EXPECT_EQ(c.At(10, 10), kWhite);
  EXPECT_EQ(c.At(10, 25), kBlack);
  EXPECT_EQ(c.At(30, 10), kBlack);
  EXPECT_EQ(c.At(30, 25), kRed);
}

// (35,35) lies past the hypotenuse, where x + y = 70 is more than 50, so it stays white.
TEST(GdiShapes, PolygonFillsEvenOddAndOutlinesEveryEdge) {
  Canvas c;
  c.dc.SelectObject(CreatePen(kPsSolid, 1, kBlue));
  c.dc.SelectObject(CreateSolidBrush(kRed));
  const Point triangle[] = {{10, 10}, {40, 10}, {10, 40}};
  Polygon(c.dc, triangle);
  EXPECT_EQ(c.At(15, 15), kRed);
  EXPECT_EQ(c.At(35, 35), kWhite);
  EXPECT_EQ(c.At(10, 10), kBlue);
  EXPECT_EQ(c.At(25, 10), kBlue);
  EXPECT_EQ(c.At(10, 25), kBlue);
}

// Transparent mode leaves the dash gaps showing the white background: pixels 0 to 17 are drawn and
// 18 to 23 are skipped.
TEST(GdiShapes, DashedPenLeavesGapsAndWidePenIsThick) {
  Canvas dashed(64, 8);
  dashed.dc.SelectObject(CreatePen(kPsDash, 1, kBlack));
  dashed.dc.SetBkMode(kTransparent);
  MoveTo(dashed.dc, 0, 2);
  LineTo(dashed.dc, 60, 2);
  EXPECT_EQ(dashed.At(0, 2), kBlack);
  EXPECT_EQ(dashed.At(17, 2), kBlack);
  EXPECT_EQ(dashed.At(18, 2), kWhite);  // 18 on, 6 off
  EXPECT_EQ(dashed.At(24, 2), kBlack);

  // A 3-pixel pen is centred on the line, covering rows 9 to 11.
  Canvas wide(32, 32);
  wide.dc.SelectObject(CreatePen(kPsSolid, 3, kBlack));
  MoveTo(wide.dc, 5, 10);
  LineTo(wide.dc, 25, 10);
  EXPECT_EQ(wide.At(10, 9), kBlack);
  EXPECT_EQ(wide.At(10, 11), kBlack);
  EXPECT_EQ(wide.At(10, 12), kWhite);
}

// XOR with white twice returns every pixel to what it was, so the green half, 64 by 32, is whole
// again.
TEST(GdiShapes, XorPenDrawnTwiceRestoresThePixels) {
  Canvas c;
  FillRect(c.dc, {0, 0, 64, 32}, *CreateSolidBrush(kGreen));
  c.dc.SetROP2(kR2XorPen);
  c.dc.SelectObject(CreatePen(kPsSolid, 1, kWhite));
  for (int pass = 0; pass < 2; ++pass) {
    MoveTo(c.dc, 0, 20);
    LineTo(c.dc, 64, 40);
  }
  EXPECT_EQ(c.CountColor(kGreen), 64 * 32);
}

// The dots alternate along the edge and the inside stays untouched; the second call is expected to
// turn the whole 64x64 canvas back to white.
TEST(GdiShapes, FocusRectIsDottedAndASecondCallRemovesIt) {
  Canvas c;
  DrawFocusRect(c.dc, {10, 10, 30, 20});
  EXPECT_EQ(c.At(10, 10), kBlack);
  EXPECT_EQ(c.At(11, 10), kWhite);
  EXPECT_EQ(c.At(12, 10), kBlack);
  EXPECT_EQ(c.At(15, 15), kWhite);
  DrawFocusRect(c.dc, {10, 10, 30, 20});
  EXPECT_EQ(c.CountColor(kWhite), 64 * 64);
}

// The blue border runs from 10 to 29, so the fill covers the interior x and y 11 to 28, 18 x 18 =
// 324 pixels.
TEST(GdiShapes, FloodFillStopsAtTheBorderOrKeepsToTheSurface) {
  Canvas c;
  c.dc.SelectObject(GetStockBrush(kNullBrush));
  c.dc.SelectObject(CreatePen(kPsSolid, 1, kBlue));
  Rectangle(c.dc, 10, 10, 30, 30);
  c.dc.SelectObject(CreateSolidBrush(kRed));
  ASSERT_TRUE(FloodFill(c.dc, 20, 20, kBlue));
  EXPECT_EQ(c.At(20, 20), kRed);
  EXPECT_EQ(c.At(11, 11), kRed);
  EXPECT_EQ(c.At(10, 10), kBlue);
  EXPECT_EQ(c.At(5, 5), kWhite);
  EXPECT_EQ(c.CountColor(kRed), 18 * 18);

  c.dc.SelectObject(CreateSolidBrush(kGreen));
  // The surface fill spreads over the white region connected to (0,0); at (20,20) the pixel is
  // red, not white, so the call fails.
  ASSERT_TRUE(ExtFloodFill(c.dc, 0, 0, kWhite, kFloodFillSurface));
  EXPECT_EQ(c.At(0, 0), kGreen);
  EXPECT_EQ(c.At(20, 20), kRed);
  EXPECT_FALSE(ExtFloodFill(c.dc, 20, 20, kWhite, kFloodFillSurface));
}

// In opaque mode the gaps take the background colour green; in transparent mode they keep the
// white underneath. x = 28 is a hatch line though the rectangle starts at 20, so the lines follow
// surface coordinates rather than the rectangle's corner.
TEST(GdiShapes, HatchBrushDrawsLinesAndTransparentModeKeepsTheGaps) {
  Canvas c;
  c.dc.SetBkColor(kGreen);
  c.dc.SelectObject(CreateHatchBrush(kHsCross, kBlue));
  c.dc.SelectObject(GetStockPen(kNullPen));
  Rectangle(c.dc, 0, 0, 17, 17);
  EXPECT_EQ(c.At(4, 1), kBlue);
  EXPECT_EQ(c.At(1, 1), kGreen);
  c.dc.SetBkMode(kTransparent);
  Rectangle(c.dc, 20, 0, 37, 17);
  EXPECT_EQ(c.At(28, 1), kBlue);  // vertical hatch lines lie on x = 4 modulo 8
  EXPECT_EQ(c.At(21, 1), kWhite);
}

// With viewport origin 10 and window origin 5, logical 5 maps to 5 - 5 + 10 = 10 on the bitmap.
TEST(GdiShapes, OriginsMoveDrawingAndClipLimitsIt) {
  Canvas c;
  c.dc.SetViewportOrg({10, 10});
  FillRect(c.dc, {0, 0, 5, 5}, *CreateSolidBrush(kRed));
  EXPECT_EQ(c.InkBox(), (Rect{10, 10, 15, 15}));
  c.dc.SetWindowOrg({5, 5});
  SetPixel(c.dc, 5, 5, kBlue);
  EXPECT_EQ(c.At(10, 10), kBlue);

  Canvas clipped;
  const Rect clip{10, 10, 20, 20};
  clipped.dc.SelectClipRect(&clip);
  FillRect(clipped.dc, {0, 0, 64, 64}, *CreateSolidBrush(kRed));
  EXPECT_EQ(clipped.InkBox(), clip);
  EXPECT_EQ(clipped.dc.GetClipBox(), clip);
  // A read outside the clip gives kInvalidColor until the clip is removed with nullptr.
  EXPECT_EQ(GetPixel(clipped.dc, 5, 5), kInvalidColor);
  clipped.dc.SelectClipRect(nullptr);
  EXPECT_EQ(GetPixel(clipped.dc, 5, 5), kWhite);
}

// The window's origin (5,5) is where pattern pixel (0,0) lands, so red repeats every 2 pixels from
// there: (5,5) and (7,7) red, (6,5) white.
TEST(GdiShapes, PatternsStartAtTheWindowsOrigin) {
  auto pattern = std::make_shared<Bitmap>(2, 2, kWhite);
  pattern->SetPixel(0, 0, kRed);
  const BrushPtr brush = CreatePatternBrush(*pattern);
  auto surface = std::make_shared<Bitmap>(20, 20, kWhite);
  Dc window = Dc::ForSurface(surface, {5, 5}, Rect{5, 5, 15, 15});
  FillRect(window, {0, 0, 10, 10}, *brush);
  EXPECT_EQ(surface->Pixel(5, 5), kRed);  // the window's top-left pixel is the pattern's
  EXPECT_EQ(surface->Pixel(6, 5), kWhite);
  EXPECT_EQ(surface->Pixel(7, 7), kRed);
}

// A fill far larger than the window is cut to the window's rectangle on the surface, and
// GetClipBox reports that rectangle in window coordinates, 40 by 20 from 0.
TEST(GdiShapes, WindowDcDrawsAtItsOriginInsideItsClip) {
  auto surface = std::make_shared<Bitmap>(100, 100, kWhite);
  Dc dc = Dc::ForSurface(surface, {20, 30}, Rect{20, 30, 60, 50});
  FillRect(dc, {-10, -10, 100, 100}, *CreateSolidBrush(kRed));
  EXPECT_EQ(surface->Pixel(20, 30), kRed);
  EXPECT_EQ(surface->Pixel(59, 49), kRed);
  EXPECT_EQ(surface->Pixel(19, 30), kWhite);
  EXPECT_EQ(surface->Pixel(60, 49), kWhite);
  EXPECT_EQ(dc.GetClipBox(), (Rect{0, 0, 40, 20}));
}

// Restoring the saved state brings back the default brush, black text and zero origin, and
// RestoreDc(-1) is expected to fail here.
TEST(GdiShapes, SaveAndRestoreBringBackSelectionsAndAttributes) {
  Canvas c;
  const int saved = c.dc.SaveDc();
  c.dc.SelectObject(CreateSolidBrush(kRed));
  c.dc.SetTextColor(kBlue);
  c.dc.SetViewportOrg({3, 3});
  EXPECT_TRUE(c.dc.RestoreDc(saved));
  EXPECT_EQ(c.dc.brush(), GetStockBrush(kWhiteBrush));
  EXPECT_EQ(c.dc.text_color(), kBlack);
  EXPECT_EQ(c.dc.viewport_org(), (Point{0, 0}));
  EXPECT_FALSE(c.dc.RestoreDc(-1));
}

// System colours are shared state that SetSysColor changes, so the test resets them before
// reading; an unknown index gives 0, and the colour brush follows both the change and the reset.
TEST(GdiShapes, SystemColoursHaveTheClassicDefaults) {
  ResetSysColors();
  EXPECT_EQ(GetSysColor(kColorWindow), 0xFFFFFFu);
  EXPECT_EQ(GetSysColor(kColorWindowText), 0u);
  EXPECT_EQ(GetSysColor(kColorBtnFace), Rgb(212, 208, 200));
  EXPECT_EQ(GetSysColor(kColorBtnShadow), Rgb(128, 128, 128));
  EXPECT_EQ(GetSysColor(kColorHighlight), Rgb(10, 36, 106));
  EXPECT_EQ(GetSysColor(kColorHighlightText), 0xFFFFFFu);
  EXPECT_EQ(GetSysColor(99), 0u);
  SetSysColor(kColorBtnFace, kRed);
  EXPECT_EQ(GetSysColorBrush(kColorBtnFace)->color(), kRed);
  ResetSysColors();
  EXPECT_EQ(GetSysColorBrush(kColorBtnFace)->color(), Rgb(212, 208, 200));
}

}  // namespace
}  // namespace xb::gui
