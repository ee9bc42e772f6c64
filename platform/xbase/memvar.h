// Memory variables: the PUBLIC and PRIVATE named variables of xBase, which expressions reach by
// name (`M->nTotal`, a bare name that is no field, a macro). Names are compared without regard to
// case. A PRIVATE hides an existing variable of the same name until it is released; a
// PrivateScope releases, when it ends, the privates created while it lived (as returning from the
// function that declared them does).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/xbase/value.h"

namespace xb {

class MemvarTable {
 public:
  // PUBLIC: creates `name` with `initial` (xBase gives a new public .F.) unless a variable of
  // that name is visible, in which case nothing changes.
  void Public(std::string_view name, Value initial = Value::Logical(false));
  // PRIVATE: a new variable `name` hiding any visible one until released.
  void Private(std::string_view name, Value initial = {});
  // The visible variable, or nullptr. The pointer is valid until the next Public, Private or
  // Release (see generation()).
  Value* Find(std::string_view name);
  bool Exists(std::string_view name) { return Find(name) != nullptr; }
  // The value of `name`; nil when there is none.
  Value Get(std::string_view name);
  // Assigns the visible variable, creating a private one when there is none (as an assignment to
  // an undeclared name does in xBase).
  void Set(std::string_view name, Value value);
  // Removes the visible variable `name`, uncovering the one it hid. False when there was none.
  bool Release(std::string_view name);
  // Removes every variable.
  void Clear();

  // Changes whenever a variable is created or removed, so that callers may cache Find answers.
  uint64_t generation() const { return generation_; }

 private:
  friend class PrivateScope;
  std::unordered_map<std::string, std::vector<Value>> vars_;  // key upper case; back() visible
  std::vector<std::string> privates_;  // upper-case names in order of creation
  uint64_t generation_ = 0;  // 0: never matches a cache filled from another table
};

// The current context's table (context.h).
MemvarTable& Memvars();

// Releases, when destroyed, the privates created since it was made.
class PrivateScope {
 public:
  PrivateScope();
  ~PrivateScope();
  PrivateScope(const PrivateScope&) = delete;
  PrivateScope& operator=(const PrivateScope&) = delete;

 private:
  std::size_t mark_;
};

}  // namespace xb
