/*
 * Helpers for dialogs built on the xbase object layer: they find the main window through the
 * registered OWND function, build the dialog font from start-up settings, define buttons and check
 * boxes by filling ReDefine's positional arguments with native blocks, and declare and access
 * records by message sends.
 */
#include "framework/data/dialogs/by_name.h"

#include "framework/data/startup.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "ui/kit/button.h"
#include "ui/window/dialog.h"
#include "ui/window/window.h"

namespace xb::framework {

std::shared_ptr<ui::TWindow> MainWindow() {
  const std::optional<Value> main = CallIfRegistered("OWND");
  // The result is null when OWND gives no value, gives a non-object, or gives an object that is
  // not a TWindow.
  if (!main || !main->IsObject()) return nullptr;
  return std::dynamic_pointer_cast<ui::TWindow>(main->object());
}

std::shared_ptr<kit::TFont> DialogFont(bool bold_smaller) {
  // With bold_smaller the height is two less: a setting of 16 gives 14.
  const int height = NFONTHSIZE() - (bold_smaller ? 2 : 0);
  return kit::TFont::New(CFONTNAME(), NFONTVSIZE(), height, bold_smaller);
}

std::shared_ptr<ui::TButton> ActionButton(ui::TDialog& dialog, int id, std::function<void()> action,
                                          bool cancels) {
  auto button = std::make_shared<ui::TButton>();
  std::vector<Value> args(10);
  args[0] = Value::Int(id);
  // The block ignores its arguments and returns nil; slot 9 carries whether the button cancels,
  // and the other slots stay default.
  args[1] = Value::FromBlock(MakeNativeBlock([action = std::move(action)](Args) {
    action();
    return Value();
  }));
  args[2] = Value::FromObject(dialog.shared_from_this());
  args[9] = Value::Logical(cancels);
  button->ReDefine(Args(args));
  return button;
}

std::shared_ptr<ui::TCheckBox> BoundCheckBox(ui::TDialog& dialog, int id, bool* value) {
  auto check = std::make_shared<ui::TCheckBox>();
  std::vector<Value> args(11);
  args[0] = Value::Int(id);
  // A logical argument writes *value; only the pointer is captured, so *value must stay valid
  // while the check box can run the block.
  args[1] = Value::FromBlock(MakeNativeBlock([value](Args a) {
    if (a.size() > 0 && a[0].IsLogical()) *value = a[0].logical();
    return Value::Logical(*value);
  }));
  args[2] = Value::FromObject(dialog.shared_from_this());
  check->ReDefine(Args(args));
  return check;
}

ObjectRef DeclareRecord(std::string_view name, const std::vector<RecordMember>& members) {
  // One STRUCMEMBER per member is sent between STRUCBEGIN and STRUCEND; nullptr results when
  // STRUCBEGIN's result is not an object.
  const Value record = CallRegisteredOrNil("STRUCBEGIN", {Value::Text(name)});
  for (const RecordMember& m : members) {
    CallRegisteredOrNil("STRUCMEMBER", {Value::Text(m.name), Value::Text(m.type), m.default_value});
  }
  CallRegisteredOrNil("STRUCEND");
  return record.IsObject() ? record.object() : nullptr;
}

Value RecordGet(const ObjectRef& record, std::string_view member) {
  return record != nullptr ? record->Send(member) : Value();
}

void RecordSet(const ObjectRef& record, std::string_view member, Value value) {
  if (record == nullptr) return;
  std::vector<Value> args{std::move(value)};
  // The setter is the member name prefixed with an underscore: member "Name" sends "_Name" with
  // the value as its one argument.
  record->Send("_" + std::string(member), Args(std::span<Value>(args)));
}

}  // namespace xb::framework
