// The menu items (TMenuItem: prompt, message, check, state, picture, accelerator, action, by name
// too) and the accelerator table (TAccTable).
#include "platform/gui/bmp.h"
#include "platform/gui/gdi_handles.h"
#include "platform/os/env.h"
#include "platform/os/paths.h"
#include "platform/xbase/text.h"
#include "ui/kit/menu.h"
#include "ui/kit/menu_draw.h"

namespace xb::ui {

// Shared counter behind every item id. NextItemId pre-increments it, so the first id handed out is
// at least 20001.
int TMenuItem::nInitId = 20000;

namespace {

// The kit's accelerator flags are the Windows ACCEL ones (FSHIFT 4, FCONTROL 8, FALT 16).
uint8_t AccelFlags(int vk_state) {
  // Only the shift, control and alt bits of the state survive, and FVIRTKEY is always added. For
  // example, a state of 10 (8|2) keeps only the control bit 8, because 2 lies outside the mask 28.
  return static_cast<uint8_t>(gui::FVIRTKEY | (vk_state & (gui::FSHIFT | gui::FCONTROL | gui::FALT)));
}

// Each call leaves nInitId equal to the id it returns, so two calls within one run never return
// the same value.
int NextItemId() {
  // Never a live menu handle, so that a command and a submenu are never mistaken.
  while (gui::IsMenu(static_cast<gui::Hmenu>(TMenuItem::nInitId))) ++TMenuItem::nInitId;
  return ++TMenuItem::nInitId;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TMenuItem.

namespace {

// Property(n) and aProperties read this list, and the order counts because Property is 1-based.
// Save and ApplyItem in the store use the same names for the fields.
const std::vector<std::string>& ItemProperties() {
  static const std::vector<std::string> names = {"cCaption", "cMsg",     "cVarName", "lActive",
                                                 "lBreak",   "lChecked", "nId"};
  return names;
}

// Event(n) and aEvents read this list by the same 1-based rule as the properties.
const std::vector<std::string>& ItemEvents() {
  static const std::vector<std::string> names = {"OnActivate", "OnClick"};
  return names;
}

// Each call builds a fresh array of text values, so callers can change it without touching the
// static list.
Value NameList(const std::vector<std::string>& names) {
  std::vector<Value> out;
  for (const std::string& n : names) out.push_back(Value::Text(n));
  return Value::NewArray(std::move(out));
}

// A missing or non-numeric n reads as 0 and yields nil. Fractions are truncated: with the seven
// properties, n=7 gives "nId", n=1.9 gives "cCaption", and n=8 gives nil.
Value NthName(const std::vector<std::string>& names, const Value& n) {
  const int i = static_cast<int>(n.AsNumber(0));
  if (i < 1 || i > static_cast<int>(names.size())) return {};
  return Value::Text(names[static_cast<size_t>(i - 1)]);
}

Value ItemCaption(Object& self) { return Value::Text(static_cast<TMenuItem&>(self).cPrompt); }

// The cCaption property writes through SetPrompt, so a caption set from script also rewrites the
// built menu entry.
void SetItemCaption(Object& self, const Value& text) {
  static_cast<TMenuItem&>(self).SetPrompt(text.AsText());
}

// ReDefine(prompt, message, checked, active, action, bitmap file, bitmap resource, menu, action,
// id, key state, virtual key, help id, when block): the 9th argument overrides the 5th.
Value ItemReDefine(Object& self, Args a) {
  auto& item = static_cast<TMenuItem&>(self);
  TMenuItem::Changes c;
  // Only arguments of the expected type fill in a change. Anything else stays unset, and ReDefine
  // then leaves that field alone.
  if (a[0].IsText()) c.prompt = std::string(a[0].text());
  if (a[1].IsText()) c.message = std::string(a[1].text());
  if (a[2].IsLogical()) c.checked = a[2].AsLogical();
  if (a[3].IsLogical()) c.active = a[3].AsLogical();
  if (!a[4].IsNil()) c.action = a[4];
  if (!a[8].IsNil()) c.action = a[8];
  // A key state alone changes nothing, because ReDefine reads vk_state only when a virtual key is
  // also given.
  if (a[10].IsNumber()) c.vk_state = static_cast<int>(a[10].num());
  if (a[11].IsNumber()) c.virt_key = static_cast<int>(a[11].num());
  if (a[12].IsNumber()) c.help_id = static_cast<int>(a[12].num());
  if (!a[13].IsNil()) c.when = a[13];
  // The picture is always loaded onto this object, even when ReDefine later finds another item by
  // id.
  if (a[5].IsText() || !a[6].IsNil()) item.LoadPicture(a[5].AsText(), a[6]);
  // Anything that is not a TMenu object gives a null menu, and ReDefine then searches this item's
  // own oMenu.
  TMenu* menu = a[7].IsObject() ? dynamic_cast<TMenu*>(a[7].object().get()) : nullptr;
  // A missing id reads as 0, which makes ReDefine change this object itself.
  auto done = item.ReDefine(c, menu, static_cast<int>(a[9].AsNumber(0)));
  return Value::FromObject(done);
}

}  // namespace

// The class table is built once and shared by every TMenuItem. Bind entries expose fields by name,
// and Data entries compute their value on each read. Only New, HelpTopic, Save and Load return
// something other than nil.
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
                  // The bitmap is exposed as its numeric handle value.
                  return Value::Int(static_cast<int64_t>(
                      gui::HandleOf(static_cast<TMenuItem&>(self).hBitmap)));
                })
          .Data("oMenu",
                [](Object& self) {
                  TMenu* menu = static_cast<TMenuItem&>(self).oMenu;
                  // The owning menu is handed out through shared_from_this, so it must already be
                  // owned by a shared_ptr.
                  return menu != nullptr ? Value::FromObject(menu->shared_from_this()) : Value();
                })
          .Data("nInitId", [](Object&) { return Value::Int(TMenuItem::nInitId); })
          .Data("aProperties", [](Object&) { return NameList(ItemProperties()); })
          .Data("aEvents", [](Object&) { return NameList(ItemEvents()); })
          .Method("SetCheck",
                  [](Object& self, Args args) -> Value {
                    // With no argument the item is checked. Otherwise the first argument's logical
                    // value decides.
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
                    // Without an argument the prompt becomes empty.
                    static_cast<TMenuItem&>(self).SetPrompt(args.size() > 0 ? args[0].AsText() : "");
                    return {};
                  })
          .Bind<&TMenuItem::cVarName>("cVarName")
          .Bind<&TMenuItem::cBitmap>("cBitmap")
          .Bind<&TMenuItem::nBitmap>("nBitmap")
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    // This object is reinitialised in place and draws a new id. Returning self
                    // allows the call to be chained.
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
                    // Load returns false and changes nothing when the data is damaged.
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

// The accelerator is stored only when virt_key is nonzero, so a key state without a key is
// dropped. Each call draws a new id.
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
  // Holding the submenu object as the action is what makes SubMenu() report this item as a pop-up.
  item->bAction = Value::FromObject(std::move(submenu));
  return item;
}

// Returns null when the action is not an object, or when the object is not a TMenu.
std::shared_ptr<TMenu> TMenuItem::SubMenu() const {
  if (!bAction.IsObject()) return nullptr;
  return std::dynamic_pointer_cast<TMenu>(bAction.object());
}

// The picture is cleared first, so a file or resource that fails to load leaves no picture at all.
// When both load, the resource replaces the file. cBitmap records the trimmed file name, or the
// resource name, or the resource number as text; for example, resource 105 gives "105".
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
  // An empty text resource counts as no resource.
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

// The argument order differs from ReDefine's: index 7 is the key state and index 8 the virtual key
// here, while in ReDefine 7 is a menu. Unchecked and active are the defaults.
void TMenuItem::New(Args args) {
  cPrompt = std::string(args[0].AsText());
  cMsg = std::string(args[1].AsText());
  lChecked = args[2].AsLogical(false);
  lActive = args[3].AsLogical(true);
  bAction = args[4];
  LoadPicture(args[5].AsText(), args[6]);
  // As in the factory, the accelerator is kept only when the key is a nonzero number.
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

// The target is the item with this id in the given menu or in oMenu. When the id is 0, no menu is
// known, or no item is found, the target is this object.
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
    // A new key without a new state keeps the old state.
    item.nVKState = c.vk_state.value_or(item.nVKState);
  }
  // Check, enable and prompt go through the setters so that a built menu changes too. The prompt
  // comes last because SetPrompt rebuilds the item's flags from lActive and lChecked.
  if (c.checked) item.SetCheck(*c.checked);
  if (c.active) *c.active ? item.Enable() : item.Disable();
  if (c.prompt) item.SetPrompt(*c.prompt);
  // Only these fields are copied back. The id, menu, picture, break and help flag of this object
  // stay its own.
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
  // static_pointer_cast on shared_from_this requires this object to be owned by a shared_ptr.
  return target ? target : std::static_pointer_cast<TMenuItem>(shared_from_this());
}

// The item's own help id wins. Otherwise the owning menu's topic is used, and 0 when the item has
// no menu.
int TMenuItem::HelpTopic() const {
  if (nHelpId != 0) return nHelpId;
  return oMenu != nullptr ? oMenu->HelpTopic() : 0;
}

// The item leaves the built menu first, then its submenu is ended, then it is unlinked from the
// owner's aItems.
void TMenuItem::Destroy() {
  TMenu* menu = oMenu;
  const auto sub = SubMenu();
  // A menu whose hMenu is 0 has not been built, so there is nothing native to remove.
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
  // keep holds a reference so that erasing the last owning pointer from aItems cannot destroy this
  // object during the call.
  auto keep = shared_from_this();
  std::erase_if(menu->aItems,
                [this](const std::shared_ptr<TMenuItem>& it) { return it.get() == this; });
  // With oMenu cleared, later setters find no holder and only change fields.
  oMenu = nullptr;
}

void TMenuItem::End() {
  // The placeholder bitmap is left in place; any other picture is dropped.
  if (hBitmap != nullptr && hBitmap != MenuPlaceholder()) hBitmap = nullptr;
}

namespace {

// 0 means the item is in no menu or its menu is not built. Callers then skip every native call.
gui::Hmenu HolderOf(const TMenuItem& item) { return item.oMenu != nullptr ? item.oMenu->hMenu : 0; }

// A redraw happens only while the menu is attached to a window.
void Redraw(const TMenuItem& item) {
  if (item.oMenu != nullptr && item.oMenu->oWnd != nullptr) {
    gui::DrawMenuBar(item.oMenu->oWnd->MenuWindow());
  }
}

}  // namespace

void TMenuItem::SetCheck(bool on) {
  lChecked = on;
  const gui::Hmenu m = HolderOf(*this);
  // Pop-ups are never checked natively, because they are found by position rather than by command.
  // Only the field records the state.
  if (m != 0 && !SubMenu()) gui::CheckMenuItem(m, static_cast<uint32_t>(nId), on ? gui::MF_CHECKED : 0);
}

void TMenuItem::Enable() {
  lActive = true;
  // On a pop-up the change cascades to every item of the submenu, and nested pop-ups recurse. The
  // pop-up entry itself is left as it is natively.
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
  // An item outside a built menu only stores the new text.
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
    // All flags are rebuilt from the fields so that the rewritten entry keeps its state. For
    // example, an inactive, checked item gives MF_GRAYED|MF_DISABLED|MF_CHECKED.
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
  // The argument order is key, state, id, which differs from TMenuItem's. Missing arguments become
  // 0.
  static const ClassInfo info = ClassInfo("TACCTABLE").Method("Add", [](Object& self, Args args) -> Value {
    static_cast<TAccTable&>(self).Add(static_cast<int>(args[0].AsNumber(0)),
                                      static_cast<int>(args[1].AsNumber(0)),
                                      static_cast<int>(args[2].AsNumber(0)));
    return {};
  });
  return info;
}

void TAccTable::Add(int virt_key, int vk_state, int id) {
  // The key and id are cut to 16 bits, so item ids up to 65535 fit. Duplicate keys are appended as
  // they are.
  aKeys.push_back({AccelFlags(vk_state), static_cast<uint16_t>(virt_key), static_cast<uint16_t>(id)});
  // The native table is rebuilt lazily, on the next hAccel call.
  dirty_ = true;
}

// The table is rebuilt only after a change, and the old handle is destroyed first. Calls without
// an Add in between return the same handle.
gui::Haccel TAccTable::hAccel() {
  if (dirty_) {
    if (handle_ != 0) gui::DestroyAcceleratorTable(handle_);
    handle_ = gui::CreateAcceleratorTable(aKeys);
    dirty_ = false;
  }
  return handle_;
}

// aKeys survives End, and the dirty flag lets a later hAccel rebuild the table from it.
void TAccTable::End() {
  if (handle_ != 0) gui::DestroyAcceleratorTable(handle_);
  handle_ = 0;
  dirty_ = true;
}

TAccTable::~TAccTable() { End(); }

}  // namespace xb::ui
