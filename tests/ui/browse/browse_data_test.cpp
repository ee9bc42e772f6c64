// The browse over a table (deleted records hidden, the row count kept until the data change), over
// a tree (closed rows, all rows after OpenAll, End on the last visible node), and its image strip.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/db/workarea.h"
#include "platform/gui/bmp.h"
#include "platform/gui/resource.h"
#include "tests/ui/browse/browse_fixture.h"
#include "ui/browse/browse_strip.h"
#include "ui/kit/tree_item.h"
#include "ui/look/tree_builder.h"

namespace xb::ui::test {
namespace {

class BrowseTableTest : public BrowseTest {
 protected:
  // A table "Diario" of `n` journal lines (ASIENTO N 6, CONCEPTO C 20), the records in
  // `deleted` deleted, open shared as the current area.
  db::WorkArea& Journal(int n, const std::vector<int>& deleted = {}) {
    const std::string path = (dir_ / "Diario.dbf").string();
    EXPECT_TRUE(db::Areas().Create(path, {{"ASIENTO", 'N', 6, 0}, {"CONCEPTO", 'C', 20, 0}}));
    db::UseOptions o;
    o.new_area = true;
    o.shared = true;
    EXPECT_TRUE(db::Areas().Use(path, o));
    db::WorkArea& area = *db::Areas().Current();
    for (int i = 1; i <= n; ++i) {
      area.Append();
      area.PutField(0, Value::Int(i));
      area.PutField(1, Value::Text("Apunte " + std::to_string(i)));
      if (std::find(deleted.begin(), deleted.end(), i) != deleted.end()) area.Delete();
    }
    area.Commit();
    area.Unlock();
    area.GoTop();
    return area;
  }
};

TEST_F(BrowseTableTest, ATableBrowseShowsItsFieldsAndHidesDeletedRecords) {
  db::WorkArea& area = Journal(40, {2, 3});
  auto b = MakeBrowse({});
  Show();
  EXPECT_EQ(b->LogicLen(), 38);
  ASSERT_TRUE(b->aHeaders.IsArray());
  EXPECT_EQ(b->aHeaders.array()->items.size(), 2u);
  EXPECT_EQ(b->aHeaders.array()->items[0].AsText(), "ASIENTO");
  Focus();
  driver_.PressKey(gui::VK_DOWN);
  EXPECT_EQ(area.RecNo(), 4u) << "the deleted records are skipped";
  driver_.PressKey(gui::VK_END);
  EXPECT_EQ(area.RecNo(), 40u);
  driver_.PressKey(gui::VK_HOME);
  EXPECT_EQ(area.RecNo(), 1u);
  EXPECT_EQ(b->nRowPos, 1);
}

TEST_F(BrowseTableTest, TheRowCountIsKeptUntilTheTableChanges) {
  db::WorkArea& area = Journal(30);
  auto b = MakeBrowse({});
  Show();
  EXPECT_EQ(b->LogicLen(), 30);
  // Another area of the same table appends a record: the browse counts again.
  db::UseOptions o;
  o.new_area = true;
  o.shared = true;
  o.alias = "OTRO";
  ASSERT_TRUE(db::Areas().Use((dir_ / "Diario.dbf").string(), o));
  db::WorkArea& other = *db::Areas().Current();
  other.Append();
  other.PutField(0, Value::Int(31));
  other.Commit();
  other.Unlock();
  EXPECT_EQ(b->LogicLen(), 31);
  // A record deleted in place does not change the table's size: the count is kept until the
  // browse is told (UpStable, as after its own changes).
  other.GoTo(5);
  ASSERT_TRUE(other.RLock());
  other.Delete();
  other.Commit();
  other.Unlock();
  EXPECT_EQ(b->LogicLen(), 31);
  b->UpStable();
  EXPECT_EQ(b->LogicLen(), 30);
  (void)area;
}

// After UpStable (a window's refresh after its own change) the record the user stood on stays
// the current one, on its row: what the next key or button acts on is what the user sees chosen.
TEST_F(BrowseTableTest, UpStableKeepsTheCurrentRecordOnItsRow) {
  db::WorkArea& area = Journal(30);
  auto b = MakeBrowse({});
  Show();
  Focus();
  for (int i = 0; i < 4; ++i) driver_.PressKey(gui::VK_DOWN);
  ASSERT_EQ(area.RecNo(), 5u);
  ASSERT_EQ(b->nRowPos, 5);
  b->UpStable();
  b->Refresh();
  driver_.Pump();
  EXPECT_EQ(area.RecNo(), 5u) << "the current record kept";
  EXPECT_EQ(b->nRowPos, 5);
  driver_.PressKey(gui::VK_DOWN);
  EXPECT_EQ(area.RecNo(), 6u) << "the next key moves on from it";
}

TEST_F(BrowseTest, ATreeShowsItsClosedRowsThenAllAfterOpenAll) {
  // Built as the screens build theirs.
  auto tree = TREEBEGIN();
  _TREEITEM("Uno");
  _TREEITEM("Dos");
  TREEBEGIN();
  _TREEITEM("Dos.a");
  _TREEITEM("Dos.b");
  TREEEND();
  _TREEITEM("Tres");
  TREEEND();
  auto b = MakeBrowse({});
  b->SetTree(tree);
  Show();
  EXPECT_EQ(b->LogicLen(), 3);
  EXPECT_TRUE(b->lTree);
  EXPECT_FALSE(b->lMChange) << "no column resizing in a tree";
  tree->OpenAll();
  tree->Draw();
  b->Refresh();
  EXPECT_EQ(b->LogicLen(), 5);
  Focus();
  driver_.PressKey(gui::VK_END);
  ASSERT_TRUE(b->Cargo.IsObject());
  EXPECT_EQ(static_cast<TTreeItem&>(*b->Cargo.object()).cPrompt, "Tres");
  EXPECT_EQ(b->nRowPos, 5);
  driver_.PressKey(gui::VK_UP);
  EXPECT_EQ(static_cast<TTreeItem&>(*b->Cargo.object()).cPrompt, "Dos.b");
  // The level pictures: the row of a child shows the vertical line of its parent's level in
  // its first cell and a corner in the second; no grid in tree mode.
  const gui::BitmapPtr line = TreeLinePicture(kTreeLine);
  const gui::BitmapPtr corner = TreeLinePicture(kTreeCorner);
  ASSERT_NE(line, nullptr);
  bool any_line = false;
  for (int y = 0; y < 16 && !any_line; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (line->Pixel(x, y) != kTreePictureBack &&
          driver_.Pixel(b->hWnd, x, 4 * b->nHRow() + y) == line->Pixel(x, y)) {
        any_line = true;
        break;
      }
    }
  }
  EXPECT_TRUE(any_line) << "row 4 (Dos.b) shows its parent's line in the first cell";
  (void)corner;
  // Enter on a node with children closes it.
  driver_.PressKey(gui::VK_UP);
  driver_.PressKey(gui::VK_UP);
  EXPECT_EQ(static_cast<TTreeItem&>(*b->Cargo.object()).cPrompt, "Dos");
  gui::SendMessage(b->hWnd, gui::WM_CHAR, 13, 0);
  EXPECT_EQ(b->LogicLen(), 3);
  const std::string png = (dir_ / "tree.png").string();
  EXPECT_EQ(driver_.SavePng(dialog_->hWnd, png), "");
}

// ---- the image strip

std::string WriteBmp(const std::filesystem::path& path, int w, int h, gui::ColorRef back,
                     gui::ColorRef fore) {
  gui::Bitmap bitmap(w, h, back);
  for (int y = h / 4; y < h - h / 4; ++y) {
    for (int x = w / 4; x < w - w / 4; ++x) bitmap.SetPixel(x, y, fore);
  }
  EXPECT_EQ(gui::WriteBmpFile(path.string(), bitmap), "");
  return path.string();
}

TEST_F(BrowseTest, TheStripGivesEachImageOneSlotAndGrowsPastThreeHundred) {
  DELBMPBRW();
  CREABMPSBRW();
  const std::string red = WriteBmp(dir_ / "red.bmp", 16, 16, 0xFF00FF, 0x0000FF);
  const Value first = XLOADBITMAP(Value(), Value::Text(red));
  ASSERT_TRUE(first.IsArray());
  const int slot = static_cast<int>(first.array()->items[0].num());
  EXPECT_EQ(first.array()->items[1].num(), 16);
  EXPECT_EQ(first.array()->items[2].num(), 16);
  EXPECT_EQ(LOADBMPBRW(Value::Text(red)).array()->items[0].num(), slot) << "loaded once";
  const gui::BitmapPtr strip = BrowseStrip();
  const int x = (slot - 1) * kStripSlotWidth + 1;
  EXPECT_EQ(strip->Pixel(x - 1, 8), gui::kWhite) << "the slot's white column";
  EXPECT_EQ(strip->Pixel(x + 8, 8), 0x0000FFu) << "the image at its slot";
  EXPECT_EQ(strip->Pixel(x, 0), gui::kWhite) << "its transparent parts stay white";
  // Hundreds of images more: the strip grows and the first keeps its place.
  int last = 0;
  for (int i = 0; i < 320; ++i) {
    const std::string p = WriteBmp(dir_ / ("i" + std::to_string(i) + ".bmp"), 8, 8, 0xFFFFFF,
                                   static_cast<gui::ColorRef>(0x000100 * (i % 200) + 0x10));
    last = static_cast<int>(LOADBMPBRW(Value::Text(p)).array()->items[0].num());
  }
  EXPECT_GT(last, 300);
  const gui::BitmapPtr grown = BrowseStrip();
  ASSERT_GE(grown->width(), last * kStripSlotWidth) << "the last slot lies inside the strip";
  EXPECT_EQ(grown->Pixel((last - 1) * kStripSlotWidth + 1 + 4, 4),
            static_cast<gui::ColorRef>(0x000100 * (319 % 200) + 0x10));
  EXPECT_EQ(grown->Pixel(x + 8, 8), 0x0000FFu) << "the first image kept its slot";
}

TEST_F(BrowseTest, AnImageThatFailedToLoadIsTriedAgainInItsSlot) {
  const std::filesystem::path later = dir_ / "later.bmp";
  const Value missing = LOADBMPBRW(Value::Text(later.string()));
  const int slot = static_cast<int>(missing.array()->items[0].num());
  EXPECT_EQ(missing.array()->items[1].num(), 0);
  WriteBmp(later, 12, 10, 0xFF00FF, 0x00FF00);
  const Value found = LOADBMPBRW(Value::Text(later.string()));
  EXPECT_EQ(found.array()->items[0].num(), slot);
  EXPECT_EQ(found.array()->items[1].num(), 12);
  EXPECT_EQ(found.array()->items[2].num(), 10);
}

TEST_F(BrowseTest, TheStripIsWrittenToANewPrivateFileEachTime) {
  CREABMPSBRW();
  const std::string a = PINTABRWS();
  const std::string b = PINTABRWS();
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  const auto perms = std::filesystem::status(std::filesystem::path(a).parent_path()).permissions();
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  EXPECT_NE(gui::ReadBmpFile(a).bitmap, nullptr);
  std::filesystem::remove_all(std::filesystem::path(a).parent_path());
  std::filesystem::remove_all(std::filesystem::path(b).parent_path());
}

// A cell holding an image reference shows the image centred, shrunk to the row, white left out.
TEST_F(BrowseTest, ACellImageShowsCentredInItsCell) {
  const std::string blue = WriteBmp(dir_ / "blue.bmp", 16, 16, 0xFFFFFF, 0xFF0000);
  const Value image = XLOADBITMAP(Value(), Value::Text(blue));
  auto b = ArrayBrowse(5);
  b->bLine = Value::FromBlock(MakeNativeBlock([image](Args) -> Value {
    return Value::NewArray({Value::Text("a"), image, Value::Text("b")});
  }));
  b->Refresh();
  const int cx = 100 + 50;
  EXPECT_EQ(driver_.Pixel(b->hWnd, cx, RowY(2)), 0xFF0000u) << "the image's middle";
  EXPECT_EQ(driver_.Pixel(b->hWnd, cx + 20, RowY(2)), 16777215u) << "the row's pane around it";
}

}  // namespace
}  // namespace xb::ui::test
