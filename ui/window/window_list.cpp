// The window list and the registry of window objects: every live window of our classes by handle,
// the list's slots (GETALLWIN, NWINDOWS, OWNDFROMHWND), the main and default windows (WNDMAIN,
// SETWNDDEFAULT, GETWNDDEFAULT), WNDPARENTS, READVAR, and the registration of window.h's
// functions by name.
#include <unordered_map>
#include <utility>

#include "platform/gui/message.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/window/dialog.h"
#include "ui/window/window.h"
#include "ui/window/window_registry.h"

namespace xb::ui {
namespace window_registry {
namespace {

// The module's window state in one object: the window list is declared last so that it goes
// first at exit, while the handle map that the windows' destructors touch still exists.
struct Registry {
  // Handle -> object, for every window of our classes (linked or not: a modal dialog is not in
  // the window list but its messages must still find it).
  std::unordered_map<gui::Hwnd, TWindow*> handles;
  // Shared owners of the linked windows. UnLink resets a slot to null instead of erasing it, so
  // the vector never shrinks here. NWINDOWS counts the empty slots too, and GETALLWIN reports each
  // empty slot as 0.
  std::vector<std::shared_ptr<TWindow>> list;
};

// The registry lives in a slot of the current context, so each accessor below reaches the same
// object through CurrentContext() rather than through a global.
constinit ContextSlot<Registry> kWindowRegistrySlot("window objects");
Registry& WindowRegistry() { return CurrentContext().Get(kWindowRegistrySlot); }

// Holds the default window as a plain pointer that does not own it. SETWNDDEFAULT writes it and
// GETWNDDEFAULT reads it.
struct DefaultWindowHeld {
  TWindow* value = nullptr;
};
constinit ContextSlot<DefaultWindowHeld> kDefaultWindowSlot("default window");

// A weak reference: it does not keep the main window alive, so WNDMAIN gives null once the last
// owner lets the window go.
constinit ContextSlot<std::weak_ptr<TWindow>> kMainWindowSlot("main window");

}  // namespace

// The accessors return references, so callers change the registry in place, as AttachHandle, Link
// and UnLink do.
std::unordered_map<gui::Hwnd, TWindow*>& Handles() { return WindowRegistry().handles; }
std::vector<std::shared_ptr<TWindow>>& WindowList() { return WindowRegistry().list; }
TWindow*& DefaultWindow() { return CurrentContext().Get(kDefaultWindowSlot).value; }
std::weak_ptr<TWindow>& MainWindow() { return CurrentContext().Get(kMainWindowSlot); }

}  // namespace window_registry

using window_registry::DefaultWindow;
using window_registry::Handles;
using window_registry::MainWindow;
using window_registry::WindowList;

// Uses find rather than operator[], so looking up an unknown handle does not insert a null entry.
// The answer is null for any handle never attached.
TWindow* TWindow::FromHwnd(gui::Hwnd hwnd) {
  auto it = Handles().find(hwnd);
  return it == Handles().end() ? nullptr : it->second;
}

// The handle is stored even when it is 0, which clears hWnd, but only a nonzero handle enters the
// map. An icon set before the window had a handle is applied here.
void TWindow::AttachHandle(gui::Hwnd hwnd) {
  hWnd = hwnd;
  if (hwnd == 0) return;
  Handles()[hwnd] = this;
  if (oIcon != nullptr) gui::SetWindowIcon(hwnd, oIcon);
}

// Requires the window to be owned by a shared_ptr, since shared_from_this needs an owner. Linking
// twice is harmless, and the first empty slot is reused before the list grows. With the list [A,
// null, B], linking C gives [A, C, B], and linking A again changes nothing.
void TWindow::Link() {
  auto self = std::static_pointer_cast<TWindow>(shared_from_this());
  for (auto& slot : WindowList()) {
    if (slot == self) return;
  }
  for (auto& slot : WindowList()) {
    if (slot == nullptr) {
      slot = self;
      return;
    }
  }
  WindowList().push_back(self);
}

// Empties every slot that holds this window but leaves the list's length and the handle map
// unchanged.
void TWindow::UnLink() {
  for (auto& slot : WindowList()) {
    if (slot.get() == this) slot.reset();
  }
}

namespace {

// A window's parent chain as WNDPARENTS reads it.
std::vector<gui::Hwnd> ParentChain(gui::Hwnd h) {
  // Walks up from h, collecting each handle. A window whose class contains BROWSE ends the walk
  // without being added. A parentless "#32770" window, a TMDICHILD or a TWINDOW is added and then
  // ends the walk. A handle of 0 gives an empty chain.
  std::vector<gui::Hwnd> chain;
  while (h != 0) {
    const std::string cls = ToUpper(gui::GetClassName(h));
    if (cls.find("BROWSE") != std::string::npos) break;
    chain.push_back(h);
    const gui::Hwnd parent = gui::GetParent(h);
    if ((parent == 0 && cls == "#32770") || cls == "TMDICHILD" || cls == "TWINDOW") break;
    h = parent;
  }
  return chain;
}

}  // namespace

// True when the two chains share any handle. The check compares every pair, and a zero handle on
// either side gives false. A button and an edit field on the same dialog both reach the dialog, so
// they answer true.
bool WNDPARENTS(gui::Hwnd a, gui::Hwnd b) {
  const std::vector<gui::Hwnd> ca = ParentChain(a), cb = ParentChain(b);
  for (gui::Hwnd x : ca) {
    for (gui::Hwnd y : cb) {
      if (x == y) return true;
    }
  }
  return false;
}

const std::vector<std::shared_ptr<TWindow>>& GETALLWIN() { return WindowList(); }

// Counts slots, including emptied ones, so after UnLink the number does not drop.
int NWINDOWS() { return static_cast<int>(WindowList().size()); }

// Searches only the window list, so a window that is attached but not linked is not found here,
// though FromHwnd finds it. A handle of 0 always gives null.
std::shared_ptr<TWindow> OWNDFROMHWND(gui::Hwnd hwnd) {
  for (const auto& slot : WindowList()) {
    if (slot != nullptr && slot->hWnd == hwnd && hwnd != 0) return slot;
  }
  return nullptr;
}

std::shared_ptr<TWindow> WNDMAIN() { return MainWindow().lock(); }

// A null pointer clears the default. The owner lookup installed here reads the default when a
// control asks for one, so it always sees the latest value set.
void SETWNDDEFAULT(TWindow* window) {
  DefaultWindow() = window;
  // New controls without an owner go on this window.
  SetDefaultOwnerLookup([]() -> ControlOwner* { return GETWNDDEFAULT(); });
}

TWindow* GETWNDDEFAULT() { return DefaultWindow(); }

uint32_t REGISTERWINDOWMESSAGE(std::string_view name) { return gui::RegisterWindowMessage(name); }

// Strict comparisons: a width of 1280 gives 1, 1000 or 800 gives 2, and 640 gives 3.
int NRES() {
  const int width = gui::GetSystemMetrics(gui::SM_CXSCREEN);
  return width > 1000 ? 1 : width > 700 ? 2 : 3;
}

// Gives an empty Value when nothing has focus. A linked TGET window holding the focus is preferred
// over a focused control.
Value READVAR() {
  const gui::Hwnd focus = gui::GetFocus();
  if (focus == 0) return Value();
  for (const auto& window : GETALLWIN()) {
    if (window && window->hWnd == focus && window->ClassName() == "TGET") {
      return Value::FromObject(window);
    }
  }
  // The kit's entry fields are controls, not windows of the list: the focused one answers.
  if (TControl* control = TControl::FromHwnd(focus); control != nullptr && control->IsKindOf("TGET")) {
    return Value::FromObject(control->shared_from_this());
  }
  return Value();
}

// Each name maps to a lambda that converts Values, calls the function above and wraps the result.
// Non-text or non-number arguments fall back as each lambda shows.
void RegisterWindowObjectFunctions(FunctionTable& table) {
  table.Register("GETALLWIN", [](Args) -> Value {
    std::vector<Value> items;
    for (const auto& slot : GETALLWIN()) {
      // Empty slots become 0 so that positions in the array match the list's slots.
      items.push_back(slot ? Value::FromObject(slot) : Value::Int(0));
    }
    return Value::NewArray(std::move(items));
  });
  table.Register("NWINDOWS", [](Args) -> Value { return Value::Int(NWINDOWS()); });
  table.Register("REGISTERWINDOWMESSAGE", [](Args args) -> Value {
    // A name that is not text returns 0 without registering anything.
    return Value::Int(args[0].IsText() ? REGISTERWINDOWMESSAGE(args[0].text()) : 0);
  });
  table.Register("NRES", [](Args) -> Value { return Value::Int(NRES()); });
  // These also add the drop-info, default-window and font functions and the event functions.
  RegisterWindowRoleFunctions(table);
  RegisterWindowEventFunctions(table);
  table.Register("READVAR", [](Args) -> Value { return READVAR(); });
  // Class functions: an object to send New to.
  table.Register("TDIALOG", [](Args) -> Value { return Value::FromObject(std::make_shared<TDialog>()); });
  // The hosting product's balloon and menu-item drawing, as a plain program has them.
  table.Register("TC5TOOLTIP", [](Args) -> Value { return TC5TOOLTIP(); });
  // MENUDRAWITEMBLACK draws only when the number equals the address of the menu-item record being
  // drawn at that moment, and answers false otherwise.
  table.Register("MENUDRAWITEMBLACK", [](Args args) -> Value {
    return Value::Logical(MENUDRAWITEMBLACK(static_cast<gui::LParam>(args[0].AsNumber(0))));
  });
  table.Register("FILLSOLIDRECT",
                 [](Args args) -> Value { return FILLSOLIDRECT(args[0], args[1], args[2]); });
  // Nothing loads a background picture for dialogs, so these answer "none".
  table.Register("HFONDO", [](Args) -> Value { return Value::Int(0); });
  // The number is the object's address, and null gives 0.
  table.Register("GETTRANSP", [](Args) -> Value {
    return Value::Int(static_cast<int64_t>(reinterpret_cast<uintptr_t>(GETTRANSP().get())));
  });
  table.Register("RELEASEFONDO", [](Args) -> Value {
    RELEASEFONDO();
    return Value();
  });
  table.Register("XRESALLFREE", [](Args) -> Value {
    XRESALLFREE();
    return Value();
  });
  table.Register("WNDMAIN", [](Args) -> Value {
    auto main = WNDMAIN();
    return main ? Value::FromObject(main) : Value();
  });
  table.Register("OWNDFROMHWND", [](Args args) -> Value {
    auto w = OWNDFROMHWND(static_cast<gui::Hwnd>(args[0].AsNumber(0)));
    return w ? Value::FromObject(w) : Value();
  });
  table.Register("GETWNDDEFAULT", [](Args) -> Value {
    TWindow* w = GETWNDDEFAULT();
    return w ? Value::FromObject(w->shared_from_this()) : Value();
  });
  table.Register("SETWNDDEFAULT", [](Args args) -> Value {
    // An argument that is not an object, or not a TWindow, clears the default window.
    SETWNDDEFAULT(args[0].IsObject() ? dynamic_cast<TWindow*>(args[0].object().get()) : nullptr);
    return Value();
  });
  table.Register("WNDCREATEERROR", [](Args args) -> Value {
    WNDCREATEERROR(args[0].AsText(), args[1].AsText());
    return Value();
  });
  table.Register("REGISTERCLASS", [](Args args) -> Value {
    // A class name that is not text answers false without trying to register.
    if (!args[0].IsText()) return Value::Logical(false);
    return Value::Logical(REGISTERCLASS(args[0].text(), static_cast<uint32_t>(args[1].AsNumber(0))));
  });
  table.Register("SETCOLORMENUBAR", [](Args args) -> Value {
    return Value::Int(SETCOLORMENUBAR(static_cast<gui::Hwnd>(args[0].AsNumber(0)),
                                      static_cast<gui::Hmenu>(args[1].AsNumber(0)),
                                      static_cast<gui::ColorRef>(args[2].AsNumber(0)),
                                      args[3].AsLogical(false), args[4].AsText()));
  });
  table.Register("RESETMENUMETRICS", [](Args args) -> Value {
    RESETMENUMETRICS(static_cast<gui::Hmenu>(args[0].AsNumber(0)));
    return Value();
  });
  table.Register("LBLACKLOOK", [](Args) -> Value { return Value::Logical(LBLACKLOOK()); });
  // SETLOOK turns the main window's dark look on only for 2, turns it off for any other number,
  // and returns 0.
  table.Register("_SETLOOK", [](Args args) -> Value {
    return Value::Int(SETLOOK(static_cast<int>(args[0].AsNumber(0))));
  });
  table.Register("LDIRECTMODE", [](Args args) -> Value {
    // A non-logical argument passes no value at all rather than false.
    return Value::Logical(LDIRECTMODE(args[0].IsLogical() ? std::optional<bool>(args[0].logical())
                                                          : std::nullopt));
  });
  table.Register("WNDPARENTS", [](Args args) -> Value {
    return Value::Logical(WNDPARENTS(static_cast<gui::Hwnd>(args[0].AsNumber(0)),
                                     static_cast<gui::Hwnd>(args[1].AsNumber(0))));
  });
  table.Register("GETTOOLTIP", [](Args) -> Value { return Value::Int(GETTOOLTIP()); });
  table.Register("OINSPECT", [](Args args) -> Value {
    OINSPECT(args[0]);
    return Value();
  });
  table.Register("OINSPECT2", [](Args args) -> Value {
    OINSPECT2(args[0]);
    return Value();
  });
  // The block is copied into the callback, which evaluates it with the window object as its only
  // argument. Without a block, an empty function is passed.
  table.Register("MSGRUNHIDE", [](Args args) -> Value {
    const Value block = args[2];
    MSGRUNHIDE(args[0].IsText() ? std::string_view(args[0].text()) : "Please, wait...",
               args[1].IsText() ? std::string_view(args[1].text()) : "",
               block.IsBlock() ? std::function<void(TWindow&)>([block](TWindow& w) {
                 EvalValue(block, {Value::FromObject(w.shared_from_this())});
               })
                               : std::function<void(TWindow&)>());
    return Value();
  });
  // The third argument defaults to 4 when it is not a number.
  table.Register("MSGWAITHIDE", [](Args args) -> Value {
    MSGWAITHIDE(args[0].IsText() ? std::string_view(args[0].text()) : "Please, wait...",
                args[1].IsText() ? std::string_view(args[1].text()) : "",
                args[2].IsNumber() ? args[2].num() : 4);
    return Value();
  });
  // Always answers false.
  table.Register("__LFONDO", [](Args) -> Value { return Value::Logical(false); });
}

}  // namespace xb::ui
