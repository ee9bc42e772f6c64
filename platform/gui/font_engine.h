// Internal to the drawing layer: the pango machinery behind Font. Not for use outside
// platform/gui.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gui/font.h"

typedef struct _cairo cairo_t;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

namespace xb::gui {

// One per process: font map on the private font configuration, the context, a reusable layout.
class TextSystem {
 public:
  static TextSystem& Get();
  PangoFontMap* font_map() const { return font_map_; }
  PangoContext* context() const { return context_; }
  PangoLayout* layout() const { return layout_; }
  bool files_loaded() const { return files_loaded_; }

 private:
  TextSystem();
  PangoFontMap* font_map_ = nullptr;
  PangoContext* context_ = nullptr;
  PangoLayout* layout_ = nullptr;
  bool files_loaded_ = false;
};

// Shaping data of one (family, size, style); shared by equal fonts.
class FontEngine {
 public:
  explicit FontEngine(const LogFont& request);
  ~FontEngine();
  FontEngine(const FontEngine&) = delete;
  FontEngine& operator=(const FontEngine&) = delete;

  const std::string& family() const { return family_; }
  const TextMetrics& metrics() const { return metrics_; }
  int em() const { return em_; }
  int CharWidth(unsigned char c) const;
  int TextWidth(std::string_view cp1252) const;
  // Draws one line with its cell's top-left at (x, top) in the cairo context's current source;
  // `underline_at` underlines that byte (the "&" prefix), -1 none.
  void Draw(cairo_t* cr, double x, double top, std::string_view cp1252, int underline_at) const;

 private:
  PangoFontDescription* MakeDescription(int em) const;
  PangoLayout* Prepare(std::string_view cp1252, int underline_at) const;
  // Sets a layout to the text with this font's attributes.
  void Fill(PangoLayout* layout, std::string_view cp1252, int underline_at) const;
  // A layout of its own for a text drawn before: repainting a window draws the same texts again
  // and again, and a kept layout is not shaped anew. Dropped all at once when many are kept.
  PangoLayout* KeptLayout(std::string_view cp1252, int underline_at) const;

  std::string family_;
  int weight_ = kFwNormal;
  bool italic_ = false;
  bool underline_ = false;
  bool strike_out_ = false;
  int em_ = 12;
  PangoFontDescription* description_ = nullptr;
  TextMetrics metrics_;
  mutable std::array<int, 256> widths_{};
  mutable std::unordered_map<std::string, PangoLayout*> kept_;
};

}  // namespace xb::gui
