/*
 * A per-context builder turns the calls TREEBEGIN, _TREEITEM and TREEEND into nested TLinkList
 * levels. The Builder holds a stack of open levels (innermost at the back), a level counter, the
 * default open and closed images, and an image cache. TREEBEGIN pushes a level, _TREEITEM adds
 * nodes to the back level, and TREEEND pops a level and hangs it under the last node of the level
 * beneath. Closing the outermost level empties the stack and the cache but keeps the defaults.
 * Images load through replaceable loaders, which fall back to resource or .bmp reading.
 */
#include "ui/look/tree_builder.h"

#include <utility>
#include <vector>

#include "platform/gui/bmp.h"
#include "platform/gui/resource.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"

namespace xb::ui {
namespace {

struct Builder {
  std::vector<std::shared_ptr<TLinkList>> levels;  // outermost first
  // Raised by TREEBEGIN and lowered by each TREEEND that finds a level open; _TREEITEM passes it
  // as the node's level, so the root list's nodes get 1 and their sub-tree's nodes get 2.
  int level = 0;
  gui::BitmapPtr default_open, default_closed;
  // Searched linearly by upper-cased name. Resource and file names share it, so a file name equal
  // to an already loaded resource name returns that image.
  std::vector<std::pair<std::string, gui::BitmapPtr>> cache;  // in the order loaded
  TreeImageLoader from_resource, from_file;
};
constinit ContextSlot<Builder> kBuilder("tree builder");
Builder& State() { return CurrentContext().Get(kBuilder); }

gui::BitmapPtr DefaultResource(std::string_view name) {
  return gui::LoadBitmap(gui::ResourceName(name));
}

// An unresolvable path gives a null image, which Image still caches under the name.
gui::BitmapPtr DefaultFile(std::string_view name) {
  os::Result<std::string> path = os::ResolvePath(std::string(name));
  if (!path.ok()) return nullptr;
  return gui::ReadBmpFile(path.value()).bitmap;
}

// The image of `name`, loaded once per tree.
gui::BitmapPtr Image(std::string_view name, bool resource) {
  // A name is looked up once per tree: "open.bmp" and "OPEN.BMP" share one entry, and a null
  // result is cached too, so a failed load is not retried until the outermost TREEEND clears the
  // cache.
  Builder& b = State();
  const std::string key = ToUpper(name);
  for (const auto& [cached, image] : b.cache) {
    if (cached == key) return image;
  }
  const TreeImageLoader& load = resource ? b.from_resource : b.from_file;
  // A loader set through SetTreeImageLoaders takes precedence; an empty std::function falls back
  // to the default reader of the same kind.
  gui::BitmapPtr image = load ? load(name) : resource ? DefaultResource(name) : DefaultFile(name);
  b.cache.emplace_back(key, image);
  return image;
}

bool Given(std::string_view name) { return !TrimBlanks(name).empty(); }

std::string Text(const Value& v) { return v.IsText() ? std::string(v.text()) : std::string(); }

}  // namespace

std::shared_ptr<TLinkList> TREEBEGIN(std::string_view open, std::string_view closed) {
  Builder& b = State();
  auto list = TLinkList::New();
  if (Given(open)) b.default_open = Image(open, true);
  if (Given(closed)) b.default_closed = Image(closed, true);
  b.levels.push_back(list);
  ++b.level;
  return list;
}

std::shared_ptr<TTreeItem> _TREEITEM(std::string_view prompt, std::string_view res_open,
                                     std::string_view res_closed, std::string_view file_open,
                                     std::string_view file_closed, bool opened) {
  Builder& b = State();
  if (b.levels.empty()) return nullptr;  // outside a tree: nothing to add to
  gui::BitmapPtr open, closed;
  // Later names override earlier ones: res_open "A" with file_closed "B" gives open A and closed
  // B; file_open overrides both resource images.
  if (Given(res_open)) open = closed = Image(res_open, true);
  if (Given(res_closed)) closed = Image(res_closed, true);
  if (Given(file_open)) open = closed = Image(file_open, false);
  if (Given(file_closed)) closed = Image(file_closed, false);
  return b.levels.back()->Add(prompt, b.level, open, closed, opened);
}

void TREEEND() {
  Builder& b = State();
  if (b.levels.empty()) return;
  if (b.levels.size() > 1) {
    std::shared_ptr<TLinkList> inner = std::move(b.levels.back());
    b.levels.pop_back();
    // The sub-tree belongs to the node most recently added to the enclosing level; with no such
    // node the popped list is dropped.
    const std::shared_ptr<TTreeItem>& parent = b.levels.back()->oLast;
    if (parent != nullptr) {
      parent->oTree = inner;
      if (parent->hBmpOpen == nullptr) parent->hBmpOpen = b.default_open;
      if (parent->hBmpClose == nullptr) parent->hBmpClose = b.default_closed;
      // Back-links the sub-tree's first node to its parent, so walking back from it leaves the
      // sub-tree.
      if (inner->oFirst != nullptr) inner->oFirst->oPrev = parent;
      // A node that already has a follower passes it on to its new sub-tree's last node.
      if (parent->oNext != nullptr && inner->oLast != nullptr) inner->oLast->SetNext(parent->oNext);
    }
  } else {
    // Only the outermost level remains: the tree is finished, so the stack and cache go, while
    // default_open and default_closed stay for the next tree.
    b.levels.clear();
    b.cache.clear();
  }
  // Lowered in both branches, so after a balanced run of calls the counter returns to 0.
  --b.level;
}

int TreeBuilderDepth() { return static_cast<int>(State().levels.size()); }
int TreeBuilderLevel() { return State().level; }
int TreeBuilderCachedImages() { return static_cast<int>(State().cache.size()); }

void SetTreeImageLoaders(TreeImageLoader resource, TreeImageLoader file) {
  State().from_resource = std::move(resource);
  State().from_file = std::move(file);
}

void RegisterTreeBuilderFunctions(FunctionTable& table) {
  table.Register("TREEBEGIN", [](Args args) -> Value {
    // Text turns a missing or non-text argument into an empty name, which Given treats as not
    // supplied.
    return Value::FromObject(TREEBEGIN(Text(args[0]), Text(args[1])));
  });
  table.Register("_TREEITEM", [](Args args) -> Value {
    auto item = _TREEITEM(Text(args[0]), Text(args[1]), Text(args[2]), Text(args[3]),
                          Text(args[4]), args[5].AsLogical(false));
    // Outside any open level _TREEITEM yields a null item, which reaches the caller as nil.
    return item ? Value::FromObject(item) : Value();
  });
  table.Register("TREEEND", [](Args) -> Value {
    TREEEND();
    return Value();
  });
}

}  // namespace xb::ui
