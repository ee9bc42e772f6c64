// Block transfers. Pixels are combined here, word by word, so that every one of Windows' 256
// ternary raster operations gives Windows' result; the plain copy takes a fast path.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/gui/gdi_raster.h"

namespace xb::gui {
namespace {

// The bitmap read from, or null for operations that read no source, and the colour that turns
// white when a colour source is copied to a monochrome destination.
struct Source {
  const Bitmap* bmp = nullptr;
  ColorRef bk = kWhite;  // the source DC's background colour (colour -> monochrome)
};

// Every block transfer comes here. Sizes are normalised to positive and mirroring is tracked. The
// destination area is clipped to the device clip. Each destination pixel takes its nearest source
// pixel, and pattern, source and destination are combined by the ternary code. Source pixels equal
// to `key` are left out. The result is false only for a source of zero extent.
bool Transfer(Dc& dst, int x, int y, int w, int h, const Source& src, int sx, int sy, int sw,
              int sh, unsigned rop3, std::optional<ColorRef> key) {
  if (w == 0 || h == 0) return true;
  bool mirror_x = false, mirror_y = false;
  // A negative size moves the corner and toggles mirroring, so negative sizes on both sides
  // cancel. For example, x = 20 and w = -10 give x = 10, w = 10, mirrored.
  if (w < 0) x += w, w = -w, mirror_x = !mirror_x;
  if (h < 0) y += h, h = -h, mirror_y = !mirror_y;
  if (sw < 0) sx += sw, sw = -sw, mirror_x = !mirror_x;
  if (sh < 0) sy += sh, sh = -sh, mirror_y = !mirror_y;
  if (src.bmp != nullptr && (sw == 0 || sh == 0)) return false;

  const Point d0 = dst.ToDevice(Point{x, y});
  const Rect area = Rect{d0.x, d0.y, d0.x + w, d0.y + h}.Intersect(dst.DeviceClip());
  if (area.IsEmpty()) return true;

  // A source that is the destination itself is read from a copy, so overlapping moves work.
  std::shared_ptr<Bitmap> copy;
  const Bitmap* sbmp = src.bmp;
  if (sbmp != nullptr && sbmp == dst.bitmap().get()) {
    copy = sbmp->Clone();
    sbmp = copy.get();
  }
  // The source is flushed before its rows are read directly through Row.
  if (sbmp != nullptr) sbmp->Flush();

  // Nearest source column and row of every destination column and row.
  std::vector<int> cols(static_cast<std::size_t>(area.Width()));
  std::vector<int> rows(static_cast<std::size_t>(area.Height()));
  if (sbmp != nullptr) {
    for (int i = 0; i < area.Width(); ++i) {
      const long long dx = area.left + i - d0.x;
      // This samples at pixel centres: f = floor((2dx + 1) * sw / (2w)). With w = 4 and sw = 2, dx
      // = 0..3 gives 0, 0, 1, 1. Mirroring turns f into sw - 1 - f. The products use 64 bits.
      int f = static_cast<int>((dx * 2 + 1) * sw / (2LL * w));
      cols[static_cast<std::size_t>(i)] = sx + (mirror_x ? sw - 1 - f : f);
    }
    for (int j = 0; j < area.Height(); ++j) {
      const long long dy = area.top + j - d0.y;
      int f = static_cast<int>((dy * 2 + 1) * sh / (2LL * h));
      rows[static_cast<std::size_t>(j)] = sy + (mirror_y ? sh - 1 - f : f);
    }
  }

  raster::Writer out(dst);
  Bitmap& dbmp = out.bitmap();
  const bool to_mono = dbmp.monochrome();
  const bool from_mono = sbmp != nullptr && sbmp->monochrome();
  const std::uint32_t src_bk = PixelFromColor(src.bk);
  const std::uint32_t fg = PixelFromColor(dst.text_color()), bg = PixelFromColor(dst.bk_color());
  const Brush& brush = *dst.brush();
  const Point org = dst.BrushOrigin();
  // SRCCOPY (0xCC), with no key and equal depths, stores the source word as is. It skips
  // conversion and Rop3.
  const bool plain_copy = rop3 == 0xCC && !key && to_mono == from_mono;

  for (int j = 0; j < area.Height(); ++j) {
    const int dy = area.top + j;
    std::uint32_t* drow = dbmp.Row(dy);
    const std::uint32_t* srow = nullptr;
    if (sbmp != nullptr) {
      const int syy = rows[static_cast<std::size_t>(j)];
      // Source rows and columns that fall outside the source bitmap leave the destination pixel
      // untouched.
      if (syy < 0 || syy >= sbmp->height()) continue;
      srow = sbmp->Row(syy);
    }
    for (int i = 0; i < area.Width(); ++i) {
      const int dx = area.left + i;
      std::uint32_t s = 0;
      if (srow != nullptr) {
        const int sxx = cols[static_cast<std::size_t>(i)];
        if (sxx < 0 || sxx >= sbmp->width()) continue;
        // The top byte is forced to 0xFF before the comparisons with the key and src_bk.
        s = srow[sxx] | 0xFF000000u;
        if (key && s == PixelFromColor(*key)) continue;
        if (plain_copy) {
          drow[dx] = s;
          continue;
        }
        // Black becomes the destination's text colour and anything else its background colour. In
        // the other direction, src_bk becomes white and all else black.
        if (from_mono && !to_mono) s = (s & 0xFFFFFF) == 0 ? fg : bg;
        if (!from_mono && to_mono) s = s == src_bk ? 0xFFFFFFFFu : 0xFF000000u;
      }
      std::uint32_t p = 0;
      // The brush is read only when the result depends on the pattern, that is, when the code's
      // P=1 and P=0 nibbles differ. PATCOPY 0xF0 gives 0x0F, so the brush is read. SRCCOPY 0xCC
      // gives 0, so it is not.
      if (((rop3 >> 4) ^ rop3) & 0x0F) p = PixelFromColor(brush.ColorAt(dx - org.x, dy - org.y, dst.bk_color()));
      out.Put(dx, dy, raster::Rop3(rop3, p, s, drow[dx]));
    }
  }
  return true;
}

// The ternary code is bits 16-23. For example, 0x00CC0020 gives 0xCC.
unsigned Code(std::uint32_t rop) { return (rop >> 16) & 0xFF; }

// The result depends on the source when the bits for S=1 and S=0 differ. PATCOPY 0xF0: (0x3C ^
// 0xF0) & 0x33 = 0, so no source. SRCCOPY 0xCC gives 0x33.
bool UsesSource(unsigned code) { return ((code >> 2) ^ code) & 0x33; }

}  // namespace

// The source size equals the destination size, so nothing is scaled. The source point goes through
// the source DC's own mapping.
bool BitBlt(Dc& dst, int x, int y, int w, int h, Dc* src, int sx, int sy, std::uint32_t rop) {
  const unsigned code = Code(rop);
  if (src == nullptr) {
    if (UsesSource(code)) return false;
    return Transfer(dst, x, y, w, h, Source{}, 0, 0, w, h, code, std::nullopt);
  }
  const Point s = src->ToDevice(Point{sx, sy});
  return Transfer(dst, x, y, w, h, Source{src->bitmap().get(), src->bk_color()}, s.x, s.y, w, h,
                  code, std::nullopt);
}

// With no source DC, sw and sh are ignored.
bool StretchBlt(Dc& dst, int x, int y, int w, int h, Dc* src, int sx, int sy, int sw, int sh,
                std::uint32_t rop) {
  const unsigned code = Code(rop);
  if (src == nullptr) {
    if (UsesSource(code)) return false;
    return Transfer(dst, x, y, w, h, Source{}, 0, 0, w, h, code, std::nullopt);
  }
  const Point s = src->ToDevice(Point{sx, sy});
  return Transfer(dst, x, y, w, h, Source{src->bitmap().get(), src->bk_color()}, s.x, s.y, sw, sh,
                  code, std::nullopt);
}

bool PatBlt(Dc& dst, int x, int y, int w, int h, std::uint32_t rop) {
  const unsigned code = Code(rop);
  if (UsesSource(code)) return false;
  return Transfer(dst, x, y, w, h, Source{}, 0, 0, w, h, code, std::nullopt);
}

// Mirroring is not allowed here: every size must be positive.
bool TransparentBlt(Dc& dst, int x, int y, int w, int h, Dc& src, int sx, int sy, int sw, int sh,
                    ColorRef transparent) {
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
  const Point s = src.ToDevice(Point{sx, sy});
  return Transfer(dst, x, y, w, h, Source{src.bitmap().get(), src.bk_color()}, s.x, s.y, sw, sh,
                  0xCC, transparent & 0xFFFFFF);
}

// The source background is white for a colour-to-monochrome conversion.
bool DrawBitmap(Dc& dst, const Bitmap& bmp, int x, int y) {
  return Transfer(dst, x, y, bmp.width(), bmp.height(), Source{&bmp, kWhite}, 0, 0, bmp.width(),
                  bmp.height(), 0xCC, std::nullopt);
}

bool DrawBitmapTransparent(Dc& dst, const Bitmap& bmp, int x, int y, ColorRef transparent) {
  return Transfer(dst, x, y, bmp.width(), bmp.height(), Source{&bmp, kWhite}, 0, 0, bmp.width(),
                  bmp.height(), 0xCC, transparent & 0xFFFFFF);
}

}  // namespace xb::gui
