/*
 * Builds the main menu bar from a menu table read in record order, enabling options from the
 * user's access string. It keeps per-context tables indexed by option position: positions 1 to N
 * are the table's records, and the built-in pop-up entries come after the last record. OMENUINIT
 * resets those tables and calls OMAKEMENU, and RELOADMENU also installs the new bar in the main
 * window. During a build, MenuBuild tracks the open levels, the records whose action failed to
 * compile, and the next built-in position. LCHKMENU, CACCESOMENU and LFREEMENU later find options
 * by name and read their item state or access character.
 */
#include "framework/menus/main_menu.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <vector>

#include "framework/data/logged_user.h"
#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "framework/data/text_helpers.h"
#include "framework/users/users_files.h"
#include "platform/db/workarea.h"
#include "platform/gui/message.h"
#include "platform/gui/message_ids.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/menu_builder.h"
#include "ui/window/mdi_window.h"
#include "ui/window/message_boxes.h"
#include "ui/window/window.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

// The break used inside the message texts built below.
constexpr std::string_view kMenuLineBreak = "\n\r";

// Position p is stored at index p - 1 of items, names and access. entry_enabled is indexed by p
// itself, hence its extra element.
struct MainMenuState {
  // Which Accesos field of Usuarios the access string is read from; set through QZ_NACCESO.
  int access_set = 1;
  std::shared_ptr<ui::TMenu> menu;
  // Kept so RELOADMENU can hand it to the MDI client as its window menu. Reset before each build.
  std::shared_ptr<ui::TMenu> window_menu;  // the "&Ventana" pop-up of the last build, if any
  // Holds menu item objects, or nil for positions without an item, such as type-9 entries and
  // unused positions.
  Value items = EmptyTable(Value());
  Value names = EmptyTable(Value::Text(""));
  Value access = EmptyTable(Value::Text(""));
  // Whether each access entry (an option without an item) may be opened.
  std::vector<bool> entry_enabled = std::vector<bool>(kMenuPositions + 1, false);

  // One table of kMenuPositions copies of `fill`.
  static Value EmptyTable(const Value& fill) {
    return Value::NewArray(std::vector<Value>(kMenuPositions, fill));
  }
};
// One menu state per execution context.
constinit ContextSlot<MainMenuState> kMainMenuState("main menu");
MainMenuState& MenuState() { return CurrentContext().Get(kMainMenuState); }

std::vector<Value>& Entries(Value& table) { return table.array()->items; }

// What the build of one menu keeps track of.
struct MenuBuild {
  MenuOptions options;
  // One character per position, padded with '0'.
  std::string access;    // 255 access characters
  // The record loop stops as soon as this falls to 0.
  int depth = 0;         // levels open (the bar is level 1)
  // Starts just past the last record number.
  int next_builtin = 0;  // the position of the next built-in entry
  std::shared_ptr<ui::TMenu> bar;
  std::string broken;  // the records whose action did not compile, for the message
};

// --- Reading the tables.

std::string FieldText(db::WorkArea& area, std::string_view name) {
  return std::string(TrimBlanks(FieldNamed(area, name).AsText()));
}
int FieldInt(db::WorkArea& area, std::string_view name) {
  return static_cast<int>(FieldNamed(area, name).AsNumber(0));
}

std::string StartFolder() { return std::string(CPATHSTART().AsText()); }

// The user's access string, or nullopt when Usuarios could not be opened (after the opener's
// message). The selected area is kept.
std::optional<std::string> ReadAccessString(int access_set) {
  const int selected = db::Areas().current();
  // Opened shared in the start folder; on failure the opener has already shown its message.
  if (!LNETUSE(StartFolder() + "Usuarios", /*exclusive=*/false, 1, "MENUUSUARIOS")) {
    db::Areas().Select(selected);
    return std::nullopt;
  }
  db::WorkArea* users = db::Areas().Current();
  std::string access;
  // Seeks the logged user's code.
  if (users->Seek(CCODUSER(), /*soft=*/false)) {
    access =
        TrimTrailingBlanks(FieldNamed(*users, "Accesos" + std::to_string(access_set)).AsText());
  }
  // The users table is closed before the caller's area is reselected.
  db::Areas().Close(users->number());
  db::Areas().Select(selected);
  // Pads with '0' or cuts, so "12" becomes "12" followed by zeros up to kMenuPositions.
  access.resize(kMenuPositions, '0');
  return access;
}

// The positions a menu table needs: its records and the built-in entries its records add.
int PositionsNeeded(db::WorkArea& table, const MenuOptions& options) {
  int needed = static_cast<int>(table.RecCount());
  for (table.GoTop(); !table.Eof(); table.Skip()) {
    switch (FieldInt(table, "TIPOMENU")) {
      // A window pop-up records its 7 entries.
      case 4:
        needed += options.mdi ? 7 : 0;
        break;
      // The help pop-up has 9 entries, but its 3 separators take no position, leaving 6.
      case 5:
        needed += options.help ? 6 : 0;
        break;
      // The online pop-up records 2 entries; its separator takes no position.
      case 6:
        needed += 2;
        break;
      default:
        break;
    }
  }
  return needed;
}

// --- Items.

// MENUADDITEM with the arguments this builder uses.
struct ItemSpec {
  Value prompt;  // nil: a separator
  std::string message;
  bool checked = false;
  bool active = true;
  Value action;
  std::string picture;  // a file when one of that name exists, else a bitmap resource
  int key_state = 0, virt_key = 0, help_id = 0;
};

std::shared_ptr<ui::TMenuItem> AddMenuEntry(const ItemSpec& spec) {
  // MENUADDITEM's 15 arguments; slots this builder does not set stay nil.
  std::vector<Value> args(15);
  args[0] = spec.prompt;
  args[1] = Value::Text(spec.message);
  args[2] = Value::Logical(spec.checked);
  args[3] = Value::Logical(spec.active);
  args[4] = spec.action;
  // The picture goes to the file slot (5) when such a file exists, else to the resource slot (6).
  if (!spec.picture.empty()) {
    (WindowsFileExists(spec.picture) ? args[5] : args[6]) = Value::Text(spec.picture);
  }
  args[9] = Value::Int(spec.key_state);
  args[10] = Value::Int(spec.virt_key);
  args[12] = Value::Int(spec.help_id);
  return ui::MENUADDITEM(Args(std::span<Value>(args)));
}

// A default ItemSpec has a nil prompt, which gives a separator.
void AddSeparator() { AddMenuEntry({}); }

void RecordOption(int position, const std::shared_ptr<ui::TMenuItem>& item, const Value& name,
                  const Value& access) {
  // Positions outside 1..kMenuPositions are ignored.
  if (position < 1 || position > kMenuPositions) return;
  MainMenuState& s = MenuState();
  if (item) Entries(s.items)[position - 1] = Value::FromObject(item);
  // A nil item, name or access leaves that table's entry as it was. Type-9 entries therefore
  // record a name and access but no item.
  if (!name.IsNil()) Entries(s.names)[position - 1] = name;
  if (!access.IsNil()) Entries(s.access)[position - 1] = access;
}

// A block that calls the function `name` by name (its module may be missing from the program:
// the item is then disabled, see Registered).
Value CallByName(std::string name) {
  // The name is captured by value and looked up only when the block runs.
  return ActionBlock([name = std::move(name)] { CallIfRegistered(name); });
}
// Needs both a table entry and a function behind it.
bool Registered(std::string_view name) {
  const FunctionInfo* f = Functions().Find(name);
  return f != nullptr && f->fn != nullptr;
}

struct BuiltIn {
  std::string_view prompt, message;
  std::string_view target;  // a window operation or a function's name; empty: a separator
  int help_id;
  std::string_view name;     // empty: in the item table only
  std::string_view picture;  // a bitmap resource
};

// Opens a built-in pop-up under `heading`, adds its entries (each at the next built-in position)
// and closes it. `action` makes the action of an entry and says whether it can run here.
std::shared_ptr<ui::TMenu> AddBuiltInPopup(
    MenuBuild& b, std::string_view heading, std::string_view message,
    const std::vector<BuiltIn>& entries,
    const std::function<std::pair<Value, bool>(const BuiltIn&)>& action) {
  // The heading is added to the current level, then a pop-up is opened under it.
  ItemSpec title;
  title.prompt = Value::Text(heading);
  title.message = std::string(message);
  AddMenuEntry(title);
  ui::MENUBEGIN(/*popup=*/true);
  for (const BuiltIn& e : entries) {
    // Separators take no position.
    if (e.target.empty()) {
      AddSeparator();
      continue;
    }
    // The second value becomes the entry's active state.
    const auto [block, runs] = action(e);
    auto item = AddMenuEntry({.prompt = Value::Text(e.prompt),
                              .message = std::string(e.message),
                              .active = runs,
                              .action = block,
                              .picture = std::string(e.picture),
                              .help_id = e.help_id});
    // Unnamed entries still take a position and record their item, but get no name or access, so
    // lookups by name never reach them.
    const bool named = !e.name.empty();
    RecordOption(b.next_builtin++, item, named ? Value::Text(e.name) : Value(),
                 named ? Value::Text("2") : Value());
  }
  // The closed pop-up is returned; AddWindowPopup keeps it for the MDI window menu.
  return ui::MENUEND();
}

// Every window entry is active. Close-all goes through WLCLOSEALLLISTINGWINDOWS; the others go to
// the owning window's MenuOperation.
void AddWindowPopup(MenuBuild& b) {
  static const std::vector<BuiltIn> kEntries = {
      {"&1. Mosaico vertical", "Organizar las ventanas verticalmente", "Tile", 910000000,
       "Mosaico Vertical", {}},
      {"&2. Mosaico horizontal", "Organizar las ventanas horizontalmente", "TileHorizontal",
       920000000, "Mosaico Horizontal", {}},
      {"&3. Cascada", "Organizar las ventanas en cascada", "Cascade", 930000000, "Cascada", {}},
      {"&4. Siguiente ventana", "Mostrar la siguiente ventana", "NextWindow", 940000000,
       "Siguiente Ventana", {}},
      {"&5. Ordenar iconos", "Ordenar las ventanas minimizadas", "ArrangeIcons", 950000000,
       "Ordenar Iconos", {}},
      {"&6. Minimizar todas", "Minimizar las ventanas abiertas", "IconizeAll", 960000000,
       "Minimizar todas", {}},
      {"&7. Cerrar todas", "Cerrar todas las ventanas abiertas", "CloseAll", 970000000,
       "Cerrar todas", {}},
  };
  // The blocks act on the window that owns the bar when they run.
  std::weak_ptr<ui::TMenu> bar = b.bar;
  // A weak pointer, so the items' blocks do not keep their own bar alive. Once the bar is gone a
  // block does nothing.
  MenuState().window_menu =
      AddBuiltInPopup(b, "&Ventana", "Ventanas MDI", kEntries, [bar](const BuiltIn& e) {
        std::string op(e.target);
        return std::pair{ActionBlock([bar, op] {
                           const auto menu = bar.lock();
                           if (menu == nullptr) return;
                           if (op == "CloseAll") {
                             WLCLOSEALLLISTINGWINDOWS(menu.get());
                           } else if (menu->oWnd != nullptr) {
                             menu->oWnd->MenuOperation(op);
                           }
                         }),
                         true};
      });
}

// Each entry is active only when its function is registered.
void AddOnlinePopup(MenuBuild& b) {
  static const std::vector<BuiltIn> kEntries = {
      {"&1. Registrarse en Quorvia", "Registrarse como usuario de Quorvia",
       "QUORVIA_LANZAREGISTRO", 910000000, "Alta en Quorvia", {}},
      {{}, {}, {}, 0, {}, {}},
      {"&2. Buscador de Quorvia", "Buscar en Quorvia", "QUORVIA_LANZABUSCADOR", 910000000,
       "Buscador en Quorvia", {}},
  };
  AddBuiltInPopup(b, "&Quorvia", "Quorvia", kEntries, [](const BuiltIn& e) {
    return std::pair{CallByName(std::string(e.target)), Registered(e.target)};
  });
}

// Help entries carry no name, so they appear only in the item table.
void AddHelpPopup(MenuBuild& b) {
  static const std::vector<BuiltIn> kEntries = {
      {"&1. Contenido...", "Muestra los contenidos de la ayuda", "HELPINDEX", 999000017, {}, {}},
      {"&2. Buscar...", "Localizar un tema de ayuda específico"_w, "HELPSEARCH", 999000018, {},
       {}},
      {{}, {}, {}, 0, {}, {}},
      {"&3. Documentación adicional"_w, "Documentación de última hora no impresa"_w,
       "DOCADICIONAL", 999000016, {}, "DocAdic"},
      {{}, {}, {}, 0, {}, {}},
      {"&4. Centro de Soluciones", "Centro de soluciones", "CENTRODESOLUCIONES", 0, {},
       "Solucion"},
      {{}, {}, {}, 0, {}, {}},
      {"&5. Acerca de...",
       "Muestra información acerca del programa, número de versión y copyright"_w, "ACERCADE",
       999000015, {}, "Acerca"},
      {"&6. Sabías que..."_w, "Información útil del producto"_w, "SABIASQUE", 0, {}, "Sabias"},
  };
  // Every entry other than SABIASQUE calls its function by name and is active only when that
  // function is registered.
  AddBuiltInPopup(b, "A&yuda", "Para obtener ayuda, pulse F1", kEntries, [](const BuiltIn& e) {
    if (e.target == "SABIASQUE") {
      // The tips again, from the file they were last read from, whether or not they are due.
      return std::pair{ActionBlock([] {
                         CallIfRegistered("SABIASQUE", {Value(), CallRegisteredOrNil("GETFILESBQ"),
                                                        Value::Logical(true)});
                       }),
                       Registered("SABIASQUE") && Registered("GETFILESBQ")};
    }
    return std::pair{CallByName(std::string(e.target)), Registered(e.target)};
  });
}

// Closes every level still open; the bar last.
void CloseLevels(MenuBuild& b) {
  // Leaves depth at 0, which also ends OMAKEMENU's record loop.
  for (; b.depth > 0; --b.depth) ui::MENUEND();
}

// The action of a record: "{ ||" + action + "}" compiled into a block. Nil (and the record
// noted for the message) when it does not compile.
Value CompileAction(MenuBuild& b, db::WorkArea& table, const std::string& action) {
  // An action "Clientes()" compiles as "{ ||Clientes()}"; evaluating the compiled expression
  // yields the block.
  const std::string text = "{ ||" + action + "}";
  expr::CompileResult compiled = expr::Compile(text);
  Value block;
  if (compiled.ok()) block = compiled.expression->Eval();
  // Anything that fails to compile, or evaluates to something other than a block, is noted as
  // "Registro <recno> (<NAME>): <action>" after a line break.
  if (!block.IsBlock()) {
    b.broken += std::string(kMenuLineBreak) + "Registro " + std::to_string(table.RecNo()) + " (" +
                FieldText(table, "NAME") + "): " + action;
    return Value();
  }
  return block;
}

void ReadRecord(MenuBuild& b, db::WorkArea& table) {
  // The record number is the option's position, which is why OMAKEMENU reads the table in physical
  // order (order 0).
  const int position = static_cast<int>(table.RecNo());
  const std::string item = FieldText(table, "ITEM");
  ItemSpec spec;
  spec.prompt = item.empty() ? Value() : Value::Text(EVALTEXTOMENU(item));
  spec.picture = FieldText(table, "DISK");
  spec.message = EVALTEXTOMENU(FieldText(table, "MSG"));
  spec.key_state = FieldInt(table, "ACELERA1");
  spec.virt_key = FieldInt(table, "ACELERA2");
  spec.help_id = FieldInt(table, "NHELP");
  switch (const int kind = FieldInt(table, "TIPOMENU")) {
    // A heading: its item is added, then a pop-up level is opened under it.
    case 0:
      AddMenuEntry(spec);
      ui::MENUBEGIN(/*popup=*/true);
      ++b.depth;
      break;
    case 1:
    case 9: {
      // PositionsNeeded has already limited the record count to kMenuPositions, so this index
      // stays inside the access string.
      const char access = b.access[static_cast<std::size_t>(position - 1)];
      // Only controlled options depend on access: they are active only for '1' or '2'.
      // Uncontrolled ones stay active whatever the access character.
      if (FieldNamed(table, "CONTROL").AsLogical(false)) {
        spec.active = access == '1' || access == '2';
      }
      const std::string action = FieldText(table, "ACTION");
      // An action that does not compile disables the option.
      if (!action.empty()) {
        spec.action = CompileAction(b, table, action);
        if (spec.action.IsNil()) spec.active = false;
      }
      spec.checked = FieldNamed(table, "MARK").AsLogical(false);
      std::shared_ptr<ui::TMenuItem> added;
      // Type 1 adds a menu item. Type 9 adds none and keeps its active state in entry_enabled for
      // LCHKMENU.
      if (kind == 1) {
        added = AddMenuEntry(spec);
      } else {
        MenuState().entry_enabled[static_cast<std::size_t>(position)] = spec.active;
      }
      RecordOption(position, added, Value::Text(FieldText(table, "NAME")),
                   Value::Text(std::string(1, access)));
      break;
    }
    case 2:
      AddSeparator();
      break;
    case 3:
      // The bar closes only at the end of the table's menu.
      if (b.depth > 1) {
        // Closes one pop-up level; at depth 1 the record does nothing.
        ui::MENUEND();
        --b.depth;
      }
      break;
    // With help off, the window pop-up ends the build. With help on, the type-5 record ends it
    // instead.
    case 4:
      if (b.options.mdi) AddWindowPopup(b);
      if (!b.options.help) CloseLevels(b);
      break;
    // With help off, this record does nothing.
    case 5:
      if (b.options.help) {
        AddHelpPopup(b);
        CloseLevels(b);
      }
      break;
    // Added whatever the options say.
    case 6:
      AddOnlinePopup(b);
      break;
    default:
      break;
  }
}

}  // namespace

// Without a given name, LTOVARO picks "MenuWinT", else LKUDREL false picks "MenuWinN", else
// "MenuWinK".
std::string MenuTableFile(std::string_view given) {
  std::string name(given);
  if (name.empty()) {
    name = LTOVARO().AsLogical(false)    ? "MenuWinT"
           : !LKUDREL().AsLogical(false) ? "MenuWinN"
                                         : "MenuWinK";
  }
  // Any name, given or chosen, falls back to "MenuWin" when its .Dbf is missing from the start
  // folder. The path is returned without an extension.
  if (!WindowsFileExists(StartFolder() + name + ".Dbf")) name = "MenuWin";
  return StartFolder() + name;
}

int QZ_NACCESO(const Value& set) {
  // A non-number only reads the current set. A number is truncated.
  if (set.IsNumber()) MenuState().access_set = static_cast<int>(set.num());
  return MenuState().access_set;
}

std::shared_ptr<ui::TMenu> OMAKEMENU(const MenuOptions& options) {
  MenuBuild b;
  b.options = options;
  const std::string file = MenuTableFile(options.table);
  // The bar is opened first, so every return below hands back a closed bar, empty when loading
  // failed.
  b.bar = ui::MENUBEGIN();
  b.depth = 1;
  // The access string is read before the menu table is opened; failure of either gives an empty
  // bar.
  const std::optional<std::string> access = ReadAccessString(options.access_set);
  const int selected = db::Areas().current();
  if (!access || !LNETUSE(file, /*exclusive=*/false, 1, "MenuTree")) {
    db::Areas().Select(selected);
    CloseLevels(b);
    return b.bar;
  }
  b.access = *access;
  db::WorkArea* table = db::Areas().Current();
  // Physical order, so record numbers match the positions the access string and tables use.
  table->SetOrder(0);
  const int needed = PositionsNeeded(*table, options);
  // Checked before anything is added. The levels and the table are closed before the message.
  if (needed > kMenuPositions) {
    db::Areas().Close(table->number());
    db::Areas().Select(selected);
    CloseLevels(b);
    ui::MSGSTOP(Value::Text(std::string("La tabla de menú "_w) + file + " necesita " +
                            std::to_string(needed) + std::string(" opciones y el menú admite "_w) +
                            std::to_string(kMenuPositions) + "." + std::string(kMenuLineBreak) +
                            std::string("No se ha cargado el menú."_w)),
                Value::Text("Atención"_w));
    return b.bar;
  }
  b.next_builtin = static_cast<int>(table->RecCount()) + 1;
  // Stops early once the bar has been closed by a type 4 or 5 record.
  for (table->GoTop(); !table->Eof() && b.depth > 0; table->Skip()) ReadRecord(b, *table);
  db::Areas().Close(table->number());
  db::Areas().Select(selected);
  CloseLevels(b);
  // Broken actions are reported once, after the bar is complete.
  if (!b.broken.empty()) {
    ui::MSGALERT(
        Value::Text(
            std::string("No se ha podido compilar la acción de estas opciones del menú, que "
                        "quedan desactivadas:"_w) +
            b.broken),
        Value::Text("Atención"_w));
  }
  return b.bar;
}

// All tables are cleared first, so no option of an earlier menu stays findable by name.
std::shared_ptr<ui::TMenu> OMENUINIT(const MenuOptions& options) {
  QZ_NACCESO(Value::Int(options.access_set));
  MainMenuState& s = MenuState();
  s.items = MainMenuState::EmptyTable(Value());
  s.names = MainMenuState::EmptyTable(Value::Text(""));
  s.access = MainMenuState::EmptyTable(Value::Text(""));
  s.entry_enabled.assign(kMenuPositions + 1, false);
  s.window_menu.reset();
  // The access set was stored above; the build reads it again from options.
  s.menu = OMAKEMENU(options);
  return s.menu;
}

// Without a main window, the new menu is built and recorded but not installed.
std::shared_ptr<ui::TMenu> RELOADMENU(const MenuOptions& options) {
  std::shared_ptr<ui::TMenu> menu = OMENUINIT(options);
  const Value main = CallRegisteredOrNil("OWND");
  auto* window = main.IsObject() ? dynamic_cast<ui::TWindow*>(main.object().get()) : nullptr;
  if (window == nullptr) return menu;
  // The old menu is ended before the new one is set.
  if (window->oMenu) window->oMenu->End();
  window->SetMenu(menu);
  // Only an MDI frame with a client window, and only when this build made a window pop-up. The
  // client gets the new bar and that pop-up as its window menu.
  if (auto* frame = dynamic_cast<ui::TMdiFrame*>(window);
      frame != nullptr && frame->oWndClient != nullptr && MenuState().window_menu != nullptr) {
    gui::SendMessage(frame->oWndClient->hWnd, gui::WM_MDISETMENU,
                     static_cast<gui::WParam>(menu->hMenu),
                     static_cast<gui::LParam>(MenuState().window_menu->hMenu));
  }
  // Pending messages are handled before the window redraws with the new menu.
  gui::ProcessPendingMessages();
  window->Refresh();
  return menu;
}

std::shared_ptr<ui::TMenu> OGETMENU() { return MenuState().menu; }
Value AGETMENU() { return MenuState().items; }

// Positions out of range, or holding no item, give nullptr.
ui::TMenuItem* MenuItemAt(int position) {
  const std::vector<Value>& items = Entries(MenuState().items);
  if (position < 1 || position > static_cast<int>(items.size())) return nullptr;
  const Value& entry = items[static_cast<std::size_t>(position - 1)];
  return entry.IsObject() ? dynamic_cast<ui::TMenuItem*>(entry.object().get()) : nullptr;
}
Value AMNUNAMES() { return MenuState().names; }
Value AMNUREADO() { return MenuState().access; }

// An exact name wins. Otherwise the first name that starts with `name` is taken, so "Clientes y"
// finds "Clientes y proveedores". Within each pass the lowest position wins.
int MenuOptionPosition(std::string_view name) {
  const std::vector<Value>& names = Entries(MenuState().names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].AsText() == name) return static_cast<int>(i) + 1;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].AsText().starts_with(name)) return static_cast<int>(i) + 1;
  }
  return 0;
}

// The position found, 0 when none, is written through `position` before any message.
bool LCHKMENU(std::string_view name, int* position, const Value& window) {
  const int found = MenuOptionPosition(name);
  if (position != nullptr) *position = found;
  if (found == 0) {
    ui::MSGALERT(Value::Text(std::string("No se ha localizado la opción "_w) +
                             std::string(TrimBlanks(name)) +
                             std::string(" en las opciones válidas de menú."_w)),
                 Value::Text(" Atención"_w));
    return false;
  }
  const Value& entry = Entries(MenuState().items)[static_cast<std::size_t>(found - 1)];
  auto* item = entry.IsObject() ? dynamic_cast<ui::TMenuItem*>(entry.object().get()) : nullptr;
  // A checked item blocks: the window passed in is sent "End" and the answer is false.
  if (item != nullptr && item->lChecked) {
    if (window.IsObject()) window.object()->Send("End");
    return false;
  }
  // Options without an item (type 9) use the flag ReadRecord kept for their position.
  if (item != nullptr ? item->lActive
                      : MenuState().entry_enabled[static_cast<std::size_t>(found)]) {
    return true;
  }
  ui::MSGINFO(Value::Text(std::string("Opción no accesible para el usuario "_w) +
                          std::string(CUSUARIO().AsText()) + "." + std::string(kMenuLineBreak) +
                          "Consulte su mapa de accesos"),
              Value::Text("Atención"_w));
  return false;
}

// "0" for an unknown name; otherwise the access text recorded for that position.
std::string CACCESOMENU(std::string_view name) {
  const int found = MenuOptionPosition(name);
  if (found == 0) return "0";
  return std::string(Entries(MenuState().access)[static_cast<std::size_t>(found - 1)].AsText());
}

// False at the first checked item, after a message; true when none is checked.
bool LFREEMENU() {
  for (const Value& entry : Entries(MenuState().items)) {
    auto* item = entry.IsObject() ? dynamic_cast<ui::TMenuItem*>(entry.object().get()) : nullptr;
    if (item != nullptr && item->lChecked) {
      ui::MSGSTOP(Value::Text(std::string("Esta opción es de trabajo único en el programa."_w) +
                              std::string(kMenuLineBreak) +
                              "Cierre todas las opciones y vuelva a ejecutar"),
                  Value::Text("Opción exclusiva, acceso denegado"_w));
      return false;
    }
  }
  return true;
}

void WLCLOSEALLLISTINGWINDOWS(ui::TMenu* menu) {
  // Gated by the close-all entry of the window pop-up, found by its recorded name "Cerrar todas".
  if (!LCHKMENU("Cerrar todas")) return;
  const Value listings = CallRegisteredOrNil("WL_AWLIST");
  if (listings.IsArray()) {
    // Ending a window may change the host's list: walk a copy.
    const std::vector<Value> all = listings.array()->items;
    for (const Value& listing : all) {
      if (!listing.IsObject()) continue;
      // A listing is either a window itself or an object that holds one in oWnd.
      Value window = dynamic_cast<ui::TWindow*>(listing.object().get()) != nullptr
                         ? listing
                         : listing.object()->GetData("oWnd");
      if (!window.IsObject()) continue;
      // The class name is compared in upper case, so only TWINOWN windows, in any letter case, are
      // ended.
      std::string kind(window.object()->ClassName());
      std::transform(kind.begin(), kind.end(), kind.begin(),
                     [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      if (kind == "TWINOWN") window.object()->Send("End");
    }
  }
  // Pending messages are handled so the ended windows finish closing before the MDI close-all.
  gui::ProcessPendingMessages();
  if (menu != nullptr && menu->oWnd != nullptr) menu->oWnd->MenuOperation("CloseAll");
}

namespace {

// The access set defaults to 1 when the fifth argument is not a number.
MenuOptions OptionsOf(Args a) {
  return {.mdi = a[0].AsLogical(false),
          .help = a[1].AsLogical(false),
          .table = std::string(a[3].AsText()),
          .access_set = a[4].IsNumber() ? static_cast<int>(a[4].num()) : 1};
}
Value MenuValue(const std::shared_ptr<ui::TMenu>& menu) {
  return menu ? Value::FromObject(menu) : Value();
}

}  // namespace

void RegisterMainMenuFunctions(FunctionTable& table) {
  table.Register("OMENUINIT", [](Args a) { return MenuValue(OMENUINIT(OptionsOf(a))); });
  table.Register("RELOADMENU", [](Args a) { return MenuValue(RELOADMENU(OptionsOf(a))); });
  table.Register("OMAKEMENU", [](Args a) { return MenuValue(OMAKEMENU(OptionsOf(a))); });
  table.Register("QZ_NACCESO", [](Args a) { return Value::Int(QZ_NACCESO(a[0])); });
  table.Register("OGETMENU", [](Args) { return MenuValue(OGETMENU()); });
  table.Register("AGETMENU", [](Args) { return AGETMENU(); });
  table.Register("AMNUNAMES", [](Args) { return AMNUNAMES(); });
  table.Register("AMNUREADO", [](Args) { return AMNUREADO(); });
  table.Register("LCHKMENU", [](Args a) {
    int position = 0;
    // The third argument is the window LCHKMENU ends when the option's item is checked.
    const bool allowed = LCHKMENU(a[0].AsText(), &position, a[2]);
    // When a second argument exists, it receives the position found, 0 when none.
    if (a.size() > 1) a.at(1) = Value::Int(position);
    return Value::Logical(allowed);
  });
  table.Register("CACCESOMENU", [](Args a) { return Value::Text(CACCESOMENU(a[0].AsText())); });
  table.Register("LFREEMENU", [](Args) { return Value::Logical(LFREEMENU()); });
  table.Register("WLCLOSEALLLISTINGWINDOWS", [](Args a) {
    WLCLOSEALLLISTINGWINDOWS(a[0].IsObject() ? dynamic_cast<ui::TMenu*>(a[0].object().get())
                                             : nullptr);
    return Value();
  });
}

}  // namespace xb::framework
