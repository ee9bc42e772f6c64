// The error dialog driven as a user would: leaving without sending, reading the report, sending
// it (to an outbox and to an SMTP server started by the test), a refused recipient; the link
// label; the mail results and the module's helpers.
#include "ui/window/error_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/gui/controls.h"
#include "platform/gui/display.h"
#include "platform/os/env.h"
#include "platform/os/secrets.h"
#include "platform/os/shell_open.h"
#include "platform/xbase/call_stack.h"
#include "tests/platform/os/mail_fixture.h"
#include "tests/platform/os/temp_folder_fixture.h"
#include "tests/ui/window/text_fit.h"
#include "tests/ui/window/window_fixture.h"
#include "ui/window/dialog.h"
#include "ui/window/error_handler.h"
#include "ui/window/error_report.h"

namespace xb::ui::testing {
namespace {

namespace fs = std::filesystem;
using os::testing::HavePython;
using os::testing::ParseMailFile;
using os::testing::ReadBytes;
using os::testing::SmtpSink;

// The program runs from a folder of its own ("Ledgoraw.exe" in a temporary folder), so that the
// report it reads and the files it looks for are the test's; Spawn is recorded, not run.
class ProgramEnv : public os::EnvWrapper {
 public:
  // Wraps the default Env. Everything not overridden here passes through to it, with `folder`
  // treated as the program's folder.
  ProgramEnv(std::string folder) : EnvWrapper(os::Env::Default()), folder_(std::move(folder)) {}
  // Reports a program file inside the test folder. SetUp writes that file, so the path exists.
  os::Result<std::string> ExecutablePath() override { return folder_ + "/LEDGORAW.EXE"; }
  os::Result<std::string> ExecutableFolder() override { return folder_; }
  // Only launches of the desktop opener are recorded, and they are answered with a file-not-found
  // error so nothing really opens. Any other command goes to the wrapped Env and runs.
  os::Result<std::unique_ptr<os::Process>> Spawn(const std::vector<std::string>& argv) override {
    if (!argv.empty() && argv[0] == os::ShellOpener()) {
      spawned.push_back(argv);
      return os::Status::Error(os::OsError::kFileNotFound, argv[0], "recorded");
    }
    return EnvWrapper::Spawn(argv);
  }
  // The argument list of each recorded opener call, in call order. The link-label test reads
  // these.
  std::vector<std::vector<std::string>> spawned;

 private:
  std::string folder_;
};

// A folder read-only, as a normal installation's program folder is: nothing in it can be made,
// written, renamed or erased (tests run as root, whom permissions never stop).
class ReadOnlyFolderEnv : public os::EnvWrapper {
 public:
  // A trailing "/" is added so that Inside matches only paths within the folder. Without it,
  // "/tmp/a" would also match "/tmp/ab/x".
  ReadOnlyFolderEnv(os::Env& base, const std::string& folder)
      : EnvWrapper(base), folder_(folder + "/") {}
  os::Result<std::unique_ptr<os::File>> Open(const std::string& path,
                                             const os::OpenOptions& options) override {
    // Inside the folder, only reading a file that already exists is let through. Any write access,
    // or any disposition that may create a file, is refused. Reading still works, so a test can
    // confirm the old report is unchanged.
    if (Inside(path) && (options.access != os::Access::kRead ||
                         options.disposition != os::Disposition::kOpenExisting)) {
      return Refused(path);
    }
    return EnvWrapper::Open(path, options);
  }
  os::Status Erase(const std::string& path) override {
    return Inside(path) ? Refused(path) : EnvWrapper::Erase(path);
  }
  // The rename is refused when either end lies inside the folder, so moving a file out of it fails
  // too. The error names the destination.
  os::Status Rename(const std::string& from, const std::string& to, bool replace) override {
    return Inside(from) || Inside(to) ? Refused(to) : EnvWrapper::Rename(from, to, replace);
  }
  os::Status CreateFolder(const std::string& path) override {
    // "/" is appended so that the folder's own path, which has no trailing slash, also counts as
    // inside.
    return Inside(path + "/") ? Refused(path) : EnvWrapper::CreateFolder(path);
  }

 private:
  // rfind with position 0 can only match at the start, so this is a starts-with test.
  bool Inside(const std::string& path) const { return path.rfind(folder_, 0) == 0; }
  static os::Status Refused(const std::string& path) {
    return os::Status::Error(os::OsError::kAccessDenied, path, "a read-only folder");
  }
  std::string folder_;
};

// Every test runs with the program folder as the current folder and with ProgramEnv in force.
// Exits are recorded rather than performed, and mail goes to an outbox inside the folder.
class ErrorDialogTest : public WindowLayerTest {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place and creates a folder with a unique name.
    char tmpl[] = "/tmp/xb-errordlg-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
    // A report that the program's folder does not take goes to the test's folders, never the
    // user's.
    const std::string elsewhere = OtherFolder();
    // Both variables point at a test-owned folder. A fallback report location therefore stays
    // under folders this fixture removes.
    state_home_.emplace("XDG_STATE_HOME", elsewhere.c_str());
    temp_dir_.emplace("TMPDIR", elsewhere.c_str());
    env_ = std::make_unique<ProgramEnv>(folder_);
    // ScopedEnv makes env_ the current Env until it is reset. env_ must outlive it, which is why
    // TearDown resets scoped_env_ first.
    scoped_env_ = std::make_unique<os::ScopedEnv>(*env_);
    // The previous current folder is saved before changing it, so TearDown can return to it.
    previous_folder_ = fs::current_path();
    ASSERT_TRUE(os::CurrentEnv().SetCurrentFolder(folder_).ok());
    // The program file must exist, because the settings test expects the product to be recognised
    // from this file being in the folder.
    std::ofstream(folder_ + "/LEDGORAW.EXE") << "exe";
    SetErrorLevel(0);
    // The error system is set up before the dialog is installed. A fatal error raised later in a
    // test then reaches the dialog.
    ERRORSYS();
    InstallErrorDialog();
    // The hook records each exit code instead of ending the process, so one test can raise several
    // fatal errors. The hook it replaces is kept for TearDown.
    previous_exit_ = SetExitHook([this](int code) { exits_.push_back(code); });
    ErrorMailSettings settings;
    // The outbox lies inside the folder, so removing the folder in TearDown also removes any mail
    // written.
    settings.outbox = folder_ + "/outbox";
    settings.from = "Ledgora <errores@ledgora.test>";
    SetErrorMailSettings(settings);
  }
  // Undoes SetUp in roughly reverse order. The Env is restored before the folder is removed, and
  // the environment variables are restored before the extra folders are erased.
  void TearDown() override {
    SetErrorMailSettings(std::nullopt);
    SetExitHook(std::move(previous_exit_));
    SetErrorLevel(0);
    (void)os::CurrentEnv().SetCurrentFolder(previous_folder_.string());
    scoped_env_.reset();
    fs::remove_all(folder_);
    temp_dir_.reset();
    state_home_.reset();
    for (const std::string& other : others_) fs::remove_all(other);
    WindowLayerTest::TearDown();
  }

  // A fatal error as the runtime raises it, inside a named function.
  void RaiseFatal() {
    // The frame must still be alive when RaiseError runs. The dialog shows it as the innermost
    // call, "CALCULA(42)".
    CallFrame frame("CALCULA", 42);
    Error e;
    e.gencode = kGenArg;
    e.subsystem = "BASE";
    e.subcode = 1081;
    e.description = "Argument error";
    e.operation = "+";
    // The dialog runs inside this call, and the exit hook has already recorded its code by the
    // time the call returns. The tests therefore set up their handlers and box answers before
    // calling it.
    RaiseError(e);
  }

  // The controls of a dialog of class `class_name`, in creation order.
  static std::vector<gui::Hwnd> Children(gui::Hwnd dlg, std::string_view class_name) {
    std::vector<gui::Hwnd> found;
    // Walks the child list from GW_CHILD through GW_HWNDNEXT until 0. The class name is compared
    // exactly, case included.
    for (gui::Hwnd h = gui::GetWindow(dlg, gui::GW_CHILD); h != 0;
         h = gui::GetWindow(h, gui::GW_HWNDNEXT)) {
      if (gui::GetClassName(h) == class_name) found.push_back(h);
    }
    return found;
  }
  static std::vector<std::string> Texts(gui::Hwnd dlg, std::string_view class_name) {
    std::vector<std::string> texts;
    for (gui::Hwnd h : Children(dlg, class_name)) texts.push_back(gui::GetWindowText(h));
    return texts;
  }

  // The user's part in the send-data dialog: types the three values and presses "&Enviar".
  void FillSendData(const std::string& to, const std::string& subject, const std::string& body) {
    // The handler runs later, when the next window opens, so the three strings are copied into it
    // rather than referenced.
    driver_.WhenWindowOpens([=, this](gui::Hwnd dlg) {
      EXPECT_EQ(gui::GetWindowText(dlg), W("Datos de envío"_w));
      const std::vector<gui::Hwnd> edits = Children(dlg, "Edit");
      // A failed ASSERT here returns only from the handler, not from the test.
      ASSERT_EQ(edits.size(), 3u);
      driver_.Type(edits[0], to);
      driver_.Type(edits[1], subject);
      driver_.Type(edits[2], body);
      driver_.Click(driver_.FindByCaption(dlg, "&Enviar"));
    });
  }
  void ClickInErrorDialog(std::string caption) {
    // The caption is copied into the handler because the handler outlives this call.
    driver_.WhenWindowOpens([=, this](gui::Hwnd dlg) {
      EXPECT_EQ(gui::GetWindowText(dlg), "Ledgoraw.exe");
      driver_.Click(driver_.FindByCaption(dlg, caption));
    });
  }
  std::vector<std::string> OutboxFiles() const {
    std::vector<std::string> files;
    // No outbox folder means nothing was written there, so an empty list is returned instead of
    // iterating.
    if (!fs::exists(folder_ + "/outbox")) return files;
    for (const auto& e : fs::directory_iterator(folder_ + "/outbox")) files.push_back(e.path().string());
    return files;
  }

  // A folder of its own beside the program's, removed afterwards.
  std::string OtherFolder() {
    char tmpl[] = "/tmp/xb-errordlg-other-XXXXXX";
    // An EXPECT rather than an ASSERT, because this function returns a value. The template is
    // recorded for removal either way.
    EXPECT_NE(mkdtemp(tmpl), nullptr);
    others_.push_back(tmpl);
    return tmpl;
  }
  // The text of the label under the buttons that tells where the report is ("" when none).
  static std::string LocationLabel(gui::Hwnd dlg) {
    // The first Static text that starts with the located message or with the failure message is
    // returned.
    for (const std::string& text : Texts(dlg, "Static")) {
      if (text.rfind(W("El informe del error est"_w), 0) == 0 || text.rfind("No se ha podido", 0) == 0) {
        return text;
      }
    }
    return {};
  }

  std::string folder_;
  std::vector<std::string> others_;
  std::optional<os::testing::ScopedEnvironmentVariable> state_home_, temp_dir_;
  std::unique_ptr<ProgramEnv> env_;
  std::unique_ptr<os::ScopedEnv> scoped_env_;
  fs::path previous_folder_;
  // Each code passed to the exit hook, in order.
  std::vector<int> exits_;
  ExitHook previous_exit_;
};

// Leaving with "No enviar" exits with code 1 after one "Operación cancelada" box, and writes no
// mail.
TEST_F(ErrorDialogTest, NoEnviarLeavesWithOperacionCanceladaAndExitCode1) {
  std::vector<std::string> labels;
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(gui::GetWindowText(dlg), "Ledgoraw.exe");
    labels = Texts(dlg, "Static");
    // The banner is white under its text, the dialog below it is not.
    EXPECT_EQ(driver_.Pixel(dlg, 480, 40), gui::kWhite);
    EXPECT_NE(driver_.Pixel(dlg, 480, 90), gui::kWhite);
    // An empty result is what the test takes as a successful save.
    EXPECT_EQ(driver_.SavePng(dlg, ::testing::TempDir() + "/error_dialog.png"), "");
    EXPECT_NE(driver_.FindByCaption(dlg, W("Enviar por correo electrónico"_w)), 0u);
    driver_.Click(driver_.FindByCaption(dlg, "No enviar"));
  });
  // Box answers are queued before RaiseFatal, because the box appears while RaiseFatal is still
  // running.
  driver_.AnswerBox(gui::IDOK);
  RaiseFatal();
  EXPECT_EQ(exits_, std::vector<int>{1});
  // The description and the innermost call are joined by "\r\n".
  const std::string description =
      W("Descripción del error: "_w) + "Error BASE/1081 Argument error: +\r\nLlamado desde CALCULA(42)";
  EXPECT_NE(std::find(labels.begin(), labels.end(), description), labels.end())
      << "the description and the innermost call, on two lines";
  EXPECT_NE(std::find(labels.begin(), labels.end(),
                      "Para ver los datos que contiene este informe de errores"),
            labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "haga click"), labels.end());
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(LastBox().title, "Alert");
  EXPECT_EQ(LastBox().text, W("\r\nOperación cancelada"_w));
  EXPECT_TRUE(OutboxFiles().empty());
}

TEST_F(ErrorDialogTest, EveryTextShowsWholeAndTheLinkFollowsTheSentence) {
  std::vector<std::string> cut_error, cut_send_data;
  gui::Rect sentence, link;
  gui::ColorRef after_sentence = 0, face = 1;
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    // An empty result means every text fits in its control.
    cut_error = CutTexts(dlg);
    for (gui::Hwnd h : Children(dlg, "Static")) {
      // The rectangle is mapped from screen coordinates (0) to the dialog's, so the link, the
      // sentence and the pixel reads share one origin.
      const gui::Rect r = gui::MapWindowRect(0, dlg, gui::GetWindowRect(h));
      if (gui::GetWindowText(h) == "haga click") link = r;
      if (gui::GetWindowText(h) == "Para ver los datos que contiene este informe de errores") {
        sentence = r;
      }
    }
    // The dialog's own face between the sentence's last word and the link.
    after_sentence = driver_.Pixel(dlg, link.left - 2, link.top + link.Height() / 2);
    face = driver_.Pixel(dlg, 3, link.top + link.Height() / 2);
    // Registered before the click below, because that click opens the send-data dialog while it is
    // still running.
    driver_.WhenWindowOpens([&](gui::Hwnd data) {
      cut_send_data = CutTexts(data);
      driver_.Click(driver_.FindByCaption(data, "&Cancelar"));
    });
    driver_.Click(driver_.FindByCaption(dlg, W("Enviar por correo electrónico"_w)));
  });
  // There are two boxes: one from cancelling the send-data dialog and one from leaving the error
  // dialog.
  driver_.AnswerBox(gui::IDOK);
  driver_.AnswerBox(gui::IDOK);
  RaiseFatal();
  EXPECT_EQ(cut_error, std::vector<std::string>{}) << "error dialog";
  EXPECT_EQ(cut_send_data, std::vector<std::string>{}) << "send-data dialog";
  EXPECT_LE(sentence.right, link.left) << "the link lies over the sentence's end";
  EXPECT_GT(link.left, sentence.left);
  EXPECT_EQ(after_sentence, face) << "ink just before the link";
}

TEST_F(ErrorDialogTest, ReportGoesToTheFirstPlaceThatTakesItAndTheDialogSaysWhere) {
  const std::string state = OtherFolder();
  const std::string temp = OtherFolder();
  const std::string old_report = "an earlier report";
  struct Case {
    const char* name;
    bool program_read_only;
    bool state_usable;  // XDG_STATE_HOME names a folder
    bool temp_usable;   // TMPDIR names a folder
    std::string where;  // the folder the report lands in ("" nowhere)
  };
  // Each case removes one more place. A writable program folder is used first, then a subfolder of
  // the state folder, then a folder whose name starts with the listed prefix under TMPDIR, and
  // finally nowhere.
  const Case cases[] = {
      {"the program's folder", false, true, true, folder_},
      {"a read-only program folder: the user's state folder", true, true, true, state + "/ledgora"},
      {"no state folder either: a private temporary folder", true, false, true, temp + "/ledgora-"},
      {"no place takes it", true, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old report is rewritten before each case, so the read-only case can compare the file
    // with known contents.
    std::ofstream(folder_ + "/Error.log", std::ios::binary | std::ios::trunc) << old_report;
    // When the state folder is not usable, XDG_STATE_HOME gets no folder and HOME gets a relative
    // path. Neither can then give a state folder.
    os::testing::ScopedEnvironmentVariable xdg("XDG_STATE_HOME", c.state_usable ? state.c_str() : nullptr);
    os::testing::ScopedEnvironmentVariable home("HOME", c.state_usable ? "/nonexistent" : "relative");
    os::testing::ScopedEnvironmentVariable tmpdir("TMPDIR", c.temp_usable ? temp.c_str() : "/nonexistent");
    ReadOnlyFolderEnv read_only(*env_, folder_);
    std::optional<os::ScopedEnv> use_read_only;
    // The read-only Env is made every time but installed only when the case asks for it. The
    // optional restores the previous Env at the end of the iteration.
    if (c.program_read_only) use_read_only.emplace(read_only);
    std::string location;
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      location = LocationLabel(dlg);
      driver_.Click(driver_.FindByCaption(dlg, "No enviar"));
    });
    driver_.AnswerBox(gui::IDOK);
    RaiseFatal();
    // Where this run's report went; "" when no place took it.
    const std::string report = ErrorReportPath();
    if (c.where.empty()) {
      EXPECT_EQ(report, "");
      EXPECT_EQ(location, "No se ha podido guardar el informe del error.");
    } else {
      // A starts-with test. For the temporary case the expected value is only the front of a
      // generated folder name.
      EXPECT_EQ(report.rfind(c.where, 0), 0u) << report;
      EXPECT_EQ(fs::path(report).filename(), "Error.log");
      EXPECT_EQ(ReadBytes(report).substr(0, 12), "Aplicacion\r\n");
      EXPECT_EQ(location, W("El informe del error está en "_w) + report);
    }
    if (c.program_read_only) {
      EXPECT_EQ(ReadBytes(folder_ + "/Error.log"), old_report) << "the read-only folder is untouched";
    }
  }
  // One exit with code 1 for each of the four cases.
  EXPECT_EQ(exits_, (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(ErrorDialogTest, ReadOnlyProgramFolderTheViewerAndTheMailUseTheReportWritten) {
  if (!HavePython()) GTEST_SKIP() << "python3 is missing: the mail file cannot be parsed";
  const std::string state = OtherFolder();
  const std::string outbox = OtherFolder();
  os::testing::ScopedEnvironmentVariable xdg("XDG_STATE_HOME", state.c_str());
  std::ofstream(folder_ + "/Error.log", std::ios::binary) << "an earlier report";
  ErrorMailSettings settings = CurrentErrorMailSettings();
  settings.outbox = outbox;
  SetErrorMailSettings(settings);
  ReadOnlyFolderEnv read_only(*env_, folder_);
  os::ScopedEnv use_read_only(read_only);
  // With the program folder read-only, the report falls back to this path under the state folder.
  const std::string report = state + "/ledgora/Error.log";
  std::string location, shown;
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    location = LocationLabel(dlg);
    EXPECT_EQ(driver_.SavePng(dlg, ::testing::TempDir() + "/error_dialog_elsewhere.png"), "");
    // Handlers fire in the order windows open. The order is: the viewer opened by the link click,
    // then the send-data dialog opened by the send button.
    driver_.WhenWindowOpens([&](gui::Hwnd viewer) {
      shown = driver_.Text(Children(viewer, "Edit").at(0));
      driver_.Click(driver_.FindByCaption(viewer, "Cerrar"));
    });
    driver_.Click(driver_.FindByCaption(dlg, "haga click"));
    FillSendData("soporte@ledgora.test", "Informe", "Cuerpo");
    driver_.Click(driver_.FindByCaption(dlg, W("Enviar por correo electrónico"_w)));
  });
  RaiseFatal();
  EXPECT_EQ(exits_, std::vector<int>{1});
  EXPECT_EQ(location, W("El informe del error está en "_w) + report);
  EXPECT_EQ(shown.substr(0, 12), "Aplicacion\r\n") << "the viewer reads the report written";
  std::vector<std::string> mails;
  for (const auto& e : fs::directory_iterator(outbox)) mails.push_back(e.path().string());
  ASSERT_EQ(mails.size(), 1u);
  const os::testing::ParsedMail mail = ParseMailFile(mails[0], OtherFolder());
  ASSERT_EQ(mail.attachments.count("Error.log"), 1u);
  EXPECT_EQ(mail.attachments.at("Error.log"), ReadBytes(report)) << "the mail attaches it";
  // The report in the read-only program folder stays as it was.
  EXPECT_EQ(ReadBytes(folder_ + "/Error.log"), "an earlier report");
}

TEST_F(ErrorDialogTest, OnTheTerminalTheStopBoxSaysWhereTheReportIs) {
  const std::string state = OtherFolder();
  os::testing::ScopedEnvironmentVariable xdg("XDG_STATE_HOME", state.c_str());
  ReadOnlyFolderEnv read_only(*env_, folder_);
  os::ScopedEnv use_read_only(read_only);
  // A temporary file takes the terminal output, keeping it out of the test's own output.
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    // The terminal display lasts only for this block. The checks below therefore run after the
    // normal display is back and the file is closed.
    gui::ScopedDisplay terminal(gui::MakeTerminalDisplay(out, false, -1, false));
    driver_.AnswerBox(gui::IDOK);
    RaiseFatal();
  }
  std::fclose(out);
  EXPECT_EQ(exits_, std::vector<int>{1});
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(LastBox().text, "Error BASE/1081 Argument error: +\r\nLlamado desde CALCULA(42)\r\n" +
                                W("El informe del error está en "_w) + state + "/ledgora/Error.log");
}

TEST_F(ErrorDialogTest, BeforeAnyReportOfTheRunTheViewerShowsTheNewestOfTheProgramsPlaces) {
  const std::string state = OtherFolder();
  os::testing::ScopedEnvironmentVariable xdg("XDG_STATE_HOME", state.c_str());
  fs::create_directories(state + "/ledgora");
  // Written in lower case; the program-folder lookup is expected to find it regardless of case.
  const std::string in_program = folder_ + "/error.log";  // any case
  const std::string in_state = state + "/ledgora/Error.log";
  // Both ages are taken from one instant, so the newer-than order holds however long the loop
  // takes.
  const auto now = fs::file_time_type::clock::now();
  struct Case {
    const char* name;
    bool program, state;                   // which places hold a report
    std::chrono::seconds program_age, state_age;
    std::string shown;
  };
  using std::chrono::seconds;
  const Case cases[] = {
      {"none", false, false, seconds(0), seconds(0), ""},
      {"the program's folder only", true, false, seconds(5), seconds(0), "program"},
      {"the state folder's is newer", true, true, seconds(50), seconds(5), "state"},
      {"the program folder's is newer", true, true, seconds(5), seconds(50), "program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // fs::remove returns false without throwing when the file is absent, so every case starts
    // clean.
    fs::remove(in_program);
    fs::remove(in_state);
    if (c.program) {
      std::ofstream(in_program) << "program";
      fs::last_write_time(in_program, now - c.program_age);
    }
    if (c.state) {
      std::ofstream(in_state) << "state";
      fs::last_write_time(in_state, now - c.state_age);
    }
    EXPECT_EQ(LastErrorReportText(), c.shown);
  }
}

// Trimming removes all leading whitespace but only trailing blanks, which is why the first case
// keeps "\r\n". The cut comes before the trim: 14998 x's plus "  yyy" is 15003 characters, and
// cutting to 15000 leaves the x's and two blanks. Trimming then leaves 14998 x's.
TEST_F(ErrorDialogTest, ViewerShowsTheReportsFirst15000CharactersTrimmed) {
  struct Case {
    const char* name;
    std::string report, shown;
  };
  const Case cases[] = {
      {"blanks, tabs and line ends before, blanks after", " \t\r\n Aplicacion\r\n  ", "Aplicacion\r\n"},
      {"longer than 15000", std::string(20000, 'A'), std::string(15000, 'A')},
      {"cut, then trimmed", std::string(14998, 'x') + "  yyy", std::string(14998, 'x')},
      {"exactly 15000", std::string(15000, 'z'), std::string(15000, 'z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(folder_ + "/Error.log", std::ios::binary | std::ios::trunc) << c.report;
    EXPECT_EQ(LastErrorReportText(), c.shown);
  }
}

TEST_F(ErrorDialogTest, HagaClickShowsTheLastReportReadOnly) {
  std::string shown;
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    driver_.WhenWindowOpens([&](gui::Hwnd viewer) {
      EXPECT_EQ(gui::GetWindowText(viewer), W("Descripción del último error sucedido"_w));
      const std::vector<gui::Hwnd> edits = Children(viewer, "Edit");
      ASSERT_EQ(edits.size(), 1u);
      shown = driver_.Text(edits[0]);
      // The viewer's only edit field must carry ES_READONLY.
      EXPECT_TRUE(gui::GetWindowLong(edits[0], gui::GWL_STYLE) & gui::ES_READONLY);
      driver_.Click(driver_.FindByCaption(viewer, "Cerrar"));
    });
    driver_.Click(driver_.FindByCaption(dlg, "haga click"));
    driver_.Click(driver_.FindByCaption(dlg, "No enviar"));
  });
  driver_.AnswerBox(gui::IDOK);
  RaiseFatal();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.substr(0, 12), "Aplicacion\r\n");
  // The viewer shows the same text LastErrorReportText gives.
  EXPECT_EQ(shown, LastErrorReportText());
}

TEST_F(ErrorDialogTest, SentReportLandsInTheOutboxAsAMailWithTheReportAttached) {
  if (!HavePython()) GTEST_SKIP() << "python3 is missing: the mail file cannot be parsed";
  // Registered secrets are masked in the mail body. The expected body replaces the secret with
  // eight asterisks.
  os::RegisterSecret("clave-del-banco");
  ClickInErrorDialog(W("Enviar por correo electrónico"_w));
  FillSendData("soporte@ledgora.test", W("Fallo al cerrar el año"_w),
               "Pasa al pulsar Aceptar. clave-del-banco");
  RaiseFatal();
  EXPECT_EQ(exits_, std::vector<int>{1});
  // A successful send closes the dialog without any box.
  EXPECT_TRUE(driver_.boxes().empty()) << "a sent report ends the dialog without a message";
  const std::vector<std::string> files = OutboxFiles();
  ASSERT_EQ(files.size(), 1u);
  // The parsed parts are written into a folder of the test.
  const os::testing::ParsedMail mail = ParseMailFile(files[0], folder_ + "/parsed");
  EXPECT_EQ(mail.defects, "");
  EXPECT_EQ(mail.headers.at("To"), "soporte@ledgora.test");
  EXPECT_EQ(mail.headers.at("From"), "Ledgora <errores@ledgora.test>");
  EXPECT_EQ(mail.headers.at("Subject"), "Fallo al cerrar el año");
  EXPECT_EQ(mail.body, "Pasa al pulsar Aceptar. ********") << "no secret leaves in a mail";
  ASSERT_EQ(mail.attachments.count("Error.log"), 1u);
  EXPECT_EQ(mail.attachments.at("Error.log"), ReadBytes(folder_ + "/Error.log"));
}

TEST_F(ErrorDialogTest, RefusedRecipientShowsItsTextAndTheDialogAgainWithTheDataKept) {
  if (!HavePython()) GTEST_SKIP() << "python3 is missing: no SMTP server to send to";
  // The sink stores what it receives under the test folder. Port 0 means it did not start.
  SmtpSink sink(folder_ + "/sink");
  ASSERT_NE(sink.port(), 0);
  ErrorMailSettings settings = CurrentErrorMailSettings();
  settings.smtp_url = sink.url();
  SetErrorMailSettings(settings);
  ClickInErrorDialog(W("Enviar por correo electrónico"_w));
  FillSendData("nadie@ledgora.test", "Asunto", "Cuerpo");
  std::string recipient_shown;
  // Shown again: the send data keep what was typed; this time the user leaves.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    driver_.WhenWindowOpens([&](gui::Hwnd data) {
      recipient_shown = driver_.Text(Children(data, "Edit")[0]);
      driver_.Click(driver_.FindByCaption(data, "&Cancelar"));
    });
    driver_.Click(driver_.FindByCaption(dlg, W("Enviar por correo electrónico"_w)));
  });
  // Three answers are queued, one for each box: the refusal, the send-data cancel and the error
  // dialog's cancel.
  driver_.AnswerBox(gui::IDOK);
  driver_.AnswerBox(gui::IDOK);
  driver_.AnswerBox(gui::IDOK);
  RaiseFatal();
  EXPECT_EQ(exits_, std::vector<int>{1});
  // 18 is the length of the recipient typed earlier, so only that start of the field is compared.
  EXPECT_EQ(recipient_shown.substr(0, 18), "nadie@ledgora.test");
  ASSERT_EQ(driver_.boxes().size(), 3u);
  EXPECT_EQ(driver_.boxes()[0].text, "\r\nDestinatario desconocido");
  EXPECT_EQ(driver_.boxes()[1].text, W("Operación cancelada"_w)) << "from the send-data dialog";
  EXPECT_EQ(driver_.boxes()[2].text, W("\r\nOperación cancelada"_w)) << "from the error dialog";
  // A refused recipient leaves nothing at the sink and nothing in the outbox.
  EXPECT_EQ(sink.Received(), 0);
  EXPECT_TRUE(OutboxFiles().empty()) << "nothing sent, nothing left in the outbox";
}

TEST_F(ErrorDialogTest, MailGoesToTheSmtpServerAndACopyToTheOutbox) {
  if (!HavePython()) GTEST_SKIP() << "python3 is missing: no SMTP server to send to";
  SmtpSink sink(folder_ + "/sink");
  ASSERT_NE(sink.port(), 0);
  ErrorMailSettings settings = CurrentErrorMailSettings();
  settings.smtp_url = sink.url();
  SetErrorMailSettings(settings);
  std::ofstream(folder_ + "/error.log", std::ios::binary) << "Aplicacion\r\n==========\r\n\x1A";
  // The second recipient puts its address in the first slot and leaves the second empty. The
  // headers show it as a bare Cc address, while the first recipient's display name appears in To.
  const int result = MAPISENDMAIL("Informe", "Texto", "", "20261217 09:00:00", false, false,
                                  std::nullopt,
                                  {{"Soporte", "soporte@ledgora.test"}, {"copia@ledgora.test", ""}},
                                  {GETSECUREPATH() + "error.log"});
  ASSERT_EQ(result, 0);
  ASSERT_EQ(sink.Received(), 1);
  EXPECT_EQ(sink.Recipients(1), "<soporte@ledgora.test>\n<copia@ledgora.test>");
  EXPECT_EQ(sink.Sender(1), "<errores@ledgora.test>");
  const std::vector<std::string> files = OutboxFiles();
  ASSERT_EQ(files.size(), 1u);
  // The outbox copy is byte for byte what the sink received.
  EXPECT_EQ(ReadBytes(files[0]), sink.Data(1)) << "the outbox keeps the message as sent";
  const os::testing::ParsedMail mail = ParseMailFile(files[0], folder_ + "/parsed");
  EXPECT_EQ(mail.headers.at("To"), "Soporte <soporte@ledgora.test>");
  EXPECT_EQ(mail.headers.at("Cc"), "copia@ledgora.test");
  // The attachment keeps the report's bytes unchanged, the trailing \x1A included.
  EXPECT_EQ(mail.attachments.at("error.log"), "Aplicacion\r\n==========\r\n\x1A");
}

TEST_F(ErrorDialogTest, MailResultsForWhatCannotBeSent) {
  std::ofstream(folder_ + "/error.log") << "x";
  const std::string report = GETSECUREPATH() + "error.log";
  struct Case {
    const char* name;
    std::vector<MapiRecipient> to;
    std::vector<std::string> files;
    int expected;
  };
  // 21 recipients are enough to be refused with 10.
  const std::vector<MapiRecipient> too_many(21, MapiRecipient{"a@b.test", ""});
  fs::create_directories(folder_ + "/carpeta");
  ASSERT_EQ(mkfifo((folder_ + "/tubo").c_str(), 0600), 0);
  auto sized = [&](const std::string& name, size_t bytes) {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << std::string(bytes, 'a');
    return folder_ + "/" + name;
  };
  // 1 << 20 is 1048576 bytes.
  constexpr size_t kMegabyte = 1 << 20;
  const std::string whole = sized("whole.txt", 16 * kMegabyte);
  const std::string over = sized("over.txt", 16 * kMegabyte + 1);
  const std::string half = sized("half.txt", 8 * kMegabyte);
  // 8 MB plus 8 MB + 1 together make 16 MB + 1. The limit therefore applies to the sum of the
  // attachments, not to each file.
  const std::string half_and_one = sized("half1.txt", 8 * kMegabyte + 1);
  const Case cases[] = {
      {"sent to the outbox", {{"a@b.test", ""}}, {report}, 0},
      {"no recipient", {}, {report}, 25},
      {"a blank recipient", {{"   ", ""}}, {report}, 14},
      {"not an address", {{"Juan", ""}}, {report}, 15},
      {"a header smuggled in", {{"a@b.test\r\nBcc: x@y.test", ""}}, {report}, 15},
      {"too many recipients", too_many, {report}, 10},
      {"a missing attachment", {{"a@b.test", ""}}, {GETSECUREPATH() + "nada.log"}, 11},
      {"a device that never ends", {{"a@b.test", ""}}, {"/dev/zero"}, 12},
      {"a folder", {{"a@b.test", ""}}, {folder_ + "/carpeta"}, 12},
      {"a pipe, which would not even open", {{"a@b.test", ""}}, {folder_ + "/tubo"}, 12},
      {"16 MB", {{"a@b.test", ""}}, {whole}, 0},
      {"one byte past 16 MB", {{"a@b.test", ""}}, {over}, 12},
      {"two files past 16 MB together", {{"a@b.test", ""}}, {half, half_and_one}, 12},
  };
  // Every case is sent separately, with the settings SetUp installed.
  for (const Case& c : cases) {
    EXPECT_EQ(MAPISENDMAIL("s", "b", "", "", false, false, std::nullopt, c.to, c.files), c.expected)
        << c.name;
  }
  // Empty settings name no mail service, so sending gives -1.
  SetErrorMailSettings(ErrorMailSettings{});
  EXPECT_EQ(MAPISENDMAIL("s", "b", "", "", false, false, std::nullopt, {{"a@b.test", ""}}, {report}),
            -1)
      << "no mail service set";
  // The by-name form counts what is not a text as absent.
  EXPECT_EQ(GETERRORMAPI(14), "Destinatario desconocido");
  EXPECT_EQ(GETERRORMAPI(3), W("Ha habido un problema al intentar utilizar su cliente de correo."_w) +
                                 "\r\n" + W("Inténtelo más tarde"_w));
  EXPECT_EQ(GETERRORMAPI(7), "");
  // Codes with no text, such as 7 and -1, give "".
  EXPECT_EQ(GETERRORMAPI(-1), "");
}

// Records the files opened through it.
class OpenRecordingEnv : public os::EnvWrapper {
 public:
  explicit OpenRecordingEnv(os::Env& base) : EnvWrapper(base) {}
  os::Result<std::unique_ptr<os::File>> Open(const std::string& path,
                                             const os::OpenOptions& options) override {
    opened.push_back(path);
    return EnvWrapper::Open(path, options);
  }
  std::vector<std::string> opened;
};

// Both paths must be refused with 12 before Open is called. Opening a pipe that may only be read
// would wait for a writer forever.
TEST_F(ErrorDialogTest, WhatIsNoPlainFileIsRefusedBeforeItIsOpened) {
  // A pipe that a user may only read would wait for a writer for ever once opened.
  ASSERT_EQ(mkfifo((folder_ + "/tubo").c_str(), 0400), 0);
  OpenRecordingEnv recording(*env_);
  os::ScopedEnv use(recording);
  for (const std::string& file : {std::string("/dev/zero"), folder_ + "/tubo"}) {
    EXPECT_EQ(MAPISENDMAIL("s", "b", "", "", false, false, std::nullopt, {{"a@b.test", ""}}, {file}),
              12)
        << file;
  }
  // gtest streams the message only when the check fails. front() is therefore reached only when
  // something was opened.
  EXPECT_TRUE(recording.opened.empty()) << recording.opened.front();
}

TEST_F(ErrorDialogTest, SettingsFileGivesTheMailServiceAndItsSecretsStayOut) {
  // Clears the settings SetUp installed, so they are read from the settings file in the folder.
  SetErrorMailSettings(std::nullopt);
  std::ofstream(folder_ + "/Correo.ini")
      << "[Correo]\r\nSalida=" << folder_ << "/salida\r\nServidor=smtp://127.0.0.1:25\r\n"
      << "Usuario=ledgo-user\r\nClave=muy-secreta\r\nInformesLedgo=ledgo@soporte.test\r\n";
  const ErrorMailSettings s = CurrentErrorMailSettings();
  EXPECT_EQ(s.outbox, folder_ + "/salida");
  EXPECT_EQ(s.smtp_url, "smtp://127.0.0.1:25");
  EXPECT_EQ(s.smtp_password, "muy-secreta");
  EXPECT_EQ(__CPRODUCTO(), "LEDGO") << "Ledgoraw.exe is in the folder";
  EXPECT_TRUE(_LLEDGO());
  EXPECT_EQ(CUENTAINFORMESERROR(), "ledgo@soporte.test");
  // Reading the settings file makes its user name and password known as secrets, so RedactSecrets
  // masks both.
  EXPECT_EQ(os::RedactSecrets("u=ledgo-user p=muy-secreta"), "u=******** p=********");
}

// With Shift held, the marker file is erased and the viewer opens before the error dialog. The
// handlers are queued in that order.
TEST_F(ErrorDialogTest, ShiftHeldErasesTheMarkerAndShowsTheReportFirst) {
  std::ofstream(folder_ + "/lqz.chr") << "x";
  std::vector<std::string> titles;
  driver_.WhenWindowOpens([&](gui::Hwnd viewer) {
    titles.push_back(gui::GetWindowText(viewer));
    driver_.Click(driver_.FindByCaption(viewer, "Cerrar"));
  });
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    titles.push_back(gui::GetWindowText(dlg));
    driver_.Click(driver_.FindByCaption(dlg, "No enviar"));
  });
  driver_.AnswerBox(gui::IDOK);
  // Shift must be down before RaiseFatal, because the error handling checks it during the call.
  driver_.HoldKey(gui::VK_SHIFT, true);
  RaiseFatal();
  driver_.HoldKey(gui::VK_SHIFT, false);
  EXPECT_FALSE(fs::exists(folder_ + "/lqz.chr"));
  EXPECT_EQ(titles, (std::vector<std::string>{W("Descripción del último error sucedido"_w),
                                              "Ledgoraw.exe"}));
}

TEST_F(ErrorDialogTest, LinkLabelOpensItsTargetWithTheDesktopOpener) {
  TDialog::Options o;
  o.top = 10;
  o.left = 10;
  o.bottom = 200;
  o.right = 300;
  o.pixel = true;
  o.title = "Enlaces";
  auto dialog = TDialog::New(o);
  TSayRef::RefOptions r;
  r.row = 10;
  r.col = 10;
  r.width = 120;
  r.height = 20;
  r.pixel = true;
  r.get = [] { return Value::Text("Soporte"); };
  r.href = "soporte@ledgora.test";
  r.mail_to = true;
  // With mail_to set, "MAILTO:" is put before the target. The web link below is passed unchanged,
  // its & characters included.
  auto link = TSayRef::New(dialog.get(), r);
  r.row = 40;
  r.href = "https://ledgora.test/ayuda?a=1&b=2";
  r.mail_to = false;
  auto web = TSayRef::New(dialog.get(), r);
  TDialog::ActivateOptions a;
  a.modal = false;
  dialog->Activate(a);
  // The dialog is not modal, so Activate returns at once. Pump handles the pending messages, after
  // which the labels are expected to have windows.
  driver_.Pump();
  ASSERT_NE(link->hWnd, 0u);
  driver_.Click(link->hWnd);
  driver_.Click(web->hWnd);
  // Each click produces one recorded opener call; ProgramEnv does not run them.
  ASSERT_EQ(env_->spawned.size(), 2u);
  EXPECT_EQ(env_->spawned[0], (std::vector<std::string>{os::ShellOpener(),
                                                         "MAILTO:soporte@ledgora.test"}));
  EXPECT_EQ(env_->spawned[1][1], "https://ledgora.test/ayuda?a=1&b=2");
  EXPECT_EQ(link->Class().name(), "TSAYREF");
}

TEST_F(ErrorDialogTest, EmailValidoAcceptsEmptyOrAtAndDotElseWarns) {
  struct Case {
    const char* name;
    std::string address;
    bool valid;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"at and dot", "ana@empresa.es", true},
      {"no dot", "ana@empresa", false},
      {"no at", "ana.empresa.es", false},
  };
  for (const Case& c : cases) {
    // A box is answered only for the invalid addresses, which are the only ones expected to warn.
    if (!c.valid) driver_.AnswerBox(gui::IDOK);
    EXPECT_EQ(EMAILVALIDO(c.address), c.valid) << c.name;
  }
  ASSERT_EQ(driver_.boxes().size(), 2u);
  EXPECT_EQ(LastBox().text, W("Dirección de correo no válida"_w));
  EXPECT_EQ(LastBox().title, W("Atención"_w));
}

TEST(ErrorModuleHelpersTest, TextHelpersAnswerAsTheModuleDoes) {
  // Positions count from 1, and the search steps one character at a time, so overlapping
  // occurrences count. The 2nd "aa" in "aaaa" starts at 2 and the 3rd at 3. There is no 4th, so
  // the result is 0.
  EXPECT_EQ(FINDCHAR("aaaa", "aa", 2), 2) << "overlapping occurrences count";
  EXPECT_EQ(FINDCHAR("aaaa", "aa", 3), 3);
  EXPECT_EQ(FINDCHAR("aaaa", "aa", 4), 0);
  EXPECT_EQ(FINDCHAR("a;b;c", ";", 2), 4);
  EXPECT_EQ(LFN2SFNEX(""), "");
  // A long path comes back unchanged.
  EXPECT_EQ(LFN2SFNEX("C:\\Archivos de programa\\Ledgora\\error.log"),
            "C:\\Archivos de programa\\Ledgora\\error.log");
  const std::string text = "Contraseña 123 \xFF\x01";
  EXPECT_NE(E(text), text);
  EXPECT_EQ(D(E(text)), text);
  EXPECT_EQ(E(std::string(300, 'a')).size(), 300u);
  EXPECT_EQ(_AINFO(), (std::vector<std::string>{"", "", ""}));
  const std::string guid = CREATEGUID();
  // 38 characters beginning with '{', and two calls give different values.
  EXPECT_EQ(guid.size(), 38u);
  EXPECT_EQ(guid.front(), '{');
  EXPECT_NE(guid, CREATEGUID());
  EXPECT_EQ(LOGEND(), "");
}

}  // namespace
}  // namespace xb::ui::testing
