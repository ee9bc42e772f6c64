// The context: the one place where the runtime's process-wide state lives.
//
// A program's state is one Context: its function table, SET options, memory variables, error
// handler, error level and NETERR, debug sink, the field host through which expressions reach
// the work areas, the random seed, the shadow call stack, the evaluator's depth and call budget,
// the OS layer's clock, environment, drive letters and INI folder, and the modules it was set up
// with (program.h). The layers above the runtime keep their own state in
// the same context through slots (below): the table engine its work areas and drivers, the
// window system its windows, timers and message queue, the framework its settings and logged
// user, the update tool the run's state. The familiar accessors (`Functions()`, `Sets()`,
// `Memvars()`, `db::Areas()`, ...) read the current context.
//
// A test puts everything back as the program's set-up left it with one call, ResetContext().
// Code that must run beside the program without touching its state (the sample generator) runs
// in a context of its own under a ScopedContext.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os/process_state.h"
#include "platform/xbase/call_stack.h"
#include "platform/xbase/debug_output.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/memvar.h"
#include "platform/xbase/program.h"
#include "platform/xbase/sets.h"

namespace xb {

class FieldHost;

// What the expression evaluator counts while it runs.
struct EvalCounts {
  int depth = 0;             // nested block and macro evaluations (expr::DepthGuard)
  uint64_t work_budget = 0;  // work a run may do (expr::SetWorkBudget); 0: no cap
  uint64_t work = 0;         // work done against the budget
};

// A kind of state that a layer above the runtime keeps in the context. Define one per kind, at
// namespace scope, beside the accessor that reads it:
//
//   constinit ContextSlot<WorkAreas> kWorkAreas("work areas");
//   WorkAreas& Areas() { return CurrentContext().Get(kWorkAreas); }
//
// Each context makes its T (default-constructed) on first use; ResetContext() and the context's
// end destroy them, the newest first, so that state made later (windows) goes before state it
// may reach (work areas).
class ContextSlotBase {
 public:
  constexpr explicit ContextSlotBase(std::string_view name) : name_(name) {}
  ContextSlotBase(const ContextSlotBase&) = delete;
  ContextSlotBase& operator=(const ContextSlotBase&) = delete;

  std::string_view name() const { return name_; }
  // The slot's place in every context, given on first use.
  std::size_t index() const;

 private:
  std::string_view name_;
  mutable std::atomic<int> index_{-1};
};

template <class T>
class ContextSlot final : public ContextSlotBase {
 public:
  using ContextSlotBase::ContextSlotBase;
};

class Context {
 public:
  // A context with OS state of its own, or, given `os_state`, with that one (the first context
  // adopts the OS layer's default state, which may have been set before it was made).
  explicit Context(os::OsState* os_state = nullptr);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // The runtime's own state. Read through the usual accessors rather than these members.
  FunctionTable functions;              // Functions()
  SetOptions sets;                      // Sets()
  MemvarTable memvars;                  // Memvars()
  ErrorHandler error_handler;           // SetErrorHandler(); empty: print and end the program
  int error_level = 0;                  // ErrorLevel()
  bool net_err = false;                 // NetErr()
  DebugSink debug_sink;                 // SetDebugSink(); empty: stderr
  FieldHost* field_host = nullptr;      // CurrentFieldHost()
  std::optional<double> random_seed;    // NRANDOM's seed, once drawn
  CallStack call_stack;                 // CallFrame, PROCNAME(), the error report
  EvalCounts eval;                      // the evaluator's depth and call budget
  os::OsState& os;                      // clock, environment, drive letters

  // The state of `slot` in this context, made on first use. Safe to call from several threads;
  // the returned reference lives until Reset() or the context's end.
  template <class T>
  T& Get(const ContextSlot<T>& slot);

  // The modules the program was set up with (SetUpProgram), in set-up order.
  const std::vector<Module>& modules() const { return modules_; }

  // Destroys the slots' state (newest first), puts the runtime's state back to its start
  // (functions stay registered), then registers the set-up modules' functions and installs their
  // hooks again: the context is as the program's set-up left it.
  void Reset();

 private:
  friend std::string SetUpProgram(std::vector<Module> modules);

  struct Holder {
    virtual ~Holder() = default;
  };
  template <class T>
  struct HolderOf final : Holder {
    T value{};
  };
  static constexpr std::size_t kMaxSlots = 64;

  void DestroySlots();

  os::OsState own_os_;
  std::vector<Module> modules_;
  std::recursive_mutex slots_mu_;  // guards the making of slot state
  std::array<std::atomic<Holder*>, kMaxSlots> slots_{};
  std::vector<std::size_t> made_order_;  // slot indexes, in the order their state was made
};

// The current context. Never null: a program that makes none current uses one made at first use.
Context& CurrentContext();

// Puts the current context back as the program's set-up left it (Context::Reset). Tests call it
// in SetUp; nothing else should.
void ResetContext();

// Makes `context` current for as long as the guard lives, then the previous one again.
// REQUIRES: no other thread is using the runtime meanwhile.
class ScopedContext {
 public:
  explicit ScopedContext(Context& context);
  ~ScopedContext();
  ScopedContext(const ScopedContext&) = delete;
  ScopedContext& operator=(const ScopedContext&) = delete;

 private:
  Context* previous_;
};

template <class T>
T& Context::Get(const ContextSlot<T>& slot) {
  const std::size_t index = slot.index();
  Holder* held = slots_[index].load(std::memory_order_acquire);
  if (held == nullptr) {
    std::lock_guard<std::recursive_mutex> lock(slots_mu_);
    held = slots_[index].load(std::memory_order_relaxed);
    if (held == nullptr) {
      held = new HolderOf<T>();
      slots_[index].store(held, std::memory_order_release);
      made_order_.push_back(index);
    }
  }
  return static_cast<HolderOf<T>*>(held)->value;
}

}  // namespace xb
