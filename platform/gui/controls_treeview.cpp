// The tree view's window: its messages (TVM_*), the mouse, the keys, the focus and the scroll bars,
// on the items of controls_treeview_items.h.
#include "platform/gui/controls_treeview.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"
#include "platform/gui/timer.h"
#include "platform/xbase/text.h"
#include "platform/gui/controls_treeview_items.h"

namespace xb::gui {
namespace treeview {

using internal::StyleOf;

// ---------------------------------------------------------------------------------------------
// Messages.

struct TreeCall {
  Hwnd hwnd;
  TreeState& s;
  uint32_t msg;
  WParam wp;
  LParam lp;
};

LResult Redraw(const TreeCall& c) {
  UpdateScrollBar(c.hwnd, c.s);
  InvalidateRect(c.hwnd, nullptr, true);
  return 0;
}

LResult OnFocus(const TreeCall& c, bool focused) {
  c.s.focused = focused;
  NmHdr hdr;
  internal::NotifyParentOf(c.hwnd, &hdr, focused ? NM_SETFOCUS : NM_KILLFOCUS);
  InvalidateRect(c.hwnd, nullptr, true);
  return 0;
}

Point PointOf(const TreeCall& c) { return {XFromLParam(c.lp), YFromLParam(c.lp)}; }

LResult OnButtonDown(const TreeCall& c) {
  EndLabelEdit(c.hwnd, c.s, false);
  const bool had_focus = GetFocus() == c.hwnd;
  SetFocus(c.hwnd);
  const TvHitTestInfo ht = HitTest(c.hwnd, c.s, PointOf(c));
  c.s.pressed = true;
  c.s.edit_on_click = 0;
  KillTimer(c.hwnd, kEditTimer);
  if (ht.flags & TVHT_ONITEMBUTTON) {
    ExpandItem(c.hwnd, c.s, ht.hItem, TVE_TOGGLE, true);
  } else if (ht.flags & TVHT_ONITEM) {
    if ((StyleOf(c.hwnd) & TVS_EDITLABELS) && had_focus && ht.hItem == c.s.caret &&
        (ht.flags & TVHT_ONITEMLABEL)) {
      c.s.edit_on_click = ht.hItem;
    }
    SelectItem(c.hwnd, c.s, ht.hItem, TVC_BYMOUSE);
    if (!(StyleOf(c.hwnd) & TVS_DISABLEDRAGDROP) && IsWindow(c.hwnd)) {
      c.s.drag_item = ht.hItem;
      c.s.drag_from = PointOf(c);
      SetCapture(c.hwnd);
    }
  }
  return 0;
}

// A press on an item becomes a drag once the mouse leaves the drag rectangle with the button
// held: the parent hears TVN_BEGINDRAG and takes it from there.
LResult OnMouseMove(const TreeCall& c) {
  if (c.s.drag_item == 0) return 0;
  const Point p = PointOf(c);
  if (!(c.wp & MK_LBUTTON)) {
    c.s.drag_item = 0;
    if (GetCapture() == c.hwnd) ReleaseCapture();
    return 0;
  }
  if (std::abs(p.x - c.s.drag_from.x) <= kDragSlop && std::abs(p.y - c.s.drag_from.y) <= kDragSlop) {
    return 0;
  }
  const HTreeItem item = c.s.drag_item;
  c.s.drag_item = 0;
  c.s.pressed = false;  // no click after a drag
  c.s.edit_on_click = 0;
  if (GetCapture() == c.hwnd) ReleaseCapture();
  NmTreeView nm;
  nm.itemNew = Describe(c.s, item);
  nm.ptDrag = c.s.drag_from;
  internal::NotifyParentOf(c.hwnd, &nm.hdr, TVN_BEGINDRAG);
  return 0;
}

LResult OnButtonUp(const TreeCall& c) {
  if (c.s.drag_item != 0) {
    c.s.drag_item = 0;
    if (GetCapture() == c.hwnd) ReleaseCapture();
  }
  if (!c.s.pressed) return 0;
  c.s.pressed = false;
  if (c.s.edit_on_click != 0) SetOneShotTimer(c.hwnd, kEditTimer, kEditDelayMs);
  NmHdr hdr;
  internal::NotifyParentOf(c.hwnd, &hdr, NM_CLICK);
  return 0;
}

LResult OnTimer(const TreeCall& c) {
  if (c.wp != kEditTimer) return DefWindowProc(c.hwnd, WM_TIMER, c.wp, c.lp);
  KillTimer(c.hwnd, kEditTimer);
  const HTreeItem h = c.s.edit_on_click;
  c.s.edit_on_click = 0;
  if (h != 0 && h == c.s.caret && GetFocus() == c.hwnd) BeginLabelEdit(c.hwnd, c.s, h);
  return 0;
}

LResult OnDoubleClick(const TreeCall& c) {
  c.s.edit_on_click = 0;
  KillTimer(c.hwnd, kEditTimer);
  const TvHitTestInfo ht = HitTest(c.hwnd, c.s, PointOf(c));
  if (ht.flags & TVHT_ONITEMBUTTON) return OnButtonDown(c);
  NmHdr hdr;
  if (internal::NotifyParentOf(c.hwnd, &hdr, NM_DBLCLK) != 0 || !IsWindow(c.hwnd)) return 0;
  if (ht.flags & TVHT_ONITEM) ExpandItem(c.hwnd, c.s, ht.hItem, TVE_TOGGLE, true);
  return 0;
}

void MoveToRow(const TreeCall& c, int row) {
  const int count = static_cast<int>(Rows(c.s).size());
  if (count == 0) return;
  SelectItem(c.hwnd, c.s, RowItem(c.s, std::clamp(row, 0, count - 1)), TVC_BYKEYBOARD);
}

void KeyRight(const TreeCall& c) {
  const Node* n = NodeOf(c.s, c.s.caret);
  if (n == nullptr || !HasChildren(*n)) return;
  if (!Expanded(*n)) {
    ExpandItem(c.hwnd, c.s, c.s.caret, TVE_EXPAND, true);
  } else if (!n->children.empty()) {
    SelectItem(c.hwnd, c.s, n->children.front(), TVC_BYKEYBOARD);
  }
}

void KeyLeft(const TreeCall& c) {
  const Node* n = NodeOf(c.s, c.s.caret);
  if (n == nullptr) return;
  if (Expanded(*n)) {
    ExpandItem(c.hwnd, c.s, c.s.caret, TVE_COLLAPSE, true);
  } else if (n->parent != TVI_ROOT) {
    SelectItem(c.hwnd, c.s, n->parent, TVC_BYKEYBOARD);
  }
}

LResult OnKeyDown(const TreeCall& c) {
  NmTvKeyDown nk;
  nk.wVKey = static_cast<uint16_t>(c.wp);
  internal::NotifyParentOf(c.hwnd, &nk.hdr, TVN_KEYDOWN);
  if (!IsWindow(c.hwnd)) return 0;
  const int row = c.s.caret == 0 ? -1 : RowOf(c.s, c.s.caret);
  const int page = std::max(1, PageRows(c.hwnd, c.s) - 1);
  const int last = static_cast<int>(Rows(c.s).size()) - 1;
  switch (static_cast<int>(c.wp)) {
    case VK_UP: MoveToRow(c, row < 0 ? 0 : row - 1); break;
    case VK_DOWN: MoveToRow(c, row + 1); break;
    case VK_HOME: MoveToRow(c, 0); break;
    case VK_END: MoveToRow(c, last); break;
    case VK_PRIOR: MoveToRow(c, row - page); break;
    case VK_NEXT: MoveToRow(c, row < 0 ? page : row + page); break;
    case VK_RIGHT: KeyRight(c); break;
    case VK_LEFT: KeyLeft(c); break;
    case VK_ADD: ExpandItem(c.hwnd, c.s, c.s.caret, TVE_EXPAND, true); break;
    case VK_SUBTRACT: ExpandItem(c.hwnd, c.s, c.s.caret, TVE_COLLAPSE, true); break;
    case VK_MULTIPLY: ExpandBranch(c.hwnd, c.s, c.s.caret); break;
    default: break;
  }
  return 0;
}

// A typed letter selects the next shown item whose text starts with it (wrapping round).
void SelectByLetter(const TreeCall& c, char letter) {
  const std::vector<Row>& rows = Rows(c.s);
  const int n = static_cast<int>(rows.size());
  const int from = c.s.caret == 0 ? -1 : RowOf(c.s, c.s.caret);
  for (int k = 1; k <= n; ++k) {
    const int row = (from + k + n) % n;
    const std::string& text = c.s.nodes[rows[static_cast<size_t>(row)].item].text;
    if (!text.empty() && ToUpper(text[0]) == ToUpper(letter)) {
      SelectItem(c.hwnd, c.s, rows[static_cast<size_t>(row)].item, TVC_BYKEYBOARD);
      return;
    }
  }
}

LResult OnChar(const TreeCall& c) {
  const char ch = static_cast<char>(c.wp);
  switch (ch) {
    case '+': ExpandItem(c.hwnd, c.s, c.s.caret, TVE_EXPAND, true); break;
    case '-': ExpandItem(c.hwnd, c.s, c.s.caret, TVE_COLLAPSE, true); break;
    case '*': ExpandBranch(c.hwnd, c.s, c.s.caret); break;
    default:
      if (static_cast<unsigned char>(ch) > ' ') SelectByLetter(c, ch);
      break;
  }
  return 0;
}

// Where a scroll notification moves a bar from `pos`: by `step` a line, by `page` a page, to 0
// or `end`, or to the thumb's 32-bit track position; nothing for other codes.
std::optional<int> ScrolledTo(Hwnd hwnd, int bar, WParam wp, int pos, int step, int page,
                              int end) {
  switch (LoWord(wp)) {
    case SB_LINEUP: return pos - step;
    case SB_LINEDOWN: return pos + step;
    case SB_PAGEUP: return pos - page;
    case SB_PAGEDOWN: return pos + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return end;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      ScrollInfo si;
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(hwnd, bar, &si);
      return si.nTrackPos;
    }
    default: return std::nullopt;
  }
}

LResult OnVScroll(const TreeCall& c) {
  EndLabelEdit(c.hwnd, c.s, false);
  const std::optional<int> top = ScrolledTo(c.hwnd, SB_VERT, c.wp, c.s.top, 1,
                                            PageRows(c.hwnd, c.s),
                                            static_cast<int>(Rows(c.s).size()));
  if (top) ScrollTo(c.hwnd, c.s, *top);
  return 0;
}

LResult OnHScroll(const TreeCall& c) {
  EndLabelEdit(c.hwnd, c.s, false);
  const std::optional<int> left = ScrolledTo(
      c.hwnd, SB_HORZ, c.wp, c.s.left,
      std::max(1, FontForWindow(c.hwnd)->metrics().ave_char_width),
      std::max(1, GetClientRect(c.hwnd).Width()), Widest(c.hwnd, c.s));
  if (!left) return 0;
  const int old = c.s.left;
  c.s.left = *left;
  UpdateScrollBar(c.hwnd, c.s);
  if (c.s.left != old) InvalidateRect(c.hwnd, nullptr, true);
  return 0;
}

LResult OnMouseWheel(const TreeCall& c) {
  EndLabelEdit(c.hwnd, c.s, false);
  const int notches = static_cast<int16_t>(HiWord(c.wp)) / 120;
  ScrollTo(c.hwnd, c.s, c.s.top - notches * kWheelRows);
  return 0;
}

LResult OnGetItemRect(const TreeCall& c) {
  auto* r = reinterpret_cast<Rect*>(c.lp);
  if (r == nullptr) return 0;
  HTreeItem h = 0;
  std::memcpy(&h, r, sizeof h);
  if (NodeOf(c.s, h) == nullptr) return 0;
  const int row = RowOf(c.s, h);
  if (row < 0) return 0;
  const RowBox b = BoxOf(c.hwnd, c.s, row);
  *r = c.wp != 0 ? b.label : Rect{0, b.y, GetClientRect(c.hwnd).right, b.y + b.height};
  return 1;
}

LResult OnHitTest(const TreeCall& c) {
  auto* ht = reinterpret_cast<TvHitTestInfo*>(c.lp);
  if (ht == nullptr) return 0;
  *ht = HitTest(c.hwnd, c.s, ht->pt);
  return ht->hItem;
}

LResult OnSetItem(const TreeCall& c) {
  const auto* it = reinterpret_cast<const TvItem*>(c.lp);
  Node* n = it == nullptr ? nullptr : NodeOf(c.s, it->hItem);
  if (n == nullptr) return 0;
  TakeFields(*n, *it);
  Changed(c.hwnd, c.s);
  return 1;
}

LResult OnSelectItem(const TreeCall& c) {
  const auto h = static_cast<HTreeItem>(c.lp);
  switch (c.wp) {
    case TVGN_CARET: return SelectItem(c.hwnd, c.s, h, TVC_UNKNOWN) ? 1 : 0;
    case TVGN_DROPHILITE:
      c.s.drop = NodeOf(c.s, h) != nullptr ? h : 0;
      InvalidateRect(c.hwnd, nullptr, true);
      return 1;
    case TVGN_FIRSTVISIBLE: {
      EnsureVisible(c.hwnd, c.s, h);
      const int row = RowOf(c.s, h);
      if (row < 0) return 0;
      ScrollTo(c.hwnd, c.s, row);
      return 1;
    }
    default: return 0;
  }
}

LResult SetImages(const TreeCall& c) {
  HImageList& slot = c.wp == TVSIL_STATE ? c.s.state_images : c.s.images;
  const HImageList old = slot;
  slot = static_cast<HImageList>(c.lp);
  Changed(c.hwnd, c.s);
  return static_cast<LResult>(old);
}

LResult SetInt(const TreeCall& c, int& field, int value) {
  const int old = field;
  field = value;
  Changed(c.hwnd, c.s);
  return old;
}

LResult SetColor(const TreeCall& c, ColorRef& field) {
  const ColorRef old = field;
  field = static_cast<ColorRef>(c.lp);
  InvalidateRect(c.hwnd, nullptr, true);
  return static_cast<LResult>(static_cast<int32_t>(old));
}

LResult TreeProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  auto s = TreeStateOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  const TreeCall c{hwnd, *s, msg, wp, lp};
  switch (msg) {
    case WM_PAINT: return Paint(hwnd, *s);
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: return OnFocus(c, true);
    case WM_KILLFOCUS: return OnFocus(c, false);
    case WM_LBUTTONDOWN: return OnButtonDown(c);
    case WM_LBUTTONUP: return OnButtonUp(c);
    case WM_MOUSEMOVE: return OnMouseMove(c);
    case WM_TIMER: return OnTimer(c);
    case WM_LBUTTONDBLCLK: return OnDoubleClick(c);
    case WM_KEYDOWN: return OnKeyDown(c);
    case WM_CHAR: return OnChar(c);
    case WM_VSCROLL: return OnVScroll(c);
    case WM_HSCROLL: return OnHScroll(c);
    case WM_MOUSEWHEEL: return OnMouseWheel(c);
    case WM_SETFONT:
      for (auto& [handle, node] : s->nodes) node.text_width = -1;
      s->widest = -1;
      return Redraw(c);
    case WM_SIZE:
    case WM_ENABLE: return Redraw(c);
    case TVM_INSERTITEM: {
      const auto* ins = reinterpret_cast<const TvInsertStruct*>(lp);
      return ins == nullptr ? 0 : InsertItem(hwnd, *s, *ins);
    }
    case TVM_DELETEITEM: return DeleteItem(hwnd, *s, static_cast<HTreeItem>(lp)) ? 1 : 0;
    case TVM_EXPAND:
      return ExpandItem(hwnd, *s, static_cast<HTreeItem>(lp), static_cast<uint32_t>(wp), false);
    case TVM_GETITEMRECT: return OnGetItemRect(c);
    case TVM_GETCOUNT: return static_cast<LResult>(s->nodes.size() - 1);
    case TVM_GETINDENT: return s->indent;
    case TVM_SETINDENT: return SetInt(c, s->indent, std::max(1, static_cast<int>(wp)));
    case TVM_GETIMAGELIST:
      return static_cast<LResult>(wp == TVSIL_STATE ? s->state_images : s->images);
    case TVM_SETIMAGELIST: return SetImages(c);
    case TVM_GETNEXTITEM:
      return NextItem(*s, static_cast<uint32_t>(wp), static_cast<HTreeItem>(lp));
    case TVM_SELECTITEM: return OnSelectItem(c);
    case TVM_GETITEM: return GetItem(*s, reinterpret_cast<TvItem*>(lp)) ? 1 : 0;
    case TVM_SETITEM: return OnSetItem(c);
    case TVM_EDITLABEL: return static_cast<LResult>(BeginLabelEdit(hwnd, *s, static_cast<HTreeItem>(lp)));
    case TVM_GETEDITCONTROL: return static_cast<LResult>(s->edit);
    case TVM_ENDEDITLABELNOW: return EndLabelEdit(hwnd, *s, wp != 0) ? 1 : 0;
    case TVM_GETVISIBLECOUNT: return GetClientRect(hwnd).Height() / ItemHeight(hwnd, *s);
    case TVM_HITTEST: return OnHitTest(c);
    case TVM_ENSUREVISIBLE: {
      if (NodeOf(*s, static_cast<HTreeItem>(lp)) == nullptr) return 0;
      EnsureVisible(hwnd, *s, static_cast<HTreeItem>(lp));
      return 1;
    }
    case TVM_SETITEMHEIGHT:
      return SetInt(c, s->item_height, static_cast<int>(static_cast<intptr_t>(wp)));
    case TVM_GETITEMHEIGHT: return ItemHeight(hwnd, *s);
    case TVM_SETBKCOLOR: return SetColor(c, s->back);
    case TVM_SETTEXTCOLOR: return SetColor(c, s->fore);
    case TVM_GETBKCOLOR: return static_cast<int32_t>(s->back);
    case TVM_GETTEXTCOLOR: return static_cast<int32_t>(s->fore);
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

}  // namespace treeview

bool TreeView_GetItemRect(Hwnd tree, HTreeItem item, Rect* rect, bool text_only) {
  if (rect == nullptr) return false;
  std::memcpy(static_cast<void*>(rect), &item, sizeof item);
  return SendMessage(tree, TVM_GETITEMRECT, text_only ? 1 : 0, reinterpret_cast<LParam>(rect)) !=
         0;
}

HTreeItem TreeView_InsertText(Hwnd tree, HTreeItem parent, HTreeItem after, const char* text,
                              int image, int selected_image) {
  TvInsertStruct ins;
  ins.hParent = parent;
  ins.hInsertAfter = after;
  ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  ins.item.pszText = const_cast<char*>(text);
  ins.item.iImage = image;
  ins.item.iSelectedImage = selected_image;
  return static_cast<HTreeItem>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LParam>(&ins)));
}

namespace internal {
void RegisterTreeViewClass() {
  WindowClass wc;
  wc.name = kTreeViewClass;
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.proc = treeview::TreeProc;
  RegisterClass(wc);
}
}  // namespace internal

}  // namespace xb::gui
