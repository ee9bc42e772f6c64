// The update tool stopped dead: the tool run on a generated root and killed (SIGKILL) at points
// spread over one whole run; after each kill every table still opens and a second run completes
// the update with every index agreeing with its table, and leaves the data as an uninterrupted
// run does. The points are counted in changes of the tool's files (writes, truncations, renames,
// erasures, creations), not in time: the files only change at a change, so the points visit the
// states a crash can leave, spread evenly over the run however busy the machine is. The report
// definitions brought back from the previous installation, the one step a rerun decides on from
// the data, come back again after a stop.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "platform/db/workarea.h"
#include "platform/os/files.h"
#include "tests/update/e2e_fixture.h"

extern char** environ;

namespace xb::update::testing::e2e {
namespace {

namespace fs = std::filesystem;
using sample::Edition;

struct KillCase {
  const char* name;
  Edition edition;
  int release;
  int companies;
  int entries;
  int points;  // kill points spread over one whole run
};

// How a run of the tool ended.
struct ToolEnd {
  bool exited = false;  // ended by itself, with `code`
  int code = -1;
  bool killed = false;  // stopped by SIGKILL (at its crash point)
};

class UpdateKillTest : public EndToEndTest {
 protected:
  explicit UpdateKillTest(bool on_disk = false) : EndToEndTest(on_disk) {}

  // Runs `ledgora-update root` with no input and no output and the environment variables
  // `extra` ("NAME=value") added, and waits for it to end (killed after `seconds`).
  ToolEnd RunTool(const std::string& root, const std::vector<std::string>& extra,
                  int seconds = 120) {
    const std::string program = ProgramFolder() + "/ledgora-update";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                               const_cast<char*>(root.c_str()), nullptr};
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string_view(*e).starts_with("XB_CRASH_AT_CHANGE=") ||
          std::string_view(*e).starts_with("XB_CRASH_WHILE_QUEUED=") ||
          std::string_view(*e).starts_with("XB_WRITE_BEHIND_DELAY_US=") ||
          std::string_view(*e).starts_with("XB_CHANGE_COUNT_FILE=") ||
          std::string_view(*e).starts_with("XB_OPERATION_LOG=") ||
          std::string_view(*e).starts_with("XB_DISPLAY=")) {
        continue;
      }
      envp.push_back(*e);
    }
    static char terminal[] = "XB_DISPLAY=terminal";  // never real windows, even on a desktop
    envp.push_back(terminal);
    for (const std::string& e : extra) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int rc =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << program;
    ToolEnd end;
    if (rc != 0) return end;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "ledgora-update " << root << " did not end within " << seconds << " s";
        return end;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    end.exited = WIFEXITED(status);
    end.code = end.exited ? WEXITSTATUS(status) : -1;
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return end;
  }

  // The number of changes an uninterrupted run of the tool makes on a copy of `source`; that
  // copy is left as the run left it in *measured.
  int CountChanges(const std::string& source, std::string* measured) {
    *measured = CopyOf(source);
    const std::string count_file = dir_ + "/changes.txt";
    const ToolEnd end = RunTool(*measured, {"XB_CHANGE_COUNT_FILE=" + count_file});
    EXPECT_TRUE(end.exited && end.code == 0) << "exit " << end.code;
    std::ifstream in(count_file);
    int changes = 0;
    in >> changes;
    return changes;
  }

  // A fresh copy of `source` in the test folder.
  std::string CopyOf(const std::string& source) {
    const std::string copy = dir_ + "/copy" + std::to_string(++copies_);
    fs::copy(source, copy, fs::copy_options::recursive);
    return copy;
  }

  // Every table that does not open and, with `indexes`, every index that disagrees with its
  // table, one line each. The scratch copy of a table being rewritten ("<name>_xbnew.dbf") is
  // not a table: the table's next open finishes or drops the rewrite. An index the tool was
  // changing when it stopped carries its "being changed" mark and may disagree with its table
  // until the next open for writing rebuilds it: the indexes are checked after each table was
  // opened for writing once, as the next run opens them.
  static std::string Damage(const std::string& root, bool indexes) {
    std::string out;
    for (const auto& table : sample::TablesUnder(root)) {
      if (IsScratch(table)) continue;
      auto records = sample::ReadRecords(root + "/" + table);
      if (!records.ok()) out += "\n  " + table + ": " + records.status().ToString();
    }
    if (!indexes) return out;
    for (const auto& table : sample::TablesUnder(root)) {
      if (IsScratch(table)) continue;
      OpenForWriting(root + "/" + table);
      auto problems = sample::IndexProblems(root + "/" + table);
      if (!problems.empty()) out += "\n  " + table + ": " + problems.front();
    }
    return out;
  }

  // Opens the table exclusive for writing with its structural index, and closes it.
  static void OpenForWriting(const std::string& path) {
    db::UseOptions options;
    options.new_area = true;
    options.alias = "XBREPAIR";
    const int before = db::Areas().current();
    if (db::Areas().Use(path, options)) db::Areas().CloseCurrent();
    db::Areas().Select(before);
  }

  static bool IsScratch(const std::string& table) {
    std::string lower = table;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower.find("_xbnew.") != std::string::npos;
  }

  // Kills the tool at `c.points` changes of a run on a root of `c`, spread evenly over the run
  // (the k-th just before change 1 + (k + phase) x changes / points), checks the root after each
  // kill (the indexes too with `indexes_after_kill`), runs the tool again to completion and
  // checks the stamp, every table and index, and the data against an uninterrupted run. With
  // `while_queued`, each kill comes at the first change from its point on at which flushes or
  // renames are still queued (a point after the last such change lets the run end, and is only
  // checked as a whole run).
  void KillAtSpreadPoints(const KillCase& c, double phase, bool indexes_after_kill,
                          bool while_queued = false);

  int runs_not_stopped_ = 0;  // runs that KillAtSpreadPoints's points did not stop

 private:
  int copies_ = 0;
};

const KillCase kCases[] = {
    {"top 1", Edition::kTop, 1, 3, 30, 24},
    {"middle 3", Edition::kMiddle, 3, 2, 24, 12},
};

void UpdateKillTest::KillAtSpreadPoints(const KillCase& c, double phase, bool indexes_after_kill,
                                        bool while_queued) {
  const std::string source = Generate(c.edition, c.release, c.companies, c.entries);
  const std::string version_table = "EMP/" + std::string(sample::VersionTableName(c.edition));

  std::string measured;
  const int changes = CountChanges(source, &measured);
  ASSERT_GT(changes, c.points * 4) << c.name << ": too few changes to spread the points over";
  // A run stopped after it stamped the data set leaves a second run to the next one, and a second
  // run brings the global operation codes over the companies' again.
  const RootSnapshot once = Snapshot(measured);
  ASSERT_EQ(RunUpdate(measured).exit_code, 0) << c.name;
  const RootSnapshot twice = Snapshot(measured);

  for (int k = 0; k < c.points; ++k) {
    const int at = 1 + static_cast<int>((k + phase) * changes / c.points);
    const std::string point = std::string(c.name) + ", kill at change " + std::to_string(at) +
                              " of " + std::to_string(changes);
    const std::string root = CopyOf(source);
    std::vector<std::string> crash = {"XB_CRASH_AT_CHANGE=" + std::to_string(at)};
    if (while_queued) {
      // The flushes and renames also wait a little each, as on a busy disk, so that the run goes
      // on well ahead of them.
      crash.push_back("XB_CRASH_WHILE_QUEUED=1");
      crash.push_back("XB_WRITE_BEHIND_DELAY_US=3000");
    }
    const ToolEnd stopped = RunTool(root, crash);
    if (while_queued && stopped.exited && stopped.code == 0) {
      ++runs_not_stopped_;
    } else {
      // The run makes the same changes every time: each point stops it.
      ASSERT_TRUE(stopped.killed) << point << ": the run was not stopped (exit " << stopped.code
                                  << ")";
    }
    const auto stamp = Records(root, version_table);
    const bool stamped = stamp.size() == 1 && stamp[0]["RELEASE"] == "10";

    const std::string damage = Damage(root, indexes_after_kill);
    EXPECT_TRUE(damage.empty()) << point << " left:" << damage;

    const UpdateRun again = RunUpdate(root, 60);
    ASSERT_EQ(again.exit_code, 0) << point << ":\n" << again.output;
    const auto version = Records(root, version_table);
    ASSERT_EQ(version.size(), 1u) << point;
    EXPECT_EQ(version[0]["FECHA"], "20110801") << point;
    EXPECT_EQ(version[0]["RELEASE"], "10") << point;
    const std::string after = Damage(root, /*indexes=*/true);
    EXPECT_TRUE(after.empty()) << point << " after the second run:" << after;
    // Nothing the first run did is lost or done twice: the data end as a whole run leaves them
    // (followed by a second one when the stopped run had stamped them).
    std::string differing;
    for (const std::string& table : Changed(stamped ? twice : once, Snapshot(root))) differing += " " + table;
    EXPECT_TRUE(differing.empty()) << point << ": differs from an uninterrupted run in" << differing;

    std::error_code ec;
    fs::remove_all(root, ec);
  }
  EXPECT_TRUE(errors_.empty()) << c.name << ": " << errors_.front().description;
}

// The two tests stop the runs at points half a step apart: together they visit twice as many.
TEST_F(UpdateKillTest, KilledAnywhereLeavesTablesThatOpenAndARerunCompletesSoundly) {
  for (const auto& c : kCases) KillAtSpreadPoints(c, /*phase=*/0.5, /*indexes_after_kill=*/false);
}

// A table changed in place and its structural index are two files written at different moments.
// In exclusive use an appended record is written at once but counted in the header only at
// Flush/Close, while the index pages are written at the end of each change: a kill in between
// leaves an index holding keys of records its table does not count (seen on the due-date
// template TMP/venci.dbf while the company's records are carried into it, and on the INF tables
// while the report definitions come back). Such an index carries its "being changed" mark, and
// the next open for writing rebuilds it: after every kill, every table and index opens and agrees
// once opened for writing, and the rerun completes.
TEST_F(UpdateKillTest, KilledAnywhereLeavesIndexesThatAgreeWithTheirTables) {
  for (const auto& c : kCases) KillAtSpreadPoints(c, /*phase=*/0.0, /*indexes_after_kill=*/true);
}

// On a disk, where a flush waits for the device, the run is stopped while flushes and renames it
// queued are still outstanding: the tables open, nothing was renamed into place without its bytes,
// and the rerun ends as an uninterrupted run does.
class UpdateDiskKillTest : public UpdateKillTest {
 protected:
  UpdateDiskKillTest() : UpdateKillTest(/*on_disk=*/true) {}
};

TEST_F(UpdateDiskKillTest, KilledWithFlushesOutstandingOnADiskLeavesWhatAWholeRunLeaves) {
  const KillCase on_disk = {"top 1 on a disk", Edition::kTop, 1, 2, 30, 12};
  KillAtSpreadPoints(on_disk, /*phase=*/0.25, /*indexes_after_kill=*/true, /*while_queued=*/true);
  // The run queues work until its end: nearly every point finds some outstanding.
  EXPECT_LE(runs_not_stopped_, on_disk.points / 4);
}

// One operation of the tool on its files, in the order the operation log gives them (fault_env.h).
struct LoggedOperation {
  size_t outstanding = 0;  // flushes and renames queued or running at that moment
  std::string operation;   // create, write, truncate, rename, erase, sync
  std::string path;        // relative to the root, in lower case
};

std::string LowerCase(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// The operations on files under `root` that the log `log` holds.
std::vector<LoggedOperation> ReadOperationLog(const std::string& log, const std::string& root) {
  std::vector<LoggedOperation> ops;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    LoggedOperation op;
    const size_t first = line.find(' ');
    const size_t second = line.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    op.outstanding = std::stoul(line.substr(0, first));
    op.operation = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (!path.starts_with(root + "/")) continue;
    op.path = LowerCase(path.substr(root.size() + 1));
    ops.push_back(std::move(op));
  }
  return ops;
}

// The points of a run that need everything before them on the disk, found in its operation log,
// and what was not there yet, one line each: the column table of the report definitions, which
// decides whether the next run brings them back, comes back only once all the others are on the
// disk; the stamp, after which no run does the work again, is written only once every change
// before it is on the disk (each file changed since its last flush flushed, every rename made);
// the templates the next run would need go only once the stamp is on the disk.
std::string OrderProblems(const std::vector<LoggedOperation>& ops, const std::string& version_table) {
  auto first = [&](std::string_view prefix, std::string_view operation) {
    for (size_t i = 0; i < ops.size(); ++i) {
      if (ops[i].operation == "sync" || !ops[i].path.starts_with(prefix)) continue;
      if (operation.empty() || ops[i].operation == operation) return static_cast<int>(i);
    }
    return -1;
  };
  std::string out;
  auto settled = [&](int at, const char* what) {
    if (at >= 0 && ops[at].outstanding != 0) {
      out += "\n  " + std::string(what) + " with " + std::to_string(ops[at].outstanding) +
             " flushes or renames outstanding";
    }
  };
  const int columns_back = first("inf/columnas.", "");
  const int stamp = first(LowerCase(version_table), "write");
  const int templates_gone = first("tmp/columnas.dbf", "erase");
  if (stamp < 0 || templates_gone < 0) return "\n  the run wrote no stamp or erased no template";
  settled(columns_back, "the column table came back");
  settled(stamp, "the stamp was written");
  settled(templates_gone, "the templates were erased");
  // Per file, the changes since its last flush.
  std::map<std::string, std::vector<int>> unflushed;
  for (int i = 0; i < stamp; ++i) {
    const LoggedOperation& op = ops[i];
    // A new file written beside its target is flushed by its replacement, before its rename.
    if (op.path.find(os::kTempSuffixMark) != std::string::npos) continue;
    if (op.operation == "write" || op.operation == "truncate") unflushed[op.path].push_back(i);
    // A file replaced whole takes the changes of the one it replaces with it; the new one is
    // flushed before its rename.
    if (op.operation == "sync" || op.operation == "rename") unflushed[op.path].clear();
  }
  for (const auto& [path, changes] : unflushed) {
    // An index's pages are flushed before its "being changed" mark is cleared, and that last write
    // may be lost: the next open then rebuilds the index from its table.
    const size_t allowed = path.ends_with(".cdx") ? 1 : 0;
    if (changes.size() > allowed) {
      out += "\n  " + path + " changed (operation " + std::to_string(changes.front()) +
             ") and not flushed before the stamp";
    }
  }
  return out;
}

// The run's flushes and renames lagging far behind it, as on a slow or busy disk, change nothing:
// every later use of a replaced file meets the new one (by its name, in another case, in a
// listing), so the data end as a run on a quick disk leaves them; and the run's changes reach the
// file system in the order that makes a stop anywhere, even a power loss, safe (OrderProblems).
TEST_F(UpdateKillTest, WithItsFlushesAndRenamesLaggingTheRunEndsAsAQuickOneAndKeepsItsOrder) {
  struct OrderCase {
    const char* name;
    Edition edition;
    int release;
  };
  const OrderCase cases[] = {
      {"top 1 (the report definitions come back)", Edition::kTop, 1},
      {"basic 3 (the company list changed in place)", Edition::kBasic, 3},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = Generate(c.edition, c.release, 2, 30);
    const std::string quick = CopyOf(source);
    ASSERT_EQ(RunUpdate(quick).exit_code, 0);
    const std::string slow = CopyOf(source);
    const std::string log = slow + ".operations";
    const ToolEnd end = RunTool(slow, {"XB_OPERATION_LOG=" + log, "XB_WRITE_BEHIND_DELAY_US=3000"});
    ASSERT_TRUE(end.exited && end.code == 0) << "exit " << end.code;
    std::string differing;
    for (const std::string& table : Changed(Snapshot(quick), Snapshot(slow))) differing += " " + table;
    EXPECT_TRUE(differing.empty()) << "differs from a quick run in" << differing;
    const std::string order = OrderProblems(ReadOperationLog(log, slow), VersionTable(c.edition));
    EXPECT_TRUE(order.empty()) << order;
  }
}

// A table the release replaces by a copy loses its old index, which describes the old records.
// The copy's rename may wait in the write-behind queue while the run goes on: a stop just after
// the index was erased must find the copy in place, not the old table announcing the erased
// index (which would not open). The flushes and renames lag far behind here, and the run is
// killed at the change after the erase, found in the operation log of a whole run.
TEST_F(UpdateKillTest, AStopAfterACopiedTablesOldIndexWentLeavesTheCopyInPlace) {
  struct CopyCase {
    const char* table;  // relative to the root
    const char* index;  // in lower case, as the operation log gives it
  };
  const CopyCase cases[] = {
      {"EMP001/HBABELC.dbf", "emp001/hbabelc.cdx"},
      {"EMP001/HBABELD.dbf", "emp001/hbabeld.cdx"},
      {"EMP001/Mod303.dbf", "emp001/mod303.cdx"},
  };
  const std::string lagging = "XB_WRITE_BEHIND_DELAY_US=20000";
  const std::string source = Generate(Edition::kTop, 1, 1, 10);
  const std::string whole = CopyOf(source);
  const std::string log = whole + ".operations";
  const ToolEnd end = RunTool(whole, {"XB_OPERATION_LOG=" + log, lagging});
  ASSERT_TRUE(end.exited && end.code == 0) << "exit " << end.code;
  const std::vector<LoggedOperation> ops = ReadOperationLog(log, whole);
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.table);
    int changes = 0;  // up to the erase of the old index, the erase included
    bool erased = false;
    for (const LoggedOperation& op : ops) {
      if (op.operation != "sync") ++changes;
      if (op.operation == "erase" && op.path == c.index) {
        erased = true;
        break;
      }
    }
    ASSERT_TRUE(erased) << "the run did not erase " << c.index;
    const std::string root = CopyOf(source);
    const ToolEnd stopped =
        RunTool(root, {"XB_CRASH_AT_CHANGE=" + std::to_string(changes + 1), lagging});
    ASSERT_TRUE(stopped.killed) << "exit " << stopped.code;
    EXPECT_EQ(sample::IndexProblems(root + "/" + c.table), std::vector<std::string>{});
    const std::string damage = Damage(root, /*indexes=*/false);
    EXPECT_TRUE(damage.empty()) << "left:" << damage;
  }
  EXPECT_TRUE(errors_.empty()) << errors_.front().description;
}

// The previous installation's report definitions come back when the installed column table is
// still the release's. A run stopped before the column table came back leaves it so, unstamped:
// the next run brings every definition back again, and doing it twice gives what doing it once
// gives.
TEST_F(UpdateKillTest, ReportDefinitionsBroughtBackTwiceEqualBroughtBackOnce) {
  const std::string root = Generate(Edition::kTop, 1, 2, 20);
  const std::string version = "EMP/" + std::string(sample::VersionTableName(Edition::kTop));
  // The release's templates are erased at the end of a run: a stopped run leaves them.
  const std::vector<std::string> kept = {"INF/Columnas.dbf", "INF/Columnas.cdx", version, "TMP"};
  const std::string saved = dir_ + "/saved";
  for (const auto& file : kept) {
    fs::create_directories(fs::path(saved + "/" + file).parent_path());
    fs::copy(root + "/" + file, saved + "/" + file, fs::copy_options::recursive);
  }
  ASSERT_EQ(RunUpdate(root).exit_code, 0);
  const RootSnapshot once = Snapshot(root);
  // Back to a run stopped just before the column table came back: everything else is back.
  for (const auto& file : kept) {
    fs::copy(saved + "/" + file, root + "/" + file,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  const UpdateRun again = RunUpdate(root);
  ASSERT_EQ(again.exit_code, 0) << again.output;
  const RootSnapshot twice = Snapshot(root);
  for (const char* table : {"Informes", "Condicio", "Columnas", "Recol", "Cnfcolum", "Inicial",
                            "Categor", "Fonts", "SubCat", "Cabeh", "Cabed"}) {
    const std::string path = "INF/" + std::string(table) + ".dbf";
    ASSERT_TRUE(once.count(path)) << path;
    EXPECT_TRUE(twice.at(path) == once.at(path)) << path << " differs";
  }
  const std::string damage = Damage(root, /*indexes=*/true);
  EXPECT_TRUE(damage.empty()) << damage;
}

}  // namespace
}  // namespace xb::update::testing::e2e
