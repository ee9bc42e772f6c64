// The maker's controls, the kit's menus, the picker's moves and the browse-look dialog as stored
// expressions reach them: each made or driven by compiled expression text on a real dialog,
// made in code and from a template (New, ReDefine), and then used the way a user meets it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/os/clock.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/memvar.h"
#include "tests/ui/look/look_fixture.h"
#include "ui/kit/meter.h"
#include "ui/look/combo_tooltip.h"
#include "ui/look/dialogs/colours.h"
#include "ui/look/dialogs/date_picker.h"
#include "ui/look/qz_treeview.h"
#include "ui/look/tabs.h"
#include "ui/window/dialog.h"
#include "ui/window/window.h"
#include "ui/window/window_layer.h"

// The embedded resources merged below with the template script into one module.
const xb::gui::EmbeddedResources& LookDialogs();

namespace xb::ui {
namespace controls_by_name {

// A template holding one control of each kind, and a menu, beside the appearance dialogs.
constexpr const char* kScript = R"(
PLANTILLA DIALOG 0, 0, 200, 160
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Plantilla"
BEGIN
  CONTROL "", 110, "TTabs", WS_TABSTOP, 5, 5, 150, 12
  CONTROL "", 120, "SysTreeView32", WS_BORDER | WS_TABSTOP, 5, 20, 150, 60
  CONTROL "", 130, "COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 5, 85, 100, 60
END
MENUPRUEBA MENU
BEGIN
  MENUITEM "&Abrir", 101
  MENUITEM "&Cerrar", 102
END
)";

// Fixture that registers the functions the expressions call, then installs one module merged from
// the look dialogs and kScript, so TDIALOG():New(,,,,, 'PLANTILLA') and
// TMENU():ReDefine('MENUPRUEBA') can find their resources.
class ControlsByNameTest : public test::ByNameDialogTest {
 protected:
  // clock_ is declared before clock_guard_, so it is built first and the guard is given a
  // constructed clock.
  ControlsByNameTest() : clock_guard_(clock_) {
    RegisterWindowFunctions(Functions());
    RegisterUiKitFunctions(Functions());
    RegisterDatePickerFunctions(Functions());
    RegisterColoursFunctions(Functions());
    // Without this class, the template's TTabs control could not be created when PLANTILLA opens.
    RegisterTabsClass();  // the template's strip
    auto look = gui::ResourceModule::FromEmbedded(LookDialogs());
    // The resolver answers nullopt for every name.
    auto own = gui::ResourceModule::Parse("controls.xrc", kScript,
                                          [](std::string_view) { return std::nullopt; });
    EXPECT_TRUE(look.ok() && own.ok()) << look.error << own.error;
    // The look module is listed before the test's own module in the merge.
    auto merged = gui::ResourceModule::Merge("controls", {look.module, own.module});
    EXPECT_TRUE(merged.ok()) << merged.error;
    gui::SetExecutableResources(merged.module);
  }
  ~ControlsByNameTest() override {
    // The objects the expressions kept go before the window system's state they use.
    Memvars().Clear();
    OnNextDatePicker(nullptr);
    OnNextAppearanceDialog(nullptr);
    gui::DestroyAllWindows();
    gui::SetExecutableResources(nullptr);
  }

  // The time of day is written as 9LL so that 9 * 3600 * 1000000 = 32,400,000,000 is computed in
  // 64 bits; in int it would overflow.
  os::ManualClock clock_{os::WallTime{2011, 8, 10, 9LL * 3600 * 1000000}};
  os::ScopedClock clock_guard_;
  gui::TestDriver driver_;
};

// The point of tab n (1-based) of a strip laid out from x = 5.
gui::Point TabPoint(const TTabs& tabs, int n) {
  // Each earlier tab adds its size plus 10. With sizes 40 and 30, tab 3 gives x = 5 + 50 + 40 = 95
  // and the point (99, 8).
  int x = 5;
  for (int i = 1; i < n; ++i) x += tabs.aSizes[i - 1] + 10;
  return {x + 4, 8};
}

TEST_F(ControlsByNameTest, TabsMadeInCodeAndFromATemplateSelectAndChangeTheirCaptions) {
  Run("oDlg := TDIALOG():New(0, 0, 200, 400, 'Pestanas',,,,,,,,, .T.), nTab := 0");
  WhileOpen([&](TDialog& d) {
    // The object TTABS() answers is the one New sets up.
    Run("oTabs := TTABS(), oTabs:New(5, 5, {'&Uno', '&Dos', '&Tres'}, {|n| nTab := n}, oDlg, 2,,,"
        " .T.,, 300, 21)");
    // Memvar names are looked up in upper case, so the expression's oTabs is read as OTABS.
    auto* tabs = ObjectOf<TTabs>("OTABS");
    ASSERT_NE(tabs, nullptr);
    EXPECT_NE(tabs->hWnd, 0u) << "made at once on the open dialog";
    EXPECT_EQ(gui::GetParent(tabs->hWnd), d.hWnd);
    // The 2 passed to New becomes the selected option.
    EXPECT_EQ(Run("oTabs:nOption").AsNumber(), 2);
    driver_.ClickAt(tabs->hWnd, TabPoint(*tabs, 3));
    EXPECT_EQ(Var("NTAB").AsNumber(), 3) << "the action block given by name";
    // SetTabs replaces the prompts and selects option 1, as the next two expectations check.
    Run("oTabs:SetTabs({'&A', '&B'}, 1)");
    EXPECT_EQ(tabs->aPrompts, (std::vector<std::string>{"&A", "&B"}));
    EXPECT_EQ(tabs->nOption, 1);
  });
  // The second dialog is built from the PLANTILLA template, and ReDefine binds to its control 110
  // instead of creating one.
  Run("oDlg := TDIALOG():New(,,,,, 'PLANTILLA'), nTab := 0,"
      "oTabs := TTABS():ReDefine(110, {'&Uno', '&Dos'}, {|n| nTab := n}, oDlg)");
  WhileOpen([&](TDialog& d) {
    auto* tabs = ObjectOf<TTabs>("OTABS");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->hWnd, gui::GetDlgItem(d.hWnd, 110)) << "bound to the template's control";
    driver_.ClickAt(tabs->hWnd, TabPoint(*tabs, 2));
    EXPECT_EQ(Var("NTAB").AsNumber(), 2);
  });
}

TEST_F(ControlsByNameTest, TreeViewsAndTheirItemsByName) {
  Run("oDlg := TDIALOG():New(0, 0, 200, 400, 'Arbol',,,,,,,,, .T.)");
  WhileOpen([&](TDialog& d) {
    Run("oTree := TQZTREEVIEW(), oTree:New(30, 5, oDlg,,, .T.,, 200, 120),"
        "oRaiz := oTree:Add('Raiz'), oHijo := oRaiz:Add('Hijo', 2), oRaiz:Expand()");
    auto* tree = ObjectOf<TQZTreeView>("OTREE");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(gui::GetParent(tree->hWnd), d.hWnd);
    // The root and its single child make 2 items.
    EXPECT_EQ(gui::SendMessage(tree->hWnd, gui::TVM_GETCOUNT), 2);
    EXPECT_TRUE(Run("oTree:GetItem(oHijo:hItem) == oHijo").AsLogical(false));
    // A second item object over the child's existing handle, with its own prompt and image.
    Run("oCopia := TTVITEMQZ(), oCopia:New(oHijo:hItem, oTree, 'Copia', 3)");
    EXPECT_EQ(Run("oCopia:cPrompt").AsText(), "Copia");
    EXPECT_EQ(Run("oCopia:nImageSelected").AsNumber(), 3);
    EXPECT_EQ(Run("oCopia:hItem").AsNumber(), Run("oHijo:hItem").AsNumber());
  });
  // The change block is set after ReDefine, before the dialog opens.
  Run("oDlg := TDIALOG():New(,,,,, 'PLANTILLA'), nCambios := 0,"
      "oTree := TQZTREEVIEW():ReDefine(120, oDlg), oTree:bChanged := {|o| nCambios++}");
  WhileOpen([&](TDialog& d) {
    auto* tree = ObjectOf<TQZTreeView>("OTREE");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->hWnd, gui::GetDlgItem(d.hWnd, 120));
    Run("oItem := oTree:Add('Uno'), oTree:Add('Dos'), oTree:Select(oItem)");
    EXPECT_EQ(Run("oTree:GetSelText()").AsText(), "Uno");
    // Only the explicit Select is counted; the two Adds leave the count at 1.
    EXPECT_EQ(Var("NCAMBIOS").AsNumber(), 1) << "the change block set by name";
  });
}

TEST_F(ControlsByNameTest, ComboBoxesWithListTipsByName) {
  Run("oDlg := TDIALOG():New(0, 0, 200, 400, 'Combo',,,,,,,,, .T.), cValor := 'Dos'");
  WhileOpen([&](TDialog& d) {
    // The block reads cValor when called with nil and assigns it otherwise, so both the shown text
    // and Select go through it.
    Run("oCbx := TCOMBOBOXEX():New(10, 10, {|u| iif(u == nil, cValor, cValor := u)},"
        "{'Uno', 'Dos', 'Tres'}, 120, 90, oDlg,,,,,,.T.)");
    auto* combo = ObjectOf<TComboBoxEx>("OCBX");
    ASSERT_NE(combo, nullptr) << "New answers the combo itself";
    EXPECT_EQ(gui::GetParent(combo->hWnd), d.hWnd);
    EXPECT_EQ(gui::GetWindowText(combo->hWnd), "Dos");
    Run("oCbx:Select(3)");
    EXPECT_EQ(Var("CVALOR").AsText(), "Tres");
    // The default of true makes a nil answer fail as well.
    EXPECT_FALSE(Run("oCbx:lOpenList").AsLogical(true));
  });
  Run("oDlg := TDIALOG():New(,,,,, 'PLANTILLA'), cValor := 'Uno',"
      "oCbx := TCOMBOBOXEX():ReDefine(130, {|u| iif(u == nil, cValor, cValor := u)},"
      "{'Uno', 'Dos'}, oDlg)");
  WhileOpen([&](TDialog& d) {
    auto* combo = ObjectOf<TComboBoxEx>("OCBX");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->hWnd, gui::GetDlgItem(d.hWnd, 130));
    EXPECT_EQ(gui::GetWindowText(combo->hWnd), "Uno");
  });
}

TEST_F(ControlsByNameTest, MenusByName) {
  Run("oDlg := TDIALOG():New(0, 0, 200, 400, 'Menu',,,,,,,,, .T.)");
  WhileOpen([&](TDialog& d) {
    Run("oMenu := TMENU(), oMenu:New(.F., oDlg)");
    // New on the open dialog makes the dialog's menu bar, whose handle is compared as a number.
    EXPECT_EQ(Run("oMenu:hMenu").AsNumber(), static_cast<double>(gui::GetMenu(d.hWnd)))
        << "the dialog's menu bar";
    Run("oPop := TMENU():ReDefine('MENUPRUEBA', .T.)");
    EXPECT_TRUE(Run("oPop:lPopup").AsLogical(false));
    EXPECT_EQ(Run("Len(oPop:aItems)").AsNumber(), 2);
    EXPECT_EQ(Run("oPop:aItems[2]:cPrompt").AsText(), "&Cerrar");
    // A menu name missing from the resources gives nil.
    EXPECT_TRUE(Run("TMENU():ReDefine('NOEXISTE')").IsNil());
  });
}

TEST_F(ControlsByNameTest, ThePickerIsMovedAndGivenItsMenuByName) {
  std::string long_date;
  int menu_items = -1;
  OnNextDatePicker([&](DatePicker& picker, DatePickerView view) {
    // The picker's dialog is stored in a memvar so the expressions can pass it as oPick.
    Memvars().Set("OPICK", Value::FromObject(view.dialog->shared_from_this()));
    Run("MOVECALENDAR(oPick, 2, {|d| dMovida := d})");
    long_date = ViewOf(picker).long_date;
    Run("oBarra := BUILDMENU(oPick, {|d| dOtra := d})");
    menu_items = static_cast<int>(Run("Len(oBarra:aItems)").AsNumber(-1));
    // Given a dialog that is not a picker, MOVECALENDAR answers nil and never runs its block.
    EXPECT_TRUE(Run("MOVECALENDAR(TDIALOG(), 1, {|d| dNunca := d})").IsNil());
    // Ends the picker itself, so QZ_MSGDATE below returns.
    view.dialog->End(2);
  });
  QZ_MSGDATE(Value::FromDate(Date::FromYmd(2011, 1, 31)));
  ASSERT_TRUE(Var("DMOVIDA").IsDate());
  EXPECT_EQ(Var("DMOVIDA").date(), Date::FromYmd(2011, 2, 28)) << "next month, its last day";
  EXPECT_EQ(long_date, "Lunes, 28 Febrero 2011");
  EXPECT_EQ(menu_items, 5);
  EXPECT_TRUE(Var("DNUNCA").IsNil()) << "a dialog that is no picker is not moved";
}

TEST_F(ControlsByNameTest, TheBrowseLookDialogOnABrowseObject) {
  struct Case {
    const char* name;
    int button;  // 500 accepts, 501 cancels
    bool accepted;
    int line_style;
  };
  // Accepting with lines off gives line style 0; cancelling keeps the browse's 5.
  const Case cases[] = {{"accepted without lines", 500, true, 0},
                        {"cancelled", 501, false, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A dynamic object carrying the members that CONFIGBRW reads and writes, in place of a real
    // browse.
    auto browse = std::make_shared<DynamicObject>("TWBROWSE");
    browse->AddMember("NLINESTYLE", Value::Int(5));
    browse->AddMember("LALTERCLR", Value::Logical(true));
    browse->AddMember("NCLRBACKHEAD", Value::Int(4210752));
    browse->AddMember("NHLINE", Value::Int(7));
    browse->AddMember("OFONT", Value::FromObject(kit::TFont::New("Arial", 0, -14)));
    Memvars().Set("OBRW", Value::FromObject(browse));
    // The hook runs in the dialog opened by CONFIGBRW in the expectation below.
    OnNextAppearanceDialog([&](gui::Hwnd look) {
      driver_.Click(gui::GetDlgItem(look, 301));  // no lines
      driver_.Click(gui::GetDlgItem(look, c.button));
    });
    // The default is the opposite of the expected answer, so a nil answer fails in both cases.
    EXPECT_EQ(Run("CONFIGBRW(oBrw)").AsLogical(!c.accepted), c.accepted);
    EXPECT_EQ(browse->FindMember("NLINESTYLE")->AsNumber(), c.line_style);
    // The header colour and the line height are not changed, whether the dialog is accepted or
    // cancelled.
    EXPECT_EQ(browse->FindMember("NCLRBACKHEAD")->AsNumber(), 4210752) << "kept";
    EXPECT_EQ(browse->FindMember("NHLINE")->AsNumber(), 7) << "kept";
  }
}

}  // namespace controls_by_name
}  // namespace xb::ui
