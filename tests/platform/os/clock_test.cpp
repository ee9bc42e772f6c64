/*
 * Tests the manual clock and the swapping of the process clock. Advancing a manual clock moves its
 * tick count and its wall time by the same milliseconds. The wall date rolls over at the end of a
 * day, a month, a leap February and a year. ScopedClock makes a clock current only for its scope
 * and then puts the previous clock back.
 */
#include "platform/os/clock.h"

#include <gtest/gtest.h>

namespace xb::os {
namespace {

TEST(ManualClockTest, AdvanceMovesTicksAndWallTimeTogether) {
  ManualClock clock({2011, 8, 1, 0});
  clock.Advance(1500);
  EXPECT_EQ(clock.TickMillis(), 1500u);
  // Starting at midnight, 1500 ms is 1,500,000 microseconds past midnight.
  EXPECT_EQ(clock.Now().micros_since_midnight, 1500000);
}

TEST(ManualClockTest, DateRollsOverAtMidnightAndYearEnd) {
  struct Case {
    const char* name;
    WallTime start;
    WallTime expected;
  } cases[] = {
      {"month end", {2011, 1, 31, 86399LL * 1000000}, {2011, 2, 1, 0}},
      {"leap day", {2012, 2, 28, 86399LL * 1000000}, {2012, 2, 29, 0}},
      {"year end", {2010, 12, 31, 86399LL * 1000000}, {2011, 1, 1, 0}},
  };
  // Every start is at 86399 seconds, one second before midnight, so advancing 1000 ms lands
  // exactly on midnight of the next day.
  for (const auto& c : cases) {
    ManualClock clock(c.start);
    clock.Advance(1000);
    const WallTime now = clock.Now();
    EXPECT_EQ(now.year, c.expected.year) << c.name;
    EXPECT_EQ(now.month, c.expected.month) << c.name;
    EXPECT_EQ(now.day, c.expected.day) << c.name;
    EXPECT_EQ(now.micros_since_midnight, 0) << c.name;
  }
}

TEST(ScopedClockTest, ReplacesAndRestoresTheProcessClock) {
  ManualClock manual;
  Clock* before = &CurrentClock();
  {
    ScopedClock guard(manual);
    EXPECT_EQ(&CurrentClock(), &manual);
    // Sleep on the current clock, now the manual one, advances its ticks instead of waiting.
    CurrentClock().Sleep(250);
    EXPECT_EQ(manual.TickMillis(), 250u);
  }
  EXPECT_EQ(&CurrentClock(), before);
}

}  // namespace
}  // namespace xb::os
