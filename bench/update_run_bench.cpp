// One whole update run against copying the same data: for data roots of 1, 5 and N companies
// (top edition, release 1, shaped like an installation: journal lines of 155 bytes, the company's
// small tables and the global and report tables), each round copies the root with `cp -r` and
// runs `ledgora-update` (from this program's folder) on the copy; three rounds, the fastest of each
// counting. It prints, side by side, the wall time of both and their ratio, the time per company,
// the bytes each process passed through read and write calls (rchar/wchar of /proc/<pid>/io;
// read_bytes/write_bytes, what reached the storage, stay near 0 on a tmpfs), and the update's
// peak memory (its resident set's high-water mark), the files it opened, its flushes to the
// storage and its whole-file index rewrites, as the tool counts them (LEDGORA_UPDATE_COUNTS).
//
// With --disk FOLDER it then measures the largest root again under FOLDER, a folder on a disk,
// against a durable copy there (`cp -r` followed by `sync`, after which the update starts with
// nothing of the copy left to write): once on a quiet machine and once while a writer of its own
// (a child writing and flushing a file in FOLDER in a loop, the same for both sides of the ratio)
// competes for the disk. It prints both ratios with the update's flushes and the bytes it sent to
// the disk (write_bytes).
//
//   update-run-bench [entries per company] [companies]   (defaults: 100000 entries, 20 companies)
//   update-run-bench --dir FOLDER ...                    (work under FOLDER instead of /dev/shm)
//   update-run-bench --disk FOLDER ...                   (the disk ratios too, under FOLDER)
//
// Exits 1 when the update of the largest root takes more than three times as long as its copy,
// and with --disk, more than two times a durable copy on the quiet disk or three times with the
// writer.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/os/env.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/program.h"
#include "sample/sample_data.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A whole update may take at most this many times as long as copying the data root.
constexpr double kMostTimesTheCopy = 3.0;
// On a disk, the update against a durable copy, quiet and with the background writer.
constexpr double kMostTimesTheDurableCopy = 2.0;
constexpr double kMostTimesTheDurableCopyWhenBusy = 3.0;
constexpr int kRounds = 3;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Measured {
  bool ok = false;
  int exit_code = -1;
  double seconds = 0;
  long long rchar = 0, wchar = 0, read_bytes = 0, write_bytes = 0;
};

void ReadIo(pid_t pid, Measured& m) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = 0;
  while (in >> key >> value) {
    if (key == "rchar:") m.rchar = value;
    if (key == "wchar:") m.wchar = value;
    if (key == "read_bytes:") m.read_bytes = value;
    if (key == "write_bytes:") m.write_bytes = value;
  }
}

// Runs `args` as a child with its output thrown away and `env` added to its environment. The
// child's counters are read once it has exited but before it is reaped (waitid with WNOWAIT),
// when /proc still holds its final figures.
Measured Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  Measured m;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return m;
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execv(argv[0], argv.data());
    _exit(127);
  }
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) return m;
  m.seconds = SecondsSince(start);
  ReadIo(pid, m);
  int status = 0;
  waitpid(pid, &status, 0);
  m.ok = WIFEXITED(status);
  m.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

double Mib(long long bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void Print(const char* what, const Measured& m) {
  std::printf("  %-14s %7.3f s  rchar %8.1f MiB  wchar %8.1f MiB  read_bytes %7.1f MiB  "
              "write_bytes %7.1f MiB  exit %d\n",
              what, m.seconds, Mib(m.rchar), Mib(m.wchar), Mib(m.read_bytes), Mib(m.write_bytes),
              m.exit_code);
  std::fflush(stdout);
}

long long TreeBytes(const fs::path& root) {
  long long total = 0;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
    if (e.is_regular_file(ec)) total += static_cast<long long>(e.file_size(ec));
  }
  return total;
}

std::map<std::string, long long> ReadCounts(const std::string& file) {
  std::map<std::string, long long> counts;
  std::ifstream in(file);
  std::string key;
  long long value = 0;
  while (in >> key >> value) counts[key] = value;
  return counts;
}

// Generates a top-edition release-1 root of `companies` companies of `entries` journal entries at
// `root`; false (and said) when it cannot.
bool Generate(const std::string& root, int companies, int entries) {
  xb::sample::SampleOptions options;
  options.edition = xb::sample::Edition::kTop;
  options.release = 1;
  options.entries = entries;
  options.companies = companies;
  std::string error;
  if (xb::sample::GenerateDataRoot(options, root, &error)) return true;
  std::fprintf(stderr, "update-run-bench: %s\n", error.c_str());
  return false;
}

// Whether the copy or the update of a round failed (said when so).
bool Failed(const Measured& cp, const Measured& run) {
  if (cp.ok && cp.exit_code == 0 && run.ok && run.exit_code == 0) return false;
  std::fprintf(stderr, "update-run-bench: a run failed (cp exit %d, ledgora-update exit %d)\n",
               cp.exit_code, run.exit_code);
  return true;
}

struct Result {
  int companies = 0;
  bool ok = false;
  Measured cp, run;
  std::map<std::string, long long> counts;
};

// Generates a root of `companies` companies under `base`, then times kRounds rounds of the copy
// and the update of the copy.
Result Measure(const std::string& update, const std::string& base, int companies, int entries) {
  Result result;
  result.companies = companies;
  const std::string root = base + "/root";
  const std::string copy = base + "/copy";
  const std::string counts_file = base + "/counts";
  const auto generate_start = Clock::now();
  if (!Generate(root, companies, entries)) return result;
  std::printf("%d companies x %d journal entries: %.1f MiB generated in %.1f s\n", companies,
              entries, Mib(TreeBytes(root)), SecondsSince(generate_start));
  std::fflush(stdout);
  result.ok = true;
  for (int round = 1; round <= kRounds; ++round) {
    fs::remove_all(copy);
    const Measured cp = Run({"/bin/cp", "-r", root, copy});
    Print("cp -r", cp);
    const Measured run = Run({update, copy}, {"LEDGORA_UPDATE_COUNTS=" + counts_file});
    Print("ledgora-update", run);
    if (round == 1 || cp.seconds < result.cp.seconds) result.cp = cp;
    if (round == 1 || run.seconds < result.run.seconds) result.run = run;
    if (Failed(cp, run)) {
      result.ok = false;
      break;
    }
  }
  result.counts = ReadCounts(counts_file);
  fs::remove_all(root);
  fs::remove_all(copy);
  return result;
}


// A child that writes 1 MiB at a time into a file of `folder` and flushes it after each write,
// over the same 64 MiB again and again, until it is stopped: other work on the same disk.
class BackgroundWriter {
 public:
  explicit BackgroundWriter(const std::string& folder) : path_(folder + "/background_writer") {
    pid_ = fork();
    if (pid_ != 0) return;
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) _exit(1);
    const std::string block(1 << 20, 'w');
    for (off_t at = 0;; at = (at + static_cast<off_t>(block.size())) % (64 << 20)) {
      if (pwrite(fd, block.data(), block.size(), at) < 0 || fdatasync(fd) != 0) _exit(1);
    }
  }
  ~BackgroundWriter() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    unlink(path_.c_str());
  }
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  bool started() const { return pid_ > 0; }

 private:
  std::string path_;
  pid_t pid_ = -1;
};

struct DiskResult {
  bool ok = false;
  Measured copy, sync, run;  // fastest round's durable copy (cp -r, then sync) and update
  double durable_copy_seconds = 0;
  std::map<std::string, long long> counts;
};

// kRounds rounds of a durable copy of `root` to `base`/copy and the update of that copy, with or
// without the background writer.
DiskResult MeasureOnDisk(const std::string& update, const std::string& base,
                         const std::string& root, bool busy) {
  DiskResult result;
  const std::string copy = base + "/copy";
  const std::string counts_file = base + "/counts";
  std::unique_ptr<BackgroundWriter> writer;
  if (busy) {
    writer = std::make_unique<BackgroundWriter>(base);
    if (!writer->started()) return result;
  }
  result.ok = true;
  for (int round = 1; round <= kRounds; ++round) {
    fs::remove_all(copy);
    Run({"/bin/sync"});
    const Measured cp = Run({"/bin/cp", "-r", root, copy});
    const Measured sync = Run({"/bin/sync"});
    Print("cp -r", cp);
    Print("sync", sync);
    const Measured run = Run({update, copy}, {"LEDGORA_UPDATE_COUNTS=" + counts_file});
    Print("ledgora-update", run);
    const double durable = cp.seconds + sync.seconds;
    if (round == 1 || durable < result.durable_copy_seconds) {
      result.durable_copy_seconds = durable;
      result.copy = cp;
      result.sync = sync;
    }
    if (round == 1 || run.seconds < result.run.seconds) result.run = run;
    if (Failed(cp, run)) {
      result.ok = false;
      break;
    }
  }
  result.counts = ReadCounts(counts_file);
  fs::remove_all(copy);
  return result;
}

// The disk figures of the largest root: quiet, then with the background writer. False when a run
// failed or a ratio is above its bound.
bool MeasureDisk(const std::string& update, const std::string& disk, int companies, int entries) {
  std::string base = disk + "/xb_update_run_bench_XXXXXX";
  if (!mkdtemp(base.data())) {
    std::fprintf(stderr, "update-run-bench: cannot make a folder under %s\n", disk.c_str());
    return false;
  }
  const std::string root = base + "/root";
  if (!Generate(root, companies, entries)) {
    fs::remove_all(base);
    return false;
  }
  std::printf("\non the disk under %s: %d companies x %d journal entries, %.1f MiB; fastest of %d "
              "rounds\n", base.c_str(), companies, entries, Mib(TreeBytes(root)), kRounds);
  std::printf(" quiet\n");
  std::fflush(stdout);
  const DiskResult quiet = MeasureOnDisk(update, base, root, /*busy=*/false);
  std::printf(" with a background writer\n");
  std::fflush(stdout);
  const DiskResult busy = quiet.ok ? MeasureOnDisk(update, base, root, /*busy=*/true) : DiskResult{};
  fs::remove_all(base);
  if (!quiet.ok || !busy.ok) return false;

  std::printf("\ndisk                     cp -r + sync (s)  update (s)  update/durable copy  bound  "
              "flushes  update written (MiB)  copy written (MiB)\n");
  bool within = true;
  const struct {
    const char* name;
    const DiskResult& r;
    double bound;
  } rows[] = {{"quiet", quiet, kMostTimesTheDurableCopy},
              {"background writer", busy, kMostTimesTheDurableCopyWhenBusy}};
  for (const auto& row : rows) {
    const double ratio = row.r.run.seconds / std::max(row.r.durable_copy_seconds, 1e-9);
    const auto flushes = row.r.counts.find("flushes");
    std::printf("%-23s  %16.3f  %10.3f  %18.2fx  %4.0fx  %7lld  %20.1f  %18.1f\n", row.name,
                row.r.durable_copy_seconds, row.r.run.seconds, ratio, row.bound,
                flushes == row.r.counts.end() ? -1LL : flushes->second, Mib(row.r.run.write_bytes),
                Mib(row.r.copy.write_bytes + row.r.sync.write_bytes));
    if (ratio > row.bound) {
      std::printf("FAIL: on the disk (%s) the update took %.2f times as long as a durable copy (at "
                  "most %.0f)\n", row.name, ratio, row.bound);
      within = false;
    }
  }
  return within;
}

}  // namespace

int main(int argc, char** argv) {
  xb::SetUpProgramOrExit("update-run-bench", {xb::RuntimeModule(), xb::expr::ExpressionModule(),
                                             xb::db::TableEngineModule()});
  std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string disk;
  std::vector<std::string> numbers;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
      dir = argv[++i];
    } else if (std::strcmp(argv[i], "--disk") == 0 && i + 1 < argc) {
      disk = argv[++i];
    } else {
      numbers.push_back(argv[i]);
    }
  }
  const int entries = numbers.size() > 0 ? std::atoi(numbers[0].c_str()) : 100000;
  const int companies = numbers.size() > 1 ? std::atoi(numbers[1].c_str()) : 20;
  if (entries < 0 || entries > xb::sample::kMaxEntries || companies < 1 ||
      companies > xb::sample::kMaxCompanies) {
    std::fprintf(stderr, "update-run-bench: entries 0..%d, companies 1..%d\n",
                 xb::sample::kMaxEntries, xb::sample::kMaxCompanies);
    return 2;
  }
  const xb::os::Result<std::string> programs_folder = xb::os::Env::Default().ExecutableFolder();
  if (!programs_folder.ok()) return 1;
  const std::string& programs = *programs_folder;
  const std::string update = programs + "/ledgora-update";
  if (!fs::exists(update)) {
    std::fprintf(stderr, "update-run-bench: %s is not built\n", update.c_str());
    return 1;
  }
  std::string base = dir + "/xb_update_run_bench_XXXXXX";
  if (!mkdtemp(base.data())) {
    std::fprintf(stderr, "update-run-bench: cannot make a folder under %s\n", dir.c_str());
    return 1;
  }
  std::printf("top edition, release 1, under %s; fastest of %d rounds\n", base.c_str(), kRounds);

  std::vector<int> sizes;
  for (int n : {1, 5}) {
    if (n < companies) sizes.push_back(n);
  }
  sizes.push_back(companies);
  std::vector<Result> results;
  bool ok = true;
  for (int n : sizes) {
    results.push_back(Measure(update, base, n, entries));
    ok = ok && results.back().ok;
    if (!ok) break;
  }
  fs::remove_all(base);

  std::printf("\ncompanies  cp -r (s)  update (s)  update/cp  update per company (s)  peak (MiB)"
              "  opens  flushes  index rewrites  update rchar/wchar (MiB)\n");
  for (const Result& r : results) {
    if (!r.ok) continue;
    const auto count = [&](const char* key) {
      const auto it = r.counts.find(key);
      return it == r.counts.end() ? -1LL : it->second;
    };
    std::printf("%9d  %9.3f  %10.3f  %8.2fx  %22.3f  %10.1f  %5lld  %7lld  %14lld  %.0f / %.0f\n",
                r.companies, r.cp.seconds, r.run.seconds,
                r.run.seconds / std::max(r.cp.seconds, 1e-9), r.run.seconds / r.companies,
                static_cast<double>(count("peak_kib")) / 1024.0, count("opens"), count("flushes"),
                count("index_rewrites"), Mib(r.run.rchar), Mib(r.run.wchar));
  }
  if (!ok) return 1;
  const Result& largest = results.back();
  const double ratio = largest.run.seconds / std::max(largest.cp.seconds, 1e-9);
  if (ratio > kMostTimesTheCopy) {
    std::printf("FAIL: the update of %d companies took %.2f times as long as cp -r (at most %.0f)\n",
                largest.companies, ratio, kMostTimesTheCopy);
    ok = false;
  }
  if (!disk.empty()) ok = MeasureDisk(update, disk, companies, entries) && ok;
  return ok ? 0 : 1;
}
