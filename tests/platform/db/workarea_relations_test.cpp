// Relations between work areas: children follow their parent's every move, by a seek in their
// controlling order or by record number, go to their phantom with it, and a cycle of relations
// stops; the relation functions by name.
#include <gtest/gtest.h>

#include <vector>

#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "tests/platform/db/workarea_fixture.h"

namespace xb::db::testing {
namespace {

class WorkAreaRelations : public WorkAreaFixture {
 protected:
  // Calls a registered function by name.
  static Value Call(const char* name, std::vector<Value> args = {}) {
    const FunctionInfo* fn = Functions().Find(name);
    EXPECT_NE(fn, nullptr) << name;
    return fn ? fn->fn(Args(std::span<Value>(args))) : Value();
  }
  static BlockRef NumKey() {
    return MakeNativeBlock([](Args) { return Areas().Current()->GetField(0); });
  }
};

TEST_F(WorkAreaRelations, ChildrenFollowEveryMoveOfTheirParent) {
  TableWith("padre.dbf", 5);
  TableWith("indexado.dbf", 5);
  TableWith("plano.dbf", 5);
  WorkArea& parent = Open("padre.dbf", "PADRE");
  WorkArea& indexed = Open("indexado.dbf", "INDEXADO");
  // Record r holds NUM 6 - r, so a seek and a GOTO by the same key part ways.
  for (uint32_t r = 1; r <= 5; ++r) {
    indexed.GoTo(r);
    indexed.PutField(0, Value::Int(6 - r));
  }
  IndexOnSpec spec;
  spec.tag = "NUM";
  spec.key = "NUM";
  ASSERT_TRUE(IndexOn(indexed, spec).ok());
  WorkArea& plain = Open("plano.dbf", "PLANO");
  Areas().Select(parent.number());
  ASSERT_TRUE(parent.SetRelation(indexed.number(), NumKey(), "NUM"));
  ASSERT_TRUE(parent.SetRelation(plain.number(), NumKey(), "NUM"));

  struct ParentMove {
    const char* name;
    std::function<void()> move;
    uint32_t indexed_recno, plain_recno;
    bool children_eof;
  };
  const ParentMove steps[] = {
      {"goto 2", [&] { parent.GoTo(2); }, 4, 2, false},
      {"skip", [&] { parent.Skip(1); }, 3, 3, false},
      {"bottom", [&] { parent.GoBottom(); }, 1, 5, false},
      {"past the end", [&] { parent.Skip(1); }, 6, 6, true},
      {"top", [&] { parent.GoTop(); }, 5, 1, false},
  };
  for (const ParentMove& s : steps) {
    s.move();
    EXPECT_EQ(indexed.RecNo(), s.indexed_recno) << s.name;
    EXPECT_EQ(plain.RecNo(), s.plain_recno) << s.name;
    EXPECT_EQ(indexed.Eof(), s.children_eof) << s.name;
    EXPECT_EQ(plain.Eof(), s.children_eof) << s.name;
  }
  const AreaReport report = parent.Report(true);
  ASSERT_EQ(report.relations.size(), 2u);
  EXPECT_EQ(report.relations[0].expression, "NUM");
  EXPECT_EQ(report.relations[0].child_alias, "INDEXADO");
  EXPECT_EQ(report.relations[1].child_alias, "PLANO");
}

TEST_F(WorkAreaRelations, ByNameAndACycleStops) {
  TableWith("a.dbf", 3);
  TableWith("b.dbf", 3);
  WorkArea& a = Open("a.dbf", "A");
  WorkArea& b = Open("b.dbf", "B");
  Areas().Select(a.number());
  Call("DBSETRELATION", {Value::Text("B"), Value(), Value::Text("NUM")});
  EXPECT_EQ(Call("DBRELATION", {Value::Int(1)}).text(), "NUM");
  EXPECT_EQ(Call("DBRSELECT", {Value::Int(1)}).num(), b.number());
  EXPECT_EQ(Call("DBRELATION", {Value::Int(2)}).text(), "");
  // B leads back to A: a move of either ends with both on the same record.
  ASSERT_TRUE(b.SetRelation(a.number(), NumKey(), "NUM"));
  a.GoTo(3);
  EXPECT_EQ(b.RecNo(), 3u);
  b.GoTo(2);
  EXPECT_EQ(a.RecNo(), 2u);
  EXPECT_FALSE(a.SetRelation(a.number(), NumKey(), "NUM")) << "an area is no child of itself";
  Areas().Select(a.number());
  Call("DBCLEARRELATION");
  EXPECT_TRUE(a.relations().empty());
  a.GoTo(1);
  EXPECT_EQ(b.RecNo(), 2u) << "no longer follows";
  // A relation to an area that is not open is refused as a wrong argument.
  Call("DBSETRELATION", {Value::Int(99), Value(), Value::Text("NUM")});
  EXPECT_FALSE(errors_.empty());
  EXPECT_TRUE(a.relations().empty());
}

}  // namespace
}  // namespace xb::db::testing
