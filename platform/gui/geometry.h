// Points, sizes and rectangles of the window system, in Windows' order and meaning: a Rect is
// {left, top, right, bottom} with right and bottom exclusive (a Rect {0, 0, 10, 5} covers 10 x 5
// pixels). The system's own arrays keep rectangles as {top, left, bottom, right}; code that reads
// them converts with RectFromTlbr.
#pragma once

#include <algorithm>

namespace xb::gui {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // True when the rectangle covers no pixel (Windows IsRectEmpty).
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // Windows PtInRect: left and top inclusive, right and bottom exclusive.
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  Rect Inflate(int dx, int dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
  // The common part; an empty Rect {0, 0, 0, 0} when they do not meet (Windows IntersectRect).
  Rect Intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
           std::min(bottom, o.bottom)};
    return r.IsEmpty() ? Rect{} : r;
  }
  // The smallest rectangle holding both; an empty one does not count (Windows UnionRect).
  Rect Union(const Rect& o) const {
    if (IsEmpty()) return o.IsEmpty() ? Rect{} : o;
    if (o.IsEmpty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline Rect RectFromTlbr(int top, int left, int bottom, int right) {
  return {left, top, right, bottom};
}

}  // namespace xb::gui
