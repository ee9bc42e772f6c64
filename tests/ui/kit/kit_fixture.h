// A modeless dialog of the system built in memory, with helpers to put the kit's controls on it
// the way the framework's code does (New with its arguments by position) and to drive them.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "ui/window/dialog.h"

namespace xb::ui::test {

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

// A block that counts its calls and answers `answer`.
struct Counter {
  std::shared_ptr<int> calls = std::make_shared<int>(0);
  std::shared_ptr<Value> answer = std::make_shared<Value>();
  std::shared_ptr<std::vector<Value>> last_args = std::make_shared<std::vector<Value>>();
  Value block;
  Counter() {
    auto n = calls;
    auto a = answer;
    auto l = last_args;
    block = Value::FromBlock(MakeNativeBlock([n, a, l](Args args) {
      ++*n;
      l->assign(args.all().begin(), args.all().end());
      return *a;
    }));
  }
  int count() const { return *calls; }
};

// Arguments by position: `size` nils with the given ones set.
inline std::vector<Value> Positional(size_t size, std::initializer_list<std::pair<int, Value>> set) {
  std::vector<Value> args(size);
  for (const auto& [index, value] : set) args[index - 1] = value;  // 1-based as documented
  return args;
}

inline Value Num(double v) { return Value::Num(v); }
inline Value Text(std::string s) { return Value::Text(std::move(s)); }
inline Value Bool(bool b) { return Value::Logical(b); }

class KitDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TDialog::Options o;
    o.top = 10;
    o.left = 10;
    o.bottom = 310;
    o.right = 410;
    o.title = "Prueba";
    o.pixel = true;
    dialog_ = TDialog::New(o);
  }
  void TearDown() override { gui::DestroyAllWindows(); }

  // Shows the dialog modeless: the controls made so far get their windows.
  void Show() {
    TDialog::ActivateOptions a;
    a.modal = false;
    dialog_->Activate(a);
    driver_.Pump();
    ASSERT_NE(dialog_->hWnd, 0u);
  }
  // Makes a control of class T by New with `args` on the dialog.
  template <class T>
  std::shared_ptr<T> Make(std::vector<Value> args) {
    auto control = std::make_shared<T>();
    control->New(Args(std::span<Value>(args)));
    return control;
  }
  Value Owner() { return Value::FromObject(dialog_); }

  gui::TestDriver driver_;
  std::shared_ptr<TDialog> dialog_;
};

}  // namespace xb::ui::test
