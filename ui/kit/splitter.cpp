/*
 * Implements a draggable bar that resizes the sibling windows on either side of it. New registers
 * the window class, copies the options and places the bar. A press captures the mouse and
 * remembers where the bar was grabbed, and each move while captured calls SetPosition. SetPosition
 * clamps through Range, moves the bar, sets the adjoining edge of each before and after window,
 * then runs the changed callback; release ends the capture. before_ and after_ hold plain window
 * handles, and a handle that no longer names a window is skipped on each pass.
 */
#include "ui/kit/splitter.h"

#include <algorithm>
#include <limits>

#include "platform/gui/color.h"
#include "platform/gui/gdi.h"

namespace xb::ui {
namespace splitter {

// A window's rectangle in its parent's client area.
gui::Rect PlaceInParent(gui::Hwnd hwnd) {
  // GetWindowRect gives screen coordinates; mapping them into the parent's client area makes them
  // comparable with the bar's own nTop and nLeft.
  return gui::MapWindowRect(0, gui::GetParent(hwnd), gui::GetWindowRect(hwnd));
}

// Moves a neighbour: a kit control through its object, so that its own rectangle follows.
void Place(gui::Hwnd hwnd, const gui::Rect& r) {
  // Kit controls are moved through Move, which takes top before left, so their stored position
  // stays in step; any other window is moved directly.
  if (TControl* control = TControl::FromHwnd(hwnd)) {
    control->Move(r.top, r.left, r.Width(), r.Height());
    return;
  }
  gui::MoveWindow(hwnd, r.left, r.top, r.Width(), r.Height());
}

}  // namespace splitter

void RegisterSplitterClass() { TControl::RegisterKitClass(kSplitterClass); }

std::shared_ptr<TSplitter> TSplitter::New(ControlOwner* owner, const Options& o) {
  RegisterSplitterClass();
  auto bar = std::make_shared<TSplitter>();
  bar->oWnd = owner;
  bar->lVertical = o.vertical;
  // A negative margin becomes 0, and thickness and length below become at least 1, so the bar
  // always has a size.
  bar->nMargin = std::max(0, o.margin);
  bar->before_ = o.before;
  bar->after_ = o.after;
  bar->changed_ = o.changed;
  const int thickness = std::max(1, o.thickness);
  const int length = std::max(1, o.length);
  // Width and height swap with the direction: a vertical bar of thickness 4 and length 100 is 4
  // wide and 100 high.
  bar->PlaceAt(o.top, o.left, o.vertical ? thickness : length, o.vertical ? length : thickness,
               /*pixel=*/true);
  bar->nStyle = gui::WS_CHILD | gui::WS_VISIBLE;
  bar->oCursor = nullptr;
  bar->Register(bar);
  return bar;
}

const ClassInfo& TSplitter::Class() const {
  static const ClassInfo info = ClassInfo("TSPLITTER", &TControl::ControlClass())
                                    .Bind<&TSplitter::lVertical>("lVertical")
                                    .Bind<&TSplitter::nMargin>("nMargin");
  return info;
}

void TSplitter::SetNeighbours(std::vector<gui::Hwnd> before, std::vector<gui::Hwnd> after) {
  before_ = std::move(before);
  after_ = std::move(after);
}

void TSplitter::Paint(gui::Dc& dc) {
  gui::Rect r = gui::GetClientRect(hWnd);
  gui::FillRect(dc, r, *gui::GetSysColorBrush(gui::kColorBtnFace));
  gui::DrawEdge(dc, r, gui::kBdrRaisedInner, gui::kBfRect);
}

std::pair<int, int> TSplitter::Range() const {
  int lowest = 0;
  int highest = std::numeric_limits<int>::max();
  // Without an owner window the upper limit stays at the largest int, so only the after windows
  // bound it.
  if (oWnd != nullptr && oWnd->OwnerHwnd() != 0) {
    const gui::Rect client = gui::GetClientRect(oWnd->OwnerHwnd());
    // The bar must fit inside the client area: a 600-wide client and a 4-pixel bar allow a near
    // edge up to 596.
    highest = (lVertical ? client.right : client.bottom) - Thickness();
  }
  // Each window before keeps its near edge and at least the margin; each window after keeps its
  // far edge and at least the margin.
  for (gui::Hwnd h : before_) {
    if (!gui::IsWindow(h)) continue;
    const gui::Rect r = splitter::PlaceInParent(h);
    lowest = std::max(lowest, (lVertical ? r.left : r.top) + nMargin);
  }
  for (gui::Hwnd h : after_) {
    if (!gui::IsWindow(h)) continue;
    const gui::Rect r = splitter::PlaceInParent(h);
    highest = std::min(highest, (lVertical ? r.right : r.bottom) - nMargin - Thickness());
  }
  // When the limits cross, because the windows are too small for both margins, the range collapses
  // to lowest. Example: a before window with left 0 and margin 8 gives lowest 8; an after window
  // with right 400, margin 8 and bar 4 gives highest 388.
  return {lowest, std::max(lowest, highest)};
}

void TSplitter::SetPosition(int position) {
  const auto [lowest, highest] = Range();
  // Clamping happens before any window moves, so no neighbour is made narrower than the margin.
  position = std::clamp(position, lowest, highest);
  if (lVertical) {
    Move(nTop, position, Thickness(), nHeight());
  } else {
    Move(position, nLeft, nWidth(), Thickness());
  }
  // Before windows end exactly at the bar's near edge, and after windows start just past its far
  // edge; each keeps its other edge.
  const int far_edge = position + Thickness();
  for (gui::Hwnd h : before_) {
    if (!gui::IsWindow(h)) continue;
    gui::Rect r = splitter::PlaceInParent(h);
    (lVertical ? r.right : r.bottom) = position;
    splitter::Place(h, r);
  }
  for (gui::Hwnd h : after_) {
    if (!gui::IsWindow(h)) continue;
    gui::Rect r = splitter::PlaceInParent(h);
    (lVertical ? r.left : r.top) = far_edge;
    splitter::Place(h, r);
  }
  // Runs after every call, even when clamping left the position unchanged.
  if (changed_) changed_();
}

void TSplitter::SetLength(int length) {
  length = std::max(1, length);
  if (lVertical) {
    Move(nTop, nLeft, Thickness(), length);
  } else {
    Move(nTop, nLeft, length, Thickness());
  }
}

bool TSplitter::LButtonDown(int row, int col, gui::WParam) {
  // The grab offset, in the bar's own client coordinates, measured from the bar's near edge.
  grab_ = lVertical ? col : row;
  gui::SetCapture(hWnd);
  lCaptured = true;
  return true;
}

bool TSplitter::MouseMove(int row, int col, gui::WParam) {
  gui::SetCursor(gui::LoadCursor(lVertical ? gui::IDC_SIZEWE : gui::IDC_SIZENS));
  if (!lCaptured) return true;
  // The mouse in the bar's own client area: the bar follows it by as much as it moved.
  const int moved = (lVertical ? col : row) - grab_;
  if (moved != 0) SetPosition(Position() + moved);
  return true;
}

bool TSplitter::LButtonUp(int, int, gui::WParam) {
  // A release without a press on the bar is left unhandled (false).
  if (!lCaptured) return false;
  lCaptured = false;
  if (gui::GetCapture() == hWnd) gui::ReleaseCapture();
  return true;
}

}  // namespace xb::ui
