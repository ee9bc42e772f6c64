/*
 * Makes a multi-line edit read-only from both keyboard and mouse while keeping selection and
 * copying. KeyChar swallows every character except Escape inside a modal dialog. KeyDown swallows
 * the paste, cut and delete keys and passes the rest to TMultiGet. RButtonDown replaces the edit's
 * context menu with one whose only enabled items copy the selection or select all. Class maps the
 * three handlers to script methods, which answer 0 when the handler returned true and 1 otherwise.
 */
#include "framework/services/multiget_ex.h"

#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/message.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "ui/kit/menu.h"
#include "ui/window/dialog.h"
#include "ui/window/window.h"

namespace xb::framework {
namespace {

constexpr int kEscapeChar = 27;
constexpr int kCtrlVKey = 'V', kCtrlXKey = 'X';
// The pop-up opens this far above the click, as the maker's menu always did.
constexpr int kMenuRise = 60;

// GetKeyState sets the sign bit while a key is down.
bool KeyIsDown(int vk) { return gui::GetKeyState(vk) < 0; }

}  // namespace

const ClassInfo& TMultiGetEx::Class() const {
  static const ClassInfo info =
      ClassInfo("TMULTIGETEX", &ui::TMultiGet::MultiGetClass())
          .Method("KeyChar",
                  [](Object& self, Args a) -> Value {
                    return Value::Int(static_cast<TMultiGetEx&>(self).KeyChar(
                                          static_cast<int>(a[0].AsNumber()), 0)
                                          ? 0
                                          : 1);
                  })
          .Method("KeyDown",
                  [](Object& self, Args a) -> Value {
                    return Value::Int(static_cast<TMultiGetEx&>(self).KeyDown(
                                          static_cast<int>(a[0].AsNumber()), 0)
                                          ? 0
                                          : 1);
                  })
          .Method("RButtonDown", [](Object& self, Args a) -> Value {
            static_cast<TMultiGetEx&>(self).RButtonDown(static_cast<int>(a[0].AsNumber()),
                                                        static_cast<int>(a[1].AsNumber()), 0);
            return Value::Int(0);
          });
  return info;
}

bool TMultiGetEx::KeyChar(int key, gui::LParam flags) {
  if (key == kEscapeChar) {
    // Escape is passed on only when the container is a modal dialog, so the dialog can close; in a
    // modeless dialog or a window it is swallowed.
    const auto* dialog = dynamic_cast<const ui::TDialog*>(oWnd);
    if (dialog != nullptr && dialog->lModal) return ui::TMultiGet::KeyChar(key, flags);
  }
  return true;
}

bool TMultiGetEx::KeyDown(int key, gui::LParam flags) {
  const bool shift = KeyIsDown(gui::VK_SHIFT), ctrl = KeyIsDown(gui::VK_CONTROL);
  // Ctrl+C is not listed and reaches TMultiGet, so copying still works; Delete is swallowed with
  // any modifier.
  if ((key == gui::VK_INSERT && shift) || (ctrl && (key == kCtrlVKey || key == kCtrlXKey)) ||
      key == gui::VK_DELETE) {
    return true;
  }
  return ui::TMultiGet::KeyDown(key, flags);
}

bool TMultiGetEx::RButtonDown(int row, int col, gui::WParam) {
  // Without a window handle there is nothing to show the menu for.
  if (hWnd == 0) return true;
  // The focus is taken and pending messages run, so the focus change lands before the selection is
  // read; if another control keeps the focus, no menu opens.
  if (gui::GetFocus() != hWnd) {
    SetFocus();
    gui::ProcessPendingMessages();
    if (gui::GetFocus() != hWnd) return true;
  }
  const gui::Hwnd edit = hWnd;
  const auto [from, to] = gui::GetEditSelection(edit);
  // Each action sends its message to the edit only when chosen, and checks the handle first
  // because the control may be gone by then.
  const auto send = [edit](uint32_t msg, gui::WParam w = 0, gui::LParam l = 0) {
    return Value::FromBlock(MakeNativeBlock([edit, msg, w, l](Args) {
      if (gui::IsWindow(edit)) gui::SendMessage(edit, msg, w, l);
      return Value();
    }));
  };
  // Held in oMenu so the menu lives while it is tracked; each click replaces it.
  oMenu = ui::TMenu::New(/*popup=*/true);
  const auto add = [this](std::string_view prompt, bool active, Value action) {
    oMenu->Add(ui::TMenuItem::New(prompt, {}, false, active, std::move(action)));
  };
  add("&Deshacer", false, send(gui::EM_UNDO));
  // An empty prompt is a separator.
  add("", true, {});
  add("Cor&tar", false, send(gui::WM_CUT));
  // Enabled only when the selection is not empty, that is, when its end lies past its start.
  add("&Copiar", to > from, send(gui::WM_COPY));
  add("&Pegar", false, send(gui::WM_PASTE));
  add("&Eliminar", false, send(gui::WM_CLEAR));
  add("", true, {});
  // Start 0 and end -1 select the whole text.
  add("Seleccionar to&do", true, send(gui::EM_SETSEL, 0, -1));
  // The dialog or window that holds the text tracks the menu: it draws the kit's pop-up items.
  auto* window = dynamic_cast<ui::TWindow*>(oWnd);
  // Without a container window, the menu opens relative to the edit itself.
  if (window == nullptr || window->hWnd == 0) {
    oMenu->Activate(row - kMenuRise, col, hWnd);
    return true;
  }
  // The point goes from the edit's client area through screen coordinates into the container's
  // client area; for example, a click at row 100, col 20 starts as (20, 40) in the edit.
  const gui::Point at =
      gui::ScreenToClient(window->hWnd, gui::ClientToScreen(hWnd, {col, row - kMenuRise}));
  oMenu->Activate(at.y, at.x, window->hWnd, window);
  return true;
}

void RegisterMultiGetExFunctions(FunctionTable& table) {
  // Each call creates a new control object.
  table.Register("TMULTIGETEX",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TMultiGetEx>()); });
}

}  // namespace xb::framework
