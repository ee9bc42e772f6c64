/*
 * Keeps, for each upper-cased name, a stack of values whose back is the visible variable, plus a
 * list of private names in creation order. Public, Private, Release and Clear change the stacks
 * and draw a fresh generation from a process-wide counter, so cached Find pointers can be
 * recognised as stale. PrivateScope records the list's length when made and, when destroyed, pops
 * one value per private recorded since then, newest first.
 */
#include "platform/xbase/memvar.h"

#include <atomic>

#include "platform/xbase/context.h"
#include "platform/xbase/text.h"

namespace xb {
namespace {

// Generations are unique across tables, so that a cache filled from one context's table never
// matches another's.
uint64_t NextGeneration() {
  // Starts at 1 and is pre-incremented, so no change ever gives 0, a fresh table's generation.
  static std::atomic<uint64_t> next{1};
  return ++next;
}

}  // namespace

void MemvarTable::Public(std::string_view name, Value initial) {
  std::string key = ToUpper(name);
  auto& stack = vars_[key];
  // A visible variable of that name, public or private, stays as it is, and the generation is not
  // changed.
  if (!stack.empty()) return;
  stack.push_back(std::move(initial));
  generation_ = NextGeneration();
}

void MemvarTable::Private(std::string_view name, Value initial) {
  std::string key = ToUpper(name);
  vars_[key].push_back(std::move(initial));
  privates_.push_back(std::move(key));
  generation_ = NextGeneration();
}

Value* MemvarTable::Find(std::string_view name) {
  auto it = vars_.find(ToUpper(name));
  if (it == vars_.end() || it->second.empty()) return nullptr;
  return &it->second.back();
}

Value MemvarTable::Get(std::string_view name) {
  Value* v = Find(name);
  return v != nullptr ? *v : Value();
}

void MemvarTable::Set(std::string_view name, Value value) {
  if (Value* v = Find(name)) {
    *v = std::move(value);
    return;
  }
  // The variable made here is listed in privates_, so an enclosing PrivateScope releases it too.
  Private(name, std::move(value));
}

bool MemvarTable::Release(std::string_view name) {
  auto it = vars_.find(ToUpper(name));
  if (it == vars_.end() || it->second.empty()) return false;
  it->second.pop_back();
  // Drops the newest matching name from privates_, so that a PrivateScope ending later does not
  // pop this name's stack a second time.
  for (auto p = privates_.rbegin(); p != privates_.rend(); ++p) {
    if (*p == it->first) {
      privates_.erase(std::next(p).base());
      break;
    }
  }
  if (it->second.empty()) vars_.erase(it);
  generation_ = NextGeneration();
  return true;
}

void MemvarTable::Clear() {
  vars_.clear();
  privates_.clear();
  generation_ = NextGeneration();
}

MemvarTable& Memvars() { return CurrentContext().memvars; }

PrivateScope::PrivateScope() : mark_(Memvars().privates_.size()) {}

PrivateScope::~PrivateScope() {
  MemvarTable& t = Memvars();
  // Each recorded private pops one value from its name's stack, uncovering the one it hid.
  while (t.privates_.size() > mark_) {
    const std::string name = t.privates_.back();
    t.privates_.pop_back();
    auto it = t.vars_.find(name);
    if (it != t.vars_.end() && !it->second.empty()) {
      it->second.pop_back();
      if (it->second.empty()) t.vars_.erase(it);
    }
  }
  t.generation_ = NextGeneration();
}

}  // namespace xb
