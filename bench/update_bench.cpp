// The update tool on data roots of growing size: how long the generator takes to write a root and
// how long `ledgora-update` (run as its own program, from this program's folder) takes to bring
// it to release 10. Prints one line per size:
//   edition release companies entries  generate ms  update ms  journal lines/s
//
//   update-bench [companies] [entries...]      (defaults: 3 companies; 1000 5000 20000 entries)
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  xb::SetUpProgramOrExit("update-bench", {xb::RuntimeModule(), xb::expr::ExpressionModule(),
                                         xb::db::TableEngineModule()});
  const int companies = argc > 1 ? std::atoi(argv[1]) : 3;
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 5000, 20000};
  const xb::os::Result<std::string> programs_folder = xb::os::Env::Default().ExecutableFolder();
  if (!programs_folder.ok()) return 1;
  const std::string& programs = *programs_folder;
  std::string base = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                     std::string("/xb_update_bench_XXXXXX");
  if (!mkdtemp(base.data())) return 1;

  std::printf("%-7s %7s %9s %7s %12s %10s %16s\n", "edition", "release", "companies", "entries",
              "generate ms", "update ms", "journal lines/s");
  struct Case {
    xb::sample::Edition edition;
    int release;
  };
  // Release 1 of the top edition runs the most steps; release 3 the due-date pass record by record.
  const Case cases[] = {{xb::sample::Edition::kTop, 1}, {xb::sample::Edition::kMiddle, 3}};
  int n = 0;
  for (int entries : sizes) {
    for (const auto& c : cases) {
      xb::sample::SampleOptions options;
      options.edition = c.edition;
      options.release = c.release;
      options.companies = companies;
      options.entries = entries;
      const std::string root = base + "/root" + std::to_string(++n);
      std::string error;
      const auto generate_start = Clock::now();
      if (!xb::sample::GenerateDataRoot(options, root, &error)) {
        std::fprintf(stderr, "update-bench: %s\n", error.c_str());
        return 1;
      }
      const double generate_ms = MillisSince(generate_start);
      const std::string command =
          programs + "/ledgora-update " + root + " </dev/null >/dev/null 2>&1";
      const auto update_start = Clock::now();
      const int status = std::system(command.c_str());
      const double update_ms = MillisSince(update_start);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "update-bench: ledgora-update failed on %s\n", root.c_str());
        return 1;
      }
      // About three journal lines per entry.
      const double lines = 3.0 * entries * companies;
      std::printf("%-7s %7d %9d %7d %12.1f %10.1f %16.0f\n",
                  std::string(xb::sample::EditionName(c.edition)).c_str(), c.release, companies,
                  entries, generate_ms, update_ms, lines / (update_ms / 1000.0));
      fs::remove_all(root);
    }
  }
  fs::remove_all(base);
  return 0;
}
