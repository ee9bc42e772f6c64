#include "platform/xbase/number_format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/xbase/date_format.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"

namespace xb {
namespace {

// Splits |v| (finite) into its whole and fraction digits at 15 significant digits.
void SignificantDigits(double v, std::string& whole, std::string& fraction) {
  // The same digits as printf's "%.14e" (both round correctly), without printf's overhead.
  char buf[40];
  const auto written = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, 14);
  *written.ptr = '\0';
  std::string digits;
  digits.push_back(buf[0]);
  const char* p = buf + 2;
  while (*p >= '0' && *p <= '9') digits.push_back(*p++);
  const int exp10 = std::atoi(p + 1);  // p points at 'e'
  const int point = exp10 + 1;         // digits before the decimal point
  if (point <= 0) {
    whole.assign(1, '0');
    fraction = std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (point >= static_cast<int>(digits.size())) {
    whole = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    fraction.clear();
  } else {
    whole = digits.substr(0, static_cast<std::size_t>(point));
    fraction = digits.substr(static_cast<std::size_t>(point));
  }
}

constexpr int64_t kPowersOfTen[19] = {1,
                                      10,
                                      100,
                                      1000,
                                      10000,
                                      100000,
                                      1000000,
                                      10000000,
                                      100000000,
                                      1000000000,
                                      10000000000,
                                      100000000000,
                                      1000000000000,
                                      10000000000000,
                                      100000000000000,
                                      1000000000000000,
                                      10000000000000000,
                                      100000000000000000,
                                      1000000000000000000};

// |v| = `a` (finite, >= 0) in units of its `decimals`-th place (0..15) as FixedDigits rounds
// it, worked out in one double product when that product settles it: FixedDigits rounds the
// 15-significant-digit decimal D nearest `a`, and D differs from `a` by at most 0.5e-14 of `a`,
// so D x 10^decimals and a x 10^decimals (rounding error 1.1e-16 of it) round alike unless the
// product lies within 1e-14 of itself of a half. False (nothing decided) near a half and from
// 10^15 units on, where the whole-number and text ways do it.
bool FastUnits(double a, int decimals, uint64_t& units) {
  const double x = a * static_cast<double>(kPowersOfTen[decimals]);
  if (!(x < 1e15)) return false;
  const double whole = std::floor(x);
  const double fraction = x - whole;
  if (std::fabs(fraction - 0.5) <= x * 1e-14) return false;
  units = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  return true;
}

// Writes FixedDigits' text of `units` of the `decimals`-th place so that it ends at `end`;
// returns where it begins (at most 17 + decimals bytes before `end`).
char* PutUnits(uint64_t units, int decimals, char* end) {
  char* p = end;
  for (int i = 0; i < decimals; ++i) {
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
  }
  if (decimals > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units != 0);
  return p;
}

// STR(v, width, decimals) into out[0, width) by FastUnits: 1 written, 0 the text is asterisks
// (nothing written), -1 not decided (the number is near a half or too large).
int FastStr(double v, int width, int decimals, char* out) {
  if (!std::isfinite(v)) return 0;
  if (decimals > 15) return -1;
  uint64_t units = 0;
  if (!FastUnits(std::fabs(v), decimals, units)) return -1;
  int digits = 1;
  while (digits < 16 && units >= static_cast<uint64_t>(kPowersOfTen[digits])) ++digits;
  const bool minus = v < 0 && units != 0;  // a figure that rounds to zero has no sign
  const int length = std::max(digits, decimals + 1) + (decimals > 0 ? 1 : 0) + (minus ? 1 : 0);
  if (length > width) return 0;
  char* begin = PutUnits(units, decimals, out + width);
  if (minus) *--begin = '-';
  std::memset(out, ' ', static_cast<std::size_t>(begin - out));
  return 1;
}

bool AllZero(std::string_view s) {
  for (char c : s) {
    if (c != '0' && c != '.') return false;
  }
  return true;
}

bool IsNumberSlot(char c) { return c == '9' || c == '#' || c == '*' || c == '$'; }
bool IsTextSlot(char c) {
  switch (ToUpper(c)) {
    case 'A': case 'N': case 'X': case '9': case '#': case 'L': case 'Y': case '!': case '*':
    case '$':
      return true;
    default:
      return false;
  }
}

struct Picture {
  std::string functions;  // upper case, without the "@"
  std::string_view tmpl;
  bool Has(char f) const { return functions.find(f) != std::string::npos; }
};

Picture ParsePicture(std::string_view picture) {
  Picture p;
  if (!picture.empty() && picture[0] == '@') {
    std::size_t end = picture.find(' ');
    std::string_view f = picture.substr(1, end == std::string_view::npos ? end : end - 1);
    p.functions = ToUpper(f);
    p.tmpl = end == std::string_view::npos ? std::string_view() : picture.substr(end + 1);
  } else {
    p.tmpl = picture;
  }
  return p;
}

void SwapPointAndComma(std::string& s) {
  for (char& c : s) {
    if (c == '.') {
      c = ',';
    } else if (c == ',') {
      c = '.';
    }
  }
}

std::string LeftJustify(const std::string& s) {
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos || first == 0) return s;
  return s.substr(first) + std::string(first, ' ');
}

// Parentheses around a negative figure: they take the places of the sign and of a trailing blank
// when there is one, otherwise the text grows.
std::string Parenthesize(std::string s) {
  std::size_t minus = s.find('-');
  if (minus == std::string::npos) return s;
  s[minus] = '(';
  return s + ")";
}

std::string TransformNumber(const Number& n, const Picture& p) {
  const double v = n.value;
  std::string out;
  if (p.tmpl.empty()) {
    out = StrOf(n);
    if (p.Has('E')) SwapPointAndComma(out);
  } else {
    const std::string_view t = p.tmpl;
    const std::size_t point = t.find('.');
    const std::size_t int_end = point == std::string_view::npos ? t.size() : point;
    int int_slots = 0;
    int frac_slots = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (!IsNumberSlot(t[i])) continue;
      (i < int_end ? int_slots : frac_slots)++;
    }
    std::string digits = std::isfinite(v) ? FixedDigits(v, frac_slots) : std::string();
    const bool neg = !digits.empty() && v < 0 && !AllZero(digits);
    std::string whole = digits.substr(0, digits.find('.'));
    std::string frac =
        frac_slots > 0 && !digits.empty() ? digits.substr(digits.find('.') + 1) : std::string();
    if (whole == "0" && int_slots == 0) whole.clear();
    const bool overflow = digits.empty() ||
                          static_cast<int>(whole.size()) + (neg ? 1 : 0) > int_slots;
    out.assign(t.begin(), t.end());
    if (overflow) {
      // The digit positions fill with asterisks; separators and the point keep their places.
      for (std::size_t i = 0; i < t.size(); ++i) {
        if (IsNumberSlot(t[i])) {
          out[i] = '*';
        } else if (p.Has('E') && (i == point || t[i] == ',')) {
          out[i] = i == point ? ',' : '.';
        }
      }
    } else {
      // The whole part, from the point leftwards.
      int next = static_cast<int>(whole.size()) - 1;
      bool sign_pending = neg;
      char fill = ' ';
      for (std::size_t i = int_end; i-- > 0;) {
        const char c = t[i];
        if (IsNumberSlot(c)) {
          if (c == '*' || c == '$') fill = c;
          if (next >= 0) {
            out[i] = whole[static_cast<std::size_t>(next--)];
          } else if (sign_pending) {
            out[i] = '-';
            sign_pending = false;
          } else {
            out[i] = fill;
          }
        } else if (c == ',') {
          if (next >= 0) {
            out[i] = ',';
          } else if (sign_pending && p.Has('E') && fill == ' ') {
            // Under "@E" the sign stays next to the digits, in the separator's place.
            out[i] = '-';
            sign_pending = false;
          } else {
            out[i] = fill;
          }
        }
      }
      std::size_t f = 0;
      for (std::size_t i = int_end + 1; i < t.size(); ++i) {
        if (IsNumberSlot(t[i])) out[i] = f < frac.size() ? frac[f++] : '0';
      }
      if (p.Has('E')) {
        for (std::size_t i = 0; i < t.size(); ++i) {
          if (i == point) {
            out[i] = ',';
          } else if (t[i] == ',' && out[i] == ',') {
            out[i] = '.';
          }
        }
      }
    }
  }
  if (p.Has('Z') && v == 0) return std::string(out.size(), ' ');
  if (p.Has('(') && v < 0) out = Parenthesize(out);
  if (p.Has('X') && v < 0) out += " DB";
  if (p.Has('C') && v > 0) out += " CR";
  if (p.Has('B')) out = LeftJustify(out);
  return out;
}

std::string TransformText(std::string_view s, const Picture& p) {
  std::string out;
  if (p.tmpl.empty()) {
    out.assign(s);
  } else {
    // The text ends the result: a picture longer than the text adds neither blanks nor literals.
    const bool insert = p.Has('R');
    std::size_t k = 0;
    for (char c : p.tmpl) {
      if (k >= s.size()) break;
      if (IsTextSlot(c)) {
        const char ch = s[k++];
        out.push_back(c == '!' ? ToUpper(ch) : ch);
      } else {
        out.push_back(c);
        if (!insert) ++k;
      }
    }
  }
  if (p.Has('!')) out = ToUpper(out);
  return out;
}

}  // namespace

double RoundHalfAway(double v, int decimals) {
  if (!std::isfinite(v)) return v;
  if (decimals < 0) {
    const double scale = std::pow(10.0, -decimals);
    return RoundHalfAway(v / scale, 0) * scale;
  }
  const std::string digits = FixedDigits(v, decimals);
  const double r = std::strtod(digits.c_str(), nullptr);
  return v < 0 ? -r : r;
}

std::string FixedDigits(double v, int decimals) {
  if (!std::isfinite(v)) return {};
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  if (uint64_t units = 0; decimals <= 15 && FastUnits(std::fabs(v), decimals, units)) {
    char text[40];
    char* end = text + sizeof text;
    return std::string(PutUnits(units, decimals, end), end);
  }
  // Whole numbers (keys, counters, record numbers) are exact in a 64-bit integer: no rounding to
  // do, and no printf on the way; index keys call this once per record.
  if (v == std::trunc(v) && std::fabs(v) < 1e15) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(std::fabs(v)));
    std::string out(buf, r.ptr);
    if (decimals > 0) {
      out += '.';
      out.append(static_cast<std::size_t>(decimals), '0');
    }
    return out;
  }
  std::string whole, fraction;
  SignificantDigits(v, whole, fraction);
  const auto d = static_cast<std::size_t>(decimals);
  bool round_up = fraction.size() > d && fraction[d] >= '5';
  fraction.resize(d, '0');
  std::string number = whole + fraction;
  if (round_up) {
    std::size_t i = number.size();
    while (i > 0) {
      --i;
      if (number[i] == '9') {
        number[i] = '0';
        continue;
      }
      ++number[i];
      round_up = false;
      break;
    }
    if (round_up) number.insert(number.begin(), '1');
  }
  std::string int_part = number.substr(0, number.size() - d);
  const std::size_t nz = int_part.find_first_not_of('0');
  int_part = nz == std::string::npos ? "0" : int_part.substr(nz);
  if (d == 0) return int_part;
  return int_part + "." + number.substr(number.size() - d);
}

namespace {

// StrOf by the integer and text ways. REQUIRES: width >= 1, decimals >= 0.
std::string SlowStr(double v, int width, int decimals) {
  std::string digits = FixedDigits(v, decimals);
  if (digits.empty()) return std::string(static_cast<std::size_t>(width), '*');
  if (v < 0 && !AllZero(digits)) digits.insert(digits.begin(), '-');
  if (static_cast<int>(digits.size()) > width) {
    return std::string(static_cast<std::size_t>(width), '*');
  }
  return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

}  // namespace

std::string StrOf(double v, int width, int decimals) {
  if (width < 1) return {};
  if (decimals < 0) decimals = 0;
  if (width <= 64) {
    char text[64];
    const int fast = FastStr(v, width, decimals, text);
    if (fast == 1) return std::string(text, static_cast<std::size_t>(width));
    if (fast == 0) return std::string(static_cast<std::size_t>(width), '*');
  }
  return SlowStr(v, width, decimals);
}

bool WriteStr(double v, int width, int decimals, char* out) {
  if (width < 1) return false;
  if (decimals < 0) decimals = 0;
  const int fast = FastStr(v, width, decimals, out);
  if (fast >= 0) return fast == 1;
  const std::string text = SlowStr(v, width, decimals);
  if (text.find('*') != std::string::npos) return false;
  std::memcpy(out, text.data(), text.size());
  return true;
}

std::string StrOf(const Number& n) {
  const int decimals = n.decimals > 0 ? n.decimals : 0;
  const int width = (n.width > 0 ? n.width : 10) + (decimals > 0 ? decimals + 1 : 0);
  return StrOf(n.value, width, decimals);
}

std::string TrimmedStr(const Number& n) {
  std::string s = StrOf(n);
  if (!s.empty() && s.find_first_not_of('*') == std::string::npos) {
    // Too wide for its own width: show it in full rather than as asterisks.
    s = StrOf(n.value, 64, n.decimals > 0 ? n.decimals : 0);
  }
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

std::string Transform(const Value& value, std::string_view picture) {
  const Picture p = ParsePicture(picture);
  switch (value.type()) {
    case Type::kNumber:
      return TransformNumber(value.number(), p);
    case Type::kText:
      return TransformText(value.text(), p);
    case Type::kDate:
      if (p.Has('E')) {
        std::string format = Sets().century ? "dd/mm/yyyy" : "dd/mm/yy";
        return DateToText(value.date(), format);
      }
      return DateToText(value.date());
    case Type::kLogical: {
      const bool yes_no = p.Has('Y') || (!p.tmpl.empty() && ToUpper(p.tmpl[0]) == 'Y');
      const bool b = value.logical();
      return yes_no ? (b ? "Y" : "N") : (b ? "T" : "F");
    }
    default:
      return {};
  }
}

Value ValOf(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) number.push_back(text[i++]);
  int whole_digits = 0;
  int decimals = 0;
  bool seen_point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      number.push_back(c);
      (seen_point ? decimals : whole_digits)++;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
      number.push_back(c);
    } else {
      break;
    }
  }
  double v = whole_digits + decimals == 0 ? 0 : std::strtod(number.c_str(), nullptr);
  if (Sets().fixed) {
    // Under SET FIXED the result has SET DECIMALS places, rounded to them.
    decimals = Sets().decimals;
    v = RoundHalfAway(v, decimals);
  }
  int width = static_cast<int>(text.size()) - (seen_point ? decimals + 1 : 0);
  if (width < 3) width = 3;
  if (width > 20) width = 20;
  return Value::Num(v, width, decimals);
}

}  // namespace xb
