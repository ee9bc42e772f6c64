// The address book's tables: a fresh folder gets the four with their seed rows and tags (every
// field read back), only what is missing is made, every lost index comes back with the data
// untouched, and the reindex packs and rebuilds each table only once it holds it exclusive,
// called by name as the framework's reindex calls it.
#include "framework/agenda/agenda_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "framework/data/record_arrays.h"
#include "framework/data/startup.h"
#include "framework/data/user_tables.h"
#include "platform/db/dbf_dump.h"
#include "platform/db/index_order.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/table_fixture.h"

namespace xb::framework {
namespace agenda_tables_test {

using namespace xb::literals;

// Drive C: with the start path C:\DATA\.
class AgendaTablesTest : public testing::TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    MakeFolder("DATA");
    CPATHSTART(Value::Text("C:\\DATA\\"));
  }

  static std::string Data(const std::string& name) { return "C:\\DATA\\" + name; }
  std::string Linux(const std::string& name) { return Path("DATA/" + name); }
  bool Exists(const std::string& name) { return std::filesystem::exists(Linux(name)); }
  void Erase(const std::string& name) { std::filesystem::remove(Linux(name)); }

  // Calls a function by name, as the address book and the framework's reindex call it.
  static void Call(const char* name) {
    const FunctionInfo* fn = Functions().Find(name);
    ASSERT_NE(fn, nullptr) << name;
    CallRegisteredOrNil(name);
  }

  // Every record of the table in record order (deleted ones included), as the engine's dump
  // writes them: field by field, so any byte that changed shows.
  std::string Dump(const std::string& table) {
    auto t = db::DbfTable::Open(Linux(table), {.exclusive = false, .read_only = true});
    EXPECT_TRUE(t.ok()) << table;
    if (!t.ok()) return {};
    std::string out = db::DumpHeaderLine(**t) + "\n", record, line;
    for (uint32_t r = 1; r <= (*t)->RecordCount(); ++r) {
      EXPECT_TRUE((*t)->ReadRecord(r, record).ok());
      line.clear();
      EXPECT_TRUE(db::DumpRecordLine(**t, r, record, db::DumpText::kEscaped, line).ok());
      out += line + "\n";
    }
    return out;
  }

  struct Tag {
    std::string name, key, condition;
    bool operator==(const Tag&) const = default;
    friend void PrintTo(const Tag& t, std::ostream* os) {
      *os << t.name << " on " << t.key << " for " << t.condition;
    }
  };
  // The tags of the table's structural index, in order, and whether each agrees with the records.
  std::vector<Tag> Tags(const std::string& table) {
    db::WorkArea& area = Open(Data(table), "TAGS");
    std::vector<Tag> tags;
    for (int i = 1; i <= area.OrderCount(); ++i) {
      const db::Order* o = area.OrderAt(i);
      tags.push_back({std::string(o->TagName()), std::string(o->KeyExpression()),
                      std::string(o->ForExpression())});
    }
    EXPECT_EQ(db::CheckIndexes(area), std::vector<std::string>{}) << table;
    db::Areas().CloseCurrent();
    return tags;
  }
  // The values of `field` in the order `tag` of the table (the records the tag lists).
  std::vector<std::string> InOrder(const std::string& table, const char* tag, const char* field) {
    db::WorkArea& area = Open(Data(table), "ORDERED");
    area.SetOrder(area.OrderByTag(tag));
    std::vector<std::string> values;
    for (area.GoTop(); !area.Eof(); area.Skip()) {
      values.emplace_back(TrimBlanks(area.GetField(area.FieldIndex(field)).AsText()));
    }
    db::Areas().CloseCurrent();
    return values;
  }
  // An address book of the given names (key "K" + position), rows `deleted` deleted, without
  // an index file (an earlier one would describe other rows).
  void MakeContacts(const std::vector<std::string>& names, const std::vector<int>& deleted = {}) {
    std::vector<std::vector<Value>> rows;
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::vector<Value> row(14);
      row[0] = Value::Text(names[i]);
      row[9] = Value::Text("K" + std::to_string(i + 1));
      row[13] = Value::Logical(false);
      for (std::size_t f = 1; f < 13; ++f) {
        if (f != 9) row[f] = Value::Text("");
      }
      rows.push_back(row);
    }
    Erase("Agenda.cdx");
    MakeTable(Data("Agenda.dbf"), AgendaStructure(), rows, deleted);
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& m : messages_.shown) texts.push_back(m.text);
    return texts;
  }
};

const std::string kHeldMessage(
    "Es necesario tener acceso exclusivo al fichero Agenda.dbf. Revise los procesos abiertos"_w);

const std::vector<std::string> kAllFiles = {"Agenda.dbf",  "Agenda.cdx",  "FmtAge1.dbf",
                                            "FmtAge1.cdx", "FmtAge2.dbf", "FmtAge2.cdx",
                                            "FmtAge3.dbf", "FmtAge3.cdx"};

TEST_F(AgendaTablesTest, FreshFolderGetsTheFourTablesWithTheirSeedRowsAndTags) {
  Call("CREAAGENDA");

  for (const std::string& file : kAllFiles) EXPECT_TRUE(Exists(file)) << file;
  EXPECT_FALSE(Exists("Agenda.new"));
  EXPECT_TRUE(Messages().empty());

  struct Case {
    const char* table;
    std::vector<db::FieldSpec> structure;
    std::vector<Tag> tags;
    std::vector<std::vector<Value>> rows;  // every field of every row, in field order
  };
  const auto line = [](const char* text) {
    std::string padded(text);
    padded.resize(60, ' ');
    return std::vector<Value>{Value::Int(1), Value::Text(padded)};
  };
  std::string name = "Formato Etiquetas 1";
  name.resize(40, ' ');
  const Case cases[] = {
      {"Agenda.dbf",
       AgendaStructure(),
       {{"AGENDA", "Upper(cApellidos )", ".NOT. DELETED()"},
        {"AGECLA", "cClave", ".NOT. DELETED()"},
        {"AGEPOS", "cCodPostal", ".NOT. DELETED()"}},
       {}},
      {"FmtAge1.dbf",
       FmtAge1Structure(),
       {{"FMTAGE1", "nCodFmt", ".NOT. DELETED()"}},
       {{Value::Int(1), Value::Text(name), Value::Text("1")}}},
      {"FmtAge2.dbf",
       FmtAge2Structure(),
       {{"FMTAGE2", "nCodFmt", ".NOT. DELETED()"}},
       {line("NOMBRE CLIENTE: <NOMBRE> "), line("DOMICILIO CLIENTE: <DOMICILIO>"),
        line("CODIGO POSTAL: <POSTAL> "), line(""), line(""), line("")}},
      {"FmtAge3.dbf",
       FmtAge3Structure(),
       {{"FMTAGE3", "nCodFmt", ".NOT. DELETED()"}},
       {{Value::Int(1), Value::Num(10.0), Value::Num(10.0), Value::Num(3.0), Value::Num(3.0),
         Value::Int(2), Value::Int(4), Value::Num(50.0), Value::Num(100.0), Value::Num(6.0),
         Value::Num(304.8)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    db::WorkArea& area = Open(Data(c.table), "CHECKED");
    const std::vector<db::FieldDesc>& fields = area.table().Fields();
    ASSERT_EQ(fields.size(), c.structure.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(ToUpper(fields[i].name), ToUpper(c.structure[i].name)) << i;
      EXPECT_EQ(fields[i].type, c.structure[i].type) << fields[i].name;
      EXPECT_EQ(fields[i].width, c.structure[i].width) << fields[i].name;
      EXPECT_EQ(fields[i].decimals, c.structure[i].decimals) << fields[i].name;
    }
    area.SetOrder(0);
    std::size_t r = 0;
    for (area.GoTop(); !area.Eof(); area.Skip(), ++r) {
      ASSERT_LT(r, c.rows.size());
      for (int f = 0; f < area.FieldCount(); ++f) {
        const Value got = area.GetField(f);
        const Value& want = c.rows[r][static_cast<std::size_t>(f)];
        if (want.IsNumber()) {
          EXPECT_DOUBLE_EQ(got.num(), want.num()) << "row " << r + 1 << " " << fields[f].name;
        } else {
          EXPECT_EQ(got.AsText(), want.AsText()) << "row " << r + 1 << " " << fields[f].name;
        }
      }
    }
    EXPECT_EQ(r, c.rows.size());
    db::Areas().CloseCurrent();
    EXPECT_EQ(Tags(c.table), c.tags);
  }
  // The seed's numbers as they are stored, width and decimals included.
  EXPECT_NE(Dump("FmtAge3.dbf").find("|1|10.0|10.0|3.0|3.0|2|4|50.0|100.0|6.0|304.8\n"),
            std::string::npos)
      << Dump("FmtAge3.dbf");
}

TEST_F(AgendaTablesTest, OnlyTheMissingTableIsMadeAndTheOthersKeepTheirRows) {
  Call("CREAAGENDA");
  MakeContacts({"GARCIA", "LOPEZ"});
  Call("CREAAGENDA");  // Agenda's index file is missing now: its tags come back
  const std::string contacts = Dump("Agenda.dbf");
  Erase("FmtAge2.dbf");
  Erase("FmtAge2.cdx");

  Call("CREAAGENDA");

  EXPECT_EQ(Dump("Agenda.dbf"), contacts);
  EXPECT_EQ(InOrder("Agenda.dbf", "Agenda", "cApellidos"),
            (std::vector<std::string>{"GARCIA", "LOPEZ"}));
  EXPECT_EQ(InOrder("FmtAge2.dbf", "FmtAge2", "cLinea").size(), 6u);
}

// Each table's lost index, and only it, is built again; the data stay as they were, byte for byte.
TEST_F(AgendaTablesTest, EveryLostIndexIsRebuiltWithTheDataIntact) {
  for (const char* table : {"Agenda", "FmtAge1", "FmtAge2", "FmtAge3"}) {
    SCOPED_TRACE(table);
    Call("CREAAGENDA");
    // A second format, and its first line deleted, so that the data are more than the seed.
    {
      db::WorkArea& lines = Open(Data("FmtAge2.dbf"), "LINES");
      ASSERT_TRUE(lines.Append());
      lines.PutField(0, Value::Int(2));
      lines.PutField(1, Value::Text("<NIF>"));
      lines.GoTo(1);
      lines.Delete();
      db::Areas().CloseCurrent();
    }
    std::vector<std::string> dumps, indexes;
    for (const char* t : {"Agenda", "FmtAge1", "FmtAge2", "FmtAge3"}) {
      dumps.push_back(Dump(std::string(t) + ".dbf"));
    }
    const std::string lost = std::string(table) + ".cdx";
    Erase(lost);

    Call("CREAAGENDA");

    EXPECT_TRUE(Exists(lost));
    EXPECT_TRUE(Messages().empty());
    std::size_t i = 0;
    for (const char* t : {"Agenda", "FmtAge1", "FmtAge2", "FmtAge3"}) {
      EXPECT_EQ(Dump(std::string(t) + ".dbf"), dumps[i++]) << t;
      EXPECT_EQ(Tags(std::string(t) + ".dbf").size(), std::string(t) == "Agenda" ? 3u : 1u) << t;
    }
    EXPECT_EQ(InOrder("FmtAge2.dbf", "FmtAge2", "cLinea").size(), 6u);  // the deleted one is out
    for (const std::string& file : kAllFiles) Erase(file);
  }
}

TEST_F(AgendaTablesTest, ATableHeldElsewhereKeepsItsStateAfterTheOpenMessage) {
  Call("CREAAGENDA");
  MakeContacts({"GARCIA"});
  const std::string contacts = Dump("Agenda.dbf");
  {
    testing::ExclusiveHolder holder(Linux("Agenda.dbf"));
    ASSERT_TRUE(holder.holding());

    Call("CREAAGENDA");
  }

  EXPECT_EQ(Messages(), std::vector<std::string>{kHeldMessage});
  EXPECT_FALSE(Exists("Agenda.cdx"));
  EXPECT_EQ(Dump("Agenda.dbf"), contacts);
}

TEST_F(AgendaTablesTest, ReindexDropsDeletedContactsAndBuildsTheTagsAnew) {
  Call("CREAAGENDA");
  MakeContacts({"PEREZ", "GARCIA", "ALONSO", "LOPEZ"}, /*deleted=*/{2, 4});
  {
    // A stray tag of an earlier release does not survive the reindex.
    Open(Data("FmtAge1.dbf"), "HEADERS", /*exclusive=*/true);
    LIB_INDEXDATA("Viejo", "cNombFmt");
    db::Areas().CloseCurrent();
  }

  Call("NTXAGENDA");

  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(InOrder("Agenda.dbf", "Agenda", "cApellidos"),
            (std::vector<std::string>{"ALONSO", "PEREZ"}));
  db::WorkArea& area = Open(Data("Agenda.dbf"), "COUNTED");
  EXPECT_EQ(area.RecCount(), 2u);
  db::Areas().CloseCurrent();
  EXPECT_EQ(Tags("Agenda.dbf"), (std::vector<Tag>{{"AGENDA", "Upper( cApellidos )", ".NOT. DELETED()"},
                                                  {"AGECLA", "cClave", ".NOT. DELETED()"},
                                                  {"AGEPOS", "cCodPostal", ".NOT. DELETED()"}}));
  for (const char* t : {"FmtAge1", "FmtAge2", "FmtAge3"}) {
    EXPECT_EQ(Tags(std::string(t) + ".dbf"),
              (std::vector<Tag>{{ToUpper(t), "nCodFmt", ".NOT. DELETED()"}}));
  }
}

TEST_F(AgendaTablesTest, ReindexSkipsAMissingTableSilentlyAndDoesTheOthers) {
  Call("CREAAGENDA");
  MakeContacts({"PEREZ", "GARCIA"}, /*deleted=*/{1});
  Erase("FmtAge2.dbf");
  Erase("FmtAge2.cdx");

  Call("NTXAGENDA");

  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(Exists("FmtAge2.dbf"));
  EXPECT_FALSE(Exists("FmtAge2.cdx"));
  EXPECT_EQ(InOrder("Agenda.dbf", "Agenda", "cApellidos"), std::vector<std::string>{"GARCIA"});
  EXPECT_EQ(Tags("FmtAge3.dbf").size(), 1u);
}

// The framework's reindex reaches the address book's by name.
TEST_F(AgendaTablesTest, TheFrameworkReindexPacksTheAddressBook) {
  Call("CREAAGENDA");
  MakeContacts({"PEREZ", "GARCIA"}, /*deleted=*/{1});
  Call("CREAAGENDA");

  SDEINDEX();

  db::WorkArea& area = Open(Data("Agenda.dbf"), "COUNTED");
  EXPECT_EQ(area.RecCount(), 1u);
  db::Areas().CloseCurrent();
}

// The old index goes only once the table is held exclusive: a table another program holds keeps
// its index and its data.
TEST_F(AgendaTablesTest, ReindexOfATableHeldElsewhereKeepsItsIndexAndData) {
  Call("CREAAGENDA");
  MakeContacts({"PEREZ", "GARCIA"}, /*deleted=*/{1});
  Call("CREAAGENDA");
  const std::string contacts = Dump("Agenda.dbf");
  const std::vector<std::string> ordered = InOrder("Agenda.dbf", "AgeCla", "cClave");
  {
    testing::ExclusiveHolder holder(Linux("Agenda.dbf"));
    ASSERT_TRUE(holder.holding());

    Call("NTXAGENDA");
  }

  EXPECT_EQ(Messages(), std::vector<std::string>{kHeldMessage});
  EXPECT_TRUE(Exists("Agenda.cdx"));
  EXPECT_EQ(Dump("Agenda.dbf"), contacts);
  EXPECT_EQ(InOrder("Agenda.dbf", "AgeCla", "cClave"), ordered);
  EXPECT_EQ(Tags("Agenda.dbf").size(), 3u);
  // The others were done all the same.
  EXPECT_EQ(Tags("FmtAge1.dbf").size(), 1u);
}

// An index whose pages are damaged is what a reindex is for: the table opens without it.
TEST_F(AgendaTablesTest, ReindexReplacesADamagedIndex) {
  Call("CREAAGENDA");
  MakeContacts({"PEREZ", "GARCIA"});
  Call("CREAAGENDA");
  {
    std::fstream cdx(Linux("Agenda.cdx"), std::ios::in | std::ios::out | std::ios::binary);
    const std::string junk(1024, '\x7f');
    cdx.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }

  Call("NTXAGENDA");

  EXPECT_TRUE(fatal_.empty());
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(InOrder("Agenda.dbf", "Agenda", "cApellidos"),
            (std::vector<std::string>{"GARCIA", "PEREZ"}));
}

}  // namespace agenda_tables_test
}  // namespace xb::framework
