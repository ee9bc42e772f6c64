// Fixture of the data layer's window tests: a modeless dialog built in memory to put fields on,
// the test driver, the data layer's dialog templates as the program's resources, and the
// window system put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/ui/kit/kit_fixture.h"
#include "ui/window/dialog.h"

const xb::gui::EmbeddedResources& DataDialogs();

namespace xb::framework::testing {

using namespace xb::literals;

// The kit fixture's variable with its get/set block, and arguments by position.
using ui::test::Positional;
using ui::test::Variable;

class DataWindowTest : public ::testing::Test {
 protected:
  // Functions of other modules that a test may stand in for.
  static constexpr const char* kStandIns[] = {"CACCESOMENU", "LCHKMENU", "CCODUSER",
                                              "TI_SELDESTINO", "OWND", "QZ_MSGDATE"};
  void SetUp() override {
    auto parsed = gui::ResourceModule::FromEmbedded(DataDialogs());
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    gui::SetExecutableResources(parsed.module);
  }
  void TearDown() override {
    // Stand-ins for other modules' functions outlive the context's reset: answer nil again.
    for (const char* name : kStandIns) Functions().Register(name, [](Args) { return Value(); });
    gui::DestroyAllWindows();
    driver_.Pump();
    gui::SetExecutableResources(nullptr);
  }
  // A modeless dialog of 400 x 300 pixels, made now and shown by Show().
  std::shared_ptr<ui::TDialog> MakeDialog() {
    ui::TDialog::Options o;
    o.top = 10;
    o.left = 10;
    o.bottom = 310;
    o.right = 410;
    o.title = "Prueba";
    o.pixel = true;
    dialog_ = ui::TDialog::New(o);
    return dialog_;
  }
  void Show() {
    ui::TDialog::ActivateOptions a;
    a.modal = false;
    dialog_->Activate(a);
    driver_.Pump();
    ASSERT_NE(dialog_->hWnd, 0u);
  }
  Value Owner() { return Value::FromObject(dialog_); }

  gui::TestDriver driver_;
  std::shared_ptr<ui::TDialog> dialog_;
};

}  // namespace xb::framework::testing
