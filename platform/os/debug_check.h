// XB_DCHECK(condition): a promise of our own code, checked in Debug builds (the sanitizer build,
// scripts/test-sanitized, is one) and compiled out where NDEBUG is defined (Release,
// RelWithDebInfo). When the condition is false the program stops at once, naming the condition,
// the file and the line. For programmer mistakes only (a lock the caller must hold, a buffer of
// the wrong size): never for file contents, user input or anything else outside the program,
// which get a status.
#pragma once

namespace xb::os {
[[noreturn]] void DebugCheckFailed(const char* condition, const char* file, int line);
}  // namespace xb::os

#ifdef NDEBUG
#define XB_DCHECK(condition) static_cast<void>(sizeof((condition) ? 1 : 0))
#else
#define XB_DCHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::xb::os::DebugCheckFailed(#condition, __FILE__, __LINE__))
#endif
