// Text functions: UPPER LOWER TRIM RTRIM LTRIM ALLTRIM PADR PADL PADC SUBSTR LEFT RIGHT AT RAT
// STRTRAN REPLICATE SPACE CHR ASC MEMOLINE MLCOUNT ISALPHA ISUPPER ISLOWER ISDIGIT I2BIN BIN2I.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/xbase/functions_internal.h"
#include "platform/xbase/memory.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/text.h"
#include "platform/xbase/text_search.h"

namespace xb {
namespace {

using runtime_internal::ArgError;
using runtime_internal::IntArg;
using runtime_internal::PadSource;
using runtime_internal::SizeError;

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
  return Value::Text(TrimTrailingBlanks(a[0].text()));
}

// LTRIM and ALLTRIM take away leading tabs, carriage returns and line feeds as well as blanks
// (a memo line pasted in), while TRIM and RTRIM take only trailing blanks.
Value Ltrim(Args a) {
  if (!a[0].IsText()) return ArgError("LTRIM", 1101, a);
  return Value::Text(TrimLeadingWhiteSpace(a[0].text()));
}

Value Alltrim(Args a) {
  if (!a[0].IsText()) return ArgError("ALLTRIM", 2022, a);
  return Value::Text(TrimLeadingWhiteSpace(TrimTrailingBlanks(a[0].text())));
}

enum class Side { kRight, kLeft, kCentre };

// PADR/PADL/PADC(xValue, nLength, [cFill]): texts, numbers (trimmed), dates and logicals ("T",
// "F") are padded; nil and the other types give "", unpadded.
Value Pad(Args a, Side side) {
  const Type type = a[0].type();
  if (type != Type::kText && type != Type::kNumber && type != Type::kDate &&
      type != Type::kLogical) {
    return Value::Text("");
  }
  const std::string s = PadSource(a[0]);
  if (!a[1].IsNumber()) return Value::Text("");
  const int64_t n = IntArg(a[1], 0);
  if (n <= 0) return Value::Text("");
  if (static_cast<uint64_t>(n) > kMaxTextLength) {
    return SizeError(side == Side::kRight ? "PADR" : side == Side::kLeft ? "PADL" : "PADC", false,
                     a);
  }
  const auto len = static_cast<std::size_t>(n);
  if (!MemoryAvailable(len)) {
    return MemoryError(side == Side::kRight ? "PADR" : side == Side::kLeft ? "PADL" : "PADC");
  }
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

// RIGHT raises nothing: anything but a text and a number gives "".
Value Right(Args a) {
  if (!a[0].IsText() || !a[1].IsNumber()) return Value::Text("");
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
  const std::size_t pos = TextSearch(needle).FindIn(a[1].text());
  return runtime_internal::IntResult(pos == std::string::npos ? 0 : static_cast<double>(pos + 1));
}

Value Rat(Args a) {
  if (!a[0].IsText() || !a[1].IsText()) return runtime_internal::IntResult(0);
  const std::string& needle = a[0].text();
  if (needle.empty()) return runtime_internal::IntResult(0);
  const std::size_t pos = FindLastIn(a[1].text(), needle);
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
  // A count of 0 (or less) is taken as no count: every occurrence is replaced.
  int64_t count = a[4].IsNumber() ? IntArg(a[4], 0) : -1;
  if (count <= 0) count = -1;
  if (search.empty()) return Value::Text(s);
  const TextSearch searcher(search);
  std::string out;
  std::size_t pos = 0;
  int64_t seen = 0;
  int64_t done = 0;
  while (true) {
    const std::size_t hit = searcher.FindIn(s, pos);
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
  if (!MemoryAvailable(static_cast<std::size_t>(n) * s.size())) return MemoryError("REPLICATE");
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
  if (!MemoryAvailable(static_cast<std::size_t>(n))) return MemoryError("SPACE");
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

// The lines of a memo as MEMOLINE and MLCOUNT see them, one at a time: hard returns (CR LF, or
// a lone LF) end a line; soft returns (0x8D LF, left by the memo editor's wrapping) are dropped and
// the text is wrapped again; tabs expand to the next multiple of `tab` within the paragraph; with
// `wrap`, a line longer than `width` breaks after its last blank that fits (a word longer than the
// line is cut), without it the line is cut at `width`.
//
// A paragraph is expanded only a line ahead of where the lines are cut, into a window that drops
// what has been cut: a long memo (or a run of tabs) is read in time and memory proportional to
// what each line needs, never by copying the paragraph again for each line.
class MemoLineReader {
 public:
  MemoLineReader(std::string_view text, std::size_t width, std::size_t tab, bool wrap)
      : text_(text), width_(width == 0 ? 1 : width), tab_(tab == 0 ? 1 : tab), wrap_(wrap) {}

  // The next line into `line` (when not null); false past the last line.
  bool Next(std::string* line) {
    if (start_ >= window_.size() && para_done_ && !pending_line_) {
      if (!StartParagraph()) return false;
    }
    Fill(width_ + 1);
    const std::size_t begin = start_;
    std::size_t end = window_.size();
    if (end - begin > width_) {
      if (!wrap_) {
        end = begin + width_;
        SkipParagraph();
        start_ = window_.size();
        pending_line_ = false;
      } else {
        std::size_t cut = begin + width_;
        while (cut > begin && window_[cut] != ' ') --cut;
        if (cut == begin) {
          end = begin + width_;
          start_ = end;
        } else {
          end = cut;
          start_ = cut + 1;
        }
        // What remains is a line of its own even when empty ("abc " wraps to "abc" and "").
        pending_line_ = true;
      }
    } else {
      start_ = window_.size();
      pending_line_ = false;
    }
    if (line != nullptr) line->assign(window_, begin, end - begin);
    return true;
  }

 private:
  // Begins the paragraph at pos_; false when there is none (the text has ended, or only an
  // empty paragraph without a hard return is left).
  bool StartParagraph() {
    if (pos_ >= text_.size()) return false;
    window_.clear();
    window_column_ = 0;
    start_ = 0;
    para_done_ = false;
    ended_by_return_ = false;
    pending_line_ = true;
    Fill(width_ + 1);
    return !(para_done_ && !ended_by_return_ && window_.empty());
  }

  // Expands the paragraph until `need` characters lie past start_ or the paragraph ends.
  void Fill(std::size_t need) {
    if (start_ > 4096 && start_ * 2 > window_.size()) {
      window_.erase(0, start_);
      window_column_ += start_;
      start_ = 0;
    }
    while (!para_done_ && window_.size() - start_ < need) {
      if (pos_ >= text_.size()) {
        para_done_ = true;
        break;
      }
      const char c = text_[pos_];
      if (EndsParagraph()) break;
      if (c == '\x8D' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
        pos_ += 2;
        continue;
      }
      if (c == '\t') {
        window_.append(tab_ - (window_column_ + window_.size()) % tab_, ' ');
      } else if (c != '\r') {
        window_.push_back(c);
      }
      ++pos_;
    }
  }

  // Passes over the rest of the paragraph, up to and past its hard return.
  void SkipParagraph() {
    while (!para_done_) {
      if (pos_ >= text_.size()) {
        para_done_ = true;
      } else if (!EndsParagraph()) {
        const bool soft_return = text_[pos_] == '\x8D' && pos_ + 1 < text_.size() &&
                                 text_[pos_ + 1] == '\n';
        pos_ += soft_return ? 2 : 1;
      }
    }
  }

  // At a hard return: steps past it and ends the paragraph.
  bool EndsParagraph() {
    const char c = text_[pos_];
    if (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
      pos_ += 2;
    } else if (c == '\n') {
      ++pos_;
    } else {
      return false;
    }
    para_done_ = true;
    ended_by_return_ = true;
    return true;
  }

  std::string_view text_;
  std::size_t width_;
  std::size_t tab_;
  bool wrap_;
  std::size_t pos_ = 0;            // in text_: the next character to expand
  std::string window_;             // expanded characters of the paragraph not yet dropped
  std::size_t window_column_ = 0;  // the paragraph column of window_[0]
  std::size_t start_ = 0;          // in window_: where the next line starts
  bool para_done_ = true;          // the paragraph's last character is in window_
  bool ended_by_return_ = false;
  bool pending_line_ = false;      // a (possibly empty) line is still owed for this paragraph
};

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
  if (line < 1) return Value::Text("");
  MemoLineReader reader(a[0].text(), width, WidthArg(a[3], 4, width), a[4].AsLogical(true));
  for (int64_t i = 1; i < line; ++i) {
    if (!reader.Next(nullptr)) return Value::Text("");
  }
  std::string s;
  if (!reader.Next(&s)) return Value::Text("");
  s.resize(width, ' ');
  return Value::Text(std::move(s));
}

// MLCOUNT(cText, [nWidth = 79], [nTab = 4], [lWrap = .T.]).
Value Mlcount(Args a) {
  if (!a[0].IsText()) return runtime_internal::IntResult(0);
  const std::size_t width = WidthArg(a[1], 79, 254 * 1024);
  MemoLineReader reader(a[0].text(), width, WidthArg(a[2], 4, width), a[3].AsLogical(true));
  double count = 0;
  while (reader.Next(nullptr)) ++count;
  return runtime_internal::IntResult(count);
}

// ISALPHA, ISUPPER, ISLOWER, ISDIGIT(cText): whether the first character is a letter (accented
// letters of Windows-1252 included), an upper-case or a lower-case letter, a digit 0-9; .F. for
// an empty text or a value that is not a text.
char FirstChar(Args a) {
  return a[0].IsText() && !a[0].text().empty() ? a[0].text()[0] : '\0';
}
Value Isalpha(Args a) { return Value::Logical(IsAlpha(FirstChar(a))); }
Value Isupper(Args a) {
  const char c = FirstChar(a);
  return Value::Logical(IsAlpha(c) && ToLower(c) != c);
}
Value Islower(Args a) {
  const char c = FirstChar(a);
  return Value::Logical(IsAlpha(c) && ToUpper(c) != c);
}
Value Isdigit(Args a) {
  const char c = FirstChar(a);
  return Value::Logical(c >= '0' && c <= '9');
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
  t.Register("ISALPHA", Isalpha, p);
  t.Register("ISUPPER", Isupper, p);
  t.Register("ISLOWER", Islower, p);
  t.Register("ISDIGIT", Isdigit, p);
  t.Register("I2BIN", I2bin, p);
  t.Register("BIN2I", Bin2i, p);
}

}  // namespace runtime_internal
}  // namespace xb
