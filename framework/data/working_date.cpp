/*
 * Keeps one working date per run context and provides the xBase functions DSETDATE, CMES and
 * DADDMONTHS, each a thin wrapper that turns xBase arguments into calls of the public functions.
 * The working date lives in a context slot, so DSETDATE reads and writes the same value for as
 * long as that context lasts. DADDMONTHS takes year and month from the date's parts but reads the
 * day back from the date as written.
 */
#include "framework/data/working_date.h"

#include <array>
#include <cmath>
#include <string_view>

#include "platform/xbase/context.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"

namespace xb::framework {
namespace {

constinit ContextSlot<Value> kWorkingDate("working date");
// Each call goes to the current context, so two contexts keep separate working dates.
Value& WorkingDate() { return CurrentContext().Get(kWorkingDate); }

constexpr std::array<std::string_view, 12> kMonthNames = {
    "Enero ",  "Febrero ", "Marzo ",      "Abril ",   "Mayo ",      "Junio ",
    "Julio ",  "Agosto ",  "Septiembre", "Octubre ", "Noviembre ", "Diciembre "};

// The day as the first two characters of the date in the date format in force (every format the
// system uses begins with the day).
int DayAsWritten(Date date) {
  const std::string written = DateToText(date);
  int day = 0;
  // Reading stops at the first non-digit, so a one-digit day followed by a separator gives that
  // digit, and an empty text gives 0.
  for (std::size_t i = 0; i < written.size() && i < 2; ++i) {
    if (written[i] < '0' || written[i] > '9') break;
    day = day * 10 + (written[i] - '0');
  }
  return day;
}

Value SetDateFn(Args args) { return DSETDATE(args[0]); }
Value MesFn(Args args) { return CMES(args[0]); }
Value AddMonthsFn(Args args) {
  // Anything but a date gives the empty date, and so an empty result. Months are truncated toward
  // zero, so 2.7 gives 2 and -2.7 gives -2.
  const Date date = args[0].IsDate() ? args[0].date() : Date();
  const double months = args[1].AsNumber();
  return Value::FromDate(DADDMONTHS(date, static_cast<int>(std::trunc(months))));
}

}  // namespace

Value DSETDATE(const Value& date) {
  if (!date.IsNil()) WorkingDate() = date;
  return WorkingDate();
}

Value CMES(const Value& month) {
  const double n = month.AsNumber(0);
  // Any number in [1, 13) is accepted and truncated, so 3.5 gives index 2, "Marzo ". A non-number
  // fails here even though AsNumber has a fallback.
  if (month.IsNumber() && n >= 1 && n < 13) {
    return Value::Text(kMonthNames[static_cast<std::size_t>(n) - 1]);
  }
  Error error;
  error.gencode = kGenBound;
  error.subcode = 1132;
  error.description = "Bound error";
  error.operation = "array access";
  return RaiseSubstitutable(error, {Value::NewArray(), month});
}

Date DADDMONTHS(Date date, int months) {
  if (date.empty()) return Date();
  int year = 0, month = 0, unused_day = 0;
  date.ToYmd(year, month, unused_day);
  // Example: March with months -14 gives year - 1 and month 3 - 2 = 1. With +11, month 14 wraps to
  // February of the next year.
  year += months / 12;
  month += months % 12;
  if (month > 12) {
    month -= 12;
    ++year;
  }
  if (month < 1) return Date();
  const int day = DayAsWritten(date);
  // Only the last two digits are kept, so 2025 becomes 25 and the epoch picks the century. The
  // double modulo keeps a negative year within 0..99.
  const int century_year = YearInEpoch(((year % 100) + 100) % 100);
  Date result = Date::FromYmd(century_year, month, day);
  // Only a date that failed to build is clamped, and only in February or a 30-day month. Any other
  // failed build stays empty.
  if (result.empty() && day >= 29 && day <= 31) {
    if (month == 2) {
      result = Date::FromYmd(century_year, month, 28);
    } else if (month == 4 || month == 6 || month == 9 || month == 11) {
      result = Date::FromYmd(century_year, month, 30);
    }
  }
  return result;
}

void RegisterWorkingDateFunctions(FunctionTable& table) {
  table.Register("DSETDATE", SetDateFn);
  table.Register("CMES", MesFn, Purity::kPure);
  table.Register("DADDMONTHS", AddMonthsFn, Purity::kPure);
}

}  // namespace xb::framework
