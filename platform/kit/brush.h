// TBrush, TPen and TCursor: the kit's drawing objects that are not windows, as objects of the
// runtime. Each holds the window system's object (`hBrush`, `hPen`, `hCursor`) for as long as the
// kit object lives or until `End`; a DC that selected the object keeps it alive meanwhile (the
// window system's objects are shared).
//
// A brush is, in the order New looks at its arguments: a named brush ("NULL": the hollow brush
// that paints nothing; "TABS": the 8 x 8 dotted pattern of tab strips, button face and white),
// a pattern from a bitmap (a resource by name or number, or a bitmap already loaded), a hatch
// ("HORIZONTAL", "VERTICAL", "FDIAGONAL", "BDIAGONAL", "CROSS", "DIAGCROSS") in a colour, or a
// solid colour (black when none is given).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/bitmap.h"
#include "platform/gui/color.h"
#include "platform/gui/gdi.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "platform/xbase/object.h"

namespace xb {
class FunctionTable;
}

namespace xb::kit {

class TBrush : public Object {
 public:
  // New(cStyle, nRGBColor, cBmpFile/cBmpRes, bitmap): see the header comment. An unknown style
  // name or a picture that cannot be loaded gives a solid brush of the colour (a missing picture
  // must not leave the caller without a brush).
  static std::shared_ptr<TBrush> New(std::string_view style, gui::ColorRef color,
                                     const gui::ResourceName* picture = nullptr,
                                     gui::BitmapPtr bitmap = nullptr);
  static std::shared_ptr<TBrush> Solid(gui::ColorRef color) { return New("", color); }

  const ClassInfo& Class() const override;

  // The window system's brush; null after End.
  const gui::BrushPtr& hBrush() const { return brush_; }
  const std::string& cStyle() const { return cStyle_; }
  gui::ColorRef nRGBColor() const { return nRGBColor_; }
  void End() { brush_.reset(); }

 private:
  std::string cStyle_;
  gui::ColorRef nRGBColor_ = 0;
  gui::BrushPtr brush_;
};

class TPen : public Object {
 public:
  // New(nStyle (PS_* number), nWidth, nRGBColor). A width below 1 is 1.
  static std::shared_ptr<TPen> New(int style, int width, gui::ColorRef color);

  const ClassInfo& Class() const override;

  const gui::PenPtr& hPen() const { return pen_; }
  int nStyle() const { return nStyle_; }
  int nWidth() const { return nWidth_; }
  gui::ColorRef nColor() const { return nColor_; }
  void End() { pen_.reset(); }

 private:
  int nStyle_ = 0;
  int nWidth_ = 1;
  gui::ColorRef nColor_ = 0;
  gui::PenPtr pen_;
};

// The west-east sizing cursor's Windows number (IDC_SIZEWE).
inline constexpr int kIdcSizeWE = 32644;

class TCursor : public Object {
 public:
  // New(cResName or stock name): "ARROW", "WAIT", "SIZEWE" (and "IBEAM", "CROSS", "SIZEALL")
  // are the system's cursors; any other name is a cursor resource of the program: "HAND" is the
  // pointing hand. An unknown resource gives no cursor (hCursor 0), as LoadCursor does.
  static std::shared_ptr<TCursor> New(std::string_view name);
  static std::shared_ptr<TCursor> Stock(int idc);

  const ClassInfo& Class() const override;

  gui::Cursor hCursor() const { return cursor_; }
  const std::string& cResName() const { return cResName_; }
  // Makes it the current cursor (nothing without one).
  void Set() const;
  void End() { cursor_ = 0; }

 private:
  std::string cResName_;
  gui::Cursor cursor_ = 0;
};

// Registers TBRUSH, TPEN and TCURSOR (objects to send New to).
void RegisterDrawingObjectFunctions(FunctionTable& table);

}  // namespace xb::kit
