/*
 * Builds the generator's tables. TableSpec edits a field list and a tag list. TableWriter::Write
 * creates the file through the engine's work areas, hands a Rows to a fill callback that appends
 * records, then builds each tag and closes the area. The writer keeps only the first failure, and
 * that failure turns every later Write, Copy, Add and DeleteLast into a no-op, so a caller can
 * chain many writes and check error() once at the end. Random feeds the contents from a seed, and
 * Digits zero-pads numbers into fixed-width codes.
 */
#include "sample/sample_tables.h"

#include <cmath>
#include <filesystem>

#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/xbase/text.h"

namespace xb::sample {

bool TableSpec::Has(std::string_view field) const {
  for (const auto& f : fields) {
    if (f.name == field) return true;
  }
  return false;
}

// Removes every field with that exact name; a name that is not there leaves the spec as it was.
// Returns *this so it chains with Widen and NoIndex.
TableSpec& TableSpec::Without(std::string_view field) {
  std::erase_if(fields, [&](const db::FieldSpec& f) { return f.name == field; });
  return *this;
}

// Sets the width of every field with that name; a missing name changes nothing.
TableSpec& TableSpec::Widen(std::string_view field, int width) {
  for (auto& f : fields) {
    if (f.name == field) f.width = width;
  }
  return *this;
}

void Rows::Add(std::initializer_list<Cell> cells) { Add(std::vector<Cell>(cells)); }

// The record is appended before its cells are stored, so count_ is the 1-based number of the
// record being filled, which the error message reports. If a store fails, the record stays
// appended with the cells written before it.
void Rows::Add(const std::vector<Cell>& cells) {
  if (writer_.failed()) return;
  if (!area_.Append()) {
    writer_.Fail("cannot append to " + area_.file());
    return;
  }
  ++count_;
  for (const auto& [name, value] : cells) {
    const int index = area_.FieldIndex(name);
    if (index < 0) continue;
    if (!area_.PutField(index, value)) {
      writer_.Fail("cannot store " + std::string(name) + " in record " + std::to_string(count_) +
                   " of " + area_.file());
      return;
    }
  }
}

// Deletes the area's current record, which after Add is the record just appended.
void Rows::DeleteLast() {
  if (!writer_.failed()) area_.Delete();
}

void TableWriter::Fail(std::string message) {
  if (error_.empty()) error_ = std::move(message);
}

void TableWriter::ReachRootThrough(char drive, std::string root) {
  drive_ = drive;
  root_ = std::move(root);
}

// Only a path equal to root_ or continuing with '/' after it goes through the drive, so a root of
// "/a/b" does not capture "/a/bc/x". For example, drive 'Q' and root "/a/b" turn "/a/b/EMP/x.dbf"
// into "Q:/EMP/x.dbf". Only the remainder is converted to Windows-1252.
std::string TableWriter::EnginePath(const std::string& path) const {
  if (drive_ != 0 && path.starts_with(root_) &&
      (path.size() == root_.size() || path[root_.size()] == '/')) {
    return std::string(1, drive_) + ":" + Cp1252FromUtf8(path.substr(root_.size()));
  }
  return Cp1252FromUtf8(path);
}

// Create, open, fill, index, close: the tags are built after fill so that their keys cover every
// record added.
void TableWriter::Write(const std::string& linux_path, const TableSpec& spec,
                        const std::function<void(Rows&)>& fill) {
  if (failed()) return;
  const std::string path = EnginePath(linux_path);
  db::WorkAreas& areas = db::Areas();
  if (!areas.Create(path, spec.fields)) {
    Fail("cannot create " + linux_path);
    return;
  }
  db::UseOptions options;
  options.new_area = true;
  options.alias = "SAMPLE";
  if (!areas.Use(path, options)) {
    Fail("cannot open " + linux_path);
    return;
  }
  db::WorkArea& area = *areas.Current();
  const int number = area.number();
  Rows rows(area, *this);
  if (fill) fill(rows);
  for (const auto& tag : spec.tags) {
    // After a failed tag the rest are skipped, but the area is still closed below.
    if (failed()) break;
    db::IndexOnSpec index;
    index.tag = tag.name;
    index.key = tag.key;
    const db::Status s = db::IndexOn(area, index);
    if (!s.ok()) Fail("cannot index " + linux_path + " on " + tag.key + ": " + s.ToString());
  }
  // Reached on fill or index failure too, so no failed write leaves its area open.
  areas.Close(number);
}

void TableWriter::Copy(const std::string& from, const std::string& to) {
  if (failed()) return;
  std::error_code ec;
  // Replaces an earlier copy; failures come back in ec instead of as an exception.
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) Fail("cannot copy " + from + " to " + to + ": " + ec.message());
}

uint64_t Random::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int Random::Between(int lo, int hi) {
  // An empty or inverted range returns lo without calling Next, so the sequence does not advance.
  if (hi <= lo) return lo;
  // The span counts both ends: Between(1, 100) gives 1 + Next() % 100, which lies in 1..100.
  const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
  return lo + static_cast<int>(Next() % span);
}

double Random::Amount(double lo, double hi) {
  // Works in whole cents so the result has at most two decimals. For example, Amount(0.5, 2) draws
  // from 50..200 cents (span 151) and divides by 100.
  const long long cents_lo = std::llround(lo * 100);
  const long long cents_hi = std::llround(hi * 100);
  const long long span = cents_hi - cents_lo + 1;
  const long long cents = cents_lo + static_cast<long long>(Next() % static_cast<uint64_t>(span));
  return static_cast<double>(cents) / 100.0;
}

// Pads only when the number is shorter than width: Digits(42, 5) is "00042", and Digits(123456, 3)
// stays "123456".
std::string Digits(long long n, int width) {
  std::string s = std::to_string(n);
  if (static_cast<int>(s.size()) < width)
    s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

}  // namespace xb::sample
