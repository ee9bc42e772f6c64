// TWCapture by name on a window the program shows: found by its title, and letting the capture
// go leaves the owner's object in the window list and still answering the window's mouse.
#include <gtest/gtest.h>

#include "platform/xbase/function_table.h"
#include "tests/tools/test_tool_fixture.h"
#include "tools/dialog_controls.h"
#include "tools/window_capture.h"

namespace xb::tools {
namespace {

// Every test builds its own TWindow and ends it before returning. The fixture's driver_ supplies
// the clicks and the clock.
class WindowCaptureTest : public test::TestToolTest {
 protected:
  // TWCAPTURE():New(argument), the way stored code makes one.
  static std::shared_ptr<Object> Capture(Value argument) {
    // The class is looked up through the registry, the way stored code reaches it. If nothing
    // comes back, the expectation fails and the helper returns null, so the caller's ASSERT stops
    // the test.
    const Value blank = CallRegisteredOrNil("TWCAPTURE");
    EXPECT_TRUE(blank.IsObject());
    if (!blank.IsObject()) return nullptr;
    std::vector<Value> args = {std::move(argument)};
    // New gets the single argument. A result that is not an object also yields null.
    const Value made = blank.object()->Send("New", Args(args));
    EXPECT_TRUE(made.IsObject());
    return made.IsObject() ? made.object() : nullptr;
  }
};

TEST_F(WindowCaptureTest, TakesOverTheWindowOfThatTitleAndLeavesItToItsOwner) {
  // The title's case differs from the text captured below, so finding the window shows that the
  // title match ignores case.
  auto window = ui::TWindow::New(100, 100, 300, 400, "Alta de Clientes", 0, true);
  ASSERT_NE(window, nullptr);
  const gui::Hwnd hwnd = window->hWnd;
  gui::ShowWindow(hwnd, gui::SW_SHOW);
  // This snapshot is compared once while the capture lives and again after it is released.
  const std::vector<std::shared_ptr<ui::TWindow>> list_before = ui::GETALLWIN();
  int clicks = 0;
  // Counts the left clicks that reach the owner's block. A click made while the capture holds the
  // window must still reach it.
  window->bLClicked = ToolBlock([&clicks](Args) {
    ++clicks;
    return Value();
  });
  {
    // The test's only reference to the capture lives in this block, so leaving the block releases
    // it.
    std::shared_ptr<Object> capture = Capture(Value::Text("alta de clientes"));
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->ClassName(), "TWCAPTURE");
    EXPECT_TRUE(capture->GetData("lCaptured").AsLogical(false));
    // hWnd is kept as a number, so the handle is compared as a double.
    EXPECT_EQ(capture->GetData("hWnd").AsNumber(0), static_cast<double>(hwnd));
    driver_.ClickAt(hwnd, {20, 20});
    EXPECT_EQ(clicks, 1) << "the owner keeps its window";
    EXPECT_EQ(ui::GETALLWIN(), list_before) << "nor does the capture enter the window list";
  }
  EXPECT_EQ(ui::GETALLWIN(), list_before);
  ASSERT_TRUE(gui::IsWindow(hwnd));
  driver_.AdvanceClock(2000);  // not a double click
  driver_.ClickAt(hwnd, {20, 20});
  EXPECT_EQ(clicks, 2) << "the capture let go, the window's mouse still reaches its owner";

  // WCapture again, on a title no window has: nothing captured.
  std::shared_ptr<Object> capture = Capture(Value::Text("Alta de Clientes"));
  // The title "Alta de Clientes" still names a live window, so this object starts captured. The
  // WCapture call below with an unknown title must then clear lCaptured and set hWnd to 0.
  ASSERT_NE(capture, nullptr);
  std::vector<Value> missing = {Value::Text("Alta de Proveedores")};
  EXPECT_FALSE(capture->Send("WCapture", Args(missing)).AsLogical(true));
  EXPECT_FALSE(capture->GetData("lCaptured").AsLogical(true));
  EXPECT_EQ(capture->GetData("hWnd").AsNumber(-1), 0);
  window->End();
}

// Nil, a number (even this window's own handle) and an unknown title must each leave lCaptured
// false and hWnd 0.
TEST_F(WindowCaptureTest, ANewWithoutATitleCapturesNothing) {
  auto window = ui::TWindow::New(100, 100, 300, 400, "Alta de Clientes", 0, true);
  ASSERT_NE(window, nullptr);
  struct Case {
    const char* name;
    Value argument;
  };
  const Case cases[] = {
      {"nil", Value()}, {"a number", Value::Int(static_cast<int64_t>(window->hWnd))},
      {"a title no window has", Value::Text("Proveedores")}};
  for (const Case& c : cases) {
    std::shared_ptr<Object> capture = Capture(c.argument);
    ASSERT_NE(capture, nullptr) << c.name;
    EXPECT_FALSE(capture->GetData("lCaptured").AsLogical(true)) << c.name;
    EXPECT_EQ(capture->GetData("hWnd").AsNumber(-1), 0) << c.name;
  }
  // The window must survive captures that found nothing.
  EXPECT_TRUE(gui::IsWindow(window->hWnd));
  window->End();
}

}  // namespace
}  // namespace xb::tools
