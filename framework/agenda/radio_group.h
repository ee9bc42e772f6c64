// The radio buttons of the address book's dialogs: a group of a template's radios over an option
// number.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/xbase/value.h"

namespace xb::ui {
class TDialog;
class TRadMenu;
}  // namespace xb::ui

namespace xb::framework {

// The radios `ids` of `dialog` choosing *option (1-based, in the order of `ids`); `changed` runs
// after the user chose another one. REQUIRES: `changed` outlives the dialog's activation.
std::shared_ptr<ui::TRadMenu> AgendaRadioGroup(ui::TDialog& dialog, std::shared_ptr<Value> option,
                                               const std::vector<int>& ids,
                                               std::function<void()> changed);

}  // namespace xb::framework
