/*
 * SystemClock reads local wall time through localtime_r and monotonic ticks from steady_clock.
 * ManualClock keeps a WallTime and a tick count that move only through Advance or Sleep, and it
 * rolls the date over itself. CurrentClock answers the clock installed in the process state, or a
 * static SystemClock when none is installed. Each ScopedClock installs its clock and restores the
 * one before it, so nested guards must end in reverse order.
 */
#include "platform/os/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/os/process_state.h"

namespace xb::os {
namespace {

constexpr int64_t kMicrosPerDay = 86400LL * 1000000;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

WallTime SystemClock::Now() const {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  // Sub-second part of the same instant whose whole seconds went through localtime_r, so both
  // halves agree.
  const auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
  WallTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.micros_since_midnight =
      (local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec) * 1000000 + micros;
  return t;
}

uint64_t SystemClock::TickMillis() const {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::Sleep(uint64_t millis) {
  std::this_thread::sleep_for(std::chrono::milliseconds(millis));
}

ManualClock::ManualClock(WallTime start) : now_(start) {}

WallTime ManualClock::Now() const { return now_; }

void ManualClock::Advance(uint64_t millis) {
  ticks_ += millis;
  now_.micros_since_midnight += static_cast<int64_t>(millis) * 1000;
  // Loops so that an advance of several days rolls over each one; e.g. 23:00 on Aug 31 plus two
  // hours leaves 01:00 on Sep 1.
  while (now_.micros_since_midnight >= kMicrosPerDay) {
    now_.micros_since_midnight -= kMicrosPerDay;
    if (++now_.day > DaysInMonth(now_.year, now_.month)) {
      now_.day = 1;
      if (++now_.month > 12) {
        now_.month = 1;
        ++now_.year;
      }
    }
  }
}

Clock& CurrentClock() {
  static SystemClock system_clock;
  Clock* clock = CurrentOsState().clock;
  return clock != nullptr ? *clock : system_clock;
}

ScopedClock::ScopedClock(Clock& clock) : previous_(CurrentOsState().clock) {
  CurrentOsState().clock = &clock;
}
ScopedClock::~ScopedClock() { CurrentOsState().clock = previous_; }

}  // namespace xb::os
