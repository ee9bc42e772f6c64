// Contacts imported from the accounting product's subaccounts (SubCta of the current company) or
// from the payroll product's workers (Trabaja, with the towns Munici and the provinces Provinc of
// the start folder), and the incremental code search that picks the range's bounds and the
// subaccount of a contact card. The source tables are only read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/window.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}
namespace xb::ui {
class TDialog;
class TGet;
}  // namespace xb::ui

namespace xb::framework {

struct AddressBook;

// CHELPMSG(lLong, lWorkers): "Pulsar tecla (+) o hacer clic sobre la lupa para buscar códigos"
// or "Búsqueda", followed by " por subcuenta" or " por trabajador" (Windows-1252).
std::string CHELPMSG(bool long_text, bool workers);

// IMPORTSUBCTA / IMPORTTRABAJA: the range dialog 20043 and the import of the subaccounts or
// workers in it into contacts. A contact whose append is refused (the table locked elsewhere) is
// skipped and counted; the count is told at the end. The browse is refreshed and focused.
void IMPORTSUBCTA(AddressBook& book);
void IMPORTTRABAJA(AddressBook& book);

// UDBLFSUBCTA(oDlg, cAlias, -, lWorkers): the incremental search 20019 over the source table
// `alias` (order 1 code, 2 name); the chosen code (COD, or CCODTRA for workers), nullopt when
// closed without choosing. The table's order and record come back afterwards.
std::optional<std::string> UDBLFSUBCTA(ui::TDialog* owner, std::string_view alias,
                                       bool workers = false);

// LSCPUSH(nKey, nFlags, oGet, oDlg, cAlias, lMoveOn, lWorkers): the key handler of a code field:
// "+" (43) opens the search, puts a chosen code into the field (and moves the focus on with
// `move_on`) and answers false (key consumed); any other key answers true.
bool LSCPUSH(int key, ui::TGet& field, ui::TDialog* dialog, std::string_view alias, bool move_on,
             bool workers = false);

// LEXISTES(cCode): whether the subaccount exists in the open address book's SubCta; otherwise
// MSGSTOP "La subcuenta no existe" / " Valor no aceptado" and false. SubCta keeps its record and
// order.
bool LEXISTES(const Value& code);

// Registers LEXISTES, CHELPMSG, IMPORTSUBCTA and IMPORTTRABAJA.
void RegisterContactImportFunctions(FunctionTable& table);

}  // namespace xb::framework
