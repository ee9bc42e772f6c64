// The working date: one date for the whole run, the day that business operations take as the
// current one (set to today by the start-up procedure), and two date helpers for the hosting
// product: the Spanish month name and adding months with the day clamped to a shorter month.
#pragma once

#include <string>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// DSETDATE([dDate]): stores a given date first; returns the working date (nil until the start-up
// procedure has stored one).
Value DSETDATE(const Value& date = {});

// CMES(nMonth): "Enero " ... "Diciembre " (each with one trailing blank except "Septiembre").
// A month outside 1..12 is a runtime error ("Bound error", array access) handed to the error
// handler; the result is then the handler's substitute value, or nil.
Value CMES(const Value& month);

// DADDMONTHS(dDate, nMonths): the date nMonths months later (earlier when negative). The day is
// kept, or clamped to 28 in February (also in leap years) and to 30 in April, June, September and
// November when it does not exist there. The year is read back through its last two digits under
// SET EPOCH, so it lands in the epoch's hundred-year window. The empty date for an empty date, for
// a month that falls before January of the same year, and for a date that cannot be built.
Date DADDMONTHS(Date date, int months);

// Registers DSETDATE, CMES and DADDMONTHS.
void RegisterWorkingDateFunctions(FunctionTable& table);

}  // namespace xb::framework
