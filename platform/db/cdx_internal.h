// Small helpers shared by the files of the compound index (cdx_*.cpp); not for use elsewhere.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/db/status.h"
#include "platform/os/status.h"

namespace xb::db::cdx_internal {

// [C5] The byte of the .cdx that readers lock shared and writers exclusive.
inline constexpr uint64_t kIndexLockByte = 0x7FFFFFFE;
// Deeper trees are damage [C2].
inline constexpr int kMaxDepth = 64;

// (key a, record ra) against (key b, record rb) in the order of [C1]: <0, 0, >0.
inline int CompareEntry(const uint8_t* a, uint32_t ra, const uint8_t* b, uint32_t rb, int k) {
  const int c = std::memcmp(a, b, static_cast<std::size_t>(k));
  if (c != 0) return c;
  return ra < rb ? -1 : ra > rb ? 1 : 0;
}

inline const uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// A tag name as stored in the directory, without its blank or NUL padding.
inline std::string TrimName(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return std::string(s.substr(0, n));
}

inline Status FromOs(const os::Status& s, const std::string& path) {
  return Status::Os(s.os_code(), path, s.detail());
}

}  // namespace xb::db::cdx_internal
