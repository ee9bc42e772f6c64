#include "platform/xbase/text.h"

namespace xb {
namespace {

// Unicode code points of 0x80..0x9F in Windows-1252; the undefined ones keep their own number.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

struct CaseTables {
  unsigned char upper[256];
  unsigned char lower[256];
  bool alpha[256];
};

constexpr CaseTables MakeCaseTables() {
  CaseTables t{};
  for (int c = 0; c < 256; ++c) {
    t.upper[c] = static_cast<unsigned char>(c);
    t.lower[c] = static_cast<unsigned char>(c);
  }
  auto pair = [&t](int up, int low) {
    t.upper[low] = static_cast<unsigned char>(up);
    t.lower[up] = static_cast<unsigned char>(low);
    t.alpha[up] = t.alpha[low] = true;
  };
  for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
  // À..Þ pair with à..þ, except × (0xD7) and ÷ (0xF7).
  for (int c = 0xC0; c <= 0xDE; ++c) {
    if (c != 0xD7) pair(c, c + 32);
  }
  pair(0x8A, 0x9A);  // Š š
  pair(0x8C, 0x9C);  // Œ œ
  pair(0x8E, 0x9E);  // Ž ž
  pair(0x9F, 0xFF);  // Ÿ ÿ
  t.alpha[0xDF] = true;  // ß
  t.alpha[0xAA] = t.alpha[0xBA] = true;  // ª º
  t.alpha[0x83] = true;  // ƒ
  t.alpha[0xB5] = true;  // µ
  return t;
}

constexpr CaseTables kCase = MakeCaseTables();

}  // namespace

std::string Cp1252FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = text_internal::DecodeUtf8(utf8, i);
    int c = text_internal::Cp1252FromCodePoint(cp);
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
    if (b >= 0x80 && b <= 0x9F) cp = kHighControls[b - 0x80];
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

char ToUpper(char c) { return static_cast<char>(kCase.upper[static_cast<unsigned char>(c)]); }
char ToLower(char c) { return static_cast<char>(kCase.lower[static_cast<unsigned char>(c)]); }
bool IsAlpha(char c) { return kCase.alpha[static_cast<unsigned char>(c)]; }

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
