// TFolder: the tabbed folder control (window class "TFolder"): a strip of tabs along the top
// (FD_Height pixels, 22 by default), each tab showing one page, a child dialog without caption
// (TDialog) laid over the folder's body. Its fonts are the framework's dialog font (CFONTNAME,
// NFONTVSIZE, NFONTHSIZE) and that font in bold. It draws its own tabs: each as wide as its text
// + 13, with cut corners, in the folder's pane colour; the selected one two pixels taller and open
// towards its page. No window of the system makes one; it is part of the framework.
//
// A tab is chosen by a click in the strip, by the arrows while the folder has the focus, or by
// Alt and the letter after its "&"; a disabled tab (aEnable) cannot be chosen. Choosing hides the
// page shown, repaints the strip, runs the change block with (new, old) and shows the new page.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/gui/theme.h"
#include "platform/kit/font.h"
#include "ui/kit/control.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TDialog;

inline constexpr const char* kFolderClass = "TFolder";
inline constexpr int kFolderStripHeight = 22;

// Registers the window class "TFolder" (once).
void RegisterFolderClass();

class TFolder : public TControl {
 public:
  // New(nRow, nCol, aPrompts, aDialogs, oWnd, nOption, nClrFore, nClrBack, lPixel, lDesign,
  //     nWidth, nHeight, cMsg, lAllWidth, oFont): rows x 15 and columns x 6 unless lPixel.
  void New(Args args);
  // ReDefine(nId, aPrompts, aDialogs, oWnd, nOption, nClrFore, nClrBack, bChange, lAllWidth,
  //          nFdHeight): the pages are made from the dialog templates named in aDialogs.
  void ReDefine(Args args);

  const ClassInfo& Class() const override;
  std::string_view WndClassName() const override { return kFolderClass; }
  void Initiate(gui::Hwnd dlg) override;
  void Default() override;
  void Paint(gui::Dc& dc) override;
  // The themed painting, when a visual theme is active: the tabs and the pane as the theme's
  // "TAB" parts, the selected tab last, through a memory bitmap.
  void Paint2(gui::Dc& dc);
  int Display();
  bool LButtonDown(int row, int col, gui::WParam keys) override;
  bool KeyDown(int key, gui::LParam flags) override;
  void GotFocus(gui::Hwnd previous) override;
  void ReSize(int width, int height) override;
  void Destroy() override;
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override;

  // Chooses tab n (see the header comment); nothing for n < 1, the tab shown or a disabled tab.
  void SetOption(int n);
  // Appends a tab with a new empty page.
  void AddItem(std::string_view prompt);
  // Removes the selected tab and its page; the last tab becomes "No Defined" instead.
  void DelItem();
  // The first tab whose text has "&" followed by `c` (lower case comparison); 0 when none.
  int GetHotPos(char c) const;
  // Invalidates the tab strip.
  void Refresh() override;
  // Sends "Update" to every page's controls (they show their values again).
  void Update();
  // Copies that area of the dialog background picture (HFONDO) under the tabs.
  void BmpCopy(int top, int left, int width, int height);

  // The tab size: lAllWidth, the width shared equally; else the widest text + 40, at most the
  // equal share. Without tabs `width` itself (`plus_one`: width + 1).
  static int TabSize(const std::vector<int>& text_widths, int width, bool all_width,
                     bool plus_one = false);
  // The x range of tab n (1-based) as drawn and hit.
  gui::Rect TabRect(int n);

  std::vector<std::string> aPrompts;
  std::vector<std::shared_ptr<TDialog>> aDialogs;
  int nOption = 1;
  int nTabSize = 0;
  std::shared_ptr<kit::TFont> oFont2;
  std::vector<bool> aEnable;
  bool lAllWidth = true;
  bool lWin95Look = true;
  gui::ColorRef nxClrPane = 0;
  gui::BitmapPtr hTabBmp;
  int FD_Height = kFolderStripHeight;
  Value bChange;

 private:
  std::shared_ptr<TDialog> MakePage(int number, int height, int width,
                                    std::shared_ptr<kit::TFont> font);
  void ActivatePage(TDialog& page, int row, int col);
  void SizePages(int width, int height);
  std::vector<int> TextWidths();
  int TextWidth(std::string_view text);
  void PaintOldLook(gui::Dc& dc);
  // Under a visual theme the pages take the pane's face, so that the chosen tab, the pane and
  // the page are one surface; without one they get their own colours back.
  void DressPages(const std::optional<gui::ThemeData>& theme);

  // The pages' own colours while they wear the theme's face.
  std::vector<std::pair<std::weak_ptr<TDialog>, gui::ColorRef>> aPagePanes;
};

// Registers TFOLDER (an object to send New or ReDefine to) and SYSWAIT.
void RegisterFolderFunctions(FunctionTable& table);

// SYSWAIT(seconds): waits that long (0.1 second by default) on the process clock while letting
// pending window messages run.
void SYSWAIT(double seconds = 0.1);

}  // namespace xb::ui
