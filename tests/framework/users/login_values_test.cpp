// The login's values and the per-user map tables as stored expressions meet them, by name: the
// reset at the start of a login, the user's configuration row, the current drive, and the map
// tables' reindex (every tag anew, the old index gone) and erasure.
#include "framework/users/login_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/logged_user.h"
#include "framework/data/record_arrays.h"
#include "framework/data/startup.h"
#include "framework/users/users_tables.h"
#include "platform/db/order.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "tests/framework/users/users_fixture.h"

namespace xb::framework {
namespace login_values_test {

using testing::ScopedFunction;

// Runs the text through the expression evaluator, so each call reaches the functions by the names
// stored expressions use.
Value Eval(std::string_view text) { return expr::Evaluate(text); }

// Flattens an array value into strings for comparison. Texts lose their surrounding blanks and
// other values go through CVALTOCHAR, so a numeric 3 compares as "3". A value that is no array
// gives an empty vector.
std::vector<std::string> Texts(const Value& array) {
  std::vector<std::string> out;
  if (!array.IsArray()) return out;
  for (const Value& v : array.array()->items) {
    out.push_back(v.IsText() ? std::string(TrimBlanks(v.text())) : CVALTOCHAR(v));
  }
  return out;
}

class LoginValuesTest : public testing::UsersTest {};

TEST_F(LoginValuesTest, InitStaticsResetsTheLoginsValuesAndKeepsCodesAlreadySet) {
  LTOVARO(Value::Logical(true));  // the edition with a file code per user
  // What a login left behind.
  Eval("SETLHACERLOGOUT(.T.), LCONFIG(.T.), LISTACTIL(.T.), QZ_AUSUARIO()");
  // These four values are set through the C++ setters, so INITSTATICS has something other than its
  // defaults to clear; each one is checked after the reset.
  SetFileVer(Value::Text("C:\\DATA\\Version.dbf"));
  SetAspVersion(Value::NewArray({Value::NewArray({Value::Text("NVERSION"), Value::Int(3)})}));
  SetLoginAliases("Usuarios1", "Config1");
  SetUserName(Value::Text("Ana"));
  // Both codes start nil before any login. The cases below show a nil code becoming "00" at the
  // reset.
  ASSERT_TRUE(CCODUSUARIO().IsNil()) << "no login yet";
  ASSERT_TRUE(CCODUSER().IsNil());

  Eval("INITSTATICS()");
  struct Case {
    const char* expression;
    const char* shown;  // CVALTOCHAR of the value
  };
  // Each case pairs an expression with its CVALTOCHAR form after the reset. The codes become "00",
  // the user name becomes "Inactivo", the version array empties, QZ_AUSUARIO holds only the code,
  // the flags turn false and the file path turns blank.
  const Case cases[] = {
      {"CCODUSUARIO()", "00"},       {"CCODUSER()", "00"},        {"CUSUARIO()", "Inactivo"},
      {"LEN( ASPVERSION() )", "0"},  {"LEN( QZ_AUSUARIO() )", "1"},
      {"QZ_AUSUARIO()[1]", "00"},    {"LCONFIG()", ".f."},        {"CFILEVER()", ""},
      {"LHACERLOGOUT()", ".f."},     {"LISTACTIL()", ".f."},
  };
  for (const Case& c : cases) {
    // All cases share one EXPECT, so the trace names the expression of the case that fails.
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(CVALTOCHAR(Eval(c.expression)), c.shown);
  }
  // The two login aliases set before the reset are cleared as well.
  EXPECT_EQ(LoginUsersAlias(), "");
  EXPECT_EQ(LoginConfigAlias(), "");

  // A user already known keeps its codes through the next login's reset.
  Eval("CCODUSUARIO('05'), CCODUSER('07'), INITSTATICS()");
  // Once the codes are "05" and "07" they survive the reset, while the user name still returns to
  // "Inactivo".
  EXPECT_EQ(CVALTOCHAR(Eval("CCODUSUARIO()")), "05");
  EXPECT_EQ(CVALTOCHAR(Eval("CCODUSER()")), "07");
  EXPECT_EQ(CVALTOCHAR(Eval("CUSUARIO()")), "Inactivo");
  // Puts the edition back to the fixture's default.
  LTOVARO(Value::Logical(false));
}

TEST_F(LoginValuesTest, ConfigurationRowReadSetAndReloaded) {
  // Registers QZ_ACONFIG for this test's scope. It returns two host fields, each as {name, type,
  // width, decimals}. With these, QZW_CREAUSUARIOS makes Config.dbf and LCONFIG turns true.
  ScopedFunction fields("QZ_ACONFIG", [](Args) {
    const auto field = [](const char* name, const char* type, int width) {
      return Value::NewArray(
          {Value::Text(name), Value::Text(type), Value::Int(width), Value::Int(0)});
    };
    return Value::NewArray({field("CIMPRESORA", "C", 10), field("NCOPIAS", "N", 2)});
  });
  QZW_CREAUSUARIOS(/*create=*/true);
  ASSERT_TRUE(LCONFIG().AsLogical(false));
  // Config.dbf is opened under CONFIG1, the alias later passed to QZ_AUSUARIO. Field 0 holds the
  // user code and the two host fields follow.
  db::WorkArea& config = Open(Data("Config.dbf"), "CONFIG1");
  ASSERT_TRUE(config.Append());
  config.PutField(0, Value::Text("01"));
  config.PutField(1, Value::Text("Laser"));
  config.PutField(2, Value::Int(3));
  config.Unlock();
  config.SetOrder(1);
  config.GoTop();

  // CCODUSER sets the code whose row is looked up. Until a reload, QZ_AUSUARIO() holds this code
  // alone.
  CCODUSER(Value::Text("01"));
  EXPECT_EQ(Texts(Eval("QZ_AUSUARIO()")), (std::vector<std::string>{"01"}))
      << "nothing stored: the code alone";
  // The first argument .T. asks for a reload and the fourth names the alias to read from. The row
  // comes back as the code, CIMPRESORA and NCOPIAS.
  EXPECT_EQ(Texts(Eval("QZ_AUSUARIO(.T., , , 'CONFIG1')")),
            (std::vector<std::string>{"01", "Laser", "3"}));
  struct Case {
    const char* name;
    const char* expression;
    std::vector<std::string> row;
  };
  // The cases run in order and each starts from the row the previous one stored. The 5 set first
  // still shows in the next two cases, because position 1 (the code) and position 4 (past the
  // three fields) change nothing. When a field is set, no reload happens: the result is Color and
  // 5, not Laser and 3. Code 02 has no row, so it gets blank field values.
  const Case cases[] = {
      {"a field set", "QZ_AUSUARIO(, 3, 5)", {"01", "Laser", "5"}},
      {"the code cannot be set", "QZ_AUSUARIO(, 1, '09')", {"01", "Laser", "5"}},
      {"past the row's end nothing is set", "QZ_AUSUARIO(, 4, 'x')", {"01", "Laser", "5"}},
      {"a field set wins over a reload", "QZ_AUSUARIO(.T., 2, 'Color', 'CONFIG1')",
       {"01", "Color", "5"}},
      {"reloaded from the table", "QZ_AUSUARIO(.T., , , 'CONFIG1')", {"01", "Laser", "3"}},
      {"a user without a row: a blank row with its code",
       "CCODUSER('02'), QZ_AUSUARIO(.T., , , 'CONFIG1')", {"02", "", "0"}},
      {"no such table: the code alone", "QZ_AUSUARIO(.T., , , 'NOCONFIG')", {"02"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Texts(Eval(c.expression)), c.row);
    // The row held afterwards must equal what the call returned, so each case's result is the next
    // case's starting row.
    EXPECT_EQ(Texts(Eval("QZ_AUSUARIO()")), c.row) << "what is stored";
  }
  // Reloading through an alias leaves the selected work area as it was.
  EXPECT_EQ(db::Areas().Current(), &config) << "the selected area is kept";

  // Reloaded while another table is selected: the row is the configuration table's.
  CCODUSER(Value::Text("01"));
  // Opening another table selects it, so the reload below must reach the configuration table by
  // its alias, not through the current area.
  db::WorkArea& users = Open(Data("Usuarios.dbf"), "OTHER");
  EXPECT_EQ(Texts(Eval("QZ_AUSUARIO(.T., , , 'CONFIG1')")),
            (std::vector<std::string>{"01", "Laser", "3"}));
  EXPECT_EQ(db::Areas().Current(), &users) << "the selected area is kept";
}

TEST_F(LoginValuesTest, CurrentDrive) {
  struct Case {
    const char* folder;  // relative to drive C:
    const char* drive;
  };
  // Every folder lies under the temporary drive C:, so the letter is "C" at the root, one level
  // down and two levels down.
  const Case cases[] = {{"PROG", "C"}, {"", "C"}, {"PROG/SUB", "C"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // An empty name means the drive's root, which needs no folder. "PROG" is made before
    // "PROG/SUB" because the cases run in order.
    if (*c.folder) MakeFolder(c.folder);
    StartIn(c.folder);
    EXPECT_EQ(Eval("QZCURDRIVE()").AsText(), c.drive);
  }
}

class MapTablesTest : public testing::UsersTest {
 protected:
  // The user's map tables: "MapaCF" with repeated codes and names, "MapaCV" with a repeated code;
  // each with an old index holding a tag of an earlier release.
  void SetUp() override {
    UsersTest::SetUp();
    // Each field spec is {name, type, width, decimals}.
    const std::vector<db::FieldSpec> cf = {{"COD", 'C', 3, 0}, {"NOMBRE", 'C', 20, 0}};
    // The codes are B, A, A, C and "Bancos" appears twice, so duplicates exist in both keys.
    // MapaCV03 below repeats X and leaves VALOR blank.
    MakeTable(Data("MapaCF03.dbf"), cf,
              {{Value::Text("B"), Value::Text("Bancos")},
               {Value::Text("A"), Value::Text("Ventas")},
               {Value::Text("A"), Value::Text("Compras")},
               {Value::Text("C"), Value::Text("Bancos")}});
    MakeTable(Data("MapaCV03.dbf"), {{"COD", 'C', 3, 0}, {"VALOR", 'C', 5, 0}},
              {{Value::Text("X")}, {Value::Text("X")}, {Value::Text("Y")}});
    // Each table gets an index holding the tag VIEJO on COD, which the reindex must drop.
    for (const char* table : {"MapaCF03.dbf", "MapaCV03.dbf"}) {
      Open(Data(table), "OLD", true);
      LIB_INDEXDATA("VIEJO", "COD");
      db::Areas().CloseCurrent();
    }
    // The names file must go with the tables at erasure. The 03 in every name is the user's file
    // code, set below.
    WriteFile("DATA/MapnCF03", "map names");
    LTOVARO(Value::Logical(true));  // the edition with a file code per user
    CCODUSUARIO(Value::Text("03"));
  }
  // The tags of a table's index and the keys each order walks (COD of each record).
  struct Tags {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> keys;
  };
  // Walks orders 1 through OrderCount in index order. For order 2 it reads field 1 (NOMBRE) and
  // for every other order field 0 (COD). The table is then closed, so the next call can open it
  // again under READTAGS.
  Tags TagsOf(const std::string& table) {
    Tags t;
    db::WorkArea& area = Open(Data(table), "READTAGS");
    for (int n = 1; n <= area.OrderCount(); ++n) {
      t.names.emplace_back(area.OrderAt(n)->TagName());
      area.SetOrder(n);
      std::vector<std::string> keys;
      for (area.GoTop(); !area.Eof(); area.Skip()) {
        keys.emplace_back(TrimBlanks(area.GetField(n == 2 ? 1 : 0).AsText()));
      }
      t.keys.push_back(keys);
    }
    db::Areas().CloseCurrent();
    return t;
  }
};

TEST_F(MapTablesTest, ReindexBuildsEveryTagAnew) {
  Eval("NTXMAPAS()");
  const Tags cf = TagsOf("MapaCF03.dbf");
  EXPECT_EQ(cf.names, (std::vector<std::string>{"COD", "NOMBRE"})) << "the old tag is gone";
  ASSERT_EQ(cf.keys.size(), 2u);
  // B, A, A, C yields only A, B, C, so MapaCF's COD tag keeps one entry per key. MapaCV's tag
  // keeps X twice.
  EXPECT_EQ(cf.keys[0], (std::vector<std::string>{"A", "B", "C"})) << "codes unique";
  EXPECT_EQ(cf.keys[1], (std::vector<std::string>{"Bancos", "Compras", "Ventas"}))
      << "names unique";
  const Tags cv = TagsOf("MapaCV03.dbf");
  EXPECT_EQ(cv.names, (std::vector<std::string>{"COD"}));
  ASSERT_EQ(cv.keys.size(), 1u);
  EXPECT_EQ(cv.keys[0], (std::vector<std::string>{"X", "X", "Y"})) << "codes repeat here";
  // The aliases the reindex works under are closed again; AreaOf gives 0 for an alias that is not
  // open.
  EXPECT_EQ(db::Areas().AreaOf("Mapas1"), 0);
  EXPECT_EQ(db::Areas().AreaOf("Mapas2"), 0);
}

TEST_F(MapTablesTest, ReindexSkipsATableThatCannotBeOpened) {
  // Holds MapaCF03.dbf open elsewhere so NTXMAPAS cannot open it. The test checks that the failure
  // is reported and that the other table is still reindexed.
  testing::ExclusiveHolder holder(Path("DATA/MapaCF03.dbf"));
  ASSERT_TRUE(holder.holding());
  Eval("NTXMAPAS()");
  EXPECT_FALSE(messages_.shown.empty()) << "the opener told why";
  EXPECT_EQ(TagsOf("MapaCV03.dbf").names, (std::vector<std::string>{"COD"}))
      << "the other table is reindexed";
  // The blocked table's old index is left on disk untouched.
  EXPECT_TRUE(Exists("DATA/MapaCF03.cdx")) << "the table in use keeps its index";
}

TEST_F(MapTablesTest, ErasureTakesOnlyThatUsersFiles) {
  // User 04's table (no rows) and names file must survive the erasure of user 03's files.
  MakeTable(Data("MapaCF04.dbf"), {{"COD", 'C', 3, 0}, {"NOMBRE", 'C', 20, 0}}, {});
  WriteFile("DATA/MapnCF04", "");
  Eval("DELMAPAS('03')");
  // Both the .dbf and the .cdx of each map table go, along with the names file.
  for (const char* file : {"MapaCF03.dbf", "MapaCF03.cdx", "MapaCV03.dbf", "MapaCV03.cdx",
                           "MapnCF03"}) {
    EXPECT_FALSE(Exists(std::string("DATA/") + file)) << file;
  }
  EXPECT_TRUE(Exists("DATA/MapaCF04.dbf"));
  EXPECT_TRUE(Exists("DATA/MapnCF04"));
}

}  // namespace login_values_test
}  // namespace xb::framework
