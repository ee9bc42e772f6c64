/*
 * Keeps registered functions under upper-case names in a vector sorted by name and finds them by
 * binary search, so lookups ignore case. Entries are held through unique_ptr, so an insertion
 * moves the pointers but not the entries, and a returned FunctionInfo keeps its address.
 * CallIfRegistered and CallRegisteredOrNil look a name up in the current context's table and call
 * it.
 */
#include "platform/xbase/function_table.h"

#include <algorithm>

#include "platform/xbase/context.h"
#include "platform/xbase/text.h"

namespace xb {

const Value& Args::Nil() {
  static const Value nil;
  return nil;
}

void FunctionTable::Register(std::string_view name, NativeFunction fn, Purity purity) {
  std::string upper = ToUpper(name);
  auto it = std::lower_bound(
      functions_.begin(), functions_.end(), upper,
      [](const std::unique_ptr<FunctionInfo>& f, const std::string& n) { return f->name < n; });
  // A repeated name updates the existing entry in place instead of inserting a second one, so the
  // vector never holds equal names.
  if (it != functions_.end() && (*it)->name == upper) {
    (*it)->fn = fn;
    (*it)->purity = purity;
    return;
  }
  functions_.insert(it, std::make_unique<FunctionInfo>(FunctionInfo{std::move(upper), fn, purity}));
}

const FunctionInfo* FunctionTable::Find(std::string_view name) const {
  std::string upper = ToUpper(name);
  auto it = std::lower_bound(
      functions_.begin(), functions_.end(), upper,
      [](const std::unique_ptr<FunctionInfo>& f, const std::string& n) { return f->name < n; });
  return it != functions_.end() && (*it)->name == upper ? it->get() : nullptr;
}

std::vector<std::string> FunctionTable::Names() const {
  std::vector<std::string> names;
  names.reserve(functions_.size());
  for (const auto& f : functions_) names.push_back(f->name);
  return names;
}

FunctionTable& Functions() { return CurrentContext().functions; }

std::optional<Value> CallIfRegistered(std::string_view name, std::vector<Value> args) {
  const FunctionInfo* function = Functions().Find(name);
  if (function == nullptr || function->fn == nullptr) return std::nullopt;
  // args lives until the call returns, so the span that Args wraps stays valid for the whole call.
  return function->fn(Args(std::span<Value>(args)));
}

Value CallRegisteredOrNil(std::string_view name, std::vector<Value> args) {
  return CallIfRegistered(name, std::move(args)).value_or(Value());
}

}  // namespace xb
