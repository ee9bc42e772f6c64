// The menu picture strip and the drawing of owner-drawn menu items.
//
// The strip: one 4000 x 16 bitmap for the process, light grey at first, made by the first
// TMenu::New. Slot n (1, 2, ...) is x = n * 16 + 1 .. n * 16 + 16; slots 1 to 248 lie wholly
// inside, 249 loses its last column, later ones are not kept. Each slot is {picture name, number
// of items given it}; slots are never freed or reused. A 16 x 1 placeholder is the hBitmap of every
// item whose picture went into the strip.
//
// MENUDRAWITEM draws an item: the menu colour, the selection from x = left + 19 in the highlight
// colour, a raised box around the picture column (0 .. 17) when selected, a sunken one when
// checked, the picture from the strip at (left + 1, top + 1) with its top-left colour left out
// (greyed when checked and not selected), and the text at x = 25 with tabs expanded (embossed
// when greyed). A prompt with "-" gets two tabs before every "Alt".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_ids.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TMenuItem;

struct MenuStripSlot {
  std::string name;
  int count = 0;
};

// The strip and placeholder (made when missing), the slots; null / empty before the first menu
// or after DELBMPMNU.
void MakeMenuStrip();
gui::BitmapPtr MenuStrip();
gui::BitmapPtr MenuPlaceholder();
const std::vector<MenuStripSlot>& MenuStripSlots();
// The slot of `name` (appending it and drawing `picture` into the strip when new), counted once
// more. Returns the 1-based slot.
int MenuStripSlotFor(const std::string& name, const gui::Bitmap* picture);
// Deletes the strip and the placeholder (the slots are forgotten too).
void DELBMPMNU();
// Writes the strip as a .bmp to "c:\temp\menus.bmp"; "No se pudo crear el bitmap" in an
// information box when there is no strip or it cannot be written.
void PINTAMENUS();

// The text MENUDRAWITEM draws for a prompt: two tabs before every "Alt" when it holds "-".
std::string MenuTextToDraw(std::string_view prompt);

// The 12 draw-item values {control type, control id, item id, action, state, item window, DC,
// top, left, bottom, right, item data}.
std::vector<Value> GETDRAWISR(const gui::DrawItemStruct& dis);
// Draws one owner-drawn menu item; true after drawing, false for a focus-only request, nullopt
// for any other action.
std::optional<bool> MENUDRAWITEM(const gui::DrawItemStruct& dis, std::string_view prompt,
                                 bool has_submenu, const gui::BitmapPtr& item_bitmap);
// DrawState of a text (its length from the text): true when drawn.
bool DRAWSTATESTRING(gui::Dc& dc, const gui::Brush* brush, std::string_view text, int x, int y,
                     int width, int height, unsigned flags);
// What a window does with WM_DRAWITEM / WM_MEASUREITEM of an owner-drawn item of the kit's menus:
// the item is found among every menu and drawn or measured. False when no menu holds it.
bool DrawKitMenuItem(const gui::DrawItemStruct& dis);
bool MeasureKitMenuItem(gui::MeasureItemStruct* mis);
// WM_MENUCHAR of a kit menu (owner-drawn items have no text of their own in the Windows menu):
// the position of the item of `menu` whose prompt has the mnemonic `ch` (any case), -1 when none.
int KitMenuChar(int ch, gui::Hmenu menu);
// The three messages above for a window that tracks the kit's pop-up menus on its own (a control
// or a tool window): their letters, drawing and measuring, with the answer in `result`. False for
// any other message, and when no kit menu item answers.
bool KitMenuMessage(uint32_t msg, gui::WParam w, gui::LParam l, gui::LResult* result);

// Registers MENUBEGIN, MENUADDITEM, MENUEND, LASTMENU, LASTITEMPOS, BUSCAITEM, GETDRAWISR,
// DRAWSTATESTRING, DELBMPMNU, PINTAMENUS.
void RegisterMenuBuilderFunctions(FunctionTable& table);

}  // namespace xb::ui
