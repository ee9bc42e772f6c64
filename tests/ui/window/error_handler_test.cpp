#include "ui/window/error_handler.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/data/session.h"
#include "platform/db/db_errors.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/env.h"
#include "platform/os/secrets.h"
#include "platform/xbase/call_stack.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/memory.h"
#include "platform/xbase/object.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"
#include "tests/platform/os/temp_folder_fixture.h"
#include "tests/ui/window/window_fixture.h"
#include "ui/window/error_report.h"

namespace xb::ui::testing {
namespace {

namespace fs = std::filesystem;

// A program whose error handler is ERRORSYS's, run in a fresh current folder, with the error
// dialog and the program's end recorded instead of shown and done.
class ErrorHandlerTest : public WindowLayerTest {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/xb-errorlog-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
    char state_tmpl[] = "/tmp/xb-errorstate-XXXXXX";
    ASSERT_NE(mkdtemp(state_tmpl), nullptr);
    state_ = state_tmpl;
    // A report that the current folder does not take goes to the test's folders, never the
    // user's.
    state_home_.emplace("XDG_STATE_HOME", state_.c_str());
    temp_dir_.emplace("TMPDIR", state_.c_str());
    previous_folder_ = fs::current_path();
    ASSERT_TRUE(os::CurrentEnv().SetCurrentFolder(folder_).ok());
    db::ResetDrivers();
    db::RegisterDriver("ADS");
    db::SetDefaultDriver("ADS");
    framework::NERRORCODE(Value::Int(0));
    SetNetErr(false);
    SetErrorLevel(0);
    ERRORSYS();
    previous_exit_ = SetExitHook([this](int code) { exits_.push_back(code); });
    previous_info_ = SetInfoErrNewHook([this](const Error& e, const std::vector<std::string>& s) {
      dialogs_.push_back(e);
      dialog_stacks_.push_back(s);
      if (on_dialog_) on_dialog_();
    });
  }
  void TearDown() override {
    db::Areas().CloseAll();
    SetInfoErrNewHook(std::move(previous_info_));
    SetExitHook(std::move(previous_exit_));
    SetNetErr(false);
    SetErrorLevel(0);
    db::ResetDrivers();
    (void)os::CurrentEnv().SetCurrentFolder(previous_folder_.string());
    fs::remove_all(folder_);
    temp_dir_.reset();
    state_home_.reset();
    fs::remove_all(state_);
    WindowLayerTest::TearDown();
  }

  // A fatal error as the runtime raises it for a bad argument of "+".
  static Error ArgumentError() {
    Error e;
    e.gencode = kGenArg;
    e.subsystem = "BASE";
    e.subcode = 1081;
    e.description = "Argument error";
    e.operation = "+";
    e.args = {Value::Int(1), Value::Text("a")};
    e.has_args = true;
    return e;
  }

  bool ReportExists() const { return fs::exists(fs::path(folder_) / "Error.log"); }
  std::string Report() const {
    std::ifstream in(fs::path(folder_) / "Error.log", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The report's lines without their CR LF (the final 0x1A left out).
  std::vector<std::string> ReportLines() const {
    std::string text = Report();
    std::vector<std::string> lines;
    if (!text.empty() && text.back() == '\x1A') text.pop_back();
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
      lines.push_back(text.substr(start, at - start));
    }
    return lines;
  }

  // A table of the current folder with a few rows and the given orders (tag, key).
  void MakeTable(const std::string& file, const std::string& alias,
                 const std::vector<std::pair<std::string, std::string>>& orders) {
    ASSERT_TRUE(db::Areas().Create(file, {{"CODIGO", 'C', 4, 0}, {"NOMBRE", 'C', 10, 0}}));
    db::UseOptions options;
    options.new_area = true;
    options.alias = alias;
    options.shared = true;
    ASSERT_TRUE(db::Areas().Use(file, options));
    db::WorkArea& area = *db::Areas().Current();
    for (const char* code : {"0001", "0002", "0003"}) {
      ASSERT_TRUE(area.Append());
      area.PutField(0, Value::Text(code));
      area.PutField(1, Value::Text(std::string("N") + code));
    }
    for (const auto& [tag, key] : orders) {
      db::IndexOnSpec spec;
      spec.tag = tag;
      spec.key = key;
      ASSERT_TRUE(db::IndexOn(area, spec).ok()) << tag;
    }
  }

  std::string folder_;
  std::string state_;
  std::optional<os::testing::ScopedEnvironmentVariable> state_home_, temp_dir_;
  fs::path previous_folder_;
  std::vector<int> exits_;
  std::vector<Error> dialogs_;
  std::vector<std::vector<std::string>> dialog_stacks_;
  std::function<void()> on_dialog_;
  ExitHook previous_exit_;
  InfoErrNewHook previous_info_;
};

TEST_F(ErrorHandlerTest, DivisionByZeroYieldsZeroAndTheProgramGoesOn) {
  EXPECT_EQ(Divide(Value::Int(10), Value::Int(0)).AsNumber(-1), 0);
  EXPECT_EQ(Modulo(Value::Int(10), Value::Int(0)).AsNumber(-1), 0);
  EXPECT_TRUE(exits_.empty());
  EXPECT_TRUE(dialogs_.empty());
  EXPECT_FALSE(ReportExists());
}

TEST_F(ErrorHandlerTest, TableHeldExclusivelyFailsToOpenWithItsCodeAndNoReport) {
  MakeTable("Clientes.dbf", "CLIENTES", {});
  db::Areas().CloseAll();
  db::UseOptions exclusive;
  exclusive.new_area = true;
  exclusive.alias = "HOLDER";
  ASSERT_TRUE(db::Areas().Use("Clientes.dbf", exclusive));

  struct Case {
    const char* name;
    int engine_error;  // the engine's last error as the handler reads it (0: as the open left it)
    int code;
  };
  const std::vector<Case> cases = {
      {"sharing violation", 0, 32}, {"engine access denied", 7008, 5}, {"engine locked", 7040, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetNetErr(false);
    framework::NERRORCODE(Value::Int(0));
    if (c.engine_error != 0) {
      SetErrorHandler([&c](Error& e) {
        db::SetLastEngineError(c.engine_error);
        return ERRORDIALOG(e);
      });
    }
    db::UseOptions shared;
    shared.new_area = true;
    shared.alias = "OTRO";
    shared.shared = true;
    EXPECT_FALSE(db::Areas().Use("Clientes.dbf", shared));
    EXPECT_TRUE(NetErr());
    EXPECT_EQ(framework::NERRORCODE().AsNumber(), c.code);
    ERRORSYS();
  }
  EXPECT_TRUE(exits_.empty());
  EXPECT_TRUE(dialogs_.empty());
  EXPECT_FALSE(ReportExists());
}

TEST_F(ErrorHandlerTest, FatalErrorWritesTheReportShowsTheDialogAndEndsWithCodeOne) {
  fs::create_directories(folder_);
  {
    std::ofstream old(fs::path(folder_) / "Error.log", std::ios::binary);
    old << "an earlier report that is much longer than nothing";
  }
  const Value params[] = {Value::Text("C:\\DATOS"), Value::NewArray({Value::Int(1)})};
  CallFrame main_frame("MAIN", 12);
  main_frame.SetParams(params);
  // Locals holding a password are listed masked: a registered one, one of the environment
  // (UTF-8 there, Windows-1252 here) and one inside an address.
  os::RegisterSecret("clave-de-correo-9");
  const os::testing::ScopedEnvironmentVariable secret("XB_REPORT_TEST_PASSWORD", "contraseña-ñ");
  const Value locals[] = {Value::Int(7), Value::Text("usuario:clave-de-correo-9"),
                          Value::Text("contrase\xF1" "a-\xF1"),
                          Value::Text("smtp://ana:clave@correo.test")};
  main_frame.SetLocals(locals);
  CallFrame step("ACTUALIZA", 40);
  Error e = ArgumentError();
  RaiseError(e);

  EXPECT_EQ(exits_, std::vector<int>{1});
  EXPECT_EQ(ErrorLevel(), 1);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].description, "Argument error");
  EXPECT_EQ(dialog_stacks_[0],
            (std::vector<std::string>{" Llamado desde ACTUALIZA(40)", " Llamado desde MAIN(12)"}));

  const std::string report = Report();
  ASSERT_GE(report.size(), 3u);
  EXPECT_EQ(report.substr(report.size() - 3), "\r\n\x1A");
  // Every line ends with CR LF.
  for (size_t i = 0; i < report.size(); ++i) {
    if (report[i] == '\n') {
      ASSERT_EQ(report[i - 1], '\r') << "offset " << i;
    }
  }
  const std::vector<std::string> lines = ReportLines();
  // The sections in order, each heading with its underline.
  const std::vector<std::pair<std::string, std::string>> headings = {
      {"Aplicacion", "=========="},
      {"Secuencia de llamadas", "====================="},
      {"Sistema", "======="},
      {"Variables en uso", "================"},
      {"RDDs Enlazados", "=============="},
      {"Bases de datos en uso", "====================="},
      {"Clases en uso :", "==============="},
      {W("Análisis de memoria"_w), "==================="},
  };
  size_t at = 0;
  for (const auto& [heading, rule] : headings) {
    const auto it = std::find(lines.begin() + static_cast<long>(at), lines.end(), heading);
    ASSERT_NE(it, lines.end()) << heading;
    ASSERT_NE(it + 1, lines.end());
    EXPECT_EQ(*(it + 1), rule) << heading;
    at = static_cast<size_t>(it - lines.begin());
  }
  auto index_of = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  const auto description = index_of(W(" Descripción del error: "_w) + "Error BASE/1081 Argument error: +");
  const auto args = index_of(" Args:");
  const auto calls = index_of("Secuencia de llamadas");
  ASSERT_LT(description, static_cast<long>(lines.size()));
  EXPECT_EQ(args, description + 1);
  EXPECT_EQ(lines[static_cast<size_t>(args + 1)], " [   1] = N 1");
  EXPECT_EQ(lines[static_cast<size_t>(args + 2)], " [   2] = C a");
  EXPECT_LT(args, calls);
  EXPECT_EQ(lines[static_cast<size_t>(calls + 2)], " Llamado desde ACTUALIZA(40)");
  EXPECT_EQ(lines[static_cast<size_t>(calls + 3)], " Llamado desde MAIN(12)");
  // The variables: each level with its parameters.
  const auto vars = index_of("Variables en uso");
  EXPECT_EQ(lines[static_cast<size_t>(vars + 2)], " Procedimiento Tipo Valor");
  EXPECT_EQ(lines[static_cast<size_t>(vars + 4)], " ACTUALIZA");
  EXPECT_EQ(lines[static_cast<size_t>(vars + 5)], " MAIN");
  EXPECT_EQ(lines[static_cast<size_t>(vars + 6)], " Param   1: C \"C:\\DATOS\"");
  EXPECT_EQ(lines[static_cast<size_t>(vars + 7)], " Param   2: A Longitud:    1");
  EXPECT_EQ(lines[static_cast<size_t>(vars + 8)], " Local   1: N 7");
  EXPECT_EQ(lines[static_cast<size_t>(vars + 9)],
            " Local   2: C \"usuario:" + std::string(os::kRedacted) + "\"");
  EXPECT_EQ(lines[static_cast<size_t>(vars + 10)], " Local   3: C \"" + std::string(os::kRedacted) + "\"");
  EXPECT_EQ(lines[static_cast<size_t>(vars + 11)],
            " Local   4: C \"smtp://" + std::string(os::kRedacted) + "@correo.test\"");
  EXPECT_EQ(report.find("clave-de-correo-9"), std::string::npos);
  EXPECT_EQ(lines[static_cast<size_t>(index_of("RDDs Enlazados") + 2)], " DBF");
  EXPECT_EQ(lines.back(), W(" Valor máximo : "_w) + lines.back().substr(16));
  EXPECT_NE(report.find(" Stack : 65535 bytes\r\n"), std::string::npos);
}

TEST_F(ErrorHandlerTest, ReportListsEveryOpenTableAndMarksTheCurrentAreaAndOrder) {
  MakeTable("Clientes.dbf", "CLIENTES", {{"CODIGO", "CODIGO"}});
  MakeTable("Proveed.dbf", "PROVEED", {{"CODIGO", "CODIGO"}, {"NOMBRE", "NOMBRE+CODIGO"}});
  db::Areas().Select(1);
  db::Areas().Current()->GoBottom();
  db::Areas().Current()->Skip(1);
  db::Areas().Select(2);
  db::WorkArea& current = *db::Areas().Current();
  current.SetOrder(1);
  // CLIENTES follows PROVEED by its code, so it leaves its end of file for the code of record 2.
  ASSERT_TRUE(current.SetRelation(1, MakeNativeBlock([](Args) {
    return db::Areas().Current()->GetField(0);
  }), "CODIGO"));
  current.GoTo(2);
  Error e = ArgumentError();
  RaiseError(e);
  ASSERT_EQ(exits_, std::vector<int>{1});

  const std::vector<std::string> lines = ReportLines();
  const auto start = std::find(lines.begin(), lines.end(), "Bases de datos en uso");
  ASSERT_NE(start, lines.end());
  const std::vector<std::string> expected = {
      "Bases de datos en uso",
      "=====================",
      "",
      "  1:  CLIENTES       " + std::string(20, ' ') + "RddName: ADS",
      " ==============================",
      " RecNo RecCount BOF EOF",
      "     2     3 .f. .f.",
      "",
      " Indices en uso " + std::string(23, ' ') + "TagName",
      "        => CODIGO                             CODIGO",
      "",
      " Relaciones en uso",
      "",
      "  2: => PROVEED        " + std::string(20, ' ') + "RddName: ADS",
      " ==============================",
      " RecNo RecCount BOF EOF",
      "     2     3 .f. .f.",
      "",
      " Indices en uso " + std::string(23, ' ') + "TagName",
      "        => CODIGO                             CODIGO",
      "         NOMBRE+CODIGO                      NOMBRE",
      "",
      " Relaciones en uso",
      "        1: TO CODIGO INTO CLIENTES",
      "",
      "Clases en uso :",
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_LT(static_cast<size_t>(start - lines.begin()) + i, lines.size());
    EXPECT_EQ(*(start + static_cast<long>(i)), expected[i]) << "line " << i;
  }
}

TEST_F(ErrorHandlerTest, ReportTellsWhereEachTableStandsAndNamesEachWindowOnce) {
  MakeTable("Fin.dbf", "FIN", {});
  db::Areas().Current()->GoBottom();
  db::Areas().Current()->Skip(1);
  MakeTable("Ini.dbf", "INI", {});
  db::Areas().Current()->GoTop();
  db::Areas().Current()->Skip(-1);
  const auto otra = ShownWindow("Otra", 200, 100);
  const auto diario = ShownWindow("Diario", 200, 100);
  const auto again = ShownWindow("Diario", 200, 100);
  Error e = ArgumentError();
  RaiseError(e);

  const std::vector<std::string> lines = ReportLines();
  struct Case {
    const char* name;
    const char* header;  // the line the status follows two lines later
    const char* status;
  };
  const Case cases[] = {
      {"past the last record: end of file", "  1:  FIN", "     4     3 .f. .t."},
      {"before the first: beginning of file", "  2: => INI", "     1     3 .t. .f."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.rfind(c.header, 0) == 0; });
    ASSERT_NE(at, lines.end());
    ASSERT_LT(at + 3, lines.end());
    EXPECT_EQ(*(at + 2), " RecNo RecCount BOF EOF");
    EXPECT_EQ(*(at + 3), c.status);
  }
  const auto total = std::find(lines.begin(), lines.end(), " Total aplicaciones Windows activas:   0");
  ASSERT_NE(total, lines.end());
  std::vector<std::string> titles;
  for (auto it = total + 1; it != lines.end() && !it->empty(); ++it) titles.push_back(it->substr(5));
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"Diario", "Otra"})) << "a title repeated is listed once";
}

// The whole report against tests/data/golden/error_log.txt, with the lines that depend on the
// machine, the clock or the build masked. XB_UPDATE_GOLDENS=1 writes the golden instead (look at
// it before committing it); a missing golden fails.
TEST_F(ErrorHandlerTest, ReportMatchesTheGoldenWithVolatileLinesMasked) {
  MakeTable("Clientes.dbf", "CLIENTES", {{"CODIGO", "CODIGO"}});
  MakeTable("Proveed.dbf", "PROVEED", {{"CODIGO", "CODIGO"}, {"NOMBRE", "NOMBRE+CODIGO"}});
  db::Areas().Select(2);
  db::Areas().Current()->SetOrder(1);
  db::Areas().Current()->GoTo(2);
  Error e = ArgumentError();
  RaiseError(e);
  ASSERT_EQ(exits_, std::vector<int>{1});

  // Lines whose value is the machine's, the clock's or the build's: kept up to their colon.
  static constexpr std::string_view kVolatile[] = {
      " Ruta y Nombre:", " Tamaño:", "   Maximo nº manejadores", " Error ocurrido el:",
      " Tipo de CPU:", " Memoria Hardware :", " Versiones Windows y MsDos:",
      " Valor Actual :", " Valor máximo :", " Stack :", " Llamado desde "};
  std::string masked;
  bool in_titles = false;
  for (const std::string& raw : ReportLines()) {
    std::string line = Utf8FromCp1252(raw);
    if (line.rfind(" Total aplicaciones Windows activas:", 0) == 0) {
      in_titles = true;
    } else if (in_titles) {
      if (line.empty()) {
        in_titles = false;
      } else {
        continue;  // the titles of this machine's windows
      }
    }
    for (std::string_view prefix : kVolatile) {
      if (line.rfind(prefix, 0) == 0) {
        line = std::string(prefix) + " <masked>";
        break;
      }
    }
    if (line.find("Variables estáticas") != std::string::npos) line = " <masked> Variables estáticas";
    masked += line + "\n";
  }
  const char* data = std::getenv("XB_TEST_DATA");
  ASSERT_NE(data, nullptr) << "XB_TEST_DATA is not set";
  const fs::path golden = fs::path(data) / "golden" / "error_log.txt";
  if (const char* update = std::getenv("XB_UPDATE_GOLDENS"); update && std::string(update) == "1") {
    fs::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << masked;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden " << golden;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(masked, expected.str());
}

TEST_F(ErrorHandlerTest, ErrorInsideTheErrorDialogEndsAtOnceWithoutAnotherReport) {
  on_dialog_ = [this] {
    on_dialog_ = nullptr;
    Error second;
    second.gencode = kGenBound;
    second.description = "Bound error";
    RaiseError(second);
    // The inner error ended the program before the dialog went on.
    EXPECT_EQ(exits_, std::vector<int>{1});
  };
  Error e = ArgumentError();
  RaiseError(e);
  EXPECT_EQ(exits_, (std::vector<int>{1, 1}));
  EXPECT_EQ(dialogs_.size(), 1u);
  EXPECT_NE(Report().find("Argument error"), std::string::npos);
  EXPECT_EQ(Report().find("Bound error"), std::string::npos);
  // Once the handler is done, the next fatal error is reported again.
  Error third = ArgumentError();
  third.description = "Third";
  RaiseError(third);
  EXPECT_NE(Report().find("Third"), std::string::npos);
}

TEST_F(ErrorHandlerTest, ReportThatCannotBeWrittenHereGoesToTheUsersStateFolder) {
  fs::create_directories(fs::path(folder_) / "Error.log" / "inside");
  Error e = ArgumentError();
  RaiseError(e);
  EXPECT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(exits_, std::vector<int>{1});
  EXPECT_TRUE(fs::is_directory(fs::path(folder_) / "Error.log"));
  // No temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++files;
  EXPECT_EQ(files, 1);
  const std::string elsewhere = state_ + "/ledgora/Error.log";
  EXPECT_EQ(ErrorReportPath(), elsewhere);
  std::ifstream in(elsewhere, std::ios::binary);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "Aplicacion\r");
}

TEST_F(ErrorHandlerTest, WithoutTheErrorDialogTheStopBoxSaysWhereTheReportIs) {
  SetInfoErrNewHook(nullptr);
  driver_.AnswerBox(gui::IDOK);
  Error e = ArgumentError();
  RaiseError(e);
  EXPECT_EQ(exits_, std::vector<int>{1});
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(LastBox().kind, "MSGSTOP");
  EXPECT_EQ(LastBox().text, "Error BASE/1081 Argument error: +\r\n" +
                                W("El informe del error está en "_w) + folder_ + "/Error.log");
}

TEST_F(ErrorHandlerTest, ReportReplacesAnEarlierOneWhateverItsCase) {
  {
    std::ofstream old(fs::path(folder_) / "error.log", std::ios::binary);
    old << "old";
  }
  Error e = ArgumentError();
  RaiseError(e);
  EXPECT_FALSE(fs::exists(fs::path(folder_) / "Error.log") &&
               fs::exists(fs::path(folder_) / "error.log") &&
               !fs::equivalent(fs::path(folder_) / "Error.log", fs::path(folder_) / "error.log"));
  std::ifstream in(fs::path(folder_) / "error.log", std::ios::binary);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "Aplicacion\r");
}

// Each row fails in a child process whose handler is ERRORSYS's: the report is written and the
// program ends with exit code 1. An allocation that fails under an address-space limit (as
// under "ulimit -v") is such an error, "Memory low", wherever it fails, never an abort.
TEST(ErrorHandlerDeathTest, FatalErrorEndsTheProgramWithExitCodeOne) {
  // Forked without re-running the test, so the child writes into the folder made here.
  GTEST_FLAG_SET(death_test_style, "fast");
  // Leaves the process `room` bytes of address space beyond what it maps now; the memory cap far
  // above that, so that the allocation itself fails.
  auto LimitAddressSpace = [](std::size_t room) {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = AddressSpaceInUse() + room;
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(9);
    SetMemoryLimit(std::size_t{1} << 40);
  };
  struct Row {
    const char* name;
    bool needs_address_space_limit;
    std::function<void()> fail;
    std::string description;
  } rows[] = {
      {"an error raised", false,
       [] {
         Error e;
         e.gencode = kGenBound;
         e.description = "Bound error";
         RaiseError(e);
       },
       " Descripción del error: Error BASE/0 Bound error"},
      {"an allocation failing in a function", true,
       [&] {
         LimitAddressSpace(std::size_t{256} << 20);
         expr::Evaluate("LEN(ASIZE({}, 10000000))");
       },
       " Descripción del error: Error BASE/0 Memory low: ASIZE\r\n"},
      {"an allocation failing where nothing catches it", true,
       [&] {
         LimitAddressSpace(std::size_t{256} << 20);
         [&]() noexcept { std::vector<char> big(std::size_t{1} << 30); }();
       },
       " Descripción del error: Error BASE/0 Memory low: memory allocation\r\n"},
  };
  for (const Row& r : rows) {
    if (r.needs_address_space_limit && SanitizerHeap()) continue;
    char tmpl[] = "/tmp/xb-errorexit-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string folder = tmpl;
    EXPECT_EXIT(
        {
          if (!os::CurrentEnv().SetCurrentFolder(folder).ok()) std::_Exit(9);
          ERRORSYS();
          SetInfoErrNewHook([](const Error&, const std::vector<std::string>&) {});
          r.fail();
          std::_Exit(7);  // not reached
        },
        ::testing::ExitedWithCode(1), "")
        << r.name;
    std::ifstream in(fs::path(folder) / "Error.log", std::ios::binary);
    const std::string report((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    EXPECT_NE(report.find(Cp1252FromUtf8(r.description)), std::string::npos)
        << r.name << ":\n" << report.substr(0, 1200);
    ASSERT_FALSE(report.empty()) << r.name;
    EXPECT_EQ(report.back(), '\x1A') << r.name;
    fs::remove_all(folder);
  }
}

TEST(ErrorMessageTest, DescribesTheErrorOnOneLine) {
  struct Case {
    const char* name;
    int oscode;
    int severity;
    std::string subsystem;
    int subcode;
    std::string description, filename, operation;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"error with operation", 0, 2, "BASE", 1081, "Argument error", "", "+",
       "Error BASE/1081 Argument error: +"},
      {"warning", 0, 1, "BASE", 5, "Aviso", "", "", std::string("Atención"_w) + "BASE/5 Aviso"},
      {"dos code and file", 32, 2, "ADS", 1001, "Open error", "C:\\EMP\\Empresa.dbf", "USE",
       "(Error DOS 32) ADS/1001 Open error: C:\\EMP\\Empresa.dbf"},
      {"empty subsystem stays empty", 0, 3, "", 0, "", "", "", "Error /0 "},
      {"file wins over operation", 2, 2, "DBFNTX", 1001, "Open error", "x.dbf", "DBUSEAREA",
       "(Error DOS 2) DBFNTX/1001 Open error: x.dbf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Error e;
    e.oscode = c.oscode;
    e.severity = c.severity;
    e.subsystem = c.subsystem;
    e.subcode = c.subcode;
    e.description = c.description;
    e.filename = c.filename;
    e.operation = c.operation;
    EXPECT_EQ(ERRORMESSAGE(e), c.expected);
  }
}

TEST(CGetInfoTest, GivesTheValueColumnOfTheVariables) {
  struct Case {
    const char* name;
    Value value;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"text", Value::Text("abc"), "\"abc\""},
      {"array", Value::NewArray({Value::Int(1), Value::Int(2)}), "Longitud:    2"},
      {"number", Value::Int(15), "15"},
      {"logical", Value::Logical(false), ".f."},
      {"nil", Value(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CGETINFO(c.value), c.expected);
  }
}

TEST(InfoVersionTest, ListsTheVersionPairsWithCapitalisedNames) {
  Functions().Register("ASPVERSION", [](Args) {
    return Value::NewArray({Value::NewArray({Value::Text("VERSION"), Value::Text("2011")}),
                            Value::NewArray({Value::Text("release"), Value::Text("10")})});
  });
  EXPECT_EQ(INFOVERSION(), std::string("\r\nInformación sobre la versión.\r\n"_w) +
                               "=============================\r\n Version: 2011\r\n"
                               " Release: 10\r\n\r\n");
  Functions().Register("ASPVERSION", [](Args) { return Value(); });
  EXPECT_EQ(INFOVERSION(), "");
}

}  // namespace
}  // namespace xb::ui::testing
