// The kit's calls on the common dialogs (platform/gui/common_dialogs.h), as the framework calls
// them by name. Each shows its dialog owned by the active window. Texts are Windows-1252.
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::kit {

// CGETFILE(cMask, cTitle, nDefaultMask, cInitDir, lSave): the file the user chose (a Windows
// path), "" when cancelled. cMask is "Description|pattern|Description|pattern..." ("DBF
// (*.dbf)|*.dbf"); a mask without "|" is its own description ("*.tpf", "topics.dbf"). Opening
// asks for an existing file; saving asks before replacing one. cInitDir empty: the current
// folder.
std::string CGETFILE(std::string_view mask, std::string_view title = "", int default_mask = 1,
                     std::string_view init_dir = "", bool save = false);
// CGETDIR(cTitle, cInitDir) and QZCGETDIR(cTitle, ...): the folder picker; the chosen folder, ""
// when cancelled.
std::string CGETDIR(std::string_view title, std::string_view init_dir = "");
std::string QZCGETDIR(std::string_view title);
// CHOOSECOLOR(nRGB): the colour chosen, or nRGB when cancelled.
int CHOOSECOLOR(int rgb);
// CHOOSEFONTH(aFont, @nColor, hDC, nFlags, lEffects): the font chooser on a 14-value LOGFONT
// array (height, width, escapement, orientation, weight, italic, underline, strike-out, char
// set, out precision, clip precision, quality, pitch and family, face); returns the 15-value
// array whose last value tells whether the user confirmed. `arg_count` is how many arguments
// the caller passed (it decides the colour and the effects); `color` is written when confirmed.
Value CHOOSEFONTH(const Value& font, int* color, int printer_dc, int flags, int arg_count);
// (CHOOSEFONT, by name, is the same call.)
// PRINTERSETUP(): the printer set-up; the printer and orientation chosen are used by the
// printers made afterwards. True when accepted.
bool PRINTERSETUP();

void RegisterCommonDialogFunctions(FunctionTable& table);

}  // namespace xb::kit
