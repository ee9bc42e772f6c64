// Message numbers, notification codes and the small records that travel in messages. The numbers
// are the ones Windows programs expect, so code written against that model (the GUI kit's classes,
// the control-centre protocol, the test tool) reads the same here. The Windows spellings are kept
// on purpose: a reader who knows them finds every message by its usual name.
#pragma once

#include <cstdint>

namespace xb::gui {

// Handles and message parameters. A window handle is unique among the live windows in its low 16
// bits; 0 is "no window".
using Hwnd = uint32_t;
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// Bits 0-15 of v; on a 64-bit build, bits above 31 are ignored by both LoWord and HiWord.
inline constexpr uint16_t LoWord(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
// Bits 16-31; for example, HiWord(0x00030002) is 3 and LoWord of it is 2.
inline constexpr uint16_t HiWord(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
// Puts lo in bits 0-15 and hi in bits 16-31, the WM_COMMAND layout of id and notification code;
// MakeWParam(IDCANCEL, 0) is 2 and MakeWParam(2, EN_CHANGE) is 0x03000002.
inline constexpr uintptr_t MakeWParam(uint16_t lo, uint16_t hi) {
  return static_cast<uintptr_t>(lo) | (static_cast<uintptr_t>(hi) << 16);
}
// Each coordinate is cut to 16 bits, so negatives survive only as two's complement: MakeLParam(-1,
// 5) is 0x0005FFFF, and XFromLParam gives back -1.
inline constexpr LParam MakeLParam(int lo, int hi) {
  return static_cast<LParam>((static_cast<uint32_t>(lo) & 0xFFFF) |
                             ((static_cast<uint32_t>(hi) & 0xFFFF) << 16));
}
// Signed coordinates packed in a mouse message's lParam.
inline constexpr int XFromLParam(LParam l) { return static_cast<int16_t>(l & 0xFFFF); }
inline constexpr int YFromLParam(LParam l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }

// Window messages.
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_ENABLE = 0x000A;
inline constexpr uint32_t WM_SETTEXT = 0x000C;
inline constexpr uint32_t WM_GETTEXT = 0x000D;
inline constexpr uint32_t WM_GETTEXTLENGTH = 0x000E;
// PeekInternal makes it on demand for windows that need painting instead of queueing it, and
// DispatchMessage validates the window after it.
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUERYENDSESSION = 0x0011;
// Delivered from the quit request rather than the posted queue; wParam carries the exit code.
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_SYSCOLORCHANGE = 0x0015;
inline constexpr uint32_t WM_SHOWWINDOW = 0x0018;
inline constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_MOUSEACTIVATE = 0x0021;
inline constexpr uint32_t WM_CHILDACTIVATE = 0x0022;
inline constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
inline constexpr uint32_t WM_NEXTDLGCTL = 0x0028;
inline constexpr uint32_t WM_DRAWITEM = 0x002B;
inline constexpr uint32_t WM_MEASUREITEM = 0x002C;
inline constexpr uint32_t WM_SETFONT = 0x0030;
inline constexpr uint32_t WM_GETFONT = 0x0031;
inline constexpr uint32_t WM_WINDOWPOSCHANGED = 0x0047;
// The only message sent across processes; its lParam points to a CopyDataStruct.
inline constexpr uint32_t WM_COPYDATA = 0x004A;
inline constexpr uint32_t WM_NOTIFY = 0x004E;
inline constexpr uint32_t WM_HELP = 0x0053;
inline constexpr uint32_t WM_CONTEXTMENU = 0x007B;
inline constexpr uint32_t WM_SETICON = 0x0080;
inline constexpr uint32_t WM_NCCREATE = 0x0081;
inline constexpr uint32_t WM_NCDESTROY = 0x0082;
// InjectMouse sends it before left-button messages; any answer other than HTCLIENT, HTTRANSPARENT
// or HTNOWHERE turns the press into a non-client message.
inline constexpr uint32_t WM_NCHITTEST = 0x0084;
// PeekInternal sends it with wParam 1 to a window whose frame is dirty, before that window's
// WM_PAINT.
inline constexpr uint32_t WM_NCPAINT = 0x0085;
inline constexpr uint32_t WM_NCACTIVATE = 0x0086;
inline constexpr uint32_t WM_GETDLGCODE = 0x0087;
inline constexpr uint32_t WM_NCMOUSEMOVE = 0x00A0;
// These carry the hit-test code in wParam and screen coordinates in lParam.
inline constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr uint32_t WM_NCLBUTTONUP = 0x00A2;
inline constexpr uint32_t WM_NCLBUTTONDBLCLK = 0x00A3;
// Key messages carry the virtual-key code in wParam; PostKey uses the SYS forms while Alt is down
// and for F10 and Alt itself.
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
// TranslateMessage posts WM_CHAR after WM_KEYDOWN and WM_SYSCHAR after WM_SYSKEYDOWN.
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCHAR = 0x0106;
inline constexpr uint32_t WM_INITDIALOG = 0x0110;
// wParam holds the id in its low word and the notification code in its high word.
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
// A nonzero lParam names a callback, which DispatchMessage runs instead of the window procedure.
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_HSCROLL = 0x0114;
inline constexpr uint32_t WM_VSCROLL = 0x0115;
inline constexpr uint32_t WM_INITMENU = 0x0116;
inline constexpr uint32_t WM_INITMENUPOPUP = 0x0117;
inline constexpr uint32_t WM_MENUSELECT = 0x011F;
inline constexpr uint32_t WM_MENUCHAR = 0x0120;
inline constexpr uint32_t WM_ENTERIDLE = 0x0121;
inline constexpr uint32_t WM_UNINITMENUPOPUP = 0x0125;
inline constexpr uint32_t WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr uint32_t WM_CTLCOLOREDIT = 0x0133;
inline constexpr uint32_t WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr uint32_t WM_CTLCOLORBTN = 0x0135;
inline constexpr uint32_t WM_CTLCOLORDLG = 0x0136;
inline constexpr uint32_t WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr uint32_t WM_CTLCOLORSTATIC = 0x0138;
// Client mouse messages carry MK_ flags in wParam and client coordinates in lParam.
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
// InjectMouse makes it from a second left press on a CS_DBLCLKS window.
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
inline constexpr uint32_t WM_DROPFILES = 0x0233;
inline constexpr uint32_t WM_ENTERMENULOOP = 0x0211;
inline constexpr uint32_t WM_EXITMENULOOP = 0x0212;
inline constexpr uint32_t WM_MDICREATE = 0x0220;
inline constexpr uint32_t WM_MDIDESTROY = 0x0221;
inline constexpr uint32_t WM_MDIACTIVATE = 0x0222;
inline constexpr uint32_t WM_MDIRESTORE = 0x0223;
inline constexpr uint32_t WM_MDINEXT = 0x0224;
inline constexpr uint32_t WM_MDIMAXIMIZE = 0x0225;
inline constexpr uint32_t WM_MDITILE = 0x0226;
inline constexpr uint32_t WM_MDICASCADE = 0x0227;
inline constexpr uint32_t WM_MDIICONARRANGE = 0x0228;
inline constexpr uint32_t WM_MDIGETACTIVE = 0x0229;
inline constexpr uint32_t WM_MDISETMENU = 0x0230;
inline constexpr uint32_t WM_MDIREFRESHMENU = 0x0234;
inline constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
inline constexpr uint32_t WM_CUT = 0x0300;
inline constexpr uint32_t WM_COPY = 0x0301;
inline constexpr uint32_t WM_PASTE = 0x0302;
inline constexpr uint32_t WM_CLEAR = 0x0303;
inline constexpr uint32_t WM_UNDO = 0x0304;
// Base of class-private messages. The DM_ and PBM_ values are WM_USER plus small offsets, so one
// number means different things to different classes: DM_SETDEFID and PBM_SETRANGE are both
// 0x0401.
inline constexpr uint32_t WM_USER = 0x0400;
// Start of the numbers left to the application, below the registered range.
inline constexpr uint32_t WM_APP = 0x8000;
// RegisterWindowMessage hands out numbers from here to 0xFFFF.
inline constexpr uint32_t kFirstRegisteredMessage = 0xC000;

// WM_MDITILE kinds.
inline constexpr WParam MDITILE_VERTICAL = 0x0;
// Bits for wParam: HORIZONTAL and SKIPDISABLED may be combined, and VERTICAL is just the absence
// of the horizontal bit.
inline constexpr WParam MDITILE_HORIZONTAL = 0x1;
inline constexpr WParam MDITILE_SKIPDISABLED = 0x2;

// WM_MOUSEACTIVATE answers.
inline constexpr LResult MA_ACTIVATE = 1;
// A window's answer to WM_MOUSEACTIVATE: 1 lets the click activate, 3 does not.
inline constexpr LResult MA_NOACTIVATE = 3;

// WM_ACTIVATE states.
inline constexpr int WA_INACTIVE = 0;
// States in the low word of WM_ACTIVATE's wParam; WA_CLICKACTIVE marks an activation by the mouse.
inline constexpr int WA_ACTIVE = 1;
inline constexpr int WA_CLICKACTIVE = 2;

// WM_SIZE kinds.
inline constexpr int SIZE_RESTORED = 0;
// Kinds carried in WM_SIZE's wParam, with the new client size packed in lParam.
inline constexpr int SIZE_MINIMIZED = 1;
inline constexpr int SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND codes.
inline constexpr uint32_t SC_SIZE = 0xF000;
// Every code is a multiple of 0x10, so the low four bits of WM_SYSCOMMAND's wParam stay free and a
// receiver can compare wParam & 0xFFF0.
inline constexpr uint32_t SC_MOVE = 0xF010;
inline constexpr uint32_t SC_MINIMIZE = 0xF020;
inline constexpr uint32_t SC_MAXIMIZE = 0xF030;
inline constexpr uint32_t SC_NEXTWINDOW = 0xF040;
inline constexpr uint32_t SC_PREVWINDOW = 0xF050;
inline constexpr uint32_t SC_CLOSE = 0xF060;
inline constexpr uint32_t SC_MOUSEMENU = 0xF090;
inline constexpr uint32_t SC_KEYMENU = 0xF100;
inline constexpr uint32_t SC_RESTORE = 0xF120;
inline constexpr uint32_t SC_CONTEXTHELP = 0xF180;

// WM_NCHITTEST answers.
inline constexpr int HTERROR = -2;
// InjectMouse treats HTTRANSPARENT like HTCLIENT, while HTERROR, like every frame code, becomes a
// non-client message.
inline constexpr int HTTRANSPARENT = -1;
inline constexpr int HTNOWHERE = 0;
// HTCLIENT keeps a press an ordinary client message; the codes after it name parts of the frame.
inline constexpr int HTCLIENT = 1;
inline constexpr int HTCAPTION = 2;
inline constexpr int HTSYSMENU = 3;
inline constexpr int HTMENU = 5;
inline constexpr int HTHSCROLL = 6;
inline constexpr int HTVSCROLL = 7;
inline constexpr int HTMINBUTTON = 8;
inline constexpr int HTMAXBUTTON = 9;
inline constexpr int HTBORDER = 18;
inline constexpr int HTCLOSE = 20;

// Mouse-message key flags (wParam).
inline constexpr WParam MK_LBUTTON = 0x0001;
inline constexpr WParam MK_RBUTTON = 0x0002;
inline constexpr WParam MK_SHIFT = 0x0004;
inline constexpr WParam MK_CONTROL = 0x0008;
inline constexpr WParam MK_MBUTTON = 0x0010;

// WM_GETDLGCODE answers.
inline constexpr LResult DLGC_WANTARROWS = 0x0001;
inline constexpr LResult DLGC_WANTTAB = 0x0002;
inline constexpr LResult DLGC_WANTALLKEYS = 0x0004;
// Shares 0x0004 with DLGC_WANTALLKEYS, so an answer cannot tell the two apart.
inline constexpr LResult DLGC_WANTMESSAGE = 0x0004;
inline constexpr LResult DLGC_HASSETSEL = 0x0008;
// DEFPUSHBUTTON and UNDEFPUSHBUTTON are separate bits, so a push button states which one it is.
inline constexpr LResult DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LResult DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LResult DLGC_RADIOBUTTON = 0x0040;
inline constexpr LResult DLGC_WANTCHARS = 0x0080;
inline constexpr LResult DLGC_STATIC = 0x0100;
inline constexpr LResult DLGC_BUTTON = 0x2000;

// Dialog messages and command ids.
inline constexpr uint32_t DM_GETDEFID = WM_USER + 0;
inline constexpr uint32_t DM_SETDEFID = WM_USER + 1;
inline constexpr uint16_t DC_HASDEFID = 0x534B;
// Command ids sent as the low word of WM_COMMAND's wParam; DefaultStarvation posts IDCANCEL this
// way to end a starved dialog.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDCLOSE = 8;
inline constexpr int IDHELP = 9;

// Button messages and notifications.
inline constexpr uint32_t BM_GETCHECK = 0x00F0;
inline constexpr uint32_t BM_SETCHECK = 0x00F1;
inline constexpr uint32_t BM_GETSTATE = 0x00F2;
inline constexpr uint32_t BM_SETSTATE = 0x00F3;
inline constexpr uint32_t BM_SETSTYLE = 0x00F4;
inline constexpr uint32_t BM_CLICK = 0x00F5;
inline constexpr uint32_t BM_GETIMAGE = 0x00F6;
inline constexpr uint32_t BM_SETIMAGE = 0x00F7;
// The first three are exclusive check states, and BST_PUSHED and BST_FOCUS are bits added to them,
// so a checked, pushed button gives 5.
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;
inline constexpr int BST_PUSHED = 4;
inline constexpr int BST_FOCUS = 8;
// BN_ codes travel in the high word of WM_COMMAND's wParam, with the button's id in the low word.
inline constexpr uint16_t BN_CLICKED = 0;
inline constexpr uint16_t BN_DOUBLECLICKED = 5;
inline constexpr uint16_t BN_SETFOCUS = 6;
inline constexpr uint16_t BN_KILLFOCUS = 7;

// Edit messages and notifications.
inline constexpr uint32_t EM_GETSEL = 0x00B0;
inline constexpr uint32_t EM_SETSEL = 0x00B1;
inline constexpr uint32_t EM_GETRECT = 0x00B2;
inline constexpr uint32_t EM_SCROLL = 0x00B5;
inline constexpr uint32_t EM_LINESCROLL = 0x00B6;
inline constexpr uint32_t EM_SCROLLCARET = 0x00B7;
inline constexpr uint32_t EM_GETMODIFY = 0x00B8;
inline constexpr uint32_t EM_SETMODIFY = 0x00B9;
inline constexpr uint32_t EM_GETLINECOUNT = 0x00BA;
inline constexpr uint32_t EM_LINEINDEX = 0x00BB;
inline constexpr uint32_t EM_LINELENGTH = 0x00C1;
inline constexpr uint32_t EM_REPLACESEL = 0x00C2;
inline constexpr uint32_t EM_GETLINE = 0x00C4;  // lParam buffer; its first WORD = its size
inline constexpr uint32_t EM_CANUNDO = 0x00C6;
inline constexpr uint32_t EM_UNDO = 0x00C7;
// EM_LIMITTEXT and EM_SETLIMITTEXT are one message, 0x00C5, under two names.
inline constexpr uint32_t EM_LIMITTEXT = 0x00C5;
inline constexpr uint32_t EM_SETLIMITTEXT = 0x00C5;
inline constexpr uint32_t EM_LINEFROMCHAR = 0x00C9;
inline constexpr uint32_t EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr uint32_t EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr uint32_t EM_GETLIMITTEXT = 0x00D5;
inline constexpr uint32_t EM_SETREADONLY = 0x00CF;
inline constexpr uint32_t EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr uint32_t EM_GETPASSWORDCHAR = 0x00D2;
// EN_ codes arrive as the high word of WM_COMMAND's wParam.
inline constexpr uint16_t EN_SETFOCUS = 0x0100;
inline constexpr uint16_t EN_KILLFOCUS = 0x0200;
inline constexpr uint16_t EN_CHANGE = 0x0300;
inline constexpr uint16_t EN_UPDATE = 0x0400;
inline constexpr uint16_t EN_MAXTEXT = 0x0501;
inline constexpr uint16_t EN_HSCROLL = 0x0601;
inline constexpr uint16_t EN_VSCROLL = 0x0602;

// Static messages and notifications.
inline constexpr uint32_t STM_SETICON = 0x0170;
inline constexpr uint32_t STM_GETICON = 0x0171;
inline constexpr uint32_t STM_SETIMAGE = 0x0172;
inline constexpr uint32_t STM_GETIMAGE = 0x0173;
inline constexpr uint16_t STN_CLICKED = 0;
// Kinds for the wParam of STM_SETIMAGE and BM_SETIMAGE.
inline constexpr WParam IMAGE_BITMAP = 0;
inline constexpr WParam IMAGE_ICON = 1;

// Scroll bars: codes of WM_HSCROLL/WM_VSCROLL (low word of wParam) and the bar messages.
// Which scroll bar: a window's own (SB_HORZ, SB_VERT) or a scroll-bar control (SB_CTL).
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
// Each value has a vertical and a horizontal name, and the message (WM_VSCROLL or WM_HSCROLL)
// tells which bar moved; SB_LINEUP and SB_LINELEFT are both 0.
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINELEFT = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_LINERIGHT = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGELEFT = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_PAGERIGHT = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_LEFT = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_RIGHT = 7;
inline constexpr int SB_ENDSCROLL = 8;
inline constexpr uint32_t SBM_SETPOS = 0x00E0;
inline constexpr uint32_t SBM_GETPOS = 0x00E1;
inline constexpr uint32_t SBM_SETRANGE = 0x00E2;
inline constexpr uint32_t SBM_GETRANGE = 0x00E3;
inline constexpr uint32_t SBM_ENABLE_ARROWS = 0x00E4;
inline constexpr uint32_t SBM_SETRANGEREDRAW = 0x00E6;
// lParam points to a ScrollInfo, and only the fields named in its fMask are read or written.
inline constexpr uint32_t SBM_SETSCROLLINFO = 0x00E9;  // wParam redraw, lParam ScrollInfo*
inline constexpr uint32_t SBM_GETSCROLLINFO = 0x00EA;  // lParam ScrollInfo*
// ScrollInfo's mask: which fields are read or written.
inline constexpr uint32_t SIF_RANGE = 0x0001;
inline constexpr uint32_t SIF_PAGE = 0x0002;
inline constexpr uint32_t SIF_POS = 0x0004;
inline constexpr uint32_t SIF_DISABLENOSCROLL = 0x0008;
inline constexpr uint32_t SIF_TRACKPOS = 0x0010;
inline constexpr uint32_t SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
// A scroll bar's 32-bit state (SCROLLINFO). With a page of n > 0 the position goes up to
// nMax - n + 1; nTrackPos is where the thumb is while it is dragged.
struct ScrollInfo {
  // Seven 4-byte fields make 28 bytes.
  uint32_t cbSize = 28;
  // SIF_ bits choosing which of the fields below take part.
  uint32_t fMask = 0;
  int nMin = 0;
  int nMax = 0;
  // With nMin 0, nMax 99 and nPage 10, for example, nPos can reach 99 - 10 + 1 = 90.
  uint32_t nPage = 0;
  int nPos = 0;
  // Meaningful while the thumb is dragged and read with SIF_TRACKPOS.
  int nTrackPos = 0;
};

// List box messages, answers and notifications.
inline constexpr uint32_t LB_ADDSTRING = 0x0180;
inline constexpr uint32_t LB_INSERTSTRING = 0x0181;
inline constexpr uint32_t LB_DELETESTRING = 0x0182;
inline constexpr uint32_t LB_RESETCONTENT = 0x0184;
inline constexpr uint32_t LB_SETCURSEL = 0x0186;
inline constexpr uint32_t LB_GETSEL = 0x0187;
inline constexpr uint32_t LB_GETCURSEL = 0x0188;
inline constexpr uint32_t LB_GETTEXT = 0x0189;
inline constexpr uint32_t LB_GETTEXTLEN = 0x018A;
inline constexpr uint32_t LB_GETCOUNT = 0x018B;
inline constexpr uint32_t LB_SELECTSTRING = 0x018C;
inline constexpr uint32_t LB_GETTOPINDEX = 0x018E;
inline constexpr uint32_t LB_FINDSTRING = 0x018F;
inline constexpr uint32_t LB_SETTOPINDEX = 0x0197;
inline constexpr uint32_t LB_GETITEMRECT = 0x0198;
inline constexpr uint32_t LB_GETITEMDATA = 0x0199;
inline constexpr uint32_t LB_SETITEMDATA = 0x019A;
inline constexpr uint32_t LB_SETCARETINDEX = 0x019E;
inline constexpr uint32_t LB_GETCARETINDEX = 0x019F;
inline constexpr uint32_t LB_SETITEMHEIGHT = 0x01A0;
inline constexpr uint32_t LB_GETITEMHEIGHT = 0x01A1;
inline constexpr uint32_t LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr uint32_t LB_ITEMFROMPOINT = 0x01A9;
// Error answers are negative, so an index answer must be checked for < 0 before it is used;
// LB_ERRSPACE reports that storage ran out.
inline constexpr LResult LB_ERR = -1;
inline constexpr LResult LB_ERRSPACE = -2;
// LBN_ codes reach the parent in the high word of WM_COMMAND's wParam.
inline constexpr uint16_t LBN_SELCHANGE = 1;
inline constexpr uint16_t LBN_DBLCLK = 2;
inline constexpr uint16_t LBN_SELCANCEL = 3;
inline constexpr uint16_t LBN_SETFOCUS = 4;
inline constexpr uint16_t LBN_KILLFOCUS = 5;

// Combo box messages, answers and notifications.
inline constexpr uint32_t CB_GETEDITSEL = 0x0140;
inline constexpr uint32_t CB_LIMITTEXT = 0x0141;
inline constexpr uint32_t CB_SETEDITSEL = 0x0142;
inline constexpr uint32_t CB_ADDSTRING = 0x0143;
inline constexpr uint32_t CB_DELETESTRING = 0x0144;
inline constexpr uint32_t CB_GETCOUNT = 0x0146;
inline constexpr uint32_t CB_GETCURSEL = 0x0147;
inline constexpr uint32_t CB_GETLBTEXT = 0x0148;
inline constexpr uint32_t CB_GETLBTEXTLEN = 0x0149;
inline constexpr uint32_t CB_INSERTSTRING = 0x014A;
inline constexpr uint32_t CB_RESETCONTENT = 0x014B;
inline constexpr uint32_t CB_FINDSTRING = 0x014C;
inline constexpr uint32_t CB_SELECTSTRING = 0x014D;
inline constexpr uint32_t CB_SETCURSEL = 0x014E;
inline constexpr uint32_t CB_SHOWDROPDOWN = 0x014F;
inline constexpr uint32_t CB_GETITEMDATA = 0x0150;
inline constexpr uint32_t CB_SETITEMDATA = 0x0151;
inline constexpr uint32_t CB_GETDROPPEDCONTROLRECT = 0x0152;
inline constexpr uint32_t CB_SETITEMHEIGHT = 0x0153;
inline constexpr uint32_t CB_GETITEMHEIGHT = 0x0154;
inline constexpr uint32_t CB_GETDROPPEDSTATE = 0x0157;
inline constexpr uint32_t CB_FINDSTRINGEXACT = 0x0158;
inline constexpr LResult CB_ERR = -1;
// CBN_ codes reach the parent as LBN_ codes do; CBN_SELENDOK and CBN_SELENDCANCEL tell whether a
// choice from the drop-down was kept.
inline constexpr uint16_t CBN_SELCHANGE = 1;
inline constexpr uint16_t CBN_DBLCLK = 2;
inline constexpr uint16_t CBN_SETFOCUS = 3;
inline constexpr uint16_t CBN_KILLFOCUS = 4;
inline constexpr uint16_t CBN_EDITCHANGE = 5;
inline constexpr uint16_t CBN_EDITUPDATE = 6;
inline constexpr uint16_t CBN_DROPDOWN = 7;
inline constexpr uint16_t CBN_CLOSEUP = 8;
inline constexpr uint16_t CBN_SELENDOK = 9;
inline constexpr uint16_t CBN_SELENDCANCEL = 10;

// Owner-drawn items: kinds of control, what to draw and the item's state (WM_DRAWITEM).
inline constexpr uint32_t ODT_MENU = 1;
inline constexpr uint32_t ODT_LISTBOX = 2;
inline constexpr uint32_t ODT_COMBOBOX = 3;
inline constexpr uint32_t ODT_BUTTON = 4;
// ODA_ bits in itemAction say why the item is drawn: all of it, a change of selection, or a change
// of focus.
inline constexpr uint32_t ODA_DRAWENTIRE = 1;
inline constexpr uint32_t ODA_SELECT = 2;
inline constexpr uint32_t ODA_FOCUS = 4;
// ODS_ bits combine in itemState; a selected, focused item, for example, has 0x0011.
inline constexpr uint32_t ODS_SELECTED = 0x0001;
inline constexpr uint32_t ODS_GRAYED = 0x0002;
inline constexpr uint32_t ODS_DISABLED = 0x0004;
inline constexpr uint32_t ODS_CHECKED = 0x0008;
inline constexpr uint32_t ODS_FOCUS = 0x0010;
inline constexpr uint32_t ODS_COMBOBOXEDIT = 0x1000;

// WM_MEASUREITEM's record: the owner sets itemHeight (and itemWidth for menus).
struct MeasureItemStruct {
  // One of the ODT_ kinds.
  uint32_t CtlType = 0;
  // The control's id.
  uint32_t CtlID = 0;
  // Which item is measured.
  uint32_t itemID = 0;
  // Set by the owner for menu items.
  uint32_t itemWidth = 0;
  // Set by the owner for every kind.
  uint32_t itemHeight = 0;
  // The value the application stored with the item.
  uintptr_t itemData = 0;
};

// Progress meter messages.
inline constexpr uint32_t PBM_SETRANGE = WM_USER + 1;  // lParam: MakeLParam(min, max)
inline constexpr uint32_t PBM_SETPOS = WM_USER + 2;
// PBM_DELTAPOS moves the position by wParam, and PBM_STEPIT moves it by the step set with
// PBM_SETSTEP.
inline constexpr uint32_t PBM_DELTAPOS = WM_USER + 3;
inline constexpr uint32_t PBM_SETSTEP = WM_USER + 4;
inline constexpr uint32_t PBM_STEPIT = WM_USER + 5;
inline constexpr uint32_t PBM_SETRANGE32 = WM_USER + 6;  // wParam min, lParam max
inline constexpr uint32_t PBM_GETRANGE = WM_USER + 7;    // wParam: true = min, false = max
inline constexpr uint32_t PBM_GETPOS = WM_USER + 8;
inline constexpr uint32_t PBM_SETBARCOLOR = WM_USER + 9;
// Unlike the other PBM_ numbers, this one lies outside the WM_USER range.
inline constexpr uint32_t PBM_SETBKCOLOR = 0x2001;

// WM_COPYDATA's record: dwData is the sender's code, lpData points at cbData bytes that belong to
// the sender and are valid only during the SendMessage that carries the record.
struct CopyDataStruct {
  // A code that the sender and the receiver agree on.
  uintptr_t dwData = 0;
  // The byte count at lpData; 0 means nothing to read.
  uint32_t cbData = 0;
  // Borrowed from the sender, so the receiver must copy anything it keeps before it returns.
  const void* lpData = nullptr;
};

// WM_DRAWITEM's record (owner-drawn controls and menu items).
struct DrawItemStruct {
  // One of the ODT_ kinds.
  uint32_t CtlType = 0;
  uint32_t CtlID = 0;
  uint32_t itemID = 0;
  // ODA_ bits.
  uint32_t itemAction = 0;
  // ODS_ bits.
  uint32_t itemState = 0;
  Hwnd hwndItem = 0;
  // The drawing context, held as an integer handle.
  uintptr_t hDC = 0;
  // The item's rectangle in the control's client coordinates.
  int left = 0, top = 0, right = 0, bottom = 0;
  uintptr_t itemData = 0;
};

// WM_NOTIFY's header.
struct NmHdr {
  // The control that sends the notification.
  Hwnd hwndFrom = 0;
  uintptr_t idFrom = 0;
  // An NM_ code or a control's own code.
  int code = 0;
};
// Notifications every common control sends through WM_NOTIFY.
inline constexpr int NM_CLICK = -2;
inline constexpr int NM_DBLCLK = -3;
inline constexpr int NM_RETURN = -4;
inline constexpr int NM_RCLICK = -5;
inline constexpr int NM_SETFOCUS = -7;
inline constexpr int NM_KILLFOCUS = -8;

// Virtual-key codes.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
// The Alt key: PostKey tests it both for Alt being held and for Alt pressed alone.
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_ESCAPE = 0x1B;
// Equals ' '. The letter and digit keys have no constants here and use the codes of 'A'..'Z' and
// '0'..'9', which TranslateMessage relies on.
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SUBTRACT = 0x6D;
// Function keys count up from 0x70: VK_F4 is 0x70 + 3 and VK_F10 is 0x70 + 9.
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F3 = 0x72;
inline constexpr int VK_F4 = 0x73;
inline constexpr int VK_F6 = 0x75;
// Pressed without Alt, PostKey still sends it as WM_SYSKEYDOWN.
inline constexpr int VK_F10 = 0x79;

}  // namespace xb::gui
