// The groups of users (table GrpUser of CPATHSTART()): the groups dialog of the users window,
// where groups are added, modified, deleted, mapped and, for the user dialog's group field,
// chosen; the form of one group; and the group fields offered to the hosting product.
//
// Group code: three characters, none blank, in upper case; "000" is the administrators' group.
// A group's users are the rows of Usuarios whose Grupo is its code.
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

enum class GroupMode { kAdd = 1, kModify = 2, kDelete = 3, kSelect = 4 };

// Whether `code` may be a new group's code; false, after MSGSTOP "Grupo ya existe" titled "Valor
// no aceptado", when the groups table open in `groups_alias` has it; false without a message when
// it is empty or not three characters without blanks.
bool GroupCodeAccepted(const Value& code, std::string_view groups_alias);

// GRPUSER(oBrowse, oParent, [lSelect], [nKey], [oGet]): the groups dialog (CONFDLGNEW, template
// 20035, " Grupos de usuarios", parent oParent) over the groups table the users window holds
// open (else opened for the dialog). Browse 300 "Código", "Descripción" (CONFBRWREDEFINE, widths
// 40 and 200; its layout saved on closing); picture buttons 201 add, 202 modify, 203 delete, 204
// the group's access map (MAPUSER), 205 the browse's font (SELFON), 206 closes; letters "AMEPFS"
// for the keys and the right-click menu. In select mode (lSelect) a key other than "+" (nKey not
// 43) only gives the focus back to oGet and answers true; otherwise the table starts at its top,
// 201 is "Seleccionar" (also Enter and a double click: the code goes into oGet and the dialog
// closes), 202-206 and the labels 80 and 81 are hidden and the right-click menu offers "S".
// Afterwards the focus goes to oGet in select mode, else to oParent. True unless in select mode.
bool GRPUSER(const Value& users_browse, const Value& parent, bool select = false,
             const Value& key = {}, const Value& get = {});

// LINSMODGRP(oBrowse, nMode, [oGet]) over the groups browse `groups_browse`:
//  - add: the form 20216 "Añadir grupo de usuarios": code 100 (GroupCodeAccepted), description
//    110, expiry 120 (ticked: 30 days and 7 of warning; unticked: 0 and 0), days 130 ("999",
//    >= 0 and above the warning) and warning 140 ("99", >= 0 and below the days; else 0), both
//    editable only while 120 is ticked (DIASAVISONOVALIDOS when refused). Defaults: not
//    expiring, 30, 7. Accepted: a row with "0" x 255 in the four access strings (locked append).
//  - modify: "Modificar grupo de usuarios", the code read-only, the expiry fields fixed for
//    "000". Accepted with a change: the row is written under its record lock; MSGACTUALIZARPERMISOS
//    then asks, and on yes the four access strings and the three expiry values go to every user
//    of the group, all users locked first (a refused lock writes none). The table goes to its top.
//  - delete: "000" refused (MSGSTOP "El grupo Administradores no puede eliminarse", "Atención"),
//    a group with users refused ("No es posible eliminar este grupo de usuarios." LF CR "Existen
//    usuarios asignados a este grupo", "Atención"); otherwise LDELRECORD under the record lock.
//  - select: the group's code goes into oGet, whose check runs, and oGet takes the focus.
// A refused record lock shows LNETRECLOCK's message and writes nothing. Except in select mode
// the browse is refreshed and the users table keeps its order and place. True when a row was
// written, deleted or selected.
bool LINSMODGRP(const Value& groups_browse, GroupMode mode, const Value& get = {});

// MNGGRP(oWnd, aGets, oFont, aData, nMode): the code and description fields of a group form on
// the window oWnd (labels "Código:" and "Descripción:", fields in oFont bound to aData[1] and
// aData[2]); the code is checked as GroupCodeAccepted against the groups table the users window
// holds open for nMode 1 and is read-only otherwise. aGets receives the two fields.
void MNGGRP(const Value& window, const Value& gets, const Value& font, const Value& data,
            GroupMode mode);

// Registers GRPUSER, LINSMODGRP and MNGGRP.
void RegisterUserGroupsFunctions(FunctionTable& table);

}  // namespace xb::framework
