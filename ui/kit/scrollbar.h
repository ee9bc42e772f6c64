// TScrollBar: a stand-alone scroll bar on the window system's "ScrollBar" class. The owner hands
// it its WM_VSCROLL / WM_HSCROLL notifications (VScroll / HScroll): the arrows move the position
// one step and run bGoUp / bGoDown, the page areas move it nPgStep and run bPageUp / bPageDown,
// the thumb sets it and runs bPos with the new position (the bar's own 32-bit track position, not
// the notification's 16-bit word, so that ranges beyond 32767 land where the thumb was let go).
// The position always stays within nMin .. nMax. Colours are the bar's text and back colours.
#pragma once

#include "ui/kit/control.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TScrollBar : public TControl {
 public:
  // New(nRow, nCol, nMin, nMax, nPgStep, lVertical, oWnd, nWidth, nHeight, bUpAction,
  //     bDownAction, bPgUp, bPgDown, bPos, lPixel, nClrText, nClrBack, cMsg, lUpdate, bWhen,
  //     bValid, lDesign): rows x 14 and columns x 8 unless lPixel; 16 x 100 when vertical,
  //     100 x 17 when not, unless sizes are given; tab stop.
  void New(Args args);
  // ReDefine(nId, nMin, nMax, nPgStep, lVertical, oWnd, nHelpId, bUpAction, bDownAction, bPgUp,
  //          bPgDown, bPos, lUpdate, nClrText, nClrBack, cMsg, bWhen, bValid).
  void ReDefine(Args args);

  // WinNew(nMin, nMax, nPgStep, lVertical, oWnd): the window's own bar (its WS_VSCROLL or
  // WS_HSCROLL), not a control of its own: lIsChild is false and hWnd stays 0. The window hands
  // it the notifications of that bar (WM_VSCROLL / WM_HSCROLL without a control).
  static std::shared_ptr<TScrollBar> WinNew(gui::Hwnd window, bool vertical, int min = 0,
                                            int max = 0, int page = 1);

  const ClassInfo& Class() const override;
  static const ClassInfo& ScrollBarClass();
  std::string_view WndClassName() const override { return "ScrollBar"; }
  void Default() override;
  void VScroll(int code, int pos) override;
  void HScroll(int code, int pos) override { VScroll(code, pos); }

  void SetRange(int min, int max);
  void SetPos(int pos);
  int GetPos() const;
  void GoUp();
  void GoDown();
  void PageUp();
  void PageDown();

  int nMin = 0, nMax = 0, nPgStep = 1;
  bool lVertical = true;
  bool lReDraw = true;
  bool lIsChild = false;
  Value bGoUp, bGoDown, bPageUp, bPageDown, bPos;

 protected:
  bool Subclasses() const override { return true; }
  // The style of New: no tab stop for a bar that never takes the focus.
  virtual uint32_t TabStop() const { return gui::WS_TABSTOP; }
  // Where the thumb of a notification carrying `pos` (16 bits) is: the bar's 32-bit track
  // position when its low 16 bits are `pos`, else `pos` (a notification sent by the program).
  int ThumbPos(int pos) const;
  int pos_ = 0;
  gui::Hwnd bar_window_ = 0;  // the window whose own bar this is (WinNew), else 0
  int WindowBar() const { return lVertical ? gui::SB_VERT : gui::SB_HORZ; }
};

// Registers TSCROLLBAR.
void RegisterScrollBarFunctions(FunctionTable& table);

}  // namespace xb::ui
