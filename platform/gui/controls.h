// The standard controls, drawn and behaving as Windows draws them and as users expect them:
//  - "Static": text (SS_LEFT/CENTER/RIGHT/SIMPLE/LEFTNOWORDWRAP, "&" marks an accelerator unless
//    SS_NOPREFIX), rectangles and frames (SS_BLACKRECT... SS_WHITEFRAME, SS_ETCHED*), a bitmap
//    (SS_BITMAP) or an icon (SS_ICON). Colours come from the parent's WM_CTLCOLORSTATIC answer.
//  - "Button": push buttons (BS_PUSHBUTTON, BS_DEFPUSHBUTTON), check boxes (BS_CHECKBOX,
//    BS_AUTOCHECKBOX, BS_3STATE, BS_AUTO3STATE), radio buttons (BS_RADIOBUTTON,
//    BS_AUTORADIOBUTTON: checking one unchecks the others of its group), group boxes and
//    owner-drawn buttons (WM_DRAWITEM to the parent). A click (mouse press and release inside,
//    Space, BM_CLICK) sends BN_CLICKED to the parent in WM_COMMAND.
//  - "Edit": one line with caret, selection (mouse, Shift+arrows, EM_SETSEL), typing, Backspace
//    and Delete, ES_PASSWORD (drawn as '*' or EM_SETPASSWORDCHAR's character), ES_UPPERCASE,
//    ES_LOWERCASE, ES_NUMBER, EM_LIMITTEXT, ES_READONLY, one step of undo (Ctrl+Z, EM_UNDO:
//    FALSE when there is nothing to undo); multi-line text shown word-wrapped.
//    Changes send EN_CHANGE; a full field sends EN_MAXTEXT.
//  - "ScrollBar": SBS_HORZ / SBS_VERT; arrows, page areas and thumb send WM_HSCROLL /
//    WM_VSCROLL (SB_* codes) to the parent, which sets the position (SBM_SETPOS) as on Windows.
//  - "ListBox": one selected item among text items (LB_* messages; LBS_SORT, LBS_NOTIFY with
//    LBN_SELCHANGE / LBN_DBLCLK, LBS_OWNERDRAWFIXED with WM_MEASUREITEM / WM_DRAWITEM to the
//    parent); arrows, Home, End, page keys and a typed first letter move the selection; the wheel
//    scrolls three rows a notch; created with WS_VSCROLL, its scroll bar shows while the items
//    overflow. LBN_SELCHANGE reports what the user did, never LB_SETCURSEL.
//  - "ComboBox": CBS_DROPDOWNLIST (the field shows the chosen item) and CBS_DROPDOWN (an edit
//    part, id 1001); the height at creation holds the field and the dropped list. The list
//    drops below the box (above when the screen ends) on a click, F4 or Alt+Down; Enter or a
//    click on an item takes the highlighted item, Esc or a click elsewhere leaves the selection
//    as it was. Notifications: CBN_DROPDOWN; on closing CBN_SELENDOK or CBN_SELENDCANCEL, then
//    CBN_CLOSEUP, then CBN_SELCHANGE when the selection changed; arrows with the list closed
//    change the selection at once (CBN_SELCHANGE); CBN_EDITCHANGE when the user types.
//  - "msctls_progress32": see controls_progress.h.
// Texts are Windows-1252.
#pragma once

#include <string>
#include <utility>

#include "platform/gui/bitmap.h"
#include "platform/gui/controls_progress.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_ids.h"

namespace xb::gui {

inline constexpr const char* kStaticClass = "Static";
inline constexpr const char* kButtonClass = "Button";
inline constexpr const char* kEditClass = "Edit";
inline constexpr const char* kScrollBarClass = "ScrollBar";
inline constexpr const char* kListBoxClass = "ListBox";
inline constexpr const char* kComboBoxClass = "ComboBox";

// The picture of an SS_BITMAP / SS_ICON static or a BS_BITMAP button (kept alive by the control);
// nullptr removes it. SetStaticIcon shows a stock icon by its IDI_ number.
void SetStaticImage(Hwnd hwnd, BitmapPtr image);
void SetStaticIcon(Hwnd hwnd, int idi);
void SetStaticIconImage(Hwnd hwnd, IconPtr icon);
void SetButtonImage(Hwnd hwnd, BitmapPtr image);

// The edit control's selection [start, end) and caret position, in characters.
std::pair<int, int> GetEditSelection(Hwnd hwnd);
int GetEditCaret(Hwnd hwnd);
// Whether the text changed since it was set (EM_GETMODIFY's meaning).
bool GetEditModified(Hwnd hwnd);
// What the edit control shows (password characters instead of the text when ES_PASSWORD).
std::string GetEditDisplayText(Hwnd hwnd);

// A combo box's parts (GetComboBoxInfo's answer): the field and the button in its client
// coordinates, whether the list is down, the edit part (0 for CBS_DROPDOWNLIST) and the drop-down
// list window. False when it is no combo box.
struct ComboBoxInfo {
  Rect rcItem;
  Rect rcButton;
  bool dropped = false;
  Hwnd hwndCombo = 0;
  Hwnd hwndItem = 0;
  Hwnd hwndList = 0;
};
bool GetComboBoxInfo(Hwnd hwnd, ComboBoxInfo* info);

// Scroll bar state (SBM_SETRANGE / SBM_SETPOS do the same through messages).
void SetScrollBarRange(Hwnd hwnd, int min, int max, bool redraw);
void SetScrollBarPos(Hwnd hwnd, int pos, bool redraw);
int GetScrollBarPos(Hwnd hwnd);

}  // namespace xb::gui
