// The window tree: parents and children, owners, z-order and the walks over them.
#include <algorithm>

#include "platform/gui/message_port.h"
#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"

namespace xb::gui {

using internal::Find;
using internal::WindowRecord;

namespace internal {

// Gives the z-order list a window lives in: the registry's top-level list, or its parent's
// children. Returns nullptr when the parent is gone.
std::vector<Hwnd>* ZList(const WindowRecord& w) {
  if (!w.IsChild()) return &WindowRegistry().top_levels;
  WindowRecord* p = Find(w.parent);
  return p == nullptr ? nullptr : &p->children;
}

void RemoveFromZOrder(WindowRecord& w) {
  std::vector<Hwnd>* list = ZList(w);
  if (list == nullptr) return;
  // Erases every occurrence of the handle.
  list->erase(std::remove(list->begin(), list->end(), w.hwnd), list->end());
}

}  // namespace internal

Hwnd GetParent(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return 0;
  // For a top-level window, the owner is answered as the parent.
  return w->IsChild() ? w->parent : w->owner;
}

Hwnd SetParent(Hwnd child, Hwnd new_parent) {
  WindowRecord* w = Find(child);
  // Only child windows can move, and only under a live parent.
  if (w == nullptr || !w->IsChild() || Find(new_parent) == nullptr) return 0;
  // Moving a window under itself or under one of its own descendants would make a cycle in the
  // tree.
  if (new_parent == child || IsChild(child, new_parent)) return 0;
  const Hwnd old = w->parent;
  // The area under the window's old place is invalidated while it still sits there. The window
  // itself is invalidated after it lands in its new place.
  internal::InvalidateUnder(*w);
  internal::RemoveFromZOrder(*w);
  w->parent = new_parent;
  // The child goes to the front of its new parent's list, where GW_HWNDFIRST and GW_CHILD look.
  Find(new_parent)->children.insert(Find(new_parent)->children.begin(), child);
  internal::InvalidateTree(child);
  return old;
}

Hwnd GetWindow(Hwnd hwnd, int relation) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return 0;
  if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  if (relation == GW_OWNER) return w->IsChild() ? 0 : w->owner;
  // Sibling relations walk the window's own z-order list. A window missing from that list gets 0
  // for GW_HWNDNEXT and GW_HWNDPREV.
  const std::vector<Hwnd>* list = internal::ZList(*w);
  if (list == nullptr || list->empty()) return 0;
  const auto it = std::find(list->begin(), list->end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return list->front();
    case GW_HWNDLAST: return list->back();
    case GW_HWNDNEXT: return (it == list->end() || it + 1 == list->end()) ? 0 : *(it + 1);
    case GW_HWNDPREV: return (it == list->begin() || it == list->end()) ? 0 : *(it - 1);
    default: return 0;
  }
}

Hwnd GetTopWindow(Hwnd parent) {
  const std::vector<Hwnd>& tops = internal::WindowRegistry().top_levels;
  if (parent == 0) return tops.empty() ? 0 : tops.front();
  return GetWindow(parent, GW_CHILD);
}

Hwnd GetAncestorRoot(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  while (w != nullptr && w->IsChild()) {
    hwnd = w->parent;
    w = Find(hwnd);
  }
  // Returns 0 when some parent along the chain no longer exists.
  return w == nullptr ? 0 : hwnd;
}

// A window is not its own child. The walk climbs parents until it leaves the child windows.
bool IsChild(Hwnd parent, Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  while (w != nullptr && w->IsChild()) {
    if (w->parent == parent) return true;
    w = Find(w->parent);
  }
  return false;
}

namespace {
// Depth-first, each window before its children. Children are copied first so `fn` may create or
// destroy windows, and windows gone by the time they are reached are skipped. A false from `fn`
// stops the whole walk.
bool EnumTree(const std::vector<Hwnd>& list, const std::function<bool(Hwnd)>& fn) {
  for (Hwnd h : list) {
    if (Find(h) == nullptr) continue;
    if (!fn(h)) return false;
    if (const WindowRecord* w = Find(h)) {
      const std::vector<Hwnd> children = w->children;
      if (!EnumTree(children, fn)) return false;
    }
  }
  return true;
}
}  // namespace

void EnumChildWindows(Hwnd parent, const std::function<bool(Hwnd)>& fn) {
  if (parent == 0) {
    // With parent 0, only top-level windows are visited, not their descendants.
    EnumWindows(fn);
    return;
  }
  const WindowRecord* w = Find(parent);
  if (w == nullptr) return;
  const std::vector<Hwnd> children = w->children;
  EnumTree(children, fn);
}

void EnumWindows(const std::function<bool(Hwnd)>& fn) {
  const std::vector<Hwnd> tops = internal::WindowRegistry().top_levels;
  for (Hwnd h : tops) {
    if (Find(h) != nullptr && !fn(h)) return;
  }
}

// An `after` handle missing from the list finds nothing. An empty class name or title matches any
// window, and the comparisons ignore case.
Hwnd FindWindowEx(Hwnd parent, Hwnd after, std::string_view class_name, std::string_view title) {
  std::vector<Hwnd> list;
  if (parent == 0) {
    list = internal::WindowRegistry().top_levels;
  } else if (const WindowRecord* p = Find(parent)) {
    list = p->children;
  }
  bool started = after == 0;
  for (Hwnd h : list) {
    if (!started) {
      started = h == after;
      continue;
    }
    const WindowRecord* w = Find(h);
    if (w == nullptr) continue;
    if (!class_name.empty() && !internal::EqualNoCase(w->cls->name, class_name)) continue;
    if (!title.empty() && !internal::EqualNoCase(w->text, title)) continue;
    return h;
  }
  return 0;
}

Hwnd FindWindow(std::string_view class_name, std::string_view title) {
  const Hwnd local = FindWindowEx(0, 0, class_name, title);
  // Windows of this process are searched first, then remote ones.
  return local != 0 ? local : internal::FindRemoteWindow(class_name, title);
}

}  // namespace xb::gui
