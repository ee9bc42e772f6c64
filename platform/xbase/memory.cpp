#include "platform/xbase/memory.h"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/xbase/error.h"

// Under AddressSanitizer the sanitizer owns operator new and counts the heap itself.
#if defined(__SANITIZE_ADDRESS__)
#define XB_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XB_SANITIZER_HEAP 1
#endif
#endif
#ifdef XB_SANITIZER_HEAP
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace xb {
namespace {

// Each thread adds its allocations up on its own and hands the sum to the shared count in steps
// of kBatch bytes, so that threads allocating at once (the index sorts) do not contend for one
// counter; the count is exact to within kBatch per thread.
constexpr std::ptrdiff_t kBatch = 256 << 10;
[[maybe_unused]] std::atomic<std::ptrdiff_t> g_in_use{0};
[[maybe_unused]] thread_local std::ptrdiff_t t_unreported = 0;

[[maybe_unused]] void Account(std::ptrdiff_t bytes) {
  t_unreported += bytes;
  if (t_unreported > kBatch || t_unreported < -kBatch) {
    g_in_use.fetch_add(t_unreported, std::memory_order_relaxed);
    t_unreported = 0;
  }
}
std::atomic<std::size_t> g_limit{0};

std::size_t DefaultLimit() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  constexpr std::size_t kFloor = std::size_t{1} << 30;
  if (pages <= 0 || page_size <= 0) return kFloor;
  const std::size_t half = static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(page_size);
  return half < kFloor ? kFloor : half;
}

[[maybe_unused]] void* Allocate(std::size_t size) {
  if (size == 0) size = 1;
  while (true) {
    if (void* p = std::malloc(size)) {
      Account(static_cast<std::ptrdiff_t>(malloc_usable_size(p)));
      return p;
    }
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

[[maybe_unused]] void Free(void* p) noexcept {
  if (p == nullptr) return;
  Account(-static_cast<std::ptrdiff_t>(malloc_usable_size(p)));
  std::free(p);
}

}  // namespace

std::size_t HeapInUse() {
#ifdef XB_SANITIZER_HEAP
  return __sanitizer_get_current_allocated_bytes();
#else
  const std::ptrdiff_t in_use = g_in_use.load(std::memory_order_relaxed) + t_unreported;
  return in_use > 0 ? static_cast<std::size_t>(in_use) : 0;
#endif
}

std::size_t MemoryLimit() {
  std::size_t limit = g_limit.load(std::memory_order_relaxed);
  if (limit == 0) {
    limit = DefaultLimit();
    g_limit.store(limit, std::memory_order_relaxed);
  }
  return limit;
}

void SetMemoryLimit(std::size_t bytes) { g_limit.store(bytes, std::memory_order_relaxed); }

bool MemoryAvailable(std::size_t more) {
  const std::size_t limit = MemoryLimit();
  const std::size_t in_use = HeapInUse();
  return in_use <= limit && more <= limit - in_use;
}

Value MemoryError(const char* operation) {
  Error e;
  e.gencode = kGenMem;
  e.description = "Memory low";
  e.operation = operation;
  return RaiseSubstitutable(e, {});
}

}  // namespace xb

#ifndef XB_SANITIZER_HEAP
// Every operator new of the process goes through the counter. The aligned forms are left to the
// standard library: nothing the runtime holds asks for extended alignment.
void* operator new(std::size_t size) { return xb::Allocate(size); }
void* operator new[](std::size_t size) { return xb::Allocate(size); }
void operator delete(void* p) noexcept { xb::Free(p); }
void operator delete[](void* p) noexcept { xb::Free(p); }
void operator delete(void* p, std::size_t) noexcept { xb::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { xb::Free(p); }
#endif
