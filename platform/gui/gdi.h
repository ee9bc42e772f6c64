// The GDI-like drawing layer: device contexts over bitmaps, brushes, pens, fonts, text and
// shapes, block transfers, 3-D edges and the disabled look, with Windows' names, numbers and
// pixel rules, so that painting code reads as the system's painters are written.
//
// Pixel rules (what tests may rely on):
//  - Lines and fills are not antialiased; a Rect covers left..right-1 x top..bottom-1.
//  - LineTo draws from the current position up to, not including, the end point.
//  - Rectangle/Ellipse/RoundRect/Polygon are outlined with the pen and filled with the brush; the
//    outline of Rectangle(l, t, r, b) with a 1-pixel pen runs on l, t, r-1 and b-1.
//  - Text is drawn with grayscale antialiasing (edges of glyphs blend; probe away from them).
//  - Colours are 0x00BBGGRR numbers (color.h).
// Coordinates are logical: device = logical - window origin + viewport origin (MM_TEXT only; one
// logical unit is one pixel). A DC made for a window may add an origin and a clip rectangle of
// its own (the window's place in its surface); a DC's clip rectangle limits every operation.
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/color.h"
#include "platform/gui/font.h"
#include "platform/gui/geometry.h"

typedef struct _cairo cairo_t;

namespace xb::gui {

// ---------------------------------------------------------------------------------------------
// Brushes and pens. Immutable and shared: whoever holds the pointer keeps the object alive, so
// "DeleteObject" is letting the pointer go (a DC keeps what it has selected).

enum class BrushStyle { kSolid = 0, kNull = 1, kHatched = 2, kPattern = 3 };

// Hatch styles, Windows numbers (HS_*).
constexpr int kHsHorizontal = 0;
constexpr int kHsVertical = 1;
constexpr int kHsFDiagonal = 2;
constexpr int kHsBDiagonal = 3;
constexpr int kHsCross = 4;
constexpr int kHsDiagCross = 5;

class Brush {
 public:
  BrushStyle style() const { return style_; }
  ColorRef color() const { return color_; }  // solid and hatch colour
  int hatch() const { return hatch_; }
  const std::shared_ptr<const Bitmap>& pattern() const { return pattern_; }

  // The brush's colour at device pixel (x, y); hatch gaps give `background` (the DC's background
  // colour) and `*gap` = true so that a transparent-mode fill can leave them.
  ColorRef ColorAt(int x, int y, ColorRef background, bool* gap = nullptr) const;

  Brush(BrushStyle style, ColorRef color, int hatch, std::shared_ptr<const Bitmap> pattern)
      : style_(style), color_(color & 0xFFFFFF), hatch_(hatch), pattern_(std::move(pattern)) {}

 private:
  BrushStyle style_;
  ColorRef color_;
  int hatch_;
  std::shared_ptr<const Bitmap> pattern_;
};
using BrushPtr = std::shared_ptr<const Brush>;

BrushPtr CreateSolidBrush(ColorRef color);
BrushPtr CreateHatchBrush(int hatch_style, ColorRef color);
// Tiles the bitmap from the device origin (Windows CreatePatternBrush; the bitmap is copied).
BrushPtr CreatePatternBrush(const Bitmap& pattern);
// GetSysColorBrush: a solid brush of the system colour (a new brush each time the colour changed).
BrushPtr GetSysColorBrush(int index);

// Pen styles, Windows numbers (PS_*).
constexpr int kPsSolid = 0;
constexpr int kPsDash = 1;
constexpr int kPsDot = 2;
constexpr int kPsDashDot = 3;
constexpr int kPsDashDotDot = 4;
constexpr int kPsNull = 5;
constexpr int kPsInsideFrame = 6;

class Pen {
 public:
  Pen(int style, int width, ColorRef color)
      : style_(style), width_(width < 1 ? 1 : width), color_(color & 0xFFFFFF) {}
  int style() const { return style_; }
  int width() const { return width_; }  // at least 1
  ColorRef color() const { return color_; }

 private:
  int style_;
  int width_;
  ColorRef color_;
};
using PenPtr = std::shared_ptr<const Pen>;

// CreatePen. Dashed and dotted styles draw as such only 1 pixel wide (wider ones are solid, as on
// Windows).
PenPtr CreatePen(int style, int width, ColorRef color);

// Stock objects, Windows numbers (GetStockObject).
constexpr int kWhiteBrush = 0;
constexpr int kLtGrayBrush = 1;
constexpr int kGrayBrush = 2;
constexpr int kDkGrayBrush = 3;
constexpr int kBlackBrush = 4;
constexpr int kNullBrush = 5;  // also HOLLOW_BRUSH
constexpr int kWhitePen = 6;
constexpr int kBlackPen = 7;
constexpr int kNullPen = 8;
constexpr int kOemFixedFont = 10;
constexpr int kAnsiFixedFont = 11;
constexpr int kAnsiVarFont = 12;
constexpr int kSystemFont = 13;
constexpr int kDeviceDefaultFont = 14;
constexpr int kSystemFixedFont = 16;
constexpr int kDefaultGuiFont = 17;

// The stock object of that number and kind; nullptr when the number names another kind.
// DEFAULT_GUI_FONT is "MS Sans Serif" at height -11; SYSTEM_FONT "System" bold at height 16.
BrushPtr GetStockBrush(int object);
PenPtr GetStockPen(int object);
FontPtr GetStockFont(int object);

// Bitmaps. CreateCompatibleBitmap: a colour bitmap, black; CreateBitmap with 1 bit per pixel: a
// monochrome one (anything else is a colour bitmap).
BitmapPtr CreateBitmap(int width, int height, int bits_per_pixel = 32);

// ---------------------------------------------------------------------------------------------
// Device contexts.

constexpr int kTransparent = 1;  // SetBkMode
constexpr int kOpaque = 2;

// SetROP2 modes that line and shape drawing honour (Windows R2_* numbers).
constexpr int kR2Black = 1;
constexpr int kR2Not = 6;
constexpr int kR2XorPen = 7;
constexpr int kR2NopPen = 11;
constexpr int kR2CopyPen = 13;
constexpr int kR2White = 16;

// Mapping modes (only MM_TEXT is drawn; SetMapMode accepts others and keeps MM_TEXT).
constexpr int kMmText = 1;

// SetStretchBltMode modes (kept; StretchBlt always picks the nearest pixel).
constexpr int kBlackOnWhite = 1;
constexpr int kWhiteOnBlack = 2;
constexpr int kColorOnColor = 3;
constexpr int kHalftone = 4;

// SetTextAlign flags (TA_*): horizontal and vertical reference of TextOut.
constexpr unsigned kTaLeft = 0;
constexpr unsigned kTaTop = 0;
constexpr unsigned kTaUpdateCp = 1;
constexpr unsigned kTaRight = 2;
constexpr unsigned kTaCenter = 6;
constexpr unsigned kTaBottom = 8;
constexpr unsigned kTaBaseline = 24;

class Dc {
 public:
  // A DC drawing into `target` (a window's surface, or a paint of it): logical (0, 0) is at
  // `origin` of the surface and nothing is drawn outside `clip` (surface coordinates; none means
  // the whole surface). The DC shares the surface; it owns nothing else.
  static Dc ForSurface(BitmapPtr target, Point origin = {}, std::optional<Rect> clip = {});
  // A memory DC (CreateCompatibleDC): a 1 x 1 monochrome bitmap until one is selected.
  static Dc CreateCompatible(const Dc* like = nullptr);

  Dc(Dc&&) noexcept;
  Dc& operator=(Dc&&) noexcept;
  ~Dc();

  // Selection: each returns what was selected before. A memory DC takes any bitmap; selecting a
  // bitmap into a surface DC is refused (returns nullptr, nothing changes).
  BrushPtr SelectObject(BrushPtr brush);
  PenPtr SelectObject(PenPtr pen);
  FontPtr SelectObject(FontPtr font);
  BitmapPtr SelectObject(BitmapPtr bitmap);
  const BrushPtr& brush() const { return state_.brush; }
  const PenPtr& pen() const { return state_.pen; }
  const FontPtr& font() const { return state_.font; }
  // The bitmap drawn into (the surface for a surface DC).
  const BitmapPtr& bitmap() const { return target_; }

  // Attributes; each setter returns the previous value.
  ColorRef SetTextColor(ColorRef c);
  ColorRef SetBkColor(ColorRef c);
  int SetBkMode(int mode);  // kTransparent or kOpaque; others ignored (returns 0)
  int SetROP2(int mode);
  int SetMapMode(int mode);
  int SetStretchBltMode(int mode);
  unsigned SetTextAlign(unsigned align);
  ColorRef text_color() const { return state_.text_color; }
  ColorRef bk_color() const { return state_.bk_color; }
  int bk_mode() const { return state_.bk_mode; }
  int rop2() const { return state_.rop2; }
  int map_mode() const { return kMmText; }
  int stretch_mode() const { return state_.stretch_mode; }
  unsigned text_align() const { return state_.text_align; }

  Point SetViewportOrg(Point p);
  Point SetWindowOrg(Point p);
  Point viewport_org() const { return state_.viewport_org; }
  Point window_org() const { return state_.window_org; }
  Point current_position() const { return state_.current; }
  void SetCurrentPosition(Point p) { state_.current = p; }

  // Clipping, in logical coordinates at the time of the call. SelectClipRect(nullptr) removes
  // the DC's own clip (the window's clip stays). IntersectClipRect narrows it.
  void SelectClipRect(const Rect* r);
  void IntersectClipRect(const Rect& r);
  // The visible part in logical coordinates (Windows GetClipBox).
  Rect GetClipBox() const;

  // SaveDC / RestoreDC(-1): attributes, selections, origins and clip.
  int SaveDc();
  bool RestoreDc(int saved = -1);

  // Logical <-> device (surface) coordinates.
  Point ToDevice(Point p) const;
  Rect ToDevice(const Rect& r) const;

  // Internal: the cairo context on the target, device space, clipped; created on demand.
  cairo_t* Cairo();
  // Internal: the device clip (never larger than the target bitmap).
  Rect DeviceClip() const;
  // Internal: where hatches and patterns start, in device coordinates (the window's origin, as
  // Windows aligns brushes to the window's client area).
  Point BrushOrigin() const { return origin_; }

 private:
  struct State {
    BrushPtr brush;
    PenPtr pen;
    FontPtr font;
    ColorRef text_color = kBlack;
    ColorRef bk_color = kWhite;
    int bk_mode = kOpaque;
    int rop2 = kR2CopyPen;
    int stretch_mode = kBlackOnWhite;
    unsigned text_align = 0;
    Point viewport_org;
    Point window_org;
    Point current;
    bool has_clip = false;
    Rect clip;  // device coordinates
  };

  Dc();
  void DropCairo();

  BitmapPtr target_;
  bool memory_ = false;
  Point origin_;
  Rect base_clip_;  // device coordinates, within the target
  State state_;
  std::vector<State> saved_;
  cairo_t* cairo_ = nullptr;  // owned
  Rect cairo_clip_;           // the clip cairo_ was made with
};

// ---------------------------------------------------------------------------------------------
// Pixels, lines and shapes. They return false only for nonsense arguments (as Windows' BOOL).

ColorRef GetPixel(Dc& dc, int x, int y);   // kInvalidColor outside the clip or the surface
ColorRef SetPixel(Dc& dc, int x, int y, ColorRef c);  // the colour set, or kInvalidColor

Point MoveTo(Dc& dc, int x, int y);  // MoveToEx: returns the previous position
bool LineTo(Dc& dc, int x, int y);
bool Polyline(Dc& dc, std::span<const Point> points);
bool Polygon(Dc& dc, std::span<const Point> points);  // alternate (even-odd) fill
bool Rectangle(Dc& dc, int left, int top, int right, int bottom);
bool Ellipse(Dc& dc, int left, int top, int right, int bottom);
bool RoundRect(Dc& dc, int left, int top, int right, int bottom, int corner_w, int corner_h);

// Fills with the brush (its colour, hatch or pattern), no outline; a null brush draws nothing.
bool FillRect(Dc& dc, const Rect& r, const Brush& brush);
// A one-pixel frame in the brush.
bool FrameRect(Dc& dc, const Rect& r, const Brush& brush);
// Inverts the pixels' colours.
bool InvertRect(Dc& dc, const Rect& r);
// The dotted focus frame, drawn by XOR so that a second call removes it.
bool DrawFocusRect(Dc& dc, const Rect& r);

// Flood fills, Windows numbers for the type: kFloodFillBorder fills outward from (x, y) up to
// pixels of `color`; kFloodFillSurface fills the area of `color` that holds (x, y). With the DC's
// brush; false when the start pixel is outside the clip or already excluded.
constexpr int kFloodFillBorder = 0;
constexpr int kFloodFillSurface = 1;
bool ExtFloodFill(Dc& dc, int x, int y, ColorRef color, int type);
bool FloodFill(Dc& dc, int x, int y, ColorRef border);

// ---------------------------------------------------------------------------------------------
// Block transfers. Raster operations are Windows' ternary codes; every one of the 256 is
// honoured (pattern = the destination DC's brush, source, destination):
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
constexpr std::uint32_t kSrcPaint = 0x00EE0086;
constexpr std::uint32_t kSrcAnd = 0x008800C6;
constexpr std::uint32_t kSrcInvert = 0x00660046;
constexpr std::uint32_t kSrcErase = 0x00440328;
constexpr std::uint32_t kNotSrcCopy = 0x00330008;
constexpr std::uint32_t kNotSrcErase = 0x001100A6;
constexpr std::uint32_t kMergeCopy = 0x00C000CA;
constexpr std::uint32_t kMergePaint = 0x00BB0226;
constexpr std::uint32_t kPatCopy = 0x00F00021;
constexpr std::uint32_t kPatPaint = 0x00FB0A09;
constexpr std::uint32_t kPatInvert = 0x005A0049;
constexpr std::uint32_t kDstInvert = 0x00550009;
constexpr std::uint32_t kBlackness = 0x00000042;
constexpr std::uint32_t kWhiteness = 0x00FF0062;

// A colour source copied to a monochrome destination gives white where the source pixel equals
// the source DC's background colour, black elsewhere; a monochrome source copied to a colour
// destination gives the destination DC's text colour for black and background colour for white.
// `src` may be null for operations without a source (PATCOPY, BLACKNESS...).
bool BitBlt(Dc& dst, int x, int y, int w, int h, Dc* src, int sx, int sy, std::uint32_t rop);
// Nearest-pixel scaling; negative sizes mirror.
bool StretchBlt(Dc& dst, int x, int y, int w, int h, Dc* src, int sx, int sy, int sw, int sh,
                std::uint32_t rop);
bool PatBlt(Dc& dst, int x, int y, int w, int h, std::uint32_t rop);
// Copies (scaled) every source pixel except those of colour `transparent`.
bool TransparentBlt(Dc& dst, int x, int y, int w, int h, Dc& src, int sx, int sy, int sw, int sh,
                    ColorRef transparent);
// Draws a whole bitmap (no DC needed): SRCCOPY at (x, y), or with `transparent` left out.
bool DrawBitmap(Dc& dst, const Bitmap& bmp, int x, int y);
bool DrawBitmapTransparent(Dc& dst, const Bitmap& bmp, int x, int y, ColorRef transparent);

// Draws the icon's colour pixels where its mask is black (DrawIcon).
bool DrawIcon(Dc& dst, int x, int y, const Icon& icon);
// The same at cx x cy pixels, each taken from the nearest pixel of the icon (DrawIconEx).
bool DrawIconEx(Dc& dst, int x, int y, const Icon& icon, int cx, int cy);

// The system's stock icons, 32 x 32, by Windows number (LoadIcon(NULL, IDI_*)); nullptr for
// another number.
constexpr int kIdiApplication = 32512;
constexpr int kIdiHand = 32513;         // stop / error: a red disc with a white cross
constexpr int kIdiQuestion = 32514;     // a blue disc with a white "?"
constexpr int kIdiExclamation = 32515;  // a yellow triangle with a black "!"
constexpr int kIdiAsterisk = 32516;     // information: a blue disc with a white "i"
IconPtr LoadStockIcon(int idi);

// ---------------------------------------------------------------------------------------------
// Text. Texts are Windows-1252 bytes.

// TextOut at (x, y) by the DC's text alignment, font, text colour; an opaque background mode
// fills the text's cell with the background colour first.
bool TextOut(Dc& dc, int x, int y, std::string_view text);
// ExtTextOut options (ETO_*): opaque fills `rect` with the background colour; clipped limits the
// text to `rect`.
constexpr unsigned kEtoOpaque = 2;
constexpr unsigned kEtoClipped = 4;
bool ExtTextOut(Dc& dc, int x, int y, unsigned options, const Rect* rect, std::string_view text);

// {width, height} of the text on one line in the DC's font (GetTextExtentPoint32).
Size GetTextExtentPoint32(Dc& dc, std::string_view text);
TextMetrics GetTextMetrics(Dc& dc);

// DrawText flags, Windows numbers (DT_*).
constexpr unsigned kDtTop = 0x0;
constexpr unsigned kDtLeft = 0x0;
constexpr unsigned kDtCenter = 0x1;
constexpr unsigned kDtRight = 0x2;
constexpr unsigned kDtVCenter = 0x4;
constexpr unsigned kDtBottom = 0x8;
constexpr unsigned kDtWordBreak = 0x10;
constexpr unsigned kDtSingleLine = 0x20;
constexpr unsigned kDtExpandTabs = 0x40;
constexpr unsigned kDtTabStop = 0x80;
constexpr unsigned kDtNoClip = 0x100;
constexpr unsigned kDtExternalLeading = 0x200;
constexpr unsigned kDtCalcRect = 0x400;
constexpr unsigned kDtNoPrefix = 0x800;
constexpr unsigned kDtInternal = 0x1000;
constexpr unsigned kDtEditControl = 0x2000;
constexpr unsigned kDtPathEllipsis = 0x4000;
constexpr unsigned kDtEndEllipsis = 0x8000;
constexpr unsigned kDtModifyString = 0x10000;
constexpr unsigned kDtRtlReading = 0x20000;
constexpr unsigned kDtWordEllipsis = 0x40000;
constexpr unsigned kDtNoFullWidthCharBreak = 0x80000;
constexpr unsigned kDtHidePrefix = 0x100000;
constexpr unsigned kDtPrefixOnly = 0x200000;

// DrawText. Lines break at CR LF, LF or CR (not with kDtSingleLine); kDtWordBreak also breaks at
// blanks where a line would pass the right edge (a word longer than the line stays whole).
// Without kDtNoPrefix "&x" draws x underlined and "&&" draws "&". kDtVCenter and kDtBottom apply
// to single-line text only, as on Windows. With kDtCalcRect nothing is drawn and `r` gets the
// size the text needs (right = left + the widest line, bottom = top + the lines' height). Tabs
// expand to every 8 average characters with kDtExpandTabs. The text is clipped to `r` unless
// kDtNoClip. Returns the height of the text drawn (or measured).
int DrawText(Dc& dc, std::string_view text, Rect& r, unsigned flags);

// ---------------------------------------------------------------------------------------------
// Edges, the disabled look and frame controls.

// DrawEdge edges (EDGE_* / BDR_*) and flags (BF_*), Windows numbers.
constexpr unsigned kBdrRaisedOuter = 0x1;
constexpr unsigned kBdrSunkenOuter = 0x2;
constexpr unsigned kBdrRaisedInner = 0x4;
constexpr unsigned kBdrSunkenInner = 0x8;
constexpr unsigned kEdgeRaised = kBdrRaisedOuter | kBdrRaisedInner;
constexpr unsigned kEdgeSunken = kBdrSunkenOuter | kBdrSunkenInner;
constexpr unsigned kEdgeEtched = kBdrSunkenOuter | kBdrRaisedInner;
constexpr unsigned kEdgeBump = kBdrRaisedOuter | kBdrSunkenInner;
constexpr unsigned kBfLeft = 0x1;
constexpr unsigned kBfTop = 0x2;
constexpr unsigned kBfRight = 0x4;
constexpr unsigned kBfBottom = 0x8;
constexpr unsigned kBfTopLeft = kBfTop | kBfLeft;
constexpr unsigned kBfBottomRight = kBfBottom | kBfRight;
constexpr unsigned kBfRect = kBfLeft | kBfTop | kBfRight | kBfBottom;
constexpr unsigned kBfMiddle = 0x800;
constexpr unsigned kBfSoft = 0x1000;
constexpr unsigned kBfAdjust = 0x2000;
constexpr unsigned kBfFlat = 0x4000;
constexpr unsigned kBfMono = 0x8000;

// Draws the edge in the system colours (outer raised: 3-D light / dark shadow, inner raised: button
// highlight / button shadow; sunken the other way round). kBfMiddle fills the inside with the
// button face; kBfAdjust shrinks `r` to the inside.
bool DrawEdge(Dc& dc, Rect& r, unsigned edge, unsigned flags);

// DrawState kinds and states (DST_*, DSS_*).
constexpr unsigned kDstText = 0x1;
constexpr unsigned kDstPrefixText = 0x2;
constexpr unsigned kDstBitmap = 0x4;
constexpr unsigned kDssNormal = 0x0;
constexpr unsigned kDssUnion = 0x10;
constexpr unsigned kDssDisabled = 0x20;
constexpr unsigned kDssMono = 0x80;
constexpr unsigned kDssRight = 0x8000;

// DrawState of a text at (x, y) in a w x h box (0 = the text's own size). Disabled: the text in
// button highlight one pixel right and down, then in button shadow (the embossed look); mono: in
// the brush's colour.
bool DrawStateText(Dc& dc, const Brush* brush, std::string_view text, int x, int y, int w, int h,
                   unsigned flags);
// DrawState of a bitmap (drawn at its own size; w and h limit it when not 0). Disabled: every
// pixel that is not white is drawn embossed (highlight one pixel right and down, then shadow),
// white parts left out; mono: such pixels in the brush's colour (black without a brush).
bool DrawStateBitmap(Dc& dc, const Brush* brush, const Bitmap& bmp, int x, int y, int w, int h,
                     unsigned flags);

// DrawFrameControl kinds and states (DFC_*, DFCS_*), the few the controls need.
constexpr unsigned kDfcButton = 4;
constexpr unsigned kDfcsButtonCheck = 0x0;
constexpr unsigned kDfcsButtonRadio = 0x4;
constexpr unsigned kDfcsButtonPush = 0x10;
constexpr unsigned kDfcsInactive = 0x100;
constexpr unsigned kDfcsPushed = 0x200;
constexpr unsigned kDfcsChecked = 0x400;
bool DrawFrameControl(Dc& dc, Rect& r, unsigned type, unsigned state);

// Dialog units (Windows GetDialogBaseUnits for the system font: 8 x 16).
Size GetDialogBaseUnits();

}  // namespace xb::gui
