// Bitmaps: the pixel store behind every device context. A Bitmap is a cairo ARGB32 image surface
// whose pixels are always opaque; drawing keeps alpha at 0xFF. A bitmap made monochrome (1 bit
// per pixel, CreateBitmap with 1 bit) holds only black and white, and block transfers between a
// monochrome and a colour bitmap convert as Windows does (see gdi.h, BitBlt).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gui/color.h"
#include "platform/gui/geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace xb::gui {

// The largest side of a bitmap (cairo's own limit).
constexpr int kMaxBitmapSide = 32767;

class Bitmap {
 public:
  // A width x height bitmap filled with `fill`. Sizes below 1 become 1 (Windows gives a 1 x 1
  // bitmap for an empty request), above kMaxBitmapSide that limit; when memory runs out the
  // bitmap is 1 x 1 (check size()). `monochrome` makes a 1-bit bitmap.
  Bitmap(int width, int height, ColorRef fill = kBlack, bool monochrome = false);
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  Size size() const { return {width_, height_}; }
  bool monochrome() const { return monochrome_; }
  // 1 for a monochrome bitmap, else 32 (Windows GetObject's bmBitsPixel).
  int bits_per_pixel() const { return monochrome_ ? 1 : 32; }

  // The colour at (x, y); kInvalidColor outside the bitmap.
  ColorRef Pixel(int x, int y) const;
  // Sets one pixel (a monochrome bitmap stores white for any colour other than black); ignored
  // outside the bitmap.
  void SetPixel(int x, int y, ColorRef color);
  void Fill(ColorRef color);
  // A new bitmap with the same pixels.
  std::shared_ptr<Bitmap> Clone() const;

  // Raw access for the drawing code: rows of `stride_pixels()` 32-bit native-endian words
  // 0xAARRGGBB. Callers that write through it call MarkDirty() afterwards; callers that read
  // after cairo drew call Flush() first.
  std::uint32_t* Row(int y);
  const std::uint32_t* Row(int y) const;
  int stride_pixels() const { return stride_pixels_; }
  cairo_surface_t* surface() const { return surface_; }
  void Flush() const;
  void MarkDirty();

 private:
  int width_;
  int height_;
  bool monochrome_;
  int stride_pixels_ = 0;
  cairo_surface_t* surface_ = nullptr;  // owned
  std::uint8_t* data_ = nullptr;        // borrowed from surface_
};

using BitmapPtr = std::shared_ptr<Bitmap>;

// An icon: a colour picture and its monochrome mask of the same size (white = transparent).
struct Icon {
  BitmapPtr color;
  BitmapPtr mask;
};
using IconPtr = std::shared_ptr<const Icon>;

// Pixel word <-> colour number.
constexpr std::uint32_t PixelFromColor(ColorRef c) {
  return 0xFF000000u | (static_cast<std::uint32_t>(RedOf(c)) << 16) |
         (static_cast<std::uint32_t>(GreenOf(c)) << 8) | static_cast<std::uint32_t>(BlueOf(c));
}
constexpr ColorRef ColorFromPixel(std::uint32_t p) {
  return Rgb(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
             static_cast<int>(p & 0xFF));
}

}  // namespace xb::gui
