// Field access by position and by name, the field host (alias->field), records (append, delete,
// recall), DBSTRUCT and the registered functions over work areas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/field_host.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "tests/platform/db/workarea_fixture.h"

namespace xb::db::testing {
namespace {

// Call looks a registered function up by name and runs it. An unknown name fails the test and
// yields an empty Value instead of calling through null.
class WorkAreaFields : public WorkAreaFixture {
 protected:
  Value Call(const std::string& name, std::vector<Value> args = {}) {
    const FunctionInfo* f = Functions().Find(name);
    EXPECT_NE(f, nullptr) << name;
    if (f == nullptr) return Value();
    return f->fn(Args(args));
  }
};

// Each case writes one value and checks it in the buffer. It then commits and re-reads record 1,
// the only record, so the same check runs again on what was stored.
TEST_F(WorkAreaFields, PutAndGetEachType) {
  // Each spec gives a name, a type letter, a width and a decimal count, the same layout DBSTRUCT
  // returns.
  CreateTable("t.dbf", {{"C", 'C', 6, 0},
                        {"N", 'N', 8, 2},
                        {"D", 'D', 8, 0},
                        {"L", 'L', 1, 0},
                        {"M", 'M', 10, 0}});
  WorkArea& area = Open("t.dbf");
  ASSERT_TRUE(area.Append());

  struct Case {
    const char* name;
    int field;
    Value put;
    std::function<void(const Value&)> check;
  };
  // The cases run in order on one record. For example, 12.345 put into the 8,2 numeric field comes
  // back as 12.35 with 2 decimals, and "ab" put into the 6-wide text field comes back as "ab    ".
  const std::vector<Case> cases = {
      {"text padded to width", 0, Value::Text("ab"),
       [](const Value& v) { EXPECT_EQ(v.text(), "ab    "); }},
      {"text cut to width", 0, Value::Text("abcdefgh"),
       [](const Value& v) { EXPECT_EQ(v.text(), "abcdef"); }},
      {"number keeps field decimals", 1, Value::Num(12.345),
       [](const Value& v) {
         EXPECT_DOUBLE_EQ(v.num(), 12.35);
         EXPECT_EQ(v.number().decimals, 2);
       }},
      {"negative number", 1, Value::Num(-3.5),
       [](const Value& v) { EXPECT_DOUBLE_EQ(v.num(), -3.5); }},
      {"date", 2, Value::FromDate(Date::FromYmd(2011, 8, 1)),
       [](const Value& v) { EXPECT_EQ(v.date(), Date::FromYmd(2011, 8, 1)); }},
      {"empty date", 2, Value::FromDate(Date()),
       [](const Value& v) { EXPECT_TRUE(v.date().empty()); }},
      {"logical", 3, Value::Logical(true), [](const Value& v) { EXPECT_TRUE(v.logical()); }},
      {"memo", 4, Value::Text("Línea 1\r\nAños"_w),
       [](const Value& v) { EXPECT_EQ(v.text(), "Línea 1\r\nAños"_w); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(area.PutField(c.field, c.put));
    c.check(area.GetField(c.field));
    // Written and read back from the file.
    area.Commit();
    area.GoTo(1);
    c.check(area.GetField(c.field));
  }
  EXPECT_TRUE(errors_.empty());
}

// A value put after Save must survive Restore and a move away and back. Restoring a position
// therefore must not discard the pending 7.5.
TEST_F(WorkAreaFields, RestoringAPositionKeepsAPendingChange) {
  CreateTable("t.dbf", {{"N", 'N', 8, 2}});
  WorkArea& area = Open("t.dbf");
  ASSERT_TRUE(area.Append());
  ASSERT_TRUE(area.Append());
  area.GoTo(1);
  const WorkArea::Position saved = area.Save();
  ASSERT_TRUE(area.PutField(0, Value::Num(7.5)));
  area.Restore(saved);
  EXPECT_DOUBLE_EQ(area.GetField(0).num(), 7.5);
  area.GoTo(2);
  area.GoTo(1);
  EXPECT_DOUBLE_EQ(area.GetField(0).num(), 7.5);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(WorkAreaFields, BadValuesRaiseTheirErrorsAndChangeNothing) {
  CreateTable("t.dbf", {{"N", 'N', 3, 0}, {"D", 'D', 8, 0}});
  WorkArea& area = Open("t.dbf");
  ASSERT_TRUE(area.Append());
  // This valid value is written first so the failed put below can be shown to leave it in place.
  area.PutField(0, Value::Int(5));

  // 12345 needs five digits but the field is only 3 wide, so the put raises the data width error
  // and NUM keeps 5.
  EXPECT_FALSE(area.PutField(0, Value::Int(12345)));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gencode, kGenDataWidth);
  EXPECT_EQ(errors_[0].subsystem, "ADS");
  EXPECT_EQ(area.GetField(0).num(), 5);

  // Text put into a date field raises the data type error as the second recorded error.
  EXPECT_FALSE(area.PutField(1, Value::Text("20110101")));
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[1].gencode, kGenDataType);
}

// The field write and the append each raise the read-only error, in that order. Record 1 keeps
// "R1", padded to the 10-wide NAME field by WriteRecords.
TEST_F(WorkAreaFields, ReadOnlyTableRefusesWrites) {
  TableWith("t.dbf", 1);
  UseOptions options;
  options.new_area = true;
  options.shared = true;
  options.read_only = true;
  ASSERT_TRUE(Areas().Use(Path("t.dbf"), options));
  WorkArea& area = *Areas().Current();
  EXPECT_FALSE(area.PutField(1, Value::Text("x")));
  EXPECT_FALSE(area.Append());
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[0].gencode, kGenReadOnly);
  EXPECT_EQ(errors_[1].gencode, kGenReadOnly);
  EXPECT_EQ(area.GetField(1).text(), "R1        ");
}

// The append becomes record 3 with a blank NAME. The delete mark survives GoTop, Recall clears it,
// and each state is checked after moving to record 3 again.
TEST_F(WorkAreaFields, AppendDeleteRecall) {
  TableWith("t.dbf", 2);
  WorkArea& area = Open("t.dbf");
  ASSERT_TRUE(area.Append());
  EXPECT_EQ(area.RecNo(), 3u);
  EXPECT_EQ(area.RecCount(), 3u);
  EXPECT_EQ(area.GetField(1).text(), std::string(10, ' '));
  area.Delete();
  EXPECT_TRUE(area.Deleted());
  area.GoTop();
  area.GoTo(3);
  EXPECT_TRUE(area.Deleted());
  area.Recall();
  area.GoTo(3);
  EXPECT_FALSE(area.Deleted());
}

// TableWith uses the Standard structure, so DBSTRUCT returns five rows: the first is NUM, N, 5, 0
// and the fifth is a memo. Field functions count from 1, so FIELDNAME(2) is NAME and the
// out-of-range 9 gives an empty name.
TEST_F(WorkAreaFields, StructureAndFieldFunctions) {
  TableWith("t.dbf", 3);
  Open("t.dbf", "Clientes");

  Value st = Call("DBSTRUCT");
  ASSERT_TRUE(st.IsArray());
  ASSERT_EQ(st.array()->items.size(), 5u);
  const auto& num = st.array()->items[0].array()->items;
  EXPECT_EQ(num[0].text(), "NUM");
  EXPECT_EQ(num[1].text(), "N");
  EXPECT_EQ(num[2].num(), 5);
  EXPECT_EQ(num[3].num(), 0);
  EXPECT_EQ(st.array()->items[4].array()->items[1].text(), "M");

  EXPECT_EQ(Call("FCOUNT").num(), 5);
  EXPECT_EQ(Call("FIELDNAME", {Value::Int(2)}).text(), "NAME");
  EXPECT_EQ(Call("FIELDNAME", {Value::Int(9)}).text(), "");
  // FIELDPOS must match "name " to NAME despite the lower case and the trailing blank.
  EXPECT_EQ(Call("FIELDPOS", {Value::Text("name ")}).num(), 2);
  EXPECT_EQ(Call("FIELDPOS", {Value::Text("NOPE")}).num(), 0);

  // Record 2 holds NUM 2 from WriteRecords. FIELDPUT answers with the value it was given, and
  // FIELDGET returns that value padded to width 10.
  Call("DBGOTO", {Value::Int(2)});
  EXPECT_EQ(Call("FIELDGET", {Value::Int(1)}).num(), 2);
  EXPECT_EQ(Call("FIELDPUT", {Value::Int(2), Value::Text("Ana")}).text(), "Ana");
  EXPECT_EQ(Call("FIELDGET", {Value::Int(2)}).text(), "Ana       ");
  EXPECT_EQ(Call("RECNO").num(), 2);
  EXPECT_EQ(Call("LASTREC").num(), 3);
  // The alias given as "Clientes" comes back upper-cased.
  EXPECT_EQ(Call("ALIAS").text(), "CLIENTES");
  EXPECT_TRUE(Call("USED").logical());
  EXPECT_EQ(Call("RDDNAME").text(), "ADS");
}

TEST_F(WorkAreaFields, FieldHostReachesFieldsByAlias) {
  TableWith("a.dbf", 2);
  TableWith("b.dbf", 3);
  WorkArea& a = Open("a.dbf", "Uno");
  WorkArea& b = Open("b.dbf", "Dos");
  // Uno sits on record 2 and Dos on its last record, 3, so NUM reads 2 and 3 in the two areas, and
  // Dos is the current area.
  a.GoTo(2);
  b.GoBottom();

  FieldHost* host = CurrentFieldHost();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->CurrentArea(), b.number());
  EXPECT_EQ(host->AreaOfAlias("uno"), a.number());
  // FieldHost uses area numbers and field indexes that start at 0, unlike the functions: NAME is
  // index 1, and an unknown name gives -1.
  EXPECT_EQ(host->FieldIndex(a.number(), "NAME"), 1);
  EXPECT_EQ(host->FieldIndex(a.number(), "NADA"), -1);
  EXPECT_EQ(host->GetField(a.number(), 0).num(), 2);
  host->PutField(a.number(), 1, Value::Text("x"));
  EXPECT_EQ(a.GetField(1).text(), "x         ");

  // Through the expression compiler.
  EXPECT_EQ(expr::Evaluate("Uno->NUM + Dos->NUM").num(), 5);
  EXPECT_EQ(expr::Evaluate("NUM").num(), 3);  // the current area's field
  // Uno->( ) evaluates RECNO() with Uno current, giving 2. The next check shows Dos is current
  // again afterwards.
  EXPECT_EQ(expr::Evaluate("Uno->( RECNO() )").num(), 2);
  EXPECT_EQ(host->CurrentArea(), b.number());

  // Closing the area must change its field stamp, so a stamp taken before the close no longer
  // matches.
  const int number = a.number();
  const unsigned stamp = host->FieldStamp(number);
  Areas().Close(number);
  EXPECT_NE(host->FieldStamp(number), stamp);
}

TEST_F(WorkAreaFields, AreasAndAliases) {
  TableWith("empresa.dbf", 1);
  TableWith("venci.dbf", 1);
  // Alias defaults to the file name; a new area is the lowest free one.
  Open("empresa.dbf");
  EXPECT_EQ(Areas().current(), 1);
  EXPECT_EQ(Areas().Current()->alias(), "EMPRESA");
  Open("venci.dbf", "Venci");
  EXPECT_EQ(Areas().current(), 2);
  // Area 1 becomes the lowest free area again even though area 2 stays open.
  Areas().Close(1);
  EXPECT_EQ(Areas().LowestFree(), 1);

  // Alias lookup ignores case. SELECT with an unknown alias answers 0, and ALIAS of the closed
  // area 1 answers an empty name.
  Call("DBSELECTAREA", {Value::Text("venci")});
  EXPECT_EQ(Call("SELECT").num(), 2);
  EXPECT_EQ(Call("SELECT", {Value::Text("VENCI")}).num(), 2);
  EXPECT_EQ(Call("SELECT", {Value::Text("nada")}).num(), 0);
  EXPECT_EQ(Call("ALIAS", {Value::Int(1)}).text(), "");

  // An unknown alias is a runtime error.
  Call("DBSELECTAREA", {Value::Text("nada")});
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gencode, kGenNoAlias);

  // Opening in the current area replaces its table; an alias in use elsewhere is refused.
  Call("DBSELECTAREA", {Value::Int(0)});
  // Selecting 0 moved to area 1, the lowest free area here.
  EXPECT_EQ(Areas().current(), 1);
  // Area 2 already holds the alias "Venci", so this open is refused with the duplicate-alias error
  // and area 1 stays unused.
  Call("DBUSEAREA", {Value::Logical(false), Value(), Value::Text(Path("empresa.dbf")),
                     Value::Text("Venci")});
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[1].gencode, kGenDupAlias);
  EXPECT_FALSE(Call("USED").logical());

  // The bare name "EMPRESA" must find empresa.dbf, and the fifth argument, true, opens the table
  // shared.
  Call("DBUSEAREA", {Value::Logical(false), Value(), Value::Text(Path("EMPRESA")),
                     Value::Text("Empresa"), Value::Logical(true)});
  EXPECT_TRUE(Call("USED").logical());
  EXPECT_TRUE(Areas().Current()->shared());
  Call("DBCLOSEAREA");
  EXPECT_FALSE(Call("USED").logical());
  // After DBCLOSEALL no area is in use and area 1 is current again.
  Call("DBCLOSEALL");
  EXPECT_TRUE(Areas().InUse().empty());
  EXPECT_EQ(Areas().current(), 1);
}

// Report lists the areas in use in area order and marks the selected one. The empty b.dbf reports
// both bof and eof and has no orders.
TEST_F(WorkAreaFields, ReportListsEveryAreaForTheErrorReport) {
  TableWith("a.dbf", 2);
  TableWith("b.dbf", 0);
  Open("a.dbf", "Empresa").GoBottom();
  Open("b.dbf", "Version");
  Areas().Select(1);
  const std::vector<AreaReport> report = Areas().Report();
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[0].area, 1);
  EXPECT_TRUE(report[0].current);
  EXPECT_EQ(report[0].alias, "EMPRESA");
  EXPECT_EQ(report[0].driver, "ADS");
  EXPECT_EQ(report[0].recno, 2u);
  EXPECT_EQ(report[0].reccount, 2u);
  EXPECT_FALSE(report[0].eof);
  EXPECT_EQ(report[1].area, 2);
  EXPECT_FALSE(report[1].current);
  EXPECT_TRUE(report[1].bof);
  EXPECT_TRUE(report[1].eof);
  EXPECT_TRUE(report[1].orders.empty());
}

// After ResetDrivers the default is "DBFNTX". RDDSETDEFAULT given a name answers the previous
// default and installs the new one, so the next call without arguments gives "ADS". RDDREGISTER
// puts "ADS" last in RDDLIST.
TEST_F(WorkAreaFields, DriverFunctionsAsTheUpdateCallsThem) {
  ResetDrivers();
  EXPECT_EQ(Call("RDDSETDEFAULT").text(), "DBFNTX");
  Call("RDDREGISTER", {Value::Text("ADS"), Value::Int(1)});
  EXPECT_EQ(Call("RDDSETDEFAULT", {Value::Text("ADS")}).text(), "DBFNTX");
  EXPECT_EQ(Call("RDDSETDEFAULT").text(), "ADS");
  EXPECT_EQ(Call("ADSSETSERVERTYPE", {Value::Int(1)}).num(), 0);
  Call("ADSSETFILETYPE", {Value::Int(2)});
  EXPECT_EQ(Call("RDDNAME").text(), "ADS");
  Value list = Call("RDDLIST");
  ASSERT_TRUE(list.IsArray());
  EXPECT_EQ(list.array()->items.back().text(), "ADS");
}

}  // namespace
}  // namespace xb::db::testing
