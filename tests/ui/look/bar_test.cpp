// TBar and TBtnBmp: which bar a window gets in each look, where the buttons go, the side bar's
// drawing, scrolling and docking, and the picture button's looks, states, mouse and keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/data/startup.h"
#include "platform/gui/gdi.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/message.h"
#include "platform/gui/controls_tooltip.h"
#include "platform/os/clock.h"
#include "platform/os/cp1252.h"
#include "platform/xbase/codeblock.h"
#include "tests/ui/look/look_fixture.h"
#include "ui/kit/listbox.h"
#include "ui/kit/menu.h"
#include "ui/kit/menu_builder.h"
#include "ui/look/appearance.h"
#include "ui/look/bar.h"
#include "ui/look/bar_keys.h"
#include "ui/look/btnbmp.h"
#include "ui/look/button_strip.h"

namespace xb::ui {
namespace {

using test::Counter;
using test::Host;
using test::kHostPane;
using test::kPicFore;
using test::Positional;

// Shorthand value builders for the positional argument lists below.
Value Text(std::string s) { return Value::Text(std::move(s)); }
Value Bool(bool b) { return Value::Logical(b); }
Value Num(int n) { return Value::Int(n); }

class BarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first picture button fills the shared button strip (see the ReDefine test), so the strip
    // is emptied before each test.
    ForgetButtonStrip();
    test::InstallTestPictures();
    LCLASSIC(Bool(false));
  }
  void TearDown() override {
    // Hosts go first, and current_ is nulled so the default-owner lookup no longer answers a host
    // that is gone. Pumping after DestroyAllWindows lets the destruction messages be handled
    // before the look and resources are reset.
    hosts_.clear();
    current_ = nullptr;
    gui::DestroyAllWindows();
    driver_.Pump();
    LCLASSIC(Bool(false));
    gui::SetExecutableResources(nullptr);
  }

  // The fixture owns each host for the whole test because bars and buttons keep referring to it.
  // The reference stays valid as the vector grows, since each host sits behind its own unique_ptr.
  Host& MakeHost(std::string cls, std::string_view title, int width = 300, int height = 300) {
    hosts_.push_back(std::make_unique<Host>(std::move(cls), title, width, height));
    return *hosts_.back();
  }
  // Owner answers nil, so the bar or button falls back to the lookup, which answers the host most
  // recently passed here. A later call points every new bar or button at another host.
  static Value Owner(Host& host) {
    // The host is not a runtime object: bars find it through the default-owner lookup.
    current_ = &host;
    // current_ is a static member, so this capture-less lambda can read it.
    SetDefaultOwnerLookup([]() -> ControlOwner* { return current_; });
    return Value();
  }
  std::shared_ptr<TBar> NewBar(Host& host, std::vector<Value> args = {}) {
    // Resizing to 10 gives New every positional slot it may read; unset slots stay nil.
    args.resize(10);
    args[0] = Owner(host);
    auto bar = std::make_shared<TBar>();
    bar->New(Args(std::span<Value>(args)));
    return bar;
  }
  struct ButtonSpec {
    Value resource = {};
    std::string tooltip = {};
    std::string caption = {};
    bool group = false;
    Value action = {};
    std::shared_ptr<TMenu> popup = {};
    bool border = true;
  };
  std::shared_ptr<TBtnBmp> AddButton(const std::shared_ptr<TBar>& bar, const ButtonSpec& s) {
    // Positional counts positions from 1 (NewButton sets position 20 of 20), so args[20] is the
    // 21st argument. It holds the popup only when one is given and stays nil otherwise.
    std::vector<Value> args = Positional(
        21, {{1, s.resource}, {6, s.action}, {7, Bool(s.group)}, {8, Value::FromObject(bar)},
             {11, Text(s.tooltip)}, {16, Text(s.caption)}, {20, Bool(s.border)}});
    if (s.popup) args[20] = Value::FromObject(s.popup);
    auto button = std::make_shared<TBtnBmp>();
    button->NewBar(Args(std::span<Value>(args)));
    return button;
  }
  // A free-standing button by New at (10, 10), 60 x 30 on the host.
  std::shared_ptr<TBtnBmp> NewButton(Host& host, int line_style, bool border = true,
                                     Value action = {}) {
    // Position 5 is the picture, 9 the action, 10 the owner, 19 the border flag and 20 the line
    // style, where 0 draws the flat look and 1 the classic look in the tests below.
    std::vector<Value> args =
        Positional(20, {{1, Num(10)}, {2, Num(10)}, {3, Num(60)}, {4, Num(30)},
                        {5, Text("PEQ")}, {9, action}, {10, Owner(host)}, {19, Bool(border)},
                        {20, Num(line_style)}});
    auto button = std::make_shared<TBtnBmp>();
    button->New(Args(std::span<Value>(args)));
    return button;
  }
  void Save(gui::Hwnd hwnd, const std::string& name) {
    // Pictures are written only when XB_SAVE_PNG is set; no check depends on them.
    if (std::getenv("XB_SAVE_PNG") != nullptr) driver_.SavePng(hwnd, "/tmp/" + name + ".png");
  }

  gui::TestDriver driver_;
  std::vector<std::unique_ptr<Host>> hosts_;
  static inline Host* current_ = nullptr;
};

TEST_F(BarTest, TheBarAWindowGetsInEachLook) {
  struct Case {
    const char* name;
    bool classic;
    std::string owner_class;
    std::string title;
    int mode;
    bool three_d;
    int line_style;
  };
  // nMode 1 puts the bar in the owner's top slot and 2 in its left slot. A flat MDI child or shell
  // window gets a side bar with line style 0, except for the kept titles shown. The classic look
  // and a plain window keep a top bar.
  const Case cases[] = {
      {"flat, MDI child: a side bar", false, "TMDICHILD", "Clientes", 2, false, 0},
      {"flat, shell window: a side bar", false, "TSHELL", "Clientes", 2, false, 0},
      {"flat, a kept title (trimmed)", false, "TMDICHILD", "Plan general contable  ", 1, true, -1},
      {"flat, a title holding the graphs word", false, "TMDICHILD",
       os::Cp1252FromUtf8("Gráficos de ventas"), 1, true, -1},
      {"classic: always a 3-D top bar", true, "TMDICHILD", "Clientes", 1, true, -1},
      {"flat, a plain window keeps its top bar", false, "TWINDOW", "Clientes", 1, false, -1},
  };
  for (const Case& c : cases) {
    LCLASSIC(Bool(c.classic));
    Host& host = MakeHost(c.owner_class, c.title);
    auto bar = NewBar(host);
    EXPECT_EQ(bar->nMode, c.mode) << c.name;
    EXPECT_EQ(bar->l3D, c.three_d) << c.name;
    EXPECT_EQ(bar->nLineStyle, c.line_style) << c.name;
    // Whichever side the bar takes, it also fills kSlotBar.
    EXPECT_EQ(host.slots[kSlotBar], bar) << c.name << ": the window's oBar";
    EXPECT_EQ(host.slots[c.mode == 1 ? kSlotTop : kSlotLeft], bar) << c.name;
    // A side bar is 100 wide, its header picture 40 high and its buttons 95 wide, and it spans the
    // host's 300-pixel height.
    if (c.line_style == 0) {
      EXPECT_EQ(bar->nClrPane.num(), kSideBarColor) << c.name;
      EXPECT_EQ(bar->cBmpHeader.num(), kSideBarHeader) << c.name;
      EXPECT_EQ(bar->nWidth(), 100) << c.name << ": the header's width";
      EXPECT_EQ(bar->nHBmpHeader, 40) << c.name;
      EXPECT_EQ(bar->nBtnWidth, 95) << c.name;
      EXPECT_EQ(bar->nHeight(), 300) << c.name << ": the window's height";
    } else {
      EXPECT_EQ(bar->nClrPane.num(), gui::GetSysColor(gui::kColorBtnFace)) << c.name;
    }
  }
}

TEST_F(BarTest, ASideBarWithoutAHeaderIs130Wide) {
  // Without a header picture the side bar widens to kSideBarWidthWithoutHeader with 125-wide
  // buttons, and the first button sits at top 2 instead of 44.
  test::InstallTestPictures(/*with_header=*/false);
  Host& host = MakeHost("TMDICHILD", "Clientes");
  auto bar = NewBar(host);
  EXPECT_EQ(bar->nWidth(), kSideBarWidthWithoutHeader);
  EXPECT_EQ(bar->nHBmpHeader, 0);
  EXPECT_EQ(bar->nBtnWidth, 125);
  auto button = AddButton(bar, {.resource = Text("LUPA"), .tooltip = "Buscar"});
  EXPECT_EQ(button->nTop, 2) << "right under the bar's top";
}

TEST_F(BarTest, TheBasicEditionsSideBarShowsItsOwnHeader) {
  // LKUDREL switches the side bar to kSideBarHeaderBasic. It is switched off again here because
  // TearDown does not reset it.
  framework::LKUDREL(Bool(true));
  Host& host = MakeHost("TMDICHILD", "Clientes");
  auto bar = NewBar(host);
  EXPECT_EQ(bar->cBmpHeader.num(), kSideBarHeaderBasic);
  framework::LKUDREL(Bool(false));
}

TEST_F(BarTest, ABarButtonsDropBlockIsItsDropOverBlock) {
  Host& host = MakeHost("TMDICHILD", "Clientes");
  auto bar = NewBar(host);
  const Value drop = Value::FromBlock(MakeNativeBlock([](Args) { return Value(); }));
  // Position 13 carries the drop block. The pointer comparison below shows the button keeps that
  // same block object.
  std::vector<Value> args = Positional(21, {{1, Text("LUPA")}, {8, Value::FromObject(bar)},
                                            {13, drop}});
  auto button = std::make_shared<TBtnBmp>();
  button->NewBar(Args(std::span<Value>(args)));
  EXPECT_TRUE(button->bDropOver.IsBlock());
  EXPECT_EQ(button->bDropOver.block().get(), drop.block().get());
}

TEST_F(BarTest, TheSideBarsDrawing) {
  Host& host = MakeHost("TMDICHILD", "Clientes");
  auto bar = NewBar(host);
  auto find = AddButton(bar, {.resource = Text("LUPA"), .tooltip = "Buscar"});
  auto print = AddButton(bar, {.resource = Text("PEQ"), .caption = "Imprimir", .group = true});
  EXPECT_EQ(find->nTop, 44) << "below the header";
  // The picture and caption button is grouped. Buttons stack in 28-pixel cells below the header at
  // 44, and a group start adds 8, so the second button sits at 44 + 28 + 8 = 80.
  EXPECT_EQ(print->nTop, 44 + 28 + 8) << "one cell and a group gap further";
  EXPECT_EQ(find->nLineStyle, 0);
  EXPECT_EQ(find->nClrText.num(), kClrWhite);
  Save(host.hwnd, "side_bar");
  const gui::Hwnd b = bar->hWnd;
  // The probe x values sit at the right end of the 100-wide bar: the edge strip at x = 97 and the
  // highlight box just inside it at 96.
  EXPECT_EQ(driver_.Pixel(b, 10, 10), gui::ColorRef{0x800000}) << "the header";
  EXPECT_EQ(driver_.Pixel(b, 97, 150), kSideBarEdgeColor) << "the yellow edge strip";
  EXPECT_EQ(driver_.Pixel(b, 96, 150), gui::GetSysColor(gui::kColorBtnHighlight)) << "its box";
  EXPECT_EQ(driver_.Pixel(b, 50, 200), kSideBarColor) << "the pane";
  // The group separator is one row thick: the row 4 above the grouped button is white, and the row
  // 5 above is pane.
  EXPECT_EQ(driver_.Pixel(b, 50, print->nTop - 4), gui::kWhite) << "the group separator";
  EXPECT_EQ(driver_.Pixel(b, 50, print->nTop - 5), kSideBarColor);

  const gui::Hwnd f = find->hWnd;
  EXPECT_EQ(driver_.Pixel(f, 0, 10), gui::kBlack) << "outer frame";
  EXPECT_EQ(driver_.Pixel(f, 1, 10), gui::kWhite) << "inner frame";
  // The picture sits in the square at the button's left. Its own background is left out, so the
  // pane shows through at (3, 3).
  EXPECT_EQ(driver_.Pixel(f, 14, 14), kPicFore) << "the picture in the left square";
  EXPECT_EQ(driver_.Pixel(f, 3, 3), kSideBarColor) << "its background left out";
  EXPECT_EQ(find->cCaption, "Buscar") << "without a caption the tooltip is shown";
  // Counts pixels that differ from the pane in the strip right of the picture, x 28 to 79 and y 4
  // to 23. Glyph shapes depend on the font, so only a lower bound of 20 is checked.
  int lit = 0;
  for (int x = 28; x < 80; ++x) {
    for (int y = 4; y < 24; ++y) lit += driver_.Pixel(f, x, y) != kSideBarColor;
  }
  EXPECT_GT(lit, 20) << "the text beside the picture";
}

TEST_F(BarTest, AShortSideBarHidesTheLowestButtonsAndScrollsByClicksAtItsFoot) {
  // The host is 170 high. The four buttons take tops 44, 72, 100 and 128, and the bar's last 15
  // rows hold the scroll arrows, so the fourth button (128 + 28 = 156 > 155) cannot show.
  Host& host = MakeHost("TMDICHILD", "Clientes", 300, 170);
  auto bar = NewBar(host);
  std::vector<std::shared_ptr<TBtnBmp>> buttons;
  for (int i = 0; i < 4; ++i) buttons.push_back(AddButton(bar, {.resource = Text("PEQ")}));
  // The bar decides which buttons fit when it receives kKitAdjust, as on a resize of its window.
  gui::SendMessage(bar->hWnd, kKitAdjust);  // the window's resize
  // lTop says the list is at its first button; lBottom false says more buttons lie below.
  EXPECT_TRUE(bar->lTop);
  EXPECT_FALSE(bar->lBottom);
  EXPECT_FALSE(driver_.IsVisible(buttons[3]->hWnd)) << "top 128 + 28 passes 170 - 15";
  EXPECT_TRUE(driver_.IsVisible(buttons[2]->hWnd));
  Save(host.hwnd, "side_bar_short");
  const gui::Hwnd b = bar->hWnd;
  // The arrows' rows are at y = 170 - 10 and below; the left third's starts at x = 29, the right
  // third's at x = 61.
  EXPECT_EQ(driver_.Pixel(b, 29, 160), gui::kBlack) << "the arrow at the left third, wide on top";
  EXPECT_EQ(driver_.Pixel(b, 32, 163), gui::kBlack) << "its point below: it points down";
  EXPECT_EQ(driver_.Pixel(b, 29, 163), kSideBarColor);
  EXPECT_EQ(driver_.Pixel(b, 64, 161), kSideBarColor) << "no arrow for the top";

  // y = 100 lies above the arrows' rows.
  driver_.ClickAt(b, {80, 100});
  EXPECT_TRUE(bar->lTop && !bar->lBottom) << "a click above the foot scrolls nothing";

  // A click on the left third of the foot scrolls down by one 28-pixel cell, so the first button
  // moves to 44 - 28 = 16, under the header.
  driver_.ClickAt(b, {10, 160});
  EXPECT_TRUE(driver_.IsVisible(buttons[3]->hWnd)) << "the next button shows";
  EXPECT_FALSE(driver_.IsVisible(buttons[0]->hWnd)) << "the first goes above the header";
  EXPECT_FALSE(bar->lTop);
  EXPECT_TRUE(bar->lBottom);
  EXPECT_EQ(buttons[0]->nTop, 44 - 28);
  EXPECT_EQ(driver_.Pixel(b, 61, 163), gui::kBlack) << "now the arrow at the right third, wide below";
  EXPECT_EQ(driver_.Pixel(b, 64, 160), gui::kBlack) << "its point on top: it points up";
  EXPECT_EQ(driver_.Pixel(b, 61, 160), kSideBarColor);
  EXPECT_EQ(driver_.Pixel(b, 32, 161), kSideBarColor);

  // A click on the right third at x = 80 scrolls back up and restores the first layout.
  driver_.ClickAt(b, {80, 160});
  EXPECT_TRUE(driver_.IsVisible(buttons[0]->hWnd));
  EXPECT_FALSE(driver_.IsVisible(buttons[3]->hWnd));
  EXPECT_EQ(buttons[0]->nTop, 44);
  EXPECT_TRUE(bar->lTop);
  EXPECT_FALSE(bar->lBottom);
}

TEST_F(BarTest, ATopBarPlacesGroupsMovesAndRemovesButtons) {
  LCLASSIC(Bool(true));
  Host& host = MakeHost("TWINDOW", "Clientes");
  auto bar = NewBar(host);
  auto one = AddButton(bar, {.resource = Text("PEQ")});
  auto two = AddButton(bar, {.resource = Text("PEQ")});
  auto three = AddButton(bar, {.resource = Text("PEQ"), .group = true});
  // In the classic top bar the first button starts at (11, 3) and is 27 x 23. Neighbours are 4
  // apart, and a group start adds 8, giving the gap of 12.
  EXPECT_EQ(one->nLeft, 11);
  EXPECT_EQ(one->nTop, 3);
  EXPECT_EQ(one->nWidth(), 27);
  EXPECT_EQ(one->nHeight(), 23);
  EXPECT_EQ(two->nLeft, one->nRight + 4);
  EXPECT_EQ(three->nLeft, two->nRight + 12) << "a group adds 8";
  EXPECT_EQ(bar->nGroups, 1);
  const int left_two = two->nLeft, left_three = three->nLeft;
  // AddGroup and DelGroup take 1-based button positions: 2 is `two`, and it and every button after
  // it shift by 8.
  bar->AddGroup(2);
  EXPECT_EQ(two->nLeft, left_two + 8);
  EXPECT_EQ(three->nLeft, left_three + 8);
  EXPECT_EQ(bar->nGroups, 2);
  bar->AddGroup(2);
  EXPECT_EQ(bar->nGroups, 2) << "already a group start";
  bar->DelGroup(2);
  EXPECT_EQ(two->nLeft, left_two);
  // Del(1) removes `one`. The relayout starts at 2, not 11, and places `three` one 28-pixel cell
  // and one 8-pixel group gap further.
  bar->Del(1);
  ASSERT_EQ(bar->ButtonCount(), 2);
  EXPECT_EQ(two->nLeft, 2) << "laid out again from the left";
  EXPECT_EQ(three->nLeft, 2 + 28 + 8);
  // cGenPRG is the bar's definition line followed by each button's. A button without an action
  // text generates a placeholder action.
  EXPECT_EQ(bar->cGenPRG(), "\r\n\r\n DEFINE BUTTONBAR oBar OF oWnd " + two->cGenPRG() +
                                three->cGenPRG());
  EXPECT_EQ(two->cGenPRG(),
            "\r\n\r\n DEFINE BTNBMP OF oBar ACTION MsgInfo( \"Not defined yet\" )");
}

TEST_F(BarTest, TheClassicBarsDrawing) {
  LCLASSIC(Bool(true));
  Host& host = MakeHost("TWINDOW", "Clientes");
  auto bar = NewBar(host);
  auto one = AddButton(bar, {.resource = Text("PEQ"), .border = false});
  auto two = AddButton(bar, {.resource = Text("PEQ"), .group = true, .border = false});
  auto three = AddButton(bar, {.resource = Text("PEQ")});
  Save(host.hwnd, "classic_bar");
  const gui::Hwnd b = bar->hWnd;
  const gui::ColorRef face = gui::GetSysColor(gui::kColorBtnFace);
  EXPECT_EQ(driver_.Pixel(b, 200, 10), face);
  EXPECT_EQ(driver_.Pixel(b, 200, 0), gui::GetSysColor(gui::kColorBtnHighlight));
  // In a bar of hover-look buttons the group separator is etched: a shadow column 5 left of the
  // grouped button, then a highlight column 4 left of it.
  EXPECT_EQ(driver_.Pixel(b, two->nLeft - 5, 10), gui::GetSysColor(gui::kColorBtnShadow))
      << "etched separator of a hover-look bar";
  EXPECT_EQ(driver_.Pixel(b, two->nLeft - 4, 10), gui::GetSysColor(gui::kColorBtnHighlight));
  EXPECT_EQ(driver_.Pixel(three->hWnd, 0, 5), gui::GetSysColor(gui::kColorBtnHighlight))
      << "a bordered button's raised box";
  EXPECT_EQ(driver_.Pixel(one->hWnd, 0, 5), face) << "a hover-look button: no frame at rest";
  // Moving the mouse inside the hover-look button shows its frame, and moving it to x = -20,
  // outside, takes the frame away.
  driver_.MoveTo(one->hWnd, {10, 10});
  EXPECT_EQ(driver_.Pixel(one->hWnd, 0, 5), gui::GetSysColor(gui::kColorBtnHighlight))
      << "hot: the frame shows";
  driver_.MoveTo(one->hWnd, {-20, 10});
  EXPECT_EQ(driver_.Pixel(one->hWnd, 0, 5), face) << "and goes when the mouse leaves";
}

TEST_F(BarTest, RightClickOnABarMadeByNewDoesNothing) {
  Host& host = MakeHost("TWINDOW", "Clientes");
  auto bar = NewBar(host);
  // The count of windows opened before the right-click. A bar made by New does nothing on a
  // right-click, so the count must not change.
  const size_t opened = driver_.opened().size();
  // Posted rather than sent, and then pumped, so the message goes through the queue as a real
  // click would.
  gui::PostMessage(bar->hWnd, gui::WM_RBUTTONDOWN, 0, gui::MakeLParam(5, 5));
  driver_.Pump();
  EXPECT_EQ(driver_.opened().size(), opened);

  // With bRClicked cleared to nil, the right-click opens the docking menu instead.
  bar->bRClicked = Value();  // a bar that offers its docking menu
  std::vector<std::string> shown;
  // Runs when the menu window opens. Injecting L picks &Left, and pumping delivers the key while
  // the menu is being tracked.
  driver_.WhenWindowOpens([&](gui::Hwnd) {
    gui::InjectKey('L', true);
    driver_.Pump();
  });
  gui::SendMessage(bar->hWnd, gui::WM_RBUTTONDOWN, 0, gui::MakeLParam(5, 5));
  driver_.Pump();
  // Docked on the left, the bar leaves the top slot and, in this case, kSlotBar empty.
  EXPECT_EQ(bar->nMode, 2) << "&Left docks it on the left";
  EXPECT_EQ(host.slots[kSlotLeft], bar);
  EXPECT_EQ(host.slots[kSlotTop], nullptr);
  EXPECT_EQ(host.slots[kSlotBar], nullptr);
}

TEST_F(BarTest, SaveIniWritesTheBarAndItsButtons) {
  char folder[] = "/tmp/barini_XXXXXX";
  // A private folder becomes the current directory, so the relative ini path lands inside it and
  // is removed afterwards.
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string old = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  Host& host = MakeHost("TMDICHILD", "Clientes");
  auto bar = NewBar(host);
  auto one = AddButton(bar, {.resource = Text("LUPA"), .tooltip = "Buscar"});
  one->cAction = "Buscar()";
  one->cMsg = "Busca un cliente";
  AddButton(bar, {.resource = Text("PEQ"), .group = true});
  // The Windows-style relative path is read back as folder/bar.ini below, so it resolves against
  // the current directory set above.
  bar->SaveIni("Clientes", ".\\bar.ini");
  std::ifstream in(std::string(folder) + "/bar.ini");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("1=Clientes,2"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("[ButtonBar.Clientes]"), std::string::npos);
  // Button lines list their fields comma-separated. The first holds the picture, message, action
  // and tooltip, and its seventh field is F. In the second line that field is T, matching its
  // group start.
  EXPECT_NE(text.str().find("Button1=LUPA,,,,Busca un cliente,Buscar(),F,F,Buscar,F"),
            std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find("Button2=PEQ,,,,,,T,F,,F"), std::string::npos) << text.str();
  // The old directory is restored before the folder is removed.
  std::filesystem::current_path(old);
  std::filesystem::remove_all(folder);
}

// -- TBtnBmp

TEST_F(BarTest, FittingAPicture) {
  struct Case {
    const char* name;
    int w, h, box_w, box_h;
    int fit_w, fit_h;
  };
  // FitPicture leaves a pixel on each side, so a 30 box takes at most 28. A too-large picture
  // scales by its larger side and the other side is truncated: 16 x 40 gives 28 high and 16 * 28 /
  // 40 = 11.2, so 11 wide; 48 x 20 gives 20 * 28 / 48 = 11.67, so 11 high.
  const Case cases[] = {
      {"a 32 x 32 picture in a 27-pixel flat button", 32, 32, 27, 27, 25, 25},
      {"a small picture keeps its size", 16, 16, 30, 30, 16, 16},
      {"too tall", 16, 40, 30, 30, 11, 28},
      {"too wide", 48, 20, 30, 30, 28, 11},
      {"both too large: the larger ratio", 64, 32, 30, 30, 28, 14},
  };
  for (const Case& c : cases) {
    const gui::Size fit = TBtnBmp::FitPicture(c.w, c.h, c.box_w, c.box_h);
    EXPECT_EQ(fit.cx, c.fit_w) << c.name;
    EXPECT_EQ(fit.cy, c.fit_h) << c.name;
  }
}

TEST_F(BarTest, TheStatesOfAPictureButtonInBothLooks) {
  const gui::ColorRef shadow = gui::GetSysColor(gui::kColorBtnShadow);
  const gui::ColorRef light = gui::GetSysColor(gui::kColorBtnHighlight);
  struct Case {
    const char* name;
    int line_style;
    gui::ColorRef edge_at_rest;  // pixel (0, 15)
  };
  const Case cases[] = {{"flat", 0, gui::kBlack}, {"classic", 1, light}};
  for (const Case& c : cases) {
    Host& host = MakeHost("TWINDOW", "Botones");
    auto button = NewButton(host, c.line_style);
    const gui::Hwnd h = button->hWnd;
    ASSERT_NE(h, 0u) << c.name;
    Save(host.hwnd, std::string("button_") + c.name);
    // The flat button draws its picture in the left square and the classic one centres it in the
    // 60-pixel width, so the probe x differs.
    const int mid_x = c.line_style == 0 ? 14 : 29, mid_y = 14;
    EXPECT_EQ(driver_.Pixel(h, mid_x, mid_y), kPicFore) << c.name << ": normal";
    // At rest the point 5 pixels down and right of the probe is off the picture. The pressed and
    // checked states move the picture so that this point becomes picture colour.
    EXPECT_NE(driver_.Pixel(h, mid_x + 5, mid_y + 5), kPicFore) << c.name;
    EXPECT_EQ(driver_.Pixel(h, 0, 15), c.edge_at_rest) << c.name;

    driver_.PressAt(h, {20, 10});
    EXPECT_TRUE(button->lPressed) << c.name;
    EXPECT_EQ(driver_.Pixel(h, mid_x + 5, mid_y + 5), kPicFore) << c.name << ": pressed shifts";
    Save(host.hwnd, std::string("button_pressed_") + c.name);
    driver_.ReleaseAt(h, {20, 10});
    EXPECT_FALSE(button->lPressed) << c.name;

    // Pumping after Toggle lets the button repaint in its checked state.
    button->Toggle();
    driver_.Pump();
    EXPECT_EQ(driver_.Pixel(h, mid_x + 5, mid_y + 5), kPicFore) << c.name << ": checked";
    driver_.ClickAt(h, {20, 10});
    // After Toggle a click leaves the button down; GoUp then lifts it, so the disabled check
    // starts from rest.
    EXPECT_TRUE(button->lPressed) << c.name << ": a toggled button stays down";
    button->GoUp();

    gui::EnableWindow(h, false);
    Save(host.hwnd, std::string("button_disabled_") + c.name);
    // Disabled, the picture is drawn embossed, so its middle shows the shadow colour instead of
    // kPicFore.
    EXPECT_EQ(driver_.Pixel(h, mid_x, mid_y), shadow) << c.name << ": disabled is embossed";
    gui::EnableWindow(h, true);
  }
}

// A bar button's frame is drawn whole to its window's edges (no window border round it, nothing
// cut off), raised at rest and sunken while pressed; a toggled button keeps a face of its own; a
// drop-down button shows its arrow; a caption never covers the picture.
TEST_F(BarTest, BarButtonsDrawTheirWholeFrameTheirStatesAndTheirDropDownArrow) {
  const gui::ColorRef shadow = gui::GetSysColor(gui::kColorBtnShadow);
  const gui::ColorRef light = gui::GetSysColor(gui::kColorBtnHighlight);
  const gui::ColorRef face = gui::GetSysColor(gui::kColorBtnFace);
  struct Probe {
    const char* what;
    int x, y;  // negative: from the right or bottom edge (-1 the last column)
    gui::ColorRef colour;
  };
  struct Case {
    const char* name;
    bool classic;
    std::vector<Probe> rest, pressed;
  };
  const Case cases[] = {
      {"classic: raised, then sunken",
       true,
       {{"left edge lit", 0, 10, light}, {"right edge shaded", -1, 10, shadow},
        {"bottom edge shaded", 10, -1, shadow}},
       {{"left edge shaded", 0, 10, shadow}, {"right edge lit", -1, 10, light},
        {"bottom edge lit", 10, -1, light}}},
      {"flat: black outline, the white line inside moving to the bottom right",
       false,
       {{"outline left", 0, 10, gui::kBlack}, {"white inside left", 1, 10, gui::kWhite},
        {"outline right", -1, 10, gui::kBlack}, {"no white inside right", -2, 10, kSideBarColor}},
       {{"outline left", 0, 10, gui::kBlack}, {"white inside right", -2, 10, gui::kWhite},
        {"outline right", -1, 10, gui::kBlack}}},
  };
  for (const Case& c : cases) {
    LCLASSIC(Bool(c.classic));
    // Each look gets its usual bar: a plain window's top bar in classic, an MDI child's side bar
    // in flat.
    Host& host = MakeHost(c.classic ? "TWINDOW" : "TMDICHILD", "Clientes");
    auto bar = NewBar(host);
    auto button = AddButton(bar, {.resource = Text("PEQ"), .tooltip = "Buscar"});
    const gui::Hwnd h = button->hWnd;
    const auto style = static_cast<uint32_t>(gui::GetWindowLong(h, gui::GWL_STYLE));
    // No WS_BORDER and a client width equal to nWidth show that the frame is painted inside the
    // client area, reaching its edges.
    EXPECT_EQ(style & gui::WS_BORDER, 0u) << c.name << ": the frame is drawn, not a window border";
    const gui::Rect client = gui::GetClientRect(h);
    EXPECT_EQ(client.Width(), button->nWidth()) << c.name;
    auto check = [&](const std::vector<Probe>& probes, const char* state) {
      for (const Probe& p : probes) {
        // Negative probe coordinates count back from the client's width or height, so -1 is the
        // last column or row.
        const int x = p.x < 0 ? client.Width() + p.x : p.x;
        const int y = p.y < 0 ? client.Height() + p.y : p.y;
        EXPECT_EQ(driver_.Pixel(h, x, y), p.colour) << c.name << ", " << state << ": " << p.what;
      }
    };
    check(c.rest, "at rest");
    driver_.PressAt(h, {5, 5});
    check(c.pressed, "pressed");
    Save(host.hwnd, std::string("bar_button_pressed_") + (c.classic ? "classic" : "flat"));
    driver_.ReleaseAt(h, {5, 5});
    check(c.rest, "released");
    // Only the classic case checks toggling. A toggled button draws the pressed edges plus a face
    // lighter than the button face at (2, 2).
    if (c.classic) {
      button->Toggle();
      driver_.Pump();
      check(c.pressed, "toggled");
      EXPECT_NE(driver_.Pixel(h, 2, 2), face) << "a toggled button's lighter face";
      button->GoUp();
    }
  }
}

TEST_F(BarTest, ADropDownButtonShowsItsArrowAndACaptionNeverCoversThePicture) {
  LCLASSIC(Bool(true));
  Host& host = MakeHost("TWINDOW", "Clientes");
  auto bar = NewBar(host);
  MENUBEGIN(true);
  // A menu item takes 15 positional arguments; only the prompt is set.
  std::vector<Value> item(15);
  item[0] = Text("&Uno");
  MENUADDITEM(Args(std::span<Value>(item)));
  auto menu = MENUEND();
  auto plain = AddButton(bar, {.resource = Text("PEQ"), .caption = "Buscar"});
  auto drop = AddButton(bar, {.resource = Text("PEQ"), .popup = menu});
  driver_.Pump();
  Save(host.hwnd, "bar_drop_down_classic");
  const gui::ColorRef ink = gui::GetSysColor(gui::kColorBtnText);
  const gui::ColorRef face = gui::GetSysColor(gui::kColorBtnFace);
  // Counts pixels of one colour in columns x0 to x1 - 1, skipping the top and bottom rows where
  // the frame lies.
  auto count = [&](gui::Hwnd h, int x0, int x1, gui::ColorRef colour) {
    int n = 0;
    const gui::Rect r = gui::GetClientRect(h);
    for (int x = x0; x < x1; ++x) {
      for (int y = 1; y < r.bottom - 1; ++y) n += driver_.Pixel(h, x, y) == colour;
    }
    return n;
  };
  const int w = drop->nWidth();
  // The 6 columns before the right edge must hold at least 6 text-coloured pixels of the drop-down
  // arrow.
  EXPECT_GE(count(drop->hWnd, w - 7, w - 1, ink), 6) << "the drop-down arrow at the right";
  // The narrow button's caption does not fit beside its picture: only the picture shows.
  const int pw = plain->nWidth();
  EXPECT_EQ(count(plain->hWnd, 1, pw - 1, ink), 0) << "no caption written over the picture";
  EXPECT_GT(count(plain->hWnd, 1, pw - 1, kPicFore), 0);
  (void)face;

  // A free-standing button wide enough: the caption beside the picture.
  auto wide = NewButton(host, 1);
  wide->cCaption = "Ab";
  // Invalidating and pumping repaints the button so the new caption is drawn before the pixels are
  // read.
  gui::InvalidateRect(wide->hWnd, nullptr, true);
  driver_.Pump();
  int picture_right = 0, text_left = 60;
  for (int x = 0; x < 60; ++x) {
    for (int y = 0; y < 30; ++y) {
      const gui::ColorRef px = driver_.Pixel(wide->hWnd, x, y);
      if (px == kPicFore) picture_right = std::max(picture_right, x);
      // Text pixels are taken only for x from 2 to 57, which keeps the 60-pixel button's frame out
      // of the count.
      if (px == ink && x > 1 && x < 58) text_left = std::min(text_left, x);
    }
  }
  EXPECT_LT(picture_right, text_left) << "the caption follows the picture";
}

TEST_F(BarTest, AHoverLookButtonShowsItsFrameOnlyUnderTheMouse) {
  Host& host = MakeHost("TWINDOW", "Botones");
  auto button = NewButton(host, 0, /*border=*/false);
  const gui::Hwnd h = button->hWnd;
  // A button made with the border flag false takes the hover look, and at rest the host's pane
  // shows at (1, 15).
  EXPECT_TRUE(button->l97Look);
  EXPECT_EQ(driver_.Pixel(h, 1, 15), kHostPane) << "no frame at rest";
  driver_.MoveTo(h, {20, 10});
  EXPECT_TRUE(button->lBorder);
  EXPECT_EQ(driver_.Pixel(h, 1, 15), gui::kWhite) << "hot";
  // nRow takes the mouse's y (10) and nCol its x (20).
  EXPECT_EQ(button->nRow, 10);
  EXPECT_EQ(button->nCol, 20);
  driver_.MoveTo(h, {200, 10});
  EXPECT_FALSE(button->lBorder);
  EXPECT_EQ(driver_.Pixel(h, 1, 15), kHostPane);
}

TEST_F(BarTest, ClicksKeysAndTheDropDownZone) {
  Host& host = MakeHost("TWINDOW", "Botones");
  Counter action;
  auto button = NewButton(host, 0, true, action.block);
  const gui::Hwnd h = button->hWnd;
  // A full click runs the action once. WM_CHAR 13 and 32 click as well, and 'a' does not, which
  // brings the count to 3.
  driver_.ClickAt(h, {20, 10});
  EXPECT_EQ(action.count(), 1);
  gui::SendMessage(h, gui::WM_CHAR, 13);
  gui::SendMessage(h, gui::WM_CHAR, 32);
  gui::SendMessage(h, gui::WM_CHAR, 'a');
  EXPECT_EQ(action.count(), 3) << "Enter and Space click";

  *action.during = [&] { button->Click(); };
  // The action's hook calls Click while the action is running; that nested click is ignored, so
  // the count rises by one only.
  button->Click();
  EXPECT_EQ(action.count(), 4) << "a click while the action runs does nothing";
  *action.during = nullptr;

  Counter when;
  *when.answer = Bool(false);
  button->bWhen = when.block;
  button->Click();
  EXPECT_EQ(action.count(), 4);
  EXPECT_EQ(gui::LastMessageBeep(), kRefusedClickBeep);
  button->bWhen = Value();

  auto menu = TMenu::New(true);
  Counter chosen;
  menu->Add(TMenuItem::New("&Copiar", "", false, true, chosen.block));
  button->oPopup = menu;
  int menus = 0;
  driver_.WhenWindowOpens([&](gui::Hwnd) {
    ++menus;
    gui::InjectKey('C', true);
    driver_.Pump();
  });
  // With the 60-pixel button, x = width - 13 falls in the drop-down zone and x = width - 15 does
  // not. The zone opens the menu, and the injected C picks &Copiar.
  driver_.ClickAt(h, {button->nWidth() - 13, 10});
  EXPECT_EQ(menus, 1) << "the drop-down zone opens the menu";
  EXPECT_EQ(chosen.count(), 1);
  EXPECT_EQ(action.count(), 4) << "and does not run the action";
  driver_.ClickAt(h, {button->nWidth() - 15, 10});
  EXPECT_EQ(action.count(), 5) << "left of the zone the action runs";
  driver_.WhenWindowOpens([&](gui::Hwnd) {
    ++menus;
    gui::InjectKey('C', true);
    driver_.Pump();
  });
  driver_.ClickAt(h, {button->nWidth() - 6, 10});
  EXPECT_EQ(menus, 2) << "the button keeps its menu after it closed";
  EXPECT_EQ(chosen.count(), 2);
}

// A host window that keeps the pop-up being tracked, as the system's windows do.
class MenuHost : public Host, public MenuTarget {
 public:
  using Host::Host;
  // The host reports its own window for menu tracking, and the pointer from PopupSlot is where a
  // button parks its open drop-down menu.
  gui::Hwnd MenuWindow() const override { return hwnd; }
  void MenuOperation(std::string_view) override {}
  std::shared_ptr<TMenu>* PopupSlot() override { return &oPopup; }
  std::shared_ptr<TMenu> oPopup;
};

TEST_F(BarTest, TheHostHoldsADropDownMenuAsItsPopupWhileItIsOpen) {
  LCLASSIC(Bool(true));
  for (bool on_bar : {false, true}) {
    // Both a bar's button, whose owner is the bar's host, and a free-standing button must park the
    // menu in the same host.
    SCOPED_TRACE(on_bar ? "a bar's button: the bar's owner" : "a window's own button");
    auto host = std::make_unique<MenuHost>("TWINDOW", "Botones", 300, 200);
    MenuHost& h = *host;
    std::shared_ptr<TBtnBmp> button;
    if (on_bar) {
      auto bar = NewBar(h);
      button = AddButton(bar, {.resource = Text("PEQ"), .caption = "Copias"});
    } else {
      button = NewButton(h, 1);
    }
    auto menu = TMenu::New(true);
    menu->Add(TMenuItem::New("&Copiar"));
    button->oPopup = menu;
    std::shared_ptr<TMenu> held;
    driver_.WhenWindowOpens([&](gui::Hwnd) {
      held = h.oPopup;
      gui::InjectKey(gui::VK_ESCAPE, true);
      driver_.Pump();
    });
    // Three pixels from the right edge lands in the drop-down zone. Escape closes the menu without
    // choosing anything.
    driver_.ClickAt(button->hWnd, {button->nWidth() - 3, 5});
    EXPECT_EQ(held, menu);
    EXPECT_EQ(h.oPopup, nullptr) << "and lets it go when it closes";
    EXPECT_NE(menu->hMenu, 0u) << "the menu is not ended";
    // The fixture takes over the host so it outlives the bar and button that refer to it until
    // TearDown.
    hosts_.push_back(std::move(host));
  }
}

// A drop-down menu whose item removes the button from its bar (oBar:Del, as a stored action
// does): the button outlives the click that opened the menu and goes once it is handled.
TEST_F(BarTest, ADropDownItemMayRemoveItsOwnButtonFromTheBar) {
  Host& host = MakeHost("TWINDOW", "Botones");
  auto bar = NewBar(host);
  auto menu = TMenu::New(true);
  std::weak_ptr<TBtnBmp> watch;
  bool alive_after_del = false;
  // The item's block removes the bar's first button, the one that opened the menu, and records
  // whether the button still exists right after Del.
  menu->Add(TMenuItem::New("&Quitar", "", false, true,
                           Value::FromBlock(MakeNativeBlock([&](Args) {
                             std::vector<Value> at = {Num(1)};
                             bar->Send("Del", Args(std::span<Value>(at)));
                             alive_after_del = !watch.expired();
                             return Value();
                           }))));
  gui::Hwnd h = 0;
  int width = 0;
  {
    // The local shared_ptr ends with the braces, so from then on only the bar holds the button.
    auto button = AddButton(bar, {.resource = Text("PEQ"), .caption = "Quitar", .popup = menu});
    watch = button;
    h = button->hWnd;
    width = button->nWidth();
  }
  ASSERT_FALSE(watch.expired()) << "the bar holds its button";
  int menus = 0;
  driver_.WhenWindowOpens([&](gui::Hwnd) {
    ++menus;
    gui::InjectKey('Q', true);
    driver_.Pump();
  });
  // Clicking the zone opens the menu, and Q runs the item that removes the button. The button
  // lasts through Del and is freed once the click has been handled.
  driver_.ClickAt(h, {width - 3, 5});
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(bar->ButtonCount(), 0);
  EXPECT_FALSE(gui::IsWindow(h));
  EXPECT_TRUE(alive_after_del) << "the button lives until its click is handled";
  EXPECT_TRUE(watch.expired()) << "and no longer";
}

// Buttons put on a bar and refreshed before the bar has painted once (a bar built in a window
// already shown): the bar's first painting leaves them on top, in both looks.
TEST_F(BarTest, AButtonRefreshedBeforeItsBarsFirstPaintIsDrawn) {
  for (const bool classic : {true, false}) {
    SCOPED_TRACE(classic ? "classic" : "flat");
    LCLASSIC(Bool(classic));
    Host& host = MakeHost(classic ? "TWINDOW" : "TMDICHILD", "Botones");
    // Pumping first shows and paints the host before the bar exists, the case these buttons must
    // survive.
    driver_.Pump();
    auto bar = NewBar(host);
    auto button = AddButton(bar, {.resource = Text("PEQ")});
    bar->BtnAdjust();  // moves and refreshes every button
    button->Refresh();
    // Classic centres the picture in the button's width. Flat draws it in a left square whose side
    // is the button's height, so the probe's x differs.
    const int side = classic ? button->nWidth() : button->nHeight();
    EXPECT_EQ(driver_.Pixel(button->hWnd, side / 2, button->nHeight() / 2), kPicFore)
        << "the picture";
    Save(host.hwnd, classic ? "bar_refreshed_classic" : "bar_refreshed_flat");
  }
}

TEST_F(BarTest, ShorteningTheCaption) {
  Host& host = MakeHost("TWINDOW", "Botones");
  auto button = NewButton(host, 0);
  // The button is widened to 100 pixels; the caption gets 100 - 32 = 68 of them.
  button->Move(10, 10, 100, 30);
  gui::Dc dc = gui::Dc::CreateCompatible();
  // Text widths are measured on a fresh memory device context and compared with that 68-pixel
  // room.
  const auto width = [&](const std::string& t) { return gui::GetTextExtentPoint32(dc, t).cx; };
  EXPECT_EQ(button->AdjText("Ok"), "Ok");
  const std::string long_text = "Contabilidad general del ejercicio";
  const std::string cut = button->AdjText(long_text);
  ASSERT_GE(cut.size(), 4u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_LE(width(cut), 100 - 32);
  // The cut keeps cut.size() - 3 characters of the text. One character more plus the ellipsis must
  // no longer fit, so the cut keeps as much as fits.
  EXPECT_GT(width(long_text.substr(0, cut.size() - 2) + "..."), 100 - 32) << "as long as fits";
  button->oPopup = TMenu::New(true);
  const std::string with_menu = button->AdjText(long_text);
  EXPECT_LE(width(with_menu), 100 - 32 - 12) << "a drop-down menu keeps 12 more free";
  EXPECT_LT(with_menu.size(), cut.size());
  // At 20 pixels wide no character fits, and only the ellipsis remains.
  button->Move(10, 10, 20, 30);
  EXPECT_EQ(button->AdjText(long_text), "...");
}

TEST_F(BarTest, ReDefineAbove40000MeansUnbufferedPictures) {
  Host& host = MakeHost("TDIALOG", "Dialogo");
  Owner(host);
  struct Case {
    const char* name;
    int id;
    int control;
    bool buffered;
  };
  // An id above 40000 names control id - 40000 (40105 gives 105) and leaves the picture
  // unbuffered. Either way ReDefine gives line style 1.
  const Case cases[] = {{"a plain id", 105, 105, true}, {"above 40000", 40105, 105, false}};
  for (const Case& c : cases) {
    std::vector<Value> args = Positional(17, {{1, Num(c.id)}, {2, Text("LUPA")}});
    auto button = std::make_shared<TBtnBmp>();
    button->ReDefine(Args(std::span<Value>(args)));
    EXPECT_EQ(button->nId, c.control) << c.name;
    EXPECT_EQ(button->lBuffer, c.buffered) << c.name;
    EXPECT_EQ(button->nLineStyle, 1) << c.name;
    EXPECT_EQ(button->cResName1, "LUPA") << c.name;
    if (c.buffered) {
      // For a buffered picture hBmpPal1 is a 1-based index into the strip's list of pictures.
      EXPECT_EQ(GETACBTNS()[button->hBmpPal1 - 1].name, "LUPA") << c.name;
    } else {
      // For an unbuffered picture hBmpPal1 is a bitmap handle of the button's own.
      EXPECT_NE(gui::BitmapFrom(static_cast<gui::Hgdi>(button->hBmpPal1)), nullptr) << c.name;
      EXPECT_NE(button->Unbuffered(1), nullptr) << c.name;
    }
    EXPECT_FALSE(GETHBMPBTN().empty()) << c.name << ": the first button makes the strip";
  }
}

// -- Keys and the context menu of a window's buttons

TEST_F(BarTest, ActKeysPicksTheButtonOfTheLetter) {
  Host& host = MakeHost("TMDICHILD", "Clientes");
  auto bar = NewBar(host);
  std::vector<Counter> actions(3);
  for (Counter& a : actions) AddButton(bar, {.resource = Text("PEQ"), .action = a.block});
  struct Case {
    const char* name;
    int key;
    const char* letters;
    int clicked;  // 0: none
  };
  // A key picks the button at the place of its letter in the letters string, counting from 1:
  // Enter reads as M (2nd), + as A (1st), - and e as E (3rd). Z is the 4th letter, but there are
  // only 3 buttons, so nothing runs.
  const Case cases[] = {
      {"Enter reads as M", 13, "AMEZLITFS", 2},
      {"plus reads as A", '+', "AMEZLITFS", 1},
      {"minus reads as E", '-', "AMEZLITFS", 3},
      {"lower case as upper case", 'e', "AMEZLITFS", 3},
      {"a letter not among them", 'x', "AMEZLITFS", 0},
      {"no letters", 13, "", 0},
      {"a letter past the last button", 'Z', "AMEZLITFS", 0},
  };
  for (const Case& c : cases) {
    std::vector<int> before;
    // Counts are taken before each case, so only that case's clicks are checked.
    for (const Counter& a : actions) before.push_back(a.count());
    ACTKEYS(c.key, Value::FromObject(bar), c.letters);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(actions[i].count() - before[i], c.clicked == i + 1 ? 1 : 0) << c.name;
    }
  }
  // The fourth argument replaces Enter's letter: with "a" Enter reads as A and clicks the first
  // button.
  ACTKEYS(13, Value::FromObject(bar), "AMEZ", "a");
  EXPECT_EQ(actions[0].count(), 2) << "Enter takes the letter it is given";
  Counter no;
  *no.answer = Bool(false);
  bar->Buttons()[0]->bWhen = no.block;
  ACTKEYS('+', Value::FromObject(bar), "AMEZ");
  EXPECT_EQ(actions[0].count(), 2) << "a when block that says no";
  const Value list = Value::NewArray({Value::FromObject(bar->Buttons()[2])});
  // A plain array of buttons works too: q reads as Q, the first letter, which names the array's
  // only button.
  ACTKEYS('q', list, "Q");
  EXPECT_EQ(actions[2].count(), 3) << "an array of buttons";
}

TEST_F(BarTest, PopupMenuOfABarsButtons) {
  Host& host = MakeHost("TMDICHILD", "Clientes");
  auto bar = NewBar(host);
  auto combo = std::make_shared<TComboBox>();
  bar->aControls.array()->items.push_back(Value::FromObject(combo));
  Counter add, edit;
  auto first = AddButton(bar, {.resource = Text("PEQ"), .tooltip = "Nueva ficha", .action = add.block});
  first->cMsg = "Da de alta un cliente";
  AddButton(bar, {.resource = Text("PEQ"), .tooltip = "Modificar", .group = true,
                  .action = edit.block});
  AddButton(bar, {.resource = Text("PEQ"), .tooltip = "Salir"});
  auto menu = ButtonsMenu(Value::FromObject(bar), "CAME");
  std::vector<std::string> prompts;
  for (const auto& item : menu->aItems) prompts.push_back(item->cPrompt);
  // The letters go to the bar's controls in order: C to the combo box, which gets no item, then A,
  // M and E to the buttons. MarkLetter puts & before the first match in either case ("Nuev&a",
  // "c&Asa"), and "Salir" holds no E, so it stays unmarked.
  EXPECT_EQ(prompts, (std::vector<std::string>{"Nuev&a ficha", "", "&Modificar", "Salir"}))
      << "the combo box is skipped but keeps its letter; a group start adds a separator";
  EXPECT_EQ(menu->aItems[0]->cMsg, "Da de alta un cliente");
  EXPECT_EQ(menu->aItems[0]->cBitmap, "PEQ") << "a picture button lends its picture";
  // The item's picture is added to the menus' strip, so its index there is positive.
  EXPECT_GT(menu->aItems[0]->nBitmap, 0) << "which goes to the menus' strip";
  EXPECT_EQ(MarkLetter("Salir", 'x'), "Salir");
  EXPECT_EQ(MarkLetter("cAsa", 'a'), "c&Asa");

  bool picture_shown = false;
  driver_.WhenWindowOpens([&](gui::Hwnd shown) {
    // Before choosing, the handler looks for picture pixels in the menu's top-left 24 x 24 area. A
    // then picks the first item, which runs that button's action.
    driver_.Pump();
    // The first item's picture, left of its text.
    for (int y = 0; y < 24 && !picture_shown; ++y) {
      for (int x = 0; x < 24 && !picture_shown; ++x) {
        picture_shown = driver_.Pixel(shown, x, y) == kPicFore;
      }
    }
    Save(shown, "bar_popupmenu");
    gui::InjectKey('A', true);
    driver_.Pump();
  });
  POPUPMENU(10, 10, host.hwnd, Value::FromObject(bar), "CAME");
  EXPECT_TRUE(picture_shown);
  EXPECT_EQ(add.count(), 1) << "the chosen item runs the button's action";
  EXPECT_EQ(edit.count(), 0);
}

TEST_F(BarTest, ATooltipShowsWhileTheMouseRestsAndTheMessageLineShowsTheButtonsMessage) {
  os::ManualClock clock;
  // While the guard lives, time moves only when the test advances the manual clock. A rest of 600
  // must be enough for the tooltip to show.
  os::ScopedClock guard(clock);
  Host& host = MakeHost("TMDICHILD", "Clientes");
  auto bar = NewBar(host);
  auto find = AddButton(bar, {.resource = Text("LUPA"), .tooltip = "Buscar"});
  find->cMsg = "Busca un cliente";
  driver_.MoveTo(find->hWnd, {10, 10});
  driver_.AdvanceClock(600);
  gui::Hwnd tip = 0;
  // The tooltip window is found by its class among the windows.
  gui::EnumWindows([&](gui::Hwnd w) {
    if (gui::GetClassName(w) == gui::kToolTipClass) tip = w;
    return true;
  });
  ASSERT_NE(tip, 0u);
  EXPECT_TRUE(gui::IsWindowVisible(tip));
  EXPECT_EQ(gui::GetWindowText(tip), "Buscar");
  ASSERT_FALSE(host.messages.empty());
  // The host collects the message-line texts; the last one must be the button's cMsg.
  EXPECT_EQ(host.messages.back(), "Busca un cliente");
}

TEST_F(BarTest, AFloatingBarHoldsItsButtonsAndDocksBackFromItsMenu) {
  LCLASSIC(Bool(true));
  Host& host = MakeHost("TWINDOW", "Clientes");
  auto bar = NewBar(host);
  std::vector<std::shared_ptr<TBtnBmp>> buttons;
  for (int i = 0; i < 3; ++i) buttons.push_back(AddButton(bar, {.resource = Text("PEQ")}));
  // Float sets mode 5, empties the top slot and kSlotBar, hides the bar window and moves the
  // buttons into a separate tool window.
  bar->Float();
  EXPECT_EQ(bar->nMode, 5);
  EXPECT_EQ(host.slots[kSlotTop], nullptr);
  EXPECT_EQ(host.slots[kSlotBar], nullptr);
  EXPECT_FALSE(driver_.IsVisible(bar->hWnd));
  const gui::Hwnd tool = gui::GetParent(buttons[0]->hWnd);
  ASSERT_NE(tool, bar->hWnd);
  EXPECT_TRUE(driver_.IsVisible(buttons[0]->hWnd));
  // The tool window lays the buttons out in two columns: the second at left 28 - 2, and the third
  // starting a new row at top 28 - 5 and left 0.
  EXPECT_EQ(buttons[1]->nLeft, 28 - 2) << "two columns";
  // The right column lies wholly inside the floating window's client area.
  const gui::Rect inside = gui::MapWindowRect(0, tool, gui::GetWindowRect(buttons[1]->hWnd));
  EXPECT_LE(inside.right, gui::GetClientRect(tool).right) << "the right column is not cut";
  EXPECT_EQ(buttons[2]->nTop, 28 - 5);
  EXPECT_EQ(buttons[2]->nLeft, 0);
  driver_.WhenWindowOpens([&](gui::Hwnd) {
    gui::InjectKey('B', true);
    driver_.Pump();
  });
  gui::SendMessage(tool, gui::WM_RBUTTONDOWN, 0, gui::MakeLParam(5, 5));
  driver_.Pump();
  // Right-clicking the tool window opens the docking menu. B picks &Bottom: mode 4, the bottom
  // slot, the buttons back on the bar window and the tool window destroyed.
  EXPECT_EQ(bar->nMode, 4) << "&Bottom";
  EXPECT_EQ(host.slots[kSlotBottom], bar);
  EXPECT_EQ(gui::GetParent(buttons[0]->hWnd), bar->hWnd);
  EXPECT_TRUE(driver_.IsVisible(bar->hWnd));
  EXPECT_FALSE(gui::IsWindow(tool));
}

TEST_F(BarTest, ThePictureButtonAnswersTheKitsEventMethodsByName) {
  Host& host = MakeHost("TWINDOW", "Botones");
  Counter action;
  auto button = NewButton(host, 1, false, action.block);  // hover look: no frame at rest
  auto send = [&](std::string_view method, std::vector<Value> args) {
    // Send calls the button's method by name with positional arguments, the way the runtime
    // dispatches events.
    return button->Send(method, Args(std::span<Value>(args)));
  };
  send("KeyChar", {Num(13), Num(0)});
  EXPECT_EQ(action.count(), 1) << "KeyChar with Enter clicks";
  send("KeyChar", {Num('x'), Num(0)});
  EXPECT_EQ(action.count(), 1);
  send("MouseMove", {Num(10), Num(20), Num(0)});
  EXPECT_TRUE(button->lBorder) << "MouseMove over a hover-look button shows its frame";
  // The first MouseMove point lies on the button and the second far off it. With the border flag
  // false, lBorder follows the mouse.
  send("MouseMove", {Num(10), Num(200), Num(0)});
  EXPECT_FALSE(button->lBorder) << "and off it hides the frame";
  send("LButtonDown", {Num(10), Num(20), Num(0)});
  EXPECT_TRUE(button->lPressed);
  send("LButtonUp", {Num(10), Num(20), Num(0)});
  EXPECT_EQ(action.count(), 2) << "a press and release over it";

  // Paint on a numbered device context draws the button there.
  auto canvas = std::make_shared<gui::Bitmap>(60, 30, gui::kWhite);
  gui::Dc memory = gui::Dc::CreateCompatible();
  memory.SelectObject(canvas);
  // RegisterDc turns the memory context into a number so it can travel as a Value. Paint draws
  // into the selected canvas, and DeleteDc releases the number afterwards.
  const gui::Hgdi hdc = gui::RegisterDc(std::move(memory));
  send("Paint", {Value::Int(static_cast<int64_t>(hdc))});
  EXPECT_EQ(canvas->Pixel(30, 15), kPicFore) << "the picture in the middle";
  EXPECT_NE(canvas->Pixel(2, 2), gui::kWhite) << "the button's face";
  gui::DeleteDc(hdc);

  const gui::Hwnd h = button->hWnd;
  send("End", {});
  EXPECT_FALSE(gui::IsWindow(h)) << "End destroys the button's window";
}

TEST_F(BarTest, AFloatingBarsSystemMenuDocksItAgain) {
  LCLASSIC(Bool(true));
  Host& host = MakeHost("TWINDOW", "Clientes");
  auto bar = NewBar(host);
  for (int i = 0; i < 3; ++i) AddButton(bar, {.resource = Text("PEQ")});
  bar->Float();
  const gui::Hwnd tool = gui::GetParent(bar->Buttons()[0]->hWnd);
  driver_.Pump();
  EXPECT_EQ(driver_.Pixel(bar->Buttons()[0]->hWnd, 12, 10), kPicFore) << "its buttons show";
  Save(host.hwnd, "bar_floating");
  // The tool window's current system menu carries a separator and the four docking items at its
  // end.
  const gui::Hmenu sys = gui::GetSystemMenu(tool, false);
  const int count = gui::GetMenuItemCount(sys);
  ASSERT_GE(count, 5);
  std::vector<std::string> last;
  for (int i = count - 5; i < count; ++i) {
    last.push_back(gui::GetMenuString(sys, static_cast<uint32_t>(i), gui::MF_BYPOSITION));
  }
  EXPECT_EQ(last, (std::vector<std::string>{"", "&Top", "&Bottom", "&Left", "&Right"}));
  EXPECT_EQ(gui::GetMenuState(sys, static_cast<uint32_t>(count - 5), gui::MF_BYPOSITION) &
                gui::MF_SEPARATOR,
            gui::MF_SEPARATOR);
  // "&Left" as the system menu sends it.
  gui::SendMessage(tool, gui::WM_SYSCOMMAND, gui::GetMenuItemID(sys, count - 2));
  driver_.Pump();
  EXPECT_EQ(bar->nMode, 2);
  EXPECT_EQ(host.slots[kSlotLeft], bar);
  EXPECT_FALSE(gui::IsWindow(tool));
  EXPECT_EQ(gui::GetParent(bar->Buttons()[0]->hWnd), bar->hWnd);
}

TEST_F(BarTest, DraggingATopBarShowsAnInvertedOutlineAndDocksNearASide) {
  struct Row {
    const char* name;
    gui::Point release;  // in the bar's client coordinates
    int mode;
  };
  const Row rows[] = {
      {"let go near the bottom", {150, 285}, 4},
      {"let go near the left side", {6, 150}, 2},
      {"let go in the middle: it stays", {150, 150}, 1},
      {"a click without a move: it stays", {152, 12}, 1},
  };
  // An inverted outline pixel over the host's pane reads as the pane colour XOR white.
  constexpr gui::ColorRef kInverted = 0xFFFFFF ^ kHostPane;
  for (const bool classic : {true, false}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (classic ? " (classic)" : " (flat, a window's top bar)"));
      LCLASSIC(Bool(classic));
      Host& host = MakeHost("TWINDOW", "Clientes");
      auto bar = NewBar(host);
      AddButton(bar, {.resource = Text("PEQ")});
      driver_.Pump();
      ASSERT_EQ(bar->nMode, 1);
      const int bar_bottom = bar->nBottom;  // owner client coordinates
      // The colour at the bar's bottom edge is read before the press, so the inverted outline can
      // be checked against it.
      const gui::ColorRef edge = driver_.Pixel(host.hwnd, 150, bar_bottom);
      driver_.PressAt(bar->hWnd, {150, 10});
      EXPECT_EQ(driver_.Pixel(host.hwnd, 150, bar_bottom), edge ^ 0xFFFFFF)
          << "the outline's bottom edge inverts the bar's own pixels";
      driver_.MoveTo(bar->hWnd, {150, 110});
      // After the mouse moves 100 pixels down, the outline's bottom edge is 100 lower, and
      // kBarOutline rows above it the host pane shows untouched.
      EXPECT_EQ(driver_.Pixel(host.hwnd, 150, bar_bottom + 100), kInverted)
          << "the outline follows the mouse";
      EXPECT_EQ(driver_.Pixel(host.hwnd, 150, bar_bottom + 100 - kBarOutline), kHostPane);
      if (std::string_view(row.name) == "let go in the middle: it stays") {
        Save(host.hwnd, "bar_drag_outline");
      }
      driver_.MoveTo(bar->hWnd, row.release);
      driver_.ReleaseAt(bar->hWnd, row.release);
      driver_.Pump();
      // Letting go near the bottom gives mode 4 and near the left side mode 2. In the middle, or
      // after a press without a real move, the bar keeps mode 1. In every row the capture is
      // released.
      EXPECT_EQ(bar->nMode, row.mode);
      EXPECT_NE(driver_.Pixel(host.hwnd, 150, bar_bottom + 100), kInverted)
          << "the outline is gone";
      EXPECT_EQ(gui::GetCapture(), 0u);
      // Each row gets a fresh window and bar; TearDown repeats this at the end of the test.
      hosts_.clear();
      gui::DestroyAllWindows();
    }
  }
}

}  // namespace
}  // namespace xb::ui
