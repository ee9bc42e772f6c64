// The hosting product's controls, as a program without a host makes them: each constructor the
// framework calls by name makes a plain control of ours that does what its arguments say. A
// hosting product replaces any of them by registering its own function under the same name after
// the framework's modules.
//
//   THLINE()       an object to send New or ReDefine to: a horizontal line of one colour.
//   TSEPSAY()      an object to send New to: a separator label, an etched horizontal rule with an
//                  optional text at its left.
//   TSAYTRANSPEX() an object to send ReDefine to: a label of a dialog template drawn without a
//                  background of its own (the dialog's shows through).
//   NEWBAR2010(cBitmap, cToolTip, bAction, lGroup, oBar, bWhen, cCaption, cAction): a button of
//                  the bar (TBtnBmp:NewBar); the new button.
// The host's balloon TC5TOOLTIP is the window layer's; its web control TACTIVEX the panel link's.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/color.h"
#include "ui/kit/control.h"
#include "ui/kit/say.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

inline constexpr const char* kHLineClass = "THLine";
inline constexpr const char* kSepSayClass = "TSepSay";

// A horizontal line, 1 pixel thick, in nClrLine across the whole width of the control, at its
// vertical middle; the rest of the control is the owner's pane colour.
class THLine : public TControl {
 public:
  // New(nRow, nCol, nWidth, oWnd, nClrLine, [nHeight = 1]), pixels: made at once on an owner with
  // a window, else when its dialog starts.
  void New(int row, int col, int width, ControlOwner* owner, gui::ColorRef colour, int height = 1);
  // ReDefine(nId, oWnd, nClrLine): control `id` of a dialog template (of window class "THLine").
  void ReDefine(int id, ControlOwner* owner, gui::ColorRef colour);

  const ClassInfo& Class() const override;
  std::string_view WndClassName() const override { return kHLineClass; }
  void Paint(gui::Dc& dc) override;

  gui::ColorRef nClrLine = 0;
};

// A separator label: the etched rule of the classic look (a line in the button-shadow colour over
// one in the button-highlight colour; only the first when the control is 1 pixel high) at the
// control's vertical middle, and cText, when not empty, at its left over the owner's pane, the
// rule starting after it.
class TSepSay : public TControl {
 public:
  // New(nRow, nCol, cText, oWnd, nWidth, nHeight, lPixel): rows and columns in pixels with lPixel,
  // else in lines of 15 and characters of 6 pixels (TSay's units without a font).
  void New(int row, int col, std::string text, ControlOwner* owner, int width, int height,
           bool pixel);

  const ClassInfo& Class() const override;
  std::string_view WndClassName() const override { return kSepSayClass; }
  void Paint(gui::Dc& dc) override;

  std::string cText;
};

// TSAYTRANSPEX: a label that shows its text in its colour (and font) over its dialog's background.
class TSayTranspEx : public TSay {
 public:
  // ReDefine(oWnd, nId, cText, nClrText, [oFont], [lLast]): the template's label `id` of oWnd.
  // lLast is the hosting product's own switch; a plain label has nothing to do with it.
  void ReDefineTransparent(ControlOwner* owner, int id, std::string text, gui::ColorRef colour,
                           std::shared_ptr<kit::TFont> font);
  const ClassInfo& Class() const override;
};

// NEWBAR2010 as above: REQUIRES nothing; nil when oBar is not a bar.
Value NEWBAR2010(const Value& bitmap, const Value& tooltip, const Value& action,
                 const Value& group, const Value& bar, const Value& when, const Value& caption,
                 const Value& action_text);

// Registers THLINE, TSEPSAY, TSAYTRANSPEX and NEWBAR2010.
void RegisterHostControlFunctions(FunctionTable& table);

}  // namespace xb::ui
