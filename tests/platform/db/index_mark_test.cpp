// A table and its indexes after a process stopped dead in the middle of changing them: the index
// file carries a "being changed" mark while a writer works on it, so the next open for writing
// rebuilds an index whose writer stopped, a clean close leaves no mark, a mark whose writer is
// still alive is left alone, and a read-only open only reports it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/os/coding.h"
#include "platform/db/cdx_file.h"
#include "platform/db/index_order.h"
#include "platform/os/env.h"
#include "platform/os/fault_env.h"
#include "platform/os/write_behind.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "tests/platform/db/dbf_table_fixture.h"
#include "tests/platform/db/index_fixture.h"
#include "tests/platform/db/workarea_fixture.h"

namespace xb::db {
namespace {

constexpr int kRecords = 60;
constexpr int kChurnSteps = 70;

class IndexMarkTest : public testing::IndexFixture {
 protected:
  // t.dbf with kRecords records and a structural index of four tags (character, descending
  // number, FOR, UNIQUE), and other.cdx with one tag; closed, no mark.
  void MakeIndexedTable() {
    TableWith("t.dbf", kRecords);
    WorkArea& a = Open("t.dbf");
    for (const IndexOnSpec& spec : {IndexOnSpec{"NAME", "NAME", "", false, false, ""},
                                    IndexOnSpec{"NUM", "NUM", "", false, true, ""},
                                    IndexOnSpec{"ODD", "UPPER(NAME)", "FLAG", false, false, ""},
                                    IndexOnSpec{"UNAME", "LEFT(NAME, 2)", "", true, false, ""},
                                    IndexOnSpec{"DAT", "DAT", "", false, false, Path("other.cdx")}}) {
      Status s = IndexOn(a, spec);
      ASSERT_TRUE(s.ok()) << s.ToString();
    }
    Areas().CloseAll();
    ASSERT_FALSE(Marked("t.cdx"));
    ASSERT_FALSE(Marked("other.cdx"));
  }

  // Steps 0..steps-1 of a session's changes: a changed key, appends with keys spread over the
  // whole tree (so pages split in the middle), more changed keys, then deletes and a recall.
  // `after` runs after each step.
  static void Churn(WorkArea& a, int steps, const std::function<void(int)>& after = {}) {
    for (int i = 0; i < steps; ++i) {
      if (i == 0) {
        a.GoTo(2);
        a.PutField(1, Value::Text("FIRST"));
      } else if (i < 40) {
        a.Append();
        a.PutField(0, Value::Int(1000 + (i * 37) % 101));
        a.PutField(1, Value::Text("K" + std::to_string((i * 7919) % 997)));
        a.PutField(2, Value::FromDate(Date::FromYmd(2012, 1 + i % 12, 1 + i % 28)));
        a.PutField(3, Value::Logical(i % 3 == 0));
      } else if (i < 60) {
        a.GoTo(1 + (i * 13) % kRecords);
        a.PutField(1, Value::Text("C" + std::to_string(i)));
        a.PutField(3, Value::Logical(i % 2 == 0));
      } else if (i < 69) {
        a.GoTo(1 + (i * 11) % kRecords);
        a.Delete();
      } else {
        a.GoTo(1 + (62 * 11) % kRecords);
        a.Recall();
      }
      a.GoTo(a.RecNo());  // the pending record is written: one step, one change
      if (after) after(i);
    }
  }

  std::string Bytes(const std::string& name) { return testing::ReadBytes(Path(name)); }
  bool Marked(const std::string& name) {
    const std::string b = Bytes(name);
    return b.size() >= 488 && b.compare(480, 4, "XBCH") == 0;
  }
  uint32_t MarkedWriters(const std::string& name) {
    const std::string b = Bytes(name);
    if (b.size() < 488) return 0;
    return os::DecodeFixed32(b.data() + 484);
  }
  // Whether a raw open of the index finds it left by a writer that stopped.
  bool LeftByStoppedWriter(const std::string& name) {
    auto f = CdxFile::Open(Path(name), {.read_only = true, .shared = true});
    EXPECT_TRUE(f.ok()) << f.status().ToString();
    return f.ok() && f.value()->left_by_stopped_writer();
  }

  // Opens t.dbf (exclusive or shared) with other.cdx added; nullptr (and a failure) when not.
  WorkArea* OpenBoth(bool shared = false, bool read_only = false) {
    UseOptions o;
    o.new_area = true;
    o.shared = shared;
    o.read_only = read_only;
    if (!Areas().Use(Path("t.dbf"), o)) {
      ADD_FAILURE() << "t.dbf does not open: " << (errors_.empty() ? "" : errors_.back().description);
      return nullptr;
    }
    WorkArea* a = Areas().Current();
    Status s = AddIndexBag(*a, Path("other.cdx"));
    EXPECT_TRUE(s.ok()) << s.ToString();
    return a;
  }

  // Opens both index files for writing (which repairs them), checks every tag against the
  // records and closes; the problems found.
  std::vector<std::string> ProblemsAfterWritableOpen(uint32_t* records = nullptr) {
    WorkArea* a = OpenBoth();
    if (!a) return {"does not open"};
    if (records) *records = a->RecCount();
    EXPECT_EQ(a->OrderCount(), 5);
    auto problems = CheckIndexes(*a);
    Areas().CloseAll();
    return problems;
  }

  // Runs `child` in a child process with its own handles; returns how it ended (the raw status).
  static int InChild(const std::function<void()>& child) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      child();
      _exit(0);  // stopped dead: nothing is closed or flushed
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
};

// The child stopped by SIGKILL after each of several steps of a session: right after the open,
// after the first append (counted only at close: the index holds a key its table does not), in
// the middle of the appends, after changed keys, after deletes. The next open for writing
// rebuilds both index files and every tag agrees with the table; the close clears the mark.
TEST_F(IndexMarkTest, KilledAfterAnyStepTheNextOpenRepairsTheIndexes) {
  MakeIndexedTable();
  const std::string pristine_dbf = Bytes("t.dbf"), pristine_cdx = Bytes("t.cdx"),
                    pristine_other = Bytes("other.cdx");
  for (int kill_after : {-1, 0, 1, 17, 39, 45, 59, 63, 69}) {
    SCOPED_TRACE("killed after step " + std::to_string(kill_after));
    testing::WriteBytes(Path("t.dbf"), pristine_dbf);
    testing::WriteBytes(Path("t.cdx"), pristine_cdx);
    testing::WriteBytes(Path("other.cdx"), pristine_other);
    const int status = InChild([&] {
      WorkArea* a = OpenBoth();
      if (!a) _exit(3);
      if (kill_after < 0) kill(getpid(), SIGKILL);
      Churn(*a, kChurnSteps, [&](int step) {
        if (step == kill_after) kill(getpid(), SIGKILL);
      });
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    // Reading alone sets no mark; a change marks the index files whose keys it may change,
    // before the table is written. The first step changes a name, which other.cdx's dates do not
    // read; the appends change every file's keys.
    EXPECT_EQ(Marked("t.cdx"), kill_after >= 0);
    EXPECT_EQ(Marked("other.cdx"), kill_after >= 1);
    EXPECT_EQ(LeftByStoppedWriter("t.cdx"), kill_after >= 0);
    uint32_t records = 0;
    const auto problems = ProblemsAfterWritableOpen(&records);
    EXPECT_TRUE(problems.empty()) << problems.front();
    // In exclusive use the appends are counted at close: none of them survived the kill.
    EXPECT_EQ(records, static_cast<uint32_t>(kRecords));
    EXPECT_FALSE(Marked("t.cdx"));
    EXPECT_FALSE(Marked("other.cdx"));
    EXPECT_TRUE(errors_.empty()) << errors_.front().description;
  }
}

// The child stopped at each write of a session in turn (nothing after it reaches the disk: the
// write fails and so does every later one, then the process ends without closing): pages of a
// split half written, a record without its keys, keys without their record. Every time, the
// next open for writing leaves indexes that agree with the table.
TEST_F(IndexMarkTest, StoppedAtAnyWriteTheNextOpenRepairsTheIndexes) {
  MakeIndexedTable();
  const std::string pristine_dbf = Bytes("t.dbf"), pristine_cdx = Bytes("t.cdx"),
                    pristine_other = Bytes("other.cdx");
  int swept = 0;
  for (int n = 1;; n += (n < 40 ? 1 : 5)) {
    SCOPED_TRACE("stopped at write " + std::to_string(n));
    testing::WriteBytes(Path("t.dbf"), pristine_dbf);
    testing::WriteBytes(Path("t.cdx"), pristine_cdx);
    testing::WriteBytes(Path("other.cdx"), pristine_other);
    const int status = InChild([&] {
      os::FaultInjectionEnv faults(os::Env::Default());
      os::ScopedEnv use(faults);
      WorkArea* a = OpenBoth();
      if (!a) _exit(3);
      faults.FailNth(os::FaultOp::kWrite, n, os::OsError::kWriteFault, /*sticky=*/true);
      Churn(*a, kChurnSteps);
      // Also commits: the count and a clean close after a complete session.
      a->Commit();
      _exit(faults.Fired() ? 1 : 0);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_NE(WEXITSTATUS(status), 3);
    const auto problems = ProblemsAfterWritableOpen();
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_FALSE(Marked("t.cdx"));
    EXPECT_TRUE(errors_.empty()) << errors_.front().description;
    errors_.clear();
    ++swept;
    if (WEXITSTATUS(status) == 0) break;  // the whole session ran: every write was swept
  }
  EXPECT_GT(swept, 50);
}

// A session that ends with a close leaves no mark on either file, and opening it again rebuilds
// nothing; COMMIT writes the table and the pages but keeps the mark while the table stays open
// (clearing it would cost a sync on the next change).
TEST_F(IndexMarkTest, CleanCloseLeavesNoMark) {
  MakeIndexedTable();
  WorkArea* a = OpenBoth();
  ASSERT_NE(a, nullptr);
  a->GoTo(3);
  a->PutField(1, Value::Text("ZZ"));
  a->Commit();
  EXPECT_TRUE(Marked("t.cdx"));
  // other.cdx's keys read the date alone: a changed name leaves it right, and unmarked.
  EXPECT_FALSE(Marked("other.cdx"));
  EXPECT_EQ(MarkedWriters("t.cdx"), 1u);
  Churn(*a, kChurnSteps);
  Areas().CloseAll();
  EXPECT_FALSE(Marked("t.cdx"));
  EXPECT_FALSE(Marked("other.cdx"));
  EXPECT_FALSE(LeftByStoppedWriter("t.cdx"));
  // Navigation and SEEK alone never mark.
  a = OpenBoth();
  ASSERT_NE(a, nullptr);
  a->SetOrder(1);
  EXPECT_TRUE(a->Seek(Value::Text("ZZ"), false));
  for (a->GoTop(); !a->Eof(); a->Skip(1)) {
  }
  EXPECT_FALSE(Marked("t.cdx"));
  auto problems = CheckIndexes(*a);
  EXPECT_TRUE(problems.empty()) << problems.front();
  // ORDLISTCLEAR closes other.cdx while the table stays open: its mark goes with it, after the
  // table's count is written.
  a->Append();
  a->PutField(1, Value::Text("NEW"));
  EXPECT_TRUE(ClearIndexBags(*a).ok());
  EXPECT_FALSE(Marked("other.cdx"));
  EXPECT_TRUE(Marked("t.cdx"));
  Areas().CloseAll();
  EXPECT_FALSE(Marked("t.cdx"));
  problems = ProblemsAfterWritableOpen();
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_TRUE(errors_.empty()) << errors_.front().description;
}

// A write that leaves every key as it was cannot make an index disagree with its table: record by
// record or a block at a time (REPLACE ALL) it marks no index file, and the first write that
// changes a key marks only the file whose tags read it.
TEST_F(IndexMarkTest, WritesThatChangeNoKeyMarkNothing) {
  MakeIndexedTable();
  WorkArea* a = OpenBoth();
  ASSERT_NE(a, nullptr);
  a->GoTo(5);
  a->PutField(4, Value::Text("a note"));
  a->GoTo(6);
  EXPECT_TRUE(a->ReplaceAll([&] { a->PutField(4, Value::Text("noted")); }));
  a->Commit();
  EXPECT_FALSE(Marked("t.cdx"));
  EXPECT_FALSE(Marked("other.cdx"));
  a->GoTo(7);
  a->PutField(0, Value::Int(4242));
  a->Commit();
  EXPECT_TRUE(Marked("t.cdx"));
  EXPECT_FALSE(Marked("other.cdx"));
  Areas().CloseAll();
  const auto problems = ProblemsAfterWritableOpen();
  EXPECT_TRUE(problems.empty()) << problems.front();
  a = OpenBoth();
  ASSERT_NE(a, nullptr);
  for (uint32_t recno : {1u, 5u, static_cast<uint32_t>(kRecords)}) {
    a->GoTo(recno);
    EXPECT_EQ(a->GetField(4).AsText(), "noted") << recno;
  }
  Areas().CloseAll();
  EXPECT_TRUE(errors_.empty()) << errors_.front().description;
}

// With the flushes queued, a table whose index keeps a mark is flushed at its close before the
// index lets go and clears the mark; a table whose writes changed no key has its flush queued.
TEST_F(IndexMarkTest, AMarkIsClearedOnlyAfterItsTableIsOnTheDisk) {
  struct Case {
    const char* name;
    int field;
    bool marked;  // and so flushed at once, nothing left queued
  };
  const Case cases[] = {
      {"a key changed", 1, true},
      {"no key changed", 4, false},
  };
  MakeIndexedTable();
  os::EnableWriteBehind(1);
  os::SetWriteBehindDelayForTesting(100000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkArea* a = OpenBoth();
    ASSERT_NE(a, nullptr);
    a->GoTo(3);
    a->PutField(c.field, Value::Text("ZZ"));
    a->Commit();
    EXPECT_EQ(Marked("t.cdx"), c.marked);
    Areas().CloseAll();
    EXPECT_EQ(os::WriteBehindQueued() == 0, c.marked) << "the table's flush was queued or not";
    EXPECT_TRUE(os::WriteBehindBarrier().ok());
    EXPECT_FALSE(Marked("t.cdx"));
  }
  EXPECT_TRUE(os::DisableWriteBehind().ok());
  const auto problems = ProblemsAfterWritableOpen();
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_TRUE(errors_.empty()) << errors_.front().description;
}

// Closing the table fails (its count cannot be written, so the index holds keys of records the
// table does not count): both index files keep their marks, and the next open for writing
// rebuilds them to agree with the records the table does count.
TEST_F(IndexMarkTest, FailedTableCloseKeepsTheMarks) {
  MakeIndexedTable();
  {
    os::FaultInjectionEnv faults(os::Env::Default());
    os::ScopedEnv use(faults);
    WorkArea* a = OpenBoth();
    ASSERT_NE(a, nullptr);
    Churn(*a, 10);  // a change and appends, counted only at close
    faults.FailNth(os::FaultOp::kWrite, 1);  // the table's count
    Areas().CloseAll();
    EXPECT_TRUE(faults.Fired());
  }
  EXPECT_FALSE(errors_.empty());  // the failed close is reported
  errors_.clear();
  EXPECT_TRUE(Marked("t.cdx"));
  EXPECT_TRUE(Marked("other.cdx"));
  uint32_t records = 0;
  const auto problems = ProblemsAfterWritableOpen(&records);
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(records, static_cast<uint32_t>(kRecords));
  EXPECT_FALSE(Marked("t.cdx"));
  EXPECT_TRUE(errors_.empty()) << errors_.front().description;
}

// A mark whose writer is alive (another process changing the table in shared use) is not taken
// for a stopped writer: the index is neither rebuilt nor reported. When that writer dies, the
// next open does rebuild it; and when a writer dies while another keeps working, the survivor's
// close leaves the mark for the next open.
TEST_F(IndexMarkTest, MarkOfALiveWriterIsLeftAlone) {
  MakeIndexedTable();
  int to_parent[2], to_child[2];
  ASSERT_EQ(pipe(to_parent), 0);
  ASSERT_EQ(pipe(to_child), 0);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    WorkArea* a = OpenBoth(/*shared=*/true);
    bool ok = a != nullptr;
    if (ok) {
      a->GoTo(5);
      ok = a->RLock() && a->PutField(1, Value::Text("BYCHILD"));
      a->Unlock();  // written, pages flushed, mark kept
    }
    const char c = ok ? 'y' : 'n';
    (void)!write(to_parent[1], &c, 1);
    char wait;
    (void)!read(to_child[0], &wait, 1);
    _exit(0);  // never closes
  }
  char c = 0;
  ASSERT_EQ(read(to_parent[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_TRUE(Marked("t.cdx"));
  EXPECT_FALSE(LeftByStoppedWriter("t.cdx"));
  {
    WorkArea* mine = OpenBoth(/*shared=*/true);
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(IndexesLeftByStoppedWriters(*mine).empty());
    auto problems = CheckIndexes(*mine);
    EXPECT_TRUE(problems.empty()) << problems.front();
    // This handle writes too: two writers counted.
    mine->GoTo(7);
    ASSERT_TRUE(mine->RLock());
    mine->PutField(1, Value::Text("BYPARENT"));
    mine->Unlock();
    EXPECT_EQ(MarkedWriters("t.cdx"), 2u);
    // The child stops dead; this handle closes last, yet a writer was lost: the mark stays.
    ASSERT_EQ(write(to_child[1], "x", 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    Areas().CloseAll();
  }
  EXPECT_TRUE(Marked("t.cdx"));
  EXPECT_TRUE(LeftByStoppedWriter("t.cdx"));
  const auto problems = ProblemsAfterWritableOpen();
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_FALSE(Marked("t.cdx"));
  EXPECT_FALSE(Marked("other.cdx"));
  EXPECT_TRUE(errors_.empty()) << errors_.front().description;
  for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]}) close(fd);
}

// Opened read-only, an index left by a stopped writer is used as it is: nothing is written,
// IndexesLeftByStoppedWriters names it, and xbase-check reports it on a line of its own; its exit
// code follows the keys it finds wrong (0 when the keys still agree, 1 when they do not).
TEST_F(IndexMarkTest, ReadOnlyOpenReportsWithoutWriting) {
  MakeIndexedTable();
  const char* bin = std::getenv("XB_BIN");
  const std::string tool = std::string(bin ? bin : "") + "/xbase-check";
  const bool have_tool = bin && std::filesystem::exists(tool);
  auto check = [&](std::string* output) {
    const std::string cmd = tool + " " + Path("t.dbf") + " " + Path("other.cdx") + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) output->append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  struct Case {
    const char* name;
    bool commit;  // the count reached the table before the kill: keys and records still agree
    int exit_code;
  };
  const std::string pristine_dbf = Bytes("t.dbf"), pristine_cdx = Bytes("t.cdx");
  for (const Case& c : {Case{"keys agree", true, 0}, Case{"keys of uncounted records", false, 1}}) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(Path("t.dbf"), pristine_dbf);
    testing::WriteBytes(Path("t.cdx"), pristine_cdx);
    InChild([&] {
      WorkArea* a = OpenBoth();
      if (!a) _exit(3);
      Churn(*a, 10);
      if (c.commit) a->Commit();
      kill(getpid(), SIGKILL);
    });
    ASSERT_TRUE(Marked("t.cdx"));
    const std::string before = Bytes("t.cdx"), before_dbf = Bytes("t.dbf");
    {
      WorkArea* a = OpenBoth(/*shared=*/true, /*read_only=*/true);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(IndexesLeftByStoppedWriters(*a),
                (std::vector<std::string>{Path("t.cdx"), Path("other.cdx")}));
      EXPECT_EQ(CheckIndexes(*a).empty(), c.commit);
      Areas().CloseAll();
    }
    if (have_tool) {
      std::string output;
      EXPECT_EQ(check(&output), c.exit_code) << output;
      EXPECT_NE(output.find(Path("t.cdx") + ": left by a writer that stopped"), std::string::npos)
          << output;
      EXPECT_NE(output.find(Path("other.cdx") + ": left by a writer that stopped"),
                std::string::npos)
          << output;
    }
    EXPECT_EQ(Bytes("t.cdx"), before);
    EXPECT_EQ(Bytes("t.dbf"), before_dbf);
    // The next open for writing repairs it.
    const auto problems = ProblemsAfterWritableOpen();
    EXPECT_TRUE(problems.empty()) << problems.front();
    if (have_tool) {
      std::string output;
      EXPECT_EQ(check(&output), 0) << output;
      EXPECT_EQ(output.find("left by a writer"), std::string::npos) << output;
    }
    errors_.clear();
  }
  if (!have_tool) GTEST_SKIP() << "xbase-check not built";
}

// A table without an index stopped dead: it opens with the records its count says, and no index
// file appears; opening it and writing costs nothing of the index machinery.
TEST_F(IndexMarkTest, TableWithoutIndexIsUnaffected) {
  TableWith("plain.dbf", 5);
  const int status = InChild([&] {
    UseOptions o;
    o.new_area = true;
    if (!Areas().Use(Path("plain.dbf"), o)) _exit(3);
    WorkArea& a = *Areas().Current();
    Churn(a, 3);
    kill(getpid(), SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  WorkArea& a = Open("plain.dbf");
  EXPECT_EQ(a.RecCount(), 5u);
  EXPECT_EQ(a.OrderCount(), 0);
  a.Append();
  a.PutField(0, Value::Int(6));
  Areas().CloseAll();
  EXPECT_FALSE(std::filesystem::exists(Path("plain.cdx")));
  EXPECT_EQ(Open("plain.dbf").RecCount(), 6u);
  EXPECT_TRUE(errors_.empty()) << errors_.front().description;
}

}  // namespace
}  // namespace xb::db
