/*
 * Turns Windows-style font requests into pango/cairo text that measures and draws the same
 * wherever the same libraries and Liberation files are present. TextSystem is a process-wide
 * singleton holding a font map on a private fontconfig configuration, one context and one scratch
 * layout. Each FontEngine reads the face's OS/2 proportions once, turns the request's height into
 * an em size and metrics, and caches character widths and shaped layouts. Font objects share
 * engines through a weak cache keyed by family, height, weight and style. Widths are sums of
 * per-character widths, and drawing uses kept layouts with kerning and ligatures turned off so
 * drawn text matches those sums.
 */
#include "platform/gui/font.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/gui/font_engine.h"
#include "platform/os/coding.h"
#include "platform/xbase/text.h"

namespace xb::gui {
namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/liberation2/";
// There are twelve files, four styles for each of three families; TextSystem reports success only
// when every one of them loads.
constexpr const char* kFontFiles[] = {
    "LiberationSans-Regular.ttf",  "LiberationSans-Bold.ttf",  "LiberationSans-Italic.ttf",
    "LiberationSans-BoldItalic.ttf", "LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf",
    "LiberationSerif-Italic.ttf",  "LiberationSerif-BoldItalic.ttf", "LiberationMono-Regular.ttf",
    "LiberationMono-Bold.ttf",     "LiberationMono-Italic.ttf", "LiberationMono-BoldItalic.ttf",
};

// Equal only when both names have the same length and match byte for byte ignoring case, so
// "ARIAL" matches "Arial" but "Arial " does not; FamilyForFace trims trailing blanks before
// calling this.
bool SameFace(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (xb::ToLower(a[i]) != xb::ToLower(b[i])) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The process-wide text machinery. Built once; a private fontconfig configuration holding only
// the Liberation files keeps the machine's own fonts and rules (hinting, substitutions) out.

TextSystem& TextSystem::Get() {
  static TextSystem* system = new TextSystem();  // lives until exit: pango objects reference it
  return *system;
}

TextSystem::TextSystem() {
  FcInit();
  FcConfig* config = FcConfigCreate();
  int loaded = 0;
  for (const char* file : kFontFiles) {
    std::string path = std::string(kFontFolder) + file;
    // FcConfigAppFontAddFile returns nonzero for each file it adds; a missing file only lowers the
    // count.
    if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) ++loaded;
  }
  font_map_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  // With no file loaded the map keeps fontconfig's default configuration, so the machine's fonts
  // draw the text; a partial load still installs the private configuration but leaves
  // files_loaded_ false.
  if (loaded > 0 && font_map_ != nullptr) {
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(font_map_), config);
    files_loaded_ = loaded == static_cast<int>(std::size(kFontFiles));
  }
  FcConfigDestroy(config);  // the font map holds its own reference
  // Falls back to pango's default cairo font map when a FreeType one cannot be made, so font_map_
  // is never left null for the calls below.
  if (font_map_ == nullptr) font_map_ = pango_cairo_font_map_new();
  context_ = pango_font_map_create_context(font_map_);
  cairo_font_options_t* options = cairo_font_options_create();
  // Grayscale glyphs, outlines lightly hinted (vertically only), advances rounded to whole pixels:
  // GDI-like widths that add up, drawn the same wherever the same libraries run.
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(context_, 96.0);
  // Whole-pixel glyph positions keep each drawn advance equal to the rounded width CharWidth
  // measures for that character.
  pango_context_set_round_glyph_positions(context_, TRUE);
  layout_ = pango_layout_new(context_);
  // Single-paragraph mode keeps any line separator in the text from starting a new line, so one
  // layout is always one line.
  pango_layout_set_single_paragraph_mode(layout_, TRUE);
}

// ---------------------------------------------------------------------------------------------

FontEngine::FontEngine(const LogFont& request) {
  // Weight is normalized exactly as EngineFor normalizes its key, so kFwDontCare and kFwNormal
  // requests build identical engines.
  family_ = std::string(FamilyForFace(request.face));
  weight_ = request.weight == kFwDontCare ? kFwNormal : request.weight;
  italic_ = request.italic;
  underline_ = request.underline;
  strike_out_ = request.strike_out;
  TextSystem& ts = TextSystem::Get();

  // Face proportions in font units, read at a reference size: Windows' cell is the OS/2 table's
  // usWinAscent + usWinDescent, its average width xAvgCharWidth.
  PangoFontDescription* probe = MakeDescription(1000);
  PangoFont* font = pango_font_map_load_font(ts.font_map(), ts.context(), probe);
  pango_font_description_free(probe);
  // These proportions are used when the font, its HarfBuzz face or its OS/2 table cannot be read.
  double upem = 2048, win_ascent = 1854, win_descent = 434, avg = 1176;  // Liberation Sans
  if (font != nullptr) {
    hb_font_t* hb = pango_font_get_hb_font(font);
    hb_face_t* face = hb != nullptr ? hb_font_get_face(hb) : nullptr;
    if (face != nullptr) {
      upem = hb_face_get_upem(face);
      hb_blob_t* os2 = hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2'));
      unsigned length = 0;
      const auto* bytes = reinterpret_cast<const unsigned char*>(hb_blob_get_data(os2, &length));
      // 78 bytes are needed to cover the two 16-bit fields at offsets 74 and 76; xAvgCharWidth at
      // offset 2 is signed in OpenType, hence the int16 cast.
      if (bytes != nullptr && length >= 78) {
        auto u16 = [&](int at) { return unsigned{os::DecodeBigEndian16(bytes + at)}; };
        avg = static_cast<std::int16_t>(u16(2));
        win_ascent = u16(74);
        win_descent = u16(76);
      }
      hb_blob_destroy(os2);
      // Liberation's tables give the average over every glyph (the newer rule), larger than the
      // faces they stand for, whose tables give the weighted average of the lower-case letters
      // and the blank (the older rule). The widths are the same, so the older rule applied to
      // them gives the value Windows reports for Arial, Times New Roman and Courier New.
      static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                           56, 17, 4,  49, 56, 71,  31, 10, 18, 3,  18, 2, 166};
      // HarfBuzz advances are in the font's scale units; multiplying by upem / x_scale puts them
      // in font units like the OS/2 values.
      int x_scale = 0, y_scale = 0;
      hb_font_get_scale(hb, &x_scale, &y_scale);
      double weighted = 0;
      // A zero scale or any letter without a glyph leaves avg at the OS/2 value.
      bool complete = x_scale > 0;
      for (int i = 0; i < 27 && complete; ++i) {
        hb_codepoint_t glyph = 0;
        const hb_codepoint_t cp = i < 26 ? 'a' + i : ' ';
        if (!hb_font_get_nominal_glyph(hb, cp, &glyph)) complete = false;
        weighted += kWeights[i] * static_cast<double>(hb_font_get_glyph_h_advance(hb, glyph)) *
                    upem / x_scale;
      }
      // The 27 weights sum to 1000, so this is the weighted mean advance in font units.
      if (complete) avg = weighted / 1000.0;
    }
    g_object_unref(font);
  }
  // Guards the divisions below against a face that reports a zero em square or an empty cell.
  if (upem <= 0 || win_ascent + win_descent <= 0) {
    upem = 2048, win_ascent = 1854, win_descent = 434, avg = 1176;
  }

  // Windows' height rules: negative = em height, positive = cell height, 0 = a default.
  int em = 0;
  if (request.height < 0) {
    em = -request.height;
  } else if (request.height > 0) {
    // A cell height is scaled to an em: with the fallback proportions, 16 * 2048 / (1854 + 434) =
    // 14.3, so em 14.
    em = static_cast<int>(std::lround(request.height * upem / (win_ascent + win_descent)));
  } else {
    em = 12;
  }
  // Keeps the em within 1 to 2000 pixels, however large or negative the request is; an em of 0
  // would make every metric zero.
  em = std::clamp(em, 1, 2000);
  em_ = em;
  description_ = MakeDescription(em);

  // Rounding ascent and descent separately sets the cell height: for em 11 with the fallback
  // proportions, ascent 9.96 rounds to 10, descent 2.33 to 2, height 12 and internal leading 1.
  metrics_.ascent = static_cast<int>(std::lround(win_ascent * em / upem));
  metrics_.descent = static_cast<int>(std::lround(win_descent * em / upem));
  metrics_.height = metrics_.ascent + metrics_.descent;
  metrics_.internal_leading = std::max(0, metrics_.height - em);
  metrics_.ave_char_width = std::max(1, static_cast<int>(std::lround(avg * em / upem)));
  metrics_.weight = weight_;
  metrics_.italic = italic_;
  metrics_.underlined = underline_;
  metrics_.struck_out = strike_out_;
  // This must come before the first CharWidth call: widths_ starts as zeros, and CharWidth treats
  // any value of 0 or more as already measured.
  widths_.fill(-1);
  int widest = 0;
  // The maximum covers printable ASCII only; bytes 0x80 to 0xFF are not measured here.
  for (int c = 0x20; c < 0x7F; ++c) widest = std::max(widest, CharWidth(static_cast<unsigned char>(c)));
  metrics_.max_char_width = widest;
}

FontEngine::~FontEngine() {
  // Kept layouts hold one reference each, released here along with the description the engine
  // owns.
  for (auto& [text, layout] : kept_) g_object_unref(layout);
  pango_font_description_free(description_);
}

// Pango gets only two weights: 600 and above draws bold, anything lighter draws normal.
PangoFontDescription* FontEngine::MakeDescription(int em) const {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, family_.c_str());
  pango_font_description_set_absolute_size(d, static_cast<double>(em) * PANGO_SCALE);
  pango_font_description_set_weight(d, weight_ >= 600 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, italic_ ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

// The returned layout is the one shared by every engine and is overwritten by the next Prepare
// call, so callers read it right away.
PangoLayout* FontEngine::Prepare(std::string_view cp1252, int underline_at) const {
  PangoLayout* layout = TextSystem::Get().layout();
  Fill(layout, cp1252, underline_at);
  return layout;
}

PangoLayout* FontEngine::KeptLayout(std::string_view cp1252, int underline_at) const {
  constexpr std::size_t kMaxKept = 512;
  // The key is the text, a NUL, then the underline index, so the same text with a different
  // underline gets its own layout.
  std::string key(cp1252);
  key += '\0';
  key += std::to_string(underline_at);
  auto it = kept_.find(key);
  if (it != kept_.end()) return it->second;
  // When 512 layouts are kept, all are released at once; a pointer returned by an earlier call is
  // invalid after this.
  if (kept_.size() >= kMaxKept) {
    for (auto& [text, old] : kept_) g_object_unref(old);
    kept_.clear();
  }
  PangoLayout* layout = pango_layout_new(TextSystem::Get().context());
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  Fill(layout, cp1252, underline_at);
  kept_.emplace(std::move(key), layout);
  return layout;
}

void FontEngine::Fill(PangoLayout* layout, std::string_view cp1252, int underline_at) const {
  const std::string utf8 = xb::Utf8FromCp1252(cp1252);
  pango_layout_set_font_description(layout, description_);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  PangoAttrList* attrs = pango_attr_list_new();
  // Turning off kerning and ligatures keeps each character's advance independent of its
  // neighbours, so a shaped line is as wide as the sum of its CharWidth values.
  pango_attr_list_insert(attrs, pango_attr_font_features_new("kern 0, liga 0, clig 0, calt 0"));
  if (underline_) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (strike_out_) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
  // An index of -1 or at or beyond the end of the text adds no mnemonic underline.
  if (underline_at >= 0 && static_cast<std::size_t>(underline_at) < cp1252.size()) {
    PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    // Byte offsets are converted by converting prefixes: in "éa" with index 1, the prefix "é" is 2
    // UTF-8 bytes and "éa" is 3, so the underline spans bytes 2 to 3.
    u->start_index = static_cast<guint>(
        xb::Utf8FromCp1252(cp1252.substr(0, static_cast<std::size_t>(underline_at))).size());
    u->end_index = static_cast<guint>(
        xb::Utf8FromCp1252(cp1252.substr(0, static_cast<std::size_t>(underline_at) + 1)).size());
    pango_attr_list_insert(attrs, u);
  }
  // The layout keeps its own reference to the list, so the local one is dropped.
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
}

int FontEngine::CharWidth(unsigned char c) const {
  // Control bytes count as zero width and are never laid out.
  if (c < 0x20) return 0;
  int& w = widths_[c];
  if (w < 0) {
    const char one[1] = {static_cast<char>(c)};
    PangoLayout* layout = Prepare(std::string_view(one, 1), -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // The logical width is in pango units, which are divided by PANGO_SCALE and rounded to whole
    // pixels before being cached.
    w = static_cast<int>(std::lround(static_cast<double>(logical.width) / PANGO_SCALE));
  }
  return w;
}

int FontEngine::TextWidth(std::string_view cp1252) const {
  int total = 0;
  // A text's width is exactly the sum of its bytes' cached widths, so no layout is built for
  // measuring.
  for (char c : cp1252) total += CharWidth(static_cast<unsigned char>(c));
  return total;
}

void FontEngine::Draw(cairo_t* cr, double x, double top, std::string_view cp1252,
                      int underline_at) const {
  if (cp1252.empty()) return;
  PangoLayout* layout = KeptLayout(cp1252, underline_at);
  // pango_cairo_show_layout draws with the layout's top-left at the current point, so moving up by
  // the layout's baseline puts the baseline at top + ascent, where the metrics place it.
  const double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
  cairo_move_to(cr, x, top + metrics_.ascent - baseline);
  pango_cairo_show_layout(cr, layout);
}

// ---------------------------------------------------------------------------------------------

namespace {

// The key uses the mapped family rather than the face name, so "Arial" and "Tahoma" at the same
// height and style share one engine.
struct EngineKey {
  std::string family;
  int height;
  int weight;
  bool italic, underline, strike_out;
  auto Tie() const { return std::tie(family, height, weight, italic, underline, strike_out); }
  bool operator<(const EngineKey& o) const { return Tie() < o.Tie(); }
};

// The cache holds weak pointers: an engine lives only while some Font holds it, and a later equal
// request revives the slot with a new engine.
std::shared_ptr<FontEngine> EngineFor(const LogFont& request) {
  static std::map<EngineKey, std::weak_ptr<FontEngine>> cache;
  EngineKey key{std::string(FamilyForFace(request.face)), request.height,
                request.weight == kFwDontCare ? kFwNormal : request.weight,
                request.italic, request.underline, request.strike_out};
  // operator[] inserts an empty slot for a new key; expired slots stay in the map and are
  // refilled.
  auto& slot = cache[key];
  if (auto engine = slot.lock()) return engine;
  auto engine = std::make_shared<FontEngine>(request);
  slot = engine;
  return engine;
}

}  // namespace

// Trims trailing blanks, then matches the serif and monospace lists case-insensitively; any other
// face, including an empty one, maps to Liberation Sans.
std::string_view FamilyForFace(std::string_view face) {
  static constexpr std::string_view kSerif[] = {"Times New Roman", "Times", "MS Serif", "Georgia",
                                                "Liberation Serif", "Serif", "Roman"};
  static constexpr std::string_view kMono[] = {"Courier New", "Courier", "Lucida Console",
                                               "Fixedsys", "Terminal", "Liberation Mono",
                                               "Consolas", "Monospace"};
  while (!face.empty() && face.back() == ' ') face.remove_suffix(1);
  for (auto f : kSerif)
    if (SameFace(face, f)) return "Liberation Serif";
  for (auto f : kMono)
    if (SameFace(face, f)) return "Liberation Mono";
  return "Liberation Sans";
}

bool FontFilesLoaded() { return TextSystem::Get().files_loaded(); }

// engine_ is built from log_font_, which works because log_font_ is declared before engine_ in the
// class.
Font::Font(LogFont request) : log_font_(std::move(request)), engine_(EngineFor(log_font_)) {}
Font::~Font() = default;

const std::string& Font::family() const { return engine_->family(); }
const TextMetrics& Font::metrics() const { return engine_->metrics(); }
double Font::em_pixels() const { return engine_->em(); }
int Font::CharWidth(unsigned char c) const { return engine_->CharWidth(c); }
int Font::TextWidth(std::string_view cp1252) const { return engine_->TextWidth(cp1252); }
// The height is the cell height (ascent + descent), not the em.
Size Font::TextExtent(std::string_view cp1252) const {
  return {TextWidth(cp1252), metrics().height};
}
void Font::DrawLine(cairo_t* cr, double x, double top, std::string_view cp1252) const {
  engine_->Draw(cr, x, top, cp1252, -1);
}

FontPtr CreateFont(const LogFont& request) { return std::make_shared<const Font>(request); }

// The other LogFont fields keep their defaults, so strike_out is off and width is 0.
FontPtr CreateFont(std::string_view face, int height, int weight, bool italic, bool underline) {
  LogFont lf;
  lf.face = std::string(face);
  lf.height = height;
  lf.weight = weight;
  lf.italic = italic;
  lf.underline = underline;
  return CreateFont(lf);
}

Size DialogBaseUnits(const Font& font) {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const int width = font.TextWidth(kLetters);
  // This is the 52-letter width divided by 52, rounded half up: a width of 312 gives 312 / 26 =
  // 12, then (12 + 1) / 2 = 6.
  return {(width / 26 + 1) / 2, font.metrics().height};
}

}  // namespace xb::gui

#if defined(__SANITIZE_ADDRESS__)
// fontconfig and pango keep per-font caches for the life of the process, which the leak checker
// reports at exit; they are allocated once per distinct font, not per drawing call.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\n"
         "leak:libpangocairo-1.0.so\nleak:libharfbuzz.so\nleak:libcairo.so\nleak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\nleak:libfreetype.so\n";
}
#endif
