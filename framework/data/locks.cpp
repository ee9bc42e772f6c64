#include "framework/data/locks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "framework/data/message_hook.h"
#include "platform/db/db_errors.h"
#include "platform/db/workarea.h"
#include "platform/os/clock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace {

constexpr double kRetryStep = 0.5;  // seconds between two attempts
// The longest single Sleep of a wait: a manual clock moves by these steps, a real one keeps
// the wait close to its end.
constexpr uint64_t kWaitSliceMillis = 10;

constinit ContextSlot<PendingMessagesHook> kPendingSlot("pending messages hook");
PendingMessagesHook& Pending() { return CurrentContext().Get(kPendingSlot); }

db::WorkArea* CurrentArea(const char* function) {
  db::WorkArea* area = db::Areas().Current();
  if (area == nullptr) db::RaiseBaseError(kGenNoTable, 2001, "Workarea not in use", function);
  return area;
}

// The retry loop shared by the three helpers: while time is left (for ever when `seconds` is 0)
// runs `attempt`, which answers whether it succeeded.
template <class Attempt>
bool RetryEvery(double seconds, Attempt attempt) {
  const bool endless = seconds == 0;
  while (endless || seconds > 0) {
    if (attempt()) return true;
    seconds -= kRetryStep;
  }
  return false;
}

double SecondsArg(const Value& v, double fallback) { return v.IsNumber() ? v.num() : fallback; }

Value SegundosFn(Args args) {
  SEGUNDOS(args[0].AsNumber(0));
  return Value();
}

Value RecLockFn(Args args) { return Value::Logical(LNETRECLOCK(SecondsArg(args[0], 1))); }

Value FilLockFn(Args args) {
  if (!args[0].IsNumber()) {
    Error e;
    e.gencode = kGenArg;
    e.subcode = 1075;
    e.description = "Argument error";
    e.operation = "FILLOCK";
    e.has_args = true;
    e.args = {args[0]};
    RaiseError(e);
    return Value::Logical(false);
  }
  return Value::Logical(FILLOCK(args[0].num()));
}

Value RecAddFn(Args args) { return Value::Logical(LNETRECADD(SecondsArg(args[0], 1))); }

}  // namespace

PendingMessagesHook SetPendingMessagesHook(PendingMessagesHook hook) {
  PendingMessagesHook previous = std::move(Pending());
  Pending() = std::move(hook);
  return previous;
}

void ProcessPendingMessages() {
  if (Pending()) Pending()();
}

void SEGUNDOS(double seconds) {
  if (!(seconds > 0)) return;
  os::Clock& clock = os::CurrentClock();
  const uint64_t start = clock.TickMillis();
  const auto wanted = static_cast<uint64_t>(std::llround(seconds * 1000));
  // The tick count decides, not the sum of the sleeps: a sleep may last longer than asked.
  for (uint64_t passed = 0; passed < wanted; passed = clock.TickMillis() - start) {
    clock.Sleep(std::min(wanted - passed, kWaitSliceMillis));
  }
}

bool LNETRECLOCK(double seconds) {
  db::WorkArea* area = CurrentArea("LNETRECLOCK");
  if (area == nullptr) return false;
  if (area->RLock()) return true;
  const bool locked = RetryEvery(seconds, [&] {
    if (area->RLock()) return true;
    ProcessPendingMessages();
    SEGUNDOS(kRetryStep);
    return false;
  });
  if (!locked) {
    MSGALERT("El registro que se intenta procesar está bloqueado"_w, "Acceso denegado"_w);
  }
  return locked;
}

bool FILLOCK(double seconds) {
  db::WorkArea* area = CurrentArea("FILLOCK");
  if (area == nullptr) return false;
  if (area->FLock()) return true;
  const bool locked = RetryEvery(seconds, [&] {
    SEGUNDOS(kRetryStep);
    return area->FLock();
  });
  if (!locked) {
    MSGALERT("El fichero que se intenta procesar está bloqueado"_w, "Acceso denegado"_w);
  }
  return locked;
}

bool LNETRECADD(double seconds) {
  db::WorkArea* area = CurrentArea("LNETRECADD");
  if (area == nullptr) return false;
  return AppendLockedRecord(*area, seconds, /*keep_other_locks=*/false);
}

bool AppendLockedRecord(db::WorkArea& area, double seconds, bool keep_other_locks) {
  // NETERR is the system's test; the append's own answer also counts, so that a failure the
  // error handler let through is never taken for a new record.
  auto append = [&] {
    const bool added = area.Append(/*unlock_others=*/!keep_other_locks);
    return added && !NetErr();
  };
  if (append()) return true;
  return RetryEvery(seconds, [&] {
    if (append()) return true;
    SEGUNDOS(kRetryStep);
    return false;
  });
}

void RegisterLockFunctions(FunctionTable& table) {
  table.Register("SEGUNDOS", SegundosFn);
  table.Register("LNETRECLOCK", RecLockFn);
  table.Register("FILLOCK", FilLockFn);
  table.Register("LNETRECADD", RecAddFn);
}

}  // namespace xb::framework
