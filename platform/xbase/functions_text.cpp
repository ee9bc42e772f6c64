// Text functions: UPPER LOWER TRIM RTRIM LTRIM ALLTRIM PADR PADL PADC SUBSTR LEFT RIGHT AT RAT
// STRTRAN REPLICATE SPACE CHR ASC MEMOLINE MLCOUNT I2BIN BIN2I.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/xbase/functions_internal.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/text.h"

namespace xb {
namespace {

using runtime_internal::ArgError;
using runtime_internal::IntArg;
using runtime_internal::PadSource;
using runtime_internal::SizeError;

std::string_view RightTrimmed(std::string_view s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

std::string_view LeftTrimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

Value Upper(Args a) {
  if (!a[0].IsText()) return ArgError("UPPER", 1102, a);
  return Value::Text(ToUpper(a[0].text()));
}

Value Lower(Args a) {
  if (!a[0].IsText()) return ArgError("LOWER", 1103, a);
  return Value::Text(ToLower(a[0].text()));
}

Value Rtrim(Args a) {
  if (!a[0].IsText()) return ArgError("TRIM", 1100, a);
  return Value::Text(RightTrimmed(a[0].text()));
}

Value Ltrim(Args a) {
  if (!a[0].IsText()) return ArgError("LTRIM", 1101, a);
  return Value::Text(LeftTrimmed(a[0].text()));
}

Value Alltrim(Args a) {
  if (!a[0].IsText()) return ArgError("ALLTRIM", 2022, a);
  return Value::Text(LeftTrimmed(RightTrimmed(a[0].text())));
}

enum class Side { kRight, kLeft, kCentre };

Value Pad(Args a, Side side) {
  const std::string s = PadSource(a[0]);
  if (!a[1].IsNumber()) return Value::Text("");
  const int64_t n = IntArg(a[1], 0);
  if (n <= 0) return Value::Text("");
  if (static_cast<uint64_t>(n) > kMaxTextLength) {
    return SizeError(side == Side::kRight ? "PADR" : side == Side::kLeft ? "PADL" : "PADC", false,
                     a);
  }
  const auto len = static_cast<std::size_t>(n);
  const char fill = a[2].IsText() && !a[2].text().empty() ? a[2].text()[0] : ' ';
  if (s.size() >= len) return Value::Text(s.substr(0, len));
  const std::size_t missing = len - s.size();
  switch (side) {
    case Side::kRight: return Value::Text(s + std::string(missing, fill));
    case Side::kLeft: return Value::Text(std::string(missing, fill) + s);
    case Side::kCentre:
      return Value::Text(std::string(missing / 2, fill) + s + std::string(missing - missing / 2, fill));
  }
  return Value::Text("");
}

Value Padr(Args a) { return Pad(a, Side::kRight); }
Value Padl(Args a) { return Pad(a, Side::kLeft); }
Value Padc(Args a) { return Pad(a, Side::kCentre); }

Value Substr(Args a) {
  if (!a[0].IsText() || !a[1].IsNumber() || !(a[2].IsNil() || a[2].IsNumber())) {
    return ArgError("SUBSTR", 1110, a);
  }
  const std::string& s = a[0].text();
  const auto size = static_cast<int64_t>(s.size());
  int64_t start = IntArg(a[1], 1);
  if (start < 0) {
    start = size + start;  // -1 is the last character
    if (start < 0) start = 0;
  } else if (start > 0) {
    --start;
  }
  if (start >= size) return Value::Text("");
  int64_t count = a[2].IsNil() ? size - start : IntArg(a[2], 0);
  if (count <= 0) return Value::Text("");
  if (count > size - start) count = size - start;
  return Value::Text(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

Value Left(Args a) {
  if (!a[0].IsText() || !a[1].IsNumber()) return ArgError("LEFT", 1124, a);
  const int64_t n = IntArg(a[1], 0);
  if (n <= 0) return Value::Text("");
  return Value::Text(a[0].text().substr(0, static_cast<std::size_t>(n)));
}

Value Right(Args a) {
  if (!a[0].IsText() || !a[1].IsNumber()) return ArgError("RIGHT", 1125, a);
  const int64_t n = IntArg(a[1], 0);
  const std::string& s = a[0].text();
  if (n <= 0) return Value::Text("");
  if (static_cast<uint64_t>(n) >= s.size()) return Value::Text(s);
  return Value::Text(s.substr(s.size() - static_cast<std::size_t>(n)));
}

Value At(Args a) {
  if (!a[0].IsText() || !a[1].IsText()) return ArgError("AT", 1108, a);
  const std::string& needle = a[0].text();
  if (needle.empty()) return runtime_internal::IntResult(0);
  const std::size_t pos = a[1].text().find(needle);
  return runtime_internal::IntResult(pos == std::string::npos ? 0 : static_cast<double>(pos + 1));
}

Value Rat(Args a) {
  if (!a[0].IsText() || !a[1].IsText()) return runtime_internal::IntResult(0);
  const std::string& needle = a[0].text();
  if (needle.empty()) return runtime_internal::IntResult(0);
  const std::size_t pos = a[1].text().rfind(needle);
  return runtime_internal::IntResult(pos == std::string::npos ? 0 : static_cast<double>(pos + 1));
}

// STRTRAN(cText, cSearch, [cReplace], [nStart], [nCount]): replaces the occurrences from the
// nStart-th on, at most nCount of them.
Value Strtran(Args a) {
  if (!a[0].IsText() || !a[1].IsText()) return ArgError("STRTRAN", 1126, a);
  const std::string& s = a[0].text();
  const std::string& search = a[1].text();
  const std::string replace(a[2].AsText());
  const int64_t first = a[3].IsNumber() ? IntArg(a[3], 1) : 1;
  const int64_t count = a[4].IsNumber() ? IntArg(a[4], 0) : -1;
  if (search.empty() || count == 0) return Value::Text(s);
  std::string out;
  std::size_t pos = 0;
  int64_t seen = 0;
  int64_t done = 0;
  while (true) {
    const std::size_t hit = s.find(search, pos);
    if (hit == std::string::npos) break;
    ++seen;
    out.append(s, pos, hit - pos);
    if (seen >= first && (count < 0 || done < count)) {
      out += replace;
      ++done;
    } else {
      out += search;
    }
    pos = hit + search.size();
    if (out.size() > kMaxTextLength) return SizeError("STRTRAN", false, a);
  }
  out.append(s, pos, std::string::npos);
  return Value::Text(std::move(out));
}

Value Replicate(Args a) {
  if (!a[0].IsText() || !a[1].IsNumber()) return ArgError("REPLICATE", 1106, a);
  const int64_t n = IntArg(a[1], 0);
  const std::string& s = a[0].text();
  if (n <= 0 || s.empty()) return Value::Text("");
  if (static_cast<uint64_t>(n) * s.size() > kMaxTextLength) return SizeError("REPLICATE", false, a);
  std::string out;
  out.reserve(static_cast<std::size_t>(n) * s.size());
  for (int64_t i = 0; i < n; ++i) out += s;
  return Value::Text(std::move(out));
}

Value Space(Args a) {
  if (!a[0].IsNumber()) return ArgError("SPACE", 1105, a);
  const int64_t n = IntArg(a[0], 0);
  if (n <= 0) return Value::Text("");
  if (static_cast<uint64_t>(n) > kMaxTextLength) return SizeError("SPACE", false, a);
  return Value::Text(std::string(static_cast<std::size_t>(n), ' '));
}

Value Chr(Args a) {
  if (!a[0].IsNumber()) return ArgError("CHR", 1104, a);
  const int64_t n = IntArg(a[0], 0);
  return Value::Text(std::string(1, static_cast<char>(static_cast<uint8_t>(n & 0xFF))));
}

Value Asc(Args a) {
  if (!a[0].IsText()) return ArgError("ASC", 1107, a);
  const std::string& s = a[0].text();
  return Value::Num(s.empty() ? 0 : static_cast<unsigned char>(s[0]), 3, 0);
}

// The lines of a memo as MEMOLINE and MLCOUNT see them: hard returns (CR LF, or a lone LF) end a
// line; soft returns (0x8D LF, left by the memo editor's wrapping) are dropped and the text is
// wrapped again; tabs expand to the next multiple of `tab`; with `wrap`, a line longer than
// `width` breaks after its last blank that fits (a word longer than the line is cut), without it
// the line is cut at `width`.
std::vector<std::string> MemoLines(std::string_view text, std::size_t width, std::size_t tab,
                                   bool wrap) {
  std::vector<std::string> lines;
  if (width == 0) width = 1;
  if (tab == 0) tab = 1;
  std::string para;
  auto flush = [&](bool at_end) {
    if (at_end && para.empty()) return;
    while (para.size() > width) {
      if (!wrap) {
        para.resize(width);
        break;
      }
      std::size_t cut = para.rfind(' ', width);
      if (cut == std::string::npos || cut == 0) {
        lines.push_back(para.substr(0, width));
        para.erase(0, width);
      } else {
        lines.push_back(para.substr(0, cut));
        para.erase(0, cut + 1);
      }
    }
    lines.push_back(para);
    para.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      flush(false);
    } else if (c == '\n') {
      flush(false);
    } else if (c == '\x8D' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
    } else if (c == '\t') {
      do {
        para.push_back(' ');
      } while (para.size() % tab != 0);
    } else if (c != '\r') {
      para.push_back(c);
    }
  }
  flush(true);
  return lines;
}

std::size_t WidthArg(const Value& v, int64_t fallback, int64_t limit) {
  int64_t n = runtime_internal::IntArg(v, fallback);
  if (n < 1) n = 1;
  if (n > limit) n = limit;
  return static_cast<std::size_t>(n);
}

// MEMOLINE(cText, [nWidth = 79], [nLine = 1], [nTab = 4], [lWrap = .T.]): the line padded to
// nWidth; "" past the last line.
Value Memoline(Args a) {
  if (!a[0].IsText()) return Value::Text("");
  const std::size_t width = WidthArg(a[1], 79, 254 * 1024);
  const int64_t line = IntArg(a[2], 1);
  const auto lines = MemoLines(a[0].text(), width, WidthArg(a[3], 4, width), a[4].AsLogical(true));
  if (line < 1 || static_cast<uint64_t>(line) > lines.size()) return Value::Text("");
  std::string s = lines[static_cast<std::size_t>(line - 1)];
  s.resize(width, ' ');
  return Value::Text(std::move(s));
}

// MLCOUNT(cText, [nWidth = 79], [nTab = 4], [lWrap = .T.]).
Value Mlcount(Args a) {
  if (!a[0].IsText()) return runtime_internal::IntResult(0);
  const std::size_t width = WidthArg(a[1], 79, 254 * 1024);
  const auto lines = MemoLines(a[0].text(), width, WidthArg(a[2], 4, width), a[3].AsLogical(true));
  return runtime_internal::IntResult(static_cast<double>(lines.size()));
}

// I2BIN(n): the 16-bit integer as two bytes, low byte first.
Value I2bin(Args a) {
  const auto v = static_cast<uint16_t>(static_cast<int16_t>(IntArg(a[0], 0) & 0xFFFF));
  std::string s(2, '\0');
  s[0] = static_cast<char>(v & 0xFF);
  s[1] = static_cast<char>(v >> 8);
  return Value::Text(std::move(s));
}

// BIN2I(c): the signed 16-bit integer of the first two bytes (missing bytes count as zero).
Value Bin2i(Args a) {
  const std::string_view s = a[0].AsText();
  const unsigned lo = s.size() > 0 ? static_cast<unsigned char>(s[0]) : 0;
  const unsigned hi = s.size() > 1 ? static_cast<unsigned char>(s[1]) : 0;
  const auto v = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
  return runtime_internal::IntResult(v);
}

}  // namespace

namespace runtime_internal {

void RegisterTextFunctions(FunctionTable& t) {
  const Purity p = Purity::kPure;
  t.Register("UPPER", Upper, p);
  t.Register("LOWER", Lower, p);
  t.Register("TRIM", Rtrim, p);
  t.Register("RTRIM", Rtrim, p);
  t.Register("LTRIM", Ltrim, p);
  t.Register("ALLTRIM", Alltrim, p);
  t.Register("PADR", Padr, p);
  t.Register("PADL", Padl, p);
  t.Register("PADC", Padc, p);
  t.Register("SUBSTR", Substr, p);
  t.Register("LEFT", Left, p);
  t.Register("RIGHT", Right, p);
  t.Register("AT", At, p);
  t.Register("RAT", Rat, p);
  t.Register("STRTRAN", Strtran, p);
  t.Register("REPLICATE", Replicate, p);
  t.Register("SPACE", Space, p);
  t.Register("CHR", Chr, p);
  t.Register("ASC", Asc, p);
  t.Register("MEMOLINE", Memoline, p);
  t.Register("MLCOUNT", Mlcount, p);
  t.Register("I2BIN", I2bin, p);
  t.Register("BIN2I", Bin2i, p);
}

}  // namespace runtime_internal
}  // namespace xb
