/*
 * Keeps yearly plannings (a title, a year and twelve month strings of one-letter day-type keys)
 * beside a table of coloured day types, and opens the MDI window that lists the plannings. The
 * calendar helpers turn a date into a day count and a weekday letter, so that CREACAL can fill a
 * new year and the editor can letter its cells. CREAPLANNWIN makes whatever tables or index files
 * are missing; PLANNWIN calls it when needed, opens both tables as a view and builds the window.
 * The window's buttons, keys and popup menu reach Edit, Delete and Find. One static WindowState
 * holds the window, browse, bar, aliases and view from PLANNWIN until Closing resets it.
 */
#include "framework/agenda/planning.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/agenda/planning_editor.h"
#include "framework/data/dialogs/by_name.h"
#include "framework/data/dialogs/mdi_area.h"
#include "framework/data/dialogs/record_dialogs.h"
#include "framework/data/locks.h"
#include "framework/data/record_arrays.h"
#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "framework/data/views.h"
#include "framework/menus/layout_windows.h"
#include "framework/menus/layouts.h"
#include "framework/menus/main_menu.h"
#include "framework/users/users_files.h"
#include "platform/db/workarea.h"
#include "platform/gui/color.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "platform/os/cp1252.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/menu.h"
#include "ui/look/appearance.h"
#include "ui/look/bar.h"
#include "ui/look/bar_keys.h"
#include "ui/window/dialog.h"
#include "ui/window/mdi_window.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {

using namespace xb::literals;

// ---- the calendar

namespace {

// Gregorian rule: 2024 and 2000 are leap years, 1900 and 2100 are not, because a century year must
// also divide by 400.
bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  // Indexed at month - 1, so month must be 1 to 12; PlanningDayValid checks that before calling
  // here.
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1 January 1970 of a Gregorian date (the civil-from-days inverse).
int64_t DaysFromCivil(int year, int month, int day) {
  // Years are counted from 1 March, so the leap day falls at the end of a counting year and
  // January and February belong to the year before. Traced for 1 March 1970: y 1970, era 4, yoe
  // 370, mp 0, doy 0, doe 135139, and 4 * 146097 + 135139 - 719468 = 59, the 31 + 28 days of
  // January and February.
  const int y = month <= 2 ? year - 1 : year;
  // Floor division by 400 for negative years too, where plain / would round toward zero.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // mp numbers the months from March (March 0 ... February 11); (153 * mp + 2) / 5 then gives the
  // days before that month in the March-based year.
  const int mp = (month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

}  // namespace

// The order of the tests matters: DaysInMonth indexes its table by month, so the month range is
// checked before it is called.
bool PlanningDayValid(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= kPlanningMonths && day >= 1 &&
         day <= DaysInMonth(year, month);
}

char PlanningWeekdayLetter(int year, int month, int day) {
  // 1 January 1970 was a Thursday; index 0 is Monday.
  const int64_t days = DaysFromCivil(year, month, day);
  // Adding 3 puts day 0 at index 3 ('J'); the second + 7 and % 7 keep a negative count (a day
  // before 1970) within 0 to 6. For 2 January 1970 days is 1, the index is 4 and the letter 'V'.
  const int monday_based = static_cast<int>(((days + 3) % 7 + 7) % 7);
  return "LMXJVSD"[monday_based];
}

std::array<std::string, kPlanningMonths> CREACAL(int year) {
  std::array<std::string, kPlanningMonths> months;
  for (int m = 1; m <= kPlanningMonths; ++m) {
    std::string& text = months[static_cast<std::size_t>(m - 1)];
    text.assign(kPlanningDays, ' ');
    for (int d = 1; d <= kPlanningDays; ++d) {
      if (!PlanningDayValid(year, m, d)) continue;
      const char letter = PlanningWeekdayLetter(year, m, d);
      // Each weekday letter becomes the key of a default day type: Saturday ('S') gives 'D',
      // Sunday ('D') gives 'E', any other day gives 'C'. Days past the month's end keep the blank
      // from the assign above.
      text[static_cast<std::size_t>(d - 1)] = letter == 'S' ? 'D' : letter == 'D' ? 'E' : 'C';
    }
  }
  return months;
}

// ---- the tables

std::vector<db::FieldSpec> PlannWinStructure() {
  // The two fixed fields come first, then Mes1 to Mes12, each holding one character per day of a
  // 31-day month.
  std::vector<db::FieldSpec> fields = {{"cTitulo", 'C', 35, 0}, {"cAnio", 'C', 4, 0}};
  for (int m = 1; m <= kPlanningMonths; ++m)
    fields.push_back({"Mes" + std::to_string(m), 'C', kPlanningDays, 0});
  return fields;
}

std::vector<db::FieldSpec> ConcPlanStructure() {
  return {{"cConcep", 'C', 20, 0}, {"nColor", 'N', 12, 0}, {"cClave", 'C', 1, 0}};
}

const std::vector<DayType>& DefaultDayTypes() {
  // Keys F and G are not in the list. A to E carry names and the colours the editor's legends
  // show; H to R start with blank names for the user to fill.
  static const std::vector<DayType> types = {
      {'A', "Festivo nacional", 128}, {'B', "Festivo local", 65535},
      {'C', "Laborales", 8421504},    {'D', "Sábado", 16711680},
      {'E', "Domingo", 8388608},      {'H', "", 0},
      {'I', "", 8388736},             {'J', "", 16711935},
      {'K', "", 8421376},             {'L', "", 16776960},
      {'M', "", 255},                 {'N', "", 32768},
      {'O', "", 65280},               {'P', "", 16777215},
      {'Q', "", 12632256},            {'R', "", 32896}};
  return types;
}

const std::array<PlanningSwatch, 16>& PlanningSwatches() {
  static constexpr std::array<PlanningSwatch, 16> swatches = {{
      {"BM_NEGRO", 0},
      {"BM_ROSA", 8388736},
      {"BM_ROSACLARO", 16711935},
      {"BM_CYAN", 8421376},
      {"BM_CYANCLARO", 16776960},
      {"BM_ROJOCLARO", 255},
      {"BM_VERDE", 32768},
      {"BM_VERDECLARO", 65280},
      {"BM_BLANCO", 16777215},
      {"BM_GRIS", 12632256},
      {"BM_MARRON", 32896},
      {"BM_ROJO", 128},
      {"BM_AMARILLO", 65535},
      {"BM_GRISCLARO", 8421504},
      {"BM_AZUL", 8388608},
      {"BM_AZULCLARO", 16711680},
  }};
  return swatches;
}

std::string_view SwatchOf(gui::ColorRef colour) {
  // A linear pass over the sixteen swatches; the first with the same colour wins, and any other
  // colour gets the empty view.
  for (const PlanningSwatch& s : PlanningSwatches()) {
    if (s.colour == colour) return s.resource;
  }
  return {};
}

std::string PlannWinFile() { return StartFile("PlannWin.dbf"); }
std::string ConcPlanFile() { return StartFile("ConcPlan.dbf"); }

namespace planning_tables {

void PlannWinTags() {
  LIB_INDEXDATA("PlanWTit", "Upper( cTitulo )");
  LIB_INDEXDATA("PlanWAni", "cAnio");
}

void ConcPlanTags() { LIB_INDEXDATA("PlanWCon", "cClave"); }

// Opens `table` alone (exclusive, one attempt; the opener's message when refused) and runs
// `tags` on it.
void IndexAlone(const std::string& table, void (*tags)()) {
  CHECKMDX(table);
  // Exclusive, so that no other user holds the table while its tags are built. When the open is
  // refused nothing is indexed, the index file stays missing, and the next CREAPLANNWIN tries
  // again.
  if (!LNETUSE(table, /*exclusive=*/true, 0, "MAKINGPLANNING")) return;
  tags();
  // Closes the area the open made current; CREAPLANNWIN puts the caller's selection back
  // afterwards.
  db::Areas().CloseCurrent();
}

// A new ConcPlan is filled under a name of its own and moved into place once every default row
// is written: the table is never found with only some of its day types.
void CreateConcPlan(const std::string& table) {
  // An index file found beside a new table would not match its rows, so it is erased first.
  EraseStartFile(IndexFileOf(table));
  // The working name swaps the last four characters (".dbf") for ".new", so ConcPlan.dbf is built
  // as ConcPlan.new; any leftover under that name is erased before Create.
  const std::string making = table.substr(0, table.size() - 4) + ".new";
  EraseStartFile(making);
  if (!db::Areas().Create(making, ConcPlanStructure())) return;
  bool written = false;
  if (LNETUSE(making, /*exclusive=*/true, 0, "MAKINGPLANNING")) {
    db::WorkArea& area = *db::Areas().Current();
    // written turns true only once the table is open; the first Append that fails stops the loop
    // and sets it back to false.
    written = true;
    for (const DayType& type : DefaultDayTypes()) {
      if (!area.Append()) {
        written = false;
        break;
      }
      // Names are UTF-8 in DefaultDayTypes and are stored in the table as CP1252.
      PutNamed(area, "cConcep", Value::Text(os::Cp1252FromUtf8(type.name)));
      PutNamed(area, "nColor", Value::Int(type.colour));
      PutNamed(area, "cClave", Value::Text(std::string(1, type.key)));
    }
    area.Commit();
    // The count is checked after the commit, so a table with fewer rows than the defaults is never
    // moved into place.
    written = written && area.RecCount() == DefaultDayTypes().size();
    db::Areas().CloseCurrent();
  }
  const os::Result<std::string> from = os::ResolvePath(making);
  const os::Result<std::string> to = os::ResolvePath(table);
  // Any failure (a short table, a path that does not resolve, a refused move) erases the working
  // file. ConcPlan.dbf then stays missing, so a later call makes it again.
  if (!written || !from.ok() || !to.ok() || !os::MoveFile(*from, *to).ok()) EraseStartFile(making);
}

void CreatePlannWin(const std::string& table) {
  EraseStartFile(IndexFileOf(table));
  // PlannWin starts with no rows, so it needs no working name; CREAPLANNWIN adds its tags
  // afterwards through IndexAlone.
  db::Areas().Create(table, PlannWinStructure());
}

}  // namespace planning_tables

void CREAPLANNWIN() {
  using namespace planning_tables;
  // The opens and closes below change the selected area, so the caller's selection is saved here
  // and restored at the end.
  const int selected = db::Areas().current();
  const std::string plannings = PlannWinFile(), types = ConcPlanFile();
  if (!WindowsFileExists(plannings)) CreatePlannWin(plannings);
  if (!WindowsFileExists(types)) CreateConcPlan(types);
  // Covers a table just created as well as an old one whose index file is missing; a table that
  // still does not exist is skipped.
  if (WindowsFileExists(plannings) && !HasIndexFile(plannings)) IndexAlone(plannings, PlannWinTags);
  if (WindowsFileExists(types) && !HasIndexFile(types)) IndexAlone(types, ConcPlanTags);
  db::Areas().Select(selected);
}

// ---- the window

namespace planning_window {

// The menu option whose access level FullAccess reads and whose menu check LCHKMENU keeps.
constexpr std::string_view kOption = "PlannWin";
// The letters in brackets in the tooltips, in the order the buttons are added; the popup menu and
// the key handler are given them with the bar.
constexpr std::string_view kLetters = "AMEZLFS";
constexpr int kFindDialog = 20052;
constexpr int kFindByTitle = 101, kFindByYear = 102, kFindText = 104;

// What the open window needs between callbacks. The blocks reach it through State() instead of
// capturing it, and Closing resets it to these defaults.
struct WindowState {
  std::shared_ptr<ui::TMdiChild> child;
  std::shared_ptr<ui::TWBrowse> browse;
  std::shared_ptr<ui::TBar> bar;
  std::string plannings, day_types;  // the view's aliases
  int view = 0;
  int menu_position = 0;
};

// A single static instance, so one planning window at a time is tracked; a null child means none
// is open.
WindowState& State() {
  static WindowState state;
  return state;
}

// Only level "2" of the option allows adding, changing and deleting. Zoom, Localizar, Fuentes and
// Salir need no level.
bool FullAccess() { return CACCESOMENU(kOption) == "2"; }

Value Block(std::function<Value(Args)> fn) { return Value::FromBlock(MakeNativeBlock(std::move(fn))); }

// Brings the browse back in step with its area after an action moved or changed rows, then gives
// it the focus.
void Refocus() {
  WindowState& s = State();
  if (s.browse == nullptr) return;
  s.browse->UpStable();
  s.browse->Refresh();
  s.browse->SetFocus();
}

void Edit(PlanningEditMode mode) {
  WindowState& s = State();
  db::WorkArea* plannings = AreaNamed(s.plannings);
  db::WorkArea* types = AreaNamed(s.day_types);
  if (plannings == nullptr || types == nullptr) return;
  // Zoom (kView) is open to anyone. New and modify need full access, which is checked here as well
  // as by the buttons' when blocks.
  if (mode != PlanningEditMode::kView && !FullAccess()) return;
  INSPLANNING(mode, *plannings, *types, s.child.get());
  Refocus();
}

// LBORRAP: the current planning deleted, after the confirmation, under its lock.
void Delete() {
  WindowState& s = State();
  db::WorkArea* area = AreaNamed(s.plannings);
  if (area == nullptr || !FullAccess()) return;
  // There is nothing to delete at end of file or on a row already deleted.
  if (area->Eof() || area->Deleted()) return;
  // LNETRECLOCK and LDELRECORD act on the selected area, so the planning's area is selected first.
  db::Areas().Select(area->number());
  if (LNETRECLOCK(1)) {
    // The record number is read before the deletion, so that the same row is unlocked after it.
    const uint32_t recno = area->RecNo();
    LDELRECORD(s.browse != nullptr ? Value::FromObject(s.browse) : Value());
    area->Commit();
    area->UnlockRecord(recno);
  }
  Refocus();
}

// SEEPLAN: the trimmed text (upper-cased for a title) sought in the chosen order; the previous
// order and row come back when it is not there.
bool Seek(db::WorkArea& area, int by, std::string_view text) {
  const int order = area.CurrentOrder();
  // Order and position are saved first, so a failed search leaves the browse where it was.
  const db::WorkArea::Position place = area.Save();
  // The title tag is on Upper( cTitulo ), hence the upper-casing when by is 1; the year tag is on
  // cAnio as stored. For example, "  agosto " sought by title becomes "AGOSTO".
  const std::string key = by == 1 ? ToUpper(TrimBlanks(text)) : std::string(TrimBlanks(text));
  area.SetOrder(area.OrderByTag(by == 1 ? "PlanWTit" : "PlanWAni"));
  // An all-blank text is empty after trimming; it is reported not found without a seek.
  if (!key.empty() && area.Seek(Value::Text(key), /*soft=*/false)) return true;
  ui::MSGINFO(Value::Text("Registro no localizado"), Value::Text("Información"_w));
  area.SetOrder(order);
  area.Restore(place);
  return false;
}

// FINDPLAN: dialog 20052, by title (101) or by year (102).
void Find() {
  WindowState& s = State();
  db::WorkArea* area = AreaNamed(s.plannings);
  if (area == nullptr || s.child == nullptr) return;
  // by and text are shared with the blocks the controls keep, so they outlive this frame while the
  // dialog runs. by is 1 for a title and 2 for a year.
  auto by = std::make_shared<int>(1);
  auto text = std::make_shared<Value>(Value::Text(std::string(35, ' ')));

  ui::TDialog::Options o;
  o.resource = gui::ResourceName(kFindDialog);
  o.title = " Localizar planning";
  o.owner = s.child.get();
  o.font = DialogFont();
  o.help_id = kPlanningHelpId;
  const auto dialog = ui::TDialog::New(o);
  ui::TDialog* dlg = dialog.get();

  auto get = std::make_shared<ui::TGet>();
  {
    std::vector<Value> args(14);
    args[0] = Value::Int(kFindText);
    args[1] = Block([text](Args a) {
      // The block stores a text it is given and always answers the current one.
      if (a.size() > 0 && a[0].IsText()) *text = a[0];
      return *text;
    });
    args[2] = Value::FromObject(dialog);
    get->ReDefine(Args(args));
  }
  auto radios = std::make_shared<ui::TRadMenu>();
  {
    std::vector<Value> args(11);
    args[0] = Block([by](Args a) {
      if (a.size() > 0 && a[0].IsNumber()) *by = static_cast<int>(a[0].num());
      return Value::Int(*by);
    });
    args[1] = Value::FromObject(dialog);
    args[3] = Value::NewArray({Value::Int(kFindByTitle), Value::Int(kFindByYear)});
    // This block blanks the text to the width of the chosen field (35 for a title, 4 for a year)
    // and redraws the get.
    args[4] = Block([by, text, get](Args) {
      *text = Value::Text(std::string(*by == 1 ? 35 : 4, ' '));
      get->Refresh();
      return Value();
    });
    radios->ReDefine(Args(args));
  }
  bool found = false;
  // On a miss the dialog stays open after Seek's message, so the user can try again; it ends with
  // 1 only on a hit.
  ActionButton(*dlg, 550, [&] {
    found = Seek(*area, *by, text->AsText());
    if (found) dlg->End(1);
  });
  ActionButton(*dlg, 551, [dlg] { dlg->End(2); }, /*cancels=*/true);
  ActionButton(
      *dlg, 540, [dlg] { gui::SendMessage(dlg->hWnd, gui::WM_KEYDOWN, gui::VK_F1, 0); }, true);
  ui::TDialog::ActivateOptions a;
  a.centered = true;
  dialog->Activate(a);
  Refocus();
}

// The layout is saved, the browse let go, the view closed and the menu item unchecked.
bool Closing() {
  WindowState& s = State();
  // The browse's layout is saved while the child and the browse still exist, before the state is
  // wiped.
  if (s.child != nullptr && s.browse != nullptr) CONFBROWSE(*s.child, {s.browse.get()});
  if (s.view != 0) RESTOREVIEW(s.view);
  if (ui::TMenuItem* item = MenuItemAt(s.menu_position)) item->SetCheck(false);
  // Resetting the state drops the shared pointers and leaves child null, so the next PLANNWIN
  // opens the window again.
  s = WindowState();
  // Always true, so closing is never refused.
  return true;
}

void AddButton(const char* bitmap, std::string_view tooltip, std::string_view caption,
               std::function<void()> action, bool group, bool full_access_only,
               std::string_view action_text) {
  WindowState& s = State();
  // A full-access-only button gets a block that asks FullAccess each time it is evaluated; the
  // other buttons get nil.
  const Value when = full_access_only ? Block([](Args) { return Value::Logical(FullAccess()); })
                                      : Value();
  CallRegisteredOrNil("NEWBAR2010",
                      {Value::Text(bitmap), Value::Text(std::string(tooltip)),
                       Block([action = std::move(action)](Args) {
                         action();
                         return Value();
                       }),
                       Value::Logical(group), Value::FromObject(s.bar), when,
                       Value::Text(std::string(caption)), Value::Text(std::string(action_text))});
}

// BRWPLANNING: the MDI child " Planning" with its bar and the browse of the plannings.
void BRWPLANNING() {
  WindowState& s = State();
  LayoutChildOptions o;
  o.top = 30;
  o.left = 30;
  // The child is inset 30 pixels from each side of the MDI area: its bottom and right are the
  // area's height and width less 30.
  o.bottom = NMDIBOTTOM() - NMDITOP() - 30;
  o.right = NMDIRIGHT() - NMDILEFT() - 30;
  o.title = " Planning";
  o.icon = gui::LoadIcon(gui::ResourceName("LIBRERIA_PLANNING"));
  o.pixel = true;
  s.child = CONFMDICHILDNEW(o);
  if (s.child == nullptr) {
    // Without a child, Closing still closes the view and unchecks the menu item that PLANNWIN set
    // up.
    Closing();
    return;
  }
  s.child->nHelpId = kPlanningHelpId;

  s.bar = std::make_shared<ui::TBar>();
  {
    std::vector<Value> args(10);
    args[0] = Value::FromObject(s.child);
    args[1] = Value::Int(25);
    args[2] = Value::Int(27);
    s.bar->New(Args(std::span<Value>(args)));
  }
  AddButton("PBmpAdd1", "(A)ñadir planning"_w, "Añadir"_w, [] { Edit(PlanningEditMode::kNew); },
            false, true, "Añadir"_w);
  AddButton("PBmpMod1", "(M)odificar planning", "Modificar",
            [] { Edit(PlanningEditMode::kModify); }, false, true, "Modificar");
  AddButton("PBmpDel1", "(E)liminar planning", "Eliminar", [] { Delete(); }, false, true,
            "Eliminar");
  AddButton("PBmpZoo1", "(Z)oom, visualizar planning", "Zoom",
            [] { Edit(PlanningEditMode::kView); }, false, false, "Zoom");
  AddButton("PBmpFin1", "(L)ocalizar planning", "Localizar", [] { Find(); }, false, false,
            "Localizar");
  AddButton("PBmpFon1", "(F)uentes, selecionar tipo de letra", "Fuentes",
            [] {
              if (State().browse != nullptr) SELFON(*State().browse);
            },
            false, false, "Fuentes");
  AddButton("PBmpEnd1", "(S)alir y abandonar planning", "Salir",
            [] {
              if (State().child != nullptr) State().child->End();
            },
            true, false, "Salir");

  db::WorkArea* area = AreaNamed(s.plannings);
  const std::string alias = s.plannings;
  std::vector<Value> args(26);
  args[0] = Value::Int(0);
  args[1] = Value::Int(0);
  args[2] = Value::Int(400);
  args[3] = Value::Int(200);
  // The line block looks the area up by alias on every call instead of keeping the pointer, and
  // shows blanks when the alias is gone.
  args[4] = Block([alias](Args) {
    db::WorkArea* a = AreaNamed(alias);
    if (a == nullptr) return Value::NewArray({Value::Text(""), Value::Text("")});
    return Value::NewArray({FieldNamed(*a, "cTitulo"), FieldNamed(*a, "cAnio")});
  });
  args[5] = Value::NewArray({Value::Text("Título"_w), Value::Text("Año"_w)});
  args[6] = Value::NewArray({Value::Int(250), Value::Int(60)});
  args[7] = Value::FromObject(s.child);
  // The block in slot 12 goes to modify, and only with full access.
  args[12] = Block([](Args) {
    if (FullAccess()) Edit(PlanningEditMode::kModify);
    return Value();
  });
  // The block in slot 13 receives two coordinates and opens the bar's popup at them over the
  // browse.
  args[13] = Block([](Args a) {
    WindowState& st = State();
    if (st.browse != nullptr && st.bar != nullptr) {
      ui::POPUPMENU(static_cast<int>(a[0].AsNumber(0)), static_cast<int>(a[1].AsNumber(0)),
                    st.browse->hWnd, Value::FromObject(st.bar), kLetters);
    }
    return Value();
  });
  args[14] = ui::OUSERFONT();
  args[20] = Value::Text(alias);
  args[21] = Value::Logical(true);
  s.browse = CONFBRWNEW(Args(std::span<Value>(args)));
  if (s.browse == nullptr) {
    s.child->End();
    return;
  }
  s.browse->nClrBackFocus = static_cast<int>(gui::GetSysColor(13));
  s.browse->nClrForeFocus = static_cast<int>(gui::GetSysColor(14));
  // Every key pressed in the browse is passed to ACTKEYS with the bar and kLetters.
  s.browse->bKeyDown = Block([](Args a) {
    WindowState& st = State();
    if (st.bar != nullptr) ui::ACTKEYS(static_cast<int>(a[0].AsNumber(0)), Value::FromObject(st.bar), kLetters);
    return Value();
  });
  // The browse opens on the first planning in title order, the order PLANNWIN set.
  if (area != nullptr) area->GoTop();
  // The browse fills what the bar leaves, also after the window is resized.
  s.browse->AdjClient();
  s.child->bResized = Block([](Args) {
    if (State().browse != nullptr) State().browse->AdjClient();
    return Value();
  });
  // Closing runs whenever the child is about to close, whatever closed it.
  s.child->bValid = [] { return Closing(); };
  CONFACTIVMDICHILD(*s.child, "NORMAL", [](ui::TWindow&) {
    WindowState& st = State();
    if (st.browse != nullptr) st.browse->SetFocus();
  });
}

}  // namespace planning_window

bool PLANNWIN() {
  using namespace planning_window;
  WindowState& s = State();
  int position = 0;
  if (!LCHKMENU(kOption, &position, s.child != nullptr ? Value::FromObject(s.child) : Value()))
    return true;
  const std::string plannings = PlannWinFile(), types = ConcPlanFile();
  // Only the files are checked here; CREAPLANNWIN checks each one again and does only what is
  // missing.
  if (!WindowsFileExists(types) || !HasIndexFile(types) || !WindowsFileExists(plannings) ||
      !HasIndexFile(plannings)) {
    CREAPLANNWIN();
  }
  VIEWBEGIN();
  std::string plannings_alias, types_alias;
  // VIEWADD writes the alias each table receives into the string it is given; both tables come
  // from CPATHSTART().
  VIEWADD("PlannWin", &plannings_alias, {}, "", InFolder(CPATHSTART()));
  VIEWADD("ConcPlan", &types_alias, {}, "", InFolder(CPATHSTART()));
  const int view = NOPENVIEW();
  // A view that could not be opened (0) ends the call before any state is set.
  if (view == 0) return true;
  db::WorkArea* area = AreaNamed(plannings_alias);
  db::WorkArea* day_types = AreaNamed(types_alias);
  // OrderByTag answers 0 for a missing tag. The window needs both planning tags (title order and
  // Find) and the day-type tag (the editor's colour look-ups); without them the view is closed
  // again after the message.
  if (area == nullptr || day_types == nullptr || area->OrderByTag("PlanWTit") == 0 ||
      area->OrderByTag("PlanWAni") == 0 || day_types->OrderByTag("PlanWCon") == 0) {
    ui::MSGSTOP(Value::Text("Los índices del planning no están disponibles: " + plannings),
                Value::Text("Atención"_w));
    RESTOREVIEW(view);
    return true;
  }
  area->SetOrder(area->OrderByTag("PlanWTit"));
  day_types->SetOrder(day_types->OrderByTag("PlanWCon"));
  // The state is set only once the view is usable, and before BRWPLANNING, which reads the
  // aliases.
  s.view = view;
  s.plannings = plannings_alias;
  s.day_types = types_alias;
  s.menu_position = position;
  if (ui::TMenuItem* item = MenuItemAt(position)) item->SetCheck(true);
  BRWPLANNING();
  return true;
}

// ---- the two native calls of the editor's picture

namespace planning_natives {

gui::Hgdi HandleArg(Args a, std::size_t i) {
  // A missing argument counts as 0 in both helpers. For example, COPIABITS called with five
  // arguments gets a null source DC and a source origin of 0, 0.
  return i < a.size() ? static_cast<gui::Hgdi>(a[i].AsNumber(0)) : 0;
}
int IntArg(Args a, std::size_t i) {
  return i < a.size() ? static_cast<int>(a[i].AsNumber(0)) : 0;
}

// CREACOMPBMP(hDC, nWidth, nHeight): a colour bitmap for the DC (CreateCompatibleBitmap).
Value CreaCompBmp(Args a) {
  // Answers handle 0 when the first argument is not a known DC or either size is not positive.
  if (gui::DcFrom(HandleArg(a, 0)) == nullptr) return Value::Int(0);
  const int width = IntArg(a, 1), height = IntArg(a, 2);
  if (width <= 0 || height <= 0) return Value::Int(0);
  // gui::CreateBitmap takes only the size; the DC serves only for the check above.
  return Value::Int(gui::HandleOf(gui::CreateBitmap(width, height)));
}

// COPIABITS(hDest, x, y, nWidth, nHeight, hSrc, xSrc, ySrc, nRop): BitBlt; answers nothing.
Value CopiaBits(Args a) {
  gui::Dc* dest = gui::DcFrom(HandleArg(a, 0));
  gui::Dc* source = gui::DcFrom(HandleArg(a, 5));
  // Without a destination DC nothing is drawn. A source that is not a known DC is passed on as
  // null, and the raster operation is 0 when it is not given.
  if (dest != nullptr) {
    gui::BitBlt(*dest, IntArg(a, 1), IntArg(a, 2), IntArg(a, 3), IntArg(a, 4), source,
                IntArg(a, 6), IntArg(a, 7), static_cast<uint32_t>(a.size() > 8 ? a[8].AsNumber(0) : 0));
  }
  return Value();
}

}  // namespace planning_natives

void RegisterPlanningFunctions(FunctionTable& table) {
  // Each function can be called by name. PLANNWIN's true comes back as a logical, and CREAPLANNWIN
  // answers nil.
  table.Register("PLANNWIN", [](Args) { return Value::Logical(PLANNWIN()); });
  table.Register("CREAPLANNWIN", [](Args) {
    CREAPLANNWIN();
    return Value();
  });
  table.Register("CREACOMPBMP", planning_natives::CreaCompBmp);
  table.Register("COPIABITS", planning_natives::CopiaBits);
}

}  // namespace xb::framework
