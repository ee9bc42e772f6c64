/*
 * Reports a failed XB_DCHECK on stderr as file, line and condition, flushes, then aborts.
 */
#include "platform/os/debug_check.h"

#include <cstdio>
#include <cstdlib>

namespace xb::os {

void DebugCheckFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: debug check failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace xb::os
