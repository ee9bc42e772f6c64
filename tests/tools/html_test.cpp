// THtml's page, byte for byte, and the help: F1 in a dialog through the message loop reaching its
// topic's page in the desktop's opener (a recording opener), the index for an unknown topic, the
// search, one opening for two calls within a second, and the messages for a missing help.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/gui/bmp.h"
#include "platform/gui/gdi.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/message.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/os/shell_open.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/text.h"
#include "tests/platform/os/temp_folder_fixture.h"
#include "tools/html_help.h"
#include "tools/html_page.h"
#include "ui/window/dialog.h"

namespace xb::tools {
namespace {

using namespace xb::literals;
namespace fs = std::filesystem;

class HtmlPageTest : public os::testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::current_path(root_);
  }
};

// With the folder empty apart from what the test writes, a page with nothing written between New
// and End holds exactly the fixed header followed by the footer, so any change to either string
// shows up here.
TEST_F(HtmlPageTest, APageIsItsHeaderBufferAndFooterByteForByte) {
  auto empty = THtml::New("vacia.htm");
  ASSERT_TRUE(empty->End());
  const std::string header =
      "<html>\r\n<head>\r\n<title>Nueva p\xE1gina</title>\r\n</head>\r\n"
      "<body style=\"font-size: 6 pt; font-family: Tahoma\" class=\"\" id=\"\" >\r\n";
  const std::string footer = "</body>\r\n</html>\r\n";
  EXPECT_EQ(ReadFile("vacia.htm"), header + footer);

  struct Case {
    const char* name;
    // Each case writes into a fresh page, and `written` is the exact text expected between the
    // header and the footer.
    std::function<void(THtml&)> write;
    std::string written;
  };
  const Case cases[] = {
      {"a cell with its width right after the alignment",
       [](THtml& p) { p.Celda("top", "left", 30); },
       "<td valign =\"top\" align =\"left\"width=\"30\">"},
      {"a cell without width", [](THtml& p) { p.Celda(); }, "<td valign =\"\" align =\"\">"},
      {"Say with blanks on both sides", [](THtml& p) { p.Say(Value::Int(5), 3, 2); },
       "&nbsp;&nbsp;5&nbsp;&nbsp;"},
      {"Say with blanks before", [](THtml& p) { p.Say(Value::Text("x"), 1, 1); }, "&nbsp;x"},
      {"Say of a logical, no place for the blanks",
       [](THtml& p) { p.Say(Value::Logical(true), 9, 4); }, ".t."},
      {"the table", [](THtml& p) { p.Tabla(); },
       "<table border=\"1\" cellpadding=\"5\" cellspacing=\"0\" width=\"100%\" >\r\n"},
      {"colour", [](THtml& p) { p.Color(255); }, "<font color=\"#FF0000\">"},
      {"background", [](THtml& p) { p.BackColor(0x123456); },
       "<span style=\"background-color: #563412\">"},
      {"link", [](THtml& p) { p.Link("Inicio", "http://x.test/", "Ir"); },
       "<a href=\"http://x.test/\" title=\"Ir\">Inicio</a>"},
      {"image", [](THtml& p) { p.Image("a.bmp", 10, 20, false); },
       "<img src=\"a.bmp\" width=\"10\" height=\"20\" border=\"0\">"},
      {"highlight without regard to case",
       [](THtml& p) { p.Destaca("Total Neto", "neto", 255); },
       "Total <font color=\"#FF0000\">Neto</font>"},
      {"highlight of a word not there", [](THtml& p) { p.Destaca("Total", "x", 255); }, "Total"},
      {"centred, then the paragraph", [](THtml& p) { p.Centrar(), p.FinCentrar(); },
       "<p align=\"center\"><p>"},
  };
  // Every case reuses the file name caso.htm, so each iteration overwrites the page left by the
  // one before.
  for (const Case& c : cases) {
    auto page = THtml::New("caso.htm", "Caso");
    c.write(*page);
    ASSERT_TRUE(page->End()) << c.name;
    const std::string file = ReadFile("caso.htm");
    // The header ends with the nine characters id="" >\r\n (i, d, =, two quotes, space, >, CR,
    // LF), so `+ 9` starts the body right after them.
    const std::string body = file.substr(file.find("id=\"\" >\r\n") + 9);
    EXPECT_EQ(body, c.written + footer) << c.name;
  }
  // The colour value's low byte comes first in the tag: 255 gives #FF0000 and 0xFF0000 gives
  // #0000FF, just as BackColor(0x123456) gave #563412 above.
  EXPECT_EQ(THtml::CLR(255), "#FF0000");
  EXPECT_EQ(THtml::CLR(0xFF0000), "#0000FF");
}

TEST_F(HtmlPageTest, ByNameAPageIsWrittenAsAnExpressionWritesIt) {
  // The same page calls go through the expression evaluator by name, so this checks that they are
  // registered and that End writes the file.
  expr::Evaluate("(o := THtml():New('n.htm', 'T'), o:H1(), o:Say('Hola'), o:FinH1(), o:End())");
  EXPECT_NE(ReadFile("n.htm").find("<title>T</title>"), std::string::npos);
  EXPECT_NE(ReadFile("n.htm").find("<h1>Hola</h1></body>"), std::string::npos);
}

TEST_F(HtmlPageTest, AWindowSnapshotIsAScaledBitmapFile) {
  gui::TestDriver driver;
  // Drive C is mapped to the temp root, so the c:\temp path in the image tag points at the folder
  // made on the next line.
  os::SetDriveRoot('C', root_);
  MakeFolder("temp");
  ui::TDialog::Options o;
  o.pixel = true;
  o.top = 10, o.left = 10, o.bottom = 110, o.right = 210;
  o.title = "Ventana";
  auto dialog = ui::TDialog::New(o);
  auto page = THtml::New("info.htm");
  // bStart runs once the dialog is up, so the window has a client rect and can be captured before
  // End(1) closes it.
  dialog->bStart = [&] {
    const gui::Rect client = gui::GetClientRect(dialog->hWnd);
    page->WImage(dialog->hWnd, 50);
    // The tag's size is the client size plus one, scaled by the percentage: a client right of 199
    // at 50% gives (199 + 1) * 50 / 100 = 100.
    const int w = (client.right + 1) * 50 / 100;
    const int h = (client.bottom + 1) * 50 / 100;
    EXPECT_NE(page->cBuffer.find("width=\"" + std::to_string(w) + "\" height=\"" +
                                 std::to_string(h) + "\" border=\"1\">"),
              std::string::npos)
        << page->cBuffer;
    dialog->End(1);
  };
  dialog->Activate({});
  EXPECT_NE(page->cBuffer.find("<img src=\"c:\\temp\\"), std::string::npos);
  // Listing returns the names joined by commas, so more than four characters means at least one
  // file name plus an extension was written.
  EXPECT_EQ(Listing("temp").size() > 4, true) << "the bitmap file was written";
  gui::DestroyAllWindows();
}

TEST_F(HtmlPageTest, ABitmapByNameIsWrittenThroughTheKitsDibAndTagged) {
  os::SetDriveRoot('C', root_);
  MakeFolder("temp");
  gui::BitmapPtr bitmap = gui::CreateBitmap(3, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) bitmap->SetPixel(x, y, gui::Rgb(40 * x, 100 * y, 7));
  }
  // HImage takes the bitmap as a numeric handle, so it is passed to the expression as decimal
  // text.
  const std::string handle = std::to_string(gui::HandleOf(bitmap));
  expr::Evaluate("o := THtml():New('i.htm')");
  // Two calls with the same bitmap write two numbered files and two tags, each file numbered one
  // higher than the one before.
  expr::Evaluate("o:HImage(" + handle + "), o:HImage(" + handle + ")");
  EXPECT_EQ(expr::Evaluate("o:cBuffer").AsText(),
            "<img src=\"c:\\temp\\2.bmp\" width=\"3\" height=\"2\" border=\"1\">"
            "<img src=\"c:\\temp\\3.bmp\" width=\"3\" height=\"2\" border=\"1\">")
      << "the first image of a run is number 2";
  const gui::ImageResult read = gui::ReadBmpFile(Path("temp/2.bmp"));
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.bitmap->width(), 3);
  ASSERT_EQ(read.bitmap->height(), 2);
  for (int y = 0; y < 2; ++y) {
    // Each pixel read back from the file matches the source bitmap, so the file holds the picture
    // and not just its size.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(read.bitmap->Pixel(x, y), bitmap->Pixel(x, y));
  }
  EXPECT_EQ(ReadFile("temp/3.bmp"), ReadFile("temp/2.bmp"));
  // A zero handle adds no tag and writes no file, so the listing still shows only the two earlier
  // files.
  expr::Evaluate("o:HImage(0)");
  EXPECT_EQ(Listing("temp"), "2.bmp,3.bmp") << "no bitmap, no file and no tag";
}

// The help, with a recording opener: each page it is handed is one line of a file.
class HelpTest : public os::testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::current_path(root_);
    WriteFile("Ayuda/html/alta.htm", "<html>alta</html>");
    WriteFile("Ayuda/html/baja.htm", "<html>baja</html>");
    WriteFile("Ayuda/index.htm", "<html>indice</html>");
    const std::string script = Path("opener");
    // The opener is a shell script that appends each argument it gets as one line of the file
    // "opened", so each page handed to it can be checked as a line.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> "
                          << Path("opened") << "\n";
    // owner_all includes the execute bit, which the script needs before it can be run as the
    // opener.
    fs::permissions(script, fs::perms::owner_all);
    // The old opener is kept so TearDown can put it back for the tests that follow.
    previous_opener_ = os::ShellOpener();
    os::SetShellOpener(script);
    SETHELPFILE("Ayuda");
    // Each topic entry is an id, a page under html/, and an optional anchor; the second entry's
    // "motivos" becomes the #motivos fragment.
    SETAHELPTOPICS(Value::NewArray(
        {Value::NewArray({Value::Text("999900400"), Value::Text("alta")}),
         Value::NewArray({Value::Text("77"), Value::Text("baja"), Value::Text("motivos")})}));
  }
  void TearDown() override {
    os::SetShellOpener(previous_opener_);
    gui::DestroyAllWindows();
    // Pumping after destroying the windows handles messages still queued, so none reach the next
    // test.
    driver_.Pump();
    TempFolderTest::TearDown();
  }

  // The lines opened so far, once `count` have come (or after five seconds).
  std::vector<std::string> Opened(size_t count) {
    std::vector<std::string> lines;
    // The lines come from a separate script, so the file is polled up to 500 times at 10 ms each,
    // about five seconds in all, until `count` lines are there.
    for (int i = 0; i < 500; ++i) {
      lines.clear();
      std::ifstream in(Path("opened"));
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }
  std::string Url(std::string_view relative) const { return "file://" + Path(relative); }

  // F1 pressed in a dialog of help id `help_id`, through the message loop.
  void PressF1InDialog(int help_id) {
    ui::TDialog::Options o;
    o.pixel = true;
    o.top = 10, o.left = 10, o.bottom = 110, o.right = 210;
    o.help_id = help_id;
    auto dialog = ui::TDialog::New(o);
    // F1 goes through the driver's key path inside the running dialog, so the help is reached
    // through the message loop and the dialog's help id.
    dialog->bStart = [&] {
      driver_.PressKey(gui::VK_F1);
      dialog->End(1);
    };
    dialog->Activate({});
  }

  gui::TestDriver driver_;
  // The manual clock is declared before its guard because members are built in declaration order
  // and the guard takes a reference to it.
  os::ManualClock clock_;
  os::ScopedClock clock_guard_{clock_};
  std::string previous_opener_;
};

TEST_F(HelpTest, F1InADialogOpensItsTopicAndAnUnknownTopicTheIndex) {
  PressF1InDialog(999900400);
  ASSERT_EQ(Opened(1), std::vector<std::string>{Url("Ayuda/html/alta.htm")});
  // Advancing 1.5 s keeps the next opening outside the one-second window that drops repeated
  // calls.
  clock_.Advance(1500);
  PressF1InDialog(12345);  // not in the table
  EXPECT_EQ(Opened(2).back(), Url("Ayuda/index.htm"));
  clock_.Advance(1500);
  expr::Evaluate("HELPTOPIC(77)");  // a topic with an anchor
  EXPECT_EQ(Opened(3).back(), Url("Ayuda/html/baja.htm") + "#motivos");
  clock_.Advance(1500);
  expr::Evaluate("HELPTOPIC('alta')");  // a page named by text
  EXPECT_EQ(Opened(4).back(), Url("Ayuda/html/alta.htm"));
}

TEST_F(HelpTest, TwoCallsWithinASecondOpenTheTopicOnce) {
  HELPTOPIC(Value::Int(999900400));
  ASSERT_EQ(Opened(1).size(), 1u);
  clock_.Advance(600);
  // This call comes 600 ms after the first and opens nothing; the next one comes 1001 ms after
  // this one and 1601 ms after the first.
  HELPTOPIC(Value::Int(999900400));
  clock_.Advance(1001);
  HELPTOPIC(Value::Int(77));  // more than a second after the one before
  const auto lines = Opened(2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], Url("Ayuda/html/alta.htm"));
  EXPECT_EQ(lines[1], Url("Ayuda/html/baja.htm") + "#motivos");
  HELPPOPUP(Value::Int(77));
  // HELPPOPUP shows no message box when called with a topic id.
  EXPECT_TRUE(driver_.boxes().empty());
}

TEST_F(HelpTest, TheSearchAndTheIndex) {
  // No search.htm exists yet, so the search falls back to the index page.
  HELPSEARCH("asientos de cierre");
  EXPECT_EQ(Opened(1).back(), Url("Ayuda/index.htm")) << "a help without a search page";
  WriteFile("Ayuda/search.htm", "<html>buscar</html>");
  HELPSEARCH("año"_w);
  // The search text is sent percent-encoded as UTF-8 bytes in the q parameter of search.htm.
  EXPECT_EQ(Opened(2).back(), Url("Ayuda/search.htm") + "?q=a%C3%B1o");
  expr::Evaluate("HELPINDEX()");
  EXPECT_EQ(Opened(3).back(), Url("Ayuda/index.htm"));
  EXPECT_EQ(expr::Evaluate("GETHELPFILE()").AsText(), "Ayuda");
}

TEST_F(HelpTest, AMissingHelpIsToldAndOpensNothing) {
  struct Case {
    const char* name;
    const char* file;
    std::string message;
  };
  const Case cases[] = {
      {"no help file set", "", std::string("No se definió el fichero de ayuda"_w)},
      {"a help that is not there", "Otra",
       "No se encuentra " + os::WindowsPathOf(root_) + "\\Otra"},
  };
  for (const Case& c : cases) {
    SETHELPFILE(c.file);
    // The answer to the message box is queued in advance so HELPTOPIC does not wait for a click.
    driver_.AnswerBox(1);
    // Advancing the clock keeps the second case from counting as a repeat within a second of the
    // first.
    clock_.Advance(1500);
    HELPTOPIC(Value::Int(999900400));
    ASSERT_FALSE(driver_.boxes().empty()) << c.name;
    EXPECT_EQ(driver_.boxes().back().text, c.message) << c.name;
  }
  // The opener never ran in either case, so the file it appends to was never created.
  EXPECT_FALSE(Exists("opened"));
}

}  // namespace
}  // namespace xb::tools
