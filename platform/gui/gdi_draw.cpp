// Pixels, lines, shapes and fills, rasterised here rather than by cairo so that every pixel is
// where GDI puts it (end points left out, outlines inside the box, no antialiasing).
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/gui/gdi_raster.h"

namespace xb::gui {

namespace raster {

// Fills [x0, x1) on row y, clipped to the writer's clip. With `skip_gaps`, hatch gaps are left as
// they are. With `rop2`, the DC's ROP2 mode combines each pixel. A solid brush that is only copied
// takes the std::fill path.
void Writer::Span(int x0, int x1, int y, const Brush& brush, ColorRef bk, bool skip_gaps,
                  bool rop2) {
  if (y < clip_.top || y >= clip_.bottom) return;
  x0 = std::max(x0, clip_.left);
  x1 = std::min(x1, clip_.right);
  // A null brush or an empty clipped span changes nothing.
  if (x0 >= x1 || brush.style() == BrushStyle::kNull) return;
  std::uint32_t* row = bmp_.Row(y);
  if (brush.style() == BrushStyle::kSolid && (!rop2 || rop2_ == kR2CopyPen)) {
    std::fill(row + x0, row + x1, Mono(PixelFromColor(brush.color())));
    return;
  }
  for (int x = x0; x < x1; ++x) {
    bool gap = false;
    // Hatches and patterns are aligned to the writer's org_.
    const ColorRef c = brush.ColorAt(x - org_.x, y - org_.y, bk, &gap);
    if (gap && skip_gaps) continue;
    const std::uint32_t p = PixelFromColor(c);
    row[x] = Mono(rop2 ? Rop2(rop2_, p, row[x]) : p);
  }
}

}  // namespace raster

namespace {

using raster::Writer;

// Dash patterns of 1-pixel styled pens: on, off, on, off... lengths in pixels.
std::vector<int> DashPattern(int style) {
  switch (style) {
    case kPsDash: return {18, 6};
    case kPsDot: return {3, 3};
    case kPsDashDot: return {9, 6, 3, 6};
    case kPsDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}

// Draws the line from a to b (device), b left out, with the DC's pen.
void DrawLine(Dc& dc, Writer& w, Point a, Point b) {
  const Pen& pen = *dc.pen();
  if (pen.style() == kPsNull) return;
  const int width = pen.width();
  // Only 1-pixel pens are dashed; wider styled pens draw solid. The dash state starts afresh on
  // each call, so each Polyline segment restarts the pattern.
  const std::vector<int> dashes = width == 1 ? DashPattern(pen.style()) : std::vector<int>{};
  int dash_index = 0, dash_left = dashes.empty() ? 0 : dashes[0];
  // This is Bresenham with dy kept negative and err = dx + dy. A step may move x, y or both.
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  int x = a.x, y = a.y;
  // The loop stops on reaching b, so b is never plotted, and a == b draws nothing.
  while (!(x == b.x && y == b.y)) {
    bool on = true;
    if (!dashes.empty()) {
      // Even pattern entries are on and odd ones off, one count per pixel. kPsDot gives 3 on, 3
      // off.
      on = dash_index % 2 == 0;
      if (--dash_left == 0) {
        dash_index = (dash_index + 1) % static_cast<int>(dashes.size());
        dash_left = dashes[static_cast<std::size_t>(dash_index)];
      }
    }
    if (on) {
      if (width == 1) {
        w.Plot(x, y, pen.color());
      } else {
        // A wide pen stamps a width x width square. Width 3 gives offsets -1..1; width 2 gives
        // -1..0.
        const int lo = -(width / 2), hi = lo + width;
        for (int yy = lo; yy < hi; ++yy)
          for (int xx = lo; xx < hi; ++xx) w.Plot(x + xx, y + yy, pen.color());
      }
    } else if (dc.bk_mode() == kOpaque) {
      // Gaps in a dashed line take the background colour only in opaque mode.
      w.Plot(x, y, dc.bk_color());
    }
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// A rounded box [l, r) x [t, b) with corner radii (rx, ry): whether the pixel centre is inside
// the box shrunk by `inset` on every side.
bool InsideRound(double l, double t, double r, double b, double rx, double ry, double inset,
                 int x, int y) {
  // Box edges are inclusive for the centre test. The radii shrink with the inset so the outline
  // band keeps its width along the curves.
  l += inset, t += inset, r -= inset, b -= inset;
  rx = std::max(0.0, rx - inset);
  ry = std::max(0.0, ry - inset);
  const double px = x + 0.5, py = y + 0.5;
  if (px < l || px > r || py < t || py > b) return false;
  if (rx <= 0 || ry <= 0) return true;
  const double cxl = l + rx, cxr = r - rx, cyt = t + ry, cyb = b - ry;
  const double ex = px < cxl ? cxl - px : (px > cxr ? px - cxr : 0);
  const double ey = py < cyt ? cyt - py : (py > cyb ? py - cyb : 0);
  // A centre outside the corner zones is inside. In a corner zone, it is inside when it falls
  // within the ellipse around that corner's centre.
  if (ex <= 0 || ey <= 0) return true;
  return (ex / rx) * (ex / rx) + (ey / ry) * (ey / ry) <= 1.0;
}

// Fills and outlines a rounded box (Ellipse and RoundRect; Rectangle is the radius-0 case).
void DrawRound(Dc& dc, Rect box, double rx, double ry) {
  if (box.left > box.right) std::swap(box.left, box.right);
  if (box.top > box.bottom) std::swap(box.top, box.bottom);
  const Pen& pen = *dc.pen();
  const bool has_pen = pen.style() != kPsNull;
  // Windows draws a shape without an outline one pixel smaller on the right and bottom.
  if (!has_pen) box = {box.left, box.top, box.right - 1, box.bottom - 1};
  if (box.IsEmpty()) return;
  const double pw = has_pen ? pen.width() : 0;
  Writer w(dc);
  const Brush& brush = *dc.brush();
  const bool skip_gaps = dc.bk_mode() == kTransparent;
  const Point org = dc.BrushOrigin();
  const Rect rows = box.Intersect(w.clip());
  for (int y = rows.top; y < rows.bottom; ++y) {
    for (int x = rows.left; x < rows.right; ++x) {
      if (!InsideRound(box.left, box.top, box.right, box.bottom, rx, ry, 0, x, y)) continue;
      // A pixel inside the box but outside the box shrunk by the pen width is outline. With a
      // 1-pixel pen on 0..10, the centres 0.5 and 9.5 fall outside [1, 9], giving outline pixels
      // at x = 0 and x = 9.
      if (has_pen && !InsideRound(box.left, box.top, box.right, box.bottom, rx, ry, pw, x, y)) {
        w.Plot(x, y, pen.color());
      } else if (brush.style() != BrushStyle::kNull) {
        bool gap = false;
        const ColorRef c = brush.ColorAt(x - org.x, y - org.y, dc.bk_color(), &gap);
        // In transparent background mode, hatch gaps are left untouched.
        if (gap && skip_gaps) continue;
        w.Plot(x, y, c);
      }
    }
  }
}

}  // namespace

ColorRef GetPixel(Dc& dc, int x, int y) {
  const Point p = dc.ToDevice(Point{x, y});
  if (!dc.DeviceClip().Contains(p)) return kInvalidColor;
  return dc.bitmap()->Pixel(p.x, p.y);
}

ColorRef SetPixel(Dc& dc, int x, int y, ColorRef c) {
  const Point p = dc.ToDevice(Point{x, y});
  if (!dc.DeviceClip().Contains(p)) return kInvalidColor;
  Writer w(dc);
  w.Put(p.x, p.y, PixelFromColor(c));
  // The stored pixel is read back rather than returning `c`.
  return ColorFromPixel(w.Get(p.x, p.y));
}

Point MoveTo(Dc& dc, int x, int y) {
  const Point previous = dc.current_position();
  dc.SetCurrentPosition({x, y});
  return previous;
}

// The Writer's block ends before the position moves. The position moves to (x, y) even when a null
// pen drew nothing.
bool LineTo(Dc& dc, int x, int y) {
  {
    Writer w(dc);
    DrawLine(dc, w, dc.ToDevice(dc.current_position()), dc.ToDevice(Point{x, y}));
  }
  dc.SetCurrentPosition({x, y});
  return true;
}

// Since end points are left out, a shared vertex is drawn once, as the next segment's start. The
// last point is not drawn and the current position is unchanged.
bool Polyline(Dc& dc, std::span<const Point> points) {
  if (points.size() < 2) return false;
  Writer w(dc);
  for (std::size_t i = 1; i < points.size(); ++i)
    DrawLine(dc, w, dc.ToDevice(points[i - 1]), dc.ToDevice(points[i]));
  return true;
}

// The fill is drawn first and then the closed outline. Fewer than 3 points gives outline only,
// which for 2 points is the line there and back.
bool Polygon(Dc& dc, std::span<const Point> points) {
  if (points.size() < 2) return false;
  std::vector<Point> dev;
  dev.reserve(points.size());
  for (Point p : points) dev.push_back(dc.ToDevice(p));
  Writer w(dc);
  const Brush& brush = *dc.brush();
  if (brush.style() != BrushStyle::kNull && dev.size() >= 3) {
    int top = dev[0].y, bottom = dev[0].y;
    for (Point p : dev) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    top = std::max(top, w.clip().top);
    bottom = std::min(bottom, w.clip().bottom);
    std::vector<double> xs;
    for (int y = top; y < bottom; ++y) {
      // Even-odd rule, sampling at pixel centres: a pixel x is in when x + 0.5 lies between a
      // pair of crossings.
      const double sy = y + 0.5;
      xs.clear();
      for (std::size_t i = 0; i < dev.size(); ++i) {
        const Point a = dev[i], b = dev[(i + 1) % dev.size()];
        // An edge counts when exactly one end is at or above the half-integer sy. Horizontal edges
        // never count, and no vertex can lie exactly on sy.
        if ((a.y <= sy) == (b.y <= sy)) continue;
        xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
      }
      std::sort(xs.begin(), xs.end());
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
        // Pixel x is in when x + 0.5 falls between the crossings. Crossings 2.3 and 7.5 give x0 =
        // 2 and x1 = 7, so pixels 2..6 are filled.
        const int x0 = static_cast<int>(std::ceil(xs[i] - 0.5));
        const int x1 = static_cast<int>(std::ceil(xs[i + 1] - 0.5));
        // The polygon fill honours ROP2 and the background mode.
        w.Span(x0, x1, y, brush, dc.bk_color(), dc.bk_mode() == kTransparent, true);
      }
    }
  }
  for (std::size_t i = 0; i < dev.size(); ++i) DrawLine(dc, w, dev[i], dev[(i + 1) % dev.size()]);
  return true;
}

bool Rectangle(Dc& dc, int left, int top, int right, int bottom) {
  DrawRound(dc, dc.ToDevice(Rect{left, top, right, bottom}), 0, 0);
  return true;
}

bool Ellipse(Dc& dc, int left, int top, int right, int bottom) {
  const Rect box = dc.ToDevice(Rect{left, top, right, bottom});
  // A 10 x 6 box gives radii 5 and 3.
  DrawRound(dc, box, std::abs(box.Width()) / 2.0, std::abs(box.Height()) / 2.0);
  return true;
}

bool RoundRect(Dc& dc, int left, int top, int right, int bottom, int corner_w, int corner_h) {
  const Rect box = dc.ToDevice(Rect{left, top, right, bottom});
  // Corner sizes are diameters, capped at the box's size.
  DrawRound(dc, box, std::min(std::abs(corner_w), std::abs(box.Width())) / 2.0,
            std::min(std::abs(corner_h), std::abs(box.Height())) / 2.0);
  return true;
}

// The given brush is used, without ROP2. Hatch gaps are painted with the DC's background colour.
bool FillRect(Dc& dc, const Rect& r, const Brush& brush) {
  const Rect d = dc.ToDevice(r).Intersect(dc.DeviceClip());
  if (d.IsEmpty()) return true;
  Writer w(dc);
  for (int y = d.top; y < d.bottom; ++y)
    w.Span(d.left, d.right, y, brush, dc.bk_color(), false, false);
  return true;
}

// Four 1-pixel fills are made in logical coordinates, and the corners are filled twice.
bool FrameRect(Dc& dc, const Rect& r, const Brush& brush) {
  if (r.IsEmpty()) return false;
  FillRect(dc, {r.left, r.top, r.right, r.top + 1}, brush);
  FillRect(dc, {r.left, r.bottom - 1, r.right, r.bottom}, brush);
  FillRect(dc, {r.left, r.top, r.left + 1, r.bottom}, brush);
  FillRect(dc, {r.right - 1, r.top, r.right, r.bottom}, brush);
  return true;
}

bool InvertRect(Dc& dc, const Rect& r) {
  const Rect d = dc.ToDevice(r).Intersect(dc.DeviceClip());
  Writer w(dc);
  for (int y = d.top; y < d.bottom; ++y)
    for (int x = d.left; x < d.right; ++x) w.Put(x, y, ~w.Get(x, y));
  return true;
}

bool DrawFocusRect(Dc& dc, const Rect& r) {
  const Rect d = dc.ToDevice(r);
  if (d.IsEmpty()) return false;
  Writer w(dc);
  // Every other pixel along the frame, inverted: the same call again restores the pixels.
  auto flip = [&](int x, int y) {
    // Parity is taken in device coordinates.
    if (((x + y) & 1) == 0 && w.Inside(x, y)) w.Put(x, y, ~w.Get(x, y));
  };
  for (int x = d.left; x < d.right; ++x) {
    flip(x, d.top);
    // A one-row or one-column frame flips each pixel once. Flipping it twice would undo it.
    if (d.bottom - 1 != d.top) flip(x, d.bottom - 1);
  }
  // The side loops skip the corners, which the rows already flipped.
  for (int y = d.top + 1; y < d.bottom - 1; ++y) {
    flip(d.left, y);
    if (d.right - 1 != d.left) flip(d.right - 1, y);
  }
  return true;
}

// This is a scanline fill with an explicit stack, bounded by the writer's clip.
bool ExtFloodFill(Dc& dc, int x, int y, ColorRef color, int type) {
  const Point start = dc.ToDevice(Point{x, y});
  Writer w(dc);
  if (!w.Inside(start.x, start.y)) return false;
  const std::uint32_t key = PixelFromColor(color);
  const Rect clip = w.clip();
  const auto in_area = [&](int px, int py) {
    const std::uint32_t p = w.Get(px, py) | 0xFF000000u;
    // Surface fill spreads over pixels equal to `color`. Border fill spreads over any pixel that
    // is not `color`.
    return type == kFloodFillSurface ? p == key : p != key;
  };
  if (!in_area(start.x, start.y)) return false;
  // Marks visited pixels separately, since the brush may leave colours that still match.
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(clip.Width()) * clip.Height(), 0);
  auto mark = [&](int px, int py) -> std::uint8_t& {
    return seen[static_cast<std::size_t>(py - clip.top) * clip.Width() + (px - clip.left)];
  };
  const Brush& brush = *dc.brush();
  std::vector<Point> stack{start};
  while (!stack.empty()) {
    const Point p = stack.back();
    stack.pop_back();
    // A pixel already filled, or one that no longer matches, is dropped.
    if (mark(p.x, p.y) || !in_area(p.x, p.y)) continue;
    int x0 = p.x, x1 = p.x;
    while (x0 - 1 >= clip.left && !mark(x0 - 1, p.y) && in_area(x0 - 1, p.y)) --x0;
    while (x1 + 1 < clip.right && !mark(x1 + 1, p.y) && in_area(x1 + 1, p.y)) ++x1;
    // The run is marked, and every pixel above and below it that is not yet seen is queued.
    for (int xx = x0; xx <= x1; ++xx) {
      mark(xx, p.y) = 1;
      for (int ny : {p.y - 1, p.y + 1}) {
        if (ny >= clip.top && ny < clip.bottom && !mark(xx, ny)) stack.push_back({xx, ny});
      }
    }
    // The run is filled with the DC's brush, without ROP2, and gaps are painted.
    w.Span(x0, x1 + 1, p.y, brush, dc.bk_color(), false, false);
  }
  return true;
}

bool FloodFill(Dc& dc, int x, int y, ColorRef border) {
  return ExtFloodFill(dc, x, y, border, kFloodFillBorder);
}

}  // namespace xb::gui
