// The function table: every public function of the system is an ordinary C++ function, and is
// also registered here under its upper-case name, so that stored expressions (menu actions,
// report functions, index keys, filters) can call it.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/value.h"

namespace xb {

// The arguments of a call, as passed. Reading past the end yields nil, as xBase does for a
// parameter the caller left out.
class Args {
 public:
  explicit Args(std::span<Value> values) : values_(values) {}
  std::size_t size() const { return values_.size(); }
  const Value& operator[](std::size_t i) const { return i < values_.size() ? values_[i] : Nil(); }
  Value& at(std::size_t i) { return values_[i]; }
  std::span<Value> all() const { return values_; }

 private:
  static const Value& Nil();
  std::span<Value> values_;
};

using NativeFunction = Value (*)(Args args);

// kPure functions depend only on their arguments (and the SET options) and change nothing; only
// they may be called from index keys, FOR conditions and filters read from files.
enum class Purity { kPure, kImpure };

struct FunctionInfo {
  std::string name;  // upper case
  NativeFunction fn = nullptr;
  Purity purity = Purity::kImpure;
};

class FunctionTable {
 public:
  // Registers `name` (made upper case). A later registration of the same name replaces it.
  void Register(std::string_view name, NativeFunction fn, Purity purity = Purity::kImpure);
  // Finds a function by name, without regard to case; nullptr when there is none. The entry
  // stays valid (at the same address) for the life of the table; a later registration of the
  // same name updates it in place, so a caller holding the pointer calls the newest function.
  const FunctionInfo* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::vector<std::unique_ptr<FunctionInfo>> functions_;  // sorted by name
};

// The current context's table (context.h).
FunctionTable& Functions();

// Calls the function registered as `name` in the current table with `args`: how a module calls
// one above it (or one a host program may supply) without depending on it. nullopt when no such
// function is registered.
std::optional<Value> CallIfRegistered(std::string_view name, std::vector<Value> args = {});
// As CallIfRegistered, with nil in place of a missing function.
Value CallRegisteredOrNil(std::string_view name, std::vector<Value> args = {});

}  // namespace xb
