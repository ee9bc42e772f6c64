#include "ui/kit/menu.h"

#include <algorithm>

#include "platform/gui/bmp.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/message.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/resource.h"
#include "platform/os/env.h"
#include "platform/os/paths.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/clipboard_store.h"
#include "ui/kit/menu_draw.h"

namespace xb::ui {

int TMenuItem::nInitId = 20000;
std::shared_ptr<TMenuItem> TMenu::oLastItem;

namespace {

// The kit's accelerator flags are the Windows ACCEL ones (FSHIFT 4, FCONTROL 8, FALT 16).
uint8_t AccelFlags(int vk_state) {
  return static_cast<uint8_t>(gui::FVIRTKEY | (vk_state & (gui::FSHIFT | gui::FCONTROL | gui::FALT)));
}

int NextItemId() {
  // Never a live menu handle, so that a command and a submenu are never mistaken.
  while (gui::IsMenu(static_cast<gui::Hmenu>(TMenuItem::nInitId))) ++TMenuItem::nInitId;
  return ++TMenuItem::nInitId;
}

// Every menu made by New, and the pop-ups (New as a pop-up, and every submenu added), in order.
std::vector<std::weak_ptr<TMenu>>& MenuList() {
  static auto* list = new std::vector<std::weak_ptr<TMenu>>;
  return *list;
}
std::vector<std::weak_ptr<TMenu>>& PopupList() {
  static auto* list = new std::vector<std::weak_ptr<TMenu>>;
  return *list;
}

void Enlist(std::vector<std::weak_ptr<TMenu>>& list, const std::shared_ptr<TMenu>& menu) {
  std::erase_if(list, [](const std::weak_ptr<TMenu>& w) { return w.expired(); });
  for (const auto& w : list) {
    if (w.lock() == menu) return;
  }
  list.push_back(menu);
}

void Unlist(std::vector<std::weak_ptr<TMenu>>& list, const TMenu* menu) {
  std::erase_if(list, [menu](const std::weak_ptr<TMenu>& w) {
    auto m = w.lock();
    return m == nullptr || m.get() == menu;
  });
}

bool WhenAllows(TMenuItem& item) {
  if (!item.bWhen.IsBlock()) return true;
  const Value v = EvalValue(item.bWhen, {Value::FromObject(item.shared_from_this())});
  return !v.IsLogical() || v.AsLogical();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TMenuItem.

namespace {

const std::vector<std::string>& ItemProperties() {
  static const std::vector<std::string> names = {"cCaption", "cMsg",     "cVarName", "lActive",
                                                 "lBreak",   "lChecked", "nId"};
  return names;
}

const std::vector<std::string>& ItemEvents() {
  static const std::vector<std::string> names = {"OnActivate", "OnClick"};
  return names;
}

Value NameList(const std::vector<std::string>& names) {
  std::vector<Value> out;
  for (const std::string& n : names) out.push_back(Value::Text(n));
  return Value::NewArray(std::move(out));
}

Value NthName(const std::vector<std::string>& names, const Value& n) {
  const int i = static_cast<int>(n.AsNumber(0));
  if (i < 1 || i > static_cast<int>(names.size())) return {};
  return Value::Text(names[static_cast<size_t>(i - 1)]);
}

Value ItemCaption(Object& self) { return Value::Text(static_cast<TMenuItem&>(self).cPrompt); }

void SetItemCaption(Object& self, const Value& text) {
  static_cast<TMenuItem&>(self).SetPrompt(text.AsText());
}

// ReDefine(prompt, message, checked, active, action, bitmap file, bitmap resource, menu, action,
// id, key state, virtual key, help id, when block): the 9th argument overrides the 5th.
Value ItemReDefine(Object& self, Args a) {
  auto& item = static_cast<TMenuItem&>(self);
  TMenuItem::Changes c;
  if (a[0].IsText()) c.prompt = std::string(a[0].text());
  if (a[1].IsText()) c.message = std::string(a[1].text());
  if (a[2].IsLogical()) c.checked = a[2].AsLogical();
  if (a[3].IsLogical()) c.active = a[3].AsLogical();
  if (!a[4].IsNil()) c.action = a[4];
  if (!a[8].IsNil()) c.action = a[8];
  if (a[10].IsNumber()) c.vk_state = static_cast<int>(a[10].num());
  if (a[11].IsNumber()) c.virt_key = static_cast<int>(a[11].num());
  if (a[12].IsNumber()) c.help_id = static_cast<int>(a[12].num());
  if (!a[13].IsNil()) c.when = a[13];
  if (a[5].IsText() || !a[6].IsNil()) item.LoadPicture(a[5].AsText(), a[6]);
  TMenu* menu = a[7].IsObject() ? dynamic_cast<TMenu*>(a[7].object().get()) : nullptr;
  auto done = item.ReDefine(c, menu, static_cast<int>(a[9].AsNumber(0)));
  return Value::FromObject(done);
}

}  // namespace

const ClassInfo& TMenuItem::Class() const {
  static const ClassInfo info =
      ClassInfo("TMENUITEM")
          .Bind<&TMenuItem::cPrompt>("cPrompt")
          .Bind<&TMenuItem::cMsg>("cMsg")
          .Bind<&TMenuItem::nId>("nId")
          .Bind<&TMenuItem::nHelpId>("nHelpId")
          .Bind<&TMenuItem::bAction>("bAction")
          .Bind<&TMenuItem::bWhen>("bWhen")
          .Bind<&TMenuItem::lActive>("lActive")
          .Bind<&TMenuItem::lBreak>("lBreak")
          .Bind<&TMenuItem::lChecked>("lChecked")
          .Bind<&TMenuItem::lHelp>("lHelp")
          .Bind<&TMenuItem::nVKState>("nVKState")
          .Bind<&TMenuItem::nVirtKey>("nVirtKey")
          .Bind<&TMenuItem::Cargo>("Cargo")
          .Bind<&TMenuItem::cWebAction>("cWebAction")
          .Data("hBitmap",
                [](Object& self) {
                  return Value::Int(static_cast<int64_t>(
                      gui::HandleOf(static_cast<TMenuItem&>(self).hBitmap)));
                })
          .Data("oMenu",
                [](Object& self) {
                  TMenu* menu = static_cast<TMenuItem&>(self).oMenu;
                  return menu != nullptr ? Value::FromObject(menu->shared_from_this()) : Value();
                })
          .Data("nInitId", [](Object&) { return Value::Int(TMenuItem::nInitId); })
          .Data("aProperties", [](Object&) { return NameList(ItemProperties()); })
          .Data("aEvents", [](Object&) { return NameList(ItemEvents()); })
          .Method("SetCheck",
                  [](Object& self, Args args) -> Value {
                    static_cast<TMenuItem&>(self).SetCheck(args.size() == 0 || args[0].AsLogical());
                    return {};
                  })
          .Method("Enable",
                  [](Object& self, Args) -> Value {
                    static_cast<TMenuItem&>(self).Enable();
                    return {};
                  })
          .Method("Disable",
                  [](Object& self, Args) -> Value {
                    static_cast<TMenuItem&>(self).Disable();
                    return {};
                  })
          .Method("SetPrompt",
                  [](Object& self, Args args) -> Value {
                    static_cast<TMenuItem&>(self).SetPrompt(args.size() > 0 ? args[0].AsText() : "");
                    return {};
                  })
          .Bind<&TMenuItem::cVarName>("cVarName")
          .Bind<&TMenuItem::cBitmap>("cBitmap")
          .Bind<&TMenuItem::nBitmap>("nBitmap")
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    static_cast<TMenuItem&>(self).New(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Data("cCaption", &ItemCaption, &SetItemCaption)
          .Method("HelpTopic",
                  [](Object& self, Args) -> Value {
                    return Value::Int(static_cast<TMenuItem&>(self).HelpTopic());
                  })
          .Method("Destroy",
                  [](Object& self, Args) -> Value {
                    static_cast<TMenuItem&>(self).Destroy();
                    return {};
                  })
          .Method("End",
                  [](Object& self, Args) -> Value {
                    static_cast<TMenuItem&>(self).End();
                    return {};
                  })
          .Method("Save",
                  [](Object& self, Args) -> Value {
                    return Value::Text(static_cast<TMenuItem&>(self).Save());
                  })
          .Method("Load",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(static_cast<TMenuItem&>(self).Load(args[0].AsText()));
                  })
          .Method("PropCount", [](Object&, Args) -> Value { return Value::Int(ItemProperties().size()); })
          .Method("EveCount", [](Object&, Args) -> Value { return Value::Int(ItemEvents().size()); })
          .Method("Property", [](Object&, Args args) -> Value { return NthName(ItemProperties(), args[0]); })
          .Method("Event", [](Object&, Args args) -> Value { return NthName(ItemEvents(), args[0]); })
          // Declared by the kit's item without a body: they answer nothing.
          .Method("Inspect", [](Object&, Args) -> Value { return {}; })
          .Method("Refresh", [](Object&, Args) -> Value { return {}; })
          .Method("ReDefine", &ItemReDefine);
  return info;
}

std::shared_ptr<TMenuItem> TMenuItem::New(std::string_view prompt, std::string_view message,
                                          bool checked, bool active, Value action, int vk_state,
                                          int virt_key, bool help, int help_id, Value when,
                                          bool brk) {
  auto item = std::make_shared<TMenuItem>();
  item->cPrompt = std::string(prompt);
  item->cMsg = std::string(message);
  item->lChecked = checked;
  item->lActive = active;
  item->bAction = std::move(action);
  item->lHelp = help;
  item->nHelpId = help_id;
  item->bWhen = std::move(when);
  item->lBreak = brk;
  if (virt_key != 0) {
    item->nVKState = vk_state;
    item->nVirtKey = virt_key;
  }
  item->nId = NextItemId();
  return item;
}

std::shared_ptr<TMenuItem> TMenuItem::NewPopup(std::string_view prompt,
                                               std::shared_ptr<TMenu> submenu,
                                               std::string_view message) {
  auto item = New(prompt, message);
  item->bAction = Value::FromObject(std::move(submenu));
  return item;
}

std::shared_ptr<TMenu> TMenuItem::SubMenu() const {
  if (!bAction.IsObject()) return nullptr;
  return std::dynamic_pointer_cast<TMenu>(bAction.object());
}

void TMenuItem::LoadPicture(std::string_view file, const Value& resource) {
  hBitmap = nullptr;
  cBitmap.clear();
  const std::string name(TrimBlanks(file));
  if (!name.empty()) {
    const auto path = os::ResolvePath(name);
    if (path.ok() && os::CurrentEnv().FileExists(path.value())) {
      hBitmap = gui::ReadBmpFile(path.value()).bitmap;
      if (hBitmap) cBitmap = name;
    }
  }
  const bool has_resource = (resource.IsText() && !resource.text().empty()) || resource.IsNumber();
  if (has_resource) {
    gui::BitmapPtr loaded =
        resource.IsNumber() ? gui::LoadBitmap(gui::ResourceName(static_cast<int>(resource.num())))
                            : gui::LoadBitmap(gui::ResourceName(resource.text()));
    if (loaded) {
      hBitmap = std::move(loaded);
      cBitmap = resource.IsNumber() ? std::to_string(static_cast<int64_t>(resource.num()))
                                    : resource.text();
    }
  }
}

void TMenuItem::New(Args args) {
  cPrompt = std::string(args[0].AsText());
  cMsg = std::string(args[1].AsText());
  lChecked = args[2].AsLogical(false);
  lActive = args[3].AsLogical(true);
  bAction = args[4];
  LoadPicture(args[5].AsText(), args[6]);
  if (args[8].IsNumber() && args[8].num() != 0) {
    nVKState = static_cast<int>(args[7].AsNumber(0));
    nVirtKey = static_cast<int>(args[8].num());
  }
  lHelp = args[9].AsLogical(false);
  nHelpId = static_cast<int>(args[10].AsNumber(0));
  bWhen = args[11];
  lBreak = args[12].AsLogical(false);
  nBitmap = 0;
  nId = NextItemId();
}

std::shared_ptr<TMenuItem> TMenuItem::ReDefine(const Changes& c, TMenu* menu, int id) {
  TMenu* where = menu != nullptr ? menu : oMenu;
  std::shared_ptr<TMenuItem> target;
  if (where != nullptr && id != 0) target = where->GetMenuItem(id);
  TMenuItem& item = target ? *target : *this;
  if (c.message) item.cMsg = *c.message;
  if (c.action) item.bAction = *c.action;
  if (c.when) item.bWhen = *c.when;
  if (c.help_id) item.nHelpId = *c.help_id;
  if (c.virt_key) {
    item.nVirtKey = *c.virt_key;
    item.nVKState = c.vk_state.value_or(item.nVKState);
  }
  if (c.checked) item.SetCheck(*c.checked);
  if (c.active) *c.active ? item.Enable() : item.Disable();
  if (c.prompt) item.SetPrompt(*c.prompt);
  if (&item != this) {
    // This object now holds the same state (the kit hands back the item it redefined).
    cPrompt = item.cPrompt;
    cMsg = item.cMsg;
    lChecked = item.lChecked;
    lActive = item.lActive;
    bAction = item.bAction;
    bWhen = item.bWhen;
    nHelpId = item.nHelpId;
    nVirtKey = item.nVirtKey;
    nVKState = item.nVKState;
  }
  return target ? target : std::static_pointer_cast<TMenuItem>(shared_from_this());
}

int TMenuItem::HelpTopic() const {
  if (nHelpId != 0) return nHelpId;
  return oMenu != nullptr ? oMenu->HelpTopic() : 0;
}

void TMenuItem::Destroy() {
  TMenu* menu = oMenu;
  const auto sub = SubMenu();
  if (menu != nullptr && menu->hMenu != 0) {
    if (sub) {
      // A pop-up has no command: it is found by its position and taken out before it ends.
      const int n = gui::GetMenuItemCount(menu->hMenu);
      for (int i = 0; i < n; ++i) {
        if (gui::GetSubMenu(menu->hMenu, i) == sub->hMenu) {
          gui::RemoveMenu(menu->hMenu, static_cast<uint32_t>(i), gui::MF_BYPOSITION);
          break;
        }
      }
    } else {
      gui::DeleteMenu(menu->hMenu, static_cast<uint32_t>(nId), gui::MF_BYCOMMAND);
    }
  }
  if (sub) sub->End();
  if (menu == nullptr) return;
  auto keep = shared_from_this();
  std::erase_if(menu->aItems,
                [this](const std::shared_ptr<TMenuItem>& it) { return it.get() == this; });
  oMenu = nullptr;
}

void TMenuItem::End() {
  if (hBitmap != nullptr && hBitmap != MenuPlaceholder()) hBitmap = nullptr;
}

namespace {

gui::Hmenu HolderOf(const TMenuItem& item) { return item.oMenu != nullptr ? item.oMenu->hMenu : 0; }

void Redraw(const TMenuItem& item) {
  if (item.oMenu != nullptr && item.oMenu->oWnd != nullptr) {
    gui::DrawMenuBar(item.oMenu->oWnd->MenuWindow());
  }
}

}  // namespace

void TMenuItem::SetCheck(bool on) {
  lChecked = on;
  const gui::Hmenu m = HolderOf(*this);
  if (m != 0 && !SubMenu()) gui::CheckMenuItem(m, static_cast<uint32_t>(nId), on ? gui::MF_CHECKED : 0);
}

void TMenuItem::Enable() {
  lActive = true;
  if (auto sub = SubMenu()) {
    for (auto& it : sub->aItems) it->Enable();
  } else if (const gui::Hmenu m = HolderOf(*this)) {
    gui::EnableMenuItem(m, static_cast<uint32_t>(nId), gui::MF_ENABLED);
  }
  Redraw(*this);
}

void TMenuItem::Disable() {
  lActive = false;
  if (auto sub = SubMenu()) {
    for (auto& it : sub->aItems) it->Disable();
  } else if (const gui::Hmenu m = HolderOf(*this)) {
    gui::EnableMenuItem(m, static_cast<uint32_t>(nId), gui::MF_GRAYED | gui::MF_DISABLED);
  }
  Redraw(*this);
}

void TMenuItem::SetPrompt(std::string_view prompt) {
  cPrompt = std::string(prompt);
  const gui::Hmenu m = HolderOf(*this);
  if (m == 0) return;
  if (auto sub = SubMenu()) {
    // A submenu keeps its pop-up (found by its position: a pop-up has no command).
    const int n = gui::GetMenuItemCount(m);
    for (int i = 0; i < n; ++i) {
      if (gui::GetSubMenu(m, i) != sub->hMenu) continue;
      gui::MenuItemInfo info;
      info.fMask = gui::MIIM_STRING | gui::MIIM_FTYPE;
      info.fType = 0;
      info.dwTypeData = cPrompt;
      gui::SetMenuItemInfo(m, static_cast<uint32_t>(i), true, info);
      break;
    }
  } else {
    const uint32_t flags = (lActive ? 0 : gui::MF_GRAYED | gui::MF_DISABLED) |
                           (lChecked ? gui::MF_CHECKED : 0) | (lHelp ? gui::MF_HELP : 0) |
                           (lBreak ? gui::MF_MENUBREAK : 0);
    gui::ModifyMenu(m, static_cast<uint32_t>(nId), gui::MF_BYCOMMAND | flags,
                    static_cast<uintptr_t>(nId), cPrompt);
  }
  Redraw(*this);
}

// ---------------------------------------------------------------------------------------------
// TAccTable.

const ClassInfo& TAccTable::Class() const {
  static const ClassInfo info = ClassInfo("TACCTABLE").Method("Add", [](Object& self, Args args) -> Value {
    static_cast<TAccTable&>(self).Add(static_cast<int>(args[0].AsNumber(0)),
                                      static_cast<int>(args[1].AsNumber(0)),
                                      static_cast<int>(args[2].AsNumber(0)));
    return {};
  });
  return info;
}

void TAccTable::Add(int virt_key, int vk_state, int id) {
  aKeys.push_back({AccelFlags(vk_state), static_cast<uint16_t>(virt_key), static_cast<uint16_t>(id)});
  dirty_ = true;
}

gui::Haccel TAccTable::hAccel() {
  if (dirty_) {
    if (handle_ != 0) gui::DestroyAcceleratorTable(handle_);
    handle_ = gui::CreateAcceleratorTable(aKeys);
    dirty_ = false;
  }
  return handle_;
}

void TAccTable::End() {
  if (handle_ != 0) gui::DestroyAcceleratorTable(handle_);
  handle_ = 0;
  dirty_ = true;
}

TAccTable::~TAccTable() { End(); }

// ---------------------------------------------------------------------------------------------
// TMenu.

const ClassInfo& TMenu::Class() const {
  static const ClassInfo info =
      ClassInfo("TMENU")
          .Data("hMenu", [](Object& self) { return Value::Int(static_cast<TMenu&>(self).hMenu); })
          .Data("aItems",
                [](Object& self) {
                  std::vector<Value> items;
                  for (auto& it : static_cast<TMenu&>(self).aItems) {
                    items.push_back(Value::FromObject(it));
                  }
                  return Value::NewArray(std::move(items));
                })
          .Bind<&TMenu::lSysMenu>("lSysMenu")
          .Data("oWnd",
                [](Object& self) {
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
          .Data("aProperties", [](Object&) { return NameList({"aItems", "cVarName"}); })
          // New(lPopup, oWnd): a pop-up or a menu bar (the window's bar when one is given).
          .Method("New",
                  [](Object& self, Args args) -> Value {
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
                    auto item = args[0].IsObject() ? std::dynamic_pointer_cast<TMenuItem>(args[0].object()) : nullptr;
                    if (item) static_cast<TMenu&>(self).Insert(item, static_cast<int>(args[1].AsNumber(0)));
                    return {};
                  })
          .Method("LoadBmp",
                  [](Object& self, Args args) -> Value {
                    auto item = args[0].IsObject() ? std::dynamic_pointer_cast<TMenuItem>(args[0].object()) : nullptr;
                    return Value::Int(item ? static_cast<TMenu&>(self).LoadBmp(*item) : 0);
                  })
          .Method("GetSubMenu",
                  [](Object& self, Args args) -> Value {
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

std::vector<std::shared_ptr<TMenu>> TMenu::AllMenus() {
  std::vector<std::shared_ptr<TMenu>> menus;
  for (const auto& w : MenuList()) {
    if (auto m = w.lock()) menus.push_back(std::move(m));
  }
  return menus;
}

std::shared_ptr<TMenu> TMenu::GetPopup(gui::Hmenu handle) {
  for (const auto& w : PopupList()) {
    auto m = w.lock();
    if (m != nullptr && m->hMenu == handle) return m;
  }
  return nullptr;
}

std::shared_ptr<TMenu> TMenu::GetSubMenu(gui::Hmenu handle) const {
  for (const auto& it : aItems) {
    if (auto sub = it->SubMenu()) {
      if (sub->hMenu == handle) return sub;
      if (auto found = sub->GetSubMenu(handle)) return found;
    }
  }
  return nullptr;
}

int TMenu::HelpTopic() const {
  if (nHelpId != 0) return nHelpId;
  return oWnd != nullptr ? oWnd->MenuHelpTopic() : 0;
}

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

void TMenu::Refresh() {
  if (oWnd != nullptr) SetTo(oWnd);
}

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

void TMenu::DelItems() {
  while (!aItems.empty()) {
    const std::shared_ptr<TMenuItem> last = aItems.back();
    last->Destroy();
    if (!aItems.empty() && aItems.back() == last) aItems.pop_back();  // not ours after all
  }
}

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

int TMenu::LoadBmp(TMenuItem& item) {
  if (item.hBitmap == nullptr || item.hBitmap == MenuPlaceholder()) return item.nBitmap;
  const int slot = MenuStripSlotFor(item.cBitmap, item.hBitmap.get());
  item.nBitmap = slot;
  item.hBitmap = MenuPlaceholder();
  return slot;
}

std::shared_ptr<TMenu> TMenu::NewSys(MenuTarget* window) {
  auto menu = std::make_shared<TMenu>();
  menu->lSysMenu = true;
  menu->lPopup = true;
  menu->oWnd = window;
  menu->hMenu = window != nullptr ? gui::GetSystemMenu(window->MenuWindow(), false) : 0;
  return menu;
}

namespace {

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
  const gui::Hmenu to = gui::CreatePopupMenu();
  const int n = gui::GetMenuItemCount(from);
  for (int i = 0; i < n; ++i) {
    const auto pos = static_cast<uint32_t>(i);
    const uint32_t state = gui::GetMenuState(from, pos, gui::MF_BYPOSITION);
    const std::string text = gui::GetMenuString(from, pos, gui::MF_BYPOSITION);
    if (const gui::Hmenu sub = gui::GetSubMenu(from, i); sub != 0) {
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
      if (picture) LoadBmp(item);
    } else {
      gui::AppendMenu(hMenu, gui::MF_POPUP | gui::MF_BITMAP | check | grayed | help | brk,
                      sub->hMenu, {}, picture_handle);
    }
  } else if (!item.cPrompt.empty()) {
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
    gui::AppendMenu(hMenu, gui::MF_SEPARATOR, static_cast<uintptr_t>(item.nId));
  }
}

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
      for (const gui::Accel& a : sub->oAccTable->aKeys) {
        if (!oAccTable) oAccTable = std::make_shared<TAccTable>();
        oAccTable->aKeys.push_back(a);
      }
      oAccTable->hAccel();
      sub->oAccTable.reset();
    }
  }
  if (item->nVirtKey != 0) {
    if (!oAccTable) oAccTable = std::make_shared<TAccTable>();
    oAccTable->Add(item->nVirtKey, item->nVKState, item->nId);
  }
  if (oWnd != nullptr && oAccTable && !lPopup) {
    gui::SetWindowAccelerators(oWnd->MenuWindow(), oAccTable->hAccel());
  }
}

void TMenu::Insert(std::shared_ptr<TMenuItem> item, int position) {
  if (!item) return;
  if (position < 1 || position > static_cast<int>(aItems.size())) {
    Add(item);
    return;
  }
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

bool TMenu::Command(int id) {
  std::shared_ptr<TMenuItem> item = GetMenuItem(id);
  if (!item) return false;
  if (!item->bAction.IsBlock()) return true;
  if (!WhenAllows(*item)) return true;
  oLastItem = item;
  if (lPopup && tracking_) {
    oMenuItemPopup = item;  // run after tracking
    return true;
  }
  EvalValue(item->bAction, {Value::FromObject(item)});
  return true;
}

void TMenu::Initiate() {
  for (auto& it : aItems) {
    if (it->bWhen.IsBlock()) {
      const Value v = EvalValue(it->bWhen, {Value::FromObject(it)});
      if (v.IsLogical()) v.AsLogical() ? it->Enable() : it->Disable();
    }
    if (auto sub = it->SubMenu()) sub->Initiate();
  }
}

int TMenu::Activate(int row, int col, gui::Hwnd window, MenuTarget* owner, bool end) {
  const auto self = std::static_pointer_cast<TMenu>(shared_from_this());
  std::shared_ptr<TMenu>* slot = owner != nullptr ? owner->PopupSlot() : nullptr;
  if (slot != nullptr) {
    if (end && *slot != nullptr && *slot != self) (*slot)->End();
    *slot = self;
  }
  const gui::Point at = gui::ClientToScreen(window, {col, row});
  Initiate();
  Tracking(true);
  const int cmd = gui::TrackPopupMenu(hMenu, gui::TPM_RIGHTBUTTON | gui::TPM_RETURNCMD, at.x, at.y,
                                      window);
  Tracking(false);
  gui::ProcessPendingMessages();
  if (cmd != 0) {
    Tracking(true);
    Command(cmd);
    Tracking(false);
  }
  if (slot != nullptr && *slot == self) slot->reset();
  if (auto item = std::move(oMenuItemPopup)) {
    oMenuItemPopup.reset();
    EvalValue(item->bAction, {Value::FromObject(item)});
  }
  if (end) End();
  return cmd;
}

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
  if (oWnd != nullptr) gui::DrawMenuBar(oWnd->MenuWindow());
}

void TMenu::End() {
  if (oWnd != nullptr && !lSysMenu) {
    const gui::Hwnd w = oWnd->MenuWindow();
    if (gui::GetMenu(w) == hMenu) gui::SetMenu(w, 0);
    if (oAccTable && gui::GetWindowAccelerators(w) == oAccTable->hAccel()) {
      gui::SetWindowAccelerators(w, 0);
    }
  }
  DelItems();
  if (!lSysMenu && hMenu != 0) gui::DestroyMenu(hMenu);
  Destroy();
  Forget();
  hMenu = 0;
  if (oAccTable) oAccTable->End();
  oWnd = nullptr;
}

std::string TMenu::MessageOf(int id) const {
  auto item = GetMenuItem(id);
  return item ? item->cMsg : std::string();
}

// ---------------------------------------------------------------------------------------------
// The standard submenus.

namespace {

struct StandardItem {
  const char* prompt;
  const char* message;
  const char* operation;  // nullptr: a separator; "": no action
  int vk_state = 0;
  int virt_key = 0;
  const char* picture = nullptr;  // a bitmap resource of that name, when the module has one
  bool (*enabled)(MenuTarget*) = nullptr;  // its when block: enabled while this says so
};

// A block that sends the operation to the menu's window (the one it has when the item runs).
Value OperationBlock(TMenu* menu, std::string op) {
  class Send : public CodeBlock {
   public:
    Send(TMenu* m, std::string op) : menu_(m), op_(std::move(op)) {}
    Value Eval(std::vector<Value>) override {
      if (menu_->oWnd != nullptr) menu_->oWnd->MenuOperation(op_);
      return {};
    }
   private:
    TMenu* menu_;
    std::string op_;
  };
  return Value::FromBlock(std::make_shared<Send>(menu, std::move(op)));
}

// A when block from a test of the menu's window.
Value WhenBlock(TMenu* menu, bool (*test)(MenuTarget*)) {
  class When : public CodeBlock {
   public:
    When(TMenu* m, bool (*f)(MenuTarget*)) : menu_(m), test_(f) {}
    Value Eval(std::vector<Value>) override { return Value::Logical(test_(menu_->oWnd)); }
   private:
    TMenu* menu_;
    bool (*test_)(MenuTarget*);
  };
  return Value::FromBlock(std::make_shared<When>(menu, test));
}

void AddStandard(TMenu& menu, const char* prompt, const char* message,
                 const std::vector<StandardItem>& items, Value when_many = {},
                 Value when_any = {}) {
  auto sub = TMenu::New(true);
  for (const StandardItem& s : items) {
    if (s.operation == nullptr) {
      sub->Add(TMenuItem::New(""));
      continue;
    }
    Value action = *s.operation ? OperationBlock(&menu, s.operation) : Value();
    Value when;
    if (s.enabled != nullptr) when = WhenBlock(&menu, s.enabled);
    else if (std::string_view(s.operation) == "NextWindow") when = when_many;
    else if (!when_any.IsNil() && *s.operation) when = when_any;
    auto item = TMenuItem::New(s.prompt, s.message, false, true, action, s.vk_state, s.virt_key,
                               false, 0, when);
    if (s.picture != nullptr) item->LoadPicture("", Value::Text(s.picture));
    sub->Add(item);
  }
  menu.Add(TMenuItem::NewPopup(prompt, sub, message), !menu.lPopup);
}

}  // namespace

void TMenu::AddMdi() {
  const std::vector<StandardItem> items = {
      {"&Tile Vertical", "Vertical arranges the windows as nonoverlapping tiles", "Tile"},
      {"&Tile Horizontal", "Horizontal arranges the windows as nonoverlapping tiles",
       "TileHorizontal"},
      {"&Cascade", "Arranges the windows so they overlap", "Cascade"},
      {"&Next Window\tCtrl+F6", "Selects the next window", "NextWindow"},
      {"", "", nullptr},
      {"&Arrange Icons", "Arrange icons at the bottom of the window", "ArrangeIcons"},
      {"&Iconize All", "Iconize all open windows", "IconizeAll"},
      {"C&lose All", "Close all open windows", "CloseAll"},
  };
  AddStandard(*this, "&Window", "", items,
              WhenBlock(this, [](MenuTarget* t) { return t != nullptr && t->MdiChildCount() > 1; }),
              WhenBlock(this, [](MenuTarget* t) { return t != nullptr && t->MdiChildCount() > 0; }));
}

void TMenu::AddEdit() {
  const std::vector<StandardItem> items = {
      {"&Undo\tCtrl+Z", "Undoes the last action", "UnDo", 0, 0, "UnDo"},
      {"&Redo\tCtrl+A", "Redoes the previously undone action", "ReDo", 0, 0, "ReDo"},
      {"", "", nullptr},
      {"Cu&t\tCtrl+X", "Removes the selection and puts it on the Clipboard", "Cut", 0, 0, "Cut"},
      {"&Copy\tCtrl+C", "Copies the selection and puts it on the Clipboard", "Copy", 0, 0, "Copy"},
      {"&Paste\tCtrl+V", "Insert Clipboard contents at the insertion point", "Paste", 0, 0, "Paste",
       [](MenuTarget*) { return clipboard_store::HasText(); }},
      {"&Delete\tDel", "Erases the selection", "Delete", 0, 0, "Delete"},
      {"&Select All", "Selects the entire document", "SelectAll"},
      {"", "", nullptr},
      {"&Find...\tCtrl+F", "Finds the specified text", "Find", 8, 'F', "Find"},
      {"Find &Next\tF3", "Repeats the last find", "FindNext"},
      {"R&eplace...\tCtrl+H", "Replace specific text with different text", "Replace"},
      {"", "", nullptr},
      {"Pr&operties\tAlt+Enter", "Edits properties of the current selection", "Properties", 0, 0,
       "Properties"},
  };
  AddStandard(*this, "&Edit", "", items);
}

void TMenu::AddFile() {
  const std::vector<StandardItem> items = {
      {"&New...\tCtrl+N", "Creates a new file", "", 8, 'N'},
      {"&Open...\tCtrl+O", "Open an existing file", "Open", 8, 'O'},
      {"&Save\tCtrl+S", "Saves the active file", "", 8, 'S'},
      {"Save &as...\tAlt+A", "Saves the active file under a new name", "", 16, 'A'},
      {"Save al&l", "Saves all open files", ""},
      {"", "", nullptr},
      {"&Print...\tCtrl+P", "Prints the active file", "Print", 8, 'P'},
      {"P&rinter Setup...\tAlt+P", "Select and setup the printer", "PrinterSetup", 16, 'P'},
      {"", "", nullptr},
      {"&Exit...\tAlt+F4", "Quits this application", "End"},
  };
  AddStandard(*this, "&File", "", items);
}

void TMenu::AddHelp(std::string_view title, std::string_view copyright) {
  const std::vector<StandardItem> items = {
      {"&Contents", "Show the help contents", "HelpContents", 0, 0, "Contents"},
      {"&Search for Help on...\tF1", "Search the help for a specific item", "HelpSearch", 0, 0,
       "SearchHelp"},
      {"Using &help", "Show the help index", "HelpIndex"},
      {"", "", nullptr},
      {"&About...", "Displays program information and copyright", "About", 0, 0, "About"},
  };
  AddStandard(*this, "&Help", "", items);
  // The about item shows the box with this call's texts, whatever window holds the menu then.
  auto help = aItems.back()->SubMenu();
  if (help == nullptr || help->aItems.empty()) return;
  TMenu* menu = this;
  const std::string first(title), second(copyright);
  help->aItems.back()->bAction = Value::FromBlock(MakeNativeBlock([menu, first, second](Args) {
    ShowAboutBox(menu->oWnd != nullptr ? menu->oWnd->MenuWindow() : 0, first, second);
    return Value();
  }));
}

gui::MessageBoxRequest AboutBoxRequest(std::string_view title, std::string_view copyright) {
  gui::MessageBoxRequest box;
  box.kind = "MsgAbout";
  box.title = std::string(title);
  box.text = std::string(title) + "\r\n" + std::string(copyright);
  box.icon = gui::IDI_APPLICATION;
  box.buttons = {"Aceptar"};
  box.results = {gui::IDOK};
  box.cancel_result = gui::IDOK;
  return box;
}

void ShowAboutBox(gui::Hwnd owner, std::string_view title, std::string_view copyright) {
  gui::ShowMessageBox(owner, AboutBoxRequest(title, copyright));
}

void RegisterMenuFunctions(FunctionTable& table) {
  RegisterMenuBuilderFunctions(table);
  table.Register("TMENU", [](Args) -> Value { return Value::FromObject(std::make_shared<TMenu>()); });
  table.Register("TMENUITEM",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TMenuItem>()); });
  table.Register("TACCTABLE",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TAccTable>()); });
}

}  // namespace xb::ui
