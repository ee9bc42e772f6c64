// TQZTreeView: the window system's tree view ("SysTreeView32") as a kit control, with TTVItemQZ
// items that keep their native handle, prompt, images, a free Cargo and their children. Items are
// found again by handle (depth-first in insertion order, children before the item itself); a
// change of the selection, by the mouse, the keyboard or Select, evaluates bChanged with the tree.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/controls_treeview.h"
#include "ui/kit/control.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TQZTreeView;

class TTVItemQZ : public Object {
 public:
  // New(hItem, oTree, cPrompt, nImage, nImage2 = nImage, nImageSelected = nImage): no children.
  static std::shared_ptr<TTVItemQZ> New(gui::HTreeItem item, TQZTreeView* tree,
                                        std::string prompt, int image, int image2,
                                        int selected);
  // The same set-up on this object (TTVITEMQZ():New(...) from an expression).
  void Setup(gui::HTreeItem item, TQZTreeView* tree, std::string prompt, int image, int image2,
             int selected);
  const ClassInfo& Class() const override;

  // Inserts a child at the end under this item; returns it (appended to aItems).
  std::shared_ptr<TTVItemQZ> Add(std::string_view prompt, int image = 0, int image2 = -1,
                                 int selected = -1);
  // Deletes every direct child from the control and empties aItems (nothing for a leaf).
  void DeleteBranches();
  // Expands this item (TVM_EXPAND, TVE_EXPAND).
  void Expand();
  // The text in the control (at most 199 characters shown) and in cPrompt.
  void SetItemText(std::string_view text);

  gui::HTreeItem hItem = 0;
  TQZTreeView* oTree = nullptr;  // borrowed: the tree owns its items
  std::vector<std::shared_ptr<TTVItemQZ>> aItems;
  std::string cPrompt;
  int nImage = 0, nImage2 = 0, nImageSelected = 0;  // 0-based in the tree's image list
  Value Cargo;
};

class TQZTreeView : public TControl {
 public:
  // New(nRow = 0, nCol = 0, oWnd, nClrFore, nClrBack = system colour 5, lPixel = .F.,
  //     lDesign = .F., nWidth = 200, nHeight = 150, cMsg): rows x 15 and columns x 6 unless in
  //     pixels; buttons, lines, lines at root, selection always shown, no drag and drop; font
  //     "Ms Sans Serif" height -9. Made at once on a parent with a window, else with its dialog.
  //     `into`: the object to set up (TQZTREEVIEW():New(...) from an expression), else a new one.
  static std::shared_ptr<TQZTreeView> New(ControlOwner* owner, int row = 0, int col = 0,
                                          const Value& clr_fore = {}, const Value& clr_back = {},
                                          bool pixel = false, bool design = false,
                                          int width = 200, int height = 150,
                                          std::string_view msg = {},
                                          std::shared_ptr<TQZTreeView> into = nullptr);
  // ReDefine(nId, oWnd, nClrFore, nClrBack = system colour 5): a tree of a dialog template.
  static std::shared_ptr<TQZTreeView> ReDefine(int id, ControlOwner* owner,
                                               const Value& clr_fore = {},
                                               const Value& clr_back = {},
                                               std::shared_ptr<TQZTreeView> into = nullptr);

  const ClassInfo& Class() const override;
  std::string_view WndClassName() const override { return gui::kTreeViewClass; }
  // The native control scrolls itself.
  void VScroll(int, int) override {}
  void HScroll(int, int) override {}

  // A top-level item at the end.
  std::shared_ptr<TTVItemQZ> Add(std::string_view prompt, int image = 0, int image2 = -1,
                                 int selected = -1);
  // Expands every top-level item.
  void Expand();
  std::shared_ptr<TTVItemQZ> GetSelected() const;
  std::shared_ptr<TTVItemQZ> GetItem(gui::HTreeItem item) const;
  void Select(const TTVItemQZ& item);
  std::string GetSelText() const;
  // Evaluates bChanged with the tree (when set); the owner sends it on the tree's selection-changed
  // notification.
  void SelChanged();
  // The image list (an object kept in oImageList) becomes the control's normal image list.
  void SetImageList(gui::HImageList list, const Value& object = {});
  void DeleteAll();
  // The item at a client point; null when the point is on no item.
  std::shared_ptr<TTVItemQZ> HitTest(int row, int col) const;

  std::vector<std::shared_ptr<TTVItemQZ>> aItems;
  Value oImageList;
  Value bChanged;

 protected:
  bool Subclasses() const override { return true; }
};

// TVINSERTITEMQZ(hTree, cText, hParent, nImage, nSelImage): inserts at the end under hParent (0:
// the root) with text, image and selected image; the new item's handle.
gui::HTreeItem TVINSERTITEMQZ(gui::Hwnd tree, std::string_view text, gui::HTreeItem parent,
                              int image, int selected);
// TVSETTEXT(hTree, hItem, cText): the item's text, cut at 199 characters.
void TVSETTEXT(gui::Hwnd tree, gui::HTreeItem item, std::string_view text);

// Registers TQZTREEVIEW, TTVITEMQZ, TVINSERTITEMQZ and TVSETTEXT.
void RegisterQZTreeViewFunctions(FunctionTable& table);

}  // namespace xb::ui
