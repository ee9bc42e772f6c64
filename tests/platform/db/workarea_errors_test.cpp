// The open-error contract: a failed open or create raises GENCODE 21 or 20 with the Windows code,
// the driver as SUBSYSTEM and the table as FILENAME; the handler's answer decides the result; the
// engine's last error goes with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/db/db_errors.h"
#include "platform/db/workarea.h"
#include "platform/os/fault_env.h"
#include "platform/xbase/function_table.h"
#include "tests/platform/db/workarea_fixture.h"

namespace xb::db::testing {
namespace {

// Unlike the fixture's Open, which aborts when it fails, this open takes a full path and turns a
// refusal into false, so paths that do not exist can be tested.
class WorkAreaErrors : public WorkAreaFixture {
 protected:
  // Opens path in a new area and reports only whether Use succeeded; any error raised on the way
  // lands in errors_ through the fixture's handler.
  bool TryOpen(const std::string& path, bool shared = true) {
    UseOptions options;
    options.new_area = true;
    options.shared = shared;
    return Areas().Use(path, options);
  }
};

// Each forced OS code must reach the handler as exactly one open error carrying that code, with
// "ADS" as the subsystem and the table path as the filename. The engine's last error must already
// be set when the handler runs, which engine_seen captures.
TEST_F(WorkAreaErrors, ForcedOpenFailuresCarryEachCode) {
  TableWith("t.dbf", 1);
  struct Case {
    const char* name;
    int os_code;
    int engine;
  };
  // The folder-not-found and held-elsewhere cases expect the engine's last error to stay 0; the
  // other cases expect the engine codes listed beside them.
  const Case cases[] = {
      {"file not found", 2, 5004},      {"folder not found", 3, 0},
      {"too many open files", 4, 7004}, {"access denied", 5, 7008},
      {"held by someone else", 32, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors_.clear();
    int engine_seen = -1;
    // This answer replaces the fixture's default. It sets NETERR itself and returns the default
    // answer, so the open fails and no area is left current.
    answer_ = [&](Error&) {
      engine_seen = LastEngineError();
      SetNetErr(true);
      return ErrorAnswer{};
    };
    // A fresh fault environment is built on each pass. The open after the loop succeeds, which
    // shows the forced error lasts only for its own pass.
    os::FaultInjectionEnv faults(os::Env::Default());
    os::ScopedEnv use(faults);
    faults.ForceOpenError("*/t.dbf", static_cast<os::OsError>(c.os_code));
    EXPECT_FALSE(TryOpen(Path("t.dbf")));
    ASSERT_EQ(errors_.size(), 1u);
    const Error& e = errors_[0];
    EXPECT_EQ(e.gencode, kGenOpen);
    EXPECT_EQ(e.oscode, c.os_code);
    EXPECT_EQ(e.subsystem, "ADS");
    EXPECT_EQ(e.filename, Path("t.dbf"));
    EXPECT_TRUE(e.can_default);
    EXPECT_EQ(engine_seen, c.engine);
    EXPECT_EQ(LastEngineError(), c.engine);
    EXPECT_TRUE(NetErr());
    EXPECT_EQ(Areas().Current(), nullptr);
  }
  // The next call resets the engine's last error and NETERR.
  EXPECT_TRUE(TryOpen(Path("t.dbf")));
  EXPECT_EQ(LastEngineError(), 0);
  EXPECT_FALSE(NetErr());
  // ADSGETLASTERROR, called through the function table with no arguments, must report the same
  // cleared code.
  const FunctionInfo* f = Functions().Find("ADSGETLASTERROR");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->fn(Args({})).num(), 0);
}

// With no fault injection, real missing paths must give the OS code for file not found (2) or
// folder not found (3).
TEST_F(WorkAreaErrors, RealFailuresGiveTheirCodes) {
  TableWith("t.dbf", 1);
  struct Case {
    const char* name;
    std::string path;
    int os_code;
  };
  const Case cases[] = {
      {"missing file", Path("nada.dbf"), 2},
      {"missing folder", Path("nada/t.dbf"), 3},
      {"extension added to a bare name", Path("nada"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors_.clear();
    EXPECT_FALSE(TryOpen(c.path));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].gencode, kGenOpen);
    EXPECT_EQ(errors_[0].oscode, c.os_code);
  }
}

// The file is created as "Empresa.dbf" and opened as "EMPRESA.DBF". The open must still find it,
// with its two records and no error raised.
TEST_F(WorkAreaErrors, TableNamesAreFoundWithoutRegardToCase) {
  TableWith("Empresa.dbf", 2);
  EXPECT_TRUE(TryOpen(Path("EMPRESA.DBF")));
  EXPECT_EQ(Areas().Current()->RecCount(), 2u);
  EXPECT_TRUE(errors_.empty());
}

// The handler clears the fault and answers kRetry while e.tries is below 2. The next attempt
// therefore opens the table, and only one error is recorded.
TEST_F(WorkAreaErrors, RetryAnswerTriesAgain) {
  TableWith("t.dbf", 1);
  os::FaultInjectionEnv faults(os::Env::Default());
  os::ScopedEnv use(faults);
  faults.ForceOpenError("*/t.dbf", os::OsError::kSharingViolation);
  answer_ = [&](Error& e) {
    faults.Reset();  // the holder has let go
    return e.tries < 2 ? ErrorAnswer{ErrorAnswer::kRetry, {}} : ErrorAnswer{};
  };
  EXPECT_TRUE(TryOpen(Path("t.dbf")));
  EXPECT_EQ(errors_.size(), 1u);
  Areas().CloseAll();  // before the environment it was opened through goes
}

// A create into a missing folder raises the create error with code 3. A forced access-denied open
// of the new file gives code 5 and engine code 7008, the same pair as the access-denied open case
// above.
TEST_F(WorkAreaErrors, FailedCreateRaisesCreateError) {
  EXPECT_FALSE(Areas().Create(Path("nada/x.dbf"), Standard()));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gencode, kGenCreate);
  EXPECT_EQ(errors_[0].oscode, 3);
  EXPECT_EQ(errors_[0].subsystem, "ADS");
  EXPECT_EQ(errors_[0].filename, Path("nada/x.dbf"));

  errors_.clear();
  os::FaultInjectionEnv faults(os::Env::Default());
  os::ScopedEnv use(faults);
  faults.ForceOpenError("*/x.dbf", os::OsError::kAccessDenied);
  EXPECT_FALSE(Areas().Create(Path("x.dbf"), Standard()));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].oscode, 5);
  EXPECT_EQ(LastEngineError(), 7008);
}

// Two kinds of damage must both raise the corruption error. The first is a table cut short, whose
// error names the file and leaves no area current. The second is a file that holds plain text.
TEST_F(WorkAreaErrors, DamagedTableNamesTheFile) {
  const std::string path = TableWith("t.dbf", 3);
  // Cut the file inside its records: the header declares more than the file holds.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 30);
  EXPECT_FALSE(TryOpen(path));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gencode, kGenCorruption);
  EXPECT_EQ(errors_[0].filename, path);
  EXPECT_EQ(Areas().Current(), nullptr);

  errors_.clear();
  std::ofstream(Path("junk.dbf")) << "not a table";
  EXPECT_FALSE(TryOpen(Path("junk.dbf")));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gencode, kGenCorruption);
}

// With no table open, DBSKIP raises the no-table error once. RECNO and EOF still answer, with 0
// and false.
TEST_F(WorkAreaErrors, OperationsWithoutATableRaiseWorkareaNotInUse) {
  const FunctionInfo* skip = Functions().Find("DBSKIP");
  ASSERT_NE(skip, nullptr);
  skip->fn(Args({}));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gencode, kGenNoTable);
  // Readers answer their empty values.
  EXPECT_EQ(Functions().Find("RECNO")->fn(Args({})).num(), 0);
  EXPECT_FALSE(Functions().Find("EOF")->fn(Args({})).logical());
}

}  // namespace
}  // namespace xb::db::testing
