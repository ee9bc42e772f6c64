// The cell painter and the cell geometry, drawn on a dialog of the off-screen display and read
// back pixel by pixel: strip images placed and recoloured, a data cell's text one pixel below a
// header's, named images loaded once, the row under a y and the editor's rectangle.
#include <gtest/gtest.h>

#include "platform/gui/bmp.h"
#include "platform/gui/gdi_handles.h"
#include "platform/os/io_counts.h"
#include "platform/xbase/function_table.h"
#include "tests/ui/browse/browse_fixture.h"
#include "ui/browse/browse_strip.h"
#include "ui/browse/cell_paint.h"

namespace xb::ui::test {
namespace cell_paint_test {

constexpr gui::ColorRef kBlue = 0xFF0000;
constexpr gui::ColorRef kGreen = 0x00FF00;
constexpr gui::ColorRef kRed = 0x0000FF;

// A w x h picture in `fore` whose top row is white.
std::string WritePicture(const std::filesystem::path& path, int w, int h, gui::ColorRef fore) {
  gui::Bitmap bitmap(w, h, fore);
  for (int x = 0; x < w; ++x) bitmap.SetPixel(x, 0, gui::kWhite);
  EXPECT_EQ(gui::WriteBmpFile(path.string(), bitmap), "");
  return path.string();
}

// The first row from `top` down, within [left, right), that holds a pixel of `colour`.
int FirstRowWith(gui::TestDriver& driver, gui::Hwnd h, int top, int left, int right,
                 gui::ColorRef colour) {
  for (int y = top; y < top + 40; ++y) {
    for (int x = left; x < right; ++x) {
      if (driver.Pixel(h, x, y) == colour) return y;
    }
  }
  return -1;
}

}  // namespace cell_paint_test

namespace {

using cell_paint_test::kBlue;
using cell_paint_test::kGreen;

class CellPaintTest : public BrowseTest {
 protected:
  gui::Hwnd Canvas() {
    Show();
    return dialog_->hWnd;
  }
};

// A 16 x 16 strip image in a cell 60 pixels wide, in rows 15 pixels high: drawn at x = cell left
// + 21 and the row's top, 16 wide and 15 high, its white background in the cell's colour.
TEST_F(CellPaintTest, AStripImageIsCentredCutToTheRowAndTakesTheCellsBackground) {
  const gui::Hwnd h = Canvas();
  const gui::FontPtr font = gui::CreateFont("Ms Sans Serif", -10);
  const int hline = 15 - CellRowHeight(h, font, 0);
  ASSERT_GE(hline, 0);
  CREABMPSBRW();
  CellPaint cell;
  cell.row = 2;
  cell.left = 100;
  cell.width = 60;
  cell.value = LOADBMPBRW(Value::Text(cell_paint_test::WritePicture(dir_ / "p.bmp", 16, 16, kBlue)));
  cell.back = kGreen;
  cell.image = true;
  cell.hline = hline;
  cell.font = font;
  cell.strip = BrowseStrip();
  TCDRAWCELL(h, nullptr, cell);
  const int top = 2 * 15;
  struct Probe {
    const char* name;
    int x, y;
    gui::ColorRef colour;
  };
  const Probe probes[] = {
      {"image's first column", 121, top + 5, kBlue},
      {"left of the image", 120, top + 5, kGreen},
      {"image's last column", 136, top + 5, kBlue},
      {"right of the image", 137, top + 5, kGreen},
      {"its white row recoloured", 125, top, kGreen},
      {"image's last row in the cell", 125, top + 14, kBlue},
  };
  for (const Probe& p : probes) EXPECT_EQ(driver_.Pixel(h, p.x, p.y), p.colour) << p.name;
}

TEST_F(CellPaintTest, ADataCellsTextLiesOnePixelBelowAHeaders) {
  const gui::Hwnd h = Canvas();
  const int rh = CellRowHeight(h, nullptr, 0);
  CellPaint header;
  header.row = 0;
  header.left = 10;
  header.width = 60;
  header.value = Value::Text("HHH");
  header.text = cell_paint_test::kRed;
  CellPaint data = header;
  data.row = 1;
  TCDRAWCELL(h, nullptr, header);
  TCDRAWCELL(h, nullptr, data);
  const int in_header = cell_paint_test::FirstRowWith(driver_, h, 0, 10, 70, cell_paint_test::kRed);
  const int in_data = cell_paint_test::FirstRowWith(driver_, h, rh, 10, 70, cell_paint_test::kRed);
  ASSERT_GE(in_header, 0);
  EXPECT_EQ(in_data - rh, in_header + 1);
}

// An image named by a file is read once, however many cells and paints show it; one that cannot
// be read yet is tried again at the next paint.
TEST_F(CellPaintTest, ANamedImageIsReadOnceAndAMissingOneIsTriedAgain) {
  const gui::Hwnd h = Canvas();
  const std::string file = cell_paint_test::WritePicture(dir_ / "n.bmp", 8, 8, kBlue);
  CellPaint cell;
  cell.width = 40;
  cell.image = true;
  cell.value = Value::NewArray({Value(), Value(), Value(), Value::Text(file), Value::Int(1)});
  const auto opens = [] { return os::ProcessIoCounts().opens.load(); };
  const uint64_t before = opens();
  for (int paint = 0; paint < 2; ++paint) {
    for (int row = 1; row <= 10; ++row) {
      for (int col = 0; col < 4; ++col) {
        cell.row = row;
        cell.left = col * 40;
        TCDRAWCELL(h, nullptr, cell);
      }
    }
  }
  EXPECT_EQ(opens() - before, 1u) << "80 cells over two paints read the file once";
  const int rh = CellRowHeight(h, nullptr, 0);
  EXPECT_EQ(driver_.Pixel(h, 40 + 20, 3 * rh + rh / 2 + 2), kBlue) << "and show it";

  const std::filesystem::path later = dir_ / "later.bmp";
  cell.value = Value::NewArray({Value(), Value(), Value(), Value::Text(later.string()), Value::Int(1)});
  cell.row = 1;
  cell.left = 200;
  cell.back = kGreen;
  TCDRAWCELL(h, nullptr, cell);
  EXPECT_EQ(driver_.Pixel(h, 220, rh + rh / 2 + 2), kGreen) << "nothing to show yet";
  cell_paint_test::WritePicture(later, 8, 8, kBlue);
  TCDRAWCELL(h, nullptr, cell);
  EXPECT_EQ(driver_.Pixel(h, 220, rh + rh / 2 + 2), kBlue) << "read at the next paint";
}

TEST_F(CellPaintTest, TheRowUnderAYAndTheEditorsRectangle) {
  const gui::Hwnd h = Canvas();
  const int rh = CellRowHeight(h, nullptr, 0);
  struct Row {
    const char* name;
    int y, row;
  };
  const Row rows[] = {
      {"inside the header", 3, 0}, {"first pixel of row 1", rh, 1}, {"last of row 2", 3 * rh - 1, 2}};
  for (const Row& r : rows) {
    EXPECT_EQ(NTCWROW(h, r.y, nullptr, 0), r.row) << r.name;
    const Value by_name = CallRegisteredOrNil(
        "NTCWROW", {Value::Int(static_cast<int>(h)), Value::Int(0), Value::Int(r.y), Value::Int(0),
                    Value::Int(0)});
    EXPECT_EQ(by_name.num(), r.row) << r.name << ", by name";
  }
  const gui::Rect wr = gui::GetWindowRect(h);
  struct Cell {
    const char* name;
    int row, left, width;
    gui::Rect expected;
  };
  const Cell cells[] = {
      {"inside the window", 2, 10, 50,
       {wr.left + 10, wr.top + 2 * rh + 1, wr.left + 60, wr.top + 3 * rh + 1}},
      {"ending past the window's right: 18 pixels inside it", 1, 350, 200,
       {wr.left + 350, wr.top + rh + 1, wr.right - 18, wr.top + 2 * rh + 1}},
  };
  for (const Cell& c : cells) {
    const gui::Rect r = ATCBRWPOSRECT(h, c.row, c.left, c.width, nullptr, 0);
    EXPECT_EQ(r, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace xb::ui::test
