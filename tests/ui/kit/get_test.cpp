// TGet and TMultiGet on a dialog, driven by keyboard and mouse: what reaches the variable, the
// valid block holding the focus, the when block passing it on, password, spinner, clipboard keys
// and colours by pixel.
#include "ui/kit/get.h"

#include <gtest/gtest.h>

#include "platform/gui/controls.h"
#include "platform/gui/message.h"
#include "platform/xbase/sets.h"
#include "tests/ui/kit/kit_fixture.h"
#include "ui/kit/button.h"
#include "ui/kit/clipboard.h"

namespace xb::ui {
namespace {

using test::Bool;
using test::Counter;
using test::Num;
using test::Positional;
using test::Text;
using test::Variable;

class GetTest : public test::KitDialogTest {
 protected:
  // A field at pixel row `row` (column 10, 120 x 22) with extra arguments by position.
  std::shared_ptr<TGet> Field(int row, const Variable& var,
                              const std::vector<std::pair<int, Value>>& extra = {}) {
    // TGet's New takes 29 arguments by position; this test uses 1 and 2 for row and column, 3 the
    // variable's block, 4 the owner, 5 and 6 the size, 7 picture, 8 valid block, 9 and 10 colours,
    // 17 when block, 20 key block, 22 password, 25 spinner, 28 and 29 limits.
    std::vector<Value> args = Positional(29, {{1, Num(row)}, {2, Num(10)}, {3, var.block},
                                              {4, Owner()}, {5, Num(120)}, {6, Num(22)},
                                              {14, Bool(true)}});
    // extra is 1-based like Positional and may replace any default.
    for (const auto& [index, value] : extra) args[index - 1] = value;
    return Make<TGet>(args);
  }
  void Focus(const std::shared_ptr<TControl>& c) {
    gui::SetFocus(c->hWnd);
    // Pump lets the focus messages, and the valid and when blocks they trigger, run before the
    // test checks.
    driver_.Pump();
  }
};

TEST_F(GetTest, TypedTextReachesTheVariableWhenTheFocusMovesOn) {
  Variable name{Text("     ")};
  Variable amount{Value::Num(0, 6, 2)};
  auto first = Field(10, name, {{7, Text("@!")}});
  auto second = Field(40, amount);
  Show();
  Focus(first);
  driver_.Type(first->hWnd, "abc");
  EXPECT_EQ(driver_.Text(first->hWnd), "ABC  ");
  // Typing edits only the field's buffer; the variable is written when the focus leaves, here by
  // Tab.
  EXPECT_EQ(name->text(), "     ") << "the variable waits for the focus to leave";
  driver_.PressKey(gui::VK_TAB);
  EXPECT_EQ(name->text(), "ABC  ");
  ASSERT_TRUE(driver_.HasFocus(second->hWnd));
  driver_.Type(second->hWnd, "12.5");
  EXPECT_EQ(driver_.Text(second->hWnd), "    12.50");
  // Shift+Tab leaves the second field backwards and still assigns 12.5, marking it changed.
  driver_.PressKey(gui::VK_TAB, /*shift=*/true);
  EXPECT_DOUBLE_EQ(amount->num(), 12.5);
  EXPECT_TRUE(second->lChanged());
}

TEST_F(GetTest, ValidBlockAndImpossibleDatesHoldTheFocus) {
  ScopedSets sets;
  Sets().date_format = "dd/mm/yyyy";
  struct Case {
    std::string_view name;
    Value initial;
    std::string typed;
    bool valid_answer;
    bool to_cancel_button;
    bool focus_stays;
  };
  // Columns: valid's answer, whether the user clicks the button instead of Tab, and whether the
  // field keeps the focus. 31/02/2011 holds the focus even with valid answering yes; 28/02/2011
  // lets it go.
  const Case cases[] = {
      {"valid says yes", Text("    "), "abcd", true, false, false},
      {"valid says no", Text("    "), "abcd", false, false, true},
      {"a cancel button may take it", Text("    "), "abcd", false, true, false},
      {"31 February is no date", Value::FromDate(Date()), "31022011", true, false, true},
      {"a real date", Value::FromDate(Date()), "28022011", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds and destroys its own dialog, since the framework runs SetUp and TearDown
    // only around the whole loop.
    SetUp();
    Variable var{c.initial};
    Counter valid;
    *valid.answer = Bool(c.valid_answer);
    auto field = Field(10, var, {{8, valid.block}});
    Variable other{Text("  ")};
    auto next = Field(40, other);
    // Built with argument 17 true, this button is the one whose click takes the focus from a
    // refused field, as the third case shows.
    auto cancel = Make<TButton>(Positional(17, {{1, Num(80)}, {2, Num(10)}, {3, Text("&Cancelar")},
                                               {4, Owner()}, {11, Bool(true)}, {17, Bool(true)}}));
    Show();
    Focus(field);
    driver_.Type(field->hWnd, c.typed);
    if (c.to_cancel_button) {
      driver_.Click(cancel->hWnd);
    } else {
      driver_.PressKey(gui::VK_TAB);
    }
    EXPECT_EQ(driver_.HasFocus(field->hWnd), c.focus_stays);
    TearDown();
  }
}

TEST_F(GetTest, WhenBlockPassesTheFocusOnInTheUsersDirection) {
  Variable a{Text("  ")}, b{Text("  ")}, c{Text("  ")};
  // when answers false, so the middle field is skipped both ways: Tab from first lands on third,
  // Shift+Tab from third on first, asking the block at least once per crossing.
  Counter when;
  *when.answer = Bool(false);
  auto first = Field(10, a);
  auto skipped = Field(40, b, {{17, when.block}});
  auto third = Field(70, c);
  Show();
  Focus(first);
  driver_.PressKey(gui::VK_TAB);
  EXPECT_TRUE(driver_.HasFocus(third->hWnd));
  driver_.PressKey(gui::VK_TAB, /*shift=*/true);
  EXPECT_TRUE(driver_.HasFocus(first->hWnd));
  EXPECT_GE(when.count(), 2);
}

TEST_F(GetTest, ReadVarAnswersTheFocusedField) {
  Variable a{Text("  ")};
  auto field = Field(10, a);
  Show();
  // With no window focused READVAR is nil; with the field focused it is that very TGet object.
  gui::SetFocus(0);
  EXPECT_TRUE(READVAR().IsNil());
  Focus(field);
  const Value found = READVAR();
  ASSERT_TRUE(found.IsObject());
  EXPECT_EQ(found.object().get(), field.get());
}

TEST_F(GetTest, ChangeBlockMayRefuseAKey) {
  Variable var{Text("    ")};
  // Argument 20 receives each key as a number; answering false for 'x' drops it, leaving "ab" and
  // two blanks.
  auto refuse_x = Value::FromBlock(MakeNativeBlock([](Args args) {
    return Value::Logical(args[0].AsNumber(0) != 'x');
  }));
  auto field = Field(10, var, {{20, refuse_x}});
  Show();
  Focus(field);
  driver_.Type(field->hWnd, "axb");
  EXPECT_EQ(driver_.Text(field->hWnd), "ab  ");
}

TEST_F(GetTest, PasswordShowsStarsAndNeverReachesTheClipboard) {
  Variable var{Text("clave")};
  // One star per character shows; neither Ctrl+C nor Copy() replaces the clipboard's "before".
  auto field = Field(10, var, {{22, Bool(true)}});
  Show();
  EXPECT_EQ(gui::GetEditDisplayText(field->hWnd), "*****");
  TClipboard::SetText("before");
  Focus(field);
  driver_.PressKey('C', false, /*ctrl=*/true);
  field->Copy();
  EXPECT_EQ(TClipboard::GetText(), "before");
}

TEST_F(GetTest, SpinnerCountsWithinItsLimits) {
  Variable var{Value::Num(1, 3, 0)};
  auto low = Value::FromBlock(MakeNativeBlock([](Args) { return Value::Num(0); }));
  auto high = Value::FromBlock(MakeNativeBlock([](Args) { return Value::Num(3); }));
  // Blocks 28 and 29 give limits 0 and 3: four Ups from 1 stop at 3, and Down writes 2 at once
  // without leaving the field.
  auto field = Field(10, var, {{25, Bool(true)}, {28, low}, {29, high}});
  Show();
  ASSERT_NE(field->hSpinner, 0u);
  Focus(field);
  for (int i = 0; i < 4; ++i) driver_.PressKey(gui::VK_UP);
  EXPECT_EQ(driver_.Text(field->hWnd), "  3");
  driver_.PressKey(gui::VK_DOWN);
  EXPECT_DOUBLE_EQ(var->num(), 2);
  // The spinner's lower arrow, right of the text at the bottom.
  const gui::Rect text = gui::GetClientRect(field->hWnd);
  driver_.ClickAt(field->hWnd, {text.right + 6, text.bottom - 3});
  EXPECT_DOUBLE_EQ(var->num(), 1);
}

TEST_F(GetTest, ClipboardKeysPasteAndCut) {
  Variable var{Text("      ")};
  auto field = Field(10, var);
  Show();
  Focus(field);
  TClipboard::SetText("XYZ");
  // Ctrl+V types "XYZ" from the start, keeping width 6; Ctrl+X on the whole selection copies all
  // six characters and blanks the field; Shift+Insert pastes again.
  driver_.PressKey('V', false, /*ctrl=*/true);
  EXPECT_EQ(driver_.Text(field->hWnd), "XYZ   ");
  field->SelectAll();
  driver_.PressKey('X', false, /*ctrl=*/true);
  EXPECT_EQ(TClipboard::GetText(), "XYZ   ");
  EXPECT_EQ(driver_.Text(field->hWnd), "      ");
  driver_.PressKey(gui::VK_INSERT, /*shift=*/true);
  EXPECT_EQ(driver_.Text(field->hWnd), "XYZ   ");
}

TEST_F(GetTest, APasteStopsAtTheFirstLineBreak) {
  struct Case {
    const char* name;
    const char* clipboard;
  };
  const Case cases[] = {
      {"CR LF", "AB\r\nCD"}, {"a line feed alone", "AB\nCD"}, {"a carriage return alone", "AB\rCD"}};
  std::vector<std::unique_ptr<Variable>> vars;
  std::vector<std::shared_ptr<TGet>> fields;
  // Three fields 30 px apart, one per clipboard form; each paste keeps only "AB" before the break.
  for (int i = 0; i < 3; ++i) {
    vars.push_back(std::make_unique<Variable>(Text("      ")));
    fields.push_back(Field(10 + 30 * i, *vars.back()));
  }
  Show();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    Focus(fields[i]);
    TClipboard::SetText(cases[i].clipboard);
    driver_.PressKey('V', false, /*ctrl=*/true);
    EXPECT_EQ(driver_.Text(fields[i]->hWnd), "AB    ");
  }
}

TEST_F(GetTest, FieldPaintsInItsOwnColours) {
  Variable var{Text("abc")};
  constexpr gui::ColorRef kYellow = gui::Rgb(255, 255, 0);
  // Argument 9 is the text colour, 10 the background; 4 px inside the right edge is background
  // only.
  auto field = Field(10, var, {{9, Num(gui::Rgb(0, 0, 255))}, {10, Num(kYellow)}});
  Show();
  const gui::Rect r = gui::GetClientRect(field->hWnd);
  EXPECT_EQ(driver_.Pixel(field->hWnd, r.right - 4, r.Height() / 2), kYellow);
  bool blue_text = false;
  for (int x = 0; x < r.right / 2; ++x) {
    for (int y = 0; y < r.bottom; ++y) {
      // Anti-aliased: blue, not necessarily pure.
      const gui::ColorRef p = driver_.Pixel(field->hWnd, x, y);
      // Anti-aliasing blends the blue, so any strongly blue pixel in the left half counts.
      blue_text |= gui::BlueOf(p) > 150 && gui::RedOf(p) < 100 && gui::GreenOf(p) < 100;
    }
  }
  EXPECT_TRUE(blue_text) << "the text in the field's own colour";
  // The test expects SavePng to answer an empty string.
  EXPECT_EQ(driver_.SavePng(dialog_->hWnd, testing::TempDir() + "/kit_get.png"), "");
}

// Tab selects a field whole, which scrolls a value padded past the field's width to its end;
// once the focus leaves (by Tab or by a click on another field) the field shows its value from
// the first character again, exactly as it did before it ever had the focus.
TEST_F(GetTest, AFieldLeftShowsItsValueFromTheFirstCharacter) {
  enum class Leave { kTab, kClick };
  struct Case {
    const char* name;
    Value value;
    std::vector<std::pair<int, Value>> extra;
    Leave leave;
  };
  // 200 characters, far wider than a 120 px field, so selecting it whole scrolls the view to its
  // end.
  const std::string answer = "Rex" + std::string(197, ' ');
  const Case cases[] = {
      {"a padded answer left by Tab", Text(answer), {}, Leave::kTab},
      {"a padded answer left by a click", Text(answer), {}, Leave::kClick},
      {"a right-aligned number", Value::Num(1234.5, 12, 2), {{7, Text("999,999,999.99")}, {19, Bool(true)}},
       Leave::kTab},
      {"a password", Text("clave" + std::string(45, ' ')), {{22, Bool(true)}}, Leave::kTab},
  };
  // The field's own pixels, painted first.
  const auto image = [this](gui::Hwnd hwnd) {
    const gui::BitmapPtr shot = driver_.Capture(hwnd);
    std::vector<gui::ColorRef> pixels;
    for (int y = 0; y < shot->height(); ++y) {
      for (int x = 0; x < shot->width(); ++x) pixels.push_back(shot->Pixel(x, y));
    }
    return pixels;
  };
  // Whether text is drawn in the left third of the field.
  const auto text_at_left = [this](gui::Hwnd hwnd) {
    const gui::Rect r = gui::GetClientRect(hwnd);
    for (int x = 0; x < r.right / 3; ++x) {
      for (int y = 2; y < r.bottom - 2; ++y) {
        const gui::ColorRef p = driver_.Pixel(hwnd, x, y);
        if (gui::RedOf(p) + gui::GreenOf(p) + gui::BlueOf(p) < 3 * 128) return true;
      }
    }
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Variable var{c.value};
    Variable other_var{Text("    ")};
    auto field = Field(10, var, c.extra);
    auto other = Field(40, other_var);
    Show();
    Focus(other);
    const auto before = image(field->hWnd);
    // Only the first two cases hold exactly answer's length; the 50-character password does not.
    const bool padded = c.value.IsText() && c.value.text().size() == answer.size();
    if (padded) {
      EXPECT_TRUE(text_at_left(field->hWnd)) << "Rex shows before the field had the focus";
    }
    // Shift+Tab from the field at row 40 returns to the one at row 10, selecting it whole.
    driver_.PressKey(gui::VK_TAB, /*shift=*/true);
    ASSERT_TRUE(driver_.HasFocus(field->hWnd));
    const auto selection = gui::GetEditSelection(field->hWnd);
    EXPECT_EQ(selection.first, 0);
    EXPECT_EQ(selection.second, static_cast<int>(gui::GetWindowText(field->hWnd).size()))
        << "Tab selects the field whole";
    if (c.leave == Leave::kTab) {
      driver_.PressKey(gui::VK_TAB);
    } else {
      driver_.Click(other->hWnd);
    }
    ASSERT_TRUE(driver_.HasFocus(other->hWnd));
    // Every pixel must match the capture taken before the field ever had the focus.
    EXPECT_TRUE(before == image(field->hWnd)) << "the field looks as it did before it had the focus";
    if (padded) {
      EXPECT_TRUE(text_at_left(field->hWnd));
      EXPECT_EQ(var->text(), answer) << "the value is kept";
    }
    if (c.leave == Leave::kClick) {
      EXPECT_EQ(driver_.SavePng(dialog_->hWnd, testing::TempDir() + "/kit_get_left.png"), "");
    }
    TearDown();
  }
}

TEST_F(GetTest, ReDefineBindsToATemplatesFieldById) {
  Variable var{Value::Num(7, 4, 0)};
  auto field = std::make_shared<TGet>();
  std::vector<Value> args = Positional(14, {{1, Num(300)}, {2, var.block}, {3, Owner()}});
  // ReDefine takes 14 arguments: 1 the child id, 2 the block, 3 the owner; it makes no window.
  field->ReDefine(Args(std::span<Value>(args)));
  // A template would hold the window; here the dialog's child of that id is made by hand.
  Show();
  const gui::Hwnd edit = gui::CreateWindowEx(0, gui::kEditClass, "", gui::WS_CHILD | gui::WS_VISIBLE,
                                             10, 10, 80, 20, dialog_->hWnd, 300);
  // Initiate binds to the dialog's child with id 300 and loads the value: 7 at width 4 shows "
  // 7".
  field->Initiate(dialog_->hWnd);
  EXPECT_EQ(field->hWnd, edit);
  EXPECT_EQ(driver_.Text(edit), "   7");
  EXPECT_EQ(field->VarGet().num(), 7);
}

TEST_F(GetTest, MultiGetEditsLinesAndHandsItsKeysToMethods) {
  Variable memo{Text("uno")};
  // TMultiGet's New takes 20 arguments; the TGet made next gives the focus somewhere to go so the
  // memo assigns.
  std::vector<Value> args = Positional(20, {{1, Num(10)}, {2, Num(10)}, {3, memo.block},
                                            {4, Owner()}, {5, Num(200)}, {6, Num(80)},
                                            {12, Bool(true)}});
  auto multi = Make<TMultiGet>(args);
  Variable other{Text("  ")};
  std::vector<Value> get_args = Positional(29, {{1, Num(120)}, {2, Num(10)}, {3, other.block},
                                                {4, Owner()}, {14, Bool(true)}});
  auto next = Make<TGet>(get_args);
  Show();
  EXPECT_EQ(driver_.Text(multi->hWnd), "uno");
  gui::SetFocus(multi->hWnd);
  // Caret after "uno", so the paste appends " dos".
  gui::SendMessage(multi->hWnd, gui::EM_SETSEL, 3, 3);
  TClipboard::SetText(" dos");
  driver_.PressKey(gui::VK_INSERT, /*shift=*/true);
  EXPECT_EQ(driver_.Text(multi->hWnd), "uno dos");
  // 0 to 4 covers "uno ", which Ctrl+X moves to the clipboard.
  gui::SendMessage(multi->hWnd, gui::EM_SETSEL, 0, 4);
  driver_.PressKey('X', false, /*ctrl=*/true);
  EXPECT_EQ(TClipboard::GetText(), "uno ");
  EXPECT_EQ(driver_.Text(multi->hWnd), "dos");
  gui::SendMessage(multi->hWnd, gui::EM_SETSEL, 0, 0);
  // Delete at caret 0 removes the 'd'.
  driver_.PressKey(gui::VK_DELETE);
  EXPECT_EQ(driver_.Text(multi->hWnd), "os");
  // Moving the focus away writes "os" into the memo's variable.
  gui::SetFocus(next->hWnd);
  driver_.Pump();
  EXPECT_EQ(memo->text(), "os");
}

}  // namespace
}  // namespace xb::ui
