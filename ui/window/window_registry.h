// The window objects' registry, shared by the files of this folder (not for use outside it): every
// live window of our classes by handle, the window list, the main and the default windows.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gui/message_ids.h"

namespace xb::ui {
class TWindow;
}

namespace xb::ui::window_registry {

// Handle -> object, for every window of our classes (linked or not: a modal dialog is not in the
// window list but its messages must still find it).
std::unordered_map<gui::Hwnd, TWindow*>& Handles();
// The window list (GETALLWIN): freed slots stay empty until a new window takes them.
std::vector<std::shared_ptr<TWindow>>& WindowList();
// The window new controls without an owner go on (SETWNDDEFAULT); null when none.
TWindow*& DefaultWindow();
// The first top-level window activated outside any message loop (WNDMAIN).
std::weak_ptr<TWindow>& MainWindow();

}  // namespace xb::ui::window_registry
