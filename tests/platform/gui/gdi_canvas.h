// Test helpers for the drawing layer: a bitmap with a DC on it, and pixel questions about it.
#pragma once

#include <cstdio>
#include <string>

#include "platform/gui/gdi.h"

namespace xb::gui::testing {

// The plain colours the drawing tests paint with.
constexpr ColorRef kRed = Rgb(255, 0, 0);
constexpr ColorRef kBlue = Rgb(0, 0, 255);
constexpr ColorRef kGreen = Rgb(0, 128, 0);
constexpr ColorRef kLime = Rgb(0, 255, 0);

struct Canvas {
  explicit Canvas(int width = 64, int height = 64, ColorRef fill = kWhite)
      : bmp(std::make_shared<Bitmap>(width, height, fill)), dc(Dc::ForSurface(bmp)), background(fill) {}

  ColorRef At(int x, int y) const { return bmp->Pixel(x, y); }
  bool Ink(int x, int y) const { return At(x, y) != background; }

  // The smallest rectangle holding every pixel that is not the background ({} when none).
  Rect InkBox() const {
    Rect box;
    bool any = false;
    for (int y = 0; y < bmp->height(); ++y)
      for (int x = 0; x < bmp->width(); ++x)
        if (Ink(x, y)) {
          box = any ? box.Union({x, y, x + 1, y + 1}) : Rect{x, y, x + 1, y + 1};
          any = true;
        }
    return box;
  }
  int CountInk(const Rect& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Ink(x, y) ? 1 : 0;
    return n;
  }
  int CountColor(ColorRef c) const {
    int n = 0;
    for (int y = 0; y < bmp->height(); ++y)
      for (int x = 0; x < bmp->width(); ++x) n += At(x, y) == c ? 1 : 0;
    return n;
  }

  BitmapPtr bmp;
  Dc dc;
  ColorRef background;
};

inline std::string Hex(ColorRef c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", c);
  return buf;
}

}  // namespace xb::gui::testing
