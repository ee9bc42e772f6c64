/*
 * Erases a deleted user's own tables and rebuilds the framework's tables in SDEINDEX. Paths are
 * built in Windows form from CPATHSTART(), or from CPATHINFORME() for the report dictionary, and
 * are resolved only when a file is erased or tested. Steps owned by other modules are called by
 * name through CallRegisteredOrNil, in a fixed order. Only the macros table is rebuilt here, by
 * ReindexMacros.
 */
#include "framework/data/user_tables.h"

#include <string>
#include <vector>

#include "framework/data/record_arrays.h"
#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "platform/db/db_errors.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace {

void EraseUserTableFile(const std::string& windows_path) {
  os::Result<std::string> path = os::ResolvePath(windows_path);
  // A path that does not resolve is skipped. The erase's result is not checked, so a missing or
  // locked file stays without any message.
  if (path.ok()) os::EraseFile(path.value());
}

std::string StartFolder() { return std::string(CPATHSTART().AsText()); }

std::string LoggedUserFileCode() {
  // The code is trimmed so that it can go straight into names such as "CnfBrw" + code + ".Dbf".
  return std::string(TrimBlanks(CallRegisteredOrNil("CCODUSER").AsText()));
}

// The macros table: packed and its one tag built anew.
void ReindexMacros() {
  const std::string table = StartFolder() + "Macros.dbf";
  if (!WindowsFileExists(table)) return;
  // The header's structural-index flag is cleared, and on the disk, before the index file goes:
  // a stop in between leaves a table that opens without its index (built anew below, or by the
  // next run), never one that announces an index file that is gone, which would not open.
  if (DELDBFMDX(table)) EraseUserTableFile(IndexFileOf(table));
  // The table is opened exclusive with zero seconds because Pack needs sole use. If the open
  // fails, LNETUSE has already shown its message and the rebuild of this table stops.
  if (!LNETUSE(table, /*exclusive=*/true, 0, "Macros")) return;
  db::WorkArea* area = db::Areas().Current();
  area->Pack();
  db::IndexOnSpec spec;
  spec.tag = "Nombre";
  spec.key = "Upper(Nombre)";
  if (const db::Status status = db::IndexOn(*area, spec); !status.ok()) {
    // A failed index build is raised as a create error naming ORDCREATE.
    db::RaiseTableError(kGenCreate, status, area->driver(), "ORDCREATE");
  }
  db::Areas().CloseCurrent();
}

Value DelVenFn(Args args) {
  DELVENDBF(args[0].AsText());
  return Value();
}
Value DelImprFn(Args args) {
  DELIMPRDBF(args[0].AsText());
  return Value();
}
Value SetDriverFn(Args args) { return Value::Text(XDBSETDRIVER(args[0])); }
Value SdeIndexFn(Args) {
  SDEINDEX();
  return Value();
}

}  // namespace

void DELVENDBF(std::string_view user) {
  EraseUserTableFile(StartFolder() + "GesVen" + std::string(TrimBlanks(user)) + ".dbf");
}

void DELIMPRDBF(std::string_view user) {
  const std::string table = StartFolder() + "GesPrn" + std::string(TrimBlanks(user)) + ".dbf";
  EraseUserTableFile(table);
  EraseUserTableFile(IndexFileOf(table));
}

std::string XDBSETDRIVER(const Value& argument) {
  // Any non-nil argument switches the driver, even .F.
  if (!argument.IsNil()) db::SetDefaultDriver("SIX");
  return "DBFCDX";
}

void SDEINDEX() {
  // Each step runs in this order; a name nobody registered is skipped.
  CallRegisteredOrNil("NTXAGENDA");
  CallRegisteredOrNil("CREAPLANNWIN");
  ReindexMacros();
  CallRegisteredOrNil("QZW_CREAUSUARIOS", {Value::Logical(false), Value::Logical(true)});
  const std::string start = StartFolder();
  const std::string user = LoggedUserFileCode();
  if (WindowsFileExists(start + "CnfBrw" + user + ".Dbf")) CallRegisteredOrNil("NTXCONFBRW");
  if (WindowsFileExists(start + "GesPrn" + user + ".Dbf")) CallRegisteredOrNil("NTXIMPRDBF");
  if (WindowsFileExists(start + "MapaCF" + user + ".Dbf") &&
      WindowsFileExists(start + "MapaCV" + user + ".Dbf")) {
    CallRegisteredOrNil("NTXMAPAS");
  }
  const Value reports = CPATHINFORME();
  // The report folder is concatenated as given, so it needs its trailing backslash for this path
  // to name "Tablas.dbf" inside it.
  if (WindowsFileExists(std::string(reports.AsText()) + "Tablas.dbf")) {
    CallRegisteredOrNil("DICTREINDEX", {reports, Value::Logical(true)});
  }
}

void RegisterUserTableFunctions(FunctionTable& table) {
  table.Register("DELVENDBF", DelVenFn);
  table.Register("DELIMPRDBF", DelImprFn);
  table.Register("XDBSETDRIVER", SetDriverFn);
  table.Register("SDEINDEX", SdeIndexFn);
}

}  // namespace xb::framework
