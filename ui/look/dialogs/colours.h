// The per-user colours dialog COLORES (entry, label and desktop colours, the report fonts, the
// user's browse font, a sample browse) and the browse-look dialog CONFIGBRW (lines, header, row and
// selection colours, extra row height, the classic look). Both edit the working copies and live
// settings of ui/look/appearance_tables.h; accepting the colours dialog saves them (SAVECOLORS),
// and the settings are loaded again after it (CARGACOLORES), so nothing unsaved survives.
//
// The sample browse (control 300 of both templates) is a window of the class "TWBrowse": the
// browse layer's when it has registered it, else ui/look's sample browse (sample_browse.h), which
// the dialogs show their look on.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/font.h"
#include "platform/gui/window.h"
#include "platform/xbase/value.h"
#include "ui/look/sample_browse.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

// LOADBROW: a look into the live settings.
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
// COLORES(): the menu option; returns true. Shows nothing when the tables do not open. While the
// dialog is open the option's menu item (LCHKMENU's position in the host's AGETMENU()) is checked.
// Accepting recolours the host's main window's client area (OWND()) with NCLRDESKTOP().
bool COLORES();
// CONFIGBRW(oBrw): the browse-look dialog on a browse's look, its sample in the browse's font
// (nullptr: the dialog's); true when accepted.
bool CONFIGBRW(BrowseLook* browse, gui::FontPtr font = nullptr);

// Runs `hook` once the next colours or browse-look dialog is open (tests).
void OnNextAppearanceDialog(std::function<void(gui::Hwnd dialog)> hook);

// Registers COLORES and CONFIGBRW (on a browse object: its look read and written through its
// data by name, nLineStyle, lAlterClr, nxClrLine, nClrForeHead ... nHLine, and its oFont).
void RegisterColoursFunctions(FunctionTable& table);

}  // namespace xb::ui
