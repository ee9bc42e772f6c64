// MDI: a frame with its client and children: creation, activation, the window menu, tile,
// cascade, icons, maximised children and the Ctrl+F4 / Ctrl+F6 keys.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/mdi.h"
#include "tests/platform/gui/window_fixture.h"

namespace xb::gui::testing {
namespace {

// Control id of the first child and command id of its window-menu entry. Later children take the
// ids that follow, so kFirstChild + 1 is the second child and kFirstChild + 9 is the "more
// windows" chooser item.
constexpr uint32_t kFirstChild = 500;
constexpr const char* kChildClass = "XbMdiDoc";

// Builds a frame with a one-item window menu under a menu bar, then an MDI client that fills the
// frame's client area and lists its children in that window menu.
class MdiTest : public GuiTest {
 protected:
  MdiTest() {
    // Registers the child class only once; fixtures built later find it already registered and
    // reuse it.
    if (!IsClassRegistered(kChildClass)) {
      WindowClass wc;
      wc.name = kChildClass;
      wc.background = CreateSolidBrush(GetSysColor(kColorWindow));
      // Children get only the default MDI child handling, so every behaviour the tests check comes
      // from the MDI code itself.
      wc.proc = [](Hwnd h, uint32_t m, WParam w, LParam l) { return DefMDIChildProc(h, m, w, l); };
      RegisterClass(wc);
    }
    // The window menu starts with one item of its own, so every count below is one more than the
    // separator plus the child entries.
    window_menu_ = CreatePopupMenu();
    AppendMenu(window_menu_, MF_STRING, 1, "&Cascada");
    bar_ = CreateMenu();
    AppendMenu(bar_, MF_POPUP, window_menu_, "&Ventana");
    // WM_CREATE falls to the default handling; every other message goes to DefFrameProc, which
    // reads client_ at call time, so anything sent before the client exists passes a 0 client.
    frame_ = MakeWindow([this](Hwnd h, uint32_t m, WParam w, LParam l) -> std::optional<LResult> {
      if (m == WM_CREATE) return std::nullopt;
      return DefFrameProc(h, client_, m, w, l);
    }, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {0, 0, 648, 527});
    SetMenu(frame_, bar_);
    // Names the menu that lists the children and the id the first child takes.
    ClientCreateStruct ccs{window_menu_, kFirstChild};
    // Read after SetMenu, so the bar's row is already taken; a 648-wide frame less two 4-pixel
    // borders leaves the 640 that the tile test asserts.
    const Rect r = GetClientRect(frame_);
    client_ = CreateWindow(kMdiClientClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                           r.Width(), r.Height(), frame_, 0, &ccs);
  }

  // CW_USEDEFAULT for position and size leaves the placement of each new child to the client.
  Hwnd Child(const char* title) {
    return CreateMDIWindow(kChildClass, title, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, client_);
  }
  // Without an LParam, WM_MDIGETACTIVE returns only the active child.
  Hwnd Active() { return static_cast<Hwnd>(SendMessage(client_, WM_MDIGETACTIVE)); }
  // Converts the child's screen rect into client_ coordinates, the space that the tile, cascade
  // and icon expectations are written in.
  Rect Place(Hwnd child) { return MapWindowRect(0, client_, GetWindowRect(child)); }

  Hmenu bar_ = 0, window_menu_ = 0;
  Hwnd frame_ = 0, client_ = 0;
};

TEST_F(MdiTest, ChildrenAreListedInTheWindowMenuWithTheActiveOneChecked) {
  ASSERT_NE(client_, 0u);
  const Hwnd a = Child("Agenda");
  const Hwnd b = Child("Usuarios");
  // Each new child becomes active, so the last one created is the active one.
  EXPECT_EQ(Active(), b) << "a new child is made active";
  EXPECT_EQ(GetDlgCtrlID(a), static_cast<int>(kFirstChild));
  // The count is the own item, a separator and one entry per child.
  EXPECT_EQ(GetMenuItemCount(window_menu_), 4) << "own item, separator, two children";
  // Entries are numbered from 1 in creation order, with the number as mnemonic; b, the second
  // child, has id kFirstChild + 1.
  EXPECT_EQ(GetMenuString(window_menu_, kFirstChild + 1, MF_BYCOMMAND), "&2 Usuarios");
  EXPECT_EQ(GetMenuState(window_menu_, kFirstChild + 1, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  // Choosing the entry activates its child.
  SendMessage(frame_, WM_COMMAND, kFirstChild, 0);
  // The frame's WM_COMMAND carrying a child's id reaches DefFrameProc, which activates that child.
  EXPECT_EQ(Active(), a);
  EXPECT_EQ(GetMenuState(window_menu_, kFirstChild, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  // Closing the active child activates the next and renumbers the list.
  SendMessage(client_, WM_MDIDESTROY, a);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(Active(), b);
  // With a gone, b moves down to id kFirstChild and to number 1.
  EXPECT_EQ(GetMenuString(window_menu_, kFirstChild, MF_BYCOMMAND), "&1 Usuarios");
  SendMessage(client_, WM_MDIDESTROY, b);
  // With no children left, the separator goes too, leaving only the own item.
  EXPECT_EQ(GetMenuItemCount(window_menu_), 1) << "no children, no separator";
}

TEST_F(MdiTest, TileAndCascadeFollowTheWrittenRules) {
  const Rect area = GetClientRect(client_);
  ASSERT_EQ(area.Width(), 640);
  struct Row {
    const char* name;
    int count;
    bool vertical;
    std::vector<Rect> want;
  };
  const int h = area.Height();
  // Worked cases: three columns split 640 / 3 = 213, and the last column takes the remainder
  // (426..640). Five windows make two columns: the first holds 5 / 2 = 2 rows of h / 2 and the
  // last holds 3 rows of h / 3.
  const Row rows[] = {
      {"two side by side", 2, true, {{0, 0, 320, h}, {320, 0, 640, h}}},
      {"two stacked", 2, false, {{0, 0, 640, h / 2}, {0, h / 2, 640, h}}},
      {"three columns", 3, true, {{0, 0, 213, h}, {213, 0, 426, h}, {426, 0, 640, h}}},
      {"five: two columns, the last one holding three", 5, true,
       {{0, 0, 320, h / 2}, {0, h / 2, 320, h}, {320, 0, 640, h / 3}, {320, h / 3, 640, 2 * h / 3},
        {320, 2 * h / 3, 640, h}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TileRects(area, row.count, row.vertical), row.want);
  }
  // Cascade: 23-pixel steps, each the client less the steps of the others.
  const std::vector<Rect> cas = CascadeRects(area, 3);
  ASSERT_EQ(cas.size(), 3u);
  // With three windows each is 640 - 2 * 23 wide; the first sits at 0, and the third at 2 * 23 =
  // 46 reaches the right and bottom edges.
  EXPECT_EQ(cas[0], (Rect{0, 0, 640 - 46, h - 46}));
  EXPECT_EQ(cas[2], (Rect{46, 46, 640, h}));

  const Hwnd a = Child("Uno");
  const Hwnd b = Child("Dos");
  // The active child b is placed first, in the left column.
  SendMessage(client_, WM_MDITILE, MDITILE_VERTICAL);
  EXPECT_EQ(Place(b), (Rect{0, 0, 320, h})) << "the active child comes first";
  EXPECT_EQ(Place(a), (Rect{320, 0, 640, h}));
  SendMessage(client_, WM_MDICASCADE);
  // With two children there is one 23-pixel step, so each child is the client less 23 in both
  // directions.
  EXPECT_EQ(Place(a), (Rect{0, 0, 640 - 23, h - 23}));
  EXPECT_EQ(Place(b), (Rect{23, 23, 640, h})) << "the active child last, in front";
  driver_.SavePng(frame_, "/tmp/mdi_cascade.png");
}

TEST_F(MdiTest, IconsLieAlongTheBottomAndTilingLeavesTheirRowFree) {
  const Hwnd a = Child("Uno");
  const Hwnd b = Child("Dos");
  const Hwnd c = Child("Tres");
  // Minimised through the system command, in the order a then b, which sets their slots in the
  // icon row.
  SendMessage(a, WM_SYSCOMMAND, SC_MINIMIZE);
  SendMessage(b, WM_SYSCOMMAND, SC_MINIMIZE);
  EXPECT_TRUE(IsIconic(a));
  const Rect area = GetClientRect(client_);
  // Each icon is 19 + 8 = 27 high and 160 wide, laid left to right from the client's bottom-left
  // corner.
  const int icon_h = 19 + 8;
  EXPECT_EQ(Place(a), (Rect{0, area.bottom - icon_h, 160, area.bottom}));
  EXPECT_EQ(Place(b), (Rect{160, area.bottom - icon_h, 320, area.bottom}));
  // Only c is not iconic, so horizontal tiling gives it the full width and the height down to the
  // top of the icon row.
  SendMessage(client_, WM_MDITILE, MDITILE_HORIZONTAL);
  EXPECT_EQ(Place(c), (Rect{0, 0, 640, area.bottom - icon_h}));
  SendMessage(b, WM_SYSCOMMAND, SC_RESTORE);
  EXPECT_FALSE(IsIconic(b));
  // After b is restored, arranging the icons packs the one that remains, and a keeps the first
  // slot.
  SendMessage(client_, WM_MDIICONARRANGE);
  EXPECT_EQ(Place(a), (Rect{0, area.bottom - icon_h, 160, area.bottom}));
  driver_.SavePng(frame_, "/tmp/mdi_icons.png");
}

TEST_F(MdiTest, AMaximisedChildFillsTheClientAndPutsItsBoxesInTheFrameBar) {
  const Hwnd a = Child("Uno");
  // Item count of the bar before maximising; a maximised child adds four items and restoring it
  // takes them away.
  const int items = GetMenuItemCount(bar_);
  SendMessage(a, WM_SYSCOMMAND, SC_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(a));
  // The child's client area, mapped into client_ coordinates, equals the client's whole area, so
  // the child's borders and caption lie outside.
  EXPECT_EQ(MapWindowRect(a, client_, GetClientRect(a)), GetClientRect(client_));
  bool maximised = false;
  // With an LParam pointing at a bool, WM_MDIGETACTIVE also reports whether the active child is
  // maximised.
  EXPECT_EQ(static_cast<Hwnd>(SendMessage(client_, WM_MDIGETACTIVE, 0,
                                          reinterpret_cast<LParam>(&maximised))),
            a);
  EXPECT_TRUE(maximised);
  EXPECT_EQ(GetMenuItemCount(bar_), items + 4) << "system box and three buttons";
  // The first bar item added is the child's own system menu.
  EXPECT_EQ(GetSubMenu(bar_, 0), GetSystemMenu(a, false));
  driver_.SavePng(frame_, "/tmp/mdi_maximised.png");
  // A new child takes the maximised state over.
  const Hwnd b = Child("Dos");
  EXPECT_TRUE(IsZoomed(b));
  EXPECT_FALSE(IsZoomed(a));
  EXPECT_EQ(GetMenuItemCount(bar_), items + 4);
  // The close button of the bar closes the maximised child.
  driver_.WhenWindowOpens([](Hwnd) {});
  // The close button is the last bar item; a press and a release at its centre, followed by a
  // pump, let the bar handle the click.
  const Rect close = GetMenuItemRect(frame_, bar_, GetMenuItemCount(bar_) - 1);
  InjectMouse(WM_LBUTTONDOWN, {(close.left + close.right) / 2, (close.top + close.bottom) / 2});
  InjectMouse(WM_LBUTTONUP, {(close.left + close.right) / 2, (close.top + close.bottom) / 2});
  driver_.Pump();
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(Active(), a);
  // After b closes, a becomes active and is shown maximised.
  EXPECT_TRUE(IsZoomed(a)) << "the next child keeps the maximised state";
  SendMessage(a, WM_SYSCOMMAND, SC_RESTORE);
  // Restoring the last maximised child takes the four added items off the bar.
  EXPECT_EQ(GetMenuItemCount(bar_), items);
}

// A child's caption has minimise and maximise boxes beside its close box, drawn and answering
// the mouse; while it is maximised the frame's caption reads "Frame - [Child]".
TEST_F(MdiTest, TheCaptionsBoxesMinimiseAndMaximiseByMouseAndTheTitlesMerge) {
  // The frame's own title, which the merged title begins with.
  SetWindowText(frame_, "Ledgora");
  const Hwnd a = Child("Agenda");
  // Gives the child a known place and a 300 x 200 size, so the box positions can be worked out
  // from its window rect.
  MoveWindow(a, 10, 10, 300, 200, true);
  // The boxes inside the 4-pixel frame, two rows below the caption's top: close 16 wide at two
  // from the right edge, maximise two to its left, minimise against it.
  const Rect wr = GetWindowRect(a);
  const int top = wr.top + 4 + 2;
  const int close_left = wr.right - 4 - 18;
  // The maximise box starts 18 to the left of the close box, and the minimise box starts 16 to the
  // left of that, so the two touch.
  const Point max_box{close_left - 18, top};
  const Point min_box{max_box.x - 16, top};
  const BitmapPtr shot = driver_.Capture(frame_);
  const Rect fr = GetWindowRect(frame_);
  // Turns a box-relative offset into capture coordinates by subtracting the frame's screen origin.
  auto at = [&](Point box, int x, int y) {
    return shot->Pixel(box.x + x - fr.left, box.y + y - fr.top);
  };
  const ColorRef mark = GetSysColor(kColorBtnText);
  const ColorRef face = GetSysColor(kColorBtnFace);
  // Column 6 of each box: in the maximise box, rows 2 and 3 are its top edge, row 6 is the face
  // inside and row 10 its bottom; in the minimise box, row 9 is its bar.
  EXPECT_EQ(at(max_box, 6, 2), mark) << "the maximise box's thick top edge";
  EXPECT_EQ(at(max_box, 6, 3), mark);
  EXPECT_EQ(at(max_box, 6, 6), face) << "an empty window inside it";
  EXPECT_EQ(at(max_box, 6, 10), mark);
  EXPECT_EQ(at(min_box, 6, 9), mark) << "the minimise box's bar";
  EXPECT_EQ(at(min_box, 6, 6), face);
  driver_.SavePng(frame_, ::testing::TempDir() + "/mdi_caption_boxes.png");

  // Clicks at offset (8, 7), near the middle of a 16-wide box, then pumps so the non-client
  // handling runs.
  auto click = [&](Point box) {
    const Point p{box.x + 8, box.y + 7};
    InjectMouse(WM_LBUTTONDOWN, p);
    InjectMouse(WM_LBUTTONUP, p);
    driver_.Pump();
  };
  click(max_box);
  ASSERT_TRUE(IsZoomed(a));
  EXPECT_EQ(GetWindowText(frame_), "Ledgora - [Agenda]");
  driver_.SavePng(frame_, ::testing::TempDir() + "/mdi_caption_merged.png");
  // Renaming the maximised child rewrites the bracketed part of the frame's caption.
  SetWindowText(a, "Agenda 2011");
  EXPECT_EQ(GetWindowText(frame_), "Ledgora - [Agenda 2011]") << "follows the child's title";
  SetWindowText(frame_, "Contabilidad");
  EXPECT_EQ(GetWindowText(frame_), "Contabilidad - [Agenda 2011]") << "and the frame's own";
  // Restoring drops the bracketed suffix and leaves the frame's most recent own title.
  SendMessage(a, WM_SYSCOMMAND, SC_RESTORE);
  EXPECT_FALSE(IsZoomed(a));
  EXPECT_EQ(GetWindowText(frame_), "Contabilidad");

  click(min_box);
  EXPECT_TRUE(IsIconic(a));
  // The icon's minimise box restores it.
  const Rect icon = GetWindowRect(a);
  // The icon uses the same box layout, so its minimise box is found with the same offsets, taken
  // from the icon's window rect.
  click({icon.right - 4 - 18 - 18 - 16, icon.top + 4 + 2});
  EXPECT_FALSE(IsIconic(a));
  // Restoring puts the child back at the 300 x 200 place it held at (10, 10).
  EXPECT_EQ(Place(a), (Rect{10, 10, 310, 210}));
}

TEST_F(MdiTest, PastNineChildrenMoreWindowsOffersAChooserOfThemAll) {
  std::vector<Hwnd> kids;
  // Eleven children in creation order; the last one created is active.
  for (int i = 1; i <= 11; ++i) kids.push_back(Child(("Doc " + std::to_string(i)).c_str()));
  ASSERT_EQ(Active(), kids[10]);
  // Own item, separator, nine entries, "More windows...".
  ASSERT_EQ(GetMenuItemCount(window_menu_), 12);
  // Position 0 is the own item and position 1 the separator; positions 2..10 hold the nine
  // entries.
  EXPECT_EQ(GetMenuString(window_menu_, 2, MF_BYPOSITION), "&1 Doc 1");
  EXPECT_EQ(GetMenuString(window_menu_, 10, MF_BYPOSITION), "&9 Doc 11")
      << "an active child past the ninth takes the ninth entry";
  EXPECT_EQ(GetMenuState(window_menu_, 10, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(GetMenuString(window_menu_, 11, MF_BYPOSITION), "&M\xE1s ventanas...");
  // The chooser item takes the id that follows the ninth entry's.
  EXPECT_EQ(GetMenuItemID(window_menu_, 11), static_cast<int>(kFirstChild + 9));

  struct Row {
    const char* name;
    int pick;           // the list's item to select, -1: leave it
    int key;            // VK_RETURN or VK_ESCAPE
    int want_active;    // index into kids
  };
  // kids[4] is made iconic for the third row, and kids[10] is then activated so that the rows
  // start from a known active child.
  SendMessage(kids[4], WM_SYSCOMMAND, SC_MINIMIZE);
  SendMessage(client_, WM_MDIACTIVATE, kids[10]);
  const Row rows[] = {
      {"Enter on a chosen child activates it", 2, VK_RETURN, 2},
      {"Esc leaves the active one", 7, VK_ESCAPE, 2},
      {"an iconic child chosen is restored", 4, VK_RETURN, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string caption;
    std::vector<std::string> titles;
    int selected_at_start = -1;
    // Runs when the chooser dialog opens. It records the caption, every title in list control 100
    // and the starting selection, then selects the row's pick and presses the row's key.
    driver_.WhenWindowOpens([&](Hwnd dlg) {
      caption = GetWindowText(dlg);
      const Hwnd list = GetDlgItem(dlg, 100);
      const int n = static_cast<int>(SendMessage(list, LB_GETCOUNT));
      titles.clear();
      for (int i = 0; i < n; ++i) {
        char buf[64] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WParam>(i), reinterpret_cast<LParam>(buf));
        titles.push_back(buf);
      }
      selected_at_start = static_cast<int>(SendMessage(list, LB_GETCURSEL));
      if (row.pick >= 0) SendMessage(list, LB_SETCURSEL, static_cast<WParam>(row.pick));
      driver_.PressKey(row.key);
    });
    // Index of the active child in kids; the list is in creation order, so the list's starting
    // selection must equal it.
    const int before = static_cast<int>(
        std::find(kids.begin(), kids.end(), Active()) - kids.begin());
    // The handler has run by the time this call returns, as the checks right after it rely on.
    SendMessage(frame_, WM_COMMAND, kFirstChild + 9, 0);
    EXPECT_EQ(caption, "Seleccionar ventana");
    ASSERT_EQ(titles.size(), 11u);
    EXPECT_EQ(titles[0], "Doc 1");
    EXPECT_EQ(titles[10], "Doc 11");
    EXPECT_EQ(selected_at_start, before) << "the active child is selected";
    EXPECT_EQ(Active(), kids[static_cast<size_t>(row.want_active)]);
    // In the third row kids[4] was iconic; being chosen restores it.
    EXPECT_FALSE(IsIconic(Active()));
  }
  // Activations did not reorder the entries: position 4 still holds the third child.
  EXPECT_EQ(GetMenuString(window_menu_, 4, MF_BYPOSITION), "&3 Doc 3");
  SendMessage(client_, WM_MDIDESTROY, kids[10]);
  SendMessage(client_, WM_MDIDESTROY, kids[9]);
  // Own item, separator and nine entries; with nine children the chooser item goes.
  EXPECT_EQ(GetMenuItemCount(window_menu_), 11) << "nine children: no more entry";
}

TEST_F(MdiTest, AClientWithScrollBarsShowsThemWhileAChildLiesOutside) {
  // Replaces the fixture's client with one created with both scroll styles.
  DestroyWindow(client_);
  ClientCreateStruct ccs{window_menu_, kFirstChild};
  const Rect fr = GetClientRect(frame_);
  client_ = CreateWindow(kMdiClientClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN |
                         WS_HSCROLL | WS_VSCROLL, 0, 0, fr.Width(), fr.Height(), frame_, 0, &ccs);
  auto bars = [this] {
    // The client sets and clears WS_HSCROLL and WS_VSCROLL itself, so these style bits show which
    // bars are showing.
    const auto style = static_cast<uint32_t>(GetWindowLong(client_, GWL_STYLE));
    return std::string((style & WS_HSCROLL) ? "H" : "") + ((style & WS_VSCROLL) ? "V" : "");
  };
  EXPECT_EQ(bars(), "") << "no children, no bars";
  const Hwnd a = CreateMDIWindow(kChildClass, "Uno", 0, 10, 10, 200, 150, client_);
  // Read while no bar shows; the rows use its edges as the limits.
  const Rect full = GetClientRect(client_);
  struct Row {
    const char* name;
    Rect place;
    const char* bars;
  };
  const Row rows[] = {
      {"inside", {10, 10, 210, 160}, ""},
      {"past the right edge", {full.right - 50, 10, full.right + 150, 160}, "H"},
      {"past the bottom", {10, full.bottom - 20, 210, full.bottom + 130}, "V"},
      {"left of and above the origin", {-30, -30, 170, 120}, "HV"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MoveWindow(a, row.place.left, row.place.top, row.place.Width(), row.place.Height(), true);
    EXPECT_EQ(bars(), row.bars);
  }
  // Scrolling moves the children; at the end of the range the bars go again.
  MoveWindow(a, full.right - 50, 10, 200, 150, true);
  ScrollInfo si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(client_, SB_HORZ, &si));
  const Rect area = GetClientRect(client_);
  EXPECT_EQ(si.nMin, 0);
  // a's right edge is full.right + 150, so the range runs from 0 to that value less one.
  EXPECT_EQ(si.nMax, full.right + 150 - 1) << "the range spans the child";
  EXPECT_EQ(static_cast<int>(si.nPage), area.Width());
  // One line is 16 pixels; scrolling moves the children left by that much.
  SendMessage(client_, WM_HSCROLL, SB_LINEDOWN);
  EXPECT_EQ(Place(a).left, full.right - 50 - 16);
  SendMessage(client_, WM_HSCROLL, SB_BOTTOM);
  // SB_BOTTOM brings a's right edge to the client's right edge; the rect is read again because
  // removing the bar changes it.
  EXPECT_EQ(Place(a).right, GetClientRect(client_).right) << "scrolled to the end";
  EXPECT_EQ(bars(), "") << "now that it is inside, the bar goes";
  // A maximised child covers the client: no bars, whatever lies outside.
  const Hwnd b = CreateMDIWindow(kChildClass, "Dos", 0, full.right + 100, 10, 100, 100, client_);
  EXPECT_EQ(bars(), "H");
  SendMessage(b, WM_SYSCOMMAND, SC_MAXIMIZE);
  EXPECT_EQ(bars(), "");
  SendMessage(b, WM_SYSCOMMAND, SC_RESTORE);
  EXPECT_EQ(bars(), "H");
  // Only a remains, and it lies inside, so no bar is needed.
  SendMessage(client_, WM_MDIDESTROY, b);
  EXPECT_EQ(bars(), "");
  driver_.SavePng(frame_, "/tmp/mdi_scroll.png");
}

TEST_F(MdiTest, CtrlF6GoesToTheNextChildAndCtrlF4ClosesIt) {
  const Hwnd a = Child("Uno");
  const Hwnd b = Child("Dos");
  const Hwnd c = Child("Tres");
  // PressKey(vk, shift, ctrl) with Ctrl held; c, created last, starts active.
  driver_.PressKey(VK_F6, false, true);
  EXPECT_EQ(Active(), b);
  driver_.PressKey(VK_F6, false, true);
  EXPECT_EQ(Active(), a);
  // Each Ctrl+F6 sent the child it left to the back: c, then b. Ctrl+Shift+F6 takes the back one.
  driver_.PressKey(VK_F6, true, true);
  EXPECT_EQ(Active(), b) << "Ctrl+Shift+F6 goes back";
  // Ctrl+F4 closes the active child b; c is left alone, and some child is still active.
  driver_.PressKey(VK_F4, false, true);
  EXPECT_FALSE(IsWindow(b));
  EXPECT_TRUE(IsWindow(c));
  EXPECT_NE(Active(), 0u);
}

}  // namespace
}  // namespace xb::gui::testing
