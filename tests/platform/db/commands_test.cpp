// Table-level commands over work areas: APPEND FROM with field matching by name and type
// conversion, COPY TO, COPY STRUCTURE, DBCREATE from a structure array, ZAP and PACK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/table_commands.h"
#include "platform/db/workarea.h"
#include "platform/os/fault_env.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/sets.h"
#include "tests/platform/db/workarea_fixture.h"

namespace xb::db::testing {
namespace {

// The fixture provides `TableWith`, `CreateTable`, `Open`, `Path` and the `errors_` list that
// raised errors are collected into.
class Commands : public WorkAreaFixture {};

TEST_F(Commands, AppendFromMatchesFieldsByNameAndConverts) {
  // Three source records, of which record 2 is deleted, as the two cases below show.
  TableWith("src.dbf", 3, {2});
  // The target orders its fields differently, lacks NOTE, has its own EXTRA and other types.
  CreateTable("dst.dbf", {{"EXTRA", 'N', 4, 1},
                          {"NAME", 'C', 2, 0},
                          {"NUM", 'C', 5, 0},
                          {"DAT", 'C', 8, 0},
                          {"FLAG", 'C', 1, 0}});
  struct Case {
    const char* name;
    bool set_deleted;
    uint32_t appended;
  };
  // Both cases reuse one target, which is zapped first, so each counts its appended records from
  // zero.
  for (const Case c : {Case{"deleted records skipped under SET DELETED ON", true, 2},
                       Case{"deleted records come over deleted", false, 3}}) {
    SCOPED_TRACE(c.name);
    Sets().deleted = c.set_deleted;
    WorkArea& dst = Open("dst.dbf");
    ASSERT_TRUE(dst.Zap());
    // The source is named in another case and without its extension, and is still found.
    ASSERT_TRUE(AppendFrom(dst, Path("SRC")));
    EXPECT_EQ(dst.RecCount(), c.appended);
    EXPECT_EQ(dst.RecNo(), c.appended);  // the pointer ends on the last appended record
    dst.GoTo(1);
    // `EXTRA` has no source field and stays 0. `NUM` becomes right-aligned text of width 5, the
    // date becomes YYYYMMDD text, and the logical becomes "T" or "F".
    EXPECT_EQ(dst.GetField(0).num(), 0);
    EXPECT_EQ(dst.GetField(1).text(), "R1");
    EXPECT_EQ(dst.GetField(2).text(), "    1");
    EXPECT_EQ(dst.GetField(3).text(), "20110101");
    EXPECT_EQ(dst.GetField(4).text(), "T");
    if (!c.set_deleted) {
      dst.GoTo(2);
      EXPECT_TRUE(dst.Deleted());
      EXPECT_EQ(dst.GetField(4).text(), "F");
    }
    // Closing here lets the next case reopen the target afresh.
    Areas().CloseCurrent();
  }
  EXPECT_TRUE(errors_.empty());
}

// Numbers, dates and logicals go to text fields and then back into a table of the original types,
// and must come back unchanged.
TEST_F(Commands, AppendFromBackAndForthKeepsValues) {
  TableWith("src.dbf", 2);
  CreateTable("txt.dbf", {{"NUM", 'C', 5, 0}, {"DAT", 'C', 8, 0}, {"FLAG", 'C', 1, 0}});
  WorkArea& txt = Open("txt.dbf");
  ASSERT_TRUE(AppendFrom(txt, Path("src.dbf")));
  Areas().CloseCurrent();
  CreateTable("back.dbf");
  WorkArea& back = Open("back.dbf");
  ASSERT_TRUE(AppendFrom(back, Path("txt.dbf")));
  back.GoTo(2);
  EXPECT_EQ(back.GetField(0).num(), 2);
  EXPECT_EQ(back.GetField(2).date(), Date::FromYmd(2011, 1, 2));
  EXPECT_FALSE(back.GetField(3).logical());
}

TEST_F(Commands, AppendFromWithFieldList) {
  TableWith("src.dbf", 2);
  CreateTable("dst.dbf");
  WorkArea& dst = Open("dst.dbf");
  // The field list matches names regardless of case, and only `NAME` comes over: `NUM` stays 0 and
  // `NAME` keeps its 10-byte padding.
  ASSERT_TRUE(AppendFrom(dst, Path("src.dbf"), {"name"}));
  dst.GoTo(1);
  EXPECT_EQ(dst.GetField(0).num(), 0);
  EXPECT_EQ(dst.GetField(1).text(), "R1        ");
}

TEST_F(Commands, AppendFromMissingSourceIsAnOpenError) {
  CreateTable("dst.dbf");
  WorkArea& dst = Open("dst.dbf");
  // A missing source raises one open error with OS code 2 (file not found) and leaves the target
  // with no records.
  EXPECT_FALSE(AppendFrom(dst, Path("nada.dbf")));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gencode, kGenOpen);
  EXPECT_EQ(errors_[0].oscode, 2);
  EXPECT_EQ(dst.RecCount(), 0u);
}

TEST_F(Commands, AppendFromCarriesMemos) {
  CreateTable("src.dbf");
  WorkArea& src = Open("src.dbf");
  ASSERT_TRUE(src.Append());
  // Field 4 of the default structure is the memo; 500 bytes of memo text must arrive whole.
  src.PutField(4, Value::Text(std::string(500, 'x')));
  Areas().CloseCurrent();
  CreateTable("dst.dbf");
  WorkArea& dst = Open("dst.dbf");
  ASSERT_TRUE(AppendFrom(dst, Path("src.dbf")));
  dst.GoTop();
  EXPECT_EQ(dst.GetField(4).text(), std::string(500, 'x'));
}

TEST_F(Commands, CopyToCopiesVisibleRecordsAndKeepsThePosition) {
  TableWith("src.dbf", 5, {4});
  Sets().deleted = true;
  WorkArea& src = Open("src.dbf");
  src.GoTo(2);
  // Record 4 is deleted and hidden by SET DELETED, so 4 records are copied. The field list order
  // is ignored in favour of the source's field order.
  ASSERT_TRUE(CopyTo(src, Path("copy.dbf"), {"NAME", "num"}));
  // `CopyTo` moves through the source but puts its record pointer back.
  EXPECT_EQ(src.RecNo(), 2u);
  WorkArea& copy = Open("copy.dbf");
  EXPECT_EQ(copy.RecCount(), 4u);
  ASSERT_EQ(copy.FieldCount(), 2);
  EXPECT_EQ(copy.table().Field(0).name, "NUM");  // the source's field order
  copy.GoBottom();
  EXPECT_EQ(copy.GetField(0).num(), 5);
}

TEST_F(Commands, CopyStructureAndDbCreate) {
  TableWith("src.dbf", 3);
  WorkArea& src = Open("src.dbf");
  ASSERT_TRUE(CopyStructure(src, Path("empty.dbf")));
  ASSERT_TRUE(CopyStructure(src, Path("two.dbf"), {"DAT", "NUM"}));
  WorkArea& empty = Open("empty.dbf");
  EXPECT_EQ(empty.RecCount(), 0u);
  EXPECT_EQ(empty.FieldCount(), 5);
  WorkArea& two = Open("two.dbf");
  EXPECT_EQ(two.FieldCount(), 2);

  // The first field name is longer than 10 characters and is cut to "NOMBRELARG"; the lowercase
  // type "c" is upper-cased.
  const Value structure = Value::NewArray(
      {Value::NewArray({Value::Text("NOMBRELARGO12"), Value::Text("c"), Value::Int(20),
                        Value::Int(0)}),
       Value::NewArray({Value::Text("IMPORTE"), Value::Text("N"), Value::Int(16),
                        Value::Int(2)}),
       Value::NewArray({Value::Text("FECHA"), Value::Text("D"), Value::Int(8), Value::Int(0)}),
       Value::NewArray({Value::Text("OK"), Value::Text("L"), Value::Int(1), Value::Int(0)}),
       Value::NewArray({Value::Text("TEXTO"), Value::Text("M"), Value::Int(10), Value::Int(0)})});
  const FunctionInfo* create = Functions().Find("DBCREATE");
  ASSERT_NE(create, nullptr);
  std::vector<Value> args = {Value::Text(Path("nuevo")), structure, Value::Text("ADS"),
                             Value::Logical(true), Value::Text("Nuevo")};
  // With these extra arguments, the new table is left open in the current area under the given
  // alias, upper-cased.
  EXPECT_TRUE(create->fn(Args(args)).logical());
  WorkArea* nuevo = Areas().Current();
  ASSERT_NE(nuevo, nullptr);
  EXPECT_EQ(nuevo->alias(), "NUEVO");
  const Value got = nuevo->Struct();
  const auto& rows = got.array()->items;
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].array()->items[0].text(), "NOMBRELARG");
  EXPECT_EQ(rows[0].array()->items[1].text(), "C");
  EXPECT_EQ(rows[1].array()->items[2].num(), 16);
  EXPECT_EQ(rows[1].array()->items[3].num(), 2);
  EXPECT_EQ(rows[4].array()->items[1].text(), "M");

  // A malformed structure is an argument error.
  std::vector<Value> bad = {Value::Text(Path("malo")), Value::NewArray({Value::Int(1)})};
  // A row that is not a structure row makes `DBCREATE` return false with exactly one argument
  // error.
  EXPECT_FALSE(create->fn(Args(bad)).logical());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gencode, kGenArg);
}

TEST_F(Commands, ZapAndPackNeedTheTableExclusive) {
  TableWith("t.dbf", 5, {2, 4});
  UseOptions shared;
  shared.new_area = true;
  shared.shared = true;
  ASSERT_TRUE(Areas().Use(Path("t.dbf"), shared));
  // `PACK` on a table opened shared is refused with a shared-access error.
  EXPECT_FALSE(Areas().Current()->Pack());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gencode, kGenShared);
  Areas().CloseCurrent();

  WorkArea& area = Open("t.dbf");
  area.GoTo(5);
  // Records 2 and 4 are removed, leaving 3, and the pointer returns to record 1 whatever record it
  // was on before.
  ASSERT_TRUE(area.Pack());
  EXPECT_EQ(area.RecCount(), 3u);
  EXPECT_EQ(area.RecNo(), 1u);
  area.GoBottom();
  EXPECT_EQ(area.GetField(0).num(), 5);
  ASSERT_TRUE(area.Zap());
  EXPECT_EQ(area.RecCount(), 0u);
  // An empty table is at both end-of-file and beginning-of-file.
  EXPECT_TRUE(area.Eof());
  EXPECT_TRUE(area.Bof());
}

TEST_F(Commands, AppendFromFailingAnyWriteLeavesWholeRecords) {
  TableWith("src.dbf", 4);
  // The nth write fails, for n = 1, 2, and so on, until a run in which no fault fires; that run
  // must succeed, and n > 1 proves at least one write was made to fail.
  for (int n = 1;; ++n) {
    SCOPED_TRACE("failing write " + std::to_string(n));
    CreateTable("dst.dbf");
    bool ok;
    bool fired;
    {
      os::FaultInjectionEnv faults(os::Env::Default());
      os::ScopedEnv use(faults);
      WorkArea& dst = Open("dst.dbf");
      // The fault is armed only after the open, so the writes done by opening are not counted.
      faults.FailNth(os::FaultOp::kWrite, n);
      ok = AppendFrom(dst, Path("src.dbf"));
      Areas().CloseCurrent();
      // `Fired` is read inside the block, while the fault env still exists.
      fired = faults.Fired();
    }
    if (!fired) {
      EXPECT_TRUE(ok);
      EXPECT_GT(n, 1);
      break;
    }
    EXPECT_FALSE(errors_.empty());
    // Every failed run must have raised an error. The list is cleared so the reopen below can
    // require none.
    errors_.clear();
    // Whatever came over is whole: records 1..k of the source, in order.
    WorkArea& back = Open("dst.dbf");
    // Reopened without faults, the target must hold source records 1 to k in order, with `NAME`
    // padded to 10 bytes.
    ASSERT_LE(back.RecCount(), 4u);
    int i = 0;
    for (back.GoTop(); !back.Eof(); back.Skip(1)) {
      ++i;
      EXPECT_EQ(back.GetField(0).num(), i);
      EXPECT_EQ(back.GetField(1).text(), "R" + std::to_string(i) + std::string(8, ' '));
    }
    Areas().CloseCurrent();
    ASSERT_TRUE(errors_.empty());
  }
}

}  // namespace
}  // namespace xb::db::testing
