// TBar: the button bar of the system's windows (window class "TBar"). Its buttons (TBtnBmp) are
// its aControls, in bar order; the owner window records the bar in oBar and in the slot of its
// side (oTop, oLeft, oRight, oBottom).
//
// In the flat look a bar made for an MDI child window ("TMDICHILD" or "TSHELL") becomes a side bar
// on the left (mode 2, line style 0): painted in the product's colour with the product's header
// picture (bitmap resource 24001) at its top, flat buttons below it, a yellow edge strip along its
// right side and two small arrows at its foot when the window is too short for all buttons (a
// click in the bottom 16 pixels scrolls: left half shows the next button below, right half the
// one above). The classic look, and a fixed list of the hosting product's windows, keep the
// ordinary 3-D bar along the top (line style -1: the classic painting).
//
// Modes: 1 top, 2 left, 3 right, 4 bottom, 5 floating. A bar made by New never offers its
// right-click docking menu (its right-click block does nothing).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/gdi.h"
#include "ui/kit/control.h"
#include "ui/look/btnbmp.h"

namespace xb::ui {

inline constexpr const char* kBarClass = "TBar";
inline constexpr gui::ColorRef kSideBarColor = 3292412;   // red 252, green 60, blue 50
inline constexpr gui::ColorRef kSideBarEdgeColor = 65535;  // red 255, green 255, blue 0
inline constexpr int kSideBarHeader = 24001;
inline constexpr int kSideBarHeaderBasic = 26001;  // the basic edition's (never in this program)
inline constexpr int kSideBarWidthWithoutHeader = 130;
// The owner's bar slots (ControlOwner::BarSlot).
inline constexpr int kSlotBar = 0, kSlotTop = 1, kSlotLeft = 2, kSlotRight = 3, kSlotBottom = 4;

// Registers the window class "TBar" (once).
void RegisterBarClass();

class TBar : public TControl, public ControlOwner {
 public:
  // New(oWnd, nBtnWidth, nBtnHeight, l3D, cMode, oCursor, -, -, cBmpHeader, nMode).
  void New(Args args);
  // NewAt(nTop, nLeft, nWidth, nHeight, nBtnWidth, nBtnHeight, oWnd, l3D, cMode, oCursor,
  //       nLineStyle).
  void NewAt(Args args);

  const ClassInfo& Class() const override;
  std::string_view WndClassName() const override { return kBarClass; }

  // The buttons, in bar order.
  std::vector<std::shared_ptr<TBtnBmp>> Buttons() const;
  int ButtonCount() const;

  // Appends the button, or inserts it at the 1-based position.
  void Add(const std::shared_ptr<TBtnBmp>& button, int position = 0);
  // Where a new button goes; a group flag counts a new group.
  int GetBtnTop(bool group);
  int GetBtnLeft(bool group, int position = 0);
  // Marks / unmarks the button at the position as a group start, moving the following ones.
  void AddGroup(int position);
  void DelGroup(int position);
  // Removes the button at the position (its group mark passes on), lays the rest out again.
  void Del(int position);
  // Moves every button to its place for the mode.
  void BtnAdjust();
  // The owner was resized: a side bar takes the owner's height and hides the buttons that do
  // not fit; other bars follow their side.
  void Adjust();
  // Scrolls a side bar's buttons by one button: Up shows those hidden above, Down those below.
  void Up();
  void Down();
  // Docking.
  void GoTop();
  void GoLeft();
  void GoRight();
  void GoDown();
  // The bar's buttons in a small window of their own (mode 5).
  void Float();
  // The docking menu of the floating window at (row, col): the chosen side ends the float.
  // The floating window's system menu offers the same sides ("&Top", "&Bottom", "&Left",
  // "&Right").
  void FloatClick(int row, int col);
  // Ends the float: the buttons back on the bar, the floating window gone, the bar docked at the
  // side (1 top, 2 left, 3 right, 4 bottom).
  void EndFloat(int mode);
  // Writes the bar to the INI file: "ButtonBar" key "1" = name + "," + mode, and section
  // "ButtonBar." + name with one key "Button<i>" per button.
  void SaveIni(std::string_view name, std::string_view ini_file);
  std::string cGenPRG() const;

  void Paint(gui::Dc& dc) override;
  void PaintQZ(gui::Dc& dc);
  void PaintClassic(gui::Dc& dc);
  int Display();
  bool LButtonDown(int row, int col, gui::WParam keys) override;
  bool LButtonUp(int row, int col, gui::WParam keys) override;
  bool MouseMove(int row, int col, gui::WParam keys) override;
  bool RButtonDown(int row, int col, gui::WParam keys) override;
  void ReSize(int width, int height) override;
  void Destroy() override;
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override;

  // ControlOwner: the buttons live on the bar.
  gui::Hwnd OwnerHwnd() const override { return hWnd; }
  std::string_view OwnerClassName() const override { return "TBAR"; }
  gui::ColorRef OwnerClrText() const override;
  gui::ColorRef OwnerClrPane() const override;
  gui::BrushPtr OwnerBrush() const override { return oBrush; }
  std::shared_ptr<kit::TFont> OwnerFont() const override;
  void DefControl(std::shared_ptr<TControl> control) override {}
  void AddControl(std::shared_ptr<TControl> control) override {}
  void SetMsg(std::string_view text) override;

  int nGroups = 0;
  int nMode = 1;
  int nBtnWidth = 28, nBtnHeight = 28;
  bool l3D = false;
  Value cBmpHeader;
  gui::BitmapPtr hBmpHeader;
  int nHBmpHeader = 0;
  int hPaletteHdr = 0;
  int nLineStyle = 0;
  bool lTop = true, lBottom = true;
  int nT1 = 0, nL1 = 0, nB1 = 0, nR1 = 0;
  int nT2 = 0, nL2 = 0, nB2 = 0, nR2 = 0;

 private:
  int ClientWidth() const;
  int ClientHeight() const;
  void SetSlot(int side, bool on);
  void LeaveSide();
  void Dock(int mode);
  void RepaintArrows();
  void ShowButton(TBtnBmp& button, bool show);
  std::shared_ptr<TControl> Self();
  // A drag of a bar that is not a side bar: where it was grabbed (bar client point), where it
  // was and where its inverted outline is now (owner client rectangles).
  struct Drag {
    gui::Hwnd owner;
    gui::Point grip;
    gui::Rect start;
    gui::Rect outline;
  };
  void DropAt(const Drag& drag, int row, int col);

  gui::Hwnd float_window_ = 0;
  std::optional<Drag> drag_;
};

// The width of a dragged bar's outline.
inline constexpr int kBarOutline = 3;
// Inverts a frame kBarOutline pixels wide along the inside of the rectangle (client coordinates
// of the window, drawn over its children); a second call with the same rectangle removes it.
void BARINVERT(gui::Hwnd window, const gui::Rect& r);

// The owner a bar argument names: the bar object, else null.
TBar* BarArg(const Value& v);

// Registers TBAR (an object to send New or NewAt to).
void RegisterBarFunctions(FunctionTable& table);

}  // namespace xb::ui
