/*
 * Turns a label format into printed labels for the marked contacts. LabelLine fills one format
 * line with a contact's fields. PrintLabels walks the marked records and places each label line
 * through a LabelSheet, here a PrinterSheet that converts millimetres to the printer's
 * centimetres. LABELPRINT reads the format, closes the dialog, asks for a destination, builds the
 * printer and font, prints, and then puts the contacts back at their first record.
 * ReadLabelFontRow and LabelFont turn a format's font number into a device font through the report
 * Fonts table.
 */
#include "framework/agenda/label_print.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/agenda/agenda_tables.h"
#include "framework/data/dialogs/listing_destination.h"
#include "framework/data/message_hook.h"
#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "framework/users/users_files.h"
#include "platform/kit/font.h"
#include "platform/kit/printer.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/browse/wbrowse.h"
#include "ui/window/window.h"

namespace xb::framework {
namespace label_print {

using namespace xb::literals;

// The field tokens, in the order they are put in, and the field each prints.
struct Token {
  std::string_view text;
  const char* field;
};
// The token texts share no overlap, so a token found at one position can never start inside
// another.
constexpr Token kTokens[] = {
    {"<CLAVE>", "cClave"},         {"<NOMBRE>", "cApellidos"},  {"<TELEFONO1>", "cTelefono1"},
    {"<TELEFONO2>", "cTelefono2"}, {"<FAX>", "cFax"},           {"<DOMICILIO>", "cDomicilio"},
    {"<NIF>", "cNif"},             {"<POSTAL>", "cCodPostal"},  {"<POBLACION>", "cPoblacion"},
    {"<SUBCTA>", "cSubCta"},       {"<PROVINCIA>", "cProvincia"}, {"<OBSERVA>", "cObserva"},
};

// A missing or non-logical lSelect counts as unmarked.
bool Marked(db::WorkArea& contacts) { return FieldNamed(contacts, "lSelect").AsLogical(false); }

// The next marked contact from the current one on (itself when marked); false at the end.
bool ToMarked(db::WorkArea& contacts) {
  while (!contacts.Eof() && !Marked(contacts)) contacts.Skip();
  return !contacts.Eof();
}

// The labels printed on a printer, at centimetres on the device, in the label font.
class PrinterSheet final : public LabelSheet {
 public:
  PrinterSheet(kit::TPrinter& printer, const kit::TFont* font) : printer_(printer), font_(font) {}
  void EndPage() override { printer_.EndPage(); }
  void Say(double y_mm, double x_mm, std::string_view text) override {
    // Millimetres are divided by 10 for CmSay, so 25 mm becomes 2.5 cm.
    printer_.CmSay(y_mm / 10, x_mm / 10, text, font_);
  }

 private:
  kit::TPrinter& printer_;
  const kit::TFont* font_;
};

// The address book's table as the labels walk it: the browse's, else the current area.
db::WorkArea* ContactsOf(ui::TWBrowse* browse) {
  // An alias that names no open area gives whatever AreaNamed returns; the current area is used
  // only when there is no browse or no alias.
  if (browse != nullptr && !browse->cAlias.empty()) return AreaNamed(browse->cAlias);
  return db::Areas().Current();
}

}  // namespace label_print

std::string LabelLine(std::string_view line, db::WorkArea& contacts, int width) {
  using namespace label_print;
  struct Found {
    std::size_t at;
    const Token* token;
  };
  // Each token is searched once, so only its first occurrence is replaced. The hits are sorted by
  // position so the output can be built left to right from the original line. Example: "<NOMBRE> -
  // <NIF>" becomes the cApellidos text, then " - ", then the cNif text.
  std::vector<Found> found;
  for (const Token& t : kTokens) {
    const std::size_t at = line.find(t.text);
    if (at != std::string_view::npos) found.push_back({at, &t});
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.at < b.at; });
  std::string out;
  std::size_t from = 0;
  for (const Found& f : found) {
    if (f.at < from) continue;  // inside an earlier token: cannot happen with these texts
    out.append(line.substr(from, f.at - from));
    out.append(FieldNamed(contacts, f.token->field).AsText());
    from = f.at + f.token->text.size();
  }
  out.append(line.substr(from));
  // A negative width leaves the text uncut.
  if (width >= 0 && out.size() > static_cast<std::size_t>(width)) out.resize(static_cast<std::size_t>(width));
  return out;
}

void PrintLabels(db::WorkArea& contacts, const std::vector<std::string>& stored_lines,
                 const LabelLayout& layout, LabelSheet& sheet) {
  using namespace label_print;
  std::vector<std::string> lines;
  for (const std::string& line : stored_lines) lines.emplace_back(TrimTrailingBlanks(line));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // The label width in millimetres is truncated and also used as the character limit, so an nAncho
  // of 62.5 keeps 62 characters.
  const int width = static_cast<int>(layout.nAncho);

  double y = layout.nFilaIni;
  int row = 0;
  bool page_used = false;
  contacts.GoTop();
  while (ToMarked(contacts)) {
    // A new page starts when the page's row count is used up or the next line would reach the
    // usable height. page_used stops a page with no label on it from being ended.
    if (row >= layout.nRowsPage || y + layout.nInter >= layout.nAltura) {
      if (page_used) sheet.EndPage();
      page_used = false;
      y = layout.nFilaIni;
      row = 0;
    }
    const uint32_t first = contacts.RecNo();
    uint32_t last = first;
    // For each line, the walk goes back to the row's first contact and prints up to nLabelRow
    // marked contacts side by side, nAncho plus nColMas apart. An empty line prints nothing but
    // still moves down by nInter.
    for (const std::string& line : lines) {
      double x = layout.nColIni;
      if (!line.empty()) {
        contacts.GoTo(first);
        for (int n = 0; n < layout.nLabelRow && ToMarked(contacts); ++n) {
          sheet.Say(y, x, LabelLine(line, contacts, width));
          page_used = true;
          last = contacts.RecNo();
          x += layout.nAncho + layout.nColMas;
          contacts.Skip();
        }
      }
      y += layout.nInter;
    }
    ++row;
    // Rows are placed from the top rather than by adding up line heights. With nFilaIni 10, nAlto
    // 36 and nFilaMas 2, row 1 is at 48 and row 2 at 86.
    y = layout.nFilaIni + row * (layout.nAlto + layout.nFilaMas);
    // The next row starts after the last contact printed in this row.
    contacts.GoTo(last);
    contacts.Skip();
  }
}

bool ReadLabelFontRow(int font, LabelFontRow* row) {
  const std::string fonts_file = std::string(CPATHINFORME().AsText()) + "Fonts.dbf";
  if (!WindowsFileExists(fonts_file)) return false;
  const int selected = db::Areas().current();
  db::WorkArea* fonts = AreaOfTable(fonts_file);
  bool opened = false;
  if (fonts == nullptr && LNETUSE(fonts_file, /*exclusive=*/false, 1, "LABELFONTS")) {
    fonts = db::Areas().Current();
    opened = true;
  }
  bool found = false;
  if (fonts != nullptr) {
    // KeepPlace sits in this block so the Fonts area is restored before the block ends and a
    // possible close follows.
    KeepPlace kept(*fonts);
    fonts->SetOrder(1);
    found = fonts->Seek(Value::Int(font), /*soft=*/false);
    if (found) {
      row->face = std::string(TrimBlanks(FieldNamed(*fonts, "CFACENAME").AsText()));
      row->height = FieldNamed(*fonts, "NHEIGHT").AsNumber(0);
      row->bold = FieldNamed(*fonts, "LBOLD").AsLogical(false);
      row->italic = FieldNamed(*fonts, "LITALIC").AsLogical(false);
    }
  }
  // Only an area opened here is closed; the selected area is then restored, because the open
  // changed it.
  if (opened) db::Areas().Close(fonts->number());
  db::Areas().Select(selected);
  return found;
}

std::shared_ptr<kit::TFont> LabelFont(int font, kit::TPrinter& printer) {
  // Device pixels per point: at 600 pixels per inch this is about 8.33, so the default 10-point
  // Arial gets a height of -83.
  const double per_point = printer.nLogPixelY() / 72.0;
  LabelFontRow row;
  if (ReadLabelFontRow(font, &row)) {
    // The Fonts height goes through the registered TI_NSIZE function; its result is taken as an
    // absolute value, rounded and negated.
    const Value size = CallRegisteredOrNil("TI_NSIZE", {Value::Num(row.height * per_point)});
    return kit::TFont::New(row.face, 0, -static_cast<int>(std::lround(std::fabs(size.AsNumber(0)))),
                           row.bold, row.italic);
  }
  return kit::TFont::New("Arial", 0, -static_cast<int>(std::lround(10 * per_point)));
}

bool DOPRINT(int code, db::WorkArea& contacts, kit::TPrinter& printer, const kit::TFont* font) {
  LabelFormatTables tables;
  // The tables stay open only for this call and close when `tables` goes out of scope.
  if (!tables.ok()) return false;
  const LabelFormat format = ReadLabelFormat(tables, code);
  if (!format.layout) return false;
  label_print::PrinterSheet sheet(printer, font);
  PrintLabels(contacts, format.aLines, *format.layout, sheet);
  return true;
}

bool LABELPRINT(int code, ui::TWindow* labels_dialog, ui::TWBrowse* browse) {
  using namespace label_print;
  db::WorkArea* contacts = ContactsOf(browse);
  LabelFormat format;
  {
    // The tables are opened in a block, so any areas opened for the read close before the
    // destination dialog and the printing.
    LabelFormatTables tables;
    if (tables.ok()) format = ReadLabelFormat(tables, code);
  }
  if (labels_dialog != nullptr) labels_dialog->End();
  const std::string title(" Atención"_w);
  if (!format.layout) {
    MSGSTOP("Formato no encontrado", title);
    return false;
  }
  // The format is checked before the contacts, so the "not found" message still appears when no
  // contacts area exists.
  if (contacts == nullptr) return false;
  const ListingDestination to = ChooseListingDestination(
      {Value::Text("Agenda"), Value::Text("Listados de Agenda"), Value::Text("Etiquetas de Agenda"),
       Value::Text(" Etiquetas de Agenda")},
      std::string(CPATHSTART().AsText()) + "Etiquetas.pdf");
  if (!to.ok) return false;
  const std::shared_ptr<kit::TPrinter> printer =
      kit::TPrinter::New("Etiquetas", /*user=*/false, to.preview, to.file);
  // A zero device context means no printer could be set up, and nothing is printed.
  if (printer->hDC() == 0) {
    MSGALERT("No hay impresora instalada.", title);
    return false;
  }
  bool printed = false;
  {
    // The font and sheet live in this block so they are still alive when End is called.
    const std::shared_ptr<kit::TFont> font = LabelFont(format.nFont, *printer);
    PrinterSheet sheet(*printer, font.get());
    PrintLabels(*contacts, format.aLines, *format.layout, sheet);
    printed = printer->End();
  }
  if (!printed) {
    MSGALERT(to.file.empty() ? std::string("No se han podido imprimir las etiquetas.")
                             : "No se puede escribir " + to.file,
             title);
  }
  // PrintLabels leaves the contacts area at its end, so it is moved to the top and the browse
  // refreshed.
  contacts->GoTop();
  if (browse != nullptr) browse->Refresh();
  return printed;
}

void RegisterLabelPrintFunctions(FunctionTable& table) {
  // Arguments are the format code, the dialog and the browse; a non-object or an object of another
  // type is passed as null.
  table.Register("LABELPRINT", [](Args a) -> Value {
    auto* dialog = a[1].IsObject() ? dynamic_cast<ui::TWindow*>(a[1].object().get()) : nullptr;
    auto* browse = a[2].IsObject() ? dynamic_cast<ui::TWBrowse*>(a[2].object().get()) : nullptr;
    return Value::Logical(LABELPRINT(static_cast<int>(a[0].AsNumber(0)), dialog, browse));
  });
}

}  // namespace xb::framework
