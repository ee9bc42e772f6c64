// TFolder: its tabs and pages, choosing a tab by mouse and keyboard, adding and removing tabs,
// and the drawing of the tab strip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/gui/theme.h"
#include "platform/xbase/codeblock.h"
#include "tests/ui/window/window_fixture.h"
#include "ui/window/dialog.h"
#include "ui/window/folder.h"

namespace xb::ui::testing {
namespace {

// Each test gets a modeless dialog that SetUp builds, activates and pumps before any folder is
// made, so every folder has a live owner window to sit in.
class FolderTest : public WindowLayerTest {
 protected:
  void SetUp() override {
    TDialog::Options o;
    o.top = 10;
    o.left = 10;
    o.bottom = 310;
    o.right = 410;
    o.title = "Carpeta";
    // With pixel set, the 10..410 by 10..310 box gives a 400 x 300 owner, large enough for the 300
    // x 200 folder at (10, 10).
    o.pixel = true;
    dialog_ = TDialog::New(o);
    TDialog::ActivateOptions a;
    // Modeless, so Activate returns at once and the test keeps running while the dialog stays
    // open.
    a.modal = false;
    dialog_->Activate(a);
    // Pump handles the pending messages, so the dialog is created and painted before a folder is
    // placed in it.
    driver_.Pump();
  }

  // A folder of 300 x 200 at (10, 10) of the dialog.
  std::shared_ptr<TFolder> MakeFolder(Value prompts = {}, bool all_width = true) {
    // The constructor reads its arguments by position from 15 slots, and the slots not set stay
    // empty Values. Slots 0 and 1 are the position, 2 the prompts, 4 the owner, 7 a colour, 8 is
    // set true, 10 and 11 are the size, and 13 is the all-width flag.
    std::vector<Value> args(15);
    args[0] = Value::Int(10);
    args[1] = Value::Int(10);
    args[2] = prompts;
    args[4] = Value::FromObject(dialog_);
    // This is the pane colour that TheTabStripsDrawing later expects in the tab bodies and under
    // the chosen tab.
    args[7] = Value::Int(gui::Rgb(200, 220, 240));
    args[8] = Value::Logical(true);
    args[10] = Value::Int(300);
    args[11] = Value::Int(200);
    args[13] = Value::Logical(all_width);
    auto folder = std::make_shared<TFolder>();
    // Args spans the local vector, so the vector must outlive the call. The Pump afterwards lets
    // the folder and its pages be created and painted before the caller looks at them.
    folder->New(Args(std::span<Value>(args)));
    driver_.Pump();
    return folder;
  }
  // n is 1-based, as nOption and TabRect are, so tab n's page is aDialogs[n - 1]. Visibility is
  // read from the driver, not from the object.
  bool PageShown(const TFolder& f, int n) { return driver_.IsVisible(f.aDialogs[n - 1]->hWnd); }
  // The middle of tab n's strip.
  gui::Point TabPoint(TFolder& f, int n) {
    const gui::Rect r = f.TabRect(n);
    // x is the midpoint of tab n's rect, and y 12 lies inside the 22-pixel strip (FD_Height) for
    // every tab, so a click there lands on that tab alone.
    return {(r.left + r.right) / 2, 12};
  }

  // This shared owner lives for the whole test, so the folders' pages keep their parent window.
  std::shared_ptr<TDialog> dialog_;
};

// With empty prompts the folder falls back to three default tabs and chooses the first. Its page
// starts right under the strip, 1 pixel in from the left.
TEST_F(FolderTest, ANewFolderWithoutTextsHasThreeTabsAndShowsTheFirstPage) {
  auto folder = MakeFolder();
  EXPECT_EQ(folder->aPrompts, (std::vector<std::string>{"&One", "&Two", "T&hree"}));
  ASSERT_EQ(folder->aDialogs.size(), 3u);
  EXPECT_EQ(folder->nOption, 1);
  EXPECT_EQ(folder->FD_Height, 22);
  EXPECT_TRUE(PageShown(*folder, 1));
  EXPECT_FALSE(PageShown(*folder, 2));
  EXPECT_EQ(folder->aDialogs[1]->cCaption, "Page2");
  EXPECT_EQ(folder->nTabSize, 100) << "all width: 300 / 3";
  // Window 0 means the screen, so the page's screen rect is mapped into the folder's client
  // coordinates. page.top 22 then means the page starts exactly at the strip's height.
  const gui::Rect page = gui::MapWindowRect(0, folder->hWnd,
                                            gui::GetWindowRect(folder->aDialogs[0]->hWnd));
  EXPECT_EQ(page.top, 22) << "below the strip";
  EXPECT_EQ(page.left, 1);
  // Setting XB_SAVE_PNG writes a picture of the dialog to look at by eye; the checks do not depend
  // on it.
  if (std::getenv("XB_SAVE_PNG") != nullptr) driver_.SavePng(dialog_->hWnd, "/tmp/folder.png");
}

// TabSize is static, so it is checked with plain numbers. With all width, three tabs share 300 as
// 300 / 3 = 100. Otherwise the widest text plus 40 is used, capped at the share: 120 + 40 = 160 is
// capped at 100, while 50 + 40 = 90 stays. With no tabs the result is the width, or the width + 1
// when plus_one is set.
TEST_F(FolderTest, TabSizes) {
  struct Case {
    const char* name;
    std::vector<int> widths;
    int width;
    bool all_width;
    bool plus_one;
    int size;
  };
  const Case cases[] = {
      {"all width shares equally", {10, 20, 30}, 300, true, false, 100},
      {"the widest text + 40, at most the share", {50, 120, 30}, 300, false, false, 100},
      {"the widest text + 40 when narrower", {50, 20, 30}, 300, false, false, 90},
      {"no tabs: the width", {}, 300, false, false, 300},
      {"no tabs after adding or removing: the width + 1", {}, 300, false, true, 301},
  };
  // Each case's name goes into the failure message, so a single loop shows which rule broke.
  for (const Case& c : cases) {
    EXPECT_EQ(TFolder::TabSize(c.widths, c.width, c.all_width, c.plus_one), c.size) << c.name;
  }
}

// Every real change calls bChange, and recording its calls proves that refused clicks and repeated
// clicks never reach it.
TEST_F(FolderTest, ChoosingTabsByMouseAndKeyboard) {
  auto folder = MakeFolder(Value::NewArray({Value::Text("&Datos"), Value::Text("&Cuentas"),
                                            Value::Text("&Notas")}));
  std::vector<std::pair<int, int>> changes;
  folder->bChange = Value::FromBlock(MakeNativeBlock([&](Args a) {
    // The first argument is the new option and the second the old one, as the expected pairs {2,
    // 1} and {3, 2} show.
    changes.emplace_back(static_cast<int>(a[0].num()), static_cast<int>(a[1].num()));
    return Value();
  }));
  driver_.ClickAt(folder->hWnd, TabPoint(*folder, 2));
  EXPECT_EQ(folder->nOption, 2);
  EXPECT_TRUE(PageShown(*folder, 2));
  EXPECT_FALSE(PageShown(*folder, 1));
  driver_.ClickAt(folder->hWnd, TabPoint(*folder, 2));
  EXPECT_EQ(changes.size(), 1u) << "clicking the selected tab does nothing";
  // aEnable is 0-based, so index 2 is the third tab.
  folder->aEnable[2] = false;
  driver_.ClickAt(folder->hWnd, TabPoint(*folder, 3));
  EXPECT_EQ(folder->nOption, 2) << "a disabled tab cannot be chosen";
  // With all width, each of the three tabs is 100 wide from x 0, so x 290 is at the strip's right
  // end and resolves to tab 3.
  driver_.ClickAt(folder->hWnd, {290, 12});
  EXPECT_EQ(folder->nOption, 2) << "past the last tab is the last tab, disabled here";
  folder->aEnable[2] = true;
  driver_.ClickAt(folder->hWnd, {290, 12});
  EXPECT_EQ(folder->nOption, 3);
  // y 60 lies below the 22-pixel strip, on the page.
  driver_.ClickAt(folder->hWnd, {TabPoint(*folder, 1).x, 60});
  EXPECT_EQ(folder->nOption, 3) << "a click below the strip chooses nothing";
  // Only two pairs were recorded, so neither the repeated click, the disabled tab nor the click
  // below the strip called bChange.
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{2, 1}, {3, 2}}));

  // Focus is set before each key so that the key is delivered to the folder.
  gui::SetFocus(folder->hWnd);
  // Left moves the choice one tab back, from 3 to 2.
  driver_.PressKey(gui::VK_LEFT);
  EXPECT_EQ(folder->nOption, 2);
  gui::SetFocus(folder->hWnd);
  // WM_SYSCHAR carries a key typed with Alt. The lower-case 'd' finds "&Datos".
  gui::SendMessage(folder->hWnd, gui::WM_SYSCHAR, 'd');
  EXPECT_EQ(folder->nOption, 1) << "Alt and the tab's letter";
  // GetHotPos returns the 1-based tab whose &-marked letter matches, or 0 when none does.
  EXPECT_EQ(folder->GetHotPos('N'), 3);
  EXPECT_EQ(folder->GetHotPos('x'), 0);
}

// On the default prompts, 't' and 'T' both give 2 because the comparison is in lower case. 'h'
// gives 3 from "T&hree", and 'r' gives 0, because only the letter after & counts.
TEST_F(FolderTest, GetHotPosComparesInLowerCase) {
  auto folder = MakeFolder();
  EXPECT_EQ(folder->GetHotPos('t'), 2);
  EXPECT_EQ(folder->GetHotPos('T'), 2);
  EXPECT_EQ(folder->GetHotPos('h'), 3);
  EXPECT_EQ(folder->GetHotPos('r'), 0);
}

// AddItem appends a tab with its page. DelItem removes the last tab, as "&Cuatro" goes first.
// Removing the only tab leaves the single prompt "No Defined" and option 1, never an empty folder.
TEST_F(FolderTest, AddingAndRemovingTabs) {
  auto folder = MakeFolder();
  folder->AddItem("&Cuatro");
  ASSERT_EQ(folder->aPrompts.size(), 4u);
  ASSERT_EQ(folder->aDialogs.size(), 4u);
  EXPECT_FALSE(PageShown(*folder, 4)) << "a new page waits hidden";
  // Choosing tab 4 is what shows the hidden page that AddItem made.
  folder->SetOption(4);
  EXPECT_TRUE(PageShown(*folder, 4));
  folder->DelItem();
  EXPECT_EQ(folder->aPrompts, (std::vector<std::string>{"&One", "&Two", "T&hree"}));
  EXPECT_EQ(folder->nOption, 3) << "the selected tab is kept within the tabs";
  // Two more removals go from the end, taking "T&hree" and then "&Two".
  folder->DelItem();
  folder->DelItem();
  EXPECT_EQ(folder->aPrompts, (std::vector<std::string>{"&One"}));
  folder->DelItem();
  EXPECT_EQ(folder->aPrompts, (std::vector<std::string>{"No Defined"}));
  EXPECT_EQ(folder->nOption, 1);
}

// Pixels are in the folder's client coordinates, with the strip in rows 0..21 (FD_Height 22).
TEST_F(FolderTest, TheTabStripsDrawing) {
  auto folder = MakeFolder();
  const gui::Hwnd h = folder->hWnd;
  const gui::ColorRef pane = gui::Rgb(200, 220, 240);
  // Tabs lie edge to edge from x 0: each tab's left is the previous tab's right.
  const gui::Rect one = folder->TabRect(1), two = folder->TabRect(2);
  EXPECT_EQ(one.left, 0);
  EXPECT_EQ(two.left, one.right);
  const gui::ColorRef light = gui::GetSysColor(gui::kColorBtnHighlight);
  EXPECT_EQ(driver_.Pixel(h, (one.left + one.right) / 2, 2), light)
      << "the selected tab's top edge, two pixels above the others'";
  EXPECT_EQ(driver_.Pixel(h, (two.left + two.right) / 2, 4), light);
  // The owner's flat colour shows above the tabs that are not chosen, because their tops begin
  // lower.
  EXPECT_EQ(driver_.Pixel(h, two.left + 4, 3), kFlatDialogColor) << "the strip above the others";
  EXPECT_EQ(driver_.Pixel(h, two.left + 4, 8), pane) << "the other tab's body";
  // Row 21 is the strip's last row. Under the chosen tab it already has the pane colour, while
  // under tab two it holds the light line.
  EXPECT_EQ(driver_.Pixel(h, one.left + 4, 21), pane) << "the selected tab opens onto its page";
  EXPECT_EQ(driver_.Pixel(h, two.left + 4, 21), light) << "a line under the others";
}

// The theme is turned on before the folder is made, so it draws with the theme's parts. Tab 2 is
// chosen, so tab 1 at the left shows the unchosen look.
TEST_F(FolderTest, UnderAVisualThemeTheTabsAreTheThemesParts) {
  gui::SetThemeActive(true);
  auto folder = MakeFolder(Value::NewArray({Value::Text("Uno"), Value::Text("Dos")}));
  folder->SetOption(2);
  driver_.Pump();
  const gui::Hwnd h = folder->hWnd;
  gui::Dc measure = gui::Dc::CreateCompatible();
  measure.SelectObject(gui::GetStockFont(gui::kDefaultGuiFont));
  // first_right is where tab 1 is expected to end: the width of "Uno" in the default GUI font plus
  // 13. The chosen tab reaches 3 pixels back over it, to first_right - 3.
  const int first_right = gui::GetTextExtentPoint32(measure, "Uno").cx + 13;
  const gui::ColorRef border = gui::Rgb(137, 140, 149), face = gui::Rgb(240, 240, 240);
  const gui::ColorRef white = gui::Rgb(255, 255, 255);
  EXPECT_EQ(driver_.Pixel(h, 5, 1), kFlatDialogColor) << "the owner's colour above a tab not chosen";
  EXPECT_EQ(driver_.Pixel(h, 5, 2), border);
  EXPECT_EQ(driver_.Pixel(h, 5, 8), face);
  EXPECT_EQ(driver_.Pixel(h, 5, 21), border) << "the pane's edge under a tab not chosen";
  EXPECT_EQ(driver_.Pixel(h, first_right - 3, 0), border) << "the chosen tab, widened by 3, on top";
  EXPECT_EQ(driver_.Pixel(h, first_right - 1, 8), white);
  EXPECT_EQ(driver_.Pixel(h, first_right - 1, 21), white) << "the chosen tab opens onto the pane";
  // x 299 is the last column of the 300-wide folder.
  EXPECT_EQ(driver_.Pixel(h, 299, 100), border) << "the pane's frame beside the page";
  // The chosen tab, the pane and the page are one surface: no strip of another colour between
  // the page and the pane's frame, nor between the tab and the page.
  const gui::Hwnd page = folder->aDialogs[1]->hWnd;
  // The page's own client coordinates, so (5, 5) is inside the page and not on the folder.
  EXPECT_EQ(driver_.Pixel(page, 5, 5), white) << "the page wears the pane's face";
  EXPECT_EQ(driver_.Pixel(page, 5, 5), driver_.Pixel(h, first_right + 5, 3)) << "as the tab";
  // These points lie just inside the pane's right frame (x 297 and 298), just inside its bottom (y
  // 197 and 198 of 200) and on row 22 under the strip. All must be white, so no strip of another
  // colour separates the page from the pane.
  for (const gui::Point at : {gui::Point{298, 100}, gui::Point{297, 100}, gui::Point{150, 198},
                              gui::Point{150, 197}, gui::Point{150, 22}}) {
    EXPECT_EQ(driver_.Pixel(h, at.x, at.y), white) << "between page and pane at " << at.x << ","
                                                   << at.y;
  }
  if (std::getenv("XB_SAVE_PNG") != nullptr) driver_.SavePng(h, "/tmp/folder_themed.png");

  // Turning the theme off and invalidating the whole folder forces a repaint. The black frame
  // pixel and the page's restored nClrPane show that the themed look did not stick.
  gui::SetThemeActive(false);
  gui::InvalidateRect(h, nullptr, true);
  driver_.Pump();
  EXPECT_EQ(driver_.Pixel(h, 299, 100), gui::Rgb(0, 0, 0)) << "the classic drawing again";
  EXPECT_EQ(folder->aDialogs[1]->nClrPane, kFlatDialogColor) << "the page's own colour again";
  EXPECT_EQ(driver_.Pixel(page, 5, 5), kFlatDialogColor);
}

// OpenThemeData answers only while the theme is on, and only when the class list holds TAB as a
// whole entry in any case. "tab" and "BUTTON;TAB" match; "BUTTON" and "TABLE" do not. The test
// ends with the theme off.
TEST(VisualTheme, OnlyTheTabClassIsThemedAndOnlyUnderAnActiveTheme) {
  gui::SetThemeActive(false);
  EXPECT_FALSE(gui::OpenThemeData(0, "TAB"));
  EXPECT_FALSE(gui::IsThemeActive());
  gui::SetThemeActive(true);
  EXPECT_TRUE(gui::IsAppThemed());
  EXPECT_TRUE(gui::OpenThemeData(0, "tab"));
  EXPECT_TRUE(gui::OpenThemeData(0, "BUTTON;TAB"));
  EXPECT_FALSE(gui::OpenThemeData(0, "BUTTON"));
  EXPECT_FALSE(gui::OpenThemeData(0, "TABLE"));
  gui::SetThemeActive(false);
}

TEST_F(FolderTest, PagesFromNamedTemplatesAreWidenedAsTemplateDialogsAre) {
  // OUTER holds a TFolder control with id 200. PAGE1 is the child page template. ALONE repeats
  // PAGE1's labels as a dialog of its own, to compare against.
  constexpr std::string_view kScript = R"(
OUTER DIALOG 0, 0, 200, 120
BEGIN
  CONTROL "", 200, "TFolder", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 180, 100
END
PAGE1 DIALOG 0, 0, 170, 80
STYLE WS_CHILD
BEGIN
  LTEXT "Nombre", 101, 10, 10, 60, 10
  LTEXT "Cuenta", 102, 80, 30, 40, 10
END
ALONE DIALOG 0, 0, 170, 80
BEGIN
  LTEXT "Nombre", 101, 10, 10, 60, 10
  LTEXT "Cuenta", 102, 80, 30, 40, 10
END
)";
  // The callback resolves included files. It answers none, and the script includes nothing.
  auto parsed = gui::ResourceModule::Parse("folder.xrc", kScript, [](std::string_view) {
    return std::optional<std::string>();
  });
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  // The parsed module becomes the executable's resources, so ResourceName("ALONE") and the
  // template names resolve. It is reset to nullptr at the end.
  gui::SetExecutableResources(parsed.module);

  // The same controls in a dialog of their own: where its labels go.
  TDialog::Options alone_options;
  alone_options.resource = gui::ResourceName("ALONE");
  auto alone = TDialog::New(alone_options);
  TDialog::ActivateOptions modeless;
  modeless.modal = false;
  alone->Activate(modeless);
  driver_.Pump();

  TDialog::Options outer_options;
  outer_options.resource = gui::ResourceName("OUTER");
  auto outer = TDialog::New(outer_options);
  // ReDefine reads slot 0 as the control id 200 from OUTER, slot 1 as the prompts, slot 2 as the
  // page templates and slot 3 as the owner. This happens before outer is activated.
  std::vector<Value> args(10);
  args[0] = Value::Int(200);
  args[1] = Value::NewArray({Value::Text("&Datos")});
  args[2] = Value::NewArray({Value::Text("PAGE1")});
  args[3] = Value::FromObject(outer);
  auto folder = std::make_shared<TFolder>();
  folder->ReDefine(Args(std::span<Value>(args)));
  outer->Activate(modeless);
  driver_.Pump();
  ASSERT_EQ(folder->aDialogs.size(), 1u);
  const gui::Hwnd page = folder->aDialogs[0]->hWnd;
  ASSERT_NE(page, 0u);
  // Each label's rect is mapped into its own dialog's client area. Left, width, top and height
  // must match, so a page laid out from a template matches a dialog built from the same template.
  for (int id : {101, 102}) {
    SCOPED_TRACE(id);
    const gui::Hwnd in_page = gui::GetDlgItem(page, id);
    const gui::Hwnd in_alone = gui::GetDlgItem(alone->hWnd, id);
    ASSERT_NE(in_page, 0u);
    ASSERT_NE(in_alone, 0u);
    const gui::Rect p = gui::MapWindowRect(0, page, gui::GetWindowRect(in_page));
    const gui::Rect a = gui::MapWindowRect(0, alone->hWnd, gui::GetWindowRect(in_alone));
    EXPECT_EQ(p.left, a.left);
    EXPECT_EQ(p.Width(), a.Width());
    EXPECT_EQ(p.top, a.top) << "the top and height stay";
    EXPECT_EQ(p.Height(), a.Height());
  }
  if (std::getenv("XB_SAVE_PNG") != nullptr) driver_.SavePng(outer->hWnd, "/tmp/folder_template_page.png");
  gui::SetExecutableResources(nullptr);
}

}  // namespace
}  // namespace xb::ui::testing
