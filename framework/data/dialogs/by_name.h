// Calls on modules that sit beside or above this one (the menus' access checks, the host's
// main window, the logged user, the destination chooser), made by name through the function
// table, so that a program without that module still runs.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/xbase/value.h"

namespace xb::kit {
class TFont;
}
namespace xb::ui {
class TWindow;
}

namespace xb::framework {

// The result of the function registered as `name`, nullopt when none is.
std::optional<Value> CallByName(std::string_view name, std::vector<Value> args = {});

// The main window (OWND), nullptr when the program has none.
std::shared_ptr<ui::TWindow> MainWindow();

// The framework's dialog font: CFONTNAME at NFONTVSIZE x NFONTHSIZE.
std::shared_ptr<kit::TFont> DialogFont();

}  // namespace xb::framework
