// Sharing as on Windows: exclusive opens, record, file and append locks between two work areas of
// this process and between processes (a child holds, the parent is refused).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/db/db_errors.h"
#include "platform/db/workarea.h"
#include "tests/platform/db/workarea_fixture.h"

namespace xb::db::testing {
namespace {

class Sharing : public WorkAreaFixture {
 protected:
  // Opens the table `name` in a new area (alias "" = from the file name); the area, or nullptr
  // when the open was refused.
  WorkArea* TryOpen(const std::string& name, const std::string& alias, bool shared) {
    UseOptions options;
    options.new_area = true;
    options.alias = alias;
    options.shared = shared;
    return Areas().Use(Path(name), options) ? Areas().Current() : nullptr;
  }
};

// A child process that runs `hold` (which opens and locks what the test needs), tells the parent
// it is ready, and keeps everything until the guard goes.
class HeldInChild {
 public:
  explicit HeldInChild(const std::function<bool()>& hold) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      const char answer = hold() ? 'y' : 'n';
      (void)!write(ready[1], &answer, 1);
      char c;
      (void)!read(release[0], &c, 1);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char answer = 'n';
    if (read(ready[0], &answer, 1) != 1) answer = 'n';
    close(ready[0]);
    ok_ = answer == 'y';
  }
  ~HeldInChild() {
    if (release_ >= 0) {
      (void)!write(release_, "x", 1);
      close(release_);
    }
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  HeldInChild(const HeldInChild&) = delete;
  HeldInChild& operator=(const HeldInChild&) = delete;
  bool ok() const { return ok_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool ok_ = false;
};

TEST_F(Sharing, ExclusiveOpenShutsOutOtherAreas) {
  TableWith("t.dbf", 2);
  ASSERT_NE(TryOpen("t.dbf", "A", /*shared=*/false), nullptr);
  EXPECT_EQ(TryOpen("t.dbf", "B", /*shared=*/true), nullptr);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gencode, kGenOpen);
  EXPECT_EQ(errors_[0].oscode, 32);
  EXPECT_TRUE(NetErr());

  Areas().CloseAll();
  errors_.clear();
  ASSERT_NE(TryOpen("t.dbf", "A", true), nullptr);
  ASSERT_NE(TryOpen("t.dbf", "B", true), nullptr);
  EXPECT_EQ(TryOpen("t.dbf", "C", false), nullptr);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].oscode, 32);
}

TEST_F(Sharing, RecordAndFileLocksBetweenTwoAreas) {
  TableWith("t.dbf", 3);
  WorkArea* a = TryOpen("t.dbf", "A", true);
  WorkArea* b = TryOpen("t.dbf", "B", true);
  ASSERT_TRUE(a && b);

  a->GoTo(1);
  EXPECT_TRUE(a->RLock());
  b->GoTo(1);
  EXPECT_FALSE(b->RLock());
  EXPECT_EQ(LastEngineError(), kEngineLockedElsewhere);
  b->GoTo(2);
  EXPECT_TRUE(b->RLock());
  EXPECT_TRUE(b->LockRecord(3));  // DBRLOCK keeps the lock on 2
  EXPECT_TRUE(b->HoldsRecordLock(2));
  EXPECT_FALSE(a->LockRecord(3));

  EXPECT_FALSE(a->FLock());        // b holds records
  EXPECT_FALSE(a->HoldsRecordLock(1));  // FLOCK released a's record locks first
  b->Unlock();
  EXPECT_TRUE(a->FLock());
  EXPECT_FALSE(b->RLock());

  // With the file locked elsewhere the append lock is refused: GENCODE 40, NETERR, no record.
  errors_.clear();
  EXPECT_FALSE(b->Append());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gencode, kGenAppendLock);
  EXPECT_TRUE(NetErr());
  EXPECT_EQ(b->RecCount(), 3u);

  a->Unlock();
  EXPECT_TRUE(b->Append());
  EXPECT_FALSE(NetErr());
  EXPECT_EQ(b->RecNo(), 4u);
  EXPECT_TRUE(b->HoldsRecordLock(4));  // the new record is locked
  EXPECT_EQ(a->RecCount(), 4u);        // and the other area sees it
}

TEST_F(Sharing, WritesInSharedUseNeedTheRecord) {
  TableWith("t.dbf", 2);
  WorkArea* a = TryOpen("t.dbf", "A", true);
  WorkArea* b = TryOpen("t.dbf", "B", true);
  ASSERT_TRUE(a && b);

  // Without an explicit lock the write takes the record's lock for itself.
  a->GoTo(1);
  a->PutField(1, Value::Text("uno"));
  a->Commit();
  b->GoTo(1);
  EXPECT_EQ(b->GetField(1).text(), "uno       ");
  EXPECT_FALSE(a->HoldsRecordLock(1));

  // While another area holds the record, the write fails with "Lock required".
  b->GoTo(2);
  ASSERT_TRUE(b->RLock());
  a->GoTo(2);
  a->PutField(1, Value::Text("dos"));
  a->Commit();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gencode, kGenUnlocked);
  b->Skip(0);
  EXPECT_EQ(b->GetField(1).text(), "R2        ");

  // A lock re-reads the record as stored now.
  b->PutField(1, Value::Text("de b"));
  b->Unlock();
  a->GoTo(2);
  ASSERT_TRUE(a->RLock());
  EXPECT_EQ(a->GetField(1).text(), "de b      ");
}

TEST_F(Sharing, ExclusiveOpenInAnotherProcess) {
  TableWith("t.dbf", 2);
  HeldInChild child([&] { return TryOpen("t.dbf", "", /*shared=*/false) != nullptr; });
  ASSERT_TRUE(child.ok());
  EXPECT_EQ(TryOpen("t.dbf", "A", true), nullptr);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gencode, kGenOpen);
  EXPECT_TRUE(errors_[0].oscode == 32 || errors_[0].oscode == 5) << errors_[0].oscode;
  EXPECT_TRUE(NetErr());
}

TEST_F(Sharing, SharedOpenInAnotherProcessRefusesExclusive) {
  TableWith("t.dbf", 2);
  HeldInChild child([&] { return TryOpen("t.dbf", "", /*shared=*/true) != nullptr; });
  ASSERT_TRUE(child.ok());
  EXPECT_EQ(TryOpen("t.dbf", "A", false), nullptr);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].oscode, 32);
  EXPECT_NE(TryOpen("t.dbf", "B", true), nullptr);
}

TEST_F(Sharing, RecordLockInAnotherProcess) {
  TableWith("t.dbf", 3);
  HeldInChild child([&] {
    WorkArea* held = TryOpen("t.dbf", "", /*shared=*/true);
    if (!held) return false;
    held->GoTo(2);
    return held->RLock();
  });
  ASSERT_TRUE(child.ok());
  WorkArea* a = TryOpen("t.dbf", "A", true);
  ASSERT_NE(a, nullptr);
  a->GoTo(2);
  EXPECT_FALSE(a->RLock());
  EXPECT_FALSE(a->FLock());
  a->GoTo(1);
  EXPECT_TRUE(a->RLock());
  EXPECT_TRUE(a->Append());  // a record lock does not stop appends
}

TEST_F(Sharing, FileLockInAnotherProcess) {
  TableWith("t.dbf", 3);
  HeldInChild child([&] {
    WorkArea* held = TryOpen("t.dbf", "", /*shared=*/true);
    return held && held->FLock();
  });
  ASSERT_TRUE(child.ok());
  WorkArea* a = TryOpen("t.dbf", "A", true);
  ASSERT_NE(a, nullptr);
  a->GoTo(1);
  EXPECT_FALSE(a->RLock());
  EXPECT_FALSE(a->FLock());
  EXPECT_FALSE(a->Append());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gencode, kGenAppendLock);
  EXPECT_TRUE(NetErr());
}

}  // namespace
}  // namespace xb::db::testing
