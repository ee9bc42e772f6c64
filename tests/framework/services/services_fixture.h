// The services' dialog tests: drive C: in a temporary folder with the program in C:\PROG (the
// current folder), the services' dialog templates as the program's resources, and the windows a
// test leaves destroyed.
#pragma once

#include <gtest/gtest.h>

#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "tests/framework/data/data_fixture.h"

const xb::gui::EmbeddedResources& ServicesDialogs();

namespace xb::framework::testing {

class ServicesDialogTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    StartIn("PROG");
    auto module = gui::ResourceModule::FromEmbedded(ServicesDialogs());
    ASSERT_TRUE(module.ok()) << module.error;
    gui::SetExecutableResources(module.module);
  }
  void TearDown() override {
    gui::DestroyAllWindows();
    driver_.Pump();
    gui::SetExecutableResources(nullptr);
    DriveTest::TearDown();
  }

  gui::TestDriver driver_;
};

}  // namespace xb::framework::testing
