// The update module's utilities called by name, as the steps and stored expressions call them:
// arguments by position, and the failures of CREAINDICE (an alias not open, no table, a key
// that names no field).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/xbase/expression.h"
#include "update/utilities.h"
#include "update_fixture.h"

namespace xb::update {
namespace utilities_by_name {

// Adds, on top of the base fixture, evaluation of expression text and helpers that write a
// one-field client table and open a table under a chosen alias.
class UtilitiesByName : public testing::UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    // The base SetUp has already made emp; create_directories leaves an existing folder as it is.
    MakeFolder("emp");
  }
  // Evaluates `text` with "ROOT" standing for the data root's Windows form.
  Value Eval(std::string text) {
    // Each ROOT becomes Win("") without its trailing backslash: with root /tmp/ledgora-update-ab12
    // it is \tmp\ledgora-update-ab12, so 'ROOT\emp\a.txt' turns into
    // \tmp\ledgora-update-ab12\emp\a.txt before evaluation.
    for (std::size_t at; (at = text.find("ROOT")) != std::string::npos;) {
      text.replace(at, 4, Win("").substr(0, Win("").size() - 1));
    }
    return expr::Evaluate(text);
  }
  void WriteClients(std::string_view relative, const std::vector<std::string>& codes) {
    std::vector<testing::Record> rows;
    for (const auto& c : codes) rows.push_back({Value::Text(c)});
    MakeTable(relative, {{"CODIGO", 'C', 6, 0}}, rows);
  }
  db::WorkArea* OpenAs(std::string_view relative, std::string_view alias) {
    db::UseOptions options;
    options.new_area = true;
    options.alias = std::string(alias);
    // Null when the table does not open, so callers can assert on it.
    if (!db::Areas().Use(Win(relative), options)) return nullptr;
    return db::Areas().Current();
  }
};

TEST_F(UtilitiesByName, FilesAreCopiedMovedAndMadeWithTheirArgumentsByPosition) {
  WriteFile("emp/a.txt", "AAA");
  WriteFile("emp/b.txt", "BBB");
  struct Case {
    const char* name;
    const char* expression;
    bool result;
    const char* b_after;  // emp/b.txt afterwards ("" when gone)
    const char* c_after;  // emp/c.txt afterwards
  };
  // The cases run in order on the same files, each starting from what the previous left: the copy
  // with .T. is refused because b exists, the plain copy overwrites b with AAA, the move onto b
  // fails, and moving b to c leaves b gone and c holding AAA.
  const Case cases[] = {
      {"a copy that may not replace", "COPYFILE('ROOT\\emp\\a.txt', 'ROOT\\emp\\b.txt', .T.)", false,
       "BBB", ""},
      {"a copy that replaces", "COPYFILE('ROOT\\emp\\a.txt', 'ROOT\\emp\\b.txt')", true, "AAA", ""},
      {"a move onto a file that exists", "MOVEFILE('ROOT\\emp\\a.txt', 'ROOT\\emp\\b.txt')", false,
       "AAA", ""},
      {"a move to a new name", "MOVEFILE('ROOT\\emp\\b.txt', 'ROOT\\emp\\c.txt')", true, "",
       "AAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value got = Eval(c.expression);
    ASSERT_TRUE(got.IsLogical());
    EXPECT_EQ(got.logical(), c.result);
    EXPECT_EQ(Exists("emp/b.txt") ? ReadFile("emp/b.txt") : "", c.b_after);
    EXPECT_EQ(Exists("emp/c.txt") ? ReadFile("emp/c.txt") : "", c.c_after);
  }
  // The spaces around ROOT are trimmed off both ends, leaving exactly the root's Windows form.
  EXPECT_EQ(Eval("CURDIRQZ('  ROOT  ')").text(), Win("").substr(0, Win("").size() - 1));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(UtilitiesByName, ATableIsMadeIndexedAndFilledByName) {
  WriteClients("emp/origen.dbf", {"C3", "C1", "C2", "C1"});
  // The table name has no extension, and the structure is an array literal of {name, type, length,
  // decimals}.
  const Value made = Eval("LCREARDBF('ROOT\\emp\\destino', {{'CODIGO', 'C', 6, 0}})");
  ASSERT_TRUE(made.IsLogical());
  EXPECT_TRUE(made.logical());
  EXPECT_TRUE(Eval("LANADEREGSINMETER('ROOT\\emp\\origen.dbf', 'ROOT\\emp\\destino.dbf')").logical());
  EXPECT_EQ(ReadTable("emp/destino.dbf").size(), 4u);
  db::WorkArea* area = OpenAs("emp/destino.dbf", "Destino");
  ASSERT_NE(area, nullptr);
  // CREAINDICE(alias, key, index name, unique, clear order, separate file)
  Eval("CREAINDICE('Destino', 'CODIGO', 'Unico', .T.)");
  const int order = area->CurrentOrder();
  ASSERT_GT(order, 0);
  EXPECT_EQ(area->OrderAt(order)->KeyCount(), 3u) << "a unique tag";
  EXPECT_TRUE(Exists("emp/destino.cdx")) << "the structural index";
  // With the separate-file flag the index name is a full path, so the bag aparte.cdx is made
  // beside the table.
  Eval("CREAINDICE('Destino', 'CODIGO', 'ROOT\\emp\\aparte', .F., .T., .T.)");
  EXPECT_TRUE(Exists("emp/aparte.cdx")) << "a separate index file";
  // All areas are closed first, so CHECKUSE finds no area holding the table or its index.
  db::Areas().CloseAll();
  Eval("CHECKUSE('ROOT\\emp\\destino.dbf')");
  EXPECT_FALSE(Exists("emp/destino.cdx")) << "CHECKUSE erases the table's index file";
  // The table made by LCREARDBF is looked for as destino.Dbf, with that capital D, on a
  // case-sensitive file system.
  EXPECT_TRUE(Exists("emp/destino.Dbf"));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(UtilitiesByName, CreaIndiceOnWhatCannotBeIndexed) {
  WriteClients("emp/clientes.dbf", {"C1"});
  struct Case {
    const char* name;
    const char* expression;
    bool open_table;
    const char* error_operation;  // of the last error that reached the handler
  };
  // An alias that is not open reports the alias itself as the operation; the other two report
  // CREAINDICE.
  const Case cases[] = {
      {"an alias that is not open", "CREAINDICE('Nadie', 'CODIGO', 'Codigo')", true, "Nadie"},
      {"no table in the current area", "CREAINDICE('', 'CODIGO', 'Codigo')", false, "CREAINDICE"},
      {"a key that names no field", "CREAINDICE('Clientes', 'NOHAY', 'Nohay')", true,
       "CREAINDICE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with nothing open and no recorded errors, so errors_.back() can only come
    // from this case.
    db::Areas().CloseAll();
    errors_.clear();
    db::WorkArea* area = c.open_table ? OpenAs("emp/clientes.dbf", "Clientes") : nullptr;
    // After CloseAll, area 1 holds no table, and the empty alias in the expression means the
    // current area.
    if (!c.open_table) db::Areas().Select(1);
    const int selected = db::Areas().current();
    Eval(c.expression);
    // The selection must come back to what it was even when the call fails.
    EXPECT_EQ(db::Areas().current(), selected);
    if (area != nullptr) EXPECT_EQ(area->OrderCount(), 0) << "no tag was made";
    // A key that names no field fails when it is compiled, then the tag's creation fails.
    ASSERT_FALSE(errors_.empty());
    EXPECT_EQ(errors_.back().operation, c.error_operation);
  }
}

}  // namespace utilities_by_name
}  // namespace xb::update
