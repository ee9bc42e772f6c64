// One whole update run of a large installation set against copying that installation: generates a
// release-1 top-edition data root, copies it with `cp -r`, then runs `ledgora-update` (from this
// program's folder) on the copy, three times over, the fastest round of each counting. For both it
// prints the wall time and the bytes the process read and wrote, as the kernel counts them in
// /proc/<pid>/io (rchar/wchar: every byte passed through read and write calls;
// read_bytes/write_bytes: what reached the storage layer, which stays near 0 on a tmpfs), and the
// update's ratio to the copy.
//
//   update-run-bench [entries per company] [companies]   (defaults: 100000 entries, 20 companies)
//   update-run-bench --dir FOLDER ...                    (work under FOLDER instead of /dev/shm)
//
// Exits 1 when the update takes more than five times as long as the copy.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
constexpr double kMostTimesTheCopy = 5.0;
constexpr int kRounds = 3;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct ProcessIo {
  long long rchar = 0, wchar = 0, read_bytes = 0, write_bytes = 0;
};

struct Measured {
  bool ok = false;
  int exit_code = -1;
  double seconds = 0;
  ProcessIo io;
};

ProcessIo ReadIo(pid_t pid) {
  ProcessIo io;
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = 0;
  while (in >> key >> value) {
    if (key == "rchar:") io.rchar = value;
    if (key == "wchar:") io.wchar = value;
    if (key == "read_bytes:") io.read_bytes = value;
    if (key == "write_bytes:") io.write_bytes = value;
  }
  return io;
}

// Runs `args` as a child with its output thrown away. The child's counters are read once it has
// exited but before it is reaped (waitid with WNOWAIT), when /proc still holds its final figures.
Measured Run(const std::vector<std::string>& args) {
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
    execv(argv[0], argv.data());
    _exit(127);
  }
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) return m;
  m.seconds = SecondsSince(start);
  m.io = ReadIo(pid);
  int status = 0;
  waitpid(pid, &status, 0);
  m.ok = WIFEXITED(status);
  m.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

double Mib(long long bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void Print(const char* what, const Measured& m) {
  std::printf("%-14s %9.2f s  rchar %10.1f MiB  wchar %10.1f MiB  read_bytes %9.1f MiB  "
              "write_bytes %9.1f MiB  exit %d\n",
              what, m.seconds, Mib(m.io.rchar), Mib(m.io.wchar), Mib(m.io.read_bytes),
              Mib(m.io.write_bytes), m.exit_code);
}

double Ratio(long long a, long long b) { return b == 0 ? 0.0 : static_cast<double>(a) / b; }

long long TreeBytes(const fs::path& root) {
  long long total = 0;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
    if (e.is_regular_file(ec)) total += static_cast<long long>(e.file_size(ec));
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  xb::SetUpProgramOrExit("update-run-bench", {xb::RuntimeModule(), xb::expr::ExpressionModule(),
                                             xb::db::TableEngineModule()});
  std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::vector<std::string> numbers;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
      dir = argv[++i];
    } else {
      numbers.push_back(argv[i]);
    }
  }
  xb::sample::SampleOptions options;
  options.edition = xb::sample::Edition::kTop;
  options.release = 1;
  options.entries = numbers.size() > 0 ? std::atoi(numbers[0].c_str()) : 100000;
  options.companies = numbers.size() > 1 ? std::atoi(numbers[1].c_str()) : 20;
  if (options.entries < 0 || options.entries > xb::sample::kMaxEntries || options.companies < 0 ||
      options.companies > xb::sample::kMaxCompanies) {
    std::fprintf(stderr, "update-run-bench: entries 0..%d, companies 0..%d\n",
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
  const std::string root = base + "/root";
  const std::string copy = base + "/copy";

  std::printf("top edition, release 1: %d companies x %d journal entries, under %s\n",
              options.companies, options.entries, base.c_str());
  std::string error;
  const auto generate_start = Clock::now();
  if (!xb::sample::GenerateDataRoot(options, root, &error)) {
    std::fprintf(stderr, "update-run-bench: %s\n", error.c_str());
    fs::remove_all(base);
    return 1;
  }
  std::printf("generated %.1f MiB in %.2f s\n", Mib(TreeBytes(root)), SecondsSince(generate_start));
  std::fflush(stdout);

  // Each is timed kRounds times on a fresh copy and its fastest round counts: a busy machine
  // slows single rounds of either by more than the difference being measured.
  Measured cp, run;
  for (int round = 1; round <= kRounds; ++round) {
    fs::remove_all(copy);
    const Measured cp_round = Run({"/bin/cp", "-r", root, copy});
    Print("cp -r", cp_round);
    std::fflush(stdout);
    const Measured run_round = Run({update, copy});
    Print("ledgora-update", run_round);
    std::fflush(stdout);
    if (round == 1 || !cp_round.ok || cp_round.seconds < cp.seconds) cp = cp_round;
    if (round == 1 || !run_round.ok || run_round.seconds < run.seconds) run = run_round;
    if (!cp_round.ok || cp_round.exit_code != 0 || !run_round.ok || run_round.exit_code != 0) break;
  }
  const double ratio = run.seconds / (cp.seconds > 0 ? cp.seconds : 1);
  std::printf("fastest rounds: cp -r %.2f s, ledgora-update %.2f s\n", cp.seconds, run.seconds);
  std::printf("update / cp -r: time %.1fx  rchar %.1fx  wchar %.1fx\n", ratio,
              Ratio(run.io.rchar, cp.io.rchar), Ratio(run.io.wchar, cp.io.wchar));
  if (ratio > kMostTimesTheCopy) {
    std::printf("  FAIL: the update took more than %.0f times as long as cp -r\n", kMostTimesTheCopy);
  }
  fs::remove_all(base);
  if (!cp.ok || cp.exit_code != 0 || !run.ok || run.exit_code != 0) {
    std::fprintf(stderr, "update-run-bench: a run failed (cp exit %d, ledgora-update exit %d)\n",
                 cp.exit_code, run.exit_code);
    return 1;
  }
  return ratio > kMostTimesTheCopy ? 1 : 0;
}
