/*
 * Keeps one cairo ARGB32 surface per bitmap and gives the drawing code direct word access to its
 * rows. Every method here that touches the pixels calls Flush before reading or writing memory and
 * MarkDirty after writing, so cairo drawing and direct access stay in step. Colours go through
 * PixelFromColor, so stored pixels stay opaque, and a monochrome bitmap turns any non-black colour
 * into white.
 */
#include "platform/gui/bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace xb::gui {

Bitmap::Bitmap(int width, int height, ColorRef fill, bool monochrome)
    : width_(std::clamp(width, 1, kMaxBitmapSide)),
      height_(std::clamp(height, 1, kMaxBitmapSide)),
      monochrome_(monochrome) {
  // The sizes are already clamped to 1..kMaxBitmapSide here, so only an allocation failure can
  // make the surface status bad.
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    // Out of memory for a picture this large: a 1 x 1 bitmap, rather than none at all.
    cairo_surface_destroy(surface_);
    width_ = height_ = 1;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  }
  // Taken after the fallback, so data_ and stride_pixels_ describe the surface actually held,
  // whether it is full size or 1 x 1.
  data_ = cairo_image_surface_get_data(surface_);
  // Cairo gives the stride in bytes; dividing by 4 gives 32-bit words. It can exceed width_
  // because cairo may pad rows.
  stride_pixels_ = cairo_image_surface_get_stride(surface_) / 4;
  Fill(fill);
}

Bitmap::~Bitmap() { cairo_surface_destroy(surface_); }

std::uint32_t* Bitmap::Row(int y) {
  return reinterpret_cast<std::uint32_t*>(data_) + static_cast<std::ptrdiff_t>(y) * stride_pixels_;
}
const std::uint32_t* Bitmap::Row(int y) const {
  return reinterpret_cast<const std::uint32_t*>(data_) +
         static_cast<std::ptrdiff_t>(y) * stride_pixels_;
}

void Bitmap::Flush() const { cairo_surface_flush(surface_); }
void Bitmap::MarkDirty() { cairo_surface_mark_dirty(surface_); }

ColorRef Bitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kInvalidColor;
  Flush();
  return ColorFromPixel(Row(y)[x]);
}

void Bitmap::SetPixel(int x, int y, ColorRef color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Flush();
  // Only the red, green and blue bytes count, so even Rgb(1, 0, 0) is stored as white.
  if (monochrome_ && (color & 0xFFFFFF) != 0) color = kWhite;
  Row(y)[x] = PixelFromColor(color);
  MarkDirty();
}

void Bitmap::Fill(ColorRef color) {
  Flush();
  if (monochrome_ && (color & 0xFFFFFF) != 0) color = kWhite;
  const std::uint32_t p = PixelFromColor(color);
  for (int y = 0; y < height_; ++y) std::fill_n(Row(y), width_, p);
  MarkDirty();
}

std::shared_ptr<Bitmap> Bitmap::Clone() const {
  // The copy starts black, then every row is overwritten. Only width_ words are copied per row, so
  // stride padding is never read.
  auto copy = std::make_shared<Bitmap>(width_, height_, kBlack, monochrome_);
  Flush();
  for (int y = 0; y < height_; ++y)
    std::memcpy(copy->Row(y), Row(y), static_cast<std::size_t>(width_) * 4);
  copy->MarkDirty();
  return copy;
}

}  // namespace xb::gui
