/*
 * Implements the TMENU script class and the menu operations behind it, on top of the window
 * system's menu calls. Two process-wide weak lists let code find menu objects again: one holds
 * every menu from New, the other every pop-up and added submenu. Items sit in aItems in order, and
 * each gets a matching entry on the Windows menu as it is appended or inserted. A window's command
 * id reaches Command, which finds the item depth first, checks its when block and runs its action;
 * while Activate tracks a pop-up, that action waits until tracking ends. End reverses the setup:
 * it detaches the menu from its window, destroys items, handle and accelerator table, and drops
 * the menu from both lists.
 */
#include "ui/kit/menu.h"

#include "platform/gui/gdi_handles.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "ui/kit/menu_draw.h"

namespace xb::ui {

// Shared by every menu. Command sets it before deciding whether to run the action now or defer it,
// so it also names an item whose action is still waiting for tracking to end.
std::shared_ptr<TMenuItem> TMenu::oLastItem;

namespace {

// Every menu made by New, and the pop-ups (New as a pop-up, and every submenu added), in order.
std::vector<std::weak_ptr<TMenu>>& MenuList() {
  // Allocated once and never deleted, so the list stays usable by code that runs while the program
  // exits.
  static auto* list = new std::vector<std::weak_ptr<TMenu>>;
  return *list;
}
// GetPopup searches this list. It is filled by New with the popup flag and by Add and Insert for
// every submenu item.
std::vector<std::weak_ptr<TMenu>>& PopupList() {
  static auto* list = new std::vector<std::weak_ptr<TMenu>>;
  return *list;
}

// Expired entries are pruned first, then the menu is appended only if absent. A menu object set up
// twice (New with `into`) is therefore listed once, and the list keeps the order of first
// creation.
void Enlist(std::vector<std::weak_ptr<TMenu>>& list, const std::shared_ptr<TMenu>& menu) {
  std::erase_if(list, [](const std::weak_ptr<TMenu>& w) { return w.expired(); });
  for (const auto& w : list) {
    if (w.lock() == menu) return;
  }
  list.push_back(menu);
}

// Matches by address because callers pass `this`, and drops expired entries in the same pass.
void Unlist(std::vector<std::weak_ptr<TMenu>>& list, const TMenu* menu) {
  std::erase_if(list, [menu](const std::weak_ptr<TMenu>& w) {
    auto m = w.lock();
    return m == nullptr || m.get() == menu;
  });
}

// Only a logical false blocks the action. A missing when block allows it, and so does any
// non-logical result such as nil or a number. The block receives the item object as its one
// argument.
bool WhenAllows(TMenuItem& item) {
  if (!item.bWhen.IsBlock()) return true;
  const Value v = EvalValue(item.bWhen, {Value::FromObject(item.shared_from_this())});
  return !v.IsLogical() || v.AsLogical();
}

}  // namespace

// Built once per process. Data entries are read through lambdas, Bind entries map straight to
// fields, and each Method casts self back to TMenu and forwards to the member of the same name.
const ClassInfo& TMenu::Class() const {
  static const ClassInfo info =
      ClassInfo("TMENU")
          .Data("hMenu", [](Object& self) { return Value::Int(static_cast<TMenu&>(self).hMenu); })
          .Data("aItems",
                [](Object& self) {
                  // Each read builds a new script array of the item objects. Changing that array
                  // does not add or remove items.
                  std::vector<Value> items;
                  for (auto& it : static_cast<TMenu&>(self).aItems) {
                    items.push_back(Value::FromObject(it));
                  }
                  return Value::NewArray(std::move(items));
                })
          .Bind<&TMenu::lSysMenu>("lSysMenu")
          .Data("oWnd",
                [](Object& self) {
                  // oWnd is only a MenuTarget; it is exposed only when that window is also a
                  // script object, otherwise the value is nil.
                  auto* window = dynamic_cast<Object*>(static_cast<TMenu&>(self).oWnd);
                  return window != nullptr ? Value::FromObject(window->shared_from_this())
                                           : Value();
                })
          .Data("oMenuItemPopup",
                [](Object& self) {
                  const auto& item = static_cast<TMenu&>(self).oMenuItemPopup;
                  return item ? Value::FromObject(item) : Value();
                })
          .Data("oLastItem",
                [](Object&) {
                  return TMenu::oLastItem ? Value::FromObject(TMenu::oLastItem) : Value();
                })
          .Data("aProperties",
                [](Object&) { return Value::NewArray({Value::Text("aItems"), Value::Text("cVarName")}); })
          // New(lPopup, oWnd): a pop-up or a menu bar (the window's bar when one is given).
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    // The second argument counts as a window only when it is an object that
                    // implements MenuTarget. Self is passed as `into`, so TMENU():New sets up this
                    // very object rather than making another.
                    MenuTarget* window =
                        args[1].IsObject() ? dynamic_cast<MenuTarget*>(args[1].object().get())
                                           : nullptr;
                    return Value::FromObject(TMenu::New(
                        args[0].AsLogical(false), window,
                        std::static_pointer_cast<TMenu>(self.shared_from_this())));
                  })
          // ReDefine(cResName | nResId, lPopup): a menu of the resource module; nil when there
          // is no such template.
          .Method("ReDefine",
                  [](Object& self, Args args) -> Value {
                    // A numeric argument is a resource id; anything else is taken as the
                    // resource's text name.
                    const gui::ResourceName name =
                        args[0].IsNumber() ? gui::ResourceName(static_cast<int>(args[0].num()))
                                           : gui::ResourceName(std::string(args[0].AsText()));
                    auto menu = TMenu::ReDefine(name, args[1].AsLogical(false),
                                                std::static_pointer_cast<TMenu>(self.shared_from_this()));
                    return menu != nullptr ? Value::FromObject(menu) : Value();
                  })
          .Method("NewSys",
                  [](Object& self, Args args) -> Value {
                    MenuTarget* window =
                        args[0].IsObject() ? dynamic_cast<MenuTarget*>(args[0].object().get())
                                           : nullptr;
                    // Without a usable window no system menu is fetched and the receiver comes
                    // back unchanged.
                    if (window == nullptr) return Value::FromObject(self.shared_from_this());
                    return Value::FromObject(TMenu::NewSys(window));
                  })
          .Bind<&TMenu::lPopup>("lPopup")
          .Bind<&TMenu::nHelpId>("nHelpId")
          .Data("oAccTable",
                [](Object& self) {
                  auto& t = static_cast<TMenu&>(self).oAccTable;
                  return t ? Value::FromObject(t) : Value();
                })
          .Method("Add",
                  [](Object& self, Args args) -> Value {
                    // An argument that is not a TMenuItem is ignored silently; the optional second
                    // argument is the bar flag.
                    if (args.size() > 0 && args[0].IsObject()) {
                      auto item = std::dynamic_pointer_cast<TMenuItem>(args[0].object());
                      if (item) static_cast<TMenu&>(self).Add(item, args.size() > 1 && args[1].AsLogical());
                    }
                    return {};
                  })
          .Method("Command",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(
                        static_cast<TMenu&>(self).Command(static_cast<int>(args[0].AsNumber(0))));
                  })
          .Method("GetMenuItem",
                  [](Object& self, Args args) -> Value {
                    auto it = static_cast<TMenu&>(self).GetMenuItem(static_cast<int>(args[0].AsNumber(0)));
                    return it ? Value::FromObject(it) : Value();
                  })
          .Method("Disable",
                  [](Object& self, Args) -> Value {
                    static_cast<TMenu&>(self).Disable();
                    return {};
                  })
          .Method("Enable",
                  [](Object& self, Args) -> Value {
                    static_cast<TMenu&>(self).Enable();
                    return {};
                  })
          .Method("Activate",
                  [](Object& self, Args args) -> Value {
                    // Row and column default to 0. The window handle is read from the third
                    // argument's hWnd, otherwise the active window is used. The fourth argument,
                    // `end`, defaults to true.
                    const int row = args.size() > 0 ? static_cast<int>(args[0].AsNumber(0)) : 0;
                    const int col = args.size() > 1 ? static_cast<int>(args[1].AsNumber(0)) : 0;
                    const gui::Hwnd hwnd =
                        args.size() > 2 && args[2].IsObject()
                            ? static_cast<gui::Hwnd>(args[2].object()->GetData("hWnd").AsNumber(0))
                            : gui::GetActiveWindow();
                    MenuTarget* owner = args[2].IsObject()
                                            ? dynamic_cast<MenuTarget*>(args[2].object().get())
                                            : nullptr;
                    return Value::Int(static_cast<TMenu&>(self).Activate(row, col, hwnd, owner,
                                                                         args[3].AsLogical(true)));
                  })
          .Method("Initiate",
                  [](Object& self, Args) -> Value {
                    static_cast<TMenu&>(self).Initiate();
                    return {};
                  })
          .Method("AddMdi",
                  [](Object& self, Args) -> Value {
                    static_cast<TMenu&>(self).AddMdi();
                    return {};
                  })
          .Method("AddEdit",
                  [](Object& self, Args) -> Value {
                    static_cast<TMenu&>(self).AddEdit();
                    return {};
                  })
          .Method("AddFile",
                  [](Object& self, Args) -> Value {
                    static_cast<TMenu&>(self).AddFile();
                    return {};
                  })
          .Method("AddHelp",
                  [](Object& self, Args args) -> Value {
                    static_cast<TMenu&>(self).AddHelp(args[0].AsText(), args[1].AsText());
                    return {};
                  })
          .Method("End",
                  [](Object& self, Args) -> Value {
                    static_cast<TMenu&>(self).End();
                    return {};
                  })
          .Bind<&TMenu::cVarName>("cVarName")
          .Method("Insert",
                  [](Object& self, Args args) -> Value {
                    // A first argument that is not a menu item makes this a no-op.
                    auto item = args[0].IsObject() ? std::dynamic_pointer_cast<TMenuItem>(args[0].object()) : nullptr;
                    if (item) static_cast<TMenu&>(self).Insert(item, static_cast<int>(args[1].AsNumber(0)));
                    return {};
                  })
          .Method("LoadBmp",
                  [](Object& self, Args args) -> Value {
                    auto item = args[0].IsObject() ? std::dynamic_pointer_cast<TMenuItem>(args[0].object()) : nullptr;
                    // Returns slot 0 when the argument is not a menu item.
                    return Value::Int(item ? static_cast<TMenu&>(self).LoadBmp(*item) : 0);
                  })
          .Method("GetSubMenu",
                  [](Object& self, Args args) -> Value {
                    // The handle arrives from script as a number and is cast back to a menu
                    // handle.
                    auto m = static_cast<TMenu&>(self).GetSubMenu(static_cast<gui::Hmenu>(args[0].AsNumber(0)));
                    return m ? Value::FromObject(m) : Value();
                  })
          .Method("GetPopup",
                  [](Object&, Args args) -> Value {
                    auto m = TMenu::GetPopup(static_cast<gui::Hmenu>(args[0].AsNumber(0)));
                    return m ? Value::FromObject(m) : Value();
                  })
          .Method("LastItem",
                  [](Object&, Args) -> Value {
                    return TMenu::oLastItem ? Value::FromObject(TMenu::oLastItem) : Value();
                  })
          .Method("HelpTopic",
                  [](Object& self, Args) -> Value { return Value::Int(static_cast<TMenu&>(self).HelpTopic()); })
          .Method("Hilite",
                  [](Object& self, Args args) -> Value {
                    static_cast<TMenu&>(self).Hilite(static_cast<int>(args[0].AsNumber(0)));
                    return {};
                  })
          .Method("UnHilite",
                  [](Object& self, Args args) -> Value {
                    static_cast<TMenu&>(self).UnHilite(static_cast<int>(args[0].AsNumber(0)));
                    return {};
                  })
          .Method("DelItems",
                  [](Object& self, Args) -> Value {
                    static_cast<TMenu&>(self).DelItems();
                    return {};
                  })
          .Method("Refresh",
                  [](Object& self, Args) -> Value {
                    static_cast<TMenu&>(self).Refresh();
                    return {};
                  })
          .Method("Reset",
                  [](Object& self, Args) -> Value {
                    static_cast<TMenu&>(self).Reset();
                    return {};
                  })
          .Method("Destroy",
                  [](Object& self, Args) -> Value {
                    static_cast<TMenu&>(self).Destroy();
                    return {};
                  })
          .Method("Save",
                  [](Object& self, Args) -> Value { return Value::Text(static_cast<TMenu&>(self).Save()); })
          .Method("Load", [](Object& self, Args args) -> Value {
            return Value::Logical(static_cast<TMenu&>(self).Load(args[0].AsText()));
          });
  return info;
}

// The Windows menu stays until End: a submenu belongs to the menu that holds it, and a bar to its
// window, which destroys it with itself.
TMenu::~TMenu() = default;

// Order matters here: the handle must exist before the menu is listed and before SetTo hands it to
// the window. With a window the menu becomes that window's bar at once.
std::shared_ptr<TMenu> TMenu::New(bool popup, MenuTarget* window, std::shared_ptr<TMenu> into) {
  auto menu = into != nullptr ? std::move(into) : std::make_shared<TMenu>();
  menu->lPopup = popup;
  menu->hMenu = popup ? gui::CreatePopupMenu() : gui::CreateMenu();
  Enlist(MenuList(), menu);
  if (popup) Enlist(PopupList(), menu);
  MakeMenuStrip();
  if (window != nullptr) menu->SetTo(window);
  return menu;
}

// A snapshot of the live menus in creation order. Expired entries are skipped but not removed from
// the list.
std::vector<std::shared_ptr<TMenu>> TMenu::AllMenus() {
  std::vector<std::shared_ptr<TMenu>> menus;
  for (const auto& w : MenuList()) {
    if (auto m = w.lock()) menus.push_back(std::move(m));
  }
  return menus;
}

// Returns the first live pop-up with that handle. Menus made by ReDefine or NewSys are never
// listed, so this never finds them.
std::shared_ptr<TMenu> TMenu::GetPopup(gui::Hmenu handle) {
  for (const auto& w : PopupList()) {
    auto m = w.lock();
    if (m != nullptr && m->hMenu == handle) return m;
  }
  return nullptr;
}

// Depth first: each item's submenu is compared before its own submenus are searched. In a nest A,
// B, C the handle of C is found through B.
std::shared_ptr<TMenu> TMenu::GetSubMenu(gui::Hmenu handle) const {
  for (const auto& it : aItems) {
    if (auto sub = it->SubMenu()) {
      if (sub->hMenu == handle) return sub;
      if (auto found = sub->GetSubMenu(handle)) return found;
    }
  }
  return nullptr;
}

// The menu's own nonzero id wins, then the window's topic; with no window the result is 0.
int TMenu::HelpTopic() const {
  if (nHelpId != 0) return nHelpId;
  return oWnd != nullptr ? oWnd->MenuHelpTopic() : 0;
}

// Positions are 1-based, so position 1 is index 0. Without a window nothing happens.
void TMenu::Hilite(int position) {
  if (oWnd != nullptr) {
    gui::HiliteMenuItem(oWnd->MenuWindow(), hMenu, static_cast<uint32_t>(position - 1),
                        gui::MF_BYPOSITION | gui::MF_HILITE);
  }
}

void TMenu::UnHilite(int position) {
  if (oWnd != nullptr) {
    gui::HiliteMenuItem(oWnd->MenuWindow(), hMenu, static_cast<uint32_t>(position - 1),
                        gui::MF_BYPOSITION | gui::MF_UNHILITE);
  }
}

// Sets the menu on its window again, which also reinstalls its accelerator table.
void TMenu::Refresh() {
  if (oWnd != nullptr) SetTo(oWnd);
}

// For a system menu, GetSystemMenu with revert true restores the standard menu. Any other menu is
// first taken off its window when it is still the bar, then destroyed. The items are dropped
// without Destroy, and the object ends up as an empty bar with both flags cleared, even if it was
// a pop-up before.
void TMenu::Reset() {
  if (lSysMenu) {
    if (oWnd != nullptr) gui::GetSystemMenu(oWnd->MenuWindow(), true);
  } else if (hMenu != 0) {
    if (oWnd != nullptr && gui::GetMenu(oWnd->MenuWindow()) == hMenu) {
      gui::SetMenu(oWnd->MenuWindow(), 0);
    }
    gui::DestroyMenu(hMenu);
  }
  aItems.clear();
  hMenu = gui::CreateMenu();
  lSysMenu = false;
  lPopup = false;
}

// Each item's Destroy normally removes it from aItems. The pop happens only when Destroy left the
// item at the back, so the loop always shrinks the list. Working from the last item keeps the
// positions of the rest unchanged.
void TMenu::DelItems() {
  while (!aItems.empty()) {
    const std::shared_ptr<TMenuItem> last = aItems.back();
    last->Destroy();
    if (!aItems.empty() && aItems.back() == last) aItems.pop_back();  // not ours after all
  }
}

// Recurses into submenus first and ends every item, but leaves aItems and the Windows handle in
// place. Only the MenuList entry is dropped here; Forget removes both entries.
void TMenu::Destroy() {
  for (auto& it : aItems) {
    if (auto sub = it->SubMenu()) sub->Destroy();
    it->End();
  }
  Unlist(MenuList(), this);
}

void TMenu::Forget() {
  Unlist(MenuList(), this);
  Unlist(PopupList(), this);
}

// With no picture, or one already replaced by the placeholder, the stored slot is returned (0 for
// none). A second call therefore returns the same slot without copying again. Otherwise the
// picture is copied into the strip under its name, and the item's bitmap is swapped for the shared
// placeholder.
int TMenu::LoadBmp(TMenuItem& item) {
  if (item.hBitmap == nullptr || item.hBitmap == MenuPlaceholder()) return item.nBitmap;
  const int slot = MenuStripSlotFor(item.cBitmap, item.hBitmap.get());
  item.nBitmap = slot;
  item.hBitmap = MenuPlaceholder();
  return slot;
}

// Not listed in either menu list. GetSystemMenu with revert false returns the window's own system
// menu; without a window the handle is 0.
std::shared_ptr<TMenu> TMenu::NewSys(MenuTarget* window) {
  auto menu = std::make_shared<TMenu>();
  menu->lSysMenu = true;
  menu->lPopup = true;
  menu->oWnd = window;
  menu->hMenu = window != nullptr ? gui::GetSystemMenu(window->MenuWindow(), false) : 0;
  return menu;
}

namespace {

// Appends one item per position of the Windows menu and keeps any items already there. Separators
// get an empty prompt. An item counts as active only when it is neither grayed nor disabled. A
// submenu becomes a new pop-up TMenu, filled recursively and used as the item's action. Its handle
// serves as the item's id, so GetMenuItem can match it.
void ItemsFromWindows(TMenu& menu) {
  const int n = gui::GetMenuItemCount(menu.hMenu);
  for (int i = 0; i < n; ++i) {
    gui::MenuItemInfo info;
    info.fMask = gui::MIIM_STATE | gui::MIIM_ID | gui::MIIM_STRING | gui::MIIM_SUBMENU | gui::MIIM_FTYPE;
    gui::GetMenuItemInfo(menu.hMenu, static_cast<uint32_t>(i), true, &info);
    auto item = std::make_shared<TMenuItem>();
    item->cPrompt = (info.fType & gui::MF_SEPARATOR) ? "" : info.dwTypeData;
    item->lChecked = (info.fState & gui::MF_CHECKED) != 0;
    item->lActive = (info.fState & (gui::MF_GRAYED | gui::MF_DISABLED)) == 0;
    item->lBreak = (info.fType & gui::MF_MENUBREAK) != 0;
    item->oMenu = &menu;
    if (info.hSubMenu != 0) {
      auto sub = std::make_shared<TMenu>();
      sub->hMenu = info.hSubMenu;
      sub->lPopup = true;
      ItemsFromWindows(*sub);
      item->bAction = Value::FromObject(sub);
      item->nId = static_cast<int>(info.hSubMenu);
    } else {
      item->nId = static_cast<int>(info.wID);
    }
    menu.aItems.push_back(item);
  }
}

}  // namespace

namespace {

// A copy of a Windows menu as a pop-up: submenus copied in turn, separators as separators, other
// items with the low byte of their state as flags.
gui::Hmenu CopyAsPopup(gui::Hmenu from) {
  // The caller owns the returned handle; the source menu is only read.
  const gui::Hmenu to = gui::CreatePopupMenu();
  const int n = gui::GetMenuItemCount(from);
  for (int i = 0; i < n; ++i) {
    const auto pos = static_cast<uint32_t>(i);
    const uint32_t state = gui::GetMenuState(from, pos, gui::MF_BYPOSITION);
    const std::string text = gui::GetMenuString(from, pos, gui::MF_BYPOSITION);
    if (const gui::Hmenu sub = gui::GetSubMenu(from, i); sub != 0) {
      // The submenu's copy is appended as a pop-up, so the new menu takes it over.
      gui::AppendMenu(to, gui::MF_POPUP | (state & 0xFF), CopyAsPopup(sub), text);
    } else if (state & gui::MF_SEPARATOR) {
      gui::AppendMenu(to, gui::MF_SEPARATOR, 0);
    } else {
      gui::AppendMenu(to, state & 0xFF, gui::GetMenuItemID(from, i), text);
    }
  }
  return to;
}

}  // namespace

// Returns before touching `into` when no template loads. For a pop-up the loaded bar is copied
// into a pop-up handle and the loaded one destroyed. The items are then read back from whichever
// handle remains.
std::shared_ptr<TMenu> TMenu::ReDefine(const gui::ResourceName& name, bool popup,
                                       std::shared_ptr<TMenu> into) {
  const gui::Hmenu loaded = gui::LoadMenu(name);
  if (loaded == 0) return nullptr;
  auto menu = into != nullptr ? std::move(into) : std::make_shared<TMenu>();
  menu->lPopup = popup;
  menu->hMenu = loaded;
  if (popup) {
    menu->hMenu = CopyAsPopup(loaded);
    gui::DestroyMenu(loaded);
  }
  ItemsFromWindows(*menu);
  return menu;
}

// Picks exactly one Windows form from the item's state: a submenu with text, a submenu shown as
// its picture, a command with text, a command shown as its picture, or a separator when there is
// neither prompt nor picture.
void TMenu::AppendToWindows(TMenuItem& item, bool bar) {
  const bool picture = item.hBitmap != nullptr;
  const uint32_t check = item.lChecked ? gui::MF_CHECKED : 0;
  const uint32_t help = item.lHelp ? gui::MF_HELP : 0;
  const uint32_t brk = item.lBreak ? gui::MF_MENUBREAK : 0;
  const uint32_t grayed = item.lActive ? 0 : gui::MF_GRAYED;
  const uintptr_t picture_handle = picture ? gui::HandleOf(item.hBitmap) : 0;
  if (auto sub = item.SubMenu()) {
    if (!item.cPrompt.empty()) {
      const uint32_t flags = gui::MF_POPUP | (picture ? gui::MF_OWNERDRAW : 0) | help | check |
                             grayed | brk;
      gui::AppendMenu(hMenu, flags, sub->hMenu, item.cPrompt);
      // The entry is owner-drawn, so the picture moves into the strip and the item keeps only its
      // slot. In the picture-only forms the bitmap handle itself is the entry and stays.
      if (picture) LoadBmp(item);
    } else {
      gui::AppendMenu(hMenu, gui::MF_POPUP | gui::MF_BITMAP | check | grayed | help | brk,
                      sub->hMenu, {}, picture_handle);
    }
  } else if (!item.cPrompt.empty()) {
    // For example, an active text item without a picture gets only check, help and break flags in
    // a bar and is drawn by the system. The same item in a pop-up is owner-drawn. In a system menu
    // it is owner-drawn only when it has a picture.
    uint32_t flags = check | help | brk;
    if (item.lActive) {
      // Pop-up items are drawn by the kit (the picture column and the selection bar).
      if (picture || (!bar && !lSysMenu)) flags |= gui::MF_OWNERDRAW;
    } else {
      flags |= gui::MF_DISABLED | gui::MF_GRAYED;
    }
    gui::AppendMenu(hMenu, flags, static_cast<uintptr_t>(item.nId), item.cPrompt);
    if (picture) LoadBmp(item);
  } else if (picture) {
    gui::AppendMenu(hMenu, gui::MF_BITMAP | brk, static_cast<uintptr_t>(item.nId), {},
                    picture_handle);
  } else {
    // No prompt and no picture: the item appears as a separator.
    gui::AppendMenu(hMenu, gui::MF_SEPARATOR, static_cast<uintptr_t>(item.nId));
  }
}

// The item is linked and stored before its Windows entry is made. A submenu is marked as a pop-up
// and listed so GetPopup can find it by handle.
void TMenu::Add(std::shared_ptr<TMenuItem> item, bool bar) {
  if (!item) return;
  item->oMenu = this;
  aItems.push_back(item);
  AppendToWindows(*item, bar);
  if (auto sub = item->SubMenu()) {
    sub->lPopup = true;
    Enlist(PopupList(), sub);
    // A submenu's accelerators go up to this menu's table.
    if (sub->oAccTable) {
      // Copied key by key, and then the submenu's table is dropped. When submenus are added from
      // the innermost outward, every key ends up in the outermost menu. For example, two keys in
      // the submenu plus one here gives three.
      for (const gui::Accel& a : sub->oAccTable->aKeys) {
        if (!oAccTable) oAccTable = std::make_shared<TAccTable>();
        oAccTable->aKeys.push_back(a);
      }
      oAccTable->hAccel();
      sub->oAccTable.reset();
    }
  }
  // The item's own key is bound to its command id.
  if (item->nVirtKey != 0) {
    if (!oAccTable) oAccTable = std::make_shared<TAccTable>();
    oAccTable->Add(item->nVirtKey, item->nVKState, item->nId);
  }
  // Only a bar attached to a window installs its table in the window's loop; a pop-up's table
  // waits to be merged upward.
  if (oWnd != nullptr && oAccTable && !lPopup) {
    gui::SetWindowAccelerators(oWnd->MenuWindow(), oAccTable->hAccel());
  }
}

// Any position outside 1..count (0, negative, past the end) appends through Add with the bar flag
// false. With three items, position 4 appends. Unlike Add, this path neither merges accelerators
// nor moves pictures into the strip.
void TMenu::Insert(std::shared_ptr<TMenuItem> item, int position) {
  if (!item) return;
  if (position < 1 || position > static_cast<int>(aItems.size())) {
    Add(item);
    return;
  }
  // Read before the vector insert, because afterwards that index holds the new item.
  const std::shared_ptr<TMenuItem> before = aItems[static_cast<size_t>(position - 1)];
  item->oMenu = this;
  aItems.insert(aItems.begin() + (position - 1), item);
  const bool picture = item->hBitmap != nullptr;
  const uintptr_t picture_handle = picture ? gui::HandleOf(item->hBitmap) : 0;
  const uint32_t check = item->lChecked ? gui::MF_CHECKED : 0;
  const uint32_t help = item->lHelp ? gui::MF_HELP : 0;
  const uint32_t brk = item->lBreak ? gui::MF_MENUBREAK : 0;
  // Before the command of the item that was there (a pop-up has none: by its position).
  const auto before_sub = before->SubMenu();
  // For example, at position 2 with command 20005 there, the new entry goes before command 20005.
  // If position 2 holds a submenu it goes before zero-based position 1 instead.
  const uint32_t where = before_sub ? static_cast<uint32_t>(position - 1)
                                    : static_cast<uint32_t>(before->nId);
  const uint32_t by = before_sub ? gui::MF_BYPOSITION : gui::MF_BYCOMMAND;
  if (auto sub = item->SubMenu()) {
    Enlist(PopupList(), sub);
    gui::InsertMenu(hMenu, where, by | gui::MF_POPUP | help | brk | (picture && item->cPrompt.empty() ? gui::MF_BITMAP : 0),
                    sub->hMenu, item->cPrompt, picture_handle);
  } else if (!item->cPrompt.empty()) {
    const uint32_t state = item->lActive ? 0 : gui::MF_DISABLED | gui::MF_GRAYED;
    gui::InsertMenu(hMenu, where, by | check | help | brk | state,
                    static_cast<uintptr_t>(item->nId), item->cPrompt);
  } else if (picture) {
    gui::InsertMenu(hMenu, where, by | gui::MF_BITMAP | brk, static_cast<uintptr_t>(item->nId),
                    {}, picture_handle);
  } else {
    gui::InsertMenu(hMenu, where, by | gui::MF_SEPARATOR, static_cast<uintptr_t>(item->nId));
  }
}

// Depth first. An item whose submenu handle equals the id is returned itself, before that
// submenu's own items are searched.
std::shared_ptr<TMenuItem> TMenu::GetMenuItem(int id) const {
  for (const auto& it : aItems) {
    if (it->nId == id) return it;
    if (auto sub = it->SubMenu()) {
      if (static_cast<int>(sub->hMenu) == id) return it;
      if (auto found = sub->GetMenuItem(id)) return found;
    }
  }
  return nullptr;
}

// True whenever the id belongs to an item, even when nothing runs because the action is not a
// block (for example, a submenu object) or the when block says no.
bool TMenu::Command(int id) {
  std::shared_ptr<TMenuItem> item = GetMenuItem(id);
  if (!item) return false;
  if (!item->bAction.IsBlock()) return true;
  if (!WhenAllows(*item)) return true;
  oLastItem = item;
  // During Activate's tracking the item is parked here, and Activate runs it once tracking and
  // clean-up are done.
  if (lPopup && tracking_) {
    oMenuItemPopup = item;  // run after tracking
    return true;
  }
  EvalValue(item->bAction, {Value::FromObject(item)});
  return true;
}

// Only logical results change an item. Each item's own when block is applied before its submenu is
// visited.
void TMenu::Initiate() {
  for (auto& it : aItems) {
    if (it->bWhen.IsBlock()) {
      const Value v = EvalValue(it->bWhen, {Value::FromObject(it)});
      if (v.IsLogical()) v.AsLogical() ? it->Enable() : it->Disable();
    }
    if (auto sub = it->SubMenu()) sub->Initiate();
  }
}

// The owner's slot is its oPopup. With `end`, a different pop-up held there is ended before this
// one takes the slot.
int TMenu::Activate(int row, int col, gui::Hwnd window, MenuTarget* owner, bool end) {
  const auto self = std::static_pointer_cast<TMenu>(shared_from_this());
  std::shared_ptr<TMenu>* slot = owner != nullptr ? owner->PopupSlot() : nullptr;
  if (slot != nullptr) {
    if (end && *slot != nullptr && *slot != self) (*slot)->End();
    *slot = self;
  }
  // The client point is column as x and row as y, converted to screen coordinates.
  const gui::Point at = gui::ClientToScreen(window, {col, row});
  // When blocks run before tracking, so the shown items are enabled or disabled correctly.
  Initiate();
  Tracking(true);
  // With TPM_RETURNCMD the chosen id is returned here instead of posted; 0 means the menu was
  // dismissed.
  const int cmd = gui::TrackPopupMenu(hMenu, gui::TPM_RIGHTBUTTON | gui::TPM_RETURNCMD, at.x, at.y,
                                      window);
  Tracking(false);
  // Queued messages are handled before any action runs.
  gui::ProcessPendingMessages();
  if (cmd != 0) {
    // Tracking stays on around Command so a pop-up's action is parked in oMenuItemPopup rather
    // than run inside this call.
    Tracking(true);
    Command(cmd);
    Tracking(false);
  }
  // The slot is cleared only if it still holds this menu, and this happens before the parked
  // action runs.
  if (slot != nullptr && *slot == self) slot->reset();
  // Moved out and reset so an Activate started from inside the action begins with no parked item.
  if (auto item = std::move(oMenuItemPopup)) {
    oMenuItemPopup.reset();
    EvalValue(item->bAction, {Value::FromObject(item)});
  }
  // The menu is ended only after the action, so the action still sees it whole.
  if (end) End();
  return cmd;
}

// oWnd is updated even when the new window is null, and then nothing else happens.
void TMenu::SetTo(MenuTarget* window) {
  oWnd = window;
  if (window == nullptr) return;
  gui::SetMenu(window->MenuWindow(), hMenu);
  if (oAccTable) gui::SetWindowAccelerators(window->MenuWindow(), oAccTable->hAccel());
}

void TMenu::Disable() {
  for (auto& it : aItems) it->Disable();
}

void TMenu::Enable() {
  for (auto& it : aItems) it->Enable();
  // Only Enable redraws the window's bar; Disable does not.
  if (oWnd != nullptr) gui::DrawMenuBar(oWnd->MenuWindow());
}

void TMenu::End() {
  // The menu and table are removed from the window only if they are still the ones installed, so a
  // menu set on it since then is left alone. System menus are never detached.
  if (oWnd != nullptr && !lSysMenu) {
    const gui::Hwnd w = oWnd->MenuWindow();
    if (gui::GetMenu(w) == hMenu) gui::SetMenu(w, 0);
    if (oAccTable && gui::GetWindowAccelerators(w) == oAccTable->hAccel()) {
      gui::SetWindowAccelerators(w, 0);
    }
  }
  DelItems();
  // A system menu's handle belongs to the window and is never destroyed here.
  if (!lSysMenu && hMenu != 0) gui::DestroyMenu(hMenu);
  Destroy();
  Forget();
  // Zeroed so a later End or Reset does not destroy the handle a second time.
  hMenu = 0;
  if (oAccTable) oAccTable->End();
  oWnd = nullptr;
}

// Uses the same depth-first search as Command, so items in submenus are found too.
std::string TMenu::MessageOf(int id) const {
  auto item = GetMenuItem(id);
  return item ? item->cMsg : std::string();
}

// The constructors return bare objects; New or ReDefine must be sent to give a menu its handle.
void RegisterMenuFunctions(FunctionTable& table) {
  RegisterMenuBuilderFunctions(table);
  table.Register("TMENU", [](Args) -> Value { return Value::FromObject(std::make_shared<TMenu>()); });
  table.Register("TMENUITEM",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TMenuItem>()); });
  table.Register("TACCTABLE",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TAccTable>()); });
}

}  // namespace xb::ui
