/*
 * Shows the address book's labels dialog over the contacts of the browse's area, or of the current
 * area when no browse or alias is given. The dialog displays the code and name held in the current
 * record of the label-format headers, plus the default printer. Its buttons run printer set-up,
 * FORMATOS, LABELFILTER and LABELPRINT while the dialog stays open. When the modal dialog closes,
 * the contacts' order and record return, and the address-book window and browse are shown and
 * refreshed again. One registration call publishes ETAGENDA together with the labels' other
 * functions.
 */
#include "framework/agenda/address_labels.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/agenda/agenda_tables.h"
#include "framework/agenda/label_dialog_parts.h"
#include "framework/agenda/label_format_dialogs.h"
#include "framework/agenda/label_formats.h"
#include "framework/agenda/label_print.h"
#include "framework/agenda/label_selection.h"
#include "framework/data/dialogs/by_name.h"
#include "framework/users/users_files.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "platform/kit/common_dialog_calls.h"
#include "platform/kit/printer.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/say.h"
#include "ui/look/appearance.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace address_labels {

using namespace xb::literals;
using label_dialogs::Cell;

constexpr int kLabelsDialog = 20049, kLabelsHelp = 999000101;
constexpr int kCode = 62, kName = 63, kPrinterName = 60, kPrinterPort = 61;
constexpr int kSetUp = 530, kFormats = 717, kSelection = 718, kPrint = 505, kExit = 510;

// The default printer's name and port, "No instalada" for both without one.
std::pair<std::string, std::string> PrinterShown() {
  // An absent default printer yields the same placeholder for both name and port, so the two says
  // never show a half-filled printer.
  const std::optional<kit::PrinterInfo> printer = kit::DefaultPrinter();
  if (!printer) return {"No instalada", "No instalada"};
  return {printer->name, printer->port};
}

// A non-object argument, or an object of another class, gives nullptr; ETAGENDA accepts nullptr
// for both its browse and its window.
ui::TWindow* WindowOf(const Value& v) {
  return v.IsObject() ? dynamic_cast<ui::TWindow*>(v.object().get()) : nullptr;
}
ui::TWBrowse* BrowseOf(const Value& v) {
  return v.IsObject() ? dynamic_cast<ui::TWBrowse*>(v.object().get()) : nullptr;
}

}  // namespace address_labels

bool ETAGENDA(ui::TWBrowse* browse, ui::TWindow* window) {
  using namespace address_labels;
  // A browse with an alias that names no open area also yields nullptr here, and the function then
  // returns at once.
  db::WorkArea* contacts = browse != nullptr && !browse->cAlias.empty() ? AreaNamed(browse->cAlias)
                                                                        : db::Areas().Current();
  LabelFormatTables tables;
  // Without a contacts area or the format tables, no dialog is shown and the result is still true,
  // the same as after a normal close.
  if (contacts == nullptr || !tables.ok()) return true;
  // Order and position are saved because the selection and printing buttons may move Agenda; both
  // are put back after the dialog closes.
  const int order = contacts->CurrentOrder();
  const db::WorkArea::Position place = contacts->Save();

  db::WorkArea& headers = tables.headers();
  Cell code(FieldNamed(headers, "nCodFmt"));
  Cell name(FieldNamed(headers, "cNombFmt"));
  std::pair<std::string, std::string> printer = PrinterShown();

  ui::TDialog::Options o = label_dialogs::TemplateOptions(kLabelsDialog, " Etiquetas de agenda",
                                                          MainWindow().get(), kLabelsHelp);
  o.icon = gui::LoadIcon(gui::ResourceName("LIBRERIA_AGENDA"));
  auto dialog = ui::TDialog::New(o);
  ui::TDialog* dlg = dialog.get();
  // Holds each control's shared pointer until the function returns, so every control lives as long
  // as the modal dialog runs.
  std::vector<std::shared_ptr<ui::TControl>> kept;
  auto code_get = label_dialogs::TemplateGet(*dlg, kCode, code, "99");
  auto name_get = label_dialogs::TemplateGet(*dlg, kName, name);
  kept.push_back(code_get);
  kept.push_back(name_get);
  // When NCLRSAY is not a number, no colour is passed and the says keep their default.
  const Value say_colour = ui::NCLRSAY();
  const std::optional<gui::ColorRef> colour =
      say_colour.IsNumber() ? std::optional<gui::ColorRef>(static_cast<gui::ColorRef>(say_colour.num()))
                            : std::nullopt;
  // The say's block reads `printer` by reference on each refresh, so reassigning it and calling
  // Refresh shows the new printer.
  auto printer_name = ui::TSay::ReDefine(
      kPrinterName, [&printer] { return Value::Text(printer.first); }, dlg, {}, colour);
  auto printer_port = ui::TSay::ReDefine(
      kPrinterPort, [&printer] { return Value::Text(printer.second); }, dlg, {}, colour);
  kept.push_back(printer_name);
  kept.push_back(printer_port);

  // The set-up may change the default printer, so the printer is read again and both says are
  // redrawn.
  kept.push_back(label_dialogs::MessageButton(*dlg, kSetUp, [&] {
    kit::PRINTERSETUP();
    printer = PrinterShown();
    printer_name->Refresh();
    printer_port->Refresh();
  }, "Configuración de Impresoras"_w));
  kept.push_back(label_dialogs::MessageButton(*dlg, kFormats, [&] {
    // An empty result means nothing was chosen, and the shown code and name stay as they were.
    if (const std::optional<ChosenFormat> chosen = FORMATOS(tables, dlg)) {
      *code.value = Value::Int(chosen->code);
      *name.value = Value::Text(chosen->name);
      code_get->Refresh();
      name_get->Refresh();
    }
  }, "Definir los Formatos de Impresión"_w));
  kept.push_back(label_dialogs::MessageButton(*dlg, kSelection, [&] { LABELFILTER(*contacts, dlg); },
                                              "Definir los Filtros de Selección de Etiquetas"_w));
  kept.push_back(label_dialogs::MessageButton(*dlg, kPrint, [&] {
    // A code that is not a number is passed as format 0; a stored 2.0 is rounded to format 2.
    const Value shown = *code.value;
    LABELPRINT(shown.IsNumber() ? static_cast<int>(std::lround(shown.num())) : 0, dlg, browse);
  }, "Imprimir las etiquetas de los registros seleccionados"));
  // End(2) closes the dialog; this button is also marked as the one that cancels it.
  kept.push_back(label_dialogs::MessageButton(*dlg, kExit, [dlg] { dlg->End(2); },
                                              "Salir del Módulo de Etiquetas"_w, /*cancels=*/true));
  kept.push_back(label_dialogs::HelpButton(*dlg));

  ui::TDialog::ActivateOptions a;
  a.centered = true;
  // The code and name edits are disabled, so the shown format can change only through the formats
  // button; returning true lets the dialog go on.
  a.init = [](ui::TDialog& d) {
    gui::EnableWindow(d.GetItem(kCode), false);
    gui::EnableWindow(d.GetItem(kName), false);
    return true;
  };
  dialog->Activate(a);

  // The address-book window is brought back only when one was passed and it still has a handle.
  if (window != nullptr && window->hWnd != 0) {
    gui::ShowWindow(window->hWnd, gui::SW_SHOW);
    gui::EnableWindow(window->hWnd, true);
    gui::SetFocus(window->hWnd);
  }
  // The order is set before the restore, so the saved record is found again under its original
  // order.
  contacts->SetOrder(order);
  contacts->Restore(place);
  if (browse != nullptr) browse->Refresh();
  return true;
}

void RegisterAddressLabelFunctions(FunctionTable& table) {
  using namespace address_labels;
  // a[0] is expected to be the browse and a[1] the window; any other value becomes nullptr.
  table.Register("ETAGENDA", [](Args a) -> Value {
    return Value::Logical(ETAGENDA(BrowseOf(a[0]), WindowOf(a[1])));
  });
  RegisterLabelPrintFunctions(table);
  RegisterLabelSelectionFunctions(table);
  RegisterLabelFormatDialogFunctions(table);
}

}  // namespace xb::framework
