// TMenu, TMenuItem and TAccTable: the kit's menu bar, pop-up and system-menu objects on the
// window system's menus (platform/gui/menu.h). A menu holds its items in order; an item runs its
// action block (with the item) when its command comes, unless its when block says no; an item
// whose action is a TMenu opens that submenu. Item commands are numbered from 20001, shared by
// every item of the process, and never equal a live menu handle. Accelerator keys of items
// (nVKState, nVirtKey) go into the accelerator table of the outermost menu, which the window's
// message loop then honours.
//
// The standard English submenus (AddFile, AddEdit, AddMdi, AddHelp) send their operations to the
// menu's window through MenuTarget, which the window classes implement.
//
// Item pictures. An item may carry a picture (a .bmp file or a bitmap resource, cBitmap names it).
// Pictures are not kept one bitmap per item: each distinct name (compared exactly) is copied once
// into one strip of 16 x 16 slots shared by the process (slot n at x = n * 16 + 1); the item keeps
// its slot (nBitmap) and a 16 x 1 placeholder as its hBitmap. The items of pop-ups and submenus
// are owner-drawn (every active item with a prompt, and any item with a picture) and drawn by
// MENUDRAWITEM (menu_draw.h): the picture from the strip at the left, the text at x = 25.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/display.h"
#include "platform/gui/menu.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/object.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TMenu;

// What the standard submenus ask of the menu's window: the named operation ("Tile",
// "TileHorizontal", "Cascade", "NextWindow", "ArrangeIcons", "IconizeAll", "CloseAll", "UnDo",
// "ReDo", "Cut", "Copy", "Paste", "Delete", "SelectAll", "Find", "FindNext", "Replace",
// "Properties", "Open", "Print", "End") and the number of MDI children (for the enabling rules).
class MenuTarget {
 public:
  virtual ~MenuTarget() = default;
  virtual gui::Hwnd MenuWindow() const = 0;
  virtual void MenuOperation(std::string_view name) = 0;
  virtual int MdiChildCount() const { return 0; }
  // The window's help topic for a menu without one of its own (0: the help index).
  virtual int MenuHelpTopic() const { return 0; }
  // Where the window keeps the pop-up being tracked (oPopup) and its system menu object
  // (oSysMenu); null when it keeps none.
  virtual std::shared_ptr<TMenu>* PopupSlot() { return nullptr; }
  virtual std::shared_ptr<TMenu>* SysMenuSlot() { return nullptr; }
};

class TMenuItem : public Object {
 public:
  const ClassInfo& Class() const override;

  // New(prompt, message, checked, active, action, ..., key state, virtual key, help flag, help
  // id, when block, break flag): a new command id. An empty prompt is a separator.
  static std::shared_ptr<TMenuItem> New(std::string_view prompt, std::string_view message = {},
                                        bool checked = false, bool active = true,
                                        Value action = {}, int vk_state = 0, int virt_key = 0,
                                        bool help = false, int help_id = 0, Value when = {},
                                        bool brk = false);
  // New by name, arguments by position: prompt, message, checked, active, action, bitmap file,
  // bitmap resource, key state, virtual key, help flag, help id, when block, break flag.
  void New(Args args);
  // A submenu item: the prompt opens `submenu`.
  static std::shared_ptr<TMenuItem> NewPopup(std::string_view prompt, std::shared_ptr<TMenu> submenu,
                                             std::string_view message = {});

  // SetCheck, Enable, Disable: the flag and the Windows state (a submenu's item: the whole
  // submenu's items too). SetPrompt changes the text and redraws the owner's bar.
  void SetCheck(bool on);
  void Enable();
  void Disable();
  void SetPrompt(std::string_view prompt);
  std::shared_ptr<TMenu> SubMenu() const;
  // The picture of a file that exists (read) or of a resource name (loaded; the resource wins);
  // cBitmap names it. Nothing is reported when neither loads.
  void LoadPicture(std::string_view file, const Value& resource);
  // ReDefine: the state of the item `id` of `menu` (default: this item's menu; this item when
  // none has the id) with every given argument applied, written back into
  // that item and onto the Windows menu.
  struct Changes {
    std::optional<std::string> prompt, message;
    std::optional<bool> checked, active;
    std::optional<Value> action, when;
    std::optional<int> vk_state, virt_key, help_id;
  };
  std::shared_ptr<TMenuItem> ReDefine(const Changes& changes, TMenu* menu = nullptr, int id = 0);
  // The help topic: its own, else its menu's.
  int HelpTopic() const;
  // Removes the item from its menu (ending its submenu) and from the Windows menu.
  void Destroy();
  // Lets the item's own picture go (the shared placeholder stays).
  void End();
  // The object format of Save / Load (see menu_store.cpp).
  std::string Save() const;
  bool Load(std::string_view data);

  std::string cPrompt;
  std::string cMsg;
  int nId = 0;
  int nHelpId = 0;
  Value bAction;  // a block, or a TMenu object for a submenu
  Value bWhen;
  bool lActive = true;
  bool lBreak = false;
  bool lChecked = false;
  bool lHelp = false;
  int nVKState = 0;  // the kit's accelerator flags: 4 Shift, 8 Ctrl, 16 Alt
  int nVirtKey = 0;
  TMenu* oMenu = nullptr;  // the menu that holds the item (borrowed)
  Value Cargo;
  std::string cVarName;
  std::string cWebAction;
  std::string cBitmap;      // the picture's name (file path or resource name), empty: none
  gui::BitmapPtr hBitmap;   // the item's picture; the strip's placeholder once in the strip
  int nBitmap = 0;          // the slot in the strip, 0: none

  // The last id given out (items take the next one); shared by all items.
  static int nInitId;
};

class TAccTable : public Object {
 public:
  const ClassInfo& Class() const override;
  // Add(virtual key, key state, id): the key state in the kit's flags (4 Shift, 8 Ctrl, 16 Alt).
  void Add(int virt_key, int vk_state, int id);
  // The table for the window system (made when first asked and after every Add); 0 when empty.
  gui::Haccel hAccel();
  void End();
  ~TAccTable() override;

  std::vector<gui::Accel> aKeys;

 private:
  gui::Haccel handle_ = 0;
  bool dirty_ = true;
};

class TMenu : public Object {
 public:
  ~TMenu() override;
  const ClassInfo& Class() const override;

  // New(popup flag, window): a pop-up or a menu bar; with a window it becomes the window's bar
  // (its accelerator table joins the window's loop).
  // `into`: the object to set up (TMENU():New(...) from an expression), else a new one.
  static std::shared_ptr<TMenu> New(bool popup = false, MenuTarget* window = nullptr,
                                    std::shared_ptr<TMenu> into = nullptr);
  // NewSys(window): the window's system menu.
  static std::shared_ptr<TMenu> NewSys(MenuTarget* window);
  // ReDefine(resource name, popup flag): a menu from the resource module's template; the items
  // are built from the Windows menu. Null when there is no such template.
  static std::shared_ptr<TMenu> ReDefine(const gui::ResourceName& name, bool popup = false,
                                         std::shared_ptr<TMenu> into = nullptr);

  // Add(item, bar flag): appends the item (a submenu item adds its submenu); its accelerator goes
  // into this menu's table.
  void Add(std::shared_ptr<TMenuItem> item, bool bar = false);
  // Insert(item, position): before the item at the 1-based position (appends past the end).
  void Insert(std::shared_ptr<TMenuItem> item, int position);
  // Command(id): the item's action: a when block that yields false stops it. In a pop-up being
  // tracked the item is kept and run after tracking. True when an item of the menu had the id.
  bool Command(int id);
  // The item with that id, or whose submenu has that handle (depth first); null.
  std::shared_ptr<TMenuItem> GetMenuItem(int id_or_handle) const;
  // Initiate: every item's when block enables or disables it.
  void Initiate();
  // Activate(row, column, window, end): tracks this pop-up at the window's client point; the
  // chosen item's action runs after tracking. With `owner` (the window's object) this menu is its
  // oPopup while tracking, and with `end` a pop-up the window had is ended first and this one
  // after tracking. Returns the chosen id (0 for none).
  int Activate(int row, int col, gui::Hwnd window, MenuTarget* owner = nullptr, bool end = true);
  // SetMenu: makes the menu the window's bar (and its accelerators the loop's).
  void SetTo(MenuTarget* window);
  // The item's picture into the strip (see the header comment); returns the slot.
  int LoadBmp(TMenuItem& item);
  // The submenu with that handle (depth first), the pop-up of the process with it; null.
  std::shared_ptr<TMenu> GetSubMenu(gui::Hmenu handle) const;
  static std::shared_ptr<TMenu> GetPopup(gui::Hmenu handle);
  int HelpTopic() const;
  // Highlights / unhighlights the item at the 1-based position of the owner's bar.
  void Hilite(int position);
  void UnHilite(int position);
  // The owner's SetMenu with this menu again.
  void Refresh();
  // A system menu goes back to the standard one, another is destroyed; an empty bar replaces it.
  void Reset();
  // Destroys the items, last first.
  void DelItems();
  // Ends every item (through submenus) and leaves the list of all menus.
  void Destroy();
  std::string Save() const;
  bool Load(std::string_view data);
  void Disable();
  void Enable();
  // End: detaches it from its window and destroys the Windows menu and the accelerator table.
  void End();

  // The kit's standard submenus (English), appended to this menu.
  void AddFile();
  void AddEdit();
  void AddMdi();
  // AddHelp(title, copyright): its "&About..." item shows the about box with these two texts.
  void AddHelp(std::string_view title = {}, std::string_view copyright = {});

  // The status text of an item (WM_MENUSELECT), empty when none.
  std::string MessageOf(int id) const;

  gui::Hmenu hMenu = 0;
  std::vector<std::shared_ptr<TMenuItem>> aItems;
  MenuTarget* oWnd = nullptr;  // borrowed
  bool lSysMenu = false;
  bool lPopup = false;
  int nHelpId = 0;
  std::shared_ptr<TAccTable> oAccTable;
  std::shared_ptr<TMenuItem> oMenuItemPopup;

  std::string cVarName;

  // The item whose action ran last (all menus).
  static std::shared_ptr<TMenuItem> oLastItem;
  // Every menu made by New (in order of creation; BUSCAITEM searches them), and the pop-ups.
  static std::vector<std::shared_ptr<TMenu>> AllMenus();

 private:
  void AppendToWindows(TMenuItem& item, bool bar);
  void Forget();
  void Tracking(bool on) { tracking_ = on; }
  bool tracking_ = false;
};

// The kit's about box: titled with the first text, both texts on their own lines, an OK button.
// ShowAboutBox shows it modal over `owner` (0 for none); tests see the request (kind "MsgAbout").
gui::MessageBoxRequest AboutBoxRequest(std::string_view title, std::string_view copyright);
void ShowAboutBox(gui::Hwnd owner, std::string_view title, std::string_view copyright);

// Registers TMENU, TMENUITEM and TACCTABLE (objects to send messages to) by name.
void RegisterMenuFunctions(FunctionTable& table);

}  // namespace xb::ui
