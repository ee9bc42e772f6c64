// The X11 display: every top-level window of the window system is a real window on an X server,
// drawn with the same code as off-screen (the window's image is put into the X window).
//
// What the X window shows: a window with a caption (WS_CAPTION) shows its client area and the
// window manager draws the caption (the window's text), the frame and the close button around
// it; a window without a caption (a caption-less dialog, a popup) shows its whole window image,
// border included, with the manager's decorations turned off. Positions are the window system's
// screen coordinates (a 1024 x 768 screen), centred on the X screen when it is larger. Owned
// windows and dialogs are transient for their owner; a window without WS_THICKFRAME keeps its
// size.
//
// Input becomes the system's own messages with their Win32-like parameters: key presses and
// releases (virtual keys), characters through the X input method converted to Windows-1252,
// mouse moves, presses, releases, double clicks (as the window system counts them), the wheel
// (WM_MOUSEWHEEL, +-120 a notch), focus in and out (activation), expose (the image is put
// again), moves and resizes by the user (SetWindowPos: WM_MOVE, WM_SIZE, repaint) and the close
// button (WM_SYSCOMMAND SC_CLOSE, hence WM_CLOSE). Waits block on the X connection and the next
// timer together (poll); nothing is busy-waited.
//
// The clipboard: while the program's clipboard holds a text, the program owns the desktop's
// CLIPBOARD selection and answers the other programs' requests for it (UTF8_STRING, TEXT, STRING,
// TARGETS) from its message loop; another program that takes the selection ends that. Texts
// beyond the server's largest request are refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/display.h"
#include "platform/gui/geometry.h"

namespace xb::gui {

// Connects to the X server `display_name` (nullptr or "": $DISPLAY). Returns nullptr with the
// reason in `error` when the server cannot be reached.
std::unique_ptr<Display> MakeX11Display(const char* display_name, std::string* error);

// The X window (an XID) that shows the top-level window `hwnd` on the current display; 0 when the
// current display is not X11 or the window is not shown there.
unsigned long X11WindowOf(Hwnd hwnd);

// What the X server shows of the top-level window `hwnd` now, read back from it, and in
// `shown_part` the part of the window's image it shows (window coordinates: the client area of
// a window with a caption, else the whole window). nullptr when the current display is not X11
// or the window is not viewable there.
BitmapPtr X11ServerPicture(Hwnd hwnd, Rect* shown_part);

// Runs the message loop until every shown top-level window is viewable on the X server, then
// 300 ms more so that what they painted reaches it. False when the display is not X11 or a
// window did not show within `millis`.
bool X11SettleShownWindows(int millis = 5000);

}  // namespace xb::gui
