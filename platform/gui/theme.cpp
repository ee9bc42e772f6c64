/*
 * Draws the tab control's themed parts in one flat look and keeps the theme switch for the current
 * context. The switch sits in a context slot: IsAppThemed and IsThemeActive both read it, and
 * SetThemeActive writes it. OpenThemeData returns data only while the switch is on, and only for a
 * class list that names "tab". GetThemeFaceColor picks the fill for a part and state.
 * DrawThemeBackground fills with that colour and then frames the part. DrawThemeText draws in the
 * state's text colour over a transparent background, then restores the DC's previous mode and
 * colour.
 */
#include "platform/gui/theme.h"

#include "platform/gui/color.h"
#include "platform/xbase/context.h"

namespace xb::gui {
namespace {

// Per-context switch. A fresh context starts with it off, which gives the classic look.
struct ThemeSwitch {
  bool active = false;
};
constinit ContextSlot<ThemeSwitch> kThemeSwitchSlot("visual theme");

constexpr ColorRef kThemeBorder = Rgb(137, 140, 149);
constexpr ColorRef kThemeTabFace = Rgb(240, 240, 240);
constexpr ColorRef kThemeTabHotFace = Rgb(229, 241, 251);
constexpr ColorRef kThemePaneFace = Rgb(255, 255, 255);
constexpr ColorRef kThemeText = Rgb(0, 0, 0);
constexpr ColorRef kThemeDisabledText = Rgb(160, 160, 160);

// A tab item is open at the bottom (it stands on the pane); the pane is framed all round.
void FrameThemePart(Dc& dc, const Rect& r, bool open_bottom) {
  // Each edge is a one-pixel strip inside r: top, left and right always, and the bottom only when
  // the part is closed.
  const BrushPtr border = CreateSolidBrush(kThemeBorder);
  FillRect(dc, Rect{r.left, r.top, r.right, r.top + 1}, *border);
  FillRect(dc, Rect{r.left, r.top, r.left + 1, r.bottom}, *border);
  FillRect(dc, Rect{r.right - 1, r.top, r.right, r.bottom}, *border);
  if (!open_bottom) FillRect(dc, Rect{r.left, r.bottom - 1, r.right, r.bottom}, *border);
}

}  // namespace

bool IsAppThemed() { return IsThemeActive(); }
bool IsThemeActive() { return CurrentContext().Get(kThemeSwitchSlot).active; }
void SetThemeActive(bool active) { CurrentContext().Get(kThemeSwitchSlot).active = active; }

std::optional<ThemeData> OpenThemeData(Hwnd, std::string_view class_list) {
  if (!IsThemeActive()) return std::nullopt;
  // A list names classes separated by ";", the first themed one counting.
  while (!class_list.empty()) {
    // When there is no ';', end is npos and substr takes the rest, so the last name is still
    // checked before the break below ends the loop.
    const std::size_t end = class_list.find(';');
    const std::string_view name = class_list.substr(0, end);
    // Setting bit 0x20 lowers ASCII letters, so "TAB", "Tab" and "tab" all match. For
    // "Button;Tab", "Button" fails and "Tab" returns the TAB data.
    if (name.size() == 3 && (name[0] | 0x20) == 't' && (name[1] | 0x20) == 'a' &&
        (name[2] | 0x20) == 'b') {
      return ThemeData{"TAB"};
    }
    if (end == std::string_view::npos) break;
    class_list.remove_prefix(end + 1);
  }
  return std::nullopt;
}

ColorRef GetThemeFaceColor(const ThemeData&, int part, int state) {
  // The pane ignores the state. A tab item gets the pane's face when selected, the hot face when
  // hot, and the plain tab face otherwise; a disabled item differs only in its text colour.
  if (part == kTabPartPane) return kThemePaneFace;
  return state == kTabItemSelected ? kThemePaneFace
         : state == kTabItemHot    ? kThemeTabHotFace
                                   : kThemeTabFace;
}

void DrawThemeBackground(const ThemeData& theme, Dc& dc, int part, int state, const Rect& r) {
  FillRect(dc, r, *CreateSolidBrush(GetThemeFaceColor(theme, part, state)));
  // The bottom edge is drawn for the pane only, so a tab item stays open where it meets the pane.
  FrameThemePart(dc, r, part != kTabPartPane);
}

void DrawThemeText(const ThemeData&, Dc& dc, int part, int state, std::string_view text,
                   unsigned flags, const Rect& r) {
  const int old_mode = dc.SetBkMode(kTransparent);
  const ColorRef old_colour =
      dc.SetTextColor(part == kTabPartItem && state == kTabItemDisabled ? kThemeDisabledText
                                                                         : kThemeText);
  // DrawText takes a modifiable rectangle, so it gets a copy and the caller's r stays unchanged.
  Rect box = r;
  DrawText(dc, text, box, flags);
  dc.SetTextColor(old_colour);
  dc.SetBkMode(old_mode);
}

}  // namespace xb::gui
