// Invalidation and painting. Each window keeps an update area (client coordinates) and a flag
// for its frame; the loop paints the first window that waits, parents before children, into the
// surface of its top-level window.
#include <algorithm>

#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"

namespace xb::gui {

using internal::Find;
using internal::WindowRecord;

namespace internal {

void InvalidateTree(Hwnd hwnd) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return;
  w->nc_dirty = true;
  const Rect c = ClientAreaInWindow(*w);
  w->update = Rect{0, 0, c.Width(), c.Height()};
  w->erase = true;
  for (Hwnd child : w->children) InvalidateTree(child);
}

void InvalidateClientPart(Hwnd hwnd, const Rect& r, bool erase) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return;
  const Rect c = ClientAreaInWindow(*w);
  const Rect part = r.Intersect(Rect{0, 0, c.Width(), c.Height()});
  if (part.IsEmpty()) return;
  w->update = w->update.Union(part);
  w->erase = w->erase || erase;
  InvalidateChildrenUnder(*w, part);
}

void InvalidateChildrenUnder(const WindowRecord& w, const Rect& part) {
  for (Hwnd child : w.children) {
    WindowRecord* cw = Find(child);
    if (cw == nullptr) continue;
    const Rect hit = part.Intersect(cw->rect);
    if (hit.IsEmpty()) continue;
    cw->nc_dirty = true;
    const Rect cc = ClientAreaInWindow(*cw);
    InvalidateClientPart(child, hit.Offset(-cw->rect.left - cc.left, -cw->rect.top - cc.top),
                         true);
  }
}

void InvalidateUnder(const WindowRecord& w) {
  if (w.IsChild()) InvalidateClientPart(w.parent, w.rect, true);
}

void EnsureSurface(WindowRecord& w) {
  if (w.IsChild()) return;
  const int cx = std::max(1, w.rect.Width());
  const int cy = std::max(1, w.rect.Height());
  if (!w.surface || w.surface->width() != cx || w.surface->height() != cy) {
    w.surface = std::make_shared<Bitmap>(cx, cy, GetSysColor(kColorBtnFace));
    InvalidateTree(w.hwnd);
  }
}

namespace {

Hwnd FirstToPaint(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr || !(w->style & WS_VISIBLE)) return 0;
  if (w->nc_dirty || !w->update.IsEmpty()) return hwnd;
  // Back-most child first, so that the front ones are drawn over it. The walk only reads.
  const std::vector<Hwnd>& children = w->children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (Hwnd h = FirstToPaint(*it)) return h;
  }
  return 0;
}

}  // namespace

Hwnd NextWindowToPaint(Hwnd filter) {
  if (filter != 0) {
    // Only the filter window and its descendants qualify.
    return FirstToPaint(filter);
  }
  for (Hwnd top : WindowRegistry().top_levels) {
    if (Hwnd h = FirstToPaint(top)) return h;
  }
  return 0;
}

}  // namespace internal

namespace {

// A DC on `root`'s surface drawing at `origin` and clipped to `clip`; an empty clip draws
// nothing.
Dc SurfaceDc(Hwnd root, Point origin, Rect clip) {
  Dc dc = Dc::ForSurface(Find(root)->surface, origin, clip);
  if (clip.IsEmpty()) {
    Rect none{0, 0, 0, 0};
    dc.IntersectClipRect(none);
  }
  return dc;
}

}  // namespace

bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) {
  if (hwnd == 0) {
    for (Hwnd h : internal::WindowRegistry().top_levels) internal::InvalidateTree(h);
    return true;
  }
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return false;
  const Rect c = GetClientRect(hwnd);
  internal::InvalidateClientPart(hwnd, rect == nullptr ? c : *rect, erase);
  return true;
}

bool ValidateRect(Hwnd hwnd, const Rect* rect) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return false;
  if (rect == nullptr || rect->Union(w->update) == *rect) {
    w->update = Rect{};
    w->erase = false;
  }
  return true;
}

bool GetUpdateRect(Hwnd hwnd, Rect* rect) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return false;
  if (rect != nullptr) *rect = w->update;
  return !w->update.IsEmpty();
}

bool UpdateWindow(Hwnd hwnd) {
  if (Find(hwnd) == nullptr) return false;
  // Paint the window and then whatever of its children waits, in painting order.
  for (int guard = 0; guard < 10000; ++guard) {
    const Hwnd next = internal::NextWindowToPaint(hwnd);
    if (next == 0) break;
    WindowRecord* w = Find(next);
    if (w->nc_dirty) {
      w->nc_dirty = false;
      SendMessage(next, WM_NCPAINT, 1, 0);
      w = Find(next);
      if (w == nullptr) continue;
    }
    if (!w->update.IsEmpty()) {
      SendMessage(next, WM_PAINT, 0, 0);
      if (WindowRecord* again = Find(next); again != nullptr && !again->update.IsEmpty()) {
        ValidateRect(next, nullptr);  // a procedure that ignored WM_PAINT must not loop forever
      }
    }
  }
  return true;
}

bool RedrawWindow(Hwnd hwnd) {
  if (Find(hwnd) == nullptr) return false;
  internal::InvalidateTree(hwnd);
  return UpdateWindow(hwnd);
}

Dc BeginPaint(Hwnd hwnd, PaintStruct* ps) {
  WindowRecord* w = Find(hwnd);
  PaintStruct local;
  if (ps == nullptr) ps = &local;
  if (w == nullptr) {
    *ps = PaintStruct{};
    return Dc::ForSurface(std::make_shared<Bitmap>(1, 1), {}, Rect{0, 0, 0, 0});
  }
  const Hwnd root = GetAncestorRoot(hwnd);
  internal::EnsureSurface(*Find(root));
  w = Find(hwnd);
  ps->rcPaint = w->update;
  ps->fErase = w->erase;
  w->update = Rect{};
  w->erase = false;
  // The paint's clip is a rectangle, so the window paints over its children there, also over
  // one painted before it (a child made and refreshed while its new parent waited): they are
  // painted again after it.
  internal::InvalidateChildrenUnder(*w, ps->rcPaint);
  const Point origin = internal::ClientOriginInSurface(hwnd);
  Rect clip = internal::VisibleClientInSurface(hwnd).Intersect(
      ps->rcPaint.Offset(origin.x, origin.y));
  if (clip.IsEmpty()) clip = Rect{origin.x, origin.y, origin.x, origin.y};
  Dc dc = Dc::ForSurface(Find(root)->surface, origin, clip);
  if (clip.IsEmpty() || clip.Width() == 0) {
    dc.SelectClipRect(nullptr);
    Rect none{0, 0, 0, 0};
    dc.IntersectClipRect(none);
  }
  if (ps->fErase) {
    ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WParam>(&dc), 0) == 0;
  }
  return dc;
}

bool EndPaint(Hwnd hwnd, const PaintStruct&) {
  if (Find(hwnd) == nullptr) return false;
  internal::NotifyPainted(hwnd);
  return true;
}

Dc GetDC(Hwnd hwnd) {
  if (Find(hwnd) == nullptr) return Dc::ForSurface(std::make_shared<Bitmap>(1, 1));
  const Hwnd root = GetAncestorRoot(hwnd);
  internal::EnsureSurface(*Find(root));
  return SurfaceDc(root, internal::ClientOriginInSurface(hwnd),
                   internal::VisibleClientInSurface(hwnd));
}

Dc GetWindowDC(Hwnd hwnd) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return Dc::ForSurface(std::make_shared<Bitmap>(1, 1));
  const Hwnd root = GetAncestorRoot(hwnd);
  internal::EnsureSurface(*Find(root));
  w = Find(hwnd);
  return SurfaceDc(root, internal::WindowOriginInSurface(*w),
                   internal::VisibleWindowInSurface(*w));
}

BitmapPtr GetWindowSurface(Hwnd hwnd) {
  const Hwnd root = GetAncestorRoot(hwnd);
  WindowRecord* w = Find(root);
  if (w == nullptr) return nullptr;
  internal::EnsureSurface(*w);
  return w->surface;
}

}  // namespace xb::gui
