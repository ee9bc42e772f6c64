// The memory a run may hold. Every allocation through operator new is counted, so that the
// places where an expression can make memory grow without bound (an array filled or grown, a
// text built, a block called in a loop) ask before they take more and raise the runtime's memory
// error ("Memory low", GENCODE 11) instead of exhausting the machine.
//
// An allocation that fails all the same (std::bad_alloc) ends in that error too: the evaluator
// turns one inside a function, a method or an expression into the error for it
// (GuardAllocation), and one that no code catches ends the program through the error handler
// (InstallOutOfMemoryEnd) rather than aborting it.
#pragma once

#include <cstddef>
#include <new>

#include "platform/xbase/value.h"

namespace xb {

// Bytes allocated through operator new and not yet freed, across the process (to within 256 KiB
// for each other thread that allocates).
std::size_t HeapInUse();

// The cap on HeapInUse() that the checks below enforce. Default: half the machine's memory, at
// least 1 GiB; under an address-space limit (RLIMIT_AS), at most half of the address space the
// process has left below it when the cap is first asked for. SetMemoryLimit(0) restores the
// default (computed again on next use); tests and the fuzz targets set a small one.
std::size_t MemoryLimit();
void SetMemoryLimit(std::size_t bytes);

// The address space the process maps now (libraries, stacks, heap), from /proc; 0 when unknown.
std::size_t AddressSpaceInUse();

// Whether the heap is a sanitizer's: it counts HeapInUse() itself, and it reserves terabytes of
// address space, so that no address-space limit fits it.
bool SanitizerHeap();

// Whether `more` bytes may still be taken: HeapInUse() + more stays within MemoryLimit().
bool MemoryAvailable(std::size_t more = 0);

// Raises "Memory low" (kGenMem) for `operation` and returns the handler's substitute, or nil.
Value MemoryError(const char* operation);

// The bytes an array of `count` items takes beyond its items' own contents.
inline std::size_t ArrayBytes(std::size_t count) { return count * sizeof(Value); }

// Runs `body` (returning a Value); when an allocation in it fails, raises "Memory low" for
// `operation` once what `body` built is released, and returns the handler's substitute.
template <class F>
Value GuardAllocation(const char* operation, F&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
  }
  return MemoryError(operation);
}

// Makes a std::bad_alloc that nothing catches end the program through the installed error
// handler's "Memory low" (exit code 1 when the handler returns) instead of aborting it. Any other
// uncaught exception still aborts. Installed by the runtime's module; installing again is
// harmless.
void InstallOutOfMemoryEnd();

}  // namespace xb
