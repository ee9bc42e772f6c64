/*
 * Implements the Windows-1252 text helpers. Conversions and single-byte case go to the os
 * code-page routines, and the string forms apply them byte by byte to a copy. The trims return
 * views into their input, using either spaces only or white space.
 */
#include "platform/xbase/text.h"

#include "platform/os/cp1252.h"

namespace xb {
namespace {

// What the white-space trims take: blanks, tabs and line ends.
constexpr std::string_view kWhiteSpace = " \t\r\n";

// Letters of Windows-1252: ASCII letters, the accented letters, and ß ª º ƒ µ.
constexpr auto kAlpha = [] {
  std::array<bool, 256> alpha{};
  // Adding 32 gives the lower-case ASCII partner, so 'A' (65) also marks 'a' (97).
  for (int c = 'A'; c <= 'Z'; ++c) alpha[c] = alpha[c + 32] = true;
  // The whole range 0xC0 to 0xFF is marked except 0xD7 and 0xF7.
  for (int c = 0xC0; c <= 0xFF; ++c) alpha[c] = c != 0xD7 && c != 0xF7;
  for (int c : {0x83, 0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F, 0xAA, 0xB5, 0xBA}) alpha[c] = true;
  return alpha;
}();

}  // namespace

std::string Cp1252FromUtf8(std::string_view utf8) { return os::Cp1252FromUtf8(utf8); }
std::string Utf8FromCp1252(std::string_view cp1252) { return os::Utf8FromCp1252(cp1252); }

char ToUpper(char c) { return os::Cp1252Upper(c); }
char ToLower(char c) { return os::Cp1252Lower(c); }
// The cast makes bytes above 0x7F index 128 to 255 rather than a negative position.
bool IsAlpha(char c) { return kAlpha[static_cast<unsigned char>(c)]; }

char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ToUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ToUpperAscii(c);
  return out;
}

std::string ToUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ToUpper(c);
  return out;
}

std::string ToLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ToLower(c);
  return out;
}

std::string_view TrimLeadingBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  // An empty or all-blank text gives an empty view instead of reaching substr with npos.
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

std::string_view TrimTrailingBlanks(std::string_view s) {
  const std::size_t last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

std::string_view TrimBlanks(std::string_view s) { return TrimTrailingBlanks(TrimLeadingBlanks(s)); }

std::string_view TrimLeadingWhiteSpace(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kWhiteSpace);
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

// An all-white-space text is already empty after the leading trim, so the trailing search gets
// npos and returns the empty view.
std::string_view TrimWhiteSpace(std::string_view s) {
  s = TrimLeadingWhiteSpace(s);
  const std::size_t last = s.find_last_not_of(kWhiteSpace);
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

// An empty text counts as all white space.
bool IsAllWhiteSpace(std::string_view s) {
  return s.find_first_not_of(kWhiteSpace) == std::string_view::npos;
}

}  // namespace xb
