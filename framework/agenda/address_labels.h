// The labels dialog of the address book (ETAGENDA): the format in use, the printer, and the ways
// to the formats, the selection and the printing of the labels.
#pragma once

namespace xb {
class FunctionTable;
}
namespace xb::ui {
class TWBrowse;
class TWindow;
}  // namespace xb::ui

namespace xb::framework {

// ETAGENDA(oBrw, oWnd): " Etiquetas de agenda" (template 20049, help 999000101, owned by OWND()):
// the current format's code (62) and name (63), both disabled; the default printer's name (60)
// and port (61) in NCLRSAY(), "No instalada" for both without a printer. 530 the printer set-up
// (the labels refreshed after it), 717 the formats (FORMATOS: a format chosen there is shown),
// 718 the selection (LABELFILTER), 505 prints the labels of the shown format (LABELPRINT), 510
// closes, 540 help. On closing the address-book window `window` is shown, enabled and focused,
// Agenda's record and order of the opening come back and the browse is refreshed. True.
bool ETAGENDA(ui::TWBrowse* browse, ui::TWindow* window);

// Registers ETAGENDA and the labels' other functions by name (LABELPRINT, LABELFILTER, LFILTRO,
// FORMATOS, HELPFMT).
void RegisterAddressLabelFunctions(FunctionTable& table);

}  // namespace xb::framework
