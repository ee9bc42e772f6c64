// The system's message-box family: _ALERT and its wrappers MSGINFO, MSGSTOP, MSGALERT, MSGYESNO,
// MSGNOYES and MSGRETRYCANCEL. Every question, warning and notice of the system goes through
// them, the GUI kit's own boxes included.
//
// A box is modal: the caller waits until it closes. It is first offered to the window system's
// test seam and display (platform/gui/messagebox.h: a test driver answers it from its queue and
// records it as {kind = the function's name, title, text, buttons}; the terminal display prints
// and acknowledges it); when neither takes it, it is shown as a dialog built in memory: the stock
// icon of its type at the left, the text beside it, the buttons in a row at the bottom right,
// sized to the text as FILLDLG lays it out (MessageBoxLayout below).
//
// Texts are Windows-1252. In the text a line feed followed by a carriage return, and every ";",
// is a line break (a ";" can never be shown).
//
// Each call keeps its own state (font, text, layout, pressed button, time-out timer), so a box
// opened while another is open (from a timer or a panel message of the outer box's loop) leaves
// the outer one intact.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

// _ALERT(cText, [aButtons | nSeconds], [cTitle = "Atención"], [nType]). The C++ name drops the
// leading underscore (reserved in C++); it is registered as "_ALERT".
//   - text: a text, else a single blank;
//   - buttons: an array of captions (button n answers n; "&" marks the accelerator), or a number
//     of seconds after which the box closes itself with the single caption "&Aceptar"; anything
//     else (or an empty array) gives the single caption "&Aceptar";
//   - type 1 stop, 2 question, 3 exclamation, 4 information (the icon and the MessageBeep sound);
//     by default 2 for an array of more than one caption, else 1; any other value is 1.
// Returns the number of the pressed button, 0 when the box was closed otherwise (Esc, the close
// button, the time-out), and always 0 when the buttons argument was not given or empty.
int ALERT(const Value& text = {}, const Value& buttons = {}, const Value& title = {},
          const Value& type = {});

// The wrappers take any value as the text (CVALTOCHAR: a date in the date format, ".t."/".f.",
// a trimmed number, nil as the empty text) and a title (a text; anything else gives the default).
// MSGINFO: "Aceptar", information icon, title "Información"; returns nothing.
void MSGINFO(const Value& value = {}, const Value& title = {});
// MSGSTOP: "Aceptar", stop icon, title "Información"; 1 when "Aceptar" was pressed, else 0.
int MSGSTOP(const Value& value = {}, const Value& title = {});
// MSGALERT: "Aceptar", exclamation icon, title "Información"; 1 when pressed, else 0.
int MSGALERT(const Value& value = {}, const Value& title = {});
// MSGYESNO: "&Sí", "&No", question icon, title "Información"; true only for "&Sí".
bool MSGYESNO(const Value& value = {}, const Value& title = {});
// MSGNOYES: "&No", "&Sí", question icon, title "Atención"; true only for "&No".
bool MSGNOYES(const Value& value = {}, const Value& title = {});
// MSGRETRYCANCEL: "&Reintentar", "Cancelar", question icon, title "Atención"; true only for
// "&Reintentar".
bool MSGRETRYCANCEL(const Value& value = {}, const Value& title = {});

// The message text after line-break conversion: LF CR becomes CR LF, then every ";" CR LF.
std::string MessageBoxText(std::string_view text);

// FILLDLG's layout of a box, in pixels. `line_height` is F, the message font's height;
// `touch_screen` is LISTACTIL(). Widths of texts are measured on `dc` with its selected font.
struct MessageBoxLayout {
  int line_unit = 0;      // L
  int text_width = 0;     // W
  int text_height = 0;    // H
  int button_width = 0;   // B
  int button_height = 0;  // L + 8
  int client_width = 0;   // CW
  int client_height = 0;  // CH
  int window_width = 0;   // CW + 8
  int window_height = 0;  // CH + the caption's height
  gui::Rect text_rect;    // where the text is drawn
  gui::Point icon_at;     // the icon's top-left corner
  std::vector<gui::Rect> buttons;  // in caption order; the first is the leftmost
};
MessageBoxLayout LayoutMessageBox(gui::Dc& dc, std::string_view text,
                                  const std::vector<std::string>& captions, int line_height,
                                  bool touch_screen);

// Registers _ALERT, MSGINFO, MSGSTOP, MSGALERT, MSGYESNO, MSGNOYES and MSGRETRYCANCEL.
void RegisterMessageBoxFunctions(FunctionTable& table);

}  // namespace xb::ui
