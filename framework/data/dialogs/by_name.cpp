#include "framework/data/dialogs/by_name.h"

#include "framework/data/startup.h"
#include "platform/kit/font.h"
#include "platform/xbase/function_table.h"
#include "ui/window/window.h"

namespace xb::framework {

std::shared_ptr<ui::TWindow> MainWindow() {
  const std::optional<Value> main = CallIfRegistered("OWND");
  if (!main || !main->IsObject()) return nullptr;
  return std::dynamic_pointer_cast<ui::TWindow>(main->object());
}

std::shared_ptr<kit::TFont> DialogFont(bool bold_smaller) {
  const int height = NFONTHSIZE() - (bold_smaller ? 2 : 0);
  return kit::TFont::New(CFONTNAME(), NFONTVSIZE(), height, bold_smaller);
}

}  // namespace xb::framework
