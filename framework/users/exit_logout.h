// What the hosting product calls when a user leaves: the exit question with the offer of a
// backup, the start of the product family's backup tool, the release of the user's logged-in
// mark, and the decrement of a company's in-use counter.
//
// The backup tool is a program of its own, "ledgora-copias" in the program's folder; it is
// started by that absolute path with no arguments, never through a shell or a search of PATH,
// and is not waited for.
#pragma once

#include <string>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

inline constexpr const char* kBackupToolName = "ledgora-copias";

// LOGOUT(): when a logout is due (LHACERLOGOUT()) and the guard QZ_LPRIMERO() lets it run: in
// Usuarios (shared, 3 seconds, "_Usuarios") the row of CCODUSER() gets lActivo false under its
// record lock; the logout is then no longer due. True when the row was released. The selected
// area is kept.
bool LOGOUT();

// EMPRESET([cCompany = CEMPCODIGO()]): restores a missing Empresa.dbf from Empresa.seg (its index
// rebuilt from its own tags over the restored rows, or left out when there is none), then
// (under the guard) decrements USO of the company's row under its record lock, never below 0.
// True when the row was found and locked.
bool EMPRESET(const Value& company = {});

// LMOSTRARCOPIAS(): whether the backup is to be offered: false only when the row of
// CCODUSUARIO() has NOCOPIAS true (true when Usuarios cannot be opened).
bool LMOSTRARCOPIAS();
// The stored NOCOPIAS of CCODUSUARIO() (false when Usuarios cannot be opened).
bool StoredNoCopies();
// CHEQUEAFILES(lNoCopies): stores the flag as NOCOPIAS of CCODUSUARIO() under its record lock.
void CHEQUEAFILES(bool no_copies);

// Whether the user chose the backup in the copies dialog; CIERRE reads it.
bool BackupChosen();
void SetBackupChosen(bool chosen);

// CIERRE(): ends the host's printer object (IMPRESORA()) when there is one, and starts the backup
// tool when it was chosen. A tool that cannot be started is told with MSGALERT.
void CIERRE();

// TERMINAR(): ends the host's main window (OWND()).
void TERMINAR();

// Registers the functions above by name.
void RegisterExitLogoutFunctions(FunctionTable& table);

}  // namespace xb::framework
