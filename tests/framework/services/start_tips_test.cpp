// The start-up tips driven off-screen: the tips file read and split, the dialog worked with the
// mouse through its message loop (next, previous, the start-up box, close), and the file written
// back to the name it was read from, whole or not at all.
#include "framework/services/start_tips.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/os/env.h"
#include "platform/os/fault_env.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/text.h"
#include "tests/framework/services/services_fixture.h"

namespace xb::framework::start_tips_test {
namespace {

// Control ids of the tips dialog as FindById finds them: the tip text, the start-up box, and the
// close, previous and next buttons.
constexpr int kTip = 101, kShow = 102, kClose = 551, kPrevious = 560, kNext = 550;

// Builds texts of a known length, e.g. "palabra " 87 times plus "final" gives 87×8+5 = 701
// characters.
std::string Repeat(std::string_view word, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += word;
  return s;
}

class StartTipsTest : public testing::ServicesDialogTest {
 protected:
  // Tips files live in PROG, the folder the fixture makes current, so file names are relative to
  // it.
  void WriteTips(std::string_view name, std::string_view bytes) {
    WriteFile("PROG/" + std::string(name), bytes);
  }
  std::string ReadTips(std::string_view name = kTipsFile) {
    return ReadFile("PROG/" + std::string(name));
  }
  // What the dialog shows: the tip, and which of its controls are enabled and visible.
  struct Shown {
    std::string tip;
    bool previous_enabled, next_enabled, box_visible;
  };
  // Takes a snapshot of the dialog after each click, so the whole walk can be compared at the end.
  Shown Look(gui::Hwnd dlg) {
    return {driver_.Text(driver_.FindById(dlg, kTip)),
            driver_.IsEnabled(driver_.FindById(dlg, kPrevious)),
            driver_.IsEnabled(driver_.FindById(dlg, kNext)),
            driver_.IsVisible(driver_.FindById(dlg, kShow))};
  }
};

TEST_F(StartTipsTest, TheFileIsSplitIntoTheFlagLineAndTheTips) {
  // The unbroken case shows the cut at 500. The 701-character tip breaks after 62 words (495
  // characters), because one more word would pass 500, and the blank at the break is dropped,
  // which leaves 205 characters.
  const std::string long_tip = Repeat("palabra ", 87) + "final";  // 701 characters
  const std::string unbroken = std::string(520, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
    bool show;
  };
  const Case cases[] = {
      {"flag line with more text",
       "1 mostrar\r\nuno\r\ndos\r\n",
       {"1 mostrar", "uno", "dos"},
       true},
      {"flag off", "0\r\nuno", {"0", "uno"}, false},
      {"neither 1 nor 0 is off", "x\r\nuno", {"x", "uno"}, false},
      {"surrounding blanks trimmed", "  \r\n 1\r\n  uno  \r\n\r\n  ", {"1", "uno"}, true},
      {"a blank line inside stays a tip", "1\r\nuno\r\n\r\ndos", {"1", "uno", "", "dos"}, true},
      {"a long tip wraps at blanks",
       "1\r\n" + long_tip,
       {"1", Repeat("palabra ", 61) + "palabra", Repeat("palabra ", 25) + "final"},
       true},
      {"a word longer than a tip is cut",
       "1\r\n" + unbroken,
       {"1", std::string(500, 'x'), std::string(20, 'x')},
       true},
      {"only the flag line", "1\r\n", {"1"}, true},
      {"an empty file", "", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // LOADMSGS rereads the file each round. Going by the cases, blanks around the file are
    // trimmed, inner blank lines stay as tips, and only a flag line of "1" (after trimming,
    // followed by any text) turns tips on at start-up.
    WriteTips(kTipsFile, c.text);
    LOADMSGS();
    EXPECT_EQ(TipLines(), c.lines);
    EXPECT_EQ(TipsAtStartUp(), c.show);
    // Every line, the flag line included, has to fit kTipWidth after splitting.
    for (const std::string& line : TipLines()) EXPECT_LE(line.size(), kTipWidth);
  }
}

TEST_F(StartTipsTest, TheDialogWalksTheTipsAndSavesTheBox) {
  // The last tip is as long as a tip may be: the picture shows whether it fits.
  const std::string third = Repeat("Un consejo largo del programa. ", 16) + "Fin.";
  ASSERT_LE(third.size(), kTipWidth);
  WriteTips(kTipsFile, "1 se ignora\r\nPrimer consejo.\r\nSegundo consejo.\r\n" + third + "\r\n");
  std::vector<Shown> seen;
  // The hook runs inside the dialog's message loop. It walks forward to the last tip and back to
  // the first, then unticks the box and closes.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(gui::GetWindowText(dlg), std::string(" ¿Sabías que...? "_w));
    const gui::Hwnd previous = driver_.FindById(dlg, kPrevious),
                    next = driver_.FindById(dlg, kNext);
    seen.push_back(Look(dlg));
    // Focus starts on next, moves to previous once next is disabled on the last tip, and is back
    // on next at the first tip.
    EXPECT_TRUE(driver_.HasFocus(next));
    EXPECT_TRUE(driver_.IsChecked(driver_.FindById(dlg, kShow)));
    driver_.SavePng(dlg, Path("tips_first.png"));
    driver_.Click(next);
    seen.push_back(Look(dlg));
    driver_.Click(next);
    seen.push_back(Look(dlg));
    EXPECT_TRUE(driver_.HasFocus(previous)) << "next is disabled on the last tip";
    driver_.SavePng(dlg, Path("tips_last.png"));
    driver_.Click(previous);
    seen.push_back(Look(dlg));
    driver_.Click(previous);
    seen.push_back(Look(dlg));
    EXPECT_TRUE(driver_.HasFocus(next));
    // The box starts ticked because the flag is "1", so this click makes the saved flag "0".
    driver_.Click(driver_.FindById(dlg, kShow));  // no more tips at start-up
    driver_.Click(driver_.FindById(dlg, kClose));
  });
  EXPECT_TRUE(SABIASQUE().AsLogical());
  // Previous is disabled only on the first tip and next only on the last, and the start-up box is
  // visible only while the first tip shows.
  const std::vector<Shown> expected = {
      {"Primer consejo.", false, true, true},
      {"Segundo consejo.", true, true, false},
      {third, true, false, false},
      {"Segundo consejo.", true, true, false},
      {"Primer consejo.", false, true, true},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].tip, expected[i].tip);
    EXPECT_EQ(seen[i].previous_enabled, expected[i].previous_enabled);
    EXPECT_EQ(seen[i].next_enabled, expected[i].next_enabled);
    EXPECT_EQ(seen[i].box_visible, expected[i].box_visible);
  }
  EXPECT_EQ(ReadTips(), "0\r\nPrimer consejo.\r\nSegundo consejo.\r\n" + third + "\r\n");
  // The file last used is reported back by name, here the default.
  EXPECT_EQ(GETFILESBQ().AsText(), kTipsFile);
}

// The 640-character tip (80 × "consejo ") is split in two on loading. Saving writes the split
// lines back and reloading reads the same lines again.
TEST_F(StartTipsTest, TheFileRoundTripsEveryLine) {
  const std::string long_tip = Repeat("consejo ", 80);
  WriteTips(kTipsFile, std::string("0 resto\r\nUno.\r\n\r\n") + long_tip +
                           std::string("\r\nÚltimo: ñandú.\r\n"_w));
  // Line 1 "0" and no force: nothing shows and the file stays.
  const std::string before = ReadTips();
  // SABIASQUE still answers true when nothing is shown.
  EXPECT_TRUE(SABIASQUE().AsLogical());
  EXPECT_TRUE(driver_.opened().empty());
  EXPECT_EQ(ReadTips(), before);
  // Six lines: the flag line, "Uno.", the blank line, the two halves of the long tip and the last
  // tip.
  const std::vector<std::string> read = TipLines();

  // The help menu forces them; ticking the box turns line 1 into "1".
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    driver_.Click(driver_.FindById(dlg, kShow));
    driver_.Click(driver_.FindById(dlg, kClose));
  });
  // Start at 1, use the file last used, and force the dialog with .T. even though the flag is "0".
  EXPECT_TRUE(expr::Evaluate("SABIASQUE(1, GETFILESBQ(), .T.)").AsLogical());
  ASSERT_EQ(driver_.opened().size(), 1u);
  std::string expected = "1\r\n";
  // The long tip is written back as two separate lines, so the file itself changes shape after the
  // first save.
  for (std::size_t i = 1; i < read.size(); ++i) expected += read[i] + "\r\n";
  EXPECT_EQ(ReadTips(), expected);
  ASSERT_EQ(read.size(), 6u) << "the 640-character tip is two";
  LOADMSGS();
  std::vector<std::string> again = TipLines();
  // Only the flag line differs from the first read ("0 resto" then, "1" now), so it is overwritten
  // before comparing.
  again[0] = "0 resto";
  EXPECT_EQ(again, read);
  EXPECT_TRUE(TipsAtStartUp());
}

// The cases on the three tips A, B, C: a start of 2 shows the second tip, 4 shows the last, and 5
// wraps to the first. A start of 0 shows nothing unless forced.
TEST_F(StartTipsTest, WhereTheFirstTipShows) {
  WriteTips(kTipsFile, "1\r\nA\r\nB\r\nC\r\n");
  struct Case {
    const char* name;
    int start;
    bool force;
    const char* tip;  // nullptr: no dialog
  };
  const Case cases[] = {
      {"after line 2", 2, false, "B"},
      {"the last line stays there", 4, false, "C"},
      {"beyond the last line is line 1", 5, false, "A"},
      {"0 without force shows nothing", 0, false, nullptr},
      {"0 with force", 0, true, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string shown;
    const std::size_t before = driver_.opened().size();
    if (c.tip != nullptr) {
      driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
        shown = driver_.Text(driver_.FindById(dlg, kTip));
        // Escape ends the dialog's loop without touching the box.
        driver_.PressKey(gui::VK_ESCAPE);
      });
    }
    EXPECT_TRUE(SABIASQUE(c.start, kTipsFile, c.force).AsLogical());
    // Exactly one window opens for each case that expects a tip, and none otherwise.
    EXPECT_EQ(driver_.opened().size() - before, c.tip != nullptr ? 1u : 0u);
    if (c.tip != nullptr) {
      EXPECT_EQ(shown, c.tip);
    }
  }
  EXPECT_EQ(ReadTips(), "1\r\nA\r\nB\r\nC\r\n") << "closed with Escape: the box is saved unchanged";
}

TEST_F(StartTipsTest, OneTipLeavesOnlyTheCloseButton) {
  WriteTips(kTipsFile, "1\r\nSolo uno.\r\n");
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    const Shown shown = Look(dlg);
    EXPECT_EQ(shown.tip, "Solo uno.");
    EXPECT_FALSE(shown.previous_enabled);
    EXPECT_FALSE(shown.next_enabled);
    EXPECT_TRUE(shown.box_visible);
    // With both walk buttons disabled, focus goes to close.
    EXPECT_TRUE(driver_.HasFocus(driver_.FindById(dlg, kClose)));
    driver_.Click(driver_.FindById(dlg, kClose));
  });
  EXPECT_TRUE(SABIASQUE().AsLogical());
}

// Both with only a flag line and with no file, the forced call answers nil, shows an error box and
// opens no dialog. AnswerBox queues the reply for that box.
TEST_F(StartTipsTest, NoTipsSayNoData) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: none
  };
  const Case cases[] = {{"only the flag line", "1\r\n"}, {"no file", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed each round so the no-file case starts without it, and so the final check covers both
    // cases.
    std::filesystem::remove(Path("PROG/MsgHelp.sbq"));
    if (c.file != nullptr) WriteTips(kTipsFile, c.file);
    const std::size_t boxes = driver_.boxes().size();
    driver_.AnswerBox(1);
    EXPECT_TRUE(SABIASQUE(1, kTipsFile, true).IsNil());
    ASSERT_EQ(driver_.boxes().size(), boxes + 1);
    EXPECT_EQ(driver_.boxes().back().text, "No hay datos para mostrar");
    EXPECT_EQ(driver_.boxes().back().title, "Error");
    EXPECT_TRUE(driver_.opened().empty());
  }
  EXPECT_FALSE(std::filesystem::exists(Path("PROG/MsgHelp.sbq"))) << "nothing is written";
  // With no file loaded, saving the start-up flag fails with a warning box instead of creating the
  // file.
  LOADMSGS();
  driver_.AnswerBox(1);
  EXPECT_FALSE(_LACTUALIZAINTRO(true));
  EXPECT_EQ(driver_.boxes().back().text, "No se encontraron mensajes");
  EXPECT_EQ(driver_.boxes().back().title, std::string("Atención"_w));
}

// Each call reloads from the file it names, so tips of an earlier file are not reused, and the box
// is saved back to that same file.
TEST_F(StartTipsTest, TipsAreReadFromAndWrittenToTheFileNamed) {
  WriteTips(kTipsFile, "1\r\nDel fichero general.\r\n");
  WriteTips("Otro.sbq", "0\r\nDel otro fichero.\r\n");
  // The hook keeps a copy of the pointer, so it writes into the caller's string after
  // show_and_tick has returned.
  const auto show_and_tick = [&](std::string* shown) {
    driver_.WhenWindowOpens([this, shown](gui::Hwnd dlg) {
      *shown = driver_.Text(driver_.FindById(dlg, kTip));
      driver_.Click(driver_.FindById(dlg, kShow));
      driver_.Click(driver_.FindById(dlg, kClose));
    });
  };
  std::string shown;
  show_and_tick(&shown);
  EXPECT_TRUE(SABIASQUE(1, "Otro.sbq", true).AsLogical());
  EXPECT_EQ(shown, "Del otro fichero.");
  // The other file's flag was "0", so the tick made it "1". The general file's "1" becomes "0" in
  // the second round.
  EXPECT_EQ(ReadTips("Otro.sbq"), "1\r\nDel otro fichero.\r\n");
  EXPECT_EQ(ReadTips(), "1\r\nDel fichero general.\r\n") << "the other file is not touched";
  // Back to the general file: its own tips, not the ones loaded before.
  show_and_tick(&shown);
  EXPECT_TRUE(SABIASQUE(1, kTipsFile, true).AsLogical());
  EXPECT_EQ(shown, "Del fichero general.");
  EXPECT_EQ(ReadTips(), "0\r\nDel fichero general.\r\n");
  EXPECT_EQ(ReadTips("Otro.sbq"), "1\r\nDel otro fichero.\r\n");
}

TEST_F(StartTipsTest, AFailedWriteKeepsTheOldFileAndSaysSo) {
  const std::string old = "1\r\nUno.\r\nDos.\r\n";
  // In each round the first write, sync or rename fails once. The save must then answer false,
  // show a box naming the file, keep the old content and leave no temporary file.
  for (const os::FaultOp op : {os::FaultOp::kWrite, os::FaultOp::kSync, os::FaultOp::kRename}) {
    SCOPED_TRACE(static_cast<int>(op));
    WriteTips(kTipsFile, old);
    LOADMSGS();
    // The faulty environment is installed for this round only, so the next round and the final
    // save run without faults.
    os::FaultInjectionEnv faults(os::CurrentEnv());
    os::ScopedEnv use(faults);
    faults.FailNth(op, 1);
    const std::size_t boxes = driver_.boxes().size();
    driver_.AnswerBox(1);
    EXPECT_FALSE(_LACTUALIZAINTRO(false));
    ASSERT_EQ(driver_.boxes().size(), boxes + 1);
    EXPECT_NE(driver_.boxes().back().text.find("MsgHelp.sbq"), std::string::npos)
        << driver_.boxes().back().text;
    EXPECT_EQ(ReadTips(), old);
    EXPECT_EQ(Listing("PROG"), "MsgHelp.sbq") << "no temporary file is left";
  }
  // Without faults the same call succeeds, and false is written as flag "0".
  EXPECT_TRUE(_LACTUALIZAINTRO(false));
  EXPECT_EQ(ReadTips(), "0\r\nUno.\r\nDos.\r\n");
}

// MSGSBQ shows one given text in the tips dialog with the walk buttons and the box hidden, and
// writes no tips file.
TEST_F(StartTipsTest, MsgSbqShowsItsTextAlone) {
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kTip)), "Un aviso del programa.");
    for (const int id : {kPrevious, kNext, kShow})
      EXPECT_FALSE(driver_.IsVisible(driver_.FindById(dlg, id))) << id;
    EXPECT_TRUE(driver_.HasFocus(driver_.FindById(dlg, kClose)));
    driver_.SavePng(dlg, Path("msgsbq.png"));
    driver_.Click(driver_.FindById(dlg, kClose));
  });
  expr::Evaluate("MSGSBQ('Un aviso del programa.')");
  EXPECT_EQ(driver_.opened().size(), 1u);
  EXPECT_EQ(expr::Evaluate("CBMPINTRO('LEDGORA')").AsText(), "BMPINTRO");
  EXPECT_FALSE(std::filesystem::exists(Path("PROG/MsgHelp.sbq")));
}

}  // namespace
}  // namespace xb::framework::start_tips_test
