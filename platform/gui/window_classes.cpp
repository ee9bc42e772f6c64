// Window classes: registration by name (without regard to case) and the built-in classes.
#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"
#include "platform/gui/menu_internal.h"

namespace xb::gui {
namespace internal {

// The flag is set before the three registrations, so any call back into this function while they
// run returns at once.
void EnsureBuiltinClasses() {
  WindowRegistryState& reg = WindowRegistry();
  if (reg.builtins_registered) return;
  reg.builtins_registered = true;
  RegisterControlClasses();
  RegisterDialogClass();
  RegisterMdiClientClass();
}

}  // namespace internal

bool RegisterClass(const WindowClass& wc) {
  // Built-ins are registered first so that a caller's class cannot take one of their names.
  internal::EnsureBuiltinClasses();
  if (!wc.proc || wc.name.empty()) return false;
  auto& classes = internal::WindowRegistry().classes;
  // Classes are keyed by ClassKey, so two spellings that differ only in case are one class. The
  // record keeps the name as given.
  const std::string key = internal::ClassKey(wc.name);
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

// Removes by the same key.
bool UnregisterClass(std::string_view name) {
  return internal::WindowRegistry().classes.erase(internal::ClassKey(name)) != 0;
}

// Built-ins are registered first, so their names count as registered even before any other call.
bool IsClassRegistered(std::string_view name) {
  internal::EnsureBuiltinClasses();
  return internal::WindowRegistry().classes.count(internal::ClassKey(name)) != 0;
}

// Gives the name as it was registered, not as the caller spelled it in CreateWindowEx.
std::string GetClassName(Hwnd hwnd) {
  const internal::WindowRecord* w = internal::Find(hwnd);
  return w == nullptr ? std::string() : w->cls->name;
}

}  // namespace xb::gui
