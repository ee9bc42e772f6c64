// TSplitter: a vertical and a horizontal bar dragged by the mouse through the message loop, the
// windows beside them resized, the margins that stop them, and the bar following its owner.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gui/color.h"
#include "platform/gui/window.h"
#include "tests/ui/kit/kit_fixture.h"
#include "ui/kit/splitter.h"

namespace xb::ui {
namespace {

// The dialog's client area is 400 x 300: a list on the left (0..200), a vertical bar at 200, and
// on the right two lists one above the other with a horizontal bar between them at 150.
class SplitterTest : public test::KitDialogTest {
 protected:
  void SetUp() override {
    KitDialogTest::SetUp();
    Show();
    const gui::Hwnd dlg = dialog_->hWnd;
    left_ = List(dlg, 1, 0, 0, 200, 300);
    top_right_ = List(dlg, 2, 204, 0, 196, 150);
    bottom_right_ = List(dlg, 3, 204, 154, 196, 146);
    TSplitter::Options v;
    v.top = 0, v.left = 200, v.length = 300, v.vertical = true;
    v.before = {left_};
    v.after = {top_right_, bottom_right_};
    v.margin = 20;
    v.changed = [this] { ++changes_; };
    vertical_ = TSplitter::New(dialog_.get(), v);
    TSplitter::Options h;
    h.top = 150, h.left = 204, h.length = 196, h.vertical = false;
    h.before = {top_right_};
    h.after = {bottom_right_};
    h.margin = 20;
    horizontal_ = TSplitter::New(dialog_.get(), h);
    ASSERT_NE(vertical_->hWnd, 0u);
    ASSERT_NE(horizontal_->hWnd, 0u);
  }

  static gui::Hwnd List(gui::Hwnd parent, int id, int x, int y, int w, int h) {
    return gui::CreateWindowEx(0, "ListBox", "", gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_BORDER |
                                                     gui::LBS_NOINTEGRALHEIGHT,
                               x, y, w, h, parent, id);
  }
  gui::Rect At(gui::Hwnd hwnd) {
    return gui::MapWindowRect(0, dialog_->hWnd, gui::GetWindowRect(hwnd));
  }
  // Presses the bar at `from` and drags it to `to`, both in the dialog's client area, as the
  // mouse does: the points stay where they are on the screen while the bar moves under them.
  void Drag(gui::Hwnd bar, gui::Point from, gui::Point to) {
    const gui::Point screen_from = gui::ClientToScreen(dialog_->hWnd, from);
    const gui::Point screen_to = gui::ClientToScreen(dialog_->hWnd, to);
    driver_.PressAt(bar, gui::ScreenToClient(bar, screen_from));
    const gui::Point halfway{(screen_from.x + screen_to.x) / 2, (screen_from.y + screen_to.y) / 2};
    driver_.MoveTo(bar, gui::ScreenToClient(bar, halfway));
    driver_.MoveTo(bar, gui::ScreenToClient(bar, screen_to));
    driver_.ReleaseAt(bar, gui::ScreenToClient(bar, screen_to));
  }

  gui::Hwnd left_ = 0, top_right_ = 0, bottom_right_ = 0;
  std::shared_ptr<TSplitter> vertical_, horizontal_;
  int changes_ = 0;
};

TEST_F(SplitterTest, DraggingTheVerticalBarResizesTheWindowsOnBothSides) {
  Drag(vertical_->hWnd, {201, 100}, {141, 120});
  EXPECT_EQ(vertical_->Position(), 140);
  EXPECT_EQ(At(vertical_->hWnd), (gui::Rect{140, 0, 144, 300}));
  EXPECT_EQ(At(left_), (gui::Rect{0, 0, 140, 300}));
  EXPECT_EQ(At(top_right_), (gui::Rect{144, 0, 400, 150}));
  EXPECT_EQ(At(bottom_right_), (gui::Rect{144, 154, 400, 300}));
  EXPECT_GE(changes_, 1);
  // The mouse is let go: moving it no longer moves the bar.
  driver_.MoveTo(vertical_->hWnd, {-30, 10});
  EXPECT_EQ(vertical_->Position(), 140);
  EXPECT_EQ(gui::GetCapture(), 0u);
  EXPECT_EQ(gui::GetCursor(), gui::IDC_SIZEWE);
}

TEST_F(SplitterTest, DraggingTheHorizontalBarResizesTheWindowsAboveAndBelow) {
  Drag(horizontal_->hWnd, {300, 151}, {300, 201});
  EXPECT_EQ(horizontal_->Position(), 200);
  EXPECT_EQ(At(top_right_), (gui::Rect{204, 0, 400, 200}));
  EXPECT_EQ(At(bottom_right_), (gui::Rect{204, 204, 400, 300}));
  EXPECT_EQ(At(left_), (gui::Rect{0, 0, 200, 300}));
  EXPECT_EQ(gui::GetCursor(), gui::IDC_SIZENS);
}

TEST_F(SplitterTest, TheBarStopsAtTheMarginOfEachWindow) {
  struct Case {
    const char* name;
    int to_x;
    int expected;
  };
  const Case cases[] = {
      {"far left: the left list keeps 20 pixels", -50, 20},
      {"far right: the right lists keep 20 pixels", 600, 400 - 20 - 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vertical_->SetPosition(200);
    Drag(vertical_->hWnd, {201, 100}, {c.to_x + 1, 100});
    EXPECT_EQ(vertical_->Position(), c.expected);
    EXPECT_EQ(At(left_).right, c.expected);
    EXPECT_EQ(At(top_right_).left, c.expected + 4);
  }
}

TEST_F(SplitterTest, TheBarFollowsItsOwnerAndLooksRaised) {
  vertical_->SetLength(250);
  EXPECT_EQ(At(vertical_->hWnd), (gui::Rect{200, 0, 204, 250}));
  driver_.Pump();
  // The bar's face is the button face, its left edge the raised highlight.
  EXPECT_EQ(driver_.Pixel(vertical_->hWnd, 2, 100), gui::GetSysColor(gui::kColorBtnFace));
  EXPECT_EQ(driver_.Pixel(vertical_->hWnd, 0, 100), gui::GetSysColor(gui::kColorBtnHighlight));
  EXPECT_EQ(driver_.SavePng(dialog_->hWnd, testing::TempDir() + "/kit_splitter.png"), "");
}

}  // namespace
}  // namespace xb::ui
