// The tab control (tabs, choosing one by mouse and keys with the parent's veto, page area, scroll
// arrows) and tooltips (hover delays through the clock, presses, callbacks, tracking, balloons).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gui/controls_tab.h"
#include "platform/gui/controls_tooltip.h"
#include "platform/gui/controls_treeview.h"
#include "platform/gui/resource.h"
#include "tests/platform/gui/window_fixture.h"

namespace xb::gui::testing {
namespace {

// Fixture for the tab and tooltip tests. It builds one visible pop-up parent at (50,50)-(450,350)
// whose procedure logs each WM_NOTIFY code into codes_, fills tooltip text requests from the
// counter asked_, and answers TCN_SELCHANGING from veto_. The helpers then create tabs, tips,
// buttons and tools as children or owned windows of that parent, so every notification they send
// is recorded in one place.
class TabToolTipTest : public GuiTest {
 protected:
  TabToolTipTest() {
    // The lambda returns nullopt for anything but WM_NOTIFY, leaving those messages unanswered
    // here; every notification it does see gets an explicit answer.
    parent_ = MakeWindow([this](Hwnd, uint32_t m, WParam, LParam l) -> std::optional<LResult> {
      if (m != WM_NOTIFY) return std::nullopt;
      const auto* hdr = reinterpret_cast<const NmHdr*>(l);
      // Each code is appended in arrival order, before any answer is chosen, so tests can compare
      // exact sequences or count codes with Count; tests clear codes_ themselves when they want a
      // fresh sequence.
      codes_.push_back(hdr->code);
      if (hdr->code == TTN_GETDISPINFO) {
        // For TTN_GETDISPINFO the header is the start of an NmTtDispInfo, so the same pointer is
        // widened and written through. The counter is pre-incremented, so the first request yields
        // "Pedido 1", the second "Pedido 2", and so on, which shows how often the text was asked
        // for. snprintf is bounded by the size of szText.
        auto* di = reinterpret_cast<NmTtDispInfo*>(const_cast<NmHdr*>(hdr));
        std::snprintf(di->szText, sizeof di->szText, "Pedido %d", ++asked_);
      }
      // A nonzero answer to TCN_SELCHANGING refuses the change. The tests set veto_ only around
      // the click they expect to be refused.
      if (hdr->code == TCN_SELCHANGING) return veto_ ? 1 : 0;
      return 0;
    }, WS_POPUP | WS_VISIBLE, 0, {50, 50, 450, 350});
  }

  // Creates a tab control with child id 11, by default 300 x 200 at (10,10) in the parent. The
  // font is set before the texts go in. Texts are inserted at indices 0, 1, 2, ... in list order,
  // so the returned control holds them in the order given.
  Hwnd MakeTab(std::initializer_list<const char*> texts, Rect r = {10, 10, 310, 210}) {
    const Hwnd tab = CreateWindow(kTabControlClass, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                  r.left, r.top, r.Width(), r.Height(), parent_, 11);
    SetWindowFont(tab, CreateFont("MS Sans Serif", -11), false);
    int i = 0;
    for (const char* t : texts) TabCtrl_InsertText(tab, i++, t);
    return tab;
  }

  static Rect ItemRect(Hwnd tab, int i) {
    Rect r;
    // TCM_GETITEMRECT fills r with the tab's rectangle in the control's client coordinates. The
    // tests use these rectangles to aim clicks and to check layout and scrolling.
    SendMessage(tab, TCM_GETITEMRECT, static_cast<WParam>(i), reinterpret_cast<LParam>(&r));
    return r;
  }

  // TCM_GETCURSEL gives the chosen index, or -1 when no tab is chosen, as the deletion test
  // expects.
  static int Sel(Hwnd tab) { return static_cast<int>(SendMessage(tab, TCM_GETCURSEL)); }

  void ClickTab(Hwnd tab, int i) {
    const Rect r = ItemRect(tab, i);
    // Clicks the middle of tab i through the driver, so the change goes through the mouse path
    // with its TCN_ notifications and focus change, unlike TCM_SETCURSEL.
    driver_.ClickAt(tab, {r.left + r.Width() / 2, r.top + r.Height() / 2});
  }

  Hwnd MakeTip(uint32_t style = 0) {
    // The tip is a topmost pop-up owned by parent_ and created at 0 x 0; the tests see it take its
    // size and place from its text and the mouse when it shows.
    const Hwnd tip = CreateWindowEx(WS_EX_TOPMOST, kToolTipClass, "", WS_POPUP | style, 0, 0,
                                    0, 0, parent_, 0);
    SetWindowFont(tip, CreateFont("MS Sans Serif", -11), false);
    return tip;
  }

  // A push button with child id 20, used as a window tool for the tooltip.
  Hwnd MakeButton(const char* text, Rect r) {
    return CreateWindow(kButtonClass, text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, r.left, r.top,
                        r.Width(), r.Height(), parent_, 20);
  }

  // Registers one tool. owner is the window whose area or messages define the tool. With
  // TTF_IDISHWND, id carries a window handle. text may be LPSTR_TEXTCALLBACK, in which case the
  // owner is asked for the text. The const_cast is needed only because the struct's text field is
  // not const.
  static void AddTool(Hwnd tip, Hwnd owner, uintptr_t id, uint32_t flags, const char* text,
                      Rect r = {}) {
    ToolInfo ti;
    ti.uFlags = flags;
    ti.hwnd = owner;
    ti.uId = id;
    ti.rect = r;
    ti.lpszText = const_cast<char*>(text);
    // TTM_ADDTOOL must answer 1 for every tool added, so a refused tool fails the calling test at
    // once instead of showing up later as a tip that never appears.
    EXPECT_EQ(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LParam>(&ti)), 1);
  }

  // Counts how many times a notification code occurs in codes_ since it was last cleared.
  int Count(int code) const { return static_cast<int>(std::count(codes_.begin(), codes_.end(), code)); }

  Hwnd parent_ = 0;
  // Every WM_NOTIFY code the parent received, oldest first.
  std::vector<int> codes_;
  // When true, the parent refuses TCN_SELCHANGING.
  bool veto_ = false;
  // The number of TTN_GETDISPINFO requests answered so far; it supplies the number in the callback
  // text.
  int asked_ = 0;
};

TEST_F(TabToolTipTest, TabsAreInsertedReadChangedAndDeleted) {
  const Hwnd tab = MakeTab({"General", "Contabilidad"});
  EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT), 2);
  EXPECT_EQ(Sel(tab), 0) << "the first tab is chosen";
  // Index 99 is past the two existing tabs, so the text is appended and the call returns its real
  // index, 2.
  EXPECT_EQ(TabCtrl_InsertText(tab, 99, "N\xF3minas"), 2) << "past the end: appended";
  EXPECT_EQ(TabCtrl_InsertText(tab, 0, "Inicio"), 0);
  // Inserting at 0 shifts every tab right by one, and the chosen tab, first at 0, is now found at
  // 1.
  EXPECT_EQ(Sel(tab), 1) << "the chosen tab moved along";
  TcItem it;
  it.mask = TCIF_TEXT | TCIF_PARAM;
  it.pszText = const_cast<char*>("Clientes");
  it.lParam = 77;
  // Index 3 is the tab appended at 99. It gets both a new text and a param value, which the reads
  // below check.
  EXPECT_EQ(SendMessage(tab, TCM_SETITEM, 3, reinterpret_cast<LParam>(&it)), 1);
  char buf[5] = {};
  TcItem got;
  got.mask = TCIF_TEXT | TCIF_PARAM;
  got.pszText = buf;
  // cchTextMax is 5, so at most 4 characters and the terminating NUL are copied.
  got.cchTextMax = sizeof buf;
  ASSERT_EQ(SendMessage(tab, TCM_GETITEM, 3, reinterpret_cast<LParam>(&got)), 1);
  EXPECT_STREQ(buf, "Clie") << "cut to the buffer with its NUL";
  EXPECT_EQ(got.lParam, 77);
  // The control holds indices 0 to 3, so index 4 fails with 0.
  EXPECT_EQ(SendMessage(tab, TCM_GETITEM, 4, reinterpret_cast<LParam>(&got)), 0);
  EXPECT_EQ(SendMessage(tab, TCM_SETCURSEL, 3), 1) << "the previous choice";
  // An index past the end is refused with -1, and the check below shows the choice made just
  // before is kept.
  EXPECT_EQ(SendMessage(tab, TCM_SETCURSEL, 9), -1);
  EXPECT_EQ(Sel(tab), 3);
  EXPECT_TRUE(codes_.empty()) << "TCM_SETCURSEL notifies nothing";
  // Tab 3 is both the last tab and the chosen one, so after its deletion no tab is chosen and
  // three remain.
  EXPECT_EQ(SendMessage(tab, TCM_DELETEITEM, 3), 1);
  EXPECT_EQ(Sel(tab), -1) << "deleting the chosen tab leaves none chosen";
  EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT), 3);
  // Tabs sit side by side, each as wide as its text needs.
  EXPECT_EQ(ItemRect(tab, 1).left, ItemRect(tab, 0).right);
  EXPECT_GT(ItemRect(tab, 2).Width(), ItemRect(tab, 0).Width()) << "General > Inicio";
}

TEST_F(TabToolTipTest, TheUserChoosesTabsByMouseAndKeysAndTheParentMayRefuse) {
  const Hwnd tab = MakeTab({"Uno", "Dos", "Tres"});
  // The click changes the selection and also moves the focus to the control, which lets the key
  // steps below reach it without a SetFocus.
  ClickTab(tab, 2);
  EXPECT_EQ(Sel(tab), 2);
  EXPECT_EQ(codes_, (std::vector<int>{TCN_SELCHANGING, TCN_SELCHANGE}));
  EXPECT_TRUE(driver_.HasFocus(tab));
  veto_ = true;
  codes_.clear();
  // With veto_ set, only TCN_SELCHANGING is sent and the choice stays on tab 2; no TCN_SELCHANGE
  // follows a refusal.
  ClickTab(tab, 0);
  EXPECT_EQ(Sel(tab), 2) << "refused";
  EXPECT_EQ(codes_, (std::vector<int>{TCN_SELCHANGING}));
  // Cleared before the keys so that no refusal is in force while they move the choice.
  veto_ = false;
  struct Step {
    int vk;
    bool shift, ctrl;
    int sel;
  };
  // Traced from tab 2: Left gives 1, then 0, and a third Left stays at 0 because plain arrows do
  // not wrap. Ctrl+Tab gives 1, End gives 2, and Ctrl+Tab from the last tab wraps to 0.
  // Ctrl+Shift+Tab from 0 wraps back to 2, Home gives 0, and Right gives 1.
  const Step steps[] = {
      {VK_LEFT, false, false, 1},  {VK_LEFT, false, false, 0}, {VK_LEFT, false, false, 0},
      {VK_TAB, false, true, 1},    {VK_END, false, false, 2},  {VK_TAB, false, true, 0},
      {VK_TAB, true, true, 2},     {VK_HOME, false, false, 0}, {VK_RIGHT, false, false, 1},
  };
  for (const Step& s : steps) {
    driver_.PressKey(s.vk, s.shift, s.ctrl);
    EXPECT_EQ(Sel(tab), s.sel) << "key " << s.vk << (s.ctrl ? " with Ctrl" : "");
  }
  TcHitTestInfo ht;
  const Rect r = ItemRect(tab, 1);
  // A point 3 pixels inside tab 1's top-left corner hits that tab's label, so the call returns 1
  // and sets TCHT_ONITEMLABEL.
  ht.pt = {r.left + 3, r.top + 3};
  EXPECT_EQ(SendMessage(tab, TCM_HITTEST, 0, reinterpret_cast<LParam>(&ht)), 1);
  EXPECT_EQ(ht.flags, TCHT_ONITEMLABEL);
  // (250,100) lies in the page area below the tabs, which hits no tab: the call returns -1 and
  // sets TCHT_NOWHERE.
  ht.pt = {250, 100};
  EXPECT_EQ(SendMessage(tab, TCM_HITTEST, 0, reinterpret_cast<LParam>(&ht)), -1);
  EXPECT_EQ(ht.flags, TCHT_NOWHERE);
}

TEST_F(TabToolTipTest, AdjustRectGivesThePageAreaAndBack) {
  const Hwnd tab = MakeTab({"Uno"});
  Rect page = GetClientRect(tab);
  // With wParam 0, TCM_ADJUSTRECT shrinks a control-sized rectangle to the page area: below the
  // tab row and inset from both sides of the 300-pixel width.
  SendMessage(tab, TCM_ADJUSTRECT, 0, reinterpret_cast<LParam>(&page));
  EXPECT_GT(page.top, ItemRect(tab, 0).bottom) << "below the tabs";
  EXPECT_GT(page.left, 0);
  EXPECT_LT(page.right, 300);
  Rect back = page;
  // With wParam 1, the same message grows a page rectangle back to the control's size. The round
  // trip must give back the exact client rectangle.
  SendMessage(tab, TCM_ADJUSTRECT, 1, reinterpret_cast<LParam>(&back));
  EXPECT_EQ(back, GetClientRect(tab));
}

TEST_F(TabToolTipTest, TabsThatDoNotFitScrollWithArrows) {
  // Six texts in a 200-pixel-wide control cannot fit side by side, which makes the control show
  // its scroll arrows.
  const Hwnd tab = MakeTab({"Empresa", "Contabilidad", "Facturaci\xF3n", "N\xF3minas", "Almac\xE9n",
                            "Tesorer\xED" "a"},
                           {10, 10, 210, 110});
  const int first_width = ItemRect(tab, 0).Width();
  const Rect c = GetClientRect(tab);
  const ColorRef arrow_mark = GetSysColor(kColorBtnText);
  // The pixel checked sits just left of the point the next line clicks as the right arrow. A
  // colour other than the button face there means something is drawn at the right end.
  EXPECT_NE(driver_.Pixel(tab, c.right - 8 - 1, 9), GetSysColor(kColorBtnFace))
      << "an arrow button's mark at the right end";
  (void)arrow_mark;
  // The clicks assume the two arrows sit side by side at the right end, with the left arrow just
  // before the right one.
  driver_.ClickAt(tab, {c.right - 8, 8});  // the right arrow
  // After one step right, tab 0 still lies just left of tab 1, out of view and with its width
  // unchanged, and tab 1 starts at x = 2.
  EXPECT_EQ(ItemRect(tab, 0).right, ItemRect(tab, 1).left);
  EXPECT_EQ(ItemRect(tab, 1).left, 2) << "the second tab is the first shown";
  EXPECT_EQ(ItemRect(tab, 0).Width(), first_width);
  // One step left brings tab 0 back to x = 2.
  driver_.ClickAt(tab, {c.right - 16 - 8, 8});  // the left arrow
  EXPECT_EQ(ItemRect(tab, 0).left, 2);
  // Focus is set explicitly so that VK_END reaches the tab control.
  SetFocus(tab);
  driver_.PressKey(VK_END);
  EXPECT_EQ(Sel(tab), 5);
  // Choosing the last tab by key scrolls it into view, clear of the 32 pixels at the right end
  // that the arrows are checked to occupy.
  EXPECT_LE(ItemRect(tab, 5).right, c.right - 32) << "the chosen tab is scrolled into view";
  // Pictures are only written when XB_GUI_PICTURES names a directory. SavePng is expected to
  // return an empty string, so any message it returns shows up in the failure.
  if (const char* dir = std::getenv("XB_GUI_PICTURES")) {
    const Hwnd other = MakeTab({"General", "Contabilidad", "N\xF3minas"}, {10, 120, 310, 290});
    SendMessage(other, TCM_SETCURSEL, 1);
    EXPECT_EQ(driver_.SavePng(parent_, (std::filesystem::path(dir) / "tab_control.png").string()),
              "");
  }
}

TEST_F(TabToolTipTest, TheChosenTabIsDrawnRaisedOverThePage) {
  const Hwnd tab = MakeTab({"Uno", "Dos"});
  // TCM_SETCURSEL chooses tab 1 without any notification, so the drawing below reflects only the
  // chosen state.
  SendMessage(tab, TCM_SETCURSEL, 1);
  const Rect chosen = ItemRect(tab, 1);
  const Rect other = ItemRect(tab, 0);
  const ColorRef light = GetSysColor(kColorBtnHighlight);
  // At row 0 only the chosen tab has its light top edge; the unchosen tab's edge starts two rows
  // lower, at y = 2.
  EXPECT_EQ(driver_.Pixel(tab, chosen.left + 5, 0), light) << "the chosen tab's top edge";
  EXPECT_EQ(driver_.Pixel(tab, other.left + 5, 0), GetSysColor(kColorBtnFace));
  EXPECT_EQ(driver_.Pixel(tab, other.left + 5, 2), light) << "the others' top edge, lower";
  // The page's top edge runs under the other tabs and is open under the chosen one.
  EXPECT_EQ(driver_.Pixel(tab, other.left + 5, other.bottom), light);
  EXPECT_EQ(driver_.Pixel(tab, chosen.left + 5, other.bottom), GetSysColor(kColorBtnFace));
}

TEST_F(TabToolTipTest, ADialogScriptPlacesTreesAndTabsByTheirStyleNames) {
  // The script names controls by their class strings and their styles by name. The third argument
  // is a lookup that finds nothing for any name it is given.
  const auto parsed = ResourceModule::Parse("informes.xrc", R"(
INFORMES DIALOG 0, 0, 220, 140
STYLE WS_POPUP | WS_CAPTION
FONT 8, "MS Sans Serif"
BEGIN
  CONTROL "", 101, "SysTabControl32", WS_TABSTOP | TCS_FOCUSNEVER, 4, 4, 212, 110
  CONTROL "", 102, "SysTreeView32", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER, 10, 22, 200, 86
  DEFPUSHBUTTON "&Aceptar", 1, 166, 120, 50, 14
END
)", [](std::string_view) -> std::optional<std::string> { return std::nullopt; });
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  // The script declares the dialog in upper case, and the lower-case lookup is expected to find
  // it.
  const DialogTemplate* t = parsed.module->FindDialog("informes");
  ASSERT_NE(t, nullptr);
  // The dialog procedure answers only WM_INITDIALOG with 1 and leaves everything else unhandled.
  const Hwnd dlg = CreateDialogIndirect(*t, parent_, [](Hwnd, uint32_t m, WParam, LParam) -> intptr_t {
    return m == WM_INITDIALOG ? 1 : 0;
  });
  ASSERT_NE(dlg, 0u);
  ShowWindow(dlg, SW_SHOW);
  const Hwnd tab = GetDlgItem(dlg, 101);
  const Hwnd tree = GetDlgItem(dlg, 102);
  EXPECT_EQ(GetClassName(tab), kTabControlClass);
  // The low eight style bits of the tree must hold exactly the three TVS_ flags named in the
  // script.
  EXPECT_EQ(GetWindowLong(tree, GWL_STYLE) & 0xFF, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
  EXPECT_EQ(GetWindowLong(tab, GWL_STYLE) & TCS_FOCUSNEVER, TCS_FOCUSNEVER);
  TabCtrl_InsertText(tab, 0, "Uno");
  TabCtrl_InsertText(tab, 1, "Dos");
  const HTreeItem item = TreeView_InsertText(tree, TVI_ROOT, TVI_LAST, "Balance");
  EXPECT_NE(item, 0);
  // The focus starts on the tree, so the assertion after the click shows whether the tab control
  // took it.
  SetFocus(tree);
  ClickTab(tab, 1);
  EXPECT_EQ(Sel(tab), 1);
  EXPECT_TRUE(driver_.HasFocus(tree)) << "TCS_FOCUSNEVER: the click leaves the focus where it was";
}

TEST_F(TabToolTipTest, ATipShowsAfterTheDelayBelowTheMouseAndGoesAway) {
  const Hwnd button = MakeButton("Aceptar", {20, 20, 120, 45});
  const Hwnd tip = MakeTip();
  // The id is the button's handle, so the tool covers the whole button. TTF_SUBCLASS lets the tip
  // watch the button's mouse messages itself, which is why this test never relays them.
  AddTool(tip, parent_, button, TTF_IDISHWND | TTF_SUBCLASS, "Guarda los cambios");
  driver_.MoveTo(button, {10, 10});
  // 499 ms after the move the tip is still hidden; the very next millisecond, 500 ms in all, shows
  // it.
  driver_.AdvanceClock(499);
  EXPECT_FALSE(IsWindowVisible(tip));
  driver_.AdvanceClock(1);
  ASSERT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(GetWindowText(tip), "Guarda los cambios");
  const Point mouse = ClientToScreen(button, {10, 10});
  const Rect r = GetWindowRect(tip);
  EXPECT_EQ(r.left, mouse.x);
  // The tip's top-left corner sits at the mouse's screen x and 20 pixels below its y.
  EXPECT_EQ(r.top, mouse.y + 20) << "below the cursor";
  EXPECT_EQ(GetWindowLong(tip, GWL_STYLE) & WS_CHILD, 0) << "a pop-up of its own";
  EXPECT_EQ(Count(TTN_SHOW), 1);
  EXPECT_NE(GetActiveWindow(), tip) << "showing a tip activates nothing";
  EXPECT_EQ(driver_.Pixel(tip, 1, 1), GetSysColor(kColorInfoBk));
  // A point outside the tip's window reads as kInvalidColor rather than as any colour.
  EXPECT_EQ(driver_.Pixel(tip, -1, -1), kInvalidColor);
  // Five seconds after showing, the tip hides itself and sends TTN_POP once.
  driver_.AdvanceClock(5000);
  EXPECT_FALSE(IsWindowVisible(tip)) << "after five seconds";
  EXPECT_EQ(Count(TTN_POP), 1);
  // A small move that stays inside the same tool does not bring the tip back.
  driver_.MoveTo(button, {12, 10});
  driver_.AdvanceClock(1000);
  EXPECT_FALSE(IsWindowVisible(tip)) << "not again until the mouse leaves the tool";
  // The mouse leaves the tool for 100 ms and comes back. The tip shows after only 100 ms this
  // time, well short of the 500 ms first delay.
  driver_.MoveTo(parent_, {300, 200});
  driver_.AdvanceClock(100);
  driver_.MoveTo(button, {10, 12});
  driver_.AdvanceClock(100);
  EXPECT_TRUE(IsWindowVisible(tip)) << "back on the tool: shown again";
  // A button press on the tool hides the tip. It stays hidden after the release, even two seconds
  // later, while the mouse does not leave the tool.
  driver_.PressAt(button, {10, 12});
  EXPECT_FALSE(IsWindowVisible(tip)) << "a press puts it away";
  driver_.ReleaseAt(button, {10, 12});
  driver_.AdvanceClock(2000);
  EXPECT_FALSE(IsWindowVisible(tip));
  driver_.MoveTo(parent_, {300, 200});
  driver_.AdvanceClock(100);
  // The mouse leaves the tool first, so the check below depends only on the tooltip being
  // deactivated by TTM_ACTIVATE with 0.
  SendMessage(tip, TTM_ACTIVATE, 0);
  driver_.MoveTo(button, {10, 10});
  driver_.AdvanceClock(2000);
  EXPECT_FALSE(IsWindowVisible(tip)) << "an inactive tooltip shows nothing";
}

TEST_F(TabToolTipTest, RelayedRectToolsCallbackTextsAndUpdates) {
  const Hwnd tip = MakeTip();
  // With no flags, the tool is a rectangle in parent_'s client coordinates: tool 1 is
  // (0,0)-(100,50) and takes its text from the parent through TTN_GETDISPINFO, and tool 2 is
  // (0,100)-(100,150).
  AddTool(tip, parent_, 1, 0, LPSTR_TEXTCALLBACK, {0, 0, 100, 50});
  AddTool(tip, parent_, 2, 0, "Zona dos", {0, 100, 100, 150});
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT), 2);
  // Builds a WM_MOUSEMOVE as parent_ would receive it at client point p and hands it to the tip
  // with TTM_RELAYEVENT, since these tools do not use TTF_SUBCLASS.
  const auto relay = [&](Point p) {
    Msg m;
    m.hwnd = parent_;
    m.message = WM_MOUSEMOVE;
    m.lParam = MakeLParam(p.x, p.y);
    const Point screen = ClientToScreen(parent_, p);
    SetCursorPos(screen.x, screen.y);  // where the mouse is, as the relayed message says
    SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LParam>(&m));
  };
  relay({10, 10});
  driver_.AdvanceClock(500);
  // "Pedido 1" shows that the parent was asked exactly once for tool 1's text.
  EXPECT_EQ(GetWindowText(tip), "Pedido 1") << "asked of the tool's window";
  relay({10, 120});
  // Moving into tool 2 hides tool 1's tip at once. Because a tip was just shown, the next one
  // takes only 100 ms instead of the full delay.
  EXPECT_FALSE(IsWindowVisible(tip)) << "another tool: the tip goes";
  driver_.AdvanceClock(100);
  EXPECT_TRUE(IsWindowVisible(tip)) << "a tip just shown: the short reshow delay";
  EXPECT_EQ(GetWindowText(tip), "Zona dos");
  const int narrow = GetWindowRect(tip).Width();
  ToolInfo ti;
  ti.hwnd = parent_;
  ti.uId = 2;
  ti.lpszText = const_cast<char*>("Zona dos, con un texto bastante m\xE1s largo");
  // The tip is showing while its text is updated, and it resizes to fit the new text at once.
  SendMessage(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LParam>(&ti));
  EXPECT_EQ(GetWindowText(tip), "Zona dos, con un texto bastante m\xE1s largo");
  EXPECT_GT(GetWindowRect(tip).Width(), narrow) << "the shown tip follows its new text";
  const int one_line = GetWindowRect(tip).Height();
  // The test expects -1 back from the first TTM_SETMAXTIPWIDTH. After it, the same long text wraps
  // within 80 pixels plus 8 of slack, taking at least about two lines in height.
  EXPECT_EQ(SendMessage(tip, TTM_SETMAXTIPWIDTH, 0, 80), -1);
  SendMessage(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LParam>(&ti));
  EXPECT_LE(GetWindowRect(tip).Width(), 80 + 8);
  EXPECT_GT(GetWindowRect(tip).Height(), 2 * one_line - 8) << "wrapped at the maximum width";
  // Nine bytes hold "Zona dos", which is eight characters, plus the NUL. wParam passes the buffer
  // size, so the longer stored text is cut there.
  char buf[9];
  ToolInfo get = ti;
  get.lpszText = buf;
  SendMessage(tip, TTM_GETTEXT, sizeof buf, reinterpret_cast<LParam>(&get));
  EXPECT_STREQ(buf, "Zona dos") << "cut to the buffer";
  // TTM_POP hides the tip at once, and TTM_DELTOOL removes tool 2, leaving one tool.
  SendMessage(tip, TTM_POP);
  EXPECT_FALSE(IsWindowVisible(tip));
  SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LParam>(&ti));
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT), 1);
}

TEST_F(TabToolTipTest, TrackingBalloonShowsAtOnceWhereItIsPut) {
  const Hwnd tip = MakeTip(TTS_BALLOON | TTS_NOPREFIX);
  // TTF_TRACK tools show only when told to and stay where they are put. With TTF_ABSOLUTE, the
  // tracked point is used as given.
  AddTool(tip, parent_, 5, TTF_TRACK | TTF_ABSOLUTE, "Campo obligatorio");
  ToolInfo ti;
  ti.hwnd = parent_;
  ti.uId = 5;
  // The position is set before activation, so the balloon appears straight away at (300,200).
  SendMessage(tip, TTM_TRACKPOSITION, 0, MakeLParam(300, 200));
  SendMessage(tip, TTM_TRACKACTIVATE, 1, reinterpret_cast<LParam>(&ti));
  ASSERT_TRUE(IsWindowVisible(tip));
  const Rect r = GetWindowRect(tip);
  // The balloon's top edge is the stem's point at y = 200, and its left edge is 16 pixels left of
  // x = 300, which puts the point at x = 16 inside the window.
  EXPECT_EQ(r.top, 200) << "the stem's point";
  EXPECT_EQ(r.left, 300 - 16);
  // The stem: its point at the top, the balloon's body below it.
  EXPECT_EQ(driver_.Pixel(tip, 16, 1), GetSysColor(kColorWindowFrame));
  EXPECT_EQ(driver_.Pixel(tip, 60, 5), GetSysColor(kColorBtnFace)) << "beside the stem";
  EXPECT_EQ(driver_.Pixel(tip, 60, 16), GetSysColor(kColorInfoBk)) << "the body";
  driver_.AdvanceClock(10000);
  EXPECT_TRUE(IsWindowVisible(tip)) << "a tracking tip stays until told";
  // Moving a tracked tip takes effect at once, without a new activation.
  SendMessage(tip, TTM_TRACKPOSITION, 0, MakeLParam(100, 120));
  EXPECT_EQ(GetWindowRect(tip).top, 120);
  if (const char* dir = std::getenv("XB_GUI_PICTURES")) {
    EXPECT_EQ(driver_.SavePng(tip, (std::filesystem::path(dir) / "tooltip_balloon.png").string()),
              "");
    // A classic tracking tip for the pictures. It reuses ti with uId 6 and gets no
    // TTM_TRACKPOSITION here.
    const Hwnd classic = MakeTip();
    AddTool(classic, parent_, 6, TTF_TRACK, "Guarda los cambios");
    ti.uId = 6;
    SendMessage(classic, TTM_TRACKACTIVATE, 1, reinterpret_cast<LParam>(&ti));
    EXPECT_EQ(
        driver_.SavePng(classic, (std::filesystem::path(dir) / "tooltip_classic.png").string()),
        "");
  }
  // ti may still carry uId 6 from the pictures branch, which names no tool of tip. The
  // deactivation is therefore repeated with 5, so the balloon hides whether or not that branch
  // ran.
  SendMessage(tip, TTM_TRACKACTIVATE, 0, reinterpret_cast<LParam>(&ti));
  ti.uId = 5;
  SendMessage(tip, TTM_TRACKACTIVATE, 0, reinterpret_cast<LParam>(&ti));
  EXPECT_FALSE(IsWindowVisible(tip));
}

}  // namespace
}  // namespace xb::gui::testing
