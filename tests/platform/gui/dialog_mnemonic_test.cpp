// The accelerator letters of a dialog's controls while some are disabled or hidden: Alt and the
// letter passes over a disabled or hidden control to the next one that marks it, presses no
// hidden button and ticks no disabled check box; a control enabled again takes its letter.
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "tests/platform/gui/window_fixture.h"

namespace xb::gui::testing {
namespace dialog_mnemonic {

constexpr int kField = 101;
constexpr int kErase = 102;
constexpr int kSearch = 103;
constexpr int kHidden = 104;
constexpr int kRemember = 105;

class DialogMnemonicTest : public GuiTest {};

TEST_F(DialogMnemonicTest, ADisabledOrHiddenControlDoesNotTakeItsLetter) {
  DialogTemplate t = Template("Borrado", {10, 10, 220, 80});
  AddItem(t, "EDIT", kField, "", WS_TABSTOP | WS_BORDER, {5, 5, 150, 17});
  AddItem(t, "BUTTON", kErase, "&Borrar", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, {5, 25, 60, 39});
  AddItem(t, "BUTTON", kSearch, "&Buscar", BS_PUSHBUTTON | WS_TABSTOP, {65, 25, 120, 39});
  AddItem(t, "BUTTON", kHidden, "&Ocultar", BS_PUSHBUTTON | WS_TABSTOP, {125, 25, 180, 39});
  t.items.back().style &= ~WS_VISIBLE;
  AddItem(t, "BUTTON", kRemember, "&Recordar", BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED,
          {5, 45, 80, 59});
  std::vector<int> commands;
  const Hwnd dlg = CreateDialogIndirect(t, 0, [&](Hwnd, uint32_t m, WParam w, LParam) -> intptr_t {
    if (m == WM_COMMAND && HiWord(w) == BN_CLICKED) commands.push_back(LoWord(w));
    return m == WM_INITDIALOG ? 1 : 0;
  });
  ShowWindow(dlg, SW_SHOW);
  driver_.Pump();
  SetFocus(GetDlgItem(dlg, kField));
  driver_.PressKey('B', false, false, true);
  EXPECT_EQ(commands, std::vector<int>{kSearch}) << "past the disabled Borrar to Buscar";
  SetFocus(GetDlgItem(dlg, kField));
  driver_.PressKey('O', false, false, true);
  driver_.PressKey('R', false, false, true);
  EXPECT_EQ(commands, std::vector<int>{kSearch}) << "a hidden button is not pressed";
  EXPECT_EQ(IsDlgButtonChecked(dlg, kRemember), BST_UNCHECKED) << "a disabled box is not ticked";
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), kField);

  EnableWindow(GetDlgItem(dlg, kErase), true);
  EnableWindow(GetDlgItem(dlg, kRemember), true);
  driver_.PressKey('B', false, false, true);
  driver_.PressKey('R', false, false, true);
  EXPECT_EQ(commands, (std::vector<int>{kSearch, kErase, kRemember}));
  EXPECT_EQ(IsDlgButtonChecked(dlg, kRemember), BST_CHECKED);
}

}  // namespace dialog_mnemonic
}  // namespace xb::gui::testing
