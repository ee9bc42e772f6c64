// The address book over 1,000 and over 100,000 contacts: the window opened from the menu's action
// (view, browse and bar, first paint), Down x300 and PgDn x5 pressed on its browse through the
// message loop on the off-screen display, and the find of "gar" by name. The user meets these all
// day, so the large book must feel like the small one: the exit code is 1 when a figure of the
// large book takes over twice the small one's time (figures under a millisecond pass: the
// clock's noise decides them).
//
//   address-book-bench [folder]        (default: a fresh folder under /tmp, removed at the end)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/agenda/address_book.h"
#include "framework/agenda/agenda_module.h"
#include "framework/data/data_functions.h"
#include "framework/data/dialogs/data_dialogs.h"
#include "framework/data/handle_budget.h"
#include "framework/data/logged_user.h"
#include "framework/data/record_arrays.h"
#include "framework/data/startup.h"
#include "framework/menus/dt_report.h"
#include "framework/menus/main_menu.h"
#include "framework/services/panel_link.h"
#include "platform/db/dbf_table.h"
#include "platform/db/workarea.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/os/paths.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/program.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "tools/ex_struct.h"
#include "tools/html_help.h"
#include "ui/browse/browse_module.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/meter.h"
#include "ui/look/appearance.h"
#include "ui/window/mdi_window.h"
#include "ui/window/window_layer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed milliseconds since `start`, read on the steady clock so a change of the wall clock
// cannot make a figure negative or jump.
double Millis(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Each contact's name is built from two of these 18 surnames, so both books hold names beginning
// with "García" for the find of "gar".
constexpr const char* kSurnames[] = {"García", "López", "Martínez", "Sánchez", "Pérez", "Gómez",
                                     "Martín", "Jiménez", "Ruiz", "Hernández", "Díaz", "Moreno",
                                     "Muñoz", "Álvarez", "Romero", "Alonso", "Gutiérrez", "Navarro"};

// The table `path` with `structure` and `n` records filled by `fill` (record number from 1).
bool WriteTable(const std::string& path, const std::vector<xb::db::FieldSpec>& structure,
                uint32_t n, const std::function<void(xb::db::DbfTable&, uint32_t, std::string&)>& fill) {
  // A table that cannot be created makes the whole folder fail, and Measure then returns false.
  auto created = xb::db::DbfTable::Create(path, structure);
  if (!created.ok()) return false;
  auto& t = *created;
  // Records are gathered in `block` and appended in one AppendMany call once it reaches 1 MiB; the
  // `r == n` test flushes the last, shorter block. When `n` is 0 nothing is appended.
  std::string block;
  for (uint32_t r = 1; r <= n; ++r) {
    std::string rec = t->BlankRecord();
    fill(*t, r, rec);
    block += rec;
    if (block.size() >= (1u << 20) || r == n) {
      if (!t->AppendMany(block).ok()) return false;
      block.clear();
    }
  }
  // Only a successful Close counts as written.
  return t->Close().ok();
}

// Opens the Windows path exclusive, creates the tags {tag, key} and closes it.
bool Index(const std::string& file, const std::vector<std::pair<const char*, const char*>>& tags) {
  // The table is opened exclusive in a new area under the alias INDEXING. CloseCurrent closes it
  // again, so repeated calls never leave areas open. The results of LIB_INDEXDATA are not checked:
  // only a failed Use returns false.
  xb::db::UseOptions use;
  use.new_area = true;
  use.shared = false;
  use.alias = "INDEXING";
  if (!xb::db::Areas().Use(file, use)) return false;
  for (const auto& [tag, key] : tags) xb::framework::LIB_INDEXDATA(tag, key);
  xb::db::Areas().CloseCurrent();
  return true;
}

// The start folder C:\DATA\ of a book of `contacts` contacts, its label formats, the users
// table and a menu with the option "Agenda"; the report folder C:\INF\ with its fonts.
bool WriteFolder(const std::string& root, uint32_t contacts) {
  // Wiping `root` first means each run starts with no tables or indexes left from an earlier run
  // in the same folder.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root + "/DATA");
  std::filesystem::create_directories(root + "/INF");
  // Drive C is mapped to `root`, so the Windows paths used below ("C:\DATA\...") and those set in
  // Measure resolve inside this folder. Clearing first drops the mapping left by the previous
  // book.
  xb::os::ClearDriveRoots();
  xb::os::SetDriveRoot('C', root);
  using xb::Value;
  // Text is converted from UTF-8 to CP1252 before it is stored, because the surnames carry
  // accented letters.
  const auto text = [](const std::string& utf8) { return Value::Text(xb::Cp1252FromUtf8(utf8)); };
  // Only fields 0 (cApellidos), 2 (cDomicilio), 5 (cCodPostal), 6 (cTelefono1) and 9 (cClave) are
  // filled; the others stay blank.
  bool ok = WriteTable(
      root + "/DATA/Agenda.dbf",
      {{"cApellidos", 'C', 35}, {"cNif", 'C', 15},       {"cDomicilio", 'C', 35},
       {"cPoblacion", 'C', 30}, {"cProvincia", 'C', 30}, {"cCodPostal", 'C', 5},
       {"cTelefono1", 'C', 12}, {"cTelefono2", 'C', 12}, {"cFax", 'C', 12},
       {"cClave", 'C', 5},      {"cObserva", 'C', 50},   {"cSubCta", 'C', 12},
       {"Email", 'C', 50},      {"lSelect", 'L', 1}},
      contacts, [&](xb::db::DbfTable& t, uint32_t r, std::string& rec) {
        // For example, r = 8 gives kSurnames[8] "Ruiz" and kSurnames[1] "López", so the name is
        // "Ruiz López, 8". The trailing number keeps every name distinct.
        const std::string name = std::string(kSurnames[r % std::size(kSurnames)]) + " " +
                                 kSurnames[(r / 7) % std::size(kSurnames)] + ", " +
                                 std::to_string(r);
        t.SetValue(0, text(name), rec);
        t.SetValue(2, text("C/ Mayor " + std::to_string(r % 200)), rec);
        // The postal code always has five digits: for r = 100000 it is 10000 + 20000 = 30000,
        // which fits C(5).
        t.SetValue(5, Value::Text(std::to_string(10000 + r % 40000)), rec);
        // The phone number is nine digits, up to 910100000 for the large book, which fits C(12).
        t.SetValue(6, Value::Text(std::to_string(910000000 + r)), rec);
        // One contact in three gets "CLI" and the rest get "PRO", so the AgeCla tag holds many
        // repeated keys.
        t.SetValue(9, Value::Text(r % 3 == 0 ? "CLI" : "PRO"), rec);
      });
  // Because `ok` is part of the loop condition, the loop stops at the first failed table.
  for (int i = 1; ok && i <= 3; ++i) {
    ok = WriteTable(root + "/DATA/FmtAge" + std::to_string(i) + ".dbf",
                    {{"nCodFmt", 'N', 2}, {"cNombFmt", 'C', 40}}, 1,
                    [](xb::db::DbfTable& t, uint32_t, std::string& rec) {
                      t.SetValue(0, Value::Int(1), rec);
                    });
  }
  ok = ok && WriteTable(root + "/INF/Fonts.dbf", {{"NFONT", 'N', 3}, {"CNOMBRE", 'C', 25}}, 1,
                        [](xb::db::DbfTable& t, uint32_t, std::string& rec) {
                          t.SetValue(0, Value::Int(1), rec);
                        });
  // The single user's code "07" is the one Measure passes to CCODUSER.
  ok = ok && WriteTable(root + "/DATA/Usuarios.dbf",
                        {{"cCodigo", 'C', 2}, {"cNombre", 'C', 25}, {"Accesos1", 'C', 255},
                         {"Accesos2", 'C', 255}},
                        1, [](xb::db::DbfTable& t, uint32_t, std::string& rec) {
                          t.SetValue(0, Value::Text("07"), rec);
                          t.SetValue(1, Value::Text("ANA"), rec);
                          t.SetValue(2, Value::Text(std::string(255, '2')), rec);
                          t.SetValue(3, Value::Text(std::string(255, '2')), rec);
                        });
  // Each Row becomes one menu record: `kind` goes to TIPOMENU, `item` to ITEM, `action` to ACTION
  // and `name` to NAME.
  struct Row {
    int kind;
    const char* item;
    const char* name;
    const char* action;
  };
  // The second row's action AGENDA() is the same expression the "open" figure evaluates.
  constexpr Row kMenu[] = {{0, "&Ficheros", "", ""}, {1, "&Agenda", "Agenda", "AGENDA()"},
                           {3, "", "", ""},          {4, "", "", ""}};
  ok = ok && WriteTable(root + "/DATA/MenuWinN.dbf",
                        {{"ITEM", 'C', 40}, {"DISK", 'C', 20}, {"MSG", 'C', 60},
                         {"ACELERA1", 'N', 3}, {"ACELERA2", 'N', 3}, {"TIPOMENU", 'N', 1},
                         {"CONTROL", 'L', 1}, {"ACTION", 'C', 100}, {"MARK", 'L', 1},
                         {"NAME", 'C', 30}, {"NHELP", 'N', 9}},
                        std::size(kMenu), [&](xb::db::DbfTable& t, uint32_t r, std::string& rec) {
                          // Record numbers start at 1, hence `r - 1`.
                          const Row& m = kMenu[r - 1];
                          t.SetValue(0, Value::Text(m.item), rec);
                          t.SetValue(5, Value::Int(m.kind), rec);
                          t.SetValue(6, Value::Logical(true), rec);
                          t.SetValue(7, Value::Text(m.action), rec);
                          t.SetValue(9, Value::Text(m.name), rec);
                        });
  ok = ok && Index("C:\\DATA\\Agenda.dbf",
                   {{"Agenda", "Upper(cApellidos )"}, {"AgeCla", "cClave"}, {"AgePos", "cCodPostal"}});
  for (int i = 1; ok && i <= 3; ++i) {
    const std::string name = "FmtAge" + std::to_string(i);
    // Each format table gets one tag named after its own file.
    ok = Index("C:\\DATA\\" + name + ".dbf", {{name.c_str(), "nCodFmt"}});
  }
  ok = ok && Index("C:\\DATA\\Usuarios.dbf", {{"Codigo", "cCodigo"}});
  return ok;
}

// A function-local static, so Measure and the OWND function registered in main see the same frame;
// Measure resets it at the end of each book.
std::shared_ptr<xb::ui::TMdiFrame>& Frame() {
  static std::shared_ptr<xb::ui::TMdiFrame> frame;
  return frame;
}

// `presses` is the number of key presses a figure covers, so main can also print the time of a
// single press.
struct Figure {
  std::string what;
  double millis = 0;
  int presses = 1;
};

// The book of `contacts` contacts measured; false when its folder could not be written.
bool Measure(const std::string& root, uint32_t contacts, std::vector<Figure>* out) {
  // The folder must be written first, since it maps drive C, which the paths set next rely on.
  if (!WriteFolder(root, contacts)) return false;
  xb::framework::CPATHSTART(xb::Value::Text("C:\\DATA\\"));
  xb::framework::CPATHINFORME(xb::Value::Text("C:\\INF\\"));
  xb::framework::CCODUSER(xb::Value::Text("07"));
  xb::framework::NHANDLERS(xb::Value::Int(2000));
  xb::gui::TestDriver driver;
  xb::framework::MenuOptions options;
  options.mdi = true;
  const auto menu = xb::framework::OMENUINIT(options);
  Frame() = xb::ui::TMdiFrame::New(0, 0, 700, 1000, "Contabilidad", 0, menu, true);
  if (!Frame()) return false;
  Frame()->Activate();
  // The frame's own first paint is pumped before any timing, so it is not counted in "open".
  driver.Pump();
  // Each action is followed by Pump, so its time includes the painting it causes. Figures are
  // pushed in a fixed order (open, Down, PgDn, find) because main pairs the small and large books'
  // figures by position.
  const auto timed = [&](const char* what, int presses, const std::function<void()>& act) {
    const auto t0 = Clock::now();
    act();
    driver.Pump();
    out->push_back({what, Millis(t0), presses});
  };
  timed("open", 1, [] { xb::expr::Evaluate("AGENDA()"); });
  xb::framework::AddressBook* book = xb::framework::OpenAddressBook();
  // Without an open address book or its browse, the book counts as not opened, and main exits with
  // 2.
  if (book == nullptr || !book->browse) return false;
  // Focus is set on the browse so the key presses below go to it.
  xb::gui::SetFocus(book->browse->hWnd);
  timed("Down x300", 300, [&] {
    for (int i = 0; i < 300; ++i) driver.PressKey(xb::gui::VK_DOWN);
  });
  timed("PgDn x5", 5, [&] {
    for (int i = 0; i < 5; ++i) driver.PressKey(xb::gui::VK_NEXT);
  });
  bool found = false;
  timed("find \"gar\"", 1, [&] { found = xb::framework::SEEFICHA(1, "gar"); });
  // A find that fails makes the measurement fail as well.
  if (!found) return false;
  // Teardown closes the book's window, destroys the remaining windows, drops the frame and closes
  // every area, so the next book starts with no windows or open tables.
  book->window->End();
  driver.Pump();
  xb::gui::DestroyAllWindows();
  driver.Pump();
  Frame().reset();
  xb::db::Areas().CloseAll();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  xb::SetUpProgramOrExit(
      "address-book-bench",
      {xb::RuntimeModule(), xb::expr::ExpressionModule(), xb::db::TableEngineModule(),
       xb::framework::FrameworkDataModule(), xb::kit::KitModule(), xb::ui::UiKitModule(),
       xb::ui::LookModule(), xb::ui::WindowLayerModule(), xb::framework::DataDialogsModule(),
       xb::ui::BrowseModule(), xb::framework::MenusModule(), xb::tools::ToolsModule(),
       xb::framework::ServicesModule(), xb::tools::HelpModule(), xb::framework::AgendaModule()});
  // OWND returns the current frame, or an empty Value when there is none.
  xb::Functions().Register("OWND", [](xb::Args) {
    return Frame() ? xb::Value::FromObject(Frame()) : xb::Value();
  });
  // Deleted records are hidden, as SET DELETED ON does.
  xb::Sets().deleted = true;
  std::string folder;
  bool remove = false;
  if (argc > 1) {
    folder = argv[1];
  } else {
    // When no folder is given, a fresh one is made under /tmp, and only that one is removed at the
    // end.
    char tmpl[] = "/tmp/address_book_benchXXXXXX";
    folder = mkdtemp(tmpl);
    remove = true;
  }
  std::vector<Figure> small, large;
  // The small book is measured first; if it fails, the large one is not tried and the exit code is
  // 2.
  if (!Measure(folder + "/small", 1000, &small) || !Measure(folder + "/large", 100000, &large)) {
    std::fprintf(stderr, "address-book-bench: the books could not be written or opened in %s\n",
                 folder.c_str());
    return 2;
  }
  bool within = true;
  std::printf("  %-14s %14s %14s %8s\n", "", "1,000", "100,000", "ratio");
  for (std::size_t i = 0; i < small.size() && i < large.size(); ++i) {
    const Figure& s = small[i];
    const Figure& l = large[i];
    // The divisor is at least 1 ms: small 0.4 ms and large 1.6 ms give a ratio of 1.6 / 1.0 = 1.6.
    const double ratio = l.millis / std::max(s.millis, 1.0);
    // A large figure of 1 ms or less always passes. Otherwise, small 10 ms and large 25 ms give a
    // ratio of 2.5, which is marked "(over 2x)" and makes the exit code 1.
    const bool ok = l.millis <= 1.0 || ratio <= 2.0;
    within = within && ok;
    std::printf("  %-14s %11.2f ms %11.2f ms %7.1fx%s\n", s.what.c_str(), s.millis, l.millis,
                ratio, ok ? "" : "  (over 2x)");
    // Only Down x300 and PgDn x5 get a per-key line.
    if (s.presses > 1) {
      std::printf("  %-14s %11.3f ms %11.3f ms\n", "  a key press", s.millis / s.presses,
                  l.millis / l.presses);
    }
  }
  // A folder given on the command line is kept, along with its small and large books.
  if (remove) std::filesystem::remove_all(folder);
  return within ? 0 : 1;
}
