/*
 * Implements the leave-time functions the host calls by name: releasing the user's logged-in mark,
 * decrementing a company's in-use counter, reading and storing the backup-offer flag, starting the
 * backup tool, and ending the printer and main window. The per-context state holds only whether
 * the backup was chosen. The copies dialog sets it and CIERRE reads it, so that dialog must run
 * before CIERRE. LOGOUT and EMPRESET each check the QZ_LPRIMERO guard and hold it false through a
 * GuardTaken while they work, so a call nested inside them returns false at once. Each table write
 * in this file is made under a record lock.
 */
#include "framework/users/exit_logout.h"

#include <vector>

#include "framework/data/locks.h"
#include "framework/data/logged_user.h"
#include "framework/data/message_hook.h"
#include "framework/data/session.h"
#include "framework/data/system_functions.h"
#include "framework/data/table_open.h"
#include "framework/users/login_values.h"
#include "framework/users/users_files.h"
#include "framework/data/record_arrays.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/paths.h"
#include "platform/os/env.h"
#include "platform/os/shell_open.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/object.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

struct ExitState {
  bool backup_chosen = false;
};
// One ExitState is kept per execution context, so separate contexts do not share the backup
// choice.
constinit ContextSlot<ExitState> kExitState("exit and logout");
ExitState& Exit() { return CurrentContext().Get(kExitState); }

// Holds the guard for a scope: false at the start, true again at the end.
class GuardTaken {
 public:
  // Because the destructor sets the guard true again, it is restored on every way out of the
  // scope, including early returns.
  GuardTaken() { QZ_LPRIMERO(Value::Logical(false)); }
  ~GuardTaken() { QZ_LPRIMERO(Value::Logical(true)); }
  GuardTaken(const GuardTaken&) = delete;
  GuardTaken& operator=(const GuardTaken&) = delete;
};

// The company's row: sought in order 1, or looked for row by row in a table without index.
bool FindCompany(db::WorkArea& area, const Value& code) {
  // With an index, this seeks on the order already set; the caller sets order 1 first. Without
  // one, trimmed COD values are compared row by row.
  if (area.OrderCount() > 0) return area.Seek(code, /*soft=*/false);
  for (area.GoTop(); !area.Eof(); area.Skip()) {
    if (TrimBlanks(FieldNamed(area, "COD").AsText()) == TrimBlanks(code.AsText())) return true;
  }
  return false;
}

Value LogoutFn(Args) { return Value::Logical(LOGOUT()); }
Value EmpresetFn(Args a) { return Value::Logical(EMPRESET(a[0])); }
Value MostrarCopiasFn(Args) { return Value::Logical(LMOSTRARCOPIAS()); }
Value ChequeaFilesFn(Args a) {
  CHEQUEAFILES(a[0].AsLogical(false));
  return {};
}
Value CierreFn(Args) {
  CIERRE();
  return {};
}
Value TerminarFn(Args) {
  TERMINAR();
  return {};
}

}  // namespace

bool LOGOUT() {
  if (!LHACERLOGOUT().AsLogical(false)) return false;
  // A closed guard means LOGOUT or EMPRESET is already running; the nested call does nothing.
  if (!QZ_LPRIMERO().AsLogical(true)) return false;
  bool released = false;
  {
    GuardTaken guard;
    // Only the logged-out user's own row: the other rows mark users still at work elsewhere.
    UsersTableForOneRow users(CCODUSER());
    // When the row is missing or Usuarios fails to open, nothing is released and the logout stays
    // due, so a later call tries again.
    if (users.ok() && users.found()) {
      db::ScopedCurrent selected(users.area().number());
      if (LNETRECLOCK()) {
        PutNamed(users.area(), "lActivo", Value::Logical(false));
        users.area().Commit();
        released = true;
      }
    }
  }
  // Only a successful release clears the due flag; a failed lock leaves it set.
  if (released) SETLHACERLOGOUT(Value::Logical(false));
  return released;
}

bool EMPRESET(const Value& company) {
  // A nil argument means the current company.
  const Value code = company.IsNil() ? CEMPCODIGO() : company;
  const std::string table = StartFile("Empresa.Dbf");
  // The restore happens only when the table is missing, the .seg copy exists and the copy
  // succeeds. It runs before the guard check, so it also takes place when the guard is closed.
  if (!WindowsFileExists(table) && WindowsFileExists(StartFile("Empresa.seg")) &&
      QZCOPYFILE(StartFile("Empresa.seg"), StartFile("Empresa.dbf"))) {
    // The index left beside the restored table was another table's: it is built anew from its
    // own tags over the restored rows; without one the table opens without index.
    const std::string index = IndexFileOf(table);
    const os::Result<std::string> dbf = os::ResolvePath(table);
    const os::Result<std::string> cdx = os::ResolvePath(index);
    // The old index is rebuilt over the restored rows, then attached to the table during an
    // exclusive open.
    if (WindowsFileExists(index) && dbf.ok() && cdx.ok() && db::RepairIndex(*dbf, *cdx).ok()) {
      if (auto t = db::DbfTable::Open(*dbf, {.exclusive = true}); t.ok()) {
        (*t)->SetProductionIndex(true);
        (*t)->Close();
      }
    } else {
      CHECKMDX(table);
    }
  }
  if (!QZ_LPRIMERO().AsLogical(true)) return false;
  GuardTaken guard;
  if (!WindowsFileExists(table)) return false;
  // The caller's selected area is restored on both exits below.
  const int selected = db::Areas().current();
  if (!LNETUSE(table, /*exclusive=*/false, 0, "FEmpresa")) {
    db::Areas().Select(selected);
    return false;
  }
  db::WorkArea& area = *db::Areas().Current();
  // Order 1 is the order that FindCompany's Seek searches.
  area.SetOrder(1);
  bool done = false;
  // An empty or non-text code returns false without reading any row.
  if (code.IsText() && !code.text().empty() && FindCompany(area, code) && LNETRECLOCK()) {
    // The lock brings the row as it is now: another workstation may have just changed USO.
    const double uso = FieldNamed(area, "USO").AsNumber();
    // The counter never goes below zero: USO 2 becomes 1, and USO 0 stays 0, although the row is
    // still committed.
    if (uso > 0) PutNamed(area, "USO", Value::Num(uso - 1));
    area.Commit();
    area.Unlock();
    done = true;
  }
  db::Areas().CloseCurrent();
  db::Areas().Select(selected);
  return done;
}

bool StoredNoCopies() { return UserFlag(CCODUSUARIO(), "NOCOPIAS"); }

// Because StoredNoCopies is false when Usuarios cannot be opened, the backup is offered in that
// case.
bool LMOSTRARCOPIAS() { return !StoredNoCopies(); }

void CHEQUEAFILES(bool no_copies) {
  UsersTableForOneRow users(CCODUSUARIO());
  // A user with no row, or an unopenable table, stores nothing, and no error is reported.
  if (!users.ok() || !users.found()) return;
  db::ScopedCurrent selected(users.area().number());
  // Without the record lock the flag is not written.
  if (!LNETRECLOCK()) return;
  PutNamed(users.area(), "NOCOPIAS", Value::Logical(no_copies));
  users.area().Commit();
}

bool BackupChosen() { return Exit().backup_chosen; }
void SetBackupChosen(bool chosen) { Exit().backup_chosen = chosen; }

void CIERRE() {
  // The printer object, when the host provides one, is ended whether or not a backup follows.
  const Value printer = CallRegisteredOrNil("IMPRESORA");
  if (printer.IsObject()) printer.object()->Send("End");
  if (!BackupChosen()) return;
  const os::Result<std::string> folder = os::CurrentEnv().ExecutableFolder();
  // The tool runs on after this program ends.
  if (!folder.ok() || !os::StartProgram({*folder + "/" + kBackupToolName}).ok()) {
    MSGALERT("No se ha podido iniciar la copia de seguridad.", "Copias de seguridad");
  }
}

void TERMINAR() {
  const Value main = CallRegisteredOrNil("OWND");
  if (main.IsObject()) main.object()->Send("End");
}

void RegisterExitLogoutFunctions(FunctionTable& table) {
  table.Register("LOGOUT", LogoutFn);
  table.Register("EMPRESET", EmpresetFn);
  table.Register("LMOSTRARCOPIAS", MostrarCopiasFn);
  table.Register("CHEQUEAFILES", ChequeaFilesFn);
  table.Register("CIERRE", CierreFn);
  table.Register("TERMINAR", TerminarFn);
}

}  // namespace xb::framework
