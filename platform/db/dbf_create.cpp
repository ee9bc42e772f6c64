/*
 * Builds a new, empty table file from a list of field specs and opens it. The specs are checked,
 * normalised and sized one by one, and each field is given its record offset and, if nullable, a
 * null bit. The header and descriptor bytes are then put together in memory. The table file is
 * created first and the memo file second. The header is written only once both exist, and the
 * handle is then loaded into a DbfTable.
 */
#include <cstring>

#include "platform/db/dbf_internal.h"
#include "platform/db/dbf_io.h"
#include "platform/db/dbf_table.h"
#include "platform/db/fpt_file.h"
#include "platform/os/clock.h"
#include "platform/os/coding.h"
#include "platform/xbase/text.h"

namespace xb::db {

using namespace dbf_internal;

// ---------------------------------------------------------------------------------------------
// Creating

Result<std::unique_ptr<DbfTable>> DbfTable::Create(const std::string& path,
                                                   const std::vector<FieldSpec>& specs,
                                                   CreateOptions options) {
  // Every validation failure below is reported as kInvalid, naming the table path.
  auto bad = [&](const std::string& what) {
    return Status::Make(StatusCode::kInvalid, path, what);
  };
  // A table holds 1..255 specs, because each one becomes a 32-byte descriptor.
  if (specs.empty()) return bad("a table needs at least one field");
  if (specs.size() > 255) return bad("a table holds at most 255 fields");
  auto version = static_cast<uint8_t>(options.version);
  if (!KnownVersion(version)) return bad("unknown table type " + Hex2(version));
  const bool vfp = IsVfpVersion(version);

  std::vector<FieldDesc> fields;
  bool has_memo = false;
  int null_bits = 0;
  // The first field starts at byte 1, so byte 0 of every record belongs to no field.
  uint32_t offset = 1;
  for (const auto& s : specs) {
    FieldDesc f;
    // Names are cut to 10 characters, upper-cased and stripped of trailing blanks before the
    // check, so "ab c" becomes "AB C" and fails on its inner space.
    f.name = ToUpper(std::string_view(s.name).substr(0, 10));
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    bool name_ok = !f.name.empty();
    for (char c : f.name) name_ok = name_ok && ValidNameChar(c);
    if (!name_ok) return bad("bad field name \"" + s.name + "\"");
    // Duplicates are compared after this normalisation, so "Name" and "NAME " clash.
    for (const auto& g : fields) {
      if (g.name == f.name) return bad("field name " + f.name + " appears twice");
    }
    f.type = ToUpper(s.type);
    bool memo = false;
    XB_DB_RETURN_IF_ERROR(SizeField(path, s, vfp, &f, &memo));
    has_memo = has_memo || memo;
    f.offset = offset;
    if (s.nullable) {
      if (!vfp) return bad("field " + f.name + ": NULL needs a Visual FoxPro table");
      f.flags |= kFieldNullable;
      // Null bits are numbered in spec order over the nullable fields only.
      f.null_bit = null_bits++;
    }
    offset += f.width;
    fields.push_back(std::move(f));
  }
  // Rounds the bit count up to whole bytes: 3 nullable fields take 1 byte and 9 take 2. These
  // bytes follow the last field in each record.
  const int null_width = (null_bits + 7) / 8;
  const uint32_t record_length = offset + static_cast<uint32_t>(null_width);
  if (record_length > kMaxRecordLength) return bad("the record would be longer than 65,500 bytes");
  // The version follows the memo need: 0xF5 or 0x83 without a memo becomes 0x03, and 0x03 with a
  // memo becomes 0xF5. Visual FoxPro versions stay as given.
  if (!has_memo && (version == 0xF5 || version == 0x83)) version = 0x03;
  if (has_memo && version == 0x03) version = 0xF5;

  const size_t descriptors = fields.size() + (null_width > 0 ? 1 : 0);
  // A dBase table with two fields gets 32 + 64 + 1 = 97 header bytes. Visual FoxPro adds the
  // 263-byte backlink and possibly a _NullFlags descriptor.
  const uint32_t header_length =
      static_cast<uint32_t>(32 + 32 * descriptors + 1 + (vfp ? kVfpBacklinkSize : 0));
  std::string bytes(header_length + 1, '\0');
  char* h = bytes.data();
  h[0] = static_cast<char>(version);
  os::WallTime now = os::CurrentClock().Now();
  // The year byte is the year mod 100 for Visual FoxPro and years since 1900 otherwise.
  h[1] = static_cast<char>(vfp ? now.year % 100 : now.year - 1900);
  h[2] = static_cast<char>(now.month);
  h[3] = static_cast<char>(now.day);
  os::EncodeFixed32(h + 4, 0);
  os::EncodeFixed16(h + 8, static_cast<uint16_t>(header_length));
  os::EncodeFixed16(h + 10, static_cast<uint16_t>(record_length));
  h[28] = static_cast<char>(vfp && has_memo ? kFlagMemo : 0);
  h[29] = static_cast<char>(options.code_page);
  auto put_descriptor = [&](size_t i, const std::string& name, char type, uint32_t off,
                            uint8_t width, uint8_t decimals, uint8_t flags) {
    // Descriptor i sits at 32 + 32 * i. The zero-filled buffer pads the name, and the offset and
    // flags are written only for Visual FoxPro.
    char* d = h + 32 + 32 * i;
    std::memcpy(d, name.data(), name.size());
    d[11] = type;
    if (vfp) os::EncodeFixed32(d + 12, off);
    d[16] = static_cast<char>(width);
    d[17] = static_cast<char>(decimals);
    d[18] = static_cast<char>(vfp ? flags : 0);
  };
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldDesc& f = fields[i];
    put_descriptor(i, f.name, f.type, f.offset, f.width, f.decimals, f.flags);
  }
  if (null_width > 0) {
    // The null flags are exposed as one extra system field named _NullFlags, placed right after
    // the last user field.
    put_descriptor(fields.size(), "_NullFlags", '0', offset, static_cast<uint8_t>(null_width),
                   0, kFieldSystem | kFieldBinary);
  }
  // 0x0D ends the descriptors, and the byte after the header is the end-of-file mark of an empty
  // table.
  h[32 + 32 * descriptors] = 0x0D;
  bytes[header_length] = kEof;

  // The table file first: its share check fails before anything is touched when the table is
  // open elsewhere. Then the memo file (an existing one of any case is replaced); when that
  // fails the new table file goes again, so a table that needs a memo never exists without it.
  auto io = DbfIo::Create(path);
  if (!io.ok()) return io.status();
  if (has_memo) {
    // Only a 0x83 table gets a .dbt memo; all other memo tables get .fpt.
    const bool dbt = version == 0x83;
    auto m = FptFile::Create(MemoPathFor(path, dbt), options.memo_block_size,
                             dbt ? MemoFormat::kDbt : MemoFormat::kFpt);
    if (!m.ok()) {
      // The handle is dropped before the file is removed.
      io->reset();
      DbfIo::Remove(path);
      return m.status();
    }
  }
  XB_DB_RETURN_IF_ERROR((*io)->WriteAt(0, bytes.data(), bytes.size()));
  std::unique_ptr<DbfTable> t(new DbfTable());
  t->path_ = path;
  // The new table is handed back opened exclusive, then Load reads the header that was just
  // written.
  t->options_.exclusive = true;
  t->io_ = std::move(io).value();
  XB_DB_RETURN_IF_ERROR(t->Load());
  return t;
}

}  // namespace xb::db
