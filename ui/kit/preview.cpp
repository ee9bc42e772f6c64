#include "ui/kit/preview.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messagebox.h"
#include "platform/kit/print_device.h"
#include "platform/xbase/text.h"

namespace xb::ui {
namespace {

using namespace gui;

constexpr int kStripHeight = 30;  // the button strip, in pixels
constexpr int kMargin = 8;        // grey around the page
constexpr ColorRef kDesk = Rgb(128, 128, 128);
constexpr int kLineStep = 20;     // pixels a scroll-bar arrow moves the page

struct StripButton {
  int id;
  const char* caption;  // UTF-8
  int width;
};
constexpr StripButton kButtons[] = {
    {kPreviewFirst, "|<", 30},       {kPreviewPrevious, "<", 30}, {kPreviewNext, ">", 30},
    {kPreviewLast, ">|", 30},        {kPreviewZoom, "Zoom", 60},  {kPreviewPrint, "Imprimir", 70},
    {IDCANCEL, "Cerrar", 60},
};

class Preview {
 public:
  Preview(kit::TPrinter& printer, kit::PrintDevice& device)
      : printer_(printer), device_(device), pages_(device.page_count()) {}

  bool Run(Hwnd owner) {
    const Rect frame{40, 20, 40 + 720, 20 + 720};
    const Hwnd dlg = CreateDialogInMemory(
        Cp1252FromUtf8("Vista previa - ") + printer_.cDocument(),
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN | WS_VSCROLL |
            WS_HSCROLL,
        frame,
        CreateFont("MS Sans Serif", -11), owner,
        [this](Hwnd d, uint32_t m, WParam w, LParam l) { return Proc(d, m, w, l); });
    if (dlg == 0) return false;
    RunModalDialog(dlg);
    DestroyWindow(dlg);
    return printed_;
  }

 private:
  intptr_t Proc(Hwnd dlg, uint32_t msg, WParam w, LParam l) {
    const Point at{static_cast<int16_t>(LoWord(static_cast<uintptr_t>(l))),
                   static_cast<int16_t>(HiWord(static_cast<uintptr_t>(l)))};
    switch (msg) {
      case WM_INITDIALOG: return Init(dlg);
      case WM_PAINT: return Paint(dlg);
      case WM_ERASEBKGND: return 1;  // Paint covers everything below the strip
      case WM_KEYDOWN: return Key(static_cast<int>(w));
      case WM_GETDLGCODE:
        // The arrows move the page rather than the focus between the strip's buttons.
        SetWindowLong(dlg, DWL_MSGRESULT, DLGC_WANTARROWS);
        return 1;
      case WM_COMMAND: return Command(LoWord(w));
      case WM_SIZE:
        if (dlg_ != 0) ScrollTo(offset_.x, offset_.y);
        return 0;
      case WM_SETFOCUS: return 1;  // the window keeps the focus itself (no control regains it)
      case WM_HSCROLL: return Scrolled(SB_HORZ, LoWord(w));
      case WM_VSCROLL: return Scrolled(SB_VERT, LoWord(w));
      case WM_MOUSEWHEEL:
        ScrollTo(offset_.x, offset_.y - static_cast<int16_t>(HiWord(w)) / 120 * 3 * kLineStep);
        return 1;
      case WM_LBUTTONDOWN:
        // The page is taken by the mouse and moved with it (100 % only).
        if (fit_) return 0;
        dragging_ = true;
        drag_from_ = at;
        drag_offset_ = offset_;
        SetCapture(dlg);
        return 1;
      case WM_MOUSEMOVE:
        if (!dragging_) return 0;
        ScrollTo(drag_offset_.x - (at.x - drag_from_.x), drag_offset_.y - (at.y - drag_from_.y));
        return 1;
      case WM_LBUTTONUP:
        if (!dragging_) return 0;
        dragging_ = false;
        ReleaseCapture();
        return 1;
      default: return 0;
    }
  }

  intptr_t Init(Hwnd dlg) {
    dlg_ = dlg;
    int x = 4;
    for (const StripButton& b : kButtons) {
      CreateWindow(kButtonClass, Cp1252FromUtf8(b.caption), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                   x, 4, b.width, 22, dlg, b.id);
      x += b.width + 4;
    }
    CreateWindow(kStaticClass, "", WS_CHILD | WS_VISIBLE | SS_LEFT, x + 8, 8, 160, 16, dlg,
                 kPreviewPage);
    ShowPage(0);
    SetFocus(dlg);
    return 0;  // the window keeps the focus, so that the page keys reach it
  }

  void ShowPage(int page) {
    page_ = std::clamp(page, 0, std::max(0, pages_ - 1));
    SetDlgItemText(dlg_, kPreviewPage, Cp1252FromUtf8("Página ") + std::to_string(page_ + 1) +
                                           " de " + std::to_string(pages_));
    EnableWindow(GetDlgItem(dlg_, kPreviewFirst), page_ > 0);
    EnableWindow(GetDlgItem(dlg_, kPreviewPrevious), page_ > 0);
    EnableWindow(GetDlgItem(dlg_, kPreviewNext), page_ + 1 < pages_);
    EnableWindow(GetDlgItem(dlg_, kPreviewLast), page_ + 1 < pages_);
    ScrollTo(offset_.x, offset_.y);
  }

  // The page's picture at the current zoom: the whole page in the area below the strip, or
  // its real size on a 96-dot screen.
  BitmapPtr Picture() {
    const Rect client = GetClientRect(dlg_);
    int dpi = 96;
    if (fit_) {
      const BitmapPtr points = Rendered(page_, 72);  // one pixel per point: the page in points
      if (points == nullptr) return nullptr;
      const int room_w = client.Width() - 2 * kMargin;
      const int room_h = client.Height() - kStripHeight - 2 * kMargin;
      dpi = std::max(8, std::min(room_w * 72 / std::max(1, points->width()),
                                 room_h * 72 / std::max(1, points->height())));
    }
    return Rendered(page_, dpi);
  }
  BitmapPtr Rendered(int page, int dpi) {
    auto key = std::make_pair(page, dpi);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    if (cache_.size() > 8) cache_.clear();
    BitmapPtr b = device_.RenderPage(page, dpi);
    cache_[key] = b;
    return b;
  }

  // The room below the strip and the size of the page with its margins: the scroll ranges.
  Size View() const {
    const Rect client = GetClientRect(dlg_);
    return {client.Width(), std::max(0, client.Height() - kStripHeight)};
  }
  Size Content() {
    const BitmapPtr page = Picture();
    if (page == nullptr || fit_) return {0, 0};
    return {page->width() + 2 * kMargin, page->height() + 2 * kMargin};
  }
  // The page moved so that `x`, `y` of it (with its margins) is at the top left of the room,
  // kept within the page; the bars follow.
  void ScrollTo(int x, int y) {
    const Size view = View(), content = Content();
    offset_.x = std::clamp(x, 0, std::max(0, content.cx - view.cx));
    offset_.y = std::clamp(y, 0, std::max(0, content.cy - view.cy));
    ScrollInfo info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = std::max(0, content.cx - 1);
    info.nPage = static_cast<uint32_t>(content.cx > view.cx ? view.cx : content.cx + 1);
    info.nPos = offset_.x;
    SetScrollInfo(dlg_, SB_HORZ, info, true);
    info.nMax = std::max(0, content.cy - 1);
    info.nPage = static_cast<uint32_t>(content.cy > view.cy ? view.cy : content.cy + 1);
    info.nPos = offset_.y;
    SetScrollInfo(dlg_, SB_VERT, info, true);
    InvalidateRect(dlg_, nullptr, true);
  }
  intptr_t Scrolled(int bar, int code) {
    const Size view = View();
    const int page = bar == SB_HORZ ? view.cx : view.cy;
    int pos = bar == SB_HORZ ? offset_.x : offset_.y;
    ScrollInfo info;
    info.fMask = SIF_ALL;
    GetScrollInfo(dlg_, bar, &info);
    switch (code) {
      case SB_LINEUP: pos -= kLineStep; break;
      case SB_LINEDOWN: pos += kLineStep; break;
      case SB_PAGEUP: pos -= page; break;
      case SB_PAGEDOWN: pos += page; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: pos = info.nTrackPos; break;
      case SB_TOP: pos = 0; break;
      case SB_BOTTOM: pos = info.nMax; break;
      default: return 1;
    }
    if (bar == SB_HORZ) {
      ScrollTo(pos, offset_.y);
    } else {
      ScrollTo(offset_.x, pos);
    }
    return 1;
  }

  intptr_t Paint(Hwnd dlg) {
    PaintStruct ps;
    Dc dc = BeginPaint(dlg, &ps);
    const Rect client = GetClientRect(dlg);
    FillRect(dc, {0, kStripHeight, client.right, client.bottom}, *CreateSolidBrush(kDesk));
    if (const BitmapPtr page = Picture()) {
      const int room_w = client.Width() - 2 * kMargin;
      // A page narrower than the room stands in its middle; a wider one follows the bar.
      const int x = page->width() <= room_w ? kMargin + (room_w - page->width()) / 2
                                            : kMargin - offset_.x;
      const int y = kStripHeight + kMargin - (fit_ ? 0 : offset_.y);
      DrawBitmap(dc, *page, x, y);
      page_rect_ = {x, y, x + page->width(), y + page->height()};
    }
    // The strip last: a page moved up passes under it.
    FillRect(dc, {0, 0, client.right, kStripHeight}, *CreateSolidBrush(GetSysColor(kColorBtnFace)));
    EndPaint(dlg, ps);
    return 1;
  }

  intptr_t Key(int vk) {
    switch (vk) {
      case VK_PRIOR: ShowPage(page_ - 1); return 1;
      case VK_NEXT: ShowPage(page_ + 1); return 1;
      case VK_HOME: ShowPage(0); return 1;
      case VK_END: ShowPage(pages_ - 1); return 1;
      // At 100 % the arrows move the page as the scroll bars' arrows do.
      case VK_UP: return Scrolled(SB_VERT, SB_LINEUP);
      case VK_DOWN: return Scrolled(SB_VERT, SB_LINEDOWN);
      case VK_LEFT: return Scrolled(SB_HORZ, SB_LINEUP);
      case VK_RIGHT: return Scrolled(SB_HORZ, SB_LINEDOWN);
      default: return 0;
    }
  }

  intptr_t Command(int id) {
    switch (id) {
      case kPreviewFirst: ShowPage(0); break;
      case kPreviewPrevious: ShowPage(page_ - 1); break;
      case kPreviewNext: ShowPage(page_ + 1); break;
      case kPreviewLast: ShowPage(pages_ - 1); break;
      case kPreviewZoom:
        fit_ = !fit_;
        ScrollTo(0, 0);
        break;
      case kPreviewPrint: Print(); break;
      case IDCANCEL: EndDialog(dlg_, IDCANCEL); return 1;
      default: return 0;
    }
    SetFocus(dlg_);  // back from the button clicked, for the page keys
    return 1;
  }

  // A new document on the machine's printer with the preview's pages drawn as they were.
  void Print() {
    auto out = kit::TPrinter::New(printer_.cDocument());
    if (out->hDC() == 0 || out->device() == nullptr) {
      MessageBox(dlg_, "No hay impresora instalada.", "Imprimir", MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    for (int p = 0; p < pages_; ++p) {
      out->device()->SetLandscape(device_.PageIsLandscape(p));
      out->StartPage();
      out->device()->DrawPageOf(device_, p);
      out->EndPage();
    }
    printed_ = out->End();
    if (!printed_) {
      MessageBox(dlg_, out->last_status().ToString(), "Imprimir", MB_OK | MB_ICONEXCLAMATION);
    }
  }

  kit::TPrinter& printer_;
  kit::PrintDevice& device_;
  int pages_;
  int page_ = 0;
  bool fit_ = true;
  bool printed_ = false;
  Hwnd dlg_ = 0;
  Rect page_rect_;
  Point offset_;  // the part of the page (with its margins) scrolled out at the top and left
  bool dragging_ = false;
  Point drag_from_, drag_offset_;
  std::map<std::pair<int, int>, BitmapPtr> cache_;
};

}  // namespace

bool ShowPreview(kit::TPrinter& printer, Hwnd owner) {
  kit::PrintDevice* device = printer.device();
  if (device == nullptr || device->page_count() == 0) return false;
  return Preview(printer, *device).Run(owner);
}

void InstallPreview() {
  kit::SetPreviewHook([](kit::TPrinter& printer) { ShowPreview(printer, GetActiveWindow()); });
}

}  // namespace xb::ui
