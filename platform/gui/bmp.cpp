// Layout of a .bmp file (all numbers little-endian):
//   file header, 14 bytes: "BM", file size u32, two reserved u16, offset of the pixels u32;
//   info header: its size u32 (12 for the OS/2 core header: width u16, height u16, planes u16,
//   bits u16; 40/52/56/108/124 for the Windows headers: width i32, height i32 (negative: rows run
//   top-down), planes u16, bits u16, compression u32, image size u32, resolution 2 x i32, colours
//   used u32, important u32, then in the larger headers the red, green, blue, alpha masks);
//   with BI_BITFIELDS and a 40-byte header, three u32 masks follow the header;
//   the palette (bits <= 8): colours-used (0 = 2^bits) entries of B, G, R, 0 (B, G, R for core);
//   the pixels: rows of ((width x bits + 31) / 32) x 4 bytes, bottom row first unless top-down;
//   or RLE8/RLE4 runs: (count, index) pairs, and escapes 0,0 end of line, 0,1 end of picture,
//   0,2,dx,dy delta, 0,n absolute run of n indexes padded to 16 bits.
#include "platform/gui/bmp.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/os/coding.h"
#include "platform/os/files.h"

namespace xb::gui {
namespace {

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3,
                        kBiAlphaBitfields = 6;

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  bool Has(std::size_t at, std::size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
  std::uint32_t U16(std::size_t at) const { return os::DecodeFixed16(b_.data() + at); }
  std::uint32_t U32(std::size_t at) const { return os::DecodeFixed32(b_.data() + at); }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  std::uint8_t operator[](std::size_t at) const { return b_[at]; }
  std::size_t size() const { return b_.size(); }

 private:
  std::span<const std::uint8_t> b_;
};

ImageResult Fail(std::string why) { return {nullptr, "BMP: " + std::move(why)}; }

// One colour channel from a bit-field mask, scaled to 0..255.
int Channel(std::uint32_t v, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const std::uint32_t m = mask >> shift;
  const std::uint32_t value = (v >> shift) & m;
  return static_cast<int>((value * 255 + m / 2) / m);
}

}  // namespace

ImageResult DecodeDib(std::span<const std::uint8_t> dib, int height_scale,
                      std::size_t* mask_offset) {
  // The pixels of a bare DIB start right after the header, masks and palette.
  Reader r(dib);
  if (!r.Has(0, 4)) return Fail("no info header");
  const std::uint32_t header = r.U32(0);
  const bool core = header == 12;
  if (!core && header != 40 && header != 52 && header != 56 && header != 108 && header != 124)
    return Fail("unknown info header size " + std::to_string(header));
  if (!r.Has(0, header)) return Fail("info header past the end of the file");
  std::int64_t width, height;
  std::uint32_t planes, bits, compression = kBiRgb, colors_used = 0;
  if (core) {
    width = r.U16(4), height = r.U16(6), planes = r.U16(8), bits = r.U16(10);
  } else {
    width = r.I32(4), height = r.I32(8), planes = r.U16(12), bits = r.U16(14);
    compression = r.U32(16), colors_used = r.U32(32);
  }
  if (planes != 1) return Fail("planes must be 1");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Fail("unsupported bits per pixel " + std::to_string(bits));
  const bool top_down = height < 0;
  if (top_down) height = -height;
  if (height % height_scale != 0) return Fail("icon height is not even");
  const std::int64_t rows = height / height_scale;
  if (width <= 0 || rows <= 0) return Fail("empty picture");
  if (width > kMaxBitmapSide || rows > kMaxBitmapSide || width * rows > kMaxImagePixels)
    return Fail("picture too large");

  std::size_t at = header;
  std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};  // 16 bits: 5-5-5
  if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
  if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
    if (bits != 16 && bits != 32) return Fail("bit fields need 16 or 32 bits");
    if (header == 40) {
      const std::size_t n = compression == kBiAlphaBitfields ? 4 : 3;
      if (!r.Has(at, n * 4)) return Fail("bit masks past the end of the file");
      for (int i = 0; i < 3; ++i) masks[i] = r.U32(at + 4 * static_cast<std::size_t>(i));
      at += n * 4;
    } else {
      for (int i = 0; i < 3; ++i) masks[i] = r.U32(40 + 4 * static_cast<std::size_t>(i));
    }
  } else if (compression == kBiRle8) {
    if (bits != 8 || top_down) return Fail("RLE8 needs 8 bits and bottom-up rows");
  } else if (compression == kBiRle4) {
    if (bits != 4 || top_down) return Fail("RLE4 needs 4 bits and bottom-up rows");
  } else if (compression != kBiRgb) {
    return Fail("unsupported compression " + std::to_string(compression));
  }

  std::vector<std::uint32_t> palette;
  if (bits <= 8) {
    const std::uint32_t full = 1u << bits;
    const std::uint32_t count = colors_used == 0 ? full : colors_used;
    if (count > full) return Fail("palette larger than the bit depth allows");
    const std::size_t entry = core ? 3 : 4;
    if (!r.Has(at, count * entry)) return Fail("palette past the end of the file");
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t e = at + i * entry;
      palette.push_back(PixelFromColor(Rgb(r[e + 2], r[e + 1], r[e])));
    }
    at += count * entry;
  }
  auto from_palette = [&](std::uint32_t index) {
    return index < palette.size() ? palette[index] : 0xFF000000u;
  };

  const int w = static_cast<int>(width), h = static_cast<int>(rows);
  const std::size_t stride = static_cast<std::size_t>((width * bits + 31) / 32) * 4;
  const bool rle = compression == kBiRle8 || compression == kBiRle4;
  // The pixels must be there before the picture is made (run-length data is checked as it runs).
  if (!rle && !r.Has(at, stride * static_cast<std::size_t>(h)))
    return Fail("pixel data past the end of the file");
  // A run-length picture can cover at most about 16K pixels per byte (with delta escapes).
  if (rle && width * rows > 16384LL * static_cast<std::int64_t>(r.size() - std::min(r.size(), at)) + 65536)
    return Fail("run-length data too short for the picture's size");
  auto bmp = std::make_shared<Bitmap>(w, h);
  if (bmp->size() != Size{w, h}) return Fail("not enough memory for the picture");
  auto row_of = [&](std::int64_t stored) { return top_down ? stored : h - 1 - stored; };

  if (rle) {
    // Pixels a run leaves untouched are black, as Windows shows them.
    const bool four = compression == kBiRle4;
    std::int64_t x = 0, y = 0;
    std::size_t p = at;
    bool done = false;
    auto put = [&](std::uint32_t index) {
      if (x < w && y < h) bmp->Row(static_cast<int>(row_of(y)))[x] = from_palette(index);
      ++x;
    };
    while (!done) {
      if (!r.Has(p, 2)) return Fail("RLE data ends without an end-of-picture mark");
      const std::uint8_t count = r[p], value = r[p + 1];
      p += 2;
      if (count > 0) {
        for (int i = 0; i < count; ++i)
          put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
        continue;
      }
      switch (value) {
        case 0: x = 0, ++y; break;
        case 1: done = true; break;
        case 2:
          if (!r.Has(p, 2)) return Fail("RLE delta past the end of the file");
          x += r[p], y += r[p + 1];
          p += 2;
          break;
        default: {
          const std::size_t n = value;
          const std::size_t bytes = four ? (n + 1) / 2 : n;
          const std::size_t padded = (bytes + 1) & ~std::size_t{1};
          if (!r.Has(p, padded)) return Fail("RLE run past the end of the file");
          for (std::size_t i = 0; i < n; ++i)
            put(four ? ((i & 1) ? r[p + i / 2] & 0x0F : r[p + i / 2] >> 4) : r[p + i]);
          p += padded;
        }
      }
      if (y > h) return Fail("RLE data runs past the last row");
    }
    bmp->MarkDirty();
    if (mask_offset != nullptr) *mask_offset = p;
    return {bmp, {}};
  }

  for (int sy = 0; sy < h; ++sy) {
    const std::size_t row = at + stride * static_cast<std::size_t>(sy);
    std::uint32_t* out = bmp->Row(static_cast<int>(row_of(sy)));
    for (int x = 0; x < w; ++x) {
      std::uint32_t px = 0xFF000000u;
      const std::size_t ux = static_cast<std::size_t>(x);
      switch (bits) {
        case 1: px = from_palette((r[row + ux / 8] >> (7 - ux % 8)) & 1); break;
        case 4: px = from_palette((r[row + ux / 2] >> ((ux & 1) ? 0 : 4)) & 0x0F); break;
        case 8: px = from_palette(r[row + ux]); break;
        case 16: {
          const std::uint32_t v = r.U16(row + ux * 2);
          px = PixelFromColor(Rgb(Channel(v, masks[0]), Channel(v, masks[1]), Channel(v, masks[2])));
          break;
        }
        case 24: px = PixelFromColor(Rgb(r[row + ux * 3 + 2], r[row + ux * 3 + 1], r[row + ux * 3])); break;
        case 32: {
          const std::uint32_t v = r.U32(row + ux * 4);
          px = PixelFromColor(Rgb(Channel(v, masks[0]), Channel(v, masks[1]), Channel(v, masks[2])));
          break;
        }
      }
      out[x] = px;
    }
  }
  bmp->MarkDirty();
  if (mask_offset != nullptr) *mask_offset = at + stride * static_cast<std::size_t>(h);
  return {bmp, {}};
}

ImageResult DecodeBmp(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  if (!r.Has(0, 14 + 4) || r[0] != 'B' || r[1] != 'M') return Fail("not a bitmap file");
  const std::uint32_t offset = r.U32(10);
  if (offset < 14 + 12 || offset > bytes.size()) return Fail("pixel offset outside the file");
  // The pixels sit at the header's offset, which may leave a gap after the palette: decode the
  // DIB with the pixels moved right behind its palette.
  const auto dib = bytes.subspan(14);
  const std::uint32_t header = r.U32(14);
  if (!r.Has(14, header)) return Fail("info header past the end of the file");
  // Find where the palette ends by decoding the header part alone would duplicate the logic;
  // instead compute the expected start and splice when it differs.
  std::size_t expected = 14 + header;
  const bool core = header == 12;
  if (!core && header >= 40) {
    const std::uint32_t bits = r.U16(14 + 14), compression = r.U32(14 + 16);
    const std::uint32_t used = r.U32(14 + 32);
    if ((compression == kBiBitfields || compression == kBiAlphaBitfields) && header == 40)
      expected += compression == kBiAlphaBitfields ? 16 : 12;
    if (bits <= 8 && bits > 0) expected += 4ull * (used == 0 ? (1u << std::min(bits, 8u)) : std::min(used, 256u));
  } else if (core) {
    const std::uint32_t bits = r.U16(14 + 10);
    if (bits <= 8 && bits > 0) expected += 3ull * (1u << std::min(bits, 8u));
  }
  if (expected == offset || expected > bytes.size()) return DecodeDib(dib);
  if (offset < expected) return Fail("pixel offset inside the palette");
  std::vector<std::uint8_t> spliced(bytes.begin() + 14, bytes.begin() + static_cast<std::ptrdiff_t>(expected));
  spliced.insert(spliced.end(), bytes.begin() + offset, bytes.end());
  return DecodeDib(spliced);
}

ImageResult DecodeBmp(std::string_view bytes) {
  return DecodeBmp(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

ImageResult ReadBmpFile(const std::string& path) {
  auto contents = os::ReadWholeFile(path);
  if (!contents.ok()) return {nullptr, contents.status().ToString()};
  ImageResult result = DecodeBmp(*contents);
  if (!result.ok()) result.error = path + ": " + result.error;
  return result;
}

std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap) {
  const int w = bitmap.width(), h = bitmap.height();
  const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
  const std::size_t image = stride * static_cast<std::size_t>(h);
  std::vector<std::uint8_t> out(14 + 40 + image, 0);
  auto put16 = [&](std::size_t at, std::uint16_t v) { os::EncodeFixed16(out.data() + at, v); };
  auto put32 = [&](std::size_t at, std::uint32_t v) { os::EncodeFixed32(out.data() + at, v); };
  out[0] = 'B', out[1] = 'M';
  put32(2, static_cast<std::uint32_t>(out.size()));
  put32(10, 14 + 40);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  put16(26, 1);
  put16(28, 24);
  put32(34, static_cast<std::uint32_t>(image));
  put32(38, 3780);  // 96 dpi in pixels per metre
  put32(42, 3780);
  bitmap.Flush();
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = bitmap.Row(h - 1 - y);
    std::uint8_t* o = out.data() + 54 + stride * static_cast<std::size_t>(y);
    for (int x = 0; x < w; ++x) {
      o[x * 3] = row[x] & 0xFF;
      o[x * 3 + 1] = (row[x] >> 8) & 0xFF;
      o[x * 3 + 2] = (row[x] >> 16) & 0xFF;
    }
  }
  return out;
}

std::string WriteBmpFile(const std::string& path, const Bitmap& bitmap) {
  const std::vector<std::uint8_t> bytes = EncodeBmp(bitmap);
  const os::Status status = os::WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return status.ok() ? std::string() : status.ToString();
}

}  // namespace xb::gui
