// Buttons, check boxes, radio menus, list boxes and combo boxes on a dialog, driven by mouse and
// keyboard: what their variables receive and which blocks run.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/bmp.h"
#include "platform/gui/controls.h"
#include "platform/gui/message.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/ops.h"
#include "tests/ui/kit/kit_fixture.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/listbox.h"

namespace xb::ui {
namespace {

using test::Bool;
using test::Counter;
using test::Num;
using test::Positional;
using test::Text;
using test::Variable;

// Builds an array value of text items in the order given, which the list and combo tests use as
// their item lists.
Value Items(std::initializer_list<const char*> items) {
  std::vector<Value> v;
  for (const char* s : items) v.push_back(Value::Text(s));
  return Value::NewArray(std::move(v));
}

class ButtonListTest : public test::KitDialogTest {};

// The action block receives exactly one argument, the button object that was clicked.
TEST_F(ButtonListTest, ButtonClickRunsItsActionWithTheButton) {
  Counter action;
  auto button = Make<TButton>(Positional(17, {{1, Num(10)}, {2, Num(10)}, {3, Text("&Aceptar")},
                                               {4, Owner()}, {5, action.block}, {11, Bool(true)}}));
  Show();
  // This click also leaves the button focused, which is why the Space press below reaches it.
  driver_.Click(button->hWnd);
  EXPECT_EQ(action.count(), 1);
  ASSERT_EQ(action.last_args->size(), 1u);
  EXPECT_EQ((*action.last_args)[0].object().get(), button.get());
  // Space on the focused button clicks it too; its letter from elsewhere as well.
  driver_.PressKey(gui::VK_SPACE);
  EXPECT_EQ(action.count(), 2);
}

TEST_F(ButtonListTest, CheckBoxTogglesItsLogicalVariable) {
  Variable flag{Bool(false)};
  Counter change;
  // The change block receives the new logical value as its first argument, so it reads true after
  // the first click.
  auto box = Make<TCheckBox>(Positional(18, {{1, Num(10)}, {2, Num(10)}, {3, Text("&Activo")},
                                              {4, flag.block}, {5, Owner()}, {9, change.block},
                                              {15, Bool(true)}}));
  Show();
  EXPECT_FALSE(driver_.IsChecked(box->hWnd));
  driver_.Click(box->hWnd);
  EXPECT_TRUE(flag->logical());
  EXPECT_TRUE(driver_.IsChecked(box->hWnd));
  EXPECT_TRUE((*change.last_args)[0].logical());
  // A second click toggles the box back, so the variable returns to false and the change block has
  // run twice.
  driver_.Click(box->hWnd);
  EXPECT_FALSE(flag->logical());
  EXPECT_EQ(change.count(), 2);
  // A variable changed elsewhere shows on Refresh.
  *flag.cell = Bool(true);
  // Refresh reads the variable's cell again; without it the box would keep showing the old state.
  box->Refresh();
  EXPECT_TRUE(driver_.IsChecked(box->hWnd));
}

TEST_F(ButtonListTest, RadioMenuKeepsOneOptionOnItsVariable) {
  Variable option{Num(1)};
  Counter change;
  // The radio menu is built in two steps: the object is made with make_shared, then New receives
  // the argument list.
  auto menu = std::make_shared<TRadMenu>();
  std::vector<Value> args = Positional(18, {{1, Num(10)}, {2, Num(10)}, {3, Items({"&Nombre", "&Clave", "C.&Postal"})},
                                            {4, option.block}, {5, Owner()}, {7, change.block},
                                            {13, Num(90)}, {14, Num(20)}, {18, Bool(true)}});
  menu->New(Args(std::span<Value>(args)));
  Show();
  ASSERT_EQ(menu->aItems.size(), 3u);
  // Option 1 checks the first item, so options count from 1 while aItems counts from 0.
  EXPECT_TRUE(menu->aItems[0]->IsChecked());
  // Clicking aItems[1] stores 2 in the variable and unchecks the item that was checked before.
  driver_.Click(menu->aItems[1]->hWnd);
  EXPECT_EQ(option->num(), 2);
  EXPECT_FALSE(menu->aItems[0]->IsChecked());
  EXPECT_TRUE(menu->aItems[1]->IsChecked());
  EXPECT_EQ(change.count(), 1);
  // The arrows move within the group and choose as they go.
  driver_.PressKey(gui::VK_DOWN);
  EXPECT_EQ(option->num(), 3);
  EXPECT_TRUE(menu->aItems[2]->IsChecked());
  const int changes = change.count();
  // Item 3 is already chosen, so this click must leave the change count where it was.
  driver_.Click(menu->aItems[2]->hWnd);
  EXPECT_EQ(change.count(), changes) << "choosing the option already chosen changes nothing";
  // SetOption takes a 1-based option and moves the check to the first item.
  menu->SetOption(1);
  EXPECT_TRUE(menu->aItems[0]->IsChecked());
  EXPECT_FALSE(menu->aItems[2]->IsChecked());
  EXPECT_EQ(driver_.SavePng(dialog_->hWnd, testing::TempDir() + "/kit_radio.png"), "");
}

TEST_F(ButtonListTest, ListBoxSelectionReachesTheVariable) {
  struct Case {
    std::string_view name;
    Value initial;
    Value after_second_item;
  };
  const Case cases[] = {
      {"a text variable holds the item", Text("uno"), Text("dos")},
      {"a number holds its place", Num(1), Num(2)},
  };
  // Each case gets a fresh dialog because the loop calls SetUp and TearDown itself. The fixture
  // still runs its own SetUp before the test and its own TearDown after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Variable var{c.initial};
    Counter change;
    auto list = Make<TListBox>(Positional(22, {{1, Num(10)}, {2, Num(10)}, {3, var.block},
                                                {4, Items({"uno", "dos", "tres"})}, {5, Num(120)},
                                                {6, Num(80)}, {7, change.block}, {8, Owner()},
                                                {12, Bool(true)}}));
    Show();
    // Both initial values, "uno" and 1, select the first row.
    EXPECT_EQ(list->nAt, 1);
    // The row height comes from the control itself, so the click point does not depend on the
    // font.
    const int row = static_cast<int>(gui::SendMessage(list->hWnd, gui::LB_GETITEMHEIGHT));
    // A y of row + row/2 lands in the middle of the second row. For example, with 16-pixel rows y
    // is 24, which lies inside rows 16 to 31.
    driver_.ClickAt(list->hWnd, {20, row + row / 2});
    EXPECT_EQ(list->nAt, 2);
    // A text variable receives the item's text and a numeric variable receives its 1-based
    // position.
    EXPECT_EQ(Compare(*var, c.after_second_item), 0);
    EXPECT_EQ(change.count(), 1);
    TearDown();
  }
}

TEST_F(ButtonListTest, ComboBoxSetAndSelect) {
  Variable var{Text("")};
  auto combo = Make<TComboBox>(Positional(23, {{1, Num(10)}, {2, Num(10)}, {3, var.block},
                                                {4, Items({"Alfa", "Beta", "Gamma"})}, {5, Num(150)},
                                                {6, Num(120)}, {7, Owner()}, {13, Bool(true)}}));
  Show();
  // An empty variable takes the first item.
  EXPECT_EQ(var->text(), "Alfa");
  EXPECT_EQ(combo->nAt, 1);
  struct Case {
    std::string_view name;
    Value set;
    int at;
    std::string shown;
    std::string stored;
  };
  const Case cases[] = {
      {"by number", Num(3), 3, "Gamma", "Gamma"},
      {"by text, case and blanks aside", Text("  bETA "), 2, "Beta", "Beta"},
      {"unmatched text kept as typed", Text("Delta"), 0, "Delta", "Delta"},
      {"number 0 means the first", Num(0), 1, "Alfa", "Alfa"},
  };
  // The cases run one after another on the same combo. Each Set starts from the state the previous
  // case left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    combo->Set(c.set);
    EXPECT_EQ(combo->nAt, c.at);
    EXPECT_EQ(driver_.Text(combo->hWnd), c.shown);
    EXPECT_EQ(var->text(), c.stored);
  }
  // Select takes a 1-based position, while CB_GETCURSEL reports a 0-based one, so 3 reads back as
  // 2.
  combo->Select(3);
  EXPECT_EQ(gui::SendMessage(combo->hWnd, gui::CB_GETCURSEL), 2);
}

TEST_F(ButtonListTest, ComboBoxListEditsAndUserChoice) {
  Variable var{Text("Beta")};
  Counter change;
  auto combo = Make<TComboBox>(Positional(23, {{1, Num(10)}, {2, Num(10)}, {3, var.block},
                                                {4, Items({"Alfa", "Beta", "Gamma"})}, {5, Num(150)},
                                                {6, Num(120)}, {7, Owner()}, {9, change.block},
                                                {13, Bool(true)}}));
  Show();
  // The variable holds "Beta", which is item 2 of the list.
  EXPECT_EQ(combo->nAt, 2);
  // Inserting "Cero" at position 1 gives Cero, Alfa, Beta, Gamma, so the chosen Beta moves from 2
  // to 3.
  combo->Insert("Cero", 1);
  EXPECT_EQ(combo->nAt, 3) << "the chosen item moves down with the insert";
  // Position 3 is still the original "Beta", and Modify replaces its text.
  combo->Modify("BETA", 3);
  // Deleting "Cero" shifts the rest up by one, which leaves Alfa, BETA, Gamma.
  combo->Del(1);
  combo->Add("Delta");
  EXPECT_EQ(combo->aItems, (std::vector<std::string>{"Alfa", "BETA", "Gamma", "Delta"}));
  EXPECT_EQ(gui::SendMessage(combo->hWnd, gui::CB_GETCOUNT), 4);
  // "ga" matches "Gamma" by prefix, regardless of case, and the result is its 1-based position.
  EXPECT_EQ(combo->FindString("ga"), 3);
  // The user opens the list (F4), goes down one and takes it (Enter).
  gui::SetFocus(combo->hWnd);
  driver_.PressKey(gui::VK_F4);
  // The current item is BETA at position 2, so Down moves to Gamma at position 3. Enter then
  // stores Gamma and runs the change block once.
  driver_.PressKey(gui::VK_DOWN);
  driver_.PressKey(gui::VK_RETURN);
  EXPECT_EQ(var->text(), "Gamma");
  EXPECT_EQ(combo->nAt, 3);
  EXPECT_EQ(change.count(), 1);
}

TEST_F(ButtonListTest, ComboBoxPicturesShareSlotsAndSetTheItemHeight) {
  const std::string dir = testing::TempDir();
  // The small picture is magenta with a green 8x8 square at 4..11. Magenta is the colour left out
  // when the picture is drawn.
  gui::Bitmap small(16, 16, gui::Rgb(255, 0, 255));
  for (int y = 4; y < 12; ++y) {
    for (int x = 4; x < 12; ++x) small.SetPixel(x, y, gui::Rgb(0, 128, 0));
  }
  gui::Bitmap large(24, 20, gui::Rgb(0, 0, 200));
  ASSERT_EQ(gui::WriteBmpFile(dir + "/lupa.bmp", small), "");
  ASSERT_EQ(gui::WriteBmpFile(dir + "/stop.bmp", large), "");
  Variable var{Num(1)};
  // The first two entries name the same file, so they share slot 1 and the stop picture gets slot
  // 2.
  const Value pictures = Value::NewArray({Text(dir + "/lupa.bmp"), Text(dir + "/lupa.bmp"),
                                          Text(dir + "/stop.bmp")});
  auto combo = Make<TComboBox>(Positional(23, {{1, Num(10)}, {2, Num(10)}, {3, var.block},
                                                {4, Items({"Buscar", "Otra", "Parar"})}, {5, Num(160)},
                                                {6, Num(120)}, {7, Owner()}, {13, Bool(true)},
                                                {19, pictures}}));
  EXPECT_TRUE(combo->lOwnerDraw);
  EXPECT_EQ(combo->aBitmaps, (std::vector<int>{1, 1, 2}));
  // The common picture size is the largest of the pictures, here the 24x20 one. It also sets the
  // item height that FillMeasure reports.
  EXPECT_EQ(combo->nBmpWidth, 24);
  EXPECT_EQ(combo->nBmpHeight, 20);
  Show();
  gui::MeasureItemStruct mis;
  EXPECT_TRUE(combo->FillMeasure(&mis));
  EXPECT_EQ(mis.itemHeight, 20u);
  // The field shows item 1's picture: green in the middle, its magenta corner left out (white).
  gui::ComboBoxInfo info;
  // rcItem is the rectangle of the combo's field, so the probes are measured from its corner.
  ASSERT_TRUE(gui::GetComboBoxInfo(combo->hWnd, &info));
  const int x = info.rcItem.left, y = info.rcItem.top;
  // The offset (8, 8) lies inside the green square at 4..11.
  EXPECT_EQ(driver_.Pixel(combo->hWnd, x + 8, y + 8), gui::Rgb(0, 128, 0));
  // The offset (1, 1) lies in the magenta border, so the colour drawn there must not be magenta.
  EXPECT_NE(driver_.Pixel(combo->hWnd, x + 1, y + 1), gui::Rgb(255, 0, 255));
  EXPECT_EQ(driver_.SavePng(dialog_->hWnd, testing::TempDir() + "/kit_combo.png"), "");
}

TEST_F(ButtonListTest, DropDownEditComboTypedTextChoosesTheMatchingItem) {
  // The variable is padded with blanks, and the typed text is compared only on its first three
  // characters.
  Variable var{Text("          ")};
  auto combo = Make<TComboBox>(Positional(23, {{1, Num(10)}, {2, Num(10)}, {3, var.block},
                                                {4, Items({"Alfa", "Beta", "Gamma"})}, {5, Num(150)},
                                                {6, Num(120)}, {7, Owner()}, {13, Bool(true)},
                                                {21, Num(2)}}));
  Variable other{Text("  ")};
  // This second get exists only to take the focus away from the combo's edit part.
  auto next = Make<TGet>(Positional(29, {{1, Num(200)}, {2, Num(10)}, {3, other.block},
                                         {4, Owner()}, {14, Bool(true)}}));
  Show();
  ASSERT_NE(combo->oGet, nullptr);
  ASSERT_NE(combo->oGet->hWnd, 0u);
  gui::SetFocus(combo->oGet->hWnd);
  driver_.Pump();
  // SelectAll makes the typing replace the blanks instead of adding to them.
  combo->oGet->SelectAll();
  driver_.Type(combo->oGet->hWnd, "gam");
  // The focus leaves the edit part here; only after this does nAt point at Gamma.
  gui::SetFocus(next->hWnd);
  driver_.Pump();
  EXPECT_EQ(combo->nAt, 3);
  EXPECT_EQ(var->text().substr(0, 3), "gam") << "the typed text is the value";
}

TEST_F(ButtonListTest, DropDownEditComboKeepsItsEditPartAndValidatesWithIt) {
  Variable var{Text("Beta      ")};
  Value validated_with;
  // The valid block records what it was called with and returns false, so lValid must report
  // false.
  Value valid = Value::FromBlock(MakeNativeBlock([&validated_with](Args args) {
    validated_with = args[0];
    return Value::Logical(false);
  }));
  auto combo = Make<TComboBox>(Positional(23, {{1, Num(10)}, {2, Num(10)}, {3, var.block},
                                                {4, Items({"Alfa", "Beta"})}, {5, Num(150)},
                                                {6, Num(120)}, {7, Owner()}, {10, valid},
                                                {13, Bool(true)}, {21, Num(2)}}));
  Show();
  ASSERT_NE(combo->oGet, nullptr);
  const auto& controls = combo->aControls.array()->items;
  ASSERT_EQ(controls.size(), 1u) << "the edit part is among the combo's controls";
  EXPECT_EQ(controls[0].object().get(), combo->oGet.get());
  EXPECT_FALSE(combo->lValid());
  ASSERT_TRUE(validated_with.IsObject());
  EXPECT_EQ(validated_with.object().get(), combo->oGet.get()) << "the block gets the edit part";

  // This second combo has no edit part. Its valid block receives the combo itself, which the check
  // on list.get() below confirms.
  auto list = Make<TComboBox>(Positional(23, {{1, Num(40)}, {2, Num(10)}, {3, var.block},
                                               {4, Items({"Alfa", "Beta"})}, {7, Owner()},
                                               {10, valid}, {13, Bool(true)}}));
  // validated_with is emptied so that the next check can only pass if this combo runs the block.
  validated_with = {};
  EXPECT_FALSE(list->lValid()) << "a drop-down list still runs its valid block";
  EXPECT_EQ(validated_with.object().get(), list.get());
  EXPECT_EQ(list->cToChar("", gui::Size{8, 16}).class_name, "COMBOBOX");
}

TEST_F(ButtonListTest, ComboBoxWithoutPicturesIsNotOwnerDrawn) {
  Variable var{Num(1)};
  auto combo = Make<TComboBox>(Positional(23, {{1, Num(10)}, {2, Num(10)}, {3, var.block},
                                                {4, Items({"a", "b"})}, {7, Owner()}, {13, Bool(true)}}));
  EXPECT_FALSE(combo->lOwnerDraw);
  EXPECT_TRUE(combo->aBmpCbx.empty());
  // Without pictures the combo's style must not carry the owner-draw bit.
  EXPECT_EQ(combo->nStyle & gui::CBS_OWNERDRAWFIXED, 0u);
}

}  // namespace
}  // namespace xb::ui

namespace xb::ui {
namespace {

// Every kind of control on one dialog, looked at as a picture (kit_gallery.png) and probed where
// each must have drawn something of its own.
TEST_F(ButtonListTest, EveryControlDrawsOnOneDialog) {
  // The spin get's variable is built with Value::Num(1234.5, 7, 2), and the check below expects
  // the padded text "   1234.50".
  Variable text{Text("Quorvia")}, secret{Text("clave")}, amount{Value::Num(1234.5, 7, 2)};
  Variable flag{Bool(true)}, option{Num(2)}, item{Text("dos")}, choice{Text("Beta")};
  Make<TGet>(Positional(29, {{1, Num(10)}, {2, Num(10)}, {3, text.block}, {4, Owner()},
                             {5, Num(150)}, {6, Num(22)}, {14, Bool(true)}}));
  Make<TGet>(Positional(29, {{1, Num(40)}, {2, Num(10)}, {3, secret.block}, {4, Owner()},
                             {5, Num(150)}, {6, Num(22)}, {14, Bool(true)}, {22, Bool(true)}}));
  auto spin = Make<TGet>(Positional(29, {{1, Num(70)}, {2, Num(10)}, {3, amount.block}, {4, Owner()},
                                         {5, Num(150)}, {6, Num(22)}, {14, Bool(true)}, {19, Bool(true)},
                                         {25, Bool(true)}}));
  Make<TCheckBox>(Positional(18, {{1, Num(100)}, {2, Num(10)}, {3, Text("&Activo")}, {4, flag.block},
                                  {5, Owner()}, {15, Bool(true)}}));
  // The radio menu is built with the same two-step construction as in the radio test.
  auto menu = std::make_shared<TRadMenu>();
  std::vector<Value> radio_args = Positional(18, {{1, Num(130)}, {2, Num(10)}, {3, Items({"&Uno", "&Dos"})},
                                                  {4, option.block}, {5, Owner()}, {13, Num(80)},
                                                  {14, Num(20)}, {18, Bool(true)}});
  menu->New(Args(std::span<Value>(radio_args)));
  Make<TListBox>(Positional(22, {{1, Num(10)}, {2, Num(200)}, {3, item.block},
                                 {4, Items({"uno", "dos", "tres"})}, {5, Num(120)}, {6, Num(70)},
                                 {8, Owner()}, {12, Bool(true)}}));
  Make<TComboBox>(Positional(23, {{1, Num(100)}, {2, Num(200)}, {3, choice.block},
                                  {4, Items({"Alfa", "Beta"})}, {5, Num(120)}, {6, Num(90)},
                                  {7, Owner()}, {13, Bool(true)}}));
  auto bar = Make<TScrollBar>(Positional(22, {{1, Num(140)}, {2, Num(340)}, {3, Num(0)}, {4, Num(10)},
                                              {6, Bool(true)}, {7, Owner()}, {15, Bool(true)}}));
  auto ok = Make<TButton>(Positional(17, {{1, Num(245)}, {2, Num(240)}, {3, Text("&Aceptar")},
                                          {4, Owner()}, {6, Num(80)}, {7, Num(26)}, {11, Bool(true)}}));
  Show();
  EXPECT_EQ(driver_.SavePng(dialog_->hWnd, testing::TempDir() + "/kit_gallery.png"), "");
  EXPECT_EQ(driver_.Text(spin->hWnd), "   1234.50");
  EXPECT_NE(spin->hSpinner, 0u);
  EXPECT_EQ(gui::SendMessage(bar->hWnd, gui::SBM_GETPOS), 0);
  // Option 2 checks the second item, aItems[1].
  EXPECT_TRUE(menu->aItems[1]->IsChecked());
  // The button's face is the button colour, not the dialog's flat one.
  EXPECT_EQ(driver_.Pixel(ok->hWnd, 4, 4), gui::GetSysColor(gui::kColorBtnFace));
}

}  // namespace
}  // namespace xb::ui

namespace xb::ui {
namespace {

// Show runs before the button is made, so the button is created on a dialog that is already
// visible.
TEST_F(ButtonListTest, AWindowOutlivingItsObjectStillWorks) {
  Show();
  Counter action;
  auto button = Make<TButton>(Positional(17, {{1, Num(10)}, {2, Num(10)}, {3, Text("&Uno")},
                                               {4, Owner()}, {5, action.block}, {11, Bool(true)}}));
  const gui::Hwnd hwnd = button->hWnd;
  ASSERT_NE(hwnd, 0u);
  // Clearing the dialog's controls and resetting the last shared pointer drops the button object
  // but leaves its window in place.
  dialog_->aControls.clear();
  button.reset();
  // With the object gone, the click reaches a window with no object behind it, and no action may
  // run.
  driver_.Click(hwnd);
  EXPECT_EQ(action.count(), 0);
  EXPECT_TRUE(gui::IsWindow(hwnd));
  // The orphaned window still paints its button face.
  EXPECT_EQ(driver_.Pixel(hwnd, 3, 3), gui::GetSysColor(gui::kColorBtnFace));
}

}  // namespace
}  // namespace xb::ui
