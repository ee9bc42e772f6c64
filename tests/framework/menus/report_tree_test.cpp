// The report tree and the editor of a user's listing rights, driven off-screen through their
// dialogs: the tree built from a generated catalogue by its grouping rules, listings run by Enter,
// "J", the button and a double click (the last two close it), the access test with and without
// stray characters, and the editor's saves read back field by field, the refused ones included.
#include "framework/menus/report_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/locks.h"
#include "framework/data/record_arrays.h"
#include "framework/data/views.h"
#include "framework/menus/layout_windows.h"
#include "framework/menus/main_menu.h"
#include "framework/menus/report_rights.h"
#include "platform/gui/controls_treeview.h"
#include "platform/gui/message.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/resource.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "tests/framework/menus/main_menu_fixture.h"
#include "tests/framework/menus/report_rights_fixture.h"
#include "ui/kit/menu.h"
#include "ui/window/mdi_window.h"

namespace xb::framework {
namespace report_tree_test {

using testing::CatalogueRow;

// Fixture of the tree tests. The main menu is built from MenuWinN with the tree's entry second,
// and EJECUTA is replaced by a function that records its first argument in Ran and returns .T.
class ReportTreeTest : public testing::ReportRightsTest {
 protected:
  void SetUp() override {
    ReportRightsTest::SetUp();
    MakeUsers(std::string(255, '2'));
    MakeMenuTable("MenuWinN", {{0, "&Listados", "", ""},
                               {1, "&Arbol", "ArbolDeListados", ""},
                               {3, "", "", ""},
                               {4, "", "", ""}});
    OMENUINIT();
    // Ran is static and shared by every test, so it is emptied before each one.
    Ran().clear();
    Functions().Register("EJECUTA", [](Args a) {
      Ran().push_back(std::string(a[0].AsText()));
      return Value::Logical(true);
    });
  }

  // The tree view's items as an outline: one line per item, two blanks per level.
  std::string Outline(gui::Hwnd tree) {
    std::string out;
    // Depth first: each sibling is written, then its children one level deeper, so a branch's
    // items follow right under it. An item handle of 0 ends a run of siblings.
    std::function<void(gui::HTreeItem, int)> walk = [&](gui::HTreeItem item, int depth) {
      for (; item != 0;
           item = static_cast<gui::HTreeItem>(
               gui::SendMessage(tree, gui::TVM_GETNEXTITEM, gui::TVGN_NEXT, item))) {
        out += std::string(2 * depth, ' ') + ItemText(tree, item) + "\n";
        walk(static_cast<gui::HTreeItem>(
                 gui::SendMessage(tree, gui::TVM_GETNEXTITEM, gui::TVGN_CHILD, item)),
             depth + 1);
      }
    };
    walk(static_cast<gui::HTreeItem>(gui::SendMessage(tree, gui::TVM_GETNEXTITEM, gui::TVGN_ROOT, 0)),
         0);
    return out;
  }
  static std::string ItemText(gui::Hwnd tree, gui::HTreeItem item) {
    // Text is read into a 200-byte buffer; a longer prompt would come back cut.
    char text[200] = {};
    gui::TvItem tv;
    tv.mask = gui::TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    gui::SendMessage(tree, gui::TVM_GETITEM, 0, reinterpret_cast<gui::LParam>(&tv));
    return text;
  }
  static std::string Selected(gui::Hwnd tree) {
    const auto item = static_cast<gui::HTreeItem>(
        gui::SendMessage(tree, gui::TVM_GETNEXTITEM, gui::TVGN_CARET, 0));
    // Without a caret item the result is an empty string.
    return item != 0 ? ItemText(tree, item) : "";
  }
  // Selects the item `text` with the arrow keys, every branch opened first.
  void SelectByKeys(gui::Hwnd tree, const std::string& text) {
    // Home, then twelve rounds of expand-all (VK_MULTIPLY) and one step down, open every branch
    // these catalogues have.
    driver_.PressKey(gui::VK_HOME);
    for (int i = 0; i < 12; ++i) {
      driver_.PressKey(gui::VK_MULTIPLY);
      driver_.PressKey(gui::VK_DOWN);
    }
    // The second Home restarts the search from the top, and forty steps bound it before the
    // assertion.
    driver_.PressKey(gui::VK_HOME);
    for (int i = 0; i < 40 && Selected(tree) != text; ++i) driver_.PressKey(gui::VK_DOWN);
    ASSERT_EQ(Selected(tree), text);
  }
  void DoubleClickSelected(gui::Hwnd tree) {
    gui::Rect r;
    const auto item = static_cast<gui::HTreeItem>(
        gui::SendMessage(tree, gui::TVM_GETNEXTITEM, gui::TVGN_CARET, 0));
    // TVM_GETITEMRECT takes the item handle in the rectangle's first bytes, and wParam 1 asks for
    // the text's rectangle; the double click lands in its middle.
    std::memcpy(&r, &item, sizeof item);
    ASSERT_TRUE(gui::SendMessage(tree, gui::TVM_GETITEMRECT, 1, reinterpret_cast<gui::LParam>(&r)));
    driver_.DoubleClickAt(tree, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // Menu item 1 is the tree's entry; its lChecked tells whether a tree is open.
  ui::TMenuItem* TreeMenuItem() {
    return dynamic_cast<ui::TMenuItem*>(AGETMENU().array()->items[1].object().get());
  }

  // The listings run, by the argument of their action EJECUTA.
  static std::vector<std::string>& Ran() {
    static std::vector<std::string> ran;
    return ran;
  }
};

TEST_F(ReportTreeTest, TheTreeGroupsItsListingsAndRunsThemByKeysButtonAndMouse) {
  // Cases: BALANCE after BALANCES, a second level Anuales between BALANCES listings, C05 hidden by
  // ".F.", C06 shown by "1 = 1" but given to user 08 only, and C07 with no action.
  MakeCatalogue({
      {"001", "C01", "BALANCES", "", "Sumas y saldos", "", "EJECUTA(\"C01\")", "07"},
      {"002", "C02", "BALANCE", "", "Situacion", "", "EJECUTA(\"C02\")", "0107"},
      {"003", "C03", "BALANCES", "Anuales", "Cuenta anual", "", "EJECUTA(\"C03\")", "07"},
      {"004", "C04", "BALANCES", "", "Tras subnivel", "", "EJECUTA(\"C04\")", "07"},
      {"005", "C05", "BALANCES", "Anuales", "Oculto", ".F.", "EJECUTA(\"C05\")", "07"},
      {"006", "C06", "Diarios", "", "Diario", "1 = 1", "EJECUTA(\"C06\")", "08"},
      {"007", "C07", "Diarios", "", "Sin accion", "", "", "07"},
  });
  // saw proves the dialog opened at all; otherwise none of the handler's checks would have run.
  bool saw = false;
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    saw = true;
    EXPECT_EQ(driver_.Text(dlg), "Mis listados");
    EXPECT_TRUE(TreeMenuItem()->lChecked) << "checked while the tree is open";
    const gui::Hwnd tree = driver_.FindById(dlg, 100);
    // BALANCE after BALANCES joins it; Anuales opens a second level that keeps the group's
    // later listings; the hidden record is left out.
    EXPECT_EQ(Outline(tree),
              "BALANCES\n"
              "  Sumas y saldos\n"
              "  Situacion\n"
              "  Anuales\n"
              "    Cuenta anual\n"
              "    Tras subnivel\n"
              "Diarios\n"
              "  Diario\n"
              "  Sin accion\n");
    // Of these controls only 410, the run button, is shown.
    for (const int hidden : {412, 413, 418, 400, 91, 94}) {
      EXPECT_FALSE(driver_.IsVisible(driver_.FindById(dlg, hidden))) << hidden;
    }
    EXPECT_TRUE(driver_.IsVisible(driver_.FindById(dlg, 410)));
    KeepPng(dlg, "report_tree.png");

    SelectByKeys(tree, "Cuenta anual");
    driver_.PressKey(gui::VK_RETURN);
    EXPECT_FALSE(Ended(dlg)) << "Enter runs and leaves the tree open";
    // "j" on the same selection runs C03 a second time, again leaving the tree open.
    driver_.Type(tree, "j");
    SelectByKeys(tree, "Anuales");
    driver_.PressKey(gui::VK_RETURN);  // a heading runs nothing
    SelectByKeys(tree, "Diario");
    driver_.PressKey(gui::VK_RETURN);  // not this user's
    SelectByKeys(tree, "Sin accion");
    // A listing without an action shows the box "Empty" and runs nothing.
    driver_.PressKey(gui::VK_RETURN);
    SelectByKeys(tree, "Situacion");
    DoubleClickSelected(tree);
    EXPECT_TRUE(Ended(dlg)) << "a double click runs and closes";
  });
  ARBOLDELISTADOS({.title = "Mis listados"});
  EXPECT_TRUE(saw);
  // C03 comes from Enter and from "j", and C02 from the double click. The Diario refusal and the
  // empty action account for the two boxes.
  EXPECT_EQ(Ran(), (std::vector<std::string>{"C03", "C03", "C02"}));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"No dispone de permisos para ejecutar este listado.",
                                                "Empty"}));
  EXPECT_FALSE(TreeMenuItem()->lChecked) << "unchecked when it closes";
  EXPECT_EQ(db::Areas().AreaOf("LISTADOS1"), 0) << "the view is closed";

  // The button runs and closes; "S" closes without running.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    const gui::Hwnd tree = driver_.FindById(dlg, 100);
    SelectByKeys(tree, "Sumas y saldos");
    driver_.Click(driver_.FindById(dlg, 410));
    EXPECT_TRUE(Ended(dlg));
  });
  ARBOLDELISTADOS();
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    driver_.Type(driver_.FindById(dlg, 100), "s");
    EXPECT_TRUE(Ended(dlg));
  });
  ARBOLDELISTADOS();
  EXPECT_EQ(Ran(), (std::vector<std::string>{"C03", "C03", "C02", "C01"}));
}

// The modeless tree stays open beside the host's windows; with lCheckScreen it runs nothing while
// a listing (a window of the class "TWinOwn" inside an MDI child) is on the screen.
TEST_F(ReportTreeTest, TheModelessTreeStaysOpenAndWaitsForAListingOnScreenToClose) {
  MakeCatalogue({{"001", "C01", "BALANCES", "", "Sumas y saldos", "", "EJECUTA(\"C01\")", "07"}});
  // Static, because the OWND replacement is a lambda without captures that still has to return the
  // frame; it is reset at the end of the test.
  static std::shared_ptr<ui::TMdiFrame> frame;
  frame = ui::TMdiFrame::New(0, 0, 400, 640, "Contabilidad", 0, nullptr, true);
  ASSERT_TRUE(frame);
  frame->Activate();
  // OWND returns the frame, so the tree finds it as the host window; LLOOK10 answers .T.
  testing::ScopedFunction main_window("OWND", [](Args) { return Value::FromObject(frame); });
  testing::ScopedFunction look("LLOOK10", [](Args) { return Value::Logical(true); });
  // Window classes stay registered after a test ends, so TWinOwn is registered only once.
  if (!gui::IsClassRegistered("TWinOwn")) {
    gui::WindowClass listing;
    listing.name = "TWinOwn";
    listing.proc = [](gui::Hwnd h, uint32_t m, gui::WParam w, gui::LParam l) {
      return gui::DefWindowProc(h, m, w, l);
    };
    gui::RegisterClass(listing);
  }
  // A listing shown: an MDI child holding its page window.
  const auto show_listing = [&] {
    LayoutChildOptions c;
    c.top = 10, c.left = 10, c.bottom = 200, c.right = 300;
    c.title = " Sumas y saldos";
    c.pixel = true;
    c.frame = frame.get();
    auto child = CONFMDICHILDNEW(c);
    EXPECT_TRUE(child);
    if (!child) return child;
    child->Activate("NORMAL");
    // A TWinOwn window inside an MDI child is what counts as a listing on the screen; the pump
    // lets the child settle first.
    gui::CreateWindow("TWinOwn", "", gui::WS_CHILD | gui::WS_VISIBLE, 0, 0, 200, 100, child->hWnd);
    driver_.Pump();
    return child;
  };

  // Both passes run the same steps and differ only in what happens while a listing is shown.
  for (const bool check_screen : {true, false}) {
    SCOPED_TRACE(check_screen ? "lCheckScreen" : "without lCheckScreen");
    Ran().clear();
    // Boxes keeps growing across passes, so only the boxes after this count are compared.
    const std::size_t boxes = Boxes().size();
    ARBOLDELISTADOS({.modeless = true, .check_screen = check_screen});
    driver_.Pump();
    const gui::Hwnd dlg = gui::GetActiveWindow();
    ASSERT_TRUE(gui::IsWindow(dlg) && !Ended(dlg)) << "the call returns with the tree open";
    EXPECT_EQ(driver_.Text(dlg), "Listados");
    EXPECT_TRUE(TreeMenuItem()->lChecked);
    EXPECT_NE(db::Areas().AreaOf("LISTADOS1"), 0) << "its view open meanwhile";
    // A second call while the tree is open must not open another one; the active window stays the
    // same.
    ARBOLDELISTADOS({.modeless = true});
    driver_.Pump();
    EXPECT_EQ(gui::GetActiveWindow(), dlg) << "one tree at a time";

    const gui::Hwnd tree = driver_.FindById(dlg, 100);
    gui::SetFocus(tree);
    SelectByKeys(tree, "Sumas y saldos");
    driver_.PressKey(gui::VK_RETURN);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"C01"})) << "nothing on the screen: it runs";

    auto listing = show_listing();
    ASSERT_TRUE(listing);
    EXPECT_TRUE(LHAYLISTADOSENPANTALLA());
    gui::SetFocus(tree);
    driver_.PressKey(gui::VK_RETURN);
    // Enter and then a double click, both with the listing shown. With lCheckScreen each is
    // refused with its own box; without it both run, and the double click closes the tree.
    DoubleClickSelected(tree);
    if (check_screen) {
      EXPECT_EQ(Ran(), (std::vector<std::string>{"C01"})) << "refused while a listing is shown";
      EXPECT_FALSE(Ended(dlg)) << "a refused double click leaves the tree open";
      const std::vector<std::string> shown = Boxes();
      EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(boxes),
                                         shown.end()),
                (std::vector<std::string>(
                    2, Cp1252FromUtf8("Cierre el listado en pantalla o el gráfico antes de "
                                      "continuar"))));
      EXPECT_EQ(driver_.boxes().back().title, Cp1252FromUtf8("Atención"));
      KeepPng(dlg, "report_tree_modeless.png");
      gui::DestroyWindow(listing->hWnd);
      driver_.Pump();
      EXPECT_FALSE(LHAYLISTADOSENPANTALLA());
      gui::SetFocus(tree);
      // Once the listing is gone, "j" runs the selection again, and "s" then closes the tree.
      driver_.Type(tree, "j");
      EXPECT_EQ(Ran(), (std::vector<std::string>{"C01", "C01"})) << "the listing closed: it runs";
      driver_.Type(tree, "s");
    } else {
      EXPECT_EQ(Ran(), (std::vector<std::string>{"C01", "C01", "C01"}));
      EXPECT_TRUE(Ended(dlg)) << "the double click ran and closed";
      EXPECT_EQ(Boxes().size(), boxes);
      gui::DestroyWindow(listing->hWnd);
    }
    // The pump lets the ended dialog be destroyed, after which the menu check and the LISTADOS1
    // view are both released.
    driver_.Pump();
    EXPECT_FALSE(gui::IsWindow(dlg));
    EXPECT_FALSE(TreeMenuItem()->lChecked) << "unchecked when it closes";
    EXPECT_EQ(db::Areas().AreaOf("LISTADOS1"), 0) << "its view closed";
  }
  // The frame is destroyed and its static pointer cleared, so no window outlives the test.
  gui::DestroyWindow(frame->hWnd);
  frame.reset();
}

TEST_F(ReportTreeTest, AnEmptyCatalogueSaysSoAndAMissingOneOpensNothing) {
  MakeCatalogue({});
  // Any window that opens is closed at once. The empty catalogue returns true with one box; the
  // missing table returns true too, adds no box and leaves the menu unchecked.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) { gui::SendMessage(dlg, gui::WM_CLOSE, 0, 0); });
  EXPECT_TRUE(ARBOLDELISTADOS());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"No existen listados."}));
  EXPECT_TRUE(ARBOLDELISTADOS({.table = "NoExiste"}));
  EXPECT_FALSE(TreeMenuItem()->lChecked);
}

TEST_F(ReportTreeTest, OnlyAUserWhoseCodeStandsInASlotMayRunAListing) {
  struct Case {
    const char* name;
    const char* access;
    const char* user;
    bool allowed;
  };
  // Codes are read in two-character slots once blanks are removed, so "01 07" becomes "0107".
  // "x0107" slices as "x0", "10", "7", and 07 is lost. "1070" slices as "10" and "70". "0a"
  // matches "0A" whatever the case. The supervisor 00 passes even with an empty field.
  const Case cases[] = {
      {"first slot", "0708", "07", true},
      {"later slot", "010207", "07", true},
      {"absent", "010208", "07", false},
      {"a blank does not shift the slots", "01 07", "07", true},
      {"blanks everywhere", " 0 1  0 7 ", "07", true},
      {"a stray character shifts them", "x0107", "07", false},
      {"the code across two slots", "1070", "07", false},
      {"lower case", "0a", "0A", true},
      {"the supervisor always", "", "00", true},
      {"empty", "", "07", false},
  };
  std::vector<CatalogueRow> rows;
  int n = 0;
  for (const Case& c : cases) {
    const std::string code = "L" + std::to_string(++n);
    // POS 101 to 110 keeps record order equal to tree order; L1 to L10 are the codes the calls ask
    // for.
    rows.push_back({std::to_string(100 + n), code, "Grupo", "", c.name, "", "", c.access});
  }
  MakeCatalogue(rows);
  db::WorkArea& area = Open(Data("Listados.dbf"), "LST", /*exclusive=*/false);
  area.SetOrder(1);
  // The area is left on record 3 in order 1, so every call can be checked for restoring both.
  area.GoTo(3);
  n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fifth argument names the user checked; the third and fourth are .T. in every call here.
    const std::string call = "CACCESOLISTADO(\"LST\", \"L" + std::to_string(++n) +
                             "\", .T., .T., \"" + c.user + "\")";
    EXPECT_EQ(expr::Evaluate(call).AsLogical(false), c.allowed);
    EXPECT_EQ(area.RecNo(), 3u) << "the record is left where it was";
    EXPECT_EQ(area.CurrentOrder(), 1);
  }
  // The logged-in user, on the current record; every user in the basic edition.
  area.SetOrder(2);
  // L10 has an empty ACCESOS. Called with the alias alone, the check works on the current record
  // and the user set by CCODUSER.
  ASSERT_TRUE(area.Seek(Value::Text("L10"), false));
  CCODUSER(Value::Text("07"));
  EXPECT_FALSE(CACCESOLISTADO("LST"));
  LKUDREL(Value::Logical(true));
  EXPECT_TRUE(CACCESOLISTADO("LST"));
  // LKUDREL goes back to false before the test ends.
  LKUDREL(Value::Logical(false));
}

// The editor over a catalogue of four listings for user "07".
class ListingRightsTest : public ReportTreeTest {
 protected:
  void SetUp() override {
    ReportTreeTest::SetUp();
    // USUARIOS1 is left on 07, the user the editor works on here.
    MakeUsersWindowTable({"00", "07"});
  }
  // The default first field "01 0708" has a blank among its slots and 07 second; A4 is hidden by
  // ".F.". access_width sets the size of ACCESOS.
  void Catalogue(const std::string& first_access = "01 0708",
                 const std::string& last_access = "0208", int access_width = 40) {
    MakeCatalogue({{"001", "A1", "Ventas", "", "Facturas", "", "", first_access},
                   {"002", "A2", "Ventas", "Zonas", "Por zona", "", "", "08"},
                   {"003", "A3", "Compras", "", "Pedidos", "", "", "0107"},
                   {"004", "A4", "Compras", "", "Oculto", ".F.", "", last_access}},
                  access_width);
  }
};

TEST_F(ListingRightsTest, TheEditorAllowsAndDeniesAndSavesOnlyThatUsersCode) {
  Catalogue();
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), "Listados Excel");
    EXPECT_EQ(TreePictures(dlg), "Ventas=H Facturas=E Zonas=H Por zona=D Compras=H Pedidos=E")
        << "every branch open, the hidden listing left out";
    KeepPng(dlg, "listing_rights.png");
    SelectRow(dlg, "Facturas");
    // 403 removes 07 from Facturas. 402 adds it to Por zona and does nothing on the heading Zonas.
    driver_.Click(driver_.FindById(dlg, 403));  // deny the selected one
    SelectRow(dlg, "Zonas");
    driver_.Click(driver_.FindById(dlg, 402));  // a heading: nothing
    SelectRow(dlg, "Por zona");
    driver_.Click(driver_.FindById(dlg, 402));
    EXPECT_EQ(TreePictures(dlg), "Ventas=H Facturas=D Zonas=H Por zona=E Compras=H Pedidos=E");
    driver_.Click(driver_.FindById(dlg, 510));
    EXPECT_TRUE(Ended(dlg));
  });
  // The last argument becomes the dialog's title, which the handler checks.
  EXPECT_TRUE(USRLISTADOS({}, "USUARIOS1", "Listados", "Listados Excel"));
  // Every field of every row: only ACCESOS of A1 and A2 changed, blanks gone, the other codes
  // in their order; the hidden A4 keeps its text.
  EXPECT_EQ(CatalogueRows(),
            (std::vector<std::string>{"001|A1|Ventas||Facturas|||0108",
                                      "002|A2|Ventas|Zonas|Por zona|||0807",
                                      "003|A3|Compras||Pedidos|||0107",
                                      "004|A4|Compras||Oculto|.F.||0208"}));
  EXPECT_EQ(db::Areas().AreaOf("LISTADOS1"), 0) << "the view is closed";

  // Deny every listing, then allow every one.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    driver_.Click(driver_.FindById(dlg, 401));
    EXPECT_EQ(TreePictures(dlg), "Ventas=H Facturas=D Zonas=H Por zona=D Compras=H Pedidos=D");
    driver_.Click(driver_.FindById(dlg, 510));
  });
  USRLISTADOS({}, "USUARIOS1");
  // Denying every shown listing takes 07 out of A2 ("0807" to "08") and A3 ("0107" to "01"); A4
  // keeps "0208".
  EXPECT_EQ(AccessColumn(), (std::vector<std::string>{"0108", "08", "01", "0208"}));
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    driver_.Click(driver_.FindById(dlg, 400));
    driver_.Click(driver_.FindById(dlg, 510));
  });
  USRLISTADOS({}, "USUARIOS1");
  // Allowing every one appends 07 where it is missing: A1 "0108" becomes "010807" and A3 "01"
  // becomes "0107".
  EXPECT_EQ(AccessColumn(), (std::vector<std::string>{"010807", "0807", "0107", "0208"}))
      << "the listing the tree does not show keeps its text";
  // Cancel writes nothing.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    driver_.Click(driver_.FindById(dlg, 401));
    // The denial is made in the tree but 520 cancels it, so the column stays as it was.
    driver_.Click(driver_.FindById(dlg, 520));
  });
  USRLISTADOS({}, "USUARIOS1");
  EXPECT_EQ(AccessColumn(), (std::vector<std::string>{"010807", "0807", "0107", "0208"}))
      << "the listing the tree does not show keeps its text";
}

TEST_F(ListingRightsTest, ASaveThatWouldNotFitIsRefusedWhole) {
  // ACCESOS is six characters wide. A1 "0108" plus "07" just fits, but A3 "010203" is already
  // full, so allowing every listing fails on A3.
  MakeCatalogue({{"001", "A1", "Ventas", "", "Facturas", "", "", "0108"},
                 {"002", "A2", "Ventas", "Zonas", "Por zona", "", "", "08"},
                 {"003", "A3", "Compras", "", "Pedidos", "", "", "010203"},
                 {"004", "A4", "Compras", "", "Oculto", ".F.", "", "0208"}},
                /*access_width=*/6);
  const std::vector<std::string> before = CatalogueRows();
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    driver_.Click(driver_.FindById(dlg, 400));
    driver_.Click(driver_.FindById(dlg, 510));
    // The failed save keeps the editor open, and 520 then closes it.
    EXPECT_FALSE(Ended(dlg)) << "the editor stays open";
    driver_.Click(driver_.FindById(dlg, 520));
  });
  USRLISTADOS({}, "USUARIOS1");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0],
            std::string("No caben más usuarios en los accesos del listado A3 (Pedidos). No se ha "
                        "guardado ningún cambio."_w));
  EXPECT_EQ(CatalogueRows(), before) << "nothing written, not even the listings that fit";
}

TEST_F(ListingRightsTest, TheSupervisorAndAnEmptyCatalogueAreRefused) {
  Catalogue();
  db::WorkArea& users = *db::Areas().At(db::Areas().AreaOf("USUARIOS1"));
  users.GoTop();  // "00"
  EXPECT_FALSE(USRLISTADOS({}, "USUARIOS1"));
  users.GoBottom();
  MakeCatalogue({});
  // With 07 selected, a catalogue without rows returns false as well, with the "No existen
  // listados." box; the supervisor's box carries the title " Acceso denegado".
  EXPECT_FALSE(USRLISTADOS({}, "USUARIOS1"));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"El Supervisor no es configurable",
                                                "No existen listados."}));
  EXPECT_EQ(driver_.boxes()[0].title, " Acceso denegado");
}

TEST_F(ListingRightsTest, ARefusedLockLeavesEveryRecordUnlockedAndSaysSo) {
  Catalogue();
  db::WorkArea& mine = Open(Data("Listados.dbf"), "MINE", /*exclusive=*/false);
  db::WorkArea& other = Open(Data("Listados.dbf"), "OTHER", /*exclusive=*/false);
  // Another area holds record 3, so locking records 1 and 3 for the save fails on 3.
  ASSERT_TRUE(other.LockRecord(3));
  EXPECT_FALSE(LockRecordsForSave(mine, {1, 3}));
  EXPECT_FALSE(mine.HoldsRecordLock(1)) << "the lock already taken is given back";
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         std::string("El registro que se intenta procesar está bloqueado"_w)}));
  other.Unlock();
  // Once record 3 is free, the same call locks both records.
  EXPECT_TRUE(LockRecordsForSave(mine, {1, 3}));
  EXPECT_TRUE(mine.HoldsRecordLock(1));
  EXPECT_TRUE(mine.HoldsRecordLock(3));
}

}  // namespace report_tree_test
}  // namespace xb::framework
