// Date and time functions: DATE TIME SECONDS CTOD DTOC DTOS STOD DAY MONTH YEAR DOW CDOW CMONTH.
#include <cstdio>

#include "platform/os/clock.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/functions_internal.h"
#include "platform/xbase/text.h"

namespace xb {
namespace {

using runtime_internal::ArgError;

// The Spanish names: the program runs with the Spanish language texts of the runtime.
constexpr std::string_view kDayNames[7] = {"Domingo"_w, "Lunes"_w,   "Martes"_w, "Miércoles"_w,
                                           "Jueves"_w,  "Viernes"_w, "Sábado"_w};
// CMONTH indexes these by month minus one, so month 1 picks the first name and the empty date's
// month 0 never reaches the table.
constexpr std::string_view kMonthNames[12] = {
    "Enero"_w, "Febrero"_w, "Marzo"_w,      "Abril"_w,   "Mayo"_w,      "Junio"_w,
    "Julio"_w, "Agosto"_w,  "Septiembre"_w, "Octubre"_w, "Noviembre"_w, "Diciembre"_w};

Value DateFn(Args) {
  const os::WallTime now = os::CurrentClock().Now();
  return Value::FromDate(Date::FromYmd(now.year, now.month, now.day));
}

Value Time(Args) {
  const int64_t secs = os::CurrentClock().Now().micros_since_midnight / 1000000;
  char buf[16];
  // The modulo steps keep each part in range. For example, 45296 seconds gives 45296/3600 = 12,
  // 45296/60 % 60 = 34 and 45296 % 60 = 56, so the result is "12:34:56".
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(secs / 3600 % 24),
                static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
  return Value::Text(buf);
}

// SECONDS(): seconds since midnight, with hundredths.
Value Seconds(Args) {
  // Truncates to hundredths before dividing. For example, 45296789012 microseconds gives 4529678
  // hundredths, so the result is 45296.78 with width 10 and 2 decimals.
  const int64_t hundredths = os::CurrentClock().Now().micros_since_midnight / 10000;
  return Value::Num(static_cast<double>(hundredths) / 100.0, 10, 2);
}

Value Ctod(Args a) {
  if (!a[0].IsText()) return ArgError("CTOD", 1119, a);
  return Value::FromDate(DateFromText(a[0].text()));
}

Value Dtoc(Args a) {
  if (!a[0].IsDate()) return ArgError("DTOC", 1118, a);
  return Value::Text(DateToText(a[0].date()));
}

Value Dtos(Args a) {
  if (!a[0].IsDate()) return ArgError("DTOS", 1120, a);
  return Value::Text(DateKey(a[0].date()));
}

// STOD raises no argument error: any argument is turned into text with AsText before it is read as
// a key.
Value Stod(Args a) { return Value::FromDate(DateFromKey(a[0].AsText())); }

// DAY, MONTH and YEAR: 0 for the empty date.
Value DatePart(Args a, const char* name, int subcode, int part) {
  if (!a[0].IsDate()) return ArgError(name, subcode, a);
  int ymd[3] = {0, 0, 0};
  a[0].date().ToYmd(ymd[0], ymd[1], ymd[2]);
  // part indexes ymd as 0 year, 1 month and 2 day. Years get width 5, and months and days get
  // width 3.
  return Value::Num(ymd[part], part == 0 ? 5 : 3, 0);
}

Value Day(Args a) { return DatePart(a, "DAY", 1114, 2); }
Value Month(Args a) { return DatePart(a, "MONTH", 1113, 1); }
Value Year(Args a) { return DatePart(a, "YEAR", 1112, 0); }

Value Dow(Args a) {
  if (!a[0].IsDate()) return ArgError("DOW", 1115, a);
  return Value::Num(a[0].date().DayOfWeek(), 3, 0);
}

Value Cdow(Args a) {
  if (!a[0].IsDate()) return ArgError("CDOW", 1117, a);
  const int dow = a[0].date().DayOfWeek();
  // A day of week of 0 gives the empty text, and 1 to 7 pick the day names in order.
  return Value::Text(dow == 0 ? std::string_view() : kDayNames[dow - 1]);
}

Value Cmonth(Args a) {
  if (!a[0].IsDate()) return ArgError("CMONTH", 1116, a);
  int y = 0, m = 0, d = 0;
  a[0].date().ToYmd(y, m, d);
  return Value::Text(m == 0 ? std::string_view() : kMonthNames[m - 1]);
}

}  // namespace

namespace runtime_internal {

// Every date and time function is registered as pure, including DATE, TIME and SECONDS, which read
// the clock.
void RegisterDateFunctions(FunctionTable& t) {
  const Purity p = Purity::kPure;
  t.Register("DATE", DateFn, p);
  t.Register("TIME", Time, p);
  t.Register("SECONDS", Seconds, p);
  t.Register("CTOD", Ctod, p);
  t.Register("DTOC", Dtoc, p);
  t.Register("DTOS", Dtos, p);
  t.Register("STOD", Stod, p);
  t.Register("DAY", Day, p);
  t.Register("MONTH", Month, p);
  t.Register("YEAR", Year, p);
  t.Register("DOW", Dow, p);
  t.Register("CDOW", Cdow, p);
  t.Register("CMONTH", Cmonth, p);
}

}  // namespace runtime_internal
}  // namespace xb
