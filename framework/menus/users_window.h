// The users window: the supervisor's and the administrators' tool over the users table. An MDI
// child of the host's main window (its layout kept per user), with a button bar, a browse of the
// users (state and session lamps, code, name, group) and tabs for its three orders under it.
//
//   +-----------------------------------------------------------------+
//   | [Añadir][Modificar][Eliminar][Zoom][Liberar][Localizar] ...     |
//   | Estado | Situación | Cód. | Nombre               | Grupo        |
//   |  (o)   |   (o)     | 00   | Supervisor           | Administr... |
//   |  (o)   |   (o)     | 01   | Ana                  | Contables    |
//   | [Código][Nombre][Grupo]                                          |
//   +-----------------------------------------------------------------+
//
// The window lives in this folder because it is made by this folder's layout wrappers and menu
// access checks (CONFMDICHILDNEW, CONFBRWNEW, CONFBROWSE, LCHKMENU, CACCESOMENU) and opens the
// report access maps (USRINFORMES, USRLISTADOS). The access map of menus and the groups dialog
// are called by name (MAPUSER, GRPUSER), as a host may give its own.
//
// The editing buttons work only for a user whose access to the menu option "Usuarios" is "2"
// (full); "Zoom", "Localizar", "Fuente" and "Salir" always.
#pragma once

#include <memory>
#include <string>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}
namespace xb::ui {
class TBar;
class TMdiChild;
class TTabs;
class TWBrowse;
}  // namespace xb::ui

namespace xb::framework {

// USUARIOS([cMenuTable]): checks the shadow copy of Usuarios (COMPRUEBAFICHEROUSUARIOS), asks
// whether the option "Usuarios" may open (LCHKMENU), opens the window's tables as one view
// (Usuarios, ColorW, GrpUser, INCACC exclusive; the menu table and the report fonts shared; the
// report's temporary table TUsr; Config when LCONFIG()), checks the option's menu item and makes
// the window. Nothing opens when the option is refused or a table cannot be opened (after the
// opener's message). Returns true.
bool USUARIOS(const Value& menu_table = {});

// BRWUSERS(nMenuItem, nView): the window over the view's tables (UsersWindowTables()).
void BRWUSERS(int menu_item, int view);

// LCLSWNDUSER(): what closing the window does: the browse's layout saved (CONFBROWSE), the view
// closed, the menu item unchecked, the shadow copy refreshed (COPIAFINUSUARIOS).
void LCLSWNDUSER();

// The open window's parts (all null when it is not open).
struct UsersWindowParts {
  std::shared_ptr<ui::TMdiChild> window;
  std::shared_ptr<ui::TBar> bar;
  std::shared_ptr<ui::TWBrowse> browse;
  std::shared_ptr<ui::TTabs> tabs;
  std::string letters;  // the buttons' letters, in bar order
  bool full_access = false;
};
const UsersWindowParts& OpenUsersWindow();

// Registers USUARIOS, BRWUSERS and LCLSWNDUSER by name.
void RegisterUsersWindowFunctions(FunctionTable& table);

}  // namespace xb::framework
