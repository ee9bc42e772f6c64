// Under an address-space limit (ulimit -v), an allocation that fails ends the program the way
// any fatal error does: the error handler writes "Memory low" in Error.log and the program ends
// with exit code 1, never with an abort.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/env.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/memory.h"
#include "tests/ui/window/window_fixture.h"
#include "ui/window/error_dialog.h"
#include "ui/window/error_handler.h"

namespace xb::ui::testing {
namespace {

// The address space this process maps now, from /proc.
std::size_t MappedNowForTheReport() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST(OutOfMemoryDeathTest, AFailedAllocationIsReportedAsMemoryLow) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's heap takes no address-space limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer's heap takes no address-space limit";
#endif
#endif
  // Forked without re-running the test, so the child writes into the folder made here.
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Row {
    const char* name;
    const char* expression;  // nullptr: C++ code outside any expression allocates
    const char* description;
  } rows[] = {
      {"in a function", "LEN(ASIZE({}, 10000000))", " Descripción del error: Error BASE/0 Memory low: ASIZE\r\n"},
      {"where nothing catches it", nullptr,
       " Descripción del error: Error BASE/0 Memory low: memory allocation\r\n"},
  };
  for (const Row& r : rows) {
    char tmpl[] = "/tmp/xb-outofmemory-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string folder = tmpl;
    EXPECT_EXIT(
        {
          if (!os::CurrentEnv().SetCurrentFolder(folder).ok()) std::_Exit(9);
          ERRORSYS();
          SetInfoErrNewHook([](const Error&, const std::vector<std::string>&) {});
          rlimit limit{};
          getrlimit(RLIMIT_AS, &limit);
          limit.rlim_cur = MappedNowForTheReport() + (std::size_t{256} << 20);
          if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(9);
          // A cap far above the limit: the allocation itself fails.
          SetMemoryLimit(std::size_t{1} << 40);
          if (r.expression == nullptr) {
            [&]() noexcept {
              std::vector<char> big(std::size_t{1} << 30);
              std::_Exit(8);
            }();
          }
          expr::Evaluate(r.expression);
          std::_Exit(7);  // not reached
        },
        ::testing::ExitedWithCode(1), "")
        << r.name;
    std::ifstream in(std::filesystem::path(folder) / "Error.log", std::ios::binary);
    const std::string report((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    EXPECT_NE(report.find(Cp1252FromUtf8(r.description)), std::string::npos)
        << r.name << ":\n" << report.substr(0, 1200);
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
}  // namespace xb::ui::testing
