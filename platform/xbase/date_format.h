// Dates as text: DTOC/CTOD under SET DATE FORMAT, SET CENTURY and SET EPOCH, and DTOS/STOD.
//
// A date format is a pattern of "dd", "mm" and "yy" or "yyyy" (any case) with separators:
// "mm/dd/yy" (the runtime default), "dd-mm-yy" (after the start-up procedure), "dd-mm-yyyy",
// "dd/mm/yy". With SET CENTURY ON a two-letter year widens to four digits.
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {

// The date format in force: Sets().date_format, widened to four-digit years under SET CENTURY.
std::string EffectiveDateFormat();

// DTOC: `date` written in `format` (the format in force when omitted). The empty date keeps the
// format's shape with blanks in place of the digits ("  -  -  ").
std::string DateToText(Date date);
std::string DateToText(Date date, std::string_view format);

// CTOD: reads a date written in `format` (the format in force when omitted). The day, month and
// year are the runs of digits found in the order the format gives them; any non-digit separates
// them. A year written with one or two digits falls in the hundred-year window that begins with
// SET EPOCH (epoch 1920: "19" is 2019 and "20" is 1920). Returns the empty date for an empty or
// blank text and for one that names no real day ("31-02-11").
Date DateFromText(std::string_view text);
Date DateFromText(std::string_view text, std::string_view format);

// The year `two_digit_year` (0..99) stands for under SET EPOCH.
int YearInEpoch(int two_digit_year);

// DTOS: "yyyymmdd", or eight blanks for the empty date.
std::string DateKey(Date date);
// STOD: the date of a "yyyymmdd" text; the empty date when it is not one.
Date DateFromKey(std::string_view key);

}  // namespace xb
