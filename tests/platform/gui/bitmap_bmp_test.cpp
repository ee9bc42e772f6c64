/*
 * Tests reading and writing .bmp pictures. BmpBuilder writes files at each depth, in either row
 * order, compressed or not. Its Expected gives the colour the decoder must produce for each pixel,
 * and ExpectPixels compares the two. Damaged files, picked by hand or changed at random, must give
 * an error and no picture. A written 24-bit picture must read back unchanged, and the file
 * functions must write whole files and name a missing one in their error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/bmp.h"
#include "platform/gui/png.h"
#include "platform/os/coding.h"

namespace xb::gui {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes .bmp files the way other programs do, at any depth, so that the reader meets them.
struct BmpBuilder {
  int width = 5;
  int height = 3;
  int bits = 24;
  bool top_down = false;
  std::uint32_t compression = 0;
  std::vector<ColorRef> palette;
  // Used in place of the pixel rows whenever compression is non-zero.
  Bytes rle;  // the pixel data when compressed
  // The colour of (x, y) for direct colours, or its palette index.
  std::function<std::uint32_t(int x, int y)> pixel = [](int x, int y) {
    return static_cast<std::uint32_t>(x * 40 + y * 7);
  };

  Bytes Build() const {
    Bytes px;
    if (compression != 0) {
      px = rle;
    } else {
      // Each row is rounded up to whole 32-bit words. Five pixels at 24 bits are 120 bits, which
      // becomes 16 bytes; thirteen pixels at 1 bit become 4 bytes.
      const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
      for (int sy = 0; sy < height; ++sy) {
        // A bottom-up file stores the last row first, so sy 0 writes row height - 1 unless
        // top_down.
        const int y = top_down ? sy : height - 1 - sy;
        Bytes row(stride, 0);
        for (int x = 0; x < width; ++x) {
          const std::uint32_t v = pixel(x, y);
          switch (bits) {
            // The leftmost pixel takes the high bit at 1 bit, and even x takes the high nibble at
            // 4 bits.
            case 1: row[x / 8] |= (v & 1) << (7 - x % 8); break;
            case 4: row[x / 2] |= (v & 0xF) << ((x & 1) ? 0 : 4); break;
            case 8: row[x] = v & 0xFF; break;
            case 16: {  // 5-5-5 from the colour
              // Keeps the top 5 bits of each channel, red from bit 10, and stores the 16-bit word
              // low byte first.
              const std::uint32_t c = ((RedOf(v) >> 3) << 10) | ((GreenOf(v) >> 3) << 5) | (BlueOf(v) >> 3);
              row[x * 2] = c & 0xFF, row[x * 2 + 1] = c >> 8;
              break;
            }
            // Channels are stored blue, green, red; 32 bits adds a zero fourth byte.
            case 24: row[x * 3] = BlueOf(v), row[x * 3 + 1] = GreenOf(v), row[x * 3 + 2] = RedOf(v); break;
            case 32:
              row[x * 4] = BlueOf(v), row[x * 4 + 1] = GreenOf(v), row[x * 4 + 2] = RedOf(v), row[x * 4 + 3] = 0;
              break;
          }
        }
        px.insert(px.end(), row.begin(), row.end());
      }
    }
    // 54 bytes hold the 14-byte file header and the 40-byte info header, which the offsets in the
    // put calls below follow.
    Bytes out(54, 0);
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
      if (n == 2) {
        os::EncodeFixed16(out.data() + at, static_cast<std::uint16_t>(v));
      } else {
        os::EncodeFixed32(out.data() + at, v);
      }
    };
    // The pixels start after the palette, at 4 bytes per entry.
    const std::size_t offset = 54 + palette.size() * 4;
    out[0] = 'B', out[1] = 'M';
    put(2, static_cast<std::uint32_t>(offset + px.size()), 4);
    put(10, static_cast<std::uint32_t>(offset), 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    // A negative height marks top-down rows.
    put(22, static_cast<std::uint32_t>(top_down ? -height : height), 4);
    put(26, 1, 2);
    put(28, static_cast<std::uint32_t>(bits), 2);
    put(30, compression, 4);
    put(34, static_cast<std::uint32_t>(px.size()), 4);
    put(46, static_cast<std::uint32_t>(palette.size()), 4);
    for (ColorRef c : palette) {
      out.push_back(BlueOf(c)), out.push_back(GreenOf(c)), out.push_back(RedOf(c)), out.push_back(0);
    }
    out.insert(out.end(), px.begin(), px.end());
    return out;
  }

  // The colour the reader must give for (x, y).
  ColorRef Expected(int x, int y) const {
    // Depths up to 8 look the index up in the palette, and at() throws if it is out of range. At
    // 16 bits each 5-bit channel is scaled back: 255 keeps 31 and becomes 255, and 128 keeps 16
    // and becomes (16*255+15)/31 = 132.
    const std::uint32_t v = pixel(x, y);
    if (bits <= 8) return palette.at(v);
    auto five = [](int c) { return ((c >> 3) * 255 + 15) / 31; };  // 5 bits scaled, rounded
    if (bits == 16) return Rgb(five(RedOf(v)), five(GreenOf(v)), five(BlueOf(v)));
    return v & 0xFFFFFF;
  }
};

std::vector<ColorRef> Palette(int n) {
  std::vector<ColorRef> p;
  // 255 - i keeps the entries distinct for every i below 256.
  for (int i = 0; i < n; ++i) p.push_back(Rgb(i * 13 % 256, 255 - i, i * 7 % 256));
  return p;
}

// A failed ASSERT here leaves only this helper, not the calling test.
void ExpectPixels(const BmpBuilder& b, const ImageResult& r) {
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.bitmap->size(), (Size{b.width, b.height}));
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      ASSERT_EQ(r.bitmap->Pixel(x, y), b.Expected(x, y)) << "at " << x << "," << y;
}

TEST(BitmapBmp, ReadsEveryBitDepthBottomUpAndTopDown) {
  struct Case {
    const char* name;
    int bits;
    int palette;
    int width;
  } cases[] = {
      {"1 bit", 1, 2, 13},  {"4 bits", 4, 16, 7},  {"8 bits", 8, 256, 5},
      {"8 bits, short palette", 8, 20, 6},        {"16 bits", 16, 0, 3},
      {"24 bits", 24, 0, 5}, {"32 bits", 32, 0, 4},
  };
  for (const Case& k : cases) {
    for (bool top_down : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (top_down ? " top-down" : " bottom-up"));
      BmpBuilder b;
      b.bits = k.bits;
      b.width = k.width;
      b.height = 4;
      b.top_down = top_down;
      b.palette = Palette(k.palette);
      const int n = k.palette;
      // Indices (x*3 + y*5) % n always fall inside the palette, including the 20-entry short
      // palette.
      if (n > 0) b.pixel = [n](int x, int y) { return static_cast<std::uint32_t>((x * 3 + y * 5) % n); };
      else b.pixel = [](int x, int y) { return Rgb(x * 50, y * 60, 200 - x * 10); };
      ExpectPixels(b, DecodeBmp(b.Build()));
    }
  }
}

TEST(BitmapBmp, ReadsRunLengthPictures) {
  BmpBuilder rle8;
  rle8.bits = 8, rle8.width = 4, rle8.height = 2, rle8.compression = 1;
  rle8.palette = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255)};
  // Bottom row: 4 x red; top row: absolute run 1, 2, 1 then one green; end.
  rle8.rle = {4, 0, 0, 0, 0, 3, 1, 2, 1, 0, 1, 1, 0, 1};
  const ImageResult r8 = DecodeBmp(rle8.Build());
  ASSERT_TRUE(r8.ok()) << r8.error;
  EXPECT_EQ(r8.bitmap->Pixel(0, 1), Rgb(255, 0, 0));
  EXPECT_EQ(r8.bitmap->Pixel(1, 0), Rgb(0, 0, 255));
  EXPECT_EQ(r8.bitmap->Pixel(3, 0), Rgb(0, 255, 0));

  BmpBuilder rle4 = rle8;
  rle4.bits = 4, rle4.compression = 2;
  // The palette is padded to 16 entries with black (0). The run of 4 with byte 0x12 alternates
  // indices 1 and 2, and the untouched top row reads as kBlack.
  rle4.palette.resize(16, 0);
  // Bottom row: 4 pixels alternating 1, 2; then end of picture (top row stays black).
  rle4.rle = {4, 0x12, 0, 1};
  const ImageResult r4 = DecodeBmp(rle4.Build());
  ASSERT_TRUE(r4.ok()) << r4.error;
  EXPECT_EQ(r4.bitmap->Pixel(0, 1), Rgb(0, 255, 0));
  EXPECT_EQ(r4.bitmap->Pixel(1, 1), Rgb(0, 0, 255));
  EXPECT_EQ(r4.bitmap->Pixel(0, 0), kBlack);
}

TEST(BitmapBmp, WritesTwentyFourBitsThatReadBackTheSame) {
  // Rows of 3*width bytes need 1, 2, 3, 0, 1 and 1 padding bytes for these widths, so every amount
  // of padding is tried.
  for (int width : {1, 2, 3, 4, 5, 17}) {
    SCOPED_TRACE(width);
    Bitmap bmp(width, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x) bmp.SetPixel(x, y, Rgb(x * 15, y * 80, 255 - x));
    const std::vector<std::uint8_t> bytes = EncodeBmp(bmp);
    // Byte 28 is the info header's bits-per-pixel field.
    EXPECT_EQ(bytes[28], 24);
    const ImageResult back = DecodeBmp(bytes);
    ASSERT_TRUE(back.ok()) << back.error;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x) ASSERT_EQ(back.bitmap->Pixel(x, y), bmp.Pixel(x, y));
  }
}

TEST(BitmapBmp, DamagedFilesGiveAnErrorNeverAPicture) {
  // The default 5 by 3 picture at 8 bits with a 4-entry palette.
  const Bytes good = [] {
    BmpBuilder b;
    b.bits = 8;
    b.palette = Palette(4);
    b.pixel = [](int x, int) { return static_cast<std::uint32_t>(x % 4); };
    return b.Build();
  }();
  auto set32 = [](Bytes b, std::size_t at, std::uint32_t v) {
    os::EncodeFixed32(b.data() + at, v);
    return b;
  };
  auto set16 = [](Bytes b, std::size_t at, std::uint32_t v) {
    b[at] = v & 0xFF, b[at + 1] = (v >> 8) & 0xFF;
    return b;
  };
  auto truncated = [&](std::size_t n) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
  BmpBuilder endless;
  endless.bits = 8, endless.compression = 1, endless.palette = Palette(2);
  endless.rle = {2, 0, 0, 0};  // no end-of-picture mark
  BmpBuilder long_run = endless;
  long_run.rle = {0, 9, 1, 1};  // an absolute run of 9 with only 2 bytes

  // Each case damages one header field of `good` at its offset: 10 pixel offset, 14 header size,
  // 18 width, 22 height, 26 planes, 28 bits, 30 compression and 46 palette count. 0xFFFFFFFB is -5
  // as a signed width. 300 entries exceed the 256 an 8-bit file can index, and an offset of 58
  // falls inside the 16-byte palette.
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"not BM", set16(good, 0, 0x4D42 ^ 0x0101)},
      {"file header only", truncated(14)},
      {"info header cut", truncated(30)},
      {"palette cut", truncated(54 + 8)},
      {"pixels cut", truncated(good.size() - 1)},
      {"unknown header size", set32(good, 14, 41)},
      {"zero width", set32(good, 18, 0)},
      {"zero height", set32(good, 22, 0)},
      {"negative width", set32(good, 18, 0xFFFFFFFB)},
      {"huge picture", set32(set32(good, 18, 100000), 22, 100000)},
      {"two planes", set16(good, 26, 2)},
      {"7 bits", set16(good, 28, 7)},
      {"unknown compression", set32(good, 30, 9)},
      {"palette bigger than the depth", set32(good, 46, 300)},
      {"pixel offset past the end", set32(good, 10, 1000000)},
      {"pixel offset inside the palette", set32(good, 10, 54 + 4)},
      {"RLE without end mark", endless.Build()},
      {"RLE run past the end", long_run.Build()},
  };
  for (const Case& k : cases) {
    const ImageResult r = DecodeBmp(k.bytes);
    EXPECT_FALSE(r.ok()) << k.name;
    EXPECT_FALSE(r.error.empty()) << k.name;
  }
  // `good` itself decodes, so each failure above comes from its damage.
  EXPECT_TRUE(DecodeBmp(good).ok());
}

TEST(BitmapBmp, RandomDamageNeverCrashesOrReadsOutside) {
  // Good files of several kinds, damaged at random: the decoder answers with a picture or an
  // error, nothing else (run under the sanitizers to see reads outside the buffer).
  std::vector<Bytes> seeds;
  BmpBuilder paletted;
  paletted.bits = 4, paletted.palette = Palette(16);
  paletted.pixel = [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 16); };
  seeds.push_back(paletted.Build());
  BmpBuilder rle;
  rle.bits = 8, rle.width = 6, rle.height = 3, rle.compression = 1, rle.palette = Palette(3);
  rle.rle = {3, 1, 0, 3, 0, 1, 2, 0, 0, 2, 2, 1, 0, 0, 6, 2, 0, 1};
  seeds.push_back(rle.Build());
  BmpBuilder direct;
  direct.bits = 32;
  seeds.push_back(direct.Build());
  // A fixed seed and a linear congruential step make every round repeat, so a failure can be found
  // again by its round number.
  std::uint32_t state = 12345;
  // The comma operator advances the state, then returns bits 8 to 23 of it.
  auto next = [&state] { return state = state * 1103515245u + 12345u, (state >> 8) & 0xFFFF; };
  for (int round = 0; round < 3000; ++round) {
    Bytes b = seeds[static_cast<std::size_t>(round) % seeds.size()];
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits; ++e) b[next() % b.size()] = static_cast<std::uint8_t>(next());
    // One round in four also truncates the file, possibly to zero bytes.
    if (next() % 4 == 0) b.resize(next() % b.size());
    const ImageResult r = DecodeBmp(b);
    // Exactly one of the two holds: a picture with no error, or an error with no picture.
    ASSERT_TRUE(r.ok() != !r.error.empty()) << "round " << round;
  }
}

class BitmapFiles : public ::testing::Test {
 protected:
  // The folder name joins the process id and the test name, so runs in parallel do not share a
  // folder.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("xb_bitmap_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(BitmapFiles, BmpAndPngFilesAreWrittenWhole) {
  Bitmap bmp(7, 5, Rgb(1, 2, 3));
  bmp.SetPixel(6, 4, Rgb(200, 100, 50));
  // The write functions return an empty string on success and an error text otherwise.
  ASSERT_EQ(WriteBmpFile(Path("a.bmp"), bmp), "");
  const ImageResult back = ReadBmpFile(Path("a.bmp"));
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(back.bitmap->Pixel(6, 4), Rgb(200, 100, 50));

  ASSERT_EQ(WritePngFile(Path("a.png"), bmp), "");
  // The file holds exactly the bytes EncodePng gives. Bytes 1 to 3 are the PNG signature's
  // letters.
  EXPECT_EQ(std::filesystem::file_size(Path("a.png")), EncodePng(bmp).size());
  EXPECT_EQ(EncodePng(bmp).substr(1, 3), "PNG");

  EXPECT_NE(WritePngFile(Path("missing/folder/a.png"), bmp), "");
  const ImageResult missing = ReadBmpFile(Path("none.bmp"));
  EXPECT_FALSE(missing.ok());
  // The error for a missing file names it.
  EXPECT_NE(missing.error.find("none.bmp"), std::string::npos);
}

}  // namespace
}  // namespace xb::gui
