// Image lists: the pictures kept as icons (colour + monochrome mask) in a table of the runtime's
// context, found by handle.
#include "platform/gui/image_list.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/xbase/context.h"

namespace xb::gui {
namespace {

// One list's picture size, whether it keeps masks, the background colour ImageList_Draw fills
// with, and its pictures in index order. The 16 x 16 defaults are always replaced by
// ImageList_Create.
struct ImageListRecord {
  int cx = 16;
  int cy = 16;
  bool masked = false;
  ColorRef background = CLR_NONE;
  std::vector<Icon> images;
};

// Handles start at 1 and only count up, so 0 is never handed out and a destroyed handle is never
// reused.
struct ImageListTable {
  HImageList next = 1;
  std::map<HImageList, std::unique_ptr<ImageListRecord>> lists;
};

// Each runtime context has its own table, so handles from one context are unknown in another.
constinit ContextSlot<ImageListTable> kImageListSlot("image lists");
ImageListTable& ImageLists() { return CurrentContext().Get(kImageListSlot); }

// Gives nullptr for an unknown or destroyed handle; every public call checks for it before
// touching a record.
ImageListRecord* Lookup(HImageList list) {
  auto& table = ImageLists().lists;
  auto it = table.find(list);
  return it == table.end() ? nullptr : it->second.get();
}

// One picture cut from a strip at column `index`; `transparent` says which pixels show through.
template <typename IsTransparent>
Icon Cut(const ImageListRecord& l, const Bitmap& strip, int index, IsTransparent transparent) {
  // The colour picture starts black, and the mask starts black, which means opaque. Pixels the
  // strip lacks therefore end up as opaque black padding.
  Icon icon{std::make_shared<Bitmap>(l.cx, l.cy, kBlack),
            std::make_shared<Bitmap>(l.cx, l.cy, kBlack, true)};
  // Rows past the strip's height and columns past its width stay padding. For example, with cx 16
  // and a strip 40 wide, picture 2 reads columns 32 to 39 and stops at x 8, so x 8 to 15 stay
  // black.
  for (int y = 0; y < l.cy && y < strip.height(); ++y) {
    for (int x = 0; x < l.cx; ++x) {
      const int sx = index * l.cx + x;
      if (sx >= strip.width()) break;
      if (transparent(sx, y)) {
        icon.mask->SetPixel(x, y, kWhite);
      } else {
        icon.color->SetPixel(x, y, strip.Pixel(sx, y));
      }
    }
  }
  return icon;
}

// Cuts width / cx pictures, with at least 1: a strip 48 wide with cx 16 gives 3, and one only 10
// wide gives 1. It returns the index of the first one added, for example 2 when the list already
// held two. It returns -1 for an unknown list or a null image.
template <typename IsTransparent>
int AddStrip(HImageList list, const BitmapPtr& image, IsTransparent transparent) {
  ImageListRecord* l = Lookup(list);
  if (l == nullptr || !image) return -1;
  const int first = static_cast<int>(l->images.size());
  const int count = std::max(1, image->width() / l->cx);
  for (int i = 0; i < count; ++i) l->images.push_back(Cut(*l, *image, i, transparent));
  return first;
}

// A per-channel weighted average with integer truncation. For example, red 200 blended with red 0
// at 25% gives (200*75 + 0*25) / 100 = 150.
ColorRef Blend(ColorRef a, ColorRef b, int percent_b) {
  const auto mix = [&](int x, int y) { return (x * (100 - percent_b) + y * percent_b) / 100; };
  return Rgb(mix(RedOf(a), RedOf(b)), mix(GreenOf(a), GreenOf(b)), mix(BlueOf(a), BlueOf(b)));
}

}  // namespace

HImageList ImageList_Create(int cx, int cy, uint32_t flags, int /*initial*/, int /*grow*/) {
  // The initial and grow counts are unused; the vector grows as pictures are added.
  if (cx < 1 || cy < 1 || cx > 256 || cy > 256) return 0;
  ImageListTable& table = ImageLists();
  auto rec = std::make_unique<ImageListRecord>();
  rec->cx = cx;
  rec->cy = cy;
  rec->masked = (flags & ILC_MASK) != 0;
  const HImageList h = table.next++;
  table.lists[h] = std::move(rec);
  return h;
}

bool ImageList_Destroy(HImageList list) { return ImageLists().lists.erase(list) != 0; }

int ImageList_Add(HImageList list, const BitmapPtr& image, const BitmapPtr& mask) {
  const ImageListRecord* l = Lookup(list);
  // The mask counts only when the list was made with ILC_MASK and a mask is given; otherwise every
  // pixel is opaque. The mask is read at the same strip coordinates as the image.
  const bool use_mask = l != nullptr && l->masked && mask;
  return AddStrip(list, image, [&](int x, int y) {
    return use_mask && mask->Pixel(x, y) == kWhite;
  });
}

int ImageList_AddMasked(HImageList list, const BitmapPtr& image, ColorRef mask_color) {
  const ImageListRecord* l = Lookup(list);
  // Without ILC_MASK, pixels of mask_color are copied as ordinary colour.
  const bool use_mask = l != nullptr && l->masked;
  return AddStrip(list, image, [&](int x, int y) {
    return use_mask && image->Pixel(x, y) == mask_color;
  });
}

int ImageList_GetImageCount(HImageList list) {
  const ImageListRecord* l = Lookup(list);
  return l == nullptr ? 0 : static_cast<int>(l->images.size());
}

bool ImageList_GetIconSize(HImageList list, int* cx, int* cy) {
  const ImageListRecord* l = Lookup(list);
  if (l == nullptr) return false;
  if (cx != nullptr) *cx = l->cx;
  if (cy != nullptr) *cy = l->cy;
  return true;
}

// Removing one picture shifts every later picture down by one index.
bool ImageList_Remove(HImageList list, int index) {
  ImageListRecord* l = Lookup(list);
  if (l == nullptr) return false;
  if (index == -1) {
    l->images.clear();
    return true;
  }
  if (index < 0 || index >= static_cast<int>(l->images.size())) return false;
  l->images.erase(l->images.begin() + index);
  return true;
}

// An unknown handle also answers CLR_NONE, the same as a list with no background set.
ColorRef ImageList_SetBkColor(HImageList list, ColorRef color) {
  ImageListRecord* l = Lookup(list);
  if (l == nullptr) return CLR_NONE;
  const ColorRef old = l->background;
  l->background = color;
  return old;
}

bool ImageList_Draw(HImageList list, int index, Dc& dc, int x, int y, uint32_t style) {
  const ImageListRecord* l = Lookup(list);
  if (l == nullptr || index < 0 || index >= static_cast<int>(l->images.size())) return false;
  const Icon& icon = l->images[static_cast<size_t>(index)];
  // Draws the mask itself as the colour picture (white where transparent, black elsewhere) under a
  // fully opaque mask.
  if (style & ILD_MASK) {
    const Icon mask_only{icon.mask, std::make_shared<Bitmap>(l->cx, l->cy, kBlack, true)};
    return DrawIcon(dc, x, y, mask_only);
  }
  // The whole cell is filled before the picture is drawn, so the transparent parts show the
  // background.
  if (!(style & ILD_TRANSPARENT) && l->background != CLR_NONE) {
    const BrushPtr b = CreateSolidBrush(l->background);
    FillRect(dc, Rect{x, y, x + l->cx, y + l->cy}, *b);
  }
  // BLEND25 shares its bit with FOCUS, and BLEND50 with SELECTED. When both bits are set, 50%
  // wins.
  if (!(style & (ILD_BLEND50 | ILD_BLEND25))) return DrawIcon(dc, x, y, icon);
  const int percent = (style & ILD_BLEND50) ? 50 : 25;
  const ColorRef hl = GetSysColor(kColorHighlight);
  // The colour is cloned so that the stored picture keeps its colours; the mask is shared
  // unchanged.
  Icon blended{icon.color->Clone(), icon.mask};
  for (int py = 0; py < l->cy; ++py) {
    for (int px = 0; px < l->cx; ++px) {
      blended.color->SetPixel(px, py, Blend(icon.color->Pixel(px, py), hl, percent));
    }
  }
  return DrawIcon(dc, x, y, blended);
}

}  // namespace xb::gui
