// Keyboard letters and a context menu for a window's buttons: the buttons of a button bar (its
// controls, in order) or a list of buttons.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/value.h"
#include "ui/kit/control.h"
#include "ui/kit/menu.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

// ACTKEYS(nKey, oBarOrButtons, cLetters, cEnterLetter): the key as a letter ("+" is A, "-" is E,
// Enter is cEnterLetter, lower case as upper case) picks the button at the letter's position in
// cLetters (nothing when absent or cLetters is empty); its click runs unless its when block says
// no. `buttons` is a bar object or an array of buttons.
void ACTKEYS(int key, const Value& buttons, std::string_view letters = {},
             std::string_view enter_letter = "M");

// POPUPMENU(nRow, nCol, oWnd, oBarOrButtons, cLetters): a pop-up menu of the buttons at the
// client point of `window` (0: the bar's window): each item is the button's tooltip (a push
// button's text without "&"), with "&" before the first occurrence, in any case, of the letter at
// the button's position in cLetters; the button's message, action and when block. A bar's combo
// boxes are skipped but keep their positions; a group start adds a separator before its item; a
// button whose drop-down member is a number gives an item without action. Returns when the menu
// is closed (the chosen item's action has run then).
void POPUPMENU(int row, int col, gui::Hwnd window, const Value& buttons,
               std::string_view letters = {});

// The menu POPUPMENU shows (not yet tracked).
std::shared_ptr<TMenu> ButtonsMenu(const Value& buttons, std::string_view letters);

// The prompt of a menu item for `text`: "&" inserted before the first occurrence of `letter`
// without regard to case; the text unchanged when the letter does not occur (or is 0).
std::string MarkLetter(std::string_view text, char letter);

// Registers ACTKEYS and POPUPMENU by name.
void RegisterBarKeysFunctions(FunctionTable& table);

}  // namespace xb::ui
