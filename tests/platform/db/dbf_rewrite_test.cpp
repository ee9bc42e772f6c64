// ZAP, PACK, restructure and COPY STRUCTURE: what they leave, and that a failure or a crash at
// any of their writes, syncs or renames leaves the old table or the new one, memos included.
// Also the append and write paths under a fault at each of their writes.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/os/env.h"
#include "platform/os/fault_env.h"
#include "tests/platform/db/dbf_table_fixture.h"

namespace xb::db::testing {
namespace {

// The lines a table holds after PACK: the live records, renumbered.
std::vector<std::string> Packed(const std::vector<std::string>& lines) {
  std::vector<std::string> out{lines[0]};
  uint32_t n = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    size_t bar = lines[i].find('|');
    if (lines[i].compare(bar, 2, "|*") == 0) continue;
    out.push_back(std::to_string(++n) + lines[i].substr(bar));
  }
  return out;
}

std::vector<std::string> FolderNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Gives some memos new, longer texts so the memo file holds dead blocks.
void GrowSomeMemos(DbfTable& t) {
  std::string rec;
  for (uint32_t r = 1; r <= t.RecordCount(); r += 3) {
    ASSERT_TRUE(t.ReadRecord(r, rec).ok());
    ASSERT_TRUE(t.SetValue(5, Value::Memo(NotesOf(r) + std::string(200, '+')), rec).ok());
    ASSERT_TRUE(t.WriteRecord(r, rec).ok());
  }
}

TEST(DbfRewrite, PackKeepsLiveRecordsAndOnlyTheirMemos) {
  ScratchDir dir;
  const std::string path = dir.File("cust.dbf");
  auto t = WriteRecords(path, 60, 4);
  GrowSomeMemos(*t);
  const std::vector<std::string> before = DumpLines(*t);
  const int64_t memo_before = FileSize(dir.File("cust.fpt"));
  std::vector<uint32_t> seen;
  ASSERT_TRUE(t->Pack([&](uint32_t done, uint32_t) { seen.push_back(done); }).ok());
  EXPECT_EQ(seen.size(), 60u);
  EXPECT_EQ(t->RecordCount(), 45u);
  EXPECT_EQ(DumpLines(*t), Packed(before));
  // The table stays usable after the rewrite.
  ASSERT_TRUE(t->AppendRecord(t->BlankRecord()).ok());
  ASSERT_TRUE(t->Close().ok());
  // The memo file holds the live memos and nothing else.
  int64_t live_bytes = 512;
  for (size_t i = 1; i < before.size(); ++i) {
    if (before[i].find("|*|") != std::string::npos) continue;
    const uint32_t r = static_cast<uint32_t>(i);
    std::string memo = (r - 1) % 3 == 0 ? NotesOf(r) + std::string(200, '+') : NotesOf(r);
    if (!memo.empty()) live_bytes += (memo.size() + 8 + 63) / 64 * 64;
  }
  EXPECT_EQ(FileSize(dir.File("cust.fpt")), live_bytes);
  EXPECT_LT(live_bytes, memo_before);
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"cust.dbf", "cust.fpt"}));
  EXPECT_EQ(DumpLines(path).size(), 47u);
}

TEST(DbfRewrite, ZapLeavesAnEmptyTableAndMemoFile) {
  ScratchDir dir;
  const std::string path = dir.File("cust.dbf");
  auto t = WriteRecords(path, 20);
  ASSERT_TRUE(t->SetProductionIndex(true).ok());
  ASSERT_TRUE(t->Zap().ok());
  EXPECT_EQ(t->RecordCount(), 0u);
  EXPECT_TRUE(t->HasProductionIndex());
  ASSERT_TRUE(t->Close().ok());
  EXPECT_EQ(FileSize(path), 225 + 1);
  EXPECT_EQ(FileSize(dir.File("cust.fpt")), 512);
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"cust.dbf", "cust.fpt"}));
}

// A table or memo file that is a symbolic link keeps its link through PACK and ZAP: the file it
// leads to is rewritten in its own folder (on another file system too), with its mode.
TEST(DbfRewrite, ARewriteThroughLinksRewritesTheirFilesAndKeepsTheLinks) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    bool table_linked, memo_linked, far_device;
  };
  const Case cases[] = {
      {"table linked", true, false, false},
      {"memo linked", false, true, false},
      {"table linked to another file system", true, false, true},
      {"memo linked to another file system", false, true, true},
      {"both linked, on another file system", true, true, true},
  };
  for (const Case& c : cases) {
    for (const bool zap : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (zap ? ", zap" : ", pack"));
      ScratchDir dir;
      ScratchDir far(c.far_device);
      WriteRecords(far.File("cust.dbf"), 30, 4).reset();
      for (const char* name : {"cust.dbf", "cust.fpt"}) {
        const bool linked = std::string_view(name) == "cust.dbf" ? c.table_linked : c.memo_linked;
        ASSERT_EQ(chmod(far.File(name).c_str(), 0660), 0);
        if (linked) {
          fs::create_symlink(far.File(name), dir.File(name));
        } else {
          fs::copy_file(far.File(name), dir.File(name));
          fs::remove(far.File(name));
        }
      }
      const std::vector<std::string> before = DumpLines(dir.File("cust.dbf"));
      auto t = OpenOrDie(dir.File("cust.dbf"), {.exclusive = true});
      const Status rewritten = zap ? t->Zap() : t->Pack();
      ASSERT_TRUE(rewritten.ok()) << rewritten.ToString();
      ASSERT_TRUE(t->Close().ok());
      EXPECT_EQ(DumpLines(dir.File("cust.dbf")),
                zap ? std::vector<std::string>{before[0]} : Packed(before));
      EXPECT_EQ(fs::is_symlink(dir.File("cust.dbf")), c.table_linked);
      EXPECT_EQ(fs::is_symlink(dir.File("cust.fpt")), c.memo_linked);
      EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"cust.dbf", "cust.fpt"}));
      std::vector<std::string> far_names;
      if (c.table_linked) far_names.push_back("cust.dbf");
      if (c.memo_linked) far_names.push_back("cust.fpt");
      EXPECT_EQ(FolderNames(far.path()), far_names);
      for (const char* name : {"cust.dbf", "cust.fpt"}) {
        EXPECT_EQ(fs::status(dir.File(name)).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::group_write)
            << name;
      }
    }
  }
}

TEST(DbfRewrite, RewritesNeedTheTableExclusive) {
  ScratchDir dir;
  const std::string path = dir.File("cust.dbf");
  WriteRecords(path, 3).reset();
  auto t = OpenOrDie(path);
  EXPECT_EQ(t->Pack().code(), StatusCode::kNotExclusive);
  EXPECT_EQ(t->Zap().code(), StatusCode::kNotExclusive);
  EXPECT_EQ(t->Restructure(CustomerFields()).code(), StatusCode::kNotExclusive);
  EXPECT_EQ(t->RecordCount(), 3u);
}

TEST(DbfRewrite, RestructureMatchesFieldsByName) {
  ScratchDir dir;
  const std::string path = dir.File("cust.dbf");
  auto t = WriteRecords(path, 12, 5);
  ASSERT_TRUE(t->Restructure({{"NOTES", 'M'},
                              {"NAME", 'C', 9},            // cut
                              {"ID", 'N', 10, 2},          // wider, with decimals
                              {"ACTIVE", 'C', 1},          // logical to text
                              {"EXTRA", 'D'},              // new: blank
                              {"Descripcion_larga", 'C', 4}})  // name cut to 10
                  .ok());
  EXPECT_EQ(t->RecordCount(), 12u);
  std::vector<std::string> lines = DumpLines(*t);
  EXPECT_EQ(lines[0],
            "#recno|flag|NOTES:M:10:0|NAME:C:9:0|ID:N:10:2|ACTIVE:C:1:0|EXTRA:D:8:0|DESCRIPCIO:C:4:0");
  EXPECT_EQ(lines[5], "5|*||Cliente 5|5.00|F||");
  EXPECT_EQ(lines[7], "7| |" + NotesOf(7) + "|Cliente 7|7.00|F||");
  // Dropping every memo field removes the memo file.
  ASSERT_TRUE(t->Restructure({{"ID", 'N', 4}}).ok());
  ASSERT_TRUE(t->Close().ok());
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"cust.dbf"}));
  EXPECT_EQ(DumpLines(path)[12], "12| |12");
}

TEST(DbfRewrite, RestructureRefusesANumberThatNoLongerFits) {
  ScratchDir dir;
  const std::string path = dir.File("cust.dbf");
  auto t = WriteRecords(path, 12);
  const std::vector<std::string> before = DumpLines(*t);
  Status st = t->Restructure({{"ID", 'N', 1}});
  EXPECT_EQ(st.code(), StatusCode::kDataWidth);
  EXPECT_EQ(st.record(), 10);
  EXPECT_EQ(DumpLines(*t), before);
  ASSERT_TRUE(t->Close().ok());
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"cust.dbf", "cust.fpt"}));
}

TEST(DbfRewrite, CopyStructureMakesAnEmptyTableOfTheSameFields) {
  ScratchDir dir;
  auto t = WriteRecords(dir.File("cust.dbf"), 5);
  ASSERT_TRUE(t->CopyStructure(dir.File("copy.dbf")).ok());
  auto c = OpenOrDie(dir.File("copy.dbf"));
  EXPECT_EQ(c->RecordCount(), 0u);
  EXPECT_EQ(DumpLines(*c)[0], DumpLines(*t)[0]);
  EXPECT_EQ(ReadBytes(dir.File("copy.dbf")).substr(32), ReadBytes(dir.File("cust.dbf")).substr(32, 225 - 32) + "\x1A");
}

// ---- Faults and crashes ----

struct RewriteOp {
  const char* name;
  std::function<Status(DbfTable&)> run;
  std::function<std::vector<std::string>(const std::vector<std::string>&)> result;
};

std::vector<RewriteOp> RewriteOps() {
  return {
      {"pack", [](DbfTable& t) { return t.Pack(); }, Packed},
      {"zap", [](DbfTable& t) { return t.Zap(); },
       [](const std::vector<std::string>& l) { return std::vector<std::string>{l[0]}; }},
      // The result of a restructure is what it gives on an undisturbed copy (below).
      {"restructure",
       [](DbfTable& t) {
         return t.Restructure({{"NOTES", 'M'}, {"NAME", 'C', 12}, {"ID", 'N', 9, 1}});
       },
       nullptr},
  };
}

// The lines the table at `path` holds after `op`, found by running it on a copy.
std::vector<std::string> ResultOf(const RewriteOp& op, const std::string& path,
                                  const std::vector<std::string>& old_lines) {
  if (op.result) return op.result(old_lines);
  ScratchDir side(/*in_memory=*/true);
  WriteBytes(side.File("cust.dbf"), ReadBytes(path));
  WriteBytes(side.File("cust.fpt"), ReadBytes(path.substr(0, path.size() - 4) + ".fpt"));
  auto t = OpenOrDie(side.File("cust.dbf"), {.exclusive = true});
  EXPECT_TRUE(op.run(*t).ok());
  return DumpLines(*t);
}

const os::FaultOp kSweptOps[] = {os::FaultOp::kWrite, os::FaultOp::kSync, os::FaultOp::kRename};

// Fails the n-th write (sync, rename) of each rewrite in turn; the rewrite reports the failure
// and the table, reopened, is the old one or the new one.
TEST(DbfRewriteFaults, AFailedStepLeavesTheOldTableOrTheNew) {
  for (const RewriteOp& op : RewriteOps()) {
    for (os::FaultOp kind : kSweptOps) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE(std::string(op.name) + " op " + std::to_string(static_cast<int>(kind)) +
                     " n " + std::to_string(n));
        ScratchDir dir(/*in_memory=*/true);
        const std::string path = dir.File("cust.dbf");
        auto t = WriteRecords(path, 12, 3);
        GrowSomeMemos(*t);
        ASSERT_TRUE(t->Flush().ok());
        const std::vector<std::string> old_lines = DumpLines(*t);
        const std::vector<std::string> new_lines = ResultOf(op, path, old_lines);
        ASSERT_TRUE(t->Close().ok());
        t.reset();
        Status st;
        bool fired;
        {
          os::FaultInjectionEnv faults(os::Env::Default());
          os::ScopedEnv use(faults);
          t = OpenOrDie(path, {.exclusive = true});
          faults.FailNth(kind, n);
          st = op.run(*t);
          fired = faults.Fired();
          t.reset();
        }
        if (fired) {
          EXPECT_FALSE(st.ok());
        }
        const std::vector<std::string> got = DumpLines(path);
        EXPECT_TRUE(got == old_lines || got == new_lines) << st.ToString();
        if (!fired) {
          EXPECT_TRUE(st.ok()) << st.ToString();
          EXPECT_EQ(got, new_lines);
          EXPECT_GT(n, 1) << "no step was seen";
          break;
        }
        ASSERT_LT(n, 2000);
      }
    }
  }
}

// A child process runs the rewrite and stops dead at its n-th write (sync, rename): nothing after
// that point reaches the disk. The parent then opens the table: it holds exactly the old records
// or exactly the new ones, memos included, and no temporary file is left.
TEST(DbfRewriteFaults, ACrashAtAnyStepLeavesTheOldTableOrTheNew) {
  for (const RewriteOp& op : RewriteOps()) {
    int saw_new = 0, saw_old = 0;
    for (os::FaultOp kind : kSweptOps) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE(std::string(op.name) + " op " + std::to_string(static_cast<int>(kind)) +
                     " n " + std::to_string(n));
        ScratchDir dir(/*in_memory=*/true);
        const std::string path = dir.File("cust.dbf");
        std::vector<std::string> old_lines;
        {
          auto t = WriteRecords(path, 12, 3);
          GrowSomeMemos(*t);
          ASSERT_TRUE(t->Close().ok());
        }
        old_lines = DumpLines(path);
        const std::vector<std::string> new_lines = ResultOf(op, path, old_lines);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
          os::FaultInjectionEnv faults(os::Env::Default());
          os::ScopedEnv use(faults);
          faults.FailNth(kind, n, os::OsError::kWriteFault, /*sticky=*/true);
          auto t = DbfTable::Open(path, {.exclusive = true});
          if (!t.ok()) _exit(3);
          Status st = op.run(**t);
          if (!faults.Fired()) _exit(st.ok() ? 0 : 4);
          raise(SIGKILL);
          _exit(5);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const bool finished = WIFEXITED(status);
        if (finished) {
          ASSERT_EQ(WEXITSTATUS(status), 0) << "the rewrite failed without a fault";
        }
        const std::vector<std::string> got = DumpLines(path);
        if (got == new_lines) {
          ++saw_new;
        } else if (got == old_lines) {
          ++saw_old;
        } else {
          ADD_FAILURE() << "a mixture after a crash";
        }
        // Opening writable cleans what the crash left behind.
        OpenOrDie(path).reset();
        std::vector<std::string> names = FolderNames(dir.path());
        EXPECT_EQ(names, (std::vector<std::string>{"cust.dbf", "cust.fpt"}));
        if (finished) {
          EXPECT_EQ(got, new_lines);
          break;
        }
        ASSERT_LT(n, 2000);
      }
    }
    EXPECT_GT(saw_old, 0) << op.name;
    EXPECT_GT(saw_new, 0) << op.name;
  }
}

// Appending a record with a memo, and rewriting a record with a longer memo, under a fault at
// each write in turn: the table reopens, every record and memo reads, and the changed record is
// either as before or as written.
TEST(DbfWriteFaults, AppendAndWriteLeaveTheTableReadable) {
  for (bool exclusive : {false, true}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE((exclusive ? "exclusive n " : "shared n ") + std::to_string(n));
      ScratchDir dir(/*in_memory=*/true);
      const std::string path = dir.File("cust.dbf");
      WriteRecords(path, 8).reset();
      const std::vector<std::string> old_lines = DumpLines(path);
      bool fired;
      {
        // The table is opened through the faulty environment, so its files' writes are counted.
        os::FaultInjectionEnv faults(os::Env::Default());
        os::ScopedEnv use(faults);
        auto t = OpenOrDie(path, {.exclusive = exclusive});
        faults.FailNth(os::FaultOp::kWrite, n);
        std::string rec = t->BlankRecord();
        bool ok = t->SetValue(0, Value::Num(99, 8, 0), rec).ok() &&
                  t->SetValue(5, Value::Memo(std::string(300, 'N')), rec).ok() &&
                  t->AppendRecord(rec).ok();
        std::string r2;
        ok = ok && t->LockRecord(2).ok() && t->ReadRecord(2, r2).ok() &&
             t->SetValue(5, Value::Memo(std::string(500, 'W')), r2).ok() &&
             t->WriteRecord(2, r2).ok();
        Status closed = t->Close();
        fired = faults.Fired();
        EXPECT_EQ(ok && closed.ok(), !fired);
        t.reset();
      }
      const std::vector<std::string> got = DumpLines(path);
      ASSERT_GE(got.size(), old_lines.size());
      for (size_t i = 0; i < old_lines.size(); ++i) {
        if (i == 2) {
          EXPECT_TRUE(got[i] == old_lines[i] || got[i].ends_with(std::string(500, 'W'))) << got[i];
        } else {
          EXPECT_EQ(got[i], old_lines[i]);
        }
      }
      if (got.size() > old_lines.size()) {
        ASSERT_EQ(got.size(), old_lines.size() + 1);
        EXPECT_TRUE(got.back().starts_with("9| |99|")) << got.back();
      }
      if (!fired) {
        EXPECT_EQ(got.size(), old_lines.size() + 1);
        EXPECT_GT(n, 3) << "the writes were not seen";
        break;
      }
      ASSERT_LT(n, 100);
    }
  }
}

}  // namespace
}  // namespace xb::db::testing
