// The browse look the appearance dialogs edit, and the window class "TWBrowse" that shows it on
// their sample browse (control 300 of both templates) while the browse layer has not registered
// its own class of that name: a header row and a few rows of sample texts painted in a look
// (header colours, alternating row colours or one pair, the current first row in the selection
// colours, grid lines or dotted frames or none, extra row height) and a font. A window of this
// class that was given no sample shows the live settings' look.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/font.h"
#include "platform/gui/window.h"

namespace xb::ui {

// What the appearance dialogs set of a browse's look (Windows colour numbers).
struct BrowseLook {
  int line_style = 5;  // 5 grid lines, 4 dotted frames, anything else no lines
  bool alternate = true;
  int line_colour = 6842472;
  int header_text = 0, header_back = 13292503;
  int focus_text = 16777215, focus_back = 8750724;
  int text = 0, pane = 15396845;
  int odd_text = 0, odd_pane = 16777215, even_text = 0, even_pane = 15396845;
  int extra_height = 5;
};

// The live settings' browse look (NLINESTYLE, LALTERCLR, NXCLRLINE, ... NHLINE).
BrowseLook LiveBrowseLook();

// What a sample browse shows.
struct SampleBrowse {
  BrowseLook look = LiveBrowseLook();
  gui::FontPtr font;  // nullptr: the window's font
  std::vector<std::string> headers = {"Campo1", "Campo2", "Campo3"};
  std::vector<std::string> cells = {"Dato1", "Dato2", "Dato3"};  // the same on every row
  int rows = 7;
  int column_width = 50;
  bool classic = false;  // classic look: no filler rows below the data rows
};

inline constexpr const char* kSampleBrowseClass = "TWBrowse";

// Registers "TWBrowse" as the sample browse unless a class of that name exists already (the
// browse layer's own). True when the class is ours.
bool RegisterSampleBrowseClass();
// Shows `sample` on a window of our "TWBrowse" class and repaints it; the window keeps a copy
// until it is destroyed. On a window of the browse layer's "TWBrowse" the sample goes to the
// shower that layer installed (the real browse over the sample rows in the look). Ignored for
// any other window.
void ShowSampleBrowse(gui::Hwnd hwnd, const SampleBrowse& sample);
// How the browse layer shows a sample on its own "TWBrowse" window (nullptr: nothing).
using SampleBrowseShower = void (*)(gui::Hwnd hwnd, const SampleBrowse& sample);
void SetSampleBrowseShower(SampleBrowseShower shower);
// The sample a window of our class shows (the live look when it was given none); nullptr for any
// other window.
const SampleBrowse* SampleBrowseOf(gui::Hwnd hwnd);
// The height of a sample row (header and data rows alike): the font's line height plus the look's
// extra height.
int SampleBrowseRowHeight(gui::Hwnd hwnd);

}  // namespace xb::ui
