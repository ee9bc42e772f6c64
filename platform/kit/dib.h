// Device-independent bitmaps of the kit: DIBFROMBITMAP copies a bitmap's pixels into a DIB held
// under a handle of its own (later drawing into the bitmap does not change it), DIBWRITE writes a
// DIB as a .bmp file (24 bits, through the window system's one bitmap-file writer, platform/gui's
// bmp.h) and GLOBALFREE lets it go, as the kit's callers free a DIB's memory.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/xbase/function_table.h"

namespace xb::kit {

using Hdib = std::uint32_t;  // 0 = none; never reused within a run

// A DIB of `bitmap`'s pixels (0 for no bitmap).
Hdib DibFromBitmap(const gui::BitmapPtr& bitmap);
// Writes the DIB `dib` as the .bmp file `path` (a Linux path), whole or not at all. Returns an
// empty text, or why nothing was written ("no such DIB" for an unknown handle).
std::string DibWrite(const std::string& path, Hdib dib);
// Lets the DIB go; false for a handle that holds none.
bool DibFree(Hdib dib);

// DIBFROMBITMAP(hBitmap[, hPalette]) (the palette is not used: DIBs here have 24 bits), DIBWRITE(
// cFile, hDib) (a Windows path; .T. when written), GLOBALFREE(hDib) (0 when freed, else hDib).
void RegisterDibFunctions(FunctionTable& table);

}  // namespace xb::kit
