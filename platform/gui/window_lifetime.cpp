// Creation and destruction of windows. Destruction is immediate for the program (the handle is
// invalid at once) and deferred for the memory: the record goes when the loop next sweeps, so a
// handler may destroy the window whose message it is handling.
#include <algorithm>

#include "platform/gui/timer.h"
#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"
#include "platform/gui/menu_internal.h"

namespace xb::gui {

using internal::Find;
using internal::WindowRecord;

namespace {

// The record of a new window, before it has a handle.
std::unique_ptr<WindowRecord> NewRecord(const std::shared_ptr<const internal::ClassRecord>& cls,
                                        uint32_t ex_style, std::string_view text,
                                        uint32_t style, Rect rect, Hwnd parent, int id) {
  // The record starts hidden because WS_VISIBLE is masked off; CreateWindowEx shows it after the
  // create messages if the caller asked for WS_VISIBLE.
  auto rec = std::make_unique<WindowRecord>();
  rec->cls = cls;
  rec->proc = cls->proc;
  rec->style = style & ~WS_VISIBLE;
  rec->ex_style = ex_style;
  rec->cursor = cls->cursor;
  // A child keeps `parent` and `id`. A top-level window given a parent instead gets as owner the
  // root of that parent, so naming a child control makes its top-level window the owner.
  if (style & WS_CHILD) {
    rec->parent = parent;
    rec->id = id;
  } else if (parent != 0) {
    rec->owner = GetAncestorRoot(parent);
  }
  rec->text = std::string(text);
  rec->rect = rect;
  return rec;
}

// WM_NCCREATE and WM_CREATE; false when the procedure refused the window.
bool SendCreateMessages(Hwnd h, CreateStruct& cs) {
  // The && short-circuit means WM_CREATE is sent only when WM_NCCREATE returned nonzero; a
  // WM_CREATE answer of -1 refuses the window.
  return internal::CallProc(h, WM_NCCREATE, 0, reinterpret_cast<LParam>(&cs)) != 0 &&
         internal::CallProc(h, WM_CREATE, 0, reinterpret_cast<LParam>(&cs)) != -1;
}

void DestroyOwnedWindows(Hwnd hwnd) {
  // Handles are collected first, then destroyed, so the walk over top_levels is finished before
  // DestroyWindow's handlers run.
  std::vector<Hwnd> owned;
  for (Hwnd top : internal::WindowRegistry().top_levels) {
    if (WindowRecord* t = Find(top); t != nullptr && t->owner == hwnd) owned.push_back(top);
  }
  for (Hwnd o : owned) DestroyWindow(o);
}

}  // namespace

Hwnd CreateWindowEx(uint32_t ex_style, std::string_view class_name, std::string_view text,
                    uint32_t style, int x, int y, int width, int height, Hwnd parent, int id,
                    void* create_param) {
  internal::EnsureBuiltinClasses();
  internal::WindowRegistryState& reg = internal::WindowRegistry();
  auto cls_it = reg.classes.find(internal::ClassKey(class_name));
  if (cls_it == reg.classes.end()) return 0;
  const bool child = (style & WS_CHILD) != 0;
  // A child needs a live parent; for a top-level window the parent is optional but must exist if
  // given.
  if (child && Find(parent) == nullptr) return 0;
  if (!child && parent != 0 && Find(parent) == nullptr) return 0;

  // CW_USEDEFAULT in x places the window at (20, 20), overriding any y; in width it gives 400 x
  // 300, ignoring height.
  if (x == CW_USEDEFAULT) x = y = 20;
  if (width == CW_USEDEFAULT) {
    width = 400;
    height = 300;
  }
  // Negative sizes collapse to zero, so x = 10 and width = -5 give left = right = 10.
  const Rect rect{x, y, x + std::max(0, width), y + std::max(0, height)};
  const Hwnd h = internal::AllocateHandle(
      NewRecord(cls_it->second, ex_style, text, style, rect, parent, id));
  if (h == 0) return 0;
  if (child) {
    Find(parent)->children.push_back(h);  // created last = last in tab order
  } else {
    reg.top_levels.insert(reg.top_levels.begin(), h);
    internal::EnsureSurface(*Find(h));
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
  // The record is already registered here, so a refused window goes through the full DestroyWindow
  // sequence before 0 is returned.
  if (!SendCreateMessages(h, cs)) {
    DestroyWindow(h);
    return 0;
  }
  // Create handlers may destroy the window, so every step from here rechecks the handle.
  if (Find(h) == nullptr) return 0;
  const Rect c = GetClientRect(h);
  SendMessage(h, WM_SIZE, SIZE_RESTORED, MakeLParam(c.Width(), c.Height()));
  if (WindowRecord* w = Find(h)) {
    SendMessage(h, WM_MOVE, 0, MakeLParam(w->rect.left, w->rect.top));
  }
  // Children are shown with SW_SHOWNA, which does not activate them.
  if (style & WS_VISIBLE) ShowWindow(h, child ? SW_SHOWNA : SW_SHOW);
  return Find(h) != nullptr ? h : 0;
}

bool DestroyWindow(Hwnd hwnd) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return false;
  // A destroy already under way, such as one started from a WM_DESTROY handler, returns true
  // without repeating the sequence.
  if (w->destroying) return true;
  w->destroying = true;
  if (w->style & WS_VISIBLE) ShowWindow(hwnd, SW_HIDE);
  // Windows owned by this one go first.
  if (!Find(hwnd)->IsChild()) DestroyOwnedWindows(hwnd);
  internal::DropFocusFrom(hwnd);
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  if (WindowRecord* again = Find(hwnd)) {
    // The child list is copied because destroying each child edits the parent's vector.
    const std::vector<Hwnd> children = again->children;
    for (Hwnd c : children) DestroyWindow(c);
  }
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  w = Find(hwnd);
  if (w == nullptr) return true;
  KillWindowTimers(hwnd);
  internal::ForgetWindowMenus(hwnd);
  // Focus is dropped again once the WM_DESTROY and WM_NCDESTROY handlers have run.
  internal::DropFocusFrom(hwnd);
  if (!w->IsChild()) internal::ActivateSomeoneElse(hwnd);
  w = Find(hwnd);
  if (w == nullptr) return true;
  internal::RemoveFromZOrder(*w);
  // Only the handle is released here; the record itself stays until the loop's sweep.
  w->destroyed = true;
  internal::ReleaseHandle(hwnd);
  internal::NotifyDestroyed(hwnd);
  return true;
}

void DestroyAllWindows() {
  // The list is copied because each DestroyWindow edits it. Sweep then frees the records, and the
  // focus state is reset.
  const std::vector<Hwnd> tops = internal::WindowRegistry().top_levels;
  for (Hwnd h : tops) DestroyWindow(h);
  internal::Sweep();
  internal::FocusOwners() = internal::FocusState{};
}

}  // namespace xb::gui
