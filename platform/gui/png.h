// PNG output of bitmaps (test snapshots, window images), through cairo's encoder.
#pragma once

#include <string>

#include "platform/gui/bitmap.h"

namespace xb::gui {

// The PNG file of the bitmap (8-bit RGBA, opaque); empty when cairo fails.
std::string EncodePng(const Bitmap& bitmap);

// Writes the bitmap as a PNG, atomically. Returns an empty text or the reason of the failure.
std::string WritePngFile(const std::string& path, const Bitmap& bitmap);

}  // namespace xb::gui
