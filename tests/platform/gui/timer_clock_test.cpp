// Timers on the manual clock: one-shot, periodic, killed in their handler, owned by windows,
// callbacks, and a modal loop that waits only for a timer.
#include "tests/platform/gui/window_fixture.h"

namespace xb::gui::testing {
namespace {

class TimerTest : public GuiTest {
 protected:
  // A window that records the tick count of each WM_TIMER by timer id.
  Hwnd MakeTicker(std::function<void(Hwnd, uintptr_t)> extra = nullptr) {
    return MakeWindow([this, extra](Hwnd h, uint32_t m, WParam w, LParam) -> std::optional<LResult> {
      if (m != WM_TIMER) return std::nullopt;
      ticks_[w].push_back(clock_.TickMillis());
      if (extra) extra(h, w);
      return 0;
    });
  }
  std::map<uintptr_t, std::vector<uint64_t>> ticks_;
};

TEST_F(TimerTest, OneShotFiresOnceWhenItsTimeHasCome) {
  const Hwnd h = MakeTicker();
  SetOneShotTimer(h, 5, 900);
  driver_.AdvanceClock(899);
  EXPECT_TRUE(ticks_[5].empty()) << "not before its time";
  driver_.AdvanceClock(1);
  EXPECT_EQ(ticks_[5], (std::vector<uint64_t>{900}));
  driver_.AdvanceClock(5000);
  EXPECT_EQ(ticks_[5].size(), 1u);
  EXPECT_EQ(TimerCount(), 0);
}

TEST_F(TimerTest, PeriodicFiresEachIntervalAndDoesNotMakeUpMissedTicks) {
  const Hwnd h = MakeTicker();
  SetTimer(h, 1, 30);
  for (int i = 0; i < 3; ++i) driver_.AdvanceClock(30);
  EXPECT_EQ(ticks_[1], (std::vector<uint64_t>{30, 60, 90}));
  driver_.AdvanceClock(1000);  // a long busy stretch: one tick, then the rhythm starts again
  EXPECT_EQ(ticks_[1].size(), 4u);
  driver_.AdvanceClock(30);
  EXPECT_EQ(ticks_[1].back(), 1120u);
  // Setting the same id again restarts it.
  SetTimer(h, 1, 500);
  driver_.AdvanceClock(30);
  EXPECT_EQ(ticks_[1].size(), 5u);
}

TEST_F(TimerTest, KilledInsideItsOwnHandlerAndGoneWithItsWindow) {
  int fired = 0;
  const Hwnd h = MakeTicker([&](Hwnd hwnd, uintptr_t id) {
    if (id == 2 && ++fired == 2) {
      EXPECT_TRUE(KillTimer(hwnd, 2));
    }
  });
  SetTimer(h, 2, 10);
  SetTimer(h, 3, 10);
  for (int i = 0; i < 5; ++i) driver_.AdvanceClock(10);
  EXPECT_EQ(ticks_[2].size(), 2u);
  EXPECT_EQ(ticks_[3].size(), 5u);
  EXPECT_FALSE(KillTimer(h, 2)) << "already gone";
  EXPECT_FALSE(KillTimer(h, 99));
  DestroyWindow(h);
  EXPECT_EQ(TimerCount(), 0);
  EXPECT_EQ(SetTimer(h, 4, 10), 0u) << "a destroyed window owns no timer";
}

TEST_F(TimerTest, CallbacksRunInsteadOfTheWindowMessage) {
  const Hwnd h = MakeTicker();
  std::vector<uint64_t> calls;
  int periodic = 0;
  SetTimer(h, 7, 100, [&](Hwnd hwnd, uintptr_t id, uint64_t tick) {
    EXPECT_EQ(hwnd, h);
    EXPECT_EQ(id, 7u);
    calls.push_back(tick);
    if (++periodic == 2) KillTimer(hwnd, id);
  });
  const uintptr_t loop_timer = SetOneShotTimer(0, 0, 50, [&](Hwnd, uintptr_t, uint64_t tick) {
    calls.push_back(tick + 1);
  });
  EXPECT_NE(loop_timer, 0u);
  for (int i = 0; i < 4; ++i) driver_.AdvanceClock(100);
  EXPECT_EQ(calls, (std::vector<uint64_t>{101, 100, 200}));
  EXPECT_TRUE(ticks_[7].empty());
}

TEST_F(TimerTest, AModalLoopWaitingOnlyForATimerMovesTheClockToIt) {
  // A box that closes itself after five seconds: nothing else happens, so the loop's wait moves
  // the manual clock straight to the timer.
  DialogTemplate t = Template("Aviso", {0, 0, 100, 40});
  const uint64_t start = clock_.TickMillis();
  const intptr_t r = DialogBoxIndirect(t, 0, [](Hwnd dlg, uint32_t m, WParam w, LParam) -> intptr_t {
    if (m == WM_INITDIALOG) {
      SetOneShotTimer(dlg, 1, 5000);
      return 1;
    }
    if (m == WM_TIMER && w == 1) {
      EndDialog(dlg, 0);
      return 1;
    }
    return 0;
  });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(clock_.TickMillis() - start, 5000u);
  EXPECT_TRUE(driver_.starved_loops().empty());
}

}  // namespace
}  // namespace xb::gui::testing
