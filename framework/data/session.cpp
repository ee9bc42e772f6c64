/*
 * Holds the company code, the first-run guard, the last open-error code and its file in one slot
 * of the current context. Each accessor stores a non-nil argument and returns the stored value.
 */
#include "framework/data/session.h"

#include <string>

#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"

namespace xb::framework {
namespace {

struct SessionValues {
  Value company;
  Value first;
  Value error_code;
  std::string error_file;
};

constinit ContextSlot<SessionValues> kSession("CEMPCODIGO, QZ_LPRIMERO and NERRORCODE");
SessionValues& Session() { return CurrentContext().Get(kSession); }

Value CompanyFn(Args args) { return CEMPCODIGO(args[0]); }
Value FirstFn(Args args) { return QZ_LPRIMERO(args[0]); }
Value ErrorCodeFn(Args args) { return NERRORCODE(args[0]); }

}  // namespace

Value CEMPCODIGO(const Value& code) {
  if (!code.IsNil()) Session().company = code;
  return Session().company;
}

Value QZ_LPRIMERO(const Value& value) {
  if (!value.IsNil()) Session().first = value;
  // The default is applied on read only, so the field stays nil until a value is given.
  return Session().first.IsNil() ? Value::Logical(true) : Session().first;
}

Value NERRORCODE(const Value& code) {
  if (!code.IsNil()) {
    Session().error_code = code;
    // Any newly stored code forgets the file of the previous error, so StoreOpenError must set its
    // file after this call, not before.
    Session().error_file.clear();
    // Only a numeric zero resets the guard; any other code, of any kind, leaves it as it is.
    if (code.IsNumber() && code.num() == 0) QZ_LPRIMERO(Value::Logical(true));
  }
  return Session().error_code;
}

void StoreOpenError(int code, std::string_view file) {
  NERRORCODE(Value::Int(code));
  Session().error_file = std::string(file);
}

const std::string& OpenErrorFile() { return Session().error_file; }

void RegisterSessionFunctions(FunctionTable& table) {
  table.Register("CEMPCODIGO", CompanyFn);
  table.Register("QZ_LPRIMERO", FirstFn);
  table.Register("NERRORCODE", ErrorCodeFn);
}

}  // namespace xb::framework
