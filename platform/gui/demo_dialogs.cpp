/*
 * Builds the demo's two dialog templates in memory. One is a caption-less progress window with two
 * meters, each inside a white frame, under a title line; the other is a captioned form with a
 * labelled edit field, a check box and OK/Cancel buttons. Add appends one control and always makes
 * it a visible child. The rectangles are in the template's units, converted to pixels by whoever
 * creates the dialog.
 */
#include "platform/gui/demo_dialogs.h"

#include <string>

#include "platform/gui/controls.h"
#include "platform/xbase/text.h"

namespace xb::gui {

using namespace xb::literals;

namespace {

// The caption is moved into the item, and WS_CHILD | WS_VISIBLE are added to whatever style the
// caller gives.
void Add(DialogTemplate& t, const char* cls, int id, std::string caption, uint32_t style,
         Rect r) {
  DialogItem item;
  item.class_name = cls;
  item.id = id;
  item.caption = std::move(caption);
  item.style = style | WS_CHILD | WS_VISIBLE;
  item.rect = r;
  t.items.push_back(std::move(item));
}

}  // namespace

DialogTemplate DemoProgressTemplate() {
  DialogTemplate t;
  t.font_face = "Arial";
  t.font_points = 8;
  t.style = WS_POPUP | DS_MODALFRAME | DS_CENTER;
  // Rectangles here are written as left, top, left + width, top + height.
  t.rect = {16, 13, 16 + 293, 13 + 85};
  // Each frame is 3 units from the dialog's left, and its meter is set 3 units in and 4 units down
  // inside it.
  Add(t, "STATIC", -1, "", SS_WHITEFRAME, {3, 37, 3 + 287, 37 + 17});
  Add(t, kProgressClass, kDemoTotalMeter, "PROCESO TOTAL ACTUALIZACION", 0,
      {6, 41, 6 + 280, 41 + 9});
  Add(t, "STATIC", -1, std::string("Proceso de Revisión"_w), SS_CENTER, {3, 24, 3 + 285, 24 + 8});
  Add(t, "STATIC", -1, "", SS_WHITEFRAME, {3, 59, 3 + 287, 59 + 17});
  Add(t, kProgressClass, kDemoPartialMeter, "PROCESO PARCIAL", 0, {6, 63, 6 + 280, 63 + 9});
  return t;
}

DialogTemplate DemoFormTemplate() {
  DialogTemplate t;
  t.caption = std::string("Actualización"_w);
  t.font_face = "MS Sans Serif";
  t.font_points = 8;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.rect = {0, 0, 200, 70};
  // The form's rectangles give right and bottom edges directly.
  Add(t, "STATIC", -1, "&Empresa:", SS_LEFT, {8, 10, 50, 20});
  Add(t, "EDIT", kDemoCompanyEdit, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, {54, 8, 192, 20});
  Add(t, "BUTTON", kDemoBackupCheck, "&Copia de seguridad antes", BS_AUTOCHECKBOX | WS_TABSTOP,
      {8, 28, 192, 38});
  Add(t, "BUTTON", IDOK, "&Aceptar", BS_DEFPUSHBUTTON | WS_TABSTOP, {84, 48, 134, 62});
  Add(t, "BUTTON", IDCANCEL, "&Cancelar", BS_PUSHBUTTON | WS_TABSTOP, {142, 48, 192, 62});
  return t;
}

}  // namespace xb::gui
