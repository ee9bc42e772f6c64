// The tree builder: TREEBEGIN opens a level, _TREEITEM adds a node to the innermost open level,
// TREEEND closes a level and hangs it under the last node of the enclosing one. A tree is built by
// one uninterrupted run of calls, in nesting order; the caller keeps the root list the first
// TREEBEGIN returns. Images are loaded once per tree by name (any letter case): resource names
// from the current resource module, file names from bitmap files.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/gdi.h"
#include "platform/xbase/value.h"
#include "ui/kit/tree_item.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

// TREEBEGIN([cBmpOpen], [cBmpClose]): a new level; names given become the default open and closed
// images of the nodes whose sub-trees have none (they stay the defaults after the level closes).
std::shared_ptr<TLinkList> TREEBEGIN(std::string_view open = {}, std::string_view closed = {});
// _TREEITEM(cPrompt, cResOpen, cResClose, cBmpOpen, cBmpClose, lOpened): a node of the innermost
// level. A resource name sets both images (the closed one only for the closed name), a file name
// likewise; a node without names has no images of its own.
std::shared_ptr<TTreeItem> _TREEITEM(std::string_view prompt, std::string_view res_open = {},
                                     std::string_view res_closed = {},
                                     std::string_view file_open = {},
                                     std::string_view file_closed = {}, bool opened = false);
// TREEEND(): closes the innermost level (hung under the enclosing level's last node, which takes
// the default images it lacks); closing the outermost one empties the builder and its images.
void TREEEND();

// The builder's state (tests): open levels, the level counter, images loaded in this tree.
int TreeBuilderDepth();
int TreeBuilderLevel();
int TreeBuilderCachedImages();

// How images are loaded: by resource name and by file path. The defaults read the current
// resource module and .bmp files; tests count the loads.
using TreeImageLoader = std::function<gui::BitmapPtr(std::string_view name)>;
void SetTreeImageLoaders(TreeImageLoader resource, TreeImageLoader file);

// Registers TREEBEGIN, _TREEITEM and TREEEND.
void RegisterTreeBuilderFunctions(FunctionTable& table);

}  // namespace xb::ui
