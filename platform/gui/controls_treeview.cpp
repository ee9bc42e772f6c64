// The tree view: items in a table by handle, each knowing its parent and its children in order;
// the shown rows (the items whose ancestors are all expanded) are worked out again after a
// change and kept until the next one.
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

namespace xb::gui {
namespace {

using internal::ExtraOf;
using internal::StyleOf;

constexpr int kWheelRows = 3;
constexpr int kDefaultIndent = 19;
// A move starts a drag only once either coordinate is more than this many pixels from the press; a
// press at (10, 10) followed by a move to (12, 12) stays a click, while a move to (13, 10) begins
// a drag.
constexpr int kDragSlop = 2;          // Windows' 4 x 4 drag rectangle around the press
constexpr uint32_t kEditDelayMs = 500;  // the double-click time
// The identifier of the one-shot timer that delays click-to-edit; OnTimer passes any other timer
// identifier on to DefWindowProc.
constexpr uintptr_t kEditTimer = 0x7E01;
constexpr int kLabelLimit = 259;      // characters an edited label may hold

// One item of the tree, kept in TreeState::nodes under its handle; the order of `children` is the
// order in which the rows are shown.
struct Node {
  // TVI_ROOT for a top-level item; InsertItem turns a parent of 0 into TVI_ROOT, so an inserted
  // node's parent is never 0.
  HTreeItem parent = 0;
  std::vector<HTreeItem> children;
  std::string text;
  int image = 0;
  int selected_image = 0;
  // TVIS_* bits; TVIS_SELECTED is set and cleared only by SelectItem and DeleteItem, in step with
  // the caret, and TakeFields and InsertItem strip it from what callers pass.
  uint32_t state = 0;
  LParam param = 0;
  int children_flag = -1;  // TVIF_CHILDREN's answer; -1: from the children themselves
  int text_width = -1;     // the text's width in the tree's font; -1: not worked out yet
};

// One shown line: the item and its depth, 0 for a child of the root.
struct Row {
  HTreeItem item;
  int level;
};

// Per-window state, stored as the window's extra; every handler reaches it through TreeStateOf.
struct TreeState : internal::WindowExtra {
  // The root's entry exists from construction and holds the top-level items as its children, which
  // is why TVM_GETCOUNT subtracts one from the map's size.
  std::unordered_map<HTreeItem, Node> nodes{{TVI_ROOT, Node{}}};
  // InsertItem hands out handles from here, each one greater than the last.
  HTreeItem next_handle = 0x100;
  // The selected item, 0 when nothing is selected.
  HTreeItem caret = 0;
  // The drop-highlighted item, set through TVM_SELECTITEM with TVGN_DROPHILITE; PaintRow
  // highlights it whether or not the tree has the focus.
  HTreeItem drop = 0;
  int top = 0;   // the first row shown
  int left = 0;  // the first pixel column shown (the horizontal scroll position)
  int widest = -1;  // the right end of the widest shown row, unscrolled; -1: not worked out
  HImageList images = 0;
  HImageList state_images = 0;
  int indent = kDefaultIndent;
  int item_height = 0;  // 0: from the font and the images
  ColorRef back = CLR_NONE;
  ColorRef fore = CLR_NONE;
  // Follows WM_SETFOCUS and WM_KILLFOCUS; it picks the highlight colour and decides whether the
  // focus rectangle is drawn.
  bool focused = false;
  // Set by a button press and cleared by the release or by a drag starting; NM_CLICK goes out only
  // when it is still set at the release.
  bool pressed = false;
  // Label editing: the edit field and its item.
  Hwnd edit = 0;
  HTreeItem editing = 0;
  HTreeItem edit_on_click = 0;  // a press on the selected item's label: edit it after the click
  // A press on an item that may become a drag.
  HTreeItem drag_item = 0;
  Point drag_from;
  // The cached shown rows, rebuilt by Rows when `rows_dirty` is set; Changed sets it after every
  // structural change.
  std::vector<Row> rows;
  bool rows_dirty = true;
};

// Creates the state lazily on the first message to a window of the tree class; for any other
// window it returns null, and TreeProc then falls back to DefWindowProc.
std::shared_ptr<TreeState> TreeStateOf(Hwnd hwnd) {
  auto s = ExtraOf<TreeState>(hwnd);
  if (!s && internal::IsClass(hwnd, kTreeViewClass)) {
    s = std::make_shared<TreeState>();
    internal::SetExtra(hwnd, s);
  }
  return s;
}

// Null for 0, for TVI_ROOT and for unknown handles, so callers that mean the root use Root
// instead.
Node* NodeOf(TreeState& s, HTreeItem h) {
  if (h == 0 || h == TVI_ROOT) return nullptr;
  auto it = s.nodes.find(h);
  return it == s.nodes.end() ? nullptr : &it->second;
}

Node& Root(TreeState& s) { return s.nodes[TVI_ROOT]; }

// An explicit TVIF_CHILDREN answer wins over the real children: a flag of 1 shows a button on a
// childless item, and a flag of 0 hides the button even when children exist.
bool HasChildren(const Node& n) {
  return n.children_flag >= 0 ? n.children_flag > 0 : !n.children.empty();
}

bool Expanded(const Node& n) { return (n.state & TVIS_EXPANDED) != 0; }

// Depth-first, parent before its children, and it descends only into expanded nodes; a root
// holding A (expanded, with child A1) and then B gives A/0, A1/1, B/0.
void AddRows(TreeState& s, HTreeItem parent, int level) {
  for (HTreeItem h : s.nodes[parent].children) {
    s.rows.push_back({h, level});
    const Node& n = s.nodes[h];
    if (Expanded(n)) AddRows(s, h, level + 1);
  }
}

// The returned reference stays valid only until the next rebuild, so no caller may hold it across
// anything that calls Changed.
const std::vector<Row>& Rows(TreeState& s) {
  if (s.rows_dirty) {
    s.rows.clear();
    AddRows(s, TVI_ROOT, 0);
    s.rows_dirty = false;
  }
  return s.rows;
}

// A linear search over the shown rows; -1 for an item hidden under a collapsed ancestor or for an
// unknown handle.
int RowOf(TreeState& s, HTreeItem h) {
  const std::vector<Row>& rows = Rows(s);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].item == h) return static_cast<int>(i);
  }
  return -1;
}

// {0, 0} when the call fails, as it does when no list is set; callers then lay rows out with no
// image column.
Size ImageSize(const TreeState& s) {
  int cx = 0;
  int cy = 0;
  if (!ImageList_GetIconSize(s.images, &cx, &cy)) return {0, 0};
  return {cx, cy};
}

// A positive explicit height wins; otherwise the larger of the font's height plus 3 and the image
// height, so a 13-pixel font with 16-pixel images gives 16.
int ItemHeight(Hwnd hwnd, const TreeState& s) {
  if (s.item_height > 0) return s.item_height;
  return std::max(FontForWindow(hwnd)->metrics().height + 3, ImageSize(s).cy);
}

// Whole rows that fit in the client area, at least 1; a 100-pixel client with 16-pixel rows gives
// 6.
int PageRows(Hwnd hwnd, const TreeState& s) {
  return std::max(1, GetClientRect(hwnd).Height() / ItemHeight(hwnd, s));
}

// With this on, top-level rows get an indent column of their own, so every level moves one indent
// to the right.
bool LinesAtRoot(Hwnd hwnd) {
  const uint32_t st = StyleOf(hwnd);
  return (st & TVS_LINESATROOT) && (st & (TVS_HASLINES | TVS_HASBUTTONS));
}

// The width of a node's text in the tree's font, measured once per text and font.
int TextWidthOf(Hwnd hwnd, Node& n) {
  // The -1 that forces a new measurement is set again by TakeFields and EndLabelEdit when the text
  // changes, and by WM_SETFONT.
  if (n.text_width < 0) n.text_width = FontForWindow(hwnd)->TextWidth(n.text);
  return n.text_width;
}

// Where the image of a row of `level` begins, the view scrolled to its left end.
int ColumnOf(Hwnd hwnd, const TreeState& s, int level) {
  // With an indent of 19 and lines at the root, a level-1 row's image starts at (1 + 1) * 19 = 38.
  return (level + (LinesAtRoot(hwnd) ? 1 : 0)) * s.indent;
}

// Where a row's parts lie, in client coordinates.
struct RowBox {
  int y = 0;
  int height = 0;
  int column = 0;  // the left of the image (the indent ends here)
  bool has_column = false;  // an indent column with the line and button before `column`
  Rect image;
  Rect label;
};

// `row` must be an index into Rows; `y` is relative to the scroll top, so it is negative for rows
// above it. With column 38 and 16-pixel images, the image spans 38 to 54, the label starts at 55
// and is 4 pixels wider than the text.
RowBox BoxOf(Hwnd hwnd, TreeState& s, int row) {
  const Row& r = Rows(s)[static_cast<size_t>(row)];
  RowBox b;
  b.height = ItemHeight(hwnd, s);
  b.y = (row - s.top) * b.height;
  b.column = ColumnOf(hwnd, s, r.level) - s.left;
  // False only for top-level rows when there are no lines at the root, since those have no indent
  // column for a line or a button.
  b.has_column = r.level + (LinesAtRoot(hwnd) ? 1 : 0) > 0;
  const Size isz = ImageSize(s);
  b.image = Rect{b.column, b.y, b.column + isz.cx, b.y + b.height};
  const int text_left = isz.cx > 0 ? b.image.right + 1 : b.column;
  const int tw = TextWidthOf(hwnd, s.nodes[r.item]);
  b.label = Rect{text_left, b.y, text_left + tw + 4, b.y + b.height};
  return b;
}

// The right end of the widest shown row's label, the view scrolled to its left end (the
// horizontal scroll range).
int Widest(Hwnd hwnd, TreeState& s) {
  // The cache is cleared by Changed and WM_SETFONT; the sum below repeats BoxOf's layout without
  // subtracting `left`.
  if (s.widest >= 0) return s.widest;
  const Size isz = ImageSize(s);
  const int image = isz.cx > 0 ? isz.cx + 1 : 0;
  int widest = 0;
  for (const Row& r : Rows(s)) {
    const int right = ColumnOf(hwnd, s, r.level) + image + TextWidthOf(hwnd, s.nodes[r.item]) + 4;
    widest = std::max(widest, right);
  }
  s.widest = widest;
  return widest;
}

// Builds the TvItem that notifications carry; for 0, TVI_ROOT or an unknown handle only the mask
// and the handle are filled in.
TvItem Describe(TreeState& s, HTreeItem h) {
  TvItem it;
  it.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  it.hItem = h;
  if (const Node* n = NodeOf(s, h)) {
    it.state = n->state;
    it.lParam = n->param;
  }
  return it;
}

// Returns the parent's answer, which TVN_SELCHANGING callers read as a veto when it is non-zero.
LResult NotifyTree(Hwnd hwnd, TreeState& s, int code, uint32_t action, HTreeItem old_item,
                   HTreeItem new_item) {
  NmTreeView nm;
  nm.action = action;
  nm.itemOld = Describe(s, old_item);
  nm.itemNew = Describe(s, new_item);
  return internal::NotifyParentOf(hwnd, &nm.hdr, code);
}

// Sets both bars from the rows and the view. A bar that shows or hides changes the view, and the
// WM_SIZE that follows sets them again (the second bar reads the view the first one left).
void UpdateScrollBar(Hwnd hwnd, TreeState& s) {
  const int count = static_cast<int>(Rows(s).size());
  const int page = PageRows(hwnd, s);
  // Keeps the last page full: with 10 rows and a 4-row page, `top` is held between 0 and 6.
  s.top = std::clamp(s.top, 0, std::max(0, count - page));
  ScrollInfo si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // With nMax at count - 1 and nPage at page, the thumb reaches the end when nPos is count - page,
  // which matches the clamp above.
  si.nMax = std::max(0, count - 1);
  si.nPage = static_cast<uint32_t>(page);
  si.nPos = s.top;
  SetScrollInfo(hwnd, SB_VERT, si, true);
  // With TVS_NOHSCROLL the horizontal position stays at 0 and the horizontal bar is left
  // untouched.
  if (StyleOf(hwnd) & TVS_NOHSCROLL) {
    s.left = 0;
    return;
  }
  const int widest = Widest(hwnd, s);
  const int view = std::max(1, GetClientRect(hwnd).Width());
  // For example, a widest row of 300 in a 200-pixel view lets `left` run from 0 to 100.
  s.left = std::clamp(s.left, 0, std::max(0, widest - view));
  ScrollInfo hi;
  hi.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  hi.nMin = 0;
  hi.nMax = std::max(0, widest - 1);
  hi.nPage = static_cast<uint32_t>(view);
  hi.nPos = s.left;
  SetScrollInfo(hwnd, SB_HORZ, hi, true);
}

// Call this after any change to the items, their expansion, their text or the layout metrics; the
// rows and the widest row are rebuilt lazily on next use.
void Changed(Hwnd hwnd, TreeState& s) {
  s.rows_dirty = true;
  s.widest = -1;
  UpdateScrollBar(hwnd, s);
  InvalidateRect(hwnd, nullptr, true);
}

// `top` is clamped by UpdateScrollBar, and the window repaints only when the clamped value
// actually moved.
void ScrollTo(Hwnd hwnd, TreeState& s, int top) {
  const int old = s.top;
  s.top = top;
  UpdateScrollBar(hwnd, s);
  if (s.top != old) InvalidateRect(hwnd, nullptr, true);
}

// Declared ahead because EnsureVisible and ExpandItem call each other, ExpandItem through
// SelectItem.
bool ExpandItem(Hwnd hwnd, TreeState& s, HTreeItem h, uint32_t action, bool by_user);

// Expands every ancestor of the item and scrolls it into view.
void EnsureVisible(Hwnd hwnd, TreeState& s, HTreeItem h) {
  // Collects the ancestors from the nearest to the top-level one; the loop below walks them in
  // reverse, so the outermost one is expanded first.
  std::vector<HTreeItem> chain;
  for (Node* n = NodeOf(s, h); n != nullptr && n->parent != TVI_ROOT; n = NodeOf(s, n->parent)) {
    chain.push_back(n->parent);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Node* a = NodeOf(s, *it);
    // Passed as not done by the user, so the parent hears of an ancestor's expansion only if that
    // ancestor was never expanded before.
    if (a != nullptr && !Expanded(*a)) ExpandItem(hwnd, s, *it, TVE_EXPAND, false);
  }
  const int row = RowOf(s, h);
  if (row < 0) return;
  const int page = PageRows(hwnd, s);
  // An item above the view becomes the first row, and one below it becomes the last full row: with
  // top 0, a 5-row page and row 7, top becomes 3.
  if (row < s.top) {
    ScrollTo(hwnd, s, row);
  } else if (row >= s.top + page) {
    ScrollTo(hwnd, s, row - page + 1);
  }
}

// Moves the selection; false when the parent vetoed it or the item is unknown.
bool SelectItem(Hwnd hwnd, TreeState& s, HTreeItem h, uint32_t action) {
  // 0 is accepted and clears the selection; an unknown handle is refused without any notification.
  if (h != 0 && NodeOf(s, h) == nullptr) return false;
  // Re-selecting the caret sends no notifications; it only scrolls the item into view.
  if (h == s.caret) {
    if (h != 0) EnsureVisible(hwnd, s, h);
    return true;
  }
  const HTreeItem old = s.caret;
  if (NotifyTree(hwnd, s, TVN_SELCHANGING, action, old, h) != 0) return false;
  // The parent may have destroyed the window or deleted the target while handling TVN_SELCHANGING,
  // so both are checked again before any state changes.
  if (!IsWindow(hwnd) || (h != 0 && NodeOf(s, h) == nullptr)) return false;
  if (Node* o = NodeOf(s, old)) o->state &= ~TVIS_SELECTED;
  if (Node* n = NodeOf(s, h)) n->state |= TVIS_SELECTED;
  s.caret = h;
  if (h != 0) EnsureVisible(hwnd, s, h);
  InvalidateRect(hwnd, nullptr, true);
  NotifyTree(hwnd, s, TVN_SELCHANGED, action, old, h);
  return true;
}

// True when `ancestor` appears anywhere on the parent chain above `h`, not counting `h` itself.
bool IsAncestor(TreeState& s, HTreeItem ancestor, HTreeItem h) {
  for (Node* n = NodeOf(s, h); n != nullptr; n = NodeOf(s, n->parent)) {
    if (n->parent == ancestor) return true;
  }
  return false;
}

// Expands or collapses; the parent hears of it when the user did it or when the item was
// never expanded before. False when vetoed or the item has no children to show.
bool ExpandItem(Hwnd hwnd, TreeState& s, HTreeItem h, uint32_t action, bool by_user) {
  Node* n = NodeOf(s, h);
  if (n == nullptr) return false;
  // Only the expand and collapse bits count, and a toggle is resolved against the current state;
  // any other request returns false.
  uint32_t code = action & TVE_TOGGLE;
  if (code == TVE_TOGGLE) code = Expanded(*n) ? TVE_COLLAPSE : TVE_EXPAND;
  if (code == 0) return false;
  // Already in the requested state: succeed without telling the parent.
  if ((code == TVE_EXPAND) == Expanded(*n)) return true;
  // Expanding an item with nothing to show fails; collapsing such an item is still allowed.
  if (code == TVE_EXPAND && !HasChildren(*n)) return false;
  const bool notify = by_user || !(n->state & TVIS_EXPANDEDONCE);
  if (notify) {
    NmTreeView nm;
    nm.action = code;
    nm.itemNew = Describe(s, h);
    if (internal::NotifyParentOf(hwnd, &nm.hdr, TVN_ITEMEXPANDING) != 0) return false;
    // The parent may delete the item or destroy the window while handling TVN_ITEMEXPANDING, so
    // the pointer is fetched again.
    n = NodeOf(s, h);
    if (!IsWindow(hwnd) || n == nullptr) return false;
  }
  if (code == TVE_EXPAND) {
    // TVIS_EXPANDEDONCE stays set from then on, so later expansions through TVM_EXPAND do not
    // notify the parent.
    n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    n->state &= ~TVIS_EXPANDED;
  }
  Changed(hwnd, s);
  // When the selection sits inside the branch being collapsed, it moves to the collapsed item so
  // that it stays on a shown row.
  if (code == TVE_COLLAPSE && s.caret != 0 && IsAncestor(s, h, s.caret)) {
    SelectItem(hwnd, s, h, TVC_UNKNOWN);
  }
  if (notify) {
    NmTreeView nm;
    nm.action = code;
    nm.itemNew = Describe(s, h);
    internal::NotifyParentOf(hwnd, &nm.hdr, TVN_ITEMEXPANDED);
  }
  return true;
}

// Expands `h` as if by the user, so each item notifies, then recurses over a copy of the children
// because handlers may change the list. A 0 or unknown handle does nothing.
void ExpandBranch(Hwnd hwnd, TreeState& s, HTreeItem h) {
  ExpandItem(hwnd, s, h, TVE_EXPAND, true);
  const Node* n = NodeOf(s, h);
  if (n == nullptr) return;
  const std::vector<HTreeItem> kids = n->children;
  for (HTreeItem k : kids) ExpandBranch(hwnd, s, k);
}

// ---------------------------------------------------------------------------------------------
// Items.

void TakeFields(Node& n, const TvItem& it) {
  // A null text pointer leaves the text as it is; a new text clears the cached width.
  if ((it.mask & TVIF_TEXT) && it.pszText != nullptr) {
    n.text = it.pszText;
    n.text_width = -1;
  }
  if (it.mask & TVIF_IMAGE) n.image = it.iImage;
  if (it.mask & TVIF_SELECTEDIMAGE) n.selected_image = it.iSelectedImage;
  if (it.mask & TVIF_PARAM) n.param = it.lParam;
  // Any non-zero cChildren is stored as 1.
  if (it.mask & TVIF_CHILDREN) n.children_flag = it.cChildren != 0 ? 1 : 0;
  if (it.mask & TVIF_STATE) {
    // Selection belongs to the caret; expansion and the rest may be set.
    const uint32_t mask = it.stateMask & ~TVIS_SELECTED;
    // Only the bits in the mask change: stateMask TVIS_EXPANDED | TVIS_SELECTED with state
    // TVIS_EXPANDED writes just the expanded bit.
    n.state = (n.state & ~mask) | (it.state & mask);
  }
}

// Returns the child index for a new item. With TVI_SORT the item goes before the first sibling
// whose upper-cased text is greater, so it lands after equal texts: "banana" among "apple" and
// "Cherry" goes to index 1. An `after` that is not found, TVI_LAST among them, appends.
size_t InsertPosition(TreeState& s, const Node& parent, HTreeItem after, const std::string& text) {
  const std::vector<HTreeItem>& kids = parent.children;
  if (after == TVI_FIRST) return 0;
  if (after == TVI_SORT) {
    const std::string key = ToUpper(text);
    for (size_t i = 0; i < kids.size(); ++i) {
      if (ToUpper(s.nodes[kids[i]].text) > key) return i;
    }
    return kids.size();
  }
  const auto it = std::find(kids.begin(), kids.end(), after);
  return it == kids.end() ? kids.size() : static_cast<size_t>(it - kids.begin()) + 1;
}

HTreeItem InsertItem(Hwnd hwnd, TreeState& s, const TvInsertStruct& ins) {
  // A parent of 0 means the root; an unknown parent refuses the insert and returns 0.
  const HTreeItem parent = ins.hParent == 0 ? TVI_ROOT : ins.hParent;
  if (parent != TVI_ROOT && NodeOf(s, parent) == nullptr) return 0;
  Node n;
  n.parent = parent;
  TakeFields(n, ins.item);
  // A new item is never born selected; only SelectItem moves the selection.
  n.state &= ~TVIS_SELECTED;
  const HTreeItem h = s.next_handle++;
  // The position is worked out before the node is added, so the new node never counts among its
  // own siblings.
  const size_t at = InsertPosition(s, s.nodes[parent], ins.hInsertAfter, n.text);
  s.nodes.emplace(h, std::move(n));
  std::vector<HTreeItem>& kids = s.nodes[parent].children;
  kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), h);
  Changed(hwnd, s);
  return h;
}

bool EndLabelEdit(Hwnd hwnd, TreeState& s, bool cancel);

// Removes a subtree children first, sending TVN_DELETEITEM for each item, and clears every
// reference the state held to it. The removed item stays in its parent's child list; the caller
// takes it out.
void DropBranch(Hwnd hwnd, TreeState& s, HTreeItem h) {
  if (s.editing == h) EndLabelEdit(hwnd, s, true);
  Node* n = NodeOf(s, h);
  if (n == nullptr) return;
  const std::vector<HTreeItem> kids = n->children;
  for (HTreeItem k : kids) DropBranch(hwnd, s, k);
  NmTreeView nm;
  nm.itemOld = Describe(s, h);
  internal::NotifyParentOf(hwnd, &nm.hdr, TVN_DELETEITEM);
  if (s.drop == h) s.drop = 0;
  if (s.drag_item == h) s.drag_item = 0;
  if (s.edit_on_click == h) s.edit_on_click = 0;
  s.nodes.erase(h);
}

// The item the selection goes to when `h` goes: its next sibling, else the previous one, else
// its parent.
HTreeItem HeirOf(TreeState& s, HTreeItem h) {
  // `h` must be a known item. Among siblings A, B and C, deleting B gives C and deleting C gives
  // B; an only child gives its parent, or 0 at the top level.
  const Node* n = NodeOf(s, h);
  const std::vector<HTreeItem>& kids = s.nodes[n->parent].children;
  const auto it = std::find(kids.begin(), kids.end(), h);
  if (it + 1 != kids.end()) return *(it + 1);
  if (it != kids.begin()) return *(it - 1);
  return n->parent == TVI_ROOT ? 0 : n->parent;
}

bool DeleteItem(Hwnd hwnd, TreeState& s, HTreeItem h) {
  // 0 or TVI_ROOT deletes every top-level item together with its branch, then scrolls back to the
  // top.
  if (h == 0 || h == TVI_ROOT) {
    const std::vector<HTreeItem> kids = Root(s).children;
    for (HTreeItem k : kids) DeleteItem(hwnd, s, k);
    s.top = 0;
    return true;
  }
  Node* n = NodeOf(s, h);
  if (n == nullptr) return false;
  // When the selection is in the deleted branch, it moves to the heir with no TVN_SELCHANGING, so
  // the parent cannot veto it; only TVN_SELCHANGED is sent.
  if (s.caret != 0 && (s.caret == h || IsAncestor(s, h, s.caret))) {
    const HTreeItem heir = HeirOf(s, h);
    if (Node* c = NodeOf(s, s.caret)) c->state &= ~TVIS_SELECTED;
    const HTreeItem old = s.caret;
    s.caret = 0;
    if (Node* nh = NodeOf(s, heir)) nh->state |= TVIS_SELECTED;
    s.caret = heir;
    NotifyTree(hwnd, s, TVN_SELCHANGED, TVC_UNKNOWN, old, heir);
    // The TVN_SELCHANGED handler may already have deleted the item.
    n = NodeOf(s, h);
    if (n == nullptr) return true;
  }
  const HTreeItem parent = n->parent;
  DropBranch(hwnd, s, h);
  std::vector<HTreeItem>& kids = s.nodes[parent].children;
  kids.erase(std::remove(kids.begin(), kids.end(), h), kids.end());
  // A parent left without children drops TVIS_EXPANDED, so it shows collapsed.
  if (Node* p = NodeOf(s, parent); p != nullptr && kids.empty()) p->state &= ~TVIS_EXPANDED;
  Changed(hwnd, s);
  return true;
}

// Fills only the fields named in the mask. The text is cut to cchTextMax - 1 bytes and always
// terminated, so "Hello" with cchTextMax 4 gives "Hel"; a stateMask of 0 returns every state bit.
bool GetItem(TreeState& s, TvItem* it) {
  const Node* n = it == nullptr ? nullptr : NodeOf(s, it->hItem);
  if (n == nullptr) return false;
  if ((it->mask & TVIF_TEXT) && it->pszText != nullptr && it->cchTextMax > 0) {
    const size_t room = static_cast<size_t>(it->cchTextMax - 1);
    const size_t len = std::min(room, n->text.size());
    std::memcpy(it->pszText, n->text.data(), len);
    it->pszText[len] = '\0';
  }
  if (it->mask & TVIF_IMAGE) it->iImage = n->image;
  if (it->mask & TVIF_SELECTEDIMAGE) it->iSelectedImage = n->selected_image;
  if (it->mask & TVIF_PARAM) it->lParam = n->param;
  if (it->mask & TVIF_STATE) it->state = n->state & (it->stateMask ? it->stateMask : ~0u);
  if (it->mask & TVIF_CHILDREN) it->cChildren = HasChildren(*n) ? 1 : 0;
  return true;
}

// Returns the neighbour `step` places away in the parent's list, or 0 past either end or for an
// unknown item.
HTreeItem Sibling(TreeState& s, HTreeItem h, int step) {
  const Node* n = NodeOf(s, h);
  if (n == nullptr) return 0;
  const std::vector<HTreeItem>& kids = s.nodes[n->parent].children;
  const auto it = std::find(kids.begin(), kids.end(), h);
  const std::ptrdiff_t i = (it - kids.begin()) + step;
  if (i < 0 || i >= static_cast<std::ptrdiff_t>(kids.size())) return 0;
  return kids[static_cast<size_t>(i)];
}

// Returns 0 for a row outside the shown rows.
HTreeItem RowItem(TreeState& s, int row) {
  const std::vector<Row>& rows = Rows(s);
  if (row < 0 || row >= static_cast<int>(rows.size())) return 0;
  return rows[static_cast<size_t>(row)].item;
}

// Answers TVM_GETNEXTITEM. The *VISIBLE relations walk the shown rows, so an item under a
// collapsed ancestor gives 0.
HTreeItem NextItem(TreeState& s, uint32_t relation, HTreeItem h) {
  switch (relation) {
    case TVGN_ROOT: return Root(s).children.empty() ? 0 : Root(s).children.front();
    case TVGN_NEXT: return Sibling(s, h, 1);
    case TVGN_PREVIOUS: return Sibling(s, h, -1);
    case TVGN_PARENT: {
      const Node* n = NodeOf(s, h);
      return n == nullptr || n->parent == TVI_ROOT ? 0 : n->parent;
    }
    case TVGN_CHILD: {
      // A handle of 0 or TVI_ROOT asks for the first top-level item.
      const Node& n = (h == 0 || h == TVI_ROOT) ? Root(s) : s.nodes[h];
      if (h != 0 && h != TVI_ROOT && NodeOf(s, h) == nullptr) return 0;
      return n.children.empty() ? 0 : n.children.front();
    }
    // The row at the scroll position.
    case TVGN_FIRSTVISIBLE: return RowItem(s, s.top);
    case TVGN_NEXTVISIBLE: {
      const int row = RowOf(s, h);
      return row < 0 ? 0 : RowItem(s, row + 1);
    }
    case TVGN_PREVIOUSVISIBLE: {
      const int row = RowOf(s, h);
      return row < 0 ? 0 : RowItem(s, row - 1);
    }
    case TVGN_LASTVISIBLE: return RowItem(s, static_cast<int>(Rows(s).size()) - 1);
    case TVGN_CARET: return s.caret;
    case TVGN_DROPHILITE: return s.drop;
    default: return 0;
  }
}

// A point outside the client area gets direction flags and no item, and one below the last row
// gets TVHT_NOWHERE. Otherwise the x coordinate is classed against the row's boxes: with indent 19
// and column 38, x from 19 to 37 is the button when the row has children and buttons are on, and x
// below 19 is indent.
TvHitTestInfo HitTest(Hwnd hwnd, TreeState& s, Point pt) {
  TvHitTestInfo ht;
  ht.pt = pt;
  const Rect c = GetClientRect(hwnd);
  if (!c.Contains(pt)) {
    if (pt.y < c.top) ht.flags |= TVHT_ABOVE;
    if (pt.y >= c.bottom) ht.flags |= TVHT_BELOW;
    if (pt.x < c.left) ht.flags |= TVHT_TOLEFT;
    if (pt.x >= c.right) ht.flags |= TVHT_TORIGHT;
    return ht;
  }
  // With 16-pixel rows and top 2, y 40 falls in row 2 + 40 / 16 = 4.
  const int row = s.top + pt.y / ItemHeight(hwnd, s);
  if (row >= static_cast<int>(Rows(s).size())) {
    ht.flags = TVHT_NOWHERE;
    return ht;
  }
  const RowBox b = BoxOf(hwnd, s, row);
  ht.hItem = RowItem(s, row);
  const Node& n = s.nodes[ht.hItem];
  if (pt.x < b.column) {
    const bool on_button = b.has_column && (StyleOf(hwnd) & TVS_HASBUTTONS) && HasChildren(n) &&
                           pt.x >= b.column - s.indent;
    ht.flags = on_button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  } else if (pt.x < b.image.right) {
    ht.flags = TVHT_ONITEMICON;
  } else if (pt.x < b.label.right) {
    ht.flags = TVHT_ONITEMLABEL;
  } else {
    ht.flags = TVHT_ONITEMRIGHT;
  }
  return ht;
}

// ---------------------------------------------------------------------------------------------
// Drawing.

// Dotted lines as the tree draws them: every other pixel, on the even squares of the grid.
void DottedLine(Dc& dc, int x0, int y0, int x1, int y1, const Brush& brush) {
  // Lighting pixels whose x + y is even puts horizontal and vertical lines on one checkerboard, so
  // they meet without gaps or doubled dots.
  if (x0 == x1) {
    for (int y = std::min(y0, y1); y < std::max(y0, y1); ++y) {
      if (((x0 + y) & 1) == 0) FillRect(dc, Rect{x0, y, x0 + 1, y + 1}, brush);
    }
  } else {
    for (int x = std::min(x0, x1); x < std::max(x0, x1); ++x) {
      if (((x + y0) & 1) == 0) FillRect(dc, Rect{x, y0, x + 1, y0 + 1}, brush);
    }
  }
}

// Colours and brushes made once per WM_PAINT and shared by every row painted.
struct PaintTools {
  ColorRef back;
  ColorRef fore;
  BrushPtr line;
  BrushPtr window;
  BrushPtr frame;
  BrushPtr mark;
  int text_height;
};

// Draws a stub from the centre of the indent column to the image, then a vertical line through the
// row. That line starts at mid-row for the very first top-level item and stops at mid-row when no
// sibling follows, which gives the corner shape.
void PaintLines(Hwnd hwnd, TreeState& s, Dc& dc, int row, const RowBox& b, const PaintTools& t) {
  const Row& r = Rows(s)[static_cast<size_t>(row)];
  const int cy = b.y + b.height / 2;
  // The centre of the indent column: with column 38 and indent 19 it is 38 - 9 = 29.
  const int cx = b.column - s.indent / 2;
  const bool first_root = r.level == 0 && Sibling(s, r.item, -1) == 0;
  const bool has_next = Sibling(s, r.item, 1) != 0;
  DottedLine(dc, cx, cy, b.column - 1, cy, *t.line);
  DottedLine(dc, cx, first_root ? cy : b.y, cx, has_next ? b.y + b.height : cy + 1, *t.line);
  // The lines of the ancestors whose siblings continue below.
  HTreeItem a = s.nodes[r.item].parent;
  // Walks up the parents in step with their levels; an ancestor with a later sibling continues its
  // vertical line through this row, while depth 0 has no column and draws nothing.
  for (int level = r.level - 1; level >= 0 && a != TVI_ROOT; --level) {
    const int depth = level + (LinesAtRoot(hwnd) ? 1 : 0);
    if (depth > 0 && Sibling(s, a, 1) != 0) {
      // The centre of that ancestor's column, shifted by the horizontal scroll.
      const int ax = depth * s.indent - s.indent / 2 - s.left;
      DottedLine(dc, ax, b.y, ax, b.y + b.height, *t.line);
    }
    a = s.nodes[a].parent;
  }
}

// A 9 by 9 box centred on (cx, cy) with a minus sign; a collapsed item adds the vertical bar,
// which turns it into a plus.
void PaintButton(const Node& n, Dc& dc, int cx, int cy, const PaintTools& t) {
  const Rect box{cx - 4, cy - 4, cx + 5, cy + 5};
  FillRect(dc, box, *t.window);
  FrameRect(dc, box, *t.frame);
  FillRect(dc, Rect{cx - 2, cy, cx + 3, cy + 1}, *t.mark);
  if (!Expanded(n)) FillRect(dc, Rect{cx, cy - 2, cx + 1, cy + 3}, *t.mark);
}

// Paints in layer order: lines, button, image, highlight, text and focus rectangle, so the text
// lands on top of the highlight.
void PaintRow(Hwnd hwnd, TreeState& s, Dc& dc, int row, const PaintTools& t) {
  const uint32_t style = StyleOf(hwnd);
  const RowBox b = BoxOf(hwnd, s, row);
  const HTreeItem h = RowItem(s, row);
  const Node& n = s.nodes[h];
  if (b.has_column && (style & TVS_HASLINES)) PaintLines(hwnd, s, dc, row, b, t);
  if (b.has_column && (style & TVS_HASBUTTONS) && HasChildren(n)) {
    PaintButton(n, dc, b.column - s.indent / 2, b.y + b.height / 2, t);
  }
  const bool selected = h == s.caret;
  if (s.images != 0 && b.image.Width() > 0) {
    const Size isz = ImageSize(s);
    // The caret item draws its selected image and every other row its normal one.
    ImageList_Draw(s.images, selected ? n.selected_image : n.image, dc, b.image.left,
                   b.y + (b.height - isz.cy) / 2, ILD_TRANSPARENT);
  }
  // The caret is highlighted when the tree has the focus or TVS_SHOWSELALWAYS is set, and the drop
  // target always is; the strong highlight colours apply only with focus or on the drop target,
  // and a selection without focus gets the button-face colours.
  const bool shown = (selected && (s.focused || (style & TVS_SHOWSELALWAYS))) || h == s.drop;
  ColorRef fg = t.fore;
  if (shown) {
    const bool strong = s.focused || h == s.drop;
    const BrushPtr b2 = CreateSolidBrush(GetSysColor(strong ? kColorHighlight : kColorBtnFace));
    FillRect(dc, b.label, *b2);
    fg = strong ? GetSysColor(kColorHighlightText) : GetSysColor(kColorBtnText);
  }
  dc.SetTextColor(fg);
  // The text starts 2 pixels inside the label and is centred vertically in the row.
  TextOut(dc, b.label.left + 2, b.y + (b.height - t.text_height) / 2, n.text);
  if (selected && s.focused) DrawFocusRect(dc, b.label);
}

// Fills the whole background itself, which is why WM_ERASEBKGND is answered without erasing. It
// paints the rows that fit plus one more, so a partly shown bottom row is drawn: a 100-pixel
// client with 16-pixel rows paints up to 7 rows.
LResult Paint(Hwnd hwnd, TreeState& s) {
  PaintStruct ps;
  Dc dc = BeginPaint(hwnd, &ps);
  PaintTools t;
  t.back = s.back != CLR_NONE ? s.back : GetSysColor(kColorWindow);
  t.fore = s.fore != CLR_NONE ? s.fore : GetSysColor(kColorWindowText);
  t.line = CreateSolidBrush(GetSysColor(kColorGrayText));
  t.window = CreateSolidBrush(t.back);
  t.frame = CreateSolidBrush(GetSysColor(kColorGrayText));
  t.mark = CreateSolidBrush(t.fore);
  const Rect client = GetClientRect(hwnd);
  FillRect(dc, client, *t.window);
  internal::SelectWindowFont(hwnd, dc);
  dc.SetBkMode(kTransparent);
  t.text_height = FontForWindow(hwnd)->metrics().height;
  const int count = static_cast<int>(Rows(s).size());
  const int last = std::min(count, s.top + client.Height() / ItemHeight(hwnd, s) + 1);
  for (int row = s.top; row < last; ++row) PaintRow(hwnd, s, dc, row, t);
  EndPaint(hwnd, ps);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Messages.

struct TreeCall {
  // One message's window, state and parameters, passed to the handlers together.
  Hwnd hwnd;
  TreeState& s;
  uint32_t msg;
  WParam wp;
  LParam lp;
};

// ---------------------------------------------------------------------------------------------
// Label editing.

// Ends the editing of a label: the parent hears TVN_ENDLABELEDIT with the text (nullptr when
// cancelled) and keeps it by answering non-zero. False when no label was being edited.
bool EndLabelEdit(Hwnd hwnd, TreeState& s, bool cancel) {
  if (s.edit == 0) return false;
  const Hwnd edit = s.edit;
  const HTreeItem item = s.editing;
  s.edit = 0;  // from here on the field's own losing of the focus ends nothing
  s.editing = 0;
  // The typed text is read before the notification, so the parent sees it unless the edit is
  // cancelled.
  std::string text = GetWindowText(edit);
  const bool had_focus = GetFocus() == edit;
  NmTvDispInfo info;
  info.item = Describe(s, item);
  info.item.mask |= TVIF_TEXT;
  info.item.pszText = cancel ? nullptr : text.data();
  // cchTextMax counts the terminator.
  info.item.cchTextMax = static_cast<int>(text.size()) + 1;
  const LResult keep = internal::NotifyParentOf(hwnd, &info.hdr, TVN_ENDLABELEDIT);
  // When the parent destroyed the tree while handling the notification, nothing more is touched.
  if (!IsWindow(hwnd)) return true;
  if (!cancel && keep != 0) {
    if (Node* n = NodeOf(s, item)) {
      n->text = text;
      n->text_width = -1;
    }
  }
  // By now `s.edit` is already 0, so the WM_KILLFOCUS this destruction may cause in the field ends
  // nothing a second time.
  DestroyWindow(edit);
  // Focus comes back to the tree only if the field held it, so an edit ended by clicking elsewhere
  // does not pull the focus back.
  if (had_focus) SetFocus(hwnd);
  Changed(hwnd, s);
  return true;
}

// The field's keys: Enter keeps, Esc cancels; it wants every key, also inside a dialog; leaving
// it keeps the text.
LResult LabelEditProc(Hwnd tree, const WndProcPtr& old, Hwnd hwnd, uint32_t msg, WParam wp,
                      LParam lp) {
  switch (msg) {
    // Wanting every key keeps a dialog from taking Enter or Esc as its default or cancel buttons.
    case WM_GETDLGCODE: return CallWindowProc(old, hwnd, msg, wp, lp) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (wp == VK_RETURN || wp == VK_ESCAPE) {
        if (auto s = TreeStateOf(tree)) EndLabelEdit(tree, *s, wp == VK_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      // Drops the character that follows Enter or Esc, which was already handled as a key.
      if (wp == '\r' || wp == 27) return 0;
      break;
    case WM_KILLFOCUS: {
      // The field handles losing the focus first; the text is then kept, but only if this field is
      // still the one being edited.
      const LResult r = CallWindowProc(old, hwnd, msg, wp, lp);
      if (auto s = TreeStateOf(tree); s && s->edit == hwnd) EndLabelEdit(tree, *s, false);
      return r;
    }
    default: break;
  }
  return CallWindowProc(old, hwnd, msg, wp, lp);
}

// Starts editing item h's label (TVN_BEGINLABELEDIT may refuse); the edit field or 0.
Hwnd BeginLabelEdit(Hwnd hwnd, TreeState& s, HTreeItem h) {
  // An unknown item gives 0. Any edit in progress ends keeping its text, and a pending
  // click-to-edit is dropped.
  if (NodeOf(s, h) == nullptr) return 0;
  EndLabelEdit(hwnd, s, false);
  s.edit_on_click = 0;
  KillTimer(hwnd, kEditTimer);
  if (s.caret != h) SelectItem(hwnd, s, h, TVC_UNKNOWN);
  EnsureVisible(hwnd, s, h);
  Node* n = NodeOf(s, h);
  if (n == nullptr || !IsWindow(hwnd)) return 0;
  std::string text = n->text;
  NmTvDispInfo info;
  info.item = Describe(s, h);
  info.item.mask |= TVIF_TEXT;
  info.item.pszText = text.data();
  info.item.cchTextMax = static_cast<int>(text.size()) + 1;
  // A non-zero answer refuses the edit.
  if (internal::NotifyParentOf(hwnd, &info.hdr, TVN_BEGINLABELEDIT) != 0) return 0;
  // The parent may have destroyed the window or deleted the item while handling the notification.
  if (!IsWindow(hwnd) || NodeOf(s, h) == nullptr) return 0;
  const int row = RowOf(s, h);
  if (row < 0) return 0;
  const RowBox b = BoxOf(hwnd, s, row);
  const FontPtr font = FontForWindow(hwnd);
  const Rect client = GetClientRect(hwnd);
  // The label plus two average characters, at least 40 pixels, clipped at the client's right edge
  // but never under 8: a 60-pixel label with 7-pixel characters gives 74.
  const int width = std::max(b.label.Width() + 2 * font->metrics().ave_char_width, 40);
  const int right = std::min(client.right, b.label.left + width);
  const Hwnd edit = CreateWindowEx(0, kEditClass, NodeOf(s, h)->text,
                                   WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                                   b.label.left, b.y, std::max(right - b.label.left, 8), b.height,
                                   hwnd, 1);
  if (edit == 0) return 0;
  SetWindowFont(edit, font, false);
  SendMessage(edit, EM_LIMITTEXT, kLabelLimit);
  SendMessage(edit, EM_SETSEL, 0, -1);
  // The replaced procedure lives in a shared pointer captured by the lambda; it is filled in after
  // SetWindowProc returns, before the field can receive messages through the lambda.
  auto old = std::make_shared<WndProcPtr>();
  *old = SetWindowProc(edit, [hwnd, old](Hwnd e, uint32_t m, WParam w, LParam l) {
    return LabelEditProc(hwnd, *old, e, m, w, l);
  });
  // The state records the field before SetFocus, since moving the focus sends the tree a
  // WM_KILLFOCUS.
  s.edit = edit;
  s.editing = h;
  SetFocus(edit);
  return edit;
}

// Used for size, font and enable changes, which alter the page size or the layout but not the
// items.
LResult Redraw(const TreeCall& c) {
  UpdateScrollBar(c.hwnd, c.s);
  InvalidateRect(c.hwnd, nullptr, true);
  return 0;
}

// The parent hears of the focus change, and the window repaints because the selection's highlight
// depends on the focus.
LResult OnFocus(const TreeCall& c, bool focused) {
  c.s.focused = focused;
  NmHdr hdr;
  internal::NotifyParentOf(c.hwnd, &hdr, focused ? NM_SETFOCUS : NM_KILLFOCUS);
  InvalidateRect(c.hwnd, nullptr, true);
  return 0;
}

Point PointOf(const TreeCall& c) { return {XFromLParam(c.lp), YFromLParam(c.lp)}; }

// Any edit in progress ends keeping its text. The focus is read before SetFocus, so a click on the
// selected label arms editing only when the tree already had the focus. A press on a button
// toggles expansion, and a press on an item selects it and starts tracking a possible drag with
// the mouse captured.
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
  // Moves count only while a press on an item is being tracked.
  if (c.s.drag_item == 0) return 0;
  const Point p = PointOf(c);
  // The button is no longer held: tracking stops without a drag.
  if (!(c.wp & MK_LBUTTON)) {
    c.s.drag_item = 0;
    if (GetCapture() == c.hwnd) ReleaseCapture();
    return 0;
  }
  // Within the slop on both axes the press is still a click.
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
  // ptDrag carries the point where the press happened, not the current mouse position.
  nm.ptDrag = c.s.drag_from;
  internal::NotifyParentOf(c.hwnd, &nm.hdr, TVN_BEGINDRAG);
  return 0;
}

LResult OnButtonUp(const TreeCall& c) {
  if (c.s.drag_item != 0) {
    c.s.drag_item = 0;
    if (GetCapture() == c.hwnd) ReleaseCapture();
  }
  // `pressed` is already false when the press became a drag.
  if (!c.s.pressed) return 0;
  c.s.pressed = false;
  // Editing waits for the timer, so a double click, which kills it, can cancel the edit.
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
  // Editing starts only if the item is still selected and the tree still has the focus when the
  // timer fires.
  if (h != 0 && h == c.s.caret && GetFocus() == c.hwnd) BeginLabelEdit(c.hwnd, c.s, h);
  return 0;
}

// Drops any pending edit. A double click on a button acts as one more press, so it toggles again;
// elsewhere a non-zero NM_DBLCLK answer stops the item from toggling.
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

// Clamps `row` to the shown rows, so -1 selects row 0; with no rows it does nothing.
void MoveToRow(const TreeCall& c, int row) {
  const int count = static_cast<int>(Rows(c.s).size());
  if (count == 0) return;
  SelectItem(c.hwnd, c.s, RowItem(c.s, std::clamp(row, 0, count - 1)), TVC_BYKEYBOARD);
}

// A collapsed item with children expands, and an expanded one moves the selection to its first
// child.
void KeyRight(const TreeCall& c) {
  const Node* n = NodeOf(c.s, c.s.caret);
  if (n == nullptr || !HasChildren(*n)) return;
  if (!Expanded(*n)) {
    ExpandItem(c.hwnd, c.s, c.s.caret, TVE_EXPAND, true);
  } else if (!n->children.empty()) {
    SelectItem(c.hwnd, c.s, n->children.front(), TVC_BYKEYBOARD);
  }
}

// An expanded item collapses; otherwise the selection moves to the parent, and a top-level item
// stays where it is.
void KeyLeft(const TreeCall& c) {
  const Node* n = NodeOf(c.s, c.s.caret);
  if (n == nullptr) return;
  if (Expanded(*n)) {
    ExpandItem(c.hwnd, c.s, c.s.caret, TVE_COLLAPSE, true);
  } else if (n->parent != TVI_ROOT) {
    SelectItem(c.hwnd, c.s, n->parent, TVC_BYKEYBOARD);
  }
}

// The parent hears TVN_KEYDOWN first, and its answer is ignored. With no caret, `row` is -1, so
// Down selects row 0. A page step is one row less than the rows that fit, so 6 visible rows move
// by 5.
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
    // With no caret, the call gets no node and does nothing.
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
  // Only the low byte counts; control characters and the space are ignored.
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
  // SB_BOTTOM may overshoot; UpdateScrollBar clamps afterwards. Thumb positions come from
  // SIF_TRACKPOS rather than the message's 16-bit field.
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

// One row a line and the rows that fit a page; the row count as the end is clamped down to the
// last full page.
LResult OnVScroll(const TreeCall& c) {
  EndLabelEdit(c.hwnd, c.s, false);
  const std::optional<int> top = ScrolledTo(c.hwnd, SB_VERT, c.wp, c.s.top, 1,
                                            PageRows(c.hwnd, c.s),
                                            static_cast<int>(Rows(c.s).size()));
  if (top) ScrollTo(c.hwnd, c.s, *top);
  return 0;
}

// One average character a line and the client width a page.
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
  // Each 120 units of wheel delta is one notch; a positive delta of 240 moves the top up 6 rows,
  // and less than one notch does nothing.
  const int notches = static_cast<int16_t>(HiWord(c.wp)) / 120;
  ScrollTo(c.hwnd, c.s, c.s.top - notches * kWheelRows);
  return 0;
}

// The Rect carries the item's handle in its first bytes on the way in. A non-zero wParam returns
// the label's box, and zero returns the whole row across the client. Unknown or hidden items give
// 0.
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

// Returns the item under the point, or 0.
LResult OnHitTest(const TreeCall& c) {
  auto* ht = reinterpret_cast<TvHitTestInfo*>(c.lp);
  if (ht == nullptr) return 0;
  *ht = HitTest(c.hwnd, c.s, ht->pt);
  return ht->hItem;
}

// Fields are taken as in TakeFields; an unknown item gives 0.
LResult OnSetItem(const TreeCall& c) {
  const auto* it = reinterpret_cast<const TvItem*>(c.lp);
  Node* n = it == nullptr ? nullptr : NodeOf(c.s, it->hItem);
  if (n == nullptr) return 0;
  TakeFields(*n, *it);
  Changed(c.hwnd, c.s);
  return 1;
}

// TVGN_DROPHILITE with 0 or an unknown handle clears the drop highlight. TVGN_FIRSTVISIBLE expands
// the item's ancestors and then scrolls it to the top, as far as the clamp on the last page
// allows.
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
  // TVSIL_STATE picks the state image list and any other value the normal list; the old handle is
  // returned.
  HImageList& slot = c.wp == TVSIL_STATE ? c.s.state_images : c.s.images;
  const HImageList old = slot;
  slot = static_cast<HImageList>(c.lp);
  Changed(c.hwnd, c.s);
  return static_cast<LResult>(old);
}

// Stores a layout value, lays out again and returns the previous value.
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
  // The old colour goes through int32_t, as in the GET messages below, so both return it
  // sign-extended in the same way.
  return static_cast<LResult>(static_cast<int32_t>(old));
}

LResult TreeProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  auto s = TreeStateOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  const TreeCall c{hwnd, *s, msg, wp, lp};
  switch (msg) {
    case WM_PAINT: return Paint(hwnd, *s);
    // WM_PAINT fills the background itself.
    case WM_ERASEBKGND: return 1;
    // A dialog leaves the arrow keys and typed characters to the tree.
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
      // A new font makes every cached text width stale.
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
    // The indent is kept at 1 or more.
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
    // Counts whole rows only.
    case TVM_GETVISIBLECOUNT: return GetClientRect(hwnd).Height() / ItemHeight(hwnd, *s);
    case TVM_HITTEST: return OnHitTest(c);
    case TVM_ENSUREVISIBLE: {
      if (NodeOf(*s, static_cast<HTreeItem>(lp)) == nullptr) return 0;
      EnsureVisible(hwnd, *s, static_cast<HTreeItem>(lp));
      return 1;
    }
    case TVM_SETITEMHEIGHT:
      // Zero or a negative height returns to the automatic height, since ItemHeight uses only
      // positive values.
      return SetInt(c, s->item_height, static_cast<int>(static_cast<intptr_t>(wp)));
    case TVM_GETITEMHEIGHT: return ItemHeight(hwnd, *s);
    case TVM_SETBKCOLOR: return SetColor(c, s->back);
    case TVM_SETTEXTCOLOR: return SetColor(c, s->fore);
    // CLR_NONE until a colour is set.
    case TVM_GETBKCOLOR: return static_cast<int32_t>(s->back);
    case TVM_GETTEXTCOLOR: return static_cast<int32_t>(s->fore);
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

}  // namespace

bool TreeView_GetItemRect(Hwnd tree, HTreeItem item, Rect* rect, bool text_only) {
  if (rect == nullptr) return false;
  // Writes the handle into the rect's first bytes, where OnGetItemRect reads it.
  std::memcpy(static_cast<void*>(rect), &item, sizeof item);
  return SendMessage(tree, TVM_GETITEMRECT, text_only ? 1 : 0, reinterpret_cast<LParam>(rect)) !=
         0;
}

// Inserts a row with text and images through TVM_INSERTITEM; returns the new handle, or 0 when the
// parent is unknown.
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
  // CS_DBLCLKS makes the window receive WM_LBUTTONDBLCLK, which OnDoubleClick handles.
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.proc = TreeProc;
  RegisterClass(wc);
}
}  // namespace internal

}  // namespace xb::gui
