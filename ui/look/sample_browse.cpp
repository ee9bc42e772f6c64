/*
 * Implements the "TWBrowse" window class that paints a sample browse: a header row, then rows of
 * sample cells, all in a given look. ShowSampleBrowse stores a copy of each sample in a map keyed
 * by window handle and invalidates the window. WM_PAINT looks the sample up again, or uses a
 * default one whose look comes from the live settings. WM_NCDESTROY drops the entry.
 * RegisterSampleBrowseClass must run first. Until it has registered the class itself, every window
 * counts as foreign: samples go to the installed shower, and SampleBrowseOf returns nullptr.
 */
#include "ui/look/sample_browse.h"

#include <algorithm>
#include <map>

#include "platform/gui/gdi.h"
#include "platform/gui/message.h"
#include "ui/look/appearance.h"

namespace xb::ui {
namespace {

// Holds one sample per window handle. Entries are added or replaced by ShowSampleBrowse and erased
// on WM_NCDESTROY. The function-local static is built on first use.
std::map<gui::Hwnd, SampleBrowse>& Samples() {
  static std::map<gui::Hwnd, SampleBrowse> samples;
  return samples;
}

// Whether the class "TWBrowse" is the one registered here.
bool& SampleClassIsOurs() {
  static bool ours = false;
  return ours;
}

// Numbers are truncated to int; any non-number gives the fallback.
int LookNumber(const Value& v, int fallback = 0) {
  return v.IsNumber() ? static_cast<int>(v.num()) : fallback;
}

// Uses the sample's own font, else the window's font. A null result leaves the DC's current font
// in place.
gui::FontPtr SampleFont(gui::Hwnd hwnd, const SampleBrowse& sample) {
  return sample.font != nullptr ? sample.font : gui::FontForWindow(hwnd);
}

// A negative extra height counts as 0. Example: a text height of 16 with extra 5 gives 21; with
// extra -3 it gives 16.
int RowHeightWith(gui::Dc& dc, const SampleBrowse& sample) {
  return gui::GetTextMetrics(dc).height + std::max(0, sample.look.extra_height);
}

// One row of cells: the pane filled, the texts left-justified, the grid of the look (each frame
// starts one pixel left of and above its cell, so neighbouring frames share their lines).
void PaintSampleRow(gui::Dc& dc, const SampleBrowse& s, int top, int height,
                    const std::vector<std::string>& texts, gui::ColorRef text, gui::ColorRef pane,
                    bool header) {
  // The number of columns follows headers, not texts. Texts past the last header are ignored, and
  // missing texts leave their cell blank. With column_width 50 the cells start at x = 0, 50 and
  // 100.
  int left = 0;
  for (std::size_t col = 0; col < s.headers.size(); ++col) {
    const gui::Rect cell{left, top, left + s.column_width, top + height};
    gui::FillRect(dc, cell, *gui::CreateSolidBrush(pane));
    dc.SetTextColor(text);
    // Text is inset 2 pixels from each side of the cell.
    gui::Rect box{cell.left + 2, cell.top, cell.right - 2, cell.bottom};
    if (col < texts.size()) {
      gui::DrawText(dc, texts[col], box,
                    gui::kDtLeft | gui::kDtVCenter | gui::kDtSingleLine | gui::kDtNoPrefix);
    }
    const gui::Rect frame{cell.left - 1, cell.top - 1, cell.right, cell.bottom};
    // The header row always gets solid frames, whatever line_style says; data rows get them only
    // for style 5.
    if (header || s.look.line_style == 5) {
      gui::FrameRect(dc, frame, *gui::CreateSolidBrush(static_cast<gui::ColorRef>(s.look.line_colour)));
    } else if (s.look.line_style == 4) {
      // The dotted pattern, every other pixel from the window's origin, so that the dots of
      // neighbouring frames fall on each other and their gaps stay open.
      gui::Bitmap dots(8, 8, pane);
      // Row y starts at x = y % 2, so row 0 has dots at 0, 2, 4, 6 and row 1 at 1, 3, 5, 7: a
      // checkerboard.
      for (int y = 0; y < 8; ++y) {
        for (int x = y % 2; x < 8; x += 2) dots.SetPixel(x, y, gui::kBlack);
      }
      gui::FrameRect(dc, frame, *gui::CreatePatternBrush(dots));
    }
    if (header) {
      // The raised edge sits inside the cell, one pixel short on the right and bottom.
      gui::Rect raised{cell.left, cell.top, cell.right - 1, cell.bottom - 1};
      gui::DrawEdge(dc, raised, gui::kBdrRaisedInner, gui::kBfRect);
    }
    left += s.column_width;
  }
}

void PaintSample(gui::Hwnd hwnd, gui::Dc& dc) {
  const auto found = Samples().find(hwnd);
  // Built fresh on every paint, so its look is read from the live settings at that moment.
  const SampleBrowse live;
  const SampleBrowse& s = found != Samples().end() ? found->second : live;
  const BrowseLook& l = s.look;
  const gui::Rect client = gui::GetClientRect(hwnd);
  gui::FillRect(dc, client, *gui::CreateSolidBrush(static_cast<gui::ColorRef>(l.pane)));
  // SaveDc and RestoreDc bracket the font and background-mode changes made for this paint.
  dc.SaveDc();
  if (const gui::FontPtr font = SampleFont(hwnd, s)) dc.SelectObject(font);
  dc.SetBkMode(gui::kTransparent);
  // Measured after the font is selected, so the row height matches the drawn text.
  const int height = RowHeightWith(dc, s);
  PaintSampleRow(dc, s, 0, height, s.headers, static_cast<gui::ColorRef>(l.header_text),
                 static_cast<gui::ColorRef>(l.header_back), true);
  // Data rows, then (flat look) empty rows down to the bottom so that the stripes and the grid
  // fill the client area. The first row is the current one.
  for (int row = 1, top = height; top < client.bottom; ++row, top += height) {
    // Rows count from 1 under the header. With rows = 7, rows 1 to 7 show the cells. Rows past
    // that are empty fillers, or, in the classic look, the loop stops there.
    const bool data = row <= s.rows;
    if (!data && s.classic) break;
    gui::ColorRef text = static_cast<gui::ColorRef>(l.text);
    gui::ColorRef pane = static_cast<gui::ColorRef>(l.pane);
    if (row == 1) {
      text = static_cast<gui::ColorRef>(l.focus_text);
      pane = static_cast<gui::ColorRef>(l.focus_back);
    } else if (l.alternate) {
      // Row 1 always takes the focus colours. After it, row 3 takes the odd colours and row 2 the
      // even ones.
      const bool odd = row % 2 == 1;
      text = static_cast<gui::ColorRef>(odd ? l.odd_text : l.even_text);
      pane = static_cast<gui::ColorRef>(odd ? l.odd_pane : l.even_pane);
    }
    // Filler rows get no texts but still get their pane colour and grid.
    PaintSampleRow(dc, s, top, height, data ? s.cells : std::vector<std::string>{}, text, pane,
                   false);
  }
  dc.RestoreDc();
}

gui::LResult SampleBrowseProc(gui::Hwnd hwnd, uint32_t msg, gui::WParam w, gui::LParam l) {
  switch (msg) {
    // Returning 1 skips the background erase; PaintSample fills the whole client area itself.
    case gui::WM_ERASEBKGND:
      return 1;
    case gui::WM_PAINT: {
      gui::PaintStruct ps;
      gui::Dc dc = gui::BeginPaint(hwnd, &ps);
      PaintSample(hwnd, dc);
      gui::EndPaint(hwnd, ps);
      return 0;
    }
    // The stored sample is dropped, then the message still goes on to DefWindowProc.
    case gui::WM_NCDESTROY:
      Samples().erase(hwnd);
      break;
    default:
      break;
  }
  return gui::DefWindowProc(hwnd, msg, w, l);
}

}  // namespace

// Line style and extra height fall back to 5. Every colour falls back to 0, which differs from
// several of the BrowseLook defaults.
BrowseLook LiveBrowseLook() {
  BrowseLook l;
  l.line_style = LookNumber(NLINESTYLE(), 5);
  l.alternate = LALTERCLR().AsLogical(true);
  l.line_colour = LookNumber(NXCLRLINE());
  l.header_text = LookNumber(NCLRFHDR());
  l.header_back = LookNumber(NCLRBHDR());
  l.focus_text = LookNumber(NCLRFOREFOCUS());
  l.focus_back = LookNumber(NCLRBACKFOCUS());
  l.text = LookNumber(NCLRTEXT());
  l.pane = LookNumber(NCLRPANE());
  l.odd_text = LookNumber(NCLRTROW1());
  l.odd_pane = LookNumber(NCLRPROW1());
  l.even_text = LookNumber(NCLRTROW2());
  l.even_pane = LookNumber(NCLRPROW2());
  l.extra_height = LookNumber(NHLINE(), 5);
  return l;
}

bool RegisterSampleBrowseClass() {
  // A second call does not register again. It returns true only if an earlier call of this
  // function registered the class, and false when another layer owns the name.
  if (gui::IsClassRegistered(kSampleBrowseClass)) return SampleClassIsOurs();
  gui::WindowClass wc;
  wc.name = kSampleBrowseClass;
  wc.style = gui::CS_HREDRAW | gui::CS_VREDRAW | gui::CS_DBLCLKS;
  wc.proc = SampleBrowseProc;
  SampleClassIsOurs() = gui::RegisterClass(wc);
  return SampleClassIsOurs();
}

SampleBrowseShower& SampleBrowseShowerSlot() {
  static SampleBrowseShower shower = nullptr;
  return shower;
}

void SetSampleBrowseShower(SampleBrowseShower shower) { SampleBrowseShowerSlot() = shower; }

void ShowSampleBrowse(gui::Hwnd hwnd, const SampleBrowse& sample) {
  // Windows that are gone, or of another class, are ignored.
  if (!gui::IsWindow(hwnd) || gui::GetClassName(hwnd) != std::string(kSampleBrowseClass)) return;
  if (!SampleClassIsOurs()) {
    if (SampleBrowseShowerSlot() != nullptr) SampleBrowseShowerSlot()(hwnd, sample);
    return;
  }
  // Replaces any earlier sample for this window with a copy.
  Samples()[hwnd] = sample;
  gui::InvalidateRect(hwnd, nullptr, true);
}

const SampleBrowse* SampleBrowseOf(gui::Hwnd hwnd) {
  if (!SampleClassIsOurs() || !gui::IsWindow(hwnd) ||
      gui::GetClassName(hwnd) != std::string(kSampleBrowseClass)) {
    return nullptr;
  }
  // Shared by every call. It is reset to a default sample whenever the window has no entry, so the
  // returned pointer's contents change on the next such call.
  static SampleBrowse live;
  const auto found = Samples().find(hwnd);
  if (found != Samples().end()) return &found->second;
  live = SampleBrowse();
  return &live;
}

int SampleBrowseRowHeight(gui::Hwnd hwnd) {
  const SampleBrowse* s = SampleBrowseOf(hwnd);
  if (s == nullptr) return 0;
  // Selects the same font PaintSample uses, so the height matches the painted rows.
  gui::Dc dc = gui::GetDC(hwnd);
  if (const gui::FontPtr font = SampleFont(hwnd, *s)) dc.SelectObject(font);
  return RowHeightWith(dc, *s);
}

}  // namespace xb::ui
