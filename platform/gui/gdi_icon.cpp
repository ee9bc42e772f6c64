// Icons: drawing through the mask, and the stock icons, drawn here once at first use (the system
// names them by number; their look is ours).
#include <map>

#include "platform/gui/gdi.h"
#include "platform/gui/gdi_raster.h"

namespace xb::gui {

// Copies a colour pixel only where the mask pixel's RGB bits are all zero; other destination
// pixels are left as they are. The size is the smaller of the two bitmaps, and the Writer drops
// pixels outside the DC's clip.
bool DrawIcon(Dc& dst, int x, int y, const Icon& icon) {
  if (icon.color == nullptr || icon.mask == nullptr) return false;
  const Bitmap& color = *icon.color;
  const Bitmap& mask = *icon.mask;
  color.Flush();
  mask.Flush();
  const Point d = dst.ToDevice(Point{x, y});
  raster::Writer out(dst);
  const int w = std::min(color.width(), mask.width()), h = std::min(color.height(), mask.height());
  for (int j = 0; j < h; ++j) {
    const std::uint32_t* c = color.Row(j);
    const std::uint32_t* m = mask.Row(j);
    for (int i = 0; i < w; ++i)
      if ((m[i] & 0xFFFFFF) == 0) out.Put(d.x + i, d.y + j, c[i]);
  }
  return true;
}

// Stretches by nearest neighbour: target column i reads source column i*w/cx, so w=32 and cx=16
// read columns 0, 2, 4 and so on. Rows work the same way.
bool DrawIconEx(Dc& dst, int x, int y, const Icon& icon, int cx, int cy) {
  if (icon.color == nullptr || icon.mask == nullptr || cx <= 0 || cy <= 0) return false;
  const Bitmap& color = *icon.color;
  const Bitmap& mask = *icon.mask;
  color.Flush();
  mask.Flush();
  const int w = std::min(color.width(), mask.width()), h = std::min(color.height(), mask.height());
  // A source with no rows or columns has nothing to sample, so it is refused before any row is
  // read.
  if (w <= 0 || h <= 0) return false;
  const Point d = dst.ToDevice(Point{x, y});
  raster::Writer out(dst);
  for (int j = 0; j < cy; ++j) {
    const int sy = j * h / cy;
    const std::uint32_t* c = color.Row(sy);
    const std::uint32_t* m = mask.Row(sy);
    for (int i = 0; i < cx; ++i) {
      const int sx = i * w / cx;
      if ((m[sx] & 0xFFFFFF) == 0) out.Put(d.x + i, d.y + j, c[sx]);
    }
  }
  return true;
}

namespace {

// The picture is drawn over this colour; every pixel still in this colour afterwards becomes
// transparent through the mask.
constexpr ColorRef kKey = Rgb(255, 0, 255);

// Draws one 32 x 32 stock picture over the key colour, then derives its mask; an unknown number
// gives nullptr.
IconPtr MakeIcon(int idi) {
  auto color = std::make_shared<Bitmap>(32, 32, kKey);
  Dc dc = Dc::CreateCompatible();
  dc.SelectObject(color);
  dc.SetBkMode(kTransparent);
  // Each call selects a fresh bold font and centres the text across the 32-pixel width, starting
  // at row top.
  auto glyph = [&](std::string_view text, ColorRef c, int top) {
    dc.SelectObject(CreateFont("Arial", -24, kFwBold));
    dc.SetTextColor(c);
    Rect r{0, top, 32, top + 30};
    DrawText(dc, text, r, kDtCenter | kDtSingleLine | kDtNoPrefix | kDtNoClip);
  };
  auto disc = [&](ColorRef fill) {
    dc.SelectObject(CreateSolidBrush(fill));
    dc.SelectObject(CreatePen(kPsSolid, 1, Rgb(64, 64, 64)));
    Ellipse(dc, 1, 1, 31, 31);
  };
  switch (idi) {
    case kIdiHand: {
      disc(Rgb(220, 0, 0));
      dc.SelectObject(CreatePen(kPsSolid, 4, kWhite));
      MoveTo(dc, 10, 10);
      LineTo(dc, 22, 22);
      MoveTo(dc, 22, 10);
      LineTo(dc, 10, 22);
      break;
    }
    case kIdiQuestion:
      disc(Rgb(0, 64, 200));
      glyph("?", kWhite, 2);
      break;
    case kIdiAsterisk:
      disc(Rgb(0, 64, 200));
      glyph("i", kWhite, 2);
      break;
    case kIdiExclamation: {
      dc.SelectObject(CreateSolidBrush(Rgb(255, 210, 0)));
      dc.SelectObject(CreatePen(kPsSolid, 1, Rgb(64, 64, 64)));
      const Point tri[] = {{16, 1}, {31, 30}, {1, 30}};
      Polygon(dc, tri);
      glyph("!", kBlack, 5);
      break;
    }
    case kIdiApplication: {
      dc.SelectObject(CreateSolidBrush(kWhite));
      dc.SelectObject(CreatePen(kPsSolid, 1, kBlack));
      Rectangle(dc, 2, 4, 30, 28);
      FillRect(dc, {3, 5, 29, 9}, *CreateSolidBrush(Rgb(10, 36, 106)));
      break;
    }
    default: return nullptr;
  }
  auto icon = std::make_shared<Icon>();
  // The mask starts black, which DrawIcon treats as drawn, everywhere.
  icon->mask = std::make_shared<Bitmap>(32, 32, kBlack, true);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Key pixels turn white in the mask and black in the colour bitmap, so DrawIcon skips them.
      if (color->Pixel(x, y) == kKey) {
        icon->mask->SetPixel(x, y, kWhite);
        color->SetPixel(x, y, kBlack);
      }
    }
  }
  icon->color = std::move(color);
  return icon;
}

}  // namespace

IconPtr LoadStockIcon(int idi) {
  // The cache is function-static, so every context shares the same icons. A number MakeIcon does
  // not know is never cached and gives nullptr on each call.
  static std::map<int, IconPtr> cache;
  auto it = cache.find(idi);
  if (it != cache.end()) return it->second;
  IconPtr icon = MakeIcon(idi);
  if (icon != nullptr) cache.emplace(idi, icon);
  return icon;
}

}  // namespace xb::gui
