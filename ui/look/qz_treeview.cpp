/*
 * Wraps the native tree view as a kit control and mirrors each native item with a TTVItemQZ that
 * holds its handle. Adding an item inserts it into the control when a window exists, otherwise its
 * handle is 0, then appends the wrapper to the parent's aItems. Lookups by handle walk these
 * vectors, so they find only items added through Add. The class records expose the methods to
 * scripts and convert arguments with defaults. TVINSERTITEMQZ and TVSETTEXT send the raw messages
 * and are also registered as script functions.
 */
#include "ui/look/qz_treeview.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gui/color.h"
#include "platform/gui/message.h"
#include "platform/gui/window.h"
#include "platform/xbase/function_table.h"

namespace xb::ui {
namespace {

constexpr int kTextBuffer = 200;  // TVSETTEXT's buffer: 199 characters and the NUL

// With no window this gives 0; otherwise it is the handle of the caret item, which is 0 when
// nothing is selected.
gui::HTreeItem Selected(gui::Hwnd tree) {
  if (tree == 0) return 0;
  return static_cast<gui::HTreeItem>(
      gui::SendMessage(tree, gui::TVM_GETNEXTITEM, gui::TVGN_CARET, 0));
}

// Depth-first search in which each item's children are searched before the item itself. For root A
// with child B, searching for B's handle recurses into A's aItems and returns B there. The first
// match wins.
std::shared_ptr<TTVItemQZ> Find(const std::vector<std::shared_ptr<TTVItemQZ>>& items,
                                gui::HTreeItem handle) {
  for (const auto& item : items) {
    if (auto found = Find(item->aItems, handle)) return found;
    if (item->hItem == handle) return item;
  }
  return nullptr;
}

// A null item becomes nil.
Value ItemValue(const std::shared_ptr<TTVItemQZ>& item) {
  return item ? Value::FromObject(item) : Value();
}

// A negative index falls back to the main image: Image2(3, -1) is 3, and Image2(3, 5) is 5.
int Image2(int image, int given) { return given < 0 ? image : given; }

}  // namespace

// The text is copied because pszText takes a mutable char pointer; the copy lives until
// SendMessage returns. The item goes last under the parent, and TVM_INSERTITEM returns NULL when
// it fails.
gui::HTreeItem TVINSERTITEMQZ(gui::Hwnd tree, std::string_view text, gui::HTreeItem parent,
                              int image, int selected) {
  std::string buffer(text);
  gui::TvInsertStruct insert;
  insert.hParent = parent;
  insert.hInsertAfter = gui::TVI_LAST;
  insert.item.mask = gui::TVIF_TEXT | gui::TVIF_IMAGE | gui::TVIF_SELECTEDIMAGE;
  insert.item.pszText = buffer.data();
  insert.item.iImage = image;
  insert.item.iSelectedImage = selected;
  return static_cast<gui::HTreeItem>(gui::SendMessage(
      tree, gui::TVM_INSERTITEM, 0, reinterpret_cast<gui::LParam>(&insert)));
}

void TVSETTEXT(gui::Hwnd tree, gui::HTreeItem item, std::string_view text) {
  // Zeroed, so the buffer is terminated even if the get below writes nothing.
  char buffer[kTextBuffer] = {};
  gui::TvItem tv;
  tv.mask = gui::TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = buffer;
  tv.cchTextMax = kTextBuffer;
  gui::SendMessage(tree, gui::TVM_GETITEM, 0, reinterpret_cast<gui::LParam>(&tv));
  // Cut at 199 bytes: 250 bytes of text keep the first 199, with the NUL at index 199.
  const std::size_t n = std::min<std::size_t>(text.size(), kTextBuffer - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  // The mask is set again because the get may have changed the struct.
  tv.mask = gui::TVIF_TEXT;
  tv.pszText = buffer;
  gui::SendMessage(tree, gui::TVM_SETITEM, 0, reinterpret_cast<gui::LParam>(&tv));
}

// -- TTVItemQZ

std::shared_ptr<TTVItemQZ> TTVItemQZ::New(gui::HTreeItem item, TQZTreeView* tree,
                                          std::string prompt, int image, int image2,
                                          int selected) {
  auto made = std::make_shared<TTVItemQZ>();
  made->Setup(item, tree, std::move(prompt), image, image2, selected);
  return made;
}

// image2 and selected fall back to image when negative. aItems is emptied, so a repeated set-up
// starts with no children in the vector.
void TTVItemQZ::Setup(gui::HTreeItem item, TQZTreeView* tree, std::string prompt, int image,
                      int image2, int selected) {
  hItem = item;
  oTree = tree;
  cPrompt = std::move(prompt);
  nImage = image;
  nImage2 = Image2(image, image2);
  nImageSelected = Image2(image, selected);
  aItems.clear();
}

std::shared_ptr<TTVItemQZ> TTVItemQZ::Add(std::string_view prompt, int image, int image2,
                                          int selected) {
  // The native control needs the resolved selected image; New below resolves image2 and selected
  // again from the raw values.
  const int sel = Image2(image, selected);
  // Without a tree the child gets handle 0, so GetItem can never find it.
  const gui::HTreeItem h =
      oTree != nullptr ? TVINSERTITEMQZ(oTree->hWnd, prompt, hItem, image, sel) : 0;
  auto child = New(h, oTree, std::string(prompt), image, image2, selected);
  aItems.push_back(child);
  return child;
}

// The native control also removes each deleted child's own descendants. aItems is emptied even
// when there is no window.
void TTVItemQZ::DeleteBranches() {
  for (const auto& child : aItems) {
    if (oTree != nullptr && oTree->hWnd != 0)
      gui::SendMessage(oTree->hWnd, gui::TVM_DELETEITEM, 0, child->hItem);
  }
  aItems.clear();
}

void TTVItemQZ::Expand() {
  if (oTree != nullptr && oTree->hWnd != 0)
    gui::SendMessage(oTree->hWnd, gui::TVM_EXPAND, gui::TVE_EXPAND, hItem);
}

// cPrompt keeps the full text, while the control shows at most 199 bytes of it.
void TTVItemQZ::SetItemText(std::string_view text) {
  if (oTree != nullptr && oTree->hWnd != 0) TVSETTEXT(oTree->hWnd, hItem, text);
  cPrompt = std::string(text);
}

const ClassInfo& TTVItemQZ::Class() const {
  // No parent class record. hItem and aItems are read-only, and aItems builds a new array on each
  // read.
  static const ClassInfo info =
      ClassInfo("TTVITEMQZ", nullptr)
          .Bind<&TTVItemQZ::cPrompt>("cPrompt")
          .Bind<&TTVItemQZ::nImage>("nImage")
          .Bind<&TTVItemQZ::nImage2>("nImage2")
          .Bind<&TTVItemQZ::nImageSelected>("nImageSelected")
          .Bind<&TTVItemQZ::Cargo>("Cargo")
          .Data("hItem",
                [](Object& self) -> Value {
                  return Value::Int(static_cast<TTVItemQZ&>(self).hItem);
                })
          .Data("aItems",
                [](Object& self) -> Value {
                  std::vector<Value> items;
                  for (const auto& i : static_cast<TTVItemQZ&>(self).aItems)
                    items.push_back(ItemValue(i));
                  return Value::NewArray(std::move(items));
                })
          // New(hItem, oTree, cPrompt, nImage, nImage2, nImageSelected).
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    // oTree is set only when the argument is a TQZTreeView; otherwise it is null,
                    // and later Adds give children handle 0.
                    auto* tree = args[1].IsObject()
                                     ? dynamic_cast<TQZTreeView*>(args[1].object().get())
                                     : nullptr;
                    // Missing nImage2 and nImageSelected arrive as -1, which Setup resolves to
                    // nImage.
                    static_cast<TTVItemQZ&>(self).Setup(
                        static_cast<gui::HTreeItem>(args[0].AsNumber(0)), tree,
                        std::string(args[2].AsText()), NumArg(args[3], 0), NumArg(args[4], -1),
                        NumArg(args[5], -1));
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("Add",
                  [](Object& self, Args args) -> Value {
                    return ItemValue(static_cast<TTVItemQZ&>(self).Add(
                        args[0].AsText(), NumArg(args[1], 0), NumArg(args[2], -1),
                        NumArg(args[3], -1)));
                  })
          .Method("DeleteBranches",
                  [](Object& self, Args) -> Value {
                    static_cast<TTVItemQZ&>(self).DeleteBranches();
                    return Value();
                  })
          .Method("Expand",
                  [](Object& self, Args) -> Value {
                    static_cast<TTVItemQZ&>(self).Expand();
                    return Value();
                  })
          .Method("SetItemText", [](Object& self, Args args) -> Value {
            static_cast<TTVItemQZ&>(self).SetItemText(args[0].AsText());
            return Value();
          });
  return info;
}

// -- TQZTreeView

std::shared_ptr<TQZTreeView> TQZTreeView::New(ControlOwner* owner, int row, int col,
                                              const Value& clr_fore, const Value& clr_back,
                                              bool pixel, bool design, int width, int height,
                                              std::string_view msg,
                                              std::shared_ptr<TQZTreeView> into) {
  // Reusing `into` lets TQZTREEVIEW():New return the same object it was sent to.
  auto tree = into != nullptr ? std::move(into) : std::make_shared<TQZTreeView>();
  tree->oWnd = owner;
  // With a border (the 3-D edge on a dialog), as a tree view stands out of its dialog.
  tree->nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP | gui::WS_BORDER |
                 gui::TVS_HASBUTTONS |
                 gui::TVS_HASLINES | gui::TVS_LINESATROOT | gui::TVS_SHOWSELALWAYS |
                 gui::TVS_DISABLEDRAGDROP | (design ? gui::WS_CLIPSIBLINGS : 0);
  // Without lPixel, row 2 and column 10 give top 30 and left 60; with the default height of 150,
  // bottom is 179.
  tree->nTop = pixel ? row : row * 15;
  tree->nLeft = pixel ? col : col * 6;
  tree->nBottom = tree->nTop + height - 1;
  tree->nRight = tree->nLeft + width - 1;
  tree->lDesign = design;
  tree->cMsg = std::string(msg);
  tree->oFont = kit::TFont::New("Ms Sans Serif", 0, -9);
  // Foreground is the given number, else the owner's text colour, else nil. Background is the
  // given number, else the system window colour.
  tree->ColorsFrom(clr_fore.IsNumber() ? clr_fore
                   : owner != nullptr  ? Value::Int(owner->OwnerClrText())
                                       : Value(),
                   clr_back.IsNumber() ? clr_back
                                       : Value::Int(gui::GetSysColor(gui::kColorWindow)));
  // Registration happens after style, position, font and colours are all set.
  tree->Register(tree);
  return tree;
}

std::shared_ptr<TQZTreeView> TQZTreeView::ReDefine(int id, ControlOwner* owner,
                                                   const Value& clr_fore,
                                                   const Value& clr_back,
                                                   std::shared_ptr<TQZTreeView> into) {
  auto tree = into != nullptr ? std::move(into) : std::make_shared<TQZTreeView>();
  tree->nId = id;
  tree->oWnd = owner;
  // One pane colour serves as both the background colour and the solid brush in oBrush.
  const gui::ColorRef pane = clr_back.IsNumber()
                                 ? static_cast<gui::ColorRef>(clr_back.num())
                                 : gui::GetSysColor(gui::kColorWindow);
  tree->ColorsFrom(clr_fore.IsNumber() ? clr_fore
                   : owner != nullptr  ? Value::Int(owner->OwnerClrText())
                                       : Value(),
                   Value::Int(pane));
  tree->oBrush = gui::CreateSolidBrush(pane);
  if (owner != nullptr) owner->DefControl(tree);
  return tree;
}

std::shared_ptr<TTVItemQZ> TQZTreeView::Add(std::string_view prompt, int image, int image2,
                                            int selected) {
  // Parent 0 puts the item at the root. Without a window the handle is 0, and GetItem rejects 0.
  const gui::HTreeItem h =
      hWnd != 0 ? TVINSERTITEMQZ(hWnd, prompt, 0, image, Image2(image, selected)) : 0;
  auto item = TTVItemQZ::New(h, this, std::string(prompt), image, image2, selected);
  aItems.push_back(item);
  return item;
}

// Only top-level items are expanded, not their descendants.
void TQZTreeView::Expand() {
  for (const auto& item : aItems) item->Expand();
}

// Null without a window, with no selection, or when the selected native item is not among the
// wrappers.
std::shared_ptr<TTVItemQZ> TQZTreeView::GetSelected() const { return GetItem(Selected(hWnd)); }

// Handle 0 is rejected here, so wrappers added without a window are never matched.
std::shared_ptr<TTVItemQZ> TQZTreeView::GetItem(gui::HTreeItem item) const {
  if (item == 0) return nullptr;
  return Find(aItems, item);
}

void TQZTreeView::Select(const TTVItemQZ& item) {
  if (hWnd != 0) gui::SendMessage(hWnd, gui::TVM_SELECTITEM, gui::TVGN_CARET, item.hItem);
}

// Reads the text from the control, not cPrompt, into 260 bytes; returns empty when nothing is
// selected.
std::string TQZTreeView::GetSelText() const {
  const gui::HTreeItem h = Selected(hWnd);
  if (h == 0) return {};
  char buffer[260] = {};
  gui::TvItem tv;
  tv.mask = gui::TVIF_TEXT;
  tv.hItem = h;
  tv.pszText = buffer;
  tv.cchTextMax = sizeof buffer;
  gui::SendMessage(hWnd, gui::TVM_GETITEM, 0, reinterpret_cast<gui::LParam>(&tv));
  return buffer;
}

void TQZTreeView::SelChanged() {
  // Does nothing while bChanged is nil; otherwise it is evaluated with the tree as its only
  // argument.
  if (!bChanged.IsNil()) EvalIf(bChanged, {Value::FromObject(shared_from_this())});
}

void TQZTreeView::SetImageList(gui::HImageList list, const Value& object) {
  // The object is stored even when there is no window, but the native list is sent only when there
  // is one.
  oImageList = object;
  if (hWnd != 0)
    gui::SendMessage(hWnd, gui::TVM_SETIMAGELIST, gui::TVSIL_NORMAL,
                     static_cast<gui::LParam>(list));
}

void TQZTreeView::DeleteAll() {
  // TVI_ROOT removes every native item at once, and the wrappers are dropped even without a
  // window.
  if (hWnd != 0) gui::SendMessage(hWnd, gui::TVM_DELETEITEM, 0, gui::TVI_ROOT);
  aItems.clear();
}

std::shared_ptr<TTVItemQZ> TQZTreeView::HitTest(int row, int col) const {
  if (hWnd == 0) return nullptr;
  gui::TvHitTestInfo info;
  // col is x and row is y, in client coordinates.
  info.pt = {col, row};
  const auto h = static_cast<gui::HTreeItem>(
      gui::SendMessage(hWnd, gui::TVM_HITTEST, 0, reinterpret_cast<gui::LParam>(&info)));
  // A hit counts only on the item's label, indent, button or the space right of it; a point in the
  // empty area below the last item gives null.
  if (h == 0 || (info.flags & (gui::TVHT_ONITEM | gui::TVHT_ONITEMINDENT |
                               gui::TVHT_ONITEMBUTTON | gui::TVHT_ONITEMRIGHT)) == 0) {
    return nullptr;
  }
  return GetItem(h);
}

const ClassInfo& TQZTreeView::Class() const {
  static const ClassInfo info =
      ClassInfo("TQZTREEVIEW", &TControl::ControlClass())
          .Bind<&TQZTreeView::bChanged>("bChanged")
          .Bind<&TQZTreeView::oImageList>("oImageList")
          .Data("aItems",
                [](Object& self) -> Value {
                  std::vector<Value> items;
                  for (const auto& i : static_cast<TQZTreeView&>(self).aItems)
                    items.push_back(ItemValue(i));
                  return Value::NewArray(std::move(items));
                })
          // New(nRow, nCol, oWnd, nClrFore, nClrBack, lPixel, lDesign, nWidth, nHeight, cMsg).
          .Method("New",
                  [](Object& self, Args a) -> Value {
                    // Script order puts oWnd third; width and height default to 200 and 150. The
                    // receiver is passed as `into`, so the script object itself is set up.
                    return Value::FromObject(TQZTreeView::New(
                        OwnerArg(a[2]), NumArg(a[0], 0), NumArg(a[1], 0), a[3], a[4],
                        a[5].AsLogical(false), a[6].AsLogical(false), NumArg(a[7], 200),
                        NumArg(a[8], 150), TextArg(a[9]),
                        std::static_pointer_cast<TQZTreeView>(self.shared_from_this())));
                  })
          // ReDefine(nId, oWnd, nClrFore, nClrBack).
          .Method("ReDefine",
                  [](Object& self, Args a) -> Value {
                    return Value::FromObject(TQZTreeView::ReDefine(
                        NumArg(a[0], 0), OwnerArg(a[1]), a[2], a[3],
                        std::static_pointer_cast<TQZTreeView>(self.shared_from_this())));
                  })
          .Method("Add",
                  [](Object& self, Args args) -> Value {
                    return ItemValue(static_cast<TQZTreeView&>(self).Add(
                        args[0].AsText(), NumArg(args[1], 0), NumArg(args[2], -1),
                        NumArg(args[3], -1)));
                  })
          .Method("Expand",
                  [](Object& self, Args) -> Value {
                    static_cast<TQZTreeView&>(self).Expand();
                    return Value();
                  })
          .Method("GetSelected",
                  [](Object& self, Args) -> Value {
                    return ItemValue(static_cast<TQZTreeView&>(self).GetSelected());
                  })
          .Method("GetItem",
                  [](Object& self, Args args) -> Value {
                    return ItemValue(static_cast<TQZTreeView&>(self).GetItem(
                        static_cast<gui::HTreeItem>(args[0].AsNumber(0))));
                  })
          .Method("Select",
                  [](Object& self, Args args) -> Value {
                    // An argument that is not a TTVItemQZ is ignored.
                    if (auto* item = args[0].IsObject()
                                         ? dynamic_cast<TTVItemQZ*>(args[0].object().get())
                                         : nullptr) {
                      static_cast<TQZTreeView&>(self).Select(*item);
                    }
                    return Value();
                  })
          .Method("GetSelText",
                  [](Object& self, Args) -> Value {
                    return Value::Text(static_cast<TQZTreeView&>(self).GetSelText());
                  })
          .Method("SelChanged",
                  [](Object& self, Args) -> Value {
                    static_cast<TQZTreeView&>(self).SelChanged();
                    return Value();
                  })
          .Method("DeleteAll",
                  [](Object& self, Args) -> Value {
                    static_cast<TQZTreeView&>(self).DeleteAll();
                    return Value();
                  })
          .Method("HitTest", [](Object& self, Args args) -> Value {
            return ItemValue(static_cast<TQZTreeView&>(self).HitTest(NumArg(args[0], 0),
                                                                     NumArg(args[1], 0)));
          });
  return info;
}

void RegisterQZTreeViewFunctions(FunctionTable& table) {
  table.Register("TQZTREEVIEW",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TQZTreeView>()); });
  table.Register("TTVITEMQZ",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TTVItemQZ>()); });
  // Window and item handles come from scripts as numbers; a missing selected image becomes 0 here,
  // not the main image.
  table.Register("TVINSERTITEMQZ", [](Args args) -> Value {
    return Value::Int(TVINSERTITEMQZ(static_cast<gui::Hwnd>(args[0].AsNumber(0)),
                                     args[1].AsText(),
                                     static_cast<gui::HTreeItem>(args[2].AsNumber(0)),
                                     NumArg(args[3], 0), NumArg(args[4], 0)));
  });
  table.Register("TVSETTEXT", [](Args args) -> Value {
    TVSETTEXT(static_cast<gui::Hwnd>(args[0].AsNumber(0)),
              static_cast<gui::HTreeItem>(args[1].AsNumber(0)), args[2].AsText());
    return Value();
  });
}

}  // namespace xb::ui
