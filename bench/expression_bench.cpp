// Evaluations per second of a compiled index key over a million records: the key of the journal,
// "SUBCTA + DTOS( FECHA ) + STR( ASIEN, 6 )", compiled once and evaluated against a field host
// that serves a different record each time. Prints the best of five runs; the target is at least
// five million evaluations a second on one core. Another expression over the same fields may be
// given as the argument (e.g. "STR( ASIEN, 6 )") to see what each part costs.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/xbase/expression.h"
#include "platform/xbase/field_host.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"

namespace {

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
  double best = 0;
  std::size_t checksum = 0;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRecords; ++r) {
      host.GoTo(r);
      xb::Value v = key.Eval();
      checksum += v.IsText() ? v.text().size() : 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double rate = kRecords / took.count();
    if (rate > best) best = rate;
  }
  std::printf("%s\n", kKey);
  std::printf("evaluations per second: %.0f (best of 5 runs of %d records; checksum %zu)\n", best,
              kRecords, checksum);
  std::printf("target 5000000: %s\n", best >= 5e6 ? "met" : "NOT MET");
  return 0;
}
