// Windows-1252, the code page of every text and file name the system holds, and its conversion
// to and from UTF-8 (the Linux file names, the terminal). The runtime's text helpers build on
// these; they live here because file names need them below the runtime.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xb::os {

// Unicode code points of the bytes 0x80..0x9F; the five undefined codes (0x81 0x8D 0x8F 0x90
// 0x9D) keep their own number, the C1 control of the same value.
inline constexpr char16_t kCp1252HighCodePoints[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Windows-1252 byte of a Unicode code point, or -1 when the code page lacks it (the C1
// controls U+0080..U+009F included). constexpr, so the runtime's `_w` literals convert at
// compile time with the same code as Cp1252FromUtf8.
constexpr int Cp1252FromCodePoint(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  if (cp < 0xA0) return -1;
  for (int i = 0; i < 32; ++i) {
    if (kCp1252HighCodePoints[i] == cp) return 0x80 + i;
  }
  return -1;
}

// Decodes one UTF-8 sequence at s[i] and advances i past it. Returns 0xFFFD for a malformed or
// overlong sequence. REQUIRES: i < s.size().
constexpr char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  const int extra = b0 >= 0xF8 ? -1 : b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t cp = b0 & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return 0xFFFD;
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra]) return 0xFFFD;
  return cp;
}

// UTF-8 to Windows-1252. A character the code page lacks becomes '?'; a malformed sequence too.
// The C1 controls U+0080..U+009F come back as the byte of the same number, so that
// Cp1252FromUtf8(Utf8FromCp1252(s)) == s for every s.
std::string Cp1252FromUtf8(std::string_view utf8);

// Windows-1252 to UTF-8. The five undefined codes (0x81 0x8D 0x8F 0x90 0x9D) map to the C1
// controls of the same number, so no byte is lost.
std::string Utf8FromCp1252(std::string_view cp1252);

// Upper case of one Windows-1252 byte: ASCII letters and the accented letters (á→Á, ñ→Ñ, ü→Ü,
// ÿ→Ÿ, š→Š, œ→Œ, ž→Ž). ß and µ have no single-byte upper case and stay.
char Cp1252Upper(char c);
char Cp1252Lower(char c);
// A whole Windows-1252 text in upper case (as Cp1252Upper).
std::string Cp1252UpperText(std::string_view s);

// Whether two Windows-1252 texts are equal without regard to case (as above).
bool Cp1252EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace xb::os
