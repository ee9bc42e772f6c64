#include "platform/db/dbf_table.h"

#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "platform/db/dbf_io.h"
#include "platform/db/fpt_file.h"
#include "platform/os/clock.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text.h"

namespace xb::db {

namespace {

constexpr int kVfpBacklinkSize = 263;
constexpr uint32_t kMaxRecordLength = 65500;
// The record cache [T6]: blocks of about 32 KB; up to 32 MB of them for a table open exclusive
// (a walk in index order reads each block once), four in shared use (they are dropped at every
// lock anyway).
constexpr size_t kBlockBytes = 32 * 1024;
constexpr size_t kExclusiveCacheBytes = 32 * 1024 * 1024;
constexpr size_t kSharedCacheBlocks = 4;
// Changed records an exclusive handle keeps before writing them out.
constexpr size_t kDeferredBytes = kExclusiveCacheBytes;
constexpr size_t kBulkBytes = 1 << 20;  // records written at once by the rewrites
constexpr char kEof = 0x1A;

// Bumped by every record write and append of any table of this process: a shared handle's
// cache filled before another handle of the process wrote is not used [T6].
uint64_t g_write_generation = 0;

uint16_t GetLe16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
uint32_t GetLe32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t{u[0]} | (uint32_t{u[1]} << 8) | (uint32_t{u[2]} << 16) | (uint32_t{u[3]} << 24);
}
void PutLe16(char* p, uint32_t v) {
  p[0] = static_cast<char>(v);
  p[1] = static_cast<char>(v >> 8);
}
void PutLe32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}
int64_t GetLe64(const char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return static_cast<int64_t>(v);
}
void PutLe64(char* p, int64_t v) {
  auto u = static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>(u >> (8 * i));
}

bool IsVfpVersion(uint8_t v) { return v == 0x30 || v == 0x31 || v == 0x32; }

bool KnownVersion(uint8_t v) {
  return v == 0x03 || v == 0x83 || v == 0xF5 || IsVfpVersion(v);
}

std::string Hex2(unsigned v) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[(v >> 4) & 15] + kDigits[v & 15];
}

// The memo file's path: the table's with the extension .fpt (.dbt for dBase III tables), in the
// case of the table's own extension, found without regard to case.
std::string MemoPathFor(const std::string& dbf_path, bool dbt) {
  size_t slash = dbf_path.rfind('/');
  size_t dot = dbf_path.rfind('.');
  std::string stem = dbf_path;
  bool upper = false;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    stem = dbf_path.substr(0, dot);
    upper = dot + 1 < dbf_path.size() && dbf_path[dot + 1] >= 'A' && dbf_path[dot + 1] <= 'Z';
  }
  const char* ext = dbt ? (upper ? ".DBT" : ".dbt") : (upper ? ".FPT" : ".fpt");
  return DbfIo::FindCaseInsensitive(stem + ext);
}

// Beside-the-target names used by the rewrites [T8].
std::string StemOf(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    return path.substr(0, dot);
  }
  return path;
}
std::string NewDbfPath(const std::string& path) { return StemOf(path) + "_xbnew.dbf"; }
std::string NewFptPath(const std::string& path, bool dbt = false) {
  return StemOf(path) + (dbt ? "_xbnew.dbt" : "_xbnew.fpt");
}
std::string JournalPath(const std::string& path) { return StemOf(path) + "_xbnew.jnl"; }

// Finishes a rewrite that a crash interrupted after its journal was written: the journal lists
// "from\tto" lines of complete files still to be moved into place, then "end" [T8].
// REQUIRES: the caller holds no handle on the table or its memo file.
Status RollForward(const std::string& path) {
  const std::string jnl = JournalPath(path);
  auto text = DbfIo::ReadSmallFile(jnl);
  if (!text.ok()) return text.status();
  // The journal is written whole and synced before the first move; one without its final line
  // was cut by the crash itself, and then no move had begun.
  if (text->size() < 4 || text->compare(text->size() - 4, 4, "end\n") != 0) {
    DbfIo::Remove(jnl);
    return Status::Ok();
  }
  size_t pos = 0;
  while (pos < text->size()) {
    size_t nl = text->find('\n', pos);
    std::string line = text->substr(pos, nl - pos);
    pos = nl == std::string::npos ? text->size() : nl + 1;
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string from = line.substr(0, tab);
    std::string to = line.substr(tab + 1);
    if (DbfIo::Exists(from)) XB_DB_RETURN_IF_ERROR(DbfIo::ReplaceFile(from, to));
  }
  DbfIo::Remove(jnl);
  return Status::Ok();
}

// A number's integer-part display width for a field N(width, decimals).
int IntegerWidth(int width, int decimals) {
  int w = decimals > 0 ? width - decimals - 1 : width;
  return w < 1 ? 1 : w;
}

// Reads an N/F field's text as VAL does: leading blanks, sign, digits, one point; stops at the
// first other byte. Blank gives 0.
double ParseNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    neg = s[i] == '-';
    ++i;
  }
  double v = 0;
  bool any = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i] - '0');
    ++i;
    any = true;
  }
  if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
    ++i;
    double scale = 1;
    int64_t frac = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && scale < 1e18) {
      frac = frac * 10 + (s[i] - '0');
      scale *= 10;
      ++i;
      any = true;
    }
    v += static_cast<double>(frac) / scale;
  }
  if (!any) return 0;
  return neg ? -v : v;
}

bool ValidNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

DbfTable::DbfTable() = default;

DbfTable::~DbfTable() { Close(); }

bool DbfTable::IsVfp() const { return IsVfpVersion(static_cast<uint8_t>(version_)); }

// ---------------------------------------------------------------------------------------------
// Opening

Result<std::unique_ptr<DbfTable>> DbfTable::Open(const std::string& path, OpenOptions options) {
  auto io = DbfIo::Open(path, !options.read_only, options.exclusive);
  if (!io.ok()) return io.status();
  // A rewrite interrupted by a crash is finished before the table is read [T8]. Holding the
  // open proves no other handle is inside a rewrite (a rewrite holds the table exclusive).
  if (DbfIo::Exists(JournalPath(path))) {
    io->reset();
    XB_DB_RETURN_IF_ERROR(RollForward(path));
    io = DbfIo::Open(path, !options.read_only, options.exclusive);
    if (!io.ok()) return io.status();
  } else if (!options.read_only) {
    // Leftovers of a rewrite that never reached its journal are not part of any table.
    DbfIo::Remove(NewDbfPath(path));
    DbfIo::Remove(NewFptPath(path));
    DbfIo::Remove(NewFptPath(path, true));
  }
  std::unique_ptr<DbfTable> t(new DbfTable());
  t->path_ = path;
  t->options_ = options;
  t->io_ = std::move(io).value();
  XB_DB_RETURN_IF_ERROR(t->Load());
  return t;
}

// [T1] Everything the rest of the class relies on is checked here once.
Status DbfTable::Load() {
  fields_.clear();
  field_by_name_.clear();
  null_flags_offset_ = -1;
  null_flags_width_ = 0;
  DropCache();
  auto size = io_->Size();
  if (!size.ok()) return size.status();
  char h[32];
  size_t got = 0;
  XB_DB_RETURN_IF_ERROR(io_->ReadAt(0, h, sizeof h, got));
  if (got < sizeof h) {
    return Status::Corrupt(path_, "the file is too short to hold a table header (" +
                                      std::to_string(*size) + " bytes)", 0);
  }
  const auto version = static_cast<uint8_t>(h[0]);
  if (!KnownVersion(version)) {
    return Status::Corrupt(path_, "unknown table type " + Hex2(version), 0);
  }
  version_ = static_cast<TableVersion>(version);
  header_length_ = GetLe16(h + 8);
  record_length_ = GetLe16(h + 10);
  const uint32_t header_count = GetLe32(h + 4);
  flags_ = static_cast<uint8_t>(h[28]);
  code_page_ = static_cast<uint8_t>(h[29]);
  {
    int yy = static_cast<unsigned char>(h[1]);
    int year = yy >= 100 ? 1900 + yy : (yy < 80 ? 2000 + yy : 1900 + yy);
    last_update_ = Date::FromYmd(year, static_cast<unsigned char>(h[2]),
                                 static_cast<unsigned char>(h[3]));
  }
  if (header_length_ < 32 + 32 + 1) {
    return Status::Corrupt(path_, "header length " + std::to_string(header_length_) +
                                      " is too small for one field", 8);
  }
  if (header_length_ > *size) {
    return Status::Corrupt(path_, "header length " + std::to_string(header_length_) +
                                      " runs past the end of the file (" +
                                      std::to_string(*size) + " bytes)", 8);
  }
  if (record_length_ < 2) {
    return Status::Corrupt(path_, "record length " + std::to_string(record_length_) +
                                      " is too small", 10);
  }
  raw_header_.assign(header_length_, '\0');
  XB_DB_RETURN_IF_ERROR(io_->ReadAt(0, raw_header_.data(), header_length_, got));
  if (got < header_length_) return Status::Corrupt(path_, "the header is cut short", got);

  // Descriptors until 0x0D (or the end of the header).
  const bool vfp = IsVfp();
  uint32_t offset = 1;
  int bit = 0;
  uint32_t pos = 32;
  for (; pos < header_length_; pos += 32) {
    const char* d = raw_header_.data() + pos;
    if (d[0] == 0x0D) break;  // a descriptor area that fills the header exactly is accepted
    if (pos + 32 > header_length_) {
      return Status::Corrupt(path_, "field descriptor runs past the header length", pos);
    }
    FieldDesc f;
    size_t n = 0;
    while (n < 11 && d[n] != '\0') ++n;
    f.name.assign(d, n);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    f.type = static_cast<char>(ToUpper(d[11]));
    f.width = static_cast<uint8_t>(d[16]);
    f.decimals = static_cast<uint8_t>(d[17]);
    f.flags = vfp ? static_cast<uint8_t>(d[18]) : 0;
    f.offset = offset;
    const std::string which = "field " + std::to_string(fields_.size() + 1) +
                              (f.name.empty() ? std::string() : " (" + f.name + ")");
    bool name_ok = !f.name.empty();
    for (char c : f.name) name_ok = name_ok && ValidNameChar(c);
    if (!name_ok) return Status::Corrupt(path_, which + " has a bad name", pos);
    if (f.width == 0) return Status::Corrupt(path_, which + " has width 0", pos + 16);
    bool width_ok = true;
    switch (f.type) {
      case 'C': case 'V': case 'Q': break;
      case 'N': case 'F': width_ok = f.width <= 20 && f.decimals < f.width; break;
      case 'D': width_ok = f.width == 8; break;
      case 'L': width_ok = f.width == 1; break;
      case 'M': case 'G': case 'P': width_ok = f.width == 10 || f.width == 4; break;
      case 'W': width_ok = f.width == 4; break;
      case 'I': width_ok = f.width == 4; break;
      case 'B': case 'Y': case 'T': width_ok = f.width == 8; break;
      case '0': break;
      default:
        return Status::Corrupt(path_, which + " has unknown type " + Hex2(
                                          static_cast<unsigned char>(d[11])), pos + 11);
    }
    if (!width_ok) {
      return Status::Corrupt(path_, which + " of type " + std::string(1, f.type) +
                                        " has a bad width " + std::to_string(f.width) + "," +
                                        std::to_string(f.decimals), pos + 16);
    }
    if (offset + f.width > record_length_) {
      return Status::Corrupt(path_, which + " ends past the record length " +
                                        std::to_string(record_length_), pos + 16);
    }
    offset += f.width;
    if (f.type == '0') {
      null_flags_offset_ = static_cast<int>(f.offset);
      null_flags_width_ = f.width;
      continue;
    }
    if (f.type == 'V' || f.type == 'Q') f.varlen_bit = vfp ? bit++ : -1;
    if (vfp && (f.flags & kFieldNullable)) f.null_bit = bit++;
    fields_.push_back(std::move(f));
  }
  if (fields_.empty()) return Status::Corrupt(path_, "the table declares no fields", 32);
  for (std::size_t i = 0; i < fields_.size(); ++i) field_by_name_.emplace(fields_[i].name, static_cast<int>(i));
  if (offset != record_length_) {
    // Misaligned fields would be read without a word; a record with unexplained bytes is damage.
    return Status::Corrupt(path_, "the fields take " + std::to_string(offset) +
                                      " bytes but the record length is " +
                                      std::to_string(record_length_), 10);
  }
  if (bit > 0 && (null_flags_offset_ < 0 || bit > null_flags_width_ * 8)) {
    return Status::Corrupt(path_, "nullable fields without room in _NullFlags", 32);
  }
  if (bit == 0) {
    // Flags that nothing allocated bits for are ignored.
    for (auto& f : fields_) f.null_bit = f.varlen_bit = -1;
  }

  // [T2] the header's count must be backed by whole records in the file.
  const uint64_t data = static_cast<uint64_t>(*size) - header_length_;
  const uint64_t whole = data / record_length_;
  if (whole < header_count) {
    return Status::Corrupt(path_, "the header declares " + std::to_string(header_count) +
                                      " records but the file holds " + std::to_string(whole) +
                                      (data % record_length_ ? " and part of another" : ""),
                           4);
  }
  if (header_count > kMaxRecords) {
    return Status::Corrupt(path_, "record count " + std::to_string(header_count) +
                                      " is past the limit", 4);
  }
  record_count_ = header_count;

  bool needs_memo = false;
  for (const auto& f : fields_) needs_memo = needs_memo || f.IsMemo();
  memo_.reset();
  if (needs_memo) {
    const bool dbt = version_ == TableVersion::kDbase3Memo;
    auto memo = FptFile::Open(MemoPathFor(path_, dbt), options_.exclusive, options_.read_only,
                              dbt ? MemoFormat::kDbt : MemoFormat::kFpt);
    if (!memo.ok()) return memo.status();
    memo_ = std::move(memo).value();
  }
  return Status::Ok();
}

int DbfTable::FieldIndex(std::string_view name) const {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // Names come upper case nearly always, as the file stores them.
  if (auto it = field_by_name_.find(name); it != field_by_name_.end()) return it->second;
  for (size_t i = 0; i < fields_.size(); ++i) {
    const std::string& f = fields_[i].name;
    if (f.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < f.size() && same; ++k) same = ToUpper(f[k]) == ToUpper(name[k]);
    if (same) return static_cast<int>(i);
  }
  return -1;
}

std::vector<FieldSpec> DbfTable::Structure() const {
  std::vector<FieldSpec> out;
  for (const auto& f : fields_) {
    out.push_back(FieldSpec{f.name, f.type, f.width, f.decimals, f.null_bit >= 0});
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Creating

Result<std::unique_ptr<DbfTable>> DbfTable::Create(const std::string& path,
                                                   const std::vector<FieldSpec>& specs,
                                                   CreateOptions options) {
  auto bad = [&](const std::string& what) {
    return Status::Make(StatusCode::kInvalid, path, what);
  };
  if (specs.empty()) return bad("a table needs at least one field");
  if (specs.size() > 255) return bad("a table holds at most 255 fields");
  auto version = static_cast<uint8_t>(options.version);
  if (!KnownVersion(version)) return bad("unknown table type " + Hex2(version));
  const bool vfp = IsVfpVersion(version);

  std::vector<FieldDesc> fields;
  bool has_memo = false;
  int null_bits = 0;
  uint32_t offset = 1;
  for (const auto& s : specs) {
    FieldDesc f;
    f.name = ToUpper(std::string_view(s.name).substr(0, 10));
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    bool name_ok = !f.name.empty();
    for (char c : f.name) name_ok = name_ok && ValidNameChar(c);
    if (!name_ok) return bad("bad field name \"" + s.name + "\"");
    for (const auto& g : fields) {
      if (g.name == f.name) return bad("field name " + f.name + " appears twice");
    }
    f.type = ToUpper(s.type);
    int width = s.width;
    int decimals = 0;
    switch (f.type) {
      case 'C':
        if (width < 1 || width > 254) return bad("field " + f.name + ": width must be 1..254");
        break;
      case 'N':
      case 'F':
        decimals = s.decimals;
        if (width < 1 || width > 20) return bad("field " + f.name + ": width must be 1..20");
        if (decimals < 0 || (decimals > 0 && decimals > width - 2)) {
          return bad("field " + f.name + ": bad decimals");
        }
        break;
      case 'D': width = 8; break;
      case 'L': width = 1; break;
      case 'M':
      case 'G':
        width = vfp ? 4 : 10;
        has_memo = true;
        break;
      case 'I':
      case 'B':
      case 'Y':
      case 'T':
        if (!vfp) return bad("field " + f.name + ": type " + f.type + " needs a Visual FoxPro table");
        width = f.type == 'I' ? 4 : 8;
        if (f.type == 'B') decimals = std::clamp(s.decimals, 0, 18);
        if (f.type == 'Y') decimals = 4;
        break;
      default:
        return bad("field " + f.name + ": unknown type " + std::string(1, s.type));
    }
    f.width = static_cast<uint8_t>(width);
    f.decimals = static_cast<uint8_t>(decimals);
    f.offset = offset;
    if (s.nullable) {
      if (!vfp) return bad("field " + f.name + ": NULL needs a Visual FoxPro table");
      f.flags |= kFieldNullable;
      f.null_bit = null_bits++;
    }
    offset += f.width;
    fields.push_back(std::move(f));
  }
  const int null_width = (null_bits + 7) / 8;
  const uint32_t record_length = offset + static_cast<uint32_t>(null_width);
  if (record_length > kMaxRecordLength) return bad("the record would be longer than 65,500 bytes");
  if (!has_memo && (version == 0xF5 || version == 0x83)) version = 0x03;
  if (has_memo && version == 0x03) version = 0xF5;

  const size_t descriptors = fields.size() + (null_width > 0 ? 1 : 0);
  const uint32_t header_length =
      static_cast<uint32_t>(32 + 32 * descriptors + 1 + (vfp ? kVfpBacklinkSize : 0));
  std::string bytes(header_length + 1, '\0');
  char* h = bytes.data();
  h[0] = static_cast<char>(version);
  os::WallTime now = os::CurrentClock().Now();
  h[1] = static_cast<char>(vfp ? now.year % 100 : now.year - 1900);
  h[2] = static_cast<char>(now.month);
  h[3] = static_cast<char>(now.day);
  PutLe32(h + 4, 0);
  PutLe16(h + 8, header_length);
  PutLe16(h + 10, record_length);
  h[28] = static_cast<char>(vfp && has_memo ? kFlagMemo : 0);
  h[29] = static_cast<char>(options.code_page);
  auto put_descriptor = [&](size_t i, const std::string& name, char type, uint32_t off,
                            uint8_t width, uint8_t decimals, uint8_t flags) {
    char* d = h + 32 + 32 * i;
    std::memcpy(d, name.data(), name.size());
    d[11] = type;
    if (vfp) PutLe32(d + 12, off);
    d[16] = static_cast<char>(width);
    d[17] = static_cast<char>(decimals);
    d[18] = static_cast<char>(vfp ? flags : 0);
  };
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldDesc& f = fields[i];
    put_descriptor(i, f.name, f.type, f.offset, f.width, f.decimals, f.flags);
  }
  if (null_width > 0) {
    put_descriptor(fields.size(), "_NullFlags", '0', offset, static_cast<uint8_t>(null_width),
                   0, kFieldSystem | kFieldBinary);
  }
  h[32 + 32 * descriptors] = 0x0D;
  bytes[header_length] = kEof;

  // The table file first: its share check fails before anything is touched when the table is
  // open elsewhere. Then the memo file (an existing one of any case is replaced); when that
  // fails the new table file goes again, so a table that needs a memo never exists without it.
  auto io = DbfIo::Create(path);
  if (!io.ok()) return io.status();
  if (has_memo) {
    const bool dbt = version == 0x83;
    auto m = FptFile::Create(MemoPathFor(path, dbt), options.memo_block_size,
                             dbt ? MemoFormat::kDbt : MemoFormat::kFpt);
    if (!m.ok()) {
      io->reset();
      DbfIo::Remove(path);
      return m.status();
    }
  }
  XB_DB_RETURN_IF_ERROR((*io)->WriteAt(0, bytes.data(), bytes.size()));
  std::unique_ptr<DbfTable> t(new DbfTable());
  t->path_ = path;
  t->options_.exclusive = true;
  t->io_ = std::move(io).value();
  XB_DB_RETURN_IF_ERROR(t->Load());
  return t;
}

// ---------------------------------------------------------------------------------------------
// Header

Status DbfTable::ReadHeaderCount(uint32_t& header_count, int64_t& file_size) {
  char c[4];
  size_t got = 0;
  XB_DB_RETURN_IF_ERROR(io_->ReadAt(4, c, sizeof c, got));
  if (got < sizeof c) return Status::Corrupt(path_, "the header is cut short", 4);
  header_count = GetLe32(c);
  auto size = io_->Size();
  if (!size.ok()) return size.status();
  file_size = *size;
  const uint64_t whole = (static_cast<uint64_t>(file_size) - std::min<uint64_t>(
                              header_length_, static_cast<uint64_t>(file_size))) /
                         record_length_;
  if (whole < header_count || header_count > kMaxRecords) {  // [T2]
    return Status::Corrupt(path_, "the header declares " + std::to_string(header_count) +
                                      " records but the file holds " + std::to_string(whole), 4);
  }
  return Status::Ok();
}

Status DbfTable::RefreshRecordCount() {
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  XB_DB_RETURN_IF_ERROR(WriteDeferred());
  uint32_t count = 0;
  int64_t size = 0;
  XB_DB_RETURN_IF_ERROR(ReadHeaderCount(count, size));
  if (count != record_count_) DropCache();
  record_count_ = count;
  return Status::Ok();
}

Status DbfTable::WriteHeader() {
  char h[8];
  os::WallTime now = os::CurrentClock().Now();
  h[0] = static_cast<char>(version_);
  h[1] = static_cast<char>(IsVfp() ? now.year % 100 : now.year - 1900);
  h[2] = static_cast<char>(now.month);
  h[3] = static_cast<char>(now.day);
  if (options_.exclusive) {
    PutLe32(h + 4, record_count_);
    XB_DB_RETURN_IF_ERROR(io_->WriteAt(0, h, 8));
  } else {
    // In shared use the count belongs to whoever holds the append lock [T4]; only the date here.
    XB_DB_RETURN_IF_ERROR(io_->WriteAt(1, h + 1, 3));
  }
  last_update_ = Date::FromYmd(now.year, now.month, now.day);
  header_dirty_ = false;
  return Status::Ok();
}

Status DbfTable::SetProductionIndex(bool on) {
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  if (options_.read_only) return Status::Make(StatusCode::kReadOnly, path_, "the table is read-only");
  uint8_t flags = on ? (flags_ | kFlagProductionIndex) : (flags_ & ~kFlagProductionIndex);
  if (flags == flags_) return Status::Ok();
  char b = static_cast<char>(flags);
  XB_DB_RETURN_IF_ERROR(io_->WriteAt(28, &b, 1));
  flags_ = flags;
  raw_header_[28] = b;
  return Status::Ok();
}

Status DbfTable::Flush() {
  if (!io_) return Status::Ok();
  XB_DB_RETURN_IF_ERROR(WriteDeferred());
  if (header_dirty_ && !options_.read_only) XB_DB_RETURN_IF_ERROR(WriteHeader());
  if (options_.read_only) return Status::Ok();
  XB_DB_RETURN_IF_ERROR(io_->Sync());
  if (memo_) XB_DB_RETURN_IF_ERROR(memo_->Sync());
  return Status::Ok();
}

Status DbfTable::Close() {
  if (!io_) return Status::Ok();
  Status st = Flush();
  UnlockAll();
  if (append_locked_) UnlockAppend();
  memo_.reset();
  io_.reset();
  deferred_records_ = 0;  // lost with the handle when Flush could not write them (st says so)
  DropCache();
  return st;
}

// ---------------------------------------------------------------------------------------------
// Records

std::string DbfTable::BlankRecord() const {
  std::string r(record_length_, ' ');
  for (const auto& f : fields_) {
    bool zero = f.type == 'I' || f.type == 'B' || f.type == 'Y' || f.type == 'T' ||
                f.type == 'V' || f.type == 'Q' || (f.IsMemo() && f.width == 4);
    if (zero) std::fill_n(r.begin() + f.offset, f.width, '\0');
  }
  if (null_flags_offset_ >= 0) std::fill_n(r.begin() + null_flags_offset_, null_flags_width_, '\0');
  return r;
}

void DbfTable::DropCache() {
  assert(deferred_records_ == 0);
  for (auto& [number, block] : cache_) arena_.Give(block.bytes);
  cache_.clear();
  last_block_ = nullptr;
}

// Writes every deferred record, block by block in file order, each block's changed stretch with
// one write.
Status DbfTable::WriteDeferred() {
  if (deferred_records_ == 0) return Status::Ok();
  std::vector<CachedBlock*> changed;
  for (auto& [number, block] : cache_) {
    if (block.changed_end > block.changed_first) changed.push_back(&block);
  }
  std::sort(changed.begin(), changed.end(), [](const CachedBlock* a, const CachedBlock* b) { return a->first < b->first; });
  for (CachedBlock* block : changed) XB_DB_RETURN_IF_ERROR(WriteDeferred(*block));
  deferred_records_ = 0;
  return Status::Ok();
}

Status DbfTable::WriteDeferred(CachedBlock& block) {
  if (block.changed_end <= block.changed_first) return Status::Ok();
  const uint32_t first = block.first + block.changed_first;
  const int64_t offset = header_length_ + int64_t{first - 1} * record_length_;
  Status st = io_->WriteAt(offset, block.bytes + size_t{block.changed_first} * record_length_,
                           size_t{block.changed_end - block.changed_first} * record_length_);  // [T3]
  if (!st.ok()) return st.WithRecord(first);
  block.changed_first = block.changed_end = 0;
  return Status::Ok();
}

char* DbfTable::BlockArena::Take(std::size_t bytes) {
  constexpr std::size_t kAlign = 64;
  constexpr std::size_t kHugeChunk = std::size_t{2} << 20;
  bytes = (bytes + kAlign - 1) / kAlign * kAlign;
  if (bytes != slot_bytes_) {  // another record length: start over
    chunks_.clear();
    free_.clear();
    slot_bytes_ = bytes;
    left_ = 0;
    next_chunk_ = 0;
  }
  if (!free_.empty()) {
    char* slot = free_.back();
    free_.pop_back();
    return slot;
  }
  if (left_ < bytes) {
    next_chunk_ = next_chunk_ == 0 ? 4 * bytes : std::min(2 * next_chunk_, std::max(kHugeChunk, bytes));
    const std::size_t align = next_chunk_ >= kHugeChunk ? kHugeChunk : kAlign;
    const std::size_t size = (next_chunk_ + align - 1) / align * align;
    char* chunk = static_cast<char*>(std::aligned_alloc(align, size));
    if (chunk == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (align == kHugeChunk) (void)madvise(chunk, size, MADV_HUGEPAGE);
#endif
    chunks_.emplace_back(chunk);
    next_ = chunk;
    left_ = size;
  }
  char* slot = next_;
  next_ += bytes;
  left_ -= bytes;
  return slot;
}

uint32_t DbfTable::RecordsPerBlock() const {
  return std::max<uint32_t>(1, static_cast<uint32_t>(kBlockBytes / std::max<uint32_t>(1, record_length_)));
}

DbfTable::CachedBlock* DbfTable::FindBlock(uint32_t recno) {
  const uint32_t number = (recno - 1) / RecordsPerBlock();
  if (last_block_ != nullptr && last_block_number_ == number) return last_block_;
  auto it = cache_.find(number);
  if (it == cache_.end()) return nullptr;
  last_block_ = &it->second;
  last_block_number_ = number;
  return last_block_;
}

// The cached block holding `recno`, read when it is not there (or ends before it).
Result<DbfTable::CachedBlock*> DbfTable::BlockFor(uint32_t recno) {
  CachedBlock* block = FindBlock(recno);
  if (block == nullptr || recno >= block->first + block->count) {
    auto filled = FillCache(recno);
    if (!filled.ok()) return filled.status();
    block = filled.value();
  }
  block->used = ++cache_clock_;
  return block;
}

// Reads the block holding `recno` (every record of it the table has) into the cache, making room
// by dropping the block used longest ago.
Result<DbfTable::CachedBlock*> DbfTable::FillCache(uint32_t recno) {
  const uint32_t per_block = RecordsPerBlock();
  const uint32_t number = (recno - 1) / per_block;
  const size_t max_blocks = options_.exclusive ? kExclusiveCacheBytes / kBlockBytes : kSharedCacheBlocks;
  if (cache_.count(number) == 0 && cache_.size() >= max_blocks) {
    auto oldest = std::min_element(cache_.begin(), cache_.end(),
                                   [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    XB_DB_RETURN_IF_ERROR(WriteDeferred(oldest->second));
    arena_.Give(oldest->second.bytes);
    cache_.erase(oldest);
  }
  last_block_ = nullptr;
  CachedBlock& block = cache_[number];
  XB_DB_RETURN_IF_ERROR(WriteDeferred(block));  // a block read again keeps its changes
  block.first = number * per_block + 1;
  block.count = 0;
  const uint32_t n = std::min(per_block, record_count_ - block.first + 1);
  if (block.bytes == nullptr) block.bytes = arena_.Take(size_t{per_block} * record_length_);
  const int64_t offset = header_length_ + int64_t{block.first - 1} * record_length_;
  size_t got = 0;
  Status st = io_->ReadAt(offset, block.bytes, size_t{n} * record_length_, got);
  if (st.ok() && got < size_t{recno - block.first + 1} * record_length_) {
    // The file shrank under us (cut by something outside the engine).
    st = Status::Corrupt(path_, "record " + std::to_string(recno) + " lies past the end of the file",
                         header_length_ + int64_t{recno - 1} * record_length_, recno);
  }
  if (!st.ok()) {
    arena_.Give(block.bytes);
    cache_.erase(number);
    return st;
  }
  block.count = static_cast<uint32_t>(got / record_length_);
  cache_generation_ = g_write_generation;
  return &block;
}

Status DbfTable::CheckOpen() const {
  if (io_) return Status::Ok();
  return Status::Make(StatusCode::kIoError, path_, "the table was closed by a failed rewrite");
}

Status DbfTable::ReadRecord(uint32_t recno, std::string& out, bool fresh) {
  if (!io_) return CheckOpen();
  if (recno < 1 || recno > record_count_) {
    return Status::Make(StatusCode::kInvalid, path_,
                        "record " + std::to_string(recno) + " does not exist")
        .WithRecord(recno);
  }
  // [T6]
  if (!options_.exclusive && (fresh || cache_generation_ != g_write_generation)) DropCache();
  auto block = BlockFor(recno);
  if (!block.ok()) return block.status();
  out.assign(block.value()->bytes + size_t{recno - block.value()->first} * record_length_, record_length_);
  return Status::Ok();
}

Status DbfTable::WriteRecord(uint32_t recno, std::string_view record) {
  assert(record.size() == record_length_);
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  if (options_.read_only) return Status::Make(StatusCode::kReadOnly, path_, "the table is read-only");
  if (recno < 1 || recno > record_count_) {
    return Status::Make(StatusCode::kInvalid, path_,
                        "record " + std::to_string(recno) + " does not exist")
        .WithRecord(recno);
  }
  if (options_.exclusive) return DeferWrite(recno, record);
  const int64_t offset = header_length_ + int64_t{recno - 1} * record_length_;
  Status st = io_->WriteAt(offset, record.data(), record.size());  // [T3]
  if (!st.ok()) {
    DropCache();
    return st.WithRecord(recno);
  }
  if (CachedBlock* block = FindBlock(recno); block != nullptr && recno < block->first + block->count) {
    std::memcpy(block->bytes + size_t{recno - block->first} * record_length_, record.data(),
                record_length_);
  }
  if (!options_.exclusive) cache_generation_ = ++g_write_generation;
  header_dirty_ = true;
  return Status::Ok();
}

// In exclusive use nobody else reads the file: a changed record waits in its cache block and the
// block's changed stretch is written when the block leaves the cache, when the changes waiting
// pass kDeferredBytes, or by Flush (COMMIT, close, every rewrite).
Status DbfTable::DeferWrite(uint32_t recno, std::string_view record) {
  auto found = BlockFor(recno);
  if (!found.ok()) return found.status();
  CachedBlock* block = found.value();
  const uint32_t at = recno - block->first;
  std::memcpy(block->bytes + size_t{at} * record_length_, record.data(), record_length_);
  if (block->changed_end <= block->changed_first) {
    block->changed_first = at;
    block->changed_end = at + 1;
  } else {
    block->changed_first = std::min(block->changed_first, at);
    block->changed_end = std::max(block->changed_end, at + 1);
  }
  header_dirty_ = true;
  if (++deferred_records_ * record_length_ >= kDeferredBytes) return WriteDeferred();
  return Status::Ok();
}

Result<uint32_t> DbfTable::AppendRecord(std::string_view record) {
  assert(record.size() == record_length_);
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  if (options_.read_only) return Status::Make(StatusCode::kReadOnly, path_, "the table is read-only");
  // [T4] the append lock, unless this handle already holds it or the file lock.
  const bool take_lock = !options_.exclusive && !file_locked_ && !append_locked_;
  if (take_lock && !io_->TryLock(kLockHeaderOffset, 1, true)) {
    return Status::Make(StatusCode::kLockFailed, path_, "the table is locked for appending");
  }
  struct Release {
    DbfIo* io;
    bool on;
    ~Release() {
      if (on) io->Unlock(kLockHeaderOffset, 1);
    }
  } release{io_.get(), take_lock};
  if (!options_.exclusive) XB_DB_RETURN_IF_ERROR(RefreshRecordCount());
  if (record_count_ >= kMaxRecords) {
    return Status::Make(StatusCode::kIoError, path_, "the table is full");
  }
  const uint32_t recno = record_count_ + 1;
  const int64_t offset = header_length_ + int64_t{recno - 1} * record_length_;
  std::string buf;
  buf.reserve(record.size() + 1);
  buf.append(record);
  buf.push_back(kEof);
  Status st = io_->WriteAt(offset, buf.data(), buf.size());
  if (!st.ok()) return st.WithRecord(recno);
  record_count_ = recno;
  if (options_.exclusive) {
    header_dirty_ = true;  // written by Flush/Close; the file already holds the record
  } else {
    char c[4];
    PutLe32(c, recno);
    st = io_->WriteAt(4, c, 4);
    if (!st.ok()) {
      record_count_ = recno - 1;  // the record is not committed until the count says so [T2]
      return st.WithRecord(recno);
    }
    header_dirty_ = true;
  }
  // The block that ends where the new record goes takes it too.
  if (CachedBlock* block = FindBlock(recno);
      block != nullptr && block->first + block->count == recno) {
    std::memcpy(block->bytes + size_t{block->count} * record_length_, record.data(),
                record_length_);
    ++block->count;
  }
  if (!options_.exclusive) cache_generation_ = ++g_write_generation;
  return recno;
}

Status DbfTable::AppendMany(std::string_view records) {
  assert(options_.exclusive && records.size() % record_length_ == 0);
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  XB_DB_RETURN_IF_ERROR(WriteDeferred());
  if (options_.read_only) return Status::Make(StatusCode::kReadOnly, path_, "the table is read-only");
  if (records.empty()) return Status::Ok();
  const uint64_t n = records.size() / record_length_;
  if (record_count_ + n > kMaxRecords) return Status::Make(StatusCode::kIoError, path_, "the table is full");
  std::string buf;
  buf.reserve(records.size() + 1);
  buf.append(records);
  buf.push_back(kEof);
  const int64_t offset = header_length_ + int64_t{record_count_} * record_length_;
  XB_DB_RETURN_IF_ERROR(io_->WriteAt(offset, buf.data(), buf.size()));
  record_count_ += static_cast<uint32_t>(n);
  header_dirty_ = true;
  DropCache();
  return Status::Ok();
}

// ---------------------------------------------------------------------------------------------
// Values

Result<Value> DbfTable::GetValue(int index, std::string_view record) {
  assert(index >= 0 && index < FieldCount() && record.size() == record_length_);
  const FieldDesc& f = fields_[index];
  if (f.IsMemo() && !IsNull(f, record)) return ReadMemoValue(f, record.substr(f.offset, f.width));
  return DecodeValue(f, record);
}

bool DbfTable::IsNull(const FieldDesc& f, std::string_view record) const {
  if (f.null_bit < 0 || null_flags_offset_ < 0) return false;
  return (static_cast<unsigned char>(record[null_flags_offset_ + f.null_bit / 8]) >>
          (f.null_bit % 8)) & 1;
}

// The hot path of a scan: no memo, no failure, no Result.
Value DbfTable::DecodeValue(const FieldDesc& f, std::string_view record) const {
  auto bit_set = [&](int b) -> bool {
    if (b < 0 || null_flags_offset_ < 0) return false;
    return (static_cast<unsigned char>(record[null_flags_offset_ + b / 8]) >> (b % 8)) & 1;
  };
  if (bit_set(f.null_bit)) return Value();
  std::string_view bytes = record.substr(f.offset, f.width);
  switch (f.type) {
    case 'C': {
      // assign() copies through the library's memcpy; the inlined copy of a short text that
      // the constructor gets is several times slower in a scan.
      std::string s;
      s.assign(bytes.data(), bytes.size());
      return Value::Text(std::move(s));
    }
    case 'V':
    case 'Q': {
      if (bit_set(f.varlen_bit)) {
        size_t len = static_cast<unsigned char>(bytes.back());
        return Value::Text(bytes.substr(0, std::min<size_t>(len, bytes.size() - 1)));
      }
      return Value::Text(bytes);
    }
    case 'N':
    case 'F':
      return Value::Num(ParseNumber(bytes), IntegerWidth(f.width, f.decimals), f.decimals);
    case 'D':
      return Value::FromDate(DateFromKey(bytes));
    case 'L': {
      char c = bytes[0];
      return Value::Logical(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    case 'M':
    case 'G':
    case 'P':
    case 'W':
      return Value();  // read by ReadMemoValue
    case 'I':
      return Value::Num(static_cast<int32_t>(GetLe32(bytes.data())), 10, 0);
    case 'B': {
      double d;
      std::memcpy(&d, bytes.data(), 8);
      if (!std::isfinite(d)) d = 0;
      return Value::Num(d, 10, f.decimals);
    }
    case 'Y':
      return Value::Num(static_cast<double>(GetLe64(bytes.data())) / 10000.0, 15, 4);
    case 'T': {
      const int32_t jd = static_cast<int32_t>(GetLe32(bytes.data()));
      const uint32_t ms = GetLe32(bytes.data() + 4);
      if (jd <= 0) return Value::Text(std::string());
      int y, m, d;
      Date::FromJulian(jd).ToYmd(y, m, d);
      const uint32_t secs = std::min<uint32_t>(ms / 1000, 86399);
      char buf[32];
      std::snprintf(buf, sizeof buf, "%04d%02d%02d%02u%02u%02u", y, m, d, secs / 3600,
                    secs / 60 % 60, secs % 60);
      return Value::Text(std::string(buf));
    }
    default:
      return Value();
  }
}

Result<Value> DbfTable::ReadMemoValue(const FieldDesc& f, std::string_view bytes) {
  uint32_t block = 0;
  if (f.width == 4) {
    block = GetLe32(bytes.data());
  } else {
    size_t i = 0;
    while (i < bytes.size() && bytes[i] == ' ') ++i;
    if (i < bytes.size() && bytes[i] != '\0') {
      uint64_t v = 0;
      for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
        v = v * 10 + static_cast<uint64_t>(bytes[i] - '0');
      }
      if (v > 0xFFFFFFFFu) {
        return Status::Corrupt(path_, "field " + f.name + " holds a bad memo pointer",
                               f.offset);
      }
      block = static_cast<uint32_t>(v);
    }
  }
  if (block == 0) return Value::Memo(std::string());
  if (!memo_) return Status::Corrupt(path_, "memo field " + f.name + " without a memo file");
  auto text = memo_->Read(block);
  if (!text.ok()) {
    const Status& st = text.status();
    return Status::Corrupt(st.file(), st.message() + " (field " + f.name + " of " + path_ + ")",
                           st.offset());
  }
  return Value::Memo(std::move(text).value());
}

Status DbfTable::SetValue(int index, const Value& value, std::string& record) {
  assert(index >= 0 && index < FieldCount() && record.size() == record_length_);
  const FieldDesc& f = fields_[index];
  char* bytes = record.data() + f.offset;
  auto set_bit = [&](int b, bool on) {
    if (b < 0 || null_flags_offset_ < 0) return;
    auto& c = reinterpret_cast<unsigned char&>(record[null_flags_offset_ + b / 8]);
    c = on ? (c | (1u << (b % 8))) : (c & ~(1u << (b % 8)));
  };
  auto type_error = [&]() {
    return Status::Make(StatusCode::kDataType, path_,
                        "a value of type " + std::string(1, value.TypeLetter()) +
                            " does not go in field " + f.name + " of type " +
                            std::string(1, f.type));
  };
  const bool blank = value.IsNil();
  if (blank && f.null_bit >= 0) {
    set_bit(f.null_bit, true);
    return Status::Ok();
  }
  switch (f.type) {
    case 'C':
    case 'V':
    case 'Q': {
      if (!blank && !value.IsText()) return type_error();
      std::string_view s = blank ? std::string_view() : std::string_view(value.text());
      s = s.substr(0, f.width);
      std::memcpy(bytes, s.data(), s.size());
      if (f.type == 'C' || f.varlen_bit < 0) {
        std::memset(bytes + s.size(), ' ', f.width - s.size());
      } else {
        std::memset(bytes + s.size(), '\0', f.width - s.size());
        const bool short_value = s.size() < f.width;
        if (short_value) bytes[f.width - 1] = static_cast<char>(s.size());
        set_bit(f.varlen_bit, short_value);
      }
      break;
    }
    case 'N':
    case 'F': {
      if (!blank && !value.IsNumber()) return type_error();
      if (blank) {
        std::memset(bytes, ' ', f.width);
        break;
      }
      std::string s = StrOf(value.num(), f.width, f.decimals);
      if (s.size() != f.width || s.find('*') != std::string::npos) {  // [T9]
        return Status::Make(StatusCode::kDataWidth, path_,
                            "the value does not fit field " + f.name + " N(" +
                                std::to_string(f.width) + "," + std::to_string(f.decimals) + ")");
      }
      std::memcpy(bytes, s.data(), f.width);
      break;
    }
    case 'D': {
      if (!blank && !value.IsDate()) return type_error();
      if (blank || value.date().empty()) {
        std::memset(bytes, ' ', 8);
        break;
      }
      int y, m, d;
      value.date().ToYmd(y, m, d);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
      std::memcpy(bytes, buf, 8);
      break;
    }
    case 'L':
      if (!blank && !value.IsLogical()) return type_error();
      bytes[0] = blank ? ' ' : (value.logical() ? 'T' : 'F');
      break;
    case 'M':
    case 'G':
    case 'P':
    case 'W': {
      if (!blank && !value.IsText()) return type_error();
      if (!memo_) return Status::Corrupt(path_, "memo field " + f.name + " without a memo file");
      uint32_t old_block = 0;
      if (f.width == 4) {
        old_block = GetLe32(bytes);
      } else {
        old_block = static_cast<uint32_t>(std::max(0.0, ParseNumber(std::string_view(bytes, 10))));
      }
      std::string_view s = blank ? std::string_view() : std::string_view(value.text());
      const MemoType type = f.type == 'M' ? MemoType::kText
                            : f.type == 'G' ? MemoType::kObject
                                            : MemoType::kPicture;
      auto block = memo_->Write(s, old_block, type);
      if (!block.ok()) return block.status();
      if (f.width == 4) {
        PutLe32(bytes, *block);
      } else if (*block == 0) {
        std::memset(bytes, ' ', 10);
      } else {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%10u", *block);
        std::memcpy(bytes, buf, 10);
      }
      break;
    }
    case 'I': {
      if (!blank && !value.IsNumber()) return type_error();
      double v = blank ? 0 : std::round(value.num());
      if (!(v >= -2147483647.0 && v <= 2147483647.0)) {
        return Status::Make(StatusCode::kDataWidth, path_, "the value does not fit field " + f.name);
      }
      PutLe32(bytes, static_cast<uint32_t>(static_cast<int32_t>(v)));
      break;
    }
    case 'B': {
      if (!blank && !value.IsNumber()) return type_error();
      double v = blank ? 0 : value.num();
      std::memcpy(bytes, &v, 8);
      break;
    }
    case 'Y': {
      if (!blank && !value.IsNumber()) return type_error();
      double v = blank ? 0 : std::round(value.num() * 10000.0);
      if (!(std::fabs(v) < 9.2e18)) {
        return Status::Make(StatusCode::kDataWidth, path_, "the value does not fit field " + f.name);
      }
      PutLe64(bytes, static_cast<int64_t>(v));
      break;
    }
    case 'T': {
      if (blank) {
        std::memset(bytes, 0, 8);
        break;
      }
      if (value.IsDate()) {
        PutLe32(bytes, static_cast<uint32_t>(value.date().julian()));
        PutLe32(bytes + 4, 0);
        break;
      }
      if (!value.IsText()) return type_error();
      const std::string& s = value.text();
      if (s.empty()) {
        std::memset(bytes, 0, 8);
        break;
      }
      int n[6] = {0, 0, 0, 0, 0, 0};
      const int lens[6] = {4, 2, 2, 2, 2, 2};
      size_t p = 0;
      for (int k = 0; k < 6; ++k) {
        for (int j = 0; j < lens[k]; ++j, ++p) {
          if (p >= s.size() || s[p] < '0' || s[p] > '9') return type_error();
          n[k] = n[k] * 10 + (s[p] - '0');
        }
      }
      Date d = Date::FromYmd(n[0], n[1], n[2]);
      if (d.empty() || n[3] > 23 || n[4] > 59 || n[5] > 59) return type_error();
      PutLe32(bytes, static_cast<uint32_t>(d.julian()));
      PutLe32(bytes + 4, static_cast<uint32_t>((n[3] * 3600 + n[4] * 60 + n[5]) * 1000));
      break;
    }
    default:
      return type_error();
  }
  set_bit(f.null_bit, false);
  return Status::Ok();
}

Value DbfTable::ConvertValue(int index, const Value& value) const {
  const char t = fields_[index].type;
  const bool want_memo = fields_[index].IsMemo();
  const bool want_text = t == 'C' || t == 'V' || t == 'Q' || want_memo;
  const bool want_number = t == 'N' || t == 'F' || t == 'I' || t == 'B' || t == 'Y';
  auto text = [&](std::string s) {
    return want_memo ? Value::Memo(std::move(s)) : Value::Text(std::move(s));
  };
  if (value.IsText()) {
    if (want_text || t == 'T') return t == 'T' ? Value::Text(value.text()) : text(value.text());
    if (want_number) return ValOf(value.text());
    if (t == 'D') {
      // As STOD: "YYYYMMDD"; anything else is the empty date.
      const std::string& s = value.text();
      int ymd[3] = {0, 0, 0};
      const int lens[3] = {4, 2, 2};
      size_t p = 0;
      for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < lens[k]; ++j, ++p) {
          if (p >= s.size() || s[p] < '0' || s[p] > '9') return Value::FromDate(Date());
          ymd[k] = ymd[k] * 10 + (s[p] - '0');
        }
      }
      return Value::FromDate(Date::FromYmd(ymd[0], ymd[1], ymd[2]));
    }
    if (t == 'L') {
      size_t i = value.text().find_first_not_of(' ');
      char c = i == std::string::npos ? ' ' : value.text()[i];
      return Value::Logical(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    return Value();
  }
  if (value.IsNumber()) {
    if (want_number) return value;
    if (want_text) return text(StrOf(value.number()));
    return Value();
  }
  if (value.IsDate()) {
    if (t == 'D' || t == 'T') return value;
    if (want_text) {
      if (value.date().empty()) return text(std::string(8, ' '));
      int y, m, d;
      value.date().ToYmd(y, m, d);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
      return text(buf);
    }
    return Value();
  }
  if (value.IsLogical()) {
    if (t == 'L') return value;
    if (want_text) return text(value.logical() ? "T" : "F");
    return Value();
  }
  return Value();
}

// ---------------------------------------------------------------------------------------------
// Locks [T7]

Status DbfTable::LockRecord(uint32_t recno) {
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  if (HoldsRecordLock(recno) || file_locked_) return Status::Ok();
  if (!options_.exclusive) {
    if (recno < 1 || recno > kMaxRecords) {
      return Status::Make(StatusCode::kInvalid, path_, "no such record to lock").WithRecord(recno);
    }
    if (!io_->TryLock(kLockHeaderOffset - recno, 1, !options_.read_only)) {
      return Status::Make(StatusCode::kLockFailed, path_, "the record is locked by another user")
          .WithRecord(recno);
    }
    DropCache();  // [T6] a record read under its lock comes from the file
    Status st = RefreshRecordCount();
    if (!st.ok()) {
      io_->Unlock(kLockHeaderOffset - recno, 1);
      return st;
    }
  }
  record_locks_.push_back(recno);
  return Status::Ok();
}

Status DbfTable::UnlockRecord(uint32_t recno) {
  auto it = std::find(record_locks_.begin(), record_locks_.end(), recno);
  if (it == record_locks_.end()) return Status::Ok();
  record_locks_.erase(it);
  if (!options_.exclusive && !file_locked_) {
    io_->Unlock(kLockHeaderOffset - recno, 1);
    DropCache();
  }
  return Status::Ok();
}

bool DbfTable::HoldsRecordLock(uint32_t recno) const {
  return file_locked_ ||
         std::find(record_locks_.begin(), record_locks_.end(), recno) != record_locks_.end();
}

Status DbfTable::LockFile() {
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  if (file_locked_) return Status::Ok();
  if (!options_.exclusive) {
    if (!io_->TryLock(kLockFileStart, kLockHeaderOffset - kLockFileStart + 1, !options_.read_only)) {
      return Status::Make(StatusCode::kLockFailed, path_, "the table is locked by another user");
    }
    DropCache();
    Status st = RefreshRecordCount();
    if (!st.ok()) {
      io_->Unlock(kLockFileStart, kLockHeaderOffset - kLockFileStart + 1);
      return st;
    }
  }
  // The file lock covers every record lock this handle held; they end with it.
  record_locks_.clear();
  file_locked_ = true;
  return Status::Ok();
}

Status DbfTable::UnlockFile() {
  if (!file_locked_) return Status::Ok();
  file_locked_ = false;
  if (!options_.exclusive) {
    io_->Unlock(kLockFileStart, kLockHeaderOffset - kLockFileStart + 1);
    // The range covered the append byte too; keep an explicitly taken append lock.
    if (append_locked_) io_->TryLock(kLockHeaderOffset, 1, true);
    DropCache();
  }
  return Status::Ok();
}

Status DbfTable::LockAppend() {
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  if (append_locked_) return Status::Ok();
  if (!options_.exclusive && !file_locked_) {
    if (!io_->TryLock(kLockHeaderOffset, 1, !options_.read_only)) {
      return Status::Make(StatusCode::kLockFailed, path_, "the table is locked for appending");
    }
    DropCache();
    Status st = RefreshRecordCount();
    if (!st.ok()) {
      io_->Unlock(kLockHeaderOffset, 1);
      return st;
    }
  }
  append_locked_ = true;
  return Status::Ok();
}

Status DbfTable::UnlockAppend() {
  if (!append_locked_) return Status::Ok();
  append_locked_ = false;
  if (!options_.exclusive && !file_locked_) io_->Unlock(kLockHeaderOffset, 1);
  return Status::Ok();
}

Status DbfTable::UnlockAll() {
  std::vector<uint32_t> held = record_locks_;
  for (uint32_t r : held) UnlockRecord(r);
  return UnlockFile();
}

// ---------------------------------------------------------------------------------------------
// Rewrites [T8]

Status DbfTable::RequireRewrite(const char* what) const {
  XB_DB_RETURN_IF_ERROR(CheckOpen());
  if (!options_.exclusive) {
    return Status::Make(StatusCode::kNotExclusive, path_,
                        std::string(what) + " needs the table open exclusive");
  }
  if (options_.read_only) return Status::Make(StatusCode::kReadOnly, path_, "the table is read-only");
  return Status::Ok();
}

namespace {

// Writes the journal that makes the moves of a rewrite roll forward after a crash.
Status WriteJournal(const std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& moves) {
  std::string text;
  for (const auto& [from, to] : moves) text += from + "\t" + to + "\n";
  text += "end\n";
  return DbfIo::WriteSmallFile(JournalPath(path), text);
}

}  // namespace

// Builds the new table beside this one through `fill`, then moves it into place.
// `fill` receives the new table (open exclusive) and appends to it.
Status DbfTable::Rewrite(const std::vector<FieldSpec>* structure,
                         const std::function<Status(DbfTable&)>& fill) {
  const std::string new_dbf = NewDbfPath(path_);
  const std::string new_fpt = NewFptPath(path_, version_ == TableVersion::kDbase3Memo);
  DbfIo::Remove(new_dbf);
  DbfIo::Remove(new_fpt);
  std::unique_ptr<DbfTable> fresh;
  if (structure == nullptr) {
    // Same structure: the header bytes are kept exactly (flags, reserved bytes, backlink).
    std::unique_ptr<FptFile> memo;
    if (memo_) {
      auto m = FptFile::Create(new_fpt, memo_->block_size(), memo_->format());
      if (!m.ok()) return m.status();
      memo = std::move(m).value();
      XB_DB_RETURN_IF_ERROR(memo->Sync());
      memo.reset();
    }
    auto io = DbfIo::Create(new_dbf);
    if (!io.ok()) return io.status();
    std::string h = raw_header_;
    PutLe32(h.data() + 4, 0);
    h.push_back(kEof);
    XB_DB_RETURN_IF_ERROR((*io)->WriteAt(0, h.data(), h.size()));
    fresh.reset(new DbfTable());
    fresh->path_ = new_dbf;
    fresh->options_.exclusive = true;
    fresh->io_ = std::move(io).value();
    XB_DB_RETURN_IF_ERROR(fresh->Load());
  } else {
    CreateOptions co;
    co.version = version_;  // the same family; Create picks 0x03 / 0xF5 by the memo fields
    co.memo_block_size = memo_ ? memo_->block_size() : kFptDefaultBlockSize;
    co.code_page = code_page_;
    auto t = Create(new_dbf, *structure, co);
    if (!t.ok()) return t.status();
    fresh = std::move(t).value();
    if (HasProductionIndex()) XB_DB_RETURN_IF_ERROR(fresh->SetProductionIndex(true));
  }
  Status st = fill(*fresh);
  if (st.ok()) st = fresh->Close();  // header written, data synced, handles closed
  const bool fresh_has_memo = fresh->HasMemo() || DbfIo::Exists(new_fpt);
  fresh.reset();
  if (!st.ok()) {
    DbfIo::Remove(new_dbf);
    DbfIo::Remove(new_fpt);
    return st;
  }
  const std::string memo_target =
      memo_ ? memo_->path() : MemoPathFor(path_, version_ == TableVersion::kDbase3Memo);
  std::vector<std::pair<std::string, std::string>> moves;
  if (fresh_has_memo) moves.emplace_back(new_fpt, memo_target);
  moves.emplace_back(new_dbf, path_);
  st = WriteJournal(path_, moves);
  if (!st.ok()) {
    DbfIo::Remove(JournalPath(path_));
    DbfIo::Remove(new_dbf);
    DbfIo::Remove(new_fpt);
    return st;
  }
  // From here the journal finishes the moves if this process stops; the memo file goes first.
  if (fresh_has_memo) {
    st = memo_ ? memo_->ReplaceWith(new_fpt) : DbfIo::ReplaceFile(new_fpt, memo_target);
  }
  if (st.ok()) st = io_->ReplaceWith(new_dbf);
  if (!st.ok()) {
    // Perhaps half moved: finish the moves from the journal now and reopen; when even that
    // fails the handle stays closed and the next open rolls forward.
    memo_.reset();
    io_.reset();
    if (RollForward(path_).ok()) {
      auto io = DbfIo::Open(path_, true, true);
      if (io.ok()) {
        io_ = std::move(io).value();
        Status reload = Load();
        if (!reload.ok()) io_.reset();
      }
    }
    return st;
  }
  DbfIo::Remove(JournalPath(path_));
  memo_.reset();
  if (!fresh_has_memo && DbfIo::Exists(memo_target)) DbfIo::Remove(memo_target);
  header_dirty_ = false;
  return Load();
}

Status DbfTable::Zap() {
  XB_DB_RETURN_IF_ERROR(RequireRewrite("ZAP"));
  XB_DB_RETURN_IF_ERROR(Flush());
  return Rewrite(nullptr, [](DbfTable&) { return Status::Ok(); });
}

Status DbfTable::Pack(const std::function<void(uint32_t, uint32_t)>& progress) {
  XB_DB_RETURN_IF_ERROR(RequireRewrite("PACK"));
  XB_DB_RETURN_IF_ERROR(Flush());
  std::vector<int> memo_fields;
  for (int i = 0; i < FieldCount(); ++i) {
    if (fields_[i].IsMemo()) memo_fields.push_back(i);
  }
  return Rewrite(nullptr, [&](DbfTable& dest) -> Status {
    std::string rec;
    std::string out;
    const uint32_t total = record_count_;
    for (uint32_t r = 1; r <= total; ++r) {
      XB_DB_RETURN_IF_ERROR(ReadRecord(r, rec));
      if (progress) progress(r, total);
      if (IsDeleted(rec)) continue;
      for (int i : memo_fields) {
        const FieldDesc& f = fields_[i];
        // Copy the memo's bytes and type unchanged into the new memo file.
        auto v = GetValue(i, rec);
        if (!v.ok()) return Status(v.status()).WithRecord(r);
        if (v->IsNil()) continue;
        // Start from an empty pointer so the new file allocates fresh blocks.
        if (f.width == 4) {
          std::memset(rec.data() + f.offset, 0, 4);
        } else {
          std::memset(rec.data() + f.offset, ' ', 10);
        }
        Status st = dest.SetValue(i, *v, rec);
        if (!st.ok()) return st.WithRecord(r);
      }
      out.append(rec);
      if (out.size() >= kBulkBytes) {
        XB_DB_RETURN_IF_ERROR(dest.AppendMany(out));
        out.clear();
      }
    }
    return dest.AppendMany(out);
  });
}

Status DbfTable::Restructure(const std::vector<FieldSpec>& fields) {
  XB_DB_RETURN_IF_ERROR(RequireRewrite("restructure"));
  XB_DB_RETURN_IF_ERROR(Flush());
  return Rewrite(&fields, [&](DbfTable& dest) -> Status {
    std::vector<int> from(dest.FieldCount(), -1);
    for (int i = 0; i < dest.FieldCount(); ++i) from[i] = FieldIndex(dest.Field(i).name);
    std::string rec;
    std::string bulk;
    for (uint32_t r = 1; r <= record_count_; ++r) {
      XB_DB_RETURN_IF_ERROR(ReadRecord(r, rec));
      std::string out = dest.BlankRecord();
      SetDeleted(out, IsDeleted(rec));
      for (int i = 0; i < dest.FieldCount(); ++i) {
        if (from[i] < 0) continue;
        auto v = GetValue(from[i], rec);
        if (!v.ok()) return Status(v.status()).WithRecord(r);
        Value c = dest.ConvertValue(i, *v);
        if (c.IsNil()) continue;
        Status st = dest.SetValue(i, c, out);
        if (!st.ok()) return st.WithRecord(r);
      }
      bulk.append(out);
      if (bulk.size() >= kBulkBytes) {
        XB_DB_RETURN_IF_ERROR(dest.AppendMany(bulk));
        bulk.clear();
      }
    }
    return dest.AppendMany(bulk);
  });
}

Status DbfTable::CopyStructure(const std::string& dest, bool production_index) const {
  CreateOptions co;
  co.version = version_;
  co.memo_block_size = memo_ ? memo_->block_size() : kFptDefaultBlockSize;
  co.code_page = code_page_;
  auto t = Create(dest, Structure(), co);
  if (!t.ok()) return t.status();
  if (production_index) XB_DB_RETURN_IF_ERROR((*t)->SetProductionIndex(true));
  return (*t)->Close();
}

}  // namespace xb::db
