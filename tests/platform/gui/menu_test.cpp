// Menus: the handle calls, the bar in the frame, the menu loop driven by mouse and keys, pop-ups
// tracked at a point, owner-drawn items, the system menu and accelerator tables.
#include <functional>
#include <string>

#include "platform/gui/gdi_handles.h"
#include "platform/gui/menu.h"
#include "platform/xbase/text.h"
#include "tests/platform/gui/window_fixture.h"

namespace xb::gui::testing {
namespace {

// Command ids of the Archivo and Editar items, recorded by the frame's procedure when chosen.
constexpr uint32_t kNew = 101, kOpen = 102, kSave = 103, kExit = 104, kCut = 201, kPaste = 202;

// Builds a two-popup bar on a frame whose procedure logs commands, system commands, popup openings
// and selections, for the tests to compare.
class MenuTest : public GuiTest {
 protected:
  // A frame with "&Archivo" (Nuevo, Abrir, grayed Guardar, separator, Salir) and "&Editar"
  // (Cortar, a submenu "&Pegar especial" with Pegar).
  MenuTest() {
    file_ = CreatePopupMenu();
    AppendMenu(file_, MF_STRING, kNew, "&Nuevo\tCtrl+N");
    AppendMenu(file_, MF_STRING, kOpen, "&Abrir...");
    // Guardar starts grayed; the tests use it to show that a grayed item is never chosen.
    AppendMenu(file_, MF_STRING | MF_GRAYED, kSave, "&Guardar");
    AppendMenu(file_, MF_SEPARATOR, 0);
    AppendMenu(file_, MF_STRING, kExit, "&Salir");
    edit_ = CreatePopupMenu();
    AppendMenu(edit_, MF_STRING, kCut, "Cor&tar");
    special_ = CreatePopupMenu();
    AppendMenu(special_, MF_STRING, kPaste, "&Pegar");
    // special_ becomes the second item of edit_, nesting a submenu two levels below the bar.
    AppendMenu(edit_, MF_POPUP, special_, "Pegar &especial");
    bar_ = CreateMenu();
    AppendMenu(bar_, MF_POPUP, file_, "&Archivo");
    AppendMenu(bar_, MF_POPUP, edit_, "&Editar");
    frame_ = MakeWindow([this](Hwnd, uint32_t m, WParam w, LParam l) -> std::optional<LResult> {
      if (m == WM_COMMAND) commands_.push_back(LoWord(w));
      // The low four bits are masked off, leaving the SC_ value alone.
      if (m == WM_SYSCOMMAND) syscommands_.push_back(static_cast<uint32_t>(w & 0xFFF0));
      // The WParam of WM_INITMENUPOPUP is the popup being opened; the log shows which popups were
      // opened.
      if (m == WM_INITMENUPOPUP) popups_.push_back(static_cast<Hmenu>(w));
      // The low word is the selected item; it is 0 in the WM_MENUSELECT that ends the loop.
      if (m == WM_MENUSELECT) selects_.push_back(LoWord(w));
      // When menuchar_ is set it decides the answer to WM_MENUCHAR; otherwise the default handling
      // applies.
      if (m == WM_MENUCHAR && menuchar_) return menuchar_(w, l);
      // With keep_open_ set, WM_CLOSE is answered with 0 and not passed on, so the frame survives
      // a Cerrar from the system menu.
      if (m == WM_CLOSE && keep_open_) return 0;
      return std::nullopt;
    });
    SetMenu(frame_, bar_);
  }

  // Keys pressed one after another, all queued before the loop runs them.
  struct Stroke {
    int vk;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
  };
  // Sets the modifiers for each stroke, then presses and releases its key. Every stroke is queued
  // before the one Pump, so a menu loop started by one key finds the others already waiting.
  void Keys(const std::vector<Stroke>& strokes) {
    for (const Stroke& s : strokes) {
      SetKeyDown(VK_MENU, s.alt);
      SetKeyDown(VK_CONTROL, s.ctrl);
      SetKeyDown(VK_SHIFT, s.shift);
      InjectKey(s.vk, true);
      InjectKey(s.vk, false);
    }
    // All modifiers are released afterwards, so no later stroke sees a key still held.
    SetKeyDown(VK_MENU, false);
    SetKeyDown(VK_CONTROL, false);
    SetKeyDown(VK_SHIFT, false);
    driver_.Pump();
  }

  static Point Centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // Press and release at one screen point with no pump; callers pump when the click should be
  // handled.
  static void ClickScreen(Point p) {
    InjectMouse(WM_LBUTTONDOWN, p);
    InjectMouse(WM_LBUTTONUP, p);
  }

  Hmenu bar_ = 0, file_ = 0, edit_ = 0, special_ = 0;
  Hwnd frame_ = 0;
  std::vector<uint32_t> commands_, syscommands_, selects_;
  std::vector<Hmenu> popups_;
  std::function<LResult(WParam, LParam)> menuchar_;
  bool keep_open_ = false;  // WM_CLOSE leaves the frame
};

TEST_F(MenuTest, HandleCallsChangeItemsAsWindowsDoes) {
  EXPECT_TRUE(IsMenu(bar_));
  EXPECT_GT(bar_, 0xFFFFu) << "a menu handle never looks like a command id";
  EXPECT_EQ(GetMenuItemCount(file_), 5);
  EXPECT_EQ(GetSubMenu(bar_, 1), edit_);
  EXPECT_EQ(GetMenuItemID(bar_, 0), 0xFFFFFFFFu) << "a submenu item has no command";
  EXPECT_EQ(GetMenuItemID(file_, 1), kOpen);
  EXPECT_EQ(GetMenuString(bar_, kPaste, MF_BYCOMMAND), "&Pegar") << "found in a submenu";
  // edit_ holds two items, so the state is 2 << 8 combined with MF_POPUP.
  EXPECT_EQ(GetMenuState(bar_, 1, MF_BYPOSITION), (2u << 8) | MF_POPUP) << "count in high byte";
  // CheckMenuItem returns the previous check state: 0 the first time, MF_CHECKED after checking.
  EXPECT_EQ(CheckMenuItem(file_, kNew, MF_CHECKED), 0);
  EXPECT_EQ(CheckMenuItem(file_, kNew, MF_UNCHECKED), static_cast<int>(MF_CHECKED));
  // EnableMenuItem also returns the previous state, or -1 when the id (999 here) is not in the
  // menu.
  EXPECT_EQ(EnableMenuItem(file_, kSave, MF_ENABLED), static_cast<int>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(file_, 999, MF_GRAYED), -1);
  // file_ is New, Open, Save, separator, Exit; inserting before kExit puts 105 at position 4.
  EXPECT_TRUE(InsertMenu(file_, kExit, MF_BYCOMMAND | MF_STRING, 105, "&Imprimir"));
  EXPECT_EQ(GetMenuItemID(file_, 4), 105u) << "inserted before the command";
  EXPECT_TRUE(InsertMenu(file_, 0, MF_BYPOSITION | MF_STRING, 106, "&Primero"));
  EXPECT_EQ(GetMenuItemID(file_, 0), 106u);
  // Replaces both the id and the text of the item found by id 106.
  EXPECT_TRUE(ModifyMenu(file_, 106, MF_BYCOMMAND | MF_STRING, 107, "&Otro"));
  EXPECT_EQ(GetMenuString(file_, 0, MF_BYPOSITION), "&Otro");
  EXPECT_TRUE(DeleteMenu(file_, 107, MF_BYCOMMAND));
  // Checks kOpen as a radio item in the range kNew..kOpen; the call fails when the chosen id lies
  // outside the range.
  EXPECT_TRUE(CheckMenuRadioItem(file_, kNew, kOpen, kOpen, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(file_, kOpen, MF_BYCOMMAND) & (MF_CHECKED | MFT_RADIOCHECK),
            MF_CHECKED | MFT_RADIOCHECK);
  EXPECT_FALSE(CheckMenuRadioItem(file_, kNew, kOpen, kExit, MF_BYCOMMAND));

  MenuItemInfo info;
  info.fMask = MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
  // true means by position; position 1 of the bar is Editar.
  ASSERT_TRUE(GetMenuItemInfo(bar_, 1, true, &info));
  EXPECT_EQ(info.hSubMenu, edit_);
  EXPECT_EQ(info.dwTypeData, "&Editar");
  // Only the state and the string are applied, so the item is grayed and renamed and its submenu
  // stays.
  MenuItemInfo change;
  change.fMask = MIIM_STATE | MIIM_STRING;
  change.fState = MFS_GRAYED;
  change.dwTypeData = "&Edición";
  ASSERT_TRUE(SetMenuItemInfo(bar_, 1, true, change));
  EXPECT_EQ(GetMenuState(bar_, 1, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);

  // The background reaches the submenus only when asked.
  const Hgdi brush = HandleOf(CreateSolidBrush(Rgb(200, 220, 240)));
  MenuInfo mi;
  mi.fMask = MIM_BACKGROUND | MIM_APPLYTOSUBMENUS;
  mi.hbrBack = brush;
  // With MIM_APPLYTOSUBMENUS the brush reaches special_, two levels below the bar.
  ASSERT_TRUE(SetMenuInfo(bar_, mi));
  MenuInfo read;
  read.fMask = MIM_BACKGROUND;
  ASSERT_TRUE(GetMenuInfo(special_, &read));
  EXPECT_EQ(read.hbrBack, brush);

  // RemoveMenu leaves the submenu alive, DeleteMenu destroys it.
  EXPECT_TRUE(RemoveMenu(edit_, 1, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(special_));
  AppendMenu(edit_, MF_POPUP, special_, "Pegar &especial");
  // Deleting Editar from the bar destroys edit_ and, through it, the special_ that was attached
  // again.
  EXPECT_TRUE(DeleteMenu(bar_, 1, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(edit_));
  EXPECT_FALSE(IsMenu(special_));
  EXPECT_TRUE(DestroyMenu(file_));
  // The second destroy fails because the handle no longer names a menu.
  EXPECT_FALSE(DestroyMenu(file_));
}

TEST_F(MenuTest, TheBarTakesARowOfTheFrameAndIsDrawnInTheMenuColour) {
  const Rect window = GetWindowRect(frame_);
  // 300 x 200 window: 4-pixel frame, 19-pixel caption, 19-pixel bar.
  EXPECT_EQ(GetClientRect(frame_).Height(), window.Height() - 8 - 19 - 19);
  EXPECT_EQ(GetMenuBarHeight(frame_), 19);
  const BitmapPtr image = driver_.Capture(frame_);
  // Capture coordinates are window-relative: y = 4 border + 19 caption + 9 is mid-bar, and x = 200
  // lies past both titles.
  EXPECT_EQ(image->Pixel(200, 4 + 19 + 9), GetSysColor(kColorMenu)) << "right of the titles";
  driver_.SavePng(frame_, "/tmp/menu_bar.png");
  // top + 30 falls in the bar's rows 23..41, so the hit test answers HTMENU.
  EXPECT_EQ(SendMessage(frame_, WM_NCHITTEST, 0, MakeLParam(window.left + 200, window.top + 30)),
            HTMENU);
  // Removing the bar returns its 19 rows to the client area.
  SetMenu(frame_, 0);
  EXPECT_EQ(GetClientRect(frame_).Height(), window.Height() - 8 - 19);
  EXPECT_TRUE(IsMenu(bar_)) << "SetMenu does not destroy the old bar";
}

TEST_F(MenuTest, ClickingTheBarOpensThePopupAndAnItemSendsItsCommand) {
  std::vector<Hwnd> shown;
  // Runs when the popup opens, inside the click's menu loop; the checks and clicks happen here
  // because the loop keeps control until it ends.
  driver_.WhenWindowOpens([&](Hwnd popup) {
    shown = ShownPopupMenus();
    EXPECT_EQ(GetClassName(popup), "#32768");
    EXPECT_EQ(GetWindowRect(popup).top, GetMenuItemRect(frame_, bar_, 0).bottom)
        << "the popup hangs below its title";
    driver_.SavePng(frame_, "/tmp/menu_bar_open.png");
    driver_.SavePng(popup, "/tmp/menu_popup.png");
    // A click on the grayed item does nothing; one on "Abrir" chooses it.
    ClickScreen(Centre(GetMenuItemRect(frame_, file_, 2)));
    driver_.Pump();
    EXPECT_TRUE(IsMenuLoopRunning());
    EXPECT_EQ(GetActiveWindow(), frame_) << "a click on a pop-up menu does not activate it";
    // Position 1 is Abrir; choosing it ends the loop.
    ClickScreen(Centre(GetMenuItemRect(frame_, file_, 1)));
    driver_.Pump();
  });
  // ClickAt takes client coordinates, so the screen centre of the first title is converted.
  driver_.ClickAt(frame_, ScreenToClient(frame_, Centre(GetMenuItemRect(frame_, bar_, 0))));
  driver_.Pump();
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_FALSE(IsMenuLoopRunning());
  EXPECT_TRUE(ShownPopupMenus().empty());
  EXPECT_EQ(commands_, std::vector<uint32_t>{kOpen});
  EXPECT_EQ(popups_, std::vector<Hmenu>{file_});
  EXPECT_FALSE(selects_.empty());
  EXPECT_EQ(selects_.back(), 0u) << "the loop ends with WM_MENUSELECT 0xFFFF / 0";
}

TEST_F(MenuTest, KeyboardWalksTheBarAndItsPopups) {
  struct Row {
    const char* name;
    std::vector<Stroke> keys;
    std::vector<uint32_t> commands;
  };
  // Traced: F10 highlights Archivo and the first Down opens it on Nuevo; two Downs reach Abrir,
  // then the grayed Guardar; a fourth passes the separator to Salir. In the third row, Enter on
  // Guardar chooses nothing and two Escapes close the popup and then the bar.
  const Row rows[] = {
      {"Alt then Enter opens the first popup, Enter chooses its first item",
       {{VK_MENU}, {VK_RETURN}, {VK_RETURN}}, {kNew}},
      {"Down skips the grayed item's choice and the separator", 
       {{VK_F10}, {VK_DOWN}, {VK_DOWN}, {VK_DOWN}, {VK_DOWN}, {VK_RETURN}}, {kExit}},
      {"a grayed item cannot be chosen", {{VK_F10}, {VK_DOWN}, {VK_DOWN}, {VK_DOWN}, {VK_RETURN},
                                          {VK_ESCAPE}, {VK_ESCAPE}}, {}},
      {"Alt+letter opens by mnemonic, a letter chooses", {{'A', true}, {'S'}}, {kExit}},
      {"Right moves to the next popup; Right opens a submenu",
       {{'A', true}, {VK_RIGHT}, {VK_DOWN}, {VK_RIGHT}, {VK_RETURN}}, {kPaste}},
      {"Left closes the submenu, Esc twice leaves", 
       {{'E', true}, {'E'}, {VK_LEFT}, {VK_ESCAPE}, {VK_ESCAPE}}, {}},
      {"Escape leaves from the bar", {{VK_MENU}, {VK_ESCAPE}}, {}},
  };
  // Row five: Right moves from Archivo's popup to Editar's, Down reaches Pegar especial, Right
  // opens it and Enter chooses Pegar. Row six: 'E' on Editar opens the submenu item, and Left
  // closes it again.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The frame and its logs persist across rows, so only the command log is cleared for each one.
    commands_.clear();
    Keys(row.keys);
    // Every key was queued at once in the loop; whatever is left ends by starvation.
    EXPECT_FALSE(IsMenuLoopRunning());
    EXPECT_EQ(commands_, row.commands);
  }
}

TEST_F(MenuTest, KeysQueuedTogetherRunInOneLoop) {
  // Alt highlights the bar, Right moves to Editar, Down opens it on Cortar and Enter chooses it;
  // only edit_ gets WM_INITMENUPOPUP.
  Keys({{VK_MENU}, {VK_RIGHT}, {VK_DOWN}, {VK_RETURN}});
  EXPECT_EQ(commands_, std::vector<uint32_t>{kCut});
  EXPECT_EQ(popups_, std::vector<Hmenu>{edit_});
}

TEST_F(MenuTest, UnknownLettersAskTheOwnerThroughMenuChar) {
  // Checks the character and the open popup, then answers with position 4 (Salir) in the low word
  // and MNC_EXECUTE in the high word.
  menuchar_ = [this](WParam w, LParam l) -> LResult {
    EXPECT_EQ(LoWord(w), 'x');
    EXPECT_EQ(static_cast<Hmenu>(l), file_);
    return static_cast<LResult>(MakeWParam(4, MNC_EXECUTE));  // "Salir"
  };
  // Alt pressed and released highlights the bar, Return opens Archivo, and 'x' matches no mnemonic
  // there, so the owner is asked.
  InjectKey(VK_MENU, true);
  InjectKey(VK_MENU, false);
  InjectKey(VK_RETURN, true);
  InjectChar('x');
  driver_.Pump();
  EXPECT_EQ(commands_, std::vector<uint32_t>{kExit});
}

TEST_F(MenuTest, TrackPopupMenuReturnsTheCommandAndPlacesTheMenuByItsFlags) {
  struct Row {
    const char* name;
    uint32_t flags;
    Point at;
    Point corner;  // expected top-left of the popup window, from its size (w, h) below
    bool right, bottom;
  };
  // Right or bottom alignment subtracts the popup's measured width or height from the point. The
  // last row passes no flags but, at a point near the screen's corner, expects both subtractions.
  const Row rows[] = {
      {"left top", TPM_LEFTALIGN | TPM_TOPALIGN, {300, 200}, {300, 200}, false, false},
      {"right aligned", TPM_RIGHTALIGN, {300, 200}, {300, 200}, true, false},
      {"bottom aligned", TPM_BOTTOMALIGN, {300, 200}, {300, 200}, false, true},
      {"kept on the screen", 0, {1020, 760}, {1020, 760}, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Rect seen;
    // Records where the popup opened, then clicks position 4 (Salir) to end the loop.
    driver_.WhenWindowOpens([&](Hwnd popup) {
      seen = GetWindowRect(popup);
      ClickScreen(Centre(GetMenuItemRect(frame_, file_, 4)));
      driver_.Pump();
    });
    const int cmd = TrackPopupMenu(file_, row.flags | TPM_RETURNCMD, row.at.x, row.at.y, frame_);
    EXPECT_EQ(cmd, static_cast<int>(kExit));
    const Point want{row.right ? row.corner.x - seen.Width() : row.corner.x,
                     row.bottom ? row.corner.y - seen.Height() : row.corner.y};
    EXPECT_EQ(seen.left, want.x);
    EXPECT_EQ(seen.top, want.y);
  }
  EXPECT_TRUE(commands_.empty()) << "TPM_RETURNCMD sends nothing";
  // Without TPM_RETURNCMD the command is posted; a starved loop is a cancel.
  EXPECT_EQ(TrackPopupMenu(file_, 0, 10, 10, frame_), 0);
  driver_.WhenWindowOpens([&](Hwnd) {
    Keys({{VK_DOWN}, {VK_RETURN}});
  });
  // Without TPM_RETURNCMD the call returns nonzero, and the posted command arrives only after the
  // Pump.
  EXPECT_EQ(TrackPopupMenu(file_, 0, 10, 10, frame_), 1);
  driver_.Pump();
  EXPECT_EQ(commands_, std::vector<uint32_t>{kNew});
}

TEST_F(MenuTest, ALetterChoosesItsItemInATrackedPopup) {
  // 'S' is the mnemonic of Salir, the only item whose letter matches.
  driver_.WhenWindowOpens([&](Hwnd) { Keys({{'S'}}); });
  EXPECT_EQ(TrackPopupMenu(file_, TPM_RETURNCMD, 10, 10, frame_), static_cast<int>(kExit));
}

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwnerWithTheMenuHandle) {
  std::vector<uint32_t> measured;
  DrawItemStruct drawn;
  // The owner sizes every owner-drawn item at 120 x 30, paints it green and keeps a copy of the
  // draw struct.
  const Hwnd owner = MakeWindow([&](Hwnd, uint32_t m, WParam, LParam l) -> std::optional<LResult> {
    if (m == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MeasureItemStruct*>(l);
      measured.push_back(mis->itemID);
      mis->itemWidth = 120;
      mis->itemHeight = 30;
      return 1;
    }
    if (m == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DrawItemStruct*>(l);
      drawn = *dis;
      // In this platform hDC points at a Dc object, which FillRect takes by reference.
      Dc& dc = *reinterpret_cast<Dc*>(dis->hDC);
      FillRect(dc, Rect{dis->left, dis->top, dis->right, dis->bottom},
               *CreateSolidBrush(Rgb(0, 128, 0)));
      return 1;
    }
    return std::nullopt;
  }, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {500, 100, 700, 300});
  const Hmenu pop = CreatePopupMenu();
  // An owner-drawn item with no text, carrying 0xABCD as item data that comes back in WM_DRAWITEM.
  AppendMenu(pop, MF_OWNERDRAW, 301, {}, 0xABCD);
  ColorRef inside = 0;
  Rect item;
  // Reads the pixel at the item's centre in the popup's client coordinates, then Escape ends the
  // loop.
  driver_.WhenWindowOpens([&](Hwnd popup) {
    item = GetMenuItemRect(owner, pop, 0);
    const Point c = ScreenToClient(popup, Centre(item));
    inside = driver_.Pixel(popup, c.x, c.y);
    Keys({{VK_ESCAPE}});
  });
  TrackPopupMenu(pop, TPM_RETURNCMD, 520, 120, owner);
  EXPECT_EQ(measured, std::vector<uint32_t>{301});
  EXPECT_EQ(item.Height(), 30);
  // The width check allows the popup to make the item wider than the 120 the owner asked for.
  EXPECT_GE(item.Width(), 120);
  EXPECT_EQ(drawn.CtlType, ODT_MENU);
  EXPECT_EQ(drawn.hwndItem, pop) << "hwndItem carries the menu handle";
  EXPECT_EQ(drawn.itemData, 0xABCDu);
  EXPECT_EQ(inside, Rgb(0, 128, 0));
}

TEST_F(MenuTest, SystemMenuFollowsTheWindowAndSendsSysCommands) {
  const Hmenu sys = GetSystemMenu(frame_, false);
  ASSERT_NE(sys, 0u);
  EXPECT_EQ(GetSystemMenu(frame_, false), sys) << "one copy per window";
  // Menu strings are kept in cp1252, so the expected UTF-8 text is converted before comparing.
  EXPECT_EQ(GetMenuString(sys, SC_SIZE, MF_BYCOMMAND), Cp1252FromUtf8("&Tamaño"));
  driver_.WhenWindowOpens([&](Hwnd popup) {
    driver_.SavePng(popup, "/tmp/menu_system.png");
    EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED)
        << "a normal window cannot be restored";
    EXPECT_EQ(GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    Keys({{'X'}});  // "Ma&ximizar"
  });
  // Alt+Space opens the system menu (SC_KEYMENU), and 'X' in the handler chooses maximise.
  Keys({{VK_SPACE, true}});
  driver_.Pump();
  EXPECT_EQ(syscommands_, (std::vector<uint32_t>{SC_KEYMENU, SC_MAXIMIZE}));
  EXPECT_TRUE(IsZoomed(frame_));
  // Passing true returns 0 and destroys the window's copy.
  EXPECT_EQ(GetSystemMenu(frame_, true), 0u);
  EXPECT_FALSE(IsMenu(sys)) << "revert throws the copy away";
}

TEST_F(MenuTest, ThePressOnTheCaptionIconOpensTheSystemMenuAsAltSpaceDoes) {
  const Rect wr = GetWindowRect(frame_);
  const int frame = 4;  // a sizing border
  // Centre of the caption icon: the 16-pixel icon box starts 2 pixels across and 1 down from the
  // 4-pixel border, and + 8 reaches its middle.
  const Point icon{wr.left + frame + 2 + 8, wr.top + frame + 1 + 8};
  EXPECT_EQ(SendMessage(frame_, WM_NCHITTEST, 0, MakeLParam(icon.x, icon.y)), HTSYSMENU);
  EXPECT_EQ(SendMessage(frame_, WM_NCHITTEST, 0, MakeLParam(icon.x + 20, icon.y)), HTCAPTION);
  const Hmenu sys = GetSystemMenu(frame_, false);
  // Keeps the frame alive through the Cerrar and double-click rows.
  keep_open_ = true;
  struct Row {
    const char* name;
    std::function<void(Hwnd popup)> in_menu;
    std::vector<uint32_t> syscommands;
  };
  // Builds a handler that clicks the item whose id is cmd, found by scanning positions, then
  // pumps.
  auto click_item = [&](uint32_t cmd) {
    return [&, cmd](Hwnd) {
      for (int i = 0; i < GetMenuItemCount(sys); ++i) {
        if (GetMenuItemID(sys, i) == cmd) ClickScreen(Centre(GetMenuItemRect(frame_, sys, i)));
      }
      driver_.Pump();
    };
  };
  const Row rows[] = {
      {"a click on Minimizar", click_item(SC_MINIMIZE), {SC_MOUSEMENU, SC_MINIMIZE}},
      {"a click on Cerrar", click_item(SC_CLOSE), {SC_MOUSEMENU, SC_CLOSE}},
      {"the icon again at once is a double click: close",
       [&](Hwnd) { ClickScreen(icon); driver_.Pump(); }, {SC_MOUSEMENU, SC_CLOSE}},
      {"the icon again later closes the menu", [&](Hwnd) {
         // Advancing the clock 600 ms first keeps this second click from counting as a double
         // click.
         driver_.AdvanceClock(600);
         ClickScreen(icon);
         driver_.Pump();
       }, {SC_MOUSEMENU}},
      {"Esc closes the menu", [&](Hwnd) { Keys({{VK_ESCAPE}}); }, {SC_MOUSEMENU}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    syscommands_.clear();
    std::string first_item;
    Rect popup_rect;
    driver_.WhenWindowOpens([&](Hwnd popup) {
      popup_rect = GetWindowRect(popup);
      first_item = Utf8FromCp1252(GetMenuString(sys, 0, MF_BYPOSITION));
      row.in_menu(popup);
    });
    ClickScreen(icon);
    driver_.Pump();
    EXPECT_EQ(first_item, "&Restaurar") << "the system menu, in Spanish";
    // The popup's top is the client's top less the bar's height, so it hangs from the bottom of
    // the caption.
    EXPECT_EQ(popup_rect.top, ClientToScreen(frame_, {0, 0}).y - GetMenuBarHeight(frame_))
        << "under the caption";
    EXPECT_LE(popup_rect.left, icon.x);
    EXPECT_EQ(syscommands_, row.syscommands);
    EXPECT_FALSE(IsMenuLoopRunning());
    // Undoes the minimise from the first row, so each row starts from a normal window.
    ShowWindow(frame_, SW_RESTORE);
  }
}

TEST_F(MenuTest, TheCaptionShowsItsIconOnlyWithASystemMenuAndNoModalFrame) {
  struct Row {
    const char* name;
    uint32_t style;
    uint32_t ex_style;
    bool icon;
  };
  const Row rows[] = {
      {"a main window", WS_OVERLAPPEDWINDOW, 0, true},
      {"without a system menu", WS_OVERLAPPED | WS_CAPTION, 0, false},
      {"a dialog's modal frame", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, false},
      {"a tool window", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // No title: only the icon may be drawn near the caption's left end.
    const Hwnd w = CreateWindowEx(row.ex_style, kClass, "", row.style | WS_VISIBLE, 10, 10, 200,
                                  100, 0, 0);
    ASSERT_NE(w, 0u);
    driver_.Pump();
    const Rect wr = GetWindowRect(w);
    // The border width differs by style, so it is read as the offset of the client's origin from
    // the window's left edge.
    const int border = ClientToScreen(w, {0, 0}).x - wr.left;
    const Point at{border + 2 + 8, border + 1 + 8};  // the icon's middle, window coordinates
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MakeLParam(wr.left + at.x, wr.top + at.y)),
              row.icon ? HTSYSMENU : HTCAPTION);
    const BitmapPtr shot = driver_.Capture(w);
    const ColorRef caption = GetSysColor(kColorActiveCaption);
    int differing = 0;
    // Scans a 13 x 13 block around the icon's middle; with an icon, more than 40 of those 169
    // pixels must differ from the caption colour.
    for (int dy = -6; dy <= 6; ++dy) {
      for (int dx = -6; dx <= 6; ++dx) differing += shot->Pixel(at.x + dx, at.y + dy) != caption;
    }
    if (row.icon) {
      EXPECT_GT(differing, 40) << "the icon is drawn";
      driver_.SavePng(w, "/tmp/caption_icon.png");
    } else {
      EXPECT_EQ(differing, 0) << "the caption's colour alone";
    }
    DestroyWindow(w);
  }
}

TEST_F(MenuTest, AWindowsOwnIconIsDrawnInItsCaptionAtSixteenPixels) {
  // A 32 x 32 icon: green, but for a transparent left half.
  auto icon = std::make_shared<Icon>();
  icon->color = std::make_shared<Bitmap>(32, 32, Rgb(0, 160, 0));
  icon->mask = std::make_shared<Bitmap>(32, 32, kBlack, true);
  // White mask pixels make the left half transparent.
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 16; ++x) icon->mask->SetPixel(x, y, kWhite);
  }
  const Hwnd w = CreateWindowEx(0, kClass, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                0, 0);
  ASSERT_NE(w, 0u);
  const int border = ClientToScreen(w, {0, 0}).x - GetWindowRect(w).left;
  const Point box{border + 2, border + 1};  // the icon's top left corner, window coordinates
  // Scans columns -2..17, so green spilling outside the 16-pixel box would also show up.
  const auto green_in_box = [&] {
    driver_.Pump();
    const BitmapPtr shot = driver_.Capture(w);
    std::vector<int> columns;  // the columns of the box with green in them
    for (int x = -2; x < 18; ++x) {
      bool green = false;
      for (int y = 0; y < 16; ++y) green |= shot->Pixel(box.x + x, box.y + y) == Rgb(0, 160, 0);
      if (green) columns.push_back(x);
    }
    return columns;
  };
  EXPECT_TRUE(green_in_box().empty()) << "the application's icon";
  SetWindowIcon(w, icon);
  EXPECT_EQ(GetWindowIcon(w), icon);
  std::vector<int> right_half;
  // Scaled from 32 to 16, the opaque right half (source columns 16..31) lands on columns 8..15.
  for (int x = 8; x < 16; ++x) right_half.push_back(x);
  EXPECT_EQ(green_in_box(), right_half) << "halved, its transparent half showing the caption";
  driver_.SavePng(w, "/tmp/caption_own_icon.png");
  SetWindowIcon(w, nullptr);
  EXPECT_TRUE(green_in_box().empty()) << "the application's icon again";
  DestroyWindow(w);
}

TEST_F(MenuTest, AcceleratorsBecomeCommandsInTheLoop) {
  // Each entry is flags, key and command; without FVIRTKEY the key is matched as a character.
  const Haccel table = CreateAcceleratorTable({
      {FVIRTKEY | FCONTROL, 'N', kNew},
      {FVIRTKEY | FSHIFT, VK_F3, kOpen},
      {FVIRTKEY | FALT, 'X', kExit},
      {FVIRTKEY | FCONTROL, 'G', kSave},  // its item is grayed
      {0, '+', kCut},                     // a character
  });
  ASSERT_NE(table, 0u);
  SetWindowAccelerators(frame_, table);
  struct Row {
    const char* name;
    Stroke key;
    std::vector<uint32_t> commands;
  };
  const Row rows[] = {
      {"Ctrl+N", {'N', false, true}, {kNew}},
      {"N alone is no accelerator", {'N'}, {}},
      {"Shift+F3", {VK_F3, false, false, true}, {kOpen}},
      {"Ctrl+Shift+F3 is not Shift+F3", {VK_F3, false, true, true}, {}},
      {"Alt+X", {'X', true}, {kExit}},
      {"a grayed item's accelerator does nothing", {'G', false, true}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    commands_.clear();
    // The modifiers are read when the key is handled: held while the loop runs it.
    driver_.PressKey(row.key.vk, row.key.shift, row.key.ctrl, row.key.alt);
    EXPECT_EQ(commands_, row.commands);
  }
  commands_.clear();
  // The character accelerator is triggered by a character message, not by a virtual key.
  InjectChar('+');
  driver_.Pump();
  EXPECT_EQ(commands_, std::vector<uint32_t>{kCut});
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  // Destroying the table also detaches it from the window, and a second destroy fails.
  EXPECT_EQ(GetWindowAccelerators(frame_), 0u);
  EXPECT_FALSE(DestroyAcceleratorTable(table));
}

TEST_F(MenuTest, MenusFromTheResourceScriptBuildABar) {
  // The script holds one popup with three items (grayed, separator, checked) and a HELP item on
  // the bar.
  auto loaded = ResourceModule::Parse(
      "menus", "MAIN MENU\nBEGIN\n POPUP \"&Archivo\"\n BEGIN\n  MENUITEM \"&Salir\", 100, GRAYED\n"
      "  MENUITEM SEPARATOR\n  MENUITEM \"&Otro\", 101, CHECKED\n END\n"
      " MENUITEM \"A&yuda\", 200, HELP\nEND\n",
      [](std::string_view) { return std::nullopt; });
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  // LoadMenu reads from the library set here, which is cleared again straight after.
  SetResourceLibrary(loaded.module);
  const Hmenu m = LoadMenu("MAIN");
  SetResourceLibrary(nullptr);
  ASSERT_NE(m, 0u);
  const Hmenu sub = GetSubMenu(m, 0);
  EXPECT_EQ(GetMenuItemCount(sub), 3);
  EXPECT_EQ(GetMenuState(sub, 100, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  // By position, item 1 is the separator.
  EXPECT_EQ(GetMenuState(sub, 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(sub, 101, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  SetMenu(frame_, m);
  // The help item sits at the right end of the bar.
  const Rect help = GetMenuItemRect(frame_, m, 1);
  // The help item's right edge is one 4-pixel border inside the window's right edge.
  EXPECT_EQ(help.right, GetWindowRect(frame_).right - 4);
}

}  // namespace
}  // namespace xb::gui::testing
