// The scroll bar's notifications, the message bar with its items and indicators, timers on the
// virtual clock, and the in-memory template item of a control.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/message.h"
#include "platform/os/clock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/sets.h"
#include "tests/ui/kit/kit_fixture.h"
#include "ui/kit/get.h"
#include "ui/kit/msgbar.h"
#include "ui/kit/scrollbar.h"
#include "ui/kit/timer.h"

namespace xb::ui {
namespace {

using test::Bool;
using test::Counter;
using test::Num;
using test::Positional;
using test::Text;
using test::Variable;

// Installs a manual clock for each test through ScopedClock, so AdvanceClock moves the time that
// timers and the message bar's clock see. clock_ is declared first so it exists before use_clock_
// takes it.
class BarsTest : public test::KitDialogTest {
 protected:
  os::ManualClock clock_{{2011, 8, 1, 9LL * 3600 * 1000000}};
  os::ScopedClock use_clock_{clock_};
};

TEST_F(BarsTest, ScrollBarMovesWithinItsRangeAndRunsTheBlocks) {
  Counter up, down, page_up, page_down, pos;
  // Positional builds a 22-argument list with the given positions filled. Each scroll code has its
  // own Counter block, so the cases can check which block ran.
  auto bar = Make<TScrollBar>(Positional(22, {{1, Num(10)}, {2, Num(10)}, {3, Num(0)}, {4, Num(10)},
                                               {5, Num(4)}, {6, Bool(true)}, {7, Owner()},
                                               {10, up.block}, {11, down.block}, {12, page_up.block},
                                               {13, page_down.block}, {14, pos.block}, {15, Bool(true)}}));
  Show();
  EXPECT_EQ(bar->nWidth(), 16);
  EXPECT_EQ(bar->nHeight(), 100);
  EXPECT_EQ(bar->GetPos(), 0);
  struct Case {
    std::string_view name;
    int code;
    int thumb;
    int expected;
    const Counter* ran;
  };
  // Traced: line down moves 0 → 1. Page down moves by 4: 1 → 5 → 9, then 13 stops at 10. Line down
  // stays at 10, the thumb sets 3, page up from 3 stops at 0, and line up stays at 0.
  const Case cases[] = {
      {"line down", gui::SB_LINEDOWN, 0, 1, &down},
      {"page down", gui::SB_PAGEDOWN, 0, 5, &page_down},
      {"page down again", gui::SB_PAGEDOWN, 0, 9, &page_down},
      {"page down stops at the end", gui::SB_PAGEDOWN, 0, 10, &page_down},
      {"line down past the end", gui::SB_LINEDOWN, 0, 10, &down},
      {"thumb", gui::SB_THUMBPOSITION, 3, 3, &pos},
      {"page up", gui::SB_PAGEUP, 0, 0, &page_up},
      {"line up before the start", gui::SB_LINEUP, 0, 0, &up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = c.ran->count();
    gui::SendMessage(dialog_->hWnd, gui::WM_VSCROLL, gui::MakeWParam(c.code, c.thumb),
                     static_cast<gui::LParam>(bar->hWnd));
    EXPECT_EQ(bar->GetPos(), c.expected);
    // The block runs even when the position is already at an end and does not move.
    EXPECT_EQ(c.ran->count(), before + 1);
  }
  EXPECT_EQ(pos.last_args->at(0).num(), 3);
}

// The user drags the thumb of a bar ranging over 1..100000 (a browse over that many records):
// it lands where it was let go, though the notifications carry 16 bits.
TEST_F(BarsTest, ADraggedThumbLandsWhereItIsLetGoOnALargeRange) {
  // The same drags run on a vertical and a horizontal bar, each 200 pixels long and 16 across.
  for (const bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    Counter pos;
    auto bar = Make<TScrollBar>(Positional(
        22, {{1, Num(10)}, {2, Num(vertical ? 10 : 40)}, {3, Num(1)}, {4, Num(100000)},
             {6, Bool(vertical)}, {7, Owner()}, {8, Num(vertical ? 16 : 200)},
             {9, Num(vertical ? 200 : 16)}, {14, pos.block}, {15, Bool(true)}}));
    Show();
    // Arrows of 16 pixels at both ends, a thumb of 16 in the shaft of 168 between them.
    constexpr int kArrow = 16, kThumb = 16, kRoom = 200 - 2 * kArrow - kThumb;
    const auto along = [&](int p) {
      // Position p maps onto the 152 pixels of travel. For example, along(50000) = 16 + 152 ×
      // 49999 / 99999 (75) + 8 = 99, and along(70000) = 16 + 106 + 8 = 130.
      const int offset = static_cast<int>(static_cast<int64_t>(kRoom) * (p - 1) / 99999);
      return kArrow + offset + kThumb / 2;
    };
    const auto point = [&](int a) { return vertical ? gui::Point{8, a} : gui::Point{a, 8}; };
    struct Case {
      std::string_view name;
      int to;  // where the mouse lets go, along the bar
      int low, high;
    };
    // One pixel spans about 99999 / 152 ≈ 658 positions, hence the ±1000 bounds. 70000 lies past
    // the largest value a 16-bit notification carries.
    const Case cases[] = {
        {"to the end", 199, 100000, 100000},
        {"to the middle", along(50000), 49000, 51000},
        {"past 65536", along(70000), 69000, 71000},
        {"back to the start", 0, 1, 1},
    };
    for (const Case& c : cases) {
      // Each drag starts on the thumb at its current position and passes through the midpoint
      // before letting go.
      const int from = along(bar->GetPos());
      driver_.PressAt(bar->hWnd, point(from));
      driver_.MoveTo(bar->hWnd, point((from + c.to) / 2));
      driver_.MoveTo(bar->hWnd, point(c.to));
      driver_.ReleaseAt(bar->hWnd, point(c.to));
      EXPECT_GE(bar->GetPos(), c.low) << c.name;
      EXPECT_LE(bar->GetPos(), c.high) << c.name;
      ASSERT_GT(pos.count(), 0) << c.name;
      EXPECT_EQ(pos.last_args->at(0).num(), bar->GetPos()) << c.name << ": bPos is told";
    }
    // The bar is ended before the other orientation makes its own.
    bar->End();
  }
}

TEST_F(BarsTest, ScrollBarDefaultSizes) {
  struct Case {
    std::string_view name;
    bool vertical;
    int width, height;
  };
  const Case cases[] = {{"vertical", true, 16, 100}, {"horizontal", false, 100, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the orientation and the owner are given, so the sizes are the defaults: vertical 16 ×
    // 100, horizontal 100 × 17, with a tab stop.
    auto bar = Make<TScrollBar>(Positional(22, {{6, Bool(c.vertical)}, {7, Owner()}}));
    EXPECT_EQ(bar->nWidth(), c.width);
    EXPECT_EQ(bar->nHeight(), c.height);
    EXPECT_NE(bar->nStyle & gui::WS_TABSTOP, 0u);
  }
}

TEST_F(BarsTest, MessageBarShowsTheFocusedControlsMessage) {
  Variable a{Text("  ")}, b{Text("  ")};
  // Only the first get is given a message (position 15); the second falls back to the bar's
  // "Listo".
  auto first = Make<TGet>(Positional(29, {{1, Num(10)}, {2, Num(10)}, {3, a.block}, {4, Owner()},
                                           {14, Bool(true)}, {15, Text("C\xF3" "digo del cliente")}}));
  auto second = Make<TGet>(Positional(29, {{1, Num(40)}, {2, Num(10)}, {3, b.block}, {4, Owner()},
                                            {14, Bool(true)}}));
  Show();
  dialog_->oMsgBar = TMsgBar::New(dialog_.get(), "Listo");
  ASSERT_NE(dialog_->oMsgBar->hWnd, 0u);
  const gui::Rect client = gui::GetClientRect(dialog_->hWnd);
  // The bar sits against the bottom of the dialog's client area.
  EXPECT_EQ(dialog_->oMsgBar->nBottom, client.bottom - 1);
  gui::SetFocus(second->hWnd);
  // Pumping lets the focus messages reach the bar before its text is read.
  driver_.Pump();
  EXPECT_EQ(dialog_->oMsgBar->Shown(), "Listo");
  gui::SetFocus(first->hWnd);
  driver_.Pump();
  EXPECT_EQ(dialog_->oMsgBar->Shown(), "C\xF3" "digo del cliente");
  gui::SetFocus(second->hWnd);
  driver_.Pump();
  EXPECT_EQ(dialog_->oMsgBar->Shown(), "Listo");
}

TEST_F(BarsTest, MessageBarItemsTakeClicksAndTheClockTicks) {
  Show();
  auto bar = TMsgBar::New(dialog_.get(), "Listo", false, /*clock=*/true, /*date=*/true);
  Counter clicked;
  // An 80-pixel item with a click block. The clicks land 10 pixels into the item and 5 pixels from
  // the bar's left, where the message is.
  auto item = TMsgItem::New(bar.get(), "Empresa 01", 80, clicked.block);
  const int mid_y = bar->nHeight() / 2;
  driver_.ClickAt(bar->hWnd, {item->nLeft + 10, mid_y});
  EXPECT_EQ(clicked.count(), 1);
  driver_.ClickAt(bar->hWnd, {5, mid_y});
  EXPECT_EQ(clicked.count(), 1) << "the message area is no item";
  // Items sit left of the indicators, the clock last.
  TMsgItem* clock = bar->ItemAt(bar->nWidth() - 10);
  ASSERT_NE(clock, nullptr);
  EXPECT_LT(item->nLeft, clock->nLeft);
  // The clock's box changes as the virtual clock moves on a second.
  const gui::BitmapPtr before = driver_.Capture(bar->hWnd);
  // One second on the virtual clock must repaint part of the clock's box; the two captures are
  // compared only within that box.
  driver_.AdvanceClock(1000);
  const gui::BitmapPtr after = driver_.Capture(bar->hWnd);
  ASSERT_EQ(before->size(), after->size());
  bool differs = false;
  for (int x = clock->nLeft; x < clock->nLeft + clock->nWidth; ++x) {
    for (int y = 0; y < before->height(); ++y) differs |= before->Pixel(x, y) != after->Pixel(x, y);
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(driver_.SavePng(dialog_->hWnd, testing::TempDir() + "/kit_msgbar.png"), "");
}

TEST_F(BarsTest, TimerRunsOnItsIntervalUntilStopped) {
  Show();
  Counter action;
  auto timer = std::make_shared<TTimer>();
  timer->New(500, action.block, dialog_.get());
  // 600 ms pass before Activate, and the action does not run.
  driver_.AdvanceClock(600);
  EXPECT_EQ(action.count(), 0) << "not yet activated";
  timer->Activate();
  EXPECT_TRUE(timer->lActive);
  // Two steps of 500 ms after activating give two runs; after DeActivate, 2000 ms give none.
  driver_.AdvanceClock(500);
  driver_.AdvanceClock(500);
  EXPECT_EQ(action.count(), 2);
  timer->DeActivate();
  driver_.AdvanceClock(2000);
  EXPECT_EQ(action.count(), 2);
  // A timer may end itself from its action.
  auto once = std::make_shared<TTimer>();
  // The action gets the timer as its first argument and ends it, which must leave lActive false
  // after one 100 ms interval.
  auto stop = Value::FromBlock(MakeNativeBlock([](Args args) {
    static_cast<TTimer&>(*args[0].object()).End();
    return Value();
  }));
  once->New(100, stop, dialog_.get());
  once->Activate();
  driver_.AdvanceClock(100);
  EXPECT_FALSE(once->lActive);
}

TEST_F(BarsTest, TemplateItemIsInDialogUnits) {
  Variable var{Text("abc")};
  auto field = Make<TGet>(Positional(29, {{1, Num(16)}, {2, Num(12)}, {3, var.block}, {4, Owner()},
                                           {5, Num(80)}, {6, Num(24)}, {14, Bool(true)}}));
  field->nId = 110;
  // The pixel rectangle at column 12, row 16, width 80 and height 24 becomes a template item with
  // a dialog-unit base of 8 by 16.
  const gui::DialogItem item = field->cToChar("", {8, 16});
  EXPECT_EQ(item.class_name, "Edit");
  EXPECT_EQ(item.id, 110);
  EXPECT_NE(item.style & gui::WS_CHILD, 0u);
  // Pixels x 4 / 8 across and x 8 / 16 down.
  EXPECT_EQ(item.rect.left, 6);
  EXPECT_EQ(item.rect.top, 8);
  EXPECT_EQ(item.rect.right, 46);
  EXPECT_EQ(item.rect.bottom, 20);
}

}  // namespace
}  // namespace xb::ui

namespace xb::ui {
namespace {

// The framework's code reaches the kit's classes by name: a class function answers an object,
// and New with the arguments by position makes the control.
TEST_F(BarsTest, ClassesAreReachableByName) {
  // Each name's function, called with no arguments, must answer an object whose class name is that
  // name.
  const char* names[] = {"TGET", "TMULTIGET", "TBUTTON", "TCHECKBOX", "TRADIO", "TRADMENU",
                         "TLISTBOX", "TCOMBOBOX", "TSCROLLBAR", "TMSGBAR", "TMSGITEM", "TTIMER",
                         "TCLIPBOARD"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const FunctionInfo* fn = Functions().Find(name);
    ASSERT_NE(fn, nullptr);
    const Value object = fn->fn(Args(std::span<Value>()));
    ASSERT_TRUE(object.IsObject());
    EXPECT_EQ(object.object()->ClassName(), name);
  }
  Variable var{Text("abc")};
  // New is sent by name, with a 20-argument positional list, to an object got the same way. After
  // Show, the get has a window and shows its variable's "abc".
  std::vector<Value> args = Positional(20, {{1, Num(10)}, {2, Num(10)}, {3, var.block}, {4, Owner()},
                                            {14, Bool(true)}});
  const Value get = Functions().Find("TGET")->fn(Args(std::span<Value>()));
  const Value made = get.object()->Send("New", Args(std::span<Value>(args)));
  ASSERT_TRUE(made.IsObject());
  Show();
  EXPECT_EQ(made.object()->Send("VarGet").text(), "abc");
  EXPECT_NE(made.object()->GetData("hWnd").num(), 0);
  EXPECT_EQ(made.object()->Send("cText").text(), "abc");

  // The slots its users fill keep what they are given, per control.
  const Value bar = Functions().Find("TSCROLLBAR")->fn(Args(std::span<Value>()));
  // oVScroll keeps the object it is given, while oHScroll, which is never set, stays nil.
  made.object()->SetData("oVScroll", bar);
  made.object()->GetData("aControls").array()->items.push_back(Num(7));
  EXPECT_EQ(made.object()->GetData("oVScroll").object(), bar.object());
  EXPECT_TRUE(made.object()->GetData("oHScroll").IsNil());
  EXPECT_EQ(made.object()->GetData("aControls").array()->items.size(), 1u);
  // A second TGET starts with an empty aControls, so the appended 7 stayed with the first object
  // only.
  const Value other = Functions().Find("TGET")->fn(Args(std::span<Value>()));
  EXPECT_TRUE(other.object()->GetData("aControls").array()->items.empty());
}

}  // namespace
}  // namespace xb::ui
