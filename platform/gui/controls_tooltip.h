// Tooltips ("tooltips_class32"): a pop-up window, owned by the window that creates it, that shows
// a tool's text when the mouse rests on the tool. A tool is a rectangle of a window (uId a
// number) or a whole window (TTF_IDISHWND: uId is its handle). The tooltip learns about the mouse
// from TTM_RELAYEVENT, or by itself for tools added with TTF_SUBCLASS (it subclasses their
// window). The tip shows after the initial delay (500 ms; 100 ms when another tip was just
// shown), below the mouse, and goes after 5 seconds, when the mouse leaves the tool or on a
// button press (it does not come back until the mouse leaves that tool). A tracking tool
// (TTF_TRACK) shows at once at the TTM_TRACKPOSITION point while TTM_TRACKACTIVATE keeps it on.
// Drawn as the classic rectangle or, with TTS_BALLOON, as a balloon with its stem pointing at
// the mouse; TTM_SETMAXTIPWIDTH wraps long texts at that width. The tool's window hears
// WM_NOTIFY TTN_GETDISPINFO for a text of LPSTR_TEXTCALLBACK, TTN_SHOW and TTN_POP (idFrom =
// the tool's uId). Numbers and records are Windows'; texts are Windows-1252.
#pragma once

#include <cstdint>

#include "platform/gui/geometry.h"
#include "platform/gui/message_ids.h"

namespace xb::gui {

inline constexpr const char* kToolTipClass = "tooltips_class32";

inline constexpr uint32_t TTS_ALWAYSTIP = 0x01;
inline constexpr uint32_t TTS_NOPREFIX = 0x02;
inline constexpr uint32_t TTS_NOANIMATE = 0x10;
inline constexpr uint32_t TTS_NOFADE = 0x20;
inline constexpr uint32_t TTS_BALLOON = 0x40;

inline constexpr uint32_t TTF_IDISHWND = 0x0001;
inline constexpr uint32_t TTF_CENTERTIP = 0x0002;
inline constexpr uint32_t TTF_SUBCLASS = 0x0010;
inline constexpr uint32_t TTF_TRACK = 0x0020;
inline constexpr uint32_t TTF_ABSOLUTE = 0x0080;
inline constexpr uint32_t TTF_TRANSPARENT = 0x0100;

inline constexpr uint32_t TTM_ACTIVATE = WM_USER + 1;       // wParam true / false
inline constexpr uint32_t TTM_SETDELAYTIME = WM_USER + 3;   // wParam TTDT_*, lParam ms
inline constexpr uint32_t TTM_ADDTOOL = WM_USER + 4;        // lParam const ToolInfo*
inline constexpr uint32_t TTM_DELTOOL = WM_USER + 5;        // lParam const ToolInfo*
inline constexpr uint32_t TTM_NEWTOOLRECT = WM_USER + 6;    // lParam const ToolInfo*
inline constexpr uint32_t TTM_RELAYEVENT = WM_USER + 7;     // lParam const Msg*
// wParam the size of the buffer at lpszText (0: 80 characters), lParam ToolInfo*.
inline constexpr uint32_t TTM_GETTEXT = WM_USER + 11;
inline constexpr uint32_t TTM_UPDATETIPTEXT = WM_USER + 12;  // lParam const ToolInfo*
inline constexpr uint32_t TTM_GETTOOLCOUNT = WM_USER + 13;
inline constexpr uint32_t TTM_TRACKACTIVATE = WM_USER + 17;  // wParam on, lParam ToolInfo*
inline constexpr uint32_t TTM_TRACKPOSITION = WM_USER + 18;  // lParam MakeLParam(x, y) screen
inline constexpr uint32_t TTM_SETTIPBKCOLOR = WM_USER + 19;
inline constexpr uint32_t TTM_SETTIPTEXTCOLOR = WM_USER + 20;
inline constexpr uint32_t TTM_GETDELAYTIME = WM_USER + 21;
inline constexpr uint32_t TTM_SETMAXTIPWIDTH = WM_USER + 24;  // lParam width; returns the old
inline constexpr uint32_t TTM_GETMAXTIPWIDTH = WM_USER + 25;
inline constexpr uint32_t TTM_POP = WM_USER + 28;

inline constexpr WParam TTDT_AUTOMATIC = 0;
inline constexpr WParam TTDT_RESHOW = 1;
inline constexpr WParam TTDT_AUTOPOP = 2;
inline constexpr WParam TTDT_INITIAL = 3;

inline constexpr int TTN_GETDISPINFO = -520;
inline constexpr int TTN_SHOW = -521;
inline constexpr int TTN_POP = -522;

// A text the tool's window gives when asked (TTN_GETDISPINFO).
inline char* const LPSTR_TEXTCALLBACK = reinterpret_cast<char*>(-1);

struct ToolInfo {
  uint32_t cbSize = 48;
  uint32_t uFlags = 0;
  Hwnd hwnd = 0;      // the window the tool belongs to (and that hears the notifications)
  uintptr_t uId = 0;  // the tool's number, or a window handle with TTF_IDISHWND
  Rect rect;          // in hwnd's client coordinates (not used with TTF_IDISHWND)
  uintptr_t hinst = 0;
  char* lpszText = nullptr;
  LParam lParam = 0;
};

// TTN_GETDISPINFO: the window sets lpszText or fills szText.
struct NmTtDispInfo {
  NmHdr hdr;
  char* lpszText = nullptr;
  char szText[80] = {};
  uintptr_t hinst = 0;
  uint32_t uFlags = 0;
  LParam lParam = 0;
};

}  // namespace xb::gui
