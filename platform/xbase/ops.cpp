/*
 * Implements the xBase operators on Value. Each operator tests the operand types case by case and
 * computes a result for the combinations it accepts; any other combination goes to OperatorError,
 * whose RaiseSubstitutable returns the handler's substitute as the result. Arithmetic results pass
 * through ComputedNumber, which sets the display width from the magnitude and the decimals per
 * operator. The comparisons share OrderOf, which orders two values of one type and reports when it
 * cannot. Relation and the equality functions read Sets().exact on every call, and the boolean
 * operators turn a substitute into a bool through LogicalAnswer.
 */
#include "platform/xbase/ops.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/xbase/collation.h"
#include "platform/xbase/error.h"
#include "platform/xbase/memory.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text_search.h"

namespace xb {
namespace {

// The display width xBase gives a computed number: 10, or 20 for one that needs more digits.
int16_t ComputedWidth(double v) { return (v >= 1e10 || v <= -1e9) ? 20 : 10; }

// Negative decimals are clamped to 0. The width limits are asymmetric: 1e9 keeps width 10, but
// -1e9 gets 20, since the sign needs a place.
Value ComputedNumber(double v, int decimals) {
  return Value::Num(v, ComputedWidth(v), decimals < 0 ? 0 : decimals);
}

// Raises a substitutable operator error and returns the handler's substitute, or nil.
Value RaiseOperatorError(int gencode, const char* description, int subcode, const char* op,
                         std::vector<Value> operands) {
  Error e;
  e.gencode = gencode;
  e.subcode = subcode;
  e.description = description;
  e.operation = op;
  // The operands travel with the error, so the handler can inspect them or build a substitute from
  // them.
  return RaiseSubstitutable(e, std::move(operands));
}

// Raises the argument error of an operator and returns the handler's substitute, or nil.
Value OperatorError(int subcode, const char* op, std::vector<Value> operands) {
  return RaiseOperatorError(kGenArg, "Argument error", subcode, op, std::move(operands));
}

// A text result longer than the runtime allows: "String overflow".
Value StringOverflow(int subcode, const char* op, const Value& a, const Value& b) {
  return RaiseOperatorError(kGenStrOverflow, "String overflow", subcode, op, {a, b});
}

// Tests the combined byte length before anything is built. Subtract uses the same test, because
// its result has the same length as a concatenation.
bool TooLong(const Value& a, const Value& b) {
  return a.text().size() + b.text().size() > kMaxTextLength;
}

Value ZeroDivisor(int subcode, const char* op, const Value& a, const Value& b) {
  return RaiseOperatorError(kGenZeroDiv, "Zero divisor", subcode, op, {a, b});
}

// Any substitute other than a logical true counts as false, including the nil left after kDefault
// or kRetry.
bool LogicalAnswer(const Value& substitute) {
  return substitute.IsLogical() && substitute.logical();
}

// For example, 1.5 (1 decimal) + 2.25 (2 decimals) gives a result with 2 decimals.
int16_t MaxDecimals(const Value& a, const Value& b) {
  return std::max(a.number().decimals, b.number().decimals);
}

// Julian days of 01-01-0001 and 31-12-9999, the dates a calendar date can hold.
constexpr double kFirstJulian = 1721426;
// These bounds are inclusive; DatePlus rejects any day outside them.
constexpr double kLastJulian = 5373484;

Value DatePlus(Date d, double days) {
  if (d.empty()) return Value::FromDate(d);  // the empty date stays empty
  // std::trunc drops the fraction toward zero, so date + 1.9 adds one day and date - 1.9 subtracts
  // one.
  const double jd = d.julian() + std::trunc(days);
  // Beyond the calendar (or not a number at all) there is no date to give: the empty one.
  if (!(jd >= kFirstJulian && jd <= kLastJulian)) return Value::FromDate(Date());
  return Value::FromDate(Date::FromJulian(static_cast<int32_t>(jd)));
}

// Comparison of two values of one ordered type; `ok` false when they cannot be compared.
int OrderOf(const Value& a, const Value& b, bool exact, bool& ok) {
  ok = true;
  // Texts go through the collation, which receives the exact flag.
  if (a.IsText() && b.IsText()) return CompareTexts(a.text(), b.text(), exact);
  if (a.IsNumber() && b.IsNumber()) return a.num() < b.num() ? -1 : a.num() > b.num() ? 1 : 0;
  if (a.IsDate() && b.IsDate()) return a.date() < b.date() ? -1 : a.date() > b.date() ? 1 : 0;
  // false minus true is -1, so .F. orders before .T.
  if (a.IsLogical() && b.IsLogical()) return static_cast<int>(a.logical()) - b.logical();
  // Reached by mixed types and by nil, arrays, blocks and objects.
  ok = false;
  return 0;
}

bool Relation(const Value& a, const Value& b, int subcode, const char* op, bool (*holds)(int)) {
  bool ok = false;
  const int r = OrderOf(a, b, Sets().exact, ok);
  if (ok) return holds(r);
  // On a mismatch the handler's substitute decides the answer.
  return LogicalAnswer(OperatorError(subcode, op, {a, b}));
}

}  // namespace

Value Add(const Value& a, const Value& b) {
  if (a.IsNumber() && b.IsNumber()) {
    return ComputedNumber(a.num() + b.num(), MaxDecimals(a, b));
  }
  if (a.IsText() && b.IsText()) {
    if (TooLong(a, b)) return StringOverflow(1209, "+", a, b);
    // Checked only after the length limit; on failure the result is whatever MemoryError returns.
    if (!MemoryAvailable(a.text().size() + b.text().size())) return MemoryError("+");
    return Value::Text(a.text() + b.text());
  }
  if (a.IsDate() && b.IsNumber()) return DatePlus(a.date(), b.num());
  if (a.IsNumber() && b.IsDate()) return DatePlus(b.date(), a.num());
  return OperatorError(1081, "+", {a, b});
}

Value Subtract(const Value& a, const Value& b) {
  if (a.IsNumber() && b.IsNumber()) {
    return ComputedNumber(a.num() - b.num(), MaxDecimals(a, b));
  }
  if (a.IsText() && b.IsText()) {
    if (TooLong(a, b)) return StringOverflow(1210, "-", a, b);
    if (!MemoryAvailable(a.text().size() + b.text().size())) return MemoryError("-");
    const std::string& s = a.text();
    // For example, "ab  " - "cd" keeps "ab", appends "cd" and then the two blanks, giving "abcd
    // ". An all-blank a gives npos, so keep is 0 and the result is b followed by all of a's
    // blanks.
    const std::size_t end = s.find_last_not_of(' ');
    const std::size_t keep = end == std::string::npos ? 0 : end + 1;
    return Value::Text(s.substr(0, keep) + b.text() + std::string(s.size() - keep, ' '));
  }
  if (a.IsDate() && b.IsNumber()) return DatePlus(a.date(), -b.num());
  if (a.IsDate() && b.IsDate()) {
    // The difference in days, negative when a is the earlier date, with no decimals.
    return ComputedNumber(static_cast<double>(a.date().julian()) - b.date().julian(), 0);
  }
  return OperatorError(1082, "-", {a, b});
}

Value Multiply(const Value& a, const Value& b) {
  if (a.IsNumber() && b.IsNumber()) {
    // Decimals add up: 1.5 * 2.25 = 3.375 with 3 decimals.
    return ComputedNumber(a.num() * b.num(), a.number().decimals + b.number().decimals);
  }
  return OperatorError(1083, "*", {a, b});
}

Value Divide(const Value& a, const Value& b) {
  if (a.IsNumber() && b.IsNumber()) {
    // Only an exact zero divisor raises. The result's decimals come from SET DECIMALS, not from
    // the operands.
    if (b.num() == 0) return ZeroDivisor(1340, "/", a, b);
    return ComputedNumber(a.num() / b.num(), Sets().decimals);
  }
  return OperatorError(1084, "/", {a, b});
}

Value Modulo(const Value& a, const Value& b) {
  if (a.IsNumber() && b.IsNumber()) {
    if (b.num() == 0) return ZeroDivisor(1341, "%", a, b);
    // fmod keeps the dividend's sign, so -7 % 3 gives -1.
    return ComputedNumber(std::fmod(a.num(), b.num()), MaxDecimals(a, b));
  }
  return OperatorError(1085, "%", {a, b});
}

Value Power(const Value& a, const Value& b) {
  if (a.IsNumber() && b.IsNumber()) {
    // Like /, the result takes its decimals from SET DECIMALS.
    return ComputedNumber(std::pow(a.num(), b.num()), Sets().decimals);
  }
  return OperatorError(1088, "^", {a, b});
}

Value Negate(const Value& a) {
  if (a.IsNumber()) {
    const Number& n = a.number();
    // A number that had the width xBase computes for its value gets the one for its negation:
    // -1234567890 needs eleven places.
    const int16_t width = n.width == ComputedWidth(n.value) ? ComputedWidth(-n.value) : n.width;
    return Value::Num(-n.value, width, n.decimals);
  }
  return OperatorError(1080, "-", {a});
}

bool Equal(const Value& a, const Value& b) {
  // Nil is handled before OrderOf, so nil = nil is true and nil = 5 is false, neither raising.
  if (a.IsNil() || b.IsNil()) return a.IsNil() && b.IsNil();
  bool ok = false;
  const int r = OrderOf(a, b, Sets().exact, ok);
  if (ok) return r == 0;
  return LogicalAnswer(OperatorError(1071, "=", {a, b}));
}

bool ExactEqual(const Value& a, const Value& b) {
  // Values of one type: nil always matches, texts compare every byte, and arrays, blocks and
  // objects compare by identity of the held reference.
  if (a.type() == b.type()) {
    switch (a.type()) {
      case Type::kNil: return true;
      case Type::kText: return a.text() == b.text();
      case Type::kArray: return a.array() == b.array();
      case Type::kBlock: return a.block() == b.block();
      case Type::kObject: return a.object() == b.object();
      default: break;
    }
    bool ok = false;
    // Numbers, dates and logicals go through OrderOf with exactness forced on, whatever SET EXACT
    // says.
    return OrderOf(a, b, true, ok) == 0;
  }
  // Different types where one is nil give false without an error; any other type mismatch raises
  // 1070.
  if (a.IsNil() || b.IsNil()) return false;
  return LogicalAnswer(OperatorError(1070, "==", {a, b}));
}

bool NotEqual(const Value& a, const Value& b) {
  if (a.IsNil() || b.IsNil()) return !(a.IsNil() && b.IsNil());
  bool ok = false;
  const int r = OrderOf(a, b, Sets().exact, ok);
  if (ok) return r != 0;
  return LogicalAnswer(OperatorError(1072, "<>", {a, b}));
}

int Compare(const Value& a, const Value& b) {
  bool ok = false;
  const int r = OrderOf(a, b, Sets().exact, ok);
  if (ok) return r;
  // The substitute is discarded, so a mismatch always compares as 0, and every mismatch reports
  // subcode 1073 with operator "<".
  OperatorError(1073, "<", {a, b});
  return 0;
}

bool Less(const Value& a, const Value& b) {
  // Each lambda turns the -1/0/1 order into the answer for its operator.
  return Relation(a, b, 1073, "<", [](int r) { return r < 0; });
}
bool LessEqual(const Value& a, const Value& b) {
  return Relation(a, b, 1074, "<=", [](int r) { return r <= 0; });
}
bool Greater(const Value& a, const Value& b) {
  return Relation(a, b, 1075, ">", [](int r) { return r > 0; });
}
bool GreaterEqual(const Value& a, const Value& b) {
  return Relation(a, b, 1076, ">=", [](int r) { return r >= 0; });
}

bool Contains(const Value& needle, const Value& haystack) {
  if (needle.IsText() && haystack.IsText()) {
    // The empty needle is rejected before a TextSearch is built.
    if (needle.text().empty()) return false;
    return TextSearch(needle.text()).FindIn(haystack.text()) != std::string::npos;
  }
  return LogicalAnswer(OperatorError(1109, "$", {needle, haystack}));
}

bool IsTrue(const Value& v) {
  // Only a logical passes directly; anything else raises 1066 and takes its answer from the
  // substitute.
  if (v.IsLogical()) return v.logical();
  return LogicalAnswer(OperatorError(1066, "conditional", {v}));
}

}  // namespace xb
