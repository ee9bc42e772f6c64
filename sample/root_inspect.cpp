/*
 * Reads a written data root back for inspection. Table contents are read through a DbfTable opened
 * shared and read-only, without touching the work areas: as UTF-8 field dumps per record, as a
 * dump of the whole table, or as field descriptors by name. Index tags and index checks need a
 * work area instead. Those are opened in a new area under the alias XBINSPECT and closed
 * afterwards, and the previously selected area is selected again either way. The directory walks
 * return file contents or the .dbf tables by path relative to the root.
 */
#include "sample/root_inspect.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/db/dbf_dump.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"

namespace xb::sample {

namespace fs = std::filesystem;

namespace {

// Shared and read-only, so inspecting a root never locks it against another opener or writes to
// it.
db::Result<std::unique_ptr<db::DbfTable>> OpenReadOnly(const std::string& path) {
  db::OpenOptions options;
  options.exclusive = false;
  options.read_only = true;
  return db::DbfTable::Open(path, options);
}

// Opens `path` shared and read-only in a new work area (with its structural index); nullptr
// when it does not open.
db::WorkArea* OpenArea(const std::string& path) {
  db::UseOptions options;
  options.new_area = true;
  options.shared = true;
  options.read_only = true;
  options.alias = "XBINSPECT";
  // The current area is saved before Use, because Use can change the selection even when it fails.
  const int before = db::Areas().current();
  if (!db::Areas().Use(path, options)) {
    db::Areas().Select(before);
    return nullptr;
  }
  // After a successful Use in a new area, the current area is the one just opened.
  return db::Areas().Current();
}

void CloseArea(db::WorkArea* area, int before) {
  db::Areas().Close(area->number());
  db::Areas().Select(before);
}

}  // namespace

db::Result<std::vector<Record>> ReadRecords(const std::string& path) {
  auto table = OpenReadOnly(path);
  if (!table.ok()) return table.status();
  db::DbfTable& t = **table;
  std::vector<Record> out;
  std::string bytes;
  // Record numbers run from 1 to RecordCount; the first read or field error drops everything read
  // so far and returns that status.
  for (uint32_t r = 1; r <= t.RecordCount(); ++r) {
    db::Status s = t.ReadRecord(r, bytes);
    if (!s.ok()) return s;
    Record rec;
    rec.deleted = db::DbfTable::IsDeleted(bytes);
    for (int i = 0; i < t.FieldCount(); ++i) {
      auto value = t.GetValue(i, bytes);
      if (!value.ok()) return value.status();
      // Fields are keyed by name, so two fields with the same name leave only the last one's
      // value.
      rec.fields[t.Field(i).name] = db::DumpValue(t.Field(i), *value, db::DumpText::kUtf8);
    }
    out.push_back(std::move(rec));
  }
  return out;
}

db::Result<std::string> DumpTable(const std::string& path) {
  auto table = OpenReadOnly(path);
  if (!table.ok()) return table.status();
  db::DbfTable& t = **table;
  std::string out = db::DumpHeaderLine(t) + "\n";
  std::string bytes, line;
  for (uint32_t r = 1; r <= t.RecordCount(); ++r) {
    db::Status s = t.ReadRecord(r, bytes);
    // A read error and a dump error end the dump the same way, with no partial text returned.
    if (s.ok()) s = db::DumpRecordLine(t, r, bytes, db::DumpText::kUtf8, line);
    if (!s.ok()) return s;
    out += line + "\n";
  }
  return out;
}

db::Result<std::map<std::string, db::FieldDesc>> FieldsOf(const std::string& path) {
  auto table = OpenReadOnly(path);
  if (!table.ok()) return table.status();
  std::map<std::string, db::FieldDesc> out;
  for (const auto& f : (*table)->Fields()) out[f.name] = f;
  return out;
}

db::Result<std::vector<std::string>> TagsOf(const std::string& path) {
  const int before = db::Areas().current();
  db::WorkArea* area = OpenArea(path);
  if (!area) return db::Status::Os(2, path, "the table does not open");
  std::vector<std::string> out;
  // Orders are numbered from 1, in the order the area holds them.
  for (int i = 1; i <= area->OrderCount(); ++i) out.emplace_back(area->OrderAt(i)->TagName());
  CloseArea(area, before);
  return out;
}

std::vector<std::string> IndexProblems(const std::string& path) {
  const int before = db::Areas().current();
  db::WorkArea* area = OpenArea(path);
  if (!area) return {"the table does not open"};
  auto problems = db::CheckIndexes(*area);
  CloseArea(area, before);
  return problems;
}

std::map<std::string, std::string> FilesUnder(const std::string& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  // An error opening or advancing the walk ends it quietly, and the files read so far are
  // returned.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out[fs::relative(it->path(), root).string()] = bytes.str();
  }
  return out;
}

std::vector<std::string> TablesUnder(const std::string& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    std::string ext = it->path().extension().string();
    // The extension is lower-cased, so "X.DBF" and "x.dbf" both count.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (it->is_regular_file() && ext == ".dbf") {
      out.push_back(fs::relative(it->path(), root).string());
    }
  }
  // Sorted so the list does not depend on the order the file system yields entries.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace xb::sample
