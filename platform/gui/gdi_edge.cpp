// 3-D edges, the disabled (embossed) look and the frame controls, in the system colours of the
// classic look.
#include <algorithm>

#include "platform/gui/gdi.h"
#include "platform/gui/gdi_raster.h"

namespace xb::gui {
namespace {

void HLine(Dc& dc, int x0, int x1, int y, ColorRef c) {
  FillRect(dc, {x0, y, x1, y + 1}, *CreateSolidBrush(c));
}
void VLine(Dc& dc, int x, int y0, int y1, ColorRef c) {
  FillRect(dc, {x, y0, x + 1, y1}, *CreateSolidBrush(c));
}

// One ring of an edge: top and left in `tl`, then bottom and right in `br` over them (so the
// top-right and bottom-left corners take the bottom-right colour, as Windows draws them).
void Ring(Dc& dc, Rect& r, unsigned flags, ColorRef tl, ColorRef br) {
  if (flags & kBfTop) HLine(dc, r.left, r.right, r.top, tl);
  if (flags & kBfLeft) VLine(dc, r.left, r.top, r.bottom, tl);
  if (flags & kBfBottom) HLine(dc, r.left, r.right, r.bottom - 1, br);
  if (flags & kBfRight) VLine(dc, r.right - 1, r.top, r.bottom, br);
  if (flags & kBfTop) ++r.top;
  if (flags & kBfLeft) ++r.left;
  if (flags & kBfBottom) --r.bottom;
  if (flags & kBfRight) --r.right;
}

// A pixel that an embossed (disabled) picture keeps: one darker than three quarters of white.
// White and the light tints of a picture (paper, silver, pale yellow) are left out, so the
// picture shows by its outline and dark parts rather than as a grey block.
bool IsInk(std::uint32_t p) {
  const ColorRef c = ColorFromPixel(p);
  return RedOf(c) * 30 + GreenOf(c) * 59 + BlueOf(c) * 11 < 192 * 100;
}

// Draws the "ink" pixels (see IsInk) of bmp at (x, y) in colour c.
void Stamp(Dc& dc, const Bitmap& bmp, int x, int y, int w, int h, ColorRef c) {
  bmp.Flush();
  const Point d = dc.ToDevice(Point{x, y});
  raster::Writer out(dc);
  const std::uint32_t px = PixelFromColor(c);
  for (int j = 0; j < h && j < bmp.height(); ++j) {
    const std::uint32_t* row = bmp.Row(j);
    for (int i = 0; i < w && i < bmp.width(); ++i)
      if (IsInk(row[i])) out.Put(d.x + i, d.y + j, px);
  }
}

}  // namespace

bool DrawEdge(Dc& dc, Rect& r, unsigned edge, unsigned flags) {
  Rect inner = r;
  const unsigned outer = edge & (kBdrRaisedOuter | kBdrSunkenOuter);
  const unsigned in = edge & (kBdrRaisedInner | kBdrSunkenInner);
  if (flags & (kBfFlat | kBfMono)) {
    const ColorRef c = (flags & kBfMono) ? GetSysColor(kColorWindowFrame)
                                         : GetSysColor(kColorBtnShadow);
    if (outer != 0) Ring(dc, inner, flags, c, c);
    if (in != 0) {
      const ColorRef face = (flags & kBfMono) ? GetSysColor(kColorWindow)
                                              : GetSysColor(kColorBtnFace);
      Ring(dc, inner, flags, face, face);
    }
  } else {
    if (outer == kBdrRaisedOuter) {
      Ring(dc, inner, flags, GetSysColor(kColor3dLight), GetSysColor(kColor3dDkShadow));
    } else if (outer == kBdrSunkenOuter) {
      Ring(dc, inner, flags, GetSysColor(kColorBtnShadow), GetSysColor(kColorBtnHighlight));
    }
    if (in == kBdrRaisedInner) {
      Ring(dc, inner, flags, GetSysColor(kColorBtnHighlight), GetSysColor(kColorBtnShadow));
    } else if (in == kBdrSunkenInner) {
      Ring(dc, inner, flags, GetSysColor(kColor3dDkShadow), GetSysColor(kColor3dLight));
    }
  }
  if (flags & kBfMiddle) {
    FillRect(dc, inner,
             *GetSysColorBrush((flags & kBfMono) ? kColorWindow : kColorBtnFace));
  }
  if (flags & kBfAdjust) r = inner;
  return true;
}

bool DrawStateText(Dc& dc, const Brush* brush, std::string_view text, int x, int y, int w, int h,
                   unsigned flags) {
  const unsigned kind = flags & 0xF;
  unsigned dt = kDtSingleLine | kDtLeft | kDtTop | kDtNoClip;
  if (kind != kDstPrefixText) dt |= kDtNoPrefix;
  Rect box{x, y, x, y};
  if (w == 0 || h == 0) {
    Rect calc{0, 0, 0, 0};
    DrawText(dc, text, calc, dt | kDtCalcRect);
    if (w == 0) w = calc.Width();
    if (h == 0) h = calc.Height();
  }
  box.right = x + w;
  box.bottom = y + h;
  if (flags & kDssRight) {
    box = {x, y, x + w, y + h};
    dt |= kDtRight;
  }
  const int mode = dc.SetBkMode(kTransparent);
  const ColorRef saved = dc.text_color();
  if (flags & kDssDisabled) {
    Rect shifted = box.Offset(1, 1);
    dc.SetTextColor(GetSysColor(kColorBtnHighlight));
    DrawText(dc, text, shifted, dt);
    dc.SetTextColor(GetSysColor(kColorBtnShadow));
    DrawText(dc, text, box, dt);
  } else {
    if (flags & kDssMono) dc.SetTextColor(brush != nullptr ? brush->color() : kBlack);
    DrawText(dc, text, box, dt);
  }
  dc.SetTextColor(saved);
  dc.SetBkMode(mode);
  return true;
}

bool DrawStateBitmap(Dc& dc, const Brush* brush, const Bitmap& bmp, int x, int y, int w, int h,
                     unsigned flags) {
  if (w <= 0) w = bmp.width();
  if (h <= 0) h = bmp.height();
  if (flags & kDssDisabled) {
    Stamp(dc, bmp, x + 1, y + 1, w, h, GetSysColor(kColorBtnHighlight));
    Stamp(dc, bmp, x, y, w, h, GetSysColor(kColorBtnShadow));
  } else if (flags & kDssMono) {
    Stamp(dc, bmp, x, y, w, h, brush != nullptr ? brush->color() : kBlack);
  } else {
    Dc src = Dc::CreateCompatible(&dc);
    src.SelectObject(std::const_pointer_cast<Bitmap>(bmp.Clone()));
    BitBlt(dc, x, y, std::min(w, bmp.width()), std::min(h, bmp.height()), &src, 0, 0, kSrcCopy);
  }
  return true;
}

bool DrawFrameControl(Dc& dc, Rect& r, unsigned type, unsigned state) {
  if (type != kDfcButton) return false;
  const unsigned kind = state & 0xFF;
  if (kind == kDfcsButtonPush) {
    Rect box = r;
    DrawEdge(dc, box, (state & kDfcsPushed) ? kEdgeSunken : kEdgeRaised, kBfRect | kBfMiddle | kBfAdjust);
    return true;
  }
  // Check boxes and radio buttons: a 13 x 13 box at the left of r, centred vertically.
  const int size = 13;
  const int top = r.top + (r.Height() - size) / 2;
  Rect box{r.left, top, r.left + size, top + size};
  const ColorRef face = GetSysColor((state & (kDfcsInactive | kDfcsPushed)) ? kColorBtnFace
                                                                            : kColorWindow);
  const ColorRef mark = GetSysColor((state & kDfcsInactive) ? kColorBtnShadow : kColorWindowText);
  if (kind == kDfcsButtonRadio) {
    const BrushPtr old_brush = dc.SelectObject(CreateSolidBrush(face));
    const PenPtr old_pen = dc.SelectObject(CreatePen(kPsSolid, 1, GetSysColor(kColorBtnShadow)));
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    if (state & kDfcsChecked) {
      dc.SelectObject(CreateSolidBrush(mark));
      dc.SelectObject(GetStockPen(kNullPen));
      Ellipse(dc, box.left + 4, box.top + 4, box.left + 10, box.top + 10);
    }
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
    return true;
  }
  DrawEdge(dc, box, kEdgeSunken, kBfRect | kBfAdjust);
  FillRect(dc, box, *CreateSolidBrush(face));
  if (state & kDfcsChecked) {
    // The tick: a 7-pixel wide, 3-pixel thick check mark.
    const int x0 = box.left + 1, y0 = box.top + 3;
    static constexpr int kDrop[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i)
      FillRect(dc, {x0 + i, y0 + kDrop[i], x0 + i + 1, y0 + kDrop[i] + 3}, *CreateSolidBrush(mark));
  }
  return true;
}

}  // namespace xb::gui
