// Index keys as bytes. Every key type is encoded so that comparing keys as unsigned bytes gives the
// order xBase gives the values: character keys are the Windows-1252 text padded with blanks to the
// tag's key length; numbers and dates are IEEE doubles written big-endian with the sign bit flipped
// (negative values have every bit inverted); logical keys are "T" or "F".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb::db {

enum class KeyType : uint8_t { kCharacter, kNumeric, kDate, kLogical };

// 'C', 'N', 'D' or 'L'.
char KeyTypeLetter(KeyType type);

// The byte that fills a key at its end and that leaves compress away: blank for character keys,
// 0x00 for the others.
inline uint8_t PadByte(KeyType type) { return type == KeyType::kCharacter ? 0x20 : 0x00; }

// The key type and length of a key expression's result, as INDEX ON fixes them on a blank record:
// C gives its length, N and D give 8, L gives 1. Nullopt for other value types (arrays, nil...) and
// for character results longer than 240 bytes or empty.
struct KeyShape {
  KeyType type = KeyType::kCharacter;
  int length = 0;
};
std::optional<KeyShape> KeyShapeOf(const Value& v);

std::string EncodeDouble(double v);
double DecodeDouble(std::string_view key);  // REQUIRES: key.size() == 8
std::string EncodeCharacter(std::string_view text, int key_len);

// The key of `v` in a tag of this shape; nullopt when the value's type does not match (a key
// expression that changed type from record to record). Character values are cut or padded.
std::optional<std::string> EncodeKey(const Value& v, const KeyShape& shape);

// A search key for SEEK: for character tags the text as given (not padded, so that it matches
// as a prefix) cut to the key length; for the other types the full encoding. Nullopt on a type
// mismatch.
std::optional<std::string> EncodeSearchKey(const Value& v, const KeyShape& shape);

// A readable form of a key for messages and dumps: text for C and L, the number for N, YYYYMMDD
// (or blank) for D.
std::string DescribeKey(std::string_view key, KeyType type);

}  // namespace xb::db
