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
#include "ui/window/dialog.h"

const xb::gui::EmbeddedResources& DataDialogs();

namespace xb::framework::testing {

using namespace xb::literals;

// A variable and its get/set block.
struct Variable {
  std::shared_ptr<Value> cell = std::make_shared<Value>();
  Value block;
  explicit Variable(Value initial) {
    *cell = std::move(initial);
    auto c = cell;
    block = Value::FromBlock(MakeNativeBlock([c](Args a) {
      if (a.size() > 0) *c = a[0];
      return *c;
    }));
  }
  const Value& operator*() const { return *cell; }
  const Value* operator->() const { return cell.get(); }
};

// Arguments by position: `size` nils with the given ones (1-based) set.
inline std::vector<Value> Positional(std::size_t size,
                                     std::initializer_list<std::pair<int, Value>> set) {
  std::vector<Value> args(size);
  for (const auto& [index, value] : set) args[index - 1] = value;
  return args;
}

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
