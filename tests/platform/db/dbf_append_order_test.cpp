// An append in place never leaves a record count on the disk without its records, and a record
// rewritten in place never reaches the disk before the new memo blocks it points to. The disk takes
// a file's pages in any order until the file is flushed, so every write of the table and its memo
// file is recorded with its bytes, and the order is judged as a power loss would: a header write
// that raises the count must find every earlier write of both files flushed, and every state a
// power loss may leave (each prefix of the writes, with the writes not yet flushed kept, dropped,
// or all kept but one) must open and hold the records from before, or those and some of the new
// ones (each rewritten record as it was or as it became), whole with their memos.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "platform/db/dbf_dump.h"
#include "platform/db/dbf_table.h"
#include "platform/os/coding.h"
#include "platform/os/env.h"
#include "platform/os/fault_env.h"
#include "platform/os/file.h"
#include "platform/os/write_behind.h"
#include "tests/platform/db/dbf_table_fixture.h"

namespace xb::db::testing {
namespace {

// One change or flush asked of a file, with the bytes of a write.
struct DiskStep {
  enum class Kind { kWrite, kTruncate, kFlush, kQueuedFlush };
  Kind kind = Kind::kWrite;
  std::string path;
  uint64_t offset = 0;  // a write's offset; a truncate's new size
  std::string bytes;
};

class StepRecordingEnv;

class StepRecordingFile final : public os::FileWrapper {
 public:
  StepRecordingFile(std::unique_ptr<os::File> base, StepRecordingEnv& env)
      : FileWrapper(std::move(base)), env_(env) {}
  os::Status WriteAt(uint64_t offset, const void* data, size_t n) override;
  os::Status Truncate(uint64_t size) override;
  os::Status Sync() override;
  os::Status SyncBehind() override;

 private:
  StepRecordingEnv& env_;
};

// Records every write, truncate and flush of the files it opens, in the order they are asked.
// A flush handed to write-behind is recorded as queued: nothing says when it completes, so it
// counts as no flush at all.
class StepRecordingEnv final : public os::EnvWrapper {
 public:
  explicit StepRecordingEnv(os::Env& base) : EnvWrapper(base) {}
  os::Result<std::unique_ptr<os::File>> Open(const std::string& path,
                                             const os::OpenOptions& options) override {
    auto opened = EnvWrapper::Open(path, options);
    if (!opened.ok()) return opened;
    return std::unique_ptr<os::File>(new StepRecordingFile(std::move(opened).value(), *this));
  }
  void Add(DiskStep step) {
    std::lock_guard<std::mutex> lock(mu_);
    steps_.push_back(std::move(step));
  }
  std::vector<DiskStep> steps() const {
    std::lock_guard<std::mutex> lock(mu_);
    return steps_;
  }

 private:
  mutable std::mutex mu_;
  std::vector<DiskStep> steps_;
};

os::Status StepRecordingFile::WriteAt(uint64_t offset, const void* data, size_t n) {
  os::Status st = FileWrapper::WriteAt(offset, data, n);
  env_.Add({DiskStep::Kind::kWrite, path(), offset, std::string(static_cast<const char*>(data), n)});
  return st;
}
os::Status StepRecordingFile::Truncate(uint64_t size) {
  os::Status st = FileWrapper::Truncate(size);
  env_.Add({DiskStep::Kind::kTruncate, path(), size, {}});
  return st;
}
os::Status StepRecordingFile::Sync() {
  os::Status st = FileWrapper::Sync();
  if (st.ok()) env_.Add({DiskStep::Kind::kFlush, path(), 0, {}});
  return st;
}
os::Status StepRecordingFile::SyncBehind() {
  env_.Add({DiskStep::Kind::kQueuedFlush, path(), 0, {}});
  return FileWrapper::SyncBehind();
}

// The record count a write of the table's header puts in bytes 4-7, or -1 when it leaves them.
int64_t CountWritten(const DiskStep& step) {
  if (step.kind != DiskStep::Kind::kWrite || step.offset > 4 || step.offset + step.bytes.size() < 8) {
    return -1;
  }
  return os::DecodeFixed32(step.bytes.data() + (4 - step.offset));
}

// The first header write that raises the record count while a write of the table or of its memo
// file made before it is not yet flushed, described; empty when there is none.
std::string CountAheadOfRecords(const std::vector<DiskStep>& steps, const std::string& table,
                                const std::string& memo, uint32_t count_before) {
  std::map<std::string, bool> unflushed;
  int64_t count = count_before;
  for (size_t i = 0; i < steps.size(); ++i) {
    const DiskStep& step = steps[i];
    if (step.path != table && step.path != memo) continue;
    if (step.kind == DiskStep::Kind::kFlush) {
      unflushed[step.path] = false;
      continue;
    }
    if (step.kind == DiskStep::Kind::kQueuedFlush) continue;
    const int64_t written = step.path == table ? CountWritten(step) : -1;
    if (written > count) {
      for (const std::string& file : {table, memo}) {
        if (unflushed[file]) {
          return "step " + std::to_string(i) + " writes the count " + std::to_string(written) +
                 " while a write of " + file + " is not flushed";
        }
      }
    }
    if (written >= 0) count = written;
    unflushed[step.path] = true;
  }
  return {};
}

// The bytes of each file after a power loss following the first `n` steps: the bytes from before,
// every write flushed within those steps, and of the others those `keep` names.
std::map<std::string, std::string> DiskAfter(const std::map<std::string, std::string>& before,
                                             const std::vector<DiskStep>& steps, size_t n,
                                             const std::function<bool(size_t)>& keep) {
  std::map<std::string, size_t> last_flush;
  for (size_t i = 0; i < n; ++i) {
    if (steps[i].kind == DiskStep::Kind::kFlush) last_flush[steps[i].path] = i + 1;
  }
  std::map<std::string, std::string> disk = before;
  for (size_t i = 0; i < n; ++i) {
    const DiskStep& step = steps[i];
    if (disk.count(step.path) == 0 || step.kind == DiskStep::Kind::kFlush ||
        step.kind == DiskStep::Kind::kQueuedFlush) {
      continue;
    }
    if (i >= last_flush[step.path] && !keep(i)) continue;
    std::string& bytes = disk[step.path];
    if (step.kind == DiskStep::Kind::kTruncate) {
      bytes.resize(step.offset, '\0');
    } else {
      if (bytes.size() < step.offset + step.bytes.size()) bytes.resize(step.offset + step.bytes.size(), '\0');
      bytes.replace(step.offset, step.bytes.size(), step.bytes);
    }
  }
  return disk;
}

// The writes among the first `n` steps not flushed within them.
std::vector<size_t> Unflushed(const std::vector<DiskStep>& steps, size_t n) {
  std::vector<size_t> out;
  for (size_t i = 0; i < n; ++i) {
    if (steps[i].kind != DiskStep::Kind::kWrite && steps[i].kind != DiskStep::Kind::kTruncate) continue;
    bool flushed = false;
    for (size_t j = i + 1; j < n && !flushed; ++j) {
      flushed = steps[j].kind == DiskStep::Kind::kFlush && steps[j].path == steps[i].path;
    }
    if (!flushed) out.push_back(i);
  }
  return out;
}

// Makes `table` anew with `records` records, then runs `change` on it through a recording env,
// open shared or exclusive, and closes it (its flushes handed to write-behind when asked); returns
// the steps, `before` receives the files' bytes from before.
std::vector<DiskStep> RecordChange(const std::string& table, const std::string& memo,
                                   uint32_t records, bool shared, bool write_behind,
                                   std::map<std::string, std::string>& before,
                                   const std::function<void(DbfTable&)>& change) {
  WriteRecords(table, records).reset();
  before = {{table, ReadBytes(table)}, {memo, ReadBytes(memo)}};
  if (write_behind) os::EnableWriteBehind(2);
  StepRecordingEnv env(os::CurrentEnv());
  {
    os::ScopedEnv use(env);
    auto t = OpenOrDie(table, {.exclusive = !shared});
    if (!t) return {};
    change(*t);
    const Status closed = write_behind ? t->CloseBehind() : t->Close();
    EXPECT_TRUE(closed.ok()) << closed.ToString();
    EXPECT_TRUE(os::WriteBehindBarrier().ok());
  }
  return env.steps();
}

// The fixture of the cases of one kind of change.
template <typename Case>
class ChangeOrder : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { (void)os::DisableWriteBehind(); }
  ScratchDir dir_;
};

struct AppendCase {
  const char* name;
  bool memos;          // the new records carry memos
  bool bulk;           // appended with one write of many records (APPEND FROM's way)
  bool shared;         // the table open shared (each append counted at once)
  bool write_behind;   // the flushes of the close handed to write-behind
};

void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.name; }

class AppendOrder : public ChangeOrder<AppendCase> {};

constexpr uint32_t kBefore = 3;
constexpr uint32_t kAdded = 2;

// Appends kAdded records to a table of kBefore records through a recording env, as `c` says, and
// returns the steps; `before` receives the files' bytes from before.
std::vector<DiskStep> AppendRecorded(const AppendCase& c, const std::string& table,
                                     const std::string& memo,
                                     std::map<std::string, std::string>& before) {
  return RecordChange(table, memo, kBefore, c.shared, c.write_behind, before, [&c](DbfTable& t) {
    const int id = t.FieldIndex("ID"), notes = t.FieldIndex("NOTES");
    std::string records;
    for (uint32_t n = kBefore + 1; n <= kBefore + kAdded; ++n) {
      std::string record = t.BlankRecord();
      EXPECT_TRUE(t.SetValue(id, Value::Int(n), record).ok());
      if (c.memos) EXPECT_TRUE(t.SetValue(notes, Value::Memo("the note of record " + std::to_string(n)), record).ok());
      if (c.bulk) {
        records += record;
      } else {
        EXPECT_TRUE(t.AppendRecord(record).ok());
      }
    }
    if (c.bulk) EXPECT_TRUE(t.AppendMany(records).ok());
  });
}

TEST_P(AppendOrder, NoCountReachesTheDiskBeforeTheRecordsItCounts) {
  const AppendCase& c = GetParam();
  const std::string table = dir_.File("t.dbf"), memo = dir_.File("t.fpt");
  std::map<std::string, std::string> before;
  const std::vector<DiskStep> steps = AppendRecorded(c, table, memo, before);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(CountAheadOfRecords(steps, table, memo, kBefore), "");
}

// Calls `check` with the bytes of the table and memo file for every state a power loss during
// `steps` may leave (see the file's comment), and a description of the state.
void ForEachStateAfterAPowerLoss(
    const std::map<std::string, std::string>& before, const std::vector<DiskStep>& steps,
    const std::function<void(const std::map<std::string, std::string>&, const std::string&)>& check) {
  for (size_t n = 0; n <= steps.size(); ++n) {
    const std::vector<size_t> unflushed = Unflushed(steps, n);
    // Keep none of the writes not yet flushed, all of them, or all but one.
    std::vector<std::function<bool(size_t)>> keeps = {[](size_t) { return false; },
                                                      [](size_t) { return true; }};
    for (size_t dropped : unflushed) keeps.push_back([dropped](size_t i) { return i != dropped; });
    for (size_t k = 0; k < keeps.size(); ++k) {
      check(DiskAfter(before, steps, n, keeps[k]),
            "after " + std::to_string(n) + " steps, keeping set " + std::to_string(k));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST_P(AppendOrder, EveryStateAPowerLossLeavesOpensWithWholeRecords) {
  const AppendCase& c = GetParam();
  const std::string table = dir_.File("t.dbf"), memo = dir_.File("t.fpt");
  std::map<std::string, std::string> before;
  const std::vector<DiskStep> steps = AppendRecorded(c, table, memo, before);
  ASSERT_FALSE(steps.empty());
  const std::vector<std::string> after = DumpLines(table);
  ASSERT_EQ(after.size(), 1 + kBefore + kAdded);

  ScratchDir crash_dir;
  const std::string crash_table = crash_dir.File("t.dbf"), crash_memo = crash_dir.File("t.fpt");
  ForEachStateAfterAPowerLoss(before, steps, [&](const auto& disk, const std::string& where) {
    WriteBytes(crash_table, disk.at(table));
    WriteBytes(crash_memo, disk.at(memo));
    auto t = DbfTable::Open(crash_table, {.exclusive = false, .read_only = true});
    ASSERT_TRUE(t.ok()) << where << ": " << t.status().ToString();
    const uint32_t count = (*t)->RecordCount();
    ASSERT_GE(count, kBefore) << where;
    ASSERT_LE(count, kBefore + kAdded) << where;
    if (!c.shared) EXPECT_TRUE(count == kBefore || count == kBefore + kAdded) << where << ": " << count;
    std::string record, line;
    for (uint32_t r = 1; r <= count; ++r) {
      ASSERT_TRUE((*t)->ReadRecord(r, record).ok()) << where;
      const Status st = DumpRecordLine(**t, r, record, DumpText::kEscaped, line);
      ASSERT_TRUE(st.ok()) << where << ": " << st.ToString();
      EXPECT_EQ(line, after[r]) << where;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Appends, AppendOrder,
    ::testing::Values(AppendCase{"Append", false, false, false, false},
                      AppendCase{"AppendWithMemo", true, false, false, false},
                      AppendCase{"BulkAppendWithMemo", true, true, false, false},
                      AppendCase{"SharedAppendWithMemo", true, false, true, false},
                      AppendCase{"AppendBehind", false, false, false, true},
                      AppendCase{"AppendWithMemoBehind", true, false, false, true},
                      AppendCase{"BulkAppendWithMemoBehind", true, true, false, true},
                      AppendCase{"SharedAppendWithMemoBehind", true, false, true, true}),
    [](const ::testing::TestParamInfo<AppendCase>& info) { return std::string(info.param.name); });

// The count's commit queued by FlushBehind is slowed down so that what follows it meets it queued.
class QueuedCommit : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteRecords(table_, kBefore).reset();
    os::EnableWriteBehind(1);
    os::SetWriteBehindDelayForTesting(200000);
  }
  void TearDown() override { (void)os::DisableWriteBehind(); }

  // Appends `n` records to `t`, numbered on from its count.
  static void Append(DbfTable& t, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      std::string record = t.BlankRecord();
      ASSERT_TRUE(t.SetValue(t.FieldIndex("ID"), Value::Int(t.RecordCount() + 1), record).ok());
      ASSERT_TRUE(t.SetValue(t.FieldIndex("NOTES"), Value::Memo("appended"), record).ok());
      ASSERT_TRUE(t.AppendRecord(record).ok());
    }
  }
  // The record count in the file's header as the disk holds it now.
  uint32_t CountInTheFile() const { return os::DecodeFixed32(ReadBytes(table_).data() + 4); }

  ScratchDir dir_;
  const std::string table_ = dir_.File("t.dbf");
};

TEST_F(QueuedCommit, AnOpenOfTheTableWaitsForItAndReadsTheNewCount) {
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "opened shared" : "opened exclusive");
    {
      auto t = OpenOrDie(table_, {.exclusive = true});
      ASSERT_TRUE(t);
      Append(*t, kAdded);
      ASSERT_TRUE(t->CloseBehind().ok());
    }
    ASSERT_GT(os::WriteBehindQueued(), 0u) << "the commit was not queued";
    auto again = DbfTable::Open(table_, {.exclusive = !shared});
    ASSERT_TRUE(again.ok()) << again.status().ToString();
    EXPECT_EQ((*again)->RecordCount(), kBefore + kAdded);
    ASSERT_TRUE((*again)->Close().ok());
    ASSERT_TRUE(os::WriteBehindBarrier().ok());
    WriteRecords(table_, kBefore).reset();
  }
}

TEST_F(QueuedCommit, ALaterCountOfTheSameHandleIsNotOverwrittenByIt) {
  auto t = OpenOrDie(table_, {.exclusive = true});
  ASSERT_TRUE(t);
  Append(*t, kAdded);
  ASSERT_TRUE(t->FlushBehind().ok());
  ASSERT_GT(os::WriteBehindQueued(), 0u) << "the commit was not queued";
  Append(*t, 1);
  ASSERT_TRUE(t->Flush().ok());
  EXPECT_EQ(CountInTheFile(), kBefore + kAdded + 1) << "Flush returned before its count was written";
  ASSERT_TRUE(os::WriteBehindBarrier().ok());
  EXPECT_EQ(CountInTheFile(), kBefore + kAdded + 1) << "the older count landed over the newer one";
  ASSERT_TRUE(t->Close().ok());
  EXPECT_EQ(DumpLines(table_).size(), 1 + kBefore + kAdded + 1);
}

// A failed commit is reported by the barrier, and the table keeps its old count with every record
// it counts.
TEST_F(QueuedCommit, AFailedCommitComesFromTheBarrierAndLeavesTheOldCount) {
  os::FaultInjectionEnv faults(os::CurrentEnv());
  {
    os::ScopedEnv use(faults);
    auto t = OpenOrDie(table_, {.exclusive = true});
    ASSERT_TRUE(t);
    Append(*t, kAdded);
    faults.FailNth(os::FaultOp::kWrite, 1);  // the header's write, done by the queue
    ASSERT_TRUE(t->CloseBehind().ok()) << "the queued part failed at once";
    const os::Status barrier = os::WriteBehindBarrier();
    EXPECT_FALSE(barrier.ok());
    EXPECT_TRUE(faults.Fired());
  }
  EXPECT_EQ(CountInTheFile(), kBefore);
  EXPECT_EQ(DumpLines(table_).size(), 1 + kBefore);
}

// ---------------------------------------------------------------------------------------------
// Records rewritten in place

struct RewriteCase {
  const char* name;
  bool shared;        // the table open shared (each record written at once, under its lock)
  bool bulk;          // written with one write of many records (REPLACE ALL's way)
  bool write_behind;  // the flushes of the close handed to write-behind
};

void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }

class RewriteOrder : public ChangeOrder<RewriteCase> {};

constexpr uint32_t kRewritten = 6;

// Gives records 2 to kRewritten of a table of kRewritten records a new name and a memo too long
// for the blocks the old one had (so it goes to new blocks), as `c` says, through a recording
// env; returns the steps, `before` receives the files' bytes from before.
std::vector<DiskStep> RewriteRecorded(const RewriteCase& c, const std::string& table,
                                      const std::string& memo,
                                      std::map<std::string, std::string>& before) {
  return RecordChange(table, memo, kRewritten, c.shared, c.write_behind, before, [&c](DbfTable& t) {
    const int name = t.FieldIndex("NAME"), notes = t.FieldIndex("NOTES");
    std::string records, record;
    for (uint32_t r = 2; r <= kRewritten; ++r) {
      EXPECT_TRUE(t.ReadRecord(r, record).ok());
      EXPECT_TRUE(t.SetValue(name, Value::Text("Rewritten " + std::to_string(r)), record).ok());
      EXPECT_TRUE(t.SetValue(notes, Value::Memo(std::string(300, 'a' + r)), record).ok());
      if (c.bulk) {
        records += record;
      } else {
        if (c.shared) EXPECT_TRUE(t.LockRecord(r).ok());
        EXPECT_TRUE(t.WriteRecord(r, record).ok());
        if (c.shared) EXPECT_TRUE(t.UnlockRecord(r).ok());
      }
    }
    if (c.bulk) EXPECT_TRUE(t.WriteRecords(2, records).ok());
  });
}

TEST_P(RewriteOrder, EveryStateAPowerLossLeavesReadsEachRecordWithItsMemo) {
  const RewriteCase& c = GetParam();
  const std::string table = dir_.File("t.dbf"), memo = dir_.File("t.fpt");
  WriteRecords(table, kRewritten).reset();
  const std::vector<std::string> old_lines = DumpLines(table);
  std::map<std::string, std::string> before;
  const std::vector<DiskStep> steps = RewriteRecorded(c, table, memo, before);
  ASSERT_FALSE(steps.empty());
  const std::vector<std::string> new_lines = DumpLines(table);
  ASSERT_EQ(new_lines.size(), 1 + kRewritten);
  ASSERT_NE(new_lines[2], old_lines[2]) << "nothing was rewritten";

  ScratchDir crash_dir;
  const std::string crash_table = crash_dir.File("t.dbf"), crash_memo = crash_dir.File("t.fpt");
  ForEachStateAfterAPowerLoss(before, steps, [&](const auto& disk, const std::string& where) {
    WriteBytes(crash_table, disk.at(table));
    WriteBytes(crash_memo, disk.at(memo));
    auto t = DbfTable::Open(crash_table, {.exclusive = false, .read_only = true});
    ASSERT_TRUE(t.ok()) << where << ": " << t.status().ToString();
    ASSERT_EQ((*t)->RecordCount(), kRewritten) << where;
    std::string record, line;
    for (uint32_t r = 1; r <= kRewritten; ++r) {
      ASSERT_TRUE((*t)->ReadRecord(r, record).ok()) << where;
      const Status st = DumpRecordLine(**t, r, record, DumpText::kEscaped, line);
      ASSERT_TRUE(st.ok()) << where << ", record " << r << ": " << st.ToString();
      EXPECT_TRUE(line == old_lines[r] || line == new_lines[r]) << where << ", record " << r << ": " << line;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Rewrites, RewriteOrder,
    ::testing::Values(RewriteCase{"Rewrite", false, false, false},
                      RewriteCase{"SharedRewrite", true, false, false},
                      RewriteCase{"BulkRewrite", false, true, false},
                      RewriteCase{"RewriteBehind", false, false, true},
                      RewriteCase{"SharedRewriteBehind", true, false, true},
                      RewriteCase{"BulkRewriteBehind", false, true, true}),
    [](const ::testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace xb::db::testing
