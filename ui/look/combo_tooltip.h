// TComboBoxEx: a combo box whose dropped list shows, beside the item under the mouse, a small
// yellow tip with the item's full text when the text is wider than the list. The owner's command
// handling sends the combo the registered message "FM_OPENUP" when the list drops; at the first
// drop the combo wraps the native list window in a TLbxCombo, kept for later drops. The tip is
// made once and reused; a 30-millisecond timer hides it once the mouse is over neither the list
// nor the tip, or the list has closed. While the list is closed the combo's tooltip is its value.
// A text wider than the screen is word-wrapped to the room between the tip's left and the
// screen's right edge (less 10 pixels) in a taller tip; an unwrapped tip that would pass the
// screen's right edge is moved left to end 20 pixels before it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/listbox.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

// Tip colours: black on red 255, green 255, blue 225.
inline constexpr int kTipText = 0;
inline constexpr int kTipBack = 14811135;
inline constexpr uint32_t kTipCheckMillis = 30;

class TLbxCombo : public TListBox {
 public:
  const ClassInfo& Class() const override;
  // Takes over the list window `list` (its messages reach this object first).
  void Wrap(gui::Hwnd list, std::shared_ptr<kit::TFont> font);

  // Shows the tip for the item under the mouse when its text does not fit, else hides it.
  void ShowToolTip();
  bool MouseMove(int row, int col, gui::WParam keys) override;
  // Hides the tip when the mouse is over neither the list nor the tip, or the list is hidden.
  int CheckToolTip();
  // Stops the timer, hides (keeps) the tip; nLast becomes -1. Answers 0.
  int HideToolTip();
  void Destroy() override;
  // The font the tip is measured and drawn in: the list's, else its window's.
  gui::FontPtr TipFont() const;

  gui::Hwnd oToolTip = 0;  // the tip window, made on first need
  std::string cTipText;    // the text it shows (its label)
  gui::Rect tip_label;     // the label's box in the tip's client area
  bool tip_wraps = false;
  int nLast = -1;
  bool oTimer = false;  // the check timer runs
  bool lOver = true;

 private:
  std::vector<std::shared_ptr<TControl>> keep_;
};

class TComboBoxEx : public TComboBox {
 public:
  const ClassInfo& Class() const override;
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override;
  void CloseUp() override;
  // The combo's tooltip (cToolTip by name): "" while the wrapped list is shown, else the combo's
  // current value.
  std::string ToolTipText() const override;

  std::shared_ptr<TLbxCombo> oLbx;
  bool lShowTooltip = false;
  std::string cLastValue;
  bool lOpenList = false;
  int nOpenItem = -1;
  int nCloseItem = -1;
  static int nLbxId;

 private:
  void OpenUp();
};

// HWNDCOMBOLIST(hCombo): the combo's drop-down list window (0 when it is no combo box).
gui::Hwnd HWNDCOMBOLIST(gui::Hwnd combo);
// GETLBXITEMRECT(hList, nItem): item nItem's (1-based) rectangle as {top, left, bottom, right}.
gui::Rect GETLBXITEMRECT(gui::Hwnd list, int item);
// SUMARESTILO(hWnd, nStyle): ORs the bits into the window's style.
void SUMARESTILO(gui::Hwnd hwnd, uint32_t style);

// Registers TCOMBOBOXEX, HWNDCOMBOLIST, GETLBXITEMRECT and SUMARESTILO.
void RegisterComboToolTipFunctions(FunctionTable& table);

}  // namespace xb::ui
