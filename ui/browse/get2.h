// TGet2: the entry field of the editing browse's cell editor. Up, Down and Tab end the edit as
// Enter does: the key is handed to the dialog manager as Enter, which presses the dialog's
// default button. Every other key is the entry field's (TGet).
#pragma once

#include "ui/kit/get.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TGet2 : public TGet {
 public:
  const ClassInfo& Class() const override;
  // Up and Down: Enter; any other key: TGet's.
  bool KeyDown(int key, gui::LParam flags) override;
  // Tab: Enter; any other character: TGet's.
  bool KeyChar(int key, gui::LParam flags) override;
  // The dialog manager keeps Tab for itself unless the field asks for it: TGet2 asks.
  gui::LResult GetDlgCode(gui::LResult own) override;

  static bool lRegistered;

 private:
  // Enter, as the dialog manager takes it from the field.
  void PassEnter();
};

// Registers TGET2 (an object to send New / ReDefine to).
void RegisterGet2Functions(FunctionTable& table);

}  // namespace xb::ui
