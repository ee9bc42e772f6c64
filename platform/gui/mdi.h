// MDI: a frame window whose client area is an "MDICLIENT" window holding the document windows
// (children with their own caption and frame), and the window menu listing them. The messages,
// structures and default procedures are Windows': the frame's procedure passes what it does not
// handle to DefFrameProc, a child's to DefMDIChildProc, and the program's loop gives keys to
// TranslateMDISysAccel (Ctrl+F4 closes the active child, Ctrl+F6 / Ctrl+Shift+F6 go to the next /
// previous one). RunMessageLoop and ProcessPendingMessages do that for every frame.
//
// Arrangement rules (platform/gui/README.md, "MDI"):
//  - cascade: the step is SM_CYCAPTION + SM_CYFRAME (19 + 4 = 23 pixels); the n non-iconic
//    children, the active one last, take (k x step, k x step) for k = 0, 1, ... and the size
//    (W - (n - 1) x step, H - (n - 1) x step), at least half of W and H; a child that would cross
//    the bottom or right edge starts again at (0, 0);
//  - tile: with MDITILE_VERTICAL the children stand side by side in columns, with
//    MDITILE_HORIZONTAL they lie one above the other in rows: n <= 3 gives n columns (rows); more
//    give c = floor(sqrt(n)) columns (rows) of n / c children, the last n mod c columns (rows)
//    holding one more; sizes are W / c (H / c) with the remainder to the last; the order is the
//    activation order, the active child first; disabled children are left alone with
//    MDITILE_SKIPDISABLED;
//  - iconic children are 160 x (SM_CYCAPTION + 2 x SM_CYFRAME) bars laid from the bottom-left
//    corner to the right, rows upwards; tile and cascade leave that row free when there are any.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gui/menu.h"
#include "platform/gui/message.h"
#include "platform/gui/window.h"

namespace xb::gui {

inline constexpr const char* kMdiClientClass = "MDICLIENT";

// The MDI client's creation record (CreateWindowEx's create_param for "MDICLIENT"): the window
// menu the children are listed in (may be 0) and the command id of the first child's entry.
struct ClientCreateStruct {
  Hmenu hWindowMenu = 0;
  uint32_t idFirstChild = 0;
};

// WM_MDICREATE's record (lParam). x, y, cx, cy may be CW_USEDEFAULT (the next cascade place and
// size). lParam reaches the child's WM_CREATE as CreateStruct::lpCreateParams... pointing at
// this record, as on Windows.
struct MdiCreateStruct {
  std::string szClass;
  std::string szTitle;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
  uint32_t style = 0;
  LParam lParam = 0;
};

// CreateMDIWindow: WM_MDICREATE to `client`; the new child (made active) or 0.
Hwnd CreateMDIWindow(std::string_view class_name, std::string_view title, uint32_t style, int x,
                     int y, int width, int height, Hwnd client, LParam param = 0);

// The default procedures of a frame (with its MDI client, 0 when none) and of a child.
LResult DefFrameProc(Hwnd frame, Hwnd client, uint32_t msg, WParam w, LParam l);
LResult DefMDIChildProc(Hwnd child, uint32_t msg, WParam w, LParam l);
// Ctrl+F4 and Ctrl+F6 / Ctrl+Shift+F6 for the active child of `client`; true when taken.
bool TranslateMDISysAccel(Hwnd client, const Msg& msg);

// Where the rules above put `count` windows in a client of `area` (for tests and callers that
// lay out their own windows the same way).
std::vector<Rect> CascadeRects(const Rect& area, int count);
std::vector<Rect> TileRects(const Rect& area, int count, bool vertical);
Rect IconRect(const Rect& area, int index);

}  // namespace xb::gui
