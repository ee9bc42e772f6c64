// Printing address labels: the marked contacts (lSelect) of the address book, each label the
// format's lines with the contact's fields put in for the tokens, laid on the sheet as the
// format's layout says (label_formats.h). LABELPRINT asks the destination and prints on the kit's
// printer: the machine's printer, a PDF file, or the preview window.
//
// The labels print on the printer device page by page, each at its millimetres; no report frame
// goes round them (a report's own page would add a sheet of nothing to every run).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/agenda/label_formats.h"
#include "platform/db/workarea.h"

namespace xb {
class FunctionTable;
}
namespace xb::kit {
class TFont;
class TPrinter;
}  // namespace xb::kit
namespace xb::ui {
class TWBrowse;
class TWindow;
}  // namespace xb::ui

namespace xb::framework {

// Where the labels go: pages, and texts at millimetres from the sheet's top-left corner.
class LabelSheet {
 public:
  virtual ~LabelSheet() = default;
  virtual void EndPage() = 0;
  virtual void Say(double y_mm, double x_mm, std::string_view text) = 0;
};

// IMPRLINEA: the text a label line prints for the current record of `contacts`: the first
// occurrence of each field token ("<CLAVE>", "<NOMBRE>", "<TELEFONO1>", "<TELEFONO2>", "<FAX>",
// "<DOMICILIO>", "<NIF>", "<POSTAL>", "<POBLACION>", "<SUBCTA>", "<PROVINCIA>", "<OBSERVA>")
// becomes the field as stored (its full width), the rest stays as written, and the result is cut
// to `width` characters. A token is looked for in the line as written only, never inside a value
// put in for another one.
std::string LabelLine(std::string_view line, db::WorkArea& contacts, int width);

// DOPRINT's walk: every marked contact of `contacts` from its first (in its order), the labels of
// a row side by side, rows down the page, pages as the layout says. `lines` are the format's
// lines as stored (trailing blanks and trailing empty lines are dropped here). The area's place
// is left at its end. A page that got no label is never ended (no empty sheet).
void PrintLabels(db::WorkArea& contacts, const std::vector<std::string>& lines,
                 const LabelLayout& layout, LabelSheet& sheet);

// A row of the report font table Fonts (CPATHINFORME()), as the labels read it.
struct LabelFontRow {
  std::string face;
  double height = 0;  // NHEIGHT
  bool bold = false, italic = false;
};
// Fonts row number `font` (NFONT) into *row: false without the table or the row.
bool ReadLabelFontRow(int font, LabelFontRow* row);

// The label font of format font number `font`: the Fonts row of that number (face, bold, italic,
// height from its size at the device's vertical pixels per point through TI_NSIZE), else Arial
// of 10 points on the device.
std::shared_ptr<kit::TFont> LabelFont(int font, kit::TPrinter& printer);

// DOPRINT(nCodFmt, oPrinter, oFont): prints the labels of format `code` (read from the label
// tables) for the marked contacts of `contacts` on `printer` with `font`. False when the format
// has no layout.
bool DOPRINT(int code, db::WorkArea& contacts, kit::TPrinter& printer, const kit::TFont* font);

// LABELPRINT(nCodFmt, oDlg, oBrw): closes the labels dialog (when given), then: no layout row of
// the format: MSGSTOP "Formato no encontrado" / " Atención"; else the destination (TI_SELDESTINO
// with "Agenda", "Listados de Agenda", "Etiquetas de Agenda", " Etiquetas de Agenda", or the
// framework's own dialog); cancelled: nothing. The labels go to the printer, a PDF file or the
// preview; no printer, or pages that cannot be written, are told with MSGALERT. Afterwards the
// browse goes to its first contact and is refreshed. `contacts` is the browse's table (the
// current area when there is no browse). True when the labels were printed.
bool LABELPRINT(int code, ui::TWindow* labels_dialog, ui::TWBrowse* browse);

void RegisterLabelPrintFunctions(FunctionTable& table);

}  // namespace xb::framework
