/*
 * Builds the tree nodes shown by a browse in tree mode, and the small pictures of their connecting
 * lines. Nodes of one level are linked through oNext in a TLinkList, and a node's sub-list hangs
 * off oTree. SetNext points the last node of each sub-tree at the node after it, so GetNext and
 * GetPrev walk the shown order through open nodes, while Eval walks every node. Draw computes each
 * node's cDraw cell codes from the top level down, and GetLabel turns them into cached picture
 * handles, followed by the node's image and prompt.
 */
#include "ui/kit/tree_item.h"

#include <array>
#include <optional>

#include "platform/gui/gdi_handles.h"

namespace xb::ui {
namespace {

constexpr gui::ColorRef kTreeLineColour = 0x808080;
constexpr gui::ColorRef kTreeBoxColour = 0x000000;

// A picture of one tree cell: dotted grey lines through the cell's middle, the box of a node
// with a sub-list centred on it.
gui::BitmapPtr MakeTreeCell(char cell, bool boxed, bool opened) {
  // Starts as a 16-pixel square filled with the transparent background colour; lines and box are
  // drawn on top.
  auto bitmap = std::make_shared<gui::Bitmap>(kTreeCellWidth, kTreeCellWidth, kTreePictureBack);
  constexpr int mid = kTreeCellWidth / 2;
  const bool up = cell == kTreeLine || cell == kTreeTee || cell == kTreeCorner;
  const bool down = cell == kTreeLine || cell == kTreeTee;
  const bool right = cell == kTreeTee || cell == kTreeCorner;
  // Every second pixel gives the dotted look. The upper half reaches down to mid and the lower
  // half starts at mid, so a kTreeLine covers the full height and a corner stops at the centre.
  for (int y = 0; y < kTreeCellWidth; y += 2) {
    if ((y <= mid && up) || (y >= mid && down)) bitmap->SetPixel(mid, y, kTreeLineColour);
  }
  if (right) {
    // Tee and corner add a dotted branch from the centre to the right edge.
    for (int x = mid; x < kTreeCellWidth; x += 2) bitmap->SetPixel(x, mid, kTreeLineColour);
  }
  if (boxed) {
    // A 9 by 9 box from 4 to 12 around the centre 8, with a grey border and a white inside.
    constexpr int lo = mid - 4, hi = mid + 4;
    for (int i = lo; i <= hi; ++i) {
      for (int j = lo; j <= hi; ++j) {
        const bool edge = i == lo || i == hi || j == lo || j == hi;
        bitmap->SetPixel(i, j, edge ? kTreeLineColour : 0xFFFFFF);
      }
    }
    // The minus runs from 6 to 10 across the centre; a closed node adds the vertical stroke to
    // make a plus.
    for (int i = lo + 2; i <= hi - 2; ++i) bitmap->SetPixel(i, mid, kTreeBoxColour);
    if (!opened) {
      for (int j = lo + 2; j <= hi - 2; ++j) bitmap->SetPixel(mid, j, kTreeBoxColour);
    }
  }
  return bitmap;
}

Value PictureHandle(const gui::BitmapPtr& bitmap) {
  return Value::Int(static_cast<int64_t>(gui::HandleOf(bitmap)));
}

}  // namespace

gui::BitmapPtr TreeLinePicture(char cell, bool boxed, bool opened) {
  // Made once: the handles a label carries stay the same from row to row.
  static std::array<gui::BitmapPtr, 3 * 3> pictures;
  int kind;
  switch (cell) {
    case kTreeLine: kind = 0; break;
    case kTreeTee: kind = 1; break;
    case kTreeCorner: kind = 2; break;
    default: return nullptr;
  }
  // A kTreeLine cell is never boxed, so it always uses variant 0. Example: a closed, boxed
  // kTreeTee is kind 1, variant 2, slot 5.
  const int variant = cell == kTreeLine || !boxed ? 0 : opened ? 1 : 2;
  gui::BitmapPtr& picture = pictures[kind * 3 + variant];
  // Each picture is drawn on first use and kept in the static array from then on.
  if (picture == nullptr) picture = MakeTreeCell(cell, variant != 0, variant == 1);
  return picture;
}

std::shared_ptr<TTreeItem> TTreeItem::New(std::string_view prompt, int level,
                                          gui::BitmapPtr open, gui::BitmapPtr closed) {
  auto item = std::make_shared<TTreeItem>();
  item->cPrompt = std::string(prompt);
  item->nLevel = level;
  item->hBmpOpen = std::move(open);
  item->hBmpClose = std::move(closed);
  return item;
}

void TTreeItem::SetNext(const std::shared_ptr<TTreeItem>& next) {
  // Also relinks the last node of the sub-list, recursing down its own sub-lists, so the end of
  // this node's sub-tree leads to `next` as well.
  oNext = next;
  if (oTree != nullptr && oTree->oLast != nullptr) oTree->oLast->SetNext(next);
}

std::shared_ptr<TTreeItem> TTreeItem::GetNext() const {
  // A node that is closed, or whose sub-list is missing or empty, goes on to oNext.
  if (lOpened && oTree != nullptr && oTree->oFirst != nullptr) return oTree->oFirst;
  return oNext;
}

std::shared_ptr<TTreeItem> TTreeItem::GetPrev() const {
  std::shared_ptr<TTreeItem> prev = oPrev.lock();
  // oPrev is weak; a node whose predecessor is gone or was never set counts as the first.
  if (prev == nullptr) return nullptr;
  // The first node of a sub-list goes back to its parent.
  if (prev->oTree != nullptr && prev->oTree->oFirst.get() == this) return prev;
  // Otherwise the previous sibling, or the last shown node of its open sub-tree.
  while (prev->lOpened && prev->oTree != nullptr && prev->oTree->oLast != nullptr) {
    prev = prev->oTree->oLast;
  }
  return prev;
}

void TTreeItem::Open() {
  // A node without a sub-list is left unchanged.
  if (oTree != nullptr) lOpened = true;
}

void TTreeItem::Toggle() {
  if (oTree != nullptr) lOpened = !lOpened;
}

std::shared_ptr<TTreeItem> TTreeItem::Skip(int n, int* moved) {
  auto node = std::static_pointer_cast<TTreeItem>(shared_from_this());
  int count = 0;
  // Stops early at either end. The count is signed, so moving back gives a negative value.
  // Example: n = -3 from the second shown node reaches the first node and sets *moved to -1.
  while (n > 0) {
    auto next = node->GetNext();
    if (next == nullptr) break;
    node = next;
    --n;
    ++count;
  }
  while (n < 0) {
    auto prev = node->GetPrev();
    if (prev == nullptr) break;
    node = prev;
    ++n;
    --count;
  }
  if (moved != nullptr) *moved = count;
  return node;
}

void TTreeItem::End() {
  hBmpOpen.reset();
  hBmpClose.reset();
}

void TTreeItem::Draw(std::string_view prefix) {
  // oNext may be a shallower node after this sub-tree ends, so only a node of the same level
  // counts as a following sibling.
  const bool followed = oNext != nullptr && oNext->nLevel == nLevel;
  // Example: prefix "|" and a following sibling give cDraw "|T", and the children get the prefix
  // "||"; a last sibling gets "|L" and its children the prefix "| ".
  cDraw = std::string(prefix) + (followed ? kTreeTee : kTreeCorner);
  if (oTree != nullptr) oTree->Draw(std::string(prefix) + (followed ? kTreeLine : kTreeBlank));
}

Value TTreeItem::GetLabel() const {
  std::vector<Value> cells;
  // Only the node's own cell, the last of cDraw, can carry the box, and only when the sub-list has
  // a node; lOpened picks minus or plus.
  const bool boxed = oTree != nullptr && oTree->oFirst != nullptr;
  for (std::size_t i = 0; i < cDraw.size(); ++i) {
    const bool own = i + 1 == cDraw.size();
    cells.push_back(PictureHandle(TreeLinePicture(cDraw[i], own && boxed, lOpened)));
  }
  // The image follows the open flag even for a node without a sub-list.
  cells.push_back(PictureHandle(lOpened ? hBmpOpen : hBmpClose));
  cells.push_back(Value::Text(cPrompt));
  return Value::NewArray(std::move(cells));
}

Value TTreeItem::ColSizes() const {
  // One width per cDraw cell plus one for the image, then the prompt's width: a cDraw of 2 cells
  // gives {16, 16, 16, 300}.
  std::vector<Value> sizes(cDraw.size() + 1, Value::Int(kTreeCellWidth));
  sizes.push_back(Value::Int(kTreePromptWidth));
  return Value::NewArray(std::move(sizes));
}

const ClassInfo& TTreeItem::Class() const {
  static const ClassInfo info = ClassInfo("TTREEITEM", nullptr)
                                    .Bind<&TTreeItem::cPrompt>("cPrompt")
                                    .Bind<&TTreeItem::nLevel>("nLevel")
                                    .Bind<&TTreeItem::lOpened>("lOpened")
                                    .Bind<&TTreeItem::cDraw>("cDraw")
                                    .Bind<&TTreeItem::Cargo>("Cargo")
                                    .Method("Draw",
                                            [](Object& self, Args args) -> Value {
                                              // A non-text argument counts as an empty prefix.
                                              static_cast<TTreeItem&>(self).Draw(
                                                  args[0].IsText() ? args[0].text() : "");
                                              return Value();
                                            })
                                    .Method("GetLabel",
                                            [](Object& self, Args) -> Value {
                                              return static_cast<TTreeItem&>(self).GetLabel();
                                            })
                                    .Method("ColSizes", [](Object& self, Args) -> Value {
                                      return static_cast<TTreeItem&>(self).ColSizes();
                                    });
  return info;
}

std::shared_ptr<TLinkList> TLinkList::New() { return std::make_shared<TLinkList>(); }

std::shared_ptr<TTreeItem> TLinkList::Add(std::string_view prompt, std::optional<int> level,
                                          gui::BitmapPtr open, gui::BitmapPtr closed,
                                          bool opened) {
  // Without a level, the node takes the first node's level, or 0 in an empty list.
  const int lvl = level ? *level : (oFirst != nullptr ? oFirst->nLevel : 0);
  auto item = TTreeItem::New(prompt, lvl, std::move(open), std::move(closed));
  item->lOpened = opened;
  if (oFirst == nullptr) {
    oFirst = oLast = item;
  } else {
    // SetNext on the old last node also relinks the end of that node's sub-tree to the new node.
    oLast->SetNext(item);
    // oPrev is weak, so back links do not keep nodes alive.
    item->oPrev = oLast;
    oLast = item;
  }
  return item;
}

void TLinkList::OpenAll() {
  // Open runs before GetNext, so each opened node's sub-list is entered next and every level is
  // reached.
  for (auto node = oFirst; node != nullptr; node = node->GetNext()) node->Open();
}

std::shared_ptr<TTreeItem> TLinkList::GetLast() const {
  if (oLast == nullptr) return nullptr;
  // Follows open last nodes down to the deepest last shown node.
  if (oLast->lOpened && oLast->oTree != nullptr && oLast->oTree->oFirst != nullptr) {
    return oLast->oTree->GetLast();
  }
  return oLast;
}

int TLinkList::nCount() const {
  int n = 0;
  // Counts only shown nodes; GetNext skips closed sub-trees.
  for (auto node = oFirst; node != nullptr; node = node->GetNext()) ++n;
  return n;
}

void TLinkList::Eval(const std::function<void(TTreeItem&)>& fn) const {
  for (auto node = oFirst; node != nullptr;) {
    fn(*node);
    // Enters each sub-list whether open or closed. The walk then resumes through the last child's
    // oNext, which SetNext points past the sub-tree, so no node is visited twice.
    node = node->oTree != nullptr && node->oTree->oFirst != nullptr ? node->oTree->oFirst
                                                                    : node->oNext;
  }
}

void TLinkList::Draw(std::string_view prefix) {
  if (oFirst == nullptr) return;
  const int level = oFirst->nLevel;
  // Stops at the first node of another level, which is where a sub-list's last node links out past
  // its parent.
  for (auto node = oFirst; node != nullptr && node->nLevel == level; node = node->oNext) {
    node->Draw(prefix);
  }
}

void TLinkList::End() {
  // Closed sub-trees are ended too, because Eval enters every sub-list.
  Eval([](TTreeItem& node) { node.End(); });
}

const ClassInfo& TLinkList::Class() const {
  static const ClassInfo info =
      ClassInfo("TLINKLIST", nullptr).Method("Draw", [](Object& self, Args args) -> Value {
        static_cast<TLinkList&>(self).Draw(args[0].IsText() ? args[0].text() : "");
        return Value();
      });
  return info;
}

}  // namespace xb::ui
