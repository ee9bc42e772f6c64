// TWindow and TDialog as stored expressions reach them: each method and datum sent by name from
// compiled expression text, the dialog open; a program's main window made and run by name, its
// loop fed with input and closed; help on F1 through the loop; the runtime errors of the window
// classes naming the subsystem "GUI".
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/gdi_handles.h"
#include "platform/gui/message.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/memvar.h"
#include "tests/ui/window/window_fixture.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/meter.h"
#include "ui/window/dialog.h"
#include "ui/window/error_handler.h"
#include "ui/window/error_report.h"

namespace xb::ui::testing {
namespace {

// Registers the window and kit functions, so expression text can call TDIALOG(), TWINDOW() and
// TBUTTON(). Each runtime error is recorded and answered with a default ErrorAnswer, so evaluation
// goes on and Run can tell a new error apart. Help requests are recorded as topic numbers.
class ByNameTest : public WindowLayerTest {
 protected:
  ByNameTest() {
    RegisterWindowFunctions(Functions());
    RegisterUiKitFunctions(Functions());
    SetErrorHandler([this](Error& e) {
      errors_.push_back(e);
      return ErrorAnswer{};
    });
    SetHelpHook([this](TWindow&, int topic) { topics_.push_back(topic); });
  }

  void TearDown() override {
    // The objects the expressions kept go before the window system's state they use.
    Memvars().Clear();
    WindowLayerTest::TearDown();
  }

  // Evaluates expression text as a stored action does; no runtime error may come of it.
  Value Run(std::string_view text) {
    // Only errors raised by this evaluation fail the check; errors left by earlier steps are not
    // counted again.
    const size_t before = errors_.size();
    const Value v = expr::Evaluate(text);
    EXPECT_EQ(errors_.size(), before) << text << ": " << (errors_.empty() ? "" : errors_.back().description);
    return v;
  }
  // Memvars are read back under upper-case names: cTexto from an expression is "CTEXTO" here.
  static Value Var(std::string_view name) { return Memvars().Get(name); }

  std::vector<Error> errors_;
  std::vector<int> topics_;
};

// A button made in code on the dialog ("Boton"; the dialog gives it its id).
std::shared_ptr<TButton> ButtonOn(const Value& dialog) {
  // Slots 0 to 6 are row, column, caption, owner, (unset), width and height; slot 10 is set true.
  // The other slots stay nil.
  std::vector<Value> args(17);
  args[0] = Value::Int(10);
  args[1] = Value::Int(10);
  args[2] = Value::Text("Boton");
  args[3] = dialog;
  args[5] = Value::Int(80);
  args[6] = Value::Int(24);
  args[10] = Value::Logical(true);
  auto button = std::make_shared<TButton>();
  button->New(Args(std::span<Value>(args)));
  return button;
}

// Each case gets a new dialog and button, runs its expression from bStart while the dialog is
// shown, then either checks the open dialog or expects a given result.
TEST_F(ByNameTest, DialogMethodsAndDataByName) {
  struct Case {
    const char* name;
    const char* expression;  // run in the open dialog, ODLG naming it
    // Checked while the dialog is still open (when it has not ended).
    std::function<void(TDialog& d)> check;
    int result = -1;  // the dialog's result when the expression ends it
  };
  const Case cases[] = {
      {"SetText and GetText", "oDlg:SetText(\"Otro titulo\"), cTexto := oDlg:GetText()",
       [](TDialog& d) {
         EXPECT_EQ(gui::GetWindowText(d.hWnd), "Otro titulo");
         EXPECT_EQ(Var("CTEXTO").AsText(), "Otro titulo");
       }},
      {"Disable", "oDlg:Disable()", [](TDialog& d) { EXPECT_FALSE(gui::IsWindowEnabled(d.hWnd)); }},
      {"Enable after Disable", "oDlg:Disable(), oDlg:Enable()",
       [](TDialog& d) { EXPECT_TRUE(gui::IsWindowEnabled(d.hWnd)); }},
      {"SetFocus (the dialog gives it to its control)", "oDlg:SetFocus()",
       [](TDialog& d) {
         const gui::Hwnd focus = gui::GetFocus();
         EXPECT_TRUE(focus == d.hWnd || gui::IsChild(d.hWnd, focus)) << focus;
       }},
      {"the help id New was given", "nAyuda := oDlg:nHelpId, oDlg:Help(0, 0)",
       [this](TDialog&) {
         EXPECT_EQ(Var("NAYUDA").AsNumber(), 321);
         EXPECT_EQ(topics_, std::vector<int>{321});
       }},
      {"SysCommand: the caption's help button", "oDlg:lHelpIcon := .F., oDlg:SysCommand(61824, 0)",
       [](TDialog& d) { EXPECT_EQ(d.lHelpIcon, std::optional<bool>(true)); }},
      {"Display paints and runs bPainted", "nPintado := 0, oDlg:bPainted := {|| nPintado++}, oDlg:Display()",
       [](TDialog&) { EXPECT_EQ(Var("NPINTADO").AsNumber(), 1); }},
      {"Paint on a device context", "nPintado := 0, oDlg:bPainted := {|| nPintado++}, oDlg:Paint(hDC)",
       [](TDialog&) { EXPECT_EQ(Var("NPINTADO").AsNumber(), 1); }},
      {"EraseBkGnd fills with the dialog's brush", "lBorrado := oDlg:EraseBkGnd(hDC)",
       [](TDialog&) { EXPECT_TRUE(Var("LBORRADO").AsLogical(false)); }},
      {"SetFont", "oDlg:SetFont(oFuente)",
       [](TDialog& d) { EXPECT_EQ(d.oFont.get(), Var("OFUENTE").object().get()); }},
      {"GotFocus", "oDlg:lFocused := .F., oDlg:GotFocus()", [](TDialog& d) { EXPECT_TRUE(d.lFocused); }},
      {"DefControl", "oDlg:DefControl(oBoton)",
       [](TDialog& d) {
         ASSERT_EQ(d.aControls.size(), 2u);
         EXPECT_NE(d.aControls[1]->nId, 0) << "an id of its own";
         EXPECT_NE(d.aControls[1]->nId, d.aControls[0]->nId);
       }},
      {"HandleEvent: WM_COMMAND of Esc", "oDlg:HandleEvent(273, 2, 0)", nullptr, 2},
      {"Command of Esc", "oDlg:Command(2, 0)", nullptr, 2},
      {"Command of a button", "oDlg:Command(nBoton, 0)", nullptr, 5},
      {"KeyChar of Esc", "oDlg:KeyChar(27, 0)", nullptr, 2},
      {"Close of a modal dialog is left to the default handling", "lCerrado := oDlg:Close(1)",
       [](TDialog& d) {
         EXPECT_FALSE(Var("LCERRADO").AsLogical(true));
         EXPECT_TRUE(gui::IsWindowVisible(d.hWnd));
       }},
      {"QueryEndSession ends the dialog", "oDlg:QueryEndSession()", nullptr, 2},
      {"Initiate", "lFoco := oDlg:Initiate()",
       [](TDialog&) { EXPECT_TRUE(Var("LFOCO").AsLogical(false)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    topics_.clear();
    // 321 is New's 17th argument: the title is the 5th, then eleven empty ones. The "help id" case
    // reads it back as nHelpId.
    const Value dialog = Run("oDlg := TDIALOG():New(2, 2, 14, 44, \"Por nombre\",,,,,,,,,,,, 321)");
    auto* d = dynamic_cast<TDialog*>(dialog.object().get());
    ASSERT_NE(d, nullptr);
    auto button = ButtonOn(dialog);
    // Ends the dialog with 5, so "Command of a button" can tell the button's action from Esc's
    // result of 2.
    button->bAction = Value::FromBlock(MakeNativeBlock([d](Args) {
      d->End(5);
      return Value();
    }));
    // NBOTON gives expressions the button's id. OBOTON is a second button not yet on any dialog,
    // for DefControl. OFUENTE is the font for SetFont.
    Memvars().Set("NBOTON", Value::Int(button->nId));
    Memvars().Set("OBOTON", Value::FromObject(std::make_shared<TButton>()));
    Memvars().Set("OFUENTE", Value::FromObject(kit::TFont::New("Arial", 0, -20)));
    bool ended_inside = false;
    // Runs inside Activate once the dialog window exists. Focus is cleared first, so the SetFocus
    // case sees where the dialog itself puts it.
    d->bStart = [&] {
      gui::SetFocus(0);
      gui::Dc window_dc = gui::GetDC(d->hWnd);
      // The window's device context is registered under a number, so expressions can pass it as
      // hDC; it is deleted after each expression.
      Memvars().Set("HDC", Value::Int(gui::RegisterDc(std::move(window_dc))));
      Run(c.expression);
      gui::DeleteDc(static_cast<gui::Hgdi>(Var("HDC").AsNumber()));
      ended_inside = d->nResult != 0;  // End stores the result at once
      if (ended_inside) return;
      if (c.check) c.check(*d);
      // Closes the dialog so Activate returns and the next case can start.
      d->End(1);
    };
    // Activate is itself sent by name; it returns only when the dialog ends.
    Run("oDlg:Activate()");
    if (c.result >= 0) {
      EXPECT_TRUE(ended_inside) << "the expression ends the dialog";
      EXPECT_EQ(d->nResult, c.result);
    } else {
      EXPECT_FALSE(ended_inside);
    }
  }
}

TEST_F(ByNameTest, AWhenBlockSetByNameKeepsTheDialogClosed) {
  // With bWhen answering .F., Activate opens no window, and the dialog reports 2 as its result.
  Run("oDlg := TDIALOG():New(2, 2, 14, 44, \"Nunca\"), oDlg:bWhen := {|| .F.}");
  Run("oDlg:Activate()");
  EXPECT_TRUE(driver_.opened().empty());
  EXPECT_EQ(Run("oDlg:nResult").AsNumber(), 2);
}

TEST_F(ByNameTest, TheTemplateOfADialogComesBackAsItsResourceScript) {
  // The caption holds quotes and a backslash. In the script they come out doubled, as "Con
  // ""comillas"" en C:\\datos", and the copy must read back the original.
  const Value dialog = Run("oDlg := TDIALOG():New(2, 2, 14, 44, 'Con \"comillas\" en C:\\datos')");
  auto button = ButtonOn(dialog);
  const std::string script(Run("cPlantilla := oDlg:cToChar(0)").AsText());
  EXPECT_NE(script.find("CAPTION \"Con \"\"comillas\"\" en C:\\\\datos\""), std::string::npos) << script;
  // Assigning the script text to cResData parses it into a caption and items, which the checks
  // below read.
  Run("oOtro := TDIALOG():New(2, 2, 14, 44, \"Copia\"), oOtro:cResData := cPlantilla");
  auto* copy = dynamic_cast<TDialog*>(Var("OOTRO").object().get());
  ASSERT_TRUE(copy->cResData.has_value()) << "the script reads back:\n" << script;
  EXPECT_EQ(copy->cResData->caption, "Con \"comillas\" en C:\\datos");
  ASSERT_EQ(copy->cResData->items.size(), 1u);
  EXPECT_EQ(copy->cResData->items[0].id, button->nId);
  EXPECT_EQ(copy->cResData->items[0].caption, "Boton");
  gui::Hwnd shown_button = 0;
  copy->bStart = [&] {
    // A non-zero handle means the button from the parsed template was created when the copy
    // opened.
    shown_button = copy->GetItem(button->nId);
    copy->End(1);
  };
  Run("oOtro:Activate()");
  EXPECT_NE(shown_button, 0u) << "the copy shows the button";
}

TEST_F(ByNameTest, AMainWindowMadeAndRunByNameServesItsBlocksUntilItCloses) {
  Run("nClics := 0, nDobles := 0, nDerecho := 0, nTecla := 0, nInit := 0, nPintado := 0,"
      "nArriba := 0, nAbajo := 0, nPagIzq := 0, nTam := 0, lSalir := .F.");
  // Made and activated by name; the memvars above are the counters its blocks raise.
  Run("oWnd := TWINDOW():New(10, 10, 210, 330, \"Principal\",,,,,, .T., .T.,,,,,,,,, .T.)");
  Run("oWnd:nId := 7, oWnd:bLClicked := {|r, c| nClics++}, oWnd:bLDblClick := {|r, c| nDobles++},"
      "oWnd:bKeyDown := {|k| nTecla := k}, oWnd:bInit := {|o| nInit++},"
      "oWnd:bResized := {|t, w, h| nTam := w}");
  auto* w = dynamic_cast<TWindow*>(Var("OWND").object().get());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Run("oWnd:nId").AsNumber(), 7);
  EXPECT_TRUE(Run("oWnd:oVScroll").IsObject());
  EXPECT_TRUE(Run("oWnd:oHScroll").IsObject());
  bool open_after_refusal = false, ran_inside_loop = false;
  int client_width = -1;
  // Runs once the window opens, from inside its message loop. It feeds input, then closes the
  // window twice.
  driver_.WhenWindowOpens([&](gui::Hwnd hwnd) {
    ran_inside_loop = gui::LoopDepth() > 0;
    driver_.Click(hwnd);
    driver_.DoubleClickAt(hwnd, {20, 20});
    // A right press and release at one point is what the right-click block (nDerecho) counts once.
    gui::InjectMouse(gui::WM_RBUTTONDOWN, gui::ClientToScreen(hwnd, {30, 30}));
    gui::InjectMouse(gui::WM_RBUTTONUP, gui::ClientToScreen(hwnd, {30, 30}));
    driver_.Pump();
    gui::SetFocus(hwnd);
    driver_.PressKey(gui::VK_F6);
    gui::PostMessage(hwnd, gui::WM_VSCROLL, gui::SB_LINEUP, 0);
    gui::PostMessage(hwnd, gui::WM_VSCROLL, gui::SB_LINEDOWN, 0);
    gui::PostMessage(hwnd, gui::WM_HSCROLL, gui::SB_PAGEUP, 0);
    // The size is set in outer pixels, but the resized block gets the client width. That width is
    // read back here rather than taken as 400.
    gui::SetWindowPos(hwnd, 0, 0, 0, 400, 250, gui::SWP_NOMOVE | gui::SWP_NOZORDER);
    client_width = gui::GetClientRect(hwnd).Width();
    // The valid block, Activate's last argument, returns lSalir, still .F. here, so this first
    // close is refused.
    gui::PostMessage(hwnd, gui::WM_SYSCOMMAND, gui::SC_CLOSE, 0);
    driver_.Pump();
    open_after_refusal = gui::IsWindow(hwnd);
    Memvars().Set("LSALIR", Value::Logical(true));
    // With lSalir now .T., the second close goes through and Activate returns.
    gui::PostMessage(hwnd, gui::WM_SYSCOMMAND, gui::SC_CLOSE, 0);
  });
  // The block positions match the counters checked below: 3rd right click, 6th painted, 9th and
  // 10th line up and down, 15th page left, 17th valid.
  Run("oWnd:Activate(, , {|r, c| nDerecho++}, , , {|| nPintado++}, , , {|| nArriba++},"
      "{|| nAbajo++}, , , , , {|| nPagIzq++}, , {|| lSalir})");
  EXPECT_TRUE(ran_inside_loop) << "Activate ran the loop";
  EXPECT_TRUE(open_after_refusal) << "the valid block kept it open";
  EXPECT_EQ(w->hWnd, 0u) << "closed once the valid block agreed";
  EXPECT_FALSE(w->lVisible);
  struct Count {
    const char* memvar;
    double expected;
  };
  // The click and the double click's first press; its second press is the double click.
  const Count counts[] = {{"NCLICS", 2},  {"NDOBLES", 1}, {"NDERECHO", 1}, {"NTECLA", gui::VK_F6},
                          {"NINIT", 1},   {"NARRIBA", 1}, {"NABAJO", 1},   {"NPAGIZQ", 1},
                          {"NTAM", static_cast<double>(client_width)}};
  for (const Count& c : counts) EXPECT_EQ(Var(c.memvar).AsNumber(-1), c.expected) << c.memvar;
  EXPECT_GT(Var("NPINTADO").AsNumber(), 0) << "the painted block";
  EXPECT_TRUE(driver_.starved_loops().empty());
}

// In the third case no button is made, so focus goes to the dialog and control_help is unused.
TEST_F(ByNameTest, F1ThroughTheLoopShowsTheHelpOfTheFocusedControlOrOfTheDialog) {
  struct Case {
    const char* name;
    int control_help;  // 0: the control has none
    bool focus_on_control;
    int expected;
  };
  const Case cases[] = {
      {"a control with a help id of its own", 77, true, 77},
      {"a control without one: the dialog's", 0, true, 321},
      {"a dialog without controls: its own", 77, false, 321},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    topics_.clear();
    // Pixel coordinates and help id 321, set through Options instead of expression text.
    TDialog::Options o;
    o.top = 40, o.left = 60, o.bottom = 240, o.right = 400, o.pixel = true;
    o.help_id = 321;
    auto dialog = TDialog::New(o);
    std::shared_ptr<TButton> button;
    if (c.focus_on_control) {
      button = ButtonOn(Value::FromObject(dialog));
      button->nHelpId = c.control_help;
    }
    dialog->bStart = [&] {
      gui::SetFocus(button != nullptr ? button->hWnd : dialog->hWnd);
      driver_.PressKey(gui::VK_F1);
      dialog->End(1);
    };
    dialog->Activate({});
    EXPECT_EQ(topics_, std::vector<int>{c.expected});
  }
}

TEST_F(ByNameTest, F1OnAControlOfAWindowShowsItsHelpOrTheWindows) {
  struct Case {
    const char* name;
    int control_help;
    int expected;
  };
  const Case cases[] = {{"the control's own", 77, 77}, {"the window's", 0, 321}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    topics_.clear();
    // No Activate here: the window is already shown. The key is pressed from the test itself, and
    // End closes the window before the next case.
    auto w = ShownWindow("Ventana", 300, 120);
    w->nHelpId = 321;
    auto button = ButtonOn(Value::FromObject(w));
    button->nHelpId = c.control_help;
    gui::SetFocus(button->hWnd);
    driver_.PressKey(gui::VK_F1);
    EXPECT_EQ(topics_, std::vector<int>{c.expected});
    w->End();
  }
}

// Each case must raise at least one error, and the first one is checked. ERRORMESSAGE starts with
// "Error ", the subsystem and "/".
TEST_F(ByNameTest, TheWindowClassesErrorsNameTheGuiSubsystem) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    const char* description;
  };
  const Case cases[] = {
      {"a window of a class that does not exist",
       [] { WNDCREATEERROR("TNoSuchClass", "Ventana"); }, "Cannot create window or control"},
      {"a dialog without its template",
       [this] {
         TDialog::Options o;
         o.resource = gui::ResourceName("NOEXISTE");
         TDialog::New(o)->Activate({});
       },
       "Cannot create Dialog Box"},
      {"a control whose window cannot be made",
       [this] {
         auto w = ShownWindow("Dueño", 200, 100);
         auto button = std::make_shared<TButton>();
         button->oWnd = w.get();
         button->Create("NoSuchClass");
       },
       "Cannot create window or control"},
      {"two controls with one id",
       [] { expr::Evaluate("oIds := TDIALOG():New(2, 2, 14, 44, 'Ids'), TBUTTON():ReDefine(10,, oIds), "
                           "TBUTTON():ReDefine(10,, oIds)"); },
       "Duplicated Id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors_.clear();
    c.raise();
    ASSERT_FALSE(errors_.empty());
    EXPECT_EQ(errors_[0].description, c.description);
    EXPECT_EQ(errors_[0].subsystem, "GUI");
    EXPECT_EQ(ERRORMESSAGE(errors_[0]).substr(0, 10), "Error GUI/") << ERRORMESSAGE(errors_[0]);
  }
}

}  // namespace
}  // namespace xb::ui::testing
