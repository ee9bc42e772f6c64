/*
 * Keeps one handle count in a slot of the current runtime context, so each context has its own.
 * NHANDLERS, called directly or through the function table, replaces the count only when given a
 * non-nil value and returns the stored count.
 */
#include "framework/data/handle_budget.h"

#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"

namespace xb::framework {
namespace {

struct HandleBudgetHeld {
  Value value = Value::Int(0);
};
constinit ContextSlot<HandleBudgetHeld> kHandleBudget("handle budget");
Value& HandleBudget() { return CurrentContext().Get(kHandleBudget).value; }

Value HandlersFn(Args args) { return NHANDLERS(args[0]); }

}  // namespace

Value NHANDLERS(const Value& handles) {
  if (!handles.IsNil()) HandleBudget() = handles;
  return HandleBudget();
}

void RegisterHandleBudgetFunctions(FunctionTable& table) {
  table.Register("NHANDLERS", HandlersFn);
}

}  // namespace xb::framework
