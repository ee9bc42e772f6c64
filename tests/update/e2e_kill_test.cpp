// The update tool stopped dead: the tool run on a generated root and killed (SIGKILL) at points
// spread over one whole run; after each kill every table still opens and a second run completes
// the update with every index agreeing with its table. The report definitions brought back from
// the previous installation, the one step a rerun decides on from the data, come back again
// after a stop.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/db/workarea.h"
#include "tests/update/e2e_fixture.h"

extern char** environ;

namespace xb::update::testing {
namespace {

namespace fs = std::filesystem;
using sample::Edition;
using Clock = std::chrono::steady_clock;

struct KillCase {
  const char* name;
  Edition edition;
  int release;
  int companies;
  int entries;
  int kills;  // points spread over one whole run
};

class UpdateKillTest : public EndToEndTest {
 protected:
  // Starts `ledgora-update root` with no input and no output; the child's pid.
  pid_t Start(const std::string& root) {
    const std::string program = ProgramFolder() + "/ledgora-update";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                               const_cast<char*>(root.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << program;
    return rc == 0 ? pid : -1;
  }

  // Kills `pid` after `delay` (unless it has ended by then) and reaps it; true when the kill
  // came before the tool ended.
  static bool KillAfter(pid_t pid, Clock::duration delay) {
    std::this_thread::sleep_for(delay);
    const bool killed = kill(pid, SIGKILL) == 0;
    int status = 0;
    waitpid(pid, &status, 0);
    return killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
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

  // Kills the tool at `c.kills` points of a run on a root of `c`, checks the root after each
  // kill (the indexes too with `indexes_after_kill`), runs the tool again to completion and
  // checks the stamp and every table and index.
  void KillAtSpreadPoints(const KillCase& c, bool indexes_after_kill);

 private:
  int copies_ = 0;
};

const KillCase kCases[] = {
    {"top 1", Edition::kTop, 1, 3, 30, 90},
    {"middle 3", Edition::kMiddle, 3, 2, 24, 30},
};

void UpdateKillTest::KillAtSpreadPoints(const KillCase& c, bool indexes_after_kill) {
  const std::string source = Generate(c.edition, c.release, c.companies, c.entries);
  const std::string version_table = "EMP/" + std::string(sample::VersionTableName(c.edition));

  // Whole runs measure the span the kills are spread over: the shortest of three, so that a run
  // slowed by a busy machine does not push most points past the end of the others.
  std::string measured;
  Clock::duration span = Clock::duration::max();
  for (int i = 0; i < 3; ++i) {
    measured = CopyOf(source);
    const auto start = Clock::now();
    const pid_t whole = Start(measured);
    ASSERT_GT(whole, 0);
    int status = 0;
    waitpid(whole, &status, 0);
    span = std::min(span, Clock::now() - start);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
  }
  // A run stopped after it stamped the data set leaves a second run to the next one, and a second
  // run brings the global operation codes over the companies' again.
  const RootSnapshot once = Snapshot(measured);
  ASSERT_EQ(RunUpdate(measured).exit_code, 0) << c.name;
  const RootSnapshot twice = Snapshot(measured);

  int before_end = 0;
  for (int k = 0; k < c.kills; ++k) {
    const std::string point = std::string(c.name) + ", kill " + std::to_string(k);
    // The first points come within the first milliseconds (start-up, the first opens); the
    // others spread evenly over the run, each shifted a little so no two runs line up alike.
    const auto delay = k < 4 ? std::chrono::microseconds(500 + 1500 * k)
                             : std::chrono::duration_cast<Clock::duration>(
                                   span * (k - 3) / (c.kills - 3)) +
                                   std::chrono::microseconds(137 * k);
    const std::string root = CopyOf(source);
    const pid_t pid = Start(root);
    ASSERT_GT(pid, 0) << point;
    before_end += KillAfter(pid, delay);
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
  // Most points must fall inside the run, or the test kills nothing.
  EXPECT_GE(before_end, c.kills / 2) << c.name;
  EXPECT_TRUE(errors_.empty()) << c.name << ": " << errors_.front().description;
}

TEST_F(UpdateKillTest, KilledAnywhereLeavesTablesThatOpenAndARerunCompletesSoundly) {
  for (const auto& c : kCases) KillAtSpreadPoints(c, /*indexes_after_kill=*/false);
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
  for (const auto& c : kCases) KillAtSpreadPoints(c, /*indexes_after_kill=*/true);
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
}  // namespace xb::update::testing
