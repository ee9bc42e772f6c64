// Record arrays and the work-area helpers: by position, not by name; positions restored; the
// index helpers over live records; the structural-index flag cleared when its file is gone.
#include "framework/data/record_arrays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/data_functions.h"
#include "framework/data/table_open.h"
#include "platform/xbase/function_table.h"
#include "tests/framework/data/table_fixture.h"

namespace xb::framework::testing {
namespace {

// Fixture adding readers for the current area's fields by 0-based position and for the items of an
// array value.
class RecordArrays : public TableTest {
 protected:
  // Field `i` (0-based) of the current record of the current area, as text (numbers by value).
  static std::string Text(int i) { return db::Areas().Current()->GetField(i).text(); }
  // Numeric value of field `i`, for fields that hold numbers.
  static double Num(int i) { return db::Areas().Current()->GetField(i).num(); }
  static const std::vector<Value>& Items(const Value& array) { return array.array()->items; }
};

TEST_F(RecordArrays, ReadGivesFieldsInOrderWithTheirTypes) {
  // One record across the five fields: character, character padded to width 10, numeric with two
  // decimals, date, and logical.
  MakeTable("C:\\DATA\\EMPRESA.DBF", Standard(),
            {{Value::Text("0001"), Value::Text("Uno"), Value::Num(12.5, 5, 2),
              Value::FromDate(Date::FromYmd(2011, 3, 4)), Value::Logical(true)}});
  Open("C:\\DATA\\EMPRESA.DBF", "EMPRESA");
  const Value record = ACAMPOSLEE();
  ASSERT_EQ(Items(record).size(), 5u);
  EXPECT_EQ(Items(record)[0].text(), "0001");
  EXPECT_EQ(Items(record)[1].text(), "Uno       ") << "padded to the field's width";
  EXPECT_EQ(Items(record)[2].num(), 12.5);
  EXPECT_EQ(Items(record)[2].number().decimals, 2);
  EXPECT_EQ(Items(record)[3].date(), Date::FromYmd(2011, 3, 4));
  EXPECT_TRUE(Items(record)[4].logical());

  // ACAMPOSBLANK gives the empty value of each field type: spaces to the field's width, zero, an
  // empty date and false.
  const Value blank = ACAMPOSBLANK();
  EXPECT_EQ(Items(blank)[1].text(), std::string(10, ' '));
  EXPECT_EQ(Items(blank)[2].num(), 0);
  EXPECT_TRUE(Items(blank)[3].date().empty());
  EXPECT_FALSE(Items(blank)[4].logical());
}

TEST_F(RecordArrays, WriteByPositionIgnoresExtraElementsAndKeepsMissingFields) {
  // Three character fields of width 5, so written text comes back padded to five characters.
  MakeTable("C:\\DATA\\CORTA.DBF", {{"A", 'C', 5, 0}, {"B", 'C', 5, 0}, {"C", 'C', 5, 0}},
            {{Value::Text("a1"), Value::Text("b1"), Value::Text("c1")}});
  Open("C:\\DATA\\CORTA.DBF", "CORTA", /*exclusive=*/true);
  struct Case {
    const char* name;
    std::vector<Value> array;
    std::vector<std::string> expected;
  };
  // The cases run in order on the same record, so each expects what the previous one left. The
  // one-element array changes only A, and y and z remain from the first case.
  const Case cases[] = {
      {"longer array: first fields by position, the rest ignored",
       {Value::Text("x"), Value::Text("y"), Value::Text("z"), Value::Text("extra"), Value::Int(7)},
       {"x    ", "y    ", "z    "}},
      {"shorter array: the remaining fields unchanged",
       {Value::Text("p")},
       {"p    ", "y    ", "z    "}},
      {"empty array changes nothing", {}, {"p    ", "y    ", "z    "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ACAMPOSGRABA writes the array's elements into the current record by position and returns
    // true in each case.
    EXPECT_TRUE(ACAMPOSGRABA(Value::NewArray(c.array)));
    db::Areas().Current()->GoTo(1);  // written and read back
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Text(i), c.expected[i]) << "field " << i;
  }
}

TEST_F(RecordArrays, RecCopyGoesByPositionNotByName) {
  // Source and target hold NOMBRE and CODIGO in opposite orders, so a copy by name and a copy by
  // position give different results.
  MakeTable("C:\\DATA\\ORIGEN.DBF", {{"NOMBRE", 'C', 6, 0}, {"CODIGO", 'C', 6, 0}},
            {{Value::Text("Ana"), Value::Text("A01")}});
  MakeTable("C:\\DATA\\DESTINO.DBF",
            {{"CODIGO", 'C', 6, 0}, {"NOMBRE", 'C', 6, 0}, {"OTRO", 'C', 6, 0}},
            {{Value::Text("old1"), Value::Text("old2"), Value::Text("old3")}});
  Open("C:\\DATA\\ORIGEN.DBF", "ORIGEN");
  db::WorkArea& target = Open("C:\\DATA\\DESTINO.DBF", "DESTINO", /*exclusive=*/true);
  // The alias is given in lower case with a trailing blank and still finds ORIGEN.
  EXPECT_TRUE(RECCOPY("origen "));
  EXPECT_EQ(db::Areas().Current(), &target) << "the current area stays selected";
  target.GoTo(1);
  EXPECT_EQ(Text(0), "Ana   ");
  EXPECT_EQ(Text(1), "A01   ");
  EXPECT_EQ(Text(2), "old3  ") << "a field the source lacks keeps its value";
  // An unknown alias returns false and raises exactly one runtime error with the no-alias code.
  EXPECT_FALSE(RECCOPY("NOESTA"));
  ASSERT_EQ(fatal_.size(), 1u);
  EXPECT_EQ(fatal_[0].gencode, kGenNoAlias);
}

class IndexedCompanies : public RecordArrays {
 protected:
  void SetUp() override {
    RecordArrays::SetUp();
    // Four companies out of key order, the fourth deleted, plus two tags built with LIB_INDEXDATA.
    // Any runtime error during setup fails the test, reporting the first error's description.
    MakeCompanies("C:\\DATA\\EMPRESA.DBF",
                  {{"0003", "Gamma"}, {"0001", "Alfa"}, {"0002", "Beta"}, {"0004", "Delta"}},
                  /*deleted=*/{4});
    db::WorkArea& area = Open("C:\\DATA\\EMPRESA.DBF", "EMPRESA", /*exclusive=*/true);
    LIB_INDEXDATA("CODIGO", "CODIGO");
    LIB_INDEXDATA("NOMBRE", "UPPER(NOMBRE)");
    area_ = &area;
    ASSERT_TRUE(fatal_.empty()) << fatal_[0].description;
  }
  db::WorkArea* area_ = nullptr;
};

TEST_F(IndexedCompanies, IndexDataLeavesDeletedRecordsOut) {
  ASSERT_EQ(area_->OrderCount(), 2);
  EXPECT_EQ(area_->CurrentOrder(), 2) << "the new tag controls";
  // LIB_INDEXDATA attaches the filter .NOT. DELETED() to its tags. The CODIGO order therefore
  // holds three keys, and walking it gives records 2, 3, 1 (codes 0001, 0002, 0003), skipping
  // record 4.
  EXPECT_EQ(area_->OrderAt(1)->ForExpression(), ".NOT. DELETED()");
  area_->SetOrder(1);
  EXPECT_EQ(area_->KeyCount(false), 3u);
  std::vector<uint32_t> walk;
  for (area_->GoTop(); !area_->Eof(); area_->Skip()) walk.push_back(area_->RecNo());
  EXPECT_EQ(walk, (std::vector<uint32_t>{2, 3, 1}));
  EXPECT_FALSE(area_->Seek(Value::Text("0004"), false)) << "the deleted record has no key";
  EXPECT_TRUE(fatal_.empty());
}

TEST_F(IndexedCompanies, GetFieldFindsByKeyAndRestoresThePosition) {
  area_->SetOrder(2);
  // Starts on record 3 under order 2, so AGETFIELD's lookup must put both back when it returns.
  area_->GoTo(3);
  // Key 0001 is looked up through order number 1 (CODIGO); the second lookup names the order as
  // text instead.
  const Value found = AGETFIELD(Value::Text("0001"), Value::Int(1), "EMPRESA");
  EXPECT_EQ(Items(found)[1].text(), "Alfa      ");
  EXPECT_EQ(area_->RecNo(), 3u);
  EXPECT_EQ(area_->CurrentOrder(), 2);
  const Value missing = AGETFIELD(Value::Text("9999"), Value::Text("CODIGO"), "EMPRESA");
  ASSERT_EQ(Items(missing).size(), 5u);
  EXPECT_EQ(Items(missing)[0].text(), "    ") << "blanks when not found";
  EXPECT_EQ(Items(missing)[2].num(), 0);
  EXPECT_EQ(area_->RecNo(), 3u);
  EXPECT_EQ(area_->CurrentOrder(), 2);
}

TEST_F(IndexedCompanies, StatusSavesAndRestoresRecordAndOrder) {
  area_->SetOrder(1);
  area_->GoTo(2);
  // ASETSTATUS returns the record and order as an array, here {2, 1}, and GETSTATUS accepts such
  // an array back.
  const Value saved = ASETSTATUS("EMPRESA");
  EXPECT_EQ(Items(saved)[0].num(), 2);
  EXPECT_EQ(Items(saved)[1].num(), 1);
  // Order 0 and the last record, so the restore has something to undo.
  area_->SetOrder(0);
  area_->GoBottom();
  GETSTATUS("EMPRESA", saved);
  EXPECT_EQ(area_->RecNo(), 2u);
  EXPECT_EQ(area_->CurrentOrder(), 1);

  // Record 50 lies past the four records: the order is still set to 2, while the position ends at
  // end of table.
  GETSTATUS("EMPRESA", Value::NewArray({Value::Int(50), Value::Int(2)}));
  EXPECT_TRUE(area_->Eof()) << "a record beyond the end leaves the area at end of table";
  EXPECT_EQ(area_->CurrentOrder(), 2);
}

TEST_F(IndexedCompanies, FieldByNameOrNumber) {
  area_->GoTo(1);
  // The field name is trimmed and matched regardless of case. A logical selector names nothing, so
  // that write changes nothing.
  UPUTCAMPO(Value::Text(" nombre  "), Value::Text("Omega"));
  UPUTCAMPO(Value::Int(3), Value::Num(7.25));
  UPUTCAMPO(Value::Logical(true), Value::Text("nada"));  // neither name nor number
  EXPECT_EQ(UGETCAMPO(Value::Text("NOMBRE")).text(), "Omega     ");
  EXPECT_EQ(UGETCAMPO(Value::Int(3)).num(), 7.25);
  EXPECT_EQ(UGETCAMPO(Value::Int(1)).text(), "0003");
  // A date selector is neither name nor number; it returns nil without a runtime error, unlike the
  // unknown name below.
  EXPECT_TRUE(UGETCAMPO(Value::FromDate(Date())).IsNil());
  EXPECT_TRUE(fatal_.empty());
  EXPECT_TRUE(UGETCAMPO(Value::Text("NOEXISTE")).IsNil());
  ASSERT_EQ(fatal_.size(), 1u) << "a name the table lacks is a runtime error";
  EXPECT_EQ(fatal_[0].gencode, kGenNoVar);
}

TEST_F(IndexedCompanies, CheckMdxClearsTheFlagOnlyWhenTheIndexFileIsGone) {
  db::Areas().CloseAll();
  auto flags = [&] { return static_cast<unsigned char>(ReadFile("DATA/EMPRESA.DBF")[28]); };
  ASSERT_EQ(flags() & 0x01, 0x01);
  // While EMPRESA.cdx exists, CHECKMDX leaves the flag alone.
  CHECKMDX("C:\\DATA\\EMPRESA.DBF");
  EXPECT_EQ(flags() & 0x01, 0x01) << "index file present: nothing changes";
  ASSERT_TRUE(std::filesystem::remove(Path("DATA/EMPRESA.cdx")));
  // Without its index file the table does not open ...
  EXPECT_FALSE(LNETUSE("C:\\DATA\\EMPRESA.DBF"));
  messages_.shown.clear();
  // Given in other case and without an extension, the path still reaches EMPRESA.DBF. The whole
  // flag byte ends up 0, not just the low bit.
  CHECKMDX("C:\\DATA\\Empresa");
  EXPECT_EQ(flags(), 0);
  // ... and after the repair it does, without orders.
  ASSERT_TRUE(LNETUSE("C:\\DATA\\EMPRESA.DBF"));
  EXPECT_EQ(db::Areas().Current()->OrderCount(), 0);
  // Messages were cleared after the failed open, so this checks that the repaired open showed
  // none.
  EXPECT_TRUE(messages_.shown.empty());
  CHECKMDX("C:\\DATA\\NOESTA.DBF");  // a missing table: nothing happens
  EXPECT_TRUE(fatal_.empty());
}

TEST_F(RecordArrays, EveryFunctionIsRegistered) {
  // Registers into the shared table returned by Functions(), then checks that each listed name can
  // be found there.
  RegisterFrameworkDataFunctions(Functions());
  for (const char* name :
       {"LNETUSE", "_DBUSEAREA", "LNETRECLOCK", "FILLOCK", "LNETRECADD", "SEGUNDOS", "ACAMPOSLEE",
        "ACAMPOSGRABA", "ACAMPOSBLANK", "RECCOPY", "AGETFIELD", "ASETSTATUS", "GETSTATUS",
        "UPUTCAMPO", "UGETCAMPO", "LIB_INDEXDATA", "CHECKMDX", "DELDBFMDX"}) {
    EXPECT_NE(Functions().Find(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace xb::framework::testing
