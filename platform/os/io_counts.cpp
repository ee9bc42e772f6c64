/*
 * Holds the single process-wide set of I/O counters, created on first use.
 */
#include "platform/os/io_counts.h"

namespace xb::os {

IoCounts& ProcessIoCounts() {
  static IoCounts counts;
  return counts;
}

}  // namespace xb::os
