// What the tools' dialogs share: the controls of a template bound to C++ variables, made with the
// kit's ReDefine as the framework's code makes them, and the typing of a field taken in before
// its variable is read.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/function_table.h"
#include "platform/xbase/value.h"

namespace xb::ui {
class TButton;
class TCheckBox;
class TDialog;
class TGet;
class TListBox;
class TMultiGet;
class TRadMenu;
}  // namespace xb::ui

namespace xb::tools {

// A code block running `fn`.
Value ToolBlock(std::function<Value(Args)> fn);

// The entry field `id` bound to `*value` (any type; a text keeps its width) with `picture`.
// REQUIRES: `value` outlives the dialog (the field holds it).
std::shared_ptr<ui::TGet> FieldOf(ui::TDialog& dialog, int id, std::shared_ptr<Value> value,
                                  std::string_view picture = {});
// Stores into its variable what a field shows and has not stored yet (a field keeps its typing
// until it loses the focus, and Enter accepts without moving it).
void TakeTyping(const std::shared_ptr<ui::TGet>& field);
// The multi-line field `id` bound to the text `*value`.
std::shared_ptr<ui::TMultiGet> MemoOf(ui::TDialog& dialog, int id, std::shared_ptr<Value> value);
// The check box `id` bound to `*value`; `changed` (may be empty) runs after each click.
std::shared_ptr<ui::TCheckBox> CheckOf(ui::TDialog& dialog, int id, std::shared_ptr<bool> value,
                                       std::function<void(bool)> changed = {});
// The radio buttons `ids` bound to the 1-based choice `*value`. The dialog keeps the buttons, not
// the menu: the caller holds it while the dialog is open.
std::shared_ptr<ui::TRadMenu> RadiosOf(ui::TDialog& dialog, std::vector<int> ids,
                                       std::shared_ptr<Value> value);
// The push button `id` running `action`; a cancelling button lets the focus go without asking
// the valid block of the control it leaves.
std::shared_ptr<ui::TButton> ButtonOf(ui::TDialog& dialog, int id, std::function<void()> action,
                                      bool cancels = false);
// The list box `id` holding `items`.
std::shared_ptr<ui::TListBox> ListOf(ui::TDialog& dialog, int id, std::vector<std::string> items);

// A list's items, in order.
std::vector<std::string> ItemsOf(const ui::TListBox& list);
// Moves the list's current item one place up (-1) or down (+1), keeping it current.
void MoveCurrentItem(ui::TListBox& list, int direction);

}  // namespace xb::tools
