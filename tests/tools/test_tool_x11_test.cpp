// The test tool's clipboard on a real X server: the script that the tool's message puts on the
// clipboard is read by another X client (xclip), as a developer pastes it into the test tool.
// Skipped, saying so, where Xvfb or xclip is missing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gui/display.h"
#include "platform/gui/display_x11.h"
#include "platform/gui/message.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/gui/xvfb_server.h"
#include "platform/os/clock.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/text.h"
#include "tools/inspection.h"
#include "tools/test_partner.h"
#include "ui/kit/get.h"
#include "ui/kit/say.h"
#include "ui/window/dialog.h"
#include "ui/window/window.h"

namespace xb::tools {
namespace {

namespace fs = std::filesystem;

// The program's full path when it is on PATH, else "".
std::string OnPath(const std::string& program) {
  // An unset PATH reads as empty, so nothing is found.
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  size_t start = 0;
  // The <= lets the last folder, which has no colon after it, be checked; a find of npos is
  // clamped to the string's end.
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const fs::path candidate = fs::path(folders.substr(start, end - start)) / program;
    // Empty entries (end == start), as from "::" or a trailing colon, are skipped rather than read
    // as the current folder.
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

// Runs `argv` with DISPLAY set to `display` while our message loop answers the X server, and
// returns what it wrote on its output; "<failed>" when it did not end well within five seconds.
std::string RunBesideTheLoop(const std::vector<std::string>& argv, const std::string& display) {
  int out[2];
  if (pipe(out) != 0) return "<failed>";
  const pid_t child = fork();
  // In the child, output goes to the pipe and DISPLAY names the test's server before execv;
  // _exit(127) ends the child if execv fails, without running the parent's cleanup.
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent closes its write end so the read below sees end of file once the child is gone.
  close(out[1]);
  std::string said;
  int status = -1;
  bool ended = false;
  const uint64_t end = os::CurrentClock().TickMillis() + 5000;
  // The loop keeps answering X events, since xclip asks this process, the clipboard's owner, for
  // the data through the server; a blocking wait would leave that request unanswered.
  while (!ended && os::CurrentClock().TickMillis() < end) {
    gui::ProcessPendingMessages();
    // Waits at most 20 ms for X input between checks on the child.
    gui::CurrentDisplay().WaitForInput(os::CurrentClock().TickMillis() + 20);
    ended = waitpid(child, &status, WNOHANG) == child;
  }
  // A child still running after five seconds is killed and reaped.
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  // A timeout, a signal or a nonzero exit gives "<failed>" whatever was read.
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "<failed>";
}

TEST(TestToolX11Test, AnotherProgramReadsTheScriptThatTheToolPutOnTheClipboard) {
  const std::string xclip = OnPath("xclip");
  if (xclip.empty()) GTEST_SKIP() << "xclip is missing (Debian package xclip): nothing to read with";
  std::string error;
  std::unique_ptr<gui::XvfbServer> server = gui::XvfbServer::Start(&error);
  if (server == nullptr) GTEST_SKIP() << "no X server for the test: " << error;
  std::unique_ptr<gui::Display> x11 = gui::MakeX11Display(server->display_name().c_str(), &error);
  ASSERT_NE(x11, nullptr) << error;
  gui::ScopedDisplay scoped(std::move(x11));
  // On X11 the display shares its clipboard, so the box below carries no "sin escritorio" note.
  EXPECT_TRUE(gui::CurrentDisplay().SharesClipboard());
  {
    gui::TestDriver driver;
    ui::TDialog::Options o;
    o.top = 10, o.left = 10, o.bottom = 160, o.right = 310;
    o.title = "Env\xEDo";
    o.pixel = true;
    auto dialog = ui::TDialog::New(o);
    ui::TSay::NewOptions label;
    label.row = 10, label.col = 10, label.pixel = true, label.width = 70, label.height = 16;
    label.get = [] { return Value::Text("Poblaci\xF3n:"); };
    ui::TSay::New(dialog.get(), label);
    auto var = std::make_shared<Value>(Value::Text("     "));
    // The 29 arguments go by position as in the fixture's Field: row, column, block, owner, width,
    // height and index 13 true.
    std::vector<Value> args(29);
    args[0] = Value::Num(10), args[1] = Value::Num(90);
    // The block returns the variable when called with no argument and sets it when called with
    // one.
    args[2] = Value::FromBlock(MakeNativeBlock([var](Args a) {
      if (a.size() > 0) *var = a[0];
      return *var;
    }));
    args[3] = Value::FromObject(dialog), args[4] = Value::Num(120), args[5] = Value::Num(22);
    args[13] = Value::Logical(true);
    std::make_shared<ui::TGet>()->New(Args(std::span<Value>(args)));
    ui::TDialog::ActivateOptions a;
    a.modal = false;
    dialog->Activate(a);
    // The windows must be shown and settled on the server before the message is posted.
    ASSERT_TRUE(gui::X11SettleShownWindows());

    // The box is answered in advance so Pump does not wait on it.
    driver.AnswerBox(gui::IDOK);
    gui::PostMessage(dialog->hWnd, gui::RegisterWindowMessage(ui::kScriptMessageName),
                     ui::kScriptStart, kScriptToClipboard);
    driver.Pump();
    ASSERT_EQ(driver.boxes().size(), 1u);
    EXPECT_EQ(driver.boxes()[0].text, "Script enviado al portapapeles") << "the desktop has it";

    const std::string script = TTestPartner::New(Value::FromObject(dialog))->GenScript(true);
    // The label's letter is a single cp1252 byte in the script, checked before the conversion
    // below.
    ASSERT_NE(script.find("EditBox(\"Label=Poblaci\xF3n:\").SetText \"11111\""), std::string::npos);
    // xclip receives the script as UTF-8, converted from the program's cp1252 text.
    EXPECT_EQ(RunBesideTheLoop({xclip, "-o", "-selection", "clipboard"}, server->display_name()),
              Utf8FromCp1252(script));
    // Asking for TARGETS lists the formats the clipboard offers, one per line.
    EXPECT_EQ(RunBesideTheLoop({xclip, "-o", "-selection", "clipboard", "-t", "TARGETS"},
                               server->display_name()),
              "TARGETS\nUTF8_STRING\nTEXT\nSTRING\n");
    // Windows are destroyed and their messages pumped while the display is still set, before
    // scoped ends.
    gui::DestroyAllWindows();
    driver.Pump();
  }
}

}  // namespace
}  // namespace xb::tools
