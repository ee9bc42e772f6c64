#include "platform/xbase/context.h"

#include <cassert>

namespace xb {
namespace {

Context* g_current = nullptr;

Context& FirstContext() {
  static Context context(&os::CurrentOsState());
  return context;
}

}  // namespace

std::size_t ContextSlotBase::index() const {
  int index = index_.load(std::memory_order_acquire);
  if (index < 0) {
    static std::atomic<int> next{0};
    const int mine = next.fetch_add(1);
    // Another thread may have given this slot its place meanwhile; the first answer holds.
    index_.compare_exchange_strong(index, mine, std::memory_order_acq_rel);
    index = index_.load(std::memory_order_acquire);
  }
  assert(static_cast<std::size_t>(index) < 64 && "more context slots than Context::kMaxSlots");
  return static_cast<std::size_t>(index);
}

Context::Context(os::OsState* os_state) : os(os_state != nullptr ? *os_state : own_os_) {}

Context::~Context() {
  // A context in use is current; its slots' state may still reach it while being destroyed.
  Context* previous = g_current;
  os::OsState* previous_os = nullptr;
  if (previous != this) {
    g_current = this;
    previous_os = os::SetCurrentOsState(&os);
  }
  DestroySlots();
  if (previous != this) {
    g_current = previous;
    os::SetCurrentOsState(previous_os);
  }
}

void Context::DestroySlots() {
  std::vector<std::size_t> order;
  {
    std::lock_guard<std::recursive_mutex> lock(slots_mu_);
    order.swap(made_order_);
  }
  // Newest first; state destroyed here may make other state (a window closing reads a setting),
  // which the next round destroys.
  while (!order.empty()) {
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      delete slots_[*it].exchange(nullptr, std::memory_order_acq_rel);
    }
    std::lock_guard<std::recursive_mutex> lock(slots_mu_);
    order.clear();
    order.swap(made_order_);
  }
}

void Context::Reset() {
  DestroySlots();
  sets = SetOptions();
  memvars.Clear();
  error_handler = nullptr;
  error_level = 0;
  net_err = false;
  debug_sink = nullptr;
  field_host = nullptr;
  random_seed.reset();
  call_stack.clear();
  eval = EvalCounts();
  os = os::OsState();
  for (const Module& module : modules_) {
    if (module.register_functions != nullptr) module.register_functions(functions);
  }
  for (const Module& module : modules_) {
    if (module.install_hooks != nullptr) module.install_hooks();
  }
}

Context& CurrentContext() { return g_current != nullptr ? *g_current : FirstContext(); }

void ResetContext() { CurrentContext().Reset(); }

ScopedContext::ScopedContext(Context& context) : previous_(&CurrentContext()) {
  g_current = &context;
  os::SetCurrentOsState(&context.os);
}

ScopedContext::~ScopedContext() {
  g_current = previous_;
  os::SetCurrentOsState(&previous_->os);
}

}  // namespace xb
