/*
 * Reads and writes whole records as arrays of field values, looks up one record by key, saves and
 * restores an area's record number and order, and clears the structural-index flag in a DBF
 * header. Functions taking an alias resolve it through AreaByAlias. Those that seek or change
 * orders make that area current through SelectedFor for the call. CHECKMDX decides whether the
 * repair is needed and hands the file to DELDBFMDX, which opens it and leaves the bit change to
 * ClearIndexFlagIn.
 */
#include "framework/data/record_arrays.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/busy_cursor.h"
#include "framework/data/table_open.h"
#include "platform/db/db_errors.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/env.h"
#include "platform/os/file.h"
#include "platform/os/paths.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"

namespace xb::framework {
namespace {

// Header byte 28 of a DBF file: bit 0x01 says the table has a structural index. The other bits
// (Visual FoxPro's memo flag) are kept, so clearing the index flag never hides a table's memos.
constexpr uint64_t kFlagsOffset = 28;
constexpr unsigned char kStructuralIndexFlag = 0x01;

// The area open under `alias`, or the current one for an empty alias; raises "Alias does not
// exist" and gives nullptr when no area has it.
db::WorkArea* AreaByAlias(std::string_view alias) {
  // Blanks are trimmed first, so an alias of only spaces selects the current area, which may be
  // nullptr, without raising anything.
  const std::string name(TrimBlanks(alias));
  if (name.empty()) return db::Areas().Current();
  const int n = db::Areas().AreaOf(name);
  // AreaOf gives 0 for an unknown alias; the error is raised, then nullptr is returned so each
  // caller returns early.
  if (n == 0) {
    db::RaiseBaseError(kGenNoAlias, 1002, "Alias does not exist", name);
    return nullptr;
  }
  return db::Areas().At(n);
}

// Makes an area current for the time of a call, as `(cAlias)->(...)` does, so that index keys
// are computed with their own area current.
class SelectedFor {
 public:
  // Select returns the previously selected area number, which the destructor selects again on
  // every exit path of the caller.
  explicit SelectedFor(const db::WorkArea& area) : previous_(db::Areas().Select(area.number())) {}
  ~SelectedFor() { db::Areas().Select(previous_); }
  SelectedFor(const SelectedFor&) = delete;
  SelectedFor& operator=(const SelectedFor&) = delete;

 private:
  int previous_;
};

Value RecordOf(db::WorkArea& area) {
  std::vector<Value> fields;
  fields.reserve(area.FieldCount());
  for (int i = 0; i < area.FieldCount(); ++i) fields.push_back(area.GetField(i));
  return Value::NewArray(std::move(fields));
}

Value BlankRecordOf(db::WorkArea& area) {
  std::vector<Value> fields;
  fields.reserve(area.FieldCount());
  // Each blank is derived by UVALBLANK from the value the field holds in the current record.
  for (int i = 0; i < area.FieldCount(); ++i) fields.push_back(UVALBLANK(area.GetField(i)));
  return Value::NewArray(std::move(fields));
}

// The order a number or a tag name stands for in `area` (0, record order, for anything else).
int OrderNumber(const db::WorkArea& area, const Value& order) {
  // Fractions are truncated, so 2.7 selects order 2.
  if (order.IsNumber()) return static_cast<int>(order.num());
  if (order.IsText()) return area.OrderByTag(std::string(TrimBlanks(order.text())));
  return 0;
}

// The 0-based index of the field a name or 1-based number designates; -1 for no field and for
// arguments of another kind.
int FieldOf(db::WorkArea& area, const Value& field) {
  if (field.IsNumber()) {
    // Example with five fields: 3 gives index 2, while 0 and 6 give -1 without raising.
    const int n = static_cast<int>(field.num());
    return n >= 1 && n <= area.FieldCount() ? n - 1 : -1;
  }
  if (field.IsText()) {
    const std::string name(TrimBlanks(field.text()));
    const int index = area.FieldIndex(name);
    // The raise does not stop the function: the negative index is still returned, and both callers
    // skip any index below zero.
    if (index < 0) db::RaiseBaseError(kGenNoVar, 1003, "Variable does not exist", name);
    return index;
  }
  return -1;
}

Value ACamposLeeFn(Args) { return ACAMPOSLEE(); }
Value ACamposGrabaFn(Args args) { return Value::Logical(ACAMPOSGRABA(args[0])); }
Value ACamposBlankFn(Args) { return ACAMPOSBLANK(); }
Value RecCopyFn(Args args) { return Value::Logical(RECCOPY(args[0].AsText())); }
Value AGetFieldFn(Args args) { return AGETFIELD(args[0], args[1], args[2].AsText()); }
Value ASetStatusFn(Args args) { return ASETSTATUS(args[0].AsText()); }
Value GetStatusFn(Args args) {
  GETSTATUS(args[0].AsText(), args[1]);
  return Value();
}
Value UPutCampoFn(Args args) {
  UPUTCAMPO(args[0], args[1]);
  return Value();
}
Value UGetCampoFn(Args args) { return UGETCAMPO(args[0]); }
Value LibIndexDataFn(Args args) {
  // args[1], the table argument of the script form, is skipped; the key is the third argument and
  // the uniqueness flag the fourth, false when absent.
  LIB_INDEXDATA(args[0].AsText(), args[2].AsText(), args[3].AsLogical(false));
  return Value();
}
Value CheckMdxFn(Args args) {
  CHECKMDX(args[0].AsText());
  return Value();
}
Value DelDbfMdxFn(Args args) { return Value::Logical(DELDBFMDX(args[0].AsText())); }

}  // namespace

Value ACAMPOSLEE() {
  db::WorkArea* area = db::Areas().Current();
  return area == nullptr ? Value::NewArray() : RecordOf(*area);
}

bool ACAMPOSGRABA(const Value& fields) {
  db::WorkArea* area = db::Areas().Current();
  // Without a table or without an array nothing is written, yet true is still returned.
  if (area == nullptr || !fields.IsArray()) return true;
  const std::vector<Value>& values = fields.array()->items;
  // Example: seven values on a five-field table write fields 0 to 4; three values leave fields 3
  // and 4 untouched.
  const int n = std::min<int>(static_cast<int>(values.size()), area->FieldCount());
  for (int i = 0; i < n; ++i) area->PutField(i, values[i]);
  return true;
}

Value ACAMPOSBLANK() {
  db::WorkArea* area = db::Areas().Current();
  return area == nullptr ? Value::NewArray() : BlankRecordOf(*area);
}

bool RECCOPY(std::string_view source_alias) {
  // The source is resolved first; an empty alias names the current area, so source and target are
  // then the same area.
  db::WorkArea* source = AreaByAlias(source_alias);
  db::WorkArea* target = db::Areas().Current();
  if (source == nullptr || target == nullptr) return false;
  const int n = std::min(source->FieldCount(), target->FieldCount());
  for (int i = 0; i < n; ++i) target->PutField(i, source->GetField(i));
  return true;
}

Value AGETFIELD(const Value& key, const Value& order, std::string_view alias) {
  db::WorkArea* area = AreaByAlias(alias);
  if (area == nullptr) return Value::NewArray();
  SelectedFor selected(*area);
  const uint32_t saved_recno = area->RecNo();
  const int saved_order = area->CurrentOrder();
  // The result starts as the blank record array and is replaced only when the exact seek finds the
  // key.
  Value record = BlankRecordOf(*area);
  area->SetOrder(OrderNumber(*area, order));
  if (area->Seek(key, /*soft=*/false)) record = RecordOf(*area);
  // The order is restored before the record number, so the area ends on its old record under its
  // old controlling order. SelectedFor restores the selected area when this scope ends.
  area->SetOrder(saved_order);
  area->GoTo(saved_recno);
  return record;
}

Value ASETSTATUS(std::string_view alias) {
  db::WorkArea* area = AreaByAlias(alias);
  if (area == nullptr) return Value();
  return Value::NewArray({Value::Int(area->RecNo()), Value::Int(area->CurrentOrder())});
}

void GETSTATUS(std::string_view alias, const Value& position) {
  db::WorkArea* area = AreaByAlias(alias);
  if (area == nullptr || !position.IsArray()) return;
  const std::vector<Value>& items = position.array()->items;
  // Missing elements become nil. An empty array therefore sets order 0 and leaves the record
  // unmoved, since only a numeric record number moves the area.
  const Value recno = items.size() > 0 ? items[0] : Value();
  const Value order = items.size() > 1 ? items[1] : Value();
  // The named area moves, but the selection comes back when SelectedFor ends, so the current area
  // stays the same.
  SelectedFor selected(*area);
  area->SetOrder(OrderNumber(*area, order));
  if (recno.IsNumber()) area->GoTo(static_cast<int64_t>(recno.num()));
}

void UPUTCAMPO(const Value& field, const Value& value) {
  db::WorkArea* area = db::Areas().Current();
  if (area == nullptr) return;
  const int index = FieldOf(*area, field);
  if (index >= 0) area->PutField(index, value);
}

Value UGETCAMPO(const Value& field) {
  db::WorkArea* area = db::Areas().Current();
  if (area == nullptr) return Value();
  const int index = FieldOf(*area, field);
  return index >= 0 ? area->GetField(index) : Value();
}

void LIB_INDEXDATA(std::string_view tag, std::string_view key, bool unique) {
  db::WorkArea* area = db::Areas().Current();
  if (area == nullptr) {
    db::RaiseBaseError(kGenNoTable, 2001, "Workarea not in use", "LIB_INDEXDATA");
    return;
  }
  ScopedWaitCursor hourglass;
  db::IndexOnSpec spec;
  spec.tag = std::string(TrimBlanks(tag));
  spec.key = std::string(TrimBlanks(key));
  spec.for_condition = ".NOT. DELETED()";
  spec.unique = unique;
  const db::Status status = db::IndexOn(*area, spec);
  // On failure the area is not moved to its top; the raised create error carries the status and
  // the area's driver.
  if (!status.ok()) {
    db::RaiseTableError(kGenCreate, status, area->driver(), "ORDCREATE");
    return;
  }
  area->GoTop();
}

void CHECKMDX(std::string_view table_file) {
  if (ToUpper(IndexExtension()) == ".NTX") return;
  std::string dbf(TrimBlanks(table_file));
  // Only a name without extension gets ".dbf": "CLI" becomes "CLI.dbf", while "CLI.DAT" is kept.
  if (os::ExtensionOf(dbf).empty()) dbf += ".dbf";
  if (WindowsFileExists(IndexFileOf(dbf))) return;
  // DELDBFMDX's result is discarded, so a table that cannot be opened leaves nothing done and
  // nothing reported.
  DELDBFMDX(dbf);
}

bool DELDBFMDX(std::string_view dbf_file) {
  os::Result<std::string> path = os::ResolvePath(std::string(TrimBlanks(dbf_file)));
  if (!path.ok()) return false;
  os::OpenOptions options;
  options.access = os::Access::kReadWrite;
  options.share = os::Share::kDenyNone;
  // Never creates a file, so a missing table fails at the open and returns false.
  options.disposition = os::Disposition::kOpenExisting;
  os::Result<std::unique_ptr<os::File>> file = os::CurrentEnv().Open(path.value(), options);
  if (!file.ok()) return false;
  bool changed = false;
  // Flushed: a caller may erase the index file next, and the flag must not come back without it.
  const bool written = ClearIndexFlagIn(**file, &changed).ok() && (!changed || (*file)->Sync().ok());
  // Close runs even when the clear failed, and a failed close alone also makes the result false.
  return (*file)->Close().ok() && written;
}

os::Status ClearIndexFlagIn(os::File& file, bool* changed) {
  if (changed != nullptr) *changed = false;
  unsigned char flags = 0;
  os::Result<size_t> read = file.ReadAt(kFlagsOffset, &flags, 1);
  if (!read.ok()) return read.status();
  // A file too short to hold byte 28 reads zero bytes here, and is reported as end of file rather
  // than treated as a clear flag.
  if (read.value() != 1) {
    return os::Status::Error(os::OsError::kHandleEof, file.path(), "the table's header is cut short");
  }
  if ((flags & kStructuralIndexFlag) == 0) return os::Status::Ok();
  flags &= static_cast<unsigned char>(~kStructuralIndexFlag);
  XB_OS_RETURN_IF_ERROR(file.WriteAt(kFlagsOffset, &flags, 1));
  if (changed != nullptr) *changed = true;
  return os::Status::Ok();
}

void RegisterRecordArrayFunctions(FunctionTable& table) {
  table.Register("ACAMPOSLEE", ACamposLeeFn);
  table.Register("ACAMPOSGRABA", ACamposGrabaFn);
  table.Register("ACAMPOSBLANK", ACamposBlankFn);
  table.Register("RECCOPY", RecCopyFn);
  table.Register("AGETFIELD", AGetFieldFn);
  table.Register("ASETSTATUS", ASetStatusFn);
  table.Register("GETSTATUS", GetStatusFn);
  table.Register("UPUTCAMPO", UPutCampoFn);
  table.Register("UGETCAMPO", UGetCampoFn);
  table.Register("LIB_INDEXDATA", LibIndexDataFn);
  table.Register("CHECKMDX", CheckMdxFn);
  table.Register("DELDBFMDX", DelDbfMdxFn);
}

}  // namespace xb::framework
