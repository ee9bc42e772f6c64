// The menus' private state and the helpers menu.cpp, menu_draw.cpp, menu_track.cpp,
// accelerator.cpp and the frame code share. Not for use outside platform/gui.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/window.h"

namespace xb::gui::internal {

struct MenuItemRecord {
  uint32_t flags = 0;  // MF_ bits, MF_POPUP when `sub` is set; never MF_BYPOSITION
  uint32_t id = 0;
  Hmenu sub = 0;
  std::string text;
  uintptr_t bitmap = 0;  // MF_BITMAP: a gdi_handles number or HBMMENU_*
  uintptr_t data = 0;    // item data (owner-drawn items get it back)

  bool IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }
  bool IsGrayed() const { return (flags & (MF_GRAYED | MF_DISABLED)) != 0; }
};

struct MenuRecord {
  bool popup = false;
  std::vector<MenuItemRecord> items;
  uint32_t back_brush = 0;  // MIM_BACKGROUND; 0: the menu colour
  uint32_t style = 0;
  uint32_t max_height = 0;
  uint32_t help_id = 0;
  uintptr_t menu_data = 0;
  Hwnd system_of = 0;  // the window whose system menu this is
};

// A window's bar laid out: the items relative to the bar's top-left corner, kept while the menus
// (generation) and the width stay the same.
struct BarLayoutCache {
  uint64_t generation = 0;
  Hmenu menu = 0;
  int width = -1;
  std::vector<Rect> items;
  int height = 0;
};

struct MenuTableState {
  std::map<Hmenu, std::unique_ptr<MenuRecord>> menus;
  Hmenu next = 0x10000;
  std::map<Hwnd, Hmenu> bars;     // SetMenu
  std::map<Hwnd, Hmenu> systems;  // GetSystemMenu copies
  std::map<uint32_t, std::vector<Accel>> accels;
  uint32_t next_accel = 0x20000;
  std::map<Hwnd, Haccel> window_accels;
  bool alt_alone = false;  // Alt went down and nothing else since
  uint64_t generation = 1;  // goes up with every change a bar's layout may depend on
  std::map<Hwnd, BarLayoutCache> bar_layouts;
};

MenuTableState& MenuTable();
MenuRecord* FindMenu(Hmenu menu);
// The item by command (searching submenus; `owner` gets the menu that holds it) or by position.
MenuItemRecord* FindItem(Hmenu menu, uint32_t item, uint32_t flags, Hmenu* owner = nullptr,
                         int* position = nullptr);
// Called when a window goes away: its menu bar and system menu are destroyed.
void ForgetWindowMenus(Hwnd hwnd);
// The height of the bar of a top-level window with its frame (0 without a menu).
int MenuBarHeightOf(Hwnd hwnd, int width);

// Layout and drawing (menu_draw.cpp).
FontPtr MenuFont();
// The items' rectangles of a window's bar, in window coordinates.
std::vector<Rect> BarItemRects(Hwnd hwnd);
// The bar's rectangle in window coordinates (empty without a menu).
Rect BarRect(Hwnd hwnd);
// Draws the bar into the window's frame (part of WM_NCPAINT); `selected` is the item shown
// pressed (-1 none).
void PaintMenuBar(Dc& dc, Hwnd hwnd, int selected);
// A pop-up's size (frame included) and its items' rectangles in client coordinates; owner-drawn
// items are measured by asking `owner`.
struct PopupLayout {
  Size client;
  std::vector<Rect> items;
};
PopupLayout LayOutPopup(Hmenu menu, Hwnd owner);
void PaintPopup(Dc& dc, Hmenu menu, Hwnd owner, const PopupLayout& layout, int selected);
// The brush of a menu's background (its MIM_BACKGROUND or the menu colour).
BrushPtr MenuBackground(Hmenu menu);
// The mnemonic of an item text ("&x" → 'x', lower case), 0 when none.
char MnemonicOf(const std::string& text);

// A bit of WM_SYSKEYUP's lParam that Windows leaves reserved: Alt was pressed and released with
// no other key between (the menu bar is entered then).
inline constexpr LParam kAltReleasedAlone = static_cast<LParam>(1) << 26;

// The menu loop (menu_track.cpp): keys and mouse messages while it runs.
bool RouteThroughMenu(const Msg& msg);
// Enters the bar of `hwnd` from the keyboard: `key` 0 selects the first item, a character opens
// the item with that mnemonic, ' ' the system menu.
void StartKeyboardMenu(Hwnd hwnd, int key);
// A press on the bar of `hwnd` at the screen point.
void StartMenuFromPress(Hwnd hwnd, Point screen);
// A press on the caption's icon (SC_MOUSEMENU): the system menu under the icon `icon` (screen
// coordinates); a second press on the icon soon after closes the window, as a double click does.
void StartSystemMenuFromPress(Hwnd hwnd, Rect icon);
// SC_MOVE / SC_SIZE from the keyboard: arrows move the window (or its right and bottom edges)
// by 8 pixels, Enter keeps the result, Esc puts the window back.
void MoveOrSizeByKeyboard(Hwnd hwnd, bool size);
// Whether the window is a pop-up menu of the loop (class "#32768").
bool IsPopupMenuWindow(Hwnd hwnd);
// The bar item shown selected by the running loop for `hwnd` (-1 none).
int SelectedBarItem(Hwnd hwnd);

// MDI (mdi.cpp): the client class, a frame's client (0 when none), whether a child is its
// client's active one (its caption is drawn active).
void RegisterMdiClientClass();
Hwnd MdiClientOfFrame(Hwnd frame);
bool IsActiveMdiChild(Hwnd child);

// The accelerators of the loop (accelerator.cpp): a frame's MDI keys, then the table of the
// window's top-level window (SetWindowAccelerators).
bool TranslateLoopAccelerators(const Msg& msg);

}  // namespace xb::gui::internal
