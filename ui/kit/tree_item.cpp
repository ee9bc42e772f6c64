#include "ui/kit/tree_item.h"

#include <optional>

namespace xb::ui {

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
  oNext = next;
  if (oTree != nullptr && oTree->oLast != nullptr) oTree->oLast->SetNext(next);
}

std::shared_ptr<TTreeItem> TTreeItem::GetNext() const {
  if (lOpened && oTree != nullptr && oTree->oFirst != nullptr) return oTree->oFirst;
  return oNext;
}

std::shared_ptr<TTreeItem> TTreeItem::GetPrev() const {
  std::shared_ptr<TTreeItem> prev = oPrev.lock();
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
  if (oTree != nullptr) lOpened = true;
}

void TTreeItem::Toggle() {
  if (oTree != nullptr) lOpened = !lOpened;
}

std::shared_ptr<TTreeItem> TTreeItem::Skip(int n, int* moved) {
  auto node = std::static_pointer_cast<TTreeItem>(shared_from_this());
  int count = 0;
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

const ClassInfo& TTreeItem::Class() const {
  static const ClassInfo info = ClassInfo("TTREEITEM", nullptr)
                                    .Bind<&TTreeItem::cPrompt>("cPrompt")
                                    .Bind<&TTreeItem::nLevel>("nLevel")
                                    .Bind<&TTreeItem::lOpened>("lOpened")
                                    .Bind<&TTreeItem::Cargo>("Cargo");
  return info;
}

std::shared_ptr<TLinkList> TLinkList::New() { return std::make_shared<TLinkList>(); }

std::shared_ptr<TTreeItem> TLinkList::Add(std::string_view prompt, std::optional<int> level,
                                          gui::BitmapPtr open, gui::BitmapPtr closed,
                                          bool opened) {
  const int lvl = level ? *level : (oFirst != nullptr ? oFirst->nLevel : 0);
  auto item = TTreeItem::New(prompt, lvl, std::move(open), std::move(closed));
  item->lOpened = opened;
  if (oFirst == nullptr) {
    oFirst = oLast = item;
  } else {
    oLast->SetNext(item);
    item->oPrev = oLast;
    oLast = item;
  }
  return item;
}

void TLinkList::OpenAll() {
  for (auto node = oFirst; node != nullptr; node = node->GetNext()) node->Open();
}

std::shared_ptr<TTreeItem> TLinkList::GetLast() const {
  if (oLast == nullptr) return nullptr;
  if (oLast->lOpened && oLast->oTree != nullptr && oLast->oTree->oFirst != nullptr) {
    return oLast->oTree->GetLast();
  }
  return oLast;
}

int TLinkList::nCount() const {
  int n = 0;
  for (auto node = oFirst; node != nullptr; node = node->GetNext()) ++n;
  return n;
}

void TLinkList::Eval(const std::function<void(TTreeItem&)>& fn) const {
  for (auto node = oFirst; node != nullptr;) {
    fn(*node);
    node = node->oTree != nullptr && node->oTree->oFirst != nullptr ? node->oTree->oFirst
                                                                    : node->oNext;
  }
}

void TLinkList::End() {
  Eval([](TTreeItem& node) { node.End(); });
}

const ClassInfo& TLinkList::Class() const {
  static const ClassInfo info = ClassInfo("TLINKLIST", nullptr);
  return info;
}

}  // namespace xb::ui
