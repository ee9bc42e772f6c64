// The wait (hourglass) and arrow cursors that long data operations show. The cursors belong to
// the window layer above this folder, which installs them with SetBusyCursorHook at start-up;
// until then (and in a program without windows) showing a cursor does nothing.
#pragma once

#include <functional>

namespace xb::framework {

// Called with true to show the wait cursor, false to show the arrow again.
using BusyCursorHook = std::function<void(bool busy)>;
// Installs `hook` and returns the previous one; an empty function restores the default.
BusyCursorHook SetBusyCursorHook(BusyCursorHook hook);

void CursorWait();
void CursorArrow();

// Shows the wait cursor while it lives and the arrow when it goes.
class ScopedWaitCursor {
 public:
  ScopedWaitCursor() { CursorWait(); }
  ~ScopedWaitCursor() { CursorArrow(); }
  ScopedWaitCursor(const ScopedWaitCursor&) = delete;
  ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;
};

}  // namespace xb::framework
