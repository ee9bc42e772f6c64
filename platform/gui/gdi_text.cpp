// Text output: TextOut, ExtTextOut and DrawText's line breaking, prefixes, tabs, ellipsis and
// alignment. Widths come from the font's whole-pixel character widths, so what DrawText measures
// is what it draws.
#include <cairo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/font_engine.h"
#include "platform/gui/gdi.h"

namespace xb::gui {
namespace {

const Font& FontOf(Dc& dc) {
  // Falls back to the stock system font when the DC has none selected.
  if (dc.font() != nullptr) return *dc.font();
  return *GetStockFont(kSystemFont);
}

// Draws a run without control characters at device (x, top): opaque background first when asked.
void DrawRun(Dc& dc, const Font& font, int x, int top, std::string_view text, int underline_at,
             bool opaque) {
  std::string clean;
  clean.reserve(text.size());
  int underline = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes below 0x20 are dropped. underline_at indexes the original text and is moved to the
    // matching index in clean; if it points at a dropped byte, nothing is underlined.
    if (static_cast<unsigned char>(text[i]) < 0x20) continue;
    if (static_cast<int>(i) == underline_at) underline = static_cast<int>(clean.size());
    clean.push_back(text[i]);
  }
  const TextMetrics& tm = font.metrics();
  if (opaque) {
    // The background cell covers the cleaned text's width and one font height.
    const Rect cell{x, top, x + font.TextWidth(clean), top + tm.height};
    // FillRect works in logical coordinates; convert back from device.
    const Point o = dc.ToDevice(Point{0, 0});
    FillRect(dc, cell.Offset(-o.x, -o.y), *CreateSolidBrush(dc.bk_color()));
  }
  if (clean.empty()) return;
  cairo_t* cr = dc.Cairo();
  const ColorRef c = dc.text_color();
  // Cairo takes channels from 0 to 1, so each 0..255 component is divided by 255.
  cairo_set_source_rgb(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0);
  font.engine().Draw(cr, x, top, clean, underline);
  // Flushing finishes Cairo's pending drawing on the surface before other code touches its pixels.
  cairo_surface_flush(cairo_get_target(cr));
}

// One line of DrawText: bytes [begin, end) of the prefix-free text.
struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string ellipsized;  // the text to draw when an ellipsis shortened it
  bool shortened = false;
};

// Calls must run in order: SetText fills plain_, Break splits it into lines_, and Ellipsize
// shortens those lines; LineText, LineWidth and Underline then read the result.
class TextLayout {
 public:
  TextLayout(const Font& font, unsigned flags) : font_(font), flags_(flags) {
    // The default stop is 8 average character widths. kDtTabStop takes the count from bits 8 to 15
    // of flags, so a count of 4 with an average width of 7 gives 28. A result of 0 or less falls
    // back to 8 times at least 1.
    tab_ = 8 * font.metrics().ave_char_width;
    if (flags & kDtTabStop) tab_ = static_cast<int>((flags >> 8) & 0xFF) * font.metrics().ave_char_width;
    if (tab_ <= 0) tab_ = 8 * std::max(1, font.metrics().ave_char_width);
  }

  // Removes "&" prefixes, remembering which characters they underline.
  void SetText(std::string_view text) {
    const bool prefixes = !(flags_ & kDtNoPrefix);
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      // "&&" keeps one literal "&"; "&x" records x's index in plain_ for underlining unless
      // kDtHidePrefix; a lone "&" at the end is dropped.
      if (prefixes && c == '&') {
        if (i + 1 >= text.size()) break;
        ++i;
        c = text[i];
        if (c != '&' && !(flags_ & kDtHidePrefix)) underlined_.push_back(plain_.size());
      }
      // In single-line mode, CR and LF are removed outright, so the text around them joins.
      if ((flags_ & kDtSingleLine) && (c == '\r' || c == '\n')) continue;
      plain_.push_back(c);
    }
  }

  // Advance of character c drawn at pen position x (tabs jump to the next stop).
  int Advance(char c, int x) const {
    // Moves to the next multiple of tab_: with tab_ 56 at x 60, (60/56+1)*56-60 = 52. Without
    // kDtExpandTabs a tab is measured like any other character.
    if (c == '\t' && (flags_ & kDtExpandTabs)) return (x / tab_ + 1) * tab_ - x;
    return font_.CharWidth(static_cast<unsigned char>(c));
  }
  int Width(std::string_view s) const {
    int x = 0;
    for (char c : s) x += Advance(c, x);
    return x;
  }

  // Splits plain_ at CR/LF into paragraphs, wrapping each one when word breaking is on and
  // single-line mode is off.
  void Break(int limit) {
    const std::string_view text = plain_;
    std::size_t p = 0;
    while (p <= text.size()) {
      std::size_t end = p;
      while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
      if ((flags_ & kDtWordBreak) && !(flags_ & kDtSingleLine)) {
        Wrap(p, end, limit);
      } else {
        lines_.push_back(Line{p, end, {}, false});
      }
      if (end >= text.size()) break;
      // A carriage return and a line feed together, in either order, are one line break.
      const bool pair = end + 1 < text.size() && (text[end + 1] == '\r' || text[end + 1] == '\n') &&
                        text[end + 1] != text[end];
      p = end + (pair ? 2 : 1);
      if (p == text.size()) break;  // a final line break adds no empty line
    }
    // Empty text still gives one empty line, so measuring returns one line's height.
    if (lines_.empty()) lines_.push_back(Line{0, 0, {}, false});
  }

  void Ellipsize(int limit) {
    if (!(flags_ & (kDtEndEllipsis | kDtPathEllipsis | kDtWordEllipsis))) return;
    // All three ellipsis flags trim characters from the end until the text plus "..." fits. If
    // nothing fits, the line becomes just "...".
    const int dots = Width("...");
    for (Line& line : lines_) {
      std::string s = plain_.substr(line.begin, line.end - line.begin);
      if (Width(s) <= limit) continue;
      while (!s.empty() && Width(s) + dots > limit) s.pop_back();
      line.ellipsized = s + "...";
      line.shortened = true;
    }
  }

  std::string_view LineText(const Line& line) const {
    if (line.shortened) return line.ellipsized;
    return std::string_view(plain_).substr(line.begin, line.end - line.begin);
  }
  int LineWidth(const Line& line) const { return Width(LineText(line)); }
  // Returns the first underlined index inside the line, relative to the line's start. It gives -1
  // when that index falls at or past where the dots begin in a shortened line, since the character
  // is gone or hidden.
  int Underline(const Line& line) const {
    for (std::size_t u : underlined_) {
      if (u >= line.begin && u < line.end) {
        const int at = static_cast<int>(u - line.begin);
        return line.shortened && at >= static_cast<int>(line.ellipsized.size()) - 3 ? -1 : at;
      }
    }
    return -1;
  }
  const std::vector<Line>& lines() const { return lines_; }
  int tab() const { return tab_; }

 private:
  // Greedy breaking at blanks: a line ends before the blank run that precedes the first word that
  // would cross `limit`; the blanks are dropped. A word wider than the line stays whole (with
  // kDtEditControl it breaks between characters).
  void Wrap(std::size_t begin, std::size_t end, int limit) {
    const std::string_view text = plain_;
    std::size_t s = begin;
    bool first = true;
    // first lets the opening line keep its leading blanks; later lines skip the blanks left by the
    // break.
    while (first || s < end) {
      if (!first)
        while (s < end && text[s] == ' ') ++s;
      if (!first && s >= end) break;
      first = false;
      int x = 0;
      std::size_t i = s, blank = std::string_view::npos;
      std::size_t cut = end, resume = end;
      while (i < end) {
        const char c = text[i];
        if (c == ' ') {
          // blank marks the start of the latest run of blanks, so a cut lands before the whole
          // run.
          if (i == s || text[i - 1] != ' ') blank = i;
          x += Advance(c, x);
          ++i;
          continue;
        }
        const int w = Advance(c, x);
        // i > s keeps at least one character per line, so each pass moves forward even on a very
        // narrow limit.
        if (x + w > limit && i > s) {
          if (blank != std::string_view::npos && blank > s) {
            cut = blank;
            resume = blank;
            break;
          }
          if (flags_ & kDtEditControl) {
            cut = i;
            resume = i;
            break;
          }
        }
        x += w;
        ++i;
      }
      lines_.push_back(Line{s, cut, {}, false});
      s = resume;
      // cut == end means the rest of the paragraph fitted on this line.
      if (cut == end) break;
    }
  }

  const Font& font_;
  unsigned flags_;
  int tab_;
  std::string plain_;
  std::vector<std::size_t> underlined_;
  std::vector<Line> lines_;
};

}  // namespace

bool TextOut(Dc& dc, int x, int y, std::string_view text) {
  const Font& font = FontOf(dc);
  const unsigned align = dc.text_align();
  Point at{x, y};
  // With kTaUpdateCp, x and y are ignored; the text starts at the current position, which
  // afterwards moves right by the text's width.
  if (align & kTaUpdateCp) at = dc.current_position();
  const int width = font.TextWidth(text);
  Point d = dc.ToDevice(at);
  // The centre test needs every bit of kTaCenter and comes before the kTaRight test.
  if ((align & kTaCenter) == kTaCenter) {
    d.x -= width / 2;
  } else if (align & kTaRight) {
    d.x -= width;
  }
  if ((align & kTaBaseline) == kTaBaseline) {
    // Baseline alignment raises the top by the ascent, so y names the baseline.
    d.y -= font.metrics().ascent;
  } else if (align & kTaBottom) {
    d.y -= font.metrics().height;
  }
  DrawRun(dc, font, d.x, d.y, text, -1, dc.bk_mode() == kOpaque);
  if (align & kTaUpdateCp) dc.SetCurrentPosition({at.x + width, at.y});
  return true;
}

bool ExtTextOut(Dc& dc, int x, int y, unsigned options, const Rect* rect, std::string_view text) {
  // The rectangle is filled first, and the text then draws transparently so its own cell does not
  // repaint the background.
  if (rect != nullptr && (options & kEtoOpaque)) FillRect(dc, *rect, *CreateSolidBrush(dc.bk_color()));
  const bool clipped = rect != nullptr && (options & kEtoClipped);
  if (clipped) {
    // SaveDc and RestoreDc(-1) bracket the narrowed clip so the caller's clip comes back.
    dc.SaveDc();
    dc.IntersectClipRect(*rect);
  }
  const int mode = dc.SetBkMode((options & kEtoOpaque) ? kTransparent : dc.bk_mode());
  TextOut(dc, x, y, text);
  dc.SetBkMode(mode);
  if (clipped) dc.RestoreDc(-1);
  return true;
}

Size GetTextExtentPoint32(Dc& dc, std::string_view text) { return FontOf(dc).TextExtent(text); }

TextMetrics GetTextMetrics(Dc& dc) { return FontOf(dc).metrics(); }

// Returns the height of the text. With kDtCalcRect nothing is drawn: r is resized to the widest
// line and the total height.
int DrawText(Dc& dc, std::string_view text, Rect& r, unsigned flags) {
  const Font& font = FontOf(dc);
  const TextMetrics& tm = font.metrics();
  const int line_height = tm.height + ((flags & kDtExternalLeading) ? tm.external_leading : 0);
  TextLayout layout(font, flags);
  layout.SetText(text);
  // Breaking and ellipsis both use r's width as the limit, so a zero-width rectangle with word
  // breaking puts each word on its own line.
  layout.Break(r.Width());
  layout.Ellipsize(r.Width());
  const auto& lines = layout.lines();
  const int total = line_height * static_cast<int>(lines.size());

  if (flags & kDtCalcRect) {
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, layout.LineWidth(line));
    r.right = r.left + widest;
    r.bottom = r.top + total;
    return total;
  }

  int y = r.top;
  if (flags & kDtSingleLine) {
    if (flags & kDtVCenter) {
      // Vertical placement applies only to single-line text: a 20-pixel-tall r with a 14-pixel
      // line gives y = top + 3.
      y = r.top + (r.Height() - line_height) / 2;
    } else if (flags & kDtBottom) {
      y = r.bottom - line_height;
    }
  }
  const bool clip = !(flags & kDtNoClip);
  if (clip) {
    dc.SaveDc();
    dc.IntersectClipRect(r);
  }
  const bool opaque = dc.bk_mode() == kOpaque;
  int line_y = y;
  for (const Line& line : lines) {
    const std::string_view s = layout.LineText(line);
    const int width = layout.LineWidth(line);
    int x = r.left;
    if (flags & kDtCenter) {
      x = r.left + (r.Width() - width) / 2;
    } else if (flags & kDtRight) {
      x = r.right - width;
    }
    const Point d = dc.ToDevice(Point{x, line_y});
    const int underline = layout.Underline(line);
    // Each tab-separated piece is drawn at its own stop, with the underline index moved to be
    // relative to that piece.
    if ((flags & kDtExpandTabs) && s.find('\t') != std::string_view::npos) {
      // Each tab-separated piece is drawn at its stop.
      int pen = 0;
      std::size_t start = 0;
      for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && s[i] != '\t') continue;
        const std::string_view piece = s.substr(start, i - start);
        const int u = underline >= static_cast<int>(start) && underline < static_cast<int>(i)
                          ? underline - static_cast<int>(start) : -1;
        DrawRun(dc, font, d.x + pen, d.y, piece, u, opaque);
        pen += layout.Width(piece);
        if (i < s.size()) pen += layout.Advance('\t', pen);
        start = i + 1;
      }
    } else {
      DrawRun(dc, font, d.x, d.y, s, underline, opaque);
    }
    line_y += line_height;
  }
  if (clip) dc.RestoreDc(-1);
  // Adds the offset of the first line to the total height; a bottom-aligned single line in r from
  // 0 to 30 with a 14-pixel line starts at 16 and returns 30.
  return (y - r.top) + total;
}

}  // namespace xb::gui
