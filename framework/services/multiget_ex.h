// TMultiGetEx: a multi-line text that can be read, selected and copied but not changed. It is the
// kit's TMultiGet with every key that would change the text swallowed and a context menu of its
// own whose only working items are "&Copiar" (while text is selected) and "Seleccionar to&do".
#pragma once

#include <memory>
#include <string>

#include "platform/xbase/function_table.h"
#include "ui/kit/get.h"

namespace xb::ui {
class TMenu;
}

namespace xb::framework {

class TMultiGetEx : public ui::TMultiGet {
 public:
  const ClassInfo& Class() const override;

  // Escape (27) inside a modal dialog goes on (so that the dialog can close); every other
  // character is swallowed.
  bool KeyChar(int key, gui::LParam flags) override;
  // Shift+Insert, Ctrl+V, Ctrl+X and Delete are swallowed; other keys go to TMultiGet.
  bool KeyDown(int key, gui::LParam flags) override;
  // Takes the focus when it lacks it (pending messages are processed) and gives up when it still
  // lacks it; then the pop-up menu "&Deshacer", "Cor&tar", "&Copiar", "&Pegar", "&Eliminar",
  // "Seleccionar to&do" (only "&Copiar", while text is selected, and "Seleccionar to&do" enabled),
  // acting on the control, opened at (row - 60, col) of its client area.
  bool RButtonDown(int row, int col, gui::WParam keys) override;

  // The last pop-up menu (kept while it is tracked; for tests and inspection).
  std::shared_ptr<ui::TMenu> oMenu;
};

// Registers TMULTIGETEX (an object to send New / ReDefine to).
void RegisterMultiGetExFunctions(FunctionTable& table);

}  // namespace xb::framework
