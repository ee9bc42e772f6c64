// The users window driven off-screen through the message loop: the bar's buttons clicked, keys
// typed into the browse and the user dialog, message boxes answered. A user created (every field
// of its stored row), given a group, modified with "no" to keeping its permissions, deleted with
// its own files; the refusals about the supervisor and the current user; the code proposals; who
// may assign the administrators' group; the buttons of a user without full access; a refused lock.
#include "framework/menus/users_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/data/record_arrays.h"
#include "framework/menus/main_menu.h"
#include "framework/menus/user_dialog.h"
#include "framework/users/users_files.h"
#include "framework/users/users_tables.h"
#include "platform/gui/dialog.h"
#include "platform/os/paths.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/framework/users/users_fixture.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/menu.h"
#include "ui/look/bar.h"
#include "ui/look/tabs.h"
#include "ui/look/btnbmp.h"
#include "ui/window/mdi_window.h"
#include "ui/window/message_boxes.h"

// Drives the users window in a visible MDI frame and checks what reaches its tables, its message
// boxes and its dialogs. SetUp merges four embedded dialog sets, creates the frame, hands it to
// the framework through a scoped "OWND" function and builds a fresh users database with two groups
// and two users. Each test logs a user in with LogIn, which builds the menu from that user's
// access string, then opens the window with OpenWindow and works it through driver_. Dialog
// handlers are registered with WhenWindowOpens and box answers queued with AnswerBox before the
// click that needs them, and results are checked as soon as that click returns. UserRow and Codes
// read the tables back, using the window's own area while it is open.
const xb::gui::EmbeddedResources& MenusDialogs();
// Merged with the users' and test data's dialogs in SetUp, so the window, its dialogs and the
// look's controls all find their templates in one module.
const xb::gui::EmbeddedResources& LookDialogs();

namespace xb::framework {
namespace users_window_test {

using namespace xb::literals;
using testing::ScopedFunction;

// A function-local static, so the captureless lambda registered as "OWND" can reach the frame;
// TearDown resets it so no frame outlives its test.
std::shared_ptr<ui::TMdiFrame>& Frame() {
  static std::shared_ptr<ui::TMdiFrame> frame;
  return frame;
}

// The user dialog's controls.
constexpr int kCode = 100, kName = 110, kPassword = 120, kGroup = 130, kGroupName = 90;
// kAccept and kCancel are also the buttons of the password dialog, which DefinePassword accepts
// with kAccept.
constexpr int kDisabledState = 150, kChangePassword = 160, kExpires = 170, kDays = 180,
              kWarning = 190, kSetPassword = 200, kAccept = 550, kCancel = 551;
// The password dialog's.
constexpr int kNewPassword = 100, kConfirmation = 110;
// The deletion question's.
constexpr int kConfirmDelete = 552;
// The bar's buttons, by position (with groups, without Config).
constexpr int kAdd = 0, kModify = 1, kDelete = 2, kZoom = 3, kRelease = 4, kFind = 5;

// Window titles, field texts and box texts are compared in code page 1252, so literals with "ñ" or
// accents such as " Añadir usuario" must be converted before comparing.
std::string Cp(std::string_view utf8) { return Cp1252FromUtf8(utf8); }
// Access('1') is a whole string of '1'; Access('0', kAccessStringLength - 10) is the tail that
// pads ten leading '2's out to full length for the group "VEN".
std::string Access(char level, std::size_t n = kAccessStringLength) { return std::string(n, level); }
// An access string whose option "Usuarios" (menu record 2) has `level`.
std::string UsersOption(char level) {
  // Position 1 holds menu record 2, so UsersOption('2') gives "02" followed by '0's: full access
  // to this window and nothing else.
  std::string a = Access('0');
  a[1] = level;
  return a;
}

// Rebuilt for every test: the inherited UsersTest supplies the data folder and driver_, and this
// fixture adds the frame, the users tables and the menu.
class UsersWindowTest : public testing::UsersTest {
 protected:
  // The merged resources are installed before any window is created, and a failed merge ends SetUp
  // through ASSERT_TRUE with the merge's error.
  void SetUp() override {
    UsersTest::SetUp();
    auto users = gui::ResourceModule::FromEmbedded(UsersDialogs());
    auto data = gui::ResourceModule::FromEmbedded(UsersTestDataDialogs());
    auto menus = gui::ResourceModule::FromEmbedded(MenusDialogs());
    auto look = gui::ResourceModule::FromEmbedded(LookDialogs());
    auto merged = gui::ResourceModule::Merge(
        "program", {users.module, data.module, menus.module, look.module});
    ASSERT_TRUE(merged.ok()) << merged.error;
    gui::SetExecutableResources(merged.module);
    // False here; the basic edition's test at the end sets it true to get the dialog without a
    // group.
    LKUDREL(Value::Logical(false));
    MakeFolder("TMP");
    CPATHTMP(Value::Text("C:\\TMP\\"));  // the access report's temporary table
    Frame() = ui::TMdiFrame::New(0, 0, 600, 900, "Contabilidad", 0, nullptr, true);
    ASSERT_TRUE(Frame());
    gui::ShowWindow(Frame()->hWnd, gui::SW_SHOW);
    // The ScopedFunction keeps "OWND" registered until TearDown resets main_window_, answering
    // with the frame as the main window.
    main_window_.emplace("OWND", [](Args) { return Value::FromObject(Frame()); });

    // Creates the tables with the supervisor "00" as record 1 and the group "000"; the AddUser
    // calls below append "01" as record 2 and "02" as record 3, which the tests reach with GoTo.
    QZW_CREAUSUARIOS(/*create=*/true);
    // "CON": every option at '1', expiring after 60 days with 5 of warning; the add test expects
    // these values on a new member.
    AddGroup("CON", "Contables", Access('1'), true, 60, 5);
    // "VEN": ten options at '2', the rest at '0', not expiring, 45 and 10; the "no" case of the
    // group test expects this string copied.
    AddGroup("VEN", "Ventas", std::string(10, '2') + Access('0', kAccessStringLength - 10), false,
             45, 10);
    // "01" is in an ordinary group with full access only to this window; "02" is in "000", the
    // administrators' group, with every option at '2'.
    AddUser("01", "Ana", "CON", UsersOption('2'));
    AddUser("02", "Luis", "000", Access('2'));
    MakeMenu();
  }
  // The window is closed and the queue pumped first, so its closing work runs while the menu, the
  // OWND function and the frame it uses still exist.
  void TearDown() override {
    if (OpenUsersWindow().window) {
      gui::PostMessage(OpenUsersWindow().window->hWnd, gui::WM_CLOSE);
      driver_.Pump();
    }
    menu_.reset();
    main_window_.reset();
    Frame().reset();
    UsersTest::TearDown();
  }

  // ASSERT inside a void helper ends only the helper, so a failed Append leaves the test running
  // without this group.
  void AddGroup(const std::string& code, const std::string& name, const std::string& access,
                bool expires, int days, int warning) {
    db::WorkArea& g = Open(Data("GrpUser.dbf"), "MAKEGROUP", true);
    ASSERT_TRUE(g.Append());
    Put(g, "CODIGO", Value::Text(code));
    Put(g, "DESCRIPC", Value::Text(name));
    // The same string goes into all four access fields, ACCESOS1 to ACCESOS4.
    for (int i = 1; i <= 4; ++i) Put(g, "ACCESOS" + std::to_string(i), Value::Text(access));
    Put(g, "CADUCAPAS", Value::Logical(expires));
    Put(g, "DIASVIGEN", Value::Int(days));
    Put(g, "PREAVISO", Value::Int(warning));
    // Each helper closes its own area, so the next Open of the same table starts from nothing left
    // selected.
    db::Areas().CloseCurrent();
  }
  void AddUser(const std::string& code, const std::string& name, const std::string& group,
               const std::string& access) {
    db::WorkArea& u = Open(Data("Usuarios.dbf"), "MAKEUSER", true);
    ASSERT_TRUE(u.Append());
    Put(u, "cCodigo", Value::Text(code));
    Put(u, "cNombre", Value::Text(name));
    // The stored password is the encrypted form of "Clave-<code>-ok" padded to 20, so "01" knows
    // "Clave-01-ok", as the administrators' group test passes it to SAVUSER.
    Put(u, "cClave", Value::Text(CENCRIPTA200(PadTo("Clave-" + code + "-ok", 20))));
    for (int i = 1; i <= 4; ++i) Put(u, "Accesos" + std::to_string(i), Value::Text(access));
    Put(u, "Grupo", Value::Text(group));
    // ESTADO "1", TRY 3 and the four flags true are the same values the add test expects on a user
    // created through the dialog.
    Put(u, "ESTADO", Value::Text("1"));
    Put(u, "TRY", Value::Int(3));
    for (const char* flag : {"LVERESCTLV", "LPERESCTLV", "LEXCLIENT", "LTLVNRESP"})
      Put(u, flag, Value::Logical(true));
    db::Areas().CloseCurrent();
  }
  // FieldIndex is checked before writing, so a misspelled field name fails with that name and
  // nothing is written.
  static void Put(db::WorkArea& area, const std::string& field, const Value& value) {
    ASSERT_GE(area.FieldIndex(field), 0) << field;
    area.PutField(area.FieldIndex(field), value);
  }
  // MenuWinN: a pop-up "&Ficheros" with the option "&Usuarios" (record 2).
  void MakeMenu() {
    std::vector<db::FieldSpec> fields = {{"ITEM", 'C', 40, 0},    {"DISK", 'C', 20, 0},
                                         {"MSG", 'C', 60, 0},     {"ACELERA1", 'N', 3, 0},
                                         {"ACELERA2", 'N', 3, 0}, {"TIPOMENU", 'N', 1, 0},
                                         {"CONTROL", 'L', 1, 0},  {"ACTION", 'C', 100, 0},
                                         {"MARK", 'L', 1, 0},     {"NAME", 'C', 30, 0}};
    // Every row is enabled, unmarked and without action; only the kind, the item text and NAME
    // vary. Record 1 is the pop-up, record 2 the option "Usuarios", and records 3 and 4 carry
    // kinds 3 and 4 with no text.
    const auto row = [](int kind, const char* item, const char* name) {
      return std::vector<Value>{Value::Text(item), Value::Text(""),    Value::Text(""),
                                Value::Int(0),     Value::Int(0),      Value::Int(kind),
                                Value::Logical(true), Value::Text(""), Value::Logical(false),
                                Value::Text(name)};
    };
    MakeTable(Data("MenuWinN.dbf"), fields,
              {row(0, "&Ficheros", ""), row(1, "&Usuarios", "Usuarios"), row(3, "", ""),
               row(4, "", "")});
  }
  // Logs `code` in and builds the menu with its access string.
  void LogIn(const std::string& code) {
    // The code must be set before OMENUINIT, which builds the menu from that user's access;
    // reassigning menu_ in a loop releases the previous user's menu.
    CCODUSER(Value::Text(code));
    menu_ = OMENUINIT();
  }

  // The tables made afresh with the host's configuration fields (QZ_ACONFIG: one), so that
  // Config is in use: the administrator "01", "02" and "03" without group, a Config row each.
  void UseConfigTables() {
    // Registered only for this method's body, so it is in effect while QZW_CREAUSUARIOS builds the
    // tables; it answers with one field spec, "NVALOR", numeric, width 3, no decimals.
    ScopedFunction config("QZ_ACONFIG", [](Args) {
      return Value::NewArray({Value::NewArray(
          {Value::Text("NVALOR"), Value::Text("N"), Value::Int(3), Value::Int(0)})});
    });
    // The tables from SetUp are removed so creation starts over with Config; the colour table goes
    // too.
    for (const char* f : {"Usuarios.dbf", "Usuarios.cdx", "GrpUser.dbf", "GrpUser.cdx",
                          "ColorW.dbf", "ColorW.cdx", "Config.dbf", "Config.cdx"}) {
      std::filesystem::remove(Path("DATA/") + f);
    }
    QZW_CREAUSUARIOS(/*create=*/true);
    // Config being in use is what adds the button "C" to the bar; the deletion test checks the
    // letters.
    ASSERT_TRUE(LCONFIG().AsLogical(false));
    // Here "01" is the administrator (group "000"), while "02" and "03" have no group and no
    // access.
    AddUser("01", "Ana", "000", Access('2'));
    AddUser("02", "Luis", "", Access('0'));
    AddUser("03", "Eva", "", Access('0'));
    db::WorkArea& conf = Open(Data("Config.dbf"), "CONF", true);
    // One Config row per user, keyed by its code in field 0; the deletion test expects the deleted
    // user's row gone and the other kept.
    for (const char* code : {"01", "02", "03"}) {
      ASSERT_TRUE(conf.Append());
      conf.PutField(0, Value::Text(code));
    }
    db::Areas().CloseCurrent();
  }

  // Pump lets the window finish opening before its parts are read. The checks are EXPECT, not
  // ASSERT, so a window that fails to open is reported and the test carries on.
  const UsersWindowParts& OpenWindow() {
    EXPECT_TRUE(USUARIOS());
    driver_.Pump();
    EXPECT_TRUE(OpenUsersWindow().window) << "the window opened";
    return OpenUsersWindow();
  }
  // Positions follow w.letters: with "AMEZRLOPIGFS", 0 is "A", 4 is "R", 7 is "P" and 9 is "G";
  // with Config, "C" takes position 6 and shifts the rest.
  gui::Hwnd Button(int position) {
    const auto buttons = OpenUsersWindow().bar->Buttons();
    EXPECT_LT(position, static_cast<int>(buttons.size()));
    return buttons[position]->hWnd;
  }
  // The browse on the row of `code` (code order), moved there with the arrow keys.
  void GoToUser(const std::string& code) {
    // Starts from the top with Home, then moves down one row at a time, checking field 0 of the
    // browse's area before each step. Eleven rows are looked at in all, enough for the few rows
    // these tables have; any more and FAIL reports the code.
    const auto& browse = OpenUsersWindow().browse;
    browse->SetFocus();
    driver_.PressKey(gui::VK_HOME);
    for (int i = 0; i < 10; ++i) {
      db::WorkArea* users = browse->Area();
      if (users != nullptr && !users->Eof() &&
          TrimBlanks(users->GetField(0).AsText()) == code) {
        return;
      }
      driver_.PressKey(gui::VK_DOWN);
    }
    FAIL() << "no row " << code;
  }
  // SavePng answers with an error text, empty on success; XB_KEEP_PNG, if set, names a folder that
  // receives a second copy.
  void KeepPng(gui::Hwnd hwnd, const std::string& name) {
    EXPECT_EQ(driver_.SavePng(hwnd, Path(name)), "");
    if (const char* keep = std::getenv("XB_KEEP_PNG")) {
      driver_.SavePng(hwnd, std::string(keep) + "/" + name);
    }
  }
  // The row of `code` in Usuarios (deleted rows skipped), field name -> value.
  std::optional<std::vector<std::pair<std::string, Value>>> UserRow(const std::string& code) {
    // Stays empty when no row that isn't deleted has the code; if several do, the last one in
    // record order wins, because each match starts the list again.
    std::optional<std::vector<std::pair<std::string, Value>>> found;
    // While the window holds the table exclusive, its own area is read (and put back).
    db::WorkArea* open = AreaNamed(UsersWindowTables().users);
    std::optional<KeepPlace> kept;
    // KeepPlace is destroyed on return, so the window's browse is put back where it stood before
    // this read moved the record pointer.
    if (open != nullptr) kept.emplace(*open);
    db::WorkArea& area = open != nullptr ? *open : Open(Data("Usuarios.dbf"), "READROW");
    // Order 0 walks the table in record order, whatever order the window's tabs have chosen.
    area.SetOrder(0);
    for (area.GoTop(); !area.Eof(); area.Skip()) {
      if (area.Deleted() || TrimBlanks(area.GetField(0).AsText()) != code) continue;
      found.emplace();
      // Struct describes one field per item, with the field's name first, so the pairs come out in
      // the table's own field order, which the add test relies on to count every field.
      const Value s = area.Struct();
      for (std::size_t i = 0; i < s.array()->items.size(); ++i) {
        found->emplace_back(std::string(s.array()->items[i].array()->items[0].AsText()),
                            area.GetField(static_cast<int>(i)));
      }
    }
    if (open == nullptr) db::Areas().CloseCurrent();
    return found;
  }
  // Names are compared in upper case, so "Grupo" finds "GRUPO"; a missing name is recorded as a
  // failure and answers with an empty Value.
  static Value Field(const std::vector<std::pair<std::string, Value>>& row, std::string_view name) {
    for (const auto& [n, v] : row) {
      if (ToUpper(n) == ToUpper(name)) return v;
    }
    ADD_FAILURE() << "no field " << name;
    return {};
  }
  // The codes of the table's rows not deleted, in record order.
  std::vector<std::string> Codes(const std::string& table) {
    std::vector<std::string> codes;
    const UsersTables& t = UsersWindowTables();
    // Only the three tables the window keeps open map to its aliases; any other name looks up an
    // empty alias.
    db::WorkArea* open = AreaNamed(table == "Usuarios.dbf" ? t.users
                                   : table == "ColorW.dbf" ? t.colorw
                                   : table == "Config.dbf" ? t.config
                                                           : std::string());
    std::optional<KeepPlace> kept;
    if (open != nullptr) kept.emplace(*open);
    db::WorkArea& area = open != nullptr ? *open : Open(Data(table), "CODES");
    area.SetOrder(0);
    for (area.GoTop(); !area.Eof(); area.Skip()) {
      if (!area.Deleted()) codes.emplace_back(TrimBlanks(area.GetField(0).AsText()));
    }
    if (open == nullptr) db::Areas().CloseCurrent();
    return codes;
  }
  // Types the new password twice into the password dialog and accepts it.
  void DefinePassword(gui::Hwnd dlg, const std::string& password) {
    // The title check confirms that the dialog that opened is the password one and not another
    // box.
    EXPECT_EQ(driver_.Text(dlg), Cp("Definir nueva contraseña"));
    TypeInto(dlg, kNewPassword, password);
    TypeInto(dlg, kConfirmation, password);
    driver_.Click(driver_.FindById(dlg, kAccept));
  }

  // Held here so "OWND" stays registered from SetUp to TearDown.
  std::optional<ScopedFunction> main_window_;
  // The menu built at LogIn, kept alive until the next LogIn or TearDown.
  std::shared_ptr<ui::TMenu> menu_;
};

TEST_F(UsersWindowTest, TheSupervisorAddsAUserInAGroupAndEveryFieldOfItsRowIsStored) {
  // "00" is the supervisor, with full access and every button.
  LogIn("00");
  const UsersWindowParts& w = OpenWindow();
  // The title has a leading space, as the dialog titles checked below also do.
  EXPECT_EQ(driver_.Text(w.window->hWnd), " Usuarios");
  EXPECT_EQ(w.letters, "AMEZRLOPIGFS");
  KeepPng(Frame()->hWnd, "users_window.png");

  // The box about the missing password comes up during the add; its answer is queued before the
  // click that leads to it.
  driver_.AnswerBox(gui::IDOK);  // the new user has no password yet: CONTNOVALIDA
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), Cp(" Añadir usuario"));
    // After "00", "01" and "02" the proposal is "03", shown but not editable.
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kCode)), "03") << "the next code";
    EXPECT_FALSE(driver_.IsEnabled(driver_.FindById(dlg, kCode)));
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kGroupName)), "Sin asignar");
    TypeInto(dlg, kName, "Marta Ruiz");
    // Registered before kSetPassword is clicked, so the password dialog is handled as soon as it
    // opens; the typed password then shows in the user dialog.
    driver_.WhenWindowOpens([&](gui::Hwnd pass) { DefinePassword(pass, "Marta-2011"); });
    driver_.Click(driver_.FindById(dlg, kSetPassword));
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kPassword)), "Marta-2011");
    // Typed in lower case; the stored row still holds "CON", as the expected row shows.
    TypeInto(dlg, kGroup, "con");
    // Tab leaves the group field, which fills the group's name and takes its expiry: 60 days,
    // checked as expiring.
    driver_.PressKey(gui::VK_TAB);
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kGroupName)), "Contables");
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kDays)), " 60") << "the group's expiry";
    EXPECT_TRUE(driver_.IsChecked(driver_.FindById(dlg, kExpires)));
    EXPECT_TRUE(driver_.IsEnabled(driver_.FindById(dlg, kDays))) << "editable while it expires";
    KeepPng(dlg, "user_dialog.png");
    driver_.Click(driver_.FindById(dlg, kAccept));
  });
  // The click comes after the dialog's handler and the box's answer are in place; when it returns,
  // the row has been written.
  driver_.Click(Button(kAdd));

  const auto row = UserRow("03");
  ASSERT_TRUE(row);
  const Value today = TodayValue();
  struct Expected {
    const char* field;
    Value value;
  };
  // The access strings are the group's all-'1' string rather than anything typed, and the expiry
  // comes from "CON" (60 and 5). lActivo is false because nobody is logged in as "03", and DFECHA
  // is the day of the test.
  const Expected expected[] = {
      {"cCodigo", Value::Text("03")},
      {"cNombre", Value::Text(PadTo("Marta Ruiz", 25))},
      {"cClave", Value::Text(CENCRIPTA200(PadTo("Marta-2011", 20)))},
      {"lActivo", Value::Logical(false)},
      {"Accesos1", Value::Text(Access('1'))},
      {"Accesos2", Value::Text(Access('1'))},
      {"Accesos3", Value::Text(Access('1'))},
      {"Accesos4", Value::Text(Access('1'))},
      {"lLogo", Value::Logical(true)},
      {"UltEmpresa", Value::Text("   ")},
      {"Grupo", Value::Text("CON")},
      {"UltMatriz", Value::Text("  ")},
      {"ESTADO", Value::Text("1")},
      {"CHGPASS", Value::Logical(true)},
      {"CADUCAPAS", Value::Logical(true)},
      {"DIASVIGEN", Value::Int(60)},
      {"PREAVISO", Value::Int(5)},
      {"PREGUNTA", Value::Text(std::string(200, ' '))},
      {"RESPUESTA", Value::Text(CENCRIPTA200(std::string(200, ' ')))},
      {"DFECHA", today},
      {"TRY", Value::Int(3)},
      {"NOCOPIAS", Value::Logical(false)},
      {"LOOK2010", Value::Logical(false)},
      {"LVERESCTLV", Value::Logical(true)},
      {"LPERESCTLV", Value::Logical(true)},
      {"LEXCLIENT", Value::Logical(true)},
      {"LTLVNRESP", Value::Logical(true)},
  };
  // Comparing the count first makes any field the table has but the list lacks fail here, and not
  // pass unnoticed.
  ASSERT_EQ(row->size(), std::size(expected)) << "every field is listed";
  for (const Expected& e : expected) {
    const Value got = Field(*row, e.field);
    // ExactEqual and the type are both checked, so a numeric 60 stored as text, or a logical
    // stored as a number, fails.
    EXPECT_TRUE(ExactEqual(got, e.value) && got.type() == e.value.type())
        << e.field << ": " << (got.IsText() ? std::string(got.text()) : std::string("(not text)"));
  }
  EXPECT_EQ(Codes("ColorW.dbf"), (std::vector<std::string>{"00", "03"}))
      << "the new user's colour row (the others had none)";
}

// Changing a user's group asks whether to keep its permissions: "no" takes the group's current
// access string and expiry values, "yes" keeps them; the group changes either way.
TEST_F(UsersWindowTest, AChangedGroupTakesTheGroupsAccessAndExpiryOnlyWhenPermissionsAreNotKept) {
  struct Case {
    const char* name;
    int answer;  // the box's button: 1 "Sí", 2 "No"
    std::string access1;
    bool expires;
    int days, warning;
  };
  // 245 '0's after ten '2's make the string equal to the one VEN got in SetUp; with "yes" the
  // user's own string and its zero expiry values survive.
  const Case cases[] = {
      {"no: the group's", 2, std::string(10, '2') + Access('0', 245), false, 45, 10},
      {"yes: kept", 1, UsersOption('2'), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The row is put back every time, because the previous case changed its group and access.
      db::WorkArea& users = Open(Data("Usuarios.dbf"), "RESET", true);
      users.GoTo(2);  // "01", in group "CON", with the table's first expiry values
      Put(users, "Grupo", Value::Text("CON"));
      Put(users, "Accesos1", Value::Text(UsersOption('2')));
      Put(users, "CADUCAPAS", Value::Logical(false));
      Put(users, "DIASVIGEN", Value::Int(0));
      Put(users, "PREAVISO", Value::Int(0));
      db::Areas().CloseCurrent();
    }
    LogIn("00");
    OpenWindow();
    GoToUser("01");
    // 1 answers "Sí" and 2 "No", to the question the modify asks when the group has changed.
    driver_.AnswerBox(c.answer);
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      EXPECT_EQ(driver_.Text(dlg), " Modificar usuario");
      TypeInto(dlg, kGroup, "VEN");
      driver_.PressKey(gui::VK_TAB);
      driver_.Click(driver_.FindById(dlg, kAccept));
    });
    driver_.Click(Button(kModify));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), Cp("Se ha cambiado la asignación de grupo para este usuario. "
                                 "¿Desea conservar sus permisos y configuración actuales?"));
    const auto row = UserRow("01");
    ASSERT_TRUE(row);
    EXPECT_EQ(Field(*row, "Grupo").AsText(), "VEN");
    EXPECT_EQ(Field(*row, "Accesos1").AsText(), c.access1);
    // Accesos2 stays the same in both cases: the answer touches only Accesos1, the set in use.
    EXPECT_EQ(Field(*row, "Accesos2").AsText(), UsersOption('2')) << "only the set in use";
    EXPECT_EQ(Field(*row, "CADUCAPAS").AsLogical(true), c.expires);
    EXPECT_EQ(Field(*row, "DIASVIGEN").AsNumber(), c.days);
    EXPECT_EQ(Field(*row, "PREAVISO").AsNumber(), c.warning);
    // The window holds Usuarios exclusive, so it must close before the next case's reset can open
    // the table.
    gui::PostMessage(OpenUsersWindow().window->hWnd, gui::WM_CLOSE);
    driver_.Pump();
  }
}

TEST_F(UsersWindowTest, ADeletedUserTakesItsOwnFilesWithIt) {
  UseConfigTables();
  // In these tables "01" is the administrator.
  LogIn("01");
  // Every user's files: printer table, window table, layouts, maps, colours, configuration.
  const std::vector<std::string> files = {"GesPrn@.dbf", "GesPrn@.cdx", "GesVen@.dbf",
                                          "CnfBrw@.dbf", "CnfBrw@.cdx", "CnfLbx@.dbf",
                                          "CnfLbx@.cdx", "MapaCF@.dbf", "MapaCF@.cdx",
                                          "MapnCF@",     "MapaCV@.dbf", "MapaCV@.cdx"};
  // Replaces the first '@' with the code: "GesPrn@.dbf" with "02" becomes "GesPrn02.dbf";
  // "MapnCF@" has no extension and becomes "MapnCF02".
  const auto named = [](std::string pattern, const std::string& code) {
    pattern.replace(pattern.find('@'), 1, code);
    return pattern;
  };
  for (const char* code : {"02", "03"}) {
    // Files are made for "03" as well, so the test also shows that deleting "02" spares another
    // user's files.
    for (const auto& f : files) std::ofstream(Path("DATA/" + named(f, code))) << "x";
  }
  {
    // Colour rows for both, since the tables were just recreated; only "02"'s must go.
    db::WorkArea& colours = Open(Data("ColorW.dbf"), "COLOURS", true);
    for (const char* code : {"02", "03"}) {
      ASSERT_TRUE(colours.Append());
      colours.PutField(0, Value::Text(code));
    }
    db::Areas().CloseCurrent();
  }
  const UsersWindowParts& w = OpenWindow();
  EXPECT_EQ(w.letters, "AMEZRLCOPIGFS") << "with \"Configurar\"";

  GoToUser("02");
  // The deletion question is a dialog and not a message box, so it is answered by clicking its
  // button.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) { driver_.Click(driver_.FindById(dlg, kConfirmDelete)); });
  driver_.Click(Button(kDelete));
  // The window is closed before the checks, which then read every table by opening it themselves.
  gui::PostMessage(w.window->hWnd, gui::WM_CLOSE);
  driver_.Pump();

  EXPECT_FALSE(UserRow("02")) << "the row is deleted";
  EXPECT_TRUE(UserRow("03"));
  for (const auto& f : files) {
    // Each of the twelve patterns is checked for both codes: gone for "02", still there for "03".
    EXPECT_FALSE(std::filesystem::exists(Path("DATA/" + named(f, "02")))) << named(f, "02");
    EXPECT_TRUE(std::filesystem::exists(Path("DATA/" + named(f, "03")))) << named(f, "03");
  }
  const auto colours = Codes("ColorW.dbf");
  EXPECT_EQ(std::count(colours.begin(), colours.end(), "02"), 0);
  EXPECT_EQ(std::count(colours.begin(), colours.end(), "03"), 1);
  const auto configs = Codes("Config.dbf");
  EXPECT_EQ(std::count(configs.begin(), configs.end(), "02"), 0);
  EXPECT_EQ(std::count(configs.begin(), configs.end(), "03"), 1);
}

// The supervisor's row is the supervisor's, and nobody deletes the user working.
TEST_F(UsersWindowTest, TheSupervisorAndTheCurrentUserAreProtected) {
  struct Case {
    const char* name;
    const char* user;  // logged in
    const char* row;   // acted on
    int button;
    const char* text;
    const char* title;
  };
  // Each case pairs who is logged in with the row acted on and the button clicked, and gives the
  // one box expected with its exact text and title.
  const Case cases[] = {
      {"another user modifies the supervisor", "02", "00", kModify,
       "Sólo el usuario Supervisor puede modificar o visualizar sus datos.", " Atención"},
      {"another user views the supervisor", "02", "00", kZoom,
       "Sólo el usuario Supervisor puede modificar o visualizar sus datos.", " Atención"},
      {"another user deletes the supervisor", "02", "00", kDelete,
       "El Supervisor no puede ser eliminado", "Eliminación denegada"},
      {"the supervisor deletes itself", "00", "00", kDelete,
       "No se puede eliminar el usuario activo", "Acceso denegado"},
      {"a user deletes itself", "02", "02", kDelete, "No se puede eliminar el usuario activo",
       "Acceso denegado"},
      {"a user releases itself", "02", "02", kRelease, "No se puede liberar el usuario activo",
       "Acceso denegado"},
      {"a user who is no administrator releases another", "01", "02", kRelease,
       "Sólo un administrador puede liberar usuarios.", "Acceso denegado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogIn(c.user);
    OpenWindow();
    GoToUser(c.row);
    // Taken before the click so every field can be compared afterwards; a refusal must leave the
    // row untouched.
    const auto before = UserRow(c.row);
    const std::size_t boxes = Boxes().size();
    // The number of windows opened so far, so that any dialog opened by the refused action shows
    // up in the count.
    const std::size_t windows = driver_.opened().size();
    driver_.AnswerBox(gui::IDOK);
    driver_.Click(Button(c.button));
    // Exactly one new box: the refusal, and no further question.
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_EQ(Boxes().back(), Cp(c.text));
    EXPECT_EQ(driver_.boxes().back().title, Cp(c.title));
    EXPECT_EQ(driver_.opened().size(), windows + 0) << "no dialog";
    const auto after = UserRow(c.row);
    ASSERT_TRUE(after);
    for (std::size_t i = 0; i < after->size(); ++i) {
      EXPECT_TRUE(ExactEqual((*after)[i].second, (*before)[i].second)) << (*after)[i].first;
    }
    // Closed every case, so the next LogIn and OpenWindow start a fresh window.
    gui::PostMessage(OpenUsersWindow().window->hWnd, gui::WM_CLOSE);
    driver_.Pump();
  }
}

// The next code after the last one in code order, across "Z".
TEST_F(UsersWindowTest, TheCodeProposedFollowsTheLastCodeAcrossZ) {
  struct Case {
    std::vector<std::string> codes;  // besides the supervisor
    const char* proposed;
  };
  // Each character steps through digits and then letters: "09" becomes "0A", "0Z" carries to "10"
  // and "YZ" to "Z0". When the last code is "ZZ" there is no next one, so with "00" and "01"
  // taken, the first free code, "02", is proposed.
  const Case cases[] = {
      {{}, "01"},
      {{"01", "09"}, "0A"},
      {{"0Y"}, "0Z"},
      {{"0Z"}, "10"},
      {{"3Z"}, "40"},
      {{"YZ"}, "Z0"},
      {{"ZY"}, "ZZ"},
      {{"01", "ZZ"}, "02"},  // past the last code: the first free one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proposed);
    // A table of its own per case, so the codes of one case don't leak into the next; it is closed
    // at the end of the loop so the next MakeTable can replace it.
    MakeTable(Data("Prop.dbf"), {{"cCodigo", 'C', 2, 0}}, {});
    db::WorkArea& t = Open(Data("Prop.dbf"), "PROP", true);
    // The supervisor's "00" is always present, as it is in Usuarios.
    for (const std::string& code : std::vector<std::string>{"00"}) {
      t.Append();
      t.PutField(0, Value::Text(code));
    }
    for (const std::string& code : c.codes) {
      t.Append();
      t.PutField(0, Value::Text(code));
    }
    // Builds the "Codigo" order on cCodigo for the table, which CNEWCODIGO is then called on.
    LIB_INDEXDATA("Codigo", "cCodigo");
    t.GoTop();
    // The record before the call; the proposal must put the table back on it.
    const uint32_t place = t.RecNo();
    // The alias "PROP" is what CNEWCODIGO receives; it is called by name, like the window calls
    // it.
    EXPECT_EQ(CallRegisteredOrNil("CNEWCODIGO", {Value::Text("PROP")}).AsText(), c.proposed);
    EXPECT_EQ(t.RecNo(), place) << "the table keeps its place";
    db::Areas().CloseCurrent();
  }
}

// The host's editor of a user's Config row: the supervisor's row is nobody's to configure; a new
// user gets its row, whose editor opens at once.
std::vector<std::string>& Configured() {
  // A static, so the captureless editor lambda can record which row it was called on.
  static std::vector<std::string> codes;
  return codes;
}

TEST_F(UsersWindowTest, TheSupervisorIsNotConfigurableAndANewUserGetsItsConfigRow) {
  UseConfigTables();
  ScopedFunction editor("QZ_USERCONFIG", [](Args a) {
    // The host edits the row the Config table stands on, in the area named.
    db::WorkArea* conf = AreaNamed(TrimBlanks(a[0].AsText()));
    Configured().push_back(conf != nullptr && !conf->Eof()
                               ? std::string(TrimBlanks(conf->GetField(0).AsText()))
                               : "(none)");
    return Value();
  });
  Configured().clear();
  // Position 6 exists only with Config in use, where the letters are "AMEZRLCOPIGFS".
  constexpr int kConfigure = 6;  // after "Localizar"
  struct Case {
    const char* name;
    const char* user;
    const char* row;
    const char* text;  // "": the editor opens
    const char* title;
  };
  const Case cases[] = {
      {"another user configures the supervisor", "01", "00",
       "Sólo el usuario Supervisor puede modificar o visualizar sus datos.", " Atención"},
      {"the supervisor configures itself", "00", "00", "El Supervisor no es configurable",
       "Acceso denegado"},
      {"an administrator configures a user", "01", "03", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogIn(c.user);
    OpenWindow();
    GoToUser(c.row);
    Configured().clear();
    const std::size_t boxes = Boxes().size();
    // An answer is queued only in the cases that expect a refusal box.
    if (*c.text != 0) driver_.AnswerBox(gui::IDOK);
    driver_.Click(Button(kConfigure));
    if (*c.text != 0) {
      ASSERT_EQ(Boxes().size(), boxes + 1);
      EXPECT_EQ(Boxes().back(), Cp(c.text));
      EXPECT_EQ(driver_.boxes().back().title, Cp(c.title));
      EXPECT_TRUE(Configured().empty());
    } else {
      EXPECT_EQ(Boxes().size(), boxes);
      // No box, and the editor called once, on the very row the browse stands on.
      EXPECT_EQ(Configured(), std::vector<std::string>{c.row});
    }
    gui::PostMessage(OpenUsersWindow().window->hWnd, gui::WM_CLOSE);
    driver_.Pump();
  }

  // A new user: its Config row appended, and its configuration opened on it.
  LogIn("00");
  OpenWindow();
  Configured().clear();
  // The missing-password box comes up during the add, as in the first test.
  driver_.AnswerBox(gui::IDOK);  // CONTNOVALIDA
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    TypeInto(dlg, kName, "Nuevo");
    driver_.WhenWindowOpens([&](gui::Hwnd pass) { DefinePassword(pass, "Nuevo-2011"); });
    driver_.Click(driver_.FindById(dlg, kSetPassword));
    driver_.Click(driver_.FindById(dlg, kAccept));
  });
  driver_.Click(Button(kAdd));
  EXPECT_EQ(Configured(), std::vector<std::string>{"04"});
  const auto configs = Codes("Config.dbf");
  EXPECT_EQ(std::count(configs.begin(), configs.end(), "04"), 1);
}

// The access map, the groups dialog and the find dialog open on the window's browse: the map of
// the browse's user, the groups from the "Grupos" button and, in select mode, from "+" in the
// user dialog's group field; the find dialog moves the browse.
TEST_F(UsersWindowTest, TheMapsGroupsAndFindButtonsWorkOnTheWindowsBrowse) {
  constexpr int kMapLabel = 101, kMapClose = 520;
  // kGroupsExit is visible when the groups dialog is opened from the bar and hidden in select
  // mode; the "+" check below relies on that.
  constexpr int kGroupsBrowse = 300, kGroupsFirst = 201, kGroupsExit = 206;
  constexpr int kFindField = 100, kFindExit = 105;
  // In "AMEZRLOPIGFS", position 7 is "P" and 9 is "G".
  constexpr int kMaps = 7, kGroups = 9;
  LogIn("00");
  const UsersWindowParts& w = OpenWindow();
  GoToUser("01");
  std::vector<std::string> shown;
  driver_.WhenWindowOpens([&](gui::Hwnd map) {
    // The map's label shows the name of the user the browse stands on: "Ana" for "01".
    shown.push_back(driver_.Text(gui::GetDlgItem(map, kMapLabel)));
    driver_.Click(driver_.FindById(map, kMapClose));
  });
  driver_.Click(Button(kMaps));
  driver_.WhenWindowOpens([&](gui::Hwnd groups) {
    shown.push_back(driver_.Text(groups));
    EXPECT_TRUE(driver_.IsVisible(driver_.FindById(groups, kGroupsExit)));
    driver_.Click(driver_.FindById(groups, kGroupsExit));
  });
  driver_.Click(Button(kGroups));
  EXPECT_EQ(shown, (std::vector<std::string>{"Ana", " Grupos de usuarios"}));

  // "+" in the group field: the groups dialog in select mode puts the chosen code in the field.
  driver_.AnswerBox(1);  // keep the permissions
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    const gui::Hwnd group = driver_.FindById(dlg, kGroup);
    // The group field is reached with Tab, at most eight presses, before "+" is typed into it.
    for (int i = 0; i < 8 && !driver_.HasFocus(group); ++i) driver_.PressKey(gui::VK_TAB);
    driver_.WhenWindowOpens([&](gui::Hwnd groups) {
      EXPECT_FALSE(driver_.IsVisible(driver_.FindById(groups, kGroupsExit))) << "select mode";
      const gui::Hwnd list = driver_.FindById(groups, kGroupsBrowse);
      driver_.Click(list);
      driver_.PressKey(gui::VK_HOME);
      driver_.PressKey(gui::VK_DOWN);
      driver_.PressKey(gui::VK_DOWN);  // "000", "CON", "VEN"
      // kGroupsFirst takes the highlighted group, "VEN", back into the user dialog's field.
      driver_.Click(driver_.FindById(groups, kGroupsFirst));
    });
    driver_.Type(group, "+");
    // The chosen code and its name fill the user dialog just as typing them would.
    EXPECT_EQ(driver_.Text(group), "VEN");
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kGroupName)), "Ventas");
    driver_.Click(driver_.FindById(dlg, kAccept));
  });
  driver_.Click(Button(kModify));
  EXPECT_EQ(Field(*UserRow("01"), "Grupo").AsText(), "VEN");

  // The find dialog, key by key, moves the window's browse.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    const gui::Hwnd field = driver_.FindById(dlg, kFindField);
    // At most six Tabs bring the field into focus before the code is typed.
    for (int i = 0; i < 6 && !driver_.HasFocus(field); ++i) driver_.PressKey(gui::VK_TAB);
    driver_.Type(field, "02");
    driver_.Click(driver_.FindById(dlg, kFindExit));
  });
  driver_.Click(Button(kFind));
  // The find dialog moved the window's own browse, so its area now stands on "02".
  EXPECT_EQ(TrimBlanks(w.browse->Area()->GetField(0).AsText()), "02") << "found";
}

TEST_F(UsersWindowTest, AnAdministratorReleasesAnotherUserAndTheLampTurnsGreen) {
  {
    // "01" is marked as logged in, so the lamp starts red and "02", an administrator, may release
    // it.
    db::WorkArea& u = Open(Data("Usuarios.dbf"), "ACTIVE", true);
    u.GoTo(2);  // "01"
    u.PutField(u.FieldIndex("lActivo"), Value::Logical(true));
    db::Areas().CloseCurrent();
  }
  LogIn("02");
  const UsersWindowParts& w = OpenWindow();
  GoToUser("01");
  // Midway down the second row band below the first: with nHRow 20, y = 20 + 10 + 20 = 50. The x
  // offset 45 stays inside the lamp's column.
  const int y = w.browse->nHRow() + w.browse->nHRow() / 2 + w.browse->nHRow();  // row 2
  const gui::ColorRef before = driver_.Pixel(w.browse->hWnd, 30 + 15, y);
  driver_.Click(Button(kRelease));
  // Releasing clears lActivo in the table at once, before the window is closed.
  EXPECT_FALSE(Field(*UserRow("01"), "lActivo").AsLogical(true));
  const gui::ColorRef after = driver_.Pixel(w.browse->hWnd, 30 + 15, y);
  EXPECT_GT(gui::RedOf(before), gui::GreenOf(before)) << "red while logged in";
  EXPECT_GT(gui::GreenOf(after), gui::RedOf(after)) << "green once released";
  // The release must not leave the focus on the bar's button, so the keys typed next still reach
  // the browse.
  EXPECT_TRUE(driver_.HasFocus(w.browse->hWnd)) << "the focus stays";
}

TEST_F(UsersWindowTest, TheTabsChooseTheOrderAndClosingSavesLayoutShadowCopyAndMenuItem) {
  {
    db::WorkArea& u = Open(Data("Usuarios.dbf"), "ACTIVE", true);
    u.GoTo(2);  // "01", logged in somewhere
    u.PutField(u.FieldIndex("lActivo"), Value::Logical(true));
    db::Areas().CloseCurrent();
  }
  LogIn("00");
  const UsersWindowParts& w = OpenWindow();
  // Read again on every call, so the check after closing sees the item's state at that moment.
  const auto item = [this] {
    return dynamic_cast<ui::TMenuItem*>(AGETMENU().array()->items[1].object().get());
  };
  ASSERT_NE(item(), nullptr);
  EXPECT_TRUE(item()->lChecked) << "the option's item is checked while the window is open";
  const auto tabs = w.tabs;
  ASSERT_TRUE(tabs);
  // The middle of the second tab: with sizes 60 and 80 the click lands at 60 + 20 + 40 = 120.
  driver_.ClickAt(tabs->hWnd, {tabs->aSizes[0] + 20 + tabs->aSizes[1] / 2, 8});
  // The second tab selects order 2, which is by name.
  EXPECT_EQ(tabs->nOption, 2);
  db::WorkArea* users = w.browse->Area();
  ASSERT_NE(users, nullptr);
  EXPECT_EQ(users->CurrentOrder(), 2) << "by name";
  driver_.PressKey(gui::VK_HOME);
  EXPECT_EQ(TrimBlanks(users->GetField(1).AsText()), "Ana");
  // The release changes the table before closing, so the shadow copy checked below must include
  // it.
  driver_.Click(Button(kRelease));  // a change the shadow copy must take

  gui::PostMessage(w.window->hWnd, gui::WM_CLOSE);
  driver_.Pump();
  EXPECT_FALSE(OpenUsersWindow().window);
  EXPECT_FALSE(item()->lChecked);
  // The window's layout is kept in the supervisor's CnfBrw file.
  EXPECT_TRUE(std::filesystem::exists(Path("DATA/CnfBrw00.Dbf"))) << "the layout is kept";
  std::ifstream table(Path("DATA/Usuarios.dbf"), std::ios::binary);
  std::ifstream copy(Path("DATA/Usuarios.seg"), std::ios::binary);
  // Both files are read as raw bytes; equality means the copy was taken after the last change to
  // the table.
  const std::string a((std::istreambuf_iterator<char>(table)), {});
  const std::string b((std::istreambuf_iterator<char>(copy)), {});
  EXPECT_FALSE(a.empty());
  // A missing .seg file reads as empty and fails here, because the table is checked to be
  // non-empty.
  EXPECT_EQ(a, b) << "the shadow copy is the table as the window left it";
}

// With full access the browse's letters and its double click run the buttons.
TEST_F(UsersWindowTest, TheBrowsesLettersAndDoubleClickRunTheButtons) {
  LogIn("00");
  const UsersWindowParts& w = OpenWindow();
  GoToUser("01");
  std::vector<std::string> titles;
  // Records each dialog's title and cancels it, so nothing is written.
  const auto close = [&](gui::Hwnd dlg) {
    titles.push_back(driver_.Text(dlg));
    driver_.Click(driver_.FindById(dlg, kCancel));
  };
  driver_.WhenWindowOpens(close);
  // The letter "z" runs the zoom button, opening the view-only dialog.
  driver_.Type(w.browse->hWnd, "z");
  driver_.WhenWindowOpens(close);
  // A double click two and a half rows down, on the second row band below the first, opens the
  // modify dialog; the handlers are taken in the order they were registered.
  driver_.DoubleClickAt(w.browse->hWnd, {300, w.browse->nHRow() * 2 + w.browse->nHRow() / 2});
  EXPECT_EQ(titles, (std::vector<std::string>{" Visualizar usuario", " Modificar usuario"}));
}

// Who edits the security fields (state, password change, expiry) of a new user: anyone with
// full access, unless its own access string has "2" at position 166; the supervisor always.
TEST_F(UsersWindowTest, PositionOneHundredSixtySixKeepsAUserOffTheSecurityFields) {
  struct Case {
    const char* name;
    const char* user;
    char position_166;
    bool editable;
  };
  // The mark keeps "01" off the security fields only; the supervisor keeps them even with the same
  // mark.
  const Case cases[] = {
      {"an ordinary user", "01", '0', true},
      {"an ordinary user with the mark", "01", '2', false},
      {"the supervisor", "00", '2', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      db::WorkArea& u = Open(Data("Usuarios.dbf"), "MARK", true);
      // The supervisor is record 1 and "01" record 2.
      u.GoTo(std::string(c.user) == "00" ? 1 : 2);
      std::string access(u.GetField(u.FieldIndex("Accesos1")).AsText());
      // Index 165 is position 166 counted from one. Only that character changes, so the rest of
      // the string, with full access to this window, stays as it was.
      access[165] = c.position_166;
      Put(u, "Accesos1", Value::Text(access));
      db::Areas().CloseCurrent();
    }
    LogIn(c.user);
    OpenWindow();
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      // The state, the password-change check and expiry are all disabled together or enabled
      // together.
      for (int id : {kDisabledState, kChangePassword, kExpires}) {
        EXPECT_EQ(driver_.IsEnabled(driver_.FindById(dlg, id)), c.editable) << id;
      }
      driver_.Click(driver_.FindById(dlg, kCancel));
    });
    driver_.Click(Button(kAdd));
    // Closed in each case, so the next case can open Usuarios and change its access string.
    gui::PostMessage(OpenUsersWindow().window->hWnd, gui::WM_CLOSE);
    driver_.Pump();
  }
}

// Ticking "expires" takes the group's days; the warning may equal them, never pass them.
TEST_F(UsersWindowTest, ExpiryTakesTheGroupsDaysAndTheWarningMayNotPassThem) {
  LogIn("00");
  OpenWindow();
  GoToUser("01");  // group "CON": 60 days, 5 of warning
  // The answer for the box that refuses a warning longer than the days.
  driver_.AnswerBox(gui::IDOK);  // DIASAVISONOVALIDOS
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    // "01" was created without expiry, so the days stay disabled until "expires" is ticked.
    EXPECT_FALSE(driver_.IsEnabled(driver_.FindById(dlg, kDays))) << "not expiring yet";
    // Ticking it takes the group's 60 days and 5 of warning.
    driver_.Click(driver_.FindById(dlg, kExpires));
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kDays)), " 60");
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kWarning)), " 5");
    ASSERT_TRUE(driver_.IsEnabled(driver_.FindById(dlg, kWarning)));
    // 61 is more than the 60 days, so leaving the field is refused.
    TypeInto(dlg, kWarning, "61");
    driver_.PressKey(gui::VK_TAB);
    EXPECT_EQ(Boxes().back(), Cp("El valor introducido debe ser menor al periodo de validez."));
    EXPECT_EQ(driver_.boxes().back().title, Cp("Valor no válido"));
    EXPECT_TRUE(driver_.HasFocus(driver_.FindById(dlg, kWarning))) << "refused";
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kWarning)), " 0") << "and set to 0";
    // Typed with Type, straight into the field that still has the focus, which was reset to 0
    // after the refusal.
    driver_.Type(driver_.FindById(dlg, kWarning), "60");
    driver_.PressKey(gui::VK_TAB);
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kWarning)), "60");
    driver_.Click(driver_.FindById(dlg, kAccept));
  });
  driver_.Click(Button(kModify));
  const auto row = UserRow("01");
  EXPECT_TRUE(Field(*row, "CADUCAPAS").AsLogical(false));
  EXPECT_EQ(Field(*row, "DIASVIGEN").AsNumber(), 60);
  // 60 days with 60 of warning are stored, so equal is allowed.
  EXPECT_EQ(Field(*row, "PREAVISO").AsNumber(), 60) << "equal to the days is accepted";
}

// A user with full access to the window who is no administrator gives no one the
// administrators' group: not to a new user, not to itself; an administrator may.
TEST_F(UsersWindowTest, OnlyTheSupervisorOrAnAdministratorAssignsTheAdministratorsGroup) {
  // "01" has full access to the window but is not in "000".
  LogIn("01");  // group "CON", full access to the option "Usuarios"
  OpenWindow();
  // Three answers queued in the order the boxes come up: the missing password, the refusal on
  // leaving the field, the refusal on Accept.
  driver_.AnswerBox(gui::IDOK);  // CONTNOVALIDA
  driver_.AnswerBox(gui::IDOK);  // the refusal when leaving the field
  driver_.AnswerBox(gui::IDOK);  // the refusal on Accept
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    TypeInto(dlg, kName, "Intrusa");
    driver_.WhenWindowOpens([&](gui::Hwnd pass) { DefinePassword(pass, "Intrusa-2011"); });
    driver_.Click(driver_.FindById(dlg, kSetPassword));
    TypeInto(dlg, kGroup, "000");
    driver_.PressKey(gui::VK_TAB);
    // Compared as stored in kOnlyAdminsAssignAdmins, without conversion.
    EXPECT_EQ(Boxes().back(), std::string(kOnlyAdminsAssignAdmins));
    EXPECT_TRUE(driver_.HasFocus(driver_.FindById(dlg, kGroup))) << "the field keeps the focus";
    driver_.Click(driver_.FindById(dlg, kAccept));
    // Read right after clicking Accept; if Accept had been allowed, the dialog would have ended.
    EXPECT_FALSE(gui::DialogEnded(dlg)) << "Accept is refused too";
    driver_.Click(driver_.FindById(dlg, kCancel));
  });
  driver_.Click(Button(kAdd));
  // Cancel left nothing behind, so no "03" was added.
  EXPECT_FALSE(UserRow("03")) << "nobody was added";

  // Itself, by name as a stored action would.
  GoToUser("01");
  // Built from an empty array, so every field not set below keeps UserData's default.
  UserData self = UserData::FromArray({});
  self.code = "01";
  self.name = "Ana";
  self.password = "Clave-01-ok";
  self.group = "000";
  // Queued for the refusal box that SAVUSER shows.
  driver_.AnswerBox(gui::IDOK);
  // Called by name with the window's browse and the data; false means it refused to save.
  EXPECT_FALSE(CallRegisteredOrNil("SAVUSER", {Value::FromObject(OpenUsersWindow().browse),
                                               self.ToArray(), Value(), Value::Int(2)})
                   .AsLogical(true));
  EXPECT_EQ(Boxes().back(), std::string(kOnlyAdminsAssignAdmins));
  // The group and Accesos1 are unchanged, so the refused save wrote nothing to the row.
  EXPECT_EQ(Field(*UserRow("01"), "Grupo").AsText(), "CON");
  EXPECT_EQ(Field(*UserRow("01"), "Accesos1").AsText(), UsersOption('2'));

  // An administrator may.
  gui::PostMessage(OpenUsersWindow().window->hWnd, gui::WM_CLOSE);
  driver_.Pump();
  LogIn("02");
  OpenWindow();
  GoToUser("01");
  // "No" takes the group's access string: every option at '2', as in "000".
  driver_.AnswerBox(2);  // "No": do not keep the permissions
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    TypeInto(dlg, kGroup, "000");
    driver_.PressKey(gui::VK_TAB);
    driver_.Click(driver_.FindById(dlg, kAccept));
  });
  driver_.Click(Button(kModify));
  EXPECT_EQ(Field(*UserRow("01"), "Grupo").AsText(), "000");
  // Accesos1 now holds "000"'s all-'2' string, because the permissions were not kept.
  EXPECT_EQ(Field(*UserRow("01"), "Accesos1").AsText(), Access('2'));
}

TEST_F(UsersWindowTest, WithoutFullAccessOnlyZoomFindFontAndExitWork) {
  {
    db::WorkArea& u = Open(Data("Usuarios.dbf"), "READONLY", true);
    u.GoTo(2);  // "01"
    // '1' on this window's option: it may be opened, but not with full access.
    u.PutField(u.FieldIndex("Accesos1"), Value::Text(UsersOption('1')));
    db::Areas().CloseCurrent();
  }
  LogIn("01");
  const UsersWindowParts& w = OpenWindow();
  EXPECT_FALSE(w.full_access);
  // The bar has no "O" for a user without full access: eleven letters against twelve.
  EXPECT_EQ(w.letters, "AMEZRLPIGFS") << "no access report";
  const auto buttons = w.bar->Buttons();
  ASSERT_EQ(buttons.size(), w.letters.size());
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // Only the buttons for "Z", "L", "F" and "S" stay enabled; every other one must be disabled.
    const bool always = std::string("ZLFS").find(w.letters[i]) != std::string::npos;
    EXPECT_EQ(driver_.IsEnabled(buttons[i]->hWnd), always) << w.letters[i];
  }
  KeepPng(Frame()->hWnd, "users_window_read_only.png");
  // Neither a click, nor the letter, nor a double click opens the dialog.
  const std::size_t windows = driver_.opened().size();
  driver_.Click(Button(kAdd));
  w.browse->SetFocus();
  driver_.Type(w.browse->hWnd, "a");
  // Clicking the first row band after Add and the letter "a": none of the three may open a dialog.
  driver_.DoubleClickAt(w.browse->hWnd, {200, w.browse->nHRow() + 3});
  EXPECT_EQ(driver_.opened().size(), windows);
  // The table still has only its three users, so nothing was added.
  EXPECT_EQ(Codes("Usuarios.dbf"), (std::vector<std::string>{"00", "01", "02"}));
  // Zoom shows the row without letting it change.
  GoToUser("02");
  bool zoomed = false;
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    zoomed = true;
    EXPECT_EQ(driver_.Text(dlg), " Visualizar usuario");
    // The name appears padded to the field's width of 25.
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kName)), PadTo("Luis", 25));
    // Every editable control, the password button included, is disabled when viewing.
    for (int id : {kName, kGroup, kDisabledState, kChangePassword, kExpires, kSetPassword}) {
      EXPECT_FALSE(driver_.IsEnabled(driver_.FindById(dlg, id))) << id;
    }
    driver_.Click(driver_.FindById(dlg, kCancel));
  });
  driver_.Click(Button(kZoom));
  EXPECT_TRUE(zoomed);
}

// The window holds the table exclusive, but a lock the framework refuses (its lock function
// answering no) must leave the row as it was and keep the dialog open.
TEST_F(UsersWindowTest, ARefusedLockWritesNothingAndKeepsTheDialog) {
  LogIn("00");
  OpenWindow();
  GoToUser("01");
  // Read before the lock function is replaced; only the dialog's save goes through the refusing
  // lock.
  const auto before = UserRow("01");
  // Shows the usual locked-record alert and answers false, which the save must honour.
  ScopedFunction refuse("LNETRECLOCK", [](Args) {
    ui::MSGALERT(Value::Text("El registro que se intenta procesar está bloqueado"_w),
                 Value::Text("Acceso denegado"));
    return Value::Logical(false);
  });
  // The answer for that alert.
  driver_.AnswerBox(gui::IDOK);
  bool stayed = false;
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    TypeInto(dlg, kName, "Ana Cambiada");
    driver_.Click(driver_.FindById(dlg, kAccept));
    // Read right after Accept: a dialog that stayed open did not take the refused save as done.
    stayed = !gui::DialogEnded(dlg);
    driver_.Click(driver_.FindById(dlg, kCancel));
  });
  driver_.Click(Button(kModify));
  EXPECT_TRUE(stayed) << "the dialog stays after the refusal";
  EXPECT_EQ(Boxes().back(), Cp("El registro que se intenta procesar está bloqueado"));
  const auto after = UserRow("01");
  // Each field of the row is compared, so the typed name reached nothing.
  for (std::size_t i = 0; i < after->size(); ++i) {
    EXPECT_TRUE(ExactEqual((*after)[i].second, (*before)[i].second)) << (*after)[i].first;
  }
}

// The basic edition's dialog: no group, its own template.
TEST_F(UsersWindowTest, TheBasicEditionsUserDialogHasNoGroup) {
  // True selects the basic edition and its own dialog template.
  LKUDREL(Value::Logical(true));
  // The same menu is put under MenuWinK.dbf, so the Usuarios option is there in this edition too.
  std::filesystem::copy_file(Path("DATA/MenuWinN.dbf"), Path("DATA/MenuWinK.dbf"),
                             std::filesystem::copy_options::overwrite_existing);
  LogIn("00");
  const UsersWindowParts& w = OpenWindow();
  // No "I" and no "G" among the letters, and no tabs: there are no groups here.
  EXPECT_EQ(w.letters, "AMEZRLOPFS");
  EXPECT_FALSE(w.tabs) << "no tabs";
  GoToUser("01");
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    // A null handle means the template has no group control at all.
    EXPECT_EQ(driver_.FindById(dlg, kGroup), gui::Hwnd{0});
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kName)), PadTo("Ana", 25));
    KeepPng(dlg, "user_dialog_basic.png");
    driver_.Click(driver_.FindById(dlg, kCancel));
  });
  driver_.Click(Button(kModify));
}

}  // namespace users_window_test
}  // namespace xb::framework
