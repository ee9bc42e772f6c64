// TControl: the base of the kit's controls that the system places on its windows and dialogs. A
// control object exists before its window:
//  - a control of a dialog template is bound to the dialog (ReDefine registers it with its owner,
//    DefControl) and gets its window handle when the dialog initialises (Initiate, by id);
//  - a control made in code (New) at a row and column is created at once when its owner already
//    has a window (Create, then AddControl), else it is registered with the owner and created
//    when the owner's dialog initialises (Initiate finds no window of its id and creates it).
// The owner is reached through ControlOwner, which the system's window classes (ui/window)
// implement, so that the controls do not depend on them.
//
// Messages. Windows of the kit's own classes ("TMeter", "TBitmap", "TMsgBar") find their object
// through the handle: Attach binds a window to its object and WindowProcFor routes the class's
// messages to the object's HandleEvent. Controls on the window system's standard classes
// ("Edit", "Button", "ListBox", ...) are subclassed when they say so (Subclasses): their
// messages reach HandleEvent first, and what it leaves goes to the class's own procedure.
// HandleEvent calls the kit's methods: GotFocus / LostFocus (with bGotFocus / bLostFocus, the
// when and valid blocks), KeyDown / KeyChar (bKeyDown / bKeyChar), the mouse (bLClicked,
// bLButtonUp, bLDblClick, bRClicked, bMMoved), GetDlgCode, the kit's notifications 2048 (Click),
// 2053 (Change) and 2066 (CloseUp), and Destroy when the window goes.
//
// Drawing: while the control paints, hDC is the paint's device context (a numbered handle, the
// one Paint draws on); outside painting GetDC takes one on the window until as many ReleaseDCs
// (nPaintCount counts them); otherwise hDC is 0.
//
// Design mode (lDrag, or lDesign): the mouse moves the control instead of reaching it, a press
// near the bottom-right corner sizes it; small black dots at the corners and the middles of the
// sides show the mode. Only windows whose messages reach HandleEvent (the kit's classes and
// subclassing controls) take part.
//
// Focus rules: a control whose when block says false does not keep the focus: it passes it on to
// the next control in the direction the user moved (Shift held: backwards). A control whose
// valid block says false when it loses the focus to another control of the same window takes the
// focus back (after the current message, as the kit posts it); the focus may leave the window
// (another application, a message box) without asking.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/window.h"
#include "platform/kit/brush.h"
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
  // Shows a text in the owner's message bar ("" puts the bar's default text back). Owners
  // without a bar ignore it.
  virtual void SetMsg(std::string_view text) {}
  // Drops a control (its window is gone for good).
  virtual void DelControl(TControl* control) {}
  // The owner's button-bar slots: 0 its bar (oBar), 1 top (oTop), 2 left (oLeft), 3 right
  // (oRight), 4 bottom (oBottom); null for an owner that keeps none.
  virtual std::shared_ptr<TControl>* BarSlot(int side) { return nullptr; }
  // The owner's message bar window; 0 without one.
  virtual gui::Hwnd MsgBarHwnd() const { return 0; }
  // The client size the owner's window will have, asked while it has no window yet (a control
  // made before its dialog is shown); none when the owner cannot tell.
  virtual std::optional<gui::Size> OwnerPlannedClientSize() const { return std::nullopt; }
  // A control of the owner got the focus (from the window `previous`).
  virtual void ControlFocused(TControl* control, gui::Hwnd previous) {}
  // The mouse moved over a control of the owner (its tooltip is checked).
  virtual void ControlHovered(TControl* control) {}
  // F1 on a control of the owner: shows the control's help topic (its nHelpId, else the owner's).
  // False when the owner shows no help (the key then goes on as any other).
  virtual bool ControlHelp(TControl* control) { return false; }
};

// The subsystem the runtime errors of the window and control classes name ("Cannot create window
// or control", "Cannot create Dialog Box", "Duplicated Id").
inline constexpr const char* kGuiSubsystem = "GUI";

// The kit's own notification messages to controls (sent by the owner on WM_COMMAND).
inline constexpr uint32_t kKitClick = 2048;     // BN_CLICKED
inline constexpr uint32_t kKitChange = 2053;    // selection changed (code 1)
inline constexpr uint32_t kKitCommand = 2056;   // a command for another id
inline constexpr uint32_t kKitFocus = 2064;     // change focus
inline constexpr uint32_t kKitCloseUp = 2066;   // drop-down list closed (code 8)
// Posted to a control whose valid block refused to let the focus go: it takes the focus back.
inline constexpr uint32_t kKitRefocus = gui::WM_USER + 0x0B00;
// Posted to a control whose when block refused the focus: it passes it on (wParam 1: backwards).
inline constexpr uint32_t kKitSkip = gui::WM_USER + 0x0B01;
// Sent by a window to its button bar when the window's size changed: the bar follows its side.
inline constexpr uint32_t kKitAdjust = gui::WM_USER + 0x0B02;

class TControl : public Object {
 public:
  ~TControl() override;

  const ClassInfo& Class() const override;
  static const ClassInfo& ControlClass();

  // Binds the control to its window in the dialog `dlg` (by nId) and reads its rectangle. A
  // control made by New whose window the dialog lacks is created there now. A kit class's window
  // is attached so that its messages reach HandleEvent; a subclassing control's window too.
  virtual void Initiate(gui::Hwnd dlg);
  // Messages of the control's window (see the header comment).
  virtual gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l);
  // HandleEvent with the control kept alive until it returns: an action run by the message may
  // let go of the control's last owner (a bar button whose menu item removes it from the bar).
  // Every window procedure of the kit reaches the object through it.
  gui::LResult Dispatch(uint32_t msg, gui::WParam w, gui::LParam l);
  // Draws the control's client area (kit classes).
  virtual void Paint(gui::Dc& dc) {}
  // Repaints now (nothing without a window).
  virtual void Refresh();
  // What the control does once its window exists (fill lists, show the value...).
  virtual void Default() {}

  // Creates the control's window of class `class_name` (its own class when empty) on the owner's
  // window at nTop, nLeft, nBottom, nRight with nStyle and cCaption, sets the font, binds it.
  // False when the owner has no window or the window cannot be made ("Cannot create window or
  // control" goes to the error handler then).
  bool Create(std::string_view class_name = {});
  // A control made in code: registers with its owner, created at once when the owner has a
  // window (Create, AddControl), else kept for the owner's dialog (DefControl).
  void Register(const std::shared_ptr<TControl>& self);
  // The window class of the control ("Edit", "Button"...).
  virtual std::string_view WndClassName() const { return "Static"; }
  // The class an in-memory dialog template names for the control (cToChar).
  virtual std::string_view ItemClassName() const { return WndClassName(); }

  // The colours: stores them and makes a brush of the pane colour; repaints.
  void SetColor(gui::ColorRef text, gui::ColorRef pane);
  // The font: this control's from now on (the window's too).
  void SetFont(std::shared_ptr<kit::TFont> font);
  // The window text.
  virtual void SetText(std::string_view text);
  std::string GetText() const;
  // The control's brush for the owner's control-colour answer (may be null).
  const gui::BrushPtr& Brush() const { return oBrush; }
  int nWidth() const { return nRight - nLeft + 1; }
  int nHeight() const { return nBottom - nTop + 1; }

  // Methods of the kit. The key and mouse methods answer whether they handled the message
  // (true: the window's own handling is skipped). Rows and columns are client pixels.
  virtual void GotFocus(gui::Hwnd previous);
  virtual void LostFocus(gui::Hwnd next);
  virtual bool KeyDown(int key, gui::LParam flags);
  virtual bool KeyChar(int key, gui::LParam flags);
  virtual bool LButtonDown(int row, int col, gui::WParam keys);
  virtual bool LButtonUp(int row, int col, gui::WParam keys);
  virtual bool LDblClick(int row, int col, gui::WParam keys);
  virtual bool RButtonDown(int row, int col, gui::WParam keys);
  virtual bool MouseMove(int row, int col, gui::WParam keys);
  // The kit's click (a button pressed, a check box toggled...): runs bAction / bLClicked.
  virtual void Click();
  // The selection changed (list and combo boxes).
  virtual void Change() {}
  // The drop-down list closed.
  virtual void CloseUp() {}
  // WM_GETDLGCODE: nDlgCode when set, else the window's own answer `own`.
  virtual gui::LResult GetDlgCode(gui::LResult own);
  // Scroll notifications and owner-drawn items of this control, handed on by the owner.
  virtual void VScroll(int code, int pos) {}
  virtual void HScroll(int code, int pos) {}
  virtual bool DrawItem(const gui::DrawItemStruct& dis) { return false; }
  virtual bool FillMeasure(gui::MeasureItemStruct* mis) { return false; }
  // The window was resized to width x height.
  virtual void ReSize(int width, int height);
  // The keyboard-menu command (type 61696, `low` the character typed with Alt) that the
  // control's window offers it when no control of the window took the letter by its text: true
  // when the control took it (a tab strip selects the tab of that letter). Nothing by default.
  virtual bool SysCommand(int type, int low, int high) { return false; }
  // The window is going (WM_DESTROY): releases what the control made.
  virtual void Destroy() {}
  // Destroys the window (the object stays until its owner lets it go).
  virtual void End();

  // The tooltip its owner shows while the mouse rests on the control: cToolTip, unless a class
  // works it out (a combo box showing its value).
  virtual std::string ToolTipText() const { return cToolTip; }

  // Whether moving the focus onto this control skips the valid block of the one left (a cancel
  // button).
  virtual bool lCancelsValid() const { return false; }
  // The when and valid blocks: true when there is none.
  bool lWhen();
  virtual bool lValid();
  // Gives the control the focus.
  void SetFocus();
  void Enable();
  void Disable();
  void Show();
  void Hide();
  void Move(int top, int left, int width = 0, int height = 0, bool repaint = true);

  // The device context for the kit's drawing (see the header comment).
  gui::Hgdi hDC() const { return hdc_; }
  gui::Hgdi GetDC();
  void ReleaseDC();
  // Whether the control is in design mode (lDrag or lDesign).
  bool InDesign() const { return lDrag || lDesign; }

  // An in-memory dialog template item for the control: class, caption, id, style and box in
  // dialog units (the kit's dialog-item record; `base` is the dialog's base units). An empty
  // `class_name` names the control's ItemClassName().
  gui::DialogItem cToChar(std::string_view class_name, gui::Size base) const;

  // The object of a window attached below; nullptr when none.
  static TControl* FromHwnd(gui::Hwnd hwnd);
  // A window procedure for a kit class: messages go to the attached object.
  static gui::WndProc WindowProcFor();
  // Registers the kit class `name` (once) with that procedure; true when this call registered it.
  static bool RegisterKitClass(std::string_view name,
                               uint32_t style = gui::CS_HREDRAW | gui::CS_VREDRAW |
                                                gui::CS_GLOBALCLASS);

  // Data (kit names).
  gui::Hwnd hWnd = 0;
  int nId = 0;
  int nTop = 0, nLeft = 0, nBottom = 0, nRight = 0;
  uint32_t nStyle = 0;
  int nHelpId = 0;
  Value nClrText;  // nil: the control has no text colour of its own
  Value nClrPane;  // nil: no pane colour of its own
  gui::BrushPtr oBrush;
  std::shared_ptr<kit::TFont> oFont;
  std::shared_ptr<kit::TCursor> oCursor;
  std::shared_ptr<kit::TCursor> oDragCursor;
  std::string cCaption;
  std::string cToolTip;
  std::string cMsg;
  gui::LResult nDlgCode = 0;  // 0: the window's own answer
  bool lClassic = false;
  bool lUpdate = false;
  bool lDrag = false;
  bool lCaptured = false;
  bool lFocused = false;
  bool lVisible = true;
  bool lDesign = false;
  bool l97Look = false;
  Value bWhen, bValid, bChange;
  Value bLClicked, bRClicked, bLDblClick, bLButtonUp, bMMoved;
  Value bKeyDown, bKeyChar, bGotFocus, bLostFocus, bPainted, bDropOver;
  Value Cargo;
  // Slots the control's users fill: the controls it holds (a bar's buttons, in order) and the
  // scroll-bar objects of its own bars (a browse's).
  Value aControls = Value::NewArray();
  Value oVScroll, oHScroll;
  ControlOwner* oWnd = nullptr;  // borrowed: the owner holds its controls

 protected:
  // Whether the control's standard-class window is subclassed (its messages reach HandleEvent).
  virtual bool Subclasses() const { return false; }
  // The window's own handling of a message (the class procedure or DefWindowProc).
  gui::LResult CallDefault(uint32_t msg, gui::WParam w, gui::LParam l);
  // Colours from optional arguments (nil keeps the control's / the owner's).
  void ColorsFrom(const Value& text, const Value& pane);
  // Row/column (x 14 / x 8 unless pixel) and size to the rectangle.
  void PlaceAt(int row, int col, int width, int height, bool pixel);
  void Attach();
  void Detach();

  gui::WndProcPtr old_proc_;  // the class procedure of a subclassed window
  bool made_by_new_ = false;  // Initiate may create the window
  bool refocusing_ = false;

 public:
  int nPaintCount = 0;

 private:
  // Paints through the class procedure or Paint, with hDC the paint's device context.
  gui::LResult OnPaint(uint32_t msg, gui::WParam w, gui::LParam l);
  // Design mode's mouse: the answer when it took the message.
  std::optional<gui::LResult> DesignEvent(uint32_t msg, gui::WParam w, gui::LParam l);
  void PaintDesignDots();

  gui::Hgdi hdc_ = 0;
  struct DesignDrag {
    bool resize = false;
    gui::Point from;   // the press, on the screen
    gui::Rect start;   // the control's place then, in its parent
  };
  DesignDrag drag_;
};

// The default owner of new controls (the kit's default window): ui/window installs the lookup.
using DefaultOwnerLookup = ControlOwner* (*)();
void SetDefaultOwnerLookup(DefaultOwnerLookup lookup);
ControlOwner* DefaultControlOwner();
// The owner an argument names: a window object that is an owner, else the default owner.
ControlOwner* OwnerArg(const Value& v);

// Reading the kit's optional arguments: the value when it has that type, else the fallback. A
// number beyond the range of int is taken as its nearest end.
int NumArg(const Value& v, int fallback);
std::string TextArg(const Value& v, std::string_view fallback = {});
std::shared_ptr<kit::TFont> FontArg(const Value& v);

// Evaluates a block with `args` when it is one; nil otherwise.
Value EvalIf(const Value& block, std::vector<Value> args = {});

}  // namespace xb::ui
