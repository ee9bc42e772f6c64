/*
 * Builds a radio group over a dialog template's controls by filling TRadMenu::ReDefine's
 * positional argument list with native blocks that read and write the shared option and run the
 * change callback.
 */
#include "framework/agenda/radio_group.h"

#include <span>
#include <utility>

#include "framework/users/dialog_fields.h"
#include "ui/kit/button.h"
#include "ui/window/dialog.h"

namespace xb::framework {

std::shared_ptr<ui::TRadMenu> AgendaRadioGroup(ui::TDialog& dialog, std::shared_ptr<Value> option,
                                               const std::vector<int>& ids,
                                               std::function<void()> changed) {
  // ReDefine(bSetGet, oWnd, nHelpId, anIds, bChange, ...).
  std::vector<Value> args(11);
  // The get/set block stores a numeric argument into *option and always returns its current value,
  // so the menu and the caller share one value; unfilled slots keep a default Value.
  args[0] = NativeBlock([option = std::move(option)](Args a) {
    if (a.size() > 0 && a[0].IsNumber()) *option = a[0];
    return *option;
  });
  args[1] = Value::FromObject(dialog.shared_from_this());
  std::vector<Value> id_values;
  for (int id : ids) id_values.push_back(Value::Int(id));
  args[3] = Value::NewArray(std::move(id_values));
  // Arguments are ignored and an empty `changed` is skipped, so the block only notifies.
  args[4] = NativeBlock([changed = std::move(changed)](Args) {
    if (changed) changed();
    return Value();
  });
  auto radios = std::make_shared<ui::TRadMenu>();
  radios->ReDefine(Args(std::span<Value>(args)));
  return radios;
}

}  // namespace xb::framework
