// TWindow: the root class of the system's windows and dialogs, an object of the runtime on top of
// a window of the window system. Each window object is entered in the window list (GETALLWIN)
// while its window lives and receives every message of its window through HandleEvent, which
// handles the control-centre messages (WM_COPYDATA) and the test tool's registered message
// "WM_SCRIP_TESTPARNER" and passes the rest to the kit's general handler (mHandleEvent), which
// calls Command, CtlColor, KeyChar, KeyDown, EraseBkGnd, Paint and the focus methods.
//
// The control-centre link and the test tool live above this layer; they install their entry
// points with SetControlCentreLink and SetScriptHook. Until then a WM_COPYDATA record is read by
// nobody and answered with 0, and the test-tool message does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/xbase/object.h"
#include "ui/kit/control.h"
#include "ui/kit/menu.h"
#include "ui/kit/msgbar.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TWindow;

// The registered message of the test tool.
inline constexpr const char* kScriptMessageName = "WM_SCRIP_TESTPARNER";
// wParam of that message that starts the tool.
inline constexpr gui::WParam kScriptStart = 10000;

// The control-centre link's entry points (each may be empty). `record_code` reads the code of a
// WM_COPYDATA record (QZGETMSG); the others are called for codes 1001 (mail spool), 1003, 1005
// and 1006 (program-run spool, with the code) and 1012 (close order).
struct ControlCentreLink {
  std::function<int(gui::LParam)> record_code;
  std::function<void(gui::LParam)> mail_spool;
  std::function<void(int code, gui::LParam)> exec_spool;
  std::function<void()> close_app;
};
// Installs the link and returns the previous one.
ControlCentreLink SetControlCentreLink(ControlCentreLink link);
// Hands a WM_COPYDATA record to the link by its code; other codes are ignored. Always 0, the
// answer every window gives.
gui::LResult DispatchCopyData(gui::LParam record);

// SCRIPT(row, column, window, lParam) of the test tool. Returns the previous hook.
using ScriptHook = std::function<void(int row, int col, TWindow& window, gui::LParam l)>;
ScriptHook SetScriptHook(ScriptHook hook);
void RunScriptHook(TWindow& window, gui::LParam l);

class TWindow : public Object, public ControlOwner, public MenuTarget {
 public:
  TWindow();
  ~TWindow() override;

  const ClassInfo& Class() const override;
  static const ClassInfo& WindowClass();

  // New: a top-level window in rows and columns (x 16, x 8) unless `pixel`; `title` in
  // Windows-1252. Creates the window of class "TWindow" and links it. Returns null when the
  // window cannot be created.
  static std::shared_ptr<TWindow> New(int top, int left, int bottom, int right,
                                      std::string_view title, uint32_t style = 0,
                                      bool pixel = false);
  // Shows the window ("NORMAL", "ICONIZED" or "MAXIMIZED", found by prefix) and runs `init`.
  void Activate(std::string_view show = "NORMAL", std::function<void(TWindow&)> init = {});
  // Ends the window: refused (false) while the valid block says no; otherwise destroys it.
  virtual bool End(int result = 0);

  // The message entry of the window.
  virtual gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l);
  // The kit's general handler: routes the ordinary messages to the methods below.
  gui::LResult mHandleEvent(uint32_t msg, gui::WParam w, gui::LParam l);
  virtual gui::LResult Command(gui::WParam w, gui::LParam l);
  // WM_CTLCOLOR* of a child `control` drawing with `dc`: a const gui::Brush* or 0.
  virtual gui::LResult CtlColor(gui::Hwnd control, gui::Dc* dc);
  virtual gui::LResult KeyChar(int key, gui::LParam flags);
  virtual gui::LResult KeyDown(int key, gui::LParam flags);
  // With a brush: fills the client area and answers true.
  virtual bool EraseBkGnd(gui::Dc& dc);
  virtual gui::LResult Paint(gui::Dc& dc, const gui::PaintStruct& ps);
  virtual void GotFocus();
  virtual void LostFocus();
  // What a message nobody handled gets (DefWindowProc for windows).
  virtual gui::LResult DefaultHandling(uint32_t msg, gui::WParam w, gui::LParam l);

  // Colours: stores them and makes the window's brush of the pane colour.
  void SetColor(gui::ColorRef text, gui::ColorRef pane);
  void SetFont(std::shared_ptr<kit::TFont> font);
  // The font: its own, else the owner's, else the window's current one, else the system font.
  std::shared_ptr<kit::TFont> GetFont();
  // The control object of a child window (last match of the low 16 bits of the handle); null.
  TControl* ControlOfHwnd(gui::Hwnd child) const;
  TControl* ControlOfId(int id) const;

  // Enters the window list (first free slot, else appended); UnLink frees the slot.
  void Link();
  void UnLink();

  // ControlOwner.
  gui::Hwnd OwnerHwnd() const override { return hWnd; }
  std::string_view OwnerClassName() const override { return ClassName(); }
  gui::ColorRef OwnerClrText() const override { return nClrText; }
  gui::ColorRef OwnerClrPane() const override { return nClrPane; }
  gui::BrushPtr OwnerBrush() const override { return oBrush; }
  std::shared_ptr<kit::TFont> OwnerFont() const override { return oFont; }
  void DefControl(std::shared_ptr<TControl> control) override;
  void AddControl(std::shared_ptr<TControl> control) override;
  // The message bar's text ("" its default); nothing without a bar.
  void SetMsg(std::string_view text) override;
  // The button-bar slots (oBar, oTop, oLeft, oRight, oBottom) and the message bar's window.
  std::shared_ptr<TControl>* BarSlot(int side) override;
  gui::Hwnd MsgBarHwnd() const override { return oMsgBar != nullptr ? oMsgBar->hWnd : 0; }

  // Menus: SetMenu makes `menu` the window's bar (its accelerators join the loop); a command of
  // the bar runs its item's action; WM_MENUSELECT puts the item's message in cMsg (the message
  // bar shows it); WM_INITMENUPOPUP evaluates the pop-up's when blocks.
  void SetMenu(std::shared_ptr<TMenu> menu);
  gui::Hwnd MenuWindow() const override { return hWnd; }
  void MenuOperation(std::string_view name) override;
  virtual void MenuSelect(int id, uint32_t flags, gui::Hmenu menu);
  virtual void InitMenuPopup(gui::Hmenu popup);

  // Data (the system's names).
  std::shared_ptr<TMenu> oMenu;
  std::shared_ptr<TMenu> oSysMenu;
  std::shared_ptr<TMenu> oPopup;
  std::string cMsg;
  gui::Hwnd hWnd = 0;
  int nTop = 0, nLeft = 0, nBottom = 0, nRight = 0;
  uint32_t nStyle = 0;
  std::string cCaption;
  gui::ColorRef nClrText = 0;
  gui::ColorRef nClrPane = 0;
  gui::BrushPtr oBrush;
  std::shared_ptr<kit::TFont> oFont;
  TWindow* oWnd = nullptr;  // owner, borrowed
  std::vector<std::shared_ptr<TControl>> aControls;
  std::shared_ptr<TMsgBar> oMsgBar;
  // The window's button bar and the bars of its sides (TBar, ui/look).
  std::shared_ptr<TControl> oBar, oTop, oLeft, oRight, oBottom;
  int nResult = 0;
  int nLastKey = 0;
  bool lVisible = false;
  bool lFocused = false;
  bool lClassic = false;
  uint32_t nMsgScript = 0;
  std::function<bool()> bValid;
  std::function<void(TWindow&)> bInit;
  std::function<gui::LResult(gui::Dc&, const gui::PaintStruct&)> bPainted;
  std::function<void(int key)> bKeyChar;
  std::function<void()> bGotFocus;
  std::function<void()> bLostFocus;

 protected:
  // Registers the window class of `class_name` once (CS_VREDRAW | CS_HREDRAW ...).
  static void Register(std::string_view class_name);
  // The object behind a window of our classes.
  static TWindow* FromHwnd(gui::Hwnd hwnd);
  void AttachHandle(gui::Hwnd hwnd);
};

// The window list: slots hold the linked windows, a freed slot holds null (NWINDOWS counts it).
const std::vector<std::shared_ptr<TWindow>>& GETALLWIN();
int NWINDOWS();
// The object of a window handle; null when none.
std::shared_ptr<TWindow> OWNDFROMHWND(gui::Hwnd hwnd);
// The application's main window; null while none.
std::shared_ptr<TWindow> WNDMAIN();
// The default parent of new controls.
void SETWNDDEFAULT(TWindow* window);
TWindow* GETWNDDEFAULT();
// REGISTERWINDOWMESSAGE(cName): the number of that registered message (0 on failure).
uint32_t REGISTERWINDOWMESSAGE(std::string_view name);
// NRES(): 1 when the screen is wider than 1000 pixels, 2 when wider than 700, else 3.
int NRES();

// READVAR(): the first live window object of the window list that has the focus and whose class
// name is "TGET", else the focused kit control of that class (entry fields are controls here, not
// windows of the list); nil when there is none.
Value READVAR();

// Registers GETALLWIN, NWINDOWS, REGISTERWINDOWMESSAGE, NRES and READVAR by name.
void RegisterWindowObjectFunctions(FunctionTable& table);

}  // namespace xb::ui
