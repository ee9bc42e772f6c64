#include "platform/xbase/memory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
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
  std::size_t limit = kFloor;
  if (pages > 0 && page_size > 0) {
    const std::size_t half =
        static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(page_size);
    if (half > limit) limit = half;
  }
  // Under an address-space limit malloc fails long before the machine's memory runs out. Half of
  // what is left leaves room for what the heap holds beyond its blocks (freed pages the allocator
  // keeps, a text's spare capacity) and for the copy a growing text or array makes.
  rlimit as{};
  if (getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY) {
    const std::size_t in_use = AddressSpaceInUse();
    const std::size_t room = as.rlim_cur > in_use ? as.rlim_cur - in_use : 0;
    if (room / 2 < limit) limit = room / 2;
  }
  return limit;
}

std::terminate_handler g_previous_terminate = nullptr;

// The terminate handler: an uncaught std::bad_alloc (the stack is still there: nothing caught
// it) is reported as the runtime's memory error; anything else goes on to the previous handler.
[[noreturn]] void EndOnUncaughtBadAlloc() {
  bool out_of_memory = false;
  if (const std::exception_ptr pending = std::current_exception()) {
    try {
      std::rethrow_exception(pending);
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    } catch (...) {
    }
  }
  static std::atomic<bool> ending{false};
  if (out_of_memory && !ending.exchange(true)) {
    // The handler normally ends the program itself (the error report, exit code 1). One that
    // answers, or leaves by BREAK, has nowhere to go back to.
    try {
      MemoryError("memory allocation");
    } catch (...) {
    }
    SetErrorLevel(1);
    std::exit(1);
  }
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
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

std::size_t AddressSpaceInUse() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  unsigned long pages = 0;
  const bool read = std::fscanf(f, "%lu", &pages) == 1;
  std::fclose(f);
  const long page_size = sysconf(_SC_PAGESIZE);
  return read && page_size > 0 ? pages * static_cast<std::size_t>(page_size) : 0;
}

bool SanitizerHeap() {
#ifdef XB_SANITIZER_HEAP
  return true;
#else
  return false;
#endif
}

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

void InstallOutOfMemoryEnd() {
  const std::terminate_handler current = std::get_terminate();
  if (current == EndOnUncaughtBadAlloc) return;
  g_previous_terminate = current;
  std::set_terminate(EndOnUncaughtBadAlloc);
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
