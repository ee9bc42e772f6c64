// Image lists: numbered handles to rows of same-sized pictures, each with a mask, drawn by index.
// Tree views and tab controls show their items' images from one. The names and numbers are
// Windows' (ImageList_Create, ILC_MASK, ILD_TRANSPARENT...). A handle lives until
// ImageList_Destroy or the runtime context's reset; a destroyed or unknown handle makes every
// call fail (-1, false or 0) without harm. GUI thread only.
#pragma once

#include <cstdint>

#include "platform/gui/bitmap.h"
#include "platform/gui/color.h"
#include "platform/gui/gdi.h"

namespace xb::gui {

using HImageList = uintptr_t;  // 0 = none

// ImageList_Create flags: ILC_MASK keeps a mask beside each picture; the colour depth is
// accepted and ignored (pictures are kept at 32 bits).
inline constexpr uint32_t ILC_MASK = 0x0001;
inline constexpr uint32_t ILC_COLOR = 0x0000;
inline constexpr uint32_t ILC_COLOR4 = 0x0004;
inline constexpr uint32_t ILC_COLOR8 = 0x0008;
inline constexpr uint32_t ILC_COLOR16 = 0x0010;
inline constexpr uint32_t ILC_COLOR24 = 0x0018;
inline constexpr uint32_t ILC_COLOR32 = 0x0020;
// ImageList_Draw styles.
inline constexpr uint32_t ILD_NORMAL = 0x0000;
inline constexpr uint32_t ILD_TRANSPARENT = 0x0001;
inline constexpr uint32_t ILD_BLEND25 = 0x0002;
inline constexpr uint32_t ILD_FOCUS = 0x0002;
inline constexpr uint32_t ILD_BLEND50 = 0x0004;
inline constexpr uint32_t ILD_SELECTED = 0x0004;
inline constexpr uint32_t ILD_MASK = 0x0010;

// A list of cx x cy pictures; 0 for sizes below 1 or above 256.
HImageList ImageList_Create(int cx, int cy, uint32_t flags, int initial, int grow);
bool ImageList_Destroy(HImageList list);
// Adds the pictures of a strip (its width a multiple of cx; a narrower one adds one picture,
// cut or padded with black). `mask` (optional, monochrome, same size): white = transparent.
// Returns the index of the first picture added, -1 on failure.
int ImageList_Add(HImageList list, const BitmapPtr& image, const BitmapPtr& mask);
// Adds a strip whose pixels of colour `mask_color` are transparent.
int ImageList_AddMasked(HImageList list, const BitmapPtr& image, ColorRef mask_color);
int ImageList_GetImageCount(HImageList list);
bool ImageList_GetIconSize(HImageList list, int* cx, int* cy);
bool ImageList_Remove(HImageList list, int index);  // -1 removes every picture
// Draws picture `index` with its top-left at (x, y): ILD_NORMAL paints the transparent parts
// with the list's background colour (CLR_NONE by default = left untouched, as
// ILD_TRANSPARENT), ILD_MASK the mask, ILD_SELECTED / ILD_FOCUS blend the picture with the
// highlight colour (50% / 25%).
bool ImageList_Draw(HImageList list, int index, Dc& dc, int x, int y, uint32_t style);
inline constexpr ColorRef CLR_NONE = 0xFFFFFFFF;
ColorRef ImageList_SetBkColor(HImageList list, ColorRef color);  // returns the previous one

}  // namespace xb::gui
