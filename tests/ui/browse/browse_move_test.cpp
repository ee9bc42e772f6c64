// Moving through a browse as a user does: keys, the wheel, the scroll bar's thumb, a click on a
// row, a header click, a column edge dragged; all through the message loop.
#include <gtest/gtest.h>

#include "platform/gui/message.h"
#include "tests/ui/browse/browse_fixture.h"

namespace xb::ui::test {
namespace {

// Drives a browse over an array of numbered elements through the message loop as a user would, and
// checks where the current element (nAt) and its screen row (nRowPos) end up. Keys and wheel
// messages go to a focused browse, while the thumb, row clicks, header clicks and column-edge
// drags are sent as presses, moves and releases at points in the browse's client coordinates.
// Results are read back from the browse's fields, the vertical scroll position, probed pixels and
// the recorded beeps. Each test builds its own browse with the fixture's ArrayBrowse, so only that
// test's input shapes the state it checks.
TEST_F(BrowseTest, KeysMoveTheCurrentRowAsAUserExpects) {
  auto b = ArrayBrowse(200);
  Focus();
  const int rows = b->nRowCount();
  // Steps run in order on one browse, so each expectation depends on the ones before it: page up
  // returns to element 3 only because page down started from element 3 on row 3.
  struct Step {
    const char* name;
    int key;
    bool ctrl;
    int at, row;  // expected element and screen row after the key
  };
  const Step steps[] = {
      {"down", gui::VK_DOWN, false, 2, 2},
      {"down again", gui::VK_DOWN, false, 3, 3},
      {"page down keeps the screen row", gui::VK_NEXT, false, 3 + rows, 3},
      {"page up back", gui::VK_PRIOR, false, 3, 3},
      {"up", gui::VK_UP, false, 2, 2},
      {"end: the last element on the last row", gui::VK_END, false, 200, rows},
      {"page down at the end stays", gui::VK_NEXT, false, 200, rows},
      {"home", gui::VK_HOME, false, 1, 1},
      {"up at the top stays", gui::VK_UP, false, 1, 1},
      {"ctrl+page down: the end", gui::VK_NEXT, true, 200, rows},
      {"ctrl+page up: the top", gui::VK_PRIOR, true, 1, 1},
  };
  // The second argument is passed as false in every step; only the third, Ctrl, varies.
  for (const Step& s : steps) {
    driver_.PressKey(s.key, false, s.ctrl);
    EXPECT_EQ(b->nAt, s.at) << s.name;
    EXPECT_EQ(b->nRowPos, s.row) << s.name;
  }
}

TEST_F(BrowseTest, PageDownNearTheEndLeavesTheHighlightOnTheLastElement) {
  auto b = ArrayBrowse(30);
  Focus();
  const int rows = b->nRowCount();
  ASSERT_LT(rows, 30);
  driver_.PressKey(gui::VK_NEXT);
  driver_.PressKey(gui::VK_NEXT);
  // Taken before the last page down, so that a page down which leaves the rows in place must put
  // element 30 on row 30 - top + 1; with top 19, that is row 12.
  const int top = b->nAt - b->nRowPos + 1;  // the element on the first row
  driver_.PressKey(gui::VK_NEXT);
  EXPECT_EQ(b->nAt, 30);
  EXPECT_EQ(b->nRowPos, 30 - top + 1) << "the rows stay where they were";
}

TEST_F(BrowseTest, TheWheelMovesOneRowOrOverTheBottomFifthOneColumn) {
  auto b = ArrayBrowse(100);
  b->lCellStyle = true;
  Focus();
  const gui::Rect client = gui::GetClientRect(b->hWnd);
  // The delta is packed into the high word of wParam as an unsigned 16-bit value, so -120 is sent
  // as 65416.
  const auto wheel = [&](int y, int delta) {
    gui::InjectMouse(gui::WM_MOUSEWHEEL, gui::ClientToScreen(b->hWnd, {50, y}),
                     gui::MakeWParam(0, static_cast<uint16_t>(delta)));
    driver_.Pump();
  };
  // -360 is three notches' worth, yet only one row is expected.
  wheel(client.Height() / 3, -360);
  EXPECT_EQ(b->nAt, 2) << "one row per wheel message, whatever the delta";
  wheel(client.Height() / 3, 120);
  EXPECT_EQ(b->nAt, 1);
  // Five pixels above the bottom lies inside the bottom fifth, where the wheel changes nColAct
  // instead of nAt.
  wheel(client.Height() - 5, -120);
  EXPECT_EQ(b->nAt, 1) << "the bottom fifth moves columns";
  EXPECT_EQ(b->nColAct, 2);
}

// The user drags the thumb of a browse over 100,000 elements past 65,535: the element shown is
// the one the bar says, though the notifications carry 16 bits.
TEST_F(BrowseTest, TheThumbLetGoAt70000OfAHundredThousandLandsThere) {
  auto b = ArrayBrowse(100000);
  const gui::Hwnd h = b->hWnd;
  const gui::Rect client = gui::GetClientRect(h);
  const gui::Rect wr = gui::GetWindowRect(h);
  const gui::Point origin = gui::ClientToScreen(h, {0, 0});
  const int arrow = gui::GetSystemMetrics(gui::SM_CXVSCROLL);
  // The bar lies right of the client area; points are given in the browse's client coordinates.
  const int x = client.right + arrow / 2;
  // The shaft is the client height less the two arrow buttons, each taken as SM_CXVSCROLL tall.
  const int shaft_top = arrow, shaft = client.Height() - 2 * arrow;
  (void)wr;
  (void)origin;
  // A new browse sits on element 1, so the thumb is at the shaft's top and this press grabs it.
  driver_.PressAt(h, {x, shaft_top + 3});
  const int to = shaft_top + static_cast<int>(shaft * 0.7);
  driver_.MoveTo(h, {x, to});
  driver_.ReleaseAt(h, {x, to});
  const int pos = gui::GetScrollPos(h, gui::SB_VERT);
  EXPECT_GT(pos, 65535);
  // 70% of the shaft over 100,000 elements; the 5000 margin absorbs the thumb's own length and
  // rounding.
  EXPECT_NEAR(pos, 70000, 5000);
  EXPECT_EQ(b->nAt, pos) << "the element under the thumb";
  // Its row is on screen with the highlight.
  EXPECT_EQ(driver_.Pixel(h, 90, RowY(b->nRowPos)), 8750724u);
}

TEST_F(BrowseTest, AClickOnARowMakesItCurrentAndTellsBChange) {
  auto b = ArrayBrowse(50);
  int changes = 0;
  b->bChange = Value::FromBlock(MakeNativeBlock([&changes](Args) -> Value {
    ++changes;
    return Value();
  }));
  driver_.ClickAt(b->hWnd, {150, RowY(4)});
  EXPECT_EQ(b->nAt, 4);
  EXPECT_EQ(b->nRowPos, 4);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(driver_.Pixel(b->hWnd, 90, RowY(4)), 8750724u);
  // The colour of the second stripe set: row 1 goes back to its stripe once the highlight leaves
  // it.
  EXPECT_EQ(driver_.Pixel(b->hWnd, 90, RowY(1)), 15396845u) << "the row left keeps its stripe";
}

TEST_F(BrowseTest, AHeaderClickRunsTheColumnsActionOnceAndOtherwiseBeeps) {
  auto b = ArrayBrowse(10);
  int runs = 0;
  Value got;
  gui::Tone tone_heard;
  // The first entry is empty, so column 1 (x below 100) has no action and column 2 (x 150) has
  // this block.
  b->aActions = Value::NewArray({Value(), Value::FromBlock(MakeNativeBlock([&](Args a) -> Value {
                                   ++runs;
                                   got = a[0];
                                   tone_heard = gui::LastBeep();
                                   return Value();
                                 }))});
  driver_.ClickAt(b->hWnd, {150, b->nHRow() / 2});
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(tone_heard, (gui::Tone{10000, 55})) << "a 10000 Hz click of one tick, before the action";
  EXPECT_TRUE(got.IsObject() && got.object().get() == b.get()) << "the action gets the browse";
  EXPECT_EQ(driver_.Pixel(b->hWnd, 150, 0), gui::GetSysColor(gui::kColorBtnHighlight))
      << "the header is drawn raised again";
  // These seed the recorded beep and tone, so the checks below show that the click on column 1 set
  // the message beep to 0 and sounded no new tone.
  gui::MessageBeep(0xFFFF);
  gui::Beep(440, 1);
  driver_.ClickAt(b->hWnd, {50, b->nHRow() / 2});
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(gui::LastMessageBeep(), 0u) << "a column without action beeps";
  EXPECT_EQ(gui::LastBeep(), (gui::Tone{440, 1})) << "and sounds no click";
}

TEST_F(BrowseTest, DraggingAColumnEdgeResizesItButNeverBelowFivePixels) {
  auto b = ArrayBrowse(10);
  const int y = RowY(2);
  // The first column's right edge is at x 100; pressing on it captures the mouse until the
  // release.
  driver_.PressAt(b->hWnd, {100, y});
  EXPECT_EQ(gui::GetCapture(), b->hWnd);
  driver_.MoveTo(b->hWnd, {115, y});
  driver_.MoveTo(b->hWnd, {130, y});
  driver_.ReleaseAt(b->hWnd, {130, y});
  EXPECT_EQ(b->GetColSizes()[0], 130);
  EXPECT_EQ(gui::GetCapture(), 0u);
  EXPECT_EQ(b->nAt, 1) << "a resize does not move the row";
  driver_.PressAt(b->hWnd, {130, y});
  // Dragging the edge to x 2 would leave 2 pixels; the width is held at 5.
  driver_.MoveTo(b->hWnd, {2, y});
  driver_.ReleaseAt(b->hWnd, {2, y});
  EXPECT_EQ(b->GetColSizes()[0], 5);
}

}  // namespace
}  // namespace xb::ui::test
