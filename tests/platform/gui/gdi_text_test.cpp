/*
 * Checks the text side of the GDI layer: which family each requested face name resolves to, how
 * font metrics and widths relate, and where TextOut, DrawText and DrawStateText put ink on a test
 * canvas. Most tests build a TextCanvas, draw on it, then read back the bounding box of changed
 * pixels (InkBox) or count pixels of one colour. The expected numbers come from the same font's
 * own widths and heights, so the assertions do not depend on exact glyph sizes. DrawText with
 * kDtCalcRect serves as the measuring call: it returns the text height and rewrites the rectangle
 * without drawing anything.
 */
#include <gtest/gtest.h>

#include "platform/gui/gdi.h"
#include "platform/xbase/text.h"
#include "tests/platform/gui/gdi_canvas.h"

namespace xb::gui {
namespace {

using testing::Canvas;

// A canvas with the message-box font selected, black text, transparent background.
struct TextCanvas : Canvas {
  // The font is kept in a member so tests can measure with the very font selected into dc; -11
  // asks for an 11-pixel character height, by the sign rule checked in
  // HeightsFollowWindowsSignRules.
  TextCanvas(int w = 200, int h = 100) : Canvas(w, h) {
    font = CreateFont("Ms Sans Serif", -11);
    dc.SelectObject(font);
    // Transparent mode leaves background pixels untouched, so InkBox covers only glyph pixels;
    // OpaqueModeFillsTheCellWithTheBackgroundColour switches it back to see the whole cell.
    dc.SetBkMode(kTransparent);
  }
  FontPtr font;
};

TEST(FontMapping, WindowsFacesUseTheirMetricCompatibleLiberationFace) {
  // Without the font files there is nothing to map to, so the test stops here rather than failing
  // every case.
  ASSERT_TRUE(FontFilesLoaded()) << "fonts-liberation2 is missing";
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {
      {"Arial", "Liberation Sans"},          {"MS Sans Serif", "Liberation Sans"},
      {"Ms Sans Serif", "Liberation Sans"},  {"Tahoma", "Liberation Sans"},
      {"Verdana", "Liberation Sans"},        {"Times New Roman", "Liberation Serif"},
      {"courier new", "Liberation Mono"},    {"Unknown Face", "Liberation Sans"},
  };
  // Matching ignores case, as the "Ms Sans Serif" and "courier new" rows show, and an unknown face
  // falls back to the sans family; the face is streamed into each failure so the failing row can
  // be seen.
  for (const Case& k : cases) EXPECT_EQ(CreateFont(k.face, -12)->family(), k.family) << k.face;
}

TEST(FontMetrics, HeightsFollowWindowsSignRules) {
  // A negative height asks for the em (character) height, 20 pixels here; internal leading is
  // added on top of it to make the cell.
  const FontPtr character = CreateFont("Arial", -20);
  const TextMetrics& tm = character->metrics();
  EXPECT_EQ(character->em_pixels(), 20);
  EXPECT_EQ(tm.height, tm.ascent + tm.descent);
  // For example, if ascent plus descent came to 23, the internal leading would have to be 3.
  EXPECT_EQ(tm.internal_leading, tm.height - 20);
  EXPECT_GT(tm.internal_leading, 0);

  // A positive height asks for the whole cell, so the em inside it must come out smaller than 28.
  const FontPtr cell = CreateFont("Arial", 28);
  EXPECT_EQ(cell->metrics().height, 28);
  EXPECT_LT(cell->em_pixels(), 28);

  EXPECT_GT(tm.ave_char_width, 0);
  EXPECT_GE(tm.max_char_width, tm.ave_char_width);
  // Bold must widen the same string, and the Courier New pair checks fixed pitch: four narrow
  // letters take as much room as four wide ones.
  EXPECT_GT(CreateFont("Arial", -20, kFwBold)->TextWidth("Hello"), character->TextWidth("Hello"));
  EXPECT_EQ(CreateFont("Courier New", -20)->TextWidth("iiii"),
            CreateFont("Courier New", -20)->TextWidth("WWWW"));
}

TEST(FontMetrics, TextWidthIsTheSumOfCharacterWidths) {
  const FontPtr font = CreateFont("Tahoma", -11);
  const std::string_view text = "Atención: año 2011";
  // The same text as single-byte characters, because CharWidth and TextWidth work byte by byte.
  const std::string cp = std::string("Atenci\xF3n: a\xF1o 2011");
  int sum = 0;
  // The cast to unsigned char keeps bytes above 127 as 128 to 255 instead of negative values.
  for (char c : cp) sum += font->CharWidth(static_cast<unsigned char>(c));
  EXPECT_EQ(font->TextWidth(cp), sum);
  // With no kerning, a pair that would kern measures the same each time it repeats.
  EXPECT_EQ(font->TextWidth("AVAVAV"), 3 * font->TextWidth("AV"));  // no kerning
  (void)text;
  TextCanvas c;
  // The dc's extent must agree with the selected font: the advance width across and the full cell
  // height down.
  EXPECT_EQ(GetTextExtentPoint32(c.dc, "Aceptar"), (Size{c.font->TextWidth("Aceptar"), c.font->metrics().height}));
}

TEST(FontMetrics, DialogBaseUnitsComeFromTheAlphabetWidth) {
  const FontPtr font = CreateFont("MS Sans Serif", -11);
  const int letters = font->TextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // letters / 26 is twice the average letter width over the 52 letters, and +1 then /2 rounds it
  // half up: 312 pixels gives 312 / 26 = 12, then (12 + 1) / 2 = 6.
  EXPECT_EQ(DialogBaseUnits(*font), (Size{(letters / 26 + 1) / 2, font->metrics().height}));
}

TEST(GdiText, TextOutDrawsInTheTextColourWithinItsCell) {
  TextCanvas c;
  // A 40-pixel font makes the stems thick enough to hold solid text-colour pixels.
  c.dc.SelectObject(CreateFont("Arial", -40));
  c.dc.SetTextColor(Rgb(255, 0, 0));
  TextOut(c.dc, 10, 20, "HH");
  const Rect ink = c.InkBox();
  const TextMetrics tm = GetTextMetrics(c.dc);
  const Size extent = GetTextExtentPoint32(c.dc, "HH");
  // Ink stays inside the cell that starts at (10, 20). The one- and two-pixel allowances cover
  // antialiased edges, and the top bound adds the internal leading because capitals do not reach
  // into it.
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + extent.cx + 1);
  EXPECT_GE(ink.top, 20 + tm.internal_leading - 2);
  EXPECT_LE(ink.bottom, 20 + tm.ascent + 1);  // capitals sit on the baseline
  // The stems are several pixels wide: their middles are solid text colour.
  EXPECT_GT(c.CountColor(Rgb(255, 0, 0)), 100);
}

TEST(GdiText, OpaqueModeFillsTheCellWithTheBackgroundColour) {
  TextCanvas c;
  c.dc.SetBkMode(kOpaque);
  c.dc.SetBkColor(Rgb(0, 0, 255));
  TextOut(c.dc, 5, 5, "ab");
  const Size extent = GetTextExtentPoint32(c.dc, "ab");
  // In opaque mode the whole extent.cx by extent.cy cell at the reference point is painted, so the
  // ink box is exactly that cell.
  EXPECT_EQ(c.InkBox(), (Rect{5, 5, 5 + extent.cx, 5 + extent.cy}));
  EXPECT_EQ(c.At(5, 5), Rgb(0, 0, 255));
}

TEST(GdiText, TextAlignPlacesTheReferencePoint) {
  struct Case {
    const char* name;
    unsigned align;
    int expect_right_of;  // ink lies right of x (1), left of x (-1), around x (0)
  } cases[] = {{"left", kTaLeft, 1}, {"right", kTaRight, -1}, {"center", kTaCenter, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TextCanvas c;
    c.dc.SetTextAlign(k.align);
    // The reference x of 100 is the middle of the 200-pixel canvas, so the text can fall on either
    // side of it.
    TextOut(c.dc, 100, 10, "MMMM");
    const Rect ink = c.InkBox();
    if (k.expect_right_of > 0) {
      EXPECT_GE(ink.left, 100);
    }
    if (k.expect_right_of < 0) {
      // One pixel of slack for the last column of the final M.
      EXPECT_LE(ink.right, 101);
    }
    if (k.expect_right_of == 0) {
      EXPECT_TRUE(ink.left < 100 && ink.right > 100);
    }
  }
}

TEST(GdiText, DrawTextPutsTheTextWhereTheFlagsSay) {
  // The box leaves margins on every side of the 200 by 100 canvas, so ink pushed against any edge
  // is still measurable.
  const Rect box{20, 10, 180, 90};
  struct Case {
    const char* name;
    unsigned flags;
    bool left, hcenter, right, top, vcenter, bottom;
  } cases[] = {
      {"left top", kDtSingleLine, true, false, false, true, false, false},
      {"center vcenter", kDtSingleLine | kDtCenter | kDtVCenter, false, true, false, false, true, false},
      {"right bottom", kDtSingleLine | kDtRight | kDtBottom, false, false, true, false, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TextCanvas c;
    Rect r = box;
    // DrawText takes the rectangle by reference, so it gets a fresh copy and box stays unchanged
    // for the checks.
    DrawText(c.dc, "Aceptar", r, k.flags);
    const Rect ink = c.InkBox();
    const int w = c.font->TextWidth("Aceptar"), h = c.font->metrics().height;
    ASSERT_FALSE(ink.IsEmpty());
    if (k.left) {
      EXPECT_LE(ink.left, box.left + 2);
    }
    if (k.right) {
      EXPECT_GE(ink.right, box.right - 2);
    }
    if (k.hcenter) {
      EXPECT_NEAR((ink.left + ink.right) / 2.0, (box.left + box.right) / 2.0, 3);
    }
    if (k.top) {
      EXPECT_LE(ink.top, box.top + 4);
    }
    if (k.bottom) {
      // Bottom placement allows half a line and centring a third of a line, because the ink of
      // these letters does not fill the cell's height.
      EXPECT_GE(ink.bottom, box.bottom - h / 2);
    }
    if (k.vcenter) {
      EXPECT_NEAR((ink.top + ink.bottom) / 2.0, (box.top + box.bottom) / 2.0, h / 3.0);
    }
    // Whatever the placement, the text is drawn once, never wider than its advance plus a pixel.
    EXPECT_LE(ink.Width(), w + 1);
  }
}

TEST(GdiText, CalcRectMeasuresWithoutDrawing) {
  TextCanvas c;
  const int line = c.font->metrics().height;
  Rect one{1, 1, 300, 30};
  // With kDtCalcRect the return value is the text height, and the rectangle keeps its left and top
  // and shrinks to the text: right becomes 1 plus the width of "Aceptar".
  EXPECT_EQ(DrawText(c.dc, "Aceptar", one, kDtCalcRect | kDtSingleLine), line);
  EXPECT_EQ(one, (Rect{1, 1, 1 + c.font->TextWidth("Aceptar"), 1 + line}));
  EXPECT_TRUE(c.InkBox().IsEmpty());

  Rect lines{0, 0, 300, 10};
  // Three lines give three line heights, and the width becomes that of the widest line, "tres".
  EXPECT_EQ(DrawText(c.dc, "uno\r\ndos\ntres", lines, kDtCalcRect), 3 * line);
  EXPECT_EQ(lines.Width(), c.font->TextWidth("tres"));

  // A carriage return and a line feed together, in either order, are one line break; the same
  // character twice is two.
  struct Break {
    const char* name;
    const char* text;
    int lines;
  };
  // In "LF CR LF" the first LF pairs with the CR, which leaves one lone LF and so three lines.
  for (const Break& b : {Break{"CR LF", "uno\r\ndos", 2}, Break{"LF CR", "uno\n\rdos", 2},
                         Break{"LF LF", "uno\n\ndos", 3}, Break{"CR CR", "uno\r\rdos", 3},
                         Break{"LF CR LF", "uno\n\r\ndos", 3}}) {
    Rect r{0, 0, 300, 10};
    EXPECT_EQ(DrawText(c.dc, b.text, r, kDtCalcRect), b.lines * line) << b.name;
  }
}

TEST(GdiText, WordBreakWrapsAtBlanksAndKeepsLongWordsWhole) {
  TextCanvas c;
  const int line = c.font->metrics().height;
  const int word = c.font->TextWidth("palabra");
  const int blank = c.font->CharWidth(' ');
  struct Case {
    const char* name;
    const char* text;
    int width;
    int lines;
  } cases[] = {
      {"fits on one line", "palabra palabra", 2 * word + blank, 1},
      {"one pixel short", "palabra palabra", 2 * word + blank - 1, 2},
      {"three words, two per line", "palabra palabra palabra", 2 * word + blank + 5, 2},
      {"word wider than the line", "supercalifragilistico", word, 1},
      {"hard break and wrap", "palabra palabra\r\npalabra", word + 2, 3},
  };
  // 2 * word + blank fits two words exactly, and one pixel less forces a wrap at the blank. A
  // single word wider than the line stays whole on one line. The hard-break case wraps "palabra
  // palabra" into two lines before the break, which makes three in all.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rect r{0, 0, k.width, 10};
    EXPECT_EQ(DrawText(c.dc, k.text, r, kDtCalcRect | kDtWordBreak), k.lines * line);
    r = {0, 0, k.width, 10};
    // kDtSingleLine outranks both kDtWordBreak and hard breaks: always exactly one line.
    EXPECT_EQ(DrawText(c.dc, k.text, r, kDtCalcRect | kDtWordBreak | kDtSingleLine), line);
  }
}

TEST(GdiText, AmpersandUnderlinesTheNextLetterUnlessNoPrefix) {
  // Three canvases so each drawing can be examined on its own.
  TextCanvas plain, prefixed, literal;
  Rect r{10, 10, 190, 40};
  DrawText(plain.dc, "Salir", r, kDtSingleLine);
  r = {10, 10, 190, 40};
  DrawText(prefixed.dc, "&Salir", r, kDtSingleLine);
  r = {10, 10, 190, 40};
  DrawText(literal.dc, "&Salir", r, kDtSingleLine | kDtNoPrefix);
  // The prefix adds a solid underline below the S and nothing else moves.
  const Rect ink = prefixed.InkBox();
  // Equal left edges show the prefix "&" takes no room.
  EXPECT_EQ(ink.left, plain.InkBox().left);
  auto solid_in_bottom_row = [&](const Canvas& c) {
    int n = 0;
    // Counts black pixels in the bottom ink row, which on the prefixed canvas is the underline
    // row.
    for (int x = ink.left; x < ink.right; ++x) n += c.At(x, ink.bottom - 1) == kBlack;
    return n;
  };
  // The underline spans nearly the width of the S, with two pixels of slack.
  EXPECT_GE(solid_in_bottom_row(prefixed), prefixed.font->CharWidth('S') - 2);
  EXPECT_EQ(solid_in_bottom_row(plain), 0);
  // Drawn literally, the "&" takes room before the S.
  EXPECT_GT(literal.InkBox().Width(), plain.InkBox().Width());
  Rect calc{0, 0, 100, 10};
  // "&&" stands for one literal ampersand, so the measured width is that of "&Salir".
  DrawText(prefixed.dc, "&&Salir", calc, kDtCalcRect | kDtSingleLine);
  EXPECT_EQ(calc.Width(), prefixed.font->TextWidth("&Salir"));
}

TEST(GdiText, EndEllipsisShortensTheLineToFit) {
  TextCanvas c;
  const std::string long_text = "Actualizando la tabla de asientos de la empresa";
  Rect r{0, 0, 80, 20};
  Rect calc = r;
  DrawText(c.dc, long_text, calc, kDtSingleLine | kDtEndEllipsis | kDtCalcRect);
  EXPECT_LE(calc.Width(), 80);
  // The shortened line fits within 80 and loses less than one wide letter plus the ellipsis: with
  // W at 11 and "..." at 9, the width must exceed 60.
  EXPECT_GT(calc.Width(), 80 - c.font->TextWidth("W") - c.font->TextWidth("..."));
}

TEST(GdiText, DrawTextClipsToItsRectangleUnlessNoClip) {
  TextCanvas c;
  Rect r{10, 10, 30, 40};
  DrawText(c.dc, "Actualizando", r, kDtSingleLine);
  // Clipped at the rectangle's right edge, x = 30.
  EXPECT_LE(c.InkBox().right, 30);
  TextCanvas free;
  r = {10, 10, 30, 40};
  DrawText(free.dc, "Actualizando", r, kDtSingleLine | kDtNoClip);
  EXPECT_GT(free.InkBox().right, 30);
}

TEST(GdiText, DisabledTextIsEmbossed) {
  // Default system colours, so the expected shadow and highlight colours are known.
  ResetSysColors();
  TextCanvas c;
  c.bmp->Fill(GetSysColor(kColorBtnFace));
  c.background = GetSysColor(kColorBtnFace);
  DrawStateText(c.dc, nullptr, "&Aceptar", 10, 10, 0, 0, kDstPrefixText | kDssDisabled);
  // Embossing shows as both the shadow colour and the highlight colour, each on more than five
  // pixels.
  EXPECT_GT(c.CountColor(GetSysColor(kColorBtnShadow)), 5);
  EXPECT_GT(c.CountColor(GetSysColor(kColorBtnHighlight)), 5);
}

TEST(GdiText, TabsExpandToStopsOfEightAverageCharacters) {
  TextCanvas c;
  // A tab stop falls every eight average character widths; "a" is narrower than one stop, so "b"
  // starts at the first stop and the line is stop plus the width of b.
  const int stop = 8 * c.font->metrics().ave_char_width;
  Rect r{0, 0, 300, 20};
  DrawText(c.dc, "a\tb", r, kDtCalcRect | kDtSingleLine | kDtExpandTabs);
  EXPECT_EQ(r.Width(), stop + c.font->CharWidth('b'));
}

}  // namespace
}  // namespace xb::gui
