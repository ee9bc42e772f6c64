// What a window keeps: its text, its words (GetWindowLong), named properties, its procedure
// (subclassing) and its font.
#include <algorithm>

#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"

namespace xb::gui {

using internal::Find;
using internal::WindowRecord;

// Returns false for an unknown handle without sending anything. The text is copied into a
// std::string so that the pointer sent with WM_SETTEXT ends in a NUL, which a string_view need
// not. The result is whether the window procedure answered nonzero.
bool SetWindowText(Hwnd hwnd, std::string_view text) {
  if (Find(hwnd) == nullptr) return false;
  const std::string copy(text);
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LParam>(copy.c_str())) != 0;
}

std::string GetWindowText(Hwnd hwnd) {
  if (Find(hwnd) == nullptr) return {};
  // A negative answer to WM_GETTEXTLENGTH counts as 0. The buffer gets one extra byte for the
  // terminating NUL.
  const auto n = static_cast<size_t>(std::max<LResult>(0, SendMessage(hwnd, WM_GETTEXTLENGTH)));
  std::string buf(n + 1, '\0');
  const auto got = static_cast<size_t>(std::max<LResult>(
      0, SendMessage(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LParam>(buf.data()))));
  // The text is cut to the smaller of the reported length and the count WM_GETTEXT says it copied.
  // For example, a length of 5 with a reply of 7 keeps 5 characters, and a reply of 2 keeps 2.
  buf.resize(std::min(got, n));
  return buf;
}

int GetWindowTextLength(Hwnd hwnd) {
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH));
}

// An unknown handle or an unknown index gives 0, which cannot be told apart from a stored 0.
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

namespace {

// The style word keeps WS_VISIBLE as ShowWindow set it; the frame is drawn again.
intptr_t ReplaceStyle(WindowRecord& w, uint32_t value) {
  const auto old = static_cast<intptr_t>(w.style);
  // For example, on a visible window a value without WS_VISIBLE leaves it visible. On a hidden
  // window a value with WS_VISIBLE leaves it hidden.
  w.style = (value & ~WS_VISIBLE) | (w.style & WS_VISIBLE);
  w.nc_dirty = true;
  return old;
}

// Unlike the style, the extended style is stored whole, with no bit kept back.
intptr_t ReplaceExStyle(WindowRecord& w, uint32_t value) {
  const auto old = static_cast<intptr_t>(w.ex_style);
  w.ex_style = value;
  w.nc_dirty = true;
  return old;
}

// Returns the old value widened to intptr_t and stores the new one cast to the field's own type.
template <typename T>
intptr_t Replace(T& field, intptr_t value) {
  const auto old = static_cast<intptr_t>(field);
  field = static_cast<T>(value);
  return old;
}

}  // namespace

// Returns the previous value of the word, or 0 for an unknown handle or index.
intptr_t SetWindowLong(Hwnd hwnd, int index, intptr_t value) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return 0;
  switch (index) {
    case GWL_ID: return Replace(w->id, value);
    case GWL_STYLE: return ReplaceStyle(*w, static_cast<uint32_t>(value));
    case GWL_EXSTYLE: return ReplaceExStyle(*w, static_cast<uint32_t>(value));
    case GWL_USERDATA: return Replace(w->user_data, value);
    case DWL_MSGRESULT: return Replace(w->msg_result, value);
    default: return 0;
  }
}

int GetDlgCtrlID(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  // A top-level window answers 0 even when a GWL_ID has been set on it.
  return (w == nullptr || !w->IsChild()) ? 0 : w->id;
}

bool SetProp(Hwnd hwnd, std::string_view name, intptr_t value) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return false;
  // Names are keyed upper-cased, so "Tag" and "TAG" are one property. Setting a name again
  // overwrites its value.
  w->props[internal::ClassKey(name)] = value;
  return true;
}

intptr_t GetProp(Hwnd hwnd, std::string_view name) {
  const WindowRecord* w = Find(hwnd);
  if (w == nullptr) return 0;
  const auto it = w->props.find(internal::ClassKey(name));
  return it == w->props.end() ? 0 : it->second;
}

// Returns the value it removed. A missing name gives 0, the same as a stored 0.
intptr_t RemoveProp(Hwnd hwnd, std::string_view name) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return 0;
  const auto it = w->props.find(internal::ClassKey(name));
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
  // An empty procedure is refused: the current one stays and the result is nullptr.
  if (w == nullptr || !proc) return nullptr;
  WndProcPtr old = w->proc;
  w->proc = std::make_shared<const WndProc>(std::move(proc));
  // The old procedure is handed back so the caller can pass messages on to it through
  // CallWindowProc.
  return old;
}

LResult CallWindowProc(const WndProcPtr& proc, Hwnd hwnd, uint32_t msg, WParam w, LParam l) {
  // Without a procedure, the message goes to DefWindowProc.
  if (!proc) return DefWindowProc(hwnd, msg, w, l);
  // The extra reference keeps the procedure alive while it runs, even if the reference passed in
  // belongs to a record whose procedure the handler replaces.
  const WndProcPtr keep = proc;
  return (*keep)(hwnd, msg, w, l);
}

void SetWindowFont(Hwnd hwnd, FontPtr font, bool redraw) {
  WindowRecord* w = Find(hwnd);
  if (w == nullptr) return;
  // The font is stored before WM_SETFONT so the handler already sees it through GetWindowFont.
  // wParam carries the raw font pointer from the record, and lParam carries the redraw flag.
  w->font = std::move(font);
  SendMessage(hwnd, WM_SETFONT,
              reinterpret_cast<WParam>(Find(hwnd) ? Find(hwnd)->font.get() : nullptr),
              redraw ? 1 : 0);
  if (redraw) InvalidateRect(hwnd, nullptr, true);
}

FontPtr GetWindowFont(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  return w == nullptr ? nullptr : w->font;
}

void SetWindowIcon(Hwnd hwnd, IconPtr icon) {
  WindowRecord* w = Find(hwnd);
  // Setting the same icon again does nothing. The frame is marked for redrawing only when every
  // WS_CAPTION bit is set, because the caption is where the icon shows.
  if (w == nullptr || w->icon == icon) return;
  w->icon = std::move(icon);
  if ((w->style & WS_CAPTION) == WS_CAPTION) w->nc_dirty = true;
}

IconPtr GetWindowIcon(Hwnd hwnd) {
  const WindowRecord* w = Find(hwnd);
  return w == nullptr ? nullptr : w->icon;
}

FontPtr FontForWindow(Hwnd hwnd) {
  if (FontPtr f = GetWindowFont(hwnd)) return f;
  // The stock font is fetched once, on first use, and shared by every window that has no font of
  // its own.
  static const FontPtr fallback = GetStockFont(kDefaultGuiFont);
  return fallback;
}

}  // namespace xb::gui
