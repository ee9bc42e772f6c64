// The column browse as a user meets it: its picture (raised headers, framed cells, the current
// row), frozen columns that stay while the others scroll, cell mode moving cell by cell, the
// classic look, the background, the row height; keys and clicks through the message loop.
#include <gtest/gtest.h>

#include "platform/gui/message.h"
#include "tests/ui/browse/cbrowse_fixture.h"
#include "platform/gui/gdi_handles.h"
#include "platform/xbase/function_table.h"
#include "ui/browse/cell_paint.h"
#include "ui/look/appearance.h"

namespace xb::ui::test {
namespace cbrowse_test {

constexpr gui::ColorRef kHeaderBack = 13292503;
constexpr gui::ColorRef kFocusBack = 8750724;
constexpr gui::ColorRef kWhite = 16777215;

int host_fills = 0;
Value HostFill(Args a) {
  ++host_fills;
  gui::Dc* dc = gui::DcFrom(static_cast<gui::Hgdi>(NumArg(a[0], 0)));
  const auto& r = a[1].array()->items;
  gui::FillRect(*dc, gui::Rect{NumArg(r[1], 0), NumArg(r[0], 0), NumArg(r[3], 0), NumArg(r[2], 0)},
                *gui::CreateSolidBrush(static_cast<gui::ColorRef>(NumArg(a[2], 0))));
  return Value();
}
Value NewerLook(Args) { return Value::Logical(true); }
Value OlderLook(Args) { return Value::Logical(false); }

}  // namespace cbrowse_test

namespace {


TEST_F(ColumnBrowseTest, ItPaintsRaisedHeadersFramedCellsAndTheCurrentRow) {
  auto b = ArrayColumnBrowse(30, 3, 100);
  const gui::Hwnd h = b->hWnd;
  const int rh = b->nHRow();
  const int right = gui::GetClientRect(h).right;
  ASSERT_GT(right, 320);
  const gui::ColorRef light = gui::GetSysColor(gui::kColorBtnHighlight);
  const gui::ColorRef shadow = gui::GetSysColor(gui::kColorBtnShadow);
  struct Probe {
    const char* name;
    int x, y;
    gui::ColorRef colour;
  };
  const Probe probes[] = {
      {"header back", 50, rh / 2, cbrowse_test::kHeaderBack},
      {"header top edge lit", 50, 0, light},
      {"second header's left edge lit", 100, rh / 2, light},
      {"header right edge in shadow", 98, rh / 2, shadow},
      {"header bottom edge in shadow", 50, rh - 2, shadow},
      {"black frame right of the header", 99, rh / 2, gui::kBlack},
      {"black frame under the header", 50, rh - 1, gui::kBlack},
      {"current row", 50, RowY(1), cbrowse_test::kFocusBack},
      {"current row, last column to the edge", right - 2, RowY(1), cbrowse_test::kFocusBack},
      {"other row", 50, RowY(2), cbrowse_test::kWhite},
      {"grid between columns", 99, RowY(3), gui::kBlack},
      {"grid between rows", 50, 3 * rh, gui::kBlack},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(driver_.Pixel(h, p.x, p.y), p.colour) << p.name;
  }
  SavePicture("cbrowse.png");
  gui::SetFocus(0);
  driver_.Pump();
  EXPECT_EQ(driver_.Pixel(h, 50, RowY(1)), 8421504u) << "current row, browse unfocused";
}

// Eight columns of 100 pixels in a browse 400 wide, two frozen: Right scrolls the others, the
// frozen ones keep their place and picture.
TEST_F(ColumnBrowseTest, FrozenColumnsStayWhileTheOthersScrollRight) {
  auto b = ArrayColumnBrowse(20, 8, 100, false, 2);
  Focus();
  const gui::BitmapPtr before = driver_.Capture(b->hWnd);
  const gui::Point origin = gui::ClientToScreen(b->hWnd, {0, 0});
  const gui::Rect wr = gui::GetWindowRect(b->hWnd);
  const int ox = origin.x - wr.left, oy = origin.y - wr.top;
  for (int i = 0; i < 3; ++i) driver_.PressKey(gui::VK_RIGHT);
  EXPECT_EQ(b->nColPos, 6);
  const std::vector<TCBrowse::Shown> shown = b->ShownColumns();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0].column, 1);
  EXPECT_EQ(shown[1].column, 2);
  EXPECT_EQ(shown[2].column, 6) << "the first column after the frozen ones";
  const gui::BitmapPtr after = driver_.Capture(b->hWnd);
  int frozen_changed = 0, scrolled_changed = 0;
  for (int y = 0; y < 5 * b->nHRow(); y += 2) {
    for (int x = 0; x < 200; x += 3) {
      frozen_changed += after->Pixel(ox + x, oy + y) != before->Pixel(ox + x, oy + y);
    }
    for (int x = 200; x < 300; x += 3) {
      scrolled_changed += after->Pixel(ox + x, oy + y) != before->Pixel(ox + x, oy + y);
    }
  }
  EXPECT_EQ(frozen_changed, 0) << "the frozen columns did not move";
  EXPECT_GT(scrolled_changed, 0) << "the third shown column now shows column 6";
  SavePicture("frozen.png");
  for (int i = 0; i < 10; ++i) driver_.PressKey(gui::VK_LEFT);
  EXPECT_EQ(b->nColPos, 3) << "Left stops at the first column after the frozen ones";
  for (int i = 0; i < 10; ++i) driver_.PressKey(gui::VK_RIGHT);
  EXPECT_EQ(b->nColPos, 8) << "Right stops at the last column";
}

TEST_F(ColumnBrowseTest, InCellModeKeysAndClicksMoveOneCell) {
  // Columns of 90 pixels: four fit in the client area, the fifth does not.
  auto b = ArrayColumnBrowse(20, 6, 90, true);
  ASSERT_TRUE(b->IsColVisible(4));
  ASSERT_FALSE(b->IsColVisible(5));
  Focus();
  const gui::Hwnd h = b->hWnd;
  struct Step {
    const char* name;
    int key;
    int cell, col_pos, row;
  };
  const Step steps[] = {
      {"right", gui::VK_RIGHT, 2, 1, 1},
      {"right", gui::VK_RIGHT, 3, 1, 1},
      {"right", gui::VK_RIGHT, 4, 1, 1},
      {"right into a hidden column scrolls it into view", gui::VK_RIGHT, 5, 2, 1},
      {"down keeps the cell", gui::VK_DOWN, 5, 2, 2},
      {"left", gui::VK_LEFT, 4, 2, 2},
      {"left", gui::VK_LEFT, 3, 2, 2},
      {"left", gui::VK_LEFT, 2, 2, 2},
      {"left to a column scrolled off", gui::VK_LEFT, 1, 1, 2},
      {"left at the first cell stays", gui::VK_LEFT, 1, 1, 2},
  };
  for (const Step& s : steps) {
    driver_.PressKey(s.key);
    EXPECT_EQ(b->nCell, s.cell) << s.name;
    EXPECT_EQ(b->nColPos, s.col_pos) << s.name;
    EXPECT_EQ(b->nRowPos, s.row) << s.name;
  }
  EXPECT_EQ(driver_.Pixel(h, CellX(1), RowY(2)), cbrowse_test::kFocusBack) << "the current cell";
  EXPECT_EQ(driver_.Pixel(h, CellX(2), RowY(2)), cbrowse_test::kWhite) << "the rest of the row";
  driver_.ClickAt(h, {CellX(3), RowY(4)});
  EXPECT_EQ(b->nRowPos, 4);
  EXPECT_EQ(b->nAt, 4);
  EXPECT_EQ(b->nCell, 3);
  EXPECT_EQ(driver_.Pixel(h, CellX(3), RowY(4)), cbrowse_test::kFocusBack);
  EXPECT_EQ(driver_.Pixel(h, CellX(1), RowY(4)), cbrowse_test::kWhite);
  EXPECT_EQ(driver_.Pixel(h, CellX(1), RowY(2)), cbrowse_test::kWhite) << "the cell left behind";
  SavePicture("cells.png");
}

TEST_F(ColumnBrowseTest, ItNeverAddsExtraRowHeight) {
  auto b = MakeColumnBrowse({});
  b->SetData("nHLine", Value::Int(20));
  Show();
  gui::Dc dc = gui::Dc::CreateCompatible();
  dc.SelectObject(b->PaintFont());
  EXPECT_EQ(b->nHRow(), gui::GetTextMetrics(dc).height + 1);
  EXPECT_EQ(b->nHLine, 0);
}

TEST_F(ColumnBrowseTest, TheClassicLookRaisesTheCellsAndGreysTheHeaders) {
  LCLASSIC(Value::Logical(true));
  auto b = ArrayColumnBrowse(10, 3, 100);
  const gui::Hwnd h = b->hWnd;
  EXPECT_EQ(b->nLineStyle, kCellRaised);
  EXPECT_EQ(driver_.Pixel(h, 50, b->nHRow() / 2), 12632256u) << "grey header";
  EXPECT_EQ(b->nClrBackHead, 12632256);
  EXPECT_EQ(b->nClrForeHead, 0);
  const int rh = b->nHRow();
  EXPECT_EQ(driver_.Pixel(h, 50, 2 * rh), gui::GetSysColor(gui::kColorBtnHighlight))
      << "a raised data cell's top edge";
  EXPECT_EQ(driver_.Pixel(h, 99, 2 * rh + rh / 2), gui::GetSysColor(gui::kColorBtnShadow))
      << "its right edge";
  SavePicture("classic.png");
  LCLASSIC(Value::Logical(false));
}

// The background is erased white when the host reports its newer look, else in the pane
// colour; the host's FILLSOLIDRECT does the filling when there is one.
TEST_F(ColumnBrowseTest, TheBackgroundIsErasedWhiteUnderTheNewerLookElseInThePane) {
  auto b = ArrayColumnBrowse(3, 2, 100);
  b->SetColor(0, 255);
  cbrowse_test::host_fills = 0;
  struct Case {
    const char* name;
    bool host, newer;
    gui::ColorRef expected;
    int fills_after;
  };
  const Case cases[] = {
      {"no host: filled all the same, in the pane", false, false, 255, 0},
      {"host, newer look: white", true, true, cbrowse_test::kWhite, 1},
      {"host, older look: the pane", true, false, 255, 2},
  };
  for (const Case& c : cases) {
    if (c.host) Functions().Register("FILLSOLIDRECT", cbrowse_test::HostFill);
    Functions().Register("LLOOK07", c.newer ? cbrowse_test::NewerLook : cbrowse_test::OlderLook);
    // A picture to cover first, so that the erase shows.
    gui::Dc dc = gui::GetDC(b->hWnd);
    gui::FillRect(dc, gui::GetClientRect(b->hWnd), *gui::CreateSolidBrush(gui::kBlack));
    EXPECT_EQ(gui::SendMessage(b->hWnd, gui::WM_ERASEBKGND, reinterpret_cast<gui::WParam>(&dc), 0),
              1)
        << c.name;
    EXPECT_EQ(driver_.Pixel(b->hWnd, 50, RowY(2)), c.expected) << c.name;
    EXPECT_EQ(cbrowse_test::host_fills, c.fills_after) << c.name;
  }
}

}  // namespace
}  // namespace xb::ui::test
