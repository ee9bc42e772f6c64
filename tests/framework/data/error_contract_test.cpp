// The recoverable half of the error handler: which errors come back to the failed operation, with
// which answer, NETERR and stored code, and which go to the fatal path.
#include "framework/data/error_contract.h"

#include <gtest/gtest.h>

#include <optional>

#include "framework/data/session.h"
#include "platform/db/db_errors.h"
#include "tests/framework/data/table_fixture.h"

namespace xb::framework::testing {
namespace {

// Errors that reach the fatal path land in the fixture's fatal_ list, so a test can count them and
// keep running.
class ErrorContract : public TableTest {};

// The engine's last error is set before each error is raised, and a mapped engine code wins over
// the OS code: OS 32 with engine 7008 stores 5, not 32. OS 33 with engine 0 is not recovered and
// goes to fatal_.
TEST_F(ErrorContract, ClassifiesByGenericCodeAfterTheEnginesLastError) {
  struct Case {
    const char* name;
    int gencode;
    int oscode;
    int engine_error;
    bool recovered;
    bool neterr;
    // The loop writes -1 before each raise, so -1 afterwards means the handler stored nothing.
    int stored_code;  // -1: nothing stored
  };
  const Case cases[] = {
      {"open, file not found", kGenOpen, 2, 5004, true, true, 2},
      {"open, folder not found", kGenOpen, 3, 0, true, true, 3},
      {"open, too many files", kGenOpen, 4, 7004, true, true, 4},
      {"open, access denied", kGenOpen, 5, 7008, true, true, 5},
      {"open, sharing violation", kGenOpen, 32, 0, true, true, 32},
      {"open, sharing violation, engine says 7008", kGenOpen, 32, 7008, true, true, 5},
      {"open, engine lock refused 7040", kGenOpen, 32, 7040, true, true, 5},
      {"open, lock violation mapped by the engine", kGenOpen, 33, 7040, true, true, 5},
      {"open, lock violation", kGenOpen, 33, 0, false, false, -1},
      {"open, engine's 7004 over a write fault", kGenOpen, 29, 7004, true, true, 4},
      {"create, folder not found", kGenCreate, 3, 0, true, true, 3},
      {"create, access denied", kGenCreate, 5, 0, true, true, 5},
      {"create, sharing violation", kGenCreate, 32, 0, false, false, -1},
      {"append lock refused", kGenAppendLock, 0, 7040, true, true, -1},
      {"data type", kGenDataType, 0, 0, false, false, -1},
      {"corruption", kGenCorruption, 0, 0, false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the same state: NETERR off, code -1, no fatal errors. Without this,
    // an earlier case's stored code would leak into the next case.
    SetNetErr(false);
    NERRORCODE(Value::Int(-1));
    fatal_.clear();
    db::SetLastEngineError(c.engine_error);
    Error e;
    e.gencode = c.gencode;
    e.oscode = c.oscode;
    const ErrorAnswer answer = RaiseError(e);
    // can_default and a kDefault answer hold for fatal cases too; only fatal_ tells the two paths
    // apart.
    EXPECT_TRUE(e.can_default);
    EXPECT_EQ(fatal_.size(), c.recovered ? 0u : 1u);
    EXPECT_EQ(answer.kind, ErrorAnswer::kDefault);
    EXPECT_EQ(NetErr(), c.neterr);
    EXPECT_EQ(NERRORCODE().num(), c.stored_code);
  }
  // Clear the engine error so later tests don't classify against it.
  db::SetLastEngineError(0);
}

TEST_F(ErrorContract, DivisionByZeroYieldsZeroWithoutAnythingElse) {
  db::SetLastEngineError(7008);
  Error e;
  e.gencode = kGenZeroDiv;
  const ErrorAnswer answer = RaiseError(e);
  EXPECT_EQ(answer.kind, ErrorAnswer::kSubstitute);
  EXPECT_EQ(answer.value.num(), 0);
  // The engine error set above is 7008, yet oscode stays 0, which shows the division answer comes
  // before the engine is consulted.
  EXPECT_EQ(e.oscode, 0) << "answered before the engine's error is read";
  EXPECT_FALSE(NetErr());
  EXPECT_TRUE(fatal_.empty());
  db::SetLastEngineError(0);
}

TEST_F(ErrorContract, ClassificationAloneLeavesTheFatalPathToTheCaller) {
  Error e;
  e.gencode = kGenNoMethod;
  // nullopt means "not recoverable", and classifying alone adds nothing to fatal_.
  EXPECT_EQ(ClassifyRecoverableError(e), std::nullopt);
  EXPECT_TRUE(fatal_.empty());
}

// A plain TEST without the fixture, so the real contract from InstallTableErrorContract runs
// inside EXPECT_EXIT's child. Its message joins subsystem/subcode, description and operation.
TEST(ErrorContractDefault, FatalErrorEndsTheProgramWithExitCodeOne) {
  EXPECT_EXIT(
      {
        InstallTableErrorContract();
        Error e;
        e.gencode = kGenNoMethod;
        e.subsystem = "BASE";
        e.subcode = 1004;
        e.description = "No exported method";
        e.operation = "FOO";
        RaiseError(e);
      },
      ::testing::ExitedWithCode(1), "Error BASE/1004 No exported method: FOO");
}

}  // namespace
}  // namespace xb::framework::testing
