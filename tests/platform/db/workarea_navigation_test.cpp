// Navigation over work areas: GO TOP/BOTTOM, SKIP, GOTO, BOF/EOF and the phantom record, SET
// DELETED and filters, as tables of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/sets.h"
#include "tests/platform/db/workarea_fixture.h"

namespace xb::db::testing {
namespace {

// The moves a Step can make; only kSkip and kGoTo read Step::arg, and kTop and kBottom ignore it.
enum class Op { kTop, kBottom, kSkip, kGoTo };

// One move and the area's state right after it. On the phantom record RECNO() is RecCount() + 1,
// so an empty table reports 1 and a table of three reports 4.
struct Step {
  Op op;
  int64_t arg;
  uint32_t recno;  // expected RECNO() after the step
  bool bof;
  bool eof;
};

// A table built with `records` records, the ones listed in `deleted` marked deleted, and a list of
// steps run against it in order.
struct NavCase {
  const char* name;
  int records;
  std::vector<int> deleted;
  bool set_deleted;
  // For example, a modulo of 2 over 7 records shows 2, 4 and 6: GO TOP lands on 2, and SKIP 2 from
  // 4 passes 6 and reaches the phantom 8.
  int filter_modulo;  // 0: no filter; else NUM % filter_modulo == 0 is visible
  std::vector<Step> steps;
};

class WorkAreaNavigation : public WorkAreaFixture {};

TEST_F(WorkAreaNavigation, FollowsTheXbaseRules) {
  // In "deleted records hidden", records 1, 2 and 5 are deleted, so only 3 and 4 are visible. SKIP
  // -1 from 3 stays on 3 and sets BOF. GOTO 2 still lands on a hidden record, and SKIP 1 from
  // there goes on to 3. In "every record deleted", GOTO 2 likewise reaches a record that GO TOP
  // cannot.
  const std::vector<NavCase> cases = {
      {"empty table",
       0,
       {},
       false,
       0,
       {{Op::kTop, 0, 1, true, true},
        {Op::kBottom, 0, 1, true, true},
        {Op::kSkip, 1, 1, false, true},
        {Op::kSkip, -1, 1, true, true},
        {Op::kGoTo, 1, 1, false, true}}},
      {"walk of three",
       3,
       {},
       false,
       0,
       {{Op::kTop, 0, 1, false, false},
        {Op::kSkip, 1, 2, false, false},
        {Op::kSkip, 1, 3, false, false},
        {Op::kSkip, 1, 4, false, true},
        {Op::kSkip, 1, 4, false, true},
        {Op::kSkip, -1, 3, false, false},
        {Op::kSkip, -5, 1, true, false},
        {Op::kSkip, 2, 3, false, false},
        {Op::kBottom, 0, 3, false, false},
        {Op::kSkip, 7, 4, false, true}}},
      {"skip back from the phantom reaches the last record",
       3,
       {},
       false,
       0,
       {{Op::kGoTo, 99, 4, false, true},
        {Op::kSkip, -1, 3, false, false},
        {Op::kGoTo, 0, 4, false, true},
        {Op::kSkip, -3, 1, false, false}}},
      {"deleted records shown with SET DELETED OFF",
       5,
       {2, 5},
       false,
       0,
       {{Op::kTop, 0, 1, false, false},
        {Op::kSkip, 1, 2, false, false},
        {Op::kBottom, 0, 5, false, false}}},
      {"deleted records hidden with SET DELETED ON",
       5,
       {1, 2, 5},
       true,
       0,
       {{Op::kTop, 0, 3, false, false},
        {Op::kSkip, 1, 4, false, false},
        {Op::kSkip, 1, 6, false, true},
        {Op::kSkip, -1, 4, false, false},
        {Op::kSkip, -1, 3, false, false},
        {Op::kSkip, -1, 3, true, false},
        {Op::kBottom, 0, 4, false, false},
        {Op::kGoTo, 2, 2, false, false},
        {Op::kSkip, 1, 3, false, false}}},
      {"every record deleted with SET DELETED ON",
       3,
       {1, 2, 3},
       true,
       0,
       {{Op::kTop, 0, 4, true, true},
        {Op::kBottom, 0, 4, true, true},
        {Op::kSkip, -1, 4, true, true},
        {Op::kGoTo, 2, 2, false, false},
        {Op::kSkip, 1, 4, false, true}}},
      {"filter shows even numbers",
       7,
       {},
       false,
       2,
       {{Op::kTop, 0, 2, false, false},
        {Op::kSkip, 1, 4, false, false},
        {Op::kSkip, 2, 8, false, true},
        {Op::kBottom, 0, 6, false, false},
        {Op::kSkip, -5, 2, true, false}}},
      {"filter and SET DELETED together",
       9,
       {3, 6},
       true,
       3,
       {{Op::kTop, 0, 9, false, false},
        {Op::kSkip, -1, 9, true, false},
        {Op::kSkip, 1, 10, false, true}}},
      {"filter that nothing passes",
       4,
       {},
       false,
       10,
       {{Op::kTop, 0, 5, true, true}, {Op::kSkip, -1, 5, true, true}}},
  };

  for (const NavCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A previous case may have left SET DELETED on. It is reset before the table is made and
    // opened, and set to this case's value only afterwards.
    Sets().deleted = false;
    // Each case gets its own file, named from its position in `cases` (nav0.dbf, nav1.dbf, ...),
    // because `&c - cases.data()` is the element's index.
    const std::string file = std::string("nav") + std::to_string(&c - cases.data()) + ".dbf";
    TableWith(file, c.records, c.deleted);
    WorkArea& area = Open(file);
    Sets().deleted = c.set_deleted;
    if (c.filter_modulo != 0) {
      const int m = c.filter_modulo;
      // The block captures the area by pointer and the modulo by value. It reads field 0 (NUM) of
      // whatever record the area is testing.
      WorkArea* a = &area;
      area.SetFilter(MakeNativeBlock([a, m](Args) {
                       return Value::Logical(static_cast<int>(a->GetField(0).num()) % m == 0);
                     }),
                     "NUM % " + std::to_string(m) + " == 0");
    }
    // Counts steps for the failure messages only.
    int i = 0;
    for (const Step& s : c.steps) {
      switch (s.op) {
        case Op::kTop: area.GoTop(); break;
        case Op::kBottom: area.GoBottom(); break;
        case Op::kSkip: area.Skip(s.arg); break;
        case Op::kGoTo: area.GoTo(s.arg); break;
      }
      EXPECT_EQ(area.RecNo(), s.recno) << "step " << i;
      EXPECT_EQ(area.Bof(), s.bof) << "step " << i;
      EXPECT_EQ(area.Eof(), s.eof) << "step " << i;
      ++i;
    }
    // Closes this case's table before the next case opens its own.
    Areas().CloseCurrent();
  }
  // Checked once for all the cases: none of them may have raised an Error through the fixture's
  // handler.
  EXPECT_TRUE(errors_.empty());
}

// GOTO 3 in a table of two puts the area on the phantom record. Each field then reads as a blank
// of its own type: NUM is 0 with width 5, NAME is ten spaces, DAT is an empty date, FLAG is false
// and NOTE is empty.
TEST_F(WorkAreaNavigation, PhantomRecordReadsBlanksOfEachType) {
  TableWith("t.dbf", 2);
  WorkArea& area = Open("t.dbf");
  area.GoTo(3);
  ASSERT_TRUE(area.Eof());
  EXPECT_EQ(area.RecNo(), 3u);
  EXPECT_EQ(area.RecCount(), 2u);
  Value num = area.GetField(0);
  ASSERT_TRUE(num.IsNumber());
  EXPECT_EQ(num.num(), 0);
  EXPECT_EQ(num.number().width, 5);
  EXPECT_EQ(area.GetField(1).text(), std::string(10, ' '));
  EXPECT_TRUE(area.GetField(2).IsDate());
  EXPECT_TRUE(area.GetField(2).date().empty());
  EXPECT_FALSE(area.GetField(3).AsLogical(true));
  EXPECT_EQ(area.GetField(4).text(), "");
  EXPECT_FALSE(area.Deleted());
  // Writes on the phantom are ignored.
  EXPECT_FALSE(area.PutField(0, Value::Int(7)));
  EXPECT_EQ(area.RecCount(), 2u);
}

// With SET DELETED ON and all four records deleted, RecCount() still gives 4. KeyCount gives 0
// when filters are respected and 4 when they are not.
TEST_F(WorkAreaNavigation, RecCountCountsDeletedRecords) {
  Sets().deleted = true;
  TableWith("t.dbf", 4, {1, 2, 3, 4});
  WorkArea& area = Open("t.dbf");
  EXPECT_EQ(area.RecCount(), 4u);
  EXPECT_EQ(area.KeyCount(/*respect_filters=*/true), 0u);
  EXPECT_EQ(area.KeyCount(/*respect_filters=*/false), 4u);
}

// A filter given only as text (a null block) is compiled from that text. "NUM > 4" over six
// records makes GO TOP land on 5, and after ClearFilter it lands on 1 again.
TEST_F(WorkAreaNavigation, TextFilterIsCompiledRestricted) {
  TableWith("t.dbf", 6);
  WorkArea& area = Open("t.dbf");
  area.SetFilter(nullptr, "NUM > 4");
  EXPECT_EQ(area.FilterText(), "NUM > 4");
  area.GoTop();
  EXPECT_EQ(Num(area), 5);
  area.ClearFilter();
  area.GoTop();
  EXPECT_EQ(Num(area), 1);

  // An impure function is refused in a filter text: the error is raised and no filter is set.
  area.SetFilter(nullptr, "DBAPPEND() == NIL");
  // The refused filter leaves FilterText() empty. RecCount() is still 6, so DBAPPEND() was never
  // run.
  ASSERT_FALSE(errors_.empty());
  EXPECT_EQ(area.FilterText(), "");
  EXPECT_EQ(area.RecCount(), 6u);
}

// The block is true on FLAG, which WriteRecords sets for odd NUM. LOCATE therefore finds 1 and
// CONTINUE finds 3. From 4, CONTINUE finds 5, and after that nothing: the area ends at EOF with
// FOUND() false.
TEST_F(WorkAreaNavigation, LocateAndContinueFindVisibleMatches) {
  TableWith("t.dbf", 6);
  WorkArea& area = Open("t.dbf");
  WorkArea* a = &area;
  auto odd = MakeNativeBlock([a](Args) { return Value::Logical(a->GetField(3).logical()); });
  EXPECT_TRUE(area.Locate(odd));
  EXPECT_EQ(area.RecNo(), 1u);
  EXPECT_TRUE(area.Continue());
  EXPECT_EQ(area.RecNo(), 3u);
  area.GoTo(4);  // CONTINUE goes on from the record after the current one
  EXPECT_TRUE(area.Continue());
  EXPECT_EQ(area.RecNo(), 5u);
  EXPECT_FALSE(area.Continue());
  EXPECT_TRUE(area.Eof());
  EXPECT_FALSE(area.Found());
}

}  // namespace
}  // namespace xb::db::testing
