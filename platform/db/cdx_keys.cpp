/*
 * Turns xBase values into the byte keys a tag stores and back into readable text. KeyShapeOf fixes
 * a tag's key type and length from one sample value. EncodeKey then gives every stored key that
 * same width, and EncodeSearchKey gives the shorter form that SEEK matches as a prefix.
 * DescribeKey reverses the encodings for messages, falling back to hex when the bytes cannot be a
 * number or a day.
 */
#include "platform/db/cdx_keys.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/db/cdx_format.h"
#include "platform/os/coding.h"

namespace xb::db {

char KeyTypeLetter(KeyType type) {
  switch (type) {
    case KeyType::kCharacter: return 'C';
    case KeyType::kNumeric: return 'N';
    case KeyType::kDate: return 'D';
    case KeyType::kLogical: return 'L';
  }
  return '?';
}

std::optional<KeyShape> KeyShapeOf(const Value& v) {
  switch (v.type()) {
    case Type::kText: {
      // An empty text or one past cdx::kMaxKeyLen gives no shape, so INDEX ON cannot fix a
      // character key of zero or oversized width.
      const auto n = static_cast<int>(v.text().size());
      if (n == 0 || n > cdx::kMaxKeyLen) return std::nullopt;
      return KeyShape{KeyType::kCharacter, n};
    }
    case Type::kNumber: return KeyShape{KeyType::kNumeric, 8};
    case Type::kDate: return KeyShape{KeyType::kDate, 8};
    case Type::kLogical: return KeyShape{KeyType::kLogical, 1};
    default: return std::nullopt;
  }
}

std::string EncodeDouble(double v) {
  // The comparison is true for -0.0 as well, and assigning 0 stores +0.0, so both zeros encode to
  // the same bytes.
  if (v == 0) v = 0;  // -0.0 sorts with +0.0
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  // Non-negative values get the sign bit set and negative values are fully inverted. For example,
  // 1.0 (0x3FF0...) becomes 0xBFF0..., -1.0 (0xBFF0...) becomes 0x400F... and -2.0 (0xC000...)
  // becomes 0x3FFF..., so the byte order is -2 < -1 < 1.
  bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
  std::string out(8, '\0');
  os::EncodeBigEndian64(out.data(), bits);
  return out;
}

double DecodeDouble(std::string_view key) {
  uint64_t bits = os::DecodeBigEndian64(key.data());
  // A set top bit can only come from a non-negative value, so clearing it restores the original;
  // otherwise every bit is inverted back.
  bits = (bits >> 63) != 0 ? bits & ~(uint64_t{1} << 63) : ~bits;
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::string EncodeCharacter(std::string_view text, int key_len) {
  // Cut, then padded with blanks: "ABCDEF" at key length 4 gives "ABCD", and "AB" gives "AB  ".
  std::string out(text.substr(0, static_cast<std::size_t>(key_len)));
  out.resize(static_cast<std::size_t>(key_len), ' ');
  return out;
}

std::optional<std::string> EncodeKey(const Value& v, const KeyShape& shape) {
  switch (shape.type) {
    case KeyType::kCharacter:
      if (!v.IsText()) return std::nullopt;
      return EncodeCharacter(v.text(), shape.length);
    case KeyType::kNumeric:
      if (!v.IsNumber()) return std::nullopt;
      return EncodeDouble(v.num());
    case KeyType::kDate:
      if (!v.IsDate()) return std::nullopt;
      return EncodeDouble(v.date().julian());
    case KeyType::kLogical:
      if (!v.IsLogical()) return std::nullopt;
      return std::string(1, v.logical() ? 'T' : 'F');
  }
  return std::nullopt;
}

std::optional<std::string> EncodeSearchKey(const Value& v, const KeyShape& shape) {
  if (shape.type == KeyType::kCharacter) {
    if (!v.IsText()) return std::nullopt;
    // The result is left unpadded, so "AB" on a four-byte tag matches both "AB  " and "ABCD" as a
    // prefix.
    return v.text().substr(0, static_cast<std::size_t>(shape.length));
  }
  return EncodeKey(v, shape);
}

std::string DescribeKey(std::string_view key, KeyType type) {
  char buf[64];
  switch (type) {
    case KeyType::kCharacter:
    case KeyType::kLogical: return std::string(key);
    case KeyType::kNumeric:
      if (key.size() != 8) break;
      std::snprintf(buf, sizeof buf, "%.15g", DecodeDouble(key));
      return buf;
    case KeyType::kDate: {
      if (key.size() != 8) break;
      const double jd = DecodeDouble(key);
      // NaN fails the comparison too, so any value outside the day range is shown as hex.
      if (!(jd >= 0 && jd < 1e8)) break;  // not a day number: shown as bytes
      const Date d = Date::FromJulian(static_cast<int32_t>(jd));
      // Eight blanks keep the width of a YYYYMMDD date.
      if (d.empty()) return "        ";
      int y = 0, m = 0, day = 0;
      d.ToYmd(y, m, day);
      std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, day);
      return buf;
    }
  }
  // Each byte becomes two lowercase hex digits, used for wrong-length N or D keys and for
  // out-of-range dates.
  std::string hex;
  for (unsigned char c : key) {
    std::snprintf(buf, sizeof buf, "%02x", c);
    hex += buf;
  }
  return hex;
}

}  // namespace xb::db
