// The tree builder: levels nested in call order, images loaded once per tree by name in any
// case, default images for parents without their own, and the builder left empty after the tree.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <cstdlib>

#include "platform/gui/gdi.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/png.h"
#include "platform/xbase/text.h"
#include "ui/look/tree_builder.h"

namespace xb::ui {
namespace tree_builder {

// Counts every image load by upper-cased name in loads_. The image checks below rely on these
// counts and on each load giving a distinct handle.
class TreeBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The key is upper-cased, so "hoja" and "HOJA" count as one name. Each call makes a fresh 1x1
    // bitmap, so two loads of one name would give two handles, not one.
    auto loader = [this](std::string_view name) {
      ++loads_[ToUpper(name)];
      return gui::CreateBitmap(1, 1);
    };
    // The same counting loader goes into both slots. TearDown clears them because the lambda
    // captures this, and would otherwise outlive the fixture's map.
    SetTreeImageLoaders(loader, loader);
  }
  void TearDown() override { SetTreeImageLoaders(nullptr, nullptr); }
  std::map<std::string, int> loads_;
};

// The tree built here has top nodes Informes, Propio and Ultimo. Informes holds Diario and Mayor,
// Propio holds Dentro, and Ultimo holds Hoja. Only the root and Propio name images of their own,
// and the level under Propio names an open image.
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
  // Ultimo becomes a parent at the next TREEBEGIN, so it takes the defaults in force then: open
  // "Otro", closed still "Cerrado".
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

  // Only visible nodes count. Closed, that is Informes, Propio and Ultimo; opening adds Diario,
  // Mayor, Dentro and Hoja, making 7.
  EXPECT_EQ(root->nCount(), 3) << "closed: the top nodes";
  root->OpenAll();
  EXPECT_EQ(root->nCount(), 7);
  EXPECT_EQ(root->GetLast()->cPrompt, "Hoja") << "the last node is open";
  std::vector<std::string> order;
  // Eval visits each parent before its children, in the order the rows show when open.
  root->Eval([&](TTreeItem& node) { order.push_back(node.cPrompt); });
  EXPECT_EQ(order, (std::vector<std::string>{"Informes", "Diario", "Mayor", "Propio", "Dentro",
                                             "Ultimo", "Hoja"}));
  int moved = 0;
  // From Informes, four steps through the open order are Diario, Mayor, Propio, Dentro; moved
  // reports the steps actually taken.
  EXPECT_EQ(root->oFirst->Skip(4, &moved), dentro);
  EXPECT_EQ(moved, 4);
  // Going back stops at the first node after 4 of the 10 steps, and moved reports -4.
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

// A tree row as a browse paints it: each cell's picture drawn transparently at its top-left, the
// prompt after the cells.
void PaintTreeRow(gui::Dc& dc, const TTreeItem& node, int top) {
  // GetLabel gives one entry per cell, then the prompt; ColSizes gives a width for each entry.
  const Value label_value = node.GetLabel(), sizes_value = node.ColSizes();
  const std::vector<Value>& label = label_value.array()->items;
  const std::vector<Value>& sizes = sizes_value.array()->items;
  int x = 0;
  for (std::size_t i = 0; i + 1 < label.size(); ++i) {
    if (const gui::BitmapPtr picture =
            gui::BitmapFrom(static_cast<gui::Hgdi>(label[i].AsNumber(0)))) {
      // The picture's top-left pixel is taken as its transparent colour.
      gui::DrawBitmapTransparent(dc, *picture, x, top, picture->Pixel(0, 0));
    }
    // x advances even past empty cells. For Hoja ("| L" plus its image cell), four 16-wide cells
    // put the prompt at x = 64 + 2.
    x += static_cast<int>(sizes[i].num());
  }
  // Stops the text from blanking the white canvas behind it.
  dc.SetBkMode(gui::kTransparent);
  gui::TextOut(dc, x + 2, top + 1, label.back().text());
}

// cDraw has one character per level: '|' for an ancestor level that goes on, ' ' for one that has
// ended, 'T' for a node with later siblings, 'L' for the last.
TEST_F(TreeBuilderTest, LabelsCarryTheConnectingLinesOfEveryLevel) {
  auto root = TREEBEGIN("Abierto", "Cerrado");
  auto informes = _TREEITEM("Informes");
  TREEBEGIN();
  auto diario = _TREEITEM("Diario");
  auto mayor = _TREEITEM("Mayor");
  TREEBEGIN();
  auto hoja = _TREEITEM("Hoja");
  TREEEND();
  TREEEND();
  auto balance = _TREEITEM("Balance");
  TREEEND();
  root->Draw("");

  struct Case {
    const char* name;
    const TTreeItem* node;
    std::string cells;
  };
  const Case cases[] = {
      {"a top node followed by another", informes.get(), "T"},
      {"the last top node", balance.get(), "L"},
      {"a child whose level goes on", diario.get(), "|T"},
      {"the last child, its parent's level going on", mayor.get(), "|L"},
      {"a grandchild under a last child", hoja.get(), "| L"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.node->cDraw, c.cells) << c.name;
    const Value label_value = c.node->GetLabel();
    const std::vector<Value>& label = label_value.array()->items;
    // For "| L" that is 3 cells, 1 image cell and the prompt: 5 entries.
    ASSERT_EQ(label.size(), c.cells.size() + 2) << c.name << ": cells, image, prompt";
    EXPECT_EQ(label.back().text(), c.node->cPrompt) << c.name;
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      // Only a space cell has no picture, so only it carries 0.
      EXPECT_EQ(label[i].AsNumber(0) == 0, c.cells[i] == ' ') << c.name << ", cell " << i;
    }
    const Value sizes_value = c.node->ColSizes();
    const std::vector<Value>& sizes = sizes_value.array()->items;
    ASSERT_EQ(sizes.size(), label.size()) << c.name;
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i].num(), 16) << c.name;
    EXPECT_EQ(sizes.back().num(), 300) << c.name;
  }
  // Index 0 of both rows is a '|' cell.
  EXPECT_EQ(diario->GetLabel().array()->items[0].num(), mayor->GetLabel().array()->items[0].num())
      << "one picture per kind, shared by the rows";
  // Hoja's index 3 is its image cell, after the three cells of "| L"; index 1 of Informes is the
  // image cell after "T".
  EXPECT_EQ(hoja->GetLabel().array()->items[3].num(), 0) << "a node without images";
  EXPECT_NE(informes->GetLabel().array()->items[1].num(), 0) << "the default images";

  // The rows painted as a browse shows them: closed, then open.
  root->OpenAll();
  const std::vector<TTreeItem*> rows = {informes.get(), diario.get(), mayor.get(), hoja.get(),
                                        balance.get()};
  // Five rows 16 pixels high give 80: Informes at y 0, Diario 16, Mayor 32, Hoja 48, Balance 64.
  gui::BitmapPtr canvas = gui::CreateBitmap(200, 16 * 5);
  gui::Dc dc = gui::Dc::CreateCompatible();
  dc.SelectObject(canvas);
  gui::FillRect(dc, {0, 0, 200, 80}, *gui::CreateSolidBrush(0xFFFFFF));
  for (std::size_t r = 0; r < rows.size(); ++r) PaintTreeRow(dc, *rows[r], 16 * static_cast<int>(r));
  // Set XB_LOOK_PNG to a folder to keep the picture; an empty result from WritePngFile is the
  // expected outcome.
  if (const char* folder = std::getenv("XB_LOOK_PNG")) {
    EXPECT_EQ(gui::WritePngFile(std::string(folder) + "/tree_rows.png", *canvas), "");
  }
  // The probe x values fall mid-column: 8 is the first cell, 24 the second, 40 the third and 56
  // Hoja's image cell (48 to 63).
  const gui::ColorRef line = 0x808080, white = 0xFFFFFF;
  struct Probe {
    const char* name;
    int x, y;
    gui::ColorRef colour;
  };
  const Probe probes[] = {
      {"the first level's line passes the children's rows", 8, 16 + 2, line},
      {"and stops under the last top node", 8, 64 + 12, white},
      {"the open box of Informes: a minus", 8, 8, 0},
      {"no plus bar in it", 8, 6, white},
      {"Mayor's level has ended at Hoja's row", 24, 48 + 2, white},
      {"Hoja's corner joins its own cell", 40, 48 + 8, line},
      {"the image cell is transparent where no image is", 56, 48 + 8, white},
  };
  for (const Probe& p : probes) EXPECT_EQ(canvas->Pixel(p.x, p.y), p.colour) << p.name;
}

}  // namespace tree_builder
}  // namespace xb::ui
