// Fonts. A font is asked for as Windows asks for it (LogFont: face, height in logical units,
// weight, italic, underline...) and drawn with the metric-compatible Liberation faces, loaded by
// file from the fonts-liberation2 package into a font configuration of our own, so that text
// measures and draws the same on every machine:
//   Arial, MS Sans Serif, Tahoma, Verdana, MS Shell Dlg, System, Helvetica... -> Liberation Sans
//   Times New Roman, Times, MS Serif, Georgia                                 -> Liberation Serif
//   Courier New, Courier, Lucida Console, Fixedsys, Terminal                  -> Liberation Mono
// (face names compare without regard to case; an unknown face falls back to Liberation Sans).
//
// Text is drawn as GDI draws it: no kerning, no ligatures, every character advancing by its own
// whole-pixel width, so a text's width is the sum of its characters' widths. Glyphs are drawn
// with grayscale antialiasing and light (vertical-only) hinting of outlines.
//
// Heights follow Windows: a negative height is the character (em) height in pixels, a positive one
// the cell height (ascent + descent), 0 the default character height of 12 pixels.
// Fonts are immutable and shared; creating the same LogFont twice gives the same engine data.
// GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/geometry.h"

typedef struct _cairo cairo_t;

namespace xb::gui {

// Windows weights.
constexpr int kFwDontCare = 0;
constexpr int kFwNormal = 400;
constexpr int kFwBold = 700;

// The request, in the order of Windows' LOGFONT (the system passes fonts as such 14-value arrays).
struct LogFont {
  int height = 0;        // logical units; < 0 character height, > 0 cell height, 0 default
  int width = 0;         // average character width; 0 = the face's own proportions
  int escapement = 0;    // tenths of a degree; kept, not drawn (text is always horizontal)
  int orientation = 0;   // kept, not drawn
  int weight = kFwNormal;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  int char_set = 0;
  int out_precision = 0;
  int clip_precision = 0;
  int quality = 0;
  int pitch_and_family = 0;
  std::string face;      // Windows-1252 face name as the system names it ("Ms Sans Serif")

  friend bool operator==(const LogFont&, const LogFont&) = default;
};

// Windows TEXTMETRIC's useful part, in pixels.
struct TextMetrics {
  int height = 0;            // ascent + descent
  int ascent = 0;
  int descent = 0;
  int internal_leading = 0;  // height - character (em) height
  int external_leading = 0;
  int ave_char_width = 0;    // weighted average width of "a".."z" and the blank, as Windows reports
  int max_char_width = 0;
  int weight = kFwNormal;
  bool italic = false;
  bool underlined = false;
  bool struck_out = false;
};

class FontEngine;  // the font's shaping data (font.cpp)

class Font {
 public:
  explicit Font(LogFont request);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The request as given (GetObject on a font handle).
  const LogFont& log_font() const { return log_font_; }
  // The Liberation family that draws it ("Liberation Sans").
  const std::string& family() const;
  const TextMetrics& metrics() const;
  // Pixel size of the em square (the character height).
  double em_pixels() const;

  // Width of one Windows-1252 character in pixels; of a text: the sum of its characters (tabs
  // measured as their glyph; DrawText expands them itself).
  int CharWidth(unsigned char c) const;
  int TextWidth(std::string_view cp1252) const;
  Size TextExtent(std::string_view cp1252) const;  // {width, metrics().height}

  // Draws one line (Windows-1252; no line breaks, "&" drawn as itself) with its cell's top-left
  // at (x, top) of a cairo context, in the context's current source and user units. A device of
  // another resolution (a printer at 600 dots per inch) makes the font with heights in its own
  // units, measures with TextWidth and draws with this, so text lands where it was measured.
  void DrawLine(cairo_t* cr, double x, double top, std::string_view cp1252) const;

  FontEngine& engine() const { return *engine_; }

 private:
  LogFont log_font_;
  std::shared_ptr<FontEngine> engine_;
};

using FontPtr = std::shared_ptr<const Font>;

// CreateFontIndirect. Never fails: an unknown face is drawn with Liberation Sans.
FontPtr CreateFont(const LogFont& request);
// The common case: face, height (Windows sign rules), weight, italic, underline.
FontPtr CreateFont(std::string_view face, int height, int weight = kFwNormal, bool italic = false,
                   bool underline = false);

// The Liberation family for a Windows face name.
std::string_view FamilyForFace(std::string_view face);

// True when the Liberation font files were found and loaded; false means text is drawn by
// whatever the machine's fontconfig offers (measures then differ between machines).
bool FontFilesLoaded();

// Average character width and height of a font as dialogs use them (Windows GetTextExtentPoint32
// of "A..Za..z" / 26 rounded, and the text height): the base units of MapDialogRect.
Size DialogBaseUnits(const Font& font);

}  // namespace xb::gui
