// The hosting product's control constructors as the framework calls them by name, without a host:
// each makes a plain control of ours that does what its arguments say, on a real dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/memvar.h"
#include "tests/ui/look/look_fixture.h"
#include "ui/kit/say.h"
#include "ui/look/appearance.h"
#include "ui/look/bar.h"
#include "ui/look/btnbmp.h"
#include "ui/look/button_strip.h"
#include "ui/look/host_controls.h"
#include "ui/window/dialog.h"
#include "ui/window/window_layer.h"

namespace xb::ui {
namespace host_controls_test {

// The about box's kind of template: a product-name label and a line of the host's classes.
constexpr const char* kHostScript = R"(
ACERCA DIALOG 0, 0, 200, 130
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Acerca de"
BEGIN
  LTEXT "", 200, 10, 8, 180, 12
  CONTROL "", 100, "THLine", 0, 10, 24, 180, 4
END
)";

constexpr gui::ColorRef kLineColour = 6915072;
constexpr gui::ColorRef kRed = 255;

int CountColour(gui::TestDriver& driver, gui::Hwnd hwnd, gui::ColorRef colour) {
  const gui::Rect r = gui::GetClientRect(hwnd);
  int n = 0;
  for (int y = 0; y < r.Height(); ++y) {
    for (int x = 0; x < r.Width(); ++x) n += driver.Pixel(hwnd, x, y) == colour ? 1 : 0;
  }
  return n;
}

class HostControlsTest : public test::ByNameDialogTest {
 protected:
  HostControlsTest() {
    RegisterWindowFunctions(Functions());
    auto own = gui::ResourceModule::Parse("host.xrc", kHostScript,
                                          [](std::string_view) { return std::nullopt; });
    EXPECT_TRUE(own.ok()) << own.error;
    gui::SetExecutableResources(own.module);
  }
  ~HostControlsTest() override {
    Memvars().Clear();
    gui::DestroyAllWindows();
    gui::SetExecutableResources(nullptr);
  }

  // Saves the window's picture where XB_KEEP_PNG names, else in the test's temporary folder.
  void Keep(gui::Hwnd hwnd, const std::string& name) {
    const char* keep = std::getenv("XB_KEEP_PNG");
    const std::string folder = keep != nullptr ? std::string(keep) : ::testing::TempDir();
    EXPECT_EQ(driver_.SavePng(hwnd, folder + "/" + name + ".png"), "");
  }

  gui::TestDriver driver_;
};

TEST_F(HostControlsTest, LinesSeparatorsAndATransparentLabelOnADialog) {
  Run("oDlg := TDIALOG():New(,,,,, 'ACERCA'),"
      "oName := TSAYTRANSPEX():ReDefine(oDlg, 200, 'Ledgora 2011', 255),"
      "oLine := THLINE():ReDefine(100, oDlg, 6915072)");
  WhileOpen([&](TDialog& d) {
    // The error dialog's rule and a separator with a caption, made once the dialog is open.
    Run("oRule := TSEPSAY():New(60, 0, '', oDlg, 600, 1, .T.),"
        "oSep := TSEPSAY():New(70, 10, 'Datos', oDlg, 250, 16, .T.),"
        "oRed := THLINE():New(100, 10, 150, oDlg, 255, 3)");
    auto* name = ObjectOf<TSay>("ONAME");
    auto* line = ObjectOf<THLine>("OLINE");
    auto* rule = ObjectOf<TSepSay>("ORULE");
    auto* sep = ObjectOf<TSepSay>("OSEP");
    auto* red = ObjectOf<THLine>("ORED");
    ASSERT_TRUE(name && line && rule && sep && red);
    EXPECT_EQ(Run("oName:ClassName()").AsText(), "TSAYTRANSPEX");
    EXPECT_EQ(name->hWnd, gui::GetDlgItem(d.hWnd, 200)) << "bound to the template's label";
    EXPECT_EQ(line->hWnd, gui::GetDlgItem(d.hWnd, 100));
    for (TControl* c : std::initializer_list<TControl*>{rule, sep, red}) {
      ASSERT_NE(c->hWnd, 0u);
      EXPECT_EQ(gui::GetParent(c->hWnd), d.hWnd);
    }
    gui::InvalidateRect(d.hWnd, nullptr, true);
    gui::UpdateWindow(d.hWnd);
    Keep(d.hWnd, "host-controls");

    // The label: its text in its colour, the rest the dialog's background.
    EXPECT_GT(CountColour(driver_, name->hWnd, kRed), 10);
    const gui::Rect label = gui::GetClientRect(name->hWnd);
    EXPECT_EQ(driver_.Pixel(name->hWnd, label.right - 2, label.bottom - 2), d.nClrPane);
    // The template's line: one row of its colour, edge to edge, at the middle of its height.
    const gui::Rect box = gui::GetClientRect(line->hWnd);
    const int middle = (box.Height() - 1) / 2;
    EXPECT_EQ(driver_.Pixel(line->hWnd, box.Width() / 2, middle), kLineColour);
    EXPECT_EQ(CountColour(driver_, line->hWnd, kLineColour), box.Width()) << "one row only";
    // The line made in code: 150 x 3 at (10, 100), red in its middle row only.
    EXPECT_EQ(gui::GetClientRect(red->hWnd).Width(), 150);
    EXPECT_EQ(driver_.Pixel(red->hWnd, 0, 1), kRed);
    EXPECT_EQ(driver_.Pixel(red->hWnd, 149, 1), kRed);
    EXPECT_NE(driver_.Pixel(red->hWnd, 75, 0), kRed);
    EXPECT_NE(driver_.Pixel(red->hWnd, 75, 2), kRed);
    // The 1-pixel rule: the shadow line across; the captioned separator: the text, then the rule
    // (shadow over highlight) after it.
    const gui::ColorRef shadow = gui::GetSysColor(gui::kColorBtnShadow);
    EXPECT_EQ(driver_.Pixel(rule->hWnd, 5, 0), shadow);
    // 600 pixels wide from the dialog's left edge: across the whole dialog, in one colour.
    const int across = gui::GetClientRect(d.hWnd).Width();
    EXPECT_EQ(driver_.Pixel(rule->hWnd, across - 2, 0), shadow);
    EXPECT_GE(CountColour(driver_, rule->hWnd, shadow), across - 1);
    EXPECT_EQ(driver_.Pixel(sep->hWnd, 240, 7), shadow);
    EXPECT_EQ(driver_.Pixel(sep->hWnd, 240, 8), gui::GetSysColor(gui::kColorBtnHighlight));
    EXPECT_NE(driver_.Pixel(sep->hWnd, 2, 7), shadow) << "the caption comes first";
    EXPECT_GT(CountColour(driver_, sep->hWnd, gui::kBlack), 5) << "the caption is drawn";
  });
}

// The users window adds its buttons to its bar through the host's NEWBAR2010.
TEST_F(HostControlsTest, BarButtonsByNameDoWhatTheirArgumentsSay) {
  ForgetButtonStrip();
  test::InstallTestPictures();
  test::Host host("TMDICHILD", "Usuarios", 300, 120);
  static test::Host* current = nullptr;
  current = &host;
  SetDefaultOwnerLookup([]() -> ControlOwner* { return current; });
  std::vector<Value> bar_args(10);
  auto bar = std::make_shared<TBar>();
  bar->New(Args(std::span<Value>(bar_args)));
  Memvars().Set("OBAR", Value::FromObject(bar));
  Run("nAdd := 0, lFull := .T.,"
      "oAdd := NEWBAR2010('PEQ', '(M)odificar usuario', {|| nAdd++}, .F., oBar, {|| lFull},"
      " 'Modificar', 'ModUser()'),"
      "oMap := NEWBAR2010('NUEVO', '(P) Mapas de acceso', {|| nAdd += 10}, .T., oBar, NIL,"
      " 'Mapas', 'MapUser()')");
  auto* add = ObjectOf<TBtnBmp>("OADD");
  auto* map = ObjectOf<TBtnBmp>("OMAP");
  ASSERT_TRUE(add && map);
  EXPECT_EQ(bar->aControls.array()->items.size(), 2u);
  EXPECT_EQ(add->cResName1, "PEQ");
  EXPECT_EQ(add->cToolTip, "(M)odificar usuario");
  EXPECT_EQ(add->cCaption, "Modificar");
  EXPECT_EQ(add->cAction, "ModUser()");
  EXPECT_FALSE(add->lGroup);
  EXPECT_TRUE(map->lGroup) << "the group flag";
  EXPECT_TRUE(map->nTop > add->nBottom || map->nLeft > add->nRight)
      << "placed after the first, in the order given";
  gui::InvalidateRect(host.hwnd, nullptr, true);
  gui::UpdateWindow(host.hwnd);
  Keep(host.hwnd, "host-bar-buttons");

  driver_.ClickAt(add->hWnd, {8, 8});
  EXPECT_EQ(Memvars().Get("NADD").AsNumber(), 1) << "the action";
  Run("lFull := .F.");
  driver_.ClickAt(add->hWnd, {8, 8});
  EXPECT_EQ(Memvars().Get("NADD").AsNumber(), 1) << "the when block refuses the click";
  driver_.ClickAt(map->hWnd, {8, 8});
  EXPECT_EQ(Memvars().Get("NADD").AsNumber(), 11);
  EXPECT_TRUE(Run("NEWBAR2010('PEQ', 'x', NIL, .F., 'not a bar')").IsNil());
  Memvars().Clear();
  bar.reset();
  current = nullptr;
  SetDefaultOwnerLookup(nullptr);
}

}  // namespace host_controls_test
}  // namespace xb::ui
