// Internal to the drawing layer: direct pixel writing under a DC's clip, with Windows' binary
// (ROP2) and ternary raster operations.
#pragma once

#include <cstdint>

#include "platform/gui/gdi.h"

namespace xb::gui::raster {

// Binary raster operation (R2_* number 1..16) of pen/brush colour p over destination d.
inline std::uint32_t Rop2(int mode, std::uint32_t p, std::uint32_t d) {
  const unsigned code = static_cast<unsigned>(mode - 1) & 0xF;
  if (code == 12) return p;  // R2_COPYPEN
  std::uint32_t r = 0;
  if (code & 8) r |= p & d;
  if (code & 4) r |= p & ~d;
  if (code & 2) r |= ~p & d;
  if (code & 1) r |= ~p & ~d;
  return r | 0xFF000000u;
}

// Ternary raster operation (the middle byte of a Windows ROP code) of pattern, source, dest.
inline std::uint32_t Rop3(unsigned code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (((code >> i) & 1) == 0) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r | 0xFF000000u;
}

// Writes pixels of the DC's bitmap in device coordinates, skipping those outside the clip.
class Writer {
 public:
  explicit Writer(Dc& dc)
      : bmp_(*dc.bitmap()), clip_(dc.DeviceClip()), org_(dc.BrushOrigin()), rop2_(dc.rop2()) {
    bmp_.Flush();
  }
  ~Writer() { bmp_.MarkDirty(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  const Rect& clip() const { return clip_; }
  bool Inside(int x, int y) const { return clip_.Contains({x, y}); }
  // One pixel through the DC's ROP2.
  void Plot(int x, int y, ColorRef c) {
    if (!Inside(x, y)) return;
    std::uint32_t& px = bmp_.Row(y)[x];
    px = Mono(Rop2(rop2_, PixelFromColor(c), px));
  }
  // One pixel as given (no ROP2).
  void Put(int x, int y, std::uint32_t pixel) {
    if (!Inside(x, y)) return;
    bmp_.Row(y)[x] = Mono(pixel);
  }
  std::uint32_t Get(int x, int y) const { return bmp_.Row(y)[x]; }
  // Pixels x0..x1-1 of row y, through ROP2 when `rop2`, in the brush (gaps of a hatch or null
  // brush left alone when `skip_gaps`).
  void Span(int x0, int x1, int y, const Brush& brush, ColorRef bk, bool skip_gaps, bool rop2);
  Bitmap& bitmap() { return bmp_; }

 private:
  std::uint32_t Mono(std::uint32_t p) const {
    if (!bmp_.monochrome()) return p | 0xFF000000u;
    const int lum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
    return lum >= 384 ? 0xFFFFFFFFu : 0xFF000000u;
  }
  Bitmap& bmp_;
  Rect clip_;
  Point org_;
  int rop2_;
};

}  // namespace xb::gui::raster
