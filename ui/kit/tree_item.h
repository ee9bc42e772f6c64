// The nodes of a tree shown by a browse in tree mode: TTreeItem (the kit's node: prompt, level,
// open and closed images, open flag, sub-list) and TLinkList (one level of nodes, linked in
// display order). A node's oNext is the node shown after its whole sub-tree; the first node of a
// sub-list has its parent node as oPrev. A browse in tree mode shows a node's label (GetLabel): one
// cell per level with the connecting-line picture of that level (Draw works them out), the node's
// image, then its prompt; the cells are 16 pixels wide, the prompt 300 (ColSizes).
#pragma once

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/gdi.h"
#include "platform/xbase/object.h"

namespace xb::ui {

class TLinkList;

class TTreeItem : public Object {
 public:
  // New(cPrompt, nLevel, hBmpOpen, hBmpClose): a closed node without a sub-list.
  static std::shared_ptr<TTreeItem> New(std::string_view prompt, int level,
                                        gui::BitmapPtr open = nullptr,
                                        gui::BitmapPtr closed = nullptr);
  const ClassInfo& Class() const override;

  // Links `next` after this node and after the last node of this node's sub-tree.
  void SetNext(const std::shared_ptr<TTreeItem>& next);
  // The node shown after this one: the first of the sub-list when open, else oNext.
  std::shared_ptr<TTreeItem> GetNext() const;
  // The node shown before this one (null at the first).
  std::shared_ptr<TTreeItem> GetPrev() const;
  // Opens a node that has a sub-list; Toggle opens or closes it.
  void Open();
  void Toggle();
  // Moves n nodes (backwards when negative) along the shown nodes from this one; *moved gets the
  // number of nodes really moved. Returns the node reached.
  std::shared_ptr<TTreeItem> Skip(int n, int* moved);
  // Releases the node's images.
  void End();

  // Draw(cPrefix): works out the connecting lines of this node and of its sub-tree. `prefix`
  // holds one cell code per enclosing level (kTreeLine: that level goes on below, kTreeBlank:
  // it has ended); cDraw becomes the prefix plus this node's own cell (kTreeTee when a node of
  // its level follows, else kTreeCorner).
  void Draw(std::string_view prefix = {});
  // GetLabel(): {one picture handle per cell of cDraw (0 for a blank cell), the open or closed
  // image's handle (0 for none), cPrompt}. A node with a sub-list shows its own cell with a box:
  // "+" while closed, "-" while open. The pictures are the kit's, drawn transparently: their
  // top-left pixel's colour is left out.
  Value GetLabel() const;
  // ColSizes(): 16 for every cell before the prompt (the line cells and the image), 300 for it.
  Value ColSizes() const;

  std::string cPrompt;
  int nLevel = 0;
  std::weak_ptr<TTreeItem> oPrev;
  std::shared_ptr<TTreeItem> oNext;
  std::shared_ptr<TLinkList> oTree;
  bool lOpened = false;
  gui::BitmapPtr hBmpOpen, hBmpClose;
  std::string cDraw;
  Value Cargo;
};

// Cell codes of TTreeItem::cDraw.
inline constexpr char kTreeBlank = ' ';
inline constexpr char kTreeLine = '|';
inline constexpr char kTreeTee = 'T';
inline constexpr char kTreeCorner = 'L';
inline constexpr int kTreeCellWidth = 16;
inline constexpr int kTreePromptWidth = 300;
// The kit's connecting-line pictures (16 x 16): a cell code, with or without the box of a node
// that has a sub-list (open: "-", closed: "+"); nullptr for a blank cell.
gui::BitmapPtr TreeLinePicture(char cell, bool boxed = false, bool opened = false);
// The colour that tree pictures leave out (their background).
inline constexpr gui::ColorRef kTreePictureBack = 0xFF00FF;

class TLinkList : public Object {
 public:
  static std::shared_ptr<TLinkList> New();
  const ClassInfo& Class() const override;

  // Add(cPrompt, nLevel = the first node's level, hBmpOpen, hBmpClose, lOpened = .F.).
  std::shared_ptr<TTreeItem> Add(std::string_view prompt, std::optional<int> level = {},
                                 gui::BitmapPtr open = nullptr, gui::BitmapPtr closed = nullptr,
                                 bool opened = false);
  // Opens every node of every level.
  void OpenAll();
  // The last shown node (null for an empty list).
  std::shared_ptr<TTreeItem> GetLast() const;
  // The number of shown nodes.
  int nCount() const;
  // Every node of the tree, open or closed, parents before their children.
  void Eval(const std::function<void(TTreeItem&)>& fn) const;
  // Draw(cPrefix): Draw of each node of this level, from oFirst along oNext while the level
  // stays the same.
  void Draw(std::string_view prefix = {});
  // Ends every node of the tree.
  void End();

  std::shared_ptr<TTreeItem> oFirst, oLast;
};

}  // namespace xb::ui
