/*
 * Keeps the installed cursor hook in a per-context slot and forwards wait or arrow requests to it
 * only when one is set.
 */
#include "framework/data/busy_cursor.h"

#include <utility>

#include "platform/xbase/context.h"

namespace xb::framework {
namespace {

struct BusyCursorHeld {
  BusyCursorHook hook;
};
constinit ContextSlot<BusyCursorHeld> kBusyCursor("wait cursor hook");
BusyCursorHook& BusyHook() { return CurrentContext().Get(kBusyCursor).hook; }

}  // namespace

BusyCursorHook SetBusyCursorHook(BusyCursorHook hook) {
  // std::exchange hands back the old hook, so a caller can restore it later.
  return std::exchange(BusyHook(), std::move(hook));
}

void CursorWait() {
  if (BusyHook()) BusyHook()(true);
}

void CursorArrow() {
  if (BusyHook()) BusyHook()(false);
}

}  // namespace xb::framework
