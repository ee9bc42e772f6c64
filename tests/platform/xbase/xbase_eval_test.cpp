// The xbase-eval command: options, output in UTF-8, exit codes.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// Runs xbase-eval with `args`.
CommandRun RunEval(const std::vector<std::string>& args) {
  CommandRun run;
  const std::string program = Program();
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  run.out = ReadAll(out[0]);
  run.err = ReadAll(err[0]);
  if (rc != 0) return run;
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
    const char* err_part;
  };
  const Case cases[] = {
      {"syntax", {"Str( 1,"}, 1, "Syntax error: unexpected end of text at position 8"},
      {"unknown function", {"NoSuch( 1 )"}, 1, "Undefined function: NOSUCH"},
      {"runtime", {"'a' + 1"}, 1, "Argument error"},
      {"break", {"Break( 'x' )"}, 1, "BREAK"},
      {"no expression", {}, 2, "usage"},
      {"bad option value", {"--exact", "maybe", "1"}, 2, "usage"},
      {"unknown option", {"--colour", "1"}, 2, "usage"},
  };
  for (const Case& c : cases) {
    CommandRun r = RunEval(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_NE(r.err.find(c.err_part), std::string::npos) << c.name << ": " << r.err;
  }
}

}  // namespace
