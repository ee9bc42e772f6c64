// What the process has asked of the file system through this layer, counted for benchmarks and
// reports: files opened and flushes to the storage (a file's or a folder's sync), the whole-file
// index rewrites the table engine makes and the records it reads. Counting costs one relaxed atomic add.
#pragma once

#include <atomic>
#include <cstdint>

namespace xb::os {

struct IoCounts {
  std::atomic<uint64_t> opens{0};
  std::atomic<uint64_t> syncs{0};
  std::atomic<uint64_t> index_rewrites{0};
  // Records the table engine read for its callers, from the file or its cache, one per record.
  std::atomic<uint64_t> records_read{0};
};

// The process's counts (never reset).
IoCounts& ProcessIoCounts();

inline void CountIo(std::atomic<uint64_t>& counter) {
  counter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace xb::os
