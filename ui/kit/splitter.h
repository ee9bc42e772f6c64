// TSplitter: the kit's splitter, a thin raised bar between two groups of windows of the same
// parent that the user drags with the mouse to share the room between them. A vertical splitter
// stands between windows on its left ("before") and on its right ("after") and moves left and
// right; a horizontal one lies between windows above and below and moves up and down. Moving the
// bar (by the mouse, through the message loop, or by SetPosition) gives the windows before it
// their far edge at the bar and the windows after it their near edge just past it, each keeping
// its other edge; the bar stops where a window would become narrower than the margin asked.
// The window class is "TSplitter"; the cursor over it is the sizing arrow of its direction.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ui/kit/control.h"

namespace xb::ui {

inline constexpr const char* kSplitterClass = "TSplitter";

class TSplitter : public TControl {
 public:
  struct Options {
    int top = 0, left = 0;   // the bar's corner in the owner's client area, pixels
    bool vertical = true;    // true: a vertical bar moving left and right
    int length = 100;        // the bar's height (vertical) or width (horizontal)
    int thickness = 4;       // its width (vertical) or height (horizontal)
    std::vector<gui::Hwnd> before;  // the windows left of (above) the bar
    std::vector<gui::Hwnd> after;   // the windows right of (below) the bar
    int margin = 8;          // the least width (height) left to each window, pixels
    std::function<void()> changed;  // run after every move of the bar
  };

  // The splitter on `owner`, made at once when the owner has a window (else with its dialog).
  static std::shared_ptr<TSplitter> New(ControlOwner* owner, const Options& options);

  const ClassInfo& Class() const override;
  std::string_view WndClassName() const override { return kSplitterClass; }
  void Paint(gui::Dc& dc) override;
  bool LButtonDown(int row, int col, gui::WParam keys) override;
  bool MouseMove(int row, int col, gui::WParam keys) override;
  bool LButtonUp(int row, int col, gui::WParam keys) override;

  // The bar's near edge in the owner's client area: its left (vertical) or top (horizontal).
  int Position() const { return lVertical ? nLeft : nTop; }
  // Moves the bar to `position` (kept within the margins) and resizes the windows beside it.
  void SetPosition(int position);
  // The bar's length along its direction (the owner was resized).
  void SetLength(int length);
  // The windows beside the bar (replacing those given at New).
  void SetNeighbours(std::vector<gui::Hwnd> before, std::vector<gui::Hwnd> after);

  bool lVertical = true;
  int nMargin = 8;

 private:
  // The range the bar may take: [lowest, highest] for its near edge.
  std::pair<int, int> Range() const;
  int Thickness() const { return lVertical ? nWidth() : nHeight(); }

  std::vector<gui::Hwnd> before_, after_;
  std::function<void()> changed_;
  int grab_ = 0;  // where in the bar the mouse took it, along its direction
};

// Registers the window class "TSplitter" (once).
void RegisterSplitterClass();

}  // namespace xb::ui
