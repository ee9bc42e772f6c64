// xbase-eval [--date-format FMT] [--epoch YEAR] [--exact on|off] [--decimals N] [--] EXPR
//
// Compiles and evaluates one xBase expression with the runtime's functions and prints its text
// form (as CVALTOCHAR gives it) in UTF-8. "--" ends the options, for an expression that begins
// with "--". Exit code 0 on success; 1, with the error's description on stderr, when the
// expression fails to compile or to run; 2 on a bad command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/xbase/error.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"

namespace {

int Usage(const char* problem = nullptr) {
  if (problem != nullptr) std::fprintf(stderr, "xbase-eval: %s\n", problem);
  std::fputs(
      "usage: xbase-eval [--date-format FMT] [--epoch YEAR] [--exact on|off] [--decimals N] "
      "[--] EXPR\n",
      stderr);
  return 2;
}

// A number of at most nine decimal digits, from 0 to `max`.
bool ParseInt(std::string_view s, int max, int& out) {
  if (s.empty() || s.size() > 9) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > max) return false;
  out = v;
  return true;
}

// The description as it is, NULs and all: a text of the runtime may hold any byte.
[[noreturn]] void Fail(const std::string& description) {
  const std::string line = xb::Utf8FromCp1252(description) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  xb::SetOptions& sets = xb::Sets();
  sets.date_format = "dd-mm-yy";
  sets.epoch = 1920;
  sets.exact = false;
  sets.decimals = 2;
  std::string expression;
  bool have_expression = false;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    const bool option = !options_ended && arg.starts_with("--");
    if (option && arg == "--") {
      options_ended = true;
    } else if (option && arg == "--date-format" && has_value) {
      sets.date_format = xb::Cp1252FromUtf8(argv[++i]);
    } else if (option && arg == "--epoch" && has_value) {
      if (!ParseInt(argv[++i], 999999999, sets.epoch)) return Usage("--epoch takes a year");
    } else if (option && arg == "--exact" && has_value) {
      const std::string_view v = argv[++i];
      if (v != "on" && v != "off") return Usage("--exact takes on or off");
      sets.exact = v == "on";
    } else if (option && arg == "--decimals" && has_value) {
      // The range SET DECIMALS keeps.
      if (!ParseInt(argv[++i], 15, sets.decimals)) return Usage("--decimals takes 0 to 15");
    } else if (!have_expression && !option) {
      expression = xb::Cp1252FromUtf8(arg);
      have_expression = true;
    } else {
      return Usage();
    }
  }
  if (!have_expression) return Usage();

  xb::SetUpProgramOrExit("xbase-eval", {xb::RuntimeModule(), xb::expr::ExpressionModule()});
  xb::SetErrorHandler([](xb::Error& e) -> xb::ErrorAnswer {
    // A syntax error's description already names the text.
    const bool name_operation = e.gencode != xb::kGenSyntax && !e.operation.empty();
    Fail(e.description + (name_operation ? ": " + e.operation : std::string()));
  });

  xb::Value result;
  const auto broke = xb::Recover([&] { result = xb::expr::Evaluate(expression); });
  if (broke) Fail("BREAK outside a recovery point: " + xb::CVALTOCHAR(*broke));
  std::string out = xb::Utf8FromCp1252(xb::CVALTOCHAR(result));
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
