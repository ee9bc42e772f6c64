// Messages: sending, posting, the loop's order, registered messages, WM_COPYDATA, nested modal
// loops, WM_QUIT, a start action run inside the first paint, starved loops.
#include <cstring>

#include "tests/platform/gui/window_fixture.h"

namespace xb::gui::testing {
namespace {

using MessageTest = GuiTest;

// Sending 20 to h runs h's handler, which sends to other at once: other doubles 20 to 40, and h
// adds 1, so the outer SendMessage returns 41.
TEST_F(MessageTest, SendWithinAHandlerNestsAndPostedMessagesKeepTheirOrder) {
  std::vector<std::string> seen;
  Hwnd other = MakeWindow([&](Hwnd, uint32_t m, WParam w, LParam) -> std::optional<LResult> {
    if (m == WM_USER) return static_cast<LResult>(w * 2);
    return std::nullopt;
  });
  const Hwnd h = MakeWindow([&](Hwnd, uint32_t m, WParam w, LParam) -> std::optional<LResult> {
    if (m == WM_USER + 1) {
      seen.push_back("post" + std::to_string(w));
      return 0;
    }
    // The inner SendMessage runs other's procedure inside this handler, so its result is ready to
    // use in the return value.
    if (m == WM_USER + 2) return SendMessage(other, WM_USER, w) + 1;
    return std::nullopt;
  });
  EXPECT_EQ(SendMessage(h, WM_USER + 2, 20), 41);
  // Posting only queues; the check after Pump expects the three to arrive first in, first out.
  for (int i = 1; i <= 3; ++i) PostMessage(h, WM_USER + 1, static_cast<WParam>(i));
  EXPECT_TRUE(seen.empty()) << "posting does not call the procedure";
  driver_.Pump();
  EXPECT_EQ(seen, (std::vector<std::string>{"post1", "post2", "post3"}));
  // A handle that names no window is expected to make the send return 0 without reaching any
  // procedure.
  EXPECT_EQ(SendMessage(0xDEAD0001u, WM_USER), 0);
}

// All three kinds become ready before one Pump. The expected order WM_USER, WM_PAINT, WM_TIMER
// shows the loop takes posted messages first, then paints, then due timers, whatever order they
// became ready in.
TEST_F(MessageTest, PostedComeBeforePaintsAndPaintsBeforeTimers) {
  std::vector<uint32_t> order;
  const Hwnd h = MakeWindow([&](Hwnd hwnd, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m == WM_PAINT || m == WM_TIMER || m == WM_USER) order.push_back(m);
    // Killing the timer on its first tick keeps it from firing again in the same Pump, so WM_TIMER
    // is recorded once.
    if (m == WM_TIMER) KillTimer(hwnd, 1);
    return std::nullopt;
  });
  // The first Pump delivers the paint every new window gets; clearing `order` keeps it out of the
  // comparison.
  driver_.Pump();  // the first paint
  order.clear();
  SetTimer(h, 1, 10);
  // Advancing the test clock by the timer's interval of 10 makes it due without a real wait.
  clock_.Advance(10);
  InvalidateRect(h, nullptr, true);
  PostMessage(h, WM_USER);
  driver_.Pump();
  EXPECT_EQ(order, (std::vector<uint32_t>{WM_USER, WM_PAINT, WM_TIMER}));
}

TEST_F(MessageTest, RegisteredMessagesAreNumberedFromC000ByNameWithoutCase) {
  const uint32_t a = RegisterWindowMessage("WM_SCRIP_TESTPARNER");
  const uint32_t b = RegisterWindowMessage("FM_OPENUP");
  EXPECT_GE(a, kFirstRegisteredMessage);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_NE(a, b);
  // Names are compared without case, so the lower-case spelling gets a's number back; an empty
  // name gets 0.
  EXPECT_EQ(RegisterWindowMessage("wm_scrip_testparner"), a);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST_F(MessageTest, CopyDataCarriesTheSendersRecord) {
  std::string got;
  uintptr_t code = 0;
  const Hwnd h = MakeWindow([&](Hwnd, uint32_t m, WParam, LParam l) -> std::optional<LResult> {
    if (m != WM_COPYDATA) return std::nullopt;
    // lParam points at the sender's own CopyDataStruct, which only lives for the duration of the
    // send.
    const auto* cds = reinterpret_cast<const CopyDataStruct*>(l);
    code = cds->dwData;
    got.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    return 1;
  });
  const char payload[] = "spool";
  // In order: dwData 1001, cbData 5 (the length of "spool" without its terminator), and lpData.
  CopyDataStruct cds{1001, 5, payload};
  EXPECT_EQ(SendMessage(h, WM_COPYDATA, 0, reinterpret_cast<LParam>(&cds)), 1);
  EXPECT_EQ(code, 1001u);
  EXPECT_EQ(got, "spool");
}

// A dialog with OK and Cancel buttons whose procedure ends it with the button's id; `on_ok`
// runs before ending on OK.
DialogTemplate OkCancel(const std::string& caption) {
  DialogTemplate t = GuiTest::Template(caption, {0, 0, 160, 60});
  // Aceptar is the default push button with id IDOK and Cancelar sends IDCANCEL; the tests find
  // both by caption.
  GuiTest::AddItem(t, "BUTTON", IDOK, "Aceptar", BS_DEFPUSHBUTTON | WS_TABSTOP, {10, 40, 60, 54});
  GuiTest::AddItem(t, "BUTTON", IDCANCEL, "Cancelar", BS_PUSHBUTTON | WS_TABSTOP, {70, 40, 120, 54});
  return t;
}

// Only IDOK and IDCANCEL commands end the dialog, each with its own id as the result;
// WM_INITDIALOG returns 1, anything else 0.
DlgProc EndingProc(std::function<void(Hwnd)> on_ok = nullptr) {
  return [on_ok](Hwnd dlg, uint32_t m, WParam w, LParam) -> intptr_t {
    if (m == WM_INITDIALOG) return 1;
    if (m == WM_COMMAND && (LoWord(w) == IDOK || LoWord(w) == IDCANCEL)) {
      // on_ok runs before EndDialog, so a dialog it opens runs its loop while this one is still
      // up.
      if (LoWord(w) == IDOK && on_ok) on_ok(dlg);
      EndDialog(dlg, LoWord(w));
      return 1;
    }
    return 0;
  };
}

TEST_F(MessageTest, AModalLoopRunsInsideAnotherAndBothEndWithTheirResults) {
  const Hwnd main = MakeWindow(nullptr);
  intptr_t inner_result = -5;
  // The outer open handler queues the inner one before clicking Aceptar; that click runs on_ok,
  // which opens Interno and so a second loop (depth 2) inside the first.
  driver_.WhenWindowOpens([&](Hwnd outer) {
    EXPECT_EQ(GetWindowText(outer), "Externo");
    EXPECT_FALSE(IsWindowEnabled(main)) << "the owner waits while the dialog runs";
    driver_.WhenWindowOpens([&](Hwnd inner) {
      EXPECT_EQ(GetWindowText(inner), "Interno");
      EXPECT_EQ(LoopDepth(), 2);
      driver_.Click(driver_.FindByCaption(inner, "Cancelar"));
    });
    // This click returns only after Interno has been cancelled, because on_ok opens it from inside
    // the click.
    driver_.Click(driver_.FindByCaption(outer, "Aceptar"));
  });
  const intptr_t outer_result = DialogBoxIndirect(OkCancel("Externo"), main, EndingProc([&](Hwnd dlg) {
    inner_result = DialogBoxIndirect(OkCancel("Interno"), dlg, EndingProc());
  }));
  EXPECT_EQ(inner_result, IDCANCEL);
  EXPECT_EQ(outer_result, IDOK);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(LoopDepth(), 0);
  // The message reads the first starved loop only when there is one, so an empty list is never
  // indexed.
  EXPECT_TRUE(driver_.starved_loops().empty()) << (driver_.starved_loops().empty() ? "" : driver_.starved_loops()[0]);
}

TEST_F(MessageTest, AButtonHandlerMayDestroyTheDialogThatRunsTheLoop) {
  const Hwnd main = MakeWindow(nullptr);
  Hwnd dialog = 0;
  driver_.WhenWindowOpens([&](Hwnd dlg) {
    dialog = dlg;
    driver_.Click(driver_.FindByCaption(dlg, "Aceptar"));
  });
  // The click reaches the dialog from inside the button's own mouse handling; the dialog and the
  // button go away there and then.
  const intptr_t r = DialogBoxIndirect(OkCancel("Efímero"), main, [](Hwnd dlg, uint32_t m, WParam w, LParam) -> intptr_t {
    if (m == WM_INITDIALOG) return 1;
    if (m == WM_COMMAND && LoWord(w) == IDOK) {
      // Destroying the dialog rather than calling EndDialog gives it no result, so
      // DialogBoxIndirect is expected to return 0 and still re-enable main.
      DestroyWindow(dlg);
      return 1;
    }
    return 0;
  });
  EXPECT_EQ(r, 0);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(LoopDepth(), 0);
  EXPECT_TRUE(driver_.starved_loops().empty());
}

TEST_F(MessageTest, QuitEndsEveryNestedLoopAndReachesTheOuterLoop) {
  const Hwnd main = MakeWindow(nullptr);
  intptr_t inner = 0;
  driver_.WhenWindowOpens([&](Hwnd) {
    // The quit with code 3 is posted from inside the dialog's loop, nested under RunMessageLoop.
    driver_.WhenWindowOpens([&](Hwnd) { PostQuitMessage(3); });
    PostMessage(main, WM_USER);
  });
  const Hwnd starter = MakeWindow([&](Hwnd h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m == WM_USER) {
      inner = DialogBoxIndirect(OkCancel("Interno"), h, EndingProc());
      return 0;
    }
    return std::nullopt;
  });
  (void)starter;
  PostMessage(starter, WM_USER);
  // The loop dispatches starter's WM_USER, whose handler runs the dialog loop nested inside;
  // WM_QUIT must end the dialog with IDCANCEL and then end this outer loop with code 3.
  const int code = RunMessageLoop();
  EXPECT_EQ(code, 3);
  EXPECT_EQ(inner, IDCANCEL) << "a loop ended by WM_QUIT answers IDCANCEL";
  EXPECT_EQ(LoopDepth(), 0);
}

TEST_F(MessageTest, AStartActionRunsOnceInsideTheFirstPaintAndMayPumpMessages) {
  // The shape of the update run: work starts on the first paint, dispatches pending messages
  // while it runs (repaints among them) and finally ends the dialog.
  int runs = 0;
  int paints = 0;
  int pumped_posts = 0;
  bool started = false;
  // Progress bar with id 120, looked up by that id in the first paint.
  DialogTemplate t = Template("", {0, 0, 150, 50}, WS_POPUP | DS_MODALFRAME);
  AddItem(t, kProgressClass, 120, "PROCESO", 0, {5, 5, 140, 15});
  const intptr_t r = DialogBoxIndirect(t, 0, [&](Hwnd dlg, uint32_t m, WParam, LParam) -> intptr_t {
    if (m == WM_USER) {
      ++pumped_posts;
      return 1;
    }
    if (m != WM_PAINT) return 0;
    ++paints;
    PaintStruct ps;
    Dc dc = BeginPaint(dlg, &ps);
    EndPaint(dlg, ps);
    // The flag keeps the work from starting again when ProcessPendingMessages dispatches repaints
    // into this same handler.
    if (started) return 1;
    started = true;
    ++runs;
    const Hwnd meter = GetDlgItem(dlg, 120);
    for (int step = 1; step <= 5; ++step) {
      SendMessage(meter, PBM_SETPOS, static_cast<WParam>(step * 20));
      InvalidateRect(dlg, nullptr, true);
      PostMessage(dlg, WM_USER);
      // Each step's post and invalidation are dispatched here: five WM_USER are counted, and each
      // repaint only paints, so paints reaches at least 1 + 5 = 6.
      ProcessPendingMessages();
    }
    EndDialog(dlg, 7);
    return 1;
  });
  EXPECT_EQ(r, 7);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(pumped_posts, 5);
  EXPECT_GE(paints, 6) << "repaints during the work only repaint";
}

TEST_F(MessageTest, AStarvedModalLoopIsCancelledInsteadOfHanging) {
  // Nothing answers this dialog, so the driver records the loop as starved under its caption and
  // ends it with IDCANCEL.
  const intptr_t r = DialogBoxIndirect(OkCancel("Nadie contesta"), 0, EndingProc());
  EXPECT_EQ(r, IDCANCEL);
  ASSERT_EQ(driver_.starved_loops().size(), 1u);
  EXPECT_EQ(driver_.starved_loops()[0], "Nadie contesta");
}

TEST_F(MessageTest, ADialogThatRefusesToCloseEndsWhenItsLoopQuits) {
  // Refuses IDCANCEL (like a dialog whose valid block stays false): the second starvation posts
  // WM_QUIT, which ends the loop.
  const intptr_t r = DialogBoxIndirect(OkCancel("Terco"), 0, [](Hwnd, uint32_t m, WParam, LParam) -> intptr_t {
    // Every WM_COMMAND is taken without EndDialog, so the cancel sent on starvation cannot close
    // it.
    return m == WM_COMMAND ? 1 : 0;
  });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(driver_.starved_loops().size(), 2u);
  Msg m;
  // After the dialog returns, the WM_QUIT is still queued, so a plain PeekMessage finds it.
  EXPECT_TRUE(PeekMessage(&m, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT) << "the quit stays posted for the loops outside";
}

}  // namespace
}  // namespace xb::gui::testing
