// The help menu's actions and the shell helpers: the documentation file through the panel, the
// support centre's page, the program of the desktop's default applications (a desktop set up in
// the temporary folder: mimeapps.list, a desktop entry, a program in PATH), the browser test, and
// programs started with their arguments as a list, never through a shell.
#include "framework/menus/help_actions.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "framework/menus/main_menu.h"
#include "platform/os/default_apps.h"
#include "platform/os/shell_open.h"
#include "tests/framework/menus/main_menu_fixture.h"
#include "ui/window/mdi_window.h"

namespace xb::framework::testing {
namespace help_actions_test {

namespace fs = std::filesystem;

// A shared log that the test's replacement functions append to. Being static, it is reachable from
// lambdas that capture nothing, and SetUp clears it before each test.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class HelpActionsTest : public MainMenuTest {
 protected:
  void SetUp() override {
    MainMenuTest::SetUp();
    Calls().clear();
  }

  // A desktop whose default application for web pages is the desktop entry "navegador.desktop"
  // (after one that is not installed), whose program "navegador" lies in a folder of PATH.
  void MakeDesktop(bool with_program = true) {
    MakeFolder("home/.config");
    MakeFolder("home/.local/share/applications");
    MakeFolder("bin");
    // The default list names a desktop entry that is not installed before navegador.desktop, and
    // the added association points elsewhere. The expected result bin/navegador shows that the
    // lookup skips the missing entry and uses the default list.
    std::ofstream(Path("home/.config/mimeapps.list"))
        << "[Added Associations]\ntext/html=otro.desktop;\n"
        << "[Default Applications]\ntext/html=noinstalado.desktop;navegador.desktop;\n";
    // Exec names the program "navegador", which is found through PATH. %u is the desktop entry
    // field code for the address.
    std::ofstream(Path("home/.local/share/applications/navegador.desktop"))
        << "[Desktop Entry]\nType=Application\nName=Navegador\nExec=navegador %u\n";
    // Without the program, the desktop entry still exists but names nothing that can be found.
    if (with_program) std::ofstream(Path("bin/navegador")) << "#!/bin/sh\n";
  }

  // HOME is unset and the XDG variables are cleared or pointed at a folder that does not exist, so
  // the machine's own desktop settings cannot be found. Each variable is restored when the fixture
  // is destroyed.
  os::testing::ScopedEnvironmentVariable home_{"HOME", nullptr};
  os::testing::ScopedEnvironmentVariable config_home_{"XDG_CONFIG_HOME", nullptr};
  os::testing::ScopedEnvironmentVariable config_dirs_{"XDG_CONFIG_DIRS", "/nonexistent"};
  os::testing::ScopedEnvironmentVariable data_home_{"XDG_DATA_HOME", nullptr};
  os::testing::ScopedEnvironmentVariable data_dirs_{"XDG_DATA_DIRS", "/nonexistent"};
  std::unique_ptr<os::testing::ScopedEnvironmentVariable> home_here_, path_;

  void UseDesktop() {
    // Members are destroyed in reverse order, so home_here_ goes before home_. HOME first returns
    // to its unset state and then to the machine's value.
    home_here_ =
        std::make_unique<os::testing::ScopedEnvironmentVariable>("HOME", Path("home").c_str());
    // The test's bin folder comes first, then the system folders, so the recording scripts can
    // still reach /bin/sh and mv.
    path_ = std::make_unique<os::testing::ScopedEnvironmentVariable>(
        "PATH", (Path("bin") + ":/usr/bin:/bin").c_str());
  }
};

TEST_F(HelpActionsTest, FindExecutableAnswersFromTheDesktopsDefaultApplications) {
  MakeDesktop();
  UseDesktop();
  std::ofstream(Path("pagina.htm")) << "<p>";
  std::ofstream(Path("datos.xyz")) << "?";
  struct Case {
    const char* name;
    const char* file;
    const char* directory;
    int result;
    std::string program;
  };
  // C: maps to the temporary folder, so "C:\pagina.htm" is the pagina.htm written above. A
  // relative name is resolved in the given directory.
  const std::vector<Case> cases = {
      {"a web page", "C:\\pagina.htm", "", 42, Path("bin/navegador")},
      {"relative, in a directory", "pagina.htm", "C:\\", 42, Path("bin/navegador")},
      {"a type without a program", "C:\\datos.xyz", "", 31, ""},
      {"a missing file", "C:\\nohay.htm", "", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Value> args = {Value::Text(c.file), Value::Text(c.directory),
                               Value::Text("sin cambiar")};
    // Called through the function table, as a program would call it. The third argument is a slot
    // that receives the program's path.
    const Value result = Functions().Find("FINDEXECUTABLE")->fn(Args(std::span<Value>(args)));
    EXPECT_EQ(result.AsNumber(), c.result);
    // "sin cambiar" is overwritten even when no program is found, in which case it is left empty.
    EXPECT_EQ(args[2].AsText(), c.program) << "the path comes back by reference";
  }
  // The desktop entry's program missing: no program for the type.
  fs::remove(Path("bin/navegador"));
  std::string program;
  // The C++ form returns the program through an output pointer instead of an argument slot.
  EXPECT_EQ(FINDEXECUTABLE("C:\\pagina.htm", "", &program), 31);
  EXPECT_EQ(program, "");
}

TEST_F(HelpActionsTest, TheBrowserTestSaysWhetherAProgramOpensWebPages) {
  StartIn("");
  struct Case {
    const char* name;
    bool program;
    const char* kind;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"found", true, "MSGINFO",
       "Se ha localicado con éxito la ubicación de su navegador predeterminado de "
       "Internet.\r\nAhora podrá acceder al sitio Web del Grupo QZ en Internet."},
      {"not found", false, "MSGSTOP",
       "No se ha localizado ningún navegador de Internet instalado en su ordenador \r\nSi desea "
       "tener acceso a las páginas del Grupo QZ en Internet, deberá tener instalado un "
       "navegador predeterminado."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a freshly built desktop; with program = false there is no
    // bin/navegador.
    fs::remove_all(Path("home"));
    fs::remove_all(Path("bin"));
    MakeDesktop(c.program);
    UseDesktop();
    // In test mode the call only reports, in a box, whether a program for web pages was found.
    DONAVIGATE(1, /*test=*/true);
    ASSERT_FALSE(driver_.boxes().empty());
    EXPECT_EQ(driver_.boxes().back().kind, c.kind);
    EXPECT_EQ(driver_.boxes().back().title, "Atención"_w);
    EXPECT_EQ(driver_.boxes().back().text, Cp1252FromUtf8(c.text));
    EXPECT_FALSE(fs::exists(Path("~TEST.HTM"))) << "the probe is erased";
  }
}

// The text a recording program wrote (its arguments, one "[arg]" a line), waited for.
std::string WrittenBy(const std::string& file) {
  // The program runs on its own, so the file is polled every 10 ms for up to 500 tries, 5 seconds
  // in all. If it never appears, the result is an empty string.
  for (int i = 0; i < 500 && !fs::exists(file); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A program that writes its arguments into `out`, one "[arg]" a line.
void MakeRecordingProgram(const std::string& path, const std::string& out) {
  {
    std::ofstream script(path);
    // The output is written to a .new file and then renamed, so the file appears complete in one
    // step and WrittenBy never reads a half-written file.
    script << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '" << out << ".new'\nmv '"
           << out << ".new' '" << out << "'\n";
  }
  // owner_all gives the owner read, write and execute; without execute the script could not be
  // started.
  fs::permissions(path, fs::perms::owner_all);
}

// Puts the desktop's opener back when the test ends.
class ScopedOpener {
 public:
  // Saves the current opener before installing the new one. The class cannot be copied, so the
  // saved opener is restored exactly once.
  explicit ScopedOpener(std::string program) : previous_(os::ShellOpener()) {
    os::SetShellOpener(std::move(program));
  }
  ~ScopedOpener() { os::SetShellOpener(previous_); }
  ScopedOpener(const ScopedOpener&) = delete;
  ScopedOpener& operator=(const ScopedOpener&) = delete;

 private:
  std::string previous_;
};

TEST_F(HelpActionsTest, TheBrowserLauncherTriesTheOpenerThenTheWebPagesProgram) {
  MakeDesktop();
  UseDesktop();
  const std::string opened = Path("opened.txt"), browsed = Path("browsed.txt");
  MakeRecordingProgram(Path("bin/abrir"), opened);
  MakeRecordingProgram(Path("bin/navegador"), browsed);
  {
    ScopedOpener opener(Path("bin/abrir"));
    DONAVIGATE(2);
    // The opener receives the whole address, query included, as its only argument.
    EXPECT_EQ(WrittenBy(opened),
              "[https://www.ledgora.es/plant/grupoqz2/empresa.asp?CCODEMP=1041&CID=E&CCODFAM=serv]\n");
  }
  {
    // An opener that does not exist forces the fallback to the program for web pages.
    ScopedOpener opener(Path("bin/no-hay-abridor"));
    DONAVIGATE(1);
    EXPECT_EQ(WrittenBy(browsed), "[https://www.ledgora.es]\n")
        << "the web pages' program, started with the address as its argument";
    EXPECT_TRUE(driver_.boxes().empty());
    // With neither the opener nor the program available, the user is told to open the address by
    // hand.
    fs::remove(Path("bin/navegador"));
    DONAVIGATE(1);
    ASSERT_EQ(driver_.boxes().size(), 1u);
    EXPECT_EQ(driver_.boxes()[0].kind, "MSGINFO");
    EXPECT_EQ(driver_.boxes()[0].text,
              "No se ha podido iniciar el navegador de Internet.\r\nEjecute su navegador preferido "
              "y dirijase a una de las siguientes direcciones\r\nhttps://www.ledgora.es");
  }
}

TEST_F(HelpActionsTest, TheDocumentationOpensThroughThePanelOrItsMessageNamesDocumenRtf) {
  MakeFolder("PROG");
  // The executable's folder is where the documentation file is looked for.
  ExecutableIn("PROG");
  ScopedFunction regtype("QZCCREGTYPE", [](Args a) {
    Calls().push_back(std::string(a[0].AsText()));
    return Value();
  });
  // Called with no argument, DOCADICNAME returns the default documentation file name.
  EXPECT_EQ(DOCADICNAME(), "Documen.rtf");
  EXPECT_EQ(expr::Evaluate("DOCADICNAME('Novedades.rtf')").AsText(), "Novedades.rtf");
  DOCADICIONAL();
  EXPECT_TRUE(Calls().empty());
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(driver_.boxes()[0].kind, "MSGSTOP");
  // The message names DOCUMEN.RTF even though the name was changed to Novedades.rtf just above.
  EXPECT_EQ(driver_.boxes()[0].text,
            "No se ha localizado el fichero de documentación adicional ( DOCUMEN.RTF )"_w);
  std::ofstream(Path("PROG/Novedades.rtf")) << "{\\rtf1}";
  DOCADICIONAL();
  // The panel function receives the file as a Windows path under C:, which maps to the temporary
  // folder.
  EXPECT_EQ(Calls(), std::vector<std::string>{"C:\\PROG\\Novedades.rtf"});
  // Still the one box from before: a file that is found shows no message.
  EXPECT_EQ(driver_.boxes().size(), 1u);
}

TEST_F(HelpActionsTest, TheSupportCentreAsksThePanelForTheProductsPage) {
  // Supplies the product code that ends the support page's address.
  ScopedFunction product("__PRODUCT", [](Args) { return Value::Text("LEDGORA"); });
  ScopedFunction browse("QZCCWEBBROWSE", [](Args a) {
    // Logs the address with its second argument as .T. or .F. When that argument is missing it is
    // read as true.
    Calls().push_back(std::string(a[0].AsText()) + (a[1].AsLogical(true) ? " .T." : " .F."));
    return Value();
  });
  CENTRODESOLUCIONES();
  EXPECT_EQ(Calls(),
            std::vector<std::string>{"https://www.ledgora.es/sat/default.asp?op=LEDGORA .F."});
  EXPECT_EQ(CSIDEKICK(), "") << "there is no registry to read it from";
}

TEST_F(HelpActionsTest, AProgramStartsWithItsParametersAsArgumentsAndNoShell) {
  MakeFolder("PROG");
  const std::string out = Path("args.txt");
  MakeRecordingProgram(Path("PROG/eco"), out);
  struct Case {
    const char* name;
    const char* operation;
    const char* file;
    int result;
  };
  const std::vector<Case> cases = {
      {"an operation we do not have", "print", "C:\\PROG\\eco", 31},
      {"a missing file", "open", "C:\\PROG\\nohay", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The third argument is never used, since neither case gets as far as starting a program.
    EXPECT_EQ(SHELLEXE16(c.operation, c.file, "x"), c.result);
  }
  // The parameters are split at spaces outside double quotes, and the quotes are removed, giving
  // three arguments. The ";" and "$(" pass through as plain text. The relative "eco" is found in
  // C:\PROG.
  EXPECT_EQ(SHELLEXE16("open", "eco", "uno;$(touch mal) \"dos tres\"", "C:\\PROG"), 42);
  EXPECT_EQ(WrittenBy(out), "[uno;$(touch]\n[mal)]\n[dos tres]\n");
  // No file "mal" exists, so the command substitution text never ran.
  EXPECT_FALSE(fs::exists(Path("PROG/mal")));
}

// A listing window of the host.
class TWinOwn : public ui::TWindow {
 public:
  // Registered as TWINOWN, derived from TWindow's class. Its class is the only thing that sets the
  // listing apart from the plain window in the host's list, and only the listing is ended.
  const ClassInfo& Class() const override {
    static const ClassInfo info = ClassInfo("TWINOWN", &TWindow::WindowClass());
    return info;
  }
};

// The host's open listings (WL_AWLIST()).
std::vector<Value>& Listings() {
  // A static list so that the WL_AWLIST lambda, which captures nothing, can return it. The test
  // clears it at the end so no window outlives the test.
  static std::vector<Value> listings;
  return listings;
}

TEST_F(HelpActionsTest, TheWindowAndHelpMenusActOnTheFrameAndCallTheirModulesByName) {
  MakeUsers(std::string(255, '2'));
  MakeMenuTable("MenuWinN",
                {{0, "&Ficheros", "", ""}, {3, "", "", ""}, {4, "", "", ""}, {5, "", "", ""}});
  ScopedFunction index("HELPINDEX", [](Args) {
    Calls().push_back("HELPINDEX");
    return Value();
  });
  const auto menu = OMENUINIT({.mdi = true, .help = true});
  auto frame = ui::TMdiFrame::New(0, 0, 400, 600, "Contabilidad", 0, menu, true);
  frame->Activate();
  auto a = ui::TMdiChild::New(10, 10, 200, 300, " Agenda", 0, nullptr, frame.get(), true);
  auto b = ui::TMdiChild::New(20, 20, 210, 310, " Planning", 0, nullptr, frame.get(), true);
  a->Activate();
  b->Activate();
  ASSERT_EQ(frame->MdiChildCount(), 2);

  // Help: "&1. Contenido..." calls HELPINDEX by name.
  driver_.WhenWindowOpens([&](gui::Hwnd shown) {
    driver_.Pump();
    driver_.SavePng(shown, ::testing::TempDir() + "/main_menu_help.png");
    gui::InjectKey('1', true);
    driver_.Pump();
  });
  // Alt+Y opens the help menu, and its popup opening fires the handler above.
  driver_.PressKey('Y', false, false, /*alt=*/true);
  driver_.Pump();
  EXPECT_EQ(Calls(), std::vector<std::string>{"HELPINDEX"});
  // Each help item runs only when its function is in the program.
  const std::vector<std::pair<int, const char*>> help = {
      {12, "HELPINDEX"},          {13, "HELPSEARCH"}, {14, "DOCADICIONAL"},
      {15, "CENTRODESOLUCIONES"}, {16, "ACERCADE"},   {17, "SABIASQUE"}};
  for (const auto& [position, function] : help) {
    SCOPED_TRACE(function);
    // Menu positions count from 1, so position 12 is index 11.
    const Value item = AGETMENU().array()->items[static_cast<std::size_t>(position - 1)];
    ASSERT_TRUE(item.IsObject());
    // An item is active exactly when its function exists in the table. HELPINDEX exists because of
    // the ScopedFunction above; the others depend on the program.
    EXPECT_EQ(dynamic_cast<ui::TMenuItem*>(item.object().get())->lActive,
              Functions().Find(function) != nullptr);
  }

  // Window: "&7. Cerrar todas" ends the host's listing windows and closes every document window;
  // other windows of the host's list stay.
  auto listing = std::make_shared<TWinOwn>();
  ASSERT_TRUE(listing->Setup({.top = 50, .left = 50, .bottom = 150, .right = 250,
                              .title = "Listado", .pixel = true}));
  listing->Activate();
  auto other = ui::TWindow::New(60, 60, 160, 260, "Otra", 0, true);
  other->Activate();
  const gui::Hwnd listing_hwnd = listing->hWnd;
  // The list mixes a listing window, a plain window and a value that is not a window. Only the
  // listing is closed, and the text entry leads to no box.
  Listings() = {Value::FromObject(listing), Value::FromObject(other), Value::Text("nada")};
  ScopedFunction listings("WL_AWLIST", [](Args) { return Value::NewArray(Listings()); });
  // The frame is made active so that Alt+V reaches its menu.
  gui::SetActiveWindow(frame->hWnd);
  driver_.Pump();
  driver_.WhenWindowOpens([&](gui::Hwnd shown) {
    driver_.Pump();
    driver_.SavePng(shown, ::testing::TempDir() + "/main_menu_window.png");
    gui::InjectKey('7', true);
    driver_.Pump();
  });
  driver_.PressKey('V', false, false, /*alt=*/true);
  driver_.Pump();
  EXPECT_EQ(frame->MdiChildCount(), 0);
  EXPECT_FALSE(gui::IsWindow(listing_hwnd)) << "the listing is ended";
  EXPECT_TRUE(gui::IsWindow(other->hWnd));
  EXPECT_TRUE(driver_.boxes().empty());
  Listings().clear();
}

}  // namespace help_actions_test
}  // namespace xb::framework::testing
