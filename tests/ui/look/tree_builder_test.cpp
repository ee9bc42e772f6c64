// The tree builder: levels nested in call order, images loaded once per tree by name in any
// case, default images for parents without their own, and the builder left empty after the tree.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/xbase/text.h"
#include "ui/look/tree_builder.h"

namespace xb::ui {
namespace tree_builder {

class TreeBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loader = [this](std::string_view name) {
      ++loads_[ToUpper(name)];
      return gui::CreateBitmap(1, 1);
    };
    SetTreeImageLoaders(loader, loader);
  }
  void TearDown() override { SetTreeImageLoaders(nullptr, nullptr); }
  std::map<std::string, int> loads_;
};

TEST_F(TreeBuilderTest, NestedLevelsHangUnderTheirParentsWithTheDefaultImages) {
  auto root = TREEBEGIN("Abierto", "Cerrado");
  auto informes = _TREEITEM("Informes");
  TREEBEGIN();
  auto diario = _TREEITEM("Diario", "hoja");
  auto mayor = _TREEITEM("Mayor", "HOJA");
  EXPECT_EQ(TreeBuilderLevel(), 2);
  TREEEND();
  auto propio = _TREEITEM("Propio", "Carpeta", "Carpeta2");
  TREEBEGIN("Otro", "");
  auto dentro = _TREEITEM("Dentro");
  TREEEND();
  auto ultimo = _TREEITEM("Ultimo");
  TREEBEGIN();
  _TREEITEM("Hoja");
  TREEEND();
  TREEEND();

  EXPECT_EQ(TreeBuilderDepth(), 0) << "the builder is empty after the final TREEEND";
  EXPECT_EQ(TreeBuilderLevel(), 0);
  EXPECT_EQ(TreeBuilderCachedImages(), 0);
  EXPECT_EQ(loads_["HOJA"], 1) << "the same name in any case is loaded once";
  EXPECT_EQ(informes->nLevel, 1);
  EXPECT_EQ(diario->nLevel, 2);
  ASSERT_NE(informes->oTree, nullptr);
  EXPECT_EQ(informes->oTree->oFirst, diario);
  EXPECT_EQ(diario->oPrev.lock(), informes) << "the first child goes back to its parent";
  EXPECT_EQ(mayor->oNext, propio) << "after a sub-tree comes its parent's next node";
  EXPECT_NE(informes->hBmpOpen, nullptr) << "a parent without images takes the defaults";
  EXPECT_NE(propio->hBmpOpen, informes->hBmpOpen);
  EXPECT_NE(propio->hBmpClose, informes->hBmpClose) << "a parent keeps its own images";
  EXPECT_EQ(dentro->hBmpOpen, nullptr) << "a node without names has no images";
  // "Otro" named by an inner level stays the default for a later level that names none.
  EXPECT_NE(ultimo->hBmpOpen, informes->hBmpOpen);
  EXPECT_EQ(ultimo->hBmpClose, informes->hBmpClose) << "the closed default was not renamed";

  EXPECT_EQ(root->nCount(), 3) << "closed: the top nodes";
  root->OpenAll();
  EXPECT_EQ(root->nCount(), 7);
  EXPECT_EQ(root->GetLast()->cPrompt, "Hoja") << "the last node is open";
  std::vector<std::string> order;
  root->Eval([&](TTreeItem& node) { order.push_back(node.cPrompt); });
  EXPECT_EQ(order, (std::vector<std::string>{"Informes", "Diario", "Mayor", "Propio", "Dentro",
                                             "Ultimo", "Hoja"}));
  int moved = 0;
  EXPECT_EQ(root->oFirst->Skip(4, &moved), dentro);
  EXPECT_EQ(moved, 4);
  EXPECT_EQ(dentro->Skip(-10, &moved), informes);
  EXPECT_EQ(moved, -4);

  // A new tree loads its images again.
  TREEBEGIN();
  _TREEITEM("Otra", "hoja");
  TREEEND();
  EXPECT_EQ(loads_["HOJA"], 2);
}

TEST_F(TreeBuilderTest, ClosingTheOnlyLevelEmptiesTheBuilder) {
  auto root = TREEBEGIN();
  _TREEITEM("Uno");
  _TREEITEM("Dos");
  TREEEND();
  EXPECT_EQ(TreeBuilderDepth(), 0);
  EXPECT_EQ(TreeBuilderLevel(), 0);
  EXPECT_EQ(root->nCount(), 2);
  EXPECT_EQ(root->GetLast()->cPrompt, "Dos") << "closed or not, the last top node";
}

}  // namespace tree_builder
}  // namespace xb::ui
