// The nodes of a tree shown by a browse in tree mode: TTreeItem (the kit's node: prompt, level,
// open and closed images, open flag, sub-list) and TLinkList (one level of nodes, linked in
// display order). A node's oNext is the node shown after its whole sub-tree; the first node of a
// sub-list has its parent node as oPrev. The browse's painting of nodes (connecting lines, labels,
// column sizes) belongs to the browse.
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

  std::string cPrompt;
  int nLevel = 0;
  std::weak_ptr<TTreeItem> oPrev;
  std::shared_ptr<TTreeItem> oNext;
  std::shared_ptr<TLinkList> oTree;
  bool lOpened = false;
  gui::BitmapPtr hBmpOpen, hBmpClose;
  Value Cargo;
};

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
  // Ends every node of the tree.
  void End();

  std::shared_ptr<TTreeItem> oFirst, oLast;
};

}  // namespace xb::ui
