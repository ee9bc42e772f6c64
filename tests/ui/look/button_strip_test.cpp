// The button picture strip: one slot per name, strips added as slots run out, pictures shrunk
// into their 32-pixel cells, and the masked, disabled and whole-cell drawing from a slot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/xbase/function_table.h"
#include "tests/ui/look/look_fixture.h"
#include "ui/look/button_strip.h"

namespace xb::ui {
namespace {

using test::kPicBack;
using test::kPicFore;

// Tests the global button picture strip. CREABMPBTN adds a strip, and LOADBMP gives each new exact
// name the next 1-based slot. Slots fill strips of kStripSlots cells, each kSlotSide pixels, with
// the picture starting one pixel into its cell and the rest left in kStripFill. The twentieth name
// still fits the first strip, and the twenty-first opens a second. SetUp clears the strip with
// ForgetButtonStrip and installs the shared test pictures; TearDown clears it again and removes
// the resources. CellPixel maps a slot to its strip and cell, so slot 21 reads strip 1, cell 0,
// whose x 0 is strip pixel 1.
class ButtonStripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetButtonStrip();
    test::InstallTestPictures();
  }
  void TearDown() override {
    ForgetButtonStrip();
    gui::SetExecutableResources(nullptr);
  }
  // The colour at (x, y) of a slot's cell.
  static gui::ColorRef CellPixel(int slot, int x, int y) {
    // Slots are 1-based, hence the minus one. The +1 on x skips the strip's first column, which
    // belongs to no slot.
    const int strip = (slot - 1) / kStripSlots;
    const int p = (slot - 1) % kStripSlots;
    return GETHBMPBTN()[strip]->Pixel(p * kSlotSide + 1 + x, y);
  }
};

TEST_F(ButtonStripTest, ANameKeepsItsFirstSlotAndOnlyTheExactNameFindsIt) {
  CREABMPBTN();
  // The slot of the first LUPA, which later lookups of the same name must return unchanged.
  const int lupa = LOADBMP(Value::Text("LUPA"));
  struct Case {
    const char* name;
    Value key;
    int slot;  // 0: a new slot
  };
  const Case cases[] = {
      {"the same name again", Value::Text("LUPA"), lupa},
      {"another case is another name", Value::Text("Lupa"), 0},
      {"a trailing blank is another name", Value::Text("LUPA "), 0},
  };
  for (const Case& c : cases) {
    const size_t before = GETACBTNS().size();
    const int slot = LOADBMP(c.key);
    if (c.slot != 0) {
      EXPECT_EQ(slot, c.slot) << c.name;
      EXPECT_EQ(GETACBTNS().size(), before) << c.name << ": nothing is loaded";
    } else {
      // A different name gets the next slot, one past the list's size before the call.
      EXPECT_EQ(slot, static_cast<int>(before) + 1) << c.name;
    }
  }
  // Index 1 is the slot right after LUPA. Its width of 32 shows the resource was found despite the
  // different case.
  EXPECT_EQ(GETACBTNS()[1].name, "Lupa");
  EXPECT_EQ(GETACBTNS()[1].width, 32) << "the resource is found whatever the case";

  const size_t slots = GETACBTNS().size();
  // LoadBmpRaw returns a new bitmap of the named picture on each call and takes no slot.
  const gui::BitmapPtr raw = LoadBmpRaw(Value::Text("LUPA"));
  ASSERT_NE(raw, nullptr) << "the raw flag loads a name the list holds";
  EXPECT_EQ(raw->width(), 32);
  EXPECT_NE(raw, LoadBmpRaw(Value::Text("LUPA"))) << "a fresh bitmap each time";
  EXPECT_EQ(GETACBTNS().size(), slots) << "no slot is used";
}

TEST_F(ButtonStripTest, PicturesAreShrunkIntoTheirCellsAndTheRestStaysRed) {
  CREABMPBTN();
  struct Case {
    const char* name;
    const char* key;
    int width, height;
  };
  const Case cases[] = {
      {"only the too-wide side is reduced", "ANCHO", 32, 20},
      {"a small picture keeps its size", "PEQ", 16, 16},
      {"a full cell", "LUPA", 32, 32},
      {"a missing picture still takes a slot", "NOEXISTE", 0, 0},
  };
  for (const Case& c : cases) {
    const int slot = LOADBMP(Value::Text(c.key));
    // Slots are 1-based; the list is 0-based.
    const ButtonSlot& entry = GETACBTNS()[slot - 1];
    EXPECT_EQ(entry.width, c.width) << c.name;
    EXPECT_EQ(entry.height, c.height) << c.name;
    // A missing picture reports 0 x 0, so its cell gets only the fill checks.
    if (c.width > 0) {
      EXPECT_EQ(CellPixel(slot, 0, 0), kPicBack) << c.name;
      EXPECT_EQ(CellPixel(slot, c.width / 2, c.height / 2), kPicFore) << c.name;
    }
    // Column 30 lies outside any picture narrower than 31, so there the cell still shows the
    // strip's fill.
    if (c.width < 31) {
      EXPECT_EQ(CellPixel(slot, 30, 2), kStripFill) << c.name << ": the cell stays red";
    }
    if (c.height < 31) {
      EXPECT_EQ(CellPixel(slot, 2, 31), kStripFill) << c.name;
    }
  }
}

TEST_F(ButtonStripTest, TheTwentyFirstNameOpensTheSecondStripAtItsFirstCell) {
  CREABMPBTN();
  // Twenty missing names fill every cell of the first strip without opening another.
  for (int i = 1; i <= 20; ++i) LOADBMP(Value::Text("NADA" + std::to_string(i)));
  EXPECT_EQ(GETHBMPBTN().size(), 1u);
  EXPECT_EQ(LOADBMP(Value::Text("PEQ")), 21);
  ASSERT_EQ(GETHBMPBTN().size(), 2u);
  const gui::BitmapPtr& second = GETHBMPBTN()[1];
  EXPECT_EQ(second->width(), kStripWidth);
  EXPECT_EQ(second->height(), kSlotSide);
  EXPECT_EQ(second->Pixel(0, 8), kStripFill) << "x 0 belongs to no slot";
  EXPECT_EQ(second->Pixel(1, 0), kPicBack) << "the picture starts at x 1";
  EXPECT_EQ(second->Pixel(1 + 8, 8), kPicFore);
}

TEST_F(ButtonStripTest, DrawingFromASlot) {
  CREABMPBTN();
  const int peq = LOADBMP(Value::Text("PEQ"));
  auto canvas = std::make_shared<gui::Bitmap>(80, 40, gui::kWhite);
  gui::Dc dc = gui::Dc::CreateCompatible();
  dc.SelectObject(canvas);

  PAINTMASK(dc, peq, 2, 2, 24, 24);  // enlarged: the green middle is 12 x 12 from (8, 8)
  EXPECT_EQ(canvas->Pixel(2 + 2, 2 + 2), gui::kWhite) << "the top-left colour is left out";
  EXPECT_EQ(canvas->Pixel(2 + 6, 2 + 6), kPicFore);
  EXPECT_EQ(canvas->Pixel(2 + 17, 2 + 17), kPicFore);
  EXPECT_EQ(canvas->Pixel(2 + 20, 2 + 20), gui::kWhite);

  // PINTABMP copies the slot's whole cell to x 40, fill included, so red shows beside the 16 x 16
  // picture.
  PINTABMP(dc, peq, 0, 40);
  EXPECT_EQ(canvas->Pixel(40, 0), kPicBack);
  EXPECT_EQ(canvas->Pixel(40 + 20, 20), kStripFill) << "the whole cell, red included";
  EXPECT_EQ(canvas->Pixel(40 + 8, 8), kPicFore);

  canvas->Fill(gui::kWhite);
  // The disabled draw drops the picture's background and paints its shape in the button shadow
  // colour.
  PDISABLE(dc, peq, 0, 0, 16, 16, nullptr);
  EXPECT_EQ(canvas->Pixel(1, 1), gui::kWhite) << "the background goes";
  EXPECT_EQ(canvas->Pixel(6, 6), gui::GetSysColor(gui::kColorBtnShadow)) << "embossed";

  canvas->Fill(gui::kWhite);
  // 99 names no loaded slot.
  PAINTMASK(dc, 99, 0, 0, 16, 16);
  EXPECT_EQ(canvas->Pixel(8, 8), gui::kWhite) << "an unknown slot draws nothing";
  // DELBMPBTN frees the strips but keeps their places in the list, so a slot that was valid now
  // draws nothing.
  DELBMPBTN();
  ASSERT_EQ(GETHBMPBTN().size(), 1u) << "the list keeps its entries";
  EXPECT_EQ(GETHBMPBTN()[0], nullptr);
  PAINTMASK(dc, peq, 0, 0, 16, 16);
  EXPECT_EQ(canvas->Pixel(8, 8), gui::kWhite) << "a deleted strip draws nothing";
}

std::vector<std::string>* g_shown = nullptr;

TEST_F(ButtonStripTest, PintaBtnsWritesEachStripAndReportsTheOnesItCannot) {
  std::vector<std::string> shown;
  g_shown = &shown;
  Functions().Register("MSGINFO", [](Args args) -> Value {
    if (g_shown != nullptr) g_shown->emplace_back(args[0].AsText());
    return {};
  });
  // Runs in a fresh temporary folder, so the strip files are written there and removed with it
  // afterwards.
  char folder[] = "/tmp/strip_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string old = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  // Two strips are made, so PINTABTNS writes one numbered file for each.
  CREABMPBTN();
  CREABMPBTN();
  LOADBMP(Value::Text("PEQ"));
  PINTABTNS();
  EXPECT_TRUE(std::filesystem::exists(std::string(folder) + "/boton1.bmp"));
  EXPECT_TRUE(std::filesystem::exists(std::string(folder) + "/boton2.bmp"));
  EXPECT_TRUE(shown.empty());
  const gui::ImageResult back = gui::ReadBmpFile(std::string(folder) + "/boton1.bmp");
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.bitmap->Pixel(1 + 8, 8), kPicFore);
  DELBMPBTN();
  // After DELBMPBTN each strip is null, so PINTABTNS shows one message per strip instead of
  // writing a file.
  PINTABTNS();
  EXPECT_EQ(shown, (std::vector<std::string>{"No se pudo crear el bitmap",
                                             "No se pudo crear el bitmap"}));
  std::filesystem::current_path(old);
  std::filesystem::remove_all(folder);
  g_shown = nullptr;
}

}  // namespace
}  // namespace xb::ui
