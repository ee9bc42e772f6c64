#include "platform/xbase/value.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xb {
namespace {

// Days from the civil calendar, proleptic Gregorian (H. Hinnant's algorithm), shifted to
// Julian day numbers.
int32_t JulianFromYmd(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 2440588;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

Date Date::FromYmd(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return Date();
  const int max_day = month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
  if (day > max_day) return Date();
  return Date(JulianFromYmd(year, month, day));
}

void Date::ToYmd(int& year, int& month, int& day) const {
  if (jd_ == 0) {
    year = month = day = 0;
    return;
  }
  const int z = jd_ - 2440588 + 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = z - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = yoe + era * 400 + (month <= 2);
}

int Date::DayOfWeek() const {
  if (jd_ == 0) return 0;
  return (jd_ + 1) % 7 + 1;  // JD 0 was a Monday; DOW() counts Sunday as 1
}

Array::Array(std::vector<Value> v) : items(std::move(v)) {}

Value Value::Num(double v, int width, int decimals) {
  return Value(Number{v, static_cast<int16_t>(width), static_cast<int16_t>(decimals)});
}

Value Value::Num(double v) {
  // As a literal written with the digits this value needs: 1.5 has one decimal, 0.25 two; read to
  // 15 significant digits so that 0.1 + 0.2 does not bring sixteen decimals with it.
  int decimals = 0;
  if (std::isfinite(v) && v != std::trunc(v)) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    const char* e = std::strchr(buf, 'e');
    int last = static_cast<int>(e - buf) - 1;  // last mantissa digit
    while (last >= 2 && buf[last] == '0') --last;
    const int mantissa_decimals = last >= 2 ? last - 1 : 0;
    decimals = mantissa_decimals - std::atoi(e + 1);
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
  }
  const int16_t width = (v >= 1e10 || v <= -1e9) ? 20 : 10;
  return Value(Number{v, width, static_cast<int16_t>(decimals)});
}

Value Value::Int(int64_t v) {
  const int width = (v > 9999999999LL || v < -999999999LL) ? 20 : 10;
  return Value(Number{static_cast<double>(v), static_cast<int16_t>(width), 0});
}

void Value::ShareText(std::string&& s, bool memo) {
  data_.emplace<SharedText>(SharedText{std::make_shared<std::string>(std::move(s)), memo});
}

void Value::AppendText(std::string_view more) {
  if (TextData* t = std::get_if<TextData>(&data_)) {
    // std::string's append copes with `more` inside its own bytes.
    t->s.append(more.data(), more.size());
    if (t->s.size() >= kSharedTextLength) ShareText(std::move(t->s), t->memo);
    return;
  }
  SharedText& shared = std::get<SharedText>(data_);
  if (shared.s.use_count() != 1) {
    // Shared (or moved from): the others keep the old bytes alive, so `more` stays valid while
    // it is copied.
    const std::string& old = text();
    auto own = std::make_shared<std::string>();
    own->reserve(old.size() + more.size());
    own->append(old).append(more.data(), more.size());
    shared.s = std::move(own);
    return;
  }
  shared.s->append(more.data(), more.size());
}

const std::string& Value::EmptyText() {
  static const std::string empty;
  return empty;
}

Value Value::NewArray(std::vector<Value> items) {
  return Value(std::make_shared<Array>(std::move(items)));
}

char Value::TypeLetter() const {
  switch (type()) {
    case Type::kNil: return 'U';
    case Type::kLogical: return 'L';
    case Type::kNumber: return 'N';
    case Type::kText: return IsMemo() ? 'M' : 'C';
    case Type::kDate: return 'D';
    case Type::kArray: return 'A';
    case Type::kBlock: return 'B';
    case Type::kObject: return 'O';
  }
  return 'U';
}

}  // namespace xb
