// The column browse as a user meets it: its picture (raised headers, framed cells, the current
// row), frozen columns that stay while the others scroll, cell mode moving cell by cell, the
// classic look, the background, the row height; keys and clicks through the message loop.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "tests/ui/browse/cbrowse_fixture.h"
#include "platform/gui/bmp.h"
#include "platform/gui/gdi_handles.h"
#include "platform/os/io_counts.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/value_helpers.h"
#include "ui/browse/cell_paint.h"
#include "ui/look/appearance.h"

// Tests the column browse (TCBrowse) by driving it as a user would and reading back both its
// fields and the pixels it paints. Each test builds a browse through the ColumnBrowseTest fixture:
// array rows from ArrayColumnBrowse, the Rows object below answering a browse's database messages,
// or a dialog template from the embedded resources declared here. Keys, clicks and drags go
// through driver_ and the message loop; the tests then check nColPos, nCell, nRowPos and nAt, and
// the colours at probe points. Some state is shared between tests: the host_fills counter and the
// FILLSOLIDRECT and LLOOK07 functions registered by name. Tests that switch on LCLASSIC or install
// executable resources switch them back off at their end.
const xb::gui::EmbeddedResources& ColumnBrowseDialogs();

namespace xb::ui::test {
namespace cbrowse_test {

// Expected header background of the flat look; compared with header pixels here and in the
// template and footer tests.
constexpr gui::ColorRef kHeaderBack = 13292503;
// Expected background of the current row or cell while the browse has focus; once focus leaves,
// the row paints in another colour.
constexpr gui::ColorRef kFocusBack = 8750724;
// Expected colour of plain rows, and of the background erased under the newer look.
constexpr gui::ColorRef kWhite = 16777215;

// Counts HostFill calls; the background test resets it once, so its cases expect running totals of
// 0, 1 and 2.
int host_fills = 0;
// Registered as FILLSOLIDRECT. Arguments are a DC handle, a four-item rectangle array and a
// colour; the array's items are taken in the order 1, 0, 3, 2 to build the Rect that is filled.
Value HostFill(Args a) {
  ++host_fills;
  gui::Dc* dc = gui::DcFrom(static_cast<gui::Hgdi>(NumArg(a[0], 0)));
  const auto& r = a[1].array()->items;
  gui::FillRect(*dc, gui::Rect{NumArg(r[1], 0), NumArg(r[0], 0), NumArg(r[3], 0), NumArg(r[2], 0)},
                *gui::CreateSolidBrush(static_cast<gui::ColorRef>(NumArg(a[2], 0))));
  return Value();
}
// Registered as LLOOK07 so that the browse sees the host reporting its newer look.
Value NewerLook(Args) { return Value::Logical(true); }

// A database object of `n` numbered rows: the messages a browse moves and counts with.
class Rows : public Object {
 public:
  // A table of n rows that starts on row 1 with neither end flag set.
  explicit Rows(int n) : n_(n) {}
  const ClassInfo& Class() const override {
    // Built once; the browse reaches each lambda by message name.
    static const ClassInfo info =
        ClassInfo("ROWS")
            .Method("GoTop", [](Object& o, Args) { return At(o, 1); })
            .Method("GoBottom", [](Object& o, Args) { return At(o, Self(o).n_); })
            .Method("Skip",
                    [](Object& o, Args a) {
                      Rows& r = Self(o);
                      // With n = 60 and at_ = 60, Skip(1) gives to = 61. That sets eof_, and at_
                      // becomes 61, the phantom row. From at_ = 1, Skip(-1) gives to = 0: bof_ is
                      // set and at_ stays 1.
                      const int to = r.at_ + NumArg(a[0], 1);
                      // Both flags come from the unclamped target, so a Skip inside the range
                      // clears them.
                      r.eof_ = to > r.n_;
                      r.bof_ = to < 1;
                      // As a table: past the end on the phantom row, before the top on the first.
                      r.at_ = std::clamp(to, 1, r.n_ + 1);
                      return Value();
                    })
            .Method("Eof", [](Object& o, Args) { return Value::Logical(Self(o).eof_); })
            .Method("Bof", [](Object& o, Args) { return Value::Logical(Self(o).bof_); })
            .Method("RecCount", [](Object& o, Args) { return Value::Int(Self(o).n_); });
    return info;
  }
  // Read by the column's block for its cell text and by the test to see where the browse left the
  // object.
  int at() const { return at_; }

 private:
  static Rows& Self(Object& o) { return static_cast<Rows&>(o); }
  // GoTop and GoBottom jump to a row and clear both end flags, as a table's positioning does.
  static Value At(Object& o, int at) {
    Self(o).at_ = at;
    Self(o).eof_ = Self(o).bof_ = false;
    return Value();
  }
  // at_ stays within 1..n_+1.
  int n_, at_ = 1;
  bool eof_ = false, bof_ = false;
};
// Registered as LLOOK07 to report the older look.
Value OlderLook(Args) { return Value::Logical(false); }

}  // namespace cbrowse_test

namespace {


// Three 100-pixel columns, so column edges fall at x = 99 and 100 and the third column ends at
// 299.
TEST_F(ColumnBrowseTest, ItPaintsRaisedHeadersFramedCellsAndTheCurrentRow) {
  auto b = ArrayColumnBrowse(30, 3, 100);
  const gui::Hwnd h = b->hWnd;
  const int rh = b->nHRow();
  // Wider than 320, so a probe at right - 2 lies past the last column and shows that the current
  // row's fill reaches the edge.
  const int right = gui::GetClientRect(h).right;
  ASSERT_GT(right, 320);
  // System colours of the raised edges, read at run time because they are not fixed.
  const gui::ColorRef light = gui::GetSysColor(gui::kColorBtnHighlight);
  const gui::ColorRef shadow = gui::GetSysColor(gui::kColorBtnShadow);
  struct Probe {
    const char* name;
    int x, y;
    gui::ColorRef colour;
  };
  // The x values bracket the first column's edge: 98 is its header's shadow, 99 the black frame,
  // 100 the next header's lit edge.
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
  // Taking focus away and pumping makes the browse repaint its current row in the unfocused
  // colour.
  gui::SetFocus(0);
  driver_.Pump();
  EXPECT_EQ(driver_.Pixel(h, 50, RowY(1)), 8421504u) << "current row, browse unfocused";
}

// Eight columns of 100 pixels in a browse 400 wide, two frozen: Right scrolls the others, the
// frozen ones keep their place and picture.
TEST_F(ColumnBrowseTest, FrozenColumnsStayWhileTheOthersScrollRight) {
  // Eight 100-pixel columns, two frozen: those take x 0..199, and two scrolled slots fill the rest
  // of the 400 width.
  auto b = ArrayColumnBrowse(20, 8, 100, false, 2);
  Focus();
  const gui::BitmapPtr before = driver_.Capture(b->hWnd);
  // The capture covers the whole window, so ox and oy shift client coordinates to the client
  // area's place inside it.
  const gui::Point origin = gui::ClientToScreen(b->hWnd, {0, 0});
  const gui::Rect wr = gui::GetWindowRect(b->hWnd);
  const int ox = origin.x - wr.left, oy = origin.y - wr.top;
  // Three Right presses leave column 6 first after the frozen pair.
  for (int i = 0; i < 3; ++i) driver_.PressKey(gui::VK_RIGHT);
  EXPECT_EQ(b->nColPos, 6);
  const std::vector<TCBrowse::Shown> shown = b->ShownColumns();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0].column, 1);
  EXPECT_EQ(shown[1].column, 2);
  EXPECT_EQ(shown[2].column, 6) << "the first column after the frozen ones";
  const gui::BitmapPtr after = driver_.Capture(b->hWnd);
  int frozen_changed = 0, scrolled_changed = 0;
  // Samples every second line over five row heights and every third pixel across. x below 200 is
  // the frozen pair; 200..299 is the first scrolled slot.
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
  // More presses than needed, to show that the movement stops at its bound.
  for (int i = 0; i < 10; ++i) driver_.PressKey(gui::VK_LEFT);
  EXPECT_EQ(b->nColPos, 3) << "Left stops at the first column after the frozen ones";
  for (int i = 0; i < 10; ++i) driver_.PressKey(gui::VK_RIGHT);
  EXPECT_EQ(b->nColPos, 8) << "Right stops at the last column";
  // The horizontal bar's arrows move the same way (the bar lies under the client area).
  const gui::Rect client = gui::GetClientRect(b->hWnd);
  // The vertical bar's arrow width is used as the horizontal arrow's width; y is half an arrow
  // below the client bottom, on the bar.
  const int arrow = gui::GetSystemMetrics(gui::SM_CXVSCROLL);
  const int y = client.bottom + arrow / 2;
  // From column 8, the left arrow moves back by one to column 7.
  driver_.ClickAt(b->hWnd, {arrow / 2, y});
  EXPECT_EQ(b->nColPos, 7) << "the left arrow";
  driver_.ClickAt(b->hWnd, {client.right - arrow / 2, y});
  EXPECT_EQ(b->nColPos, 8) << "the right arrow";
  EXPECT_EQ(b->ShownColumns()[0].column, 1) << "the frozen columns stay";
}

// Cell mode: nCell is the current column, and nColPos changes only when the cell leaves the shown
// columns.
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
  // Right into column 5, which is hidden, scrolls by one (col_pos 2). Left back into column 1, now
  // scrolled off, returns col_pos to 1.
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
  // After the steps, the current cell is column 1 of row 2; only that cell, not the whole row, has
  // the focus colour.
  EXPECT_EQ(driver_.Pixel(h, CellX(1), RowY(2)), cbrowse_test::kFocusBack) << "the current cell";
  EXPECT_EQ(driver_.Pixel(h, CellX(2), RowY(2)), cbrowse_test::kWhite) << "the rest of the row";
  // One click sets the row, the array position and the cell together.
  driver_.ClickAt(h, {CellX(3), RowY(4)});
  EXPECT_EQ(b->nRowPos, 4);
  EXPECT_EQ(b->nAt, 4);
  EXPECT_EQ(b->nCell, 3);
  EXPECT_EQ(driver_.Pixel(h, CellX(3), RowY(4)), cbrowse_test::kFocusBack);
  EXPECT_EQ(driver_.Pixel(h, CellX(1), RowY(4)), cbrowse_test::kWhite);
  EXPECT_EQ(driver_.Pixel(h, CellX(1), RowY(2)), cbrowse_test::kWhite) << "the cell left behind";
  SavePicture("cells.png");
}

// A footing on any column puts the footer row under the data rows, in the header's colours,
// raised; the data rows are one fewer.
TEST_F(ColumnBrowseTest, AFootingShowsAFooterRowUnderTheRows) {
  // A browse without a footing measures the row count; it is then destroyed and the same array is
  // shown again with a footing.
  auto plain = ArrayColumnBrowse(50, 2, 100);
  const int rows_without = plain->nRowCount();
  gui::DestroyAllWindows();
  driver_.Pump();
  MakeDialog();
  auto b = MakeColumnBrowse({});
  b->SetArray(plain->aArray);
  // Position 15 of TCColumn's New is the footing text; one footing is enough to add the footer
  // row.
  b->AddColumn(Col("Cuenta", Element(1), 100, {{15, Value::Text("Total")}}));
  b->AddColumn(Col("Importe", Element(2), 100));
  Show();
  ASSERT_TRUE(b->lFooting);
  EXPECT_EQ(b->nRowCount(), rows_without - 1);
  const int rh = b->nHRow();
  // Header row plus data rows: with 10 data rows the footer starts at 11 * rh.
  const int footer_y = (b->nRowCount() + 1) * rh;
  EXPECT_EQ(driver_.Pixel(b->hWnd, 70, footer_y + rh / 2), cbrowse_test::kHeaderBack) << "footer";
  EXPECT_EQ(driver_.Pixel(b->hWnd, 100, footer_y + rh / 2),
            gui::GetSysColor(gui::kColorBtnHighlight))
      << "raised: the second footer cell's left edge lit";
  EXPECT_EQ(driver_.Pixel(b->hWnd, 70, footer_y - rh / 2), cbrowse_test::kWhite) << "last data row";
  // Moving down past the last row scrolls the data, never the footer.
  Focus();
  // Three presses past the last shown row make the data scroll.
  for (int i = 0; i < b->nRowCount() + 3; ++i) driver_.PressKey(gui::VK_DOWN);
  EXPECT_EQ(driver_.Pixel(b->hWnd, 70, footer_y + rh / 2), cbrowse_test::kHeaderBack);
  EXPECT_EQ(driver_.Pixel(b->hWnd, 70, footer_y - rh / 2), cbrowse_test::kFocusBack)
      << "the current row is the last data row";
  SavePicture("footer.png");
}

// Forty cells naming the same picture file: painted again, the browse reads no file.
TEST_F(ColumnBrowseTest, ImageCellsAreReadOncePaintAfterPaint) {
  // A 10 x 10 picture with a 6 x 6 blue centre; only the centre is probed.
  gui::Bitmap picture(10, 10, gui::kWhite);  // white around, left out; blue inside
  for (int y = 2; y < 8; ++y) {
    for (int x = 2; x < 8; ++x) picture.SetPixel(x, y, 0xFF0000);
  }
  const std::string file = (dir_ / "cell.bmp").string();
  ASSERT_EQ(gui::WriteBmpFile(file, picture), "");
  std::vector<Value> rows;
  for (int i = 1; i <= 40; ++i) {
    // Each row's second element is the same array naming the file, so all forty cells refer to one
    // file.
    const Value image =
        Value::NewArray({Value(), Value(), Value(), Value::Text(file), Value::Int(1)});
    rows.push_back(Value::NewArray({Value::Text("Fila " + std::to_string(i)), image}));
  }
  auto b = MakeColumnBrowse({});
  b->SetArray(Value::NewArray(std::move(rows)));
  b->AddColumn(Col("Nombre", Element(1), 100));
  // Position 8 set true on the image column; its cells span x 100..139, so x = 120 hits the
  // picture.
  b->AddColumn(Col("Imagen", Element(2), 40, {{8, Value::Logical(true)}}));
  b->AddColumn(Col("Otra", Element(1), 100));
  Show();
  SavePicture("images.png");
  EXPECT_EQ(driver_.Pixel(b->hWnd, 120, RowY(2)), 0xFF0000u) << "the picture shows";
  // Files opened so far; a full repaint must add none to this count.
  const uint64_t opens = os::ProcessIoCounts().opens.load();
  b->Refresh();
  driver_.Pump();
  EXPECT_EQ(driver_.Pixel(b->hWnd, 120, RowY(3)), 0xFF0000u);
  EXPECT_EQ(os::ProcessIoCounts().opens.load() - opens, 0u);
}

// In cell mode Enter edits the current cell of an array (no lock to take), the column's blocks
// run around the edit and its nEditMove moves on.
TEST_F(ColumnBrowseTest, EnterInCellModeEditsTheCellAndMovesAsTheColumnSays) {
  // Ten rows of three columns in cell mode; each column gets its own edit rules and logging
  // blocks.
  auto b = ArrayColumnBrowse(10, 3, 100, true);
  std::vector<std::string> calls;
  for (int c = 1; c <= 3; ++c) {
    TCColumn& column = *b->GetColumn(c);
    // Column 3 cannot be edited, so Enter on it opens no editor.
    column.lEdit = c != 3;
    column.nEditMove = c == 1 ? 1 : 2;  // first column: on to the right; second: down
    // The pre-edit block receives the value before editing and the post-edit block the value
    // stored after it; both append to calls in order.
    column.bPrevEdit = Value::FromBlock(MakeNativeBlock([&calls](Args a) -> Value {
      calls.push_back("pre " + CVALTOCHAR(a[0]));
      return Value();
    }));
    column.bPostEdit = Value::FromBlock(MakeNativeBlock([&calls](Args a) -> Value {
      calls.push_back("post " + CVALTOCHAR(a[0]));
      return Value();
    }));
  }
  Focus();
  // Arms the next editor to type text, presses Enter, and reports whether an editor actually
  // opened.
  const auto edit = [&](const std::string& text) {
    const std::shared_ptr<bool> opened = TypeInNextEditor(text);
    driver_.PressKey(gui::VK_RETURN);
    return *opened;
  };
  ASSERT_TRUE(edit("uno"));
  // The get keeps the value's width, as a get does.
  EXPECT_EQ(CVALTOCHAR(b->aArray.array()->items[0].array()->items[0]), "uno ");
  EXPECT_EQ(b->nCell, 2) << "moved right";
  ASSERT_TRUE(edit("dos"));
  EXPECT_EQ(CVALTOCHAR(b->aArray.array()->items[0].array()->items[1]), "dos ");
  EXPECT_EQ(b->nAt, 2) << "moved down";
  // Each pre entry carries the old cell text and each post entry the padded new one.
  EXPECT_EQ(calls, (std::vector<std::string>{"pre r1c1", "post uno ", "pre r1c2", "post dos "}));
  driver_.PressKey(gui::VK_RIGHT);
  // After Right the cell is column 3 of row 2.
  EXPECT_FALSE(edit("tres")) << "a column that is not editable";
  EXPECT_EQ(CVALTOCHAR(b->aArray.array()->items[1].array()->items[2]), "r2c3");
}

// What stored expressions do: columns made by name, added, swapped and removed by name.
TEST_F(ColumnBrowseTest, ColumnsByName) {
  // Built the way a stored expression builds it: heading, block, picture, two empty arguments,
  // align and width. "RIGHT" reads back as nAlign 2.
  const Value column =
      expr::Evaluate("TCColumn():New('Importe', {|| 12.5}, '999.99', , , 'RIGHT', 120)");
  ASSERT_TRUE(column.IsObject());
  EXPECT_EQ(CVALTOCHAR(column.object()->GetData("cHeading")), "Importe");
  EXPECT_EQ(column.object()->GetData("nAlign").num(), 2);
  EXPECT_EQ(column.object()->GetData("nWidth").num(), 120);
  // Without an align argument, a block that returns a number gives nAlign 2.
  const Value number = expr::Evaluate("TCColumn():New('N', {|| 7})");
  EXPECT_EQ(number.object()->GetData("nAlign").num(), 2) << "numbers align right by default";
  auto b = ArrayColumnBrowse(5, 2, 100);
  const Value self = Value::FromObject(b);
  // Sends each message through the object's dispatch, as stored code would.
  const auto send = [&](const char* message, std::vector<Value> args) {
    return self.object()->Send(message, Args(std::span<Value>(args)));
  };
  EXPECT_TRUE(send("AddColumn", {column}).IsObject());
  EXPECT_EQ(b->ColumnCount(), 3);
  EXPECT_EQ(b->GetColSizes(), (std::vector<int>{100, 100, 120}));
  send("SwitchCols", {Value::Int(1), Value::Int(3)});
  EXPECT_EQ(CVALTOCHAR(b->GetColumn(1)->cHeading), "Importe");
  EXPECT_EQ(b->GetColSizes(), (std::vector<int>{120, 100, 100})) << "the widths go with them";
  // After the swap the columns are Importe, C2, C1; index 9 is bounded to the last one, so C1 is
  // removed.
  const Value removed = send("DelColumn", {Value::Int(9)});
  EXPECT_EQ(CVALTOCHAR(removed.object()->GetData("cHeading")), "C1") << "bounded to the last";
  EXPECT_EQ(b->ColumnCount(), 2);
  send("DelColumn", {Value::Int(1)});
  // With one column left, DelColumn returns nil and removes nothing.
  EXPECT_TRUE(send("DelColumn", {Value::Int(1)}).IsNil()) << "the only column stays";
  EXPECT_EQ(b->ColumnCount(), 1);
  EXPECT_EQ(b->GetData("nFreeze").num(), 0);
}

// Sixty rows; the browse moves the object only through the messages Rows answers.
TEST_F(ColumnBrowseTest, ADatabaseObjectIsBrowsedThroughItsMessages) {
  auto rows = std::make_shared<cbrowse_test::Rows>(60);
  auto b = MakeColumnBrowse({});
  b->SetoDBF(Value::FromObject(rows));
  EXPECT_EQ(b->cAlias, "DBFOBJECT");
  b->AddColumn(Col("Fila", Value::FromBlock(MakeNativeBlock([rows](Args) -> Value {
                      return Value::Int(rows->at());
                    })),
                   100));
  Show();
  Focus();
  const int shown = b->nRowCount();
  struct Step {
    const char* name;
    int key;
    int at, row;
  };
  // Page down moves the object by the rows shown but keeps the highlight on row 2; End puts the
  // last row on the bottom line.
  const Step steps[] = {
      {"down", gui::VK_DOWN, 2, 2},
      {"page down", gui::VK_NEXT, 2 + shown, 2},
      {"end", gui::VK_END, 60, shown},
      {"down at the end stays", gui::VK_DOWN, 60, shown},
      {"home", gui::VK_HOME, 1, 1},
      {"up at the top stays", gui::VK_UP, 1, 1},
  };
  for (const Step& s : steps) {
    driver_.PressKey(s.key);
    EXPECT_EQ(rows->at(), s.at) << s.name;
    EXPECT_EQ(b->nRowPos, s.row) << s.name;
  }
  // Pages down until the last row: the object is left on it, never past it.
  for (int i = 0; i < 60 / shown + 2; ++i) driver_.PressKey(gui::VK_NEXT);
  EXPECT_EQ(rows->at(), 60);
}

// Made from a dialog template: the rows take the user's look (stripes), and in the classic look
// the rows are the button face and the headers black on grey.
TEST_F(ColumnBrowseTest, MadeFromATemplateItTakesTheUsersLook) {
  // Installs the embedded dialog templates so that resource 100 can be loaded; they are cleared
  // after the cases.
  auto parsed = gui::ResourceModule::FromEmbedded(ColumnBrowseDialogs());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  gui::SetExecutableResources(parsed.module);
  const gui::ColorRef face = gui::GetSysColor(gui::kColorBtnFace);
  struct Case {
    const char* name;
    bool classic;
    gui::ColorRef header;
    std::vector<gui::ColorRef> rows;  // rows 2 and 3, in either order
  };
  const Case cases[] = {
      {"flat: the user's two stripes", false, cbrowse_test::kHeaderBack,
       {cbrowse_test::kWhite, 15396845}},
      {"classic: button face rows, grey header", true, 12632256, {face, face}},
  };
  for (const Case& c : cases) {
    // The look is set before the windows are torn down and rebuilt, so each case builds its browse
    // under its own look.
    LCLASSIC(Value::Logical(c.classic));
    gui::DestroyAllWindows();
    driver_.Pump();
    TDialog::Options o;
    o.resource = gui::ResourceName(100);
    dialog_ = TDialog::New(o);
    std::vector<Value> rows;
    for (int i = 1; i <= 10; ++i) rows.push_back(Value::NewArray({Value::Int(i)}));
    // ReDefine takes its arguments by position: the control's value at 1 and the owning dialog at
    // 3.
    std::vector<Value> args = Positional(21, {{1, Value::Int(101)}, {3, Value::FromObject(dialog_)}});
    cbrowse_ = std::make_shared<TCBrowse>();
    TCBrowse::ReDefine(Args(std::span<Value>(args)), cbrowse_);
    browse_ = cbrowse_;
    cbrowse_->SetArray(Value::NewArray(std::move(rows)));
    cbrowse_->AddColumn(Col("Fila", Element(1), 100));
    Show();
    const gui::Hwnd h = cbrowse_->hWnd;
    ASSERT_NE(h, 0u) << c.name;
    EXPECT_EQ(driver_.Pixel(h, 150, cbrowse_->nHRow() / 2), c.header) << c.name;
    std::vector<gui::ColorRef> seen = {driver_.Pixel(h, 150, RowY(2)),
                                       driver_.Pixel(h, 150, RowY(3))};
    // Both lists are sorted, since which stripe comes first is not checked.
    std::sort(seen.begin(), seen.end());
    std::vector<gui::ColorRef> expected = c.rows;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected) << c.name;
    SavePicture(c.classic ? "redefined_classic.png" : "redefined.png");
  }
  LCLASSIC(Value::Logical(false));
  gui::SetExecutableResources(nullptr);
}

// An nHLine set by the caller is dropped: the row height stays the font's text height plus one.
TEST_F(ColumnBrowseTest, ItNeverAddsExtraRowHeight) {
  auto b = MakeColumnBrowse({});
  b->SetData("nHLine", Value::Int(20));
  Show();
  // A memory DC holding the browse's paint font gives the text height to compare with.
  gui::Dc dc = gui::Dc::CreateCompatible();
  dc.SelectObject(b->PaintFont());
  EXPECT_EQ(b->nHRow(), gui::GetTextMetrics(dc).height + 1);
  EXPECT_EQ(b->nHLine, 0);
}

// With LCLASSIC on, the browse made after it takes raised cells and black-on-grey headers.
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
  // Switched back so that later tests get the flat look.
  LCLASSIC(Value::Logical(false));
}

// The background is erased white when the host reports its newer look, else in the pane
// colour; the host's FILLSOLIDRECT does the filling when there is one.
TEST_F(ColumnBrowseTest, TheBackgroundIsErasedWhiteUnderTheNewerLookElseInThePane) {
  // SetColor's second argument, 255, is the pane colour that the older look erases in.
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
    // FILLSOLIDRECT is registered from the second case on and stays registered, so only the first
    // case runs without it.
    if (c.host) Functions().Register("FILLSOLIDRECT", cbrowse_test::HostFill);
    Functions().Register("LLOOK07", c.newer ? cbrowse_test::NewerLook : cbrowse_test::OlderLook);
    // A picture to cover first, so that the erase shows.
    gui::Dc dc = gui::GetDC(b->hWnd);
    gui::FillRect(dc, gui::GetClientRect(b->hWnd), *gui::CreateSolidBrush(gui::kBlack));
    // The DC's address goes in wParam; the browse returns 1 to show it handled the erase.
    EXPECT_EQ(gui::SendMessage(b->hWnd, gui::WM_ERASEBKGND, reinterpret_cast<gui::WParam>(&dc), 0),
              1)
        << c.name;
    EXPECT_EQ(driver_.Pixel(b->hWnd, 50, RowY(2)), c.expected) << c.name;
    EXPECT_EQ(cbrowse_test::host_fills, c.fills_after) << c.name;
  }
}

}  // namespace
}  // namespace xb::ui::test
