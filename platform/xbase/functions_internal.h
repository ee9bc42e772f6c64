// Shared pieces of the built-in function files (functions_*.cpp, value_helpers.cpp); not for use
// outside this folder.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xbase/function_table.h"
#include "platform/xbase/value.h"

namespace xb::runtime_internal {

// Raises "Argument error" for the function `name` with the call's arguments; returns the
// handler's substitute, or nil.
Value ArgError(const char* name, int subcode, Args args);

// Raises a "String overflow" (kGenStrOverflow) or, for arrays, a "Bound error" (kGenBound) for a
// result that would pass the runtime's size limits; returns the substitute, or nil.
Value SizeError(const char* name, bool array, Args args);

// A whole-number argument: the number truncated toward zero and clamped to the int range, or
// `fallback` when the argument is not a number.
inline int64_t IntArg(const Value& v, int64_t fallback) {
  if (!v.IsNumber() || std::isnan(v.num())) return fallback;
  const double d = std::trunc(v.num());
  if (d > 2e9) return 2000000000;
  if (d < -2e9) return -2000000000;
  return static_cast<int64_t>(d);
}

// A computed whole number (width 10, or 20 beyond ten digits).
inline Value IntResult(double v) {
  return Value::Num(v, (v >= 1e10 || v <= -1e9) ? 20 : 10, 0);
}

// The text a padding function makes of a non-text value: numbers as their trimmed STR, dates in
// the date format, logicals "T" or "F", anything else "".
std::string PadSource(const Value& v);

void RegisterTextFunctions(FunctionTable& table);
void RegisterNumberFunctions(FunctionTable& table);
void RegisterDateFunctions(FunctionTable& table);
void RegisterArrayFunctions(FunctionTable& table);
void RegisterValueHelpers(FunctionTable& table);

}  // namespace xb::runtime_internal
