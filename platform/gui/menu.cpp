// Menus as numbered handles: creation, items, states, information records, the window's bar and
// its system menu, and menus from resource templates.
#include "platform/gui/menu.h"

#include <algorithm>

#include "platform/gui/menu_internal.h"
#include "platform/gui/window_internal.h"
#include "platform/xbase/context.h"
#include "platform/xbase/text.h"

namespace xb::gui {

namespace internal {

namespace {
constinit ContextSlot<MenuTableState> kMenuTableSlot("menus");
}  // namespace

MenuTableState& MenuTable() { return CurrentContext().Get(kMenuTableSlot); }

// Looks a handle up in the current context's table and returns its record, or null when the handle
// was never made or has been destroyed; DestroyMenuTree erases records from this map, so stale
// handles fail here rather than dangling.
MenuRecord* FindMenu(Hmenu menu) {
  auto& menus = MenuTable().menus;
  const auto it = menus.find(menu);
  return it == menus.end() ? nullptr : it->second.get();
}

// With MF_BYPOSITION, item is an index into this menu only; otherwise it is a command id, looked
// for among this menu's plain items first, then depth-first through submenus. owner and position,
// when given, receive the menu that actually holds the found item and its index there, because the
// match may sit in a nested submenu. Example: A = [id 5, popup B] and B = [id 7]; FindItem(A, 7,
// 0) misses in A's first pass, recurses into B, and sets owner B, position 0.
MenuItemRecord* FindItem(Hmenu menu, uint32_t item, uint32_t flags, Hmenu* owner, int* position) {
  MenuRecord* m = FindMenu(menu);
  if (m == nullptr) return nullptr;
  if (flags & MF_BYPOSITION) {
    // An out-of-range position fails here instead of clamping; InsertMenu and InsertMenuItem clamp
    // their own positions before they get this far.
    if (item >= m->items.size()) return nullptr;
    if (owner != nullptr) *owner = menu;
    if (position != nullptr) *position = static_cast<int>(item);
    return &m->items[item];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItemRecord& it = m->items[i];
    // Popup items are skipped in this pass, so only a plain item's command id can match here.
    if (it.sub == 0 && it.id == item) {
      if (owner != nullptr) *owner = menu;
      if (position != nullptr) *position = static_cast<int>(i);
      return &it;
    }
  }
  // Then the submenus, depth first; a submenu item is found by its handle too.
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItemRecord& it = m->items[i];
    if (it.sub == 0) continue;
    // The recursion runs before the handle comparison below, so an item inside the submenu wins
    // over the submenu's own handle being equal to item; the recursive call fills owner and
    // position itself.
    if (MenuItemRecord* found = FindItem(it.sub, item, flags, owner, position)) return found;
    if (it.sub == item) {
      if (owner != nullptr) *owner = menu;
      if (position != nullptr) *position = static_cast<int>(i);
      return &it;
    }
  }
  return nullptr;
}

// Drops everything the table keeps for one window: its bar, its system menu, its accelerators and
// its bar layout. Each entry is erased before DestroyMenu runs, so DestroyMenu's own pass over the
// bars no longer finds this window; DestroyMenu also takes the submenus with it.
void ForgetWindowMenus(Hwnd hwnd) {
  MenuTableState& t = MenuTable();
  if (auto it = t.bars.find(hwnd); it != t.bars.end()) {
    const Hmenu bar = it->second;
    t.bars.erase(it);
    DestroyMenu(bar);
  }
  if (auto it = t.systems.find(hwnd); it != t.systems.end()) {
    const Hmenu sys = it->second;
    t.systems.erase(it);
    DestroyMenu(sys);
  }
  t.window_accels.erase(hwnd);
  t.bar_layouts.erase(hwnd);
}

}  // namespace internal

using internal::FindItem;
using internal::FindMenu;
using internal::MenuItemRecord;
using internal::MenuRecord;
using internal::MenuTable;

namespace {

// Handles come from a counter that only increases, so a destroyed handle's number is not handed
// out again by the next call; the map owns each record through its unique_ptr.
Hmenu NewMenu(bool popup) {
  internal::MenuTableState& t = MenuTable();
  const Hmenu h = ++t.next;
  auto rec = std::make_unique<MenuRecord>();
  rec->popup = popup;
  t.menus[h] = std::move(rec);
  return h;
}

// The item an append, insert or modify describes.
MenuItemRecord MakeItem(uint32_t flags, uintptr_t id_or_popup, std::string_view text,
                        uintptr_t data) {
  MenuItemRecord it;
  // Position, popup, system-menu and mouse-select bits describe the call, not the item, so they
  // are stripped; MF_POPUP is put back only when id_or_popup names a live menu.
  it.flags = flags & ~(MF_BYPOSITION | MF_POPUP | MF_SYSMENU | MF_MOUSESELECT);
  // A popup flag with a handle that is not a menu falls to the else branch and the value is kept
  // as a 16-bit command id. Example: 0x12345 that is not a menu gives id 0x2345.
  if ((flags & MF_POPUP) && IsMenu(static_cast<Hmenu>(id_or_popup))) {
    it.sub = static_cast<Hmenu>(id_or_popup);
    it.flags |= MF_POPUP;
    // Attaching a menu as a submenu marks its record as a popup, even when it was made with
    // CreateMenu.
    FindMenu(it.sub)->popup = true;
  } else {
    it.id = static_cast<uint32_t>(id_or_popup & 0xFFFF);
  }
  // Bitmap, owner-draw and string items are exclusive: a bitmap item stores data as its bitmap, an
  // owner-draw item stores data as its item data, and a separator keeps no text.
  if (flags & MF_BITMAP) {
    it.bitmap = data;
  } else if (flags & MF_OWNERDRAW) {
    it.data = data;
  } else if (!(flags & MF_SEPARATOR)) {
    it.text = std::string(text);
  }
  return it;
}

// Windows redraws a bar when it changes only through DrawMenuBar; we keep the frame current
// whenever the window's bar is changed, which is what every caller asks for next.
void TouchBars() {
  // Every window that has a bar is marked for a frame repaint, not only the one whose bar holds
  // the changed menu; bar entries whose window record is gone are skipped.
  ++MenuTable().generation;
  for (const auto& [hwnd, bar] : MenuTable().bars) {
    if (internal::WindowRecord* w = internal::Find(hwnd)) w->nc_dirty = true;
  }
}

// Submenu handles are copied out first because erasing the record also destroys its items vector;
// the recursion then removes the whole tree beneath.
void DestroyMenuTree(Hmenu menu) {
  MenuRecord* m = FindMenu(menu);
  if (m == nullptr) return;
  std::vector<Hmenu> subs;
  for (const MenuItemRecord& it : m->items) {
    if (it.sub != 0) subs.push_back(it.sub);
  }
  MenuTable().menus.erase(menu);
  for (Hmenu s : subs) DestroyMenuTree(s);
}

// The item is erased from the owner FindItem reports, so a match inside a nested submenu leaves
// menu itself untouched. With destroy_sub false, as RemoveMenu passes, a detached submenu stays a
// live handle that the caller can reuse or destroy.
bool RemoveItem(Hmenu menu, uint32_t item, uint32_t flags, bool destroy_sub) {
  Hmenu owner = 0;
  int pos = -1;
  MenuItemRecord* it = FindItem(menu, item, flags, &owner, &pos);
  if (it == nullptr) return false;
  // The submenu handle is read before the erase, which invalidates it.
  const Hmenu sub = it->sub;
  MenuRecord* m = FindMenu(owner);
  m->items.erase(m->items.begin() + pos);
  if (destroy_sub && sub != 0) DestroyMenuTree(sub);
  TouchBars();
  return true;
}

// The state bits that GetMenuItemInfo reports in fState.
uint32_t StateBits(const MenuItemRecord& it) {
  return it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
}

}  // namespace

Hmenu CreateMenu() { return NewMenu(false); }
Hmenu CreatePopupMenu() { return NewMenu(true); }

// Bars showing this menu are dropped and their windows are marked for a frame repaint before the
// records go; TouchBars then bumps the generation and marks the bars that remain.
bool DestroyMenu(Hmenu menu) {
  if (FindMenu(menu) == nullptr) return false;
  internal::MenuTableState& t = MenuTable();
  for (auto it = t.bars.begin(); it != t.bars.end();) {
    if (it->second == menu) {
      if (internal::WindowRecord* w = internal::Find(it->first)) w->nc_dirty = true;
      it = t.bars.erase(it);
    } else {
      ++it;
    }
  }
  DestroyMenuTree(menu);
  TouchBars();
  return true;
}

bool IsMenu(Hmenu menu) { return FindMenu(menu) != nullptr; }

// The new item always goes at the end of menu itself, whatever flags hold.
bool AppendMenu(Hmenu menu, uint32_t flags, uintptr_t id_or_popup, std::string_view text,
                uintptr_t data) {
  MenuRecord* m = FindMenu(menu);
  if (m == nullptr) return false;
  m->items.push_back(MakeItem(flags, id_or_popup, text, data));
  TouchBars();
  return true;
}

bool InsertMenu(Hmenu menu, uint32_t item, uint32_t flags, uintptr_t id_or_popup,
                std::string_view text, uintptr_t data) {
  MenuRecord* m = FindMenu(menu);
  if (m == nullptr) return false;
  Hmenu owner = menu;
  int pos = -1;
  if (flags & MF_BYPOSITION) {
    // Positions past the end clamp to an append, e.g. item 10 in a menu of 3 items gives pos 3. By
    // command, the new item goes before the found one, inside whichever submenu holds it.
    pos = item >= m->items.size() ? static_cast<int>(m->items.size()) : static_cast<int>(item);
  } else if (FindItem(menu, item, flags, &owner, &pos) == nullptr) {
    return false;
  }
  MenuRecord* target = FindMenu(owner);
  target->items.insert(target->items.begin() + pos, MakeItem(flags, id_or_popup, text, data));
  TouchBars();
  return true;
}

bool ModifyMenu(Hmenu menu, uint32_t item, uint32_t flags, uintptr_t id_or_popup,
                std::string_view text, uintptr_t data) {
  // The whole record is replaced, so check, gray and other state bits that are not repeated in
  // flags are lost.
  MenuItemRecord* it = FindItem(menu, item, flags);
  if (it == nullptr) return false;
  const Hmenu old_sub = it->sub;
  MenuItemRecord fresh = MakeItem(flags, id_or_popup, text, data);
  *it = std::move(fresh);
  // The previous submenu tree is destroyed unless the new item keeps the same handle.
  if (old_sub != 0 && old_sub != it->sub) DestroyMenuTree(old_sub);
  TouchBars();
  return true;
}

bool DeleteMenu(Hmenu menu, uint32_t item, uint32_t flags) {
  return RemoveItem(menu, item, flags, true);
}

bool RemoveMenu(Hmenu menu, uint32_t item, uint32_t flags) {
  return RemoveItem(menu, item, flags, false);
}

// Returns the previous MF_CHECKED bit (0 or MF_CHECKED), or -1 when the item is not found.
// Unchecking also clears the radio mark. No TouchBars call is made here.
int CheckMenuItem(Hmenu menu, uint32_t item, uint32_t flags) {
  MenuItemRecord* it = FindItem(menu, item, flags);
  if (it == nullptr) return -1;
  const int old = static_cast<int>(it->flags & MF_CHECKED);
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  if (!(flags & MF_CHECKED)) it->flags &= ~MFT_RADIOCHECK;
  return old;
}

// Returns the previous gray and disabled bits, or -1 when the item is not found; only those two
// bits change.
int EnableMenuItem(Hmenu menu, uint32_t item, uint32_t flags) {
  MenuItemRecord* it = FindItem(menu, item, flags);
  if (it == nullptr) return -1;
  const int old = static_cast<int>(it->flags & (MF_GRAYED | MF_DISABLED));
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  TouchBars();
  return old;
}

// By position, the range must lie inside this menu and contain check; every item in the range,
// separators and popups included, is cleared, and check gets MF_CHECKED | MFT_RADIOCHECK. Example:
// first 1, last 3, check 2 clears items 1 and 3 and marks item 2. By command, only this menu's
// top-level plain items with ids in [first, last] are touched, and the result is false when no
// item has check's id, even though the others in range were cleared.
bool CheckMenuRadioItem(Hmenu menu, uint32_t first, uint32_t last, uint32_t check,
                        uint32_t flags) {
  MenuRecord* m = FindMenu(menu);
  if (m == nullptr) return false;
  if (flags & MF_BYPOSITION) {
    if (check < first || check > last || last >= m->items.size()) return false;
    for (uint32_t i = first; i <= last; ++i) {
      MenuItemRecord& it = m->items[i];
      it.flags &= ~(MF_CHECKED | MFT_RADIOCHECK);
      if (i == check) it.flags |= MF_CHECKED | MFT_RADIOCHECK;
    }
    return true;
  }
  if (check < first || check > last) return false;
  bool found = false;
  for (MenuItemRecord& it : m->items) {
    if (it.sub != 0 || it.IsSeparator() || it.id < first || it.id > last) continue;
    it.flags &= ~(MF_CHECKED | MFT_RADIOCHECK);
    if (it.id == check) {
      it.flags |= MF_CHECKED | MFT_RADIOCHECK;
      found = true;
    }
  }
  return found;
}

// Only the hilite bit changes, and only hwnd's frame is marked dirty; the generation is not
// bumped.
bool HiliteMenuItem(Hwnd hwnd, Hmenu menu, uint32_t item, uint32_t flags) {
  MenuItemRecord* it = FindItem(menu, item, flags | (flags & MF_BYPOSITION));
  if (it == nullptr) return false;
  it->flags = (it->flags & ~MF_HILITE) | (flags & MF_HILITE);
  if (internal::WindowRecord* w = internal::Find(hwnd)) w->nc_dirty = true;
  return true;
}

// Returns 0 for a plain item, a negative position, or a position past the end.
Hmenu GetSubMenu(Hmenu menu, int position) {
  MenuItemRecord* it = FindItem(menu, static_cast<uint32_t>(position), MF_BYPOSITION);
  return it == nullptr || position < 0 ? 0 : it->sub;
}

int GetMenuItemCount(Hmenu menu) {
  const MenuRecord* m = FindMenu(menu);
  return m == nullptr ? -1 : static_cast<int>(m->items.size());
}

// Returns 0xFFFFFFFF for a negative or out-of-range position and for popup items, which have no
// command id of their own.
uint32_t GetMenuItemID(Hmenu menu, int position) {
  if (position < 0) return 0xFFFFFFFF;
  MenuItemRecord* it = FindItem(menu, static_cast<uint32_t>(position), MF_BYPOSITION);
  if (it == nullptr || it->sub != 0) return 0xFFFFFFFF;
  return it->id;
}

// For a popup, the high byte holds its item count (mod 256) and the low byte its flags, with
// MF_POPUP added; e.g. a 3-item submenu with no state bits gives 0x300 | MF_POPUP. Plain items
// report their low 16 flag bits. kMenuStateInvalid means not found.
uint32_t GetMenuState(Hmenu menu, uint32_t item, uint32_t flags) {
  MenuItemRecord* it = FindItem(menu, item, flags);
  if (it == nullptr) return kMenuStateInvalid;
  if (it->sub != 0) {
    const uint32_t count = static_cast<uint32_t>(std::max(0, GetMenuItemCount(it->sub)));
    return ((count & 0xFF) << 8) | (it->flags & 0xFF) | MF_POPUP;
  }
  return it->flags & 0xFFFF;
}

// An empty string means either no such item or an item without text.
std::string GetMenuString(Hmenu menu, uint32_t item, uint32_t flags) {
  MenuItemRecord* it = FindItem(menu, item, flags);
  return it == nullptr ? std::string() : it->text;
}

// Only the fields selected in fMask are written. For a popup item, wID reports the submenu handle,
// matching how FindItem also finds a popup by its handle.
bool GetMenuItemInfo(Hmenu menu, uint32_t item, bool by_position, MenuItemInfo* info) {
  MenuItemRecord* it = FindItem(menu, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND);
  if (it == nullptr || info == nullptr) return false;
  const uint32_t mask = info->fMask;
  if (mask & (MIIM_FTYPE | MIIM_TYPE)) {
    info->fType = it->flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBREAK |
                               MF_MENUBARBREAK | MFT_RADIOCHECK | MF_HELP);
  }
  if (mask & MIIM_STATE) info->fState = StateBits(*it);
  if (mask & MIIM_ID) info->wID = it->sub != 0 ? it->sub : it->id;
  if (mask & MIIM_SUBMENU) info->hSubMenu = it->sub;
  if (mask & MIIM_DATA) info->dwItemData = it->data;
  if (mask & (MIIM_STRING | MIIM_TYPE)) info->dwTypeData = it->text;
  if (mask & MIIM_BITMAP) info->hbmpItem = it->bitmap;
  return true;
}

namespace {

// Copies only the fields fMask selects. Replacing a submenu destroys the old tree; a handle that
// is not a menu leaves the item with no submenu and without MF_POPUP. Unlike MakeItem, the new
// submenu's record is not marked as a popup.
void ApplyItemInfo(MenuItemRecord& it, const MenuItemInfo& info) {
  const uint32_t mask = info.fMask;
  if (mask & (MIIM_FTYPE | MIIM_TYPE)) {
    const uint32_t types = MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBREAK |
                           MF_MENUBARBREAK | MFT_RADIOCHECK | MF_HELP;
    it.flags = (it.flags & ~types) | (info.fType & types);
  }
  if (mask & MIIM_STATE) {
    const uint32_t states = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
    it.flags = (it.flags & ~states) | (info.fState & states);
  }
  if (mask & MIIM_ID) it.id = info.wID & 0xFFFF;
  if (mask & MIIM_SUBMENU) {
    if (it.sub != 0 && it.sub != info.hSubMenu) DestroyMenuTree(it.sub);
    it.sub = IsMenu(info.hSubMenu) ? info.hSubMenu : 0;
    it.flags = it.sub != 0 ? (it.flags | MF_POPUP) : (it.flags & ~MF_POPUP);
  }
  if (mask & MIIM_DATA) it.data = info.dwItemData;
  if (mask & (MIIM_STRING | MIIM_TYPE)) it.text = info.dwTypeData;
  if (mask & MIIM_BITMAP) it.bitmap = info.hbmpItem;
}

}  // namespace

bool SetMenuItemInfo(Hmenu menu, uint32_t item, bool by_position, const MenuItemInfo& info) {
  MenuItemRecord* it = FindItem(menu, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND);
  if (it == nullptr) return false;
  ApplyItemInfo(*it, info);
  TouchBars();
  return true;
}

// By position, the index clamps to the end. By command, an id that is not found appends to menu
// instead of failing, unlike InsertMenu.
bool InsertMenuItem(Hmenu menu, uint32_t item, bool by_position, const MenuItemInfo& info) {
  MenuItemRecord fresh;
  MenuItemInfo all = info;
  ApplyItemInfo(fresh, all);
  MenuRecord* m = FindMenu(menu);
  if (m == nullptr) return false;
  Hmenu owner = menu;
  int pos = static_cast<int>(m->items.size());
  if (by_position) {
    pos = std::min<int>(pos, static_cast<int>(item));
  } else if (FindItem(menu, item, MF_BYCOMMAND, &owner, &pos) == nullptr) {
    pos = static_cast<int>(m->items.size());
    owner = menu;
  }
  MenuRecord* target = FindMenu(owner);
  target->items.insert(target->items.begin() + pos, std::move(fresh));
  TouchBars();
  return true;
}

// Only the fields selected in fMask are written.
bool GetMenuInfo(Hmenu menu, MenuInfo* info) {
  const MenuRecord* m = FindMenu(menu);
  if (m == nullptr || info == nullptr) return false;
  if (info->fMask & MIM_BACKGROUND) info->hbrBack = m->back_brush;
  if (info->fMask & MIM_STYLE) info->dwStyle = m->style;
  if (info->fMask & MIM_MAXHEIGHT) info->cyMax = m->max_height;
  if (info->fMask & MIM_HELPID) info->dwContextHelpID = m->help_id;
  if (info->fMask & MIM_MENUDATA) info->dwMenuData = m->menu_data;
  return true;
}

// With MIM_APPLYTOSUBMENUS, the same info, flag included, is applied down the whole submenu tree.
bool SetMenuInfo(Hmenu menu, const MenuInfo& info) {
  MenuRecord* m = FindMenu(menu);
  if (m == nullptr) return false;
  if (info.fMask & MIM_BACKGROUND) m->back_brush = info.hbrBack;
  if (info.fMask & MIM_STYLE) m->style = info.dwStyle;
  if (info.fMask & MIM_MAXHEIGHT) m->max_height = info.cyMax;
  if (info.fMask & MIM_HELPID) m->help_id = info.dwContextHelpID;
  if (info.fMask & MIM_MENUDATA) m->menu_data = info.dwMenuData;
  if (info.fMask & MIM_APPLYTOSUBMENUS) {
    std::vector<Hmenu> subs;
    for (const MenuItemRecord& it : m->items) {
      if (it.sub != 0) subs.push_back(it.sub);
    }
    for (Hmenu s : subs) SetMenuInfo(s, info);
  }
  TouchBars();
  return true;
}

// ---------------------------------------------------------------------------------------------
// The window's bar.

bool SetMenu(Hwnd hwnd, Hmenu menu) {
  internal::WindowRecord* w = internal::Find(hwnd);
  // Child windows cannot carry a bar; a menu of 0 removes the bar.
  if (w == nullptr || w->IsChild()) return false;
  if (menu != 0 && !IsMenu(menu)) return false;
  internal::MenuTableState& t = MenuTable();
  // Only the generation is bumped here; the other windows' frames are left alone, unlike
  // TouchBars.
  ++t.generation;
  if (menu == 0) {
    t.bars.erase(hwnd);
  } else {
    t.bars[hwnd] = menu;
  }
  // The client area changes with the bar: the window hears of it as of a resize.
  const Rect client = GetClientRect(hwnd);
  // The client rect was read after the bars map changed, so WM_SIZE carries the size with the new
  // bar in place; it is always sent as SIZE_RESTORED.
  w->nc_dirty = true;
  internal::InvalidateTree(hwnd);
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MakeLParam(client.Width(), client.Height()));
  return true;
}

// A bar entry whose menu is no longer valid reads as 0.
Hmenu GetMenu(Hwnd hwnd) {
  const auto& bars = MenuTable().bars;
  const auto it = bars.find(hwnd);
  return it == bars.end() || !IsMenu(it->second) ? 0 : it->second;
}

// Only marks the frame for a repaint; it does not check that the window has a bar.
bool DrawMenuBar(Hwnd hwnd) {
  internal::WindowRecord* w = internal::Find(hwnd);
  if (w == nullptr) return false;
  w->nc_dirty = true;
  return true;
}

// Gives 0 for an unknown window; otherwise passes the width of the window record's rect to
// MenuBarHeightOf.
int GetMenuBarHeight(Hwnd hwnd) {
  const internal::WindowRecord* w = internal::Find(hwnd);
  if (w == nullptr) return 0;
  return internal::MenuBarHeightOf(hwnd, w->rect.Width());
}

// ---------------------------------------------------------------------------------------------
// The system menu.

namespace {

// The label with a non-ASCII letter goes through Cp1252FromUtf8; Close is the default item, with
// its key shown after the tab. system_of links the menu back to its window.
Hmenu MakeStandardSystemMenu(Hwnd hwnd) {
  const Hmenu m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, SC_RESTORE, "&Restaurar");
  AppendMenu(m, MF_STRING, SC_MOVE, "&Mover");
  AppendMenu(m, MF_STRING, SC_SIZE, Cp1252FromUtf8("&Tamaño"));
  AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimizar");
  AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximizar");
  AppendMenu(m, MF_SEPARATOR, 0);
  AppendMenu(m, MF_STRING | MF_DEFAULT, SC_CLOSE, "&Cerrar\tAlt+F4");
  FindMenu(m)->system_of = hwnd;
  return m;
}

}  // namespace

// Built on first request and kept per window. revert destroys the window's copy and returns 0, so
// the next call builds a fresh standard menu. A recorded handle that is no longer valid is
// replaced.
Hmenu GetSystemMenu(Hwnd hwnd, bool revert) {
  if (!IsWindow(hwnd)) return 0;
  internal::MenuTableState& t = MenuTable();
  auto it = t.systems.find(hwnd);
  if (revert) {
    if (it != t.systems.end()) {
      const Hmenu old = it->second;
      t.systems.erase(it);
      DestroyMenu(old);
    }
    return 0;
  }
  if (it != t.systems.end() && IsMenu(it->second)) return it->second;
  const Hmenu m = MakeStandardSystemMenu(hwnd);
  t.systems[hwnd] = m;
  return m;
}

// ---------------------------------------------------------------------------------------------
// Templates.

namespace {

// Popups are built bottom-up: each submenu is filled before it is appended. Only the template's
// low flag byte and its kMfHelp bit reach AppendMenu, while the kMf separator and popup bits
// choose the case. A separator ignores the entry's text and id.
void AddTemplateItems(Hmenu menu, const std::vector<MenuItemTemplate>& items) {
  for (const MenuItemTemplate& it : items) {
    if (it.flags & kMfSeparator) {
      AppendMenu(menu, MF_SEPARATOR, 0);
    } else if (it.flags & kMfPopup) {
      const Hmenu sub = CreatePopupMenu();
      AddTemplateItems(sub, it.items);
      AppendMenu(menu, (it.flags & 0xFF) | MF_POPUP | (it.flags & kMfHelp), sub, it.text);
    } else {
      AppendMenu(menu, (it.flags & 0xFF) | (it.flags & kMfHelp), static_cast<uintptr_t>(it.id),
                 it.text);
    }
  }
}

}  // namespace

// Returns 0 when no template has that name. The top menu comes from CreateMenu, so it is not a
// popup, while its submenus are.
Hmenu LoadMenu(const ResourceName& name) {
  const MenuTemplate* tmpl = FindMenuTemplate(name);
  if (tmpl == nullptr) return 0;
  const Hmenu menu = CreateMenu();
  AddTemplateItems(menu, tmpl->items);
  return menu;
}

}  // namespace xb::gui
