// Reading a data root back, for the tests and tools that compare roots before and after an
// update: records as text (the canonical form of xbase-dump), structures, index tags and the
// index check, and the bytes of every file.
//
// Tables are opened shared and read-only. The readers that open a work area (TagsOf,
// IndexProblems) need a program set up with the table engine's module (db::TableEngineModule,
// whose index keys call the runtime's functions); they report open failures through the runtime's
// error handler as any open does, so callers install one that answers them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/db/status.h"

namespace xb::sample {

// One record as text: field name -> the value as xbase-dump writes it (UTF-8).
struct Record {
  bool deleted = false;
  std::map<std::string, std::string> fields;
  // REQUIRES: the table has the field.
  const std::string& operator[](const std::string& name) const { return fields.at(name); }
};

// Every record of the table at `path` (a Linux path), deleted ones included, in record order.
db::Result<std::vector<Record>> ReadRecords(const std::string& path);
// The table in xbase-dump's form: the header line, then one line per record, each ended by '\n'.
db::Result<std::string> DumpTable(const std::string& path);
// The table's fields by name.
db::Result<std::map<std::string, db::FieldDesc>> FieldsOf(const std::string& path);
// The tags of the table's structural index, in order (empty when it has none).
db::Result<std::vector<std::string>> TagsOf(const std::string& path);
// The problems the index check finds in every tag of the table's structural index; one problem
// "the table does not open" when it does not open with its index. Empty when all is right.
std::vector<std::string> IndexProblems(const std::string& path);
// Every regular file under `root`: path relative to `root` -> bytes.
std::map<std::string, std::string> FilesUnder(const std::string& root);
// Every table (".dbf" in any case) under `root`, relative paths, sorted.
std::vector<std::string> TablesUnder(const std::string& root);

}  // namespace xb::sample
