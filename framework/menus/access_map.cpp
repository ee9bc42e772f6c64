/*
 * Builds and runs the access-map dialog of a user or group row and writes the levels chosen into
 * that row's access string. MAPUSER reads the row, builds the tree with OGETMENUTREE and stores
 * the row, field and dialog in a per-context MapState through MapShown, for exactly the span of
 * the dialog. The dialog's six buttons call SETACCESS, which finds its target only through that
 * state, so it does nothing when no map is up. After the dialog closes, a changed group string may
 * be copied to the group's users.
 */
#include "framework/menus/access_map.h"

#include <vector>

#include "framework/data/startup.h"
#include "framework/data/text_helpers.h"
#include "framework/menus/main_menu.h"
#include "framework/menus/report_rights.h"
#include "framework/menus/users_window_tables.h"
#include "framework/users/scrambler.h"
#include "framework/users/users_files.h"
#include "framework/users/users_tables.h"
#include "platform/db/workarea.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/browse/wbrowse.h"
#include "ui/look/tree_builder.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {
namespace access_map {

using namespace xb::literals;

constexpr int kDialog = 20045;
// Control ids of the dialog's buttons. MAPUSER binds each one to a level, either for the selected
// option or for all options.
constexpr int kOptionFull = 110, kOptionReadOnly = 125, kOptionNone = 120;
constexpr int kAllFull = 130, kAllReadOnly = 135, kAllNone = 140;

// The map that is up: the row mapped and its access field, and the dialog showing it.
struct MapState {
  db::WorkArea* rows = nullptr;
  uint32_t recno = 0;
  std::string field;
  RightsDialog* dialog = nullptr;
};
constinit ContextSlot<MapState> kMapState("menu access map");
MapState& State() { return CurrentContext().Get(kMapState); }

// Sets the state for the life of a map and clears it after, whatever happens in between.
class MapShown {
 public:
  // Replaces whatever state was there. The destructor empties it even when the dialog run throws,
  // so no later SETACCESS sees a closed dialog.
  explicit MapShown(MapState state) { State() = std::move(state); }
  ~MapShown() { State() = {}; }
  MapShown(const MapShown&) = delete;
  MapShown& operator=(const MapShown&) = delete;
};

std::string Trimmed(db::WorkArea& area, std::string_view field) {
  return std::string(TrimBlanks(FieldNamed(area, field).AsText()));
}

// The field name depends on QZ_NACCESO(), for example ACCESOS3 when it returns 3.
std::string AccessField() { return "ACCESOS" + std::to_string(QZ_NACCESO()); }

// The menu prompt of a record: ITEM trimmed, without its accelerator marks, translated.
std::string Prompt(db::WorkArea& menu) {
  std::string item = Trimmed(menu, "ITEM");
  std::erase(item, '&');
  return TRADUCE(item);
}

ui::TTreeItem* SelectedNode(const RightsDialog& dialog) {
  // The browse's Cargo holds the node under the cursor. Anything that is not a tree item gives
  // null, which SETACCESS treats as no selection.
  if (dialog.browse == nullptr || !dialog.browse->Cargo.IsObject()) return nullptr;
  return dynamic_cast<ui::TTreeItem*>(dialog.browse->Cargo.object().get());
}

// Copies the group's access string into the same field of every user of the group.
void CopyToUsers(const std::string& group, const std::string& field, const std::string& access) {
  TableForScope users(WindowUsersTable(), "Usuarios");
  if (users.area() == nullptr) return;
  // KeepPlace returns the users table to its record once the writes are done.
  KeepPlace kept(*users.area());
  WriteLockedRecords(*users.area(), UsersOfGroup(*users.area(), group),
                     [&](std::size_t) { PutNamed(*users.area(), field, Value::Text(access)); });
}

}  // namespace access_map

std::shared_ptr<ui::TLinkList> OGETMENUTREE(db::WorkArea& menu, std::string_view access) {
  using namespace access_map;
  KeepPlace kept(menu);
  // Order 0 walks the records in record-number order, so each option's record number lines up with
  // its access-string position.
  menu.SetOrder(0);
  auto root = ui::TREEBEGIN();
  // Counts only the headings opened under the root, so closing records never pop the root.
  // Headings left open are closed after the loop.
  int open_headings = 0;
  for (menu.GoTop(); !menu.Eof(); menu.Skip(1)) {
    const int kind = static_cast<int>(FieldNamed(menu, "TIPOMENU").AsNumber(-1));
    const uint32_t n = menu.RecNo();
    if (kind == 0) {
      ui::_TREEITEM(Prompt(menu), "BmpOpen", "BmpClose");
      ui::TREEBEGIN();
      ++open_headings;
    } else if (kind == 1 || kind == 9) {
      auto item = ui::_TREEITEM(Prompt(menu));
      const bool settable = n <= static_cast<uint32_t>(kAccessStringLength);
      // Options past the access length show '0' and carry no Cargo. An option within that length
      // but beyond a short access string also shows '0', for example record 5 with access "22".
      CHGBMP(*item, settable && n <= access.size() ? access[n - 1] : '0');
      if (settable) item->Cargo = Value::Int(n);
    } else if ((kind == 3 || kind == 4) && open_headings > 0) {
      ui::TREEEND();
      --open_headings;
    }
  }
  // One TREEEND for each heading still open, then one for the root opened before the loop.
  for (; open_headings > 0; --open_headings) ui::TREEEND();
  ui::TREEEND();
  return root;
}

void CHGBMP(ui::TTreeItem& item, char level) { ShowLevel(item, level); }

bool SETACCESS(char level, bool all) {
  using namespace access_map;
  MapState& map = State();
  if (map.rows == nullptr || map.dialog == nullptr) return false;
  ui::TTreeItem* node = SelectedNode(*map.dialog);
  const std::size_t room = FieldRoom(*map.rows, map.field);
  std::size_t position = 0;
  if (!all) {
    // Headings, and options without a record number, have no numeric Cargo, so setting a single
    // option is refused on them.
    if (node == nullptr || !node->Cargo.IsNumber()) return false;
    position = static_cast<std::size_t>(node->Cargo.num());
    if (position < 1 || position > room) return false;
  }
  db::WorkArea& rows = *map.rows;
  const bool written = WriteLockedRecords(rows, {map.recno}, [&](std::size_t) {
    std::string access = all ? std::string(kAccessStringLength, level)
                             : PadTo(FieldNamed(rows, map.field).AsText(), room);
    if (!all) access[position - 1] = level;
    PutNamed(rows, map.field, Value::Text(access));
  });
  // Pictures change only after the record was written, so the tree never shows a level that is not
  // stored.
  if (!written) return false;
  if (all) {
    // Only options with a record number are repainted, which are exactly the positions the
    // all-level string covers.
    map.dialog->tree->Eval([level](ui::TTreeItem& item) {
      if (item.Cargo.IsNumber()) CHGBMP(item, level);
    });
  } else {
    CHGBMP(*node, level);
  }
  map.dialog->Repaint();
  return true;
}

bool MAPUSER(const Value& browse, MapKind kind) {
  using namespace access_map;
  auto* users_browse =
      browse.IsObject() ? dynamic_cast<ui::TWBrowse*>(browse.object().get()) : nullptr;
  db::WorkArea* rows = users_browse != nullptr ? users_browse->Area() : nullptr;
  if (rows == nullptr || rows->Eof()) return false;
  const bool group = kind == MapKind::kGroup;
  // Users and groups keep their code in different fields. The comparison with the supervisor and
  // administrators codes uses the trimmed, upper-cased code.
  const std::string code = ToUpper(Trimmed(*rows, group ? "CODIGO" : "CCODIGO"));
  if (!group && code == kSupervisorCode) {
    ui::MSGSTOP(Value::Text("El Supervisor no es configurable"), Value::Text("Acceso denegado"));
    return false;
  }
  if (group && code == kAdministratorsGroup) {
    ui::MSGSTOP(Value::Text("El grupo Administradores no es configurable"),
                Value::Text("Acceso denegado"));
    return false;
  }
  const std::string field = AccessField();
  const uint32_t recno = rows->RecNo();
  // The string before the dialog, kept so the group step can tell whether the map changed it.
  const std::string before(FieldNamed(*rows, field).AsText());

  TableForScope menu(WindowMenuTable(),
                     MenuTableFile("").substr(std::string(CPATHSTART().AsText()).size()));
  if (menu.area() == nullptr) return false;

  RightsDialog dialog;
  dialog.resource = kDialog;
  dialog.label = Trimmed(*rows, group ? "DESCRIPC" : "CNOMBRE");
  dialog.header = "Arbol desglose de opciones de Menú"_w;
  dialog.picture = "BMP_ACCESOS";
  dialog.tree = OGETMENUTREE(*menu.area(), before);
  // Factories for the button actions: one sets the selected option and every sets all options,
  // both to the captured level.
  const auto one = [](char level) { return [level](ui::TTreeItem*) { SETACCESS(level); }; };
  const auto every = [](char level) {
    return [level](ui::TTreeItem*) { SETACCESS(level, /*all=*/true); };
  };
  dialog.buttons = {{kOptionFull, one('2')},   {kOptionReadOnly, one('1')},
                    {kOptionNone, one('0')},   {kAllFull, every('2')},
                    {kAllReadOnly, every('1')}, {kAllNone, every('0')}};
  {
    // The enclosing scope ends MapShown before the copy step, so the map state is cleared as soon
    // as the dialog returns.
    MapShown shown({rows, recno, field, &dialog});
    dialog.Run(browse);
  }

  if (group) {
    // The dialog may have moved the browse's table, so the row is found again by record number
    // before the new string is read.
    rows->GoTo(recno);
    const std::string after(FieldNamed(*rows, field).AsText());
    if (after != before &&
        ui::MSGYESNO(Value::Text("Ha cambiado el mapa de accesos de un grupo de usuarios.\n\r"
                                 "¿ Desea reflejar estos cambios en el mapa de accesos de los "
                                 "usuarios pertenecientes a este grupo ?"_w),
                     Value::Text(" Información"_w))) {
      CopyToUsers(code, field, after);
    }
  }
  return true;
}

void RegisterAccessMapFunctions(FunctionTable& table) {
  table.Register("MAPUSER", [](Args a) {
    // Any kind other than 2, including a missing one, maps a user.
    const MapKind kind = a[1].AsNumber(1) == 2 ? MapKind::kGroup : MapKind::kUser;
    return Value::Logical(MAPUSER(a[0], kind));
  });
  table.Register("OGETMENUTREE", [](Args a) -> Value {
    db::WorkArea* menu = AreaNamed(TrimBlanks(a[0].AsText()));
    if (menu == nullptr) return {};
    return Value::FromObject(OGETMENUTREE(*menu, a[1].AsText()));
  });
  table.Register("SETACCESS", [](Args a) {
    // A numeric level is turned into its decimal digits and the first one is used, so 2 becomes
    // '2'. An empty text makes the call return false.
    const std::string level(a[0].IsNumber() ? std::to_string(static_cast<int>(a[0].num()))
                                             : std::string(a[0].AsText()));
    return Value::Logical(!level.empty() && SETACCESS(level[0], a[1].AsLogical(false)));
  });
  table.Register("CHGBMP", [](Args a) -> Value {
    // A non-tree-item or an empty level does nothing, and the function always returns nil.
    auto* item = a[0].IsObject() ? dynamic_cast<ui::TTreeItem*>(a[0].object().get()) : nullptr;
    const std::string level(a[1].IsNumber() ? std::to_string(static_cast<int>(a[1].num()))
                                            : std::string(a[1].AsText()));
    if (item != nullptr && !level.empty()) CHGBMP(*item, level[0]);
    return {};
  });
}

}  // namespace xb::framework
