#include "platform/gui/color.h"

#include <array>
#include <cmath>
#include <utility>

#include "platform/xbase/context.h"

namespace xb::gui {
namespace {

// Classic Windows scheme ("Windows Standard"), the values a Windows 2000/XP-classic desktop reports.
constexpr std::array<ColorRef, kSysColorCount> kClassic = {
    Rgb(212, 208, 200),  //  0 scroll bar
    Rgb(58, 110, 165),   //  1 desktop
    Rgb(10, 36, 106),    //  2 active caption
    Rgb(128, 128, 128),  //  3 inactive caption
    Rgb(212, 208, 200),  //  4 menu
    Rgb(255, 255, 255),  //  5 window
    Rgb(0, 0, 0),        //  6 window frame
    Rgb(0, 0, 0),        //  7 menu text
    Rgb(0, 0, 0),        //  8 window text
    Rgb(255, 255, 255),  //  9 caption text
    Rgb(212, 208, 200),  // 10 active border
    Rgb(212, 208, 200),  // 11 inactive border
    Rgb(128, 128, 128),  // 12 application workspace
    Rgb(10, 36, 106),    // 13 highlight
    Rgb(255, 255, 255),  // 14 highlight text
    Rgb(212, 208, 200),  // 15 button face
    Rgb(128, 128, 128),  // 16 button shadow
    Rgb(128, 128, 128),  // 17 gray text
    Rgb(0, 0, 0),        // 18 button text
    Rgb(212, 208, 200),  // 19 inactive caption text
    Rgb(255, 255, 255),  // 20 button highlight
    Rgb(64, 64, 64),     // 21 3-D dark shadow
    Rgb(212, 208, 200),  // 22 3-D light
    Rgb(0, 0, 0),        // 23 tooltip text
    Rgb(255, 255, 225),  // 24 tooltip background
    Rgb(181, 181, 181),  // 25 (unused by Windows)
    Rgb(0, 0, 128),      // 26 hot-tracked item
    Rgb(166, 202, 240),  // 27 gradient of the active caption
    Rgb(192, 192, 192),  // 28 gradient of the inactive caption
    Rgb(49, 106, 197),   // 29 flat menu highlight
    Rgb(212, 208, 200),  // 30 flat menu bar
};

struct SysColorsHeld {
  std::array<ColorRef, kSysColorCount> value = kClassic;
};
constinit ContextSlot<SysColorsHeld> kSysColorsSlot("system colours");
std::array<ColorRef, kSysColorCount>& SysColors() {
  return CurrentContext().Get(kSysColorsSlot).value;
}

}  // namespace

ColorRef GetSysColor(int index) {
  if (index < 0 || index >= kSysColorCount) return 0;
  return SysColors()[static_cast<std::size_t>(index)];
}

void SetSysColor(int index, ColorRef color) {
  if (index < 0 || index >= kSysColorCount) return;
  SysColors()[static_cast<std::size_t>(index)] = color & 0xFFFFFF;
}

void ResetSysColors() { SysColors() = kClassic; }

namespace color_contrast {

// Relative luminance of an sRGB colour: each channel made linear, weighted by the eye's response.
double Luminance(ColorRef c) {
  const auto linear = [](int channel) {
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(RedOf(c)) + 0.7152 * linear(GreenOf(c)) + 0.0722 * linear(BlueOf(c));
}

double Ratio(ColorRef a, ColorRef b) {
  double lighter = Luminance(a);
  double darker = Luminance(b);
  if (lighter < darker) std::swap(lighter, darker);
  return (lighter + 0.05) / (darker + 0.05);
}

}  // namespace color_contrast

ColorRef ReadableTextColor(ColorRef text, ColorRef background) {
  constexpr double kReadable = 4.5;
  if (color_contrast::Ratio(text, background) >= kReadable) return text;
  return color_contrast::Ratio(kBlack, background) >= color_contrast::Ratio(kWhite, background)
             ? kBlack
             : kWhite;
}

}  // namespace xb::gui
