#include "platform/xbase/error.h"

#include <cstdio>
#include <cstdlib>

#include "platform/xbase/text.h"

namespace xb {
namespace {

ErrorHandler& Handler() {
  static ErrorHandler handler;
  return handler;
}

bool g_net_err = false;
int g_error_level = 0;

}  // namespace

ErrorAnswer RaiseError(Error& error) {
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

int ErrorLevel() { return g_error_level; }
void SetErrorLevel(int code) { g_error_level = code; }

bool NetErr() { return g_net_err; }
void SetNetErr(bool on) { g_net_err = on; }

}  // namespace xb
