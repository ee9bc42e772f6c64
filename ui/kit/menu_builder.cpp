/*
 * Builds menus through one process-wide stack of open levels, which the script functions
 * registered below drive in order. MENUBEGIN pushes a level, MENUADDITEM builds a TMenuItem and
 * parks it in the innermost level, and MENUEND pops that level and adds its items to the menu. At
 * MENUEND a nested menu becomes the action of the outer level's last item, while the outermost
 * menu takes the accelerator table that every level of the build has filled.
 */
#include "ui/kit/menu_builder.h"

#include <vector>

#include "platform/gui/gdi_handles.h"
#include "platform/xbase/function_table.h"
#include "ui/kit/menu_draw.h"

namespace xb::ui {
namespace {

// Items wait here and reach the menu only when MENUEND adds them.
struct Level {
  std::shared_ptr<TMenu> menu;
  std::vector<std::shared_ptr<TMenuItem>> items;
};

struct Builder {
  std::vector<Level> levels;
  // Shared by all levels of one build; stays null when no item has a key.
  std::shared_ptr<TAccTable> pending;  // made at the first item with a key
};

Builder& TheBuilder() {
  // One builder for the whole process, so every function below reads and changes this same stack
  // and table.
  static auto* builder = new Builder;
  return *builder;
}

// A null menu maps to nil, which is what the script sees when no level is open.
Value MenuValue(const std::shared_ptr<TMenu>& m) { return m ? Value::FromObject(m) : Value(); }

// Nil when the value is not an object or its object does not derive from MenuTarget.
MenuTarget* TargetOf(const Value& v) {
  return v.IsObject() ? dynamic_cast<MenuTarget*>(v.object().get()) : nullptr;
}

}  // namespace

std::shared_ptr<TMenu> MENUBEGIN(bool popup, bool system, MenuTarget* window) {
  std::shared_ptr<TMenu> menu = system ? TMenu::NewSys(window) : TMenu::New(popup);
  TheBuilder().levels.push_back({menu, {}});
  return menu;
}

std::shared_ptr<TMenuItem> MENUADDITEM(Args args) {
  Builder& b = TheBuilder();
  if (b.levels.empty()) return nullptr;
  // The 15 script arguments are packed into the 13 that TMenuItem::New takes: 0..6 stay put, 7 is
  // dropped, and 9..14 shift down by two, so the key state (9) lands at 7 and the virtual key (10)
  // at 8.
  std::vector<Value> item_args(13);
  for (int i = 0; i < 7; ++i) item_args[i] = args[i];
  // A non-nil 9th argument replaces the action given at position 4.
  if (!args[8].IsNil()) item_args[4] = args[8];
  for (int i = 9; i < 15; ++i) item_args[i - 2] = args[i];
  auto item = std::make_shared<TMenuItem>();
  item->New(Args(std::span<Value>(item_args)));
  b.levels.back().items.push_back(item);
  if (item->nVirtKey != 0) {
    // The entry maps the key and its Ctrl/Alt state to the item's command id.
    if (!b.pending) b.pending = std::make_shared<TAccTable>();
    b.pending->Add(item->nVirtKey, item->nVKState, item->nId);
  }
  return item;
}

std::shared_ptr<TMenu> MENUEND() {
  Builder& b = TheBuilder();
  if (b.levels.empty()) return nullptr;
  Level level = std::move(b.levels.back());
  // The bar flag holds only while the level being closed is the last one open and is not a pop-up;
  // nested levels and pop-ups get it false.
  const bool bar = b.levels.size() == 1 && !level.menu->lPopup;
  for (auto& item : level.items) level.menu->Add(item, bar);
  b.levels.pop_back();
  if (!b.levels.empty()) {
    auto& outer = b.levels.back().items;
    // The closed level becomes the action of the item added just before its MENUBEGIN; with no
    // such item it is attached to nothing.
    if (!outer.empty()) outer.back()->bAction = Value::FromObject(level.menu);
    // The submenu's keys wait in the pending table for the outermost menu.
    level.menu->oAccTable.reset();
  } else {
    level.menu->oAccTable = std::move(b.pending);
    // Cleared so the next outermost MENUBEGIN starts a fresh table.
    b.pending.reset();
  }
  return level.menu;
}

std::shared_ptr<TMenu> LASTMENU() {
  const Builder& b = TheBuilder();
  return b.levels.empty() ? nullptr : b.levels.back().menu;
}

std::optional<int> LASTITEMPOS() {
  const Builder& b = TheBuilder();
  if (b.levels.empty()) return std::nullopt;
  // The count of items in the innermost open level, e.g. 3 after three MENUADDITEM calls since its
  // MENUBEGIN.
  return static_cast<int>(b.levels.back().items.size());
}

std::shared_ptr<TMenuItem> BUSCAITEM(int id) {
  for (const auto& menu : TMenu::AllMenus()) {
    for (const auto& item : menu->aItems) {
      if (item->nId == id) return item;
    }
  }
  return nullptr;
}

void RegisterMenuBuilderFunctions(FunctionTable& table) {
  table.Register("MENUBEGIN", [](Args a) -> Value {
    return MenuValue(MENUBEGIN(a[0].AsLogical(false), a[1].AsLogical(false), TargetOf(a[2])));
  });
  table.Register("MENUADDITEM", [](Args a) -> Value {
    auto item = MENUADDITEM(a);
    return item ? Value::FromObject(item) : Value();
  });
  table.Register("MENUEND", [](Args) -> Value { return MenuValue(MENUEND()); });
  table.Register("LASTMENU", [](Args) -> Value { return MenuValue(LASTMENU()); });
  table.Register("LASTITEMPOS", [](Args) -> Value {
    const auto n = LASTITEMPOS();
    return n ? Value::Int(*n) : Value();
  });
  table.Register("BUSCAITEM", [](Args a) -> Value {
    auto item = BUSCAITEM(static_cast<int>(a[0].AsNumber(0)));
    return item ? Value::FromObject(item) : Value();
  });
  table.Register("GETDRAWISR", [](Args a) -> Value {
    // The first argument carries the address of a DrawItemStruct as a number; a non-number or zero
    // gives an empty array.
    if (!a[0].IsNumber() || a[0].num() == 0) return Value::NewArray();
    const auto* dis = reinterpret_cast<const gui::DrawItemStruct*>(
        static_cast<uintptr_t>(a[0].num()));
    return Value::NewArray(GETDRAWISR(*dis));
  });
  table.Register("MENUDRAWITEM", [](Args a) -> Value {
    if (!a[0].IsNumber() || a[0].num() == 0) return {};
    const auto* dis = reinterpret_cast<const gui::DrawItemStruct*>(
        static_cast<uintptr_t>(a[0].num()));
    gui::BitmapPtr bitmap;
    // The picture is used only when the fourth argument is a numeric GDI handle.
    if (a[3].IsNumber()) bitmap = gui::BitmapFrom(static_cast<gui::Hgdi>(a[3].num()));
    const auto drawn = MENUDRAWITEM(*dis, a[1].AsText(), a[2].AsLogical(false), bitmap);
    return drawn ? Value::Logical(*drawn) : Value();
  });
  table.Register("DRAWSTATESTRING", [](Args a) -> Value {
    gui::Dc* dc = gui::DcFrom(static_cast<gui::Hgdi>(a[0].AsNumber(0)));
    if (dc == nullptr) return Value::Logical(false);
    const gui::BrushPtr brush = gui::BrushFrom(static_cast<gui::Hgdi>(a[1].AsNumber(0)));
    auto n = [&](int i) { return static_cast<int>(a[i].AsNumber(0)); };
    // Arguments 3..6 are x, y, width and height, and argument 7 the DrawState flags; missing
    // numbers become 0.
    return Value::Logical(DRAWSTATESTRING(*dc, brush.get(), a[2].AsText(), n(3), n(4), n(5), n(6),
                                          static_cast<unsigned>(n(7))));
  });
  table.Register("DELBMPMNU", [](Args) -> Value {
    DELBMPMNU();
    return {};
  });
  table.Register("PINTAMENUS", [](Args) -> Value {
    PINTAMENUS();
    return {};
  });
}

}  // namespace xb::ui
