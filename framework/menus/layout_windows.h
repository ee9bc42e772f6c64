// The windows that keep their layout per user (layouts.h): wrappers of the kit's constructors
// that look the saved layout up and apply it, and the environment reset that throws the user's
// layouts away. A browse wrapper follows its window's wrapper: it takes the next browse layout
// of the window looked up last, browses numbered in the order they are made (the order in which
// CONFBROWSE must receive them when the window closes).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/xbase/function_table.h"
#include "ui/window/dialog.h"

namespace xb::ui {
class TMdiChild;
class TMdiFrame;
class TMenu;
class TWBrowse;
}  // namespace xb::ui

namespace xb::framework {

// CONFMDICHILDNEW's arguments: the kit's MDI child constructor's.
struct LayoutChildOptions {
  int top = 0, left = 0, bottom = 0, right = 0;  // the rectangle when none is saved
  std::string title;                             // Windows-1252
  uint32_t style = 0;
  std::shared_ptr<ui::TMenu> menu;
  ui::TMdiFrame* frame = nullptr;  // nullptr: the main window (OWND())
  gui::IconPtr icon;
  bool pixel = false;  // the given rectangle in pixels (else rows and columns)
};

// CONFMDICHILDNEW: the MDI child at the rectangle saved for its title (screen pixels made
// relative to the frame's MDI client), else at the given one; nullptr without a frame.
// By name: CONFMDICHILDNEW(nTop, nLeft, nBottom, nRight, cTitle, nStyle, oMenu, oWnd, cIcon (a
// resource name), ..., lPixel in fifteenth place).
std::shared_ptr<ui::TMdiChild> CONFMDICHILDNEW(const LayoutChildOptions& options);

// CONFACTIVMDICHILD(oWnd, cShow, bInit): activates the child iconic or maximised as it was
// saved (maximised wins), else as `show` says; one of the host's two fixed windows saved so is
// first laid over the whole MDI client area. The buttons of its top bar get the hand cursor.
void CONFACTIVMDICHILD(ui::TMdiChild& child, std::string_view show = "NORMAL",
                       std::function<void(ui::TWindow&)> init = {});

// CONFDLGNEW: looks the dialog's title up (the saved rectangle is not applied to a dialog) so
// that its browses find their layouts, and makes the dialog. By name: the 17 arguments of
// TDIALOG():New and an ignored eighteenth.
std::shared_ptr<ui::TDialog> CONFDLGNEW(const ui::TDialog::Options& options);

// CONFBRWNEW(<TWBrowse:New's arguments>, lEx): the next browse of the window looked up last with
// its saved column widths (into the given aColSizes array), font and text colour, a TWBrowseEx
// when `extended`; line style NLINESTYLE(), pane the system colour 15 with LCOLORBRW() else 5,
// the user's look loaded. A saved text colour is kept over the look's.
std::shared_ptr<ui::TWBrowse> CONFBRWNEW(Args args, bool extended = false);
// CONFBRWREDEFINE(<TWBrowse:ReDefine's arguments>): the same for a browse of a template; its
// font is made without the saved pitch and family.
std::shared_ptr<ui::TWBrowse> CONFBRWREDEFINE(Args args);

// ENTORNO(): when no option window is open (LFREEMENU), the question 20015 " Entorno": "Sí"
// erases the user's layouts (DELCONFBRW), restores his fonts (RESTAURAFONTS) and calls the
// host's LSWLOGO(.F., .T.).
void ENTORNO();

void RegisterLayoutWindowFunctions(FunctionTable& table);

}  // namespace xb::framework
