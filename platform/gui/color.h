// Colours and the system colour table. A colour is a Windows colour number 0x00BBGGRR (red +
// 256 x green + 65536 x blue), the form in which the system stores and passes colours.
#pragma once

#include <cstdint>

namespace xb::gui {

using ColorRef = std::uint32_t;

constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(ColorRef c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }

// The colour halfway between two colours, channel by channel (a lighter or darker face).
constexpr ColorRef HalfwayColor(ColorRef a, ColorRef b) {
  return Rgb((RedOf(a) + RedOf(b)) / 2, (GreenOf(a) + GreenOf(b)) / 2, (BlueOf(a) + BlueOf(b)) / 2);
}

constexpr ColorRef kBlack = 0x000000;
constexpr ColorRef kWhite = 0xFFFFFF;
// "No colour" (Windows CLR_INVALID): returned by GetPixel outside the surface.
constexpr ColorRef kInvalidColor = 0xFFFFFFFF;

// The colour to write text in over `background`: `text` itself when the two stand out from each
// other enough to be read (a contrast ratio of at least 4.5 to 1 between their relative
// luminances, the usual measure for small text), else black or white, whichever stands out more.
// The meters keep the colours they are given and write their text in this one: the update's grey
// 128 over grey 192 (2.2 to 1) is written black, its yellow over blue (8 to 1) stays yellow.
ColorRef ReadableTextColor(ColorRef text, ColorRef background);

// System colour indexes, as Windows numbers them (COLOR_*).
enum SysColorIndex : int {
  kColorScrollBar = 0,
  kColorBackground = 1,
  kColorActiveCaption = 2,
  kColorInactiveCaption = 3,
  kColorMenu = 4,
  kColorWindow = 5,
  kColorWindowFrame = 6,
  kColorMenuText = 7,
  kColorWindowText = 8,
  kColorCaptionText = 9,
  kColorActiveBorder = 10,
  kColorInactiveBorder = 11,
  kColorAppWorkspace = 12,
  kColorHighlight = 13,
  kColorHighlightText = 14,
  kColorBtnFace = 15,
  kColorBtnShadow = 16,
  kColorGrayText = 17,
  kColorBtnText = 18,
  kColorInactiveCaptionText = 19,
  kColorBtnHighlight = 20,
  kColor3dDkShadow = 21,
  kColor3dLight = 22,
  kColorInfoText = 23,
  kColorInfoBk = 24,
  kColorHotLight = 26,
  kColorGradientActiveCaption = 27,
  kColorGradientInactiveCaption = 28,
  kColorMenuHilight = 29,
  kColorMenuBar = 30,
};
constexpr int kSysColorCount = 31;

// The colour of a system index: Windows' classic-scheme defaults (window 0xFFFFFF, window text 0,
// highlight 0x6A240A, button face 0xC8D0D4, button shadow 0x808080, ...) unless a test or the
// settings changed it with SetSysColor. An index outside 0..30 gives 0 (black), as Windows does.
ColorRef GetSysColor(int index);

// Changes one system colour for the process (tests, appearance settings); out-of-range ignored.
void SetSysColor(int index, ColorRef color);

// Puts every system colour back to its classic default.
void ResetSysColors();

}  // namespace xb::gui
