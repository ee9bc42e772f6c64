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
#include "platform/os/io_counts.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/sets.h"
#include "tests/platform/db/index_fixture.h"

namespace xb::db::testing {
namespace {

// APPEND FROM into a target open exclusive (the bulk path) and shared (record by record).
struct AppendCase {
  const char* name;
  bool shared;
  int already;  // records in the target before the append
  bool set_deleted;
};
constexpr AppendCase kAppendCases[] = {
    {"exclusive, empty target", false, 0, false},
    {"exclusive, SET DELETED ON", false, 0, true},
    {"exclusive, target larger than the source", false, 900, false},
    {"shared", true, 10, false},
};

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
  // Writes bytes[r - 1] over field `field` of record r as they stand, whatever they hold.
  void WriteRawField(WorkArea& a, int field, const std::vector<std::string>& bytes) {
    std::string record;
    for (uint32_t r = 1; r <= bytes.size(); ++r) {
      ASSERT_TRUE(a.table().ReadRecord(r, record).ok());
      record.replace(a.table().Field(field).offset, a.table().Field(field).width, bytes[r - 1]);
      ASSERT_TRUE(a.table().WriteRecord(r, record).ok());
    }
  }
  // The target "dst.dbf" of an APPEND FROM case: `c.already` records and every kind of tag, open
  // as the case says, with SET DELETED as it says.
  WorkArea& AppendTarget(const AppendCase& c) {
    Sets().deleted = c.set_deleted;
    TableWith("dst.dbf", c.already);
    WorkArea& dst = Open("dst.dbf", "DST", c.shared);
    IndexEveryKind(dst);
    return dst;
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
  for (const AppendCase& c : kAppendCases) {
    SCOPED_TRACE(c.name);
    WorkArea& dst = AppendTarget(c);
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

// APPEND FROM with an edit: each appended record the area shows is edited before it is written,
// the records already there are not, and the tags hold the edited keys, on the bulk path (a
// table open exclusive) and record by record alike.
TEST_F(IndexUpkeep, AppendFromEditsEachAppendedRecordBeforeItIsWritten) {
  TableWith("src.dbf", 600, {5, 17, 300});
  for (const AppendCase& c : kAppendCases) {
    SCOPED_TRACE(c.name);
    WorkArea& dst = AppendTarget(c);
    if (c.shared) { ASSERT_TRUE(dst.FLock()); }
    uint32_t told = 0;
    std::vector<uint32_t> edited;
    AppendEdit each;
    each.start = [&](uint32_t records) { told = records; };
    each.edit = [&] {
      edited.push_back(dst.RecNo());
      ASSERT_TRUE(dst.PutField(1, Value::Text("E" + std::to_string(dst.RecNo()))));
    };
    ASSERT_TRUE(AppendFrom(dst, Path("src.dbf"), {}, each));
    const uint32_t appended = c.set_deleted ? 597 : 600;
    EXPECT_EQ(told, 600u);
    ASSERT_EQ(edited.size(), appended);
    for (uint32_t i = 0; i < appended; ++i) ASSERT_EQ(edited[i], c.already + 1 + i);
    EXPECT_EQ(dst.RecNo(), c.already + appended);
    Sets().deleted = false;
    std::string record;
    for (uint32_t r = 1; r <= dst.RecCount(); ++r) {
      ASSERT_TRUE(dst.table().ReadRecord(r, record).ok());
      const std::string name = dst.table().GetValue(1, record).value().text();
      ASSERT_EQ(name.rfind("E" + std::to_string(r), 0) == 0, r > static_cast<uint32_t>(c.already))
          << "record " << r << ": " << name;
    }
    ExpectConsistent(dst, "after APPEND FROM with an edit");
    Areas().CloseAll();
    std::filesystem::remove(Path("dst.dbf"));
    std::filesystem::remove(Path("dst.cdx"));
    std::filesystem::remove(Path("dst.fpt"));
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

// A logical field comes over as the value its byte reads as: "T" for T, t, Y and y, "F" for any
// other byte (a blank, "?" or a stray digit too), as reading and writing the value would give.
TEST_F(IndexUpkeep, AppendFromMapsEachLogicalByteAsItsValueReads) {
  const std::string stored = "TtYyFfNn ?1";
  TableWith("src.dbf", static_cast<int>(stored.size()));
  {
    std::vector<std::string> bytes;
    for (char c : stored) bytes.emplace_back(1, c);
    WriteRawField(Open("src.dbf", "SRC"), 3, bytes);
    Areas().CloseAll();
  }
  TableWith("dst.dbf", 0);
  WorkArea& dst = Open("dst.dbf", "DST");
  ASSERT_TRUE(AppendFrom(dst, Path("src.dbf")));
  const uint32_t at = dst.table().Field(3).offset;
  std::string written, record;
  for (uint32_t r = 1; r <= stored.size(); ++r) {
    ASSERT_TRUE(dst.table().ReadRecord(r, record).ok());
    written += record[at];
  }
  EXPECT_EQ(written, "TTTTFFFFFFF");
  EXPECT_TRUE(errors_.empty());
}

// Keys of character fields and DTOS() of date fields are taken from the record's bytes by a
// rebuild; a date field holding something that is not a date must give the empty date's key,
// as evaluating DTOS() does.
TEST_F(IndexUpkeep, RebuildTakesCharacterAndDateKeysFromTheRecords) {
  TableWith("t.dbf", 8);
  WorkArea& a = Open("t.dbf");
  const std::vector<std::string> dates = {"20110105", "        ", "20101340", "2010 1 1",
                                          "00000000", "19991231", "2011010A", "20000229"};
  WriteRawField(a, 2, dates);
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

// The bytes of a date field are the DTOS() key as they stand only when they are the digits of a
// real date; anything else (blanks, zeros, a day past the month's end, the 29th of February of a
// year that is not leap, a month 13, digits and blanks mixed, other characters) is the empty
// date's key, as evaluating DTOS() gives.
TEST_F(IndexUpkeep, RebuildCopiesDateDigitsOnlyWhenTheyAreARealDate) {
  const std::vector<std::string> dates = {
      "20110230", "20110228", "20000229", "19000229", "20040229", "21000229", "00000101", "00010101",
      "99991231", "99991232", "20111301", "20110001", "20110100", "20110131", "20110431", "20110430",
      "        ", "00000000", "2011 101", " 2011010", "2011010 ", "2011-1-1", "2011010\x01", "\xff" "0110101",
      "20111231", "12345678", "09990615", "20111131"};
  TableWith("t.dbf", static_cast<int>(dates.size()));
  WorkArea& a = Open("t.dbf");
  WriteRawField(a, 2, dates);
  Index(a, "DAT", "DTOS(DAT)");
  Index(a, "NAMEDAT", "NAME+DTOS(DAT)");
  ASSERT_TRUE(Reindex(a).ok());
  ExpectConsistent(a, "after REINDEX");
  // The real dates keep their digits, the rest are blank.
  a.SetOrder(a.OrderByTag("DAT"));
  std::vector<std::string> keys;
  for (a.GoTop(); !a.Eof(); a.Skip(1)) keys.push_back(dates[a.RecNo() - 1]);
  const std::vector<std::string> real = {"00010101", "09990615", "20000229", "20040229", "20110131",
                                         "20110228", "20110430", "20111231", "99991231"};
  ASSERT_EQ(keys.size(), dates.size());
  EXPECT_EQ(std::vector<std::string>(keys.end() - static_cast<std::ptrdiff_t>(real.size()), keys.end()), real);
}

// Numeric and date keys, and STR() of numeric fields, are taken from the record's bytes too; a
// numeric field holding blanks, leading zeros, decimals, a minus zero or a number too wide for
// STR()'s width must give the key evaluating the expression gives.
TEST_F(IndexUpkeep, RebuildTakesNumericKeysFromTheRecords) {
  TableWith("t.dbf", 9);
  WorkArea& a = Open("t.dbf");
  const std::vector<std::string> numbers = {"    7", "00012", "  3.7", "     ", "   -0",
                                            "  -45", "99999", " 12x4", "    0"};
  std::string record;
  for (uint32_t r = 1; r <= numbers.size(); ++r) {
    ASSERT_TRUE(a.table().ReadRecord(r, record).ok());
    record.replace(a.table().Field(0).offset, 5, numbers[r - 1]);
    if (r == 4) record.replace(a.table().Field(2).offset, 8, "        ");
    ASSERT_TRUE(a.table().WriteRecord(r, record).ok());
  }
  Index(a, "NUM", "NUM");
  Index(a, "DAT", "DAT");
  Index(a, "STRDAT", "STR( NUM, 5 ) + DTOS( DAT )");
  Index(a, "NARROW", "STR(NUM,3)+NAME");
  Index(a, "WIDE", "str(num,8)");
  ExpectConsistent(a, "after INDEX ON");
  ASSERT_TRUE(Reindex(a).ok());
  ExpectConsistent(a, "after REINDEX");
  a.SetOrder(a.OrderByTag("NUM"));
  std::vector<int> walk;
  for (a.GoTop(); !a.Eof(); a.Skip(1)) walk.push_back(static_cast<int>(a.RecNo()));
  EXPECT_EQ(walk, (std::vector<int>{6, 4, 5, 9, 3, 1, 2, 8, 7}));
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

namespace xb::db::testing {
namespace {

// REPLACE ALL block by block: every visible record is changed (over more than one block), hidden
// ones are left alone, a tag is built anew only when a key it reads changed, and every tag agrees
// with the records afterwards.
TEST_F(IndexUpkeep, ReplaceAllChangesEveryVisibleRecordAndKeepsTheTagsRight) {
  constexpr int kRecords = 32000;  // more than 1 MiB of records
  const std::vector<int> deleted = {2, 17, 31999};
  TableWith("base.dbf", kRecords, deleted);
  struct Case {
    const char* name;
    int field;  // 1 NAME (read by a tag), 2 DAT (read by none)
    bool set_deleted;
    const char* filter;
    bool key_changed;
  };
  const Case cases[] = {
      {"a field no tag reads", 2, false, "", false},
      {"a field a tag reads", 1, false, "", true},
      {"SET DELETED ON", 2, true, "", false},
      {"with a filter", 1, false, "NUM > 30000", true},
  };
  const Value changed_date = Value::FromDate(Date::FromYmd(1999, 12, 31));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* ext : {".dbf", ".fpt"}) {
      std::filesystem::copy_file(Path(std::string("base") + ext), Path(std::string("t") + ext),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove(Path("t.cdx"));
    Sets().deleted = c.set_deleted;
    WorkArea& a = Open("t.dbf");
    Index(a, "NAME", "NAME");
    Index(a, "LIVE", "NUM", ".NOT. DELETED()");
    if (*c.filter != '\0') a.SetFilter(nullptr, c.filter);
    const uint64_t rewrites = os::ProcessIoCounts().index_rewrites.load();
    int edited = 0;
    ASSERT_TRUE(a.ReplaceAll([&] {
      ++edited;
      if (c.field == 1) {
        a.PutField(1, Value::Text("Z" + std::to_string(kRecords - Num(a))));
      } else {
        a.PutField(2, changed_date);
      }
    }));
    EXPECT_TRUE(a.Eof());
    EXPECT_EQ(os::ProcessIoCounts().index_rewrites.load() - rewrites, c.key_changed ? 1u : 0u);
    a.ClearFilter();
    Sets().deleted = false;
    int visible = 0;
    std::string record;
    for (uint32_t r = 1; r <= kRecords; ++r) {
      ASSERT_TRUE(a.table().ReadRecord(r, record).ok());
      const bool hidden = (c.set_deleted && DbfTable::IsDeleted(record)) ||
                          (*c.filter != '\0' && r <= 30000);
      visible += hidden ? 0 : 1;
      const Value name = a.table().GetValue(1, record).value();
      const Value date = a.table().GetValue(2, record).value();
      const bool name_changed = name.text()[0] == 'Z';
      const bool date_changed = date.date() == changed_date.date();
      ASSERT_EQ(name_changed, !hidden && c.field == 1) << "record " << r;
      ASSERT_EQ(date_changed, !hidden && c.field == 2) << "record " << r;
    }
    EXPECT_EQ(edited, visible);
    ExpectConsistent(a, "after REPLACE ALL");
    Areas().CloseAll();
  }
  EXPECT_TRUE(errors_.empty());
}

// The lowest record among the keys from a key's place on, read from the index's leaves, is that of
// a walk over the records; REPLACE from it visits the records from it on.
TEST_F(IndexUpkeep, LowestRecordFromAKeyAndAPassFromThere) {
  constexpr int kRecords = 3000;  // several leaves
  TableWith("t.dbf", kRecords);
  WorkArea& a = Open("t.dbf");
  const Date base = Date::FromYmd(2010, 1, 1);
  std::vector<int> day(kRecords + 1);
  for (int r = 1; r <= kRecords; ++r) {
    day[r] = r * 7919 % kRecords;  // every day once, out of record order
    a.GoTo(r);
    ASSERT_TRUE(a.PutField(2, Value::FromDate(Date::FromJulian(base.julian() + day[r]))));
  }
  a.Commit();
  Index(a, "DAT", "DAT");
  Index(a, "NAME", "NAME");
  for (const int from_day : {-5, 0, 1, 1234, kRecords - 1, kRecords}) {
    SCOPED_TRACE(from_day);
    uint32_t expected = 0;
    for (int r = kRecords; r >= 1; --r) {
      if (day[r] >= from_day) expected = static_cast<uint32_t>(r);
    }
    a.SetOrder(a.OrderByTag("DAT"));
    const std::optional<uint32_t> lowest =
        a.LowestRecordFrom(Value::FromDate(Date::FromJulian(base.julian() + from_day)));
    ASSERT_TRUE(lowest.has_value());
    EXPECT_EQ(*lowest, expected);
  }
  // Keys changed since the tag was written are read as they are now.
  a.SetOrder(a.OrderByTag("DAT"));
  a.GoTo(5);
  ASSERT_TRUE(a.PutField(2, Value::FromDate(Date::FromJulian(base.julian() + kRecords + 10))));
  a.GoTo(1);
  EXPECT_EQ(a.LowestRecordFrom(Value::FromDate(Date::FromJulian(base.julian() + kRecords))),
            std::optional<uint32_t>(5));
  a.SetOrder(a.OrderByTag("NAME"));  // "R1", "R10", "R100", ... as text
  EXPECT_EQ(a.LowestRecordFrom(Value::Text("R9")), std::optional<uint32_t>(9));
  EXPECT_EQ(a.LowestRecordFrom(Value::Text("S")), std::optional<uint32_t>(0));
  // Orders that cannot tell from their keys alone, and no order at all.
  auto* name_order = dynamic_cast<CdxOrder*>(a.OrderAt(a.CurrentOrder()));
  ASSERT_NE(name_order, nullptr);
  name_order->SetScope(true, Value::Text("R5"));
  EXPECT_EQ(a.LowestRecordFrom(Value::Text("R9")), std::nullopt);
  name_order->SetScope(true, Value());
  Index(a, "DOWN", "NAME", "", false, /*descending=*/true);
  a.SetOrder(a.OrderByTag("DOWN"));
  EXPECT_EQ(a.LowestRecordFrom(Value::Text("R9")), std::nullopt);
  a.SetOrder(0);
  EXPECT_EQ(a.LowestRecordFrom(Value::Text("R9")), std::nullopt);

  std::vector<uint32_t> visited;
  ASSERT_TRUE(a.ReplaceAll([&] { visited.push_back(a.RecNo()); }, 2990));
  std::vector<uint32_t> rest(11);
  for (uint32_t i = 0; i < rest.size(); ++i) rest[i] = 2990 + i;
  EXPECT_EQ(visited, rest);
  EXPECT_TRUE(errors_.empty());
}

// REPLACE ALL needs the table to itself: in shared use it is refused and nothing is written.
TEST_F(IndexUpkeep, ReplaceAllRefusesASharedTable) {
  TableWith("t.dbf", 5);
  WorkArea& a = Open("t.dbf", "T", /*shared=*/true);
  bool called = false;
  EXPECT_FALSE(a.ReplaceAll([&] { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_FALSE(errors_.empty());
  errors_.clear();
}

}  // namespace
}  // namespace xb::db::testing
