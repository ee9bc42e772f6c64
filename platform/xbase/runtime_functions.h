// The xBase runtime's built-in functions (STR, TRANSFORM, SUBSTR, CTOD, ASCAN, ...) and the
// system's shared value helpers, registered by name for stored expressions.
//
// Each built-in is a NativeFunction `Value Fn(Args)` named as xBase names it, and behaves as the
// xBase runtime does: a missing argument takes its default, an argument of the wrong type raises
// "Argument error" (GENCODE kGenArg, SUBSYSTEM "BASE", OPERATION the function's name, the
// arguments attached) through the error handler, whose substitute value becomes the result (nil
// when it answers otherwise). A text or array that would exceed the runtime's size limits raises
// kGenStrOverflow / kGenBound instead of exhausting memory.
//
// The built-ins: texts UPPER LOWER TRIM RTRIM LTRIM ALLTRIM PADR PADL PADC SUBSTR LEFT RIGHT AT
// RAT STRTRAN REPLICATE SPACE CHR ASC MEMOLINE MLCOUNT ISALPHA ISUPPER ISLOWER ISDIGIT I2BIN BIN2I;
// numbers STR STRZERO VAL ROUND INT MOD ABS MAX MIN TRANSFORM; dates DATE TIME SECONDS CTOD DTOC DTOS STOD DAY MONTH YEAR DOW CDOW
// CMONTH; arrays AADD ASIZE ASCAN ASORT AEVAL ACLONE AINS ADEL AFILL; and VALTYPE EMPTY LEN SET
// SETCENTURY (also as __SETCENTURY), ERRORNEW. C++ code calls the formatting underneath them
// directly: number_format.h, date_format.h, ops.h, value_helpers.h.
//
// Notes on choices:
//   - CDOW() and CMONTH() give Spanish names ("Lunes", "Enero"): the program registers the
//     Spanish language texts at start-up.
//   - ASORT() without a block orders values by type (nil, logical, number, text, date, others),
//     then by value, texts whole by the ESWIN collation (not the non-exact = rule).
//   - DATE(), TIME() and SECONDS() read the process clock (xb::os::CurrentClock()) and count as
//     pure: they change nothing, so filters such as FECHA <= DATE() may use them.
//   - SET(n [, value]) takes the xBase set numbers (1 EXACT, 2 FIXED, 3 DECIMALS, 4 DATEFORMAT,
//     5 EPOCH, 8 EXCLUSIVE, 9 SOFTSEEK, 11 DELETED, 27 CONFIRM, 28 ESCAPE, 31 INTENSITY,
//     32 SCOREBOARD, 35 WRAP) and returns the value before the change; SETCENTURY([lOn]) likewise
//     for SET CENTURY. Other numbers answer nil and change nothing. SET FIXED gives VAL() SET
//     DECIMALS places but does not change how STR() shows a number (the system never sets it).
#pragma once

#include <cstddef>

#include "platform/xbase/function_table.h"
#include "platform/xbase/value.h"

namespace xb {

// Registers every built-in and every value helper of value_helpers.h in `table`, with its purity.
void RegisterRuntimeFunctions(FunctionTable& table);

// The largest text and array the runtime builds (REPLICATE, SPACE, PADR, ASIZE, ...).
inline constexpr std::size_t kMaxTextLength = 64u << 20;
inline constexpr std::size_t kMaxArrayLength = 16u << 20;

}  // namespace xb
