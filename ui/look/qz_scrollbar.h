// TQZScrllBar: a stand-alone scroll bar that never takes the keyboard focus (the tab strip's pair
// of arrow buttons). Everything but its construction is TScrollBar's: range, position, the line,
// page and thumb blocks, colours.
#pragma once

#include "ui/kit/scrollbar.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TQZScrllBar : public TScrollBar {
 public:
  // New(nRow = 0, nCol = 0, nMin = 0, nMax = 0, nPgStep = 1, lVertical = .T., oWnd, nWidth,
  //     nHeight, bUpAction, bDownAction, bPgUp, bPgDown, bPos, lPixel = .F., nClrText,
  //     nClrBack, cMsg, lUpdate = .F., bWhen, bValid, lDesign = .F.): rows x 14 and columns x 8
  //     unless lPixel; 16 x 100 when vertical, 100 x 17 when not, unless sizes are given; text
  //     colour system colour 5, back system colour 0; child and visible, never a tab stop. The
  //     window is made at once on a parent that has one (range set, position at the minimum),
  //     else when the parent dialog opens.
  static std::shared_ptr<TQZScrllBar> Make(Args args);

  const ClassInfo& Class() const override;
  static bool lRegistered;

 protected:
  uint32_t TabStop() const override { return 0; }
};

// Registers TQZSCRLLBAR (an object to send New to).
void RegisterQZScrollBarFunctions(FunctionTable& table);

}  // namespace xb::ui
