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

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
#include "ui/kit/scrollbar.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TWindow;

// The registered message of the test tool.
inline constexpr const char* kScriptMessageName = "WM_SCRIP_TESTPARNER";
// wParam of that message that starts the tool.
inline constexpr gui::WParam kScriptStart = 10000;

// The control-centre link's entry points (each may be empty). `from_panel` tells whether the
// window that sent a record (WM_COPYDATA's wParam) is the panel's: a record from any other is
// ignored. `record_code` reads the code of a WM_COPYDATA record (QZGETMSG); the others are called
// for codes 1001 (mail spool), 1003, 1005 and 1006 (program-run spool, with the code) and 1012
// (close order).
struct ControlCentreLink {
  std::function<bool(gui::WParam sender)> from_panel;
  std::function<int(gui::LParam)> record_code;
  std::function<void(gui::LParam)> mail_spool;
  std::function<void(int code, gui::LParam)> exec_spool;
  std::function<void()> close_app;
};
// Installs the link and returns the previous one.
ControlCentreLink SetControlCentreLink(ControlCentreLink link);
// Hands a WM_COPYDATA record from window `sender` to the link by its code; other codes, and
// records the link does not take from that sender, are ignored. Always 0, the answer every window
// gives.
gui::LResult DispatchCopyData(gui::WParam sender, gui::LParam record);

// SCRIPT(row, column, window, lParam) of the test tool. Returns the previous hook.
using ScriptHook = std::function<void(int row, int col, TWindow& window, gui::LParam l)>;
ScriptHook SetScriptHook(ScriptHook hook);
void RunScriptHook(TWindow& window, gui::LParam l);

// The help of the system (F1, context help): shows topic `help_id` (0: the program's contents)
// for `window`. Until a help module installs it, help does nothing.
using HelpHook = std::function<void(TWindow& window, int help_id)>;
HelpHook SetHelpHook(HelpHook hook);

// The host program's part of the look switches and menus (each may be empty): the dark look's
// per-user store (Usuarios.LOOK2010), the owner-drawn menu items of the dark look
// (MENUDRAWITEMBLACK: answers whether it drew) and the switch of the host's main window.
struct HostLook {
  std::function<void(bool dark)> store;
  std::function<bool(const gui::DrawItemStruct& dis, std::string_view prompt, bool popup)>
      draw_menu_item;
  std::function<void(TWindow& main, bool dark)> apply;
};
HostLook SetHostLook(HostLook host);

// The keyboard flags of the mouse messages (MK_*).
inline constexpr gui::WParam kMkControl = 0x0008;

// Messages of the window's other conversations: DDE with another program, the asynchronous
// socket notices (AsyncSelect), the serial ports' notices and the task-bar icon's notices.
inline constexpr uint32_t kWmCommNotify = 0x0044;
inline constexpr uint32_t kWmDdeInitiate = 0x03E0;
inline constexpr uint32_t kWmDdeTerminate = 0x03E1;
inline constexpr uint32_t kWmDdeAck = 0x03E4;
inline constexpr uint32_t kWmDdeExecute = 0x03E8;
inline constexpr uint32_t kWmAsyncSelect = gui::WM_USER + 1041;
inline constexpr uint32_t kWmTaskBar = gui::WM_USER + 1000;
inline constexpr uint32_t kWmQueryDragIcon = 0x0037;
inline constexpr uint32_t kWmQueryNewPalette = 0x030F;
inline constexpr uint32_t kWmPaletteChanged = 0x0311;

// The record of WM_GETMINMAXINFO (Windows' MINMAXINFO).
struct MinMaxInfo {
  gui::Point reserved, max_size, max_position, min_track_size, max_track_size;
};

class TWindow : public Object, public ControlOwner, public MenuTarget {
 public:
  TWindow();
  ~TWindow() override;

  const ClassInfo& Class() const override;
  static const ClassInfo& WindowClass();

  // New's arguments with their defaults.
  struct NewOptions {
    int top = 2, left = 2, bottom = 20, right = 70;
    std::string title;          // Windows-1252
    uint32_t style = 0;         // 0: built from the border and the flags below
    std::shared_ptr<TMenu> menu;
    gui::BrushPtr brush;
    gui::IconPtr icon;
    TWindow* owner = nullptr;   // given: a child window of the owner's
    bool vscroll = false, hscroll = false;
    gui::ColorRef clr_text = 16777215;
    std::optional<gui::ColorRef> clr_pane;  // none: the system window colour
    std::string border = "SINGLE";          // "NONE", "SINGLE"
    bool sysmenu = true, caption = true, minimize = true, maximize = true;
    bool pixel = false;
  };
  // New: rows x 16 and columns x 8 unless `pixel`; size right - left + 1 by bottom - top + 1.
  // Creation failure raises "Cannot create window or control" (WNDCREATEERROR) and answers null.
  static std::shared_ptr<TWindow> New(const NewOptions& options);
  static std::shared_ptr<TWindow> New(int top, int left, int bottom, int right,
                                      std::string_view title, uint32_t style = 0,
                                      bool pixel = false);
  // New on this object (TWINDOW():New(...) from an expression). False when the window cannot be
  // made (after the error).
  bool Setup(const NewOptions& options);
  // The style New builds from the border and the flags when none is given.
  static uint32_t DefaultStyle(const NewOptions& options);
  // Shows the window ("NORMAL", "ICONIZED" or "MAXIMIZED", found by prefix) and runs `init`.
  // Returns at once: the caller's loop (a dialog's, a test's) serves the window.
  void Activate(std::string_view show = "NORMAL", std::function<void(TWindow&)> init = {});
  // Activate's blocks as a program's window takes them: the valid, drop-files, painted and
  // right-click blocks and the blocks of the window's own scroll bars are stored (the other
  // blocks are those already set on the window: bLClicked, bMoved, bResized, bKeyDown, bInit,
  // bLButtonUp); then the window is shown, bInit runs and the bars are laid out. A window
  // without owner, when no message loop runs yet, then runs the program's message loop until
  // the program ends (its main window destroyed); lVisible is false afterwards.
  struct ActivateOptions {
    std::string show = "NORMAL";
    Value r_clicked;
    Value painted;  // evaluated with nil, nil and the window on each paint
    std::function<bool()> valid;
    Value drop_files;
    std::array<Value, 4> vscroll;  // up, down, page up, page down
    std::array<Value, 4> hscroll;  // left, right, page left, page right
  };
  void Activate(const ActivateOptions& options);
  void Enable();
  void Disable();
  void SetFocus();
  std::string GetText() const;
  void SetText(std::string_view text);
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
  // Tab / Shift+Tab move the focus inside the owner; Ctrl+F4 and Ctrl+F6 of an MDI child go to
  // the owner; then the key's block (SetKey), F1 the help, OnKeyDown, bKeyDown, else the owner
  // when this window is its child. Non-zero: handled.
  virtual gui::LResult KeyDown(int key, gui::LParam flags);
  // The block run for `key` (a virtual key) in KeyDown and, with the extended-key bit, KeyChar.
  void SetKey(int key, std::function<void(int key)> block);
  // WM_SYSCOMMAND: Alt with a letter (SC_KEYMENU, l the character) that no control took by its
  // text is offered to the window's controls (a tab strip takes its accelerators); otherwise
  // SC_KEYMENU runs the F10 block; system-menu items below 61440 go to the system-menu object;
  // SC_CLOSE ends the window. Non-zero: handled.
  virtual gui::LResult SysCommand(gui::WParam w, gui::LParam l);
  // Offers Alt with `letter` to the window's enabled, visible controls: true when one took it.
  bool ControlTakesKeyMenu(gui::LParam letter);
  // WM_MOUSEMOVE: the cursor, the status text, the tooltip check, OnMouseMove and bMMoved.
  virtual gui::LResult MouseMove(int row, int col, gui::WParam keys);
  // WM_MBUTTONDOWN: bMButtonDown (the inspector on Ctrl by default, see Link).
  virtual void MButtonDown(int row, int col, gui::WParam keys);
  // WM_NOTIFY: bNotify when set; else codes 103 and -402 send SelChanged and -759 Changed to
  // the object of the notifying window.
  virtual gui::LResult Notify(gui::WParam w, gui::LParam l);
  // Owner-drawn menu items (control id 0): the host draws them; other ids go to the control.
  virtual gui::LResult DrawItem(gui::WParam w, gui::LParam l);
  virtual gui::LResult MeasureItem(gui::WParam w, gui::LParam l);
  // Releases what the window holds and leaves the window list; the main window posts WM_QUIT.
  virtual bool Destroy();

  // The smaller handlers (window_events.cpp). Each runs its block when one is set:
  // WM_LBUTTONUP bLButtonUp, WM_MBUTTONUP bMButtonUp, WM_RBUTTONUP bRButtonUp (row, column,
  // key flags); WM_MOVE updates the coordinates and runs bMoved (row, column) and OnMove.
  virtual void LButtonUp(int row, int col, gui::WParam keys);
  virtual void MButtonUp(int row, int col, gui::WParam keys);
  virtual void RButtonUp(int row, int col, gui::WParam keys);
  virtual void Moved(int row, int col);
  // WM_KILLFOCUS: LostFocus, `next` being the window that takes the focus.
  void KillFocus(gui::Hwnd next);
  // WM_NCACTIVATE: a frame drawn inactive closes this window's tooltip; the default draws it.
  void NcActivate(bool active);
  // Colours are true colours here: no palette to realise (0).
  gui::LResult PaletteChanged(gui::Hwnd changer);
  gui::LResult QueryNewPalette();
  // The icon shown while the minimised window is dragged (0: the default).
  gui::LResult QueryDragIcon();
  // WM_TIMER: the kit's timers run through their own procedures, so a WM_TIMER that reaches the
  // window (a timer set without one) is only answered (0).
  gui::LResult Timer(uintptr_t id);
  // The task-bar icon's notice: bTaskBar with wParam and lParam.
  void TaskBar(gui::WParam w, gui::LParam l);
  // The colour chooser sets the text colour (`fore`) or the pane colour; the font chooser the
  // font. False when cancelled.
  bool SelColor(bool fore = true);
  bool SelFont();
  // Size setters by the system's names.
  void _nWidth(int width);
  void _nHeight(int height);
  // Without a body: reached by name, they do nothing.
  void xRefresh() {}
  void Inspect() {}
  void MouseWheel(int, int, gui::WParam) {}
  void NcPaint() {}
  // DDE: a program asks to talk (bDdeInit with the client window, the application and topic
  // atoms); DdeAck accepts it; a command text arrives (bDdeExecute with the client and the
  // command) and is acknowledged; DdeTerminate answers the end of the talk.
  gui::LResult DdeInitiate(gui::Hwnd client, gui::LParam l);
  void DdeAck(gui::Hwnd to, gui::LParam l);
  gui::LResult DdeExecute(gui::Hwnd client, gui::LParam l);
  void DdeTerminate(gui::Hwnd client);
  // A socket's notice (kWmAsyncSelect): bSocket with the socket, the event (low word of lParam)
  // and the error code (high word).
  void AsyncSelect(gui::WParam socket, gui::LParam l);
  // A serial port's notice (kWmCommNotify): bCommNotify with the port and the event flags.
  void CommNotify(gui::WParam port, gui::LParam l);
  // WM_GETMINMAXINFO (l: a MinMaxInfo): the sizes of aMinMaxInfo, those that are numbers.
  void GetMinMaxInfo(gui::LParam l);
  // Prints the window's picture, `scale` device pixels a screen pixel (kept within the page),
  // through the host's printing functions _PRINTBEGIN, _PAGEBEGIN, _PAGEEND and _PRINTEND when
  // the program has them, else on the kit's printer. False when nothing could be printed.
  bool HardCopy(int scale = 3, bool user = false);
  static void AddEventMethods(ClassInfo& c);
  // The methods and data that stored expressions reach by name beyond those above
  // (window_by_name.cpp).
  static void AddNamedMethods(ClassInfo& c);

  // Tooltips (one shown at a time, shared by all windows): see the module's comment.
  void CheckToolTip();
  void ShowToolTip(std::optional<int> row = {}, std::optional<int> col = {},
                   std::optional<std::string> text = {});
  void ShowToolTip2(std::optional<int> row = {}, std::optional<int> col = {},
                    std::optional<std::string> text = {});
  void DestroyToolTip();
  void NcMouseMove();

  // Focus navigation among the controls with a tab stop, enabled and visible: the next or
  // previous one after `from` (wrapping), the first and the last one. 0 when none.
  gui::Hwnd GoNextCtrl(gui::Hwnd from);
  gui::Hwnd GoPrevCtrl(gui::Hwnd from);
  gui::Hwnd FirstActiveCtrl() const;
  gui::Hwnd LastActiveCtrl() const;

  // F1: the help topic of the window (nHelpId), through the help hook.
  void HelpTopic();
  void HelpF1() { HelpTopic(); }

  // The kit's object persistence: "CLASS" then one "name=value" line per property
  // (aProperties); Load sets them back. SaveFile / LoadFile write and read a ".ffm" file.
  std::string SaveToText() const;
  std::string Save() const { return SaveToText(); }
  bool Load(std::string_view text);
  bool SaveFile(const std::string& path) const;
  bool LoadFile(const std::string& path);
  // The properties as a table: `file` (a Windows path) made with NAME, TYPE and VALUE, one record
  // per saved property. False when the table cannot be made or written; the current area stays.
  bool GenDbf(std::string_view file) const;
  // The form designer's lines of the window and its controls.
  std::string cGenPrg() const;

  // The dark look of the host's main window: returns the new state, 0 (false) when unchanged
  // and not forced.
  bool SetBlackLook(bool on = true, bool force = false);
  // The menu bar's colour (and height); 0.
  int SetMenuBarInfo(gui::ColorRef colour = 3487029, std::optional<int> height = {});

  // The ordinary methods by role (window_methods.cpp): each runs its block (bCopy...) or does
  // the window system's job on the window.
  void Copy();
  void Cut();
  void Paste();
  void Delete();
  void SelectAll();
  void UnDo();
  void ReDo();
  void Find();
  void FindNext();
  void Replace();
  void Print();
  void Properties();
  void Zip();
  void UnZip();
  void Capture();
  // How many owners up a window of that class is (0: none); without a class, the depth.
  int ChildLevel(std::string_view class_name = {}) const;
  void CoorsUpdate();
  void SetCoors(int top, int left, int bottom, int right);
  void SetSize(int width, int height);
  gui::Rect GetCliRect() const;
  gui::Rect GetRect() const;
  int GetWidth(std::string_view text);
  int nGetChrHeight();
  void GoTop();
  void Iconize();
  void Maximize();
  void Normal();
  void Update();
  void ToolWindow();
  void ClientEdge();
  gui::LResult PostMsg(uint32_t msg, gui::WParam w = 0, gui::LParam l = 0);
  gui::LResult SendMsg(uint32_t msg, gui::WParam w = 0, gui::LParam l = 0);
  void SetBrush(gui::BrushPtr brush);
  void SetIcon(gui::IconPtr icon);
  void Say(int row, int col, std::string_view text, std::optional<gui::ColorRef> fore = {},
           std::optional<gui::ColorRef> back = {});
  void SayRect(gui::Rect r, std::string_view text);
  void SayBitmap(int row, int col, const gui::Bitmap& bitmap);
  void Line(int top, int left, int bottom, int right, gui::ColorRef colour = 0);
  void Box(int top, int left, int bottom, int right, gui::ColorRef colour = 0);
  void Circle(int row, int col, int width, gui::ColorRef colour = 0);
  void SetPixel(int x, int y, gui::ColorRef colour);
  void FloodFill(int row, int col, gui::ColorRef border, gui::ColorRef fill);
  int nVertRes() const;
  int nHorzRes() const;
  // The controls' when blocks enable or disable them.
  void AEvalWhen();
  void DropFiles(Value files);
  void DropOver(int row, int col, gui::WParam keys);
  // The kit's property and event lists (class data).
  static std::vector<std::string> aProperties();
  static std::vector<std::vector<std::string>> aEvents();
  static int PropCount();
  static int EveCount();
  static void AddRoleMethods(ClassInfo& c);

  // Geometry.
  int nWidth() const { return nRight - nLeft + 1; }
  int nHeight() const { return nBottom - nTop + 1; }
  void Move(int top, int left, int width = 0, int height = 0, bool repaint = true);
  void Center();
  std::string cTitle() const;
  void cTitle(std::string_view title);
  void Show();
  void Hide();
  void Refresh(bool erase = true);
  // With a brush: fills the client area and answers true.
  virtual bool EraseBkGnd(gui::Dc& dc);
  virtual gui::LResult Paint(gui::Dc& dc, const gui::PaintStruct& ps);
  virtual void GotFocus();
  virtual void LostFocus();
  // What a message nobody handled gets (DefWindowProc for windows).
  virtual gui::LResult DefaultHandling(uint32_t msg, gui::WParam w, gui::LParam l);

  // Colours: stores them and makes the window's brush of the pane colour.
  void SetColor(gui::ColorRef text, gui::ColorRef pane);
  virtual void SetFont(std::shared_ptr<kit::TFont> font);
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
  // From nTop..nRight less the frame and caption its style gives (a window or dialog defined in
  // pixels or characters; none for one whose size comes from a template).
  std::optional<gui::Size> OwnerPlannedClientSize() const override;
  // A control's tooltip is checked as the window's own (see CheckToolTip).
  void ControlHovered(TControl* control) override;
  // F1 on a control: its help topic, else the window's (nHelpId).
  bool ControlHelp(TControl* control) override;
  // Remembers the control that got the focus (GotFocus gives it back to it).
  void ControlFocused(TControl* control, gui::Hwnd previous) override;
  // The control that last had the focus (null when none, or when it has gone).
  TControl* LastFocusedControl() const;
  // Shows help topic `topic` through the help hook.
  void ShowHelp(int topic);
  // Lays out the bars and the client control (oClient fills what the bars leave).
  void ReSize();

  // Menus: SetMenu makes `menu` the window's bar (its accelerators join the loop); a command of
  // the bar runs its item's action; WM_MENUSELECT puts the item's message in cMsg (the message
  // bar shows it); WM_INITMENUPOPUP evaluates the pop-up's when blocks. MenuOperation runs the
  // standard submenus' operations: "End", and the Edit items, "Print" and "Properties" through
  // the method of that name (its block).
  void SetMenu(std::shared_ptr<TMenu> menu);
  gui::Hwnd MenuWindow() const override { return hWnd; }
  void MenuOperation(std::string_view name) override;
  std::shared_ptr<TMenu>* PopupSlot() override { return &oPopup; }
  std::shared_ptr<TMenu>* SysMenuSlot() override { return &oSysMenu; }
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
  std::shared_ptr<TControl> oClient;
  std::function<void()> bZip, bUnZip;
  gui::ColorRef nMenuBarColor = 16777215;
  int nMenuBarHeight = 0;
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
  std::function<void(int key)> bKeyDown;
  std::function<void(int row, int col, gui::WParam keys)> bMMoved;
  std::function<void(int row, int col, gui::WParam keys)> bMButtonDown;
  std::function<void(int row, int col, gui::WParam keys)> OnMouseMove;
  std::function<void(int key, gui::LParam flags)> OnKeyDown;
  std::function<gui::LResult(gui::WParam w, gui::LParam l)> bNotify;
  std::function<void(TWindow& window, gui::Hwnd balloon)> bToolTip;
  Value bLClicked, bRClicked, bMoved;
  Value bLDblClick;  // WM_LBUTTONDBLCLK: row, column, key flags
  Value bWhen;       // whether the window may be shown (a dialog's Activate asks it)
  int nId = 0;
  // The window's own scroll bars (made by New with the scroll flags); null without them.
  std::shared_ptr<TScrollBar> oVScroll, oHScroll;
  Value bCopy, bCut, bPaste, bDelete, bSelectAll, bUnDo, bReDo, bFind, bFindNext, bReplace,
      bPrint, bProperties, bDropFiles, bDropOver, bResized, bMButtonUp, bRButtonUp, bMenuSelect,
      bCommNotify, bDdeInit, bDdeExecute, bSocket, bTaskBar, OnClick, OnMove, OnPaint, OnResize;
  int nChrHeight = 0, nChrWidth = 0;
  bool lCancel = false, lValidating = false;
  Value aTools = Value::NewArray();
  Value cToolTip;  // a text, or a block giving one
  std::string cToolTipEx, cBmpLeft, cBmpFoot, cFoot;
  std::string cVarName;
  Value Cargo;
  int nHelpId = 0;
  gui::Hwnd hCtlFocus = 0;
  gui::Cursor oCursor = 0;  // 0: the arrow
  gui::IconPtr oIcon;
  bool lActive = true;
  bool lLog = true;
  bool lDashBoard = true;
  bool lFullScreen = false;
  bool lFondo = false;
  std::string cMsgInfo;
  Value bLButtonUp;
  // nOldProc: the procedure the window had before ours (0: ours is its class's own).
  uintptr_t nOldProc = 0;
  // The paint structure while Paint runs ("" outside): its rectangle as "top,left,bottom,right".
  std::string cPS;
  // The files dropped last (DropFiles), an array of names.
  Value hDrop;
  // {max width, max height, max left, max top, min track width, min track height, max track
  // width, max track height}; nil: the system's sizes.
  Value aMinMaxInfo;
  // Class data.
  static inline bool lRegistered = false;
  static inline Value oMItemSelect;
  static inline int nToolTip = 900;
  static inline std::function<void(TWindow&)> bLog;

 protected:
  // Registers the window class of `class_name` once (CS_VREDRAW | CS_HREDRAW ...).
  static void Register(std::string_view class_name);
  // The object behind a window of our classes.
  static TWindow* FromHwnd(gui::Hwnd hwnd);
  void AttachHandle(gui::Hwnd hwnd);
  // Whether `hwnd` is one of this window's controls (a direct child).
  bool IsOwnChild(gui::Hwnd hwnd) const;

 private:
  std::map<int, std::function<void(int key)>> key_blocks_;
  uint32_t menu_bar_brush_ = 0;  // the menu bar's background brush (a gdi handle), 0: none
  std::weak_ptr<TControl> ctl_focus_;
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

// WNDCREATEERROR: raises "Cannot create window or control" (subsystem "GUI") with the
// operation text CR LF "Class: " class CR LF "Caption: " caption CR LF "System Error: " text.
void WNDCREATEERROR(std::string_view class_name, std::string_view caption);
// REGISTERCLASS: registers a window class; false when it cannot be (a name already taken).
bool REGISTERCLASS(std::string_view name, uint32_t style = 0, gui::WndProc proc = {},
                   gui::Cursor cursor = 0, std::optional<gui::ColorRef> background = {});
// The tooltip window shown (0 when none); whether one was shown recently.
gui::Hwnd GETTOOLTIP();
bool ToolTipShownRecently();
// TC5TOOLTIP(): the hosting product's balloon as a plain program has it: an object of class
// "TC5TOOLTIP" to send New to. New(nTop, nLeft, nBottom, nRight, oWnd, lDesign, nClrPane,
// nClrBorder, ...) keeps the window and the two colours (the rest is the host's); cHeader, cBody
// and cFoot are its texts; Show([nRow], [nCol]) closes the tooltip shown and shows this one as the
// window's balloon (bold header, body, footer under a rule) below the window's client point
// (default: its height + 7, 7), in its pane and border colours, and answers its handle; nothing
// shows while header and body are both empty or the window has no handle. End() closes it.
Value TC5TOOLTIP();
// MENUDRAWITEMBLACK(nDrawItem, cPrompt, lSubMenu, hBitmap): the hosting product's drawing of a
// menu item as a plain program has it: the kit draws the item of the draw-item record at address
// nDrawItem (the WM_DRAWITEM lParam); whether it drew. False for an address of 0.
bool MENUDRAWITEMBLACK(gui::LParam draw_item);
// FILLSOLIDRECT(hDC, aRect, nColor): the hosting product's solid fill as a plain program has it:
// fills {top, left, bottom, right} (right and bottom left out) of the device context with the
// colour; nil. Nothing is drawn for a handle that names no device context or a short rectangle.
Value FILLSOLIDRECT(const Value& dc, const Value& rect, const Value& colour);
// The dark-look flag; _SETLOOK(n): dark for 2, normal otherwise (not during an activation);
// hides the window titled "INFORMACIONEXTENDIDA". 0.
bool LBLACKLOOK();
int SETLOOK(int look);
// Whether a window activation is in progress.
bool ActivationInProgress();
// SETCOLORMENUBAR: fills `menu` (and its pop-ups with `submenus`) with a pattern brush of the
// bitmap file when it can be read, else a solid brush of `colour`, and redraws the window's menu
// bar. The brush's handle (the caller may delete it once the menu has another), 0 for no menu.
uint32_t SETCOLORMENUBAR(gui::Hwnd window, gui::Hmenu menu, gui::ColorRef colour, bool submenus,
                         std::string_view bitmap_file = {});
// RESETMENUMETRICS: writes every item's bitmap back, last to first, so that the items are
// measured again.
void RESETMENUMETRICS(gui::Hmenu menu);
// LDIRECTMODE: gets, and sets when given, the direct-mode flag (nothing reads it).
bool LDIRECTMODE(std::optional<bool> value = {});
// WNDPARENTS: whether the parent chains of the two windows share a window.
bool WNDPARENTS(gui::Hwnd a, gui::Hwnd b);

// The object inspector: a dialog listing the object's data ("name" padded to 17, a tab, the
// type letter, a blank, the value) or the array's elements; a double click inspects that value
// in another inspector. Both do nothing unless Ctrl is held.
void OINSPECT(const Value& what);
void OINSPECT2(const Value& what);
// The lines the inspector lists for `what`.
std::vector<std::string> InspectorLines(const Value& what);

// MSGRUNHIDE: runs `block` behind a dialog placed off screen (row 5000), the message written
// centred in it, the caption only with a title; the dialog ends when the block returns.
void MSGRUNHIDE(std::string_view message = "Please, wait...", std::string_view title = {},
                std::function<void(TWindow&)> block = {});
// MSGWAITHIDE: MSGRUNHIDE with a wait of `seconds` (default 4).
void MSGWAITHIDE(std::string_view message = "Please, wait...", std::string_view title = {},
                 double seconds = 4);

// Drag-and-drop information: SETDROPINFO stores it, GETDROPINFO takes it (once).
void SETDROPINFO(const Value& info);
Value GETDROPINFO();
// Whether a draw-item record describes a menu item.
bool ISMENUITEM(const gui::DrawItemStruct& dis);
// Registers SETDROPINFO, GETDROPINFO, _SETWNDDEFAUL and CHOOSEFONT by name.
void RegisterWindowRoleFunctions(FunctionTable& table);

// The kit's array persistence: ASAVE(array) a text that AREAD reads back into an equal array
// (texts, numbers, dates, logicals, nil, nested arrays, and windows through their SaveToText);
// OREAD(text) the object of a saved window; ATOTEXT(array) the array as source text ("{1, "a",
// .T.}"). A damaged text reads as an empty array (OREAD: nil). The class a saved window names
// is made only when it is TWINDOW or TDIALOG: a text naming anything else reads as nil, and no
// function of that name is called.
std::string ASAVE(const Value& array);
Value AREAD(std::string_view text);
Value OREAD(std::string_view text);
std::string ATOTEXT(const Value& array);
// VBXTERM: the VBX support library "BIVBX10.DLL" cannot be loaded here; it says so with
// "Error code: 2 loading BIVBX10.DLL" (MSGALERT) and does nothing else.
void VBXTERM();
// Registers ASAVE, AREAD, OREAD, ATOTEXT, VBXTERM and the class function TWINDOW by name.
void RegisterWindowEventFunctions(FunctionTable& table);

// A block of an expression as a callback answering its logical result (true when it gives no
// logical); none for anything that is not a block. (The valid and when blocks set by name.)
std::function<bool()> LogicalCallback(const Value& block);

// Registers GETALLWIN, NWINDOWS, REGISTERWINDOWMESSAGE, NRES and READVAR by name.
void RegisterWindowObjectFunctions(FunctionTable& table);

}  // namespace xb::ui
