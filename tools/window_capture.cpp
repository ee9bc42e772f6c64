#include "tools/window_capture.h"

#include "platform/gui/window.h"
#include "platform/xbase/function_table.h"

namespace xb::tools {

TWCapture::~TWCapture() {
  // The handle is the owner's: the window layer must not forget the owner's object for it.
  hWnd = 0;
}

std::shared_ptr<TWCapture> TWCapture::New(const Value& caption) {
  auto capture = std::make_shared<TWCapture>();
  if (caption.IsText()) capture->WCapture(caption.text());
  return capture;
}

bool TWCapture::WCapture(std::string_view caption) {
  // An empty title is a title like any other (the kit's search takes it for "any title").
  gui::Hwnd found = 0;
  if (caption.empty()) {
    gui::EnumWindows([&found](gui::Hwnd h) {
      if (gui::GetWindowText(h).empty()) found = h;
      return found == 0;
    });
  } else {
    found = gui::FindWindow("", caption);
  }
  lCaptured = found != 0;
  hWnd = found;
  return lCaptured;
}

const ClassInfo& TWCapture::Class() const {
  static const ClassInfo info =
      ClassInfo("TWCAPTURE", &ui::TWindow::WindowClass())
          .Bind<&TWCapture::lCaptured>("lCaptured")
          .Method("New",
                  [](Object& self, Args a) -> Value {
                    auto& capture = static_cast<TWCapture&>(self);
                    capture.lCaptured = false;
                    if (a[0].IsText()) capture.WCapture(a[0].text());
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("WCapture", [](Object& self, Args a) -> Value {
            return Value::Logical(static_cast<TWCapture&>(self).WCapture(a[0].AsText()));
          });
  return info;
}

void RegisterWindowCaptureFunctions(FunctionTable& table) {
  table.Register("TWCAPTURE",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TWCapture>()); });
}

}  // namespace xb::tools
