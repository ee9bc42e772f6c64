// The terminal display: meters as progress lines or bars redrawn in place, message boxes printed
// and acknowledged, and the gui-demo program run with stdin not a terminal.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/display.h"
#include "platform/gui/messagebox.h"
#include "platform/xbase/text.h"
#include "tests/platform/gui/window_fixture.h"
#include "tests/test_main.h"

namespace xb::gui::testing {
namespace {

using namespace xb::literals;

// Collects what a display writes.
class Captured {
 public:
  // open_memstream grows buf_ as text is written and keeps buf_ and size_ up to date on each flush
  // or close.
  Captured() { file_ = open_memstream(&buf_, &size_); }
  // The stream is closed before the buffer is freed, since until then the stream owns and may
  // still move the buffer.
  ~Captured() {
    if (file_ != nullptr) std::fclose(file_);
    std::free(buf_);
  }
  std::FILE* file() { return file_; }
  // Flushing first makes buf_ and size_ cover everything written; exactly size_ bytes are copied,
  // so embedded escape codes survive.
  std::string text() {
    std::fflush(file_);
    return std::string(buf_, size_);
  }

 private:
  std::FILE* file_ = nullptr;
  char* buf_ = nullptr;
  size_t size_ = 0;
};

class DisplayTest : public GuiTest {
 protected:
  // A caption-less dialog with a banner text and two meters whose work runs on the first paint:
  // `companies` steps of the first meter, each with two steps of the second.
  void RunProgress(int companies) {
    // No caption, so the first printed line is the banner static; DS_MODALFRAME with WS_POPUP
    // gives a captionless modal frame.
    DialogTemplate t = Template("", {0, 0, 200, 60}, WS_POPUP | DS_MODALFRAME);
    AddItem(t, "STATIC", -1, std::string("Proceso de Revisión"_w), SS_CENTER, {5, 2, 195, 10});
    // The meters' template texts label their lines; the partial meter keeps PROCESO PARCIAL, while
    // the total meter's text is replaced during the work.
    AddItem(t, kProgressClass, 120, "PROCESO TOTAL", 0, {5, 15, 195, 25});
    AddItem(t, kProgressClass, 121, "PROCESO PARCIAL", 0, {5, 30, 195, 40});
    bool started = false;
    // Runs modally; all the work happens inside the first WM_PAINT, so the meters update while the
    // dialog is showing.
    DialogBoxIndirect(t, 0, [&](Hwnd dlg, uint32_t m, WParam, LParam) -> intptr_t {
      if (m != WM_PAINT) return m == WM_INITDIALOG ? 1 : 0;
      PaintStruct ps;
      { Dc dc = BeginPaint(dlg, &ps); }
      EndPaint(dlg, ps);
      // ProcessPendingMessages below can deliver further paints; the flag keeps those from
      // starting the work a second time.
      if (started) return 1;
      started = true;
      const Hwnd total = GetDlgItem(dlg, 120);
      const Hwnd partial = GetDlgItem(dlg, 121);
      // A range of 0 to companies makes step i print i/companies: with 2 companies, 50% then 100%.
      SendMessage(total, PBM_SETRANGE32, 0, companies);
      SendMessage(partial, PBM_SETRANGE32, 0, 2);
      for (int i = 1; i <= companies; ++i) {
        // The text is set before the position, so the line printed for the new position carries
        // it; "000" + "1" gives 0001.
        SetWindowText(total, "Actualizando empresa  000" + std::to_string(i));
        SendMessage(total, PBM_SETPOS, static_cast<WParam>(i));
        for (int s = 1; s <= 2; ++s) {
          SendMessage(partial, PBM_SETPOS, static_cast<WParam>(s));
          // Lets the display handle each update while the work still runs inside WM_PAINT.
          ProcessPendingMessages();
        }
      }
      // Ends the modal loop once every company is done.
      EndDialog(dlg, IDOK);
      return 1;
    });
  }
};

TEST_F(DisplayTest, MetersBecomePlainLinesWhenTheOutputIsNotATerminal) {
  Captured out;
  ScopedDisplay display(MakeTerminalDisplay(out.file(), false, -1, false));
  RunProgress(2);
  // The partial meter is set back to 1 for the second company, so it prints 50% again after its
  // 100%.
  const std::string expected =
      "Proceso de Revisión\n"
      "Actualizando empresa  0001: 50%\n"
      "PROCESO PARCIAL: 50%\n"
      "PROCESO PARCIAL: 100%\n"
      "Actualizando empresa  0002: 100%\n"
      "PROCESO PARCIAL: 50%\n"
      "PROCESO PARCIAL: 100%\n";
  EXPECT_EQ(out.text(), expected);
}

TEST_F(DisplayTest, MetersAreRedrawnInPlaceOnATerminal) {
  Captured out;
  ScopedDisplay display(MakeTerminalDisplay(out.file(), true, -1, false));
  RunProgress(1);
  const std::string text = out.text();
  // On a terminal each update moves the cursor up over the bars and rewrites them instead of
  // printing new lines.
  EXPECT_NE(text.find("\x1b[2A"), std::string::npos) << "moves up over the two bars";
  // Carriage return and line erase, then the text, a 30-character bar full at 100%, and the
  // percentage.
  EXPECT_NE(text.find("\r\x1b[2KActualizando empresa  0001         [##############################] 100%\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("PROCESO PARCIAL"), std::string::npos);
}

TEST_F(DisplayTest, AMeterOfItsOwnClassIsShownOnceItsClassCanBeRead) {
  // A meter that paints itself, as the GUI kit's does, keeping its value as window data.
  WindowClass wc;
  wc.name = "KitMeter";
  wc.proc = [](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
    // WM_USER stores the value as window data and repaints at once; the paint is when the display
    // reads the meter through the reader below.
    if (m == WM_USER) {
      SetWindowLong(h, GWL_USERDATA, static_cast<intptr_t>(w));
      InvalidateRect(h, nullptr, false);
      UpdateWindow(h);
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  };
  ASSERT_TRUE(RegisterClass(wc));
  // Registered under the lowercase name, yet read for the class KitMeter; with max 10, the
  // positions 3 and 10 print 30% and 100%.
  RegisterProgressReader("kitmeter", [](Hwnd h, ProgressInfo* info) {
    info->max = 10;
    info->pos = static_cast<int>(GetWindowLong(h, GWL_USERDATA));
    info->caption = GetWindowText(h);
    return true;
  });
  Captured out;
  ScopedDisplay display(MakeTerminalDisplay(out.file(), false, -1, false));
  const Hwnd top = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE, 0, {0, 0, 200, 50}, 0, "");
  const Hwnd meter = CreateWindow("KitMeter", "TOTAL", WS_CHILD | WS_VISIBLE, 5, 5, 190, 20, top);
  SendMessage(meter, WM_USER, 3);
  SendMessage(meter, WM_USER, 10);
  EXPECT_EQ(out.text(), "TOTAL: 30%\nTOTAL: 100%\n");
  DestroyWindow(top);
  UnregisterClass("KitMeter");
}

// Nobody can answer when the input is not a terminal: the box is printed and closed as Esc or its
// close box would close it, and a line says so; a box without that way out answers 0, never one of
// its buttons.
TEST_F(DisplayTest, ABoxNobodyCanAnswerIsClosedAsEscClosesIt) {
  struct Case {
    const char* name;
    uint32_t type;
    int expected;
    std::string shown;  // what follows the text
  };
  // OK-cancel and retry-cancel close as Cancelar (IDCANCEL) and OK alone as Aceptar (IDOK), each
  // named at the end of the line; yes-no has no such button, so it answers 0 and names none.
  const std::vector<Case> cases = {
      {"yes-no, the second the default", MB_YESNO | MB_DEFBUTTON2, 0,
       "[Sí]  [No]\n-> Sin respuesta (la entrada no es un terminal): se cierra como con Esc\n"},
      {"ok-cancel", MB_OKCANCEL, IDCANCEL,
       "[Aceptar]  [Cancelar]\n-> Sin respuesta (la entrada no es un terminal): se cierra como "
       "con Esc [Cancelar]\n"},
      {"ok", MB_OK, IDOK,
       "[Aceptar]\n-> Sin respuesta (la entrada no es un terminal): se cierra como con Esc "
       "[Aceptar]\n"},
      {"retry-cancel", MB_RETRYCANCEL, IDCANCEL,
       "[Reintentar]  [Cancelar]\n-> Sin respuesta (la entrada no es un terminal): se cierra "
       "como con Esc [Cancelar]\n"},
  };
  for (const Case& c : cases) {
    Captured out;
    ScopedDisplay display(MakeTerminalDisplay(out.file(), false, -1, false));
    // The text's \r\n becomes a single newline when printed, under a blank line and the caption
    // between == marks.
    EXPECT_EQ(MessageBox(0, "El fichero está bloqueado;\r\nRevise los procesos"_w, "Atención"_w,
                         c.type),
              c.expected)
        << c.name;
    EXPECT_EQ(out.text(),
              "\n== Atención ==\nEl fichero está bloqueado;\nRevise los procesos\n" + c.shown)
        << c.name;
  }
}

TEST_F(DisplayTest, OnATerminalTheBoxReadsItsAnswer) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Box one takes Enter, the default No; box two gets 7, which is asked again, then s for Sí;
  // boxes three and four meet the end of input.
  const std::string typed = "\n7\ns\n";  // Enter = default; an unknown answer asks again
  ASSERT_EQ(write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  // Closing the write end makes reads hit the end of input once the typed bytes are used.
  close(fds[1]);
  Captured out;
  ScopedDisplay display(MakeTerminalDisplay(out.file(), true, fds[0], true));
  EXPECT_EQ(MessageBox(0, "¿Seguir?"_w, "Pregunta", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageBox(0, "¿Seguir?"_w, "Pregunta", MB_YESNO | MB_DEFBUTTON2), IDYES);
  // The input ends before an answer: closed as Esc closes it, and said.
  EXPECT_EQ(MessageBox(0, "¿Seguir?"_w, "Pregunta", MB_OKCANCEL), IDCANCEL);
  // A yes-no box with the input gone has no Esc answer, so it answers 0.
  EXPECT_EQ(MessageBox(0, "¿Borrar?"_w, "Pregunta", MB_YESNO), 0) << "not yes";
  const std::string text = out.text();
  EXPECT_NE(text.find("> \n-> Sin respuesta (la entrada se ha cerrado): se cierra como con Esc "
                      "[Cancelar]\n"),
            std::string::npos)
      << text;
  close(fds[0]);
}

std::string DemoPath() {
  return test_program::ProgramsFolder() + "/gui-demo";
}

TEST_F(DisplayTest, TheDemoRunsToTheEndWithoutATerminal) {
  const std::string demo = DemoPath();
  ASSERT_TRUE(std::filesystem::exists(demo)) << demo;
  // stdin from /dev/null, stderr into a pipe; a watchdog kills it if it ever waits.
  const std::string cmd = "timeout 20 " + demo + " --display=terminal </dev/null 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  std::array<char, 512> buf{};
  size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
  const int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  // rfind at 0 equals 0 only when the output starts with this text; 25% means the demo counts four
  // companies, as 0004 reaching 100% below shows.
  EXPECT_EQ(output.rfind("Proceso de Revisión\nActualizando empresa  0001: 25%\n", 0), 0u)
      << output;
  EXPECT_NE(output.find("Actualizando empresa  0004: 100%\n"), std::string::npos);
  EXPECT_NE(output.find("\n== Información ==\nActualización terminada\n[Aceptar]\n-> Sin respuesta "
                        "(la entrada no es un terminal): se cierra como con Esc"),
            std::string::npos)
      << output;
}

// What the demo says about how to call it, and what it saves off-screen.
TEST_F(DisplayTest, TheDemoSaysHowToCallItAndSavesItsWindowsOffScreen) {
  const std::string demo = DemoPath();
  ASSERT_TRUE(std::filesystem::exists(demo)) << demo;
  struct Case {
    const char* name;
    std::string arguments;
    int exit_code;
    const char* said;  // the beginning of what it writes, stdout and stderr together
  };
  // Each case checks the exit code and the start of the combined output; a bare --png= counts as
  // an unknown argument.
  const Case cases[] = {
      {"help", "--help", 0, "usage: gui-demo [--display=offscreen|terminal|x11] [--png=FOLDER]\n"},
      {"short help", "-h", 0, "usage: gui-demo"},
      {"unknown argument", "--png=/tmp --bogus", 2, "gui-demo: unknown argument --bogus\nusage:"},
      {"a picture folder without a name", "--png=", 2, "gui-demo: unknown argument --png=\n"},
  };
  for (const Case& c : cases) {
    const std::string cmd = "timeout 20 " + demo + " " + c.arguments + " </dev/null 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    std::array<char, 512> buf{};
    size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exit_code) << c.name << ": " << output;
    EXPECT_EQ(output.rfind(c.said, 0), 0u) << c.name << ": " << output;
  }

  // A folder per process ID keeps parallel runs apart; it is emptied first in case an earlier run
  // left files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("gui_demo_png_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string cmd = "timeout 20 " + demo + " --display=offscreen --png=" + folder.string() +
                          " </dev/null >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  for (const char* picture : {"progress.png", "box.png"}) {
    EXPECT_TRUE(std::filesystem::exists(folder / picture)) << picture;
  }
  // Off-screen, only the progress dialog and the box are saved.
  EXPECT_FALSE(std::filesystem::exists(folder / "form.png")) << "the form is shown on X11 only";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace xb::gui::testing
