// Building blocks of the generator: table structures with their index tags, a writer that creates
// a table, fills it and builds its structural index, and the seeded sequence behind the contents.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/xbase/value.h"

namespace xb::db {
class WorkArea;
}

namespace xb::sample {

struct TagSpec {
  std::string name;
  std::string key;
};

// A table's fields in record order and the tags of its structural index (none: the table has no
// .cdx and its header does not claim one).
struct TableSpec {
  std::vector<db::FieldSpec> fields;
  std::vector<TagSpec> tags;

  bool Has(std::string_view field) const;
  // Removes `field` (a release that does not have it yet).
  TableSpec& Without(std::string_view field);
  // Changes the width of `field`.
  TableSpec& Widen(std::string_view field, int width);
  TableSpec& NoIndex() {
    tags.clear();
    return *this;
  }
};

using Cell = std::pair<std::string_view, Value>;

class TableWriter;

// The records of the table being written.
class Rows {
 public:
  Rows(db::WorkArea& area, TableWriter& writer) : area_(area), writer_(writer) {}
  // Appends a record holding `cells`. A field the table does not have is skipped, so that one
  // filling serves every release's structure.
  void Add(std::initializer_list<Cell> cells);
  void Add(const std::vector<Cell>& cells);
  // Marks the record just added deleted.
  void DeleteLast();
  int count() const { return count_; }

 private:
  db::WorkArea& area_;
  TableWriter& writer_;
  int count_ = 0;
};

// Writes tables and remembers the first failure; after one, every later call does nothing.
class TableWriter {
 public:
  // Creates `path` (an absolute Linux path) with `spec`'s fields (replacing a file of that name),
  // lets `fill` add the records, builds every tag of `spec` and closes the table.
  void Write(const std::string& path, const TableSpec& spec,
             const std::function<void(Rows&)>& fill = {});
  // Copies a written file (a template brought into a company).
  void Copy(const std::string& from, const std::string& to);

  void Fail(std::string message);
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  // The engine names files in Windows-1252 while the file system's names are UTF-8: a root whose
  // path the code page cannot spell is reached through drive `drive`, mapped to `root` (the
  // caller maps and unmaps it).
  void ReachRootThrough(char drive, std::string root);
  // The path the engine is given for the Linux path `path`.
  std::string EnginePath(const std::string& path) const;

 private:
  std::string error_;
  char drive_ = 0;
  std::string root_;
};

// Value shorthands.
inline Value T(std::string_view s) { return Value::Text(s); }
inline Value N(double v) { return Value::Num(v); }
inline Value L(bool b) { return Value::Logical(b); }
inline Value D(int year, int month, int day) {
  return Value::FromDate(Date::FromYmd(year, month, day));
}
inline Value D(Date d) { return Value::FromDate(d); }

// A small deterministic sequence (SplitMix64): the same seed gives the same values on every
// platform and standard library, which the standard distributions do not promise.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // lo..hi, both included.
  int Between(int lo, int hi);
  // An amount in euros between lo and hi, with cents.
  double Amount(double lo, double hi);
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Between(0, static_cast<int>(items.size()) - 1))];
  }

 private:
  uint64_t state_;
};

// Text of `n` right-aligned with zeros to `width` digits.
std::string Digits(long long n, int width);

}  // namespace xb::sample
