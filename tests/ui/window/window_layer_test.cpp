/*
 * Checks what InstallWindowLayer and the start-up routine add to the window system and to runtime
 * error handling. Before the layer is installed, ProcessPendingMessages dispatches nothing posted
 * to a window; afterwards, posted messages reach the window procedure. Once installed, a division
 * by zero yields 0, and a fatal error writes Error.log in the current folder and ends through the
 * exit hook with code 1. The error handler's functions are also called by name with an error
 * object, and the start-up's hand cursor is shown while the mouse is over a button that asks for
 * it.
 */
#include "ui/window/window_layer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "framework/data/locks.h"
#include "platform/gui/message.h"
#include "platform/gui/window.h"
#include "platform/xbase/error_object.h"
#include "platform/xbase/ops.h"
#include "framework/data/startup.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/memvar.h"
#include "ui/kit/button.h"
#include "tests/ui/window/window_fixture.h"
#include "ui/window/error_handler.h"

namespace xb::ui::testing {
namespace {

using WindowLayerInstallTest = WindowLayerTest;

TEST_F(WindowLayerInstallTest, StartUpInstallsTheHandlerAndTheWindowSystemsMessagePump) {
  std::vector<uint32_t> received;
  gui::WindowClass wc;
  wc.name = "XbLayerTestWindow";
  // Only WM_APP is recorded, so messages sent while the window is created never enter `received`;
  // every message still goes on to DefWindowProc.
  wc.proc = [&](gui::Hwnd h, uint32_t msg, gui::WParam w, gui::LParam l) -> gui::LResult {
    if (msg == gui::WM_APP) received.push_back(msg);
    return gui::DefWindowProc(h, msg, w, l);
  };
  gui::RegisterClass(wc);
  const gui::Hwnd window = gui::CreateWindow(wc.name, "", gui::WS_POPUP, 0, 0, 10, 10, 0);
  gui::PostMessage(window, gui::WM_APP);

  // This first call shows that dispatching comes from InstallWindowLayer and not from
  // ProcessPendingMessages itself.
  framework::ProcessPendingMessages();
  EXPECT_TRUE(received.empty());  // nothing is dispatched before the layer is installed

  InstallWindowLayer();
  framework::ProcessPendingMessages();
  EXPECT_EQ(received, std::vector<uint32_t>{gui::WM_APP});

  // Every runtime error now reaches ERRORDIALOG.
  std::vector<int> exits;
  // The exit hook records the code instead of ending the test process; both hooks are put back at
  // the end of the test.
  ExitHook previous_exit = SetExitHook([&](int code) { exits.push_back(code); });
  InfoErrNewHook previous_info = SetInfoErrNewHook([](const Error&, const auto&) {});
  // A recoverable error: the division gives 0, whereas a non-number would come back as the -1
  // default of AsNumber.
  EXPECT_EQ(Divide(Value::Int(10), Value::Int(0)).AsNumber(-1), 0);
  Error fatal;
  fatal.gencode = kGenBound;
  fatal.description = "Bound error";
  // The report goes to the current folder: a folder of the test's own.
  const std::filesystem::path previous_folder = std::filesystem::current_path();
  char tmpl[] = "/tmp/xb-layer-XXXXXX";
  // mkdtemp fills in the six X's in place, so `tmpl` then names the folder it created; a null
  // result means no folder was made.
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::filesystem::current_path(tmpl);
  RaiseError(fatal);
  // The old folder is made current again before remove_all, so the process never stands in a
  // removed folder.
  std::filesystem::current_path(previous_folder);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(tmpl) / "Error.log"));
  std::filesystem::remove_all(tmpl);
  EXPECT_EQ(exits, std::vector<int>{1});
  SetInfoErrNewHook(std::move(previous_info));
  SetExitHook(std::move(previous_exit));
  SetErrorLevel(0);
  gui::DestroyWindow(window);
  gui::UnregisterClass(wc.name);
}

TEST_F(WindowLayerInstallTest, HandlerFunctionsAreCalledByNameWithAnErrorObject) {
  Error zero;
  zero.gencode = kGenZeroDiv;
  zero.subsystem = "BASE";
  zero.subcode = 1340;
  zero.description = "Zero divisor";
  zero.operation = "/";
  std::vector<Value> args = {Value::FromObject(NewErrorObject(zero))};
  const FunctionInfo* dialog = Functions().Find("ERRORDIALOG");
  const FunctionInfo* message = Functions().Find("ERRORMESSAGE");
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(dialog->fn(Args(std::span<Value>(args))).AsNumber(-1), 0);
  // ERRORMESSAGE builds "Error subsystem/subcode description: operation" from the object's fields.
  EXPECT_EQ(message->fn(Args(std::span<Value>(args))).AsText(), "Error BASE/1340 Zero divisor: /");
  for (const char* name : {"ERRORSYS", "ERRORLINK", "CGETINFO", "INFOVERSION", "DOBREAK"}) {
    EXPECT_NE(Functions().Find(name), nullptr) << name;
  }
}

TEST_F(WindowLayerInstallTest, StartUpMakesTheHandCursorThatButtonsShowUnderTheMouse) {
  InstallWindowLayer();
  const std::filesystem::path folder = std::filesystem::current_path();
  // ARRANQUE changes the current folder, so the folder is saved before the call and restored right
  // after it.
  framework::ARRANQUE();  // it makes the program's folder current
  std::filesystem::current_path(folder);
  ASSERT_TRUE(expr::Evaluate("OHAND()").IsObject()) << "the start-up's hand cursor";
  EXPECT_EQ(expr::Evaluate("OHAND():hCursor").AsNumber(),
            static_cast<double>(gui::LoadCursor(gui::IDC_HAND)));
  auto w = ShownWindow("Botones", 300, 120);
  // The button's constructor takes 17 positional arguments; those not set here stay
  // default-constructed Values.
  std::vector<Value> args(17);
  args[0] = Value::Int(20), args[1] = Value::Int(20), args[2] = Value::Text("Mano");
  args[3] = Value::FromObject(w), args[5] = Value::Int(100), args[6] = Value::Int(30);
  args[10] = Value::Logical(true);
  auto button = std::make_shared<TButton>();
  button->New(Args(std::span<Value>(args)));
  Memvars().Set("OBTN", Value::FromObject(button));
  // OCURSORHAND is reached through the expression engine, so the button is first stored as the
  // memvar OBTN, which "oBtn" finds.
  EXPECT_TRUE(expr::Evaluate("OCURSORHAND(oBtn)").AsLogical(false));
  driver_.MoveTo(button->hWnd, {10, 10});
  EXPECT_EQ(gui::GetCursor(), gui::LoadCursor(gui::IDC_HAND)) << "over the button";
  // (200, 40) lies inside the 300 x 120 window but away from the button, so the cursor returns to
  // the arrow.
  driver_.MoveTo(w->hWnd, {200, 40});
  EXPECT_EQ(gui::GetCursor(), gui::LoadCursor(gui::IDC_ARROW)) << "off it";
  Memvars().Release("OBTN");
}

}  // namespace
}  // namespace xb::ui::testing
