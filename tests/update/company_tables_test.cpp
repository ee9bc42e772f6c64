// The index of a company table after a copy of another table was laid over it: rebuilt over the
// copy's records when every tag can be built over its fields, else removed, and in neither case
// through the error handler.
#include <string>
#include <vector>

#include "framework/data/system_functions.h"
#include "platform/db/dbf_table.h"
#include "tests/update/company_fixture.h"
#include "update/company_tables.h"

namespace xb::update::testing {
namespace {

constexpr const char* kCopiedTable = "C:\\DATA\\Emp001\\Codigos.dbf";
constexpr const char* kCopiedIndex = "C:\\DATA\\Emp001\\Codigos.cdx";
constexpr const char* kCopySource = "C:\\DATA\\emp\\Codigos.dbf";

struct TagDef {
  const char* name;
  const char* key;
  const char* for_condition;
};

struct CopyIndexCase {
  const char* name;
  std::vector<TagDef> tags;    // the company's index, over its old structure
  std::vector<std::string> kept;  // the tags after the copy ("NAME:key"); empty: index removed
};

// The company's old structure has a field the copy lacks (CODAEAT) and IMPORTE as text; the copy
// holds IMPORTE as a number.
const std::vector<CopyIndexCase> kCopyIndexCases = {
    {"key names a missing field", {{"COD", "COD", ""}, {"AEAT", "CODAEAT", ""}}, {}},
    {"FOR names a missing field", {{"COD", "COD", "CODAEAT = 'A'"}}, {}},
    {"key of a wrong type", {{"IMP", "COD + IMPORTE", ""}}, {}},
    {"FOR that is no condition", {{"COD", "COD", "IMPORTE"}}, {}},
    {"key whose type changes with the record", {{"RARO", "IIF(EMPTY(IMPORTE), COD, IMPORTE)", ""}}, {}},
    {"every tag fits",
     {{"COD", "COD", ""}, {"CODUP", "UPPER(COD)", "!DELETED()"}},
     {"COD:COD", "CODUP:UPPER(COD)"}},
};

class CopiedTableIndexTest : public CompanyStepsTest {
 protected:
  void LayCopyOver(const CopyIndexCase& c) {
    MakeTable(kCopiedTable, {{"COD", 'C', 4}, {"IMPORTE", 'C', 10}, {"CODAEAT", 'C', 3}},
              {{{"COD", T("OLD1")}, {"CODAEAT", T("A")}}, {{"COD", T("OLD2")}}});
    {
      db::UseOptions options;
      options.new_area = true;
      options.alias = "OLDINDEX";
      ASSERT_TRUE(db::Areas().Use(kCopiedTable, options));
      for (const TagDef& tag : c.tags) {
        db::IndexOnSpec spec;
        spec.tag = tag.name;
        spec.key = tag.key;
        spec.for_condition = tag.for_condition;
        ASSERT_TRUE(db::IndexOn(*db::Areas().Current(), spec).ok()) << tag.name;
      }
      db::Areas().CloseCurrent();
      db::Areas().SelectAlias("Empresa");
    }
    MakeTable(kCopySource, {{"COD", 'C', 4}, {"IMPORTE", 'N', 8, 2}},
              {{{"COD", T("N3")}, {"IMPORTE", N(3)}},
               {{"COD", T("N1")}, {"IMPORTE", N(1)}},
               {{"COD", T("N2")}, {"IMPORTE", N(2)}}});
    ASSERT_TRUE(framework::QZCOPYFILE(kCopySource, kCopiedTable));
  }

  bool FlagSet() {
    auto table = db::DbfTable::Open(LinuxPath(kCopiedTable));
    return table.ok() && table.value()->HasProductionIndex();
  }
};

TEST_F(CopiedTableIndexTest, TheIndexIsRebuiltWhenEveryTagFitsTheCopyElseRemoved) {
  for (const CopyIndexCase& c : kCopyIndexCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(LayCopyOver(c));

    RebuildIndexOfCopy(kCopiedTable, "Codigos");

    EXPECT_EQ(Errors(), "");
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(db::Areas().Current()->alias(), "EMPRESA");
    EXPECT_EQ(Exists(kCopiedIndex), !c.kept.empty());
    EXPECT_EQ(FlagSet(), !c.kept.empty());
    const auto index = Indexes(kCopiedTable);
    EXPECT_EQ(index.tags, c.kept);
    EXPECT_EQ(index.problems, "");
    EXPECT_EQ(Read(kCopiedTable).size(), 3u);
    Erase(kCopiedIndex);
    errors_.clear();
  }
}

}  // namespace
}  // namespace xb::update::testing
