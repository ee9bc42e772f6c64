// TFont: the kit's font object. It asks the window system (platform/gui/font.h) for a font by
// face, width and height as Windows' LOGFONT takes them (a negative height is the character
// height in pixels, a positive one the cell height, 0 the default), bold, italic and underline,
// and keeps the resulting font for drawing. The object is immutable after New: a different font
// is a new object.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/font.h"
#include "platform/xbase/object.h"
#include "platform/xbase/program.h"

namespace xb {
class FunctionTable;
}

namespace xb::kit {

class TFont : public Object {
 public:
  // Makes the font. `face` is Windows-1252; an unknown face draws with the default family.
  static std::shared_ptr<TFont> New(std::string_view face, int width, int height,
                                    bool bold = false, bool italic = false,
                                    bool underline = false);
  // Wraps a font the window system already made (a window's font).
  static std::shared_ptr<TFont> FromFont(gui::FontPtr font);

  const ClassInfo& Class() const override;

  // The window system's font; never null after New or FromFont.
  const gui::FontPtr& hFont() const { return font_; }
  // Pixel height of a line of text and average character width, as the kit measures controls.
  int nHeight() const { return nHeight_; }
  int nWidth() const { return nWidth_; }
  const std::string& cFaceName() const { return cFaceName_; }
  bool lBold() const { return lBold_; }
  bool lItalic() const { return lItalic_; }
  bool lUnderline() const { return lUnderline_; }
  int TextHeight() const;
  int TextWidth(std::string_view text) const;

 private:
  std::string cFaceName_;
  int nWidth_ = 0;
  int nHeight_ = 0;
  bool lBold_ = false;
  bool lItalic_ = false;
  bool lUnderline_ = false;
  gui::FontPtr font_;
};

// Registers the kit's functions: TFONT() answers a font object of the default GUI font whose
// New(cFace, nWidth, nHeight, lBold, lItalic, lUnderline) answers a new font; TINI, TPRINTER,
// TREPORT, TRCOLUMN (ini.h, printer.h, report.h) and the dynamic library call (dll_call.h).
void RegisterKitFunctions(FunctionTable& table);

// The module "kit" (needs "runtime"): the functions above.
Module KitModule();

}  // namespace xb::kit
