// xbase-dump: the canonical lines on stdout with Windows-1252 shown as UTF-8, and on any failure
// a message on stderr and exit code 1.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/platform/db/dbf_table_fixture.h"
#include "tests/test_main.h"

namespace xb::db::testing {
namespace {

// The tool is looked for in the folder the test program reports as holding its built programs.
std::string ToolPath() {
  return test_program::ProgramsFolder() + "/xbase-dump";
}

// exit_code stays -1 when popen fails or when the tool did not end through a normal exit, for
// example when a signal killed it.
struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the tool through the shell. Stdout is read from the pipe, while stderr goes to a file in
// the scratch folder that is read back after the tool ends, so the two streams stay apart.
ToolRun Dump(const std::string& table, const ScratchDir& dir) {
  const std::string err_file = dir.File("stderr.txt");
  std::string cmd = ToolPath() + " '" + table + "' 2>'" + err_file + "'";
  ToolRun run;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return run;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) run.out.append(buf, n);
  // pclose gives the wait status, not the exit code. WIFEXITED and WEXITSTATUS take the code out
  // of it.
  int status = pclose(p);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadBytes(err_file);
  return run;
}

TEST(XbaseDump, PrintsThePeerTableAsItsExpectedLinesInUtf8) {
  ScratchDir dir;
  ToolRun run = Dump(PeerDir() + "/small.dbf", dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The expected lines write bytes from 0x80 as \xHH; the tool shows their characters.
  std::string expected = ReadBytes(PeerDir() + "/small.records.txt");
  // Each escape is four characters: a backslash, x and two hex digits. That is why replace takes 4
  // characters, so "\xF1" becomes the Windows-1252 character ñ in UTF-8.
  struct { const char* escaped; const char* utf8; } chars[] = {
      {"\\xF1", "ñ"}, {"\\xFC", "ü"}, {"\\xBF", "¿"}, {"\\xD1", "Ñ"}, {"\\xE9", "é"}};
  for (const auto& c : chars) {
    for (size_t at; (at = expected.find(c.escaped)) != std::string::npos;) {
      expected.replace(at, 4, c.utf8);
    }
  }
  // Any escape left over is a byte outside the table above, so the test fails here instead of
  // comparing against half-converted text.
  ASSERT_EQ(expected.find("\\x"), std::string::npos) << "a byte the test does not map";
  EXPECT_EQ(run.out, expected);
}

TEST(XbaseDump, FailuresGoToStderrWithExitCode1) {
  ScratchDir dir;
  const std::string damaged = dir.File("cust.dbf");
  WriteRecords(damaged, 3).reset();
  // The record count at offset 4 now claims 9 records while the file holds 3, which Open reports
  // as damage.
  SetLe32(damaged, 4, 9);
  struct { const char* name; std::string table; const char* message; } rows[] = {
      {"missing", dir.File("none.dbf"), "none.dbf"},
      {"damaged", damaged, "declares 9 records"},
  };
  // Both a missing and a damaged table must give exit code 1 with nothing at all on stdout.
  for (const auto& r : rows) {
    ToolRun run = Dump(r.table, dir);
    EXPECT_EQ(run.exit_code, 1) << r.name;
    EXPECT_EQ(run.out, "") << r.name;
    EXPECT_NE(run.err.find(r.message), std::string::npos) << r.name << ": " << run.err;
  }
}

}  // namespace
}  // namespace xb::db::testing
