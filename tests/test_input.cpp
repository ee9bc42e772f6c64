// Linked into every test program: its standard input is /dev/null from before main, so neither a
// test nor any program that a test starts can wait on a terminal, wherever the tests are run from
// (ctest, a shell, an editor). Programs that read their input get an end of file at once.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kInputFromNull = [] {
  // Not O_CLOEXEC: when standard input was closed, the descriptor opened here is 0 itself.
  const int fd = ::open("/dev/null", O_RDONLY);
  if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0) {
    std::perror("test program: /dev/null as standard input");
    std::abort();
  }
  if (fd != STDIN_FILENO) ::close(fd);
  return true;
}();

}  // namespace
