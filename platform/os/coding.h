// Fixed-width integers in byte buffers, in either byte order. Every file format of the system
// (tables, memos, indexes, bitmaps, images, resources) reads and writes its integers through
// these: DecodeFixed*/EncodeFixed* are little-endian, DecodeBigEndian*/EncodeBigEndian* big-endian.
// The pointers need no alignment; `p` must hold the integer's bytes.
#pragma once

#include <cstdint>
#include <cstring>

namespace xb::os {

namespace coding_detail {
template <typename T>
inline T Load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
inline void Store(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}
}  // namespace coding_detail

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the coding helpers assume a little-endian host");

inline uint16_t DecodeFixed16(const void* p) { return coding_detail::Load<uint16_t>(p); }
inline uint32_t DecodeFixed32(const void* p) { return coding_detail::Load<uint32_t>(p); }
inline uint64_t DecodeFixed64(const void* p) { return coding_detail::Load<uint64_t>(p); }
inline void EncodeFixed16(void* p, uint16_t v) { coding_detail::Store(p, v); }
inline void EncodeFixed32(void* p, uint32_t v) { coding_detail::Store(p, v); }
inline void EncodeFixed64(void* p, uint64_t v) { coding_detail::Store(p, v); }

inline uint16_t DecodeBigEndian16(const void* p) { return __builtin_bswap16(DecodeFixed16(p)); }
inline uint32_t DecodeBigEndian32(const void* p) { return __builtin_bswap32(DecodeFixed32(p)); }
inline uint64_t DecodeBigEndian64(const void* p) { return __builtin_bswap64(DecodeFixed64(p)); }
inline void EncodeBigEndian16(void* p, uint16_t v) { EncodeFixed16(p, __builtin_bswap16(v)); }
inline void EncodeBigEndian32(void* p, uint32_t v) { EncodeFixed32(p, __builtin_bswap32(v)); }
inline void EncodeBigEndian64(void* p, uint64_t v) { EncodeFixed64(p, __builtin_bswap64(v)); }

}  // namespace xb::os
