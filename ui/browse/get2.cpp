// TGet2: Up, Down and Tab end the edit as Enter does.
#include "ui/browse/get2.h"

#include "platform/gui/dialog.h"
#include "platform/xbase/function_table.h"

namespace xb::ui {

bool TGet2::lRegistered = false;

void TGet2::PassEnter() {
  if (hWnd == 0) return;
  const gui::Hwnd dialog = gui::GetParent(hWnd);
  if (dialog == 0 || !gui::IsDialog(dialog)) return;
  gui::Msg enter;
  enter.hwnd = hWnd;
  enter.message = gui::WM_KEYDOWN;
  enter.wParam = static_cast<gui::WParam>(gui::VK_RETURN);
  enter.lParam = 0;
  gui::IsDialogMessage(dialog, enter);
}

bool TGet2::KeyDown(int key, gui::LParam flags) {
  if (key == gui::VK_UP || key == gui::VK_DOWN) {
    PassEnter();
    return true;
  }
  // The dialog manager hands Tab over as a key only; it is the field's character.
  if (key == gui::VK_TAB) return KeyChar(gui::VK_TAB, flags);
  return TGet::KeyDown(key, flags);
}

bool TGet2::KeyChar(int key, gui::LParam flags) {
  if (key == gui::VK_TAB) {
    PassEnter();
    return true;
  }
  return TGet::KeyChar(key, flags);
}

gui::LResult TGet2::GetDlgCode(gui::LResult own) {
  return TGet::GetDlgCode(own) | gui::DLGC_WANTTAB;
}

const ClassInfo& TGet2::Class() const {
  // KeyDown and KeyChar by name reach the overrides through the control's class.
  static const ClassInfo& base = TGet().Class();
  static const ClassInfo info = ClassInfo("TGET2", &base);
  return info;
}

void RegisterGet2Functions(FunctionTable& table) {
  table.Register("TGET2",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TGet2>()); });
}

}  // namespace xb::ui
