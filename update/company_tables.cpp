#include "update/company_tables.h"

#include "framework/data/message_hook.h"
#include "framework/data/system_functions.h"
#include "framework/data/table_open.h"
#include "platform/db/db_errors.h"
#include "platform/db/index_order.h"
#include "platform/os/cp1252.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/write_behind.h"
#include "platform/xbase/error.h"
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
  os::Result<std::string> path = os::ResolvePath(dbf_file);
  if (!path.ok()) return;
  const bool has_index = framework::WindowsFileExists(framework::IndexFileOf(dbf_file));
  db::OpenOptions options;
  options.exclusive = true;
  auto table = db::DbfTable::Open(path.value(), options);
  if (!table.ok() || table.value()->HasProductionIndex() == has_index) return;
  table.value()->SetProductionIndex(has_index);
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

bool NoteFailedCopy(bool copied, std::string_view source, std::string_view target) {
  if (copied) return true;
  NoteSkippedWork();
  framework::MSGSTOP(std::string("No se ha podido copiar el fichero "_w) + std::string(source) +
                         std::string(" en "_w) + std::string(target) + ".",
                     "Atención"_w);
  return false;
}

void RebuildIndexOfCopy(std::string_view dbf_file, std::string_view alias) {
  MatchIndexFlagToIndexFile(dbf_file);
  const std::string index_file = framework::IndexFileOf(dbf_file);
  if (!framework::WindowsFileExists(index_file)) return;
  const KeepSelectedArea keep;
  auto table = StepTable::Open(dbf_file, /*exclusive=*/true, 3, alias);
  if (table == nullptr) return;
  if (db::Reindex(table->area()).ok()) return;
  // The old tags do not fit the new records: better no index than one describing other records.
  table->Close();
  EraseWindowsFile(index_file);
  MatchIndexFlagToIndexFile(dbf_file);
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
