// The tree view's items: the table of items, the shown rows and their boxes, the scroll bar,
// selection, expansion, insertion, deletion, lookup and hit tests, and the editing of a label.
#include "platform/gui/controls_treeview_items.h"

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

namespace xb::gui::treeview {

using internal::ExtraOf;
using internal::StyleOf;

// Returns the state attached to the window. It creates and attaches one on first use, but only for
// a window of the tree's class; for any other window it returns null.
std::shared_ptr<TreeState> TreeStateOf(Hwnd hwnd) {
  auto s = ExtraOf<TreeState>(hwnd);
  if (!s && internal::IsClass(hwnd, kTreeViewClass)) {
    s = std::make_shared<TreeState>();
    internal::SetExtra(hwnd, s);
  }
  return s;
}

// Handle 0 and TVI_ROOT both give null, although the root has an entry in the map. Code that needs
// the root's children goes through Root instead.
Node* NodeOf(TreeState& s, HTreeItem h) {
  if (h == 0 || h == TVI_ROOT) return nullptr;
  auto it = s.nodes.find(h);
  return it == s.nodes.end() ? nullptr : &it->second;
}

// operator[] creates the root's entry the first time it is asked for.
Node& Root(TreeState& s) { return s.nodes[TVI_ROOT]; }

// A children_flag of 0 or more (set through TVIF_CHILDREN) decides, whatever the item really
// holds. A negative flag falls back to the actual child list.
bool HasChildren(const Node& n) {
  return n.children_flag >= 0 ? n.children_flag > 0 : !n.children.empty();
}

bool Expanded(const Node& n) { return (n.state & TVIS_EXPANDED) != 0; }

// Lists the rows depth first, each item followed by its descendants if it is expanded. For
// example, top-level A (expanded, with A1 and A2) and B give A/0, A1/1, A2/1, B/0.
void AddRows(TreeState& s, HTreeItem parent, int level) {
  for (HTreeItem h : s.nodes[parent].children) {
    s.rows.push_back({h, level});
    const Node& n = s.nodes[h];
    if (Expanded(n)) AddRows(s, h, level + 1);
  }
}

// The row list is rebuilt only when rows_dirty is set, which Changed does. The returned reference
// is cleared by the next rebuild, so it must not be kept across a change.
const std::vector<Row>& Rows(TreeState& s) {
  if (s.rows_dirty) {
    s.rows.clear();
    AddRows(s, TVI_ROOT, 0);
    s.rows_dirty = false;
  }
  return s.rows;
}

// A linear search over the shown rows. It gives -1 for an unknown item or one inside a collapsed
// branch.
int RowOf(TreeState& s, HTreeItem h) {
  const std::vector<Row>& rows = Rows(s);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].item == h) return static_cast<int>(i);
  }
  return -1;
}

// Without an image list, ImageList_GetIconSize fails and the images take no room.
Size ImageSize(const TreeState& s) {
  int cx = 0;
  int cy = 0;
  if (!ImageList_GetIconSize(s.images, &cx, &cy)) return {0, 0};
  return {cx, cy};
}

// A positive item_height wins. Otherwise the row is the font's height plus 3 or the image's
// height, whichever is larger; for example, a font of 13 with images of 16 gives 16.
int ItemHeight(Hwnd hwnd, const TreeState& s) {
  if (s.item_height > 0) return s.item_height;
  return std::max(FontForWindow(hwnd)->metrics().height + 3, ImageSize(s).cy);
}

// Counts only whole rows, and never fewer than one. For example, a view 100 high with rows of 16
// gives 6.
int PageRows(Hwnd hwnd, const TreeState& s) {
  return std::max(1, GetClientRect(hwnd).Height() / ItemHeight(hwnd, s));
}

// TVS_LINESATROOT counts only together with lines or buttons; only then do top-level items get a
// column for them.
bool LinesAtRoot(Hwnd hwnd) {
  const uint32_t st = StyleOf(hwnd);
  return (st & TVS_LINESATROOT) && (st & (TVS_HASLINES | TVS_HASBUTTONS));
}

// The width of a node's text in the tree's font, measured once per text and font.
int TextWidthOf(Hwnd hwnd, Node& n) {
  // A negative text_width marks the width as stale; setting a new text resets it to -1.
  if (n.text_width < 0) n.text_width = FontForWindow(hwnd)->TextWidth(n.text);
  return n.text_width;
}

// Where the image of a row of `level` begins, the view scrolled to its left end.
int ColumnOf(Hwnd hwnd, const TreeState& s, int level) {
  // For example, an indent of 19 at level 1 with lines at root gives (1 + 1) * 19 = 38.
  return (level + (LinesAtRoot(hwnd) ? 1 : 0)) * s.indent;
}

// Every box is in client coordinates. y is counted from the top shown row, so rows above it get
// negative y, and the column is shifted left by the horizontal scroll. The label starts one pixel
// past the image, or at the column when there are no images, and is 4 pixels wider than the text.
// For example, column 38, 16-pixel images and text 50 wide give an image 38..54 and a label
// 55..109.
RowBox BoxOf(Hwnd hwnd, TreeState& s, int row) {
  const Row& r = Rows(s)[static_cast<size_t>(row)];
  RowBox b;
  b.height = ItemHeight(hwnd, s);
  b.y = (row - s.top) * b.height;
  b.column = ColumnOf(hwnd, s, r.level) - s.left;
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
  // The result is cached until Changed sets widest back to -1. Each row's right end adds up the
  // same parts as BoxOf's label, without the scroll offset.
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

// An unknown handle, or 0, yields only the handle, with zero state and lParam.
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

// Returns the parent's answer, which TVN_SELCHANGING uses as its veto.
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
  // top is clamped so that the last page stays full. For example, 10 rows and a page of 6 allow a
  // top of 0 to 4. With nMax = count - 1 and nPage = page, the thumb covers the shown share of the
  // rows.
  const int count = static_cast<int>(Rows(s).size());
  const int page = PageRows(hwnd, s);
  s.top = std::clamp(s.top, 0, std::max(0, count - page));
  ScrollInfo si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = std::max(0, count - 1);
  si.nPage = static_cast<uint32_t>(page);
  si.nPos = s.top;
  SetScrollInfo(hwnd, SB_VERT, si, true);
  if (StyleOf(hwnd) & TVS_NOHSCROLL) {
    s.left = 0;
    return;
  }
  // The horizontal range runs in pixels up to the widest row; s.left is clamped the same way, so
  // the view never scrolls past the widest label.
  const int widest = Widest(hwnd, s);
  const int view = std::max(1, GetClientRect(hwnd).Width());
  s.left = std::clamp(s.left, 0, std::max(0, widest - view));
  ScrollInfo hi;
  hi.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  hi.nMin = 0;
  hi.nMax = std::max(0, widest - 1);
  hi.nPage = static_cast<uint32_t>(view);
  hi.nPos = s.left;
  SetScrollInfo(hwnd, SB_HORZ, hi, true);
}

// Any change to the items, their texts or their expansion must pass through here: the rows and the
// widest width become stale, the scroll bars rebuild them at once, and the whole view is
// repainted.
void Changed(Hwnd hwnd, TreeState& s) {
  s.rows_dirty = true;
  s.widest = -1;
  UpdateScrollBar(hwnd, s);
  InvalidateRect(hwnd, nullptr, true);
}

// UpdateScrollBar may clamp the requested top, so the view repaints only when the top really
// moved.
void ScrollTo(Hwnd hwnd, TreeState& s, int top) {
  const int old = s.top;
  s.top = top;
  UpdateScrollBar(hwnd, s);
  if (s.top != old) InvalidateRect(hwnd, nullptr, true);
}

// Expands every ancestor of the item and scrolls it into view.
void EnsureVisible(Hwnd hwnd, TreeState& s, HTreeItem h) {
  // The ancestors are gathered from the item upward and expanded from the outermost inward.
  // Because by_user is false, only a first expansion notifies the parent. If the parent vetoes
  // one, the item stays hidden, RowOf gives -1 and nothing scrolls.
  std::vector<HTreeItem> chain;
  for (Node* n = NodeOf(s, h); n != nullptr && n->parent != TVI_ROOT; n = NodeOf(s, n->parent)) {
    chain.push_back(n->parent);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Node* a = NodeOf(s, *it);
    if (a != nullptr && !Expanded(*a)) ExpandItem(hwnd, s, *it, TVE_EXPAND, false);
  }
  const int row = RowOf(s, h);
  if (row < 0) return;
  const int page = PageRows(hwnd, s);
  // Scrolls as little as it can. For example, with top 0, a page of 6 and the item at row 8, the
  // new top is 3, which makes the item the last full row.
  if (row < s.top) {
    ScrollTo(hwnd, s, row);
  } else if (row >= s.top + page) {
    ScrollTo(hwnd, s, row - page + 1);
  }
}

// Moves the selection; false when the parent vetoed it or the item is unknown.
bool SelectItem(Hwnd hwnd, TreeState& s, HTreeItem h, uint32_t action) {
  // h 0 is allowed and clears the selection. Selecting the current item again sends no
  // notification and only brings the item into view.
  if (h != 0 && NodeOf(s, h) == nullptr) return false;
  if (h == s.caret) {
    if (h != 0) EnsureVisible(hwnd, s, h);
    return true;
  }
  const HTreeItem old = s.caret;
  if (NotifyTree(hwnd, s, TVN_SELCHANGING, action, old, h) != 0) return false;
  // The TVN_SELCHANGING handler may have destroyed the tree or deleted the target, so both are
  // checked again before anything changes.
  if (!IsWindow(hwnd) || (h != 0 && NodeOf(s, h) == nullptr)) return false;
  // TVIS_SELECTED is kept on the caret's item alone; TakeFields and InsertItem refuse to set it.
  if (Node* o = NodeOf(s, old)) o->state &= ~TVIS_SELECTED;
  if (Node* n = NodeOf(s, h)) n->state |= TVIS_SELECTED;
  s.caret = h;
  if (h != 0) EnsureVisible(hwnd, s, h);
  InvalidateRect(hwnd, nullptr, true);
  NotifyTree(hwnd, s, TVN_SELCHANGED, action, old, h);
  return true;
}

// True only for a proper ancestor, so the item itself does not count. TVI_ROOT counts as an
// ancestor of every known item.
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
  // Only the low two bits are read. TVE_TOGGLE resolves by the current state, and 0 asks for
  // nothing.
  uint32_t code = action & TVE_TOGGLE;
  if (code == TVE_TOGGLE) code = Expanded(*n) ? TVE_COLLAPSE : TVE_EXPAND;
  if (code == 0) return false;
  // An item already in the asked-for state succeeds with no notification. A childless item cannot
  // be expanded, but it can always be collapsed.
  if ((code == TVE_EXPAND) == Expanded(*n)) return true;
  if (code == TVE_EXPAND && !HasChildren(*n)) return false;
  const bool notify = by_user || !(n->state & TVIS_EXPANDEDONCE);
  if (notify) {
    NmTreeView nm;
    nm.action = code;
    nm.itemNew = Describe(s, h);
    if (internal::NotifyParentOf(hwnd, &nm.hdr, TVN_ITEMEXPANDING) != 0) return false;
    // The TVN_ITEMEXPANDING handler may delete the item or destroy the tree, so the node is looked
    // up again.
    n = NodeOf(s, h);
    if (!IsWindow(hwnd) || n == nullptr) return false;
  }
  if (code == TVE_EXPAND) {
    // TVIS_EXPANDEDONCE is never cleared here, so later programmatic expansions and collapses of
    // this item stay silent.
    n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    n->state &= ~TVIS_EXPANDED;
  }
  Changed(hwnd, s);
  // Runs after Changed so that SelectItem sees the collapsed rows. A selection hidden by the
  // collapse moves up to the collapsed item.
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

void ExpandBranch(Hwnd hwnd, TreeState& s, HTreeItem h) {
  // by_user is true, so every item in the branch notifies. The children are expanded even when
  // their parent's expansion fails or is vetoed. The child list is copied because the handlers may
  // change it.
  ExpandItem(hwnd, s, h, TVE_EXPAND, true);
  const Node* n = NodeOf(s, h);
  if (n == nullptr) return;
  const std::vector<HTreeItem> kids = n->children;
  for (HTreeItem k : kids) ExpandBranch(hwnd, s, k);
}

// ---------------------------------------------------------------------------------------------
// Items.

void TakeFields(Node& n, const TvItem& it) {
  // A null pszText leaves the text as it is even when TVIF_TEXT is set.
  if ((it.mask & TVIF_TEXT) && it.pszText != nullptr) {
    n.text = it.pszText;
    n.text_width = -1;
  }
  if (it.mask & TVIF_IMAGE) n.image = it.iImage;
  if (it.mask & TVIF_SELECTEDIMAGE) n.selected_image = it.iSelectedImage;
  if (it.mask & TVIF_PARAM) n.param = it.lParam;
  if (it.mask & TVIF_CHILDREN) n.children_flag = it.cChildren != 0 ? 1 : 0;
  // For example, a stateMask of TVIS_EXPANDED | TVIS_BOLD with a state of TVIS_BOLD sets bold and
  // clears expanded; bits outside the mask are kept.
  if (it.mask & TVIF_STATE) {
    // Selection belongs to the caret; expansion and the rest may be set.
    const uint32_t mask = it.stateMask & ~TVIS_SELECTED;
    n.state = (n.state & ~mask) | (it.state & mask);
  }
}

// Returns an index into the parent's children. With TVI_SORT the item goes before the first
// sibling whose upper-cased text is greater, so equal texts go after the ones already there; for
// example, "banana" among "apple" and "Cherry" lands at 1. A sibling handle puts it right after
// that sibling. TVI_LAST, like any handle not among the children, puts it at the end.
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
  // An unknown parent inserts nothing and gives 0. Inserting never expands the parent, so a child
  // of a collapsed item adds no row.
  const HTreeItem parent = ins.hParent == 0 ? TVI_ROOT : ins.hParent;
  if (parent != TVI_ROOT && NodeOf(s, parent) == nullptr) return 0;
  Node n;
  n.parent = parent;
  TakeFields(n, ins.item);
  n.state &= ~TVIS_SELECTED;
  // Handles come from an increasing counter.
  const HTreeItem h = s.next_handle++;
  const size_t at = InsertPosition(s, s.nodes[parent], ins.hInsertAfter, n.text);
  s.nodes.emplace(h, std::move(n));
  std::vector<HTreeItem>& kids = s.nodes[parent].children;
  kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), h);
  Changed(hwnd, s);
  return h;
}

void DropBranch(Hwnd hwnd, TreeState& s, HTreeItem h) {
  // Cancels an edit of this item before it goes.
  if (s.editing == h) EndLabelEdit(hwnd, s, true);
  Node* n = NodeOf(s, h);
  if (n == nullptr) return;
  const std::vector<HTreeItem> kids = n->children;
  // Children go first, so the parent hears TVN_DELETEITEM from the deepest items up. Only the top
  // item of the branch is removed from its parent's list, by DeleteItem; lower ones disappear with
  // their parents' nodes.
  for (HTreeItem k : kids) DropBranch(hwnd, s, k);
  NmTreeView nm;
  nm.itemOld = Describe(s, h);
  internal::NotifyParentOf(hwnd, &nm.hdr, TVN_DELETEITEM);
  // Clears every other reference the state keeps to the handle.
  if (s.drop == h) s.drop = 0;
  if (s.drag_item == h) s.drag_item = 0;
  if (s.edit_on_click == h) s.edit_on_click = 0;
  s.nodes.erase(h);
}

// The item the selection goes to when `h` goes: its next sibling, else the previous one, else
// its parent.
HTreeItem HeirOf(TreeState& s, HTreeItem h) {
  // The item must exist, since n is used without a check. For example, deleting B from A, B, C
  // passes the selection to C, deleting C passes it to B, and an only child passes it to its
  // parent, or to 0 at the top level.
  const Node* n = NodeOf(s, h);
  const std::vector<HTreeItem>& kids = s.nodes[n->parent].children;
  const auto it = std::find(kids.begin(), kids.end(), h);
  if (it + 1 != kids.end()) return *(it + 1);
  if (it != kids.begin()) return *(it - 1);
  return n->parent == TVI_ROOT ? 0 : n->parent;
}

bool DeleteItem(Hwnd hwnd, TreeState& s, HTreeItem h) {
  // Deleting everything deletes each top-level item in turn, from a copy of the list, and then
  // scrolls back to the first row.
  if (h == 0 || h == TVI_ROOT) {
    const std::vector<HTreeItem> kids = Root(s).children;
    for (HTreeItem k : kids) DeleteItem(hwnd, s, k);
    s.top = 0;
    return true;
  }
  Node* n = NodeOf(s, h);
  if (n == nullptr) return false;
  // When the selection lies in the doomed branch, it moves to a sibling or to the parent, none of
  // them inside the branch. Only TVN_SELCHANGED is sent, so the parent cannot veto the move.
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
  // A parent that loses its last child is collapsed, so a child inserted later starts hidden.
  if (Node* p = NodeOf(s, parent); p != nullptr && kids.empty()) p->state &= ~TVIS_EXPANDED;
  Changed(hwnd, s);
  return true;
}

// Unknown items and a null record give false. Fields outside the mask are left untouched.
bool GetItem(TreeState& s, TvItem* it) {
  const Node* n = it == nullptr ? nullptr : NodeOf(s, it->hItem);
  if (n == nullptr) return false;
  if ((it->mask & TVIF_TEXT) && it->pszText != nullptr && it->cchTextMax > 0) {
    // For example, cchTextMax 4 with the text "Folder" gives "Fol" and a NUL.
    const size_t room = static_cast<size_t>(it->cchTextMax - 1);
    const size_t len = std::min(room, n->text.size());
    std::memcpy(it->pszText, n->text.data(), len);
    it->pszText[len] = '\0';
  }
  if (it->mask & TVIF_IMAGE) it->iImage = n->image;
  if (it->mask & TVIF_SELECTEDIMAGE) it->iSelectedImage = n->selected_image;
  if (it->mask & TVIF_PARAM) it->lParam = n->param;
  // A stateMask of 0 returns every state bit.
  if (it->mask & TVIF_STATE) it->state = n->state & (it->stateMask ? it->stateMask : ~0u);
  if (it->mask & TVIF_CHILDREN) it->cChildren = HasChildren(*n) ? 1 : 0;
  return true;
}

// Steps among the children of the same parent. Stepping past either end, or an unknown item, gives
// 0.
HTreeItem Sibling(TreeState& s, HTreeItem h, int step) {
  const Node* n = NodeOf(s, h);
  if (n == nullptr) return 0;
  const std::vector<HTreeItem>& kids = s.nodes[n->parent].children;
  const auto it = std::find(kids.begin(), kids.end(), h);
  const std::ptrdiff_t i = (it - kids.begin()) + step;
  if (i < 0 || i >= static_cast<std::ptrdiff_t>(kids.size())) return 0;
  return kids[static_cast<size_t>(i)];
}

// Rows outside the list give 0, which ends the visible-item walks at both ends.
HTreeItem RowItem(TreeState& s, int row) {
  const std::vector<Row>& rows = Rows(s);
  if (row < 0 || row >= static_cast<int>(rows.size())) return 0;
  return rows[static_cast<size_t>(row)].item;
}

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
      // Handle 0 and TVI_ROOT both ask for the first top-level item.
      const Node& n = (h == 0 || h == TVI_ROOT) ? Root(s) : s.nodes[h];
      if (h != 0 && h != TVI_ROOT && NodeOf(s, h) == nullptr) return 0;
      return n.children.empty() ? 0 : n.children.front();
    }
    case TVGN_FIRSTVISIBLE: return RowItem(s, s.top);
    // The visible relations walk the shown rows, so an item inside a collapsed branch has no
    // visible neighbours.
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

TvHitTestInfo HitTest(Hwnd hwnd, TreeState& s, Point pt) {
  TvHitTestInfo ht;
  ht.pt = pt;
  const Rect c = GetClientRect(hwnd);
  // Outside the client area only the direction flags are set, possibly two of them (for example
  // above and to the left), with no item.
  if (!c.Contains(pt)) {
    if (pt.y < c.top) ht.flags |= TVHT_ABOVE;
    if (pt.y >= c.bottom) ht.flags |= TVHT_BELOW;
    if (pt.x < c.left) ht.flags |= TVHT_TOLEFT;
    if (pt.x >= c.right) ht.flags |= TVHT_TORIGHT;
    return ht;
  }
  // For example, rows of 16, top 5 and y 40 give row 5 + 2 = 7.
  const int row = s.top + pt.y / ItemHeight(hwnd, s);
  if (row >= static_cast<int>(Rows(s).size())) {
    ht.flags = TVHT_NOWHERE;
    return ht;
  }
  const RowBox b = BoxOf(hwnd, s, row);
  ht.hItem = RowItem(s, row);
  const Node& n = s.nodes[ht.hItem];
  // From left to right: the indent, then the button in the indent cell just left of the column
  // (only with buttons, a column and children), then the image, the label and the rest. Without
  // images the image zone is empty. For example, with column 38 and indent 19, x from 19 to 37 is
  // the button.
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
// Label editing.

// Ends the editing of a label: the parent hears TVN_ENDLABELEDIT with the text (nullptr when
// cancelled) and keeps it by answering non-zero. False when no label was being edited.
bool EndLabelEdit(Hwnd hwnd, TreeState& s, bool cancel) {
  if (s.edit == 0) return false;
  const Hwnd edit = s.edit;
  const HTreeItem item = s.editing;
  s.edit = 0;  // from here on the field's own losing of the focus ends nothing
  s.editing = 0;
  // The text and the focus are read before the notification, because its handler may move the
  // focus or change the field.
  std::string text = GetWindowText(edit);
  const bool had_focus = GetFocus() == edit;
  NmTvDispInfo info;
  info.item = Describe(s, item);
  info.item.mask |= TVIF_TEXT;
  // cchTextMax still gives the text's size plus one when pszText is null.
  info.item.pszText = cancel ? nullptr : text.data();
  info.item.cchTextMax = static_cast<int>(text.size()) + 1;
  const LResult keep = internal::NotifyParentOf(hwnd, &info.hdr, TVN_ENDLABELEDIT);
  // If the parent destroyed the tree, nothing else is touched.
  if (!IsWindow(hwnd)) return true;
  if (!cancel && keep != 0) {
    // The item may have been deleted during the notification.
    if (Node* n = NodeOf(s, item)) {
      n->text = text;
      n->text_width = -1;
    }
  }
  DestroyWindow(edit);
  // The focus returns to the tree only if the field had it, so a click elsewhere is not undone.
  if (had_focus) SetFocus(hwnd);
  // Repaints the label and rebuilds its cached width.
  Changed(hwnd, s);
  return true;
}

// The field's keys: Enter keeps, Esc cancels; it wants every key, also inside a dialog; leaving
// it keeps the text.
LResult LabelEditProc(Hwnd tree, const WndProcPtr& old, Hwnd hwnd, uint32_t msg, WParam wp,
                      LParam lp) {
  switch (msg) {
    // DLGC_WANTALLKEYS keeps a dialog from taking Enter and Esc for its own buttons.
    case WM_GETDLGCODE: return CallWindowProc(old, hwnd, msg, wp, lp) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (wp == VK_RETURN || wp == VK_ESCAPE) {
        if (auto s = TreeStateOf(tree)) EndLabelEdit(tree, *s, wp == VK_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      // The characters that follow Enter and Esc are swallowed so they never reach the field.
      if (wp == '\r' || wp == 27) return 0;
      break;
    case WM_KILLFOCUS: {
      // The field handles the focus loss first. The edit then ends only if this field is still the
      // one being edited; once EndLabelEdit has cleared s.edit, the focus loss that DestroyWindow
      // causes ends nothing.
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
  if (NodeOf(s, h) == nullptr) return 0;
  // A label already being edited ends first, keeping its text. A pending click-to-edit and its
  // timer are dropped.
  EndLabelEdit(hwnd, s, false);
  s.edit_on_click = 0;
  KillTimer(hwnd, kEditTimer);
  // SelectItem's answer is not checked, so a vetoed selection does not stop the editing.
  if (s.caret != h) SelectItem(hwnd, s, h, TVC_UNKNOWN);
  EnsureVisible(hwnd, s, h);
  Node* n = NodeOf(s, h);
  if (n == nullptr || !IsWindow(hwnd)) return 0;
  // The parent receives a copy, so writing into pszText does not change the item.
  std::string text = n->text;
  NmTvDispInfo info;
  info.item = Describe(s, h);
  info.item.mask |= TVIF_TEXT;
  info.item.pszText = text.data();
  info.item.cchTextMax = static_cast<int>(text.size()) + 1;
  if (internal::NotifyParentOf(hwnd, &info.hdr, TVN_BEGINLABELEDIT) != 0) return 0;
  // The TVN_BEGINLABELEDIT handler may destroy the tree or delete the item. A -1 row means the
  // item stayed hidden because an expansion was vetoed.
  if (!IsWindow(hwnd) || NodeOf(s, h) == nullptr) return 0;
  const int row = RowOf(s, h);
  if (row < 0) return 0;
  const RowBox b = BoxOf(hwnd, s, row);
  const FontPtr font = FontForWindow(hwnd);
  const Rect client = GetClientRect(hwnd);
  // The field is the label plus two average characters, at least 40 pixels, cut at the client's
  // right edge and never under 8. For example, label 60 and character width 6 give 72; at x 300 in
  // a view 340 wide it is cut to 40.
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
  // The field's previous procedure is shared with the new one through a shared pointer, so the
  // lambda can still reach it after SetWindowProc returns it.
  auto old = std::make_shared<WndProcPtr>();
  *old = SetWindowProc(edit, [hwnd, old](Hwnd e, uint32_t m, WParam w, LParam l) {
    return LabelEditProc(hwnd, *old, e, m, w, l);
  });
  // s.edit is set before SetFocus so that the field's later focus loss matches it in
  // LabelEditProc.
  s.edit = edit;
  s.editing = h;
  SetFocus(edit);
  return edit;
}

}  // namespace xb::gui::treeview
