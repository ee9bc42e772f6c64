/*
 * Text helpers for panel records. QZCC_ESCAPE and QZCC_UNESCAPE percent-encode program parameters,
 * and STRING2ARRAY splits a text on a separator. ARRAY2STRING and ARRAY2XML turn a host array into
 * a fixed-width joined list or into the attachment list grouped by folder. Both array helpers go
 * through LinkListItems, so a one-element array whose text holds commas is treated as that
 * comma-separated list.
 */
#include "framework/services/panel_texts.h"

#include <algorithm>
#include <cstdio>

#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string ItemText(const Value& v) { return v.IsText() ? v.text() : std::string(); }

// A file's folder and name as the attachment list groups them.
std::pair<std::string, std::string> FolderAndName(std::string_view file) {
  // The part up to and including the last backslash is the folder. Both parts are uppercased and
  // trimmed.
  const size_t slash = file.rfind('\\');
  if (slash != std::string_view::npos) {
    return {std::string(TrimBlanks(ToUpper(file.substr(0, slash + 1)))),
            std::string(TrimBlanks(ToUpper(file.substr(slash + 1))))};
  }
  const bool drive = file.size() >= 2 && file[1] == ':';
  if (drive) {
    // A name after only a drive goes under that drive's root: "c:a.txt" gives "C:\" and "A.TXT".
    return {ToUpper(file.substr(0, 2)) + "\\", std::string(TrimBlanks(ToUpper(file.substr(2))))};
  }
  // A bare name is grouped under "\".
  return {"\\", std::string(TrimBlanks(ToUpper(file)))};
}

}  // namespace

std::string QZCC_ESCAPE(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsAsciiLetter(c)) {
      out += ch;
    } else {
      char hex[4];
      // Every byte that is not an ASCII letter becomes %XX, digits and blanks included: "a 1"
      // gives "a%20%31". hex holds the three characters and the terminator.
      std::snprintf(hex, sizeof(hex), "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string QZCC_UNESCAPE(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a '%' followed by two hex digits is decoded. Anything else, a trailing "%4" too, is
    // copied as it stands.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  // The '+' to blank step runs after decoding, so a "%2B" also ends up as a blank.
  for (char& c : out) {
    if (c == '+') c = ' ';
  }
  return out;
}

std::vector<std::string> STRING2ARRAY(std::string_view text, std::string_view separator) {
  std::vector<std::string> tokens;
  // An empty separator falls back to ",".
  if (separator.empty()) separator = ",";
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    const std::string_view token = text.substr(start, end == std::string_view::npos
                                                          ? std::string_view::npos
                                                          : end - start);
    // Tokens that are only blanks are dropped, and the others are kept untrimmed: "a,,b" gives
    // {"a","b"} and "a, b" gives {"a"," b"}.
    if (!TrimBlanks(token).empty()) tokens.emplace_back(token);
    if (end == std::string_view::npos) break;
    start = end + separator.size();
  }
  return tokens;
}

std::vector<std::string> LinkListItems(const Value& items) {
  std::vector<std::string> out;
  if (!items.IsArray() || items.array() == nullptr) return out;
  const auto& list = items.array()->items;
  // A single element that holds a comma is split as a list. Elements that are not text count as
  // empty.
  if (list.size() == 1 && ItemText(list[0]).find(',') != std::string::npos) {
    return STRING2ARRAY(ItemText(list[0]), ",");
  }
  for (const Value& v : list) out.push_back(ItemText(v));
  return out;
}

std::string JoinedItems(const Value& items, std::string_view separator) {
  std::string joined;
  bool first = true;
  for (const std::string& item : LinkListItems(items)) {
    if (!first) joined += separator;
    joined += TrimBlanks(item);
    first = false;
  }
  // Items are trimmed before joining, and the whole result is trimmed again.
  return std::string(TrimBlanks(joined));
}

std::string ARRAY2STRING(const Value& items, int width, std::string_view separator) {
  if (!items.IsArray() || items.array() == nullptr || items.array()->items.empty()) return "";
  std::string text = JoinedItems(items, separator);
  // The text is padded with blanks or cut to `width`. For example, {"a","b"}, width 5 and ";" give
  // "a;b  ". A width of zero or less gives "".
  text.resize(width > 0 ? static_cast<size_t>(width) : 0, ' ');
  return text;
}

std::string ARRAY2XML(const Value& files) {
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (const std::string& file : LinkListItems(files)) {
    auto [folder, name] = FolderAndName(file);
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const auto& g) { return g.first == folder; });
    if (it == groups.end()) {
      // Groups keep the order in which their folders first appear.
      groups.push_back({folder, {}});
      it = groups.end() - 1;
    }
    it->second.push_back(name);
  }
  std::string out;
  for (const auto& [folder, names] : groups) {
    out += "<DIR " + folder + ">";
    // "C:\D\a.txt", "c:\d\b.pdf" and "x.txt" give "<DIR C:\D\>A.TXT;B.PDF</DIR><DIR
    // \>X.TXT</DIR>".
    for (size_t i = 0; i < names.size(); ++i) out += (i == 0 ? "" : ";") + names[i];
    out += "</DIR>";
  }
  return out;
}

void RegisterPanelTextFunctions(FunctionTable& table) {
  table.Register("QZCC_ESCAPE", [](Args a) { return Value::Text(QZCC_ESCAPE(a[0].AsText())); });
  table.Register("QZCC_UNESCAPE",
                 [](Args a) { return Value::Text(QZCC_UNESCAPE(a[0].AsText())); });
  table.Register("STRING2ARRAY", [](Args a) {
    std::vector<Value> items;
    for (std::string& t : STRING2ARRAY(a[0].AsText(), a[1].IsText() ? a[1].text() : ",")) {
      items.push_back(Value::Text(std::move(t)));
    }
    return Value::NewArray(std::move(items));
  });
  table.Register("ARRAY2STRING", [](Args a) {
    // A missing width defaults to 512 and a missing separator to ";".
    return Value::Text(ARRAY2STRING(a[0], a[1].IsNumber() ? static_cast<int>(a[1].num()) : 512,
                                    a[2].IsText() ? a[2].text() : ";"));
  });
  table.Register("ARRAY2XML", [](Args a) { return Value::Text(ARRAY2XML(a[0])); });
}

}  // namespace xb::framework
