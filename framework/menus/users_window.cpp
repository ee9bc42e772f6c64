/*
 * Opens and closes the users window and builds its controls. USUARIOS checks access, opens the
 * window's tables as one view, stores their aliases with SetUsersWindowTables and then calls
 * BRWUSERS, which reads those aliases back and builds the MDI child, the button bar, the browse
 * and, when groups are shown, the tabs. The per-context State keeps the parts, the view number and
 * the menu item position. LCLSWNDUSER uses them, through the child's bValid, to undo each step
 * when the window closes. LayOut runs whenever the child is resized and places the browse and tabs
 * around the bar.
 */
#include "framework/menus/users_window.h"

#include <algorithm>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/dialogs/mdi_area.h"
#include "framework/data/record_arrays.h"
#include "framework/data/startup.h"
#include "framework/data/views.h"
#include "framework/menus/layout_windows.h"
#include "framework/menus/layouts.h"
#include "framework/menus/main_menu.h"
#include "framework/menus/report_access.h"
#include "framework/menus/report_tree.h"
#include "framework/menus/user_dialog.h"
#include "framework/users/dialog_fields.h"
#include "framework/users/incident_log.h"
#include "framework/users/incident_report.h"
#include "framework/users/login_values.h"
#include "framework/users/user_finder.h"
#include "framework/users/users_files.h"
#include "framework/users/users_tables.h"
#include "platform/db/workarea.h"
#include "platform/gui/color.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "framework/data/table_open.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/browse/browse_strip.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/menu.h"
#include "ui/look/appearance.h"
#include "ui/look/bar.h"
#include "ui/look/bar_keys.h"
#include "ui/look/btnbmp.h"
#include "ui/look/tabs.h"
#include "ui/window/mdi_window.h"

namespace xb::framework {
namespace users_window {

using namespace xb::literals;

constexpr int kInset = 30;  // pixels inside each edge of the MDI client area
constexpr int kHelpId = 999000007;
constexpr int kButtonWidth = 25, kButtonHeight = 27;
// This height is taken off the browse and given to the tabs below it; it counts as 0 when there
// are no tabs.
constexpr int kTabsHeight = 21;

// parts are all null while the window is closed. view is the number NOPENVIEW returned, and
// menu_item is the option's menu position; LCLSWNDUSER uses both to restore the view and uncheck
// the item.
struct State {
  UsersWindowParts parts;
  int view = 0;
  int menu_item = 0;
};
// Window() returns the State of the current context, so each context has at most one users window.
constinit ContextSlot<State> kState("users window");
State& Window() { return CurrentContext().Get(kState); }

// One button of the bar: picture, tooltip, caption, whether it starts a group, whether it needs
// full access, its letter, and what it does.
struct Button {
  const char* bitmap;
  std::string tooltip, caption;
  bool group;
  bool needs_full_access;
  char letter;
  std::function<void()> action;
};

std::string Trimmed(const Value& v) { return std::string(TrimBlanks(v.AsText())); }

// The menu item of the option at `position` (1-based) checked or unchecked.
void CheckMenuItem(int position, bool on) {
  const Value items = AGETMENU();
  if (position < 1 || !items.IsArray()) return;
  const auto& all = items.array()->items;
  if (position > static_cast<int>(all.size())) return;
  const Value& item = all[position - 1];
  if (!item.IsObject()) return;
  if (auto* menu_item = dynamic_cast<ui::TMenuItem*>(item.object().get())) menu_item->SetCheck(on);
}

// Looks for the file by name in the start folder.
bool FileInStart(std::string_view name) {
  return WindowsFileExists(StartFile(name));
}

// The browse and the tabs over what the bar leaves of the window's client area.
void LayOut() {
  UsersWindowParts& p = Window().parts;
  if (!p.window || p.window->hWnd == 0 || !p.browse || p.browse->hWnd == 0) return;
  gui::Rect area = gui::GetClientRect(p.window->hWnd);
  if (p.bar && p.bar->hWnd != 0 && gui::IsWindowVisible(p.bar->hWnd)) {
    const gui::Rect bar = gui::MapWindowRect(0, p.window->hWnd, gui::GetWindowRect(p.bar->hWnd));
    if (p.bar->nMode == 2) area.left = std::max(area.left, bar.right);
    if (p.bar->nMode == 1) area.top = std::max(area.top, bar.bottom);
    if (p.bar->nMode == 3) area.right = std::min(area.right, bar.left);
    if (p.bar->nMode == 4) area.bottom = std::min(area.bottom, bar.top);
  }
  const int tabs = p.tabs ? kTabsHeight : 0;
  p.browse->Move(area.top, area.left, area.Width(), std::max(area.Height() - tabs, 0), true);
  if (p.tabs && p.tabs->hWnd != 0) {
    p.tabs->Move(area.bottom - tabs, area.left, area.Width(), tabs, true);
  }
}

// The row's cells: state and session lamps, code, name, the group's description.
Value Line(const std::string& users_alias, const std::string& groups_alias, bool groups) {
  db::WorkArea* users = AreaNamed(users_alias);
  const Value green = ui::XLOADBITMAP({}, Value::Text("BMPVERDE"));
  const Value red = ui::XLOADBITMAP({}, Value::Text("BMPROJO"));
  if (users == nullptr) return Value::NewArray({});
  std::vector<Value> cells;
  cells.push_back(Trimmed(FieldNamed(*users, "ESTADO")) == "1" ? green : red);
  cells.push_back(FieldNamed(*users, "lActivo").AsLogical(false) ? red : green);
  cells.push_back(FieldNamed(*users, "cCodigo"));
  cells.push_back(FieldNamed(*users, "cNombre"));
  if (groups) {
    const Value row = AGETFIELD(FieldNamed(*users, "Grupo"), Value::Int(1), groups_alias);
    const bool found = row.IsArray() && row.array()->items.size() >= 2 &&
                       !Trimmed(FieldNamed(*users, "Grupo")).empty();
    cells.push_back(found ? row.array()->items[1] : Value::Text(""));
  }
  return Value::NewArray(std::move(cells));
}

// The actions call this when they run, not when they are made, so they always get the current
// browse, or nil once the window is closed.
Value Browse() {
  const auto& b = Window().parts.browse;
  return b ? Value::FromObject(b) : Value();
}

}  // namespace users_window

const UsersWindowParts& OpenUsersWindow() { return users_window::Window().parts; }

bool USUARIOS(const Value& menu_table) {
  using namespace users_window;
  // A second call while the window is open opens nothing and still answers true.
  if (Window().parts.window) return true;  // one window at a time
  COMPRUEBAFICHEROUSUARIOS();
  int position = 0;
  if (!LCHKMENU("Usuarios", &position)) return true;
  LCHECKINCACCTABLES();

  const Value start = CPATHSTART();
  // The menu table's full name is split at the last backslash into a folder and a file name. For
  // example, "C:\App\Menu.dbf" gives the folder "C:\App\" and the name "Menu.dbf". A name without
  // a backslash gives an empty folder.
  const std::string menu_file = MenuTableFile(menu_table.IsText() ? menu_table.text() : "");
  const std::size_t slash = menu_file.find_last_of('\\');
  ViewAddOptions menu_folder;
  menu_folder.path = slash == std::string::npos ? "" : menu_file.substr(0, slash + 1);
  const std::string menu_name = slash == std::string::npos ? menu_file : menu_file.substr(slash + 1);

  UsersTables t;
  VIEWBEGIN();
  VIEWADD("Usuarios", &t.users, {}, "EXCLUSIVE", InFolder(start));
  VIEWADD("ColorW", &t.colorw, {}, "EXCLUSIVE", InFolder(start));
  VIEWADD(menu_name, &t.menu, {}, "", menu_folder);
  VIEWADD("GrpUser", &t.groups, {}, "EXCLUSIVE", InFolder(start));
  VIEWADD("Fonts", &t.fonts, {}, "", InFolder(CPATHINFORME()));
  VIEWADD("IncAcc", &t.log, {}, "EXCLUSIVE", InFolder(start));
  VIEWADDTEMP("TUsr", &t.temp, "6");
  if (LCONFIG().AsLogical(false)) VIEWADD("Config", &t.config, {}, "EXCLUSIVE", InFolder(start));
  // A view of 0 means some table failed to open. Nothing is checked or stored in that case.
  const int view = NOPENVIEW();
  if (view == 0) return true;
  // Only these four tables get order 1; the menu, groups, temporary and config tables keep the
  // order they opened with.
  for (const std::string* alias : {&t.users, &t.colorw, &t.fonts, &t.log}) {
    if (db::WorkArea* area = AreaNamed(*alias)) area->SetOrder(1);
  }
  // Must come before BRWUSERS, which reads the aliases back with UsersWindowTables().
  SetUsersWindowTables(t);
  CheckMenuItem(position, true);
  BRWUSERS(position, view);
  return true;
}

void BRWUSERS(int menu_item, int view) {
  using namespace users_window;
  State& s = Window();
  // view and menu_item are stored first so that closing the window can restore and uncheck them.
  s.view = view;
  s.menu_item = menu_item;
  const UsersTables t = UsersWindowTables();
  const bool basic = LKUDREL().AsLogical(false);
  const bool top = LTOVARO().AsLogical(false);
  const bool config = LCONFIG().AsLogical(false) && !t.config.empty();
  const bool full = CACCESOMENU("Usuarios") == "2";

  LayoutChildOptions o;
  // The window is inset by kInset on each side, but kept at least 200 high and 300 wide. Example:
  // with MDI top 0 and bottom 150, top becomes 30 and bottom becomes max(120, 230) = 230.
  o.top = NMDITOP() + kInset;
  o.left = NMDILEFT() + kInset;
  o.bottom = std::max(NMDIBOTTOM() - kInset, o.top + 200);
  o.right = std::max(NMDIRIGHT() - kInset, o.left + 300);
  o.title = " Usuarios";
  o.pixel = true;
  o.icon = gui::LoadIcon(gui::ResourceName("LIBRERIA_USUARIOS"));
  auto child = CONFMDICHILDNEW(o);
  // If the child cannot be made, the same view, menu item and table steps as closing are undone
  // here, because there is no window whose close could do it.
  if (!child) {
    RESTOREVIEW(view);
    CheckMenuItem(menu_item, false);
    SetUsersWindowTables({});
    return;
  }
  child->nHelpId = kHelpId;
  // Clears any parts left over before the new child is recorded.
  s.parts = {};
  s.parts.window = child;
  s.parts.full_access = full;

  auto bar = std::make_shared<ui::TBar>();
  {
    // The bar's constructor takes ten arguments: the owner, the button width and the button
    // height; the rest are left nil.
    std::vector<Value> a(10);
    a[0] = Value::FromObject(child);
    a[1] = Value::Int(kButtonWidth);
    a[2] = Value::Int(kButtonHeight);
    bar->New(Args(std::span<Value>(a)));
  }
  s.parts.bar = bar;

  std::vector<Value> headers = {Value::Text("Estado"), Value::Text("Situación"_w),
                                Value::Text("Cód."_w), Value::Text("Nombre")};
  std::vector<Value> widths = {Value::Int(30), Value::Int(30), Value::Int(30), Value::Int(300)};
  if (!basic) {
    headers.push_back(Value::Text("Grupo"));
    widths.push_back(Value::Int(100));
  }
  // The 0,0,400,200 rectangle is only a starting size, since LayOut resizes the browse afterwards.
  // Slot 4 is the row block, 5 the headers, 6 the widths, 7 the owner, 14 the font and 20 the
  // users alias.
  std::vector<Value> args(26);
  args[0] = Value::Int(0);
  args[1] = Value::Int(0);
  args[2] = Value::Int(400);
  args[3] = Value::Int(200);
  // The aliases are captured by value, so each repaint reads the tables that were open when the
  // window was built.
  args[4] = NativeBlock([users = t.users, groups = t.groups, basic](Args) {
    return Line(users, groups, !basic);
  });
  args[5] = Value::NewArray(std::move(headers));
  args[6] = Value::NewArray(std::move(widths));
  args[7] = Value::FromObject(child);
  args[14] = ui::OUSERFONT();
  args[20] = Value::Text(t.users);
  args[21] = Value::Logical(true);
  auto browse = CONFBRWNEW(Args(std::span<Value>(args)));
  if (!browse) {
    child->End();
    return;
  }
  browse->nClrForeFocus = static_cast<int>(gui::GetSysColor(14));
  browse->nClrBackFocus = static_cast<int>(gui::GetSysColor(13));
  s.parts.browse = browse;
  // Raw pointers are captured by the button actions; the objects themselves are held by State's
  // parts.
  ui::TWBrowse* brw = browse.get();
  ui::TMdiChild* wnd = child.get();

  // The buttons, in bar order.
  std::vector<Button> list;
  // The order of this list is the bar's order. The double click relies on the second made button
  // being "Modificar".
  list.push_back({"PBmpAdd1", std::string("(A)ñadir usuario"_w), std::string("Añadir"_w), false, true, 'A',
                  [brw, wnd] { LINSMODUSER(brw, 1, wnd); }});
  list.push_back({"PBmpMod1", "(M)odificar usuario", "Modificar", false, true, 'M', [brw, wnd] {
                    // On an empty or exhausted users table, modify does nothing.
                    if (brw->Area() != nullptr && !brw->Area()->Eof()) LINSMODUSER(brw, 2, wnd);
                  }});
  list.push_back({"PBmpDel1", "(E)liminar usuario", "Eliminar", false, true, 'E',
                  [brw] { DELUSER(brw); }});
  list.push_back({"PBmpZoo1", "(Z)oom, visualizar datos del usuario", "Zoom", false, false, 'Z',
                  [brw, wnd] { LINSMODUSER(brw, 3, wnd); }});
  list.push_back({"Semverde", "Libe(R)ar, visualizar datos del usuario", "Liberar", false, true,
                  'R', [brw] { GETFREE(brw); }});
  list.push_back({"PBmpFin1", "(L)ocalizar usuario", "Localizar", false, false, 'L', [t] {
                    UDBLUSER(t.users, Window().parts.browse);
                  }});
  // This button appears only when LCONFIG is true and the Config table was opened.
  if (config) {
    list.push_back({"PBmpCon1", "(C)onfigurar", "Configurar", false, true, 'C',
                    [brw, t] { CONFIGUSER(brw, t.config); }});
  }
  if (full) {
    list.push_back({"TI_Informe", "Inf(o)rme de Accesos", "Inf. Accesos", false, true, 'O',
                    [t, wnd] {
                      IncidentReportTables r{t.users, t.log, t.temp};
                      REPORTINCACCESO(r, Browse(), wnd);
                    }});
  }
  list.push_back({"PBmpMap1", "(P) Mapas de acceso", "Mapas", true, true, 'P',
                  [] { CallRegisteredOrNil("MAPUSER", {Browse(), Value::Int(1)}); }});
  // The family's vertical editions, which have no report access map, are none of this program.
  if (!basic) {
    list.push_back({"TI_Informe", "(I) Mapa de acceso para informes", "Informes", false, true, 'I',
                    [t] { USRINFORMES(Browse(), t.users); }});
  }
  // Adds a button for a report catalogue. The catalogue's table name and the button caption go to
  // USRLISTADOS.
  const auto catalogue = [&list, &t](const char* name, const char* tooltip, const char* caption,
                                     char letter) {
    const std::string title = caption;
    list.push_back({"TI_Informe", tooltip, caption, true, true, letter,
                    [users = t.users, name = std::string(name), title] {
                      USRLISTADOS(Browse(), users, name, title);
                    }});
  };
  if (!basic) {
    // Each catalogue needs both its .Dbf and its .cdx in the start folder. The Excel and Word
    // catalogues also need LTOVARO.
    if (FileInStart("Listados.Dbf") && FileInStart("Listados.cdx")) {
      catalogue("Listados", "(D) Mapas de acceso para listados", "Listados", 'D');
    }
    if (top && FileInStart("ListadoB.Dbf") && FileInStart("ListadoB.cdx")) {
      catalogue("ListadoB", "(X) Mapas de acceso para listados Excel", "List. Excel", 'X');
    }
    if (top && FileInStart("ListadoC.Dbf") && FileInStart("ListadoC.cdx")) {
      catalogue("ListadoC", "(W) Mapas de acceso para listados Word", "List. Word", 'W');
    }
    list.push_back({"GUsuario", "(G)rupos de usuarios", "Grupos", true, true, 'G', [wnd] {
                      CallRegisteredOrNil("GRPUSER",
                                          {Browse(), Value::FromObject(wnd->shared_from_this())});
                    }});
  }
  list.push_back({"PBmpFon1", "(F)uente, seleccionar fuente de trabajo", "Fuente", true, false,
                  'F', [brw] { ui::SELFON(*brw); }});
  list.push_back({"PBmpEnd1", "(S)alir y cerrar ventana de usuarios", "Salir", true, false, 'S',
                  [wnd] { wnd->End(); }});

  std::string letters;
  std::vector<std::shared_ptr<ui::TBtnBmp>> buttons;
  // Each button is made by calling NEWBAR2010 by name, and its action is moved into the click
  // block. The when block and the initial EnableWindow both allow the button for full access or
  // for buttons that do not need it. Every entry adds its letter, whether or not a button was
  // made.
  for (Button& b : list) {
    const bool needs = b.needs_full_access;
    const Value made = CallRegisteredOrNil(
        "NEWBAR2010",
        {Value::Text(b.bitmap), Value::Text(b.tooltip),
         NativeBlock([action = std::move(b.action)](Args) {
           action();
           return Value();
         }),
         Value::Logical(b.group), Value::FromObject(bar),
         NativeBlock([full, needs](Args) { return Value::Logical(full || !needs); }),
         Value::Text(b.caption), Value()});
    letters.push_back(b.letter);
    if (made.IsObject()) {
      if (auto button = std::dynamic_pointer_cast<ui::TBtnBmp>(made.object())) {
        if (button->hWnd != 0) gui::EnableWindow(button->hWnd, full || !needs);
        buttons.push_back(button);
      }
    }
  }
  s.parts.letters = letters;

  // A double click modifies, when "Modificar" may; keys and the right-click menu by letter.
  const auto modify = [buttons] {
    if (buttons.size() > 1 && buttons[1]->lWhen()) buttons[1]->Click();
  };
  browse->bLDblClick = NativeBlock([modify](Args) {
    modify();
    return Value();
  });
  // ACTKEYS and POPUPMENU both map the bar's letters to its buttons in bar order.
  browse->bKeyChar = NativeBlock([bar, letters](Args a) {
    ui::ACTKEYS(static_cast<int>(a[0].AsNumber()), Value::FromObject(bar), letters);
    return Value();
  });
  browse->bRClicked = NativeBlock([bar, letters, brw](Args a) {
    ui::POPUPMENU(static_cast<int>(a[0].AsNumber()), static_cast<int>(a[1].AsNumber()), brw->hWnd,
                  Value::FromObject(bar), letters);
    return Value();
  });

  if (!basic) {
    ui::TTabs::NewOptions to;
    to.prompts = {std::string("Código"_w), "Nombre", "Grupo"};
    to.pixel = true;
    to.width = 400;
    to.height = kTabsHeight;
    // The tab prompts are in order position, so tab n sets users order n. ForgetCount drops the
    // cached row count before the browse is re-stabilised and repainted.
    to.action = NativeBlock([brw](Args a) {
      if (db::WorkArea* users = brw->Area()) {
        users->SetOrder(static_cast<int>(a[0].AsNumber()));
        brw->ForgetCount();
        brw->UpStable();
        brw->Refresh();
      }
      return Value();
    });
    s.parts.tabs = ui::TTabs::New(child.get(), to);
  }
  child->bResized = NativeBlock([](Args) {
    LayOut();
    return Value();
  });
  // Closing is never refused; all the cleanup happens in LCLSWNDUSER.
  child->bValid = [] {
    LCLSWNDUSER();
    return true;
  };
  CONFACTIVMDICHILD(*child, "NORMAL");
  // Runs after activation, when the child has its real client size.
  LayOut();
  browse->SetFocus();
}

void LCLSWNDUSER() {
  using namespace users_window;
  State& s = Window();
  // Does nothing when no window is open, so a repeated close is harmless.
  if (!s.parts.window) return;
  if (s.parts.browse) {
    // The browse layout is saved before RESTOREVIEW closes the tables. The alias is then cleared
    // so the browse no longer names a closed area.
    CONFBROWSE(*s.parts.window, {s.parts.browse.get()});
    s.parts.browse->cAlias.clear();
  }
  RESTOREVIEW(s.view);
  CheckMenuItem(s.menu_item, false);
  SetUsersWindowTables({});
  // Resets the State, leaving all parts null for OpenUsersWindow and for the next USUARIOS call.
  s = {};
  COPIAFINUSUARIOS();
}

void RegisterUsersWindowFunctions(FunctionTable& table) {
  table.Register("USUARIOS", [](Args a) { return Value::Logical(USUARIOS(a[0])); });
  table.Register("BRWUSERS", [](Args a) {
    BRWUSERS(static_cast<int>(a[0].AsNumber()), static_cast<int>(a[1].AsNumber()));
    return Value();
  });
  table.Register("LCLSWNDUSER", [](Args) {
    LCLSWNDUSER();
    return Value();
  });
  // The user dialog's functions are registered along with the window's.
  RegisterUserDialogFunctions(table);
}

}  // namespace xb::framework
