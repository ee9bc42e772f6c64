// Index upkeep on the fast paths: writes that leave a tag's key fields alone skip the tag, APPEND
// FROM into a table open exclusive builds the tags once at the end, and a rebuild reads keys made
// of character and date fields straight from the records. Each must leave every tag exactly as
// evaluating the key expressions record by record would.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/cdx_check.h"
#include "platform/db/index_order.h"
#include "platform/db/table_commands.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/sets.h"
#include "tests/platform/db/index_fixture.h"

namespace xb::db::testing {
namespace {

class IndexUpkeep : public IndexFixture {
 protected:
  // Every tag of the standard table that a write can reach: plain and computed keys, a key read
  // through FIELDGET (by number, so only evaluating it shows what it reads), a FOR condition on
  // the deleted flag, and a key on a logical field.
  void IndexEveryKind(WorkArea& a) {
    Index(a, "NAME", "NAME");
    Index(a, "UPNAME", "UPPER( NAME )");
    Index(a, "DATNAME", "DTOS(DAT)+NAME");
    Index(a, "BYNUMBER", "FIELDGET( 2 )");
    Index(a, "LIVE", "NUM", ".NOT. DELETED()");
    Index(a, "FLAG", "FLAG");
  }
};

TEST_F(IndexUpkeep, WritesThatLeaveKeyFieldsAloneKeepEveryTagRight) {
  TableWith("t.dbf", 40);
  WorkArea& a = Open("t.dbf");
  IndexEveryKind(a);
  struct Change {
    const char* name;
    int field;  // -1: delete, -2: recall
    std::function<Value(int)> value;
  };
  const Change changes[] = {
      {"a field no key reads (the memo)", 4, [](int i) { return Value::Memo("note " + std::to_string(i)); }},
      {"a field only the FIELDGET key reads", 1, [](int i) { return Value::Text("N" + std::to_string(100 - i)); }},
      {"the date of a composite key", 2, [](int i) { return Value::FromDate(Date::FromYmd(2012, 1 + i % 12, 1)); }},
      {"the logical key", 3, [](int i) { return Value::Logical(i % 3 == 0); }},
      {"the deleted flag of a FOR condition", -1, nullptr},
      {"the deleted flag back", -2, nullptr},
      {"the same value written again", 1, [](int i) { return Value::Text("N" + std::to_string(100 - i)); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    for (int i = 1; i <= 40; i += 3) {
      a.GoTo(i);
      if (c.field == -1) {
        a.Delete();
      } else if (c.field == -2) {
        a.Recall();
      } else {
        ASSERT_TRUE(a.PutField(c.field, c.value(i)));
      }
    }
    a.Commit();
    ExpectConsistent(a, c.name);
  }
}

TEST_F(IndexUpkeep, AppendFromBuildsTheTagsOfTheTarget) {
  TableWith("src.dbf", 600, {5, 17, 300});
  struct Case {
    const char* name;
    bool shared;
    int already;  // records in the target before the append
    bool set_deleted;
  };
  const Case cases[] = {
      {"exclusive, empty target", false, 0, false},
      {"exclusive, SET DELETED ON", false, 0, true},
      {"exclusive, target larger than the source", false, 900, false},
      {"shared", true, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sets().deleted = c.set_deleted;
    TableWith("dst.dbf", c.already);
    WorkArea& dst = Open("dst.dbf", "DST", c.shared);
    IndexEveryKind(dst);
    if (c.shared) { ASSERT_TRUE(dst.FLock()); }
    ASSERT_TRUE(AppendFrom(dst, Path("src.dbf")));
    const uint32_t expected = static_cast<uint32_t>(c.already) + (c.set_deleted ? 597 : 600);
    EXPECT_EQ(dst.RecCount(), expected);
    EXPECT_EQ(dst.RecNo(), expected);  // on the last record appended
    ExpectConsistent(dst, "after APPEND FROM");
    dst.SetOrder(dst.OrderByTag("LIVE"));
    EXPECT_EQ(dst.KeyCount(false), static_cast<uint32_t>(c.already) + 597);
    Areas().CloseAll();
    std::filesystem::remove(Path("dst.dbf"));
    std::filesystem::remove(Path("dst.cdx"));
    std::filesystem::remove(Path("dst.fpt"));
    Sets().deleted = false;
  }
  EXPECT_TRUE(errors_.empty());
}

// Same-shaped fields come over as their bytes; the others still convert.
TEST_F(IndexUpkeep, AppendFromCopiesSameShapedFieldsAndConvertsTheRest) {
  TableWith("src.dbf", 3);
  CreateTable("dst.dbf", {{"NUM", 'N', 7, 2}, {"NAME", 'C', 10, 0}, {"DAT", 'D', 8, 0}, {"FLAG", 'C', 1, 0}});
  WorkArea& dst = Open("dst.dbf");
  ASSERT_TRUE(AppendFrom(dst, Path("src.dbf")));
  dst.GoTo(2);
  EXPECT_EQ(dst.table().Field(0).width, 7);
  EXPECT_EQ(dst.GetField(0).num(), 2);
  EXPECT_EQ(dst.GetField(1).text(), "R2        ");
  EXPECT_EQ(dst.GetField(2).date(), Date::FromYmd(2011, 1, 2));
  EXPECT_EQ(dst.GetField(3).text(), "F");
  std::string record;
  ASSERT_TRUE(dst.table().ReadRecord(2, record).ok());
  EXPECT_EQ(record.substr(1, 7), "   2.00");
}

// Keys of character fields and DTOS() of date fields are taken from the record's bytes by a
// rebuild; a date field holding something that is not a date must give the empty date's key,
// as evaluating DTOS() does.
TEST_F(IndexUpkeep, RebuildTakesCharacterAndDateKeysFromTheRecords) {
  TableWith("t.dbf", 8);
  WorkArea& a = Open("t.dbf");
  const std::vector<std::string> dates = {"20110105", "        ", "20101340", "2010 1 1",
                                          "00000000", "19991231", "2011010A", "20000229"};
  std::string record;
  for (uint32_t r = 1; r <= dates.size(); ++r) {
    ASSERT_TRUE(a.table().ReadRecord(r, record).ok());
    record.replace(a.table().Field(2).offset, 8, dates[r - 1]);
    ASSERT_TRUE(a.table().WriteRecord(r, record).ok());
  }
  Index(a, "DATNAME", "DTOS( DAT ) + NAME");
  Index(a, "NAMEDAT", "name+dtos(dat)");
  Index(a, "WITHFOR", "DTOS(DAT)", "NUM > 3");
  ExpectConsistent(a, "after INDEX ON");
  ASSERT_TRUE(Reindex(a).ok());
  ExpectConsistent(a, "after REINDEX");
  a.SetOrder(a.OrderByTag("DATNAME"));
  std::vector<int> walk;
  for (a.GoTop(); !a.Eof(); a.Skip(1)) walk.push_back(Num(a));
  // Blank, impossible and malformed dates sort first (blank keys), by name; then real dates.
  EXPECT_EQ(walk, (std::vector<int>{2, 3, 4, 5, 7, 6, 8, 1}));
}

}  // namespace
}  // namespace xb::db::testing

namespace xb::db::testing {
namespace {

// A rebuild of several large tags sorts their keys side by side: each tag comes out whole and in
// order.
TEST_F(IndexUpkeep, ReindexOfSeveralLargeTagsKeepsEachRight) {
  TableWith("t.dbf", 25000);
  WorkArea& a = Open("t.dbf");
  Index(a, "NAME", "NAME");
  Index(a, "DATNAME", "DTOS(DAT)+NAME");
  Index(a, "DESCNUM", "NUM", "", false, true);
  ASSERT_TRUE(Reindex(a).ok());
  ExpectConsistent(a, "after REINDEX");
  a.SetOrder(a.OrderByTag("DESCNUM"));
  a.GoTop();
  EXPECT_EQ(Num(a), 25000);
  EXPECT_EQ(a.KeyCount(false), 25000u);
}

}  // namespace
}  // namespace xb::db::testing
