// Whether the texts of a window's controls fit them: each label, button, check box, radio button
// and group caption measured in the font the control draws with against the room its control's
// painter leaves for it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "platform/xbase/text.h"

namespace xb::ui::testing {

// The room a control leaves for its text, as its painter lays it out, and the DrawText flags it
// draws with; false for a control that shows no text of its own.
inline bool TextRoom(gui::Hwnd control, gui::Rect* room, unsigned* flags) {
  const gui::Rect client = gui::GetClientRect(control);
  const auto style = static_cast<uint32_t>(gui::GetWindowLong(control, gui::GWL_STYLE));
  const std::string kind = ToLower(gui::GetClassName(control));
  if (kind == "static") {
    const uint32_t type = style & gui::SS_TYPEMASK;
    const unsigned prefix = (style & gui::SS_NOPREFIX) ? gui::kDtNoPrefix : 0;
    if (type <= gui::SS_RIGHT) {
      *room = client;
      *flags = gui::kDtWordBreak | prefix;
      return true;
    }
    if (type == gui::SS_SIMPLE || type == gui::SS_LEFTNOWORDWRAP) {
      *room = client;
      *flags = gui::kDtSingleLine | prefix;
      return true;
    }
    return false;
  }
  if (kind != "button") return false;
  switch (style & gui::BS_TYPEMASK) {
    case gui::BS_PUSHBUTTON:
    case gui::BS_DEFPUSHBUTTON:
      *room = client.Inflate(-4, -2);
      *flags = (style & gui::BS_MULTILINE) ? gui::kDtWordBreak : gui::kDtSingleLine;
      return true;
    case gui::BS_GROUPBOX:
      // The caption sits 10 pixels in and keeps 4 before the frame's right edge.
      *room = gui::Rect{client.left + 10, client.top, client.right - 4, client.bottom};
      *flags = gui::kDtSingleLine;
      return true;
    case gui::BS_OWNERDRAW:
      return false;
    default:  // check boxes and radio buttons: the 13-pixel box and 4 pixels before the text
      *room = gui::Rect{client.left + 17, client.top, client.right, client.bottom};
      *flags = gui::kDtSingleLine;
      return true;
  }
}

// Each item of a list box measured against the room a row leaves for its text (two pixels in from
// the left, one before the right edge, beside the scroll bar).
inline std::vector<std::string> ListItemsCut(gui::Hwnd list) {
  std::vector<std::string> cut;
  const gui::Rect client = gui::GetClientRect(list);
  const int room = client.Width() - 3;
  const auto count = static_cast<int>(gui::SendMessage(list, gui::LB_GETCOUNT, 0, 0));
  gui::Dc dc = gui::GetDC(list);
  dc.SelectObject(gui::FontForWindow(list));
  for (int i = 0; i < count; ++i) {
    const auto length = gui::SendMessage(list, gui::LB_GETTEXTLEN, static_cast<gui::WParam>(i), 0);
    std::string item(static_cast<std::size_t>(std::max<gui::LResult>(0, length)) + 1, '\0');
    gui::SendMessage(list, gui::LB_GETTEXT, static_cast<gui::WParam>(i),
                     reinterpret_cast<gui::LParam>(item.data()));
    item.resize(item.find('\0'));
    gui::Rect need{0, 0, room, 0};
    gui::DrawText(dc, item, need, gui::kDtSingleLine | gui::kDtNoPrefix | gui::kDtCalcRect);
    if (need.Width() > room) {
      cut.push_back("list " + std::to_string(gui::GetDlgCtrlID(list)) + " item \"" + item +
                    "\" needs " + std::to_string(need.Width()) + ", has " + std::to_string(room));
    }
  }
  return cut;
}

// "id 412 "Fondo cabecera" needs 74 x 13, has 58 x 19" for each text of the dialog's children
// that does not fit.
// `measured`, when given, grows by the number of texts measured (a check that measured nothing
// looked at nothing).
inline std::vector<std::string> CutTexts(gui::Hwnd dialog, int* measured = nullptr) {
  std::vector<std::string> cut;
  for (gui::Hwnd c = gui::GetWindow(dialog, gui::GW_CHILD); c != 0;
       c = gui::GetWindow(c, gui::GW_HWNDNEXT)) {
    if (ToLower(gui::GetClassName(c)) == "listbox" && gui::IsWindowVisible(c)) {
      for (const std::string& item : ListItemsCut(c)) cut.push_back(item);
      continue;
    }
    const std::string text = gui::GetWindowText(c);
    gui::Rect room;
    unsigned flags = 0;
    if (text.empty() || !gui::IsWindowVisible(c) || !TextRoom(c, &room, &flags)) continue;
    if (measured != nullptr) ++*measured;
    gui::Dc dc = gui::GetDC(c);
    dc.SelectObject(gui::FontForWindow(c));
    gui::Rect need{0, 0, room.Width(), 0};
    gui::DrawText(dc, text, need, flags | gui::kDtCalcRect);
    if (need.Width() > room.Width() || need.Height() > room.Height()) {
      cut.push_back("id " + std::to_string(gui::GetDlgCtrlID(c)) + " \"" + text + "\" needs " +
                    std::to_string(need.Width()) + " x " + std::to_string(need.Height()) +
                    ", has " + std::to_string(room.Width()) + " x " +
                    std::to_string(room.Height()));
    }
  }
  return cut;
}

}  // namespace xb::ui::testing
