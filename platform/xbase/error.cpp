#include "platform/xbase/error.h"

#include <cstdio>
#include <cstdlib>

#include "platform/xbase/context.h"
#include "platform/xbase/text.h"

namespace xb {
namespace {

ErrorHandler& Handler() { return CurrentContext().error_handler; }

}  // namespace

ErrorAnswer RaiseError(Error& error) {
  // Under a work budget (expr::SetWorkBudget) an error is work too: raising it and running the
  // handler cost more than most calls. The next call or operator past the budget stops.
  EvalCounts& counts = CurrentContext().eval;
  if (counts.work_budget != 0) ++counts.work;
  if (Handler()) return Handler()(error);
  std::fprintf(stderr, "Error %s/%d %s%s%s\n", error.subsystem.c_str(), error.subcode,
               Utf8FromCp1252(error.description).c_str(), error.filename.empty() ? "" : ": ",
               Utf8FromCp1252(error.filename).c_str());
  std::exit(1);
}

Value RaiseSubstitutable(Error& error, std::vector<Value> args) {
  error.args = std::move(args);
  error.has_args = true;
  error.can_substitute = true;
  ErrorAnswer answer = RaiseError(error);
  return answer.kind == ErrorAnswer::kSubstitute ? answer.value : Value();
}

ErrorHandler SetErrorHandler(ErrorHandler handler) {
  ErrorHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

int ErrorLevel() { return CurrentContext().error_level; }
void SetErrorLevel(int code) { CurrentContext().error_level = code; }

bool NetErr() { return CurrentContext().net_err; }
void SetNetErr(bool on) { CurrentContext().net_err = on; }

}  // namespace xb
