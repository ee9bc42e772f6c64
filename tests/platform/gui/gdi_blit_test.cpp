/*
 * Checks the blit family against pixels read back from a Canvas: raster operations that mix
 * pattern, source and destination, blits with and without a source, colour and monochrome
 * conversion, stretching and mirroring, transparent keys, overlapping copies, clipping, the
 * disabled-state emboss, DrawEdge rings and stock icons. The source side is always a memory DC
 * from Source, and each check reads single pixels or the ink box of the destination.
 */
#include <gtest/gtest.h>

#include "platform/gui/gdi.h"
#include "tests/platform/gui/gdi_canvas.h"

namespace xb::gui {
namespace {

using testing::Canvas;
using testing::Hex;
using testing::kBlue;
using testing::kLime;
using testing::kRed;

// The three colours differ bit by bit in every channel, so the bitwise expectations below come out
// different from one another; for example SRCAND gives 0xF0&0xAA = 0xA0, 0x0F&0x55 = 0x05 and
// 0x33&0x3C = 0x30 per channel.
constexpr ColorRef kS = Rgb(0xF0, 0x0F, 0x33);  // source colour
constexpr ColorRef kD = Rgb(0xAA, 0x55, 0x3C);  // destination colour
constexpr ColorRef kP = Rgb(0x0C, 0xC0, 0x99);  // brush colour

// A memory DC holding a bitmap of one colour.
struct Source {
  // The bitmap is selected into a compatible memory DC so it can be passed as a blit source, and
  // bmp stays reachable so a test can still set pixels after selection.
  Source(int w, int h, ColorRef fill) : bmp(std::make_shared<Bitmap>(w, h, fill)), dc(Dc::CreateCompatible()) {
    dc.SelectObject(bmp);
  }
  BitmapPtr bmp;
  Dc dc;
};

// Each case paints a 4x4 source block at (2,2) on a kD canvas with a kP brush, so (3,3) lies
// inside the block and (6,6) is just past its exclusive right and bottom edge; the complements are
// masked with 0xFFFFFF because ~ also sets the unused top byte.
TEST(GdiBlit, RasterOperationsCombinePatternSourceAndDestination) {
  struct Case {
    const char* name;
    std::uint32_t rop;
    ColorRef expected;
  } cases[] = {
      {"SRCCOPY", kSrcCopy, kS},
      {"SRCAND", kSrcAnd, kS & kD},
      {"SRCPAINT", kSrcPaint, kS | kD},
      {"SRCINVERT", kSrcInvert, kS ^ kD},
      {"SRCERASE", kSrcErase, kS & (~kD & 0xFFFFFF)},
      {"NOTSRCCOPY", kNotSrcCopy, ~kS & 0xFFFFFF},
      {"MERGECOPY", kMergeCopy, kS & kP},
      {"PATCOPY", kPatCopy, kP},
      {"PATINVERT", kPatInvert, kP ^ kD},
      {"DSTINVERT", kDstInvert, ~kD & 0xFFFFFF},
      {"BLACKNESS", kBlackness, 0},
      {"WHITENESS", kWhiteness, 0xFFFFFF},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas c(16, 16, kD);
    c.dc.SelectObject(CreateSolidBrush(kP));
    Source s(4, 4, kS);
    ASSERT_TRUE(BitBlt(c.dc, 2, 2, 4, 4, &s.dc, 0, 0, k.rop));
    EXPECT_EQ(Hex(c.At(3, 3)), Hex(k.expected));
    EXPECT_EQ(c.At(6, 6), kD);  // outside the block
  }
}

// PatBlt uses only the brush, while BitBlt with SRCCOPY reads a source and must fail when given
// none.
TEST(GdiBlit, OperationsWithoutSourceNeedNoSourceDc) {
  Canvas c(8, 8);
  c.dc.SelectObject(CreateSolidBrush(kRed));
  EXPECT_TRUE(PatBlt(c.dc, 0, 0, 4, 4, kPatCopy));
  EXPECT_EQ(c.At(1, 1), kRed);
  EXPECT_FALSE(BitBlt(c.dc, 0, 0, 4, 4, nullptr, 0, 0, kSrcCopy));
}

// Source (2,2) maps to destination (5,5), so the red source pixel (3,4) lands at (5+1, 5+2) =
// (6,7), a one-pixel ink box.
TEST(GdiBlit, CopiesTheRightPartOfTheSource) {
  Source s(10, 10, kWhite);
  s.bmp->SetPixel(3, 4, kRed);
  Canvas c(20, 20);
  BitBlt(c.dc, 5, 5, 5, 5, &s.dc, 2, 2, kSrcCopy);
  EXPECT_EQ(c.InkBox(), (Rect{6, 7, 7, 8}));
}

// The mono bitmap is the bridge: the first blit tests the colour-to-mono rule, the second the
// mono-to-colour rule on its result, so pixel 0 goes red, white, blue and pixel 1 goes blue,
// black, lime.
TEST(GdiBlit, ColourToMonochromeAndBack) {
  // Colour -> monochrome: the source's background colour becomes white, the rest black.
  Source colour(4, 1, kRed);
  colour.bmp->SetPixel(1, 0, kBlue);
  colour.dc.SetBkColor(kRed);
  auto mono = CreateBitmap(4, 1, 1);
  Dc mono_dc = Dc::CreateCompatible();
  mono_dc.SelectObject(mono);
  BitBlt(mono_dc, 0, 0, 4, 1, &colour.dc, 0, 0, kSrcCopy);
  EXPECT_EQ(mono->Pixel(0, 0), kWhite);
  EXPECT_EQ(mono->Pixel(1, 0), kBlack);

  // Monochrome -> colour: black takes the text colour, white the background colour.
  Canvas c(4, 1);
  c.dc.SetTextColor(kLime);
  c.dc.SetBkColor(kBlue);
  BitBlt(c.dc, 0, 0, 4, 1, &mono_dc, 0, 0, kSrcCopy);
  EXPECT_EQ(c.At(0, 0), kBlue);
  EXPECT_EQ(c.At(1, 0), kLime);
}

// A factor of 4 turns source pixel (0,0) into the block x and y 0 to 3, so (4,4) is already white.
TEST(GdiBlit, StretchBltScalesAndMirrors) {
  Source s(2, 2, kWhite);
  s.bmp->SetPixel(0, 0, kRed);
  Canvas c(16, 16);
  StretchBlt(c.dc, 0, 0, 8, 8, &s.dc, 0, 0, 2, 2, kSrcCopy);
  EXPECT_EQ(c.InkBox(), (Rect{0, 0, 4, 4}));
  EXPECT_EQ(c.At(3, 3), kRed);
  EXPECT_EQ(c.At(4, 4), kWhite);

  Canvas m(8, 8);
  // With x 7 and width -4 the output spans x 3 to 6 and is flipped, so source column 0 lands on
  // the right at x 5 and 6, while the 2-pixel-high source doubles to rows 0 and 1.
  StretchBlt(m.dc, 7, 0, -4, 4, &s.dc, 0, 0, 2, 2, kSrcCopy);  // mirrored left-right
  EXPECT_EQ(m.InkBox(), (Rect{5, 0, 7, 2}));

  Source big(8, 8, kBlue);
  Canvas shrunk(4, 4);
  // Shrinking 8x8 to 2x2 must cover exactly the 2x2 target and nothing beyond it.
  StretchBlt(shrunk.dc, 0, 0, 2, 2, &big.dc, 0, 0, 8, 8, kSrcCopy);
  EXPECT_EQ(shrunk.InkBox(), (Rect{0, 0, 2, 2}));
}

// Only the red pixel differs from the white key, so exactly one of the 64 canvas pixels stops
// being lime.
TEST(GdiBlit, TransparentBltLeavesTheKeyColourOut) {
  Source s(4, 4, kWhite);
  s.bmp->SetPixel(1, 1, kRed);
  Canvas c(8, 8, kLime);
  ASSERT_TRUE(TransparentBlt(c.dc, 0, 0, 4, 4, s.dc, 0, 0, 4, 4, kWhite));
  EXPECT_EQ(c.At(1, 1), kRed);
  EXPECT_EQ(c.At(0, 0), kLime);
  EXPECT_EQ(c.CountColor(kLime), 63);

  Canvas d(8, 8, kLime);
  // The key is read from the bitmap's own corner, and drawing at (2,2) moves the red pixel to
  // (3,3).
  DrawBitmapTransparent(d.dc, *s.bmp, 2, 2, s.bmp->Pixel(0, 0));
  EXPECT_EQ(d.At(3, 3), kRed);
  EXPECT_EQ(d.CountColor(kLime), 63);
}

// Source and destination overlap; the expected box {0,0,6,4} holds only if each pixel is read
// before the copy overwrites it, since a plain left-to-right copy would smear red across to x 10.
TEST(GdiBlit, OverlappingCopyWithinOneBitmapMovesThePicture) {
  Canvas c(16, 4);
  FillRect(c.dc, {0, 0, 4, 4}, *CreateSolidBrush(kRed));
  BitBlt(c.dc, 2, 0, 8, 4, &c.dc, 0, 0, kSrcCopy);
  EXPECT_EQ(c.InkBox(), (Rect{0, 0, 6, 4}));
}

// The blit asks for the whole 20x20 area, but only the clip rectangle may change.
TEST(GdiBlit, BlitStaysInsideTheDestinationClip) {
  Source s(20, 20, kRed);
  Canvas c(20, 20);
  const Rect clip{5, 5, 10, 10};
  c.dc.SelectClipRect(&clip);
  BitBlt(c.dc, 0, 0, 20, 20, &s.dc, 0, 0, kSrcCopy);
  EXPECT_EQ(c.InkBox(), clip);
}

// The dark red pixel gives a shadow pixel at its own place and a highlight one step down and right
// at (2,2); white, paper and silver are all left out, so 64 - 2 = 62 pixels stay lime.
TEST(GdiBlit, DisabledBitmapIsEmbossedInHighlightAndShadow) {
  ResetSysColors();
  auto picture = std::make_shared<Bitmap>(4, 4, kWhite);
  picture->SetPixel(1, 1, kRed);
  picture->SetPixel(3, 0, Rgb(250, 250, 244));  // paper
  picture->SetPixel(3, 1, Rgb(200, 200, 200));  // silver
  Canvas c(8, 8, kLime);
  DrawStateBitmap(c.dc, nullptr, *picture, 0, 0, 0, 0, kDstBitmap | kDssDisabled);
  EXPECT_EQ(c.At(1, 1), GetSysColor(kColorBtnShadow));
  EXPECT_EQ(c.At(2, 2), GetSysColor(kColorBtnHighlight));
  EXPECT_EQ(c.At(0, 0), kLime);  // white parts are left out
  EXPECT_EQ(c.At(3, 0), kLime) << "light tints are left out too: no grey block";
  EXPECT_EQ(c.At(3, 1), kLime);
  EXPECT_EQ(c.CountColor(kLime), 62);
}

// kBfAdjust shrinks r by both one-pixel rings, from {2,2,18,18} to {4,4,16,16}; the outer ring
// sits on r's border and the inner ring one pixel in, and without kBfMiddle the interior is left
// alone.
TEST(GdiBlit, DrawEdgeUsesTheSystemColoursOfEachRing) {
  ResetSysColors();
  const ColorRef light = GetSysColor(kColor3dLight), dark = GetSysColor(kColor3dDkShadow);
  const ColorRef hilite = GetSysColor(kColorBtnHighlight), shadow = GetSysColor(kColorBtnShadow);
  struct Case {
    const char* name;
    unsigned edge;
    ColorRef outer_tl, outer_br, inner_tl, inner_br;
  } cases[] = {
      {"raised", kEdgeRaised, light, dark, hilite, shadow},
      {"sunken", kEdgeSunken, shadow, hilite, dark, light},
      {"etched", kEdgeEtched, shadow, hilite, hilite, shadow},
      {"bump", kEdgeBump, light, dark, dark, light},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas c(20, 20, kRed);
    Rect r{2, 2, 18, 18};
    DrawEdge(c.dc, r, k.edge, kBfRect | kBfAdjust);
    EXPECT_EQ(Hex(c.At(5, 2)), Hex(k.outer_tl));
    EXPECT_EQ(Hex(c.At(2, 5)), Hex(k.outer_tl));
    EXPECT_EQ(Hex(c.At(5, 17)), Hex(k.outer_br));
    EXPECT_EQ(Hex(c.At(17, 2)), Hex(k.outer_br));  // top-right corner: bottom-right colour
    EXPECT_EQ(Hex(c.At(5, 3)), Hex(k.inner_tl));
    EXPECT_EQ(Hex(c.At(16, 5)), Hex(k.inner_br));
    EXPECT_EQ(c.At(10, 10), kRed);
    EXPECT_EQ(r, (Rect{4, 4, 16, 16}));
  }
}

// Adding kBfMiddle fills what lies inside the rings with the button face colour.
TEST(GdiBlit, DrawEdgeMiddleFillsWithButtonFace) {
  ResetSysColors();
  Canvas c(20, 20, kRed);
  Rect r{0, 0, 20, 20};
  DrawEdge(c.dc, r, kEdgeRaised, kBfRect | kBfMiddle);
  EXPECT_EQ(c.At(10, 10), GetSysColor(kColorBtnFace));
}

// The mask keeps the icon's corner transparent; an id the table does not hold, such as 1, yields a
// null icon.
TEST(GdiBlit, IconsDrawThroughTheirMask) {
  IconPtr stop = LoadStockIcon(kIdiHand);
  ASSERT_NE(stop, nullptr);
  Canvas c(40, 40, kLime);
  DrawIcon(c.dc, 4, 4, *stop);
  EXPECT_EQ(c.At(4, 4), kLime);           // a corner outside the disc
  EXPECT_NE(c.At(4 + 16, 4 + 6), kLime);  // inside the disc
  for (int idi : {kIdiApplication, kIdiQuestion, kIdiExclamation, kIdiAsterisk})
    EXPECT_NE(LoadStockIcon(idi), nullptr) << idi;
  EXPECT_EQ(LoadStockIcon(1), nullptr);
}

}  // namespace
}  // namespace xb::gui
