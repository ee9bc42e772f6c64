// The main menu of a hosting program, read from a menu table and the current user's access
// string, and the three option tables that the rest of the framework asks about its options.
//
// Menu table: a DBF table in CPATHSTART(), read in record order; the record number is the
// option's position. Fields ITEM (prompt, empty: none), DISK (picture: a file when one of that
// name exists, else a bitmap resource), MSG (status text), ACELERA1 / ACELERA2 (the
// accelerator's key state, 4 Shift, 8 Ctrl, 16 Alt, and its virtual key; 0: none), NHELP (help
// topic, optional field), TIPOMENU (kind of record, below), CONTROL (subject to the user's
// access), ACTION (an expression, compiled when the menu is built), MARK (starts checked), NAME
// (the option's name for LCHKMENU and CACCESOMENU).
//
//   TIPOMENU 0 pop-up heading (the following records fill it), 1 option, 9 access entry (name
//   and access, no item), 2 separator, 3 end of pop-up, 4 the window pop-up "&Ventana" (for an
//   MDI frame) and, without the help menu, the end of the bar, 5 the help pop-up "A&yuda" and the
//   end of the bar (only with the help menu), 6 the online-service pop-up "&Quorvia", other codes
//   nothing. Records after the end of the bar are not read.
//
// Option tables, 255 entries each, by position (records 1..n, then the built-in entries in the
// order they are added): the item table (AGETMENU: the items of options and built-in entries),
// the name table (AMNUNAMES: trimmed NAME of options and access entries, the names of the window
// and online-service entries) and the access table (AMNUREADO: "0", "1" or "2"). A menu table
// whose records and built-in entries need more than 255 positions is refused with a message.
//
// The access string is field "Accesos" + QZ_NACCESO() of the current user's row of Usuarios
// (CPATHSTART()), trimmed, then filled with "0" or cut to 255 characters; 255 "0" without a row.
//
// An action that does not compile leaves its option disabled and without action; the build goes
// on, and one message at its end names every such record ("Atención").
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/xbase/value.h"
#include "ui/kit/menu.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

inline constexpr int kMenuPositions = 255;

// The menu's arguments: MDI frame, help menu wanted, extra items (accepted, no effect), the menu
// table's name (empty: the edition's default), the access set (1 to 4).
struct MenuOptions {
  bool mdi = false;
  bool help = false;
  std::string table;
  int access_set = 1;
};

// OMENUINIT: stores the access set, empties the option tables and builds the menu (OMAKEMENU),
// which OGETMENU() then answers. Never null: an empty bar when the tables could not be read.
std::shared_ptr<ui::TMenu> OMENUINIT(const MenuOptions& options = {});
// RELOADMENU: the same build, then the host's main window (OWND()) ends its menu and takes the
// new one (an MDI frame also as its window menu), pending messages run and the window is
// refreshed. Without a main window only the build happens.
std::shared_ptr<ui::TMenu> RELOADMENU(const MenuOptions& options = {});
// OMAKEMENU: the builder. Users table or menu table not available: an empty bar after the
// opener's message. Fills the option tables as it goes; callers empty them first (OMENUINIT).
std::shared_ptr<ui::TMenu> OMAKEMENU(const MenuOptions& options);

// The menu table the build reads when `given` is its name (empty: by edition: "MenuWinT" when
// LTOVARO(), else "MenuWinN" unless LKUDREL(), else "MenuWinK"); "MenuWin" when no such ".Dbf"
// exists in CPATHSTART(). A Windows path without extension.
std::string MenuTableFile(std::string_view given);

// QZ_NACCESO([n]): the access set (1 until set).
int QZ_NACCESO(const Value& set = {});

std::shared_ptr<ui::TMenu> OGETMENU();
// The option tables as the arrays the system hands out (the same array on every call, 255
// elements; nil / "" where no option lies).
Value AGETMENU();
Value AMNUNAMES();
Value AMNUREADO();
// The menu item of the option at `position` of the item table (its check mark shows the option's
// window open); nullptr for a position outside it or an access entry without an item.
ui::TMenuItem* MenuItemAt(int position);

// The position of the option called `name`: the entry equal to it, else the first that begins
// with it (the runtime's non-exact comparison); 0 when none.
int MenuOptionPosition(std::string_view name);

// LCHKMENU(cName, @nPos, [oWnd]): may the option be opened now? nPos gets its position (0 when
// not found).
//  - not found: MSGALERT "No se ha localizado la opción <cName> en las opciones válidas de
//    menú." / " Atención", false;
//  - its item checked (already open): `window` is ended when given; false, no message;
//  - its item enabled: true; an access entry (no item): true when it is enabled (CONTROL false or
//    access "1" / "2");
//  - otherwise MSGINFO "Opción no accesible para el usuario <CUSUARIO()>." ... / "Atención", false.
bool LCHKMENU(std::string_view name, int* position = nullptr, const Value& window = {});
// CACCESOMENU(cName): the option's access character, "0" when there is none.
std::string CACCESOMENU(std::string_view name);
// LFREEMENU(): true when no item of the item table is checked; otherwise MSGSTOP "Esta opción es
// de trabajo único en el programa." ... / "Opción exclusiva, acceso denegado" and false.
bool LFREEMENU();
// WLCLOSEALLLISTINGWINDOWS(oMenu): when LCHKMENU("Cerrar todas") allows it, ends the window of
// every listing of the host's WL_AWLIST() whose window class is "TWINOWN", lets pending messages
// run and closes every MDI child of the menu's window.
void WLCLOSEALLLISTINGWINDOWS(ui::TMenu* menu);

// Registers the functions above (and OMENUINIT, RELOADMENU, OMAKEMENU by position: lMdi, lHelp,
// aExtra, cMenuTable, nAccessSet).
void RegisterMainMenuFunctions(FunctionTable& table);

}  // namespace xb::framework
