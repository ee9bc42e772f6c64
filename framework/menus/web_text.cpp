/*
 * Escapes report texts for HTML and CSS one byte at a time, so every byte becomes itself, an
 * entity, a numeric reference or a CSS hexadecimal escape. Bytes 0x80 to 0x9F are first mapped to
 * their Unicode code points through the code page's table, so the reference names the right
 * character. HtmlEscape and HtmlEscapeBlanks share AppendHtml and differ only in how they write a
 * blank, while CssName and CssString each decide which bytes pass through unchanged.
 */
#include "framework/menus/web_text.h"

#include <cstdio>

#include "platform/os/cp1252.h"

namespace xb::framework {
namespace {

// In Windows-1252 only the bytes 0x80 to 0x9F mean something other than the code point of the same
// value, so only they go through the table; 0xF1 stays 241.
char32_t CodePointOf(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return os::kCp1252HighCodePoints[byte - 0x80];
  return byte;
}

void AppendNumericReference(std::string& out, unsigned char byte) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "&#%u;", static_cast<unsigned>(CodePointOf(byte)));
  out += buffer;
}

void AppendCssEscape(std::string& out, unsigned char byte) {
  char buffer[16];
  // The blank ends the escape, so a hexadecimal digit that follows is not read into it.
  std::snprintf(buffer, sizeof buffer, "\\%X ", static_cast<unsigned>(CodePointOf(byte)));
  out += buffer;
}

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

void AppendHtml(std::string& out, std::string_view text, bool blanks_as_nbsp) {
  // Each byte gives at least one output character, so the input's length is a lower bound on the
  // growth.
  out.reserve(out.size() + text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case ' ':
        if (blanks_as_nbsp) {
          out += "&nbsp;";
        } else {
          out += ' ';
        }
        break;
      default:
        // Control characters, DEL and every byte beyond ASCII become numeric references: 0xF1
        // gives "&#241;" and a tab gives "&#9;".
        if (c >= 0x80 || c < 0x20 || c == 0x7F) {
          AppendNumericReference(out, c);
        } else {
          out += ch;
        }
    }
  }
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
  std::string out;
  AppendHtml(out, text, false);
  return out;
}

std::string HtmlEscapeBlanks(std::string_view text) {
  std::string out;
  AppendHtml(out, text, true);
  return out;
}

std::string CssName(std::string_view text) {
  std::string out;
  // True at the start and after each blank, so a word's leading digit or '-' is escaped: "1a b2"
  // gives "\31 a b2".
  bool word_start = true;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = IsAsciiLetter(c) || c == '_' || c == ' ' || (c == '-' && !word_start) ||
                       (IsAsciiDigit(c) && !word_start);
    if (plain) {
      out += ch;
    } else {
      AppendCssEscape(out, c);
    }
    word_start = c == ' ';
  }
  return out;
}

std::string CssString(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\'' || c == '\\' || c < 0x20 || c >= 0x7F) {
      AppendCssEscape(out, c);
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace xb::framework
