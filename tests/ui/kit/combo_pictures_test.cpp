// The combo box's picture buffer: slots shared by key, where each picture lies in the buffer, the
// common picture size and item height, how an item is drawn in each state (both looks), and the
// combo messages that Select and Destroy send or free.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/bmp.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "tests/ui/kit/kit_fixture.h"
#include "ui/kit/listbox.h"
#include "ui/look/appearance.h"
#include "ui/window/window.h"

namespace xb::ui {
namespace combo_pictures_test {

using test::Num;
using test::Positional;
using test::Text;

// The key colour: pixels of this colour are left out when a picture is drawn, and white shows in
// their place.
constexpr gui::ColorRef kKey = gui::Rgb(255, 0, 255);
constexpr gui::ColorRef kGreen = gui::Rgb(0, 128, 0);
constexpr gui::ColorRef kBlue = gui::Rgb(0, 0, 200);

// Encodes a w×h BMP with a 2-pixel border of the key colour around ink. For example, Bmp(16, 16,
// kGreen) has green at 2..13 on both axes.
std::string Bmp(int w, int h, gui::ColorRef ink) {
  gui::Bitmap b(w, h, kKey);
  for (int y = 2; y < h - 2; ++y) {
    for (int x = 2; x < w - 2; ++x) b.SetPixel(x, y, ink);
  }
  const auto bytes = gui::EncodeBmp(b);
  return std::string(bytes.begin(), bytes.end());
}

Value Keys(std::vector<std::string> keys) {
  std::vector<Value> v;
  for (auto& k : keys) v.push_back(Value::Text(k));
  return Value::NewArray(std::move(v));
}

// Items and keys are both arrays of text, so Items reuses Keys.
Value Items(std::vector<std::string> items) { return Keys(std::move(items)); }

class ComboPicturesTest : public test::KitDialogTest {
 protected:
  void SetUp() override {
    test::KitDialogTest::SetUp();
    const std::string script =
        "Lupa BITMAP \"lupa.bmp\"\nBMP_STOP BITMAP \"stop.bmp\"\nWIDE BITMAP \"wide.bmp\"\n";
    // The loader returns BMP bytes by file name. Any name other than the first two, here wide.bmp,
    // gets a 40x30 picture.
    auto parsed = gui::ResourceModule::Parse("combo.xrc", script, [](std::string_view name) {
      if (name == "lupa.bmp") return std::optional<std::string>(Bmp(16, 16, kGreen));
      if (name == "stop.bmp") return std::optional<std::string>(Bmp(24, 20, kBlue));
      return std::optional<std::string>(Bmp(40, 30, kBlue));
    });
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    gui::SetExecutableResources(parsed.module);
  }
  void TearDown() override {
    test::KitDialogTest::TearDown();
    // The executable's resources are cleared only after the base teardown has run.
    gui::SetExecutableResources(nullptr);
  }
  // Every combo made here shares var_, whose value 1 chooses the first item.
  std::shared_ptr<TComboBox> Combo(Value items, Value pictures) {
    return Make<TComboBox>(Positional(23, {{1, Num(10)}, {2, Num(10)}, {3, var_.block},
                                           {4, items}, {5, Num(160)}, {6, Num(120)},
                                           {7, Owner()}, {13, test::Bool(true)}, {19, pictures}}));
  }
  test::Variable var_{Num(1)};
};

TEST_F(ComboPicturesTest, PicturesShareSlotsOfTheBuffer) {
  auto combo = Combo(Items({"Buscar", "Otra", "Parar"}), Keys({"Lupa", "Lupa", "BMP_STOP"}));
  // Both "Lupa" keys map to slot 1 and "BMP_STOP" to slot 2. aBmpCbx keeps each key once, in the
  // order of its slot.
  EXPECT_EQ(combo->aBitmaps, (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(combo->aBmpCbx, (std::vector<std::string>{"Lupa", "BMP_STOP"}));
  ASSERT_NE(combo->hCbxBuff, nullptr);
  EXPECT_EQ(combo->hCbxBuff->width(), 6400);
  EXPECT_EQ(combo->hCbxBuff->height(), 25);
  const gui::Bitmap& buffer = *combo->hCbxBuff;
  struct Probe {
    std::string_view name;
    int x, y;
    gui::ColorRef colour;
  };
  // The probes place slot 1 at x = 1 and slot 2 at x = 33, so slots start 32 pixels apart. The
  // green of the 16x16 picture therefore lies at 3..14 in x.
  const Probe probes[] = {
      {"slot 1 starts at x = 1", 1 + 8, 8, kGreen},
      {"the picture's key colour is left out (white)", 1, 0, gui::kWhite},
      {"x = 0 is no slot's", 0, 8, gui::kWhite},
      {"slot 2 at x = 33", 33 + 10, 10, kBlue},
      {"under a picture the buffer stays white", 33 + 10, 22, gui::kWhite},
  };
  // Probe (43, 22) is below the 20-pixel-high picture in slot 2, where the buffer stays white.
  for (const Probe& p : probes) EXPECT_EQ(buffer.Pixel(p.x, p.y), p.colour) << p.name;
  EXPECT_EQ(combo->nBmpWidth, 24);
  EXPECT_EQ(combo->nBmpHeight, 20);
  gui::MeasureItemStruct mis;
  EXPECT_TRUE(combo->FillMeasure(&mis));
  EXPECT_EQ(mis.itemHeight, 20u) << "the items are as high as the tallest picture";

  // A picture larger than a slot stays within its own.
  combo->LoadBmp(Value::Text("WIDE"), 3);
  EXPECT_EQ(buffer.Pixel(65 + 20, 10), kBlue);
  EXPECT_EQ(buffer.Pixel(97, 10), gui::kWhite) << "the next slot is not spoilt";
  // The common width grows to 40 once the wider picture is loaded.
  EXPECT_EQ(combo->nBmpWidth, 40);

  auto plain = Combo(Items({"Uno", "Dos", "Tres"}), Value());
  EXPECT_FALSE(plain->lOwnerDraw);
  EXPECT_EQ(plain->hCbxBuff, nullptr) << "no pictures: no buffer";
  Show();
  // Select needs the window, so Show must come first.
  plain->Select(3);
  EXPECT_EQ(gui::SendMessage(plain->hWnd, gui::CB_GETCURSEL, 0, 0), 2) << "Select 3 sends index 2";
  EXPECT_EQ(plain->nAt, 3);
  // End destroys the control; the buffer and the common width are only found released after Pump
  // has processed the pending messages.
  combo->End();
  driver_.Pump();
  EXPECT_EQ(combo->hCbxBuff, nullptr) << "the buffer goes with the control";
  EXPECT_EQ(combo->nBmpWidth, 0);
}

TEST_F(ComboPicturesTest, DrawItemInEachStateAndBothLooks) {
  auto combo = Combo(Items({"Buscar", "Parar"}), Keys({"Lupa", "BMP_STOP"}));
  const gui::ColorRef hilite = gui::GetSysColor(gui::kColorHighlight);
  struct Case {
    std::string_view name;
    int item;  // 0-based; -1 none
    uint32_t state;
    std::vector<std::pair<gui::Point, gui::ColorRef>> probes;
  };
  const std::vector<Case> cases = {
      {"normal: picture on white, text area white", 0, 0,
       {{{8, 8}, kGreen}, {{0, 0}, gui::kWhite}, {{23, 19}, gui::kWhite}, {{150, 2}, gui::kWhite}}},
      {"selected: highlight from x = 36 only", 0, gui::ODS_SELECTED,
       {{{150, 2}, hilite}, {{35, 2}, gui::kWhite}, {{8, 8}, kGreen}}},
      {"second picture at the common size", 1, 0, {{{10, 10}, kBlue}, {{21, 17}, kBlue}, {{22, 18}, gui::kWhite}}},
  };
  // Every case runs once with LCLASSIC true and once with it false, and the probes must match in
  // both looks.
  for (const bool classic : {true, false}) {
    LCLASSIC(Value::Logical(classic));
    for (const Case& c : cases) {
      auto surface = gui::CreateBitmap(200, 20);
      surface->Fill(gui::Rgb(1, 2, 3));
      gui::Dc dc = gui::Dc::CreateCompatible();
      dc.SelectObject(surface);
      gui::DrawItemStruct dis;
      dis.CtlType = gui::ODT_COMBOBOX;
      // For the no-item case, -1 is cast to an unsigned item id.
      dis.itemID = static_cast<uint32_t>(c.item);
      dis.itemAction = gui::ODA_DRAWENTIRE;
      dis.itemState = c.state;
      // hDC carries the address of the test's Dc rather than a system handle.
      dis.hDC = reinterpret_cast<uintptr_t>(&dc);
      dis.right = 200;
      dis.bottom = 20;
      EXPECT_TRUE(combo->DrawItem(dis));
      for (const auto& [at, colour] : c.probes) {
        EXPECT_EQ(surface->Pixel(at.x, at.y), colour)
            << c.name << (classic ? " classic" : " flat") << " at " << at.x << "," << at.y;
      }
    }
  }
  // LCLASSIC is reset to an empty value so that the later drawing does not keep the last look set
  // in the loop.
  LCLASSIC(Value());
  // No item: only a focus rectangle, nothing filled.
  auto surface = gui::CreateBitmap(200, 20);
  surface->Fill(gui::Rgb(1, 2, 3));
  gui::Dc dc = gui::Dc::CreateCompatible();
  dc.SelectObject(surface);
  gui::DrawItemStruct none;
  none.itemID = static_cast<uint32_t>(-1);
  none.itemAction = gui::ODA_DRAWENTIRE;
  none.hDC = reinterpret_cast<uintptr_t>(&dc);
  none.right = 200;
  none.bottom = 20;
  EXPECT_TRUE(combo->DrawItem(none));
  // Both probes use the same fill colour, which shows that the middle was left untouched and only
  // the edge was drawn.
  EXPECT_EQ(surface->Pixel(100, 10), gui::Rgb(1, 2, 3));
  EXPECT_NE(surface->Pixel(0, 0), gui::Rgb(1, 2, 3)) << "the focus rectangle";
  Show();
  EXPECT_EQ(driver_.SavePng(dialog_->hWnd, ::testing::TempDir() + "/kit_combo_pictures.png"), "");
}

// The user drops the list of a picture combo with the mouse: each item shows its picture and
// text on whatever owns the combo (a control made by New has the id 0, as a menu does).
TEST_F(ComboPicturesTest, TheDroppedListShowsThePicturesOnADialogAndOnAWindow) {
  const gui::ColorRef hilite = gui::GetSysColor(gui::kColorHighlight);
  for (const bool on_window : {false, true}) {
    SCOPED_TRACE(on_window ? "on a window" : "on a dialog");
    std::shared_ptr<TWindow> window;
    Value owner = Owner();
    if (on_window) {
      // The window case makes a TWindow and shows it; the dialog case shows the fixture's dialog
      // instead.
      window = TWindow::New(20, 20, 300, 400, "Ventana", 0, true);
      ASSERT_NE(window, nullptr);
      gui::ShowWindow(window->hWnd, gui::SW_SHOW);
      owner = Value::FromObject(window);
    } else {
      Show();
    }
    auto combo = Make<TComboBox>(Positional(
        23, {{1, Num(10)}, {2, Num(10)}, {3, var_.block}, {4, Items({"Buscar", "Parar"})},
             {5, Num(160)}, {6, Num(120)}, {7, owner}, {13, test::Bool(true)},
             {19, Keys({"Lupa", "BMP_STOP"})}}));
    ASSERT_NE(combo->hWnd, 0u);
    EXPECT_EQ(combo->nId, 0);
    driver_.Click(combo->hWnd);
    gui::ComboBoxInfo info;
    ASSERT_TRUE(gui::GetComboBoxInfo(combo->hWnd, &info));
    // One mouse click on the combo must drop its list.
    ASSERT_TRUE(info.dropped) << "the click drops the list";
    const gui::Hwnd list = info.hwndList;
    struct Probe {
      std::string_view name;
      int x, y;
      gui::ColorRef colour;
    };
    // Rows of 20 pixels (the tallest picture); item 1 is the chosen one.
    const Probe probes[] = {
        {"item 1's picture", 8, 8, kGreen},
        {"white round a small picture", 20, 8, gui::kWhite},
        {"item 1 chosen: highlighted from x = 36", 150, 3, hilite},
        {"item 2's picture", 10, 20 + 10, kBlue},
        {"item 2's text area", 150, 20 + 3, gui::kWhite},
    };
    for (const Probe& p : probes) EXPECT_EQ(driver_.Pixel(list, p.x, p.y), p.colour) << p.name;
    EXPECT_EQ(driver_.SavePng(list, ::testing::TempDir() + "/kit_combo_dropped" +
                                        (on_window ? "_window" : "_dialog") + ".png"),
              "");
    driver_.PressKey(gui::VK_ESCAPE);
    // Escape closes the list before the next pass, and a window made for this pass is destroyed so
    // it does not remain for the next.
    if (window != nullptr) gui::DestroyWindow(window->hWnd);
  }
}

// LoadBmp by name, as a stored expression calls it: the slot is recorded only for an item the
// combo has, whatever number it is given.
TEST_F(ComboPicturesTest, LoadBmpByNameRecordsTheSlotOnlyForAnItemTheComboHas) {
  struct Case {
    std::string_view name;
    double item;
    std::vector<int> slots;  // aBitmaps afterwards
  };
  // Values of 2e9 and 1e15 check that an item number too big for an int does not turn into a valid
  // item. 0 and -7 check numbers below the first item.
  const Case cases[] = {
      {"the last item", 3, {1, 1, 2}},
      {"one past the last", 4, {1, 1, 1}},
      {"two thousand million", 2e9, {1, 1, 1}},
      {"beyond an int", 1e15, {1, 1, 1}},
      {"none", 0, {1, 1, 1}},
      {"below one", -7, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    // A new combo for each case starts with every item on slot 1, "Lupa".
    auto combo = Combo(Items({"Uno", "Dos", "Tres"}), Keys({"Lupa", "Lupa", "Lupa"}));
    std::vector<Value> args = {Text("BMP_STOP"), Num(c.item)};
    const Value slot = combo->Send("LoadBmp", Args(std::span<Value>(args)));
    // BMP_STOP is a new key, so it takes slot 2 even when the item number is rejected.
    EXPECT_EQ(slot.AsNumber(0), 2) << c.name << ": the picture takes its slot all the same";
    EXPECT_EQ(combo->aBitmaps, c.slots) << c.name;
  }
}

}  // namespace combo_pictures_test
}  // namespace xb::ui
