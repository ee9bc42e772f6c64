// The kit's scroll bar at the ends of its range: the top and bottom notifications through the
// owner's message loop, and a range changed by name under a position that no longer fits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/message.h"
#include "tests/ui/kit/kit_fixture.h"
#include "ui/kit/scrollbar.h"

namespace xb::ui {
namespace scroll_bar_ends {

using test::Bool;
using test::Counter;
using test::Num;
using test::Positional;

class ScrollBarEnds : public test::KitDialogTest {
 protected:
  // Builds a bar whose range the cases take as 5..40 (a new bar sits at 5, bottom goes to 40),
  // with the counter's block as its position callback. It shows the dialog so the bar has a window
  // before any message is sent.
  std::shared_ptr<TScrollBar> MakeBar(const Counter& pos) {
    auto bar = Make<TScrollBar>(Positional(22, {{1, Num(10)}, {2, Num(10)}, {3, Num(5)}, {4, Num(40)},
                                                 {5, Num(10)}, {6, Bool(true)}, {7, Owner()},
                                                 {14, pos.block}, {15, Bool(true)}}));
    Show();
    return bar;
  }
  void Notify(const TScrollBar& bar, int code, int thumb = 0) {
    // The message goes to the dialog with the bar's handle as lParam, so the owner's loop must
    // route it to the bar; the thumb rides in the wParam beside the code.
    gui::SendMessage(dialog_->hWnd, gui::WM_VSCROLL, gui::MakeWParam(code, thumb),
                     static_cast<gui::LParam>(bar.hWnd));
  }
  static Value Send(TScrollBar& bar, std::string_view method, std::vector<Value> args = {}) {
    return bar.Send(method, Args(std::span<Value>(args)));
  }
};

TEST_F(ScrollBarEnds, TopAndBottomGoToTheEndsOfTheRangeAndTellThePositionBlock) {
  Counter pos;
  auto bar = MakeBar(pos);
  ASSERT_EQ(bar->GetPos(), 5) << "a new bar starts at its minimum";
  struct Case {
    const char* name;
    int code;
    int expected;
  };
  // Only the thumb case uses the 17 that Notify passes; top and bottom ignore it. Each case starts
  // from a position different from its target, so every one is a real move.
  const Case cases[] = {
      {"bottom", gui::SB_BOTTOM, 40},
      {"top", gui::SB_TOP, 5},
      {"thumb inside", gui::SB_THUMBTRACK, 17},
      {"bottom again", gui::SB_BOTTOM, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = pos.count();
    Notify(*bar, c.code, 17);
    EXPECT_EQ(bar->GetPos(), c.expected);
    EXPECT_EQ(gui::GetScrollBarPos(bar->hWnd), c.expected) << "the bar shows it";
    // Exactly one block call per notification, carrying the new position as its first argument.
    ASSERT_EQ(pos.count(), before + 1);
    EXPECT_EQ(pos.last_args->at(0).num(), c.expected);
  }
}

TEST_F(ScrollBarEnds, ARangeChangedByNameBringsThePositionInside) {
  Counter pos;
  auto bar = MakeBar(pos);
  Send(*bar, "SetPos", {Num(30)});
  EXPECT_EQ(Send(*bar, "GetPos").num(), 30);
  struct Case {
    const char* name;
    int min, max;
    int expected;
  };
  // The cases run in order on one bar: 30 is clamped down to 20, then 20 is raised to 25, then 25
  // fits and stays.
  const Case cases[] = {
      {"a range ending below the position", 0, 20, 20},
      {"a range starting above it", 25, 60, 25},
      {"a range that holds it", 0, 100, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Send(*bar, "SetRange", {Num(c.min), Num(c.max)});
    EXPECT_EQ(Send(*bar, "GetPos").num(), c.expected);
    EXPECT_EQ(gui::GetScrollBarPos(bar->hWnd), c.expected);
  }
  Send(*bar, "SetPos", {Num(500)});
  EXPECT_EQ(Send(*bar, "GetPos").num(), 100) << "a position past the end stops at the end";
}

}  // namespace scroll_bar_ends
}  // namespace xb::ui
