#include "platform/xbase/text.h"

#include "platform/os/cp1252.h"

namespace xb {
namespace {

// Letters of Windows-1252: ASCII letters, the accented letters, and ß ª º ƒ µ.
constexpr auto kAlpha = [] {
  std::array<bool, 256> alpha{};
  for (int c = 'A'; c <= 'Z'; ++c) alpha[c] = alpha[c + 32] = true;
  for (int c = 0xC0; c <= 0xFF; ++c) alpha[c] = c != 0xD7 && c != 0xF7;
  for (int c : {0x83, 0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F, 0xAA, 0xB5, 0xBA}) alpha[c] = true;
  return alpha;
}();

}  // namespace

std::string Cp1252FromUtf8(std::string_view utf8) { return os::Cp1252FromUtf8(utf8); }
std::string Utf8FromCp1252(std::string_view cp1252) { return os::Utf8FromCp1252(cp1252); }

char ToUpper(char c) { return os::Cp1252Upper(c); }
char ToLower(char c) { return os::Cp1252Lower(c); }
bool IsAlpha(char c) { return kAlpha[static_cast<unsigned char>(c)]; }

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

}  // namespace xb
