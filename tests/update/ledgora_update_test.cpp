// The command as a shell runs it: arguments, exit codes, what it says on stderr.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/xbase/text.h"
#include "tests/test_main.h"
#include "update_fixture.h"

namespace xb::update {
namespace {

class LedgoraUpdateCommand : public testing::UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    command_ = test_program::ProgramsFolder() + "/ledgora-update";
    if (!std::filesystem::exists(command_)) GTEST_SKIP() << "ledgora-update is not built";
  }
  // Runs the command with `arguments` (passed through the shell as written); returns its exit
  // code and fills `err` with what it wrote on stderr.
  int RunCommand(const std::string& arguments, std::string* err) {
    const std::string err_file = Path("stderr.txt");
    const std::string line =
        "XB_DISPLAY=terminal " + command_.string() + " " + arguments + " </dev/null >/dev/null 2>" +
        err_file;
    const int status = std::system(line.c_str());
    std::ifstream in(err_file);
    std::stringstream s;
    s << in.rdbuf();
    *err = s.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::path command_;
};

TEST_F(LedgoraUpdateCommand, ExitCodesAndMessages) {
  struct Case {
    const char* name;
    std::string arguments;
    int exit_code;
    std::string said;  // part of stderr
  };
  const std::vector<Case> cases = {
      // Without a data root it says how to call it.
      {"no argument", "", 2,
       "Uso: ledgora-update <carpeta de datos>\nIndique la carpeta de datos de la instalación, "
       "la que contiene EMP, INF y TMP"},
      {"only a runtime switch", "//INFO", 2, "Uso: ledgora-update <carpeta de datos>"},
      // A root no path of the system can name is refused in plain words before anything is read.
      {"a root the code page cannot spell", "'" + root() + "/日本'", 2,
       "El nombre de la carpeta de datos " + root() + "/?? tiene caracteres que el programa no "
       "puede representar (no están en la página de códigos Windows-1252): no se ha actualizado "
       "nada."},
      {"a root with a character no file name holds", "'" + root() + "/a|b'", 2,
       "El nombre de la carpeta de datos " + root() + "/a|b tiene caracteres que no puede llevar "
       "el nombre de un fichero (< > : \" | ? * o caracteres de control): no se ha actualizado "
       "nada."},
      // Nothing is updated and nothing stamped: exit code 2, and the user is told why.
      {"missing root", "//INFO " + root() + "/nada", 2, "no existe o no es accesible"},
      {"missing root, the run's end", "//INFO " + root() + "/nada", 2,
       "No se ha podido abrir la lista de empresas"},
      {"blanks split the argument", "'" + root() + "/nada mas'", 2, "/NADA\\EMP\\ no existe"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(RunCommand(c.arguments, &err), c.exit_code) << c.name;
    EXPECT_NE(err.find(c.said), std::string::npos) << c.name << ": " << err;
  }
}

TEST_F(LedgoraUpdateCommand, StampsADataSetAndReportsProgress) {
  WriteCompanies({{"0001"}, {"0002"}});
  WriteVersionTable("Versionn.dbf", "Ledgora 2011", Date::FromYmd(2011, 6, 15), "9");
  MakeTable("emp/babeltra.dbf",
            {{"COD_EX", 'C', 2, 0}, {"DESCRIP", 'C', 80, 0}, {"COD_INT", 'C', 2, 0},
             {"OPBIEN", 'C', 1, 0}},
            {});
  std::string err;
  EXPECT_EQ(RunCommand(root(), &err), 0) << err;
  EXPECT_NE(err.find("Proceso de Revisión"), std::string::npos) << err;
  EXPECT_NE(err.find("Actualizando empresa  0002: 100%"), std::string::npos)
      << err;
  const auto rows = ReadTable("emp/Versionn.dbf");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1].date(), Date::FromYmd(2011, 8, 1));
  EXPECT_EQ(rows[0][2].text(), "10  ");
}

// A company table another program holds: the run goes on, leaves the data set unstamped, says so
// and ends with exit code 2.
TEST_F(LedgoraUpdateCommand, ATableHeldElsewhereLeavesTheDataSetUnstampedWithExitCodeTwo) {
  WriteCompanies({{"0001"}});
  WriteVersionTable("Versionn.dbf", "Ledgora 2011", Date::FromYmd(2011, 5, 12), "8");
  const std::vector<db::FieldSpec> babeltra = {
      {"COD_EX", 'C', 2, 0}, {"DESCRIP", 'C', 80, 0}, {"COD_INT", 'C', 2, 0}, {"OPBIEN", 'C', 1, 0}};
  MakeTable("emp/babeltra.dbf", babeltra, {});
  MakeFolder("Emp0001");
  MakeTable("Emp0001/Babeltra.dbf", babeltra, {});
  db::UseOptions hold;
  hold.new_area = true;
  hold.alias = "HOLDER";
  ASSERT_TRUE(db::Areas().Use(Path("Emp0001/Babeltra.dbf"), hold));

  std::string err;
  EXPECT_EQ(RunCommand(root(), &err), 2) << err;
  EXPECT_NE(err.find("No se han podido actualizar todas las tablas"), std::string::npos) << err;
  db::Areas().CloseAll();
  const auto rows = ReadTable("emp/Versionn.dbf");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1].date(), Date::FromYmd(2011, 5, 12));
  EXPECT_EQ(rows[0][2].text(), "8   ");
}

// Run from a terminal, the command's tests never wait on it: this program runs them again on a
// terminal of its own that nobody types into (a pseudo-terminal, its controlling terminal and its
// input), and they end as they do anywhere else. A message box of the command waiting for its
// answer would wait for ever.
TEST_F(LedgoraUpdateCommand, ItsTestsRunFromATerminalNeverWaitOnIt) {
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const std::string terminal_name = ::ptsname(terminal);
  const std::string output = Path("tests_on_a_terminal.txt");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A session of its own whose controlling terminal is the pseudo-terminal, as a shell's.
    ::setsid();
    const int input = ::open(terminal_name.c_str(), O_RDWR);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || out < 0) ::_exit(126);
    ::dup2(input, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::execl("/proc/self/exe", "update_test",
            "--gtest_filter=LedgoraUpdateCommand.*-LedgoraUpdateCommand.ItsTestsRunFrom*",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  pid_t ended = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    ::usleep(20'000);
  }
  if (ended == 0) {
    ::kill(-child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ::close(terminal);
  std::ifstream in(output);
  std::stringstream said;
  said << in.rdbuf();
  ASSERT_NE(ended, 0) << "the tests still ran after 60 s, waiting on the terminal:\n" << said.str();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said.str();
  EXPECT_NE(said.str().find("[  PASSED  ]"), std::string::npos) << said.str();
}

}  // namespace
}  // namespace xb::update
