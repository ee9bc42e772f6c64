// TDialog beyond templates: dialogs built in memory from their controls, the focus-loss
// validation before a click, the menu's turn at commands, Define, help, GetItem / GetHotPos,
// SetControl, and the message boxes as dialogs of the system.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/dialog.h"
#include "platform/gui/display.h"
#include "platform/gui/message.h"
#include "platform/gui/timer.h"
#include "platform/xbase/codeblock.h"
#include "tests/ui/window/window_fixture.h"
#include "ui/kit/button.h"
#include "ui/look/appearance.h"
#include "ui/kit/say.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"

namespace xb::ui::testing {
namespace {

using DialogClassesTest = WindowLayerTest;

// Pixel coordinates and no resource, so the dialog window is built from the controls added to it
// in memory.
std::shared_ptr<TDialog> InMemory(std::string title = "En memoria") {
  TDialog::Options o;
  o.top = 40, o.left = 60, o.bottom = 240, o.right = 400;
  o.pixel = true;
  o.title = std::move(title);
  return TDialog::New(o);
}

// A 120x20 pixel TSay whose text comes from a get function returning the fixed string.
std::shared_ptr<TSay> Label(TDialog& dialog, int row, int col, std::string text) {
  TSay::NewOptions o;
  o.row = row, o.col = col, o.pixel = true, o.width = 120, o.height = 20;
  o.get = [text] { return Value::Text(text); };
  return TSay::New(&dialog, o);
}

// A push button made in code on `dialog`: its action counts, `valid` (a block or nil) guards
// the focus leaving it, `cancel` lets it through a refused validation.
std::shared_ptr<TButton> Button(TDialog& dialog, int row, std::string caption, int* clicks,
                                Value valid = {}, bool cancel = false) {
  // Slot 4 is the action that counts clicks, 15 the valid block, 16 the cancel flag; the others
  // are as in the button helpers elsewhere.
  std::vector<Value> args(17);
  args[0] = Value::Int(row);
  args[1] = Value::Int(10);
  args[2] = Value::Text(caption);
  args[3] = Value::FromObject(dialog.shared_from_this());
  args[4] = Value::FromBlock(MakeNativeBlock([clicks](Args) -> Value {
    ++*clicks;
    return Value();
  }));
  args[5] = Value::Int(90);
  args[6] = Value::Int(24);
  args[10] = Value::Logical(true);
  args[15] = valid;
  args[16] = Value::Logical(cancel);
  auto button = std::make_shared<TButton>();
  button->New(Args(std::span<Value>(args)));
  return button;
}

// A valid block that always refuses, so the focus cannot leave its control.
Value Refuses() {
  return Value::FromBlock(MakeNativeBlock([](Args) { return Value::Logical(false); }));
}

TEST_F(DialogClassesTest, DialogBuiltInMemoryKeepsItsControls) {
  // The flat look gives the light background the text-pixel search below relies on.
  LCLASSIC(Value::Logical(false));
  auto dialog = InMemory();
  auto say = Label(*dialog, 10, 10, "Etiqueta");
  int clicks = 0;
  auto button = Button(*dialog, 50, "Pulsar", &clicks);
  gui::Hwnd say_window = 0, say_parent = 0, item = 0, dialog_window = 0;
  int children = 0;
  bool text_drawn = false;
  dialog->bStart = [&] {
    say_window = say->hWnd;
    dialog_window = dialog->hWnd;
    say_parent = gui::GetParent(say->hWnd);
    // GetItem is given the label's id and must return the label's own window.
    item = dialog->GetItem(say->nId);
    for (gui::Hwnd c = gui::GetWindow(dialog->hWnd, gui::GW_CHILD); c != 0;
         c = gui::GetWindow(c, gui::GW_HWNDNEXT)) {
      ++children;
    }
    // Dark text pixels on the flat background inside the label.
    for (int x = 0; x < 60 && !text_drawn; ++x) {
      for (int y = 0; y < 18; ++y) {
        if (gui::RedOf(driver_.Pixel(say->hWnd, x, y)) < 100) text_drawn = true;
      }
    }
    // Both controls were made before the dialog had a window; the click shows the button still
    // answers once it exists.
    driver_.Click(button->hWnd);
    dialog->End(1);
  };
  dialog->Activate({});
  EXPECT_NE(say_window, 0u);
  EXPECT_EQ(say_parent, dialog_window);
  EXPECT_EQ(item, say_window) << "GetItem finds the label by its id";
  EXPECT_EQ(children, 2) << "the label and the button are the dialog's children";
  EXPECT_TRUE(text_drawn);
  EXPECT_EQ(clicks, 1) << "the button made on the closed dialog answers its click";
  EXPECT_EQ(say->cCaption, "Etiqueta");
}

TEST_F(DialogClassesTest, InMemoryTemplateHoldsTheDialogAndEachControl) {
  auto dialog = InMemory("Impar");
  Label(*dialog, 10, 20, "Uno");
  Label(*dialog, 40, 20, "Dos");
  const gui::DialogTemplate tpl = dialog->cToChar(0);
  const gui::Size base = gui::GetDialogBaseUnits();
  // "Impar" has 5 characters, so one space makes it 6.
  EXPECT_EQ(tpl.caption, "Impar ") << "the title padded to an even length";
  // Template coordinates are dialog units: x times 4 and y times 8, each divided by the base unit.
  // With base units 8 by 16, left 60 becomes 30 and top 40 becomes 20.
  EXPECT_EQ(tpl.rect.left, 60 * 4 / base.cx);
  EXPECT_EQ(tpl.rect.top, 40 * 8 / base.cy);
  ASSERT_EQ(tpl.items.size(), 2u);
  EXPECT_EQ(tpl.items[0].class_name, "STATIC");
  EXPECT_EQ(tpl.items[1].caption, "Dos");
}

TEST_F(DialogClassesTest, ClickWaitsForTheValidationOfTheControlLeft) {
  struct Case {
    const char* name;
    bool refuse;
    bool cancel_button;
    int expected_clicks;
  };
  const Case cases[] = {
      {"valid says no: the click is dropped", true, false, 0},
      {"valid says no, cancel button: the click goes through", true, true, 1},
      {"valid says yes: the click goes through", false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = InMemory();
    int guarded_clicks = 0, clicks = 0;
    // Only the guarded button has a valid block. Clicking the other button is what makes the focus
    // leave the guarded one.
    auto guarded = Button(*dialog, 10, "Guardado", &guarded_clicks, c.refuse ? Refuses() : Value());
    auto other = Button(*dialog, 50, "Otro", &clicks, {}, c.cancel_button);
    bool focus_back = false;
    dialog->bStart = [&] {
      gui::SetFocus(guarded->hWnd);
      // Pumps so the focus change is handled before the click arrives.
      driver_.Pump();
      driver_.Click(other->hWnd);
      driver_.Pump();
      focus_back = gui::GetFocus() == guarded->hWnd;
      dialog->End(1);
    };
    dialog->Activate({});
    EXPECT_EQ(clicks, c.expected_clicks);
    if (c.refuse && !c.cancel_button) {
      EXPECT_TRUE(focus_back) << "the focus is back on the control that refused";
    }
  }
}

// The menu item's id is sent as WM_COMMAND. The menu must run its block; the dialog must not treat
// the id as unknown and end, so nResult stays the 1 from End(1).
TEST_F(DialogClassesTest, MenuHasTheFirstTurnAtCommands) {
  auto dialog = InMemory();
  int menu_runs = 0, clicks = 0;
  auto button = Button(*dialog, 10, "Boton", &clicks);
  auto popup = TMenu::New(true);
  auto item = TMenuItem::New("Opcion", "", false, true,
                             Value::FromBlock(MakeNativeBlock([&](Args) -> Value {
                               ++menu_runs;
                               return Value();
                             })));
  popup->Add(item);
  dialog->oPopup = popup;
  dialog->bStart = [&] {
    gui::SendMessage(dialog->hWnd, gui::WM_COMMAND, static_cast<gui::WParam>(item->nId), 0);
    dialog->End(1);
  };
  dialog->Activate({});
  EXPECT_EQ(menu_runs, 1);
  EXPECT_EQ(dialog->nResult, 1) << "the command did not end the dialog as an unknown id";
}

TEST_F(DialogClassesTest, DefinePaintsByTheLook) {
  struct Case {
    const char* name;
    bool classic;
    gui::ColorRef expected;
  };
  const Case cases[] = {
      {"flat look: the dialogs' colour", false, kFlatDialogColor},
      {"classic look: silver by default", true, 12632256},
  };
  // Each case creates the dialog under its own look. The pixel at 5,5 of the client area shows the
  // background colour painted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LCLASSIC(Value::Logical(c.classic));
    TDialog::DefineOptions o;
    o.top = 10, o.left = 10, o.bottom = 120, o.right = 200;
    o.title = "Definido";
    auto dialog = TDialog::Define(o);
    EXPECT_EQ(dialog->nTop, 10) << "coordinates are used unchanged";
    EXPECT_EQ(dialog->nRight, 200);
    gui::ColorRef painted = 0;
    dialog->bStart = [&] {
      painted = driver_.Pixel(dialog->hWnd, 5, 5);
      dialog->End(1);
    };
    dialog->Activate({});
    EXPECT_EQ(painted, c.expected);
  }
  // Puts back the flat look so later tests do not inherit the classic one.
  LCLASSIC(Value::Logical(false));
}

// Starting from a NIL lHelpIcon, the test sends the caption's context-help command, then WM_HELP
// twice: once with focus on the button (topic 77) and once with no focus (the dialog's 500).
TEST_F(DialogClassesTest, ContextHelpShowsTheTopicOfTheControl) {
  std::vector<int> topics;
  SetHelpHook([&](TWindow&, int topic) { topics.push_back(topic); });
  auto dialog = InMemory();
  dialog->nHelpId = 500;
  int clicks = 0;
  auto button = Button(*dialog, 10, "Ayuda", &clicks);
  button->nHelpId = 77;
  bool help_icon_after_syscommand = false;
  uint32_t ex_style = 0;
  dialog->bStart = [&] {
    ex_style = static_cast<uint32_t>(gui::GetWindowLong(dialog->hWnd, gui::GWL_EXSTYLE));
    gui::SendMessage(dialog->hWnd, gui::WM_SYSCOMMAND, gui::SC_CONTEXTHELP, 0);
    help_icon_after_syscommand = dialog->lHelpIcon.value_or(false);
    gui::SetFocus(button->hWnd);
    gui::SendMessage(dialog->hWnd, gui::WM_HELP, 0, 0);
    gui::SetFocus(0);
    gui::SendMessage(dialog->hWnd, gui::WM_HELP, 0, 0);
    dialog->End(1);
  };
  dialog->Activate({});
  EXPECT_TRUE(ex_style & gui::WS_EX_CONTEXTHELP) << "a NIL lHelpIcon shows the help button";
  EXPECT_TRUE(help_icon_after_syscommand);
  EXPECT_EQ(topics, (std::vector<int>{77, 500}));
  EXPECT_EQ(dialog->lHelpIcon, std::optional<bool>(false));
}

TEST_F(DialogClassesTest, HotKeysFindTheControlAfterTheirLabel) {
  auto dialog = InMemory();
  auto name = Label(*dialog, 10, 10, "&Nombre");
  int clicks = 0;
  auto after_label = Button(*dialog, 40, "Campo", &clicks);
  auto save = Button(*dialog, 80, "&Grabar", &clicks);
  // Three results start at 1, so a 0 afterwards proves GetHotPos returned it.
  gui::Hwnd by_label = 0, by_button = 0, excepted = 1, none = 1, field = 0, grabar = 0;
  dialog->bStart = [&] {
    field = after_label->hWnd;
    grabar = save->hWnd;
    // "n" is the label's letter in "&Nombre". The label cannot take focus, so the control made
    // after it, Campo, is the answer.
    by_label = dialog->GetHotPos('n', 0);
    by_button = dialog->GetHotPos('G', 0);
    // The second argument leaves out that window, so the only control with "g" is skipped and 0
    // comes back.
    excepted = dialog->GetHotPos('g', save->hWnd);
    none = dialog->GetHotPos('z', 0);
    dialog->End(1);
  };
  dialog->Activate({});
  EXPECT_EQ(by_label, field) << "a label's letter goes to the next control";
  EXPECT_EQ(by_button, grabar) << "the letter is compared without case";
  EXPECT_EQ(excepted, 0u);
  EXPECT_EQ(none, 0u);
}

TEST_F(DialogClassesTest, SetControlMakesTheControlFillTheClientArea) {
  auto dialog = InMemory();
  auto say = Label(*dialog, 10, 10, "Cliente");
  gui::Rect client, control;
  dialog->bStart = [&] {
    // Called from bStart, where the dialog and label windows already exist.
    dialog->SetControl(say);
    client = gui::GetClientRect(dialog->hWnd);
    // Maps the label's screen rectangle into the dialog's client coordinates, so the two
    // rectangles compare.
    control = gui::MapWindowRect(0, dialog->hWnd, gui::GetWindowRect(say->hWnd));
    dialog->End(1);
  };
  dialog->Activate({});
  EXPECT_EQ(control, client);
}

TEST_F(DialogClassesTest, MessageBoxIsADialogOfTheSystem) {
  // The control-centre's close order and the test tool's message reach an open box.
  int closes = 0;
  ControlCentreLink link;
  // record_code answers 1012 for any lParam.
  link.record_code = [](gui::LParam) { return 1012; };
  link.close_app = [&] { ++closes; };
  SetControlCentreLink(link);
  std::string scripted_class;
  SetScriptHook([&](int, int, TWindow& window, gui::LParam) {
    scripted_class = std::string(window.ClassName());
  });
  driver_.WhenWindowOpens([&](gui::Hwnd box) {
    // The first send carries the control-centre's close order, which the closes count checks; the
    // second is the script tool's start message.
    gui::SendMessage(box, gui::WM_COPYDATA, 0, 1);
    gui::SendMessage(box, gui::RegisterWindowMessage(kScriptMessageName), kScriptStart, 0);
    // "Aceptar" is the box's button; its answer 1 is what MSGSTOP returns.
    driver_.Click(driver_.FindByCaption(box, "Aceptar"));
  });
  EXPECT_EQ(MSGSTOP(Value::Text("Caja")), 1);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(scripted_class, "TDIALOG");
  // No dialog is left open once the box has returned.
  EXPECT_EQ(TDialog::NestingCount(), 0);
}

TEST_F(DialogClassesTest, TerminalWaitsForATimedBoxToRunOut) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  const uint64_t start = clock_.TickMillis();
  int answer = -1;
  {
    // The display ends with this scope, before the file it writes to is closed.
    gui::ScopedDisplay terminal(gui::MakeTerminalDisplay(out, false, -1, false));
    answer = ALERT(Value::Text("Espere"), Value::Int(5));
  }
  std::fclose(out);
  EXPECT_EQ(answer, 0) << "the time-out closes the box without a button";
  // The 5 seconds passed to ALERT, in milliseconds, is exactly the time the test clock has moved.
  EXPECT_EQ(clock_.TickMillis() - start, 5000u);
}

}  // namespace
}  // namespace xb::ui::testing
