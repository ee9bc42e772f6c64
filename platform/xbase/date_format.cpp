#include "platform/xbase/date_format.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/xbase/expression.h"
#include "platform/xbase/sets.h"

namespace xb {
namespace {

struct FieldOrder {
  char order[3] = {'m', 'd', 'y'};
  int count = 0;
};

// The order in which the day, month and year appear in `format`.
FieldOrder OrderOf(std::string_view format) {
  FieldOrder o;
  char last = 0;
  for (char c : format) {
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((l == 'd' || l == 'm' || l == 'y') && l != last && o.count < 3) {
      bool seen = false;
      for (int i = 0; i < o.count; ++i) seen = seen || o.order[i] == l;
      if (!seen) o.order[o.count++] = l;
    }
    last = l;
  }
  if (o.count < 3) o = FieldOrder{{'m', 'd', 'y'}, 3};
  return o;
}

}  // namespace

std::string EffectiveDateFormat() {
  // Every conversion reads the whole format: a long one is work as a long argument is.
  expr::ChargeWork(Sets().date_format.size() >> 10);
  std::string format = Sets().date_format;
  if (!Sets().century) return format;
  // Widen a two-letter year ("yy" not part of "yyyy") to four letters.
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    const char c = format[i];
    if (c == 'y' || c == 'Y') {
      std::size_t run = 0;
      while (i + run < format.size() && (format[i + run] == 'y' || format[i + run] == 'Y')) ++run;
      out.append(run == 2 ? 4 : run, c);
      i += run;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

std::string DateToText(Date date) { return DateToText(date, EffectiveDateFormat()); }

std::string DateToText(Date date, std::string_view format) {
  int y = 0, m = 0, d = 0;
  date.ToYmd(y, m, d);
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
    if (c != 'd' && c != 'm' && c != 'y') {
      out.push_back(format[i++]);
      continue;
    }
    std::size_t run = 0;
    while (i + run < format.size() &&
           std::tolower(static_cast<unsigned char>(format[i + run])) == c) {
      ++run;
    }
    i += run;
    if (date.empty()) {
      out.append(run, ' ');
      continue;
    }
    const int value = c == 'd' ? d : c == 'm' ? m : y;
    // A run shows the value's last `run` digits, zero-filled however long the run is: "yy" keeps
    // the last two digits of the year, "dddd" shows the day as "0005".
    const std::string digits = std::to_string(value < 0 ? -value : value);
    if (run > digits.size()) {
      out.append(run - digits.size(), '0');
      out.append(digits);
    } else {
      out.append(digits, digits.size() - run, run);
    }
  }
  return out;
}

Date DateFromText(std::string_view text) { return DateFromText(text, EffectiveDateFormat()); }

Date DateFromText(std::string_view text, std::string_view format) {
  const FieldOrder order = OrderOf(format);
  int values[3] = {0, 0, 0};
  int lengths[3] = {0, 0, 0};
  int found = 0;
  for (std::size_t i = 0; i < text.size() && found < 3;) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    int v = 0, len = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      if (len < 9) v = v * 10 + (text[i] - '0');
      ++len;
      ++i;
    }
    values[found] = v;
    lengths[found] = len;
    ++found;
  }
  if (found < 3) return Date();
  int y = 0, m = 0, d = 0;
  for (int k = 0; k < 3; ++k) {
    switch (order.order[k]) {
      case 'd': d = values[k]; break;
      case 'm': m = values[k]; break;
      default:
        // A year below 100 lands in the epoch's window however many digits were typed: "0011"
        // is 2011 under the epoch 1920, as "11" is.
        y = values[k];
        if (lengths[k] <= 9 && y < 100) y = YearInEpoch(y);
        break;
    }
  }
  return Date::FromYmd(y, m, d);
}

int YearInEpoch(int two_digit_year) {
  const int epoch = Sets().epoch;
  int year = epoch - epoch % 100 + two_digit_year;
  if (year < epoch) year += 100;
  return year;
}

std::string DateKey(Date date) {
  if (date.empty()) return std::string(8, ' ');
  int y = 0, m = 0, d = 0;
  date.ToYmd(y, m, d);
  if (y >= 1 && y <= 9999) {
    // Index keys are made of these: the digits are written directly rather than by snprintf.
    const char key[8] = {static_cast<char>('0' + y / 1000), static_cast<char>('0' + y / 100 % 10),
                         static_cast<char>('0' + y / 10 % 10), static_cast<char>('0' + y % 10),
                         static_cast<char>('0' + m / 10),     static_cast<char>('0' + m % 10),
                         static_cast<char>('0' + d / 10),     static_cast<char>('0' + d % 10)};
    return std::string(key, sizeof key);
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}

Date DateFromKey(std::string_view key) {
  if (key.size() < 8) return Date();
  // Date fields and index keys are read through here, once a record: the eight bytes are
  // checked to be digits together (each has the high half 3 and a low half of at most 9, which
  // adding 6 leaves below 16).
  uint64_t bytes;
  std::memcpy(&bytes, key.data(), 8);
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kZeros = 0x3030303030303030ull;
  if ((bytes & kHigh) != kZeros || (((bytes - kZeros) + 0x0606060606060606ull) & kHigh) != 0) {
    return Date();
  }
  const auto digit = [&](int i) { return key[static_cast<std::size_t>(i)] - '0'; };
  return Date::FromYmd(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3),
                       digit(4) * 10 + digit(5), digit(6) * 10 + digit(7));
}

}  // namespace xb
