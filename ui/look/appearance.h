// The per-user appearance settings: the look switch LCLASSIC (classic 3-D look in Windows system
// colours, or the flat look in the user's own colours), the colours of entry fields, labels, the
// desktop and browses, the user's browse font, and the report font numbers and colours.
//
// Each setting is a module-level value that starts unset. Its accessor stores an argument when
// one is given (nil stores nothing) and returns the current value, or its fallback while unset:
// nil for the settings that have none. In the update run no user logs in, so every accessor but
// LCLASSIC answers its fallback. Loading the settings from a user's ColorW row (CARGACOLORES,
// SAVECOLORS, RESTAURAFONTS) is done by the table code above this file.
#pragma once

#include <functional>

#include "platform/xbase/program.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

// Colours are Windows colour numbers (red + 256 x green + 65536 x blue).
inline constexpr int kClrPaneClassic = 12632256;  // grey 192/192/192
inline constexpr int kClrPaneFlat = 15396845;     // 237/239/234
inline constexpr int kClrHeaderBack = 13292503;   // 215/211/202, also the flat dialog colour
inline constexpr int kClrFocusBack = 8750724;     // 132/134/133
inline constexpr int kClrWhite = 16777215;

Value LCLASSIC(const Value& value = {});       // false while unset: the flat look
Value NCLRDESKTOP(const Value& value = {});    // MDI client background; nil while unset
Value NCLRENA1(const Value& value = {});       // enabled entry text; nil while unset
Value NCLRENA2(const Value& value = {});       // enabled entry back; nil while unset
Value NCLRDISA1(const Value& value = {});      // disabled entry text; nil while unset
Value NCLRDISA2(const Value& value = {});      // disabled entry back; nil while unset
Value NCLRSAY(const Value& value = {});        // informative label text; nil while unset
Value NFONTTITULO(const Value& value = {});    // Fonts number of the report title font; nil
Value NFONTLINEA(const Value& value = {});     // ... of the report line font; nil
Value NFONTSTOTAL(const Value& value = {});    // ... of the report subtotal font; nil
Value NFONTTOTAL(const Value& value = {});     // ... of the report total font; nil
Value NCLRTITULO(const Value& value = {});     // report title colour; 0
Value NCLRLINEA(const Value& value = {});      // report line colour; 0
Value NCLRSTOTAL(const Value& value = {});     // report subtotal colour; 0
Value NCLRTOTAL(const Value& value = {});      // report total colour; 0
Value NLINESTYLE(const Value& value = {});     // browse grid-line style code; 5
Value NXCLRLINE(const Value& value = {});      // browse grid-line colour; 0
Value NCLRFHDR(const Value& value = {});       // browse header text; 0
Value NCLRBHDR(const Value& value = {});       // browse header back, unselected flat tab; 13292503
Value NCLRTEXT(const Value& value = {});       // browse text, unselected flat tab text; 0
Value NCLRTROW1(const Value& value = {});      // odd-row text; 0
Value NCLRPROW1(const Value& value = {});      // odd-row pane; 16777215
Value NCLRTROW2(const Value& value = {});      // even-row text; 0
Value NCLRPROW2(const Value& value = {});      // even-row pane; 15396845
Value LALTERCLR(const Value& value = {});      // browses alternate the row colours; true
Value NHLINE(const Value& value = {});         // extra browse row height in pixels; 5
Value NCLRBACKFOCUS(const Value& value = {});  // selected row / flat tab back; 8750724
Value NCLRFOREFOCUS(const Value& value = {});  // selected row / flat tab text; 16777215
// Browse pane colour; while unset 12632256 in the classic look, 15396845 in the flat look.
Value NCLRPANE(const Value& value = {});
// Stores the ColorBrw flag but always answers LCLASSIC(): callers paint a browse pane in system
// colour 15 (button face) when it is true, else in system colour 5 (window).
Value LCOLORBRW(const Value& value = {});
// The ColorBrw flag as LCOLORBRW last stored it (false while unset): what ColorW keeps.
Value StoredColorBrw();

// OUSERFONT([aFont], [lCreate]): the user's browse font as {face, width, height, bold, italic}.
// Stores a given description. With lCreate (the default), when the stored width and height are
// both negative it first makes both positive in the stored description, then returns a new font
// made by the installed font maker from the stored description (nil while there is none or no
// maker is installed); without lCreate it returns nil.
Value OUSERFONT(const Value& description = {}, const Value& create = {});

// Makes a kit font object from a font description {face, width, height, bold, italic}. The kit
// installs it; until then OUSERFONT makes no font.
using FontMaker = std::function<Value(const Value& description)>;
FontMaker SetFontMaker(FontMaker maker);

// NSIZE(nHeight): the point size of a font height on a screen of `pixels_per_inch` (96 on ours):
// p = -nHeight x 72 / dpi; |p - 0.25| when its fraction is exactly 0.25, |p + 0.25| for any other
// fraction, |p| when whole (-11 gives 8, -14 gives 10.75, +13 gives 9.5).
double NSIZE(double height, int pixels_per_inch = 96);

// A chooser's answer as a number (0 when it is not one) and as a logical (false when not one).
Value NVALTON(const Value& value);
Value LVALTOL(const Value& value);

// Every setting back to unset, as at the start of the run (tests, and a host that ends a session).
void ForgetAppearanceSettings();

// Registers every function of this file under its name.
void RegisterUiLookFunctions(FunctionTable& table);

// The module "look" (needs "runtime"): the functions above and the controls' functions
// (control_functions.h).
Module LookModule();

}  // namespace xb::ui
