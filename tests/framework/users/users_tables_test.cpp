// The users, groups, configuration and appearance tables: made on an empty folder with their
// first rows (read back field by field, by the engine's dump and by an independent reader), only
// the missing one made when the other is there, rebuilt and packed on reindex, the users table
// restored from its shadow copy with an index that agrees with it, and the readers of a user's
// flags.
#include "framework/users/users_tables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/data/message_hook.h"
#include "framework/users/incident_log.h"
#include "platform/db/dbf_dump.h"
#include "platform/db/index_order.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "tests/framework/users/users_fixture.h"
#include "tests/test_main.h"

namespace xb::framework {
namespace {

using testing::kTestKey;
using namespace xb::literals;

// The output of a command (its exit code must be 0).
std::string Output(const std::string& command) {
  // Runs the command through the shell with its error output merged in, reading everything in
  // 4096-byte chunks. If popen fails, it returns an empty string and no exit code is checked.
  std::string all;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return all;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) all.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << command << "\n" << all;
  return all;
}

// Returns the whole text when it has no newline, since find gives npos.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The reader script sits beside the directory named by XB_TEST_DATA, which defaults to tests/data.
std::string PythonReaderScript() {
  const char* data = std::getenv("XB_TEST_DATA");
  return std::string(data ? data : "tests/data") + "/../platform/db/read_with_python_dbf.py";
}

class UsersTablesTest : public testing::UsersTest {
 protected:
  // Runs the engine's dump tool on DATA/table, with the path in single quotes for the shell.
  std::string Dump(const std::string& table) {
    return Output(test_program::ProgramsFolder() + "/xbase-dump '" + Path("DATA/" + table) + "'");
  }
  // Only the tool's exit code, checked inside Output, matters to the tests; they ignore its text.
  std::string Check(const std::string& table) {
    return Output(test_program::ProgramsFolder() + "/xbase-check '" + Path("DATA/" + table) + "'");
  }
  // The table as the engine's dump writes it with every byte from 0x80 escaped, as the
  // independent reader prints it.
  std::string EscapedDump(const std::string& table) {
    // Opened shared and read-only, so it reads the table the same way however the program left it.
    auto t = db::DbfTable::Open(Path("DATA/" + table), {.exclusive = false, .read_only = true});
    EXPECT_TRUE(t.ok());
    if (!t.ok()) return {};
    // A header line, then one escaped line for every record from 1 to RecordCount, deleted ones
    // included.
    std::string out = db::DumpHeaderLine(**t) + "\n", record, line;
    for (uint32_t r = 1; r <= (*t)->RecordCount(); ++r) {
      EXPECT_TRUE((*t)->ReadRecord(r, record).ok());
      line.clear();
      EXPECT_TRUE(db::DumpRecordLine(**t, r, record, db::DumpText::kEscaped, line).ok());
      out += line + "\n";
    }
    return out;
  }
  std::string ReadByPython(const std::string& table) {
    return Output("/usr/bin/python3 " + PythonReaderScript() + " '" + Path("DATA/" + table) + "'");
  }
  // A GrpUser of our own with the administrators and one group more.
  void MakeGroups() {
    // Two groups: the administrators "000" and "010".
    MakeTable(Data("GrpUser.dbf"), GrpUserStructure(),
              {{Value::Text("000"), Value::Text("Administradores")},
               {Value::Text("010"), Value::Text("Contables")}});
  }
  // A Usuarios of our own: the supervisor and user "01" of group `group`, row `deleted` deleted.
  void MakeUsers(const std::vector<int>& deleted = {}) {
    // Both users get the blank 20-character password scrambled under the fixture's key. Rows
    // listed in deleted are written as deleted.
    const Value blank = Value::Text(CENCRIPTA200(std::string(20, ' ')));
    MakeTable(Data("Usuarios.dbf"), UsuariosStructure(),
              {{Value::Text("00"), Value::Text("Supervisor"), blank},
               {Value::Text("01"), Value::Text("Ana"), blank}},
              deleted);
  }
};

TEST_F(UsersTablesTest, EmptyFolderGetsUsersGroupsAndColoursWithTheirFirstRows) {
  QZW_CREAUSUARIOS(/*create=*/true);

  const std::vector<std::vector<Value>> users = Rows("Usuarios.dbf");
  ASSERT_EQ(users.size(), 1u);
  const std::string all2(255, '2');
  struct Field {
    const char* name;
    Value value;
  };
  // Every field in table order with its expected value. The access strings are 255 twos each, and
  // the name is padded to its width of 25.
  const Field expected[] = {
      {"cCodigo", Value::Text("00")},
      {"cNombre", Value::Text("Supervisor" + std::string(15, ' '))},
      {"cClave", Value::Text(ENCRYPT(std::string(20, ' '), kTestKey))},
      {"lActivo", Value::Logical(false)},
      {"Accesos1", Value::Text(all2)},
      {"Accesos2", Value::Text(all2)},
      {"Accesos3", Value::Text(all2)},
      {"Accesos4", Value::Text(all2)},
      {"lLogo", Value::Logical(true)},
      {"UltEmpresa", Value::Text("   ")},
      {"Grupo", Value::Text("000")},
      {"UltMatriz", Value::Text("  ")},
      {"ESTADO", Value::Text("1")},
      {"CHGPASS", Value::Logical(true)},
      {"CADUCAPAS", Value::Logical(false)},
      {"DIASVIGEN", Value::Int(0)},
      {"PREAVISO", Value::Int(0)},
      {"PREGUNTA", Value::Text(std::string(200, ' '))},
      {"RESPUESTA", Value::Text(std::string(200, ' '))},
      {"DFECHA", Value::FromDate(Date::FromYmd(2011, 8, 1))},
      {"TRY", Value::Int(3)},
      {"NOCOPIAS", Value::Logical(false)},
      {"LOOK2010", Value::Logical(false)},
      {"LVERESCTLV", Value::Logical(true)},
      {"LPERESCTLV", Value::Logical(true)},
      {"LEXCLIENT", Value::Logical(true)},
      {"LTLVNRESP", Value::Logical(true)},
  };
  // The row must have exactly as many fields as listed, so an added or missing field fails here.
  ASSERT_EQ(users[0].size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_TRUE(ExactEqual(users[0][i], expected[i].value)) << CVALTOCHAR(users[0][i]);
  }
  const std::vector<std::vector<Value>> groups = Rows("GrpUser.dbf");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0][0].text(), "000");
  EXPECT_EQ(groups[0][1].text(), "Administradores" + std::string(10, ' '));
  // Counted as in the groups dump header, index 5 is ACCESOS4, 6 CADUCAPAS, 7 DIASVIGEN and 8
  // PREAVISO.
  EXPECT_EQ(groups[0][5].text(), all2);
  EXPECT_FALSE(groups[0][6].logical());
  EXPECT_EQ(groups[0][7].num(), 30);
  EXPECT_EQ(groups[0][8].num(), 7);
  const std::vector<std::vector<Value>> colours = Rows("ColorW.Dbf");
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_EQ(colours[0][0].text(), "00");
  // No QZ_ACONFIG is registered in this test, so there are no host fields.
  EXPECT_FALSE(LCONFIG().logical()) << "no configuration fields from the host: no Config";
  EXPECT_FALSE(Exists("DATA/Config.dbf"));

  // The fields in order, as the engine's dump and an independent reader see them.
  EXPECT_EQ(FirstLine(Dump("Usuarios.dbf")),
            "#recno|flag|CCODIGO:C:2:0|CNOMBRE:C:25:0|CCLAVE:C:20:0|LACTIVO:L:1:0|"
            "ACCESOS1:C:255:0|ACCESOS2:C:255:0|ACCESOS3:C:255:0|ACCESOS4:C:255:0|LLOGO:L:1:0|"
            "ULTEMPRESA:C:3:0|GRUPO:C:3:0|ULTMATRIZ:C:2:0|ESTADO:C:1:0|CHGPASS:L:1:0|"
            "CADUCAPAS:L:1:0|DIASVIGEN:N:3:0|PREAVISO:N:2:0|PREGUNTA:C:200:0|RESPUESTA:C:200:0|"
            "DFECHA:D:8:0|TRY:N:1:0|NOCOPIAS:L:1:0|LOOK2010:L:1:0|LVERESCTLV:L:1:0|"
            "LPERESCTLV:L:1:0|LEXCLIENT:L:1:0|LTLVNRESP:L:1:0");
  EXPECT_EQ(FirstLine(Dump("GrpUser.dbf")),
            "#recno|flag|CODIGO:C:3:0|DESCRIPC:C:25:0|ACCESOS1:C:255:0|ACCESOS2:C:255:0|"
            "ACCESOS3:C:255:0|ACCESOS4:C:255:0|CADUCAPAS:L:1:0|DIASVIGEN:N:3:0|PREAVISO:N:2:0");
  // For each table, the independent reader's output must match the engine's escaped dump exactly,
  // and the check tool must exit with 0.
  for (const char* table : {"Usuarios.dbf", "GrpUser.dbf", "ColorW.Dbf"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(ReadByPython(table), EscapedDump(table));
    Check(table);
  }
  EXPECT_FALSE(Exists("DATA/Usuarios.new")) << "the table is made under a name of its own";
}

TEST_F(UsersTablesTest, OnlyTheMissingTableIsCreated) {
  MakeGroups();
  // GrpUser already exists with two rows, so only Usuarios is made.
  QZW_CREAUSUARIOS(/*create=*/true);
  ASSERT_TRUE(Exists("DATA/Usuarios.dbf")) << "the users table was missing: made";
  ASSERT_EQ(Rows("Usuarios.dbf").size(), 1u);
  const std::vector<std::vector<Value>> groups = Rows("GrpUser.dbf");
  ASSERT_EQ(groups.size(), 2u) << "the groups there keep their rows";
  EXPECT_EQ(groups[1][0].text(), "010");
  Check("GrpUser.dbf");

  // Removing GrpUser's table and index then makes only GrpUser anew, with its single first row,
  // while the users keep theirs.
  std::filesystem::remove(Path("DATA/GrpUser.dbf"));
  std::filesystem::remove(Path("DATA/GrpUser.cdx"));
  QZW_CREAUSUARIOS(/*create=*/true);
  EXPECT_EQ(Rows("GrpUser.dbf").size(), 1u);
  EXPECT_EQ(Rows("Usuarios.dbf").size(), 1u);
}

TEST_F(UsersTablesTest, ReindexRebuildsEveryIndexAndPacksDeletedRows) {
  MakeGroups();
  MakeUsers(/*deleted=*/{2});
  QZW_CREAUSUARIOS(/*create=*/true);
  // MakeUsers wrote two rows with the second deleted. Rows reads deleted rows too, so a count of 1
  // shows that creating packed the table.
  ASSERT_EQ(Rows("Usuarios.dbf").size(), 1u) << "the index is made over the packed table";
  // A stale index: the rows change behind its back.
  WriteFile("DATA/Usuarios.cdx", "not an index");
  QZW_CREAUSUARIOS(/*create=*/false, /*reindex=*/true);
  for (const char* table : {"Usuarios.dbf", "GrpUser.dbf", "ColorW.Dbf"}) {
    SCOPED_TRACE(table);
    Check(table);
  }
  db::WorkArea& users = Open(Data("Usuarios.dbf"), "U");
  // The users table carries three orders after the rebuild.
  EXPECT_EQ(users.OrderCount(), 3);
  users.SetOrder(2);
  // Seeking "SUPERVISOR" finds the row stored as "Supervisor" under order 2.
  EXPECT_TRUE(users.Seek(Value::Text("SUPERVISOR"), false));
}

TEST_F(UsersTablesTest, ConfigurationTableHasTheHostsFieldsAndOneRowPerUser) {
  // Registers one host field, EMPRESA, three characters wide, so Config.dbf gets made.
  testing::ScopedFunction host("QZ_ACONFIG", [](Args) {
    return Value::NewArray({Value::NewArray(
        {Value::Text("EMPRESA"), Value::Text("C"), Value::Int(3), Value::Int(0)})});
  });
  MakeGroups();
  MakeUsers();
  QZW_CREAUSUARIOS(/*create=*/true);
  EXPECT_TRUE(LCONFIG().logical());
  const std::vector<std::vector<Value>> config = Rows("Config.dbf");
  // One row per user in code order, each with the host field blank.
  ASSERT_EQ(config.size(), 2u);
  EXPECT_EQ(config[0][0].text(), "00");
  EXPECT_EQ(config[1][0].text(), "01");
  EXPECT_EQ(config[1][1].text(), "   ");
  EXPECT_EQ(Rows("ColorW.Dbf").size(), 2u);
  Check("Config.dbf");
}

TEST_F(UsersTablesTest, RestoredUsersTableGetsAnIndexThatAgreesWithIt) {
  MakeGroups();
  MakeUsers();
  QZW_CREAUSUARIOS(/*create=*/true);
  // Makes the shadow copy, Usuarios.seg with its index Usuarios.sgx.
  COMPRUEBAFICHEROUSUARIOS();
  ASSERT_TRUE(Exists("DATA/Usuarios.seg"));
  ASSERT_TRUE(Exists("DATA/Usuarios.sgx"));
  // The shadow copy without its index, and an index of another table left behind.
  std::filesystem::remove(Path("DATA/Usuarios.sgx"));
  std::filesystem::remove(Path("DATA/Usuarios.dbf"));
  MakeTable(Data("Other.dbf"), UsuariosStructure(), {{Value::Text("77"), Value::Text("Otro")}});
  {
    db::WorkArea& other = Open(Data("Other.dbf"), "O", true);
    db::IndexOnSpec spec;
    spec.tag = "Codigo";
    spec.key = "cCodigo";
    ASSERT_TRUE(db::IndexOn(other, spec).ok());
    // A tag the users table never has: the restore must not keep it either.
    spec.tag = "Viejo";
    spec.key = "cNombre";
    ASSERT_TRUE(db::IndexOn(other, spec).ok());
    db::Areas().CloseCurrent();
  }
  // Usuarios.cdx is now another table's index holding 77 and the foreign tag Viejo.
  std::filesystem::copy_file(Path("DATA/Other.cdx"), Path("DATA/Usuarios.cdx"),
                             std::filesystem::copy_options::overwrite_existing);

  // With Usuarios.dbf gone, the second check restores it from the shadow copy. The seeks below
  // prove its index was built from the restored rows, not kept from the copied file.
  COMPRUEBAFICHEROUSUARIOS();
  ASSERT_EQ(Rows("Usuarios.dbf").size(), 2u);
  Check("Usuarios.dbf");
  db::WorkArea& users = Open(Data("Usuarios.dbf"), "U");
  users.SetOrder(1);
  EXPECT_TRUE(users.Seek(Value::Text("01"), false));
  EXPECT_FALSE(users.Seek(Value::Text("77"), false));
  EXPECT_EQ(users.OrderByTag("Viejo"), 0) << "no tag of the other table is left";
}

TEST_F(UsersTablesTest, PermissionFlagsOfAUser) {
  // Records every message box, so the test can confirm that no question showed one.
  ScopedMessageRecorder boxes;
  // The users table does not exist yet, so the answer is false.
  EXPECT_FALSE(LPUEDEVERESCRITORIOTALVANE(Value::Text("00"))) << "no users table";
  QZW_CREAUSUARIOS(/*create=*/true);
  EXPECT_TRUE(LPUEDEVERESCRITORIOTALVANE(Value::Text("00")));
  EXPECT_TRUE(LPUEDEEXCLUSIVOCLIENTES(Value::Text("00")));
  EXPECT_TRUE(LPUEDETALVANERESPONDE(Value::Text("00")));
  EXPECT_FALSE(LPUEDEVERESCRITORIOTALVANE(Value::Text("05"))) << "no such row";
  EXPECT_FALSE(LPUEDEPERSONALIZARESCRITORIOTALVANE(Value::Text("00")))
      << "outside the top edition";
  // Switches to the top edition.
  LTOVARO(Value::Logical(true));
  EXPECT_TRUE(LPUEDEPERSONALIZARESCRITORIOTALVANE(Value::Text("00")));
  // Every question opens the users table under _Usuarios and closes it before returning.
  EXPECT_EQ(db::Areas().AreaOf("_Usuarios"), 0) << "each question closes the table again";
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(UsersTablesTest, NewUserCodes) {
  QZW_CREAUSUARIOS(/*create=*/true);
  db::WorkArea& users = Open(Data("Usuarios.dbf"), "USERSWINDOW");
  // LNOUSER works on the users window's area under this alias. The test checks that the area's row
  // and order survive the calls.
  SetUsersWindowAlias("USERSWINDOW");
  users.SetOrder(2);
  users.GoTop();
  ScopedMessageRecorder boxes;
  struct Case {
    const char* code;
    bool valid;
  };
  // The code "00" already exists. Of the six codes, only "01" and "Z9" pass.
  for (const Case& c : {Case{"01", true}, Case{"Z9", true}, Case{"00", false},
                        Case{"0a", false}, Case{"1", false}, Case{"0-", false}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(LNOUSER(Value::Text(c.code)), c.valid);
  }
  // Each of the four refused codes shows one box.
  ASSERT_EQ(boxes.shown.size(), 4u);
  EXPECT_EQ(boxes.shown[0].text, std::string("Código de usuario no válido o ya existe"_w));
  // Only one row exists, so GoTop in order 2 stands on record 1.
  EXPECT_EQ(users.RecNo(), 1u);
  EXPECT_TRUE(LISADMIN(Value::Text("00")));
  EXPECT_FALSE(LISADMIN(Value::Text("01")));
  // The users window's browse stands where it stood: on its row, in its order.
  EXPECT_EQ(users.RecNo(), 1u);
  EXPECT_FALSE(users.Eof());
  EXPECT_EQ(users.CurrentOrder(), 2);
  SetUsersWindowAlias("");
}

}  // namespace
}  // namespace xb::framework
