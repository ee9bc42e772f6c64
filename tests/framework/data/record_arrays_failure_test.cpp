// Fields by number at the edges of the record, and the structural-index flag when it cannot be
// cleared (a write that fails, a file too short to hold the flag, a missing table).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/data/record_arrays.h"
#include "platform/db/index_order.h"
#include "platform/os/env.h"
#include "platform/os/fault_env.h"
#include "platform/xbase/ops.h"
#include "tests/framework/data/table_fixture.h"

namespace xb::framework::testing {
namespace record_arrays_failure {

// Fixture with a two-record company table, opened exclusively and indexed on CODIGO, so its header
// carries the structural-index flag that the flag test expects to find set.
class RecordEdges : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    MakeCompanies("C:\\DATA\\EMPRESA.DBF", {{"0001", "Uno"}, {"0002", "Dos"}});
    db::WorkArea& area = Open("C:\\DATA\\EMPRESA.DBF", "EMPRESA", /*exclusive=*/true);
    db::IndexOnSpec spec;
    spec.tag = spec.key = "CODIGO";
    ASSERT_TRUE(db::IndexOn(area, spec).ok());
    area_ = &area;
  }
  // Reads byte 28 of the table header straight from disk; the tests check its low bit as the
  // structural-index flag.
  unsigned char Flags() { return static_cast<unsigned char>(ReadFile("DATA/EMPRESA.DBF")[28]); }
  db::WorkArea* area_ = nullptr;
};

TEST_F(RecordEdges, FieldNumbersOutsideTheRecordReadNothingAndWriteNothing) {
  area_->GoTo(1);
  const Value before = ACAMPOSLEE();
  struct Case {
    const char* name;
    int number;
    bool is_field;
  };
  // The table has five fields numbered from 1, so 0, 6 and -1 fall outside the record, while 1 and
  // 5 are its edges.
  const Case cases[] = {{"zero", 0, false},
                        {"the first", 1, true},
                        {"the last", 5, true},
                        {"one past the last", 6, false},
                        {"negative", -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UGETCAMPO(Value::Int(c.number)).IsNil(), !c.is_field);
    // Only out-of-range numbers are written. The whole record is then compared with the earlier
    // snapshot to show that the write touched no field.
    if (!c.is_field) {
      UPUTCAMPO(Value::Int(c.number), Value::Text("X"));
      const Value after = ACAMPOSLEE();
      ASSERT_EQ(after.array()->items.size(), before.array()->items.size());
      for (std::size_t i = 0; i < after.array()->items.size(); ++i) {
        EXPECT_EQ(Compare(after.array()->items[i], before.array()->items[i]), 0) << "field " << i + 1;
      }
    }
  }
  EXPECT_TRUE(fatal_.empty());
}

TEST_F(RecordEdges, TheIndexFlagThatCannotBeClearedIsReportedAndKept) {
  // The table is closed before its header is read or rewritten from disk.
  db::Areas().CloseAll();
  ASSERT_EQ(Flags() & 0x01, 0x01);
  {
    os::FaultInjectionEnv faults(os::CurrentEnv());
    os::ScopedEnv use(faults);
    // Fails the first write made through the environment, so DELDBFMDX must report failure and the
    // bit must still be set afterwards.
    faults.FailNth(os::FaultOp::kWrite, 1);
    EXPECT_FALSE(DELDBFMDX("C:\\DATA\\EMPRESA.DBF")) << "the flag's write failed";
  }
  EXPECT_EQ(Flags() & 0x01, 0x01);
  // Twenty bytes cannot reach byte 28, so there is no flag to clear, and the file must come back
  // byte for byte.
  WriteFile("DATA/CORTA.DBF", std::string(20, '\x03'));
  EXPECT_FALSE(DELDBFMDX("C:\\DATA\\CORTA.DBF")) << "a file too short to hold the flag";
  EXPECT_EQ(ReadFile("DATA/CORTA.DBF"), std::string(20, '\x03'));
  EXPECT_FALSE(DELDBFMDX("C:\\DATA\\NOESTA.DBF"));
  // Without injected faults the same call succeeds and clears the bit. Repeating it on a flag that
  // is already clear still reports success.
  EXPECT_TRUE(DELDBFMDX("C:\\DATA\\EMPRESA.DBF"));
  EXPECT_EQ(Flags() & 0x01, 0);
  EXPECT_TRUE(DELDBFMDX("C:\\DATA\\EMPRESA.DBF")) << "a flag already clear";
  EXPECT_TRUE(fatal_.empty());
}

}  // namespace record_arrays_failure
}  // namespace xb::framework::testing
