// TBtnBmp: the system's picture button (window class "TBtnBmp"): the buttons of every button bar,
// the picture buttons of dialog templates and free-standing ones. Its pictures live in the button
// picture strip (button_strip.h) and the button keeps only slot numbers (an unbuffered button of
// a template with an id above 40000 keeps bitmaps of its own instead). It paints double-buffered
// in one of two looks chosen by nLineStyle:
//  - flat (0, the side bar's look): the owner's colour, a white-and-black frame, the picture in
//    the left square of the button's height, the caption (or else the tooltip) to its right,
//    shortened with "..." to fit; a drop-down menu's zone at the right edge with its triangle;
//  - classic (anything else): the button's own colour, the picture and caption centred, a raised
//    frame.
// Mouse: a press draws it pressed and captures the mouse; the release over it runs Click (or opens
// the drop-down menu when released in the zone of the last 13 columns); a hover-look button (no
// border: l97Look) shows its frame only while the mouse is over it. Enter and Space click it.
// Click does nothing while the button's own action still runs, and beeps when the when block says
// no. lPressed is what is drawn; lBtnDown is the toggle state that a release returns to.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/gdi.h"
#include "ui/kit/control.h"
#include "ui/kit/menu.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

inline constexpr const char* kBtnBmpClass = "TBtnBmp";
// The sound a refused click makes (the window system has no tone generator: MessageBeep's simple
// beep stands for the 277 Hz tone of one tick).
inline constexpr uint32_t kRefusedClickBeep = 0xFFFFFFFF;

// Registers the window class "TBtnBmp" (once).
void RegisterBtnBmpClass();

// The kit's raised 3-D box: highlight along the top and left, shadow along the bottom and right,
// on the lines top, left, bottom and right (all inclusive).
void WNDBOXRAISED(gui::Dc& dc, int top, int left, int bottom, int right);

class TBar;

class TBtnBmp : public TControl {
 public:
  // New(nTop, nLeft, nWidth, nHeight, cResName1, cResName2, cBmpFile1, cBmpFile2, bAction, oWnd,
  //     cMsg, bWhen, lAdjust, lUpdate, cPrompt, oFont, cResName3, cBmpFile3, lBorder,
  //     nLineStyle), pixels.
  void New(Args args);
  // NewBar(cResName1, cResName2, cBmpFile1, cBmpFile2, cMsg, bAction, lGroup, oBar, lAdjust,
  //        bWhen, cToolTip, lPressed, bDropOver, cAction, nPos, cPrompt, oFont, cResName3,
  //        cBmpFile3, lBorder, oPopup): a button of the bar, placed by the bar and inserted at
  //        nPos (appended without one).
  void NewBar(Args args);
  // ReDefine(nId, cResName1, cResName2, cBmpFile1, cBmpFile2, cMsg, bAction, oWnd, lAdjust,
  //          bWhen, lUpdate, cToolTip, cPrompt, oFont, cResName3, cBmpFile3, lBorder): a button
  //          of a dialog template; an id above 40000 means id - 40000 with unbuffered pictures.
  void ReDefine(Args args);

  const ClassInfo& Class() const override;
  std::string_view WndClassName() const override { return kBtnBmpClass; }
  void Initiate(gui::Hwnd dlg) override;
  void Paint(gui::Dc& dc) override;
  void PaintClassic(gui::Dc& dc);
  void PaintQZ(gui::Dc& dc);
  // Begin-paint, Paint, end-paint; 0.
  int Display();

  void Click() override;
  bool KeyChar(int key, gui::LParam flags) override;
  bool LButtonDown(int row, int col, gui::WParam keys) override;
  bool LButtonUp(int row, int col, gui::WParam keys) override;
  bool MouseMove(int row, int col, gui::WParam keys) override;
  void GotFocus(gui::Hwnd previous) override;
  void LostFocus(gui::Hwnd next) override;
  void Destroy() override;
  // Keeps the window's rectangle, border included: the looks draw to the button's full size.
  void ReSize(int width, int height) override;

  // The three pictures: resources first, then files that exist (a file replaces the resource of
  // its number). Only picture 1 is drawn.
  void LoadBitmaps(const Value& res1, const Value& res2, const Value& file1, const Value& file2,
                   const Value& res3, const Value& file3, bool unbuffered = false);
  // Frees unbuffered pictures (strip slots stay in the strip); all three become 0.
  void FreeBitmaps();
  // Frees, loads the two files, repaints.
  void SetFile(const Value& file1, const Value& file2);
  // Flips the toggle state and draws it.
  void Toggle();
  // Up and not toggled, repainted.
  void GoUp();
  // The caption as the flat look shows it: shortened with "..." to the button's width - 32 (12
  // more with a drop-down menu).
  std::string AdjText(std::string_view text);
  std::string cGenPRG() const;
  // The bitmap of an unbuffered picture (1 to 3); null otherwise.
  gui::BitmapPtr Unbuffered(int n) const { return unbuffered_[n - 1]; }
  // Fitted size of a picture w x h in a box W x H (both looks).
  static gui::Size FitPicture(int w, int h, int box_w, int box_h);

  Value bAction;
  std::string cAction;
  bool lPressed = false;
  bool lAdjust = false;
  bool lGroup = false;
  bool lWorking = false;
  bool lBtnUp = false;
  bool lBtnDown = false;
  int hBmpPal1 = 0, hBmpPal2 = 0, hBmpPal3 = 0;
  std::string cResName1, cResName2, cResName3;
  std::string cBmpFile1, cBmpFile2, cBmpFile3;
  bool lProcessing = false;
  bool lBorder = true;
  std::shared_ptr<TMenu> oPopup;
  int nLineStyle = 1;
  int nRow = -1, nCol = -1;
  int nWBmp1 = 16, nHBmp1 = 16, nWBmp2 = 16, nHBmp2 = 16, nWBmp3 = 16, nHBmp3 = 16;
  bool lBuffer = true;

 private:
  bool Inside(int row, int col) const;
  // The picture's rectangle by the look's rules; empty when there is no picture 1.
  void DrawPicture(gui::Dc& dc, int box_w, int box_h, int left_mid, int top_mid, bool classic);
  void OpenPopup();
  void AddToolTip();
  std::shared_ptr<kit::TFont> PaintFont();
  // Draws the buffered image onto the button's client area.
  void Blit(gui::Dc& dc, const gui::BitmapPtr& image);

  std::array<gui::BitmapPtr, 3> unbuffered_;
  gui::Hwnd tooltip_ = 0;
};

// What a picture button of a dialog template shows: its pictures (resource names; `pressed` is
// the second picture, "" none), its tooltip (also its message) and its caption.
struct TemplatePicture {
  std::string_view picture;
  std::string_view pressed;
  std::string_view tooltip;
  std::string_view caption;
};

// The picture button `id` of the dialog template of `owner` (a dialog object) showing `look`; a
// click, its key or its menu item runs `action`.
std::shared_ptr<TBtnBmp> TemplatePictureButton(const Value& owner, int id,
                                               const TemplatePicture& look,
                                               std::function<void()> action);

// Registers TBTNBMP (an object to send New, NewBar or ReDefine to).
void RegisterBtnBmpFunctions(FunctionTable& table);

}  // namespace xb::ui
