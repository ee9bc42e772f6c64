// TDialog: the system's dialog class, on TWindow. A dialog comes from a template of the current
// resource module (by name or number) or is built in memory, and runs modal (its own loop; the
// caller waits) or modeless. Beyond an ordinary dialog it:
//  - paints the fixed flat background 13292503 when the classic look is off, whatever background
//    was asked for;
//  - widens every template dialog by 1.164609: the dialog and each direct child get that factor
//    on their left and width, keeping top and height;
//  - runs its start action (bStart) once, on the first paint, after painting: the action is
//    cleared before it runs, so paints during it (it may let pending messages run) only repaint;
//  - asks its valid block before any close (Esc, Alt+F4, End) and stays open while it says no;
//  - answers the control-centre and test-tool messages as TWindow does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/resource.h"
#include "ui/window/window.h"

namespace xb::ui {

// The flat look's dialog background (RGB 215, 211, 202).
inline constexpr gui::ColorRef kFlatDialogColor = 13292503;
// The widening of template dialogs.
inline constexpr double kTemplateWidening = 1.164609;

class TDialog : public TWindow {
 public:
  struct Options {
    int top = 0, left = 0, bottom = 10, right = 40;
    std::string title;                          // Windows-1252
    std::optional<gui::ResourceName> resource;  // the template; none: built in memory
    uint32_t style = 0;                         // 0: DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
    gui::ColorRef clr_text = 0;
    std::optional<gui::ColorRef> clr_pane;      // none: the system button face
    TWindow* owner = nullptr;
    bool pixel = false;
    std::shared_ptr<kit::TFont> font;
    int help_id = 0;
    int width = 0, height = 0;                  // not 0: pixel coordinates, right/bottom := them
  };
  struct ActivateOptions {
    bool centered = false;
    std::function<bool()> valid;
    bool modal = true;
    std::function<bool(TDialog&)> init;  // false from it: no initial focus
    std::function<bool()> when;          // false: the dialog is not shown, nResult 2
    std::function<gui::LResult(gui::Dc&, const gui::PaintStruct&)> painted;
  };

  static std::shared_ptr<TDialog> New(const Options& options);
  // The set-up of New on an existing object (TDIALOG():New(...) from an expression).
  void Setup(const Options& options);

  const ClassInfo& Class() const override;
  static const ClassInfo& DialogClass();

  // Shows the dialog. Modal: returns when it has ended, nResult holding the result (2 for Esc
  // or the close box). A template that cannot be found or built raises "Cannot create Dialog
  // Box" through the error handler.
  void Activate(const ActivateOptions& options);
  // Ends the dialog with `result`; false when the valid block refuses.
  bool End(int result = 2) override;

  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override;
  gui::LResult Command(gui::WParam w, gui::LParam l) override;
  gui::LResult CtlColor(gui::Hwnd control, gui::Dc* dc) override;
  gui::LResult KeyChar(int key, gui::LParam flags) override;
  gui::LResult DefaultHandling(uint32_t msg, gui::WParam w, gui::LParam l) override;

  // WM_INITDIALOG: binds the controls, widens a template dialog, centres. Returns whether the
  // window system should give the focus to the first control.
  bool Initiate(gui::Hwnd dlg);
  // WM_PAINT: paint, then the start action once.
  gui::LResult Display();

  // The activation nesting count (above 0 exactly while activations run).
  static int NestingCount();

  std::optional<gui::ResourceName> cResName;
  std::function<void()> bStart;
  bool lCentered = false;
  bool lModal = true;
  bool lModify = true;
  bool lValidEsc = false;
  bool lHelpIcon = false;
  int nHelpId = 0;
  uint32_t nPaintCount = 0;

 private:
  bool from_template_ = false;
  std::function<bool()> init_;
};

}  // namespace xb::ui
