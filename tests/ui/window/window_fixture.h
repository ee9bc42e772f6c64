// Fixture of the window-layer tests: a manual clock, a test driver that answers message boxes
// from its queue and records them, the runtime functions registered, and every window, timer and
// hook put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/data/locks.h"
#include "framework/data/message_hook.h"
#include "platform/gui/message.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/os/clock.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/text.h"
#include "ui/window/window.h"
#include "ui/window/window_layer.h"

namespace xb::ui::testing {

using namespace xb::literals;

class WindowLayerTest : public ::testing::Test {
 protected:
  WindowLayerTest() : clock_guard_(clock_) { RegisterWindowFunctions(Functions()); }
  void TearDown() override {
    // What InstallWindowLayer puts in place goes with the context's reset before the next test;
    // the window system's state is not in the context yet.
    gui::DestroyAllWindows();
    gui::Msg m;
    while (gui::PeekMessage(&m, 0, gui::PM_REMOVE)) {
    }
  }

  // A window placed in pixels at (20, 20), `width` x `height`, activated.
  static std::shared_ptr<TWindow> ShownWindow(std::string title, int width, int height) {
    TWindow::NewOptions o;
    o.top = 20, o.left = 20, o.bottom = 20 + height - 1, o.right = 20 + width - 1;
    o.pixel = true;
    o.title = std::move(title);
    auto w = TWindow::New(o);
    w->Activate();
    return w;
  }

  // The last box the driver saw.
  const gui::MessageBoxRequest& LastBox() const { return driver_.boxes().back(); }

  static std::string W(std::string_view cp1252) { return std::string(cp1252); }

  os::ManualClock clock_;
  os::ScopedClock clock_guard_;
  gui::TestDriver driver_;
};

}  // namespace xb::ui::testing
