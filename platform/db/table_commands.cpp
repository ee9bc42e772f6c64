#include "platform/db/table_commands.h"

#include <algorithm>
#include <cstring>

#include "platform/db/db_errors.h"
#include "platform/os/paths.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/error.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"

namespace xb::db {
namespace {

constexpr std::size_t kBulkAppendBytes = 1 << 20;

std::string TablePath(std::string_view file) {
  std::string path(file);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  while (!path.empty() && path.front() == ' ') path.erase(path.begin());
  if (os::ExtensionOf(path).empty()) path += ".dbf";
  return path;
}

bool Listed(const std::vector<std::string>& fields, std::string_view name) {
  if (fields.empty()) return true;
  const std::string upper = ToUpper(name);
  return std::any_of(fields.begin(), fields.end(), [&](const std::string& f) {
    std::string want = ToUpper(f);
    while (!want.empty() && want.back() == ' ') want.pop_back();
    return want == upper;
  });
}

// The value a field of type `type` takes from a value of another field, as xBase converts
// between field types when it copies by name: numbers and texts through STR and VAL, dates and
// texts through DTOS and STOD, logicals and texts through "T"/"F". Nil for a pair it does not
// convert (the field stays blank).
Value ConvertForField(const FieldDesc& field, const Value& value) {
  const char t = field.type;
  const bool text_field = t == 'C' || t == 'V' || t == 'M';
  const bool number_field = t == 'N' || t == 'F' || t == 'I' || t == 'B' || t == 'Y';
  if (text_field) {
    if (value.IsText()) return value;
    if (value.IsNumber()) return Value::Text(StrOf(value.number()));
    if (value.IsDate()) return Value::Text(DateKey(value.date()));
    if (value.IsLogical()) return Value::Text(value.logical() ? "T" : "F");
    return Value();
  }
  if (number_field) {
    if (value.IsNumber()) return value;
    if (value.IsText()) return ValOf(value.text());
    return Value();
  }
  if (t == 'D') {
    if (value.IsDate()) return value;
    if (value.IsText()) return Value::FromDate(DateFromKey(value.text()));
    return Value();
  }
  if (t == 'L') {
    if (value.IsLogical()) return value;
    if (value.IsText()) {
      const char c = value.text().empty() ? ' ' : value.text()[0];
      return Value::Logical(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    return Value();
  }
  return value;
}

// A one-byte logical field without a null flag. Read, it is true for "T", "t", "Y" and "y" and
// false for any other byte; written, it is "T" or "F": copied from one such field to another, the
// byte maps straight to the byte.
bool PlainLogical(const FieldDesc& f) {
  return f.type == 'L' && f.width == 1 && f.null_bit < 0 && f.varlen_bit < 0;
}

char LogicalByte(char stored) {
  return stored == 'T' || stored == 't' || stored == 'Y' || stored == 'y' ? 'T' : 'F';
}

bool SameShape(const FieldDesc& from, const FieldDesc& to) {
  const bool copied_kind = to.type == 'C' || to.type == 'N' || to.type == 'F' || to.type == 'D';
  return copied_kind && from.type == to.type && from.width == to.width && from.decimals == to.decimals &&
         from.null_bit < 0 && to.null_bit < 0 && from.varlen_bit < 0 && to.varlen_bit < 0;
}

// Puts a converted value into a record being built; a value that does not fit raises its error
// and, when the handler lets the command go on, leaves the field blank.
void PutConverted(DbfTable& table, int index, const Value& value, std::string& record,
                  std::string_view driver, std::string_view operation) {
  const Value converted = ConvertForField(table.Field(index), value);
  if (converted.IsNil()) return;
  Status st = table.SetValue(index, converted, record);
  if (!st.ok()) RaiseTableError(kGenWrite, st, driver, operation);
}

}  // namespace

bool AppendFrom(WorkArea& target, std::string_view source_file,
                const std::vector<std::string>& fields) {
  return AppendFrom(target, source_file, fields, AppendEdit{});
}

bool AppendFrom(WorkArea& target, std::string_view source_file, const std::vector<std::string>& fields,
                const AppendEdit& each) {
  // Records pending in any area reach the file first, in case one of them is the source.
  for (WorkArea* area : Areas().InUse()) area->FlushRecord();
  const std::string path = TablePath(source_file);
  std::unique_ptr<DbfTable> source =
      OpenTableOrRaise(path, {.exclusive = false, .read_only = true}, target.driver(), "APPEND");
  if (!source) return false;

  // Each target field takes the source field of its name. A field of the same type and shape in
  // both tables (text, number, date) takes the source's bytes as they are: reading and writing it
  // again would give the same bytes for every well-formed value. Such fields lying side by side in
  // both records are copied as one run of bytes; a logical field in both takes "T" or "F" from
  // the source's byte (`logicals`); the others are converted (`converted`: target field, source
  // field).
  DbfTable& dest = target.table();
  struct ByteRun {
    uint32_t to, from, width;
  };
  std::vector<ByteRun> runs;
  std::vector<std::pair<uint32_t, uint32_t>> logicals;  // target offset, source offset
  std::vector<std::pair<int, int>> converted;
  for (int i = 0; i < dest.FieldCount(); ++i) {
    const int from = Listed(fields, dest.Field(i).name) ? source->FieldIndex(dest.Field(i).name) : -1;
    if (from < 0) continue;
    const FieldDesc& s = source->Field(from);
    const FieldDesc& d = dest.Field(i);
    if (PlainLogical(s) && PlainLogical(d)) {
      logicals.emplace_back(d.offset, s.offset);
    } else if (!SameShape(s, d)) {
      converted.emplace_back(i, from);
    } else if (!runs.empty() && runs.back().to + runs.back().width == d.offset &&
               runs.back().from + runs.back().width == s.offset) {
      runs.back().width += d.width;
    } else {
      runs.push_back({d.offset, s.offset, d.width});
    }
  }

  // Into a table open exclusive the records go in blocks with one write each, and an order is
  // built anew afterwards when that is cheaper than telling it of each record (the source is at
  // least as large as the target).
  const uint32_t count = source->RecordCount();
  const bool bulk = !target.shared() && !dest.read_only() &&
                    (target.OrderCount() == 0 || count >= dest.RecordCount());
  std::string batch;
  if (bulk) batch.reserve(kBulkAppendBytes + dest.record_length());
  bool appended = false;
  auto write_batch = [&]() {
    if (batch.empty()) return true;
    if (each.edit) target.EditRecordsToAppend(batch, each.edit);
    const bool ok = target.AppendRecords(batch);
    appended = appended || ok;
    batch.clear();
    return ok;
  };
  // However the command ends, the orders learn of the records that were written and the area ends
  // on the last one, as when the records are appended one by one.
  auto finish = [&](bool ok) {
    ok = write_batch() && ok;
    if (appended) {
      ok = target.RebuildOrders() && ok;
      target.GoTo(target.table().RecordCount());
    }
    return ok;
  };

  if (each.start) each.start(count);
  const std::string blank = dest.BlankRecord();
  // The source is read about 1 MiB of records at a time.
  const uint32_t length = source->record_length();
  const auto per_read = static_cast<uint32_t>(std::max<std::size_t>(1, kBulkAppendBytes / length));
  std::string block, record;
  uint32_t block_first = 0, block_count = 0;
  for (uint32_t r = 1; r <= count; ++r) {
    if (r >= block_first + block_count) {
      block_first = r;
      block_count = std::min(per_read, count - r + 1);
      Status st = source->ReadRecords(block_first, block_count, block);
      if (!st.ok()) {
        RaiseTableError(kGenRead, st, target.driver(), "APPEND");
        return finish(false);
      }
    }
    const std::string_view src_record =
        std::string_view(block).substr(std::size_t{r - block_first} * length, length);
    const bool deleted = DbfTable::IsDeleted(src_record);
    if (deleted && Sets().deleted) continue;
    if (bulk && converted.empty()) {
      // Every field comes over as bytes: the record is laid out in the batch itself.
      const std::size_t at = batch.size();
      batch += blank;
      for (const ByteRun& run : runs) {
        std::memcpy(batch.data() + at + run.to, src_record.data() + run.from, run.width);
      }
      for (const auto& [to, from] : logicals) batch[at + to] = LogicalByte(src_record[from]);
      batch[at] = deleted ? '*' : ' ';
      if (batch.size() >= kBulkAppendBytes && !write_batch()) return finish(false);
      continue;
    }
    record = blank;
    for (const ByteRun& run : runs) std::memcpy(record.data() + run.to, src_record.data() + run.from, run.width);
    for (const auto& [to, from] : logicals) record[to] = LogicalByte(src_record[from]);
    for (const auto& [to, from] : converted) {
      Result<Value> value = source->GetValue(from, src_record);
      if (!value.ok()) {
        RaiseTableError(kGenRead, value.status(), target.driver(), "APPEND");
        continue;
      }
      PutConverted(dest, to, value.value(), record, target.driver(), "APPEND");
    }
    DbfTable::SetDeleted(record, deleted);
    if (!bulk) {
      if (!target.AppendRecord(record)) return false;
      if (each.edit && target.Visible()) {
        each.edit();
        if (!target.FlushRecord()) return false;
      }
      continue;
    }
    batch += record;
    if (batch.size() >= kBulkAppendBytes && !write_batch()) return finish(false);
  }
  return finish(true);
}

namespace {

std::vector<FieldSpec> SelectedStructure(DbfTable& table, const std::vector<std::string>& fields,
                                         std::vector<int>* indexes) {
  std::vector<FieldSpec> all = table.Structure();
  std::vector<FieldSpec> out;
  for (int i = 0; i < static_cast<int>(all.size()); ++i) {
    if (!Listed(fields, all[i].name)) continue;
    out.push_back(all[i]);
    if (indexes) indexes->push_back(i);
  }
  return out;
}

}  // namespace

bool CopyTo(WorkArea& source, std::string_view dest_file, const std::vector<std::string>& fields) {
  std::vector<int> indexes;
  const std::vector<FieldSpec> structure = SelectedStructure(source.table(), fields, &indexes);
  const std::string path = TablePath(dest_file);
  std::unique_ptr<DbfTable> dest = CreateTableOrRaise(path, structure, source.driver(), "COPY");
  if (!dest) return false;

  bool ok = true;
  const WorkArea::Position saved = source.Save();
  for (source.GoTop(); !source.Eof() && ok; source.Skip(1)) {
    std::string record = dest->BlankRecord();
    for (int j = 0; j < static_cast<int>(indexes.size()); ++j) {
      PutConverted(*dest, j, source.GetField(indexes[j]), record, source.driver(), "COPY");
    }
    DbfTable::SetDeleted(record, source.Deleted());
    Result<uint32_t> added = dest->AppendRecord(record);
    if (!added.ok()) {
      RaiseTableError(kGenWrite, added.status(), source.driver(), "COPY");
      ok = false;
    }
  }
  source.Restore(saved);
  Status st = dest->Close();
  if (!st.ok() && ok) {
    RaiseTableError(kGenWrite, st, source.driver(), "COPY");
    ok = false;
  }
  return ok;
}

bool CopyStructure(WorkArea& source, std::string_view dest_file,
                   const std::vector<std::string>& fields) {
  const std::vector<FieldSpec> structure = SelectedStructure(source.table(), fields, nullptr);
  const std::string path = TablePath(dest_file);
  std::unique_ptr<DbfTable> dest =
      CreateTableOrRaise(path, structure, source.driver(), "COPY STRUCTURE");
  if (!dest) return false;
  Status st = dest->Close();
  if (!st.ok()) {
    RaiseTableError(kGenWrite, st, source.driver(), "COPY STRUCTURE");
    return false;
  }
  return true;
}

bool StructureFromArray(const Value& structure, std::vector<FieldSpec>& out) {
  out.clear();
  if (!structure.IsArray()) return false;
  for (const Value& row : structure.array()->items) {
    if (!row.IsArray() || row.array()->items.size() < 2) return false;
    const auto& items = row.array()->items;
    if (!items[0].IsText() || !items[1].IsText() || items[1].text().empty()) return false;
    FieldSpec field;
    std::string_view name = items[0].text();
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    field.name = std::string(name);
    field.type = ToUpper(items[1].text()[0]);
    field.width = items.size() > 2 ? static_cast<int>(items[2].AsNumber(0)) : 0;
    field.decimals = items.size() > 3 ? static_cast<int>(items[3].AsNumber(0)) : 0;
    out.push_back(std::move(field));
  }
  return true;
}

bool DbCreate(std::string_view file, const Value& structure) {
  std::vector<FieldSpec> specs;
  if (!StructureFromArray(structure, specs)) {
    Error e;
    e.gencode = kGenArg;
    e.subsystem = "DBCMD";
    e.subcode = 1014;
    e.description = "Argument error";
    e.operation = "DBCREATE";
    e.filename = std::string(file);
    e.args = {Value::Text(std::string(file)), structure};
    e.has_args = true;
    e.can_default = true;
    RaiseError(e);
    return false;
  }
  return Areas().Create(file, specs);
}

}  // namespace xb::db
