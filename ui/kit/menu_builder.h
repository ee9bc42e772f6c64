// Building menus level by level: MENUBEGIN opens a level (a menu bar, a pop-up, or a window's
// system menu), MENUADDITEM adds an item to it, MENUEND closes it. Items reach the Windows menu
// (and their pictures the strip) only at MENUEND: the items of a menu bar with the bar flag,
// others without. A level closed inside another becomes the submenu of the last item added to
// the outer level, so a nested MENUBEGIN follows the item that opens it. Accelerators of every
// level gather in one pending table that the outermost menu takes at its MENUEND.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/xbase/value.h"
#include "ui/kit/menu.h"

namespace xb::ui {

std::shared_ptr<TMenu> MENUBEGIN(bool popup = false, bool system = false,
                                 MenuTarget* window = nullptr);
// Arguments by position (15): prompt (none: separator), message, checked, active, action, bitmap
// file, bitmap resource, (unused), action that replaces the 5th, key state (8 Ctrl, 16 Alt),
// virtual key, help flag, help id, when block, break flag.
std::shared_ptr<TMenuItem> MENUADDITEM(Args args);
std::shared_ptr<TMenu> MENUEND();
// The current level's menu and its number of items; null / nullopt when no level is open.
std::shared_ptr<TMenu> LASTMENU();
std::optional<int> LASTITEMPOS();
// The first item with that id among the direct items of every menu, in order of creation.
std::shared_ptr<TMenuItem> BUSCAITEM(int id);

}  // namespace xb::ui
