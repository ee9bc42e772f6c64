// The tab control ("SysTabControl32"): one row of tabs over a page area. A tab has a text, an
// image from the control's image list and a free lParam. The user picks a tab with the mouse,
// Left/Right (Home/End), or Ctrl+Tab / Ctrl+Shift+Tab (next / previous, wrapping); the parent
// hears TCN_SELCHANGING first (answer non-zero to stay on the current tab) and then
// TCN_SELCHANGE, through WM_NOTIFY with an NmHdr. TCM_SETCURSEL changes the tab without
// notifications, as on Windows. When the tabs do not fit, two arrow buttons at the right end of
// the row scroll them. Messages, records and flags keep Windows' numbers; records travel as
// pointers in lParam. Texts are Windows-1252.
#pragma once

#include <cstdint>

#include "platform/gui/geometry.h"
#include "platform/gui/image_list.h"
#include "platform/gui/message_ids.h"

namespace xb::gui {

inline constexpr const char* kTabControlClass = "SysTabControl32";

// Styles.
inline constexpr uint32_t TCS_FOCUSONBUTTONDOWN = 0x1000;
inline constexpr uint32_t TCS_FOCUSNEVER = 0x8000;

inline constexpr uint32_t TCM_FIRST = 0x1300;
inline constexpr uint32_t TCM_GETIMAGELIST = TCM_FIRST + 2;
inline constexpr uint32_t TCM_SETIMAGELIST = TCM_FIRST + 3;  // lParam HImageList
inline constexpr uint32_t TCM_GETITEMCOUNT = TCM_FIRST + 4;
inline constexpr uint32_t TCM_GETITEM = TCM_FIRST + 5;     // wParam index, lParam TcItem*
inline constexpr uint32_t TCM_SETITEM = TCM_FIRST + 6;     // wParam index, lParam const TcItem*
inline constexpr uint32_t TCM_INSERTITEM = TCM_FIRST + 7;  // wParam index, lParam: new index
inline constexpr uint32_t TCM_DELETEITEM = TCM_FIRST + 8;
inline constexpr uint32_t TCM_DELETEALLITEMS = TCM_FIRST + 9;
inline constexpr uint32_t TCM_GETITEMRECT = TCM_FIRST + 10;  // wParam index, lParam Rect*
inline constexpr uint32_t TCM_GETCURSEL = TCM_FIRST + 11;
inline constexpr uint32_t TCM_SETCURSEL = TCM_FIRST + 12;  // returns the previous one
inline constexpr uint32_t TCM_HITTEST = TCM_FIRST + 13;    // lParam TcHitTestInfo*: index
// wParam false: the page area of a window rectangle; true: the window rectangle of a page area.
inline constexpr uint32_t TCM_ADJUSTRECT = TCM_FIRST + 40;
inline constexpr uint32_t TCM_GETCURFOCUS = TCM_FIRST + 47;
inline constexpr uint32_t TCM_SETCURFOCUS = TCM_FIRST + 48;

inline constexpr uint32_t TCIF_TEXT = 0x0001;
inline constexpr uint32_t TCIF_IMAGE = 0x0002;
inline constexpr uint32_t TCIF_PARAM = 0x0008;
inline constexpr uint32_t TCIF_STATE = 0x0010;

inline constexpr uint32_t TCHT_NOWHERE = 0x0001;
inline constexpr uint32_t TCHT_ONITEMICON = 0x0002;
inline constexpr uint32_t TCHT_ONITEMLABEL = 0x0004;
inline constexpr uint32_t TCHT_ONITEM = TCHT_ONITEMICON | TCHT_ONITEMLABEL;

inline constexpr int TCN_KEYDOWN = -550;
inline constexpr int TCN_SELCHANGE = -551;
inline constexpr int TCN_SELCHANGING = -552;

// A tab as TCM_INSERTITEM / TCM_GETITEM / TCM_SETITEM see it; TCM_GETITEM copies at most
// cchTextMax - 1 characters and a NUL into pszText.
struct TcItem {
  uint32_t mask = 0;
  uint32_t dwState = 0;
  uint32_t dwStateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = -1;
  LParam lParam = 0;
};

struct TcHitTestInfo {
  Point pt;
  uint32_t flags = 0;
};

struct NmTcKeyDown {
  NmHdr hdr;
  uint16_t wVKey = 0;
  uint32_t flags = 0;
};

// TCM_INSERTITEM with a text at `index`; the new tab's index or -1.
int TabCtrl_InsertText(Hwnd tab, int index, const char* text);

}  // namespace xb::gui
