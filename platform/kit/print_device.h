// PrintDevice: the printer's page surface. Pages are drawn at logical coordinates (one logical
// unit is one device pixel at the device's resolution, Windows' MM_TEXT on a printer DC) with the
// window system's fonts, pens and brushes, and kept as vector pages: a PDF file for a printer or
// a file, pages in memory for a preview. Text stays text in the PDF (it can be searched and
// copied), in the same faces and with the same whole-unit character advances as on screen, so a
// report measured with TextWidth prints where it was measured.
//
// A page's paper size and orientation are taken when the page starts: SetLandscape between
// pages turns the pages that follow.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/color.h"
#include "platform/gui/font.h"
#include "platform/gui/gdi.h"
#include "platform/os/status.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace xb::kit {

// Paper sizes in tenths of a millimetre (portrait).
struct PaperSize {
  int width_tenths_mm = 2100;
  int height_tenths_mm = 2970;
};
inline constexpr PaperSize kPaperA4{2100, 2970};
inline constexpr PaperSize kPaperLetter{2159, 2794};

// Text alignment of Say relative to x.
enum class TextPad { kLeft = 0, kRight = 1, kCenter = 2 };

class PrintDevice {
 public:
  // Pages are written to the PDF file `pdf_path` (a Linux path) when the device ends; an empty
  // path keeps them in memory only (a preview). `dpi` is the logical resolution.
  PrintDevice(std::string pdf_path, int dpi = 600, PaperSize paper = kPaperA4);
  ~PrintDevice();
  PrintDevice(const PrintDevice&) = delete;
  PrintDevice& operator=(const PrintDevice&) = delete;

  int dpi() const { return dpi_; }
  bool landscape() const { return landscape_; }
  // Takes effect at the next StartPage.
  void SetLandscape(bool landscape) { landscape_ = landscape; }
  void SetPaper(PaperSize paper) { paper_ = paper; }
  // The printable page in logical units and in millimetres, as the next page will have it
  // (Windows' HORZRES, VERTRES, HORZSIZE, VERTSIZE).
  int HorzRes() const;
  int VertRes() const;
  int HorzSizeMm() const;
  int VertSizeMm() const;

  // Pages. StartPage on a started page ends it first; drawing outside a page starts one.
  void StartPage();
  void EndPage();
  bool in_page() const { return page_ != nullptr; }
  // Pages ended so far.
  int page_count() const { return static_cast<int>(page_sizes_.size()); }

  // Drawing, at logical coordinates of the current page. Text is Windows-1252.
  void Say(int x, int y, std::string_view text, const gui::Font& font,
           gui::ColorRef color = gui::kBlack, TextPad pad = TextPad::kLeft,
           std::optional<gui::ColorRef> background = std::nullopt);
  void Line(int x1, int y1, int x2, int y2, const gui::Pen& pen);
  // Outline with `pen` (none: no outline) and fill with `brush` (none: hollow).
  void Box(int left, int top, int right, int bottom, const gui::Pen* pen,
           const gui::Brush* brush = nullptr);
  void FillRect(int left, int top, int right, int bottom, gui::ColorRef color);
  // Draws `bitmap` stretched into the box of `width` x `height` at (left, top).
  void DrawBitmap(int left, int top, int width, int height, const gui::Bitmap& bitmap);
  // Text measures in logical units (the font's own: the same as on screen at that size).
  int TextWidth(std::string_view text, const gui::Font& font) const;
  int TextHeight(const gui::Font& font) const;

  // Ends the last page and writes the PDF (when a path was given): the file appears complete or
  // not at all (written beside it, then renamed). Idempotent.
  os::Status End();
  bool ended() const { return ended_; }
  const std::string& pdf_path() const { return pdf_path_; }

  // Whether ended page `index` is wider than high (false for a page that does not exist).
  bool PageIsLandscape(int index) const;
  // Draws ended page `index` of `other` onto the current page (started when needed), as it was
  // drawn there: the preview's pages sent to a printer. Nothing for a page that does not exist.
  void DrawPageOf(const PrintDevice& other, int index);

  // Draws page `index` (0-based, ended pages only) into a bitmap at `dpi` dots per inch, white
  // paper, for a preview or a test. Below 96 dots per inch the page is drawn larger and reduced,
  // so that the letters of its texts keep their spacing. nullptr for a page that does not exist.
  gui::BitmapPtr RenderPage(int index, int dpi) const;

 private:
  struct PageSize {
    double width_pt;
    double height_pt;
  };
  PageSize NextPageSize() const;
  cairo_t* Page();

  std::string pdf_path_;
  int dpi_;
  PaperSize paper_;
  bool landscape_ = false;
  bool ended_ = false;
  cairo_surface_t* page_ = nullptr;  // recording surface of the current page, owned
  cairo_t* cr_ = nullptr;            // on page_, owned
  std::vector<cairo_surface_t*> pages_;  // ended pages, owned
  std::vector<PageSize> page_sizes_;
};

}  // namespace xb::kit
