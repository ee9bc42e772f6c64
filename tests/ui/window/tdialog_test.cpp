// TDialog on the window system: the start action after the first paint, the valid block against
// Esc and Alt+F4, the flat background, the widening of template dialogs, the control colours of
// labels, and the control-centre and test-tool messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/look/appearance.h"
#include "ui/look/say.h"
#include "ui/window/dialog.h"

namespace xb::ui {
namespace {

using gui::Hwnd;

// Builds the FORM dialog from the resource script parsed in SetUp, and checks TDialog's start
// action, valid and when blocks, background, template widening, label colours, message routing,
// window list, scripting by name, modeless closing and nesting. SetUp installs the parsed script
// as the program's resources, and TearDown destroys every window before clearing them. Each test
// gets a fresh dialog from Form() and sets a bStart action that reads state and ends the dialog.
// It then calls Activate, which returns only after End, and asserts on the values bStart captured.
// LCLASSIC is reset to false around every test, so a case that switches to the classic look cannot
// leak it into the next one.
constexpr int kLabel = 101;
// Both ids repeat the LTEXT ids in kScript, since GetDlgItem and TSay::ReDefine find the labels by
// these numbers.
constexpr int kBlackLabel = 102;

// Sizes are in dialog units. TemplateDialogsAreWidened reads tpl->items[0] as the first label, so
// the order of the items matters.
constexpr std::string_view kScript = R"(
FORM DIALOG 10, 10, 160, 60
STYLE WS_POPUP | WS_DLGFRAME | DS_MODALFRAME
FONT 8, "Arial"
BEGIN
  LTEXT "Etiqueta", 101, 10, 30, 60, 10
  LTEXT "Negra", 102, 80, 30, 60, 10
  CONTROL "", -1, "Static", SS_WHITEFRAME, 20, 5, 100, 17
END
)";

class TDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The third argument answers every name the parser asks about with an empty optional.
    auto parsed = gui::ResourceModule::Parse("form.xrc", kScript, [](std::string_view) {
      return std::optional<std::string>();
    });
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    gui::SetExecutableResources(parsed.module);
    // The flat look is the starting point of every test. BackgroundFollowsTheLook and
    // LabelsAreDrawn switch it for each case.
    LCLASSIC(Value::Logical(false));
  }
  void TearDown() override {
    // Windows left over from a test are destroyed before the resources they were built from are
    // cleared.
    gui::DestroyAllWindows();
    gui::SetExecutableResources(nullptr);
    LCLASSIC(Value::Logical(false));
  }

  // Each call builds a new dialog from the FORM template. pane goes into clr_pane, which only the
  // classic look paints (see BackgroundFollowsTheLook).
  static std::shared_ptr<TDialog> Form(std::optional<gui::ColorRef> pane = {}) {
    TDialog::Options options;
    options.resource = gui::ResourceName("FORM");
    options.clr_pane = pane;
    return TDialog::New(options);
  }

  // As a member, the driver is constructed before SetUp runs and lives as long as the fixture. It
  // supplies pixel reads, key presses and pumping.
  gui::TestDriver driver_;
};

TEST_F(TDialogTest, StartActionRunsOnceAfterTheFirstPaintEvenWhenItPumps) {
  auto dialog = Form();
  int runs = 0;
  uint32_t paints_when_started = 0;
  uint32_t paints_after_pumping = 0;
  gui::ColorRef background = 0;
  // bStart runs from inside Activate, so the paint count and pixel read here show whether the
  // first paint came before the action.
  dialog->bStart = [&] {
    ++runs;
    paints_when_started = dialog->nPaintCount;
    // Pixel (2, 2) lies in the client area, away from every control in kScript, so it shows the
    // background.
    background = driver_.Pixel(dialog->hWnd, 2, 2);
    // Repaints while the action runs, as a meter's dispatch lets them through.
    for (int i = 0; i < 3; ++i) {
      // Each pass invalidates the whole client and pumps, so the paints happen while the action is
      // still running.
      gui::InvalidateRect(dialog->hWnd, nullptr, true);
      gui::ProcessPendingMessages();
    }
    paints_after_pumping = dialog->nPaintCount;
    dialog->End(7);
  };
  dialog->Activate({});
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(paints_when_started, 1u);
  // One paint before the action plus one per pumped invalidation gives at least 1 + 3 = 4.
  EXPECT_GE(paints_after_pumping, 4u);
  EXPECT_EQ(background, kFlatDialogColor) << "the dialog was painted before the action ran";
  EXPECT_EQ(dialog->nResult, 7);
  // The test expects bStart to be cleared once it has run, so the action does not repeat on a
  // later activation.
  EXPECT_FALSE(dialog->bStart);
  // Zero shows that Activate unwound its nesting after End, even though bStart pumped messages.
  EXPECT_EQ(TDialog::NestingCount(), 0);
}

TEST_F(TDialogTest, ClosingIsRefusedWhileTheValidBlockSaysNo) {
  auto dialog = Form();
  bool done = false;
  bool open_after_esc = false, open_after_alt_f4 = false, end_refused = false;
  dialog->bStart = [&] {
    // The first Esc arrives while valid still returns false (done is false), so the dialog must
    // stay open.
    driver_.PressKey(gui::VK_ESCAPE);
    open_after_esc = !gui::DialogEnded(dialog->hWnd);
    // SC_CLOSE is the command Alt+F4 sends. Pumping lets any posted close run before the check.
    gui::SendMessage(dialog->hWnd, gui::WM_SYSCOMMAND, gui::SC_CLOSE, 0);
    gui::ProcessPendingMessages();
    open_after_alt_f4 = !gui::DialogEnded(dialog->hWnd);
    // End answers false when the valid block refuses, which end_refused records.
    end_refused = !dialog->End();
    // Setting done turns the valid block to true, so this second Esc ends the dialog with
    // IDCANCEL.
    done = true;
    driver_.PressKey(gui::VK_ESCAPE);
  };
  TDialog::ActivateOptions options;
  options.valid = [&] { return done; };
  options.centered = true;
  dialog->Activate(options);
  EXPECT_TRUE(open_after_esc);
  EXPECT_TRUE(open_after_alt_f4);
  EXPECT_TRUE(end_refused);
  EXPECT_EQ(dialog->nResult, gui::IDCANCEL) << "Esc ends the dialog once it may close";
}

TEST_F(TDialogTest, EscAsACharacterDoesNothingWithValidEsc) {
  auto dialog = Form();
  bool ended_by_char = true;
  // With lValidEsc set, an Esc arriving as a character must not end the dialog. End(5) then closes
  // it, so nResult 5 shows which path ended it.
  dialog->lValidEsc = true;
  dialog->bStart = [&] {
    gui::SendMessage(dialog->hWnd, gui::WM_CHAR, gui::VK_ESCAPE, 0);
    ended_by_char = gui::DialogEnded(dialog->hWnd);
    dialog->End(5);
  };
  dialog->Activate({});
  EXPECT_FALSE(ended_by_char);
  EXPECT_EQ(dialog->nResult, 5);
}

TEST_F(TDialogTest, WhenBlockFalseShowsNothing) {
  auto dialog = Form();
  bool started = false;
  dialog->bStart = [&] { started = true; };
  TDialog::ActivateOptions options;
  // A when block that answers false stops Activate before the dialog is shown. bStart never runs,
  // nResult stays IDCANCEL and the nesting count stays 0.
  options.when = [] { return false; };
  dialog->Activate(options);
  EXPECT_FALSE(started);
  EXPECT_EQ(dialog->nResult, gui::IDCANCEL);
  EXPECT_FALSE(dialog->lVisible);
  EXPECT_EQ(TDialog::NestingCount(), 0);
}

TEST_F(TDialogTest, BackgroundFollowsTheLook) {
  struct Case {
    std::string_view name;
    bool classic;
    std::optional<gui::ColorRef> asked;
    gui::ColorRef painted;
  };
  // The flat look paints kFlatDialogColor whatever colour was asked for. Only the classic look
  // paints clr_pane, and it falls back to the button-face system colour when clr_pane is empty.
  const Case cases[] = {
      {"flat look ignores the colour asked for", false, gui::Rgb(255, 0, 0), kFlatDialogColor},
      {"flat look without a colour", false, std::nullopt, kFlatDialogColor},
      {"classic look paints the colour asked for", true, gui::Rgb(255, 0, 0), gui::Rgb(255, 0, 0)},
      {"classic look defaults to the button face", true, std::nullopt,
       gui::GetSysColor(gui::kColorBtnFace)},
  };
  for (const Case& c : cases) {
    LCLASSIC(Value::Logical(c.classic));
    auto dialog = Form(c.asked);
    // Starting from kInvalidColor makes a bStart that never ran show up as a mismatch rather than
    // a false pass.
    gui::ColorRef seen = gui::kInvalidColor;
    dialog->bStart = [&] {
      seen = driver_.Pixel(dialog->hWnd, 2, 2);
      dialog->End(1);
    };
    dialog->Activate({});
    EXPECT_EQ(seen, c.painted) << c.name;
  }
}

TEST_F(TDialogTest, TemplateDialogsAreWidenedWithEveryChild) {
  // The raw template, with no widening applied, is the reference the expected geometry is computed
  // from.
  const gui::DialogTemplate* tpl = gui::FindDialogTemplate("FORM");
  ASSERT_NE(tpl, nullptr);
  auto dialog = Form();
  gui::Rect window, label;
  dialog->bStart = [&] {
    window = gui::GetWindowRect(dialog->hWnd);
    // MapWindowRect from window 0 turns the label's screen rectangle into the dialog's client
    // coordinates, the space the template rects describe.
    label = gui::MapWindowRect(0, dialog->hWnd,
                               gui::GetWindowRect(gui::GetDlgItem(dialog->hWnd, kLabel)));
    dialog->End(1);
  };
  dialog->Activate({});
  const gui::Rect unwidened_label = tpl->ToPixels(tpl->items[0].rect);
  // Expected frame: the template's client rect in pixels, grown by AdjustWindowRectEx for the
  // template style with a modal frame.
  const gui::Rect client = tpl->ToPixels(tpl->rect);
  const gui::Rect frame = gui::AdjustWindowRectEx(
      {0, 0, client.Width(), client.Height()}, tpl->style, gui::WS_EX_DLGMODALFRAME);
  // Widening scales only widths and left edges by kTemplateWidening, truncated by the int cast.
  // Heights and tops stay as the template gives them.
  EXPECT_EQ(window.Width(), static_cast<int>(frame.Width() * kTemplateWidening));
  EXPECT_EQ(window.Height(), frame.Height());
  EXPECT_EQ(label.left, static_cast<int>(unwidened_label.left * kTemplateWidening));
  EXPECT_EQ(label.Width(), static_cast<int>(unwidened_label.Width() * kTemplateWidening));
  EXPECT_EQ(label.top, unwidened_label.top);
  EXPECT_EQ(label.Height(), unwidened_label.Height());
}

TEST_F(TDialogTest, LabelsAreDrawnByTheDialogsControlColours) {
  struct Case {
    std::string_view name;
    bool classic;
    std::optional<gui::ColorRef> back;
    int mode;                   // the DC's background mode after CtlColor
    bool dialog_brush;          // the answer is the dialog's brush (else the label's)
    gui::ColorRef pixel_under;  // what shows in the label away from its text
  };
  // In the flat look with no background, the label draws transparently on the dialog's brush. A
  // black background makes it opaque with its own brush. The classic look keeps the dialog's brush
  // even when the label has its own colour.
  const Case cases[] = {
      {"flat, no background: transparent on the dialog", false, std::nullopt, gui::kTransparent,
       true, kFlatDialogColor},
      {"flat, black background: opaque black", false, gui::kBlack, gui::kOpaque, false,
       gui::kBlack},
      {"classic, own colour: still on the dialog's brush", true, gui::Rgb(0, 128, 0),
       gui::kTransparent, true, gui::GetSysColor(gui::kColorBtnFace)},
  };
  for (const Case& c : cases) {
    LCLASSIC(Value::Logical(c.classic));
    auto dialog = Form();
    // ReDefine binds a TSay to the id-102 label with blue text and the case's background. No value
    // block is given, so the template's text stays as cCaption.
    auto say = TSay::ReDefine(kBlackLabel, nullptr, dialog.get(), std::nullopt,
                              gui::Rgb(0, 0, 255), c.back);
    int mode = 0;
    bool answered_dialog_brush = false;
    gui::ColorRef text = 0, under = 0;
    dialog->bStart = [&] {
      // CtlColor is called directly on a fresh compatible DC, so the mode and text colour read
      // afterwards are exactly what CtlColor set.
      gui::Dc dc = gui::Dc::CreateCompatible();
      const gui::LResult brush = dialog->CtlColor(say->hWnd, &dc);
      mode = dc.bk_mode();
      text = dc.text_color();
      // The answer is compared with the dialog's own brush pointer to tell which brush CtlColor
      // returned.
      answered_dialog_brush = brush == reinterpret_cast<gui::LResult>(dialog->oBrush.get());
      const gui::Rect r = gui::MapWindowRect(0, dialog->hWnd, gui::GetWindowRect(say->hWnd));
      // The point two pixels left of and one above the label's bottom-right corner lies beyond the
      // short text "Negra", so it shows what is drawn under the text.
      under = driver_.Pixel(dialog->hWnd, r.right - 2, r.bottom - 1);
      dialog->End(1);
    };
    dialog->Activate({});
    EXPECT_EQ(mode, c.mode) << c.name;
    EXPECT_EQ(text, gui::Rgb(0, 0, 255)) << c.name;
    EXPECT_EQ(answered_dialog_brush, c.dialog_brush) << c.name;
    EXPECT_EQ(under, c.pixel_under) << c.name;
    EXPECT_EQ(say->cCaption, "Negra") << c.name << ": the template's text is read at Initiate";
  }
}

TEST_F(TDialogTest, LabelWithAValueBlockShowsItAndSetTextReplacesIt) {
  auto dialog = Form();
  // The value block's result is converted to text for the label: Int(42) shows as "42".
  auto say = TSay::ReDefine(kLabel, [] { return Value::Int(42); }, dialog.get());
  std::string first, second;
  dialog->bStart = [&] {
    first = gui::GetWindowText(say->hWnd);
    // SetText overrides the value block, so the window text becomes "Hecho".
    say->SetText(Value::Text("Hecho"));
    second = gui::GetWindowText(say->hWnd);
    dialog->End(1);
  };
  dialog->Activate({});
  EXPECT_EQ(first, "42");
  EXPECT_EQ(second, "Hecho");
  EXPECT_FALSE(say->nClrPane.IsNumber()) << "a flat label on a dialog has no pane of its own";
}

TEST_F(TDialogTest, ControlCentreRecordsGoToTheLinkByCode) {
  struct Case {
    std::string_view name;
    int code;
    std::string expected;
    gui::WParam sender = 7;  // the panel's window
  };
  // Codes 1001, 1003, 1005, 1006 and 1012 are routed, and 1002 is not. A sender other than 7 fails
  // from_panel, so even a routed code calls nothing.
  const Case cases[] = {
      {"mail spool", 1001, "mail"},     {"program run 1003", 1003, "exec1003"},
      {"program run 1005", 1005, "exec1005"}, {"program run 1006", 1006, "exec1006"},
      {"close order", 1012, "close"},   {"anything else is ignored", 1002, ""},
      {"a close order from another window is ignored", 1012, "", 8},
      {"a mail reply from another window is ignored", 1001, "", 0},
  };
  std::string called;
  ControlCentreLink link;
  // Only sender 7, the value Case::sender defaults to, counts as the panel.
  link.from_panel = [](gui::WParam sender) { return sender == 7; };
  // The code is read back from dwData of the CopyDataStruct the test passes as lParam.
  link.record_code = [](gui::LParam l) {
    return static_cast<int>(reinterpret_cast<const gui::CopyDataStruct*>(l)->dwData);
  };
  link.mail_spool = [&](gui::LParam) { called = "mail"; };
  link.exec_spool = [&](int code, gui::LParam) { called = "exec" + std::to_string(code); };
  link.close_app = [&] { called = "close"; };
  // The link in force before the test is kept and put back after the loop, so later tests see the
  // original routing.
  const ControlCentreLink previous = SetControlCentreLink(link);
  for (const Case& c : cases) {
    auto dialog = Form();
    // Cleared for each case, so an empty string means nothing was routed this time.
    called.clear();
    gui::LResult answer = -1;
    dialog->bStart = [&] {
      gui::CopyDataStruct record{};
      record.dwData = static_cast<uintptr_t>(c.code);
      answer = gui::SendMessage(dialog->hWnd, gui::WM_COPYDATA, c.sender,
                                reinterpret_cast<gui::LParam>(&record));
      dialog->End(1);
    };
    dialog->Activate({});
    EXPECT_EQ(called, c.expected) << c.name;
    // WM_COPYDATA answers 0 in every case, routed or ignored.
    EXPECT_EQ(answer, 0) << c.name;
  }
  SetControlCentreLink(previous);
}

TEST_F(TDialogTest, TestToolMessageStartsTheScriptOnlyWithItsCode) {
  int calls = 0;
  gui::LParam seen = 0;
  // The hook records every script start and the lParam it came with. The previous hook is restored
  // at the end.
  const ScriptHook previous = SetScriptHook([&](int, int, TWindow&, gui::LParam l) {
    ++calls;
    seen = l;
  });
  auto dialog = Form();
  // Registering the same name yields the same message id, which the test expects the dialog to
  // hold in nMsgScript.
  const uint32_t msg = gui::RegisterWindowMessage("WM_SCRIP_TESTPARNER");
  dialog->bStart = [&] {
    // wParam 9999 is not kScriptStart and must not reach the hook. The following kScriptStart
    // message with lParam 77 must reach it exactly once.
    gui::SendMessage(dialog->hWnd, msg, 9999, 5);
    gui::SendMessage(dialog->hWnd, msg, kScriptStart, 77);
    dialog->End(1);
  };
  dialog->Activate({});
  EXPECT_EQ(dialog->nMsgScript, msg);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, 77);
  SetScriptHook(previous);
}

TEST_F(TDialogTest, WindowListReusesFreedSlots) {
  auto first = TWindow::New(0, 0, 100, 100, "Uno", 0, true);
  auto second = TWindow::New(0, 0, 100, 100, "Dos", 0, true);
  ASSERT_NE(first, nullptr);
  // NWINDOWS counts slots in the window list, freed ones included, so destroying a window leaves
  // the count unchanged.
  const int count = NWINDOWS();
  gui::DestroyWindow(first->hWnd);
  EXPECT_EQ(NWINDOWS(), count) << "a freed slot is kept";
  auto third = TWindow::New(0, 0, 100, 100, "Tres", 0, true);
  EXPECT_EQ(NWINDOWS(), count) << "the freed slot is reused";
  // OWNDFROMHWND maps each handle back to its object, through the reused slot as well as the
  // untouched one.
  EXPECT_EQ(OWNDFROMHWND(third->hWnd), third);
  EXPECT_EQ(OWNDFROMHWND(second->hWnd), second);
}

TEST_F(TDialogTest, ReadVarAnswersOnlyAFocusedGet) {
  auto window = TWindow::New(0, 0, 100, 100, "Uno", 0, true);
  ASSERT_NE(window, nullptr);
  gui::SetFocus(window->hWnd);
  ASSERT_EQ(gui::GetFocus(), window->hWnd);
  EXPECT_TRUE(READVAR().IsNil()) << "a focused window that is not a TGET";
  gui::SetFocus(0);
  EXPECT_TRUE(READVAR().IsNil()) << "nothing focused";
}

}  // namespace
}  // namespace xb::ui

namespace xb::ui {
namespace {

TEST_F(TDialogTest, ExpressionsReachTheDialogByName) {
  // Registers the window classes' functions in the function table, so TDIALOG can be found by
  // name.
  RegisterWindowObjectFunctions(Functions());
  const FunctionInfo* make = Functions().Find("TDIALOG");
  ASSERT_NE(make, nullptr);
  std::vector<Value> none;
  // Called with no arguments, TDIALOG returns an object, to which New is then sent.
  const Value object = make->fn(Args(none));
  ASSERT_TRUE(object.IsObject());
  // New takes 19 positional arguments. Index 5 carries the resource name and the rest stay nil.
  std::vector<Value> new_args(19);
  new_args[5] = Value::Text("FORM");
  const Value dialog = object.object()->Send("New", Args(new_args));
  ASSERT_TRUE(dialog.IsObject());
  EXPECT_TRUE(dialog.object()->IsKindOf("TWINDOW"));
  EXPECT_EQ(dialog.object()->GetData("cResName").text(), "FORM");
  int runs = 0;
  // The cast reaches the C++ TDialog behind the object, so the native block can call End directly.
  auto* raw = dynamic_cast<TDialog*>(dialog.object().get());
  ASSERT_NE(raw, nullptr);
  // bStart is set by name as a native block. It counts its run and ends the dialog with 9, which
  // nResult must show.
  dialog.object()->SetData("bStart", Value::FromBlock(MakeNativeBlock([&](Args) {
    ++runs;
    raw->End(9);
    return Value();
  })));
  // Activate takes 9 positional arguments here. Only index 3 is set, to true.
  std::vector<Value> activate_args(9);
  activate_args[3] = Value::Logical(true);
  dialog.object()->Send("Activate", Args(activate_args));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(dialog.object()->GetData("nResult").num(), 9);
}

}  // namespace
}  // namespace xb::ui

namespace xb::ui {
namespace {

TEST_F(TDialogTest, ModelessDialogIsListedUntilItClosesAndAsksItsValidBlock) {
  auto dialog = Form();
  bool may_close = false;
  TDialog::ActivateOptions options;
  // Not modal: Activate returns with the dialog still open, and the test ends it from outside.
  options.modal = false;
  options.valid = [&] { return may_close; };
  dialog->Activate(options);
  const Hwnd hwnd = dialog->hWnd;
  ASSERT_TRUE(gui::IsWindowVisible(hwnd));
  EXPECT_EQ(OWNDFROMHWND(hwnd), dialog);
  dialog->End(4);
  // Pumping lets any close that End posted run before the window is checked.
  driver_.Pump();
  EXPECT_TRUE(gui::IsWindow(hwnd)) << "the valid block said no";
  may_close = true;
  dialog->End(4);
  driver_.Pump();
  EXPECT_FALSE(gui::IsWindow(hwnd));
  EXPECT_EQ(dialog->nResult, 4);
  // Once the dialog has closed, its handle is no longer in the window list.
  EXPECT_EQ(OWNDFROMHWND(hwnd), nullptr);
}

TEST_F(TDialogTest, NestedDialogIsOwnedByTheActiveOneAndCountsItsNesting) {
  auto outer = Form();
  auto inner = Form();
  Hwnd inner_owner = 0;
  int nesting_inside = 0;
  bool outer_enabled_inside = true;
  inner->bStart = [&] {
    // Read inside inner's bStart, while outer's Activate is still running underneath.
    inner_owner = gui::GetParent(inner->hWnd);
    nesting_inside = TDialog::NestingCount();
    outer_enabled_inside = gui::IsWindowEnabled(outer->hWnd);
    inner->End(3);
  };
  Hwnd outer_hwnd = 0;
  outer->bStart = [&] {
    outer_hwnd = outer->hWnd;
    // inner is activated from inside outer's bStart, so outer is the active dialog, becomes
    // inner's owner, and nesting reaches 2.
    inner->Activate({});
    outer->End(1);
  };
  outer->Activate({});
  EXPECT_EQ(inner_owner, outer_hwnd) << "the active dialog owns the nested one";
  EXPECT_EQ(nesting_inside, 2);
  EXPECT_FALSE(outer_enabled_inside) << "a modal dialog disables its owner";
  EXPECT_EQ(inner->nResult, 3);
  EXPECT_EQ(outer->nResult, 1);
  EXPECT_EQ(TDialog::NestingCount(), 0);
}

}  // namespace
}  // namespace xb::ui
