/*
 * Implements GDI-style brushes, pens, stock objects and device contexts over cairo surfaces. A
 * brush reports the color for any device pixel, tiling hatches on 8 x 8 cells and patterns on the
 * bitmap's size. A Dc holds a target bitmap, an origin and a base clip, plus a selection state
 * that SaveDc and RestoreDc stack. Logical points become device points through the window origin,
 * the viewport origin and the Dc origin. Cairo() creates the cairo context lazily and re-applies
 * the clip only when it has changed; selecting a new bitmap drops the context.
 */
#include "platform/gui/gdi.h"

#include <cairo.h>

#include <array>
#include <cassert>

namespace xb::gui {

// ---------------------------------------------------------------------------------------------
// Objects.

namespace {

// 8 x 8 hatch cells: whether (x, y) of the cell is on a hatch line.
bool OnHatch(int hatch, int x, int y) {
  // Masking keeps the cell coordinate within 0 to 7 for negative inputs too: -1 & 7 is 7.
  x &= 7;
  y &= 7;
  switch (hatch) {
    case kHsHorizontal: return y == 4;
    case kHsVertical: return x == 4;
    case kHsFDiagonal: return x == y;
    case kHsBDiagonal: return x == 7 - y;
    case kHsCross: return x == 4 || y == 4;
    case kHsDiagCross: return x == y || x == 7 - y;
    default: return false;
  }
}

int Mod(int a, int m) {
  // C++ % keeps the dividend's sign, so -1 % 8 is -1; adding m gives 7, which keeps pattern tiling
  // continuous left of and above zero.
  const int r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace

// *gap tells the caller that the brush leaves this pixel unpainted; null brushes and the off-line
// pixels of a hatch report a gap and return background.
ColorRef Brush::ColorAt(int x, int y, ColorRef background, bool* gap) const {
  if (gap != nullptr) *gap = false;
  switch (style_) {
    case BrushStyle::kSolid: return color_;
    case BrushStyle::kNull:
      if (gap != nullptr) *gap = true;
      return background;
    case BrushStyle::kHatched:
      if (OnHatch(hatch_, x, y)) return color_;
      if (gap != nullptr) *gap = true;
      return background;
    case BrushStyle::kPattern:
      return pattern_->Pixel(Mod(x, pattern_->width()), Mod(y, pattern_->height()));
  }
  return color_;
}

BrushPtr CreateSolidBrush(ColorRef color) {
  return std::make_shared<const Brush>(BrushStyle::kSolid, color, 0, nullptr);
}

BrushPtr CreateHatchBrush(int hatch_style, ColorRef color) {
  return std::make_shared<const Brush>(BrushStyle::kHatched, color, hatch_style, nullptr);
}

BrushPtr CreatePatternBrush(const Bitmap& pattern) {
  return std::make_shared<const Brush>(BrushStyle::kPattern, 0, 0, pattern.Clone());
}

BrushPtr GetSysColorBrush(int index) {
  static std::array<BrushPtr, kSysColorCount> brushes;
  // An out-of-range index gets a new solid brush of color 0 that is not cached.
  if (index < 0 || index >= kSysColorCount) return CreateSolidBrush(0);
  BrushPtr& b = brushes[static_cast<std::size_t>(index)];
  const ColorRef c = GetSysColor(index);
  // The cached brush is rebuilt when the system color changes; brushes handed out earlier keep the
  // old color.
  if (b == nullptr || b->color() != c) b = CreateSolidBrush(c);
  return b;
}

PenPtr CreatePen(int style, int width, ColorRef color) {
  return std::make_shared<const Pen>(style, width, color);
}

BrushPtr GetStockBrush(int object) {
  static const BrushPtr kBrushes[] = {
      CreateSolidBrush(Rgb(255, 255, 255)), CreateSolidBrush(Rgb(192, 192, 192)),
      CreateSolidBrush(Rgb(128, 128, 128)), CreateSolidBrush(Rgb(64, 64, 64)),
      CreateSolidBrush(Rgb(0, 0, 0)),
      std::make_shared<const Brush>(BrushStyle::kNull, 0, 0, nullptr)};
  // kBrushes is indexed directly by the stock constant, so the constants from kWhiteBrush to
  // kNullBrush must run in this array's order.
  if (object < kWhiteBrush || object > kNullBrush) return nullptr;
  return kBrushes[object];
}

PenPtr GetStockPen(int object) {
  static const PenPtr kWhiteP = CreatePen(kPsSolid, 1, Rgb(255, 255, 255));
  static const PenPtr kBlackP = CreatePen(kPsSolid, 1, 0);
  static const PenPtr kNull = CreatePen(kPsNull, 1, 0);
  switch (object) {
    case kWhitePen: return kWhiteP;
    case kBlackPen: return kBlackP;
    case kNullPen: return kNull;
    default: return nullptr;
  }
}

FontPtr GetStockFont(int object) {
  // Height -11 gives an 11-pixel em; "System" is in neither list, so it draws with Liberation
  // Sans.
  static const FontPtr kGui = CreateFont("MS Sans Serif", -11);
  static const FontPtr kSystem = CreateFont("System", 16, kFwBold);
  static const FontPtr kFixed = CreateFont("Courier New", 16);
  switch (object) {
    case kOemFixedFont:
    case kAnsiFixedFont:
    case kSystemFixedFont: return kFixed;
    case kAnsiVarFont:
    case kDefaultGuiFont: return kGui;
    case kSystemFont:
    case kDeviceDefaultFont: return kSystem;
    default: return nullptr;
  }
}

BitmapPtr CreateBitmap(int width, int height, int bits_per_pixel) {
  // Only 1 bit per pixel gives a monochrome bitmap; any other depth gives a color one.
  return std::make_shared<Bitmap>(width, height, kBlack, bits_per_pixel == 1);
}

// These fixed units do not depend on any font; DialogBaseUnits in font.cpp computes them from a
// font instead.
Size GetDialogBaseUnits() { return {8, 16}; }

// ---------------------------------------------------------------------------------------------
// Device contexts.

Dc::Dc() {
  state_.brush = GetStockBrush(kWhiteBrush);
  state_.pen = GetStockPen(kBlackPen);
  state_.font = GetStockFont(kSystemFont);
}

Dc Dc::ForSurface(BitmapPtr target, Point origin, std::optional<Rect> clip) {
  assert(target != nullptr);
  Dc dc;
  const Rect whole{0, 0, target->width(), target->height()};
  // An optional clip is narrowed to the target's bounds, so drawing can never address pixels
  // outside the bitmap.
  dc.base_clip_ = clip ? clip->Intersect(whole) : whole;
  dc.target_ = std::move(target);
  dc.origin_ = origin;
  return dc;
}

Dc Dc::CreateCompatible(const Dc*) {
  Dc dc;
  dc.memory_ = true;
  // One shared 1 x 1 monochrome bitmap stands in until a bitmap is selected, as Windows' stock one.
  static const BitmapPtr kDefaultBitmap = std::make_shared<Bitmap>(1, 1, kBlack, true);
  dc.target_ = kDefaultBitmap;
  dc.base_clip_ = {0, 0, 1, 1};
  return dc;
}

Dc::Dc(Dc&& o) noexcept
    : target_(std::move(o.target_)),
      memory_(o.memory_),
      origin_(o.origin_),
      base_clip_(o.base_clip_),
      state_(std::move(o.state_)),
      saved_(std::move(o.saved_)),
      cairo_(o.cairo_),
      cairo_clip_(o.cairo_clip_) {
  // Nulling the source's context leaves exactly one Dc to destroy it.
  o.cairo_ = nullptr;
}

Dc& Dc::operator=(Dc&& o) noexcept {
  if (this != &o) {
    // The context this Dc already holds is released before it takes over the other one's.
    DropCairo();
    target_ = std::move(o.target_);
    memory_ = o.memory_;
    origin_ = o.origin_;
    base_clip_ = o.base_clip_;
    state_ = std::move(o.state_);
    saved_ = std::move(o.saved_);
    cairo_ = o.cairo_;
    cairo_clip_ = o.cairo_clip_;
    o.cairo_ = nullptr;
  }
  return *this;
}

Dc::~Dc() { DropCairo(); }

void Dc::DropCairo() {
  if (cairo_ != nullptr) {
    cairo_destroy(cairo_);
    cairo_ = nullptr;
  }
}

BrushPtr Dc::SelectObject(BrushPtr brush) {
  // A null object changes nothing and returns null; otherwise the previous selection is returned.
  if (brush == nullptr) return nullptr;
  std::swap(brush, state_.brush);
  return brush;
}

PenPtr Dc::SelectObject(PenPtr pen) {
  if (pen == nullptr) return nullptr;
  std::swap(pen, state_.pen);
  return pen;
}

FontPtr Dc::SelectObject(FontPtr font) {
  if (font == nullptr) return nullptr;
  std::swap(font, state_.font);
  return font;
}

BitmapPtr Dc::SelectObject(BitmapPtr bitmap) {
  if (!memory_ || bitmap == nullptr) return nullptr;
  // The context is bound to the old target's surface, so it is dropped and rebuilt on the next
  // Cairo() call.
  DropCairo();
  base_clip_ = {0, 0, bitmap->width(), bitmap->height()};
  std::swap(bitmap, target_);
  return bitmap;
}

ColorRef Dc::SetTextColor(ColorRef c) {
  std::swap(c, state_.text_color);
  // Only the low 24 bits are stored; the previous color is returned as it was stored.
  state_.text_color &= 0xFFFFFF;
  return c;
}

ColorRef Dc::SetBkColor(ColorRef c) {
  std::swap(c, state_.bk_color);
  state_.bk_color &= 0xFFFFFF;
  return c;
}

int Dc::SetBkMode(int mode) {
  if (mode != kTransparent && mode != kOpaque) return 0;
  std::swap(mode, state_.bk_mode);
  return mode;
}

int Dc::SetROP2(int mode) {
  if (mode < 1 || mode > 16) return 0;
  std::swap(mode, state_.rop2);
  return mode;
}

// The mapping mode is ignored; logical units are always pixels.
int Dc::SetMapMode(int) { return kMmText; }

int Dc::SetStretchBltMode(int mode) {
  if (mode < kBlackOnWhite || mode > kHalftone) return 0;
  std::swap(mode, state_.stretch_mode);
  return mode;
}

unsigned Dc::SetTextAlign(unsigned align) {
  std::swap(align, state_.text_align);
  return align;
}

Point Dc::SetViewportOrg(Point p) {
  std::swap(p, state_.viewport_org);
  return p;
}

Point Dc::SetWindowOrg(Point p) {
  std::swap(p, state_.window_org);
  return p;
}

Point Dc::ToDevice(Point p) const {
  // With window origin (10, 0), viewport origin (0, 0) and Dc origin (5, 5), the logical point
  // (12, 3) becomes device point (7, 8).
  return {p.x - state_.window_org.x + state_.viewport_org.x + origin_.x,
          p.y - state_.window_org.y + state_.viewport_org.y + origin_.y};
}

Rect Dc::ToDevice(const Rect& r) const {
  const Point a = ToDevice(Point{r.left, r.top});
  return {a.x, a.y, a.x + r.Width(), a.y + r.Height()};
}

void Dc::SelectClipRect(const Rect* r) {
  if (r == nullptr) {
    state_.has_clip = false;
    return;
  }
  state_.has_clip = true;
  // The clip is kept in device coordinates, so moving the origins afterwards does not move it.
  state_.clip = ToDevice(*r);
}

void Dc::IntersectClipRect(const Rect& r) {
  const Rect d = ToDevice(r);
  state_.clip = state_.has_clip ? state_.clip.Intersect(d) : d;
  state_.has_clip = true;
}

Rect Dc::DeviceClip() const {
  return state_.has_clip ? base_clip_.Intersect(state_.clip) : base_clip_;
}

Rect Dc::GetClipBox() const {
  const Rect d = DeviceClip();
  const Point o = ToDevice(Point{0, 0});
  // The device clip is moved back into logical coordinates by subtracting the device position of
  // logical (0, 0).
  return d.Offset(-o.x, -o.y);
}

int Dc::SaveDc() {
  saved_.push_back(state_);
  // The returned depth starts at 1 and is the number RestoreDc takes to return to this state.
  return static_cast<int>(saved_.size());
}

bool Dc::RestoreDc(int saved) {
  if (saved_.empty()) return false;
  std::size_t keep;
  // A negative value pops that many levels; a positive n restores the state saved by the call that
  // returned n. With three saves, -1 restores saved_[2] and 2 restores saved_[1], and either way
  // that entry and all later ones are dropped.
  if (saved < 0) {
    if (static_cast<std::size_t>(-saved) > saved_.size()) return false;
    keep = saved_.size() - static_cast<std::size_t>(-saved);
  } else {
    if (saved == 0 || static_cast<std::size_t>(saved) > saved_.size()) return false;
    keep = static_cast<std::size_t>(saved) - 1;
  }
  state_ = saved_[keep];
  saved_.resize(keep);
  return true;
}

cairo_t* Dc::Cairo() {
  const Rect clip = DeviceClip();
  if (cairo_ == nullptr) {
    cairo_ = cairo_create(target_->surface());
    // Antialiasing is turned off so shapes cover whole pixels, as GDI draws them.
    cairo_set_antialias(cairo_, CAIRO_ANTIALIAS_NONE);
    // An impossible clip forces the first comparison below to install the real clip.
    cairo_clip_ = Rect{-1, -1, -1, -1};
  }
  if (!(clip == cairo_clip_)) {
    cairo_reset_clip(cairo_);
    cairo_rectangle(cairo_, clip.left, clip.top, clip.Width(), clip.Height());
    cairo_clip(cairo_);
    cairo_clip_ = clip;
  }
  return cairo_;
}

}  // namespace xb::gui
