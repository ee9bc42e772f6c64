/*
 * Decides at login whether to show the printer-driver notice, records the user's answer in the
 * notice INI, and serves product names by number. INITPRNMSG reads the host's signal and the
 * user's key, calls ShowNotice only when one of them asks for it, then writes the key back.
 * ShowNotice builds the dialog and reports the check box's state once Activate returns.
 */
#include "framework/services/printer_notice.h"

#include <memory>
#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/logged_user.h"
#include "framework/users/product_info.h"
#include "platform/kit/ini.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/say.h"
#include "ui/look/bitmap.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace {

constexpr int kNoticeDialog = 27002;
constexpr int kNoticeText = 90, kDoNotShow = 200, kClose = 400, kPicture = 600;

// Shows the notice; true when the user ticked "do not show again".
bool ShowNotice() {
  ui::TDialog::Options options;
  options.resource = gui::ResourceName(kNoticeDialog);
  options.font = DialogFont();
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();
  auto picture = ui::TBitmap::ReDefine(kPicture, Value::Text("BMP_LOGO_QZ_INIT_PRN"), "", dlg,
                                       false, false, true);
  const std::string text = Cp1252FromUtf8(
      "El driver de su impresora ha provocado un comportamiento inesperado en la aplicación. "
      "Asegúrese de que el driver que utiliza es compatible. En caso de no serlo, consulte con el "
      "servicio técnico o emule otro del mismo fabricante.");
  auto label = ui::TSay::ReDefine(
      kNoticeText, [text] { return Value::Text(text); }, dlg);
  // The check box writes straight into this flag, which is read only after Activate returns.
  bool ticked = false;
  auto check = BoundCheckBox(*dlg, kDoNotShow, &ticked);
  // The end code 1 is never looked at; only the check box matters to the caller.
  auto close = ActionButton(*dlg, kClose, [dlg] { dlg->End(1); });
  ui::TDialog::ActivateOptions activate;
  activate.centered = true;
  dialog->Activate(activate);
  return ticked;
}

}  // namespace

bool INITPRNMSG() {
  const std::string key = "SHOW" + std::string(CCODUSER().AsText());
  // FLAGFILE is read before QZFLAGC is called, and QZFLAGC's result is discarded.
  const bool flagged = CallRegisteredOrNil("FLAGFILE").AsLogical(false);
  CallIfRegistered("QZFLAGC");
  const auto ini = kit::TIni::New(kPrinterNoticeFile);
  // Trimmed, so " SI " counts; the comparison is case-sensitive, so "si" does not.
  const std::string value(TrimBlanks(ini->Get("INFO", key, Value::Text("NO")).AsText()));
  if (!flagged && value != "SI") return true;
  const bool ticked = ShowNotice();
  // The ticked box is written after the signal, so a signalled login where the user ticks the box
  // ends with "NO".
  if (flagged) ini->Set("INFO", key, Value::Text("SI"));
  if (ticked) ini->Set("INFO", key, Value::Text("NO"));
  return true;
}

Value GETAPRODUCTOS(const Value& n) {
  if (n.IsNil()) {
    std::vector<Value> rows;
    for (int i = 1; i <= kProductRows; ++i) rows.push_back(Value::Text(ProductName(i)));
    return Value::NewArray(std::move(rows));
  }
  // The cast truncates fractions, so 2.7 gives product 2; 0, 26 or a text give "".
  if (!n.IsNumber() || n.num() < 1 || n.num() > kProductRows) return Value::Text("");
  return Value::Text(ProductName(static_cast<int>(n.num())));
}

void RegisterPrinterNoticeFunctions(FunctionTable& table) {
  table.Register("INITPRNMSG", [](Args) { return Value::Logical(INITPRNMSG()); });
  table.Register("GETAPRODUCTOS", [](Args a) { return GETAPRODUCTOS(a[0]); });
}

}  // namespace xb::framework
