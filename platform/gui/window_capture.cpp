// Pictures of windows: a copy of a window's image, and the same written as a PNG file.
#include "platform/gui/png.h"
#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"

namespace xb::gui {

// Pending painting of the whole top-level window is done first so the copy is current. That
// painting runs window procedures, which may destroy this window, so its record is looked up again
// afterwards. The copy is window-rect sized, at least 1 x 1, and is cut from the top-level surface
// at this window's origin, because children draw into their root's surface.
BitmapPtr CaptureWindow(Hwnd hwnd) {
  internal::WindowRecord* w = internal::Find(hwnd);
  if (w == nullptr) return nullptr;
  UpdateWindow(GetAncestorRoot(hwnd));
  const BitmapPtr surface = GetWindowSurface(hwnd);
  w = internal::Find(hwnd);
  if (w == nullptr || !surface) return nullptr;
  const Point o = internal::WindowOriginInSurface(*w);
  auto image = std::make_shared<Bitmap>(std::max(1, w->rect.Width()),
                                        std::max(1, w->rect.Height()));
  Dc src = Dc::ForSurface(surface);
  Dc dst = Dc::ForSurface(image);
  BitBlt(dst, 0, 0, image->width(), image->height(), &src, o.x, o.y, kSrcCopy);
  return image;
}

std::string SaveWindowPng(Hwnd hwnd, const std::string& path) {
  const BitmapPtr image = CaptureWindow(hwnd);
  if (!image) return "no such window";
  return WritePngFile(path, *image);
}

}  // namespace xb::gui
