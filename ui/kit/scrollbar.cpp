/*
 * Implements TScrollBar in two modes: a child control with its own hWnd, made by New or ReDefine,
 * or a window's built-in bar, made by WinNew, where bar_window_ is set and hWnd stays 0. pos_
 * mirrors the position; SetRange and SetPos clamp it and push it to whichever target exists, and
 * GetPos prefers reading it back from the live bar. VScroll turns notification codes into GoUp,
 * GoDown, PageUp, PageDown or a direct position, each moving first and then running its script
 * block. ScrollBarClass exposes fields and methods to scripts, and RegisterScrollBarFunctions adds
 * the TSCROLLBAR constructor.
 */
#include "ui/kit/scrollbar.h"

#include <algorithm>

#include "platform/gui/controls.h"
#include "platform/gui/window.h"
#include "platform/xbase/function_table.h"

namespace xb::ui {

void TScrollBar::New(Args args) {
  oWnd = OwnerArg(args[6]);
  cCaption.clear();
  nMin = NumArg(args[2], 0);
  nMax = NumArg(args[3], 0);
  nPgStep = NumArg(args[4], 1);
  lVertical = args[5].AsLogical(true);
  bGoUp = args[9];
  bGoDown = args[10];
  bPageUp = args[11];
  bPageDown = args[12];
  bPos = args[13];
  cMsg = TextArg(args[17]);
  lUpdate = args[18].AsLogical(false);
  bWhen = args[19];
  bValid = args[20];
  lDesign = args[21].AsLogical(false);
  // Defaults of 16 x 100 when vertical and 100 x 17 when not, used unless sizes are given.
  const int width = NumArg(args[7], lVertical ? 16 : 100);
  const int height = NumArg(args[8], lVertical ? 100 : 17);
  PlaceAt(NumArg(args[0], 0), NumArg(args[1], 0), width, height, args[14].AsLogical(false));
  nStyle = gui::WS_CHILD | gui::WS_VISIBLE | TabStop() | (lVertical ? gui::SBS_VERT : gui::SBS_HORZ) |
           (lDesign ? gui::WS_CLIPSIBLINGS : 0);
  // Non-numeric colours fall back to the system window and scroll bar colours.
  SetColor(static_cast<gui::ColorRef>(args[15].AsNumber(gui::GetSysColor(gui::kColorWindow))),
           static_cast<gui::ColorRef>(args[16].AsNumber(gui::GetSysColor(gui::kColorScrollBar))));
  // The start position is only stored here; Default pushes it to the window once one exists.
  pos_ = nMin;
  Register(std::static_pointer_cast<TControl>(shared_from_this()));
}

void TScrollBar::ReDefine(Args args) {
  nId = NumArg(args[0], 0);
  nMin = NumArg(args[1], 0);
  nMax = NumArg(args[2], 0);
  nPgStep = NumArg(args[3], 1);
  lVertical = args[4].AsLogical(true);
  oWnd = OwnerArg(args[5]);
  nHelpId = NumArg(args[6], 0);
  bGoUp = args[7];
  bGoDown = args[8];
  bPageUp = args[9];
  bPageDown = args[10];
  bPos = args[11];
  lUpdate = args[12].AsLogical(false);
  ColorsFrom(args[13], args[14]);
  cMsg = TextArg(args[15]);
  bWhen = args[16];
  bValid = args[17];
  pos_ = nMin;
  // Only an owner can take the control; without one the bar stays unattached.
  if (oWnd != nullptr) oWnd->DefControl(std::static_pointer_cast<TControl>(shared_from_this()));
}

std::shared_ptr<TScrollBar> TScrollBar::WinNew(gui::Hwnd window, bool vertical, int min, int max,
                                               int page) {
  auto bar = std::make_shared<TScrollBar>();
  bar->lIsChild = false;
  bar->lVertical = vertical;
  bar->bar_window_ = window;
  bar->nPgStep = page;
  bar->pos_ = min;
  // pos_ is set to min first, so the clamp inside SetRange leaves it at min while range and
  // position go to the window's bar.
  bar->SetRange(min, max);
  return bar;
}

void TScrollBar::Default() {
  if (hWnd == 0) return;
  gui::SetScrollBarRange(hWnd, nMin, nMax, false);
  // The range is set without redraw, then the position with lReDraw, so at most one repaint
  // happens.
  gui::SetScrollBarPos(hWnd, pos_, lReDraw);
}

void TScrollBar::SetRange(int min, int max) {
  nMin = min;
  nMax = max;
  // min/max keep std::clamp's bounds ordered for a reversed range: SetRange(10, 0) with position
  // 15 gives clamp(15, 0, 10) = 10.
  pos_ = std::clamp(pos_, std::min(min, max), std::max(min, max));
  if (hWnd != 0) {
    gui::SetScrollBarRange(hWnd, min, max, lReDraw);
    gui::SetScrollBarPos(hWnd, pos_, lReDraw);
  } else if (bar_window_ != 0) {
    gui::SetScrollRange(bar_window_, WindowBar(), min, max, lReDraw);
    gui::SetScrollPos(bar_window_, WindowBar(), pos_, lReDraw);
  }
}

void TScrollBar::SetPos(int pos) {
  pos_ = std::clamp(pos, std::min(nMin, nMax), std::max(nMin, nMax));
  if (hWnd != 0) gui::SetScrollBarPos(hWnd, pos_, lReDraw);
  else if (bar_window_ != 0) gui::SetScrollPos(bar_window_, WindowBar(), pos_, lReDraw);
}

int TScrollBar::GetPos() const {
  if (hWnd != 0) return gui::GetScrollBarPos(hWnd);
  // A destroyed window falls back to the stored pos_.
  if (bar_window_ != 0 && gui::IsWindow(bar_window_)) return gui::GetScrollPos(bar_window_, WindowBar());
  return pos_;
}

void TScrollBar::GoUp() {
  // At nMin the position stays put, but bGoUp still runs.
  SetPos(GetPos() - 1);
  EvalIf(bGoUp);
}

void TScrollBar::GoDown() {
  SetPos(GetPos() + 1);
  EvalIf(bGoDown);
}

void TScrollBar::PageUp() {
  SetPos(GetPos() - nPgStep);
  EvalIf(bPageUp);
}

void TScrollBar::PageDown() {
  SetPos(GetPos() + nPgStep);
  EvalIf(bPageDown);
}

int TScrollBar::ThumbPos(int pos) const {
  // The notification carries the low 16 bits of the thumb's place; the bar knows all of it.
  gui::ScrollInfo si;
  si.fMask = gui::SIF_TRACKPOS;
  const gui::Hwnd bar = hWnd != 0 ? hWnd : bar_window_;
  // SB_CTL addresses the control itself; a window's own bar is addressed by SB_VERT or SB_HORZ. If
  // the query fails, the notification's value is used.
  if (bar == 0 || !gui::GetScrollInfo(bar, hWnd != 0 ? gui::SB_CTL : WindowBar(), &si)) return pos;
  // With a range of 0..70000 and the thumb let go at 70000 (0x11170), the notification carries
  // 0x1170 = 4464; the low bits match, so 70000 is returned. A program-sent 500 matches nothing
  // and stays 500.
  return (si.nTrackPos & 0xFFFF) == (pos & 0xFFFF) ? si.nTrackPos : pos;
}

void TScrollBar::VScroll(int code, int pos) {
  switch (code) {
    case gui::SB_LINEUP: GoUp(); break;
    case gui::SB_LINEDOWN: GoDown(); break;
    case gui::SB_PAGEUP: PageUp(); break;
    case gui::SB_PAGEDOWN: PageDown(); break;
    case gui::SB_THUMBPOSITION:
    case gui::SB_THUMBTRACK:
      SetPos(ThumbPos(pos));
      // bPos gets the clamped position read back, not the raw notification value.
      EvalIf(bPos, {Value::Int(GetPos())});
      break;
    case gui::SB_TOP:
      SetPos(nMin);
      EvalIf(bPos, {Value::Int(GetPos())});
      break;
    case gui::SB_BOTTOM:
      SetPos(nMax);
      EvalIf(bPos, {Value::Int(GetPos())});
      break;
    // Other codes, such as the end of a scroll, change nothing.
    default:
      break;
  }
}

const ClassInfo& TScrollBar::Class() const { return ScrollBarClass(); }

const ClassInfo& TScrollBar::ScrollBarClass() {
  static const ClassInfo info =
      ClassInfo("TSCROLLBAR", &TControl::ControlClass())
          .Bind<&TScrollBar::nMin>("nMin")
          .Bind<&TScrollBar::nMax>("nMax")
          .Bind<&TScrollBar::nPgStep>("nPgStep")
          .Bind<&TScrollBar::lVertical>("lVertical")
          .Bind<&TScrollBar::lReDraw>("lReDraw")
          .Bind<&TScrollBar::lIsChild>("lIsChild")
          .Bind<&TScrollBar::bGoUp>("bGoUp")
          .Bind<&TScrollBar::bGoDown>("bGoDown")
          .Bind<&TScrollBar::bPageUp>("bPageUp")
          .Bind<&TScrollBar::bPageDown>("bPageDown")
          .Bind<&TScrollBar::bPos>("bPos")
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    static_cast<TScrollBar&>(self).New(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("ReDefine",
                  [](Object& self, Args args) -> Value {
                    static_cast<TScrollBar&>(self).ReDefine(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("SetRange",
                  [](Object& self, Args args) -> Value {
                    // Missing or non-numeric bounds count as 0.
                    static_cast<TScrollBar&>(self).SetRange(NumArg(args[0], 0), NumArg(args[1], 0));
                    return {};
                  })
          .Method("SetPos",
                  [](Object& self, Args args) -> Value {
                    static_cast<TScrollBar&>(self).SetPos(NumArg(args[0], 0));
                    return {};
                  })
          .Method("GetPos",
                  [](Object& self, Args) -> Value { return Value::Int(static_cast<TScrollBar&>(self).GetPos()); })
          .Method("GoUp", [](Object& self, Args) -> Value {
            static_cast<TScrollBar&>(self).GoUp();
            return {};
          })
          .Method("GoDown", [](Object& self, Args) -> Value {
            static_cast<TScrollBar&>(self).GoDown();
            return {};
          })
          .Method("PageUp", [](Object& self, Args) -> Value {
            static_cast<TScrollBar&>(self).PageUp();
            return {};
          })
          .Method("PageDown", [](Object& self, Args) -> Value {
            static_cast<TScrollBar&>(self).PageDown();
            return {};
          });
  return info;
}

void RegisterScrollBarFunctions(FunctionTable& table) {
  // Gives an empty bar; a script call to New or ReDefine fills it in.
  table.Register("TSCROLLBAR",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TScrollBar>()); });
}

}  // namespace xb::ui
