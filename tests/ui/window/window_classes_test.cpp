// TWindow: default coordinates and styles, the creation error, keys (Tab, key blocks, F1),
// tooltips, the inspector, persistence, the look switch, the hidden runner, focus navigation;
// and TSay on its windows: styles drawn, the mouse, pictures, the form designer's line and the
// methods reached by name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/timer.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/error.h"
#include "platform/xbase/value_helpers.h"
#include "tests/ui/window/window_fixture.h"
#include "ui/kit/listbox.h"
#include "ui/look/appearance.h"
#include "ui/look/say.h"
#include "ui/window/dialog.h"

namespace xb::ui::testing {
namespace {

// Tests TWindow and TSay on top of WindowLayerTest, whose ShownWindow, driver_ and clock_ they
// use. Most cases build a window or dialog, then drive it through messages, keys, the simulated
// clock and the test driver, and read back pixels, handles or recorded callbacks. Cases that need
// a running dialog do their work inside bStart and end the dialog there, since Activate returns
// only after End. Cases driven by steps or table rows rely on their order, as the simulated clock
// and focus carry over from one step to the next.
class WindowClassesTest : public WindowLayerTest {
 protected:
  void TearDown() override {
    // Ctrl is released before the base teardown, so a key held in the inspector case cannot reach
    // the next test.
    driver_.HoldKey(gui::VK_CONTROL, false);
    WindowLayerTest::TearDown();
  }

  std::shared_ptr<TWindow> Window() { return ShownWindow("Ventana", 501, 301); }

  // A label with a tooltip on `owner` (labels take the mouse's moves).
  static std::shared_ptr<TSay> Label(TWindow& owner, int row, std::string text,
                                     std::string tip = {}) {
    TSay::NewOptions o;
    o.row = row, o.col = 10, o.pixel = true, o.width = 150, o.height = 20;
    // The block captures text by value, so the label keeps its text after the caller's string is
    // gone.
    o.get = [text] { return Value::Text(text); };
    auto say = TSay::New(&owner, o);
    say->cToolTip = std::move(tip);
    return say;
  }

  void MouseOver(gui::Hwnd hwnd) {
    // The point (5, 5) is in the control's own client coordinates, packed into lParam. The tooltip
    // steps only need a move inside the control.
    gui::SendMessage(hwnd, gui::WM_MOUSEMOVE, 0, gui::MakeLParam(5, 5));
  }
};

TEST_F(WindowClassesTest, NewBuildsItsStyleFromBorderAndFlags) {
  struct Case {
    const char* name;
    std::string border;
    bool caption, sysmenu, vscroll;
    uint32_t expected;
  };
  // Every expected style includes WS_CLIPCHILDREN.
  const uint32_t base = gui::WS_CLIPCHILDREN;
  // NONE swaps the sizing frame for WS_POPUP. Without a caption no boxes appear even though
  // sysmenu is true. sysmenu false drops only WS_SYSMENU, and vscroll adds WS_VSCROLL.
  const Case cases[] = {
      {"defaults: a sizing frame, caption and its three boxes", "SINGLE", true, true, false,
       base | gui::WS_THICKFRAME | gui::WS_CAPTION | gui::WS_SYSMENU | gui::WS_MINIMIZEBOX |
           gui::WS_MAXIMIZEBOX},
      {"no border: a pop-up", "NONE", true, true, false,
       base | gui::WS_POPUP | gui::WS_CAPTION | gui::WS_SYSMENU | gui::WS_MINIMIZEBOX |
           gui::WS_MAXIMIZEBOX},
      {"no caption: no boxes either", "SINGLE", false, true, false, base | gui::WS_THICKFRAME},
      {"without system menu, with a vertical bar", "SINGLE", true, false, true,
       base | gui::WS_THICKFRAME | gui::WS_CAPTION | gui::WS_MINIMIZEBOX | gui::WS_MAXIMIZEBOX |
           gui::WS_VSCROLL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWindow::NewOptions o;
    o.border = c.border;
    o.caption = c.caption;
    o.sysmenu = c.sysmenu;
    o.vscroll = c.vscroll;
    EXPECT_EQ(TWindow::DefaultStyle(o), c.expected);
  }
  // Default coordinates are rows and columns: 2, 2, 20, 70.
  auto w = TWindow::New(TWindow::NewOptions{});
  ASSERT_NE(w, nullptr);
  // Rows convert at 16 pixels and columns at 8: row 2 gives 32, column 2 gives 16, row 20 gives
  // 320 and column 70 gives 560.
  EXPECT_EQ(w->nTop, 32);
  EXPECT_EQ(w->nLeft, 16);
  EXPECT_EQ(w->nBottom, 320);
  EXPECT_EQ(w->nRight, 560);
  // 16777215 is 0xFFFFFF, white.
  EXPECT_EQ(w->nClrText, 16777215u);
  // The width counts both edge pixels: 560 - 16 + 1 = 545.
  EXPECT_EQ(gui::GetWindowRect(w->hWnd).Width(), 560 - 16 + 1);
  EXPECT_EQ(GETWNDDEFAULT(), w.get());
}

TEST_F(WindowClassesTest, CreationFailureRaisesTheKitsError) {
  std::vector<Error> raised;
  // The handler keeps a copy of each raised error and answers with a default ErrorAnswer.
  SetErrorHandler([&](Error& e) {
    raised.push_back(e);
    return ErrorAnswer{};
  });
  WNDCREATEERROR("TNoSuchClass", "Mi ventana");
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].description, "Cannot create window or control");
  EXPECT_EQ(raised[0].subsystem, "GUI");
  // Class, caption and system message each follow a CR LF pair.
  EXPECT_EQ(raised[0].operation,
            "\r\nClass: TNoSuchClass\r\nCaption: Mi ventana\r\nSystem Error: Cannot find window class.");
}

TEST_F(WindowClassesTest, RegisterClassRefusesANameTaken) {
  // A second registration of the same name answers false, while the class stays registered.
  EXPECT_TRUE(REGISTERCLASS("TMiClase"));
  EXPECT_FALSE(REGISTERCLASS("TMiClase"));
  EXPECT_TRUE(gui::IsClassRegistered("TMiClase"));
}

TEST_F(WindowClassesTest, KeysMoveTheFocusRunTheirBlocksAndAskForHelp) {
  auto w = Window();
  auto a = Label(*w, 10, "Uno"), b = Label(*w, 40, "Dos");
  // WS_TABSTOP is added to both labels so that the first and last active controls and Tab
  // navigation take them.
  for (auto* s : {a.get(), b.get()}) {
    gui::SetWindowLong(s->hWnd, gui::GWL_STYLE,
                       gui::GetWindowLong(s->hWnd, gui::GWL_STYLE) | gui::WS_TABSTOP);
  }
  EXPECT_EQ(w->FirstActiveCtrl(), a->hWnd);
  EXPECT_EQ(w->LastActiveCtrl(), b->hWnd);
  gui::SetFocus(a->hWnd);
  w->KeyDown(gui::VK_TAB, 0);
  EXPECT_EQ(gui::GetFocus(), b->hWnd) << "Tab moves on";
  w->KeyDown(gui::VK_TAB, 0);
  EXPECT_EQ(gui::GetFocus(), a->hWnd) << "and wraps round";
  // Shift is held only around this KeyDown, so the keys that follow see it released.
  driver_.HoldKey(gui::VK_SHIFT, true);
  w->KeyDown(gui::VK_TAB, 0);
  driver_.HoldKey(gui::VK_SHIFT, false);
  EXPECT_EQ(gui::GetFocus(), b->hWnd) << "Shift+Tab moves back";

  std::vector<int> keys;
  // F6 gets its own key block, F1 goes to the help hook with nHelpId, and 'A' has neither. Every
  // KeyDown answers nonzero, and only 'A' reaches bKeyDown.
  w->SetKey(gui::VK_F6, [&](int k) { keys.push_back(k); });
  std::vector<int> topics;
  SetHelpHook([&](TWindow&, int topic) { topics.push_back(topic); });
  w->nHelpId = 321;
  int key_down = 0;
  w->bKeyDown = [&](int) { ++key_down; };
  EXPECT_NE(w->KeyDown(gui::VK_F6, 0), 0);
  EXPECT_NE(w->KeyDown(gui::VK_F1, 0), 0);
  EXPECT_NE(w->KeyDown('A', 0), 0);
  EXPECT_EQ(keys, std::vector<int>{gui::VK_F6});
  EXPECT_EQ(topics, std::vector<int>{321});
  EXPECT_EQ(key_down, 1) << "only a key without a block of its own reaches bKeyDown";
}

TEST_F(WindowClassesTest, TooltipsWaitUnlessOneWasShownRecently) {
  auto w = Window();
  auto first = Label(*w, 10, "Uno", "Primero");
  auto second = Label(*w, 40, "Dos", "Segundo");
  auto plain = Label(*w, 70, "Tres");
  struct Step {
    const char* name;
    gui::Hwnd over;
    uint64_t wait;
    bool shown;
  };
  // The steps run in order and the clock adds up: 899 ms plus 1 makes the 900 ms delay. After a
  // tooltip has shown, the next label shows at once and the window between labels keeps it. A
  // label without a tip closes it, and the following label waits the full delay again.
  const Step steps[] = {
      {"onto a label: nothing yet", first->hWnd, 0, false},
      {"899 ms later: still nothing", first->hWnd, 899, false},
      {"900 ms: the tooltip", first->hWnd, 1, true},
      {"onto the next label: at once", second->hWnd, 0, true},
      {"over the window between them: kept", w->hWnd, 0, true},
      {"onto a label without tooltip: closed", plain->hWnd, 0, false},
      {"back onto a label: waits again", first->hWnd, 0, false},
      {"... for 900 ms", first->hWnd, 900, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    MouseOver(s.over);
    // A wait of 0 leaves the clock untouched, so the step tests only the move.
    if (s.wait != 0) driver_.AdvanceClock(s.wait);
    EXPECT_EQ(GETTOOLTIP() != 0, s.shown);
  }
  // The balloon: white inside a frame, below the label.
  const gui::Hwnd tip = GETTOOLTIP();
  ASSERT_NE(tip, 0u);
  const gui::Rect r = gui::GetWindowRect(tip);
  EXPECT_EQ(driver_.Pixel(tip, r.Width() - 3, r.Height() - 3), 16777215u);
  // The balloon's top-left is expected 7 pixels right of the label's left edge and 7 below its
  // bottom, in screen coordinates.
  const gui::Point below = gui::ClientToScreen(first->hWnd, gui::Point{7, first->nHeight() + 7});
  EXPECT_EQ(r.left, below.x);
  EXPECT_EQ(r.top, below.y);
  // A move over the non-client area clears the "shown recently" state, so the next tooltip waits
  // again.
  w->NcMouseMove();
  EXPECT_FALSE(ToolTipShownRecently());
  w->DestroyToolTip();
  EXPECT_EQ(GETTOOLTIP(), 0u);
}

TEST_F(WindowClassesTest, PlainTooltipListsItsLinesOnPaleYellow) {
  auto w = Window();
  w->ShowToolTip2(10, 10, std::string("Linea uno\r\nLinea dos"));
  const gui::Hwnd tip = GETTOOLTIP();
  ASSERT_NE(tip, 0u);
  const gui::Rect client = gui::GetClientRect(tip);
  // Two lines of 14 pixels, plus 3, minus 2 gives at least 29 pixels of height.
  EXPECT_GE(client.Height(), 2 * 14 + 3 - 2);
  EXPECT_EQ(driver_.Pixel(tip, client.right - 2, client.bottom - 2), 14811135u);
  bool dark = false;
  // Scans the left half of the first 14-pixel line for any pixel with a red part under 80, which
  // black text produces and the background does not.
  for (int x = 2; x < client.right / 2; ++x) {
    for (int y = 1; y < 14; ++y) dark |= gui::RedOf(driver_.Pixel(tip, x, y)) < 80;
  }
  EXPECT_TRUE(dark) << "black text on the first line";
  // A second tooltip waits for the first to close; an empty text shows nothing.
  w->ShowToolTip(0, 0, std::string("Otro"));
  EXPECT_EQ(GETTOOLTIP(), tip);
  w->DestroyToolTip();
  w->ShowToolTip(0, 0, std::string(""));
  EXPECT_EQ(GETTOOLTIP(), 0u);
}

TEST_F(WindowClassesTest, CtrlAndTheMiddleButtonOpenTheInspector) {
  auto w = Window();
  w->cCaption = "Inspeccionada";
  // The inspector line is matched in full, including its padding and tab.
  const std::vector<std::string> lines = InspectorLines(Value::FromObject(w));
  bool has_caption = false;
  for (const std::string& line : lines) {
    has_caption |= line == "CCAPTION         \tC Inspeccionada";
  }
  EXPECT_TRUE(has_caption) << ::testing::PrintToString(lines);

  TDialog::Options o;
  o.top = 10, o.left = 10, o.bottom = 200, o.right = 300, o.pixel = true;
  auto dialog = TDialog::New(o);
  int opened = 0;
  std::string title;
  int list_items = 0;
  dialog->bStart = [&] {
    // A middle click without Ctrl must not open the inspector. opened stays 0 because no hook is
    // armed yet and nothing opens.
    gui::SendMessage(dialog->hWnd, gui::WM_MBUTTONDOWN, 0, 0);
    EXPECT_EQ(opened, 0) << "nothing without Ctrl";
    driver_.HoldKey(gui::VK_CONTROL, true);
    // The hook is armed before the Ctrl+middle click. It records the inspector's title and list
    // size, then closes the inspector with Esc.
    driver_.WhenWindowOpens([&](gui::Hwnd inspector) {
      ++opened;
      title = gui::GetWindowText(inspector);
      const gui::Hwnd list = driver_.FindByClass(inspector, "ListBox");
      list_items = static_cast<int>(gui::SendMessage(list, gui::LB_GETCOUNT, 0, 0));
      driver_.PressKey(gui::VK_ESCAPE);
    });
    // kMkControl in wParam marks Ctrl as held during the click, matching the key the driver holds.
    gui::SendMessage(dialog->hWnd, gui::WM_MBUTTONDOWN, kMkControl, 0);
    driver_.HoldKey(gui::VK_CONTROL, false);
    dialog->End(1);
  };
  dialog->Activate({});
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(title, "TDIALOG");
  // The inspector's list has one row per InspectorLines entry for the same dialog.
  EXPECT_EQ(list_items, static_cast<int>(InspectorLines(Value::FromObject(dialog)).size()));
}

TEST_F(WindowClassesTest, SavedWindowLoadsBackItsProperties) {
  auto w = Window();
  w->cTitle("Guardada");
  w->SetColor(255, 65280);
  w->Cargo = Value::Int(42);
  const std::string text = w->SaveToText();
  // rfind at position 0 checks that the text begins with the class header.
  EXPECT_EQ(text.rfind("CLASS TWINDOW\r\n", 0), 0u);
  auto other = Window();
  ASSERT_TRUE(other->Load(text));
  EXPECT_EQ(other->cTitle(), "Guardada");
  EXPECT_EQ(other->nClrText, 255u);
  EXPECT_EQ(other->nClrPane, 65280u);
  EXPECT_EQ(other->Cargo.AsNumber(0), 42);
  EXPECT_EQ(gui::GetWindowRect(other->hWnd), gui::GetWindowRect(w->hWnd));
  // Text saved by another class is refused, and Load answers false.
  EXPECT_FALSE(other->Load("CLASS TDIALOG\r\n")) << "another class's text is refused";
  const std::string path = ::testing::TempDir() + "/ventana";
  // SaveFile adds the .ffm extension itself, so the file is loaded back under path + ".ffm".
  ASSERT_TRUE(w->SaveFile(path));
  auto third = Window();
  ASSERT_TRUE(third->LoadFile(path + ".ffm"));
  EXPECT_EQ(third->cTitle(), "Guardada");
}

TEST_F(WindowClassesTest, DarkLookSwitchesOnceUnlessForcedAndIsStored) {
  auto w = Window();
  std::vector<bool> stored;
  HostLook host;
  host.store = [&](bool dark) { stored.push_back(dark); };
  SetHostLook(host);
  // SetBlackLook answers whether it changed anything. The host stores the look on each change and
  // on the forced call: true, then true again (forced), then false.
  EXPECT_TRUE(w->SetBlackLook(true));
  EXPECT_FALSE(w->SetBlackLook(true)) << "unchanged: nothing done";
  EXPECT_TRUE(w->SetBlackLook(true, true)) << "forced";
  EXPECT_FALSE(w->SetBlackLook(false));
  EXPECT_EQ(stored, (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(LBLACKLOOK());
  // Look 2 turns the main window dark, which LBLACKLOOK reports.
  SETLOOK(2);
  EXPECT_TRUE(LBLACKLOOK()) << "the main window goes dark for look 2";
}

TEST_F(WindowClassesTest, HiddenRunnerRunsItsBlockOffScreen) {
  int runs = 0;
  gui::Rect where;
  // MSGRUNHIDE runs the block once with its hidden dialog and returns after it ends, leaving no
  // nesting.
  MSGRUNHIDE("Procesando", "", [&](TWindow& dialog) {
    ++runs;
    where = gui::GetWindowRect(dialog.hWnd);
  });
  EXPECT_EQ(runs, 1);
  // The dialog's top is at or below the screen height, so nothing of it is on screen.
  EXPECT_GE(where.top, gui::GetSystemMetrics(gui::SM_CYSCREEN)) << "below the screen";
  EXPECT_EQ(TDialog::NestingCount(), 0);
  // MSGWAITHIDE waits on the test clock: 2 seconds advance it by exactly 2000 ms.
  const uint64_t start = clock_.TickMillis();
  MSGWAITHIDE("Espere", "Titulo", 2);
  EXPECT_EQ(clock_.TickMillis() - start, 2000u);
  EXPECT_EQ(gui::WindowCount(), 0) << "the hidden dialogs are gone";
}

TEST_F(WindowClassesTest, MethodsByNameReachTheClassesOwn) {
  // End by name: a dialog's default result is 2, a window's 0.
  TDialog::Options o;
  o.pixel = true, o.bottom = 100, o.right = 200;
  auto dialog = TDialog::New(o);
  // End sent by name with no result leaves a dialog's default, IDCANCEL (2).
  dialog->bStart = [&] { dialog->Send("End"); };
  dialog->Activate({});
  EXPECT_EQ(dialog->nResult, gui::IDCANCEL);

  // The role methods run their blocks, by name.
  auto w = Window();
  std::vector<std::string> ran;
  // Each recorder block appends its name to ran, so the list shows which role methods ran and in
  // what order.
  auto Recorder = [&ran](std::string name) {
    return Value::FromBlock(MakeNativeBlock([&ran, name](Args) -> Value {
      ran.push_back(name);
      return Value();
    }));
  };
  w->bCopy = Recorder("Copy");
  w->bPaste = Recorder("Paste");
  w->bUnDo = Recorder("UnDo");
  // Cut has no block set, so it adds nothing to ran.
  for (const char* name : {"Copy", "Paste", "UnDo", "Cut"}) w->Send(name);
  EXPECT_EQ(ran, (std::vector<std::string>{"Copy", "Paste", "UnDo"}));
  // The Value is static, so the span Args views outlives the lambda that builds it.
  w->Send("cTitle", [] {
    static Value title = Value::Text("Por nombre");
    return Args(std::span<Value>(&title, 1));
  }());
  EXPECT_EQ(gui::GetWindowText(w->hWnd), "Por nombre");
  EXPECT_EQ(w->Send("PropCount").AsNumber(0), 11);
  // Property takes an index: index 2 answers "cVarName".
  EXPECT_EQ(w->Send("Property", [] {
              static Value n = Value::Int(2);
              return Args(std::span<Value>(&n, 1));
            }()).AsText(),
            "cVarName");

  // An extended key runs its block from WM_CHAR too.
  int f10 = 0;
  w->SetKey(gui::VK_F10, [&](int) { ++f10; });
  // Only the call with 16777216 (1 << 24, the extended-key flag in lParam) runs the F10 block. The
  // same key with 0 runs nothing.
  w->KeyChar(gui::VK_F10, 16777216);
  w->KeyChar(gui::VK_F10, 0);
  EXPECT_EQ(f10, 1);
  // SC_KEYMENU, the command sent when Alt is pressed on its own, runs the F10 block as well.
  gui::SendMessage(w->hWnd, gui::WM_SYSCOMMAND, gui::SC_KEYMENU, 0);
  EXPECT_EQ(f10, 2) << "Alt runs the F10 block";
}

// -- TSay on its windows

TEST_F(WindowClassesTest, SayStylesDrawTheKitsBoxes) {
  auto w = Window();
  struct Case {
    const char* name;
    bool shaded, boxed, raised;
    int corner_colour;  // system colour index at the top-left corner
  };
  const Case cases[] = {
      {"shaded: sunken", true, false, false, gui::kColorBtnShadow},
      {"boxed: etched", false, true, false, gui::kColorBtnShadow},
      {"raised", false, false, true, gui::kColor3dLight},
  };
  // Each case's label sits 40 pixels below the previous one, so the 30-pixel-high labels never
  // overlap.
  int row = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSay::NewOptions o;
    o.row = row, o.col = 10, o.pixel = true, o.width = 60, o.height = 30;
    o.get = [] { return Value::Text("Texto"); };
    o.shaded = c.shaded, o.boxed = c.boxed, o.raised = c.raised;
    auto say = TSay::New(w.get(), o);
    row += 40;
    EXPECT_TRUE(say->l3D);
    // The top-left pixel tells the frame apart: shadow for sunken and etched, 3D light for raised.
    EXPECT_EQ(driver_.Pixel(say->hWnd, 0, 0), gui::GetSysColor(c.corner_colour));
    EXPECT_EQ(driver_.Pixel(say->hWnd, 30, 15), gui::GetSysColor(gui::kColorBtnFace))
        << "the inside is the button face, without text";
  }
}

TEST_F(WindowClassesTest, SayTakesTheMouseOnlyWhenItWantsClicks) {
  auto w = Window();
  auto say = Label(*w, 10, "Pulsable");
  int clicks = 0;
  say->bLClicked = Value::FromBlock(MakeNativeBlock([&](Args) -> Value {
    ++clicks;
    return Value();
  }));
  const gui::Point centre = gui::ClientToScreen(say->hWnd, gui::Point{20, 10});
  const gui::LParam at = gui::MakeLParam(centre.x, centre.y);
  // HTTRANSPARENT passes the hit test to the window below, so a label that does not want clicks
  // never receives them.
  EXPECT_EQ(gui::SendMessage(say->hWnd, gui::WM_NCHITTEST, 0, at), gui::HTTRANSPARENT);
  driver_.Click(say->hWnd);
  EXPECT_EQ(clicks, 0) << "the click went through to the window";
  // With lWantClick set, the hit test answers HTCLIENT and the next click reaches bLClicked.
  say->lWantClick = true;
  EXPECT_EQ(gui::SendMessage(say->hWnd, gui::WM_NCHITTEST, 0, at), gui::HTCLIENT);
  driver_.Click(say->hWnd);
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowClassesTest, SayEmptyPictureIsNoPicture) {
  auto w = Window();
  const Value number = Value::Num(12.5, 5, 1);
  struct Case {
    const char* name;
    std::function<std::shared_ptr<TSay>()> make;
  };
  const Case cases[] = {
      {"New", [&] {
         TSay::NewOptions o;
         o.pixel = true, o.width = 80, o.height = 20;
         o.get = [number] { return number; };
         // An empty picture from the start.
         o.picture = "";
         return TSay::New(w.get(), o);
       }},
      {"picture emptied later", [&] {
         TSay::NewOptions o;
         o.pixel = true, o.width = 80, o.height = 20;
         o.get = [number] { return number; };
         o.picture = "@E 999.99";
         auto say = TSay::New(w.get(), o);
         // The picture is emptied by name after "@E 999.99" was in use.
         say->SetData("cPicture", Value::Text(""));
         return say;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto say = c.make();
    // Refresh, SetText and VarPut must each show the value as CVALTOCHAR formats it, with no
    // picture applied.
    say->Refresh();
    EXPECT_EQ(say->cCaption, CVALTOCHAR(number));
    say->SetText(number);
    EXPECT_EQ(driver_.Text(say->hWnd), CVALTOCHAR(number));
    say->VarPut(number);
    EXPECT_EQ(say->bGet().AsText(), CVALTOCHAR(number));
  }
}

TEST_F(WindowClassesTest, SayMethodsByNameAreItsOwn) {
  auto w = Window();
  // The block counts its calls in a shared counter, so each read of the value gives the next
  // number: New reads 1 and Refresh reads 2.
  auto counter = std::make_shared<int>(0);
  const Value block = Value::FromBlock(MakeNativeBlock([counter](Args) -> Value {
    return Value::Int(++*counter);
  }));
  auto say = std::make_shared<TSay>();
  // TSAY():New(nRow, nCol, bGet, oWnd, cPicture, oFont, lCentre, lRight, lBorder, lPixel, ...)
  std::vector<Value> args(19);
  args[0] = Value::Int(10);
  args[1] = Value::Int(10);
  args[2] = block;
  args[3] = Value::FromObject(w);
  // Index 9, lPixel, is true. Indices 12 and 13 carry 100 and 20, which cGenPrg writes back as
  // SIZE 99, 19.
  args[9] = Value::Logical(true);
  args[12] = Value::Int(100);
  args[13] = Value::Int(20);
  say->Send("New", Args(std::span<Value>(args)));
  // The owner window already exists, so New creates the control at once and the handle is set.
  ASSERT_NE(say->hWnd, 0u) << "made at once on a window that exists";
  EXPECT_EQ(driver_.Text(say->hWnd), "1");
  say->Send("Refresh");
  EXPECT_EQ(driver_.Text(say->hWnd), "2") << "Refresh by name reads the value again";
  // cGenPrg writes the label's source line with its current text "2".
  EXPECT_EQ(say->Send("cGenPrg").AsText(),
            "\r\n @  10,  10 SAY \"2\" SIZE  99,  19 PIXEL OF oWnd\r\n");

  // TSAY():ReDefine(nId, bGet, oWnd, cPicture, nClrText, nClrBack, lUpdate, oFont) on a dialog.
  TDialog::Options o;
  o.pixel = true, o.bottom = 100, o.right = 200;
  auto dialog = TDialog::New(o);
  auto bound = std::make_shared<TSay>();
  // Eight arguments, as the ReDefine signature above lists them. Only the id, block and dialog are
  // set.
  std::vector<Value> rargs(8);
  rargs[0] = Value::Int(300);
  rargs[1] = block;
  rargs[2] = Value::FromObject(dialog);
  bound->Send("ReDefine", Args(std::span<Value>(rargs)));
  EXPECT_EQ(bound->nId, 300);
  EXPECT_EQ(bound->oWnd, dialog.get());
  // ReDefine records the id and owner and adds the label to the dialog's aControls before the
  // dialog is activated.
  ASSERT_EQ(dialog->aControls.size(), 1u);
  EXPECT_EQ(dialog->aControls[0], bound);
}

}  // namespace
}  // namespace xb::ui::testing
