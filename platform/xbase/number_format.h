// Numbers as text, the xBase way: STR(), TRANSFORM(), VAL() and ROUND().
//
// Rounding is decimal and half away from zero, as the user expects from the figures he typed:
// 2.675 rounds to 2.68 and -2.5 to -3 even though the double nearest 2.675 lies below it. The
// number is first read to 15 significant digits (all a double holds reliably), then rounded.
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {

// `v` rounded to `decimals` places (negative: to tens, hundreds, ...), half away from zero.
double RoundHalfAway(double v, int decimals);

// The digits of |v| rounded to `decimals` (>= 0) places: "1234.50", "0.05", "7". Empty when v is
// not finite.
std::string FixedDigits(double v, int decimals);

// STR(v, width, decimals): right-aligned in `width` characters with `decimals` places; a minus
// sign for negative values (never for one that rounds to zero); `width` asterisks when the text
// does not fit or the value is not finite. An empty text for a width below 1.
std::string StrOf(double v, int width, int decimals);

// STR(v, width, decimals) written into `out` (`width` bytes) without building a string: the text
// StrOf gives. Returns false, leaving `out` as it was, when that text is asterisks (the number
// does not fit `width` or is not finite) or `width` is below 1. Numeric fields are written so.
bool WriteStr(double v, int width, int decimals, char* out);

// STR(n) with no width: the number's own width and decimals
// (n.width + (n.decimals > 0 ? n.decimals + 1 : 0) characters).
std::string StrOf(const Number& n);

// The number's standard text form without blanks (STRTRIM, CVALTOCHAR of a fractional number).
std::string TrimmedStr(const Number& n);

// TRANSFORM(value, picture). The picture is an optional function part ("@" and letters, ended by
// a blank) and a template. Functions: E (European: point and comma swap places in numbers; dates
// as dd/mm/yy), ! (upper case), R (template literals are inserted into texts), Z (zero as
// blanks), B (left-justified), ( (negatives in parentheses), X (" DB" after negatives),
// C (" CR" after positives), D (dates in the current format), Y (logicals as Y/N), K (no effect on
// the text). Number templates: 9 # * $ are digit positions (* and $ also fill the unused leading
// positions), "." the decimal point, "," a thousands separator shown only between digits, any
// other character is copied ("9,999,999 bytes"); under E a negative figure's sign may take the
// place of the separator beside its first digit; a value whose whole part does not fit fills every
// digit position with asterisks, the separators and the point staying ("*,***.**"). Text
// templates: ! upper-cases one character, A N X 9 # L Y * $ copy one; other characters are copied
// in its place (with R, inserted); the result ends where the text does.
// Dates show in the date format whatever the template; logicals as T/F (Y/N with a "Y" template).
// Nil and other types give "".
std::string Transform(const Value& value, std::string_view picture);

// VAL(text): leading blanks, an optional sign, digits and at most one decimal point; reading stops
// at the first other character. The result keeps the decimals written (SET DECIMALS of them,
// rounded, under SET FIXED); its width is that of the
// text's whole part, at least 3. VAL("") and VAL("abc") are 0.
Value ValOf(std::string_view text);

}  // namespace xb
