/*
 * Converts text between UTF-8 and Windows-1252 and changes the case of Windows-1252 bytes. Both
 * conversions go through code points, with bytes 0x80..0x9F looked up in kCp1252HighCodePoints.
 * Case changes use two 256-entry tables built at compile time, so upper- and lowercasing keep each
 * text's length.
 */
#include "platform/os/cp1252.h"

#include <cstdint>

namespace xb::os {
namespace {

struct CaseTables {
  unsigned char upper[256];
  unsigned char lower[256];
};

constexpr CaseTables MakeCaseTables() {
  CaseTables t{};
  for (int c = 0; c < 256; ++c) {
    t.upper[c] = static_cast<unsigned char>(c);
    t.lower[c] = static_cast<unsigned char>(c);
  }
  // Each pair sets both directions; bytes never paired, such as digits or 0xDF, map to themselves.
  auto pair = [&t](int up, int low) {
    t.upper[low] = static_cast<unsigned char>(up);
    t.lower[up] = static_cast<unsigned char>(low);
  };
  for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
  for (int c = 0xC0; c <= 0xDE; ++c) {  // À..Þ with à..þ, except × and ÷
    if (c != 0xD7) pair(c, c + 32);
  }
  pair(0x8A, 0x9A);  // Š š
  pair(0x8C, 0x9C);  // Œ œ
  pair(0x8E, 0x9E);  // Ž ž
  pair(0x9F, 0xFF);  // Ÿ ÿ
  return t;
}

constexpr CaseTables kCase = MakeCaseTables();

}  // namespace

std::string Cp1252FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  // The loop relies on DecodeUtf8 moving i past each sequence; a code point with no byte becomes
  // '?'.
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = DecodeUtf8(utf8, i);
    int c = Cp1252FromCodePoint(cp);
    if (c < 0 && cp >= 0x80 && cp <= 0x9F) c = static_cast<int>(cp);  // C1 controls round-trip
    out.push_back(c < 0 ? '?' : static_cast<char>(c));
  }
  return out;
}

std::string Utf8FromCp1252(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size() + cp1252.size() / 8);
  for (char ch : cp1252) {
    const auto b = static_cast<unsigned char>(ch);
    char32_t cp = b;
    if (b >= 0x80 && b <= 0x9F) cp = kCp1252HighCodePoints[b - 0x80];
    // Writes one to three UTF-8 bytes; e.g. byte 0xE9 gives 0xC3 0xA9.
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

char Cp1252Upper(char c) { return static_cast<char>(kCase.upper[static_cast<unsigned char>(c)]); }
char Cp1252Lower(char c) { return static_cast<char>(kCase.lower[static_cast<unsigned char>(c)]); }

std::string Cp1252UpperText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Cp1252Upper(c);
  return out;
}

bool Cp1252EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Case mapping is byte for byte, so texts of different lengths can never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Cp1252Upper(a[i]) != Cp1252Upper(b[i])) return false;
  }
  return true;
}

}  // namespace xb::os
