// The command as a shell runs it: arguments, exit codes, what it says on stderr.
#include <gtest/gtest.h>
#include <sys/wait.h>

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
        "XB_DISPLAY=terminal " + command_.string() + " " + arguments + " >/dev/null 2>" + err_file;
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

}  // namespace
}  // namespace xb::update
