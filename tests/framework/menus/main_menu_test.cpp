// The main menu as a hosting program meets it: built from a menu table with the user's access
// string, shown on an MDI frame and driven with keys and the mouse through the message loop; the
// option tables asked by name; the faults of a table (an action that does not compile, more
// options than the access string has room for) and of the tables it needs (no users table).
#include "framework/menus/main_menu.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/data/handle_budget.h"
#include "framework/data/table_open.h"
#include "framework/menus/layout_windows.h"
#include "framework/menus/layouts.h"
#include "platform/gui/bmp.h"
#include "platform/gui/menu.h"
#include "platform/gui/resource.h"
#include "platform/gui/message.h"
#include "platform/gui/message_ids.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "tests/framework/menus/main_menu_fixture.h"
#include "ui/kit/menu_builder.h"
#include "ui/look/appearance.h"
#include "ui/window/mdi_window.h"

// The embedded dialog resources that the environment-reset test loads as the executable's resource
// module, so that the reset's question dialog can be created.
const xb::gui::EmbeddedResources& MenusDialogs();

namespace xb::framework::testing {
namespace main_menu_test {

// What the options' actions did, in order (MENUTEST(cWhat) records cWhat).
std::vector<std::string>& Ran() {
  // A single function-local list, shared by every test and by each registered MENUTEST lambda; it
  // outlives a test, so each test that reads it clears it first.
  static std::vector<std::string> ran;
  return ran;
}

// Integer midpoint that truncates: a rect from left 10 to right 31 gives x 20.
gui::Point Centre(const gui::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Press and release at one point in screen coordinates, injected as raw input so that an active
// menu loop receives it; driver_.ClickAt instead takes a window's client coordinates.
void ClickScreen(gui::Point p) {
  gui::InjectMouse(gui::WM_LBUTTONDOWN, p);
  gui::InjectMouse(gui::WM_LBUTTONUP, p);
}

// The menu table of the access tests. Positions: 1 heading, 2-5 options, 6 separator, 7 access
// entry, 8 option, 9 end, 10 online service, 11 window menu, 12 help menu and end.
std::vector<MenuRow> OfficeMenu() {
  // Fields follow MenuRow's order: kind, item, name, action, then control, mark, message, key
  // state, virtual key and help topic. Only "Utilidades" sets control to false. Only "Cierre"
  // carries a status text, the accelerator Ctrl+Q and topic 123.
  return {
      {0, "&Ficheros", "", ""},
      {1, "Clientes &varios", "Clientes Varios", "MENUTEST('varios')"},
      {1, "&Clientes", "Clientes", "MENUTEST('clientes')"},
      {1, "&Bancos", "Bancos", "MENUTEST('bancos')"},
      {1, "&Utilidades", "Utilidades", "MENUTEST('utilidades')", /*control=*/false},
      {2, "", "", ""},
      {9, "", "Colores", ""},
      {1, "C&ierre", "Cierre", "MENUTEST('cierre')", true, false, "Cierra el ejercicio", 8, 'Q',
       123},
      {3, "", "", ""},
      {6, "", "", ""},
      {4, "", "", ""},
      {5, "", "", ""},
  };
}
// Heading (a blank: the string is trimmed at its end only, so that the positions stay),
// "Clientes Varios" 2, "Clientes" 1, "Bancos" 0, "Utilidades" 0 (not controlled), separator,
// "Colores" 1, "Cierre" 2; the rest is filled with "0".
constexpr const char* kOfficeAccess = " 2100212  ";

// Every test starts with two tables. Usuarios holds user "07" with kOfficeAccess as access set 1
// and 255 '2's as set 2. MenuWinN is the table that the fixture's edition flags (both false)
// choose.
class OfficeMenuTest : public MainMenuTest {
 protected:
  void SetUp() override {
    // The base SetUp must run first: it makes C:\DATA and sets the start path and the user "07"
    // that MakeUsers and OMENUINIT read.
    MainMenuTest::SetUp();
    // Ran() is static and still holds the previous test's actions.
    Ran().clear();
    // The actions of the table call MENUTEST. The function records the text of its first argument
    // and returns nil, so the tests see which option ran and how many times.
    Functions().Register("MENUTEST", [](Args a) {
      Ran().push_back(std::string(a[0].AsText()));
      return Value();
    });
    // Set 2 is all '2', so asking for access set 2 enables every option, "Bancos" included.
    MakeUsers(kOfficeAccess, std::string(255, '2'));
    MakeMenuTable("MenuWinN", OfficeMenu());
  }

  // The frame of the host with the menu built for it.
  void ShowFrame(const MenuOptions& options = {.mdi = true, .help = true}) {
    // Builds the menu from the chosen table and the current user's access; later helpers read the
    // option arrays that this call fills.
    menu_ = OMENUINIT(options);
    frame_ = ui::TMdiFrame::New(0, 0, 400, 640, "Contabilidad", 0, menu_, true);
    ASSERT_TRUE(frame_);
    frame_->Activate();
    // Lets the activation messages run before a test inspects or drives the menu.
    driver_.Pump();
  }
  ui::TMenuItem& Item(int position) {
    // Positions are 1-based table positions, so Item(8) reads items[7], the "Cierre" record. A
    // slot without an item fails the expectation.
    const Value item = AGETMENU().array()->items[static_cast<std::size_t>(position - 1)];
    EXPECT_TRUE(item.IsObject()) << position;
    return *dynamic_cast<ui::TMenuItem*>(item.object().get());
  }
  // The bar position is 0-based, so Popup(0) is "&Ficheros".
  gui::Hmenu Popup(int bar_position) { return gui::GetSubMenu(menu_->hMenu, bar_position); }
  bool Greyed(gui::Hmenu popup, int position) {
    // Asks by the item's command id, so a table position finds its item even though the pop-up
    // index differs. Position 8 sits at index 5, after the separator, because the access entry at
    // position 7 has no item.
    return (gui::GetMenuState(popup, static_cast<uint32_t>(Item(position).nId), gui::MF_BYCOMMAND) &
            gui::MF_GRAYED) != 0;
  }
  // Whether the row of the item at `index` (0-based) of the open pop-up holds a pixel of `colour`.
  bool RowHasColour(gui::Hwnd shown, gui::Hmenu popup, int index, gui::ColorRef colour) {
    // GetMenuItemRect answers in screen coordinates. Subtracting the shown window's client origin
    // turns the rect into that window's pixel coordinates for driver_.Pixel.
    const gui::Point origin = gui::ClientToScreen(shown, {0, 0});
    const gui::Rect r = gui::GetMenuItemRect(frame_->hWnd, popup, static_cast<uint32_t>(index))
                            .Offset(-origin.x, -origin.y);
    // Scans every pixel of the row and stops at the first one of the colour. A greyed item must
    // have none, an enabled one at least one.
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        if (driver_.Pixel(shown, x, y) == colour) return true;
      }
    }
    return false;
  }

  std::shared_ptr<ui::TMenu> menu_;
  std::shared_ptr<ui::TMdiFrame> frame_;
};

TEST_F(OfficeMenuTest, TheOpenMenuFollowsTheAccessStringItemByItem) {
  ShowFrame();
  const gui::Hmenu files = Popup(0);
  struct Row {
    const char* name;
    int position;  // in the table
    int index;     // in the pop-up
    bool greyed;
  };
  // Only "Bancos" is greyed. "Utilidades" also has access 0 but is not controlled, so it stays
  // enabled.
  const std::vector<Row> rows = {
      {"access 2", 2, 0, false},
      {"access 1", 3, 1, false},
      {"access 0", 4, 2, true},
      {"not controlled, access 0", 5, 3, false},
      {"access 2 after an entry", 8, 5, false},
  };
  // The same run in both looks. Each run ends by choosing "Utilidades", so Ran() must hold it
  // twice afterwards.
  for (const bool classic : {true, false}) {
    SCOPED_TRACE(classic ? "classic" : "flat");
    // Set before the pop-up opens, so the pop-up is drawn in that look.
    ui::LCLASSIC(Value::Logical(classic));
    bool opened = false;
    // Runs when the pop-up window opens, inside the modal menu loop started by the key press
    // below. The checks and keys here act while that loop is running.
    driver_.WhenWindowOpens([&](gui::Hwnd shown) {
      opened = true;
      // Lets the pop-up paint before its pixels are read.
      driver_.Pump();
      driver_.SavePng(shown, ::testing::TempDir() + "/main_menu_files_" +
                                 (classic ? "classic" : "flat") + ".png");
      // The keyboard opened it with the first item selected (highlight text), the others in
      // the menu's text colour; a greyed item has neither.
      for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Greyed(files, r.position), r.greyed);
        // Opening by keyboard selects index 0, so that row is drawn in the highlight text colour;
        // the other rows use the menu text colour.
        const gui::ColorRef text =
            gui::GetSysColor(r.index == 0 ? gui::kColorHighlightText : gui::kColorMenuText);
        EXPECT_EQ(RowHasColour(shown, files, r.index, text), !r.greyed)
            << "a greyed item is drawn without the text colour";
      }
      // B names only the greyed item: nothing is chosen; U chooses the option not controlled.
      gui::InjectKey('B', true);
      driver_.Pump();
      // 'U' chooses "Utilidades", which ends the menu loop and runs MENUTEST('utilidades').
      gui::InjectKey('U', true);
      driver_.Pump();
    });
    // Alt+F opens "&Ficheros" through its mnemonic, which fires the callback above.
    driver_.PressKey('F', false, false, /*alt=*/true);
    driver_.Pump();
    // Fails if the pop-up never opened, since the callback's checks would then not have run at
    // all.
    EXPECT_TRUE(opened);
  }
  EXPECT_EQ(Ran(), (std::vector<std::string>{"utilidades", "utilidades"}));

  // The mouse: the title opens the pop-up, a click on the greyed item does nothing, one on
  // "&Clientes" chooses it.
  Ran().clear();
  // Pop-up index 2 is "Bancos" (greyed) and index 1 is "&Clientes". Their centres come from the
  // open pop-up's item rects.
  driver_.WhenWindowOpens([&](gui::Hwnd) {
    driver_.Pump();
    ClickScreen(Centre(gui::GetMenuItemRect(frame_->hWnd, files, 2)));
    driver_.Pump();
    // A click on a greyed item must leave the loop running, or the next click would land outside
    // any menu.
    EXPECT_TRUE(gui::IsMenuLoopRunning()) << "the greyed item keeps the menu open";
    ClickScreen(Centre(gui::GetMenuItemRect(frame_->hWnd, files, 1)));
    driver_.Pump();
  });
  // The title's rect is in screen coordinates; ClickAt needs the frame's client coordinates, hence
  // ScreenToClient.
  driver_.ClickAt(frame_->hWnd,
                  gui::ScreenToClient(frame_->hWnd,
                                      Centre(gui::GetMenuItemRect(frame_->hWnd, menu_->hMenu, 0))));
  driver_.Pump();
  EXPECT_EQ(Ran(), std::vector<std::string>{"clientes"});

  // The accelerator of a record (ACELERA1 8: Ctrl, ACELERA2 the key) through the loop; its status
  // text and help topic.
  Ran().clear();
  // Sent to the frame with no menu open, so the frame's accelerator table must map Ctrl+Q to
  // "Cierre".
  driver_.PressKey('Q', false, /*ctrl=*/true);
  EXPECT_EQ(Ran(), std::vector<std::string>{"cierre"});
  // cMsg comes from the record's MSG and nHelpId from its NHELP.
  EXPECT_EQ(Item(8).cMsg, "Cierra el ejercicio");
  EXPECT_EQ(Item(8).nHelpId, 123);
  // The streamed message is built only when the check fails, and then Boxes() is not empty, so
  // reading [0] is valid.
  EXPECT_TRUE(driver_.boxes().empty()) << Boxes()[0];
}

TEST_F(OfficeMenuTest, TheOptionTablesHoldEveryRecordAndTheBuiltInEntriesInOrder) {
  ShowFrame();
  // Reads through the expression engine, as an xBase caller would, with 1-based indexes.
  auto names = [](int n) {
    return std::string(expr::Evaluate("AMNUNAMES()[" + std::to_string(n) + "]").AsText());
  };
  auto access = [](int n) {
    return std::string(expr::Evaluate("AMNUREADO()[" + std::to_string(n) + "]").AsText());
  };
  struct Row {
    int position;
    const char* name;
    const char* access;
    const char* prompt;  // of the item; nullptr: no item
  };
  // Records 10 to 12 (online service, window and help menus) leave their own positions empty.
  // Their entries are appended from 13 on in the table's order: online service 13-14, window
  // 15-21, help 22-27. Help entries carry no name or access.
  const std::vector<Row> rows = {
      {1, "", "", nullptr},
      {2, "Clientes Varios", "2", "Clientes &varios"},
      {3, "Clientes", "1", "&Clientes"},
      {4, "Bancos", "0", "&Bancos"},
      {5, "Utilidades", "0", "&Utilidades"},
      {6, "", "", nullptr},
      {7, "Colores", "1", nullptr},
      {8, "Cierre", "2", "C&ierre"},
      {9, "", "", nullptr},
      {13, "Alta en Quorvia", "2", "&1. Registrarse en Quorvia"},
      {14, "Buscador en Quorvia", "2", "&2. Buscador de Quorvia"},
      {15, "Mosaico Vertical", "2", "&1. Mosaico vertical"},
      {16, "Mosaico Horizontal", "2", "&2. Mosaico horizontal"},
      {17, "Cascada", "2", "&3. Cascada"},
      {18, "Siguiente Ventana", "2", "&4. Siguiente ventana"},
      {19, "Ordenar Iconos", "2", "&5. Ordenar iconos"},
      {20, "Minimizar todas", "2", "&6. Minimizar todas"},
      {21, "Cerrar todas", "2", "&7. Cerrar todas"},
      {22, "", "", "&1. Contenido..."},
      {23, "", "", "&2. Buscar..."},
      {24, "", "", "&3. Documentación adicional"},
      {25, "", "", "&4. Centro de Soluciones"},
      {26, "", "", "&5. Acerca de..."},
      {27, "", "", "&6. Sabías que..."},
      {28, "", "", nullptr},
      {255, "", "", nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.position);
    EXPECT_EQ(names(r.position), r.name);
    EXPECT_EQ(access(r.position), r.access);
    const Value item = expr::Evaluate("AGETMENU()[" + std::to_string(r.position) + "]");
    // A heading, a separator, an access entry (position 7 has a name and access but no item) and
    // every unused slot all hold nil.
    if (r.prompt == nullptr) {
      EXPECT_TRUE(item.IsNil());
    } else {
      ASSERT_TRUE(item.IsObject());
      // Items hold CP1252 text, so the UTF-8 literals with accents are converted before comparing.
      EXPECT_EQ(dynamic_cast<ui::TMenuItem*>(item.object().get())->cPrompt,
                Cp1252FromUtf8(r.prompt));
    }
  }
  // The array keeps all 255 slots even though only 27 are used here.
  EXPECT_EQ(expr::Evaluate("LEN(AGETMENU())").AsNumber(), 255);
  // The bar: the table's pop-up, then the built-in ones in the table's order.
  std::vector<std::string> titles;
  // Titles are read from the native bar by position, so the check covers the bar that was actually
  // built, not just the item objects.
  for (int i = 0; i < gui::GetMenuItemCount(menu_->hMenu); ++i) {
    titles.push_back(
        gui::GetMenuString(menu_->hMenu, static_cast<uint32_t>(i), gui::MF_BYPOSITION));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"&Ficheros", "&Quorvia", "&Ventana", "A&yuda"}));
  // Built-in entries get fixed help topics and status texts of their own, since the table gives
  // them none.
  EXPECT_EQ(Item(15).nHelpId, 910000000);
  EXPECT_EQ(Item(21).nHelpId, 970000000);
  EXPECT_EQ(Item(26).nHelpId, 999000015);
  EXPECT_EQ(Item(15).cMsg, "Organizar las ventanas verticalmente");
}

TEST_F(OfficeMenuTest, OptionsAreFoundByTheirExactNameBeforeAnyThatBeginsWithIt) {
  ShowFrame();
  struct Case {
    const char* name;
    const char* asked;
    int position;
    const char* access;
  };
  const std::vector<Case> cases = {
      {"exact name after a longer one", "Clientes", 3, "1"},
      {"exact longer name", "Clientes Varios", 2, "2"},
      {"a beginning only", "Clientes V", 2, "2"},
      {"a beginning of a built-in name", "Mosaico", 15, "2"},
      {"an access entry", "Colores", 7, "1"},
      {"no such option", "Nada", 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same lookup is made twice: once by MenuOptionPosition directly and once through
    // CACCESOMENU in the expression engine. Both must agree with the case.
    EXPECT_EQ(MenuOptionPosition(c.asked), c.position);
    EXPECT_EQ(expr::Evaluate(std::string("CACCESOMENU('") + c.asked + "')").AsText(), c.access);
  }
}

TEST_F(OfficeMenuTest, LChkMenuAnswersForEachStateOfAnOption) {
  ShowFrame();
  struct Case {
    const char* name;
    const char* asked;
    bool allowed;
    int position;
    const char* box_title;  // nullptr: no box
    std::string box_text;
  };
  // The not-found case asks "Nada " with a trailing blank. The box text names it without the
  // blank.
  const std::vector<Case> cases = {
      {"enabled", "Clientes", true, 3, nullptr, ""},
      {"not controlled", "Utilidades", true, 5, nullptr, ""},
      {"access entry with access", "Colores", true, 7, nullptr, ""},
      {"disabled", "Bancos", false, 4, "Atención",
       "Opción no accesible para el usuario ANA.\r\nConsulte su mapa de accesos"},
      {"not found", "Nada ", false, 0, " Atención",
       "No se ha localizado la opción Nada en las opciones válidas de menú."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted before each call so that a case sees only the box it caused.
    const std::size_t boxes = driver_.boxes().size();
    // By name, as the framework's windows call it: the position comes back by reference.
    std::vector<Value> args = {Value::Text(c.asked), Value::Int(-1)};
    const Value allowed = Functions().Find("LCHKMENU")->fn(Args(std::span<Value>(args)));
    EXPECT_EQ(allowed.AsLogical(), c.allowed);
    EXPECT_EQ(args[1].AsNumber(), c.position);
    if (c.box_title == nullptr) {
      EXPECT_EQ(driver_.boxes().size(), boxes);
    } else {
      ASSERT_EQ(driver_.boxes().size(), boxes + 1);
      EXPECT_EQ(driver_.boxes().back().title, Cp1252FromUtf8(c.box_title));
      EXPECT_EQ(driver_.boxes().back().text, Cp1252FromUtf8(c.box_text));
    }
  }

  // An open option (its item checked): the window asking is ended, no box; LFREEMENU refuses.
  EXPECT_TRUE(LFREEMENU());
  // A checked item marks its option as open.
  Item(3).SetCheck(true);
  // The window's title matches the option's name, "Clientes".
  auto window = ui::TWindow::New(10, 10, 100, 200, "Clientes", 0, true);
  window->Activate();
  const gui::Hwnd hwnd = window->hWnd;
  const std::size_t boxes = driver_.boxes().size();
  int position = 0;
  // Asking for an open option while passing the asking window refuses and ends that window. The
  // window is only gone after the pump.
  EXPECT_FALSE(LCHKMENU("Clientes", &position, Value::FromObject(window)));
  driver_.Pump();
  EXPECT_FALSE(gui::IsWindow(hwnd)) << "the window that asked is ended";
  EXPECT_EQ(driver_.boxes().size(), boxes);
  // While an option is open, LFREEMENU refuses and shows the exclusive-option box.
  EXPECT_FALSE(LFREEMENU());
  ASSERT_EQ(driver_.boxes().size(), boxes + 1);
  EXPECT_EQ(driver_.boxes().back().title, Cp1252FromUtf8("Opción exclusiva, acceso denegado"));
  EXPECT_EQ(driver_.boxes().back().text,
            Cp1252FromUtf8("Esta opción es de trabajo único en el programa.\r\nCierre todas las "
                           "opciones y vuelva a ejecutar"));
  // Unchecking closes the option again, and LFREEMENU allows once more.
  Item(3).SetCheck(false);
  EXPECT_TRUE(LFREEMENU());
}

// The environment reset throws the user's layouts away only when no option window is open.
TEST_F(OfficeMenuTest, TheEnvironmentResetIsRefusedWhileAnOptionWindowIsOpen) {
  // The reset's question is a dialog, so the embedded dialogs must be the executable's resources
  // before ENTORNO runs. They are cleared at the end so later tests do not see them.
  auto dialogs = gui::ResourceModule::FromEmbedded(MenusDialogs());
  ASSERT_TRUE(dialogs.ok()) << dialogs.error;
  gui::SetExecutableResources(dialogs.module);
  NHANDLERS(Value::Int(2000));  // as the start-up sets it: the views count their files
  ShowFrame();
  // The checks below expect the layout files CnfBrwFile and CnfLbxFile to exist after this call.
  ASSERT_TRUE(CREARBASEDEDATOS());
  // Static, so the capture-less lambda can reach it; it is reset here because it outlives the
  // test.
  static int logo_calls;
  logo_calls = 0;
  ScopedFunction logo("LSWLOGO", [](Args) {
    ++logo_calls;
    return Value();
  });
  Item(3).SetCheck(true);  // the option "Clientes" has its window open
  ENTORNO();
  // The refusal is the only message box; the question dialog never appears, the files remain and
  // LSWLOGO is not called.
  ASSERT_EQ(Boxes().size(), 1u) << "the refusal, and no question";
  EXPECT_EQ(driver_.boxes().back().title, Cp1252FromUtf8("Opción exclusiva, acceso denegado"));
  for (const std::string& file : {CnfBrwFile(), CnfLbxFile()})
    EXPECT_TRUE(WindowsFileExists(file)) << file << " kept";
  EXPECT_EQ(logo_calls, 0);

  // The option closed: the question comes, and its "Sí" erases them.
  Item(3).SetCheck(false);
  // Clicks the control with id 552 in the question dialog, the answer that the checks below show
  // erases the files.
  driver_.WhenWindowOpens([this](gui::Hwnd dlg) { driver_.Click(driver_.FindById(dlg, 552)); });
  ENTORNO();
  // Still one box: the question is a dialog, not a message box.
  EXPECT_EQ(Boxes().size(), 1u);
  for (const std::string& file : {CnfBrwFile(), CnfLbxFile()})
    EXPECT_FALSE(WindowsFileExists(file)) << file;
  // After erasing, LSWLOGO runs exactly once.
  EXPECT_EQ(logo_calls, 1);
  gui::SetExecutableResources(nullptr);
}

TEST_F(OfficeMenuTest, TheAccessSetAndAUserWithoutARowChooseTheAccess) {
  // Access set 2 reads Accesos2, which is all '2', so "Bancos" is enabled.
  ShowFrame({.mdi = true, .help = true, .access_set = 2});
  EXPECT_EQ(QZ_NACCESO(), 2);
  EXPECT_EQ(CACCESOMENU("Bancos"), "2") << "Accesos2";
  EXPECT_TRUE(Item(4).lActive);

  // Usuarios has rows only for "07" and "08". For user "09" the set falls back to 1, and every
  // controlled option gets access "0" and an inactive item.
  CCODUSER(Value::Text("09"));
  OMENUINIT({.mdi = true, .help = true});
  EXPECT_EQ(QZ_NACCESO(), 1);
  for (int position : {2, 3, 4, 8}) {
    SCOPED_TRACE(position);
    EXPECT_FALSE(Item(position).lActive);
    EXPECT_EQ(AMNUREADO().array()->items[static_cast<std::size_t>(position - 1)].AsText(), "0");
  }
  // Neither an option that is not controlled nor a built-in entry depends on the access string.
  EXPECT_TRUE(Item(5).lActive) << "not controlled";
  EXPECT_TRUE(Item(15).lActive) << "built-in entries are not controlled";
}

TEST_F(OfficeMenuTest, WithoutTheHelpMenuTheWindowRecordEndsTheBarAndWithoutMdiAddsNothing) {
  struct Case {
    const char* name;
    MenuOptions options;
    std::vector<std::string> titles;
  };
  const std::vector<Case> cases = {
      {"MDI and help",
       {.mdi = true, .help = true},
       {"&Ficheros", "&Quorvia", "&Ventana", "A&yuda"}},
      {"MDI, no help", {.mdi = true, .help = false}, {"&Ficheros", "&Quorvia", "&Ventana"}},
      {"help, no MDI", {.mdi = false, .help = true}, {"&Ficheros", "&Quorvia", "A&yuda"}},
      {"neither", {.mdi = false, .help = false}, {"&Ficheros", "&Quorvia"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rebuilds the menu; the bar's titles come from the items' prompts.
    const auto menu = OMENUINIT(c.options);
    std::vector<std::string> titles;
    for (const auto& item : menu->aItems) titles.push_back(item->cPrompt);
    EXPECT_EQ(titles, c.titles);
    // The "Cascada" entry exists only when the window menu is built.
    EXPECT_EQ(MenuOptionPosition("Cascada") != 0, c.options.mdi);
    // Building leaves no menu level open, whatever the options.
    EXPECT_EQ(ui::LASTMENU(), nullptr) << "every level is closed";
  }
}

std::shared_ptr<ui::TMdiFrame>& HostFrame() {
  // Static, so the capture-less OWND lambda can return it. It is reset at the end so the frame
  // does not outlive the test.
  static std::shared_ptr<ui::TMdiFrame> frame;
  return frame;
}

// The host builds its menu by name; after a change of the user's access, RELOADMENU gives the
// main window the new menu (the old one ended) and the new access.
TEST_F(OfficeMenuTest, ReloadMenuGivesTheMainWindowTheNewMenu) {
  // The last argument is the access set: 1 here leaves "Bancos" inactive, and 2 on reload enables
  // it.
  const Value built = expr::Evaluate("OMENUINIT(.T., .T., NIL, 'MenuWinN', 1)");
  ASSERT_TRUE(built.IsObject());
  menu_ = std::dynamic_pointer_cast<ui::TMenu>(built.object());
  // OGETMENU answers the menu that was built last.
  EXPECT_EQ(OGETMENU(), menu_);
  HostFrame() = ui::TMdiFrame::New(0, 0, 400, 640, "Contabilidad", 0, menu_, true);
  HostFrame()->Activate();
  // Replaces OWND so that RELOADMENU finds the host frame as the main window.
  ScopedFunction main_window("OWND", [](Args) { return Value::FromObject(HostFrame()); });
  EXPECT_FALSE(Item(4).lActive);

  const Value reloaded = expr::Evaluate("RELOADMENU(.T., .T., NIL, 'MenuWinN', 2)");
  ASSERT_TRUE(reloaded.IsObject());
  const auto menu = std::dynamic_pointer_cast<ui::TMenu>(reloaded.object());
  EXPECT_NE(menu, menu_);
  // A zero handle shows the old menu was ended, not just replaced.
  EXPECT_EQ(menu_->hMenu, 0u) << "the old menu is ended";
  EXPECT_EQ(HostFrame()->oMenu, menu);
  // The native menu of the frame's window must be the new one, not only the frame's oMenu field.
  EXPECT_EQ(gui::GetMenu(HostFrame()->hWnd), menu->hMenu);
  EXPECT_EQ(expr::Evaluate("QZ_NACCESO()").AsNumber(), 2);
  EXPECT_TRUE(Item(4).lActive) << "Accesos2 gives Bancos";
  HostFrame().reset();
}

TEST_F(MainMenuTest, AnActionThatDoesNotCompileDisablesItsItemAndTheProgramGoesOn) {
  // Not an OfficeMenuTest, so MENUTEST is registered here and Ran() is cleared by hand.
  Ran().clear();
  Functions().Register("MENUTEST", [](Args a) {
    Ran().push_back(std::string(a[0].AsText()));
    return Value();
  });
  MakeUsers(std::string(255, '2'));
  // Record 3 lacks its closing parenthesis and record 4 has an operator without operands. Both are
  // named in one alert by record number and name.
  MakeMenuTable("MenuWinN", {
                                {0, "&Ficheros", "", ""},
                                {1, "&Antes", "Antes", "MENUTEST('antes')"},
                                {1, "&Roto", "Roto", "MENUTEST('roto'"},
                                {9, "", "Oculto", "MENUTEST( + )"},
                                {1, "&Despues", "Despues", "MENUTEST('despues')"},
                                {3, "", "", ""},
                                {5, "", "", ""},
                            });
  const auto menu = OMENUINIT({.help = true});
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(driver_.boxes()[0].kind, "MSGALERT");
  EXPECT_EQ(driver_.boxes()[0].title, "Atención"_w);
  EXPECT_EQ(driver_.boxes()[0].text,
            "No se ha podido compilar la acción de estas opciones del menú, que quedan "
            "desactivadas:\r\nRegistro 3 (Roto): MENUTEST('roto'\r\nRegistro 4 (Oculto): "
            "MENUTEST( + )"_w);
  // A failed compile only disables its item; it raises no fatal error.
  EXPECT_TRUE(fatal_.empty()) << "the program goes on";

  auto frame = ui::TMdiFrame::New(0, 0, 300, 400, "Contabilidad", 0, menu, true);
  frame->Activate();
  std::vector<bool> greyed;
  const gui::Hmenu files = gui::GetSubMenu(menu->hMenu, 0);
  driver_.WhenWindowOpens([&](gui::Hwnd) {
    driver_.Pump();
    // Pop-up indexes 0 to 2 are "&Antes", "&Roto" and "&Despues". "Oculto" is an access entry and
    // has no item.
    for (int i = 0; i < 3; ++i) {
      greyed.push_back((gui::GetMenuState(files, static_cast<uint32_t>(i), gui::MF_BYPOSITION) &
                        gui::MF_GRAYED) != 0);
    }
    // 'R' names the greyed item, so nothing runs and the loop stays open for 'D'.
    gui::InjectKey('R', true);  // the broken one: passed over
    driver_.Pump();
    gui::InjectKey('D', true);
    driver_.Pump();
  });
  driver_.PressKey('F', false, false, /*alt=*/true);
  driver_.Pump();
  EXPECT_EQ(greyed, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(Ran(), std::vector<std::string>{"despues"});
  // The option keeps its name and access in the tables even though its item is disabled.
  EXPECT_EQ(CACCESOMENU("Roto"), "2") << "the option is still recorded";
  EXPECT_FALSE(LCHKMENU("Oculto")) << "an access entry without its action cannot be opened";
}

TEST_F(MainMenuTest, ATableThatNeedsMoreThan255OptionsIsRefused) {
  MakeUsers(std::string(255, '2'));
  struct Case {
    const char* name;
    int options;  // records of kind 1 before the end record
    bool mdi;
    bool built;
  };
  // The record count is the options plus the end record, and the window menu adds 7 entries. For
  // example, 248 options with MDI need 248+1+7 = 256, more than 255, so the table is refused; 247
  // need exactly 255.
  const std::vector<Case> cases = {
      {"254 records", 253, false, true},
      {"255 records", 254, false, true},
      {"256 records", 255, false, false},
      {"248 records and the window menu", 247, true, true},
      {"249 records and the window menu", 248, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MenuRow> rows;
    for (int i = 0; i < c.options; ++i) {
      rows.push_back({1, "Opcion " + std::to_string(i + 1), "Opcion " + std::to_string(i + 1), ""});
    }
    rows.push_back({4, "", "", ""});
    // The work areas are closed so that no open area still holds the old table when it is deleted.
    db::Areas().CloseAll();
    std::filesystem::remove(Path("DATA/MenuWinN.dbf"));
    MakeMenuTable("MenuWinN", rows);
    const std::size_t boxes = driver_.boxes().size();
    const auto menu = OMENUINIT({.mdi = c.mdi});
    if (c.built) {
      EXPECT_EQ(driver_.boxes().size(), boxes);
      // This table has no heading, so each option is its own bar entry; with MDI the window pop-up
      // adds one more.
      EXPECT_EQ(menu->aItems.size(), static_cast<std::size_t>(c.options + (c.mdi ? 1 : 0)));
      EXPECT_EQ(AMNUNAMES().array()->items[static_cast<std::size_t>(c.options - 1)].AsText(),
                "Opcion " + std::to_string(c.options));
    } else {
      ASSERT_EQ(driver_.boxes().size(), boxes + 1);
      EXPECT_EQ(driver_.boxes().back().kind, "MSGSTOP");
      // The same sum as above: 255 options without MDI need 256.
      const int needed = c.options + 1 + (c.mdi ? 7 : 0);
      EXPECT_EQ(driver_.boxes().back().text,
                std::string("La tabla de menú C:\\DATA\\MenuWinN necesita "_w) +
                    std::to_string(needed) +
                    std::string(" opciones y el menú admite 255.\r\nNo se ha cargado el menú."_w));
      // A refused table leaves an empty bar and records no option names.
      EXPECT_TRUE(menu->aItems.empty()) << "an empty bar";
      EXPECT_EQ(MenuOptionPosition("Opcion 1"), 0);
    }
    // Building leaves no menu level open, whether the table was accepted or refused.
    EXPECT_EQ(ui::LASTMENU(), nullptr);
  }
}

TEST_F(MainMenuTest, WithoutTheUsersTableOrTheMenuTableTheMenuIsEmpty) {
  // Only MenuWin exists. The edition's MenuWinN is missing, so MenuWin is used, yet the menu stays
  // empty because there is no Usuarios table.
  MakeMenuTable("MenuWin", {{1, "&Uno", "Uno", ""}, {4, "", "", ""}});
  auto menu = OMENUINIT();
  EXPECT_TRUE(menu->aItems.empty());
  // The message comes from the table opener, not from the test driver's boxes.
  ASSERT_EQ(messages_.shown.size(), 1u) << "the opener's message";
  EXPECT_NE(messages_.shown[0].text.find("Usuarios"), std::string::npos) << messages_.shown[0].text;

  MakeUsers(std::string(255, '2'));
  // A missing named table falls back to MenuWin, whose single record "&Uno" becomes the only bar
  // item.
  menu = OMENUINIT({.table = "MenuNoHay"});
  EXPECT_EQ(menu->aItems.size(), 1u) << "a missing table named falls back to MenuWin";
  std::filesystem::remove(Path("DATA/MenuWin.dbf"));
  // With MenuWin also gone, the menu is empty and a second opener message is shown.
  menu = OMENUINIT({.table = "MenuNoHay"});
  EXPECT_TRUE(menu->aItems.empty());
  EXPECT_EQ(messages_.shown.size(), 2u);
  EXPECT_EQ(ui::LASTMENU(), nullptr);
}

TEST_F(MainMenuTest, ATableWithoutTheHelpTopicFieldGivesItemsWithoutTopic) {
  MakeUsers(std::string(255, '2'));
  // The row's topic 77 is never written, because MakeMenuTable adds NHELP only when with_help is
  // true. A topic of 0 therefore shows that a missing field is read as none.
  MakeMenuTable("MenuWinN", {{1, "&Uno", "Uno", "", true, false, "", 0, 0, 77}, {4, "", "", ""}},
                /*with_help=*/false);
  const auto menu = OMENUINIT();
  ASSERT_EQ(menu->aItems.size(), 1u);
  EXPECT_EQ(menu->aItems[0]->nHelpId, 0);
  EXPECT_EQ(CACCESOMENU("Uno"), "2");
}

// DISK names a picture file when one of that name exists, else a bitmap resource.
TEST_F(MainMenuTest, ARecordsPictureIsAFileWhenOneExistsElseAResource) {
  auto red = std::make_shared<gui::Bitmap>(16, 16);
  red->Fill(gui::Rgb(200, 0, 0));
  // A red picture file for the record whose DISK names it.
  ASSERT_EQ(gui::WriteBmpFile(Path("DATA/Uno.bmp"), *red), "");
  // A resource script with the bitmap "Acerca". Its bytes, a blue bitmap, come from the callback
  // instead of a file, so the file and the resource give different bitmaps.
  auto parsed = gui::ResourceModule::Parse("menu.xrc", "Acerca BITMAP \"acerca.bmp\"\n",
                                           [](std::string_view) {
                                             gui::Bitmap blue(16, 16);
                                             blue.Fill(gui::Rgb(0, 0, 200));
                                             const auto v = gui::EncodeBmp(blue);
                                             return std::optional<std::string>(
                                                 std::string(v.begin(), v.end()));
                                           });
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  gui::SetExecutableResources(parsed.module);
  MakeUsers(std::string(255, '2'));
  MakeMenuTable("MenuWinN", {{0, "&Ficheros", "", ""},
                             {1, "&Uno", "Uno", "", true, false, "", 0, 0, 0, "C:\\DATA\\Uno.bmp"},
                             {1, "&Dos", "Dos", "", true, false, "", 0, 0, 0, "Acerca"},
                             {1, "&Tres", "Tres", "", true, false, "", 0, 0, 0, "C:\\DATA\\No.bmp"},
                             {3, "", "", ""},
                             {4, "", "", ""}});
  OMENUINIT();
  auto item = [](int position) {
    return dynamic_cast<ui::TMenuItem*>(
        AGETMENU().array()->items[static_cast<std::size_t>(position - 1)].object().get());
  };
  // The file exists, so it is loaded from disk; "Acerca" is not a file, so it is taken from the
  // resources.
  EXPECT_EQ(item(2)->cBitmap, "C:\\DATA\\Uno.bmp");
  EXPECT_GT(item(2)->nBitmap, 0);
  EXPECT_EQ(item(3)->cBitmap, "Acerca");
  EXPECT_GT(item(3)->nBitmap, 0);
  EXPECT_NE(item(3)->nBitmap, item(2)->nBitmap);
  // "C:\DATA\No.bmp" is neither a file nor a resource, so the item gets no bitmap.
  EXPECT_EQ(item(4)->nBitmap, 0) << "neither a file nor a resource";
  gui::SetExecutableResources(nullptr);
}

TEST_F(MainMenuTest, TheTableIsChosenByTheEditionAndFallsBackToMenuWin) {
  struct Case {
    const char* name;
    bool tovaro, kudrel;
    std::vector<const char*> present;
    const char* given;
    const char* chosen;
  };
  // LTOVARO picks "T" and LKUDREL picks "K"; with both false the table is "N". A missing named
  // table falls back to MenuWin, not to the edition's table, even when MenuWinN exists.
  const std::vector<Case> cases = {
      {"top edition", true, false, {"MenuWinT", "MenuWinN", "MenuWin"}, "", "MenuWinT"},
      {"middle edition", false, false, {"MenuWinT", "MenuWinN", "MenuWin"}, "", "MenuWinN"},
      {"basic edition", false, true, {"MenuWinK", "MenuWinN", "MenuWin"}, "", "MenuWinK"},
      {"edition's table missing", true, false, {"MenuWinN", "MenuWin"}, "", "MenuWin"},
      {"named table", false, false, {"MenuOtra", "MenuWin"}, "MenuOtra", "MenuOtra"},
      {"named table missing", false, false, {"MenuWinN", "MenuWin"}, "MenuOtra", "MenuWin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is made anew for each case, so a table from an earlier case cannot be chosen.
    std::filesystem::remove_all(Path("DATA"));
    MakeFolder("DATA");
    // Each table holds only an end record, since only its presence matters.
    for (const char* table : c.present) MakeMenuTable(table, {{4, "", "", ""}});
    LTOVARO(Value::Logical(c.tovaro));
    LKUDREL(Value::Logical(c.kudrel));
    // The chosen table's path is given without the .dbf extension.
    EXPECT_EQ(MenuTableFile(c.given), std::string("C:\\DATA\\") + c.chosen);
  }
}

}  // namespace main_menu_test
}  // namespace xb::framework::testing
