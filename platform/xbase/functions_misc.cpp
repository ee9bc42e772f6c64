// VALTYPE EMPTY LEN SET SETCENTURY, the argument-error helpers of the function files, and the
// registration of every built-in.
#include <vector>

#include "platform/xbase/date_format.h"
#include "platform/xbase/error_object.h"
#include "platform/xbase/error.h"
#include "platform/xbase/functions_internal.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"

namespace xb {
namespace runtime_internal {

namespace {

// Copies the call's arguments into a vector so the error carries them. The handler's substitute,
// or nil, becomes the calling function's result.
Value Raise(Error& e, Args args) {
  return RaiseSubstitutable(e, std::vector<Value>(args.all().begin(), args.all().end()));
}

}  // namespace

Value ArgError(const char* name, int subcode, Args args) {
  Error e;
  e.gencode = kGenArg;
  e.subcode = subcode;
  e.description = "Argument error";
  e.operation = name;
  return Raise(e, args);
}

// Arrays get kGenBound with subcode 1132, and texts get kGenStrOverflow with 1234. Callers pass
// array as true when an array size limit is passed.
Value SizeError(const char* name, bool array, Args args) {
  Error e;
  e.gencode = array ? kGenBound : kGenStrOverflow;
  e.subcode = array ? 1132 : 1234;
  e.description = array ? "Bound error" : "String overflow";
  e.operation = name;
  return Raise(e, args);
}

std::string PadSource(const Value& v) {
  switch (v.type()) {
    case Type::kText: return v.text();
    case Type::kNumber: return TrimmedStr(v.number());
    case Type::kDate: return DateToText(v.date());
    case Type::kLogical: return v.logical() ? "T" : "F";
    default: return {};
  }
}

}  // namespace runtime_internal

namespace {

using runtime_internal::ArgError;
using runtime_internal::IntResult;

Value Valtype(Args a) { return Value::Text(std::string(1, a[0].TypeLetter())); }

Value Empty(Args a) {
  const Value& v = a[0];
  switch (v.type()) {
    case Type::kNil: return Value::Logical(true);
    case Type::kLogical: return Value::Logical(!v.logical());
    case Type::kNumber: return Value::Logical(v.num() == 0);
    case Type::kText:
      return Value::Logical(IsAllWhiteSpace(v.text()));
    case Type::kDate: return Value::Logical(v.date().empty());
    case Type::kArray: return Value::Logical(v.array()->items.empty());
    // Blocks, objects and any other type are never empty.
    default: return Value::Logical(false);
  }
}

Value Len(Args a) {
  if (a[0].IsText()) return IntResult(static_cast<double>(a[0].text().size()));
  if (a[0].IsArray()) return IntResult(static_cast<double>(a[0].array()->items.size()));
  // An argument that is neither text nor array raises subcode 1111, and the handler's substitute
  // is returned as the length.
  return ArgError("LEN", 1111, a);
}

// A logical SET value given as .T./.F. or as "ON"/"OFF".
bool LogicalSetting(const Value& v, bool& out) {
  if (v.IsLogical()) {
    out = v.logical();
    return true;
  }
  if (v.IsText()) {
    const std::string s = ToUpper(v.text());
    if (s == "ON" || s == "OFF") {
      out = s == "ON";
      return true;
    }
  }
  return false;
}

// Returns the setting as it was. A missing value, or one that is neither logical nor ON/OFF text,
// changes nothing, so SET(n) with one argument only reads.
Value SwapLogical(bool& setting, const Value& v) {
  const Value old = Value::Logical(setting);
  bool b = false;
  if (LogicalSetting(v, b)) setting = b;
  return old;
}

// SET(nSetting, [xValue]): the setting's value before the call; with xValue, the new value.
Value Set(Args a) {
  SetOptions& s = Sets();
  // Setting numbers not listed here, and a first argument that is not a number (IntArg then gives
  // 0), return nil and change nothing.
  switch (runtime_internal::IntArg(a[0], 0)) {
    case 1: return SwapLogical(s.exact, a[1]);
    case 2: return SwapLogical(s.fixed, a[1]);
    case 3: {
      const Value old = IntResult(s.decimals);
      if (a[1].IsNumber()) {
        const int64_t d = runtime_internal::IntArg(a[1], 2);
        // Decimals are clamped to 0..15, so SET(3, 20) stores 15 and SET(3, -1) stores 0. Either
        // way, the old value is returned.
        s.decimals = static_cast<int>(d < 0 ? 0 : d > 15 ? 15 : d);
      }
      return old;
    }
    case 4: {
      const Value old = Value::Text(s.date_format);
      // Any text is stored as the date format without being checked.
      if (a[1].IsText()) s.date_format = a[1].text();
      return old;
    }
    case 5: {
      const Value old = IntResult(s.epoch);
      if (a[1].IsNumber()) {
        const int64_t e = runtime_internal::IntArg(a[1], 1900);
        // An epoch outside 100..9899 is ignored, and the old epoch stays.
        if (e >= 100 && e <= 9899) s.epoch = static_cast<int>(e);
      }
      return old;
    }
    case 8: return SwapLogical(s.exclusive, a[1]);
    case 9: return SwapLogical(s.softseek, a[1]);
    case 11: return SwapLogical(s.deleted, a[1]);
    case 27: return SwapLogical(s.confirm, a[1]);
    case 28: return SwapLogical(s.escape, a[1]);
    case 31: return SwapLogical(s.intensity, a[1]);
    case 32: return SwapLogical(s.scoreboard, a[1]);
    case 35: return SwapLogical(s.wrap, a[1]);
    default: return Value();
  }
}

Value Setcentury(Args a) { return SwapLogical(Sets().century, a[0]); }

// ERRORNEW(): a new error object with every field at its default, for code that raises its own.
Value Errornew(Args) { return Value::FromObject(NewErrorObject(Error{})); }

}  // namespace

// Registers the built-ins of the other function files first. Register replaces entries by name, so
// a name registered below would override an earlier entry with the same name.
void RegisterRuntimeFunctions(FunctionTable& t) {
  runtime_internal::RegisterTextFunctions(t);
  runtime_internal::RegisterNumberFunctions(t);
  runtime_internal::RegisterDateFunctions(t);
  runtime_internal::RegisterArrayFunctions(t);
  runtime_internal::RegisterValueHelpers(t);
  t.Register("VALTYPE", Valtype, Purity::kPure);
  t.Register("EMPTY", Empty, Purity::kPure);
  t.Register("LEN", Len, Purity::kPure);
  t.Register("SET", Set, Purity::kImpure);
  t.Register("SETCENTURY", Setcentury, Purity::kImpure);
  // The same function is registered under both names, so either spelling reaches it.
  t.Register("__SETCENTURY", Setcentury, Purity::kImpure);
  t.Register("ERRORNEW", Errornew, Purity::kPure);
}

}  // namespace xb
