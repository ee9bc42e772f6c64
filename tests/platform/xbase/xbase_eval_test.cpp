// The xbase-eval command: options, output in UTF-8, exit codes.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/xbase/memory.h"
#include "tests/test_main.h"

extern char** environ;

namespace {

struct CommandRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return s;
}

// The program: in $XB_BIN (set by ctest), else beside this test program (both go to bin/).
std::string Program() {
  return xb::test_program::ProgramsFolder() + "/xbase-eval";
}

// Runs xbase-eval with `args`, its input closed; with an address space of at most
// `address_space` bytes when that is not 0 (as under "ulimit -v").
CommandRun RunEval(const std::vector<std::string>& args, std::size_t address_space = 0) {
  CommandRun run;
  const std::string program = Program();
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return run;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(0);
    close(out[0]);
    close(err[0]);
    if (address_space != 0) {
      rlimit limit{};
      getrlimit(RLIMIT_AS, &limit);
      limit.rlim_cur = address_space;
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    execve(program.c_str(), argv.data(), environ);
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  run.out = ReadAll(out[0]);
  run.err = ReadAll(err[0]);
  if (pid < 0) return run;
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class XbaseEvalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(Program().c_str(), X_OK) != 0) GTEST_SKIP() << Program() << " is not built";
  }
};

TEST_F(XbaseEvalTest, PrintsTheValueUnderTheOptionsGiven) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* out;
  };
  const Case cases[] = {
      {"arithmetic", {"1 + 2"}, "3\n"},
      {"default date format", {"DToC( SToD( '20111005' ) )"}, "05-10-11\n"},
      {"date format", {"--date-format", "dd/mm/yyyy", "DToC( SToD( '20111005' ) )"},
       "05/10/2011\n"},
      {"default epoch", {"Year( CToD( '01-01-15' ) )"}, "2015\n"},
      {"epoch", {"--epoch", "1900", "Year( CToD( '01-01-15' ) )"}, "1915\n"},
      {"exact off", {"'abc' = 'ab'"}, ".t.\n"},
      {"exact on", {"--exact", "on", "'abc' = 'ab'"}, ".f.\n"},
      {"decimals", {"--decimals", "4", "10 / 4"}, "2.5000\n"},
      {"utf-8 in and out", {"Upper( 'año' )"}, "AÑO\n"},
      {"block", {"{|x| x}"}, "{|| ... }\n"},
  };
  for (const Case& c : cases) {
    CommandRun r = RunEval(c.args);
    EXPECT_EQ(r.exit_code, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.name;
  }
}

TEST_F(XbaseEvalTest, FailuresExitWithTheErrorDescription) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string err_part;
  };
  const Case cases[] = {
      {"syntax", {"Str( 1,"}, 1, "Syntax error: unexpected end of text at position 8"},
      {"unknown function", {"NoSuch( 1 )"}, 1, "Undefined function: NOSUCH"},
      {"runtime", {"'a' + 1"}, 1, "Argument error"},
      {"break", {"Break( 'x' )"}, 1, "BREAK"},
      {"no expression", {}, 2, "usage"},
      {"bad option value", {"--exact", "maybe", "1"}, 2, "usage"},
      {"unknown option", {"--colour", "1"}, 2, "usage"},
      // After "--" an argument that begins with "--" is the expression.
      {"expression after --", {"--", "--nCuenta"}, 1, "Variable does not exist: NCUENTA"},
      {"an option's name after --", {"--", "--decimals"}, 1, "Variable does not exist: DECIMALS"},
      {"two expressions after --", {"--", "1", "--exact"}, 2, "usage"},
      {"decimals past what SET DECIMALS keeps", {"--decimals", "16", "10 / 4"}, 2,
       "--decimals takes 0 to 15"},
      {"decimals past 16 bits", {"--decimals", "65538", "10 / 4"}, 2, "--decimals takes 0 to 15"},
      {"decimals past 32767", {"--decimals", "40000", "10 / 4"}, 2, "--decimals takes 0 to 15"},
      // A text of the runtime may hold any byte: the description goes out whole.
      {"error text with a NUL", {"&('x' + CHR(0) + 'y')"}, 1,
       std::string("Syntax error: unexpected character '") + '\0' + "' at position 2"},
  };
  for (const Case& c : cases) {
    CommandRun r = RunEval(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_NE(r.err.find(c.err_part), std::string::npos) << c.name << ": " << r.err;
  }
}

// Under an address-space limit (ulimit -v) the runtime's cap on memory follows the limit: what
// would exhaust it ends in "Memory low" with exit code 1, never in an abort, and a long text
// filled into many items is one text.
TEST_F(XbaseEvalTest, MemoryUnderAnAddressSpaceLimit) {
  if (xb::SanitizerHeap()) GTEST_SKIP() << "the sanitizer's heap takes no address-space limit";
  struct Case {
    const char* name;
    const char* expression;
    int exit_code;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {"a long text filled into many items",
       "LEN(AFILL(ASIZE({}, 100000), REPLICATE('x', 60000000)))", 0, "100000\n", ""},
      {"an array past the limit", "LEN(ASIZE({}, 10000000))", 1, "", "Memory low: ASIZE\n"},
      {"distinct texts piled past the limit",
       "(aKeep := {}, AEVAL(ASIZE({}, 100), {|x, i| AADD(aKeep, REPLICATE(STR(i), 1000000))}))",
       1, "", "Memory low: REPLICATE\n"},
  };
  for (const Case& c : cases) {
    CommandRun r = RunEval({c.expression}, std::size_t{512} << 20);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
  }
}

}  // namespace
