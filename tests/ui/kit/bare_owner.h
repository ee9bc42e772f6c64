// A control owner without a window of its own that keeps the last control given to it: for tests
// of controls that need an owner only to be kept and to read its class and colours.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gui/color.h"
#include "ui/kit/control.h"

namespace xb::ui::test {

class BareOwner : public ControlOwner {
 public:
  explicit BareOwner(std::string class_name = "TWINDOW", gui::ColorRef text = 0,
                     gui::ColorRef pane = gui::kWhite)
      : class_name_(std::move(class_name)), text_(text), pane_(pane) {}

  gui::Hwnd OwnerHwnd() const override { return hwnd; }
  std::string_view OwnerClassName() const override { return class_name_; }
  gui::ColorRef OwnerClrText() const override { return text_; }
  gui::ColorRef OwnerClrPane() const override { return pane_; }
  gui::BrushPtr OwnerBrush() const override { return nullptr; }
  std::shared_ptr<kit::TFont> OwnerFont() const override { return nullptr; }
  void DefControl(std::shared_ptr<TControl> control) override { kept = std::move(control); }
  void AddControl(std::shared_ptr<TControl> control) override { kept = std::move(control); }

  gui::Hwnd hwnd = 0;
  std::shared_ptr<TControl> kept;

 private:
  std::string class_name_;
  gui::ColorRef text_, pane_;
};

}  // namespace xb::ui::test
