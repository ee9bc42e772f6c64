// Constants and small helpers shared by the table files (dbf_*.cpp); not for use elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/dbf_table.h"
#include "platform/db/status.h"

namespace xb::db::dbf_internal {

inline constexpr int kVfpBacklinkSize = 263;
inline constexpr uint32_t kMaxRecordLength = 65500;
// The record cache [T6]: blocks of about 32 KB; up to 32 MB of them for a table open exclusive
// (a walk in index order reads each block once), four in shared use (they are dropped at every
// lock anyway).
inline constexpr size_t kBlockBytes = 32 * 1024;
inline constexpr size_t kExclusiveCacheBytes = 32 * 1024 * 1024;
inline constexpr size_t kSharedCacheBlocks = 4;
inline constexpr size_t kStretchBytes = 4 * 1024;  // read of a block met first in shared use
// Changed records an exclusive handle keeps before writing them out.
inline constexpr size_t kDeferredBytes = kExclusiveCacheBytes;
inline constexpr size_t kBulkBytes = 1 << 20;  // records written at once by the rewrites
inline constexpr char kEof = 0x1A;

// Bumped by every record write and append of any table of this process: a shared handle's
// cache filled before another handle of the process wrote is not used [T6].
extern uint64_t g_write_generation;

inline bool IsVfpVersion(uint8_t v) { return v == 0x30 || v == 0x31 || v == 0x32; }
inline bool KnownVersion(uint8_t v) { return v == 0x03 || v == 0x83 || v == 0xF5 || IsVfpVersion(v); }

std::string Hex2(unsigned v);

inline bool ValidNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The memo file's path: the table's with the extension .fpt (.dbt for dBase III tables), in the
// case of the table's own extension, found without regard to case.
std::string MemoPathFor(const std::string& dbf_path, bool dbt);

// Beside-the-target names used by the rewrites [T8].
inline std::string StemOf(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    return path.substr(0, dot);
  }
  return path;
}
inline std::string NewDbfPath(const std::string& path) { return StemOf(path) + "_xbnew.dbf"; }
inline std::string NewFptPath(const std::string& path, bool dbt = false) {
  return StemOf(path) + (dbt ? "_xbnew.dbt" : "_xbnew.fpt");
}
inline std::string JournalPath(const std::string& path) { return StemOf(path) + "_xbnew.jnl"; }
inline std::string NewCdxPath(const std::string& path) { return StemOf(path) + "_xbnew.cdx"; }

// Finishes a rewrite that a crash interrupted after its journal was written [T8].
// REQUIRES: the caller holds no handle on the table or its memo file.
Status RollForward(const std::string& path);

// A number's integer-part display width for a field N(width, decimals).
inline int IntegerWidth(int width, int decimals) {
  int w = decimals > 0 ? width - decimals - 1 : width;
  return w < 1 ? 1 : w;
}

// Reads an N/F field's text as VAL does: leading blanks, sign, digits, one point; stops at the
// first other byte. Blank gives 0.
double ParseNumber(std::string_view s);

// What a descriptor read from a file says about its width, by type.
enum class DescriptorCheck { kOk, kBadWidth, kUnknownType };
DescriptorCheck CheckDescriptor(const FieldDesc& f);

// Gives a field to create its width and decimals from `spec` by type (`vfp`: the table is Visual
// FoxPro); *memo is set for a memo field. Fails with kInvalid naming `path` for a bad width or
// decimals, an unknown type or a type the table version lacks. REQUIRES: f->name is set.
Status SizeField(const std::string& path, const FieldSpec& spec, bool vfp, FieldDesc* f, bool* memo);

}  // namespace xb::db::dbf_internal
