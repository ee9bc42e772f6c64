/*
 * Checks the message-box wrappers three ways: with an answer queued on the fixture's driver, the
 * box returns that answer and its recorded request (kind, title, text, buttons, icon) is compared.
 * Through WithBox, the box opens as a real dialog and is driven by clicks and keys. Through a
 * terminal display, the box is printed to a temporary file and answered from a pipe, or closed as
 * Esc when nothing can answer. Answers must be queued before each call, and each case uses up its
 * own. LayoutTest drives LayoutMessageBox directly on an 800 x 600 bitmap, and the last test
 * checks that a shown box takes that layout.
 */
#include "ui/window/message_boxes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/data/message_hook.h"
#include "framework/data/startup.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/display.h"
#include "platform/gui/font.h"
#include "platform/gui/timer.h"
#include "platform/xbase/date_format.h"
#include "tests/ui/window/window_fixture.h"

namespace xb::ui::testing {
namespace {

// Builds the array Value that ALERT takes as its button captions, one Text item per string, in
// order; for example {"A", "B"} gives a two-item array, so "B" answers 2.
Value Captions(std::vector<std::string> captions) {
  std::vector<Value> items;
  for (auto& c : captions) items.push_back(Value::Text(c));
  return Value::NewArray(std::move(items));
}

using MessageBoxesTest = WindowLayerTest;

// Each wrapper and _ALERT, answered through the test seam: what the box showed and what the
// caller got back.
TEST_F(MessageBoxesTest, BoxesShowTheirTitleButtonsAndIconAndAnswerAsTheSystemDoes) {
  // Each row pairs a call with the answer to queue and the whole request the driver should record
  // for it.
  struct Case {
    const char* name;
    std::function<int()> call;
    std::string answer;  // a caption, or "" to close the box without a button (result 0)
    int expected;
    // The name the request reports, which is "_ALERT" for ALERT and the wrapper's own name for the
    // rest.
    std::string kind;
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    int icon;
  };
  // The accented strings are built from _w literals through W, and the rows compare them byte for
  // byte with the request.
  const std::string info = W("Información"_w), atencion = W("Atención"_w), si = W("&Sí"_w);
  // As the rows show, MSGNOYES answers 1 for its first button, No, and 0 for Sí. ALERT with
  // captions answers the 1-based position of the pressed one, and ALERT with text alone answers 0.
  // Closing without a button gives 0. Given as the fourth argument, type 4 gives IDI_ASTERISK,
  // while 0, 5 and 9 all fall back to IDI_HAND. ALERT with no text shows a single space.
  const std::vector<Case> cases = {
      {"info without arguments", [] { MSGINFO(); return 0; }, "Aceptar", 0, "MSGINFO", info, "",
       {"Aceptar"}, gui::IDI_ASTERISK},
      {"stop pressed", [] { return MSGSTOP(Value::Text("x")); }, "Aceptar", 1, "MSGSTOP", info,
       "x", {"Aceptar"}, gui::IDI_HAND},
      {"stop closed", [] { return MSGSTOP(Value::Text("x")); }, "", 0, "MSGSTOP", info, "x",
       {"Aceptar"}, gui::IDI_HAND},
      {"alert with title", [] { return MSGALERT(Value::Text("y"), Value::Text("Acceso")); },
       "Aceptar", 1, "MSGALERT", "Acceso", "y", {"Aceptar"}, gui::IDI_EXCLAMATION},
      {"yes-no yes", [] { return int(MSGYESNO(Value::Text("q"))); }, si, 1, "MSGYESNO", info, "q",
       {si, "&No"}, gui::IDI_QUESTION},
      {"yes-no closed", [] { return int(MSGYESNO(Value::Text("q"))); }, "", 0, "MSGYESNO", info,
       "q", {si, "&No"}, gui::IDI_QUESTION},
      {"no-yes no", [] { return int(MSGNOYES(Value::Text("q"))); }, "&No", 1, "MSGNOYES",
       atencion, "q", {"&No", si}, gui::IDI_QUESTION},
      {"no-yes yes", [] { return int(MSGNOYES(Value::Text("q"))); }, si, 0, "MSGNOYES", atencion,
       "q", {"&No", si}, gui::IDI_QUESTION},
      {"retry", [] { return int(MSGRETRYCANCEL(Value::Text("r"))); }, "&Reintentar", 1,
       "MSGRETRYCANCEL", atencion, "r", {"&Reintentar", "Cancelar"}, gui::IDI_QUESTION},
      {"retry cancelled", [] { return int(MSGRETRYCANCEL(Value::Text("r"))); }, "Cancelar", 0,
       "MSGRETRYCANCEL", atencion, "r", {"&Reintentar", "Cancelar"}, gui::IDI_QUESTION},
      {"alert text alone", [] { return ALERT(Value::Text("t")); }, "&Aceptar", 0, "_ALERT",
       atencion, "t", {"&Aceptar"}, gui::IDI_HAND},
      {"alert without text", [] { return ALERT(); }, "&Aceptar", 0, "_ALERT", atencion, " ",
       {"&Aceptar"}, gui::IDI_HAND},
      {"alert one caption", [] { return ALERT(Value::Text("t"), Captions({"Aceptar"})); },
       "Aceptar", 1, "_ALERT", atencion, "t", {"Aceptar"}, gui::IDI_HAND},
      {"alert three captions",
       [] { return ALERT(Value::Text("t"), Captions({"A", "B", "C"}), Value::Text("T")); }, "C",
       3, "_ALERT", "T", "t", {"A", "B", "C"}, gui::IDI_QUESTION},
      {"alert type out of range",
       [] { return ALERT(Value::Text("t"), Captions({"A", "B"}), {}, Value::Int(9)); }, "A", 1,
       "_ALERT", atencion, "t", {"A", "B"}, gui::IDI_HAND},
      {"alert type one past the last",
       [] { return ALERT(Value::Text("t"), Captions({"A", "B"}), {}, Value::Int(5)); }, "A", 1,
       "_ALERT", atencion, "t", {"A", "B"}, gui::IDI_HAND},
      {"alert type zero",
       [] { return ALERT(Value::Text("t"), Captions({"A", "B"}), {}, Value::Int(0)); }, "A", 1,
       "_ALERT", atencion, "t", {"A", "B"}, gui::IDI_HAND},
      {"alert type given",
       [] { return ALERT(Value::Text("t"), Captions({"A"}), {}, Value::Int(4)); }, "A", 1,
       "_ALERT", atencion, "t", {"A"}, gui::IDI_ASTERISK},
  };
  // The answer is queued before the call because the driver hands it to the next box instead of
  // showing one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The integer overload answers 0, which stands for a box closed without any button.
    if (c.answer.empty()) {
      driver_.AnswerBox(0);
    } else {
      driver_.AnswerBox(c.answer);
    }
    EXPECT_EQ(c.call(), c.expected);
    // Asserted so that LastBox is never read from an empty list.
    ASSERT_FALSE(driver_.boxes().empty());
    const gui::MessageBoxRequest& box = LastBox();
    EXPECT_EQ(box.kind, c.kind);
    EXPECT_EQ(box.title, c.title);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.buttons, c.buttons);
    EXPECT_EQ(box.icon, c.icon);
    // Every box, whatever its buttons, starts with the first one as default.
    EXPECT_EQ(box.default_button, 0);
    // Each case must use up exactly its one answer; a leftover would be taken by the next case's
    // box.
    EXPECT_EQ(driver_.pending_answers(), 0);
  }
}

// MessageBoxText turns each ';' and each "\n\r" pair into "\r\n", and leaves an existing "\r\n" or
// a lone "\n" as it is. For example, ";;" becomes two line breaks.
TEST_F(MessageBoxesTest, TextsBreakAtSemicolonsAndLineFeedCarriageReturn) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"semicolon", "uno;dos", "uno\r\ndos"},
      {"lf cr", "uno\n\rdos", "uno\r\ndos"},
      {"cr lf kept", "uno\r\ndos", "uno\r\ndos"},
      {"lone lf kept", "uno\ndos", "uno\ndos"},
      {"two semicolons", ";;", "\r\n\r\n"},
      {"plain", "Sin cambios", "Sin cambios"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MessageBoxText(c.in), c.out);
    // Queued so MSGINFO returns at once; this checks that the wrapper applies the same conversion
    // to what it shows.
    driver_.AnswerBox(1);
    MSGINFO(Value::Text(c.in));
    EXPECT_EQ(LastBox().text, c.out);
  }
}

// The shown text is the value's text form: ".t." for true, "15" for 15, DateToText's form for a
// date, and "" for nil.
TEST_F(MessageBoxesTest, WrappersShowAnyValueAsText) {
  struct Case {
    const char* name;
    Value value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"logical", Value::Logical(true), ".t."},
      {"number", Value::Int(15), "15"},
      {"date", Value::FromDate(Date::FromYmd(2011, 8, 1)), DateToText(Date::FromYmd(2011, 8, 1))},
      {"nil", Value(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One answer per case, so each MSGALERT records one request and returns.
    driver_.AnswerBox(1);
    MSGALERT(c.value);
    EXPECT_EQ(LastBox().text, c.text);
  }
}

// --- The box as a dialog of ours (no answer queued).

// Runs `call` with `act` applied to the box's window once it is shown.
int WithBox(gui::TestDriver& driver, const std::function<int()>& call,
            const std::function<void(gui::Hwnd)>& act) {
  // Registered before the call because the call stays in the box's loop until act answers it;
  // every act here ends by clicking a button or pressing a key.
  driver.WhenWindowOpens(act);
  return call();
}

// On a shown box, Sí answers 1 and Esc answers 0. No answers 1 in MSGNOYES. Text-alone ALERT's
// button is "&Aceptar" and answers 0, while a given caption keeps its plain text and answers 1.
TEST_F(MessageBoxesTest, ShownBoxIsAnsweredByItsButtonsAndClosedByEsc) {
  const std::string si = W("&Sí"_w);
  EXPECT_EQ(WithBox(driver_, [] { return int(MSGYESNO(Value::Text("¿Seguir?"_w))); },
                    [&](gui::Hwnd dlg) { driver_.Click(driver_.FindByCaption(dlg, si)); }),
            1);
  EXPECT_EQ(WithBox(driver_, [] { return int(MSGYESNO(Value::Text("x"))); },
                    [&](gui::Hwnd) { driver_.PressKey(gui::VK_ESCAPE); }),
            0);
  EXPECT_EQ(WithBox(driver_, [] { return int(MSGNOYES(Value::Text("x"))); },
                    [&](gui::Hwnd dlg) { driver_.Click(driver_.FindByCaption(dlg, "&No")); }),
            1);
  EXPECT_EQ(WithBox(driver_, [] { return ALERT(Value::Text("x")); },
                    [&](gui::Hwnd dlg) { driver_.Click(driver_.FindByCaption(dlg, "&Aceptar")); }),
            0);
  EXPECT_EQ(WithBox(driver_, [] { return ALERT(Value::Text("x"), Captions({"Aceptar"})); },
                    [&](gui::Hwnd dlg) { driver_.Click(driver_.FindByCaption(dlg, "Aceptar")); }),
            1);
  // Every box window is destroyed once answered, so none is left at the end.
  EXPECT_EQ(gui::WindowCount(), 0);
}

// Enter answers the button that has the focus, whichever it is, as keys through the box's loop.
TEST_F(MessageBoxesTest, EnterAnswersTheFocusedButton) {
  // Focus starts on the first button. Tab moves it forward and wraps around, and Shift+Tab from
  // the first button goes to the last one.
  struct Case {
    const char* name;
    std::function<int()> call;
    int tabs;  // Tab presses before Enter; negative: Shift+Tab
    int expected;
  };
  // Two Tabs in a two-button box come back to the first button. Shift+Tab in three captions
  // reaches C, answering 3. A Tab in a one-button box stays on that button.
  const std::vector<Case> cases = {
      {"yes-no, first button", [] { return int(MSGYESNO(Value::Text("q"))); }, 0, 1},
      {"yes-no, tabbed to No", [] { return int(MSGYESNO(Value::Text("q"))); }, 1, 0},
      {"yes-no, round to Sí", [] { return int(MSGYESNO(Value::Text("q"))); }, 2, 1},
      {"no-yes, first button", [] { return int(MSGNOYES(Value::Text("q"))); }, 0, 1},
      {"no-yes, tabbed to Sí", [] { return int(MSGNOYES(Value::Text("q"))); }, 1, 0},
      {"retry-cancel, tabbed to Cancelar",
       [] { return int(MSGRETRYCANCEL(Value::Text("r"))); }, 1, 0},
      {"three captions, the second",
       [] { return ALERT(Value::Text("t"), Captions({"A", "B", "C"})); }, 1, 2},
      {"three captions, the third",
       [] { return ALERT(Value::Text("t"), Captions({"A", "B", "C"})); }, 2, 3},
      {"three captions, back to the last",
       [] { return ALERT(Value::Text("t"), Captions({"A", "B", "C"})); }, -1, 3},
      {"stop, its one button", [] { return MSGSTOP(Value::Text("x")); }, 1, 1},
      {"alert, its one button", [] { return MSGALERT(Value::Text("x")); }, 0, 1},
      {"text alone answers 0 all the same", [] { return ALERT(Value::Text("x")); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int answer = WithBox(driver_, c.call, [&](gui::Hwnd) {
      // The second argument holds Shift, so a negative count sends Shift+Tab that many times.
      for (int i = 0; i < std::abs(c.tabs); ++i) driver_.PressKey(gui::VK_TAB, c.tabs < 0);
      driver_.PressKey(gui::VK_RETURN);
    });
    EXPECT_EQ(answer, c.expected);
    // Checked on each case so that a box left open would not reach the next one.
    EXPECT_EQ(gui::WindowCount(), 0);
  }
}

// A number as ALERT's second argument gives seconds. With nothing queued and no act, the fake
// clock runs the box's timer out after exactly 5000 ms, and the box answers 0.
TEST_F(MessageBoxesTest, TimedBoxClosesItselfAfterItsSeconds) {
  const uint64_t start = clock_.TickMillis();
  EXPECT_EQ(ALERT(Value::Text("Espere"), Value::Int(5)), 0);
  EXPECT_EQ(clock_.TickMillis() - start, 5000u);
  // The box's timer is gone once the box has closed itself.
  EXPECT_EQ(gui::TimerCount(), 0);

  // Pressed after three seconds: the button answers and the timer goes with the box.
  const uint64_t again = clock_.TickMillis();
  // Clicked before the timer fires, a timed box's "&Aceptar" answers 1, unlike the untimed
  // text-alone ALERT, whose same button answers 0.
  EXPECT_EQ(WithBox(driver_, [] { return ALERT(Value::Text("Espere"), Value::Int(5)); },
                    [&](gui::Hwnd dlg) {
                      driver_.AdvanceClock(3000);
                      driver_.Click(driver_.FindByCaption(dlg, "&Aceptar"));
                    }),
            1);
  // Only AdvanceClock moved the clock, by the 3000 ms it was given; the 5-second timer never
  // fired.
  EXPECT_EQ(clock_.TickMillis() - again, 3000u);
  EXPECT_EQ(gui::TimerCount(), 0);
}

// A second box is opened and answered from inside the first box's loop. The inner answer must not
// reach the outer box, and the outer window must keep its place and size.
TEST_F(MessageBoxesTest, InnerBoxLeavesTheOuterBoxIntact) {
  const std::string si = W("&Sí"_w);
  // Starts true, so a false result proves the inner No (answer 0) was stored.
  bool inner = true;
  gui::Rect before, after;
  const int outer = WithBox(
      driver_, [] { return int(MSGYESNO(Value::Text("Exterior;segunda;tercera"))); },
      [&](gui::Hwnd dlg) {
        // The outer box's rectangle is taken before and after the inner box; any move or resize
        // would make them differ.
        before = gui::GetWindowRect(dlg);
        // A box shown from the outer box's loop (a timer, a panel message), itself a window.
        inner = WithBox(driver_, [] { return int(MSGYESNO(Value::Text("Interior"))); },
                        [&](gui::Hwnd box) { driver_.Click(driver_.FindByCaption(box, "&No")); });
        after = gui::GetWindowRect(dlg);
        driver_.Click(driver_.FindByCaption(dlg, si));
      });
  EXPECT_FALSE(inner);
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(before, after);
  EXPECT_EQ(gui::WindowCount(), 0);
}

// On a terminal nobody can answer (its input is not a terminal, or it closes at once), each box
// of the family gets the answer of Esc and the terminal says so; questions never say yes.
TEST_F(MessageBoxesTest, OnATerminalNobodyCanAnswerEveryBoxClosesAsEscDoes) {
  // Two inputs are tried: fd -1 declared not a terminal, and a pipe whose write end is closed, so
  // the first read meets end of input. Each of the seven boxes must answer 0 and print the reason.
  struct Case {
    const char* name;
    std::function<int()> call;
    int expected;
  };
  const std::vector<Case> cases = {
      {"yes-no", [] { return int(MSGYESNO(Value::Text("Primera;Segunda"), Value::Text("Pregunta"))); },
       0},
      {"no-yes", [] { return int(MSGNOYES(Value::Text("x"))); }, 0},
      {"retry-cancel", [] { return int(MSGRETRYCANCEL(Value::Text("x"))); }, 0},
      {"alert with captions", [] { return ALERT(Value::Text("x"), Captions({"A", "B"})); }, 0},
      {"stop", [] { return MSGSTOP(Value::Text("x")); }, 0},
      {"alert", [] { return MSGALERT(Value::Text("x")); }, 0},
      {"info", [] { MSGINFO(Value::Text("x")); return 0; }, 0},
  };
  int fds[2];
  // The write end is closed at once, leaving only the read end for the display.
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[1]);  // an input that is closed before anyone types
  struct Input {
    const char* name;
    int fd;
    bool is_terminal;
    std::string why;
  };
  const Input inputs[] = {{"not a terminal", -1, false, "la entrada no es un terminal"},
                          {"a terminal that closes", fds[0], true, "la entrada se ha cerrado"}};
  for (const Input& in : inputs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(in.name) + ": " + c.name);
      // The terminal's output goes to a temporary file, which is rewound and read back only after
      // the display's scope ends.
      std::FILE* out = std::tmpfile();
      ASSERT_NE(out, nullptr);
      int answer = -1;
      {
        // ScopedDisplay holds this display only for the block, so the next case starts with a
        // fresh one.
        gui::ScopedDisplay terminal(gui::MakeTerminalDisplay(out, false, in.fd, in.is_terminal));
        // The driver gives way to the display when it has no answer queued.
        answer = c.call();
      }
      EXPECT_EQ(answer, c.expected);
      std::rewind(out);
      std::string printed;
      char buf[256];
      while (std::fgets(buf, sizeof buf, out)) printed += buf;
      std::fclose(out);
      // The printed reason is the Input's why text, so each input must give its own message.
      EXPECT_NE(printed.find("-> Sin respuesta (" + in.why + "): se cierra como con Esc\n"),
                std::string::npos)
          << printed;
      // The terminal path opens no window.
      EXPECT_EQ(gui::WindowCount(), 0);
    }
  }
  ::close(fds[0]);

  // The box's own title and lines reach the terminal.
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    // Input -1 is not a terminal, so the box closes as Esc after printing itself.
    gui::ScopedDisplay terminal(gui::MakeTerminalDisplay(out, false, -1, false));
    MSGYESNO(Value::Text("Primera;Segunda"), Value::Text("Pregunta"));
  }
  std::rewind(out);
  std::string printed;
  char buf[256];
  while (std::fgets(buf, sizeof buf, out)) printed += buf;
  std::fclose(out);
  // The title sits between "==" marks, each semicolon-separated part gets its own line, and
  // captions are shown in brackets without their '&', two spaces apart.
  EXPECT_NE(printed.find("== Pregunta ==\nPrimera\nSegunda\n[Sí]  [No]\n"), std::string::npos)
      << printed;
}

// Someone at the terminal still answers: the typed accelerator letter chooses the button.
TEST_F(MessageBoxesTest, OnATerminalSomeoneCanAnswerTheBoxStillAsks) {
  // What is typed is written into a pipe before the call. The accelerator letter picks the button,
  // and a digit picks one by position. For example, "n" in MSGNOYES picks No, its first button, so
  // it answers 1; "2" picks B, answering 2.
  struct Case {
    const char* name;
    std::string typed;
    std::function<int()> call;
    int expected;
  };
  const std::vector<Case> cases = {
      {"yes typed", "s\n", [] { return int(MSGYESNO(Value::Text("q"))); }, 1},
      {"no typed", "n\n", [] { return int(MSGYESNO(Value::Text("q"))); }, 0},
      {"no of no-yes", "n\n", [] { return int(MSGNOYES(Value::Text("q"))); }, 1},
      {"second by number", "2\n", [] { return ALERT(Value::Text("t"), Captions({"A", "B"})); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The whole answer must go into the pipe in one write, since the box reads it on the same
    // thread.
    ASSERT_EQ(::write(fds[1], c.typed.data(), c.typed.size()),
              static_cast<ssize_t>(c.typed.size()));
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    int answer = -1;
    {
      gui::ScopedDisplay terminal(gui::MakeTerminalDisplay(out, false, fds[0], true));
      answer = c.call();
    }
    EXPECT_EQ(answer, c.expected);
    std::fclose(out);
    ::close(fds[0]);
    ::close(fds[1]);
  }
}

TEST_F(MessageBoxesTest, DataLayerBoxesComeHereOnceTheLayerIsInstalled) {
  // Installing the window layer makes the framework's message functions show these boxes through
  // the message-box hook.
  InstallWindowLayer();
  driver_.AnswerBox(1);
  // In the framework form the second argument is the title, as the recorded "Acceso denegado"
  // shows.
  framework::MSGALERT("Bloqueado", "Acceso denegado");
  driver_.AnswerBox(1);
  framework::MSGINFO("Hecho");
  driver_.AnswerBox(1);
  framework::MSGSTOP("Falta");
  // The hook is removed before the checks, so a failed assertion does not leave it installed.
  framework::SetMessageBoxHook(nullptr);
  ASSERT_EQ(driver_.boxes().size(), 3u);
  EXPECT_EQ(driver_.boxes()[0].kind, "MSGALERT");
  EXPECT_EQ(driver_.boxes()[0].title, "Acceso denegado");
  EXPECT_EQ(driver_.boxes()[1].kind, "MSGINFO");
  EXPECT_EQ(driver_.boxes()[1].title, W("Información"_w));
  EXPECT_EQ(driver_.boxes()[2].kind, "MSGSTOP");
  EXPECT_EQ(driver_.boxes()[2].icon, gui::IDI_HAND);
}

// Each box is found by name in the function registry and called with an argument list. ALERT
// answers a number; MSGNOYES, MSGYESNO and MSGRETRYCANCEL answer logicals; MSGSTOP and MSGALERT
// answer 1; MSGINFO answers nil.
TEST_F(MessageBoxesTest, BoxesAreCalledByNameFromStoredExpressions) {
  struct Case {
    const char* name;
    std::vector<Value> args;
    std::string answer;
    Value expected;
  };
  const std::vector<Case> cases = {
      {"_ALERT", {Value::Text("t"), Captions({"A", "B"})}, "B", Value::Int(2)},
      {"MSGNOYES", {Value::Text("t")}, "&No", Value::Logical(true)},
      {"MSGYESNO", {Value::Text("t")}, "&No", Value::Logical(false)},
      {"MSGRETRYCANCEL", {Value::Text("t")}, "&Reintentar", Value::Logical(true)},
      {"MSGSTOP", {Value::Text("t")}, "Aceptar", Value::Int(1)},
      {"MSGALERT", {Value::Text("t")}, "Aceptar", Value::Int(1)},
      {"MSGINFO", {Value::Text("t")}, "Aceptar", Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FunctionInfo* fn = Functions().Find(c.name);
    ASSERT_NE(fn, nullptr);
    driver_.AnswerBox(c.answer);
    // Copied because the span needs mutable elements and c.args is const.
    std::vector<Value> args = c.args;
    const Value result = fn->fn(Args(std::span<Value>(args)));
    // The type is always compared. The value is compared only for numbers and logicals, so nil is
    // checked by its type alone.
    EXPECT_EQ(result.type(), c.expected.type());
    if (c.expected.IsNumber()) {
      EXPECT_EQ(result.num(), c.expected.num());
    }
    if (c.expected.IsLogical()) {
      EXPECT_EQ(result.logical(), c.expected.logical());
    }
    EXPECT_EQ(LastBox().kind, c.name);
  }
}

TEST_F(MessageBoxesTest, TouchScreenSettingReachesTheShownBox) {
  // Opens a MSGSTOP box, measures its "Aceptar" button and clicks it.
  auto button_height = [&] {
    int height = 0;
    WithBox(driver_, [] { return MSGSTOP(Value::Text("x")); },
            [&](gui::Hwnd dlg) {
              const gui::Hwnd b = driver_.FindByCaption(dlg, "Aceptar");
              height = gui::GetWindowRect(b).Height();
              driver_.Click(b);
            });
    return height;
  };
  const int normal = button_height();
  // The boxes ask the registered LISTACTIL function; answering true makes the buttons 18 pixels
  // taller.
  Functions().Register("LISTACTIL", [](Args) { return Value::Logical(true); });
  const int touch = button_height();
  // Set back to false so later tests in the run see a non-touch screen.
  Functions().Register("LISTACTIL", [](Args) { return Value::Logical(false); });
  EXPECT_EQ(touch - normal, 18);
}

// --- Layout.

class LayoutTest : public WindowLayerTest {
 protected:
  // The layout is measured on an off-screen 800 x 600 bitmap with the font selected, so text
  // extents come from that font.
  LayoutTest()
      : bitmap_(std::make_shared<gui::Bitmap>(800, 600)), dc_(gui::Dc::ForSurface(bitmap_)) {
    dc_.SelectObject(gui::CreateFont("Ms Sans Serif", -11));
  }
  MessageBoxLayout Layout(std::string_view text, std::vector<std::string> captions,
                          bool touch = false) {
    // The text goes through MessageBoxText first, as the wrappers do, and the font size 11 matches
    // the selected font.
    return LayoutMessageBox(dc_, MessageBoxText(text), captions, 11, touch);
  }
  gui::BitmapPtr bitmap_;
  gui::Dc dc_;
};

// With F = 11, the line unit L is F + 3 = 14 and a button is L + 8 = 22 high. The client height is
// three line units, the text, 4 pixels and one button. The window adds 8 pixels across and one
// caption bar down. The text starts at (70, 2 * 14), and the icon at (18, 14).
TEST_F(LayoutTest, BoxFollowsItsTextAndButtons) {
  const MessageBoxLayout one = Layout("Hola", {"Aceptar"});
  EXPECT_EQ(one.line_unit, 14);
  EXPECT_EQ(one.button_height, 22);
  EXPECT_EQ(one.window_width, one.client_width + 8);
  EXPECT_EQ(one.window_height, one.client_height + gui::GetSystemMetrics(gui::SM_CYCAPTION));
  EXPECT_EQ(one.client_height, 3 * 14 + one.text_height + 4 + 22);
  EXPECT_EQ(one.text_rect.left, 70);
  EXPECT_EQ(one.text_rect.top, 28);
  EXPECT_EQ(one.icon_at, (gui::Point{18, 14}));
  // A single button sits at the right: CW - (B + 10).
  ASSERT_EQ(one.buttons.size(), 1u);
  EXPECT_EQ(one.buttons[0].left, one.client_width - (one.button_width + 10));
  // The button's bottom edge stays one line unit, 14 pixels, above the client area's bottom.
  EXPECT_EQ(one.buttons[0].top, one.client_height - 14 - 22);

  // A semicolon makes two lines: one line height taller.
  const MessageBoxLayout two = Layout("Hola;Hola", {"Aceptar"});
  // Measuring both texts shows that the break adds height but not width.
  EXPECT_GT(two.text_height, one.text_height);
  EXPECT_EQ(two.text_width, one.text_width);

  // A line longer than the 375-pixel cap wraps: the box grows taller, not wider.
  const MessageBoxLayout wide = Layout(std::string(60, 'W') + " " + std::string(60, 'W') + " x",
                                       {"Aceptar"});
  // The text width is capped at 375, and the client area adds 120 around it.
  EXPECT_EQ(wide.text_width, 375);
  EXPECT_EQ(wide.client_width, 375 + 120);
  EXPECT_GT(wide.text_height, two.text_height);

  // Four short captions make the box wide enough for the row of buttons.
  const MessageBoxLayout four = Layout("Si", {"Uno", "Dos", "Tres", "Cuatro"});
  // Each button takes its width plus a 10-pixel gap, and 80 more pixels are left around the row.
  EXPECT_GE(four.client_width, 4 * (four.button_width + 10) + 80);
  ASSERT_EQ(four.buttons.size(), 4u);
  for (size_t i = 1; i < 4; ++i) {
    // Buttons are a fixed step apart, and the last one ends 10 pixels from the right edge, as the
    // single button does.
    EXPECT_EQ(four.buttons[i].left - four.buttons[i - 1].left, four.button_width + 10) << i;
  }
  EXPECT_EQ(four.buttons[3].left, four.client_width - (four.button_width + 10));
}

TEST_F(LayoutTest, TextWidthIsMeasuredOnLinesOfSeventyNineCharacters) {
  // One line of 119 characters: one line at 254, measured as its first 79 characters.
  std::string text;
  // Sixty "i" joined by spaces make 119 characters once the trailing space is popped.
  for (int i = 0; i < 60; ++i) text += "i ";
  text.pop_back();
  std::string first;
  // Forty "i" joined by spaces make exactly the first 79 characters of text.
  for (int i = 0; i < 40; ++i) first += i == 0 ? "i" : " i";
  const MessageBoxLayout lay = Layout(text, {"Aceptar"});
  // The width is the extent of the first 79 characters plus 10, and less than the whole line's
  // extent plus 10.
  EXPECT_EQ(lay.text_width, gui::GetTextExtentPoint32(dc_, first).cx + 10);
  EXPECT_LT(lay.text_width, gui::GetTextExtentPoint32(dc_, text).cx + 10);
}

TEST_F(LayoutTest, TouchScreenMakesButtonsTallerAndTextLower) {
  const MessageBoxLayout normal = Layout("Texto", {"Aceptar"});
  const MessageBoxLayout touch = Layout("Texto", {"Aceptar"}, true);
  // A touch screen adds 18 pixels to each button and lowers the text by 36.
  EXPECT_EQ(touch.button_height - normal.button_height, 18);
  EXPECT_EQ(touch.text_rect.top - normal.text_rect.top, 36);
}

TEST_F(MessageBoxesTest, ShownBoxTakesItsLayout) {
  gui::Rect window, button;
  WithBox(driver_, [] { return MSGSTOP(Value::Text("Un texto;con dos líneas y más palabras para ver el ajuste"_w)); },
          [&](gui::Hwnd dlg) {
            window = gui::GetWindowRect(dlg);
            const gui::Hwnd b = driver_.FindByCaption(dlg, "Aceptar");
            button = gui::MapWindowRect(b, dlg, gui::Rect{0, 0, 0, 0});
            button.right = button.left + gui::GetWindowRect(b).Width();
            button.bottom = button.top + gui::GetWindowRect(b).Height();
            // The only button has the focus when the box opens.
            EXPECT_TRUE(driver_.HasFocus(b));
            // The flat look's dialog background, and the stop icon painted at (18, L).
            EXPECT_EQ(driver_.Pixel(dlg, 4, 4), gui::ColorRef{13292503});
            // l is the line unit L, the font height's absolute value plus 3, which is the icon's
            // top.
            const int l = std::abs(framework::NFONTHSIZE()) + 3;
            EXPECT_NE(driver_.Pixel(dlg, 18 + 16, l + 16), gui::ColorRef{13292503});
            // A pixel left of the icon, at x = 10, is still background, so the icon starts at x =
            // 18.
            EXPECT_EQ(driver_.Pixel(dlg, 10, l + 16), gui::ColorRef{13292503});
            driver_.Click(b);
          });
  // Centred on the 1024 x 768 screen.
  EXPECT_EQ(window.left, (1024 - window.Width()) / 2);
  EXPECT_EQ(window.top, (768 - window.Height()) / 2);
  EXPECT_EQ(gui::LastMessageBeep(), 48u);
  // Buttons are L + 8 high, L = F + 3 with F the message font's height.
  EXPECT_EQ(button.Height() - 8 - 3, std::abs(framework::NFONTHSIZE()));
}

}  // namespace
}  // namespace xb::ui::testing
