// ScrollWindowEx: the pixels of a window's client area moved within a rectangle, the part they
// leave uncovered reported and, when asked, added to the update area.
#include <algorithm>

#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"

namespace xb::gui {

int ScrollWindowEx(Hwnd hwnd, int dx, int dy, const Rect* scroll, const Rect* clip, Rect* update,
                   uint32_t flags) {
  if (internal::Find(hwnd) == nullptr) return kRegionError;
  const Rect client = GetClientRect(hwnd);
  Rect area = scroll != nullptr ? scroll->Intersect(client) : client;
  if (clip != nullptr) area = area.Intersect(*clip);
  if (update != nullptr) *update = Rect{};
  if (area.IsEmpty()) return kRegionNull;
  // What stays in view: the part of the area that still holds pixels of the area after the move.
  const Rect moved = area.Offset(dx, dy).Intersect(area);
  if (!moved.IsEmpty()) {
    Dc dc = GetDC(hwnd);
    // Through a copy, so that the source and the target may overlap.
    Dc copy = Dc::CreateCompatible(&dc);
    copy.SelectObject(CreateBitmap(moved.Width(), moved.Height()));
    BitBlt(copy, 0, 0, moved.Width(), moved.Height(), &dc, moved.left - dx, moved.top - dy,
           kSrcCopy);
    BitBlt(dc, moved.left, moved.top, moved.Width(), moved.Height(), &copy, 0, 0, kSrcCopy);
    internal::NotifyPainted(hwnd);
  }
  // The uncovered part: a band at the top or bottom (vertical moves), or at a side.
  Rect uncovered{};
  if (moved.IsEmpty()) {
    uncovered = area;
  } else if (dy > 0) {
    uncovered = Rect{area.left, area.top, area.right, moved.top};
  } else if (dy < 0) {
    uncovered = Rect{area.left, moved.bottom, area.right, area.bottom};
  } else if (dx > 0) {
    uncovered = Rect{area.left, area.top, moved.left, area.bottom};
  } else if (dx < 0) {
    uncovered = Rect{moved.right, area.top, area.right, area.bottom};
  }
  if (update != nullptr) *update = uncovered;
  if ((flags & SW_INVALIDATE) != 0 && !uncovered.IsEmpty()) {
    InvalidateRect(hwnd, &uncovered, (flags & SW_ERASE) != 0);
  }
  return uncovered.IsEmpty() ? kRegionNull : kRegionSimple;
}

}  // namespace xb::gui
