// Geometry: frames and client areas, positions on the screen and in the top-level window's
// surface, moving and sizing, z-order placement, hit-finding by point and the system metrics.
#include <algorithm>

#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"
#include "platform/gui/menu_internal.h"

namespace xb::gui {

using internal::Find;
using internal::WindowRecord;

namespace internal {

// The first matching style wins: WS_THICKFRAME | WS_BORDER gives 4, not 5. The values equal
// SM_CXFRAME, SM_CXDLGFRAME and SM_CXBORDER below.
int FrameWidth(const WindowRecord& w) {
  if (w.style & WS_THICKFRAME) return 4;
  if ((w.style & WS_DLGFRAME) || (w.ex_style & WS_EX_DLGMODALFRAME)) return 3;
  if (w.style & WS_BORDER) return 1;
  return 0;
}

// Works in window coordinates by shrinking the whole rectangle step by step. For a 100×50 child
// with WS_BORDER and WS_VSCROLL: {0,0,100,50} shrinks by 1 to {1,1,99,49}, there is no caption or
// menu row, and the bar takes 16 from the right, giving {1,1,83,49} (an 82×48 client area).
Rect ClientAreaInWindow(const WindowRecord& w) {
  Rect r{0, 0, w.rect.Width(), w.rect.Height()};
  const int frame = FrameWidth(w);
  r = r.Inflate(-frame, -frame);
  // WS_CAPTION is compared whole, so a style that holds only part of its bits gets no caption row.
  if ((w.style & WS_CAPTION) == WS_CAPTION) r.top += GetSystemMetrics(SM_CYCAPTION);
  // Only top-level windows have a menu-bar row, and its height is asked for at the window's
  // current width.
  if (!w.IsChild()) r.top += MenuBarHeightOf(w.hwnd, w.rect.Width());
  if (w.ex_style & WS_EX_CLIENTEDGE) r = r.Inflate(-2, -2);
  if (w.ex_style & WS_EX_STATICEDGE) r = r.Inflate(-1, -1);
  if (w.style & WS_VSCROLL) r.right -= GetSystemMetrics(SM_CXVSCROLL);
  if (w.style & WS_HSCROLL) r.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  // Clamped so that a window too small for its frame yields an empty client area rather than an
  // inverted one.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// The window's top-left corner in its top-level window's surface.
Point WindowOriginInSurface(const WindowRecord& w) {
  // A top-level window's surface covers its window rectangle, so its own corner is the surface's
  // origin.
  if (!w.IsChild()) return {0, 0};
  // A child's rectangle is in its parent's client coordinates, so the origin builds up through
  // each ancestor's client origin.
  const Point parent = ClientOriginInSurface(w.parent);
  return {parent.x + w.rect.left, parent.y + w.rect.top};
}

// The part of the surface the whole window may draw on.
Rect VisibleWindowInSurface(const WindowRecord& w) {
  const Point o = WindowOriginInSurface(w);
  Rect r{o.x, o.y, o.x + w.rect.Width(), o.y + w.rect.Height()};
  // Clipping by the parent's visible client area, which is itself clipped by its own parent, clips
  // by every ancestor.
  if (w.IsChild()) r = r.Intersect(VisibleClientInSurface(w.parent));
  return r;
}

Point ClientOriginInSurface(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  // An unknown handle gives the origin {0,0}.
  if (w == nullptr) return {};
  const Point o = WindowOriginInSurface(*w);
  const Rect c = ClientAreaInWindow(*w);
  return {o.x + c.left, o.y + c.top};
}

Rect VisibleClientInSurface(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return {};
  const Point o = ClientOriginInSurface(hwnd);
  const Rect c = ClientAreaInWindow(*w);
  Rect r{o.x, o.y, o.x + c.Width(), o.y + c.Height()};
  if (w->IsChild()) r = r.Intersect(VisibleClientInSurface(w->parent));
  return r;
}

}  // namespace internal

namespace {

// Windows owned by `hwnd` (at any depth) stay in front of it (a dialog over its main window),
// in their order.
void KeepOwnedInFront(std::vector<Hwnd>& list, Hwnd hwnd) {
  // Collects every window whose owner chain reaches `hwnd`, so windows owned by an owned window
  // count as well.
  std::vector<Hwnd> owned;
  for (Hwnd h : list) {
    for (Hwnd o = GetWindow(h, GW_OWNER); o != 0; o = GetWindow(o, GW_OWNER)) {
      if (o == hwnd) {
        owned.push_back(h);
        break;
      }
    }
  }
  if (owned.empty()) return;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](Hwnd h) {
                              return std::find(owned.begin(), owned.end(), h) != owned.end();
                            }),
             list.end());
  // Goes in front of `hwnd` too, in the order the windows had; for example [M, X, D] with D owned
  // by M becomes [D, M, X].
  list.insert(list.begin(), owned.begin(), owned.end());
}

void PlaceInZOrder(WindowRecord& w, Hwnd insert_after) {
  std::vector<Hwnd>* list = internal::ZList(w);
  // A child whose parent is gone has no list; its z-order is left alone.
  if (list == nullptr) return;
  const Hwnd hwnd = w.hwnd;
  // Any earlier entry is removed first, so the window is never listed twice.
  list->erase(std::remove(list->begin(), list->end(), hwnd), list->end());
  if (insert_after == HWND_TOP) {
    list->insert(list->begin(), hwnd);
    // Only the top-level list keeps owned windows in front of their owner.
    if (!w.IsChild()) KeepOwnedInFront(*list, hwnd);
  } else if (insert_after == HWND_BOTTOM) {
    list->push_back(hwnd);
  } else {
    auto it = std::find(list->begin(), list->end(), insert_after);
    // An `insert_after` that is not in the list puts the window at the back.
    list->insert(it == list->end() ? list->end() : it + 1, hwnd);
  }
}

// Screen position of the client area's origin.
Point ClientOriginOnScreen(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return {};
  const Rect c = internal::ClientAreaInWindow(*w);
  Point base{w->rect.left, w->rect.top};
  // A child's rectangle is relative to its parent's client area, so the parent's screen client
  // origin is added recursively; a top-level rectangle is already in screen coordinates.
  if (w->IsChild()) {
    const Point p = ClientOriginOnScreen(w->parent);
    base = {p.x + base.x, p.y + base.y};
  }
  return {base.x + c.left, base.y + c.top};
}

Hwnd DeepestAt(Hwnd hwnd, Point screen) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return 0;
  // A copy, because the WM_NCHITTEST handlers called below may change the window's child list.
  const std::vector<Hwnd> children = w->children;
  const Point local = ScreenToClient(hwnd, screen);
  // Points on the frame stay with `hwnd`; only client-area points are passed down to children.
  if (GetClientRect(hwnd).Contains(local)) {
    // Children run front first, so the first one that contains the point is the one on top.
    for (Hwnd c : children) {
      const WindowRecord* cw = Find(c);
      if (cw == nullptr || !(cw->style & WS_VISIBLE)) continue;
      if (!GetWindowRect(c).Contains(screen)) continue;
      // A disabled child swallows the point for its parent instead of letting windows behind it
      // have it.
      if (cw->style & WS_DISABLED) return hwnd;
      // Labels, frames and group boxes let the mouse through to what lies under them.
      if (SendMessage(c, WM_NCHITTEST, 0, MakeLParam(screen.x, screen.y)) == HTTRANSPARENT) {
        continue;
      }
      return DeepestAt(c, screen);
    }
  }
  return hwnd;
}

}  // namespace

bool SetWindowPos(Hwnd hwnd, Hwnd insert_after, int x, int y, int cx, int cy, uint32_t flags) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return false;
  // The z-order changes first, even when nothing else does.
  if (!(flags & SWP_NOZORDER)) PlaceInZOrder(*w, insert_after);
  const Rect old = w->rect;
  Rect r = old;
  if (!(flags & SWP_NOMOVE)) r = Rect{x, y, x + old.Width(), y + old.Height()};
  if (!(flags & SWP_NOSIZE)) r.right = r.left + std::max(0, cx), r.bottom = r.top + std::max(0, cy);
  const bool moved = r.left != old.left || r.top != old.top;
  const bool sized = r.Width() != old.Width() || r.Height() != old.Height();
  if (moved || sized) {
    // The area under the old position is invalidated before the rectangle changes, and the tree is
    // invalidated again at the new place afterwards.
    if (!(flags & SWP_NOREDRAW)) internal::InvalidateUnder(*w);
    w->rect = r;
    internal::EnsureSurface(*w);
    if (!(flags & SWP_NOREDRAW)) internal::InvalidateTree(hwnd);
    // Taken after the change; WM_SIZE reports the client area's size, while WM_MOVE reports the
    // window rectangle's corner.
    const Rect c = GetClientRect(hwnd);
    if (moved) SendMessage(hwnd, WM_MOVE, 0, MakeLParam(r.left, r.top));
    // The WM_MOVE handler may have destroyed the window.
    if (sized && Find(hwnd) != nullptr) {
      SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MakeLParam(c.Width(), c.Height()));
    }
  } else if (!(flags & SWP_NOZORDER) && !(flags & SWP_NOREDRAW)) {
    // A pure z-order change still repaints the window and its descendants unless SWP_NOREDRAW is
    // given.
    internal::InvalidateTree(hwnd);
  }
  // Showing or hiding comes after the move; SWP_NOACTIVATE picks SW_SHOWNA.
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return true;
}

bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint) {
  // `insert_after` is ignored because SWP_NOZORDER is always set.
  return SetWindowPos(hwnd, 0, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool BringWindowToTop(Hwnd hwnd) {
  // Neither a move nor a size, so SetWindowPos only reorders and repaints the tree.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

Rect GetWindowRect(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return {};
  if (!w->IsChild()) return w->rect;
  // A child's rectangle is shifted by its parent's client origin on the screen.
  const Point p = ClientOriginOnScreen(w->parent);
  return w->rect.Offset(p.x, p.y);
}

Rect GetClientRect(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return {};
  const Rect c = internal::ClientAreaInWindow(*w);
  // Always starts at {0,0}; only the size of the client area is kept.
  return {0, 0, c.Width(), c.Height()};
}

Point ClientToScreen(Hwnd hwnd, Point p) {
  const Point o = ClientOriginOnScreen(hwnd);
  return {p.x + o.x, p.y + o.y};
}

Point ScreenToClient(Hwnd hwnd, Point p) {
  const Point o = ClientOriginOnScreen(hwnd);
  return {p.x - o.x, p.y - o.y};
}

Point MapWindowPoint(Hwnd from, Hwnd to, Point p) {
  // A 0 on either side stands for the screen.
  const Point s = from == 0 ? p : ClientToScreen(from, p);
  return to == 0 ? s : ScreenToClient(to, s);
}

Rect MapWindowRect(Hwnd from, Hwnd to, Rect r) {
  // Only the top-left corner is mapped; the width and height are kept.
  const Point a = MapWindowPoint(from, to, {r.left, r.top});
  return {a.x, a.y, a.x + r.Width(), a.y + r.Height()};
}

Hwnd WindowFromPoint(Point screen) {
  for (Hwnd h : internal::WindowRegistry().top_levels) {
    const WindowRecord* w = Find(h);
    if (w == nullptr || !(w->style & WS_VISIBLE)) continue;
    // The front-most visible top-level window containing the point wins, and DeepestAt then finds
    // the window inside it.
    if (w->rect.Contains(screen)) return DeepestAt(h, screen);
  }
  return 0;
}

Hwnd ChildWindowFromPoint(Hwnd parent, Point client) {
  const WindowRecord* w = Find(parent);
  if (w == nullptr || !GetClientRect(parent).Contains(client)) return 0;
  // Only direct children are checked, hidden and disabled ones included, against child rectangles
  // in parent client coordinates; a point in no child returns `parent`.
  for (Hwnd c : w->children) {
    const WindowRecord* cw = Find(c);
    if (cw != nullptr && cw->rect.Contains(client)) return c;
  }
  return parent;
}

Rect AdjustWindowRectEx(Rect client, uint32_t style, uint32_t ex_style) {
  // The non-client margins are measured on a 1000×1000 probe. With WS_BORDER alone the probe's
  // client area is {1,1,999,999}, so a client rectangle {0,0,100,50} becomes {-1,-1,101,51}.
  WindowRecord probe;
  probe.style = style;
  probe.ex_style = ex_style;
  probe.rect = Rect{0, 0, 1000, 1000};
  const Rect c = internal::ClientAreaInWindow(probe);
  return Rect{client.left - c.left, client.top - c.top, client.right + (1000 - c.right),
              client.bottom + (1000 - c.bottom)};
}

int GetSystemMetrics(int index) {
  // Fixed values; any index not listed gives 0.
  switch (index) {
    case SM_CXSCREEN: return 1024;
    case SM_CYSCREEN: return 768;
    case SM_CXVSCROLL: case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    default: return 0;
  }
}

}  // namespace xb::gui
