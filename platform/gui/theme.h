// Visual themes. The window system draws themed parts in one flat theme of its own: a program
// switches it on with SetThemeActive (off by default, the classic look, so IsThemeActive() is
// false until then). Only the tab control's parts are themed ("TAB": the tab item and the pane).
#pragma once

#include <optional>
#include <string_view>

#include "platform/gui/gdi.h"
#include "platform/gui/window.h"

namespace xb::gui {

// Tab parts and states, as the themed drawing numbers them.
inline constexpr int kTabPartItem = 1;
inline constexpr int kTabPartPane = 9;
inline constexpr int kTabItemNormal = 1;
inline constexpr int kTabItemHot = 2;
inline constexpr int kTabItemSelected = 3;
inline constexpr int kTabItemDisabled = 4;

// Whether the application uses themes and a theme is active; both follow SetThemeActive.
bool IsAppThemed();
bool IsThemeActive();
void SetThemeActive(bool active);

// The theme data of a window class list ("TAB"); none when no theme is active or no class of the
// list is themed.
struct ThemeData {
  std::string_view class_name;
};
std::optional<ThemeData> OpenThemeData(Hwnd hwnd, std::string_view class_list);

// Draws a part's background in a state within `r`; and its text (DrawText flags) in the part's
// text colour for that state, transparent.
void DrawThemeBackground(const ThemeData& theme, Dc& dc, int part, int state, const Rect& r);
void DrawThemeText(const ThemeData& theme, Dc& dc, int part, int state, std::string_view text,
                   unsigned flags, const Rect& r);
// The face colour a part is filled with in a state (the pane and the selected tab share theirs,
// so a window shown on the pane, a tab's page, paints in it to look as one with the tab).
ColorRef GetThemeFaceColor(const ThemeData& theme, int part, int state);

}  // namespace xb::gui
