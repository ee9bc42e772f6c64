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

#include "platform/os/cp1252.h"

namespace xb {

namespace text_internal {

using os::Cp1252FromCodePoint;
using os::DecodeUtf8;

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

// Upper case of a-z only, every other byte as it is: the rule of CDX tag names and of the words
// of an index key's text, which other engines of the family compare that way.
char ToUpperAscii(char c);
std::string ToUpperAscii(std::string_view s);

// Whether the byte is a letter in Windows-1252 (A-Z, a-z and the accented letters).
bool IsAlpha(char c);

// The trims. The xBase rule takes blanks (spaces) only, as TRIM, RTRIM and the field values of
// tables want; tabs and line ends stay. The white-space rule also takes tabs, carriage returns and
// line feeds, as LTRIM and ALLTRIM do at the front of a text (a memo line pasted in) and as a
// macro's text is read. The results borrow `s`.
std::string_view TrimBlanks(std::string_view s);          // blanks at both ends
std::string_view TrimLeadingBlanks(std::string_view s);
std::string_view TrimTrailingBlanks(std::string_view s);  // RTRIM
std::string_view TrimWhiteSpace(std::string_view s);      // white space at both ends
std::string_view TrimLeadingWhiteSpace(std::string_view s);
// Whether `s` holds nothing but white space (EMPTY() of a text).
bool IsAllWhiteSpace(std::string_view s);

}  // namespace xb
