/*
 * Keeps the per-context table of timers and turns the ones that come due into WM_TIMER messages.
 * SetTimer and KillTimer add and remove entries keyed by window and id. A message loop asks
 * NextTimerDue when to wake, TakeDueTimer to fill a message for the earliest due timer, and
 * RunTimerCallback to run the callback named by the message's lParam token. Callbacks also sit in
 * a second map keyed by token, so a one-shot timer's callback outlives its table entry until its
 * message is dispatched. KillWindowTimers drops every timer and callback of one window.
 */
#include "platform/gui/timer.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/gui/message.h"
#include "platform/gui/window.h"
#include "platform/os/clock.h"
#include "platform/xbase/context.h"

namespace xb::gui {
namespace {

struct Timer {
  Hwnd hwnd = 0;
  uintptr_t id = 0;
  uint32_t interval = 1;
  uint64_t due = 0;
  TimerKind kind = TimerKind::kPeriodic;
  std::shared_ptr<TimerProc> proc;  // shared: a callback may kill its own timer while running
  uint64_t serial = 0;               // order of creation, for ties
  LParam token = 0;                  // non-zero when there is a callback
};

struct TimerTable {
  std::map<std::pair<Hwnd, uintptr_t>, Timer> by_key;
  std::map<LParam, std::shared_ptr<TimerProc>> callbacks;
  uint64_t serial = 0;
  LParam next_token = 1;
  // Next id tried for a windowless (thread) timer when the caller passes 0 or an id that is not in
  // use.
  uintptr_t next_thread_id = 1;
};

constinit ContextSlot<TimerTable> kTimerListSlot("timers");
TimerTable& TimerList() { return CurrentContext().Get(kTimerListSlot); }

}  // namespace

uintptr_t SetTimer(Hwnd hwnd, uintptr_t id, uint32_t elapse_ms, TimerProc proc, TimerKind kind) {
  if (hwnd != 0 && !IsWindow(hwnd)) return 0;
  TimerTable& t = TimerList();
  // A thread timer keeps the caller's id only when it replaces a live timer; otherwise it gets a
  // fresh id, skipping ids still taken. For example, with {0,1} and {0,2} alive and next_thread_id
  // at 1, the loop stops at 3, which is returned.
  if (hwnd == 0 && (id == 0 || t.by_key.count({0, id}) == 0)) {
    while (t.by_key.count({0, t.next_thread_id}) != 0) ++t.next_thread_id;
    id = t.next_thread_id++;
  }
  auto key = std::make_pair(hwnd, id);
  // Replacing a timer forgets the old callback's token, so a WM_TIMER already taken with that
  // token finds no callback.
  if (auto old = t.by_key.find(key); old != t.by_key.end() && old->second.token != 0) {
    t.callbacks.erase(old->second.token);
  }
  Timer timer;
  timer.hwnd = hwnd;
  timer.id = id;
  // Elapse is at least 1 ms. With 0 ms at tick 1000, the timer is due at 1001, not again at the
  // same tick.
  timer.interval = std::max<uint32_t>(1, elapse_ms);
  timer.due = os::CurrentClock().TickMillis() + timer.interval;
  timer.kind = kind;
  timer.serial = ++t.serial;
  if (proc) {
    timer.proc = std::make_shared<TimerProc>(std::move(proc));
    timer.token = t.next_token++;
    t.callbacks[timer.token] = timer.proc;
  }
  t.by_key[key] = std::move(timer);
  return id;
}

bool KillTimer(Hwnd hwnd, uintptr_t id) {
  TimerTable& t = TimerList();
  auto it = t.by_key.find({hwnd, id});
  if (it == t.by_key.end()) return false;
  if (it->second.token != 0) t.callbacks.erase(it->second.token);
  t.by_key.erase(it);
  return true;
}

std::optional<uint64_t> NextTimerDue() {
  std::optional<uint64_t> best;
  // Linear scan over every timer. The result is empty when no timer exists.
  for (const auto& [key, timer] : TimerList().by_key) {
    if (!best || timer.due < *best) best = timer.due;
  }
  return best;
}

bool TakeDueTimer(uint64_t now, Hwnd filter, Msg* msg, bool remove) {
  TimerTable& t = TimerList();
  Timer* pick = nullptr;
  for (auto& [key, timer] : t.by_key) {
    if (timer.due > now) continue;
    // With a filter, only timers of that window or one of its descendants qualify.
    if (filter != 0 && timer.hwnd != filter && !IsChild(filter, timer.hwnd)) continue;
    // The earliest due time wins, and ties go to the lower serial. Two timers both due at 500
    // therefore fire in creation order.
    if (pick == nullptr || timer.due < pick->due ||
        (timer.due == pick->due && timer.serial < pick->serial)) {
      pick = &timer;
    }
  }
  if (pick == nullptr) return false;
  *msg = Msg{pick->hwnd, WM_TIMER, pick->id, pick->token, now, GetCursorPos()};
  if (remove) {
    if (pick->kind == TimerKind::kOneShot) {
      // The callback stays reachable by its token until it has run.
      t.by_key.erase({pick->hwnd, pick->id});
    } else {
      // A periodic timer is rescheduled from now, not from its old due time, so a late take does
      // not fire catch-up bursts. Due 100, interval 50, taken at 230 gives 280.
      pick->due = now + pick->interval;
    }
  }
  return true;
}

bool RunTimerCallback(const Msg& msg) {
  TimerTable& t = TimerList();
  auto it = t.callbacks.find(msg.lParam);
  if (it == t.callbacks.end()) return false;
  std::shared_ptr<TimerProc> proc = it->second;
  // A one-shot timer's callback is forgotten once it runs.
  if (t.by_key.count({msg.hwnd, msg.wParam}) == 0 ||
      t.by_key[{msg.hwnd, msg.wParam}].token != msg.lParam) {
    t.callbacks.erase(it);
  }
  (*proc)(msg.hwnd, msg.wParam, msg.time);
  return true;
}

void KillWindowTimers(Hwnd hwnd) {
  TimerTable& t = TimerList();
  // erase returns the next iterator, so removal does not break the walk.
  for (auto it = t.by_key.begin(); it != t.by_key.end();) {
    if (it->first.first == hwnd) {
      if (it->second.token != 0) t.callbacks.erase(it->second.token);
      it = t.by_key.erase(it);
    } else {
      ++it;
    }
  }
}

int TimerCount() { return static_cast<int>(TimerList().by_key.size()); }

}  // namespace xb::gui
