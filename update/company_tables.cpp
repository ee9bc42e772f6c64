#include "update/company_tables.h"

#include "framework/data/message_hook.h"
#include "framework/data/record_arrays.h"
#include "framework/data/system_functions.h"
#include "framework/data/table_open.h"
#include "platform/db/cdx_file.h"
#include "platform/db/db_errors.h"
#include "platform/db/index_order.h"
#include "platform/os/cp1252.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/write_behind.h"
#include "platform/xbase/error.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/text.h"
#include "update/run_state.h"

namespace xb::update {

namespace {

// The area's field `name`, or -1 after raising "Variable does not exist".
int FieldOrRaise(db::WorkArea& area, std::string_view name) {
  const int index = area.FieldIndex(name);
  if (index < 0) {
    db::RaiseBaseError(kGenNoVar, 1003, "Variable does not exist", std::string(TrimBlanks(name)));
  }
  return index;
}

// Sets or clears the production-index flag of the table `dbf_file` (a Windows path). False when
// the table cannot be opened exclusive or written.
bool SetProductionIndexFlag(std::string_view dbf_file, bool on) {
  os::Result<std::string> path = os::ResolvePath(dbf_file);
  if (!path.ok()) return false;
  db::OpenOptions options;
  options.exclusive = true;
  auto table = db::DbfTable::Open(path.value(), options);
  return table.ok() && table.value()->SetProductionIndex(on).ok();
}

// Whether every tag of the index file `index_path` (a Linux path) can be built over the table
// open in `area`: its key gives a value an index holds and its FOR condition, if any, a logical.
// They are evaluated on the blank record, as the engine's rebuild begins, and through TYPE(), so
// that a field the table lacks or an operand of another type gives "U" there instead of reaching
// the error handler. An index whose tags cannot be read cannot be built either.
bool TagsBuildOverFields(db::WorkArea& area, const std::string& index_path) {
  auto index = db::CdxFile::Open(index_path, {.read_only = true, .shared = true});
  if (!index.ok() || !index.value()->damaged_tags().empty()) return false;
  area.GoTo(static_cast<int64_t>(area.RecCount()) + 1);
  for (int i = 0; i < index.value()->TagCount(); ++i) {
    const db::CdxTag& tag = *index.value()->Tag(i);
    const std::string key = expr::TypeOfText(tag.key_expr());
    if (key != "C" && key != "N" && key != "D" && key != "L") return false;
    if (!tag.for_expr().empty() && expr::TypeOfText(tag.for_expr()) != "L") return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<StepTable> StepTable::Open(std::string_view file, bool exclusive, double seconds,
                                           std::string_view alias) {
  if (!framework::LNETUSE(file, exclusive, seconds, alias)) {
    NoteSkippedWork();
    return nullptr;
  }
  return std::unique_ptr<StepTable>(new StepTable(db::Areas().current()));
}

StepTable::~StepTable() { Close(); }

db::WorkArea& StepTable::area() {
  db::Areas().Select(number_);
  return *db::Areas().At(number_);
}

Value StepTable::Get(std::string_view field) {
  db::WorkArea& a = area();
  const int index = FieldOrRaise(a, field);
  return index < 0 ? Value() : a.GetField(index);
}

bool StepTable::Put(std::string_view field, const Value& value) {
  db::WorkArea& a = area();
  const int index = FieldOrRaise(a, field);
  return index >= 0 && a.PutField(index, value);
}

void StepTable::RebuildIndexes() {
  db::WorkArea& a = area();
  const db::Status status = db::Reindex(a);
  if (!status.ok()) db::RaiseTableError(kGenWrite, status, a.driver(), "ORDLISTREBUILD");
}

void StepTable::Close() {
  if (number_ == 0) return;
  if (db::Areas().At(number_) != nullptr) db::Areas().Close(number_);
  number_ = 0;
}

KeepSelectedArea::KeepSelectedArea() : saved_(db::Areas().current()) {}
KeepSelectedArea::~KeepSelectedArea() { db::Areas().Select(saved_); }

std::vector<uint32_t> VisibleRecords(db::WorkArea& area, bool from_top) {
  std::vector<uint32_t> records;
  if (from_top) area.GoTop();
  while (!area.Eof()) {
    records.push_back(area.RecNo());
    area.Skip(1);
  }
  return records;
}

FieldsOf::FieldsOf(db::WorkArea& area, std::initializer_list<std::string_view> names)
    : area_(&area), names_(names) {
  for (std::string_view name : names_) indexes_.push_back(area.FieldIndex(name));
}

Value FieldsOf::Get(StepTable& table, std::size_t i) const {
  return indexes_[i] < 0 ? table.Get(names_[i]) : area_->GetField(indexes_[i]);
}

bool FieldsOf::Put(StepTable& table, std::size_t i, const Value& value) const {
  return indexes_[i] < 0 ? table.Put(names_[i], value) : area_->PutField(indexes_[i], value);
}

void ReplaceEachVisibleRecord(db::WorkArea& area, const std::function<void()>& edit, uint32_t from) {
  const db::Order* order = area.OrderAt(area.CurrentOrder());
  const auto* cdx = dynamic_cast<const db::CdxOrder*>(order);
  const bool every_record =
      order == nullptr ||
      (cdx != nullptr && order->ForExpression().empty() && cdx->Scope(true).IsNil() &&
       cdx->Scope(false).IsNil());
  if (every_record && !area.shared()) {
    area.ReplaceAll(edit, from);
    return;
  }
  for (uint32_t recno : VisibleRecords(area)) {
    area.GoTo(recno);
    edit();
  }
}

std::string CompanyCode(std::string_view empresa_alias) {
  const int number = db::Areas().AreaOf(empresa_alias);
  if (number == 0) {
    db::RaiseBaseError(kGenNoAlias, 1002, "Alias does not exist", std::string(TrimBlanks(empresa_alias)));
    return "";
  }
  db::WorkArea& list = *db::Areas().At(number);
  const int index = FieldOrRaise(list, "COD");
  if (index < 0) return "";
  const Value cod = list.GetField(index);
  return cod.IsText() ? cod.text() : std::string();
}

std::string CompanyFolder(std::string_view root, std::string_view empresa_alias) {
  return std::string(root) + "\\Emp" + CompanyCode(empresa_alias) + "\\";
}

bool IsBlank(const Value& value) {
  switch (value.type()) {
    case Type::kNil:
      return true;
    case Type::kLogical:
      return !value.logical();
    case Type::kNumber:
      return value.num() == 0;
    case Type::kText:
      return IsAllWhiteSpace(value.text());
    case Type::kDate:
      return value.date().empty();
    default:
      return false;
  }
}

std::string Trimmed(const Value& value) {
  return value.IsText() ? std::string(TrimBlanks(value.text())) : std::string();
}

void MatchIndexFlagToIndexFile(std::string_view dbf_file) {
  SetProductionIndexFlag(dbf_file, framework::WindowsFileExists(framework::IndexFileOf(dbf_file)));
}

void EraseIndexOfCopy(std::string_view dbf_file) {
  // The copy in place first: until then the old table, which announces this index, is the one
  // a stop would leave.
  if (os::Result<std::string> table = os::ResolvePath(dbf_file); table.ok()) {
    os::WaitForRenames(table.value());
  }
  EraseWindowsFile(framework::IndexFileOf(dbf_file));
  MatchIndexFlagToIndexFile(dbf_file);
}

bool FolderMissing(std::string_view folder) {
  os::Result<std::string> path = os::ResolvePath(folder);
  if (!path.ok()) {
    return path.status().code() == os::OsError::kPathNotFound ||
           path.status().code() == os::OsError::kFileNotFound;
  }
  os::Result<os::FileInfo> info = os::CurrentEnv().Stat(path.value());
  if (info.ok()) return false;
  return info.status().code() == os::OsError::kPathNotFound ||
         info.status().code() == os::OsError::kFileNotFound;
}

bool CopyForStep(std::string_view source, std::string_view target) {
  return NoteFailedCopy(framework::QZCOPYFILE(source, target), source, target);
}

bool CopyWithoutIndexFlagForStep(std::string_view source, std::string_view target) {
  return NoteFailedCopy(
      framework::QZCOPYFILE(source, target, [](os::File& copy) { return framework::ClearIndexFlagIn(copy); }),
      source, target);
}

bool NoteFailedCopy(bool copied, std::string_view source, std::string_view target) {
  if (copied) return true;
  NoteSkippedWork();
  framework::MSGSTOP(std::string("No se ha podido copiar el fichero "_w) + std::string(source) +
                         std::string(" en "_w) + std::string(target) + ".",
                     "Atención"_w);
  return false;
}

void RebuildIndexOfCopy(std::string_view dbf_file, std::string_view alias) {
  const std::string index_file = framework::IndexFileOf(dbf_file);
  const os::Result<std::string> index_path = os::ResolvePath(index_file);
  if (!index_path.ok() || !os::CurrentEnv().FileExists(index_path.value())) {
    MatchIndexFlagToIndexFile(dbf_file);
    return;
  }
  // The copy opens without the old index, whose tags may name fields it lacks: opened with them,
  // it would fail on the error handler. A table this cannot write fails the same exclusive open
  // below, which says why. Until the index is rebuilt the cleared flag keeps every open off it.
  SetProductionIndexFlag(dbf_file, false);
  const KeepSelectedArea keep;
  auto table = StepTable::Open(dbf_file, /*exclusive=*/true, 3, alias);
  if (table == nullptr) return;
  db::WorkArea& area = table->area();
  if (TagsBuildOverFields(area, index_path.value()) &&
      db::AddIndexBag(area, index_path.value(), /*structural=*/true).ok() &&
      db::Reindex(area).ok() && area.table().SetProductionIndex(true).ok()) {
    return;
  }
  // The old tags do not fit the new records: better no index than one describing other records.
  table->Close();
  EraseWindowsFile(index_file);
}

bool ChangesOnDisk() {
  const os::Status flushed = os::WriteBehindBarrier();
  if (flushed.ok()) return true;
  NoteSkippedWork();
  framework::MSGSTOP(std::string("No se han podido guardar en el disco los cambios del fichero "_w) +
                         os::Cp1252FromUtf8(flushed.path()) + ".",
                     "Atención"_w);
  return false;
}

bool EraseWindowsFile(std::string_view windows_path) {
  os::Result<std::string> path = os::ResolvePath(windows_path);
  if (!path.ok()) return false;
  if (!os::CurrentEnv().FileExists(path.value())) return true;
  return os::EraseFile(path.value()).ok();
}

}  // namespace xb::update
