/*
 * Records printed pages as vector drawings and turns them into a PDF or preview bitmaps. Each page
 * is a cairo recording surface sized in points, with a scale that makes one drawing unit one
 * device pixel at dpi_. Drawing calls start a page when none is open and do nothing after End.
 * EndPage moves the finished surface into pages_, and page_sizes_ keeps each page's size, since
 * the orientation can change between pages. End replays the pages into a PDF written beside the
 * target and then renamed. RenderPage replays one page into a bitmap. The destructor frees every
 * surface still owned.
 */
#include "platform/kit/print_device.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/os/env.h"
#include "platform/os/files.h"

namespace xb::kit {
namespace {

constexpr double kPointsPerInch = 72.0;
// 254 tenths of a millimetre make one inch.
constexpr double kTenthsMmPerInch = 254.0;

// Colour components from 0 to 255 are scaled into cairo's 0..1 range.
void SetSource(cairo_t* cr, gui::ColorRef c) {
  cairo_set_source_rgb(cr, gui::RedOf(c) / 255.0, gui::GreenOf(c) / 255.0,
                       gui::BlueOf(c) / 255.0);
}

void SetDash(cairo_t* cr, int style, double width) {
  // The dash unit is four times the pen width, with a minimum of 4. Example: width 2 and kPsDash
  // give 24 units on, 8 off.
  const double unit = std::max(1.0, width) * 4;
  switch (style) {
    case gui::kPsDash: {
      const double d[] = {3 * unit, unit};
      cairo_set_dash(cr, d, 2, 0);
      break;
    }
    case gui::kPsDot: {
      const double d[] = {unit, unit};
      cairo_set_dash(cr, d, 2, 0);
      break;
    }
    case gui::kPsDashDot: {
      const double d[] = {3 * unit, unit, unit, unit};
      cairo_set_dash(cr, d, 4, 0);
      break;
    }
    case gui::kPsDashDotDot: {
      const double d[] = {3 * unit, unit, unit, unit, unit, unit};
      cairo_set_dash(cr, d, 6, 0);
      break;
    }
    default:
      // Every other style draws solid.
      cairo_set_dash(cr, nullptr, 0, 0);
  }
}

}  // namespace

// A resolution of zero or below falls back to 600.
PrintDevice::PrintDevice(std::string pdf_path, int dpi, PaperSize paper)
    : pdf_path_(std::move(pdf_path)), dpi_(dpi > 0 ? dpi : 600), paper_(paper) {}

// The context is destroyed before the surface it draws on.
PrintDevice::~PrintDevice() {
  if (cr_ != nullptr) cairo_destroy(cr_);
  if (page_ != nullptr) cairo_surface_destroy(page_);
  for (cairo_surface_t* p : pages_) cairo_surface_destroy(p);
}

PrintDevice::PageSize PrintDevice::NextPageSize() const {
  // Example: A4 is 2100 / 254 * 72 = 595.28 by 841.89 points.
  const double w = paper_.width_tenths_mm / kTenthsMmPerInch * kPointsPerInch;
  const double h = paper_.height_tenths_mm / kTenthsMmPerInch * kPointsPerInch;
  // Landscape swaps width and height.
  return landscape_ ? PageSize{h, w} : PageSize{w, h};
}

int PrintDevice::HorzRes() const {
  // Truncated toward zero; A4 at 600 dpi gives 4960 by 7015.
  return static_cast<int>(NextPageSize().width_pt / kPointsPerInch * dpi_);
}
int PrintDevice::VertRes() const {
  return static_cast<int>(NextPageSize().height_pt / kPointsPerInch * dpi_);
}
int PrintDevice::HorzSizeMm() const {
  // Rounded to the nearest millimetre; A4 gives 210 by 297.
  return static_cast<int>(std::lround(NextPageSize().width_pt / kPointsPerInch * 25.4));
}
int PrintDevice::VertSizeMm() const {
  return static_cast<int>(std::lround(NextPageSize().height_pt / kPointsPerInch * 25.4));
}

void PrintDevice::StartPage() {
  // After End no further pages are started, so drawing calls see cr_ stay null.
  if (ended_) return;
  if (page_ != nullptr) EndPage();
  const PageSize size = NextPageSize();
  cairo_rectangle_t extents{0, 0, size.width_pt, size.height_pt};
  page_ = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  cr_ = cairo_create(page_);
  // One logical unit becomes 72 / dpi points, for example 0.12 points at 600 dpi.
  cairo_scale(cr_, kPointsPerInch / dpi_, kPointsPerInch / dpi_);
  // The size is stored when the page starts; pages_ gets the page's surface, at the same index,
  // when the page ends.
  page_sizes_.push_back(size);
}

void PrintDevice::EndPage() {
  if (page_ == nullptr) return;
  // Only the context goes; the recording surface moves into pages_, which then owns it.
  cairo_destroy(cr_);
  cr_ = nullptr;
  pages_.push_back(page_);
  page_ = nullptr;
}

cairo_t* PrintDevice::Page() {
  // Drawing with no open page starts one.
  if (cr_ == nullptr) StartPage();
  return cr_;
}

void PrintDevice::Say(int x, int y, std::string_view text, const gui::Font& font,
                      gui::ColorRef color, TextPad pad, std::optional<gui::ColorRef> background) {
  if (ended_) return;
  cairo_t* cr = Page();
  std::string clean;
  clean.reserve(text.size());
  // Control characters such as tab or carriage return are dropped before the text is measured and
  // drawn.
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x20) clean.push_back(c);
  }
  const int width = font.TextWidth(clean);
  // kRight takes x as the right edge; kCenter halves the width with integer division.
  if (pad == TextPad::kRight) x -= width;
  if (pad == TextPad::kCenter) x -= width / 2;
  // save/restore keeps the colour from carrying over to later drawing.
  cairo_save(cr);
  if (background.has_value()) {
    SetSource(cr, *background);
    // The background covers the text's width and the font's line height.
    cairo_rectangle(cr, x, y, width, font.metrics().height);
    cairo_fill(cr);
  }
  SetSource(cr, color);
  font.DrawLine(cr, x, y, clean);
  cairo_restore(cr);
}

void PrintDevice::Line(int x1, int y1, int x2, int y2, const gui::Pen& pen) {
  // A null pen returns before Page(), so it does not start a page.
  if (ended_ || pen.style() == gui::kPsNull) return;
  cairo_t* cr = Page();
  cairo_save(cr);
  SetSource(cr, pen.color());
  cairo_set_line_width(cr, pen.width());
  // Butt caps make the line end exactly at its endpoints.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  SetDash(cr, pen.style(), pen.width());
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void PrintDevice::Box(int left, int top, int right, int bottom, const gui::Pen* pen,
                      const gui::Brush* brush) {
  if (ended_) return;
  // The corners are normalised, so reversed coordinates draw the same box.
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  cairo_t* cr = Page();
  cairo_save(cr);
  // The fill is drawn first so that the outline lies over it.
  if (brush != nullptr && brush->style() != gui::BrushStyle::kNull) {
    SetSource(cr, brush->color());
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_fill(cr);
  }
  if (pen != nullptr && pen->style() != gui::kPsNull) {
    // As GDI's Rectangle: the outline lies inside the box.
    const double w = pen->width();
    SetSource(cr, pen->color());
    cairo_set_line_width(cr, w);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    SetDash(cr, pen->style(), w);
    // Example: a box from 0 to 100 with pen width 10 strokes a rectangle from 5 to 95, so the ink
    // covers 0 to 100.
    cairo_rectangle(cr, left + w / 2, top + w / 2, std::max(0.0, right - left - w),
                    std::max(0.0, bottom - top - w));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void PrintDevice::FillRect(int left, int top, int right, int bottom, gui::ColorRef color) {
  // A solid brush with no pen gives a fill with no outline.
  const gui::Brush brush(gui::BrushStyle::kSolid, color, 0, nullptr);
  Box(left, top, right, bottom, nullptr, &brush);
}

int PrintDevice::TextWidth(std::string_view text, const gui::Font& font) const {
  return font.TextWidth(text);
}

int PrintDevice::TextHeight(const gui::Font& font) const { return font.metrics().height; }

os::Status PrintDevice::End() {
  if (ended_) return os::Status::Ok();
  EndPage();
  ended_ = true;
  // With no path (a preview) or no pages, nothing is written and End succeeds.
  if (pdf_path_.empty() || pages_.empty()) return os::Status::Ok();
  const std::string temp = os::TempPathBeside(pdf_path_);
  // The first page's size is only the initial one; each page sets its own size before it is drawn.
  cairo_surface_t* pdf = cairo_pdf_surface_create(temp.c_str(), page_sizes_[0].width_pt,
                                                  page_sizes_[0].height_pt);
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    cairo_pdf_surface_set_size(pdf, page_sizes_[i].width_pt, page_sizes_[i].height_pt);
    cairo_t* cr = cairo_create(pdf);
    // Recorded pages are already in points, so they are painted unscaled.
    cairo_set_source_surface(cr, pages_[i], 0, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
  }
  cairo_surface_finish(pdf);
  const cairo_status_t status = cairo_surface_status(pdf);
  cairo_surface_destroy(pdf);
  // On failure the partial temporary file is removed. A write error whose parent folder does not
  // exist is reported as path not found.
  if (status != CAIRO_STATUS_SUCCESS) {
    (void)os::CurrentEnv().Erase(temp);
    // The folder is the path up to the last '/', or empty when the path has none.
    const bool missing_folder = status == CAIRO_STATUS_WRITE_ERROR &&
                                !os::CurrentEnv().FolderExists(pdf_path_.substr(
                                    0, pdf_path_.find_last_of('/') == std::string::npos
                                           ? 0
                                           : pdf_path_.find_last_of('/')));
    return os::Status::Error(missing_folder ? os::OsError::kPathNotFound : os::OsError::kWriteFault,
                             pdf_path_, std::string("PDF: ") + cairo_status_to_string(status));
  }
  // The finished PDF replaces the target in one step; when that fails, the temporary file is
  // removed.
  os::Status replaced = os::ReplaceFile(temp, pdf_path_);
  if (!replaced.ok()) (void)os::CurrentEnv().Erase(temp);
  return replaced;
}

bool PrintDevice::PageIsLandscape(int index) const {
  // Indices outside the recorded sizes answer false.
  if (index < 0 || static_cast<std::size_t>(index) >= page_sizes_.size()) return false;
  const PageSize size = page_sizes_[static_cast<std::size_t>(index)];
  return size.width_pt > size.height_pt;
}

void PrintDevice::DrawBitmap(int left, int top, int width, int height,
                             const gui::Bitmap& bitmap) {
  if (ended_ || width <= 0 || height <= 0) return;
  // Called before the bitmap's surface is read as the source.
  bitmap.Flush();
  cairo_t* cr = Page();
  cairo_save(cr);
  cairo_translate(cr, left, top);
  // Stretches the bitmap to the box; for example, 100 by 50 pixels into 200 by 200 scales by 2 and
  // 4.
  cairo_scale(cr, static_cast<double>(width) / bitmap.width(),
              static_cast<double>(height) / bitmap.height());
  cairo_set_source_surface(cr, bitmap.surface(), 0, 0);
  // Nearest-neighbour filtering keeps enlarged pixels sharp instead of blurred.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, bitmap.width(), bitmap.height());
  cairo_fill(cr);
  cairo_restore(cr);
}

void PrintDevice::DrawPageOf(const PrintDevice& other, int index) {
  // Only ended pages of `other` (those in pages_) can be drawn.
  if (ended_ || index < 0 || static_cast<std::size_t>(index) >= other.pages_.size()) return;
  cairo_t* cr = Page();
  cairo_save(cr);
  cairo_identity_matrix(cr);  // the recorded page is in points, as the page surface
  cairo_set_source_surface(cr, other.pages_[static_cast<std::size_t>(index)], 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

namespace {

// Below this resolution a page is drawn at kPageSupersample times it and then reduced: a glyph
// lands on a whole pixel of the surface it is drawn on, so on a small page the letters of a word
// would stand unevenly apart (up to a pixel each); reduced, they keep their spacing to a third.
constexpr int kSupersampleBelow = 96;
constexpr int kPageSupersample = 3;

gui::BitmapPtr DrawRecordedPage(cairo_surface_t* page, double width_pt, double height_pt,
                                int dpi) {
  // Pixel size at dpi; A4 at 72 dpi gives 595 by 842.
  const int w = static_cast<int>(std::lround(width_pt / kPointsPerInch * dpi));
  const int h = static_cast<int>(std::lround(height_pt / kPointsPerInch * dpi));
  auto bitmap = std::make_shared<gui::Bitmap>(w, h, gui::kWhite);
  cairo_t* cr = cairo_create(bitmap->surface());
  cairo_scale(cr, dpi / kPointsPerInch, dpi / kPointsPerInch);
  cairo_set_source_surface(cr, page, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Flushed and marked dirty so that the bitmap sees the pixels cairo wrote.
  cairo_surface_flush(bitmap->surface());
  bitmap->MarkDirty();
  return bitmap;
}

}  // namespace

gui::BitmapPtr PrintDevice::RenderPage(int index, int dpi) const {
  if (index < 0 || static_cast<std::size_t>(index) >= pages_.size()) return nullptr;
  const PageSize size = page_sizes_[static_cast<std::size_t>(index)];
  cairo_surface_t* page = pages_[static_cast<std::size_t>(index)];
  // At 96 dpi and above the page is drawn directly at the requested resolution.
  if (dpi >= kSupersampleBelow) return DrawRecordedPage(page, size.width_pt, size.height_pt, dpi);
  // Example: A4 at 48 dpi is drawn at 144 dpi (1191 by 1684) and then reduced to 397 by 561.
  const gui::BitmapPtr large =
      DrawRecordedPage(page, size.width_pt, size.height_pt, dpi * kPageSupersample);
  const int w = static_cast<int>(std::lround(size.width_pt / kPointsPerInch * dpi));
  const int h = static_cast<int>(std::lround(size.height_pt / kPointsPerInch * dpi));
  auto bitmap = std::make_shared<gui::Bitmap>(w, h, gui::kWhite);
  cairo_t* cr = cairo_create(bitmap->surface());
  // The scale maps the large bitmap exactly onto the small one.
  cairo_scale(cr, static_cast<double>(w) / large->width(),
              static_cast<double>(h) / large->height());
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(large->surface());
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);  // every pixel of the large page counts
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  cairo_pattern_destroy(pattern);
  cairo_destroy(cr);
  cairo_surface_flush(bitmap->surface());
  bitmap->MarkDirty();
  return bitmap;
}

}  // namespace xb::kit
