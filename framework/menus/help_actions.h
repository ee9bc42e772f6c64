// The help menu's own actions (additional documentation, support centre), the browser launcher
// and the two shell helpers. Nothing here runs a shell command line: documents and addresses go
// to the desktop's opener (platform/os/shell_open.h) or through the management panel (called by
// name: QZCCREGTYPE, QZCCWEBBROWSE), programs are started by absolute path with an argument list.
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// DOCADICNAME([cName]): the documentation file's name, "Documen.rtf" until set.
std::string DOCADICNAME(const Value& name = {});
// DOCADICIONAL(): the executable's folder + "\" + DOCADICNAME() opened through the panel
// (QZCCREGTYPE) when it exists; otherwise MSGSTOP "No se ha localizado el fichero de
// documentación adicional ( DOCUMEN.RTF )" / "Atención", whatever the file's name.
void DOCADICIONAL();
// CENTRODESOLUCIONES(): the panel opens the maker's support-centre page (MakerWebAddress() +
// "/sat/default.asp?op=" + __PRODUCT()); the panel's window ("QZ Panel de Gestión") comes to the
// top when it is found.
void CENTRODESOLUCIONES();
// CSIDEKICK(): the path of the outside program recorded in the registry; there is no registry
// here, so always "".
std::string CSIDEKICK();
// DONAVIGATE([nPage = 1], [lTest = .F.]): with lTest, whether a program is associated with web
// pages (an empty ".\~TEST.HTM" asked with FINDEXECUTABLE, then erased), said in a message box.
// Otherwise opens the maker's home page (page 1) or company page (any other) with the desktop's
// opener, else with that program started with the address as its argument; when both fail,
// MSGINFO names the address to type by hand.
void DONAVIGATE(int page = 1, bool test = false);
// SHELLEXE16(xIgnored, cOperation, cFile, cParameters, cDirectory, nShow): the operation "open"
// (or none) and "explore" on a file, a folder or an address: an address or a file without
// parameters goes to the desktop's opener, a file with parameters is started as a program with
// the parameters as its arguments (split at blanks; "..." keeps blanks). Above 32 on success;
// 2 (file not found), 31 (an operation other than those) or 8 (the program could not start).
int SHELLEXE16(std::string_view operation, std::string_view file, std::string_view parameters = {},
               std::string_view directory = {});
// FINDEXECUTABLE(cFile, cDirectory, @cResult): the program the desktop's default applications
// give for the file (platform/os/default_apps.h) into `result`; above 32 when found, 2 when the
// file does not exist, 31 when no program is associated.
int FINDEXECUTABLE(std::string_view file, std::string_view directory, std::string* result);

// Registers the functions above by name.
void RegisterHelpActionFunctions(FunctionTable& table);

}  // namespace xb::framework
