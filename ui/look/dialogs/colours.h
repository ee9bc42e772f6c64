// The per-user colours dialog COLORES (entry, label and desktop colours, the report fonts, the
// user's browse font, a sample browse) and the browse-look dialog CONFIGBRW (lines, header, row and
// selection colours, extra row height, the classic look). Both edit the working copies and live
// settings of ui/look/appearance_tables.h; accepting the colours dialog saves them (SAVECOLORS),
// and the settings are loaded again after it (CARGACOLORES), so nothing unsaved survives.
//
// The sample browse (control 300 of both templates) is the window layer's browse class
// "TWBrowse"; the dialogs keep its look as a BrowseLook and hand it to the control.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/window.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

// What the dialogs set of a browse's look.
struct BrowseLook {
  int line_style = 5;
  bool alternate = true;
  int line_colour = 6842472;
  int header_text = 0, header_back = 13292503;
  int focus_text = 16777215, focus_back = 8750724;
  int text = 0, pane = 15396845;
  int odd_text = 0, odd_pane = 16777215, even_text = 0, even_pane = 15396845;
  int extra_height = 5;
};

// The live settings' browse look, and LOADBROW: a look into the live settings.
BrowseLook LiveBrowseLook();
void LOADBROW(const BrowseLook& look);
// CHGBROW: the sample's look onto a browse's (its own text and pane become the even-row colours).
void CHGBROW(const BrowseLook& sample, BrowseLook* browse);

// CFONTTITLE(aFont): "Arial, 9" + line feed + carriage return + "Negrita " / "Cursiva".
std::string CFONTTITLE(const Value& description);
// RESTCOLORS(): desktop, entry and label colours back to the system's; report fonts to 1 and
// their colours to 0; the browse look too unless the classic look is on.
void RESTCOLORS();
// RESTFONT(): the user font back to the dialog font, neither bold nor italic.
void RESTFONT();
// RESTBROWSE(): the browse look's restore values, unless the classic look is on.
void RESTBROWSE();
// CLR_CHOOSEFONT(): the font chooser on the working user font; true when a font was chosen (bold
// only with a weight of 700 or more).
bool CLR_CHOOSEFONT();
// The samples repainted (REFRESHCOLORS, REFRESHBROWSE), the user-font description shown again
// (REFRESHFONT), the report fonts' descriptions shown (WSETFONTS, labels of the title, line,
// subtotal and total fonts).
void REFRESHCOLORS(gui::Hwnd dialog);
void REFRESHBROWSE(gui::Hwnd dialog);
class TSay;
void REFRESHFONT(TSay* label);
void WSETFONTS(const std::vector<std::shared_ptr<TSay>>& labels);
// CDIRINFO(): the report folder (CPATHINFORME()).
std::string CDIRINFO();
// HIDEFROMLOOK07(hDlg): the newer-look layout (only when the host's LLOOK07() is true): the sample
// browse and the controls of the browse-look group hidden, the others moved right.
void HIDEFROMLOOK07(gui::Hwnd dialog);

class AppearanceTables;
// BRWCOLORES(tables): the colours dialog itself, on the tables COLORES opened; accept (LGUARDA)
// saves with SAVECOLORS.
void BRWCOLORES(const AppearanceTables& tables);
// COLORES(): the menu option; returns true. Shows nothing when the tables do not open.
bool COLORES();
// CONFIGBRW(oBrw): the browse-look dialog on a browse's look; true when accepted.
bool CONFIGBRW(BrowseLook* browse);

// Runs `hook` once the next colours or browse-look dialog is open (tests).
void OnNextAppearanceDialog(std::function<void(gui::Hwnd dialog)> hook);

// Registers COLORES.
void RegisterColoursFunctions(FunctionTable& table);

}  // namespace xb::ui
