/*
 * Reads the client rectangle of the main window's MDI client and offers each side as a direct call
 * and as a by-name function. Each call fetches the rectangle anew.
 */
#include "framework/data/dialogs/mdi_area.h"

#include "framework/data/dialogs/by_name.h"
#include "platform/gui/window.h"
#include "platform/xbase/function_table.h"
#include "ui/window/mdi_window.h"

namespace xb::framework {
namespace {

gui::Rect ClientArea() {
  const auto frame = std::dynamic_pointer_cast<ui::TMdiFrame>(MainWindow());
  // If the main window is not an MDI frame, has no client, or the client has no window yet, the
  // rectangle is empty and every side reads 0.
  if (frame == nullptr || frame->oWndClient == nullptr || frame->oWndClient->hWnd == 0) return {};
  return gui::GetClientRect(frame->oWndClient->hWnd);
}

}  // namespace

int NMDITOP() { return ClientArea().top; }
int NMDILEFT() { return ClientArea().left; }
int NMDIBOTTOM() { return ClientArea().bottom; }
int NMDIRIGHT() { return ClientArea().right; }

void RegisterMdiAreaFunctions(FunctionTable& table) {
  table.Register("NMDITOP", [](Args) -> Value { return Value::Int(NMDITOP()); });
  table.Register("NMDILEFT", [](Args) -> Value { return Value::Int(NMDILEFT()); });
  table.Register("NMDIBOTTOM", [](Args) -> Value { return Value::Int(NMDIBOTTOM()); });
  table.Register("NMDIRIGHT", [](Args) -> Value { return Value::Int(NMDIRIGHT()); });
}

}  // namespace xb::framework
