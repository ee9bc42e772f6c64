// Windows of the window system: classes, creation and destruction, parent and owner, geometry,
// visibility, z-order, text, focus, capture, cursors, key state and painting. The model is
// Windows': a window belongs to a registered class whose procedure receives every message; a
// child window lives in its parent's client area and is owned (and destroyed) with it; a
// top-level window may have an owner. Everything runs on one thread, the GUI thread.
//
// A window is drawn into an image (the surface of its top-level window), whatever the display:
// the display only decides what else is done with it (see display.h).
//
// Lifetime: DestroyWindow sends WM_DESTROY and WM_NCDESTROY to the window and its children at
// once and makes their handles invalid, but the window's memory (its procedure and what that
// captured) is released only when the message loop next runs, so a handler may destroy the
// window whose message it is handling.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/color.h"
#include "platform/gui/font.h"
#include "platform/gui/gdi.h"
#include "platform/gui/geometry.h"
#include "platform/gui/message_ids.h"

namespace xb::gui {

// A window procedure. It answers every message sent or dispatched to the window; what it does not
// handle it passes to DefWindowProc (or to the procedure it replaced, CallWindowProc).
using WndProc = std::function<LResult(Hwnd, uint32_t, WParam, LParam)>;
using WndProcPtr = std::shared_ptr<const WndProc>;

// Window styles.
inline constexpr uint32_t WS_OVERLAPPED = 0x00000000;
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_MINIMIZE = 0x20000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr uint32_t WS_MAXIMIZE = 0x01000000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;  // WS_BORDER | WS_DLGFRAME
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_DLGFRAME = 0x00400000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_HSCROLL = 0x00100000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr uint32_t WS_GROUP = 0x00020000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
inline constexpr uint32_t WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

inline constexpr uint32_t WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
inline constexpr uint32_t WS_EX_MDICHILD = 0x00000040;
inline constexpr uint32_t WS_EX_TRANSPARENT = 0x00000020;
inline constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr uint32_t WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr uint32_t WS_EX_CONTEXTHELP = 0x00000400;
inline constexpr uint32_t WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr uint32_t WS_EX_STATICEDGE = 0x00020000;

// Dialog styles.
inline constexpr uint32_t DS_ABSALIGN = 0x0001;
inline constexpr uint32_t DS_SYSMODAL = 0x0002;
inline constexpr uint32_t DS_SETFONT = 0x0040;
inline constexpr uint32_t DS_MODALFRAME = 0x0080;
inline constexpr uint32_t DS_NOIDLEMSG = 0x0100;
inline constexpr uint32_t DS_CONTROL = 0x0400;
inline constexpr uint32_t DS_CENTER = 0x0800;

// Class styles.
inline constexpr uint32_t CS_VREDRAW = 0x0001;
inline constexpr uint32_t CS_HREDRAW = 0x0002;
inline constexpr uint32_t CS_DBLCLKS = 0x0008;
inline constexpr uint32_t CS_GLOBALCLASS = 0x4000;

// Edit styles.
inline constexpr uint32_t ES_LEFT = 0x0000;
inline constexpr uint32_t ES_CENTER = 0x0001;
inline constexpr uint32_t ES_RIGHT = 0x0002;
inline constexpr uint32_t ES_MULTILINE = 0x0004;
inline constexpr uint32_t ES_UPPERCASE = 0x0008;
inline constexpr uint32_t ES_LOWERCASE = 0x0010;
inline constexpr uint32_t ES_PASSWORD = 0x0020;
inline constexpr uint32_t ES_AUTOVSCROLL = 0x0040;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
inline constexpr uint32_t ES_NOHIDESEL = 0x0100;
inline constexpr uint32_t ES_READONLY = 0x0800;
inline constexpr uint32_t ES_WANTRETURN = 0x1000;
inline constexpr uint32_t ES_NUMBER = 0x2000;

// Button styles.
inline constexpr uint32_t BS_PUSHBUTTON = 0x0;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
inline constexpr uint32_t BS_CHECKBOX = 0x2;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
inline constexpr uint32_t BS_RADIOBUTTON = 0x4;
inline constexpr uint32_t BS_3STATE = 0x5;
inline constexpr uint32_t BS_AUTO3STATE = 0x6;
inline constexpr uint32_t BS_GROUPBOX = 0x7;
inline constexpr uint32_t BS_USERBUTTON = 0x8;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
inline constexpr uint32_t BS_OWNERDRAW = 0xB;
inline constexpr uint32_t BS_TYPEMASK = 0xF;
inline constexpr uint32_t BS_LEFTTEXT = 0x20;
inline constexpr uint32_t BS_ICON = 0x40;
inline constexpr uint32_t BS_BITMAP = 0x80;
inline constexpr uint32_t BS_LEFT = 0x100;
inline constexpr uint32_t BS_RIGHT = 0x200;
inline constexpr uint32_t BS_CENTER = 0x300;
inline constexpr uint32_t BS_PUSHLIKE = 0x1000;
inline constexpr uint32_t BS_MULTILINE = 0x2000;
inline constexpr uint32_t BS_FLAT = 0x8000;

// Static styles.
inline constexpr uint32_t SS_LEFT = 0x00;
inline constexpr uint32_t SS_CENTER = 0x01;
inline constexpr uint32_t SS_RIGHT = 0x02;
inline constexpr uint32_t SS_ICON = 0x03;
inline constexpr uint32_t SS_BLACKRECT = 0x04;
inline constexpr uint32_t SS_GRAYRECT = 0x05;
inline constexpr uint32_t SS_WHITERECT = 0x06;
inline constexpr uint32_t SS_BLACKFRAME = 0x07;
inline constexpr uint32_t SS_GRAYFRAME = 0x08;
inline constexpr uint32_t SS_WHITEFRAME = 0x09;
inline constexpr uint32_t SS_SIMPLE = 0x0B;
inline constexpr uint32_t SS_LEFTNOWORDWRAP = 0x0C;
inline constexpr uint32_t SS_OWNERDRAW = 0x0D;
inline constexpr uint32_t SS_BITMAP = 0x0E;
inline constexpr uint32_t SS_ETCHEDHORZ = 0x10;
inline constexpr uint32_t SS_ETCHEDVERT = 0x11;
inline constexpr uint32_t SS_ETCHEDFRAME = 0x12;
inline constexpr uint32_t SS_TYPEMASK = 0x1F;
inline constexpr uint32_t SS_NOPREFIX = 0x80;
inline constexpr uint32_t SS_NOTIFY = 0x100;
inline constexpr uint32_t SS_CENTERIMAGE = 0x200;
inline constexpr uint32_t SS_SUNKEN = 0x1000;

// List box styles.
inline constexpr uint32_t LBS_NOTIFY = 0x0001;
inline constexpr uint32_t LBS_SORT = 0x0002;
inline constexpr uint32_t LBS_NOREDRAW = 0x0004;
inline constexpr uint32_t LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr uint32_t LBS_HASSTRINGS = 0x0040;
inline constexpr uint32_t LBS_USETABSTOPS = 0x0080;
inline constexpr uint32_t LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr uint32_t LBS_WANTKEYBOARDINPUT = 0x0400;
inline constexpr uint32_t LBS_NOSEL = 0x4000;
inline constexpr uint32_t LBS_STANDARD = 0x00A00003;  // NOTIFY | SORT | WS_VSCROLL | WS_BORDER

// Combo box styles.
inline constexpr uint32_t CBS_SIMPLE = 0x0001;
inline constexpr uint32_t CBS_DROPDOWN = 0x0002;
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x0003;
inline constexpr uint32_t CBS_TYPEMASK = 0x0003;
inline constexpr uint32_t CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr uint32_t CBS_AUTOHSCROLL = 0x0040;
inline constexpr uint32_t CBS_SORT = 0x0100;
inline constexpr uint32_t CBS_HASSTRINGS = 0x0200;

// Scroll-bar and progress styles.
inline constexpr uint32_t SBS_HORZ = 0x0;
inline constexpr uint32_t SBS_VERT = 0x1;
inline constexpr uint32_t PBS_SMOOTH = 0x1;
inline constexpr uint32_t PBS_VERTICAL = 0x4;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// SetWindowPos flags and z-order places.
inline constexpr uint32_t SWP_NOSIZE = 0x0001;
inline constexpr uint32_t SWP_NOMOVE = 0x0002;
inline constexpr uint32_t SWP_NOZORDER = 0x0004;
inline constexpr uint32_t SWP_NOREDRAW = 0x0008;
inline constexpr uint32_t SWP_NOACTIVATE = 0x0010;
inline constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
inline constexpr uint32_t SWP_HIDEWINDOW = 0x0080;
inline constexpr Hwnd HWND_TOP = 0;
inline constexpr Hwnd HWND_BOTTOM = 1;

// GetWindow relations.
inline constexpr int GW_HWNDFIRST = 0;
inline constexpr int GW_HWNDLAST = 1;
inline constexpr int GW_HWNDNEXT = 2;
inline constexpr int GW_HWNDPREV = 3;
inline constexpr int GW_OWNER = 4;
inline constexpr int GW_CHILD = 5;

// GetWindowLong indexes.
inline constexpr int GWL_WNDPROC = -4;  // not readable as a number; see GetWindowProc
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
inline constexpr int DWL_MSGRESULT = 0;

// GetSystemMetrics indexes.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;

// Stock cursors (LoadCursor) and icons (LoadIcon) by their Windows numbers.
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_IBEAM = 32513;
inline constexpr int IDC_WAIT = 32514;
inline constexpr int IDC_CROSS = 32515;
inline constexpr int IDC_SIZEWE = 32644;
inline constexpr int IDC_SIZENS = 32645;
inline constexpr int IDC_SIZEALL = 32646;
inline constexpr int IDC_HAND = 32649;
inline constexpr int IDI_APPLICATION = 32512;
inline constexpr int IDI_HAND = 32513;
inline constexpr int IDI_QUESTION = 32514;
inline constexpr int IDI_EXCLAMATION = 32515;
inline constexpr int IDI_ASTERISK = 32516;

// A cursor: the stock number it was loaded by (windows draw none; tests read which is set).
using Cursor = int;

// A class: its name (compared without regard to case, as Windows does), class styles, procedure
// and background (nullptr: the window erases nothing itself).
struct WindowClass {
  std::string name;
  uint32_t style = 0;
  WndProc proc;
  BrushPtr background;
  Cursor cursor = IDC_ARROW;
};

// RegisterClass: false when the name is taken or the procedure is empty.
bool RegisterClass(const WindowClass& wc);
bool UnregisterClass(std::string_view name);
bool IsClassRegistered(std::string_view name);

// WM_CREATE / WM_NCCREATE's record; lParam points at it during the call.
struct CreateStruct {
  void* lpCreateParams = nullptr;
  int id = 0;
  int cy = 0, cx = 0, y = 0, x = 0;
  uint32_t style = 0;
  std::string_view name;
  std::string_view class_name;
  uint32_t ex_style = 0;
  Hwnd parent = 0;
};

// "Use the default" for CreateWindowEx's position and size.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// CreateWindowEx: a new window of a registered class. For a child (WS_CHILD) x and y are in the
// parent's client coordinates and `id` is its control id; for a top-level window x and y are
// screen coordinates and `parent` is its owner (0 for none). Sends WM_NCCREATE, WM_CREATE (a
// procedure answering -1 to WM_CREATE or 0 to WM_NCCREATE aborts: the window is destroyed and 0
// returned), WM_SIZE and WM_MOVE, and shows the window when WS_VISIBLE is set. Returns 0 for an
// unknown class or a parent that is not a window.
Hwnd CreateWindowEx(uint32_t ex_style, std::string_view class_name, std::string_view text,
                    uint32_t style, int x, int y, int width, int height, Hwnd parent, int id = 0,
                    void* create_param = nullptr);
inline Hwnd CreateWindow(std::string_view class_name, std::string_view text, uint32_t style,
                         int x, int y, int width, int height, Hwnd parent, int id = 0,
                         void* create_param = nullptr) {
  return CreateWindowEx(0, class_name, text, style, x, y, width, height, parent, id,
                        create_param);
}

// Destroys the window, its children and the windows it owns. Returns false when it is no window.
bool DestroyWindow(Hwnd hwnd);
bool IsWindow(Hwnd hwnd);

// Relations.
Hwnd GetParent(Hwnd hwnd);  // the parent of a child, the owner of a top-level window
Hwnd SetParent(Hwnd child, Hwnd new_parent);
Hwnd GetWindow(Hwnd hwnd, int relation);
Hwnd GetTopWindow(Hwnd parent);  // the first child in z-order; parent 0: the first top-level
Hwnd GetAncestorRoot(Hwnd hwnd);  // the top-level window that holds it (itself when top-level)
bool IsChild(Hwnd parent, Hwnd hwnd);  // any depth
// Calls `fn` for every descendant, depth first in z-order, until it returns false.
void EnumChildWindows(Hwnd parent, const std::function<bool(Hwnd)>& fn);
// Calls `fn` for every top-level window, in z-order, until it returns false.
void EnumWindows(const std::function<bool(Hwnd)>& fn);
// The first top-level window of that class and title (empty: any). Compared without case. With
// this process's message port open and no such window here, the other processes' top-level
// windows are looked at too (message_port.h); such a window comes back as a remote handle.
Hwnd FindWindow(std::string_view class_name, std::string_view title);
Hwnd FindWindowEx(Hwnd parent, Hwnd after, std::string_view class_name, std::string_view title);

// Class, text and words.
std::string GetClassName(Hwnd hwnd);  // as registered; "" for no window
bool SetWindowText(Hwnd hwnd, std::string_view text);  // WM_SETTEXT
std::string GetWindowText(Hwnd hwnd);                  // WM_GETTEXT
int GetWindowTextLength(Hwnd hwnd);
intptr_t GetWindowLong(Hwnd hwnd, int index);
intptr_t SetWindowLong(Hwnd hwnd, int index, intptr_t value);  // returns the previous value
int GetDlgCtrlID(Hwnd hwnd);
// Named values kept with the window (SetProp/GetProp); 0 when absent.
bool SetProp(Hwnd hwnd, std::string_view name, intptr_t value);
intptr_t GetProp(Hwnd hwnd, std::string_view name);
intptr_t RemoveProp(Hwnd hwnd, std::string_view name);

// Procedures. SetWindowProc replaces the window's procedure (subclassing) and returns the old one,
// which the new one calls through CallWindowProc for what it leaves alone.
WndProcPtr GetWindowProc(Hwnd hwnd);
WndProcPtr SetWindowProc(Hwnd hwnd, WndProc proc);
LResult CallWindowProc(const WndProcPtr& proc, Hwnd hwnd, uint32_t msg, WParam w, LParam l);
// The default handling of every message (closing, painting the background and frame, activation,
// text, the cursor, system commands...).
LResult DefWindowProc(Hwnd hwnd, uint32_t msg, WParam w, LParam l);

// Visibility and state.
bool ShowWindow(Hwnd hwnd, int cmd);  // returns whether it was visible before
bool IsWindowVisible(Hwnd hwnd);      // it and every ancestor are visible
bool EnableWindow(Hwnd hwnd, bool enable);  // returns whether it was disabled before
bool IsWindowEnabled(Hwnd hwnd);
bool IsIconic(Hwnd hwnd);
bool IsZoomed(Hwnd hwnd);

// Geometry. Window rectangles are in screen coordinates; client rectangles start at (0, 0).
bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint = true);
bool SetWindowPos(Hwnd hwnd, Hwnd insert_after, int x, int y, int cx, int cy, uint32_t flags);
bool BringWindowToTop(Hwnd hwnd);
Rect GetWindowRect(Hwnd hwnd);
Rect GetClientRect(Hwnd hwnd);
Point ClientToScreen(Hwnd hwnd, Point p);
Point ScreenToClient(Hwnd hwnd, Point p);
// Maps points from one window's client coordinates to another's (0 = the screen).
Point MapWindowPoint(Hwnd from, Hwnd to, Point p);
Rect MapWindowRect(Hwnd from, Hwnd to, Rect r);
// The deepest visible, enabled window under the screen point; 0 for none.
Hwnd WindowFromPoint(Point screen);
// The direct child of `parent` under the client point (hidden and disabled ones too, as Windows);
// `parent` itself when no child is there; 0 outside.
Hwnd ChildWindowFromPoint(Hwnd parent, Point client);
// The non-client size of a style: client rect inflated to the window rect (AdjustWindowRectEx).
Rect AdjustWindowRectEx(Rect client, uint32_t style, uint32_t ex_style);

// Scroll bars: a window's own (SB_HORZ, SB_VERT: drawn in its frame when it has WS_HSCROLL /
// WS_VSCROLL; clicks on their arrows and page areas send WM_HSCROLL / WM_VSCROLL to the window)
// or a scroll-bar control (SB_CTL). The window sets the position itself, as on Windows.
// SetScrollPos returns the previous position; positions are kept within the range.
bool SetScrollRange(Hwnd hwnd, int bar, int min, int max, bool redraw);
bool GetScrollRange(Hwnd hwnd, int bar, int* min, int* max);
int SetScrollPos(Hwnd hwnd, int bar, int pos, bool redraw);
int GetScrollPos(Hwnd hwnd, int bar);
// The 32-bit state of a bar: SetScrollInfo sets the fields fMask names (the position is kept
// within min .. max - page + 1) and returns the new position; GetScrollInfo fills the fields
// fMask names (SIF_TRACKPOS: the dragged thumb's position, else the position) and is false for
// no such bar. A window's own bar without SIF_DISABLENOSCROLL hides when its range no longer
// scrolls and shows again when it does (the client area changes, WM_SIZE); with it the bar stays
// and is drawn disabled.
int SetScrollInfo(Hwnd hwnd, int bar, const ScrollInfo& info, bool redraw);
bool GetScrollInfo(Hwnd hwnd, int bar, ScrollInfo* info);

// ScrollWindowEx: moves the pixels of the client area by (dx, dy) within `scroll` (nullptr: the
// whole client area), limited to `clip` (nullptr: no limit). The part the move leaves uncovered
// is stored in `update` (when given) and, with SW_INVALIDATE, added to the update area (erased
// first with SW_ERASE); without it the caller paints it. Returns kRegionNull when nothing is
// uncovered, kRegionSimple when a band is, kRegionError for no window. Child windows do not move.
inline constexpr uint32_t SW_SCROLLCHILDREN = 0x0001;
inline constexpr uint32_t SW_INVALIDATE = 0x0002;
inline constexpr uint32_t SW_ERASE = 0x0004;
inline constexpr int kRegionError = 0;
inline constexpr int kRegionNull = 1;
inline constexpr int kRegionSimple = 2;
int ScrollWindowEx(Hwnd hwnd, int dx, int dy, const Rect* scroll, const Rect* clip, Rect* update,
                   uint32_t flags);

// Focus, activation, capture.
Hwnd SetFocus(Hwnd hwnd);  // WM_KILLFOCUS to the old, WM_SETFOCUS to the new; returns the old
Hwnd GetFocus();
Hwnd SetActiveWindow(Hwnd hwnd);
Hwnd GetActiveWindow();
Hwnd GetForegroundWindow();
bool SetForegroundWindow(Hwnd hwnd);
Hwnd SetCapture(Hwnd hwnd);  // mouse messages go to it until ReleaseCapture
bool ReleaseCapture();
Hwnd GetCapture();

// Keyboard and mouse state, as the loop has seen it (tests change it through the test driver).
// GetKeyState: bit 15 (value < 0) = down; bit 0 = toggled.
int16_t GetKeyState(int vk);
int16_t GetAsyncKeyState(int vk);
void SetKeyDown(int vk, bool down);  // for the loop and the test driver
Point GetCursorPos();
bool SetCursorPos(int x, int y);
Cursor SetCursor(Cursor cursor);  // returns the previous one
Cursor GetCursor();
Cursor LoadCursor(int id);

// GetSystemMetrics of the virtual screen (1024 x 768) and frame sizes.
int GetSystemMetrics(int index);

// Painting. A window's update area grows with InvalidateRect and is painted when the loop finds
// no other message (WM_PAINT); UpdateWindow paints it at once.
struct PaintStruct {
  Rect rcPaint;
  bool fErase = false;
};
bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase);  // nullptr: the whole client area
bool ValidateRect(Hwnd hwnd, const Rect* rect);
bool GetUpdateRect(Hwnd hwnd, Rect* rect);  // false when nothing waits to be painted
bool UpdateWindow(Hwnd hwnd);
// Invalidates the window and every descendant and paints them all now.
bool RedrawWindow(Hwnd hwnd);
// BeginPaint: a DC on the client area clipped to the update area; sends WM_ERASEBKGND (wParam =
// Dc*) when erasing was asked; validates. EndPaint tells the display the window was drawn.
Dc BeginPaint(Hwnd hwnd, PaintStruct* ps);
bool EndPaint(Hwnd hwnd, const PaintStruct& ps);
// A DC on the client area (or the whole window) without the update clip.
Dc GetDC(Hwnd hwnd);
Dc GetWindowDC(Hwnd hwnd);
// The surface a top-level window is drawn into (window rectangle size); nullptr for no window.
// Children draw into their top-level window's surface.
BitmapPtr GetWindowSurface(Hwnd hwnd);
// A copy of the window's image (whole window, frame included) after painting what waits;
// nullptr for no window. SaveWindowPng writes it as a PNG file (for documentation and bug
// reports); it returns "" or the reason of the failure.
BitmapPtr CaptureWindow(Hwnd hwnd);
std::string SaveWindowPng(Hwnd hwnd, const std::string& path);

// Fonts of windows (WM_SETFONT / WM_GETFONT carry the raw pointer; these keep the font alive).
void SetWindowFont(Hwnd hwnd, FontPtr font, bool redraw);
FontPtr GetWindowFont(Hwnd hwnd);  // nullptr: the system's default GUI font is used
// The font to draw a window's text with: its own, else the default GUI font.
FontPtr FontForWindow(Hwnd hwnd);
// The icon a window's caption shows (WM_SETICON / WM_GETICON), kept alive by the window; nullptr
// gives the application's icon back.
void SetWindowIcon(Hwnd hwnd, IconPtr icon);
IconPtr GetWindowIcon(Hwnd hwnd);

// MessageBeep: kept as the last sound asked for (no sound is played).
bool MessageBeep(uint32_t type);
uint32_t LastMessageBeep();
// Beep: a tone of a frequency (Hz) for a time (milliseconds), kept as the last tone asked for
// (no sound is played).
struct Tone {
  uint32_t frequency = 0;
  uint32_t duration_ms = 0;
  bool operator==(const Tone&) const = default;
};
bool Beep(uint32_t frequency, uint32_t duration_ms);
Tone LastBeep();

// The number of live windows; DestroyAllWindows destroys every top-level window (test fixtures).
int WindowCount();
void DestroyAllWindows();

}  // namespace xb::gui
