// The kit's file copy that expands compressed files (LZCOPYFILE): a file written by the old
// Windows compressor (the "SZDD" format below) comes out expanded, any other file as it is.
//
// A compressed file: the 8 bytes "SZDD" 88 F0 27 33; the method, "A"; the last letter of the
// original name (unused here); the expanded size, 4 bytes little-endian; then the data. The data
// is a run of groups: a flag byte, then eight items, one per bit from the lowest; a set bit is
// one byte copied as it is, a clear bit a reference of two bytes b0 b1 to earlier output: the
// position b0 + 256 * (b1 >> 4) in a 4096-byte ring and the length (b1 & 15) + 3. The ring starts
// filled with blanks and is written from position 4096 - 16 on; every output byte enters it.
#pragma once

#include <cstdint>

#include "platform/xbase/function_table.h"

namespace xb::os {
class File;
}

namespace xb::kit {

// LZCopy's answers: the bytes written, or one of these.
inline constexpr int64_t kLzBadInHandle = -1;
inline constexpr int64_t kLzBadOutHandle = -2;
inline constexpr int64_t kLzRead = -3;         // the source cannot be read, or is damaged
inline constexpr int64_t kLzWrite = -4;        // the target cannot be written
inline constexpr int64_t kLzUnknownAlg = -8;   // a compressed file of another method

// Copies `source`, from its position on, to `target` at its position, expanding a compressed
// source; both positions advance. A damaged compressed file (data that ends early, a reference
// before the start, more data than its expanded size) is refused with kLzRead; what was written
// by then stays for the caller to erase.
int64_t LzCopy(os::File& source, os::File& target);

// LZCOPYFILE(hSource, hTarget): LzCopy of two files open under kernel32 handles (dll_call.h).
void RegisterLzFunctions(FunctionTable& table);

}  // namespace xb::kit
