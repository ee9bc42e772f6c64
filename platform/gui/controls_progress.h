// The progress meter control (class "msctls_progress32"): a range, a position and, as the GUI
// kit's meter has them, a caption (the window text) drawn with the percentage over the bar, and
// four colours: pane, text, bar and text over the bar. PBM_SETRANGE / PBM_SETRANGE32 /
// PBM_SETPOS / PBM_DELTAPOS / PBM_SETSTEP / PBM_STEPIT / PBM_GETPOS / PBM_GETRANGE /
// PBM_SETBARCOLOR / PBM_SETBKCOLOR work as on Windows (the position is kept within the range).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/gui/color.h"
#include "platform/gui/message_ids.h"

namespace xb::gui {

inline constexpr const char* kProgressClass = "msctls_progress32";

struct ProgressColors {
  ColorRef pane;
  ColorRef text;
  ColorRef bar;
  ColorRef bar_text;
};

struct ProgressInfo {
  int min = 0;
  int max = 100;
  int pos = 0;
  std::string caption;  // Windows-1252
  bool show_percent = true;
  ProgressColors colors{};
};

// Whether the window is a progress control, or a meter of a class registered below.
bool IsProgressControl(Hwnd hwnd);
// Its state; a default ProgressInfo for anything else.
ProgressInfo GetProgressInfo(Hwnd hwnd);

// Meters that are windows of their own class (the GUI kit's meter painting itself) are shown by
// the displays like progress controls once their class tells how to read them: the reader fills
// the info and answers true. Replaces an earlier reader of the same class (names without case).
using ProgressReader = std::function<bool(Hwnd, ProgressInfo*)>;
void RegisterProgressReader(std::string_view class_name, ProgressReader reader);
// The whole percentage shown: (pos - min) * 100 / (max - min), 0 for an empty range.
int ProgressPercent(const ProgressInfo& info);
// The kit meter's extras: the four colours and whether the percentage is written.
void SetProgressColors(Hwnd hwnd, const ProgressColors& colors);
void SetProgressShowsPercent(Hwnd hwnd, bool show);

}  // namespace xb::gui
