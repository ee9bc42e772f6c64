// TControl: the base of the kit's controls that the system places on its windows and dialogs
// (TMeter here; TSay and TBitmap in ui/look). A control object exists before its window: a
// control of a dialog template is bound to the dialog (ReDefine registers it with its owner) and
// gets its window handle when the dialog initialises (Initiate). The owner is reached through
// ControlOwner, which the system's window classes (ui/window) implement, so that the controls do
// not depend on them.
//
// Controls of the kit's own window classes ("TMeter", "TBitmap") find their object through the
// handle: Attach binds a window to its object and WindowProcFor routes the class's messages to
// the object's HandleEvent.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/xbase/object.h"
#include "platform/xbase/value.h"

namespace xb::ui {

class TControl;

// What a control asks of the window or dialog it lives on.
class ControlOwner {
 public:
  virtual ~ControlOwner() = default;
  // The owner's window; 0 while it has none.
  virtual gui::Hwnd OwnerHwnd() const = 0;
  // The owner's class name ("TDIALOG", "TWINDOW", ...).
  virtual std::string_view OwnerClassName() const = 0;
  // The owner's colours (Windows colour numbers) and brush (may be null).
  virtual gui::ColorRef OwnerClrText() const = 0;
  virtual gui::ColorRef OwnerClrPane() const = 0;
  virtual gui::BrushPtr OwnerBrush() const = 0;
  // The owner's font (may be null).
  virtual std::shared_ptr<kit::TFont> OwnerFont() const = 0;
  // Keeps the control for creation with the owner's window (a template dialog binds it then).
  virtual void DefControl(std::shared_ptr<TControl> control) = 0;
  // Keeps a control whose window already exists on the owner's window.
  virtual void AddControl(std::shared_ptr<TControl> control) = 0;
};

class TControl : public Object {
 public:
  ~TControl() override;

  const ClassInfo& Class() const override;
  static const ClassInfo& ControlClass();

  // Binds the control to its window in the dialog `dlg` (by nId) and reads its rectangle; a
  // kit class's window is attached so that its messages reach HandleEvent.
  virtual void Initiate(gui::Hwnd dlg);
  // Messages of a kit class's window. The default paints with Paint and leaves the rest to the
  // window system.
  virtual gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l);
  // Draws the control's client area.
  virtual void Paint(gui::Dc& dc) {}
  // Repaints now (nothing without a window).
  void Refresh();

  // The control's brush for the owner's control-colour answer (may be null).
  const gui::BrushPtr& Brush() const { return oBrush; }
  // SetColor: stores the colours and makes a brush of the pane colour.
  void SetColor(gui::ColorRef text, gui::ColorRef pane);
  int nWidth() const { return nRight - nLeft + 1; }
  int nHeight() const { return nBottom - nTop + 1; }

  // The object of a window attached below; nullptr when none.
  static TControl* FromHwnd(gui::Hwnd hwnd);
  // A window procedure for a kit class: messages go to the attached object.
  static gui::WndProc WindowProcFor();

  // Data (kit names).
  gui::Hwnd hWnd = 0;
  int nId = 0;
  int nTop = 0, nLeft = 0, nBottom = 0, nRight = 0;
  uint32_t nStyle = 0;
  Value nClrText;  // nil: the control has no text colour of its own
  Value nClrPane;  // nil: no pane colour of its own
  gui::BrushPtr oBrush;
  std::shared_ptr<kit::TFont> oFont;
  std::string cCaption;
  bool lClassic = false;
  bool lUpdate = false;
  bool lDrag = false;
  bool lCaptured = false;
  ControlOwner* oWnd = nullptr;  // borrowed: the owner holds its controls

 protected:
  void Attach();
  void Detach();
};

}  // namespace xb::ui
