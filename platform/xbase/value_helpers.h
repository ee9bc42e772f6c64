// The system's shared value and text helpers, under the system's own names: the text form of any
// value, the pseudo-random source and the random test-data generators, number, character-set,
// path and identifier helpers, hexadecimal conversion and blank values. Each is also registered
// in the function table (RegisterRuntimeFunctions) for stored expressions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {

// The text form of any value: a text (or memo) as it is; a date in the date format in force
// ("  -  -  " for the empty one under "dd-mm-yy"); ".t." or ".f."; a whole number as its digits
// ("15", "-3"), any other number with its own decimal places ("1.50", a computed quotient with the
// two of SET DECIMALS); "{|| ... }" for a code block; "{ ... }" for an array; "Object" for an
// object; "" for nil.
std::string CVALTOCHAR(const Value& value);

// A whole number from 0 to n_max (both possible; 65535 by default). The generator runs on the
// clock: the seed starts as the seconds since midnight (with hundredths) at the first call, and
// each call takes (seed x seconds) modulo (n_max + 1) and moves the seed on. At midnight exactly it
// answers 0. A negative n_max answers 0.
int64_t NRANDOM(double n_max = 65535);

// The number's standard text form (STR) without blanks: STRTRIM(1.50) is "1.50".
std::string STRTRIM(const Value& number);

// The characters of `chars` that occur in `text`, in their order in `chars`, repeats kept; "" when
// either is not a text or is empty.
std::string CHARIN(const Value& text, const Value& chars);

// `path` without surrounding blanks and ending in a backslash ("C:\Datos" -> "C:\Datos\").
std::string SECUREPATH(std::string_view path);

// The Hungarian-notation form of a name: first letter lower case, second upper case, the rest
// lower case ("NTOP" -> "nTop").
std::string HUNGARA(std::string_view name);

// An identifier made of the letters and digits of `text`: accented and umlauted vowels and ñ/Ñ
// become their plain letters, everything else that is not an ASCII letter or digit is dropped.
// With `camel`, the first non-blank character after a blank is made upper case
// ("Nombre del cliente" -> "NombreDelCliente").
std::string CLEANSYMBOLS(std::string_view text, bool camel = false);

// A random date from `from` to `to` (by default 01-01-2000 to 31-12-2099).
Date FECHA();
Date FECHA(Date from, Date to);

// A random number from `from` to `to` (by default from x 10) with `decimals` places, both ends
// possible. When `to` is below `from` it writes the line "El número destino <to> debe ser mayor
// que el origen<from>" (each number as STR gives it) to the debug output and returns 0.
Value NUMERO(double from, std::optional<double> to = std::nullopt, int decimals = 0);

// A random text of about `length` characters from the enabled classes (upper-case and lower-case
// letters, digits, symbols), with an "ñ", a "ç", blanks and an accented vowel added when asked;
// it may come out one or two characters shorter than `length`.
std::string CADENA(int length, bool upper, bool lower, bool digits, bool symbols, bool enye,
                   bool cedilla, bool blanks, bool accent);

// The same day one month earlier / later; the empty date when the month has no such day
// (MESMAS of 31-01-2011 is empty).
Date MESMENOS(Date date);
Date MESMAS(Date date);

// Does nothing.
void STOREINFO(const Value& first, const Value& second);

// The number a hexadecimal text stands for ("2f" and "2F" give 47, "" gives 0). Nothing is
// validated: every character counts as (its upper-case code - 48) when that code is at most 57,
// else (code - 55), so "G" gives 16 and "." gives -2.
double NHEX(std::string_view hex);

// The upper-case hexadecimal text of a whole number of 0 or more, without leading zeros ("FF",
// "0"). A negative or non-finite number gives "".
std::string DECTOHEX(double value);

// One hexadecimal digit, "0".."9", "A".."F", for 0..15; "" for any other number.
std::string HEXVAL(int digit);

// The blank value of the value's type: as many blanks as a text has characters, 0 with the same
// decimals for a number, .F. for a logical, the empty date for a date, nil for anything else.
Value UVALBLANK(const Value& value);

}  // namespace xb
