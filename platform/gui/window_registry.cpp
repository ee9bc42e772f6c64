// Handles and window records: the registry every other part of the window system looks windows
// up in. A handle's low 16 bits name a slot, its high bits the generation that slot was given
// out in, so a stale handle finds nothing.
#include <utility>

#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"
#include "platform/xbase/context.h"
#include "platform/xbase/text.h"

namespace xb::gui {
namespace internal {

constinit ContextSlot<WindowRegistryState> kWindowRegistrySlot("window registry");
WindowRegistryState& WindowRegistry() { return CurrentContext().Get(kWindowRegistrySlot); }

WindowRecord* Find(Hwnd hwnd) {
  const uint32_t slot = hwnd & 0xFFFF;
  WindowRegistryState& reg = WindowRegistry();
  if (slot == 0 || slot >= reg.slots.size()) return nullptr;
  WindowRecord* w = reg.slots[slot].get();
  if (w == nullptr || w->hwnd != hwnd || w->destroyed) return nullptr;
  return w;
}

Hwnd AllocateHandle(std::unique_ptr<WindowRecord> rec) {
  WindowRegistryState& reg = WindowRegistry();
  uint16_t slot = 0;
  if (!reg.free_slots.empty()) {
    slot = reg.free_slots.front();
    reg.free_slots.pop_front();
  } else if (reg.slots.size() < 0x10000) {
    slot = static_cast<uint16_t>(reg.slots.size());
    reg.slots.emplace_back();
  } else {
    return 0;
  }
  reg.generation = (reg.generation % 0x7FFF) + 1;
  const Hwnd h = (reg.generation << 16) | slot;
  rec->hwnd = h;
  reg.slots[slot] = std::move(rec);
  ++reg.live;
  return h;
}

void ReleaseHandle(Hwnd hwnd) {
  WindowRegistryState& reg = WindowRegistry();
  --reg.live;
  reg.pending_free.push_back(static_cast<uint16_t>(hwnd & 0xFFFF));
}

void Sweep() {
  WindowRegistryState& reg = WindowRegistry();
  for (uint16_t slot : reg.pending_free) {
    reg.slots[slot].reset();
    reg.free_slots.push_back(slot);
  }
  reg.pending_free.clear();
}

void SetExtra(Hwnd hwnd, std::shared_ptr<WindowExtra> extra) {
  if (WindowRecord* w = Find(hwnd)) w->extra = std::move(extra);
}

LResult CallProc(Hwnd hwnd, uint32_t msg, WParam w, LParam l) {
  WindowRecord* rec = Find(hwnd);
  if (rec == nullptr || !rec->proc) return 0;
  // The copy keeps the procedure alive even when the handler replaces or destroys it.
  WndProcPtr proc = rec->proc;
  return (*proc)(hwnd, msg, w, l);
}

std::string ClassKey(std::string_view name) { return xb::ToUpper(name); }

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ClassKey(a) == ClassKey(b);
}

}  // namespace internal

bool IsWindow(Hwnd hwnd) { return internal::Find(hwnd) != nullptr; }

int WindowCount() { return internal::WindowRegistry().live; }

}  // namespace xb::gui
