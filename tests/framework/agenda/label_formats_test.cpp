// Label formats written and deleted: every stored field of a new format read back, an existing
// format's line rows rewritten in place (extra rows appended, surplus ones deleted), and a lock
// or an append refused by another user half-way: the timed retry, its message, and not a byte
// written.
#include "framework/agenda/label_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/dbf_dump.h"
#include "tests/framework/agenda/labels_fixture.h"

namespace xb::framework {
namespace label_formats_test {

using namespace xb::literals;

const std::string kLockMessage("El registro que se intenta procesar está bloqueado"_w);

class LabelFormatsTest : public testing::LabelsTest {
 protected:
  // The table as the engine's dump writes it: every record, deleted ones included.
  std::string Dump(const std::string& table) {
    auto t = db::DbfTable::Open(Path("DATA/" + table), {.exclusive = false, .read_only = true});
    EXPECT_TRUE(t.ok()) << table;
    if (!t.ok()) return {};
    std::string out, record, line;
    for (uint32_t r = 1; r <= (*t)->RecordCount(); ++r) {
      EXPECT_TRUE((*t)->ReadRecord(r, record).ok());
      line.clear();
      EXPECT_TRUE(db::DumpRecordLine(**t, r, record, db::DumpText::kEscaped, line).ok());
      out += line + "\n";
    }
    return out;
  }
  std::string DumpAll() { return Dump("FmtAge1.dbf") + Dump("FmtAge2.dbf") + Dump("FmtAge3.dbf"); }

  static LabelFormat Sample(int code) {
    LabelFormat f;
    f.nCodFmt = code;
    f.cNombFmt = "Sobres grandes";
    f.nFont = 3;
    f.aLines = {"<NOMBRE>", "<DOMICILIO>", "<POSTAL> <POBLACION>", "<PROVINCIA>", "", "NIF <NIF>"};
    f.layout = LabelLayout{12.5, 7.0, 2.5, 4.0, 3, 8, 36.0, 70.0, 4.5, 297.0};
    return f;
  }
  // Puts FmtAge1 of `tables` on format `code`'s header row.
  static void OnFormat(LabelFormatTables& tables, int code) {
    tables.headers().SetOrder(1);
    ASSERT_TRUE(tables.headers().Seek(Value::Int(code), false));
  }
};

TEST_F(LabelFormatsTest, ANewFormatStoresEveryField) {
  LabelFormatTables tables;
  ASSERT_TRUE(tables.ok());

  ASSERT_TRUE(ACTETIQ(tables, Sample(2), /*is_new=*/true));

  EXPECT_EQ(Dump("FmtAge1.dbf"),
            "1| |1|Formato Etiquetas 1|1\n2| |2|Sobres grandes|\\x03\n");
  EXPECT_EQ(Column("FmtAge2.dbf", "nCodFmt"),
            (std::vector<std::string>{"1", "1", "1", "1", "1", "1", "2", "2", "2", "2", "2", "2"}));
  EXPECT_EQ(Column("FmtAge2.dbf", "cLinea"),
            (std::vector<std::string>{"NOMBRE CLIENTE: <NOMBRE>", "DOMICILIO CLIENTE: <DOMICILIO>",
                                      "CODIGO POSTAL: <POSTAL>", "", "", "", "<NOMBRE>",
                                      "<DOMICILIO>", "<POSTAL> <POBLACION>", "<PROVINCIA>", "",
                                      "NIF <NIF>"}));
  EXPECT_EQ(Dump("FmtAge3.dbf"), "1| |1|10.0|10.0|3.0|3.0|2|4|50.0|100.0|6.0|304.8\n"
                                 "2| |2|12.5|7.0|2.5|4.0|3|8|36.0|70.0|4.5|297.0\n");
  // And read back as the labels read it.
  const LabelFormat read = ReadLabelFormat(tables, 2);
  EXPECT_EQ(read.nFont, 3);
  EXPECT_EQ(read.cNombFmt.substr(0, 14), "Sobres grandes");
  ASSERT_TRUE(read.layout.has_value());
  EXPECT_EQ(read.layout->nRowsPage, 8);
  EXPECT_DOUBLE_EQ(read.layout->nInter, 4.5);
  EXPECT_TRUE(Messages().empty());
}

// The rows stay where they are: the same records hold the new lines; a format with fewer rows
// gets the missing ones appended, one with more has the surplus deleted.
TEST_F(LabelFormatsTest, AnExistingFormatIsRewrittenInPlace) {
  struct Case {
    const char* name;
    int rows_before;  // line rows of format 1 before the rewrite
    std::vector<std::string> codes_after;  // nCodFmt of every record, "*" for a deleted one
  };
  const Case cases[] = {
      {"six rows", 6, {"1", "1", "1", "1", "1", "1"}},
      {"four rows: two appended", 4, {"1", "1", "1", "1", "1", "1"}},
      {"eight rows: two deleted", 8, {"1", "1", "1", "1", "1", "1", "*1", "*1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      db::WorkArea& lines = Open(Data("FmtAge2.dbf"), "LINES", /*exclusive=*/true);
      for (int i = 6; i < c.rows_before; ++i) {
        ASSERT_TRUE(lines.Append());
        lines.PutField(0, Value::Int(1));
      }
      for (int i = c.rows_before; i < 6; ++i) {
        lines.GoTo(static_cast<uint32_t>(i + 1));
        lines.Delete();
      }
      if (c.rows_before < 6) lines.Pack();
      db::Areas().CloseCurrent();
    }
    {
      LabelFormatTables tables;
      ASSERT_TRUE(tables.ok());
      OnFormat(tables, 1);
      LabelFormat f = Sample(1);
      ASSERT_TRUE(ACTETIQ(tables, f, /*is_new=*/false));
    }
    EXPECT_EQ(Column("FmtAge2.dbf", "nCodFmt"), c.codes_after);
    std::vector<std::string> lines = Column("FmtAge2.dbf", "cLinea");
    lines.resize(6);
    EXPECT_EQ(lines, (std::vector<std::string>{"<NOMBRE>", "<DOMICILIO>", "<POSTAL> <POBLACION>",
                                               "<PROVINCIA>", "", "NIF <NIF>"}));
    EXPECT_EQ(Dump("FmtAge3.dbf"), "1| |1|12.5|7.0|2.5|4.0|3|8|36.0|70.0|4.5|297.0\n");
    EXPECT_EQ(Column("FmtAge1.dbf", "cNombFmt"), std::vector<std::string>{"Sobres grandes"});
    // Back to the seed for the next case.
    for (const char* file : {"FmtAge1.dbf", "FmtAge1.cdx", "FmtAge2.dbf", "FmtAge2.cdx",
                             "FmtAge3.dbf", "FmtAge3.cdx"}) {
      std::filesystem::remove(Path("DATA/") + file);
    }
    CREAAGENDA();
  }
}

// Another user holds one row of the format: after the usual second of retries and its message,
// nothing is written (the rewrite never leaves a format without its lines), and no lock stays.
TEST_F(LabelFormatsTest, ARefusedLockWritesNothing) {
  struct Case {
    const char* name;
    const char* table;
    uint32_t held;  // the record another user holds
    bool is_new;
  };
  const Case cases[] = {
      {"the fourth line row", "FmtAge2.dbf", 4, false},
      {"the first line row", "FmtAge2.dbf", 1, false},
      {"the layout row", "FmtAge3.dbf", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t seen = Messages().size();
    const std::string before = DumpAll();
    {
      LabelFormatTables tables;
      ASSERT_TRUE(tables.ok());
      OnFormat(tables, 1);
      db::WorkArea& other = Open(Data(c.table), "OTHERUSER");
      other.GoTo(c.held);
      ASSERT_TRUE(other.RLock());
      const uint64_t start = Millis();
      EXPECT_FALSE(ACTETIQ(tables, Sample(1), c.is_new));
      EXPECT_GE(Millis() - start, 1000u);
      EXPECT_LE(Millis() - start, 1500u);
      other.Unlock();
      db::Areas().Close(other.number());
    }
    const std::vector<std::string> shown = Messages();
    EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(seen), shown.end()),
              std::vector<std::string>{kLockMessage});
    EXPECT_EQ(DumpAll(), before);
    // Nothing of ours stays locked: another user may now take every row.
    db::WorkArea& check = Open(Data("FmtAge2.dbf"), "CHECK");
    for (uint32_t r = 1; r <= 6; ++r) EXPECT_TRUE(check.LockRecord(r)) << r;
    check.Unlock();
    db::Areas().CloseCurrent();
  }
}

// A new format whose append is refused (another user holds the table): the row appended before
// it (a blank header) is deleted again; no format 2 appears.
TEST_F(LabelFormatsTest, ARefusedAppendLeavesNoFormatBehind) {
  {
    LabelFormatTables tables;
    ASSERT_TRUE(tables.ok());
    db::WorkArea& other = Open(Data("FmtAge3.dbf"), "OTHERUSER");
    ASSERT_TRUE(other.FLock());
    EXPECT_FALSE(ACTETIQ(tables, Sample(2), /*is_new=*/true));
    other.Unlock();
    EXPECT_FALSE(LabelFormatExists(tables, 2));
    EXPECT_FALSE(ReadLabelFormat(tables, 2).layout.has_value());
  }
  EXPECT_EQ(Messages(), std::vector<std::string>{kLockMessage});
  EXPECT_EQ(Column("FmtAge1.dbf", "nCodFmt"), (std::vector<std::string>{"1", "*0"}));
  EXPECT_EQ(Column("FmtAge2.dbf", "nCodFmt").size(), 6u);
}

TEST_F(LabelFormatsTest, DeletingAFormatTakesItsHeaderLinesAndLayout) {
  {
    LabelFormatTables tables;
    ASSERT_TRUE(ACTETIQ(tables, Sample(2), /*is_new=*/true));
  }
  {
    // A line row held elsewhere: nothing goes.
    const std::string before = DumpAll();
    {
      LabelFormatTables tables;
      OnFormat(tables, 1);
      db::WorkArea& other = Open(Data("FmtAge2.dbf"), "OTHERUSER");
      other.GoTo(3);
      ASSERT_TRUE(other.RLock());
      EXPECT_FALSE(DeleteLabelFormat(tables));
      other.Unlock();
      db::Areas().Close(other.number());
    }
    EXPECT_EQ(DumpAll(), before);
  }
  {
    LabelFormatTables tables;
    OnFormat(tables, 1);
    EXPECT_TRUE(DeleteLabelFormat(tables));
  }
  EXPECT_EQ(Column("FmtAge1.dbf", "nCodFmt"), (std::vector<std::string>{"*1", "2"}));
  EXPECT_EQ(Column("FmtAge2.dbf", "nCodFmt"),
            (std::vector<std::string>{"*1", "*1", "*1", "*1", "*1", "*1", "2", "2", "2", "2", "2", "2"}));
  EXPECT_EQ(Column("FmtAge3.dbf", "nCodFmt"), (std::vector<std::string>{"*1", "2"}));
}

}  // namespace label_formats_test
}  // namespace xb::framework
