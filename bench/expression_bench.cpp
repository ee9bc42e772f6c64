// Evaluations per second of a compiled index key over a million records: the key of the journal,
// "SUBCTA + DTOS( FECHA ) + STR( ASIEN, 6 )", compiled once and evaluated against a field host
// that serves a different record each time. Prints the best of five runs beside the best of five
// runs of the same key built by hand in C++ from the same fields (the text, the date's digits,
// the number right-aligned in six places), measured in the same run; the evaluation may take at
// most kMostTimesTheLoop times that loop, and the program exits 1 above it. Another expression
// over the same fields may be given as the argument (e.g. "STR( ASIEN, 6 )") to see what each part
// costs; it is then printed without a bound.
//
// Then the functions that walk long texts (MEMOLINE, MLCOUNT, AT, RAT, STRTRAN) and the compiling
// of a long macro, on texts of 10 KB to 10 MB shaped to be their worst case (runs of tabs, a
// needle that almost matches everywhere): nanoseconds per character at each size side by side,
// and the ratio of the largest size to the smallest, which stays near 1 when the time is linear.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/xbase/expression.h"
#include "platform/xbase/field_host.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/memvar.h"
#include "platform/xbase/runtime_functions.h"

namespace {

// The compiled key may take at most this many times the hand-built key of the same fields.
constexpr double kMostTimesTheLoop = 1.5;

// One open table, "Diario", whose current record moves through a rotating set of values.
class RotatingHost final : public xb::FieldHost {
 public:
  static constexpr int kDistinct = 4096;

  RotatingHost() {
    for (int i = 0; i < kDistinct; ++i) {
      char subcta[16];
      std::snprintf(subcta, sizeof subcta, "43%08d", i * 37 % 100000000);
      subcta_.push_back(xb::Value::Text(subcta));
      fecha_.push_back(xb::Value::FromDate(xb::Date::FromYmd(2011, 1 + i % 12, 1 + i % 28)));
      asien_.push_back(xb::Value::Num(i * 7 % 999999, 6, 0));
    }
  }

  void GoTo(int record) { record_ = record % kDistinct; }

  int CurrentArea() override { return 1; }
  int AreaOfAlias(std::string_view alias) override { return alias == "DIARIO" ? 1 : 0; }
  int SelectArea(int area) override { return 1; }
  int FieldIndex(int area, std::string_view name) override {
    if (name == "SUBCTA") return 0;
    if (name == "FECHA") return 1;
    if (name == "ASIEN") return 2;
    return -1;
  }
  unsigned FieldStamp(int area) override { return 1; }
  xb::Value GetField(int area, int index) override {
    switch (index) {
      case 0: return subcta_[record_];
      case 1: return fecha_[record_];
      default: return asien_[record_];
    }
  }
  void PutField(int, int, const xb::Value&) override {}

 private:
  std::vector<xb::Value> subcta_, fecha_, asien_;
  int record_ = 0;
};

// One long-text case: the memvar cText holds a text of the given size, and `expression` is
// evaluated (or, with `compile_only`, the text itself is compiled).
struct LongTextCase {
  const char* name;
  std::string (*make)(std::size_t size);
  const char* expression;
  bool compile_only = false;
};

std::string Tabs(std::size_t n) { return std::string(n, '\t'); }
std::string Words(std::size_t n) {
  std::string s;
  while (s.size() < n) s += "cuenta ";
  s.resize(n);
  return s;
}
std::string Lines(std::size_t n) {
  std::string s;
  while (s.size() < n) s += "asiento de apertura\r\n";
  s.resize(n);
  return s;
}
std::string As(std::size_t n) { return std::string(n, 'a'); }
std::string LongSum(std::size_t n) {
  std::string s = "1";
  while (s.size() + 4 < n) s += " + 1";
  return s;
}
// A sum of names: nothing to fold, one node a term.
std::string LongNameSum(std::size_t n) {
  std::string s = "nOne";
  while (s.size() + 7 < n) s += " + nOne";
  return s;
}
std::string LongLiteral(std::size_t n) { return "'" + std::string(n - 2, 'x') + "'"; }

// Seconds per evaluation of one case at one size: the best of enough runs to last 0.2 s.
double SecondsPerRun(const LongTextCase& c, std::size_t size) {
  const std::string text = c.make(size);
  xb::Memvars().Set("cText", xb::Value::Text(text));
  xb::expr::ExpressionRef expression;
  if (!c.compile_only) {
    expression = xb::expr::Compile(c.expression).expression;
    if (expression == nullptr) return -1;
  }
  double best = 1e30;
  double total = 0;
  for (int run = 0; run < 20 && (run < 2 || total < 0.2); ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (c.compile_only) {
      if (!xb::expr::Compile(text).ok()) return -1;
    } else {
      expression->Eval();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    total += took.count();
    if (took.count() < best) best = took.count();
  }
  return best;
}

void LongTexts() {
  xb::Memvars().Public("cNeedle", xb::Value::Text(std::string(1000, 'a') + "b"));
  xb::Memvars().Public("cRNeedle", xb::Value::Text("b" + std::string(1000, 'a')));
  xb::Memvars().Public("cAbsent", xb::Value::Text(std::string(1000, 'b')));
  const LongTextCase cases[] = {
      {"MLCOUNT of tabs", Tabs, "MLCOUNT(cText, 79)"},
      {"MLCOUNT of words", Words, "MLCOUNT(cText, 20)"},
      {"MEMOLINE, last line", Lines, "MEMOLINE(cText, 79, MLCOUNT(cText, 79))"},
      {"AT, near misses", As, "AT(cNeedle, cText)"},
      {"RAT, near misses", As, "RAT(cRNeedle, cText)"},
      {"STRTRAN, near misses", As, "STRTRAN(cText, cNeedle, 'x')"},
      {"$, near misses", As, "cNeedle $ cText"},
      {"CHARIN, absent letters", As, "CHARIN(cText, cAbsent)"},
      {"compile 1 + 1 + ...", LongSum, nullptr, true},
      {"compile n + n + ...", LongNameSum, nullptr, true},
      {"compile a literal", LongLiteral, nullptr, true},
  };
  const std::size_t sizes[] = {10u << 10, 100u << 10, 1u << 20, 10u << 20};
  std::printf("\nlong texts: nanoseconds per character\n");
  std::printf("%-24s %10s %10s %10s %10s %8s\n", "", "10 KB", "100 KB", "1 MB", "10 MB",
              "10MB/10KB");
  for (const LongTextCase& c : cases) {
    double per_char[4] = {};
    for (int i = 0; i < 4; ++i) per_char[i] = SecondsPerRun(c, sizes[i]) * 1e9 / sizes[i];
    std::printf("%-24s %10.2f %10.2f %10.2f %10.2f %8.2f\n", c.name, per_char[0], per_char[1],
                per_char[2], per_char[3], per_char[3] / per_char[0]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  xb::SetUpProgramOrExit("expression-bench", {xb::RuntimeModule(), xb::expr::ExpressionModule()});
  RotatingHost host;
  xb::SetFieldHost(&host);

  const char* kKey = argc > 1 ? argv[1] : "SUBCTA + DTOS( FECHA ) + STR( ASIEN, 6 )";
  xb::expr::CompileResult compiled = xb::expr::Compile(kKey, {.restricted = true});
  if (!compiled.ok()) {
    std::fprintf(stderr, "%s\n", compiled.error.description.c_str());
    return 1;
  }
  xb::expr::Expression& key = *compiled.expression;

  constexpr int kRecords = 1000000;
  double best = 0, best_loop = 0;
  std::size_t checksum = 0, loop_checksum = 0;
  for (int run = 0; run < 5; ++run) {
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRecords; ++r) {
      host.GoTo(r);
      xb::Value v = key.Eval();
      checksum += v.IsText() ? v.text().size() : 1;
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::max(best, kRecords / took.count());
    // The same key built by hand, one run after the other so that both meet the same machine.
    start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRecords; ++r) {
      host.GoTo(r);
      const xb::Value subcta = host.GetField(1, 0);
      const xb::Value fecha = host.GetField(1, 1);
      const xb::Value asien = host.GetField(1, 2);
      int year = 0, month = 0, day = 0;
      fecha.date().ToYmd(year, month, day);
      char tail[32];
      std::snprintf(tail, sizeof tail, "%04d%02d%02d%6.0f", year, month, day, asien.num());
      xb::Value v = xb::Value::Text(subcta.text() + tail);
      loop_checksum += v.text().size();
    }
    took = std::chrono::steady_clock::now() - start;
    best_loop = std::max(best_loop, kRecords / took.count());
  }
  std::printf("%s\n", kKey);
  std::printf("evaluations per second: %.0f (best of 5 runs of %d records; checksum %zu)\n", best,
              kRecords, checksum);
  std::printf("the key built by hand:  %.0f a second (checksum %zu)\n", best_loop, loop_checksum);
  const double ratio = best_loop / std::max(best, 1e-9);
  bool ok = true;
  if (argc > 1) {
    std::printf("evaluation / hand-built: %.2fx\n", ratio);
  } else {
    std::printf("evaluation / hand-built: %.2fx (at most %.1fx): %s\n", ratio, kMostTimesTheLoop,
                ratio <= kMostTimesTheLoop ? "met" : "NOT MET");
    ok = ratio <= kMostTimesTheLoop;
  }
  LongTexts();
  return ok ? 0 : 1;
}
