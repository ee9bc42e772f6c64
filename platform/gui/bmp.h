// Windows bitmap files (.bmp, DIB). Reading takes 1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed (BI_RGB), bit fields (BI_BITFIELDS) and run-length (BI_RLE8, BI_RLE4), bottom-up
// and top-down rows, and the old OS/2 12-byte header; writing gives 24 bits, bottom-up. The layout
// is described in README.md ("Bitmap files"). Bytes are never trusted: every length, offset,
// size and run is checked, and a damaged file gives an error, never a partial picture.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/bitmap.h"

namespace xb::gui {

// A decoded picture or the reason there is none ("BMP: pixel data past the end of the file").
struct ImageResult {
  BitmapPtr bitmap;
  std::string error;
  bool ok() const { return bitmap != nullptr; }
};

// Pictures larger than this many pixels (or wider or taller than kMaxBitmapSide) are refused as
// damaged: an 8192 x 8192 picture, 256 MB in memory.
constexpr std::int64_t kMaxImagePixels = 8192LL * 8192LL;

// Decodes a whole .bmp file held in memory.
ImageResult DecodeBmp(std::span<const std::uint8_t> bytes);
ImageResult DecodeBmp(std::string_view bytes);

// Decodes a DIB without its 14-byte file header (a BITMAPINFOHEADER, the palette, the pixels), as
// icons and resources hold it. `height_scale` 2 reads an icon's image, whose header gives twice
// the picture's height (colour rows then mask rows); `mask_offset` then receives where the mask rows
// start (offset in `dib`) so that the caller can read the mask.
ImageResult DecodeDib(std::span<const std::uint8_t> dib, int height_scale = 1,
                      std::size_t* mask_offset = nullptr);

// Reads a .bmp file (Linux path). Errors name the path.
ImageResult ReadBmpFile(const std::string& path);

// The 24-bit .bmp file of the bitmap.
std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap);

// Writes the bitmap as a 24-bit .bmp, atomically (the old file or the new one, never a part).
// Returns an empty text or the reason of the failure.
std::string WriteBmpFile(const std::string& path, const Bitmap& bitmap);

}  // namespace xb::gui
