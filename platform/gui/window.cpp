/*
 * Keeps every window in process memory: the handle table, the class registry, parent/child and
 * owner links, z-order lists, focus, activation and capture, scroll state, and invalidation with
 * painting. A handle packs a 16-bit slot with a generation number, and Find resolves handles for
 * every call here. A destroyed record stays in its slot, marked, until Sweep frees the slots
 * DestroyWindow queued. Children own no bitmap: they draw into their top-level window's surface
 * through Dcs placed at the nested client origins and clipped by each ancestor. UpdateWindow takes
 * dirty windows in painting order and sends WM_NCPAINT and WM_PAINT.
 */
#include "platform/gui/window.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/timer.h"
#include "platform/gui/window_internal.h"
#include "platform/xbase/text.h"

namespace xb::gui {
namespace internal {

// One process-wide state, built on first use.
State& S() {
  static State state;
  return state;
}

namespace {
// Slots of windows already destroyed but not yet released. Their records stay allocated until
// Sweep, so record pointers still held by running calls stay valid while Find already treats the
// handles as gone.
std::vector<uint16_t>& PendingFree() {
  static std::vector<uint16_t> pending;
  return pending;
}
}  // namespace

WindowRecord* Find(Hwnd hwnd) {
  // The low 16 bits select the slot. The whole handle must equal the record's hwnd, so after a
  // slot is reused the old handle resolves to nothing.
  const uint32_t slot = hwnd & 0xFFFF;
  State& s = S();
  // Slot 0 never resolves, so handle 0 always means no window.
  if (slot == 0 || slot >= s.slots.size()) return nullptr;
  WindowRecord* w = s.slots[slot].get();
  if (w == nullptr || w->hwnd != hwnd || w->destroyed) return nullptr;
  return w;
}

void Sweep() {
  State& s = S();
  // DestroyAllWindows calls this after destroying everything. Freed slots join the reuse queue.
  for (uint16_t slot : PendingFree()) {
    s.slots[slot].reset();
    s.free_slots.push_back(slot);
  }
  PendingFree().clear();
}

void SetExtra(Hwnd hwnd, std::shared_ptr<WindowExtra> extra) {
  if (WindowRecord* w = Find(hwnd)) w->extra = std::move(extra);
}

LResult CallProc(Hwnd hwnd, uint32_t msg, WParam w, LParam l) {
  WindowRecord* rec = Find(hwnd);
  // A dead handle or a window without a procedure answers 0.
  if (rec == nullptr || !rec->proc) return 0;
  // The copy keeps the procedure alive even when the handler replaces or destroys it.
  WndProcPtr proc = rec->proc;
  return (*proc)(hwnd, msg, w, l);
}

void EnsureBuiltinClasses() {
  State& s = S();
  if (s.builtins_registered) return;
  // The flag is set before the registrations run, so a nested call made during them returns at
  // once.
  s.builtins_registered = true;
  RegisterControlClasses();
  RegisterDialogClass();
}

// Client rectangle in window coordinates, built from the style layers outward in. For example, a
// 200x100 window with WS_THICKFRAME and WS_CAPTION and no edges or bars gives frame 4 and caption
// 19, so {4, 23, 196, 96}.
Rect ClientAreaInWindow(const WindowRecord& w) {
  Rect r{0, 0, w.rect.Width(), w.rect.Height()};
  int frame = 0;
  if (w.style & WS_THICKFRAME) {
    frame = 4;
  } else if ((w.style & WS_DLGFRAME) || (w.ex_style & WS_EX_DLGMODALFRAME)) {
    frame = 3;
  } else if (w.style & WS_BORDER) {
    frame = 1;
  }
  r = r.Inflate(-frame, -frame);
  // WS_CAPTION is tested as a whole, so a style carrying only some of its bits gets no caption
  // row.
  if ((w.style & WS_CAPTION) == WS_CAPTION) r.top += GetSystemMetrics(SM_CYCAPTION);
  if (w.ex_style & WS_EX_CLIENTEDGE) r = r.Inflate(-2, -2);
  if (w.ex_style & WS_EX_STATICEDGE) r = r.Inflate(-1, -1);
  if (w.style & WS_VSCROLL) r.right -= GetSystemMetrics(SM_CXVSCROLL);
  if (w.style & WS_HSCROLL) r.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  // A window too small for its frame gets an empty client rather than an inverted one.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// The window's top-left corner in its top-level window's surface.
Point WindowOriginInSurface(const WindowRecord& w) {
  // A top-level window's corner is the surface origin. A child sits at its rect offset from the
  // parent's client origin, applied recursively up the chain.
  if (!w.IsChild()) return {0, 0};
  const Point parent = ClientOriginInSurface(w.parent);
  return {parent.x + w.rect.left, parent.y + w.rect.top};
}

// The part of the surface the whole window may draw on.
Rect VisibleWindowInSurface(const WindowRecord& w) {
  const Point o = WindowOriginInSurface(w);
  Rect r{o.x, o.y, o.x + w.rect.Width(), o.y + w.rect.Height()};
  // Clipped by each ancestor's visible client area, so a child partly outside its parent draws
  // only the part inside.
  if (w.IsChild()) r = r.Intersect(VisibleClientInSurface(w.parent));
  return r;
}

Point ClientOriginInSurface(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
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

namespace {

Hwnd FirstToPaint(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  // A hidden window hides its whole subtree from painting. A window waiting for frame or client
  // paint comes before its children, so children are drawn over it.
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

// Returns one window per call; UpdateWindow asks again after each paint, so windows that a handler
// invalidates meanwhile are still picked up.
Hwnd NextWindowToPaint(Hwnd filter) {
  if (filter != 0) {
    // Only the filter window and its descendants qualify.
    return FirstToPaint(filter);
  }
  // Top-level windows are tried front-most first.
  for (Hwnd top : S().top_levels) {
    if (Hwnd h = FirstToPaint(top)) return h;
  }
  return 0;
}

}  // namespace internal

using internal::Find;
using internal::S;
using internal::WindowRecord;

namespace {

std::string Upper(std::string_view s) { return xb::ToUpper(s); }

// The length test comes first, so strings of different lengths are never upper-cased.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Upper(a) == Upper(b);
}

// Brushes handed out as WM_CTLCOLOR answers must outlive the call; these stay for the process.
const Brush* SysBrushFor(int index) {
  // One brush per colour index. A new one is made only when the system colour for that index has
  // changed.
  static std::map<int, std::pair<ColorRef, BrushPtr>> cache;
  auto& slot = cache[index];
  const ColorRef c = GetSysColor(index);
  if (!slot.second || slot.first != c) {
    static std::vector<BrushPtr> retired;  // earlier answers may still be in use
    if (slot.second) retired.push_back(slot.second);
    slot = {c, CreateSolidBrush(c)};
  }
  return slot.second.get();
}

// Freed slots are reused oldest first before the table grows. Once it holds 0x10000 slots and none
// is free, allocation fails with 0.
Hwnd AllocateHandle(std::unique_ptr<WindowRecord> rec) {
  internal::State& s = S();
  uint16_t slot = 0;
  if (!s.free_slots.empty()) {
    slot = s.free_slots.front();
    s.free_slots.pop_front();
  } else if (s.slots.size() < 0x10000) {
    slot = static_cast<uint16_t>(s.slots.size());
    s.slots.emplace_back();
  } else {
    return 0;
  }
  // The generation advances on every allocation and wraps from 0x7FFF back to 1, never 0, so no
  // handle is 0. For example, generation 5 and slot 3 give 6 and handle 0x60003.
  s.generation = (s.generation % 0x7FFF) + 1;
  const Hwnd h = (s.generation << 16) | slot;
  rec->hwnd = h;
  s.slots[slot] = std::move(rec);
  // Counts windows not yet destroyed; DestroyWindow decrements it and WindowCount reports it.
  ++s.live;
  return h;
}

// Marks the frame and the whole client dirty with erase, for the window and every descendant. Used
// when a window appears, changes size or surface, or changes place in z-order.
void InvalidateTree(Hwnd hwnd) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return;
  w->nc_dirty = true;
  const Rect c = internal::ClientAreaInWindow(*w);
  w->update = Rect{0, 0, c.Width(), c.Height()};
  w->erase = true;
  for (Hwnd child : w->children) InvalidateTree(child);
}

// Invalidates the part of `hwnd`'s client area that `r` (client coordinates) covers, and the
// children under it.
void InvalidateClientPart(Hwnd hwnd, const Rect& r, bool erase) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return;
  const Rect c = internal::ClientAreaInWindow(*w);
  // Clipped to the client area first, so a rectangle lying wholly outside changes nothing.
  const Rect part = r.Intersect(Rect{0, 0, c.Width(), c.Height()});
  if (part.IsEmpty()) return;
  w->update = w->update.Union(part);
  w->erase = w->erase || erase;
  for (Hwnd child : w->children) {
    WindowRecord* cw = Find(child);
    if (cw == nullptr) continue;
    // Child rects are in the parent's client coordinates, so the overlap is moved into the child's
    // client coordinates by subtracting the child's position and frame offset. A child at left/top
    // 10 with client offset 2 and overlap {15,15,20,20} gets {3,3,8,8}.
    const Rect hit = part.Intersect(cw->rect);
    if (hit.IsEmpty()) continue;
    // The child's frame under the overlap is repainted too, and the child always erases.
    cw->nc_dirty = true;
    const Rect cc = internal::ClientAreaInWindow(*cw);
    InvalidateClientPart(child, hit.Offset(-cw->rect.left - cc.left, -cw->rect.top - cc.top),
                         true);
  }
}

// Repaints what a child covered in its parent (it moved, hid or went away).
void InvalidateUnder(const WindowRecord& w) {
  if (w.IsChild()) InvalidateClientPart(w.parent, w.rect, true);
}

// Only top-level windows own a bitmap. It is at least 1x1, starts in the button-face colour and is
// rebuilt on any size change; the whole tree then repaints because the old pixels are gone.
void EnsureSurface(WindowRecord& w) {
  if (w.IsChild()) return;
  const int cx = std::max(1, w.rect.Width());
  const int cy = std::max(1, w.rect.Height());
  if (!w.surface || w.surface->width() != cx || w.surface->height() != cy) {
    w.surface = std::make_shared<Bitmap>(cx, cy, GetSysColor(kColorBtnFace));
    InvalidateTree(w.hwnd);
  }
}

void RemoveFromZOrder(WindowRecord& w) {
  internal::State& s = S();
  std::vector<Hwnd>* list = &s.top_levels;
  if (w.IsChild()) {
    WindowRecord* p = Find(w.parent);
    if (p == nullptr) return;
    list = &p->children;
  }
  list->erase(std::remove(list->begin(), list->end(), w.hwnd), list->end());
}

// The sibling list the window belongs to, or nullptr when its parent no longer resolves.
std::vector<Hwnd>* ZList(const WindowRecord& w) {
  if (!w.IsChild()) return &S().top_levels;
  WindowRecord* p = Find(w.parent);
  return p == nullptr ? nullptr : &p->children;
}

// Focus left a window that is going away or hiding: give it to its top-level window's next
// candidate, or to nobody.
void DropFocusFrom(Hwnd hwnd) {
  internal::State& s = S();
  // Applies when focus is on the window itself or anywhere below it.
  if (s.focus != 0 && (s.focus == hwnd || IsChild(hwnd, s.focus))) {
    // Remembered so that activating the top-level window again can give it back.
    if (WindowRecord* root = Find(GetAncestorRoot(s.focus)); root != nullptr && s.focus != root->hwnd) {
      root->last_focus = s.focus;
    }
    WindowRecord* w = Find(hwnd);
    Hwnd next = 0;
    // A child hands focus to its top-level ancestor. A top-level window hands it to nobody.
    if (w != nullptr && w->IsChild()) next = GetAncestorRoot(hwnd);
    SetFocus(next);
  }
  // Mouse capture held by the window or a descendant is released too.
  if (s.capture != 0 && (s.capture == hwnd || IsChild(hwnd, s.capture))) ReleaseCapture();
}

// A top-level window stopped being active: activate the owner or the front-most visible one.
void ActivateSomeoneElse(Hwnd leaving) {
  internal::State& s = S();
  // Only the active window's departure moves activation.
  if (s.active != leaving) return;
  Hwnd next = 0;
  if (WindowRecord* w = Find(leaving)) {
    // The visible, enabled owner is preferred, so closing a dialog returns to the window that owns
    // it. Failing that, the front-most visible, enabled top-level window is chosen.
    if (w->owner != 0 && IsWindowVisible(w->owner) && IsWindowEnabled(w->owner)) next = w->owner;
  }
  if (next == 0) {
    for (Hwnd h : s.top_levels) {
      if (h != leaving && IsWindowVisible(h) && IsWindowEnabled(h)) {
        next = h;
        break;
      }
    }
  }
  if (next != 0) {
    SetActiveWindow(next);
  } else {
    s.active = 0;
    SendMessage(leaving, WM_NCACTIVATE, 0, 0);
    SendMessage(leaving, WM_ACTIVATE, WA_INACTIVE, 0);
    if (s.focus != 0 && (s.focus == leaving || IsChild(leaving, s.focus))) SetFocus(0);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Classes.

bool RegisterClass(const WindowClass& wc) {
  // Built-ins are registered first, so a later registration under a built-in name fails as a
  // duplicate.
  internal::EnsureBuiltinClasses();
  if (!wc.proc || wc.name.empty()) return false;
  auto& classes = S().classes;
  // Names are matched without regard to case through an upper-case key. A second registration of
  // the same name returns false.
  const std::string key = Upper(wc.name);
  if (classes.count(key) != 0) return false;
  auto rec = std::make_shared<internal::ClassRecord>();
  rec->name = wc.name;
  rec->key = key;
  rec->style = wc.style;
  rec->proc = std::make_shared<const WndProc>(wc.proc);
  rec->background = wc.background;
  rec->cursor = wc.cursor;
  classes[key] = std::move(rec);
  return true;
}

bool UnregisterClass(std::string_view name) { return S().classes.erase(Upper(name)) != 0; }

bool IsClassRegistered(std::string_view name) {
  internal::EnsureBuiltinClasses();
  return S().classes.count(Upper(name)) != 0;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction.

Hwnd CreateWindowEx(uint32_t ex_style, std::string_view class_name, std::string_view text,
                    uint32_t style, int x, int y, int width, int height, Hwnd parent, int id,
                    void* create_param) {
  internal::EnsureBuiltinClasses();
  internal::State& s = S();
  auto cls_it = s.classes.find(Upper(class_name));
  if (cls_it == s.classes.end()) return 0;
  // A child needs a live parent. A top-level window may name an owner, which must also be live.
  const bool child = (style & WS_CHILD) != 0;
  if (child && Find(parent) == nullptr) return 0;
  if (!child && parent != 0 && Find(parent) == nullptr) return 0;

  // CW_USEDEFAULT in x places the window at 20,20. In width it gives a 400x300 size, overriding
  // the height passed.
  if (x == CW_USEDEFAULT) x = y = 20;
  if (width == CW_USEDEFAULT) {
    width = 400;
    height = 300;
  }
  auto rec = std::make_unique<WindowRecord>();
  rec->cls = cls_it->second;
  rec->proc = cls_it->second->proc;
  // WS_VISIBLE is held back so the window appears only through ShowWindow at the end, after the
  // creation messages.
  rec->style = style & ~WS_VISIBLE;
  rec->ex_style = ex_style;
  rec->cursor = cls_it->second->cursor;
  if (child) {
    rec->parent = parent;
    rec->id = id;
  } else if (parent != 0) {
    // The owner is always the top-level ancestor of the window passed, even when a child is
    // passed.
    rec->owner = GetAncestorRoot(parent);
  }
  rec->text = std::string(text);
  // Negative sizes become 0.
  rec->rect = Rect{x, y, x + std::max(0, width), y + std::max(0, height)};
  const Hwnd h = AllocateHandle(std::move(rec));
  if (h == 0) return 0;
  if (child) {
    Find(parent)->children.push_back(h);  // created last = last in tab order
  } else {
    // A new top-level window goes to the front of the z-order and gets its surface at once.
    s.top_levels.insert(s.top_levels.begin(), h);
    EnsureSurface(*Find(h));
  }

  CreateStruct cs;
  cs.lpCreateParams = create_param;
  cs.id = id;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = style;
  cs.name = text;
  cs.class_name = class_name;
  cs.ex_style = ex_style;
  cs.parent = parent;
  // WM_NCCREATE answering 0, or WM_CREATE answering -1, aborts creation: the window is destroyed
  // and 0 is returned. WM_CREATE is not sent when WM_NCCREATE refused.
  if (internal::CallProc(h, WM_NCCREATE, 0, reinterpret_cast<LParam>(&cs)) == 0 ||
      internal::CallProc(h, WM_CREATE, 0, reinterpret_cast<LParam>(&cs)) == -1) {
    DestroyWindow(h);
    return 0;
  }
  // A handler may have destroyed the window during creation, so every later step rechecks the
  // handle.
  if (Find(h) == nullptr) return 0;
  const Rect c = GetClientRect(h);
  // The first WM_SIZE and WM_MOVE report the client size and position as later changes would.
  SendMessage(h, WM_SIZE, SIZE_RESTORED, MakeLParam(c.Width(), c.Height()));
  if (WindowRecord* w = Find(h)) {
    SendMessage(h, WM_MOVE, 0, MakeLParam(w->rect.left, w->rect.top));
  }
  // Children are shown without activation; a top-level window is activated.
  if (style & WS_VISIBLE) ShowWindow(h, child ? SW_SHOWNA : SW_SHOW);
  return Find(h) != nullptr ? h : 0;
}

bool DestroyWindow(Hwnd hwnd) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return false;
  // Nested calls, such as a handler destroying its window during WM_DESTROY, return at once.
  if (w->destroying) return true;
  w->destroying = true;
  // Hiding first lets the parent repaint, focus move and activation pass on while the window is
  // still whole.
  if (w->style & WS_VISIBLE) ShowWindow(hwnd, SW_HIDE);
  // Windows owned by this one go first.
  if (!Find(hwnd)->IsChild()) {
    std::vector<Hwnd> owned;
    for (Hwnd top : S().top_levels) {
      if (WindowRecord* t = Find(top); t != nullptr && t->owner == hwnd) owned.push_back(top);
    }
    for (Hwnd o : owned) DestroyWindow(o);
  }
  // Focus and capture leave before WM_DESTROY, so the handler already sees them elsewhere.
  DropFocusFrom(hwnd);
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  if (WindowRecord* again = Find(hwnd)) {
    // Copied because each child's destruction edits this list.
    const std::vector<Hwnd> children = again->children;
    for (Hwnd c : children) DestroyWindow(c);
  }
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  w = Find(hwnd);
  if (w == nullptr) return true;
  // A handler may have revived focus or activation, so timers, focus and activation are settled
  // again after WM_NCDESTROY.
  KillWindowTimers(hwnd);
  DropFocusFrom(hwnd);
  if (!w->IsChild()) ActivateSomeoneElse(hwnd);
  w = Find(hwnd);
  if (w == nullptr) return true;
  RemoveFromZOrder(*w);
  // Marked destroyed, Find rejects the handle from now on; the record itself is released at the
  // next Sweep.
  w->destroyed = true;
  --S().live;
  internal::NotifyDestroyed(hwnd);
  internal::PendingFree().push_back(static_cast<uint16_t>(hwnd & 0xFFFF));
  return true;
}

bool IsWindow(Hwnd hwnd) { return Find(hwnd) != nullptr; }

int WindowCount() { return S().live; }

void DestroyAllWindows() {
  // Copied because each destruction removes its window from the list. After the sweep, focus,
  // active window and capture are cleared outright.
  const std::vector<Hwnd> tops = S().top_levels;
  for (Hwnd h : tops) DestroyWindow(h);
  internal::Sweep();
  S().focus = S().active = S().capture = 0;
}

// ---------------------------------------------------------------------------------------------
// Relations.

Hwnd GetParent(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return 0;
  // A top-level window reports its owner as its parent.
  return w->IsChild() ? w->parent : w->owner;
}

Hwnd SetParent(Hwnd child, Hwnd new_parent) {
  WindowRecord* w = Find(child);
  if (w == nullptr || !w->IsChild() || Find(new_parent) == nullptr) return 0;
  // Refuses to move a window under itself or under one of its own descendants.
  if (new_parent == child || IsChild(child, new_parent)) return 0;
  const Hwnd old = w->parent;
  InvalidateUnder(*w);
  RemoveFromZOrder(*w);
  w->parent = new_parent;
  // Inserted at the front of the new parent's list, which is the top of the z-order and the first
  // child.
  Find(new_parent)->children.insert(Find(new_parent)->children.begin(), child);
  InvalidateTree(child);
  return old;
}

Hwnd GetWindow(Hwnd hwnd, int relation) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return 0;
  // GW_CHILD gives the first child, the front-most one.
  if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  if (relation == GW_OWNER) return w->IsChild() ? 0 : w->owner;
  const std::vector<Hwnd>* list = ZList(*w);
  if (list == nullptr || list->empty()) return 0;
  // When the window is missing from its list, it is end, and GW_HWNDNEXT and GW_HWNDPREV both give
  // 0.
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
  if (parent == 0) return S().top_levels.empty() ? 0 : S().top_levels.front();
  return GetWindow(parent, GW_CHILD);
}

Hwnd GetAncestorRoot(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  while (w != nullptr && w->IsChild()) {
    hwnd = w->parent;
    w = Find(hwnd);
  }
  return w == nullptr ? 0 : hwnd;
}

// True for any descendant, not only direct children. A window is not its own child.
bool IsChild(Hwnd parent, Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  while (w != nullptr && w->IsChild()) {
    if (w->parent == parent) return true;
    w = Find(w->parent);
  }
  return false;
}

namespace {
// Depth-first, parent before its children. A false from fn stops the whole walk. Each child list
// is copied and each handle rechecked, so fn may create or destroy windows while it runs.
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
  // Parent 0 gives only the top-level windows, without descending into their children.
  if (parent == 0) {
    EnumWindows(fn);
    return;
  }
  const WindowRecord* w = Find(parent);
  if (w == nullptr) return;
  const std::vector<Hwnd> children = w->children;
  EnumTree(children, fn);
}

void EnumWindows(const std::function<bool(Hwnd)>& fn) {
  const std::vector<Hwnd> tops = S().top_levels;
  for (Hwnd h : tops) {
    if (Find(h) != nullptr && !fn(h)) return;
  }
}

Hwnd FindWindowEx(Hwnd parent, Hwnd after, std::string_view class_name, std::string_view title) {
  std::vector<Hwnd> list;
  if (parent == 0) {
    list = S().top_levels;
  } else if (const WindowRecord* p = Find(parent)) {
    list = p->children;
  }
  // The search starts just after `after`. If `after` is not in the list, nothing is found.
  bool started = after == 0;
  for (Hwnd h : list) {
    if (!started) {
      started = h == after;
      continue;
    }
    const WindowRecord* w = Find(h);
    if (w == nullptr) continue;
    // An empty class name or title matches any window. Both are compared without regard to case.
    if (!class_name.empty() && !EqualNoCase(w->cls->name, class_name)) continue;
    if (!title.empty() && !EqualNoCase(w->text, title)) continue;
    return h;
  }
  return 0;
}

Hwnd FindWindow(std::string_view class_name, std::string_view title) {
  return FindWindowEx(0, 0, class_name, title);
}

// ---------------------------------------------------------------------------------------------
// Class name, text, words, properties, procedures.

std::string GetClassName(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  return w == nullptr ? std::string() : w->cls->name;
}

bool SetWindowText(Hwnd hwnd, std::string_view text) {
  if (Find(hwnd) == nullptr) return false;
  const std::string copy(text);
  // The view need not end in a terminator, so a terminated copy is passed. The result is the
  // procedure's WM_SETTEXT answer.
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LParam>(copy.c_str())) != 0;
}

std::string GetWindowText(Hwnd hwnd) {
  if (Find(hwnd) == nullptr) return {};
  // Asks the length, then the text into a buffer one byte longer for the terminator, and cuts the
  // result to the smaller of the two counts.
  const auto n = static_cast<size_t>(std::max<LResult>(0, SendMessage(hwnd, WM_GETTEXTLENGTH)));
  std::string buf(n + 1, '\0');
  const auto got = static_cast<size_t>(std::max<LResult>(
      0, SendMessage(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LParam>(buf.data()))));
  buf.resize(std::min(got, n));
  return buf;
}

int GetWindowTextLength(Hwnd hwnd) {
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH));
}

intptr_t GetWindowLong(Hwnd hwnd, int index) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return 0;
  switch (index) {
    case GWL_ID: return w->id;
    case GWL_STYLE: return static_cast<intptr_t>(w->style);
    case GWL_EXSTYLE: return static_cast<intptr_t>(w->ex_style);
    case GWL_USERDATA: return w->user_data;
    case DWL_MSGRESULT: return w->msg_result;
    default: return 0;
  }
}

intptr_t SetWindowLong(Hwnd hwnd, int index, intptr_t value) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return 0;
  intptr_t old = 0;
  switch (index) {
    case GWL_ID: old = w->id; w->id = static_cast<int>(value); break;
    case GWL_STYLE: {
      old = static_cast<intptr_t>(w->style);
      const uint32_t visible = w->style & WS_VISIBLE;
      // A style change cannot show or hide a window: the current WS_VISIBLE bit is kept. The frame
      // is marked for repaint.
      w->style = (static_cast<uint32_t>(value) & ~WS_VISIBLE) | visible;
      w->nc_dirty = true;
      break;
    }
    case GWL_EXSTYLE: old = static_cast<intptr_t>(w->ex_style); w->ex_style = static_cast<uint32_t>(value); w->nc_dirty = true; break;
    case GWL_USERDATA: old = w->user_data; w->user_data = value; break;
    case DWL_MSGRESULT: old = w->msg_result; w->msg_result = value; break;
    default: break;
  }
  return old;
}

int GetDlgCtrlID(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  // A top-level window reports id 0 here, whatever GWL_ID holds.
  return (w == nullptr || !w->IsChild()) ? 0 : w->id;
}

bool SetProp(Hwnd hwnd, std::string_view name, intptr_t value) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return false;
  // Property names ignore case.
  w->props[Upper(name)] = value;
  return true;
}

intptr_t GetProp(Hwnd hwnd, std::string_view name) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return 0;
  const auto it = w->props.find(Upper(name));
  return it == w->props.end() ? 0 : it->second;
}

intptr_t RemoveProp(Hwnd hwnd, std::string_view name) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return 0;
  const auto it = w->props.find(Upper(name));
  if (it == w->props.end()) return 0;
  const intptr_t v = it->second;
  w->props.erase(it);
  return v;
}

WndProcPtr GetWindowProc(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  return w == nullptr ? nullptr : w->proc;
}

WndProcPtr SetWindowProc(Hwnd hwnd, WndProc proc) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr || !proc) return nullptr;
  WndProcPtr old = w->proc;
  // The previous procedure is returned so a replacement can forward messages to it through
  // CallWindowProc.
  w->proc = std::make_shared<const WndProc>(std::move(proc));
  return old;
}

LResult CallWindowProc(const WndProcPtr& proc, Hwnd hwnd, uint32_t msg, WParam w, LParam l) {
  // An empty pointer falls back to DefWindowProc.
  if (!proc) return DefWindowProc(hwnd, msg, w, l);
  // The extra reference keeps the procedure alive even if it replaces itself while running.
  const WndProcPtr keep = proc;
  return (*keep)(hwnd, msg, w, l);
}

// ---------------------------------------------------------------------------------------------
// DefWindowProc.

namespace {

// A window's own scroll bar, in window coordinates, and its parts.
struct BarParts {
  Rect bar;
  Rect first;  // up / left arrow
  Rect last;   // down / right arrow
  Rect thumb;  // empty when the range is empty
};

// The bar lies just outside the client area, to its right or below it, as thick as SM_CXVSCROLL.
// Arrows take that thickness, or half the bar when shorter. The thumb offset scales the position:
// a vertical bar 200 tall, range 0..100, pos 50 gives arrows 16, shaft 168, offset (168-16)*50/100
// = 76, so the thumb top is 92 below the bar top.
BarParts PartsOfBar(const WindowRecord& w, int bar) {
  const Rect c = internal::ClientAreaInWindow(w);
  const int t = GetSystemMetrics(SM_CXVSCROLL);
  BarParts p;
  const bool vert = bar == SB_VERT;
  p.bar = vert ? Rect{c.right, c.top, c.right + t, c.bottom}
               : Rect{c.left, c.bottom, c.right, c.bottom + t};
  const int len = vert ? p.bar.Height() : p.bar.Width();
  const int arrow = std::min(t, len / 2);
  if (vert) {
    p.first = Rect{p.bar.left, p.bar.top, p.bar.right, p.bar.top + arrow};
    p.last = Rect{p.bar.left, p.bar.bottom - arrow, p.bar.right, p.bar.bottom};
  } else {
    p.first = Rect{p.bar.left, p.bar.top, p.bar.left + arrow, p.bar.bottom};
    p.last = Rect{p.bar.right - arrow, p.bar.top, p.bar.right, p.bar.bottom};
  }
  const WindowRecord::ScrollRange& r = w.scroll[vert ? 1 : 0];
  const int shaft = len - 2 * arrow;
  // No thumb when the range is empty or the shaft is no longer than one thumb.
  if (r.max > r.min && shaft > t) {
    const int off = (shaft - t) * (r.pos - r.min) / (r.max - r.min);
    p.thumb = vert ? Rect{p.bar.left, p.first.bottom + off, p.bar.right, p.first.bottom + off + t}
                   : Rect{p.first.right + off, p.bar.top, p.first.right + off + t, p.bar.bottom};
  }
  return p;
}

void PaintBar(Dc& dc, const BarParts& p, bool vert) {
  FillRect(dc, p.bar, *SysBrushFor(kColorScrollBar));
  const BrushPtr mark = CreateSolidBrush(GetSysColor(kColorBtnText));
  // Each arrow is a push button marked with a four-row triangle that widens by one pixel per side
  // each row. The first points up or left, and the last points down or right.
  for (int k = 0; k < 2; ++k) {
    Rect box = k == 0 ? p.first : p.last;
    DrawFrameControl(dc, box, kDfcButton, kDfcsButtonPush);
    const int cx = box.left + box.Width() / 2;
    const int cy = box.top + box.Height() / 2;
    for (int i = 0; i < 4; ++i) {
      if (vert) {
        const int y = k == 0 ? cy - 2 + i : cy + 1 - i;
        FillRect(dc, Rect{cx - i, y, cx + i + 1, y + 1}, *mark);
      } else {
        const int x = k == 0 ? cx - 2 + i : cx + 1 - i;
        FillRect(dc, Rect{x, cy - i, x + 1, cy + i + 1}, *mark);
      }
    }
  }
  if (!p.thumb.IsEmpty()) {
    Rect t = p.thumb;
    DrawFrameControl(dc, t, kDfcButton, kDfcsButtonPush);
  }
}

// Draws the frame, caption, client edge and scroll bars in the same layers ClientAreaInWindow
// subtracts, so the client starts exactly where this drawing stops.
void PaintNonClient(Hwnd hwnd) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return;
  const uint32_t style = w->style;
  const uint32_t ex = w->ex_style;
  const std::string title = w->text;
  const Rect client = internal::ClientAreaInWindow(*w);
  const Rect whole{0, 0, w->rect.Width(), w->rect.Height()};
  // Caption colours follow whether this window is the active one.
  const bool active = GetActiveWindow() == hwnd;
  Dc dc = GetWindowDC(hwnd);
  Rect r = whole;
  if (style & WS_THICKFRAME) {
    DrawEdge(dc, r, kEdgeRaised, kBfRect | kBfAdjust);
    FrameRect(dc, r, *SysBrushFor(kColorActiveBorder));
    r = r.Inflate(-1, -1);
    FrameRect(dc, r, *SysBrushFor(kColorBtnFace));
    r = r.Inflate(-1, -1);
  } else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    DrawEdge(dc, r, kEdgeRaised, kBfRect | kBfAdjust);
    FrameRect(dc, r, *SysBrushFor(kColorBtnFace));
    r = r.Inflate(-1, -1);
  } else if (style & WS_BORDER) {
    FrameRect(dc, r, *SysBrushFor(kColorWindowFrame));
    r = r.Inflate(-1, -1);
  }
  if ((style & WS_CAPTION) == WS_CAPTION) {
    const int ch = GetSystemMetrics(SM_CYCAPTION);
    Rect bar{r.left, r.top, r.right, r.top + ch - 1};
    FillRect(dc, bar, *SysBrushFor(active ? kColorActiveCaption : kColorInactiveCaption));
    Rect line{r.left, r.top + ch - 1, r.right, r.top + ch};
    FillRect(dc, line, *SysBrushFor(kColorBtnFace));
    static const FontPtr caption_font = CreateFont("MS Sans Serif", -11, kFwBold);
    dc.SelectObject(caption_font);
    dc.SetBkMode(kTransparent);
    dc.SetTextColor(GetSysColor(active ? kColorCaptionText : kColorInactiveCaptionText));
    // With a close box, the title stops 20 pixels short of the right end; otherwise 2.
    Rect text_rect{bar.left + 4, bar.top, bar.right - (style & WS_SYSMENU ? 20 : 2), bar.bottom};
    DrawText(dc, title, text_rect, kDtLeft | kDtVCenter | kDtSingleLine | kDtNoPrefix | kDtEndEllipsis);
    if (style & WS_SYSMENU) {
      // A 16-pixel-wide raised box at the caption's right, crossed by two diagonals of eight
      // one-pixel steps.
      Rect box{bar.right - 18, bar.top + 2, bar.right - 2, bar.bottom - 2};
      FillRect(dc, box, *SysBrushFor(kColorBtnFace));
      DrawEdge(dc, box, kEdgeRaised, kBfRect);
      const BrushPtr mark = CreateSolidBrush(GetSysColor(kColorBtnText));
      for (int i = 0; i < 8; ++i) {
        const int x0 = box.left + 4 + i;
        FillRect(dc, Rect{x0, box.top + 3 + i, x0 + 1, box.top + 4 + i}, *mark);
        FillRect(dc, Rect{x0, box.bottom - 4 - i, x0 + 1, box.bottom - 3 - i}, *mark);
      }
    }
  }
  if (ex & WS_EX_CLIENTEDGE) {
    Rect e = client.Inflate(2, 2);
    DrawEdge(dc, e, kEdgeSunken, kBfRect);
  } else if (ex & WS_EX_STATICEDGE) {
    Rect e = client.Inflate(1, 1);
    DrawEdge(dc, e, kBdrSunkenOuter, kBfRect);
  }
  if (WindowRecord* again = Find(hwnd)) {
    if (style & WS_VSCROLL) PaintBar(dc, PartsOfBar(*again, SB_VERT), true);
    if (style & WS_HSCROLL) PaintBar(dc, PartsOfBar(*again, SB_HORZ), false);
    // The square where both bars meet is filled with button face.
    if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
      const int t = GetSystemMetrics(SM_CXVSCROLL);
      FillRect(dc, Rect{client.right, client.bottom, client.right + t, client.bottom + t},
               *SysBrushFor(kColorBtnFace));
    }
  }
}

// Tests in order: outside the window, client area, vertical bar, horizontal bar, caption row, and
// otherwise border.
LResult HitTest(Hwnd hwnd, Point screen) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return HTNOWHERE;
  const Rect wr = GetWindowRect(hwnd);
  if (!wr.Contains(screen)) return HTNOWHERE;
  const Point local{screen.x - wr.left, screen.y - wr.top};
  const Rect client = internal::ClientAreaInWindow(*w);
  if (client.Contains(local)) return HTCLIENT;
  if ((w->style & WS_VSCROLL) && PartsOfBar(*w, SB_VERT).bar.Contains(local)) return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && PartsOfBar(*w, SB_HORZ).bar.Contains(local)) return HTHSCROLL;
  if ((w->style & WS_CAPTION) == WS_CAPTION && local.y < client.top) {
    // The close box counts as the rightmost 20 pixels of the caption row, measured from the
    // client's right edge.
    if ((w->style & WS_SYSMENU) && local.x >= client.right - 20) return HTCLOSE;
    return HTCAPTION;
  }
  return HTBORDER;
}

}  // namespace

LResult DefWindowProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return 0;
  switch (msg) {
    // Answering 1 lets creation continue.
    case WM_NCCREATE:
      return 1;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      PaintStruct ps;
      // BeginPaint empties the update area, so even a window that draws nothing stops being dirty.
      Dc dc = BeginPaint(hwnd, &ps);
      EndPaint(hwnd, ps);
      return 0;
    }
    case WM_NCPAINT:
      PaintNonClient(hwnd);
      return 0;
    case WM_ERASEBKGND: {
      // Without a class background brush or a Dc, nothing is erased; answering 0 leaves fErase set
      // for the painting code.
      if (!w->cls->background || wp == 0) return 0;
      Dc& dc = *reinterpret_cast<Dc*>(wp);
      FillRect(dc, GetClientRect(hwnd), *w->cls->background);
      return 1;
    }
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lp);
      w->text = text == nullptr ? std::string() : std::string(text);
      // Only a window with a caption needs its frame repainted for a new text.
      if ((w->style & WS_CAPTION) == WS_CAPTION) w->nc_dirty = true;
      return 1;
    }
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lp);
      if (buf == nullptr || wp == 0) return 0;
      // Copies at most wp-1 bytes, adds the terminator and returns the count without it. For text
      // "Hello" and wp 4, the buffer gets "Hel" and 3 is returned.
      const size_t n = std::min<size_t>(w->text.size(), wp - 1);
      std::memcpy(buf, w->text.data(), n);
      buf[n] = '\0';
      return static_cast<LResult>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LResult>(w->text.size());
    case WM_GETFONT:
      return reinterpret_cast<LResult>(w->font.get());
    case WM_NCHITTEST:
      return HitTest(hwnd, Point{XFromLParam(lp), YFromLParam(lp)});
    case WM_NCLBUTTONDOWN: {
      const Point screen{XFromLParam(lp), YFromLParam(lp)};
      // wp holds the hit-test code that WM_NCHITTEST produced.
      if (wp == static_cast<WParam>(HTCLOSE)) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lp);
      } else if (wp == static_cast<WParam>(HTVSCROLL) || wp == static_cast<WParam>(HTHSCROLL)) {
        const bool vert = wp == static_cast<WParam>(HTVSCROLL);
        const BarParts p = PartsOfBar(*w, vert ? SB_VERT : SB_HORZ);
        const Rect wr = GetWindowRect(hwnd);
        const Point local{screen.x - wr.left, screen.y - wr.top};
        int code = -1;
        // Arrows give line scrolls, and the shaft on either side of the thumb gives page scrolls.
        // A click on the thumb, or on a bar without a thumb, sends nothing. Each scroll is
        // followed by SB_ENDSCROLL.
        if (p.first.Contains(local)) {
          code = SB_LINEUP;
        } else if (p.last.Contains(local)) {
          code = SB_LINEDOWN;
        } else if (!p.thumb.IsEmpty() && !p.thumb.Contains(local)) {
          const bool before = vert ? local.y < p.thumb.top : local.x < p.thumb.left;
          code = before ? SB_PAGEUP : SB_PAGEDOWN;
        }
        if (code >= 0) {
          const uint32_t m = vert ? WM_VSCROLL : WM_HSCROLL;
          SendMessage(hwnd, m, static_cast<WParam>(code), 0);
          SendMessage(hwnd, m, static_cast<WParam>(SB_ENDSCROLL), 0);
        }
      } else if (wp == static_cast<WParam>(HTCAPTION)) {
        SetActiveWindow(hwnd);
      }
      return 0;
    }
    case WM_SETCURSOR:
      // The class cursor applies over the client area, and the arrow everywhere else.
      if (LoWord(static_cast<uintptr_t>(lp)) == HTCLIENT) {
        SetCursor(w->cursor);
        return 1;
      }
      SetCursor(IDC_ARROW);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are masked off before matching.
      switch (wp & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        default: return 0;
      }
    case WM_SYSKEYDOWN:
      if (wp == static_cast<WParam>(VK_F4)) {
        // Posted to the top-level ancestor, so the window holding the focus closes its whole
        // top-level window.
        PostMessage(GetAncestorRoot(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_ACTIVATE:
      // Activation gives the focus back to the remembered child if it is still a visible, enabled
      // descendant, and otherwise to the window itself. A minimized window leaves the focus alone,
      // and focus already inside the window stays put.
      if (LoWord(wp) != WA_INACTIVE && !IsIconic(hwnd)) {
        const Hwnd focus = GetFocus();
        if (focus != hwnd && !IsChild(hwnd, focus)) {
          // Back to the child that had the focus when the window was left, when it still can.
          const Hwnd last = w->last_focus;
          if (last != 0 && IsChild(hwnd, last) && IsWindowVisible(last) && IsWindowEnabled(last)) {
            SetFocus(last);
          } else {
            SetFocus(hwnd);
          }
        }
      }
      return 0;
    case WM_NCACTIVATE:
      // Only marks the frame for repaint in its new state; answering 1 lets the change go ahead.
      w->nc_dirty = true;
      return 1;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR: {
      if (wp == 0) return 0;
      Dc& dc = *reinterpret_cast<Dc*>(wp);
      // Edit controls and list boxes get the window colours, scroll bars the scroll-bar colour,
      // everything else button face. The text colour is window text on window, button text
      // otherwise, and the returned brush comes from the process-long cache.
      int back = kColorBtnFace;
      if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) back = kColorWindow;
      if (msg == WM_CTLCOLORSCROLLBAR) back = kColorScrollBar;
      dc.SetTextColor(GetSysColor(back == kColorWindow ? kColorWindowText : kColorBtnText));
      dc.SetBkColor(GetSysColor(back));
      return reinterpret_cast<LResult>(SysBrushFor(back));
    }
    case WM_QUERYENDSESSION:
      return 1;
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    case WM_CONTEXTMENU:
    case WM_HELP:
      // Context-menu and help requests climb from a child to its parent; a top-level window
      // answers 0.
      if (w->IsChild()) return SendMessage(w->parent, msg, wp, lp);
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Visibility and state.

bool ShowWindow(Hwnd hwnd, int cmd) {
  // Returns whether the window was visible before. SW_HIDE instead returns false when the window
  // was already hidden and true when it hid it.
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return false;
  const bool was_visible = (w->style & WS_VISIBLE) != 0;
  if (cmd == SW_HIDE) {
    if (!was_visible) return false;
    // WM_SHOWWINDOW goes out before the style changes, and the handler may destroy the window.
    SendMessage(hwnd, WM_SHOWWINDOW, 0, 0);
    w = Find(hwnd);
    if (w == nullptr) return true;
    w->style &= ~WS_VISIBLE;
    // The parent repaints the area the window covered, then focus leaves it, then a top-level
    // window passes activation on.
    InvalidateUnder(*w);
    DropFocusFrom(hwnd);
    if (!w->IsChild()) {
      ActivateSomeoneElse(hwnd);
      internal::NotifyShown(hwnd, false);
    }
    return true;
  }
  // Minimized and maximized states exclude each other and change even when the window is already
  // visible.
  if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED) {
    w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
  } else if (cmd == SW_MAXIMIZE) {
    w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
  } else if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) {
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  }
  if (!was_visible) {
    SendMessage(hwnd, WM_SHOWWINDOW, 1, 0);
    w = Find(hwnd);
    if (w == nullptr) return false;
    w->style |= WS_VISIBLE;
    // The surface is ensured before the tree is invalidated.
    EnsureSurface(*w);
    InvalidateTree(hwnd);
    if (!w->IsChild()) internal::NotifyShown(hwnd, true);
  }
  w = Find(hwnd);
  // A top-level window is activated, and so brought to the front, unless shown with SW_SHOWNA or
  // SW_SHOWNOACTIVATE or disabled. This happens even when it was already visible.
  if (w != nullptr && !w->IsChild() && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE &&
      !(w->style & WS_DISABLED)) {
    SetActiveWindow(hwnd);
  }
  return was_visible;
}

bool IsWindowVisible(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  // Visible only when the window and every ancestor up to its top-level window carry WS_VISIBLE.
  while (w != nullptr) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (!w->IsChild()) return true;
    w = Find(w->parent);
  }
  return false;
}

bool EnableWindow(Hwnd hwnd, bool enable) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return false;
  const bool was_disabled = (w->style & WS_DISABLED) != 0;
  // No change returns at once without WM_ENABLE. The result is always the previous disabled state.
  if (was_disabled == !enable) return was_disabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
  }
  // Disabling pulls focus and capture off the window and its descendants.
  if (!enable) DropFocusFrom(hwnd);
  SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
  InvalidateRect(hwnd, nullptr, true);
  return was_disabled;
}

bool IsWindowEnabled(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  return w != nullptr && !(w->style & WS_DISABLED);
}

bool IsIconic(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  return w != nullptr && (w->style & WS_MINIMIZE);
}

bool IsZoomed(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  return w != nullptr && (w->style & WS_MAXIMIZE);
}

// ---------------------------------------------------------------------------------------------
// Geometry.

bool SetWindowPos(Hwnd hwnd, Hwnd insert_after, int x, int y, int cx, int cy, uint32_t flags) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return false;
  // HWND_TOP moves the window to the front and HWND_BOTTOM to the back. Any other handle places it
  // right after that sibling, or at the back when it is not in the list.
  if (!(flags & SWP_NOZORDER)) {
    if (std::vector<Hwnd>* list = ZList(*w)) {
      list->erase(std::remove(list->begin(), list->end(), hwnd), list->end());
      if (insert_after == HWND_TOP) {
        list->insert(list->begin(), hwnd);
        // Windows it owns stay in front of it (a dialog over its main window), in their order.
        if (!w->IsChild()) {
          std::vector<Hwnd> owned;
          for (Hwnd h : *list) {
            // The owner chain is walked, so windows owned indirectly, such as a dialog's own
            // dialog, also come forward.
            for (Hwnd o = GetWindow(h, GW_OWNER); o != 0; o = GetWindow(o, GW_OWNER)) {
              if (o == hwnd) {
                owned.push_back(h);
                break;
              }
            }
          }
          if (!owned.empty()) {
            list->erase(std::remove_if(list->begin(), list->end(),
                                       [&](Hwnd h) {
                                         return std::find(owned.begin(), owned.end(), h) !=
                                                owned.end();
                                       }),
                        list->end());
            list->insert(list->begin(), owned.begin(), owned.end());
          }
        }
      } else if (insert_after == HWND_BOTTOM) {
        list->push_back(hwnd);
      } else {
        auto it = std::find(list->begin(), list->end(), insert_after);
        list->insert(it == list->end() ? list->end() : it + 1, hwnd);
      }
    }
  }
  const Rect old = w->rect;
  Rect r = old;
  // A move keeps the size, and a size change keeps the top-left corner, possibly the new one.
  // Negative sizes become 0.
  if (!(flags & SWP_NOMOVE)) r = Rect{x, y, x + old.Width(), y + old.Height()};
  if (!(flags & SWP_NOSIZE)) r.right = r.left + std::max(0, cx), r.bottom = r.top + std::max(0, cy);
  const bool moved = r.left != old.left || r.top != old.top;
  const bool sized = r.Width() != old.Width() || r.Height() != old.Height();
  if (moved || sized) {
    // The parent repaints the old position before the rect changes, and then the whole window
    // repaints at its new place unless SWP_NOREDRAW is set.
    if (!(flags & SWP_NOREDRAW)) InvalidateUnder(*w);
    w->rect = r;
    EnsureSurface(*w);
    if (!(flags & SWP_NOREDRAW)) InvalidateTree(hwnd);
    const Rect c = GetClientRect(hwnd);
    if (moved) SendMessage(hwnd, WM_MOVE, 0, MakeLParam(r.left, r.top));
    // Rechecked because the WM_MOVE handler may have destroyed the window.
    if (sized && Find(hwnd) != nullptr) {
      SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MakeLParam(c.Width(), c.Height()));
    }
  } else if (!(flags & SWP_NOZORDER) && !(flags & SWP_NOREDRAW)) {
    InvalidateTree(hwnd);
  }
  // Showing and hiding come after the geometry, so WM_SHOWWINDOW handlers see the new position.
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return true;
}

bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint) {
  // Never changes the z-order and never activates.
  return SetWindowPos(hwnd, 0, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool BringWindowToTop(Hwnd hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace {
// Screen position of the client area's origin.
Point ClientOriginOnScreen(Hwnd hwnd) {
  // Top-level rects are in screen coordinates; a child's rect is relative to its parent's client
  // origin, so origins add up the chain. A top-level window at (100,50) with client offset (4,23)
  // and a frameless child at (10,10) give the child's client origin (114,83).
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return {};
  const Rect c = internal::ClientAreaInWindow(*w);
  Point base{w->rect.left, w->rect.top};
  if (w->IsChild()) {
    const Point p = ClientOriginOnScreen(w->parent);
    base = {p.x + base.x, p.y + base.y};
  }
  return {base.x + c.left, base.y + c.top};
}
}  // namespace

Rect GetWindowRect(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return {};
  // A top-level window's rect is already in screen coordinates.
  if (!w->IsChild()) return w->rect;
  const Point p = ClientOriginOnScreen(w->parent);
  return w->rect.Offset(p.x, p.y);
}

Rect GetClientRect(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return {};
  const Rect c = internal::ClientAreaInWindow(*w);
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
  // Handle 0 stands for the screen on either side.
  const Point s = from == 0 ? p : ClientToScreen(from, p);
  return to == 0 ? s : ScreenToClient(to, s);
}

Rect MapWindowRect(Hwnd from, Hwnd to, Rect r) {
  const Point a = MapWindowPoint(from, to, {r.left, r.top});
  // Only the top-left corner is mapped; the size is kept.
  return {a.x, a.y, a.x + r.Width(), a.y + r.Height()};
}

namespace {
// Descends into the first visible child under the point, in list order, which is front-most first.
// A disabled child stops the walk at its parent, and points over the frame never reach children.
Hwnd DeepestAt(Hwnd hwnd, Point screen) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return 0;
  const std::vector<Hwnd> children = w->children;
  const Point local = ScreenToClient(hwnd, screen);
  if (GetClientRect(hwnd).Contains(local)) {
    for (Hwnd c : children) {
      const WindowRecord* cw = Find(c);
      if (cw == nullptr || !(cw->style & WS_VISIBLE)) continue;
      if (!GetWindowRect(c).Contains(screen)) continue;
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

Hwnd WindowFromPoint(Point screen) {
  for (Hwnd h : S().top_levels) {
    const WindowRecord* w = Find(h);
    if (w == nullptr || !(w->style & WS_VISIBLE)) continue;
    // Top-level windows are hit-tested on their whole rect, front-most first. Hidden ones are
    // skipped.
    if (w->rect.Contains(screen)) return DeepestAt(h, screen);
  }
  return 0;
}

// Looks only at direct children, by rect in client coordinates and regardless of visibility. The
// parent itself is returned when no child covers the point.
Hwnd ChildWindowFromPoint(Hwnd parent, Point client) {
  const WindowRecord* w = Find(parent);
  if (w == nullptr || !GetClientRect(parent).Contains(client)) return 0;
  for (Hwnd c : w->children) {
    const WindowRecord* cw = Find(c);
    if (cw != nullptr && cw->rect.Contains(client)) return c;
  }
  return parent;
}

// Measures the frame on a scratch 1000x1000 record and grows the client by the margins.
// WS_CAPTION|WS_THICKFRAME with client {0,0,200,100} gives {-4,-23,204,104}.
Rect AdjustWindowRectEx(Rect client, uint32_t style, uint32_t ex_style) {
  WindowRecord probe;
  probe.style = style;
  probe.ex_style = ex_style;
  probe.rect = Rect{0, 0, 1000, 1000};
  const Rect c = internal::ClientAreaInWindow(probe);
  return Rect{client.left - c.left, client.top - c.top, client.right + (1000 - c.right),
              client.bottom + (1000 - c.bottom)};
}

// ---------------------------------------------------------------------------------------------
// Scroll bars.

bool SetScrollRange(Hwnd hwnd, int bar, int min, int max, bool redraw) {
  // SB_CTL goes to a scroll-bar control through its messages; any other bar is the window's own.
  if (bar == SB_CTL) {
    SendMessage(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WParam>(min), max);
    return IsWindow(hwnd);
  }
  WindowRecord* w = Find(hwnd);
  if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return false;
  WindowRecord::ScrollRange& r = w->scroll[bar];
  r.min = min;
  // A max below min is raised to min, and the position is clamped into the new range.
  r.max = std::max(min, max);
  r.pos = std::clamp(r.pos, r.min, r.max);
  // Redraw only marks the frame; the bar is drawn at the next update.
  if (redraw) w->nc_dirty = true;
  return true;
}

bool GetScrollRange(Hwnd hwnd, int bar, int* min, int* max) {
  if (bar == SB_CTL) {
    SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WParam>(min), reinterpret_cast<LParam>(max));
    return IsWindow(hwnd);
  }
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return false;
  if (min != nullptr) *min = w->scroll[bar].min;
  if (max != nullptr) *max = w->scroll[bar].max;
  return true;
}

int SetScrollPos(Hwnd hwnd, int bar, int pos, bool redraw) {
  if (bar == SB_CTL) {
    return static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WParam>(pos), redraw ? 1 : 0));
  }
  WindowRecord* w = Find(hwnd);
  if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  WindowRecord::ScrollRange& r = w->scroll[bar];
  const int old = r.pos;
  // Clamped into the range. The previous position is returned.
  r.pos = std::clamp(pos, r.min, r.max);
  if (redraw) w->nc_dirty = true;
  return old;
}

int GetScrollPos(Hwnd hwnd, int bar) {
  if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_GETPOS));
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  return w->scroll[bar].pos;
}

// ---------------------------------------------------------------------------------------------
// Focus, activation, capture.

Hwnd SetFocus(Hwnd hwnd) {
  internal::State& s = S();
  const Hwnd old = s.focus;
  // Setting the same window again sends no messages.
  if (hwnd == old) return old;
  if (hwnd != 0) {
    const WindowRecord* w = Find(hwnd);
    // Disabled, dead or dying windows are refused with 0.
    if (w == nullptr || (w->style & WS_DISABLED) || w->destroying) return 0;
    const Hwnd root = GetAncestorRoot(hwnd);
    // Focusing inside an inactive top-level window activates it first, and a minimized one
    // refuses. Activation may already move the focus through WM_ACTIVATE; if it landed on hwnd,
    // nothing more is sent.
    if (s.active != root) {
      if (IsIconic(root)) return 0;
      SetActiveWindow(root);
      if (s.focus == hwnd) return old;
    }
  }
  // Focus is updated before WM_KILLFOCUS, so that handler already sees the new focus. WM_SETFOCUS
  // goes out only if no handler moved the focus elsewhere.
  s.focus = hwnd;
  if (Find(old) != nullptr) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
  if (hwnd != 0 && s.focus == hwnd && Find(hwnd) != nullptr) {
    SendMessage(hwnd, WM_SETFOCUS, Find(old) != nullptr ? old : 0, 0);
  }
  // The old focus is reported only while it still exists.
  return Find(old) != nullptr ? old : 0;
}

Hwnd GetFocus() {
  internal::State& s = S();
  // A focus handle that went dead is cleared on read.
  if (s.focus != 0 && Find(s.focus) == nullptr) s.focus = 0;
  return s.focus;
}

Hwnd SetActiveWindow(Hwnd hwnd) {
  internal::State& s = S();
  // Activating any window activates its top-level ancestor.
  const Hwnd root = hwnd == 0 ? 0 : GetAncestorRoot(hwnd);
  const Hwnd old = Find(s.active) != nullptr ? s.active : 0;
  if (root == old) return old;
  if (old != 0) {
    if (WindowRecord* ow = Find(old)) {
      // The focused child is remembered so that WM_ACTIVATE can restore it later.
      if (s.focus != 0 && IsChild(old, s.focus)) ow->last_focus = s.focus;
    }
  }
  s.active = root;
  // The new window comes to the front before any activation message.
  if (root != 0) BringWindowToTop(root);
  if (old != 0) {
    SendMessage(old, WM_NCACTIVATE, 0, 0);
    SendMessage(old, WM_ACTIVATE, MakeWParam(WA_INACTIVE, 0), static_cast<LParam>(root));
  }
  // The new window gets its activation messages only if the deactivation handlers did not activate
  // another one meanwhile.
  if (root != 0 && s.active == root) {
    SendMessage(root, WM_NCACTIVATE, 1, 0);
    SendMessage(root, WM_ACTIVATE, MakeWParam(WA_ACTIVE, 0), static_cast<LParam>(old));
  }
  return old;
}

Hwnd GetActiveWindow() {
  internal::State& s = S();
  if (s.active != 0 && Find(s.active) == nullptr) s.active = 0;
  return s.active;
}

Hwnd GetForegroundWindow() { return GetActiveWindow(); }
bool SetForegroundWindow(Hwnd hwnd) {
  if (Find(hwnd) == nullptr) return false;
  SetActiveWindow(hwnd);
  return true;
}

Hwnd SetCapture(Hwnd hwnd) {
  internal::State& s = S();
  const Hwnd old = Find(s.capture) != nullptr ? s.capture : 0;
  if (Find(hwnd) == nullptr) return old;
  s.capture = hwnd;
  // A dead handle leaves capture unchanged. A change of holder tells the old holder through
  // WM_CAPTURECHANGED.
  if (old != 0 && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LParam>(hwnd));
  return old;
}

bool ReleaseCapture() {
  internal::State& s = S();
  const Hwnd old = s.capture;
  s.capture = 0;
  if (Find(old) != nullptr) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

Hwnd GetCapture() {
  internal::State& s = S();
  if (s.capture != 0 && Find(s.capture) == nullptr) s.capture = 0;
  return s.capture;
}

// ---------------------------------------------------------------------------------------------
// Keyboard and mouse state.

int16_t GetKeyState(int vk) {
  // The state byte holds 0x80 while the key is down and a toggle in 0x01. GetKeyState maps down to
  // the sign bit 0x8000 and keeps the toggle in bit 0. Key codes are taken modulo 256.
  const uint8_t k = S().keys[vk & 0xFF];
  return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

int16_t GetAsyncKeyState(int vk) {
  return static_cast<int16_t>((S().keys[vk & 0xFF] & 0x80) ? 0x8000 : 0);
}

void SetKeyDown(int vk, bool down) {
  uint8_t& k = S().keys[vk & 0xFF];
  if (down) {
    // The toggle flips only on the change from up to down, so repeated downs while held do not
    // flip it.
    if (!(k & 0x80)) k ^= 0x01;
    k |= 0x80;
  } else {
    k &= static_cast<uint8_t>(~0x80);
  }
}

Point GetCursorPos() { return S().cursor_pos; }
bool SetCursorPos(int x, int y) {
  S().cursor_pos = {x, y};
  return true;
}
Cursor SetCursor(Cursor cursor) {
  const Cursor old = S().cursor;
  S().cursor = cursor;
  return old;
}
Cursor GetCursor() { return S().cursor; }
// Cursor ids serve as cursors directly.
Cursor LoadCursor(int id) { return id; }

// Fixed values independent of any display; unknown indexes give 0. The SM_CXVSCROLL value also
// sets the thickness of scroll bars, arrows and thumbs above.
int GetSystemMetrics(int index) {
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

// ---------------------------------------------------------------------------------------------
// Painting.

bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) {
  // Handle 0 invalidates every top-level tree entirely, ignoring rect and erase.
  if (hwnd == 0) {
    for (Hwnd h : S().top_levels) InvalidateTree(h);
    return true;
  }
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return false;
  const Rect c = GetClientRect(hwnd);
  // A null rect means the whole client area.
  InvalidateClientPart(hwnd, rect == nullptr ? c : *rect, erase);
  return true;
}

bool ValidateRect(Hwnd hwnd, const Rect* rect) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return false;
  // Validates only when rect is null or covers the whole update rect; a partial rect leaves the
  // update area as it was. With update {0,0,50,50}, rect {0,0,100,100} clears it and {0,0,10,10}
  // does not.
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
      // The flag is cleared before sending, so a frame invalidated again during WM_NCPAINT is kept
      // for the next pass.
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
  InvalidateTree(hwnd);
  return UpdateWindow(hwnd);
}

Dc BeginPaint(Hwnd hwnd, PaintStruct* ps) {
  WindowRecord* w = Find(hwnd);
  PaintStruct local;
  if (ps == nullptr) ps = &local;
  if (w == nullptr) {
    *ps = PaintStruct{};
    // A dead window gets a throwaway 1x1 bitmap to draw on.
    return Dc::ForSurface(std::make_shared<Bitmap>(1, 1), {}, Rect{0, 0, 0, 0});
  }
  const Hwnd root = GetAncestorRoot(hwnd);
  // The surface is ensured before the update rect is read, because a rebuilt surface invalidates
  // the whole tree.
  EnsureSurface(*Find(root));
  w = Find(hwnd);
  ps->rcPaint = w->update;
  ps->fErase = w->erase;
  w->update = Rect{};
  w->erase = false;
  const Point origin = internal::ClientOriginInSurface(hwnd);
  Rect clip = internal::VisibleClientInSurface(hwnd).Intersect(
      ps->rcPaint.Offset(origin.x, origin.y));
  // An empty clip becomes a zero-size clip at the origin, and the checks below then clip
  // everything away.
  if (clip.IsEmpty()) clip = Rect{origin.x, origin.y, origin.x, origin.y};
  Dc dc = Dc::ForSurface(Find(root)->surface, origin, clip);
  if (clip.IsEmpty() || clip.Width() == 0) {
    dc.SelectClipRect(nullptr);
    Rect none{0, 0, 0, 0};
    dc.IntersectClipRect(none);
  }
  if (ps->fErase) {
    // fErase stays true only when the erase handler answered 0, that is, when it did not erase.
    ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WParam>(&dc), 0) == 0;
  }
  return dc;
}

bool EndPaint(Hwnd hwnd, const PaintStruct&) {
  if (Find(hwnd) == nullptr) return false;
  internal::NotifyPainted(hwnd);
  return true;
}

// Draws into the visible client area outside of painting, without touching the update area.
Dc GetDC(Hwnd hwnd) {
  if (Find(hwnd) == nullptr) return Dc::ForSurface(std::make_shared<Bitmap>(1, 1));
  const Hwnd root = GetAncestorRoot(hwnd);
  EnsureSurface(*Find(root));
  Rect clip = internal::VisibleClientInSurface(hwnd);
  const Point origin = internal::ClientOriginInSurface(hwnd);
  Dc dc = Dc::ForSurface(Find(root)->surface, origin, clip);
  if (clip.IsEmpty()) {
    Rect none{0, 0, 0, 0};
    dc.IntersectClipRect(none);
  }
  return dc;
}

// Covers the whole window, frame included, with its origin at the window's corner and clipped by
// the ancestors.
Dc GetWindowDC(Hwnd hwnd) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return Dc::ForSurface(std::make_shared<Bitmap>(1, 1));
  const Hwnd root = GetAncestorRoot(hwnd);
  EnsureSurface(*Find(root));
  w = Find(hwnd);
  const Point origin = internal::WindowOriginInSurface(*w);
  Rect clip = internal::VisibleWindowInSurface(*w);
  Dc dc = Dc::ForSurface(Find(root)->surface, origin, clip);
  if (clip.IsEmpty()) {
    Rect none{0, 0, 0, 0};
    dc.IntersectClipRect(none);
  }
  return dc;
}

// A child gets its top-level window's surface.
BitmapPtr GetWindowSurface(Hwnd hwnd) {
  const Hwnd root = GetAncestorRoot(hwnd);
  WindowRecord* w = Find(root);
  if (w == nullptr) return nullptr;
  EnsureSurface(*w);
  return w->surface;
}

void SetWindowFont(Hwnd hwnd, FontPtr font, bool redraw) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return;
  w->font = std::move(font);
  // The record keeps the FontPtr; WM_SETFONT carries only its raw pointer.
  SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WParam>(Find(hwnd) ? Find(hwnd)->font.get() : nullptr),
              redraw ? 1 : 0);
  if (redraw) InvalidateRect(hwnd, nullptr, true);
}

FontPtr GetWindowFont(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  return w == nullptr ? nullptr : w->font;
}

FontPtr FontForWindow(Hwnd hwnd) {
  if (FontPtr f = GetWindowFont(hwnd)) return f;
  // Falls back to the stock GUI font, fetched once for the process.
  static const FontPtr fallback = GetStockFont(kDefaultGuiFont);
  return fallback;
}

bool MessageBeep(uint32_t type) {
  // Nothing sounds: the type is only recorded, and LastMessageBeep reads it back.
  S().last_beep = type;
  return true;
}

uint32_t LastMessageBeep() { return S().last_beep; }

}  // namespace xb::gui
