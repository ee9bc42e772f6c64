#include "framework/data/handle_budget.h"

#include "platform/xbase/function_table.h"

namespace xb::framework {
namespace {

Value& Stored() {
  static Value handles = Value::Int(0);
  return handles;
}

Value HandlersFn(Args args) { return NHANDLERS(args[0]); }

}  // namespace

Value NHANDLERS(const Value& handles) {
  if (!handles.IsNil()) Stored() = handles;
  return Stored();
}

void RegisterHandleBudgetFunctions(FunctionTable& table) {
  table.Register("NHANDLERS", HandlersFn);
}

}  // namespace xb::framework
