// The operators of xBase expressions, with xBase semantics. The expression evaluator calls these;
// C++ code may call them too.
//
// A type mismatch or a numeric fault goes through RaiseError: an argument error is GENCODE kGenArg,
// SUBSYSTEM "BASE", DESCRIPTION "Argument error", OPERATION the operator and SUBCODE 1081 (+),
// 1082 (-), 1083 (*), 1084 (/), 1085 (%), 1088 (^), 1080 (unary -), 1071 (=), 1072 (<>), 1073 (<),
// 1074 (<=), 1075 (>), 1076 (>=), 1070 (==), 1109 ($), 1066 (condition not logical); the error
// carries the operands. A division by zero is kGenZeroDiv, SUBCODE 1340 (1341 for %),
// DESCRIPTION "Zero divisor", can_substitute. A text + or - whose result would pass
// kMaxTextLength (runtime_functions.h) raises kGenStrOverflow, "String overflow". When the handler
// substitutes, its value is the result; when it answers kDefault or kRetry the result is nil
// (false for the boolean operators).
#pragma once

#include "platform/xbase/value.h"

namespace xb {

// Results of + - * / % ^ on numbers are computed numbers: width 10 (20 beyond ten digits); + - %
// keep the larger decimals of the operands, * their sum, / and ^ get SET DECIMALS.
//
// Numbers; text + text (concatenation); date + n; n + date (whole days; the empty date stays
// empty, and so does a result outside the years 1 to 9999).
Value Add(const Value& a, const Value& b);
// Numbers; text - text (the trailing blanks of a moved to the end of the result); date - n;
// date - date (days, a number).
Value Subtract(const Value& a, const Value& b);
Value Multiply(const Value& a, const Value& b);
Value Divide(const Value& a, const Value& b);
// % : the remainder with the sign of the dividend (the MOD() function differs: it takes the
// divisor's sign).
Value Modulo(const Value& a, const Value& b);
// ** and ^.
Value Power(const Value& a, const Value& b);
Value Negate(const Value& a);

// = : texts compare non-exactly while SET EXACT is OFF ("abc" = "ab" and "abc" = "" are true,
// "ab" = "abc" is false); nil = nil is true, nil = anything else false (no error). Arrays, blocks
// and objects cannot be compared with = (argument error); use ==.
bool Equal(const Value& a, const Value& b);
// == : texts exactly (every byte, trailing blanks included); arrays, blocks and objects by identity.
bool ExactEqual(const Value& a, const Value& b);
// != <> # : the negation of =.
bool NotEqual(const Value& a, const Value& b);
// For < <= > >=: -1, 0 or 1. Texts compare by the ESWIN collation (see collation.h); while SET
// EXACT is OFF the right text counts only up to its length, as for = (so "abc" < "ab" is false
// and "ab" < "abc" true); under SET EXACT ON trailing blanks do not count. Numbers, dates (the
// empty date first) and logicals (.F. before .T.) compare by value. Values of different types, or
// of types without order (nil, arrays, blocks, objects), raise an argument error (SUBCODE 1073)
// and compare as 0.
int Compare(const Value& a, const Value& b);
// < <= > >= as booleans, each raising its own SUBCODE (1073 1074 1075 1076) on a mismatch; a
// logical substitute from the handler is the answer, anything else counts as false.
bool Less(const Value& a, const Value& b);
bool LessEqual(const Value& a, const Value& b);
bool Greater(const Value& a, const Value& b);
bool GreaterEqual(const Value& a, const Value& b);
// $ : whether the text `needle` occurs in `haystack`; the empty text occurs in none.
bool Contains(const Value& needle, const Value& haystack);
// The logical value of a condition; a non-logical value raises an argument error and counts as
// false unless the handler substitutes a logical.
bool IsTrue(const Value& v);

}  // namespace xb
