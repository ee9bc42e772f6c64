// Number functions: STR STRZERO VAL ROUND INT MOD ABS MAX MIN TRANSFORM.
#include <algorithm>
#include <cmath>

#include "platform/xbase/functions_internal.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/sets.h"

namespace xb {
namespace {

using runtime_internal::ArgError;
using runtime_internal::IntArg;
using runtime_internal::IntResult;

// STR(n, [nWidth], [nDecimals]): with a width and no decimals, no decimals.
Value Str(Args a) {
  if (!a[0].IsNumber() || !(a[1].IsNil() || a[1].IsNumber()) ||
      !(a[2].IsNil() || a[2].IsNumber())) {
    return ArgError("STR", 1099, a);
  }
  if (a[1].IsNil()) return Value::Text(StrOf(a[0].number()));
  // A width of 0 or less is no width: the default ten places.
  int64_t width = IntArg(a[1], 10);
  if (width < 1) width = 10;
  if (width > 1024) return runtime_internal::SizeError("STR", false, a);
  const int64_t decimals = a[2].IsNil() ? 0 : IntArg(a[2], 0);
  return Value::Text(StrOf(a[0].num(), static_cast<int>(width),
                           static_cast<int>(decimals > 30 ? 30 : decimals)));
}

// STRZERO(n, [nWidth], [nDecimals]): STR with the leading blanks as zeros and a minus sign, if
// any, in the first place ("-0012"); asterisks stay asterisks.
Value Strzero(Args a) {
  if (!a[0].IsNumber() || !(a[1].IsNil() || a[1].IsNumber()) ||
      !(a[2].IsNil() || a[2].IsNumber())) {
    return ArgError("STRZERO", 1099, a);
  }
  Value text = Str(a);
  if (!text.IsText()) return text;
  std::string s = text.text();
  const std::size_t minus = s.find('-');
  for (char& c : s) {
    if (c == ' ' || c == '-') c = '0';
  }
  if (minus != std::string::npos) s[0] = '-';
  return Value::Text(std::move(s));
}

Value Val(Args a) {
  if (!a[0].IsText()) return ArgError("VAL", 1098, a);
  return ValOf(a[0].text());
}

// ROUND(n, nDecimals): half away from zero; the result has max(nDecimals, 0) decimals.
Value Round(Args a) {
  if (!a[0].IsNumber() || !a[1].IsNumber()) return ArgError("ROUND", 1094, a);
  int64_t d = IntArg(a[1], 0);
  if (d > 15) d = 15;
  if (d < -20) d = -20;
  const double r = RoundHalfAway(a[0].num(), static_cast<int>(d));
  return Value::Num(r, (r >= 1e10 || r <= -1e9) ? 20 : 10, d > 0 ? static_cast<int>(d) : 0);
}

Value Int(Args a) {
  if (!a[0].IsNumber()) return ArgError("INT", 1090, a);
  return IntResult(std::trunc(a[0].num()));
}

// MOD(n, nDivisor): the dBASE remainder, with the sign of the divisor (unlike %), and the
// dividend itself for a zero divisor. The remainder is a computed number with SET DECIMALS
// places, whatever the operands' own.
Value Mod(Args a) {
  if (!a[0].IsNumber() || !a[1].IsNumber()) return ArgError("MOD", 1085, a);
  const double x = a[0].num();
  const double y = a[1].num();
  if (y == 0) return a[0];
  double r = std::fmod(x, y);
  if (r != 0 && ((r < 0) != (y < 0))) r += y;
  return Value::Num(r, (r >= 1e10 || r <= -1e9) ? 20 : 10, Sets().decimals);
}

Value Abs(Args a) {
  if (!a[0].IsNumber()) return ArgError("ABS", 1089, a);
  const Number& n = a[0].number();
  return Value::Num(std::fabs(n.value), n.width, n.decimals);
}

Value MaxOrMin(Args a, bool max, const char* name, int subcode) {
  const Value& x = a[0];
  const Value& y = a[1];
  const bool same = (x.IsNumber() && y.IsNumber()) || (x.IsDate() && y.IsDate()) ||
                    (x.IsLogical() && y.IsLogical());
  if (!same) return ArgError(name, subcode, a);
  const int r = Compare(x, y);
  if (max) return r >= 0 ? x : y;
  return r <= 0 ? x : y;
}

Value Max(Args a) { return MaxOrMin(a, true, "MAX", 1093); }
Value Min(Args a) { return MaxOrMin(a, false, "MIN", 1092); }

Value TransformFn(Args a) {
  if (!(a[1].IsNil() || a[1].IsText())) return ArgError("TRANSFORM", 1122, a);
  return Value::Text(Transform(a[0], a[1].AsText()));
}

}  // namespace

namespace runtime_internal {

void RegisterNumberFunctions(FunctionTable& t) {
  const Purity p = Purity::kPure;
  t.Register("STR", Str, p);
  t.Register("STRZERO", Strzero, p);
  t.Register("VAL", Val, p);
  t.Register("ROUND", Round, p);
  t.Register("INT", Int, p);
  t.Register("MOD", Mod, p);
  t.Register("ABS", Abs, p);
  t.Register("MAX", Max, p);
  t.Register("MIN", Min, p);
  t.Register("TRANSFORM", TransformFn, p);
}

}  // namespace runtime_internal
}  // namespace xb
