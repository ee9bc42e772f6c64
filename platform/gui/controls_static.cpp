/*
 * Paints a static control by the type bits of its style: filled or framed rectangles in system
 * colours, etched lines, owner drawing through WM_DRAWITEM to the parent, a bitmap or icon, or
 * text laid out by DrawText with flags taken from the style. Pictures live in a per-window
 * StaticState created on first use and are set only through the SetStatic functions below, each of
 * which drops the other kind of picture. With SS_NOTIFY clicks notify the parent; without it hit
 * tests answer HTTRANSPARENT so the mouse reaches what lies underneath.
 */
#include "platform/gui/controls.h"
#include "platform/gui/controls_common.h"

namespace xb::gui {
namespace {

using internal::ExtraOf;

// At most one of the two is set; when both were present the icon would be drawn.
struct StaticState : internal::WindowExtra {
  BitmapPtr image;
  IconPtr icon;
};

std::shared_ptr<StaticState> StaticStateOf(Hwnd hwnd) {
  auto s = ExtraOf<StaticState>(hwnd);
  if (!s && IsWindow(hwnd)) {
    s = std::make_shared<StaticState>();
    internal::SetExtra(hwnd, s);
  }
  return s;
}

void PaintStatic(Hwnd hwnd, Dc& dc) {
  const auto style = static_cast<uint32_t>(GetWindowLong(hwnd, GWL_STYLE));
  const uint32_t kind = style & SS_TYPEMASK;
  const Rect client = GetClientRect(hwnd);
  // Called before the switch, so the parent gets WM_CTLCOLORSTATIC on every paint, even for the
  // kinds that return without using the brush.
  const Brush* brush = internal::ControlColors(hwnd, dc, WM_CTLCOLORSTATIC);
  auto fill_sys = [&](int index) {
    const BrushPtr b = CreateSolidBrush(GetSysColor(index));
    FillRect(dc, client, *b);
  };
  auto frame_sys = [&](int index) {
    const BrushPtr b = CreateSolidBrush(GetSysColor(index));
    FrameRect(dc, client, *b);
  };
  switch (kind) {
    case SS_BLACKRECT: fill_sys(kColorWindowFrame); return;
    case SS_GRAYRECT: fill_sys(kColorBackground); return;
    case SS_WHITERECT: fill_sys(kColorWindow); return;
    case SS_BLACKFRAME: frame_sys(kColorWindowFrame); return;
    case SS_GRAYFRAME: frame_sys(kColorBackground); return;
    case SS_WHITEFRAME: frame_sys(kColorWindow); return;
    // A two-pixel etched line along the top edge; the vertical kind does the same down the left
    // edge.
    case SS_ETCHEDHORZ: {
      Rect r{client.left, client.top, client.right, client.top + 2};
      DrawEdge(dc, r, kEdgeEtched, kBfTop | kBfBottom);
      return;
    }
    case SS_ETCHEDVERT: {
      Rect r{client.left, client.top, client.left + 2, client.bottom};
      DrawEdge(dc, r, kEdgeEtched, kBfLeft | kBfRight);
      return;
    }
    case SS_ETCHEDFRAME: {
      Rect r = client;
      DrawEdge(dc, r, kEdgeEtched, kBfRect);
      return;
    }
    case SS_OWNERDRAW: {
      DrawItemStruct dis;
      dis.CtlType = 3;  // ODT_STATIC
      dis.CtlID = static_cast<uint32_t>(GetDlgCtrlID(hwnd));
      dis.itemAction = 1;  // ODA_DRAWENTIRE
      dis.hwndItem = hwnd;
      // hDC holds this local Dc's address, which is only valid during the WM_DRAWITEM call.
      dis.hDC = reinterpret_cast<uintptr_t>(&dc);
      dis.right = client.right;
      dis.bottom = client.bottom;
      SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LParam>(&dis));
      return;
    }
    default: break;
  }
  FillRect(dc, client, *brush);
  if (kind == SS_BITMAP || kind == SS_ICON) {
    auto state = StaticStateOf(hwnd);
    if (!state) return;
    // The size only matters for centring; an icon's is read from its colour bitmap.
    const Size size = state->icon && state->icon->color ? state->icon->color->size()
                      : state->image ? state->image->size() : Size{};
    int x = 0;
    int y = 0;
    // Example: a 100 x 40 client and a 32 x 32 bitmap give x = 34, y = 4. A picture larger than
    // the client gets negative offsets; without SS_CENTERIMAGE it sits at the top left.
    if (style & SS_CENTERIMAGE) {
      x = (client.Width() - size.cx) / 2;
      y = (client.Height() - size.cy) / 2;
    }
    if (state->icon) {
      DrawIcon(dc, x, y, *state->icon);
    } else if (state->image) {
      DrawBitmap(dc, *state->image, x, y);
    }
    return;
  }
  internal::SelectWindowFont(hwnd, dc);
  unsigned flags = kDtExpandTabs;
  // SS_CENTER and SS_RIGHT wrap words; SS_SIMPLE and SS_LEFTNOWORDWRAP keep one line; any other
  // kind wraps left-aligned.
  if (kind == SS_CENTER) flags |= kDtCenter | kDtWordBreak;
  else if (kind == SS_RIGHT) flags |= kDtRight | kDtWordBreak;
  else if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP) flags |= kDtSingleLine;
  else flags |= kDtWordBreak;
  if (style & SS_NOPREFIX) flags |= kDtNoPrefix;
  // Vertical centring needs a single line, so SS_CENTERIMAGE overrides word wrapping for text.
  if (style & SS_CENTERIMAGE) flags |= kDtVCenter | kDtSingleLine;
  const std::string text = GetWindowText(hwnd);
  Rect r = client;
  if (!IsWindowEnabled(hwnd)) {
    dc.SetTextColor(GetSysColor(kColorGrayText));
  }
  // With a null-style brush the text is drawn in transparent mode, so no opaque box is painted
  // behind the glyphs.
  if (dc.bk_mode() == kOpaque && brush->style() == BrushStyle::kNull) dc.SetBkMode(kTransparent);
  DrawText(dc, text, r, flags);
}

LResult OnPaint(Hwnd hwnd) {
  PaintStruct ps;
  Dc dc = BeginPaint(hwnd, &ps);
  PaintStatic(hwnd, dc);
  EndPaint(hwnd, ps);
  return 0;
}

LResult OnSetText(Hwnd hwnd, WParam wp, LParam lp) {
  // DefWindowProc stores the text; the repaint then shows it and its result is passed back.
  const LResult r = DefWindowProc(hwnd, WM_SETTEXT, wp, lp);
  InvalidateRect(hwnd, nullptr, true);
  return r;
}

LResult Redraw(Hwnd hwnd) {
  InvalidateRect(hwnd, nullptr, true);
  return 0;
}

bool Notifies(Hwnd hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY) != 0; }

LResult OnLeftButtonDown(Hwnd hwnd) {
  if (Notifies(hwnd)) internal::NotifyParent(hwnd, STN_CLICKED);
  return 0;
}

// Icons leave image null, so after an icon setter both STM_GETIMAGE and STM_GETICON answer 0.
LResult OnGetImage(Hwnd hwnd) {
  auto s = StaticStateOf(hwnd);
  return s && s->image ? reinterpret_cast<LResult>(s->image.get()) : 0;
}

LResult StaticProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  switch (msg) {
    case WM_PAINT: return OnPaint(hwnd);
    case WM_ERASEBKGND: return 1;  // painted with the text
    case WM_SETTEXT: return OnSetText(hwnd, wp, lp);
    case WM_ENABLE:
    case WM_SETFONT: return Redraw(hwnd);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST: return Notifies(hwnd) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN: return OnLeftButtonDown(hwnd);
    case STM_SETIMAGE:
    case STM_SETICON: return 0;  // pictures are set with SetStaticImage (the control owns them)
    case STM_GETIMAGE:
    case STM_GETICON: return OnGetImage(hwnd);
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

}  // namespace

// Replaces any picture, bitmap or icon; a null image leaves the control blank.
void SetStaticImage(Hwnd hwnd, BitmapPtr image) {
  auto s = StaticStateOf(hwnd);
  if (!s) return;
  s->image = std::move(image);
  s->icon = nullptr;
  InvalidateRect(hwnd, nullptr, true);
}

void SetStaticIconImage(Hwnd hwnd, IconPtr icon) {
  auto s = StaticStateOf(hwnd);
  if (!s) return;
  s->image = nullptr;
  s->icon = std::move(icon);
  InvalidateRect(hwnd, nullptr, true);
}

void SetStaticIcon(Hwnd hwnd, int idi) {
  auto s = StaticStateOf(hwnd);
  if (!s) return;
  s->image = nullptr;
  s->icon = LoadStockIcon(idi);
  InvalidateRect(hwnd, nullptr, true);
}

namespace internal {
void RegisterStaticClass() {
  WindowClass wc;
  wc.name = kStaticClass;
  wc.style = CS_GLOBALCLASS;
  wc.proc = StaticProc;
  RegisterClass(wc);
}
}  // namespace internal

}  // namespace xb::gui
