// The report tree: the hosting product's listings, catalogued in a table of the start folder
// ("Listados", or "ListadoB" / "ListadoC"), shown as a tree of two levels of headings in a dialog
// that runs the chosen listing's action for a user allowed to; the editor of one user's listing
// rights; and the access test.
//
// A catalogue record: CODIGO (unique code), NIVEL1 and NIVEL2 (the headings), TITULO, VISIBLE (an
// expression; empty: always shown), FUNCION (the expression that makes the listing) and ACCESOS
// (the 2-character codes of the users allowed, one after the other). Order 1 is the tree's order,
// order 2 (tag "CODIGO") the code's.
//
// Where the report tree differs from the letter of the system:
//  - ACCESOS is read without its blanks, as saving writes it, so that a stray blank cannot shift
//    the codes after it and grant one user's listing to another.
//  - A save that would not fit a listing's ACCESOS is refused whole with a message naming the
//    listing; nothing is written.
//  - Saving locks every record it changes before it writes any (with the usual timed retry and
//    its message): a refused lock leaves every record as it was and the editor open.
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

struct ReportTreeOptions {
  bool modeless = false;
  std::string table = "Listados";
  std::string menu_name = "ArbolDeListados";
  std::string title = "Listados";
  bool end_objects = false;
  bool check_screen = false;
};

// ARBOLDELISTADOS([lModeless], [cTable], [cMenuName], [cTitle], [lEndObjects], [lCheckScreen]):
// when LCHKMENU allows cMenuName, the catalogue opened shared through a view and the tree dialog
// 20147 (help id 990909090 for "Listados", else 700022223), the menu item checked while it is
// open. Always true.
bool ARBOLDELISTADOS(const ReportTreeOptions& options = {});

// CACCESOLISTADO(cAlias, [cCode], [lGivenUser], [lSeek], [cUser]): may the user (cUser when
// lGivenUser, else CCODUSER()) run the listing? The supervisor "00", and every user in the basic
// edition (LKUDREL()), may. With lSeek the listing `code` (default: the current record's CODIGO)
// is sought in the code order first. The area keeps its record and order.
bool CACCESOLISTADO(std::string_view alias, const Value& code = {}, bool given_user = false,
                    bool seek = false, const Value& user = {});

// USRLISTADOS(oBrwUsers, cUsersAlias, [cTable], [cTitle]): the editor of the listing rights of
// the users table's current user (dialog 20047). The supervisor is refused with "El Supervisor
// no es configurable". The catalogue is opened exclusive. True when the editor opened.
bool USRLISTADOS(const Value& users_browse, std::string_view users_alias,
                 std::string_view table = "Listados", std::string_view title = {});

// LHAYLISTADOSENPANTALLA(): in the host's 2010 look (LLOOK10()), whether the main window has tool
// windows or a document window shows a listing ("TWINOWN") or a graph ("TGRAPH").
bool LHAYLISTADOSENPANTALLA();

// Helpers the report access map shares.
namespace access_text {
// The text without any blank.
std::string WithoutBlanks(std::string_view text);
// The 0-based start of the first slot of `width` characters whose first two, trimmed and
// upper-cased, equal `user`; slots start at 0, width, 2 x width, ... while a slot's start lies
// before the text's last character. npos when there is none.
std::size_t FindSlot(std::string_view text, std::string_view user, std::size_t width);
}  // namespace access_text

// Registers ARBOLDELISTADOS, CACCESOLISTADO, USRLISTADOS, LHAYLISTADOSENPANTALLA and M.
void RegisterReportTreeFunctions(FunctionTable& table);

}  // namespace xb::framework
