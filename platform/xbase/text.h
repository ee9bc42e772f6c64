// Texts. Every text the system holds in memory or in tables is Windows-1252, one byte per
// character: field widths, index keys and the password scrambler depend on it. Our C++ source is
// UTF-8, so a literal that the user sees is written as `"Atención"_w`, which converts it once, at
// compile time. Conversion back to UTF-8 happens only at the edges (drawing, terminal, file names).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xb {

namespace text_internal {

// Windows-1252 code of a Unicode code point, or -1 when the code page lacks it.
constexpr int Cp1252FromCodePoint(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  switch (cp) {
    case 0x20AC: return 0x80; case 0x201A: return 0x82; case 0x0192: return 0x83;
    case 0x201E: return 0x84; case 0x2026: return 0x85; case 0x2020: return 0x86;
    case 0x2021: return 0x87; case 0x02C6: return 0x88; case 0x2030: return 0x89;
    case 0x0160: return 0x8A; case 0x2039: return 0x8B; case 0x0152: return 0x8C;
    case 0x017D: return 0x8E; case 0x2018: return 0x91; case 0x2019: return 0x92;
    case 0x201C: return 0x93; case 0x201D: return 0x94; case 0x2022: return 0x95;
    case 0x2013: return 0x96; case 0x2014: return 0x97; case 0x02DC: return 0x98;
    case 0x2122: return 0x99; case 0x0161: return 0x9A; case 0x203A: return 0x9B;
    case 0x0153: return 0x9C; case 0x017E: return 0x9E; case 0x0178: return 0x9F;
    default: return -1;
  }
}

// Decodes one UTF-8 sequence at s[i]; advances i. Returns 0xFFFD on a malformed sequence.
constexpr char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t cp = b0 & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return 0xFFFD;
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return cp;
}

constexpr std::size_t CountCodePoints(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    DecodeUtf8(s, i);
    ++n;
  }
  return n;
}

template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {  // NOLINT: implicit by design
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
  constexpr std::string_view view() const { return {bytes, N - 1}; }
};

template <Utf8Literal L>
struct Cp1252Literal {
  static constexpr std::size_t kSize = CountCodePoints(L.view());
  static constexpr std::array<char, kSize + 1> kBytes = [] {
    std::array<char, kSize + 1> out{};
    std::string_view s = L.view();
    std::size_t o = 0;
    for (std::size_t i = 0; i < s.size();) {
      const int c = Cp1252FromCodePoint(DecodeUtf8(s, i));
      if (c < 0) throw "literal holds a character that Windows-1252 lacks";
      out[o++] = static_cast<char>(c);
    }
    return out;
  }();
};

}  // namespace text_internal

inline namespace literals {
// "Atención"_w: the Windows-1252 bytes of a UTF-8 source literal, converted at compile time.
// A character outside Windows-1252 is a compile error.
template <text_internal::Utf8Literal L>
constexpr std::string_view operator""_w() {
  using Lit = text_internal::Cp1252Literal<L>;
  return {Lit::kBytes.data(), Lit::kSize};
}
}  // namespace literals

// UTF-8 to Windows-1252 at run time (file names, terminal input). A character the code page lacks
// becomes '?'.
std::string Cp1252FromUtf8(std::string_view utf8);

// Windows-1252 to UTF-8, for the edges. The five undefined codes (0x81 0x8D 0x8F 0x90 0x9D) map to
// the C1 controls of the same number, so no byte is lost.
std::string Utf8FromCp1252(std::string_view cp1252);

// Upper and lower case over Windows-1252, accented letters included (á→Á, ñ→Ñ, ü→Ü, ÿ→Ÿ, š→Š,
// œ→Œ, ž→Ž). The German ß and µ have no single-byte upper case and stay as they are.
char ToUpper(char c);
char ToLower(char c);
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);

// Whether the byte is a letter in Windows-1252 (A-Z, a-z and the accented letters).
bool IsAlpha(char c);

}  // namespace xb
