// Enter and Esc typed in a field of a dialog that has no button 1, through the dialog's loop:
// Enter moves on to the next field and leaves the dialog open; Esc ends it with 2.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/controls.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "ui/window/dialog.h"

namespace xb::ui {
namespace dialog_enter {

TEST(DialogEnter, EnterInAFieldMovesOnAndEscEndsWithTwo) {
  gui::TestDriver driver;
  TDialog::Options options;
  options.title = "Prueba";
  options.pixel = true;
  options.width = 300;
  options.height = 160;
  auto dialog = TDialog::New(options);
  gui::Hwnd first = 0, second = 0;
  int result_after_enter = -1;
  dialog->bStart = [&] {
    const uint32_t style = gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP | gui::WS_BORDER;
    first = gui::CreateWindow(gui::kEditClass, "uno", style, 10, 10, 120, 22, dialog->hWnd, 101);
    second = gui::CreateWindow(gui::kEditClass, "dos", style, 10, 40, 120, 22, dialog->hWnd, 102);
    gui::SetFocus(first);
    driver.Pump();
    driver.PressKey(gui::VK_RETURN);
    result_after_enter = dialog->nResult;
    EXPECT_EQ(gui::GetFocus(), second) << "Enter moves on to the next field";
    driver.PressKey(gui::VK_ESCAPE);
  };
  dialog->Activate({});
  EXPECT_EQ(result_after_enter, 0) << "Enter does not end a dialog without a button 1";
  EXPECT_EQ(dialog->nResult, 2) << "Esc ends it with 2";
  gui::DestroyAllWindows();
}

}  // namespace dialog_enter
}  // namespace xb::ui
