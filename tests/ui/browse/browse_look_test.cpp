// The browse as a user sees it: header, grid, stripes and focus colours probed on the off-screen
// display, the stripes staying with their records while the list scrolls, the classic look.
#include <gtest/gtest.h>

#include "tests/ui/browse/browse_fixture.h"
#include "ui/look/appearance.h"

namespace xb::ui::test {
namespace {

constexpr gui::ColorRef kHeaderBack = 13292503;
constexpr gui::ColorRef kSet1Pane = 16777215;
constexpr gui::ColorRef kSet2Pane = 15396845;
constexpr gui::ColorRef kFocusBack = 8750724;
constexpr gui::ColorRef kUnfocusedBack = 8421504;

TEST_F(BrowseTest, AFlatBrowseShowsHeaderGridStripesAndItsCurrentRow) {
  auto b = ArrayBrowse(50);
  const gui::Hwnd h = b->hWnd;
  EXPECT_EQ(driver_.Pixel(h, 90, b->nHRow() / 2), kHeaderBack) << "header";
  EXPECT_EQ(driver_.Pixel(h, 90, RowY(1)), kFocusBack) << "current row, browse focused";
  EXPECT_EQ(driver_.Pixel(h, 90, RowY(2)), kSet1Pane) << "row 2 in colour set 1";
  EXPECT_EQ(driver_.Pixel(h, 90, RowY(3)), kSet2Pane) << "row 3 in colour set 2";
  EXPECT_EQ(driver_.Pixel(h, 99, RowY(3)), gui::kBlack) << "grid line between columns";
  EXPECT_EQ(driver_.Pixel(h, 50, 3 * b->nHRow() - 1), gui::kBlack) << "grid line between rows";
  // Stripes fill the window below the data too, with the last, partly shown row.
  const int last = b->nRowCount();
  const int below = gui::GetClientRect(h).bottom - 2;
  EXPECT_TRUE(driver_.Pixel(h, 90, below) == kSet1Pane || driver_.Pixel(h, 90, below) == kSet2Pane);
  EXPECT_GT(last, 10);
  const std::string png = (dir_ / "browse.png").string();
  EXPECT_EQ(driver_.SavePng(dialog_->hWnd, png), "");
  gui::SetFocus(0);
  EXPECT_EQ(driver_.Pixel(h, 90, RowY(1)), kUnfocusedBack) << "current row, browse unfocused";
}

TEST_F(BrowseTest, ShortDataLeavesStripedEmptyRowsAndOnlyTheHeaderWhenEmpty) {
  auto b = ArrayBrowse(2);
  const gui::Hwnd h = b->hWnd;
  EXPECT_EQ(driver_.Pixel(h, 90, RowY(3)), kSet2Pane) << "filler row 3 keeps the pattern";
  EXPECT_EQ(driver_.Pixel(h, 90, RowY(4)), kSet1Pane);
  EXPECT_EQ(driver_.Pixel(h, 99, RowY(4)), gui::kBlack) << "filler rows have the grid";
  b->SetArray(Value::NewArray());
  b->Refresh();
  // No current row: striped empty rows from the first (the bar went, so the pattern starts anew).
  const gui::ColorRef first = driver_.Pixel(h, 90, RowY(1));
  const gui::ColorRef second = driver_.Pixel(h, 90, RowY(2));
  EXPECT_TRUE(first == kSet1Pane || first == kSet2Pane) << first;
  EXPECT_TRUE(second == kSet1Pane || second == kSet2Pane) << second;
  EXPECT_NE(first, second);
}

// Moving down from the last visible row moves every row up by exactly one row height and keeps
// each record's stripe; Home puts the pattern back so that the first row uses set 2.
TEST_F(BrowseTest, DownOnTheLastRowScrollsOneRowAndTheStripesStayWithTheirRecords) {
  auto b = ArrayBrowse(100);
  Focus();
  const int rows = b->nRowCount();
  for (int i = 1; i < rows; ++i) driver_.PressKey(gui::VK_DOWN);
  ASSERT_EQ(b->nRowPos, rows);
  ASSERT_EQ(b->nAt, rows);
  const gui::BitmapPtr before = driver_.Capture(b->hWnd);
  driver_.PressKey(gui::VK_DOWN);
  EXPECT_EQ(b->nAt, rows + 1);
  EXPECT_EQ(b->nRowPos, rows);
  const gui::BitmapPtr after = driver_.Capture(b->hWnd);
  // The capture holds the frame: find the client's offset in it.
  const gui::Point origin = gui::ClientToScreen(b->hWnd, {0, 0});
  const gui::Rect wr = gui::GetWindowRect(b->hWnd);
  const int ox = origin.x - wr.left, oy = origin.y - wr.top;
  const int height = b->nHRow();
  for (int row = 1; row + 2 <= rows; ++row) {
    for (int x = 0; x < 300; x += 7) {
      for (int y = 0; y < height; y += 3) {
        ASSERT_EQ(after->Pixel(ox + x, oy + row * height + y),
                  before->Pixel(ox + x, oy + (row + 1) * height + y))
            << "row " << row << " shows what row " << row + 1 << " showed, at " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(driver_.Pixel(b->hWnd, 90, RowY(rows)), kFocusBack) << "the new last row is current";
  // Painted again from scratch, every record keeps the stripe it had before the scroll.
  b->Refresh();
  for (int row = 1; row + 1 < rows; ++row) {
    EXPECT_EQ(driver_.Pixel(b->hWnd, 90, RowY(row)),
              before->Pixel(ox + 90, oy + (row + 1) * height + height / 2))
        << "row " << row << " after a full paint";
  }
  // Up from the first row: the list moves down one row, the stripes with it.
  for (int i = 1; i < rows; ++i) driver_.PressKey(gui::VK_UP);
  ASSERT_EQ(b->nRowPos, 1);
  const gui::ColorRef second = driver_.Pixel(b->hWnd, 90, RowY(2));
  driver_.PressKey(gui::VK_UP);
  EXPECT_EQ(b->nAt, 1);
  b->Refresh();
  EXPECT_EQ(driver_.Pixel(b->hWnd, 90, RowY(3)), second) << "row 2's record moved to row 3";
  driver_.PressKey(gui::VK_HOME);
  EXPECT_EQ(b->nAt, 1);
  EXPECT_EQ(driver_.Pixel(b->hWnd, 90, RowY(2)), kSet1Pane);
  EXPECT_EQ(driver_.Pixel(b->hWnd, 90, RowY(3)), kSet2Pane);
}

// Scrolling line by line far past the pattern's length: the rows still alternate.
TEST_F(BrowseTest, LongLineByLineScrollsKeepTheRowsAlternating) {
  auto b = ArrayBrowse(400);
  Focus();
  const int rows = b->nRowCount();
  const auto alternating = [&](const char* when) {
    b->Refresh();
    for (int row = 1; row + 1 <= rows; ++row) {
      if (row == b->nRowPos || row + 1 == b->nRowPos) continue;
      const gui::ColorRef a = driver_.Pixel(b->hWnd, 90, RowY(row));
      const gui::ColorRef c = driver_.Pixel(b->hWnd, 90, RowY(row + 1));
      EXPECT_TRUE(a == kSet1Pane || a == kSet2Pane) << when << ", row " << row;
      EXPECT_NE(a, c) << when << ", rows " << row << " and " << row + 1;
    }
  };
  for (int i = 0; i < 250; ++i) driver_.PressKey(gui::VK_DOWN);
  ASSERT_EQ(b->nAt, 251);
  alternating("after 250 rows down");
  for (int i = 0; i < 240; ++i) driver_.PressKey(gui::VK_UP);
  ASSERT_EQ(b->nAt, 11);
  alternating("after 240 rows up");
}

// More rows than the kit's 100-character pattern: every row still has its stripe set, by name
// as the painter asks for it.
TEST_F(BrowseTest, RowsPastAHundredKeepAlternatingStripes) {
  auto b = ArrayBrowse(10);
  for (int row : {99, 100, 101, 150, 151, 1000}) {
    std::vector<Value> args = {Value::Int(row), Value()};
    const Value pane = b->Send("GetPColor", Args(std::span<Value>(args)));
    EXPECT_EQ(pane.num(), row % 2 == 0 ? kSet1Pane : kSet2Pane) << "row " << row;
  }
}

TEST_F(BrowseTest, TheClassicLookHasButtonFaceRowsWithoutGridOrStripes) {
  LCLASSIC(Value::Logical(true));
  auto b = ArrayBrowse(3);
  const gui::Hwnd h = b->hWnd;
  const gui::ColorRef face = gui::GetSysColor(gui::kColorBtnFace);
  EXPECT_EQ(driver_.Pixel(h, 90, RowY(2)), face);
  EXPECT_EQ(driver_.Pixel(h, 90, RowY(3)), face);
  EXPECT_EQ(driver_.Pixel(h, 99, RowY(2)), face) << "no grid line";
  EXPECT_EQ(driver_.Pixel(h, 90, RowY(1)), gui::GetSysColor(gui::kColorActiveCaption))
      << "the current row in the caption colour";
  EXPECT_EQ(driver_.Pixel(h, 90, RowY(6)), face) << "below the data: the pane, no filler rows";
  LCLASSIC(Value::Logical(false));
}

}  // namespace
}  // namespace xb::ui::test
