// Small text and device helpers of the framework: the caption translation hook, text splitting,
// whether a default printer is configured, and millimetres to device pixels and back.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// TRADUCE(cText): the translation hook of menu, report-tree and access-map captions; cText as it
// is. EVALTEXTOMENU(cText): TRADUCE(cText), for menu captions.
std::string TRADUCE(std::string_view text);
std::string EVALTEXTOMENU(std::string_view text);

// ASTR2ARRAY(cText, cDelim = ","): the pieces between delimiters. The text after the last
// delimiter is always a piece, even empty ("" gives one empty piece; "a,b," gives "a", "b", "").
// After each delimiter found the text is cut after the delimiter's first character, so a longer
// delimiter leaves its tail at the start of the next piece. An empty delimiter gives the text
// as its one piece.
std::vector<std::string> ASTR2ARRAY(std::string_view text, std::string_view delimiter = ",");

// GETTOKENS(cText): the pieces of a text with tokens between "#" signs, each {piece, isToken}.
// Text before the first "#" is a plain piece when not empty; each opening "#" emits the text
// gathered since the last token as a plain piece (also when empty); the closing "#" emits the
// token. Text after the last token, or of an unclosed token, is a final plain piece when not
// empty.
std::vector<std::pair<std::string, bool>> GETTOKENS(std::string_view text);

// LISANYPRINTER(): whether a default printer is configured: the first comma-separated field of
// "Device" in section "Windows" of the Windows profile (WIN.INI) is not empty.
bool LISANYPRINTER();

// MMPIX(nAxis, nMillimetres, hDC) and PIXMM(nAxis, nPixels, hDC): millimetres to pixels of the
// device and back, for the horizontal (1) or vertical (2) axis, computed as the Windows calls do
// in tenth-of-millimetre units on whole device units (PIXMM is exact to 10 pixels). Any other
// axis is a runtime error ("Argument error"); the result is then the handler's substitute or nil.
Value MMPIX(const Value& axis, double millimetres, int hdc = 0);
Value PIXMM(const Value& axis, double pixels, int hdc = 0);

// The resolution, in pixels per inch across and down, of the device behind a DC handle. The
// window system's devices answer through this hook (printers have their own); until one is
// installed every device is a 96-dot-per-inch screen.
using DeviceResolutionHook = std::function<std::pair<int, int>(int hdc)>;
DeviceResolutionHook SetDeviceResolutionHook(DeviceResolutionHook hook);

// Registers TRADUCE, EVALTEXTOMENU, ASTR2ARRAY, GETTOKENS, LISANYPRINTER, MMPIX and PIXMM.
void RegisterTextHelperFunctions(FunctionTable& table);

}  // namespace xb::framework
