// Alt with a tab's letter reaches the tab strip from wherever the focus is in its window: on a
// dialog after the dialog's own mnemonics (a button's letter stays the button's), on a document
// window of an MDI frame before the frame's menu bar; a hidden or disabled strip takes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gui/message.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/look/appearance.h"
#include "ui/look/tabs.h"
#include "ui/window/dialog.h"
#include "ui/window/mdi_window.h"

namespace xb::ui {
namespace tabs_alt_letter {

using namespace xb::literals;

class TabsAltLetterTest : public ::testing::Test {
 protected:
  void SetUp() override { LCLASSIC(Value::Logical(false)); }
  void TearDown() override {
    gui::DestroyAllWindows();
    driver_.Pump();
    ForgetAppearanceSettings();
  }

  // A push button "&Aceptar" at (row, col) of `owner`, counting its clicks.
  std::shared_ptr<TButton> AcceptButton(Object& owner, int row, int* clicks) {
    std::vector<Value> args(17);
    args[0] = Value::Int(row);
    args[1] = Value::Int(10);
    args[2] = Value::Text("&Aceptar");
    args[3] = Value::FromObject(owner.shared_from_this());
    args[4] = Value::FromBlock(MakeNativeBlock([clicks](Args) {
      ++*clicks;
      return Value();
    }));
    args[5] = Value::Int(80);
    args[6] = Value::Int(24);
    args[10] = Value::Logical(true);
    auto button = std::make_shared<TButton>();
    button->New(Args(std::span<Value>(args)));
    return button;
  }

  // The users window's strip, recording the tabs its action is evaluated with.
  std::shared_ptr<TTabs> Strip(ControlOwner* owner, int row) {
    TTabs::NewOptions o;
    o.pixel = true;
    o.row = row;
    o.col = 10;
    o.width = 280;
    o.prompts = {std::string("&Código"_w), "&Nombre", "&Grupo"};
    o.action = Value::FromBlock(MakeNativeBlock([this](Args a) {
      actions_.push_back(static_cast<int>(a[0].num()));
      return Value();
    }));
    return TTabs::New(owner, o);
  }

  void Alt(int letter) { driver_.PressKey(letter, false, false, true); }

  gui::TestDriver driver_;
  std::vector<int> actions_;
};

TEST_F(TabsAltLetterTest, OnADialogTheLetterReachesTheStripFromAnotherControl) {
  TDialog::Options options;
  options.title = "Prueba";
  options.pixel = true;
  options.width = 320;
  options.height = 200;
  auto dialog = TDialog::New(options);
  int clicks = 0;
  auto button = AcceptButton(*dialog, 40, &clicks);
  auto tabs = Strip(dialog.get(), 100);
  dialog->bStart = [&] {
    ASSERT_NE(tabs->hWnd, 0u);
    gui::SetFocus(button->hWnd);
    driver_.Pump();
    struct Case {
      const char* name;
      int letter;
      int option;
      int clicks;
    };
    const Case cases[] = {
        {"Alt+N selects the second tab", 'N', 2, 0},
        {"Alt+G the third", 'G', 3, 0},
        {"a letter nothing marks changes nothing", 'X', 3, 0},
        {"the button's own letter stays the button's", 'A', 3, 1},
        {"Alt+C the first", 'C', 1, 1},
    };
    for (const Case& c : cases) {
      Alt(c.letter);
      EXPECT_EQ(tabs->nOption, c.option) << c.name;
      EXPECT_EQ(clicks, c.clicks) << c.name;
    }
    EXPECT_EQ(actions_, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(gui::GetFocus(), button->hWnd) << "the focus stays where it was";

    // A disabled strip, then a hidden one, takes no letter.
    gui::EnableWindow(tabs->hWnd, false);
    Alt('N');
    EXPECT_EQ(tabs->nOption, 1) << "disabled";
    gui::EnableWindow(tabs->hWnd, true);
    gui::ShowWindow(tabs->hWnd, gui::SW_HIDE);
    Alt('N');
    EXPECT_EQ(tabs->nOption, 1) << "hidden";
    dialog->End(1);
  };
  dialog->Activate({});
}

TEST_F(TabsAltLetterTest, OnADocumentWindowTheLetterReachesItsStripBeforeTheFramesMenu) {
  auto frame = TMdiFrame::New(0, 0, 400, 500, "Contabilidad", 0, nullptr, true);
  ASSERT_TRUE(frame);
  frame->Activate();
  auto child = TMdiChild::New(10, 10, 250, 400, " Usuarios", 0, nullptr, frame.get(), true);
  ASSERT_TRUE(child);
  child->Activate();
  int clicks = 0;
  auto button = AcceptButton(*child, 10, &clicks);
  auto tabs = Strip(child.get(), 60);
  ASSERT_NE(button->hWnd, 0u);
  ASSERT_NE(tabs->hWnd, 0u);
  gui::SetFocus(button->hWnd);
  driver_.Pump();
  ASSERT_EQ(gui::GetFocus(), button->hWnd);
  Alt('G');
  EXPECT_EQ(tabs->nOption, 3);
  Alt('N');
  EXPECT_EQ(tabs->nOption, 2);
  EXPECT_EQ(actions_, (std::vector<int>{3, 2}));
  EXPECT_EQ(gui::GetFocus(), button->hWnd);
}

}  // namespace tabs_alt_letter
}  // namespace xb::ui
