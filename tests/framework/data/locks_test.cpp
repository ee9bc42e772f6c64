// The lock retry helpers against a second holder (another area of this program on the same
// table, which the table engine treats as another program): how long they try, what they show,
// and that the wait runs on the process clock.
#include "framework/data/locks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/data/data_functions.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/table_fixture.h"

namespace xb::framework::testing {
namespace {

// Two areas open the same table, and the engine treats them as separate holders. other_ plays the
// other program and mine_ the caller.
class Locks : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    MakeCompanies("C:\\DATA\\EMPRESA.DBF", {{"0001", "Uno"}, {"0002", "Dos"}});
    other_ = &Open("C:\\DATA\\EMPRESA.DBF", "OTRA");
    mine_ = &Open("C:\\DATA\\EMPRESA.DBF", "MIA");
  }
  db::WorkArea* other_ = nullptr;
  db::WorkArea* mine_ = nullptr;
};

// SEGUNDOS advances the fixture's clock rather than sleeping. Zero and negative waits add nothing,
// so Millis stays at 1250.
TEST_F(Locks, SegundosWaitsOnTheClock) {
  SEGUNDOS(1.25);
  EXPECT_EQ(Millis(), 1250u);
  SEGUNDOS(0);
  SEGUNDOS(-2);
  EXPECT_EQ(Millis(), 1250u);
}

// release_at_ms is 0 for free, -1 for never, or a time for clock_script_ to unlock other_. seconds
// = 0 means retry without end. The counts imply one dispatch per half-second wait: with a release
// at 1200 the lock is taken at 1500, after three waits.
TEST_F(Locks, RecordLockRetries) {
  struct Case {
    const char* name;
    double seconds;
    int release_at_ms;  // -1: never released
    bool locked;
    uint64_t millis;  // when it answered
    int dispatches;   // pending-message dispatches between attempts
  };
  const Case cases[] = {
      {"free at once", 1, 0, true, 0, 0},
      // Three attempts: at once, again at once, after 0.5 s; the message after one second.
      {"default second, held throughout", 1, -1, false, 1000, 2},
      {"released during the wait", 3, 1200, true, 1500, 3},
      {"endless until released", 0, 20000, true, 20000, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db::Areas().Select(other_->number());
    other_->GoTo(1);
    // Record 1 is held by other_ in every case except the free one.
    if (c.release_at_ms != 0) {
      ASSERT_TRUE(other_->RLock());
    }
    const uint64_t start = Millis();
    if (c.release_at_ms > 0)
      clock_script_.At(start + c.release_at_ms, [this] { other_->Unlock(); });
    int dispatches = 0;
    SetPendingMessagesHook([&] { ++dispatches; });
    messages_.shown.clear();
    db::Areas().Select(mine_->number());
    mine_->GoTo(1);
    EXPECT_EQ(LNETRECLOCK(c.seconds), c.locked);
    EXPECT_EQ(Millis() - start, c.millis);
    EXPECT_EQ(dispatches, c.dispatches);
    // A failed attempt must not leave mine_ holding the record.
    EXPECT_EQ(mine_->HoldsRecordLock(1), c.locked);
    if (c.locked) {
      EXPECT_TRUE(messages_.shown.empty());
    } else {
      ASSERT_EQ(messages_.shown.size(), 1u);
      EXPECT_EQ(messages_.shown[0].kind, MessageBox::kAlert);
      EXPECT_EQ(messages_.shown[0].text, "El registro que se intenta procesar está bloqueado"_w);
      EXPECT_EQ(messages_.shown[0].title, "Acceso denegado");
    }
    // Both areas release their locks so the next case starts free.
    mine_->Unlock();
    other_->Unlock();
  }
}

// A single record held by other_ blocks the table lock. A release at 700 is only seen at 1000, and
// the dispatch hook is never called in any case.
TEST_F(Locks, TableLockRetriesWithoutDispatching) {
  struct Case {
    const char* name;
    double seconds;
    int release_at_ms;
    bool locked;
    uint64_t millis;
  };
  const Case cases[] = {
      {"free at once", 2, 0, true, 0},
      {"one second, held throughout", 1, -1, false, 1000},
      {"released after 0.7 s", 2, 700, true, 1000},
      {"endless until released", 0, 9000, true, 9000},
  };
  int dispatches = 0;
  SetPendingMessagesHook([&] { ++dispatches; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.release_at_ms != 0) {
      // other_'s held record is enough to block mine_'s table lock.
      ASSERT_TRUE(other_->RLock()) << "one record held is enough";
    }
    const uint64_t start = Millis();
    if (c.release_at_ms > 0)
      clock_script_.At(start + c.release_at_ms, [this] { other_->Unlock(); });
    messages_.shown.clear();
    db::Areas().Select(mine_->number());
    EXPECT_EQ(FILLOCK(c.seconds), c.locked);
    EXPECT_EQ(Millis() - start, c.millis);
    EXPECT_EQ(mine_->HoldsFileLock(), c.locked);
    if (!c.locked) {
      ASSERT_EQ(messages_.shown.size(), 1u);
      EXPECT_EQ(messages_.shown[0].text, "El fichero que se intenta procesar está bloqueado"_w);
      EXPECT_EQ(messages_.shown[0].title, "Acceso denegado");
    } else {
      EXPECT_TRUE(messages_.shown.empty());
    }
    mine_->Unlock();
    other_->Unlock();
  }
  EXPECT_EQ(dispatches, 0);
}

// other_'s table lock blocks the append, and a release at 300 is seen at 500. No message is shown;
// failure is reported through NetErr.
TEST_F(Locks, AppendRetriesSilently) {
  struct Case {
    const char* name;
    double seconds;
    int release_at_ms;
    bool added;
    uint64_t millis;
  };
  const Case cases[] = {
      {"free at once", 1, 0, true, 0},
      {"one second, table locked elsewhere", 1, -1, false, 1000},
      {"released after 0.3 s", 2, 300, true, 500},
      {"endless until released", 0, 4000, true, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.release_at_ms != 0) {
      ASSERT_TRUE(other_->FLock());
    }
    const uint64_t start = Millis();
    if (c.release_at_ms > 0)
      clock_script_.At(start + c.release_at_ms, [this] { other_->Unlock(); });
    messages_.shown.clear();
    db::Areas().Select(mine_->number());
    const uint32_t before = mine_->RecCount();
    EXPECT_EQ(LNETRECADD(c.seconds), c.added);
    EXPECT_EQ(Millis() - start, c.millis);
    EXPECT_EQ(mine_->RecCount(), before + (c.added ? 1 : 0));
    EXPECT_EQ(NetErr(), !c.added);
    if (c.added) {
      // On success the area moves to the appended record and holds its lock.
      EXPECT_EQ(mine_->RecNo(), before + 1) << "the area moves to the new record";
      EXPECT_TRUE(mine_->HoldsRecordLock(before + 1));
    }
    EXPECT_TRUE(messages_.shown.empty());
    // A refused append sets NetErr but stores no error code.
    EXPECT_EQ(NERRORCODE().num(), 0) << "a refused append stores no code";
    mine_->Unlock();
    other_->Unlock();
  }
  // Lock refusals never reach the fatal path.
  EXPECT_TRUE(fatal_.empty());
}

TEST_F(Locks, FillockWithoutArgumentIsACallerError) {
  RegisterFrameworkDataFunctions(Functions());
  const FunctionInfo* f = Functions().Find("FILLOCK");
  ASSERT_NE(f, nullptr);
  // Called through the function table with no arguments, FILLOCK returns .F. and raises one
  // kGenArg error naming FILLOCK.
  EXPECT_FALSE(f->fn(Args({})).logical());
  ASSERT_EQ(fatal_.size(), 1u);
  EXPECT_EQ(fatal_[0].gencode, kGenArg);
  EXPECT_EQ(fatal_[0].operation, "FILLOCK");
}

TEST_F(Locks, LockHelpersWithoutATableRaiseWorkareaNotInUse) {
  // Selecting area 0 means no table is in use. Each of the three helpers returns .F. and raises
  // one kGenNoTable error.
  db::Areas().Select(0);
  EXPECT_FALSE(LNETRECLOCK(1));
  EXPECT_FALSE(FILLOCK(1));
  EXPECT_FALSE(LNETRECADD(1));
  ASSERT_EQ(fatal_.size(), 3u);
  for (const Error& e : fatal_) EXPECT_EQ(e.gencode, kGenNoTable);
}

}  // namespace
}  // namespace xb::framework::testing
