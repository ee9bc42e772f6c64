#include "framework/data/busy_cursor.h"

#include <utility>

#include "platform/xbase/context.h"

namespace xb::framework {
namespace {

struct BusyCursorHeld {
  BusyCursorHook hook;
};
constinit ContextSlot<BusyCursorHeld> kBusyCursor("wait cursor hook");
BusyCursorHook& Hook() { return CurrentContext().Get(kBusyCursor).hook; }

}  // namespace

BusyCursorHook SetBusyCursorHook(BusyCursorHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

void CursorWait() {
  if (Hook()) Hook()(true);
}

void CursorArrow() {
  if (Hook()) Hook()(false);
}

}  // namespace xb::framework
