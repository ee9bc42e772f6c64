// The accelerator letters of a dialog's controls while a control is disabled: Alt and the
// letter of a disabled button presses nothing and of a disabled check box ticks nothing; the
// same control enabled again takes its letter.
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "tests/platform/gui/window_fixture.h"

namespace xb::gui::testing {
namespace dialog_mnemonic {

constexpr int kField = 101;
constexpr int kErase = 102;
constexpr int kRemember = 103;

class DialogMnemonicTest : public GuiTest {};

TEST_F(DialogMnemonicTest, ADisabledControlDoesNotTakeItsLetter) {
  DialogTemplate t = Template("Borrado", {10, 10, 200, 80});
  AddItem(t, "EDIT", kField, "", WS_TABSTOP | WS_BORDER, {5, 5, 150, 17});
  AddItem(t, "BUTTON", kErase, "&Borrar", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, {5, 25, 60, 39});
  AddItem(t, "BUTTON", kRemember, "&Recordar", BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED,
          {70, 25, 150, 39});
  std::vector<int> commands;
  const Hwnd dlg = CreateDialogIndirect(t, 0, [&](Hwnd, uint32_t m, WParam w, LParam) -> intptr_t {
    if (m == WM_COMMAND && HiWord(w) == BN_CLICKED) commands.push_back(LoWord(w));
    return m == WM_INITDIALOG ? 1 : 0;
  });
  ShowWindow(dlg, SW_SHOW);
  driver_.Pump();
  SetFocus(GetDlgItem(dlg, kField));
  driver_.PressKey('B', false, false, true);
  driver_.PressKey('R', false, false, true);
  EXPECT_TRUE(commands.empty()) << "a disabled button is not pressed by its letter";
  EXPECT_EQ(IsDlgButtonChecked(dlg, kRemember), BST_UNCHECKED);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), kField) << "nor does the focus move to it";

  EnableWindow(GetDlgItem(dlg, kErase), true);
  EnableWindow(GetDlgItem(dlg, kRemember), true);
  driver_.PressKey('B', false, false, true);
  driver_.PressKey('R', false, false, true);
  EXPECT_EQ(commands, (std::vector<int>{kErase, kRemember}));
  EXPECT_EQ(IsDlgButtonChecked(dlg, kRemember), BST_CHECKED);
}

}  // namespace dialog_mnemonic
}  // namespace xb::gui::testing
