/*
 * Implements the helpers declared in value_helpers.h and registers each one as a runtime function
 * through RegisterValueHelpers. All the random helpers (FECHA, NUMERO, CADENA, and Pick behind
 * CADENA) draw from NRANDOM. NRANDOM keeps its seed in the current context, so every call anywhere
 * in that context moves the same sequence on. The Fn wrappers turn loose Args into typed
 * parameters: a missing or wrongly typed argument falls back to the same defaults the C++
 * overloads use. They then wrap the C++ result back into a Value.
 */
#include "platform/xbase/value_helpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/os/clock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/debug_output.h"
#include "platform/xbase/functions_internal.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"

namespace xb {
namespace {

// Seconds since midnight, with hundredths, from the process clock.
double SecondsNow() {
  // Whole microseconds are cut to hundredths by the integer division before scaling, e.g.
  // 3600123456 µs / 10000 = 360012, then / 100 = 3600.12 seconds.
  return static_cast<double>(os::CurrentClock().Now().micros_since_midnight / 10000) / 100.0;
}

// The seed lives in the current context, not in a static, so each context runs its own sequence;
// it is unset until the first NRANDOM call there.
std::optional<double>& RandomSeed() { return CurrentContext().random_seed; }

// A random position 0..n-1 (n >= 1).
std::size_t Pick(std::size_t n) {
  // NRANDOM(n - 1) answers 0..n-1 (for n = 1, NRANDOM(0) has modulus 1 and answers 0); any
  // out-of-range answer is folded to 0.
  const int64_t r = NRANDOM(static_cast<double>(n) - 1);
  return r < 0 || static_cast<std::size_t>(r) >= n ? 0 : static_cast<std::size_t>(r);
}

}  // namespace

std::string CVALTOCHAR(const Value& value) {
  switch (value.type()) {
    case Type::kText:
      return value.text();
    case Type::kDate:
      return DateToText(value.date());
    case Type::kLogical:
      return value.logical() ? ".t." : ".f.";
    case Type::kNumber: {
      const double v = value.num();
      // Only finite whole numbers take the digits-only path; fractions, infinities and NaN keep
      // their width and decimals through TrimmedStr.
      if (std::isfinite(v) && v == std::trunc(v)) {
        std::string digits = FixedDigits(v, 0);
        // The sign is added here apart from the digits; -0.0 is not below 0, so it prints as "0".
        return v < 0 ? "-" + digits : digits;
      }
      return TrimmedStr(value.number());
    }
    case Type::kBlock:
      return "{|| ... }";
    case Type::kArray:
      return "{ ... }";
    case Type::kObject:
      return "Object";
    case Type::kNil:
      return {};
  }
  return {};
}

int64_t NRANDOM(double n_max) {
  const double secs = SecondsNow();
  std::optional<double>& seed = RandomSeed();
  if (!seed) seed = secs;
  // Beyond 2^53 a double no longer holds every whole number; the range stops there.
  const double modulus = std::min(n_max + 1, 9007199254740992.0);
  // Catches n_max at or below -1 and NaN (a NaN comparison is false); an n_max between -1 and 0
  // still answers 0 through trunc.
  if (!(modulus > 0)) return 0;
  const double r = std::fmod(*seed * secs, modulus);
  // The next seed is the remainder plus the current seconds, so two calls within the same
  // hundredth still differ.
  seed = r + secs;
  return static_cast<int64_t>(std::trunc(r));
}

std::string STRTRIM(const Value& number) {
  if (!number.IsNumber()) return {};
  return TrimmedStr(number.number());
}

std::string CHARIN(const Value& text, const Value& chars) {
  // Both texts must be non-empty, so CHARIN("abc", "cxaa") gives "caa" but CHARIN("", "a") gives
  // "".
  if (!text.IsText() || !chars.IsText() || text.text().empty() || chars.text().empty()) return {};
  // The characters present, marked once: a search of the text per character would take the
  // product of the two lengths.
  bool present[256] = {};
  for (char c : text.text()) present[static_cast<unsigned char>(c)] = true;
  std::string out;
  for (char c : chars.text()) {
    if (present[static_cast<unsigned char>(c)]) out.push_back(c);
  }
  return out;
}

std::string SECUREPATH(std::string_view path) {
  std::string out(TrimBlanks(path));
  // An empty or all-blank path becomes a lone "\"; a path already ending in "\" gets no second
  // one.
  if (out.empty() || out.back() != '\\') out.push_back('\\');
  return out;
}

std::string HUNGARA(std::string_view name) {
  std::string out = ToLower(name);
  // A one-character name is only lower-cased; the upper-casing needs a second character.
  if (out.size() > 1) out[1] = ToUpper(out[1]);
  return out;
}

std::string CLEANSYMBOLS(std::string_view text, bool camel) {
  static constexpr std::string_view kFrom = "áéíóúÁÉÍÓÚäëïöüÄËÏÖÜñÑ"_w;
  static constexpr std::string_view kTo = "aeiouAEIOUaeiouAEIOUnN";
  // The two tables pair by position, so kFrom must hold one byte per character for the lookup at
  // kTo[k] to land on the right letter.
  static_assert(kFrom.size() == kTo.size());
  std::string out;
  bool after_blank = false;
  for (char c : text) {
    // Without camel, a blank falls through to the letter-and-digit filter below and is dropped
    // there.
    if (camel && c == ' ') {
      after_blank = true;
      continue;
    }
    // The flag is cleared by the next character even if that character is then dropped: camel "a
    // -b" gives "ab", not "aB".
    if (after_blank) {
      c = ToUpper(c);
      after_blank = false;
    }
    const std::size_t k = kFrom.find(c);
    if (k != std::string_view::npos) c = kTo[k];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out.push_back(c);
    }
  }
  return out;
}

Date FECHA() { return FECHA(Date::FromYmd(2000, 1, 1), Date::FromYmd(2099, 12, 31)); }

Date FECHA(Date from, Date to) {
  // The draw happens before the empty check, so the seed moves on even when the empty start date
  // is returned. When `to` is before `from`, NRANDOM of a negative range answers 0 and the result
  // is `from`.
  const int64_t days = NRANDOM(static_cast<double>(to.julian()) - from.julian());
  if (from.empty()) return from;
  return Date::FromJulian(from.julian() + static_cast<int32_t>(days));
}

Value NUMERO(double from, std::optional<double> to_arg, int decimals) {
  // A negative `from` makes the default `to` smaller: from -1 gives to -10, which takes the error
  // path below and returns 0.
  const double to = to_arg ? *to_arg : from * 10;
  auto fixed = [](double v) { return StrOf(v, 10, Value::Num(v).number().decimals); };
  if (to < from) {
    DebugOutput(std::string("El número destino "_w) + fixed(to) + " debe ser mayor que el origen" +
                fixed(from));
    return Value::Num(0, 10, 0);
  }
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  const double scale = std::pow(10.0, decimals);
  // Work in whole units of the last decimal: from 1, to 2, 2 decimals gives scale 100 and
  // NRANDOM(100) in 0..100. Adding 100 and dividing by 100 yields 1.00..2.00.
  double result = (static_cast<double>(NRANDOM(to * scale - from * scale)) + from * scale) / scale;
  if (decimals == 0) result = std::trunc(result);
  return Value::Num(result, 10, decimals);
}

std::string CADENA(int length, bool upper, bool lower, bool digits, bool symbols, bool enye,
                   bool cedilla, bool blanks, bool accent) {
  static constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
  static constexpr std::string_view kDigits = "0123456789";
  static constexpr std::string_view kSymbols = R"(\!·$%&/()=?¿'¡*^}{¨´_-.:,;<>€"')"_w;
  static constexpr std::string_view kAccents = "áéíóúÁÉÍÓÚ"_w;
  std::vector<std::string_view> classes;
  if (upper) classes.push_back(kUpper);
  if (lower) classes.push_back(kLower);
  if (digits) classes.push_back(kDigits);
  if (symbols) classes.push_back(kSymbols);

  int64_t draws = length;
  // Each of ñ, ç and the accented vowel takes one character of the length up front (bools count as
  // 1).
  draws -= enye + cedilla + accent;
  int64_t blank_count = 0;
  if (blanks) {
    // Between 1% and 30% of the length, at least one: length 20 with a draw of 4 gives 20 × 5 /
    // 100 = 1.
    blank_count = static_cast<int64_t>(length * (NRANDOM(29) + 1) / 100);
    if (blank_count < 1) blank_count = 1;
    draws -= blank_count;
  }
  std::string out;
  if (!classes.empty()) {
    for (int64_t i = 0; i < draws; ++i) {
      const std::string_view cls = classes[Pick(classes.size())];
      out.push_back(cls[Pick(cls.size())]);
    }
  }
  // Both go to the front, so the ç ends up before the ñ; the accented vowel later goes in front of
  // both.
  if (enye) out.insert(out.begin(), "ñ"_w[0]);
  if (cedilla) out.insert(out.begin(), "ç"_w[0]);
  // Starts at 1, so one blank fewer is inserted than was taken from the draws: length 20 with
  // blank_count 1 ends with 19 characters.
  for (int64_t i = 1; i < blank_count; ++i) {
    // After a random position from 1 to the length, never in front.
    const std::size_t after = out.empty() ? 0 : Pick(out.size()) + 1;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(after), ' ');
  }
  if (accent) {
    // Picking from size + 1 positions gives the last slot the meaning "no vowel", which is the
    // other way the text can come out a character short.
    const std::size_t k = Pick(kAccents.size() + 1);  // one past the end adds nothing
    if (k < kAccents.size()) out.insert(out.begin(), kAccents[k]);
  }
  return out;
}

Date MESMENOS(Date date) {
  int y = 0, m = 0, d = 0;
  date.ToYmd(y, m, d);
  // January wraps to December of the previous year (15-01-2011 gives 15-12-2010). The empty date
  // reads as day 0, which FromYmd turns back into the empty date.
  if (--m < 1) {
    m = 12;
    --y;
  }
  return Date::FromYmd(y, m, d);
}

Date MESMAS(Date date) {
  int y = 0, m = 0, d = 0;
  date.ToYmd(y, m, d);
  if (++m > 12) {
    m = 1;
    ++y;
  }
  return Date::FromYmd(y, m, d);
}

void STOREINFO(const Value&, const Value&) {}

double NHEX(std::string_view hex) {
  double result = 0;
  for (std::size_t i = 0; i < hex.size(); ++i) {
    const int c = static_cast<unsigned char>(ToUpper(hex[i]));
    // Each character counts by position: "1A0" is 1 × 256 + 10 × 16 + 0 = 416.
    const int digit = c <= 57 ? c - 48 : c - 55;
    result += digit * std::pow(16.0, static_cast<double>(hex.size() - i - 1));
  }
  return result;
}

std::string DECTOHEX(double value) {
  if (!std::isfinite(value)) return {};
  double v = std::trunc(value);
  std::string out;
  // Low digits first, each put in front: 255 gives fmod 15 → "F", then floor(255 / 16) = 15 ends
  // the loop and is put in front, giving "FF".
  while (v >= 16) {
    out.insert(0, HEXVAL(static_cast<int>(std::fmod(v, 16))));
    v = std::floor(v / 16);
  }
  // A negative number never enters the loop, so it reaches this check unchanged; -0.5 truncates to
  // -0, which is not below 0 and gives "0".
  if (v < 0) return {};  // HEXVAL of a negative digit: nothing
  return HEXVAL(static_cast<int>(v)) + out;
}

std::string HEXVAL(int digit) {
  if (digit < 0 || digit > 15) return {};
  return std::string(1, "0123456789ABCDEF"[digit]);
}

Value UVALBLANK(const Value& value) {
  switch (value.type()) {
    case Type::kText: {
      std::string blanks(value.text().size(), ' ');
      // A memo stays a memo, so the blank keeps VALTYPE "M".
      return value.IsMemo() ? Value::Memo(std::move(blanks)) : Value::Text(std::move(blanks));
    }
    case Type::kNumber:
      return Value::Num(0, value.number().width, value.number().decimals);
    case Type::kLogical:
      return Value::Logical(false);
    case Type::kDate:
      return Value::FromDate(Date());
    default:
      return Value();
  }
}

namespace {

using runtime_internal::IntArg;

Value FnCvaltochar(Args a) { return Value::Text(CVALTOCHAR(a[0])); }
Value FnNrandom(Args a) {
  return runtime_internal::IntResult(
      static_cast<double>(NRANDOM(a[0].IsNumber() ? a[0].num() : 65535)));
}
Value FnStrtrim(Args a) { return Value::Text(STRTRIM(a[0])); }
Value FnCharin(Args a) { return Value::Text(CHARIN(a[0], a[1])); }
Value FnSecurepath(Args a) { return Value::Text(SECUREPATH(a[0].AsText())); }
Value FnHungara(Args a) { return Value::Text(HUNGARA(a[0].AsText())); }
Value FnCleansymbols(Args a) {
  return Value::Text(CLEANSYMBOLS(a[0].AsText(), a[1].AsLogical(false)));
}
Value FnFecha(Args a) {
  const Date from = a[0].IsDate() ? a[0].date() : Date::FromYmd(2000, 1, 1);
  const Date to = a[1].IsDate() ? a[1].date() : Date::FromYmd(2099, 12, 31);
  return Value::FromDate(FECHA(from, to));
}
Value FnNumero(Args a) {
  std::optional<double> to;
  if (a[1].IsNumber()) to = a[1].num();
  return NUMERO(a[0].AsNumber(0), to, static_cast<int>(IntArg(a[2], 0)));
}
Value FnCadena(Args a) {
  const int64_t length = IntArg(a[0], 0);
  // A length above the text limit is reported as a size error instead of being built.
  if (length > static_cast<int64_t>(kMaxTextLength)) {
    return runtime_internal::SizeError("CADENA", false, a);
  }
  return Value::Text(CADENA(static_cast<int>(length), a[1].AsLogical(true), a[2].AsLogical(),
                            a[3].AsLogical(), a[4].AsLogical(), a[5].AsLogical(),
                            a[6].AsLogical(), a[7].AsLogical(), a[8].AsLogical()));
}
Value FnMesmenos(Args a) { return Value::FromDate(MESMENOS(a[0].IsDate() ? a[0].date() : Date())); }
Value FnMesmas(Args a) { return Value::FromDate(MESMAS(a[0].IsDate() ? a[0].date() : Date())); }
Value FnStoreinfo(Args a) {
  STOREINFO(a[0], a[1]);
  return Value();
}
Value FnNhex(Args a) {
  const double v = NHEX(a[0].AsText());
  // A whole number gets width 20 once it passes ten digits, as a literal would: 1e10 has eleven.
  return Value::Num(v, (v >= 1e10 || v <= -1e9) ? 20 : 10, 0);
}
// The -1 fallback makes a non-numeric argument give "", as HEXVAL's -1 below does.
Value FnDectohex(Args a) { return Value::Text(DECTOHEX(a[0].AsNumber(-1))); }
Value FnHexval(Args a) { return Value::Text(HEXVAL(static_cast<int>(IntArg(a[0], -1)))); }
Value FnUvalblank(Args a) { return UVALBLANK(a[0]); }

}  // namespace

namespace runtime_internal {

void RegisterValueHelpers(FunctionTable& t) {
  // The impure ones read the clock and move the context's shared seed, so two calls with the same
  // arguments can answer differently.
  const Purity pure = Purity::kPure;
  const Purity impure = Purity::kImpure;
  t.Register("CVALTOCHAR", FnCvaltochar, pure);
  t.Register("NRANDOM", FnNrandom, impure);
  t.Register("STRTRIM", FnStrtrim, pure);
  t.Register("CHARIN", FnCharin, pure);
  t.Register("SECUREPATH", FnSecurepath, pure);
  t.Register("HUNGARA", FnHungara, pure);
  t.Register("CLEANSYMBOLS", FnCleansymbols, pure);
  t.Register("FECHA", FnFecha, impure);
  t.Register("NUMERO", FnNumero, impure);
  t.Register("CADENA", FnCadena, impure);
  t.Register("MESMENOS", FnMesmenos, pure);
  t.Register("MESMAS", FnMesmas, pure);
  t.Register("STOREINFO", FnStoreinfo, pure);
  t.Register("NHEX", FnNhex, pure);
  t.Register("DECTOHEX", FnDectohex, pure);
  t.Register("HEXVAL", FnHexval, pure);
  t.Register("UVALBLANK", FnUvalblank, pure);
}

}  // namespace runtime_internal
}  // namespace xb
