#include "framework/data/dialogs/by_name.h"

#include <span>

#include "framework/data/startup.h"
#include "platform/kit/font.h"
#include "platform/xbase/function_table.h"
#include "ui/window/window.h"

namespace xb::framework {

std::optional<Value> CallByName(std::string_view name, std::vector<Value> args) {
  const FunctionInfo* function = Functions().Find(name);
  if (function == nullptr || function->fn == nullptr) return std::nullopt;
  return function->fn(Args(std::span<Value>(args)));
}

std::shared_ptr<ui::TWindow> MainWindow() {
  const std::optional<Value> main = CallByName("OWND");
  if (!main || !main->IsObject()) return nullptr;
  return std::dynamic_pointer_cast<ui::TWindow>(main->object());
}

std::shared_ptr<kit::TFont> DialogFont() {
  return kit::TFont::New(CFONTNAME(), NFONTVSIZE(), NFONTHSIZE());
}

}  // namespace xb::framework
