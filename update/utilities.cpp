/*
 * Implements the update module's non-step utilities and the wrappers that expose them to the
 * runtime: file copy and move over resolved paths, the company record as an array, and the table
 * helpers. TransferRecords does the work of both LANADEREG variants through the fixed aliases
 * "Origen" and "Destino", so only one transfer can be open at a time. The file functions write
 * deferred records before touching the disk.
 */
#include "update/utilities.h"

#include <vector>

#include "framework/data/locks.h"
#include "framework/data/record_arrays.h"
#include "framework/data/table_open.h"
#include "platform/db/db_errors.h"
#include "platform/db/index_order.h"
#include "platform/db/table_commands.h"
#include "platform/db/workarea.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "update/company_tables.h"
#include "update/driver.h"
#include "update/run_state.h"

namespace xb::update {
namespace {

// AreaOf yields 0 for an alias that is not open, so failure paths can close "Destino" without
// checking whether it opened.
void CloseAlias(std::string_view alias) {
  if (const int area = db::Areas().AreaOf(alias); area != 0) db::Areas().Close(area);
}

// Opens the target first, so a failed source open leaves only the target to close again. Each
// failed open counts as skipped work before returning false.
bool TransferRecords(std::string_view source, std::string_view target, UpdateMeter* meter,
                     std::string_view caption) {
  if (!framework::LNETUSE(target, true, 2, "Destino")) {
    NoteSkippedWork();
    return false;
  }
  if (!framework::LNETUSE(source, true, 2, "Origen")) {
    NoteSkippedWork();
    CloseAlias("Destino");
    return false;
  }
  db::WorkArea* from = db::Areas().At(db::Areas().AreaOf("Origen"));
  db::WorkArea* to = db::Areas().At(db::Areas().AreaOf("Destino"));
  if (meter != nullptr) {
    meter->SetCaption(caption);
    meter->SetTotal(from->RecCount());
    meter->SetValue(0);
  }
  db::Areas().SelectAlias("Origen");
  // Record order makes the appends follow physical record order, whatever index was controlling
  // the source.
  from->SetOrder(0);
  for (from->GoTop(); !from->Eof(); from->Skip(1)) {
    // Destino must be current while RECCOPY copies the "Origen" record into the record just
    // appended. A refused append skips that source record and counts nothing.
    db::Areas().SelectAlias("Destino");
    if (to->Append()) framework::RECCOPY("Origen");
    db::Areas().SelectAlias("Origen");
    if (meter != nullptr) meter->Advance();
  }
  CloseAlias("Destino");
  CloseAlias("Origen");
  // Ends the meter at its total even when fewer records were visible. For example, RecCount 120
  // with 100 visible advances to 100, then shows 120.
  if (meter != nullptr) meter->SetValue(meter->total());
  return true;
}

Value CopyFileFn(Args a) {
  return Value::Logical(COPYFILE(a[0].AsText(), a[1].AsText(), a[2].AsLogical(false)));
}
Value MoveFileFn(Args a) { return Value::Logical(MOVEFILE(a[0].AsText(), a[1].AsText())); }
Value AEmpresaFn(Args) { return AEMPRESA(); }
Value CurDirQzFn(Args a) {
  // Anything but a text fails as ALLTRIM does.
  if (!a[0].IsText()) return CallByName("ALLTRIM", {a[0]});
  return Value::Text(CURDIRQZ(a[0].text()));
}
Value LCrearDbfFn(Args a) { return Value::Logical(LCREARDBF(a[0].AsText(), a[1])); }
Value CheckUseFn(Args a) {
  CHECKUSE(a[0].AsText());
  return Value();
}
Value LAnadeRegFn(Args a) {
  return Value::Logical(LANADEREG(a[0].AsText(), a[1].AsText(), a[2].AsText()));
}
Value LAnadeRegSinMeterFn(Args a) {
  return Value::Logical(LANADEREGSINMETER(a[0].AsText(), a[1].AsText()));
}
Value CreaIndiceFn(Args a) {
  IndexRequest request;
  request.alias = std::string(a[0].AsText());
  request.key = std::string(a[1].AsText());
  request.index_name = std::string(a[2].AsText());
  request.unique = a[3].AsLogical(false);
  request.clear = a[4].AsLogical(false);
  request.separate_file = a[5].AsLogical(false);
  CREAINDICE(request);
  return Value();
}

}  // namespace

bool COPYFILE(std::string_view source, std::string_view target, bool fail_if_exists) {
  auto from = os::ResolvePath(source);
  auto to = os::ResolvePath(target);
  // An unresolvable path fails before anything is written. The fail_if_exists test checks the
  // target text as given, not the resolved path.
  if (!from.ok() || !to.ok()) return false;
  if (fail_if_exists && framework::WindowsFileExists(target)) return false;
  db::WriteDeferredRecords();  // the copy holds every change made so far
  return os::CopyFile(from.value(), to.value()).ok();
}

bool MOVEFILE(std::string_view source, std::string_view target) {
  auto from = os::ResolvePath(source);
  auto to = os::ResolvePath(target);
  if (!from.ok() || !to.ok()) return false;
  db::WriteDeferredRecords();  // the moved file holds every change made so far
  const os::Status moved = os::MoveFile(from.value(), to.value());
  if (moved.ok()) return true;
  // Any failure other than a cross-volume move is returned as is, with both files untouched.
  if (moved.code() != os::OsError::kNotSameDevice) return false;
  // Windows moves a file to another volume by copying it and erasing the source; a rename
  // cannot cross file systems here. Either the file ends up moved or both stay as they were.
  if (framework::WindowsFileExists(target)) return false;
  if (!os::CopyFile(from.value(), to.value()).ok()) return false;
  // If the source cannot be erased, the copy is erased so that only the source remains.
  if (!os::EraseFile(from.value()).ok()) {
    (void)os::EraseFile(to.value());
    return false;
  }
  return true;
}

Value AEMPRESA() {
  // KeepSelectedArea puts the previously selected area back on every return path.
  KeepSelectedArea keep;
  if (!db::Areas().SelectAlias(kCompanyAlias)) return Value();
  return framework::ACAMPOSLEE();
}

std::string CURDIRQZ(std::string_view path) { return std::string(TrimBlanks(path)); }

bool LCREARDBF(std::string_view file, const Value& structure) {
  const std::string table = std::string(file) + ".Dbf";
  // The old table and its index are erased before the create, and the half-second wait comes
  // before DbCreate. The result is an existence check on the table, not DbCreate's own status.
  if (framework::WindowsFileExists(table)) {
    EraseWindowsFile(table);
    EraseWindowsFile(std::string(file) + std::string(framework::IndexExtension()));
    framework::SEGUNDOS(0.5);
  }
  db::DbCreate(table, structure);
  return framework::WindowsFileExists(table);
}

void CHECKUSE(std::string_view file) {
  // The name is rebuilt from folder and base name, so an extension in `file` is dropped:
  // "C:\d\clientes.dbf" becomes "C:\d\clientes" plus the index extension.
  EraseWindowsFile(os::FolderOf(file) + os::BaseNameOf(file) +
               std::string(framework::IndexExtension()));
}

bool LANADEREG(std::string_view source, std::string_view target, std::string_view caption) {
  return TransferRecords(source, target, &SecondMeter(), caption);
}

bool LANADEREGSINMETER(std::string_view source, std::string_view target) {
  return TransferRecords(source, target, nullptr, {});
}

void CREAINDICE(const IndexRequest& request) {
  KeepSelectedArea keep;
  const std::string alias(TrimBlanks(request.alias));
  // An alias that cannot be selected returns without raising anything here. An empty alias keeps
  // the current area.
  if (!alias.empty() && !db::Areas().SelectAlias(alias)) return;
  db::WorkArea* area = db::Areas().Current();
  if (area == nullptr) {
    db::RaiseBaseError(kGenNoTable, 2001, "Workarea not in use", "CREAINDICE");
    return;
  }
  if (request.clear) area->SetOrder(0);
  const std::string index_name(TrimBlanks(request.index_name));
  db::IndexOnSpec spec;
  spec.tag = os::BaseNameOf(index_name);
  spec.key = request.key;
  spec.unique = request.unique;
  if (request.separate_file) {
    std::string bag = index_name;
    // Without the separate file the tag goes into the structural index. An unresolvable bag path
    // falls back to the text as built.
    if (os::ExtensionOf(bag).empty()) bag += std::string(framework::IndexExtension());
    auto resolved = os::ResolvePath(bag);
    spec.bag = resolved.ok() ? resolved.value() : bag;
  }
  if (const db::Status s = db::IndexOn(*area, spec); !s.ok()) {
    db::RaiseTableError(kGenCreate, s, area->driver(), "CREAINDICE");
    return;
  }
  // After a successful IndexOn, the area is positioned at the first record in the new tag's order.
  area->GoTop();
}

void RegisterUtilityFunctions(FunctionTable& table) {
  table.Register("COPYFILE", CopyFileFn);
  table.Register("MOVEFILE", MoveFileFn);
  table.Register("AEMPRESA", AEmpresaFn);
  // CURDIRQZ only trims its text, so it is the one utility registered as pure.
  table.Register("CURDIRQZ", CurDirQzFn, Purity::kPure);
  table.Register("LCREARDBF", LCrearDbfFn);
  table.Register("CHECKUSE", CheckUseFn);
  table.Register("LANADEREG", LAnadeRegFn);
  table.Register("LANADEREGSINMETER", LAnadeRegSinMeterFn);
  table.Register("CREAINDICE", CreaIndiceFn);
}

}  // namespace xb::update
