#include "update/company_tables.h"

#include "framework/data/table_open.h"
#include "platform/db/db_errors.h"
#include "platform/db/index_order.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/error.h"
#include "update/run_state.h"

namespace xb::update {

namespace {

std::string TrimText(std::string_view s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && s[begin] == ' ') ++begin;
  while (end > begin && s[end - 1] == ' ') --end;
  return std::string(s.substr(begin, end - begin));
}

// The area's field `name`, or -1 after raising "Variable does not exist".
int FieldOrRaise(db::WorkArea& area, std::string_view name) {
  const int index = area.FieldIndex(name);
  if (index < 0) {
    db::RaiseBaseError(kGenNoVar, 1003, "Variable does not exist", TrimText(name));
  }
  return index;
}

}  // namespace

std::unique_ptr<StepTable> StepTable::Open(std::string_view file, bool exclusive, double seconds,
                                           std::string_view alias) {
  if (!framework::LNETUSE(file, exclusive, seconds, alias)) {
    ++Run().unopened_tables;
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

std::string CompanyCode(std::string_view empresa_alias) {
  const int number = db::Areas().AreaOf(empresa_alias);
  if (number == 0) {
    db::RaiseBaseError(kGenNoAlias, 1002, "Alias does not exist", TrimText(empresa_alias));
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
      return value.text().find_first_not_of(" \t\r\n") == std::string::npos;
    case Type::kDate:
      return value.date().empty();
    default:
      return false;
  }
}

std::string Trimmed(const Value& value) {
  return value.IsText() ? TrimText(value.text()) : std::string();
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

bool EraseWindowsFile(std::string_view windows_path) {
  os::Result<std::string> path = os::ResolvePath(windows_path);
  if (!path.ok()) return false;
  if (!os::CurrentEnv().FileExists(path.value())) return true;
  return os::EraseFile(path.value()).ok();
}

}  // namespace xb::update
