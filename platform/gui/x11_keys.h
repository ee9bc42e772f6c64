// Keys of an X keyboard as the system's virtual keys. Private to platform/gui.
#pragma once

namespace xb::gui::internal {

// The virtual key (VK_*) of an X keysym as the unshifted key gives it; 0 for a key without one.
int VirtualKeyOfKeysym(unsigned long keysym);

}  // namespace xb::gui::internal
