// TMeter: the kit's progress meter as the system uses it: a caption, a value out of a total, the
// percentage written over the bar, and four colours (pane, text, bar, text over the bar). The
// meter reads its value and total when it paints; setting a value of at least 1% of the total
// repaints it at once and then lets the pending window messages run (every such set), which is
// how a long job run from a paint keeps its window alive. A smaller value is only stored.
//
// The meter is a window of the kit class "TMeter" (RegisterMeterClass); the displays read it as a
// progress control (platform/gui/controls_progress.h), so the terminal display shows it as a bar.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/xbase/program.h"
#include "ui/kit/control.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

inline constexpr const char* kMeterClass = "TMeter";

// Registers the window class "TMeter" (once; later calls do nothing).
void RegisterMeterClass();

class TMeter : public TControl {
 public:
  struct Colors {
    gui::ColorRef pane = gui::Rgb(192, 192, 192);
    gui::ColorRef text = gui::Rgb(128, 128, 128);
    gui::ColorRef bar = gui::Rgb(0, 0, 255);
    gui::ColorRef bar_text = gui::Rgb(255, 255, 0);
  };

  // A meter of a dialog template: control `id` of `owner`, with the caption, colours, the
  // percentage switch and the font (null: the owner's). The owner keeps it (DefControl) and binds
  // its window when the dialog initialises. `lUpdate` false: the meter is not redrawn by the
  // owner's refreshes, only by Set.
  static std::shared_ptr<TMeter> ReDefine(int id, ControlOwner* owner, std::string_view caption,
                                          int64_t total, const Colors& colors,
                                          bool percentage = true,
                                          std::shared_ptr<kit::TFont> font = nullptr);

  const ClassInfo& Class() const override;
  void Initiate(gui::Hwnd dlg) override;
  void Paint(gui::Dc& dc) override;

  // Stores the value; at least 1% of the total: repaint now and let pending messages run.
  void Set(int64_t value);
  void SetTotal(int64_t total) { nTotal = total; }
  void SetText(std::string_view caption) { cText = std::string(caption); }
  // The whole percentage shown: value x 100 / total, 0 for a total of 0, within 0..100.
  int Percent() const;
  // What the meter writes: the caption, then the percentage when shown ("Copia 45%").
  std::string ShownText() const;

  int64_t nActual = 0;
  int64_t nTotal = 0;
  std::string cText;
  bool lPercentage = true;
  Colors colors;
};

// Registers TMETER (an object to send messages to) by name.
void RegisterUiKitFunctions(FunctionTable& table);

// The module "ui kit" (needs "runtime"): the functions above.
Module UiKitModule();

}  // namespace xb::ui
