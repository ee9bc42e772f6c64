/*
 * Builds the kit's dialog controls from a template id by filling the positional argument array
 * that each control's ReDefine takes, leaving the slots it does not use at their default Value.
 * Each control except the button is tied to a shared C++ variable through a code block that stores
 * a suitable argument and always answers the variable's current value, so the kit reads and writes
 * the variable through that one block. The dialog is passed as the owner through shared_from_this,
 * so it must already be held by a shared_ptr. TakeTyping and MoveCurrentItem act on controls that
 * already exist.
 */
#include "tools/dialog_controls.h"

#include <utility>

#include "platform/gui/message_ids.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/get_buffer.h"
#include "ui/kit/listbox.h"
#include "ui/window/dialog.h"

namespace xb::tools {

// Wraps a C++ callable as a native code block Value, so the kit evaluates it as it would a script
// block.
Value ToolBlock(std::function<Value(Args)> fn) {
  return Value::FromBlock(MakeNativeBlock(std::move(fn)));
}

std::shared_ptr<ui::TGet> FieldOf(ui::TDialog& dialog, int id, std::shared_ptr<Value> value,
                                  std::string_view picture) {
  auto get = std::make_shared<ui::TGet>();
  // ReDefine reads its arguments by position, so the array is sized to the full parameter list and
  // only the slots set below differ from the default.
  std::vector<Value> args(14);
  args[0] = Value::Int(id);
  args[1] = ToolBlock([value](Args a) {
    // A nil or missing argument is a read; any other value is stored, so the field can hold any
    // type.
    if (a.size() > 0 && !a[0].IsNil()) *value = a[0];
    return *value;
  });
  args[2] = Value::FromObject(dialog.shared_from_this());
  // An empty picture leaves slot 4 unset, so the field gets no picture.
  if (!picture.empty()) args[4] = Value::Text(std::string(picture));
  get->ReDefine(Args(args));
  return get;
}

void TakeTyping(const std::shared_ptr<ui::TGet>& field) {
  // Only a field whose edit buffer is marked changed is assigned; a null field or an untouched one
  // is left as it is.
  if (field && field->oGet->changed()) field->oGet->Assign();
}

std::shared_ptr<ui::TMultiGet> MemoOf(ui::TDialog& dialog, int id, std::shared_ptr<Value> value) {
  auto memo = std::make_shared<ui::TMultiGet>();
  std::vector<Value> args(12);
  args[0] = Value::Int(id);
  args[1] = ToolBlock([value](Args a) {
    // Only text is stored; any other argument reads the value.
    if (a.size() > 0 && a[0].IsText()) *value = a[0];
    return *value;
  });
  args[2] = Value::FromObject(dialog.shared_from_this());
  memo->ReDefine(Args(args));
  return memo;
}

std::shared_ptr<ui::TCheckBox> CheckOf(ui::TDialog& dialog, int id, std::shared_ptr<bool> value,
                                       std::function<void(bool)> changed) {
  auto check = std::make_shared<ui::TCheckBox>();
  std::vector<Value> args(11);
  args[0] = Value::Int(id);
  args[1] = ToolBlock([value](Args a) {
    // A non-logical argument leaves the bool unchanged and only reads it.
    if (a.size() > 0 && a[0].IsLogical()) *value = a[0].AsLogical(false);
    return Value::Logical(*value);
  });
  args[2] = Value::FromObject(dialog.shared_from_this());
  if (changed) {
    // The callback gets the first argument as a logical, false when it is missing.
    args[4] = ToolBlock([changed = std::move(changed)](Args a) {
      changed(a.size() > 0 && a[0].AsLogical(false));
      return Value();
    });
  }
  check->ReDefine(Args(args));
  return check;
}

std::shared_ptr<ui::TRadMenu> RadiosOf(ui::TDialog& dialog, std::vector<int> ids,
                                       std::shared_ptr<Value> value) {
  auto radios = std::make_shared<ui::TRadMenu>();
  std::vector<Value> id_values;
  for (int id : ids) id_values.push_back(Value::Int(id));
  std::vector<Value> args(11);
  // A radio menu has no single id: the block goes in slot 0, the dialog in slot 1 and the ids in
  // slot 3, and only a numeric choice is stored.
  args[0] = ToolBlock([value](Args a) {
    if (a.size() > 0 && a[0].IsNumber()) *value = a[0];
    return *value;
  });
  args[1] = Value::FromObject(dialog.shared_from_this());
  args[3] = Value::NewArray(std::move(id_values));
  radios->ReDefine(Args(args));
  return radios;
}

std::shared_ptr<ui::TButton> ButtonOf(ui::TDialog& dialog, int id, std::function<void()> action,
                                      bool cancels) {
  auto button = std::make_shared<ui::TButton>();
  std::vector<Value> args(10);
  args[0] = Value::Int(id);
  args[1] = ToolBlock([action = std::move(action)](Args) {
    if (action) action();
    return Value();
  });
  args[2] = Value::FromObject(dialog.shared_from_this());
  args[9] = Value::Logical(cancels);
  button->ReDefine(Args(args));
  return button;
}

std::shared_ptr<ui::TListBox> ListOf(ui::TDialog& dialog, int id, std::vector<std::string> items) {
  auto list = std::make_shared<ui::TListBox>();
  std::vector<Value> values;
  for (std::string& item : items) values.push_back(Value::Text(std::move(item)));
  // The selection starts at 1 when there are items and at 0 for an empty list; it lives in its own
  // shared value that only the block holds.
  auto current = std::make_shared<Value>(Value::Int(values.empty() ? 0 : 1));
  std::vector<Value> args(15);
  args[0] = Value::Int(id);
  args[1] = ToolBlock([current](Args a) {
    if (a.size() > 0 && a[0].IsNumber()) *current = a[0];
    return *current;
  });
  args[2] = Value::NewArray(std::move(values));
  args[4] = Value::FromObject(dialog.shared_from_this());
  list->ReDefine(Args(args));
  return list;
}

std::vector<std::string> ItemsOf(const ui::TListBox& list) { return list.aItems; }

void MoveCurrentItem(ui::TListBox& list, int direction) {
  if (list.hWnd == 0) return;
  // LB_GETCURSEL answers a 0-based index, or -1 with nothing selected, so +1 makes it 1-based and
  // no selection becomes 0. Example: three items, the second selected, direction -1: at 2, to 1,
  // items 1 and 2 swap and item 1 is selected; moving the third down gives to 4 > Len 3, so
  // nothing changes.
  const int at = static_cast<int>(gui::SendMessage(list.hWnd, gui::LB_GETCURSEL)) + 1;
  const int to = at + direction;
  if (at < 1 || to < 1 || to > list.Len()) return;
  std::vector<std::string> items = list.aItems;
  std::swap(items[static_cast<size_t>(at - 1)], items[static_cast<size_t>(to - 1)]);
  list.SetItems(std::move(items));
  list.Select(to);
}

}  // namespace xb::tools
