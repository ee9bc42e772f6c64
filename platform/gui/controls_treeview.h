// The tree view ("SysTreeView32"): items nested to any depth, each with a text, a normal and a
// selected image from an image list, a state and a free lParam, shown as an outline with
// buttons and dotted lines, expanded and collapsed by the user or by messages. Messages,
// records, flags and notifications keep Windows' numbers and names (TVM_INSERTITEM,
// TVIF_TEXT...); records travel as pointers in lParam. Notifications reach the parent as
// WM_NOTIFY (wParam the control's id, lParam the record):
//  - TVN_SELCHANGING (answer non-zero to keep the selection) and TVN_SELCHANGED, NmTreeView with
//    itemOld / itemNew (handle, state, lParam) and the action TVC_BYMOUSE / TVC_BYKEYBOARD /
//    TVC_UNKNOWN;
//  - TVN_ITEMEXPANDING (non-zero vetoes) and TVN_ITEMEXPANDED, action TVE_EXPAND / TVE_COLLAPSE,
//    for the user's expansions and for the first TVM_EXPAND of an item (as on Windows, later
//    TVM_EXPANDs of an item that was expanded once notify nothing);
//  - TVN_KEYDOWN (NmTvKeyDown) for every key, NM_CLICK and NM_DBLCLK (answer non-zero to stop a
//    double click from toggling the item), TVN_DELETEITEM for each item deleted;
//  - TVN_BEGINLABELEDIT (NmTvDispInfo with the item's text; non-zero: no editing) when a label's
//    editing starts, TVN_ENDLABELEDIT when it ends: pszText the edited text (answer non-zero to
//    keep it as the label) or nullptr when cancelled;
//  - TVN_BEGINDRAG (NmTreeView: itemNew the item, ptDrag where the button went down) when the
//    mouse moves with the left button held more than two pixels from where it was pressed on an
//    item, unless TVS_DISABLEDRAGDROP; the parent carries the drag on (the tree lets the mouse go).
// Label editing: TVM_EDITLABEL, or with TVS_EDITLABELS a click on the label of the item already
// selected (once the double-click time has passed without a second click). The label becomes an
// edit field over it, all selected; Enter or leaving the field keeps the text, Esc cancels.
// Keys: Up/Down, Home/End, PgUp/PgDn move the selection among the shown items; Right expands or
// goes to the first child, Left collapses or goes to the parent; + and - (keypad or typed)
// expand and collapse, * expands the whole branch, a letter goes to the next shown item whose
// text starts with it. The mouse selects an item by its image or text, toggles it by its
// button; the wheel scrolls three rows a notch. The vertical scroll bar shows while the items
// do not fit; the horizontal one while the widest shown item (its indent, image and label) is
// wider than the view, unless TVS_NOHSCROLL: its arrows move the items by the font's average
// character width, its page areas by the view's width, its thumb to where it is let go.
// Texts are Windows-1252.
#pragma once

#include <cstdint>

#include "platform/gui/geometry.h"
#include "platform/gui/image_list.h"
#include "platform/gui/message_ids.h"

namespace xb::gui {

inline constexpr const char* kTreeViewClass = "SysTreeView32";

using HTreeItem = intptr_t;  // an item's handle; 0 = none
inline constexpr HTreeItem TVI_ROOT = -0x10000;
inline constexpr HTreeItem TVI_FIRST = -0x0FFFF;
inline constexpr HTreeItem TVI_LAST = -0x0FFFE;
inline constexpr HTreeItem TVI_SORT = -0x0FFFD;

// Styles.
inline constexpr uint32_t TVS_HASBUTTONS = 0x0001;
inline constexpr uint32_t TVS_HASLINES = 0x0002;
inline constexpr uint32_t TVS_LINESATROOT = 0x0004;
inline constexpr uint32_t TVS_EDITLABELS = 0x0008;
inline constexpr uint32_t TVS_DISABLEDRAGDROP = 0x0010;
inline constexpr uint32_t TVS_SHOWSELALWAYS = 0x0020;
inline constexpr uint32_t TVS_NOHSCROLL = 0x8000;

// Messages.
inline constexpr uint32_t TV_FIRST = 0x1100;
inline constexpr uint32_t TVM_INSERTITEM = TV_FIRST + 0;   // lParam TvInsertStruct*: handle
inline constexpr uint32_t TVM_DELETEITEM = TV_FIRST + 1;   // lParam item (TVI_ROOT: all)
inline constexpr uint32_t TVM_EXPAND = TV_FIRST + 2;       // wParam TVE_*, lParam item
inline constexpr uint32_t TVM_GETITEMRECT = TV_FIRST + 4;  // wParam text only, lParam Rect*
inline constexpr uint32_t TVM_GETCOUNT = TV_FIRST + 5;
inline constexpr uint32_t TVM_GETINDENT = TV_FIRST + 6;
inline constexpr uint32_t TVM_SETINDENT = TV_FIRST + 7;
inline constexpr uint32_t TVM_GETIMAGELIST = TV_FIRST + 8;
inline constexpr uint32_t TVM_SETIMAGELIST = TV_FIRST + 9;  // wParam TVSIL_*, lParam HImageList
inline constexpr uint32_t TVM_GETNEXTITEM = TV_FIRST + 10;  // wParam TVGN_*, lParam item
inline constexpr uint32_t TVM_SELECTITEM = TV_FIRST + 11;   // wParam TVGN_*, lParam item
inline constexpr uint32_t TVM_GETITEM = TV_FIRST + 12;      // lParam TvItem*
inline constexpr uint32_t TVM_SETITEM = TV_FIRST + 13;      // lParam const TvItem*
inline constexpr uint32_t TVM_EDITLABEL = TV_FIRST + 14;  // lParam item: the edit field or 0
inline constexpr uint32_t TVM_GETEDITCONTROL = TV_FIRST + 15;
inline constexpr uint32_t TVM_GETVISIBLECOUNT = TV_FIRST + 16;
inline constexpr uint32_t TVM_HITTEST = TV_FIRST + 17;  // lParam TvHitTestInfo*: handle
inline constexpr uint32_t TVM_ENSUREVISIBLE = TV_FIRST + 20;
inline constexpr uint32_t TVM_ENDEDITLABELNOW = TV_FIRST + 22;  // wParam: cancel
inline constexpr uint32_t TVM_SETITEMHEIGHT = TV_FIRST + 27;
inline constexpr uint32_t TVM_GETITEMHEIGHT = TV_FIRST + 28;
inline constexpr uint32_t TVM_SETBKCOLOR = TV_FIRST + 29;
inline constexpr uint32_t TVM_SETTEXTCOLOR = TV_FIRST + 30;
inline constexpr uint32_t TVM_GETBKCOLOR = TV_FIRST + 31;
inline constexpr uint32_t TVM_GETTEXTCOLOR = TV_FIRST + 32;

// TVM_EXPAND actions.
inline constexpr uint32_t TVE_COLLAPSE = 0x0001;
inline constexpr uint32_t TVE_EXPAND = 0x0002;
inline constexpr uint32_t TVE_TOGGLE = 0x0003;
// TVM_GETNEXTITEM / TVM_SELECTITEM relations.
inline constexpr uint32_t TVGN_ROOT = 0x0000;
inline constexpr uint32_t TVGN_NEXT = 0x0001;
inline constexpr uint32_t TVGN_PREVIOUS = 0x0002;
inline constexpr uint32_t TVGN_PARENT = 0x0003;
inline constexpr uint32_t TVGN_CHILD = 0x0004;
inline constexpr uint32_t TVGN_FIRSTVISIBLE = 0x0005;
inline constexpr uint32_t TVGN_NEXTVISIBLE = 0x0006;
inline constexpr uint32_t TVGN_PREVIOUSVISIBLE = 0x0007;
inline constexpr uint32_t TVGN_DROPHILITE = 0x0008;
inline constexpr uint32_t TVGN_CARET = 0x0009;
inline constexpr uint32_t TVGN_LASTVISIBLE = 0x000A;
// TVM_SETIMAGELIST kinds.
inline constexpr WParam TVSIL_NORMAL = 0;
inline constexpr WParam TVSIL_STATE = 2;

// TvItem's mask and state.
inline constexpr uint32_t TVIF_TEXT = 0x0001;
inline constexpr uint32_t TVIF_IMAGE = 0x0002;
inline constexpr uint32_t TVIF_PARAM = 0x0004;
inline constexpr uint32_t TVIF_STATE = 0x0008;
inline constexpr uint32_t TVIF_HANDLE = 0x0010;
inline constexpr uint32_t TVIF_SELECTEDIMAGE = 0x0020;
inline constexpr uint32_t TVIF_CHILDREN = 0x0040;
inline constexpr uint32_t TVIS_SELECTED = 0x0002;
inline constexpr uint32_t TVIS_CUT = 0x0004;
inline constexpr uint32_t TVIS_DROPHILITED = 0x0008;
inline constexpr uint32_t TVIS_BOLD = 0x0010;
inline constexpr uint32_t TVIS_EXPANDED = 0x0020;
inline constexpr uint32_t TVIS_EXPANDEDONCE = 0x0040;

// TVM_HITTEST answers.
inline constexpr uint32_t TVHT_NOWHERE = 0x0001;
inline constexpr uint32_t TVHT_ONITEMICON = 0x0002;
inline constexpr uint32_t TVHT_ONITEMLABEL = 0x0004;
inline constexpr uint32_t TVHT_ONITEMINDENT = 0x0008;
inline constexpr uint32_t TVHT_ONITEMBUTTON = 0x0010;
inline constexpr uint32_t TVHT_ONITEMRIGHT = 0x0020;
inline constexpr uint32_t TVHT_ONITEMSTATEICON = 0x0040;
inline constexpr uint32_t TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
inline constexpr uint32_t TVHT_ABOVE = 0x0100;
inline constexpr uint32_t TVHT_BELOW = 0x0200;
inline constexpr uint32_t TVHT_TORIGHT = 0x0400;
inline constexpr uint32_t TVHT_TOLEFT = 0x0800;

// Notifications and their causes.
inline constexpr int TVN_SELCHANGING = -401;
inline constexpr int TVN_SELCHANGED = -402;
inline constexpr int TVN_ITEMEXPANDING = -405;
inline constexpr int TVN_ITEMEXPANDED = -406;
inline constexpr int TVN_BEGINDRAG = -407;
inline constexpr int TVN_DELETEITEM = -409;
inline constexpr int TVN_BEGINLABELEDIT = -410;
inline constexpr int TVN_ENDLABELEDIT = -411;
inline constexpr int TVN_KEYDOWN = -412;
inline constexpr uint32_t TVC_UNKNOWN = 0;
inline constexpr uint32_t TVC_BYMOUSE = 1;
inline constexpr uint32_t TVC_BYKEYBOARD = 2;

// An item as TVM_GETITEM / TVM_SETITEM / TVM_INSERTITEM see it. TVM_GETITEM copies at most
// cchTextMax - 1 characters and a NUL into pszText.
struct TvItem {
  uint32_t mask = 0;
  HTreeItem hItem = 0;
  uint32_t state = 0;
  uint32_t stateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  int cChildren = 0;
  LParam lParam = 0;
};

// hParent 0 or TVI_ROOT puts the item at the top level; hInsertAfter is TVI_FIRST, TVI_LAST,
// TVI_SORT (by text, without regard to case) or a sibling (an unknown one counts as TVI_LAST).
struct TvInsertStruct {
  HTreeItem hParent = 0;
  HTreeItem hInsertAfter = TVI_LAST;
  TvItem item;
};

struct NmTreeView {
  NmHdr hdr;
  uint32_t action = 0;
  TvItem itemOld;
  TvItem itemNew;
  Point ptDrag;
};

struct NmTvDispInfo {
  NmHdr hdr;
  TvItem item;
};

struct NmTvKeyDown {
  NmHdr hdr;
  uint16_t wVKey = 0;
  uint32_t flags = 0;
};

struct TvHitTestInfo {
  Point pt;
  uint32_t flags = 0;
  HTreeItem hItem = 0;
};

// TVM_GETITEMRECT in one call: the item's row (or with `text_only` its label) in client
// coordinates; false when the item is unknown or inside a collapsed branch.
bool TreeView_GetItemRect(Hwnd tree, HTreeItem item, Rect* rect, bool text_only);
// TVM_INSERTITEM with a text and images under `parent`, after `after`.
HTreeItem TreeView_InsertText(Hwnd tree, HTreeItem parent, HTreeItem after, const char* text,
                              int image = 0, int selected_image = 0);

}  // namespace xb::gui
