// TWCapture: a window object over a top-level window found by its title, for code that wants to
// act on a window the program already shows (send it messages, read its texts) through a window
// object of its own.
//
// Taking a window over never disturbs its owner: the captured handle does not enter the window
// list nor the handle registry, so the owner's object still receives the window's messages, and
// letting the capture go leaves the window and its owner's entries as they were.
#pragma once

#include <memory>
#include <string_view>

#include "ui/window/window.h"

namespace xb {
class FunctionTable;
}

namespace xb::tools {

class TWCapture : public ui::TWindow {
 public:
  ~TWCapture() override;
  const ClassInfo& Class() const override;

  // New (cCaption): WCapture of a text; any other argument only sets lCaptured false.
  static std::shared_ptr<TWCapture> New(const Value& caption);
  // Takes over the top-level window titled `caption` (compared without case): hWnd is its handle
  // and lCaptured true, or hWnd 0 and lCaptured false when none has that title.
  bool WCapture(std::string_view caption);

  bool lCaptured = false;
};

// TWCAPTURE by name: the object, before New.
void RegisterWindowCaptureFunctions(FunctionTable& table);

}  // namespace xb::tools
