// The tree view's items, shared by its files (not for use outside platform/gui): the items in a
// table by handle, each knowing its parent and its children in order; the shown rows (the items
// whose ancestors are all expanded), worked out again after a change and kept until the next one;
// their boxes, selection, expansion, insertion and deletion, and the editing of a label
// (controls_treeview_items.cpp); the drawing (controls_treeview_paint.cpp). The window procedure
// that drives them is in controls_treeview.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gui/controls_common.h"
#include "platform/gui/controls_treeview.h"

namespace xb::gui::treeview {

constexpr int kWheelRows = 3;
constexpr int kDefaultIndent = 19;
constexpr int kDragSlop = 2;          // Windows' 4 x 4 drag rectangle around the press
constexpr uint32_t kEditDelayMs = 500;  // the double-click time
constexpr uintptr_t kEditTimer = 0x7E01;
constexpr int kLabelLimit = 259;      // characters an edited label may hold

struct Node {
  HTreeItem parent = 0;
  std::vector<HTreeItem> children;
  std::string text;
  int image = 0;
  int selected_image = 0;
  uint32_t state = 0;
  LParam param = 0;
  int children_flag = -1;  // TVIF_CHILDREN's answer; -1: from the children themselves
  int text_width = -1;     // the text's width in the tree's font; -1: not worked out yet
};

struct Row {
  HTreeItem item;
  int level;
};

struct TreeState : internal::WindowExtra {
  std::unordered_map<HTreeItem, Node> nodes{{TVI_ROOT, Node{}}};
  HTreeItem next_handle = 0x100;
  HTreeItem caret = 0;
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
  bool focused = false;
  bool pressed = false;
  // Label editing: the edit field and its item.
  Hwnd edit = 0;
  HTreeItem editing = 0;
  HTreeItem edit_on_click = 0;  // a press on the selected item's label: edit it after the click
  // A press on an item that may become a drag.
  HTreeItem drag_item = 0;
  Point drag_from;
  std::vector<Row> rows;
  bool rows_dirty = true;
};

// Where a row's parts lie, in client coordinates.
struct RowBox {
  int y = 0;
  int height = 0;
  int column = 0;  // the left of the image (the indent ends here)
  bool has_column = false;  // an indent column with the line and button before `column`
  Rect image;
  Rect label;
};

std::shared_ptr<TreeState> TreeStateOf(Hwnd hwnd);
Node* NodeOf(TreeState& s, HTreeItem h);
bool HasChildren(const Node& n);
bool Expanded(const Node& n);
const std::vector<Row>& Rows(TreeState& s);
int RowOf(TreeState& s, HTreeItem h);
Size ImageSize(const TreeState& s);
int ItemHeight(Hwnd hwnd, const TreeState& s);
int PageRows(Hwnd hwnd, const TreeState& s);
bool LinesAtRoot(Hwnd hwnd);
RowBox BoxOf(Hwnd hwnd, TreeState& s, int row);
int Widest(Hwnd hwnd, TreeState& s);
TvItem Describe(TreeState& s, HTreeItem h);
void UpdateScrollBar(Hwnd hwnd, TreeState& s);
void Changed(Hwnd hwnd, TreeState& s);
void ScrollTo(Hwnd hwnd, TreeState& s, int top);
void EnsureVisible(Hwnd hwnd, TreeState& s, HTreeItem h);
bool SelectItem(Hwnd hwnd, TreeState& s, HTreeItem h, uint32_t action);
bool ExpandItem(Hwnd hwnd, TreeState& s, HTreeItem h, uint32_t action, bool by_user);
void ExpandBranch(Hwnd hwnd, TreeState& s, HTreeItem h);
void TakeFields(Node& n, const TvItem& it);
HTreeItem InsertItem(Hwnd hwnd, TreeState& s, const TvInsertStruct& ins);
bool DeleteItem(Hwnd hwnd, TreeState& s, HTreeItem h);
bool GetItem(TreeState& s, TvItem* it);
HTreeItem Sibling(TreeState& s, HTreeItem h, int step);
HTreeItem RowItem(TreeState& s, int row);
HTreeItem NextItem(TreeState& s, uint32_t relation, HTreeItem h);
TvHitTestInfo HitTest(Hwnd hwnd, TreeState& s, Point pt);
bool EndLabelEdit(Hwnd hwnd, TreeState& s, bool cancel);
Hwnd BeginLabelEdit(Hwnd hwnd, TreeState& s, HTreeItem h);

// Paints the tree (WM_PAINT).
LResult Paint(Hwnd hwnd, TreeState& s);

}  // namespace xb::gui::treeview
