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
  if (!main || !main->IsObject()) return nullptr;
  return std::dynamic_pointer_cast<ui::TWindow>(main->object());
}

std::shared_ptr<kit::TFont> DialogFont(bool bold_smaller) {
  const int height = NFONTHSIZE() - (bold_smaller ? 2 : 0);
  return kit::TFont::New(CFONTNAME(), NFONTVSIZE(), height, bold_smaller);
}

std::shared_ptr<ui::TButton> ActionButton(ui::TDialog& dialog, int id, std::function<void()> action,
                                          bool cancels) {
  auto button = std::make_shared<ui::TButton>();
  std::vector<Value> args(10);
  args[0] = Value::Int(id);
  args[1] = Value::FromBlock(MakeNativeBlock([action = std::move(action)](Args) {
    action();
    return Value();
  }));
  args[2] = Value::FromObject(dialog.shared_from_this());
  args[9] = Value::Logical(cancels);
  button->ReDefine(Args(args));
  return button;
}

}  // namespace xb::framework
