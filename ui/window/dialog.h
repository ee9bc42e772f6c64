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
//  - answers the control-centre and test-tool messages as TWindow does;
//  - builds a dialog without template from its controls (cToChar: each control an item of an
//    in-memory template), so the controls made on it get their windows with the dialog;
//  - gives a click to the menu first, then checks the valid block of the control that loses the
//    focus before the clicked control gets the click (a cancel control is let through);
//  - opens the object inspector on Ctrl + the middle button, and the context help of a control.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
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
    bool vbx = false;                           // VBX support (not available: a notice)
    gui::BrushPtr brush;                        // classic look only
    gui::IconPtr icon;
    std::string bmp_fondo;                      // cBmpFondo: stored, never read
  };
  // Define's arguments: the set-up of New without template, controls or owner.
  struct DefineOptions {
    int top = 0, left = 0, bottom = 0, right = 0;  // used unchanged
    std::string title;
    uint32_t style = 0;
    bool vbx = false;
    gui::ColorRef clr_text = 0;
    gui::ColorRef clr_pane = 12632256;  // silver
    gui::BrushPtr brush;
    std::string bmp_fondo;
  };
  struct ActivateOptions {
    bool centered = false;
    std::function<bool()> valid;
    bool modal = true;
    std::function<bool(TDialog&)> init;  // false from it: no initial focus
    std::function<bool()> when;          // false: the dialog is not shown, nResult 2
    std::function<gui::LResult(gui::Dc&, const gui::PaintStruct&)> painted;
    Value l_clicked, moved, r_clicked;   // blocks kept on the dialog (bLClicked, bMoved, bRClicked)
  };

  static std::shared_ptr<TDialog> New(const Options& options);
  // The set-up of New on an existing object (TDIALOG():New(...) from an expression).
  void Setup(const Options& options);
  // Define: the same set-up without a controls list, template or owner.
  static std::shared_ptr<TDialog> Define(const DefineOptions& options);
  void SetupDefine(const DefineOptions& options);

  const ClassInfo& Class() const override;
  static const ClassInfo& DialogClass();
  // Close, Initiate, Display, Help, cToChar (the template as a resource script, which cResData
  // takes back) and QueryEndSession by name (window_by_name.cpp).
  static void AddNamedDialogMethods(ClassInfo& c);

  // Shows the dialog. Modal: returns when it has ended, nResult holding the result (2 for Esc
  // or the close box). A template that cannot be found or built raises "Cannot create Dialog
  // Box" through the error handler.
  void Activate(const ActivateOptions& options);
  // Ends the dialog with `result`; false when the valid block refuses.
  bool End(int result = 2) override;

  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override;
  gui::LResult Command(gui::WParam w, gui::LParam l) override;
  gui::LResult CtlColor(gui::Hwnd control, gui::Dc* dc) override;
  // A dialog's nTop..nRight give its client area (its template's size); none for one whose
  // template comes from the resources.
  std::optional<gui::Size> OwnerPlannedClientSize() const override;
  gui::LResult KeyChar(int key, gui::LParam flags) override;
  gui::LResult DefaultHandling(uint32_t msg, gui::WParam w, gui::LParam l) override;
  gui::LResult SysCommand(gui::WParam w, gui::LParam l) override;
  void ControlFocused(TControl* control, gui::Hwnd previous) override;
  // The dialog manager places the focus: GotFocus only records it and runs bGotFocus.
  void GotFocus() override;
  gui::LResult MouseMove(int row, int col, gui::WParam keys) override;
  void SetFont(std::shared_ptr<kit::TFont> font) override;
  // The modeless dialog's WM_CLOSE: asks bValid, stores the result, hides and destroys itself.
  // False (the message left to the default handling) for a modal dialog.
  bool Close(int result);
  // The base class's destruction; true for a modeless dialog.
  bool Destroy() override;

  // The in-memory template: the dialog's box in dialog units relative to `parent`'s window
  // rectangle, its title (padded with a blank to an even length) and style, then one item per
  // control in the controls list.
  gui::DialogTemplate cToChar(gui::Hwnd parent) const;
  // The handle of the child with that id (0 when none).
  gui::Hwnd GetItem(int id) const;
  // The first enabled direct child other than `except` whose text has "&" before `ch` (any
  // case); for a label, the next window after it that is not a label. 0 when none.
  gui::Hwnd GetHotPos(int ch, gui::Hwnd except) const;
  // Docks the dialog along the top of its parent's client area.
  void AdjTop();
  // Posts the kit's change-focus message to the dialog.
  void ChangeFocus();
  // Makes `control` the dialog's client: it fills the client area, now and on every resize.
  void SetControl(std::shared_ptr<TControl> control);
  // The context help of the control at `hwnd` (its help id, else the dialog's): clears
  // lHelpIcon and shows the topic through the help hook.
  void Help(gui::Hwnd hwnd, gui::LParam l);
  // F1 on a control of the dialog: the control's context help.
  bool ControlHelp(TControl* control) override;
  // A NIL lHelpIcon becomes true; true gives the caption its help button (WS_EX_CONTEXTHELP).
  void Help95();
  // WM_QUERYENDSESSION: the dialog ends.
  bool QueryEndSession();
  void VbxFireEvent() {}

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
  std::optional<bool> lHelpIcon;  // nullopt: NIL
  uint32_t nPaintCount = 0;
  gui::BrushPtr oBrushGiven;
  std::string cBmpFondo;
  std::string cMsgInfo;
  bool lBmpFondo = true;
  bool lVbx = false;
  int nLastID = 0;
  std::optional<gui::ResourceName> cOResName;
  // A template used instead of the one cToChar builds (cResData).
  std::optional<gui::DialogTemplate> cResData;
  // cResData by name: the template's text as a resource script writes it ("100 DIALOG 0, 0,
  // 200, 100 ... BEGIN ... END"). A text that is no such template leaves no template (false).
  bool SetResData(std::string_view script);
  std::string cResDataText;

 private:
  void ApplyLook(gui::ColorRef text, gui::ColorRef pane, gui::BrushPtr brush);
  void FinishSetup();
  bool from_template_ = false;
  std::weak_ptr<TControl> focus_before_;
  std::function<bool()> init_;
  // The brushes of the entry colours of the flat look, by colour.
  std::map<gui::ColorRef, gui::BrushPtr> entry_brushes_;
};

// The shared hollow brush of the flat look's dialogs (made when the first such dialog starts),
// the dialog background picture (nothing loads one: HFONDO is 0) and their release.
void GETFONDO(TDialog& dialog);
gui::BrushPtr GETTRANSP();
void RELEASEFONDO();
// Releases the kit's shared resources and the shared bitmap strips (for a hosting program).
void XRESALLFREE();

// The most modeless dialogs with controls that can be open at once.
inline constexpr int kMaxModelessDialogs = 32;
// What ending a dialog collects of the runtime's memory: the heap its freed values left.
void CollectRuntimeMemory();

}  // namespace xb::ui
