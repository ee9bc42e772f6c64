// What the combo box asks of the list box it drops down. Private to platform/gui.
#pragma once

#include <cstdint>

#include "platform/gui/geometry.h"
#include "platform/gui/message_ids.h"

namespace xb::gui::internal {

// Who a list box reports to: the window that gets its notifications, WM_MEASUREITEM and
// WM_DRAWITEM, and the control id, kind and handle those carry. A plain list box reports to its
// parent as itself; a combo box's drop-down list reports as the combo box.
struct ListOwner {
  Hwnd notify = 0;
  int id = 0;
  uint32_t ctl_type = ODT_LISTBOX;
  Hwnd item = 0;
  bool owner_draw = false;
  bool has_strings = true;
  bool sorted = false;
  bool notify_changes = true;  // LBN_* notifications (a combo's list tells the combo itself)
};
void SetListOwner(Hwnd list, const ListOwner& owner);

// The item under a client point of the list (-1 for none) and the list's row height.
int ListItemAt(Hwnd list, Point client);
int ListItemHeight(Hwnd list);
// Moves the selection by a key (arrows, Home, End, page keys); returns whether it changed.
bool ListMoveByKey(Hwnd list, int vk);

}  // namespace xb::gui::internal
