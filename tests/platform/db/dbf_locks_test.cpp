// Record, file and append locks: where their bytes lie, and that they exclude each other between
// two handles of one process and between processes; share modes of opening; what a shared
// handle sees of another handle's changes.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/db/dbf_table.h"
#include "tests/platform/db/dbf_table_fixture.h"

namespace xb::db::testing {
namespace {

// Whether some handle holds a lock on byte `offset` of `path` (asked as a stranger would).
bool ByteIsLocked(const std::string& path, int64_t offset) {
  // A separate descriptor is opened so that F_OFD_GETLK reports locks held through any other open
  // file description, including a_ and b_ in this same process.
  int fd = ::open(path.c_str(), O_RDWR);
  EXPECT_GE(fd, 0);
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = 1;
  // When no lock conflicts with a write lock on this one byte, F_OFD_GETLK sets l_type to F_UNLCK;
  // otherwise it fills in the conflicting lock, so the return value tests l_type.
  EXPECT_EQ(fcntl(fd, F_OFD_GETLK, &fl), 0);
  close(fd);
  return fl.l_type != F_UNLCK;
}

class DbfLocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("cust.dbf");
    // Destroys the writing handle before the two test handles a_ and b_ open the same file.
    WriteRecords(path_, 10).reset();
    a_ = OpenOrDie(path_);
    b_ = OpenOrDie(path_);
    ASSERT_NE(a_, nullptr);
    ASSERT_NE(b_, nullptr);
  }
  ScratchDir dir_;
  std::string path_;
  std::unique_ptr<DbfTable> a_, b_;
};

TEST_F(DbfLocksTest, LockBytesLieWhereTheLayoutSays) {
  ASSERT_TRUE(a_->LockRecord(3).ok());
  // Record n locks byte 0x7FFFFFFE minus n: for record 3 that is 0x7FFFFFFB, while record 4's byte
  // below it and the append byte at 0x7FFFFFFE stay free.
  EXPECT_TRUE(ByteIsLocked(path_, 0x7FFFFFFE - 3));
  EXPECT_FALSE(ByteIsLocked(path_, 0x7FFFFFFE - 4));
  EXPECT_FALSE(ByteIsLocked(path_, 0x7FFFFFFE));
  ASSERT_TRUE(a_->UnlockRecord(3).ok());
  EXPECT_FALSE(ByteIsLocked(path_, 0x7FFFFFFE - 3));
  ASSERT_TRUE(a_->LockAppend().ok());
  EXPECT_TRUE(ByteIsLocked(path_, 0x7FFFFFFE));
  ASSERT_TRUE(a_->UnlockAppend().ok());
  ASSERT_TRUE(a_->LockFile().ok());
  // The file lock spans every byte from 0x40000000 up to and including the append byte; the byte
  // just below 0x40000000 stays free.
  for (int64_t b : {int64_t{0x40000000}, int64_t{0x7FFFFFFE - 1}, int64_t{0x7FFFFFFE}}) {
    EXPECT_TRUE(ByteIsLocked(path_, b)) << b;
  }
  EXPECT_FALSE(ByteIsLocked(path_, 0x40000000 - 1));
  ASSERT_TRUE(a_->UnlockFile().ok());
  EXPECT_FALSE(ByteIsLocked(path_, 0x7FFFFFFE - 1));
  // Nothing is written for a lock.
  const std::string bytes = ReadBytes(path_);
  // Comparing the whole file before and after this lock shows that locking only takes byte ranges
  // and writes no file bytes.
  ASSERT_TRUE(a_->LockRecord(1).ok());
  EXPECT_EQ(ReadBytes(path_), bytes);
}

TEST_F(DbfLocksTest, TwoHandlesOfOneProcessExcludeEachOther) {
  ASSERT_TRUE(a_->LockRecord(3).ok());
  // A conflicting lock is refused with kLockFailed rather than granted; a different record's byte
  // is still free to b.
  EXPECT_EQ(b_->LockRecord(3).code(), StatusCode::kLockFailed);
  EXPECT_TRUE(b_->LockRecord(4).ok());
  EXPECT_EQ(b_->LockFile().code(), StatusCode::kLockFailed);  // a holds record 3
  ASSERT_TRUE(a_->UnlockRecord(3).ok());
  // Locks of one handle never conflict with each other, so b's record 4 lock, inside its own file
  // range, does not block its file lock.
  EXPECT_TRUE(b_->LockFile().ok());  // b's own record lock does not stand in its way
  // While b holds the file lock, a can neither lock a record nor append, because the append byte
  // lies inside b's range.
  EXPECT_EQ(a_->LockRecord(7).code(), StatusCode::kLockFailed);
  auto appended = a_->AppendRecord(a_->BlankRecord());
  ASSERT_FALSE(appended.ok());
  EXPECT_EQ(appended.status().code(), StatusCode::kLockFailed);
  ASSERT_TRUE(b_->UnlockFile().ok());
  EXPECT_TRUE(a_->LockRecord(7).ok());
  ASSERT_TRUE(b_->LockAppend().ok());
  appended = a_->AppendRecord(a_->BlankRecord());
  EXPECT_EQ(appended.status().code(), StatusCode::kLockFailed);
  ASSERT_TRUE(b_->UnlockAppend().ok());
  appended = a_->AppendRecord(a_->BlankRecord());
  ASSERT_TRUE(appended.ok()) << appended.status().ToString();
  // The fixture wrote 10 records and the two refused appends added nothing, so the first append
  // that succeeds gets number 11.
  EXPECT_EQ(*appended, 11u);
}

TEST_F(DbfLocksTest, LocksHoldAgainstAnotherProcess) {
  // The child reports 'y' through to_parent once it holds record 2 and the append lock. It then
  // blocks reading to_child until the parent has checked that those locks hold.
  int to_child[2], to_parent[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(to_parent), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto t = DbfTable::Open(path_);
    char c = t.ok() && (*t)->LockRecord(2).ok() && (*t)->LockAppend().ok() ? 'y' : 'n';
    (void)!write(to_parent[1], &c, 1);
    (void)!read(to_child[0], &c, 1);
    // _exit ends the child without running gtest's or static teardown. The exit closes its
    // descriptors and with them its locks.
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(to_parent[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(a_->LockRecord(2).code(), StatusCode::kLockFailed);
  EXPECT_EQ(a_->LockFile().code(), StatusCode::kLockFailed);
  EXPECT_EQ(a_->AppendRecord(a_->BlankRecord()).status().code(), StatusCode::kLockFailed);
  // Record 3 is free, so the child's locks cover only record 2 and the append byte.
  EXPECT_TRUE(a_->LockRecord(3).ok());
  (void)!write(to_child[1], "x", 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(a_->LockRecord(2).ok());  // the child's locks ended with it
  EXPECT_TRUE(a_->AppendRecord(a_->BlankRecord()).ok());
  for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) close(fd);
}

TEST_F(DbfLocksTest, ExclusiveOpenExcludesEveryOtherOpen) {
  // While a_ and b_ are open an exclusive open fails with OS code 32. Once both are reset it
  // succeeds, and then any further open, writable or read-only, fails the same way.
  auto denied = DbfTable::Open(path_, {.exclusive = true});
  ASSERT_FALSE(denied.ok());
  EXPECT_EQ(denied.status().os_code(), 32);
  a_.reset();
  b_.reset();
  auto only = DbfTable::Open(path_, {.exclusive = true});
  ASSERT_TRUE(only.ok()) << only.status().ToString();
  for (bool read_only : {false, true}) {
    auto other = DbfTable::Open(path_, {.exclusive = false, .read_only = read_only});
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.status().os_code(), 32);
  }
  auto missing = DbfTable::Open(dir_.File("nothere.dbf"));
  // A missing file and a missing folder are told apart by their codes, 2 and 3.
  EXPECT_EQ(missing.status().os_code(), 2);
  auto no_folder = DbfTable::Open(dir_.File("nofolder/x.dbf"));
  EXPECT_EQ(no_folder.status().os_code(), 3);
}

TEST_F(DbfLocksTest, CreatingOverATableInUseChangesNothing) {
  const std::string dbf = ReadBytes(path_);
  const std::string fpt = ReadBytes(dir_.File("cust.fpt"));
  // Create over the open table fails with code 32 and leaves both the .dbf and the .fpt byte for
  // byte as they were.
  auto t = DbfTable::Create(path_, {{"X", 'M'}});
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.status().os_code(), 32);
  EXPECT_EQ(ReadBytes(path_), dbf);
  EXPECT_EQ(ReadBytes(dir_.File("cust.fpt")), fpt);
}

TEST_F(DbfLocksTest, ASharedHandleSeesAnotherHandlesChanges) {
  // b reads record 1 (and with it a cached block), then a changes record 1 and appends.
  std::string rec;
  ASSERT_TRUE(b_->ReadRecord(1, rec).ok());
  ASSERT_TRUE(a_->LockRecord(1).ok());
  ASSERT_TRUE(a_->ReadRecord(1, rec).ok());
  ASSERT_TRUE(a_->SetValue(1, Value::Text("Changed"), rec).ok());
  ASSERT_TRUE(a_->SetValue(5, Value::Memo("new memo"), rec).ok());
  ASSERT_TRUE(a_->WriteRecord(1, rec).ok());
  ASSERT_TRUE(a_->UnlockRecord(1).ok());
  ASSERT_TRUE(a_->AppendRecord(a_->BlankRecord()).ok());

  // b's count stays at 10, as read at open, until RefreshRecordCount rereads the header and finds
  // a's record 11.
  EXPECT_EQ(b_->RecordCount(), 10u);  // as last read
  ASSERT_TRUE(b_->RefreshRecordCount().ok());
  EXPECT_EQ(b_->RecordCount(), 11u);
  // Under its lock a record is read from the file.
  ASSERT_TRUE(b_->LockRecord(1).ok());
  ASSERT_TRUE(b_->ReadRecord(1, rec).ok());
  EXPECT_EQ(b_->GetValue(1, rec)->text().substr(0, 7), "Changed");
  EXPECT_EQ(b_->GetValue(5, rec)->text(), "new memo");
  // A fresh read sees it too, without a lock.
  ASSERT_TRUE(b_->UnlockRecord(1).ok());
  // fresh=true reads a's appended record 11 from the file with no lock held.
  ASSERT_TRUE(b_->ReadRecord(11, rec, /*fresh=*/true).ok());
}

TEST_F(DbfLocksTest, SharedAppendsFromTwoHandlesNeverShareARecordNumber) {
  for (int i = 0; i < 20; ++i) {
    // Even i appends through b and odd i through a. The 20 appends must get 11 through 30 in
    // order, so each handle sees the other's latest count when it appends.
    DbfTable& t = i % 2 ? *a_ : *b_;
    auto n = t.AppendRecord(t.BlankRecord());
    ASSERT_TRUE(n.ok()) << n.status().ToString();
    EXPECT_EQ(*n, 11u + i);
  }
  a_.reset();
  b_.reset();
  auto t = OpenOrDie(path_);
  EXPECT_EQ(t->RecordCount(), 30u);
}

}  // namespace
}  // namespace xb::db::testing
