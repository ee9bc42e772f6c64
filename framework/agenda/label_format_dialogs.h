// The label formats' dialogs: the list of formats (FORMATOS), the format editor (INSMODFMT), the
// token help (HELPFMT) and the deletion of a format (BORRAFMT).
#pragma once

#include <string>

#include "framework/agenda/label_formats.h"

namespace xb {
class FunctionTable;
}
namespace xb::ui {
class TWBrowse;
class TWindow;
}  // namespace xb::ui

namespace xb::framework {

// The format the labels dialog shows: the list's choice.
struct ChosenFormat {
  int code = 0;
  std::string name;
};

// FORMATOS(): " Formatos de etiquetas" (template 20006, help 999200101), the formats from the
// first: "Código" (picture "99") and "Nombre". 300 adds a format, 301 (and a double click) edits
// the current one, 302 deletes it, 303 gives the current code and name to the labels dialog and
// closes, 304 the browse's font, 305 closes; keys A, M, E, C, F and S press them. Closing saves
// the browse's layout. The answer: the format chosen with 303, else nullopt.
std::optional<ChosenFormat> FORMATOS(LabelFormatTables& tables, ui::TWindow* owner);

// INSMODFMT(lNew): the format editor (template 20051, help 999200101). Editing the current format
// of FmtAge1 takes its header row's lock first (nothing happens without it, after the lock
// message) and lets it go when the editor closes. 101 the code ("99", for a new format only;
// required and not an existing one, else MSGSTOP " Código de Formato Duplicado " / " Valor no
// aceptado"), 102 the name, 98 the label font's description and 420 its chooser (TI_SELECFONT),
// 150-155 the six lines, the layout fields (each above 0): 103 nFilaIni, 106 nColIni, 105
// nFilaMas, 104 nColMas, 112 nAlto, 113 nAncho, 114 nInter, 115 nAltura ("999.9"), 110 nLabelRow,
// 111 nRowsPage ("99"); 540 the token help, 550 writes the format (ACTETIQ), 551 cancels.
// True when the format was written.
bool INSMODFMT(LabelFormatTables& tables, bool is_new, ui::TWindow* owner);

// HELPFMT(): the token help " Campos Posibles de Impresión" (template 20053): eight lines in
// labels 101-108, "Variables Utilizables" in dark red; 520 and 551 close.
void HELPFMT(ui::TWindow* owner);

// BORRAFMT(oBrw): under the current header row's lock and after the delete confirmation
// (LDELRECORD), deletes the format's layout, lines and header (DeleteLabelFormat); the browse
// moves one row back and is refreshed. True when deleted.
bool BORRAFMT(LabelFormatTables& tables, ui::TWBrowse* browse);

// The description of Fonts row `font` as the editor shows it ("Arial, 10 Negrita"), "" without
// the row.
std::string LabelFontDescription(int font);

void RegisterLabelFormatDialogFunctions(FunctionTable& table);

}  // namespace xb::framework
