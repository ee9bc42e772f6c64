// Menus: menu bars, pop-up menus and the system menu, as numbered handles (HMENU) with Windows'
// calls and numbers, and accelerator tables. A menu belongs to the process until DestroyMenu
// (which also destroys its submenus); a menu set on a window with SetMenu is destroyed with the
// window, as on Windows.
//
// A window's menu bar is drawn in its frame under the caption (the client area shrinks by its
// rows); pressing it, Alt, F10 or Alt+letter starts the menu loop, which shows pop-up menus as
// windows of class "#32768" above every other window and sends the owner WM_INITMENU,
// WM_INITMENUPOPUP, WM_MENUSELECT, WM_MENUCHAR, WM_MEASUREITEM / WM_DRAWITEM (owner-drawn
// items, CtlType ODT_MENU, hwndItem = the menu handle) and, on a choice, WM_COMMAND (WM_SYSCOMMAND
// for the system menu). TrackPopupMenu runs the same loop for a pop-up menu at a point.
//
// Texts are Windows-1252; "&x" marks the mnemonic, "\t" starts the right-aligned accelerator
// column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/geometry.h"
#include "platform/gui/message.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/resource.h"

namespace xb::gui {

// A menu handle: never 0, above 0xFFFF (so never a 16-bit command id) and not reused while the
// process lives.
using Hmenu = uint32_t;

// Menu item flags (MF_*), Windows numbers.
inline constexpr uint32_t MF_STRING = 0x0000;
inline constexpr uint32_t MF_ENABLED = 0x0000;
inline constexpr uint32_t MF_UNCHECKED = 0x0000;
inline constexpr uint32_t MF_UNHILITE = 0x0000;
inline constexpr uint32_t MF_BYCOMMAND = 0x0000;
inline constexpr uint32_t MF_GRAYED = 0x0001;
inline constexpr uint32_t MF_DISABLED = 0x0002;
inline constexpr uint32_t MF_BITMAP = 0x0004;
inline constexpr uint32_t MF_CHECKED = 0x0008;
inline constexpr uint32_t MF_POPUP = 0x0010;
inline constexpr uint32_t MF_MENUBARBREAK = 0x0020;
inline constexpr uint32_t MF_MENUBREAK = 0x0040;
inline constexpr uint32_t MF_HILITE = 0x0080;
inline constexpr uint32_t MF_OWNERDRAW = 0x0100;
inline constexpr uint32_t MF_BYPOSITION = 0x0400;
inline constexpr uint32_t MF_SEPARATOR = 0x0800;
inline constexpr uint32_t MF_DEFAULT = 0x1000;
inline constexpr uint32_t MF_SYSMENU = 0x2000;
inline constexpr uint32_t MF_HELP = 0x4000;
inline constexpr uint32_t MF_MOUSESELECT = 0x8000;
inline constexpr uint32_t MFT_RADIOCHECK = 0x0200;
// GetMenuState / WM_MENUSELECT's "the menu closed": 0xFFFF flags with a null menu.
inline constexpr uint32_t kMenuStateInvalid = 0xFFFFFFFF;

// Stock pictures of MF_BITMAP items (HBMMENU_*): the maximised MDI child's system box and
// buttons in its frame's menu bar.
inline constexpr uintptr_t HBMMENU_SYSTEM = 1;
inline constexpr uintptr_t HBMMENU_MBAR_RESTORE = 2;
inline constexpr uintptr_t HBMMENU_MBAR_MINIMIZE = 3;
inline constexpr uintptr_t HBMMENU_MBAR_CLOSE = 5;

// TrackPopupMenu flags (TPM_*).
inline constexpr uint32_t TPM_LEFTBUTTON = 0x0000;
inline constexpr uint32_t TPM_RIGHTBUTTON = 0x0002;
inline constexpr uint32_t TPM_LEFTALIGN = 0x0000;
inline constexpr uint32_t TPM_CENTERALIGN = 0x0004;
inline constexpr uint32_t TPM_RIGHTALIGN = 0x0008;
inline constexpr uint32_t TPM_TOPALIGN = 0x0000;
inline constexpr uint32_t TPM_VCENTERALIGN = 0x0010;
inline constexpr uint32_t TPM_BOTTOMALIGN = 0x0020;
inline constexpr uint32_t TPM_NONOTIFY = 0x0080;
inline constexpr uint32_t TPM_RETURNCMD = 0x0100;

// WM_MENUCHAR answers (high word).
inline constexpr uint16_t MNC_IGNORE = 0;
inline constexpr uint16_t MNC_CLOSE = 1;
inline constexpr uint16_t MNC_EXECUTE = 2;
inline constexpr uint16_t MNC_SELECT = 3;

// MENUITEMINFO masks (MIIM_*), types (MFT_*) and states (MFS_*).
inline constexpr uint32_t MIIM_STATE = 0x0001;
inline constexpr uint32_t MIIM_ID = 0x0002;
inline constexpr uint32_t MIIM_SUBMENU = 0x0004;
inline constexpr uint32_t MIIM_DATA = 0x0020;
inline constexpr uint32_t MIIM_TYPE = 0x0010;
inline constexpr uint32_t MIIM_STRING = 0x0040;
inline constexpr uint32_t MIIM_BITMAP = 0x0080;
inline constexpr uint32_t MIIM_FTYPE = 0x0100;
inline constexpr uint32_t MFT_STRING = 0x0000;
inline constexpr uint32_t MFT_BITMAP = 0x0004;
inline constexpr uint32_t MFT_MENUBARBREAK = 0x0020;
inline constexpr uint32_t MFT_MENUBREAK = 0x0040;
inline constexpr uint32_t MFT_OWNERDRAW = 0x0100;
inline constexpr uint32_t MFT_SEPARATOR = 0x0800;
inline constexpr uint32_t MFT_RIGHTJUSTIFY = 0x4000;
inline constexpr uint32_t MFS_GRAYED = 0x0003;
inline constexpr uint32_t MFS_DISABLED = 0x0003;
inline constexpr uint32_t MFS_CHECKED = 0x0008;
inline constexpr uint32_t MFS_HILITE = 0x0080;
inline constexpr uint32_t MFS_DEFAULT = 0x1000;

// MENUINFO masks (MIM_*).
inline constexpr uint32_t MIM_MAXHEIGHT = 0x0001;
inline constexpr uint32_t MIM_BACKGROUND = 0x0002;
inline constexpr uint32_t MIM_HELPID = 0x0004;
inline constexpr uint32_t MIM_MENUDATA = 0x0008;
inline constexpr uint32_t MIM_STYLE = 0x0010;
inline constexpr uint32_t MIM_APPLYTOSUBMENUS = 0x80000000;

// GetMenuItemInfo / SetMenuItemInfo's record. fType and fState carry the MF_ bits of the item
// (types: string, bitmap, owner-drawn, separator, breaks, radio check, right-justify; states:
// grayed and disabled, checked, hilite, default). dwTypeData is the text; hbmpItem a bitmap
// handle (platform/gui/gdi_handles.h) or an HBMMENU_* number.
struct MenuItemInfo {
  uint32_t fMask = 0;
  uint32_t fType = 0;
  uint32_t fState = 0;
  uint32_t wID = 0;
  Hmenu hSubMenu = 0;
  uintptr_t dwItemData = 0;
  std::string dwTypeData;
  uintptr_t hbmpItem = 0;
};

// GetMenuInfo / SetMenuInfo's record. hbrBack is a brush handle (platform/gui/gdi_handles.h):
// the bar and its pop-ups are filled with it instead of the menu colour.
struct MenuInfo {
  uint32_t fMask = 0;
  uint32_t dwStyle = 0;
  uint32_t cyMax = 0;
  uint32_t hbrBack = 0;
  uint32_t dwContextHelpID = 0;
  uintptr_t dwMenuData = 0;
};

Hmenu CreateMenu();       // an empty menu bar
Hmenu CreatePopupMenu();  // an empty pop-up menu
// Destroys the menu and its submenus; false for a handle that is no menu.
bool DestroyMenu(Hmenu menu);
bool IsMenu(Hmenu menu);

// Items. `id_or_popup` is the command id, or the submenu's handle with MF_POPUP. `text` is the
// item's text (MF_STRING); `data` is the bitmap handle of an MF_BITMAP item (a gdi_handles
// number or HBMMENU_*) and the item data of an MF_OWNERDRAW item. A submenu given to an item
// belongs to the menu from then on. All return false when the menu or the item does not exist.
bool AppendMenu(Hmenu menu, uint32_t flags, uintptr_t id_or_popup, std::string_view text = {},
                uintptr_t data = 0);
// Before the item `item` (a command, or a position with MF_BYPOSITION; a position past the end
// or (uint32_t)-1 appends).
bool InsertMenu(Hmenu menu, uint32_t item, uint32_t flags, uintptr_t id_or_popup,
                std::string_view text = {}, uintptr_t data = 0);
// Replaces the item (its submenu is destroyed when the new item does not keep it).
bool ModifyMenu(Hmenu menu, uint32_t item, uint32_t flags, uintptr_t id_or_popup,
                std::string_view text = {}, uintptr_t data = 0);
// Removes the item; DeleteMenu also destroys its submenu, RemoveMenu leaves it to the caller.
// By command, the search goes down into submenus (as Windows).
bool DeleteMenu(Hmenu menu, uint32_t item, uint32_t flags);
bool RemoveMenu(Hmenu menu, uint32_t item, uint32_t flags);
// Return the item's previous MF_CHECKED / MF_GRAYED | MF_DISABLED bits, or -1 when it is missing.
int CheckMenuItem(Hmenu menu, uint32_t item, uint32_t flags);
int EnableMenuItem(Hmenu menu, uint32_t item, uint32_t flags);
// Checks `check` with a radio mark and unchecks the others of first..last (commands, or positions
// with MF_BYPOSITION). False when `check` is not among them.
bool CheckMenuRadioItem(Hmenu menu, uint32_t first, uint32_t last, uint32_t check, uint32_t flags);
// Highlights or unhighlights an item of a window's menu bar (MF_HILITE).
bool HiliteMenuItem(Hwnd hwnd, Hmenu menu, uint32_t item, uint32_t flags);

Hmenu GetSubMenu(Hmenu menu, int position);  // 0 when the item has no submenu
int GetMenuItemCount(Hmenu menu);            // -1 for no menu
// The command of the item at `position`; 0xFFFFFFFF for a submenu item or no item.
uint32_t GetMenuItemID(Hmenu menu, int position);
// The item's MF_ flags; for a submenu item the submenu's item count in the high byte of the
// low word with MF_POPUP; kMenuStateInvalid when it is missing.
uint32_t GetMenuState(Hmenu menu, uint32_t item, uint32_t flags);
// The item's text (empty for no item).
std::string GetMenuString(Hmenu menu, uint32_t item, uint32_t flags);
bool GetMenuItemInfo(Hmenu menu, uint32_t item, bool by_position, MenuItemInfo* info);
bool SetMenuItemInfo(Hmenu menu, uint32_t item, bool by_position, const MenuItemInfo& info);
bool InsertMenuItem(Hmenu menu, uint32_t item, bool by_position, const MenuItemInfo& info);
bool GetMenuInfo(Hmenu menu, MenuInfo* info);
bool SetMenuInfo(Hmenu menu, const MenuInfo& info);

// A window's menu bar. SetMenu replaces it (the old one is not destroyed) and redraws the frame;
// 0 removes it. Child windows have no menu bar (false).
bool SetMenu(Hwnd hwnd, Hmenu menu);
Hmenu GetMenu(Hwnd hwnd);
bool DrawMenuBar(Hwnd hwnd);
// The height of the window's menu bar (its rows of SM_CYMENU pixels), 0 without one.
int GetMenuBarHeight(Hwnd hwnd);
// The screen rectangle of the item at `position` of the window's menu bar or of a pop-up shown
// now; empty when it is not shown.
Rect GetMenuItemRect(Hwnd hwnd, Hmenu menu, int position);

// The window's system menu: made on first use from the standard one ("&Restaurar", "&Mover",
// "&Tamaño", "Mi&nimizar", "Ma&ximizar", separator, "&Cerrar\tAlt+F4", commands SC_*); the
// window's own copy may be changed. `revert` throws the copy away and returns 0.
Hmenu GetSystemMenu(Hwnd hwnd, bool revert);

// TrackPopupMenu: shows `menu` at the screen point (x, y) placed by the alignment flags (and kept
// on the screen) and runs the menu loop until a choice or a cancel (Esc, a click elsewhere).
// With TPM_RETURNCMD it returns the chosen command (0 for none) and sends nothing; otherwise
// it posts WM_COMMAND to `owner` and returns whether something was chosen. `exclude` (screen
// coordinates, TrackPopupMenuEx) is an area the menu must not cover.
int TrackPopupMenu(Hmenu menu, uint32_t flags, int x, int y, Hwnd owner);
int TrackPopupMenuEx(Hmenu menu, uint32_t flags, int x, int y, Hwnd owner, const Rect* exclude);
// Ends the menu loop running now (the loop returns as if cancelled).
bool EndMenu();
// Whether a menu loop runs now; its pop-up windows, outermost first.
bool IsMenuLoopRunning();
std::vector<Hwnd> ShownPopupMenus();

// Menus from our resource format (resource.h): LoadMenu builds a menu bar of the current resource
// module's template; 0 when there is none.
Hmenu LoadMenu(const ResourceName& name);

// ---------------------------------------------------------------------------------------------
// Accelerator tables.

using Haccel = uint32_t;

// ACCEL flags (F*), Windows numbers. Without FVIRTKEY `key` is a character (WM_CHAR).
inline constexpr uint8_t FVIRTKEY = 0x01;
inline constexpr uint8_t FNOINVERT = 0x02;
inline constexpr uint8_t FSHIFT = 0x04;
inline constexpr uint8_t FCONTROL = 0x08;
inline constexpr uint8_t FALT = 0x10;

struct Accel {
  uint8_t fVirt = 0;
  uint16_t key = 0;
  uint16_t cmd = 0;
};

// 0 for an empty table.
Haccel CreateAcceleratorTable(const std::vector<Accel>& entries);
bool DestroyAcceleratorTable(Haccel table);
std::vector<Accel> CopyAcceleratorTable(Haccel table);
// When `msg` is a key (WM_KEYDOWN / WM_SYSKEYDOWN, or WM_CHAR / WM_SYSCHAR for character
// entries) of an entry whose modifiers are exactly those held, sends `hwnd` WM_COMMAND with
// MakeWParam(cmd, 1) (WM_SYSCOMMAND when the command is in its system menu) and returns true.
// A command of a grayed or disabled item of the window's menu is not sent (the key is still
// taken), as on Windows; a command in the menu gets WM_INITMENU first.
bool TranslateAccelerator(Hwnd hwnd, Haccel table, const Msg& msg);

// The loop's accelerators: RunMessageLoop and ProcessPendingMessages pass every key message of a
// window inside `top` (a top-level window) through `table` for `top` before anything else, as a
// Windows program's own loop does. 0 removes the table. The table stays the caller's.
void SetWindowAccelerators(Hwnd top, Haccel table);
Haccel GetWindowAccelerators(Hwnd top);

}  // namespace xb::gui
