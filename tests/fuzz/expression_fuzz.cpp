// Compiles arbitrary text as an expression, in full and in restricted mode, and evaluates both
// against a small work area: what restricted mode accepts, and what the full mode compiles, with
// a cap on the work one evaluation may do and on the memory it may add. Nothing may crash, hang
// or exhaust the stack or the memory: faults must come back as compile errors or as runtime
// errors through the handler.
//
// Every input must end well within the fuzzing run's time-out (10 s under the sanitizers). The
// two caps bound an evaluation: the work budget counts calls, and the KiBs of text and the
// items of arrays that calls and operators handle; the memory cap bounds what any one call or
// operator can be given (a text or an array of a few MiB), so what the budget lets through
// costs a few seconds at worst.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xbase/error.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/field_host.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/memory.h"
#include "platform/xbase/memvar.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/runtime_functions.h"

namespace {

// One table, "Diario", with a record of three fields.
class OneRecordHost final : public xb::FieldHost {
 public:
  int CurrentArea() override { return current_; }
  int AreaOfAlias(std::string_view alias) override {
    return alias == "DIARIO" || alias == "Diario" ? 1 : 0;
  }
  int SelectArea(int area) override {
    const int previous = current_;
    current_ = area;
    return previous;
  }
  int FieldIndex(int area, std::string_view name) override {
    if (area != 1) return -1;
    if (name == "SUBCTA") return 0;
    if (name == "FECHA") return 1;
    if (name == "ASIEN") return 2;
    return -1;
  }
  unsigned FieldStamp(int area) override { return 1; }
  xb::Value GetField(int area, int index) override {
    switch (index) {
      case 0: return xb::Value::Text("4300000001");
      case 1: return xb::Value::FromDate(xb::Date::FromYmd(2011, 10, 5));
      default: return xb::Value::Num(17, 6, 0);
    }
  }
  void PutField(int, int, const xb::Value&) override {}

 private:
  int current_ = 1;
};

struct OutOfBudget {};

bool Setup() {
  xb::RegisterRuntimeFunctions(xb::Functions());
  xb::expr::RegisterExpressionFunctions(xb::Functions());
  static OneRecordHost host;
  xb::SetFieldHost(&host);
  xb::Memvars().Public("nTotal", xb::Value::Num(3));
  xb::Memvars().Public("cNombre", xb::Value::Text("Ana"));
  // Every runtime error takes the default answer (the failed operation gives nil), except the
  // ones that say the evaluation has run out of calls or memory: those end it.
  xb::SetErrorHandler([](xb::Error& e) -> xb::ErrorAnswer {
    if (e.gencode == xb::kGenComplex || e.gencode == xb::kGenMem) throw OutOfBudget{};
    return xb::ErrorAnswer{};
  });
  return true;
}

constexpr uint64_t kWorkBudget = 5000;
constexpr std::size_t kMemoryHeadroom = 4u << 20;

// Evaluates within the caps, ending at the first error that exhausts one. The memory cap is set
// afresh, above what the process holds now (the fuzzer's own corpus grows as it runs).
void EvalBounded(xb::expr::Expression& expression) {
  xb::ScopedSets sets;
  xb::SetMemoryLimit(xb::HeapInUse() + kMemoryHeadroom);
  xb::expr::SetWorkBudget(kWorkBudget);
  try {
    xb::Recover([&] { expression.Eval(); });
  } catch (const OutOfBudget&) {
  }
  xb::expr::SetWorkBudget(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  xb::expr::CompileResult full = xb::expr::Compile(text);
  xb::expr::CompileResult restricted = xb::expr::Compile(text, {.restricted = true});
  if (restricted.ok()) EvalBounded(*restricted.expression);
  if (full.ok()) EvalBounded(*full.expression);
  // What the evaluations left in memory variables goes with them.
  xb::Memvars().Clear();
  xb::Memvars().Public("nTotal", xb::Value::Num(3));
  xb::Memvars().Public("cNombre", xb::Value::Text("Ana"));
  return 0;
}
