// The kit's menu objects on a window (commands to actions, when blocks, status messages,
// accelerators of items, pop-ups at a point) and the MDI frame and child classes with the
// standard window submenu.
#include <functional>
#include <memory>

#include "platform/gui/mdi.h"
#include "platform/gui/menu.h"
#include "platform/xbase/codeblock.h"
#include "tests/ui/window/window_fixture.h"
#include "ui/kit/clipboard.h"
#include "ui/kit/menu.h"
#include "ui/window/mdi_window.h"

namespace xb::ui::testing {
namespace {

// A block of the test: runs a C++ function with the arguments.
Value Block(std::function<Value(std::vector<Value>)> fn) {
  // Fn adapts a std::function to a CodeBlock. Eval hands the arguments straight to it, so tests
  // can count calls or answer a when block.
  class Fn : public CodeBlock {
   public:
    explicit Fn(std::function<Value(std::vector<Value>)> f) : f_(std::move(f)) {}
    Value Eval(std::vector<Value> args) override { return f_(std::move(args)); }
   private:
    std::function<Value(std::vector<Value>)> f_;
  };
  return Value::FromBlock(std::make_shared<Fn>(std::move(fn)));
}

class MenuObjectsTest : public WindowLayerTest {
 protected:
  // Count returns a block that adds one to *n each time it runs; n must outlive the block.
  Value Count(int* n) {
    return Block([n](std::vector<Value>) {
      ++*n;
      return Value();
    });
  }
};

TEST_F(MenuObjectsTest, ItemsRunTheirActionsUnlessTheWhenBlockRefuses) {
  auto window = TWindow::New(100, 100, 400, 500, "Ventana", 0, true);
  ASSERT_TRUE(window);
  window->Activate();
  int opened = 0, printed = 0;
  bool allow_print = false;
  auto bar = TMenu::New(false);
  auto file = TMenu::New(true);
  // 'O' is this item's accelerator key, pressed later with a modifier to prove that it reaches the
  // bar's table.
  auto open = TMenuItem::New("&Abrir", "Abre un fichero", false, true, Count(&opened), 8, 'O');
  // The last argument is the when block; it answers allow_print each time it is evaluated.
  auto print = TMenuItem::New("&Imprimir", "Imprime", false, true, Count(&printed), 0, 0, false,
                              0, Block([&](std::vector<Value>) { return Value::Logical(allow_print); }));
  file->Add(open);
  file->Add(print);
  bar->Add(TMenuItem::NewPopup("&Archivo", file), true);
  window->SetMenu(bar);
  // Ids are handed out in order of creation, so print gets the id after open's.
  EXPECT_GT(open->nId, 20000) << "item ids count from 20001";
  EXPECT_EQ(print->nId, open->nId + 1);

  // WM_COMMAND with an item's id as wParam runs that item's action and records the item in
  // TMenu::oLastItem.
  gui::SendMessage(window->hWnd, gui::WM_COMMAND, static_cast<gui::WParam>(open->nId), 0);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(TMenu::oLastItem, open);
  // The when block answers false here, so the command is refused and printed stays at 0.
  gui::SendMessage(window->hWnd, gui::WM_COMMAND, static_cast<gui::WParam>(print->nId), 0);
  EXPECT_EQ(printed, 0) << "the when block said no";
  allow_print = true;
  gui::SendMessage(window->hWnd, gui::WM_COMMAND, static_cast<gui::WParam>(print->nId), 0);
  EXPECT_EQ(printed, 1);

  // The accelerator of a submenu's item reaches the bar's table and the loop.
  ASSERT_TRUE(bar->oAccTable);
  driver_.PressKey('O', false, true);
  EXPECT_EQ(opened, 2);

  // Opening the pop-up evaluates the when blocks; selecting shows the item's message.
  allow_print = false;
  std::string shown;
  // The callback runs while the pop-up opened by Alt+A is on screen. Down selects Imprimir so that
  // its message can be read. Escape twice then closes the pop-up and leaves the bar.
  driver_.WhenWindowOpens([&](gui::Hwnd) {
    gui::InjectKey(gui::VK_DOWN, true);
    driver_.Pump();
    shown = window->cMsg;
    gui::InjectKey(gui::VK_ESCAPE, true);
    gui::InjectKey(gui::VK_ESCAPE, true);
    driver_.Pump();
  });
  driver_.PressKey('A', false, false, true);
  // Opening the pop-up evaluated print's when block as false. lActive and the greyed state both
  // show it.
  EXPECT_FALSE(print->lActive);
  EXPECT_EQ(gui::GetMenuState(file->hMenu, static_cast<uint32_t>(print->nId), gui::MF_BYCOMMAND) &
                gui::MF_GRAYED,
            gui::MF_GRAYED);
  EXPECT_EQ(shown, "Imprime") << "Down from Abrir selects Imprimir";
  EXPECT_EQ(window->cMsg, "") << "cleared when the menu closes";

  // SetCheck, Disable and SetPrompt reach the Windows menu.
  open->SetCheck(true);
  EXPECT_EQ(gui::GetMenuState(file->hMenu, static_cast<uint32_t>(open->nId), gui::MF_BYCOMMAND) &
                gui::MF_CHECKED,
            gui::MF_CHECKED);
  open->SetPrompt("A&brir...");
  EXPECT_EQ(gui::GetMenuString(file->hMenu, static_cast<uint32_t>(open->nId), gui::MF_BYCOMMAND),
            "A&brir...");
  // GetMenuItem given a submenu's handle returns the item that opens it.
  EXPECT_EQ(bar->GetMenuItem(static_cast<int>(file->hMenu))->cPrompt, "&Archivo")
      << "a submenu's handle finds the item that opens it";
}

TEST_F(MenuObjectsTest, APopupActivatedAtAPointRunsTheChosenActionAfterTracking) {
  auto window = TWindow::New(100, 100, 400, 500, "Ventana", 0, true);
  window->Activate();
  bool tracking_when_run = true;
  auto popup = TMenu::New(true);
  auto item = TMenuItem::New("&Borrar", "", false, true, Block([&](std::vector<Value>) {
    tracking_when_run = gui::IsMenuLoopRunning();
    return Value();
  }));
  popup->Add(TMenuItem::New("&Copiar"));
  popup->Add(item);
  gui::Rect at;
  driver_.WhenWindowOpens([&](gui::Hwnd p) {
    at = gui::GetWindowRect(p);
    // 'B' picks "&Borrar" by its letter, which ends tracking.
    gui::InjectKey('B', true);
    driver_.Pump();
  });
  // Activate takes the row first and the column second: (10, 20) shows the pop-up at client x 20,
  // y 10. It answers the chosen item's id.
  EXPECT_EQ(popup->Activate(10, 20, window->hWnd), item->nId);
  EXPECT_FALSE(tracking_when_run) << "the action ran after tracking";
  const gui::Point origin = gui::ClientToScreen(window->hWnd, {20, 10});
  EXPECT_EQ(at.left, origin.x);
  EXPECT_EQ(at.top, origin.y);
}

// The widest run of blank columns between the first and the last ink of the item at `position`
// of an open pop-up.
int WidestGapInText(gui::TestDriver& driver, gui::Hwnd owner, gui::Hwnd popup, gui::Hmenu menu,
                    int position) {
  const gui::Rect at = gui::GetWindowRect(popup);
  gui::Rect item = gui::GetMenuItemRect(owner, menu, position);
  // The item's screen rect is shifted into the pop-up's own coordinates, to match the captured
  // picture.
  item = {item.left - at.left, item.top - at.top, item.right - at.left, item.bottom - at.top};
  const gui::BitmapPtr picture = driver.Capture(popup);
  // The background colour is sampled near the item's right end, and any other colour counts as
  // ink.
  const gui::ColorRef blank = picture->Pixel(item.right - 3, item.top + 1);
  std::vector<bool> ink;
  for (int x = item.left + 20; x < item.right - 2; ++x) {
    bool any = false;
    for (int y = item.top + 2; y < item.bottom - 1; ++y) any = any || picture->Pixel(x, y) != blank;
    ink.push_back(any);
  }
  // A blank run counts only once it is closed by ink on both sides, so the space before the first
  // ink and after the last is ignored. For the columns ink, blank, blank, ink, blank, blank,
  // blank, ink the runs are 2 and 3, and the answer is 3.
  int widest = 0, run = 0;
  bool seen = false;
  for (bool column : ink) {
    if (column) {
      if (seen) widest = std::max(widest, run);
      seen = true;
      run = 0;
    } else {
      ++run;
    }
  }
  return widest;
}

// The Edit submenu opened from the keyboard: "&Paste" is greyed while the clipboard holds no
// text and, enabled, chosen by its letter, runs the window's Paste.
TEST_F(MenuObjectsTest, TheEditSubmenusPasteIsGreyedWhileTheClipboardHoldsNoText) {
  auto window = TWindow::New(100, 100, 400, 500, "Ventana", 0, true);
  ASSERT_TRUE(window);
  window->Activate();
  int pasted = 0;
  window->bPaste = Count(&pasted);
  auto bar = TMenu::New(false);
  bar->AddEdit();
  window->SetMenu(bar);
  // AddEdit places a single pop-up item on the bar, so the Edit submenu is aItems[0]'s submenu.
  // Paste is found by its full prompt, key text included.
  const auto edit = bar->aItems[0]->SubMenu();
  ASSERT_TRUE(edit);
  std::shared_ptr<TMenuItem> paste;
  for (const auto& item : edit->aItems) {
    if (item->cPrompt == "&Paste\tCtrl+V") paste = item;
  }
  ASSERT_TRUE(paste);

  struct Case {
    const char* name;
    std::function<void()> fill;
    bool enabled;
  };
  // Only a non-empty text enables Paste. A picture alone and an empty text leave it greyed, and
  // the last case proves the state follows the clipboard back.
  const std::vector<Case> cases = {
      {"empty", [] { TClipboard::Clear(); }, false},
      {"a picture only", [] { TClipboard::SetBitmap(std::make_shared<gui::Bitmap>(4, 4)); },
       false},
      {"an empty text", [] { TClipboard::SetText(""); }, false},
      {"a text", [] { TClipboard::SetText("abc"); }, true},
      {"emptied again", [] { TClipboard::Clear(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.fill();
    uint32_t state = 0;
    int widest_gap = 0;
    driver_.WhenWindowOpens([&](gui::Hwnd popup) {
      // The pump lets the opening of the pop-up finish before its state is read.
      driver_.Pump();
      state = gui::GetMenuState(edit->hMenu, static_cast<uint32_t>(paste->nId), gui::MF_BYCOMMAND);
      // A gap of at least 10 columns within the item at position 5 shows that the key text keeps
      // apart from the prompt in both states.
      widest_gap = WidestGapInText(driver_, window->hWnd, popup, edit->hMenu, 5);
      driver_.SavePng(popup, ::testing::TempDir() + "/edit_menu_" +
                                 (c.enabled ? "with_text" : "without_text") + ".png");
      // "P" chooses "&Paste" when it is enabled; a greyed item is passed over.
      gui::InjectKey('P', true);
      driver_.Pump();
      // When 'P' chose Paste, the menu loop has already ended. Otherwise the greyed item was
      // passed over, and two Escapes close the pop-up and leave the bar.
      if (gui::IsMenuLoopRunning()) {
        gui::InjectKey(gui::VK_ESCAPE, true);
        gui::InjectKey(gui::VK_ESCAPE, true);
        driver_.Pump();
      }
    });
    const int before = pasted;
    driver_.PressKey('E', false, false, true);
    EXPECT_EQ((state & gui::MF_GRAYED) == 0, c.enabled);
    EXPECT_EQ(paste->lActive, c.enabled);
    // bPaste ran exactly once when Paste was enabled, and not at all when it was greyed.
    EXPECT_EQ(pasted - before, c.enabled ? 1 : 0);
    EXPECT_GE(widest_gap, 10) << "the key stays in its column, greyed or not";
  }
  TClipboard::Clear();
}

TEST_F(MenuObjectsTest, TheFramesWindowMenuTilesCascadesAndListsTheChildren) {
  auto bar = TMenu::New(false);
  // AddMdi puts the standard window submenu last on the bar, which the frame then carries.
  bar->AddMdi();
  auto frame = TMdiFrame::New(0, 0, 526, 647, "Contabilidad", 0, bar, true);
  ASSERT_TRUE(frame);
  frame->Activate();
  ASSERT_TRUE(frame->oWndClient);
  auto a = TMdiChild::New(gui::CW_USEDEFAULT, 0, 0, 0, " Agenda", 0, nullptr, frame.get());
  auto b = TMdiChild::New(gui::CW_USEDEFAULT, 0, 0, 0, " Usuarios", 0, nullptr, frame.get());
  ASSERT_TRUE(a && b);
  a->Activate();
  // b is maximised, and WM_MDIGETACTIVE names it as the active child.
  b->Activate("MAXIMIZED");
  EXPECT_TRUE(gui::IsZoomed(b->hWnd));
  EXPECT_EQ(gui::SendMessage(frame->oWndClient->hWnd, gui::WM_MDIGETACTIVE), b->hWnd);
  driver_.SavePng(frame->hWnd, "/tmp/kit_mdi_maximised.png");

  // "&Tile Vertical" from the standard submenu: side by side, the active one first.
  auto window_menu = bar->aItems.back()->SubMenu();
  ASSERT_TRUE(window_menu);
  EXPECT_EQ(window_menu->aItems[0]->cPrompt, "&Tile Vertical");
  // Tile Vertical undoes b's maximising and places the active b in the left half and a in the
  // right half. aItems[2] then cascades them, with the active one offset last, at 23.
  gui::SendMessage(frame->hWnd, gui::WM_COMMAND, static_cast<gui::WParam>(window_menu->aItems[0]->nId), 0);
  const gui::Rect area = gui::GetClientRect(frame->oWndClient->hWnd);
  const auto place = [&](gui::Hwnd h) {
    return gui::MapWindowRect(0, frame->oWndClient->hWnd, gui::GetWindowRect(h));
  };
  EXPECT_FALSE(gui::IsZoomed(b->hWnd));
  EXPECT_EQ(place(b->hWnd), (gui::Rect{0, 0, area.Width() / 2, area.Height()}));
  EXPECT_EQ(place(a->hWnd), (gui::Rect{area.Width() / 2, 0, area.Width(), area.Height()}));
  driver_.SavePng(frame->hWnd, "/tmp/kit_mdi_tiled.png");
  gui::SendMessage(frame->hWnd, gui::WM_COMMAND, static_cast<gui::WParam>(window_menu->aItems[2]->nId), 0);
  EXPECT_EQ(place(a->hWnd).left, 0);
  EXPECT_EQ(place(b->hWnd).left, 23) << "cascade: the active one last";

  // The window menu lists the children after the standard items.
  const gui::Hmenu wm = window_menu->hMenu;
  EXPECT_EQ(gui::GetMenuString(wm, static_cast<uint32_t>(gui::GetMenuItemCount(wm) - 1),
                               gui::MF_BYPOSITION),
            "&2  Usuarios");

  // "Next window" is enabled with two children, as its when block says when the submenu opens.
  gui::SendMessage(frame->hWnd, gui::WM_INITMENUPOPUP, wm, 0);
  EXPECT_TRUE(window_menu->aItems[3]->lActive);
  // "Iconize all" and "Close all" act on every child.
  frame->MenuOperation("IconizeAll");
  EXPECT_TRUE(gui::IsIconic(a->hWnd));
  EXPECT_TRUE(gui::IsIconic(b->hWnd));
  bool refuse = true;
  // While refuse is true, a's valid block keeps it open through CloseAll. b closes, and its hWnd
  // drops to 0.
  a->bValid = [&] { return !refuse; };
  frame->CloseAll();
  EXPECT_TRUE(gui::IsWindow(a->hWnd)) << "its valid block refused";
  EXPECT_EQ(b->hWnd, 0u);
  EXPECT_EQ(frame->MdiChildCount(), 1);
  gui::SendMessage(frame->hWnd, gui::WM_INITMENUPOPUP, wm, 0);
  EXPECT_FALSE(window_menu->aItems[3]->lActive) << "one child: no next window";
  EXPECT_TRUE(window_menu->aItems[5]->lActive) << "arrange icons still has a child";
  refuse = false;
  frame->CloseAll();
  EXPECT_EQ(frame->MdiChildCount(), 0);
  gui::SendMessage(frame->hWnd, gui::WM_INITMENUPOPUP, wm, 0);
  EXPECT_FALSE(window_menu->aItems[5]->lActive) << "no children: nothing to arrange";
}

TEST_F(MenuObjectsTest, ChildrenActivatedIconizedLieAlongTheBottom) {
  auto frame = TMdiFrame::New(0, 0, 400, 600, "Contabilidad", 0, nullptr, true);
  frame->Activate();
  auto a = TMdiChild::New(10, 10, 200, 300, " Planning", 0, nullptr, frame.get(), true);
  // An iconized child lies at the client's bottom-left.
  a->Activate("ICONIZED");
  EXPECT_TRUE(gui::IsIconic(a->hWnd));
  const gui::Rect area = gui::GetClientRect(frame->oWndClient->hWnd);
  const gui::Rect r = gui::MapWindowRect(0, frame->oWndClient->hWnd, gui::GetWindowRect(a->hWnd));
  EXPECT_EQ(r.bottom, area.bottom);
  EXPECT_EQ(r.left, 0);
  gui::SendMessage(a->hWnd, gui::WM_SYSCOMMAND, gui::SC_RESTORE);
  // The creation values 10, 10, 200, 300 come back as left 10, top 10, right 301, bottom 201. The
  // bottom 200 and right 300 are inclusive, so each of those edges gains 1.
  EXPECT_EQ(gui::MapWindowRect(0, frame->oWndClient->hWnd, gui::GetWindowRect(a->hWnd)),
            (gui::Rect{10, 10, 301, 201}));
}

// A child moved past the frame's client area stays in reach: the client shows its scroll bars
// while the child lies outside, and hides them once it is back.
TEST_F(MenuObjectsTest, AChildOutsideTheFrameBringsUpTheClientsScrollBars) {
  auto frame = TMdiFrame::New(0, 0, 400, 600, "Contabilidad", 0, nullptr, true);
  frame->Activate();
  auto a = TMdiChild::New(10, 10, 200, 300, " Planning", 0, nullptr, frame.get(), true);
  a->Activate();
  const gui::Hwnd client = frame->oWndClient->hWnd;
  // Reads the client's style bits and spells the shown scroll bars as "H", "V" or both.
  auto bars = [client] {
    const auto style = static_cast<uint32_t>(gui::GetWindowLong(client, gui::GWL_STYLE));
    return std::string((style & gui::WS_HSCROLL) ? "H" : "") +
           ((style & gui::WS_VSCROLL) ? "V" : "");
  };
  EXPECT_EQ(bars(), "") << "every child inside";
  // x 500 lies past the frame's 400-pixel width while the child's rows stay within its height, so
  // only the horizontal bar appears.
  gui::MoveWindow(a->hWnd, 500, 10, 200, 300, true);
  EXPECT_EQ(bars(), "H") << "a child past the right edge";
  gui::MoveWindow(a->hWnd, 10, 10, 200, 300, true);
  EXPECT_EQ(bars(), "") << "back inside";
}

}  // namespace
}  // namespace xb::ui::testing
