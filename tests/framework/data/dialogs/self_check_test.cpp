// The self-check: the values and drive lines it builds from the probes, the dialog driven by the
// test driver, the printed report (its table made, filled, printed and erased), secrets masked,
// and the configuration editor started by absolute path only.
#include "framework/data/dialogs/self_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include "framework/data/session.h"
#include "framework/data/startup.h"
#include "framework/data/system_probes.h"
#include "platform/db/workarea.h"
#include "platform/kit/printer.h"
#include "platform/os/fault_env.h"
#include "platform/os/paths.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/object.h"
#include "tests/framework/data/dialogs/dialogs_fixture.h"

namespace xb::framework::testing {
namespace {

// A probe source with fixed answers that each test changes field by field. Drives not listed
// answer kDriveUnknown, drives without byte figures answer 0 and 0, and only A reports diskette
// media.
class Machine final : public SystemProbeSource {
 public:
  WindowsVersion Version() override { return version; }
  int ProcessorType() override { return processor; }
  std::string WindowsFolder() override { return "C:\\WINDOWS"; }
  int DriveType(char letter) override {
    auto it = drives.find(letter);
    return it == drives.end() ? kDriveUnknown : it->second;
  }
  std::pair<double, double> DriveBytes(char letter) override {
    auto it = bytes.find(letter);
    return it == bytes.end() ? std::pair<double, double>{0, 0} : it->second;
  }
  std::optional<int> DisketteMedia(char letter) override {
    return letter == 'A' ? std::optional<int>(2) : std::nullopt;
  }
  std::vector<std::string> Environment() override { return environment; }
  // 2048 * 1024 bytes is shown among the values as "2.048 kBytes", that is, 2048 kBytes with a dot
  // between thousands.
  double LargestFreeBlock() override { return 2048.0 * 1024; }

  WindowsVersion version;
  int processor = 586;
  std::map<char, int> drives = {{'A', kDriveRemovable}, {'C', kDriveFixed}, {'D', kDriveCdRom}};
  std::map<char, std::pair<double, double>> bytes = {
      {'C', {1536.0 * 1024, 40000.0 * 1024}}};
  // The second string carries a password value, which the facts, the dialog and the report must
  // all show masked.
  std::vector<std::string> environment = {"PATH=/usr/bin", "DB_PASSWORD=hunter2"};
};

class SelfCheck : public DataWindowTest {
 protected:
  // Drive C maps onto a fresh temporary folder, and CPATHSTART points to C:\, so the report table
  // and the default report file are made in root_, where FilesInRoot looks.
  void SetUp() override {
    DataWindowTest::SetUp();
    char templ[] = "/tmp/xb_selfcheck_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    root_ = templ;
    os::ClearDriveRoots();
    os::SetDriveRoot('C', root_);
    CPATHSTART(Value::Text("C:\\"));
  }
  void TearDown() override {
    // All work areas are closed before the folder that holds their files is removed.
    db::Areas().CloseAll();
    os::ClearDriveRoots();
    std::filesystem::remove_all(root_);
    DataWindowTest::TearDown();
  }
  std::vector<std::string> FilesInRoot() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_))
      names.push_back(e.path().filename().string());
    return names;
  }

  Machine machine_;
  // use_ is declared after machine_, so it is built after the source it installs and destroyed
  // before it.
  ScopedSystemProbes use_{machine_};
  std::string root_;
};

TEST_F(SelfCheck, ModeProcessorAndCoprocessorFromTheFlags) {
  struct Case {
    const char* name;
    int processor;
    const char* mode;
    const char* coprocessor;
  };
  const Case cases[] = {
      {"a 486 (flags 4)", 486, "Real", "No instalado"},
      {"a Pentium (flags 5)", 586, "Protegido, Estándar", "No instalado"},
      {"any other (flags 65535)", 686, "Protegido, Extendido 386", "Instalado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine_.processor = c.processor;
    // The three numbers become "1.024x768" and "65.536" among the values, and 65,536 is 2 to the
    // 16th.
    const SelfCheckFacts facts = GatherSelfCheckFacts(1024, 768, 16);
    // Only the mode that contains an accent goes through the _w literal; the plain ones are
    // compared as they are.
    EXPECT_EQ(facts.values[1], std::string(c.mode == std::string("Protegido, Estándar")
                                               ? std::string("Protegido, Estándar"_w)
                                               : c.mode));
    EXPECT_EQ(facts.values[4], "Pentium") << "CPUTYPE is always 5";
    EXPECT_EQ(facts.values[5], c.coprocessor);
  }
}

TEST_F(SelfCheck, ValuesAndDriveLines) {
  // values holds 13 entries in a fixed order: the indexes used in other tests, such as 1 for the
  // mode, 4 for the processor and 5 for the coprocessor, refer to this list.
  const SelfCheckFacts facts = GatherSelfCheckFacts(1024, 768, 16);
  const std::vector<std::string> expected = {
      "Windows NT", std::string("Protegido, Estándar"_w), "C:\\WINDOWS", "Windows NT", "Pentium",
      "No instalado", "1.024x768", "65.536", "75%", "75%", "1.024 kBytes", "2.048 kBytes", "1"};
  EXPECT_EQ(facts.values, expected);
  ASSERT_EQ(facts.drives.size(), 3u);
  EXPECT_EQ(facts.drives[0], "A: Disco extraible. 3 1/2\" 1,44 MBytes") << "no space figures";
  EXPECT_EQ(facts.drives[1],
            "C: Disco fijo, Libre:      1.536 kBytes, Total:     40.000 kBytes");
  EXPECT_EQ(facts.drives[2], "D: ") << "a CD-ROM gets no figures";
  EXPECT_EQ(facts.environment[1], "DB_PASSWORD=********");

  // After the version changes, both the first and the fourth values change; each call gathers the
  // facts again from the probes.
  machine_.version = {kPlatformWin95, 4, 10};
  EXPECT_EQ(GatherSelfCheckFacts(800, 600, 8).values[0], "4.10");
  EXPECT_EQ(GatherSelfCheckFacts(800, 600, 8).values[3], "7.0");
}

// A figure that fits is right-aligned in the picture's width: 1234 becomes five blanks and
// "1.234", which is 10 characters, like "99,999,999". A figure too wide for the picture is printed
// in full with dots and no padding.
TEST_F(SelfCheck, FiguresTooWideForThePictureStillShow) {
  EXPECT_EQ(FormatThousands(1234, "@E 99,999,999"), "     1.234");
  EXPECT_EQ(FormatThousands(1234567890, "@E 99,999,999"), "1.234.567.890");
  EXPECT_EQ(FormatThousands(16777216, "@E 999,999"), "16.777.216");
}

TEST_F(SelfCheck, DialogShowsTheValuesAndCloses) {
  std::map<int, std::string> labels;
  std::vector<std::string> environment;
  // The hook reads the labels and the combo's items before it clicks 520, which closes the dialog
  // so that AUTOCHECK returns nil.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    for (int id : {101, 102, 103, 104, 111, 112, 113, 114, 121, 122, 123, 124, 125})
      labels[id] = driver_.Text(driver_.FindById(dlg, id));
    const gui::Hwnd combo = driver_.FindById(dlg, 202);
    const int count = static_cast<int>(gui::SendMessage(combo, gui::CB_GETCOUNT));
    for (int i = 0; i < count; ++i) {
      // Each item is read with CB_GETLBTEXTLEN and then CB_GETLBTEXT into a string of that length.
      const int length = static_cast<int>(gui::SendMessage(combo, gui::CB_GETLBTEXTLEN, i));
      std::string text(static_cast<std::size_t>(length), '\0');
      gui::SendMessage(combo, gui::CB_GETLBTEXT, i, reinterpret_cast<gui::LParam>(text.data()));
      environment.push_back(text);
    }
    EXPECT_EQ(driver_.Text(combo), "PATH=/usr/bin") << "the first string preselected";
    EXPECT_EQ(driver_.SavePng(dlg, ::testing::TempDir() + "/self_check.png"), "");
    driver_.Click(driver_.FindById(dlg, 520));
  });
  EXPECT_TRUE(AUTOCHECK().IsNil());
  EXPECT_EQ(labels[101], "Windows NT");
  EXPECT_EQ(labels[113], "1.024x768");
  EXPECT_EQ(labels[125], "1");
  EXPECT_EQ(environment, (std::vector<std::string>{"PATH=/usr/bin", "DB_PASSWORD=********"}));
}

TEST_F(SelfCheck, RefusedByTheMenuAccess) {
  // With the menu access answering "0", AUTOCHECK returns .F. and no window is opened at all.
  Functions().Register("CACCESOMENU", [](Args) -> Value { return Value::Text("0"); });
  const Value result = AUTOCHECK();
  ASSERT_TRUE(result.IsLogical());
  EXPECT_FALSE(result.logical());
  EXPECT_TRUE(driver_.opened().empty());
}

// The destination chooser's answer.
class Destination final : public DynamicObject {
 public:
  Destination(bool ok, std::string file) : DynamicObject("TDESTINO") {
    AddMember("lOk", Value::Logical(ok));
    AddMember("lPreview", Value::Logical(false));
    AddMember("cFileDst", Value::Text(std::move(file)));
  }
};

std::shared_ptr<Destination>& Chosen() {
  static std::shared_ptr<Destination> chosen;
  return chosen;
}

TEST_F(SelfCheck, ReportTableIsFilledPrintedAndErased) {
  Functions().Register("CCODUSER", [](Args) -> Value { return Value::Text("ANA"); });
  Functions().Register("TI_SELDESTINO", [](Args) -> Value { return Value::FromObject(Chosen()); });
  std::vector<std::pair<std::string, bool>> printed;
  std::vector<std::string> files_while_printing;
  // The hook runs while the report table still exists: it lists root_ at that moment and reads
  // each row's text field and logical field, in order.
  SelfCheckReportHook previous = SetSelfCheckReportHook([&](const SelfCheckReport& report) {
    files_while_printing = FilesInRoot();
    EXPECT_EQ(report.title, " Informe de la configuración del sistema"_w);
    EXPECT_EQ(report.file, "C:\\INFORME.TXT");
    db::WorkArea* area = db::Areas().At(db::Areas().AreaOf(report.alias));
    ASSERT_NE(area, nullptr);
    for (area->GoTop(); !area->Eof(); area->Skip())
      printed.emplace_back(std::string(TrimBlanks(area->GetField(0).text())),
                           area->GetField(1).logical());
  });
  Chosen() = std::make_shared<Destination>(true, "C:\\INFORME.TXT");
  const SelfCheckFacts facts = GatherSelfCheckFacts(1024, 768, 16);
  IMPRIMIRCONF(facts);
  SetSelfCheckReportHook(std::move(previous));

  // The table file's name is "AutoC", then the CCODUSER answer "ANA", then ".Dbf".
  EXPECT_EQ(files_while_printing, (std::vector<std::string>{"AutoCANA.Dbf"}));
  ASSERT_GE(printed.size(), 30u);
  EXPECT_EQ(printed[0], (std::pair<std::string, bool>{"Sistema operativo", true}));
  EXPECT_EQ(printed[2].first, "Versión Windows.............: Windows NT"_w);
  EXPECT_EQ(printed[9].first, "DB_PASSWORD=********");
  EXPECT_EQ(printed.back().first, "Tareas en ejecución.....: 1"_w);
  EXPECT_TRUE(FilesInRoot().empty()) << "the table is erased afterwards";
  EXPECT_EQ(db::Areas().AreaOf("AUTOCHK"), 0);

  // Without a report module the kit writes the file; cancelled, nothing is printed.
  IMPRIMIRCONF(facts);
  std::ifstream in(root_ + "/INFORME.TXT");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Sistema operativo"), std::string::npos);
  EXPECT_EQ(text.str().find("hunter2"), std::string::npos) << "no secret printed";
  std::filesystem::remove(root_ + "/INFORME.TXT");
  // With lOk false the destination is cancelled: nothing is written, and the report table is still
  // removed.
  Chosen() = std::make_shared<Destination>(false, "C:\\INFORME.TXT");
  IMPRIMIRCONF(facts);
  EXPECT_TRUE(FilesInRoot().empty());
  Chosen().reset();
}

// The framework's own destination dialog, met when the program has no chooser: the user's part
// in it, the radio checked when it opens, and where the report ends.
TEST_F(SelfCheck, WithoutAChooserTheFrameworkAsksTheDestinationItself) {
  const SelfCheckFacts facts = GatherSelfCheckFacts(1024, 768, 16);
  std::filesystem::create_directories(root_ + "/SALIDA");
  std::filesystem::create_directories(root_ + "/SPOOL");
  // faults wraps the current environment, and ScopedEnv makes it current for the rest of the test;
  // each case resets it first.
  os::FaultInjectionEnv faults(os::CurrentEnv());
  os::ScopedEnv use(faults);
  enum Result { kNothing, kDefaultFile, kTypedFile, kPdf, kPreview };
  struct Case {
    const char* name;
    bool printer;             // the machine has one
    const char* preselected;  // the radio checked when the dialog opens
    std::function<void(gui::TestDriver&, gui::Hwnd)> act;
    Result result;
    std::string box;          // the message shown ("" none)
  };
  // The action helpers: click presses a control found by its caption, then runs two actions in
  // order, type_file clicks the Edit field, presses Home and types the text, and key presses a
  // single key.
  auto click = [](const char* caption) {
    return [caption](gui::TestDriver& d, gui::Hwnd dlg) { d.Click(d.FindByCaption(dlg, caption)); };
  };
  auto then = [](auto first, auto second) {
    return [first, second](gui::TestDriver& d, gui::Hwnd dlg) {
      first(d, dlg);
      second(d, dlg);
    };
  };
  auto type_file = [](std::string text) {
    return [text](gui::TestDriver& d, gui::Hwnd dlg) {
      const gui::Hwnd field = d.FindByClass(dlg, "Edit");
      d.Click(field);
      d.PressKey(gui::VK_HOME);
      d.Type(field, text);
    };
  };
  auto key = [](int vk) { return [vk](gui::TestDriver& d, gui::Hwnd) { d.PressKey(vk); }; };
  // From here the printer's document cannot be put in place (its rename fails).
  auto printer_fails = [&faults](gui::TestDriver&, gui::Hwnd) { faults.FailNth(os::FaultOp::kRename, 1); };
  const Case cases[] = {
      {"Enter takes the file, first without a printer", false, "&Fichero:", key(gui::VK_RETURN),
       kDefaultFile, ""},
      {"a file typed", false, "&Fichero:",
       then(type_file("C:\\SALIDA\\AUTOCHEQUEO.TXT"), click("&Aceptar")), kTypedFile, ""},
      {"a file that cannot be written", false, "&Fichero:",
       then(type_file("C:\\NOEXISTE\\AUTOCHEQUEO.TXT"), click("&Aceptar")), kNothing,
       "No se puede escribir C:\\NOEXISTE\\AUTOCHEQUEO.TXT"},
      {"the printer", true, "&Pantalla", then(click("&Impresora"), click("&Aceptar")), kPdf, ""},
      {"the printer failing", true, "&Pantalla",
       then(printer_fails, then(click("&Impresora"), click("&Aceptar"))), kNothing,
       "No se ha podido imprimir el autochequeo."},
      {"the screen, first with a printer", true, "&Pantalla", click("&Aceptar"), kPreview, ""},
      {"the screen without a printer", false, "&Fichero:",
       then(click("&Pantalla"), click("&Aceptar")), kNothing, "No hay impresora instalada."},
      {"Esc", true, "&Pantalla", key(gui::VK_ESCAPE), kNothing, ""},
      {"a file without a name stays to be named", false, "&Fichero:",
       then(then(type_file(std::string(40, ' ')), click("&Aceptar")), key(gui::VK_ESCAPE)),
       kNothing, "Indique el nombre del fichero."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    faults.Reset();
    // With a printer, the chosen one is a PDF printer that spools into C:\SPOOL; without one, no
    // printer is chosen.
    kit::SetChosenPrinter(c.printer ? std::optional<kit::PrinterInfo>(
                                          kit::PrinterInfo{"Impresora PDF", "pdf", "C:\\SPOOL"})
                                    : std::nullopt);
    const std::size_t boxes = driver_.boxes().size();
    std::string title, checked, preview_title;
    // The hook records the title and the caption of each checked radio, joined together, so the
    // comparison with preselected also checks that exactly that one radio is checked.
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      title = gui::GetWindowText(dlg);
      for (const char* radio : {"&Pantalla", "&Impresora", "&Fichero:"}) {
        if (driver_.IsChecked(driver_.FindByCaption(dlg, radio))) checked += radio;
      }
      if (c.result == kDefaultFile) {
        EXPECT_EQ(driver_.SavePng(dlg, ::testing::TempDir() + "/listing_destination.png"), "");
      }
      if (c.result == kPreview) {
        // For the preview case, a second hook set up from inside the first one answers the preview
        // window with its Cerrar button.
        driver_.WhenWindowOpens([&](gui::Hwnd preview) {
          preview_title = gui::GetWindowText(preview);
          EXPECT_EQ(driver_.SavePng(preview, ::testing::TempDir() + "/self_check_preview.png"), "");
          driver_.Click(driver_.FindByCaption(preview, "Cerrar"));
        });
      }
      // AnswerBox is set before the action, so the message box that the action raises is dismissed
      // with OK.
      if (!c.box.empty()) driver_.AnswerBox(gui::IDOK);
      c.act(driver_, dlg);
    });
    IMPRIMIRCONF(facts);
    EXPECT_EQ(title, "Destino del listado");
    EXPECT_EQ(checked, c.preselected);
    const auto text_of = [&](const std::string& path) {
      std::ifstream in(path, std::ios::binary);
      std::stringstream all;
      all << in.rdbuf();
      return all.str();
    };
    // A file that does not exist reads as an empty text, so find returns npos and the expectation
    // for that result is false.
    const std::string default_file = text_of(root_ + "/Autochequeo.txt");
    const std::string typed_file = text_of(root_ + "/SALIDA/AUTOCHEQUEO.TXT");
    EXPECT_EQ(default_file.find("Sistema operativo") != std::string::npos, c.result == kDefaultFile);
    EXPECT_EQ(typed_file.find("Sistema operativo") != std::string::npos, c.result == kTypedFile);
    EXPECT_EQ(std::filesystem::exists(root_ + "/SPOOL/Autochequeo.pdf"), c.result == kPdf);
    if (c.result == kPdf) {
      EXPECT_NE(text_of(root_ + "/SPOOL/Autochequeo.pdf").find("Bold"), std::string::npos)
          << "the headings are printed in the bold font";
    }
    EXPECT_EQ(preview_title, c.result == kPreview ? "Vista previa - Autochequeo" : "");
    // The number of boxes grows by one only in cases that expect a message; if it does not, the
    // last box's text is printed with the failure.
    ASSERT_EQ(driver_.boxes().size(), boxes + (c.box.empty() ? 0 : 1))
        << (driver_.boxes().empty() ? std::string() : driver_.boxes().back().text);
    if (!c.box.empty()) {
      EXPECT_EQ(driver_.boxes().back().text, c.box);
    }
    EXPECT_EQ(db::Areas().AreaOf("AUTOCHK"), 0);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/AutoC.Dbf")) << "the table is erased";
    std::filesystem::remove(root_ + "/Autochequeo.txt");
    std::filesystem::remove(root_ + "/SALIDA/AUTOCHEQUEO.TXT");
    std::filesystem::remove(root_ + "/SPOOL/Autochequeo.pdf");
  }
  // The two folders made at the start are the only entries left.
  EXPECT_EQ(FilesInRoot().size(), 2u) << "SALIDA and SPOOL only: no temporary file is left";
}

TEST_F(SelfCheck, ReportTableThatCannotBeCreatedIsToldAsLnetUseTellsIt) {
  const SelfCheckFacts facts = GatherSelfCheckFacts(1024, 768, 16);
  Functions().Register("CCODUSER", [](Args) -> Value { return Value::Text("ANA"); });
  os::FaultInjectionEnv faults(os::CurrentEnv());
  os::ScopedEnv use(faults);
  struct Case {
    const char* name;
    std::string start;                     // CPATHSTART
    os::OsError refused;                   // forced on the table's file
    std::string kind, title, text;         // the box shown
  };
  const Case cases[] = {
      {"a missing folder", "C:\\NOPE\\", os::OsError::kNone, "MSGSTOP", std::string("Atención"_w),
       std::string("El directorio :C:\\NOPE\\ no existe o no es accesible.\r\n"
                   "Compruebe los directorios de la aplicación"_w)},
      {"access refused", "C:\\", os::OsError::kAccessDenied, "MSGALERT", "Acceso denegado",
       "Es necesario tener acceso exclusivo al fichero Autocana.dbf. Revise los procesos abiertos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    faults.Reset();
    // Only the access case forces an error when the table's file is opened; the missing-folder
    // case gets its failure from CPATHSTART alone.
    if (c.refused != os::OsError::kNone) faults.ForceOpenError("*/autocana.dbf", c.refused);
    CPATHSTART(Value::Text(c.start));
    driver_.AnswerBox(gui::IDOK);
    IMPRIMIRCONF(facts);
    ASSERT_FALSE(driver_.boxes().empty());
    EXPECT_EQ(driver_.boxes().back().kind, c.kind);
    EXPECT_EQ(driver_.boxes().back().title, c.title);
    EXPECT_EQ(driver_.boxes().back().text, c.text);
    // AsNumber(-1) gives -1 for any value that is not a number, so the test needs a stored code of
    // exactly 0.
    EXPECT_EQ(NERRORCODE().AsNumber(-1), 0) << "no stored code is left behind";
    EXPECT_TRUE(driver_.opened().empty()) << "no destination is asked";
  }
}

TEST_F(SelfCheck, PrintAndEditorButtons) {
  Functions().Register("TI_SELDESTINO", [](Args) -> Value { return Value::FromObject(Chosen()); });
  Chosen() = std::make_shared<Destination>(true, "C:\\INFORME.TXT");
  int printed = 0;
  SelfCheckReportHook previous = SetSelfCheckReportHook([&](const SelfCheckReport& report) {
    ++printed;
    EXPECT_TRUE(report.owner.IsObject()) << "the preview belongs to the self-check dialog";
  });
  // The locator answers /bin/true with no arguments, which starts and ends without a message box.
  SetConfigEditorLocator([] { return ConfigEditor{"/bin/true", {}}; });
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    // 505 prints once through the hook, 301 starts the editor, and 520 closes the dialog so that
    // AUTOCHECK returns.
    driver_.Click(driver_.FindById(dlg, 505));
    const std::size_t boxes = driver_.boxes().size();
    driver_.Click(driver_.FindById(dlg, 301));
    EXPECT_EQ(driver_.boxes().size(), boxes) << "started without complaint";
    driver_.Click(driver_.FindById(dlg, 520));
  });
  AUTOCHECK();
  SetSelfCheckReportHook(std::move(previous));
  SetConfigEditorLocator(nullptr);
  Chosen().reset();
  EXPECT_EQ(printed, 1);
  EXPECT_TRUE(FilesInRoot().empty());
}

TEST_F(SelfCheck, EditorRunsOnWithItsArgumentsAsGiven) {
  // The file name holds shell characters; touch only makes this exact file if it receives the name
  // unchanged, as one argument.
  const std::string file = root_ + "/hecho; rm -rf $(id) *";
  SetConfigEditorLocator([file] { return ConfigEditor{"/usr/bin/touch", {file}}; });
  ASSERT_TRUE(StartConfigEditor());
  SetConfigEditorLocator(nullptr);
  bool made = false;
  // The file is waited for with up to 200 checks 5 ms apart, one second in all, because it may
  // only appear after StartConfigEditor has returned.
  for (int i = 0; i < 200 && !made; ++i) {
    made = std::filesystem::exists(file);
    if (!made) usleep(5000);
  }
  EXPECT_TRUE(made) << "the editor ran to its end with the argument as one word";
  std::filesystem::remove(file);
}

TEST_F(SelfCheck, ConfigurationEditorOnlyByAbsolutePath) {
  struct Case {
    const char* name;
    ConfigEditor editor;
    bool started;
  };
  // Only the absolute path to an existing program starts; each refused case shows exactly one box.
  const Case cases[] = {
      {"absolute path with arguments", {"/bin/true", {"; rm -rf /", "$(id)"}}, true},
      {"a bare name is not looked up", {"true", {}}, false},
      {"a missing program", {"/nonexistent/SysEdit.exe", {}}, false},
      {"none found", {"", {}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConfigEditor editor = c.editor;
    SetConfigEditorLocator([editor] { return editor; });
    const std::size_t boxes = driver_.boxes().size();
    EXPECT_EQ(StartConfigEditor(), c.started);
    EXPECT_EQ(driver_.boxes().size(), boxes + (c.started ? 0 : 1));
  }
  SetConfigEditorLocator(nullptr);
}

TEST_F(SelfCheck, AReportThatCannotBeMadeOrWrittenLeavesNothingBehind) {
  Functions().Register("TI_SELDESTINO", [](Args) -> Value { return Value::FromObject(Chosen()); });
  const SelfCheckFacts facts = GatherSelfCheckFacts(1024, 768, 16);
  // With AutoCSUB present, a user code of "SUB\X" added to "AutoC" would point inside it; the test
  // checks that the folder stays empty.
  std::filesystem::create_directory(root_ + "/AutoCSUB");  // where "AutoC" + "SUB\X" would go
  struct Case {
    const char* name;
    const char* user;
    const char* file;
    const char* message;  // "" when nothing is shown
  };
  const Case cases[] = {
      {"a user code that climbs out of the folder", "..\\X", "C:\\INFORME.TXT", ""},
      {"a user code that reaches into a folder", "SUB\\X", "C:\\INFORME.TXT", ""},
      {"a report file whose folder is missing", "ANA", "C:\\NOHAY\\INFORME.TXT",
       "No se puede escribir C:\\NOHAY\\INFORME.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The variable is static so that the lambda registered below, which captures nothing, can read
    // it; each case sets it before registering.
    static std::string user;  // what CCODUSER answers
    user = c.user;
    Functions().Register("CCODUSER", [](Args) -> Value { return Value::Text(user); });
    Chosen() = std::make_shared<Destination>(true, c.file);
    const std::size_t boxes = driver_.boxes().size();
    IMPRIMIRCONF(facts);
    if (std::string(c.message).empty()) {
      EXPECT_EQ(driver_.boxes().size(), boxes);
    } else {
      ASSERT_EQ(driver_.boxes().size(), boxes + 1);
      EXPECT_EQ(driver_.boxes().back().text, c.message);
      EXPECT_EQ(driver_.boxes().back().title, "Autochequeo");
    }
    // After each case only AutoCSUB is left: no report table and no report file remain.
    EXPECT_EQ(FilesInRoot(), std::vector<std::string>{"AutoCSUB"}) << "no report table or file";
    EXPECT_TRUE(std::filesystem::is_empty(root_ + "/AutoCSUB"));
    EXPECT_EQ(db::Areas().AreaOf("AUTOCHK"), 0);
  }
  Chosen().reset();
}

}  // namespace
}  // namespace xb::framework::testing
