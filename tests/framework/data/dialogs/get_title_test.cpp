// The entry field with a title: the title in its colour while the field is empty, typing clears
// it, leaving the field empty brings it back, FilterTitle blanks only a title.
#include "framework/data/dialogs/get_title.h"

#include <gtest/gtest.h>

#include "platform/gui/color.h"
#include "platform/xbase/error.h"
#include "tests/framework/data/dialogs/dialogs_fixture.h"

namespace xb::framework::testing {
namespace {

// Every field is given kBlack as its text colour; kRed is the title colour that the tests pass.
constexpr gui::ColorRef kBlack = 0;
constexpr gui::ColorRef kRed = gui::Rgb(200, 0, 0);

class GetTitleTest : public DataWindowTest {
 protected:
  void SetUp() override {
    DataWindowTest::SetUp();
    MakeDialog();
  }
  // A TGetTitle by New on the dialog at (row, 10), 120 pixels wide, black text.
  std::shared_ptr<ui::TGetTitle> Field(Variable& var, std::string title, Value title_color = {},
                                        int row = 10) {
    auto field = std::make_shared<ui::TGetTitle>();
    // The arguments are positional, 22 in all, and only the listed slots are filled; every other
    // slot stays nil, so a nil title_color tests the default colour.
    std::vector<Value> args =
        Positional(22, {{1, Value::Int(row)},
                        {2, Value::Int(10)},
                        {3, var.block},
                        {4, Owner()},
                        {5, Value::Int(120)},
                        {6, Value::Int(22)},
                        {9, Value::Int(kBlack)},
                        {14, Value::Logical(true)},
                        {21, title_color},
                        {22, Value::Text(std::move(title))}});
    // When the variable is blank, New already writes the title into the variable itself, padded or
    // cut to its width, and the tests check that straight after this call.
    field->New(Args(std::span<Value>(args)));
    return field;
  }
};

// Backspace in title mode does not count as typing; the first real character replaces the whole
// title and blanks the rest of the 10-character width.
TEST_F(GetTitleTest, BackspaceOnTheTitleIsNoTyping) {
  Variable var{Value::Text(std::string(10, ' '))};
  auto field = Field(var, "Apellidos", Value::Int(kRed));
  Show();
  gui::SetFocus(field->hWnd);
  driver_.Pump();
  driver_.PressKey(gui::VK_BACK);
  EXPECT_TRUE(field->InTitleMode()) << "the title stays until a character is typed";
  EXPECT_EQ(field->nClrFore, static_cast<int>(kRed));
  driver_.Type(field->hWnd, "G");
  EXPECT_FALSE(field->InTitleMode());
  EXPECT_EQ(driver_.Text(field->hWnd), "G         ") << "the title went with the first character";
}

TEST_F(GetTitleTest, TitleShowsUntilTypedAndComesBackWhenLeftEmpty) {
  Variable var{Value::Text(std::string(10, ' '))};
  Variable other{Value::Text("x")};
  auto field = Field(var, "Apellidos", Value::Int(kRed));
  auto next = Field(other, "Nombre", {}, 40);
  Show();
  // "Apellidos" has 9 characters, so it is padded with one blank to the variable's width of 10.
  EXPECT_EQ(var->text(), "Apellidos ") << "the title and one blank, in the variable itself";
  EXPECT_TRUE(field->InTitleMode());
  EXPECT_EQ(field->nClrFore, static_cast<int>(kRed));
  EXPECT_EQ(field->nClrText.num(), kRed) << "painted in the title colour";
  EXPECT_FALSE(next->InTitleMode()) << "a field with a value shows it";
  EXPECT_EQ(next->nClrFore, static_cast<int>(kBlack));

  driver_.Type(field->hWnd, "G");
  EXPECT_FALSE(field->InTitleMode());
  EXPECT_EQ(field->nClrFore, static_cast<int>(kBlack));
  EXPECT_EQ(driver_.Text(field->hWnd), "G         ");
  // The variable is checked only after focus has moved to the other field and the messages have
  // been pumped.
  gui::SetFocus(next->hWnd);
  driver_.Pump();
  EXPECT_EQ(var->text(), "G         ");
  EXPECT_FALSE(field->InTitleMode()) << "a value stays when the field is left";

  // Emptied and left: the title comes back.
  gui::SetFocus(field->hWnd);
  driver_.Pump();
  // Home followed by Delete removes the single "G", which leaves the field all blanks, so leaving
  // it brings the title back.
  driver_.PressKey(gui::VK_HOME);
  driver_.PressKey(gui::VK_DELETE);
  gui::SetFocus(next->hWnd);
  driver_.Pump();
  EXPECT_TRUE(field->InTitleMode());
  EXPECT_EQ(var->text(), "Apellidos ");
  EXPECT_EQ(driver_.Text(field->hWnd), "Apellidos ");
  // The test treats an empty answer from SavePng as success; the image is written to the test's
  // temporary folder.
  EXPECT_EQ(driver_.SavePng(dialog_->hWnd, ::testing::TempDir() + "/get_title.png"), "");
}

TEST_F(GetTitleTest, FilterTitleBlanksOnlyATitle) {
  struct Case {
    const char* name;
    std::string initial;
    std::string title;
    std::string after_filter;
  };
  const Case cases[] = {
      {"title mode", std::string(10, ' '), "Apellidos", std::string(10, ' ')},
      {"a value", "Garcia    ", "Apellidos", "Garcia    "},
      {"a title longer than the field is cut", std::string(4, ' '), "Apellidos", "    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Variable var{Value::Text(c.initial)};
    auto field = Field(var, c.title);
    // Only an all-blank initial value puts the field in title mode, so only then does the variable
    // hold the title fitted to its width: with 4 blanks, "Apellidos" becomes "Apel", and
    // FilterTitle turns that back into 4 blanks.
    if (c.initial.find_first_not_of(' ') == std::string::npos) {
      std::string shown = c.title;
      shown.resize(c.initial.size(), ' ');
      EXPECT_EQ(var->text(), shown);
    }
    field->FilterTitle();
    EXPECT_EQ(var->text(), c.after_filter);
  }
}

// Slot 21 is left nil here, so the title colour falls back to the system highlight; "Ab" is padded
// to the 3-character width.
TEST_F(GetTitleTest, DefaultTitleColourIsTheHighlight) {
  Variable var{Value::Text("   ")};
  auto field = Field(var, "Ab");
  EXPECT_EQ(field->nClrTitle, static_cast<int>(gui::GetSysColor(gui::kColorHighlight)));
  EXPECT_EQ(var->text(), "Ab ");
}

TEST_F(GetTitleTest, ATitleFieldOnANumberIsAnError) {
  std::vector<Error> raised;
  // The handler records each error and answers kDefault with nil. The previous handler is put back
  // before the ASSERT, because a failing ASSERT returns at once and would otherwise leave this
  // handler installed.
  ErrorHandler previous = SetErrorHandler([&](Error& e) {
    raised.push_back(e);
    return ErrorAnswer{ErrorAnswer::kDefault, Value()};
  });
  Variable var{Value::Int(5)};
  // Giving a number instead of text is expected to raise exactly one "Argument error" and leave
  // the variable as it was.
  Field(var, "Importe");
  SetErrorHandler(std::move(previous));
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].description, "Argument error");
  EXPECT_EQ(var->num(), 5) << "the variable is left alone";
}

}  // namespace
}  // namespace xb::framework::testing
