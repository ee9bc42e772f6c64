// The memory a run may hold. Every allocation through operator new is counted, so that the
// places where an expression can make memory grow without bound (an array filled or grown, a
// text built, a block called in a loop) ask before they take more and raise the runtime's memory
// error ("Memory low", GENCODE 11) instead of exhausting the machine.
#pragma once

#include <cstddef>

#include "platform/xbase/value.h"

namespace xb {

// Bytes allocated through operator new and not yet freed, across the process (to within 256 KiB
// for each other thread that allocates).
std::size_t HeapInUse();

// The cap on HeapInUse() that the checks below enforce. Default: half the machine's memory, at
// least 1 GiB. SetMemoryLimit(0) restores the default; tests and the fuzz targets set a small one.
std::size_t MemoryLimit();
void SetMemoryLimit(std::size_t bytes);

// Whether `more` bytes may still be taken: HeapInUse() + more stays within MemoryLimit().
bool MemoryAvailable(std::size_t more = 0);

// Raises "Memory low" (kGenMem) for `operation` and returns the handler's substitute, or nil.
Value MemoryError(const char* operation);

// The bytes an array of `count` items takes beyond its items' own contents.
inline std::size_t ArrayBytes(std::size_t count) { return count * sizeof(Value); }

}  // namespace xb
