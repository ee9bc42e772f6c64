// The one clock of the process. Dates, times, tick counts and every wait go through it, so
// tests replace it with a ManualClock and advance time instead of sleeping.
#pragma once

#include <cstdint>
#include <memory>

namespace xb::os {

// Local wall time, split as the runtime needs it.
struct WallTime {
  int year = 0;   // four digits
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int64_t micros_since_midnight = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;

  // Local date and time of day.
  virtual WallTime Now() const = 0;
  // Milliseconds since an arbitrary start, never going backwards (GetTickCount).
  virtual uint64_t TickMillis() const = 0;
  // Waits at least `millis` milliseconds. A manual clock advances itself instead.
  virtual void Sleep(uint64_t millis) = 0;
};

// The real clock: the system's local time and monotonic time.
class SystemClock final : public Clock {
 public:
  WallTime Now() const override;
  uint64_t TickMillis() const override;
  void Sleep(uint64_t millis) override;
};

// A clock that moves only when told to. Sleep advances it.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(WallTime start = {2011, 8, 1, 9LL * 3600 * 1000000});

  WallTime Now() const override;
  uint64_t TickMillis() const override { return ticks_; }
  void Sleep(uint64_t millis) override { Advance(millis); }

  // Moves wall time and ticks forward together; the date rolls over at midnight.
  void Advance(uint64_t millis);
  void Set(WallTime now) { now_ = now; }

 private:
  WallTime now_;
  uint64_t ticks_ = 0;
};

// The process-wide clock (a SystemClock until replaced). Never null.
Clock& CurrentClock();

// Replaces the process-wide clock for as long as the returned guard lives.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

}  // namespace xb::os
