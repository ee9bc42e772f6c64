// The menu access map of a user or of a group: the menu table as a tree of its pop-ups and
// options, each option with the picture of its level in the row's access string, and buttons
// that set one option or all of them. The users window opens it for its current user, the groups
// dialog for its current group.
//
// Access string: the field "ACCESOS" + QZ_NACCESO() of the row, 255 characters; character n is
// the level of the menu table's record n ("2" full, "1" read only, anything else none).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/xbase/value.h"
#include "ui/kit/tree_item.h"

namespace xb {
class FunctionTable;
}
namespace xb::db {
class WorkArea;
}

namespace xb::framework {

// Which rows MAPUSER maps: the users table's (nKind 1) or the groups table's (nKind 2).
enum class MapKind { kUser = 1, kGroup = 2 };

// OGETMENUTREE(cMenuAlias, cAccess): the tree of the menu table `menu`, read in record order
// (the table keeps its order and place). Records of TIPOMENU 0, 1 and 9 give a node whose prompt
// is ITEM trimmed, without "&", through TRADUCE: 0 a heading with the pictures "BmpOpen" and
// "BmpClose" whose sub-tree the following records fill; 1 and 9 an option with the picture of
// character n of `access` (CHGBMP), its record number n in Cargo. 3 and 4 close the innermost
// open heading (one at the outermost level closes nothing); headings left open close at the end.
// Options past the access string's 255 characters show no access and carry no record number:
// they cannot be set.
std::shared_ptr<ui::TLinkList> OGETMENUTREE(db::WorkArea& menu, std::string_view access);

// CHGBMP(oItem, cLevel): gives an option node the picture of `level` ("BmpEnable" for "2",
// "BmpReadOnly" for "1", else "BmpDisable").
void CHGBMP(ui::TTreeItem& item, char level);

// SETACCESS(cLevel, [lAll]): on the map that is up, sets the selected option (its record number
// n, kept in the node) to `level`, or every option with `all`: under the record lock of the row
// (LNETRECLOCK's timed retry and message), character n of the access string, or the whole
// string, 255 x level, is written and the nodes' pictures change. False, writing nothing and
// holding no lock, when there is no map, the node is a heading or the lock is refused.
bool SETACCESS(char level, bool all = false);

// MAPUSER(oBrowse, nKind): the access map (template 20045, picture "BMP_ACCESOS", the row's name
// in label 101) of the current row of the browse's table, the menu table the users window holds
// open (else the edition's, opened for the map) shown whole and opened. Refused with MSGSTOP
// titled "Acceso denegado": the supervisor "00" ("El Supervisor no es configurable") and the
// administrators "000" ("El grupo Administradores no es configurable"). For a group whose access
// string the map changed it asks " Información" whether to copy it to the group's users; on yes
// the same field of every user of the group (in the users table the window holds open) becomes
// the group's, all users locked first: a refused lock writes none of them. True when the map was
// shown.
bool MAPUSER(const Value& browse, MapKind kind);

// Registers MAPUSER, OGETMENUTREE, SETACCESS and CHGBMP.
void RegisterAccessMapFunctions(FunctionTable& table);

}  // namespace xb::framework
